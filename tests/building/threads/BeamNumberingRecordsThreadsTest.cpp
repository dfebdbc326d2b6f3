// The numbering's member walk makes the records of a floor's beams on the worker pool, one beam per
// task, and lists them in the beams' order: on random beams (sections, bar counts, side bars,
// lengths, built-in items, cast in place or without a drawing setting) the listed members and
// every list of their records equal those of each beam's record made in turn on this thread.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../beam/BeamFixture.h"
#include "building/BuildingMembers.h"
#include "model/ObjectManager.h"
#include "runtime/ThreadPool.h"
#include "wall/WallBuildIn_base.h"

namespace zel {
namespace {

std::shared_ptr<Beam2D_Data> randomBeamType(const std::string& type, std::mt19937& rng)
{
    auto pick = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000) / 999.0f; };
    auto section = test::beam::defineBeamType(type, pick(0.2f, 0.5f), pick(0.4f, 0.9f));
    section->rebarCount_Bottom = 2 + int(rng() % 5);
    section->rebarRadius_Bottom = pick(0.006f, 0.014f);
    section->rebarRadius_Hoop = pick(0.003f, 0.006f);
    section->rebarSpace_Hoop = pick(0.1f, 0.25f);
    section->rebarSpaceDensty_Hoop = pick(0.05f, 0.12f);
    section->rebarCount_HoopLimb = 2 + int(rng() % 3);
    section->rebarCount_Twist = int(rng() % 5);
    section->rebarRadius_Twist = pick(0.005f, 0.008f);
    return section;
}

TEST(BeamNumberingRecordsThreads, RecordsMadeOnTheWorkersEqualThoseMadeInTurn)
{
    std::mt19937 rng(9091);
    auto pick = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000) / 999.0f; };
    ObjectManager manager;
    manager.reset();
    auto floor = manager.currentBuilding().addFloor(1);
    if (!floor->search)
        floor->search = std::make_shared<BPCSearch>();
    std::vector<std::shared_ptr<Beam2>> beams;
    for (int i = 0; i < 40; ++i) {
        const std::string type = "B-records-" + std::to_string(i - i % 4);
        if (i % 4 == 0)
            randomBeamType(type, rng);
        const float z = float(i) * 1.5f;
        auto r = floor->search->createResult(3);
        const float length = pick(3.0f, 9.0f);
        for (VORN::Vector3 p : {VORN::Vector3(0, 0, z), VORN::Vector3(length, 0, z), VORN::Vector3(length, 0, z + 0.3f),
                                VORN::Vector3(0, 0, z + 0.3f)})
            r->recognisedOutline.push_back(p);
        r->beamSettingName = rng() % 8 == 0 ? "no-such-type" : type;
        r->prefab = r->prefabEnabled = true;
        auto beam = floor->makeBeamFromResult(r);
        beam->regenerate();
        if (rng() % 3 == 0)
            beam->builtIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(pick(0.5f, 2.5f), 0.2f),
                                                                        uint8_t(1), "item-" + std::to_string(rng() % 3)));
        if (rng() % 9 == 0)
            beam->setDetailFlag(0);  // cast in place: no record
        beams.push_back(beam);
    }

    BuildingMembers members(manager);
    const auto inTurn = members.members(floor->floorId, Beam2::kTypeFlag, false);
    // The former form: each listed beam's record made on this thread, in turn.
    std::vector<std::shared_ptr<IDData>> made;
    for (const NumberingMember& m : inTurn)
        made.push_back(static_cast<Beam2*>(m.component->memberObject())->makeIdData());
    std::vector<NumberingMember> onWorkers;
    {
        ThreadPool pool(8);
        onWorkers = members.members(floor->floorId, Beam2::kTypeFlag, false);
    }
    ASSERT_GT(inTurn.size(), 20u);
    ASSERT_EQ(onWorkers.size(), inTurn.size());
    for (size_t i = 0; i < inTurn.size(); ++i) {
        EXPECT_EQ(onWorkers[i].component->memberObject(), inTurn[i].component->memberObject()) << i;
        for (const IDData* data : {inTurn[i].data.get(), onWorkers[i].data.get()}) {
            ASSERT_TRUE(data) << i;
            EXPECT_EQ(data->typeFlag, made[i]->typeFlag) << i;
            EXPECT_EQ(data->kind, made[i]->kind) << i;
            for (size_t list = 0; list < made[i]->lists.size(); ++list)
                EXPECT_EQ(data->lists[list], made[i]->lists[list]) << i << ", list " << list;
        }
    }
    manager.clear();
}

}  // namespace
}  // namespace zel
