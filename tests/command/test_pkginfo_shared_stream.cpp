// Where stderr shares stdout's pipe or file, as in logs that capture both,
// every message of pkginfo starts a line of its own and every row stays
// whole, in every form.
#include "files.h"
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

// With 400 packages and 5 failures, one package in every 80 is made unreadable, and the messages
// fall among long runs of rows. kPackages should stay a multiple of kFailures, or the loop that
// picks the failures may make a different number than the final counts expect.
constexpr int kPackages = 400;
constexpr int kFailures = 5;

} // namespace

TEST(PkginfoSharedStream, MessagesStartLinesAndRowsStayWhole)
{
    USE_PRIVATE_SOFTWARE_TREE();
    // Long rows, so that stdout's buffer fills in the middle of one.
    const std::string values = std::string(".Version: ") + std::string(100, 'v') + "\n.CardTypes: fp cc\n";
    for (int i = 0; i < kPackages; ++i) {
        const std::string dir = "/tmp/sw/fp/3/0/p" + std::to_string(1000 + i) + "/mount";
        // The step is 400 / 5 = 80 and the remainder sought is 40, so i = 40, 120, 200, 280 and
        // 360 fail: none is first or last, and rows surround each message.
        if (i % (kPackages / kFailures) == kPackages / kFailures / 2) {
            ASSERT_TRUE(write_tree_file(dir + "/.made", ""));
            // A FIFO exists under the expected name but is no regular file, which draws the
            // message checked below. mkfifo creates no parent directories, so the .made file has
            // to be written first.
            ASSERT_EQ(mkfifo((dir + "/.pkginfo").c_str(), 0644), 0);
        } else {
            ASSERT_TRUE(write_tree_file(dir + "/.pkginfo", "Name: p" + std::to_string(i) + "\n" + values));
        }
    }
    const FixtureDir dir;
    const struct {
        const char *form;
        const char *row_start;
        const char *row_end;
    } forms[] = {{"--shell", "path='/tmp/sw/fp/3/0/p", "card_types='fp cc'"},
                 {"--json", "{\"path\":\"/tmp/sw/fp/3/0/p", "\"card_types\":\"fp cc\"}"},
                 {"", "fp       3", "fp cc"}};
    for (const auto &f : forms) {
        // The first form shares a pipe, the second a file that is printed once pkginfo has ended.
        // In the second, 2>&1 follows the redirection to the file, so both streams use one file
        // offset and neither overwrites the other.
        for (const char *shared : {"2>&1", "> both 2>&1; cat both"}) {
            SCOPED_TRACE(std::string(f.form) + " " + shared);
            const CommandResult got =
                run_shell({"sh"}, "cd " + sh_quoted(dir.path(".")) + " && pkginfo list " + f.form + " fp 3 " + shared);
            int rows = 0;
            int messages = 0;
            std::vector<std::string> lines = whole_lines_of(got.out);
            // The form for people has a heading.
            if (*f.form == '\0') {
                ASSERT_FALSE(lines.empty());
                EXPECT_EQ(lines.front().compare(0, 4, "TYPE"), 0) << lines.front();
                lines.erase(lines.begin());
            }
            for (const std::string &line : lines) {
                // A message glued to the end of a partial row does not begin its line, so it is
                // counted as a row and fails the checks on a row's start or end.
                if (line.compare(0, 9, "pkginfo: ") == 0) {
                    ++messages;
                    const std::string reason = ": not a regular file";
                    EXPECT_EQ(line.substr(line.size() - reason.size()), reason) << line;
                } else {
                    ++rows;
                    EXPECT_EQ(line.compare(0, std::string(f.row_start).size(), f.row_start), 0) << line;
                    EXPECT_EQ(line.substr(line.size() - std::string(f.row_end).size()), f.row_end) << line;
                }
            }
            // 400 - 5 = 395 rows: a lost row, or one split in two, changes this count.
            EXPECT_EQ(rows, kPackages - kFailures);
            EXPECT_EQ(messages, kFailures);
        }
    }
}

TEST(PkginfoSharedStream, ShowReportsMissingEntriesBeforeItsOutput)
{
    const FixtureDir dir;
    dir.write("info", "Name: core\n");
    const struct {
        const char *form;
        std::string out;
    } forms[] = {
        {"--json", "{\"name\":\"core\",\"version\":null,\"card_types\":null}\n"},
        {"--shell", "name='core'\nversion=''\ncard_types=''\n"},
        {"", "name        core\nversion\ncard types\n"},
    };
    for (const auto &f : forms) {
        const CommandResult got =
            run_shell({"sh"}, "cd " + sh_quoted(dir.path(".")) + " && pkginfo show " + f.form + " info 2>&1");
        // Both messages must precede all of the output, though the name was found and could have
        // been printed first.
        EXPECT_EQ(got.out, "pkginfo: info: no .Version entry\npkginfo: info: no .CardTypes entry\n" + f.out) << f.form;
    }
}
