// Layout file speed: reading a "*.Layout" file of 200 layout sets (40 of each member kind, each
// with three extra texts) into the manager, against a decode-only pass of the archive reader
// over the same file's bytes (read from disk the same way; every value decoded, nothing built).
// Target: at most 2x the decode-only pass.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/Loader.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Base.h"
#include "os/RegularFile.h"
#include "../../tests/support/TempDir.h"

namespace {

constexpr int kSetsPerKind = 40;

std::string layoutFile()
{
    static const std::string path = [] {
        const std::string p =
            (testsupport::programTempDir() / "layoutbench.Layout").string();
        zel::LayoutManager& manager = zel::LayoutManager::getSingleton();
        manager.reset();
        for (int kind = 0; kind < 5; ++kind) {
            for (int i = 0; i < kSetsPerKind; ++i) {
                const auto set = manager.createUniqueSet(zel::LayoutManager::kReadSheet, kind, 1.0f + (i % 5));
                for (int t = 0; t < 3; ++t)
                    set->extraTexts.push_back({"说明 " + std::to_string(t), zel::LayoutRect(0.1f, 0.2f, 0.3f, 0.1f), 0.003f});
            }
        }
        manager.saveFile(p);
        manager.reset();
        return p;
    }();
    return path;
}

void BM_LayoutFileLoad(benchmark::State& state)
{
    const std::string path = layoutFile();
    zel::LayoutManager& manager = zel::LayoutManager::getSingleton();
    for (auto _ : state) {
        manager.reset();
        if (!manager.loadFile(path, true, true))
            state.SkipWithError("layout file not read");
        benchmark::DoNotOptimize(manager.stairSets.size());
    }
    state.counters["sets"] = static_cast<double>(manager.beamSets.size() * 5);
}

// The baseline: the same file read into memory and every varint of it decoded.
void BM_ArchiveDecodeOnly(benchmark::State& state)
{
    const std::string path = layoutFile();
    for (auto _ : state) {
        std::string bytes;
        if (os::readRegularFile(path, bytes) != os::ReadFileStatus::Ok)
            state.SkipWithError("layout file not read");
        zel::Loader loader(std::move(bytes));
        int64_t sum = 0;
        int64_t value = 0;
        while (loader.readVarint(value))
            sum += value;
        benchmark::DoNotOptimize(sum);
        state.counters["decoded"] = static_cast<double>(loader.position()) / static_cast<double>(loader.size());
    }
}

BENCHMARK(BM_LayoutFileLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArchiveDecodeOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    zel::LayoutManager manager;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
