// A FIFO fed a few bytes at a time reads as the file would: the tables of
// behaviours again, through pipes.  (Short reads at every offset are the
// read fault tests' part.)
#include "fixture_dir.h"
#include "reader_tables.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// Writes `contents` into the FIFO at `path` in writes of `chunk` bytes,
// stopping early if the reader has closed its end.
void feed(const std::string &path, const std::string &contents, std::size_t chunk)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (std::size_t at = 0; at < contents.size(); at += chunk) {
        const std::size_t length = std::min(chunk, contents.size() - at);
        if (write(fd, contents.data() + at, length) != static_cast<ssize_t>(length)) {
            break; // EPIPE: the reader found what it wanted
        }
    }
    close(fd);
}

} // namespace

class Pipes : public testing::TestWithParam<std::tuple<std::size_t, ReaderTable>> {
  protected:
    // A reader that stops early must not kill the writer.
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }
};

TEST_P(Pipes, SameResultsAsTheFile)
{
    const auto &[chunk, table] = GetParam();
    const FixtureDir dir;
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const ReaderCase &c : table.cases) {
        SCOPED_TRACE(c.label);
        std::thread writer(feed, fifo, c.contents, chunk);
        const ReadResult got = read_entry(c.reader, fifo);
        writer.join();
        EXPECT_EQ(got.code, c.code);
        EXPECT_EQ(got.value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, Pipes,
                         testing::Combine(testing::Values(std::size_t{1}, std::size_t{3}, std::size_t{7}),
                                          testing::ValuesIn(behaviour_tables())),
                         [](const testing::TestParamInfo<Pipes::ParamType> &param) {
                             return "writes_of_" + std::to_string(std::get<0>(param.param)) + "_" +
                                    std::get<1>(param.param).label;
                         });
