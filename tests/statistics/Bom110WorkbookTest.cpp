// Template 110, the bill-of-materials overview "构件BOM表": the recognised components' book and
// the model's slab panel book, read back by openpyxl (with the shared soundness check) and
// LibreOffice's CSV export, checked cell by cell against the sheet layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../slab/pipeline/PipelineFixtures.h"
#include "BomTestSupport.h"
#include "WorkbookCheck.h"
#include "catalogue/ComponentNumbering.h"
#include "floor/FloorLayer.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "rebar/walkingReinforcement.h"
#include "statistics/Excel_110.h"
#include "statistics/ProductionExportContext.h"
#include "vorn/core/UTFString.h"

namespace zel {
namespace bom110test {

using testsupport::dumpWorkbook;
using testsupport::hasDumpLine;
using testsupport::validateWorkbook;
using varkontest::ref;
using varkontest::textCell;
using VORN::Vector3;

std::string merge(int r1, int r2, int c1, int c2) { return "merge " + ref(r1, c1) + ":" + ref(r2, c2); }

bool hasCell(const std::vector<std::string>& lines, int row, int col)
{
    const std::string prefix = "cell " + ref(row, col) + " ";
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            return true;
    return false;
}

void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : expected)
        EXPECT_TRUE(hasDumpLine(lines, line)) << line;
}

// The header cells and merges every book of the template has, whatever its dynamic columns.
std::vector<std::string> fixedHeader()
{
    return {"sheet 构件BOM表",
            textCell(0, 0, "构件类型"), merge(0, 2, 0, 0), textCell(0, 1, "构件型号"), merge(0, 2, 1, 1),
            textCell(0, 2, "单体体积(m3)"), textCell(0, 3, "单体重量(T)"), merge(0, 2, 3, 3),
            textCell(0, 4, "混凝土"), merge(0, 0, 4, 5), textCell(1, 4, "砼用量(m3)"), merge(1, 2, 4, 4),
            textCell(1, 5, "砼标号"), merge(1, 2, 5, 5), textCell(0, 6, "外观尺寸"), merge(0, 0, 6, 8),
            textCell(1, 6, "长(mm)"), textCell(1, 7, "宽(mm)"), textCell(1, 8, "厚(mm)"), merge(1, 2, 8, 8),
            textCell(0, 9, "图纸编号"), textCell(0, 10, "模具编号"), textCell(0, 11, "楼栋"),
            textCell(0, 12, "单层数量"), textCell(0, 13, "起始层"), textCell(0, 14, "终止层"), merge(0, 2, 14, 14)};
}

// Width w set on columns first..last (0-based) as openpyxl reports it.
std::string colLine(int first, int last, double width)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "col %d-%d %.6f", first + 1, last + 1, width + 0.710938);
    return buf;
}

// The number a text cell holds; NaN when the cell is absent.
double cellNumber(const std::vector<std::string>& lines, int row, int col)
{
    const std::string prefix = "cell " + ref(row, col) + " n:";
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            return std::stod(l.substr(prefix.size()));
    return std::nan("");
}

// A figure cell as the dump shows the number written ("0.173" -> "n:0.173", "2" -> "n:2.0").
std::string figureCell(int row, int col, const std::string& decimal)
{
    return "cell " + ref(row, col) + " " + testsupport::dumpNumber(std::stod(decimal));
}

// Kilograms that copies of a truss bar add under a diameter: each part's chord-line length at
// 7850 kg/m³, the top chord once and the paired web and bottom chord twice.
double trussPartsKg(walkingReinforcement& bar, int copies, int diameter)
{
    bar.updateGeometry();
    double kg = 0;
    for (int j = 0; j < 3; ++j) {
        const auto& part = bar.bars[size_t(j)];
        if (!part || std::lround(part->radius * 2000.0f) != diameter)
            continue;
        const double r = part->radius;
        kg += part->editShape().lines.at(0).getLength() * M_PI * r * r * 7850.0 * (j == 0 ? 1 : 2) * copies;
    }
    return kg;
}

// The last column (0-based) that holds a header text in row 0.
int lastHeaderColumn(const std::vector<std::string>& lines)
{
    int last = -1;
    for (int col = 0; col < 200; ++col)
        if (hasCell(lines, 0, col))
            last = col;
    return last;
}

// ---- recognised components --------------------------------------------------------------------

class Bom110Records : public ::testing::Test {
protected:
    std::vector<std::string> written(const BomRecords& records)
    {
        ui.chooseFolder(dir.str());
        CustomizedExcel excel;
        const std::string path = VORN::UTFString(excel.exportWithTemplate(110, records)).asUTF8();
        EXPECT_EQ(std::filesystem::path(path).filename().string(), "VAZozoruz-bom统计一览_110.xlsx");
        if (path.empty())
            return {};
        EXPECT_EQ(validateWorkbook(path), "ok") << path;
        return dumpWorkbook(path);
    }
    testsupport::TempDir dir;
    varkontest::ScriptedUi ui;
};

TEST_F(Bom110Records, ComponentsRepeatTheirRecordsValuesUnderEveryColumnKind)
{
    // The fixture's bars: 6, 8 and 10 mm; its truss rows A80 type 1 (2.4 m, twice) and type 9
    // (2.0 m); the embedded part M1 (two in the first table, four in the third).
    const BomRecords records = bomtest::fixture("");
    const auto lines = written(records);
    ASSERT_FALSE(lines.empty());
    expectLines(lines, fixedHeader());

    // Dynamic columns from 15: the first table's part names, then the diameters (the bars' and
    // the truss designations' chords and webs), then the truss keys.
    int col = 15;
    expectLines(lines, {textCell(0, col, "M1"), merge(0, 2, col, col)});
    ++col;
    std::map<int, int> diameterColumn;
    for (int d : {6, 8, 10}) {
        diameterColumn[d] = col;
        expectLines(lines, {textCell(0, col, "φ" + std::to_string(d)), merge(0, 2, col, col)});
        ++col;
    }
    auto& first = *records[0];
    const auto typeOne = trussBarOfSetting(*first.trusses[0]);
    const auto typeNine = trussBarOfSetting(*first.trusses[1]);
    ASSERT_TRUE(typeOne && typeNine);
    const std::string keyOne = typeOne->getSpecificationName() + "-2400";
    const std::string keyNine = typeNine->getSpecificationName() + "-2000";
    // Keys in byte order.
    const std::vector<std::string> keys = keyOne < keyNine ? std::vector{keyOne, keyNine} : std::vector{keyNine, keyOne};
    std::map<std::string, int> keyColumn;
    for (const std::string& key : keys) {
        keyColumn[key] = col;
        expectLines(lines, {textCell(0, col, key)});
        ++col;
    }
    EXPECT_EQ(lastHeaderColumn(lines), col - 1);
    expectLines(lines, {colLine(0, col - 1, 15)});

    // DBS1 and its two further components: each its own plate values, all the record's counts.
    const char* names[] = {"DBS1", "DBS1a", "DBS1b"};
    for (int i = 0; i < 3; ++i) {
        const int row = 3 + i;
        expectLines(lines, {textCell(row, 0, "叠合板"), textCell(row, 1, names[i]), figureCell(row, 2, "0.173"),
                            figureCell(row, 3, "0.432"), figureCell(row, 4, "0.173"), textCell(row, 5, "C30"),
                            figureCell(row, 6, "2400"), figureCell(row, 7, "1200"), figureCell(row, 8, "60"),
                            textCell(row, 9, names[i]), textCell(row, 11, "VAZozoruz"), figureCell(row, 12, "2"),
                            figureCell(row, 15, "2"), figureCell(row, keyColumn[keyOne], "2"),
                            figureCell(row, keyColumn[keyNine], "1")});
        EXPECT_FALSE(hasCell(lines, row, 10)) << row;
        // The bar rows' weights of each diameter with what the truss parts of that diameter add.
        for (const auto& [d, bars] : std::map<int, double>{{6, 2.088}, {8, 4.74 + 1.58}, {10, 5.55}}) {
            const double kg = bars + trussPartsKg(*typeOne, 2, d) + trussPartsKg(*typeNine, 1, d);
            EXPECT_NEAR(cellNumber(lines, row, diameterColumn[d]), kg, 0.01 * kg) << row << " " << d;
        }
    }
    // Columns 13 and 14 both show the floor text.
    expectLines(lines, {textCell(3, 13, "3~10"), textCell(3, 14, "3~10"), textCell(5, 13, "B1-5"),
                        textCell(5, 14, "B1-5")});
    // DBS2: no part of the first table, no 6 mm bar, the type-1 truss three times.
    expectLines(lines, {textCell(6, 1, "DBS2"), figureCell(6, keyColumn[keyOne], "3")});
    EXPECT_FALSE(hasCell(lines, 6, 15));
    EXPECT_FALSE(hasCell(lines, 6, keyColumn[keyNine]));
    for (int d : {6, 8, 10}) {
        const double kg = (d == 8 ? 2.844 : 0.0) + trussPartsKg(*typeOne, 3, d);
        if (kg == 0)
            EXPECT_FALSE(hasCell(lines, 6, diameterColumn[d])) << d;
        else
            EXPECT_NEAR(cellNumber(lines, 6, diameterColumn[d]), kg, 0.01 * kg) << d;
    }
    EXPECT_FALSE(hasCell(lines, 7, 0));
}

TEST_F(Bom110Records, TrussWeightsGoToTheirPartsDiameters)
{
    // One record with only a truss row of two bars: its weights are the part bars' on the chord
    // line, the top chord once and the paired webs and bottom chords twice, per bar.
    auto r = bomtest::record("T1", 1);
    r->trusses = {bomtest::truss("A80", 1, 2, 2.4f, 4.2f)};
    const auto bar = trussBarOfSetting(*r->trusses[0]);
    ASSERT_TRUE(bar);
    bar->updateGeometry();
    std::map<int, double> expected;
    for (int j = 0; j < 3; ++j) {
        auto& part = *bar->bars[size_t(j)];
        const double length = part.editShape().lines.at(0).getLength();
        // Unit mass of the part's diameter (7850 kg/m³), twice for the paired parts, two bars.
        const double kg = length * M_PI * double(part.radius) * double(part.radius) * 7850.0 * (j == 0 ? 1 : 2) * 2;
        expected[int(std::lround(part.radius * 2000.0f))] += kg;
    }
    const auto lines = written({r});
    ASSERT_FALSE(lines.empty());
    int col = 15;
    for (const auto& [diameter, kg] : expected) {
        expectLines(lines, {textCell(0, col, "φ" + std::to_string(diameter))});
        EXPECT_NEAR(cellNumber(lines, 3, col), kg, 0.01 * kg + 0.001) << diameter;
        ++col;
    }
}

TEST_F(Bom110Records, WithoutPartsBarsOrTrussesTheHeaderEndsAtColumn14)
{
    auto r = bomtest::record("P1", 1);
    bomtest::fillPlate(*r->plate, "P1", "2~4", 1);
    const auto lines = written({r});
    ASSERT_FALSE(lines.empty());
    expectLines(lines, fixedHeader());
    EXPECT_EQ(lastHeaderColumn(lines), 14);
    expectLines(lines, {colLine(0, 14, 15), textCell(3, 1, "P1"), textCell(3, 13, "2~4"), textCell(3, 14, "2~4")});
    EXPECT_FALSE(hasCell(lines, 3, 15));
}

// ---- the model's slab panels ------------------------------------------------------------------

// Two floors: storey 1 and storeys 2-4 (storey count 3). Floor one holds two identical panels
// DB1 with two cable boxes "XH-110" and one water stop each, 8 mm X bars and a truss bar; floor
// two one panel DB2 with 10 mm bars only.
struct ModelFixture {
    ObjectManager manager;
    LayoutManager layouts;
    FloorLayer* lower = nullptr;
    FloorLayer* upper = nullptr;
    std::vector<std::shared_ptr<Plate>> regions;
    std::vector<std::shared_ptr<subPlate>> panels;

    ModelFixture()
    {
        lower = manager.currentBuilding().addFloor(1).get();
        upper = manager.currentBuilding().addFloor(2).get();
        upper->storeyCount = 3;
        for (int i = 0; i < 3; ++i) {
            const bool small = i == 2;
            auto p = pipeline::rectangle(3.0f, 1.2f);
            p->thickness = 0.06f;
            p->baseOutline.lines.front().updateOrientation();  // the boundary lies in x/z
            p->name = small ? "DB2" : "DB1";
            p->verbatimName = 1;
            p->number = small ? 2 : 1;
            p->mouldName = small ? "M-2" : "M-1";
            if (!small) {
                for (float x : {0.4f, 2.4f})
                    p->baseOutline.lines.push_back(item(x, 3, "XH-110"));
                p->baseOutline.lines.push_back(item(1.4f, 4, "ZS-110"));
                auto& bars = pipeline::group(*p, p->rxBars);
                for (float z : {0.2f, 1.0f})
                    pipeline::xBar(bars, z, 0.02f, 2.98f, 0.004f);
                pipeline::trussX(pipeline::group(*p, p->trusses), 0.1f, 0.6f, 2.4f);
            } else {
                auto& bars = pipeline::group(*p, p->rzBars);
                pipeline::xBar(bars, 0.5f, 0.02f, 2.98f, 0.005f);
            }
            auto region = pipeline::inRegion(p);
            region->splitIntoPanels = 1;
            (small ? upper : lower)->addChild(region);
            regions.push_back(region);
            panels.push_back(p);
        }
    }

    static SingleLine item(float x, int32_t kind, const std::string& name)
    {
        SingleLine box;
        for (const Vector3& q : {Vector3(x, 0, 0.3f), Vector3(x + 0.086f, 0, 0.3f), Vector3(x + 0.086f, 0, 0.386f),
                                 Vector3(x, 0, 0.386f)})
            box.addPoint(q);
        box.closed = true;
        box.updateOrientation();
        box.kind = kind;
        (kind == 3 ? box.refName : box.refName2) = name;
        return box;
    }

    std::shared_ptr<ProductionExportContext> context() const
    {
        auto c = std::make_shared<ProductionExportContext>();
        c->floors = {lower, upper};
        return c;
    }
};

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Bom110Model, SlabPanelsOfTheChosenFloorsWithTheirNumberingAndItems)
{
    ModelFixture m;
    m.layouts.numberPrefix = "S-";
    m.layouts.firstDrawingNumber = 10;
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "model_110.xlsx").string();
    ASSERT_TRUE(CustomizedExcel::makeTemplate(110)->writeModelWorkbook(path, m.context()));
    ASSERT_EQ(validateWorkbook(path), "ok");
    const auto lines = dumpWorkbook(path);
    expectLines(lines, fixedHeader());
    // Volumes, weights, sizes and counts are numbers.
    EXPECT_EQ(testsupport::joinedLines(testsupport::numericTextCells(path)), "");

    // Cable boxes, water stops, diameters (8 and 10 mm bars; the truss bar's chords and web),
    // truss keys.
    const auto truss = m.panels[0]->trusses->copyWalkingList().at(0);
    std::vector<int> diameters = {8, 10};
    for (int32_t d : {int(std::lround(truss->bars[0]->radius * 2000.0f)), int(std::lround(truss->bars[1]->radius * 2000.0f)),
                      int(std::lround(truss->bars[2]->radius * 2000.0f))})
        if (std::find(diameters.begin(), diameters.end(), d) == diameters.end())
            diameters.push_back(d);
    std::sort(diameters.begin(), diameters.end());
    int col = 15;
    expectLines(lines, {textCell(0, col++, "XH-110"), textCell(0, col++, "ZS-110")});
    std::map<int, int> diameterColumn;
    for (int d : diameters) {
        diameterColumn[d] = col;
        expectLines(lines, {textCell(0, col++, "φ" + std::to_string(d))});
    }
    const std::string key = truss->getSpecificationName() + "-2400";
    const int keyColumn = col;
    expectLines(lines, {textCell(0, col, key)});
    EXPECT_EQ(lastHeaderColumn(lines), col);

    // Floor one: the two DB1 panels, storey 1; floor two: DB2 on storeys 2 to 4.
    for (int row : {3, 4})
        expectLines(lines, {textCell(row, 0, "叠合板"), textCell(row, 1, "DB1"), figureCell(row, 6, "3000"),
                            figureCell(row, 7, "1200"), figureCell(row, 8, "60"), textCell(row, 9, "S-11"),
                            textCell(row, 10, "M-1"), textCell(row, 11, "VAZozoruz"), figureCell(row, 12, "1"),
                            textCell(row, 13, "1F"), textCell(row, 14, "1F"), figureCell(row, 15, "2"),
                            figureCell(row, 16, "1"), figureCell(row, keyColumn, "1"), textCell(row, 5, "C30")});
    expectLines(lines, {textCell(5, 1, "DB2"), textCell(5, 9, "S-12"), textCell(5, 10, "M-2"), textCell(5, 13, "2F"),
                        textCell(5, 14, "4F")});
    EXPECT_FALSE(hasCell(lines, 5, 15));
    EXPECT_FALSE(hasCell(lines, 5, keyColumn));
    EXPECT_FALSE(hasCell(lines, 6, 0));
    // 10 mm bars only on DB2: 2.96 m of a 10 mm bar.
    const double kg10 = 2.96 * M_PI * 0.005 * 0.005 * 7850.0;
    EXPECT_NEAR(cellNumber(lines, 5, diameterColumn[10]), kg10, 0.01 * kg10);
    EXPECT_FALSE(hasCell(lines, 3, diameterColumn[10]));
    // Volume 3.0 x 1.2 x 0.06 less what the items cut out; DB2 has none.
    const double cut = 3 * 0.086 * 0.086 * 0.06;
    EXPECT_NEAR(cellNumber(lines, 3, 2), 0.216 - cut, 0.0006);
    EXPECT_EQ(cellNumber(lines, 3, 2), cellNumber(lines, 3, 4));
    expectLines(lines, {figureCell(5, 2, "0.216"), figureCell(5, 4, "0.216")});

    // LibreOffice reads the same book: its CSV holds the rows in order.
    if (std::system("command -v soffice > /dev/null 2>&1") == 0) {
        const std::string cmd = "cd '" + dir.str() + "' && HOME='" + dir.str() +
                                "' soffice --headless --convert-to csv:\"Text - txt - csv (StarCalc)\":44,34,76 '" +
                                path + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const std::string csv = fileText(dir.path() / "model_110.csv");
        EXPECT_NE(csv.find("叠合板,DB2,0.216"), std::string::npos) << csv;
        EXPECT_NE(csv.find("S-12,M-2,VAZozoruz,1,2F,4F"), std::string::npos) << csv;
    }
}

TEST(Bom110Model, NumberingPerFloorLayerTakesTheLayersPrefixAndOffset)
{
    ModelFixture m;
    m.layouts.numberPerFloor = true;
    m.layouts.floorPrefixes = {"A-"};  // the second floor's row is missing
    m.layouts.floorFirstNumbers = {5};
    EXPECT_EQ(m.layouts.numberOffsetOfLayer(0), 5);
    EXPECT_EQ(m.layouts.numberOffsetOfLayer(1), 1);
    EXPECT_EQ(m.layouts.numberOffsetOfLayer(-1), 1);
    EXPECT_EQ(m.layouts.numberPrefixOfLayer(0), "A-");
    EXPECT_EQ(m.layouts.numberPrefixOfLayer(1), "");
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "per_layer.xlsx").string();
    // Only the upper floor is exported.
    auto context = m.context();
    context->floors = {m.upper};
    ASSERT_TRUE(CustomizedExcel::makeTemplate(110)->writeModelWorkbook(path, context));
    const auto lines = dumpWorkbook(path);
    expectLines(lines, {textCell(3, 1, "DB2"), textCell(3, 9, "3")});
    EXPECT_FALSE(hasCell(lines, 4, 0));
    // Only 10 mm bars: the header ends after its one diameter column.
    expectLines(lines, {textCell(0, 15, "φ10")});
    EXPECT_EQ(lastHeaderColumn(lines), 15);
}

TEST(Bom110Model, MissingContextOrUnwritablePathGivesFalse)
{
    ModelFixture m;
    EXPECT_FALSE(CustomizedExcel::makeTemplate(110)->writeModelWorkbook("/nonexistent-folder/x.xlsx", m.context()));
    EXPECT_FALSE(CustomizedExcel::makeTemplate(110)->writeModelWorkbook("/tmp/never.xlsx", nullptr));
    EXPECT_FALSE(std::filesystem::exists("/tmp/never.xlsx"));
}

}  // namespace bom110test
}  // namespace zel
