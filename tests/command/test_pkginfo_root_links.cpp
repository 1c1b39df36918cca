// pkginfo --root DIR takes DIR for / as the card will: a link within the
// image, absolute or climbing with "..", resolves inside DIR, and what it
// leads to is printed where it really lies below DIR.  Each image has a
// decoy on the machine, outside it, where the link would lead on the
// machine, which the command must never read.  Every case runs with
// openat2 and where the kernel refuses it.
#include "files.h"
#include "fixture_dir.h"
#include "pkginfo_runner.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// Makes the directories of `path` and writes `contents` there.
bool lay(const std::string &path, const std::string &contents)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return write_file(path, contents);
}

bool link_at(const std::string &target, const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return lay(path.substr(0, slash) + "/.made", "") && unlink((path.substr(0, slash) + "/.made").c_str()) == 0 &&
           symlink(target.c_str(), path.c_str()) == 0;
}

std::string info(const std::string &name, const std::string &version)
{
    return "Name: " + name + "\n.Version: " + version + "\n.CardTypes: fp\n";
}

// Where an image's parts lie: its root, and the directory that holds it
// on the machine, where each decoy lies.
struct Places {
    std::string root;
    std::string outside;
};

struct LinkedImage {
    const char *label;
    // Lays the image out below places.root, and its decoy; false where it
    // cannot.
    std::function<bool(const Places &)> lay_out;
    std::vector<std::string> args; // after --root root
    int status;
    // What is printed, with `@` for the directory that holds the root, as
    // the machine names it.
    std::string out;
    std::string err;
};

std::ostream &operator<<(std::ostream &out, const LinkedImage &c)
{
    return out << c.label;
}

const char kCoreRow[] =
    R"(","type":"fp","slot":0,"subslot":0,"package":"core","name":"core","version":"2","card_types":"fp"})"
    "\n";

const LinkedImage kImages[] = {
    // /tmp/sw/fp -> /.../image-fp, an absolute path as the card sees it.
    {"absolute_link_to_a_card_type",
     [](const Places &at) {
         return link_at(at.outside + "/image-fp", at.root + "/tmp/sw/fp") &&
                lay(at.root + at.outside + "/image-fp/0/0/core/mount/.pkginfo", info("core", "2")) &&
                lay(at.outside + "/image-fp/0/0/core/mount/.pkginfo", info("decoy", "9"));
     },
     {"list", "--json"},
     0,
     std::string(R"({"path":"root@/image-fp/0/0/core/mount/.pkginfo)") + kCoreRow,
     ""},
    // /tmp/sw/fp -> ../../../image-fp, which climbs out of the image on the
    // machine and stops at its root in it.
    {"relative_link_past_the_root",
     [](const Places &at) {
         return link_at("../../../image-fp", at.root + "/tmp/sw/fp") &&
                lay(at.root + "/image-fp/0/0/core/mount/.pkginfo", info("core", "2")) &&
                lay(at.outside + "/image-fp/0/0/core/mount/.pkginfo", info("decoy", "9"));
     },
     {"list", "--json"},
     0,
     std::string(R"({"path":"root/image-fp/0/0/core/mount/.pkginfo)") + kCoreRow,
     ""},
    // A package's directory, and its identity's file through it.
    {"absolute_link_to_a_package",
     [](const Places &at) {
         return link_at(at.outside + "/pkgs/core", at.root + "/tmp/sw/fp/0/0/core") &&
                lay(at.root + at.outside + "/pkgs/core/mount/.pkginfo", info("core", "2")) &&
                lay(at.outside + "/pkgs/core/mount/.pkginfo", info("decoy", "9"));
     },
     {"show", "--json", "fp", "0", "0", "core"},
     0,
     R"({"name":"core","version":"2","card_types":"fp"})"
     "\n",
     ""},
    {"absolute_link_to_a_package_checked",
     [](const Places &at) {
         return link_at(at.outside + "/pkgs/core", at.root + "/tmp/sw/fp/0/0/core") &&
                lay(at.root + at.outside + "/pkgs/core/mount/.pkginfo", "Name: core\n.Version: 2\n") &&
                lay(at.outside + "/pkgs/core/mount/.pkginfo", info("core", "2"));
     },
     {"check", "fp"},
     1,
     "root@/pkgs/core/mount/.pkginfo:1:1: error: no .CardTypes entry [missing-entry]\n",
     ""},
    // The boot packages' file, by an absolute link, and list's path of it.
    {"absolute_link_to_the_boot_file",
     [](const Places &at) {
         return mkdir((at.root + "/tmp").c_str(), 0755) == 0 && mkdir((at.root + "/tmp/sw").c_str(), 0755) == 0 &&
                link_at(at.outside + "/boot", at.root + "/.pkginfo") &&
                lay(at.root + at.outside + "/boot", "Name: rp_boot\n.Version: 1\n.CardTypes: rp\n") &&
                lay(at.outside + "/boot", "Name: decoy\n.Version: 9\n.CardTypes: rp\n");
     },
     {"list", "--format", "${path} ${name}\\n"},
     0,
     "root@/boot rp_boot\n",
     ""},
    // A package's file that climbs to the machine's own files: nothing in
    // the image, so no package there.
    {"link_climbing_to_the_machines_files",
     [](const Places &at) {
         return link_at("../../../../../../../../../../../../../../../../etc/passwd",
                        at.root + "/tmp/sw/fp/0/0/core/mount/.pkginfo");
     },
     {"list", "--json"},
     0,
     "",
     ""},
    // Links that never end.
    {"a_loop",
     [](const Places &at) {
         return link_at("/loop", at.root + "/tmp/sw/fp/0/0/core/mount/.pkginfo") && link_at("/loop", at.root + "/loop");
     },
     {"name", "fp", "0", "0", "core"},
     2,
     "",
     "pkginfo: root/tmp/sw/fp/0/0/core/mount/.pkginfo: Too many levels of symbolic links\n"},
};

} // namespace

// Each image, read with openat2 and where the kernel refuses it.
class PkginfoRootLinks : public testing::TestWithParam<std::tuple<LinkedImage, int>> {};

TEST_P(PkginfoRootLinks, ResolveInsideTheImage)
{
    const LinkedImage &c = std::get<0>(GetParam());
    const int refused = std::get<1>(GetParam());
    if (refused != 0) {
        const std::string why = why_openat2_cannot_be_refused();
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    const FixtureDir dir;
    const Places places{dir.make_dir("root"), dir.path(".")};
    // The machine's name of the directory that holds the root, without the
    // "/." of path(".").
    const std::string outside = places.outside.substr(0, places.outside.size() - 2);
    ASSERT_TRUE(c.lay_out(Places{places.root, outside}));
    RunOptions options;
    options.cwd = outside;
    options.openat2_refused = refused;
    std::vector<std::string> args = {"--root", "root"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandResult got = run_pkginfo(args, options);
    std::string out = c.out;
    for (std::size_t at = out.find('@'); at != std::string::npos; at = out.find('@', at + outside.size())) {
        out.replace(at, 1, outside);
    }
    EXPECT_EQ(got.status, c.status) << got.err;
    EXPECT_EQ(got.out, out);
    EXPECT_EQ(got.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, PkginfoRootLinks,
                         testing::Combine(testing::ValuesIn(kImages), testing::Values(0, ENOSYS, EPERM)),
                         [](const testing::TestParamInfo<std::tuple<LinkedImage, int>> &param) {
                             const int refused = std::get<1>(param.param);
                             return std::string(std::get<0>(param.param).label) + (refused == 0 ? ""
                                                                                   : refused == ENOSYS
                                                                                       ? "_without_openat2"
                                                                                       : "_openat2_refused");
                         });
