// Room labels of slab regions and type labels of 2D walls in the room-labelling view.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "building/ResultSlabLabels.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "wall/Wall2D.h"

namespace zel {
namespace {

using VORN::Vector3;

std::shared_ptr<SearchResult> slabAt(BPCSearch& search, float x0, float z0, float x1, float z1, int32_t type)
{
    auto r = search.createResult(kResultSlab);
    r->recognisedOutline = {Vector3(x1, 0, z1), Vector3(x0, 0, z1), Vector3(x0, 0, z0), Vector3(x1, 0, z0)};
    r->subKind = type;
    return r;
}

// A floor with its search object.
std::shared_ptr<FloorLayer> searchedFloor()
{
    auto floor = makeObject<FloorLayer>();
    floor->search = std::make_shared<BPCSearch>(floor.get());
    return floor;
}

std::shared_ptr<Wall2D> wallOf(FloorLayer& floor, float z, int32_t kind)
{
    auto wall = makeObject<Wall2D>();
    floor.addChild(wall);
    wall->outline = std::make_shared<MultiLine>();
    wall->outline->addPoint({0, 0, z});
    wall->outline->addPoint({4, 0, z});
    wall->outline->closeCurrentLine(false);
    wall->wallKind = kind;
    return wall;
}

TEST(ResultSlabLabels, RoomTypesAndWallTypesWithTheirColours)
{
    auto floor = searchedFloor();
    BPCSearch& search = *floor->search;
    auto kitchen = slabAt(search, 0, 0, 4, 3, 4);
    auto odd = slabAt(search, 5, 0, 8, 3, 42);
    auto wall = wallOf(*floor, 5, 2);

    refreshSlabLabels(search, {floor});
    ASSERT_TRUE(search.slabLabels && search.labelPlacer);
    EXPECT_FALSE(search.slabLabelsDirty);
    EXPECT_EQ(search.slabLabels->elementCount(), 3u);
    ASSERT_TRUE(kitchen->slabLabel);
    EXPECT_EQ(kitchen->slabLabel->text.asUTF8(), "普通厨房");
    EXPECT_TRUE(kitchen->slabLabel->backgroundColour == VORN::ColourValue(0.0f, 0.0f, 1.0f, 0.5f));
    // The anchor: the outline point nearest the box's low corner.
    EXPECT_NEAR(kitchen->slabLabel->position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(kitchen->slabLabel->position.z, 0.0f, 1e-5f);
    EXPECT_EQ(odd->slabLabel->text.asUTF8(), "普通楼板");
    EXPECT_TRUE(odd->slabLabel->backgroundColour == VORN::ColourValue(1.0f, 1.0f, 1.0f, 0.5f));
    ASSERT_TRUE(wall->recognitionLabel);
    EXPECT_EQ(wall->recognitionLabel->text.asUTF8(), "非承内");
    EXPECT_TRUE(wall->recognitionLabel->backgroundColour ==
                VORN::ColourValue(0.98039216f, 0.36862746f, 0.87058824f, 0.5f));

    // A second refresh without the flag keeps the batch; a new type shows after the text update.
    const auto batch = search.slabLabels;
    refreshSlabLabels(search, {floor});
    EXPECT_EQ(search.slabLabels, batch);
    kitchen->subKind = 7;
    wall->wallKind = 1;
    updateLabelTexts(search);
    EXPECT_EQ(kitchen->slabLabel->text.asUTF8(), "楼梯间");
    EXPECT_EQ(wall->recognitionLabel->text.asUTF8(), "承外");

    // A result of another kind that carries a slab label says its type is unknown.
    SearchResult column(nullptr, kResultColumn);
    column.recognisedOutline = kitchen->recognisedOutline;
    BoundProcessor placer;
    createSlabLabel(column, placer, batch->addText());
    ASSERT_EQ(placer.texts.size(), 1u);
    updateSlabLabel(column, *placer.texts[0]);
    EXPECT_EQ(column.slabLabel->text.asUTF8(), "未知类型");

    search.keepLockedResults();
    EXPECT_FALSE(search.slabLabels);
    EXPECT_TRUE(search.slabLabelsDirty);
}

// Placer items that hold the object under the key.
template <class T>
size_t placedItemsOf(const BPCSearch& search, const char* key, const std::shared_ptr<T>& object)
{
    size_t n = 0;
    for (const auto* item : search.labelPlacer->texts) {
        const auto found = item->map.find(key);
        if (found != item->map.end())
            if (const auto* weak = std::any_cast<std::weak_ptr<T>>(&found->second))
                n += weak->lock() == object;
    }
    return n;
}

// A new search keeps the locked slab: the rebuilt batch shows its label again, placed once, and
// the wall's label with it; a wall drawn later asks for a rebuild that labels it too.
TEST(ResultSlabLabels, LabelsOfAReplacedBatchComeIntoTheRebuiltOne)
{
    auto floor = searchedFloor();
    BPCSearch& search = *floor->search;
    auto kept = slabAt(search, 0, 0, 4, 3, 4);
    kept->locked = true;
    slabAt(search, 5, 0, 8, 3, 1);
    auto wall = wallOf(*floor, 5, 3);
    EXPECT_TRUE(wallLabelMissing(*floor));
    refreshSlabLabels(search, {floor});
    EXPECT_FALSE(wallLabelMissing(*floor));
    const auto label = kept->slabLabel;
    const auto wallLabel = wall->recognitionLabel;
    ASSERT_TRUE(label && wallLabel);

    search.keepLockedResults();
    ASSERT_EQ(search.list(5).size(), 1u);
    auto added = slabAt(search, 5, 0, 8, 3, 2);
    refreshSlabLabels(search, {floor});
    const auto elements = search.slabLabels->snapshot();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(kept->slabLabel, label);
    EXPECT_EQ(label->batch.lock(), search.slabLabels);
    EXPECT_TRUE(added->slabLabel && added->slabLabel->batch.lock() == search.slabLabels);
    EXPECT_EQ(wall->recognitionLabel, wallLabel);
    EXPECT_EQ(wallLabel->batch.lock(), search.slabLabels);
    EXPECT_EQ(placedItemsOf<SearchResult>(search, "SRPT", kept), 1u);
    EXPECT_EQ(placedItemsOf<BaseObject>(search, "WPT", std::shared_ptr<BaseObject>(wall)), 1u);
    EXPECT_EQ(label->text.asUTF8(), "普通厨房");
    EXPECT_EQ(wallLabel->text.asUTF8(), "承内");
    EXPECT_TRUE(label->visible);

    auto drawn = wallOf(*floor, 6, 0);
    EXPECT_TRUE(wallLabelMissing(*floor));
    search.slabLabelsDirty = true;
    refreshSlabLabels(search, {floor});
    EXPECT_EQ(search.slabLabels->elementCount(), 4u);
    EXPECT_EQ(wallLabel->batch.lock(), search.slabLabels);
    ASSERT_TRUE(drawn->recognitionLabel);
    EXPECT_EQ(drawn->recognitionLabel->text.asUTF8(), "非承外");
    EXPECT_EQ(placedItemsOf<BaseObject>(search, "WPT", std::shared_ptr<BaseObject>(wall)), 1u);
}

// The work phase the frame update reads.
class LabelPhaseServices : public ObjectManagerServices {
public:
    int workPhase() const override { return phase; }
    int phase = 4;
};

// The frame update keeps the labels of a shown floor: room and wall labels in the room-labelling
// phase (a wall drawn there is labelled at the next frame), beam and column labels in phase 1.
TEST(ResultSlabLabels, TheFrameUpdateLabelsTheShownFloor)
{
    ObjectManager m;
    m.reset();
    auto services = std::make_shared<LabelPhaseServices>();
    m.serviceOverride = services;
    auto floor = m.currentBuilding().addFloor(1);
    floor->search = std::make_shared<BPCSearch>(floor.get());
    auto slab = slabAt(*floor->search, 0, 0, 4, 3, 4);
    auto beam = floor->search->createResult(kResultBeam);
    beam->recognisedOutline = {Vector3(0, 0, 0), Vector3(6, 0, 0), Vector3(6, 0, 0.3f), Vector3(0, 0, 0.3f)};
    m.update(0.0);
    ASSERT_TRUE(floor->search->slabLabels);
    EXPECT_TRUE(slab->slabLabel);
    EXPECT_FALSE(beam->beamNameLabel);  // not in this phase

    const auto batch = floor->search->slabLabels;
    m.update(0.0);
    EXPECT_EQ(floor->search->slabLabels, batch);  // nothing new: the batch stays
    auto wall = wallOf(*floor, 5, 1);
    m.update(0.0);
    ASSERT_TRUE(wall->recognitionLabel);
    EXPECT_EQ(wall->recognitionLabel->text.asUTF8(), "承外");
    EXPECT_EQ(slab->slabLabel->batch.lock(), floor->search->slabLabels);

    services->phase = 1;
    m.update(0.0);
    EXPECT_TRUE(beam->beamNameLabel && beam->beamTextLabel);
    m.serviceOverride.reset();
}

}  // namespace
}  // namespace zel

#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "model/ObjectManager.h"
#include "model/PostLoad.h"
#include "recognition/BeamNotationSearch.h"

namespace zel {
namespace {

// The end of a recognition stores every floor's recognised records; the library purge before
// it runs once, so the records stored for one floor are not dropped before the next is stored.
TEST(SettledSearchResults, EveryFloorsRecordsReachTheLibrary)
{
    BuildingRecord building;
    std::vector<std::shared_ptr<SearchResult>> beams;
    for (const char* prefix : {"ST1F_KL1", "ST2F_KL1"}) {
        auto floor = makeObject<FloorLayer>();
        floor->search = std::make_shared<BPCSearch>(floor.get());
        floor->beamNotation = std::make_shared<BeamNotationSearch>(floor.get());
        auto beam = floor->search->createResult(kResultBeam);
        beam->recognisedOutline = {Vector3(0, 0, 0), Vector3(6, 0, 0), Vector3(6, 0, 0.3f), Vector3(0, 0, 0.3f)};
        auto record = floor->beamNotation->findOrAddRecognized(prefix);
        record->width = 0.3f;
        floor->beamNotation->assignBeam(record, beam);
        floor->beamNotation->recordsPending = true;
        beams.push_back(beam);
        building.floors.push_back(floor);
    }
    PostLoadSteps steps;
    steps.settleSearchResults(building);
    for (size_t i = 0; i < beams.size(); ++i) {
        const std::string name = beams[i]->getBeamSettingName();
        EXPECT_EQ(name.rfind(i == 0 ? "ST1F_KL1_" : "ST2F_KL1_", 0), 0u) << name;
        const auto setting = getBeam2DData(name);
        ASSERT_TRUE(setting) << name;
        EXPECT_NEAR(setting->width, 0.3f, 1e-6f);
    }
    for (const auto& object : building.floors)
        EXPECT_FALSE(static_cast<FloorLayer&>(*object).beamNotation->recordsPending);
}

}  // namespace
}  // namespace zel
