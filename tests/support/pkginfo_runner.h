// Runs the pkginfo command the build made, as a script would, and collects
// what it prints.  The build names the program and the emulator that runs
// it (qemu-arm for a cross build, else none); the environment variables
// PKGINFO and PKGINFO_EMULATOR, where set, name others (as on a machine the
// tests were copied to).
#ifndef PKG_UTILS_TESTS_PKGINFO_RUNNER_H
#define PKG_UTILS_TESTS_PKGINFO_RUNNER_H

#include <chrono>
#include <string>
#include <vector>

struct CommandResult {
    int status = -1; // the exit status, or -1 if the program did not exit
    std::string out;
    std::string err;
    std::string terminal; // what the terminal showed, if there was one
};

struct RunOptions {
    // As nobody when the tests run as root, else as the tests' own user.
    // Run as nobody, the command is a copy staged in a directory of the
    // process's own that nobody can reach, whatever the checkout's
    // permissions.
    bool unprivileged = false;
    // NAME=value settings added to the environment.
    std::vector<std::string> env;
    // Descriptors to give the program as stdin, stdout and stderr (a file,
    // a terminal, or /dev/full), -1 for /dev/null as stdin and the pipes
    // read into `out` and `err`; a terminal is read back through
    // `terminal_master` into `terminal`.
    int stdin_fd = -1;
    int stdout_fd = -1;
    int stderr_fd = -1;
    int terminal_master = -1;
    // The root directory to run the program in (make_private_root), or the
    // machine's.
    std::string root;
    // Words the command takes before a test's own, such as --root DIR; in
    // run_shell, before the script's.
    std::vector<std::string> command_args;
    // The working directory to run the program in, or the tests'.  A test
    // that names its fixtures relative to it expects the same messages
    // however long the machine's TMPDIR is.
    std::string cwd;
    // How long the program may run, longer than any run of the command
    // takes, under emulation too; then it is killed.
    std::chrono::seconds deadline{20};
    // Where the kernel refuses openat2, with this errno (ENOSYS or EPERM),
    // or 0 for none refused; see why_openat2_cannot_be_refused().
    int openat2_refused = 0;
};

// Runs the command with `args`.  The program runs in a process group of its
// own, which is killed when it ends or its deadline passes, so that nothing
// it started outlives it; and it is killed if the test's process dies.
CommandResult run_pkginfo(const std::vector<std::string> &args, const RunOptions &options = {});

// Why the command cannot run unprivileged on the file `path` (nobody can
// reach neither the staged command nor `path`), or the empty string.
std::string why_no_unprivileged_run(const std::string &path);

// Skips the test, with the reason, where the command cannot run
// unprivileged on `path`.
#define REQUIRE_UNPRIVILEGED_RUN_ON(path)                                                                              \
    do {                                                                                                               \
        const std::string why_no_run_ = why_no_unprivileged_run(path);                                                 \
        if (!why_no_run_.empty()) {                                                                                    \
            GTEST_SKIP() << why_no_run_;                                                                               \
        }                                                                                                              \
    } while (false)

// Why the command cannot be run where the kernel refuses openat2 (under
// an emulator, which would take the filter for its own, or where no
// seccomp filter can be installed), or the empty string.
std::string why_openat2_cannot_be_refused();

// The options that run the command as nobody, in the directory `cwd` if
// one is given.
RunOptions as_nobody(const std::string &cwd = "");

// Runs `script` with the shell `shell` (an argv, such as {"sh"} or
// {"busybox", "ash"}), with `pkginfo` a shell function that runs the
// command, in the root directory `root` if one is given.
CommandResult run_shell(const std::vector<std::string> &shell, const std::string &script, const std::string &root = "");
// The same, as `options` say.
CommandResult run_shell(const std::vector<std::string> &shell, const std::string &script, const RunOptions &options);

// `text` as one word for sh, in single quotes.
std::string sh_quoted(const std::string &text);

// The shells scripts on the cards and hosts use, as run_shell takes them:
// sh, and busybox's ash where there is a busybox.
std::vector<std::vector<std::string>> shells();
std::string shell_name(const std::vector<std::string> &shell);
// For the end of a test that ran its scripts in shells(): skips it, with
// the reason, where busybox's ash was not among them.
#define SKIP_UNLESS_BUSYBOX_RAN()                                                                                      \
    do {                                                                                                               \
        if (shells().size() < 2) {                                                                                     \
            GTEST_SKIP() << "no busybox here: checked with sh alone, not with busybox's ash";                          \
        }                                                                                                              \
    } while (false)

// The bytes of `bytes` in hex, so that a difference in them shows.
std::string hex(const std::string &bytes);

#endif
