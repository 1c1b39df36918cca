// pkginfo's JSON: valid UTF-8 whatever the bytes, every control character
// escaped, and lines that a real parser reads back value for value.
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "quoting.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// `command -v` is the shell's own lookup, so this only asks whether python3 is on the PATH and
// runs nothing. Tests that need a JSON parser call it first and skip when it fails, since a
// machine without python3 says nothing about pkginfo.
bool have_python()
{
    return run_shell({"sh"}, "command -v python3 >/dev/null").status == 0;
}

// Reads one JSON object a line from stdin and prints, for each, the hex of
// the UTF-8 of `keys`' values ("null" for null), separated by '|'.  JSON is
// UTF-8 whatever the locale's codeset, so it is read as bytes.
std::string python_reader(const std::string &keys)
{
    // The script travels inside single quotes, so neither it nor `keys` may hold one. `keys`
    // becomes the body of a Python tuple: a lone key needs its trailing comma, as in `"name",`, or
    // the loop would walk the letters n, a, m, e. Printing hex keeps control characters and a '|'
    // within a value apart from the separators and the line ends.
    return "python3 -c 'import json, sys\n"
           "for line in sys.stdin.buffer:\n"
           "    d = json.loads(line)\n"
           "    print(\"|\".join(\"null\" if d[k] is None else d[k].encode(\"utf-8\", \"surrogateescape\").hex()"
           " for k in (" +
           keys + ")))'";
}

} // namespace

TEST(PkginfoJson, ARealParserReadsBackEveryValue)
{
    if (!have_python()) {
        GTEST_SKIP() << "no python3 here to parse the JSON with";
    }
    const FixtureDir dir;
    const std::string name = "say \"hi\" \\ back\\slash";
    const std::string version = "tab\there \x01 and \x1f";
    const std::string card_types = "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa6 \x7f";
    const std::string file =
        dir.write("info", "Name: " + name + "\n.Version: " + version + "\n.CardTypes: " + card_types + "\n");
    // A pipeline's status is that of its last command, so the status checked below is the
    // reader's: nonzero if a line does not parse or a key is missing. pkginfo's own status is lost
    // here.
    const CommandResult got = run_shell({"sh"}, "pkginfo show --json " + sh_quoted(file) + " | " +
                                                    python_reader("\"name\", \"version\", \"card_types\""));
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, hex(name) + "|" + hex(version) + "|" + hex(card_types) + "\n");

    // A missing entry is null.
    const std::string partial = dir.write("partial", "Name: x\n");
    // The status is left unchecked; only the value of the entry that is there and the null for the
    // one that is not are compared.
    const CommandResult nulls =
        run_shell({"sh"}, "pkginfo show --json " + sh_quoted(partial) + " | " + python_reader("\"name\", \"version\""));
    EXPECT_EQ(nulls.out, hex("x") + "|null\n");
}

TEST(PkginfoJson, EscaperCoversEveryControlCharacter)
{
    if (!have_python()) {
        GTEST_SKIP() << "no python3 here to parse the JSON with";
    }
    std::string every_control;
    // The count starts at 1 because the text is handed over as a C string, which a zero byte would
    // end.
    for (int byte = 1; byte < 0x20; ++byte) {
        every_control += static_cast<char>(byte);
    }
    // The quote and the backslash must be escaped in JSON, while the slash and DEL may stand as
    // they are. The comparison is of parsed values, so either spelling of those two passes.
    every_control += "\"\\/\x7f";
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    std::fputs("{\"name\":", out);
    // No quotes are written around this call, so the line parses only if put_json_string writes
    // the value's own opening and closing quotes.
    pkginfo::put_json_string(every_control.c_str(), false, out);
    std::fputs("}\n", out);
    // open_memstream settles `buffer` and `size` only on a flush or a close, so the stream is
    // closed before they are read. The memory then belongs to the caller, who frees it once the
    // string has copied it.
    std::fclose(out);
    const FixtureDir dir;
    const std::string file = dir.write("json", std::string(buffer, size));
    std::free(buffer);
    const CommandResult got = run_shell({"sh"}, python_reader("\"name\",") + " <" + sh_quoted(file));
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, hex(every_control) + "\n");
}

TEST(PkginfoJson, ListLinesParse)
{
    USE_PRIVATE_SOFTWARE_TREE();
    if (!have_python()) {
        GTEST_SKIP() << "no python3 here to parse the JSON with";
    }
    // A backslash followed by the letter t stands next to a real tab: an escaper that left the
    // backslash alone would make both read back as tabs.
    const std::string name = "q\"b\\t\t\x01\xc3\xa9";
    ASSERT_TRUE(write_tree_file("/tmp/sw/fp/0/0/core/mount/.pkginfo", "Name: " + name + "\n"));
    // The second pipeline runs only if the first reader succeeded. It adds to slot and subslot to
    // show that they are JSON numbers: 0 + 1 and 0 + 2 print "1 2", whereas a string or a null
    // would raise an error. The grep leaves out a row for the root's own file, whose keys have no
    // such values.
    const CommandResult got = run_shell(
        {"sh"}, "pkginfo list --json | grep -v '\"path\":\"/.pkginfo\"' | " +
                    python_reader("\"path\", \"type\", \"package\", \"name\", \"version\"") +
                    " && pkginfo list --json | grep -v '\"path\":\"/.pkginfo\"' | python3 -c 'import json, sys\n"
                    "d = json.loads(sys.stdin.buffer.readline())\nprint(d[\"slot\"] + 1, d[\"subslot\"] + 2)'");
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, hex("/tmp/sw/fp/0/0/core/mount/.pkginfo") + "|" + hex("fp") + "|" + hex("core") + "|" +
                           hex(name) + "|null\n1 2\n");
}

namespace {

// Checks in python3 that stdin holds one JSON object a line of strictly
// valid UTF-8, and that its `key` is the bytes of hex `raw` decoded with
// each ill-formed sequence replaced, as Unicode recommends; prints "same"
// for each line.
std::string strictly_decoded_is(const std::string &key, const std::string &raw)
{
    // `raw` is passed as hex, so bytes that are not text reach Python unharmed by the shell or the
    // locale. The decoding of the line itself is strict and raises on an ill-formed byte. With no
    // line on stdin nothing is printed, so comparing with one "same" also proves there was exactly
    // one row.
    return "python3 -c 'import json, sys\n"
           "for line in sys.stdin.buffer:\n"
           "    got = json.loads(line.decode(\"utf-8\"))[\"" +
           key +
           "\"]\n"
           "    want = bytes.fromhex(sys.argv[1]).decode(\"utf-8\", \"replace\")\n"
           "    print(\"same\" if got == want else \"differs: %a, not %a\" % (got, want))' " +
           hex(raw);
}

} // namespace

TEST(PkginfoJson, IsValidUtf8WhateverTheBytes)
{
    if (!have_python()) {
        GTEST_SKIP() << "no python3 here to parse the JSON with";
    }
    const FixtureDir dir;
    const struct {
        const char *label;
        // The number of replacement characters matters too. "\xe2\x82" is the start of a valid
        // character and becomes one, but "\xe0\x80\xaf" becomes three, since 0x80 cannot follow
        // 0xe0 and each byte is then ill-formed alone.
        std::string bytes;
    } cases[] = {
        {"two_bytes", "caf\xc3\xa9"},
        {"four_bytes", "\xf0\x9f\x93\xa6"},
        {"cut_two_bytes", "a\xc3"},
        {"cut_three_bytes", "\xe2\x82"},
        {"cut_four_bytes", "\xf0\x9f\x93"},
        {"stray_continuations", "\x80\xbf"},
        {"no_lead_byte", "\xff\xfe\xf5"},
        {"overlong_two", "\xc0\xaf\xc1\xbf"},
        {"overlong_three", "\xe0\x80\xaf"},
        {"surrogate", "\xed\xa0\x80"},
        {"past_u10ffff", "\xf4\x90\x80\x80"},
        {"last_code_point", "\xf4\x8f\xbf\xbf"},
        {"lead_then_ascii", "\xe2("},
        {"c1_is_text", "\xc2\x9b"},
        // Each edge of the table of well-formed sequences, from within and
        // from without.
        {"first_two_byte", "\xc2\x80"},
        {"overlong_two_last", "\xc1\xbf"},
        {"last_two_byte_lead", "\xdf\xba"},
        {"first_three_byte", "\xe0\xa0\x80"},
        {"overlong_three_last", "\xe0\x9f\xbf"},
        {"last_three_byte_lead", "\xef\xbb\xbf"},
        {"before_surrogates", "\xed\x9f\xbf"},
        {"first_four_byte", "\xf0\x90\x80\x80"},
        {"overlong_four_last", "\xf0\x8f\xbf\xbf"},
        {"leads_past_f4", "\xf5\x80\x80\x80\xf6\x80\xf7\xbf"},
        {"third_byte_out_of_range", "\xe1\x80\xc0"},
        {"fourth_byte_out_of_range", "\xf1\x80\x80\x7f"},
        {"third_byte_below_range", "\xe1\x80\x7f"},
    };
    for (const auto &c : cases) {
        const std::string file = dir.write(c.label, "Name: " + c.bytes + "\n");
        const CommandResult got =
            run_shell({"sh"}, "pkginfo show --json " + sh_quoted(file) + " | " + strictly_decoded_is("name", c.bytes));
        EXPECT_EQ(got.out, "same\n") << c.label << ": " << got.err;
    }
    // A value cut at the line limit in the middle of a character.
    const std::string long_value = std::string(244, 'v') + "\xc3\xa9";
    // ".Version: " takes 10 bytes and the v's 244, so 0xc3 is byte 255 of the line and 0xa9 byte
    // 256. The expected value keeps the first and loses the second, which leaves half a character
    // to be replaced.
    const std::string file = dir.write("cut_at_the_limit", ".Version: " + long_value + "\n");
    const CommandResult got = run_shell({"sh"}, "pkginfo show --json " + sh_quoted(file) + " | " +
                                                    strictly_decoded_is("version", std::string(244, 'v') + "\xc3"));
    EXPECT_EQ(got.out, "same\n") << got.err;
}

TEST(PkginfoJson, ListOfADirectoryNamedWithBytesNotUtf8)
{
    USE_PRIVATE_SOFTWARE_TREE();
    if (!have_python()) {
        GTEST_SKIP() << "no python3 here to parse the JSON with";
    }
    // Both bytes are ill-formed here, and 0xc3 comes last on purpose: in the path a '/' follows
    // it, which must survive and not be swallowed as the second byte of a character.
    const std::string name = "bad\xff\xc3";
    ASSERT_TRUE(write_tree_file("/tmp/sw/cc/0/0/" + name + "/mount/.pkginfo", "Name: n\n"));
    const std::string rows = "pkginfo list --json | grep -v '\"path\":\"/.pkginfo\"' | ";
    EXPECT_EQ(run_shell({"sh"}, rows + strictly_decoded_is("package", name)).out, "same\n");
    EXPECT_EQ(run_shell({"sh"}, rows + strictly_decoded_is("path", "/tmp/sw/cc/0/0/" + name + "/mount/.pkginfo")).out,
              "same\n");
}
