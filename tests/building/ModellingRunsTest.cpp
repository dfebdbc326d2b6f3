// The modelling stages' checks and checkpoints, the verification run's matching and report
// lines, and the clash check and marks.
#include <gtest/gtest.h>

#include "building/Verification.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"

using namespace zel;
using VORN::Vector3;

namespace {

class StageKindShape : public Shape3D {
public:
    explicit StageKindShape(uint32_t f) : flag(f) {}
    const uint32_t& getTypeFlag() const override { return flag; }
    uint32_t flag;
};

}  // namespace

TEST(ModellingStages, PrerequisiteText)
{
    ObjectManager m;
    m.reset();
    EXPECT_EQ(m.recognitionPrerequisites(), "柱层或墙层，梁层，楼层，尚未指定");
    m.currentBuilding().addFloor(1);
    m.currentBuilding().addFloor(1);
    EXPECT_EQ(m.recognitionPrerequisites(),
              "柱层或墙层，梁层，尚未指定列表中第0项的参考点尚未指定列表中第1项的参考点尚未指定");
    m.referenceGraphs[0]->objectLists[4].push_back(std::make_shared<StageKindShape>(0x1));
    m.referenceGraphs[0]->objectLists[1].push_back(std::make_shared<StageKindShape>(0x1));
    auto& f0 = static_cast<FloorLayer&>(*m.currentBuilding().floors[0]);
    auto& f1 = static_cast<FloorLayer&>(*m.currentBuilding().floors[1]);
    f0.basePointProvisional = f1.basePointProvisional = true;
    f0.drawingRangeSet = true;
    EXPECT_EQ(m.recognitionPrerequisites(), "列表中第1项的图纸范围，尚未指定");

    // Missing prerequisites stop the stage before anything changes.
    std::string shown;
    int phase = 0;
    m.showErrorBox = [&](const std::string& t, const std::string& caption) {
        shown = t;
        EXPECT_EQ(caption, "错误");
    };
    m.switchPhase = [&](int p) { phase = p; };
    m.runRecognitionStage();
    EXPECT_EQ(shown, "列表中第1项的图纸范围，尚未指定");
    EXPECT_EQ(phase, 1);
    m.clear();
}

TEST(ModellingStages, CheckpointIsWrittenBeforeComponentsAreRemoved)
{
    for (int stage : {1, 2}) {
        ObjectManager m;
        m.reset();
        auto floor = m.currentBuilding().addFloor(1);
        floor->basePointProvisional = true;
        floor->drawingRangeSet = true;
        m.referenceGraphs[0]->objectLists[0].push_back(std::make_shared<StageKindShape>(0x1));
        m.referenceGraphs[0]->objectLists[1].push_back(std::make_shared<StageKindShape>(0x1));
        auto beam = makeObject<StageKindShape>(0x200);
        auto locked = makeObject<StageKindShape>(0x200);
        locked->stateFlags |= BaseObject::kLocked;
        floor->addChild(beam);
        floor->addChild(locked);
        std::string path;
        bool liveAtCheckpoint = false;
        m.saveCheckpoint = [&](const std::string& p) {
            path = p;
            liveAtCheckpoint = !beam->isRemoved();
        };
        if (stage == 1)
            m.runRecognitionStage();
        else
            m.runModelGenerationStage(nullptr);
        EXPECT_NE(path.find("stage" + std::to_string(stage) + ".kvtx"), std::string::npos);
        EXPECT_TRUE(liveAtCheckpoint) << stage;
        EXPECT_TRUE(beam->isRemoved()) << stage;
        EXPECT_FALSE(locked->isRemoved()) << stage;
        EXPECT_FALSE(m.busy);
        m.clear();
    }
}

TEST(Verification, ProjectWithoutFloorsIsLoggedAndTheBatchGoesOn)
{
    ObjectManager m;
    m.reset();
    std::vector<std::string> lines;
    int next = 0;
    m.logVerification = [&](const std::string& l) { lines.push_back(l); };
    m.openNextVerificationFile = [&] { ++next; };
    m.startVerification();
    EXPECT_EQ(next, 1);
    EXPECT_EQ(m.batchState, 10);
    ASSERT_EQ(lines.size(), 1u);
    m.clear();
}

TEST(Verification, RunOverAStoredFloorReportsAndSavesTheCopy)
{
    ObjectManager m;
    m.reset();
    auto floor = m.currentBuilding().addFloor(2);
    floor->basePointProvisional = true;
    std::vector<std::string> lines;
    int saved = -1;
    m.logVerification = [&](const std::string& l) { lines.push_back(l); };
    m.saveVerifiedCopy = [&](int b) { saved = b; };
    m.startVerification();
    ASSERT_EQ(m.buildings.size(), 2u);
    EXPECT_EQ(m.buildings[1]->floors.size(), 1u);
    EXPECT_EQ(static_cast<FloorLayer&>(*m.buildings[1]->floors[0]).storeyCount, 2);
    EXPECT_EQ(saved, 1);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "验证结果：");
    EXPECT_EQ(lines[1], "板 ： 共比较 0 组，其中 不一致 0 ，未找到 0");
    EXPECT_EQ(lines[2], "梁 ： 共比较 0 组，其中 不一致 0 ，未找到 0");
    EXPECT_EQ(lines[4], std::string(67, '-'));
    EXPECT_FALSE(m.busy);
    m.clear();
}

TEST(Verification, NearestMatchTakesTheFirstExactCentre)
{
    StageKindShape a(0x200), b(0x200), c(0x200);
    const MatchBox box{Vector3(0, 0, 0), Vector3(1, 1, 1), nullptr};
    // b lies nearer than a but a passes the exact-centre test first... a is within 0.01.
    std::vector<MatchBox> candidates{{Vector3(0.5f, 0, 0), Vector3(1, 1, 1), &c},
                                     {Vector3(0.005f, 0, 0), Vector3(1, 1, 1), &a},
                                     {Vector3(0, 0, 0), Vector3(1, 1, 1), &b}};
    EXPECT_EQ(findNearestMatch(box, candidates), &a);
    candidates.erase(candidates.begin() + 1, candidates.end());
    candidates.push_back({Vector3(0.2f, 0, 0), Vector3(1, 1, 1), &b});
    EXPECT_EQ(findNearestMatch(box, candidates), &b);
    candidates = {{Vector3(3, 0, 0), Vector3(1, 1, 1), &c}};
    EXPECT_EQ(findNearestMatch(box, candidates), nullptr);
}

TEST(Verification, ComparisonLinesBreakAfterTenMismatchedNames)
{
    auto floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<StageKindShape>> keep;
    std::vector<BaseObject*> twelve;
    for (int i = 1; i <= 12; ++i) {
        keep.push_back(makeObject<StageKindShape>(0x100000));
        keep.back()->name = "P" + std::to_string(i);
        floor->addChild(keep.back());
        twelve.push_back(keep.back().get());
    }
    std::vector<std::string> lines;
    auto log = [&](const std::string& l) { lines.push_back(l); };
    appendComparisonLines("板 ： ", twelve, twelve, {}, log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "板 ： 共比较 12 组，其中 不一致 12 ，未找到 12");
    EXPECT_EQ(lines[1], "     不一致：P1  P2  P3  P4  P5  P6  P7  P8  P9  P10\n             P11  P12");
    EXPECT_EQ(lines[2], "     未找到：P1  P2  P3  P4  P5  P6  P7  P8  P9  P10  P11  P12");
}

TEST(ClashMarks, OneCrossPerPairAndDeletedPartners)
{
    auto barA = std::make_shared<int>(1), barB = std::make_shared<int>(2);
    auto gone = std::make_shared<int>(3);
    std::weak_ptr<const void> goneLink = gone;
    gone.reset();
    ClashPointMap map;
    collectClashPoints(map, barA.get(), {{barB, {1, 0, 1}}});
    collectClashPoints(map, barB.get(), {{barA, {9, 9, 9}}});  // the same clash recorded on B
    collectClashPoints(map, barA.get(), {{goneLink, {2, 0, 2}}});
    ASSERT_EQ(map.size(), 2u);
    const auto positions = clashMarkPositions(map);
    ASSERT_EQ(positions.size(), 8u);
    bool found = false;
    for (const auto& p : positions) found = found || p == Vector3(1.025f, 0, 1.025f);
    EXPECT_TRUE(found);
    EXPECT_TRUE(clashMarkPositions({}).empty());
}

TEST(ClashCheck, ThreeFloorsRunTheProcessorThreeTimesFirstOnlyOnce)
{
    ObjectManager m;
    m.reset();
    for (int i = 0; i < 3; ++i) m.currentBuilding().addFloor(1);
    std::vector<bool> firsts;
    int reports = 0;
    m.runClashCheck = [&](BaseObject&, bool first, int, bool, bool) { firsts.push_back(first); };
    m.reportClashes = [&] { ++reports; };
    m.checkBuildingClashes(true, true, true, nullptr);
    EXPECT_EQ(firsts, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(reports, 1);
    m.clear();
}
