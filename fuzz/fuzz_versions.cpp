// Fuzz target for compare-versions: any bytes as two versions and a
// relation.  Which versions are refused or warned of, and why, is held
// against dpkg's own parseversion; their order against its
// dpkg_version_compare, reading bytes past ASCII as unsigned, as the cards'
// dpkg does; the verdict of each relation against dpkg's table of them.
//   input: V1 NUL OP NUL V2
#include "dpkg_oracle.h"
#include "version_order.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void mismatch(const char *what, const std::string &a, const std::string &op, const std::string &b)
{
    std::fprintf(stderr, "fuzz_versions: %s differs from dpkg's for '%s' '%s' '%s'\n", what, a.c_str(), op.c_str(),
                 b.c_str());
    std::abort();
}

// dpkg --compare-versions' relations: the verdict where V1 sorts before,
// with or after V2, where only V1 is empty, both are, and only V2 is.
struct DpkgRelation {
    const char *name;
    bool holds[6];
};
constexpr DpkgRelation kDpkgRelations[] = {
    {"le", {true, true, false, true, true, false}},    {"lt", {true, false, false, true, false, false}},
    {"eq", {false, true, false, false, true, false}},  {"ne", {true, false, true, true, false, true}},
    {"ge", {false, true, true, false, true, true}},    {"gt", {false, false, true, false, false, true}},
    {"le-nl", {true, true, false, false, true, true}}, {"lt-nl", {true, false, false, false, false, true}},
    {"ge-nl", {false, true, true, true, true, false}}, {"gt-nl", {false, false, true, true, false, false}},
    {"<", {true, true, false, true, true, false}},     {"<=", {true, true, false, true, true, false}},
    {"<<", {true, false, false, true, false, false}},  {"=", {false, true, false, false, true, false}},
    {">", {false, true, true, false, true, true}},     {">=", {false, true, true, false, true, true}},
    {">>", {false, false, true, false, false, true}},
};

// What compare-versions takes for no version, as dpkg's does.
bool is_no_version(const std::string &text)
{
    return text.empty() || text == "<unknown>";
}

int sign(int order)
{
    return (order > 0 ? 1 : 0) - (order < 0 ? 1 : 0);
}

// The word of `data` from `*at` to the next NUL or the end.
std::string word(const uint8_t *data, std::size_t length, std::size_t *at)
{
    const std::size_t start = *at;
    while (*at < length && data[*at] != 0) {
        ++*at;
    }
    std::string text(reinterpret_cast<const char *>(data) + start, *at - start);
    *at += *at < length ? 1 : 0;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t length)
{
    std::size_t at = 0;
    const std::string words[3] = {word(data, length, &at), word(data, length, &at), word(data, length, &at)};
    const std::string &op = words[1];
    pkginfo::Version versions[2];
    DpkgVersion theirs[2];
    bool refused = false;
    for (int i = 0; i < 2; ++i) {
        const std::string &text = words[i == 0 ? 0 : 2];
        const char *why = nullptr;
        const pkginfo::VersionSyntax syntax = pkginfo::parse_version(text.c_str(), &versions[i], &why);
        if (is_no_version(text)) {
            if (syntax != pkginfo::VersionSyntax::good || !versions[i].empty) {
                mismatch("no version", words[0], op, words[2]);
            }
            continue;
        }
        theirs[i] = dpkg_parse(text);
        const auto expected = theirs[i].syntax == DpkgVersion::Syntax::good     ? pkginfo::VersionSyntax::good
                              : theirs[i].syntax == DpkgVersion::Syntax::warned ? pkginfo::VersionSyntax::warned
                                                                                : pkginfo::VersionSyntax::refused;
        if (syntax != expected || versions[i].empty) {
            mismatch("the syntax", words[0], op, words[2]);
        }
        if (theirs[i].why != why) {
            mismatch("the reason", words[0], op, words[2]);
        }
        refused = refused || syntax == pkginfo::VersionSyntax::refused;
    }
    const pkginfo::Relation *relation = pkginfo::relation_named(op.c_str());
    const DpkgRelation *dpkg_relation = nullptr;
    for (const DpkgRelation &candidate : kDpkgRelations) {
        dpkg_relation = op == candidate.name ? &candidate : dpkg_relation;
    }
    if ((relation == nullptr) != (dpkg_relation == nullptr)) {
        mismatch("the relation", words[0], op, words[2]);
    }
    if (refused) {
        return 0;
    }
    const bool empty[2] = {versions[0].empty, versions[1].empty};
    int outcome = 0;
    if (empty[0] || empty[1]) {
        outcome = empty[0] && empty[1] ? 4 : empty[0] ? 3 : 5;
    } else {
        const int order = sign(dpkg_order(theirs[0], theirs[1]));
        if (sign(pkginfo::compare_versions(versions[0], versions[1])) != order) {
            mismatch("the order", words[0], op, words[2]);
        }
        outcome = order + 1;
    }
    if (relation != nullptr &&
        pkginfo::relation_holds(*relation, versions[0], versions[1]) != dpkg_relation->holds[outcome]) {
        mismatch("the verdict", words[0], op, words[2]);
    }
    return 0;
}
