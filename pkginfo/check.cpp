#include "check.h"

#include "entries.h"
#include "output_forms.h"
#include "package_file.h"
#include "reader.h"
#include "text_output.h"
#include "tree_walk.h"
#include "version_order.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pkginfo {

namespace {

enum class Severity { error, warning };

// A finding's text, composed in a buffer of its own, what comes from a
// file quoted as the command's messages quote it.
class Text {
  public:
    Text() : out_(fmemopen(buffer_, sizeof buffer_, "w")) {}
    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;
    ~Text()
    {
        if (out_ != nullptr) {
            std::fclose(out_);
        }
    }

    Text &words(const char *words)
    {
        if (out_ != nullptr) {
            std::fputs(words, out_);
        }
        return *this;
    }

    // Bytes from a file, quoted; a NUL among them ends them.
    Text &quoted(const char *bytes, std::size_t length)
    {
        char copy[kLineCopy];
        const std::size_t kept = std::min(length, sizeof copy - 1);
        std::memcpy(copy, bytes, kept);
        copy[kept] = '\0';
        if (out_ != nullptr) {
            put_name(copy, true, out_);
        }
        return *this;
    }

    Text &number(std::size_t number)
    {
        if (out_ != nullptr) {
            std::fprintf(out_, "%zu", number);
        }
        return *this;
    }

    const char *text()
    {
        if (out_ != nullptr) {
            std::fflush(out_);
        }
        return buffer_;
    }

  private:
    // A line's examined bytes, and then some, are quoted whole.
    static constexpr std::size_t kLineCopy = 512;
    char buffer_[4 * kLineCopy + 256] = "";
    std::FILE *out_;
};

// The findings, each written as it is made: a line, or a JSON object.
class Report {
  public:
    Report(Format format, bool werror) : json_(format == Format::json), werror_(werror) {}

    // A finding about `path`, at `line` (0 where no line applies).
    void add(const char *path, std::size_t line, Severity severity, const char *code, const char *text)
    {
        const char *said = severity == Severity::error ? "error" : "warning";
        (severity == Severity::error ? errors_ : warnings_) += 1;
        if (json_) {
            std::fputs("{\"path\":", stdout);
            put_json_string(path, escape_, stdout);
            if (line > 0) {
                std::printf(",\"line\":%zu", line);
            } else {
                std::fputs(",\"line\":null", stdout);
            }
            std::printf(",\"severity\":\"%s\",\"code\":\"%s\",\"text\":", said, code);
            put_json_string(text, escape_, stdout);
            std::fputs("}\n", stdout);
            return;
        }
        put_name(path, false, stdout);
        if (line > 0) {
            std::printf(":%zu", line);
        }
        std::printf(": %s: %s\n", said, text);
    }

    // Whether the check fails: an error, or with --werror any finding.
    bool failed() const { return errors_ > 0 || (werror_ && warnings_ > 0); }

    // The count of findings in `files` files, to stderr.
    void summary(std::size_t files) const
    {
        char counts[128];
        std::snprintf(counts, sizeof counts, "%zu error%s and %zu warning%s in %zu files", errors_,
                      errors_ == 1 ? "" : "s", warnings_, warnings_ == 1 ? "" : "s", files);
        complain("%s", nullptr, counts);
    }

  private:
    bool json_;
    bool werror_;
    const bool escape_ = escapes_output();
    std::size_t errors_ = 0;
    std::size_t warnings_ = 0;
};

bool is_space(char byte)
{
    return std::isspace(static_cast<unsigned char>(byte)) != 0;
}

bool is_blank(char byte)
{
    return byte == ' ' || byte == '\t';
}

// [begin, end) less the whitespace around it.
void trim(const char **begin, const char **end)
{
    while (*begin != *end && is_space(**begin)) {
        ++*begin;
    }
    while (*end != *begin && is_space((*end)[-1])) {
        --*end;
    }
}

// Whether the `size` bytes at `start` begin with `key` and its colon, as
// an entry line does.
bool begins_entry(const char *start, std::size_t size, const char *key)
{
    const std::size_t length = std::strlen(key);
    return size > length && std::memcmp(start, key, length) == 0 && start[length] == ':';
}

// Whether the `length` bytes at `a` and `b` are the same, letters of
// either case alike.
bool same_letters(const char *a, const char *b, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The findings of one file's bytes, line by line, as the readers take it.
class FileCheck {
  public:
    FileCheck(Report &report, const char *path) : report_(report), path_(path) {}

    void run(const char *data, std::size_t size)
    {
        if (size == 0) {
            report_.add(path_, 0, Severity::error, "empty", "empty");
        }
        std::size_t number = 0;
        for (std::size_t at = 0; at < size;) {
            const char *start = data + at;
            const auto *line_feed = static_cast<const char *>(std::memchr(start, '\n', size - at));
            const std::size_t length = line_feed != nullptr ? static_cast<std::size_t>(line_feed - start) : size - at;
            line(start, length, ++number);
            at += length + (line_feed != nullptr ? 1 : 0);
        }
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            if (first_[i] == 0) {
                Text text;
                report_.add(path_, 0, Severity::error, "missing-entry",
                            text.words("no ").words(kEntryKinds[i].key).words(" entry").text());
            }
        }
    }

  private:
    // A line of `length` bytes, its line feed left out, of which readers
    // examine the first pkg_reader::kLineLimit.
    void line(const char *start, std::size_t length, std::size_t number)
    {
        const std::size_t examined = std::min(length, pkg_reader::kLineLimit);
        bool is_entry = false;
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            if (begins_entry(start, examined, kEntryKinds[i].key)) {
                is_entry = true;
                entry_line(i, start, length, examined, number);
            }
        }
        if (!is_entry) {
            near_miss(start, length, number);
        }
        if (length > examined) {
            past_the_limit(start, length, examined, number);
        }
    }

    // An entry line of key `i`: the first, whose value readers take, or a
    // second, which they never see.
    void entry_line(std::size_t i, const char *start, std::size_t length, std::size_t examined, std::size_t number)
    {
        const char *key = kEntryKinds[i].key;
        if (first_[i] != 0) {
            Text text;
            report_.add(path_, number, Severity::warning, "duplicate-entry",
                        text.words("a second ")
                            .words(key)
                            .words(" entry, which readers never see: the first is on line ")
                            .number(first_[i])
                            .text());
            return;
        }
        first_[i] = number;
        const std::size_t value_at = std::strlen(key) + 1;
        // The value as readers give it: from the examined bytes, up to a
        // NUL, less the whitespace around it.
        char read[pkg_reader::kLineLimit + 1];
        std::memcpy(read, start + value_at, examined - value_at);
        read[examined - value_at] = '\0';
        const char *read_begin = read;
        const char *read_end = read + std::strlen(read);
        trim(&read_begin, &read_end);
        // The value as it was written: the whole rest of the line.
        const char *written_begin = start + value_at;
        const char *written_end = start + length;
        trim(&written_begin, &written_end);
        const auto read_length = static_cast<std::size_t>(read_end - read_begin);
        if (read_length != static_cast<std::size_t>(written_end - written_begin) ||
            std::memcmp(read_begin, written_begin, read_length) != 0) {
            Text text;
            if (std::memchr(start + value_at, '\0', examined - value_at) != nullptr) {
                report_.add(path_, number, Severity::warning, "value-ends-at-nul",
                            text.words("the value of ")
                                .words(key)
                                .words(" ends at a NUL byte: readers see ")
                                .number(read_length)
                                .words(" bytes of it")
                                .text());
            } else {
                report_.add(path_, number, Severity::warning, "value-cut",
                            text.words("the value of ")
                                .words(key)
                                .words(" is cut to ")
                                .number(read_length)
                                .words(" bytes: readers read the first ")
                                .number(pkg_reader::kLineLimit)
                                .words(" bytes of a line, and this one has ")
                                .number(length)
                                .text());
            }
        }
        read[read_end - read] = '\0';
        value(i, read_begin, number);
    }

    // What the readers give for entry `i` holds that a script or dpkg would
    // not take.
    void value(std::size_t i, const char *value, std::size_t number)
    {
        const char *key = kEntryKinds[i].key;
        if (has_control_byte(value, std::strlen(value))) {
            Text text;
            report_.add(path_, number, Severity::warning, "control-character",
                        text.words("the value of ")
                            .words(key)
                            .words(" holds a control character, which --format refuses")
                            .text());
        }
        if (!is_utf8(value)) {
            Text text;
            report_.add(path_, number, Severity::warning, "not-utf8",
                        text.words("the value of ").words(key).words(" is not valid UTF-8").text());
        }
        if (std::strcmp(key, ".Version") == 0) {
            Version version{};
            const char *why = nullptr;
            const VersionSyntax syntax = parse_version(value, &version, &why);
            if (syntax != VersionSyntax::good) {
                const bool refused = syntax == VersionSyntax::refused;
                Text text;
                report_.add(path_, number, refused ? Severity::error : Severity::warning,
                            refused ? "bad-version" : "version-warning",
                            text.quoted(value, std::strlen(value))
                                .words(refused ? " is no version, as dpkg says: " : " is a version dpkg warns of: ")
                                .words(why)
                                .text());
            }
        }
    }

    // A line that is almost an entry: a key of another case or without
    // its dot, a blank before it or before its colon.
    void near_miss(const char *start, std::size_t length, std::size_t number)
    {
        const char *end = start + length;
        const char *c = start;
        while (c != end && is_blank(*c)) {
            ++c;
        }
        const bool indented = c != start;
        const char *word = c;
        while (c != end && *c != ':' && !is_blank(*c)) {
            ++c;
        }
        const char *word_end = c;
        while (c != end && is_blank(*c)) {
            ++c;
        }
        if (c == end || *c != ':' || word == word_end) {
            return;
        }
        const bool spaced = c != word_end;
        const auto word_length = static_cast<std::size_t>(word_end - word);
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            const char *key = kEntryKinds[i].key;
            const char *bare = key[0] == '.' ? key + 1 : nullptr;
            const bool as_key = word_length == std::strlen(key) && same_letters(word, key, word_length);
            const bool dotless =
                bare != nullptr && word_length == std::strlen(bare) && same_letters(word, bare, word_length);
            if (!as_key && !dotless) {
                continue;
            }
            const char *why = indented  ? "a key begins its line"
                              : spaced  ? "the colon follows the key at once"
                              : dotless ? "the key begins with a dot"
                                        : "keys are matched in their case";
            Text text;
            report_.add(path_, number, Severity::warning, "near-miss",
                        text.quoted(start, static_cast<std::size_t>(c - start) + 1)
                            .words(" is no ")
                            .words(key)
                            .words(" entry: ")
                            .words(why)
                            .text());
            return;
        }
    }

    // A key and its colon past the bytes of a line that readers read.
    void past_the_limit(const char *start, std::size_t length, std::size_t examined, std::size_t number)
    {
        for (std::size_t at = examined; at < length; ++at) {
            for (std::size_t i = 0; i < kEntryCount; ++i) {
                const char *key = kEntryKinds[i].key;
                if (begins_entry(start + at, length - at, key)) {
                    Text text;
                    report_.add(path_, number, Severity::warning, "key-past-limit",
                                text.quoted(start + at, std::strlen(key) + 1)
                                    .words(" at byte ")
                                    .number(at + 1)
                                    .words(" is never read: readers read the first ")
                                    .number(pkg_reader::kLineLimit)
                                    .words(" bytes of a line")
                                    .text());
                    return;
                }
            }
        }
    }

    Report &report_;
    const char *path_;
    std::size_t first_[kEntryCount] = {}; // the line of each key's first entry
};

// The code of a refusal to read a file.
const char *refusal_code(PackageFile::Refusal refusal)
{
    switch (refusal) {
    case PackageFile::Refusal::not_regular:
        return "not-a-regular-file";
    case PackageFile::Refusal::too_large:
        return "too-large";
    case PackageFile::Refusal::standard_stream:
        return "standard-stream";
    case PackageFile::Refusal::cannot_open:
    case PackageFile::Refusal::none:
        break;
    }
    return "cannot-read";
}

// Reads the file `file` once and checks it.
void check_file(const PackageFile &file, Report &report)
{
    if (file.status() != kSuccess) {
        report.add(file.path(), 0, Severity::error, refusal_code(file.refusal()), file.reason());
        return;
    }
    // Touched only as far as a file reaches.
    static char contents[kFileLimit + 1];
    std::size_t length = 0;
    const int error = file.read_all(contents, &length);
    if (error == EFBIG) {
        report.add(file.path(), 0, Severity::error, "too-large", kTooLarge);
    } else if (error != 0) {
        report.add(file.path(), 0, Severity::error, "cannot-read", std::strerror(error));
    } else {
        FileCheck(report, file.path()).run(contents, length);
    }
}

// The packages of the tree, and what a listing passes over.
class TreeCheck final : public TreeWalk {
  public:
    TreeCheck(const ListFilter &filter, Report &report) : TreeWalk(filter), report_(report) {}

    std::size_t files() const { return files_; }

  private:
    void package(Record *record) override
    {
        if (record->package == nullptr) {
            // The boot packages' file is there or not.
            const PackageFile file(record->path);
            if (file.status() != kNotThere) {
                ++files_;
                check_file(file, report_);
            }
            return;
        }
        // The package's directory, the path less its mount/.pkginfo, held
        // open, so that its file is looked for in that directory however
        // it is renamed meanwhile: a package removed whole, its directory
        // renamed away, is passed over.
        PathBuffer path;
        const std::size_t length = std::strlen(record->path) - std::strlen("/mount/.pkginfo");
        std::snprintf(path, sizeof path, "%.*s", static_cast<int>(length), record->path);
        const int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 && errno == ENOENT) {
            return;
        }
        ++files_;
        if (dir < 0) {
            if (errno == ENOTDIR) {
                off_layout(path, "a file where the layout has a package's directory");
            } else {
                report_.add(path, 0, Severity::error, "cannot-read", std::strerror(errno));
            }
            return;
        }
        const PackageFile file(dir, "mount/.pkginfo", record->path);
        if (file.status() == kNotThere) {
            report_.add(record->path, 0, Severity::error, "missing-file", "a package's directory without its file");
        } else if (file.error() == ENOTDIR) {
            off_layout(path, "a file where the layout has the package's mount directory");
        } else {
            if (has_control_byte(record->package, std::strlen(record->package))) {
                Text text;
                report_.add(path, 0, Severity::error, "unprintable-name",
                            text.words("the package's name holds a control character: list --format leaves it "
                                       "out, and list --shell too where it is a line feed")
                                .text());
            }
            check_file(file, report_);
        }
        close(dir);
    }

    void unreadable(const char *path, int error) override
    {
        report_.add(path, 0, Severity::error, "cannot-read", std::strerror(error));
    }

    void off_layout(const char *path, const char *why) override
    {
        report_.add(path, 0, Severity::warning, "off-layout", why);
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
    Report report(request.format, request.werror);
    std::size_t files = static_cast<std::size_t>(request.file_count);
    Status walked = kSuccess;
    if (request.file_count > 0) {
        for (int i = 0; i < request.file_count; ++i) {
            check_file(PackageFile(request.files[i]), report);
        }
    } else {
        TreeCheck tree(request.filter, report);
        walked = tree.walk();
        files = tree.files();
    }
    if (files > 1) {
        report.summary(files);
    }
    return report.failed() || walked != kSuccess ? kErrorFound : kSuccess;
}

} // namespace pkginfo
