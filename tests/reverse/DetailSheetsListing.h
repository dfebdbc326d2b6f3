// The slab detail sheets that detail_sheets_fixture.py draws with python3-ezdxf: the script run
// into a folder, its listing of what it drew read back, and the layer assignments and head
// ranges a user gives the imported drawing.
#pragma once

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "TestSupport.h"
#include "recognition/StrReferenceGraph.h"

namespace zel::detailsheets {

struct DrawnCell {
    int row, column;
    double box[4];  // minX, minY, maxX, maxY in the drawing's millimetres
    std::string text;
};
struct DrawnTable {
    bool transposed = false;
    bool multi = false;
    double box[4];
    std::vector<DrawnCell> cells;
};
struct DrawnSheet {
    double box[4];
    std::vector<DrawnTable> tables;
};
struct DrawnRange {
    int kind;
    double box[4];
};
struct Drawn {
    std::vector<DrawnSheet> sheets;
    std::vector<DrawnRange> ranges;
    std::string listing;  // the script's output
    bool written = false;
};

// Runs the script (mode "rows" for the two-row layout) and reads its listing.
inline Drawn drawDetailSheets(const std::string& dxf, const std::string& json, const std::string& mode = "")
{
    Drawn d;
    std::vector<std::string> argv = {testsupport::debianPython(),
                                     std::string(KVTA_SOURCE_DIR) + "/tests/reverse/detail_sheets_fixture.py", dxf,
                                     json};
    if (!mode.empty())
        argv.push_back(mode);
    d.written = testsupport::runProgram(argv, &d.listing) == 0;
    std::istringstream in(d.listing);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string kind;
        l >> kind;
        if (kind == "SHEET") {
            d.sheets.emplace_back();
            for (double& v : d.sheets.back().box)
                l >> v;
        } else if ((kind == "TABLE" || kind == "KVTABLE" || kind == "MTABLE") && !d.sheets.empty()) {
            DrawnTable& t = d.sheets.back().tables.emplace_back();
            t.transposed = kind == "KVTABLE";
            t.multi = kind == "MTABLE";
            for (double& v : t.box)
                l >> v;
        } else if (kind == "CELL" && !d.sheets.empty() && !d.sheets.back().tables.empty()) {
            DrawnCell c;
            l >> c.row >> c.column;
            for (double& v : c.box)
                l >> v;
            l >> c.text;
            d.sheets.back().tables.back().cells.push_back(c);
        } else if (kind == "RANGE") {
            DrawnRange r;
            l >> r.kind;
            for (double& v : r.box)
                l >> v;
            d.ranges.push_back(r);
        }
    }
    return d;
}

// The user's assignments: the script's layers to the frame, table, outline, truss and bar
// categories, its note layer to text category 5, and the head ranges in plan coordinates of a
// drawing imported around (cx, cy) millimetres.
inline void assignDetailSheetLayers(StrReferenceGraph& drawing, const std::vector<DrawnRange>& ranges, double cx,
                                    double cy)
{
    const std::map<std::string, int> categories = {{"图框", 19}, {"表格", 20}, {"轮廓", 21}, {"桁架", 22}, {"底筋", 23}};
    for (const auto& [layer, category] : categories)
        drawing.entityCategory(category) = drawing.entityLayerMap[layer];
    drawing.textCategories[5] = drawing.textLayerMap["引注"];
    for (const DrawnRange& r : ranges) {
        StrReferenceGraph::Range range;
        range.min[0] = float((r.box[0] - cx) / 1000.0), range.max[0] = float((r.box[2] - cx) / 1000.0);
        range.min[2] = float(-(r.box[3] - cy) / 1000.0), range.max[2] = float(-(r.box[1] - cy) / 1000.0);
        drawing.ranges[size_t(r.kind)].push_back(range);
    }
}

}  // namespace zel::detailsheets
