#include "DrawingPrint.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "TestSupport.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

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
    const fs::path in = dir / "drawings", out = dir / "pdf", runtime = dir / "runtime";
    fs::create_directories(in);
    fs::create_directories(out);
    // Qt wants a runtime folder of the user's alone.
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // Its progress lines on the error stream join the log, shown only when a drawing did not print
    // (the shell only redirects: the arguments pass through it untouched).
    std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh", "/usr/bin/env",
                                        "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.string(),
                                        "/usr/bin/timeout", "600", "/usr/bin/librecad", "dxf2pdf", "-a", "-t",
                                        out.string()};
    std::string faults;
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
        command.push_back(copy.string());
    }
    std::string log;
    const int rc = runProgram(command, &log);
    for (size_t i = 0; i < drawings.size(); ++i) {
        const fs::path pdf = out / (std::to_string(i) + ".pdf");
        const std::string name = drawings[i].string();
        std::string info;
        if (!fs::exists(pdf) || fs::file_size(pdf) == 0) {
            faults += name + ": no PDF (dxf2pdf exit " + std::to_string(rc) + ")\n";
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
