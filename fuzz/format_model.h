// A deliberately plain model of --format, written from dpkg-query's format
// language as pkginfo(1) gives it: text runs with their escapes, and
// ${field} or ${field;width} of a record's fields.
#ifndef PKG_UTILS_FUZZ_FORMAT_MODEL_H
#define PKG_UTILS_FUZZ_FORMAT_MODEL_H

#include <array>
#include <string>
#include <vector>

// The fields, in the order of pkginfo(1).
inline const std::array<std::string, 8> kModelFields = {"path",    "type", "slot",    "subslot",
                                                        "package", "name", "version", "card_types"};

enum class ModelFault { none, empty, unclosed, unknown_field, bad_width, too_large };

struct ModelNode {
    bool field;
    std::string text; // a text run's bytes, or the field's name
    long width;       // negative: left-aligned
};

// `format` read into `nodes`: the fault of the first thing that cannot be
// read, or none.
ModelFault model_parse(const std::string &format, std::vector<ModelNode> *nodes);

// What `nodes` print of a record whose fields hold `values` (by name, "" for
// what is not there), with `escape` as on a terminal of the C locale; false
// where a printed field holds a control byte, which nothing may print.  Each
// byte of `out` written by the format itself, not by a field, is marked in
// `literal`.
bool model_print(const std::vector<ModelNode> &nodes, const std::array<std::string, 8> &values, bool escape,
                 std::string *out, std::vector<bool> *literal);

#endif
