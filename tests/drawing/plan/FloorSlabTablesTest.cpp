// The floor's slab tables: thickness and remark texts, the bottom-plate table, the order of the TC
// panel groups, the TC tables beside the plan (places, rows, totals) and the workbook variant's
// rows; the tables leave the panels' numbers as they were.
#include <gtest/gtest.h>

#include <map>

#include "../slab/WorkedPanel.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "export/DrawingExport.h"
#include "building/NumberingState.h"
#include "drawing/plan/FloorSlabTables.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"

namespace zel {
namespace {

using VORN::Vector3;

TEST(FloorSlabTables, ThicknessIsTruncatedFromTheValueAsTyped)
{
    struct Case {
        float thickness, topping;
        const char* text;
    };
    const Case cases[] = {
        {0.06f, 0.07f, "60+70"},     // 0.06f x 1000 is 59.99999 in float arithmetic
        {0.11f, 0.12f, "110+120"},
        {0.13f, 0.0f, "130+0"},
        {0.0609f, 0.0701f, "60+70"},  // truncated, not rounded
    };
    for (const Case& c : cases)
        EXPECT_EQ(panelThicknessText(c.thickness, c.topping), c.text) << c.thickness << " " << c.topping;
}

TEST(FloorSlabTables, RemarkNamesCableBoxesThenWaterStops)
{
    auto panel = slabtest::workedPanel(0);  // three cable boxes
    EXPECT_EQ(bottomPlateRemark(*panel), "线盒:3 ");
    SingleLine stop = slabtest::rectangleLine(2.0f, 0.5f, 2.2f, 0.6f, 4);
    panel->baseOutline.lines.push_back(stop);
    EXPECT_EQ(bottomPlateRemark(*panel), "线盒:3 止水节:1 ");
    panel->baseOutline.lines.resize(2);  // the outline and the opening
    EXPECT_EQ(bottomPlateRemark(*panel), "");
}

// The MTEXT cells of model space: text to the centre of its cell.
std::multimap<std::string, Vector3> cellTexts(DXF_IO& document)
{
    std::multimap<std::string, Vector3> out;
    for (const DRW_Entity* e : document.data->modelSpace->entities)
        if (const auto* t = dynamic_cast<const DRW_MText*>(e))
            out.emplace(t->text, Vector3(float(t->basePoint.x), float(t->basePoint.y), 0));
    return out;
}

std::shared_ptr<subPlate> namedPanel(Plate& region, const std::string& name, float width = 1.2f)
{
    plateSetting s;
    s.slabType = 2;
    auto panel = pipeline::rectangle(3.0f, width, s);
    panel->thickness = 0.06f;
    panel->name = name;
    panel->verbatimName = 1;
    region.addChild(panel);
    return panel;
}

TEST(FloorSlabTables, BottomPlateTableRowsInComponentOrder)
{
    LayoutManager layouts;
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    auto second = slabtest::workedPanel(0);
    second->name = "B10";
    second->verbatimName = 1;
    region->addChild(second);
    auto first = slabtest::workedPanel(0);
    first->name = "B2";
    first->verbatimName = 1;
    region->addChild(first);

    testsupport::TempDir dir;
    DXF_IO document;
    ASSERT_TRUE(document.newDocument((dir.path() / "t.dxf").string(), false));
    writeBottomPlateTable(document, *floor, VORN::Vector2(0, 12));
    const auto texts = cellTexts(document);
    ASSERT_EQ(texts.count("叠合板预制底板表"), 1u);
    // The title spans the table's 2430 width from x -30000; its row 270 high from y 12000.
    const Vector3 title = texts.find("叠合板预制底板表")->second;
    EXPECT_NEAR(title.x, -30000 + 2430 / 2.0, 1e-3);
    EXPECT_NEAR(title.y, 12000 - 135, 1e-3);
    for (const char* header : {"叠合板编号", "厚度(预制+现浇)", "重量(t)", "备注"})
        EXPECT_EQ(texts.count(header), 1u) << header;
    // B2 before B10 (natural order), one row each of 180.
    ASSERT_EQ(texts.count("B2"), 1u);
    ASSERT_EQ(texts.count("B10"), 1u);
    EXPECT_NEAR(texts.find("B2")->second.y, 12000 - 270 - 180 - 90, 1e-3);
    EXPECT_NEAR(texts.find("B10")->second.y, 12000 - 270 - 360 - 90, 1e-3);
    EXPECT_EQ(texts.count("60+70"), 2u);
    EXPECT_EQ(texts.count("线盒:3 "), 2u);
    char weight[32];
    std::snprintf(weight, sizeof weight, "%.3f", double(first->getWeight(false, false)) * 0.001);
    EXPECT_GE(texts.count(weight), 1u) << weight;

    // A floor without panels: the title and header rows only.
    DXF_IO empty;
    ASSERT_TRUE(empty.newDocument((dir.path() / "e.dxf").string(), false));
    writeBottomPlateTable(empty, *makeObject<FloorLayer>(), VORN::Vector2(0, 0));
    EXPECT_EQ(cellTexts(empty).size(), 5u);
}

TEST(FloorSlabTables, GroupsOrderedByWidthThenNaturalName)
{
    auto floor = makeObject<FloorLayer>();  // names are qualified through their floor
    auto region = makeObject<Plate>();
    floor->addChild(region);
    auto a = namedPanel(*region, "TC10", 1.2f);
    auto b = namedPanel(*region, "TC2", 1.2f);
    auto c = namedPanel(*region, "TC9", 1.5f);
    auto d = namedPanel(*region, "TC2", 1.2f);  // same name as b, later group
    const std::map<uint64_t, TcPanelGroup> groups = {{1, {a.get()}}, {2, {b.get()}}, {3, {c.get()}}, {4, {d.get()}}};
    const auto ordered = orderPanelGroupsByWidth(groups);
    ASSERT_EQ(ordered.size(), 4u);
    EXPECT_EQ(ordered[0].front(), c.get());  // the wider class first, whatever its name
    EXPECT_EQ(ordered[1].front(), d.get());  // equal names: the later group first
    EXPECT_EQ(ordered[2].front(), b.get());
    EXPECT_EQ(ordered[3].front(), a.get());  // 2 before 10

    std::vector<subPlate*> flat = {a.get(), b.get(), c.get(), d.get()};
    orderPanelsByWidth(flat);
    EXPECT_EQ(flat[0], c.get());
    EXPECT_EQ(flat[3], a.get());
    EXPECT_EQ(flat[1], b.get() > d.get() ? b.get() : d.get());  // equal names: higher address first
}

struct TcFloor {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> region = makeObject<Plate>();
    std::vector<std::shared_ptr<subPlate>> panels;
    explicit TcFloor(int32_t floorId)
    {
        floor->floorId = floorId;
        region->splitIntoPanels = 1;
        region->ownSetting = std::make_shared<plateSetting>();
        region->ownSetting->slabType = 2;
        floor->addChild(region);
        // A rectangular panel and a notched one (an outline of six vertices).
        panels.push_back(namedPanel(*region, "TCA"));
        auto notched = namedPanel(*region, "TCB");
        SingleLine& outline = notched->baseOutline.lines.front();
        outline.vertices.clear();
        for (const Vector3& p : {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 1.2f), Vector3(1, 0, 1.2f),
                                 Vector3(1, 0, 0.6f), Vector3(0, 0, 0.6f)})
            outline.addPoint(p);
        outline.closed = true;
        panels.push_back(notched);
    }
};

TEST(FloorSlabTables, TcTablesStandLeftOfThePlanTenMetresApart)
{
    LayoutManager layouts;
    for (int32_t id : {2, 3}) {
        SCOPED_TRACE(id);
        TcFloor f(id);
        std::vector<int64_t> numbers;
        for (const auto& p : f.panels)
            numbers.push_back(identityGroup(*p));
        testsupport::TempDir dir;
        DXF_IO document;
        ASSERT_TRUE(document.newDocument((dir.path() / "t.dxf").string(), false));
        writeTcPanelTables(document, *f.floor, VORN::Vector2(0, 5));
        const auto texts = cellTexts(document);
        ASSERT_EQ(texts.count("TC标准矩形板"), 1u);
        ASSERT_EQ(texts.count("TC标准有缺口板"), 1u);
        EXPECT_EQ(texts.count("TC非标板表"), 0u);
        // The settings' truss type gives three truss columns even without truss bars: 540 + 540
        // + 6 x 450.
        const double left = id % 2 ? -45000 : -40000;
        EXPECT_NEAR(texts.find("TC标准矩形板")->second.x, left + 3780 / 2.0, 1e-3);
        EXPECT_NEAR(texts.find("TC标准有缺口板")->second.x, left - 10000 + 3780 / 2.0, 1e-3);
        EXPECT_NEAR(texts.find("TC标准矩形板")->second.y, 5000 - 135, 1e-3);
        EXPECT_EQ(texts.count("合计"), 2u);
        EXPECT_EQ(texts.count("3000 X 1200"), 2u);
        for (size_t i = 0; i < f.panels.size(); ++i)
            EXPECT_EQ(identityGroup(*f.panels[i]), numbers[i]);  // nothing renumbered
    }
}

TEST(FloorSlabTables, IdenticalPanelsMakeOneRowAndCountInTheTotals)
{
    LayoutManager layouts;
    TcFloor f(2);
    testsupport::TempDir dir;
    DXF_IO document;
    document.exportOptions = std::make_shared<ExportDxfParm>();
    ASSERT_TRUE(document.newDocument((dir.path() / "t.dxf").string(), false));
    // Three identical panels handed over as one group: one row, the totals over all three.
    std::vector<std::shared_ptr<subPlate>> same;
    TcPanelGroup group;
    for (int i = 0; i < 3; ++i) {
        same.push_back(slabtest::meshedWorkedPanel(2));
        same.back()->name = "TC7";
        same.back()->verbatimName = 1;
        f.region->addChild(same.back());
        group.push_back(same.back().get());
    }
    TcPanelTableContext context{document, VORN::Vector2(0, 0), 0.0f};
    writeTcPanelTable(context, "TC标准矩形板", {group});
    const auto texts = cellTexts(document);
    EXPECT_EQ(texts.count("TC7"), 1u);
    EXPECT_EQ(texts.count("同尺寸数量"), 1u);
    char area[32], total[32];
    MultiLine outline = same[0]->baseOutline;
    const float a = outline.getArea(false, false);
    std::snprintf(area, sizeof area, "%.3f", double(a));
    std::snprintf(total, sizeof total, "%.3f", 3.0 * double(a));
    EXPECT_EQ(texts.count(area), 1u) << area;
    EXPECT_EQ(texts.count(total), 1u) << total;
    EXPECT_EQ(texts.count("2"), 1u);  // two truss bars in the panel's row
    EXPECT_EQ(texts.count("6"), 1u);  // six in the total row
    EXPECT_EQ(texts.count("3"), 2u);  // the group size and the panel total
}

TEST(FloorSlabTables, IdenticalPanelsOfTheBuildingGroupWithoutNumbers)
{
    LayoutManager layouts;
    ObjectManager manager;  // the numbering reads the current building's members
    auto& floor = static_cast<FloorLayer&>(*manager.currentBuilding().addFloor(1));
    auto region = makeObject<Plate>();
    region->splitIntoPanels = 1;
    region->ownSetting = std::make_shared<plateSetting>();
    region->ownSetting->slabType = 2;
    floor.addChild(region);
    std::vector<std::shared_ptr<subPlate>> panels;
    for (int i = 0; i < 2; ++i) {
        panels.push_back(slabtest::meshedWorkedPanel(2));
        panels.back()->name = "TC" + std::to_string(i);
        panels.back()->verbatimName = 1;
        region->addChild(panels.back());
    }
    const int64_t before = identityGroup(*panels[0]);
    const auto groups = groupTcPanels(floor);
    size_t filed = 0;
    for (const auto& byClass : groups)
        for (const auto& [code, group] : byClass)
            filed += group.size();
    EXPECT_EQ(filed, 2u);
    // The two worked panels are of one size: one group.
    size_t groupCount = 0;
    for (const auto& byClass : groups)
        groupCount += byClass.size();
    EXPECT_EQ(groupCount, 1u);
    EXPECT_EQ(identityGroup(*panels[0]), before);
}

TEST(FloorSlabTables, WorkbookTablesNineRowsApart)
{
    LayoutManager layouts;
    TcFloor f(0);
    testsupport::TempDir dir;
    ExportDxfParm parm;
    parm.floors = {f.floor.get()};
    const std::string file = (dir.path() / "tc.xlsx").string();
    ASSERT_TRUE(exportPanelTableWorkbook(parm, file));
    const std::vector<std::string> dump = testsupport::dumpWorkbook(file);
    const std::string all = testsupport::joinedLines(dump);
    // Rectangular: title row 1, header, one panel, the total at row 4; the notched table's title
    // ten rows after that total.
    for (const char* line : {"cell A1 s:TC标准矩形板", "merge A1:D1", "cell A3 s:TCA", "cell A4 s:合计",
                             "cell B4 s:=COUNTA(A3:A3)", "cell D4 s:=SUM(D3:D3)",
                             "cell A14 s:TC标准有缺口板", "merge A14:D14", "cell A16 s:TCB", "cell A17 s:合计"})
        EXPECT_TRUE(testsupport::hasDumpLine(dump, line)) << line << "\n" << all;
    EXPECT_EQ(testsupport::validateWorkbook(file), "ok");

    // Without a sheet the rows are still counted: three panels take rows 0 to 5.
    TcPanelSheetContext counting{nullptr, nullptr, &parm, 0};
    writeTcPanelSheetTable(counting, "TC标准矩形板", {f.panels[0].get(), f.panels[0].get(), f.panels[1].get()});
    EXPECT_EQ(counting.row, 5);
}

}  // namespace
}  // namespace zel
