// Panels in the building walk of the settings libraries (cable boxes and water stops named in
// panel outlines) and the regeneration requests, each setting the step flags it invalidates.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "catalogue/WaterStopProperty2.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/overlay/TextBatch.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Builds a closed loop of straight edges from its centre, with corners in the order (-,-), (+,-),
// (+,+), (-,+). The closing edge therefore runs back along Z at the low X side, which the resize
// check below relies on. square(3, 0.5f, 0.5f, 0.1f) gives corners at 0.45 and 0.55 on both axes.
SingleLine square(int32_t kind, float cx, float cz, float side)
{
    SingleLine loop;
    loop.kind = kind;
    loop.closed = true;
    for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        loop.addPoint(Vector3(cx + a * side / 2, 0, cz + b * side / 2));
    return loop;
}

// One floor holding one region that is laid out as a single 2.4 x 2 panel. The constructor works
// in a fixed order: the floor must exist before floors[0] is used, and the region gets its setting
// and its place on the floor before the layout runs.
struct Building {
    ObjectManager manager;
    std::shared_ptr<Plate> region = makeObject<Plate>();
    Building()
    {
        manager.currentBuilding().addFloor(1);
        manager.currentBuilding().floors[0]->addChild(region);
        plateSetting s;
        s.minPanelWidthLaterPour = 0.3f;
        s.sizeSnapHalf = false;
        region->setOwnSetting(s);
        auto d = std::make_shared<plateSplitData>();
        // The extents repeat the size of the local outline, so the two must be changed together.
        d->extentX = 2.4f;
        d->extentZ = 2.0f;
        d->localOutline = {Vector3(0, 0, 0), Vector3(2.4f, 0, 0), Vector3(2.4f, 0, 2), Vector3(0, 0, 2)};
        // One panel of width 2.4 without a joint uses up the whole extentX (1 * 2.4 + 0), so
        // panel() finds the slab's single panel at index 0.
        PanelGroup a;
        a.count = 1, a.width = 2.4f, a.length = 2.0f, a.joint = 0;
        d->panelGroups = {a};
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor. A failed layout is reported here, but the test body still runs.
        EXPECT_TRUE(region->layoutPanels(d, false));
    }
    ~Building()
    {
        // The libraries are reached through a global function and are not members of the fixture,
        // so records made by getOrCreate would otherwise still be there for the next test.
        getPropertyLibrary(kPropertyCableBox).clear();
        getPropertyLibrary(kPropertyWaterStop).clear();
    }
    // The reference points into the region's panel, so it must not be used after the Building is
    // gone.
    subPlate& panel() { return *region->panels().at(0); }
};

}  // namespace

TEST(PanelCatalogueUsers, CableBoxesAndWaterStopsInPanelOutlines)
{
    Building b;
    subPlate& p = b.panel();
    SingleLine box = square(3, 0.5f, 0.5f, 0.1f);
    box.refName = "XH1";
    // The side is 0.0707, which makes the diagonal, and so the diameter of the circle through the
    // corners, 0.1.
    SingleLine stop = square(4, 1.5f, 1.0f, 0.1f / std::sqrt(2.0f));  // four points on a 0.1 circle
    stop.refName2 = "ZSJ1";
    SingleLine hole = square(1, 2.0f, 1.5f, 0.2f);
    hole.refName = "XH1";  // a hole is no catalogue item whatever its name
    p.baseOutline.lines.push_back(box);
    p.baseOutline.lines.push_back(stop);
    p.baseOutline.lines.push_back(hole);
    auto boxRecord = std::dynamic_pointer_cast<CableBoxProperty2>(getPropertyLibrary(kPropertyCableBox).getOrCreate("XH1"));
    auto stopRecord =
        std::dynamic_pointer_cast<WaterStopProperty2>(getPropertyLibrary(kPropertyWaterStop).getOrCreate("ZSJ1"));
    // Stops here if a library hands back a record of another class, since the casts would then be
    // null and are dereferenced further down.
    ASSERT_TRUE(boxRecord && stopRecord);

    PropertyLibraryUsers& users = *propertyLibraryUsers();
    // Kind and name must both match. "XH1" is a cable box in the outline, yet asking for it as a
    // water stop gives false, and "XH9" is named by no loop.
    struct Case {
        int kind;
        const char* name;
        bool used;
    } cases[] = {
        {kPropertyCableBox, "XH1", true},   {kPropertyWaterStop, "ZSJ1", true},
        {kPropertyCableBox, "ZSJ1", false}, {kPropertyWaterStop, "XH1", false},
        {kPropertyCableBox, "XH9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(users.isNameInUse(c.kind, c.name), c.used) << c.kind << " " << c.name;

    // A changed record resizes the loops that name it and asks for the opening bars again.
    boxRecord->width = 200;
    // Records hold millimetres and outlines metres: 200 and 120 become 0.2 and 0.12, and the
    // stop's 150 becomes 0.15.
    boxRecord->length = 120;
    stopRecord->diameter = 150;
    // Clears what the layout left set, so that openingBarsDirty below can be put down to the two
    // refresh calls.
    std::fill(p.steps.bytes(), p.steps.bytes() + RegenerationFlags::kCount, uint8_t(0));
    users.refreshUsers(kPropertyCableBox, "XH1");
    users.refreshUsers(kPropertyWaterStop, "ZSJ1");
    // Returns size along X, size along Z, centre X and centre Z. Only vertices are measured; the
    // bulge of an arc between them does not count.
    const auto extent = [](const SingleLine& l) {
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        for (const auto& v : l.vertices)
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        return std::array<float, 4>{maxX - minX, maxZ - minZ, (minX + maxX) / 2, (minZ + maxZ) / 2};
    };
    const auto boxSize = extent(p.baseOutline.lines[1]);
    // The long side follows the first of the equally long edges: the closing edge, along Z.
    EXPECT_NEAR(boxSize[0], 0.12f, 1e-4f);
    // The larger dimension, the record's width of 200, lies along Z, because the closing edge of
    // the old square gave the direction.
    EXPECT_NEAR(boxSize[1], 0.2f, 1e-4f);
    EXPECT_NEAR(boxSize[2], 0.5f, 1e-4f);
    const auto stopSize = extent(p.baseOutline.lines[2]);
    // With equal extents, dividing the hypotenuse by the root of 2 gives the extent itself: 0.2121
    // / 1.4142 = 0.15. The four points now span the full diameter along each axis, where the old
    // corners spanned 0.0707.
    EXPECT_NEAR(std::hypot(stopSize[0], stopSize[1]) / std::sqrt(2.0f), 0.15f, 1e-4f);
    EXPECT_NEAR(stopSize[2], 1.5f, 1e-4f);
    // Each vertex carries the new radius with a minus sign: -(0.15 / 2).
    for (const auto& v : p.baseOutline.lines[2].vertices)
        EXPECT_FLOAT_EQ(v.arcValue, -0.075f);
    EXPECT_NEAR(extent(p.baseOutline.lines[3])[0], 0.2f, 1e-5f);  // the hole is untouched
    EXPECT_EQ(p.steps.openingBarsDirty, 1);

    // A renamed record carries its new name into the loops.
    users.renameReferences(kPropertyCableBox, "XH1", "XH2");
    // Boxes keep their name in refName and water stops in refName2, so each kind of rename has its
    // own field to update.
    users.renameReferences(kPropertyWaterStop, "ZSJ1", "ZSJ2");
    EXPECT_EQ(p.baseOutline.lines[1].refName, "XH2");
    EXPECT_EQ(p.baseOutline.lines[2].refName2, "ZSJ2");
    EXPECT_EQ(p.baseOutline.lines[3].refName, "XH1");

    // A removed panel uses nothing.
    p.setRemoved(true, false, false);
    // Asks for the new name: after the rename "XH1" would be unused anyway and would prove nothing
    // about the removal.
    EXPECT_FALSE(users.isNameInUse(kPropertyCableBox, "XH2"));
}

TEST(PanelRequests, EachRequestSetsTheStepsItInvalidates)
{
    using Setter = void (subPlate::*)();
    // The set lists exactly the flags a request may raise. A flag that is raised but not listed
    // fails just as a listed one that stays 0, so a new flag raised by a request has to be added
    // here.
    struct Case {
        const char* name;
        Setter request;
        std::set<std::string> steps;
    } cases[] = {
        {"bar refresh", &subPlate::requestBarRefresh,
         {"xBarsDirty", "xBarsInitial", "zBarsDirty", "zBarsInitial", "trussesDirty", "trussGapBarsDirty",
          "barsUnderTrussDirty", "barHeightsDirty", "dimensionsDirty", "barEndRelayoutPending"}},
        {"openings", &subPlate::requestOpeningsRefresh,
         {"openingBarsDirty", "openingBarsInitial", "edgeGeometryDirty", "dimensionsDirty"}},
        {"shape", &subPlate::requestShapeRefresh, {"dimensionsDirty", "edgeGeometryDirty"}},
        {"outline", &subPlate::requestOutlineRefresh,
         {"userEdited", "xBarsDirty", "xBarsInitial", "zBarsDirty", "zBarsInitial", "openingBarsDirty",
          "openingBarsInitial", "regionBarsDirty", "edgeGeometryDirty", "dimensionsDirty", "barEndRelayoutPending"}},
        {"bottom bars", &subPlate::requestBottomBarRelayout,
         {"xBarsDirty", "xBarsInitial", "zBarsDirty", "zBarsInitial", "trussGapBarsDirty", "barsUnderTrussDirty",
          "barHeightsDirty", "diametersDirty", "dimensionsDirty", "barEndRelayoutPending"}},
        {"trusses", &subPlate::requestTrussRelayout,
         {"trussesDirty", "trussGapBarsDirty", "barsUnderTrussDirty", "barHeightsDirty", "dimensionsDirty"}},
        {"stiffeners", &subPlate::requestStiffenerRelayout,
         {"openingBarsDirty", "openingBarsInitial", "columnBarsDirty", "barHeightsDirty", "dimensionsDirty"}},
        {"stiffener lines", &subPlate::requestStiffenerLines,
         {"openingBarsDirty", "openingBarsInitial", "barHeightsDirty", "dimensionsDirty"}},
    };
    // Must follow the byte order of RegenerationFlags, since names[i] labels bytes()[i]. With
    // fewer names than kCount the rest would be null pointers, which the lookup below would turn
    // into strings.
    const char* names[RegenerationFlags::kCount] = {
        "dimensionsDirty",  "userEdited",         "xBarsDirty",         "xBarsInitial",   "zBarsDirty",
        "zBarsInitial",     "openingBarsDirty",   "openingBarsInitial", "regionBarsDirty", "columnBarsDirty",
        "liftingBarsDirty", "liftPointBarsDirty", "trussesDirty",       "trussGapBarsDirty", "barsUnderTrussDirty",
        "barHeightsDirty",  "diametersDirty",     "edgeGeometryDirty",  "spacerPadsDirty", "barEndRelayoutPending"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel for each case, because requests add flags and one case would otherwise show
        // up in the next.
        auto panel = makeObject<subPlate>();
        std::fill(panel->steps.bytes(), panel->steps.bytes() + RegenerationFlags::kCount, uint8_t(0));
        ((*panel).*c.request)();
        for (size_t i = 0; i < RegenerationFlags::kCount; ++i)
            EXPECT_EQ(panel->steps.bytes()[i], c.steps.count(names[i]) ? 1 : 0) << names[i];
        // Every request makes the object manager collect the panel.
        EXPECT_TRUE(panel->steps.anyCollected());
    }

    // The request bytes the floor and the post-load pass read.
    auto panel = makeObject<subPlate>();
    // From here one panel collects the requests one after another, so these checks can show that a
    // byte was set but not that other bytes stayed clear.
    panel->requestBottomBarRelayout();
    EXPECT_TRUE(panel->bottomBarRequests[0] && panel->bottomBarRequests[1] && panel->bottomBarRequests[2]);
    // A bottom-bar request also raises the general bar and shape refresh bytes.
    EXPECT_TRUE(panel->barRefresh && panel->shapeRefresh);
    panel->requestTrussRelayout();
    EXPECT_TRUE(panel->trussRequests[0] && panel->trussRequests[1]);
    panel->requestStiffenerRelayout();
    panel->requestStiffenerLines();
    panel->requestOutlineRefresh();
    EXPECT_TRUE(panel->stiffenerRelayout && panel->stiffenerLineRequest && panel->outlineRefresh);
}

TEST(PanelBarTips, TipsOnTheOutlineEdgeMoveInByTheCover)
{
    Building b;  // one 2.4 x 2 panel, cover 0.015
    subPlate& p = b.panel();
    auto group = makeObject<RebarBatch>();
    p.addChild(group);
    // startX and endX are expected in the bar's own coordinates, without the offset. The edge test
    // includes the offset: -0.1 + 0.1 lies on the edge at 0, and the stored tip then moves by the
    // cover to -0.085.
    struct Case {
        const char* what;
        Vector3 start, end;
        int32_t startType, endType;
        Vector3 offset;
        bool changed;
        float startX, endX;
    } cases[] = {
        {"both tips on the edges", Vector3(0, 0, 1), Vector3(2.4f, 0, 1), 1, 1, Vector3::ZERO, true, 0.015f, 2.385f},
        {"only the end on an edge", Vector3(0.5f, 0, 1), Vector3(2.4f, 0, 1), 1, 1, Vector3::ZERO, true, 0.5f, 2.385f},
        {"inside", Vector3(0.5f, 0, 1), Vector3(2.0f, 0, 1), 1, 1, Vector3::ZERO, false, 0.5f, 2.0f},
        {"plain hook ends stay", Vector3(0, 0, 1), Vector3(2.4f, 0, 1), 4, 0x103, Vector3::ZERO, true, 0.0f, 2.385f},
        {"the offset brings a tip onto the edge", Vector3(-0.1f, 0, 1), Vector3(2.0f, 0, 1), 1, 1,
         Vector3(0.1f, 0, 0), true, -0.085f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves a single bar in the group, so the returned value speaks for that bar alone.
        group->editRebars().clear();
        auto bar = group->addRebar(RebarKind::Plain);
        SingleLine line;
        line.addPoint(c.start);
        line.addPoint(c.end);
        bar->editShape().lines = {line};
        // The end type decides whether a tip may move: in the hook case the start of type 4 stays
        // at 0 although it lies on the edge, while the end of type 0x103 moves to 2.385.
        bar->endPoints[0].type = c.startType;
        bar->endPoints[1].type = c.endType;
        bar->assignOffset(c.offset);
        // Starts at a value other than the 2.5 passed in, which shows whether the bar took the new
        // factor. A bar with no moved tip keeps its 5.
        bar->bendFactor = 5;
        EXPECT_EQ(p.pullBarTipsFromEdges(2.5f, group.get()), c.changed);
        const auto& v = bar->shape.lines.front().vertices;
        EXPECT_NEAR(v.front().x, c.startX, 1e-5f);
        EXPECT_NEAR(v.back().x, c.endX, 1e-5f);
        // The tip slides along the bar, so the coordinate across it must not change.
        EXPECT_FLOAT_EQ(v.front().z, 1.0f);
        EXPECT_FLOAT_EQ(bar->bendFactor, c.changed ? 2.5f : 5.0f);
    }
    // Base lines, when the bar has them, are the ones moved.
    group->editRebars().clear();
    auto bar = group->addRebar(RebarKind::Plain);
    SingleLine line;
    line.addPoint(Vector3(1, 0, 0));
    line.addPoint(Vector3(1, 0, 2));
    // Both line sets start out equal, so a difference afterwards tells which one was edited.
    bar->editBaseLines() = {line};
    bar->editShape().lines = {line};
    EXPECT_TRUE(p.pullBarTipsFromEdges(2.5f, group.get()));
    EXPECT_NEAR(bar->baseLines.front().vertices.front().z, 0.015f, 1e-5f);
    EXPECT_NEAR(bar->baseLines.front().vertices.back().z, 1.985f, 1e-5f);
    // The shape still starts at 0: the call does not carry the moved base line over into it.
    EXPECT_FLOAT_EQ(bar->shape.lines.front().vertices.front().z, 0.0f);
    // A missing group is accepted and counts as no change.
    EXPECT_FALSE(p.pullBarTipsFromEdges(2.5f, nullptr));
}

TEST(PanelMirror, BarGroupsMirrorAcrossTheXAxis)
{
    auto panel = makeObject<subPlate>();
    auto rx = makeObject<RebarBatch>();
    auto rz = makeObject<RebarBatch>();
    panel->addChild(rx);
    panel->addChild(rz);
    // The panel's group fields are plain pointers set by hand here, so rx and rz must stay alive
    // while the panel uses them.
    panel->rxBars = rx.get();
    panel->rzBars = rz.get();
    for (float z : {0.2f, 0.8f}) {
        auto bar = rx->addRebar(RebarKind::Plain);
        bar->assignOffset(Vector3(0, 0, z));
        // The two ends get different types, otherwise an exchange of ends could not be seen.
        bar->endPoints[0].type = 1;
        bar->endPoints[1].type = 4;
    }
    // This bar has its position in the shape itself and gets no offset, so the mirror has to
    // change its vertices.
    auto cross = rz->addRebar(RebarKind::Plain);
    SingleLine line;
    line.addPoint(Vector3(0.5f, 0, 0.1f));
    line.addPoint(Vector3(0.5f, 0, 1.9f));
    cross->editShape().lines = {line};
    cross->endPoints[0].type = 1;
    cross->endPoints[1].type = 4;
    std::fill(panel->steps.bytes(), panel->steps.bytes() + RegenerationFlags::kCount, uint8_t(0));

    EXPECT_TRUE(panel->mirrorGeometry());
    // Bars along X: offsets negated and re-sorted, ends kept.
    ASSERT_EQ(rx->rebars.size(), 2u);
    // Negating 0.2 and 0.8 alone would give -0.2, -0.8; the expected order is ascending again, so
    // the bar that was last is now first.
    EXPECT_FLOAT_EQ(rx->rebars[0]->offset.z, -0.8f);
    EXPECT_FLOAT_EQ(rx->rebars[1]->offset.z, -0.2f);
    EXPECT_EQ(rx->rebars[0]->endPoints[0].type, 1);
    // Bars along Z: shape mirrored and ends exchanged.
    EXPECT_EQ(cross->endPoints[0].type, 4);
    EXPECT_EQ(cross->endPoints[1].type, 1);
    // Minimum and maximum are compared, not first and last vertex, so the check holds whichever
    // way the mirrored line runs.
    float minZ = 1e9f, maxZ = -1e9f;
    for (const auto& v : cross->shape.lines.front().vertices)
        minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
    EXPECT_NEAR(minZ, -1.9f, 1e-5f);
    EXPECT_NEAR(maxZ, -0.1f, 1e-5f);
    EXPECT_EQ(panel->steps.dimensionsDirty, 1);
    EXPECT_EQ(panel->steps.userEdited, 1);

    // Without bar groups the outline still mirrors.
    auto bare = makeObject<subPlate>();
    // Both group pointers are unset here, and the mirror must cope with that and still report
    // success.
    EXPECT_TRUE(bare->mirrorGeometry());
    EXPECT_EQ(bare->regenerateRequested, 1);
}

TEST(PanelLabels, LabelBatchFollowsThePanelsVisibility)
{
    Building b;
    subPlate& p = b.panel();
    ASSERT_TRUE(p.labelBatch);
    EXPECT_EQ(p.labelBatch->layerIndex, 13);
    // The steps run on one panel and build on each other. Labels show only when the panel is live
    // and its region is visible; the repeated removal checks that a second call does not toggle
    // them back.
    struct Step {
        const char* what;
        bool removed, regionShown;
        bool labels;
    } steps[] = {
        {"live and shown", false, true, true},
        {"removed", true, true, false},
        {"removed again", true, true, false},
        {"back", false, true, true},
        {"region hidden", false, false, false},
        {"region shown", false, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        p.setRemoved(s.removed, false, false);
        b.region->setVisible(s.regionShown);
        // Called after both states are set, and before the label batch is read, so that each step
        // is judged on its final state.
        p.updateVisibility();
        EXPECT_EQ(p.labelBatch->visible, s.labels);
    }
}

TEST(PanelRequests, SupportChangeRelaysBarsOfPanelsOnASupport)
{
    // A panel with only joints to other panels does not rest on the changed member.
    auto panel = makeObject<subPlate>();
    panel->edgeSupportFlags = {0, 0, 0, 0};
    EXPECT_FALSE(panel->supportChanged());
    // Each edge is tried alone, with the others cleared first, so an edge left out of the test for
    // supports would be noticed.
    for (size_t edge = 0; edge < 4; ++edge) {
        panel->edgeSupportFlags = {0, 0, 0, 0};
        panel->edgeSupportFlags[edge] = 1;
        EXPECT_TRUE(panel->supportChanged()) << "edge " << edge;
    }
    panel->relayBars();
    // The same three request bytes that a bottom-bar relayout sets.
    EXPECT_TRUE(panel->bottomBarRequests[0] && panel->bottomBarRequests[1] && panel->bottomBarRequests[2]);
    EXPECT_TRUE(panel->steps.xBarsDirty && panel->steps.zBarsDirty && panel->steps.barEndRelayoutPending);
    EXPECT_TRUE(panel->isRenderDataDirty());
}
