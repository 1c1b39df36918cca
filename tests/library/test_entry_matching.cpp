// Which lines of a file count as the entry for a key.
#include "reader_tables.h"

class EntryMatching : public testing::TestWithParam<ReaderCase> {};

TEST_P(EntryMatching, FindsExactlyTheFirstEntryLine)
{
    expect_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, EntryMatching, testing::ValuesIn(kEntryMatchingCases), case_label);
