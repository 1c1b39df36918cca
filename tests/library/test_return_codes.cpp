// Every return code of the readers, with what each leaves in the buffer.
#include "fixture_dir.h"
#include "reader_case.h"
#include "unprivileged.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// `make` runs inside the test body, so its files belong to that test's own FixtureDir. The lambdas
// in the table capture nothing, which lets them convert to this plain function pointer.
struct PathCase {
    const char *label;
    // Makes the path to read inside the fixture directory.
    std::string (*make)(const FixtureDir &dir);
    int code;
};

// The "found" file holds all three entries so that one row serves all the readers. The labels
// become part of the test names, so they must be unique and use only letters, digits and
// underscores.
const PathCase kPathCases[] = {
    {"found", [](const FixtureDir &d) { return d.write("f", "Name: n\n.Version: v\n.CardTypes: c\n"); }, 0},
    {"no_entry", [](const FixtureDir &d) { return d.write("f", "Other: x\n"); }, ENOENT},
    {"empty_file", [](const FixtureDir &d) { return d.write("f", ""); }, ENOENT},
    {"missing_file", [](const FixtureDir &d) { return d.path("missing"); }, ENOENT},
    {"empty_path", [](const FixtureDir &) { return std::string(); }, ENOENT},
    {"through_regular_file", [](const FixtureDir &d) { return d.write("f", "Name: n\n") + "/.pkginfo"; }, ENOTDIR},
    {"directory", [](const FixtureDir &d) { return d.make_dir("dir"); }, ENOENT},
    {"symlink_loop",
     [](const FixtureDir &d) {
         // The link's target is its own path, so resolving it never ends and the open gives ELOOP.
         // EXPECT_EQ is needed here because ASSERT_EQ returns void and would not compile in a
         // function that returns a string.
         std::string loop = d.path("loop");
         EXPECT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
         return loop;
     },
     ELOOP},
    {"name_too_long", [](const FixtureDir &d) { return d.path(std::string(300, 'n')); }, ENAMETOOLONG},
};

// `found_value` is what this reader must return for a file holding all three entries.
struct ReaderInfo {
    const char *name;
    Reader reader;
    const char *found_value;
};

// GoogleTest prints parameters through these operators. They stay in the namespace of their types,
// where argument-dependent lookup finds them.
std::ostream &operator<<(std::ostream &out, const PathCase &c)
{
    return out << c.label;
}
std::ostream &operator<<(std::ostream &out, const ReaderInfo &r)
{
    return out << r.name;
}

// The values match the text written by the "found" row and by PathInTheValueBuffer, so a change to
// either file's contents has to be made here too.
const ReaderInfo kReaders[] = {
    {"name", pkg_get_name, "n"},
    {"version", pkg_get_version, "v"},
    {"card_types", pkg_get_card_types, "c"},
};

} // namespace

class ReturnCodes : public testing::TestWithParam<std::tuple<PathCase, ReaderInfo>> {};

// Runs each path with each reader: 9 paths and 3 readers give 27 tests, with names such as
// "symlink_loop_version".
TEST_P(ReturnCodes, ReportsWhyAndLeavesEmptyStringOnFailure)
{
    const auto &[path_case, info] = GetParam();
    const FixtureDir dir;
    const ReadResult got = read_entry(info.reader, path_case.make(dir));
    EXPECT_EQ(got.code, path_case.code);
    EXPECT_EQ(got.value, path_case.code == 0 ? info.found_value : "");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ReturnCodes,
                         testing::Combine(testing::ValuesIn(kPathCases), testing::ValuesIn(kReaders)),
                         [](const testing::TestParamInfo<ReturnCodes::ParamType> &param) {
                             return std::string(std::get<0>(param.param).label) + "_" + std::get<1>(param.param).name;
                         });

// EINVAL differs from the other failures: the buffer keeps its old contents instead of becoming
// the empty string. A size of 0 counts as a missing buffer even when the pointer is valid.
TEST(ReturnCodesArguments, MissingArgumentsGiveEinvalAndLeaveBufferUntouched)
{
    const FixtureDir dir;
    const std::string path = dir.write("f", "Name: n\n");
    for (const ReaderInfo &info : kReaders) {
        char buffer[16] = "untouched";
        EXPECT_EQ(info.reader(nullptr, buffer, sizeof buffer), EINVAL) << info.name;
        EXPECT_STREQ(buffer, "untouched") << info.name;
        EXPECT_EQ(info.reader(path.c_str(), nullptr, sizeof buffer), EINVAL) << info.name;
        EXPECT_EQ(info.reader(path.c_str(), nullptr, 0), EINVAL) << info.name;
        EXPECT_EQ(info.reader(path.c_str(), buffer, 0), EINVAL) << info.name;
        EXPECT_STREQ(buffer, "untouched") << info.name;
    }
}

// Run in a child that, started as root, drops to an unprivileged user
// first, since permissions do not bind root.
TEST(ReturnCodesArguments, UnreadableFileGivesEacces)
{
    const FixtureDir dir;
    const std::string path = dir.write("f", "Name: n\n");
    // Asked before the chmod and with F_OK, so it concerns reaching the file and not reading it. A
    // closed directory above the file would also give EACCES and hide what is being tested.
    const std::string why_not = why_unprivileged_cannot_reach(path, F_OK);
    if (!why_not.empty()) {
        GTEST_SKIP() << why_not;
    }
    // Mode 0 takes read permission from the owner as well, so the result does not depend on
    // whether the child still owns the file.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // The child's memory is a copy, so a failed expectation there would never reach the parent. It
    // sends the raw code and buffer through this pipe and the parent checks them.
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(result[0]);
        if (!drop_privileges()) {
            // _exit ends the child without running the destructor of `dir` or the exit handlers,
            // which are left to the parent.
            _exit(1);
        }
        char value[16] = "untouched";
        const int code = pkg_get_name(path.c_str(), value, sizeof value);
        // The code goes first, then all 16 bytes of the buffer; the parent reads them in the same
        // order and sizes. So little data fits in the pipe, and the child can finish before the
        // parent reads.
        const bool sent = write(result[1], &code, sizeof code) == sizeof code &&
                          write(result[1], value, sizeof value) == sizeof value;
        close(result[1]);
        _exit(sent ? 0 : 1);
    }
    // With the parent's write end closed, a child that exits without writing gives end of file.
    // Left open, it would make the read below wait forever.
    close(result[1]);
    int code = 0;
    char value[16] = {};
    const bool received =
        read(result[0], &code, sizeof code) == sizeof code && read(result[0], value, sizeof value) == sizeof value;
    close(result[0]);
    int status = 0;
    // The child is reaped and its exit status checked before `received`, so a failure to drop
    // privileges is reported as such and not as a short read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not drop its privileges or report";
    ASSERT_TRUE(received);
    EXPECT_EQ(code, EACCES);
    EXPECT_STREQ(value, "");
}

// The path may lie in the buffer that receives the value: it is opened
// before the buffer is written.
TEST(ReturnCodesArguments, PathInTheValueBuffer)
{
    const FixtureDir dir;
    const std::string found = dir.write("f", "Name: n\n.Version: v\n.CardTypes: c\n");
    for (const ReaderInfo &info : kReaders) {
        const struct {
            std::string path;
            int code;
            const char *value;
        } cases[] = {{found, 0, info.found_value}, {dir.path("missing"), ENOENT, ""}, {found + "/x", ENOTDIR, ""}};
        for (const auto &c : cases) {
            // As long as the path needs, however long TMPDIR is.
            std::vector<char> buffer(c.path.begin(), c.path.end());
            // The added zero bytes end the path and leave room for the value.
            buffer.resize(c.path.size() + 64, '\0');
            // The call overwrites the path in `buffer`, so the messages print `c.path`.
            EXPECT_EQ(info.reader(buffer.data(), buffer.data(), buffer.size()), c.code) << info.name << " " << c.path;
            EXPECT_STREQ(buffer.data(), c.value) << info.name << " " << c.path;
        }
    }
}
