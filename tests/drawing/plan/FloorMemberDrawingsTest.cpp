// The member drawings of a floor plan on the worked floor, read back by ezdxf: which option bits
// draw which members, the detail flag of slab regions, the panels' bar groups each in a block of
// its own, the lifting points turned with the panel, hidden-line mode; and the drawings as child
// tasks of an export task writing into the one document.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

#include "PlanFacts.h"
#include "TestSupport.h"
#include "WorkedFloor.h"
#include "drawing/plan/FloorMemberDrawings.h"
#include "drawing/plan/FloorPlanDrawing.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/ThreadTasks.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"

using namespace zel;
using plantest::PlanFacts;
using plantest::readPlan;
using plantest::WorkedFloor;
using VORN::Vector3;
namespace fs = std::filesystem;

namespace {

// The worked floor with two truss bars on the panel and a lifting point linked to the first.
struct TrussedFloor : WorkedFloor {
    std::shared_ptr<Shape3D> liftPoint = makeObject<Shape3D>();
    TrussedFloor()
    {
        auto& trusses = pipeline::group(*panel, panel->trusses);
        pipeline::trussX(trusses, 0.1f, 0.2f, 2.8f);
        pipeline::trussX(trusses, 0.1f, 1.0f, 2.8f);
        liftPoint->setPositionPlain(Vector3(0.5f, 0.06f, 0.2f));
        panel->addChild(liftPoint);
        panel->trusses->copyWalkingList().front()->addLink(liftPoint);
    }
};

// The layers of the blocks the model-space inserts stand on, with their counts.
std::map<std::string, int> insertLayers(const PlanFacts& facts)
{
    std::map<std::string, int> out;
    for (const auto& e : facts.entities)
        if (e.size() >= 2 && e[0] == "INSERT")
            ++out[e[1]];
    return out;
}

PlanFacts drawMembers(WorkedFloor& f, uint64_t options, const fs::path& file)
{
    auto document = std::make_shared<DXF_IO>();
    EXPECT_TRUE(document->newDocument(file.string(), false));
    document->exportOptions = std::make_shared<ExportDxfParm>();
    auto inputs = std::make_shared<FloorMemberInputs>();
    prepareMemberDrawings(*f.floor, options, *inputs);
    drawMemberDrawings(nullptr, document, *f.floor, plantest::planView(), options, inputs);
    EXPECT_TRUE(document->save()) << document->lastError();
    return readPlan(file);
}

}  // namespace

TEST(FloorMemberDrawings, OptionBitsChooseTheMembersAndTheirGroups)
{
    constexpr uint64_t panels = 0x2000000, bars = 0x20, trusses = 0x40, hidden = 0x80;
    struct Case {
        const char* what;
        uint64_t options;
        bool detailed;  // the slab region's detail flag
        int xBars, yBars, trussBlocks, liftPoints;
    };
    const Case cases[] = {
        {"bars of a detailed region", panels | bars, true, 1, 1, 0, 0},
        {"truss bars and lifting points", panels | trusses, true, 0, 0, 1, 1},
        {"both", panels | bars | trusses, true, 1, 1, 1, 1},
        {"hidden-line mode keeps the groups", panels | bars | trusses | hidden, true, 1, 1, 1, 1},
        {"a region without its detail flag", panels | bars | trusses, false, 0, 0, 0, 0},
        {"no panel bit", bars | trusses | 0x10000000 | 0x8000000, true, 0, 0, 0, 0},
    };
    testsupport::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrussedFloor f;
        f.floor->childrenOfType<Plate>().front()->layerColours = c.detailed ? 1 : 0;
        const PlanFacts facts = drawMembers(f, c.options, dir.path() / ("m" + std::to_string(n++) + ".dxf"));
        EXPECT_TRUE(facts.auditClean) << facts.raw.substr(0, 2000);
        const auto layers = insertLayers(facts);
        const auto count = [&](const char* layer) {
            const auto it = layers.find(layer);
            return it == layers.end() ? 0 : it->second;
        };
        EXPECT_EQ(count("PC-X底筋"), c.xBars);
        EXPECT_EQ(count("PC-Y底筋"), c.yBars);
        EXPECT_EQ(count("PC-桁架筋"), c.trussBlocks);
        EXPECT_EQ(count("PC-吊点"), c.liftPoints);
    }
}

TEST(FloorMemberDrawings, LiftingPointsStandAtTheirPlanPlaceTurnedWithThePanel)
{
    testsupport::TempDir dir;
    for (float turn : {0.0f, float(std::numbers::pi / 2)}) {
        SCOPED_TRACE(turn);
        TrussedFloor f;
        f.panel->setOrientation(VORN::Quaternion(VORN::Radian(turn), Vector3::UNIT_Y), false);
        const PlanFacts facts = drawMembers(f, 0x2000000 | 0x40, dir.path() / "lift.dxf");
        const auto points = facts.of("INSERT", "PC-吊点");
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0][0], "plate_liftpoint");
        // The point (0.5, 0.2) of the panel, seen from above: turned by the panel's rotation.
        const Vector3 world = VORN::Quaternion(VORN::Radian(turn), Vector3::UNIT_Y) * Vector3(0.5f, 0.06f, 0.2f);
        const Vector3 plan = plantest::planView().transformAffine(world) * 1000.0f;
        EXPECT_NEAR(std::stod(points[0][1]), plan.x, 0.5);
        EXPECT_NEAR(std::stod(points[0][2]), plan.y, 0.5);
        EXPECT_NEAR(std::stod(points[0][5]), turn * 180.0 / std::numbers::pi, 1e-3);
    }
}

TEST(FloorMemberDrawings, HiddenLineBodyLeavesOutTheCableBoxes)
{
    WorkedFloor f;
    // The worked panel has cable boxes: a body is rebuilt without their openings.
    const auto body = panelHiddenLineBody(*f.panel, false);
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->positions->size(), 0u);
    // A plain rectangle without openings, cable boxes or chamfers keeps its own body.
    f.panel->baseOutline.lines.resize(1);
    EXPECT_EQ(panelHiddenLineBody(*f.panel, false), nullptr);
}

TEST(FloorMemberDrawings, ChildTasksOfTheExportTaskWriteIntoTheOneDocument)
{
    TrussedFloor f;
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "tasks.dxf";
    auto document = std::make_shared<DXF_IO>();
    ASSERT_TRUE(document->newDocument(file.string(), false));
    document->exportOptions = std::make_shared<ExportDxfParm>();
    const uint64_t options = 0x2000000 | 0x20 | 0x40 | 0x10;
    auto inputs = std::make_shared<FloorMemberInputs>();
    prepareMemberDrawings(*f.floor, options, *inputs);
    {
        ThreadPool pool(4);
        auto* group = new ThreadGroupTask_NonePecentNoneEnd(&pool);
        std::atomic<int> result{-2};
        group->addChildTask([&](ThreadTaskBase* t) {
            result = exportFloorDrawing(t, document, *f.floor, Vector3::ZERO, options, inputs);
            return result.load();
        });
        group->runAndWait();
        EXPECT_EQ(result.load(), 0);
    }
    ASSERT_TRUE(document->save()) << document->lastError();
    const PlanFacts facts = readPlan(file);
    EXPECT_TRUE(facts.auditClean) << facts.raw.substr(0, 2000);
    const auto layers = insertLayers(facts);
    EXPECT_EQ(layers.count("PC-X底筋"), 1u);
    EXPECT_EQ(layers.count("PC-桁架筋"), 1u);
    EXPECT_EQ(layers.count("PC-吊点"), 1u);
    // The plan itself is there too: the panel's outline on the panel layer.
    EXPECT_FALSE(facts.of("LWPOLYLINE", "PC-板").empty());
}
