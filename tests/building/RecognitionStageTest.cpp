// Stage 1 of the automatic modelling over a drawn floor plan, then stage 2 into members.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../recognition/run/RunFixtures.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"

using namespace zel;
using VORN::Vector3;

TEST(RecognitionStage, GridFloorBecomesMembers)
{
    ObjectManager m;
    m.reset();
    runtest::PlanDrawing plan;
    runtest::drawGridFloor(plan, 3, 2, 6.0, 5.0);
    // Each category on a CAD layer of its own, as an imported drawing has them.
    for (const auto& [category, entities] : plan.drawing.objectLists) {
        m.referenceGraphs[0]->objectLists[category] = entities;
        m.referenceGraphs[0]->entityLayerMap["L" + std::to_string(category)] = entities;
        m.referenceGraphs[0]->entityLayers.insert("L" + std::to_string(category));
    }
    auto floor = m.currentBuilding().addFloor(1);
    floor->basePointProvisional = true;
    floor->basePointConfirmed = true;
    floor->basePoint = Vector3(0, 0, 0);
    floor->setReferenceRange(Vector3(-1, 0, -1), Vector3(19, 0, 11), false);
    floor->drawingRangeSet = true;
    ASSERT_EQ(m.recognitionPrerequisites(), "");

    m.runRecognitionStage();
    EXPECT_FALSE(m.busy);
    const BPCSearch& search = *floor->search;
    EXPECT_FALSE(search.isRunning());
    EXPECT_EQ(search.list(1).size(), 12u);
    EXPECT_EQ(search.list(4).size(), 17u);
    EXPECT_EQ(search.list(5).size(), 6u);

    // A second stage 1 starts from a clean floor drawing: the same results, not twice as many.
    m.runRecognitionStage();
    EXPECT_EQ(floor->search->list(1).size(), 12u);
    EXPECT_EQ(floor->search->list(5).size(), 6u);

    m.runModelGenerationStage(nullptr);
    std::map<uint32_t, size_t> kinds;
    for (const auto& c : floor->getChildren())
        if (!c->isRemoved())
            ++kinds[c->getTypeFlag()];
    EXPECT_EQ(kinds[0x2000], 12u);    // columns
    EXPECT_EQ(kinds[0x200], 17u);     // beams
    EXPECT_EQ(kinds[0x80000], 6u);    // slab regions
    m.clear();
}
