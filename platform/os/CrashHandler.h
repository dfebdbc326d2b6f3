// Crash reports: signals caught on an alternate stack and std::terminate write a text report
// (signal, thread, backtrace) into a folder. No memory contents are written: the process holds
// passwords and keys. Each report also leaves a marker "<name>.ask" so that the next start can
// offer to send it (pendingCrashReports).
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace os {

struct CrashReportSettings {
    std::string folder;      // created when missing (at install time); empty: the report goes to
                             // standard error instead, and no marker is left
    std::string namePrefix;  // e.g. "DumpV2600_1-"; the name goes on with the date and time
    std::string userName;    // reduced to safe characters
};

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and std::terminate, and an
// alternate signal stack for the calling thread. Call again to change the settings.
void installCrashHandler(const CrashReportSettings& settings);
// An alternate signal stack for the calling thread (stack overflows need one per thread).
void installCrashStackForThisThread();
// Changes the user part of later report names.
void setCrashReportUser(const std::string& userName);

// prefix + "YYYYMMDD-HHMMSS_" + user + ".dmp" for the local time given.
std::string crashReportName(const std::string& prefix, const std::tm& local, const std::string& userName);
// Letters, digits, '-', '_' and bytes of multi-byte UTF-8 stay; everything else becomes '_'
// (no separators, no "..", no control characters can reach a file name).
std::string safeFileNamePart(const std::string& text);

// Report names in folder that still carry their ".ask" marker, oldest name first.
std::vector<std::string> pendingCrashReports(const std::string& folder);
// Removes the marker: the report has been offered.
void markCrashReportOffered(const std::string& folder, const std::string& name);

}  // namespace os
