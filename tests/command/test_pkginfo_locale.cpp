// Values are trimmed of the whitespace of the locale the environment
// names, as POSIX orders it: LC_ALL over LC_CTYPE over LANG, an empty one
// as none.  The test locales, built with localedef, have codesets of a
// byte a character: ISO-8859-1, in which 0xa0 is a space, and CP1255, whose
// bidirectional marks are escaped on a terminal as they are in UTF-8.
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "pseudo_terminal.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr char kLocale[] = "pkgtest.ISO-8859-1";
// The same definition in CP1255, whose 0xfd and 0xfe are LRM and RLM.
constexpr char kBidiLocale[] = "pkgtest.CP1255";

// The directory for LOCPATH that holds the test locales: built here, or
// where PKGINFO_TEST_LOCPATH says they were built (for a machine without
// localedef).  Empty, with the reason in `why`, where there is none.
std::string test_locales(const FixtureDir &dir, std::string *why)
{
    if (const char *built = std::getenv("PKGINFO_TEST_LOCPATH")) {
        return built;
    }
    for (const auto &[locale, charmap] : {std::pair{kLocale, "ISO-8859-1"}, std::pair{kBidiLocale, "CP1255"}}) {
        // localedef gives 1 for the categories the definition leaves out,
        // and for the characters the charmap has not.
        const CommandResult made =
            run_shell({"sh"}, std::string("localedef -c -f ") + charmap + " -i " +
                                  sh_quoted(PKGINFO_TEST_LOCALE_SOURCE) + " " + sh_quoted(dir.path(locale)));
        struct stat built {};
        if (stat(dir.path(std::string(locale) + "/LC_CTYPE").c_str(), &built) != 0) {
            *why =
                "cannot build a test locale with localedef (status " + std::to_string(made.status) + "): " + made.err;
            return {};
        }
    }
    return dir.path("");
}

// Declares `locales`, the directory of the test locales built in `dir`;
// skips the test, with the reason, where none can be built.  The names
// stand alone, as a variable is declared by one.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define REQUIRE_TEST_LOCALES(dir, locales)                                                                             \
    std::string locales;                                                                                               \
    do {                                                                                                               \
        std::string why_not_;                                                                                          \
        locales = test_locales(dir, &why_not_);                                                                        \
        if (locales.empty()) {                                                                                         \
            GTEST_SKIP() << why_not_;                                                                                  \
        }                                                                                                              \
    } while (false)
// NOLINTEND(bugprone-macro-parentheses)

// What a terminal shows of pkginfo run with `args`, in `locale` of
// `locales`.
CommandResult on_a_terminal(const std::vector<std::string> &args, const std::string &locales, const char *locale)
{
    const Terminal terminal;
    RunOptions options;
    options.stdout_fd = terminal.slave;
    options.terminal_master = terminal.master;
    options.env = {"LOCPATH=" + locales, std::string("LC_ALL=") + locale};
    return run_pkginfo(args, options);
}

} // namespace

TEST(PkginfoLocale, ValuesAreTrimmedOfTheNamedLocalesWhitespace)
{
    const FixtureDir dir;
    REQUIRE_TEST_LOCALES(dir, locales);
    const std::string file = dir.write("info", "Name: \xa0 core\xa0\n");
    const std::string test = kLocale;
    // The same locale under a name without a codeset.
    const FixtureDir aliases;
    ASSERT_EQ(symlink((locales + "/" + kLocale).c_str(), aliases.path(kLocale).c_str()), 0);
    ASSERT_EQ(symlink((locales + "/" + kLocale).c_str(), aliases.path("pkgtest").c_str()), 0);
    const struct {
        const char *label;
        std::string lc_all;
        std::string lc_ctype;
        std::string lang;
        bool trimmed;
    } cases[] = {
        {"none", "", "", "", false},
        {"lang", "", "", test, true},
        {"lc_ctype", "", test, "", true},
        {"lc_all", test, "", "", true},
        {"lc_ctype_over_lang", "", "C", test, false},
        {"lc_ctype_named_over_lang", "", test, "C", true},
        {"lc_all_over_the_others", "C", test, test, false},
        {"lc_all_named_over_the_others", test, "C", "C", true},
        {"utf8", "", "", "C.UTF-8", false},
        {"no_codeset_in_the_name", "pkgtest", "", "", true},
    };
    for (const auto &c : cases) {
        RunOptions options;
        options.env = {"LOCPATH=" + aliases.path("."), "LC_ALL=" + c.lc_all, "LC_CTYPE=" + c.lc_ctype,
                       "LANG=" + c.lang};
        const CommandResult got = run_pkginfo({"name", file}, options);
        EXPECT_EQ(got.status, 0) << c.label << ": " << got.err;
        EXPECT_EQ(got.out, c.trimmed ? "core\n" : "\xa0 core\xa0\n") << c.label;
    }
}

// JSON on a terminal of an 8-bit codeset: no character past ASCII goes out
// as its UTF-8 bytes, whose second byte there may be a C1 control (U+011B
// is C4 9B, and 9B is CSI).
TEST(PkginfoLocale, JsonOnATerminalOfAnEightBitCodesetEscapesPastAscii)
{
    REQUIRE_PSEUDO_TERMINAL();
    const FixtureDir dir;
    REQUIRE_TEST_LOCALES(dir, locales);
    const std::string file = dir.write("info", "Name: \xc4\x9b \xc3\xa9\n.Version: 1\n.CardTypes: fp\n");
    const CommandResult got = on_a_terminal({"show", "--json", file}, locales, kLocale);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.terminal, "{\"name\":\"\\u011b \\u00e9\",\"version\":\"1\",\"card_types\":\"fp\"}\r\n");
}

// A bidirectional mark reaches no terminal raw in any codeset: in one of
// a byte a character (CP1255's LRM and RLM, printable there) as in UTF-8,
// while the letters around it are shown as they are.
TEST(PkginfoLocale, BidirectionalMarksAreEscapedInEveryCodeset)
{
    REQUIRE_PSEUDO_TERMINAL();
    const FixtureDir dir;
    REQUIRE_TEST_LOCALES(dir, locales);
    const std::string eight_bit = dir.write("cp1255", "Name: a\xfd"
                                                      "b\xfe"
                                                      "c\xe9\n");
    const CommandResult got = on_a_terminal({"name", eight_bit}, locales, kBidiLocale);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.terminal, "a\\xfdb\\xfec\xe9\r\n");
    const std::string utf8 = dir.write("utf8", "Name: a\xe2\x80\x8e"
                                               "b\xe2\x80\x8f"
                                               "c\xd7\x99\n");
    const CommandResult in_utf8 = on_a_terminal({"name", utf8}, locales, "C.UTF-8");
    EXPECT_EQ(in_utf8.status, 0) << in_utf8.err;
    EXPECT_EQ(in_utf8.terminal, "a\\xe2\\x80\\x8eb\\xe2\\x80\\x8fc\xd7\x99\r\n");
}
