// Shared shape of the reader test tables: one file, one reader, one outcome.
#ifndef PKG_UTILS_TESTS_READER_CASE_H
#define PKG_UTILS_TESTS_READER_CASE_H

#include "fixture_dir.h"
#include "pkg_utils.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

using Reader = int (*)(const char *, char *, size_t);

struct ReaderCase {
    std::string label;
    std::string contents;
    Reader reader;
    int code;
    std::string value;
};

inline std::ostream &operator<<(std::ostream &out, const ReaderCase &c)
{
    return out << c.label;
}

inline std::string case_label(const testing::TestParamInfo<ReaderCase> &info)
{
    return info.param.label;
}

// What a buffer holds when a call has not written to it.
inline const std::string kUntouched = "<untouched>";

// Result of one reader call: the code and the NUL-terminated text left in
// the buffer, which held kUntouched before the call.
struct ReadResult {
    int code;
    std::string value;
};

inline ReadResult read_entry(Reader reader, const std::string &path)
{
    char buffer[1024];
    kUntouched.copy(buffer, kUntouched.size());
    buffer[kUntouched.size()] = '\0';
    const int code = reader(path.c_str(), buffer, sizeof buffer);
    return {code, std::string(buffer)};
}

// Writes the case's file into a fresh directory, reads it, and checks the
// code and the value against the case.
inline void expect_case(const ReaderCase &c)
{
    const FixtureDir dir;
    const ReadResult got = read_entry(c.reader, dir.write(".pkginfo", c.contents));
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(got.value, c.value);
}

#endif
