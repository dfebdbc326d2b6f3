// Choosing layouts in a sheet-layout editor: every row click reloads the layout's frame drawing.
// An A1 frame of about 20,000 entities (some 2 MB of DXF) through the editors' drawing cache,
// switching between two layouts with different frames, against parsing the frame alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "dialogs/BackgroundDrawingCache.h"
#include "dialogs/GUI_LayoutManager.h"
#include "dxf/DXF_IO.h"
#include "recognition/StrReferenceGraph.h"
#include "../../tests/support/TempDir.h"

namespace {

using VORN::Vector3;

// An A1 sheet frame (841 x 594 mm) with a dense title block and grid of fine lines and texts.
std::string writeFrame(const std::string& name, float offset)
{
    const std::string p = (testsupport::programTempDir() / name).string();
    zel::DXF_IO w;
    w.newDocument(p, false);
    w.addLine(Vector3(0, 0, 0), Vector3(841, 0, 0), "FRAME", "BYLAYER", 256);
    w.addLine(Vector3(841, 0, 0), Vector3(841, 594, 0), "FRAME", "BYLAYER", 256);
    w.addLine(Vector3(841, 594, 0), Vector3(0, 594, 0), "FRAME", "BYLAYER", 256);
    w.addLine(Vector3(0, 594, 0), Vector3(0, 0, 0), "FRAME", "BYLAYER", 256);
    for (int i = 0; i < 18000; ++i) {
        const float x = 10.0f + float(i % 180) * 4.5f + offset, y = 10.0f + float(i / 180) * 5.5f;
        w.addLine(Vector3(x, y, 0), Vector3(x + 4.0f, y + 0.5f, 0), "GRID" + std::to_string(i % 8), "BYLAYER", 256);
    }
    for (int i = 0; i < 2000; ++i)
        w.addText("T" + std::to_string(i), Vector3(20.0f + float(i % 50) * 16.0f, 20.0f + float(i / 50) * 14.0f, 0),
                  2.5f, "TEXT", 256, 0.7f);
    w.save();
    return p;
}

const std::string& frameA() { static const std::string p = writeFrame("kvta-bench-frame-a1-a.dxf", 0.0f); return p; }
const std::string& frameB() { static const std::string p = writeFrame("kvta-bench-frame-a1-b.dxf", 1.0f); return p; }

void BM_SwitchLayoutsCached(benchmark::State& state)
{
    zel::BackgroundDrawingCache cache;
    cache.load(frameA());
    cache.load(frameB());
    bool second = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.load(second ? frameB() : frameA()).drawing.get());
        second = !second;
    }
    state.counters["parses"] = static_cast<double>(cache.parseCount());
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(frameA())) / 1e6;
}
BENCHMARK(BM_SwitchLayoutsCached)->Unit(benchmark::kMillisecond);

// A row click in an editor: the manager shows the layout's frame drawing (from the cache) with its
// items on the sheet layer, the other layout's drawing hidden.
void BM_SwitchLayoutsThroughManager(benchmark::State& state)
{
    zel::GUI_LayoutManager manager;
    manager.loadFrameDrawing(&frameA(), false);
    manager.loadFrameDrawing(&frameB(), false);
    bool second = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.loadFrameDrawing(second ? &frameB() : &frameA(), false));
        second = !second;
    }
    state.counters["parses"] = static_cast<double>(manager.drawingCache.parseCount());
}
BENCHMARK(BM_SwitchLayoutsThroughManager)->Unit(benchmark::kMillisecond);

void BM_ParseFrameOnly(benchmark::State& state)
{
    const std::string& path = frameA();
    for (auto _ : state) {
        zel::DXF_IO doc;
        zel::StrReferenceGraph drawing;
        benchmark::DoNotOptimize(doc.importDrawing(false, drawing, &path));
    }
}
BENCHMARK(BM_ParseFrameOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
