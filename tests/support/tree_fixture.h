// The bases of a command test in a tree of its own.  InRootTree lays the
// tree out in a root directory of the test's, which the command is pointed
// at with --root, as a build step points it at a staging directory: no
// privilege is needed.  InPrivateTree runs the command in a private
// /tmp/sw, for what only the machine's own tree shows.  Each lays out the
// tree's files in lay_out() and the root's (its /.pkginfo) in
// lay_out_root(), and runs the command and scripts in its root with run()
// and run_script().  `Base` is testing::Test, or testing::TestWithParam
// for a table.
#ifndef PKG_UTILS_TESTS_TREE_FIXTURE_H
#define PKG_UTILS_TESTS_TREE_FIXTURE_H

#include "files.h"
#include "fixture_dir.h"
#include "pkginfo_runner.h"
#include "private_tree.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// The name of InRootTree's root, as the command prints its paths: it runs
// in the directory that holds the root, with --root root.
inline constexpr char kRootName[] = "root";

template <typename Base = testing::Test> class InRootTree : public Base {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(lay_out_anew()); }

    // Lays the tree out in a fresh root, or with RootTree::absent leaves
    // the root without a /tmp/sw; the root's own files either way.
    void lay_out_anew(RootTree tree = RootTree::shown)
    {
        dir_ = std::make_unique<FixtureDir>();
        root_ = dir_->make_dir(kRootName);
        if (tree == RootTree::shown) {
            ASSERT_TRUE(lay_dir("/tmp/sw"));
            ASSERT_NO_FATAL_FAILURE(lay_out());
        }
        ASSERT_NO_FATAL_FAILURE(lay_out_root());
    }

    // A fresh root whose tree is empty.
    void lay_out_empty()
    {
        dir_ = std::make_unique<FixtureDir>();
        root_ = dir_->make_dir(kRootName);
        ASSERT_TRUE(lay_dir("/tmp/sw"));
    }

    virtual void lay_out() {}
    virtual void lay_out_root() {}

    // Where `path`, as the command takes it below the root (/tmp/sw/...,
    // /.pkginfo), lies on disk.
    std::string on_disk(const std::string &path) const { return root_ + path; }

    // Writes `contents` to `path` below the root, making its directories
    // (mode 0755; the file 0644); false where it cannot.
    bool lay_file(const std::string &path, const std::string &contents) const
    {
        const std::size_t slash = path.rfind('/');
        return (slash == 0 || lay_dir(path.substr(0, slash))) && write_file(on_disk(path), contents);
    }

    // Makes the directory `path` below the root and those above it.
    bool lay_dir(const std::string &path) const
    {
        for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
            const std::string dir = on_disk(path.substr(0, slash));
            if (mkdir(dir.c_str(), 0755) == 0 ? chmod(dir.c_str(), 0755) != 0 : errno != EEXIST) {
                return false;
            }
            if (slash == std::string::npos) {
                return true;
            }
        }
    }

    CommandResult run(const std::vector<std::string> &args, RunOptions options = {}) const
    {
        in_root(&options);
        return run_pkginfo(args, options);
    }

    CommandResult run_script(const std::vector<std::string> &shell, const std::string &script) const
    {
        RunOptions options;
        in_root(&options);
        return run_shell(shell, script, options);
    }

    // The directory the command runs in, which holds the root.
    std::string work_dir() const { return dir_->path("."); }

    std::string root_; // the root's path on disk

  private:
    void in_root(RunOptions *options) const
    {
        options->cwd = work_dir();
        options->command_args = {"--root", kRootName};
    }

    std::unique_ptr<FixtureDir> dir_;
};

template <typename Base = testing::Test> class InPrivateTree : public Base {
  protected:
    // Enters a fresh private tree, or skips the test where there can be
    // none, and lays it out.
    void SetUp() override
    {
        USE_PRIVATE_SOFTWARE_TREE();
        ASSERT_NO_FATAL_FAILURE(lay_out_anew());
    }

    // Lays the tree out in a fresh private tree, with a fresh root that
    // shows it or not.
    void lay_out_anew(RootTree tree = RootTree::shown)
    {
        ASSERT_EQ(enter_private_software_tree(), "");
        ASSERT_NO_FATAL_FAILURE(lay_out());
        ASSERT_EQ(make_private_root(&root_, tree), "");
        ASSERT_NO_FATAL_FAILURE(lay_out_root());
    }

    // What the tree holds and what the root holds: nothing unless the
    // fixture says.
    virtual void lay_out() {}
    virtual void lay_out_root() {}

    CommandResult run(const std::vector<std::string> &args, RunOptions options = {}) const
    {
        options.root = root_;
        return run_pkginfo(args, options);
    }

    CommandResult run_script(const std::vector<std::string> &shell, const std::string &script) const
    {
        // The shell's pkginfo runs in the test's root: the script does.
        return run_shell(shell, script, root_);
    }

    std::string root_;
};

#endif
