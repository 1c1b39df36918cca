// The command's standard output, as a stream that remembers why a write
// to it failed: stdio keeps only that one did, and errno is anyone's by
// the time the command ends.
#ifndef PKGINFO_STANDARD_OUTPUT_H
#define PKGINFO_STANDARD_OUTPUT_H

namespace pkginfo {

// Makes stdout a stream that writes to descriptor 1 and notes the errno of
// its first failed write; buffered as stdio buffers descriptor 1.  Where
// the stream cannot be made, stdout stays as it is.
void open_standard_output();

// Whether descriptor 1 is a terminal, as open_standard_output() found it:
// asked of the system once.
bool output_is_terminal();

// The errno of the first write to descriptor 1 that failed, else 0.
int standard_output_error();

} // namespace pkginfo

#endif
