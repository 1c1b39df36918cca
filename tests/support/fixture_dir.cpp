#include "fixture_dir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

FixtureDir::FixtureDir()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pkg_utils_test.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    root_ = name.data();
}

FixtureDir::~FixtureDir()
{
    nftw(
        root_.c_str(), [](const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

std::string FixtureDir::path(const std::string &name) const
{
    return root_ + "/" + name;
}

std::string FixtureDir::write(const std::string &name, const std::string &contents) const
{
    std::string full = path(name);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + full);
    }
    return full;
}

std::string FixtureDir::make_dir(const std::string &name) const
{
    std::string full = path(name);
    if (mkdir(full.c_str(), 0755) != 0) {
        throw std::runtime_error("cannot create " + full);
    }
    return full;
}
