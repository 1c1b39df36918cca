// Only the first 255 bytes of a line, its line feed included, are examined.
#include "reader_tables.h"

class LineLimit : public testing::TestWithParam<ReaderCase> {};

TEST_P(LineLimit, ExaminesOnlyTheStartOfEachLine)
{
    expect_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, LineLimit, testing::ValuesIn(kLineLimitCases), case_label);
