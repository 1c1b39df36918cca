// Fuzz target for check: any file bytes, as a FILE operand.  Every finding
// is one line, at a line and column the file has.  A missing entry is found exactly
// where the library's reader gives ENOENT for it; a bad version exactly
// where dpkg's own parseversion refuses the value the reader gives, a
// version warning where it warns of it; and the value such a finding
// quotes is the reader's.
//   input: the file's bytes
#include "check.h"
#include "dpkg_oracle.h"
#include "pkg_utils.h"
#include "scratch_file.h"
#include "text_models.h"
#include "written.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void mismatch(const char *what, const std::string &line)
{
    std::fprintf(stderr, "fuzz_check: %s: %s\n", what, line.c_str());
    std::abort();
}

struct Finding {
    std::size_t line;
    std::size_t column;
    std::string severity;
    std::string text;
    std::string code;
};

// A line of check's output, FILE:LINE:COLUMN: severity: text [code];
// false where it is none.
bool parse_finding(const std::string &line, const std::string &path, Finding *finding)
{
    if (line.compare(0, path.size() + 1, path + ":") != 0 || line.size() < path.size() + 2 || line.back() != ']') {
        return false;
    }
    char *end = nullptr;
    finding->line = std::strtoul(line.c_str() + path.size() + 1, &end, 10);
    if (*end != ':') {
        return false;
    }
    finding->column = std::strtoul(end + 1, &end, 10);
    std::string rest(end);
    for (const char *severity : {"error", "warning"}) {
        const std::string lead = std::string(": ") + severity + ": ";
        if (rest.compare(0, lead.size(), lead) == 0) {
            finding->severity = severity;
            rest.erase(0, lead.size());
        }
    }
    const std::size_t open = rest.rfind(" [");
    if (finding->severity.empty() || open == std::string::npos) {
        return false;
    }
    finding->text = rest.substr(0, open);
    finding->code = rest.substr(open + 2, rest.size() - open - 3);
    return true;
}

// What run_check writes to stdout for the file `path`, and its status.
std::string checked(const char *path, pkginfo::Status *status)
{
    char *files[] = {const_cast<char *>(path)};
    pkginfo::Request request;
    request.files = files;
    request.file_count = 1;
    return written([&](std::FILE *out) {
        std::FILE *const standard_output = stdout;
        stdout = out;
        *status = pkginfo::run_check(request);
        stdout = standard_output;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t length)
{
    // Findings quote names as in the environment's locale: the C locale's.
    setenv("LC_ALL", "C", 1);
    const std::string path = write_scratch(data, length);
    pkginfo::Status status = pkginfo::kSuccess;
    const std::string out = checked(path.c_str(), &status);

    // The length of each line, its line feed left out; an empty file has
    // one empty line for findings about the whole of it.
    std::vector<std::size_t> lines(1, 0);
    for (std::size_t i = 0; i < length; ++i) {
        if (data[i] == '\n' && i + 1 < length) {
            lines.push_back(0);
        } else if (data[i] != '\n') {
            ++lines.back();
        }
    }
    std::vector<Finding> findings;
    bool error = false;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        if (end == std::string::npos) {
            mismatch("output that does not end in a line feed", out.substr(at));
        }
        const std::string line = out.substr(at, end - at);
        Finding finding;
        if (!parse_finding(line, path, &finding)) {
            mismatch("a line that is no finding", line);
        }
        if (finding.line < 1 || finding.line > lines.size() || finding.column < 1 ||
            finding.column > lines[finding.line - 1] + 1) {
            mismatch("a finding at a place the file does not have", line);
        }
        error = error || finding.severity == "error";
        findings.push_back(finding);
        at = end + 1;
    }
    if ((status != pkginfo::kSuccess) != error) {
        mismatch("the status", out);
    }

    const struct {
        const char *key;
        int (*read)(const char *, char *, size_t);
    } readers[] = {{"Name", pkg_get_name}, {".Version", pkg_get_version}, {".CardTypes", pkg_get_card_types}};
    for (const auto &reader : readers) {
        char value[256];
        const int code = reader.read(path.c_str(), value, sizeof value);
        const std::string missing = std::string("no ") + reader.key + " entry";
        bool found_missing = false;
        for (const Finding &finding : findings) {
            found_missing = found_missing || (finding.code == "missing-entry" && finding.text == missing);
        }
        if (found_missing != (code == ENOENT)) {
            mismatch(found_missing ? "a missing entry the reader finds" : "an entry the reader misses, not found",
                     reader.key);
        }
        if (std::strcmp(reader.key, ".Version") != 0) {
            continue;
        }
        const DpkgVersion version = code == 0 ? dpkg_parse(value) : DpkgVersion{};
        for (const char *kind : {"bad-version", "version-warning"}) {
            const bool refusal = std::strcmp(kind, "bad-version") == 0;
            const bool expected =
                code == 0 && version.syntax == (refusal ? DpkgVersion::Syntax::refused : DpkgVersion::Syntax::warned);
            bool reported = false;
            for (const Finding &finding : findings) {
                if (finding.code != kind) {
                    continue;
                }
                reported = true;
                std::size_t at = 0;
                std::string quoted;
                if (!model_shell_word(finding.text, &at, &quoted) || quoted != value) {
                    mismatch("a version finding that quotes another value than the reader's", finding.text);
                }
            }
            if (reported != expected) {
                mismatch(expected ? "a version dpkg judges so, not found" : "a version dpkg does not judge so, found",
                         kind);
            }
        }
    }
    return 0;
}
