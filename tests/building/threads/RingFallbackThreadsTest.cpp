// Members built on several workers at once pick their lifting ring or anchor from the ring
// library, and the first of them creates the fallback record. Its type must be set before the
// record is in the library, since the others read the type of every record while it appears.
// Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "beam/beamSetting2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "column/ColumnSetting2.h"
#include "stair/subStairSetting.h"

using namespace zel;

namespace {

using Resolver = std::shared_ptr<RingRebarProperty> (*)();

// Each call stands for one member with its own setting; only the library is shared.
std::shared_ptr<RingRebarProperty> beamRing()
{
    beamSetting2 setting;
    return beamSetting2::resolveRingProperty(setting);
}

std::shared_ptr<RingRebarProperty> columnRing()
{
    ColumnSetting2 setting;
    return setting.normaliseRingType();
}

std::shared_ptr<RingRebarProperty> stairRing()
{
    subStairSetting setting;
    return setting.liftingItemProperty();
}

}  // namespace

// Each kind of member on its own: a worker that created the record takes no other exclusive
// hold of the library afterwards, so a type written after publishing shows as a race.
TEST(RingFallbackThreads, FallbackRecordsAreCreatedOnceWithTheirTypes)
{
    const struct {
        Resolver resolve;
        const char* name;
    } cases[] = {{beamRing, "LDT_1"}, {columnRing, "CDT_1"}, {stairRing, "DD_1"}};
    PropertyLibrary& library = getPropertyLibrary(kPropertyRingRebar);
    for (const auto& c : cases) {
        for (int round = 0; round < 10; ++round) {
            library.clear();
            constexpr int kThreads = 8;
            std::vector<std::shared_ptr<RingRebarProperty>> picked(kThreads);
            std::atomic<int> waiting{kThreads};
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    waiting.fetch_sub(1);
                    while (waiting.load() > 0)
                        std::this_thread::yield();
                    picked[t] = c.resolve();
                });
            for (auto& thread : threads)
                thread.join();

            for (const auto& ring : picked) {
                ASSERT_TRUE(ring) << c.name;
                EXPECT_EQ(ring.get(), picked[0].get()) << c.name;
                EXPECT_EQ(ring->name, c.name);
                EXPECT_EQ(ring->type, 3) << c.name;
            }
            EXPECT_EQ(library.size(), 1u) << c.name;
        }
    }
    library.clear();
}

TEST(RingFallbackThreads, PresentRecordIsReturnedAsItIs)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyRingRebar);
    library.clear();
    const auto present = getOrCreateRingRebarProperty("LDT_1");
    ASSERT_TRUE(present);
    EXPECT_EQ(present->type, 0);
    const auto again = getOrCreateRingRebarProperty("LDT_1", 3);
    EXPECT_EQ(again.get(), present.get());
    EXPECT_EQ(again->type, 0);
    const auto created = getOrCreateRingRebarProperty("LDT_2", 2);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->type, 2);
    EXPECT_EQ(library.size(), 2u);
    library.clear();
}
