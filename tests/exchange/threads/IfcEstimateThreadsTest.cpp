// The size estimate's counts kept between runs while another thread edits the bar lists (under
// the groups' locks, as the list edits are made): once the edits stop, the next estimate gives
// the figures of an exporter that keeps nothing. Run again under ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <array>

#include "../IfcFixture.h"
#include "ListEditsDuringRuns.h"
#include "beam/Beam2.h"
#include "exchange/IFC_IO.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {
namespace {

using namespace ifctest;

TEST(IfcEstimateThreads, ListEditsDuringEstimatesNeverLeaveStaleCounts)
{
    BuildingRecord building;
    auto floor = building.addFloor(3);
    std::vector<RebarBatch*> groups;
    for (int b = 0; b < 3; ++b) {
        auto beam = makeObject<Beam2>();
        floor->addChild(beam);
        beam->mesh = boxBody(0.3f, 0.5f, 2.0f);
        RebarBatch* group = beam->ensureBarBatch(BeamBarSlot::BottomBars, false);
        for (int i = 0; i < 6; ++i)
            addBar(*group, RebarKind::Bend, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0.2f, 0)}, false, i % 2);
        groups.push_back(group);
    }
    const std::vector<int32_t> ids = {floor->floorId};
    IFC_IO io;
    io.options |= IFC_IO::kBarsOnCopies;
    auto staging = std::make_shared<RebarBatch>();
    // Bars taken off the lists stay alive: an estimate may still count one it found listed.
    std::vector<std::shared_ptr<RebarData>> taken;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::shared_ptr<RebarData>> made;
        for (int i = 0; i < 24; ++i)
            made.push_back(addBar(*staging, RebarKind::Bend,
                                  {Vector3(0, 0, 0), Vector3(0.5f + 0.1f * float(i % 7), 0, 0), Vector3(1, 0.3f, 0)},
                                  i % 5 == 0, i % 3 == 0));
        testsupport::editListsDuringRuns(groups, made, taken, [&] { io.estimateSize(building, ids); });
        const std::array<float, 2> figures = io.estimateSize(building, ids);
        IFC_IO fresh;
        fresh.options = io.options;
        ASSERT_EQ(figures, fresh.estimateSize(building, ids));
    }
}

}  // namespace
}  // namespace zel
