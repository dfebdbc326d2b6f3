// Reading a building's wall-part and settings records (a 30-storey tower, 280 parts a storey:
// wall bodies, edge members and link parts with their settings, and one main settings record
// per wall), against a decode-only varint pass over the same bytes. Goal: within 2x.
#include <benchmark/benchmark.h>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_link_top.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

constexpr int kStoreys = 30, kWallsPerStorey = 40, kPartsPerWall = 7;

struct Building {
    std::string bytes;
    size_t records = 0;
    std::shared_ptr<Wall_prefab3D> wall;
};

std::shared_ptr<subwall_base> partOfKind(int k)
{
    if (k % 3 == 0)
        return makeObject<subwall_endpoint>();
    if (k % 3 == 1)
        return makeObject<subwall_flat>();
    return makeObject<subwall_link_top>();
}

const Building& building()
{
    static Building b = [] {
        Building out;
        out.wall = makeObject<Wall_prefab3D>();
        ArchiveWriter w;
        subwall_mainSetting main;
        for (int s = 0; s < kStoreys; ++s)
            for (int wl = 0; wl < kWallsPerStorey; ++wl) {
                main.save(w);
                for (int p = 0; p < kPartsPerWall; ++p) {
                    auto part = partOfKind(p);
                    out.wall->addChild(part);
                    part->setSize(VORN::Vector3(1.0f + 0.01f * float(p), 2.8f, 0.2f));
                    part->save(w);
                    ++out.records;
                }
            }
        out.bytes = w.takeBytes();
        return out;
    }();
    return b;
}

void BM_ReadPartAndSettingsRecords(benchmark::State& state)
{
    const Building& b = building();
    std::vector<std::shared_ptr<subwall_base>> parts;
    for (int p = 0; p < kPartsPerWall; ++p) {
        parts.push_back(partOfKind(p));
        b.wall->addChild(parts.back());
    }
    subwall_mainSetting main;
    for (auto _ : state) {
        Loader loader(b.bytes);
        for (int s = 0; s < kStoreys * kWallsPerStorey; ++s) {
            main.load(loader, 516);
            for (auto& part : parts)
                part->load(loader, 516);
        }
        benchmark::DoNotOptimize(loader.position());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.bytes.size()));
    state.counters["records"] = double(b.records);
}

// Decoding every varint of the same bytes and nothing else (texts read as their bytes).
void BM_DecodeOnlyVarintPass(benchmark::State& state)
{
    const Building& b = building();
    for (auto _ : state) {
        Loader loader(b.bytes);
        int64_t v = 0, sum = 0;
        while (loader.readVarint(v))
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.bytes.size()));
}

}  // namespace

BENCHMARK(BM_ReadPartAndSettingsRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnlyVarintPass)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
