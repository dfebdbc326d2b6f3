#include "TestSupport.h"
#include "ServedPython.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::string hexBytes(const std::string& text)
{
    std::string out;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        out.push_back(static_cast<char>(std::stoul(word, nullptr, 16)));
    return out;
}

std::string toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::vector<std::string> tabFields(const std::string& line)
{
    std::vector<std::string> f;
    for (size_t at = 0;;) {
        const size_t tab = line.find('\t', at);
        f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            return f;
        at = tab + 1;
    }
}

std::string readFileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFileBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A python3 script or -c run goes to the process's served interpreter (ServedPython.h), which
// answers as a run of its own does; it is run alone when the interpreter is busy with another
// thread's run or gives no answer.
int runProgram(const std::vector<std::string>& argv, std::string* out, const std::string& input)
{
    if (servablePython(argv)) {
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
            environment.emplace_back(*e);
        std::string served;
        if (const std::optional<int> status =
                servedPython(std::vector<std::string>(argv.begin() + 1, argv.end()), environment, input, &served)) {
            if (out)
                *out = std::move(served);
            return *status;
        }
    }
    return runProgramAlone(argv, out, input);
}

int runProgramAlone(const std::vector<std::string>& argv, std::string* out, const std::string& input)
{
    if (argv.empty())
        return 127;
    // Close-on-exec, so that a program another thread starts meanwhile holds no end of these
    // pipes (its copy of the write end would keep this program's output open until it ends).
    int inPipe[2], outPipe[2];
    if (::pipe2(inPipe, O_CLOEXEC) != 0)
        return -1;
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        ::close(inPipe[0]);
        ::close(inPipe[1]);
        return -1;
    }
    // posix_spawn rather than fork: the window tests call tools from a process of a gigabyte and
    // many threads, whose page tables a fork copies on every call (and whose child may not touch
    // the environment before exec); the spawned child shares the memory until it execs.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]})
        ::posix_spawn_file_actions_addclose(&actions, fd);
    // Tesseract's OpenMP workers spin for their turn: on a busy machine one reading of a
    // console strip then takes minutes instead of about a second on one thread.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("OMP_THREAD_LIMIT=", 0) != 0)
            environment.emplace_back(*e);
    const std::string& program = argv.front();
    if (program.size() >= 9 && program.compare(program.size() - 9, 9, "tesseract") == 0)
        environment.emplace_back("OMP_THREAD_LIMIT=1");
    else if (const char* limit = std::getenv("OMP_THREAD_LIMIT"))
        environment.push_back(std::string("OMP_THREAD_LIMIT=") + limit);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // A program that cannot be started answers as a shell does (and as the exec of a fork did).
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]})
            ::close(fd);
        if (out)
            out->clear();
        return 127;
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    size_t written = 0;
    while (written < input.size()) {
        ssize_t n = ::write(inPipe[1], input.data() + written, input.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    ::close(inPipe[1]);
    std::string collected;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(outPipe[0], buf, sizeof buf)) > 0)
        collected.append(buf, static_cast<size_t>(n));
    ::close(outPipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out)
        *out = collected;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<ReaderOutput> runReaderOnEach(const std::string& script, const std::vector<std::string>& files)
{
    std::vector<ReaderOutput> outputs;
    if (files.empty())
        return outputs;
    std::vector<std::string> argv = {debianPython(), std::string(KVTA_SOURCE_DIR) + "/tests/support/run_each.py", script};
    argv.insert(argv.end(), files.begin(), files.end());
    std::string all;
    const int rc = runProgram(argv, &all);
    // "file <status> <bytes>\n" and the bytes, a file after another.
    size_t at = 0;
    while (outputs.size() < files.size() && at < all.size()) {
        const size_t end = all.find('\n', at);
        if (end == std::string::npos || all.compare(at, 5, "file ") != 0)
            break;
        int status = 0;
        size_t bytes = 0;
        if (std::sscanf(all.c_str() + at, "file %d %zu", &status, &bytes) != 2 || end + 1 + bytes > all.size())
            break;
        outputs.push_back({status, all.substr(end + 1, bytes)});
        at = end + 1 + bytes;
    }
    while (outputs.size() < files.size())
        outputs.push_back({-1, "run_each.py stopped before this file (exit " + std::to_string(rc) + "): " +
                                   all.substr(at, 2000)});
    return outputs;
}

size_t darkPixels(const std::filesystem::path& pgm) { return pixelsDarkerThan(pgm, 128); }

size_t pixelsDarkerThan(const std::filesystem::path& pgm, int level)
{
    std::ifstream in(pgm, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    if (magic != "P5" || width <= 0 || height <= 0 || maxValue != 255)
        return 0;
    std::vector<unsigned char> pixels(size_t(width) * size_t(height));
    in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    // A picture cut short is no picture: its missing pixels must not count as black.
    if (in.gcount() != std::streamsize(pixels.size()))
        return 0;
    size_t dark = 0;
    for (unsigned char p : pixels)
        dark += p < level ? 1 : 0;
    return dark;
}

std::string debianPython()
{
    return "/usr/bin/python3";
}

std::filesystem::path dataDir()
{
    return KVTA_TEST_DATA_DIR;
}

std::string withoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\f' && c != '\r')
            out += c;
    return out;
}

}  // namespace testsupport
