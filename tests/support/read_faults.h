// A stand-in for read() that a test program puts in front of the C
// library's: the program's own exported read() is what the shared library
// it loads calls too.  Unarmed, it passes every read through.
#ifndef PKG_UTILS_TESTS_READ_FAULTS_H
#define PKG_UTILS_TESTS_READ_FAULTS_H

#include <cerrno>
#include <cstddef>

enum class ReadFault {
    none,              // reads pass through, counted
    one_byte,          // each read returns at most one byte
    eintr_every_other, // the first read and every other one fail with EINTR
    fail_after,        // reads deliver `fail_after` bytes in all, then fail with `error`
};

// Arms the stand-in for the reads that follow, until disarmed.
void read_faults_arm(ReadFault fault, std::size_t fail_after = 0, int error = EIO);
// Has `hook` run once, with the read's descriptor, just before the first
// read that comes through while armed: to change the file between its
// open and its first read.  Disarming forgets it.
void read_faults_before_first_read(void (*hook)(int fd));
// Disarms it; returns how many reads came through while it was armed.
std::size_t read_faults_disarm();

#endif
