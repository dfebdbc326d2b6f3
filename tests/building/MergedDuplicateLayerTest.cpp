// Copies of a repeated floor: part counts equal members times further storeys, lifted by the
// storey height; which members count; and the consolidated member batches with their grouping.
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "floor/MergedDuplicateLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ConsolidatePlateBatch.h"
#include "model/Shape3D.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A stand-alone part with a free type flag: a unit square in the XZ plane, 0.2 thick, filling y
// from 0 to 0.2. Its mesh is built in the constructor, so it is ready before the part is hung into
// a floor.
class Member : public SimpleMesh {
public:
    explicit Member(uint32_t flag) : flag_(flag)
    {
        SingleLine l;
        l.addPoint({0, 0, 0});
        l.addPoint({1, 0, 0});
        l.addPoint({1, 0, 1});
        l.addPoint({0, 0, 1});
        l.closed = true;
        MultiLine m;
        m.addLine(l);
        setOutline(m);
        setThickness(0.2f);
        updateRenderData();
    }
    const uint32_t& getTypeFlag() const override { return flag_; }

private:
    uint32_t flag_;
};

std::shared_ptr<Member> member(uint32_t flag) { return makeObject<Member>(flag); }

size_t polygonsOf(const MoveableMesh& m) { return m.polygons->size(); }

}  // namespace

TEST(MergedDuplicateLayer, CopiesPerStoreyAndWhichMembersCount)
{
    // The four counted members are the beam, the column, the plain wall and the plate. When the
    // plate shows its panels, the two panels are expected in its place: 3 + 2 = 5. A single storey
    // has no copy, so its count does not matter.
    struct Case {
        int storeys;
        bool plateShowsPanels;
        size_t membersCounted;  // counted members per copy
    } cases[] = {{1, false, 0}, {2, false, 4}, {3, false, 4}, {3, true, 5}};
    for (const Case& c : cases) {
        auto floor = makeObject<FloorLayer>();
        floor->storeyCount = c.storeys;
        floor->storeyHeight = 2.9f;
        floor->addChild(member(0x200));                 // beam
        floor->addChild(member(0x2000));                // column
        floor->addChild(member(0x4000));                // plain wall
        floor->addChild(member(0x8000));                // prefabricated wall: not copied
        auto removed = member(0x200);
        floor->addChild(removed);
        // The flag is set after addChild, so the beam is still among the floor's children and has
        // to be left out by its state.
        removed->stateFlags |= BaseObject::kRemoved;    // removed beam: not copied
        auto plate = member(0x80000);
        plate->layerColours = c.plateShowsPanels ? 1 : 0;
        plate->addChild(member(0x100000));
        plate->addChild(member(0x100000));
        floor->addChild(plate);
        auto layer = makeObject<MergedDuplicateLayer>();
        floor->addChild(layer);

        // The layer is marked before the update so that the mesh is rebuilt from the children
        // added above.
        layer->markRenderDataDirty();
        layer->updateRenderData();
        // Measured on a fresh member, so the expectation does not depend on how many faces the
        // extrusion makes.
        const size_t perMember = polygonsOf(*member(0x200)->mesh);
        // The floor itself is the first storey, so three storeys give two copies.
        const size_t copies = size_t(std::max(c.storeys - 1, 0));
        EXPECT_EQ(polygonsOf(*layer->mesh), perMember * c.membersCounted * copies) << c.storeys;
        if (copies >= 2) {
            // With two copies the lower one starts at 2.9 and the upper one at 5.8; the upper one
            // ends at 5.8 + 0.2 = 6.0. The original at y = 0 must not be in the mesh, or the
            // minimum would be 0.
            layer->mesh->computeBounds();
            EXPECT_NEAR(layer->mesh->bounds.getMaximum().y, 2 * 2.9f + 0.2f, 1e-4);
            EXPECT_NEAR(layer->mesh->bounds.getMinimum().y, 2.9f, 1e-4);
        }
        EXPECT_EQ(layer->secondCustomColour, (Colour3{0.6f, 0.6f, 0.6f}));
    }
}

TEST(MergedDuplicateLayer, ExpiredOwnerLeavesTheMeshEmpty)
{
    // Declared outside the inner block so that the layer outlives its floor, whose last reference
    // here goes at the closing brace.
    auto layer = makeObject<MergedDuplicateLayer>();
    {
        auto floor = makeObject<FloorLayer>();
        floor->storeyCount = 3;
        floor->addChild(member(0x200));
        floor->addChild(layer);
        floor->removeChild(layer.get(), false);
    }
    layer->markRenderDataDirty();
    layer->updateRenderData();
    // The buffer must still exist, only without points; a null pointer would fail here as well.
    EXPECT_TRUE(layer->mesh->positions->empty());
}

TEST(ConsolidatePlateBatch, ProfilesOfTheSectionKinds)
{
    struct Case {
        int32_t index;
        float width, height;
        size_t corners;
        float maxX, maxY;
    } cases[] = {{2, 0.2f, 0.01f, 8, 0.06f, 0.053f}, {15, 0.2f, 0.01f, 6, 0.025f, 0.05f}, {28, 0.02f, 0.04f, 4, 0.01f, 0.04f}};
    auto batch = makeObject<ConsolidatePlateBatch>();
    for (const Case& c : cases) {
        auto r = batch->addConsolidateData();
        r->sectionIndex = c.index;
        r->width = c.width;
        r->height = c.height;
        auto mesh = ConsolidatePlateBatch::buildConsolidateData(*r);
        ASSERT_TRUE(mesh);
        mesh->computeBounds();
        // The profile lies in the member's YZ cross-section after the path along X.
        EXPECT_NEAR(mesh->bounds.getMaximum().x - mesh->bounds.getMinimum().x, 0.2f, 1e-5) << c.index;
        // Pointer equality: an unchanged record gives back the mesh built before, not an equal new
        // one.
        EXPECT_EQ(ConsolidatePlateBatch::buildConsolidateData(*r), mesh) << c.index;  // cached
        // One side face for each corner of the profile plus the two end faces, so the
        // eight-cornered profile gives 10.
        EXPECT_EQ(mesh->polygons->size(), c.corners + 2) << c.index;
    }
    batch->dirtyFlags[2] = 1;
    // The second record is the six-cornered one, so the batch mesh keeps 8 + 2 and 4 + 2 faces, 16
    // in all. The removed record stays in the list and is left out when the live ones are
    // collected.
    batch->records[1]->removed = true;
    batch->updateRenderData();
    EXPECT_EQ(batch->collectLiveRecords().size(), 2u);
    EXPECT_EQ(batch->mesh->polygons->size(), 8u + 2 + 4 + 2);
}

TEST(ConsolidatePlateBatch, SetAxesMarksOnlyOnChangeAndStaleReachesTheBatch)
{
    auto batch = makeObject<ConsolidatePlateBatch>();
    auto r = batch->addConsolidateData();
    ConsolidatePlateBatch::buildConsolidateData(*r);
    // Cleared by hand after the build, so a flag found set below can only come from setAxes.
    batch->dirtyFlags = {0, 0, 0, 0};
    r->setAxes(Vector3(0, 1, 0), Vector3(1, 0, 0));  // the identity axes
    EXPECT_FALSE(r->stale);
    EXPECT_EQ(batch->dirtyFlags[2], 0);
    r->setAxes(Vector3(0, 0, 1), Vector3(1, 0, 0));
    EXPECT_TRUE(r->stale);
    EXPECT_EQ(batch->dirtyFlags[2], 1);
}

TEST(ConsolidatePlateBatch, GroupsByWholeMillimetres)
{
    auto batch = makeObject<ConsolidatePlateBatch>();
    std::vector<std::shared_ptr<ConsolidateData>> rs;
    // Rounded to millimetres these are 1200, 1200, 1201 and 1200, so 1.2004 and 1.1996 fall
    // together although they differ by 0.8 mm, while 1.2006 stands apart from 1.2004.
    for (float len : {1.2004f, 1.1996f, 1.2006f, 1.2f}) {
        rs.push_back(batch->addConsolidateData());
        rs.back()->length = len;
    }
    rs[3]->width = 0.3f;  // differs only in width
    const ConsolidateGroups all = groupConsolidateData(rs);
    // By all values: the two plain 1200s, the 1201, and the 1200 with the other width. By length
    // alone the width is ignored, which leaves two groups, the larger with three records.
    ASSERT_EQ(all.size(), 3u);
    const ConsolidateGroups byLength = groupConsolidateDataByLength(rs);
    ASSERT_EQ(byLength.size(), 2u);
    size_t largest = 0;
    for (const auto& g : byLength) largest = std::max(largest, g.size());
    EXPECT_EQ(largest, 3u);
    for (const auto& g : all)
        for (const auto& r : g) EXPECT_EQ(std::llround(r->length * 1000), std::llround(g.front()->length * 1000));
}
