// The slab panel records of the building file against the values as the writer first gathered them
// (FormerSlabPanelValues.h): random panels on random floors, with arcs, openings, cable boxes,
// water stops, empty loops, edited outlines, chamfer profiles, bars and truss bars, moved and
// turned; each record's bytes, and the whole record set, must be the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "../../model/PostLoadTestFakes.h"
#include "../../slab/pipeline/PipelineFixtures.h"
#include "FormerSlabPanelValues.h"
#include "RandomPanelBuilding.h"
#include "export/BuildingRecordWriter.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Quaternion.h"

using namespace zel;

namespace {

using recordtest::RandomPanelBuilding;

std::string recordBytes(const BuildingRecordSet& set, BuildingRecordSet::Kind kind, size_t i)
{
    return std::string(reinterpret_cast<const char*>(set.data(kind, i)), set.size(kind, i));
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(PanelRecordValues, RandomPanelsWriteTheRecordsOfTheFormerGathering)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomPanelBuilding b(seed);
        b.build(3);
        const std::vector<ExportedMember> members = collectExportedMembers(b.manager.currentBuilding());
        ASSERT_FALSE(members.empty());

        BuildingRecordSet former, written;
        for (const ExportedMember& m : members) {
            auto& panel = static_cast<subPlate&>(*m.object);
            const SlabPanelValues old = formerrecords::slabPanelValues(panel, *m.floor);
            const SlabPanelValues now = slabPanelValues(panel, *m.floor);
            EXPECT_FALSE(now.info.identity.empty());
            EXPECT_EQ(now.info.identity, old.info.identity);
            EXPECT_TRUE(sameBits(now.info.netArea, old.info.netArea));
            EXPECT_TRUE(sameBits(now.info.concreteVolume, old.info.concreteVolume));
            const std::string name = idText(uint64_t(panel.getUniqueId()));
            former.add(BuildingRecordSet::kSlabPanels, name,
                       [&old](flatbuffers::FlatBufferBuilder& fb) { return writeSlabPanelRecord(fb, old); });
            written.add(BuildingRecordSet::kSlabPanels, name,
                        [&now](flatbuffers::FlatBufferBuilder& fb) { return writeSlabPanelRecord(fb, now); });
        }
        const auto kind = BuildingRecordSet::kSlabPanels;
        ASSERT_EQ(written.kinds[kind].names, former.kinds[kind].names);
        for (size_t i = 0; i < former.kinds[kind].names.size(); ++i)
            EXPECT_EQ(recordBytes(written, kind, i), recordBytes(former, kind, i)) << "record " << i;

        // The writer over the whole building gives the same set.
        BuildingRecordSet whole;
        std::vector<PictureEntry> pictures;
        writeBuildingRecords(b.manager.currentBuilding(), whole, pictures);
        ASSERT_EQ(whole.kinds[kind].names, former.kinds[kind].names);
        for (size_t i = 0; i < former.kinds[kind].names.size(); ++i)
            EXPECT_EQ(recordBytes(whole, kind, i), recordBytes(former, kind, i)) << "record " << i;
    }
}
