// The slab panel records of the building file written with the program's worker pool: panels whose
// values only read the model are written on the workers, panels whose truss bars wait for a
// rebuild at their turn on the calling thread. The record set must be the one the former serial
// writing gives (each panel's values as the writer first gathered them, FormerSlabPanelValues.h,
// in the members' order), byte for byte. Run again under ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../web/FormerSlabPanelValues.h"
#include "../web/RandomPanelBuilding.h"
#include "export/BuildingRecordWriter.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/ThreadPool.h"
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
