/*
 * pkg_utils.h -- locate and read package information files (.pkginfo).
 *
 * Every installed package carries a package information file.  Its path
 * in the software tree under /tmp/sw follows from the card and the package
 * name (pkg_get_pkginfo_path); its entries are read with pkg_get_name,
 * pkg_get_version and pkg_get_card_types.  A typical caller does both:
 *
 *     char path[PATH_MAX], version[256];    // PATH_MAX from <limits.h>
 *     pkg_get_pkginfo_path(PKG_CARD_FP, 0, -1, "core", path, sizeof path);
 *     int code = pkg_get_version(path, version, sizeof version);
 *     // path is "/tmp/sw/fp/0/0/core/mount/.pkginfo"; on code 0 version
 *     // holds the package's version, otherwise the empty string.
 *
 * Return codes: every operation that returns int returns 0 on success and
 * otherwise a positive errno value (<errno.h>); errno itself is
 * unspecified afterwards.
 *
 * Buffers: results are NUL-terminated text in a buffer and capacity `size`
 * (in bytes, terminator included) that the caller owns.  At most size - 1
 * characters and a NUL are written; a longer result is cut, never overrun.
 * The library keeps no pointer to any buffer.
 *
 * Thread safety: the library holds no state; any number of threads may call
 * any operation at once, also on the same file.
 */
#ifndef PKG_UTILS_H
#define PKG_UTILS_H

#include <stddef.h>

/* The library's version, as its pkg-config file and CMake package give it.
 * There is no call that reports the version of the library loaded. */
#define PKG_UTILS_VERSION_MAJOR 0
#define PKG_UTILS_VERSION_MINOR 2
#define PKG_UTILS_VERSION_PATCH 0
#define PKG_UTILS_VERSION_STRING "0.2.0"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Card-type codes, the card_type argument of pkg_get_pkginfo_path, with
 * the directory each names below /tmp/sw: "rp", "fp", "cc", and the
 * unnamed one (no characters, so two slashes stand side by side).
 */
enum pkg_card_type { PKG_CARD_RP = 0, PKG_CARD_FP = 1, PKG_CARD_CC = 2, PKG_CARD_UNNAMED = 3 };

/*
 * The package information file, as the readers see it.
 *
 * A text file of lines separated by line feeds (the last line may lack
 * one).  An entry line begins, at the very first byte of the line, with a
 * key immediately followed by a colon; the value is what follows the colon,
 * with its leading and trailing whitespace removed.  Keys are compared byte
 * for byte, case-sensitively: "Name", ".Version", ".CardTypes" (so a line
 * "Version: 1" is not the version entry).  Every other line is skipped, and
 * when a key occurs on several lines only the first is used.
 *
 * Line limit: only the first 255 bytes of a line are examined, its line
 * feed included.  The key and colon must lie within them, and a value
 * reaches the caller only as far as it lies within them: at most 250 bytes
 * of "Name", 246 of ".Version", 244 of ".CardTypes" before trimming.  The
 * rest of an overlong line is passed over and never taken as an entry.  A
 * value also ends at a NUL byte, while line boundaries are the line feeds
 * alone.
 *
 * Whitespace is every byte, taken as unsigned char, that isspace() of the
 * calling thread's locale accepts: in the POSIX locale blank, tab, line
 * feed, vertical tab, form feed and carriage return, so LF and CR LF line
 * ends both go.
 */

/*
 * pkg_get_name, pkg_get_version, pkg_get_card_types: copy the value of the
 * entry "Name", ".Version" or ".CardTypes" of the package information file
 * at path into value.
 *
 *   path   NUL-terminated path of the file.  It is opened read-only,
 *          close-on-exec and without becoming a controlling terminal, read
 *          once from the start up to the first matching line, and closed
 *          before the call returns.  It may lie in value: the file is
 *          opened before value is written.
 *   value  the caller's buffer; receives the value as NUL-terminated text.
 *   size   capacity of value in bytes, terminating NUL included.
 *
 * Returns, with what value then holds:
 *   0       the entry was found: its value, cut to size - 1 bytes if longer
 *           (a cut is not reported).  An entry whose value is empty or all
 *           whitespace gives the empty string.  No byte at or past
 *           value[size] is ever written.
 *   EINVAL  path or value is NULL, or size is 0: value is left untouched.
 *   ENOENT  the file was read to its end without an entry line for the key,
 *           or a read failed before the entry line was read (path names a
 *           directory, say): the empty string.
 *   other   the file could not be opened; the code is the errno of the
 *           failed open (ENOENT for a missing file, ENOTDIR, EACCES,
 *           EMFILE, ...): the empty string.
 *
 * The value of ".CardTypes" is returned as one string, neither split nor
 * checked.  No call allocates memory.  A call uses at most 4.5 KiB (4,608
 * bytes) of stack, the C library's part included, so a 16 KiB thread stack
 * of which 6 KiB are already used is enough.  Not counted is the dynamic
 * linker's lazy binding of a program's first call into a library, which
 * takes stack of its own, as much as the CPU's vector registers need
 * (about 1.4 KiB with AVX2, over 3 KiB with AVX-512); a program linked
 * with -z now, or run with LD_BIND_NOW set, binds at start instead.
 *
 * The path is opened as given, as open(2) would: a FIFO makes the call
 * wait for a writer, and a device is read until it ends (see CAVEATS in
 * pkg_get_name(3)).
 */
int pkg_get_name(const char *path, char *value, size_t size);
int pkg_get_version(const char *path, char *value, size_t size);
int pkg_get_card_types(const char *path, char *value, size_t size);

/*
 * pkg_get_pkginfo_path: write into buf the path of the package information
 * file of `package` on the card given by card_type, slot and subslot.  It
 * only composes text; no file is touched and nothing is reported.
 *
 *   card_type  an enum pkg_card_type code: PKG_CARD_RP (0) "rp",
 *              PKG_CARD_FP (1) "fp", PKG_CARD_CC (2) "cc", PKG_CARD_UNNAMED
 *              (3) the unnamed directory "", so two slashes stand side by
 *              side after /tmp/sw.
 *   slot       first card number, written as a signed decimal, unchanged.
 *   subslot    second card number, written as a signed decimal; -1 is
 *              written as 0, any other value unchanged.
 *   package    NUL-terminated package name.  It may lie in buf: the result
 *              is what a separate copy of the name gives.
 *   buf, size  the caller's buffer and its capacity in bytes.
 *
 * What buf holds afterwards:
 *   - size 0 or buf NULL: nothing is written.
 *   - package beginning with "rp_boot" (a boot package): "/.pkginfo", the
 *     rest of buf up to size filled with NULs; with size < 10, the first
 *     size - 1 characters and a NUL.  The other arguments are not used.
 *   - otherwise "/tmp/sw/<card dir>/<slot>/<subslot>/<package>/mount/.pkginfo",
 *     cut to size - 1 characters and a NUL if longer (the cut is not
 *     reported; PATH_MAX bytes hold every path of a name up to NAME_MAX
 *     bytes, 256 bytes one of up to 205).
 *   - the empty string if package is NULL or names no directory of its
 *     own (empty, ".", "..", or containing '/'), or card_type is outside
 *     0 to 3.  Every reader reports ENOENT for the empty path.
 */
void pkg_get_pkginfo_path(int card_type, int slot, int subslot, const char *package, char *buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* PKG_UTILS_H */
