// The hand-over of a prepared update package to the external updater at start-up, and the offer
// to send the crash reports of earlier runs.
#pragma once

#include <string>

#include "online/UpdateDownload.h"

namespace zel {

inline constexpr const char* kUpdatePackageName = "system_-_csys.csys";
inline constexpr const char* kCrashUploaderName = "dump.exe";

enum class UpdateHandOff {
    Continue,  // no package, no updater (cancelled) or a package that is not a zip archive
    Exit,      // the user was asked: the program ends (the updater runs when the answer was OK)
};

// Package: ZezavResource/csys/system/system_-_csys.csys below startFolder. The updater is
// updaterPath (next to the executable); it is started with programPath as its one argument.
UpdateHandOff runUpdateHandOff(const std::string& startFolder, const std::string& updaterPath,
                               const std::string& programPath);

// Asks about each report in startFolder/dump left by a crash and not yet offered; OK starts the
// uploader with the report's name and "dump". Each report is offered once.
void offerCrashReports(const std::string& startFolder, const std::string& uploaderPath);

}  // namespace zel
