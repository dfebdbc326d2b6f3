/*
 * Copies a drawing into a work folder, has a Python script print and read it there, and gathers
 * the script's key and value lines into a SheetReading, whose missing method then compares the
 * words found with those asked for.
 */
#include "SheetReading.h"

#include <sstream>

#include "TestPaths.h"
#include "TestSupport.h"
#include "dxf/ChineseTextStyle.h"

namespace testsupport {

std::vector<std::string> SheetReading::missing(const std::vector<std::string>& words) const
{
    // Keeps the caller's order and repeats a word that was asked for twice. A word that no text of
    // the drawing holds is listed too, unless it was found.
    std::vector<std::string> unread;
    for (const std::string& word : words)
        if (!found.count(word))
            unread.push_back(word);
    return unread;
}

SheetReading readPrintedSheet(const std::filesystem::path& dxf, const std::filesystem::path& dir,
                              const std::vector<std::string>& words, int pixels, SheetFont font)
{
    SheetReading r;
    std::filesystem::create_directories(dir);
    const std::filesystem::path copy = dir / dxf.filename();
    std::filesystem::copy_file(dxf, copy, std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> argv = {debianPython(), std::string(KVTA_SOURCE_DIR) + "/tests/support/sheet_ocr.py"};
    if (font == SheetFont::LibreCadFontTool)
        argv.push_back("--librecad-font");
    // The words go last because their number varies; the four fixed arguments stand before them.
    argv.insert(argv.end(), {copy.string(), dir.string(), std::string(zel::kChineseTextStyle), std::to_string(pixels)});
    argv.insert(argv.end(), words.begin(), words.end());
    const int rc = runProgram(argv, &r.raw);
    std::istringstream in(r.raw);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::string key = line.substr(0, tab), value = line.substr(tab + 1);
        if (key == "skip")
            r.skipped = value;
        else if (key == "page")
            r.page = value;
        else if (key == "found")
            r.found.insert(value);
        else if (key == "absent")
            r.absent.insert(value);
    }
    // A page reported before the script failed must not count: with page empty, read() gives
    // false, while raw and the words gathered so far stay for the test's message.
    if (rc != 0)
        r.page.clear();
    return r;
}

}  // namespace testsupport
