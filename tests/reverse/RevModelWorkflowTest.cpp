// Reverse models of parsed sheets from generation to commit: slots and grid, the reverse-model
// building's texts, the question before anything changes, copies by count, key separation,
// placement on positions (analytic cases), automatic matching, undo, commit and the re-link
// after a processor record was read back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RecordingConsole.h"
#include "floor/FloorLayer.h"
#include "building/ModelArchive.h"
#include "floor/ObjectNames.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "layout/LayoutManager.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "rebar/RebarBatch.h"
#include "render/overlay/TextBatch.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/SearchResult.h"
#include "recognition/BPCSearch.h"
#include "rebar/RebarData.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/RevModelPlacement.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "wallpart/SubWallSettingManager.h"

using namespace zel;

namespace {

// The distance by which equal sheet keys are moved apart. Adding a multiple of 2^40 leaves the
// lower 40 bits of a key as they were: 0x123400000100 becomes 0x133400000100.
constexpr uint64_t kStep = uint64_t(1) << 40;

// Corner order matters to the placement tests, which reason with the edges between consecutive
// corners: the first edge runs along +x, the second along +z. With (0, 0, 2, 2) the corners are
// (0,0), (2,0), (2,2), (0,2) in x and z.
SingleLine rectangle(float x0, float z0, float x1, float z1)
{
    SingleLine l;
    l.addPoint(VORN::Vector3(x0, 0, z0), 0);
    l.addPoint(VORN::Vector3(x1, 0, z0), 0);
    l.addPoint(VORN::Vector3(x1, 0, z1), 0);
    l.addPoint(VORN::Vector3(x0, 0, z1), 0);
    // Closing the line supplies the edge from the fourth corner back to the first, so the first
    // corner is not added twice.
    l.closed = true;
    return l;
}

// The mean of the four corners does not depend on which corner comes first or how the rectangle is
// turned, so the centres of a model and a position can be compared after any rotation.
VORN::Vector3 centreOf(const std::array<VORN::Vector3, 4>& p) { return (p[0] + p[1] + p[2] + p[3]) * 0.25f; }

// Shared ground for the workflow tests: a manager with one structural building and floor, a
// processor holding the sheets, scripted answers for message boxes and a console that records
// output. Members are destroyed in reverse order of declaration, so the processor goes before the
// undo stack, the manager and the console.
class RevModelWorkflow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starting from a reset manager matters to the tests that count buildings: one building
        // means structural only, two means that the reverse-model building exists as well.
        manager.reset();
        structural = manager.currentBuilding().addFloor(1);
        // The message box code keeps a pointer to this fixture's member beyond the call, so
        // TearDown has to take it back before the member is destroyed.
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        os::setMessageBoxBackend(nullptr);
        // Tests with several cases also call this between cases, because addSheet appends and the
        // checks address sheets by their index.
        proc.clearDrawings();
    }

    // Appends a sheet with the plate data that generation, copying and matching read. The returned
    // pointer is the one stored in proc.sheets, so tests can use either. Sheets keep the order in
    // which they were added, which decides their grid slot and their turn in matching.
    DwgDraw_SingleSubPlate* addSheet(const std::string& number, float length, float width, float thickness,
                                     int32_t count = 1)
    {
        DwgDraw_SingleSubPlate* s = newDrawingRecord();
        s->result = makeAttachedDataRecord();
        PlateInfo& p = *s->result->plate;
        p.number = number;
        p.length = length;
        p.width = width;
        p.thickness = thickness;
        p.totalCount = count;
        // Weight and volume of one piece. With the count brought down to 1, the totals expected
        // after copying are these same numbers, 1.5 and 0.25.
        p.weight = 1.5f;
        p.volume = 0.25f;
        proc.sheets.push_back(s);
        return s;
    }

    // A slab region of the structural floor with one panel of that outline (floor coordinates).
    std::shared_ptr<subPlate> addPanel(float x0, float z0, float x1, float z1, const std::string& name)
    {
        // The region's node is left where it is created, at the origin, which is why the panel's
        // outline can be given in floor coordinates. Tests that need another origin move the
        // region afterwards.
        auto region = std::dynamic_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
        structural->addChild(region);
        auto panel = std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag));
        region->addChild(panel);
        MultiLine outline;
        outline.addLine(rectangle(x0, z0, x1, z1));
        panel->setOutline(outline);
        setObjectName(*panel, name);
        return panel;
    }

    // A reverse model of the sheet in the reverse-model floor, at its generated pose.
    std::shared_ptr<VirtualRevModel> addModel(DwgDraw_SingleSubPlate& sheet, VORN::Vector3 at = VORN::Vector3::ZERO)
    {
        // The first call in a test finds no floor in the second building and adds one; later calls
        // reuse it, so the models of several sheets stand side by side on one floor.
        std::shared_ptr<BaseObject> floor = manager.building(1).floors.empty()
                                                ? std::shared_ptr<BaseObject>(manager.building(1).addFloor(1))
                                                : manager.building(1).floors.front();
        auto m = std::dynamic_pointer_cast<VirtualRevModel>(makeObjectByType(VirtualRevModel::kTypeFlag));
        floor->addChild(m);
        m->setKind(0x100000);
        const PlateInfo& p = *sheet.result->plate;
        // Sizes are given in axis order: length along x, thickness along y, width along z. A sheet
        // of 3.0 by 1.2 is therefore long in x until a match turns it.
        m->setSize(VORN::Vector3(p.length, p.thickness, p.width));
        // Model and sheet share one result record here. The copy test relies on this to show that
        // a copied model points to the copy's record and no longer to the source's.
        m->drawingResult = sheet.result;
        m->setPosition(at, false, true);
        // The link and the pose are both stored on the sheet, as generation does, so that copying,
        // matching and commit can start from a sheet set up by hand.
        sheet.revModel = m;
        sheet.revModelPosition = at;
        return m;
    }

    // A member of the fixture, so that the manual and the automatic test run the same checks on
    // the fixture's state. A failed ASSERT inside leaves only this function, which is enough
    // because neither caller does anything after it.
    void checkUndoOfMatches(bool automatic);

    testsupport::RecordingConsole console;
    ObjectManager manager;
    UndoStack undo;
    // Tests fill answers before the call that asks, and read the questions from asked. Questions
    // accumulate, so a test that counts them twice has to clear the list in between.
    os::ScriptedMessageBoxes boxes;
    ParmTabSearchProssor proc;
    // The floor that holds the positions to be matched, and the one that receives the unmatched
    // models at the commit.
    std::shared_ptr<FloorLayer> structural;
};

}  // namespace

// ---- building texts, slots and grid -------------------------------------------------------------

TEST(RevModelTexts, StartStorey)
{
    // 7 is a marker that must survive when no storey is found. "F3-5" gives 3, the first number;
    // "-1" keeps its sign; zero and a numeral written as a character are refused and leave 7 in
    // place.
    const struct {
        const char* text;
        bool set;
        int32_t storey;
    } cases[] = {{"3F", true, 3}, {"F3-5", true, 3}, {"-1", true, -1}, {"二层", false, 7}, {"0", false, 7}, {"", false, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t storey = 7;
        EXPECT_EQ(startStoreyFromText(c.text, storey), c.set);
        EXPECT_EQ(storey, c.storey);
    }
}

TEST(RevModelTexts, BaseLevel)
{
    // 9.0 marks an untouched level. A bare "3.000" is refused, while the same number followed by
    // "~" or "m" is taken, and so is "-0.050" with its sign. From a range the first value counts:
    // "3.000~6.000" gives 3.0.
    const struct {
        const char* text;
        bool set;
        float level;
    } cases[] = {{"3.000~6.000", true, 3.0f}, {"3.000m", true, 3.0f}, {"-0.050", true, -0.05f},
                 {"3.000", false, 9.0f},      {"标高", false, 9.0f},  {"", false, 9.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        float level = 9.0f;
        EXPECT_EQ(baseLevelFromText(c.text, level), c.set);
        EXPECT_FLOAT_EQ(level, c.level);
    }
}

TEST_F(RevModelWorkflow, SlotSizes)
{
    struct Case {
        float viewW, viewH;  // 0: no reinforcement plan
        float length, width;
        float slotW, slotD;
    };
    // A slot is the component's size, raised to at least 2 in both directions, plus a margin of
    // 0.5. The first row gives 4.2 + 0.5 = 4.7 by 2 + 0.5 = 2.5, since 1.2 is below the minimum;
    // the last gives 6.5 by 2.9.
    const Case cases[] = {
        {4.2f, 1.1f, 4.2f, 1.2f, 4.7f, 2.5f},
        {4.2f, 1.1f, 1.2f, 4.2f, 4.7f, 2.5f},  // a wide view turns a component given upright
        {0, 0, 0.8f, 0.6f, 2.5f, 2.5f},        // at least 2 x 2
        {0, 0, 6.0f, 2.4f, 6.5f, 2.9f},
    };
    for (const Case& c : cases) {
        DwgDraw_SingleSubPlate* s = addSheet("B", c.length, c.width, 0.06f);
        if (c.viewW > 0) {
            SheetView view;
            view.kind = 1;
            // The order is left, top, right, bottom, with top above bottom. The rectangle is put
            // at (10, 5) instead of the origin, so the expected slots come out only if its extents
            // are used and not its coordinates.
            view.clusterRect = {10.0f, 5.0f + c.viewH, 10.0f + c.viewW, 5.0f};
            s->views.push_back(view);
        }
    }
    proc.computeSlotSizes();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // The slot uses the same order as the view's rectangle: it starts at zero, with the width
        // in element 2 and the depth in element 1.
        const SheetRect& r = proc.sheets[i]->slotRect;
        EXPECT_FLOAT_EQ(r[0], 0);
        EXPECT_FLOAT_EQ(r[3], 0);
        EXPECT_NEAR(r[2], cases[i].slotW, 1e-6);
        EXPECT_NEAR(r[1], cases[i].slotD, 1e-6);
    }
}

TEST_F(RevModelWorkflow, GenerationLaysTwelveSheetsInTenColumns)
{
    // Lengths grow by 0.1 per sheet, so the slots differ in width and the sheets of the second
    // row, 10 and 11, are the widest in their columns.
    for (int i = 0; i < 12; ++i)
        addSheet("S" + std::to_string(i), 3.0f + 0.1f * float(i), 1.2f, 0.06f);
    // Only the first sheet carries building texts; storey 3 and level 6.0 are expected from them
    // although the other eleven sheets have none.
    proc.sheets.front()->result->plate->floorText = "F3-5";
    proc.sheets.front()->result->plate->elevationText = "6.000~9.000";
    ASSERT_TRUE(proc.generateReverseModels());
    EXPECT_TRUE(boxes.asked.empty());  // a new reverse-model building is not asked about
    ASSERT_EQ(manager.buildings.size(), 2u);
    EXPECT_EQ(manager.buildings[1]->firstStorey, 3);
    EXPECT_FLOAT_EQ(manager.buildings[1]->baseLevel, 6.0f);
    // Slot width = length + 0.5; a column is as wide as its widest slot (rows 1 and 2).
    std::array<float, 10> column{};
    // Column 0 holds sheets 0 and 10 with slots of 3.5 and 4.5, so it is 4.5 wide; column 1 is 4.6
    // and column 2, with one sheet, 3.7. Sheets 1, 2 and 3 therefore start at x = 4.5, 9.1 and
    // 12.8.
    for (int i = 0; i < 12; ++i)
        column[size_t(i % 10)] = std::max(column[size_t(i % 10)], 3.5f + 0.1f * float(i));
    float x = 0;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        DwgDraw_SingleSubPlate& s = *proc.sheets[size_t(i)];
        ASSERT_TRUE(s.revModel);
        EXPECT_EQ(s.revModel->getTypeFlag(), VirtualRevModel::kTypeFlag);
        EXPECT_EQ(static_cast<VirtualRevModel&>(*s.revModel).kind(), 0x100000);
        // Three values have to agree: the model's id, the key in the sheet's result and the
        // sheet's own id. Re-linking after a file was read finds a model by this key.
        EXPECT_EQ(s.revModel->uniqueId, s.result->sheetKey);
        EXPECT_EQ(s.uniqueId, uint64_t(s.result->sheetKey));
        EXPECT_EQ(s.revModel->name, "S" + std::to_string(i));
        EXPECT_TRUE(s.revModel->verbatimName);
        EXPECT_TRUE(s.revModel->fromDrawing);
        // No structural member: nothing is shifted.
        if (i % 10 == 0)
            x = 0;
        EXPECT_NEAR(s.revModelPosition.x, x, 1e-4);
        // The second row starts one slot depth further on: the width of 1.2 is raised to 2, plus
        // 0.5.
        EXPECT_NEAR(s.revModelPosition.z, i < 10 ? 0.0f : 2.5f, 1e-6);
        x += column[size_t(i % 10)];
    }
    EXPECT_EQ(console.lines.back().text, "模型生成成功，请进入Varkon菜单进行位置匹配并确定替换模型。");
    EXPECT_EQ(console.lines.back().level, kConsoleSuccess);
}

TEST_F(RevModelWorkflow, GenerationShowsTheFirstFloorOfBothBuildings)
{
    std::shared_ptr<FloorLayer> upper = manager.currentBuilding().addFloor(1);
    // The upper floor is made visible beforehand, so that generation has to hide it for the check
    // below to pass.
    upper->setVisible(true);
    addSheet("A", 3, 1.2f, 0.06f);
    ASSERT_TRUE(proc.generateReverseModels());
    ASSERT_EQ(manager.buildings.size(), 2u);
    EXPECT_TRUE(structural->isDisplayed());
    EXPECT_FALSE(upper->isDisplayed());
    EXPECT_TRUE(manager.buildings[1]->floors.front()->isDisplayed());
}

TEST_F(RevModelWorkflow, GenerationShiftsBeyondTheStructuralModel)
{
    // The panel reaches z = 20, yet the models are expected at 0 + 8: the shift is measured from
    // the node of the floor's child and not from the extent of its outline.
    addPanel(0, 0, 3, 20, "P");  // the region's node stays at the origin: z 0
    addSheet("A", 3, 1.2f, 0.06f);
    ASSERT_TRUE(proc.generateReverseModels());
    EXPECT_NEAR(proc.sheets[0]->revModel->getPosition().z, 8.0f, 1e-6);
    EXPECT_NEAR(proc.sheets[0]->revModelPosition.z, 8.0f, 1e-6);
}

TEST_F(RevModelWorkflow, RegenerationAsksFirstAndCancelChangesNothing)
{
    DwgDraw_SingleSubPlate* s = addSheet("B1", 3.6f, 2.4f, 0.06f);
    auto panel = addPanel(10, 10, 12.4f, 13.6f, "B1");
    ASSERT_TRUE(proc.generateReverseModels());
    std::shared_ptr<BaseObject> model = s->revModel;
    // The match gives regeneration something to lose: a linked position, a placed model and one
    // undo record.
    ASSERT_TRUE(proc.matchModelUndoable(model.get(), panel.get()));
    const VORN::Vector3 placed = model->getPosition();
    ASSERT_EQ(undo.activeRecords().size(), 1u);

    // With Cancel, the link, the model object, its pose and the undo record must all be as before,
    // so the question has to come ahead of the first change.
    boxes.answers = {os::MessageBoxAnswer::Cancel};
    EXPECT_FALSE(proc.generateReverseModels());
    // The first generation found no reverse-model building and asked nothing, so the single entry
    // belongs to this second call.
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "将会清空未匹配位置的反向模型，是否继续？");
    EXPECT_EQ(boxes.asked[0].caption, "警告");
    EXPECT_EQ(s->matchedObject, panel);
    EXPECT_EQ(s->revModel, model);
    EXPECT_EQ(model->getPosition(), placed);
    EXPECT_EQ(undo.activeRecords().size(), 1u);

    boxes.answers = {os::MessageBoxAnswer::Ok};
    EXPECT_TRUE(proc.generateReverseModels());
    EXPECT_FALSE(s->matchedObject);
    EXPECT_NE(s->revModel, model);
    // The old match referred to a model that the sheet no longer holds, so its undo record must go
    // together with that model.
    EXPECT_TRUE(undo.activeRecords().empty());
    // A matched position has both bits of 0x5 cleared. Regeneration dissolves the match, so the
    // position must have at least one of them back and be available again.
    EXPECT_TRUE(panel->optionMask & 0x5);
}

// ---- copies and keys ------------------------------------------------------------------------------

TEST_F(RevModelWorkflow, CopiesByCount)
{
    DwgDraw_SingleSubPlate* a = addSheet("A", 3, 1.2f, 0.06f, 3);
    addSheet("B", 3, 1.2f, 0.06f, 1);
    addSheet("C", 3, 1.2f, 0.06f, 1);
    // Per floor and floor count would make 3 x 2 = 6 pieces, but the total of 3 decides: the
    // source stands for one piece and two copies are added.
    a->result->plate->countPerFloor = 3;
    a->result->plate->floorCount = 2;
    // The slot is set by hand because computeSlotSizes is not called in this test; copying uses it
    // to lay out the new models.
    a->slotRect = {0, 2.5f, 3.5f, 0};
    addModel(*a);
    EXPECT_EQ(proc.copySheetsByQuantity(), 2);
    ASSERT_EQ(proc.sheets.size(), 5u);
    EXPECT_EQ(console.lines.back().text, "共复制了 2 个");
    EXPECT_EQ(console.lines.back().level, kConsoleHint);
    // Copies are appended behind the sheets already present, so those of the first sheet are at 3
    // and 4, after B and C. Source and copies each stand for one piece afterwards.
    for (DwgDraw_SingleSubPlate* s : {proc.sheets[0], proc.sheets[3], proc.sheets[4]}) {
        const PlateInfo& p = *s->result->plate;
        EXPECT_EQ(p.totalCount, 1);
        EXPECT_EQ(p.countPerFloor, 1);
        EXPECT_EQ(p.floorCount, 1);
        EXPECT_FLOAT_EQ(p.totalWeight, 1.5f);
        EXPECT_FLOAT_EQ(p.totalVolume, 0.25f);
        EXPECT_EQ(p.number, "A");
    }
    for (DwgDraw_SingleSubPlate* c : {proc.sheets[3], proc.sheets[4]}) {
        EXPECT_EQ(c->sourceSheet, a);
        EXPECT_NE(c->result, a->result);  // a deep copy
        ASSERT_TRUE(c->revModel);
        EXPECT_NE(c->revModel, a->revModel);
        // A copy must not keep the source's key, or its model could not be told from the source's
        // model when the two are looked up by key.
        EXPECT_EQ(c->revModel->uniqueId, c->result->sheetKey);
        EXPECT_EQ(c->revModel->getOwner().lock(), a->revModel->getOwner().lock());
        EXPECT_EQ(static_cast<VirtualRevModel&>(*c->revModel).kind(), 0x100000);
        // The copy's model is the source's, with the copy's own results.
        EXPECT_EQ(c->revModel->drawingResult, c->result);
        EXPECT_EQ(c->revModel->name, a->revModel->name);
    }
    EXPECT_EQ(a->revModel->drawingResult, a->result);  // the source keeps its own
    EXPECT_NE(proc.sheets[3]->result->sheetKey, proc.sheets[0]->result->sheetKey);
    EXPECT_NE(proc.sheets[4]->result->sheetKey, proc.sheets[3]->result->sheetKey);
    // A second run copies nothing.
    EXPECT_EQ(proc.copySheetsByQuantity(), 0);
    EXPECT_EQ(console.lines.back().text, "共复制了 0 个");
}

TEST_F(RevModelWorkflow, TwelveCopiesFillARowOfTenThenStartAnother)
{
    // Thirteen pieces mean twelve copies, two more than a row holds, which brings out the start of
    // a second row.
    DwgDraw_SingleSubPlate* a = addSheet("A", 4.2f, 1.2f, 0.06f, 13);
    a->slotRect = {0, 2.5f, 4.7f, 0};
    addModel(*a, VORN::Vector3(0, 0, 0));
    ASSERT_EQ(proc.copySheetsByQuantity(), 12);
    // Beyond the unmatched model: its depth 2.5 plus 1.
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const DwgDraw_SingleSubPlate& c = *proc.sheets[size_t(1 + k)];
        ASSERT_TRUE(c.revModel);
        // The first row lies at 0 + 2.5 + 1 = 3.5 and the second one slot depth further. Copy 11
        // is in column 1 of the second row: x = 4.7, z = 3.5 + 2.5 = 6.0.
        const float x = float(k % 10) * 4.7f, z = 3.5f + (k < 10 ? 0.0f : 2.5f);
        EXPECT_NEAR(c.revModelPosition.x, x, 1e-4);
        EXPECT_NEAR(c.revModelPosition.z, z, 1e-5);
        EXPECT_NEAR(c.revModel->getPosition().x, x, 1e-4);
        EXPECT_NEAR(c.revModel->getPosition().z, z, 1e-5);
    }
}

TEST_F(RevModelWorkflow, ImplausibleCountsAreRefused)
{
    struct Case {
        std::vector<int32_t> counts;
        std::string message;
    };
    // Two limits are tried. The first message names the count of a single sheet, 1001. In the
    // second case each count of 1000 would pass alone, but the copies add up to 21 x 999 = 20979,
    // and that sum is named.
    const Case cases[] = {
        {{1001}, "图纸数量异常（1001），已取消复制"},
        {std::vector<int32_t>(21, 1000), "图纸数量异常（20979），已取消复制"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        proc.clearDrawings();
        for (int32_t n : c.counts)
            addSheet("A", 3, 1.2f, 0.06f, n);
        console.lines.clear();
        EXPECT_EQ(proc.copySheetsByQuantity(), -1);
        // The check covers the whole list before the first copy is made: a refusal leaves the
        // number of sheets as it was and reports -1, which differs from the 0 for nothing to copy.
        EXPECT_EQ(proc.sheets.size(), c.counts.size());
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_EQ(console.lines[0].text, c.message);
        EXPECT_EQ(console.lines[0].level, kConsoleError);
        EXPECT_EQ(proc.sheets[0]->result->plate->totalCount, c.counts[0]);  // counts untouched
    }
    // The limits themselves pass.
    proc.clearDrawings();
    addSheet("A", 3, 1.2f, 0.06f, 1000);
    EXPECT_EQ(proc.copySheetsByQuantity(), 999);
}

TEST_F(RevModelWorkflow, EqualKeysAreSeparatedInStepsOfTwoToTheForty)
{
    const uint64_t K = 0x123400000100ull;
    struct Case {
        std::vector<uint64_t> keys;
        std::vector<uint64_t> expected;
    };
    // The first sheet with a key keeps it and later ones move on in steps. In the second case the
    // second sheet cannot take K + kStep, as the third already owns it, so it gets K + 2 * kStep.
    // Keys in use further down the list therefore have to be known before a new one is given out.
    const Case cases[] = {
        {{K, K, K}, {K, K + kStep, K + 2 * kStep}},
        {{K, K, K + kStep}, {K, K + 2 * kStep, K + kStep}},  // a used value is skipped
        {{K, K + 5, K}, {K, K + 5, K + kStep}},
    };
    for (const Case& c : cases) {
        proc.clearDrawings();
        for (uint64_t key : c.keys) {
            DwgDraw_SingleSubPlate* s = addSheet("A", 3, 1.2f, 0.06f);
            s->result->sheetKey = int64_t(key);
            addModel(*s);
            // The model's id is set to the same duplicate, because the separation has to change it
            // along with the sheet's key; otherwise the sheet would lose its model at the next
            // lookup by key.
            s->revModel->uniqueId = int64_t(key);
        }
        proc.makeSheetKeysUnique();
        for (size_t i = 0; i < c.keys.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(uint64_t(proc.sheets[i]->result->sheetKey), c.expected[i]);
            EXPECT_EQ(uint64_t(proc.sheets[i]->revModel->uniqueId), c.expected[i]);
            EXPECT_EQ(proc.sheets[i]->uniqueId, c.expected[i]);
        }
    }
    proc.clearDrawings();
    // No key is assigned here, so the call has to supply one: it must not be zero, and its lowest
    // byte must be.
    DwgDraw_SingleSubPlate* fresh = addSheet("A", 3, 1.2f, 0.06f);
    proc.makeSheetKeysUnique();
    EXPECT_NE(fresh->result->sheetKey, 0);
    EXPECT_EQ(fresh->result->sheetKey & 0xFF, 0);
}

// ---- placement --------------------------------------------------------------------------------------

TEST_F(RevModelWorkflow, ModelLongInXTurnsOntoAPositionLongInZ)
{
    DwgDraw_SingleSubPlate* s = addSheet("B", 3.0f, 1.2f, 0.06f);
    auto model = addModel(*s, VORN::Vector3(40, 0, 40));
    // The position measures 1.2 in x and 3 in z, with its centre at (10.6, 6.5). The model is 3
    // long in x and starts far off at (40, 40), so both a turn and a move are needed.
    auto panel = addPanel(10, 5, 11.2f, 8, "P");
    placeRevModelOnPosition(*s, panel.get());
    EXPECT_EQ(s->matchedObject, panel);
    // The model carries this flag as long as it is matched; undo and commit clear it. At the same
    // time the position loses its 0x5 bits.
    EXPECT_TRUE(model->stateFlags & 0x10000);
    EXPECT_FALSE(panel->optionMask & 0x5);

    std::array<VORN::Vector3, 4> P, M;
    VORN::Vector3 size;
    ASSERT_TRUE(positionCorners(*panel, P, size));
    ASSERT_TRUE(positionCorners(*model, M, size));
    const VORN::Vector3 d = centreOf(M) - centreOf(P);
    EXPECT_NEAR(d.x, 0, 1e-4);
    // A placed model lies 0.001 above the position it covers. The commit takes this lift off
    // again, so a change here has to be made there too.
    EXPECT_NEAR(d.y, 0.001f, 1e-5);
    EXPECT_NEAR(d.z, 0, 1e-4);
    const VORN::Vector3 xAxis = model->getOrientation() * VORN::Vector3::UNIT_X;
    // The absolute value accepts a quarter turn in either direction, since both bring the long
    // edge onto the position's long edge.
    EXPECT_NEAR(std::fabs(xAxis.z), 1, 1e-5);  // turned by 90 degrees
    EXPECT_NEAR(xAxis.y, 0, 1e-6);
}

TEST_F(RevModelWorkflow, SquarePositionTakesTheSecondEdge)
{
    DwgDraw_SingleSubPlate* s = addSheet("B", 3.0f, 1.2f, 0.06f);
    auto model = addModel(*s);
    // Both edges are 2 long, so a rule for ties has to decide. Had the first edge been taken, -x
    // would be turned onto -x, no rotation would result, and minusX.x would be -1 instead of 0.
    auto panel = addPanel(0, 0, 2, 2, "P");
    placeRevModelOnPosition(*s, panel.get());
    // Long edge of the model P0 - P1 = -x, of the square P2 - P1 = +z: -x is turned onto +z.
    const VORN::Vector3 minusX = model->getOrientation() * VORN::Vector3::NEGATIVE_UNIT_X;
    EXPECT_NEAR(minusX.x, 0, 1e-5);
    EXPECT_NEAR(minusX.z, 1, 1e-5);
}

TEST_F(RevModelWorkflow, SlabFlipRuleAddsAHalfTurn)
{
    // Bars treated at their starts only on the position, at their ends only on the model.
    struct Case {
        int posStart, posEnd, modelStart, modelEnd;
        bool flipped;
    };
    // End type 3 stands for a treated end and 1 for an untreated one. The half turn is due when
    // position and model are each treated at exactly one end and these ends are opposite. Where
    // one side is treated at both ends, or nothing is treated, no direction can be derived and the
    // model stays as it is.
    const Case cases[] = {
        {3, 1, 1, 3, true},
        {1, 3, 3, 1, true},
        {3, 3, 1, 3, false},
        {3, 1, 3, 3, false},
        {1, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.posStart << c.posEnd << c.modelStart << c.modelEnd);
        proc.clearDrawings();
        DwgDraw_SingleSubPlate* s = addSheet("B", 3.0f, 1.2f, 0.06f);
        auto floor = manager.building(1).floors.empty() ? manager.building(1).addFloor(1)
                                                        : std::static_pointer_cast<FloorLayer>(manager.building(1).floors[0]);
        // The model here is a region with a panel, not a VirtualRevModel, because the rule
        // compares the bars of two panels. The sheet refers to the region, so the region's
        // orientation is what changes.
        auto region = std::dynamic_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
        floor->addChild(region);
        auto own = std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag));
        region->addChild(own);
        MultiLine outline;
        outline.addLine(rectangle(0, 0, 3, 1.2f));
        own->setOutline(outline);
        s->revModel = region;
        auto panel = addPanel(20, 0, 23, 1.2f, "P");
        // Gives a panel a single bar along x with the wanted end types. The bar group has to be
        // ensured first, because the next statement goes through the rxBars pointer.
        const auto bar = [](subPlate& p, int start, int end) {
            p.ensureBarGroup(p.rxBars);
            std::shared_ptr<RebarData> b = p.rxBars->addRebar(1);
            MultiLine shape;
            shape.addPoint(VORN::Vector3(0, 0, 0));
            shape.addPoint(VORN::Vector3(1, 0, 0));
            b->editShape() = shape;
            b->endPoints[0].type = start;
            b->endPoints[1].type = end;
        };
        bar(*panel, c.posStart, c.posEnd);
        bar(*own, c.modelStart, c.modelEnd);
        placeRevModelOnPosition(*s, panel.get());
        // Both long along x: without the flip the model keeps its turn; with it, a half turn.
        const VORN::Vector3 xAxis = region->getOrientation() * VORN::Vector3::UNIT_X;
        EXPECT_NEAR(xAxis.x, c.flipped ? -1.0f : 1.0f, 1e-5);
        std::array<VORN::Vector3, 4> P, M;
        VORN::Vector3 size;
        ASSERT_TRUE(positionCorners(*panel, P, size));
        ASSERT_TRUE(positionCorners(*own, M, size));
        // The region's node is at a corner of its panel, so a half turn about the node would carry
        // the panel away. The centre is (1.5, 0.6) from the node and becomes (-1.5, -0.6); to meet
        // the position's centre at (21.5, 0.6) the node must go to (23, 1.2).
        EXPECT_NEAR((centreOf(M) - centreOf(P)).x, 0, 1e-4);
        EXPECT_NEAR((centreOf(M) - centreOf(P)).z, 0, 1e-4);
    }
}

TEST_F(RevModelWorkflow, ModelWithoutLengthTakesThePositionsSize)
{
    // A length of zero means that the sheet gave no usable size. The width of 1.2 is not kept
    // either: the model takes both extents, 4 by 1.5, from the position.
    DwgDraw_SingleSubPlate* s = addSheet("B", 0, 1.2f, 0.06f);
    auto model = addModel(*s);
    auto panel = addPanel(0, 0, 4, 1.5f, "P");
    placeRevModelOnPosition(*s, panel.get());
    std::array<VORN::Vector3, 4> M;
    VORN::Vector3 size;
    ASSERT_TRUE(positionCorners(*model, M, size));
    // Sorted by size, since the check is about the extents and not about the axis the longer one
    // lies on.
    const float a = std::max(size.x, size.z), b = std::min(size.x, size.z);
    EXPECT_NEAR(a, 4.0f, 1e-4);
    EXPECT_NEAR(b, 1.5f, 1e-4);
}

TEST_F(RevModelWorkflow, UnmatchedModelsMoveBeyondTheLargestMember)
{
    auto region = std::dynamic_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
    structural->addChild(region);
    region->setPosition(VORN::Vector3(0, 0, 20), false, true);
    DwgDraw_SingleSubPlate* a = addSheet("A", 3, 1.2f, 0.06f);
    DwgDraw_SingleSubPlate* b = addSheet("B", 3, 1.2f, 0.06f);
    addModel(*a, VORN::Vector3(1, 0, 5));
    addModel(*b, VORN::Vector3(2, 0, 9));
    // The target is 8 beyond the member at z = 20, and the nearest model stands at 5: 20 + 8 - 5 =
    // 23. All unmatched models move by this one amount, so their distance of 4 in z remains, 28
    // and 32.
    EXPECT_FLOAT_EQ(proc.shiftUnmatchedModels(structural.get()), 23.0f);
    EXPECT_FLOAT_EQ(a->revModel->getPosition().z, 28.0f);
    EXPECT_FLOAT_EQ(b->revModel->getPosition().z, 32.0f);
    // Already 8 beyond: nothing moves.
    EXPECT_FLOAT_EQ(proc.shiftUnmatchedModels(structural.get()), 0.0f);
}

// ---- automatic matching -----------------------------------------------------------------------------

TEST(RevModelMatching, Passes)
{
    struct Sheet {
        std::string number;
        float length, width;
    };
    struct Candidate {
        std::string name;
        float a, b;
    };
    struct Case {
        const char* what;
        std::vector<Sheet> sheets;
        std::vector<Candidate> candidates;
        std::vector<int> expected;  // candidate index per sheet, -1 unmatched
    };
    // Sizes are compared as larger and smaller extent, so a sheet of 2.4 by 3.6 fits a position of
    // 3.6 by 2.4. In the lenient case the sheet has no width, so no size can be compared: the last
    // candidate of that name wins, although its 5.0 is further from 3.6 than the other's 3.0. In
    // the last case both sizes are equal, and size alone would give B1 the first candidate; names
    // are settled first, giving 1 and 0.
    const Case cases[] = {
        {"closest of the name-equal", {{"B1", 3.60f, 2.40f}}, {{"B1", 3.62f, 2.41f}, {"B1", 3.60f, 2.40f}}, {1}},
        {"size only", {{"X9", 3.60f, 2.40f}}, {{"B1", 5.0f, 2.0f}, {"", 3.61f, 2.39f}}, {1}},
        {"lenient takes the last name-equal", {{"B1", 3.60f, 0}}, {{"B1", 3.0f, 2.0f}, {"B1", 5.0f, 1.0f}}, {1}},
        {"earlier sheet first", {{"B1", 3.6f, 2.4f}, {"B1", 3.6f, 2.4f}}, {{"B1", 3.6f, 2.4f}}, {0, -1}},
        {"0.02 on both matches", {{"B1", 3.60f, 2.40f}}, {{"B1", 3.62f, 2.42f}}, {0}},
        {"0.04 on one does not", {{"B1", 3.60f, 2.40f}}, {{"B1", 3.64f, 2.40f}}, {-1}},
        {"order of extents", {{"B1", 2.4f, 3.6f}}, {{"B1", 3.6f, 2.4f}}, {0}},
        {"prefixed names match by size", {{"B1", 3.6f, 2.4f}}, {{"1F-B1", 3.6f, 2.4f}}, {0}},
        {"name first, then size", {{"B1", 3.6f, 2.4f}, {"B2", 3.6f, 2.4f}}, {{"B2", 3.6f, 2.4f}, {"B1", 3.6f, 2.4f}}, {1, 0}},
    };
    // Candidates hold plain pointers to these objects, so the owners are kept outside the loop and
    // outlive each case.
    std::vector<std::shared_ptr<BaseObject>> objects;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<DwgDraw_SingleSubPlate>> sheets;
        std::vector<PendingSheet> pending;
        for (const Sheet& s : c.sheets) {
            // The pending entries point to the records themselves, not to the vector's elements,
            // so these pointers stay valid while the vector grows.
            sheets.emplace_back(newDrawingRecord());
            sheets.back()->result = makeAttachedDataRecord();
            PlateInfo& p = *sheets.back()->result->plate;
            p.number = s.number;
            p.length = s.length;
            p.width = s.width;
            PendingSheet q;
            q.sheet = sheets.back().get();
            q.larger = std::max(s.length, s.width);
            q.smaller = std::min(s.length, s.width);
            pending.push_back(q);
        }
        std::vector<PositionCandidate> candidates;
        std::vector<BaseObject*> ids;
        for (const Candidate& k : c.candidates) {
            objects.push_back(makeObjectByType(subPlate::kTypeFlag));
            PositionCandidate p;
            p.name = k.name;
            p.larger = std::max(k.a, k.b);
            p.smaller = std::min(k.a, k.b);
            p.object = objects.back().get();
            ids.push_back(p.object);
            candidates.push_back(p);
        }
        // Matching can look names up in an index or test every candidate. Both ways must reach the
        // same result, so every case runs through both.
        for (const bool literal : {false, true}) {
            // Each run works on copies, because the decision is written into the pending sheets;
            // matches left from the first run would decide the second.
            std::vector<PendingSheet> p = pending;
            std::vector<PositionCandidate> k = candidates;
            decidePositionMatches(p, k, literal);
            for (size_t i = 0; i < p.size(); ++i)
                EXPECT_EQ(p[i].matched, c.expected[i] < 0 ? nullptr : ids[size_t(c.expected[i])])
                    << "sheet " << i << (literal ? " (every candidate tested)" : " (name index)");
        }
    }
}

TEST_F(RevModelWorkflow, AutomaticMatchingPlacesAndSkipsUsedPositions)
{
    DwgDraw_SingleSubPlate* a = addSheet("B1", 3.6f, 2.4f, 0.06f);
    DwgDraw_SingleSubPlate* b = addSheet("B2", 3.0f, 1.2f, 0.06f);
    // B3 has the size of B1's position but finds no position of its own name. As B1 takes that
    // position by name, nothing of a fitting size is left for it.
    DwgDraw_SingleSubPlate* c = addSheet("B3", 3.6f, 2.4f, 0.06f);
    addModel(*a, VORN::Vector3(0, 0, 30));
    addModel(*b, VORN::Vector3(5, 0, 30));
    addModel(*c, VORN::Vector3(9, 0, 30));
    auto p1 = addPanel(0, 0, 3.6f, 2.4f, "B1");
    auto p2 = addPanel(5, 0, 8, 1.2f, "B2");

    // The run hands its undo record back through this pointer, which goes in empty.
    UndoBase* group = nullptr;
    proc.matchPositions(group, structural.get());
    EXPECT_EQ(a->matchedObject, p1);
    EXPECT_EQ(b->matchedObject, p2);
    EXPECT_FALSE(c->matchedObject);  // B3 finds no free position of its size
    EXPECT_EQ(console.lines.back().text, "共匹配成功 2 个，匹配失败 1 个");
    EXPECT_EQ(console.lines.back().level, kConsoleHint);
    ASSERT_TRUE(group);
    EXPECT_EQ(undo.activeRecords().size(), 1u);  // one step
    // Although two sheets were placed, the whole run is a single child of the group, so one undo
    // takes back both matches.
    EXPECT_EQ(group->children.size(), 1u);

    // A later run does not give the used position to the waiting sheet, nor may a pick.
    UndoBase* second = nullptr;
    // The assignment sets group back to null and passes group itself, so this run does not start
    // with the record of the first one.
    proc.matchPositions(group = second, structural.get());
    EXPECT_FALSE(c->matchedObject);
    EXPECT_EQ(console.lines.back().text, "共匹配成功 0 个，匹配失败 1 个");
    // Picking by hand obeys the same rule as the automatic run: a position in use is refused with
    // an error line, and the earlier match stays as it was.
    EXPECT_FALSE(proc.matchModel(c->revModel.get(), p1.get()));
    EXPECT_EQ(console.lines.back().level, kConsoleError);
    EXPECT_FALSE(c->matchedObject);
    EXPECT_EQ(a->matchedObject, p1);
}

// Two matches, made by hand (two undo steps) or by one automatic run (one step), undone and
// redone.
void RevModelWorkflow::checkUndoOfMatches(bool automatic)
{
    DwgDraw_SingleSubPlate* a = addSheet("B1", 3.6f, 2.4f, 0.06f);
    DwgDraw_SingleSubPlate* b = addSheet("B2", 3.0f, 1.2f, 0.06f);
    addModel(*a, VORN::Vector3(0, 0, 30));
    addModel(*b, VORN::Vector3(5, 0, 30));
    auto p1 = addPanel(0, 0, 3.6f, 2.4f, "B1");
    auto p2 = addPanel(5, 0, 8, 1.2f, "B2");
    if (automatic) {
        UndoBase* group = nullptr;
        proc.matchPositions(group, structural.get());
    } else {
        ASSERT_TRUE(proc.matchModelUndoable(a->revModel.get(), p1.get()));
        ASSERT_TRUE(proc.matchModelUndoable(b->revModel.get(), p2.get()));
    }
    const VORN::Vector3 placedA = a->revModel->getPosition();
    ASSERT_EQ(a->matchedObject, p1);
    ASSERT_EQ(b->matchedObject, p2);
    // The automatic run is undone in one step, while two manual matches need two. Apart from that,
    // both ways must lead through the same states.
    const size_t steps = automatic ? 1 : 2;
    ASSERT_EQ(undo.activeRecords().size(), steps);
    for (size_t i = 0; i < steps; ++i)
        undo.undo();
    EXPECT_FALSE(a->matchedObject);
    EXPECT_FALSE(b->matchedObject);
    // Compared exactly, without a tolerance: undo has to bring back the earlier position itself,
    // not one reached by moving the model back.
    EXPECT_EQ(a->revModel->getPosition(), VORN::Vector3(0, 0, 30));
    EXPECT_EQ(b->revModel->getPosition(), VORN::Vector3(5, 0, 30));
    EXPECT_TRUE(p1->optionMask & 0x5);
    EXPECT_TRUE(p2->optionMask & 0x5);
    EXPECT_FALSE(a->revModel->stateFlags & 0x10000);
    for (size_t i = 0; i < steps; ++i)
        undo.redo();
    EXPECT_EQ(a->matchedObject, p1);
    EXPECT_EQ(b->matchedObject, p2);
    // The redone pose may differ by rounding from the first placement, hence the tolerance.
    EXPECT_LT((a->revModel->getPosition() - placedA).length(), 1e-5f);
    EXPECT_FALSE(p1->optionMask & 0x5);
    EXPECT_TRUE(a->revModel->stateFlags & 0x10000);
}

TEST_F(RevModelWorkflow, UndoAndRedoOfManualMatches) { checkUndoOfMatches(false); }
TEST_F(RevModelWorkflow, UndoAndRedoOfAnAutomaticRun) { checkUndoOfMatches(true); }

// ---- commit -----------------------------------------------------------------------------------------

TEST_F(RevModelWorkflow, CommitWithNoAndYes)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        proc.clearDrawings();
        DwgDraw_SingleSubPlate* a = addSheet("B1", 3.6f, 2.4f, 0.06f);
        DwgDraw_SingleSubPlate* b = addSheet("B2", 3.0f, 1.2f, 0.06f);
        addModel(*a, VORN::Vector3(0, 0, 30));
        addModel(*b, VORN::Vector3(5, 0, 30));
        auto p1 = addPanel(10, 0, 13.6f, 2.4f, "B1");
        // Taken before the commit, because with Yes the position is removed, and its owner is
        // needed below to check where the model went.
        std::shared_ptr<BaseObject> region = p1->getOwner().lock();
        ASSERT_TRUE(proc.matchModel(a->revModel.get(), p1.get()));
        // The commit empties the list of sheets, so the models have to be held here to be examined
        // afterwards.
        std::shared_ptr<BaseObject> ma = a->revModel, mb = b->revModel;
        std::array<VORN::Vector3, 4> before, after, P;
        VORN::Vector3 size;
        ASSERT_TRUE(positionCorners(*ma, before, size));

        boxes.answers = {yes ? os::MessageBoxAnswer::Yes : os::MessageBoxAnswer::No};
        proc.commitReverseModels();
        ASSERT_EQ(boxes.asked.size(), 1u);
        EXPECT_EQ(boxes.asked[0].text, "是否要删除已经匹配位置的参照模型？");
        EXPECT_EQ(boxes.asked[0].caption, "问题");
        boxes.asked.clear();

        // A matched model takes its place under the owner of the position, the region, whereas an
        // unmatched one goes directly to the structural floor.
        EXPECT_EQ(ma->getOwner().lock(), region);
        EXPECT_FALSE(ma->isRemoved());
        EXPECT_FALSE(ma->stateFlags & 0x10000);
        ASSERT_TRUE(positionCorners(*ma, after, size));
        ASSERT_TRUE(positionCorners(*p1, P, size));
        EXPECT_NEAR((centreOf(after) - centreOf(before)).y, -0.001f, 1e-5);  // set back down
        EXPECT_NEAR((centreOf(after) - centreOf(P)).length(), 0, 1e-4);
        // The answer decides only about the old position: with No it stays beside the model that
        // now lies on it, with Yes it is marked as removed.
        EXPECT_EQ(p1->isRemoved(), yes);
        EXPECT_EQ(mb->getOwner().lock(), structural);  // unmatched: the structural floor
        EXPECT_FALSE(mb->isRemoved());
        // Once its models are handed over, the reverse-model building is dropped with either
        // answer. addModel sets it up again for the second pass.
        EXPECT_EQ(manager.buildings.size(), 1u);
        EXPECT_TRUE(proc.sheets.empty());
        // A second commit has nothing to do and asks nothing.
        proc.commitReverseModels();
        EXPECT_TRUE(boxes.asked.empty());
    }
}

// Recognition groups at the commit: the structural region that takes a reverse panel lets go of
// what its group linked; an unmatched model's group and its records move to the target floor.
// The sheet drawing's texts are re-expressed under the position's owner like its lines.
TEST_F(RevModelWorkflow, CommitHandsOverRecognitionGroupsAndSheetTexts)
{
    // Recognition results belong to the search of a floor, so both floors need one before groups
    // can be created in the reverse floor and moved to the structural one.
    auto reverseFloor = manager.building(1).addFloor(1);
    reverseFloor->search = std::make_shared<BPCSearch>(reverseFloor.get());
    structural->search = std::make_shared<BPCSearch>(structural.get());
    const auto reverseRegion = [&](DwgDraw_SingleSubPlate& sheet) {
        auto region = std::dynamic_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
        reverseFloor->addChild(region);
        region->addChild(std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag)));
        std::shared_ptr<SearchResult> group = reverseFloor->search->createResult(4);
        region->linkReference(group);
        sheet.revModel = region;
        return group;
    };

    // Matched: the reverse panel goes into S, whose own group's links are hidden and emptied.
    DwgDraw_SingleSubPlate* a = addSheet("B1", 3.6f, 2.4f, 0.06f);
    reverseRegion(*a);
    std::shared_ptr<subPlate> p1 = addPanel(0, 0, 3.6f, 2.4f, "B1");
    std::shared_ptr<BaseObject> S = p1->getOwner().lock();
    // The region's offset makes the change of coordinates visible: a text at x = 1 on the floor is
    // at 1 - 10 = -9 as seen from the region. Its height of 0.001 is expected to come out as 0.
    S->setPosition(VORN::Vector3(10, 0, 0), false, true);
    std::shared_ptr<SearchResult> ownGroup = structural->search->createResult(4);
    S->linkReference(ownGroup);
    std::shared_ptr<SearchResult> hole = structural->search->createResult(5);
    std::shared_ptr<SearchResult> opening = structural->search->createResult(7);
    ownGroup->addHole(hole);
    ownGroup->addCableBox(opening);
    // The match is set directly instead of through matchModel, so nothing is placed and the
    // drawing's text keeps the position given below until the commit.
    a->matchedObject = p1;
    a->sheetGraph = std::make_shared<StrReferenceGraph>();
    std::shared_ptr<TextBatch> texts = TextBatch::create();
    texts->setPosition(VORN::Vector3(1, 0.001f, 2));
    a->sheetGraph->textLayerMap["PC-text"].push_back(texts);
    // Kept to show that the region receives this same graph object and not a new one.
    const std::shared_ptr<StrReferenceGraph> drawing = a->sheetGraph;

    // Unmatched: the model's group and the opening it links join the structural floor's results.
    DwgDraw_SingleSubPlate* b = addSheet("B2", 3.0f, 1.2f, 0.06f);
    std::shared_ptr<SearchResult> movedGroup = reverseRegion(*b);
    std::shared_ptr<SearchResult> movedOpening = reverseFloor->search->createResult(7);
    movedGroup->addCableBox(movedOpening);
    // Held separately, because the sheet that refers to the model is gone after the commit.
    std::shared_ptr<BaseObject> unmatched = b->revModel;

    boxes.answers = {os::MessageBoxAnswer::No};
    proc.commitReverseModels();

    EXPECT_TRUE(hole->hidden);
    EXPECT_TRUE(opening->hidden);
    EXPECT_TRUE(ownGroup->holes.empty());
    EXPECT_TRUE(ownGroup->cableBoxes.empty());
    EXPECT_EQ(S->referenceGraph, drawing);
    EXPECT_TRUE(texts->getPosition().positionEquals(VORN::Vector3(-9, 0, 2), 1e-5f));

    EXPECT_EQ(unmatched->getOwner().lock(), structural);
    // Counts instead of merely searching, so that a record entered twice in the floor's list fails
    // as well as a missing one.
    const auto holds = [&](int32_t kind, const std::shared_ptr<SearchResult>& r) {
        const BPCSearch::ResultList& list = structural->search->results[kind];
        return std::count(list.begin(), list.end(), r) == 1;
    };
    EXPECT_TRUE(holds(4, movedGroup));
    EXPECT_TRUE(holds(7, movedOpening));
    // The floor the records came from disappears with its building, so their plain pointer to the
    // owning floor must be set to the new one; left as it was, it would point to a destroyed
    // floor.
    EXPECT_EQ(movedGroup->ownerFloor, structural.get());
    EXPECT_EQ(movedOpening->ownerFloor, structural.get());
    EXPECT_FALSE(movedGroup->hidden);
    EXPECT_EQ(manager.buildings.size(), 1u);
}

TEST_F(RevModelWorkflow, CommitWithAnExpiredPositionOwnerKeepsModelAndPosition)
{
    DwgDraw_SingleSubPlate* a = addSheet("B1", 3.6f, 2.4f, 0.06f);
    addModel(*a, VORN::Vector3(0, 0, 30));
    std::shared_ptr<subPlate> p1 = addPanel(10, 0, 13.6f, 2.4f, "B1");
    ASSERT_TRUE(proc.matchModel(a->revModel.get(), p1.get()));
    {
        // The inner block limits the life of this pointer. Removing the region from the floor and
        // erasing its entry from the children lets go of the other holders, so the region expires
        // at the closing brace while p1 lives on.
        std::shared_ptr<BaseObject> region = p1->getOwner().lock();
        structural->removeChild(region.get(), true);
        structural->children.erase(std::remove(structural->children.begin(), structural->children.end(), region),
                                   structural->children.end());
    }
    // Confirms the starting point: without an expired owner the commit would take its ordinary
    // path and the checks below would prove nothing.
    ASSERT_FALSE(p1->getOwner().lock());
    std::shared_ptr<BaseObject> model = a->revModel;
    // Yes would normally remove the matched position. As the model cannot take its place under an
    // owner that no longer exists, the position must stay, get its 0x5 bits back, and the model
    // goes to the structural floor.
    boxes.answers = {os::MessageBoxAnswer::Yes};
    proc.commitReverseModels();
    EXPECT_EQ(model->getOwner().lock(), structural);
    EXPECT_FALSE(model->isRemoved());
    EXPECT_FALSE(p1->isRemoved());
    EXPECT_TRUE(p1->optionMask & 0x5);
}

TEST_F(RevModelWorkflow, ProcessorReadBackRelinksModelsAndCommitKeepsThem)
{
    DwgDraw_SingleSubPlate* a = addSheet("B1", 3.6f, 2.4f, 0.06f);
    DwgDraw_SingleSubPlate* b = addSheet("B2", 3.0f, 1.2f, 0.06f);
    ASSERT_TRUE(proc.generateReverseModels());
    const int64_t keyA = a->result->sheetKey;
    std::shared_ptr<BaseObject> ma = a->revModel, mb = b->revModel;

    ArchiveWriter w;
    proc.save(w);
    ParmTabSearchProssor reopened;
    Loader l(w.bytes());
    reopened.load(l, 516);
    ASSERT_EQ(reopened.sheets.size(), 2u);
    // The record holds the sheet's key but not its model, so the link is empty after reading and
    // has to be restored from the key.
    EXPECT_FALSE(reopened.sheets[0]->revModel);
    EXPECT_EQ(reopened.sheets[0]->uniqueId, uint64_t(keyA));

    // Looks for the models in the manager by key and returns how many sheets got theirs back, here
    // both.
    EXPECT_EQ(reopened.relinkModels(manager), 2);
    EXPECT_EQ(reopened.sheets[0]->revModel, ma);
    EXPECT_EQ(reopened.sheets[1]->revModel, mb);
    EXPECT_EQ(reopened.sheets[0]->result->sheetKey, keyA);

    // Without the re-link the models that no sheet holds are kept as well.
    ParmTabSearchProssor unlinked;
    Loader again(w.bytes());
    unlinked.load(again, 516);
    boxes.answers = {os::MessageBoxAnswer::No};
    unlinked.commitReverseModels();
    EXPECT_EQ(ma->getOwner().lock(), structural);
    EXPECT_EQ(mb->getOwner().lock(), structural);
    EXPECT_FALSE(ma->isRemoved());
    EXPECT_FALSE(mb->isRemoved());
    EXPECT_EQ(manager.buildings.size(), 1u);
    reopened.sheets.front()->revModel.reset();
}

// The whole model archive, as a project file holds it: saved mid-workflow and opened again, the
// reverse-model building comes back and the sheets hold their models; the commit then finds them.
TEST_F(RevModelWorkflow, ProjectSavedBetweenGenerationAndCommitKeepsEveryModel)
{
    LayoutManager layouts;
    SubWallSettingManager subWalls;
    DwgDraw_SingleSubPlate* a = addSheet("B1", 3.6f, 2.4f, 0.06f);
    addSheet("B2", 3.0f, 1.2f, 0.06f, 2);
    ASSERT_TRUE(proc.copySheetsByQuantity());
    ASSERT_TRUE(proc.generateReverseModels());
    ASSERT_EQ(proc.sheets.size(), 3u);
    // Moved away from its generated slot, so that a reader that merely laid out the grid again
    // would be noticed.
    a->revModel->setPosition(VORN::Vector3(1.5f, 0.001f, -4.0f), false, true);
    // The processor of the first structural floor drives the workflow.
    if (!structural->slabDrawingProcessor)
        structural->slabDrawingProcessor = std::make_shared<ParmTabSearchProssor>();
    // The sheets go to the processor owned by the structural floor, since that one is written with
    // the project; the fixture's own processor is not part of the model.
    structural->slabDrawingProcessor->sheets.swap(proc.sheets);
    struct Saved {
        int64_t key;
        std::string name;
        VORN::Vector3 position;
    };
    // Plain values, not pointers, because opening the project clears the manager and the
    // comparison is made against newly created models.
    std::vector<Saved> saved;
    for (const DwgDraw_SingleSubPlate* s : structural->slabDrawingProcessor->sheets)
        saved.push_back({s->result->sheetKey, s->revModel->name, s->revModel->getPosition()});

    int32_t version = 0, phase = 0;
    ModelArchiveState state{version, phase};
    auto write = [] {
        ArchiveWriter w;
        writeModelArchive(w, 0, 0);
        return w.takeBytes();
    };
    // Opening replaces the model, so the manager is emptied and set up anew first. A merge leaves
    // the present buildings in place, which the later building counts rely on.
    auto reopen = [&](const std::string& bytes, ProjectLoadMode mode) {
        if (mode == kProjectOpen) {
            manager.clear();
            manager.reset();
        }
        Loader l(bytes);
        return readModelArchive(l, mode, state);
    };
    const std::string project = write();

    // The block stands behind every section, after the objects' end tag and the libraries, where
    // a reader of the former layout stops. A file of that layout (the same block inside the
    // object section, just before its end tag) still opens alike.
    const std::string tag = "[ReverseModelBuilding]";
    // Searched from the end, as the block is expected to be the last thing in the file.
    const size_t at = project.rfind(tag);
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, project.rfind("[PT_WaterStop::end]"));
    ASSERT_GE(at, 2u);
    ArchiveWriter item;
    // Wraps the block's content, which begins two bytes before the tag's text, once more as a
    // written item. The first byte of a writer's output is cut off, so that the rest can stand in
    // the middle of another stream.
    item.writeString(project.substr(at - 2));
    const std::string block = item.bytes().substr(1);
    // Checks the rebuilt item byte for byte against the end of the file. If the way items are
    // written changes, the test stops here and does not cut the file at a wrong place.
    ASSERT_TRUE(project.ends_with(block));
    std::string formerLayout = project.substr(0, project.size() - block.size());
    const size_t objectsEnd = formerLayout.rfind("[ObjectManager::end]");
    ASSERT_NE(objectsEnd, std::string::npos);
    // One byte precedes the text of the end tag. Stepping back over it puts the block before the
    // whole tag item and not into the middle of it.
    formerLayout.insert(objectsEnd - 1, block);

    // The file as written now comes last, so the steps after the loop carry on from the model read
    // from it.
    for (const std::string* file : {static_cast<const std::string*>(&formerLayout), &project}) {
        SCOPED_TRACE(file == &project ? "written now" : "former layout");
        ASSERT_EQ(reopen(*file, kProjectOpen), ModelArchiveStatus::Ok);
        ASSERT_EQ(manager.buildings.size(), 2u);
        ASSERT_EQ(manager.buildings[1]->floors.size(), 1u);
        // Everything is fetched anew from the manager after each opening; the fixture's structural
        // pointer still refers to the floor from before.
        const std::shared_ptr<BaseObject> reverseFloor = manager.buildings[1]->floors.front();
        ParmTabSearchProssor* first =
            static_cast<FloorLayer&>(*manager.currentBuilding().floors.front()).slabDrawingProcessor.get();
        ASSERT_TRUE(first);
        ASSERT_EQ(first->sheets.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i) {
            SCOPED_TRACE(i);
            const DwgDraw_SingleSubPlate& s = *first->sheets[i];
            ASSERT_TRUE(s.revModel);
            EXPECT_EQ(s.revModel->getOwner().lock(), reverseFloor);
            EXPECT_EQ(s.revModel->uniqueId, saved[i].key);
            EXPECT_EQ(s.result->sheetKey, saved[i].key);
            EXPECT_EQ(s.revModel->name, saved[i].name);
            EXPECT_TRUE(s.revModel->getPosition().positionEquals(saved[i].position, 1e-6f));
        }
    }
    // A copy made before generation has a model of its own id.
    EXPECT_NE(saved[2].key, saved[1].key);

    // Saved and opened once more, nothing is lost.
    ASSERT_EQ(reopen(write(), kProjectOpen), ModelArchiveStatus::Ok);
    ASSERT_EQ(manager.buildings.size(), 2u);
    ParmTabSearchProssor& reopened = *static_cast<FloorLayer&>(*manager.currentBuilding().floors.front()).slabDrawingProcessor;
    ASSERT_EQ(reopened.sheets.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        ASSERT_TRUE(reopened.sheets[i]->revModel);
        EXPECT_EQ(reopened.sheets[i]->revModel->uniqueId, saved[i].key);
    }
    auto& floor = static_cast<FloorLayer&>(*manager.currentBuilding().floors.front());

    // A merge brings the other project's structural model only.
    ASSERT_EQ(reopen(project, kProjectMerge), ModelArchiveStatus::Ok);
    // Two buildings were open and one is added: the other project's reverse-model building is left
    // out, or there would be four.
    EXPECT_EQ(manager.buildings.size(), 3u);
    manager.removeBuilding(manager.buildings[2].get());

    // The commit moves the unmatched models into the structural floor and drops the building;
    // saved then, the project carries no reverse-model building.
    boxes.answers = {os::MessageBoxAnswer::No};
    // The commit empties the sheets, so the models are held here for the checks that follow.
    std::vector<std::shared_ptr<BaseObject>> models;
    for (const DwgDraw_SingleSubPlate* s : reopened.sheets)
        models.push_back(s->revModel);
    reopened.commitReverseModels();
    for (const std::shared_ptr<BaseObject>& m : models) {
        EXPECT_EQ(m->getOwner().lock().get(), &floor);
        EXPECT_FALSE(m->isRemoved());
    }
    EXPECT_EQ(manager.buildings.size(), 1u);
    // Opening again replaces the floors and processors, so the references taken above must not be
    // used from here on; the last check goes through the manager once more.
    ASSERT_EQ(reopen(write(), kProjectOpen), ModelArchiveStatus::Ok);
    EXPECT_EQ(manager.buildings.size(), 1u);
    EXPECT_EQ(manager.currentBuilding().floors.front()->childrenOfType<VirtualRevModel>().size(), models.size());
}

// A reverse-model block that does not decode is passed over: the structural model opens.
TEST_F(RevModelWorkflow, DamagedReverseModelBlockLeavesTheStructuralModel)
{
    // Stands for the structural content that must survive, placed in the ordinary floor and
    // written with the ordinary section.
    auto kept = std::dynamic_pointer_cast<VirtualRevModel>(makeObjectByType(VirtualRevModel::kTypeFlag));
    structural->addChild(kept);
    kept->setKind(0x100000);
    kept->setSize(VORN::Vector3(3, 0.2f, 1));
    ArchiveWriter plain;
    manager.save(plain, 0);
    ArchiveWriter bad;
    bad.writeString("[ReverseModelBuilding]");
    bad.writeFloat(0.0f);
    bad.writeInt(1);
    // The count promises more than the block contains, so the reader runs out of data while
    // decoding.
    bad.writeVarint(5);  // five floors announced, none follow
    ArchiveWriter tail;
    tail.writeBlock(bad);
    // Joins the block to the intact section. The first byte of the second writer's output is left
    // out, as it would otherwise stand in the middle of the stream.
    const std::string section = plain.bytes() + tail.bytes().substr(1);

    manager.clear();
    manager.reset();
    Loader l(section);
    // The load as a whole must succeed. The damaged content is enclosed in a block of its own, so
    // the loader can go on behind it, and atEnd shows that no rest of it is left in the stream.
    ASSERT_TRUE(manager.load(l, 516, false));
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(manager.buildings.size(), 1u);
    ASSERT_EQ(manager.currentBuilding().floors.size(), 1u);
    EXPECT_EQ(manager.currentBuilding().floors.front()->childrenOfType<VirtualRevModel>().size(), 1u);
    EXPECT_EQ(console.lines.back().text, "反向模型数据读取失败，已忽略");
    EXPECT_EQ(console.lines.back().level, kConsoleError);
}

TEST_F(RevModelWorkflow, ClearSheetsEmptiesTheProcessor)
{
    addSheet("A", 3, 1.2f, 0.06f);
    // Each container gets an entry first, so that the checks for emptiness below say something
    // about the clearing.
    proc.trussCodes["A80"] = {1, "A80"};
    proc.embedNames.insert("线盒");
    proc.importedResults["A|1"] = makeAttachedDataRecord();
    proc.keywordLists.push_back(std::make_unique<std::vector<ParmTabSearchProssor::Keyword>>());
    bool refreshed = false;
    // The hook is shared beyond this test and captures a local variable by reference, so it has to
    // be taken out again before the test ends.
    reverseModelHooks().refreshParsingDialog = [&] { refreshed = true; };
    proc.clearSheets();
    reverseModelHooks().refreshParsingDialog = nullptr;
    EXPECT_TRUE(proc.sheets.empty());
    EXPECT_TRUE(proc.trussCodes.empty());
    EXPECT_TRUE(proc.embedNames.empty());
    EXPECT_TRUE(proc.importedResults.empty());
    EXPECT_TRUE(proc.keywordLists.empty());
    EXPECT_FALSE(proc.refGraph);
    EXPECT_TRUE(refreshed);
}
