#include "StubProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestSupport.h"

extern char** environ;

namespace onlinetest {

namespace {

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

StubProcess::StubProcess(const std::string& script, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env)
{
    recordPath_ = dir_.file("record.jsonl");
    stderrPath_ = dir_.file("stderr.txt");
    std::ofstream(recordPath_).flush();

    std::vector<std::string> argv{testsupport::debianPython(),
                                  std::string(KVTA_SOURCE_DIR) + "/tests/online/" + script, "--record", recordPath_};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!env.count(name))
            envText.push_back(entry);
    }
    for (const auto& [k, v] : env)
        envText.push_back(k + "=" + v);
    std::vector<char*> cenv;
    for (auto& e : envText)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing of the test runner's reaches the stub: no standard input, its own output pipe.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int rc = ::posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        pid_ = -1;
        ::close(out[0]);
        return;
    }
    // "PORT <n>\n" within 10 s.
    std::string line;
    const int64_t deadline = nowMs() + 10000;
    while (line.find('\n') == std::string::npos && nowMs() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(deadline - nowMs())) <= 0)
            break;
        char buf[64];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (line.rfind("PORT ", 0) == 0)
        port_ = std::atoi(line.c_str() + 5);
}

bool StubProcess::waitExit(int ms)
{
    if (pid_ <= 0)
        return true;
    const int64_t deadline = nowMs() + ms;
    for (;;) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        if (nowMs() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void StubProcess::stop()
{
    if (pid_ <= 0)
        return;
    if (waitExit(0))
        return;
    ::kill(pid_, SIGTERM);
    if (!waitExit(3000)) {
        ::kill(pid_, SIGKILL);
        waitExit(3000);
    }
    pid_ = -1;
}

std::vector<std::string> StubProcess::records()
{
    stop();
    std::vector<std::string> lines;
    std::ifstream in(recordPath_);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

StubProcess::~StubProcess()
{
    stop();
}

std::string recordField(const std::string& line, const std::string& key)
{
    const std::string marker = "\"" + key + "\": \"";
    const size_t at = line.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t start = at + marker.size();
    const size_t end = line.find('"', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

long long recordNumber(const std::string& line, const std::string& key)
{
    const std::string marker = "\"" + key + "\": ";
    const size_t at = line.find(marker);
    if (at == std::string::npos)
        return -1;
    return std::atoll(line.c_str() + at + marker.size());
}

std::string plainHex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

}  // namespace onlinetest
