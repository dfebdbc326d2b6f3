// The wall's front and back views: built-in items on the face turned away dashed on the
// back-embedded layer with "(背面)" for cable boxes and grooves, the tube label, section marks,
// and the view-extent record; read back by ezdxf.
#include <gtest/gtest.h>

#include <set>

#include "WallTestWalls.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "wall/WallBuildIn_base.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using namespace zel::walltest;

namespace {

// Draws the same wall once from the front and once from the back, each time into a temporary DXF
// that a script reads back, and compares labels, block names and layers. drawElevation does the
// drawing, saving and reading, and hands over an ElevationRun that outlives the temporary folder;
// hasInsert then searches its inserts. Items lie on opposite faces, so what is marked in one view
// must be plain in the other.
struct ElevationRun {
    std::multiset<std::string> texts;
    std::vector<std::vector<std::string>> inserts;  // model-space inserts
    std::string raw;
    // Stays false when the script fails, because readBackDxf then returns no rows.
    bool audited = false;
};

ElevationRun drawElevation(Wall_prefab3D& wall, bool front)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "elevation.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    EXPECT_TRUE(doc->newDocument(path, false));
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    doc->exportOptions->faceMarkSides = 0xF;
    wall.drawFrontBackView(doc, VORN::Vector3(10, 0, 0), front);
    // The script runs as a separate process and reads from disk, so the save must come before the
    // read-back.
    EXPECT_TRUE(doc->save());
    ElevationRun run;
    const ReadBack back = readBackDxf(path, run.raw);
    run.audited = back.count("audit") && back.find("audit")->second.at(0) == "0";
    // Both text kinds go into one set, so a check does not depend on which kind a label was drawn
    // as.
    for (const char* key : {"mtext", "text"})
        for (auto [it, end] = back.equal_range(key); it != end; ++it)
            run.texts.insert(it->second[1]);
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model")
            run.inserts.push_back(it->second);
    return run;
}

// The name needs to match only at its start, so "B_XH" also finds "B_XH1"; the layer must match
// whole.
bool hasInsert(const ElevationRun& run, const std::string& prefix, const std::string& layer)
{
    for (const auto& f : run.inserts)
        if (f[1].rfind(prefix, 0) == 0 && f[5] == layer)
            return true;
    return false;
}

}  // namespace

TEST(WallFrontBackViewTest, ItemsOnTheFaceTurnedAwayAreDashedAndMarked)
{
    auto& items = getPropertyLibrary(kPropertyWallBuildIn);
    auto box = std::dynamic_pointer_cast<WallBuildInProperty>(items.getOrCreate("XH1"));
    box->type = 0;
    auto plate = std::dynamic_pointer_cast<WallBuildInProperty>(items.getOrCreate("MJ1"));
    plate->type = 1;
    getOrCreateCableBoxProperty("XH1");

    // Built without bars, so that the single regenerate below runs after the items and the tube
    // are in place.
    auto wall = windowWall(false);
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(0.6f, 1.2f), uint8_t(0), "XH1"));
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(4.6f, 1.2f), uint8_t(0), "MJ1"));
    // The radius of 0.0125 m gives a diameter of 25 mm, hence "DN25" in the label. Its ends carry
    // 1 where the items carry 0, so the tube is marked in the back view only.
    wall->addFreeTube({4.0f, 0.5f}, 1, {4.0f, 2.0f}, 1, 0.0125f);
    wall->regenerate();
    wall->collectRebarStatistics(false);
    wall->drawingScaleB = 0.1f;
    wall->drawingScaleC = 1.6f;

    const ElevationRun front = drawElevation(*wall, true);
    EXPECT_TRUE(front.audited) << front.raw;
    EXPECT_TRUE(front.texts.count("正视图"));
    EXPECT_TRUE(front.texts.count("XH1(背面)")) << front.raw;
    EXPECT_TRUE(front.texts.count("MJ1"));  // an embedded part keeps its name on either face
    EXPECT_TRUE(front.texts.count("DN25PVC管"));
    EXPECT_TRUE(hasInsert(front, "B_XH", "PC-背面预埋"));
    EXPECT_TRUE(hasInsert(front, "dd_point", "预埋件"));
    EXPECT_TRUE(hasInsert(front, "mian_c_", "详细标注"));
    EXPECT_TRUE(hasInsert(front, "1-1", "PC-符号"));  // the section mark of the window's centre line

    // Nothing held in the cache from the front drawing may carry over into the back one.
    wall->drawingCache.clear();
    const ElevationRun back = drawElevation(*wall, false);
    EXPECT_TRUE(back.audited) << back.raw;
    EXPECT_TRUE(back.texts.count("背视图"));
    EXPECT_TRUE(back.texts.count("XH1"));
    EXPECT_FALSE(back.texts.count("XH1(背面)"));
    EXPECT_TRUE(back.texts.count("DN25PVC管(背面)"));
    EXPECT_TRUE(hasInsert(back, "B_XH", "PC-线盒"));
    EXPECT_FALSE(hasInsert(back, "1-1", "PC-符号"));  // section marks only in the front view
    // Two views are drawn by now, yet one record is expected, as high as the wall: 2.9.
    const auto records = wall->viewExtentRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].top - records[0].bottom, 2.9f, 1e-4);

    // The libraries are reached through global calls, so records left here would be visible to
    // later tests in the process.
    items.clear();
    getPropertyLibrary(kPropertyCableBox).clear();
}
