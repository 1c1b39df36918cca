#include "private_tree.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

constexpr char kTree[] = "/tmp/sw";

std::string failed(const std::string &what)
{
    return "no private software tree: " + what + ": " + std::strerror(errno);
}

// Writes `text` to the file at `path`; false if it cannot.
bool write_file(const char *path, const std::string &text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && written;
}

// Moves the process to a mount namespace of its own whose mounts never
// reach the system's; returns why not, or the empty string.
std::string enter_mount_namespace()
{
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) {
            return failed("unshare(CLONE_NEWNS)");
        }
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return failed("unshare(CLONE_NEWUSER | CLONE_NEWNS) as an unprivileged user");
        }
        // The caller's own ids, so that files keep their owner and the
        // programs the tests start run without privileges.
        if (!write_file("/proc/self/setgroups", "deny") ||
            !write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            return failed("mapping the user namespace's ids");
        }
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return failed("making the mounts private");
    }
    // Without a /tmp/sw to mount on, a private /tmp holds the new one:
    // creating it in the real /tmp would leave it behind.
    struct stat tree {};
    if (stat(kTree, &tree) != 0) {
        if (mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
            return failed("mounting a tmpfs on /tmp");
        }
        if (mkdir(kTree, 0755) != 0) {
            return failed("creating /tmp/sw");
        }
    }
    return {};
}

} // namespace

std::string enter_private_software_tree()
{
    static const std::string namespace_failure = enter_mount_namespace();
    if (!namespace_failure.empty()) {
        return namespace_failure;
    }
    if (mount("tmpfs", kTree, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0) {
        return failed("mounting a tmpfs on /tmp/sw");
    }
    return {};
}

bool write_tree_file(const std::string &path, const std::string &contents)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    return close(fd) == 0 && written;
}
