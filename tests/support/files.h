// The tests' one file writer, and the lines of what a program wrote.
#ifndef PKG_UTILS_TESTS_FILES_H
#define PKG_UTILS_TESTS_FILES_H

#include <fcntl.h>
#include <string>
#include <vector>

// Writes `contents` (any bytes) to the file at `path`, opened with O_WRONLY,
// O_CREAT and `flags` (O_TRUNC unless the caller says O_APPEND or O_EXCL),
// mode 0644 whatever the umask; a short file in one write, so that a
// reader sees it empty or whole.  False, errno telling why, where it
// cannot.
bool write_file(const std::string &path, const std::string &contents, int flags = O_TRUNC);

// Makes a Unix socket at `path`, bound and closed; false, errno telling
// why, where it cannot.
bool make_socket(const std::string &path);

// The lines of `text`, the last one too where no line feed ends it.
std::vector<std::string> lines_of(const std::string &text);

// The lines of `text` that a line feed ends: a last line cut short is
// left out.
std::vector<std::string> whole_lines_of(const std::string &text);

// The lines of what a terminal showed, their CR LF ends taken off.
std::vector<std::string> terminal_lines_of(const std::string &text);

#endif
