// pkginfo check: a line a finding, in the GNU form, for what the readers
// will not see in a file, and in the tree what list passes over; JSON for
// CI; statuses as a compiler's.  Held against the readers over generated
// files: a key is missing exactly where they give ENOENT, and lost exactly
// where they give another value than the one written.
#include "files.h"
#include "fixture_dir.h"
#include "generated_files.h"
#include "pkg_utils.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "resource_limits.h"
#include "tree_fixture.h"
#include "unprivileged.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kGood[] = "Name: core\n.Version: 4.2.1-r7\n.CardTypes: fp cc\n";

// Checks `files` of a fixture directory, named from within it, so that no
// finding depends on TMPDIR.
CommandResult check_in(const FixtureDir &dir, std::vector<std::string> args)
{
    // The vector is taken by value, so the subcommand goes in front of a copy and the caller's
    // list stays as it was. Options must already stand before the file names in `args`, as check
    // refuses an option after an operand.
    args.insert(args.begin(), "check");
    RunOptions options;
    options.cwd = dir.path(".");
    return run_pkginfo(args, options);
}

} // namespace

namespace {

constexpr char kRest[] = ".Version: 1\n.CardTypes: fp\n";

// A line of Description whose text holds ".Version: 2" at byte `at`,
// counting from 1, and runs on well past the line limit.
std::string key_at_byte(std::size_t at)
{
    return "Description: " + std::string(at - 1 - 13, 'x') + ".Version: 2 " + std::string(300, 'y') + "\n";
}

} // namespace

// A file a finding, each with the line it prints for a file named info,
// and the status.
TEST(PkginfoCheck, EachFindingOfAFile)
{
    const std::string long_value(300, 'v');
    const std::string good = kGood;
    const std::string with_bom = "\xef\xbb\xbf" + good;
    std::string with_bom_crlf;
    for (const char byte : with_bom) {
        with_bom_crlf += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    }
    std::string cr_only = good;
    std::replace(cr_only.begin(), cr_only.end(), '\n', '\r');
    const struct {
        const char *label;
        std::string contents;
        int status;
        std::string out;
    } cases[] = {
        {"good", kGood, 0, ""},
        // What the readers take as the author wrote it.
        {"as_written", "# built 2026\r\n\r\nDescription: core\r\nName:   core \r \r\n.Version:\t1\r\n.CardTypes: fp", 0,
         ""},
        {"empty", "", 1,
         "info:1:1: error: empty [empty]\ninfo:1:1: error: no Name entry [missing-entry]\n"
         "info:1:1: error: no .Version entry [missing-entry]\ninfo:1:1: error: no .CardTypes entry [missing-entry]\n"},
        {"missing_entries", "Name: core\n", 1,
         "info:1:1: error: no .Version entry [missing-entry]\ninfo:1:1: error: no .CardTypes entry [missing-entry]\n"},
        // A near miss explains the entry that is missing, and is just
        // another key beside the entry.
        {"blank_before_the_key", std::string(" Name: x\n") + kRest, 1,
         "info:1:1: error: no Name entry [missing-entry]\n"
         "info:1:2: warning: ' Name:' is no Name entry: a key begins its line [near-miss]\n"},
        {"blank_before_the_key_beside_it", " Name: x\n" + good, 0, ""},
        {"no_break_space_before_the_key", std::string("\xc2\xa0Name: x\n") + kRest, 1,
         "info:1:1: error: no Name entry [missing-entry]\n"
         "info:1:3: warning: $'\\302\\240''Name:' is no Name entry: a no-break space begins the line [near-miss]\n"},
        {"blank_before_the_colon", std::string("Name : x\n") + kRest, 1,
         "info:1:1: error: no Name entry [missing-entry]\n"
         "info:1:1: warning: 'Name :' is no Name entry: the colon follows the key at once [near-miss]\n"},
        {"blank_before_the_colon_beside_it", good + "Name : x\n", 0, ""},
        {"no_break_space_before_the_colon", std::string("Name\xc2\xa0: x\n") + kRest, 1,
         "info:1:1: error: no Name entry [missing-entry]\n"
         "info:1:1: warning: 'Name'$'\\302\\240'':' is no Name entry: a no-break space stands before the colon "
         "[near-miss]\n"},
        {"latin1_no_break_space_before_the_colon", std::string("Name\xa0: x\n") + kRest, 1,
         "info:1:1: error: no Name entry [missing-entry]\n"
         "info:1:1: warning: 'Name'$'\\240'':' is no Name entry: a no-break space stands before the colon "
         "[near-miss]\n"},
        {"another_case", "NAME: x\n.version: 1\n.CardTypes: fp\n", 1,
         "info:1:1: error: no Name entry [missing-entry]\n"
         "info:1:1: warning: 'NAME:' is no Name entry: keys are matched in their case [near-miss]\n"
         "info:1:1: error: no .Version entry [missing-entry]\n"
         "info:2:1: warning: '.version:' is no .Version entry: keys are matched in their case [near-miss]\n"},
        {"another_case_beside_it", good + "NAME: x\n.version: 1\n", 0, ""},
        // The first explains it.
        {"two_near_misses", "Name: core\n.VERSION: 1\nVersion: 2\n.CardTypes: fp\n", 1,
         "info:1:1: error: no .Version entry [missing-entry]\n"
         "info:2:1: warning: '.VERSION:' is no .Version entry: keys are matched in their case [near-miss]\n"},
        {"no_dot", "Name: core\nVersion: 1\nCardTypes: fp\n", 1,
         "info:1:1: error: no .Version entry [missing-entry]\n"
         "info:2:1: warning: 'Version:' is no .Version entry: the key begins with a dot [near-miss]\n"
         "info:1:1: error: no .CardTypes entry [missing-entry]\n"
         "info:3:1: warning: 'CardTypes:' is no .CardTypes entry: the key begins with a dot [near-miss]\n"},
        // Debian's own lines below the entries, as real packages have them.
        {"no_dot_beside_it", good + "Version: 1\nCardTypes: fp\n", 0, ""},
        {"a_dot_too_many", std::string(".Name: core\n") + kRest, 1,
         "info:1:1: error: no Name entry [missing-entry]\n"
         "info:1:1: warning: '.Name:' is no Name entry: the key has one dot too many [near-miss]\n"},
        {"a_dot_too_many_beside_it", ".Name: core\n" + good, 0, ""},
        {"equals", "Name: core\n.Version = 1.0\n.CardTypes: fp\n", 1,
         "info:1:1: error: no .Version entry [missing-entry]\n"
         "info:2:1: warning: '.Version =' is no .Version entry: a colon follows a key, not '=' [near-miss]\n"},
        {"equals_beside_it", good + ".Version = 1.0\n", 0, ""},
        {"no_colon", std::string("Name core\n") + kRest, 1,
         "info:1:1: error: no Name entry [missing-entry]\n"
         "info:1:1: warning: 'Name' is no Name entry: a colon follows a key [near-miss]\n"},
        {"no_colon_beside_it", "Name core\n" + good, 0, ""},
        {"second_entry", good + "\n.Version: 5\n", 0,
         "info:5:1: warning: a second .Version entry, which readers never see: the first is on line 2 "
         "[duplicate-entry]\n"},
        {"value_cut", "Name: " + long_value + "\n" + kRest, 0,
         "info:1:7: warning: the value of Name is cut to 249 bytes: readers read the first 255 bytes of a line, and "
         "this one has 306 [value-cut]\n"},
        {"blanks_past_the_limit", "Name: core" + std::string(300, ' ') + "\n" + kRest, 0, ""},
        // Text inside a line is no entry, but where a reader that cuts long
        // lines into pieces of 255 bytes would begin one.
        {"key_at_byte_100", "Name: core\n" + key_at_byte(100) + ".CardTypes: fp\n", 1,
         "info:1:1: error: no .Version entry [missing-entry]\n"},
        {"key_at_byte_251", "Name: core\n" + key_at_byte(251) + ".CardTypes: fp\n", 1,
         "info:1:1: error: no .Version entry [missing-entry]\n"},
        {"key_at_byte_256", "Name: core\n" + key_at_byte(256) + ".CardTypes: fp\n", 1,
         "info:2:256: warning: '.Version:' at byte 256 is never read: readers read the first 255 bytes of a line "
         "[key-past-limit]\ninfo:1:1: error: no .Version entry [missing-entry]\n"},
        {"key_at_byte_322", "Name: core\n" + key_at_byte(322) + ".CardTypes: fp\n", 1,
         "info:1:1: error: no .Version entry [missing-entry]\n"},
        {"key_at_byte_511", "Name: core\n" + key_at_byte(511) + ".CardTypes: fp\n", 1,
         "info:2:511: warning: '.Version:' at byte 511 is never read: readers read the first 255 bytes of a line "
         "[key-past-limit]\ninfo:1:1: error: no .Version entry [missing-entry]\n"},
        {"key_at_byte_256_after_the_entry", good + key_at_byte(256), 0, ""},
        {"nul_byte", std::string("Name: co\0re\n", 12) + kRest, 0,
         "info:1:7: warning: the value of Name ends at a NUL byte: readers see 2 bytes of it [value-ends-at-nul]\n"},
        {"control_byte", "Name: co\x1bre\n.Version: 1\n.CardTypes: fp\tcc\n", 0,
         "info:1:7: warning: the value of Name holds a control character, which --format refuses [control-character]\n"
         "info:3:13: warning: the value of .CardTypes holds a control character, which --format refuses "
         "[control-character]\n"},
        // The last C0 byte, and the first byte past them, which is none.
        {"unit_separator",
         std::string("Name: a\x1f"
                     " b c\n") +
             kRest,
         0,
         "info:1:7: warning: the value of Name holds a control character, which --format refuses "
         "[control-character]\n"},
        {"not_utf8", std::string("Name: caf\xe9\n") + kRest, 0,
         "info:1:7: warning: the value of Name is not valid UTF-8 [not-utf8]\n"},
        {"version_refused", "Name: core\n.Version: 1.0-\n.CardTypes: fp\n", 1,
         "info:2:11: error: '1.0-' is no version, as dpkg says: revision number is empty [bad-version]\n"},
        // A finding quotes its datum whole, however long the finding.
        {"long_version_refused", "Name: core\n.Version: 1.0-" + std::string(240, 'r') + "-\n.CardTypes: fp\n", 1,
         "info:2:11: error: '1.0-" + std::string(240, 'r') +
             "-' is no version, as dpkg says: revision number is empty [bad-version]\n"},
        // A NUL past the bytes readers read is no end of the value they
        // take: that ends at the line limit.
        {"nul_past_the_limit", "Name: " + std::string(260, 'n') + std::string(1, '\0') + "tail\n" + kRest, 0,
         "info:1:7: warning: the value of Name is cut to 249 bytes: readers read the first 255 bytes of a line, and "
         "this one has 271 [value-cut]\n"},
        {"tab_before_the_key", std::string("\tName: x\n") + kRest, 1,
         "info:1:1: error: no Name entry [missing-entry]\n"
         "info:1:2: warning: $'\\t''Name:' is no Name entry: a key begins its line [near-miss]\n"},
        {"prefix_of_the_key", std::string("Nam: x\n") + kRest, 1, "info:1:1: error: no Name entry [missing-entry]\n"},
        // A key beginning the second piece of a line just past the limit.
        {"key_at_byte_256", std::string(255, 'x') + "Name: y\n" + kRest, 1,
         "info:1:256: warning: 'Name:' at byte 256 is never read: readers read the first 255 bytes of a line "
         "[key-past-limit]\ninfo:1:1: error: no Name entry [missing-entry]\n"},
        {"second_entry_after_line_1", good + "Name: again\n", 0,
         "info:4:1: warning: a second Name entry, which readers never see: the first is on line 1 [duplicate-entry]\n"},
        {"version_warned", "Name: core\n.Version: v1.0\n.CardTypes: fp\n", 0,
         "info:2:11: warning: 'v1.0' is a version dpkg warns of: version number does not start with digit "
         "[version-warning]\n"},
        {"empty_version", "Name: core\n.Version:\n.CardTypes: fp\n", 1,
         "info:2:10: error: '' is no version, as dpkg says: version string is empty [bad-version]\n"},
        {"all_empty", "Name:  \n.Version:\t\n.CardTypes:\n", 1,
         "info:1:8: warning: the value of Name is empty [empty-value]\n"
         "info:2:11: error: '' is no version, as dpkg says: version string is empty [bad-version]\n"
         "info:3:12: warning: the value of .CardTypes is empty [empty-value]\n"},
        {"no_break_space_after_the_colon",
         std::string("Name:\xc2\xa0"
                     "core\n") +
             kRest,
         0,
         "info:1:6: warning: the value of Name begins with U+00A0 NO-BREAK SPACE, which readers keep and no one sees "
         "[invisible-space]\n"},
        {"latin1_no_break_space_after_the_colon",
         std::string("Name:\xa0"
                     "core\n") +
             kRest,
         0,
         "info:1:6: warning: the value of Name is not valid UTF-8 [not-utf8]\n"
         "info:1:6: warning: the value of Name begins with byte 0xa0, Latin-1's NO-BREAK SPACE, which readers keep "
         "and no one sees [invisible-space]\n"},
        {"narrow_no_break_space_at_the_end", "Name: core\n.Version: 1\n.CardTypes: fp\xe2\x80\xaf\n", 0,
         "info:3:13: warning: the value of .CardTypes ends with U+202F NARROW NO-BREAK SPACE, which readers keep and "
         "no one sees [invisible-space]\n"},
        // What the eye cannot see.
        {"byte_order_mark", with_bom, 1,
         "info:1:1: warning: a UTF-8 byte-order mark begins the file and hides the Name entry of line 1 from "
         "readers [byte-order-mark]\ninfo:1:1: error: no Name entry [missing-entry]\n"},
        {"byte_order_mark_crlf", with_bom_crlf, 1,
         "info:1:1: warning: a UTF-8 byte-order mark begins the file and hides the Name entry of line 1 from "
         "readers [byte-order-mark]\ninfo:1:1: error: no Name entry [missing-entry]\n"},
        {"byte_order_mark_before_a_comment", "\xef\xbb\xbf# core\n" + good, 0,
         "info:1:1: warning: a UTF-8 byte-order mark begins the file [byte-order-mark]\n"},
        {"cr_only", cr_only, 1,
         "info:1:1: warning: a carriage return without a line feed ends a line: readers take what follows for more "
         "of line 1 [cr-line-ends]\n"
         "info:1:7: warning: the value of Name holds a control character, which --format refuses [control-character]\n"
         "info:1:1: error: no .Version entry [missing-entry]\ninfo:1:1: error: no .CardTypes entry [missing-entry]\n"},
    };
    const FixtureDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        dir.write("info", c.contents);
        const CommandResult got = check_in(dir, {"info"});
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, c.out);
        EXPECT_EQ(got.err, "");
    }
}

// The 1 MiB bound at its edge: a file of exactly 1 MiB is read whole, one
// byte more is too large, and so is a file whose size says nothing of what
// it reads, as /proc's files, that reads past it.  Under the sanitizers,
// the last also holds that the read never goes past the buffer.
TEST(PkginfoCheck, TheMiBBoundAtItsEdge)
{
    const FixtureDir dir;
    std::string padded = kGood;
    while (padded.size() < (std::size_t{1} << 20)) {
        padded += "# padding, which no reader takes for an entry\n";
    }
    padded.resize((std::size_t{1} << 20) - 1);
    padded += '\n';
    dir.write("exactly-1MiB", padded);
    dir.write("1MiB-and-1", padded + "#");
    const struct {
        const char *file;
        int status;
        std::string out;
    } cases[] = {
        {"exactly-1MiB", 0, ""},
        {"1MiB-and-1", 1, "1MiB-and-1: error: larger than 1 MiB, which no package information file is [too-large]\n"},
    };
    for (const auto &c : cases) {
        const CommandResult got = check_in(dir, {c.file});
        EXPECT_EQ(got.status, c.status) << c.file;
        EXPECT_EQ(got.out, c.out) << c.file;
    }
    // The kernel's symbols: a size of 0, and megabytes to read.
    const char *const unsized = "/proc/kallsyms";
    struct stat kind {};
    std::size_t readable = 0;
    if (stat(unsized, &kind) == 0 && kind.st_size == 0) {
        const int fd = open(unsized, O_RDONLY | O_CLOEXEC);
        char block[65536];
        for (ssize_t got = 0; fd >= 0 && (got = read(fd, block, sizeof block)) > 0;) {
            readable += static_cast<std::size_t>(got);
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    if (readable <= (std::size_t{1} << 20)) {
        GTEST_SKIP() << unsized << " is not here, has a size, or reads no more than 1 MiB: no file of no size "
                     << "to read past the bound";
    }
    const CommandResult got = run_pkginfo({"check", unsized});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out,
              std::string(unsized) + ": error: larger than 1 MiB, which no package information file is [too-large]\n");
}

// Files checked in one run are each read alone: a file that ends in a
// key, with no colon, is never completed by the bytes of the file before.
TEST(PkginfoCheck, AFileIsCheckedAloneOfTheOneBefore)
{
    const FixtureDir dir;
    dir.write("before", kGood);
    dir.write("ends-in-a-key", "Name");
    const CommandResult got = check_in(dir, {"before", "ends-in-a-key"});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "ends-in-a-key:1:1: error: no Name entry [missing-entry]\n"
                       "ends-in-a-key:1:1: warning: 'Name' is no Name entry: a colon follows a key [near-miss]\n"
                       "ends-in-a-key:1:1: error: no .Version entry [missing-entry]\n"
                       "ends-in-a-key:1:1: error: no .CardTypes entry [missing-entry]\n");
}

TEST(PkginfoCheck, WhatCannotBeReadIsAnError)
{
    const FixtureDir dir;
    dir.make_dir("a-directory");
    ASSERT_EQ(mkfifo(dir.path("a-fifo").c_str(), 0644), 0);
    dir.write("too-large", "");
    ASSERT_EQ(truncate(dir.path("too-large").c_str(), (off_t{1} << 20) + 1), 0);
    const struct {
        const char *file;
        std::string out;
    } cases[] = {
        {"missing", "missing: error: No such file or directory [cannot-read]\n"},
        {"a-directory", "a-directory: error: Is a directory [not-a-regular-file]\n"},
        {"a-fifo", "a-fifo: error: not a regular file [not-a-regular-file]\n"},
        {"too-large", "too-large: error: larger than 1 MiB, which no package information file is [too-large]\n"},
        {"missing/x", "missing/x: error: No such file or directory [cannot-read]\n"},
    };
    for (const auto &c : cases) {
        const CommandResult got = check_in(dir, {c.file});
        EXPECT_EQ(got.status, 1) << c.file;
        EXPECT_EQ(got.out, c.out) << c.file;
    }
    // One that nobody may read.
    const std::string secret = dir.write("secret", kGood);
    REQUIRE_UNPRIVILEGED_RUN_ON(secret);
    ASSERT_EQ(chmod(secret.c_str(), 0), 0);
    const CommandResult got = run_pkginfo({"check", "secret"}, as_nobody(dir.path(".")));
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, std::string("secret: error: ") + std::strerror(EACCES) + " [cannot-read]\n");
}

// 0 without an error, warnings or not; 1 with one, or with --werror any
// finding, which it then prints as an error; findings --ignore names are
// neither printed nor counted; 2 for a usage error.  Nothing at all is
// printed of a clean check; the count goes to stderr where there are
// findings in more than one file.
TEST(PkginfoCheck, StatusesAsACompilersAndTheCount)
{
    const FixtureDir dir;
    dir.write("good", kGood);
    dir.write("warned", "Name: core\n.Version: v1\n.CardTypes: fp\n");
    dir.write("wrong", "Name: x\n");
    const std::string warning =
        "warned:2:11: warning: 'v1' is a version dpkg warns of: version number does not start with digit "
        "[version-warning]\n";
    const std::string as_error =
        "warned:2:11: error: 'v1' is a version dpkg warns of: version number does not start with digit "
        "[version-warning]\n";
    const std::string wrong =
        "wrong:1:1: error: no .Version entry [missing-entry]\nwrong:1:1: error: no .CardTypes entry [missing-entry]\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"good"}, 0, "", ""},
        {{"good", "good", "good"}, 0, "", ""},
        {{"warned"}, 0, warning, ""},
        {{"--werror", "warned"}, 1, as_error, ""},
        {{"--werror", "good"}, 0, "", ""},
        {{"wrong"}, 1, wrong, ""},
        {{"good", "warned", "wrong"}, 1, warning + wrong, "pkginfo: 2 errors and 1 warning in 3 files\n"},
        {{"--werror", "good", "warned", "wrong"}, 1, as_error + wrong, "pkginfo: 3 errors and 0 warnings in 3 files\n"},
        {{"--json", "--werror", "warned", "good"},
         1,
         "{\"path\":\"warned\",\"line\":2,\"column\":11,\"severity\":\"error\",\"code\":\"version-warning\",\"text\":"
         "\"'v1' is a "
         "version dpkg warns of: version number does not start with digit\"}\n",
         "pkginfo: 1 error and 0 warnings in 2 files\n"},
        {{"--ignore", "version-warning", "--werror", "warned", "good"}, 0, "", ""},
        {{"--ignore=missing-entry", "wrong"}, 0, "", ""},
        {{"--ignore", "near-miss,missing-entry", "--ignore", "empty", "warned", "wrong"},
         0,
         warning,
         "pkginfo: 0 errors and 1 warning in 2 files\n"},
        {{"--ignore", "missing-entry,version", "good"},
         2,
         "",
         "pkginfo: no finding has the code 'version'\npkginfo: try 'pkginfo check --help'\n"},
        {{"--ignore", "", "good"}, 2, "", "pkginfo: no finding has the code ''\npkginfo: try 'pkginfo check --help'\n"},
        {{"--yaml", "good"}, 2, "", "pkginfo: unknown option '--yaml'\npkginfo: try 'pkginfo check --help'\n"},
        {{"good", "--json"},
         2,
         "",
         "pkginfo: options go before the operands, and '--json' comes after one\npkginfo: try 'pkginfo check "
         "--help'\n"},
    };
    for (const auto &c : cases) {
        std::string args;
        for (const std::string &arg : c.args) {
            args += " " + arg;
        }
        SCOPED_TRACE(args);
        const CommandResult got = check_in(dir, c.args);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, c.out);
        EXPECT_EQ(got.err, c.err);
    }
}

// A finding is one line wherever it goes, and names its file as given, as
// gcc does, so that an editor opens it: only a control byte is escaped, on
// a pipe and in every locale.
TEST(PkginfoCheck, AFindingNamesItsFileAsGiven)
{
    const FixtureDir dir;
    const char *const names[] = {"my file", "a:b", "it's", "caf\xc3\xa9", "a\nb", "c\x1b[2J", "$(x)"};
    const char *const shown[] = {"my file", "a:b", "it's", "caf\xc3\xa9", "a\\x0ab", "c\\x1b[2J", "$(x)"};
    std::vector<std::string> args = {"check"};
    std::string out;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        dir.write(names[i], "Name: x\n.Version: 1\n");
        args.push_back(names[i]);
        out += std::string(shown[i]) + ":1:1: error: no .CardTypes entry [missing-entry]\n";
    }
    for (const char *locale : {"C", "C.UTF-8"}) {
        RunOptions options;
        options.cwd = dir.path(".");
        options.env = {std::string("LC_ALL=") + locale};
        const CommandResult got = run_pkginfo(args, options);
        EXPECT_EQ(got.status, 1) << locale;
        EXPECT_EQ(got.out, out) << locale;
    }
}

// An editor's reading of the lines, Emacs's compilation-mode: the file,
// the line and the column each finding names, for names that hold blanks,
// quotes, UTF-8 and colons, as it reads gcc's own diagnostics for a file
// of the same name.  A name that holds a colon and digits is as ambiguous
// in gcc's form as in check's, and is held to be read as gcc's is.
TEST(PkginfoCheck, EditorsReadTheLinesAsGccs)
{
    const char *const kReader = "(require 'compile)"
                                "(with-current-buffer (find-file-noselect (car command-line-args-left))"
                                "  (compilation-mode) (compilation--ensure-parse (point-max)) (goto-char (point-min))"
                                "  (while (not (eobp))"
                                "    (let ((msg (get-text-property (point) 'compilation-message)))"
                                "      (if (not msg) (princ \"none\\n\")"
                                "        (let ((loc (compilation--message->loc msg)))"
                                "          (princ (format \"%s|%s|%s\\n\" (caar (compilation--loc->file-struct loc))"
                                "                         (compilation--loc->line loc) (compilation--loc->col loc))))))"
                                "    (forward-line 1)))";
    if (run_shell({"sh"}, "command -v emacs >/dev/null && command -v gcc >/dev/null").status != 0) {
        GTEST_SKIP() << "no emacs and gcc here, to read check's lines and gcc's as an editor reads them";
    }
    const FixtureDir dir;
    dir.write("reader.el", kReader);
    const struct {
        const char *name;
        bool ambiguous; // a colon and digits: read wrong in gcc's form too
    } cases[] = {{"plain", false}, {"my file", false}, {"it's", false}, {"q\"uote", false}, {"na\xc3\xafve", false},
                 {"a:b", false},   {"a b:c d", false}, {"a:1", true},   {"x:12:y", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // A warning at line 2, column 11 (the value of .Version); gcc's
        // error at line 2, column 9.
        dir.write("package", "Name: core\n.Version: v1\n.CardTypes: fp\n");
        const CommandResult ours = run_shell({"sh"}, "cd " + sh_quoted(dir.path(".")) + " && mv package " +
                                                         sh_quoted(name) + " && pkginfo check " + sh_quoted(name) +
                                                         " >check.out; emacs --batch -Q -l reader.el check.out");
        dir.write(name, "int x;\nint y = ;\n");
        const CommandResult gccs =
            run_shell({"sh"}, "cd " + sh_quoted(dir.path(".")) +
                                  " && LC_ALL=C gcc -x c -fsyntax-only "
                                  "-fno-diagnostics-show-caret " +
                                  sh_quoted(name) + " 2>gcc.out; emacs --batch -Q -l reader.el gcc.out");
        ASSERT_EQ(ours.status, 0) << ours.err;
        ASSERT_EQ(gccs.status, 0) << gccs.err;
        EXPECT_EQ(ours.out == name + "|2|11\n", gccs.out == name + "|2|9\n")
            << "check's: " << ours.out << "gcc's: " << gccs.out;
        EXPECT_EQ(ours.out == name + "|2|11\n", !c.ambiguous) << ours.out;
        ASSERT_EQ(unlink(dir.path(name).c_str()), 0);
    }
}

// JSON keeps its keys: a line, null only for a file that cannot be read.
TEST(PkginfoCheck, JsonReadBackByAParser)
{
    if (run_shell({"sh"}, "command -v python3 >/dev/null").status != 0) {
        GTEST_SKIP() << "no python3 here to parse the JSON with";
    }
    const FixtureDir dir;
    dir.write("info", "name: core\n.Version: 1 2\n");
    const CommandResult got = run_shell(
        {"sh"}, "cd " + sh_quoted(dir.path(".")) +
                    " && pkginfo check --json info missing | python3 -c 'import json, sys\n"
                    "for line in sys.stdin.buffer:\n"
                    "    d = json.loads(line)\n"
                    "    print(\"|\".join(str(d[k]) for k in (\"path\", \"line\", \"column\", \"severity\", \"code\", "
                    "\"text\")))'");
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out,
              "info|2|11|error|bad-version|'1 2' is no version, as dpkg says: version string has embedded spaces\n"
              "info|1|1|error|missing-entry|no Name entry\n"
              "info|1|1|warning|near-miss|'name:' is no Name entry: keys are matched in their case\n"
              "info|1|1|error|missing-entry|no .CardTypes entry\n"
              "missing|None|None|error|cannot-read|No such file or directory\n");
}

// The tree: what list passes over is reported, a package removed while the
// check runs is not, a card's packages are held to their place, and a first
// operand that is a card type makes the operands a filter.
class PkginfoCheckTree : public InRootTree<> {
  protected:
    void lay_out() override
    {
        ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/core/mount/.pkginfo", kGood));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/broken/mount/.pkginfo", "Name: broken\n"));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/no-file/mount/.made", ""));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/a-file", ""));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/mount-file/mount", ""));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/tab\tname/mount/.pkginfo", info("tab name", "fp")));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/0/0/rp_boot/mount/.pkginfo", kGood));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/x/0/p/mount/.pkginfo", kGood));
        // Packages whose entries do not fit their place, or do.
        ASSERT_TRUE(lay_file("/tmp/sw/fp/2/0/renamed/mount/.pkginfo", info("other", "fp")));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/2/0/undeclared/mount/.pkginfo", info("undeclared", "cc, rp")));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/2/0/declared/mount/.pkginfo", info("declared", "cc,fp")));
        ASSERT_TRUE(lay_file("/tmp/sw/fp/2/0/no-types/mount/.pkginfo", "Name: no-types\n.Version: 1\n"));
        ASSERT_TRUE(lay_file("/tmp/sw/5/0/unnamed/mount/.pkginfo", info("unnamed", "fp")));
        // A clean card of several packages.
        ASSERT_TRUE(lay_file("/tmp/sw/cc/1/0/p/mount/.pkginfo", info("p", "cc")));
        ASSERT_TRUE(lay_file("/tmp/sw/cc/1/0/q/mount/.pkginfo", info("q", "fp cc")));
        ASSERT_TRUE(lay_file("/tmp/sw/cc/1/1/r/mount/.pkginfo", info("r", "cc")));
        ASSERT_TRUE(lay_file("/tmp/sw/stray", ""));
    }

    void lay_out_root() override { ASSERT_TRUE(lay_file("/.pkginfo", "Name: rp_boot\n")); }

    static std::string info(const std::string &name, const std::string &card_types)
    {
        return "Name: " + name + "\n.Version: 1\n.CardTypes: " + card_types + "\n";
    }
};

TEST_F(PkginfoCheckTree, WhatListPassesOverIsReported)
{
    const std::string fp0 =
        "root/tmp/sw/fp/0/0/a-file: warning: a file where the layout has a package's directory [off-layout]\n"
        "root/tmp/sw/fp/0/0/broken/mount/.pkginfo:1:1: error: no .Version entry [missing-entry]\n"
        "root/tmp/sw/fp/0/0/broken/mount/.pkginfo:1:1: error: no .CardTypes entry [missing-entry]\n"
        "root/tmp/sw/fp/0/0/mount-file: warning: a file where the layout has the package's mount directory "
        "[off-layout]\n"
        "root/tmp/sw/fp/0/0/no-file/mount/.pkginfo: error: a package's directory without its file [missing-file]\n"
        "root/tmp/sw/fp/0/0/rp_boot: warning: not where the locator puts a package's file [off-layout]\n"
        "root/tmp/sw/fp/0/0/tab\\x09name: error: the package's name holds a control character: list --format leaves "
        "it out, and list --shell too where it is a line feed [unprintable-name]\n"
        "root/tmp/sw/fp/0/0/tab\\x09name/mount/.pkginfo:1:7: warning: the Name 'tab name' is not the name of the "
        "package's directory, 'tab'$'\\t''name' [name-mismatch]\n";
    const std::string fp2 =
        "root/tmp/sw/fp/2/0/no-types/mount/.pkginfo:1:1: error: no .CardTypes entry [missing-entry]\n"
        "root/tmp/sw/fp/2/0/renamed/mount/.pkginfo:1:7: warning: the Name 'other' is not the name of the package's "
        "directory, 'renamed' [name-mismatch]\n"
        "root/tmp/sw/fp/2/0/undeclared/mount/.pkginfo:3:13: warning: the .CardTypes 'cc, rp' do not name fp, the card "
        "type the package is installed under [card-type-undeclared]\n";
    const struct {
        std::vector<std::string> operands;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{},
         1,
         "root/.pkginfo:1:1: error: no .Version entry [missing-entry]\n"
         "root/.pkginfo:1:1: error: no .CardTypes entry [missing-entry]\n"
         "" + fp0 +
             fp2 +
             "root/tmp/sw/fp/x: warning: no decimal number, which a card's number is [off-layout]\n"
             "root/tmp/sw/stray: warning: neither a card type's directory nor a slot of the unnamed type "
             "[off-layout]\n",
         "pkginfo: 7 errors and 8 warnings in 15 files\n"},
        {{"fp", "0", "0"}, 1, fp0, "pkginfo: 4 errors and 4 warnings in 6 files\n"},
        {{"fp", "2"}, 1, fp2, "pkginfo: 1 error and 2 warnings in 4 files\n"},
        // Nothing at all of a clean card, a unnamed one's included.
        {{"cc"}, 0, "", ""},
        {{"2", "1", "-1"}, 0, "", ""},
        {{"unnamed"}, 0, "", ""},
        // An absent card is a finding too, beside the message.
        {{"fp", "33"},
         1,
         "root/tmp/sw/fp/33: error: no card fp 33 in root/tmp/sw [absent-card]\n",
         "pkginfo: no card fp 33 in root/tmp/sw\n"},
        // Passed over, it is neither said nor counted.
        {{"--ignore", "absent-card", "cc", "1", "2"}, 0, "", ""},
        // Not a card type: a file of that name, which is not there.
        {{"./fp"}, 1, "./fp: error: No such file or directory [cannot-read]\n", ""},
        {{"fp", "0", "0", "core"}, 2, "", "pkginfo: too many operands\npkginfo: try 'pkginfo check --help'\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), c.operands.begin(), c.operands.end());
        const CommandResult got = run(args);
        SCOPED_TRACE(args.size() > 1 ? args[1] : "whole tree");
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, c.out);
        EXPECT_EQ(got.err, c.err);
    }
}

// With no tree at all, a whole check is an error, where list lists
// nothing; a card is absent as ever.
// Every finding of the tree that --ignore names is passed over: neither
// printed nor said nor counted in the status.
TEST_F(PkginfoCheckTree, IgnoredTreeFindingsAreNeitherPrintedNorCounted)
{
    const struct {
        const char *codes;
        std::vector<std::string> operands;
        int status; // with the codes passed over
    } cases[] = {
        {"off-layout", {}, 1},
        {"missing-file", {"fp", "0", "0"}, 1},
        {"unprintable-name", {"fp", "0", "0"}, 1},
        {"missing-entry,missing-file,unprintable-name", {"fp", "0", "0"}, 0},
        {"name-mismatch", {"fp", "2"}, 1},
        {"card-type-undeclared,missing-entry", {"fp", "2"}, 0},
        {"absent-card", {"fp", "33"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codes);
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), c.operands.begin(), c.operands.end());
        const CommandResult all = run(args);
        args.insert(args.begin() + 1, {"--ignore", c.codes});
        const CommandResult passed_over = run(args);
        std::string kept;
        bool dropped = false;
        for (const std::string &line : lines_of(all.out)) {
            const std::string code = line.substr(line.rfind('[') + 1, line.size() - line.rfind('[') - 2);
            const bool ignored = ("," + std::string(c.codes) + ",").find("," + code + ",") != std::string::npos;
            dropped = dropped || ignored;
            kept += ignored ? "" : line + "\n";
        }
        EXPECT_TRUE(dropped) << "no finding of " << c.codes << " to pass over:\n" << all.out;
        EXPECT_EQ(passed_over.out, kept);
        EXPECT_EQ(passed_over.status, c.status);
        EXPECT_EQ(passed_over.err.find("no card"), std::string::npos) << passed_over.err;
    }
}

// The tree at its edges: a boot packages' file that no reader can read
// is reported, never passed over; a control byte ending a package's name
// is found; and a card of many subslots whose packages all lack their
// file is checked whole under a low descriptor limit, as no directory is
// left open.
TEST_F(PkginfoCheckTree, TheTreeAtItsEdges)
{
    const std::string boot = on_disk("/.pkginfo");
    const struct {
        const char *what;
        bool (*make)(const std::string &path);
        std::string finding;
    } boots[] = {
        {"a fifo", [](const std::string &path) { return mkfifo(path.c_str(), 0644) == 0; },
         "root/.pkginfo: error: not a regular file [not-a-regular-file]\n"},
        {"a directory", [](const std::string &path) { return mkdir(path.c_str(), 0755) == 0; },
         "root/.pkginfo: error: Is a directory [not-a-regular-file]\n"},
        {"a socket", make_socket, "root/.pkginfo: error: not a regular file [not-a-regular-file]\n"},
    };
    for (const auto &c : boots) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(remove(boot.c_str()), 0);
        ASSERT_TRUE(c.make(boot));
        const CommandResult got = run({"check"});
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.out.substr(0, got.out.find('\n') + 1), c.finding);
    }
    ASSERT_TRUE(lay_file("/tmp/sw/cc/3/0/end\x01/mount/.pkginfo", info("end", "cc")));
    const CommandResult named = run({"check", "cc", "3"});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.out.substr(0, named.out.find('\n') + 1),
              "root/tmp/sw/cc/3/0/end\\x01: error: the package's name holds a control character: list --format "
              "leaves it out, and list --shell too where it is a line feed [unprintable-name]\n");
    constexpr int kSubslots = 300;
    for (int i = 0; i < kSubslots; ++i) {
        ASSERT_TRUE(lay_dir("/tmp/sw/cc/4/" + std::to_string(i) + "/p/mount"));
    }
    std::vector<std::string> findings;
    for (int i = 0; i < kSubslots; ++i) {
        findings.push_back("root/tmp/sw/cc/4/" + std::to_string(i) +
                           "/p/mount/.pkginfo: error: a package's directory without its file [missing-file]");
    }
    std::sort(findings.begin(), findings.end());
    // 64 above the descriptors this process has, which the shell may
    // inherit.
    const int highest = highest_open_descriptor();
    ASSERT_GE(highest, 0) << "cannot list /proc/self/fd";
    const CommandResult many =
        run_script({"sh"}, "ulimit -n " + std::to_string(highest + 64) + " && pkginfo check cc 4");
    EXPECT_EQ(many.status, 1);
    EXPECT_EQ(many.err, "pkginfo: 300 errors and 0 warnings in 300 files\n");
    std::vector<std::string> got = lines_of(many.out);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, findings);
}

TEST_F(PkginfoCheckTree, AMissingTreeIsAnError)
{
    ASSERT_NO_FATAL_FAILURE(lay_out_anew(RootTree::absent));
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"check"},
         1,
         "root/.pkginfo:1:1: error: no .Version entry [missing-entry]\n"
         "root/.pkginfo:1:1: error: no .CardTypes entry [missing-entry]\n"
         "root/tmp/sw: error: no software tree to check [missing-tree]\n",
         ""},
        {{"check", "--json", "--ignore", "missing-entry"},
         1,
         "{\"path\":\"root/tmp/"
         "sw\",\"line\":null,\"column\":null,\"severity\":\"error\",\"code\":\"missing-tree\",\"text\":\"no "
         "software "
         "tree to check\"}\n",
         ""},
        {{"check", "fp"},
         1,
         "root/tmp/sw/fp: error: no card of type fp in root/tmp/sw [absent-card]\n",
         "pkginfo: no card of type fp in root/tmp/sw\n"},
        // Passed over, a missing tree is no error.
        {{"check", "--ignore", "missing-entry,missing-tree"}, 0, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        const CommandResult got = run(c.args);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, c.out);
        EXPECT_EQ(got.err, c.err);
    }
}

namespace {

// What each key's first entry line says, as its author wrote it: the rest
// of the line after the colon, less the C locale's whitespace around it;
// and the line's number, 0 where there is none.
struct Written {
    std::size_t line = 0;
    std::string value;
};

Written written(const std::string &file, const std::string &key)
{
    std::size_t number = 0;
    for (std::size_t at = 0; at < file.size();) {
        // A last line without a line feed gives npos, the largest size_t, which the minimum turns
        // into the end of the file.
        const std::size_t end = std::min(file.find('\n', at), file.size());
        ++number;
        // The key must begin the line, in its own case and with the colon at once. As no key holds
        // a line feed, a match lies wholly before `end`, and the subtraction in the next line
        // cannot wrap.
        if (file.compare(at, key.size() + 1, key + ":") == 0) {
            std::string value = file.substr(at + key.size() + 1, end - at - key.size() - 1);
            const char *spaces = " \t\n\v\f\r";
            // A value of blanks alone finds npos here and is erased whole. The next line then
            // finds npos as well, npos + 1 wraps to 0, and erasing from 0 leaves the empty string.
            value.erase(0, value.find_first_not_of(spaces));
            value.erase(value.find_last_not_of(spaces) + 1);
            return {number, value};
        }
        at = end + 1;
    }
    return {};
}

// check's findings by the file each names: the rest of each of its lines,
// from the colon after the name, a line feed after each.
std::map<std::string, std::string> findings_by_file(const std::string &out)
{
    std::map<std::string, std::string> findings;
    for (const std::string &line : lines_of(out)) {
        const std::size_t colon = line.find(':');
        findings[line.substr(0, colon)] += line.substr(colon) + "\n";
    }
    return findings;
}

} // namespace

// The same reading as the readers': over thousands of generated files,
// check says a key is missing exactly where a reader gives ENOENT, and
// that its value is lost (cut, or ended at a NUL) exactly where the reader
// gives another value than the one written.
TEST(PkginfoCheck, ReadsAsTheReadersRead)
{
    constexpr int kFiles = 3000;
    // A run of check a batch, well within the runner's deadline under
    // emulation.
    constexpr int kBatch = 300;
    const std::array<const char *, 3> keys = {"Name", ".Version", ".CardTypes"};
    const std::array<int (*)(const char *, char *, size_t), 3> readers = {pkg_get_name, pkg_get_version,
                                                                          pkg_get_card_types};
    std::mt19937 random(20261225); // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must replay
    std::size_t missing_agreed = 0;
    std::size_t lost_agreed = 0;
    for (int first = 0; first < kFiles; first += kBatch) {
        const FixtureDir dir;
        std::vector<std::string> names;
        std::vector<std::string> contents;
        for (int i = 0; i < kBatch; ++i) {
            names.push_back("f" + std::to_string(first + i));
            contents.push_back(generated_file(random));
            dir.write(names.back(), contents.back());
        }
        const CommandResult got = check_in(dir, names);
        ASSERT_NE(got.status, 2) << got.err;
        std::map<std::string, std::string> findings = findings_by_file(got.out);
        for (int i = 0; i < kBatch; ++i) {
            const std::string path = dir.path(names[static_cast<std::size_t>(i)]);
            const std::string &found = findings[names[static_cast<std::size_t>(i)]];
            SCOPED_TRACE(names[static_cast<std::size_t>(i)] + ": " + hex(contents[static_cast<std::size_t>(i)]) + "\n" +
                         found);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                char value[256];
                const int code = readers[k](path.c_str(), value, sizeof value);
                const bool said_missing = found.find(std::string(":1:1: error: no ") + keys[k] +
                                                     " entry [missing-entry]\n") != std::string::npos;
                EXPECT_EQ(code == ENOENT, said_missing) << keys[k];
                missing_agreed += (code == ENOENT) == said_missing ? 1 : 0;
                const Written author = written(contents[static_cast<std::size_t>(i)], keys[k]);
                if (code != 0 || author.line == 0) {
                    continue;
                }
                // At the line, whatever the column.
                const std::string at = ":" + std::to_string(author.line) + ":";
                const std::string lost = ": warning: the value of " + std::string(keys[k]);
                bool said_lost = false;
                for (std::size_t line = found.find(at); line != std::string::npos; line = found.find(at, line + 1)) {
                    const std::size_t text = found.find(lost, line);
                    const std::size_t end = found.find('\n', line);
                    said_lost =
                        said_lost || (text < end && (found.compare(text + lost.size(), 7, " is cut") == 0 ||
                                                     found.compare(text + lost.size(), 14, " ends at a NUL") == 0));
                }
                EXPECT_EQ(author.value != value, said_lost)
                    << keys[k] << ": written " << hex(author.value) << ", read " << hex(value);
                lost_agreed += (author.value != value) == said_lost ? 1 : 0;
            }
        }
    }
    std::printf("%d generated files: check and the readers agree on %zu missing entries and %zu values\n", kFiles,
                missing_agreed, lost_agreed);
    EXPECT_EQ(missing_agreed, std::size_t{kFiles} * keys.size());
}

namespace {

// The value of the field `name` in a stanza of dpkg's status file, or the
// empty string.
std::string stanza_field(const std::string &stanza, const std::string &name)
{
    const std::string start = name + ": ";
    for (std::size_t at = 0; at < stanza.size();) {
        const std::size_t end = std::min(stanza.find('\n', at), stanza.size());
        if (stanza.compare(at, start.size(), start) == 0) {
            return stanza.substr(at + start.size(), end - at - start.size());
        }
        at = end + 1;
    }
    return {};
}

} // namespace

// Real packages, as dpkg keeps them on this machine: each stanza of its
// status file written as a package file, its own lines (Version:,
// Depends:, Description: and the rest) below the three entries.  None
// gives a finding but for its version, which is refused (bad-version) or
// warned of (version-warning) exactly where dpkg --validate-version says
// so: over the real versions, and versions made from some of them that
// dpkg refuses or warns of.
TEST(PkginfoCheck, RealPackagesAsDpkgKeepsThem)
{
    constexpr char kStatus[] = "/var/lib/dpkg/status";
    std::FILE *status_file = std::fopen(kStatus, "re");
    if (status_file == nullptr) {
        GTEST_SKIP() << "no " << kStatus << " here: no real package data to check";
    }
    std::string status;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, status_file)) > 0;) {
        status.append(chunk, got);
    }
    std::fclose(status_file);
    if (run_shell({"sh"}, "command -v dpkg >/dev/null").status != 0) {
        GTEST_SKIP() << "no dpkg here to judge the versions";
    }
    struct Package {
        std::string name;
        std::string version;
        std::string stanza;
        int dpkg = -1; // dpkg --validate-version's status
    };
    std::vector<Package> packages;
    std::size_t real = 0;
    for (std::size_t at = 0; at < status.size();) {
        const std::size_t end = std::min(status.find("\n\n", at), status.size());
        const std::string stanza = status.substr(at, end - at);
        at = end + 2;
        const std::string name = stanza_field(stanza, "Package");
        const std::string version = stanza_field(stanza, "Version");
        if (name.empty() || version.empty()) {
            continue;
        }
        packages.push_back({name, version, stanza});
        if (++real % 8 == 0) {
            for (const std::string &made :
                 {std::string(), version + "-", "a" + version, version + " x", ":" + version, version + "_1"}) {
                packages.push_back({name, made, stanza});
            }
        }
    }
    ASSERT_GT(packages.size(), 0U) << "no stanza with a Package and a Version in " << kStatus;
    const FixtureDir dir;
    std::string versions;
    for (const Package &package : packages) {
        versions += package.version + "\n";
    }
    dir.write("versions", versions);
    const CommandResult judged =
        run_shell({"sh"}, "while IFS= read -r v; do dpkg --validate-version -- \"$v\" 2>/dev/null; echo $?; done <" +
                              sh_quoted(dir.path("versions")));
    ASSERT_EQ(judged.status, 0) << judged.err;
    std::size_t line = 0;
    for (std::size_t at = 0; at < judged.out.size() && line < packages.size(); ++line) {
        const std::size_t end = judged.out.find('\n', at);
        packages[line].dpkg = std::stoi(judged.out.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(line, packages.size()) << "dpkg judged " << line << " versions of " << packages.size();
    // A run of check a batch, well within the runner's deadline under
    // emulation.
    constexpr std::size_t kBatch = 300;
    std::size_t findings = 0;
    std::size_t agreed = 0;
    std::size_t refused = 0;
    std::size_t warned = 0;
    for (std::size_t first = 0; first < packages.size(); first += kBatch) {
        std::vector<std::string> names;
        for (std::size_t i = first; i < std::min(first + kBatch, packages.size()); ++i) {
            names.push_back("p" + std::to_string(i));
            dir.write(names.back(), "Name: " + packages[i].name + "\n.Version: " + packages[i].version +
                                        "\n.CardTypes: fp\n" + packages[i].stanza + "\n");
        }
        const CommandResult got = check_in(dir, names);
        ASSERT_NE(got.status, 2) << got.err;
        std::map<std::string, std::string> by_file = findings_by_file(got.out);
        for (std::size_t i = first; i < first + names.size(); ++i) {
            const Package &package = packages[i];
            const std::string expected = package.dpkg == 2   ? "[bad-version] "
                                         : package.dpkg == 1 ? "[version-warning] "
                                                             : "";
            // The codes found in the file's findings, each followed by a blank.
            std::string found;
            for (const std::string &finding : lines_of(by_file["p" + std::to_string(i)])) {
                found += finding.substr(finding.rfind(" [") + 1) + " ";
                ++findings;
            }
            EXPECT_EQ(found, expected) << package.name << " " << package.version << ": dpkg says " << package.dpkg;
            agreed += found == expected ? 1 : 0;
            refused += package.dpkg == 2 ? 1 : 0;
            warned += package.dpkg == 1 ? 1 : 0;
        }
    }
    std::printf("%zu package files from the %zu packages of %s: %zu findings; check and dpkg agree on %zu "
                "versions (%zu refused, %zu warned of)\n",
                packages.size(), real, kStatus, findings, agreed, refused, warned);
}
