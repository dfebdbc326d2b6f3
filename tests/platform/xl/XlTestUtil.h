// Shared by the xl tests: books released on scope exit, fixture pictures and the independent
// readers' helper scripts.
#pragma once

#include "TestSupport.h"
#include "xl/Book.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace xltest {

struct BookDeleter {
    void operator()(xl::Book* b) const { b->release(); }
};
using BookPtr = std::unique_ptr<xl::Book, BookDeleter>;

inline std::string fixture(const std::string& name) {
    return testsupport::readFileBytes(testsupport::dataDir() / "xl" / name);
}

inline std::string script(const std::string& name) { return (testsupport::dataDir() / "xl" / name).string(); }

// Runs a helper script with Debian's python; its output lines, or a failure naming the output.
inline std::vector<std::string> runPython(const std::vector<std::string>& args, int* exitCode = nullptr) {
    std::vector<std::string> argv{testsupport::debianPython()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    int rc = testsupport::runProgram(argv, &out);
    if (exitCode) *exitCode = rc;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace xltest
