// A flight's bars in a floor plan (read back by ezdxf), its lifting capacities and its weight.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "StairSheetFixtures.h"
#include "catalogue/RingRebarProperty.h"
#include "dxf/DXF_IO.h"
#include "model/ObjectManager.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarKinds.h"

using namespace zel;
using namespace zel::stairsheet;

// Two flights go into one document, told apart afterwards by the x of their inserts. The file is
// checked through the rows read back from it, so what counts is what was saved.
TEST(StairPlanBars, EachGroupIsABlockOnItsLayerAndTheDowelBarsAreDashed)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    FlightFixture without = makeFlightFixture(FixtureFlight::Plain);
    // An empty slot must be passed over: drawing this flight still returns 0 and gives six inserts
    // instead of seven.
    without.flight->groups[subStairStair::KH].reset();
    // Taken before any drawing. The state holds owner addresses and shape points, so even a bar
    // moved and left there would show.
    const std::vector<double> before = barGroupState(*fx.flight);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "plan.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    const VORN::Matrix4 view = VORN::Matrix4::IDENTITY;
    EXPECT_EQ(fx.flight->drawBarsInPlan(nullptr, doc, view, VORN::Vector3(0, 0, 0), false, nullptr, nullptr), 0);
    // The 10000 shift keeps this flight's inserts off x "0.000", the text by which the loop below
    // sorts them.
    EXPECT_EQ(without.flight->drawBarsInPlan(nullptr, doc, view, VORN::Vector3(10000, 0, 0), false, nullptr, nullptr),
              0);
    ASSERT_TRUE(doc.save()) << doc.lastError();
    EXPECT_EQ(barGroupState(*fx.flight), before);

    std::string raw;
    const DxfRows rows = readStairDxf(path, raw);
    ASSERT_FALSE(rows.empty()) << raw;
    EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw;
    // Model-space inserts by position: the first flight's seven groups, the second's six.
    std::vector<std::string> first, second;
    std::map<std::string, std::string> layerOfBlock;
    // Of an insert row, f[0] is the space or block holding it, f[1] the inserted block, f[2] its x
    // and f[5] its layer. Rows under equal keys keep their insertion order, so the comparisons
    // below check the drawing order as well as the layers.
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it) {
        const auto& f = it->second;
        if (f[0] != "*model")
            continue;
        (f[2] == "0.000" ? first : second).push_back(f[5]);
        layerOfBlock[f[1]] = f[5];
    }
    const std::vector<std::string> layers{"楼梯销键加强筋", "楼梯边缘纵筋",   "楼梯边缘箍筋",   "楼梯上部纵筋",
                                          "楼梯上下分布筋", "楼梯边缘加强筋", "楼梯吊点加强筋"};
    EXPECT_EQ(first, layers) << raw;
    EXPECT_EQ(second, std::vector<std::string>(layers.begin() + 1, layers.end())) << raw;
    // The lines of a block carry its layer; only the dowel-hole bars are dashed.
    std::set<std::string> dashedLayers;
    int lines = 0;
    // An "ents" row stands for f[4] entities of one type, layer and linetype in block f[0], hence
    // the sum instead of a row count.
    for (auto [it, end] = rows.equal_range("ents"); it != end; ++it) {
        const auto& f = it->second;
        if (f[0] == "*model" || !layerOfBlock.count(f[0]) || f[1] != "LINE")
            continue;
        lines += std::stoi(f[4]);
        EXPECT_EQ(f[2], layerOfBlock[f[0]]);
        if (f[3] == "DASHED")
            dashedLayers.insert(f[2]);
    }
    // Without any line the layer check above would pass unseen.
    EXPECT_GT(lines, 0) << raw;
    EXPECT_EQ(dashedLayers, std::set<std::string>{"楼梯销键加强筋"}) << raw;
}

TEST(StairPlanBars, LiftingCapacitiesPerRingFromTheNamedItem)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    RebarBatch& rings = *f.group(subStairStair::LS);
    // Whatever rings the flight came with are dropped, so the four added next decide the size of
    // the result.
    rings.clear();
    for (int i = 0; i < 4; ++i)
        rings.addRebar(RebarKind::Ring);
    ASSERT_EQ(rings.copyRingRebarList().size(), 4u);
    struct Case {
        int32_t type, anchorSize;
        float radius;
        float capacity;
    };
    // An anchor gives its rated load; any other ring item 0.785 d² × 13 for d in mm.
    const Case cases[] = {{3, 1, 0.0f, 2500.0f}, {3, 8, 0.0f, 32000.0f}, {0, 0, 0.008f, 2612.48f}};
    // The last case has d = 16 mm: 0.785 × 256 × 13 = 2612.48. The anchor cases have radius 0, so
    // a load worked out from the diameter would be 0 and fail.
    for (const Case& c : cases) {
        const auto item = getOrCreateRingRebarProperty("stair capacity test item");
        // All three fields are set in every pass, so nothing of the case before remains in the
        // item.
        item->type = c.type;
        item->anchorSize = c.anchorSize;
        item->rebarRadius = c.radius;
        f.getActiveSetting()->mRingTypeName = "stair capacity test item";
        const std::vector<float> capacities = f.getLiftingCapacities();
        ASSERT_EQ(capacities.size(), 4u);
        for (float value : capacities)
            EXPECT_NEAR(value, c.capacity, 0.01f);
    }
    // No rings must give an empty list, not a list of zeros.
    rings.clear();
    EXPECT_TRUE(f.getLiftingCapacities().empty());
}

TEST(StairPlanBars, WeightIsConcreteAndOptionallyTheEightBarGroups)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    std::unique_ptr<ObjectManager> own;
    // A manager that already exists is used as it is; otherwise this one lives to the end of the
    // test.
    if (!ObjectManager::getSingletonPtr())
        own = std::make_unique<ObjectManager>();
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    ASSERT_TRUE(manager);
    // The manager may outlive this test, so both values are kept and put back at the end. The
    // checks in between are EXPECTs, which let a failing test still reach that point.
    const float density = manager->concreteDensity;
    const uint8_t withBars = manager->includeBarWeight;
    manager->concreteDensity = 2500.0f;
    manager->includeBarWeight = 0;
    // 1.2 × 2500 = 3000, the concrete share in both weight checks.
    f.concreteVolume = 1.2f;
    EXPECT_NEAR(f.getWeight(), 3000.0f, 1e-3f);
    manager->includeBarWeight = 1;
    // The expected sum is built from the groups themselves; LS is not among the slots, so ring
    // weight counted by getWeight would break the match.
    float bars = 0;
    for (int slot : {subStairStair::TPL, subStairStair::TPH, subStairStair::FTL, subStairStair::FTLT,
                     subStairStair::FTH, subStairStair::KH, subStairStair::ER, subStairStair::LP})
        if (const RebarBatch* g = f.group(slot))
            bars += g->totalRebarWeight();
    // With bars at 0 the next check could not tell the switch on from off.
    EXPECT_GT(bars, 0.0f);
    EXPECT_NEAR(f.getWeight(), 3000.0f + bars, 1e-2f);
    manager->concreteDensity = density;
    manager->includeBarWeight = withBars;
}
