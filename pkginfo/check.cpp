#include "check.h"

#include "check_report.h"
#include "entries.h"
#include "file_check.h"
#include "package_file.h"
#include "pkg_utils.h"
#include "quoting.h"
#include "tree_walk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pkginfo {

namespace {

// The finding of a refusal to read a file.
Finding refusal_finding(PackageFile::Refusal refusal)
{
    switch (refusal) {
    case PackageFile::Refusal::not_regular:
        return Finding::not_a_regular_file;
    case PackageFile::Refusal::too_large:
        return Finding::too_large;
    case PackageFile::Refusal::standard_stream:
        return Finding::standard_stream;
    case PackageFile::Refusal::cannot_open:
    case PackageFile::Refusal::none:
        break;
    }
    return Finding::cannot_read;
}

// Reads the file `file` once and checks it; false where it could not be
// read, else its entries in `entries`.
bool check_file(const PackageFile &file, Report &report, CheckedEntries *entries)
{
    if (file.status() != kSuccess) {
        report.add(file.path(), kNowhere, refusal_finding(file.refusal()), {file.reason()});
        return false;
    }
    // Touched only as far as a file reaches.
    static char contents[kFileLimit + 1];
    std::size_t length = 0;
    const int error = file.read_all(contents, &length);
    if (error == EFBIG) {
        report.add(file.path(), kNowhere, Finding::too_large, {kTooLarge});
    } else if (error != 0) {
        report.add(file.path(), kNowhere, Finding::cannot_read, {std::strerror(error)});
    } else {
        check_contents(contents, length, file.path(), report, entries);
    }
    return error == 0;
}

// Whether the card-type names in `card_types`, separated by blanks or
// commas, hold `type`.
bool declares(const char *card_types, const char *type)
{
    const std::size_t length = std::strlen(type);
    for (const char *word = card_types; *word != '\0';) {
        word += std::strspn(word, " \t,");
        const std::size_t word_length = std::strcspn(word, " \t,");
        if (word_length == length && std::memcmp(word, type, length) == 0) {
            return true;
        }
        word += word_length;
    }
    return false;
}

// The packages of the tree, and what a listing passes over.
class TreeCheck final : public TreeWalk {
  public:
    TreeCheck(const Request &request, Report &report) : TreeWalk(request.filter), report_(report) {}

    std::size_t files() const { return files_; }

  private:
    void package(Record *record, const char *path, const FileAt &at) override
    {
        const PackageFile file(at);
        record->path = file.path();
        if (path == nullptr) {
            // The boot packages' file is there or not.
            if (file.status() != kNotThere) {
                ++files_;
                CheckedEntries entries{};
                check_file(file, report_, &entries);
            }
            return;
        }
        if (file.status() != kNotThere && file.error() != ENOTDIR) {
            ++files_;
            package_file(*record, path, file);
            return;
        }
        // Not where the walk found its package: its directory, below the
        // subslot's, which the walk holds, tells whether the package was
        // removed whole since it was listed (passed over, however it is
        // renamed meanwhile) or is there without its file.
        PathBuffer shown;
        const int dir = open_in_root(at.dir, record->package, O_RDONLY | O_DIRECTORY, shown);
        if (dir < 0 && errno == ENOENT) {
            return;
        }
        ++files_;
        if (dir < 0) {
            if (errno == ENOTDIR) {
                off_layout(path, "a file where the layout has a package's directory");
            } else {
                report_.add(path, kNowhere, Finding::cannot_read, {std::strerror(errno)});
            }
            return;
        }
        const PackageFile again(FileAt{TreeDir{dir, shown, at.dir.in_image}, pkg_layout::kTail});
        record->path = again.path();
        if (again.status() == kNotThere) {
            report_.add(again.path(), kNowhere, Finding::missing_file, {"a package's directory without its file"});
        } else if (again.error() == ENOTDIR) {
            off_layout(path, "a file where the layout has the package's mount directory");
        } else {
            package_file(*record, path, again);
        }
        close(dir);
    }

    // The file of the package of `record`, whose directory is `path`.
    void package_file(const Record &record, const char *path, const PackageFile &file)
    {
        if (has_control_byte(record.package, std::strlen(record.package))) {
            report_.add(path, kNowhere, Finding::unprintable_name,
                        {"the package's name holds a control character: list --format leaves it out, and "
                         "list --shell too where it is a line feed"});
        }
        CheckedEntries entries{};
        if (check_file(file, report_, &entries)) {
            placed(record, entries);
        }
    }

    // What the entries of a package in the tree say of its place, as each
    // entry's rule has it.
    void placed(const Record &record, const CheckedEntries &entries)
    {
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            const char *value = entries.values[i];
            if (entries.lines[i] == 0 || *value == '\0') {
                continue;
            }
            const Place at = {entries.lines[i], entries.columns[i]};
            const char *key = kEntryKinds[i].key;
            switch (kEntryKinds[i].place) {
            case PlaceRule::none:
                break;
            case PlaceRule::names_package:
                if (std::strcmp(value, record.package) != 0) {
                    report_.add(record.path, at, Finding::name_mismatch,
                                {"the ", key, " ", quoted(value), " is not the name of the package's directory, ",
                                 quoted(record.package)});
                }
                break;
            case PlaceRule::declares_card_type:
                // A card of the unnamed type has no name to declare.
                if (std::strcmp(record.type, kCardTypeNames[PKG_CARD_UNNAMED]) != 0 && !declares(value, record.type)) {
                    report_.add(record.path, at, Finding::card_type_undeclared,
                                {"the ", key, " ", quoted(value), " do not name ", record.type,
                                 ", the card type the package is installed under"});
                }
                break;
            }
        }
    }

    // Passed over, an absent card is neither said nor counted.
    void absent_card(const char *card, const char *dir, const char *tree) override
    {
        if (!report_.ignores(Finding::absent_card)) {
            TreeWalk::absent_card(card, dir, tree);
            report_.add(dir, kNowhere, Finding::absent_card, {"no card ", card, " in ", tree});
        }
    }

    void missing_tree(const char *tree) override
    {
        report_.add(tree, kNowhere, Finding::missing_tree, {"no software tree to check"});
    }

    void unreadable(const char *path, int error) override
    {
        report_.add(path, kNowhere, Finding::cannot_read, {std::strerror(error)});
    }

    void off_layout(const char *path, const char *why) override
    {
        report_.add(path, kNowhere, Finding::off_layout, {why});
    }

    Report &report_;
    std::size_t files_ = 0;
};

} // namespace

Status run_check(const Request &request)
{
    // Names are quoted in findings as messages quote them, by the
    // environment's locale, on a pipe too.
    load_locale();
    Report report(request.format, request.werror, request.ignored);
    std::size_t files = static_cast<std::size_t>(request.file_count);
    Status walked = kSuccess;
    if (request.file_count > 0) {
        for (int i = 0; i < request.file_count; ++i) {
            CheckedEntries entries{};
            check_file(PackageFile(request.files[i]), report, &entries);
        }
    } else {
        TreeCheck tree(request, report);
        walked = tree.walk();
        files = tree.files();
    }
    report.summary(files);
    return report.failed() || walked != kSuccess ? kErrorFound : kSuccess;
}

} // namespace pkginfo
