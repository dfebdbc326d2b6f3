// The size counts of every member kind against what the element writers write for it. They agree
// but where the counts are known to differ: heads on bars that are not bent bars are counted but
// not written, heads on bent bars of kind 512 are written but not counted, a column's bars and a
// panel's additional lifting rings are written but not counted.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcElement.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>

#include "IfcCountReference.h"
#include "IfcEntityCounts.h"
#include "IfcFixture.h"
#include "beam/Beam2.h"
#include "building/RebarStateUndo.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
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
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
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

namespace {

// A bar group of random bars (straight, bent with arcs of either arc mode, closed, several lines,
// removed, with live or removed heads of every type) and trusses, the same for the same seed.
void fillRandomGroup(RebarBatch& group, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto coordinate = [&] { return float(int(rng() % 2001) - 1000) / 997.0f; };
    const int32_t kinds[4] = {RebarKind::Plain, RebarKind::Bend, RebarKind::BendStructural, RebarKind::Hoop};
    const int bars = int(rng() % 12);
    for (int b = 0; b < bars; ++b) {
        auto bar = group.addRebar(kinds[rng() % 4]);
        bar->kindFlag = kinds[rng() % 4];
        MultiLine shape;
        const int lines = int(rng() % 3);
        for (int l = 0; l < lines; ++l) {
            const int points = int(rng() % 7);
            for (int k = 0; k < points; ++k)
                shape.addPoint(Vector3(coordinate(), coordinate(), coordinate()), rng() % 3 == 0 ? coordinate() : 0.0f);
            shape.closeCurrentLine(rng() % 3 == 0);
        }
        bar->setShape(shape);
        for (SingleLine& line : bar->getShape().lines)
            line.arcMode = uint8_t(rng() % 2);
        bar->setRadius(0.006f);
        bar->assignRemoved(rng() % 7 == 0);
        for (auto* plate : {&bar->editStartPlate(), &bar->editEndPlate()})
            if (rng() % 3 == 0) {
                *plate = makeAnchorPlate();
                (*plate)->type = int32_t(rng() % 7);
                (*plate)->catalogueIndex = int32_t(rng() % 12);
                (*plate)->barRadius = 0.006f;
                (*plate)->owner = &group;
                (*plate)->removed = rng() % 4 == 0;
            }
    }
    const int trusses = int(rng() % 3);
    for (int t = 0; t < trusses; ++t) {
        auto truss = group.addWalkingReinforcement();
        truss->setPathPoints({{Vector3(0.5f + float(t), 0, 0.1f), 0.5f + float(rng() % 30) * 0.1f}});
    }
}

// Builds some lines' caches, writes a level of some through the map, then edits vertices in
// place without marking the caches stale, all the same for the same seed.
void touchRandomLines(RebarBatch& group, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (const auto& bar : group.rebars)
        for (SingleLine& line : bar->getShape().lines) {
            if (rng() % 2 == 0)
                continue;
            line.buildArcCaches();
            if (rng() % 4 == 0 && !line.vertices.empty())
                line.arcCaches.level(int(rng() % SingleLine::kCacheLevels))[0].assign(size_t(rng() % 3), Vector3(1, 0, 0));
            if (rng() % 3 == 0 && !line.vertices.empty())
                line.vertices[rng() % line.vertices.size()].arcValue = rng() % 2 ? 0.0f : 0.25f;
            if (rng() % 5 == 0 && !line.vertices.empty())
                line.vertices.pop_back();
            if (rng() % 5 == 0)
                line.closed = !line.closed;
        }
}

}  // namespace

// A bar group counts as the first form (its bar and truss lists copied, every line's points
// summed over its caches' maps) on random groups at every arc and section level: once with
// stale caches (two groups made alike, one counted each way) and again with the caches built.
TEST(IfcCountsTest, BarGroupsCountAsTheListCopyingFormOnRandomGroups)
{
    auto beam = makeObject<Beam2>();
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RebarBatch* counted = beam->ensureBarBatch(BeamBarSlot::BottomBars, false);
        RebarBatch* oracle = beam->ensureBarBatch(BeamBarSlot::SideBars, false);
        counted->clear();
        oracle->clear();
        fillRandomGroup(*counted, seed);
        fillRandomGroup(*oracle, seed);
        touchRandomLines(*counted, seed * 7u);
        touchRandomLines(*oracle, seed * 7u);
        IFC_IO io;
        io.arcLevel = int32_t(seed % 7) - (seed % 13 == 0 ? 3 : 0);
        io.sectionLevel = int32_t(seed / 7 % 6);
        for (int pass = 0; pass < 2; ++pass) {
            const IfcSizeCounts got = io.countRebarBatch(counted);
            const IfcSizeCounts want = referenceCountRebarBatch(io, oracle);
            EXPECT_EQ(got.faces, want.faces) << "pass " << pass;
            EXPECT_EQ(got.loopPoints, want.loopPoints) << "pass " << pass;
            EXPECT_EQ(got.points, want.points) << "pass " << pass;
        }
    }
}

// Groups of several runs of bars (each run's reads asked for ahead before it is counted) count
// as the first form: four random groups' worth of bars and trusses in one group, some trusses
// removed, with built, stale and edited-but-unmarked caches, at every arc level.
TEST(IfcCountsTest, LongBarGroupsCountAsTheListCopyingForm)
{
    auto beam = makeObject<Beam2>();
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RebarBatch* counted = beam->ensureBarBatch(BeamBarSlot::BottomBars, false);
        RebarBatch* oracle = beam->ensureBarBatch(BeamBarSlot::SideBars, false);
        counted->clear();
        oracle->clear();
        for (uint32_t part = 0; part < 4; ++part) {
            fillRandomGroup(*counted, seed * 5u + part * 1000u);
            fillRandomGroup(*oracle, seed * 5u + part * 1000u);
        }
        // Some trusses deleted but kept for undo, alike in both groups.
        std::mt19937 rng(seed * 3u);
        for (size_t t = 0; t < counted->walkingRebars.size(); ++t) {
            const bool removed = rng() % 4 == 0;
            counted->walkingRebars[t]->removed = removed;
            oracle->walkingRebars[t]->removed = removed;
        }
        touchRandomLines(*counted, seed * 13u);
        touchRandomLines(*oracle, seed * 13u);
        IFC_IO io;
        io.arcLevel = int32_t(seed % 6);
        io.sectionLevel = int32_t(seed / 6 % 6);
        for (int pass = 0; pass < 2; ++pass) {
            const IfcSizeCounts got = io.countRebarBatch(counted);
            const IfcSizeCounts want = referenceCountRebarBatch(io, oracle);
            EXPECT_EQ(got.faces, want.faces) << "pass " << pass << " bars " << counted->rebars.size();
            EXPECT_EQ(got.loopPoints, want.loopPoints) << "pass " << pass;
            EXPECT_EQ(got.points, want.points) << "pass " << pass;
            touchRandomLines(*counted, seed * 17u + uint32_t(pass));
            touchRandomLines(*oracle, seed * 17u + uint32_t(pass));
        }
    }
}

// The groups a panel's count takes are those of the listing with texts, in its order, for panels
// with random groups present, with and without lifting rings made by their setting.
TEST(IfcCountsTest, PanelCountedGroupsAreTheListedOnes)
{
    std::mt19937 rng(47);
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE("panel " + std::to_string(k));
        auto panel = makeObject<subPlate>();
        for (RebarBatch** field : {&panel->rxBars, &panel->rzBars, &panel->cxBars, &panel->czBars, &panel->ccBars,
                                   &panel->regionBars, &panel->trusses, &panel->edgeStiffenerBars,
                                   &panel->liftingBars, &panel->liftPointBars})
            if (rng() % 2)
                panel->ensureBarGroup(*field);
        if (rng() % 3) {
            panel->ownSetting = std::make_shared<plateSetting>();
            panel->ownSetting->createHandRings = rng() % 2;
        }
        std::vector<RebarBatch*> want;
        for (const auto& [group, text] : slabPanelBarGroups(*panel, true))
            if (group)
                want.push_back(group);
        std::vector<RebarBatch*> got;
        for (RebarBatch* group : slabPanelCountedGroups(*panel))
            if (group)
                got.push_back(group);
        EXPECT_EQ(got, want);
    }
}

namespace {

// A floor of random beams and slab panels with random bar groups and bodies, some members
// precast, over a random number of storeys; the same for the same seed.
std::shared_ptr<FloorLayer> randomFloor(BuildingRecord& building, uint32_t seed)
{
    std::mt19937 rng(seed);
    const int32_t storeys[5] = {0, 1, 2, 3, 7};
    auto floor = building.addFloor(storeys[rng() % 5]);
    const int beams = int(rng() % 3);
    for (int b = 0; b < beams; ++b) {
        auto beam = makeObject<Beam2>();
        floor->addChild(beam);
        beam->mesh = boxBody(0.3f, 0.5f, 1.0f + float(rng() % 5));
        beam->layerColours = rng() % 2;
        fillRandomGroup(*beam->ensureBarBatch(BeamBarSlot::BottomBars, false), seed * 31u + uint32_t(b));
    }
    const int slabs = int(rng() % 3);
    for (int k = 0; k < slabs; ++k) {
        auto slab = makeObject<Plate>();
        floor->addChild(slab);
        slab->mesh = boxBody(1.0f, 0.1f, 1.0f);
        const int panels = int(rng() % 3);
        for (int p = 0; p < panels; ++p) {
            auto panel = makeObject<subPlate>();
            slab->addChild(panel);
            panel->mesh = boxBody(2.0f, 0.06f, 1.2f);
            panel->layerColours = rng() % 2;
            panel->ensureBarGroup(panel->rxBars);
            fillRandomGroup(*panel->rxBars, seed * 37u + uint32_t(p));
            panel->ensureBarGroup(panel->trusses);
            fillRandomGroup(*panel->trusses, seed * 41u + uint32_t(p));
        }
    }
    return floor;
}

}  // namespace

// A floor's share of the estimate is the storey-by-storey count on random floors of 0 to 7
// storeys under random options (copies with bars, bodies, both or neither; precast filters):
// two floors made alike, one counted each way.
TEST(IfcCountsTest, FloorsCountAsTheStoreyByStoreyFormOnRandomFloors)
{
    const uint32_t optionBits[] = {IFC_IO::kBarsOnCopies, IFC_IO::kBodiesOnCopies, IFC_IO::kPrecast,
                                   IFC_IO::kCastInPlace,  IFC_IO::kBeamBodies,     IFC_IO::kBeamBars,
                                   IFC_IO::kSlabBodies,   IFC_IO::kSlabBars};
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BuildingRecord building;
        auto counted = randomFloor(building, seed);
        auto oracle = randomFloor(building, seed);
        std::mt19937 rng(seed * 11u);
        IFC_IO io;
        for (uint32_t bit : optionBits)
            if (rng() % 2)
                io.options ^= bit;
        for (int pass = 0; pass < 2; ++pass) {
            const IfcSizeCounts got = io.countFloorForEstimate(*counted);
            const IfcSizeCounts want = referenceCountFloor(io, *oracle);
            EXPECT_EQ(got.faces, want.faces) << "pass " << pass << " storeys " << counted->storeyCount;
            EXPECT_EQ(got.loopPoints, want.loopPoints) << "pass " << pass;
            EXPECT_EQ(got.points, want.points) << "pass " << pass;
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

namespace {

// One of two floors made alike: its bar groups in a fixed order and its undo record.
struct EditedFloor {
    std::shared_ptr<FloorLayer> floor;
    std::vector<RebarBatch*> groups;
    std::unique_ptr<RebarStateUndo> undo;
    bool undone = false;

    EditedFloor(BuildingRecord& building, uint32_t seed) : floor(randomFloor(building, seed))
    {
        for (Beam2* beam : floor->childrenOfType<Beam2>())
            groups.push_back(beam->ensureBarBatch(BeamBarSlot::BottomBars, false));
        for (Plate* slab : floor->childrenOfType<Plate>())
            for (subPlate* panel : slab->childrenListOf<subPlate>()) {
                groups.push_back(panel->rxBars);
                groups.push_back(panel->trusses);
            }
    }
};

std::string groupRecord(const RebarBatch& group)
{
    ArchiveWriter w;
    group.save(w);
    return w.bytes();
}

// One random edit of what the size counts read, the same on either floor for the same generator
// state: bars' lines, radii, removed flags and end plates through their writers, the plates' own
// fields, the lists (the group's edits, a direct list edit, loads, copies, record restores, undo
// records), the trusses, their paths and their members' lines.
void editFloor(EditedFloor& f, std::mt19937 rng)
{
    if (f.groups.empty())
        return;
    RebarBatch& group = *f.groups[rng() % f.groups.size()];
    const int what = int(rng() % 21);
    std::shared_ptr<RebarData> bar = group.rebars.empty() ? nullptr : group.rebars[rng() % group.rebars.size()];
    std::shared_ptr<walkingReinforcement> truss =
        group.walkingRebars.empty() ? nullptr : group.walkingRebars[rng() % group.walkingRebars.size()];
    const float step = 0.05f * float(1 + rng() % 4);
    switch (what) {
    case 0:
        if (bar && !bar->shape.lines.empty() && !bar->shape.lines[0].vertices.empty())
            bar->editShape().lines[0].vertices.pop_back();
        break;
    case 1:
        if (bar)
            bar->editShape().addPoint(Vector3(step, 1, 0), rng() % 2 ? 0.1f : 0.0f);
        break;
    case 2:
        if (bar)
            bar->setRemoved(!bar->removed, false);
        break;
    case 3:
        if (bar) {
            auto plate = makeAnchorPlate();
            plate->type = int32_t(rng() % 6);
            plate->catalogueIndex = int32_t(rng() % 11);
            plate->barRadius = 0.006f;
            bar->editEndPlate(rng() % 2 == 0) = rng() % 4 ? plate : nullptr;
        }
        break;
    case 4:
        // A plate's own fields: counted again on every run.
        if (bar && bar->startPlate)
            bar->startPlate->removed = !bar->startPlate->removed;
        else if (bar && bar->endPlate)
            bar->endPlate->type = int32_t(rng() % 6);
        break;
    case 5: {
        auto added = group.addRebar(rng() % 2 ? RebarKind::Bend : RebarKind::Plain);
        MultiLine shape;
        shape.addPoint(Vector3(0, 0, 0));
        shape.addPoint(Vector3(step, 0, 0), rng() % 2 ? 0.2f : 0.0f);
        shape.addPoint(Vector3(step, step, 0));
        shape.closeCurrentLine(rng() % 3 == 0);
        added->setShape(shape);
        added->setRadius(0.006f);
        break;
    }
    case 6:
        if (bar)
            group.removeRebar(bar.get());
        break;
    case 7:
        if (bar) {
            std::lock_guard lock(group.mutex);
            group.editRebars().push_back(bar);  // listed twice
        }
        break;
    case 8:
        if (rng() % 4 == 0)
            group.clear();
        break;
    case 9: {
        auto added = group.addWalkingReinforcement();
        added->setPathPoints({{Vector3(0.5f, 0, 0.1f), 1.0f + step}});
        break;
    }
    case 10:
        if (truss)
            group.removeWalkingReinforcement(truss.get());
        break;
    case 11:
        // A truss's own fields: counted again on every run.
        if (truss && rng() % 2)
            truss->removed = !truss->removed;
        else if (truss)
            truss->setPathPoints({{Vector3(0.5f, 0, 0.1f), 0.5f + step}});
        break;
    case 12:
    case 13: {
        // Another group's record restored or read into this one.
        RebarBatch& from = *f.groups[rng() % f.groups.size()];
        const std::string bytes = groupRecord(from);
        if (what == 12) {
            group.restoreFromRecord(bytes);
        } else {
            Loader l(bytes);
            group.load(l, kArchiveVersion);
        }
        break;
    }
    case 14:
        group.copyFrom(*f.groups[rng() % f.groups.size()]);
        break;
    case 15:
        if (!f.undo) {
            f.undo.reset(RebarStateUndo::ofGroups(f.groups));
            f.undone = false;
        } else {
            f.undo->apply(!f.undone);
            f.undone = !f.undone;
            if (rng() % 3 == 0)
                f.undo.reset();
        }
        break;
    case 16:
        if (bar && !group.rebars.empty())
            bar->copyFrom(*group.rebars[rng() % group.rebars.size()]);
        break;
    case 17:
        if (bar)
            bar->mirrorZ(rng() % 2 == 0);
        break;
    case 18:
        // A truss member's lines edited in place (its geometry brought up to date first).
        if (truss) {
            truss->updateGeometry();
            if (const auto& member = truss->bars[rng() % truss->bars.size()])
                member->editShape().addPoint(Vector3(step, 2, 0), rng() % 2 ? 0.1f : 0.0f);
        }
        break;
    default:
        if (bar)
            bar->assignRadius(rng() % 2 ? 0.004f : 0.006f);
        break;
    }
}

}  // namespace

// Random sequences of every kind of edit on one floor and the same on its twin, the counts asked
// for between some of them by one exporter that keeps them (at levels that change now and then):
// each group's equals the first form's count of the twin's, the floor's that of an exporter
// that keeps nothing.
TEST(IfcCountsTest, KeptGroupCountsFollowEveryKindOfEdit)
{
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BuildingRecord building;
        EditedFloor counted(building, seed), oracle(building, seed);
        std::mt19937 rng(seed * 13u);
        IFC_IO io;
        io.options |= IFC_IO::kBarsOnCopies;
        for (int step = 0; step < 80; ++step) {
            const int edits = int(rng() % 3);
            for (int e = 0; e < edits; ++e) {
                const std::mt19937 edit(rng());
                editFloor(counted, edit);
                editFloor(oracle, edit);
            }
            if (rng() % 11 == 0) {
                io.arcLevel = int32_t(rng() % 7);
                io.sectionLevel = int32_t(rng() % 6);
            }
            // Each group against the first form on the twin, and the floor against an exporter
            // that keeps nothing.
            for (size_t g = 0; g < counted.groups.size(); ++g) {
                const IfcSizeCounts got = io.countRebarBatch(counted.groups[g]);
                const IfcSizeCounts want = referenceCountRebarBatch(io, oracle.groups[g]);
                ASSERT_EQ(got.faces, want.faces) << "step " << step << " group " << g;
                ASSERT_EQ(got.loopPoints, want.loopPoints) << "step " << step << " group " << g;
                ASSERT_EQ(got.points, want.points) << "step " << step << " group " << g;
            }
            IFC_IO fresh;
            fresh.options = io.options;
            fresh.arcLevel = io.arcLevel;
            fresh.sectionLevel = io.sectionLevel;
            const IfcSizeCounts got = io.countFloorForEstimate(*counted.floor);
            const IfcSizeCounts want = fresh.countFloorForEstimate(*oracle.floor);
            ASSERT_EQ(got.faces, want.faces) << "step " << step;
            ASSERT_EQ(got.loopPoints, want.loopPoints) << "step " << step;
            ASSERT_EQ(got.points, want.points) << "step " << step;
        }
    }
}
