// Fixtures of the overview-sheet table tests: cells of a returned table by place, a small
// building of slab panels on two floors, and the read-back of a written drawing by ezdxf.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../slab/WorkedPanel.h"
#include "../../slab/pipeline/PipelineFixtures.h"
#include "TestSupport.h"
#include "catalogue/ComponentNumbering.h"
#include "floor/FloorLayer.h"
#include "foundation/DxfTable.h"
#include "layout/baseExportDataSet.h"
#include "model/ObjectFactory.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel::overviewtest {

using VORN::Vector3;

// The text cell whose top-left place is (column, row); null when none starts there.
inline const DxfCell* cellAt(const DxfTable& table, int column, int row)
{
    for (const auto& cell : table.cells)
        if (cell && cell->column == column && cell->row == row)
            return cell.get();
    return nullptr;
}

inline std::string textAt(const DxfTable& table, int column, int row)
{
    const DxfCell* cell = cellAt(table, column, row);
    return cell ? cell->text : std::string("<none>");
}

// The texts of one row, column by column ("<none>" where no cell starts).
inline std::vector<std::string> rowTexts(const DxfTable& table, int row)
{
    std::vector<std::string> out;
    for (int c = 0; c < int(table.columnWidths.size()); ++c)
        out.push_back(textAt(table, c, row));
    return out;
}

inline float sum(const std::vector<float>& v)
{
    float s = 0;
    for (float x : v)
        s += x;
    return s;
}

// Every cell inside the grid, and no two cells covering one place.
inline void expectCellsTileTheGrid(const DxfTable& table)
{
    const int columns = int(table.columnWidths.size()), rows = int(table.rowHeights.size());
    std::vector<int> cover(size_t(columns * rows), 0);
    for (const auto& cell : table.cells) {
        ASSERT_GE(cell->columnSpan, 1) << cell->text;
        ASSERT_GE(cell->rowSpan, 1) << cell->text;
        ASSERT_LE(cell->column + cell->columnSpan, columns) << cell->text;
        ASSERT_LE(cell->row + cell->rowSpan, rows) << cell->text << " at row " << cell->row;
        for (int r = cell->row; r < cell->row + cell->rowSpan; ++r)
            for (int c = cell->column; c < cell->column + cell->columnSpan; ++c)
                EXPECT_EQ(++cover[size_t(r * columns + c)], 1) << "place " << c << "," << r << " " << cell->text;
    }
}

// A panel of the worked kind (3.0 x 1.2 m, 60 mm, 6 X bars of 2.96 m and 4 Z bars of 1.16 m, 8 mm,
// three cable boxes, two truss bars) named verbatim, in a new prefabricated region of the floor.
inline std::shared_ptr<subPlate> panelOn(FloorLayer& floor, const std::string& name, int32_t slabKind = 0)
{
    auto panel = slabtest::meshedWorkedPanel(slabKind);
    auto region = pipeline::inRegion(panel);
    region->splitIntoPanels = 1;
    region->setOwnSetting(*panel->ownSetting);  // the region's settings are the panel's
    floor.addChild(region);
    panel->name = name;
    panel->verbatimName = 1;
    return panel;
}

inline std::shared_ptr<FloorLayer> floorNumbered(int32_t id)
{
    auto floor = makeObject<FloorLayer>();
    floor->floorId = id;
    return floor;
}

inline baseExportDataSet groupOf(const std::vector<std::shared_ptr<subPlate>>& panels)
{
    baseExportDataSet set;
    for (const auto& p : panels)
        set.members.push_back(p);
    return set;
}

// A numbering record standing for a panel.
class PanelComponent : public NumberedComponent {
public:
    explicit PanelComponent(BaseObject* object) : object_(object) {}
    int64_t componentNumber() const override { return -1; }
    void setComponentNumber(int64_t) override {}
    std::string qualifiedName() const override { return {}; }
    BaseObject* memberObject() const override { return object_; }

private:
    BaseObject* object_;
};

// The numbering over the panels, one group per list of panels.
struct PanelNumbering {
    ComponentNumbering numbering;
    ComponentGroups groups;
    void add(const std::vector<std::shared_ptr<subPlate>>& group)
    {
        std::vector<uint32_t> indices;
        for (const auto& panel : group) {
            auto component = std::make_shared<PanelComponent>(panel.get());
            numbering.collected.push_back(component);
            ComponentRecord record;
            record.component = component.get();
            record.index = uint32_t(numbering.records.size());
            indices.push_back(record.index);
            numbering.records.push_back(record);
        }
        groups.push_back(indices);
    }
};

// What ezdxf reads of a written drawing (overview_readback.py).
struct ReadBack {
    int auditErrors = -1, auditFixes = -1;
    struct Text {
        std::string layout;
        double x = 0, y = 0, height = 0;
        int attachment = 0;
        std::string raw;
    };
    struct Line {
        std::string layout, layer;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    std::vector<Text> texts;
    std::vector<Line> grid, lines;
    std::string output;

    // Texts whose insertion point lies inside the box (drawing units).
    std::vector<std::string> textsIn(double left, double top, double right, double bottom) const
    {
        std::vector<std::string> out;
        for (const Text& t : texts)
            if (t.x > left && t.x < right && t.y < top && t.y > bottom)
                out.push_back(t.raw);
        return out;
    }
};

inline ReadBack readBack(const std::string& path)
{
    ReadBack rb;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/drawing/statistics/overview_readback.py";
    if (testsupport::runProgram({testsupport::debianPython(), script, path}, &rb.output) != 0)
        return rb;
    std::istringstream in(rb.output);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream ls(line);
        for (std::string field; std::getline(ls, field, '\t');)
            f.push_back(field);
        if (f.empty())
            continue;
        if (f[0] == "audit" && f.size() == 3) {
            rb.auditErrors = std::stoi(f[1]);
            rb.auditFixes = std::stoi(f[2]);
        } else if (f[0] == "mtext" && f.size() >= 6) {
            rb.texts.push_back({f[1], std::stod(f[2]), std::stod(f[3]), std::stod(f[4]), std::stoi(f[5]),
                                f.size() > 6 ? f[6] : std::string()});
        } else if (f[0] == "gline" && f.size() == 6) {
            rb.grid.push_back({f[1], "PC-表格线", std::stod(f[2]), std::stod(f[3]), std::stod(f[4]), std::stod(f[5])});
        } else if (f[0] == "line" && f.size() == 7) {
            rb.lines.push_back({f[1], f[2], std::stod(f[3]), std::stod(f[4]), std::stod(f[5]), std::stod(f[6])});
        }
    }
    return rb;
}

}  // namespace zel::overviewtest
