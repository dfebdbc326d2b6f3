// Importing a 200,000-entity floor plan into a floor's reference drawing (measured, centred,
// converted into layer polylines and text groups), against the DXF library's read of the same file
// alone, and against ezdxf reading the same file (Debian's python, its time taken by the script
// around `readfile` alone, reported as counters beside ours). The plan: 150,000 lines on 20
// layers, 20,000 texts, 500 MLINEs and 29,500 inserts of a block that inserts another.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dxf/DXF_IO.h"
#include "dxf/MLineWriter.h"
#include "dxf/dx_data.h"
#include "dxf/dx_iface.h"
#include "recognition/StrReferenceGraph.h"
#include "runtime/AllocatorTuning.h"
#include "../support/EzdxfRounds.h"
#include "../../tests/support/TempDir.h"

namespace {

using VORN::Vector3;

// The program's allocator settings (src/app/main.cpp): freed blocks stay in the heap rather than
// being returned to the kernel and faulted in anew by the next import or read, as in the program.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

const std::string& planPath()
{
    static const std::string path = [] {
        const std::string p = (testsupport::programTempDir() / "kvta-bench-plan.dxf").string();
        zel::DXF_IO w;
        w.newDocument(p, false);
        {
            auto inner = w.beginBlock("COL_IN", Vector3(0, 0, 0), "0", false);
            for (int i = 0; i < 3; ++i)
                w.addLine(Vector3(0, float(i) * 100, 0), Vector3(400, float(i) * 100, 0), "COLU", "BYLAYER", 256);
        }
        {
            auto outer = w.beginBlock("COL", Vector3(0, 0, 0), "0", false);
            for (int i = 0; i < 4; ++i)
                w.addLine(Vector3(0, 0, 0), Vector3(500, float(i) * 120, 0), "COLU", "BYLAYER", 256);
            w.addInsert(Vector3(50, 50, 0), "COLU", "COL_IN", 1, 0.3f, Vector3(0, 0, 1));
        }
        for (int i = 0; i < 150000; ++i) {
            const float x = float(i % 500) * 600, y = float(i / 500) * 600;
            w.addLine(Vector3(x, y, 0), Vector3(x + 550, y + 30, 0), "L" + std::to_string(i % 20), "BYLAYER", 256);
        }
        for (int i = 0; i < 20000; ++i)
            w.addText("KL" + std::to_string(i) + "(2) 300x600", Vector3(float(i % 200) * 1500, float(i / 200) * 1500, 0),
                      350, "TEXT", 256, 0.7f);
        for (int i = 0; i < 500; ++i) {
            auto* m = new zel::MLineRecord;
            m->layer = "WALL";
            m->scale = 240;
            m->startPoint = DRW_Coord(float(i) * 3000, -5000, 0);
            m->vertices = {DRW_Coord(float(i) * 3000, -5000, 0), DRW_Coord(float(i) * 3000 + 2500, -5000, 0),
                           DRW_Coord(float(i) * 3000 + 2500, -8000, 0)};
            w.addEntity(m);
        }
        for (int i = 0; i < 29500; ++i)
            w.addInsert(Vector3(float(i % 300) * 1000, float(i / 300) * 1000 + 400000, 0), "COLU", "COL", 1, 0,
                        Vector3(0, 0, 1));
        w.save();
        return p;
    }();
    return path;
}

// The fastest import seen in this run, in seconds, for the comparison with ezdxf.
double g_fastestImport = 0;

// firstForms: the layers looked up for every entity, the measure's second pass always run and
// the split measuring every line again, as the import did before (for comparison only).
void importRounds(benchmark::State& state, bool firstForms)
{
    const std::string& path = planPath();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        zel::DXF_IO doc;
        zel::StrReferenceGraph drawing;
        doc.importTexts = 1;
        doc.layersLookedUpEachEntity = doc.extentsMeasuredTwice = firstForms;
        benchmark::DoNotOptimize(doc.importDrawing(false, drawing, &path));
        const auto stop = std::chrono::steady_clock::now();
        state.PauseTiming();
        const double seconds = std::chrono::duration<double>(stop - start).count();
        if (!firstForms && (g_fastestImport == 0 || seconds < g_fastestImport))
            g_fastestImport = seconds;
        drawing.entityLayerMap.clear();
        drawing.textLayerMap.clear();
        state.ResumeTiming();
    }
}

void BM_ImportReferenceDrawing(benchmark::State& state) { importRounds(state, false); }
BENCHMARK(BM_ImportReferenceDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportReferenceDrawingFirstForms(benchmark::State& state) { importRounds(state, true); }
BENCHMARK(BM_ImportReferenceDrawingFirstForms)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibraryReadOnly(benchmark::State& state)
{
    const std::string& path = planPath();
    for (auto _ : state) {
        auto data = std::make_shared<zel::dx_data>();
        zel::dx_iface reader;
        benchmark::DoNotOptimize(reader.fileImport(path, data.get()));
    }
}
BENCHMARK(BM_LibraryReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// ezdxf reading the same file once per repetition; the script times `readfile` and the walk over
// the model space, leaving out python's start and the import of the module.
void BM_EzdxfReadfile(benchmark::State& state)
{
    const std::string& path = planPath();
    const auto& folder = testsupport::programTempDir();
    const std::string script = (folder / "kvta-bench-ezdxf-read.py").string();
    const std::string output = (folder / "kvta-bench-ezdxf-read.txt").string();
    {
        std::ofstream out(script);
        out << "import sys, time, ezdxf\n"
               "t0 = time.perf_counter()\n"
               "doc = ezdxf.readfile(sys.argv[1])\n"
               "count = len(doc.modelspace())\n"
               "print(time.perf_counter() - t0, count)\n";
    }
    const std::string command = "/usr/bin/python3 " + script + " " + path + " > " + output + " 2>&1";
    double read = 0;
    benchsupport::runEzdxfRounds(state, command, output, [&](std::ifstream& in) {
        size_t count = 0;
        in >> read >> count;
        return read;
    });
    state.counters["ezdxf_read_s"] = read;
    state.counters["ours_import_s"] = g_fastestImport;
    if (g_fastestImport > 0)
        state.counters["import_x_faster"] = read / g_fastestImport;
    std::filesystem::remove(script);
    std::filesystem::remove(output);
}
BENCHMARK(BM_EzdxfReadfile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
