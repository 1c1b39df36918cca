/*
 * Helpers that write files, split text into lines and create socket files. The splitters build on
 * each other: whole lines first, then an unterminated last line, then the removal of carriage
 * returns.
 */
#include "files.h"

#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

bool write_file(const std::string &path, const std::string &contents, int flags)
{
    // Unless `flags` has O_TRUNC, an older, longer file keeps its tail.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t wrote = write(fd, contents.data() + written, contents.size() - written);
        if (wrote < 0 && errno != EINTR) {
            // close may overwrite errno, so the first error is kept for the caller.
            const int error = errno;
            close(fd);
            errno = error;
            return false;
        }
        // An interrupted write adds 0, and the loop retries from the same offset.
        written += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
    }
    // Made with the umask's bits off; a file another user reads needs 0644.
    if (fchmod(fd, 0644) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    return close(fd) == 0;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines = whole_lines_of(text);
    const std::size_t last = text.rfind('\n');
    // For "a\nb" the rest starts at 2 and "b" is added; for "a\n" it equals the size, so no empty
    // line follows.
    const std::size_t rest = last == std::string::npos ? 0 : last + 1;
    if (rest < text.size()) {
        lines.push_back(text.substr(rest));
    }
    return lines;
}

std::vector<std::string> whole_lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    // Empty lines are kept: "a\n\nb" gives "a" and "", and leaves out "b".
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

std::vector<std::string> terminal_lines_of(const std::string &text)
{
    std::vector<std::string> lines = lines_of(text);
    for (std::string &line : lines) {
        // Drops one carriage return at most, as a terminal may end lines with "\r\n".
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    return lines;
}

// A socket's path is short: it is named through its directory's descriptor.
bool make_socket(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const int dir = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int length =
        std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", dir, path.c_str() + slash + 1);
    // snprintf returns the length it needed, so a name that was cut short fails here instead of
    // being bound. The socket file outlasts the closing of both descriptors.
    const bool bound = dir >= 0 && sock >= 0 && length > 0 &&
                       static_cast<std::size_t>(length) < sizeof address.sun_path &&
                       bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(sock);
    close(dir);
    return bound;
}
