// A fresh temporary directory for test fixtures, removed with everything in it.
#ifndef PKG_UTILS_TESTS_FIXTURE_DIR_H
#define PKG_UTILS_TESTS_FIXTURE_DIR_H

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

  private:
    std::string root_;
};

#endif
