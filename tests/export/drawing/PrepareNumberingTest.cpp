// The project's numbering that the drawing export's preparation puts back after its own
// comparison: on random buildings of beams and slab panels (identical members among them, on
// several floors) and random export options, every member's identity group, number and name after
// the preparation equal those a fresh collection of the members numbered by the project's
// settings gives, the way the project numbers outside an export.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "../../beam/BeamFixture.h"
#include "../../drawing/slab/WorkedPanel.h"
#include "RecordingConsole.h"
#include "TestSupport.h"
#include "building/NumberingState.h"
#include "catalogue/ComponentNumbering.h"
#include "dxf/ExportDxfParm.h"
#include "export/DrawingExport.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

using VORN::Vector3;

// Builds a random building for one seed, numbers its members, runs the export preparation, takes a
// snapshot of the members, then numbers them again and compares. The expected values thus come
// from the same numbering call that ran before the export, not from figures written in the test.
// The numbering leaves its results on the members themselves, so the order of numbering,
// preparation, snapshot and second numbering carries the whole check. The floors first get a
// reference drawing with one marker plate and, where missing, a search object.
void giveNumberingFloorExtent(FloorLayer& floor)
{
    floor.mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    auto marker = makeObject<Plate>();
    marker->localBounds = VORN::Aabb(Vector3(6, 0, 4), Vector3(6, 0.1f, 4));
    floor.mainReferenceDrawing->entityCategory(0).push_back(marker);
}

// The project's numbering of the kind over all floors on members collected afresh.
void numberAsTheProject(const ObjectManager& objects, uint32_t kind)
{
    // The store lives only for this call; what statesOf later reads is what the numbering left on
    // the members.
    ComponentNumbering store;
    store.collectAllFloors(kind, false);
    // kNumberAllLists is added to the project's own flags for this call only, and the mask has all
    // 64 bits set.
    numberComponentsOfType(store, kind, objects.numberingMode, objects.numberingFlags | kNumberAllLists, ~uint64_t{0});
}

using MemberState = std::tuple<int64_t, int64_t, std::string>;

std::vector<MemberState> statesOf(const std::vector<std::shared_ptr<BaseObject>>& members)
{
    // Copies the values out, since a later numbering changes the same members in place. The result
    // keeps the order of the input, so comparing two snapshots compares member by member.
    std::vector<MemberState> out;
    for (const auto& m : members)
        out.emplace_back(identityGroup(*m), m->number, m->name);
    return out;
}

TEST(DrawingExportPrepare, ProjectNumberingAfterTheExportEqualsAFreshOne)
{
    // Defined before the loop because the beams refer to this type by its name in beamSettingName.
    test::beam::defineBeamType("B-numbering");
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // The seed fixes the whole building and its options, so the seed in a failure message is
        // enough to repeat the case. A pick added or moved shifts the values of those after it.
        std::mt19937 rng(seed);
        const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        // Odd seeds build beams and even seeds slab panels, six buildings of each.
        const uint32_t kind = seed % 2 ? kExportBeams : kExportSlabPanels;
        ObjectManager objects;
        LayoutManager layouts;
        testsupport::RecordingConsole console;
        os::ScriptedMessageBoxes boxes;
        os::setMessageBoxBackend(&boxes);
        testsupport::TempDir dir;
        BuildingRecord& building = objects.currentBuilding();
        std::vector<FloorLayer*> floors;
        std::vector<std::shared_ptr<BaseObject>> members;
        const int floorCount = pick(2, 4);
        for (int f = 0; f < floorCount; ++f) {
            auto floor = building.addFloor(1);
            giveNumberingFloorExtent(*floor);
            floor->storeyHeight = 3.0f;
            if (!floor->search)
                floor->search = std::make_shared<BPCSearch>();
            floors.push_back(floor.get());
            // The region joins the floor only for slab panels, which are then added beneath it;
            // beams are made by the floor itself.
            auto region = makeObject<Plate>();
            region->splitIntoPanels = 1;
            if (kind == kExportSlabPanels)
                floor->addChild(region);
            // Two floors of three give at least six members. Beams have four lengths (3.0, 3.5,
            // 4.0, 4.5), so a beam building always repeats one; panels have eight size pairs, so
            // there a repeat is likely but not certain.
            const int count = pick(3, 9);
            for (int i = 0; i < count; ++i) {
                // Few sizes, so that identical members occur on one floor and across floors.
                const float length = 3.0f + 0.5f * float(pick(0, 3));
                if (kind == kExportBeams) {
                    // The outline is a strip 0.3 deep, and the strips start 1.0 apart: beam 2
                    // spans z 2.0 to 2.3 and beam 3 starts at 3.0, so beams of one floor don't
                    // touch.
                    auto r = floor->search->createResult(3);
                    const float z = float(i) * 1.0f;
                    for (Vector3 p : {Vector3(0, 0, z), Vector3(length, 0, z), Vector3(length, 0, z + 0.3f),
                                      Vector3(0, 0, z + 0.3f)})
                        r->recognisedOutline.push_back(p);
                    r->beamSettingName = "B-numbering";
                    r->prefab = r->prefabEnabled = true;
                    auto beam = floor->makeBeamFromResult(r);
                    // Drawn without regard to size, so identical beams can start with different
                    // names and different beams with the same one.
                    beam->name = std::to_string(pick(1, 6));
                    beam->regenerate();
                    members.push_back(beam);
                } else {
                    auto panel = slabtest::meshedPlainPanel(length, 0.6f + 0.3f * float(pick(0, 1)));
                    panel->name = "YB" + std::to_string(pick(1, 6));
                    panel->verbatimName = pick(0, 1);
                    region->addChild(panel);
                    members.push_back(panel);
                }
            }
        }
        // Gives the members a project numbering before the export, so that the preparation has one
        // to put back.
        numberAsTheProject(objects, kind);

        auto parm = std::make_shared<ExportDxfParm>();
        parm->memberKind = kind == kExportBeams ? 1 : 0;
        parm->outputFolder = dir.str();
        parm->floors = floors;
        // These options go to the preparation alone. The numbering that gives the expected values
        // never sees them, so the result must be the same whichever are drawn; the tolerance is 0,
        // 5 or 10.
        parm->classifyByFloor = pick(0, 1);
        parm->mergeOnlyByOutline = pick(0, 1) != 0;
        parm->tryRotate180 = pick(0, 1) != 0;
        parm->identityTolerance = pick(0, 2) * 5;
        DrawingExportPreparation out;
        boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
        // A preparation that stopped early could leave the first numbering untouched, and the
        // comparison below would then pass without testing anything.
        ASSERT_EQ(prepareDrawingExport(building, parm, kind, out, true), kPrepareOk) << seed;
        // Must be taken before the next numbering, which rewrites the same members; taken after
        // it, the fresh numbering would be compared with itself.
        const std::vector<MemberState> after = statesOf(members);
        numberAsTheProject(objects, kind);
        EXPECT_EQ(statesOf(members), after) << "seed " << seed;
        os::setMessageBoxBackend(nullptr);
    }
}

}  // namespace
}  // namespace zel
