/*
 * Keeps one Python interpreter running as a child process and passes script runs to it over a
 * socket pair, handing back each run's status and output. servedPython packs a run into a request
 * of length-prefixed fields for a shared PythonServer, which starts its process on first use,
 * sends the whole request and then reads one answer. One mutex covers the socket, the process id
 * and the receive buffer, so a single exchange is under way at a time. After a failed exchange the
 * process is dropped, and the next request starts another.
 */
#include "ServedPython.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "TestPaths.h"
#include "TestSupport.h"

namespace testsupport {

int PythonServer::ask(const std::string& request, std::string* out, bool retry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return askLocked(request, out, retry);
}

std::optional<int> PythonServer::askIfFree(const std::string& request, std::string* out, bool retry)
{
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    // Waiting here would line the test threads up behind one interpreter; nullopt lets the caller
    // run its script at once by itself.
    if (!lock.owns_lock())
        return std::nullopt;
    return askLocked(request, out, retry);
}

int PythonServer::askLocked(const std::string& request, std::string* out, bool retry)
{
    out->clear();
    for (int attempt = 0; attempt < (retry ? 2 : 1); ++attempt) {
        if (socket_ < 0 && !start())
            return -1;
        int status = 0;
        if (send(request) && receive(&status, out))
            return status;
        out->clear();
        // The connection is dropped even when no second try follows: the rest of a half-read
        // answer would otherwise be taken for the answer to the next request.
        stop();
    }
    return -1;
}

bool PythonServer::start()
{
    // One socket for the server's input and output; neither end is inherited by the programs
    // the tests start (dup2 gives the server's standard input and output without the flag).
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    const std::string python = debianPython();
    std::vector<char*> args = {const_cast<char*>(python.c_str())};
    // The argument pointers lead into python and args_, which both outlive the spawn call; the
    // list has to end with a null pointer.
    for (std::string& a : args_)
        args.push_back(a.data());
    args.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, python.c_str(), &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    // The parent's copy of the server's end is closed by now, so that a server that exits shows as
    // end of file in fill instead of a read that waits forever.
    if (spawned != 0) {
        ::close(ends[0]);
        pid_ = -1;
        return false;
    }
    socket_ = ends[0];
    buffer_.clear();
    return true;
}

void PythonServer::stop()
{
    // Closing comes before waitpid: the server sees the end of its input and can finish, while
    // waiting first would block both sides. The wait also keeps the ended child from staying a
    // zombie.
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

bool PythonServer::send(const std::string& request)
{
    size_t written = 0;
    while (written < request.size()) {
        // A server that died answers with an error here, not with SIGPIPE.
        const ssize_t n = ::send(socket_, request.data() + written, request.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// Reads until the buffer holds at least size bytes.
bool PythonServer::fill(size_t size)
{
    char chunk[65536];
    while (buffer_.size() < size) {
        const ssize_t n = ::read(socket_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

bool PythonServer::receive(int* status, std::string* out)
{
    size_t end;
    while ((end = buffer_.find('\n')) == std::string::npos)
        if (!fill(buffer_.size() + 1))
            return false;
    long length = -1;
    // For "0 5\nhello" status becomes 0 and length 5; the four bytes of the header line go, and
    // the next five are the output. The output may hold newlines, since only its length ends it.
    if (std::sscanf(buffer_.substr(0, end).c_str(), "%d %ld", status, &length) != 2 || length < 0)
        return false;
    buffer_.erase(0, end + 1);
    if (!fill(static_cast<size_t>(length)))
        return false;
    out->assign(buffer_, 0, static_cast<size_t>(length));
    buffer_.erase(0, static_cast<size_t>(length));
    return true;
}

namespace {

// Appends the field's size in bytes, a newline and its bytes: "abc" becomes "3\nabc". Fields may
// therefore hold newlines or be empty.
void addField(std::string& request, const std::string& field)
{
    request += std::to_string(field.size());
    request += '\n';
    request += field;
}

PythonServer& readerServer()
{
    static PythonServer server({std::string(KVTA_SOURCE_DIR) + "/tests/support/reader_server.py"});
    return server;
}

}  // namespace

std::optional<int> servedPython(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                                const std::string& input, std::string* out)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    if (ec || args.empty())
        return std::nullopt;
    std::string request;
    // Counts the fields that follow: folder, input, the number of environment entries, then the
    // entries and the arguments. One entry and two arguments give 6.
    addField(request, std::to_string(3 + environment.size() + args.size()));
    addField(request, folder.string());
    addField(request, input);
    addField(request, std::to_string(environment.size()));
    for (const std::string& e : environment)
        addField(request, e);
    for (const std::string& a : args)
        addField(request, a);
    // No second try: a run that ended the server (os._exit, a crash) is run alone instead.
    const std::optional<int> status = readerServer().askIfFree(request, out, false);
    if (!status || *status < 0)
        return std::nullopt;
    return status;
}

bool servablePython(const std::vector<std::string>& argv)
{
    if (argv.size() < 2 || argv[0] != debianPython())
        return false;
    if (const char* served = std::getenv("KVTA_SERVED_PYTHON"); served && std::string(served) == "0")
        return false;
    if (argv[1] == "-c")
        return argv.size() >= 3;
    // A name of just ".py" does not count as a script.
    return argv[1].size() > 3 && argv[1].compare(argv[1].size() - 3, 3, ".py") == 0;
}

}  // namespace testsupport
