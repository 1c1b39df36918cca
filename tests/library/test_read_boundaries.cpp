// Entry lines across the edges of the read buffer: where the first and the
// second refill happen, and where a line's examined start ends at the
// buffer's end.
#include "reader_tables.h"

class ReadBoundaries : public testing::TestWithParam<BoundaryGroup> {};

TEST_P(ReadBoundaries, EntryFoundWhereverItStarts)
{
    for (const ReaderCase &c : boundary_cases(GetParam())) {
        SCOPED_TRACE(c.label);
        expect_case(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, ReadBoundaries, testing::ValuesIn(boundary_groups()),
                         [](const testing::TestParamInfo<BoundaryGroup> &param) {
                             return boundary_group_name(param.param);
                         });
