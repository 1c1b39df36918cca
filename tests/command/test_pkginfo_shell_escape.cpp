// On a terminal, --shell escapes a value exactly where GNU ls's
// shell-escape quoting escapes a file of that name, in the C locale and in
// UTF-8, but for the bidirectional controls, which it escapes too; what it
// shows, pasted into bash and busybox's ash, gives back the bytes.  Held
// against ls itself over every byte value and generated names.
#include "files.h"
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "pseudo_terminal.h"
#include "text_models.h"

#include <algorithm>
#include <clocale>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// A part of a name, and whether it is a bidirectional control.
struct Chunk {
    std::string bytes;
    bool bidirectional;
};

// Characters and byte sequences that a terminal shows or does not:
// printable ones, C1 in both encodings, separators, unassigned and
// private ones, noncharacters, the bidirectional controls, and what is no
// UTF-8 (overlong forms, surrogates, cut sequences, bytes that begin
// none).
std::vector<Chunk> chunks()
{
    std::vector<Chunk> all;
    for (const unsigned code_point :
         {0x80U,   0x85U,   0x9bU,   0x9fU,   0xa0U,   0xadU,   0xe9U,   0x301U,  0x378U,   0x200bU,  0x2028U,
          0x2029U, 0x2065U, 0x4e2dU, 0xe000U, 0xfeffU, 0xfffdU, 0xfffeU, 0xffffU, 0x10000U, 0x1f600U, 0x10ffffU}) {
        all.push_back({model_utf8_encode({code_point}), false});
    }
    for (const unsigned code_point :
         {0x61cU, 0x200eU, 0x200fU, 0x202aU, 0x202bU, 0x202cU, 0x202dU, 0x202eU, 0x2066U, 0x2067U, 0x2068U, 0x2069U}) {
        all.push_back({model_utf8_encode({code_point}), true});
    }
    for (const char *bytes :
         {"\xc0\xaf", "\xc1\xbf", "\xe0\x80\xaf", "\xe0\x9f\xbf", "\xf0\x80\x80\xaf", "\xf0\x8f\xbf\xbf",
          "\xed\xa0\x80", "\xed\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xfe", "\xff", "\x80", "\xbf",
          "\xe2\x82", "\xf0\x9f\x93", "\xc3", "\x9b", "\xc2\x9b"}) {
        all.push_back({bytes, false});
    }
    for (const char *ascii : {"a", "Z", " ", "'", "\"", "\\", "$", "`", "!", "\t", "\x1b", "\x7f", "\r", "\x01"}) {
        all.push_back({ascii, false});
    }
    return all;
}

// A name and where its bidirectional controls are.
struct Name {
    std::string bytes;
    std::vector<bool> bidirectional;
};

void add(Name &name, const Chunk &chunk)
{
    name.bytes += chunk.bytes;
    name.bidirectional.insert(name.bidirectional.end(), chunk.bytes.size(), chunk.bidirectional);
}

// Every byte value but the line feed, which ends a value, and the slash,
// alone between two letters; every chunk so; one cut sequence at the very
// end; and generated mixes of chunks.
std::vector<Name> generated_names()
{
    std::vector<Name> names;
    const std::vector<Chunk> all = chunks();
    const Chunk x = {"x", false};
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != '\n' && byte != '/') {
            Name name;
            add(name, x);
            add(name, {std::string(1, static_cast<char>(byte)), false});
            add(name, x);
            names.push_back(name);
        }
    }
    for (const Chunk &chunk : all) {
        Name name;
        add(name, x);
        add(name, chunk);
        add(name, x);
        names.push_back(name);
    }
    Name cut;
    add(cut, x);
    add(cut, {"\xe2\x82", false});
    names.push_back(cut);
    std::mt19937 random(20261225); // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must replay
    for (int i = 0; i < 300; ++i) {
        Name name;
        add(name, x);
        for (std::size_t count = 1 + random() % 6; count > 0; --count) {
            add(name, all[random() % all.size()]);
        }
        add(name, x);
        names.push_back(name);
    }
    return names;
}

// A word as ls's shell-escape quoting and pkginfo's --shell write it,
// taken apart: the bytes it stands for, and for each whether it was
// written as an escape inside $'...'.
struct Decoded {
    std::string bytes;
    std::vector<bool> escaped;
};

Decoded decode_word(const std::string &word)
{
    Decoded decoded;
    const auto put = [&decoded](char byte, bool escaped) {
        decoded.bytes += byte;
        decoded.escaped.push_back(escaped);
    };
    for (std::size_t i = 0; i < word.size();) {
        if (word[i] == '\'') {
            const std::size_t close = word.find('\'', i + 1);
            for (std::size_t j = i + 1; j < close; ++j) {
                put(word[j], false);
            }
            i = close + 1;
        } else if (word.compare(i, 2, "$'") == 0) {
            for (i += 2; word[i] != '\''; ++i) {
                if (word[i] != '\\') {
                    put(word[i], true);
                    continue;
                }
                const char c = word[++i];
                const std::string letters = "abfnrtv";
                if (c >= '0' && c <= '7') {
                    int value = 0;
                    for (int digits = 0; digits < 3 && word[i] >= '0' && word[i] <= '7'; ++digits, ++i) {
                        value = value * 8 + (word[i] - '0');
                    }
                    --i;
                    put(static_cast<char>(value), true);
                } else if (letters.find(c) != std::string::npos) {
                    put("\a\b\f\n\r\t\v"[letters.find(c)], true);
                } else {
                    put(c, true);
                }
            }
            ++i;
        } else if (word[i] == '"') {
            for (++i; word[i] != '"'; ++i) {
                if (word[i] == '\\' && std::string("\"\\$`").find(word[i + 1]) != std::string::npos) {
                    ++i;
                }
                put(word[i], false);
            }
            ++i;
        } else if (word[i] == '\\') {
            put(word[i + 1], false);
            i += 2;
        } else {
            put(word[i++], false);
        }
    }
    return decoded;
}

// The word of `line` after `key`=, up to the first blank outside quotes.
std::string word_after(const std::string &line, const std::string &key)
{
    std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) {
        return "";
    }
    at += key.size() + 2;
    std::size_t end = at;
    for (char quote = '\0'; end < line.size() && (quote != '\0' || line[end] != ' '); ++end) {
        if (quote == '\0' && line.compare(end, 2, "$'") == 0) {
            quote = '$';
            ++end;
        } else if (quote == '\0' && (line[end] == '\'' || line[end] == '"')) {
            quote = line[end];
        } else if ((quote == '$' || quote == '\0') && line[end] == '\\') {
            ++end;
        } else if ((quote == '$' && line[end] == '\'') || (quote != '\0' && line[end] == quote)) {
            quote = '\0';
        }
    }
    return line.substr(at, end - at);
}

} // namespace

TEST(PkginfoShellEscapeAsLs, EscapedExactlyWhereLsEscapes)
{
    REQUIRE_PSEUDO_TERMINAL();
    USE_PRIVATE_SOFTWARE_TREE();
    if (run_shell({"sh"}, "ls --version 2>/dev/null | grep -q 'GNU coreutils'").status != 0) {
        GTEST_SKIP() << "no GNU ls here to hold the quoting against";
    }
    const bool have_utf8 = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
    std::setlocale(LC_ALL, "C");
    const std::vector<Name> names = generated_names();
    std::map<std::string, const Name *> by_bytes;
    for (const Name &name : names) {
        by_bytes[name.bytes] = &name;
        ASSERT_TRUE(write_tree_file("/tmp/sw/cc/0/0/" + name.bytes + "/mount/.pkginfo", "Name: n\n"));
    }
    std::size_t compared = 0;
    for (const char *locale : {"C", "C.UTF-8"}) {
        if (!have_utf8 && std::string(locale) != "C") {
            continue;
        }
        SCOPED_TRACE(locale);
        const CommandResult ls =
            run_shell({"sh"}, std::string("LC_ALL=") + locale + " ls -f --quoting-style=shell-escape /tmp/sw/cc/0/0");
        ASSERT_EQ(ls.status, 0) << ls.err;
        // Each name's bytes, as ls writes them and as they come apart.
        std::map<std::string, std::pair<std::string, Decoded>> by_ls;
        for (const std::string &line : terminal_lines_of(ls.out)) {
            Decoded decoded = decode_word(line);
            if (decoded.bytes != "." && decoded.bytes != "..") {
                by_ls[decoded.bytes] = {line, decoded};
            }
        }
        ASSERT_EQ(by_ls.size(), by_bytes.size());

        const Terminal terminal;
        RunOptions on_terminal;
        on_terminal.stdout_fd = terminal.slave;
        on_terminal.terminal_master = terminal.master;
        on_terminal.env = {std::string("LC_ALL=") + locale};
        const CommandResult shown = run_pkginfo({"list", "--shell", "cc", "0", "0"}, on_terminal);
        ASSERT_EQ(shown.status, 0) << shown.err;
        std::string script;
        std::string want_back;
        std::size_t rows = 0;
        for (const std::string &line : terminal_lines_of(shown.terminal)) {
            const std::string word = word_after(line, "package");
            const Decoded ours = decode_word(word);
            const auto name = by_bytes.find(ours.bytes);
            ASSERT_NE(name, by_bytes.end()) << "pkginfo showed " << word << ", no name of the tree";
            const auto &[ls_word, theirs] = by_ls[ours.bytes];
            ++rows;
            for (std::size_t i = 0; i < ours.bytes.size(); ++i) {
                const bool allowed =
                    ours.escaped[i] == theirs.escaped[i] || (ours.escaped[i] && name->second->bidirectional[i]);
                EXPECT_TRUE(allowed) << "byte " << i << " of " << hex(ours.bytes) << ": pkginfo " << word << ", ls "
                                     << ls_word;
                compared += allowed ? 1 : 0;
            }
            script += "printf '%s\\0' " + word + "\n";
            want_back += ours.bytes + '\0';
        }
        EXPECT_EQ(rows, by_bytes.size());
        // What is shown, pasted into a shell, gives the bytes back.
        for (const std::vector<std::string> &shell : {std::vector<std::string>{"bash"}, {"busybox", "ash"}}) {
            const CommandResult back = run_shell(shell, script);
            if (back.status == 127) {
                continue; // no such shell here
            }
            EXPECT_EQ(hex(back.out), hex(want_back)) << shell_name(shell);
        }
        std::printf("%s: %zu names, each quoted as ls quotes it\n", locale, rows);
    }
    EXPECT_GT(compared, by_bytes.size());
    if (!have_utf8) {
        GTEST_SKIP() << "no C.UTF-8 locale here: held against ls in C only";
    }
}

// A message names a file as coreutils' own messages do: quoted where it
// needs quoting, with the same bytes escaped, on a pipe.  Held against
// cat's message for the same file: a directory where list looks for a
// package's file, which list reports, a line each, in one run.
TEST(PkginfoShellEscapeAsLs, MessagesQuoteANameAsCoreutilsDoes)
{
    USE_PRIVATE_SOFTWARE_TREE();
    if (run_shell({"sh"}, "cat --version 2>/dev/null | grep -q 'GNU coreutils'").status != 0) {
        GTEST_SKIP() << "no GNU cat here to hold the messages against";
    }
    const bool have_utf8 = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
    std::setlocale(LC_ALL, "C");
    std::vector<Name> names = generated_names();
    // A directory's name may hold what a value may not.
    Name two_lines;
    add(two_lines, {"x\nx", false});
    names.push_back(two_lines);
    const std::string tree = "/tmp/sw/cc/0/0/";
    std::map<std::string, const Name *> by_path;
    std::string cats;
    for (const Name &name : names) {
        const std::string path = tree + name.bytes + "/mount/.pkginfo";
        if (by_path.emplace(path, &name).second) {
            ASSERT_TRUE(write_tree_file(path + "/in-a-directory", "")) << hex(path);
            cats += "cat -- " + sh_quoted(path) + " 2>&1\n";
        }
    }
    const std::string tail = ": Is a directory";
    std::size_t compared = 0;
    for (const char *locale : {"C", "C.UTF-8"}) {
        if (!have_utf8 && std::string(locale) != "C") {
            continue;
        }
        SCOPED_TRACE(locale);
        RunOptions options;
        options.env = {std::string("LC_ALL=") + locale};
        const CommandResult ours = run_pkginfo({"list", "--json", "cc", "0", "0"}, options);
        EXPECT_EQ(ours.status, 2);
        const CommandResult cat = run_shell({"sh"}, std::string("LC_ALL=") + locale + "; export LC_ALL\n" + cats);
        // What each message names, decoded, and the message's word.
        std::map<std::string, std::pair<std::string, Decoded>> by_cat;
        for (const std::string &line : terminal_lines_of(cat.out)) {
            ASSERT_EQ(line.compare(0, 5, "cat: "), 0) << line;
            const std::string word = line.substr(5, line.size() - 5 - tail.size());
            const Decoded decoded = decode_word(word);
            by_cat[decoded.bytes] = {word, decoded};
        }
        const std::vector<std::string> messages = terminal_lines_of(ours.err);
        ASSERT_EQ(messages.size(), by_path.size()) << "a message of more than one line";
        for (const std::string &line : messages) {
            ASSERT_EQ(line.compare(0, 9, "pkginfo: "), 0) << line;
            ASSERT_EQ(line.compare(line.size() - tail.size(), tail.size(), tail), 0) << line;
            const std::string our_word = line.substr(9, line.size() - 9 - tail.size());
            const Decoded decoded = decode_word(our_word);
            const auto path = by_path.find(decoded.bytes);
            ASSERT_NE(path, by_path.end()) << "pkginfo named " << our_word << ", no path of the tree";
            const auto &[cat_word, theirs] = by_cat[decoded.bytes];
            ASSERT_EQ(theirs.bytes, decoded.bytes) << "cat named nothing of " << our_word;
            const std::vector<bool> &bidirectional = path->second->bidirectional;
            bool any_bidirectional = false;
            for (std::size_t at = 0; at < decoded.bytes.size(); ++at) {
                const std::size_t in_name = at - tree.size();
                const bool in_control = at >= tree.size() && in_name < bidirectional.size() && bidirectional[in_name];
                any_bidirectional = any_bidirectional || in_control;
                EXPECT_TRUE(decoded.escaped[at] == theirs.escaped[at] || (decoded.escaped[at] && in_control))
                    << "byte " << at << ": cat " << cat_word << ", pkginfo " << our_word;
            }
            // Quoted alike, but where pkginfo escapes a control that cat shows.
            if (!any_bidirectional) {
                EXPECT_EQ(our_word[0] == cat_word[0] || (our_word[0] == '\'' && cat_word[0] == '"'), true)
                    << "cat " << cat_word << ", pkginfo " << our_word;
                EXPECT_EQ(std::string("'\"$").find(our_word[0]) != std::string::npos,
                          std::string("'\"$").find(cat_word[0]) != std::string::npos)
                    << "cat " << cat_word << ", pkginfo " << our_word;
            }
            ++compared;
        }
        std::printf("%s: %zu messages, each naming its file as cat names it\n", locale, messages.size());
    }
    EXPECT_GT(compared, by_path.size());
    if (!have_utf8) {
        GTEST_SKIP() << "no C.UTF-8 locale here: held against cat in C only";
    }
}
