// The legend, plan and front views of a beam sheet: a regenerated beam's views saved and read
// back by ezdxf (clean audit, inserts naming defined blocks, the titles, the cut-mark numbers),
// printed by LibreCAD, the beam unchanged by drawing; the analytic sizes and numbering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "../../beam/BeamFixture.h"
#include "../../dxf/EzdxfDump.h"
#include "TestSupport.h"
#include "WorkedBeam.h"
#include "beam/BeamSheetSnapshot.h"
#include "catalogue/BeamBuildInProperty.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "geometry/SingleLine.h"
#include "layout/DimProcessor.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

namespace zel {
namespace {

using VORN::Vector3;
using test::beam::BeamFloor;
using test::beam::defineBeamType;

using test::beam::makeHoopsKindSix;
using test::beam::sheetBeamDigest;
using test::beam::workedSheetBeam;

// What the tests look up in a saved sheet, gathered over model space and the contents of blocks.
// The sets drop repeats, so a test that needs a count, a position or a scale goes back to the raw
// records in dump. sectionMarks holds the part of a mark's block name before the first underscore.
struct SheetFile {
    std::set<std::string> texts, layers, insertNames, sectionMarks;
    test::EzdxfDump dump;
};

// Walks the records under "model." and "blockent." in one pass. As used here, field 0 is the
// entity type, field 2 its layer, and field 5 the text of a TEXT or MTEXT or the block name of an
// INSERT. Nothing is asserted, so each caller checks the audit entries of the dump itself.
SheetFile readSheet(const std::string& path)
{
    SheetFile s;
    s.dump = test::readWithEzdxf(path);
    for (const auto& prefix : {std::string("model."), std::string("blockent.")})
        for (const auto& [key, f] : s.dump.withPrefix(prefix)) {
            s.layers.insert(f[2]);
            if (f[0] == "TEXT" || f[0] == "MTEXT")
                s.texts.insert(f[5]);
            if (f[0] == "INSERT") {
                s.insertNames.insert(f[5]);
                // Inserts whose names differ only after the underscore count as one mark, so
                // "1-1_x" and "1-1_y" would both give "1-1". A name without an underscore is kept
                // whole, because find then returns npos and substr takes everything.
                if (f[2] == "PC-符号")
                    s.sectionMarks.insert(f[5].substr(0, f[5].find('_')));
            }
        }
    return s;
}

// Draws the full set of views of one beam into a single document, so that block names, layers and
// section numbers are checked against each other and not just within a view. The checks run from
// the snapshot to the returned sizes, then to the file read back, and last to the printed PDF.
TEST(BeamSheetViews, LegendFrontAndPlanReadBackByEzdxfAndPrinted)
{
    BeamFloor f;
    auto beam = workedSheetBeam(f);
    // The hoops must be changed before the digest is taken. The digest then describes the beam
    // with kind-6 hoops, and the comparison after saving covers just the snapshots and the
    // drawing.
    makeHoopsKindSix(*beam);
    const std::string before = sheetBeamDigest(*beam);
    const BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(*beam, {.drawing = true});
    ASSERT_TRUE(snapshot.drawing);
    ASSERT_FALSE(snapshot.layerSections.empty());
    EXPECT_GE(snapshot.layerSections.size(), 3u);
    EXPECT_GE(snapshot.crossSections.size(), 2u);
    EXPECT_FALSE(snapshot.drawing->keyIndices.empty());
    EXPECT_EQ(snapshot.drawing->consolidatePlates.size(), 8u);

    // The copies draw the kind-6 hoops as kind 4; the live hoops stay kind 6.
    const RebarBatch* hoops = snapshot.drawing->group(int(BeamBarSlot::Hoops));
    // These two asserts stop the test before the loop below follows a null group or runs over an
    // empty one and checks nothing.
    ASSERT_TRUE(hoops);
    ASSERT_FALSE(hoops->rebars.empty());
    for (const auto& bar : hoops->copyRebarList(false))
        if (const auto* hoop = dynamic_cast<const RebarData_Hooping*>(bar.get())) {
            EXPECT_EQ(hoop->hoopType, 4);
        }
    // Four built-in items must reach the copies; the tie-hole layout asserted further down depends
    // on at least one of them being of kind 2.
    EXPECT_EQ(snapshot.drawing->builtIns.size(), 4u);
    // Asked so, the copies keep kind 6; lists and workbooks take no drawing copies at all.
    const BeamSheetSnapshot asIs = buildBeamSheetSnapshot(*beam, {.drawing = true, .hoopsSixAsFour = false});
    for (const auto& bar : asIs.drawing->group(int(BeamBarSlot::Hoops))->copyRebarList(false))
        if (const auto* hoop = dynamic_cast<const RebarData_Hooping*>(bar.get())) {
            EXPECT_EQ(hoop->hoopType, 6);
        }
    EXPECT_FALSE(buildBeamSheetSnapshot(*beam).drawing);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "beam-views.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    // One options object serves both the document and the context. The context is given a raw
    // pointer, and this shared pointer keeps the object alive until the test ends.
    auto options = std::make_shared<ExportDxfParm>();
    doc->exportOptions = options;
    ASSERT_TRUE(doc->newDocument(path, false));
    const BeamSheetContext context = makeBeamSheetContext(snapshot, 40.0f, options.get());
    drawSheetLegend(context, *doc, Vector3(-4000, 3000, 0));
    // The returned sizes are metres, while the insertion points of these views are sheet
    // millimetres: the view placed at (0, -7000) is found again below by the text "0.0,-7000.0".
    const auto front = drawFrontView(context, *doc, Vector3(0, 0, 0));
    const auto plan = drawPlanView(context, *doc, Vector3(0, -3000, 0));
    const auto bars = drawReinforcementFrontView(context, *doc, Vector3(0, -7000, 0));
    EXPECT_GT(bars.y, front.y - 1e-3f) << "labels above the view";
    for (size_t i = 0; i < snapshot.layerSections.size(); ++i)
        EXPECT_GT(drawLayerSection(context, *doc, Vector3(8000, -3000 - 1500 * float(i), 0), i).x, 0.0f);
    for (size_t i = 0; i < snapshot.crossSections.size(); ++i)
        EXPECT_GT(drawCrossSection(context, *doc, Vector3(12000 + 2000 * float(i), -3000, 0), i).x, 0.0f);
    // An index past the last layer section gives a zero size instead of reading outside the list.
    // The width checks above rely on this meaning: a width above zero says that the section was
    // drawn.
    EXPECT_EQ(drawLayerSection(context, *doc, Vector3(0, 0, 0), 99).x, 0.0f);
    EXPECT_GT(drawSideView(context, *doc, Vector3(-3000, -10000, 0), 0).x, 0.0f);
    EXPECT_GT(drawSideView(context, *doc, Vector3(-1000, -10000, 0), 1).x, 0.0f);
    ASSERT_TRUE(beamSheetHasTieHoleLayout(context));
    EXPECT_GT(drawTieHoleLayoutView(context, *doc, Vector3(0, -13000, 0)).x, 0.0f);
    drawAxonometricView(context, *doc, 0.5f, Vector3(8, -13, 0));
    drawEndKeywayDetail(context, *doc, Vector3(10, -13, 0));
    EXPECT_GT(front.x, 5.9f);
    EXPECT_GT(plan.y, 0.5f);
    // Each view has to close the blocks it opens, on its early returns too. A block left open
    // would show here as a count above zero before the file is written.
    EXPECT_EQ(doc->openBlockCount(), 0u);
    ASSERT_TRUE(doc->save()) << doc->lastError();
    EXPECT_EQ(sheetBeamDigest(*beam), before) << "drawing leaves the beam as it was";

    const SheetFile sheet = readSheet(path);
    ASSERT_EQ(sheet.dump.first("audit.errors"), "0") << sheet.dump.raw.substr(0, 3000);
    EXPECT_EQ(sheet.dump.first("audit.fixes"), "0");
    // A name used by an INSERT must have a "block." record of its own. An empty result means that
    // the insert points at a block the file does not define, and the same test is made for layers
    // below.
    for (const std::string& name : sheet.insertNames)
        EXPECT_FALSE(sheet.dump.get("block." + name).empty()) << name;
    for (const std::string& layer : sheet.layers)
        EXPECT_FALSE(sheet.dump.get("layer." + layer).empty()) << layer;
    // The lookup compares whole strings, so each title must be drawn as one text entity. A title
    // split into two texts or joined to other words would not be found.
    for (const char* text : {"俯视图", "正视图", "正视配筋图", "左视图", "右视图", "拉膜孔布置图", "轴测图", "梁端键槽", "图例：", "粗糙面", "模板面", "梁正面"})
        EXPECT_TRUE(sheet.texts.count(text)) << text;
    EXPECT_TRUE(sheet.texts.count("M1")) << "consolidation plate labels";
    for (const char* layer : {"PC-梁", "键槽", "PC-纵筋", "PC-扭筋", "PC-箍筋", "PC-附加钢筋", "PC-锚固头", "PC-dim1",
                              "详细标注", "预埋件", "PC-安装方向", "PC-符号", "PC-柱", "PC-板"})
        EXPECT_TRUE(sheet.layers.count(layer)) << layer;
    for (const char* block : {"mian_c_3", "mian_c_1", "mian_m_0", "mian_m_2", "mian_hach_2", "mian_c_0", "dd_point",
                              "plate_direction"})
        EXPECT_TRUE(sheet.insertNames.count(block)) << block;
    // The reinforcement view (inserted at (0, -7000)) shows every hoop: at least one line each.
    size_t hoopLines = 0;
    // The reinforcement view is recognised by its insertion point, so hoop blocks of the front
    // view at (0, 0) are not counted. The dot after the block name closes the prefix: without it,
    // block "B1" would also take in the entities of "B12".
    for (const auto& [key, fields] : sheet.dump.withPrefix("model."))
        if (fields[0] == "INSERT" && fields[2] == "PC-箍筋" && fields[6].rfind("0.0,-7000.0", 0) == 0)
            for (const auto& [k, e] : sheet.dump.withPrefix("blockent." + fields[5] + "."))
                hoopLines += e[0] == "LINE";
    // Both hoop slots are added up, since the comparison is with all the lines on the one hoop
    // layer. A slot without a group returns null and adds nothing.
    size_t hoopCount = 0;
    for (BeamBarSlot slot : {BeamBarSlot::Hoops, BeamBarSlot::AdditionalHoops})
        if (const RebarBatch* g = snapshot.drawing->group(int(slot)))
            hoopCount += g->copyRebarList(false).size();
    EXPECT_GT(hoopCount, 10u);
    EXPECT_GE(hoopLines, hoopCount);
    // Every bar group of the beam has its block on its layer in the reinforcement view, each with lines.
    std::map<std::string, size_t> entitiesOnLayer;
    // Counts the entities of all blocks by layer. A layer that never occurs reads as 0 through
    // operator[], so the check below fails with the layer's name and needs no separate lookup.
    for (const auto& [key, e] : sheet.dump.withPrefix("blockent."))
        ++entitiesOnLayer[e[2]];
    const std::pair<BeamBarSlot, const char*> groups[] = {{BeamBarSlot::BottomBars, "PC-纵筋"},
                                                          {BeamBarSlot::Hoops, "PC-箍筋"}};
    for (const auto& [slot, layer] : groups)
        if (const RebarBatch* g = snapshot.drawing->group(int(slot)); g && !g->rebars.empty()) {
            EXPECT_GT(entitiesOnLayer[layer], 0u) << layer;
        }
    // Layer sections 1..n, then the cross sections: every cut mark names a section drawn.
    const size_t marks = snapshot.layerSections.size() + snapshot.crossSections.size();
    // Equal size together with the loop below makes the two sets the same: no number is missing
    // and no extra mark exists. With three layer sections and two cross sections, the marks and
    // titles are those of 1 to 5.
    EXPECT_EQ(sheet.sectionMarks.size(), marks);
    for (size_t n = 1; n <= marks; ++n) {
        EXPECT_TRUE(sheet.sectionMarks.count(DXF_IO::sectionMarkName(int(n)))) << n;
        EXPECT_TRUE(sheet.texts.count(beamSectionTitle(int(n)))) << n;
    }

    // The skip comes last because GTEST_SKIP leaves the test at once. All checks of the file
    // itself have then already run on a machine without LibreCAD.
    if (!std::filesystem::exists("/usr/bin/librecad"))
        GTEST_SKIP() << "LibreCAD is not installed";
    const std::string pdf = (dir.path() / "beam-views.pdf").string();
    std::string out;
    // The offscreen platform lets the Qt program run where there is no display. Its output is
    // captured and shown if the exit code is not 0.
    EXPECT_EQ(testsupport::runProgram(
                  {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a", "-o", pdf, path}, &out),
              0)
        << out;
    EXPECT_TRUE(std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0) << out;
}

// A simplified sheet marks at most two layer sections, and the cross sections are numbered on from
// that count. The table tests the count alone, and the drawn sheet then shows that mark and title
// agree.
TEST(BeamSheetViews, SectionMarksOfASimpleSheetFollowTheDrawnLayerSections)
{
    // Without the simple flag the count passes through unchanged. With it the count stops at two,
    // so five layer sections give 5 marks on a full sheet and 2 on a simplified one.
    struct Case {
        int layers;
        bool simple;
        int marks;
    } cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 2}, {5, false, 5},
                 {0, true, 0},  {1, true, 1},  {2, true, 2},  {5, true, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(beamLayerSectionMarkCount(c.layers, c.simple), c.marks) << c.layers << " " << c.simple;

    // A simplified sheet with one layer section numbers the first cross section 2, as its title.
    BeamFloor f;
    defineBeamType("B-test");
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->regenerate();
    BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(*beam, {.drawing = true});
    ASSERT_TRUE(snapshot.drawing);
    // Fixes the number of layer sections at one whatever the beam produced, so the first cross
    // section must get number 1 + 1 = 2.
    snapshot.layerSections.resize(1);
    ASSERT_FALSE(snapshot.crossSections.empty());
    ExportDxfParm options;
    options.beamSimpleDwg = true;
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "simple.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    const BeamSheetContext context = makeBeamSheetContext(snapshot, 40.0f, &options);
    // No layer section is drawn here, yet "1-1" must be among the marks: numbering follows the
    // sections of the snapshot and not the calls made so far.
    drawFrontView(context, doc, Vector3(0, 0, 0));
    drawCrossSection(context, doc, Vector3(8000, 0, 0), 0);
    ASSERT_TRUE(doc.save()) << doc.lastError();
    const SheetFile sheet = readSheet(path);
    ASSERT_EQ(sheet.dump.first("audit.errors"), "0");
    EXPECT_TRUE(sheet.sectionMarks.count("1-1"));
    EXPECT_TRUE(sheet.sectionMarks.count("2-2"));
    // All cross sections have a mark although one of them is drawn. With two cross sections the
    // marks are "1-1", "2-2" and "3-3", which is 1 + 2.
    EXPECT_EQ(sheet.sectionMarks.size(), 1 + snapshot.crossSections.size());
    EXPECT_TRUE(sheet.texts.count("2-2剖面")) << "the first cross section has the number of its cut mark";
}

// Follows a layout scale through to the text unit, the symbol unit and the legend's size. The
// legend needs nothing of the beam, so drawing data with default values is enough to obtain a
// usable context.
TEST(BeamSheetViews, ScaleUnitsAndLegendSize)
{
    BeamSheetSnapshot snapshot;
    snapshot.drawing = std::make_shared<BeamSheetDrawingData>();
    struct Case {
        float layoutScale, scale, textUnit, width, height;
    } cases[] = {
        // u = 0.0025 s, v = 16 u, H = 1500 u mm: width (75 v + H / 2 + 6 H) / 1000, height 605 v / 1000.
        {40, 40, 0.1f, (120 + 75 + 900) * 0.001f, 968 * 0.001f},
        {60, 50, 0.125f, (150 + 93.75f + 1125) * 0.001f, 1210 * 0.001f},
        {20, 20, 0.05f, (60 + 37.5f + 450) * 0.001f, 484 * 0.001f},
    };
    // The second case asks for 1:60 and is drawn at 1:50. The units follow the drawn scale: u =
    // 0.0025 * 50 = 0.125, v = 2 and H = 187.5, which gives a legend 150 + 93.75 + 1125 = 1368.75
    // mm wide and 605 * 2 = 1210 mm high.
    for (const Case& c : cases) {
        const BeamSheetContext context = makeBeamSheetContext(snapshot, c.layoutScale, nullptr);
        EXPECT_FLOAT_EQ(context.sheetScale, c.scale);
        EXPECT_FLOAT_EQ(context.sheetTextUnit, c.textUnit);
        EXPECT_FLOAT_EQ(context.sheetSymbolUnit, 16 * c.textUnit);
        DXF_IO doc;
        // The document is never saved. It is needed because the legend is drawn into it, but the
        // test reads just the returned size.
        ASSERT_TRUE(doc.newDocument("unused.dxf", false));
        const auto size = drawSheetLegend(context, doc, Vector3(0, 0, 0));
        EXPECT_NEAR(size.x, c.width, 1e-4f) << c.layoutScale;
        EXPECT_NEAR(size.y, c.height, 1e-4f) << c.layoutScale;
    }
    // A snapshot without drawing data draws nothing.
    const BeamSheetContext none = makeBeamSheetContext(BeamSheetSnapshot{}, 40.0f, nullptr);
    // The null snapshot in the context is how the views learn that there is nothing to draw. They
    // must test for it and return a zero size, as the two calls below show.
    EXPECT_EQ(none.snapshot, nullptr);
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    EXPECT_EQ(drawPlanView(none, doc, Vector3(0, 0, 0)).x, 0.0f);
    EXPECT_EQ(drawFrontView(none, doc, Vector3(0, 0, 0)).x, 0.0f);
}

// Without cross sections the mark sits four text units in from the left end: 4 * 0.1 - 6 / 2 =
// -2.6 m at 1:40 and -2.8 m at 1:20. With cross sections it sits 0.2 m before the first, so a cut
// at -2.0 puts it at -2.2.
TEST(BeamSheetViews, FaceMarkPositionAlongTheBeam)
{
    BeamSheetSnapshot snapshot;
    auto data = std::make_shared<BeamSheetDrawingData>();
    data->length = 6.0f;
    snapshot.drawing = data;
    const VORN::Matrix4 front = makeViewMatrixForKind(2, VORN::Matrix4::IDENTITY, Vector3::ZERO, {0, 0}, 0.0f);
    struct Case {
        std::vector<float> cross;
        float scale, x;
    } cases[] = {{{}, 40, 4 * 0.1f - 3.0f}, {{}, 20, 4 * 0.05f - 3.0f}, {{-2.0f, 1.0f}, 40, -2.0f - 0.2f}};
    for (const Case& c : cases) {
        snapshot.crossSections = c.cross;
        EXPECT_NEAR(beamFaceMarkX(makeBeamSheetContext(snapshot, c.scale, nullptr), front), c.x, 1e-5f);
    }
}

// Where the face marks of the front and plan views land (sheet millimetres, view point at the
// origin): the end marks at the middle height of the drawn extent's ends, the face marks at the
// mark position on its top and bottom, the front-face mark of the plan under its middle.
TEST(BeamSheetViews, FaceMarkPointsOfTheFrontAndPlanViews)
{
    // Each view gets its own document, so the marks found in the file belong to that view alone.
    // The expected points are derived from the beam's length, height and width and from the same
    // view matrix helper.
    BeamFloor f;
    auto beam = test::beam::plainSheetBeam(f);
    const BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(*beam, {.drawing = true});
    ASSERT_TRUE(snapshot.drawing);
    const BeamSheetContext context = makeBeamSheetContext(snapshot, 40.0f, nullptr);
    const Vector3 p = beamViewReferencePoint(context);
    const BeamSheetDrawingData& data = *snapshot.drawing;
    // The plan looks down on the beam, so its drawn extent across is the width; in the front view
    // it is the height. The mark on the upper edge differs too, while the end marks and the lower
    // mark have the same names in both.
    struct View {
        bool plan;
        const char* top;  // the face mark on the top edge
        float across;     // drawn extent across the beam, metres
    } views[] = {{false, "mian_c_0", data.height}, {true, "mian_m_0", data.width}};
    for (const View& v : views) {
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "marks.dxf").string();
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument(path, false));
        // The matrix is rebuilt here to predict where beamFaceMarkX puts the mark. If the drawing
        // code came to use another view point along the beam, xm below would no longer match the
        // file.
        const VORN::Matrix4 M = v.plan ? beamViewMatrix(context, 1, Vector3(p.x, 2 * p.y + 0.1f, p.z))
                                       : beamViewMatrix(context, 2, Vector3(p.x, p.y, 0));
        if (v.plan)
            drawPlanView(context, doc, Vector3::ZERO);
        else
            drawFrontView(context, doc, Vector3::ZERO);
        ASSERT_TRUE(doc.save()) << doc.lastError();
        const SheetFile sheet = readSheet(path);
        // Keyed by block name, so a later insert of the same mark would replace an earlier one.
        // The checks below therefore assume one insert of each mark in a view.
        std::map<std::string, std::pair<double, double>> at;
        for (const auto& [key, e] : sheet.dump.withPrefix("model."))
            if (e[0] == "INSERT" && e[2] == "详细标注") {
                const auto comma = e[6].find(',');
                at[e[5]] = {std::stod(e[6].substr(0, comma)), std::stod(e[6].substr(comma + 1))};
                // Letters 60 high: at least 1.85 mm on paper (1.2333 at 1:40), 0.75 at 1:24 and finer.
                EXPECT_NEAR(std::stod(e[7]), std::max(0.75, 1.85 * double(context.sheetScale) / 60.0), 1e-4) << e[5];
            }
        // Must come before the lookups below. operator[] on the map would quietly create a missing
        // mark at (0, 0), and the distances would then fail without saying why.
        ASSERT_TRUE(at.count("mian_c_3") && at.count("mian_c_1") && at.count(v.top) && at.count("mian_m_2"));
        // The end marks give the horizontal extent and the two edge marks the vertical one. Both
        // are compared with the beam's metres times 1000, to within 1 mm.
        const double ex0 = at["mian_c_3"].first, ex1 = at["mian_c_1"].first;
        const double ey1 = at[v.top].second, ey0 = at["mian_m_2"].second;
        EXPECT_NEAR(ex1 - ex0, 1000.0 * data.length, 1.0) << v.plan;
        EXPECT_NEAR(ey1 - ey0, 1000.0 * v.across, 1.0) << v.plan;
        for (const char* end : {"mian_c_3", "mian_c_1"})
            EXPECT_NEAR(at[end].second, (ey0 + ey1) / 2, 1e-3) << end;
        const double xm = 1000.0 * beamFaceMarkX(context, M);
        EXPECT_NEAR(at[v.top].first, xm, 1e-3);
        EXPECT_NEAR(at["mian_m_2"].first, xm, 1e-3);
        // The front-face mark belongs to the plan alone, so its absence from the front view is
        // checked as well.
        EXPECT_EQ(at.count("mian_hach_2"), v.plan ? 1u : 0u);
        if (v.plan) {
            EXPECT_NEAR(at["mian_hach_2"].first, (ex0 + ex1) / 2, 1e-3);
            EXPECT_NEAR(at["mian_hach_2"].second, ey0, 1e-3);
        }
    }
}

TEST(BeamSheetViews, HolesByViewKindAndVerticalFlag)
{
    // The vertical flag matters for kind 2: set, it moves the hole from the front view and the
    // tie-hole layout to the plan. Kind 0 stays in the front view with the flag set or not.
    struct Case {
        int32_t kind;
        bool vertical;
        bool plan, front, tieHoles;
    } cases[] = {
        {0, false, false, true, false}, {1, false, false, true, false}, {2, false, false, true, true},
        {2, true, true, false, false},  {0, true, false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(beamHoleShownIn(BeamHoleView::Plan, c.kind, c.vertical), c.plan) << c.kind << c.vertical;
        EXPECT_EQ(beamHoleShownIn(BeamHoleView::Front, c.kind, c.vertical), c.front) << c.kind << c.vertical;
        EXPECT_EQ(beamHoleShownIn(BeamHoleView::TieHoleLayout, c.kind, c.vertical), c.tieHoles)
            << c.kind << c.vertical;
    }
    // The sheet draws the tie-hole layout for any item of kind 2 (vertical or not), unless it is
    // simplified.
    struct Layout {
        // The first layout holds one vertical item of kind 2, which beamHoleShownIn keeps out of
        // the tie-hole view, and the view is still wanted. Whether the view exists depends on the
        // kind and the simple option, not on whether a hole appears in it.
        std::vector<std::pair<int32_t, bool>> items;
        bool simple, drawn;
    } layouts[] = {
        {{{2, true}}, false, true}, {{{2, false}}, false, true}, {{{0, false}, {1, false}}, false, false},
        {{}, false, false},         {{{2, false}}, true, false},
    };
    for (const Layout& c : layouts) {
        BeamSheetSnapshot snapshot;
        auto data = std::make_shared<BeamSheetDrawingData>();
        for (const auto& [kind, vertical] : c.items)
            data->builtIns.push_back({"item", kind, vertical, {}, {}});
        snapshot.drawing = data;
        ExportDxfParm options;
        options.beamSimpleDwg = c.simple;
        EXPECT_EQ(beamSheetHasTieHoleLayout(makeBeamSheetContext(snapshot, 40.0f, &options)), c.drawn)
            << c.items.size() << " " << c.simple;
    }
}

// With no layer sections the views have to fall back on the bars of the groups themselves. The
// numbering shows it too: the first cross section becomes 1-1.
TEST(BeamSheetViews, WithoutLayerSectionsPlanAndCrossSectionUseTheGroupsOwnBars)
{
    BeamFloor f;
    defineBeamType("B-test");
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->regenerate();
    BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(*beam, {.drawing = true});
    ASSERT_TRUE(snapshot.drawing);
    // The drawing data is edited in a copy, which then replaces the snapshot's pointer. The layer
    // groups and the layer sections are emptied together, because they are matched by index.
    auto data = std::make_shared<BeamSheetDrawingData>(*snapshot.drawing);
    data->layerGroups.clear();
    snapshot.drawing = data;
    snapshot.layerSections.clear();
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "plan.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    const BeamSheetContext context = makeBeamSheetContext(snapshot, 40.0f, nullptr);
    drawPlanView(context, doc, Vector3(0, 0, 0));
    ASSERT_FALSE(snapshot.crossSections.empty());
    drawCrossSection(context, doc, Vector3(8000, 0, 0), 0);  // crossing dimensions of the groups' own bars
    ASSERT_TRUE(doc.save()) << doc.lastError();
    const SheetFile sheet = readSheet(path);
    ASSERT_EQ(sheet.dump.first("audit.errors"), "0");
    EXPECT_TRUE(sheet.layers.count("PC-纵筋"));
    EXPECT_TRUE(sheet.texts.count("俯视图"));
    EXPECT_TRUE(sheet.texts.count("1-1剖面"));
}

// Longitudinal groups without bent bars (so no layer section of their own): straight bars without
// base lines, a bar without lines, and an empty group. Every view of the sheet draws them without a
// crash and the file audits clean.
TEST(BeamSheetViews, LongitudinalGroupsWithoutBentBarsDrawEveryView)
{
    BeamFloor f;
    auto beam = workedSheetBeam(f);
    const BeamSheetSnapshot live = buildBeamSheetSnapshot(*beam, {.drawing = true});
    ASSERT_TRUE(live.drawing);
    ASSERT_FALSE(live.layerSections.empty());
    // Makes a bar 5.8 m long along the beam, centred on it and moved to its place in the section
    // by the offset. With withLine false the shape keeps no line at all, which is the case of a
    // bar that has a position and a radius but nothing to draw.
    auto straight = [](float y, float z, bool withLine) {
        auto bar = std::make_shared<RebarData>();
        if (withLine) {
            SingleLine line;
            line.addPoint(Vector3(-2.9f, 0, 0), 0);
            line.addPoint(Vector3(2.9f, 0, 0), 0);
            bar->editShape().lines.push_back(line);
        }
        bar->assignOffset(Vector3(0, y, z));
        bar->assignRadius(0.01f);
        // Cleared last, after the calls that fill the bar, so it enters the drawing with the shape
        // given here and not marked for a rebuild.
        bar->rebuildPending = false;
        return bar;
    };
    // In the second case the bar without lines comes first, so code that looks at a group's first
    // bar for its shape meets an empty one. The third case is a group that exists but holds no
    // bars, which is not the same as a null group.
    const std::vector<std::vector<std::shared_ptr<RebarData>>> cases = {
        {straight(0.05f, -0.1f, true), straight(0.05f, 0.1f, true)},
        {straight(0.05f, 0.0f, false), straight(0.05f, 0.1f, true)},
        {},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        // Each case starts again from the live snapshot and its own copy of the drawing data, so
        // what one case erases is not missing in the next.
        BeamSheetSnapshot snapshot = live;
        auto data = std::make_shared<BeamSheetDrawingData>(*live.drawing);
        const auto group = copySheetBars(cases[c], false);
        data->groups[size_t(BeamBarSlot::BottomBars)] = group;
        // Layer sections are taken from the bent bars: none of this group.
        for (size_t i = snapshot.layerSections.size(); i-- > 0;)
            if (snapshot.layerSections[i].slot == int32_t(BeamBarSlot::BottomBars)) {
                // The two lists are parallel, so the same index is erased from both. The loop runs
                // from the end, which keeps the indices still to be visited valid: with three
                // entries it visits 2, 1, 0, and erasing 2 moves neither of the others.
                snapshot.layerSections.erase(snapshot.layerSections.begin() + std::ptrdiff_t(i));
                data->layerGroups.erase(data->layerGroups.begin() + std::ptrdiff_t(i));
            }
        snapshot.drawing = data;
        const BeamSheetContext context = makeBeamSheetContext(snapshot, 40.0f, nullptr);
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "straight.dxf").string();
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument(path, false));
        test::beam::drawEveryBeamSheetView(context, doc);
        EXPECT_EQ(doc.openBlockCount(), 0u) << c;
        ASSERT_TRUE(doc.save()) << doc.lastError();
        const SheetFile sheet = readSheet(path);
        EXPECT_EQ(sheet.dump.first("audit.errors"), "0") << c << sheet.dump.raw.substr(0, 2000);
        // The first cross section follows the layer sections that are left, so with two of them
        // remaining its title carries the number 3.
        EXPECT_TRUE(sheet.texts.count(beamSectionTitle(int(snapshot.layerSections.size()) + 1))) << c;
        if (!cases[c].empty()) {
            EXPECT_TRUE(sheet.layers.count("PC-纵筋")) << c;
        }
    }
}

TEST(BeamSheetViews, KeywayDetailMeasuresTheSlopeWidth)
{
    // The angle is in radians and the depth in metres. A depth of 0.05 at 0.3926991 gives
    // tan(0.3926991) * 50 = 20.71 mm of slope; at angle 0 the slope is 0 and the recess has
    // straight sides.
    struct Case {
        float depth, angle;
        const char* text;
    } cases[] = {{0.05f, 0.0f, "内凹50mm"}, {0.05f, 0.3926991f, "内凹50mm"}, {0.03f, 0.3926991f, "内凹30mm"},
                 {0.035f, 0.5f, "内凹35mm"}};
    for (const Case& c : cases) {
        BeamSheetSnapshot snapshot;
        auto data = std::make_shared<BeamSheetDrawingData>();
        data->keyHoleDepth = c.depth;
        data->keyHoleEdgeAngle = c.angle;
        snapshot.drawing = data;
        const double h = std::tan(double(c.angle)) * double(c.depth) * 1000.0;
        EXPECT_NEAR(beamKeywaySlope(c.depth, c.angle), h, 1e-9);
        EXPECT_EQ(beamKeywayDepthText(c.depth), c.text);

        testsupport::TempDir dir;
        const std::string path = (dir.path() / "keyway.dxf").string();
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument(path, false));
        // The detail has the same size on a 1:20 and a 1:50 sheet.
        for (float scale : {20.0f, 50.0f})
            drawEndKeywayDetail(makeBeamSheetContext(snapshot, scale, nullptr), doc,
                                Vector3(scale == 20.0f ? 0.0f : 5.0f, 0, 0));
        ASSERT_TRUE(doc.save()) << doc.lastError();
        const SheetFile sheet = readSheet(path);
        ASSERT_EQ(sheet.dump.first("audit.errors"), "0") << sheet.dump.raw.substr(0, 2000);
        EXPECT_TRUE(sheet.texts.count(c.text));
        EXPECT_TRUE(sheet.texts.count("梁端键槽"));
        std::string out;
        // The script measures the dimensions in the saved file independently of the drawing code.
        // It writes a line per dimension with fields parted by tabs, which the loop below takes
        // apart.
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                           std::string(KVTA_SOURCE_DIR) + "/tests/drawing/beam/dimension_measure.py",
                                           path},
                                          &out),
                  0)
            << out;
        std::istringstream lines(out);
        size_t dims = 0;
        for (std::string line; std::getline(lines, line);) {
            // The first and the last tab bound the middle field, so the line splits into
            // layer-like first field, type and measured length. Lines whose first field is not "0"
            // are passed over and not counted.
            const auto a = line.find('\t'), b = line.rfind('\t');
            if (line.substr(0, a) != "0")
                continue;
            ++dims;
            EXPECT_EQ(line.substr(a + 1, b - a - 1), "33") << "aligned";
            EXPECT_NEAR(std::stod(line.substr(b + 1)), h, 1e-3) << line;
        }
        // Four slope dimensions on each of the two details. They measure h on both, so the sheet's
        // scale does not change the measured value.
        EXPECT_EQ(dims, 8u);
        // The recess: bottom (±150, ±100), opening (±(150 + h), ±(100 + h)) and the four corner
        // lines, the same in block millimetres on both sheets; at angle 0 the two coincide.
        std::map<std::string, size_t> corners;
        // Lines on layer "0" with "2" in field 3 are taken as the recess. Both end points of each
        // are sorted by corner under a key such as "i-+": inner or outer, then the sign of x and
        // the sign of y.
        size_t recessLines = 0;
        for (const auto& [key, e] : sheet.dump.withPrefix("blockent."))
            if (e[0] == "LINE" && e[2] == "0" && e[3] == "2") {
                ++recessLines;
                for (const std::string& point : {e[5], e[6]}) {
                    const double x = std::stod(point.substr(0, point.find(','))),
                                 y = std::stod(point.substr(point.find(',') + 1));
                    const bool inner = std::fabs(std::fabs(x) - 150) < 1e-3 && std::fabs(std::fabs(y) - 100) < 1e-3;
                    const bool outer =
                        std::fabs(std::fabs(x) - 150 - h) < 1e-3 && std::fabs(std::fabs(y) - 100 - h) < 1e-3;
                    // Inner is tested first. At h = 0 a point satisfies both conditions and is
                    // counted as inner, which is why the outer corners are expected to have 0
                    // there.
                    if (inner || outer)
                        ++corners[(inner ? "i" : "o") + std::string(x < 0 ? "-" : "+") + (y < 0 ? "-" : "+")];
                }
            }
        // One detail has 4 bottom edges, 4 opening edges and 4 corner lines, which makes 12.
        EXPECT_EQ(recessLines, 24u) << "12 lines on each of the two sheets";
        // Two edges and one corner line end at each corner, so two details give 3 * 2 = 6. At h =
        // 0 the opening lies on the bottom: four edge ends and both ends of the corner line meet
        // at one point, so an inner corner gets 6 * 2 = 12.
        for (const char* corner : {"i--", "i+-", "i-+", "i++", "o--", "o+-", "o-+", "o++"})
            EXPECT_EQ(corners[corner], h != 0 ? 6u : corner[0] == 'i' ? 12u : 0u) << corner << " at h " << h;
    }
}

TEST(BeamSheetViews, AxonometricViewScalesWithItsFactor)
{
    BeamFloor f;
    defineBeamType("B-test");
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->regenerate();
    const BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(*beam, {.drawing = true});
    const BeamSheetContext context = makeBeamSheetContext(snapshot, 40.0f, nullptr);
    std::vector<RebarViewEntry> entries;
    std::vector<std::string> layers;
    collectAxonometricBarGroups(context, entries, layers);
    // The two lists are parallel: the layer at an index is the one for the bar group at that
    // index, so their lengths must never differ.
    ASSERT_EQ(entries.size(), layers.size());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(layers.front(), "PC-纵筋");

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "axonometric.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    // The same view is drawn at two factors into one document, the second 5 lower. The returned
    // width has to halve to within 5 percent of the full width.
    const auto whole = drawAxonometricView(context, doc, 1.0f, Vector3(0, 0, 0));
    const auto half = drawAxonometricView(context, doc, 0.5f, Vector3(0, -5, 0));
    EXPECT_GT(whole.x, 1.0f);
    EXPECT_NEAR(half.x, whole.x / 2, 0.05f * whole.x);
    ASSERT_TRUE(doc.save()) << doc.lastError();
    const SheetFile sheet = readSheet(path);
    ASSERT_EQ(sheet.dump.first("audit.errors"), "0");
    EXPECT_TRUE(sheet.texts.count("轴测图"));
    EXPECT_TRUE(sheet.layers.count("PC-柱"));
    // The factor is looked for as the scale of the view's insert on "PC-板". The values are
    // compared as text, so "1.0" depends on how the dump writes numbers.
    std::set<std::string> scales;
    for (const auto& [key, fields] : sheet.dump.withPrefix("model."))
        if (fields[0] == "INSERT" && fields[2] == "PC-板")
            scales.insert(fields[7]);
    EXPECT_TRUE(scales.count("0.5"));
    EXPECT_TRUE(scales.count("1.0"));

    // Without bar groups the view is the body alone on "PC-柱", with its title.
    BeamSheetSnapshot bare = snapshot;
    // Resetting the groups in a copy releases just the copy's pointers. The snapshot drawn above
    // keeps its bars.
    auto data = std::make_shared<BeamSheetDrawingData>(*snapshot.drawing);
    for (auto& group : data->groups)
        group.reset();
    bare.drawing = data;
    const BeamSheetContext bareContext = makeBeamSheetContext(bare, 40.0f, nullptr);
    // Emptied before the second call, so that entries of the first beam cannot be taken for
    // results of the bare one.
    entries.clear();
    layers.clear();
    collectAxonometricBarGroups(bareContext, entries, layers);
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(layers.empty());
    const std::string barePath = (dir.path() / "bare.dxf").string();
    DXF_IO bareDoc;
    ASSERT_TRUE(bareDoc.newDocument(barePath, false));
    EXPECT_GT(drawAxonometricView(bareContext, bareDoc, 1.0f, Vector3(0, 0, 0)).x, 1.0f);
    ASSERT_TRUE(bareDoc.save()) << bareDoc.lastError();
    const SheetFile bareSheet = readSheet(barePath);
    ASSERT_EQ(bareSheet.dump.first("audit.errors"), "0");
    EXPECT_TRUE(bareSheet.texts.count("轴测图"));
    // The view's block holds the body's blocks only, on "PC-柱".
    std::set<std::string> inner;
    // Goes from the insert of the view on "PC-板" to the entities of its block and collects each
    // type with its layer. The exact comparison below also shows that the title, found in the
    // texts above, is not part of this block.
    for (const auto& [key, m] : bareSheet.dump.withPrefix("model."))
        if (m[0] == "INSERT" && m[2] == "PC-板")
            for (const auto& [k, e] : bareSheet.dump.withPrefix("blockent." + m[5] + "."))
                inner.insert(e[0] + " " + e[2]);
    EXPECT_EQ(inner, (std::set<std::string>{"INSERT PC-柱"}));
}

TEST(BeamSheetViews, LocationPlanFitAndFaceSymbols)
{
    // The expected factors agree with the smaller of 3.5 / width and 2.5 / depth. For 7 x 2.5 that
    // is min(0.5, 1) = 0.5 and for 3.5 x 10 it is min(1, 0.25) = 0.25. A zero or negative side
    // gives 0 and no division.
    struct Fit {
        float width, depth, e;
    } fits[] = {{7, 2.5f, 0.5f}, {3.5f, 10, 0.25f}, {0, 5, 0}, {5, 0, 0}, {-1, 2, 0}};
    for (const Fit& c : fits)
        EXPECT_FLOAT_EQ(beamLocationPlanFactor(c.width, c.depth), c.e) << c.width << " x " << c.depth;
    // The larger of the x and z components decides, with its sign. (0.6, 0, -0.8) leans more to -Z
    // than to +X and so gets the same symbol as (0, 0, -1).
    struct Face {
        Vector3 axis;
        const char* symbol;
    } faces[] = {{Vector3(0, 0, -1), "mian_hach_0"}, {Vector3(0, 0, 1), "mian_hach_2"},
                 {Vector3(-1, 0, 0), "mian_hach_3"}, {Vector3(1, 0, 0), "mian_hach_1"},
                 {Vector3(0.6f, 0, -0.8f), "mian_hach_0"}};
    for (const Face& c : faces)
        EXPECT_STREQ(beamFrontFaceSymbol(c.axis), c.symbol);
}

// Three calls cover the three results of drawLocationPlan in one document. The counts at the end
// then hold for the single successful call and show that the other two left no hatch or outline
// behind.
TEST(BeamSheetViews, LocationPlanHatchesEveryMemberAndSkipsWhatItCannotDraw)
{
    BeamFloor f;
    defineBeamType("B-test");
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->regenerate();
    BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(*beam, {.drawing = true});
    ASSERT_TRUE(snapshot.drawing);
    auto data = std::make_shared<BeamSheetDrawingData>(*snapshot.drawing);
    data->hasFloorBox = true;
    data->floorBox = {-1, 0, -1, 13, 3, 4};  // 14 x 5: e = 0.25
    // A second member, turned a quarter about the vertical axis and moved to (6, 0, 2). With the
    // beam's own placement that makes two members to hatch.
    VORN::Matrix4 second;
    second.makeTransform(Vector3(6, 0, 2), Vector3(1, 1, 1), VORN::Quaternion(VORN::Radian(1.5707964f), Vector3::UNIT_Y));
    data->memberTransforms.push_back(second);
    snapshot.drawing = data;
    const BeamSheetContext context = makeBeamSheetContext(snapshot, 40.0f, nullptr);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "location.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    // Called before the block exists, so the missing plan must be reported through the return
    // value and counted once in the document.
    EXPECT_EQ(drawLocationPlan(context, doc, Vector3(0, 0, 0), "floor-plan"), BeamLocationPlan::MissingPlanBlock);
    EXPECT_EQ(doc.missingPlanBlockReports.load(), 1);
    {
        // The braces matter: the object returned by beginBlock lives to the closing brace, so the
        // plan block is finished before the next call refers to it. The line is 14000 long, the 14
        // m width of the floor box in millimetres.
        auto block = doc.beginBlock("floor-plan", Vector3::ZERO, "0", false);
        doc.addLine(Vector3(0, 0, 0), Vector3(14000, 0, 0), "0", "BYLAYER", 256);
    }
    EXPECT_EQ(drawLocationPlan(context, doc, Vector3(0, 0, 0), "floor-plan"), BeamLocationPlan::Drawn);
    BeamSheetSnapshot flat = snapshot;
    auto flatData = std::make_shared<BeamSheetDrawingData>(*data);
    // Both z limits are 2, so the depth is 0 and so is the factor. The plan block exists by now,
    // which leaves the box as the reason for the result.
    flatData->floorBox = {0, 0, 2, 10, 3, 2};  // no depth
    flat.drawing = flatData;
    EXPECT_EQ(drawLocationPlan(makeBeamSheetContext(flat, 40.0f, nullptr), doc, Vector3(0, 0, 0), "floor-plan"),
              BeamLocationPlan::NotDrawable);
    ASSERT_TRUE(doc.save()) << doc.lastError();

    const SheetFile sheet = readSheet(path);
    ASSERT_EQ(sheet.dump.first("audit.errors"), "0") << sheet.dump.raw.substr(0, 2000);
    EXPECT_EQ(sheet.dump.first("audit.fixes"), "0");
    // Two members give two hatches, two outlines and two face symbols. They are looked for inside
    // blocks, as the location plan is drawn as a block of its own.
    size_t outlines = 0, symbols = 0;
    std::vector<std::string> hatches;
    for (const auto& [key, fields] : sheet.dump.withPrefix("blockent.")) {
        if (fields[0] == "HATCH" && fields[2] == "PC-方位指示") {
            hatches.push_back(fields[1]);
            EXPECT_EQ(fields[5], "SOLID");
            EXPECT_EQ(fields[7], "1") << "one boundary path";
        }
        if (fields[0] == "LWPOLYLINE" && fields[2] == "PC-板")
            ++outlines;
        if (fields[0] == "INSERT" && fields[5].rfind("mian_hach_", 0) == 0)
            ++symbols;
        if (fields[0] == "INSERT" && fields[5] == "floor-plan") {
            // The floor box of 14 x 5 gives min(3.5 / 14, 2.5 / 5) = 0.25, and the floor plan must
            // be inserted at that same factor for the hatches to lie on it.
            EXPECT_DOUBLE_EQ(std::stod(fields[7]), 0.25);
        }
    }
    EXPECT_EQ(hatches.size(), 2u);
    EXPECT_EQ(outlines, 2u);
    EXPECT_EQ(symbols, 2u);
    EXPECT_TRUE(sheet.insertNames.count("mian_hach_2"));  // the first beam faces +Z
    // Every hatch names its boundary polyline.
    for (const std::string& handle : hatches) {
        // Looks up the first boundary path by the hatch's handle. The assert on an empty record
        // has to come first, because back() on an empty vector is undefined.
        const auto boundary = sheet.dump.get("hatch." + handle + ".0");
        ASSERT_FALSE(boundary.empty()) << handle;
        EXPECT_NE(boundary.back().find("LWPOLYLINE"), std::string::npos) << handle;
    }
}

}  // namespace
}  // namespace zel
