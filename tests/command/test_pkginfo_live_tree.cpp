// pkginfo on a live card's tree, changed by another process while the
// command runs: a record is read from one file however the tree changes
// meanwhile, and a package removed while list or check runs is passed
// over.
#include "pkginfo_runner.h"
#include "private_tree.h"
#include "racing_process.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Two versions of one package's file, each entry far from the others, so
// that reading them apart takes a while: a record mixed from both is likely
// wherever the entries are not read from one open file.
std::string version_of_file(char which)
{
    const std::string filler = std::string(200, 'x') + "\n";
    std::string gap;
    for (int i = 0; i < 300; ++i) {
        gap += "Info: " + filler;
    }
    return std::string("Name: ") + which + "\n" + gap + ".Version: " + which + "\n" + gap + ".CardTypes: " + which +
           "\n";
}

// Lays out both versions of `target`, then replaces it by rename with each
// in turn, in a process of its own, until the result is destroyed.
RacingProcess replacing(const std::string &target)
{
    for (const char which : {'a', 'b'}) {
        EXPECT_TRUE(write_tree_file(target + "." + which, version_of_file(which)));
    }
    EXPECT_EQ(link((target + ".a").c_str(), target.c_str()), 0);
    const std::string next = target + ".next";
    const std::string versions[] = {target + ".b", target + ".a"};
    unsigned turn = 0;
    return RacingProcess([=]() mutable {
        if (link(versions[turn++ % 2].c_str(), next.c_str()) == 0) {
            rename(next.c_str(), target.c_str());
        }
    });
}

} // namespace

TEST(PkginfoLiveTree, EveryRecordComesFromOneFile)
{
    USE_PRIVATE_SOFTWARE_TREE();
    const RacingProcess replacer = replacing("/tmp/sw/fp/0/0/moving/mount/.pkginfo");
    ASSERT_TRUE(replacer.running());
    int mixed = 0;
    for (int run = 0; run < 100; ++run) {
        const std::string show = run_pkginfo({"show", "--json", "fp", "0", "0", "moving"}).out;
        const std::string list = run_pkginfo({"list", "--json"}).out;
        for (const std::string &record : {show, list}) {
            const bool whole_a = record.find(R"("name":"a","version":"a","card_types":"a"})") != std::string::npos;
            const bool whole_b = record.find(R"("name":"b","version":"b","card_types":"b"})") != std::string::npos;
            if (!whole_a && !whole_b) {
                ++mixed;
                ADD_FAILURE() << "mixed record: " << record;
            }
        }
        if (mixed > 3) {
            break;
        }
    }
}

TEST(PkginfoLiveTree, PackagesRemovedWhileListRunsArePassedOver)
{
    USE_PRIVATE_SOFTWARE_TREE();
    constexpr int kPackages = 40;
    const auto path = [](int i) { return "/tmp/sw/cc/1/2/p" + std::to_string(i) + "/mount/.pkginfo"; };
    for (int i = 0; i < kPackages; ++i) {
        ASSERT_TRUE(write_tree_file(path(i), "Name: p\n"));
    }
    const RacingProcess remover([&] {
        for (int i = 0; i < kPackages; ++i) {
            unlink(path(i).c_str());
        }
        for (int i = 0; i < kPackages; ++i) {
            write_tree_file(path(i), "Name: p\n");
        }
    });
    ASSERT_TRUE(remover.running());
    for (int run = 0; run < 100; ++run) {
        const CommandResult got = run_pkginfo({"list", "--json"});
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.err, "");
        if (got.status != 0 || !got.err.empty()) {
            break;
        }
    }
}

// Packages removed and put back whole, as an installer does it, by
// renaming their directories out of the card and in again: check passes
// over one gone between listing the card and opening its file, and finds
// nothing to report.
TEST(PkginfoLiveTree, PackagesRemovedWhileCheckRunsArePassedOver)
{
    USE_PRIVATE_SOFTWARE_TREE();
    constexpr int kPackages = 40;
    const auto in_card = [](int i) { return "/tmp/sw/cc/1/2/p" + std::to_string(i); };
    const auto aside = [](int i) { return "/tmp/sw/aside/p" + std::to_string(i); };
    for (int i = 0; i < kPackages; ++i) {
        ASSERT_TRUE(write_tree_file(in_card(i) + "/mount/.pkginfo",
                                    "Name: p" + std::to_string(i) + "\n.Version: 1\n.CardTypes: cc\n"));
    }
    ASSERT_TRUE(write_tree_file("/tmp/sw/aside/.made", ""));
    const RacingProcess remover([&] {
        for (int i = 0; i < kPackages; ++i) {
            rename(in_card(i).c_str(), aside(i).c_str());
        }
        for (int i = 0; i < kPackages; ++i) {
            rename(aside(i).c_str(), in_card(i).c_str());
        }
    });
    ASSERT_TRUE(remover.running());
    for (int run = 0; run < 100; ++run) {
        const CommandResult got = run_pkginfo({"check", "cc"});
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.out, "");
        if (got.status != 0 || !got.out.empty()) {
            break;
        }
    }
}
