#include "WorkbookCheck.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <sstream>

#include "TestPaths.h"
#include "TestSupport.h"

namespace testsupport {

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// One python3 for every read-back of the process (tests/support/workbook_reader.py): openpyxl
// and Pillow take about a quarter of a CPU-second to load, more than most books take to read.
// It answers each request with what dump_xlsx.py or check_workbook.py, run on the book alone,
// print and their exit code. Started at the first request; it ends when the process closes its
// input at exit. A reader that died is started again for the next request.
class WorkbookReader {
public:
    // The exit code of the script on the book, its output in *out; -1 when no answer came.
    int ask(const std::string& command, const std::string& path, std::string* out)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        out->clear();
        // The reader keeps the folder the process had when it started it.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        const std::string request = command + " " + (ec ? path : absolute.string()) + "\n";
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (socket_ < 0 && !start())
                return -1;
            int status = 0;
            if (send(request) && receive(&status, out))
                return status;
            stop();
        }
        return -1;
    }

    ~WorkbookReader() { stop(); }

private:
    bool start()
    {
        // One socket for the reader's input and output; neither end is inherited by the programs
        // the tests start (dup2 gives the reader's standard input and output without the flag).
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
        ::posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        const std::string python = debianPython();
        const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/support/workbook_reader.py";
        const std::string data = KVTA_TEST_DATA_DIR;
        std::vector<char*> args = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                                   const_cast<char*>(data.c_str()), nullptr};
        const int spawned = ::posix_spawn(&pid_, python.c_str(), &actions, nullptr, args.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (spawned != 0) {
            ::close(ends[0]);
            pid_ = -1;
            return false;
        }
        socket_ = ends[0];
        buffer_.clear();
        return true;
    }

    void stop()
    {
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    bool send(const std::string& request)
    {
        size_t written = 0;
        while (written < request.size()) {
            // A reader that died answers with an error here, not with SIGPIPE.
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
    bool fill(size_t size)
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

    bool receive(int* status, std::string* out)
    {
        size_t end;
        while ((end = buffer_.find('\n')) == std::string::npos)
            if (!fill(buffer_.size() + 1))
                return false;
        long length = -1;
        if (std::sscanf(buffer_.substr(0, end).c_str(), "%d %ld", status, &length) != 2 || length < 0)
            return false;
        buffer_.erase(0, end + 1);
        if (!fill(static_cast<size_t>(length)))
            return false;
        out->assign(buffer_, 0, static_cast<size_t>(length));
        buffer_.erase(0, static_cast<size_t>(length));
        return true;
    }

    std::mutex mutex_;
    pid_t pid_ = -1;
    int socket_ = -1;
    std::string buffer_;
};

WorkbookReader& workbookReader()
{
    static WorkbookReader reader;
    return reader;
}

}  // namespace

std::vector<std::string> dumpWorkbook(const std::string& path)
{
    std::string out;
    if (workbookReader().ask("dump", path, &out) != 0)
        return {};
    return lines(out);
}

std::string validateWorkbook(const std::string& path)
{
    std::string out;
    workbookReader().ask("check", path, &out);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::vector<std::vector<std::string>> dumpWorkbooks(const std::vector<std::string>& paths)
{
    std::vector<std::vector<std::string>> dumps;
    for (const std::string& path : paths)
        dumps.push_back(dumpWorkbook(path));
    return dumps;
}

std::vector<std::string> validateWorkbooks(const std::vector<std::string>& paths)
{
    std::vector<std::string> results;
    for (const std::string& path : paths)
        results.push_back(validateWorkbook(path));
    return results;
}

bool hasDumpLine(const std::vector<std::string>& all, const std::string& line)
{
    return std::find(all.begin(), all.end(), line) != all.end();
}

std::string libreOfficeAgrees(const std::vector<std::string>& books, const std::filesystem::path& dir)
{
    if (books.empty())
        return "no workbook to compare";
    // The CSV files are named after the book and the sheet: books of one name go to folders of
    // their own.
    std::vector<std::vector<std::string>> runs;
    std::vector<std::vector<std::string>> stems;
    for (const std::string& book : books) {
        const std::string stem = std::filesystem::path(book).stem().string();
        size_t run = 0;
        while (run < runs.size() && std::find(stems[run].begin(), stems[run].end(), stem) != stems[run].end())
            ++run;
        if (run == runs.size()) {
            runs.emplace_back();
            stems.emplace_back();
        }
        runs[run].push_back(book);
        stems[run].push_back(stem);
    }
    std::string faults;
    for (size_t run = 0; run < runs.size(); ++run) {
        const std::filesystem::path csv = dir / ("csv" + std::to_string(run));
        std::filesystem::create_directories(csv);
        std::vector<std::string> command = {"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(),
                                            "--headless", "--convert-to",
                                            "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                                            "--outdir", csv.string()};
        command.insert(command.end(), runs[run].begin(), runs[run].end());
        std::string out;
        if (runProgram(command, &out) != 0)
            return "soffice failed: " + out;
        for (const std::string& book : runs[run]) {
            out.clear();
            const std::string script = (dataDir() / "xl" / "compare_csv.py").string();
            runProgram({debianPython(), script, book, csv.string()}, &out);
            while (!out.empty() && out.back() == '\n')
                out.pop_back();
            if (out != "ok")
                for (const std::string& line : lines(out))
                    faults += book + ": " + line + "\n";
        }
    }
    if (faults.empty())
        return "ok";
    faults.pop_back();
    return faults;
}

std::string joinedLines(const std::vector<std::string>& all)
{
    std::string s;
    for (const auto& l : all)
        s += l + "\n";
    return s;
}

}  // namespace testsupport
