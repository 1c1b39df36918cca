/*
 * Tries a path with an unprivileged user's rights while the calling process keeps its own. A
 * forked child drops root if it has it, calls access() and sends one int back through a pipe,
 * which the parent turns into a message or an empty string. The child is needed because a process
 * that drops root this way cannot take it back.
 */
#include "unprivileged.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

} // namespace

bool drop_privileges()
{
    // The uid goes last, since setgroups and setgid still need root. As root, setuid changes the
    // real uid too, which is the one access() checks.
    return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kNogroup) == 0 && setuid(kNobody) == 0);
}

std::string why_unprivileged_cannot_reach(const std::string &path, int mode)
{
    int report[2];
    if (pipe(report) != 0) {
        return std::string("pipe: ") + std::strerror(errno);
    }
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return std::string("fork: ") + std::strerror(errno);
    }
    if (child == 0) {
        close(report[0]);
        // The reason, as a code: 0 reached, -1 no dropping, else errno.
        int code = 0;
        if (!drop_privileges()) {
            code = -1;
        } else if (access(path.c_str(), mode) != 0) {
            code = errno;
        }
        const bool sent = write(report[1], &code, sizeof code) == sizeof code;
        close(report[1]);
        // _exit skips the exit handlers and buffered output inherited from the test process.
        _exit(sent ? 0 : 1);
    }
    // With this end still open, the read below would wait forever for a child that died without
    // writing.
    close(report[1]);
    int code = 0;
    const bool received = read(report[0], &code, sizeof code) == sizeof code;
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!received) {
        return "the unprivileged child did not report";
    }
    if (code == -1) {
        return "cannot become nobody (uid 65534) here";
    }
    if (code != 0) {
        return "nobody (uid 65534) cannot reach " + path + ": " + std::strerror(code) +
               ((mode & X_OK) != 0 ? " (a directory on the way closed to others, or a noexec mount)"
                                   : " (a directory on the way closed to others)");
    }
    return {};
}
