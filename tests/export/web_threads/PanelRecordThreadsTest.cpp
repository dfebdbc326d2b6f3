// The slab panel records of the building file written with the program's worker pool: panels whose
// values only read the model are written on the workers, panels whose truss bars wait for a
// rebuild at their turn on the calling thread. The record set must be the one the former serial
// writing gives (each panel's values as the writer first gathered them, FormerSlabPanelValues.h,
// in the members' order), byte for byte. Run again under ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../web/FormerSlabPanelValues.h"
#include "../web/RandomPanelBuilding.h"
#include "export/BuildingRecordWriter.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/ThreadPool.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;

namespace {

std::string recordBytes(const BuildingRecordSet& set, BuildingRecordSet::Kind kind, size_t i)
{
    return std::string(reinterpret_cast<const char*>(set.data(kind, i)), set.size(kind, i));
}

// The building of the seed with its panels numbered alike in every copy, and the truss bars of
// every third panel left for a rebuild.
std::vector<ExportedMember> prepare(recordtest::RandomPanelBuilding& b)
{
    b.build(4);
    std::vector<ExportedMember> members = collectExportedMembers(b.manager.currentBuilding());
    for (size_t i = 0; i < members.size(); ++i) {
        auto& panel = static_cast<subPlate&>(*members[i].object);
        panel.uniqueId = int64_t(0x5000 + i);
        if (i % 3 == 1 && panel.trusses)
            for (const auto& truss : panel.trusses->copyWalkingList())
                truss->dirty.store(true);
    }
    return members;
}

}  // namespace

TEST(PanelRecordThreads, RecordsBuiltOnTheWorkersAreThoseOfTheSerialWriting)
{
    ThreadPool pool(4);
    const auto kind = BuildingRecordSet::kSlabPanels;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The copies one after the other (one object manager at a time).
        BuildingRecordSet expected;
        {
            recordtest::RandomPanelBuilding former(seed);
            const std::vector<ExportedMember> members = prepare(former);
            ASSERT_FALSE(members.empty());
            for (const ExportedMember& m : members) {
                const SlabPanelValues v = formerrecords::slabPanelValues(static_cast<subPlate&>(*m.object), *m.floor);
                expected.add(kind, v.info.idText,
                             [&v](flatbuffers::FlatBufferBuilder& fb) { return writeSlabPanelRecord(fb, v); });
            }
        }
        recordtest::RandomPanelBuilding now(seed);
        prepare(now);
        BuildingRecordSet written;
        std::vector<PictureEntry> pictures;
        writeBuildingRecords(now.manager.currentBuilding(), written, pictures);
        ASSERT_EQ(written.kinds[kind].names, expected.kinds[kind].names);
        for (size_t i = 0; i < expected.kinds[kind].names.size(); ++i)
            EXPECT_EQ(recordBytes(written, kind, i), recordBytes(expected, kind, i)) << "record " << i;
        EXPECT_TRUE(pictures.empty());
    }
}

namespace {

// The seed's building with the region settings varied (some regions without settings of their
// own, whose panels take the floor's or the project's; some floors with slab settings) and
// outlines repeated: some panels take the outline of the panel before, some of them with one
// corner moved by the least step of a float or the loop turned.
void varyRegionSettings(recordtest::RandomPanelBuilding& b, uint32_t seed)
{
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 16; };
    subPlate* before = nullptr;
    for (const ExportedMember& m : collectExportedMembers(b.manager.currentBuilding())) {
        auto* panel = static_cast<subPlate*>(m.object);
        if (before && next() % 2 == 0) {
            panel->baseOutline = before->baseOutline;
            SingleLineList& lines = panel->baseOutline.lines;
            if (!lines.empty() && !lines.front().vertices.empty() && next() % 3 == 0) {
                if (next() % 2 == 0) {
                    SingleLine::Vertex& v = lines.front().vertices[next() % lines.front().vertices.size()];
                    v.x = std::nextafter(v.x, 1e9f);
                } else {
                    lines.front().orientation =
                        VORN::Quaternion(VORN::Radian(0.5f), VORN::Vector3::UNIT_X) * lines.front().orientation;
                }
            }
        }
        before = panel;
        const std::shared_ptr<Plate> region = panel->region();
        if (!region || !region->ownSetting || next() % 3 != 0)
            continue;
        if (next() % 2 == 0) {
            auto s = std::make_shared<plateSetting>(*region->ownSetting);
            s->concreteGradeIndex = int(next() % 9);
            s->steelGradeIndex = int(next() % 4);
            m.floor->ownSlabSettings = s;
        }
        region->ownSetting = nullptr;
    }
}

std::vector<std::string> recordsOf(recordtest::RandomPanelBuilding& b, PanelRecordReads reads)
{
    BuildingRecordSet set;
    std::vector<PictureEntry> pictures;
    writeBuildingRecords(b.manager.currentBuilding(), set, pictures, reads);
    std::vector<std::string> out;
    const auto kind = BuildingRecordSet::kSlabPanels;
    for (size_t i = 0; i < set.kinds[kind].names.size(); ++i)
        out.push_back(set.kinds[kind].names[i] + '\n' + recordBytes(set, kind, i));
    return out;
}

}  // namespace

TEST(PanelRecordThreads, KeptReadsWriteTheRecordsOfEveryPanelReadOnItsOwn)
{
    // Without workers (one run of every panel through one set of values), with one and with four.
    for (int workers : {0, 1, 4}) {
        std::unique_ptr<ThreadPool> pool = workers > 0 ? std::make_unique<ThreadPool>(workers) : nullptr;
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            SCOPED_TRACE("workers " + std::to_string(workers) + ", seed " + std::to_string(seed));
            recordtest::RandomPanelBuilding b(seed + 100);
            prepare(b);
            varyRegionSettings(b, seed);
            const std::vector<std::string> first = recordsOf(b, PanelRecordReads::EachPanel);
            ASSERT_FALSE(first.empty());
            const std::vector<std::string> kept = recordsOf(b, PanelRecordReads::Kept);
            ASSERT_EQ(kept.size(), first.size());
            for (size_t i = 0; i < first.size(); ++i)
                EXPECT_EQ(kept[i], first[i]) << "record " << i;
        }
    }
}

TEST(PanelRecordThreads, KeptRecordsFollowEditsBetweenWritings)
{
    // Without workers (one run of every panel through one set of values): settings edited in
    // place (held by the last panel written and the first of the next writing), an outline moved
    // and a region given settings between two writings; each writing's records are those of the
    // panels read on their own as they stand then (nothing read in one writing is taken by the
    // next).
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        recordtest::RandomPanelBuilding b(seed + 300);
        prepare(b);
        varyRegionSettings(b, seed);
        const std::vector<ExportedMember> members = collectExportedMembers(b.manager.currentBuilding());
        ASSERT_GE(members.size(), 3u);
        auto& first = static_cast<subPlate&>(*members.front().object);
        auto& middle = static_cast<subPlate&>(*members[members.size() / 2].object);
        auto& last = static_cast<subPlate&>(*members.back().object);
        auto shared = std::make_shared<plateSetting>();
        shared->concreteGradeIndex = 1;
        shared->steelGradeIndex = 1;
        first.ownSetting = shared;
        last.ownSetting = shared;
        const std::vector<std::string> before = recordsOf(b, PanelRecordReads::Kept);
        ASSERT_EQ(before, recordsOf(b, PanelRecordReads::EachPanel));

        shared->concreteGradeIndex = 3 + int(seed % 4);
        shared->steelGradeIndex = 2 + int(seed % 2);
        shared->stiffenerLength += 0.125f;
        if (!middle.baseOutline.lines.empty() && !middle.baseOutline.lines.front().vertices.empty())
            middle.baseOutline.lines.front().vertices.front().x += 0.25f;
        if (const std::shared_ptr<Plate> region = middle.region()) {
            auto own = std::make_shared<plateSetting>();
            own->concreteGradeIndex = 8;
            region->ownSetting = own;
        }
        const std::vector<std::string> after = recordsOf(b, PanelRecordReads::Kept);
        EXPECT_EQ(after, recordsOf(b, PanelRecordReads::EachPanel));
        EXPECT_NE(after.front(), before.front());
        EXPECT_NE(after.back(), before.back());
    }
}
