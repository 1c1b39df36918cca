// A fresh temporary directory for test fixtures, removed with everything in
// it.  Its modes are set explicitly, whatever the umask: the directory and
// those made in it 0755, files 0644, so that a program run as another user
// can read them when the path to TMPDIR lets it.
#ifndef PKG_UTILS_TESTS_FIXTURE_DIR_H
#define PKG_UTILS_TESTS_FIXTURE_DIR_H

#include <cstdint>
#include <string>

class FixtureDir {
  public:
    FixtureDir();
    FixtureDir(const FixtureDir &) = delete;
    FixtureDir &operator=(const FixtureDir &) = delete;
    ~FixtureDir();

    // Full path of `name` inside the directory.
    std::string path(const std::string &name) const;
    // Writes `contents` (any bytes) to `name`; returns its full path.
    std::string write(const std::string &name, const std::string &contents) const;
    // Creates the subdirectory `name`; returns its full path.
    std::string make_dir(const std::string &name) const;

    // Why the file system of the directory cannot take `bytes` more, or the
    // empty string if it can.
    std::string lacks_room_for(std::uint64_t bytes) const;

  private:
    std::string root_;
};

// Where fixtures go: TMPDIR, or /tmp where it is unset or empty.
std::string temporary_directory();

#endif
