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
#include "tree_fixture.h"
#include "unprivileged.h"

#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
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

// Standard output is compared whole, so a finding too many, one too few or two in another order
// fails the case, not only a wrong text. Findings about a line carry its number; those about the
// file as a whole, such as a missing entry, have none and come last.
TEST(PkginfoCheck, EachFindingOfAFile)
{
    // Long enough to pass the readers' limit of 255 bytes a line. "Name: " takes 6 bytes, so the
    // line has 306 and 255 - 6 = 249 bytes of the value are left. After "Description: " (13
    // bytes), the value (300) and a blank, ".Version:" begins at byte 315, counted from 1. Where
    // blanks alone lie past the limit, as in blanks_past_the_limit, nothing of the value is lost
    // and nothing is reported.
    const std::string long_value(300, 'v');
    const struct {
        const char *label;
        // A std::string rather than a C string, because the nul_byte case has a NUL inside it: its
        // first line is built with an explicit length of 12, without which it would end at "co".
        std::string contents;
        // 1 exactly in the cases whose output has an error; warnings alone leave it 0.
        int status;
        std::string out;
    } cases[] = {
        {"good", kGood, 0, ""},
        // What the readers take as the author wrote it.
        {"as_written", "# built 2026\r\n\r\nDescription: core\r\nName:   core  \r\n.Version:\t1\r\n.CardTypes: fp", 0,
         ""},
        {"empty", "", 1,
         "info: error: empty\ninfo: error: no Name entry\ninfo: error: no .Version entry\n"
         "info: error: no .CardTypes entry\n"},
        {"missing_entries", "Name: core\n", 1, "info: error: no .Version entry\ninfo: error: no .CardTypes entry\n"},
        {"blank_before_the_key", std::string(" Name: x\n") + kGood, 0,
         "info:1: warning: ' Name:' is no Name entry: a key begins its line\n"},
        {"blank_before_the_colon", std::string(kGood) + "Name : x\n", 0,
         "info:4: warning: 'Name :' is no Name entry: the colon follows the key at once\n"},
        {"another_case", std::string(kGood) + "NAME: x\n.version: 1\n", 0,
         "info:4: warning: 'NAME:' is no Name entry: keys are matched in their case\n"
         "info:5: warning: '.version:' is no .Version entry: keys are matched in their case\n"},
        {"no_dot", "Name: core\nVersion: 1\nCardTypes: fp\n", 1,
         "info:2: warning: 'Version:' is no .Version entry: the key begins with a dot\n"
         "info:3: warning: 'CardTypes:' is no .CardTypes entry: the key begins with a dot\n"
         "info: error: no .Version entry\ninfo: error: no .CardTypes entry\n"},
        {"second_entry", std::string(kGood) + "\n.Version: 5\n", 0,
         "info:5: warning: a second .Version entry, which readers never see: the first is on line 2\n"},
        {"value_cut", "Name: " + long_value + "\n.Version: 1\n.CardTypes: fp\n", 0,
         "info:1: warning: the value of Name is cut to 249 bytes: readers read the first 255 bytes of a line, and "
         "this one has 306\n"},
        {"blanks_past_the_limit", "Name: core" + std::string(300, ' ') + "\n.Version: 1\n.CardTypes: fp\n", 0, ""},
        {"key_past_the_limit", std::string(kGood) + "Description: " + long_value + " .Version: 2\n", 0,
         "info:4: warning: '.Version:' at byte 315 is never read: readers read the first 255 bytes of a line\n"},
        {"nul_byte", std::string("Name: co\0re\n", 12) + ".Version: 1\n.CardTypes: fp\n", 0,
         "info:1: warning: the value of Name ends at a NUL byte: readers see 2 bytes of it\n"},
        {"control_byte", "Name: co\x1bre\n.Version: 1\n.CardTypes: fp\tcc\n", 0,
         "info:1: warning: the value of Name holds a control character, which --format refuses\n"
         "info:3: warning: the value of .CardTypes holds a control character, which --format refuses\n"},
        {"not_utf8", "Name: caf\xe9\n.Version: 1\n.CardTypes: fp\n", 0,
         "info:1: warning: the value of Name is not valid UTF-8\n"},
        {"version_refused", "Name: core\n.Version: 1.0-\n.CardTypes: fp\n", 1,
         "info:2: error: '1.0-' is no version, as dpkg says: revision number is empty\n"},
        {"version_warned", "Name: core\n.Version: v1.0\n.CardTypes: fp\n", 0,
         "info:2: warning: 'v1.0' is a version dpkg warns of: version number does not start with digit\n"},
    };
    // One directory serves all the cases. Each writes its contents under the same name, which is
    // why the expected findings all begin with "info:".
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

TEST(PkginfoCheck, WhatCannotBeReadIsAnError)
{
    const FixtureDir dir;
    dir.make_dir("a-directory");
    // Opening a FIFO for reading blocks until a writer comes, and none comes here, so this case
    // also shows that check does not hang on one.
    ASSERT_EQ(mkfifo(dir.path("a-fifo").c_str(), 0644), 0);
    dir.write("too-large", "");
    // One byte past the limit: 1048576 + 1. Extending the file with truncate gives it that size
    // without writing a mebibyte of data.
    ASSERT_EQ(truncate(dir.path("too-large").c_str(), (off_t{1} << 20) + 1), 0);
    const struct {
        const char *file;
        std::string out;
    } cases[] = {
        {"missing", "missing: error: No such file or directory\n"},
        {"a-directory", "a-directory: error: Is a directory\n"},
        {"a-fifo", "a-fifo: error: not a regular file\n"},
        {"too-large", "too-large: error: larger than 1 MiB, which no package information file is\n"},
        {"missing/x", "missing/x: error: No such file or directory\n"},
    };
    for (const auto &c : cases) {
        const CommandResult got = check_in(dir, {c.file});
        EXPECT_EQ(got.status, 1) << c.file;
        EXPECT_EQ(got.out, c.out) << c.file;
    }
    // One that nobody may read.
    const std::string secret = dir.write("secret", kGood);
    // Permission bits do not stop root from reading, so a file of mode 0 proves something only
    // when check runs unprivileged. The skip leaves the function here, after the cases above have
    // been checked, and only this last part goes unrun.
    const std::string why_not = why_no_unprivileged_run(secret);
    if (!why_not.empty()) {
        GTEST_SKIP() << why_not;
    }
    ASSERT_EQ(chmod(secret.c_str(), 0), 0);
    RunOptions as_nobody;
    as_nobody.unprivileged = true;
    as_nobody.cwd = dir.path(".");
    const CommandResult got = run_pkginfo({"check", "secret"}, as_nobody);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, std::string("secret: error: ") + std::strerror(EACCES) + "\n");
}

// 0 without an error, warnings or not; 1 with one, or with --werror any
// finding; 2 for a usage error.  The count goes to stderr where there is
// more than one file.
TEST(PkginfoCheck, StatusesAsACompilersAndTheCount)
{
    // The three files give no finding, one warning ("Version:" without its dot) and two errors (no
    // .Version, no .CardTypes), which add up to the "2 errors and 1 warning in 3 files" below. A
    // file named twice counts as two. With --werror the status becomes 1, but the finding is still
    // counted as a warning.
    const FixtureDir dir;
    dir.write("good", kGood);
    dir.write("warned", std::string(kGood) + "Version: 2\n");
    dir.write("wrong", "Name: x\n");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"good"}, 0, ""},
        {{"warned"}, 0, ""},
        {{"--werror", "warned"}, 1, ""},
        {{"--werror", "good"}, 0, ""},
        {{"wrong"}, 1, ""},
        {{"good", "good"}, 0, "pkginfo: 0 errors and 0 warnings in 2 files\n"},
        {{"good", "warned", "wrong"}, 1, "pkginfo: 2 errors and 1 warning in 3 files\n"},
        {{"--json", "--werror", "warned", "good"}, 1, "pkginfo: 0 errors and 1 warning in 2 files\n"},
        {{"--yaml", "good"}, 2, "pkginfo: unknown option '--yaml'\npkginfo: try 'pkginfo --help'\n"},
        {{"good", "--json"},
         2,
         "pkginfo: options go before the operands, and '--json' comes after one\npkginfo: try 'pkginfo --help'\n"},
    };
    for (const auto &c : cases) {
        const CommandResult got = check_in(dir, c.args);
        EXPECT_EQ(got.status, c.status) << c.args.back();
        EXPECT_EQ(got.err, c.err) << c.args.back();
    }
}

// A finding is one line wherever it goes: a file name with a line feed or
// a terminal's escape is quoted as a message quotes it, on a pipe too.
TEST(PkginfoCheck, AFindingIsOneLine)
{
    // Both names would harm the output if printed raw: the line feed would split a finding in two,
    // and the escape sequence clears a terminal's screen. The expected form is the shell's own
    // $'...' quoting, so a name can be pasted back into a command.
    const FixtureDir dir;
    dir.write("a\nb", "Name: x\n.Version: 1\n");
    dir.write("c\x1b[2J", "Name: x\n.Version: 1\n");
    const CommandResult got = check_in(dir, {"a\nb", "c\x1b[2J"});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "'a'$'\\n''b': error: no .CardTypes entry\n'c'$'\\033''[2J': error: no .CardTypes entry\n");
    // As the environment's locale has it, as messages quote them.
    dir.write("caf\xc3\xa9", "Name: x\n.Version: 1\n");
    // Only a probe of whether the system has this locale; the next line puts the test's own
    // process back to "C". The program under test gets its locale from LC_ALL in its environment
    // instead. Without C.UTF-8 the loop still checks the "C" case, where the two bytes of the
    // accented letter are quoted in octal, \303\251.
    const bool have_utf8 = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
    std::setlocale(LC_ALL, "C");
    for (const char *locale : {"C", "C.UTF-8"}) {
        if (!have_utf8 && std::string(locale) != "C") {
            continue;
        }
        RunOptions options;
        options.cwd = dir.path(".");
        options.env = {std::string("LC_ALL=") + locale};
        const CommandResult named = run_pkginfo({"check", "caf\xc3\xa9"}, options);
        EXPECT_EQ(named.out, std::string(locale) == "C" ? "'caf'$'\\303\\251': error: no .CardTypes entry\n"
                                                        : "caf\xc3\xa9: error: no .CardTypes entry\n")
            << locale;
    }
}

TEST(PkginfoCheck, JsonReadBackByAParser)
{
    if (run_shell({"sh"}, "command -v python3 >/dev/null").status != 0) {
        GTEST_SKIP() << "no python3 here to parse the JSON with";
    }
    const FixtureDir dir;
    dir.write("info", "Name: core\nname: x\n.Version: 1 2\n");
    // The status of a pipeline is that of its last command, so the 0 expected below is the
    // parser's, although check itself finds errors. Python fails on a line that is no JSON or an
    // object that lacks one of the five keys. A finding about the whole file has a null line,
    // which Python prints as None.
    const CommandResult got = run_shell(
        {"sh"},
        "cd " + sh_quoted(dir.path(".")) +
            " && pkginfo check --json info | python3 -c 'import json, sys\n"
            "for line in sys.stdin.buffer:\n"
            "    d = json.loads(line)\n"
            "    print(\"|\".join(str(d[k]) for k in (\"path\", \"line\", \"severity\", \"code\", \"text\")))'");
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out,
              "info|2|warning|near-miss|'name:' is no Name entry: keys are matched in their case\n"
              "info|3|error|bad-version|'1 2' is no version, as dpkg says: version string has embedded spaces\n"
              "info|None|error|missing-entry|no .CardTypes entry\n");
}

// The tree: what list passes over is reported, a package removed while the
// check runs is not, and a first operand that is a card type makes the
// operands a filter.
class PkginfoCheckTree : public InPrivateTree<> {
  protected:
    // Beside the two sound packages, fp core and cc p, the entries each break the layout or a
    // file's contents in one way. The rp_boot file has good contents and is reported for its place
    // alone. The package under fp/x has good contents too, but only the directory x is reported.
    void lay_out() override
    {
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/core/mount/.pkginfo", kGood));
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/broken/mount/.pkginfo", "Name: broken\n"));
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/no-file/mount/.made", ""));
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/a-file", ""));
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/mount-file/mount", ""));
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/tab\tname/mount/.pkginfo", kGood));
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/rp_boot/mount/.pkginfo", kGood));
        ASSERT_TRUE(write_tree_file("/tmp/sw/fp/x/0/p/mount/.pkginfo", kGood));
        ASSERT_TRUE(write_tree_file("/tmp/sw/cc/1/0/p/mount/.pkginfo", kGood));
        ASSERT_TRUE(write_tree_file("/tmp/sw/stray", ""));
    }

    // The root's own file has just a Name, so it adds two errors to a run over the whole tree. A
    // run filtered to fp 0 0 does not show them.
    void lay_out_root() override { ASSERT_TRUE(write_tree_file(root_ + "/.pkginfo", "Name: rp_boot\n")); }
};

TEST_F(PkginfoCheckTree, WhatListPassesOverIsReported)
{
    // Shared by two cases: it is the whole output for fp 0 0 and the middle part of the output for
    // the whole tree. The findings come in the order of the names, not in that of lay_out. Its 4
    // errors and 3 warnings grow to 6 and 6 with the root file's two errors and the warnings for
    // .private-root, x and stray.
    const std::string fp =
        "/tmp/sw/fp/0/0/a-file: warning: a file where the layout has a package's directory\n"
        "/tmp/sw/fp/0/0/broken/mount/.pkginfo: error: no .Version entry\n"
        "/tmp/sw/fp/0/0/broken/mount/.pkginfo: error: no .CardTypes entry\n"
        "/tmp/sw/fp/0/0/mount-file: warning: a file where the layout has the package's mount directory\n"
        "/tmp/sw/fp/0/0/no-file/mount/.pkginfo: error: a package's directory without its file\n"
        "/tmp/sw/fp/0/0/rp_boot: warning: not where the locator puts a package's file\n"
        "'/tmp/sw/fp/0/0/tab'$'\\t''name': error: the package's name holds a control character: list --format "
        "leaves it out, and list --shell too where it is a line feed\n";
    const struct {
        // An empty list checks the whole tree. A filter that matches sound packages, as "cc" does,
        // prints nothing, while a card that is not there gives status 1 with a message on stderr
        // and no finding. "-1" after other operands is taken as a number, not refused as a late
        // option.
        std::vector<std::string> operands;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{},
         1,
         "/.pkginfo: error: no .Version entry\n/.pkginfo: error: no .CardTypes entry\n"
         "/tmp/sw/.private-root: warning: neither a card type's directory nor a slot of the unnamed type\n" +
             fp +
             "/tmp/sw/fp/x: warning: no decimal number, which a card's number is\n"
             "/tmp/sw/stray: warning: neither a card type's directory nor a slot of the unnamed type\n",
         "pkginfo: 6 errors and 6 warnings in 8 files\n"},
        {{"fp", "0", "0"}, 1, fp, "pkginfo: 4 errors and 3 warnings in 6 files\n"},
        {{"cc"}, 0, "", ""},
        {{"2", "1", "-1"}, 0, "", ""},
        {{"fp", "33"}, 1, "", "pkginfo: no card fp 33 in /tmp/sw\n"},
        // Not a card type: a file of that name, which is not there.
        {{"./fp"}, 1, "./fp: error: No such file or directory\n", ""},
        {{"fp", "0", "0", "core"}, 2, "", "pkginfo: too many operands\npkginfo: try 'pkginfo --help'\n"},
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
    // Parallel to `readers` by index: the key at k is the one that the function at k looks up, so
    // a change to one array needs the same change in the other.
    const std::array<const char *, 3> keys = {"Name", ".Version", ".CardTypes"};
    const std::array<int (*)(const char *, char *, size_t), 3> readers = {pkg_get_name, pkg_get_version,
                                                                          pkg_get_card_types};
    // One generator runs through all the batches, so the files depend on the seed and on the order
    // of the draws, but not on the size of a batch.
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
        // Status 1 is expected, as many generated files have errors. Status 2 would mean that
        // check refused its command line, and there would be no findings to compare.
        ASSERT_NE(got.status, 2) << got.err;
        // The findings, by file: "LINE CODE TEXT" each.
        std::map<std::string, std::string> findings;
        for (std::size_t at = 0; at < got.out.size();) {
            const std::size_t end = got.out.find('\n', at);
            const std::string line = got.out.substr(at, end - at);
            at = end + 1;
            // The generated names hold no colon, so the first one ends the name. "f12:3: warning:
            // ..." is filed under "f12" as ":3: warning: ...", and a finding without a line number
            // as ": error: ...". The searches below rely on that leading colon.
            const std::size_t colon = line.find(':');
            findings[line.substr(0, colon)] += line.substr(colon) + "\n";
        }
        for (int i = 0; i < kBatch; ++i) {
            const std::string path = dir.path(names[static_cast<std::size_t>(i)]);
            // Indexing the map makes an empty entry for a file without findings, which then reads
            // as check having said nothing about it.
            const std::string &found = findings[names[static_cast<std::size_t>(i)]];
            // The contents go into the trace in hexadecimal, so a failure shows the control and
            // NUL bytes that decided it.
            SCOPED_TRACE(names[static_cast<std::size_t>(i)] + ": " + hex(contents[static_cast<std::size_t>(i)]) + "\n" +
                         found);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                // Room for the 255 bytes that a reader takes from a line and the closing NUL, so
                // the buffer itself never cuts a value.
                char value[256];
                const int code = readers[k](path.c_str(), value, sizeof value);
                const bool said_missing =
                    found.find(std::string(": error: no ") + keys[k] + " entry\n") != std::string::npos;
                EXPECT_EQ(code == ENOENT, said_missing) << keys[k];
                missing_agreed += (code == ENOENT) == said_missing ? 1 : 0;
                const Written author = written(contents[static_cast<std::size_t>(i)], keys[k]);
                // Without a value from the reader, or without an entry in the written file, there
                // is nothing to compare; whether the entry is missing has been checked above.
                if (code != 0 || author.line == 0) {
                    continue;
                }
                // The line number and the key are part of the text searched for, so a warning
                // about another line or another key does not count as this one.
                const std::string at = ":" + std::to_string(author.line) + ": warning: the value of " + keys[k];
                const bool said_lost = found.find(at + " is cut") != std::string::npos ||
                                       found.find(at + " ends at a NUL") != std::string::npos;
                // The comparison takes the reader's buffer as a C string, while the written value
                // keeps its NULs. For "co\0re" the written value has 5 bytes and the read one is
                // "co", so they differ and check must have said so.
                EXPECT_EQ(author.value != value, said_lost)
                    << keys[k] << ": written " << hex(author.value) << ", read " << hex(value);
                lost_agreed += (author.value != value) == said_lost ? 1 : 0;
            }
        }
    }
    std::printf("%d generated files: check and the readers agree on %zu missing entries and %zu values\n", kFiles,
                missing_agreed, lost_agreed);
    // Counts agreement both ways, on entries that are there as well as on missing ones, so the
    // full total is 3000 * 3 = 9000. A loop that ended early would fall short of it even if no
    // single comparison failed.
    EXPECT_EQ(missing_agreed, std::size_t{kFiles} * keys.size());
}
