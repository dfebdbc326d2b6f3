// Members made from reference lines, and slab panels named from a drawing's slab-name texts.
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;

namespace {

// A 4 by 3 rectangle in the XZ plane, given at height 5 so that a test can tell whether the
// outline was brought down to height 0.
const std::vector<VORN::Vector3> kSquare = {{0, 5, 0}, {4, 5, 0}, {4, 5, 3}, {0, 5, 3}};

std::vector<std::shared_ptr<BaseObject>> liveRegions(const FloorLayer& floor)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    // Removed members stay in the child list with only a mark set, so both the kind and the mark
    // have to be checked.
    for (const auto& c : floor.getChildren())
        if (c->getTypeFlag() == Plate::kTypeFlag && !c->isRemoved())
            out.push_back(c);
    return out;
}

// Signed area in the XZ plane (x across, z down the table).
float signedArea(const VORN::FastArray<VORN::Vector3>& p)
{
    // Shoelace sum: kSquare gives (0 + 12 + 12 + 0) / 2 = 12, and the same points in reverse order
    // give -12. The sign therefore tells the winding.
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& u = p[i];
        // The modulo pairs the last point with the first, which closes the outline.
        const auto& v = p[(i + 1) % p.size()];
        a += u.x * v.z - v.x * u.z;
    }
    return a / 2;
}

class FloorReferenceLinesTest : public ::testing::Test {
protected:
    // The callback reads the field at each call, so a test changes the phase by assigning to it,
    // without installing the callback again.
    void SetUp() override { manager.workPhase = [this] { return phase; }; }
    ObjectManager manager;
    UndoStack stack;
    int32_t phase = 2;
};

// The group pointer is passed by reference and may be filled by the call. With no points it has to
// stay null, and no result may be stored.
TEST_F(FloorReferenceLinesTest, EmptyInputMakesNothing)
{
    auto floor = makeObject<FloorLayer>();
    UndoBase* group = nullptr;
    const auto made = floor->addReferenceLines({}, 4, false, group);
    EXPECT_FALSE(made.first);
    EXPECT_TRUE(floor->search->results.empty());
    EXPECT_EQ(group, nullptr);
}

// The outline is kept as a search result in every phase, but only phase 2 also turns it into a
// slab region. Phase 1 shows the result's marker instead, and phase 3 does neither.
TEST_F(FloorReferenceLinesTest, SlabBoundaryByPhase)
{
    for (int32_t p : {1, 2, 3}) {
        SCOPED_TRACE(p);
        phase = p;
        auto floor = makeObject<FloorLayer>();
        UndoBase* group = nullptr;
        const auto [result, member] = floor->addReferenceLines(kSquare, 4, false, group);
        ASSERT_EQ(floor->search->results[4].size(), 1u);
        const auto& kept = floor->search->results[4].front();
        // Height 0 in the floor's frame.
        for (const auto& v : kept->outline())
            EXPECT_EQ(v.y, 0.0f);
        EXPECT_NE(group, nullptr);  // the creation is on the undo stack in every phase
        if (p == 2) {
            ASSERT_TRUE(result);
            auto region = member.lock();
            ASSERT_TRUE(region);
            EXPECT_EQ(region->getTypeFlag(), Plate::kTypeFlag);
            // The region refers back to the very result that the floor keeps, not to a copy of it.
            EXPECT_EQ(region->getSearchResult(), kept.get());
            EXPECT_EQ(liveRegions(*floor).size(), 1u);
        } else {
            EXPECT_FALSE(result);
            EXPECT_TRUE(member.expired());
            EXPECT_TRUE(liveRegions(*floor).empty());
            // This branch runs for phases 1 and 3 only, so the marker is expected on in 1 and off
            // in 3.
            EXPECT_EQ(kept->markerShown, p == 1);
        }
        // Each pass builds a new floor, so the records of the previous one are dropped before the
        // next begins.
        stack.clear();
    }
}

TEST_F(FloorReferenceLinesTest, OutlinesTakeOneWindingAndLoseCollinearPoints)
{
    auto floor = makeObject<FloorLayer>();
    UndoBase* group = nullptr;
    std::vector<VORN::Vector3> reversed(kSquare.rbegin(), kSquare.rend());
    floor->addReferenceLines(kSquare, 4, false, group);
    floor->addReferenceLines(reversed, 4, false, group);
    const auto& results = floor->search->results[4];
    ASSERT_EQ(results.size(), 2u);
    // The product is positive only if both areas have the same sign and neither is zero. The test
    // thus demands a common winding without fixing which one it is.
    EXPECT_GT(signedArea(results[0]->outline()) * signedArea(results[1]->outline()), 0.0f);

    // A boundary that is a triangle once its collinear point is gone makes no slab region.
    const auto made = floor->addReferenceLines({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 2}}, 4, false, group);
    EXPECT_FALSE(made.first);
    ASSERT_EQ(results.size(), 3u);
    // The point (1, 0, 0) lies on the edge from (0, 0, 0) to (2, 0, 0), so four points become
    // three. The result is still stored although no region comes of it, which leaves the two
    // regions made from the squares.
    EXPECT_EQ(results[2]->outline().size(), 3u);
    EXPECT_EQ(liveRegions(*floor).size(), 2u);
}

TEST_F(FloorReferenceLinesTest, UndoTakesTheCreationBack)
{
    auto floor = makeObject<FloorLayer>();
    UndoBase* group = nullptr;
    floor->addReferenceLines(kSquare, 4, false, group);
    ASSERT_NE(group, nullptr);
    // The models are fetched before the undo and held in a local list, so the same objects can be
    // asked about their removed mark after both undo and redo.
    const auto models = floor->search->results[4].front()->liveModels();
    ASSERT_FALSE(models.empty());
    stack.undo();
    EXPECT_TRUE(models.front()->isRemoved());
    stack.redo();
    EXPECT_FALSE(models.front()->isRemoved());
}

// Adds a rectangular panel with one corner at (x0, z0), reaching w along x and h along z. The name
// "unnamed" lets a test see whether the naming pass touched the panel.
std::shared_ptr<subPlate> panelIn(Plate& region, float x0, float z0, float w, float h)
{
    auto panel = makeObject<subPlate>();
    // The first corner spells out std::pair because the element type of the list is deduced from
    // it; the plain braces after it then convert to that type.
    for (const auto& [x, z] : {std::pair{x0, z0}, {x0 + w, z0}, {x0 + w, z0 + h}, {x0, z0 + h}})
        panel->baseOutline.addPoint({x, 0, z});
    panel->baseOutline.closeCurrentLine(true);
    panel->name = "unnamed";
    region.addChild(panel);
    return panel;
}

// Places one text at a point of the drawing. The first call creates the batch in category 4 and
// later calls add to that same batch, so texts keep the order in which they were added.
void addSlabName(StrReferenceGraph& drawing, const std::string& text, float x, float z)
{
    if (drawing.textCategories[4].empty())
        drawing.textCategories[4].push_back(TextBatch::create());
    auto element = drawing.textCategories[4].front()->addText();
    element->setText(VORN::UTFString(text));
    element->position = VORN::Vector3(x, 0, z);
}

TEST_F(FloorReferenceLinesTest, PanelsNamedFromSlabNameTexts)
{
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    // All panels span z 0 to 2. Along x, a covers 0 to 2, b covers 1 to 3 and c covers 10 to 12,
    // so a text at x = 1.5 falls into two panels.
    auto a = panelIn(*region, 0, 0, 2, 2);
    auto b = panelIn(*region, 1, 0, 2, 2);  // overlaps a over x 1..2
    auto c = panelIn(*region, 10, 0, 2, 2);

    // Without slab-name texts nothing changes.
    floor->namePanelsFromDrawing(nullptr);
    EXPECT_EQ(a->name, "unnamed");

    addSlabName(*floor->mainReferenceDrawing, "B1", 0.5f, 1);  // in a only
    addSlabName(*floor->mainReferenceDrawing, "B2", 1.5f, 1);  // in a and b: names a only
    addSlabName(*floor->mainReferenceDrawing, "B3", 2.5f, 1);  // in b only
    floor->namePanelsFromDrawing(nullptr);
    EXPECT_EQ(a->name, "B2");  // the later text renames it
    EXPECT_EQ(b->name, "B3");
    EXPECT_EQ(c->name, "unnamed");
    EXPECT_EQ(a->fromDrawing, 1);
    // The mark is set only on panels that took a name, and no text lies inside c so far.
    EXPECT_EQ(c->fromDrawing, 0);

    // A further drawing with slab names is preferred to the main one.
    auto further = std::make_shared<StrReferenceGraph>();
    addSlabName(*further, "C1", 11, 1);
    floor->furtherReferenceDrawings.push_back(further);
    floor->namePanelsFromDrawing(nullptr);
    // The text at x = 11 lies inside c and exists only in the further drawing, so this name cannot
    // have come from the main one.
    EXPECT_EQ(c->name, "C1");
}

}  // namespace
