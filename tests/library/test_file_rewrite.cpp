// The file is rewritten while readers run: each result is one of the values
// written, or ENOENT when a reader catches the file empty or absent.
#include "files.h"
#include "fixture_dir.h"
#include "reader.h"
#include "reader_case.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kVersions = 8;
constexpr int kReaders = 4;
constexpr int kRewrites = 4000;

std::string version_of(int n)
{
    return "v" + std::to_string(n) + "." + std::string(static_cast<std::size_t>(n) * 25, 'x');
}

// Contents of version n: the entries after lines of varying length, up to
// `longest` bytes, so that the entries move within the file from one
// version to the next.
std::string contents_of(int n, std::size_t longest)
{
    std::string text;
    for (int i = 0; i < n * 3; ++i) {
        text += "Description: " + std::string(static_cast<std::size_t>(i) * 37 % longest, 'd') + "\n";
    }
    return text + "Name: " + version_of(n) + "\n.Version: " + version_of(n) + "\n";
}

// Runs readers on `path` while `rewrite(n)` puts version n in place, and
// counts results that are neither a written value nor ENOENT.
template <typename Rewrite> int wrong_results_while(const std::string &path, Rewrite rewrite)
{
    std::set<std::string> written;
    for (int n = 0; n < kVersions; ++n) {
        written.insert(version_of(n));
    }
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            const Reader reader = r % 2 == 0 ? pkg_get_name : pkg_get_version;
            while (!done) {
                const ReadResult got = read_entry(reader, path);
                const bool right =
                    got.code == 0 ? written.count(got.value) == 1 : got.code == ENOENT && got.value.empty();
                if (!right) {
                    ++wrong;
                }
            }
        });
    }
    for (int i = 0; i < kRewrites; ++i) {
        rewrite(i % kVersions);
    }
    done = true;
    for (std::thread &thread : readers) {
        thread.join();
    }
    return wrong;
}

} // namespace

// A file changed under a reader between two of its reads cannot be seen
// whole; one that a single read takes is seen whole or empty.
TEST(FileRewrite, TruncatedAndRewrittenInPlace)
{
    const FixtureDir dir;
    const std::string path = dir.write(".pkginfo", contents_of(0, 90));
    std::vector<std::string> versions;
    for (int n = 0; n < kVersions; ++n) {
        versions.push_back(contents_of(n, 90));
        ASSERT_LT(versions.back().size(), pkg_reader::kReadBufferSize);
    }
    EXPECT_EQ(wrong_results_while(path, [&](int n) { ASSERT_TRUE(write_file(path, versions[n])); }), 0);
}

// The reader keeps the file it opened, however many reads it takes.
TEST(FileRewrite, ReplacedByRename)
{
    const FixtureDir dir;
    const std::string path = dir.write(".pkginfo", contents_of(0, 600));
    const std::string next = dir.path(".pkginfo.new");
    std::vector<std::string> versions;
    for (int n = 0; n < kVersions; ++n) {
        versions.push_back(contents_of(n, 600));
    }
    ASSERT_GT(versions.back().size(), pkg_reader::kReadBufferSize);
    EXPECT_EQ(wrong_results_while(path,
                                  [&](int n) {
                                      ASSERT_TRUE(write_file(next, versions[n]));
                                      ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
                                  }),
              0);
}
