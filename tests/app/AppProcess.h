// Starting the built programs (kvta, the crash probe) from tests: in a given folder, with extra
// environment, output to a file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace apptest {

struct Child {
    pid_t pid = -1;
};

namespace fs = std::filesystem;

// The build folder: the test executable lies in <build>/tests.
inline fs::path buildFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

inline fs::path kvtaProgram() { return buildFolder() / "src/app/kvta"; }
inline fs::path crashProbeProgram() { return buildFolder() / "src/app/kvta_crash_probe"; }

inline Child startChild(const std::vector<std::string>& argv, const fs::path& folder, const std::vector<std::string>& env,
                 const fs::path& outputFile)
{
    Child child;
    child.pid = fork();
    if (child.pid != 0)
        return child;
    if (chdir(folder.c_str()) != 0)
        _exit(126);
    for (const std::string& entry : env) {
        const size_t eq = entry.find('=');
        const std::string name = entry.substr(0, eq);
        const std::string value = entry.substr(eq + 1);
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

inline int waitChild(Child& child, int timeoutMs)
{
    if (child.pid <= 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) {
            child.pid = -1;
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        }
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The processes started by pid and by those (read from /proc), children before their children.
inline std::vector<pid_t> descendantsOf(pid_t pid)
{
    std::vector<std::pair<pid_t, pid_t>> parents;  // (process, its parent)
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (command) state ppid ...": the command may hold blanks and parentheses.
        const std::string stat = testsupport::readFileBytes(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2)
            parents.emplace_back(pid_t(std::stoi(name)), pid_t(parent));
    }
    std::vector<pid_t> found;
    std::vector<pid_t> next{pid};
    while (!next.empty()) {
        const pid_t p = next.back();
        next.pop_back();
        for (const auto& [process, parent] : parents)
            if (parent == p) {
                found.push_back(process);
                next.push_back(process);
            }
    }
    return found;
}

// Ends the child and every process it started: a dialog the program was waiting on (zenity, a
// process of its own) would otherwise stay open on the display for the tests after this one.
// The child is stopped first, so that it starts nothing more while its processes are gathered.
inline void killChild(Child& child)
{
    if (child.pid <= 0)
        return;
    kill(child.pid, SIGSTOP);
    for (const pid_t descendant : descendantsOf(child.pid))
        kill(descendant, SIGKILL);
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    child.pid = -1;
}

inline std::string capture(const std::vector<std::string>& argv)
{
    std::string out;
    testsupport::runProgram(argv, &out);
    return out;
}

}  // namespace apptest
