// A drawing checked as a factory prints it (tests/support/sheet_check.py, ezdxf's boxes with
// inserts expanded): its frames, the model-space entities that lie in none of them, the texts
// with Chinese characters and those of them on a style no reader can show, the view titles, the
// table texts printing past their cells.
#pragma once

#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace testsupport {

struct SheetBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool overlaps(const SheetBox& o) const { return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY; }
    bool inside(const SheetBox& o, double tol) const
    {
        return minX >= o.minX - tol && minY >= o.minY - tol && maxX <= o.maxX + tol && maxY <= o.maxY + tol;
    }
};

struct SheetCheck {
    bool read = false;  // the script ran and reported its counts
    std::string raw;
    std::vector<SheetBox> frames;
    std::vector<std::string> outside;  // one line per entity outside every frame: type, layer, handle, box
    int entities = 0;
    struct Entity {
        std::string type, layer, handle;
        SheetBox box;
    };
    std::vector<Entity> all;  // every model-space entity off the frame layer, with its box
    std::vector<std::string> chineseTexts;  // "style<TAB>text"
    std::vector<std::string> unshownTexts;  // "style<TAB>text"
    std::vector<std::string> overrunCells;  // one line per table text reaching past its cell
    struct Title {
        std::string text;
        SheetBox box;
    };
    std::vector<Title> titles;
};

// tolerance: how far (drawing units) an entity may reach past a frame's edge.
SheetCheck checkSheet(const std::string& dxfPath, double tolerance = 1.0);

// checkSheet of each file, all started at once; their answers in the files' order.
inline std::vector<std::future<SheetCheck>> checkSheetsAtOnce(const std::vector<std::filesystem::path>& files)
{
    std::vector<std::future<SheetCheck>> runs;
    for (const std::filesystem::path& file : files)
        runs.push_back(std::async(std::launch::async, [file] { return checkSheet(file.string()); }));
    return runs;
}

// Tables printed over each other, as the texts and border lines of a drawing's tables show it:
// one line per text whose box (less tolerance on every side) meets another text's, and per
// border line (on borderLayer) that runs through a text. Empty when every table stands apart.
std::vector<std::string> tablesOverEachOther(const SheetCheck& check, const std::string& borderLayer,
                                             double tolerance = 1.0);

}  // namespace testsupport
