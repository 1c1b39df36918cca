/*
 * Runs a function over and over in a forked child, which the destructor kills and reaps.
 */
#include "racing_process.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

RacingProcess::RacingProcess(const std::function<void()> &turn)
{
    // Taken before the fork, so the child can tell whether its parent died before prctl took
    // effect.
    const pid_t parent = getpid();
    child_ = fork();
    if (child_ == 0) {
        // A test that dies must not leave its writer running.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(1);
        }
        for (;;) {
            turn();
        }
    }
}

RacingProcess::~RacingProcess()
{
    // A failed fork leaves -1, and kill(-1) would signal every process within reach.
    if (child_ > 0) {
        kill(child_, SIGKILL);
        int status = 0;
        waitpid(child_, &status, 0);
    }
}
