// pkginfo show agrees with the library: over many generated files, the
// values that `show --shell` assigns are, byte for byte, what the three
// exported readers give, and its status says whether each entry was found.
#include "fixture_dir.h"
#include "generated_files.h"
#include "pkg_utils.h"
#include "pkginfo_runner.h"

#include <array>
#include <cerrno>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 300;

// The value of the assignment `line` makes to `variable`, unquoted as sh
// would; false if the line is not such an assignment.
bool assigned(const std::string &line, const std::string &variable, std::string *value)
{
    if (line.compare(0, variable.size() + 1, variable + "=") != 0) {
        return false;
    }
    value->clear();
    for (std::size_t i = variable.size() + 1; i < line.size();) {
        if (line[i] == '\'') {
            const std::size_t close = line.find('\'', i + 1);
            if (close == std::string::npos) {
                return false;
            }
            value->append(line, i + 1, close - i - 1);
            i = close + 1;
        } else if (line[i] == '\\' && i + 1 < line.size()) {
            value->push_back(line[i + 1]);
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

struct ReaderOf {
    const char *variable;
    int (*read)(const char *, char *, size_t);
};
constexpr std::array<ReaderOf, 3> kReaders = {
    {{"name", pkg_get_name}, {"version", pkg_get_version}, {"card_types", pkg_get_card_types}}};

} // namespace

TEST(PkginfoShow, ShowShellAssignsWhatTheReadersGive)
{
    const FixtureDir dir;
    std::mt19937 random(20261224); // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must replay
    // Scripts of a batch of files each, so that each runs well within the
    // runner's deadline under emulation.
    constexpr int kBatch = 25;
    std::vector<std::string> scripts;
    std::vector<std::string> files;
    std::string script;
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(dir.write("f" + std::to_string(i), generated_file(random)));
        script += "pkginfo show --shell f" + std::to_string(i) + " 2>/dev/null; echo \"status=$?\"\n";
        if ((i + 1) % kBatch == 0 || i + 1 == kFiles) {
            scripts.push_back("cd " + sh_quoted(dir.path(".")) + " || exit\n" + script);
            script.clear();
        }
    }
    CommandResult got;
    for (const std::string &each : scripts) {
        const CommandResult batch = run_shell({"sh"}, each);
        ASSERT_EQ(batch.status, 0) << batch.err;
        got.out += batch.out;
    }

    std::size_t at = 0;
    const auto next_line = [&]() {
        const std::size_t end = got.out.find('\n', at);
        std::string line = got.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? got.out.size() : end + 1;
        return line;
    };
    int agreeing = 0;
    for (int i = 0; i < kFiles; ++i) {
        SCOPED_TRACE("file f" + std::to_string(i) + ": " + hex(std::string(files[i])));
        bool all_found = true;
        bool agrees = true;
        for (const ReaderOf &reader : kReaders) {
            // The command's buffer: every value fits.
            char value[256];
            const int code = reader.read(files[i].c_str(), value, sizeof value);
            all_found = all_found && code == 0;
            std::string shown;
            const bool parsed = assigned(next_line(), reader.variable, &shown);
            EXPECT_TRUE(parsed) << reader.variable;
            EXPECT_EQ(hex(shown), hex(value)) << reader.variable << " (code " << code << ")";
            agrees = agrees && parsed && shown == value;
        }
        const std::string status = next_line();
        EXPECT_EQ(status, all_found ? "status=0" : "status=1");
        agreeing += agrees && status == (all_found ? "status=0" : "status=1") ? 1 : 0;
    }
    EXPECT_EQ(agreeing, kFiles);
    std::printf("%d of %d generated files read alike\n", agreeing, kFiles);
}

// For people, a line a entry, its value after its label: an empty or
// missing value leaves the label alone, with no blank after it.
TEST(PkginfoShow, ALineForPeopleEndsWithItsValue)
{
    const FixtureDir dir;
    const std::string file = dir.write("info", "Name:\n.Version: 1\n.CardTypes:   \n");
    const CommandResult got = run_pkginfo({"show", file});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, "name\nversion     1\ncard types\n");
}
