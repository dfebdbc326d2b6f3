// Bar generation of one floor's coupling beams, link runs, bay-window plates and outer facings
// (35 plain and sandwich walls of the four wall types from the shared seeded generator, with the
// parts of their openings), against the construction bound: the same bars created from a
// prepared list of their vertices. Goal: within 5x.
#include <benchmark/benchmark.h>

#include <tuple>

#include "../../tests/wallpart/SyntheticBeamParts.h"
#include "../../tests/wallpart/SyntheticWalls.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_link_base.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"

using namespace zel;

namespace {

const char* const kLayouts[] = {"EBWBE", "EWWE", "EBDBE", "EBWBWBE", "EWDWE", "EBWE", "EDWBE"};

// Bay-window plates under and over every window; every other wall is a sandwich wall with an
// outer facing leaf.
void addPlatesAndFacing(Wall_prefab3D& wall, bool sandwich)
{
    const float B = wall.mainSetting->onsiteHeight_bottom_main, t = wall.size.z;
    for (const auto& segment : wall.segments) {
        const SegmentOpening* o = segment->firstOpening();
        if (!o || o->bottom <= B + 0.1f)
            continue;
        const float w = o->x1 - o->x0;
        for (const auto& [kind, y, h] : {std::tuple{subwall_base::kWindowPlateBottom, 0.0f, o->bottom},
                                         std::tuple{subwall_base::kWindowPlateTop, o->top, 0.4f}}) {
            subwall_base* plate = wall.wallPartFactory(kind);
            plate->setPositionPlain(VORN::Vector3(o->x0, y, 0));
            plate->setSize(VORN::Vector3(w, h, t));
            segment->parts.push_back(plate);
        }
    }
    if (!sandwich)
        return;
    wall.mainSetting->haveOutsideComponent = 1;
    auto* facing = static_cast<subwall_outside*>(wall.wallPartFactory(subwall_base::kOutside));
    wall.outerLeafPart = facing;
    facing->setSize(VORN::Vector3(wall.size.x, wall.size.y, wall.mainSetting->outsideComponentWidth));
}

std::vector<std::shared_ptr<Wall_prefab3D>> floorWalls()
{
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (int i = 0; i < 35; ++i) {
        wallfixture::SyntheticWallOptions o;
        o.type = i % 4;
        o.layout = kLayouts[i % 7];
        o.seed = unsigned(300 + i);
        o.topFloor = i % 3 == 0;
        auto wall = wallfixture::makeSyntheticWall(o);
        wallfixture::addBeamParts(*wall);
        addPlatesAndFacing(*wall, i % 2 == 1);
        walls.push_back(wall);
    }
    return walls;
}

bool isPlateKind(int32_t kind)
{
    return kind == subwall_base::kWindowPlateBottom || kind == subwall_base::kWindowPlateTop ||
           kind == subwall_base::kWindowPlateSide;
}

// The measured parts of the floor: coupling beams, link parts, plates and facings.
std::vector<subwall_base*> beamPartsOf(const std::vector<std::shared_ptr<Wall_prefab3D>>& walls)
{
    std::vector<subwall_base*> parts;
    for (const auto& w : walls) {
        if (w->beamPart)
            parts.push_back(w->beamPart);
        for (const auto& s : w->segments)
            for (subwall_base* p : s->parts)
                if (isLinkKind(p->kind) || isPlateKind(p->kind))
                    parts.push_back(p);
        if (w->outerLeafPart)
            parts.push_back(w->outerLeafPart);
    }
    return parts;
}

std::vector<RebarBatch*> groupsOf(subwall_base* p)
{
    std::vector<RebarBatch*> out;
    p->collectRebarBatches(out);
    out.erase(std::remove(out.begin(), out.end(), nullptr), out.end());
    return out;
}

// Bars of the neighbouring bodies and edge members stand before the timing starts: the beam
// parts crank around them, and their own generation is measured elsewhere.
std::vector<std::shared_ptr<Wall_prefab3D>> preparedFloor()
{
    auto walls = floorWalls();
    for (const auto& w : walls)
        for (const auto& s : w->segments)
            for (subwall_base* p : s->parts)
                if (!isLinkKind(p->kind) && !isPlateKind(p->kind))
                    p->generateRebars();
    for (subwall_base* p : beamPartsOf(walls)) {
        p->updateRenderData();
        p->generateRebars();
    }
    return walls;
}

void BM_OpeningPartBarGeneration(benchmark::State& state)
{
    auto walls = preparedFloor();
    const auto parts = beamPartsOf(walls);
    for (auto _ : state) {
        for (subwall_base* p : parts)
            p->markBarsDirty();
        for (subwall_base* p : parts)
            p->generateRebars();
    }
    size_t bars = 0, beam = 0, link = 0, plate = 0, facing = 0;
    for (subwall_base* p : parts)
        for (RebarBatch* g : groupsOf(p)) {
            const size_t n = g->copyRebarList(false).size();
            bars += n;
            (p->kind == subwall_base::kBeam ? beam : isLinkKind(p->kind) ? link : isPlateKind(p->kind) ? plate : facing) += n;
        }
    state.counters["bars"] = double(bars);
    state.counters["beam"] = double(beam);
    state.counters["link"] = double(link);
    state.counters["plate"] = double(plate);
    state.counters["facing"] = double(facing);
}
BENCHMARK(BM_OpeningPartBarGeneration)->Unit(benchmark::kMillisecond);

// The bound: every bar of the same parts set again from a prepared list (radius, offset, lines,
// end records), with the same rebuilds.
void BM_OpeningPartConstructionBound(benchmark::State& state)
{
    auto walls = preparedFloor();
    const auto parts = beamPartsOf(walls);
    struct Prepared {
        std::shared_ptr<RebarData> bar;
        float radius;
        VORN::Vector3 offset;
        MultiLine shape;
        RebarData::EndPointProperty ends[2];
    };
    std::vector<Prepared> list;
    for (subwall_base* p : parts)
        for (RebarBatch* g : groupsOf(p))
            for (const auto& bar : g->copyRebarList(false)) {
                MultiLine base;
                if (bar->kindFlag != RebarKind::Hoop && bar->kindFlag != RebarKind::ShroudingWire)
                    for (const SingleLine& l : bar->baseLines.empty() ? bar->shape.lines : bar->baseLines)
                        base.addLine(l);
                list.push_back({bar, bar->radius, bar->offset, base, {bar->endPoints[0], bar->endPoints[1]}});
            }
    for (auto _ : state) {
        for (Prepared& p : list) {
            if (!p.shape.lines.empty()) {
                p.bar->setShape(p.shape);
                p.bar->setEndPointProperty(true, p.ends[0]);
                p.bar->setEndPointProperty(false, p.ends[1]);
            }
            p.bar->setRadius(p.radius);
            p.bar->setOffset(p.offset);
            p.bar->rebuild();
        }
    }
    state.counters["bars"] = double(list.size());
}
BENCHMARK(BM_OpeningPartConstructionBound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
