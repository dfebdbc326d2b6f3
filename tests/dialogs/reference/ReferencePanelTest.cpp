// The reference-drawing panel without a display: floor rows after an import, range picks from a
// selection volume in either corner order, "Determine" with ranges and base points, deleting a
// reference drawing, and the second import's category buttons, ticks and options.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestFixture.h"
#include "RecordingConsole.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_AppointReference.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "recognition/Reference.h"
#include "recognition/StrReferenceGraph.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/core/Plane.h"

namespace zel {
namespace {

using VORN::Vector3;

// Builds one closed outline of four corners on the plane y = 0, starting at the low corner (x, z).
// referenceSquare(210, 10, 5) runs through (210, 10), (215, 10), (215, 15) and (210, 15), so
// vertex 0 is the corner a test can check after a move.
std::shared_ptr<Shape3D> referenceSquare(float x, float z, float size)
{
    auto shape = makeShape3D();
    shape->outline = std::make_shared<MultiLine>();
    SingleLine line;
    for (const Vector3& p : {Vector3(x, 0, z), Vector3(x + size, 0, z), Vector3(x + size, 0, z + size), Vector3(x, 0, z + size)})
        line.addPoint(p, 0);
    // Only four points are stored; the flag stands for the side from the last back to the first,
    // so no vertex is repeated.
    line.closed = true;
    shape->outline->lines.push_back(line);
    return shape;
}

// The selection volume of a plan rectangle seen from straight above: four upright side planes
// facing inwards, a near and a far plane.
std::array<VORN::Plane, 6> plannedVolume(float x0, float z0, float x1, float z1)
{
    // Each plane keeps the points where normal · p + constant >= 0. With x0 = 200 and x1 = 300 the
    // left plane gives x - 200 >= 0 and the right one 300 - x >= 0, hence the negated constants
    // for the low sides.
    std::array<VORN::Plane, 6> v;
    v[VORN::FRUSTUM_PLANE_LEFT] = VORN::Plane(Vector3(1, 0, 0), -x0);
    v[VORN::FRUSTUM_PLANE_RIGHT] = VORN::Plane(Vector3(-1, 0, 0), x1);
    v[VORN::FRUSTUM_PLANE_TOP] = VORN::Plane(Vector3(0, 0, 1), -z0);
    v[VORN::FRUSTUM_PLANE_BOTTOM] = VORN::Plane(Vector3(0, 0, -1), z1);
    // The near and far planes bound the height to -100 .. 100, so the ground y = 0 lies inside the
    // volume.
    v[VORN::FRUSTUM_PLANE_NEAR] = VORN::Plane(Vector3(0, -1, 0), 100);
    v[VORN::FRUSTUM_PLANE_FAR] = VORN::Plane(Vector3(0, 1, 0), 100);
    return v;
}

// An undo record without effect. It gives an undo list something to count, so a test can tell a
// cleared list from an untouched one.
struct NoteRecord : UndoBase {
    void apply(bool) override {}
};

// Fixture with two floors and a shown panel whose file import is replaced by a fixed drawing of
// four squares. Tests press buttons by name or call the panel's methods, then read its public
// state and the floors.
class ReferencePanel : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        undo = std::make_unique<UndoStack>();
        objects = std::make_unique<ObjectManager>();
        objects->reset();
        for (int i = 0; i < 2; ++i)
            floors.push_back(objects->currentBuilding().addFloor(1));
        // Range and point picks are taken in this phase once an import is pending; a test that
        // sets phase 2 sees them refused.
        graphics.workPhase = 5;
        // The panel takes no arguments, so it finds the graphics system, undo stack and object
        // manager by itself. They have to exist before it is built.
        dialog = std::make_unique<GUI_AppointReference>();
        ASSERT_NE(dialog->rootWindow(), nullptr);
        mRoot->addChild(dialog->rootWindow());
        // The flag is read when the import runs, not here, so a test can still clear it after
        // SetUp.
        dialog->importDrawing = [this](StrReferenceGraph& drawing) {
            if (!importSucceeds)
                return false;
            // The path travels on: it becomes the name of each floor's part, and the reference
            // row's label is taken from it.
            drawing.sourcePath = "/tmp/plans/structure.dxf";
            // Floor 1 drawn at x 0 .. 100, floor 2 at x 200 .. 300, one square far off.
            drawing.entityLayerMap["WALL"] = {referenceSquare(10, 10, 5), referenceSquare(40, 40, 5),
                                              referenceSquare(210, 10, 5), referenceSquare(900, 900, 5)};
            return true;
        };
        os::setMessageBoxBackend(&boxes);
        // Showing the panel also makes the second undo list the active one, so a test that needs
        // the main list has to switch to it.
        dialog->setVisible(true);
    }
    void TearDown() override
    {
        // The backend is a member of the fixture, so it is unregistered before that member goes.
        // The rest is released against the order of SetUp, the panel ahead of the floors, objects
        // and undo stack it works on.
        os::setMessageBoxBackend(nullptr);
        dialog.reset();
        floors.clear();
        objects.reset();
        undo.reset();
        GuiTestFixture::TearDown();
    }
    // CEGUI's getChild throws for an unknown name, so a missing control fails the test at once
    // instead of yielding a null pointer.
    CEGUI::Window* appoint(const char* name) const { return dialog->appointLayer->getChild(name); }
    // Gives one floor its range and, if asked, a base point at the range's low corner. A failed
    // ASSERT leaves only this helper; the calling test goes on and fails at its own checks.
    void pickFloor(int index, float x0, float z0, float x1, float z1, bool withPoint)
    {
        dialog->selectedFloor = index;
        ASSERT_TRUE(dialog->pickRay(plannedVolume(x0, z0, x1, z1)));
        // The height 7 is deliberately off the ground: the base point is expected with y = 0, so
        // only x and z of the pick may count.
        if (withPoint)
            ASSERT_TRUE(dialog->pickPoint(Vector3(x0, 7, z0)));
    }

    GraphicsSystem graphics;
    std::unique_ptr<UndoStack> undo;
    std::unique_ptr<ObjectManager> objects;
    // Index 0 is the floor called floor 1 in the comments, index 1 is floor 2.
    std::vector<std::shared_ptr<FloorLayer>> floors;
    std::unique_ptr<GUI_AppointReference> dialog;
    ::testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    bool importSucceeds = true;
};

TEST_F(ReferencePanel, ImportGivesOneRowPerFloorAndHidesEveryFloor)
{
    // A confirmed base point set before the import makes both halves visible: the import has to
    // clear the flag and leaving has to bring it back.
    floors[1]->setBasePoint(Vector3(1, 0, 1), true);
    dialog->pressButton("AddReference");
    ASSERT_EQ(dialog->floorRows.size(), 2u);
    EXPECT_EQ(std::string(dialog->floorRows[1].label->getText().c_str()), "楼层" + floors[1]->floorRangeText());
    EXPECT_EQ(dialog->selectedFloor, 0);
    // CEGUI writes a colour rectangle as four corners, so the first 11 characters are "tl:" and
    // the eight hex digits of the top left one. The selected row is tinted; an unselected one has
    // alpha 00 and shows nothing.
    EXPECT_EQ(std::string(dialog->floorRows[0].row->getProperty("BackgroundColours").c_str()).substr(0, 11), "tl:AAC2D9F6");
    for (const auto& floor : floors) {
        EXPECT_FALSE(floor->displayFlags & BaseObject::kVisible);
        EXPECT_FALSE(floor->basePointConfirmed || floor->basePointProvisional);
    }
    EXPECT_TRUE(dialog->temporaryPending);
    EXPECT_TRUE(dialog->temporaryReference);
    // The panel has two faces, and the one in use is the one attached to the root window. The
    // parent therefore tells which face is up.
    EXPECT_EQ(dialog->assignment->getParent(), dialog->rootWindow());
    EXPECT_EQ(dialog->manager->getParent(), nullptr);
    // First import: its title, the four fixed button places, no second-import controls.
    EXPECT_EQ(std::string(dialog->title->getText().c_str()), "指定参照图");
    EXPECT_EQ(appoint("AppointRange")->getXPosition().d_offset, 20);
    EXPECT_EQ(appoint("AppointPoint")->getXPosition().d_offset, 140);
    EXPECT_EQ(appoint("Determine")->getYPosition().d_offset, 135);
    EXPECT_EQ(appoint("Exit")->getYPosition().d_offset, 135);
    EXPECT_FALSE(appoint("AppointHole")->isVisible());
    EXPECT_FALSE(appoint("includeEdgeHole")->isVisible());
    // A floor row click selects without starting a pick.
    CEGUI::WindowEventArgs click(dialog->floorRows[1].row);
    dialog->floorRows[1].row->fireEvent(VORN::GuiEvents::CursorActivate, click);
    EXPECT_EQ(dialog->selectedFloor, 1);
    EXPECT_EQ(std::string(dialog->floorRows[0].row->getProperty("BackgroundColours").c_str()).substr(0, 11), "tl:00000000");
    // "Exit" without "Determine" gives the floors their base-point flags back.
    dialog->pressButton("AssignmentExit");
    EXPECT_TRUE(floors[1]->basePointConfirmed);
    EXPECT_EQ(dialog->manager->getParent(), dialog->rootWindow());
    EXPECT_FALSE(dialog->temporaryPending);
}

TEST_F(ReferencePanel, CancelledImportLeavesTheFacesAlone)
{
    importSucceeds = false;
    // Called directly with false, the kind of import that is not the second one. When the import
    // callback returns false, no temporary drawing, floor row or change of face may remain.
    dialog->startImport(false);
    EXPECT_EQ(dialog->manager->getParent(), dialog->rootWindow());
    EXPECT_FALSE(dialog->temporaryReference);
    EXPECT_TRUE(dialog->floorRows.empty());
}

TEST_F(ReferencePanel, RangeInEitherCornerOrderIsOneBoxOnTheGround)
{
    dialog->pressButton("AddReference");
    dialog->selectedFloor = 1;
    ASSERT_TRUE(dialog->pickRay(plannedVolume(0, 0, 100, 80)));
    // These are copies, because the second pick writes to the same two fields of the floor.
    const Vector3 min = floors[1]->appointedRangeMin, max = floors[1]->appointedRangeMax;
    // The same rectangle from lower right to upper left: the side planes change places.
    std::array<VORN::Plane, 6> reversed = plannedVolume(0, 0, 100, 80);
    // After the swap the left plane is the one at x = 100 and the top one at z = 80. The four
    // corner edges are still the same lines, so taking the smallest and largest corner gives the
    // same box.
    std::swap(reversed[VORN::FRUSTUM_PLANE_LEFT], reversed[VORN::FRUSTUM_PLANE_RIGHT]);
    std::swap(reversed[VORN::FRUSTUM_PLANE_TOP], reversed[VORN::FRUSTUM_PLANE_BOTTOM]);
    ASSERT_TRUE(dialog->pickRay(reversed));
    EXPECT_EQ(floors[1]->appointedRangeMin, min);
    EXPECT_EQ(floors[1]->appointedRangeMax, max);
    EXPECT_EQ(min, Vector3(0, 0, 0));
    EXPECT_EQ(max, Vector3(100, 0, 80));
    // The floor with a range frame is shown again, the other stays hidden.
    EXPECT_TRUE(floors[1]->displayFlags & BaseObject::kVisible);
    EXPECT_FALSE(floors[0]->displayFlags & BaseObject::kVisible);
    EXPECT_TRUE(dialog->floorRows[1].rangeImage->isVisible());
    EXPECT_FALSE(dialog->floorRows[1].pointImage->isVisible());
}

// Needs no fixture, since rangeOfVolume is static and works on the planes alone.
TEST(ReferenceRangeOfVolume, RefusesEdgesParallelToTheGround)
{
    // A view from the side: the corner edges run horizontally and never meet y = 0 in one point.
    std::array<VORN::Plane, 6> v;
    // The volume is 0 <= x <= 10 and -5 <= y <= 5. Its left and top planes meet in the line x = 0,
    // y = 5, which runs along z and stays 5 above the ground, so there is no corner to compute.
    v[VORN::FRUSTUM_PLANE_LEFT] = VORN::Plane(Vector3(1, 0, 0), 0);
    v[VORN::FRUSTUM_PLANE_RIGHT] = VORN::Plane(Vector3(-1, 0, 0), 10);
    v[VORN::FRUSTUM_PLANE_TOP] = VORN::Plane(Vector3(0, -1, 0), 5);
    v[VORN::FRUSTUM_PLANE_BOTTOM] = VORN::Plane(Vector3(0, 1, 0), 5);
    Vector3 min, max;
    EXPECT_FALSE(GUI_AppointReference::rangeOfVolume(v, min, max));
}

TEST_F(ReferencePanel, OffersOutsideThePhaseOrWithoutAnImportAreNotTaken)
{
    // The phase is already 5 here, so this refusal comes from the lack of an import alone. The
    // ones below come from the phase alone, as an import is pending by then.
    EXPECT_FALSE(dialog->pickRay(plannedVolume(0, 0, 10, 10)));
    dialog->pressButton("AddReference");
    graphics.workPhase = 2;
    EXPECT_FALSE(dialog->pickRay(plannedVolume(0, 0, 10, 10)));
    EXPECT_FALSE(dialog->pickPoint(Vector3(1, 1, 1)));
}

TEST_F(ReferencePanel, DetermineCopiesEachFloorsPartMovedByItsBasePoint)
{
    dialog->pressButton("AddReference");
    // The ranges split the four squares: two fall to floor 1, one to floor 2, and the one at 900
    // to neither.
    pickFloor(0, 0, 0, 100, 100, true);
    pickFloor(1, 200, 0, 300, 100, true);
    EXPECT_EQ(floors[1]->basePoint, Vector3(200, 0, 0));
    EXPECT_TRUE(appoint("Determine")->isDisabled() == false);
    dialog->pressButton("Determine");
    ASSERT_EQ(floors[0]->furtherReferenceDrawings.size(), 1u);
    ASSERT_EQ(floors[1]->furtherReferenceDrawings.size(), 1u);
    EXPECT_EQ(floors[0]->furtherReferenceDrawings[0]->entityLayerMap["WALL"].size(), 2u);
    // Indexing the map creates an empty entry for a layer that was not copied. The size check
    // therefore has to stop the test before second[0] is read.
    const auto& second = floors[1]->furtherReferenceDrawings[0]->entityLayerMap["WALL"];
    ASSERT_EQ(second.size(), 1u);
    // The square at (210, 10) lands at (10, 10) below floor 2's base point.
    const auto& line = static_cast<Shape3D&>(*second[0]).outline->lines.at(0);
    // Exact comparison works because the values are small whole numbers: 210 - 200 = 10 in x and
    // 10 - 0 = 10 in z.
    EXPECT_EQ(line.vertices[0].position(), Vector3(10, 0, 10));
    EXPECT_EQ(floors[1]->furtherReferenceDrawings[0]->name, "/tmp/plans/structure.dxf");
    // Back on the manager face with the temporary drawing gone.
    EXPECT_EQ(dialog->manager->getParent(), dialog->rootWindow());
    EXPECT_FALSE(dialog->temporaryReference);
    EXPECT_FALSE(appoint("Determine")->isDisabled() == false);
    EXPECT_EQ(console.count(kConsoleError), 0);
}

TEST_F(ReferencePanel, DetermineWithoutAFloorReadyPrintsTheErrorAndKeepsTheFace)
{
    struct Case {
        const char* what;
        bool withPoint;
        float x1;  // range end in x (equal to the start: an empty range)
    };
    // A floor is ready only with both a base point and a range of some width. The first case lacks
    // the point; the second has x from 0 to 0, which pickRay still accepts, so the refusal comes
    // at "Determine".
    for (const Case& c : {Case{"range only", false, 100}, Case{"empty range", true, 0}}) {
        SCOPED_TRACE(c.what);
        // The console is shared by both passes, so it is emptied to count the error of this pass
        // alone.
        console.lines.clear();
        dialog->pressButton("AddReference");
        dialog->selectedFloor = 0;
        ASSERT_TRUE(dialog->pickRay(plannedVolume(0, 0, c.x1, 100)));
        if (c.withPoint)
            ASSERT_TRUE(dialog->pickPoint(Vector3(0, 0, 0)));
        // Called directly instead of through the button, to see the return value as well.
        EXPECT_FALSE(dialog->applyAssignment());
        ASSERT_EQ(console.count(kConsoleError), 1);
        EXPECT_EQ(console.lines.back().text, GUI_AppointReference::kNoRangeMessage);
        EXPECT_TRUE(floors[0]->furtherReferenceDrawings.empty());
        EXPECT_EQ(dialog->assignment->getParent(), dialog->rootWindow());
        // A refusal keeps the import pending, so it is left here and the next case starts with a
        // new one.
        dialog->pressButton("AssignmentExit");
    }
}

TEST_F(ReferencePanel, DeletingAReferenceAsksAndClearsTheUndoHistoryOnYes)
{
    dialog->pressButton("AddReference");
    pickFloor(0, 0, 0, 100, 100, true);
    dialog->pressButton("Determine");
    floors[0]->setVisible(true);
    dialog->rebuildRows(1);
    ASSERT_EQ(dialog->referenceRows.size(), 1u);
    // The label drops folder and extension: "/tmp/plans/structure.dxf" becomes "structure".
    EXPECT_EQ(std::string(dialog->referenceRows[0].label->getText().c_str()), "structure");
    // The record goes to the main list, while the panel works with the second one. This shows that
    // a deletion also empties the history that is not active at that moment.
    undo->useMainList();
    undo->push(new NoteRecord);
    undo->useSecondList();
    // The answers are used up in order: the first deleteReference is declined and changes nothing,
    // the second is confirmed.
    boxes.answers = {os::MessageBoxAnswer::No, os::MessageBoxAnswer::Yes};
    dialog->deleteReference(0);
    EXPECT_EQ(floors[0]->furtherReferenceDrawings.size(), 1u);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].caption, "确认");
    EXPECT_EQ(boxes.asked[0].text, GUI_AppointReference::kDeleteQuestion);
    // activeRecords reads whichever list is active, so the test switches to the main one to look
    // and back before the next deletion.
    undo->useMainList();
    EXPECT_EQ(undo->activeRecords().size(), 1u);
    undo->useSecondList();
    dialog->deleteReference(0);
    EXPECT_TRUE(floors[0]->furtherReferenceDrawings.empty());
    EXPECT_TRUE(dialog->referenceRows.empty());
    undo->useMainList();
    EXPECT_TRUE(undo->activeRecords().empty());
}

TEST_F(ReferencePanel, UndoListIsTheSecondWhileShown)
{
    EXPECT_TRUE(undo->secondListActive());
    dialog->setVisible(false);
    EXPECT_FALSE(undo->secondListActive());
}

TEST_F(ReferencePanel, ReferenceRowCheckBoxShowsAndHidesItsDrawing)
{
    for (int i = 0; i < 3; ++i) {
        StrReferenceGraph drawing;
        drawing.sourcePath = "/p/d" + std::to_string(i) + ".dxf";
        // The drawings go straight to the floor without an import, so the rows have to be rebuilt
        // by hand afterwards.
        floors[0]->addAppointedReference(drawing);
    }
    dialog->rebuildRows(1);
    ASSERT_EQ(dialog->referenceRows.size(), 3u);
    EXPECT_EQ(std::string(dialog->referenceRows[2].label->getText().c_str()), "d2");
    // CEGUI raises the state event only when the state really changes. The box must therefore
    // start ticked for this call to reach the drawing; the neighbour's flag shows that only its
    // own row is affected.
    static_cast<CEGUI::ToggleButton*>(dialog->referenceRows[2].check)->setSelected(false);
    EXPECT_FALSE(floors[0]->furtherReferenceDrawings[2]->shown);
    EXPECT_TRUE(floors[0]->furtherReferenceDrawings[1]->shown);
    static_cast<CEGUI::ToggleButton*>(dialog->referenceRows[2].check)->setSelected(true);
    EXPECT_TRUE(floors[0]->furtherReferenceDrawings[2]->shown);
}

// ---- second import -----------------------------------------------------------------------------

TEST_F(ReferencePanel, SecondImportShowsItsControlsAndRemembersThePhase)
{
    // A phase other than the fixture's 5 proves that returnPhase is taken from the phase in force
    // when the import starts.
    graphics.workPhase = 2;
    dialog->startImport(true);
    EXPECT_TRUE(dialog->secondImport);
    EXPECT_EQ(dialog->returnPhase, 2);
    EXPECT_EQ(std::string(dialog->title->getText().c_str()), "底图二次导入");
    // Both loops run over the panel's own tables, so a button or option added there is checked
    // here without a change.
    for (const auto& b : GUI_AppointReference::categoryButtons())
        EXPECT_TRUE(appoint(b.name)->isVisible()) << b.name;
    for (const char* name : GUI_AppointReference::kOptionNames)
        EXPECT_TRUE(appoint(name)->isVisible()) << name;
    // A second import starts with "Determine" disabled; assigning a selection to a category
    // enables it.
    EXPECT_FALSE(appoint("Determine")->isDisabled() == false);
    dialog->pressButton("AssignmentExit");
    EXPECT_FALSE(dialog->secondImport);
    // -1 means that no category is being assigned.
    EXPECT_EQ(dialog->importMode, -1);
    EXPECT_FALSE(dialog->temporaryPending);
}

TEST_F(ReferencePanel, CategoryButtonsSetTheModeAndPrintTheirPromptOnce)
{
    dialog->startImport(true);
    struct Case {
        const char* button;
        int mode;
        int prompts;  // hint lines of the first press
    };
    // The cases run on one panel without leaving the import, so each press also switches from the
    // mode before it. The expected number of hints is 0, 1 or 2, depending on the button.
    for (const Case& c : {Case{"AppointText", 6, 1}, Case{"AppointHole", 4, 1}, Case{"AppointUnclipRebarHole", 5, 1},
                          Case{"mAppointSubplateStiffeners", 7, 0}, Case{"AppointCablebox", 2, 2},
                          Case{"AppointWaterstop", 3, 0}}) {
        SCOPED_TRACE(c.button);
        console.lines.clear();
        dialog->pressButton(c.button);
        EXPECT_EQ(dialog->importMode, c.mode);
        EXPECT_EQ(console.count(kConsoleHint), c.prompts);
        // A second press of a layer button of the current mode says nothing again.
        if (c.mode >= 4) {
            dialog->pressButton(c.button);
            EXPECT_EQ(console.count(kConsoleHint), c.prompts);
        }
    }
    // The last case is AppointWaterstop, whose mode 3 skips the second press. The console was
    // emptied just before it, so this rules out lines of every kind, not only hints.
    EXPECT_EQ(console.lines.size(), 0u);
}

TEST_F(ReferencePanel, SelectionInAModeFillsTheCategoryAndTheTickEmptiesIt)
{
    dialog->startImport(true);
    auto hole = referenceSquare(5, 5, 1);
    dialog->temporaryDrawing->entityLayerMap["HOLE"] = {hole};
    UndoBase* group = nullptr;
    // No mode: nothing is assigned.
    dialog->assignSelection({hole}, {}, group);
    EXPECT_FALSE(dialog->hasAssignedLayers());
    dialog->pressButton("AppointHole");
    dialog->assignSelection({hole}, {}, group);
    // Modes and categories are numbered separately: AppointHole sets mode 4, but its selection
    // lands in category 2.
    EXPECT_EQ(dialog->temporaryDrawing->entityCategory(2).size(), 1u);
    CEGUI::Window* tick = appoint("AppointHole")->getChild("SOk");
    EXPECT_TRUE(tick->isVisible());
    EXPECT_FALSE(appoint("AppointText")->getChild("SOk")->isVisible());
    EXPECT_TRUE(appoint("Determine")->isDisabled() == false);
    CEGUI::WindowEventArgs args(tick);
    // The tick shows that its category is filled and is also the button that empties it, after
    // which it hides itself.
    tick->fireEvent(CEGUI::PushButton::EventClicked, args);
    EXPECT_TRUE(dialog->temporaryDrawing->entityCategory(2).empty());
    EXPECT_FALSE(tick->isVisible());
}

TEST_F(ReferencePanel, SecondImportDetermineHandsTheSixOptionsInOrder)
{
    graphics.workPhase = 0;
    dialog->startImport(true);
    // The phase is set by hand between the import and the picks, because pickFloor needs one in
    // which picks are taken.
    graphics.workPhase = 5;
    std::vector<std::array<bool, 6>> handed;
    std::vector<FloorLayer*> to;
    // Stands in for the real replacement and only records its arguments. The stored floor pointers
    // stay valid because the fixture holds the floors.
    dialog->replaceBaseDrawing = [&](FloorLayer& floor, const StrReferenceGraph&,
                                     const GUI_AppointReference::Options& o) {
        to.push_back(&floor);
        handed.push_back({o.includeInsideHole, o.includeEdgeHole, o.reRangeCableBox, o.reRangeWalking,
                          o.reRangeBottomRebar, o.reRangeStiffenersRebar});
    };
    // The pattern differs from its own reverse, so options handed over backwards would be noticed.
    // Entry i belongs to kOptionNames[i], and the callback above lists the members in that same
    // order.
    const bool states[6] = {true, false, false, true, true, false};
    for (int i = 0; i < 6; ++i)
        static_cast<CEGUI::ToggleButton*>(appoint(GUI_AppointReference::kOptionNames[i]))->setSelected(states[i]);
    pickFloor(1, 200, 0, 300, 100, true);
    dialog->pressButton("Determine");
    // Only the floor at index 1 has a range and a base point, so the callback runs once and the
    // other floor is passed over.
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(to[0], floors[1].get());
    EXPECT_EQ(handed[0], (std::array<bool, 6>{true, false, false, true, true, false}));
    // A successful second import leaves its mode.
    EXPECT_FALSE(dialog->secondImport);
}

}  // namespace
}  // namespace zel
