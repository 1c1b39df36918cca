// pkginfo name, version and card-types: the bare value of one entry of a
// FILE operand, and the statuses of a file or an entry that is not there
// or cannot be read.
#include "fixture_dir.h"
#include "pkg_utils.h"
#include "pkginfo_runner.h"
#include "private_tree.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Each row runs pkginfo once and compares status, output and errors whole, so an empty string in a
// row means that nothing may be written there. Status 1 answers for a file or an entry that is
// absent, 2 for a path that fails in another way, such as a directory or a path that goes through
// a regular file.
TEST(PkginfoEntries, FileOperandStatuses)
{
    // Named from within the fixture directory, so that no message depends
    // on the length of TMPDIR.
    const FixtureDir dir;
    RunOptions in_dir;
    in_dir.cwd = dir.path(".");
    // The blanks and the carriage return around 4.2 must not reach the output: the row "found"
    // expects "4.2" and one newline. There is no .CardTypes line, because the rows "no_entry" and
    // "show_with_an_entry_missing" need that entry absent.
    dir.write("info", "Name: core\n.Version:  4.2 \r\n");
    const std::string file = "info";
    const std::string missing = "missing";
    // With --shell, the failing rows still expect all three assignments, empty where there is no
    // value.
    const struct {
        const char *label;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"found", {"version", file}, 0, "4.2\n", ""},
        {"found_name", {"name", file}, 0, "core\n", ""},
        {"no_entry", {"card-types", file}, 1, "", "pkginfo: " + file + ": no .CardTypes entry\n"},
        {"no_file", {"name", missing}, 1, "", "pkginfo: " + missing + ": No such file or directory\n"},
        {"not_a_directory", {"name", file + "/x"}, 2, "", "pkginfo: " + file + "/x: Not a directory\n"},
        {"show_with_an_entry_missing",
         {"show", "--shell", file},
         1,
         "name='core'\nversion='4.2'\ncard_types=''\n",
         "pkginfo: " + file + ": no .CardTypes entry\n"},
        {"show_no_file", {"show", missing}, 1, "", "pkginfo: " + missing + ": No such file or directory\n"},
        {"show_not_a_directory", {"show", "--json", file + "/x"}, 2, "", "pkginfo: " + file + "/x: Not a directory\n"},
        {"show_shell_no_file",
         {"show", "--shell", missing},
         1,
         "name=''\nversion=''\ncard_types=''\n",
         "pkginfo: " + missing + ": No such file or directory\n"},
        {"a_directory", {"version", "."}, 2, "", "pkginfo: .: Is a directory\n"},
        {"a_file_named_like_an_option_after_double_dash",
         {"name", "--", "--no-such-file"},
         1,
         "",
         "pkginfo: --no-such-file: No such file or directory\n"},
        {"show_shell_a_directory",
         {"show", "--shell", "."},
         2,
         "name=''\nversion=''\ncard_types=''\n",
         "pkginfo: .: Is a directory\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const CommandResult got = run_pkginfo(c.args, in_dir);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, c.out);
        EXPECT_EQ(got.err, c.err);
    }
}

TEST(PkginfoEntries, UnreadableFileGivesStatusTwoNamingFileAndReason)
{
    const FixtureDir dir;
    const std::string file = dir.write("secret", "Name: core\n");
    REQUIRE_UNPRIVILEGED_RUN_ON(file);
    // Mode 0 stops an ordinary user with EACCES, but root would normally read the file all the
    // same, so the runs below go through as_nobody.
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    for (const char *subcommand : {"name", "show"}) {
        // The operand is relative to the working directory given here, so the message must name
        // "secret" and not the full path held in file.
        const CommandResult got = run_pkginfo({subcommand, "secret"}, as_nobody(dir.path(".")));
        EXPECT_EQ(got.status, 2) << subcommand;
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, std::string("pkginfo: secret: ") + std::strerror(EACCES) + "\n");
    }
}
