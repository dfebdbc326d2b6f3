// Starting other programs: by absolute path with an argument vector, never through a shell or a
// search of PATH or the working folder.
#pragma once

#include <string>
#include <vector>

namespace os {

// The running program's own file (/proc/self/exe), empty when unknown.
std::string executablePath();
// The folder holding it, without a trailing slash.
std::string executableFolder();

// Starts program (an absolute path) with args (argv[1] on) in the background and returns its
// process id, or -1 with the reason in *error: a relative path is refused, as is a program that
// is missing or not executable. The child's standard input is /dev/null.
int startProgram(const std::string& program, const std::vector<std::string>& args, std::string* error = nullptr);
// Starts the program (absolute path, argument vector, no shell) and lets it run on its own: a
// waiting thread reaps it when it ends, so that no zombie stays behind. False when it could not
// be started.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments);
// The same, with the program running in workingFolder (empty: this process's folder).
bool startDetachedIn(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder);

// Runs program with args, waits for it and returns its exit status (-1 when it could not be
// started or did not exit normally); its standard output is collected in *out when given.
int runProgramCapture(const std::string& program, const std::vector<std::string>& args, std::string* out);

}  // namespace os
