#include "pkginfo_runner.h"

#include "fixture_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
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

// The emulator, if any, and the program: what runs pkginfo.
std::vector<std::string> pkginfo_command()
{
    std::vector<std::string> command;
    const std::string emulator = setting("PKGINFO_EMULATOR", PKGINFO_BUILT_EMULATOR);
    if (!emulator.empty()) {
        command.push_back(emulator);
    }
    command.push_back(setting("PKGINFO", PKGINFO_BUILT_PROGRAM));
    return command;
}

// Writes into `dir` a `pkginfo` script that runs the program under test,
// for shells to find on their PATH.
void write_wrapper(const FixtureDir &dir)
{
    std::string script = "#!/bin/sh\nexec";
    for (const std::string &word : pkginfo_command()) {
        script += " '" + word + "'";
    }
    script += " \"$@\"\n";
    chmod(dir.write("pkginfo", script).c_str(), 0755);
    chmod(dir.path("").c_str(), 0755);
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

CommandResult run(const std::vector<std::string> &command, const RunOptions &options)
{
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> env = options.env;
    const char *library_path = std::getenv("LD_LIBRARY_PATH");
    env.push_back("LD_LIBRARY_PATH=" + setting("PKGINFO_LIBRARY_DIR", PKGINFO_BUILT_LIBRARY_DIR) +
                  (library_path != nullptr ? std::string(":") + library_path : ""));
    std::vector<char *> argv;
    for (const std::string &word : command) {
        argv.push_back(const_cast<char *>(word.c_str()));
    }
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int out_fd = options.terminal >= 0 ? options.terminal : out[1];
        const int err_fd = options.terminal >= 0 ? options.terminal : err[1];
        if (dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) {
            _exit(126);
        }
        const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(null, 0);
        for (const std::string &variable : env) {
            putenv(const_cast<char *>(variable.c_str()));
        }
        if (options.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(126);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);

    CommandResult result;
    pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {options.terminal_master, POLLIN, 0}};
    std::string terminal_text;
    std::string *texts[] = {&result.out, &result.err, &terminal_text};
    int open_pipes = 2;
    while (open_pipes > 0) {
        if (poll(fds, options.terminal_master >= 0 ? 3 : 2, -1) < 0 && errno != EINTR) {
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
    int status = 0;
    waitpid(child, &status, 0);
    if (options.terminal_master >= 0) {
        // What is left on the terminal once the program is gone.
        while (poll(&fds[2], 1, 100) > 0 && drain(options.terminal_master, terminal_text)) {
        }
        result.out = terminal_text;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace

CommandResult run_pkginfo(const std::vector<std::string> &args, const RunOptions &options)
{
    std::vector<std::string> command = pkginfo_command();
    command.insert(command.end(), args.begin(), args.end());
    return run(command, options);
}

CommandResult run_shell(const std::vector<std::string> &shell, const std::string &script)
{
    std::vector<std::string> command = shell;
    command.emplace_back("-c");
    command.push_back(script);
    // A wrapper of its own each call, so that nothing outlives it.
    const FixtureDir wrapper;
    write_wrapper(wrapper);
    RunOptions options;
    const char *path = std::getenv("PATH");
    options.env.push_back("PATH=" + wrapper.path("") + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    return run(command, options);
}
