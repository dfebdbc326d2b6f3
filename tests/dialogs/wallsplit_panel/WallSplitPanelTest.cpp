// The wall split panel without a display: its boxes and buttons by mode, the refused lengths, the
// collection of a floor's plain walls into groups with their proposed pieces and dimensions,
// split points clicked, piece lengths typed with undo in the panel's own list, and the generation
// of prefabricated and merged plain walls in one undo step (areas checked by Shapely).
#include <CEGUI/CEGUI.h>

#include <cmath>
#include <sstream>

#include "../../commands/draw/DrawFixture.h"
#include "GuiTestFixture.h"
#include "TestSupport.h"
#include "dialogs/GUI_WallSplit.h"
#include "dialogs/WallSplitGroup.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "render/TextElement.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "model/Wall.h"
#include "recognition/LineNetwork.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;
using drawtest::DrawTest;
using drawtest::V;

namespace {

// Shoelace sum over x and z. The modulo closes the outline from the last point back to the first,
// and the absolute value makes the winding direction irrelevant. For the 6 by 0.2 wall the terms
// are 0, 1.2, 1.2 and 0, so the result is 2.4 / 2 = 1.2. An empty outline gives 0.
double splitPanelArea(const VORN::FastArray<V>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const V& s = p[i];
        const V& t = p[(i + 1) % p.size()];
        a += double(s.x) * t.z - double(t.x) * s.z;
    }
    return std::abs(a) / 2;
}

// Prints "area overlap symdiff" of the pieces (first line: the collected outline; then one piece a
// line, x z pairs): the pieces' union against the outline and the pieces' pairwise overlap.
const char* kPiecesCheck = R"(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
rows = [l.split() for l in sys.stdin if l.strip()]
polys = [Polygon(list(zip(map(float, r[0::2]), map(float, r[1::2])))) for r in rows]
whole, pieces = polys[0], polys[1:]
u = unary_union(pieces)
overlap = sum(p.area for p in pieces) - u.area
print('%.7f %.7f %.7f' % (u.area, overlap, u.symmetric_difference(whole).area))
)";

// Puts a real panel into a GUI without a display and drives it by firing its events and calling
// its methods, on top of the floor, undo stack and console that the base fixture sets up.
class WallSplitPanel : public DrawTest {
protected:
    static void SetUpTestSuite()
    {
        // The GUI system is a singleton shared by the tests of the suite, so it is made only if
        // none exists yet, and TearDown leaves it standing.
        if (!VORN::GuiSystem::getSingletonPtr())
            new VORN::GuiSystem(VORN::GuiBackend::createNull(), CEGUI::Sizef(800, 600));
    }
    void SetUp() override
    {
        DrawTest::SetUp();
        VORN::GuiSystem* gui = VORN::GuiSystem::getSingletonPtr();
        gui->setDisplaySize(CEGUI::Sizef(800, 600));
        window = gui->createWindow(CEGUI::Sizef(800, 600));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        // The root has to be in the window's context before the panel is attached below it, so
        // that the panel belongs to a live window tree.
        window->context().setRootWindow(root);
        panel = std::make_unique<GUI_WallSplit>();
        ASSERT_NE(panel->rootWindow(), nullptr);
        root->addChild(panel->rootWindow());
    }
    void TearDown() override
    {
        // The order matters: the panel goes while the window tree still stands, and the root is
        // taken out of the context before it is destroyed, so the context never points at a dead
        // window. CEGUI only queues destroyed windows, so the queue is emptied before the GUI
        // window itself goes.
        panel.reset();
        window->context().setRootWindow(nullptr);
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        VORN::GuiSystem::freeDeadWindows();
        VORN::GuiSystem::getSingletonPtr()->destroyWindow(window);
        DrawTest::TearDown();
    }
    // Builds a wall as recognition would leave it: the object hangs on the floor, while its
    // outline lives in a separate search result linked to it. The points lie in the x, z plane.
    std::shared_ptr<BaseObject> plainWall(const std::vector<V>& outline)
    {
        auto wall = makeObjectByType(Wall::kTypeFlag);
        floor->addChild(wall);
        auto result = floor->search->createResult(kResultWall);
        for (const V& p : outline)
            result->recognisedOutline.push_back(p);
        wall->linkReference(result);
        return wall;
    }
    // Fires the click event straight at the button, with no pointer, hit test or frame in between,
    // so the handler has run when this returns.
    void press(const char* name)
    {
        CEGUI::WindowEventArgs args(panel->child(name));
        panel->child(name)->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    }
    void enter(const char* box, const char* text)
    {
        // The old text is recorded before setText replaces it; read afterwards, it would already
        // be the new entry. The accepted event stands in for the Enter key, since setting the text
        // alone does not accept it.
        CEGUI::Window* w = panel->child(box);
        w->activate();
        GUI_Base::lastActivatedText() = w->getText();
        w->setText(text);
        CEGUI::WindowEventArgs args(w);
        w->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    }
    std::string shown(const char* name) { return panel->child(name)->getText().c_str(); }
    bool enabled(const char* name) { return !panel->child(name)->isDisabled(); }
    // Returns a copy, so a list read before an edit stays as it was. A line without an entry in
    // the map gives an empty list, while a missing group or line throws from at() and fails the
    // test.
    std::vector<float> positionsOfFirstLine()
    {
        const auto& group = panel->groups.at(0);
        const auto it = group.splitMap.find(group.lineList().at(0));
        return it == group.splitMap.end() ? std::vector<float>() : it->second;
    }
    // Removed walls can still be among the floor's children, so they are filtered out here. The
    // type flag check is what makes the static_cast valid. The pointers are borrowed from the
    // floor's children.
    template <class T>
    std::vector<T*> live() const
    {
        std::vector<T*> out;
        for (const auto& child : floor->getChildren())
            if (child->getTypeFlag() == T::kTypeFlag && !child->isRemoved())
                out.push_back(static_cast<T*>(child.get()));
        return out;
    }
    // One 6.0 m wall, 0.2 thick, along x, collected and grouped.
    void collectOneLongWall()
    {
        plainWall(drawtest::rectangle(0, 0, 6, 0.2f));
        // The wall must be on the floor and the panel shown before the button is pressed. Callers
        // read the groups straight after this returns, without waiting for frames or a worker.
        panel->setVisible(true);
        press("mPreProcessorAll");
    }

    // The window and root are raw pointers that TearDown hands back to the GUI. The panel is owned
    // here, yet TearDown resets it explicitly, because the fixture's destructor would run only
    // after those windows were gone.
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* root = nullptr;
    std::unique_ptr<GUI_WallSplit> panel;
};

TEST_F(WallSplitPanel, BoxesShowMillimetresAndButtonsFollowTheMode)
{
    EXPECT_EQ(panel->caption, "非预制墙自动切分");
    EXPECT_FALSE(panel->visible);
    EXPECT_FALSE(panel->child("mProgressBar")->isVisible());
    plainWall(drawtest::rectangle(0, 0, 6, 0.2f));
    panel->setVisible(true);
    ASSERT_TRUE(panel->visible);
    // While the panel is shown, edits go to a second undo list, apart from the model's own; hiding
    // the panel switches back.
    EXPECT_TRUE(undo.secondListActive());
    EXPECT_EQ(shown("mMaxWallLength_LMax"), "5000");
    EXPECT_EQ(shown("mEndpointLength_DE"), "300");
    for (const char* name : GUI_WallSplit::kButtons) {
        const std::string n(name);
        // Before a collection only the two collecting buttons can be used; afterwards the set is
        // exactly reversed, as the loop below checks.
        EXPECT_EQ(enabled(name), n == "mPreProcessorBySelect" || n == "mPreProcessorAll") << n;
    }
    press("mPreProcessorAll");
    EXPECT_EQ(panel->mode, GUI_WallSplit::kModeReady);
    for (const char* name : GUI_WallSplit::kButtons) {
        const std::string n(name);
        EXPECT_EQ(enabled(name), !(n == "mPreProcessorBySelect" || n == "mPreProcessorAll")) << n;
    }
    // Hidden and shown again: nothing collected, the parameters kept.
    enter("mMaxWallLength_LMax", "4000");
    panel->setVisible(false);
    EXPECT_FALSE(undo.secondListActive());
    panel->setVisible(true);
    EXPECT_EQ(panel->mode, GUI_WallSplit::kModeIdle);
    EXPECT_TRUE(panel->groups.empty());
    EXPECT_EQ(shown("mMaxWallLength_LMax"), "4000");
}

TEST_F(WallSplitPanel, ContradictingLengthsAreRefused)
{
    panel->setVisible(true);
    struct Case {
        const char* box;
        const char* typed;
        const char* shownAfter;
        bool refused;
    };
    // The rows run in order on one panel, so an accepted value stays for the rows after it. A
    // refused entry puts the box back to its previous text.
    const Case cases[] = {
        {"mMaxWallLength_LMax", "400", "5000", true},     // not above the joint C = 400
        {"mMinWallLength_LMin", "6000", "500", true},     // above LMax
        {"mMaxWallLength_LMax", "16000", "5000", true},   // beyond the 15 m limit
        {"mMaxWallLength_LMax", "6000", "6000", false},
        {"mLinkPointLength_C", "300", "300", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        // Cleared for each row, or the message of an earlier refusal would still be found when an
        // entry is accepted.
        console.lines.clear();
        enter(c.box, c.typed);
        EXPECT_EQ(shown(c.box), c.shownAfter);
        EXPECT_EQ(printedLevel("输入的数据有误，请重新输入......", kConsoleHint), c.refused);
    }
    // The boxes hold millimetres and the parameters metres: the accepted 6000 is stored as 6.0,
    // and neither the refused 16000 nor the later change of the joint length disturbs it.
    EXPECT_FLOAT_EQ(panel->parameters.maxWallLength, 6.0f);
}

TEST_F(WallSplitPanel, NoneOrSeveralShownFloorsKeepThePanelClosed)
{
    // First no floor is shown, then two. Both must be refused, since the panel works on exactly
    // one floor.
    floor->displayFlags &= ~BaseObject::kVisible;
    panel->setVisible(true);
    EXPECT_FALSE(panel->visible);
    EXPECT_TRUE(printedLevel("请只显示一个楼层后再操作。", kConsoleError));
    floor->displayFlags |= BaseObject::kVisible;
    auto second = objects.currentBuilding().addFloor(1);
    second->displayFlags |= BaseObject::kVisible | BaseObject::kDrawable;
    // Without this the second check would be met by the message from the first attempt.
    console.lines.clear();
    panel->setVisible(true);
    EXPECT_FALSE(panel->visible);
    EXPECT_TRUE(printedLevel("请只显示一个楼层后再操作。", kConsoleError));
    // A refused opening must not leave the second undo list active, or later model edits would be
    // recorded in the wrong place.
    EXPECT_FALSE(undo.secondListActive());
}

TEST_F(WallSplitPanel, ACollectionGroupsThePlainWallsAndProposesPieces)
{
    // The factory may give no object for this type, hence the null checks here and below.
    auto beam = makeObjectByType(0x200);
    if (beam)
        floor->addChild(beam);
    collectOneLongWall();
    ASSERT_EQ(panel->groups.size(), 1u);
    ASSERT_EQ(panel->groups[0].lineList().size(), 1u);
    EXPECT_NEAR(panel->groups[0].lineList()[0]->length, 6.0, 1e-3);
    // With end lengths of 0.3 the middle runs from 0.3 to 5.7. That is 5.4, above the 5.0 maximum,
    // so it is cut in two around a 0.4 joint centred at 3.0. This gives 2.8 and 3.2, and two
    // pieces of 2.5 each.
    const std::vector<float> q = positionsOfFirstLine();
    ASSERT_EQ(q.size(), 4u);
    const float expected[] = {0.3f, 2.8f, 3.2f, 5.7f};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(q[i], expected[i], 1e-3);
    // Only plain walls stay in view while the panel works; the walls themselves give way to the
    // united outline.
    if (beam)
        EXPECT_FALSE(beam->isDisplayed());
    // The shapes and dimensions are checked after an update, which stands in for the frame that
    // draws them.
    panel->update(0.02);
    EXPECT_TRUE(panel->outlineShape->isDisplayed());
    EXPECT_TRUE(panel->pieceShape->isDisplayed());
    // Two rectangles, and four dimensions plus the closing one.
    EXPECT_EQ(panel->pieceShape->outline->lines.size(), 2u);
    // Four positions cut the line into five stretches: 0 to 0.3, to 2.8, to 3.2, to 5.7 and to
    // 6.0. The pieces are the second and fourth.
    EXPECT_EQ(panel->dimensionBatch->items().size(), 5u);
    EXPECT_EQ(panel->outlineShape->getOwner().lock().get(), floor.get());
}

TEST_F(WallSplitPanel, NothingToCollectLeavesTheModeAlone)
{
    panel->setVisible(true);
    // The floor holds no walls at all here, so both ways of collecting come up empty.
    press("mPreProcessorBySelect");
    EXPECT_TRUE(printedLevel("没有找到要处理的非预制墙，已取消。", kConsoleError));
    EXPECT_EQ(panel->mode, GUI_WallSplit::kModeIdle);
    press("mPreProcessorAll");
    EXPECT_EQ(panel->mode, GUI_WallSplit::kModeIdle);
}

TEST_F(WallSplitPanel, ClickedSplitPointsAreInsertedOrRefused)
{
    collectOneLongWall();
    press("mAddSplitPoint");
    EXPECT_EQ(panel->mode, GUI_WallSplit::kModePlacing);
    EXPECT_TRUE(printedLevel("添加自定义切分点，右键退出", kConsoleHint));
    // Leave the automatic 0.3 .. 5.7 only.
    panel->groups[0].splitMap.begin()->second = {0.3f, 5.7f};
    // The order of the rows matters: 3.03 lies only 0.03 past the 3.0 that the first row inserts,
    // while 3.4 keeps a distance of 0.4.
    struct Case {
        float x;
        bool inserted;
    };
    for (const Case& c : {Case{3.0f, true}, Case{3.4f, true}, Case{3.03f, false}}) {
        SCOPED_TRACE(c.x);
        console.lines.clear();
        // The click is at z 0.15, off the centre line at 0.1 but within the 0.2 thick wall. The
        // position comes from the place along the line, so the sideways offset does not change it.
        panel->placeSplitPointAt(V(c.x, 0, 0.15f));
        EXPECT_EQ(printedLevel("成功添加切分点，可继续添加，右键退出", kConsoleHint), c.inserted);
        EXPECT_EQ(printedLevel("该位置无法添加自定义切分点，请重新选择，右键退出", kConsoleError), !c.inserted);
    }
    const std::vector<float> q = positionsOfFirstLine();
    // Accepted points are inserted in order between 0.3 and 5.7, and the refused one leaves no
    // trace.
    ASSERT_EQ(q.size(), 4u);
    EXPECT_NEAR(q[1], 3.0f, 1e-5);
    EXPECT_NEAR(q[2], 3.4f, 1e-5);
    // Outside every band nothing happens; clicks add no undo record.
    console.lines.clear();
    panel->placeSplitPointAt(V(3.0f, 0, 2.0f));
    EXPECT_TRUE(console.lines.empty());
    EXPECT_EQ(undoCount(), 0u);
    panel->leaveMode();
    EXPECT_EQ(panel->mode, GUI_WallSplit::kModeReady);
}

TEST_F(WallSplitPanel, ATypedLengthMovesItsPositionAndUndoRestoresTheMap)
{
    collectOneLongWall();
    // 1000 typed into the dimension 0 .. 0.3: the moved end goes 0.7 along +x.
    panel->onSegmentDimensionChanged(0, 0, 0, 0.7f, V(0.7f, 0, 0), nullptr);
    // The change is added to the position at the given index: 0.3 + 0.7 = 1.0.
    EXPECT_NEAR(positionsOfFirstLine()[0], 1.0f, 1e-5);
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_NEAR(positionsOfFirstLine()[0], 0.3f, 1e-5);
    undo.redo();
    EXPECT_NEAR(positionsOfFirstLine()[0], 1.0f, 1e-5);
    // 0 typed: the position goes to 0 and stays.
    panel->onSegmentDimensionChanged(0, 0, 0, -1.0f, V(-1.0f, 0, 0), nullptr);
    // The position stood at 1.0 after the redo, so a change of -1.0 brings it to exactly 0. A
    // position at the line's start is kept, not dropped.
    EXPECT_EQ(positionsOfFirstLine().front(), 0.0f);
    // Onto its neighbour (within 0.01): the two merge.
    panel->onSegmentDimensionChanged(0, 0, 2, -0.395f, V(-0.395f, 0, 0), nullptr);
    // Index 2 is the position 3.2. Moved by -0.395 it lands on 2.805, which is 0.005 from its
    // neighbour 2.8, so four positions become three.
    EXPECT_EQ(positionsOfFirstLine().size(), 3u);
    // Stale indices change nothing.
    panel->onSegmentDimensionChanged(3, 0, 0, 1.0f, V(1, 0, 0), nullptr);
    // The call above names group 3 where only group 0 exists; this one names position 9 where
    // three are left.
    panel->onSegmentDimensionChanged(0, 0, 9, 1.0f, V(1, 0, 0), nullptr);
    EXPECT_EQ(positionsOfFirstLine().size(), 3u);
}

TEST_F(WallSplitPanel, LengthsTypedIntoTheDrawnDimensionsReachTheirPositionsAcrossRedraws)
{
    collectOneLongWall();
    panel->update(0.02);
    struct Case {
        const char* typed;
        float first;
    };
    // The redraw after each edit reuses the items; each still moves the first position.
    for (const Case& c : {Case{"1000", 1.0f}, Case{"500", 0.5f}, Case{"0", 0.0f}}) {
        SCOPED_TRACE(c.typed);
        // Fetched again in each pass, because the update at the end of the pass redraws the
        // dimensions from the changed positions.
        const auto items = panel->dimensionBatch->items();
        ASSERT_EQ(items.size(), 5u);
        items[0]->label->setTextUtf8(c.typed);
        // The first dimension starts at 0, so the typed length is the new position itself. The
        // passes build on each other: 0.3 goes to 1.0, then 0.5, then 0.
        items[0]->onValueEdited();
        EXPECT_NEAR(positionsOfFirstLine().front(), c.first, 1e-4);
        panel->update(0.02);
    }
    // The closing dimension 5.7 .. 6.0 moves the last position: 600 typed gives 5.4.
    const auto items = panel->dimensionBatch->items();
    items.back()->label->setTextUtf8("600");
    // This dimension ends at the wall's end, which cannot move, so its start moves instead: 6.0 -
    // 0.6 = 5.4.
    items.back()->onValueEdited();
    EXPECT_NEAR(positionsOfFirstLine().back(), 5.4f, 1e-4);
    // Three edits in the loop and the closing one, each with its own record; the redraws between
    // them add none.
    EXPECT_EQ(undo.activeRecords().size(), 4u);
}

TEST_F(WallSplitPanel, ALineRunningTowardsMinusXMovesTheRightWay)
{
    collectOneLongWall();
    PairCenterLine_DoublePrecission& line = *panel->groups[0].lineList()[0];
    // The same wall run from its far end: position s becomes 6 - s.
    line.start = line.start + line.dir * line.length;
    // The direction is turned only after the start has moved, because the new start is computed
    // from the old direction.
    line.setDirection({-line.dir.x, -line.dir.y});
    // The same numbers still fit the reversed line, as the list is symmetric: 6 - 5.7 = 0.3 and 6
    // - 3.2 = 2.8.
    panel->groups[0].splitMap.begin()->second = {0.3f, 2.8f, 3.2f, 5.7f};
    panel->update(0.02);
    // The dimension 0 .. 0.3 lies at x 6 .. 5.7; typing 1000 moves its second end to x 5.0.
    auto item = panel->dimensionBatch->createDimItem();
    // The item is given as it stands after the edit, with its end already at x 5.0, which is
    // position 6 - 5 = 1.0 on this line.
    item->start = V(6.0f, 0, 0);
    item->end = V(5.0f, 0, 0);
    // The length grows by 0.7 while the end moves towards minus x. Taking the sign from the x
    // movement would give 0.3 - 0.7 = -0.4 instead of 1.0.
    panel->onSegmentDimensionChanged(0, 0, 0, 0.7f, V(-0.7f, 0, 0), item.get());
    EXPECT_NEAR(positionsOfFirstLine()[0], 1.0f, 1e-5);
}

TEST_F(WallSplitPanel, GenerationMakesPrefabricatedAndPlainWallsInOneUndoStep)
{
    collectOneLongWall();
    const auto before = floor->getChildren();
    std::ostringstream pieces;
    // The script takes its first line as the whole wall and each later line as a piece, so the
    // original outline must be written first.
    pieces << "0 0 6 0 6 0.2 0 0.2\n";
    press("mApplySplit");
    EXPECT_TRUE(printedLevel("已生成 2 个预制墙， 3 个非预制墙(合并后) ", kConsoleHint));
    EXPECT_FALSE(panel->visible);
    // Generation closes the panel and returns to the model's undo list, which is where its single
    // step is expected below.
    EXPECT_FALSE(undo.secondListActive());
    ASSERT_EQ(live<Wall>().size(), 3u);
    ASSERT_EQ(live<Wall_prefab3D>().size(), 2u);
    double plainArea = 0;
    for (Wall* wall : live<Wall>()) {
        const auto& outline = wall->getSearchResult()->outline();
        plainArea += splitPanelArea(outline);
        for (const V& p : outline)
            pieces << p.x << ' ' << p.z << ' ';
        pieces << '\n';
    }
    // The plain walls are the two ends and the joint, 1.0 m in all, so 0.2 of area. The two
    // prefabricated pieces of 2.5 m add 1.0, which makes the 1.2 checked below.
    EXPECT_NEAR(plainArea, (0.3 + 0.4 + 0.3) * 0.2, 1e-4);
    for (Wall_prefab3D* wall : live<Wall_prefab3D>()) {
        const auto& outline = wall->getSearchResult()->outline();
        for (const V& p : outline)
            pieces << p.x << ' ' << p.z << ' ';
        pieces << '\n';
    }
    // The pieces cover the wall exactly once.
    std::string out;
    ASSERT_EQ(::testsupport::runProgram({"/usr/bin/python3", "-c", kPiecesCheck}, &out, pieces.str()), 0) << out;
    std::istringstream reply(out);
    // Overlap and difference start at 1, so a reply that cannot be read fails the checks instead
    // of passing with zeros.
    double area = 0, overlap = 1, symdiff = 1;
    reply >> area >> overlap >> symdiff;
    EXPECT_NEAR(area, 1.2, 1e-5);
    EXPECT_LT(std::abs(overlap), 1e-6);
    // Area and overlap alone would not notice pieces of the right size in the wrong place; the
    // symmetric difference does.
    EXPECT_LT(symdiff, 1e-6 * 6);

    // One step back: the collected wall alone with its outline, the new results out of the search.
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(live<Wall>().size(), 1u);
    EXPECT_TRUE(live<Wall_prefab3D>().empty());
    EXPECT_NEAR(splitPanelArea(live<Wall>()[0]->getSearchResult()->outline()), 1.2, 1e-4);
    // Only the collected wall's own result is left. Results of the undone walls must leave the
    // search too, not just their objects leave the floor.
    EXPECT_EQ(records(kResultWall), 1u);
    EXPECT_EQ(records(8), 0u);
    undo.redo();
    EXPECT_EQ(live<Wall>().size(), 3u);
    EXPECT_EQ(live<Wall_prefab3D>().size(), 2u);
}

TEST_F(WallSplitPanel, ClearedSplitsGenerateNothing)
{
    collectOneLongWall();
    // With the positions gone there is no piece to generate. Applying then only prints a hint: the
    // panel stays open in its ready mode and the collected wall is untouched.
    press("mClearAllSplit");
    press("mApplySplit");
    EXPECT_TRUE(printedLevel("没有解析出预制墙，取消", kConsoleHint));
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(live<Wall>().size(), 1u);
    EXPECT_EQ(panel->mode, GUI_WallSplit::kModeReady);
}

TEST_F(WallSplitPanel, ReleasingModelReferencesForgetsTheWork)
{
    collectOneLongWall();
    // Groups, walls and shapes are dropped together and the mode returns to idle. Staying ready
    // would leave the split buttons enabled with no groups to work on.
    panel->releaseModelReferences();
    EXPECT_TRUE(panel->groups.empty());
    EXPECT_TRUE(panel->walls.empty());
    EXPECT_EQ(panel->pieceShape, nullptr);
    EXPECT_EQ(panel->mode, GUI_WallSplit::kModeIdle);
}

}  // namespace
