#include "tree_walk.h"

#include "messages.h"
#include "pkg_utils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace pkginfo {

namespace {

// Orders the names of one directory for scandir.  Paths compare as if every name ended in the '/' that follows it in
// the path, so that listing each directory in this order lists whole paths in byte order: "core" comes after
// "core-utils" as "core/" does.
int path_order(const dirent **a, const dirent **b)
{
    const auto *x = reinterpret_cast<const unsigned char *>((*a)->d_name);
    const auto *y = reinterpret_cast<const unsigned char *>((*b)->d_name);
    while (*x != '\0' && *x == *y) {
        ++x;
        ++y;
    }
    const int left = *x != '\0' ? *x : '/';
    const int right = *y != '\0' ? *y : '/';
    return left - right;
}

// Formats a path; false if it does not fit, which no package's path of
// the locator's does, below a root that leaves it room.
template <typename... Parts> bool format_path(PathBuffer &path, const char *format, Parts... parts)
{
    const int length = std::snprintf(path, sizeof path, format, parts...);
    return length >= 0 && static_cast<std::size_t>(length) < sizeof path;
}

int not_dots(const dirent *entry)
{
    return std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
}

// The directory of card type `type`, as the locator writes it.
const char *type_dir(int type)
{
    return type == PKG_CARD_UNNAMED ? "" : kCardTypeNames[type];
}

// A directory open for the walk, closed when it ends.
class OpenDir {
  public:
    OpenDir(int fd, const char *shown, bool in_image) : dir_{fd, shown, in_image} {}
    OpenDir(const OpenDir &) = delete;
    OpenDir &operator=(const OpenDir &) = delete;
    ~OpenDir()
    {
        if (dir_.fd >= 0) {
            close(dir_.fd);
        }
    }
    const TreeDir &dir() const { return dir_; }

  private:
    TreeDir dir_;
};

} // namespace

TreeWalk::TreeWalk(const ListFilter &filter) : filter_(filter) {}

Status TreeWalk::walk()
{
    const TreeDir root = root_dir();
    PathBuffer tree_shown;
    const OpenDir tree(open_in_root(root, pkg_layout::kTree, O_RDONLY | O_DIRECTORY, tree_shown), tree_shown,
                       root.in_image);
    const int error = tree.dir().fd < 0 ? errno : 0;
    if (error != 0 && error != ENOENT) {
        unreadable(tree_shown, error);
        return status_;
    }
    if (filter_.card_type >= 0 && !card_there(root, tree_shown)) {
        return status_;
    }
    begin();
    if (filter_.card_type < 0) {
        PathBuffer located;
        pkg_get_pkginfo_path(PKG_CARD_RP, 0, 0, pkg_layout::kBootPrefix, located, sizeof located);
        // Passed over where the root leaves no room for it.
        PathBuffer boot;
        if (place_under(root.shown, located, boot)) {
            Record record;
            package(&record, nullptr, FileAt{root, located});
        }
        if (error == ENOENT) {
            missing_tree(tree_shown);
            return status_;
        }
    }
    // The unnamed type's directory, the tree's own, as the locator writes
    // it: with its empty name after the tree's.
    PathBuffer unnamed_shown;
    PathBuffer unnamed_layout;
    join_path(unnamed_shown, tree_shown, type_dir(PKG_CARD_UNNAMED));
    join_path(unnamed_layout, pkg_layout::kTree, type_dir(PKG_CARD_UNNAMED));
    const TreeDir unnamed{tree.dir().fd, unnamed_shown, tree.dir().in_image};
    each_name(tree.dir(), [&](const char *name, const char *path) {
        for (const int type : {PKG_CARD_RP, PKG_CARD_FP, PKG_CARD_CC}) {
            if (std::strcmp(name, kCardTypeNames[type]) == 0) {
                if (filter_.card_type < 0 || filter_.card_type == type) {
                    walk_slots(tree.dir(), type);
                }
                return;
            }
        }
        // The unnamed card type's directory has no characters, so its
        // slots lie in the tree's root.
        int slot = 0;
        if (!parse_decimal_int(name, &slot)) {
            if (filter_.card_type < 0) {
                off_layout(path, "neither a card type's directory nor a slot of the unnamed type");
            }
        } else if ((filter_.card_type < 0 || filter_.card_type == PKG_CARD_UNNAMED) &&
                   (!filter_.by_slot || slot == filter_.slot)) {
            walk_subslots(unnamed, unnamed_layout, PKG_CARD_UNNAMED, name, slot);
        }
    });
    return status_;
}

void TreeWalk::package(Record * /*record*/, const char * /*dir*/, const FileAt & /*file*/) {}

void TreeWalk::absent_card(const char *card, const char * /*dir*/, const char *tree)
{
    complain({"no card ", card, " in ", named(tree)});
    status_ = kNotThere;
}

void TreeWalk::unreadable(const char *path, int error)
{
    complain({named(path), ": ", std::strerror(error)});
    status_ = kFailure;
}

void TreeWalk::off_layout(const char * /*path*/, const char * /*why*/) {}

// Whether the card type, card or subslot that the filter names has its
// directory in the tree, printed as `tree`: false, said so, where it has
// none.
bool TreeWalk::card_there(const TreeDir &root, const char *tree)
{
    PathBuffer below;
    char card[64];
    const char *type = kCardTypeNames[filter_.card_type];
    if (filter_.by_subslot) {
        format_path(below, "%s/%s/%d/%d", pkg_layout::kTree, type_dir(filter_.card_type), filter_.slot,
                    filter_.subslot == -1 ? 0 : filter_.subslot);
        std::snprintf(card, sizeof card, "%s %d %d", type, filter_.slot, filter_.subslot);
    } else if (filter_.by_slot) {
        format_path(below, "%s/%s/%d", pkg_layout::kTree, type_dir(filter_.card_type), filter_.slot);
        std::snprintf(card, sizeof card, "%s %d", type, filter_.slot);
    } else {
        format_path(below, "%s/%s", pkg_layout::kTree, type_dir(filter_.card_type));
        std::snprintf(card, sizeof card, "of type %s", type);
    }
    struct stat kind {};
    const int error = stat_in_root(root, below, &kind) != 0 ? errno : S_ISDIR(kind.st_mode) ? 0 : ENOTDIR;
    // A file where the card's directory belongs is no card, and no absent
    // one either: the tree is broken there.
    PathBuffer dir;
    place_under(root.shown, below, dir);
    if (error == ENOENT) {
        absent_card(card, dir, tree);
    } else if (error != 0) {
        unreadable(dir, error);
    }
    return error == 0;
}

// Visits each entry of the directory `dir`, in path order, by its name and
// its path as printed.
template <typename Visit> void TreeWalk::each_name(const TreeDir &dir, Visit visit)
{
    dirent **names = nullptr;
    const int count = scandirat(dir.fd, ".", &names, not_dots, path_order);
    if (count < 0) {
        unreadable(dir.shown, errno);
        return;
    }
    for (int i = 0; i < count; ++i) {
        PathBuffer path;
        if (join_path(path, dir.shown, names[i]->d_name)) {
            visit(names[i]->d_name, static_cast<const char *>(path));
        }
        std::free(names[i]);
    }
    std::free(names);
}

int TreeWalk::open_dir(const TreeDir &dir, const char *name, PathBuffer &shown)
{
    const int fd = open_in_root(dir, name, O_RDONLY | O_DIRECTORY, shown);
    // One gone is passed over; one that is a file is off the layout.
    if (fd < 0 && errno == ENOTDIR) {
        off_layout(shown, "a file where the layout has a directory");
    } else if (fd < 0 && errno != ENOENT) {
        unreadable(shown, errno);
    }
    return fd;
}

// Visits the directory names of `dir` that are decimal ints, or, where
// `by_number`, only the one the locator writes for `number`, whose
// directory a walk need not list.
template <typename Visit> void TreeWalk::each_number(const TreeDir &dir, bool by_number, int number, Visit visit)
{
    if (by_number) {
        char name[16];
        std::snprintf(name, sizeof name, "%d", number);
        visit(name, number);
        return;
    }
    each_name(dir, [&](const char *name, const char *path) {
        int parsed = 0;
        if (parse_decimal_int(name, &parsed)) {
            visit(name, parsed);
        } else {
            off_layout(path, "no decimal number, which a card's number is");
        }
    });
}

void TreeWalk::walk_slots(const TreeDir &tree, int type)
{
    PathBuffer shown;
    PathBuffer layout;
    const OpenDir slots(open_dir(tree, type_dir(type), shown), shown, tree.in_image);
    if (slots.dir().fd >= 0 && join_path(layout, pkg_layout::kTree, type_dir(type))) {
        each_number(slots.dir(), filter_.by_slot, filter_.slot, [&](const char *slot_name, int slot) {
            walk_subslots(slots.dir(), layout, type, slot_name, slot);
        });
    }
}

void TreeWalk::walk_subslots(const TreeDir &type_dir, const char *layout, int type, const char *slot_name, int slot)
{
    PathBuffer shown;
    PathBuffer slot_layout;
    const OpenDir subslots(open_dir(type_dir, slot_name, shown), shown, type_dir.in_image);
    if (subslots.dir().fd < 0 || !join_path(slot_layout, layout, slot_name)) {
        return;
    }
    // A subslot of -1 is written as 0.
    const int subslot_wanted = filter_.subslot == -1 ? 0 : filter_.subslot;
    each_number(subslots.dir(), filter_.by_subslot, subslot_wanted, [&](const char *subslot_name, int subslot) {
        PathBuffer packages_shown;
        PathBuffer packages_layout;
        const OpenDir packages(open_dir(subslots.dir(), subslot_name, packages_shown), packages_shown,
                               subslots.dir().in_image);
        if (packages.dir().fd >= 0 && join_path(packages_layout, slot_layout, subslot_name)) {
            walk_packages(packages.dir(), packages_layout, type, slot, subslot);
        }
    });
}

// The directory of a subslot's packages is held open while they are
// visited, so that each package's file is opened below it with no path
// walked again from the root.
void TreeWalk::walk_packages(const TreeDir &subslot_dir, const char *layout, int type, int slot, int subslot)
{
    each_name(subslot_dir, [&](const char *name, const char *path) {
        PathBuffer walked;
        if (!format_path(walked, "%s/%s/%s", layout, name, pkg_layout::kTail)) {
            return;
        }
        // A package is listed only where the locator, given the type,
        // numbers and name read from the directories, gives back the path
        // walked.  So "01" or a subslot "-1" is passed over, as is a name
        // the locator refuses or a boot package's, whose file is the boot
        // path.
        PathBuffer located;
        pkg_get_pkginfo_path(type, slot, subslot, name, located, sizeof located);
        if (std::strcmp(walked, located) != 0) {
            off_layout(path, "not where the locator puts a package's file");
            return;
        }
        Record record;
        set_place(&record, type, slot, subslot, name);
        // The file's name below the subslot's directory: the tail of the path.
        package(&record, path, FileAt{subslot_dir, walked + std::strlen(layout) + 1});
    });
}

} // namespace pkginfo
