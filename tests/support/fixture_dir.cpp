#include "fixture_dir.h"

#include "files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Gives every directory below `path`, and `path` itself, its owner's
// permissions back, before it is opened, so that what a test made
// unreadable can be removed.
void restore_modes(const std::string &path)
{
    struct stat kind {};
    if (lstat(path.c_str(), &kind) != 0 || !S_ISDIR(kind.st_mode)) {
        return;
    }
    chmod(path.c_str(), 0755);
    DIR *entries = opendir(path.c_str());
    if (entries == nullptr) {
        return;
    }
    while (const dirent *entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            restore_modes(path + "/" + name);
        }
    }
    closedir(entries);
}

// The directory fixtures are made in, held open from the first one made:
// in a private tree, /tmp shows a fixture made before it through a mount,
// which its path there cannot remove, but its name in this directory can.
// A forked child closes it, as it would leave it open at its end.
struct FixturesParent {
    std::string path;
    int fd = -1;
    FixturesParent() = default;
    FixturesParent(const FixturesParent &) = delete;
    FixturesParent &operator=(const FixturesParent &) = delete;
    ~FixturesParent() { release(); }
    void release()
    {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
};

FixturesParent &fixtures_parent()
{
    static FixturesParent parent;
    return parent;
}

// The directory above `dir`, an absolute path.
std::string parent_of(const std::string &dir)
{
    const std::size_t slash = dir.rfind('/');
    return slash == 0 ? "/" : dir.substr(0, slash);
}

// Holds the directory above `dir` open, if it is the first fixture's.
void hold_parent_of(const std::string &dir)
{
    FixturesParent &parent = fixtures_parent();
    if (parent.path.empty()) {
        parent.path = parent_of(dir);
        parent.fd = open(parent.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        pthread_atfork(nullptr, nullptr, [] { fixtures_parent().release(); });
    }
}

// Removes the empty directory `dir`, by its name where its parent is held.
void remove_empty_dir(const std::string &dir)
{
    const FixturesParent &parent = fixtures_parent();
    const std::string name = dir.substr(dir.rfind('/') + 1);
    if (parent.fd < 0 || parent_of(dir) != parent.path || unlinkat(parent.fd, name.c_str(), AT_REMOVEDIR) != 0) {
        rmdir(dir.c_str());
    }
}

} // namespace

std::string temporary_directory()
{
    const char *tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

FixtureDir::FixtureDir()
{
    const std::string pattern = temporary_directory() + "/pkg_utils_test.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        fail("mkdtemp " + pattern + " (TMPDIR)");
    }
    // Absolute, as the programs the tests start may run elsewhere.
    char absolute[PATH_MAX];
    if (realpath(name.data(), absolute) == nullptr) {
        fail("realpath " + std::string(name.data()));
    }
    root_ = absolute;
    if (chmod(root_.c_str(), 0755) != 0) {
        fail("chmod " + root_);
    }
    hold_parent_of(root_);
}

FixtureDir::~FixtureDir()
{
    restore_modes(root_);
    // All below it by its path, then itself by its name.
    nftw(
        root_.c_str(),
        [](const char *path, const struct stat *, int, struct FTW *walk) {
            return walk->level == 0 ? 0 : std::remove(path);
        },
        16, FTW_DEPTH | FTW_PHYS);
    remove_empty_dir(root_);
}

std::string FixtureDir::path(const std::string &name) const
{
    return root_ + "/" + name;
}

std::string FixtureDir::write(const std::string &name, const std::string &contents) const
{
    std::string full = path(name);
    if (!write_file(full, contents)) {
        fail("cannot write " + full);
    }
    return full;
}

std::string FixtureDir::make_dir(const std::string &name) const
{
    std::string full = path(name);
    // A directory that already exists fails here too, as mkdir then reports EEXIST.
    if (mkdir(full.c_str(), 0755) != 0 || chmod(full.c_str(), 0755) != 0) {
        fail("cannot create " + full);
    }
    return full;
}

std::string FixtureDir::lacks_room_for(std::uint64_t bytes) const
{
    struct statvfs room {};
    if (statvfs(root_.c_str(), &room) != 0) {
        return "cannot tell the room left in " + root_ + ": " + std::strerror(errno);
    }
    // Widened before multiplying, so that a 32-bit block count cannot overflow: 2097152 blocks of
    // 4096 bytes make 8 GiB.
    const std::uint64_t free_bytes = std::uint64_t{room.f_bavail} * room.f_frsize;
    if (free_bytes >= bytes) {
        return {};
    }
    // Shifting by 20 rounds down to whole MiB, so 1.5 MiB reads as 1.
    return "TMPDIR (" + temporary_directory() + ") has " + std::to_string(free_bytes >> 20) + " MiB free, " +
           std::to_string(bytes >> 20) + " MiB are needed";
}
