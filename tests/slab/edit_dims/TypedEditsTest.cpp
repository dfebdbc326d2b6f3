// Values typed into a panel's live dimensions: stiffener, truss, lifting bar, opening and notch
// edits, each one undo step, and the refusals with their console messages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../pipeline/PipelineFixtures.h"
#include "foundation/LogBase.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WaterStopProperty2.h"
#include "layout/DimItem.h"
#include "model/CheckMarks.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "render/TextElement.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/TextBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

namespace zel {
namespace {

using pipeline::Vector3;

// Keeps each printed message as one string of level, colour and text, such as "2 FF000000 ...".
// Tests can then compare the whole list, which checks the number and order of messages along with
// their wording.
class TypedEditLog : public LogBase {
public:
    bool isVisible() const override { return true; }
    void show() override {}
    void hide() override {}
    void setProgress(float) override {}
    void print(const std::string& text, int level, const std::string& colour) override
    {
        lines.push_back(std::to_string(level) + " " + colour + " " + text);
    }
    std::vector<std::string> lines;
};

// A 3.0 x 0.8 panel with X and Z bottom bars.
class TypedEdits : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the fixture lets go of region and panel before
    // the log, the manager and the undo stack. Keep the panel declared after them.
    UndoStack stack;
    ObjectManager manager;
    TypedEditLog log;
    std::shared_ptr<subPlate> panel;
    std::shared_ptr<Plate> region;

    void SetUp() override
    {
        manager.reset();
        panel = pipeline::rectangle(3.0f, 0.8f);
        region = pipeline::inRegion(panel);
        auto& x = pipeline::group(*panel, panel->rxBars);
        // The bars lie 0.05 inside the panel's edges, unlike a bar placed on the edge itself.
        for (const float z : {0.05f, 0.4f, 0.75f})
            pipeline::xBar(x, z, 0.0f, 3.0f);
        auto& zb = pipeline::group(*panel, panel->rzBars);
        for (const float xx : {0.05f, 1.5f, 2.95f})
            pipeline::bar(zb, Vector3(xx, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0.8f));
    }
    void TearDown() override { manager.clear(); }

    void addOpening(int32_t kind, const std::vector<Vector3>& points)
    {
        SingleLine line;
        for (const Vector3& p : points)
            line.vertices.emplace_back(p);
        line.closed = true;
        line.kind = kind;
        panel->baseOutline.lines.push_back(line);
    }
    // Copies the positions of line j, so the result stays as it was when a later edit or undo
    // changes the line. The index is not checked.
    std::vector<Vector3> lineVertices(size_t j) const
    {
        std::vector<Vector3> out;
        for (const auto& v : panel->baseOutline.lines[j].vertices)
            out.push_back(v.position());
        return out;
    }
};

// Compares vertex by vertex, so the order counts: the same shape starting at another corner fails.
// Only x and z are compared. The size check is an ASSERT, which leaves this helper before the loop
// can read past the shorter list but does not end the calling test.
void expectVertices(const std::vector<Vector3>& got, const std::vector<Vector3>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << i;
        EXPECT_NEAR(got[i].z, want[i].z, 1e-4f) << i;
    }
}

// Corners run (x0, z0), (x1, z0), (x1, z1), (x0, z1). Expected shapes are built the same way, so
// an edit that moves or scales an opening has to keep its vertex order.
std::vector<Vector3> rect(float x0, float z0, float x1, float z1)
{
    return {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)};
}

// A dimension item from a to the moved end b, its length before the typed value given.
std::unique_ptr<DimItem> typedItem(const Vector3& a, const Vector3& b, float previous)
{
    // The item is set up as it stands after typing: the ends and currentLength already hold the
    // new value, and previousLength holds the old one. Ends 0.6 apart with previous 0.5 mean that
    // 0.5 was changed to 0.6, and 0.5 is what a refused edit must go back to.
    auto item = std::make_unique<DimItem>(nullptr, nullptr);
    item->start = a;
    item->end = b;
    item->currentLength = (b - a).length();
    item->previousLength = previous;
    return item;
}

// Every stiffener group moves its bar by the typed shift, and the move is one undo step (the
// edited group itself is recorded).
TEST_F(TypedEdits, StiffenerMoveOfEveryGroupUndoesAndRedoes)
{
    // Pointers to members let one loop run the same edit on four different fields of the panel.
    const std::vector<std::pair<const char*, RebarBatch* subPlate::*>> groups = {
        {"cxBars", &subPlate::cxBars},
        {"czBars", &subPlate::czBars},
        {"edgeStiffenerBars", &subPlate::edgeStiffenerBars},
        {"regionBars", &subPlate::regionBars},
    };
    for (const auto& [name, field] : groups) {
        SCOPED_TRACE(name);
        // A reference to the panel's own pointer, not a copy of it, so the group is set up in the
        // field that the loop is testing.
        RebarBatch*& slot = (*panel).*field;
        auto& g = pipeline::group(*panel, slot);
        auto bar = pipeline::xBar(g, 0.4f, 0.5f, 2.5f);
        panel->onStiffenerDimChanged(&g, 0, 0.1f, Vector3(0, 0, 0.1f));
        EXPECT_NEAR(bar->offset.z, 0.5f, 1e-5f);
        // The panel is the same in all four rounds, yet 1 is expected each time, so the value must
        // not add up over edits.
        EXPECT_EQ(panel->steps.dimensionsDirty, 1);
        EXPECT_TRUE(log.lines.empty());
        stack.undo();
        // The list is read again after undo instead of trusting the bar pointer from before. The
        // size check also catches an undo that puts back a second bar beside the moved one.
        const auto undone = g.copyRebarList(true);
        ASSERT_EQ(undone.size(), 1u);
        EXPECT_NEAR(undone[0]->offset.z, 0.4f, 1e-5f);
        stack.redo();
        EXPECT_NEAR(g.copyRebarList(true)[0]->offset.z, 0.5f, 1e-5f);
    }
}

// A lifting bar moves along the panel with its own undo group.
TEST_F(TypedEdits, LiftingBarMoveUndoesAndRedoes)
{
    auto& g = pipeline::group(*panel, panel->liftingBars);
    auto bar = pipeline::bar(g, Vector3(1.0f, 0, 0.4f), Vector3(0, 0, 0), Vector3(0, 0.1f, 0));
    // The typed value is a change, not a new position: 1.0 plus 1.5 gives 2.5, still within the
    // panel's length of 3.0.
    panel->onPointBarDimChanged(&g, 0, 1.5f, Vector3(1.5f, 0, 0));
    EXPECT_NEAR(bar->offset.x, 2.5f, 1e-5f);
    EXPECT_TRUE(log.lines.empty());
    stack.undo();
    // Read through the pointer taken before the edit, so undo has to restore this same bar object;
    // putting a replacement into the group would leave 2.5 here.
    EXPECT_NEAR(bar->offset.x, 1.0f, 1e-5f);
    stack.redo();
    EXPECT_NEAR(bar->offset.x, 2.5f, 1e-5f);
}

// Gives the z positions of the trusses not marked removed, in list order. A truss that an edit
// takes off the panel drops out of the result, so its size tells whether one was removed.
std::vector<float> trussZs(const RebarBatch* g)
{
    std::vector<float> out;
    for (const auto& t : g->copyWalkingList())
        if (!t->removed)
            out.push_back(t->getPosition().z);
    return out;
}

// One typed change to a row of X trusses: the index and highEnd flag bound to the dimension, the
// change in length, the shift as a vector, and the positions expected afterwards.
struct TrussMoveCase {
    const char* name;
    int32_t index;
    float len;
    Vector3 shift;
    bool highEnd;
    std::vector<float> expected;
};

TEST_F(TypedEdits, XTrussMovesUndoAndRedo)
{
    // The trusses start at 0.1, 0.3, 0.5 and 0.7. In the first row the gap between 0.3 and 0.5
    // grows by 0.1, so they go to 0.25 and 0.55. With highEnd false the same index 1 moves one
    // truss alone, by the full -0.05, from 0.3 to 0.25.
    const std::vector<TrussMoveCase> cases = {
        // The middle gap of four trusses: both of its trusses move by half the change.
        {"middle gap", 1, 0.1f, Vector3(0, 0, 0.1f), true, {0.1f, 0.25f, 0.55f, 0.7f}},
        {"first truss", 0, 0.05f, Vector3(0, 0, 0.05f), false, {0.15f, 0.3f, 0.5f, 0.7f}},
        {"middle truss bound low", 1, -0.05f, Vector3(0, 0, -0.05f), false, {0.1f, 0.25f, 0.5f, 0.7f}},
    };
    auto& g = pipeline::group(*panel, panel->trusses);
    for (const float z : {0.1f, 0.3f, 0.5f, 0.7f})
        pipeline::trussX(g, 0.05f, z, 2.9f);
    const std::vector<float> before = trussZs(&g);
    for (const TrussMoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        panel->onXTrussDimChanged(&g, c.index, c.len, c.shift, nullptr, c.highEnd);
        std::vector<float> got = trussZs(&g);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-4f) << i;
        // A typed move must mark the panel as edited by the user.
        EXPECT_EQ(panel->steps.userEdited, 1);
        stack.undo();
        got = trussZs(&g);
        ASSERT_EQ(got.size(), before.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], before[i], 1e-4f) << i;
        stack.redo();
        got = trussZs(&g);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-4f) << i;
        // This last undo puts the trusses back to their starting places, since the expected
        // positions of each row are counted from there.
        stack.undo();
    }
}

// The trusses before the one that would leave the panel keep their new places.
TEST_F(TypedEdits, XTrussLeavingPanelIsReported)
{
    auto& g = pipeline::group(*panel, panel->trusses);
    for (const float z : {0.2f, 0.6f})
        pipeline::trussX(g, 0.05f, z, 2.9f);
    // 0.6 plus 0.3 gives 0.9, past the panel's edge at 0.8, so the truss stays at 0.6 and one
    // message is printed.
    panel->onXTrussDimChanged(&g, 1, 0.3f, Vector3(0, 0, 0.3f));
    const std::vector<float> got = trussZs(&g);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0], 0.2f, 1e-4f);
    EXPECT_NEAR(got[1], 0.6f, 1e-4f);
    EXPECT_EQ(log.lines, std::vector<std::string>{"2 FF000000 无法将桁架钢筋修改至板外"});
}

TEST_F(TypedEdits, TrussEndTrimUndoesAndRedoes)
{
    auto& g = pipeline::group(*panel, panel->trusses);
    auto truss = pipeline::trussX(g, 0.05f, 0.4f, 2.9f);
    // Both helpers fetch the truss from the group at each call, so they read the path as it is
    // after the latest edit, undo or redo.
    const auto startX = [&] { return g.copyWalkingList()[0]->getPathPoints().front().first.x; };
    const auto length = [&] {
        const auto& path = g.copyWalkingList()[0]->getPathPoints();
        // A path entry pairs a start point with a length. The end of the truss is therefore the
        // last start plus the last length, and subtracting the first start gives the whole length.
        return path.back().first.x + path.back().second - path.front().first.x;
    };
    const float before = startX(), lengthBefore = length();
    panel->onXTrussEndDimChanged(&g, 0, 0.1f, Vector3(0.1f, 0, 0));
    const float trimmed = startX();
    EXPECT_NEAR(trimmed, before + 0.1f, 1e-4f);
    // The start moves by +0.1 and the length drops by 0.1, which together show that the far end
    // stays in place.
    EXPECT_NEAR(length(), lengthBefore - 0.1f, 1e-4f);
    stack.undo();
    EXPECT_NEAR(startX(), before, 1e-4f);
    stack.redo();
    EXPECT_NEAR(startX(), trimmed, 1e-4f);
}

TEST_F(TypedEdits, ZTrussMovedOutsideIsRemoved)
{
    auto& g = pipeline::group(*panel, panel->trusses);
    pipeline::trussZ(g, 1.0f, 0.05f, 0.7f);
    // 1.0 plus 2.5 gives 3.5, beyond the panel's length of 3.0. Unlike an X truss, which is
    // refused with a message, a Z truss is taken away silently, and undo brings it back.
    panel->onZTrussDimChanged(&g, 0, 2.5f, Vector3(2.5f, 0, 0));
    EXPECT_TRUE(trussZs(&g).empty());
    EXPECT_TRUE(log.lines.empty());
    stack.undo();
    EXPECT_EQ(trussZs(&g).size(), 1u);
}

TEST_F(TypedEdits, BoxOpeningMoveUndoesAndRedoes)
{
    addOpening(3, rect(1.0f, 0.3f, 1.2f, 0.5f));
    panel->onInsertHoleDimChanged(1, 0.1f, Vector3(0.1f, 0, 0));
    expectVertices(lineVertices(1), rect(1.1f, 0.3f, 1.3f, 0.5f));
    EXPECT_EQ(panel->regenerateRequested, 1);
    stack.undo();
    expectVertices(lineVertices(1), rect(1.0f, 0.3f, 1.2f, 0.5f));
    stack.redo();
    expectVertices(lineVertices(1), rect(1.1f, 0.3f, 1.3f, 0.5f));
}

// One typed change to a plain opening. The item's ends a and b tell the panel which distance was
// changed, so the same call can move the opening or resize it.
struct HoleEdgeCase {
    const char* name;
    Vector3 a, b;  // item ends after the typed value
    float previous, len;
    Vector3 shift;
    std::vector<Vector3> expected;
};

TEST_F(TypedEdits, PlainOpeningMovesAndResizesUndoAndRedo)
{
    const std::vector<Vector3> hole = rect(1.0f, 0.3f, 1.4f, 0.5f);
    // Widening takes 0.4 to 0.5, a factor of 1.25 about the centre x = 1.2, so the sides go to
    // 0.95 and 1.45. Deepening takes 0.2 to 0.25 about z = 0.4, giving 0.275 and 0.525. The other
    // axis stays as it was.
    const std::vector<HoleEdgeCase> cases = {
        // From the panel edge to the opening: the opening moves.
        {"move along x", Vector3(0, 0, 0.3f), Vector3(1.1f, 0, 0.3f), 1.0f, 0.1f, Vector3(0.1f, 0, 0),
         rect(1.1f, 0.3f, 1.5f, 0.5f)},
        // Across the opening's width: scaled about its centre along x only.
        {"widen", Vector3(1.0f, 0, 0.3f), Vector3(1.5f, 0, 0.3f), 0.4f, 0.1f, Vector3(0.1f, 0, 0),
         rect(0.95f, 0.3f, 1.45f, 0.5f)},
        {"deepen", Vector3(1.0f, 0, 0.3f), Vector3(1.0f, 0, 0.55f), 0.2f, 0.05f, Vector3(0, 0, 0.05f),
         rect(1.0f, 0.275f, 1.4f, 0.525f)},
    };
    addOpening(0, hole);
    for (const HoleEdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new item, so nothing that an edit does to its dimension reaches the
        // next case.
        auto item = typedItem(c.a, c.b, c.previous);
        panel->onHoleEdgeDimChanged(1, c.len, c.shift, item.get());
        expectVertices(lineVertices(1), c.expected);
        EXPECT_TRUE(log.lines.empty());
        stack.undo();
        expectVertices(lineVertices(1), hole);
        stack.redo();
        expectVertices(lineVertices(1), c.expected);
        // Leaves the opening in its first shape, from which the next case's numbers are worked
        // out.
        stack.undo();
    }
}

// A 24-gon: both axes and the arc values scale.
TEST_F(TypedEdits, CircularOpeningScalesBothAxes)
{
    std::vector<Vector3> circle;
    for (int i = 0; i < 24; ++i) {
        // The angles start half a step (7.5 degrees) off the axis, so no vertex lies straight left
        // or right of the centre and the polygon is a little narrower than 0.2.
        const float a = float(i) * float(M_PI) / 12 + float(M_PI) / 24;
        circle.emplace_back(1.5f + 0.1f * std::cos(a), 0, 0.4f + 0.1f * std::sin(a));
    }
    addOpening(0, circle);
    for (auto& v : panel->baseOutline.lines[1].vertices)
        v.arcValue = 0.1f;
    // The width between the outermost vertices is 0.2 times the cosine of 7.5 degrees, about
    // 0.1983. Using the plain diameter of 0.2 would give a slightly wrong scale factor.
    const float w = 0.2f * std::cos(float(M_PI) / 24);
    auto item = typedItem(Vector3(1.5f - w / 2, 0, 0.4f), Vector3(1.5f + w / 2 + 0.02f, 0, 0.4f), w);
    panel->onHoleEdgeDimChanged(1, 0.02f, Vector3(0.02f, 0, 0), item.get());
    // About 0.2183 / 0.1983 = 1.101. The shift points along x alone, yet z and the arc values must
    // grow by the same factor, or the circle would turn into an oval.
    const float f = (w + 0.02f) / w;
    std::vector<Vector3> want;
    for (const Vector3& p : circle)
        want.emplace_back(1.5f + (p.x - 1.5f) * f, 0, 0.4f + (p.z - 0.4f) * f);
    expectVertices(lineVertices(1), want);
    EXPECT_NEAR(panel->baseOutline.lines[1].vertices[0].arcValue, 0.1f * f, 1e-5f);
    stack.undo();
    expectVertices(lineVertices(1), circle);
}

// A notch cut into the edge z = 0.8 between x = 1.5 and 2.0, 0.2 deep.
class NotchEdits : public TypedEdits {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because it creates the panel whose outline is replaced
        // here. The bars and the region it made stay in place.
        TypedEdits::SetUp();
        SingleLine& edge = panel->baseOutline.lines.front();
        edge.vertices.clear();
        for (const Vector3& p : {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 0.8f), Vector3(2, 0, 0.8f),
                                 Vector3(2, 0, 0.6f), Vector3(1.5f, 0, 0.6f), Vector3(1.5f, 0, 0.8f),
                                 Vector3(0, 0, 0.8f)}) {
            SingleLine::Vertex v(p, 0);
            v.edgeFlags = 1;
            edge.vertices.push_back(v);
        }
        // Vertices 4, 5 and 6 are where the notch's three edges end: inwards, along the bottom and
        // back out. They carry a flag different from the 1 on the other vertices, and vertex 5
        // stands for the bottom edge in the edits below.
        for (const size_t i : {4u, 5u, 6u})
            edge.vertices[i].edgeFlags = 0x100;
    }
};

// One typed change to the notched outline. The vertex number names the edge that ends there, so 5
// is the edge from vertex 4 to vertex 5.
struct NotchCase {
    const char* name;
    int32_t vertex;
    Vector3 a, b;
    float previous, len;
    Vector3 shift;
    std::vector<Vector3> expected;  // vertices 3 to 6
};

TEST_F(NotchEdits, EdgeResizeAndRunMoveUndoAndRedo)
{
    const std::vector<Vector3> before = {Vector3(2, 0, 0.8f), Vector3(2, 0, 0.6f), Vector3(1.5f, 0, 0.6f),
                                         Vector3(1.5f, 0, 0.8f)};
    // Both rows pass vertex 5, and the item's ends make the difference. The first item runs from 0
    // to 1.6 with its middle at 0.8, so all four vertices move. The second runs from 2.0 to 1.4
    // with its middle at 1.7, inside the notch, so vertices 4 and 5 move by -0.1 while 3 and 6
    // stay and the sides become slanted.
    const std::vector<NotchCase> cases = {
        // A dimension whose middle lies outside the notch moves the whole notch.
        {"run move", 5, Vector3(0, 0, 0.6f), Vector3(1.6f, 0, 0.6f), 1.5f, 0.1f, Vector3(0.1f, 0, 0),
         {Vector3(2.1f, 0, 0.8f), Vector3(2.1f, 0, 0.6f), Vector3(1.6f, 0, 0.6f), Vector3(1.6f, 0, 0.8f)}},
        // The bottom edge of the notch: both of its vertices take the shift.
        {"edge resize", 5, Vector3(2.0f, 0, 0.6f), Vector3(1.4f, 0, 0.6f), 0.5f, 0.1f, Vector3(-0.1f, 0, 0),
         {Vector3(2, 0, 0.8f), Vector3(1.9f, 0, 0.6f), Vector3(1.4f, 0, 0.6f), Vector3(1.5f, 0, 0.8f)}},
    };
    const auto notch = [&] {
        const std::vector<Vector3> all = lineVertices(0);
        // The end is exclusive, so this picks vertices 3 to 6: the two corners on the panel's edge
        // and the two at the bottom of the notch.
        return std::vector<Vector3>(all.begin() + 3, all.begin() + 7);
    };
    for (const NotchCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = typedItem(c.a, c.b, c.previous);
        panel->onOutlineEdgeDimChanged(c.vertex, c.len, c.shift, item.get());
        expectVertices(notch(), c.expected);
        EXPECT_TRUE(log.lines.empty());
        // No opening was added in this test, so after the edit the notch in the outline has to be
        // what fills the list.
        EXPECT_FALSE(panel->holes.empty());
        stack.undo();
        expectVertices(notch(), before);
        stack.redo();
        expectVertices(notch(), c.expected);
        stack.undo();
    }
}

// Every refused edit reverts its dimension, prints its message and leaves no undo step.
TEST_F(NotchEdits, RefusalsPrintTheirMessagesAndChangeNothing)
{
    addOpening(3, rect(0.5f, 0.3f, 0.7f, 0.5f));
    addOpening(0, rect(1.0f, 0.1f, 1.3f, 0.3f));
    auto& stiff = pipeline::group(*panel, panel->edgeStiffenerBars);
    auto bar = pipeline::xBar(stiff, 0.4f, 0.5f, 2.5f);
    auto& rings = pipeline::group(*panel, panel->liftingBars);
    auto ring = pipeline::bar(rings, Vector3(1.0f, 0, 0.4f), Vector3(0, 0, 0), Vector3(0, 0.1f, 0));
    auto& points = pipeline::group(*panel, panel->liftPointBars);
    auto point = pipeline::bar(points, Vector3(2.5f, 0, 0.2f), Vector3(0, 0, 0), Vector3(0.28f, 0, 0));
    // One edit that must be refused. The call is kept as a function taking the item, so that
    // different handlers can share the same checks afterwards.
    struct Refusal {
        const char* name;
        Vector3 a, b;  // item ends after the typed value
        float previous;
        std::function<void(DimItem&)> edit;
        std::string message;
    };
    const Vector3 o(0, 0, 0), x6(0.6f, 0, 0);
    // The moves end outside the 3.0 by 0.8 panel: the stiffener at z = 0.9, the box at x = 3.0 to
    // 3.2, the ring at x = 6.0, the point bar at z = -0.1. The plain opening shrinks from 0.3 to 0
    // in one case. In another it grows from 0.2 to 0.4 about z = 0.2 and reaches z = 0, so
    // touching the panel's edge is already too far.
    const std::vector<Refusal> cases = {
        {"stiffener off the panel", o, x6, 0.5f,
         [&](DimItem& i) { panel->onStiffenerDimChanged(panel->edgeStiffenerBars, 0, 0.5f, Vector3(0, 0, 0.5f), &i); },
         "输入数据错误，不能将加强筋移到板外..."},
        {"box opening off the panel", o, x6, 0.5f,
         [&](DimItem& i) { panel->onInsertHoleDimChanged(1, 2.5f, Vector3(2.5f, 0, 0), &i); },
         "输入数据错误，无法将线盒或洞移出板的范围..."},
        {"plain opening moved off the panel", Vector3(0, 0, 0.1f), Vector3(3.0f, 0, 0.1f), 1.0f,
         [&](DimItem& i) { panel->onHoleEdgeDimChanged(2, 2.0f, Vector3(2.0f, 0, 0), &i); },
         "输入数据错误，无法将线盒或洞移出板的范围..."},
        {"plain opening of no size", Vector3(1.0f, 0, 0.1f), Vector3(1.0f, 0, 0.1f), 0.3f,
         [&](DimItem& i) { panel->onHoleEdgeDimChanged(2, -0.3f, Vector3(-0.3f, 0, 0), &i); },
         "输入数据错误，洞的尺寸过小..."},
        {"plain opening grown past the panel", Vector3(1.0f, 0, 0.1f), Vector3(1.0f, 0, 0.5f), 0.2f,
         [&](DimItem& i) { panel->onHoleEdgeDimChanged(2, 0.2f, Vector3(0, 0, 0.2f), &i); },
         "输入数据错误，洞超出了板的范围..."},
        {"notch moved past the panel", Vector3(0, 0, 0.6f), Vector3(3.5f, 0, 0.6f), 1.5f,
         [&](DimItem& i) { panel->onOutlineEdgeDimChanged(5, 2.0f, Vector3(2.0f, 0, 0), &i); },
         "输入数据错误，洞超出了板的范围或洞尺寸过小..."},
        {"lifting ring moved past the panel's end", o, x6, 1.0f,
         [&](DimItem& i) { panel->onPointBarDimChanged(panel->liftingBars, 0, 5.0f, Vector3(5.0f, 0, 0), &i); },
         "输入数据错误，不能将吊筋移到板外..."},
        {"lifting point bar moved across the panel's side", o, x6, 0.2f,
         [&](DimItem& i) { panel->onPointBarDimChanged(panel->liftPointBars, 0, -0.3f, Vector3(0, 0, -0.3f), &i); },
         "输入数据错误，不能将吊筋移到板外..."},
    };
    // A copy by value, so it keeps the outline and both openings as they were before the first
    // refused edit.
    const MultiLine outline = panel->baseOutline;
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the messages of earlier cases would pile up, and the check for exactly one
        // message would fail.
        log.lines.clear();
        auto item = typedItem(c.a, c.b, c.previous);
        c.edit(*item);
        EXPECT_EQ(log.lines, std::vector<std::string>{"2 FF000000 " + c.message});
        // The case of no size starts from an item whose ends coincide, so its old length of 0.3
        // cannot be restored by stretching the line between them.
        EXPECT_NEAR(item->length(), c.previous, 1e-5f);  // reverted
        EXPECT_TRUE(stack.activeRecords().empty());
        ASSERT_EQ(panel->baseOutline.lines.size(), outline.lines.size());
        // Compares every line and not just the edited one, so a refused edit that disturbs a
        // neighbouring opening is caught too.
        for (size_t j = 0; j < outline.lines.size(); ++j)
            expectVertices(lineVertices(j), [&] {
                std::vector<Vector3> v;
                for (const auto& p : outline.lines[j].vertices)
                    v.push_back(p.position());
                return v;
            }());
    }
    // The bars are checked once after the loop; a refused move that had shifted one for good would
    // still show here.
    EXPECT_NEAR(bar->offset.z, 0.4f, 1e-6f);
    EXPECT_NEAR(ring->offset.x, 1.0f, 1e-6f);
    EXPECT_NEAR(point->offset.z, 0.2f, 1e-6f);
}

// Two box openings and one sleeve opening: elements 6 and 7 name the boxes in line order, 8 the
// sleeve. A new cable-box name is kept (its record made); an unknown sleeve name is discarded.
TEST_F(TypedEdits, OpeningLabelsCommitNamesWithUndo)
{
    addOpening(3, rect(0.3f, 0.3f, 0.5f, 0.5f));
    addOpening(4, rect(1.0f, 0.3f, 1.2f, 0.5f));
    addOpening(3, rect(2.0f, 0.3f, 2.2f, 0.5f));
    // The sleeve name has to be in the library before it is typed, since a sleeve label accepts
    // known names only. The box name below is left out on purpose.
    getPropertyLibrary(kPropertyWaterStop).insertIfAbsent(std::make_shared<WaterStopProperty2>("ZSJ-typed-100"));
    ASSERT_TRUE(panel->labelBatch);
    panel->ensureLabelElements();
    const auto elements = panel->labelBatch->snapshot();
    ASSERT_GE(elements.size(), 9u);
    // Writes the text as typing would and then calls the handler directly, without going through
    // the label batch's events.
    const auto commit = [&](size_t e, const std::string& text, bool box) {
        elements[e]->text = VORN::UTFString(text);
        box ? panel->onBoxLabelCommitted(elements[e].get()) : panel->onSleeveLabelCommitted(elements[e].get());
    };

    commit(7, "HX-typed-86", true);
    EXPECT_EQ(panel->baseOutline.lines[3].refName, "HX-typed-86");
    EXPECT_EQ(panel->baseOutline.lines[1].refName, "");
    EXPECT_EQ(elements[7]->text.asUTF8(), "HX-typed-86");
    EXPECT_FALSE(getPropertyLibrary(kPropertyCableBox).findNamesContaining("HX-typed-86").empty());
    stack.undo();
    EXPECT_EQ(panel->baseOutline.lines[3].refName, "");
    stack.redo();
    EXPECT_EQ(panel->baseOutline.lines[3].refName, "HX-typed-86");

    commit(8, "nothing-like-this", false);
    EXPECT_EQ(panel->baseOutline.lines[2].refName2, "");
    // A refused name is replaced by the label's former text: "ZSJ" while the sleeve has no name,
    // and the accepted name once it has one, as checked further down.
    EXPECT_EQ(elements[8]->text.asUTF8(), "ZSJ");
    commit(8, "ZSJ-typed-100", false);
    EXPECT_EQ(panel->baseOutline.lines[2].refName2, "ZSJ-typed-100");
    commit(8, "nothing-like-this", false);
    EXPECT_EQ(elements[8]->text.asUTF8(), "ZSJ-typed-100");
    // A box handler on the sleeve's element names nothing.
    commit(8, "HX-typed-87", true);
    EXPECT_EQ(panel->baseOutline.lines[2].refName, "");
    EXPECT_EQ(panel->baseOutline.lines[2].refName2, "ZSJ-typed-100");
}

// The opening labels reach their handlers through the events of the label batch: a committed
// edit names the opening of the element's place, boxes first; when an opening goes the elements
// are bound again, so the same element may speak for a sleeve.
TEST_F(TypedEdits, OpeningLabelEventsFollowTheOpeningsOrder)
{
    addOpening(3, rect(0.3f, 0.3f, 0.5f, 0.5f));
    addOpening(4, rect(1.0f, 0.3f, 1.2f, 0.5f));
    addOpening(3, rect(2.0f, 0.3f, 2.2f, 0.5f));
    getPropertyLibrary(kPropertyWaterStop).insertIfAbsent(std::make_shared<WaterStopProperty2>("ZSJ-event-100"));
    ASSERT_TRUE(panel->labelBatch);
    panel->ensureLabelElements();
    const auto elements = panel->labelBatch->snapshot();
    ASSERT_GE(elements.size(), 9u);
    // Fires the event on the element itself, so the edit arrives only if the label batch has bound
    // a handler to it.
    const auto commit = [&](size_t e, const std::string& text) {
        elements[e]->text = VORN::UTFString(text);
        elements[e]->fireEvent(kEventEditCommitted);
    };
    // One handler of each event per opening label, none on the fixed elements 3 to 5.
    for (size_t e = 6; e < 9; ++e)
        for (const int event : {kEventEditStarted, kEventEditCommitted, kEventTextChanged})
            EXPECT_EQ(panel->labelBatch->findHandlers(elements[e].get(), event).size(), 1u) << e << " " << event;
    for (size_t e = 3; e < 6; ++e)
        EXPECT_FALSE(panel->labelBatch->hasSponsor(elements[e].get())) << e;

    // refName holds a box opening's name and refName2 a sleeve's, so the field that changes shows
    // which kind of handler answered.
    commit(6, "HX-event-86");
    EXPECT_EQ(panel->baseOutline.lines[1].refName, "HX-event-86");
    commit(8, "ZSJ-event-100");
    EXPECT_EQ(panel->baseOutline.lines[2].refName2, "ZSJ-event-100");
    // Rewritten by the panel itself: the guard keeps the handlers away.
    panel->labelUpdateGuard = 1;
    commit(6, "HX-event-87");
    panel->labelUpdateGuard = 0;
    EXPECT_EQ(panel->baseOutline.lines[1].refName, "HX-event-86");

    // The first box goes: element 6 names the remaining box, element 7 the sleeve.
    panel->baseOutline.lines.erase(panel->baseOutline.lines.begin() + 1);
    panel->ensureLabelElements();
    commit(7, "ZSJ-event-100");
    EXPECT_EQ(panel->baseOutline.lines[1].refName2, "ZSJ-event-100");
    // Shows that the box handler element 7 had before is gone; otherwise the sleeve would have
    // received a box name as well.
    EXPECT_EQ(panel->baseOutline.lines[1].refName, "");
    commit(6, "HX-event-88");
    EXPECT_EQ(panel->baseOutline.lines[2].refName, "HX-event-88");
}

// The check-mark marker (element 2): a click offers the kinds held, a chosen kind shows its
// boxes, "隐藏提示" hides them; the marker keeps its text.
TEST_F(TypedEdits, CheckMarkerOffersTheKindsAndShowsTheChosenOne)
{
    // Kind 64 is added before kind 2, yet the menu must list 2 first, so its order does not follow
    // the order of adding. The entry for hiding comes last.
    addCheckMarkBox(*panel, 64, {Vector3(0, 0, 0), Vector3(1, 0.1f, 1)});
    addCheckMarkBox(*panel, 2, {Vector3(0.2f, 0, 0.2f), Vector3(0.4f, 0.1f, 0.4f)});
    ASSERT_TRUE(panel->labelBatch);
    panel->ensureLabelElements();
    const auto elements = panel->labelBatch->snapshot();
    ASSERT_GE(elements.size(), 3u);
    TextElement& marker = *elements[2];
    for (const int event : {kEventEditStarted, kEventEditCommitted})
        EXPECT_EQ(panel->labelBatch->findHandlers(&marker, event).size(), 1u) << event;
    EXPECT_EQ(checkMarkMenu(*panel), (std::vector<std::string>{checkMarkText(2), checkMarkText(64), kHideCheckMarks}));
    // Editing started offers that list (the pop-up needs the program's drop list: no list here).
    marker.fireEvent(kEventEditStarted);

    marker.text = VORN::UTFString(checkMarkText(64));
    marker.fireEvent(kEventEditCommitted);
    // The chosen kind and its panel are read through functions that take no panel, so one choice
    // is held for the whole program and not one for each panel.
    EXPECT_EQ(checkMarkTarget(), panel.get());
    EXPECT_EQ(checkMarkKind(), 64);
    // The chosen text is only a command: the handler puts "(*)" back, so the marker looks the same
    // after each choice.
    EXPECT_EQ(marker.text.asUTF8(), "(*)");
    marker.text = VORN::UTFString(kHideCheckMarks);
    marker.fireEvent(kEventEditCommitted);
    // Kind 0 means that no check marks are shown.
    EXPECT_EQ(checkMarkKind(), 0);
    EXPECT_EQ(marker.text.asUTF8(), "(*)");
}

// Without trusses along X every Z truss end edit is applied; with two X trusses the end
// dimension bound at the high end of the middle gap changes nothing.
TEST_F(TypedEdits, ZTrussEndTrims)
{
    auto& g = pipeline::group(*panel, panel->trusses);
    pipeline::trussZ(g, 1.0f, 0.05f, 0.7f);
    // Adds the last segment's length to its start, which gives the far end of the truss in z.
    const auto endZ = [&](size_t i) {
        const auto& path = g.copyWalkingList()[i]->pathZ;
        return path.back().first.z + path.back().second;
    };
    const float before = endZ(0);
    // The change in length is +0.1 but the shift is -0.1: the distance to the truss end grows, so
    // the truss itself gets shorter. The call reaches truss 0 with 0x100 in its index and trims
    // the far end, even though highEnd is true, as there are no X trusses here.
    panel->onZTrussEndDimChanged(&g, 0x100, 0.1f, Vector3(0, 0, -0.1f), nullptr, true);
    EXPECT_NEAR(endZ(0), before - 0.1f, 1e-4f);
    stack.undo();
    EXPECT_NEAR(endZ(0), before, 1e-4f);
    stack.redo();
    EXPECT_NEAR(endZ(0), before - 0.1f, 1e-4f);
}

TEST_F(TypedEdits, ZTrussEndAtMiddleGapOfXTrussesIsKept)
{
    auto& g = pipeline::group(*panel, panel->trusses);
    for (const float z : {0.2f, 0.6f})
        pipeline::trussX(g, 0.05f, z, 2.9f);
    const auto startX = [&] { return g.copyWalkingList()[0]->getPathPoints().front().first.x; };
    const float before = startX();
    // With two X trusses the middle gap is the one after truss 0, so index 0 with highEnd true is
    // the case that must do nothing.
    panel->onZTrussEndDimChanged(&g, 0, 0.1f, Vector3(0.1f, 0, 0), nullptr, true);
    EXPECT_NEAR(startX(), before, 1e-5f);
    // The same call with highEnd false does trim the start, which shows that the flag alone held
    // the first one back.
    panel->onZTrussEndDimChanged(&g, 0, 0.1f, Vector3(0.1f, 0, 0), nullptr, false);
    EXPECT_NEAR(startX(), before + 0.1f, 1e-4f);
}

// A Z truss moved inside the panel is laid again; the X truss is trimmed at its start by the change.
TEST_F(TypedEdits, ZTrussMoveTrimsXTrussUndoesAndRedoes)
{
    auto& g = pipeline::group(*panel, panel->trusses);
    pipeline::trussX(g, 0.05f, 0.4f, 2.9f);
    pipeline::trussZ(g, 0.3f, 0.05f, 0.7f);
    // Takes the X truss's start and the Z truss's position together. The trusses were added in
    // that order, so they are list entries 0 and 1.
    const auto state = [&] {
        const auto list = g.copyWalkingList();
        return std::pair<float, float>(list[0]->getPathPoints().front().first.x, list[1]->getPosition().x);
    };
    const auto before = state();
    // Index 1 is the Z truss, which goes from 0.3 to 0.4. Nothing in the call names the X truss,
    // so its trimmed start comes from the panel's own handling, and a single undo has to restore
    // both.
    panel->onZTrussDimChanged(&g, 1, 0.1f, Vector3(0.1f, 0, 0));
    const auto moved = state();
    EXPECT_NEAR(moved.first, before.first + 0.1f, 1e-4f);
    EXPECT_NEAR(moved.second, 0.4f, 1e-4f);
    stack.undo();
    EXPECT_NEAR(state().first, before.first, 1e-4f);
    EXPECT_NEAR(state().second, before.second, 1e-4f);
    stack.redo();
    EXPECT_NEAR(state().first, moved.first, 1e-4f);
    EXPECT_NEAR(state().second, moved.second, 1e-4f);
}

}  // namespace
}  // namespace zel
