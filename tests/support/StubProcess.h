// A loopback stub server of the online tests: a python3 script started with an argument vector,
// listening on 127.0.0.1 at the port it prints ("PORT <n>"). Every wait is bounded; the process is
// ended by its own id when the object goes.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "TempDir.h"

namespace onlinetest {

class StubProcess {
public:
    // script: file name under tests/online; env: variables added to the stub's environment.
    StubProcess(const std::string& script, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env = {});
    ~StubProcess();
    StubProcess(const StubProcess&) = delete;
    StubProcess& operator=(const StubProcess&) = delete;

    bool started() const { return port_ > 0; }
    std::string port() const { return std::to_string(port_); }
    // Waits (at most the given time) for the stub to end by itself; true when it did.
    bool waitExit(int ms);
    // Stops the stub (if still running) and returns its record file's lines.
    std::vector<std::string> records();
    const std::string& recordPath() const { return recordPath_; }
    const std::string& stderrPath() const { return stderrPath_; }

private:
    void stop();
    pid_t pid_ = -1;
    int port_ = 0;
    // The record and the stub's error output; removed after the stub has stopped.
    testsupport::TempDir dir_{"kvta-stub"};
    std::string recordPath_;
    std::string stderrPath_;
};

// The value of a string member "key":"value" in one recorded JSON line (enough for the records
// the stubs write: flat members, no escapes in the values looked at).
std::string recordField(const std::string& line, const std::string& key);
// Bytes as lower-case hex digits without blanks, as the stubs take and record bodies.
std::string plainHex(const std::string& bytes);
// A number member of a recorded line.
long long recordNumber(const std::string& line, const std::string& key);

}  // namespace onlinetest
