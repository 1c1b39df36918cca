// The ordering of package versions that dpkg and opkg use, Debian Policy's:
// epoch, then upstream version, then revision, each compared as runs of
// non-digits (where ~ sorts before everything, even the end, and letters
// before the other characters) and runs of digits (as numbers).
#ifndef PKGINFO_VERSION_ORDER_H
#define PKGINFO_VERSION_ORDER_H

#include "status.h"
#include "subcommand.h"

#include <cstddef>

namespace pkginfo {

// A version taken apart: [EPOCH:]UPSTREAM[-REVISION], or none (`empty`).
struct Version {
    bool empty;
    long epoch;
    const char *upstream;
    std::size_t upstream_length;
    const char *revision;
    std::size_t revision_length;
};

// How well a version is formed, as dpkg judges it: refused, or accepted
// with a warning, each with the reason in `why`.
enum class VersionSyntax { good, warned, refused };

// Takes `text` apart into `version` as dpkg does: the empty string (and
// dpkg's "<unknown>") is no version, which sorts before every other.
// `why` receives the reason for anything but good.
VersionSyntax parse_version(const char *text, Version *version, const char **why);

// Less than, equal to or greater than 0 as `a` sorts before, with or after
// `b`: by epoch, upstream version and revision; no version before all.
int compare_versions(const Version &a, const Version &b);

// A relation between two versions, as dpkg --compare-versions names it.
struct Relation {
    const char *name;
    bool holds[3];   // where V1 sorts before, with or after V2
    bool empty_last; // no version sorts after every other, not before
    bool obsolete;   // dpkg warns of it
};

// The relation named `name`, or null.
const Relation *relation_named(const char *name);

// Whether `relation` holds between `a` and `b`.
bool relation_holds(const Relation &relation, const Version &a, const Version &b);

// `pkginfo compare-versions V1 OP V2`: whether the relation OP holds
// between the versions, as in dpkg's --compare-versions: kSuccess where it
// does, kDoesNotHold where it does not; a version dpkg refuses, or another
// OP, is reported, and kFailure.
Status run_compare_versions(const Request &request);

} // namespace pkginfo

#endif
