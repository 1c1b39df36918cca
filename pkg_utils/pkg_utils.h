/*
 * pkg_utils.h -- read entries of a package information file (.pkginfo).
 *
 * A package information file is a text file of lines separated by line
 * feeds (the last line may lack one).  An entry line begins, at the very
 * first byte of the line, with a key immediately followed by a colon; the
 * value is what follows the colon, with its leading and trailing
 * whitespace removed.  Keys are compared byte for byte, case-sensitively.
 * Every other line is skipped, and when a key occurs on several lines only
 * the first is used.
 *
 * Line limit: only the first 255 bytes of a line are examined, its line
 * feed included.  The key and colon must lie within them, and a value
 * reaches the caller only as far as it lies within them; the rest of an
 * overlong line is passed over and never taken as an entry.  A value also
 * ends at a NUL byte, while line boundaries are the line feeds alone.
 *
 * Whitespace is every byte, taken as unsigned char, that isspace() of the
 * calling thread's locale accepts: in the POSIX locale blank, tab, line
 * feed, vertical tab, form feed and carriage return, so LF and CR LF line
 * ends both go.
 *
 * Return codes: every operation that returns int returns 0 on success and
 * otherwise a positive errno value (<errno.h>); errno itself is
 * unspecified afterwards.
 *
 * Thread safety: the library holds no state; any number of threads may call
 * any operation at once, also on the same file.
 */
#ifndef PKG_UTILS_H
#define PKG_UTILS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * pkg_get_name, pkg_get_version, pkg_get_card_types: copy the value of the
 * entry "Name", ".Version" or ".CardTypes" of the package information file
 * at path into value.
 *
 *   path   NUL-terminated path of the file.  It is opened read-only and
 *          close-on-exec, read once from the start up to the first matching
 *          line, and closed before the call returns.
 *   value  the caller's buffer; receives the value as NUL-terminated text.
 *   size   capacity of value in bytes, terminating NUL included.
 *
 * Returns, with what value then holds:
 *   0       the entry was found: its value, cut to size - 1 bytes if longer
 *           (a cut is not reported).  An entry whose value is empty or all
 *           whitespace gives the empty string.  No byte at or past
 *           value[size] is ever written.
 *   EINVAL  path or value is NULL, or size is 0: value is left untouched.
 *   ENOENT  the file was read to its end, or reading it failed (path names
 *           a directory, say), without an entry line for the key: the empty
 *           string.
 *   other   the file could not be opened; the code is the errno of the
 *           failed open (ENOENT for a missing file, ENOTDIR, EACCES,
 *           EMFILE, ...): the empty string.  ENOMEM, with the empty string,
 *           if the read buffer could not be allocated.
 *
 * The value of ".CardTypes" is returned as one string, neither split nor
 * checked.  Each call allocates one bounded read buffer and frees it before
 * returning; little stack is used, so a 16 KiB thread stack is enough.
 */
int pkg_get_name(const char *path, char *value, size_t size);
int pkg_get_version(const char *path, char *value, size_t size);
int pkg_get_card_types(const char *path, char *value, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* PKG_UTILS_H */
