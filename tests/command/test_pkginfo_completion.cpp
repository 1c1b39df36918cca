// pkginfo's bash completion, loaded as its users load it, after
// bash-completion's own: what it offers at each word, the tree's slots,
// subslots and packages among them from `pkginfo list` below the root the
// line gives; and its lists of options and codes held to the command's
// help, so that neither drifts from the other.
#include "files.h"
#include "tree_fixture.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

struct Completion {
    const char *line; // up to the cursor
    std::vector<std::string> offered;
};

std::ostream &operator<<(std::ostream &out, const Completion &c)
{
    return out << "'" << c.line << "'";
}

} // namespace

// A tree of a few cards, and a file beside its root.
class PkginfoCompletion : public InRootTree<testing::TestWithParam<Completion>> {
  protected:
    void SetUp() override
    {
        if (access(kBashCompletion, R_OK) != 0 || run_shell({"sh"}, "command -v bash >/dev/null").status != 0) {
            GTEST_SKIP() << "no bash with bash-completion here (" << kBashCompletion << ")";
        }
        InRootTree::SetUp();
    }

    void lay_out() override
    {
        for (const char *path :
             {"/tmp/sw/fp/0/0/core", "/tmp/sw/fp/0/0/net", "/tmp/sw/fp/3/1/dsp-fw", "/tmp/sw/cc/1/0/db"}) {
            const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
            ASSERT_TRUE(lay_file(std::string(path) + "/mount/.pkginfo", "Name: " + name + "\n.Version: 1\n"));
        }
        ASSERT_TRUE(write_file(work_dir() + "/info", ""));
        ASSERT_EQ(mkdir((work_dir() + "/empty").c_str(), 0755), 0);
    }

    // What the completion offers for `line`, sorted, as bash would
    // complete it at its end.
    std::vector<std::string> offered(const std::string &line) const
    {
        const std::string script = std::string(". ") + kBashCompletion + " && . " + sh_quoted(PKGINFO_COMPLETION) +
                                   " && cd " + sh_quoted(work_dir()) + " || exit\n" + "COMP_LINE=" + sh_quoted(line) +
                                   "; COMP_POINT=${#COMP_LINE}\n"
                                   "read -ra COMP_WORDS <<<\"$COMP_LINE\"\n"
                                   "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
                                   "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                                   "_pkginfo pkginfo \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
                                   "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
        const CommandResult got = run_shell({"bash"}, script);
        EXPECT_EQ(got.status, 0) << got.err;
        std::vector<std::string> words;
        for (const std::string &word : lines_of(got.out)) {
            if (!word.empty()) {
                words.push_back(word);
            }
        }
        std::sort(words.begin(), words.end());
        return words;
    }
};

TEST_P(PkginfoCompletion, OffersWhatTheWordCanBe)
{
    EXPECT_EQ(offered(GetParam().line), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PkginfoCompletion,
    testing::Values(
        Completion{"pkginfo ", {"card-types", "check", "compare-versions", "list", "name", "path", "show", "version"}},
        Completion{"pkginfo c", {"card-types", "check", "compare-versions"}},
        Completion{"pkginfo -", {"--help", "--root", "--version", "-h"}},
        Completion{"pkginfo --root ", {"empty", "root"}},
        Completion{"pkginfo show --", {"--format", "--help", "--json", "--root", "--shell", "--showformat"}},
        Completion{"pkginfo check -", {"--help", "--ignore", "--json", "--root", "--werror", "-e", "-h"}},
        Completion{"pkginfo name -", {"--help", "--root", "-h"}},
        // Finding codes, a list of them after a comma.
        Completion{"pkginfo check --ignore miss", {"missing-entry", "missing-file", "missing-tree"}},
        Completion{"pkginfo check -e empty,not-", {"empty,not-a-regular-file", "empty,not-utf8"}},
        Completion{"pkginfo check --json -e bad-version ", {"cc", "empty", "fp", "info", "root", "rp", "unnamed"}},
        // Relations, the second word of three, whatever the first.
        Completion{"pkginfo compare-versions 1.0 l", {"le", "le-nl", "lt", "lt-nl"}},
        Completion{"pkginfo compare-versions --1 g", {"ge", "ge-nl", "gt", "gt-nl"}},
        Completion{"pkginfo compare-versions 1 =", {"="}}, Completion{"pkginfo compare-versions 1 lt ", {}},
        // A card type first, or a file where one is taken.
        Completion{"pkginfo path ", {"cc", "fp", "rp", "unnamed"}},
        Completion{"pkginfo list ", {"cc", "fp", "rp", "unnamed"}},
        Completion{"pkginfo show ", {"cc", "empty", "fp", "info", "root", "rp", "unnamed"}},
        Completion{"pkginfo check info ", {"empty", "info", "root"}},
        // The tree's slots, subslots and packages, below the line's root.
        Completion{"pkginfo --root root list fp ", {"0", "3"}}, Completion{"pkginfo --root=root list cc ", {"1"}},
        Completion{"pkginfo show --root root fp 3 ", {"1"}},
        Completion{"pkginfo --root root show fp 0 0 ", {"core", "net"}},
        Completion{"pkginfo --root root version fp 0 -1 n", {"net"}},
        Completion{"pkginfo --root root name 1 3 1 ", {"dsp-fw"}}, Completion{"pkginfo --root root check fp 0 0 ", {}},
        // No tree there: nothing.
        Completion{"pkginfo --root empty list fp ", {}}),
    [](const testing::TestParamInfo<Completion> &param) {
        std::string name;
        for (const char c : std::string(param.param.line)) {
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name + "_" + std::to_string(param.index);
    });

// The options of each subcommand's help, the codes of check's: the
// completion offers them all, and no other.
class PkginfoCompletionAndHelp : public PkginfoCompletion {};

TEST_F(PkginfoCompletionAndHelp, OfferEveryOptionAndCodeTheHelpGives)
{
    for (const char *subcommand :
         {"path", "name", "version", "card-types", "show", "list", "check", "compare-versions"}) {
        SCOPED_TRACE(subcommand);
        const CommandResult help = run_pkginfo({subcommand, "--help"});
        std::vector<std::string> options;
        for (const std::string &line : lines_of(help.out)) {
            // "  -e, --ignore CODES    ..." or "  --json    ...".
            if (line.compare(0, 3, "  -") != 0) {
                continue;
            }
            std::istringstream words(line);
            for (std::string word; words >> word && word[0] == '-';) {
                options.push_back(word.back() == ',' ? word.substr(0, word.size() - 1) : word);
            }
        }
        std::sort(options.begin(), options.end());
        EXPECT_EQ(offered(std::string("pkginfo ") + subcommand + " -"), options);
    }
    const CommandResult help = run_pkginfo({"check", "--help"});
    std::vector<std::string> codes;
    bool in_findings = false;
    for (const std::string &line : lines_of(help.out)) {
        in_findings = in_findings || line.rfind("Findings", 0) == 0;
        if (in_findings && line.compare(0, 2, "  ") == 0) {
            codes.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes.size(), 26U);
    EXPECT_EQ(offered("pkginfo check --ignore "), codes);
}
