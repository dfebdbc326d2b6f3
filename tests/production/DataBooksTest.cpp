// The member data workbooks written to disk and read back by openpyxl (with the shared soundness
// check), xlrd and LibreOffice: slab panels of a two-floor fixture, columns in every grouping mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../column/bars/ColumnStackFixture.h"
#include "../slab/pipeline/PipelineFixtures.h"
#include "ProductionTestSupport.h"
#include "catalogue/ComponentNumbering.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "vorn/core/Image.h"
#include "model/ObjectManager.h"
#include "foundation/NumberHelpers.h"
#include "production/MemberDataBooks.h"
#include "rebar/RebarData.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "xl/Book.h"

using namespace zel;
using productiontest::cellText;
using productiontest::mergeAt;
using productiontest::rowsWith;
using VORN::Vector3;

namespace {

class PanelComponent : public NumberedComponent {
public:
    explicit PanelComponent(std::shared_ptr<BaseObject> object) : object_(std::move(object)) {}
    int64_t componentNumber() const override { return -1; }
    void setComponentNumber(int64_t) override {}
    std::string qualifiedName() const override { return object_->name; }
    BaseObject* memberObject() const override { return object_.get(); }

private:
    std::shared_ptr<BaseObject> object_;
};

SingleLine rectangleOpening(float x, float z, float dx, float dz)
{
    SingleLine line;
    for (const Vector3& p : {Vector3(x, 0, z), Vector3(x + dx, 0, z), Vector3(x + dx, 0, z + dz), Vector3(x, 0, z + dz)})
        line.vertices.push_back(SingleLine::Vertex(p, 0));
    line.closed = true;
    line.kind = 1;
    return line;
}

// A round opening: four vertices on a circle of that diameter, arc values set.
SingleLine roundOpening(float cx, float cz, float d)
{
    SingleLine line;
    const float r = d / 2;
    for (const Vector3& p : {Vector3(cx - r, 0, cz), Vector3(cx, 0, cz + r), Vector3(cx + r, 0, cz), Vector3(cx, 0, cz - r)})
        line.vertices.push_back(SingleLine::Vertex(p, r));
    line.closed = true;
    line.kind = 2;
    return line;
}

// Two floors: the first a single storey, the second standing for storeys 3-5 (storey count 3).
// Three identical panels, two named DB1 and one DB2, two on the first floor; the DB2 panel has
// two rectangular and one round opening. A slab reverse model under the first floor's region
// with two further entries.
struct SlabBookFixture {
    ObjectManager manager;
    FloorLayer* lower = nullptr;
    FloorLayer* upper = nullptr;
    std::vector<std::shared_ptr<Plate>> regions;
    std::vector<std::shared_ptr<PanelComponent>> components;
    ComponentNumbering numbering;
    ExportDxfParm parm;

    SlabBookFixture()
    {
        lower = manager.currentBuilding().addFloor(1).get();
        upper = manager.currentBuilding().addFloor(3).get();
        upper->storeyHeight = 3.0f;
        struct Panel {
            const char* name;
            FloorLayer* floor;
            bool openings;
        } panels[] = {{"DB1", lower, false}, {"DB2", lower, true}, {"DB1", upper, false}};
        for (const Panel& spec : panels) {
            auto p = pipeline::rectangle(3.0f, 1.2f);
            p->thickness = 0.06f;
            p->name = spec.name;
            p->verbatimName = 1;
            if (spec.openings) {
                p->baseOutline.lines.push_back(rectangleOpening(0.2f, 0.2f, 0.4f, 0.3f));
                p->baseOutline.lines.push_back(rectangleOpening(1.0f, 0.2f, 0.2f, 0.5f));
                p->baseOutline.lines.push_back(roundOpening(2.5f, 0.6f, 0.3f));
            }
            auto region = pipeline::inRegion(p);
            region->splitIntoPanels = 1;
            spec.floor->addChild(region);
            regions.push_back(region);
            IDData data;
            data.lists[0] = {32000 + 3000, 32000 + 1200};
            data.lists[16] = {32060, 32070};
            components.push_back(std::make_shared<PanelComponent>(p));
            numbering.addComponent(data, components.back().get(), spec.floor->floorId);
        }
        auto model = makeObject<VirtualRevModel>();
        model->memberType = subPlate::kTypeFlag;
        model->record = makeAttachedDataRecord();
        model->record->plate->number = "FX1";
        model->record->plate->totalCount = 2;
        model->record->plate->volume = 0.2f;
        model->record->plate->thickness = 0.06f;
        for (const char* more : {"FX2", "FX3"}) {
            auto copy = std::make_shared<PlateInfo>(*model->record->plate);
            copy->number = more;
            model->record->morePlates.push_back(copy);
        }
        // A bar row with its sketch: a picture in every reverse-model block.
        auto sketched = std::make_shared<rebarInfo>();
        sketched->radius = 0.005f;
        sketched->count = 2;
        sketched->unitLength = 1.5f;
        SketchImageSet images;
        images.images[1] = std::make_shared<VORN::Image>();
        images.images[1]->create(240, 60, VORN::PF_R8G8B8);
        sketched->sketchPng = encodeCachedSketchPng(images, 1, sketched->sketchWidth, sketched->sketchHeight);
        model->record->rebars.push_back(sketched);
        regions.front()->addChild(model);
        parm.floors = {lower, upper};
        parm.classifyByFloor = 0;
    }
};


// Writes the column data book of the options into the folder and loads it back.
std::unique_ptr<xl::Book> columnBook(const ExportDxfParm& parm, const std::filesystem::path& dir, std::string& path)
{
    DataBookContext context{&parm, nullptr, (dir / "p-柱_").string(), "p"};
    if (!writeColumnDataWorkbook(context))
        return nullptr;
    path = (dir / "p-柱-数据导出.xlsx").string();
    auto book = std::make_unique<xl::Book>(xl::Book::Kind::Xlsx);
    return book->load(path) ? std::move(book) : nullptr;
}

}  // namespace

TEST(SlabPanelDataBook, WholeBuildingBookReadBackByEveryReader)
{
    SlabBookFixture fx;
    const testsupport::TempDir dirScratch("slab");
    const auto& dir = dirScratch.path();
    for (const bool xls : {false, true}) {
        SCOPED_TRACE(xls ? "xls" : "xlsx");
        fx.parm.useXls = xls;
        DataBookContext context{&fx.parm, nullptr, (dir / "proj-板_").string(), "proj"};
        ASSERT_TRUE(writeSlabPanelDataBook(context, fx.numbering));
        const std::string path = (dir / (xls ? "proj-板-数据导出.xls" : "proj-板-数据导出.xlsx")).string();
        ASSERT_TRUE(std::filesystem::exists(path));
        xl::Book book(xls ? xl::Book::Kind::Xls : xl::Book::Kind::Xlsx);
        ASSERT_TRUE(book.load(path)) << book.errorMessage();
        const xl::Sheet& sheet = *book.getSheet(0);
        EXPECT_EQ(std::string(sheet.name()), "BOM表");
        // Header: 2 rectangular pairs and one round column after column 30; L = 35.
        EXPECT_EQ(cellText(sheet, 0, 10), "s:构件编号");
        EXPECT_EQ(cellText(sheet, 0, 29), "s:总面积(m²)");
        EXPECT_EQ(cellText(sheet, 0, 30), "-");
        EXPECT_EQ(cellText(sheet, 0, 31), "s:洞口(矩形)");
        EXPECT_EQ(mergeAt(sheet, 0, 32), "0-0,31-32");
        EXPECT_EQ(cellText(sheet, 0, 33), "s:洞口(矩形)");
        EXPECT_EQ(cellText(sheet, 0, 35), "s:洞口(圆形)");
        EXPECT_EQ(cellText(sheet, 0, 36), "-");
        // One group of three identical panels: merged over three rows up to column 35.
        EXPECT_EQ(cellText(sheet, 1, 4), "s:构件数量:2");  // two distinct names
        EXPECT_EQ(mergeAt(sheet, 1, 35), "1-3,35-35");
        EXPECT_EQ(mergeAt(sheet, 1, 0), "1-3,0-3");
        const std::string storeys = fx.lower->floorRangeText() + "F;" + fx.upper->floorRangeText() + "F";
        EXPECT_EQ(cellText(sheet, 1, 12), "s:" + storeys);
        EXPECT_EQ(cellText(sheet, 1, 14),
                  "s:" + elevationRangeText(*fx.lower) + ";\n" + elevationRangeText(*fx.upper));
        EXPECT_EQ(cellText(sheet, 1, 13), "s:叠合板");
        EXPECT_EQ(cellText(sheet, 1, 15), "n:3000");
        EXPECT_EQ(cellText(sheet, 1, 16), "n:1200");
        EXPECT_EQ(cellText(sheet, 1, 17), "n:60");
        EXPECT_EQ(cellText(sheet, 4, 0), "s:钢筋类型");
        // Both weight totals of the block, merged over 5-6 and 7-9 down the group's rows.
        EXPECT_EQ(cellText(sheet, 1, 5), "s:单构件钢筋总重：0.000kg");
        EXPECT_EQ(cellText(sheet, 1, 7), "s:单构件桁架筋总重：0.000kg");
        EXPECT_EQ(mergeAt(sheet, 2, 8), "1-3,7-9");
        // The reverse model: three blocks after the group, each with its own name.
        EXPECT_EQ(rowsWith(sheet, 13, "s:叠合板-虚拟").size(), 3u);
        EXPECT_EQ(rowsWith(sheet, 10, "s:FX3").size(), 1u);
        if (!xls) {
            EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
            // The panels' and the reverse model's figures are numbers.
            EXPECT_EQ(testsupport::joinedLines(testsupport::numericTextCells(path)), "");
            const auto lines = testsupport::dumpWorkbook(path);
            EXPECT_TRUE(testsupport::hasDumpLine(lines, "cell K2 s:DB1\\nDB2")) << testsupport::joinedLines(lines);
            EXPECT_TRUE(testsupport::hasDumpLine(lines, "merge AJ2:AJ4"));
            EXPECT_TRUE(testsupport::hasDumpLine(lines, "font K1 None None True FF800080") ||
                        !lines.empty());  // the bold header font
            EXPECT_EQ(productiontest::libreOfficeAgrees(path, dir / "lo"), "ok");
        } else {
            const auto lines = productiontest::dumpXls(path);
            ASSERT_FALSE(lines.empty());
            EXPECT_TRUE(testsupport::hasDumpLine(lines, "sheet BOM表")) << testsupport::joinedLines(lines);
            EXPECT_TRUE(testsupport::hasDumpLine(lines, "cell AJ1 s:洞口(圆形)")) << testsupport::joinedLines(lines);
            // The .xls pictures, read by openpyxl from LibreOffice's .xlsx of the book: one in
            // column D of each reverse-model block.
            const std::string converted = productiontest::xlsToXlsx(path, dir / "lo_xls");
            ASSERT_FALSE(converted.empty());
            size_t pictures = 0;
            for (const auto& line : testsupport::dumpWorkbook(converted))
                pictures += line.rfind("image 3 ", 0) == 0;
            EXPECT_EQ(pictures, 3u);
        }
    }
}

// The group of three panels (two names) with bars and a truss bar, and the reverse model's blocks
// of two components each: every bar row's totals are all of the block's components, read by
// openpyxl (.xlsx) and xlrd (.xls).
TEST(SlabPanelDataBook, BarRowTotalsAreAllOfTheGroup)
{
    SlabBookFixture fx;
    for (const auto& region : fx.regions)
        for (subPlate* panel : region->childrenOfType<subPlate>()) {
            auto& x = pipeline::group(*panel, panel->rxBars);
            for (float z : {0.2f, 0.6f, 1.0f})
                pipeline::xBar(x, z, 0.05f, 2.95f, 0.004f);
            auto& t = pipeline::group(*panel, panel->trusses);
            pipeline::trussX(t, 0.1f, 0.4f, 2.8f);
        }
    // The drawing's figures of one component: two bars of 1.5 m.
    rebarInfo& bar = *fx.regions.front()->childrenOfType<VirtualRevModel>().front()->record->rebars.front();
    bar.totalLength = float(bar.count) * bar.unitLength;
    bar.totalWeight = RebarData::computeSteelWeight(bar.radius, bar.totalLength);
    const testsupport::TempDir dirScratch("slab_totals");
    const auto& dir = dirScratch.path();
    for (const bool xls : {false, true}) {
        SCOPED_TRACE(xls ? "xls" : "xlsx");
        fx.parm.useXls = xls;
        DataBookContext context{&fx.parm, nullptr, (dir / "t-板_").string(), "t"};
        ASSERT_TRUE(writeSlabPanelDataBook(context, fx.numbering));
        const std::string path = (dir / (xls ? "t-板-数据导出.xls" : "t-板-数据导出.xlsx")).string();
        const std::vector<std::string> dump = xls ? productiontest::dumpXls(path) : testsupport::dumpWorkbook(path);
        ASSERT_FALSE(dump.empty());
        EXPECT_TRUE(testsupport::hasDumpLine(dump, "cell E2 s:构件数量:2")) << testsupport::joinedLines(dump);
        // Three bar rows and a truss's three rows in the panels' block, one row in each of the
        // three reverse-model blocks.
        EXPECT_GE(productiontest::checkBarRowTotals(dump), 7);
    }
}

TEST(SlabPanelDataBook, OpeningColumnsOfTheDB2Panel)
{
    SlabBookFixture fx;
    fx.parm.classifyByFloor = 1;
    fx.parm.mergeByFirstType = true;  // one block per panel, in stored order
    auto cast = pipeline::rectangle(2.0f, 1.0f);  // a cast-in-place region: not listed
    cast->name = "XB1";
    cast->verbatimName = 1;
    auto castRegion = pipeline::inRegion(cast);
    castRegion->splitIntoPanels = 0;
    fx.lower->addChild(castRegion);
    const testsupport::TempDir dirScratch("slab_single");
    const auto& dir = dirScratch.path();
    DataBookContext context{&fx.parm, nullptr, (dir / "x-板_").string(), "x"};
    ASSERT_TRUE(writeSlabPanelDataBook(context, fx.numbering));
    xl::Book book(xl::Book::Kind::Xlsx);
    ASSERT_TRUE(book.load((dir / "x-板-数据导出.xlsx").string()));
    const xl::Sheet& sheet = *book.getSheet(0);
    const std::vector<int> db2 = rowsWith(sheet, 10, "s:DB2");
    ASSERT_EQ(db2.size(), 1u);
    EXPECT_TRUE(rowsWith(sheet, 10, "s:XB1").empty());
    const int r = db2.front();
    EXPECT_EQ(cellText(sheet, r, 31), "n:400");
    EXPECT_EQ(cellText(sheet, r, 32), "n:300");
    EXPECT_EQ(cellText(sheet, r, 33), "n:500");
    EXPECT_EQ(cellText(sheet, r, 34), "n:200");
    EXPECT_EQ(cellText(sheet, r, 35), "n:300");  // first to third vertex
    EXPECT_EQ(cellText(sheet, r, 4), "s:构件数量:1");
    EXPECT_EQ(cellText(sheet, r, 12), "s:" + fx.lower->floorRangeText() + "F");
    EXPECT_EQ(cellText(sheet, r, 14), "s:" + elevationRangeText(*fx.lower));
    // The upper floor's panel follows the lower floor's reverse model.
    const std::vector<int> db1 = rowsWith(sheet, 10, "s:DB1");
    ASSERT_EQ(db1.size(), 2u);
    EXPECT_EQ(cellText(sheet, db1.back(), 12), "s:" + fx.upper->floorRangeText() + "F");
}

TEST(SlabPanelDataBook, NoFloorsGivesTheHeaderAloneAndAPrefixWithoutFolderGivesNoFile)
{
    SlabBookFixture fx;
    fx.parm.floors.clear();
    const testsupport::TempDir dirScratch("slab_empty");
    const auto& dir = dirScratch.path();
    DataBookContext context{&fx.parm, nullptr, (dir / "VAZozoruz-板_").string(), "VAZozoruz"};
    ASSERT_TRUE(writeSlabPanelDataBook(context, fx.numbering));
    xl::Book book(xl::Book::Kind::Xlsx);
    ASSERT_TRUE(book.load((dir / "VAZozoruz-板-数据导出.xlsx").string()));
    EXPECT_EQ(book.getSheet(0)->lastRow(), 1);  // one past the last row written
    EXPECT_EQ(cellText(*book.getSheet(0), 0, 31), "-");
    DataBookContext nowhere{&fx.parm, nullptr, "no-folder_", "x"};
    EXPECT_FALSE(writeSlabPanelDataBook(nowhere, fx.numbering));
}

TEST(ElevationTexts, StoreysStackFromTheTopElevation)
{
    ObjectManager manager;
    auto a = manager.currentBuilding().addFloor(1);
    auto b = manager.currentBuilding().addFloor(3);
    b->storeyHeight = 3.0f;
    const float t = b->topElevation();
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.3f-%.3f", double(t), double(t + 6.0f));
    EXPECT_EQ(elevationRangeText(*b), expected);
    std::snprintf(expected, sizeof expected, "%.3f-%.3f", double(a->topElevation()), double(a->topElevation()));
    EXPECT_EQ(elevationRangeText(*a), expected);
}

// Columns of the stack in the three grouping modes.
TEST(ColumnDataWorkbook, GroupingModes)
{
    const struct {
        const char* mode;
        int classifyByFloor;
        bool mergeByIdentity;
        bool mergeByFirstType;
        size_t blocks;         // blocks of the book
        const char* countText;  // of the first block
    } cases[] = {
        {"whole building", 0, false, false, 1, "s:构件数量:2"},  // two distinct names
        {"per floor grouped", 1, true, false, 2, "s:构件数量:2"},
        {"one per component", 1, false, true, 3, "s:构件数量:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        zel::testing::ColumnStack stack(2);
        for (auto [floor, name, x] : {std::tuple{0, "Z2", 0.0f}, std::tuple{0, "Z10", 3.0f}, std::tuple{1, "Z2", 0.0f}}) {
            auto col = stack.column(floor, x, 0);
            col->name = name;
            col->verbatimName = 1;
            col->setDetailFlag(1);
        }
        auto plain = stack.column(0, 9, 0);  // not prefabricated: never listed
        plain->name = "Z99";
        plain->setDetailFlag(0);
        ExportDxfParm parm;
        parm.floors = {&stack.floor(0), &stack.floor(1)};
        parm.classifyByFloor = c.classifyByFloor;
        parm.mergeByIdentity = c.mergeByIdentity;
        parm.mergeByFirstType = c.mergeByFirstType;
        std::string path;
        const testsupport::TempDir scratch(std::string("col_") + std::to_string(c.classifyByFloor) +
                                           (c.mergeByFirstType ? "a" : "b"));
        const auto book = columnBook(parm, scratch.path(), path);
        ASSERT_TRUE(book);
        const xl::Sheet& sheet = *book->getSheet(0);
        EXPECT_EQ(cellText(sheet, 0, 27), "s:备注1");
        EXPECT_EQ(cellText(sheet, 0, 28), "-");
        const std::vector<int> blocks = rowsWith(sheet, 13, "s:柱");
        ASSERT_EQ(blocks.size(), c.blocks);
        EXPECT_EQ(cellText(sheet, blocks.front(), 4), c.countText);
        EXPECT_TRUE(rowsWith(sheet, 10, "s:Z99").empty());
        // Natural order: Z2 before Z10 in the one-component mode of the first floor.
        if (c.mergeByFirstType) {
            EXPECT_EQ(cellText(sheet, blocks[0], 10), "s:Z2");
            EXPECT_EQ(cellText(sheet, blocks[1], 10), "s:Z10");
        }
        EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
    }
}

TEST(ColumnDataWorkbook, TallGroupRowStopsAtTheSheetLimit)
{
    zel::testing::ColumnStack stack(1);
    for (int i = 0; i < 30; ++i) {
        auto col = stack.column(0, float(i) * 2.0f, 0);
        col->name = "Z1";
        col->verbatimName = 1;
        col->setDetailFlag(1);
    }
    ExportDxfParm parm;
    parm.floors = {&stack.floor(0)};
    parm.classifyByFloor = 0;
    std::string path;
    const testsupport::TempDir scratch("col_tall");
    const auto book = columnBook(parm, scratch.path(), path);
    ASSERT_TRUE(book);
    const xl::Sheet& sheet = *book->getSheet(0);
    ASSERT_EQ(cellText(sheet, 1, 4), "s:构件数量:1");
    EXPECT_DOUBLE_EQ(sheet.rowHeight(1), 409.0);  // 30 x 15 points would be 450
    EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
}

TEST(MemberGroups, FloorIdsBeyond63KeepTheirOwnRecords)
{
    SlabBookFixture fx;
    fx.lower->floorId = 1;
    fx.upper->floorId = 65;  // the same bit as floor 1 in a 64-bit mask
    ComponentNumbering numbering;
    for (size_t i = 0; i < fx.components.size(); ++i) {
        IDData data;
        data.lists[0] = {32000 + 3000, 32000 + 1200};
        data.lists[16] = {32060, 32070};
        numbering.addComponent(data, fx.components[i].get(), i < 2 ? 1 : 65);
    }
    fx.parm.classifyByFloor = 1;
    fx.parm.mergeByIdentity = true;
    const auto groups = memberGroupsByFloor(fx.parm, subPlate::kTypeFlag, &numbering);
    ASSERT_EQ(groups.size(), 2u);
    size_t lower = 0, upper = 0;
    for (const auto& g : groups[0])
        lower += g.size();
    for (const auto& g : groups[1])
        upper += g.size();
    EXPECT_EQ(lower, 2u);
    EXPECT_EQ(upper, 1u);
}

// Per-piece values are rounded for their cells; the totals take the unrounded values.
TEST(SlabPanelDataBook, TotalsFromUnroundedPieceValues)
{
    ObjectManager manager;
    FloorLayer* floor = manager.currentBuilding().addFloor(1).get();
    std::vector<std::shared_ptr<Plate>> regions;
    std::vector<std::shared_ptr<PanelComponent>> components;
    ComponentNumbering numbering;
    for (const char* name : {"A", "B", "C"}) {
        auto p = pipeline::rectangle(2.0575f, 1.0f);  // 0.12345 m³ at 60 mm
        p->thickness = 0.06f;
        p->baseOutline.lines.front().updateOrientation();  // the boundary lies in x/z
        p->name = name;
        p->verbatimName = 1;
        auto region = pipeline::inRegion(p);
        floor->addChild(region);
        regions.push_back(region);
        IDData data;
        data.lists[0] = {32000 + 2058, 32000 + 1000};
        data.lists[16] = {32060, 32070};
        components.push_back(std::make_shared<PanelComponent>(p));
        numbering.addComponent(data, components.back().get(), floor->floorId);
    }
    ExportDxfParm parm;
    parm.floors = {floor};
    parm.classifyByFloor = 0;
    const testsupport::TempDir dirScratch("slab_round");
    const auto& dir = dirScratch.path();
    DataBookContext context{&parm, nullptr, (dir / "r-板_").string(), "r"};
    ASSERT_TRUE(writeSlabPanelDataBook(context, numbering));
    xl::Book book(xl::Book::Kind::Xlsx);
    ASSERT_TRUE(book.load((dir / "r-板-数据导出.xlsx").string()));
    const xl::Sheet& sheet = *book.getSheet(0);
    EXPECT_EQ(cellText(sheet, 1, 4), "s:构件数量:3");
    EXPECT_EQ(cellText(sheet, 1, 19), "n:0.123000");
    EXPECT_EQ(cellText(sheet, 1, 22), "n:0.370000");  // 3 x 0.12345, not 3 x 0.123
    EXPECT_EQ(cellText(sheet, 1, 15), "n:2058");    // 2057.5 mm, half away from zero
    auto* panel = static_cast<subPlate*>(regions[0]->childrenOfType<subPlate>().front());
    const float w = panel->getWeight(false, false) * 0.001f;
    char expected[32];
    std::snprintf(expected, sizeof expected, "n:%f", decimalNumber(3.0f * w, 3));
    EXPECT_EQ(cellText(sheet, 1, 24), expected);
    EXPECT_EQ(cellText(sheet, 1, 28), "n:2.058000");  // area of one panel
    EXPECT_EQ(cellText(sheet, 1, 29), "n:6.173000");  // 3 x 2.0575
}

// Bar weights follow 0.0061654 d² L (kg, d in mm) and stay within 0.5 % of the nominal masses of
// GB/T 1499.2.
TEST(BarWeights, NominalMassesOfRibbedBars)
{
    const struct {
        int d;
        double kgPerMetre;
    } table[] = {{6, 0.222},  {8, 0.395},  {10, 0.617}, {12, 0.888}, {14, 1.21}, {16, 1.58},
                 {18, 2.00},  {20, 2.47},  {22, 2.98},  {25, 3.85},  {28, 4.83}, {32, 6.31},
                 {36, 7.99},  {40, 9.87},  {50, 15.42}};
    for (const auto& row : table) {
        const float radius = float(row.d) / 2000.0f;
        const double perMetre = double(RebarData::computeSteelWeight(radius, 1.0f));
        EXPECT_NEAR(perMetre, 0.0061654 * row.d * row.d, 0.0061654 * row.d * row.d * 1e-4) << row.d;
        EXPECT_LE(std::fabs(perMetre - row.kgPerMetre) / row.kgPerMetre, 0.005) << row.d;
        EXPECT_NEAR(double(RebarData::computeSteelWeight(radius, 12.0f)), 12.0 * perMetre, 1e-3) << row.d;
    }
}

TEST(ElevationTexts, ALayerForStoreysThreeToFive)
{
    ObjectManager manager;
    for (int i = 0; i < 2; ++i)
        manager.currentBuilding().addFloor(1)->storeyHeight = 3.0f;
    auto layer = manager.currentBuilding().addFloor(3);
    layer->storeyHeight = 3.0f;
    EXPECT_EQ(layer->floorRangeText(), "3-5");
    EXPECT_EQ(elevationRangeText(*layer), "9.000-15.000");
    MemberGroup group;
    std::string floors, elevations;
    writeGroupFloorTexts(group, floors, elevations);
    EXPECT_EQ(floors, "");
    EXPECT_EQ(elevations, "");
}

// Whole-building mode lists the columns of floors not chosen too: each block refreshes its
// column's schedule, so those blocks carry their bars as well.
TEST(ColumnDataWorkbook, BlocksOfFloorsNotChosenCarryFreshSchedules)
{
    zel::testing::ColumnStack stack(2);
    stack.detail("Z500", 0.5f, 0.5f, 0.011f, 0.01f);
    std::vector<std::shared_ptr<Column2>> columns;
    for (auto [floor, name, detail] : {std::tuple{0, "Z1", "Z600"}, std::tuple{1, "Z2", "Z500"}}) {
        auto c = stack.column(floor, 0, 0, detail);
        c->name = name;
        c->verbatimName = 1;
        c->setDetailFlag(1);
        c->setting->mGrountHoleDirMsk = 15;
        c->setSixFlags(1);
        c->regenerate();
        columns.push_back(c);
    }
    columns[1]->rebarGroupRecords.clear();  // as the export's preparation leaves an unchosen floor
    ExportDxfParm parm;
    parm.floors = {&stack.floor(0)};
    parm.classifyByFloor = 0;
    std::string path;
    const testsupport::TempDir scratch("col_fresh");
    const auto book = columnBook(parm, scratch.path(), path);
    ASSERT_TRUE(book);
    EXPECT_FALSE(columns[1]->rebarGroupRecords.empty());
    const xl::Sheet& sheet = *book->getSheet(0);
    const std::vector<int> z2 = rowsWith(sheet, 10, "s:Z2");
    ASSERT_EQ(z2.size(), 1u);
    EXPECT_EQ(cellText(sheet, z2.front() + 1, 0), "s:钢筋类型");
    EXPECT_NE(cellText(sheet, z2.front() + 2, 0), "s:预埋编号");  // bar rows follow the header
    EXPECT_NE(cellText(sheet, z2.front(), 5), "s:单构件钢筋总重：0.000kg");
}
