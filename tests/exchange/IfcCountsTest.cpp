// The size counts of every member kind against what the element writers write for it. They agree
// but where the counts are known to differ: heads on bars that are not bent bars are counted but
// not written, heads on bent bars of kind 512 are written but not counted, a column's bars and a
// panel's additional lifting rings are written but not counted.
#include <gtest/gtest.h>

#include <functional>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcElement.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>

#include "IfcEntityCounts.h"
#include "IfcFixture.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "exchange/IFC_IO.h"
#include "exchange/IfcEntitySink.h"
#include "floor/FloorLayer.h"
#include "foundation/Utf8Text.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectManager.h"
#include "model/Wall.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;
using namespace ifctest;

namespace {

IfcSizeCounts minus(IfcSizeCounts a, const IfcSizeCounts& b)
{
    a.faces -= b.faces;
    a.loopPoints -= b.loopPoints;
    a.points -= b.points;
    return a;
}

}  // namespace

TEST(IfcCountsTest, CountsEqualTheWrittenFacetsButForTheKnownDifferences)
{
    auto io = std::make_shared<IFC_IO>();
    io->options |= IFC_IO::kBarsOnCopies;
    BuildingRecord building;
    auto floor = building.addFloor(1);

    auto beam = makeObject<Beam2>();
    floor->addChild(beam);
    beam->mesh = boxBody(0.3f, 0.5f, 4.0f);
    RebarBatch* bottom = beam->ensureBarBatch(BeamBarSlot::BottomBars, false);
    auto plainWithHeads = addBar(*bottom, RebarKind::Plain, {{0, 0.05f, 0}, {0, 0.05f, 4}}, false, true);
    addBar(*bottom, RebarKind::Bend, {{0.1f, 0.05f, 0}, {0.1f, 0.05f, 4}, {0.1f, 0.4f, 4}}, false, true);
    auto structural = addBar(*bottom, RebarKind::Bend, {{0.2f, 0.05f, 0}, {0.2f, 0.05f, 4}}, false, true);
    // The factory makes every bent bar of kind 8; a structural bent bar keeps its kind 512.
    structural->kindFlag = RebarKind::BendStructural;
    RebarBatch* hoops = beam->ensureBarBatch(BeamBarSlot::Hoops, false);
    addBar(*hoops, RebarKind::Plain, {{0.03f, 0.03f, 1}, {0.27f, 0.03f, 1}, {0.27f, 0.47f, 1}, {0.03f, 0.47f, 1}},
           true, false);

    auto column = makeObject<Column2>();
    floor->addChild(column);
    column->mesh = boxBody(0.5f, 0.5f, 3.0f);
    RebarBatch* vertical = column->ensureRebarBatch(ColumnBarSlot::VerticalCornerBars, false);
    addBar(*vertical, RebarKind::Plain, {{0.05f, 0, 0.05f}, {0.05f, 3, 0.05f}}, false, false);
    addBar(*vertical, RebarKind::Plain, {{0.45f, 0, 0.05f}, {0.45f, 3, 0.05f}}, false, false);

    auto wall = makeObject<Wall>();
    floor->addChild(wall);
    wall->mesh = boxBody(3.0f, 0.2f, 3.0f);

    auto slab = makeObject<Plate>();
    floor->addChild(slab);
    auto panel = makeObject<subPlate>();
    slab->addChild(panel);
    panel->mesh = boxBody(2.0f, 0.06f, 1.2f);
    panel->ensureBarGroup(panel->rxBars);
    addBar(*panel->rxBars, RebarKind::Plain, {{0, 0.02f, 0.1f}, {2, 0.02f, 0.1f}}, false, false);
    panel->ensureBarGroup(panel->liftPointBars);
    addBar(*panel->liftPointBars, RebarKind::Plain, {{0.5f, 0.02f, 0.5f}, {0.5f, 0.3f, 0.5f}}, false, false);

    auto bareSlab = makeObject<Plate>();
    floor->addChild(bareSlab);
    bareSlab->mesh = boxBody(1.0f, 0.1f, 1.0f);

    io->prepareBars(*floor);
    auto storey = std::make_shared<IfcBuildingStorey>();
    auto placement = std::make_shared<IfcLocalPlacement>();

    struct Member {
        const char* name;
        std::function<void(bool)> write;
        std::function<IfcSizeCounts(bool)> count;
        IfcSizeCounts writtenOnly;  // written minus counted
    };
    const IfcSizeCounts plainHeads = [&] {
        IfcSizeCounts c = io->countAnchorHead(plainWithHeads->startPlate.get());
        c += io->countAnchorHead(plainWithHeads->endPlate.get());
        return c;
    }();
    IfcSizeCounts structuralHeads = io->countAnchorHead(structural->startPlate.get());
    structuralHeads += io->countAnchorHead(structural->endPlate.get());
    const Member members[] = {
        {"beam", [&](bool f) { io->exportBeam(beam.get(), {1, 1}, storey, placement, f); },
         [&](bool f) { return io->countBeam(beam.get(), f); }, minus(structuralHeads, plainHeads)},
        {"column", [&](bool f) { io->exportColumn(column.get(), {1, 1}, storey, placement, f); },
         [&](bool f) { return io->countColumn(column.get(), f); }, io->countRebarBatch(vertical)},
        {"wall", [&](bool f) { io->exportWall(wall.get(), {1, 1}, storey, placement, f); },
         [&](bool f) { return io->countWall(wall.get(), f); }, {}},
        {"slab with panels", [&](bool f) { io->exportSlab(slab.get(), {1, 1}, storey, placement, f); },
         [&](bool f) { return io->countSlab(slab.get(), f); }, io->countRebarBatch(panel->liftPointBars)},
        {"slab without panels", [&](bool f) { io->exportSlab(bareSlab.get(), {2, 1}, storey, placement, f); },
         [&](bool f) { return io->countSlab(bareSlab.get(), f); }, {}},
    };
    for (bool firstCopy : {true, false}) {
        for (const Member& m : members) {
            SCOPED_TRACE(std::string(m.name) + (firstCopy ? " (first copy)" : " (later copy)"));
            IfcEntityList entities;
            std::vector<std::shared_ptr<IfcProduct>> contained;
            IfcEntitySink sink{entities, contained};
            {
                IfcEntitySink::Scope scope(sink);
                m.write(firstCopy);
            }
            const testsupport::IfcFacetCounts written = testsupport::countFacets(entities);
            const IfcSizeCounts counted = m.count(firstCopy);
            // Later copies carry bars only (0x8 set, 0x10 clear).
            const IfcSizeCounts expected = m.writtenOnly;
            EXPECT_EQ(written.faces - counted.faces, expected.faces);
            EXPECT_EQ(written.loopPoints - counted.loopPoints, expected.loopPoints);
            EXPECT_EQ(written.points - counted.points, expected.points);
            if (firstCopy || m.name == std::string("beam")) {
                EXPECT_GT(written.faces, 0);
            }
        }
    }
}

// Members without a floor layer have no qualified display name and are named by their numbering;
// a negative storey keeps its minus sign; panels count from 0.
TEST(IfcCountsTest, NamesFromTheNumbering)
{
    auto io = std::make_shared<IFC_IO>();
    auto storey = std::make_shared<IfcBuildingStorey>();
    auto placement = std::make_shared<IfcLocalPlacement>();
    auto beam = makeObject<Beam2>();
    auto slab = makeObject<Plate>();
    auto panelSlab = makeObject<Plate>();
    panelSlab->addChild(makeObject<subPlate>());
    struct Case {
        std::function<void()> write;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {[&] { io->exportBeam(beam.get(), {5, 2}, storey, placement, true); }, {"梁-2F-5"}},
        {[&] { io->exportSlab(slab.get(), {2, -1}, storey, placement, true); }, {"板--1F-2"}},
        {[&] { io->exportSlab(panelSlab.get(), {1, 1}, storey, placement, true); }, {"板-1F-1", "切分板-1F-1-0"}},
    };
    for (const Case& c : cases) {
        IfcEntityList entities;
        std::vector<std::shared_ptr<IfcProduct>> contained;
        IfcEntitySink sink{entities, contained};
        {
            IfcEntitySink::Scope scope(sink);
            c.write();
        }
        std::vector<std::string> names;
        for (const auto& e : entities)
            if (auto element = std::dynamic_pointer_cast<IfcElement>(e))
                names.push_back(toUtf8(std::u16string(element->m_Name->m_value.begin(), element->m_Name->m_value.end())));
        EXPECT_EQ(names, c.names);
    }
}
