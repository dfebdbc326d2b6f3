#include "DrawingPrint.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <system_error>

#include "TestSupport.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// dxf2pdf runs at most side by side for one call.
constexpr size_t kPrintRuns = 3;

bool binaryR12(const fs::path& file)
{
    const std::string bytes = readFileBytes(file);
    return bytes.rfind("AutoCAD Binary DXF", 0) == 0 && bytes.find("AC1009") != std::string::npos;
}

std::string pagesOf(const fs::path& pdf, std::string& log)
{
    log.clear();
    if (runProgram({"/usr/bin/pdfinfo", pdf.string()}, &log) != 0)
        return std::string();
    const size_t at = log.find("Pages:");
    if (at == std::string::npos)
        return std::string();
    const size_t from = log.find_first_not_of(' ', at + 6);
    return log.substr(from, log.find('\n', from) - from);
}

}  // namespace

std::vector<fs::path> drawingsIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (entry.is_regular_file() && extension == ".dxf")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string printsOnPages(const std::vector<fs::path>& drawings, const fs::path& dir)
{
    if (drawings.empty())
        return "no drawing to print";
    if (!fs::exists("/usr/bin/librecad") || !fs::exists("/usr/bin/pdftoppm") || !fs::exists("/usr/bin/pdfinfo"))
        return "LibreCAD or poppler-utils is not installed";
    // Each drawing is printed from a copy named by its place in the list: dxf2pdf names its PDF
    // after the drawing, and drawings of several folders may share a name.
    const fs::path in = dir / "drawings", out = dir / "pdf";
    fs::create_directories(in);
    fs::create_directories(out);
    std::string faults;
    std::vector<fs::path> copies(drawings.size());
    for (size_t i = 0; i < drawings.size(); ++i) {
        const fs::path copy = in / (std::to_string(i) + ".dxf");
        std::error_code ec;
        fs::remove(out / (std::to_string(i) + ".pdf"), ec);
        if (binaryR12(drawings[i])) {
            std::string log;
            if (runProgram({debianPython(), "-c", "import sys, ezdxf; ezdxf.readfile(sys.argv[1]).saveas(sys.argv[2])",
                            drawings[i].string(), copy.string()},
                           &log) != 0) {
                faults += drawings[i].string() + ": ezdxf could not write it as text: " + log + "\n";
                continue;
            }
        } else if (!fs::copy_file(drawings[i], copy, fs::copy_options::overwrite_existing, ec)) {
            faults += drawings[i].string() + ": " + ec.message() + "\n";
            continue;
        }
        copies[i] = copy;
    }
    // The copies go to a few dxf2pdf runs side by side (a run prints its drawings one after the
    // other), the largest first to the run with the fewest bytes so far.
    std::vector<size_t> order;
    for (size_t i = 0; i < copies.size(); ++i)
        if (!copies[i].empty())
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return fs::file_size(copies[a]) > fs::file_size(copies[b]); });
    const size_t runCount = std::min<size_t>(order.size(), kPrintRuns);
    std::vector<std::vector<size_t>> runs(runCount);
    std::vector<uintmax_t> bytes(runCount, 0);
    for (size_t i : order) {
        const size_t run = size_t(std::min_element(bytes.begin(), bytes.end()) - bytes.begin());
        runs[run].push_back(i);
        bytes[run] += fs::file_size(copies[i]);
    }
    std::vector<std::future<std::pair<int, std::string>>> printing;
    for (size_t run = 0; run < runCount; ++run) {
        // Qt wants a runtime folder of the user's alone, here one a run.
        const fs::path runtime = dir / ("runtime" + std::to_string(run));
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        // Its progress lines on the error stream join the log, shown only when a drawing did not
        // print (the shell only redirects: the arguments pass through it untouched).
        std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh", "/usr/bin/env",
                                            "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.string(),
                                            "/usr/bin/timeout", "600", "/usr/bin/librecad", "dxf2pdf", "-a", "-t",
                                            out.string()};
        std::sort(runs[run].begin(), runs[run].end());
        for (size_t i : runs[run])
            command.push_back(copies[i].string());
        printing.push_back(std::async(std::launch::async, [command] {
            std::string log;
            const int rc = runProgram(command, &log);
            return std::pair{rc, log};
        }));
    }
    std::vector<int> exitOf(drawings.size(), 0);
    std::string log;
    for (size_t run = 0; run < runCount; ++run) {
        const auto [rc, runLog] = printing[run].get();
        for (size_t i : runs[run])
            exitOf[i] = rc;
        log += runLog;
    }
    for (size_t i = 0; i < drawings.size(); ++i) {
        const fs::path pdf = out / (std::to_string(i) + ".pdf");
        const std::string name = drawings[i].string();
        std::string info;
        if (!fs::exists(pdf) || fs::file_size(pdf) == 0) {
            faults += name + ": no PDF (dxf2pdf exit " + std::to_string(exitOf[i]) + ")\n";
            continue;
        }
        const std::string pages = pagesOf(pdf, info);
        if (pages.empty() || pages == "0") {
            faults += name + ": a PDF without pages: " + info + "\n";
            continue;
        }
        const fs::path picture = out / std::to_string(i);
        if (runProgram({"/usr/bin/pdftoppm", "-r", "30", "-f", "1", "-l", "1", "-singlefile", "-gray", pdf.string(),
                        picture.string()},
                       &info) != 0) {
            faults += name + ": pdftoppm failed: " + info + "\n";
            continue;
        }
        // Anything short of white is ink: thin coloured lines come out light grey at this size.
        if (pixelsDarkerThan(picture.string() + ".pgm", 250) == 0)
            faults += name + ": its first page is blank\n";
    }
    if (faults.empty())
        return "ok";
    faults.pop_back();
    return faults + "\n" + log.substr(0, 2000);
}

}  // namespace testsupport
