#include "pkginfo_runner.h"

#include "files.h"
#include "fixture_dir.h"
#include "unprivileged.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The environment's setting of `name` where there is one, even empty,
// else the build's.
std::string setting(const char *name, const char *built)
{
    const char *value = std::getenv(name);
    return value != nullptr ? value : built;
}

// The command the build made, or the one the environment names.
std::string as_built()
{
    return setting("PKGINFO", PKGINFO_BUILT_PROGRAM);
}

void copy_file(const std::string &from, const std::string &to, mode_t mode)
{
    std::ifstream in(from, std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in || !write_file(to, contents) || chmod(to.c_str(), mode) != 0) {
        throw std::runtime_error("cannot stage " + from + " as " + to);
    }
}

// A copy of the command where nobody can reach it, made once and removed
// when the process ends.
const std::string &staged_for_nobody()
{
    static const FixtureDir stage;
    static const std::string staged = [] {
        copy_file(as_built(), stage.path("pkginfo"), 0755);
        return stage.path("pkginfo");
    }();
    return staged;
}

// The path of the command to run.
const std::string &program_for(bool unprivileged)
{
    static const std::string built = as_built();
    return unprivileged && geteuid() == 0 ? staged_for_nobody() : built;
}

// The emulator, if any, and the program: what runs pkginfo.
std::vector<std::string> pkginfo_command(const std::string &program)
{
    std::vector<std::string> command;
    const std::string emulator = setting("PKGINFO_EMULATOR", PKGINFO_BUILT_EMULATOR);
    if (!emulator.empty()) {
        command.push_back(emulator);
    }
    command.push_back(program);
    return command;
}

// Appends everything readable from `fd` to `text`; false at its end.
bool drain(int fd, std::string &text)
{
    char chunk[4096];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
        text.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
    return got < 0 && errno == EINTR;
}

// The number of threads this process runs, or 0 where it cannot tell.
std::size_t thread_count()
{
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return 0;
    }
    std::size_t count = 0;
    while (const dirent *entry = readdir(tasks)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(tasks);
    return count;
}

// `name` as execve takes it: itself where it holds a slash, else the first
// executable of that name on PATH, found before the fork, since a forked
// child may not allocate.
std::string program_path(const std::string &name)
{
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return name;
}

// Whether the environment entry `entry` names a locale setting.
bool sets_locale(const std::string &entry)
{
    return entry.compare(0, 3, "LC_") == 0 || entry.compare(0, 5, "LANG=") == 0 ||
           entry.compare(0, 9, "LANGUAGE=") == 0;
}

// This process's environment with the NAME=value `settings` in place of
// any of the same name, and without the machine's locale: a program the
// tests run is in the POSIX locale unless a test sets another, so that no
// result depends on the locale of the machine the tests run on.
std::vector<std::string> environment_with(const std::vector<std::string> &settings)
{
    std::vector<std::string> env;
    for (char **variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const auto overrides = [&name](const std::string &setting) {
            return setting.compare(0, name.size(), name) == 0;
        };
        if (!sets_locale(entry) && std::none_of(settings.begin(), settings.end(), overrides)) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), settings.begin(), settings.end());
    return env;
}

// Pointers to the words of `words`, null-terminated, as execve takes them.
std::vector<char *> c_strings(std::vector<std::string> &words)
{
    std::vector<char *> pointers;
    for (std::string &word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// A running program and the ends of its output pipes.
struct Spawned {
    pid_t pid;
    int out;
    int err;
};

// Starts `command` as `options` say.  Everything is prepared before the
// fork; the child makes only async-signal-safe calls, and system calls
// without locks, up to execve.
Spawned spawn(const std::vector<std::string> &command, const RunOptions &options)
{
    std::vector<std::string> env = environment_with(options.env);
    std::vector<std::string> args = command;
    const std::string program = program_path(command.front());
    const std::vector<char *> argv = c_strings(args);
    const std::vector<char *> envp = c_strings(env);
    const char *root = options.root.empty() ? nullptr : options.root.c_str();
    const char *cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();
    const pid_t parent = getpid();

    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // A group of its own, for the runner to kill whole, and dead with
        // the test, unless the test died before this line.
        if (setpgid(0, 0) != 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(126);
        }
        const int out_fd = options.stdout_fd >= 0 ? options.stdout_fd : out[1];
        const int err_fd = options.stderr_fd >= 0 ? options.stderr_fd : err[1];
        const int in_fd = options.stdin_fd >= 0 ? options.stdin_fd : open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 || dup2(in_fd, 0) < 0) {
            _exit(126);
        }
        if (root != nullptr && (chroot(root) != 0 || chdir("/") != 0)) {
            _exit(126);
        }
        if ((cwd != nullptr && chdir(cwd) != 0) || (options.unprivileged && !drop_privileges())) {
            _exit(126);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    return {child, out[0], err[0]};
}

// Reads what `program` writes to its pipes and to the terminal, if any,
// until both pipes close; kills its group if that takes past `deadline`.
void collect(const Spawned &program, int terminal_master, std::chrono::seconds deadline_after, CommandResult &result)
{
    pollfd fds[] = {{program.out, POLLIN, 0}, {program.err, POLLIN, 0}, {terminal_master, POLLIN, 0}};
    std::string *texts[] = {&result.out, &result.err, &result.terminal};
    int open_pipes = 2;
    const auto deadline = std::chrono::steady_clock::now() + deadline_after;
    while (open_pipes > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int ready = poll(fds, terminal_master >= 0 ? 3 : 2, static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready == 0) {
            kill(-program.pid, SIGKILL);
            result.err += "[killed after " + std::to_string(deadline_after.count()) + " s]";
            break;
        }
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 3; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0 && !drain(fds[i].fd, *texts[i])) {
                if (i < 2) {
                    close(fds[i].fd);
                    --open_pipes;
                }
                fds[i].fd = -1;
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd >= 0) {
            close(fds[i].fd);
        }
    }
}

// Waits for `program` to end and takes its status, and what is left on the
// terminal once it is gone; kills what is left of its group.
void reap(const Spawned &program, int terminal_master, CommandResult &result)
{
    // Killed before the program is reaped, while its id is still its own.
    siginfo_t ended{};
    waitid(P_PID, static_cast<id_t>(program.pid), &ended, WEXITED | WNOWAIT);
    kill(-program.pid, SIGKILL);
    int status = 0;
    waitpid(program.pid, &status, 0);
    if (terminal_master >= 0) {
        pollfd terminal = {terminal_master, POLLIN, 0};
        while (poll(&terminal, 1, 100) > 0 && drain(terminal_master, result.terminal)) {
        }
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The threads the program started with: one, or more where an emulator
// (qemu-user) or a sanitizer runs threads of its own in the process; and
// the process they were counted in.  A child the test forked counts anew:
// it starts with the one thread that forked it.
struct Threads {
    pid_t process;
    std::size_t count;
};
Threads threads_at_start = {getpid(), thread_count()};

CommandResult run(const std::vector<std::string> &command, const RunOptions &options)
{
    CommandResult result;
    if (getpid() != threads_at_start.process) {
        threads_at_start = {getpid(), thread_count()};
    }
    // A fork from a process with other threads can deadlock its child.
    const std::size_t threads = thread_count();
    if (threads != threads_at_start.count || threads == 0) {
        ADD_FAILURE() << "the command is run from a process of " << threads << " threads, not the "
                      << threads_at_start.count << " it started with (0: unknown); "
                      << "run concurrent work in a RacingProcess instead";
        return result;
    }
    const Spawned program = spawn(command, options);
    collect(program, options.terminal_master, options.deadline, result);
    reap(program, options.terminal_master, result);
    return result;
}

} // namespace

// The seccomp wrapper that refuses openat2: the build's, or where
// PKGINFO_WITHOUT_OPENAT2 names another (as on a machine the tests were
// copied to).
std::string without_openat2()
{
    return setting("PKGINFO_WITHOUT_OPENAT2", PKGINFO_BUILT_WITHOUT_OPENAT2);
}

CommandResult run_pkginfo(const std::vector<std::string> &args, const RunOptions &options)
{
    std::vector<std::string> command = pkginfo_command(program_for(options.unprivileged));
    if (options.openat2_refused != 0) {
        command.insert(command.begin(), {without_openat2(), options.openat2_refused == ENOSYS ? "ENOSYS" : "EPERM"});
    }
    command.insert(command.end(), options.command_args.begin(), options.command_args.end());
    command.insert(command.end(), args.begin(), args.end());
    return run(command, options);
}

std::string why_openat2_cannot_be_refused()
{
    if (!setting("PKGINFO_EMULATOR", PKGINFO_BUILT_EMULATOR).empty()) {
        return "the command runs under an emulator, which would take a seccomp filter for its own";
    }
    RunOptions options;
    options.openat2_refused = ENOSYS;
    const CommandResult got = run_pkginfo({"--version"}, options);
    return got.status == 0 ? "" : "no seccomp filter refusing openat2 can be installed here: " + got.err;
}

std::string why_no_unprivileged_run(const std::string &path)
{
    std::string why = why_unprivileged_cannot_reach(program_for(true), X_OK);
    if (why.empty()) {
        why = why_unprivileged_cannot_reach(path, F_OK);
    }
    return why;
}

RunOptions as_nobody(const std::string &cwd)
{
    RunOptions options;
    options.unprivileged = true;
    options.cwd = cwd;
    return options;
}

std::string sh_quoted(const std::string &text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

CommandResult run_shell(const std::vector<std::string> &shell, const std::string &script, const std::string &root)
{
    RunOptions options;
    options.root = root;
    return run_shell(shell, script, options);
}

CommandResult run_shell(const std::vector<std::string> &shell, const std::string &script, const RunOptions &options)
{
    // A function, not a script on PATH: TMPDIR may be mounted noexec.
    std::string function = "pkginfo() {";
    std::vector<std::string> words = pkginfo_command(program_for(false));
    words.insert(words.end(), options.command_args.begin(), options.command_args.end());
    for (const std::string &word : words) {
        function += " " + sh_quoted(word);
    }
    std::vector<std::string> command = shell;
    command.emplace_back("-c");
    command.push_back(function + " \"$@\"; }\n" + script);
    return run(command, options);
}

std::vector<std::vector<std::string>> shells()
{
    static const std::vector<std::vector<std::string>> found = [] {
        std::vector<std::vector<std::string>> available = {{"sh"}};
        if (run_shell({"sh"}, "command -v busybox >/dev/null").status == 0) {
            available.push_back({"busybox", "ash"});
        }
        return available;
    }();
    return found;
}

std::string shell_name(const std::vector<std::string> &shell)
{
    return shell.size() == 1 ? shell[0] : shell[0] + " " + shell[1];
}

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += digits[value >> 4];
        text += digits[value & 0xfU];
    }
    return text;
}
