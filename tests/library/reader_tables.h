// The reader test tables: each behaviour's test runs its own, and the tests
// of read faults and pipes run them all again through other kinds of reads.
#ifndef PKG_UTILS_TESTS_READER_TABLES_H
#define PKG_UTILS_TESTS_READER_TABLES_H

#include "reader_case.h"

#include <ostream>
#include <string>
#include <vector>

// A line of exactly `length` bytes before its line feed: `start`, then
// `fill` up to the length.
std::string line_of(const std::string &start, std::size_t length, char fill = 'v');
// Lines of 57 bytes of filler, the last one shorter, adding up to exactly
// `bytes` bytes.
std::string filler_lines(std::size_t bytes);

// Which lines count as the entry for a key.
extern const std::vector<ReaderCase> kEntryMatchingCases;
// Whitespace around a value goes, everything else of it stays.
extern const std::vector<ReaderCase> kValueTrimmingCases;
// Only the first 255 bytes of a line are examined.
extern const std::vector<ReaderCase> kLineLimitCases;

// Entry lines that begin at every offset within 40 bytes of an edge of the
// read buffer, after filler that puts the edge where a test expects it.
struct BoundaryGroup {
    const char *label;
    std::size_t edge;
    bool long_filler; // one overlong line, which puts every refill at a multiple of the buffer size
    bool long_entry;  // a value past the line limit, else a short one
};
std::vector<BoundaryGroup> boundary_groups();
std::string boundary_group_name(const BoundaryGroup &group);
inline std::ostream &operator<<(std::ostream &out, const BoundaryGroup &group)
{
    return out << boundary_group_name(group);
}
std::vector<ReaderCase> boundary_cases(const BoundaryGroup &group);

struct ReaderTable {
    std::string label;
    std::vector<ReaderCase> cases;
};
// The three tables of behaviours above.
std::vector<ReaderTable> behaviour_tables();
// Those and the boundary groups.
std::vector<ReaderTable> all_reader_tables();

inline std::ostream &operator<<(std::ostream &out, const ReaderTable &table)
{
    return out << table.label;
}

#endif
