// Text from files stays data in pkginfo's output: shell assignments that
// eval back to the exact bytes and run nothing, JSON that a real parser
// reads back, and control characters escaped on a terminal.
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "text_output.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The shells scripts on the cards and hosts use: sh, and busybox's ash
// where there is a busybox.
std::vector<std::vector<std::string>> shells()
{
    // sh is in the list unconditionally, so a test looping over the shells has at least one to
    // run.
    std::vector<std::vector<std::string>> found = {{"sh"}};
    if (run_shell({"sh"}, "command -v busybox >/dev/null").status == 0) {
        found.push_back({"busybox", "ash"});
    }
    return found;
}

std::string shell_name(const std::vector<std::string> &shell)
{
    return shell.size() == 1 ? shell[0] : shell[0] + " " + shell[1];
}

// Captures what put_shell_quoted writes to a stream as a string, so the quoting can be tested
// without running the command.
std::string shell_quoted(const std::string &text)
{
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    pkginfo::put_shell_quoted(text.c_str(), out);
    // The memory stream sets buffer and size for good only when it is flushed or closed, so this
    // must come before they are read. The buffer is then the caller's to free.
    std::fclose(out);
    std::string quoted(buffer, size);
    std::free(buffer);
    return quoted;
}

// Two hex digits a byte, so that a mismatch in control or non-ASCII bytes is readable in a failure
// message.
std::string hex(const std::string &bytes)
{
    std::string text;
    char digits[3];
    for (const char byte : bytes) {
        // Without the cast a byte such as 0x80 would be sign-extended where char is signed, print
        // as ffffff80 and be cut to "ff" by the three-byte buffer.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(byte));
        text += digits;
    }
    return text;
}

bool have_python()
{
    return run_shell({"sh"}, "command -v python3 >/dev/null").status == 0;
}

// Reads one JSON object a line from stdin and prints, for each, the hex of
// the UTF-8 of `keys`' values ("null" for null), separated by '|'.
std::string python_reader(const std::string &keys)
{
    // The keys are pasted between the parentheses of a Python tuple, so a single key needs a
    // trailing comma; without it Python would loop over the letters of the string. surrogateescape
    // turns bytes that were not valid UTF-8 on input back into themselves.
    return "python3 -c 'import json, sys\n"
           "for line in sys.stdin:\n"
           "    d = json.loads(line)\n"
           "    print(\"|\".join(\"null\" if d[k] is None else d[k].encode(\"utf-8\", \"surrogateescape\").hex()"
           " for k in (" +
           keys + ")))'";
}

} // namespace

TEST(ShellQuoting, EvalAssignsTheExactBytesAndRunsNothing)
{
    const FixtureDir dir;
    // The commands hidden in the values would create this file, so its absence shows that none of
    // them ran.
    const std::string marker = dir.path("ran");
    // The values cover both forms of command substitution, a quote that closes the assignment
    // early, a newline, the empty string, blanks at both ends, and bytes that are not valid UTF-8.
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
            // The command substitution strips the newline that ends the file, but a newline inside
            // the quotes survives. printf '%s' adds none of its own, so the output is the value
            // alone.
            const CommandResult got =
                run_shell(shell, "eval \"$(cat " + sh_quoted(file) + ")\" && printf '%s' \"$name\"");
            EXPECT_EQ(got.status, 0) << shell_name(shell) << ": " << got.err;
            EXPECT_EQ(hex(got.out), hex(value)) << shell_name(shell) << " for " << value;
            EXPECT_NE(access(marker.c_str(), F_OK), 0) << shell_name(shell) << " ran " << value;
        }
    }
}

TEST(ShellQuoting, ShowShellOfACraftedFileStaysData)
{
    const FixtureDir dir;
    const std::string marker = dir.path("ran");
    // Each of the three entries tries another way out of the quoting: a substitution, backquotes
    // with a stray apostrophe, and a closing quote followed by a command.
    const std::string name = "$(touch " + marker + ")";
    const std::string version = "`touch " + marker + "` it's";
    const std::string card_types = "'; touch " + marker + "; echo '";
    const std::string file =
        dir.write("info", "Name: " + name + "\n.Version: " + version + "\n.CardTypes: " + card_types + "\n");
    for (const auto &shell : shells()) {
        // The && keeps a failed eval from being hidden by a printf that succeeds.
        const CommandResult got =
            run_shell(shell, "eval \"$(pkginfo show --shell " + sh_quoted(file) +
                                 ")\" && printf '%s|%s|%s' \"$name\" \"$version\" \"$card_types\"");
        EXPECT_EQ(got.status, 0) << shell_name(shell) << ": " << got.err;
        EXPECT_EQ(got.out, name + "|" + version + "|" + card_types) << shell_name(shell);
        EXPECT_NE(access(marker.c_str(), F_OK), 0) << shell_name(shell) << " ran a value";
    }
}

TEST(JsonOutput, ARealParserReadsBackEveryValue)
{
    if (!have_python()) {
        GTEST_SKIP() << "no python3 here to parse the JSON with";
    }
    const FixtureDir dir;
    const std::string name = "say \"hi\" \\ back\\slash";
    const std::string version = "tab\there \x01 and \x1f";
    // Characters of two, three and four UTF-8 bytes, then DEL, which JSON allows unescaped.
    const std::string card_types = "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa6 \x7f";
    const std::string file =
        dir.write("info", "Name: " + name + "\n.Version: " + version + "\n.CardTypes: " + card_types + "\n");
    // A pipeline's status is that of its last command, the Python reader. If pkginfo printed
    // nothing the reader would still exit 0, so it is the comparison of the output that catches
    // this.
    const CommandResult got = run_shell({"sh"}, "pkginfo show --json " + sh_quoted(file) + " | " +
                                                    python_reader("\"name\", \"version\", \"card_types\""));
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, hex(name) + "|" + hex(version) + "|" + hex(card_types) + "\n");

    // A missing entry is null.
    const std::string partial = dir.write("partial", "Name: x\n");
    const CommandResult nulls =
        run_shell({"sh"}, "pkginfo show --json " + sh_quoted(partial) + " | " + python_reader("\"name\", \"version\""));
    EXPECT_EQ(nulls.out, hex("x") + "|null\n");
}

TEST(JsonOutput, EscaperCoversEveryControlCharacter)
{
    if (!have_python()) {
        GTEST_SKIP() << "no python3 here to parse the JSON with";
    }
    // The escaper takes a C string, so NUL cannot be among the bytes and the loop starts at 1. The
    // quote and the backslash, which JSON must escape, are added after it, with the slash and DEL,
    // which it need not.
    std::string every_control;
    for (int byte = 1; byte < 0x20; ++byte) {
        every_control += static_cast<char>(byte);
    }
    every_control += "\"\\/\x7f";
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    std::fputs("{\"name\":", out);
    // The reader takes one object a line, and Python's parser refuses raw control characters in a
    // string, so one left unescaped fails the test; a raw newline would even split the object.
    pkginfo::put_json_string(every_control.c_str(), out);
    std::fputs("}\n", out);
    std::fclose(out);
    const FixtureDir dir;
    const std::string file = dir.write("json", std::string(buffer, size));
    std::free(buffer);
    // The comma after the key makes the one-element tuple the reader needs.
    const CommandResult got = run_shell({"sh"}, python_reader("\"name\",") + " <" + sh_quoted(file));
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, hex(every_control) + "\n");
}

TEST(JsonOutput, ListLinesParse)
{
    USE_PRIVATE_SOFTWARE_TREE();
    if (!have_python()) {
        GTEST_SKIP() << "no python3 here to parse the JSON with";
    }
    // A backslash followed by the letter t stands next to a real tab, so confusing the two in
    // escaping changes the value read back.
    const std::string name = "q\"b\\t\t\x01\xc3\xa9";
    ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/core/mount/.pkginfo", "Name: " + name + "\n"));
    // grep drops a row for the boot packages' file, leaving the one laid out here. The second
    // reader adds numbers to slot and subslot, 0 + 1 and 0 + 2, which Python refuses if either was
    // printed as a string.
    const CommandResult got = run_shell(
        {"sh"}, "pkginfo list --json | grep -v '\"path\":\"/.pkginfo\"' | " +
                    python_reader("\"path\", \"type\", \"package\", \"name\", \"version\"") +
                    " && pkginfo list --json | grep -v '\"path\":\"/.pkginfo\"' | python3 -c 'import json, sys\n"
                    "d = json.loads(sys.stdin.readline())\nprint(d[\"slot\"] + 1, d[\"subslot\"] + 2)'");
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, hex("/tmp/sw/fp/0/0/core/mount/.pkginfo") + "|" + hex("fp") + "|" + hex("core") + "|" +
                           hex(name) + "|null\n1 2\n");
}

namespace {

// Owns both ends of a pseudo-terminal and closes them at the end of its scope; master is -1 where
// none could be opened.
struct Terminal {
    int master = -1;
    int slave = -1;
    Terminal()
    {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            master = slave = -1;
        }
    }
    // A copy would close the same two descriptors a second time.
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;
    ~Terminal()
    {
        close(master);
        close(slave);
    }
};

// Skips the test where the system gives no pseudo-terminal.
#define REQUIRE_PSEUDO_TERMINAL()                                                                                      \
    do {                                                                                                               \
        const Terminal probe;                                                                                          \
        if (probe.master < 0) {                                                                                        \
            GTEST_SKIP() << "no pseudo-terminal here (openpty: " << std::strerror(errno) << ")";                       \
        }                                                                                                              \
    } while (false)

// What pkginfo shows on a terminal, the terminal's CR LF line ends as LF.
std::string on_terminal(const std::vector<std::string> &args, const std::string &locale)
{
    const Terminal terminal;
    if (terminal.master < 0) {
        // Callers have already gone through REQUIRE_PSEUDO_TERMINAL, so failing to get one here is
        // an error and not a reason to skip.
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    RunOptions options;
    options.terminal = terminal.slave;
    options.terminal_master = terminal.master;
    // LC_ALL overrides LANG and the other LC_ variables, so the locale the tests run under does
    // not matter.
    options.env = {"LC_ALL=" + locale};
    std::string shown = run_pkginfo(args, options).out;
    std::string text;
    for (const char c : shown) {
        if (c != '\r') {
            text += c;
        }
    }
    return text;
}

} // namespace

TEST(TerminalOutput, ControlCharactersAreShownEscaped)
{
    REQUIRE_PSEUDO_TERMINAL();
    const FixtureDir dir;
    // The literal is split after \x9b because a hex escape takes every hex digit that follows, and
    // the 2 would become part of it.
    const std::string file = dir.write("info", "Name: a\x1b[31mred\x07\n.Version: \x9b"
                                               "2J\n.CardTypes: caf\xc3\xa9 \xc2\x9b"
                                               "x\n");
    // In the C locale each byte is judged alone: 0x9b is a C1 control and is escaped, while 0xc3,
    // 0xa9 and 0xc2 lie outside 0x80 to 0x9f and pass.
    EXPECT_EQ(on_terminal({"show", file}, "C"), "name        a\\x1b[31mred\\x07\n"
                                                "version     \\x9b2J\n"
                                                "card types  caf\xc3\xa9 \xc2\\x9bx\n");
    // In UTF-8, C1 controls are the two-byte sequences.
    if (std::setlocale(LC_ALL, "C.UTF-8") != nullptr) {
        // The call above only asks whether the locale exists here, so the test process goes back
        // to C at once; the command gets its locale from its environment. In UTF-8 the lone 0x9b
        // is no character and passes, while c2 9b encodes U+009B and has both bytes escaped.
        std::setlocale(LC_ALL, "C");
        EXPECT_EQ(on_terminal({"show", file}, "C.UTF-8"), "name        a\\x1b[31mred\\x07\n"
                                                          "version     \x9b"
                                                          "2J\n"
                                                          "card types  caf\xc3\xa9 \\xc2\\x9bx\n");
    }
    // Messages too.
    const std::string crafted = dir.path("no\x1b]0;title\x07here");
    EXPECT_EQ(on_terminal({"name", crafted}, "C"),
              "pkginfo: " + dir.path("no\\x1b]0;title\\x07here") + ": No such file or directory\n");

    // Piped, and in the forms for programs, the bytes are exact.
    EXPECT_EQ(run_pkginfo({"name", file}).out, "a\x1b[31mred\x07\n");
    EXPECT_EQ(run_pkginfo({"show", file}).out, "name        a\x1b[31mred\x07\n"
                                               "version     \x9b"
                                               "2J\n"
                                               "card types  caf\xc3\xa9 \xc2\x9b"
                                               "x\n");
    // --shell stays exact even on a terminal, since an escaped value would no longer eval back to
    // the same bytes.
    EXPECT_EQ(on_terminal({"show", "--shell", file}, "C"), "name='a\x1b[31mred\x07'\n"
                                                           "version='\x9b"
                                                           "2J'\n"
                                                           "card_types='caf\xc3\xa9 \xc2\x9b"
                                                           "x'\n");
}

TEST(TerminalOutput, ListEscapesNamesFromTheTree)
{
    REQUIRE_PSEUDO_TERMINAL();
    USE_PRIVATE_SOFTWARE_TREE();
    // The escape sequence is both in the package's directory name and in the file's Name entry,
    // because list prints the two from different sources.
    ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/p\x1b[2J/mount/.pkginfo", "Name: n\x1b[2J\n"));
    const std::string shown = on_terminal({"list"}, "C");
    EXPECT_NE(shown.find("p\\x1b[2J"), std::string::npos) << shown;
    EXPECT_NE(shown.find("n\\x1b[2J"), std::string::npos) << shown;
    // Finding the escaped forms does not rule out a raw copy elsewhere in the row, so no ESC byte
    // may appear at all.
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
}
