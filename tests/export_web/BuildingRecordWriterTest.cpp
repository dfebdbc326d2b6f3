// The building file writer over a small model: which members are exported, fresh identifiers for
// members that share one, and slab panel values read back from the finished buffers.
#include <gtest/gtest.h>

#include <flatbuffers/flatbuffers.h>

#include <set>

#include "../model/PostLoadTestFakes.h"
#include "catalogue/PropertyLookups.h"
#include "export/BuildingRecordWriter.h"
#include "export/building_generated.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;

namespace {

std::shared_ptr<MoveableMesh> fourPointMesh()
{
    auto mesh = std::make_shared<MoveableMesh>();
    for (int i = 0; i < 4; ++i)
        mesh->positions->push_back({float(i & 1), 0, float(i >> 1)});
    for (int c : {0, 1, 2, 1, 3, 2})
        mesh->triangles->push_back(c);
    return mesh;
}

void addRect(MultiLine& lines, float x0, float z0, float x1, float z1)
{
    lines.addPoint({x0, 0, z0});
    lines.addPoint({x1, 0, z0});
    lines.addPoint({x1, 0, z1});
    lines.addPoint({x0, 0, z1});
    lines.closeCurrentLine(true);
}

struct WriterModel {
    ObjectManager manager;
    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    WriterModel()
    {
        manager.serviceOverride = services;
        manager.postLoadOverride = std::make_shared<PostLoadSteps>();
    }
};

}  // namespace

TEST(BuildingRecordWriterTest, PanelsAreWrittenWithFreshIdsWhenTheyShareOne)
{
    WriterModel m;
    BuildingRecord& b = m.manager.currentBuilding();
    auto& floor = *b.addFloor(2);
    b.addFloor(1);  // a floor without members adds nothing
    auto plate = makeObject<Plate>();
    floor.addChild(plate);
    plate->ownSetting = std::make_shared<plateSetting>();
    plate->ownSetting->slabType = 2;
    plate->ownSetting->concreteGradeIndex = 8;
    std::vector<std::shared_ptr<subPlate>> panels;
    for (int i = 0; i < 2; ++i) {
        auto panel = makeObject<subPlate>();
        plate->addChild(panel);
        panel->mesh = fourPointMesh();
        panel->thickness = 0.0625f;
        panel->uniqueId = 0x700;  // shared
        addRect(panel->baseOutline, 0, 0, 2, 4);
        addRect(panel->baseOutline, 0.5f, 0.5f, 0.6f, 0.6f);
        panel->baseOutline.lines.back().kind = 3;
        panel->baseOutline.lines.back().refName = "没有这个线盒";
        panels.push_back(panel);
    }
    auto noMesh = makeObject<subPlate>();  // fails the mesh test
    plate->addChild(noMesh);
    auto cast = makeObject<Plate>();  // a cast region exports no panel
    floor.addChild(cast);
    cast->layerColours = 0;
    auto castPanel = makeObject<subPlate>();
    cast->addChild(castPanel);
    castPanel->mesh = fourPointMesh();

    BuildingRecordSet set;
    std::vector<PictureEntry> pictures;
    writeBuildingRecords(b, set, pictures);
    const auto& slabs = set.kinds[BuildingRecordSet::kSlabPanels];
    ASSERT_EQ(slabs.names.size(), 2u);
    EXPECT_NE(slabs.names[0], slabs.names[1]);
    EXPECT_NE(slabs.names[0], "700");
    EXPECT_NE(slabs.names[1], "700");
    EXPECT_NE(panels[0]->uniqueId, 0);
    for (int k = 1; k < BuildingRecordSet::kKindCount; ++k)
        EXPECT_TRUE(set.kinds[size_t(k)].names.empty()) << k;
    EXPECT_TRUE(pictures.empty());
    // Looked up only: the catalogue has not gained the unknown type.
    EXPECT_EQ(getCableBoxProperty("没有这个线盒"), nullptr);

    for (size_t i = 0; i < 2; ++i) {
        flatbuffers::Verifier verifier(set.data(BuildingRecordSet::kSlabPanels, i),
                                       set.size(BuildingRecordSet::kSlabPanels, i));
        ASSERT_TRUE(verifier.VerifyBuffer<web::SlabPanel>(nullptr));
        const auto* r = flatbuffers::GetRoot<web::SlabPanel>(set.data(BuildingRecordSet::kSlabPanels, i));
        EXPECT_EQ(r->info()->id_text()->str(), slabs.names[i]);
        EXPECT_EQ(r->info()->floor_text()->str(), "1-2");
        EXPECT_EQ(r->info()->concrete_grade()->str(), ">=60");
        EXPECT_FLOAT_EQ(r->info()->outer_area(), 8.0f);
        EXPECT_NEAR(r->info()->net_area(), 8.0f - 0.01f, 1e-5);
        EXPECT_NEAR(r->info()->volume_net_large(), 0.0625f * 8.0f, 1e-6);  // the small cut-out is not large
        EXPECT_FLOAT_EQ(r->width(), 2.0f);
        EXPECT_FLOAT_EQ(r->length(), 4.0f);
        EXPECT_EQ(r->truss_count(), 0);  // slab type 2
        EXPECT_EQ(r->cable_box_count(), 1);
        ASSERT_EQ(r->outline()->size(), 2u);
        const auto* box = r->outline()->Get(1);
        EXPECT_EQ(box->kind(), 1);
        EXPECT_EQ(box->material()->str(), "PVC");
        EXPECT_EQ(box->cable_box_size_a(), 86);
        EXPECT_EQ(box->cable_box_size_b(), 86);
        EXPECT_EQ(box->cable_box_height(), 100);
        EXPECT_EQ(box->cable_box_value4(), 4);
        EXPECT_EQ(box->cable_box_value5(), 20);
        ASSERT_NE(r->water_stop_types(), nullptr);
        EXPECT_EQ(r->water_stop_types()->size(), 0u);
        ASSERT_EQ(r->cable_box_types()->size(), 1u);
        EXPECT_EQ(r->cable_box_types()->Get(0)->name()->str(), "没有这个线盒");
        EXPECT_EQ(r->outline()->Get(0)->item_name(), nullptr);  // plain lines carry no item text
        // No bars laid: the lifting reinforcement row alone, with the settings' stiffener length.
        ASSERT_NE(r->rebars(), nullptr);
        ASSERT_EQ(r->rebars()->size(), 1u);
        const auto* lifting = r->rebars()->Get(0);
        EXPECT_EQ(lifting->kind(), 9);
        EXPECT_EQ(lifting->line_index(), -1);
        EXPECT_EQ(lifting->name()->str(), "吊点加强筋");
        EXPECT_EQ(lifting->spec_text()->str(), "吊点加强筋");
        EXPECT_FLOAT_EQ(lifting->length(), plate->ownSetting->stiffenerLength);
        EXPECT_EQ(lifting->grade()->str(), "HRB400");
        EXPECT_EQ(r->stiffener_length(), 280);
    }
}

TEST(BuildingRecordWriterTest, EmptyBuildingWritesNothing)
{
    WriterModel m;
    BuildingRecordSet set;
    std::vector<PictureEntry> pictures;
    writeBuildingRecords(m.manager.currentBuilding(), set, pictures);
    for (const auto& kind : set.kinds)
        EXPECT_TRUE(kind.names.empty());
    EXPECT_TRUE(pictures.empty());
}
