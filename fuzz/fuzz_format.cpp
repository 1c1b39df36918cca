// Fuzz target for --format: any format and any record.  What is refused,
// and the output of what is not, are held against a plain model of
// dpkg-query's format language; every control byte of the output was
// written by the format itself, never by a field's value, so that no byte
// of a record splits or forges a row.
//   input: [which fields are there] FORMAT NUL PATH NUL TYPE NUL SLOT NUL
//          SUBSLOT NUL PACKAGE NUL NAME NUL VERSION NUL CARD_TYPES
#include "custom_format.h"
#include "format_model.h"
#include "record.h"
#include "written.h"

#include <bsd/string.h>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void mismatch(const char *what, const std::string &format)
{
    std::fprintf(stderr, "fuzz_format: %s differs from the model for the format '%s'\n", what, format.c_str());
    std::abort();
}

// The model's fault for the reason read_custom_format gives.
ModelFault fault_of(const char *why)
{
    const struct {
        const char *why;
        ModelFault fault;
    } kReasons[] = {
        {"FORMAT may not be empty string", ModelFault::empty},
        {"FORMAT has a '${' that is not closed", ModelFault::unclosed},
        {"FORMAT names no field of a record", ModelFault::unknown_field},
        {"FORMAT gives a width that is no number", ModelFault::bad_width},
        {"FORMAT gives a width too large", ModelFault::too_large},
    };
    for (const auto &reason : kReasons) {
        if (std::strcmp(why, reason.why) == 0) {
            return reason.fault;
        }
    }
    std::fprintf(stderr, "fuzz_format: an unknown reason '%s'\n", why);
    std::abort();
}

// What `put_formatted` writes, and its status; messages go nowhere.
std::string formatted(const pkginfo::CustomFormat &format, const pkginfo::Record &record, bool escape,
                      pkginfo::Status *status)
{
    static std::FILE *nowhere = [] {
        std::FILE *opened = std::fopen("/dev/null", "w");
        std::atexit([] { std::fclose(nowhere); });
        return opened;
    }();
    if (nowhere == nullptr) {
        std::abort();
    }
    return written([&](std::FILE *out) {
        std::FILE *const err = stderr;
        stderr = nowhere;
        *status = pkginfo::put_formatted(format, record, escape, out);
        stderr = err;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t length)
{
    if (length < 1) {
        return 0;
    }
    // Messages load the environment's locale, whose codeset would change
    // what a terminal is shown: the C locale's, as the model has it.
    setenv("LC_ALL", "C", 1);
    const unsigned there = data[0];
    std::vector<std::string> words(9);
    std::size_t word = 0;
    for (std::size_t at = 1; at < length; ++at) {
        if (data[at] == 0 && word + 1 < words.size()) {
            ++word;
        } else if (data[at] != 0) {
            words[word] += static_cast<char>(data[at]);
        }
    }
    const std::string &format = words[0];
    pkginfo::Record record;
    record.path = words[1].c_str();
    record.type = (there & 1U) != 0 ? words[2].c_str() : nullptr;
    strlcpy(record.slot, words[3].c_str(), sizeof record.slot);
    strlcpy(record.subslot, words[4].c_str(), sizeof record.subslot);
    record.package = (there & 2U) != 0 ? words[5].c_str() : nullptr;
    for (std::size_t i = 0; i < pkginfo::kEntryCount; ++i) {
        record.entries.found[i] = (there & (4U << i)) != 0;
        strlcpy(record.entries.values[i], words[6 + i].c_str(), sizeof record.entries.values[i]);
    }
    const bool escape = (there & 0x20U) != 0;

    std::vector<ModelNode> nodes;
    const ModelFault fault = model_parse(format, &nodes);
    char shown[4096];
    const char *detail = nullptr;
    pkginfo::CustomFormat parsed;
    const char *why = pkginfo::read_custom_format(format.c_str(), &parsed, shown, sizeof shown, &detail);
    if ((why == nullptr ? ModelFault::none : fault_of(why)) != fault) {
        mismatch("the refusal", format);
    }
    if (fault != ModelFault::none) {
        return 0;
    }
    // Each field's value as the record gives it, "" for what is not there.
    const bool placed = record.type != nullptr;
    std::array<std::string, 8> values = {record.path, placed ? record.type : "", placed ? record.slot : "",
                                         placed ? record.subslot : "", record.package != nullptr ? record.package : ""};
    for (std::size_t i = 0; i < pkginfo::kEntryCount; ++i) {
        values[5 + i] = record.entries.found[i] ? record.entries.values[i] : "";
    }
    std::string expected;
    std::vector<bool> literal;
    const bool printable = model_print(nodes, values, escape, &expected, &literal);
    pkginfo::Status status = pkginfo::kSuccess;
    const std::string got = formatted(parsed, record, escape, &status);
    if ((status == pkginfo::kSuccess) != printable) {
        mismatch("the status", format);
    }
    if (got != expected) {
        mismatch("the output", format);
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        const auto byte = static_cast<unsigned char>(got[i]);
        if ((byte < 0x20 || byte == 0x7f) && !literal[i]) {
            mismatch("a control byte of a field's", format);
        }
    }
    return 0;
}
