// pkginfo's shell form stays data: assignments that eval back to the exact
// bytes of any value and run nothing, and an eval of a missing package's
// that keeps no earlier value.
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "quoting.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string shell_quoted(const std::string &text)
{
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    pkginfo::put_shell_quoted(text.c_str(), false, out);
    std::fclose(out);
    std::string quoted(buffer, size);
    std::free(buffer);
    return quoted;
}

} // namespace

TEST(PkginfoShell, EvalAssignsTheExactBytesAndRunsNothing)
{
    const FixtureDir dir;
    const std::string marker = dir.path("ran");
    const std::string values[] = {
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "'; touch " + marker + "; '",
        "a\nb",
        "it's",
        "''",
        "\\",
        "",
        " lead and trail ",
        "tab\there",
        "$HOME ${x:-y} !* ? [a] ~",
        "\x01\x7f\xff\x80",
        "\"double\"",
        ";|&<>(){}",
    };
    for (const auto &shell : shells()) {
        for (const std::string &value : values) {
            const std::string file = dir.write("assignment", "name=" + shell_quoted(value) + "\n");
            const CommandResult got =
                run_shell(shell, "eval \"$(cat " + sh_quoted(file) + ")\" && printf '%s' \"$name\"");
            EXPECT_EQ(got.status, 0) << shell_name(shell) << ": " << got.err;
            EXPECT_EQ(hex(got.out), hex(value)) << shell_name(shell) << " for " << value;
            EXPECT_NE(access(marker.c_str(), F_OK), 0) << shell_name(shell) << " ran " << value;
        }
    }
    SKIP_UNLESS_BUSYBOX_RAN();
}

TEST(PkginfoShell, ShowShellOfACraftedFileStaysData)
{
    // The marker is named relative to the fixture directory, where the
    // script runs, so that the values fit a line however long TMPDIR is.
    const FixtureDir dir;
    const std::string marker = dir.path("ran");
    const std::string name = "$(touch ran)";
    const std::string version = "`touch ran` it's";
    const std::string card_types = "'; touch ran; echo '";
    dir.write("info", "Name: " + name + "\n.Version: " + version + "\n.CardTypes: " + card_types + "\n");
    for (const auto &shell : shells()) {
        const CommandResult got = run_shell(shell, "cd " + sh_quoted(dir.path(".")) +
                                                       " && eval \"$(pkginfo show --shell info)\" && printf '%s|%s|%s' "
                                                       "\"$name\" \"$version\" \"$card_types\"");
        EXPECT_EQ(got.status, 0) << shell_name(shell) << ": " << got.err;
        EXPECT_EQ(got.out, name + "|" + version + "|" + card_types) << shell_name(shell);
        EXPECT_NE(access(marker.c_str(), F_OK), 0) << shell_name(shell) << " ran a value";
    }
    SKIP_UNLESS_BUSYBOX_RAN();
}

TEST(PkginfoShell, EvalOfAMissingPackageKeepsNoEarlierValue)
{
    const FixtureDir dir;
    const std::string file = dir.write("info", "Name: core\n.Version: 4.2\n.CardTypes: fp\n");
    const std::string missing = dir.path("missing");
    for (const auto &shell : shells()) {
        // The plain idiom runs on, but with the values of neither file.
        const CommandResult plain = run_shell(shell, "set -e\n"
                                                     "eval \"$(pkginfo show --shell " +
                                                         sh_quoted(file) +
                                                         ")\"\n"
                                                         "eval \"$(pkginfo show --shell " +
                                                         sh_quoted(missing) +
                                                         " 2>/dev/null)\"\n"
                                                         "printf '[%s|%s|%s]' \"$name\" \"$version\" \"$card_types\"");
        EXPECT_EQ(plain.out, "[||]") << shell_name(shell);
        // Captured first, the status is kept.
        const CommandResult captured = run_shell(shell, "set -e\n"
                                                        "if info=$(pkginfo show --shell " +
                                                            sh_quoted(missing) +
                                                            " 2>/dev/null); then status=0; else status=$?; fi\n"
                                                            "eval \"$info\"\n"
                                                            "printf '%s [%s]' \"$status\" \"$version\"");
        EXPECT_EQ(captured.out, "1 []") << shell_name(shell);
    }
    SKIP_UNLESS_BUSYBOX_RAN();
}

// show's assignments never name the file, so a line feed in its path
// refuses nothing there; list's lines, which do, leave such a package out.
TEST(PkginfoShell, ShowOfAPathWithALineFeedIsNoRefusal)
{
    const FixtureDir dir;
    dir.write("a\nb", "Name: core\n.Version: 1\n.CardTypes: fp\n");
    RunOptions in_dir;
    in_dir.cwd = dir.path(".");
    const CommandResult got = run_pkginfo({"show", "--shell", "a\nb"}, in_dir);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, "name='core'\nversion='1'\ncard_types='fp'\n");
}
