// The lifting checks over 5,300 members (beams, columns, walls, stair flights, slab panels in
// equal shares, each with its own sizes) against copying their inputs, what the run cannot avoid
// reading (sizes, capacities, bar positions); and one Word report against the bound of its
// archive: the template copied with its entries raw and the main part written once, no
// placeholder replaced.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>
#include <vector>

#include "docx/ReportDocument.h"
#include "lifting/LiftReportFields.h"
#include "lifting/LiftReports.h"
#include "../../tests/support/TempDir.h"

namespace {

using namespace zel;

// Must stay a multiple of five: the inputs are built in rounds of one member of each kind, 5300 /
// 5 = 1060 rounds, and the benchmarks report this number as the items of one iteration.
constexpr int kMembers = 5300;

struct LiftBenchInputs {
    std::vector<BeamLiftInput> beams;
    std::vector<ColumnLiftInput> columns;
    std::vector<WallLiftInput> walls;
    std::vector<StairLiftInput> stairs;
    std::vector<PlateLiftInput> plates;
};

// The static is filled by the first call and shared afterwards, so the benchmarks work on
// identical members. Callers fetch it before their timed loop, which keeps the generation out of
// the measurement.
const LiftBenchInputs& liftBenchInputs()
{
    static const LiftBenchInputs inputs = [] {
        LiftBenchInputs in;
        std::mt19937 random(109);
        std::uniform_real_distribution<float> jitter(0.9f, 1.1f);
        for (int i = 0; i < kMembers / 5; ++i) {
            // One factor per round, shared by its five members. It scales only some of the sizes;
            // the remaining positions, radii and capacities are the same in every round.
            const float k = jitter(random);
            // The values are given by position, so they depend on the order in which BeamLiftInput
            // takes them. The two offsets carry the same factor as the 1.51 and so keep their
            // proportion to it.
            in.beams.push_back({"L", 1.51f * k, 0.2f, 0.1f, 0.2416f * k, 2, true, 0, "LDT_1", {-0.91f * k, 0.91f * k},
                                0.007f, {2000, 2000}});
            ColumnLiftInput c;
            c.halfX = c.halfZ = 0.25f * k;
            c.halfY = 1.5f;
            c.volume = 0.75f * k;
            c.concreteGrade = 2;
            c.hasRingProperty = true;
            c.ringRadii = {0.007f, 0.007f};
            c.capacities = {2000, 2000};
            c.pins = {{0.01f, -0.87f}, {0.01f, 0.87f}, {0.01f, -0.87f}, {0.01f, 0.87f}};
            in.columns.push_back(c);
            WallLiftInput w;
            w.length = 2.2f * k, w.height = 2.98f, w.thickness = 0.2f, w.volume = 1.0f * k;
            w.hasRingProperty = true;
            // These points don't scale with the length, but still fit: the shortest wall is about
            // 2.2 * 0.9 = 1.98 long, so its half of 0.99 exceeds 0.66.
            w.ringPoints = {{-0.66f, 2.98f, 0}, {0.66f, 2.98f, 0}};
            w.firstRingRadius = 0.007f;
            w.capacities = {2000, 2000};
            w.boltOffsets = {{-0.6f, 0.6f, 0}, {0.6f, 0.6f, 0}, {-0.6f, 2.38f, 0}, {0.6f, 2.38f, 0}};
            w.firstBoltRadius = 0.012f;
            // Agrees with the bolt offsets above: the lower row is at 0.6 and the upper one at 0.6
            // + 1.78 = 2.38. Change them together.
            w.boltStartDistance = 0.6f, w.boltSpacing = 1.78f;
            in.walls.push_back(w);
            StairLiftInput s;
            s.profile = {{0, 0, 0}, {0, 0.2f, 0}, {0.4f, 0.2f, 0}, {3.4f, 1.5357f, 0}, {3.86f, 1.6f, 0}, {3.86f, 1.8f, 0},
                         {0, 0.3f, 0}};
            s.flightWidth = 1.83f * k, s.flightHeight = 1.68f, s.volume = 0.75f * k;
            s.pinRadii.assign(4, 0.007f);
            s.liftPointXs = {0.859f, 3.001f};
            s.hookRadii.assign(2, 0.007f);
            s.hookName = "DH_1";
            s.hasHookProperty = true;
            in.stairs.push_back(s);
            PlateLiftInput p;
            p.outline = {{-1.5f * k, 0, -1}, {1.5f * k, 0, -1}, {1.5f * k, 0, 1}, {-1.5f * k, 0, 1}};
            // Linear in the factor like the outline, whose area is 3k * 2 = 6k; 0.36k therefore
            // corresponds to a thickness of 0.06.
            p.volume = 0.36f * k;
            p.barsX.exists = p.barsZ.exists = true;
            p.barsX.firstRadius = p.barsZ.firstRadius = 0.004f;
            // Ten bars 0.2 apart, from z = -0.9 to -0.9 + 0.2 * 9 = 0.9.
            for (int b = 0; b < 10; ++b)
                p.barsX.offsets.push_back({0, 0.025f, -0.9f + 0.2f * float(b)});
            // Fifteen bars 0.2 apart, from x = -1.4 to -1.4 + 0.2 * 14 = 1.4.
            for (int b = 0; b < 15; ++b)
                p.barsZ.offsets.push_back({-1.4f + 0.2f * float(b), 0.033f, 0});
            p.hasTrussGroup = true;
            for (float z : {-0.6f, 0.0f, 0.6f}) {
                PlateLiftInput::Truss t;
                t.reference = {0, 0.02f, z};
                t.hasChords = true;
                t.topRadius = 0.005f, t.webRadius = 0.003f, t.bottomRadius = 0.004f;
                t.topFirst = {-1.4f, 0.096f, z}, t.bottomFirst = {-1.4f, 0.025f, z - 0.035f};
                t.secondBottomFirst = {-1.4f, 0.025f, z + 0.035f};
                t.bottomVertexY = {0.025f, 0.025f};
                // The distance between the two bottom chords, which lie 0.035 to either side of
                // the truss's z.
                t.width = 0.07f;
                p.trusses.push_back(t);
            }
            // The z values of ±0.6 are those of the two outer trusses; the middle one at z = 0 has
            // no lift point.
            p.trussLiftPoints = {{-0.9f, 0.06f, -0.6f}, {-0.9f, 0.06f, 0.6f}, {0.9f, 0.06f, -0.6f}, {0.9f, 0.06f, 0.6f}};
            in.plates.push_back(p);
        }
        return in;
    }();
    return inputs;
}

void BM_Lift_ComputeAll(benchmark::State& state)
{
    const LiftBenchInputs& in = liftBenchInputs();
    const LiftCheckSettings settings;
    // Each member gets a new check object, so its construction and destruction are timed along
    // with the check. Adding up the results and handing the sum to DoNotOptimize keeps the
    // compiler from dropping them.
    for (auto _ : state) {
        int32_t sum = 0;
        for (const auto& b : in.beams)
            sum += liftverify_beam().compute(b, settings);
        for (const auto& c : in.columns)
            sum += liftverify_column().compute(c, settings);
        for (const auto& w : in.walls)
            sum += liftverify_wall().compute(w, settings);
        for (const auto& s : in.stairs)
            sum += liftverify_substair().compute(s, settings);
        for (const auto& p : in.plates)
            sum += liftverify_plate().compute(p, settings);
        benchmark::DoNotOptimize(sum);
    }
    // The same item count as in BM_Lift_InputReads, so the two items-per-second rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kMembers);
}

// The baseline: each member's inputs copied once, as the gather step reads them.
void BM_Lift_InputReads(benchmark::State& state)
{
    const LiftBenchInputs& in = liftBenchInputs();
    for (auto _ : state) {
        // The copy is made and destroyed within the iteration, so allocating and freeing its
        // vectors counts towards the baseline.
        LiftBenchInputs copy = in;
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

std::string liftBenchTemplate()
{
    return (std::filesystem::path(KVTA_SOURCE_DIR) / "resource" / "docx" / "BeamLift.docx").string();
}

// Both report benchmarks write to this one name, overwrite it on each iteration and delete it at
// the end, so they rely on running one after the other.
std::string liftBenchOutput()
{
    return (testsupport::programTempDir() / "kvta-lift-bench.docx").string();
}

void BM_Lift_Report(benchmark::State& state)
{
    docx::ReportDocument templ;
    // The template is opened once, outside the timing. If that fails, the benchmark is marked as
    // failed with the document's own message and returns before its loop.
    if (!templ.open(liftBenchTemplate())) {
        state.SkipWithError(templ.lastError().c_str());
        return;
    }
    // The record has to hold a liftverify_beam before the next line, since std::get throws when
    // another alternative is active. The check runs once here, so the loop times only the report.
    LiftCheckRecord record = liftverify_beam{};
    std::get<liftverify_beam>(record).compute(liftBenchInputs().beams.front(), LiftCheckSettings{});
    const std::string out = liftBenchOutput();
    for (auto _ : state) {
        // New on each iteration, so the values don't pile up from one report to the next.
        docx::ReportValueList values;
        toReportValues(record, values);
        docx::ReportDocument report;
        // Each report starts from a new copy, because the replacement works on the document
        // itself; templ keeps its placeholders for the next iteration.
        report.copyFrom(templ);
        report.replacePlaceholders(values);
        benchmark::DoNotOptimize(report.saveAs(out));
    }
    std::filesystem::remove(out);
}

// The bound: the same archive copied and its main part written, nothing replaced.
void BM_Lift_ZipCopyBound(benchmark::State& state)
{
    docx::ReportDocument templ;
    if (!templ.open(liftBenchTemplate())) {
        state.SkipWithError(templ.lastError().c_str());
        return;
    }
    const std::string out = liftBenchOutput();
    // The same steps as the loop of BM_Lift_Report without toReportValues and replacePlaceholders,
    // so the difference between the two times is the cost of filling in the values. Keep the two
    // loops alike otherwise.
    for (auto _ : state) {
        docx::ReportDocument report;
        report.copyFrom(templ);
        benchmark::DoNotOptimize(report.saveAs(out));
    }
    std::filesystem::remove(out);
}

}  // namespace

// Read in pairs: the checks against the input copy, then the report against the archive copy.
BENCHMARK(BM_Lift_ComputeAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lift_InputReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lift_Report)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lift_ZipCopyBound)->Unit(benchmark::kMillisecond);
// Defines main, so it has to stand outside the namespace.
BENCHMARK_MAIN();
