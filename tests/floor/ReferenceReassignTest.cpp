// Second import of a reference drawing into a modelled floor: questions, corner cuts, the
// clearing, re-closing and cut passes, panel requests and the archive drawing.
#include <gtest/gtest.h>

#include "ReferenceFixtures.h"
#include "dialogs/GUI_AppointReference.h"
#include "floor/PanelCutContext.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"

using namespace reftest;
using zel::GUI_AppointReference;

namespace {

// Keeps each printed text in order, so a test can read the last message. The fixture declares it
// without handing it to the floor, so constructing it is what makes it the log in use.
class ConsoleLog : public zel::LogBase {
public:
    bool isVisible() const override { return true; }
    void show() override {}
    void hide() override {}
    void setProgress(float) override {}
    void print(const std::string& text, int, const std::string&) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// A record that does nothing. One is pushed before each test, so a count of 1 means the undo
// history was kept and 0 that it was cleared.
class NoOp : public zel::UndoBase {
public:
    void apply(bool) override {}
};

// Asked when corner lines come together with other categories: Yes goes on with the corner lines
// alone, No stops. The tests compare the whole string, so any change of wording has to be made
// here too.
const std::string kExclusive =
    "检测到选择了板加页线以及其他设定线，板加页线只能单独指定，是否忽略其他设定，只根据板边缘修改板加页？";
// Ends each confirmation, starting with its line break. It warns that the members concerned are
// deleted and the undo history is lost, which is why a No must leave both untouched.
const std::string kTail = "\n这将导致原先的相应构件及设置都被删除，且此操作会清除所有的撤销记录并且无法撤销，是否继续？";

// The fields follow the order of the arguments of reassignReferenceLayers, and the tests fill them
// by position. Swapping two would change what those tests switch on without a compile error.
struct Options {
    bool inside = false, edge = false, cableBox = false, walking = false, bottom = false, stiffeners = false;
};

class ReferenceReassignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The function reads `phase` at the time of the call, so a test can change the phase after
        // set-up.
        manager.workPhase = [this] { return phase; };
        os::setMessageBoxBackend(&boxes);
        // The confirmation is kept in a shared instance and outlives a test. Left set, it would
        // suppress the question in the next one.
        GUI_AppointReference::instance().applyConfirmed = false;
        stack.push(new NoOp);
    }
    // The backend is a member of the fixture and the hook outlives it, so the pointer has to be
    // withdrawn before the fixture goes.
    void TearDown() override { os::setMessageBoxBackend(nullptr); }

    // Answers are used up in order, one for each question; this call replaces any left over.
    void answer(std::initializer_list<os::MessageBoxAnswer> a) { boxes.answers.assign(a.begin(), a.end()); }
    void apply(FloorLayer& floor, const Options& o = {})
    {
        floor.reassignReferenceLayers(drawing, o.inside, o.edge, o.cableBox, o.walking, o.bottom, o.stiffeners);
    }
    std::vector<std::string> asked() const
    {
        std::vector<std::string> out;
        for (const auto& r : boxes.asked) out.push_back(r.text);
        return out;
    }

    ConsoleLog console;
    zel::ObjectManager manager;
    zel::UndoStack stack;
    os::ScriptedMessageBoxes boxes;
    // The model phase, the one in which the operation is expected to work.
    int phase = 2;
    StrReferenceGraph drawing;
};

using os::MessageBoxAnswer;

TEST_F(ReferenceReassignTest, OutsideTheModelPhaseNothingHappens)
{
    for (int p : {0, 1, 4}) {
        phase = p;
        auto floor = makeFloor();
        Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
        auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
        file(drawing, 5, "XH", item(rect(1, 0.4f, 1.2f, 0.6f)));
        // A Yes is ready although no question is expected: if the phase check failed, the import
        // would go through and cut the panel, and the checks below would show it.
        answer({MessageBoxAnswer::Yes});
        apply(*floor);
        EXPECT_TRUE(boxes.asked.empty());
        EXPECT_EQ(panel->outlineShape().lines.size(), 1u);
        // The set-up's record is still there, so the refusal comes before the undo history is
        // cleared.
        EXPECT_EQ(stack.activeRecords().size(), 1u);
        ASSERT_FALSE(console.lines.empty());
        EXPECT_EQ(console.lines.back(), "只能在模型阶段重置线盒/洞/板命名......");
    }
}

TEST_F(ReferenceReassignTest, NothingAssignedAsksNothing)
{
    auto floor = makeFloor();
    file(drawing, 7, "AXIS", item(rect(0, 0, 1, 1)));  // a category this operation does not handle
    apply(*floor);
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(stack.activeRecords().size(), 1u);
}

TEST_F(ReferenceReassignTest, ConfirmationListsTheCategoriesInFixedOrder)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
    auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    // The categories are filed in a different order from the one in the question: 18 comes first
    // here and is named last, while 5 is filed near the end and named first.
    file(drawing, 18, "BQ", item(rect(0.5f, 0.5f, 2.5f, 0.5f), false));
    file(drawing, 3, "HOLE2", item(rect(1, 0.4f, 1.2f, 0.6f)));
    file(drawing, 2, "HOLE1", item(rect(2, 0.4f, 2.2f, 0.6f)));
    file(drawing, 6, "ZSJ", item(rect(0.5f, 0.4f, 0.6f, 0.6f)));
    file(drawing, 5, "XH", item(rect(1.5f, 0.4f, 1.6f, 0.6f)));
    drawing.textCategories[4].push_back(zel::TextBatch::create());
    answer({MessageBoxAnswer::No});
    apply(*floor, {true, true, true, true, true, true});
    // The match is exact down to the spaces: one follows each of the first three layer names and
    // two follow each of the others.
    EXPECT_EQ(asked(), std::vector<std::string>{"检测到已指定 线盒图层 止水节图层 剪切钢筋的洞图层 不剪切钢筋的洞图层  "
                                                "自定义板命名图层  补强钢筋线图层  " +
                                                kTail});
    EXPECT_EQ(boxes.asked[0].caption, "确认");
    EXPECT_EQ(boxes.asked[0].icon, os::MessageBoxIcon::Question);
    // No: nothing changed, the undo history kept, and the next floor would be asked again.
    EXPECT_EQ(panel->outlineShape().lines.size(), 1u);
    EXPECT_EQ(stack.activeRecords().size(), 1u);
    EXPECT_FALSE(GUI_AppointReference::instance().applyConfirmed);
    EXPECT_TRUE(floor->furtherReferenceDrawings.empty());
}

TEST_F(ReferenceReassignTest, CornerLinesAloneCutOnlyCorners)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
    auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    file(drawing, 16, "JY", item({{0, 0.2f}, {0.2f, 0}}, false));
    answer({MessageBoxAnswer::Yes});
    // All six options are on, yet with corner lines alone they have no effect: no bar or truss
    // request is raised and nothing is archived.
    apply(*floor, {true, true, true, true, true, true});
    EXPECT_EQ(asked(), std::vector<std::string>{"检测到已指定 板加页线图层  " + kTail});
    EXPECT_TRUE(stack.activeRecords().empty());
    // The cut takes off a triangle with legs of 0.2, so the area falls from 3.6 to 3.58.
    expectShapelyEqual(panel->outlineShape().lines[0],
                       "box(0, 0, 3, 1.2).difference(Polygon([(0, 0), (0.2, 0), (0, 0.2)]))");
    EXPECT_FALSE(panel->barRefresh);
    EXPECT_FALSE(panel->trussRequests[0]);
    EXPECT_TRUE(floor->furtherReferenceDrawings.empty());
}

TEST_F(ReferenceReassignTest, CornerLinesWithOtherCategoriesAskFirst)
{
    struct Case {
        std::vector<MessageBoxAnswer> answers;
        size_t questions;
        // No to the first question ends the import before any confirmation. Yes leads on to the
        // usual confirmation, which needs a Yes of its own.
        bool cut;
    } cases[] = {{{MessageBoxAnswer::No}, 1, false}, {{MessageBoxAnswer::Yes, MessageBoxAnswer::Yes}, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.questions);
        boxes.asked.clear();
        GUI_AppointReference::instance().applyConfirmed = false;
        // A new drawing for each pass, since the fixture's drawing would otherwise collect the
        // items of both.
        StrReferenceGraph d;
        file(d, 16, "JY", item({{0, 0.2f}, {0.2f, 0}}, false));
        file(d, 5, "XH", item(rect(1, 0.4f, 1.2f, 0.6f)));
        drawing = d;
        auto floor = makeFloor();
        Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
        auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
        boxes.answers = c.answers;
        apply(*floor, {true, true, true});
        ASSERT_EQ(boxes.asked.size(), c.questions);
        EXPECT_EQ(boxes.asked[0].text, kExclusive);
        // The confirmation still names the cable box layer, although choosing to go on leaves the
        // cable boxes out.
        if (c.questions == 2) {
            EXPECT_EQ(boxes.asked[1].text, "检测到已指定 线盒图层 板加页线图层  " + kTail);
        }
        // A corner cut swaps one vertex for two, so a cut rectangle has five.
        EXPECT_EQ(panel->outlineShape().lines[0].vertices.size(), c.cut ? 5u : 4u);
        // The cable boxes are never cut on this path.
        EXPECT_EQ(panel->outlineShape().lines.size(), 1u);
        // Results of kind 7 belong to cable boxes; an empty list shows that they were skipped
        // before any result was made, not just left out of the outline.
        EXPECT_TRUE(floor->search->results[7].empty());
    }
}

TEST_F(ReferenceReassignTest, StiffenerLinesDoNotTriggerTheExclusivityQuestion)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
    auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    file(drawing, 16, "JY", item({{0, 0.2f}, {0.2f, 0}}, false));
    file(drawing, 18, "BQ", item({{0.5f, 0.6f}, {2.5f, 0.6f}}, false));
    answer({MessageBoxAnswer::Yes});
    // The stiffener option is off. The question names the layer because it is present in the
    // drawing, but the region gets no lines and the panel no request, while the corner is still
    // cut.
    apply(*floor);
    EXPECT_EQ(asked(), std::vector<std::string>{"检测到已指定 板加页线图层  补强钢筋线图层  " + kTail});
    EXPECT_EQ(panel->outlineShape().lines[0].vertices.size(), 5u);
    EXPECT_TRUE(region.result->stiffenerLines.empty());
    EXPECT_FALSE(panel->stiffenerLineRequest);
}

TEST_F(ReferenceReassignTest, CornerCutTable)
{
    // Outline v0 (0, 0), v1 (3, 0), v2 (3, 1.2), v3 (0, 1.2); edge j ends at vertex j and
    // carries flags 10 + j.
    struct Case {
        std::vector<XZ> line;
        std::vector<XZ> expected;  // vertex order after the cut
        // In the first case the cut runs at 45 degrees, so neither edge is closer to its
        // direction, and the new edge takes 11 from edge 1. In the second it rises 0.3 over 0.2,
        // closer to edge 0, and takes 10.
        std::vector<int> flags;
    } cases[] = {
        // Corner at v0: v0 moves onto edge 0, the new vertex goes before v1.
        {{{0, 0.2f}, {0.2f, 0}}, {{0, 0.2f}, {0.2f, 0}, {3, 0}, {3, 1.2f}, {0, 1.2f}}, {10, 11, 11, 12, 13}},
        // Corner at the last vertex (first and last edge): v3 moves, the new vertex goes in front;
        // the cut runs closer to edge 0's direction, which donates its attributes.
        {{{0, 0.9f}, {0.2f, 1.2f}}, {{0, 0.9f}, {0, 0}, {3, 0}, {3, 1.2f}, {0.2f, 1.2f}}, {10, 10, 11, 12, 13}},
        // Opposite edges, one edge only, and a line outside: nothing changes.
        {{{1, -0.1f}, {1, 1.3f}}, {{0, 0}, {3, 0}, {3, 1.2f}, {0, 1.2f}}, {10, 11, 12, 13}},
        {{{2.5f, 0.5f}, {3.1f, 0.5f}}, {{0, 0}, {3, 0}, {3, 1.2f}, {0, 1.2f}}, {10, 11, 12, 13}},
        {{{4, 0.5f}, {5, 0.5f}}, {{0, 0}, {3, 0}, {3, 1.2f}, {0, 1.2f}}, {10, 11, 12, 13}},
    };
    for (const Case& c : cases) {
        // Gives each case its own number in the trace: 0.2, 0.9, 99.9, 250.5 and 400.5.
        SCOPED_TRACE(c.line[0].x * 100 + c.line[0].z);
        // Confirmed in advance, so no answer has to be scripted and no question appears.
        GUI_AppointReference::instance().applyConfirmed = true;
        StrReferenceGraph d;
        file(d, 16, "JY", item(c.line, false));
        drawing = d;
        auto floor = makeFloor();
        Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
        auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
        // A reference into the panel, read again after the import. It stays usable because the cut
        // edits this vertex list in place and the panel's list of lines does not grow.
        auto& v = panel->outlineShape().lines[0].vertices;
        // Replaces the equal flags that addPanel sets, so that each edge can be followed through
        // the cut.
        for (size_t i = 0; i < v.size(); ++i) v[i].edgeFlags = 10 + static_cast<int>(i);
        apply(*floor);
        // Stops here on a wrong count, since the loop below indexes the expected vertices by the
        // panel's.
        ASSERT_EQ(v.size(), c.expected.size());
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].x, c.expected[i].x, 1e-5f) << i;
            EXPECT_NEAR(v[i].z, c.expected[i].z, 1e-5f) << i;
            EXPECT_EQ(v[i].edgeFlags, c.flags[i]) << i;
        }
    }
}

TEST_F(ReferenceReassignTest, CornerCutOfAPlacedPanelUsesItsOwnFrame)
{
    GUI_AppointReference::instance().applyConfirmed = true;
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 2.4f));
    addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    auto upper = addPanel(*region.plate, rect(0, 0, 3, 1.2f), 0, 1.2f);
    // The drawing is in the region's frame and the panel starts at z 1.2, so the line has to be
    // shifted to (0, 1.0) and (0.2, 1.2) before it is cut. Unshifted, it would miss the panel,
    // which ends at z 1.2 in its own frame.
    file(drawing, 16, "JY", item({{0, 2.2f}, {0.2f, 2.4f}}, false));  // upper panel's far corner
    apply(*floor);
    expectShapelyEqual(upper->outlineShape().lines[0],
                       "box(0, 0, 3, 1.2).difference(Polygon([(0, 1.2), (0, 1.0), (0.2, 1.2)]))");
}

TEST_F(ReferenceReassignTest, HolesWithBothOptionsAreReplacedAndArchived)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
    auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    // The floor's first import: a hole line in the panel and its drawing item.
    auto oldHole = item(rect(0.5f, 0.4f, 0.9f, 0.8f));
    // An earlier import leaves two traces, the item in the floor's main drawing and a line of kind
    // 1 in the panel. Both are set up by hand, since the import has to clear both.
    file(*floor->mainReferenceDrawing, 2, "OLD-HOLES", oldHole);
    SingleLine oldLine = closedLine(rect(0.5f, 0.4f, 0.9f, 0.8f));
    oldLine.kind = 1;
    panel->outlineShape().addLine(oldLine);

    file(drawing, 2, "NEW-HOLES", item(rect(2, 0.4f, 2.4f, 0.8f)));
    answer({MessageBoxAnswer::Yes});
    // Inside and edge holes are both on, which is what allows the old holes to be cleared and
    // their drawing items archived.
    apply(*floor, {true, true, false, true, true, false});

    const auto& lines = panel->outlineShape().lines;
    // The outline plus one hole: the old line is gone and the new one has taken its index.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].kind, 1);
    expectShapelyEqual(lines[1], "box(2, 0.4, 2.4, 0.8)");
    EXPECT_TRUE(panel->openingsChanged && panel->secondOpeningsChanged && panel->outlineRefresh);
    EXPECT_TRUE(panel->bottomBarRequests[2] && panel->trussRequests[1] && panel->barRefresh);
    // The stiffener option is off, so this request stays unset although the bars are refreshed.
    EXPECT_FALSE(panel->stiffenerRelayout);

    ASSERT_EQ(floor->furtherReferenceDrawings.size(), 1u);
    const auto& archive = *floor->furtherReferenceDrawings[0];
    EXPECT_EQ(archive.name, "原始参照图（二次导入替换）");
    EXPECT_FLOAT_EQ(archive.fadeFactor, 0.8f);
    // The old item moves to the archive in its category as well as in its layer, and the main
    // drawing keeps just the new item in category 2.
    EXPECT_EQ(archive.objectLists.at(2), std::vector<std::shared_ptr<BaseObject>>{oldHole});
    EXPECT_EQ(archive.entityLayerMap.count("OLD-HOLES"), 1u);
    EXPECT_EQ(floor->mainReferenceDrawing->entityLayerMap.count("OLD-HOLES"), 0u);
    EXPECT_EQ(floor->mainReferenceDrawing->objectLists.at(2).size(), 1u);
}

TEST_F(ReferenceReassignTest, HolesWithoutInsideHolesKeepTheOldOnes)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
    auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    auto oldHole = item(rect(0.5f, 0.4f, 0.9f, 0.8f));
    file(*floor->mainReferenceDrawing, 2, "OLD-HOLES", oldHole);
    SingleLine oldLine = closedLine(rect(0.5f, 0.4f, 0.9f, 0.8f));
    oldLine.kind = 1;
    panel->outlineShape().addLine(oldLine);

    auto newHole = item(rect(2, 0.4f, 2.4f, 0.8f));
    file(drawing, 2, "NEW-HOLES", newHole);
    answer({MessageBoxAnswer::Yes});
    // Edge holes are on and inside holes off. The new hole lies wholly inside the panel, so it is
    // not cut and the old hole line stays.
    apply(*floor, {false, true});

    const auto& lines = panel->outlineShape().lines;
    ASSERT_EQ(lines.size(), 2u);
    expectShapelyEqual(lines[1], "box(0.5, 0.4, 0.9, 0.8)");
    EXPECT_TRUE(floor->furtherReferenceDrawings.empty());
    // With nothing cleared, nothing is archived; the new item is filed behind the old one, and the
    // main drawing then holds both layers.
    EXPECT_EQ(floor->mainReferenceDrawing->objectLists.at(2),
              (std::vector<std::shared_ptr<BaseObject>>{oldHole, newHole}));
    EXPECT_EQ(floor->mainReferenceDrawing->entityLayerMap.size(), 2u);
}

TEST_F(ReferenceReassignTest, EdgeCutsAreClosedBeforeNewEdgeHolesAreCut)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
    auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    {
        // First import: a hole over the right edge notches the panel.
        std::set<subPlate*> changed;
        float tolerance = 0.005f;
        zel::PanelCutContext cut{*floor, changed, tolerance, true, true};
        // The hole spans x 2.8 to 3.1 and the panel ends at x 3, so it becomes a notch 0.2 deep
        // and is recorded as a result of kind 5, not as a line of its own.
        cut.cutCategory({item(rect(2.8f, 0.4f, 3.1f, 0.8f))}, 5, 1);
    }
    expectShapelyEqual(panel->outlineShape().lines[0], "box(0, 0, 3, 1.2).difference(box(2.8, 0.4, 3.1, 0.8))");
    // Taken before the second import, so the check at the end looks at this very result whatever
    // the import does to the list.
    const auto oldEdge = floor->search->results[5].at(0);
    EXPECT_EQ(oldEdge->edgeState, 2);

    file(drawing, 2, "NEW-HOLES", item(rect(-0.1f, 0.4f, 0.2f, 0.8f)));
    answer({MessageBoxAnswer::Yes});
    apply(*floor, {false, true});
    // Exactly one notch of 0.2 by 0.4 may remain, which leaves an area of 3.52. If the old one on
    // the right were not closed first, 3.44 would be left.
    expectShapelyEqual(panel->outlineShape().lines[0], "box(0, 0, 3, 1.2).difference(box(-0.1, 0.4, 0.2, 0.8))");
    EXPECT_TRUE(oldEdge->hidden);
}

TEST_F(ReferenceReassignTest, CableBoxesReplaceOldOnesAndRequestBars)
{
    for (bool reRange : {false, true}) {
        SCOPED_TRACE(reRange);
        // The Yes in the first pass sets this flag, so it has to be reset for the second pass to
        // ask again.
        GUI_AppointReference::instance().applyConfirmed = false;
        StrReferenceGraph d;
        // The symbol measures 0.2 by 0.2 about the centre (1.1, 0.5). The cut uses half of 0.086
        // to each side instead, so x runs from 1.1 - 0.043 = 1.057 to 1.143.
        file(d, 5, "XH", item(rect(1, 0.4f, 1.2f, 0.6f)));
        drawing = d;
        auto floor = makeFloor();
        Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
        auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
        SingleLine oldBox = closedLine(rect(2, 0.4f, 2.2f, 0.6f));
        oldBox.setKind(3);
        panel->outlineShape().addLine(oldBox);
        // An old cable box lives in three places: the panel's line of kind 3, the floor's results
        // of kind 7 and the region's list. The import has to deal with each, or the box would come
        // back or count twice.
        auto oldResult = std::make_shared<SearchResult>(7);
        floor->search->results[7].push_back(oldResult);
        region.result->cableBoxes.push_back(oldResult);
        answer({MessageBoxAnswer::Yes});
        apply(*floor, {false, false, reRange});
        EXPECT_TRUE(oldResult->hidden);
        const auto& lines = panel->outlineShape().lines;
        ASSERT_EQ(lines.size(), 2u);
        // The drawn symbol sized to its record ("Missed", 86 x 86 mm) about its centre.
        expectShapelyEqual(lines[1], "box(1.057, 0.457, 1.143, 0.543)");
        // The third option decides the bar refresh alone; the shape is refreshed either way
        // because the outline has changed.
        EXPECT_EQ(panel->barRefresh, reRange);
        EXPECT_TRUE(panel->shapeRefresh);
        EXPECT_EQ(region.result->cableBoxes.size(), 1u);
        // Cable boxes are always archived: the old (empty) list archives nothing.
        EXPECT_TRUE(floor->furtherReferenceDrawings.empty());
    }
}

TEST_F(ReferenceReassignTest, StiffenerLinesReplaceTheRegionsLines)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 1.2f));
    auto panel = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    // A line left from before. A final count of one shows that the import replaces the region's
    // list and does not add to it.
    region.result->stiffenerLines.push_back({{0, 0}, {1, 1}});
    // Two pieces of one line merge; a short piece and a line off the region are left out.
    file(drawing, 18, "BQ", item({{0.5f, 0.6f}, {1.5f, 0.6f}}, false));
    file(drawing, 18, "BQ", item({{1.5f, 0.6f}, {2.5f, 0.6f}}, false));
    // This piece is 0.2 long and touches no other, so it cannot grow by merging as the two above
    // do.
    file(drawing, 18, "BQ", item({{0.5f, 0.2f}, {0.7f, 0.2f}}, false));
    file(drawing, 18, "BQ", item({{5, 0.6f}, {6, 0.6f}}, false));
    answer({MessageBoxAnswer::Yes});
    apply(*floor, {false, false, false, false, false, true});
    ASSERT_EQ(region.result->stiffenerLines.size(), 1u);
    const auto& [a, b] = region.result->stiffenerLines[0];
    // The merged line may run either way, so the ends are compared by smallest and largest x.
    EXPECT_NEAR(std::min(a.x, b.x), 0.5f, 1e-5f);
    EXPECT_NEAR(std::max(a.x, b.x), 2.5f, 1e-5f);
    EXPECT_TRUE(panel->stiffenerLineRequest && panel->stiffenerRelayout && panel->barRefresh);
}

TEST_F(ReferenceReassignTest, OneConfirmationForSeveralFloors)
{
    // The floors are owned here, because `chosen` holds plain pointers.
    std::vector<std::shared_ptr<FloorLayer>> floors;
    std::vector<FloorLayer*> chosen;
    std::vector<std::shared_ptr<subPlate>> panels;
    for (int i = 0; i < 3; ++i) {
        floors.push_back(makeFloor());
        Region region = addRegion(*floors.back(), rect(0, 0, 3, 1.2f));
        panels.push_back(addPanel(*region.plate, rect(0, 0, 3, 1.2f)));
        chosen.push_back(floors.back().get());
    }
    file(drawing, 6, "ZSJ", item(rect(1, 0.4f, 1.2f, 0.6f)));
    // The first floor says No, the second Yes; the third is not asked.
    answer({MessageBoxAnswer::No, MessageBoxAnswer::Yes});
    // The flag must be reset when a new apply starts. If it were not, the first floor would be cut
    // without a question and the count of two would fail.
    GUI_AppointReference::instance().applyConfirmed = true;  // left over from an earlier apply
    GUI_AppointReference::instance().applyToFloors(chosen, drawing, {});
    EXPECT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(panels[0]->outlineShape().lines.size(), 1u);
    // A No holds for its own floor and the next one is asked again; a Yes carries over to the
    // floors that follow. Each cut adds one line to the outline.
    EXPECT_EQ(panels[1]->outlineShape().lines.size(), 2u);
    EXPECT_EQ(panels[2]->outlineShape().lines.size(), 2u);
    EXPECT_EQ(panels[2]->outlineShape().lines[1].kind, 4);
}

TEST_F(ReferenceReassignTest, SlabNamesNameThePanelsAndTheOldNamesAreArchived)
{
    auto floor = makeFloor();
    Region region = addRegion(*floor, rect(0, 0, 3, 2.4f));
    auto lower = addPanel(*region.plate, rect(0, 0, 3, 1.2f));
    auto upper = addPanel(*region.plate, rect(0, 0, 3, 1.2f), 0, 1.2f);
    auto oldNames = zel::TextBatch::create();
    // Filed by category and by layer, as an import would leave it, so the archiving has to take it
    // out of both.
    floor->mainReferenceDrawing->textCategories[4].push_back(oldNames);
    floor->mainReferenceDrawing->textLayerMap["OLD-NAMES"].push_back(oldNames);
    auto names = zel::TextBatch::create();
    names->addText()->setTextUtf8("B-7");
    // At z 2 the text lies in the upper panel, which covers z 1.2 to 2.4 of the region, and
    // outside the lower one, which ends at 1.2.
    names->snapshot()[0]->position = VORN::Vector3(1, 0, 2);
    drawing.textCategories[4].push_back(names);
    drawing.textLayerMap["NAMES"].push_back(names);
    answer({MessageBoxAnswer::Yes});
    apply(*floor);
    EXPECT_EQ(upper->name, "B-7");
    EXPECT_NE(lower->name, "B-7");
    // All options are off, yet the old names are archived: replacing names does not depend on any
    // of them.
    ASSERT_EQ(floor->furtherReferenceDrawings.size(), 1u);
    EXPECT_EQ(floor->furtherReferenceDrawings[0]->textLayerMap.count("OLD-NAMES"), 1u);
    EXPECT_EQ(floor->mainReferenceDrawing->textLayerMap.count("OLD-NAMES"), 0u);
    EXPECT_EQ(floor->mainReferenceDrawing->textCategories[4], std::vector<std::shared_ptr<zel::TextBatch>>{names});
}

}  // namespace
