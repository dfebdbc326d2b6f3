// The reverse-model blocks of the member data workbooks, slab and general variant, on a record of
// a main entry and two further ones.
#include <gtest/gtest.h>

#include "ProductionTestSupport.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "production/MemberDataBooks.h"
#include "foundation/RebarGrades.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"

using namespace zel;
using productiontest::cellText;
using productiontest::mergeAt;

namespace {

// Radii and lengths are in metres, and a radius2 of 0 stands for a bar with a single diameter. The
// total length is derived here (2.35 x 6 = 14.1), but the total weight is taken as given, so a
// test can pick weights that add up to a round figure.
std::shared_ptr<rebarInfo> bar(int32_t kind, float radius, float radius2, int count, float length, float total)
{
    auto b = std::make_shared<rebarInfo>();
    b->kind = kind;
    b->grade = 2;
    b->radius = radius;
    b->radius2 = radius2;
    b->count = count;
    b->unitLength = length;
    b->totalLength = length * float(count);
    b->totalWeight = total;
    return b;
}

std::shared_ptr<embedInfo> item(const char* name, const char* spec, const char* remark, int count)
{
    auto e = std::make_shared<embedInfo>();
    e->name = name;
    e->spec = spec;
    e->remark = remark;
    e->count = count;
    return e;
}

struct RecordFixture {
    // The floor pointer below is raw and the handle it was taken from is gone once the constructor
    // ends, so the manager has to live as long as the floor is used.
    ObjectManager manager;
    FloorLayer* floor = nullptr;
    TabPhaseResoult record;
    std::string png;
    float pw = 0, ph = 0;

    RecordFixture()
    {
        auto f = manager.currentBuilding().addFloor(3);
        floor = f.get();
        SketchImageSet sketches;
        sketches.images[1] = std::make_shared<VORN::Image>();
        sketches.images[1]->create(200, 50, VORN::PF_R8G8B8);
        // Fills pw and ph along with the bytes. They are kept in the fixture because the expected
        // picture row height is later computed from their ratio.
        png = encodeCachedSketchPng(sketches, 1, pw, ph);

        auto main = std::make_shared<PlateInfo>();
        main->number = "FX1";
        main->totalCount = 4;
        main->volume = 0.8f;
        main->thickness = 0.2f;
        main->length = 2.4f;
        main->width = 1.2f;
        main->concreteGrade = 2;
        main->weight = 2.0f;
        main->totalWeight = 8.0f;
        main->totalVolume = 3.2f;
        main->elevationText = "3.000";
        record.plate = main;
        // Copied only after every field of the main entry is set, so the further entries differ
        // from it just in the fields assigned below.
        auto second = std::make_shared<PlateInfo>(*main);
        second->number = "FX2";
        // Chosen to tell the variants apart: two decimals give 0.12, three give 0.123.
        second->volume = 0.1234f;
        auto flat = std::make_shared<PlateInfo>(*main);
        flat->number = "FX3";
        flat->thickness = 0;  // no height: area 0, never infinite
        flat->concreteGrade = 77;  // outside the grade table
        record.morePlates = {second, flat};
        // One bar for each case: two diameters, one diameter, and a kind without a name. The
        // weights 12.5 + 4.0 + 1.0 give the 17.5 kg expected in the data row, and the truss's 3.0
        // kg is not part of it.
        record.rebars = {bar(0, 0.006f, 0.005f, 6, 2.35f, 12.5f), bar(2, 0.006f, 0, 4, 1.1f, 4.0f),
                         bar(9, 0.005f, 0, 2, 1.0f, 1.0f)};  // kind 9: no such name
        record.rebars[0]->sketchPng = png;
        record.rebars[0]->sketchWidth = pw;
        record.rebars[0]->sketchHeight = ph;
        record.rebars[1]->grade = 42;  // outside the steel grades
        auto truss = bar(3, 0.004f, 0, 3, 2.2f, 3.0f);
        // The last test uses this same text as its key in trussCodes, so the two must change
        // together.
        truss->name = "T-unknown";
        record.trusses = {truss};
        record.embeds1 = {item("线盒", "PVC", "86*86", 7)};
        record.embeds2 = {item("止水节", "D110", "", 2)};
        // The null comes before a real item, so a writer that stopped at it or left an empty row
        // for it would shift the last part. The three lists still give three item rows.
        record.embeds3 = {nullptr, item("吊钉", "2.5t", "脱模", 4)};
    }
};

// Rows of one block: data, bar header, 3 bar rows, truss rows, embedded header, 3 item rows, gap.
int blockRows(const xl::Sheet& sheet, int first)
{
    // Starts below the data row and the bar header. The block must contain an embedded header,
    // since the search ends only there. With this fixture it stands at first + 8, so the result is
    // 8 + 1 + 3 + 1 = 13 rows.
    int r = first + 2;
    // The slab variant heads its embedded parts with the first text, the general variant with the
    // second.
    while (cellText(sheet, r, 0) != "s:预埋类别" && cellText(sheet, r, 0) != "s:预埋编号")
        ++r;
    return r + 1 + 3 + 1 - first;
}

// What cellText gives for a number cell holding the decimal written.
std::string numberText(const char* decimal)
{
    // The expected text takes the same route through a sheet as the actual one, so the tests need
    // not know how cellText prints a number.
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Sheet& sheet = *book.addSheet("n");
    sheet.writeNum(0, 0, std::stod(decimal));
    return cellText(sheet, 0, 0);
}

}  // namespace

TEST(ReverseModelBlocks, SlabVariantWritesOneBlockPerEntry)
{
    RecordFixture fx;
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Sheet& sheet = *book.addSheet("BOM表");
    DataBookFormats formats{book.addFormat(), book.addFormat(), book.addFormat()};
    // Set before the block is written, because the picture is scaled to this column's width and
    // the row height follows from it.
    sheet.setCol(3, 3, 27.71);
    int R = 5;
    // R is advanced past everything written: three blocks of 13 rows take it from 5 to 44, with
    // blocks at 5, 18 and 31.
    writeReverseModelBlock(fx.record, R, sheet, book, formats, fx.floor, "proj");
    const int n = blockRows(sheet, 5);
    ASSERT_EQ(R, 5 + 3 * n);
    const std::string storey = fx.floor->floorRangeText() + "F";

    // Per entry: name, the area and its total, the volume at two decimals.
    const struct {
        const char* name;
        const char* volume;
        const char* area;
        const char* totalArea;
        const char* grade;
    } entries[] = {{"FX1", "0.800", "4.000", "16.000", "C30"},
                   {"FX2", "0.120", "0.620", "2.468", "C30"},
                   {"FX3", "0.800", "0.000", "0.000", ""}};
    // Area is volume over thickness: FX2 gives 0.1234 / 0.2 = 0.617, shown as 0.62. Its total is
    // 0.617 x 4 = 2.468, taken from the unrounded area; the rounded one would give 2.48.
    for (int e = 0; e < 3; ++e) {
        const int r0 = 5 + e * n;
        SCOPED_TRACE(entries[e].name);
        EXPECT_EQ(cellText(sheet, r0, 0), "s:proj|" + storey + "|" + entries[e].name);
        EXPECT_EQ(cellText(sheet, r0, 4), "s:构件数量:4");
        EXPECT_EQ(cellText(sheet, r0, 5), "s:单构件钢筋总重：17.500kg");
        EXPECT_EQ(cellText(sheet, r0, 7), "s:单构件桁架筋总重：3.000kg");
        EXPECT_EQ(cellText(sheet, r0, 10), std::string("s:") + entries[e].name);
        EXPECT_EQ(cellText(sheet, r0, 13), "s:叠合板-虚拟");
        EXPECT_EQ(cellText(sheet, r0, 14), "s:3.000");
        EXPECT_EQ(cellText(sheet, r0, 15), "n:2400");
        // An empty grade name in the table means the cell must be blank, which cellText reports as
        // "-".
        EXPECT_EQ(cellText(sheet, r0, 18), *entries[e].grade ? std::string("s:") + entries[e].grade : "-");
        EXPECT_EQ(cellText(sheet, r0, 19), numberText(entries[e].volume));
        EXPECT_EQ(cellText(sheet, r0, 20), numberText(entries[e].volume));
        EXPECT_EQ(cellText(sheet, r0, 28), numberText(entries[e].area));
        EXPECT_EQ(cellText(sheet, r0, 29), numberText(entries[e].totalArea));
        EXPECT_EQ(mergeAt(sheet, r0, 0), std::to_string(r0) + "-" + std::to_string(r0) + ",0-3");
        // Asked at column 8, inside the merge, and still answered with the whole range 7-9.
        EXPECT_EQ(mergeAt(sheet, r0, 8), std::to_string(r0) + "-" + std::to_string(r0) + ",7-9");
        // Bar rows: two diameters as text, one as a number; kind and grade names checked.
        EXPECT_EQ(cellText(sheet, r0 + 1, 0), "s:钢筋类型");
        EXPECT_EQ(cellText(sheet, r0 + 2, 0), "s:普通钢筋");
        // Diameters in millimetres from radii in metres: 2 x 6 and 2 x 5.
        EXPECT_EQ(cellText(sheet, r0 + 2, 2), "s:12/10");
        EXPECT_EQ(cellText(sheet, r0 + 2, 3), "s: ");
        // 6 bars in one component times 4 components.
        EXPECT_EQ(cellText(sheet, r0 + 2, 6), "n:24");
        EXPECT_EQ(cellText(sheet, r0 + 3, 0), "s:吊点加强筋");
        // Grade 42 has no name, so the cell stays blank while the rest of the row is written.
        EXPECT_EQ(cellText(sheet, r0 + 3, 1), "-");
        EXPECT_EQ(cellText(sheet, r0 + 3, 2), "n:12");
        EXPECT_EQ(cellText(sheet, r0 + 3, 4), "n:1100");
        EXPECT_EQ(cellText(sheet, r0 + 4, 0), "-");
        // Truss rows: 3 upper-chord bars, 6 web bars, 6 lower-chord bars; 总根数 x 4.
        const int t = r0 + 5;
        ASSERT_EQ(cellText(sheet, t + 1, 0), "s:腹筋");
        ASSERT_EQ(cellText(sheet, t + 2, 0), "s:下弦");
        EXPECT_EQ(cellText(sheet, t, 5), "n:3");
        EXPECT_EQ(cellText(sheet, t + 1, 5), "n:6");
        EXPECT_EQ(cellText(sheet, t + 2, 5), "n:6");
        EXPECT_EQ(cellText(sheet, t, 6), "n:12");
        EXPECT_EQ(cellText(sheet, t + 1, 6), "n:24");
        // Embedded parts: the slab variant's own layout, the null item skipped.
        const int h = t + 3;
        EXPECT_EQ(cellText(sheet, h, 0), "s:预埋类别");
        EXPECT_EQ(cellText(sheet, h + 1, 0), "s:线盒");
        EXPECT_EQ(cellText(sheet, h + 1, 1), "s:PVC");
        EXPECT_EQ(cellText(sheet, h + 1, 2), "s:86*86");
        EXPECT_EQ(cellText(sheet, h + 1, 4), "n:7");
        EXPECT_EQ(mergeAt(sheet, h + 1, 6), std::to_string(h + 1) + "-" + std::to_string(h + 1) + ",5-8");
        // Third item row, directly after 止水节 at h + 2: the null item took no row.
        EXPECT_EQ(cellText(sheet, h + 3, 0), "s:吊钉");
    }
    // One picture per bar row that carries a sketch: the row is H + 1 high.
    ASSERT_EQ(sheet.placedPictures().size(), 3u);
    const double H = double(sheet.colWidthPx(3)) * fx.ph / fx.pw;
    // Row 7 is the first bar row of the first block, 5 + 2.
    EXPECT_NEAR(sheet.rowHeight(7), H + 1.0, 1e-3);
    EXPECT_EQ(book.pictureSize(), 1);  // the same bytes are stored once
}

TEST(ReverseModelBlocks, GeneralVariantTakesItsTypeTextAndTrussSwitch)
{
    RecordFixture fx;
    // The switch affects only the truss weight text in the data row. The truss rows are written
    // either way, so the row positions below hold for both values.
    for (const bool truss : {false, true}) {
        xl::Book book(xl::Book::Kind::Xls);
        xl::Sheet& sheet = *book.addSheet("BOM表");
        DataBookFormats formats{book.addFormat(), book.addFormat(), book.addFormat()};
        int R = 1;
        writeReverseModelBlock(fx.record, R, sheet, book, formats, fx.floor, "proj", "柱-虚拟", truss);
        const int n = blockRows(sheet, 1);
        EXPECT_EQ(R, 1 + 3 * n);
        EXPECT_EQ(cellText(sheet, 1, 13), "s:柱-虚拟");
        EXPECT_EQ(cellText(sheet, 1, 7), truss ? "s:单构件桁架筋总重：3.000kg" : "-");
        EXPECT_EQ(mergeAt(sheet, 1, 7), "1-1,7-9");  // merged all the same
        EXPECT_EQ(cellText(sheet, 1, 19), numberText("0.800"));
        EXPECT_EQ(cellText(sheet, 1 + n, 19), numberText("0.123"));  // three decimals here
        EXPECT_EQ(cellText(sheet, 1, 20), "-");
        EXPECT_EQ(cellText(sheet, 1, 28), "-");
        EXPECT_EQ(cellText(sheet, 1, 29), numberText("16.000"));
        // Data row and bar header, three bar rows, three truss rows: the embedded header is at row
        // 9.
        const int h = 1 + 2 + 3 + 3;
        EXPECT_EQ(cellText(sheet, h, 0), "s:预埋编号");
        EXPECT_EQ(cellText(sheet, h, 4), "s:数量");
        EXPECT_EQ(cellText(sheet, h + 1, 0), "s:线盒");
        EXPECT_EQ(cellText(sheet, h + 1, 1), "-");
        // Unlike the slab variant, column 1 stays blank here, the spec moves to column 2 and the
        // remark to column 5.
        EXPECT_EQ(cellText(sheet, h + 1, 2), "s:PVC");
        EXPECT_EQ(cellText(sheet, h + 1, 5), "s:86*86");
    }
}

TEST(ReverseModelBlocks, PicturesWithoutBytesOrSizeLeaveTheRowAlone)
{
    RecordFixture fx;
    const struct {
        std::string png;
        float w, h;
    } cases[] = {{"", 200, 50}, {"not a png", 200, 50}, {fx.png, 0, 50}, {fx.png, 200, 0}, {fx.png, NAN, 50}};
    for (const auto& c : cases) {
        // A fresh record without further entries or trusses, so the only bar row is row 2.
        TabPhaseResoult record;
        record.plate = fx.record.plate;
        record.rebars = {bar(0, 0.006f, 0, 1, 1.0f, 1.0f)};
        record.rebars[0]->sketchPng = c.png;
        record.rebars[0]->sketchWidth = c.w;
        record.rebars[0]->sketchHeight = c.h;
        xl::Book book(xl::Book::Kind::Xlsx);
        xl::Sheet& sheet = *book.addSheet("BOM表");
        DataBookFormats formats{book.addFormat(), book.addFormat(), book.addFormat()};
        int R = 0;
        writeReverseModelBlock(record, R, sheet, book, formats, fx.floor, "p");
        EXPECT_TRUE(sheet.placedPictures().empty());
        EXPECT_EQ(sheet.rowHeight(2), sheet.defaultRowHeight());
        // The picture column still gets its single space.
        EXPECT_EQ(cellText(sheet, 2, 3), "s: ");
    }
}

// Truss names come from the drawing processor of the floor written; without one (or without the
// floor) the temporary truss bar keeps its default type.
TEST(ReverseModelBlocks, TrussNamesFromTheFloorsOwnProcessor)
{
    RecordFixture fx;
    auto firstTrussName = [&](const FloorLayer* floor) {
        xl::Book book(xl::Book::Kind::Xlsx);
        xl::Sheet& sheet = *book.addSheet("BOM表");
        DataBookFormats formats{book.addFormat(), book.addFormat(), book.addFormat()};
        int R = 0;
        writeReverseModelBlock(fx.record, R, sheet, book, formats, floor, "p", "墙-虚拟", true);
        // The truss name is read from the row above the first web bar row, which is the upper
        // chord's row of the first entry.
        const std::vector<int> web = productiontest::rowsWith(sheet, 0, "s:腹筋");
        return web.empty() ? std::string("none") : cellText(sheet, web.front() - 1, 0);
    };
    const std::string plain = firstTrussName(nullptr);
    EXPECT_EQ(plain, "s:" + trussGirderTypeName(0));
    // Has to run before the processor is assigned below, as the floor keeps it from then on.
    EXPECT_EQ(firstTrussName(fx.floor), plain);  // the floor has no processor
    fx.floor->slabDrawingProcessor = std::make_shared<ParmTabSearchProssor>();
    // A code text that is not empty is written as it stands; with an empty one, as in the next
    // case, the name comes from the type number, there 3.
    fx.floor->slabDrawingProcessor->trussCodes["T-unknown"] = {0, "TRUSS-A80"};
    EXPECT_EQ(firstTrussName(fx.floor), "s:TRUSS-A80");
    fx.floor->slabDrawingProcessor->trussCodes["T-unknown"] = {3, ""};
    EXPECT_EQ(firstTrussName(fx.floor), "s:" + trussGirderTypeName(3));
}
