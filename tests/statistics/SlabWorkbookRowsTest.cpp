// The slab rows of the statistics workbook, written into .xlsx and .xls books, read back by our
// own reader and by openpyxl / xlrd: group rows (names, counts, rounding), truss-bar rows, bar
// cut rows with pictures of every size, lifting-point bar rows and the batching blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <filesystem>
#include <unistd.h>

#include "../slab/pipeline/PipelineFixtures.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "WorkbookReadBack.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WaterStopProperty2.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "foundation/NumberHelpers.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "stair/LiftPoint.h"
#include "statistics/SlabWorkbookRows.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

using namespace zel;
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

struct SlabRowsFixture {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<PanelComponent>> components;
    ComponentNumbering numbering;

    // A panel of that size (metres) in a new slab region of the floor, named verbatim.
    std::shared_ptr<subPlate> panel(float length, float width, const std::string& name)
    {
        auto p = pipeline::rectangle(length, width);
        p->thickness = 0.06f;
        p->baseOutline.lines.front().updateOrientation();  // the boundary lies in x/z
        auto region = pipeline::inRegion(p);
        region->splitIntoPanels = 1;
        floor->addChild(region);
        p->name = name;
        p->verbatimName = 1;
        return p;
    }

    uint32_t record(const std::shared_ptr<subPlate>& p, int spanMm, int widthMm)
    {
        IDData data;
        data.lists[0] = {uint32_t(32000 + spanMm), uint32_t(32000 + widthMm)};
        data.lists[16] = {32060, 32070};
        components.push_back(std::make_shared<PanelComponent>(p));
        return numbering.addComponent(data, components.back().get(), 0);
    }
};

std::shared_ptr<VORN::Image> slabImage(uint32_t width, uint32_t height)
{
    auto image = std::make_shared<VORN::Image>();
    image->create(width, height, VORN::PF_R8G8B8);
    for (uint32_t i = 0; i < width * height * 3; ++i)
        image->getData()[i] = uint8_t(i * 13);
    return image;
}

const std::filesystem::path& slabTempDir() { return testsupport::programTempDir(); }

// Saves into the program's folder (a test reads the saved book again), reads back and checks the
// cells; then the independent reader's view.
std::vector<std::string> roundTrip(xl::Book& book, const std::string& name,
                                   const std::vector<testsupport::CellExpect>& cells, int sheetIndex = 0)
{
    return testsupport::roundTripBook(book, name, cells, sheetIndex, slabTempDir());
}

bool has(const std::vector<std::string>& lines, const std::string& line) { return testsupport::hasDumpLine(lines, line); }

class SlabWorkbookRowsTest : public ::testing::TestWithParam<xl::Book::Kind> {};

}  // namespace

TEST_P(SlabWorkbookRowsTest, GroupRowsNamesCountsAndRounding)
{
    SlabRowsFixture f;
    // A group of three panels named 12, 3, A (and a second 3) on a layer of two storeys.
    auto p12 = f.panel(3.0f, 1.2f, "12");
    auto p3 = f.panel(3.0f, 1.2f, "3");
    auto pA = f.panel(3.0f, 1.2f, "A");
    auto p3b = f.panel(3.0f, 1.2f, "3");
    p12->baseOutline.lines.push_back(pipeline::rectangle(0.1f, 0.1f)->baseOutline.lines.front());
    p12->baseOutline.lines.back().kind = 3;
    p12->baseOutline.lines.back().updateOrientation();
    p12->baseOutline.lines.push_back(p12->baseOutline.lines.back());
    const PanelGroup three{f.record(p12, 3000, 1200), f.record(p3, 3000, 1200), f.record(pA, 3000, 1200)};
    const PanelGroup four{three[0], three[1], three[2], f.record(p3b, 3000, 1200)};
    std::string names;
    joinGroupMemberNames(names, f.numbering, four);
    EXPECT_EQ(names, "A\n3\n12");

    xl::Book book(GetParam());
    xl::Format* format = book.addFormat();
    xl::Sheet* stats = book.addSheet("叠合板");
    xl::Sheet* parts = book.addSheet("叠合板附属构件");
    writeSlabStatisticsRow(*p12, *stats, 3, f.numbering, three, 1, 2, format, format, true);
    writeSlabAccessoryRow(*p12, *parts, 3, f.numbering, three, 1, 2, format, format, true);
    // The two boxes' openings come off the area: 3.6 - 2 x 0.01 = 3.58 m2. Areas rounded up at the third decimal: 0.375 -> 0.380, 0.125 -> 0.130; ungrouped counts once.
    const std::pair<std::array<float, 2>, const char*> areas[] = {{{0.75f, 0.5f}, "s:0.380"},
                                                                  {{0.25f, 0.5f}, "s:0.130"}};
    int row = 4;
    for (const auto& [size, text] : areas) {
        auto p = f.panel(size[0], size[1], "B" + std::to_string(row));
        const PanelGroup one{f.record(p, int(size[0] * 1000), int(size[1] * 1000))};
        writeSlabStatisticsRow(*p, *stats, row++, f.numbering, one, 2, 5, format, format, false);
    }
    std::vector<testsupport::CellExpect> cells = {{3, 0, "n:1"},        {3, 1, "s:A\n3\n12"}, {3, 2, "n:3000"},
                                 {3, 3, "n:1200"},     {3, 4, "n:60"},       {3, 5, "n:3.580"},
                                 {3, 6, "n:0.210"},    {3, 10, "n:6"},       {3, 13, "n:21.480"},
                                 {3, 14, "n:1.260"},  // six blocks of the 0.21 shown   {4, 5, "n:0.380"},    {4, 10, "n:1"},
                                 {4, 1, "s:B4"},       {5, 5, "n:0.130"}};
    const auto lines = roundTrip(book, "group_rows", cells);
    const bool xlsx = GetParam() == xl::Book::Kind::Xlsx;
    EXPECT_TRUE(has(lines, "cell B4 s:A\\n3\\n12"));
    // The total is the count times the block's value, as a formula.
    EXPECT_TRUE(has(lines, xlsx ? "cell N4 s:=F4*K4" : "cell N4 n:21.48"));

    // Accessory row: two cable boxes on one panel, six panels, twelve boxes; gaps stay empty.
    xl::Book back(GetParam());
    ASSERT_TRUE(back.load((slabTempDir() / (std::string("group_rows") + (xlsx ? ".xlsx" : ".xls"))).string()));
    xl::Sheet* partsBack = back.getSheet(1);
    ASSERT_NE(partsBack, nullptr);
    EXPECT_EQ(testsupport::readBackCell(*partsBack, 3, 3), "n:2");
    EXPECT_EQ(testsupport::readBackCell(*partsBack, 3, 5), "n:6");
    EXPECT_EQ(testsupport::readBackCell(*partsBack, 3, 7), "n:12");
    for (int col : {2, 4, 6, 8})
        EXPECT_EQ(partsBack->cellType(3, col), xl::CELLTYPE_EMPTY) << col;
}

TEST_P(SlabWorkbookRowsTest, TrussBarRowsAndTheirOrder)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    auto& group = pipeline::group(*panel, panel->trusses);
    auto t = pipeline::trussX(group, 0.1f, 0.3f, 2.39f);
    auto shorter = pipeline::trussX(group, 0.1f, 0.9f, 2.1f);
    const float length = t->computeLength(0);
    ASSERT_NEAR(length, 2.39f, 1e-4f);
    const std::vector<TrussLinePair> four(4, TrussLinePair{t.get(), 0});
    const std::vector<TrussLinePair> one{{shorter.get(), 0}};
    EXPECT_TRUE(lessTrussBarEntry(one, four));
    EXPECT_FALSE(lessTrussBarEntry(four, one));

    xl::Book book(GetParam());
    xl::Format* format = book.addFormat();
    xl::Sheet* sheet = book.addSheet("叠合板桁架筋统计表");
    writeSlabTrussBarRow(*sheet, 3, four, 1, 3, format);
    writeSlabTrussBarRow(*sheet, 4, {{nullptr, 0}}, 2, 3, format);  // no truss bar: nothing
    const float weight = t->computeWeight(0);
    char single[32], total[32];
    std::snprintf(single, sizeof single, "n:%.3f", double(roundToDecimals(weight, 2)));
    std::snprintf(total, sizeof total, "n:%.3f", double(roundToDecimals(12.0f * weight, 2)));
    roundTrip(book, "truss_rows",
              {{3, 0, "n:1"}, {3, 1, "s:" + t->getSpecificationName()}, {3, 2, "n:12"}, {3, 3, "n:2390"},
               {3, 4, single}, {3, 5, "n:28680"}, {3, 6, total}, {4, 0, "-"}});
}

TEST_P(SlabWorkbookRowsTest, BarCutRowsWithPicturesOfEverySize)
{
    SketchImageSet cache;
    cache.images[1] = slabImage(200, 100);
    cache.images[2] = slabImage(0, 0);
    cache.images[3] = slabImage(400, 10);
    cache.images[4] = slabImage(100, 900);

    xl::Book book(GetParam());
    xl::Format* format = book.addFormat();
    xl::Sheet* sheet = book.addSheet("钢筋下料统计表");
    testsupport::setColumnWidthPx(*sheet, 4, 200);
    SlabSketchPictures pictures;

    // A 3.2 m bar of radius 0.004 counted 5 times on three storeys; seismic flags 2, 0, 1, 3.
    std::vector<std::shared_ptr<RebarData>> bars;
    const int32_t keys[] = {-1, 1, 2, 3, 4, 1};
    const int32_t seismic[] = {2, 0, 1, 3, 2, 2};
    int row = 3;
    for (int i = 0; i < 6; ++i) {
        auto bar = std::make_shared<RebarData>();
        bar->assignRadius(0.004f);
        bar->editShape().addPoint(Vector3(0, 0, 0));
        bar->editShape().addPoint(Vector3(3.2f, 0, 0));
        bar->editShape().lines.front().sketchId = keys[i];
        bars.push_back(bar);
        writeSlabBarCutRow(*sheet, {bar, 0, 2, seismic[i], 5, 0}, row, i + 1, 3, format, format, book, &cache,
                           pictures);
    }
    EXPECT_EQ(row, 9);
    EXPECT_EQ(pictures.encoded, 4);  // each sketch once, the second use of key 1 from the cache
    // Placed pictures: 200 x 100 -> 199 x 99 with row 90; 400 x 10 -> 199 x 4 at the default
    // height; 100 x 900 -> 199 x 1799 with the row at 409; 0 x 0 -> none.
    ASSERT_EQ(sheet->placedPictures().size(), 4u);
    EXPECT_DOUBLE_EQ(sheet->rowHeight(4), 90.0);
    EXPECT_DOUBLE_EQ(sheet->rowHeight(5), sheet->defaultRowHeight());
    EXPECT_DOUBLE_EQ(sheet->rowHeight(6), sheet->defaultRowHeight());
    EXPECT_DOUBLE_EQ(sheet->rowHeight(7), 409.0);
    EXPECT_DOUBLE_EQ(sheet->rowHeight(3), sheet->defaultRowHeight());

    const auto lines =
        roundTrip(book, "cut_rows",
                  {{3, 0, "n:1"}, {3, 1, "n:8"}, {3, 2, "s:HRB400"}, {3, 3, "s:否"}, {4, 3, "s:是"},
                   {5, 3, "s:是"}, {6, 3, "s:是"}, {7, 3, "s:否"}, {3, 5, "s:无弯钩"}, {3, 6, "n:15"},
                   {3, 7, "n:3200"}, {3, 9, "n:48000"}, {3, 4, "-"}, {5, 4, "-"}});
    if (GetParam() == xl::Book::Kind::Xlsx) {
        for (const char* line : {"row 5 90.0000", "row 8 409.0000", "image 4 4 1 1", "extent 199 99",
                                 "extent 199 4", "extent 199 1799", "image 4 6 1 1", "media 3"})
            EXPECT_TRUE(has(lines, line)) << line << "\n" << testsupport::joinedLines(lines);
    } else {
        // xlrd: heights in twips.
        EXPECT_TRUE(has(lines, "row 4 1800 0")) << testsupport::joinedLines(lines);
        EXPECT_TRUE(has(lines, "row 7 8180 0"));
    }
}

TEST_P(SlabWorkbookRowsTest, LiftingPointRowsOfTwoRegions)
{
    SlabRowsFixture f;
    SketchImageSet cache;
    cache.images[7] = slabImage(200, 100);
    // Two regions with 3 and 2 lifting points on their trusses, the default 0.28 m, 0.004 m bars.
    for (int points : {3, 2}) {
        auto p = f.panel(3.0f, 1.2f, "P" + std::to_string(points));
        p->baseOutline.lines.front().sketchId = points == 3 ? 7 : 9;
        auto& group = pipeline::group(*p, p->trusses);
        auto t = pipeline::trussX(group, 0.1f, 0.6f, 2.8f);
        for (int i = 0; i < points; ++i) {
            auto point = makeObject<LiftPoint>();
            p->addChild(point);
            point->setPositionPlain(Vector3(0.5f + 0.5f * float(i), 0.08f, 0.6f));
            t->addLink(point);
        }
    }
    xl::Book book(GetParam());
    xl::Format* format = book.addFormat();
    xl::Sheet* sheet = book.addSheet("钢筋下料统计表");
    testsupport::setColumnWidthPx(*sheet, 4, 200);
    SlabSketchPictures pictures;
    int row = 3, serial = 4;
    writeLiftingPointBarCutRows(*sheet, *f.floor, row, serial, format, book, &cache, pictures);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(serial, 5);
    EXPECT_EQ(sheet->placedPictures().size(), 1u);  // the first region's sketch
    EXPECT_DOUBLE_EQ(sheet->rowHeight(3), 90.0);
    const float piece = rebarWeightFactor() * rebarSteelDensity() * 3.14159265358979f * 0.004f * 0.004f * 0.28f;
    char weight[32];
    std::snprintf(weight, sizeof weight, "n:%.3f", double(roundToDecimals(piece * 10.0f, 2)));
    roundTrip(book, "lifting_rows",
              {{3, 0, "n:4"}, {3, 1, "n:8"}, {3, 2, "s:HRB400"}, {3, 3, "s:否"}, {3, 5, "s:无弯钩"},
               {3, 6, "n:10"}, {3, 7, "n:280"}, {3, 9, "n:2800"}, {3, 10, weight}});
}

TEST_P(SlabWorkbookRowsTest, BatchingBlocksNumberAndMergeTheRowsWritten)
{
    SlabRowsFixture f;
    // Panel 1: nothing but its lifting-point row.
    auto bare = f.panel(3.0f, 1.2f, "B1");
    // Panel 2: one truss line, a default cable box, a water stop missing from the library, and
    // bars of 0.009 m and 0.00599 m.
    auto full = f.panel(3.0f, 1.2f, "B2");
    auto& trusses = pipeline::group(*full, full->trusses);
    pipeline::trussX(trusses, 0.1f, 0.6f, 2.4f);
    SingleLine box = pipeline::rectangle(0.1f, 0.1f)->baseOutline.lines.front();
    box.kind = 3;
    box.refName = "XH-slabrows";
    full->baseOutline.lines.push_back(box);
    SingleLine stop = box;
    stop.kind = 4;
    stop.refName = stop.refName2 = "ZSJ-missing-slabrows";
    full->baseOutline.lines.push_back(stop);
    auto& bars = pipeline::group(*full, full->rxBars);
    pipeline::xBar(bars, 0.2f, 0.0f, 2.9f, 0.009f);
    pipeline::xBar(bars, 0.4f, 0.0f, 1.5f, 0.00599f);

    xl::Book book(GetParam());
    xl::Format* format = book.addFormat();
    xl::Sheet* sheet = book.addSheet("构件配料单");
    int row = 4, serial = 1;
    writeSlabBatchingRows(*bare, *sheet, row, serial, 1, format);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(serial, 2);
    EXPECT_EQ(sheet->mergeSize(), 0);
    writeSlabBatchingRows(*full, *sheet, row, serial, 1, format);
    // Lifting bars, truss, box, lock nut, plug, two bars: seven rows, the water stop none.
    EXPECT_EQ(row, 12);
    EXPECT_EQ(serial, 9);
    ASSERT_EQ(sheet->mergeSize(), 3);
    for (int col = 1; col <= 3; ++col) {
        int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
        ASSERT_TRUE(sheet->getMerge(5, col, &r0, &r1, &c0, &c1));
        EXPECT_EQ(r0, 5);
        EXPECT_EQ(r1, 11);
        EXPECT_EQ(c0, col);
        EXPECT_EQ(c1, col);
    }
    const auto lines = roundTrip(
        book, "batching_rows",
        {{4, 0, "n:1"},           {4, 3, "s:B1"},          {4, 4, "s:钢材类"},       {4, 6, "s:吊点加强筋"},
         {4, 7, "s:HRB400 φ8 盘螺"}, {4, 8, "n:280"},       {4, 9, "s:根"},          {4, 10, "n:0"},
         {5, 0, "n:2"},           {5, 3, "s:B2"},          {6, 4, "s:钢筋半成品类"}, {6, 5, "s:三角桁架"},
         {6, 8, "n:2400"},        {6, 10, "n:1"},          {7, 5, "s:PVC线盒"},      {7, 7, "s:  H=100"},
         {7, 6, "s:XH-slabrows"}, {7, 8, "s:0mm"},         {7, 9, "s:个"},           {8, 5, "s:PVC锁母"},
         {8, 7, "s:φ20"},         {8, 10, "n:4"},          {9, 5, "s:胶塞"},         {9, 7, "s:φ20塑料"},
         {10, 7, "s:HRB400 φ18 盘螺"}, {10, 8, "n:2900"},   {10, 6, "s:底筋"},        {11, 7, "s:HRB400 φ11 盘螺"},
         {11, 0, "n:8"},          {12, 0, "-"}});
    if (GetParam() == xl::Book::Kind::Xlsx) {
        for (const char* line : {"merge B6:B12", "merge C6:C12", "merge D6:D12"})
            EXPECT_TRUE(has(lines, line)) << line;
    } else {
        for (const char* line : {"merge 5 12 1 2", "merge 5 12 2 3", "merge 5 12 3 4"})
            EXPECT_TRUE(has(lines, line)) << line;
    }
}

TEST_P(SlabWorkbookRowsTest, RebarDetailBlocksOfABarePanelAndAFullOne)
{
    SlabRowsFixture f;
    auto bare = f.panel(3.0f, 1.2f, "B1");
    auto full = f.panel(3.0f, 1.2f, "B2");
    auto& trusses = pipeline::group(*full, full->trusses);
    auto truss = pipeline::trussX(trusses, 0.1f, 0.6f, 2.4f);
    for (int i = 0; i < 2; ++i) {
        auto point = makeObject<LiftPoint>();
        full->addChild(point);
        point->setPositionPlain(Vector3(0.5f + 0.5f * float(i), 0.08f, 0.6f));
        truss->addLink(point);
    }
    // Bars of one length and several radii: the diameters must come out as the radius x 2000
    // rounded (5, 7, 9 and 25 mm stay themselves).
    auto& bars = pipeline::group(*full, full->rxBars);
    const std::pair<float, int> diameters[] = {{0.0025f, 5}, {0.0035f, 7}, {0.0045f, 9}, {0.0125f, 25}};
    float z = 0.1f;
    for (const auto& [radius, mm] : diameters) {
        auto bar = pipeline::xBar(bars, z, 0.0f, 2.9f, radius);
        bar->editShape().lines.front().sketchId = mm == 9 ? 1 : -1;
        z += 0.2f;
    }
    SketchImageSet cache;
    cache.images[1] = slabImage(200, 100);

    xl::Book book(GetParam());
    xl::Format* format = book.addFormat();
    xl::Format* wrap = book.addFormat();
    xl::Sheet* sheet = book.addSheet("钢筋明细表(选择单构件输入构件)");
    testsupport::setColumnWidthPx(*sheet, 3, 200);
    SlabSketchPictures pictures;
    int row = 1;
    writeSlabRebarDetailList(*bare, *sheet, row, 3, "3-5", format, wrap, book, &cache, pictures, "VAZozoruz");
    EXPECT_EQ(row, 3);  // title and header only: no truss line, no bar
    writeSlabRebarDetailList(*full, *sheet, row, 3, "3-5", format, wrap, book, &cache, pictures, "楼A");
    // Title, header, lifting-point bars, three truss rows, four bar rows.
    EXPECT_EQ(row, 13);
    // The bar of key 1: a 200 x 100 picture in a 200 px column -> row 90, once.
    EXPECT_EQ(pictures.encoded, 1);
    ASSERT_EQ(sheet->placedPictures().size(), 1u);

    // Bar weight of the title = the sum of the column-9 weights.
    double sum = 0;
    for (int r = 5; r < 13; ++r)
        sum += sheet->readNum(r, 9);
    const std::string title = sheet->readStr(3, 5);
    const std::string prefix = "本构件钢筋重：";
    ASSERT_EQ(title.rfind(prefix, 0), 0u) << title;
    EXPECT_NEAR(std::stod(title.substr(prefix.size())), sum, 0.004);
    EXPECT_EQ(title.substr(title.size() - 3), " kg");

    std::vector<testsupport::CellExpect> cells = {
        {1, 0, "s:VAZozoruz|B1"}, {1, 4, "s:构件数量：3"}, {1, 5, "s:本构件钢筋重：0.000 kg"},
        {2, 0, "s:筋号"}, {2, 11, "s:总重(kg)"}, {3, 0, "s:楼A|B2"}, {3, 13, "s:楼AB2"}, {3, 14, "s:B2"},
        {3, 15, "s:楼A/3-5"}, {3, 16, "s:叠合板"}, {3, 12, "-"},
        // Lifting-point bars: two lifting points -> 4 bars of 0.28 m, radius 0.004.
        {5, 0, "s:吊点加强筋"}, {5, 1, "s:HRB400"}, {5, 2, "n:8"}, {5, 4, "n:280"}, {5, 5, "n:4"}, {5, 6, "n:12"},
        {5, 7, "n:0.280"}, {5, 8, "n:1.120"}, {5, 9, "n:0.442"}, {5, 10, "n:3.360"}, {5, 11, "n:1.326"},
        {6, 0, "s:A70"},
        // Truss rows: chord, web bars and bottom chords in pairs, fixed grades.
        {6, 5, "n:1"}, {6, 6, "n:3"}, {6, 1, "s:HRB400"}, {7, 0, "s:腹筋"}, {7, 1, "s:HPB300"}, {7, 5, "n:2"},
        {7, 6, "n:6"}, {8, 0, "s:下弦"}, {8, 1, "s:HRB400"}, {8, 5, "n:2"}, {8, 6, "n:6"},
        // Bar rows.
        {9, 0, "s:条筋"}, {9, 4, "n:2900"}, {9, 5, "n:1"}, {9, 6, "n:3"}, {9, 7, "n:2.900"}, {9, 10, "n:8.700"},
        {13, 0, "-"}};
    for (int i = 0; i < 4; ++i)
        cells.push_back({9 + i, 2, "n:" + std::to_string(diameters[i].second)});
    // 2.9 m of radius 0.0045: 2.9 x 7850 x pi x 0.0045^2 = 1.448 kg.
    cells.push_back({11, 9, "n:1.448"});
    cells.push_back({11, 11, "n:4.345"});
    const auto lines = roundTrip(book, "detail_list", cells);
    if (GetParam() == xl::Book::Kind::Xlsx) {
        for (const char* line : {"merge A2:D2", "merge F2:L2", "merge A4:D4", "merge F4:L4", "row 12 90.0000",
                                 "image 3 11 1 1", "extent 199 99"})
            EXPECT_TRUE(has(lines, line)) << line << "\n" << testsupport::joinedLines(lines);
    } else {
        EXPECT_TRUE(has(lines, "row 11 1800 0")) << testsupport::joinedLines(lines);
    }
}

TEST(SlabWorkbookRowsWeights, BarWeightsWithinHalfAPercentOfTheStandardMasses)
{
    // Nominal masses per metre of GB/T 1499.2 (kg/m) by diameter (mm).
    const std::pair<int, float> masses[] = {{6, 0.222f}, {8, 0.395f}, {10, 0.617f}, {12, 0.888f},
                                            {14, 1.21f},  {16, 1.58f},  {20, 2.47f},  {25, 3.85f}};
    for (const auto& [diameter, mass] : masses) {
        RebarData bar;
        bar.assignRadius(float(diameter) / 2000.0f);
        bar.editShape().addPoint(Vector3(0, 0, 0));
        bar.editShape().addPoint(Vector3(1, 0, 0));
        EXPECT_NEAR(bar.computeWeight(0), mass, mass * 0.005f) << diameter;
    }
}

INSTANTIATE_TEST_SUITE_P(BothBookKinds, SlabWorkbookRowsTest,
                         ::testing::Values(xl::Book::Kind::Xlsx, xl::Book::Kind::Xls),
                         [](const auto& info) { return info.param == xl::Book::Kind::Xlsx ? "xlsx" : "xls"; });

// subPlate::getWeight as it was computed before (the truss bars weighed inside): concrete of the
// volume getVolume gives, truss bars, and the bars when they count.
float formerSlabWeight(subPlate& p, bool gross, bool largeOnly, const ObjectManager& om)
{
    const float volume = p.getVolume(gross, largeOnly);
    const bool lightSlab = p.effectivePlateSetting()->slabType == 2;
    float weight = volume * (lightSlab ? om.lightSlabDensity : om.concreteDensity);
    weight += subPlate::trussGroupWeight(p.trusses);
    if (om.includeBarWeight != 0 || lightSlab) {
        for (const RebarBatch* group : {p.rxBars, p.rzBars, p.rxcBars, p.rzcBars, p.cxBars, p.czBars, p.regionBars,
                                        p.edgeStiffenerBars, p.liftingBars, p.liftPointBars, p.ccBars})
            if (group)
                weight += group->totalRebarWeight();
        weight += p.liftPointStiffenerWeight();
    }
    return weight;
}

// The statistics row takes the volume from the outline it measured for the area, and the weight
// from that volume and the truss bars' weight it weighed for its truss column: on random panels
// (openings small and large, negative thicknesses, truss bars or none, bars counted in the weight
// or not) both equal getVolume and getWeight bit for bit.
TEST(SlabStatisticsRowFigures, VolumeAndWeightEqualGetVolumeAndGetWeightOnRandomPanels)
{
    ObjectManager manager;
    std::mt19937 random(129);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    for (int trial = 0; trial < 150; ++trial) {
        SlabRowsFixture f;
        const float length = 1.0f + 0.137f * float(pick(30)), width = 0.6f + 0.113f * float(pick(12));
        auto p = f.panel(length, width, "P");
        const PanelGroup group{f.record(p, int(length * 1000), int(width * 1000))};
        p->thickness = (pick(5) == 0 ? -1.0f : 1.0f) * (0.05f + 0.0013f * float(pick(40)));
        for (int h = pick(4); h > 0; --h) {
            SingleLine hole = pipeline::rectangle(pick(2) ? 0.1f : 0.45f, pick(2) ? 0.08f : 0.35f)->baseOutline.lines.front();
            for (auto& v : hole.vertices) {
                v.x += 0.05f + 0.1f * float(pick(5));
                v.z += 0.05f + 0.05f * float(pick(3));
            }
            hole.updateOrientation();
            p->baseOutline.lines.push_back(hole);
        }
        if (pick(2)) {
            auto& bars = pipeline::group(*p, p->rxBars);
            for (int b = 1 + pick(4); b > 0; --b)
                pipeline::xBar(bars, 0.1f * float(b), 0.02f, length - 0.02f, pick(2) ? 0.004f : 0.005f);
        }
        if (pick(2))
            pipeline::trussX(pipeline::group(*p, p->trusses), 0.1f, width / 2, length - 0.2f);
        if (pick(4) == 0)
            p->ownSetting->slabType = 2;
        manager.includeBarWeight = pick(2) == 0 ? 1 : 0;
        for (const bool gross : {false, true})
            for (const bool largeOnly : {false, true}) {
                MultiLine outline = p->activeOutline();
                const float area = outline.getArea(gross, largeOnly);
                const float volume = outline.lines.empty() ? 0.0f : area * std::fabs(p->thickness);
                const float truss = subPlate::trussGroupWeight(p->trusses);
                const float expectedVolume = p->getVolume(gross, largeOnly);
                const float expectedWeight = formerSlabWeight(*p, gross, largeOnly, manager);
                EXPECT_EQ(std::memcmp(&volume, &expectedVolume, sizeof volume), 0) << trial;
                const float weight = p->weightOfVolume(volume, truss);
                EXPECT_EQ(std::memcmp(&weight, &expectedWeight, sizeof weight), 0) << trial;
                const float viaGetWeight = p->getWeight(gross, largeOnly);
                EXPECT_EQ(std::memcmp(&viaGetWeight, &expectedWeight, sizeof weight), 0) << trial;

                // The row's figure cells against those of the figures computed the former way.
                ExportDxfParm parm;
                parm.areaVolumeIncludeHole = gross;
                parm.volumeExceptHole300 = largeOnly;
                xl::Book book(xl::Book::Kind::Xlsx);
                xl::Format* format = book.addFormat();
                xl::Sheet* written = book.addSheet("written");
                xl::Sheet* former = book.addSheet("former");
                writeSlabStatisticsRow(*p, *written, 3, f.numbering, group, 1, 2, format, format, false, &parm);
                float bars = p->liftPointStiffenerWeight();
                for (const RebarBatch* g : {p->rxBars, p->rzBars, p->rxcBars, p->rzcBars, p->cxBars, p->trussAuxBars,
                                            p->czBars, p->regionBars, p->ccBars, p->edgeStiffenerBars})
                    bars += g ? g->totalRebarWeight() : 0.0f;
                writeSlabStatisticsValues(*former, 3, {area, expectedVolume, bars, truss, expectedWeight * 0.001f},
                                          int(written->readNum(3, 10)), format);
                for (int col = 5; col <= 15; ++col) {
                    xl::Format* a = nullptr;
                    xl::Format* b = nullptr;
                    const double x = written->readNum(3, col, &a), y = former->readNum(3, col, &b);
                    EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << trial << " column " << col;
                    EXPECT_EQ(written->cellType(3, col), former->cellType(3, col)) << trial << " column " << col;
                    EXPECT_EQ(written->cellFormula(3, col), former->cellFormula(3, col)) << trial << " column " << col;
                    EXPECT_EQ(a, b) << trial << " column " << col;
                }
            }
    }
}
