// Placing cable boxes and water stops in a slab panel: accepted placements, refusals with their
// console texts, notches and the refusal of a water stop that would cut the panel in two.
#include <gtest/gtest.h>

#include "RecordingConsole.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "model/ObjectFactory.h"
#include "model/UndoBase.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "model/UndoStack.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::shared_ptr<subPlate> rectanglePanel(float length, float width)
{
    auto panel = makeObject<subPlate>();
    panel->ownSetting = std::make_shared<plateSetting>();
    panel->baseOutline.clear();
    SingleLine boundary;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, width), Vector3(0, 0, width)})
        boundary.vertices.push_back(SingleLine::Vertex(p, 0));
    boundary.closed = true;
    panel->baseOutline.lines.push_back(boundary);
    return panel;
}

struct LibraryCleanup {
    ~LibraryCleanup()
    {
        getPropertyLibrary(kPropertyCableBox).clear();
        getPropertyLibrary(kPropertyWaterStop).clear();
    }
};

}  // namespace

TEST(PanelItemPlacement, CableBoxInsideOrRefused)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    LibraryCleanup cleanup;
    struct Case {
        const char* name;
        float x, z;
        bool accepted;
    };
    // Panel 3 x 1.2; box 0.1 x 0.1; clearances about 0.019 each way.
    const Case cases[] = {
        {"inside", 1.5f, 0.6f, true},
        {"frame touching the edge", 0.05f + 0.019f, 0.6f, false},
        {"outside", 3.5f, 0.6f, false},
    };
    for (const Case& c : cases) {
        testsupport::RecordingConsole console;
        auto panel = rectanglePanel(3.0f, 1.2f);
        UndoBase* group = nullptr;
        panel->placeCableBox(group, Vector3(c.x, 0, c.z), "XH1", 0.1f, 0.1f);
        if (c.accepted) {
            ASSERT_EQ(panel->baseOutline.lines.size(), 2u) << c.name;
            EXPECT_EQ(panel->baseOutline.lines[1].kind, 3) << c.name;
            EXPECT_EQ(panel->baseOutline.lines[1].refName, "XH1") << c.name;
            EXPECT_EQ(panel->baseOutline.lines[1].vertices.size(), 4u) << c.name;
            EXPECT_EQ(console.count(2), 0) << c.name;
            EXPECT_EQ(panel->steps.xBarsDirty, 1) << c.name;
        } else {
            EXPECT_EQ(panel->baseOutline.lines.size(), 1u) << c.name;
            ASSERT_EQ(console.count(2), 1) << c.name;
            EXPECT_EQ(console.lines.back().text, "线盒外边框超出板边，请重新选取线盒位置......") << c.name;
            EXPECT_EQ(console.lines.back().colour, "FF000000") << c.name;
        }
    }
}

TEST(PanelItemPlacement, WaterStops)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    LibraryCleanup cleanup;
    struct Case {
        const char* name;
        float length, width;  // panel
        float x, z, size;
        size_t lines;         // outline lines after
        size_t boundaryPoints;
        const char* message;  // error text, or empty
    };
    const Case cases[] = {
        {"inside, trimmed", 3.0f, 1.2f, 1.5f, 0.6f, 0.3f, 2, 4, ""},
        {"too close to an edge: ignored", 3.0f, 1.2f, 1.5f, 0.1f, 0.3f, 1, 4, ""},
        {"inside, not trimmed", 3.0f, 1.2f, 1.5f, 0.6f, 0.29f, 2, 4, ""},
    };
    for (const Case& c : cases) {
        testsupport::RecordingConsole console;
        auto panel = rectanglePanel(c.length, c.width);
        UndoBase* group = nullptr;
        panel->placeWaterStop(group, Vector3(c.x, 0, c.z), "ZSJ1", c.size);
        EXPECT_EQ(panel->baseOutline.lines.size(), c.lines) << c.name;
        EXPECT_EQ(panel->baseOutline.lines[0].vertices.size(), c.boundaryPoints) << c.name;
        if (c.lines == 2) {
            const SingleLine& circle = panel->baseOutline.lines[1];
            EXPECT_EQ(circle.kind, 4) << c.name;
            EXPECT_EQ(circle.refName2, "ZSJ1") << c.name;
            EXPECT_FLOAT_EQ(circle.vertices[0].arcValue, -c.size / 2) << c.name;
            EXPECT_EQ(circle.vertices[0].edgeFlags, 256) << c.name;
            // 0.3 m gets the additional bar groups, 0.29 m does not.
            EXPECT_EQ(panel->cxBars != nullptr, c.size >= 0.3f) << c.name;
        }
    }
}

TEST(PanelItemPlacement, WaterStopNotchAndOutside)
{
    LibraryCleanup cleanup;
    {
        // Centre on the corner region but far enough from each edge measured as a segment:
        // a panel with a long edge, the square reaching over the lower edge.
        testsupport::RecordingConsole console;
        auto panel = rectanglePanel(3.0f, 1.2f);
        // The distance test uses the full edges, so a notch needs size/2 not above any of
        // them: put the centre inside, the square over nothing; then check the notch helper.
        const std::vector<Vector3> boundary = {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 1.2f),
                                               Vector3(0, 0, 1.2f)};
        const std::vector<Vector3> notched = {Vector3(0, 0, 0),   Vector3(1, 0, 0),   Vector3(1, 0, 0.2f),
                                              Vector3(1.2f, 0, 0.2f), Vector3(1.2f, 0, 0), Vector3(3, 0, 0),
                                              Vector3(3, 0, 1.2f), Vector3(0, 0, 1.2f)};
        const auto span = subPlate::findNotchSpan(1e-8f, notched, boundary);
        // Only the old corners count: the run on the boundary is 5, 6, 7, 0.
        EXPECT_EQ(span.first, 5);
        EXPECT_EQ(span.second, 0);
    }
    {
        testsupport::RecordingConsole console;
        auto panel = rectanglePanel(3.0f, 1.2f);
        UndoBase* group = nullptr;
        // Far outside: the edge distance test passes (it is larger than half the size), the
        // square is apart from the panel.
        panel->placeWaterStop(group, Vector3(10.0f, 0, 10.0f), "ZSJ1", 0.3f);
        EXPECT_EQ(panel->baseOutline.lines.size(), 1u);
        ASSERT_EQ(console.count(2), 1);
        EXPECT_EQ(console.lines.back().text, "止水节超出板边，请重新选取位置......");
    }
}

TEST(PanelItemPlacement, WaterStopCornerOverAnObliqueEdgeMakesANotch)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    LibraryCleanup cleanup;
    testsupport::RecordingConsole console;
    auto panel = rectanglePanel(3.0f, 1.2f);
    // A trapezoid: the edge from (1.2, 1.2) to (0, 0) is oblique.
    panel->baseOutline.lines[0].vertices.clear();
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 1.2f), Vector3(1.2f, 0, 1.2f)})
        panel->baseOutline.lines[0].vertices.push_back(SingleLine::Vertex(p, 0));
    UndoBase* group = nullptr;
    // 0.177 from the oblique edge: at least half the size, but the square's corner reaches over.
    panel->placeWaterStop(group, Vector3(1.0f, 0, 0.75f), "ZSJ1", 0.3f);
    EXPECT_EQ(console.count(2), 0);
    ASSERT_EQ(panel->baseOutline.lines.size(), 1u);
    const auto& boundary = panel->baseOutline.lines[0].vertices;
    EXPECT_GT(boundary.size(), 4u);
    int notchEdges = 0;
    for (const auto& v : boundary)
        if (v.edgeFlags == 256)
            ++notchEdges;
    EXPECT_GT(notchEdges, 0);
}
