// The wall's end views: caption, link bolts scaled to their diameter, face marks on the side away
// from the wall, one arc for the first lifting loop, and the view-extent record; read by ezdxf.
#include <gtest/gtest.h>

#include <set>

#include "WallTestWalls.h"
#include "dxf/DXF_IO.h"
#include "rebar/RebarBatch.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using namespace zel::walltest;

TEST(WallSideViewTest, LinkBoltsFaceMarksLiftingArcAndRecord)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6, 2.9f, 0.2f};
    wall->mainSetting->createLinkBolt_left = 1;
    wall->mainSetting->leftLinkBolt_Radius = 0.01f;
    wall->addOpening(wall->clampOpening({2, 2, 3, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    wall->regenerate();
    wall->collectRebarStatistics(false);
    wall->drawingScaleB = 0.1f;
    wall->drawingScaleC = 1.6f;
    ASSERT_TRUE(wall->barGroupD && !wall->barGroupD->copyRebarList(true).empty());

    for (bool left : {true, false}) {
        wall->drawingCache.clear();
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "side.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        ASSERT_TRUE(doc->newDocument(path, false));
        const VORN::Vector2 size = wall->drawSideView(doc, VORN::Vector3(3, 4, 0), left);
        ASSERT_TRUE(doc->save());
        std::string raw;
        const ReadBack back = readBackDxf(path, raw);
        ASSERT_FALSE(back.empty()) << raw;
        EXPECT_EQ(back.find("audit")->second.at(0), "0") << raw;
        std::multiset<std::string> inserts, texts;
        for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
            if (it->second[0] == "*model") {
                inserts.insert(it->second[1]);
                if (it->second[1] == "link_bolt") {
                    EXPECT_EQ(it->second[4], "20.000");
                }
            }
        for (const char* key : {"mtext", "text"})
            for (auto [it, end] = back.equal_range(key); it != end; ++it)
                texts.insert(it->second[1]);
        EXPECT_TRUE(texts.count(left ? "左视图" : "右视图"));
        EXPECT_GT(inserts.count("link_bolt"), 0u);
        EXPECT_EQ(inserts.count(left ? "mian_hach_1" : "mian_hach_3"), 1u);
        EXPECT_EQ(inserts.count(left ? "mian_hach_3" : "mian_hach_1"), 0u);
        EXPECT_GT(size.y, 2.7f);
        const auto records = wall->viewExtentRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_FLOAT_EQ(records[0].size, 1.6f);
        // The record reaches the wall's full height: the joints are added back to the body.
        EXPECT_NEAR(records[0].top - records[0].bottom, 2.9f, 1e-4);
    }
}
