// Category transfer between a new reference drawing, a floor's drawing and the archive drawing.
#include <gtest/gtest.h>

#include "ReferenceFixtures.h"
#include "floor/CategoryTransfer.h"
#include "recognition/TextBatch.h"

using namespace reftest;
using zel::CategoryTransfer;
using zel::TextBatch;

namespace {

// One set of the drawings a transfer works on, plus the flag it raises. The transfer is built
// around the objects in this struct and the tests read archived back from here, so a Drawings has
// to stay alive and in place while its CategoryTransfer is used.
struct Drawings {
    std::shared_ptr<FloorLayer> floor = makeFloor();
    StrReferenceGraph source, archive;
    bool archived = false;
    StrReferenceGraph& floorDrawing() { return *floor->mainReferenceDrawing; }
    CategoryTransfer transfer() { return CategoryTransfer{*floor, source, archive, archived}; }
};

// A std::map walks its keys in sorted order, so the names come out sorted whatever the filing
// order, and an expected list has to be written sorted too.
std::vector<std::string> layerNames(const std::map<std::string, std::vector<std::shared_ptr<BaseObject>>>& map)
{
    std::vector<std::string> out;
    for (const auto& [name, items] : map) out.push_back(name);
    return out;
}

}  // namespace

TEST(ReferenceTransferTest, EntitiesWithAndWithoutArchiving)
{
    for (bool archiveOld : {false, true}) {
        SCOPED_TRACE(archiveOld);
        Drawings d;
        auto oldHole = item(rect(0, 0, 1, 1));
        auto oldWall = item(rect(5, 5, 6, 6));
        // One old layer holds a hole and a wall line: archiving the holes takes the whole layer.
        file(d.floorDrawing(), 2, "HOLE-OLD", oldHole);
        // The wall shares the layer HOLE-OLD but belongs to category 4, while the transfer below
        // handles category 2. This gives a layer whose items span two categories.
        d.floorDrawing().objectLists[4].push_back(oldWall);
        d.floorDrawing().entityLayerMap["HOLE-OLD"].push_back(oldWall);
        auto newHole = item(rect(2, 2, 3, 3));
        file(d.source, 2, "HOLE-NEW", newHole);

        CategoryTransfer t = d.transfer();
        t.transferEntities(d.source.objectLists[2], d.floorDrawing().entityCategory(2), d.archive.entityCategory(2),
                           archiveOld);

        const auto& floorList = d.floorDrawing().objectLists[2];
        if (archiveOld) {
            // The size is asserted first, because indexing an empty vector on the next line would
            // be undefined.
            ASSERT_EQ(floorList.size(), 1u);
            EXPECT_EQ(floorList[0], newHole);
            EXPECT_EQ(layerNames(d.floorDrawing().entityLayerMap), std::vector<std::string>{"HOLE-NEW"});
            // The wall stays in its category although its layer left the layer map.
            EXPECT_EQ(d.floorDrawing().objectLists[4].size(), 1u);
            ASSERT_EQ(d.archive.objectLists[2].size(), 1u);
            EXPECT_EQ(d.archive.objectLists[2][0], oldHole);
            // Just the hole is filed in the archive's layer; the wall is not carried along.
            // Indexing with a missing name inserts an empty list, so a lost layer fails the
            // comparison instead of crashing.
            EXPECT_EQ(d.archive.entityLayerMap["HOLE-OLD"], std::vector<std::shared_ptr<BaseObject>>{oldHole});
            EXPECT_TRUE(d.archived);
        } else {
            ASSERT_EQ(floorList.size(), 2u);
            EXPECT_EQ(floorList[0], oldHole);
            EXPECT_EQ(floorList[1], newHole);
            // The layer map sorts HOLE-NEW before HOLE-OLD, whereas the category list keeps the
            // old hole first and appends the new one.
            EXPECT_EQ(layerNames(d.floorDrawing().entityLayerMap), (std::vector<std::string>{"HOLE-NEW", "HOLE-OLD"}));
            EXPECT_TRUE(d.archive.objectLists[2].empty());
            EXPECT_TRUE(d.archive.entityLayerMap.empty());
            EXPECT_FALSE(d.archived);
        }
        // New entities become children of the floor.
        EXPECT_TRUE(d.floor->hasChild(newHole.get()));
    }
}

TEST(ReferenceTransferTest, ItemOfNoLayerIsFiledUnderTheEmptyName)
{
    Drawings d;
    auto stray = item(rect(0, 0, 1, 1));
    d.source.objectLists[5].push_back(stray);  // in the category, on no layer
    auto old = item(rect(3, 3, 4, 4));
    d.floorDrawing().objectLists[5].push_back(old);  // also on no layer
    CategoryTransfer t = d.transfer();
    t.transferEntities(d.source.objectLists[5], d.floorDrawing().entityCategory(5), d.archive.entityCategory(5), true);
    EXPECT_EQ(d.archive.entityLayerMap[""], std::vector<std::shared_ptr<BaseObject>>{old});
    // Both items use the same unnamed entry of the floor's map. The old one has to leave it in the
    // same transfer that files the new one, so the entry ends up with stray alone.
    EXPECT_EQ(d.floorDrawing().entityLayerMap[""], std::vector<std::shared_ptr<BaseObject>>{stray});
    EXPECT_TRUE(d.archived);
}

TEST(ReferenceTransferTest, TextsAlwaysArchiveButAnEmptyListSetsNothing)
{
    // The archived flag is expected exactly when the floor had an old text to move. transferTexts
    // takes no archiving argument, so the content of the floor's list decides.
    struct Case {
        bool oldText;
        bool archived;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        Drawings d;
        auto fresh = TextBatch::create();
        d.source.textCategories[4].push_back(fresh);
        d.source.textLayerMap["SLAB-NAME"].push_back(fresh);
        std::shared_ptr<TextBatch> old;
        if (c.oldText) {
            old = TextBatch::create();
            d.floorDrawing().textCategories[4].push_back(old);
            d.floorDrawing().textLayerMap["NAMES"].push_back(old);
        }
        CategoryTransfer t = d.transfer();
        t.transferTexts(d.source.textCategories[4], d.floorDrawing().textCategories[4], d.archive.textCategories[4]);
        EXPECT_EQ(d.archived, c.archived);
        ASSERT_EQ(d.floorDrawing().textCategories[4].size(), 1u);
        EXPECT_EQ(d.floorDrawing().textCategories[4][0], fresh);
        // count() looks the name up without inserting it, which operator[] would do. The old layer
        // name has to be gone from the map, not merely left with an empty list.
        EXPECT_EQ(d.floorDrawing().textLayerMap.count("NAMES"), 0u);
        EXPECT_EQ(d.floorDrawing().textLayerMap["SLAB-NAME"].size(), 1u);
        EXPECT_EQ(d.archive.textCategories[4].size(), c.oldText ? 1u : 0u);
        EXPECT_EQ(d.archive.textLayerMap.count("NAMES"), c.oldText ? 1u : 0u);
    }
}

TEST(ReferenceTransferTest, LayerNameIsTheFirstLayerInNameOrder)
{
    StrReferenceGraph drawing;
    auto shared = item(rect(0, 0, 1, 1));
    // B is filed before A on purpose: the answer "A" then comes from name order and not from the
    // order of insertion.
    drawing.entityLayerMap["B"].push_back(shared);
    drawing.entityLayerMap["A"].push_back(shared);
    drawing.entityLayerMap["C"].push_back(item(rect(0, 0, 1, 1)));
    EXPECT_EQ(StrReferenceGraph::layerNameOf(drawing, shared.get()), "A");
    auto text = TextBatch::create();
    drawing.textLayerMap["T"].push_back(text);
    // The same lookup also covers the text layers, so a text batch needs no separate call.
    EXPECT_EQ(StrReferenceGraph::layerNameOf(drawing, text.get()), "T");
    auto elsewhere = item(rect(0, 0, 1, 1));
    EXPECT_EQ(StrReferenceGraph::layerNameOf(drawing, elsewhere.get()), "");
}

TEST(ReferenceTransferTest, FadedDisplayColours)
{
    // c + (g - c) x fade with g = 0.299 r + 0.587 g + 0.114 b.
    StrReferenceGraph drawing;
    drawing.categoryColours[5] = {1, 0, 0};
    drawing.categoryColours[6] = {0.2f, 0.4f, 1.0f};
    auto box = item(rect(0, 0, 1, 1));
    drawing.objectLists[5].push_back(box);
    drawing.fadeFactor = 0.8f;
    drawing.refreshDisplay();
    // Pure red has g = 0.299, so at fade 0.8 its red channel falls from 1 to 0.4392 and its green
    // channel rises from 0 to 0.2392.
    EXPECT_NEAR(drawing.displayColours[5][0], 1 + (0.299f - 1) * 0.8f, 1e-6f);
    EXPECT_NEAR(drawing.displayColours[5][1], 0.299f * 0.8f, 1e-6f);
    // For this colour g = 0.0598 + 0.2348 + 0.114 = 0.4086, which takes the blue channel from 1
    // down to about 0.527.
    const float g = 0.299f * 0.2f + 0.587f * 0.4f + 0.114f;
    EXPECT_NEAR(drawing.displayColours[6][2], 1 + (g - 1) * 0.8f, 1e-6f);
    // refreshDisplay also hands the faded colour on to the items of the category.
    EXPECT_NEAR(box->customColour[0], drawing.displayColours[5][0], 1e-6f);
    drawing.fadeFactor = 0;
    drawing.refreshDisplay();
    // With fade 0 the added term is zero, so the colours can be compared exactly, without a
    // tolerance.
    EXPECT_EQ(drawing.displayColours[6], drawing.categoryColours[6]);
}
