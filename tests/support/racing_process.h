// Work that races the command, such as a writer renaming files under it,
// run in a child process rather than a thread: the test process keeps a
// single thread, so the runner's fork of the command is always safe.
#ifndef PKG_UTILS_TESTS_RACING_PROCESS_H
#define PKG_UTILS_TESTS_RACING_PROCESS_H

#include <functional>
#include <sys/types.h>

class RacingProcess {
  public:
    // Forks a child that calls `turn` over and over until this object is
    // destroyed; the child shares the test's mount namespace and files.
    explicit RacingProcess(const std::function<void()> &turn);
    RacingProcess(const RacingProcess &) = delete;
    RacingProcess &operator=(const RacingProcess &) = delete;
    // Kills the child and reaps it.
    ~RacingProcess();

    // False if the child could not be started.
    bool running() const { return child_ > 0; }

  private:
    pid_t child_;
};

#endif
