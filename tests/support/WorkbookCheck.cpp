#include "WorkbookCheck.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "ServedPython.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace testsupport {

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// One python3 for every read-back of the process (tests/support/workbook_reader.py): openpyxl
// and Pillow take about a quarter of a CPU-second to load, more than most books take to read.
// It answers each request with what dump_xlsx.py or check_workbook.py, run on the book alone,
// print and their exit code. Started at the first request; it ends when the process closes its
// input at exit. A reader that died is started again for the next request.
class WorkbookReader {
public:
    // The exit code of the script on the book, its output in *out; -1 when no answer came.
    int ask(const std::string& command, const std::string& path, std::string* out)
    {
        // The reader keeps the folder the process had when it started it.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        return server_.ask(command + " " + (ec ? path : absolute.string()) + "\n", out);
    }

private:
    PythonServer server_{{std::string(KVTA_SOURCE_DIR) + "/tests/support/workbook_reader.py", KVTA_TEST_DATA_DIR}};
};

WorkbookReader& workbookReader()
{
    static WorkbookReader reader;
    return reader;
}

}  // namespace

std::vector<std::string> dumpWorkbook(const std::string& path)
{
    std::string out;
    if (workbookReader().ask("dump", path, &out) != 0)
        return {};
    return lines(out);
}

std::string validateWorkbook(const std::string& path)
{
    std::string out;
    workbookReader().ask("check", path, &out);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::vector<std::vector<std::string>> dumpWorkbooks(const std::vector<std::string>& paths)
{
    std::vector<std::vector<std::string>> dumps;
    for (const std::string& path : paths)
        dumps.push_back(dumpWorkbook(path));
    return dumps;
}

std::vector<std::string> validateWorkbooks(const std::vector<std::string>& paths)
{
    std::vector<std::string> results;
    for (const std::string& path : paths)
        results.push_back(validateWorkbook(path));
    return results;
}

std::vector<std::string> numericTextCells(const std::string& path, const std::vector<std::string>& sheets)
{
    std::vector<std::string> args = {debianPython(), std::string(KVTA_SOURCE_DIR) + "/tests/support/number_cells.py", path};
    args.insert(args.end(), sheets.begin(), sheets.end());
    std::string out;
    if (runProgram(args, &out) != 0)
        return {"reader failed: " + out};
    return lines(out);
}

std::vector<std::string> sheetsNotPrintedOnePageWide(const std::string& path)
{
    std::string out;
    if (runProgram({debianPython(), std::string(KVTA_SOURCE_DIR) + "/tests/support/print_setup.py", path}, &out) != 0)
        return {"reader failed: " + out};
    return lines(out);
}

std::vector<std::string> repeatedHeadingRows(const std::string& path)
{
    const char* reader = R"(import sys, openpyxl
for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:
    if ws.print_title_rows:
        print(ws.title, ws.print_title_rows)
)";
    std::string out;
    if (runProgram({debianPython(), "-c", reader, path}, &out) != 0)
        return {"reader failed: " + out};
    return lines(out);
}

std::string dumpNumber(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return "n:" + text;
}

bool hasDumpLine(const std::vector<std::string>& all, const std::string& line)
{
    return std::find(all.begin(), all.end(), line) != all.end();
}

std::string libreOfficeAgrees(const std::vector<std::string>& books, const std::filesystem::path& dir)
{
    if (books.empty())
        return "no workbook to compare";
    // The CSV files are named after the book and the sheet: books of one name go to folders of
    // their own.
    std::vector<std::vector<std::string>> runs;
    std::vector<std::vector<std::string>> stems;
    for (const std::string& book : books) {
        const std::string stem = std::filesystem::path(book).stem().string();
        size_t run = 0;
        while (run < runs.size() && std::find(stems[run].begin(), stems[run].end(), stem) != stems[run].end())
            ++run;
        if (run == runs.size()) {
            runs.emplace_back();
            stems.emplace_back();
        }
        runs[run].push_back(book);
        stems[run].push_back(stem);
    }
    std::string faults;
    for (size_t run = 0; run < runs.size(); ++run) {
        const std::filesystem::path csv = dir / ("csv" + std::to_string(run));
        std::filesystem::create_directories(csv);
        std::vector<std::string> command = {"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(),
                                            "--headless", "--convert-to",
                                            "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                                            "--outdir", csv.string()};
        command.insert(command.end(), runs[run].begin(), runs[run].end());
        std::string out;
        if (runProgram(command, &out) != 0)
            return "soffice failed: " + out;
        for (const std::string& book : runs[run]) {
            out.clear();
            const std::string script = (dataDir() / "xl" / "compare_csv.py").string();
            runProgram({debianPython(), script, book, csv.string()}, &out);
            while (!out.empty() && out.back() == '\n')
                out.pop_back();
            if (out != "ok")
                for (const std::string& line : lines(out))
                    faults += book + ": " + line + "\n";
        }
    }
    if (faults.empty())
        return "ok";
    faults.pop_back();
    return faults;
}

std::string joinedLines(const std::vector<std::string>& all)
{
    std::string s;
    for (const auto& l : all)
        s += l + "\n";
    return s;
}

}  // namespace testsupport
