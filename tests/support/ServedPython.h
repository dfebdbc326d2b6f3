// python3 runs of a test process served by one interpreter that stays (tests/support/
// reader_server.py): the readers the tests run on file after file (ezdxf, openpyxl, python-docx)
// import their libraries once instead of once a run, which costs more than most files take to
// read. runProgram sends a python3 run there when it can (see servedPython) and runs it alone
// otherwise; runProgramAlone always starts the program itself.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A python3 script started once as a server on a socket for its standard input and output, which
// answers each request with a line "STATUS LENGTH" and LENGTH bytes. Started at the first
// request; it ends when the process closes its end at exit. One that died is started again for
// the next request.
class PythonServer {
public:
    explicit PythonServer(std::vector<std::string> args) : args_(std::move(args)) {}
    ~PythonServer() { stop(); }
    PythonServer(const PythonServer&) = delete;
    PythonServer& operator=(const PythonServer&) = delete;

    // The answer's status, its bytes in *out; -1 when no answer came (after a second try when
    // retry is set, from a server started again).
    int ask(const std::string& request, std::string* out, bool retry = true);
    // ask while no other thread asks; nullopt when one does.
    std::optional<int> askIfFree(const std::string& request, std::string* out, bool retry);

private:
    int askLocked(const std::string& request, std::string* out, bool retry);
    bool start();
    void stop();
    bool send(const std::string& request);
    bool fill(size_t size);
    bool receive(int* status, std::string* out);

    std::vector<std::string> args_;
    std::mutex mutex_;
    pid_t pid_ = -1;
    int socket_ = -1;
    std::string buffer_;
};

// The program run by itself, as runProgram did before the served runs: its exit code, its
// output in *out when given, input on its standard input.
int runProgramAlone(const std::vector<std::string>& argv, std::string* out = nullptr, const std::string& input = {});

// The run of python3 with the arguments (the script or -c and what follows), in the process's
// folder with the environment and input on its standard input, by the served interpreter: its exit status and output, or nullopt
// when it cannot serve it (the server is busy with another thread's run, or gave no answer), for
// the caller to run it alone.
std::optional<int> servedPython(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                                const std::string& input, std::string* out);

// Whether runProgram may serve this python3 run: Debian's python3 with a script or -c code, and
// KVTA_SERVED_PYTHON not 0.
bool servablePython(const std::vector<std::string>& argv);

}  // namespace testsupport
