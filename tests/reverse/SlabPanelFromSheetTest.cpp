// Slab sheets that become slab regions of one panel: which sheets qualify, the panel's turn, and
// a panel drawn with an opening, two truss boxes on one line and bottom bars in both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "RecordingConsole.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "recognition/SearchResult.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/RevModelPlacement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;

namespace {

// Corners go round in order and the closing edge comes from the closed flag, so the first point is
// not repeated. Drawings lie in the plane y = 0, with x and z as the sheet axes.
SingleLine loop(float x0, float z0, float x1, float z1)
{
    SingleLine l;
    for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
        l.addPoint(VORN::Vector3(x, 0, z), 0);
    l.closed = true;
    return l;
}

// The radius travels in halfSpacing: 0.004 here comes back as a diameter of 0.008 in the settings.
// The ends are stored twice, in points and as startPoint and endPoint, and both must agree.
std::shared_ptr<rebarData2D> drawnBar(float x0, float z0, float x1, float z1, float radius)
{
    auto b = std::make_shared<rebarData2D>();
    b->points = {{x0, z0}, {x1, z1}};
    b->startPoint = {x0, z0};
    b->endPoint = {x1, z1};
    b->halfSpacing = radius;
    return b;
}

// A slab sheet drawn at x 10..13, z 0..1.2 with a 0.3 x 0.3 opening, two truss boxes on the line
// z = 0.6 and bottom bars C8@200 along x and C10@150 along z.
DwgDraw_SingleSubPlate* slabSheet()
{
    // The caller receives a bare pointer. Tests either wrap it in a unique_ptr or push it into the
    // processor's sheets.
    DwgDraw_SingleSubPlate* s = newDrawingRecord();
    s->result = makeAttachedDataRecord();
    PlateInfo& p = *s->result->plate;
    p.number = "YB1";
    p.length = 3.0f;
    p.width = 1.2f;
    p.thickness = 0.06f;
    p.castThickness = 0.07f;
    // The row's name is the key looked up in trussCodes. The rebar row below stays blank, since
    // these tests need only its presence.
    s->result->trusses.push_back(std::make_shared<rebarInfo>());
    s->result->trusses.back()->name = "A80";
    s->result->rebars.push_back(std::make_shared<rebarInfo>());
    SheetView v;
    v.kind = 1;
    // Rectangles are given as x min, z max, x max, z min, and the truss boxes below use the same
    // order.
    v.clusterRect = {10, 1.2f, 13, 0};
    v.outline = std::make_shared<MultiLine>();
    v.outline->addLine(loop(10, 0, 13, 1.2f));
    v.outline->addLine(loop(12, 0.2f, 12.3f, 0.5f));
    // The first two boxes are 1.2 long with a gap of 0.2 between them. The third is only 0.1 long
    // and must not become a truss piece.
    v.trussBoxes = {{10.2f, 0.65f, 11.4f, 0.55f}, {11.6f, 0.65f, 12.8f, 0.55f}, {12.85f, 0.65f, 12.95f, 0.55f}};
    SheetMark bars;
    // Gives z = 0.1, 0.3 ... 1.1, six bars, each 2.96 long. The limit of 1.15 lies well between
    // 1.1 and the next value 1.3, so rounding in the float sum cannot change the count.
    for (float z = 0.1f; z < 1.15f; z += 0.2f)
        bars.targets.push_back({drawnBar(10.02f, z, 12.98f, z, 0.004f), {}, {}});
    // Gives x = 10.075 up to 12.925, twenty bars; the next would be 13.075, past the slab's edge.
    for (float x = 10.075f; x < 13.0f; x += 0.15f)
        bars.targets.push_back({drawnBar(x, 0.02f, x, 1.18f, 0.005f), {}, {}});
    v.rebarMarks.push_back(bars);
    // Each mark sits at the middle of one long truss box, (10.2 + 11.4) / 2 = 10.8 and (11.6 +
    // 12.8) / 2 = 12.2, on their common line z = 0.6.
    v.liftingPoints = {{10.8f, 0.6f, 0}, {12.2f, 0.6f, 0}};
    s->views.push_back(v);
    return s;
}

}  // namespace

TEST(SlabPanelFromSheet, Qualification)
{
    // Each case applies one change to a sheet that otherwise qualifies, so a wrong answer points
    // to that one condition. The lambdas capture nothing and therefore convert to plain function
    // pointers.
    struct Case {
        const char* what;
        void (*change)(DwgDraw_SingleSubPlate&);
        bool qualifies;
    };
    // The two thickness rows bracket the limit: 0.2 is still accepted and 0.25 is not.
    const Case cases[] = {
        {"complete", [](DwgDraw_SingleSubPlate&) {}, true},
        {"thickness 0.25", [](DwgDraw_SingleSubPlate& s) { s.result->plate->thickness = 0.25f; }, false},
        {"thickness 0.2", [](DwgDraw_SingleSubPlate& s) { s.result->plate->thickness = 0.2f; }, true},
        {"no truss rows", [](DwgDraw_SingleSubPlate& s) { s.result->trusses.clear(); }, false},
        {"no rebar rows", [](DwgDraw_SingleSubPlate& s) { s.result->rebars.clear(); }, false},
        {"no reinforcement plan", [](DwgDraw_SingleSubPlate& s) { s.views.front().kind = 2; }, false},
        {"no truss boxes", [](DwgDraw_SingleSubPlate& s) { s.views.front().trussBoxes.clear(); }, false},
        {"no bar marks", [](DwgDraw_SingleSubPlate& s) { s.views.front().rebarMarks.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh sheet for each case keeps one change from leaking into the next. No processor is
        // involved here, so the test itself frees it.
        std::unique_ptr<DwgDraw_SingleSubPlate> s(slabSheet());
        c.change(*s);
        EXPECT_EQ(sheetQualifiesForSlabPanel(*s), c.qualifies);
    }
}

TEST(SlabPanelFromSheet, PanelTurn)
{
    // For a wide panel the turn is the angle negated. The tall results are listed separately
    // because they do not follow by adding 90: angle 30 gives 0, not 60.
    const struct {
        int32_t angle;
        float w, h;
        int32_t turn;
    } cases[] = {{0, 3, 1, 0}, {0, 1, 3, 90}, {30, 3, 1, -30}, {30, 1, 3, 0}, {-30, 3, 1, 30}, {-30, 1, 3, 180}};
    for (const auto& c : cases)
        EXPECT_EQ(panelTurnFor(c.angle, c.w, c.h), c.turn) << c.angle << " " << c.w << " " << c.h;
}

TEST(SlabPanelFromSheet, GenerationMakesOnePanelWithTrussesAndBars)
{
    // Locals are destroyed in reverse order, so the processor goes first while the undo stack,
    // manager and console still exist.
    testsupport::RecordingConsole console;
    ObjectManager manager;
    manager.reset();
    manager.currentBuilding().addFloor(1);
    UndoStack undo;
    ParmTabSearchProssor proc;
    // The 1 is the type index expected later as trussTypeIndex, found through the sheet's truss
    // row "A80".
    proc.trussCodes["A80"] = {1, "A80"};
    DwgDraw_SingleSubPlate* sheet = slabSheet();
    proc.sheets.push_back(sheet);
    DwgDraw_SingleSubPlate* other = newDrawingRecord();  // incomplete: a reverse model
    other->result = makeAttachedDataRecord();
    other->result->plate->length = 2;
    other->result->plate->width = 1;
    proc.sheets.push_back(other);
    ASSERT_TRUE(proc.generateReverseModels());

    ASSERT_TRUE(sheet->revModel);
    // An assertion rather than an expectation, because the static_cast to Plate further down is
    // valid only for this type.
    ASSERT_EQ(sheet->revModel->getTypeFlag(), Plate::kTypeFlag);
    EXPECT_EQ(other->revModel->getTypeFlag(), 0x40u);
    const std::vector<subPlate*> panels = sheet->revModel->childrenOfType<subPlate>();
    ASSERT_EQ(panels.size(), 1u);
    subPlate& panel = *panels.front();
    // Region and panel both carry the sheet's key, so either can be traced back to its sheet.
    EXPECT_EQ(panel.uniqueId, sheet->result->sheetKey);
    EXPECT_EQ(sheet->revModel->uniqueId, sheet->result->sheetKey);
    EXPECT_EQ(panel.name, "YB1");

    // Outline in the panel frame: 3.0 x 1.2 from the origin, the opening of kind 1.
    const MultiLine& outline = panel.getOutline();
    ASSERT_EQ(outline.lines.size(), 2u);
    // The maxima and the lower bounds in the loop together fix the frame: sheet x 10..13 must
    // arrive as 0..3, without the drawing's offset.
    float maxX = 0, maxZ = 0;
    for (const SingleLine::Vertex& v : outline.lines[0].vertices) {
        maxX = std::max(maxX, v.position().x);
        maxZ = std::max(maxZ, v.position().z);
        EXPECT_GE(v.position().x, -1e-4f);
        EXPECT_GE(v.position().z, -1e-4f);
    }
    EXPECT_NEAR(maxX, 3.0f, 1e-4);
    EXPECT_NEAR(maxZ, 1.2f, 1e-4);
    EXPECT_EQ(outline.lines[1].kind, 1);

    // The two boxes on one line make one truss bar of two pieces; the 0.1 box none.
    ASSERT_TRUE(panel.trusses);
    const auto trusses = panel.trusses->copyWalkingList();
    ASSERT_EQ(trusses.size(), 1u);
    const TrussPath& path = trusses.front()->getPathPoints();
    ASSERT_EQ(path.size(), 2u);
    // A path entry pairs a position with a piece length: 11.4 - 10.2 = 1.2. The second piece
    // begins 11.6 - 10.2 = 1.4 after the first, which keeps the gap of 0.2.
    EXPECT_NEAR(path[0].second, 1.2f, 1e-4);
    EXPECT_NEAR(path[1].first.x - path[0].first.x, 1.4f, 1e-4);
    // Both lifting marks lie on the truss line: a lifting point each, linked to the truss bar.
    size_t lifts = 0;
    for (const auto& child : panel.children)
        lifts += child && child->getTypeFlag() == 0x80 ? 1 : 0;
    EXPECT_EQ(lifts, 2u);
    EXPECT_EQ(trusses.front()->links.size(), 2u);

    // Settings read back: thickness, topping, bar spacings and diameters.
    const std::shared_ptr<plateSetting> s = static_cast<Plate&>(*sheet->revModel).effectivePlateSetting();
    EXPECT_NEAR(s->panelThickness, 0.06f, 1e-6);
    EXPECT_NEAR(s->toppingThickness, 0.07f, 1e-6);
    // The suffix names the direction in which the bars run, not the one in which they are spaced:
    // bars along x lie 0.2 apart in z.
    EXPECT_NEAR(s->bottomBarSpacingX, 0.2f, 1e-6);
    EXPECT_NEAR(s->bottomBarDiameterX, 0.008f, 1e-6);
    EXPECT_NEAR(s->bottomBarSpacingZ, 0.15f, 1e-6);
    EXPECT_NEAR(s->bottomBarDiameterZ, 0.010f, 1e-6);
    EXPECT_EQ(s->trussTypeIndex, 1);
    // The drawn bar at z = 0.3 runs straight through the opening at x 12..12.3, z 0.2..0.5.
    EXPECT_FALSE(s->barsAvoidHoles);
    ASSERT_TRUE(panel.rxBars);
    ASSERT_TRUE(panel.rzBars);
    // The counts equal the drawn bars, six along x and twenty along z, so the opening takes none
    // away.
    EXPECT_EQ(panel.rxBars->copyRebarList(true).size(), 6u);
    EXPECT_EQ(panel.rzBars->copyRebarList(true).size(), 20u);
}

// The split of the drawn outline decides: one piece gives the region (its split record kept, the
// outline copy linked as an outline item, which the split does not cut away); an opening drawn
// across the whole slab leaves two pieces, and the sheet gets a reverse model instead.
TEST(SlabPanelFromSheet, TheSplitMustGiveExactlyOnePanel)
{
    for (const bool across : {false, true}) {
        SCOPED_TRACE(across ? "cut in two" : "one piece");
        testsupport::RecordingConsole console;
        ObjectManager manager;
        manager.reset();
        manager.currentBuilding().addFloor(1);
        UndoStack undo;
        ParmTabSearchProssor proc;
        proc.trussCodes["A80"] = {1, "A80"};
        DwgDraw_SingleSubPlate* sheet = slabSheet();
        // The strip overshoots the slab by 0.1 at both z edges, so it cuts right through and
        // leaves two pieces, x 10..11.4 and 11.6..13.
        if (across)
            sheet->views.front().outline->lines[1] = loop(11.4f, -0.1f, 11.6f, 1.3f);
        proc.sheets.push_back(sheet);
        ASSERT_TRUE(proc.generateReverseModels());
        ASSERT_TRUE(sheet->revModel);
        if (across) {
            EXPECT_EQ(sheet->revModel->getTypeFlag(), 0x40u);
            // Falling back to a reverse model must leave no half-made region on the floor.
            EXPECT_TRUE(manager.buildings[1]->floors.front()->childrenOfType<Plate>().empty());
            continue;
        }
        ASSERT_EQ(sheet->revModel->getTypeFlag(), Plate::kTypeFlag);
        auto& region = static_cast<Plate&>(*sheet->revModel);
        EXPECT_EQ(region.childrenOfType<subPlate>().size(), 1u);
        ASSERT_TRUE(region.splitData);
        SearchResult* outline = region.getSearchResult();
        ASSERT_TRUE(outline);
        EXPECT_EQ(outline->kind, 4);
        ASSERT_EQ(outline->outlineItems.size(), 1u);
        // The outline item is held by a weak pointer, so lock() yields it only while something
        // else owns the outline copy.
        EXPECT_EQ(outline->outlineItems.front().lock()->kind, 14);
        EXPECT_TRUE(outline->waterStops.empty());
    }
}

TEST(SlabPanelFromSheet, HookedBarsPickTheBendMultipleOfTheirRowLength)
{
    // The lengths a hooked bar of this shape has when rebuilt with each multiple.
    const auto rebuiltLength = [](float multiple) {
        // The reference bar copies the sheet's bars along x: radius 0.004, length 12.98 - 10.02 =
        // 2.96, and treatment 4 at both ends. bendFactor is set before rebuild() because the
        // lengths are summed from the rebuilt shape.
        RebarBatch group;
        std::shared_ptr<RebarData> bar = group.addRebar(1);
        bar->assignRadius(0.004f);
        SingleLine line;
        line.addPoint(VORN::Vector3(0, 0, 0), 0);
        line.addPoint(VORN::Vector3(2.96f, 0, 0), 0);
        bar->editShape().addLine(line);
        bar->setStartTreatment(4, 0, VORN::Vector3::UNIT_Y);
        bar->setEndTreatment(4, 0, VORN::Vector3::UNIT_Y);
        bar->bendFactor = multiple;
        bar->rebuild();
        float L = 0;
        for (SingleLine& l : bar->editShape().lines)
            L += l.getLength();
        return L;
    };
    const float at5 = rebuiltLength(5.0f), at35 = rebuiltLength(3.5f);
    // With equal lengths a row length could not tell the two multiples apart, and the cases below
    // would prove nothing.
    ASSERT_NE(at5, at35) << "the rebuild does not depend on the multiple";
    struct Case {
        float rowLength;
        float expected;
    };
    // Running both multiples rules out a fixed default, which could satisfy only one of them.
    for (const Case& c : {Case{at35, 3.5f}, Case{at5, 5.0f}}) {
        testsupport::RecordingConsole console;
        ObjectManager manager;
        manager.reset();
        manager.currentBuilding().addFloor(1);
        UndoStack undo;
        // No truss code is entered this time, and the sheet must still become a slab region.
        ParmTabSearchProssor proc;
        DwgDraw_SingleSubPlate* sheet = slabSheet();
        for (MarkTarget& t : sheet->views.front().rebarMarks.front().targets) {
            t.bar->startEnd = 4;
            t.bar->endEnd = 4;
            t.bar->rowUnitLength = c.rowLength;
        }
        proc.sheets.push_back(sheet);
        ASSERT_TRUE(proc.generateReverseModels());
        ASSERT_EQ(sheet->revModel->getTypeFlag(), Plate::kTypeFlag);
        const auto s = static_cast<Plate&>(*sheet->revModel).effectivePlateSetting();
        EXPECT_FLOAT_EQ(s->bendRadiusFactor, c.expected);
        subPlate& panel = *sheet->revModel->childrenOfType<subPlate>().front();
        // The multiple must reach the individual bars as well as the panel's settings.
        for (const auto& bar : panel.rxBars->copyRebarList(true))
            EXPECT_FLOAT_EQ(bar->bendFactor, c.expected);
    }
}

TEST(SlabPanelFromSheet, CommittedPanelHandsItsSettingsToTheStructuralRegion)
{
    testsupport::RecordingConsole console;
    ObjectManager manager;
    manager.reset();
    std::shared_ptr<FloorLayer> floor = manager.currentBuilding().addFloor(1);
    UndoStack undo;
    os::ScriptedMessageBoxes boxes;
    os::setMessageBoxBackend(&boxes);
    ParmTabSearchProssor proc;
    auto region = std::dynamic_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
    floor->addChild(region);
    auto position = std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag));
    region->addChild(position);
    MultiLine outline;
    outline.addLine(loop(20, 5, 21.2f, 8));  // long along z: the panel turns onto it
    position->setOutline(outline);
    DwgDraw_SingleSubPlate* sheet = slabSheet();
    proc.sheets.push_back(sheet);
    ASSERT_TRUE(proc.generateReverseModels());
    // This shared pointer keeps the generated region alive through the commit, while panel is only
    // a raw pointer into it.
    std::shared_ptr<BaseObject> model = sheet->revModel;
    subPlate* panel = model->childrenOfType<subPlate>().front();
    ASSERT_TRUE(proc.matchModel(panel, position.get()));  // a panel pick stands for its region
    EXPECT_EQ(sheet->matchedObject, position);

    boxes.answers = {os::MessageBoxAnswer::No};
    proc.commitReverseModels();
    // The backend was given the address of a local, so it is taken back before boxes goes out of
    // scope.
    os::setMessageBoxBackend(nullptr);
    // The commit moves the panel out of its generated region into the one that already stood on
    // the floor.
    EXPECT_EQ(panel->getOwner().lock(), region);
    // In place of the position, turned onto its long edge, set back down by the 1 mm.
    std::array<VORN::Vector3, 4> P, M;
    VORN::Vector3 size;
    ASSERT_TRUE(positionCorners(*position, P, size));
    ASSERT_TRUE(positionCorners(*panel, M, size));
    // The difference of the two corner averages compares centres only, so neither corner order nor
    // the panel's turn affects it.
    const VORN::Vector3 d = (M[0] + M[1] + M[2] + M[3] - P[0] - P[1] - P[2] - P[3]) * 0.25f;
    EXPECT_LT(d.length(), 1e-4f);
    ASSERT_TRUE(region->ownSetting);
    // The region had no setting assigned before the commit. The value is the sheet's spacing for
    // bars along z, not exchanged with x although the panel was turned.
    EXPECT_NEAR(region->ownSetting->bottomBarSpacingZ, 0.15f, 1e-6);
    EXPECT_NEAR(region->ownSetting->toppingThickness, 0.07f, 1e-6);
    EXPECT_FALSE(position->isRemoved());
    EXPECT_EQ(manager.buildings.size(), 1u);
}
