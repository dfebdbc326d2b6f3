// The boundary search over the members of the current floor.
#include <algorithm>

#include "DrawFixture.h"
#include "commands/Command_SearchBoundery.h"

using namespace zel;
using drawtest::DrawTest;

using drawtest::Extent;
using drawtest::extentOf;

TEST_F(DrawTest, BoundaryAroundAPointInABay)
{
    addTwoBays();
    Command_SearchBoundery search;
    search.searchBoundaries({VORN::Vector2(1.5f, 2.0f)});
    ASSERT_EQ(search.boundaries.size(), 1u);
    EXPECT_EQ(search.boundaries[0].size(), 4u);
    const Extent e = extentOf(search.boundaries[0]);
    EXPECT_NEAR(e.minX, 0.3f, 1e-4f);
    EXPECT_NEAR(e.maxX, 2.85f, 1e-4f);
    EXPECT_NEAR(e.minZ, 0.3f, 1e-4f);
    EXPECT_NEAR(e.maxZ, 3.7f, 1e-4f);
    EXPECT_TRUE(printedLevel("共搜索到 1 个符合要求的边界", kConsoleHint));
}

TEST_F(DrawTest, BoundarySeedsThatFindNothingOrRepeat)
{
    addTwoBays();
    struct Case {
        const char* name;
        std::vector<VORN::Vector2> seeds;
        size_t found;
    };
    const Case cases[] = {
        {"inside a beam", {{3.0f, 2.0f}}, 0},
        {"outside the frame", {{8.0f, 2.0f}}, 0},
        {"two seeds in one bay", {{1.0f, 1.0f}, {2.0f, 3.0f}}, 1},
        {"one seed per bay", {{1.0f, 1.0f}, {4.0f, 1.0f}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console.lines.clear();
        Command_SearchBoundery search;
        search.searchBoundaries(c.seeds);
        EXPECT_EQ(search.boundaries.size(), c.found);
        if (c.found == 0)
            EXPECT_TRUE(printedLevel("共搜索到 0 个符合要求的边界，请重新尝试", kConsoleError));
    }
}

TEST_F(DrawTest, BoundaryClosesSmallGapsOnly)
{
    // Four walls around 0..4 by 0..3, each end stopping `gap` short of the next wall's face.
    for (float gap : {0.015f, 0.05f}) {
        SCOPED_TRACE(gap);
        freshFloor();
        const float t = 0.2f;
        addMember(2, 0, 0, 4 - t - gap, t);
        addMember(2, 4 - t, 0, 4, 3 - t - gap);
        addMember(2, t + gap, 3 - t, 4, 3);
        addMember(2, 0, t + gap, t, 3);
        Command_SearchBoundery search;
        search.searchBoundaries({VORN::Vector2(2.0f, 1.5f)});
        EXPECT_EQ(search.boundaries.size(), gap < 0.02f ? 1u : 0u);
    }
}

TEST_F(DrawTest, BoundaryAroundAColumnHasTwoCyclesAndIsNotTaken)
{
    addTwoBays();
    addMember(1, 1.2f, 1.7f, 1.6f, 2.1f);
    Command_SearchBoundery search;
    search.searchBoundaries({VORN::Vector2(0.8f, 1.0f)});
    EXPECT_TRUE(search.boundaries.empty());
    search.requiredCycleCount = 2;
    search.searchBoundaries({VORN::Vector2(0.8f, 1.0f)});
    EXPECT_EQ(search.boundaries.size(), 2u);  // the bay and the column's hole
    // A click inside the column finds nothing.
    search.searchBoundaries({VORN::Vector2(1.4f, 1.9f)});
    EXPECT_TRUE(search.boundaries.empty());
}

TEST_F(DrawTest, BoundaryIgnoresHiddenRecords)
{
    addTwoBays();
    // Hiding the middle beam joins the bays.
    floor->search->results[3].back()->hidden = true;
    Command_SearchBoundery search;
    search.searchBoundaries({VORN::Vector2(1.0f, 1.0f)});
    ASSERT_EQ(search.boundaries.size(), 1u);
    EXPECT_NEAR(extentOf(search.boundaries[0]).maxX, 5.7f, 1e-4f);
}

TEST_F(DrawTest, BoundaryStartSwitchesSnappingOffAndEndRestoresIt)
{
    addTwoBays();
    host.snap = 0x400 | 0x800 | 0x1;
    Command_SearchBoundery search;
    search.onInput("searchboundery");
    EXPECT_EQ(search.step, 0);
    EXPECT_EQ(host.snap & 0xC00, 0u);
    EXPECT_NE(host.appended.find("  < 抓点 ： 关闭 >  "), std::string::npos);
    EXPECT_NE(host.appended.find("  < 正交 ： 关 >  "), std::string::npos);
    host.cursor = VORN::Vector3(8, 0, 2);  // outside: the click finds nothing and the run waits
    search.onClick();
    EXPECT_EQ(search.step, 0);
    host.cursor = VORN::Vector3(4, 0, 2);
    search.onClick();
    EXPECT_EQ(search.step, -1);
    EXPECT_EQ(search.boundaries.size(), 1u);
    EXPECT_EQ(host.snap, 0x400u | 0x800u | 0x1u);
}

TEST_F(DrawTest, BoundarySearchRefusesWithoutACurrentFloor)
{
    floor->displayFlags &= ~BaseObject::kDrawable;
    Command_SearchBoundery search;
    search.onInput("searchboundery");
    EXPECT_EQ(search.step, -1);
    EXPECT_TRUE(printed("请切换到模型阶段/识别(搜索)完成阶段，并确保在相应楼层的时候进行此操作。"));
}

namespace {

// A view that ends at x = 3.5: the edges of the right bay's far beam lie beyond it.
class NarrowViewHost : public cmdtest::RecordingHost {
public:
    bool isOutsideView(const VORN::Vector3& p) const override { return p.x > 3.5f; }
};

class NarrowViewTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        manager->clear();
        manager.reset();
        manager = std::make_unique<zel::CommandManager>(&narrow);
        manager->hotkeyPath = (folder.path() / "resource" / "hotkey.txt").string();
        manager->registerCommands();
    }
    NarrowViewHost narrow;
};

}  // namespace

TEST_F(NarrowViewTest, EdgesWithBothEndsOutsideTheViewAreLeftOut)
{
    addTwoBays();
    Command_SearchBoundery search;
    search.searchBoundaries({VORN::Vector2(1.0f, 1.0f), VORN::Vector2(4.0f, 1.0f)});
    // The right bay lost its far side, the beam whose ends both lie beyond the view (the frame
    // beams that reach into the view keep their long edges): only the left bay is closed.
    ASSERT_EQ(search.boundaries.size(), 1u);
    EXPECT_NEAR(extentOf(search.boundaries[0]).maxX, 2.85f, 1e-4f);
}
