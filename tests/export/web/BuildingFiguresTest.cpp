// The measures given one BuildingFigures (the floors read once for a calculator's whole table)
// against the former measures, each reading the building afresh (FormerBuildingStatistics.h):
// random buildings of every result kind, walls of every kind and flag with straight, arc (the
// closing edge too), empty and missing outlines, walls in and beside cast walls, slab panels,
// measured in random orders.
// Every text and every ratio's bits must agree, on the first reading (the results' models are
// made by it) and on a later one.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../model/PostLoadTestFakes.h"
#include "FormerBuildingStatistics.h"
#include "dialogs/GUI_PlanDesign_Ningbo.h"
#include "export/BuildingStatistics.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "wall/Wall2D.h"

using namespace zel;

namespace {

struct FiguresModel {
    ObjectManager manager;
    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    FiguresModel()
    {
        manager.serviceOverride = services;
        manager.postLoadOverride = std::make_shared<PostLoadSteps>();
    }
    BuildingRecord& building() { return manager.currentBuilding(); }
};

// A building drawn from the seed; the same seed gives the same building.
void buildRandomBuilding(FiguresModel& m, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    auto coord = [&] { return float(pick(160)) * 0.25f; };
    const float beamHeights[] = {0.5f, 0.6f, 0.45f};
    m.manager.defaultBeamHeight = beamHeights[pick(3)];
    const int floors = 1 + pick(4);
    for (int fi = 0; fi < floors; ++fi) {
        FloorLayer& f = *m.building().addFloor(1);
        const float heights[] = {3.0f, 2.9f, 0.25f, 4.5f};
        f.storeyHeight = heights[pick(4)];
        if (pick(2) == 0) {
            f.ownSlabSettings = std::make_shared<plateSetting>();
            f.ownSlabSettings->panelThickness = 0.05f + 0.01f * float(pick(5));
            f.ownSlabSettings->toppingThickness = 0.06f + 0.01f * float(pick(5));
        }
        std::vector<std::shared_ptr<SearchResult>> cast, slabs;
        for (int32_t kind : {1, 2, 3, 4, 8}) {
            const int count = pick(16);
            for (int i = 0; i < count; ++i) {
                auto r = f.search->createResult(kind);
                const float x = coord(), z = coord(), w = 0.25f + float(pick(24)) * 0.25f,
                            d = 0.25f + float(pick(16)) * 0.25f;
                if (pick(4) == 0) {  // an L: concave
                    for (auto [px, pz] : {std::pair{x, z}, {x + w, z}, {x + w, z + d * 0.5f}, {x + w * 0.5f, z + d * 0.5f},
                                          {x + w * 0.5f, z + d}, {x, z + d}})
                        r->recognisedOutline.push_back({px, 0, pz});
                } else {
                    for (auto [px, pz] : {std::pair{x, z}, {x + w, z}, {x + w, z + d}, {x, z + d}})
                        r->recognisedOutline.push_back({px, 0, pz});
                }
                r->prefab = pick(3) != 0;
                r->prefabEnabled = pick(5) != 0;
                r->subKind = pick(8);
                r->hidden = pick(7) == 0;
                if (kind == 2)
                    cast.push_back(r);
                if (kind == 4)
                    slabs.push_back(r);
            }
        }
        const int walls = pick(70);
        for (int i = 0; i < walls; ++i) {
            auto w = makeObject<Wall2D>();
            f.addChild(w);
            w->wallKind = pick(9) == 0 ? 4 : pick(4);
            w->thickness = 0.1f + 0.05f * float(pick(5));
            w->layerColours = uint8_t(pick(3) == 0 ? 0 : 1);
            w->attrB = pick(5);
            w->attrC = pick(4);
            const int shape = pick(10);
            if (shape == 0)
                continue;  // no outline at all
            w->outline = std::make_shared<MultiLine>();
            if (shape == 1)
                continue;  // an outline with no line
            // Often along a cast wall, so that the first edge's midpoint lies in it or on its edge.
            float x = coord(), z = coord();
            if (!cast.empty() && pick(2) == 0) {
                const auto& outline = cast[size_t(pick(int(cast.size())))]->recognisedOutline;
                x = outline[0].x + float(pick(5)) * 0.25f - 0.5f;
                z = outline[0].z + float(pick(3)) * 0.125f;
            }
            const float length = 0.5f + float(pick(20)) * 0.25f;
            w->outline->addPoint({x, 0, z});
            w->outline->addPoint({x + length, 0, z}, shape == 2 ? 0.4f : 0.0f);
            if (shape >= 7)
                w->outline->addPoint({x + length, 0, z + 1.5f}, shape == 8 ? -0.3f : 0.0f);
            w->outline->closeCurrentLine(shape == 9);
            if (shape == 9 && i % 3 == 0) {
                // An arc on the closing edge: the one edge whose arc sits on the first vertex.
                SingleLine& line = w->outline->lines[0];
                line.vertices[0].arcValue = 0.35f;
                line.markArcsStale();
            }
        }
        // Slab panels of prefabricated ordinary regions, sizes repeated so that groups form.
        for (const auto& slab : slabs) {
            if (pick(2) == 0)
                continue;
            auto plate = makeObject<Plate>();
            f.addChild(plate);
            plate->linkReference(slab);
            const int panels = pick(6);
            for (int p = 0; p < panels; ++p) {
                auto panel = makeObject<subPlate>();
                plate->addChild(panel);
                const float depth = 1.0f + float(pick(4)) * 0.5f;
                panel->baseOutline.addPoint({0, 0, 0});
                panel->baseOutline.addPoint({1.2f, 0, 0});
                panel->baseOutline.addPoint({1.2f, 0, depth});
                panel->baseOutline.addPoint({0, 0, depth});
                panel->baseOutline.closeCurrentLine(true);
            }
        }
    }
}

void expectSame(const RatioResult& got, const RatioResult& want, const std::string& what)
{
    EXPECT_EQ(got.text, want.text) << what;
    EXPECT_EQ(std::bit_cast<uint32_t>(got.ratio), std::bit_cast<uint32_t>(want.ratio)) << what << " " << got.ratio;
}

void expectSameRatios(const NingboRatios& got, const NingboRatios& want, const std::string& what)
{
    expectSame(got.vertical, want.vertical, what + " vertical");
    expectSame(got.horizontal, want.horizontal, what + " horizontal");
    for (size_t t = 0; t < got.wallFaces.size(); ++t)
        expectSame(got.wallFaces[t], want.wallFaces[t], what + " wall face " + std::to_string(t));
    for (size_t g = 0; g < 2; ++g) {
        expectSame(got.rooms[g], want.rooms[g], what + " rooms " + std::to_string(g));
        expectSame(got.standardisation[g], want.standardisation[g], what + " repetition " + std::to_string(g));
    }
    expectSame(got.volume, want.volume, what + " volume");
}

NingboInputs randomInputs(std::mt19937& rng)
{
    NingboInputs in;
    in.coefficientA = 0.3142f + 0.01f * float(rng() % 4);
    in.coefficientB = 0.25f + 0.01f * float(rng() % 4);
    in.referenceArea = 1000.0f + float(rng() % 30000);
    in.wallFactor = 0.5f + 0.25f * float(rng() % 3);
    for (bool& k : in.kinds)
        k = rng() % 3 != 0;
    return in;
}

}  // namespace

// The Ningbo table on one reading of the floors gives what the former measures gave (one model
// at a time: the object manager is the process's one).
TEST(BuildingFiguresTest, NingboRatiosOfOneReadingAreThoseOfTheFormerMeasures)
{
    std::mt19937 rng(20240611);
    for (uint32_t round = 0; round < 40; ++round) {
        const uint32_t seed = 1000 + round * 7919;
        const NingboInputs in = randomInputs(rng);
        std::vector<NingboRatios> former, shared;
        {
            FiguresModel m;
            buildRandomBuilding(m, seed);
            for (int pass = 0; pass < 2; ++pass)
                former.push_back(formerstats::computeNingboRatios(m.building(), in));
        }
        {
            FiguresModel m;
            buildRandomBuilding(m, seed);
            for (int pass = 0; pass < 2; ++pass)
                shared.push_back(computeNingboRatios(m.building(), in));
        }
        for (size_t pass = 0; pass < 2; ++pass)
            expectSameRatios(shared[pass], former[pass], "seed " + std::to_string(seed) + " pass " + std::to_string(pass));
    }
}

namespace {

// One measure with its arguments, drawn at random (selectors and groups outside the tables too).
struct MeasureStep {
    int choice = 0;
    bool useFigures = true;
    int selector = 0;
    bool flags[7] = {};
    float value = 1, factor = 1;
};

// The steps' results: by the former measures, or by the new ones given one shared reading (or,
// where a step says so, the building).
std::vector<RatioResult> measureSteps(BuildingRecord& building, const std::vector<MeasureStep>& steps, bool former)
{
    BuildingFigures figures(building);
    std::vector<RatioResult> out;
    for (const MeasureStep& s : steps) {
        const bool f = !former && s.useFigures;
        const bool(&k)[7] = s.flags;
        switch (s.choice) {
        case 0:
            out.push_back(former ? formerstats::wallFaceRatio(building, s.selector)
                          : f    ? wallFaceRatio(figures, s.selector)
                                 : wallFaceRatio(building, s.selector));
            break;
        case 1:
            out.push_back(former ? formerstats::memberPrefabRatio(building, k[0], k[1], k[2], k[3], k[4], k[5])
                          : f    ? memberPrefabRatio(figures, k[0], k[1], k[2], k[3], k[4], k[5])
                                 : memberPrefabRatio(building, k[0], k[1], k[2], k[3], k[4], k[5]));
            break;
        case 2:
            // Given the figures, the walls are also measured on threads, a floor a thread.
            out.push_back(former ? formerstats::verticalPrefabVolumeRatio(building, 0.3f, 0.25f, s.value)
                          : f    ? verticalPrefabVolumeRatio(figures, 0.3f, 0.25f, s.value, 1 + int(out.size() % 4))
                                 : verticalPrefabVolumeRatio(building, 0.3f, 0.25f, s.value));
            break;
        case 3:
            out.push_back(former ? formerstats::weightedPrefabVolumeRatio(building, k, 0.3f, 1.0f, s.factor, s.value)
                          : f    ? weightedPrefabVolumeRatio(figures, k, 0.3f, 1.0f, s.factor, s.value)
                                 : weightedPrefabVolumeRatio(building, k, 0.3f, 1.0f, s.factor, s.value));
            break;
        case 4:
            out.push_back(former ? formerstats::integratedRoomRatio(building, s.selector)
                          : f    ? integratedRoomRatio(figures, s.selector)
                                 : integratedRoomRatio(building, s.selector));
            break;
        default:
            out.push_back(former ? formerstats::repetitionRatio(building, s.selector)
                          : f    ? repetitionRatio(figures, s.selector)
                                 : repetitionRatio(building, s.selector));
            break;
        }
    }
    return out;
}

}  // namespace

// Each measure given one shared reading, in a random order with repeats, and each measure given
// the building, as the former measure.
TEST(BuildingFiguresTest, MeasuresSharingAReadingInAnyOrderAreTheFormerMeasures)
{
    std::mt19937 rng(77);
    for (uint32_t round = 0; round < 30; ++round) {
        const uint32_t seed = 5000 + round * 104729;
        std::vector<MeasureStep> steps(40);
        for (MeasureStep& s : steps) {
            s.choice = int(rng() % 6);
            s.useFigures = rng() % 4 != 0;
            s.selector = s.choice == 0 ? int(rng() % 13) - 4 : int(rng() % 4) - 1;  // faces -4..8, groups -1..2
            for (bool& k : s.flags)
                k = rng() % 2;
            s.value = float(1 + rng() % 900);
            s.factor = 0.5f + 0.25f * float(rng() % 3);
        }
        std::vector<RatioResult> former, shared;
        {
            FiguresModel m;
            buildRandomBuilding(m, seed);
            former = measureSteps(m.building(), steps, true);
        }
        {
            FiguresModel m;
            buildRandomBuilding(m, seed);
            shared = measureSteps(m.building(), steps, false);
        }
        for (size_t i = 0; i < steps.size(); ++i)
            expectSame(shared[i], former[i],
                       "seed " + std::to_string(seed) + " step " + std::to_string(i) + " measure " +
                           std::to_string(steps[i].choice) + " argument " + std::to_string(steps[i].selector));
    }
}
