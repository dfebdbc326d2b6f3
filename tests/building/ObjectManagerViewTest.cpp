// The object manager's view services: floors shown by refreshObjects, the visibility refresh of
// the frame, the web-viewer link, and a populated project that saves the bytes it was read from.
#include <gtest/gtest.h>

#include "SquareOutline.h"
#include "TestSupport.h"
#include "floor/FloorLayer.h"
#include "floor/MergedDuplicateLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/Settings.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/Wall.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Console.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

using namespace zel;
using buildingtest::square;

namespace {

// Handed to load for sections that save has just written, so it must name the layout that save
// produces.
constexpr int32_t kVersion = 516;

// Counts the visibility passes that reach it.
class VisibilityProbe : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override { return flag; }
    // The probe has no geometry to work out, so both collision updates just clear their dirty
    // flag.
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override
    {
        // Counts first and then passes the call on, so the base class still does its normal work
        // and the probe behaves like an ordinary object.
        ++passes;
        lastMask = viewMask;
        return BaseObject::updateVisibilityMask(viewMask, recurse);
    }
    // A member rather than a temporary, because getTypeFlag returns a reference to it.
    uint32_t flag = 0x1000;
    int passes = 0;
    uint32_t lastMask = 0;
};

// Three floors in the first building, each with a hidden merged copy, and one floor in a second
// building. The hooks record their names in calls, so a test can check both which ones ran and in
// what order. They capture this, so a ViewModel must not be copied or moved.
struct ViewModel {
    ObjectManager m;
    std::vector<std::shared_ptr<MergedDuplicateLayer>> copies;
    std::vector<std::string> calls;
    int32_t phase = 0;

    ViewModel()
    {
        m.reset();
        for (int k = 0; k < 3; ++k) {
            auto floor = m.currentBuilding().addFloor(1);
            // The middle floor alone starts visible. None of the tested indices (-1, 0, 2 and 7)
            // leaves it that way, so each case has to change something.
            floor->setVisible(k == 1);
            auto copy = std::make_shared<MergedDuplicateLayer>();
            floor->addChild(copy);
            copy->setVisible(false);
            copies.push_back(copy);
        }
        m.building(1).addFloor(1);
        m.cancelCommands = [this] { calls.push_back("cancel"); };
        m.endIsolation = [this] { calls.push_back("isolation"); };
        m.refreshFloorLabels = [this] { calls.push_back("labels"); };
        m.refreshBuildingList = [this] { calls.push_back("list"); };
        // Reads phase when it is called, so a test can set the phase after construction.
        m.workPhase = [this] { return phase; };
    }
};

}  // namespace

TEST(ObjectManagerView, RefreshObjectsShowsTheChosenFloorAndTheMergedCopies)
{
    struct Case {
        int floorIndex;
        int32_t phase;
        uint64_t viewFlags;
        std::array<bool, 3> shown;
        bool marked;
        bool copiesShown;
    };
    // Copies appear under three conditions together: index -1, work phase 2 and view flag 0x4
    // clear. The constant ending in B has that bit clear (B is 1011 in binary), the one ending in
    // F has it set. Marks follow the index alone: -1 marks the floors, a single index does not.
    const Case cases[] = {
        {-1, 2, 0xFFFFFFFFFFFFFFFBull, {true, true, true}, true, true},
        {-1, 1, 0xFFFFFFFFFFFFFFFBull, {true, true, true}, true, false},
        {-1, 2, 0xFFFFFFFFFFFFFFFFull, {true, true, true}, true, false},  // 0x4 hides the copies
        {2, 2, 0xFFFFFFFFFFFFFFFBull, {false, false, true}, false, false},
        {0, 0, 0, {true, false, false}, false, false},
        {7, 2, 0, {false, false, false}, false, false},  // no such floor: none shown
    };
    for (const Case& c : cases) {
        ViewModel v;
        v.phase = c.phase;
        v.m.viewFlags = c.viewFlags;
        // The counter is global, so it is zeroed to count the redraws of this case alone.
        redrawCounter = 0;
        v.m.refreshObjects(c.floorIndex);
        const auto& floors = v.m.currentBuilding().floors;
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "floor index " << c.floorIndex << ", floor " << k);
            EXPECT_EQ(floors[k]->isDisplayed(), c.shown[k]);
            EXPECT_EQ(floors[k]->isMarked(), c.marked);
            EXPECT_EQ(v.copies[k]->isDisplayed(), c.copiesShown);
        }
        // The second building's floor follows the same index (its position 0).
        EXPECT_EQ(v.m.building(1).floors[0]->isDisplayed(), c.floorIndex < 0 || c.floorIndex == 0);
        // The order is part of the check: commands are cancelled before isolation ends, isolation
        // ends twice, and the labels and the building list are refreshed last.
        const std::vector<std::string> expected{"cancel", "isolation", "isolation", "labels", "list"};
        EXPECT_EQ(v.calls, expected);
        EXPECT_GE(redrawCounter.load(), 2);
    }
}

TEST(ObjectManagerView, RefreshObjectsWithoutFrameHooksStillShowsFloors)
{
    // No hook is set on this manager, so refreshObjects must skip the empty functions instead of
    // calling them.
    ObjectManager m;
    m.reset();
    auto floor = m.currentBuilding().addFloor(1);
    floor->setVisible(false);
    auto copy = std::make_shared<MergedDuplicateLayer>();
    floor->addChild(copy);
    m.refreshObjects(-1);  // no work phase known: the copies stay hidden
    EXPECT_TRUE(floor->isDisplayed());
    EXPECT_FALSE(copy->isDisplayed());
}

TEST(ObjectManagerView, RefreshVisibilityReachesEveryObjectUnlessBusy)
{
    ObjectManager m;
    m.reset();
    auto floor = m.currentBuilding().addFloor(1);
    auto other = m.building(1).addFloor(1);
    auto a = std::make_shared<VisibilityProbe>();
    auto b = std::make_shared<VisibilityProbe>();
    floor->addChild(a);
    other->addChild(b);
    // Must arrive unchanged at the probes as the view mask.
    m.detailMask = 0x1234;

    m.refreshVisibility();
    EXPECT_EQ(a->passes, 1);
    EXPECT_EQ(b->passes, 1);
    EXPECT_EQ(a->lastMask, 0x1234u);

    // While the manager is busy the refresh must do nothing, so the count stays at 1 until
    // finishRun. The final count of 2 for b shows that the busy call did not reach the second
    // building either.
    m.beginBusy();
    m.refreshVisibility();
    EXPECT_EQ(a->passes, 1);
    m.finishRun();
    m.refreshVisibility();
    EXPECT_EQ(a->passes, 2);
    EXPECT_EQ(b->passes, 2);
}

TEST(ObjectManagerView, WebViewLinkOnlyForUploadedProjectsAndAPlainHost)
{
    // Settings are global, so they are copied here and put back at the end. The loop uses EXPECT
    // rather than ASSERT, so a failing case does not skip the restore.
    const SettingsMap kept = globalSettings;
    const uint64_t id = 0x00ABC12345678900ull;  // low bits: flags
    struct Case {
        uint64_t projectId;
        const char* host;
        std::string link;
    };
    // Bit 0x8 must be set for a link, and the flag bits are left out of it: ids ending in 908 and
    // 90b both give abc12345678900, with its first three digits as the folder. The host may carry
    // a port. A path, a space, a scheme, an empty port or a leading hyphen gives an empty link.
    const Case cases[] = {
        {0, "viewer.example.com", ""},
        {id, "viewer.example.com", ""},  // flag 0x8 clear: never uploaded
        {id | 0x8, "viewer.example.com", "https://viewer.example.com/index.html?pid=abc/abc12345678900"},
        {id | 0x8 | 0x3, "viewer.example.com:8443", "https://viewer.example.com:8443/index.html?pid=abc/abc12345678900"},
        {id | 0x8, "", ""},
        {id | 0x8, "evil.example.com/x?pid=1#", ""},
        {id | 0x8, "a b", ""},
        {id | 0x8, "http://viewer.example.com", ""},
        {id | 0x8, "host:", ""},
        {id | 0x8, "-host", ""},
    };
    for (const Case& c : cases) {
        ObjectManager m;
        m.projectId = c.projectId;
        globalSettings[ObjectManager::kWebViewerHostSetting] = c.host;
        EXPECT_EQ(m.webViewLink(), c.link) << c.host << " " << std::hex << c.projectId;
        EXPECT_EQ(m.projectId, c.projectId);  // asking for the link never changes the identity
    }
    globalSettings = kept;
}

namespace {

// Gives an object and its descendants the ids they had in the file. Call it after a load and
// before the next save, so that both saves write the same ids.
void takeFileIds(BaseObject& object)
{
    object.runtimeId = object.fileId;
    for (const auto& child : object.getChildren())
        takeFileIds(*child);
}

}  // namespace

TEST(ObjectManagerView, PopulatedProjectSavesTheBytesItWasReadFrom)
{
    // Objects read back carry this run's running ids in their records (other records refer to
    // them by those); with each object's id set back to the one it was read with, every other
    // byte of the section must come out as it was read.
    GUI_Console console;
    ObjectManager m;
    m.reset();
    BuildingRecord& b = m.currentBuilding();
    b.baseLevel = -1.5f;
    b.firstStorey = 2;
    for (int k = 0; k < 3; ++k) {
        auto floor = b.addFloor(k + 1);
        // One visible floor out of three, so the visibility of the floors has to survive the round
        // trip as well.
        floor->setVisible(k == 0);
        // The prefixes and range marker a project run gives every floor, which reading a
        // project makes too.
        floor->rebuildNamePrefixes();
        floor->setReferenceRange(floor->drawingRangeMin, floor->drawingRangeMax, false);
        for (int j = 0; j <= k; ++j) {
            auto s = makeObject<Wall>();
            MultiLine outline;
            outline.addLine(square(float(j + 1)));
            s->setOutline(outline);
            // Names such as S10 and S21 differ from wall to wall, so swapped walls would change
            // the bytes.
            s->name = "S" + std::to_string(k) + std::to_string(j);
            floor->addChild(s);
        }
        floor->addChild(std::make_shared<MergedDuplicateLayer>());
    }
    m.addFreeShape()->outline->addLine(square(0.5f));
    m.concreteDensity = 2400.0f;
    m.exportText = "导出";
    m.projectId = 0x123456789A8ull;
    m.numberingOptions = 0x10050301;
    ArchiveWriter first;
    m.save(first, 0);

    m.clear();
    m.reset();
    Loader l(first.bytes());
    ASSERT_TRUE(m.load(l, kVersion, false));
    ASSERT_EQ(m.currentBuilding().floors.size(), 3u);
    for (const auto& floor : m.currentBuilding().floors) {
        takeFileIds(*floor);
        // The reference drawing is handled on its own, since it hangs on the floor as a separate
        // member and its id is saved too.
        auto& drawing = *static_cast<FloorLayer&>(*floor).mainReferenceDrawing;
        drawing.runtimeId = drawing.fileId;
    }
    // Free shapes lie outside the floors, so the loop above does not reach them.
    for (const auto& shape : m.freeShapes())
        takeFileIds(*shape);
    ArchiveWriter second;
    m.save(second, 0);
    // Compared as hex, so that a failure prints readable text instead of raw bytes.
    EXPECT_EQ(testsupport::toHex(second.bytes()), testsupport::toHex(first.bytes()));
}

TEST(ObjectManagerView, OpeningAStoredViewShowsItsFloorAndPlacesTheCamera)
{
    // Locals are destroyed in reverse order: the package goes first, then the render manager, then
    // the root that made the scene. The object manager is not handed any of them, so they must
    // exist before load runs.
    VORN::Root root;
    VORN::SceneManager* scene = root.createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "view");
    RenderManager render;
    render.sceneManager = scene;
    // The render manager lets go of its packages without destroying them: their maker does.
    const std::unique_ptr<RenderPackage> owned(render.createRenderPackage());
    RenderPackage* package = owned.get();
    // The same project is saved with a stored view (7) and without one (0), so the second pass
    // shows that load leaves the camera alone.
    for (uint32_t flag : {7u, 0u}) {
        ObjectManager m;
        m.reset();
        for (int k = 0; k < 3; ++k)
            m.currentBuilding().addFloor(1)->setVisible(k == 2);
        m.savedView.flag = flag;
        m.savedView.position = {1, 2, 3};
        m.savedView.orthoWidth = 40;
        m.savedView.orthoHeight = 20;
        m.savedView.farClip = 900;
        m.savedView.orbitCentre = {4, 5, 6};
        m.savedView.orbitDistance = 12.5f;
        ArchiveWriter w;
        m.save(w, 0);
        m.clear();
        m.reset();
        package->camera->setPosition(VORN::Vector3(0, 500, 0));
        package->distance = 500;
        // The camera was moved to (0, 500, 0) and the distance set to 500 after the save. Finding
        // (1, 2, 3) and 12.5 afterwards can therefore only be the work of this load.
        Loader l(w.bytes());
        ASSERT_TRUE(m.load(l, kVersion, false));
        const auto& floors = m.currentBuilding().floors;
        ASSERT_EQ(floors.size(), 3u);
        if (flag) {
            // Only the stored floor is shown; the camera stands where it stood.
            EXPECT_EQ(m.savedView.shownFloor, 2);
            EXPECT_FALSE(floors[0]->isDisplayed());
            EXPECT_FALSE(floors[1]->isDisplayed());
            EXPECT_TRUE(floors[2]->isDisplayed());
            EXPECT_TRUE(package->camera->getPosition().positionEquals(VORN::Vector3(1, 2, 3), 1e-6f));
            EXPECT_FLOAT_EQ(package->camera->getFarClipDistance(), 900.0f);
            EXPECT_FLOAT_EQ(package->camera->getOrthoWindowHeight(), 20.0f);
            EXPECT_TRUE(package->focusPoint.positionEquals(VORN::Vector3(4, 5, 6), 1e-6f));
            EXPECT_FLOAT_EQ(package->distance, 12.5f);
        } else {
            // No stored view: the camera does not move.
            EXPECT_TRUE(package->camera->getPosition().positionEquals(VORN::Vector3(0, 500, 0), 1e-6f));
            EXPECT_FLOAT_EQ(package->distance, 500.0f);
        }
    }
}
