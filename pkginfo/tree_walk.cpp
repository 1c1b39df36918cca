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

} // namespace

TreeWalk::TreeWalk(const ListFilter &filter, const char *root) : filter_(filter), root_(root), tree_(tree_path_)
{
    place_under(root_, pkg_layout::kTree, tree_path_);
}

Status TreeWalk::walk()
{
    struct stat tree {};
    const int error = stat(tree_, &tree) != 0 ? errno : S_ISDIR(tree.st_mode) ? 0 : ENOTDIR;
    if (error != 0 && error != ENOENT) {
        unreadable(tree_, error);
        return status_;
    }
    if (filter_.card_type >= 0 && !card_there()) {
        return status_;
    }
    begin();
    if (filter_.card_type < 0) {
        PathBuffer located;
        PathBuffer boot;
        pkg_get_pkginfo_path(PKG_CARD_RP, 0, 0, pkg_layout::kBootPrefix, located, sizeof located);
        if (place_under(root_, located, boot)) {
            Record record;
            record.path = boot;
            package(&record, nullptr, FileAt{AT_FDCWD, boot});
        }
        if (error == ENOENT) {
            missing_tree(tree_);
            return status_;
        }
    }
    each_name(tree_, [&](const char *name, const char *path) {
        for (const int type : {PKG_CARD_RP, PKG_CARD_FP, PKG_CARD_CC}) {
            if (std::strcmp(name, kCardTypeNames[type]) == 0) {
                if (filter_.card_type < 0 || filter_.card_type == type) {
                    walk_slots(type);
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
            walk_subslots(PKG_CARD_UNNAMED, name, slot);
        }
    });
    return status_;
}

void TreeWalk::package(Record * /*record*/, const char * /*dir*/, FileAt /*file*/) {}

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
// directory in the tree: false, said so, where it has none.
bool TreeWalk::card_there()
{
    struct stat kind {};
    PathBuffer dir;
    char card[64];
    const char *type = kCardTypeNames[filter_.card_type];
    if (filter_.by_subslot) {
        format_path(dir, "%s/%s/%d/%d", tree_, type_dir(filter_.card_type), filter_.slot,
                    filter_.subslot == -1 ? 0 : filter_.subslot);
        std::snprintf(card, sizeof card, "%s %d %d", type, filter_.slot, filter_.subslot);
    } else if (filter_.by_slot) {
        format_path(dir, "%s/%s/%d", tree_, type_dir(filter_.card_type), filter_.slot);
        std::snprintf(card, sizeof card, "%s %d", type, filter_.slot);
    } else {
        join_path(dir, tree_, type_dir(filter_.card_type));
        std::snprintf(card, sizeof card, "of type %s", type);
    }
    // A file where the card's directory belongs is no card, and no absent
    // one either: the tree is broken there.
    const int error = stat(dir, &kind) != 0 ? errno : S_ISDIR(kind.st_mode) ? 0 : ENOTDIR;
    if (error == ENOENT) {
        absent_card(card, dir, tree_);
    } else if (error != 0) {
        unreadable(dir, error);
    }
    return error == 0;
}

// Visits each entry of `dir`, in path order, by its name and its path;
// where `held` is a descriptor open on `dir`, the entries are listed
// through it.
template <typename Visit> void TreeWalk::each_name(const char *dir, Visit visit, int held)
{
    dirent **names = nullptr;
    const int count =
        held >= 0 ? scandirat(held, ".", &names, not_dots, path_order) : scandir(dir, &names, not_dots, path_order);
    if (count < 0) {
        cannot_list(dir, errno);
        return;
    }
    for (int i = 0; i < count; ++i) {
        PathBuffer path;
        if (join_path(path, dir, names[i]->d_name)) {
            visit(names[i]->d_name, static_cast<const char *>(path));
        }
        std::free(names[i]);
    }
    std::free(names);
}

// The directory `dir` cannot be listed for `error`.  One gone is passed
// over; one that is a file, but for the tree itself, is off the layout.
void TreeWalk::cannot_list(const char *dir, int error)
{
    if (error == ENOTDIR && std::strcmp(dir, tree_) != 0) {
        off_layout(dir, "a file where the layout has a directory");
    } else if (error != ENOENT) {
        unreadable(dir, error);
    }
}

// Visits the directory names of `dir` that are decimal ints, or, where
// `by_number`, only the one the locator writes for `number`, whose
// directory a walk need not list.
template <typename Visit> void TreeWalk::each_number(const char *dir, bool by_number, int number, Visit visit)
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

void TreeWalk::walk_slots(int type)
{
    PathBuffer dir;
    if (join_path(dir, tree_, type_dir(type))) {
        each_number(dir, filter_.by_slot, filter_.slot,
                    [&](const char *slot_name, int slot) { walk_subslots(type, slot_name, slot); });
    }
}

void TreeWalk::walk_subslots(int type, const char *slot_name, int slot)
{
    PathBuffer dir;
    if (!format_path(dir, "%s/%s/%s", tree_, type_dir(type), slot_name)) {
        return;
    }
    // A subslot of -1 is written as 0.
    const int subslot_wanted = filter_.subslot == -1 ? 0 : filter_.subslot;
    each_number(dir, filter_.by_subslot, subslot_wanted, [&](const char *subslot_name, int subslot) {
        PathBuffer packages;
        if (join_path(packages, dir, subslot_name)) {
            walk_packages(type, packages, slot, subslot);
        }
    });
}

// The directory of a subslot's packages is held open while they are
// visited, so that each package's file is opened below it with no path
// walked again from the root.
void TreeWalk::walk_packages(int type, const char *dir, int slot, int subslot)
{
    const int held = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held < 0) {
        cannot_list(dir, errno);
        return;
    }
    each_name(
        dir,
        [&](const char *name, const char *path) {
            PathBuffer walked;
            if (!join_path(walked, path, pkg_layout::kTail)) {
                return;
            }
            // A package is listed only where the locator, given the type,
            // numbers and name read from the directories, gives back the
            // path walked.  So "01" or a subslot "-1" is passed over, as is
            // a name the locator refuses or a boot package's, whose file
            // is the boot path.
            PathBuffer located;
            PathBuffer rooted;
            pkg_get_pkginfo_path(type, slot, subslot, name, located, sizeof located);
            if (!place_under(root_, located, rooted) || std::strcmp(walked, rooted) != 0) {
                off_layout(path, "not where the locator puts a package's file");
                return;
            }
            Record record;
            record.path = rooted;
            set_place(&record, type, slot, subslot, name);
            // The file's name below the held directory: the tail of the path.
            const char *file = rooted + std::strlen(dir) + 1;
            package(&record, path, FileAt{held, file});
        },
        held);
    close(held);
}

} // namespace pkginfo
