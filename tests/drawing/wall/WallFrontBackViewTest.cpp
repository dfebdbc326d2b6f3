// The wall's front and back views: built-in items on the face turned away dashed on the
// back-embedded layer with "(背面)" for cable boxes and grooves, the tube label, section marks,
// and the view-extent record; read back by ezdxf.
#include <gtest/gtest.h>

#include <set>
#include <string>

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

// What one drawn view gives after reading back, copied out of the ReadBack so that the tests can
// query it by text, block and layer. audited stays false unless the audit row is there and reads
// "0".
struct ElevationRun {
    std::multiset<std::string> texts;
    std::vector<std::vector<std::string>> inserts;  // model-space inserts
    std::string raw;
    bool audited = false;
};

// Draws one face into a document of its own, saves it and reads it back. It uses EXPECT
// throughout, since gtest's ASSERT macros cannot be used in a function that returns a value; after
// a failure the run still comes back, with raw for the message.
ElevationRun drawElevation(Wall_prefab3D& wall, bool front)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "elevation.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    EXPECT_TRUE(doc->newDocument(path, false));
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    doc->exportOptions->wallSides = 0xF;
    wall.drawFrontBackView(doc, VORN::Vector3(10, 0, 0), front);
    EXPECT_TRUE(doc->save());
    ElevationRun run;
    const ReadBack back = readBackDxf(path, run.raw);
    // The count is tested first because find would return end() on a reading without an audit row.
    run.audited = back.count("audit") && back.find("audit")->second.at(0) == "0";
    // Labels may be written as either entity, so both kinds go into one set and the tests need not
    // know which was used.
    for (const char* key : {"mtext", "text"})
        for (auto [it, end] = back.equal_range(key); it != end; ++it)
            run.texts.insert(it->second[1]);
    // Inserts nested in other blocks are left out, so hasInsert answers only for what stands
    // directly in model space.
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model")
            run.inserts.push_back(it->second);
    return run;
}

// True if a block whose name begins with prefix is inserted on exactly this layer. rfind with
// position 0 can match only at the start, so "B_XH" finds any longer name that continues it.
bool hasInsert(const ElevationRun& run, const std::string& prefix, const std::string& layer)
{
    for (const auto& f : run.inserts)
        if (f[1].rfind(prefix, 0) == 0 && f[5] == layer)
            return true;
    return false;
}

}  // namespace

// Draws the same wall from both sides. The box and the plate are on face 0 and the tube on face 1,
// so the box carries the mark in the front view and the tube in the back view.
TEST(WallFrontBackViewTest, ItemsOnTheFaceTurnedAwayAreDashedAndMarked)
{
    auto& items = getPropertyLibrary(kPropertyWallBuildIn);
    auto box = std::dynamic_pointer_cast<WallBuildInProperty>(items.getOrCreate("XH1"));
    box->type = 0;
    auto plate = std::dynamic_pointer_cast<WallBuildInProperty>(items.getOrCreate("MJ1"));
    plate->type = 1;
    getOrCreateCableBoxProperty("XH1");

    auto wall = windowWall(false);
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(0.6f, 1.2f), uint8_t(0), "XH1"));
    wall->buildIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(4.6f, 1.2f), uint8_t(0), "MJ1"));
    // Twice 0.0125 m is 25 mm, the 25 in the label "DN25PVC管" expected below.
    wall->addFreeTube({4.0f, 0.5f}, 1, {4.0f, 2.0f}, 1, 0.0125f);
    wall->regenerate();
    // Runs after regenerate, so the statistics are taken from the wall with its items and tube in
    // place.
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

    // The extent records go with the cache, so the single record expected below is the back view's
    // own.
    wall->drawingCache.clear();
    const ElevationRun back = drawElevation(*wall, false);
    EXPECT_TRUE(back.audited) << back.raw;
    EXPECT_TRUE(back.texts.count("背视图"));
    // count compares whole strings: "XH1(背面)" would not satisfy this line, and the next one rules
    // it out separately.
    EXPECT_TRUE(back.texts.count("XH1"));
    EXPECT_FALSE(back.texts.count("XH1(背面)"));
    EXPECT_TRUE(back.texts.count("DN25PVC管(背面)"));
    EXPECT_TRUE(hasInsert(back, "B_XH", "PC-线盒"));
    EXPECT_FALSE(hasInsert(back, "1-1", "PC-符号"));  // section marks only in the front view
    const auto records = wall->viewExtentRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].top - records[0].bottom, 2.9f, 1e-4);

    items.clear();
    getPropertyLibrary(kPropertyCableBox).clear();
}

// What one catalogue item adds to the front view, by property type and face: the new inserts and
// closed polylines (block or layer, layer, line type) against the view without it, and its label.
TEST(WallFrontBackViewTest, BuiltInItemsByTypeAndFace)
{
    // One record for each type, named "T" and its number; the label search below relies on that
    // first letter.
    auto& items = getPropertyLibrary(kPropertyWallBuildIn);
    for (int32_t type = 0; type <= 7; ++type) {
        auto record = std::dynamic_pointer_cast<WallBuildInProperty>(items.getOrCreate("T" + std::to_string(type)));
        record->type = type;
        record->lineFlags = 0;
    }
    getOrCreateCableBoxProperty("T0");

    auto wall = windowWall(false);
    // Done once, before any item is placed. The cases then change only buildIns and redraw.
    wall->collectRebarStatistics(false);
    wall->drawingScaleB = 0.1f;
    wall->drawingScaleC = 1.6f;

    using Entities = std::multiset<std::string>;
    // Draws the front view with whatever buildIns holds at the call and returns its entities as
    // strings. A multiset keeps repeats, which the subtraction below needs. label may be null, as
    // for the view without items.
    const auto entitiesOf = [&](std::string* label) {
        wall->drawingCache.clear();
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "item.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        EXPECT_TRUE(doc->newDocument(path, false));
        wall->drawFrontBackView(doc, VORN::Vector3(10, 0, 0), true);
        EXPECT_TRUE(doc->save());
        std::string raw;
        const ReadBack back = readBackDxf(path, raw);
        EXPECT_EQ(back.count("audit"), 1u) << raw;
        Entities out;
        for (auto [it, end] = back.equal_range("insert"); it != end; ++it) {
            std::string block = it->second[1];
            // Cut to the common prefix, so that the table can name the block whatever follows it.
            if (block.rfind("B_XH", 0) == 0)
                block = "B_XH";
            // The view's own blocks, named anew on every run, are the same with and without the item.
            if (block.find_first_not_of("0123456789abcdef") == std::string::npos)
                continue;
            // Gives, for example, "insert B_XH PC-线盒 BYLAYER", the form used in the table. Nested
            // inserts count here too, unlike in drawElevation.
            out.insert("insert " + block + " " + it->second[5] + " " + it->second[6]);
        }
        // Only polylines flagged "1", the closed ones, are compared.
        for (auto [it, end] = back.equal_range("polyline"); it != end; ++it)
            if (it->second[3] == "1")
                out.insert("polyline " + it->second[1] + " " + it->second[2]);
        // Without a matching text the label stays empty and the case fails on its comparison.
        if (label)
            for (auto [it, end] = back.equal_range("mtext"); it != end; ++it)
                if (it->second[1].rfind("T", 0) == 0)
                    *label = it->second[1];
        return out;
    };
    wall->buildIns.clear();
    const Entities without = entitiesOf(nullptr);

    struct Case {
        int32_t type;
        // The face the item sits on, not the view: the view drawn is the front one in every case.
        bool front;
        const char* added;
        const char* label;
    };
    // Types 0, 4 and 6 are tried on both faces and change layer, line type and label when turned
    // away. Types 1 and 7 give the same result on either face.
    const Case cases[] = {
        {0, true, "insert B_XH PC-线盒 BYLAYER", "T0"},
        {0, false, "insert B_XH PC-背面预埋 DASHED", "T0(背面)"},
        {1, true, "insert dd_point 预埋件 BYLAYER", "T1"},
        {1, false, "insert dd_point 预埋件 BYLAYER", "T1"},
        {2, false, "insert mj_CircleHole 预埋件 BYLAYER", "T2"},
        {3, false, "insert mj_RectHole 预埋件 BYLAYER", "T3"},
        {4, true, "polyline 预埋件 BYLAYER", "T4"},
        {4, false, "polyline PC-背面预埋 DASHED", "T4(背面)"},
        {5, false, "polyline PC-背面预埋 DASHED", "T5(背面)"},
        {6, true, "polyline 预埋件 BYLAYER", "T6"},
        {6, false, "polyline PC-背面预埋 DASHED", "T6(背面)"},
        {7, true, "insert wbt_LinkHolder 预埋件 DASHED", "T7"},
        {7, false, "insert wbt_LinkHolder 预埋件 DASHED", "T7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.front ? " front" : " back"));
        // Assigning the whole vector replaces the previous case's item, so each drawing has
        // exactly one.
        wall->buildIns = {std::make_shared<WallBuildIn_base>(VORN::Vector2(4.6f, 1.2f), uint8_t(c.front ? 1 : 0),
                                                             "T" + std::to_string(c.type))};
        std::string label;
        Entities with = entitiesOf(&label);
        // Takes the plain view away one entity at a time. Erasing by iterator removes a single
        // copy: with three equal strings against two, one remains as the item's own, whereas
        // erasing by value would drop all three.
        for (const std::string& e : without) {
            auto it = with.find(e);
            if (it != with.end())
                with.erase(it);
        }
        // Compares the whole remainder, so a second entity added by the item fails the case as
        // well as a wrong one.
        EXPECT_EQ(with, Entities{c.added});
        EXPECT_EQ(label, c.label);
    }
    wall->buildIns.clear();
    items.clear();
    getPropertyLibrary(kPropertyCableBox).clear();
}
