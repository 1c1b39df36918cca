// The tests' one file writer.
#ifndef PKG_UTILS_TESTS_FILES_H
#define PKG_UTILS_TESTS_FILES_H

#include <fcntl.h>
#include <string>

// Writes `contents` (any bytes) to the file at `path`, opened with O_WRONLY,
// O_CREAT and `flags` (O_TRUNC unless the caller says O_APPEND or O_EXCL),
// mode 0644 whatever the umask; a short file in one write, so that a
// reader sees it empty or whole.  False, errno telling why, where it
// cannot.
bool write_file(const std::string &path, const std::string &contents, int flags = O_TRUNC);

#endif
