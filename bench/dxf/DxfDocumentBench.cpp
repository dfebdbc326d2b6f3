// The drawing document: a drawing set of the slab-sheet mix (LINE 55 %, LWPOLYLINE 15 %, MTEXT 10 %,
// TEXT 5 %, INSERT 8 %, DIMENSION 5 %, HATCH 1 %, ARC/CIRCLE 1 %; seeded synthetic, in blocks of 100
// entities) saved by DXF_IO::save (its blocks formatted on one thread, its extents measured on the
// processors the program may run on; and its blocks formatted on 8), against
//   - the limit: the same file's bytes, already formatted, written with fwrite;
//   - ezdxf writing a 100,000-entity slice of the same mix (Debian's python, run once);
// sheets drawn into one document by 8 threads against 1; and the memory a LINE and an MTEXT take
// in the document.
//
// KVTA_DXF_DOC_BENCH_ENTITIES overrides the entity count (default 2,500,000), for a quick look.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "runtime/AllocatorTuning.h"
#include "../support/EzdxfRounds.h"
#include "../../tests/support/TempDir.h"

namespace {

using VORN::Vector3;
using zel::DXF_IO;

size_t entityCount()
{
    if (const char* n = std::getenv("KVTA_DXF_DOC_BENCH_ENTITIES"))
        if (std::atol(n) > 0)
            return static_cast<size_t>(std::atol(n));
    return 2500000;
}

const std::filesystem::path& folder() { return testsupport::programTempDir(); }

// Draws `count` entities of the mix into the calling thread's current block.
void drawMix(DXF_IO& doc, std::mt19937& rng, size_t count)
{
    std::uniform_real_distribution<float> c(0, 40000);
    std::uniform_int_distribution<int> pick(0, 99);
    for (size_t i = 0; i < count; ++i) {
        const int k = pick(rng);
        const Vector3 p(c(rng), c(rng), 0), q(c(rng), c(rng), 0);
        if (k < 55) {
            doc.addLine(p, q, "PC-板", "BYLAYER", 256);
        } else if (k < 70) {
            doc.addPolyline({p, q, Vector3(p.x, q.y, 0), Vector3(q.x, p.y, 0)}, "PC-板", 0, "BYLAYER", 256);
        } else if (k < 80) {
            doc.addMText("KB-12\\P2C8@200", p, 500, 200, 60, "PC-标注文字", 0, 256, 5);
        } else if (k < 85) {
            doc.addText("YB1-12", p, 60, "PC-text", 256, 0.7f);
        } else if (k < 93) {
            doc.addInsert(p, "0", "mj_Lift", 50, 0, Vector3(0, 0, 1));
        } else if (k < 98) {
            doc.addLinearDimension(Vector3(p.x, p.y + 300, 0), Vector3(p.x + 50, p.y + 300, 0), p,
                                   Vector3(p.x + 1200, p.y, 0), "PC-dim1", 0, 0);
        } else if (k < 99) {
            DRW_LWPolyline* box = doc.addPolyline({p, Vector3(p.x + 100, p.y, 0), Vector3(p.x + 100, p.y + 100, 0)},
                                                  "PC-填充", 0, "BYLAYER", 256);
            box->flags |= 1;
            DXF_IO::addHatchBoundary(doc.addHatch(Vector3(), "PC-填充", "SOLID"), box);
        } else {
            doc.addArc(p, 300.0f, 0.0f, 2.0f, "PC-洞", "BYLAYER", 256);
        }
    }
}

std::unique_ptr<DXF_IO> buildDrawingSet(size_t entities, const std::string& path)
{
    auto doc = std::make_unique<DXF_IO>();
    doc->newDocument(path, false);
    std::mt19937 rng(20261217);
    const size_t blocks = std::max<size_t>(1, entities / 100);
    for (size_t b = 0; b < blocks; ++b) {
        auto scope = doc->beginBlock("", Vector3(float(b % 100) * 50000, float(b / 100) * 50000, 0), "0", true);
        drawMix(*doc, rng, entities / blocks);
    }
    return doc;
}

double g_save = 0.0, g_limit = 0.0;
std::string g_file;

void BM_Save(benchmark::State& state)
{
    g_file = (folder() / "set.dxf").string();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = buildDrawingSet(entityCount(), g_file);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!doc->save())
            state.SkipWithError(doc->lastError().c_str());
        g_save = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = double(entityCount());
    state.counters["MB"] = double(std::filesystem::file_size(g_file)) / 1e6;
}

void BM_WriteLimit(benchmark::State& state)
{
    std::string bytes;
    {
        std::ifstream in(g_file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        bytes = all.str();
    }
    const std::string target = (folder() / "limit.dxf").string();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::FILE* f = std::fopen(target.c_str(), "wb");
        constexpr size_t kChunk = 1 << 20;
        for (size_t pos = 0; pos < bytes.size(); pos += kChunk)
            std::fwrite(bytes.data() + pos, 1, std::min(kChunk, bytes.size() - pos), f);
        std::fflush(f);
        ::fsync(::fileno(f));
        std::fclose(f);
        g_limit = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (g_limit > 0)
        state.counters["save_over_limit"] = g_save / g_limit;
}

void BM_EzdxfSlice(benchmark::State& state)
{
    const std::string script = R"(import sys, time, random, ezdxf
n, path = int(sys.argv[1]), sys.argv[2]
random.seed(1)
t0 = time.perf_counter()
doc = ezdxf.new("R2007")
blk = doc.blocks.new("mj_Lift")
blk.add_circle((0, 0), 1)
msp = doc.modelspace()
for b in range(max(1, n // 100)):
    block = doc.blocks.new("S%d" % b)
    msp.add_blockref("S%d" % b, (b * 100.0, 0))
    for i in range(100):
        k = random.randrange(100)
        p = (random.uniform(0, 40000), random.uniform(0, 40000))
        q = (random.uniform(0, 40000), random.uniform(0, 40000))
        if k < 55:
            block.add_line(p, q)
        elif k < 70:
            block.add_lwpolyline([p, q, (p[0], q[1]), (q[0], p[1])])
        elif k < 80:
            block.add_mtext("KB-12\\P2C8@200", dxfattribs={"insert": p, "char_height": 60})
        elif k < 85:
            block.add_text("YB1-12", dxfattribs={"insert": p, "height": 60})
        elif k < 93:
            block.add_blockref("mj_Lift", p)
        elif k < 98:
            block.add_linear_dim(base=(p[0], p[1] + 300), p1=p, p2=(p[0] + 1200, p[1])).render()
        elif k < 99:
            h = block.add_hatch()
            h.paths.add_polyline_path([p, (p[0] + 100, p[1]), (p[0] + 100, p[1] + 100)])
        else:
            block.add_arc(p, 300, 0, 114)
doc.saveas(path)
print(time.perf_counter() - t0)
)";
    const std::string scriptFile = (folder() / "ezdxf_slice.py").string();
    {
        std::ofstream out(scriptFile);
        out << script;
    }
    const size_t slice = std::min<size_t>(100000, entityCount());
    const std::string outFile = (folder() / "ezdxf_time.txt").string();
    const std::string command = "/usr/bin/python3 " + scriptFile + " " + std::to_string(slice) + " " +
                                (folder() / "ezdxf.dxf").string() + " > " + outFile + " 2>&1";
    double seconds = 0.0;
    benchsupport::runEzdxfRounds(state, command, outFile, [&](std::ifstream& in) {
        in >> seconds;
        return seconds;
    });
    // Per entity, ezdxf against our save of the whole set.
    const double ours = g_save / double(entityCount());
    const double theirs = seconds / double(slice);
    state.counters["ezdxf_s_per_Mentity"] = theirs * 1e6;
    state.counters["ours_s_per_Mentity"] = ours * 1e6;
    if (ours > 0)
        state.counters["ours_x_faster"] = theirs / ours;
}

// 1,000 sheets of 2,500 entities, drawn into one document by `threads` threads.
void BM_Sheets(benchmark::State& state)
{
    const int threads = int(state.range(0));
    const size_t sheets = std::max<size_t>(8, entityCount() / 2500), perSheet = 2500;
    std::unique_ptr<DXF_IO> kept;
    for (auto _ : state) {
        state.PauseTiming();
        kept.reset();
        auto owned = std::make_unique<DXF_IO>();
        DXF_IO& doc = *owned;
        doc.newDocument((folder() / "sheets.dxf").string(), false);
        std::atomic<size_t> next{0};
        state.ResumeTiming();
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&doc, &next, sheets, perSheet, t] {
                std::mt19937 rng{uint32_t(t)};
                for (size_t s = next++; s < sheets; s = next++) {
                    auto sheet = doc.beginBlock("", Vector3(), "0", true);
                    auto view = doc.beginBlock("", Vector3(), "0", true);
                    drawMix(doc, rng, perSheet);
                }
            });
        for (auto& th : pool)
            th.join();
        kept = std::move(owned);  // freed outside the timing
    }
    state.counters["entities"] = double(sheets * perSheet);
}

size_t heapInUse()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The same save with its blocks formatted on as many threads as the drawing export gives it (at
// most 8), against the limit measured before it.
void BM_SaveOnWorkers(benchmark::State& state)
{
    const std::string file = (folder() / "set-workers.dxf").string();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = buildDrawingSet(entityCount(), file);
        doc->saveWorkers = int(state.range(0));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!doc->save())
            state.SkipWithError(doc->lastError().c_str());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["workers"] = double(state.range(0));
    if (g_limit > 0)
        state.counters["save_over_limit"] = seconds / g_limit;
}

// Bytes a LINE and an MTEXT take in the document (record, names, list slot).
void BM_Memory(benchmark::State& state)
{
    constexpr size_t kCount = 200000;
    double perLine = 0, perMText = 0;
    for (auto _ : state) {
        DXF_IO doc;
        doc.newDocument("unused.dxf", false);
        doc.data->modelSpace->entities.reserve(2 * kCount);
        size_t before = heapInUse();
        for (size_t i = 0; i < kCount; ++i)
            doc.addLine(Vector3(float(i), 0, 0), Vector3(float(i), 1, 0), "PC-板", "BYLAYER", 256);
        perLine = double(heapInUse() - before) / kCount;
        before = heapInUse();
        for (size_t i = 0; i < kCount; ++i)
            doc.addMText("KB-12", Vector3(float(i), 0, 0), 500, 200, 60, "PC-标注文字", 0, 256, 5);
        perMText = double(heapInUse() - before) / kCount;
    }
    state.counters["bytes_per_LINE"] = perLine;
    state.counters["bytes_per_MTEXT"] = perMText;
    state.counters["sizeof_DRW_Line"] = double(sizeof(DRW_Line));
    state.counters["sizeof_DRW_MText"] = double(sizeof(DRW_MText));
}

}  // namespace

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveOnWorkers)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EzdxfSlice)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Sheets)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The program's allocator settings (src/app/main.cpp), so that the drawing threads grow their
    // heaps as they do in the program: without them every thread's arena is grown a few pages at
    // a time, each step an mprotect call that the other threads' page faults queue behind.
    zel::tuneAllocatorForWorkers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
