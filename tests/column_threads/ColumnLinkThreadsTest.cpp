// The column link pass on the worker pool: a floor's columns link at the same time, each writing
// its own bars and those of the column above; the result is the one a single thread gives.
#include <gtest/gtest.h>

#include "../column_bars/ColumnStackFixture.h"
#include "building/ColumnLinkPass.h"
#include "runtime/ThreadPool.h"

namespace zel {
namespace {

using testing::ColumnStack;
using testing::liveBars;

constexpr int kFloors = 8;
constexpr int kPerFloor = 20;

// 8 floors of 20 columns; odd floors have a smaller section, so the bars below crank, and
// thinner bars, so the sleeves above are enlarged.
struct Building : ColumnStack {
    std::vector<std::shared_ptr<Column2>> columns;
    Building() : ColumnStack(kFloors)
    {
        detail("Z400", 0.4f, 0.4f, 0.009f, 0.008f);
        for (int f = 0; f < kFloors; ++f)
            for (int i = 0; i < kPerFloor; ++i)
                columns.push_back(column(f, float(i % 5) * 1.5f, float(i / 5) * 1.5f, f % 2 ? "Z400" : "Z600"));
        for (int f = kFloors; f-- > 0;)
            for (int i = 0; i < kPerFloor; ++i) verticalBars(*columns[size_t(f * kPerFloor + i)]);
    }
};

std::vector<float> fingerprint(const Building& b)
{
    std::vector<float> out;
    for (const auto& c : b.columns)
        for (RebarBatch* g : {c->verticalCornerBars, c->verticalBSideBars, c->verticalHSideBars, c->verticalAddedBars})
            for (const auto& bar : liveBars(g)) {
                out.push_back(bar->offset.x);
                out.push_back(bar->offset.y);
                out.push_back(bar->offset.z);
                out.push_back(bar->radius);
                out.push_back(bar->startPlateRadius);
                for (const auto& line : bar->shape.lines)
                    for (const auto& v : line.vertices) {
                        out.push_back(v.x);
                        out.push_back(v.y);
                        out.push_back(v.z);
                    }
            }
    return out;
}

TEST(ColumnLinkThreads, EightFloorsOfTwentyColumnsLinkOnTheWorkers)
{
    std::vector<float> expected;
    {
        Building serial;
        EXPECT_EQ(runColumnLinkPass(serial.manager.currentBuilding().floors, nullptr), kFloors * kPerFloor);
        expected = fingerprint(serial);
    }
    Building parallel;
    {
        ThreadPool pool(4);
        EXPECT_EQ(runColumnLinkPass(parallel.manager.currentBuilding().floors, &pool), kFloors * kPerFloor);
    }
    EXPECT_EQ(fingerprint(parallel), expected);
    for (const auto& c : parallel.columns) EXPECT_EQ(c->barLinkDirty, 0);
    // Cranked bars below every smaller column: added erection bars exist.
    EXPECT_FALSE(liveBars(parallel.columns.front()->verticalAddedBars).empty());
}

}  // namespace
}  // namespace zel
