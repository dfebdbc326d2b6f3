// The building file writer over a small model: which members are exported, fresh identifiers for
// members that share one, and slab panel values read back from the finished buffers.
#include <gtest/gtest.h>

#include <flatbuffers/flatbuffers.h>
#include <json/json.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "../../column/bars/ColumnStackFixture.h"
#include "../../drawing/beam/WorkedBeam.h"
#include "../../drawing/stair/StairSheetFixtures.h"
#include "../../drawing/wall/WallTestWalls.h"
#include "../../model/PostLoadTestFakes.h"
#include "../../slab/pipeline/PipelineFixtures.h"
#include "../../support/RecordingConsole.h"
#include "../../support/TestPaths.h"
#include "../../support/TestSupport.h"
#include "catalogue/PropertyLookups.h"
#include "export/BuildingRecordWriter.h"
#include "export/ProjectUploadPackage.h"
#include "export/building_generated.h"
#include "column/Column2.h"
#include "drawing/EmbeddedPartEntry.h"
#include "floor/FloorLayer.h"
#include "rebar/RebarGroupRecord.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;

namespace {

// The corners come from the bits of i: 0 to 3 give (0,0), (1,0), (0,1) and (1,1) in the xz plane.
// The result has four positions and six triangle indices, enough for a panel carrying it to be
// exported, while a panel without a mesh is left out.
std::shared_ptr<MoveableMesh> fourPointMesh()
{
    auto mesh = std::make_shared<MoveableMesh>();
    for (int i = 0; i < 4; ++i)
        mesh->positions->push_back({float(i & 1), 0, float(i >> 1)});
    for (int c : {0, 1, 2, 1, 3, 2})
        mesh->triangles->push_back(c);
    return mesh;
}

// Appends one closed rectangle as a line of its own, so a caller can reach the one just added
// through lines.back(). The panel test calls it twice to get an outer contour followed by a
// cut-out.
void addRect(MultiLine& lines, float x0, float z0, float x1, float z1)
{
    lines.addPoint({x0, 0, z0});
    lines.addPoint({x1, 0, z0});
    lines.addPoint({x1, 0, z1});
    lines.addPoint({x0, 0, z1});
    // Closing ends the current line; without it the corners of a second rectangle would run on in
    // the first one's line.
    lines.closeCurrentLine(true);
}

// Every record of the set as flatc (an independent reader) reads it against the schema, slab
// panels rooted at SlabPanel and the other kinds at Component; each must read back with its bar
// rows, parts and concrete grade as the generated accessors see them.
void flatcReadsEveryRecord(const BuildingRecordSet& set)
{
    const std::string schema = std::string(testsupport::sourceDir()) + "/src/export/building.fbs";
    // Walks the kinds by number, so a kind added to the set is read back too, as a Component
    // unless the root type below is extended.
    for (int k = 0; k < BuildingRecordSet::kKindCount; ++k) {
        const auto kind = BuildingRecordSet::Kind(k);
        for (size_t i = 0; i < set.kinds[size_t(k)].names.size(); ++i) {
            SCOPED_TRACE(std::to_string(k) + "/" + std::to_string(i));
            // A new directory for each record, so a record.json left by an earlier one can't be
            // read in its place.
            testsupport::TempDir dir;
            const auto bin = dir.path() / "record.bin";
            testsupport::writeFileBytes(bin, std::string(reinterpret_cast<const char*>(set.data(kind, i)),
                                                         set.size(kind, i)));
            // The buffers carry no file identifier to tell flatc their table, so the root type has
            // to be named, and it must match the type passed to GetRoot below.
            const bool slab = kind == BuildingRecordSet::kSlabPanels;
            std::string out;
            // A failed ASSERT in this helper leaves the helper only; the calling test goes on. The
            // captured output of flatc is printed as the failure message.
            ASSERT_EQ(testsupport::runProgram({"flatc", "--json", "--raw-binary", "--strict-json", "--root-type",
                                               slab ? "SlabPanel" : "Component", "-o", dir.str(), schema, "--",
                                               bin.string()},
                                              &out),
                      0)
                << out;
            // flatc names its output after the input file, so record.bin becomes record.json.
            const std::string text = testsupport::readFileBytes(dir.path() / "record.json");
            Json::Value json;
            Json::CharReaderBuilder builder;
            std::string errors;
            std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
            ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &json, &errors)) << errors;
            // An absent vector reads as a null pointer through the generated accessors and as a
            // missing member in the JSON. Both count as 0 here, so a record without bars or parts
            // still compares equal.
            const auto rows = [](const auto* record) { return record->rebars() ? record->rebars()->size() : 0u; };
            const auto parts = [](const auto* record) { return record->parts() ? record->parts()->size() : 0u; };
            if (slab) {
                const auto* r = flatbuffers::GetRoot<web::SlabPanel>(set.data(kind, i));
                EXPECT_EQ(json["rebars"].size(), rows(r));
                EXPECT_EQ(json["info"]["concrete_grade"].asString(), r->info()->concrete_grade()->str());
            } else {
                const auto* r = flatbuffers::GetRoot<web::Component>(set.data(kind, i));
                EXPECT_EQ(json["rebars"].size(), rows(r));
                EXPECT_EQ(json["parts"].size(), parts(r));
                EXPECT_EQ(json["info"]["concrete_grade"].asString(), r->info()->concrete_grade()->str());
                // The grades are compared row by row, since equal row counts alone wouldn't notice
                // rows that were swapped or misread.
                if (r->rebars()) {
                    for (flatbuffers::uoffset_t n = 0; n < r->rebars()->size(); ++n) {
                        EXPECT_EQ(json["rebars"][n]["grade"].asString(), r->rebars()->Get(n)->grade()->str());
                    }
                }
            }
        }
    }
}

// An object manager with recording services and its own post-load steps in place of the usual
// ones. The overrides are set in the constructor, so they are in force before a test adds its
// first floor or member.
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

// Two good panels share an identifier, a third has no mesh and a fourth lies in a cast region, so
// exactly two records are expected. Their buffers are then read back field by field against the
// numbers set up here.
TEST(BuildingRecordWriterTest, PanelsAreWrittenWithFreshIdsWhenTheyShareOne)
{
    WriterModel m;
    BuildingRecord& b = m.manager.currentBuilding();
    // The argument 2 comes back as the floor text "1-2" in each panel's info.
    auto& floor = *b.addFloor(2);
    b.addFloor(1);  // a floor without members adds nothing
    auto plate = makeObject<Plate>();
    floor.addChild(plate);
    // The setting belongs to the region, not to the panels: the grade text and the truss count
    // checked below must reach each panel through its parent.
    plate->ownSetting = std::make_shared<plateSetting>();
    plate->ownSetting->slabType = 2;
    plate->ownSetting->concreteGradeIndex = 8;
    std::vector<std::shared_ptr<subPlate>> panels;
    for (int i = 0; i < 2; ++i) {
        auto panel = makeObject<subPlate>();
        plate->addChild(panel);
        panel->mesh = fourPointMesh();
        // A sixteenth is exact in binary, so the volume over the 8 square units of the outline is
        // exactly 0.0625 * 8 = 0.5.
        panel->thickness = 0.0625f;
        panel->uniqueId = 0x700;  // shared
        // The outer contour measures 2 along x and 4 along z: area 8, width 2, length 4. The
        // second line is 0.1 by 0.1, which takes 0.01 off the net area and leaves 7.99.
        addRect(panel->baseOutline, 0, 0, 2, 4);
        addRect(panel->baseOutline, 0.5f, 0.5f, 0.6f, 0.6f);
        // Kind 3 turns the small line into a cable box, and its refName is a type the catalogue
        // doesn't hold. The writer has to cope with the failed look-up and must not add the type.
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
    // This panel has a mesh, so nothing but the flag of its region keeps it out of the file.
    castPanel->mesh = fourPointMesh();

    BuildingRecordSet set;
    std::vector<PictureEntry> pictures;
    writeBuildingRecords(b, set, pictures);
    const auto& slabs = set.kinds[BuildingRecordSet::kSlabPanels];
    ASSERT_EQ(slabs.names.size(), 2u);
    // The names must differ from each other and from "700", the hexadecimal digits of the shared
    // 0x700: neither panel keeps the old identifier, not even the first one listed.
    EXPECT_NE(slabs.names[0], slabs.names[1]);
    EXPECT_NE(slabs.names[0], "700");
    EXPECT_NE(slabs.names[1], "700");
    EXPECT_NE(panels[0]->uniqueId, 0);
    // Starts at 1 to pass over the slab panels, the one kind that has records here.
    for (int k = 1; k < BuildingRecordSet::kKindCount; ++k)
        EXPECT_TRUE(set.kinds[size_t(k)].names.empty()) << k;
    EXPECT_TRUE(pictures.empty());
    // Looked up only: the catalogue has not gained the unknown type.
    EXPECT_EQ(getCableBoxProperty("没有这个线盒"), nullptr);

    for (size_t i = 0; i < 2; ++i) {
        flatbuffers::Verifier verifier(set.data(BuildingRecordSet::kSlabPanels, i),
                                       set.size(BuildingRecordSet::kSlabPanels, i));
        // The null identifier makes the verifier check the structure only. It runs before GetRoot,
        // which does no checking and would follow bad offsets.
        ASSERT_TRUE(verifier.VerifyBuffer<web::SlabPanel>(nullptr));
        const auto* r = flatbuffers::GetRoot<web::SlabPanel>(set.data(BuildingRecordSet::kSlabPanels, i));
        // The identifier stored in the record and the name it is listed under must be the same
        // text, so the fresh identifiers have to be given before the buffers are built.
        EXPECT_EQ(r->info()->id_text()->str(), slabs.names[i]);
        EXPECT_EQ(r->info()->floor_text()->str(), "1-2");
        EXPECT_EQ(r->info()->concrete_grade()->str(), ">=60");
        EXPECT_FLOAT_EQ(r->info()->outer_area(), 8.0f);
        EXPECT_NEAR(r->info()->net_area(), 8.0f - 0.01f, 1e-5);
        // The cut-out is ignored in this volume though it counts in the net area above: 0.5 here,
        // where 0.0625 * 7.99 would give about 0.4994.
        EXPECT_NEAR(r->info()->volume_net_large(), 0.0625f * 8.0f, 1e-6);  // the small cut-out is not large
        EXPECT_FLOAT_EQ(r->width(), 2.0f);
        EXPECT_FLOAT_EQ(r->length(), 4.0f);
        EXPECT_EQ(r->truss_count(), 0);  // slab type 2
        EXPECT_EQ(r->cable_box_count(), 1);
        ASSERT_EQ(r->outline()->size(), 2u);
        const auto* box = r->outline()->Get(1);
        // The written kind is 1 although the model's line has kind 3, so the file uses its own
        // numbering of line kinds.
        EXPECT_EQ(box->kind(), 1);
        EXPECT_EQ(box->material()->str(), "PVC");
        // Without a catalogue entry the box still gets a full set of values: 86 by 86, height 100,
        // then 4 and 20, with PVC as its material.
        EXPECT_EQ(box->cable_box_size_a(), 86);
        EXPECT_EQ(box->cable_box_size_b(), 86);
        EXPECT_EQ(box->cable_box_height(), 100);
        EXPECT_EQ(box->cable_box_value4(), 4);
        EXPECT_EQ(box->cable_box_value5(), 20);
        // The list must be present and empty. Readers can tell that from an absent list, which the
        // accessor returns as null.
        ASSERT_NE(r->water_stop_types(), nullptr);
        EXPECT_EQ(r->water_stop_types()->size(), 0u);
        ASSERT_EQ(r->cable_box_types()->size(), 1u);
        EXPECT_EQ(r->cable_box_types()->Get(0)->name()->str(), "没有这个线盒");
        EXPECT_EQ(r->outline()->Get(0)->item_name(), nullptr);  // plain lines carry no item text
        // No bars laid: the lifting reinforcement row alone, with the settings' stiffener length.
        ASSERT_NE(r->rebars(), nullptr);
        ASSERT_EQ(r->rebars()->size(), 1u);
        // The only row belongs to no line of the panel, hence the line index -1. Its length is
        // compared with the region's setting, whereas stiffener_length below is held against the
        // plain number 280.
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

// The current building has no floor at all here, unlike the panel test, where an empty floor
// stands beside a filled one. Every kind's list and the pictures must stay empty.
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

// Reverse models: the kind their drawing record names, bar rows with numbered sketch pictures, a
// truss item referred to by its count (bounded), and kinds without a record list.
TEST(BuildingRecordWriterTest, ReverseModelsWriteTheirDrawingRecords)
{
    WriterModel m;
    BuildingRecord& b = m.manager.currentBuilding();
    auto& floor = *b.addFloor(1);
    auto plate = makeObject<Plate>();
    floor.addChild(plate);
    plate->layerColours = 0;  // reverse models are written whatever the region's flag

    auto slabModel = makeObject<VirtualRevModel>();
    // This model hangs one level down, under a slab region, while the other two sit directly on
    // the floor; the writer has to find both.
    plate->addChild(slabModel);
    slabModel->drawingResult = makeAttachedDataRecord();
    TabPhaseResoult& r = *slabModel->drawingResult;
    // The component type selects the record list: 0 goes to the slab panels and 3 to the columns,
    // while 7 has no list and its model is left out.
    r.componentType = 0;
    r.plate->volume = 0.5f;
    // Grade index 2 reads back as "C30"; the bars' own grade 2 further down reads back as
    // "HRB400", so the two indices belong to different tables.
    r.plate->concreteGrade = 2;
    auto strip = std::make_shared<rebarInfo>();
    strip->sketchPng = "png-1";
    strip->count = 3;
    strip->unitLength = 2.0f;
    // The model stores radii and the file stores diameters: 0.004 is expected back as 0.008.
    strip->radius = 0.004f;
    strip->grade = 2;
    r.rebars.push_back(strip);
    auto truss = std::make_shared<rebarInfo>();
    truss->kind = 3;
    truss->name = "A_80";
    // Taken at its word, this count would ask for a billion truss references in the record. The
    // writer is expected to stop at 10000.
    truss->count = 1000000000;  // read from a drawing
    truss->unitLength = 2.5f;
    truss->radius = 0.005f;
    // The truss item carries two sketches, so with the strip's single one three pictures are
    // expected in all.
    truss->sketchPng = "png-2";
    truss->sketch2Png = "png-3";
    r.trusses.push_back(truss);
    auto box = std::make_shared<embedInfo>();
    box->name = "线盒A";
    box->count = 2;
    r.embeds1.push_back(box);

    // Has a drawing record like the others, so its type alone keeps it out of every list.
    auto other = makeObject<VirtualRevModel>();  // a kind without record list
    floor.addChild(other);
    other->drawingResult = makeAttachedDataRecord();
    other->drawingResult->componentType = 7;

    auto columnModel = makeObject<VirtualRevModel>();
    floor.addChild(columnModel);
    columnModel->drawingResult = makeAttachedDataRecord();
    columnModel->drawingResult->componentType = 3;
    auto part = std::make_shared<embedInfo>();
    part->name = "吊钉";
    part->count = 4;
    part->remark = "2.5t";
    columnModel->drawingResult->embeds3.push_back(part);

    BuildingRecordSet set;
    std::vector<PictureEntry> pictures;
    // The console has to exist before the writer runs, since its count is checked afterwards.
    testsupport::RecordingConsole console;
    writeBuildingRecords(b, set, pictures);
    ASSERT_EQ(set.kinds[BuildingRecordSet::kSlabPanels].names.size(), 1u);
    ASSERT_EQ(set.kinds[BuildingRecordSet::kColumns].names.size(), 1u);
    EXPECT_TRUE(set.kinds[BuildingRecordSet::kWalls].names.empty());

    const auto* slab = flatbuffers::GetRoot<web::SlabPanel>(set.data(BuildingRecordSet::kSlabPanels, 0));
    // A model read from a drawing has no panel outline, so the field is absent and not an empty
    // list.
    EXPECT_EQ(slab->outline(), nullptr);
    EXPECT_EQ(slab->steel_grade()->str(), "");
    EXPECT_EQ(slab->truss_spec()->str(), "A_80");
    EXPECT_EQ(slab->stiffener_length(), 280);
    EXPECT_EQ(slab->cable_box_count(), 2);
    EXPECT_FLOAT_EQ(slab->info()->volume_net(), 0.5f);
    EXPECT_EQ(slab->info()->concrete_grade()->str(), "C30");
    ASSERT_NE(slab->trusses(), nullptr);
    EXPECT_EQ(slab->trusses()->size(), 10000u);
    ASSERT_GE(slab->rebars()->size(), 1u);
    const auto* first = slab->rebars()->Get(0);
    // The strip was given no name; the writer supplies this text both as the name and as the spec.
    EXPECT_EQ(first->name()->str(), "条筋");
    EXPECT_EQ(first->spec_text()->str(), "条筋");
    // Labels run on with the rows from 10000000: the strip has that number, and the first two
    // truss rows follow with 10000001 and 10000002.
    EXPECT_EQ(first->label(), 10000000);
    EXPECT_EQ(first->line_index(), -1);
    EXPECT_EQ(first->grade()->str(), "HRB400");
    EXPECT_FLOAT_EQ(first->diameter(), 0.008f);
    ASSERT_GE(pictures.size(), 1u);
    // Pictures are stored as raw bytes in row order, so the strip's sketch comes first.
    EXPECT_EQ(std::string(pictures[0].bytes.begin(), pictures[0].bytes.end()), "png-1");
    {  // the truss bar of type A_80 is built: its three rows and two pictures
        // One strip row and three truss rows make four; one strip sketch and two truss sketches
        // make three pictures.
        ASSERT_EQ(slab->rebars()->size(), 4u);
        ASSERT_EQ(pictures.size(), 3u);
        const auto* chord = slab->rebars()->Get(1);
        EXPECT_EQ(chord->kind(), 8);
        EXPECT_EQ(chord->label(), 10000001);
        EXPECT_EQ(slab->rebars()->Get(2)->name()->str(), "腹筋");
        EXPECT_EQ(slab->rebars()->Get(2)->label(), 10000002);
    }
    EXPECT_EQ(console.count(3), 1);

    const auto* column = flatbuffers::GetRoot<web::Component>(set.data(BuildingRecordSet::kColumns, 0));
    ASSERT_EQ(column->parts()->size(), 1u);
    EXPECT_EQ(column->parts()->Get(0)->code(), 1000);
    // The remark of the embedded item is what arrives as the description of the part.
    EXPECT_EQ(column->parts()->Get(0)->description()->str(), "2.5t");
    // Present but empty for a column from a reverse model; the modelled wall in the next test
    // leaves the same field out.
    EXPECT_EQ(column->item_types2()->size(), 0u);
    flatcReadsEveryRecord(set);
}

// Columns, walls and stair flights write the bar rows of their grouped bar records, their embedded
// parts and their grades; a wall counts its built-ins of catalogue type 0.
TEST(BuildingRecordWriterTest, ColumnsWallsAndFlightsCarryTheirBarsPartsAndGrades)
{
    zel::testing::ColumnStack stack(1);
    FloorLayer& floor = stack.floor(0);
    auto column = stack.column(0, 0, 0);
    // The detail flag and the vertical bars are set first and regenerate runs last, so that the
    // column is rebuilt with both before it is written.
    column->setDetailFlag(1);
    zel::testing::ColumnStack::verticalBars(*column);
    column->regenerate();
    auto wall = walltest::windowWall(true);
    floor.addChild(wall);
    // The fixture stays in scope for the whole test, because its flights are asked again for the
    // expected rows after the writing.
    auto fx = stairsheet::makeFlightFixture(stairsheet::FixtureFlight::Notched);
    floor.addChild(fx.stair);

    BuildingRecordSet set;
    std::vector<PictureEntry> pictures;
    writeBuildingRecords(stack.manager.currentBuilding(), set, pictures);

    // Verifies a record and returns its root. The pointer leads into the buffer held by the set,
    // so it is valid only as long as the set is. EXPECT is used because ASSERT can't return from a
    // function that yields a value.
    const auto component = [&](BuildingRecordSet::Kind kind, size_t i) {
        flatbuffers::Verifier verifier(set.data(kind, i), set.size(kind, i));
        EXPECT_TRUE(verifier.VerifyBuffer<web::Component>(nullptr));
        return flatbuffers::GetRoot<web::Component>(set.data(kind, i));
    };
    // A grouped record without a bar gives no row in the file, so only the records with one are
    // counted.
    const auto barRecords = [](const std::vector<RebarGroupRecord>& records) {
        return size_t(std::count_if(records.begin(), records.end(), [](const auto& r) { return r.bar != nullptr; }));
    };

    ASSERT_EQ(set.kinds[BuildingRecordSet::kColumns].names.size(), 1u);
    const web::Component* c = component(BuildingRecordSet::kColumns, 0);
    ASSERT_NE(c->rebars(), nullptr);
    // Without this check, a column with no bars would pass the comparison below as 0 against 0.
    EXPECT_GT(c->rebars()->size(), 0u);
    EXPECT_EQ(c->rebars()->size(), barRecords(column->rebarGroupRecords));
    for (const auto* row : *c->rebars()) {
        EXPECT_GT(row->weight(), 0.0f);
        EXPECT_GT(row->diameter(), 0.0f);
        EXPECT_FALSE(row->grade()->str().empty());
    }
    // No parts may be written as an absent list, which is taken as 0 here.
    EXPECT_EQ(c->parts() ? c->parts()->size() : 0u, column->listEmbeddedParts().size());
    EXPECT_EQ(c->info()->concrete_grade()->str(), "C30");
    EXPECT_EQ(c->steel_grade()->str(), "");

    ASSERT_EQ(set.kinds[BuildingRecordSet::kWalls].names.size(), 1u);
    const web::Component* w = component(BuildingRecordSet::kWalls, 0);
    ASSERT_NE(w->rebars(), nullptr);
    EXPECT_GT(w->rebars()->size(), 0u);
    EXPECT_EQ(w->rebars()->size(), barRecords(wall->statistics.barRows));
    // The wall's own part list is the yardstick. Parts are compared by position, so the writer
    // must keep its order.
    const auto parts = wall->collectEmbeddedPartList();
    ASSERT_NE(w->parts(), nullptr);
    ASSERT_EQ(w->parts()->size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(w->parts()->Get(flatbuffers::uoffset_t(i))->code(), parts[i].code);
        EXPECT_EQ(w->parts()->Get(flatbuffers::uoffset_t(i))->count(), parts[i].count);
    }
    EXPECT_FALSE(w->steel_grade()->str().empty());
    EXPECT_EQ(w->item_types2(), nullptr);

    const auto& stairs = set.kinds[BuildingRecordSet::kStairs];
    // The flights whose solid has been built are exported.
    std::vector<subStairStair*> built;
    // Both lists need at least four entries. The triangles are stored as corner indices, three to
    // a triangle, so a mesh with a single triangle is turned away too.
    for (subStairStair* flight : fx.stair->collectFlights(false))
        if (flight->meshData && flight->meshData->positions->size() >= 4 && flight->meshData->triangles->size() >= 4)
            built.push_back(flight);
    ASSERT_FALSE(built.empty());
    ASSERT_EQ(stairs.names.size(), built.size());
    // Rows are summed over all flights and the totals compared; a row written under the wrong
    // flight would go unnoticed here.
    size_t flightRows = 0, recordRows = 0;
    for (size_t i = 0; i < stairs.names.size(); ++i) {
        const web::Component* f = component(BuildingRecordSet::kStairs, i);
        flightRows += f->rebars() ? f->rebars()->size() : 0;
        EXPECT_EQ(f->steel_grade()->str(), "HRB400");
        EXPECT_EQ(f->info()->concrete_grade()->str(), "C30");
        ASSERT_NE(f->item_types(), nullptr);
        EXPECT_EQ(f->item_types()->size(), 0u);
    }
    for (subStairStair* flight : built)
        recordRows += barRecords(flight->drawingData.schedule);
    EXPECT_GT(flightRows, 0u);
    EXPECT_EQ(flightRows, recordRows);
    flatcReadsEveryRecord(set);
}

// A precast beam writes one bar row per bar row of its bar table and its accessory list as parts.
TEST(BuildingRecordWriterTest, BeamsCarryTheirBarTableAndAccessories)
{
    WriterModel m;
    zel::test::beam::BeamFloor f;
    auto beam = zel::test::beam::workedSheetBeam(f);
    // The beam already lives on the fixture's floor, so that floor is hung into the building as it
    // is, without a call to addFloor.
    m.manager.currentBuilding().floors.push_back(f.floor);

    BuildingRecordSet set;
    std::vector<PictureEntry> pictures;
    writeBuildingRecords(m.manager.currentBuilding(), set, pictures);
    ASSERT_EQ(set.kinds[BuildingRecordSet::kBeams].names.size(), 1u);
    flatbuffers::Verifier verifier(set.data(BuildingRecordSet::kBeams, 0), set.size(BuildingRecordSet::kBeams, 0));
    ASSERT_TRUE(verifier.VerifyBuffer<web::Component>(nullptr));
    const auto* r = flatbuffers::GetRoot<web::Component>(set.data(BuildingRecordSet::kBeams, 0));

    // The expected rows come from the tables of the beam's drawing sheet, built apart from the
    // writer, so the file and the sheet are held to the same bars.
    const BeamSheetSnapshot snapshot = buildBeamSheetSnapshot(*beam);
    size_t bars = 0;
    // Rows of the table without a first bar stand for no bar and must not appear in the file.
    for (const auto& row : snapshot.barRows)
        bars += row.firstBar ? 1 : 0;
    ASSERT_GT(bars, 0u);
    ASSERT_NE(r->rebars(), nullptr);
    EXPECT_EQ(r->rebars()->size(), bars);
    // The accessory list builds on the plate rows of the snapshot, so the snapshot has to be made
    // first.
    const auto accessories = buildBeamAccessoryList(*beam, snapshot.plateRows);
    ASSERT_FALSE(accessories.empty());
    ASSERT_NE(r->parts(), nullptr);
    ASSERT_EQ(r->parts()->size(), accessories.size());
    for (size_t i = 0; i < accessories.size(); ++i) {
        EXPECT_EQ(r->parts()->Get(flatbuffers::uoffset_t(i))->code(), accessories[i].code);
        EXPECT_EQ(r->parts()->Get(flatbuffers::uoffset_t(i))->name()->str(), accessories[i].name);
    }
    EXPECT_EQ(r->steel_grade()->str(), "");
    EXPECT_FALSE(r->info()->concrete_grade()->str().empty());
    flatcReadsEveryRecord(set);
}

// The upload package takes the building file as it is written: the reverse models' pictures in
// their order, then a buffer a record under its name, the beams' list before the columns'.
TEST(BuildingRecordWriterTest, TheUploadContentCarriesEveryRecordAndPicture)
{
    WriterModel m;
    BuildingRecord& b = m.manager.currentBuilding();
    auto& floor = *b.addFloor(1);
    // Adds a reverse model of the given component type straight to the floor. A null sketch gives
    // a model without bars, and so without a picture.
    const auto addModel = [&](int componentType, const char* sketch) {
        auto model = makeObject<VirtualRevModel>();
        floor.addChild(model);
        model->drawingResult = makeAttachedDataRecord();
        model->drawingResult->componentType = componentType;
        if (sketch) {
            auto bar = std::make_shared<rebarInfo>();
            bar->sketchPng = sketch;
            bar->count = 2;
            bar->unitLength = 1.5f;
            bar->radius = 0.004f;
            model->drawingResult->rebars.push_back(bar);
        }
    };
    // The order column, beam, slab panel is deliberately not the order of the upload, so content
    // that merely followed the floor's members would fail below.
    addModel(3, nullptr);    // a column first on the floor
    addModel(2, "png-b");    // then a beam
    addModel(0, "png-s");    // and a slab panel

    UploadContent content;
    testsupport::RecordingConsole console;
    addBuildingFile(content, b);

    BuildingRecordSet set;
    std::vector<PictureEntry> pictures;
    // The writer once more: the identifiers given by the first run stay.
    writeBuildingRecords(b, set, pictures);
    ASSERT_EQ(content.images.size(), pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(content.images[i], std::string(pictures[i].bytes.begin(), pictures[i].bytes.end())) << i;
    EXPECT_FALSE(content.images.empty());
    using Kind = BuildingRecordSet::Kind;
    // Built from the second run as pairs of name and bytes. Comparing whole buffers demands that
    // writing the same building twice gives identical bytes.
    std::vector<std::pair<std::string, std::string>> expected;
    // The kinds are spelled out in upload order. Walls and stairs have no records here, so the
    // beam follows the slab panel directly, at index 1, and the column comes at index 2.
    for (const Kind kind : {Kind::kSlabPanels, Kind::kWalls, Kind::kStairs, Kind::kBeams, Kind::kColumns})
        for (size_t i = 0; i < set.kinds[size_t(kind)].names.size(); ++i)
            expected.emplace_back(set.kinds[size_t(kind)].names[i],
                                  std::string(reinterpret_cast<const char*>(set.data(kind, i)), set.size(kind, i)));
    ASSERT_EQ(content.buffers.size(), 3u);
    EXPECT_EQ(content.buffers, expected);
    EXPECT_EQ(content.buffers[1].first, set.kinds[Kind::kBeams].names.at(0));
    EXPECT_EQ(content.buffers[2].first, set.kinds[Kind::kColumns].names.at(0));
}

// The same column, precast wall and stair on both storeys of a building while the view shows
// its floors where it likes (here both at the ground): flatc reads each record's box at the
// member's place in the plan, the second storey's one storey height above the first's.
TEST(BuildingRecordWriterTest, BoxesStandAtTheirPlaceInTheBuilding)
{
    zel::testing::ColumnStack stack(2);
    // Where each member stands in the plan (x, z), from the first storey.
    std::map<int, VORN::Vector3> placeOf;
    for (int f = 0; f < 2; ++f) {
        FloorLayer& floor = stack.floor(f);
        auto column = stack.column(f, 2.0f, 5.0f);
        column->setDetailFlag(1);
        column->regenerate();
        auto wall = walltest::windowWall(true);
        floor.addChild(wall);
        // Each kind stands at a place of its own, with x and z different from each other, so a box
        // with swapped axes or another member's place would show.
        wall->setPosition(VORN::Vector3(-4.0f, 0.0f, 7.0f), false, false);
        auto fx = stairsheet::makeFlightFixture(stairsheet::FixtureFlight::Notched);
        floor.addChild(fx.stair);
        fx.stair->setPosition(VORN::Vector3(9.0f, 0.0f, -3.0f), false, false);
        // Puts both floors at the view's origin. A writer that took heights from the view would
        // give both storeys the same box, and the difference of 3 below would be 0.
        floor.setPositionPlain({0, 0, 0});
        // One storey is enough, since both hold the same members at the same places in the plan.
        if (f == 0) {
            placeOf[BuildingRecordSet::kColumns] = column->getPosition();
            placeOf[BuildingRecordSet::kWalls] = wall->getPosition();
            // The first flight with a body is the first record; its body lies off its origin: its
            // body's centre, carried into the plan.
            subStairStair* flight = nullptr;
            // The test on flight keeps the first match only, because the loop has no break.
            for (subStairStair* candidate : fx.stair->collectFlights(false))
                if (!flight && candidate->meshData && candidate->meshData->positions->size() >= 4 &&
                    candidate->meshData->triangles->size() >= 4)
                    flight = candidate;
            ASSERT_NE(flight, nullptr);
            // Two steps of rotation and shift: from the flight's body into the stair, then from
            // the stair into the floor. The floor adds nothing, as it lies at the origin.
            placeOf[BuildingRecordSet::kStairs] =
                fx.stair->getPosition() +
                fx.stair->getOrientation() *
                    (flight->getPosition() + flight->getOrientation() * flight->meshData->getBounds().getCenter());
        }
    }
    // Fixes the storey height that the box heights below are measured against.
    ASSERT_FLOAT_EQ(stack.floor(1).topElevation() - stack.floor(0).topElevation(), 3.0f);

    BuildingRecordSet set;
    std::vector<PictureEntry> pictures;
    writeBuildingRecords(stack.manager.currentBuilding(), set, pictures);
    const std::string schema = std::string(testsupport::sourceDir()) + "/src/export/building.fbs";
    // The box of record i of the kind as flatc reads it: centre and half size.
    const auto boxOf = [&](BuildingRecordSet::Kind kind, size_t i) {
        testsupport::TempDir dir;
        const auto bin = dir.path() / "record.bin";
        testsupport::writeFileBytes(bin, std::string(reinterpret_cast<const char*>(set.data(kind, i)), set.size(kind, i)));
        std::string out;
        EXPECT_EQ(testsupport::runProgram({"flatc", "--json", "--raw-binary", "--strict-json", "--root-type",
                                           "Component", "-o", dir.str(), schema, "--", bin.string()},
                                          &out),
                  0)
            << out;
        Json::Value json;
        Json::Reader().parse(testsupport::readFileBytes(dir.path() / "record.json"), json);
        const Json::Value& box = json["info"]["box"];
        // The order matters to the checks below: 0 to 2 are the centre's x, y and z, and 3 to 5
        // the half sizes along the same axes.
        return std::array<double, 6>{box["centre"]["x"].asDouble(),    box["centre"]["y"].asDouble(),
                                     box["centre"]["z"].asDouble(),    box["half_size"]["x"].asDouble(),
                                     box["half_size"]["y"].asDouble(), box["half_size"]["z"].asDouble()};
    };
    struct Kind {
        BuildingRecordSet::Kind kind;
        const char* name;
    };
    const Kind kinds[] = {{BuildingRecordSet::kColumns, "column"},
                          {BuildingRecordSet::kWalls, "wall"},
                          {BuildingRecordSet::kStairs, "flight"}};
    for (const Kind& k : kinds) {
        // The loop above filled an entry for each kind in this table. A kind added here without
        // one would silently be compared with a default entry, as operator[] creates what it
        // doesn't find.
        const VORN::Vector3 place = placeOf[k.kind];
        SCOPED_TRACE(k.name);
        const size_t n = set.kinds[size_t(k.kind)].names.size();
        ASSERT_GE(n, 2u);
        // Both storeys hold the same members, so the records split evenly and record i of the
        // lower storey pairs with record i + n / 2 of the upper.
        ASSERT_EQ(n % 2, 0u);
        // The first half of the records is the first storey's, in writing order.
        for (size_t i = 0; i < n / 2; ++i) {
            const auto lower = boxOf(k.kind, i), upper = boxOf(k.kind, i + n / 2);
            EXPECT_NEAR(upper[1] - lower[1], 3.0, 1e-4);
            // Columns hang from their floor's top: inside their storeys.
            if (k.kind == BuildingRecordSet::kColumns) {
                // The middles of the two storeys: 1.5 between 0 and 3, and 4.5 between 3 and 6.
                // The wide tolerance leaves room for a column that doesn't fill its storey
                // exactly.
                EXPECT_NEAR(lower[1], 1.5, 0.1);
                EXPECT_NEAR(upper[1], 4.5, 0.1);
            }
            // Indices 0 and 2 are x and z: the storeys may differ in height only.
            for (int a : {0, 2})
                EXPECT_NEAR(upper[size_t(a)], lower[size_t(a)], 1e-4) << a;
            // The member's own origin (the flight's body centre) lies in (or on) its box.
            if (i == 0) {
                // The distance from the box centre may be at most the half size along that axis,
                // with a millimetre-sized slack of 1e-3 for a point on the face.
                EXPECT_LE(std::fabs(lower[0] - place.x), lower[3] + 1e-3) << lower[0];
                EXPECT_LE(std::fabs(lower[2] - place.z), lower[5] + 1e-3) << lower[2];
            }
            // Index 4 is the half height; a box without any height would satisfy the other checks.
            EXPECT_GT(lower[4], 0.0);
        }
    }
}

// Asks slabPanelValues directly, without writing a file, and with no lifting point set up, so the
// count has to come from the truss lines themselves.
TEST(BuildingRecordWriterTest, APanelCountsItsTrussLinesBeforeAnyLiftingPointIsPlaced)
{
    WriterModel m;
    auto& floor = *m.manager.currentBuilding().addFloor(1);
    auto plate = makeObject<Plate>();
    floor.addChild(plate);
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    plate->addChild(panel);
    zel::RebarBatch& trusses = pipeline::group(*panel, panel->trusses);
    for (float z : {0.3f, 0.6f, 0.9f})
        pipeline::trussX(trusses, 0.1f, z, 2.8f);
    // A fourth line marked as removed: counting it would give 4 where 3 is expected.
    pipeline::trussX(trusses, 0.1f, 1.0f, 2.8f)->removed = true;
    struct Case {
        int32_t slabType;
        int32_t trussCount;
    };
    // Types 0 and 1 count the three live lines. Type 2 gives 0 although the lines are still there,
    // which agrees with the record of type 2 in the first test.
    for (const Case& c : {Case{0, 3}, Case{1, 3}, Case{2, 0}}) {
        panel->ownSetting->slabType = c.slabType;
        EXPECT_EQ(slabPanelValues(*panel, floor).trussCount, c.trussCount) << c.slabType;
    }
}

// Fresh identifiers for members sharing one, against the first form (a map of every identifier to
// its holders): random members drawing their identifiers from a few values, some members listed
// twice, members listed in the order of their identifiers (as issued) or not, and a candidate
// source that also hands out 0, identifiers in use and repeats; both forms given the same
// candidates leave every member with the same identifier.
TEST(BuildingRecordWriter, SharedIdentifiersGetTheFreshOnesOfTheFirstForm)
{
    // The fixed seed makes each run repeat the same trials, so a failing trial number can be run
    // again.
    std::mt19937 random(20270104);
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        // A count of 0 covers the empty member list, and at most 30 base values for up to 40
        // members make shared identifiers frequent.
        const int count = pick(0, 40), values = pick(1, 30);
        std::vector<int64_t> start;
        // The shift takes identifiers past 32 bits, up to 30 << 40, which still fits. It also lets
        // different draws meet, as 1 << 1 equals 2 << 0.
        for (int i = 0; i < count; ++i)
            start.push_back(int64_t(pick(1, values)) << pick(0, 40));
        // A third of the trials list the members in ascending order of their identifiers, half
        // of those with none listed twice.
        const bool ascending = trial % 3 == 0, once = trial % 6 == 0;
        if (ascending)
            std::sort(start.begin(), start.end());
        std::vector<int> order;  // the member list: objects by index, a few twice
        for (int i = 0; i < count; ++i) {
            order.push_back(i);
            // Repeats an object already listed, at most index i. In an ascending trial this can
            // step back to a smaller identifier, so such a list is in order only apart from its
            // repeats.
            if (!once && pick(0, 9) == 0)
                order.push_back(pick(0, i));
        }
        // Drawn once a trial, outside the loop over the forms, so that both start their candidates
        // from the same seed.
        const uint32_t candidateSeed = uint32_t(random());
        std::vector<int64_t> after[2];
        for (int form = 0; form < 2; ++form) {
            // Each form gets objects of its own with the starting identifiers, because the call
            // overwrites uniqueId and the second form would otherwise start from the first one's
            // results.
            std::vector<std::shared_ptr<subPlate>> objects;
            for (int64_t id : start) {
                objects.push_back(makeObject<subPlate>());
                objects.back()->uniqueId = id;
            }
            std::vector<ExportedMember> members;
            for (int i : order)
                members.push_back({objects[size_t(i)].get(), nullptr, BuildingRecordSet::kSlabPanels});
            std::mt19937 candidates(candidateSeed);
            // A fifth of the draws give 0, another fifth a starting identifier, the rest a number
            // from 1 to 1000. For example, 11 leaves remainder 1 and picks start[2 % size], while
            // 1234 leaves 4 and gives 235. An extra draw by one form would shift the candidates it
            // sees afterwards.
            const auto nextId = [&]() -> int64_t {
                const uint32_t r = candidates();
                if (r % 5 == 0)
                    return 0;
                // The check for an empty list also guards the remainder below against a division
                // by zero.
                if (r % 5 == 1 && !start.empty())
                    return start[r / 5 % start.size()];
                return int64_t(r % 1000) + 1;
            };
            if (form == 0)
                giveSharedIdsFreshOnesByMap(members, nextId);
            else
                giveSharedIdsFreshOnes(members, nextId);
            // Collected by object and not by list entry, so a member listed twice is compared
            // once.
            for (const auto& o : objects)
                after[form].push_back(o->uniqueId);
        }
        // Index 0 holds the results of the form with the map, which serves as the reference.
        EXPECT_EQ(after[1], after[0]);
    }
}
