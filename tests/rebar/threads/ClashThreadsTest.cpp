// The clash check of a generated building gives the same entries whatever the number of worker
// threads (one, eight, forty: more threads than the candidate lists of old) and whatever order
// the members and bars were allocated in.
#include <gtest/gtest.h>

#include "../ClashSignature.h"
#include "TestSupport.h"
#include "foundation/StartupFolder.h"

namespace zel {
namespace {

using namespace clashtest;

class ClashThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = startupFolder;
        setStartupFolderForTesting(dir_.str());
        setRebarAvoidDistance(0.010f);
    }
    void TearDown() override { setStartupFolderForTesting(saved_); }

    std::vector<std::vector<EntryKey>> check(uint32_t shuffle, size_t workers)
    {
        BuildingSpec spec;
        spec.floors = 2;
        spec.baysX = 3;
        spec.baysZ = 2;
        spec.seed = 11;
        spec.allocationShuffle = shuffle;
        Building b = makeBuilding(spec);
        RebarConflictProcessor p;
        p.setWorkerCount(workers);
        for (int i = 0; i < 6; ++i)
            p.setTypePair(true, i);
        p.checkWithinGroup = true;
        b.queue(p);
        p.run(true, 1);
        return signature(b);
    }

    testsupport::TempDir dir_;
    std::string saved_;
};

TEST_F(ClashThreadsTest, WorkerCountAndAllocationOrderChangeNothing)
{
    const auto one = check(0, 1);
    EXPECT_GT(entryCount(one), 100u);
    EXPECT_EQ(check(0, 8), one);
    EXPECT_EQ(check(0, 40), one);
    EXPECT_EQ(check(12345, 40), one);
    EXPECT_EQ(check(777, 3), one);
}

}  // namespace
}  // namespace zel
