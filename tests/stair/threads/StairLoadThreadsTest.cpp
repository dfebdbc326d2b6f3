// Stairs read on worker threads, as the floors that hold them load in parallel: each load uses
// pools of its own, so two stairs read at once give what each gives alone.
#include <gtest/gtest.h>

#include <thread>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"

using namespace zel;

namespace {

std::string stairRecord(int flights, int pieces)
{
    auto stair = makeObject<Stair>();
    stairSetting s = stair->getSetting();
    s.flightCount = flights;
    s.cutFlightNum = pieces;
    EXPECT_TRUE(s.setTotalHeight(1.5f * float(flights)));
    stair->applySetting(s);
    ArchiveWriter w;
    stair->save(w);
    return w.bytes();
}

void takeFileIds(BaseObject& o)
{
    o.runtimeId = o.fileId;
    for (const auto& c : o.getChildren())
        takeFileIds(*c);
}

std::string reload(const std::string& bytes)
{
    auto stair = makeObject<Stair>();
    // A stair that already has parts reuses them through its pools.
    stairSetting s = stair->getSetting();
    EXPECT_TRUE(s.setTotalHeight(3.0f));
    stair->applySetting(s);
    for (int round = 0; round < 20; ++round) {
        Loader l(bytes);
        EXPECT_TRUE(stair->load(l, kArchiveVersion));
    }
    takeFileIds(*stair);
    ArchiveWriter w;
    stair->save(w);
    return w.bytes();
}

}  // namespace

TEST(StairLoadThreads, TwoStairsLoadAtOnce)
{
    const std::string a = stairRecord(3, 2), b = stairRecord(2, 3);
    const std::string aloneA = reload(a), aloneB = reload(b);
    std::string gotA, gotB;
    std::thread first([&] { gotA = reload(a); });
    std::thread second([&] { gotB = reload(b); });
    first.join();
    second.join();
    EXPECT_EQ(gotA, aloneA);
    EXPECT_EQ(gotB, aloneB);
}
