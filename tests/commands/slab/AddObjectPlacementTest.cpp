// Placing items into opened slab panels: the start refusal, which panel receives a click, the
// pick ray against the work plane, the preview under the cursor, ESC and undo.
#include <algorithm>

#include <gtest/gtest.h>

#include "SlabCommandFixture.h"
#include "command/Command_AddObjectBase.h"
#include "commands/AddObjectDialog.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "model/Shape3D.h"
#include "rebar/RebarBatch.h"

using namespace zel;
using slabcmd::rectanglePanel;
using VORN::Vector3;

namespace {

// displayFlags holds several bits, so only the visible bit is masked out and the others can't
// affect the answer.
bool shown(const BaseObject& object)
{
    return (object.displayFlags & BaseObject::kVisible) != 0;
}

// Both libraries get a record, so a click with either kind places an item rather than being
// refused for want of a type. No panel is opened here: each test opens its own, and the refusal
// test depends on having none.
class AddObjectTest : public slabcmd::SlabCommandTest {
protected:
    void SetUp() override
    {
        SlabCommandTest::SetUp();
        getPropertyLibrary(kPropertyCableBox).getOrCreate("XH1");
        getPropertyLibrary(kPropertyWaterStop).getOrCreate("ZS1");
        resetBuiltInDialog();
    }
    // Takes the panel as an argument because some tests compare two panels. Only lines of kind 3
    // count, which leaves out the panel's own outline.
    static size_t cableBoxes(const subPlate& panel)
    {
        size_t n = 0;
        for (const auto& line : panel.baseOutline.lines)
            n += line.kind == 3 ? 1 : 0;
        return n;
    }
};

TEST_F(AddObjectTest, NoOpenPanelRefusesEveryKindAndLeavesNoCommand)
{
    // An empty group and a group holding just a Shape3D must be refused alike: what counts is an
    // open panel, not an open object.
    const std::vector<std::shared_ptr<BaseObject>> groups[] = {
        {},
        {zel::makeObject<Shape3D>()},
    };
    for (const auto& group : groups) {
        host.group = group;
        for (const char* keyword : {"addcablebox", "addwaterstop", "addrebar", "addstiffenerpoint", "addwalking"}) {
            console.lines.clear();
            type(keyword);
            EXPECT_TRUE(printed("请先打开至少一块板")) << keyword;
            EXPECT_EQ(console.lines.back().level, kConsoleError) << keyword;
            // The refusal must also leave no active command and no host mode, or later input would
            // reach a command that never started.
            EXPECT_EQ(activeKeyword(), "") << keyword;
            EXPECT_EQ(host.mode, 0u) << keyword;
        }
    }
}

TEST_F(AddObjectTest, StartArmsPlacementWithTrackingAndLock)
{
    auto panel = rectanglePanel(3, 1.2f);
    open({panel});
    type("addcablebox");
    EXPECT_EQ(activeKeyword(), "addcablebox");
    EXPECT_EQ(host.mode, 0x400000u);
    EXPECT_TRUE(host.tracking);
    EXPECT_TRUE(host.isolationLock);
    EXPECT_TRUE(adder().active);
    EXPECT_EQ(host.prompts.back(), "开始添加");
    // The plane the click is read on.
    EXPECT_EQ(host.workPlane.normal, Vector3::UNIT_Y);
    // With the normal along +Y, a point is on the plane when y + d = 0, so d = -1.5 puts the plane
    // at y = 1.5.
    EXPECT_FLOAT_EQ(host.workPlane.d, -1.5f);
}

TEST_F(AddObjectTest, OnlyTheFirstOfTwoOverlappingPanelsReceivesTheItem)
{
    auto first = rectanglePanel(3, 1.2f);
    // Shifted by 1 along X, the second panel spans 1 to 4 and the first 0 to 3. The click at x = 2
    // lies inside both, and the panel opened first wins.
    auto second = rectanglePanel(3, 1.2f, Vector3(1, 0, 0));
    open({first, second});
    type("addcablebox");
    click(2.0f, 0.6f);
    EXPECT_EQ(cableBoxes(*first), 1u);
    EXPECT_EQ(cableBoxes(*second), 0u);
    EXPECT_EQ(adder().editedObjects.size(), 1u);
    EXPECT_EQ(adder().editedObjects.count(first.get()), 1u);
    // The box is centred on the click, in the panel's own coordinates.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& v : first->baseOutline.lines[1].vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
    }
    EXPECT_NEAR((maxX + minX) / 2, 2.0f, 1e-4f);
    EXPECT_NEAR((maxZ + minZ) / 2, 0.6f, 1e-4f);
    EXPECT_NEAR(maxX - minX, 0.1f, 1e-4f);
    // A click over the second panel only lands there, in its frame.
    click(3.5f, 0.6f);
    // x = 3.5 is past the first panel's edge at 3 but inside the second, where it reads as 2.5.
    EXPECT_EQ(cableBoxes(*second), 1u);
    EXPECT_EQ(activeKeyword(), "addcablebox");
}

TEST_F(AddObjectTest, PickRayAgainstTheWorkPlane)
{
    auto panel = rectanglePanel(3, 1.2f);
    open({panel});
    type("addrebar");
    struct Case {
        const char* name;
        // Without a ray of its own, a row uses the one the host derives from the cursor.
        std::optional<VORN::Ray> ray;
        bool inView;
        bool hit;
    };
    // The panel spans x from 0 to 3. A ray at x = 0 still hits, so the boundary belongs to the
    // panel, while one at x = 4 meets the plane outside the outline and misses.
    const Case cases[] = {
        {"straight down inside", std::nullopt, true, true},
        {"on the boundary", VORN::Ray(Vector3(0, 10, 0.5f), Vector3(0, -1, 0)), true, true},
        {"outside the outline", VORN::Ray(Vector3(4, 10, 0.5f), Vector3(0, -1, 0)), true, false},
        {"pointer outside the viewport", std::nullopt, false, false},
        // A side view: the ray runs along the plane and meets it nowhere.
        {"parallel to the plane", VORN::Ray(Vector3(1, 1.5f, -5), Vector3(0, 0, 1)), true, false},
        // The plane lies behind the camera: the negative distance would land under the panel.
        {"plane behind the camera", VORN::Ray(Vector3(1, 1.0f, 0.5f), Vector3(0, -1, 0)), true, false},
    };
    for (const Case& c : cases) {
        host.cursor = Vector3(1, 0, 0.5f);
        host.customRay = c.ray;
        host.pointerInView = c.inView;
        // Cleared for each row, so the size checked below reflects this pick alone and not a hit
        // from an earlier row.
        adder().editedObjects.clear();
        UndoBase* group = nullptr;
        std::shared_ptr<BaseObject> object = panel;
        // pickPanel is called directly, without a click. A hit also records the panel in
        // editedObjects, and a miss must leave that set empty.
        EXPECT_EQ(adder().pickPanel(group, object), c.hit) << c.name;
        EXPECT_EQ(adder().editedObjects.size(), c.hit ? 1u : 0u) << c.name;
    }
}

TEST_F(AddObjectTest, ClickOutsideEveryPanelPlacesNothingAndPrintsNothing)
{
    auto panel = rectanglePanel(3, 1.2f);
    open({panel});
    type("addcablebox");
    console.lines.clear();
    // Two kinds of miss: first a point beyond the 3 by 1.2 outline, then a point inside it while
    // the pointer is out of view. Neither may print, open an undo step or end the command.
    click(5, 5);
    host.pointerInView = false;
    click(1, 0.6f);
    EXPECT_EQ(cableBoxes(*panel), 0u);
    EXPECT_TRUE(console.lines.empty());
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_EQ(activeKeyword(), "addcablebox");
}

TEST_F(AddObjectTest, PreviewFollowsTheCursorAcrossPanelsAndSwapsWithCtrl)
{
    auto first = rectanglePanel(3, 1.2f);
    // The second panel spans 4 to 7, so x = 5 lies on it and x = 8 lies beyond both panels.
    auto second = rectanglePanel(3, 1.2f, Vector3(4, 0, 0));
    open({first, second});
    type("addrebar");
    hover(1, 0.6f);
    // Held across the hovers below: the same preview object changes its owner from panel to panel
    // instead of being replaced.
    auto preview = adder().preview;
    ASSERT_TRUE(preview);
    EXPECT_TRUE(shown(*preview));
    EXPECT_EQ(preview->getOwner().lock(), first);
    ASSERT_EQ(adder().outline.size(), 2u);
    // The segment runs from its origin to 1.5 along X. To centre it under a cursor at x = 1, the
    // preview is placed at 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(adder().outline[1].x, 1.5f);
    // The segment's centre sits under the cursor, raised by 0.1.
    EXPECT_NEAR(preview->getPosition().x, 1 - 0.75f, 1e-5f);
    EXPECT_NEAR(preview->getPosition().y, 1.5f + 0.1f, 1e-5f);

    // CTRL turns the segment from X to Z, which is read after another hover at the same point.
    host.ctrl = true;
    hover(1, 0.6f);
    EXPECT_FLOAT_EQ(adder().outline[1].x, 0.0f);
    EXPECT_FLOAT_EQ(adder().outline[1].z, 1.5f);

    hover(5, 0.6f);
    EXPECT_EQ(preview->getOwner().lock(), second);
    EXPECT_TRUE(shown(*preview));
    // Off every panel the preview is hidden, not destroyed, so the pointer is still good to check.
    hover(8, 0.6f);
    EXPECT_FALSE(shown(*preview));
}

TEST_F(AddObjectTest, LineKindsStartAlongXAfterARunEndedWithCtrlHeld)
{
    auto panel = rectanglePanel(3, 1.2f);
    open({panel});
    type("addrebar");
    host.ctrl = true;
    hover(1, 0.6f);
    // The run ends while the segment still points along Z. The next start has to set it back to X,
    // or the first preview would keep the old direction.
    manager->cancelAll();
    host.ctrl = false;
    type("addrebar");
    hover(1, 0.6f);
    ASSERT_EQ(adder().outline.size(), 2u);
    EXPECT_FLOAT_EQ(adder().outline[1].x, 1.5f);
    EXPECT_FLOAT_EQ(adder().outline[1].z, 0.0f);
}

TEST_F(AddObjectTest, EscapeKeepsWhatWasPlacedAndResetsTheWindow)
{
    auto panel = rectanglePanel(3, 1.2f);
    open({panel});
    type("addcablebox");
    click(1, 0.6f);
    click(2, 0.6f);
    // Brings the preview under the cursor before the cancel, so that the hidden check below tests
    // a real change.
    hover(2, 0.6f);
    manager->cancelAll();
    EXPECT_EQ(cableBoxes(*panel), 2u);
    EXPECT_EQ(activeKeyword(), "");
    EXPECT_EQ(host.mode, 0u);
    EXPECT_FALSE(host.tracking);
    EXPECT_FALSE(host.isolationLock);
    EXPECT_FALSE(adder().active);
    EXPECT_FALSE(shown(*adder().preview));
    // The dialog outlives the command, so its callback must be cleared, or a later size edit would
    // still call into the ended run.
    EXPECT_FALSE(builtInDialog()->onCableBoxChanged);
}

TEST_F(AddObjectTest, EachPlacementIsOneUndoStep)
{
    auto panel = rectanglePanel(3, 1.2f);
    open({panel});
    type("addcablebox");
    click(1, 0.6f);
    click(2, 0.6f);
    EXPECT_EQ(undoCount(), 2u);
    undo.undo();
    EXPECT_EQ(cableBoxes(*panel), 1u);
    undo.undo();
    EXPECT_EQ(cableBoxes(*panel), 0u);
    // After two undos one redo restores a single box, so the two clicks stay separate steps in
    // both directions.
    undo.redo();
    EXPECT_EQ(cableBoxes(*panel), 1u);
}

TEST_F(AddObjectTest, IsolationChangeForgetsTouchedPanels)
{
    auto panel = rectanglePanel(3, 1.2f);
    open({panel});
    type("addwalking");
    click(1, 0.6f);
    EXPECT_EQ(adder().editedObjects.size(), 1u);
    // The result tells whether a panel is still open: true here, false once the group holds just a
    // Shape3D or nothing. The set of touched panels is emptied even though the same panel stays
    // open.
    EXPECT_TRUE(adder().onIsolationChanged());
    EXPECT_TRUE(adder().editedObjects.empty());
    host.group = {zel::makeObject<Shape3D>()};
    EXPECT_FALSE(adder().onIsolationChanged());
    host.group.clear();
    EXPECT_FALSE(adder().onIsolationChanged());
}

}  // namespace
