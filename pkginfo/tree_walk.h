// The walk of the software tree that list and check share: every package
// directory of the cards a filter takes, in path order, and what it passes
// over; below a root, or the machine's own.
#ifndef PKGINFO_TREE_WALK_H
#define PKGINFO_TREE_WALK_H

#include "record.h"
#include "status.h"
#include "tree.h"

namespace pkginfo {

// Where a package's file is opened: `name` in the directory open on `dir`,
// which the walk holds; AT_FDCWD and the path for the boot packages'.
struct FileAt {
    int dir;
    const char *name;
};

class TreeWalk {
  public:
    // The tree below `root`, a prefix of every path ("" for the machine's).
    TreeWalk(const ListFilter &filter, const char *root);
    TreeWalk(const TreeWalk &) = delete;
    TreeWalk &operator=(const TreeWalk &) = delete;

    // Walks the part of the tree the filter takes, unfiltered the boot
    // packages' file first, as it sorts before every path of the tree.
    // A card the filter names that has no directory in the tree goes to
    // absent_card() and is walked no further; a tree that is no
    // directory is unreadable() before anything is visited.  The status
    // the hooks left.
    Status walk();

  protected:
    // Not virtual, nor are the hooks pure: either would need the C++
    // runtime.  A walk is never deleted through its base.
    ~TreeWalk() = default;

    // The walk begins: the card the filter names is there.
    virtual void begin() {}
    // A package whose path, the locator's for its directory, is that
    // record's, whose directory is `dir` (null for the boot packages'
    // file), and whose file is opened at `file`; it may be gone or never
    // have been there.
    virtual void package(Record *record, const char *dir, FileAt file);
    // The card the filter names, in the command's words ("fp 33"), whose
    // directory would be `dir`, is not in the tree `tree`: reported, and
    // kNotThere.
    virtual void absent_card(const char *card, const char *dir, const char *tree);
    // Unfiltered, there is no tree `tree` at all: nothing to walk.
    virtual void missing_tree(const char * /*tree*/) {}
    // The directory `path` cannot be listed for `error`: reported, and
    // kFailure.
    virtual void unreadable(const char *path, int error);
    // An entry of the tree that is no part of its layout, and why, which
    // a listing passes over.
    virtual void off_layout(const char *path, const char *why);

    Status status_ = kSuccess;

  private:
    bool card_there();
    template <typename Visit> void each_name(const char *dir, Visit visit, int held = -1);
    void cannot_list(const char *dir, int error);
    template <typename Visit> void each_number(const char *dir, bool by_number, int number, Visit visit);
    void walk_slots(int type);
    void walk_subslots(int type, const char *slot_name, int slot);
    void walk_packages(int type, const char *dir, int slot, int subslot);

    ListFilter filter_;
    const char *root_;
    PathBuffer tree_path_;
    const char *tree_; // the tree's directory, below the root
};

} // namespace pkginfo

#endif
