// Writing and reading a drawing of 1,000,000 entities (half lines, half texts) with our DXF
// library, against two baselines: the same bytes written with no formatting at all (precomputed
// strings to a file: the limit), and ezdxf writing and reading the same drawing (Debian's python,
// run once, its times reported as counters next to ours).
//
// KVTA_DXF_BENCH_ENTITIES overrides the entity count (for a quick look).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Header.h"
#include "dxfrw/DRW_Objects.h"
#include "dxfrw/DxfNullReceiver.h"
#include "dxfrw/dxfRW.h"
#include "../../support/EzdxfRounds.h"
#include "../../../tests/support/TempDir.h"

namespace {

// A value that is unset, not a number, zero or negative falls through to 1,000,000. The variable
// is read again on each call, while drawing() fixes its size at its first call, so both agree only
// while the variable stays unchanged.
size_t entityCount() {
    if (const char* n = std::getenv("KVTA_DXF_BENCH_ENTITIES"))
        if (std::atol(n) > 0)
            return static_cast<size_t>(std::atol(n));
    return 1000000;
}

const std::filesystem::path& folder() { return testsupport::programTempDir(); }

// The drawing: lines and texts in model space, as the program's sheets are made of.
class BenchDrawing : public dxfrw::DxfNullReceiver {
public:
    // Entities fill a grid of 1000 to a row, with even numbers as lines and odd ones as texts.
    // Number 2345 gives x = 345 * 12.5 = 4312.5, y = 2 * 7.25 = 14.5 and the text "KL2345". The
    // python script in BM_Ezdxf repeats these formulas, so a change here has to be made there too.
    explicit BenchDrawing(size_t count) {
        lines.reserve(count / 2);
        texts.reserve(count - count / 2);
        for (size_t i = 0; i < count; ++i) {
            const double x = static_cast<double>(i % 1000) * 12.5;
            const double y = static_cast<double>(i / 1000) * 7.25;
            if (i % 2 == 0) {
                DRW_Line l;
                l.basePoint = DRW_Coord(x, y, 0);
                l.secPoint = DRW_Coord(x + 10.0, y + 3.5, 0);
                l.layer = "PC-dim1";
                lines.push_back(l);
            } else {
                DRW_Text t;
                t.basePoint = DRW_Coord(x, y, 0);
                t.height = 2.5;
                t.text = "KL" + std::to_string(i);
                t.layer = "PC-dim1";
                t.style = "Standard";
                texts.push_back(t);
            }
        }
    }

    // The version string has to match the DRW::AC1021 passed to write(). It is the R2007 format,
    // the one the ezdxf script also asks for.
    void writeHeader(DRW_Header& h) override {
        h.addStr("$ACADVER", "AC1021", 1);
        h.addStr("$DWGCODEPAGE", "ANSI_936", 3);
    }
    void writeLayers() override {
        DRW_Layer l;
        l.name = "PC-dim1";
        l.color = 3;
        writer->writeLayer(&l);
    }
    // All lines go out before the first text, while the ezdxf script alternates the two kinds; the
    // number of entities is the same.
    void writeEntities() override {
        for (auto& l : lines)
            writer->writeLine(&l);
        for (auto& t : texts)
            writer->writeText(&t);
    }

    // Not owned. It must point to the dxfRW in use before write() is called, because the callbacks
    // above go through it. Callers set it back to null since their dxfRW is a local object.
    dxfRW* writer = nullptr;
    std::vector<DRW_Line> lines;
    std::vector<DRW_Text> texts;
};

// Counts what the reader delivers.
class Counter : public dxfrw::DxfNullReceiver {
public:
    void addLine(const DRW_Line&) override { ++count; }
    void addText(const DRW_Text&) override { ++count; }
    size_t count = 0;
};

// Built at the first call and then shared. Callers fetch it outside their timed loops, so building
// the entities is not part of a measured time.
BenchDrawing& drawing() {
    static BenchDrawing d(entityCount());
    return d;
}

const std::filesystem::path& ourFile() {
    static const std::filesystem::path f = folder() / "ours.dxf";
    return f;
}

// Writes the drawing once, for benchmarks that need the file without timing its writing.
void ensureWritten() {
    // A file left by BM_WriteOurs is reused. When a benchmark filter leaves that one out, the file
    // is made here.
    if (std::filesystem::exists(ourFile()))
        return;
    dxfRW w(ourFile().string().c_str());
    drawing().writer = &w;
    w.write(&drawing(), DRW::AC1021, false);
    drawing().writer = nullptr;
}

// Seconds of the last iteration of BM_WriteOurs and BM_ReadOurs, kept for the comparison in
// BM_Ezdxf. They stay 0 when those benchmarks did not run.
double g_ourWrite = 0.0;
double g_ourRead = 0.0;

void BM_WriteOurs(benchmark::State& state) {
    BenchDrawing& doc = drawing();
    for (auto _ : state) {
        // A clock of its own beside the library's, because BM_Ezdxf needs the plain seconds. It is
        // stopped before w is destroyed, so the destructor's time is not in g_ourWrite.
        const auto start = std::chrono::steady_clock::now();
        dxfRW w(ourFile().string().c_str());
        doc.writer = &w;
        if (!w.write(&doc, DRW::AC1021, false))
            state.SkipWithError(w.lastError().c_str());
        doc.writer = nullptr;
        g_ourWrite = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["entities"] = static_cast<double>(entityCount());
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(ourFile())) / 1e6;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * entityCount()));
}

void BM_ReadOurs(benchmark::State& state) {
    ensureWritten();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Counter c;
        dxfRW r(ourFile().string().c_str());
        // The count is checked as well, so a read that reports success but delivers too few or too
        // many entities still fails the benchmark.
        if (!r.read(&c, false) || c.count != entityCount())
            state.SkipWithError(("read failed: " + r.lastError()).c_str());
        g_ourRead = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * entityCount()));
}

// The limit: our file's bytes, already formatted, written to a file the same way (large pieces,
// flushed to the disk).
void BM_WriteLimit(benchmark::State& state) {
    ensureWritten();
    std::string bytes;
    {
        // The whole file is taken into memory before the loop, so the timed part holds writing
        // only.
        std::ifstream in(ourFile(), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        bytes = all.str();
    }
    const auto target = folder() / "limit.dxf";
    for (auto _ : state) {
        std::FILE* f = std::fopen(target.string().c_str(), "wb");
        if (!f) {
            state.SkipWithError("cannot open the file");
            break;
        }
        // Pieces of 1 MiB, the last one shortened by std::min: 2,500,000 bytes go out as
        // 1,048,576, 1,048,576 and 402,848.
        constexpr size_t kChunk = 1 << 20;
        for (size_t pos = 0; pos < bytes.size(); pos += kChunk)
            std::fwrite(bytes.data() + pos, 1, std::min(kChunk, bytes.size() - pos), f);
        // The order matters: fflush hands the stdio buffer to the system and fsync then forces it
        // to the disk. The other way round, the buffered tail would miss the sync.
        std::fflush(f);
        ::fsync(::fileno(f));
        std::fclose(f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * entityCount()));
}

// ezdxf doing the same, once: the times come from the script itself (without python's start).
void BM_Ezdxf(benchmark::State& state) {
    // The script takes the entity count and the target path as arguments and prints write seconds,
    // read seconds and count, in the order the lambda below extracts them.
    const std::string script = R"(import sys, time, ezdxf
n, path = int(sys.argv[1]), sys.argv[2]
t0 = time.perf_counter()
doc = ezdxf.new("R2007")
doc.layers.add("PC-dim1", color=3)
msp = doc.modelspace()
for i in range(n):
    x = (i % 1000) * 12.5
    y = (i // 1000) * 7.25
    if i % 2 == 0:
        msp.add_line((x, y), (x + 10.0, y + 3.5), dxfattribs={"layer": "PC-dim1"})
    else:
        msp.add_text("KL%d" % i, dxfattribs={"insert": (x, y), "height": 2.5, "layer": "PC-dim1"})
doc.saveas(path)
t1 = time.perf_counter()
del doc, msp
doc = ezdxf.readfile(path)
count = len(doc.modelspace())
t2 = time.perf_counter()
print(t1 - t0, t2 - t1, count)
)";
    const std::string scriptFile = (folder() / "ezdxf_bench.py").string();
    {
        // The inner scope closes the stream, so the script is completely on disk before python
        // starts.
        std::ofstream out(scriptFile);
        out << script;
    }
    const std::string outFile = (folder() / "ezdxf_times.txt").string();
    const std::string command = "/usr/bin/python3 " + scriptFile + " " + std::to_string(entityCount()) + " " +
                                (folder() / "ezdxf.dxf").string() + " > " + outFile + " 2>&1";
    double write = 0.0;
    double read = 0.0;
    size_t count = 0;
    // The variables are captured by reference, so the counters below show the values of the last
    // round read.
    benchsupport::runEzdxfRounds(state, command, outFile, [&](std::ifstream& in) {
        in >> write >> read >> count;
        return write + read;
    });
    state.counters["ezdxf_write_s"] = write;
    state.counters["ezdxf_read_s"] = read;
    state.counters["ours_write_s"] = g_ourWrite;
    state.counters["ours_read_s"] = g_ourRead;
    // Guards the division when our own benchmark was filtered out. With 9 s for ezdxf and 0.3 s
    // for ours the counter shows 30.
    if (g_ourWrite > 0.0)
        state.counters["write_x_faster"] = write / g_ourWrite;
    if (g_ourRead > 0.0)
        state.counters["read_x_faster"] = read / g_ourRead;
    std::printf("ezdxf: write %.2f s, read %.2f s (%zu entities); ours: write %.3f s, read %.3f s\n", write, read,
                count, g_ourWrite, g_ourRead);
}

// Benchmarks run in the order they are registered. BM_Ezdxf has to come last, because it reads the
// times that the first two leave behind.
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ezdxf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
