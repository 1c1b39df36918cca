// The walk of the software tree that list and check share: every package
// directory of the cards a filter takes, in path order, and what it passes
// over; below a root, or the machine's own.
#ifndef PKGINFO_TREE_WALK_H
#define PKGINFO_TREE_WALK_H

#include "in_root.h"
#include "package_file.h"
#include "record.h"
#include "status.h"
#include "tree.h"

namespace pkginfo {

class TreeWalk {
  public:
    // The tree below the root.
    explicit TreeWalk(const ListFilter &filter);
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
    // A package whose file is at `file`, where `dir` is its directory, as
    // printed (null for the boot packages' file): it may be gone or never
    // have been there.  `record` has its place; its path is the file's,
    // where the open finds it really lies.
    virtual void package(Record *record, const char *dir, const FileAt &file);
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
    bool card_there(const TreeDir &root, const char *tree);
    template <typename Visit> void each_name(const TreeDir &dir, Visit visit);
    // Opens the directory `name` below `dir`, printed as `shown`: -1 where
    // it cannot be, which is reported unless it is gone.
    int open_dir(const TreeDir &dir, const char *name, PathBuffer &shown);
    template <typename Visit> void each_number(const TreeDir &dir, bool by_number, int number, Visit visit);
    // Each level below the tree's directory `tree`, open, the directory's
    // path in the layout beside it.
    void walk_slots(const TreeDir &tree, int type);
    void walk_subslots(const TreeDir &type_dir, const char *layout, int type, const char *slot_name, int slot);
    void walk_packages(const TreeDir &subslot_dir, const char *layout, int type, int slot, int subslot);

    ListFilter filter_;
};

} // namespace pkginfo

#endif
