#include "tree_list.h"

#include "output_forms.h"
#include "package_file.h"
#include "pkg_utils.h"
#include "record.h"
#include "text_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <initializer_list>
#include <iterator>
#include <sys/stat.h>

namespace pkginfo {

namespace {

constexpr char kTree[] = "/tmp/sw";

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
// the locator's does.
template <typename... Parts> bool format_path(PathBuffer &path, const char *format, Parts... parts)
{
    const int length = std::snprintf(path, sizeof path, format, parts...);
    return length >= 0 && static_cast<std::size_t>(length) < sizeof path;
}

int not_dots(const dirent *entry)
{
    return std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
}

class Listing {
  public:
    Listing(Format format, const char *custom, const ListFilter &filter)
        : format_(format), custom_(custom), filter_(filter), escape_(escapes_output())
    {
    }

    Status run()
    {
        if (filter_.card_type >= 0 && !card_there()) {
            return status_;
        }
        put_heading(format_, escape_);
        // The boot packages' file, /.pkginfo, belongs to no card: it is
        // listed only when the whole tree is, and first, as it sorts
        // before every path below /tmp/sw.
        if (filter_.card_type < 0) {
            PathBuffer boot;
            pkg_get_pkginfo_path(PKG_CARD_RP, 0, 0, "rp_boot", boot, sizeof boot);
            Record record;
            record.path = boot;
            print_package(&record);
        }
        walk_tree();
        return status_;
    }

  private:
    // Whether the card type, card or subslot that the filter names has its
    // directory in the tree: false, said so, where it has none.
    bool card_there()
    {
        struct stat kind {};
        if (stat(kTree, &kind) == 0 && !S_ISDIR(kind.st_mode)) {
            complain("%s: %s", kTree, std::strerror(ENOTDIR));
            status_ = kFailure;
            return false;
        }
        PathBuffer dir;
        char numbers[32] = "";
        const char *type = kCardTypeNames[filter_.card_type];
        if (filter_.by_subslot) {
            format_path(dir, "%s/%s/%d/%d", kTree, type_dir(filter_.card_type), filter_.slot,
                        filter_.subslot == -1 ? 0 : filter_.subslot);
            std::snprintf(numbers, sizeof numbers, "%d %d", filter_.slot, filter_.subslot);
        } else if (filter_.by_slot) {
            format_path(dir, "%s/%s/%d", kTree, type_dir(filter_.card_type), filter_.slot);
            std::snprintf(numbers, sizeof numbers, "%d", filter_.slot);
        } else {
            format_path(dir, "%s/%s", kTree, type_dir(filter_.card_type));
        }
        const int error = stat(dir, &kind) != 0 ? errno : S_ISDIR(kind.st_mode) ? 0 : ENOTDIR;
        if (error == 0) {
            return true;
        }
        if (error == ENOENT || error == ENOTDIR) {
            if (numbers[0] == '\0') {
                complain("no card of type %s in /tmp/sw", type);
            } else {
                complain("no card %s %s in /tmp/sw", type, numbers);
            }
            status_ = kNotThere;
        } else {
            complain("%s: %s", dir, std::strerror(error));
            status_ = kFailure;
        }
        return false;
    }

    // The names in directory `dir`, sorted; false, with nothing to free,
    // if it cannot be listed.  A directory gone, or a file where the
    // layout has a directory, is passed over, but for the tree itself.
    bool list(const char *dir, dirent ***names, int *count)
    {
        *count = scandir(dir, names, not_dots, path_order);
        if (*count >= 0) {
            return true;
        }
        if (errno != ENOENT && (errno != ENOTDIR || std::strcmp(dir, kTree) == 0)) {
            complain("%s: %s", dir, std::strerror(errno));
            status_ = kFailure;
        }
        return false;
    }

    template <typename Visit> void each_name(const char *dir, Visit visit)
    {
        dirent **names = nullptr;
        int count = 0;
        if (!list(dir, &names, &count)) {
            return;
        }
        for (int i = 0; i < count; ++i) {
            visit(names[i]->d_name);
            std::free(names[i]);
        }
        std::free(names);
    }

    // Visits the directory names of `dir` that are decimal ints, or, where
    // `by_number`, only the one the locator writes for `number`, whose
    // directory a walk need not list.
    template <typename Visit> void each_number(const char *dir, bool by_number, int number, Visit visit)
    {
        if (by_number) {
            char name[16];
            std::snprintf(name, sizeof name, "%d", number);
            visit(name, number);
            return;
        }
        each_name(dir, [&](const char *name) {
            int parsed = 0;
            if (parse_decimal_int(name, &parsed)) {
                visit(name, parsed);
            }
        });
    }

    void walk_tree()
    {
        const auto wanted = [this](int type) { return filter_.card_type < 0 || filter_.card_type == type; };
        each_name(kTree, [&](const char *name) {
            for (const int type : {PKG_CARD_RP, PKG_CARD_FP, PKG_CARD_CC}) {
                if (std::strcmp(name, kCardTypeNames[type]) == 0) {
                    if (wanted(type)) {
                        walk_slots(type);
                    }
                    return;
                }
            }
            // The unnamed card type's directory has no characters, so its
            // slots lie in the tree's root.
            int slot = 0;
            if (wanted(PKG_CARD_UNNAMED) && parse_decimal_int(name, &slot) &&
                (!filter_.by_slot || slot == filter_.slot)) {
                walk_subslots(PKG_CARD_UNNAMED, name, slot);
            }
        });
    }

    // The directory of card type `type`, as the locator writes it.
    static const char *type_dir(int type) { return type == PKG_CARD_UNNAMED ? "" : kCardTypeNames[type]; }

    void walk_slots(int type)
    {
        PathBuffer dir;
        if (!format_path(dir, "%s/%s", kTree, type_dir(type))) {
            return;
        }
        each_number(dir, filter_.by_slot, filter_.slot,
                    [&](const char *slot_name, int slot) { walk_subslots(type, slot_name, slot); });
    }

    void walk_subslots(int type, const char *slot_name, int slot)
    {
        PathBuffer dir;
        if (!format_path(dir, "%s/%s/%s", kTree, type_dir(type), slot_name)) {
            return;
        }
        // A subslot of -1 is written as 0.
        const int subslot_wanted = filter_.subslot == -1 ? 0 : filter_.subslot;
        each_number(dir, filter_.by_subslot, subslot_wanted, [&](const char *subslot_name, int subslot) {
            PathBuffer packages;
            if (format_path(packages, "%s/%s", dir, subslot_name)) {
                walk_packages(type, packages, slot, subslot);
            }
        });
    }

    void walk_packages(int type, const char *dir, int slot, int subslot)
    {
        each_name(dir, [&](const char *package) {
            PathBuffer walked;
            if (!format_path(walked, "%s/%s/mount/.pkginfo", dir, package)) {
                return;
            }
            // A package is listed only where the locator, given the type,
            // numbers and name read from the directories, gives back the
            // path walked.  So "01" or a subslot "-1" is passed over, as is
            // a name the locator refuses or a boot package's, whose file
            // is /.pkginfo.
            PathBuffer located;
            pkg_get_pkginfo_path(type, slot, subslot, package, located, sizeof located);
            if (std::strcmp(walked, located) == 0) {
                Record record;
                record.path = located;
                set_place(&record, type, slot, subslot, package);
                print_package(&record);
            }
        });
    }

    // Prints the package of `record`, if its file is there: a package
    // removed while the listing runs is passed over as one removed before.
    // Any other failure is reported.
    void print_package(Record *record)
    {
        const PackageFile file(record->path);
        if (file.status() == kNotThere || file.error() == ENOTDIR) {
            return;
        }
        if (file.status() == kFailure) {
            file.complain();
            status_ = kFailure;
            return;
        }
        if (file.read(&record->entries) != kSuccess ||
            put_record(*record, format_, Scope::whole, custom_, escape_) != kSuccess) {
            status_ = kFailure;
        }
    }

    Format format_;
    const char *custom_;
    ListFilter filter_;
    bool escape_;
    Status status_ = kSuccess;
};

} // namespace

Status run_list(const Request &request)
{
    return Listing(request.format, request.custom, request.filter).run();
}

} // namespace pkginfo
