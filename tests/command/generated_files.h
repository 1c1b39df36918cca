// Package information files of every shape the readers must get right,
// for the tests that hold the command against the library's readers.
#ifndef PKG_UTILS_TESTS_GENERATED_FILES_H
#define PKG_UTILS_TESTS_GENERATED_FILES_H

#include <random>
#include <string>

// A file of keys real and near misses, values of every length up to past
// the line limit, the C locale's whitespace and bytes that are none, CR LF
// line ends, NUL bytes, duplicates, a key at the line limit of a long
// line, values as long as the limit allows, and a last line without a
// line feed.
std::string generated_file(std::mt19937 &random);

#endif
