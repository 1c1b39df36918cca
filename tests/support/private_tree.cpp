#include "private_tree.h"

#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kTree[] = "/tmp/sw";

std::string failed(const std::string &what)
{
    return "no private software tree: " + what + ": " + std::strerror(errno);
}

// Writes `text` to the kernel's control file at `path` in one write; false
// if it cannot.
bool write_control(const char *path, const std::string &text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && written;
}

// Shows every entry of the directory `from` (open, and closed here) in the
// directory `to`, but those named in `except`: each bound in, a symbolic
// link made anew.  Returns why not, or the empty string.
std::string mirror_entries(int from, const std::string &to, std::initializer_list<const char *> except)
{
    DIR *entries = fdopendir(from);
    if (entries == nullptr) {
        close(from);
        return failed("listing what " + to + " is to show");
    }
    std::string why;
    while (const dirent *entry = readdir(entries)) {
        const std::string name = entry->d_name;
        struct stat kind {};
        const auto excepted = [&name](const char *other) { return name == other; };
        if (name == "." || name == ".." || std::any_of(except.begin(), except.end(), excepted) ||
            fstatat(from, name.c_str(), &kind, AT_SYMLINK_NOFOLLOW) != 0) {
            continue; // gone again: other processes come and go in /tmp
        }
        const std::string source = "/proc/self/fd/" + std::to_string(from) + "/" + name;
        const std::string target = to + "/" + name;
        bool mirrored = false;
        if (S_ISLNK(kind.st_mode)) {
            char link[4096];
            const ssize_t length = readlinkat(from, name.c_str(), link, sizeof link - 1);
            link[length > 0 ? length : 0] = '\0';
            mirrored = length < 0 || symlink(link, target.c_str()) == 0;
        } else {
            const bool mount_point = S_ISDIR(kind.st_mode) ? mkdir(target.c_str(), 0700) == 0
                                                           : mknod(target.c_str(), S_IFREG | 0600, 0) == 0;
            mirrored = mount_point && (mount(source.c_str(), target.c_str(), "none", MS_BIND | MS_REC, nullptr) == 0 ||
                                       errno == ENOENT);
        }
        if (!mirrored && why.empty()) {
            why = failed("showing " + name + " in " + to);
        }
    }
    closedir(entries);
    return why;
}

// Puts a tmpfs on /tmp that shows what /tmp held, so that a build or
// fixtures in /tmp stay in reach, but for the machine's /tmp/sw.
std::string mirror_tmp()
{
    const int old_tmp = open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (old_tmp < 0) {
        return failed("opening /tmp");
    }
    if (mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        close(old_tmp);
        return failed("mounting a tmpfs on /tmp");
    }
    return mirror_entries(old_tmp, "/tmp", {"sw"});
}

// Maps the caller's own ids in the user namespace it has just entered, so
// that files keep their owner and the programs the tests start run with
// the caller's privileges, no more.
bool map_own_ids(uid_t uid, gid_t gid)
{
    return write_control("/proc/self/setgroups", "deny") &&
           write_control("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
           write_control("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

// Enters a user and mount namespace in which root keeps every id, nobody's
// included: only a process that stayed outside, with CAP_SETUID there, may
// map them all, so a child waits outside and writes the maps.  Where it
// cannot, root keeps only its own ids.
bool unshare_as_root()
{
    const std::string maps[] = {"/proc/" + std::to_string(getpid()) + "/uid_map",
                                "/proc/" + std::to_string(getpid()) + "/gid_map"};
    const std::string every_id = "0 0 4294967295";
    int go[2];
    if (pipe2(go, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t mapper = fork();
    if (mapper == 0) {
        // The parent's end alone keeps the pipe open: where its unshare
        // fails, it closes it, and the read ends at once.
        close(go[1]);
        char byte = 0;
        const bool entered = read(go[0], &byte, 1) == 1;
        _exit(entered && write_control(maps[0].c_str(), every_id) && write_control(maps[1].c_str(), every_id) ? 0 : 1);
    }
    close(go[0]);
    const bool entered = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
    const int unshare_errno = errno;
    if (mapper > 0) {
        if (entered) {
            (void)!write(go[1], "x", 1);
        }
        close(go[1]);
        int status = 0;
        waitpid(mapper, &status, 0);
        if (entered && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            return true;
        }
    } else {
        close(go[1]);
    }
    errno = unshare_errno;
    return entered && map_own_ids(0, 0);
}

// Moves the process to a mount namespace of its own whose mounts never
// reach the system's; returns why not, or the empty string.  Root without
// CAP_SYS_ADMIN (a container's) and other users get a user namespace too.
std::string enter_mount_namespace()
{
    const uid_t uid = geteuid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0 && !unshare_as_root()) {
            return failed("unshare(CLONE_NEWNS), then with CLONE_NEWUSER, as root without CAP_SYS_ADMIN");
        }
    } else if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return failed("unshare(CLONE_NEWUSER | CLONE_NEWNS) as an unprivileged user");
    } else if (!map_own_ids(uid, getegid())) {
        return failed("mapping the user namespace's ids");
    }
    // Source and type are ignored; valgrind would take null ones for faults.
    if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0) {
        return failed("making the mounts private");
    }
    // The tree's mount point is a directory of a private /tmp, never the
    // machine's /tmp/sw: creating one there would leave it behind, and
    // removing the machine's would detach every mount on it, so that the
    // test wrote into the real /tmp thereafter.
    std::string why = mirror_tmp();
    if (why.empty() && (mkdir(kTree, 0755) != 0 || chmod(kTree, 0755) != 0)) {
        why = failed("creating /tmp/sw in the private /tmp");
    }
    return why;
}

// The device of the private tree's latest tmpfs, so that nothing is ever
// written to a /tmp/sw that is not it.
dev_t private_tree_device = 0;

} // namespace

std::string enter_private_software_tree()
{
    static const std::string namespace_failure = enter_mount_namespace();
    if (!namespace_failure.empty()) {
        return namespace_failure;
    }
    // The last tree goes, and with it any root made in it: a root binds
    // /tmp and all below it, so that roots kept would hold copies of each
    // other, and a program of many tests would run out of mounts.
    if (private_tree_device != 0) {
        umount2(kTree, MNT_DETACH);
    }
    struct stat tree {};
    if (mount("tmpfs", kTree, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0 || stat(kTree, &tree) != 0) {
        return failed("mounting a tmpfs on /tmp/sw");
    }
    private_tree_device = tree.st_dev;
    return {};
}

std::string make_private_root(std::string *root, RootTree tree)
{
    *root = std::string(kTree) + "/.private-root";
    if (mkdir(root->c_str(), 0755) != 0 || chmod(root->c_str(), 0755) != 0) {
        return failed("creating " + *root);
    }
    const int old_root = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (old_root < 0) {
        return failed("opening /");
    }
    if (tree == RootTree::shown) {
        return mirror_entries(old_root, *root, {".pkginfo"});
    }
    std::string why = mirror_entries(old_root, *root, {".pkginfo", "tmp"});
    const std::string tmp = *root + "/tmp";
    const int old_tmp = open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (why.empty() && old_tmp < 0) {
        why = failed("opening /tmp");
    }
    if (why.empty() && (mkdir(tmp.c_str(), 0755) != 0 ||
                        mount("tmpfs", tmp.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)) {
        why = failed("mounting a tmpfs on " + tmp);
    }
    if (!why.empty()) {
        close(old_tmp);
        return why;
    }
    return mirror_entries(old_tmp, tmp, {"sw"});
}

bool write_tree_file(const std::string &path, const std::string &contents)
{
    // Nothing is ever written on the machine's own file system.
    const std::string below = std::string(kTree) + "/";
    if (path.compare(0, below.size(), below) != 0 || ("/" + path + "/").find("/../") != std::string::npos) {
        return false;
    }
    struct stat tree {};
    if (stat(kTree, &tree) != 0 || tree.st_dev != private_tree_device) {
        return false;
    }
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0755) == 0) {
            if (chmod(dir.c_str(), 0755) != 0) {
                return false;
            }
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return write_file(path, contents);
}
