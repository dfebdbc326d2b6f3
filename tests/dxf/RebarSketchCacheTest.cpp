// Framed bar sketches placed again from a kept sketch against the same sketches drawn afresh at
// every corner: random bar shapes, cells, text heights and corners give the same entities, bit
// for bit and in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dxf/DXF_IO.h"
#include "dxf/RebarSketch.h"
#include "DxfEntityPrints.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarData.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Prints a number in hexadecimal form, which loses no digit: 0.5 gives "0x1p-1". Compared as text,
// 0.0 and -0.0 differ, which == would miss, and two NaNs can match, which == would refuse.
std::string bits(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", v);
    return buffer;
}

// A bar of random legs in the XY or XZ plane: mostly square to the axes, some oblique, some with
// bends, some closed like a tie.
std::shared_ptr<RebarData> randomBar(std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto bar = std::make_shared<RebarData>();
    // A radius from 0.004 up to 0.016.
    bar->assignRadius(0.004f + 0.012f * unit(rng));
    SingleLine line;
    const bool xz = unit(rng) < 0.5f;
    // Places a pair (a, b) in the plane chosen for the whole bar, with a fixed y of 0.3 in XZ or a
    // fixed z of 0.4 in XY.
    auto at = [&](float a, float b) { return xz ? Vector3(a, 0.3f, b) : Vector3(a, b, 0.4f); };
    float a = -2.0f + 4.0f * unit(rng), b = -2.0f + 4.0f * unit(rng);
    if (unit(rng) < 0.2f) {
        // A closed tie: four legs round a rectangle.
        const float w = 0.15f + 0.6f * unit(rng), h = 0.15f + 0.6f * unit(rng);
        // Five points for four legs; the last repeats the first to close the tie.
        for (auto [da, db] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}, {0.0f, 0.0f}})
            line.addPoint(at(a + da, b + db));
        bar->editShape().lines.push_back(line);
        return bar;
    }
    line.addPoint(at(a, b));
    // One to four legs: unit below 1 gives 0 to 3 after the cut to int.
    const int legs = 1 + int(unit(rng) * 4.0f);
    int axis = unit(rng) < 0.5f ? 0 : 1;
    for (int i = 0; i < legs; ++i) {
        const float length = 0.05f + 2.5f * unit(rng);
        float da = 0, db = 0;
        if (unit(rng) < 0.2f) {
            const float angle = 6.2831853f * unit(rng);
            da = length * std::cos(angle);
            db = length * std::sin(angle);
        } else {
            (axis == 0 ? da : db) = unit(rng) < 0.5f ? length : -length;
            // Square legs alternate between the two axes, so each stands at right angles to the
            // square one before it. An oblique leg leaves the turn order as it was.
            axis = 1 - axis;
        }
        a += da;
        b += db;
        // A bend needs a leg on either side, so the last point never gets one.
        const float arc = i + 1 < legs && unit(rng) < 0.25f ? 0.02f + 0.03f * unit(rng) : 0.0f;
        line.addPoint(at(a, b), arc);
    }
    bar->editShape().lines.push_back(line);
    return bar;
}

// The arguments of one placement, kept so that both ways of drawing receive exactly the same
// input. `bar` is borrowed: the list of bars has to outlive the calls.
struct Call {
    RebarData* bar = nullptr;
    Vector3 corner;
    float width = 0, height = 0;
    int sides = 0;
    std::vector<Vector3> marks;
    bool option1 = false, option2 = false;
};

}  // namespace

TEST(RebarSketchCache, PlacementsDrawWhatSketchesDrawnAfreshDraw)
{
    // A fixed seed, so a failing call number can be found again on the next run.
    std::mt19937 rng(6301);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The text height is shared by the whole program, so it is put back at the end for the tests
    // that run afterwards.
    const float savedHeight = sketchTextHeight.load();
    for (float textHeight : {0.05f, 0.035f}) {
        sketchTextHeight = textHeight;
        std::vector<std::shared_ptr<RebarData>> bars;
        for (int i = 0; i < 16; ++i)
            bars.push_back(randomBar(rng));
        std::vector<Call> calls;
        for (int i = 0; i < 900; ++i) {
            Call c;
            // The remainder guards the index: if the product rounds up to 16.0 with 16 bars, it
            // wraps to 0 instead of running past the end.
            c.bar = bars[size_t(unit(rng) * float(bars.size())) % bars.size()].get();
            if (unit(rng) < 0.5f) {
                // A table's sketch column: whole metres across, whole millimetres down.
                c.corner = Vector3(10.0f + 20.0f * float(int(unit(rng) * 12.0f)) + 4.9f,
                                   -float(int(unit(rng) * 120000.0f)) / 1000.0f, 0);
            } else {
                // Corners off any grid, and about one in ten lifted to z = 0.5, so placements are
                // not limited to the regular spacing of a table.
                c.corner = Vector3(-60.0f + 300.0f * unit(rng), -150.0f + 160.0f * unit(rng), unit(rng) < 0.9f ? 0 : 0.5f);
            }
            const size_t cell = size_t(unit(rng) * 3.0f) % 3;
            c.width = cell == 0 ? 1.4f : cell == 1 ? 1.5f : 0.6f;
            c.height = cell == 0 ? 0.2f : cell == 1 ? 0.3f : 0.08f;
            // Four bits, one for each border of the frame: 0 draws none and 15 all four.
            c.sides = int(unit(rng) * 16.0f) & 15;
            c.option1 = unit(rng) < 0.5f;
            c.option2 = unit(rng) < 0.3f;
            // Every bar from randomBar has at least two points on its line, so reading vertices[1]
            // below is within range.
            if (unit(rng) < 0.15f && !c.bar->shape.lines[0].vertices.empty()) {
                // Two marks along the bar's first leg.
                const Vector3 p = c.bar->shape.lines[0].vertices[0].position();
                const Vector3 q = c.bar->shape.lines[0].vertices[1].position();
                c.marks = {p + (q - p) * 0.25f, p + (q - p) * 0.75f};
            }
            calls.push_back(c);
        }

        DXF_IO cached, fresh;
        ASSERT_TRUE(cached.newDocument("cached.dxf", false));
        ASSERT_TRUE(fresh.newDocument("fresh.dxf", false));
        // A new cache for each text height, so no sketch drawn with one height is on hand for the
        // other.
        RebarSketchCache cache;
        for (size_t i = 0; i < calls.size(); ++i) {
            const Call& c = calls[i];
            // Starting from -1 makes a result left unset by only one of the two calls show up as a
            // difference.
            RebarSketchResult a{-1, -1}, b{-1, -1};
            cache.drawFramed(a, c.corner, c.width, c.height, c.sides, c.bar, 0, cached, c.marks, c.option1, c.option2);
            drawFramedRebarSketch(b, c.corner, c.width, c.height, c.sides, c.bar, 0, fresh, c.marks, c.option1,
                                  c.option2);
            // Checked after each call, so a failure names the first placement that differs and not
            // just the first entity.
            ASSERT_EQ(bits(a.first), bits(b.first)) << "call " << i;
            ASSERT_EQ(bits(a.second), bits(b.second)) << "call " << i;
        }
        const auto x = testsupport::entityPrints(cached), y = testsupport::entityPrints(fresh);
        ASSERT_EQ(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(x[i], y[i]) << "entity " << i;
        // Two empty documents would also be equal; this makes sure that something was drawn.
        EXPECT_GT(x.size(), calls.size());
        // Most placements came from kept sketches; the rest were drawn afresh.
        EXPECT_EQ(cache.replayed() + cache.drawnAfresh(), calls.size());
        EXPECT_GT(cache.replayed(), calls.size() / 2) << cache.drawnAfresh() << " drawn afresh";
        // With 16 bars the limit is 3 * 16 * 2 * 2 = 192: three cell sizes, the bars and the two
        // options. Corners, sides and marks must not add kept shapes, or 900 calls could pass the
        // limit.
        EXPECT_LE(cache.shapes(), 3 * bars.size() * 2 * 2);
    }
    sketchTextHeight = savedHeight;
}

TEST(RebarSketchCache, BarsWithoutALineDrawOnlyTheFrame)
{
    DXF_IO cached, fresh;
    ASSERT_TRUE(cached.newDocument("cached.dxf", false));
    ASSERT_TRUE(fresh.newDocument("fresh.dxf", false));
    RebarSketchCache cache;
    RebarData empty;
    // A line with a single point has no leg to draw, so it must be treated like a bar without
    // lines.
    RebarData single;
    single.editShape().lines.emplace_back();
    single.editShape().lines.back().addPoint(Vector3(1, 0, 0));
    // The cast gives all three list items the type RebarData*; a plain nullptr would stop the
    // compiler from deducing the list.
    for (RebarData* bar : {static_cast<RebarData*>(nullptr), &empty, &single})
        for (int piece : {0, 1, -1}) {
            RebarSketchResult a{-1, -1}, b{-1, -1};
            cache.drawFramed(a, Vector3(2, -3, 0), 1.4f, 0.2f, 15, bar, piece, cached, {}, true, false);
            drawFramedRebarSketch(b, Vector3(2, -3, 0), 1.4f, 0.2f, 15, bar, piece, fresh, {}, true, false);
            EXPECT_EQ(bits(a.first), bits(b.first));
            EXPECT_EQ(bits(a.second), bits(b.second));
        }
    // Drawing the same on both sides is not enough by itself, so the next line also fixes the
    // number: 3 bars by 3 pieces is 9 calls, each with 4 borders, 36 entities.
    EXPECT_EQ(testsupport::entityPrints(cached), testsupport::entityPrints(fresh));
    EXPECT_EQ(testsupport::entityPrints(cached).size(), 9u * 4u);  // the four borders of every call
}

// Each thread draws into documents of its own; the cache and the bars are what they share. A kept
// sketch damaged by another thread would show as a difference from the fresh drawing.
TEST(RebarSketchCache, ThreadsSharingACacheDrawWhatEachDrawsAfresh)
{
    std::mt19937 rng(6302);
    std::vector<std::shared_ptr<RebarData>> bars;
    for (int i = 0; i < 6; ++i)
        bars.push_back(randomBar(rng));
    RebarSketchCache cache;
    constexpr int kThreads = 4;
    // Sized before the threads start, and each thread writes only the slot with its own number, so
    // the lists need no lock.
    std::vector<std::vector<std::string>> cached(kThreads), fresh(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            DXF_IO a, b;
            a.newDocument("a.dxf", false);
            b.newDocument("b.dxf", false);
            for (int i = 0; i < 150; ++i) {
                // Threads start at different bars and go round the same six: thread 2 takes bar 2
                // first and reaches bar 1 at i = 5. Each bar is thus asked for by several threads.
                RebarData* bar = bars[size_t(i + t) % bars.size()].get();
                const Vector3 corner(14.9f + float(t), -0.2f * float(i) - 0.0017f * float(t), 0);
                RebarSketchResult r;
                cache.drawFramed(r, corner, 1.4f, 0.2f, 0, bar, 0, a, {}, true, false);
                // The result is passed again only because the call needs one; this test compares
                // the drawings.
                drawFramedRebarSketch(r, corner, 1.4f, 0.2f, 0, bar, 0, b, {}, true, false);
            }
            cached[size_t(t)] = testsupport::entityPrints(a);
            fresh[size_t(t)] = testsupport::entityPrints(b);
        });
    // The lists may be read only after every thread has ended.
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(cached[size_t(t)], fresh[size_t(t)]) << "thread " << t;
    EXPECT_GT(cache.replayed(), 0u);
}

// Holds the grid rounding, one value at a time and four at once, to sketchGridCellFirstForm on the
// inputs where shortcuts for rounding go wrong.
TEST(RebarSketchCache, GridCellsMatchTheTruncatingForm)
{
    std::mt19937 rng(6306);
    // The risky cases by hand. Adding 0.5 to 0.49999997 in single precision gives 1.0, so a plain
    // add and cut would return 1 instead of 0. From 8388608, which is 2^23, floats have no
    // fraction left, and 1e-40 lies below the normal range.
    std::vector<float> values = {0.0f,       -0.0f,       0.5f,        -0.5f,      1.5f,      -1.5f,
                                 2.5f,       -2.5f,       0.49999997f, -0.49999997f, 1e-40f,  -1e-40f,
                                 8388607.5f, -8388607.5f, 8388608.0f,  -8388608.0f, 8388609.0f, 1e9f,
                                 -1e9f,      std::nextafter(0.5f, 0.0f), std::nextafter(-0.5f, 0.0f)};
    std::uniform_int_distribution<uint32_t> anyBits;
    std::uniform_real_distribution<float> near(-5000.0f, 5000.0f);
    for (int i = 0; i < 200000; ++i) {
        switch (i % 4) {
        case 0: {
            // A value of any bits below 2^31 in size (infinities and NaNs take the rounding call).
            float v = std::bit_cast<float>(anyBits(rng));
            // 2e9 keeps the value under 2^31 = 2147483648, so the cell fits in 32 bits.
            if (std::isfinite(v) && std::fabs(v) < 2e9f)
                values.push_back(v);
            break;
        }
        case 1:
            values.push_back(near(rng));
            break;
        case 2: {
            // Halves and their neighbours.
            const float half = float(int(rng() % 20001) - 10000) + 0.5f;
            // Halves run from -9999.5 to 10000.5, all exact in a float. For 2.5 the two values
            // pushed next are the floats just below and just above it; `2 * half` points away from
            // zero for negative halves too.
            values.push_back(half);
            values.push_back(std::nextafter(half, 0.0f));
            values.push_back(std::nextafter(half, 2 * half));
            break;
        }
        default:
            values.push_back(float(int(rng() % 20001) - 10000));
            break;
        }
    }
    // Added by hand, since the filter on random bits above lets no infinity or NaN through.
    values.push_back(std::numeric_limits<float>::infinity());
    values.push_back(-std::numeric_limits<float>::infinity());
    values.push_back(std::numeric_limits<float>::quiet_NaN());
    for (float v : values)
        ASSERT_EQ(sketchGridCell(v), sketchGridCellFirstForm(v)) << std::hexfloat << v;
    // Four at once, lanes of every kind side by side.
    std::shuffle(values.begin(), values.end(), rng);
    // Up to three values at the end are left out, as a full group of four is read each time; they
    // were already tested singly.
    for (size_t i = 0; i + 4 <= values.size(); i += 4) {
        int32_t cells[4];
        sketchGridCells(&values[i], cells);
        for (size_t k = 0; k < 4; ++k)
            ASSERT_EQ(cells[k], sketchGridCellFirstForm(values[i + k])) << std::hexfloat << values[i + k];
    }
}
