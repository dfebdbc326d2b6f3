/*
 * Locates the running executable and starts other programs with posix_spawn. Depending on the
 * entry point, the child is left to the caller, waited for while its output is collected, or
 * handed to a detached thread that reaps it. These paths meet in spawn, which checks the program
 * path, builds the argument vector and sets up the child's descriptors and folder.
 */
#include "os/Process.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {

std::string executablePath()
{
    char buffer[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string executableFolder()
{
    const std::string path = executablePath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // "/usr/bin/app" gives "/usr/bin"; "/app" has its slash at 0 and gives "/" instead of an empty
    // string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

namespace {

int spawn(const std::string& program, const std::vector<std::string>& args, int stdoutFd, std::string* error,
          const std::string& workingFolder = {})
{
    if (program.empty() || program.front() != '/') {
        if (error)
            *error = "not an absolute path: " + program;
        return -1;
    }
    if (::access(program.c_str(), X_OK) != 0) {
        if (error)
            *error = program + ": " + std::strerror(errno);
        return -1;
    }
    std::vector<std::string> copies;
    copies.reserve(args.size() + 1);
    copies.push_back(program);
    copies.insert(copies.end(), args.begin(), args.end());
    // The pointers are taken once copies is complete, because a growing vector would move the
    // strings; copies has to live until posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc) below.
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error)
            *error = program + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

}  // namespace

// Nothing here waits for the child: the caller has to reap the returned process id, or a zombie
// stays after it ends.
int startProgram(const std::string& program, const std::vector<std::string>& args, std::string* error)
{
    return spawn(program, args, -1, error);
}

int runProgramCapture(const std::string& program, const std::vector<std::string>& args, std::string* out)
{
    int pipeFds[2] = {-1, -1};
    if (out && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    const int pid = spawn(program, args, out ? pipeFds[1] : -1, nullptr);
    // The parent's write end has to be closed before reading, or read would not see the end of the
    // output.
    if (out)
        ::close(pipeFds[1]);
    if (pid < 0) {
        if (out)
            ::close(pipeFds[0]);
        return -1;
    }
    // The output is drained before waitpid: a child that fills the pipe would otherwise block
    // while this process waits for it to end.
    if (out) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0)
                out->append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // A child that exits with 3 gives 3, one ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool startDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    return startDetachedIn(program, arguments, {});
}

bool startDetachedIn(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder)
{
    const int pid = spawn(program, arguments, -1, nullptr, workingFolder);
    if (pid <= 0)
        return false;
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace os
