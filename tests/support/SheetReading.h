// A drawing's texts read as a LibreCAD user with a Chinese stroke font sees them
// (tests/support/sheet_ocr.py): LibreCAD's dxf2pdf prints the drawing with WenQuanYi Micro Hei as
// its font of the Chinese text style, and Tesseract (simplified Chinese) reads the printed line
// of every text that holds one of the words asked for.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct SheetReading {
    std::string skipped;  // why nothing was read: a tool or font missing on this machine
    std::filesystem::path page;  // the printed page's image
    std::set<std::string> found;   // the words Tesseract read back at one of their texts
    std::set<std::string> absent;  // the words no text of the drawing holds
    std::string raw;  // the script's lines, what Tesseract read among them
    bool read() const { return skipped.empty() && !page.empty(); }
    // The words asked for that were not read back.
    std::vector<std::string> missing(const std::vector<std::string>& words) const;
};

// Where LibreCAD's Chinese font comes from: a font folder of the reading's own, or
// scripts/librecad-font --configure run for the printing user's home, as a user of the stock
// LibreCAD installs it.
enum class SheetFont { TestFolder, LibreCadFontTool };

// dir: a work folder of the caller's (a copy of the drawing, the fonts, settings, PDF and images
// go there); pixels: the page image's longer side.
SheetReading readPrintedSheet(const std::filesystem::path& dxf, const std::filesystem::path& dir,
                              const std::vector<std::string>& words, int pixels = 8000,
                              SheetFont font = SheetFont::TestFolder);

}  // namespace testsupport
