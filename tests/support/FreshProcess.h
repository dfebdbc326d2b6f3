// Opening a saved project in a fresh process: the test program runs itself again with one test
// selected and the file(s) named in the environment. The selected test skips itself when it is
// run without that variable (as every ordinary run does).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

inline constexpr const char* kReopenFilesVariable = "KVTA_REOPEN_FILES";

// The files handed to this process, one a line; empty in an ordinary run.
inline std::vector<std::string> reopenedFiles()
{
    std::vector<std::string> files;
    const char* given = std::getenv(kReopenFilesVariable);
    if (!given)
        return files;
    std::string all(given);
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find('\n', start);
        const std::string one = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty())
            files.push_back(one);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return files;
}

// Runs the test `test` ("Suite.Name") of this program in a child process on the files; true when
// it ran and passed. Its output goes to *out.
inline bool passesInFreshProcess(const std::string& test, const std::vector<std::string>& files, std::string* out)
{
    std::string list;
    for (const std::string& file : files)
        list += file + "\n";
    setenv(kReopenFilesVariable, list.c_str(), 1);
    std::string text;
    const int status = runProgram({"/proc/self/exe", "--gtest_filter=" + test}, &text);
    unsetenv(kReopenFilesVariable);
    if (out)
        *out = text;
    return status == 0 && text.find("[  PASSED  ] 1 test") != std::string::npos &&
           text.find("[  SKIPPED ]") == std::string::npos;
}

}  // namespace testsupport
