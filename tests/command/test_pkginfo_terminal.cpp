// What reaches a terminal from a file is shown, never obeyed: what the
// locale does not call printable, and the bidirectional controls, are
// escaped as \xHH in values and rows, each stream deciding for itself; what
// goes to a pipe keeps its exact bytes.  A message quotes a name as
// coreutils' do, on a pipe as on a terminal.
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "pseudo_terminal.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool have_utf8_locale()
{
    const bool have = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
    std::setlocale(LC_ALL, "C");
    return have;
}

// Which of the program's streams the terminal is.
enum class TerminalOn { out, err, both };

std::string without_carriage_returns(const std::string &text)
{
    std::string plain;
    for (const char c : text) {
        if (c != '\r') {
            plain += c;
        }
    }
    return plain;
}

// What pkginfo writes to each stream, the terminal's part as it showed it
// (CR LF line ends as LF); with the terminal on both, all of it in `out`.
// It runs in the directory `cwd`, where given.
CommandResult run_on_terminal(const std::vector<std::string> &args, TerminalOn on, const std::string &locale,
                              const std::string &cwd = "")
{
    const Terminal terminal;
    if (terminal.master < 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    RunOptions options;
    options.stdout_fd = on != TerminalOn::err ? terminal.slave : -1;
    options.stderr_fd = on != TerminalOn::out ? terminal.slave : -1;
    options.terminal_master = terminal.master;
    options.env = {"LC_ALL=" + locale};
    options.cwd = cwd;
    CommandResult got = run_pkginfo(args, options);
    const std::string shown = without_carriage_returns(got.terminal);
    switch (on) {
    case TerminalOn::out:
        got.out = shown;
        break;
    case TerminalOn::err:
        got.err = shown;
        break;
    case TerminalOn::both:
        got.out = shown;
        got.err.clear();
        break;
    }
    return got;
}

// A value's bytes, what a terminal in each codeset is shown of them, and
// how a message in each quotes a file name of "no" and these bytes, on a
// terminal as on a pipe.
struct ByteCase {
    const char *label;
    std::string bytes;
    std::string in_c;
    std::string in_utf8;
    std::string message_in_c;
    std::string message_in_utf8;
};

const ByteCase kByteCases[] = {
    {"c0_escape", "a\x1b[31mb", "a\\x1b[31mb", "a\\x1b[31mb", "'noa'$'\\033''[31mb'", "'noa'$'\\033''[31mb'"},
    {"c0_bell", "\x07", "\\x07", "\\x07", "'no'$'\\a'", "'no'$'\\a'"},
    {"c0_last", "\x1f", "\\x1f", "\\x1f", "'no'$'\\037'", "'no'$'\\037'"},
    {"space_after_c0", "a b", "a b", "a b", "'noa b'", "'noa b'"},
    {"del", "\x7f", "\\x7f", "\\x7f", "'no'$'\\177'", "'no'$'\\177'"},
    {"tilde_before_del", "~", "~", "~", "no~", "no~"},
    {"c1_byte",
     "\x9b"
     "2J",
     "\\x9b2J", "\\x9b2J", "'no'$'\\233''2J'", "'no'$'\\233''2J'"},
    {"c1_first_byte", "\x80", "\\x80", "\\x80", "'no'$'\\200'", "'no'$'\\200'"},
    {"after_c1_bytes", "\xa0", "\\xa0", "\\xa0", "'no'$'\\240'", "'no'$'\\240'"},
    {"c1_in_utf8_first", "\xc2\x80", "\\xc2\\x80", "\\xc2\\x80", "'no'$'\\302\\200'", "'no'$'\\302\\200'"},
    {"c1_in_utf8_last", "\xc2\x9f", "\\xc2\\x9f", "\\xc2\\x9f", "'no'$'\\302\\237'", "'no'$'\\302\\237'"},
    {"after_c1_in_utf8", "\xc2\xa0", "\\xc2\\xa0", "\xc2\xa0", "'no'$'\\302\\240'", "no\xc2\xa0"},
    {"lead_then_not_continuation",
     "\xc2"
     "A",
     "\\xc2"
     "A",
     "\\xc2"
     "A",
     "'no'$'\\302''A'", "'no'$'\\302''A'"},
    {"lead_then_escape", "\xc3\x1b", "\\xc3\\x1b", "\\xc3\\x1b", "'no'$'\\303\\033'", "'no'$'\\303\\033'"},
    {"lead_at_the_end", "x\xe2\x80", "x\\xe2\\x80", "x\\xe2\\x80", "'nox'$'\\342\\200'", "'nox'$'\\342\\200'"},
    {"overlong_slash", "\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf", "'no'$'\\300\\257'", "'no'$'\\300\\257'"},
    {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80", "'no'$'\\355\\240\\200'",
     "'no'$'\\355\\240\\200'"},
    {"line_separator", "\xe2\x80\xa8", "\\xe2\\x80\\xa8", "\\xe2\\x80\\xa8", "'no'$'\\342\\200\\250'",
     "'no'$'\\342\\200\\250'"},
    {"arabic_letter_mark", "\xd8\x9c", "\\xd8\\x9c", "\\xd8\\x9c", "'no'$'\\330\\234'", "'no'$'\\330\\234'"},
    {"bidi_mark", "\xe2\x80\x8f", "\\xe2\\x80\\x8f", "\\xe2\\x80\\x8f", "'no'$'\\342\\200\\217'",
     "'no'$'\\342\\200\\217'"},
    {"bidi_embedding_first", "\xe2\x80\xaa", "\\xe2\\x80\\xaa", "\\xe2\\x80\\xaa", "'no'$'\\342\\200\\252'",
     "'no'$'\\342\\200\\252'"},
    {"bidi_override_last", "\xe2\x80\xae", "\\xe2\\x80\\xae", "\\xe2\\x80\\xae", "'no'$'\\342\\200\\256'",
     "'no'$'\\342\\200\\256'"},
    {"after_bidi_overrides", "\xe2\x80\xaf", "\\xe2\\x80\\xaf", "\xe2\x80\xaf", "'no'$'\\342\\200\\257'",
     "no\xe2\x80\xaf"},
    {"unassigned_before_bidi_isolates", "\xe2\x81\xa5", "\\xe2\\x81\\xa5", "\\xe2\\x81\\xa5", "'no'$'\\342\\201\\245'",
     "'no'$'\\342\\201\\245'"},
    {"bidi_isolate_first", "\xe2\x81\xa6", "\\xe2\\x81\\xa6", "\\xe2\\x81\\xa6", "'no'$'\\342\\201\\246'",
     "'no'$'\\342\\201\\246'"},
    {"bidi_isolate_last", "\xe2\x81\xa9", "\\xe2\\x81\\xa9", "\\xe2\\x81\\xa9", "'no'$'\\342\\201\\251'",
     "'no'$'\\342\\201\\251'"},
    {"after_bidi_isolates", "\xe2\x81\xaa", "\\xe2\\x81\\xaa", "\xe2\x81\xaa", "'no'$'\\342\\201\\252'",
     "no\xe2\x81\xaa"},
    {"utf8_text", "caf\xc3\xa9 \xf0\x9f\x93\xa6", "caf\\xc3\\xa9 \\xf0\\x9f\\x93\\xa6", "caf\xc3\xa9 \xf0\x9f\x93\xa6",
     "'nocaf'$'\\303\\251'' '$'\\360\\237\\223\\246'", "'nocaf\xc3\xa9 \xf0\x9f\x93\xa6'"},
};

std::ostream &operator<<(std::ostream &out, const ByteCase &c)
{
    return out << c.label;
}

} // namespace

class PkginfoTerminalBytes : public testing::TestWithParam<ByteCase> {
  protected:
    void SetUp() override { REQUIRE_PSEUDO_TERMINAL(); }

    // Checks the bytes in a value (stdout) and in a message (stderr), with
    // the terminal on each stream alone and on both.
    static void expect_shown(const std::string &locale, const std::string &shown, const std::string &quoted)
    {
        const ByteCase &c = GetParam();
        // Named from within the fixture directory, so that the message is
        // the same whatever TMPDIR is.
        const FixtureDir dir;
        dir.write("info", "Name: " + c.bytes + "\n");
        // A file name of these bytes that is not there, for a message.
        const std::string missing = "no" + c.bytes;
        const std::string want_err = "pkginfo: " + quoted + ": No such file or directory\n";
        SCOPED_TRACE(locale);
        for (const TerminalOn on : {TerminalOn::out, TerminalOn::err, TerminalOn::both}) {
            const bool out_shown = on != TerminalOn::err;
            const CommandResult value = run_on_terminal({"name", "info"}, on, locale, dir.path("."));
            EXPECT_EQ(value.status, 0);
            EXPECT_EQ(value.out, (out_shown ? shown : c.bytes) + "\n")
                << "stdout, terminal on " << static_cast<int>(on);
            const CommandResult message = run_on_terminal({"name", missing}, on, locale, dir.path("."));
            EXPECT_EQ(message.status, 1);
            EXPECT_EQ(on == TerminalOn::both ? message.out : message.err, want_err)
                << "stderr, terminal on " << static_cast<int>(on);
        }
    }
};

TEST_P(PkginfoTerminalBytes, EscapedInTheCLocale)
{
    expect_shown("C", GetParam().in_c, GetParam().message_in_c);
}

TEST_P(PkginfoTerminalBytes, EscapedInUtf8)
{
    if (!have_utf8_locale()) {
        GTEST_SKIP() << "no C.UTF-8 locale here";
    }
    expect_shown("C.UTF-8", GetParam().in_utf8, GetParam().message_in_utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, PkginfoTerminalBytes, testing::ValuesIn(kByteCases),
                         [](const testing::TestParamInfo<ByteCase> &param) { return std::string(param.param.label); });

TEST(PkginfoTerminal, EveryFormIsEscapedOnATerminalAndExactOnAPipe)
{
    REQUIRE_PSEUDO_TERMINAL();
    const FixtureDir dir;
    const std::string file = dir.write("info", "Name: a\x1b[31mred\x07\n.Version: \x9b"
                                               "2J\n.CardTypes: caf\xc3\xa9 \xc2\x9b"
                                               "x \xe2\x80\xae\x7f\n");
    const bool utf8 = have_utf8_locale();
    const struct {
        const char *locale;
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {"C",
         {"show", file},
         "name        a\\x1b[31mred\\x07\n"
         "version     \\x9b2J\n"
         "card types  caf\\xc3\\xa9 \\xc2\\x9bx \\xe2\\x80\\xae\\x7f\n"},
        {"C",
         {"show", "--shell", file},
         "name='a'$'\\033''[31mred'$'\\a'\n"
         "version=$'\\233''2J'\n"
         "card_types='caf'$'\\303\\251'' '$'\\302\\233''x '$'\\342\\200\\256\\177'\n"},
        // JSON is UTF-8, which a terminal of another codeset takes for other
        // characters, controls among them: all of it past ASCII is escaped.
        {"C",
         {"show", "--json", file},
         "{\"name\":\"a\\u001b[31mred\\u0007\",\"version\":\"\\ufffd2J\",\"card_types\":\"caf\\u00e9 "
         "\\u009bx \\u202e\\u007f\"}\n"},
        {"C.UTF-8",
         {"show", file},
         "name        a\\x1b[31mred\\x07\n"
         "version     \\x9b2J\n"
         "card types  caf\xc3\xa9 \\xc2\\x9bx \\xe2\\x80\\xae\\x7f\n"},
        {"C.UTF-8",
         {"show", "--shell", file},
         "name='a'$'\\033''[31mred'$'\\a'\n"
         "version=$'\\233''2J'\n"
         "card_types='caf\xc3\xa9 '$'\\302\\233''x '$'\\342\\200\\256\\177'\n"},
        {"C.UTF-8",
         {"show", "--json", file},
         "{\"name\":\"a\\u001b[31mred\\u0007\",\"version\":\"\\ufffd2J\",\"card_types\":\"caf\xc3\xa9 "
         "\\u009bx \\u202e\\u007f\"}\n"},
    };
    for (const auto &c : cases) {
        if (std::string(c.locale) == "C.UTF-8" && !utf8) {
            continue;
        }
        EXPECT_EQ(run_on_terminal(c.args, TerminalOn::out, c.locale).out, c.shown) << c.locale << " " << c.args[1];
    }
    EXPECT_EQ(run_on_terminal({"path", "fp", "0", "0", "p\x1b[2J"}, TerminalOn::out, "C").out,
              "/tmp/sw/fp/0/0/p\\x1b[2J/mount/.pkginfo\n");
    // Piped, the bytes are exact in every form.
    EXPECT_EQ(run_pkginfo({"show", file}).out, "name        a\x1b[31mred\x07\n"
                                               "version     \x9b"
                                               "2J\n"
                                               "card types  caf\xc3\xa9 \xc2\x9b"
                                               "x \xe2\x80\xae\x7f\n");
    EXPECT_EQ(run_pkginfo({"show", "--shell", file}).out, "name='a\x1b[31mred\x07'\n"
                                                          "version='\x9b"
                                                          "2J'\n"
                                                          "card_types='caf\xc3\xa9 \xc2\x9b"
                                                          "x \xe2\x80\xae\x7f'\n");
    if (!utf8) {
        GTEST_SKIP() << "no C.UTF-8 locale here: checked in C only";
    }
}

// What the shell form shows on a terminal, pasted into bash or busybox's
// ash, assigns the file's exact bytes.
TEST(PkginfoTerminal, TheShellFormShownReadsBackAsTheBytes)
{
    REQUIRE_PSEUDO_TERMINAL();
    const FixtureDir dir;
    const std::string name = "a\x1b[31m'red'\x07 \xc2\x9b \xe2\x80\xae\x7f";
    const std::string file = dir.write("info", "Name: " + name + "\n");
    for (const char *locale : {"C", "C.UTF-8"}) {
        const std::string shown = run_on_terminal({"show", "--shell", file}, TerminalOn::out, locale).out;
        for (const std::vector<std::string> &shell : {std::vector<std::string>{"bash"}, {"busybox", "ash"}}) {
            const CommandResult read_back = run_shell(shell, shown + "printf '%s' \"$name\"");
            if (read_back.status == 127) {
                continue; // no such shell here
            }
            EXPECT_EQ(hex(read_back.out), hex(name)) << locale << " " << shell_name(shell) << ": " << shown;
        }
    }
}

TEST(PkginfoTerminal, ListEscapesNamesFromTheTree)
{
    REQUIRE_PSEUDO_TERMINAL();
    USE_PRIVATE_SOFTWARE_TREE();
    ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/p\x1b[2J/mount/.pkginfo", "Name: n\x1b[2J\n"));
    const std::string shown = run_on_terminal({"list"}, TerminalOn::out, "C").out;
    EXPECT_NE(shown.find("p\\x1b[2J"), std::string::npos) << shown;
    EXPECT_NE(shown.find("n\\x1b[2J"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    const std::string shell = run_on_terminal({"list", "--shell"}, TerminalOn::out, "C").out;
    EXPECT_NE(shell.find("path='/tmp/sw/fp/0/0/p'$'\\033''[2J/mount/.pkginfo'"), std::string::npos) << shell;
    EXPECT_NE(shell.find("name='n'$'\\033''[2J'"), std::string::npos) << shell;
    const std::string json = run_on_terminal({"list", "--json"}, TerminalOn::out, "C").out;
    EXPECT_NE(json.find(R"("package":"p\u001b[2J","name":"n\u001b[2J")"), std::string::npos) << json;
    // A pipe gets the bytes.
    EXPECT_NE(run_pkginfo({"list"}).out.find("p\x1b[2J"), std::string::npos);
}

// JSON on a terminal: a character it would not show, and in another
// codeset than UTF-8 every character past ASCII, is a \u escape, past
// U+FFFF a surrogate pair.
TEST(PkginfoTerminal, JsonEscapesPastTheBasicPlane)
{
    REQUIRE_PSEUDO_TERMINAL();
    const FixtureDir dir;
    // U+10000, U+1F600, U+10FFFF, U+FFFF, U+E9.
    const std::string name = "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\xef\xbf\xbf\xc3\xa9";
    const std::string file = dir.write("info", "Name: " + name + "\n");
    const struct {
        const char *locale;
        std::string shown;
    } cases[] = {
        {"C", "{\"name\":\"\\ud800\\udc00\\ud83d\\ude00\\udbff\\udfff\\uffff\\u00e9\",\"version\":null,\"card_types\":"
              "null}\n"},
        {"C.UTF-8", "{\"name\":\"\xf0\x90\x80\x80\xf0\x9f\x98\x80\\udbff\\udfff\\uffff\xc3\xa9\",\"version\":null,"
                    "\"card_types\":null}\n"},
    };
    for (const auto &c : cases) {
        if (std::string(c.locale) == "C.UTF-8" && !have_utf8_locale()) {
            continue;
        }
        EXPECT_EQ(run_on_terminal({"show", "--json", file}, TerminalOn::out, c.locale).out, c.shown) << c.locale;
    }
}

// check's findings on a terminal: the path and the text of each, in the
// text form and in JSON, escaped as values are, a bidirectional override
// in a file's name among them; on a pipe, as given.
TEST(PkginfoTerminal, CheckIsEscapedOnATerminalToo)
{
    REQUIRE_PSEUDO_TERMINAL();
    if (!have_utf8_locale()) {
        GTEST_SKIP() << "no C.UTF-8 locale here";
    }
    const FixtureDir dir;
    const std::string name = "a\xe2\x80\xae"
                             "b";
    dir.write(name, "Name: x\n.Version: \xe2\x80\xae"
                    "1\n.CardTypes: fp\n");
    const std::string said = " is a version dpkg warns of: version number does not start with digit";
    const struct {
        std::vector<std::string> args;
        std::string shown;
        std::string piped;
    } cases[] = {
        {{"check", name},
         "a\\xe2\\x80\\xaeb:2:11: warning: $'\\342\\200\\256''1'" + said + " [version-warning]\n",
         name + ":2:11: warning: $'\\342\\200\\256''1'" + said + " [version-warning]\n"},
        {{"check", "--json", name},
         "{\"path\":\"a\\u202eb\",\"line\":2,\"column\":11,\"severity\":\"warning\",\"code\":\"version-warning\","
         "\"text\":\"$'\\\\342\\\\200\\\\256''1'" +
             said + "\"}\n",
         "{\"path\":\"" + name +
             "\",\"line\":2,\"column\":11,\"severity\":\"warning\",\"code\":\"version-warning\","
             "\"text\":\"$'\\\\342\\\\200\\\\256''1'" +
             said + "\"}\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[1]);
        EXPECT_EQ(run_on_terminal(c.args, TerminalOn::out, "C.UTF-8", dir.path(".")).out, c.shown);
        RunOptions options;
        options.cwd = dir.path(".");
        options.env = {"LC_ALL=C.UTF-8"};
        EXPECT_EQ(run_pkginfo(c.args, options).out, c.piped);
    }
}

// What is escaped where, at its edges: a byte each form treats as its own,
// on a pipe or on a terminal.
TEST(PkginfoTerminal, EachFormsEscapesAtTheirEdges)
{
    REQUIRE_PSEUDO_TERMINAL();
    if (!have_utf8_locale()) {
        GTEST_SKIP() << "no C.UTF-8 locale here";
    }
    const FixtureDir dir;
    const struct {
        const char *label;
        std::string name;   // the value of Name in the file
        std::string format; // the form: a subcommand's options
        bool terminal;
        std::string out;
    } cases[] = {
        // JSON's own escapes for a tab and a carriage return.
        {"json_tab_and_carriage_return", "a\tb\rc", "--json", false,
         "{\"name\":\"a\\tb\\rc\",\"version\":\"1\",\"card_types\":\"fp\"}\n"},
        // DEL is no control JSON escapes: raw on a pipe, escaped on a
        // terminal.
        {"json_del_on_a_pipe",
         "a\x7f"
         "b",
         "--json", false,
         "{\"name\":\"a\x7f"
         "b\",\"version\":\"1\",\"card_types\":\"fp\"}\n"},
        {"json_del_on_a_terminal",
         "a\x7f"
         "b",
         "--json", true, "{\"name\":\"a\\u007fb\",\"version\":\"1\",\"card_types\":\"fp\"}\n"},
        // A sequence cut by the end of the value is one that is not UTF-8.
        {"json_cut_sequence_at_the_end", "ab\xe2\x82", "--json", false,
         "{\"name\":\"ab\\ufffd\",\"version\":\"1\",\"card_types\":\"fp\"}\n"},
        // A vertical tab in a shell word, as C writes it.
        {"shell_vertical_tab_on_a_terminal", "a\vb", "--shell", true,
         "name='a'$'\\v''b'\nversion='1'\ncard_types='fp'\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        dir.write("info", "Name: " + c.name + "\n.Version: 1\n.CardTypes: fp\n");
        const std::vector<std::string> args = {"show", c.format, "info"};
        if (c.terminal) {
            EXPECT_EQ(run_on_terminal(args, TerminalOn::out, "C.UTF-8", dir.path(".")).out, c.out);
        } else {
            RunOptions options;
            options.cwd = dir.path(".");
            EXPECT_EQ(run_pkginfo(args, options).out, c.out);
        }
    }
}

// DEL is a control byte: check finds it, --format refuses it, and a message
// quotes it on a pipe as on a terminal; and check quotes a file's UTF-8 as
// the locale has it, on a pipe too.
TEST(PkginfoTerminal, DelIsAControlByteAndCheckFollowsTheLocale)
{
    const FixtureDir dir;
    dir.write("info", "Name: a\x7f"
                      "b\n.Version: na\xc3\xafve\n.CardTypes: fp\n");
    RunOptions options;
    options.cwd = dir.path(".");
    options.env = {"LC_ALL=C.UTF-8"};
    const CommandResult checked = run_pkginfo({"check", "info"}, options);
    EXPECT_EQ(checked.out, "info:1:7: warning: the value of Name holds a control character, which --format refuses "
                           "[control-character]\n"
                           "info:2:11: warning: 'na\xc3\xafve' is a version dpkg warns of: version number does not "
                           "start with digit [version-warning]\n");
    const CommandResult formatted = run_pkginfo({"show", "-f", "${name}", "info"}, options);
    EXPECT_EQ(formatted.status, 2);
    EXPECT_EQ(formatted.out, "");
    EXPECT_EQ(formatted.err, "pkginfo: info: name holds a control character, which --format does not print (--json "
                             "does)\n");
    const CommandResult missing = run_pkginfo({"name", "a\x7f"
                                                       "b"},
                                              options);
    EXPECT_EQ(missing.err, "pkginfo: 'a'$'\\177''b': No such file or directory\n");
}
