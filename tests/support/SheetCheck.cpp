/*
 * Runs a Python script on a drawing, sorts the tab-separated rows it prints into a SheetCheck by
 * their first field, and looks for overlapping tables in the result. checkSheet fills the struct;
 * tablesOverEachOther then works from its list of entities alone and starts no program.
 */
#include "SheetCheck.h"

#include <sstream>

#include "TestPaths.h"
#include "TestSupport.h"

namespace testsupport {

namespace {

// An empty line gives no fields, and an empty field after the last tab is dropped, which is why
// checkSheet tests the count before it indexes.
std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

// Needs four numeric fields from index at on; std::stod throws on text that is no number.
SheetBox boxFrom(const std::vector<std::string>& f, size_t at)
{
    SheetBox b;
    b.minX = std::stod(f[at]);
    b.minY = std::stod(f[at + 1]);
    b.maxX = std::stod(f[at + 2]);
    b.maxY = std::stod(f[at + 3]);
    return b;
}

}  // namespace

SheetCheck checkSheet(const std::string& dxfPath, double tolerance)
{
    SheetCheck c;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/support/sheet_check.py";
    // On failure raw still holds the script's output for the test's message, and read stays false.
    if (runProgram({debianPython(), script, dxfPath, std::to_string(tolerance)}, &c.raw) != 0)
        return c;
    std::istringstream in(c.raw);
    for (std::string line; std::getline(in, line);) {
        const auto f = fieldsOf(line);
        if (f.empty())
            continue;
        // Rows with too few fields or an unknown key are passed over. "outside" and "overrun" have
        // seven letters, so substr(8) drops the key and its tab and keeps the rest of the row
        // whole.
        if (f[0] == "frame" && f.size() >= 5)
            c.frames.push_back(boxFrom(f, 1));
        else if (f[0] == "entity" && f.size() >= 8)
            c.all.push_back({f[1], f[2], f[3], boxFrom(f, 4)});
        else if (f[0] == "outside")
            c.outside.push_back(line.substr(8));
        else if (f[0] == "chinese" && f.size() >= 3)
            c.chineseTexts.push_back(f[1] + "\t" + f[2]);
        else if (f[0] == "unshown" && f.size() >= 3)
            c.unshownTexts.push_back(f[1] + "\t" + f[2]);
        else if (f[0] == "overrun")
            c.overrunCells.push_back(line.substr(8));
        else if (f[0] == "title" && f.size() >= 6)
            c.titles.push_back({f[1], boxFrom(f, 2)});
        else if (f[0] == "counts" && f.size() >= 4) {
            c.entities = std::stoi(f[2]);
            // Set by the counts row alone, so output without that row does not pass for a checked
            // drawing.
            c.read = true;
        }
    }
    return c;
}

std::vector<std::string> tablesOverEachOther(const SheetCheck& check, const std::string& borderLayer,
                                             double tolerance)
{
    std::vector<const SheetCheck::Entity*> texts, borders;
    for (const auto& e : check.all) {
        if (e.type == "TEXT" || e.type == "MTEXT") {
            // A text must be larger than twice the tolerance both ways, or its box would turn
            // inside out when shrunk: at tolerance 1, a text 2 high is left out.
            if (e.box.maxX - e.box.minX > 2 * tolerance && e.box.maxY - e.box.minY > 2 * tolerance)
                texts.push_back(&e);
        } else if (e.type == "LINE" && e.layer == borderLayer) {
            borders.push_back(&e);
        }
    }
    const auto inner = [&](const SheetBox& b) {
        return SheetBox{b.minX + tolerance, b.minY + tolerance, b.maxX - tolerance, b.maxY - tolerance};
    };
    const auto meets = [](const SheetBox& line, const SheetBox& box) {
        return line.minX <= box.maxX && box.minX <= line.maxX && line.minY <= box.maxY && box.minY <= line.maxY;
    };
    std::vector<std::string> out;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Both texts are shrunk, so they must overlap by more than twice the tolerance: at 1,
        // spans 0 to 10 and 9 to 20 become 1 to 9 and 10 to 19 and stay apart. Starting j after i
        // reports each pair once.
        const SheetBox a = inner(texts[i]->box);
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (a.overlaps(inner(texts[j]->box)))
                out.push_back("text " + texts[i]->handle + " over text " + texts[j]->handle);
        // The line keeps its full box, so a slanting line counts as filling the whole rectangle
        // between its ends.
        for (const auto* line : borders)
            if (meets(line->box, a))
                out.push_back("line " + line->handle + " through text " + texts[i]->handle);
    }
    return out;
}

}  // namespace testsupport
