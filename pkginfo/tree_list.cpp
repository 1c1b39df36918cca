#include "tree_list.h"

#include "custom_format.h"

#include "operands.h"
#include "package_file.h"
#include "pkg_utils.h"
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
        if (format_ == Format::people) {
            row("TYPE", "SLOT", "SUBSLOT", "PACKAGE", "NAME", "VERSION", "CARD TYPES");
        }
        // The boot packages' file, /.pkginfo, belongs to no card: it is
        // listed only when the whole tree is, and first, as it sorts
        // before every path below /tmp/sw.
        if (filter_.card_type < 0) {
            PathBuffer boot;
            pkg_get_pkginfo_path(PKG_CARD_RP, 0, 0, "rp_boot", boot, sizeof boot);
            print_package(Record{boot, nullptr, nullptr, nullptr, nullptr, nullptr});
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
            walk_packages(type, dir, slot_name, slot, subslot_name, subslot);
        });
    }

    void walk_packages(int type, const char *slot_dir, const char *slot_name, int slot, const char *subslot_name,
                       int subslot)
    {
        PathBuffer dir;
        if (!format_path(dir, "%s/%s", slot_dir, subslot_name)) {
            return;
        }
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
                print_package(Record{located, kCardTypeNames[type], slot_name, subslot_name, package, nullptr});
            }
        });
    }

    // Prints the package `found`, if its file is there: a package removed
    // while the listing runs is passed over as one removed before.  Any
    // other failure is reported.
    void print_package(Record found)
    {
        const PackageFile file(found.path);
        if (file.status() == kNotThere || file.error() == ENOTDIR) {
            return;
        }
        if (file.status() == kFailure) {
            file.complain();
            status_ = kFailure;
            return;
        }
        Entries entries{};
        if (file.read(&entries) != kSuccess) {
            status_ = kFailure;
            return;
        }
        found.entries = &entries;
        switch (format_) {
        case Format::json:
            print_json(found);
            break;
        case Format::shell:
            print_shell(found);
            break;
        case Format::people:
            print_row(found);
            break;
        case Format::custom:
            if (put_formatted(custom_, found, escape_, stdout) != kSuccess) {
                status_ = kFailure;
            }
            break;
        }
    }

    void print_json(const Record &found) const
    {
        const auto string_or_null = [this](const char *key, const char *text, bool found_text) {
            std::printf(",\"%s\":", key);
            if (found_text) {
                put_json_string(text, escape_, stdout);
            } else {
                std::fputs("null", stdout);
            }
        };
        std::fputs("{\"path\":", stdout);
        put_json_string(found.path, escape_, stdout);
        string_or_null("type", found.type, found.type != nullptr);
        // Numbers as the directory names give them, which are decimal ints.
        std::printf(",\"slot\":%s,\"subslot\":%s", found.slot != nullptr ? found.slot : "null",
                    found.subslot != nullptr ? found.subslot : "null");
        string_or_null("package", found.package, found.package != nullptr);
        for (std::size_t i = 0; i < 3; ++i) {
            string_or_null(kEntryKinds[i].field, found.entries->values[i], found.entries->found[i]);
        }
        std::fputs("}\n", stdout);
    }

    // One line of assignments, the empty string for what is not there; a
    // path with a line feed cannot be one line, and is left out.
    void print_shell(const Record &found)
    {
        if (std::strchr(found.path, '\n') != nullptr) {
            complain("%s: a line feed in the path, which the shell form cannot put on one line", found.path);
            status_ = kFailure;
            return;
        }
        const auto value = [](const char *text) { return text != nullptr ? text : ""; };
        const auto entry = [&found](std::size_t i) { return found.entries->found[i] ? found.entries->values[i] : ""; };
        const struct {
            const char *variable;
            const char *text;
        } fields[] = {{"path", found.path},
                      {"type", value(found.type)},
                      {"slot", value(found.slot)},
                      {"subslot", value(found.subslot)},
                      {"package", value(found.package)},
                      {kEntryKinds[0].field, entry(0)},
                      {kEntryKinds[1].field, entry(1)},
                      {kEntryKinds[2].field, entry(2)}};
        for (const auto &field : fields) {
            put_shell_assignment(field.variable, field.text, escape_, &field == std::end(fields) - 1 ? '\n' : ' ',
                                 stdout);
        }
    }

    void print_row(const Record &found) const
    {
        const char *dash = "-";
        const auto value = [&](std::size_t i) { return found.entries->found[i] ? found.entries->values[i] : dash; };
        row(found.type != nullptr ? found.type : dash, found.slot != nullptr ? found.slot : dash,
            found.subslot != nullptr ? found.subslot : dash, found.package != nullptr ? found.package : found.path,
            value(0), value(1), value(2));
    }

    // One row for people, its columns aligned as long as values fit them
    // (any int fits the numbers'), with no blanks after its last value.
    void row(const char *type, const char *slot, const char *subslot, const char *package, const char *name,
             const char *version, const char *card_types) const
    {
        const struct {
            const char *text;
            std::size_t width;
        } columns[] = {{type, 7}, {slot, 11}, {subslot, 11}, {package, 20}, {name, 20}, {version, 16}, {card_types, 0}};
        std::size_t last = std::size(columns) - 1;
        while (last > 0 && *columns[last].text == '\0') {
            --last;
        }
        for (std::size_t i = 0; i <= last; ++i) {
            put_for_people(columns[i].text, escape_, stdout);
            if (i < last) {
                const std::size_t length = std::strlen(columns[i].text);
                const std::size_t width = columns[i].width;
                std::printf("%*s", static_cast<int>(length < width ? width - length + 2 : 2), "");
            }
        }
        std::fputc('\n', stdout);
    }

    Format format_;
    const char *custom_;
    ListFilter filter_;
    bool escape_;
    Status status_ = kSuccess;
};

} // namespace

Status print_list(Format format, const char *custom, const ListFilter &filter)
{
    return Listing(format, custom, filter).run();
}

} // namespace pkginfo
