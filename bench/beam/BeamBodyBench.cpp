// Bodies of 1,800 beams (six kinds: plain, a vertical haunch, horizontal haunches, a top groove,
// a notch, a notch with groove and haunch), built by the beam's body stages, against the plain
// sweep of the same profiles along the same paths (the same SimpleMesh sweep without welding,
// outward orientation, notches or plates).
#include <benchmark/benchmark.h>

#include <vector>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "geometry/MoveableMesh.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectFactory.h"
#include "recognition/SearchResult.h"

using namespace zel;

namespace {

constexpr int kBeams = 1800;

struct Floor {
    std::vector<std::shared_ptr<Beam2>> beams;
    std::vector<std::shared_ptr<SearchResult>> results;
};

Floor makeFloor()
{
    auto d = getOrCreateBeam2DData("BENCH_KL");
    d->width = 0.3f;
    d->height = 0.6f;
    Floor f;
    for (int k = 0; k < kBeams; ++k) {
        auto beam = makeObject<Beam2>();
        auto result = std::make_shared<SearchResult>(3);
        result->beamSettingName = "BENCH_KL";
        const float x = 7.0f * float(k % 60), z = 7.0f * float(k / 60);
        for (VORN::Vector3 p : {VORN::Vector3(x, 0, z - 0.15f), VORN::Vector3(x + 6, 0, z - 0.15f),
                                VORN::Vector3(x + 6, 0, z + 0.15f), VORN::Vector3(x, 0, z + 0.15f)})
            result->recognisedOutline.push_back(p);
        beam->linkReference(result);
        beam->setDetailFlag(1);
        beam->placeFromSearchResult();
        beam->setDetailFlag(1);
        beamSetting2& s = *beam->setting;
        switch (k % 6) {
        case 1: s.haunches[2].AxillData_Create = 1; break;
        case 2: s.haunches[0].AxillData_Create = s.haunches[4].AxillData_Create = 1; break;
        case 3: s.mHeightOnsite_1 = 0.05f; break;
        case 4: beam->breaks = {{0.5f, 0.3f, 0.4f, {}}}; break;
        case 5:
            beam->breaks = {{-1.0f, 0.3f, 0.4f, {}}};
            s.mHeightOnsite_1 = 0.05f;
            s.haunches[5].AxillData_Create = 1;
            break;
        default: break;
        }
        f.beams.push_back(beam);
        f.results.push_back(result);
    }
    return f;
}

void BM_BeamBodies(benchmark::State& state)
{
    const Floor f = makeFloor();
    for (auto _ : state)
        for (const auto& beam : f.beams) {
            beam->buildBodyMesh();
            benchmark::DoNotOptimize(beam->bodyMesh.get());
        }
    state.counters["beams"] = kBeams;
}

void BM_PlainSweepOfTheSameProfiles(benchmark::State& state)
{
    const Floor f = makeFloor();
    for (const auto& beam : f.beams)
        beam->buildBodyMesh();  // leaves the profiles and paths in place
    for (auto _ : state)
        for (const auto& beam : f.beams) {
            SectionMap sections;
            for (const auto& [key, profile] : beam->profiles)
                sections[key] = profile.get();
            auto mesh = buildSweptMesh(sections, *beam->sweepPath, 3, false, 24);
            mesh->updatePolygonNormals();
            benchmark::DoNotOptimize(mesh.get());
        }
    state.counters["beams"] = kBeams;
}

}  // namespace

BENCHMARK(BM_BeamBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSweepOfTheSameProfiles)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
