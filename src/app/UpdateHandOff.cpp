/*
 * Handles two leftovers at program start: a downloaded update package, which is passed to a
 * separate updater program, and crash reports, which are offered to an uploader. The update part
 * answers with Continue or Exit, which tells the caller whether to go on starting.
 */
#include "app/UpdateHandOff.h"

#include <filesystem>

#include "foundation/ResourceLocations.h"
#include "online/UpdateDownload.h"
#include "os/CrashHandler.h"
#include "os/MessageBox.h"
#include "os/Process.h"

namespace zel {

namespace fs = std::filesystem;

UpdateHandOff runUpdateHandOff(const std::string& startFolder, const std::string& updaterPath,
                               const std::string& programPath)
{
    const std::optional<std::string> folder = resourceFolderFor(startFolder, kUpdatePackageName);
    if (!folder)
        return UpdateHandOff::Continue;
    const std::string package = *folder + "/" + kUpdatePackageName;
    std::error_code ec;
    // A folder alone is not enough: a missing package or a directory of that name means a normal
    // start.
    if (!fs::is_regular_file(package, ec))
        return UpdateHandOff::Continue;

    // The path is tested again after each Retry, so the user can put the updater back while the
    // box is open; any other answer starts the program normally and keeps the package.
    while (!fs::is_regular_file(updaterPath, ec)) {
        const os::MessageBoxAnswer answer = os::showMessageBox(
            {"无法找到以下升级文件：\n" + updaterPath + "\n" + "升级失败！", "错误", os::MessageBoxButtons::RetryCancel,
             os::MessageBoxIcon::Error});
        if (answer != os::MessageBoxAnswer::Retry)
            return UpdateHandOff::Continue;
    }

    if (!isZipArchive(package)) {
        // A package that is not a zip archive is deleted so that the next start does not find it
        // again; a failed delete is ignored.
        fs::remove(package, ec);
        return UpdateHandOff::Continue;
    }

    const os::MessageBoxAnswer answer = os::showMessageBox(
        {"已经为您准备好更新，是否现在更新？", "问题", os::MessageBoxButtons::OkCancel, os::MessageBoxIcon::Question});
    if (answer == os::MessageBoxAnswer::Ok)
        os::startProgram(updaterPath, {programPath});
    return UpdateHandOff::Exit;
}

void offerCrashReports(const std::string& startFolder, const std::string& uploaderPath)
{
    const std::string folder = startFolder + "/dump";
    for (const std::string& report : os::pendingCrashReports(folder)) {
        // Marked before the question is shown, so the mark stands even if the program ends while
        // the box is open.
        os::markCrashReportOffered(folder, report);
        const os::MessageBoxAnswer answer =
            os::showMessageBox({"程序发生崩溃，可能原因是内存或显存不足，或者产生了无效的数据访问\n"
                                "您是否希望上传当前程序的崩溃记录，以帮助我们更好的分析该问题？\n"
                                "我们不会收集除当前程序状态之外的任何其他信息。",
                                "问题", os::MessageBoxButtons::OkCancel, os::MessageBoxIcon::Question});
        if (answer == os::MessageBoxAnswer::Ok)
            os::startProgram(uploaderPath, {report, "dump"});
    }
}

}  // namespace zel
