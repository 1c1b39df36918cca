// The base of a command test that runs the command in a private tree: the
// fixture lays out the tree's files in lay_out(), the root's (its
// /.pkginfo) in lay_out_root(), and runs the command and scripts in that
// root with run() and run_script().  `Base` is testing::Test, or
// testing::TestWithParam for a table.
#ifndef PKG_UTILS_TESTS_TREE_FIXTURE_H
#define PKG_UTILS_TESTS_TREE_FIXTURE_H

#include "pkginfo_runner.h"
#include "private_tree.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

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
