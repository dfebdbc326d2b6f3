// The annotations of a floor plan on the worked floor, read back by ezdxf: the axis net's
// dimensions (none with axes in one direction), the panel's width and length, the wall's chain
// through its hand hole, the labels' lines, the lifting symbols' rotation from the installation
// direction; and the placement rule and the aligned dimension on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "PlanFacts.h"
#include "TestSupport.h"
#include "WorkedFloor.h"
#include "drawing/plan/FloorPlanAnnotations.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "layout/DimProcessor.h"
#include "building/NumberingState.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "wall/WallBuildIn_base.h"

using namespace zel;
using plantest::PlanFacts;
using plantest::planView;
using plantest::readPlan;
using plantest::WorkedFloor;
using VORN::Vector3;
namespace fs = std::filesystem;

namespace {

double number(const std::string& text) { return std::stod(text); }

PlanFacts annotate(WorkedFloor& f, uint64_t options, const fs::path& file, int labelPosition = 0)
{
    DXF_IO document;
    EXPECT_TRUE(document.newDocument(file.string(), false));
    document.exportOptions = std::make_shared<ExportDxfParm>();
    document.exportOptions->labelPosition = labelPosition;
    const VORN::Matrix4 v = planView();
    drawPlanAnnotations(document, *f.floor, v, v, options);
    EXPECT_TRUE(document.save()) << document.lastError();
    return readPlan(file);
}

std::multiset<long> measurements(const PlanFacts& facts)
{
    std::multiset<long> out;
    for (const auto& d : facts.of("DIMENSION", "PC-dim1"))
        out.insert(std::lround(number(d[0])));
    return out;
}

}  // namespace

TEST(FloorPlanAnnotations, PanelWallAndAxisDimensions)
{
    WorkedFloor f;
    // A second axis each way: the axis rows dimension 6 m between them.
    auto& drawing = *f.floor->mainReferenceDrawing;
    drawing.entityCategory(7).push_back(plantest::lineShape({{0, 0, 4}, {10, 0, 4}}));
    drawing.entityCategory(7).push_back(plantest::lineShape({{6, 0, -2}, {6, 0, 8}}));
    // A hand hole 1.5 m along the 4 m wall.
    Wall_prefab3D* wall = f.floor->childrenOfType<Wall_prefab3D>().front();
    wall->buildIns.push_back(makeWallBuildInHandHole(1));
    wall->buildIns.back()->position = VORN::Vector2(1.5f, 1.0f);

    testsupport::TempDir dir;
    const PlanFacts facts = annotate(f, kPlanPanelDims | 0x800 | 0x8000, dir.path() / "dims.dxf");
    ASSERT_TRUE(facts.auditClean) << facts.raw.substr(0, 3000);
    const std::multiset<long> m = measurements(facts);
    // The panel's 3 m length and 1.2 m width, the wall's 1.5 + 2.5 m chain.
    for (long expected : {3000L, 1200L, 1500L, 2500L})
        EXPECT_TRUE(m.count(expected)) << expected << "\n" << facts.raw.substr(0, 3000);
    // The axis rows: 6 m between the axes.
    EXPECT_GE(m.count(6000L), 2u) << facts.raw.substr(0, 3000);

    // Without the hand-hole bit the wall has only its two ends: no chain.
    WorkedFloor plain;
    const PlanFacts wallOnly = annotate(plain, 0, dir.path() / "nothing.dxf");
    ASSERT_TRUE(wallOnly.auditClean);
    EXPECT_TRUE(wallOnly.of("DIMENSION", "PC-dim1").empty()) << wallOnly.raw.substr(0, 2000);

    // Axes in one direction only: no axis dimensions at all.
    WorkedFloor oneWay;
    oneWay.floor->mainReferenceDrawing->entityCategory(7).clear();
    oneWay.floor->mainReferenceDrawing->entityCategory(7).push_back(plantest::lineShape({{0, 0, -2}, {10, 0, -2}}));
    oneWay.floor->mainReferenceDrawing->entityCategory(7).push_back(plantest::lineShape({{0, 0, 4}, {10, 0, 4}}));
    const PlanFacts axes = annotate(oneWay, 0x800, dir.path() / "oneway.dxf");
    EXPECT_TRUE(axes.of("DIMENSION", "PC-dim1").empty()) << axes.raw.substr(0, 2000);
}

TEST(FloorPlanAnnotations, LabelsAndLiftingSymbols)
{
    WorkedFloor f;
    f.panel->name = "B1";
    f.panel->verbatimName = 1;
    f.panel->orientationMarkAngle = 90;
    Wall_prefab3D* wall = f.floor->childrenOfType<Wall_prefab3D>().front();
    wall->name = "W1";
    wall->verbatimName = 1;
    wall->orientationMarkAngle = 0;
    testsupport::TempDir dir;
    const uint64_t options = kPlanLabelName | kPlanLabelArea | kPlanLabelSizes | kPlanLiftSymbols | kPlanPanelInfo |
                             kPlanWallInfo;
    const PlanFacts facts = annotate(f, options, dir.path() / "labels.dxf", 1);
    ASSERT_TRUE(facts.auditClean) << facts.raw.substr(0, 3000);

    std::set<std::string> texts;
    for (const auto& t : facts.of("MTEXT", "PC-text"))
        texts.insert(t[2]);
    // The panel: name, thickness + topping, area (3 x 1.2 less the opening, the boxes and the stop).
    bool panelLabel = false, wallLabel = false;
    for (const std::string& t : texts) {
        panelLabel |= t.find("B1") != std::string::npos && t.find("60+70") != std::string::npos &&
                      t.find("S=3.44m2") != std::string::npos;
        wallLabel |= t.find("W1") != std::string::npos && t.find("4000*200(") != std::string::npos;
    }
    EXPECT_TRUE(panelLabel) << facts.raw.substr(0, 4000);
    EXPECT_TRUE(wallLabel) << facts.raw.substr(0, 4000);

    // Lifting symbols: 90 degrees gives a rotation of 0, 0 degrees 270.
    std::multiset<long> rotations;
    for (const auto& insert : facts.of("INSERT", "PC-安装方向")) {
        EXPECT_EQ(insert[0], "bbhfx_x");
        EXPECT_NEAR(number(insert[3]), 0.6666666, 1e-5);
        rotations.insert(std::lround(number(insert[5])) % 360);
    }
    EXPECT_EQ(rotations, (std::multiset<long>{0, 270})) << facts.raw.substr(0, 3000);
}

TEST(FloorPlanAnnotations, PlacementRuleAndCloseDimensionPoints)
{
    auto object = makeObject<Shape3D>();
    const std::vector<Vector3> outline{{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}};
    const VORN::Matrix4 v = planView();
    const PlanLabelPlace centre = placeLabel(v, *object, outline, 0, true, 0.1f, 0.1f);
    const Vector3 expectedCentre = projectPointToView(Vector3(1, 0, 0.5f), v);
    EXPECT_NEAR(centre.point.x, expectedCentre.x, 1e-5);
    EXPECT_NEAR(centre.point.y, expectedCentre.y, 1e-5);
    EXPECT_FLOAT_EQ(centre.rotation, 0);
    // Place 1: from the vertex at the low corner, along and across into the box.
    const PlanLabelPlace corner = placeLabel(v, *object, outline, 1, true, 0.1f, 0.2f);
    const Vector3 a = projectPointToView(Vector3(0, 0, 0), v);
    EXPECT_NEAR(std::fabs(corner.point.x - a.x), 0.1f, 1e-5);
    EXPECT_NEAR(std::fabs(corner.point.y - a.y), 0.2f, 1e-5);

    // Two points 0.5 mm apart: no dimension, but the keep-out boxes are there.
    testsupport::TempDir dir;
    DXF_IO document;
    ASSERT_TRUE(document.newDocument((dir.path() / "close.dxf").string(), false));
    DimProcessor processor;
    PlanDimContext dims;
    dims.document = &document;
    dims.view = v;
    dims.viewRotation = v.extractQuaternion();
    dims.processor = &processor;
    const size_t boxesBefore = processor.bounds.items.size() + processor.avoidByX.size() + processor.avoidByY.size();
    dims.addAlignedDimension(Vector3(0, 0, 0.25f), Vector3(1, 0, 1), Vector3(1.0005f, 0, 1));
    EXPECT_GT(processor.bounds.items.size() + processor.avoidByX.size() + processor.avoidByY.size(), boxesBefore);
    dims.addAlignedDimension(Vector3(0, 0, 0.25f), Vector3(1, 0, 1), Vector3(3, 0, 1));
    ASSERT_TRUE(document.save()) << document.lastError();
    const PlanFacts facts = readPlan(dir.path() / "close.dxf");
    ASSERT_EQ(facts.of("DIMENSION", "PC-dim1").size(), 1u) << facts.raw;
    EXPECT_NEAR(number(facts.of("DIMENSION", "PC-dim1")[0][0]), 2000, 0.5);
}

TEST(FloorPlanAnnotations, PanelBarTextAndCableBoxDimensions)
{
    WorkedFloor f;
    testsupport::TempDir dir;
    const uint64_t options = kPlanLabelBars | kPlanPanelInfo | 0x4 | 0x4000;
    const PlanFacts facts = annotate(f, options, dir.path() / "boxes.dxf");
    ASSERT_TRUE(facts.auditClean) << facts.raw.substr(0, 3000);
    std::multiset<std::string> texts;
    for (const auto& t : facts.of("MTEXT", "PC-text"))
        texts.insert(t[2]);
    // The slab settings' bottom bars, 8 mm at 200 both ways, with the grade's symbol first.
    bool bars = false;
    for (const std::string& t : texts)
        bars |= t.find("8@200, ") != std::string::npos && t.rfind("8@200") > t.find(", ");
    EXPECT_TRUE(bars) << facts.raw.substr(0, 4000);
    // The worked panel's cable boxes by type, the one without a type as "XH".
    EXPECT_EQ(texts.count("XH-A"), 3u) << facts.raw.substr(0, 4000);
    EXPECT_EQ(texts.count("XH-B"), 1u);
    EXPECT_EQ(texts.count("XH"), 1u);
    // Their centres are dimensioned from the panel's edges.
    EXPECT_FALSE(facts.of("DIMENSION", "PC-dim1").empty()) << facts.raw.substr(0, 4000);
}

TEST(FloorPlanAnnotations, CableBoxesOfATurnedPanelAreDimensionedInItsFrame)
{
    WorkedFloor f;
    const float turn = float(M_PI / 6);
    const VORN::Quaternion q(VORN::Radian(turn), Vector3::UNIT_Y);
    f.panel->setOrientation(q, false);
    testsupport::TempDir dir;
    const PlanFacts facts = annotate(f, kPlanPanelInfo | 0x4 | 0x4000, dir.path() / "turned.dxf");
    ASSERT_TRUE(facts.auditClean) << facts.raw.substr(0, 3000);
    // The box "XH-B" (centre 2.443, 0.343 of the panel) is labelled where the turned panel has it.
    const Vector3 centre = q * Vector3(2.443f, 0, 0.343f);
    const double x = centre.x * 1000.0, y = -centre.z * 1000.0;
    int near = 0, labels = 0;
    for (const auto& t : facts.of("MTEXT", "PC-text")) {
        if (t[2] != "XH-B")
            continue;
        ++labels;
        near += std::hypot(number(t[0]) - x, number(t[1]) - y) < 450.0;
    }
    EXPECT_EQ(labels, 1) << facts.raw.substr(0, 4000);
    EXPECT_EQ(near, 1) << x << " " << y << "\n" << facts.raw.substr(0, 4000);
    // The centres are dimensioned, every dimension's points within the turned panel's reach.
    const auto dims = facts.of("DIMENSION", "PC-dim1");
    EXPECT_GE(dims.size(), 4u) << facts.raw.substr(0, 4000);
    for (const auto& d : dims) {
        EXPECT_GT(number(d[0]), 0.0);
        EXPECT_LT(std::hypot(number(d[1]), number(d[2])), 5000.0) << d[1] << " " << d[2];
    }
}

TEST(FloorPlanAnnotations, SlabTypeTwoDimensionsCloseJointsOnTheFarSide)
{
    // Three 1 m panels, 1.2 m deep, with a 20 mm joint (the close gap exactly) and a 100 mm one.
    struct Case {
        int32_t slabType;
        double closeJointY, wideJointY;  // the dimension lines' plan y (millimetres)
    };
    testsupport::TempDir dir;
    for (const Case& c : {Case{0, -250, -250}, Case{2, -950, -250}}) {
        SCOPED_TRACE(c.slabType);
        WorkedFloor f;
        f.floor->childrenOfType<Plate>().front()->setRemoved(true, false, false);
        plateSetting s;
        s.slabType = c.slabType;
        s.closeGapMin = 0.02f;
        auto plate = makeObject<Plate>();
        plate->ownSetting = std::make_shared<plateSetting>(s);
        for (float x : {0.0f, 1.02f, 2.12f}) {
            auto panel = pipeline::rectangle(1.0f, 1.2f, s);
            panel->setPositionPlain(Vector3(x, 0, 0));
            plate->addChild(panel);
        }
        f.floor->addChild(plate);
        const PlanFacts facts = annotate(f, kPlanJointDims, dir.path() / "joints.dxf");
        ASSERT_TRUE(facts.auditClean) << facts.raw.substr(0, 2000);
        std::map<long, double> lineY;
        for (const auto& d : facts.of("DIMENSION", "PC-dim1"))
            lineY[std::lround(number(d[0]))] = number(d[2]);
        ASSERT_EQ(lineY.size(), 2u) << facts.raw.substr(0, 2000);
        EXPECT_NEAR(lineY.at(20), c.closeJointY, 0.5);
        EXPECT_NEAR(lineY.at(100), c.wideJointY, 0.5);
    }
}

TEST(FloorPlanAnnotations, ColumnSizeLine)
{
    auto& library = getPropertyLibrary(kPropertyColumnSection);
    auto section = std::dynamic_pointer_cast<Column2D_Data>(library.getOrCreate("Z500"));
    ASSERT_NE(section, nullptr);
    section->size_x = 0.5f;
    section->size_y = 0.4f;
    testsupport::TempDir dir;
    struct Case {
        bool circular;
        const char* sizes;
    };
    // The column's body stands 3 m tall from 3.1 m below its node: h1 = 3000, h2 = 100.
    for (const Case& c : {Case{false, "500*400*(3000+100)"}, Case{true, "500*500*(3000+100)"}}) {
        SCOPED_TRACE(c.sizes);
        section->isCycle = c.circular;
        WorkedFloor f;
        Column2* column = f.floor->childrenOfType<Column2>().front();
        column->thickness = 3.0f;
        column->setPositionPlain(Vector3(5, -3.1f, 6));
        auto group = f.floor->search->createResult(1);
        group->columnSettingName = "Z500";
        column->linkReference(group);
        const PlanFacts facts = annotate(f, kPlanLabelSizes | kPlanColumnInfo, dir.path() / "column.dxf");
        ASSERT_TRUE(facts.auditClean) << facts.raw.substr(0, 2000);
        bool found = false;
        for (const auto& t : facts.of("MTEXT", "PC-text"))
            found = found || t[2].find(c.sizes) != std::string::npos;
        EXPECT_TRUE(found) << facts.raw.substr(0, 3000);
    }
    library.clear();
}

// Labels and lifting symbols go on the columns built with a column setting; a column with a body
// but no setting (cast in place) gets neither.
TEST(FloorPlanAnnotations, OnlyColumnsWithAColumnSettingGetLabelsAndLiftingSymbols)
{
    auto& library = getPropertyLibrary(kPropertyColumnSection);
    auto section = std::dynamic_pointer_cast<Column2D_Data>(library.getOrCreate("Z500"));
    ASSERT_NE(section, nullptr);
    section->size_x = 0.5f;
    section->size_y = 0.5f;
    testsupport::TempDir dir;
    for (const bool withSetting : {false, true}) {
        SCOPED_TRACE(withSetting);
        WorkedFloor f;
        Column2* column = f.floor->childrenOfType<Column2>().front();
        ASSERT_NE(column->mesh, nullptr);
        column->name = "KZ7";
        column->verbatimName = 1;
        auto group = f.floor->search->createResult(1);
        group->columnSettingName = withSetting ? "Z500" : "";
        column->linkReference(group);
        const PlanFacts facts =
            annotate(f, kPlanLabelName | kPlanLiftSymbols | kPlanColumnInfo, dir.path() / "columns.dxf");
        ASSERT_TRUE(facts.auditClean) << facts.raw.substr(0, 2000);
        size_t labels = 0;
        for (const auto& t : facts.of("MTEXT", "PC-text"))
            labels += t[2].find("KZ7") != std::string::npos;
        EXPECT_EQ(labels, withSetting ? 1u : 0u) << facts.raw.substr(0, 3000);
        EXPECT_EQ(facts.of("INSERT", "PC-安装方向").size(), withSetting ? 1u : 0u) << facts.raw.substr(0, 3000);
    }
    library.clear();
}

TEST(FloorPlanAnnotations, GroupCodeStandsForTheNameWhenNamesAreOff)
{
    testsupport::TempDir dir;
    struct Case {
        uint64_t options;
        bool code, name;
    };
    for (const Case& c : {Case{kPlanLabelGroupCode, true, false}, Case{kPlanLabelGroupCode | kPlanLabelName, false, true},
                          Case{kPlanLabelName, false, true}}) {
        SCOPED_TRACE(c.options);
        WorkedFloor f;
        f.panel->name = "B7";
        f.panel->verbatimName = 1;
        setIdentityGroup(*f.panel, int64_t((uint64_t(167392442) << 16) | 1));
        const PlanFacts facts = annotate(f, c.options | kPlanPanelInfo, dir.path() / "code.dxf");
        ASSERT_TRUE(facts.auditClean);
        bool code = false, name = false;
        for (const auto& t : facts.of("MTEXT", "PC-text")) {
            if (t.size() < 3)
                continue;  // an empty label
            code = code || t[2].find("DBS1-67-3924-42a") != std::string::npos;
            name = name || t[2].find("B7") != std::string::npos;
        }
        EXPECT_EQ(code, c.code) << facts.raw.substr(0, 2000);
        EXPECT_EQ(name, c.name) << facts.raw.substr(0, 2000);
    }
    // A panel the numbering never reached shows no code line.
    WorkedFloor plain;
    const PlanFacts facts = annotate(plain, kPlanLabelGroupCode | kPlanPanelInfo, dir.path() / "none.dxf");
    for (const auto& t : facts.of("MTEXT", "PC-text"))
        if (t.size() >= 3)
            EXPECT_EQ(t[2].find("DBS"), std::string::npos) << t[2];
}

TEST(FloorPlanAnnotations, LabelsMeetingAtOneCornerStandApart)
{
    // Four named walls that start at one corner, as walls do around a column: their labels all
    // want the same spot. Each is drawn, and no two of them print over each other.
    WorkedFloor f;
    Wall_prefab3D* first = f.floor->childrenOfType<Wall_prefab3D>().front();
    first->name = "W1";
    first->verbatimName = 1;
    const Vector3 corner = first->MultiThreadSceneNodePack::getPosition();
    for (int w = 2; w <= 4; ++w) {
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = first->size;
        wall->name = "W" + std::to_string(w);
        wall->verbatimName = 1;
        wall->setPositionPlain(corner);
        if (w == 3)
            wall->setOrientation(VORN::Quaternion(VORN::Radian(float(M_PI / 2)), Vector3::UNIT_Y), false);
        f.floor->addChild(wall);
    }
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "corner.dxf";
    annotate(f, kPlanLabelName | kPlanLabelWeight | kPlanWallInfo, file);
    const plantest::PlanTexts read = plantest::readPlanTexts(file);
    for (const char* name : {"W1", "W2", "W3", "W4"}) {
        int drawn = 0;
        for (const auto& t : read.texts)
            drawn += t[0] == "PC-text" && t[1].rfind(std::string(name) + "|", 0) == 0;
        EXPECT_EQ(drawn, 1) << name << "\n" << read.listing();
    }
    EXPECT_TRUE(read.overlaps.empty()) << ::testing::PrintToString(read.overlaps) << "\n" << read.listing();
}

// The panel's second name stands in parentheses below its weight line, only with the name line
// asked for and only when it is not empty.
TEST(FloorPlanAnnotations, SecondNameLineFollowsTheWeightWithTheName)
{
    testsupport::TempDir dir;
    struct Case {
        const char* secondName;
        uint64_t options;
        bool shown;
    };
    for (const Case& c : {Case{"YB-2", kPlanLabelName | kPlanLabelWeight, true}, Case{"YB-2", kPlanLabelWeight, false},
                          Case{"", kPlanLabelName | kPlanLabelWeight, false}}) {
        SCOPED_TRACE(std::string(c.secondName) + " " + std::to_string(c.options));
        WorkedFloor f;
        f.panel->name = "B7";
        f.panel->verbatimName = 1;
        f.panel->secondName = c.secondName;
        const PlanFacts facts = annotate(f, c.options | kPlanPanelInfo, dir.path() / "second.dxf");
        ASSERT_TRUE(facts.auditClean);
        bool shown = false, afterWeight = false, parentheses = false;
        for (const auto& t : facts.of("MTEXT", "PC-text")) {
            if (t.size() < 3)
                continue;
            parentheses = parentheses || t[2].find("()") != std::string::npos;
            const size_t at = t[2].find("(YB-2)");
            if (at == std::string::npos)
                continue;
            shown = true;
            const size_t weight = t[2].find("(W=");
            afterWeight = weight != std::string::npos && weight < at;
        }
        EXPECT_EQ(shown, c.shown) << facts.raw.substr(0, 2000);
        if (c.shown)
            EXPECT_TRUE(afterWeight);
        EXPECT_FALSE(parentheses);
    }
}
