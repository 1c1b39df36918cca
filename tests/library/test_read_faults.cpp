// Reads that come back short, interrupted or failing: every reader table
// again, through a stand-in for read().
#include "fixture_dir.h"
#include "read_faults.h"
#include "reader.h"
#include "reader_model.h"
#include "reader_tables.h"

#include <cerrno>
#include <tuple>

namespace {

struct FaultMode {
    const char *label;
    ReadFault fault;
    // Where reads start failing with EIO for a case's file, npos for never.
    std::size_t (*eio_at)(const ModelResult &model);
};

const FaultMode kModes[] = {
    {"one_byte_reads", ReadFault::one_byte, nullptr},
    {"eintr_every_other_read", ReadFault::eintr_every_other, nullptr},
    {"eio_at_once", ReadFault::fail_after, [](const ModelResult &) { return std::size_t{0}; }},
    {"fail_after_1_byte", ReadFault::fail_after, [](const ModelResult &) { return std::size_t{1}; }},
    {"fail_after_100_bytes", ReadFault::fail_after, [](const ModelResult &) { return std::size_t{100}; }},
    {"eio_at_first_refill", ReadFault::fail_after, [](const ModelResult &) { return pkg_reader::kReadBufferSize; }},
    {"eio_just_before_entry", ReadFault::fail_after, [](const ModelResult &m) { return m.entry_at; }},
};

const char *key_of(Reader reader)
{
    return reader == pkg_get_name ? "Name" : reader == pkg_get_version ? ".Version" : ".CardTypes";
}

std::ostream &operator<<(std::ostream &out, const FaultMode &mode)
{
    return out << mode.label;
}

} // namespace

TEST(ReadFaults, TheLibrarysReadsComeThroughTheStandIn)
{
    const FixtureDir dir;
    const std::string path = dir.write(".pkginfo", "Name: core\n");
    read_faults_arm(ReadFault::none);
    const ReadResult got = read_entry(pkg_get_name, path);
    EXPECT_GE(read_faults_disarm(), 1U);
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.value, "core");
}

// Short and interrupted reads change nothing.  A read error gives ENOENT
// and the empty string unless it comes only after the reader has all of
// the entry line it needs.
class ReadFaultTables : public testing::TestWithParam<std::tuple<FaultMode, ReaderTable>> {};

TEST_P(ReadFaultTables, SameResultsOrEnoentBeforeTheEntryIsWhole)
{
    const auto &[mode, table] = GetParam();
    const FixtureDir dir;
    for (const ReaderCase &c : table.cases) {
        SCOPED_TRACE(c.label);
        const ModelResult model = model_read(c.contents, key_of(c.reader), 1024);
        ASSERT_EQ(model.code, c.code) << "the model and the table disagree";
        const std::size_t eio_at = mode.eio_at != nullptr ? mode.eio_at(model) : std::string::npos;
        // A file shorter than where reads would fail ends first.
        const bool ends_first = c.contents.size() < eio_at;
        const bool whole = ends_first || (c.code == 0 && model.decided_at <= eio_at);
        const std::string path = dir.write(".pkginfo", c.contents);

        read_faults_arm(mode.fault, eio_at);
        const ReadResult got = read_entry(c.reader, path);
        read_faults_disarm();
        EXPECT_EQ(got.code, whole ? c.code : ENOENT);
        EXPECT_EQ(got.value, whole ? c.value : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadFaultTables,
                         testing::Combine(testing::ValuesIn(kModes), testing::ValuesIn(all_reader_tables())),
                         [](const testing::TestParamInfo<ReadFaultTables::ParamType> &param) {
                             return std::string(std::get<0>(param.param).label) + "_" + std::get<1>(param.param).label;
                         });
