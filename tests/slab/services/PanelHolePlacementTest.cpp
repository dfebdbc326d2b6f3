// Placing holes in a slab panel: the refusals with their console texts, holes inside the panel,
// holes that cut the edge (and polygon holes fitted to the edge they touch), the truss distance
// of PK3 panels and the trimming bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PanelFixtures.h"
#include "RecordingConsole.h"
#include "model/UndoBase.h"
#include "rebar/walkingReinforcement.h"
#include "model/UndoStack.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Has to equal the cover of a default plateSetting, since the panels here never set one; the
// limits and edge values below are built on it.
constexpr float kCover = 0.015f;

// The vertices lie at y = 0.2, off the panel's plane, so that the tests can see the placement
// bring them down to y = 0. They run in the same order as the fixture's boundary.
SingleLine rectangleHole(float x0, float x1, float z0, float z1)
{
    SingleLine line;
    for (const Vector3& p : {Vector3(x0, 0.2f, z0), Vector3(x1, 0.2f, z0), Vector3(x1, 0.2f, z1), Vector3(x0, 0.2f, z1)})
        line.vertices.push_back(SingleLine::Vertex(p, 0));
    line.closed = true;
    return line;
}

SingleLine reversed(SingleLine line)
{
    std::reverse(line.vertices.begin(), line.vertices.end());
    return line;
}

// Four quarter points, each carrying -r where the straight-sided loops carry 0. They run in the
// same direction as rectangleHole.
SingleLine circleHole(float x, float z, float r)
{
    SingleLine line;
    for (const Vector3& p : {Vector3(x - r, 0, z), Vector3(x, 0, z - r), Vector3(x + r, 0, z), Vector3(x, 0, z + r)})
        line.vertices.push_back(SingleLine::Vertex(p, -r));
    line.closed = true;
    return line;
}

// Shoelace sum in x and z, kept in double; the absolute value makes it independent of the vertex
// order. Edges count as straight, so it does not suit circleHole.
float areaXZ(const SingleLine& line)
{
    double twice = 0;
    const auto& v = line.vertices;
    for (size_t i = 0; i < v.size(); ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % v.size()];
        twice += double(a.x) * b.z - double(b.x) * a.z;
    }
    return float(std::fabs(twice) / 2);
}

// Compares the whole flag value, not single bits, so an edge with further bits set is not counted.
int countEdges(const SingleLine& line, int32_t flags)
{
    int n = 0;
    for (const auto& v : line.vertices)
        n += v.edgeFlags == flags ? 1 : 0;
    return n;
}

}  // namespace

TEST(PanelHolePlacement, RefusalsLeaveThePanelUnchanged)
{
    struct Case {
        const char* what;
        SingleLine hole;
        int32_t shape;
        const char* message;
    };
    const float r = 0.1f;
    // The circle's centre is at z = 0.114, so its lowest point is 0.014 from the edge, just under
    // the cover of 0.015. The second hole starts at x = 3.5, beyond the length of 3.0. The third
    // runs from z = -0.1 to 1.3 over the whole width of 1.2 and would leave pieces at x 0 to 1.0
    // and 1.4 to 3.0.
    const Case cases[] = {
        {"circle within the cover of an edge", circleHole(1.5f, r + kCover - 0.001f, r), 1,
         "圆洞不能超出板边或者离板边小于保护层厚度，请重新选取位置......"},
        {"hole outside the panel", rectangleHole(3.5f, 3.8f, 0.2f, 0.5f), 0, "洞口超出板边，请重新选取位置......"},
        {"hole that would cut the panel in two", rectangleHole(1.0f, 1.4f, -0.1f, 1.3f), 0,
         "洞口会把板分成几块，请重新选取位置......"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RecordingConsole console;
        auto panel = testpanel::rectangle(3.0f, 1.2f);
        const SingleLine before = panel->baseOutline.lines[0];
        UndoBase* group = nullptr;
        // Cleared after the panel is built, so a value of 0 at the end shows that the refused
        // placement asked for no regeneration.
        panel->regenerateRequested = 0;
        panel->placeHole(group, c.hole, 0, c.shape);
        ASSERT_EQ(panel->baseOutline.lines.size(), 1u);
        EXPECT_EQ(panel->baseOutline.lines[0].vertices.size(), before.vertices.size());
        // The group is passed by reference; still null here, it shows that a refusal comes before
        // any undo record is made.
        EXPECT_EQ(group, nullptr);
        EXPECT_EQ(panel->regenerateRequested, 0);
        // Has to stop the test on failure, because back() below needs at least one recorded line.
        ASSERT_EQ(console.count(2), 1);
        EXPECT_EQ(console.lines.back().text, c.message);
        EXPECT_EQ(console.lines.back().colour, "FF000000");
    }
}

TEST(PanelHolePlacement, HolesInsideBecomeOutlineLines)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    struct Case {
        const char* what;
        SingleLine hole;
        int32_t kindFlag, shape;
        int32_t edgeFlags;
    };
    const float r = 0.1f;
    // The circle's lowest point is now 0.016 from the edge, just over the cover of 0.015, which
    // together with the refused circle at 0.014 pins the limit from both sides.
    const Case cases[] = {
        {"circle just clear of the cover", circleHole(1.5f, r + kCover + 0.001f, r), 0, 1, 256},
        {"polygon hole of the first type", rectangleHole(1.0f, 1.2f, 0.4f, 0.6f), 1, 0, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RecordingConsole console;
        auto panel = testpanel::rectangle(3.0f, 1.2f);
        UndoBase* group = nullptr;
        panel->placeHole(group, c.hole, c.kindFlag, c.shape);
        EXPECT_EQ(console.count(2), 0);
        ASSERT_EQ(panel->baseOutline.lines.size(), 2u);
        const SingleLine& line = panel->baseOutline.lines[1];
        // The stored kind is one above the flag passed in: 0 gives 1 and 1 gives 2.
        EXPECT_EQ(line.kind, c.kindFlag + 1);
        EXPECT_TRUE(line.closed);
        for (const auto& v : line.vertices) {
            EXPECT_EQ(v.edgeFlags, c.edgeFlags);
            // Inside the panel both kinds of hole carry minus the cover on their edges; for a
            // notch, the next test expects 0 with the first type.
            EXPECT_FLOAT_EQ(v.edgeValue, -kCover);
            EXPECT_FLOAT_EQ(v.y, 0.0f);
        }
        // An inside hole is added as a line of its own and must leave the four boundary vertices
        // alone.
        EXPECT_EQ(panel->baseOutline.lines[0].vertices.size(), 4u);
        EXPECT_EQ(panel->regenerateRequested, 1);
        EXPECT_EQ(panel->steps.userEdited, 1);
    }
}

TEST(PanelHolePlacement, HoleCuttingTheEdgeMakesANotch)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    struct Case {
        const char* what;
        SingleLine hole;
        int32_t kindFlag;
        int32_t cutFlags;
        float cutOffset;
    };
    // All four cases must end in the same notch, x 1.0 to 1.4 and z 0 to 0.3. A hole edge lying
    // exactly on the panel edge has to give the same result as one that reaches over it, in either
    // vertex order.
    const Case cases[] = {
        {"hole reaching over the edge", rectangleHole(1.0f, 1.4f, -0.1f, 0.3f), 0, 256, -kCover},
        {"hole of the first type", rectangleHole(1.0f, 1.4f, -0.1f, 0.3f), 1, 1024, 0.0f},
        {"hole edge lying on the panel edge is pushed out first", rectangleHole(1.0f, 1.4f, 0.0f, 0.3f), 0, 256,
         -kCover},
        {"the same with the hole's vertices in the other order", reversed(rectangleHole(1.0f, 1.4f, 0.0f, 0.3f)), 0,
         256, -kCover},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RecordingConsole console;
        auto panel = testpanel::rectangle(3.0f, 1.2f);
        UndoBase* group = nullptr;
        panel->placeHole(group, c.hole, c.kindFlag, 0);
        EXPECT_EQ(console.count(2), 0);
        ASSERT_EQ(panel->baseOutline.lines.size(), 1u);
        const SingleLine& boundary = panel->baseOutline.lines[0];
        ASSERT_EQ(boundary.vertices.size(), 8u);
        // The notch has three new edges, two sides and its bottom. The panel edge it cuts falls
        // into two pieces, which with the three untouched edges makes the five old ones, eight in
        // all.
        EXPECT_EQ(countEdges(boundary, c.cutFlags), 3);
        EXPECT_EQ(countEdges(boundary, 1), 5);  // the old edges keep their data
        for (const auto& v : boundary.vertices) {
            EXPECT_GE(v.z, -1e-5f);  // nothing of the hole stays outside the panel
            if (v.edgeFlags == c.cutFlags) {
                EXPECT_FLOAT_EQ(v.edgeValue, c.cutOffset);
            }
        }
        // 3.6 less a notch of 0.12 leaves 3.48; the part of the hole beyond the edge must not be
        // subtracted.
        EXPECT_NEAR(areaXZ(boundary), 3.0f * 1.2f - 0.4f * 0.3f, 1e-4f);
    }
}

TEST(PanelHolePlacement, PkHolesKeepClearOfTrussesAndTrimBySize)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    plateSetting s;
    s.slabType = 1;
    const float w = lookupWalkingWidth(9, nullptr, false);
    // The least distance from the truss line to the hole's centre: half the hole's depth of 0.1,
    // the cover, and half the truss width. It holds just for the two cases of that depth, which
    // sit 0.001 on either side of it.
    const float limit = 0.05f + kCover + w / 2;
    struct Case {
        const char* what;
        float width, depth, centreZ;
        bool accepted, trimmed;
    };
    // A truss runs along X at z = 0.3.
    const Case cases[] = {
        {"too close to the truss", 0.1f, 0.1f, 0.3f + limit - 0.001f, false, false},
        {"clear of the truss, trimmed", 0.1f, 0.1f, 0.3f + limit + 0.001f, true, true},
        {"0.1 x 0.2 is trimmed", 0.1f, 0.2f, 0.8f, true, true},
        {"0.15 x 0.2 is not", 0.15f, 0.2f, 0.8f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RecordingConsole console;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        panel->placeTrussBar(nullptr, Vector3(1.5f, 0, 0.3f));
        // Without a truss in place the distance rule would have nothing to measure against, and
        // the refusal below would fail for the wrong reason.
        ASSERT_EQ(panel->trusses->copyWalkingList().size(), 1u);
        // Trimming bars go beside the bottom bars an opening cuts.
        testpanel::bottomBarGrid(*panel, 3.0f, 1.2f, 0.1f, 0.05f);
        UndoBase* group = nullptr;
        panel->placeHole(group, rectangleHole(1.0f, 1.0f + c.width, c.centreZ - c.depth / 2, c.centreZ + c.depth / 2), 0,
                         0);
        EXPECT_EQ(panel->baseOutline.lines.size(), c.accepted ? 2u : 1u);
        if (!c.accepted) {
            ASSERT_EQ(console.count(2), 1);
            EXPECT_EQ(console.lines.back().text, "洞口距桁架太近，请重新选取位置......");
        }
        // The group may be missing or merely empty; both count as not trimmed. The grid has a bar
        // at x = 1.05, inside every hole here, so an accepted hole without trimming bars is due to
        // its size and not to missing the bars.
        const bool trimmed = panel->cxBars && !panel->cxBars->copyRebarList(false).empty();
        EXPECT_EQ(trimmed, c.trimmed);
    }
}

TEST(PanelHolePlacement, TrimmingBarsFromTheMinimumHoleSize)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    // Both sizes cut the bars at x = 1.1 and at z = 0.5 and 0.7, so the size alone decides whether
    // trimming bars are placed; 0.3 itself already gets them.
    for (const float size : {0.29f, 0.3f}) {
        SCOPED_TRACE(size);
        auto panel = testpanel::rectangle(3.0f, 1.2f);
        testpanel::bottomBarGrid(*panel, 3.0f, 1.2f, 0.2f, 0.1f);
        UndoBase* group = nullptr;
        panel->placeHole(group, rectangleHole(1.0f, 1.0f + size, 0.45f, 0.45f + size), 0, 0);
        ASSERT_EQ(panel->baseOutline.lines.size(), 2u);
        if (size < 0.3f) {
            // The placement's undo record makes the opening-bar groups; they stay empty.
            EXPECT_TRUE(!panel->cxBars || panel->cxBars->copyRebarList(false).empty());
            EXPECT_TRUE(!panel->czBars || panel->czBars->copyRebarList(false).empty());
            continue;
        }
        ASSERT_TRUE(panel->cxBars && panel->czBars);
        // Two stiffeners on each side of the hole along X and along Z.
        const auto x = panel->cxBars->copyRebarList(false), z = panel->czBars->copyRebarList(false);
        ASSERT_EQ(x.size(), 4u);
        ASSERT_EQ(z.size(), 4u);
        EXPECT_EQ(panel->steps.barHeightsDirty, 1);
    }
}
