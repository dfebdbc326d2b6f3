// The object core reaches recognition, the sheets, the floors, the settings libraries and the
// scene query through services that the start-up installs: after it they reach the real types.
#include <memory>

#include "ModelTestSupport.h"
#include "floor/FloorLayer.h"
#include "geometry/PolylineSettings.h"
#include "model/BaseObjectServices.h"
#include "model/CollisionManager3.h"
#include "model/ObjectRecordText.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "render/PickRebuild.h"

using namespace zel;
using modeltest::probe;

namespace {

// Drives the installed services from the object side and checks the effect on the concrete type
// behind them. Probes stand in for model objects, while search results, reference graphs, floors
// and the collision manager are the real classes. Where a link must survive saving, the object is
// written to a string and loaded into a second probe.
class ObjectCoreServicesTest : public modeltest::SceneFixture {};

// The test installs nothing itself; the lookups must already be in place when it runs.
TEST_F(ObjectCoreServicesTest, StartUpInstallsEveryLookup)
{
    EXPECT_TRUE(baseObjectServicesInstalled());
    EXPECT_NE(pickRebuildRequest(), nullptr);
    const PolylineSettingLookup& polyline = polylineSettingLookup();
    EXPECT_NE(polyline.cableBox, nullptr);
    EXPECT_NE(polyline.waterStop, nullptr);
    EXPECT_NE(polyline.nameOf, nullptr);
}

// Linking works in both directions: the result lists the object, and removing or restoring the
// object hides or shows the result.
TEST_F(ObjectCoreServicesTest, TheLinkedResultFollowsTheObjectAndTheRecordNamesIt)
{
    auto o = probe();
    auto result = std::make_shared<SearchResult>(3);
    o->linkReference(result);
    ASSERT_EQ(result->linkedObjects().size(), 1u);
    EXPECT_EQ(result->linkedObjects()[0], o);

    o->setRemoved(true, true, false);
    EXPECT_TRUE(result->hidden);
    o->setRemoved(false, true, false);
    EXPECT_FALSE(result->hidden);

    auto back = probe();
    loadObjectFromString(*back, saveObjectToString(*o));
    // The record carries the result's id rather than the result, so loading yields a number that
    // still has to be matched to a result.
    EXPECT_EQ(back->storedSearchResultId, result->runtimeId);
}

TEST_F(ObjectCoreServicesTest, AReferenceDrawingTravelsWithTheRecordAndMerges)
{
    auto o = probe();
    auto graph = std::make_shared<StrReferenceGraph>();
    graph->sourcePath = "plan.dxf";
    // The object has no drawing yet, so it adopts this graph as it is.
    o->mergeReferenceGraph(graph);
    ASSERT_EQ(o->referenceGraph, graph);

    auto more = std::make_shared<StrReferenceGraph>();
    more->objectLists[0] = {probe()};
    o->mergeReferenceGraph(more);
    // A second merge keeps the first graph and takes the new graph's objects in as children of the
    // object.
    EXPECT_EQ(o->referenceGraph, graph);
    EXPECT_TRUE(o->hasChild(more->objectLists[0][0].get()));

    auto back = probe();
    loadObjectFromString(*back, saveObjectToString(*o));
    ASSERT_TRUE(back->referenceGraph);
    EXPECT_EQ(back->referenceGraph->sourcePath, "plan.dxf");
}

TEST_F(ObjectCoreServicesTest, AFloorGivesItsStoreyHeight)
{
    auto floor = makeObject<FloorLayer>();
    floor->storeyHeight = 2.9f;
    // Starting from 0 ensures that the 2.9 checked below was written by the service.
    float height = 0;
    ASSERT_TRUE(baseObjectServices().storeyHeight(*floor, height));
    EXPECT_FLOAT_EQ(height, 2.9f);
    // An object that is no floor is answered with false, so callers must check the result before
    // using the height.
    EXPECT_FALSE(baseObjectServices().storeyHeight(*probe(), height));
}

TEST_F(ObjectCoreServicesTest, APickRebuildRequestReachesTheSceneQuery)
{
    requestPickRebuild();  // without a scene query nothing is asked
    // Constructing the manager is enough to make it the target of later requests; no registration
    // call is needed here.
    CollisionManager3 manager;
    // The flag is cleared first so that the 1 read below can only come from the request.
    manager.rebuildRequested.store(0);
    requestPickRebuild();
    EXPECT_EQ(manager.rebuildRequested.load(), 1);
}

}  // namespace
