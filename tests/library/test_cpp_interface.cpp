// The C++ interface: the same results as the C calls given room enough,
// codes that compare with std::errc, and paths that are never cut.
#include "fixture_dir.h"
#include "pkg_utils.hpp"
#include "reader_tables.h"

#include <climits>
#include <tuple>

namespace {

using CppReader = pkg_utils::entry (*)(const std::string &);

// The C function's address selects its C++ counterpart. Whatever is not one of the first two falls
// through to card_types, so a table using a further reader would need its own branch here.
CppReader cpp_reader_for(Reader reader)
{
    return reader == pkg_get_name      ? pkg_utils::name
           : reader == pkg_get_version ? pkg_utils::version
                                       : pkg_utils::card_types;
}

} // namespace

class CppEntries : public testing::TestWithParam<ReaderTable> {};

// read_entry's buffer of 1024 bytes exceeds the 255 examined bytes of a line, so the C value is
// never cut by the buffer and can serve as the reference for the C++ one.
TEST_P(CppEntries, SameAsTheCCallWithRoomEnough)
{
    const FixtureDir dir;
    for (const ReaderCase &c : GetParam().cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write(".pkginfo", c.contents);
        const ReadResult want = read_entry(c.reader, path);
        const pkg_utils::entry got = cpp_reader_for(c.reader)(path);
        EXPECT_EQ(static_cast<bool>(got), want.code == 0);
        // Comparing whole error codes checks the category as well as the number, so the C code
        // must arrive in the generic category.
        if (want.code != 0) {
            EXPECT_EQ(got.error, std::error_code(want.code, std::generic_category()));
        }
        EXPECT_EQ(got.value, want.value);
    }
}

// Each table is one test that runs all its cases, named after the table's label. GoogleTest calls
// the generator when it registers the tests, after static initialization, so the table constants
// of the other source file are complete by then.
INSTANTIATE_TEST_SUITE_P(Tables, CppEntries, testing::ValuesIn(all_reader_tables()),
                         [](const testing::TestParamInfo<ReaderTable> &param) { return param.param.label; });

TEST(CppErrors, CodesCompareWithErrc)
{
    const FixtureDir dir;
    const std::string file = dir.write("f", "Other: x\n");
    using namespace std::string_literals;
    // A missing file and a file without the entry give the same error. In the path with a NUL, the
    // part before it names an existing file, so the invalid_argument result shows that the path is
    // refused and not shortened. The s suffix keeps that NUL in the string.
    const struct {
        const char *label;
        std::string path;
        std::errc error;
    } cases[] = {
        {"missing_file", dir.path("missing"), std::errc::no_such_file_or_directory},
        {"no_entry", file, std::errc::no_such_file_or_directory},
        {"through_regular_file", file + "/.pkginfo", std::errc::not_a_directory},
        {"nul_in_path", file + "\0/elsewhere"s, std::errc::invalid_argument},
        {"empty_path", "", std::errc::no_such_file_or_directory},
    };
    for (const auto &c : cases) {
        for (CppReader reader : {pkg_utils::name, pkg_utils::version, pkg_utils::card_types}) {
            const pkg_utils::entry got = reader(c.path);
            EXPECT_FALSE(got) << c.label;
            EXPECT_EQ(got.error, c.error) << c.label;
            // Comparing with std::errc tests for equivalence, which a system category code can
            // also meet, so the category is pinned separately.
            EXPECT_EQ(got.error.category(), std::generic_category()) << c.label;
            EXPECT_EQ(got.value, "") << c.label;
        }
    }
}

// Here the file does have a name entry: a path cut at its NUL would read it and report success.
TEST(CppErrors, NulInPathNeverReadsTheFileBeforeIt)
{
    const FixtureDir dir;
    const std::string file = dir.write("f", "Name: core\n");
    using namespace std::string_literals;
    EXPECT_EQ(pkg_utils::name(file + "\0"s).error, std::errc::invalid_argument);
}

// Each line runs past the limit of 255 bytes, so the values come out at the longest they can be:
// 250, 246 and 244 bytes once the keys and colons are taken off. A smaller buffer inside the C++
// calls would show as a shorter string.
TEST(CppEntriesWhole, LongestValuesAreNeverCut)
{
    const FixtureDir dir;
    const std::string path =
        dir.write(".pkginfo", "Name:" + std::string(300, 'n') + "\n.Version:" + std::string(300, 'v') +
                                  "\n.CardTypes:" + std::string(300, 'c'));
    EXPECT_EQ(pkg_utils::name(path).value, std::string(250, 'n'));
    EXPECT_EQ(pkg_utils::version(path).value, std::string(246, 'v'));
    EXPECT_EQ(pkg_utils::card_types(path).value, std::string(244, 'c'));
}

// An empty `path` means that the inputs are refused.
struct PathCase {
    const char *label;
    pkg_utils::card_type type;
    int slot;
    int subslot;
    std::string package;
    std::string path;
};

// Lets GoogleTest print a parameter by its label. It has to stay in the namespace of PathCase to
// be found.
std::ostream &operator<<(std::ostream &out, const PathCase &c)
{
    return out << c.label;
}

class CppPaths : public testing::TestWithParam<PathCase> {};

TEST_P(CppPaths, WholeOrEmpty)
{
    const PathCase &c = GetParam();
    const std::string got = pkg_utils::pkginfo_path(c.type, c.slot, c.subslot, c.package);
    EXPECT_EQ(got, c.path);
    // A std::string carries its own length, so bytes left over from a larger buffer would show
    // here as NULs.
    EXPECT_EQ(got.find('\0'), std::string::npos);
}

using pkg_utils::card_type;
using namespace std::string_literals;
const std::string kLongName(300, 'p');

// Subslot -1 is written as 0, but a slot of -1 and other negative numbers are written as they are.
// The unnamed type leaves an empty path component, while values outside the enumeration give an
// empty result. Package names that could not be a single directory name (empty, dot, dot-dot, or
// with a slash or NUL) also give an empty result. For rp_bootloader the card type and slots do not
// appear in the path at all. The name of 300 bytes shows that long paths come back whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, CppPaths,
    testing::Values(PathCase{"rp", card_type::rp, 0, 0, "core", "/tmp/sw/rp/0/0/core/mount/.pkginfo"},
                    PathCase{"fp_subslot_minus_one", card_type::fp, 2, -1, "core",
                             "/tmp/sw/fp/2/0/core/mount/.pkginfo"},
                    PathCase{"cc", card_type::cc, -1, 3, "core", "/tmp/sw/cc/-1/3/core/mount/.pkginfo"},
                    PathCase{"unnamed", card_type::unnamed, 0, 0, "core", "/tmp/sw//0/0/core/mount/.pkginfo"},
                    PathCase{"outside_the_enumeration", static_cast<card_type>(4), 0, 0, "core", ""},
                    PathCase{"negative_card_type", static_cast<card_type>(-1), 0, 0, "core", ""},
                    PathCase{"name_of_300_bytes", card_type::fp, 0, -1, kLongName,
                             "/tmp/sw/fp/0/0/" + kLongName + "/mount/.pkginfo"},
                    PathCase{"longest_numbers_and_name", card_type::cc, INT_MIN, INT_MIN, kLongName,
                             "/tmp/sw/cc/-2147483648/-2147483648/" + kLongName + "/mount/.pkginfo"},
                    PathCase{"boot_package", card_type::fp, 5, 5, "rp_bootloader", "/.pkginfo"},
                    PathCase{"empty_name", card_type::rp, 0, 0, "", ""}, PathCase{"dot", card_type::rp, 0, 0, ".", ""},
                    PathCase{"dot_dot", card_type::rp, 0, 0, "..", ""},
                    PathCase{"slash", card_type::rp, 0, 0, "a/b", ""},
                    PathCase{"nul_in_name", card_type::rp, 0, 0, "core\0/../x"s, ""}),
    [](const testing::TestParamInfo<PathCase> &param) { return std::string(param.param.label); });
