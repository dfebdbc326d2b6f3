// The tables of a beam sheet: name-row heights, storey and elevation texts, the fixed widths, the
// total cell of the bar schedule, the switches, and a regenerated beam's tables read back by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "../../beam/BeamFixture.h"
#include "../../dxf/EzdxfDump.h"
#include "TestSupport.h"
#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "floor/NameLabels.h"
#include "foundation/DxfTable.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarData.h"

namespace zel {
namespace {

using VORN::Vector3;
using test::beam::BeamFloor;
using test::beam::defineBeamType;

const DxfCell* cellAt(const DxfTable& table, int column, int row)
{
    for (const auto& cell : table.cells)
        if (cell->column == column && cell->row == row)
            return cell.get();
    return nullptr;
}

std::shared_ptr<RebarData> straightBar(float length, float radius)
{
    auto bar = std::make_shared<RebarData>();
    SingleLine line;
    line.addPoint(Vector3(0, 0, 0), 0);
    line.addPoint(Vector3(length, 0, 0), 0);
    bar->editShape().lines.push_back(line);
    bar->assignRadius(radius);
    bar->rebuildPending = false;
    return bar;
}

BeamSheetSnapshot tableSnapshot(int barRows)
{
    BeamSheetSnapshot s;
    auto data = std::make_shared<BeamSheetDrawingData>();
    for (int i = 0; i < 12; ++i) {
        BeamSheetMember m;
        m.qualifiedName = "KL-" + std::to_string(100 + i);
        m.hasFloor = true;
        m.floorId = i < 8 ? 3 : 4;
        m.startStorey = i < 8 ? 3 : 7;
        m.storeyCount = i < 8 ? 4 : 1;
        m.topElevation = i < 8 ? 9.0f : 21.0f;
        m.storeyHeight = 3.0f;
        data->members.push_back(m);
    }
    s.drawing = data;
    for (int i = 0; i < barRows; ++i) {
        BeamRebarTableRow row;
        row.category = 57;
        row.mark = "Z" + std::to_string(barRows - i);  // sorted by mark in the schedule
        row.firstBar = straightBar(1.0f + 0.5f * float(i), 0.01f);
        row.count = 2;
        row.radius = 0.01f;
        row.grade = 2;
        s.barRows.push_back(row);
    }
    BeamRebarTableRow ring;  // rings belong to the embedded parts
    ring.category = 74;
    ring.mark = "DH1";
    ring.firstBar = straightBar(0.5f, 0.007f);
    s.barRows.push_back(ring);
    s.parts.push_back({"DH-x", "吊环", "D14", 4});
    return s;
}

TEST(BeamSheetTables, CountTableRowsAndTexts)
{
    struct Heights {
        int lines;
        float height;
    } heights[] = {{0, 180}, {1, 180}, {2, 360}, {5, 630}};
    for (const auto& c : heights)
        EXPECT_FLOAT_EQ(beamNameRowHeight(c.lines), c.height) << c.lines;
    EXPECT_EQ(beamStoreyText(3, 4), "3-6");
    EXPECT_EQ(beamStoreyText(7, 1), "7");
    EXPECT_EQ(beamElevationText(9.0f, 3.0f, 4), "9.000-18.000");
    EXPECT_EQ(beamElevationText(21.0f, 3.0f, 1), "21.000");

    const BeamSheetSnapshot s = tableSnapshot(8);
    const BeamSheetContext context = makeBeamSheetContext(s, 40.0f, nullptr);
    const DxfTable table = buildBeamParameterTable(context);
    // Two runs of floors: rows 6 and 7.
    ASSERT_TRUE(cellAt(table, 1, 6));
    EXPECT_EQ(cellAt(table, 1, 6)->text, "3-6");
    EXPECT_EQ(cellAt(table, 2, 6)->text, "4");
    EXPECT_EQ(cellAt(table, 3, 6)->text, "8");
    EXPECT_EQ(cellAt(table, 4, 6)->text, "9.000-18.000");
    EXPECT_EQ(cellAt(table, 1, 7)->text, "7");
    EXPECT_EQ(cellAt(table, 3, 7)->text, "4");
    EXPECT_EQ(cellAt(table, 0, 0)->columnSpan, 7);
    ASSERT_EQ(table.rowHeights.size(), 8u);
    std::vector<std::string> all;
    for (const auto& m : s.drawing->members)
        all.push_back(m.qualifiedName);
    const int lines = wrapTextToWidth(all, 813.6f, 60.0f, 0.7f).second;
    EXPECT_FLOAT_EQ(table.rowHeights[2], beamNameRowHeight(lines));
    EXPECT_GT(lines, 1);
}

TEST(BeamSheetTables, ScheduleTotalSpansItsRowsAndPartWidths)
{
    struct Case {
        int rows;
        bool total;
    } cases[] = {{8, true}, {1, true}, {0, false}};
    for (const Case& c : cases) {
        const BeamSheetSnapshot s = tableSnapshot(c.rows);
        const BeamSheetContext context = makeBeamSheetContext(s, 40.0f, nullptr);
        const DxfTable table = buildBeamBarScheduleTable(context, nullptr);
        EXPECT_EQ(table.rowHeights.size(), size_t(2 + c.rows)) << "the ring row is left out";
        const DxfCell* total = cellAt(table, 9, 2);
        ASSERT_EQ(total != nullptr, c.total) << c.rows;
        for (const auto& cell : table.cells)
            EXPECT_GE(cell->rowSpan, 1) << "no cell spans zero rows";
        if (total) {
            EXPECT_EQ(total->rowSpan, c.rows);  // rows 2 to 9 for eight rows
            // Rows sorted by mark: Z1 first, its length 1000 + 500 (rows - 1).
            EXPECT_EQ(cellAt(table, 0, 2)->text, "Z1");
            EXPECT_EQ(cellAt(table, 5, 2)->text, std::to_string(1000 + 500 * (c.rows - 1)));
            EXPECT_EQ(cellAt(table, 2, 2)->text, beamBarSizeText(2, 0.01f));
        }
    }
    const BeamSheetSnapshot s = tableSnapshot(1);
    const DxfTable parts = buildBeamPartTable(makeBeamSheetContext(s, 40.0f, nullptr), nullptr);
    ASSERT_EQ(parts.columnWidths.size(), 6u);
    EXPECT_FLOAT_EQ(parts.columnWidths[4], 1440.0f);
    ASSERT_TRUE(cellAt(parts, 0, 2));
    EXPECT_EQ(cellAt(parts, 2, 2)->text, "吊环");
}

// The tables as a reader sees them: the cells' texts and their boxes (each cell text is an MTEXT
// as wide and as high as its cell): a name cell of five lines 630 high, the storey and elevation
// texts, the "规格" column 1440 wide and the total as high as the eight rows it spans.
TEST(BeamSheetTables, CellsReadBackByEzdxf)
{
    BeamSheetSnapshot s = tableSnapshot(8);
    auto data = std::make_shared<BeamSheetDrawingData>(*s.drawing);
    std::vector<std::string> names;
    for (const auto& m : data->members)
        names.push_back(m.qualifiedName);
    // Fewer (or more) members on the first floor until the name cell wraps into five lines.
    while (wrapTextToWidth(names, 813.6f, 60.0f, 0.7f).second > 5) {
        data->members.erase(data->members.begin());
        names.erase(names.begin());
    }
    while (wrapTextToWidth(names, 813.6f, 60.0f, 0.7f).second < 5) {
        BeamSheetMember m = data->members.front();
        m.qualifiedName = "KL-" + std::to_string(200 + names.size());
        data->members.insert(data->members.begin(), m);
        names.insert(names.begin(), m.qualifiedName);
    }
    ASSERT_EQ(wrapTextToWidth(names, 813.6f, 60.0f, 0.7f).second, 5);
    s.drawing = data;
    const BeamSheetContext context = makeBeamSheetContext(s, 40.0f, nullptr);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "cells.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    drawSheetTables(context, doc, Vector3(0, 0, 0));
    ASSERT_TRUE(doc.save()) << doc.lastError();
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
    EXPECT_EQ(dump.first("audit.fixes"), "0");

    // MTEXT fields: text, insert, char height, reference width, defined height.
    std::multimap<std::string, std::pair<double, double>> cells;  // text -> (width, height)
    for (const auto& [key, f] : dump.withPrefix("blockent."))
        if (f[0] == "MTEXT")
            cells.emplace(f[5], std::pair{std::stod(f[8]), std::stod(f[9])});
    auto cell = [&](const std::string& text) {
        auto it = cells.find(text);
        return it == cells.end() ? std::pair{-1.0, -1.0} : it->second;
    };
    bool nameCell = false;
    for (const auto& [text, size] : cells)
        if (text.rfind(names.front(), 0) == 0 && std::fabs(size.first - 813.6) < 1e-3 &&
            std::fabs(size.second - 630.0) < 1e-3)
            nameCell = true;
    EXPECT_TRUE(nameCell) << "a name cell of five lines is 630 high";
    EXPECT_NE(cell("3-6").first, -1.0);
    EXPECT_NE(cell("9.000-18.000").first, -1.0);
    // "规格" heads a column of the schedule (180) and of the embedded parts (1440).
    std::set<long> widths;
    for (auto [it, end] = cells.equal_range("规格"); it != end; ++it)
        widths.insert(std::lround(it->second.first));
    EXPECT_EQ(widths, (std::set<long>{180, 1440}));
    // The total spans rows 2 to 9: as high as the eight mark cells together.
    double rows = 0;
    for (int i = 1; i <= 8; ++i)
        rows += cell("Z" + std::to_string(i)).second;
    const DxfTable schedule = buildBeamBarScheduleTable(context, nullptr);
    const DxfCell* total = cellAt(schedule, 9, 2);
    ASSERT_TRUE(total);
    EXPECT_NEAR(cell(total->text).second, rows, 1e-3);
    EXPECT_NEAR(cell(total->text).first, 324.0, 1e-3);
}

// The tables as a sheet draws them when its scale asks for a character height (74 at 1:40):
// every text of the three tables at that height, none lowered to fit a cell too narrow for it
// (the units under the headings, the 12 names of a count row, the marks), the schedule's sketch
// labels drawn as high, and every value still there: each bar row's mark, every member's name,
// the parts' descriptions.
TEST(BeamSheetTables, TablesAtTheSheetsCharacterHeightKeepEveryTextAtIt)
{
    const BeamSheetSnapshot s = tableSnapshot(8);
    const BeamSheetContext context = makeBeamSheetContext(s, 40.0f, nullptr);
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "fitted.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    drawSheetTables(context, doc, Vector3(0, 0, 0), 74.0f);
    ASSERT_TRUE(doc.save()) << doc.lastError();
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);

    const auto blockOf = [](const std::string& key) {
        const size_t from = std::string("blockent.").size();
        return key.substr(from, key.rfind('.') - from);
    };
    std::set<std::string> tables;
    for (const auto& [key, f] : dump.withPrefix("model."))
        if (f[0] == "INSERT" && f[2] == "PC-表格线")
            tables.insert(f[5]);
    ASSERT_EQ(tables.size(), 3u) << dump.raw.substr(0, 2000);
    std::map<std::string, double> sketches;  // sketch block -> its insert scale
    std::string texts;                       // every table text, lines joined
    for (const auto& [key, f] : dump.withPrefix("blockent.")) {
        if (!tables.count(blockOf(key)))
            continue;
        if (f[0] == "INSERT" && f[2] == "PC-表格线")
            sketches[f[5]] = std::stod(f[7]);
        if (f[0] == "MTEXT") {
            EXPECT_NEAR(std::stod(f[7]), 74.0, 1e-3) << f[5];
            std::string text = f[5];
            for (size_t at; (at = text.find("\\P")) != std::string::npos;)
                text.replace(at, 2, " ");
            texts += text + "\n";
        }
    }
    EXPECT_EQ(sketches.size(), 8u) << "a sketch block a bar row";
    double smallest = 1e9;
    for (const auto& [key, f] : dump.withPrefix("blockent."))
        if (sketches.count(blockOf(key)) && (f[0] == "TEXT" || f[0] == "MTEXT"))
            smallest = std::min(smallest, std::stod(f[7]) * sketches[blockOf(key)]);
    EXPECT_NEAR(smallest, 74.0, 0.5) << "the sketches' labels as high as the table's texts";
    for (const BeamRebarTableRow& row : s.barRows)
        if (row.category != 74)
            EXPECT_NE(texts.find("\n" + row.mark + "\n"), std::string::npos) << row.mark << "\n" << texts;
    for (const BeamSheetMember& m : s.drawing->members)
        EXPECT_NE(texts.find(m.qualifiedName), std::string::npos) << m.qualifiedName;
    EXPECT_NE(texts.find("D14"), std::string::npos) << texts;
}

TEST(BeamSheetTables, MembersOfASheetWithTheirFloor)
{
    defineBeamType("B-test");
    BeamFloor f;
    f.floor->storeyCount = 2;
    auto first = f.beam(0, 0, 6, 0.3f);
    auto second = f.beam(0, 3, 6, 3.3f);
    first->regenerate();
    second->regenerate();
    const BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(*first, {.drawing = true});
    ASSERT_TRUE(snapshot.drawing);
    ASSERT_EQ(snapshot.drawing->members.size(), 1u) << "the beam itself by default";
    auto data = std::make_shared<BeamSheetDrawingData>(*snapshot.drawing);
    setBeamSheetMembers(*data, *first, {second.get(), first.get()});
    ASSERT_EQ(data->members.size(), 2u);
    ASSERT_EQ(data->memberTransforms.size(), 2u);
    for (const BeamSheetMember& m : data->members) {
        EXPECT_TRUE(m.hasFloor);
        EXPECT_EQ(m.storeyCount, 2);
        EXPECT_EQ(m.startStorey, f.floor->startFloorNumber());
        EXPECT_FLOAT_EQ(m.topElevation, f.floor->topElevation());
    }
    // The placements differ by the 3 m between the beams.
    const VORN::Vector3 a = data->memberTransforms[0] * VORN::Vector3::ZERO;
    const VORN::Vector3 b = data->memberTransforms[1] * VORN::Vector3::ZERO;
    EXPECT_NEAR(std::fabs(a.z - b.z), 3.0f, 1e-4f);

    // The snapshot takes the members when asked, in the same order.
    const BeamSheetSnapshot asked =
        buildBeamSheetSnapshot(*first, {.drawing = true, .sheetMembers = {second.get(), first.get()}});
    ASSERT_EQ(asked.drawing->members.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(asked.drawing->members[i].qualifiedName, data->members[i].qualifiedName);

    BeamSheetSnapshot both = snapshot;
    both.drawing = data;
    const DxfTable table = buildBeamParameterTable(makeBeamSheetContext(both, 40.0f, nullptr));
    ASSERT_TRUE(cellAt(table, 3, 6));
    EXPECT_EQ(cellAt(table, 3, 6)->text, "2");
    EXPECT_EQ(cellAt(table, 1, 6)->text, beamStoreyText(f.floor->startFloorNumber(), 2));
    EXPECT_EQ(cellAt(table, 2, 6)->text, "2");
    EXPECT_FALSE(cellAt(table, 0, 7)) << "one floor, one row";
}

TEST(BeamSheetTables, SwitchesAndARegeneratedBeamsTablesReadBack)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->regenerate();
    const BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(*beam, {.drawing = true});
    ASSERT_TRUE(snapshot.drawing);
    BeamSheetContext context = makeBeamSheetContext(snapshot, 40.0f, nullptr);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "tables.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    context.sheetOptions[0] = context.sheetOptions[1] = context.sheetOptions[2] = false;
    drawSheetTables(context, doc, Vector3(0, 0, 0));
    context.sheetOptions[2] = true;
    drawSheetTables(context, doc, Vector3(0, 0, 0));
    context.sheetOptions[0] = context.sheetOptions[1] = true;
    drawSheetTables(context, doc, Vector3(10000, 0, 0));
    ASSERT_TRUE(doc.save()) << doc.lastError();

    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
    EXPECT_EQ(dump.first("audit.fixes"), "0");
    std::vector<std::vector<std::string>> tableInserts;
    std::set<std::string> texts;
    for (const auto& [key, fields] : dump.withPrefix("model."))
        if (fields[0] == "INSERT" && fields[2] == "PC-表格线")
            tableInserts.push_back(fields);
    for (const auto& [key, fields] : dump.withPrefix("blockent."))
        if (fields[0] == "TEXT" || fields[0] == "MTEXT")
            texts.insert(fields[5]);
    // Nothing with all three off; the part table alone starts at the origin; then three groups.
    ASSERT_EQ(tableInserts.size(), 4u);
    EXPECT_EQ(tableInserts[0][6], "0.0,0.0");
    for (const char* title : {"总体参数表", "构件数量统计表", "钢筋明细表", "预埋件明细表", "Z1"})
        EXPECT_TRUE(texts.count(title)) << title;
}

}  // namespace
}  // namespace zel
