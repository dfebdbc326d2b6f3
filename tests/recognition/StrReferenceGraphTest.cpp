#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

using namespace zel;
using testsupport::toHex;

namespace {

std::string saved(const StrReferenceGraph& drawing)
{
    ArchiveWriter writer;
    drawing.save(writer);
    return writer.bytes();
}

StrReferenceGraph::Range rect(float x0, float z0, float x1, float z1)
{
    StrReferenceGraph::Range r;
    r.min[0] = x0;
    r.min[2] = z0;
    r.max[0] = x1;
    r.max[2] = z1;
    return r;
}

bool sameRanges(const std::vector<StrReferenceGraph::Range>& a, const std::vector<StrReferenceGraph::Range>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (a[i].min[k] != b[i].min[k] || a[i].max[k] != b[i].max[k])
                return false;
    return true;
}

// An id list holding the given ids.
void idList(ArchiveWriter& w, std::initializer_list<int32_t> ids)
{
    w.writeInt(static_cast<int64_t>(ids.size()));
    for (int32_t id : ids)
        w.writeInt(id);
}

void rangeList(ArchiveWriter& w, std::initializer_list<StrReferenceGraph::Range> ranges)
{
    w.writeInt(static_cast<int64_t>(ranges.size()));
    for (const auto& r : ranges) {
        for (float f : r.min)
            w.writeFloat(f);
        for (float f : r.max)
            w.writeFloat(f);
    }
}

}  // namespace

TEST(StrReferenceGraph, NewDrawingBlock)
{
    StrReferenceGraph drawing;
    drawing.runtimeId = 5;
    std::string expected = "00 05 00 10 " + toHex("[ReferenceGraph]") + " 00 00";
    for (int i = 0; i < 31 + 5; ++i)  // category lists, range kinds 0-4
        expected += " 00";
    expected += " 00 00 00 00 00";  // path, fade factor, range kinds 5 and 6, slab-outline switch
    EXPECT_EQ(toHex(saved(drawing)), expected);
}

TEST(StrReferenceGraph, SaveLoadSaveKeepsEverythingItHolds)
{
    StrReferenceGraph source;
    source.uniqueId = 0x1234567800000100;
    source.entityLayers = {"墙", "AXIS", "0"};
    source.textLayers = {"TEXT"};
    source.sourcePath = "/home/u/结构.dxf";
    source.fadeFactor = 0.8f;
    source.onlyPlateOutline = true;
    source.ranges[0] = {rect(0, 0, 1, 2), rect(-1.5f, -2, 3, 4)};
    source.ranges[6] = {rect(5, 6, 7, 8)};
    const std::string bytes = saved(source);
    // The fade factor is the varint of its bit pattern 1061997773.
    EXPECT_NE(toHex(bytes).find("8D B3 E6 F4 07"), std::string::npos);

    StrReferenceGraph copy;
    Loader loader(bytes);
    copy.load(loader, 516);
    EXPECT_TRUE(loader.atEnd());
    EXPECT_EQ(copy.fileId, source.runtimeId);
    EXPECT_EQ(copy.uniqueId, source.uniqueId);
    EXPECT_EQ(copy.entityLayers, source.entityLayers);
    EXPECT_EQ(copy.textLayers, source.textLayers);
    EXPECT_EQ(copy.sourcePath, source.sourcePath);
    EXPECT_EQ(copy.fadeFactor, 0.8f);
    EXPECT_TRUE(copy.onlyPlateOutline);
    for (int kind = 0; kind < StrReferenceGraph::kRangeKindCount; ++kind)
        EXPECT_TRUE(sameRanges(copy.ranges[kind], source.ranges[kind])) << kind;
    // Only the running id is the copy's own.
    copy.runtimeId = copy.fileId;
    EXPECT_EQ(toHex(saved(copy)), toHex(bytes));
}

TEST(StrReferenceGraph, OtherTagLeavesTheDrawingAlone)
{
    ArchiveWriter w;
    w.writeInt(3);
    w.writeInt(0);
    w.writeString("[Other]");
    w.writeInt(1);
    StrReferenceGraph drawing;
    drawing.sourcePath = "kept";
    Loader loader(w.bytes());
    drawing.load(loader, 516);
    EXPECT_EQ(drawing.sourcePath, "kept");
    int32_t next = 0;
    loader.readIntOrThrow(next);
    EXPECT_EQ(next, 1);
}

TEST(StrReferenceGraph, CategoryIdsOfUnknownEntitiesAreDropped)
{
    ArchiveWriter w;
    w.writeInt(1);
    w.writeInt(0);
    w.writeString("[ReferenceGraph]");
    w.writeInt(0);
    w.writeInt(0);
    for (int i = 0; i < 31; ++i)
        idList(w, {i, i + 100});
    for (int i = 0; i < 5; ++i)
        rangeList(w, {});
    w.writeString("");
    w.writeFloat(0.0f);
    rangeList(w, {});
    rangeList(w, {});
    w.writeBool(false);
    StrReferenceGraph drawing;
    Loader loader(w.bytes());
    drawing.load(loader, 516);
    EXPECT_TRUE(loader.atEnd());
}

TEST(StrReferenceGraph, CurrentLayoutFollowsTheVersion)
{
    // Version 371: no range kinds 5 and 6, no slab-outline switch.
    ArchiveWriter w;
    w.writeInt(1);
    w.writeInt(0);
    w.writeString("[ReferenceGraph]");
    w.writeInt(1);
    w.writeString("L");
    w.writeInt(0);
    w.writeInt(0);
    for (int i = 0; i < 31; ++i)
        idList(w, {});
    for (int i = 0; i < 5; ++i)
        rangeList(w, {rect(0, 0, 1, static_cast<float>(i))});
    w.writeString("p");
    w.writeFloat(0.5f);
    StrReferenceGraph drawing;
    drawing.ranges[5] = {rect(9, 9, 9, 9)};
    drawing.onlyPlateOutline = true;
    Loader loader(w.bytes());
    drawing.load(loader, 371);
    EXPECT_TRUE(loader.atEnd());
    EXPECT_EQ(drawing.entityLayers, (std::set<std::string>{"L"}));
    EXPECT_EQ(drawing.ranges[4].size(), 1u);
    EXPECT_EQ(drawing.ranges[4][0].max[2], 4.0f);
    EXPECT_EQ(drawing.ranges[5].size(), 1u);
    EXPECT_TRUE(drawing.onlyPlateOutline);
}

TEST(StrReferenceGraph, OldLayoutOf370)
{
    ArchiveWriter w;
    w.writeInt(1);
    w.writeInt(0);  // unique id (from 258)
    w.writeString("[ReferenceGraph]");
    w.writeInt(0);  // entity layers
    w.writeInt(0);  // text layers (from 184)
    for (int i = 0; i < 5; ++i)
        idList(w, {});                 // categories 0, 1, 2, 4, 7
    idList(w, {});                     // 5
    idList(w, {}), idList(w, {});      // 8, 9
    idList(w, {});                     // 3
    w.writeString("old.dxf");          // source path
    idList(w, {}), idList(w, {});      // 13, text 1
    for (int i = 0; i < 4; ++i)
        idList(w, {});                 // 14, text 2, 15, text 3
    idList(w, {});                     // text 4
    idList(w, {});                     // text 0
    idList(w, {});                     // 6
    idList(w, {}), idList(w, {});      // 16, 17
    idList(w, {});                     // 18
    idList(w, {}), idList(w, {});      // 19, 20
    for (int i = 0; i < 4; ++i)
        idList(w, {});                 // 21, 22, 24, text 5
    w.writeBool(false);                // shown
    w.writeFloat(0.8f);                // fade factor
    rangeList(w, {rect(1, 1, 2, 2)});  // range kind 0
    idList(w, {});                     // 23
    for (int i = 1; i <= 4; ++i)
        rangeList(w, {rect(0, 0, static_cast<float>(i), 1)});
    w.writeInt(63);  // behind the block

    StrReferenceGraph drawing;
    drawing.ranges[6] = {rect(7, 7, 7, 7)};
    drawing.onlyPlateOutline = true;
    Loader loader(w.bytes());
    drawing.load(loader, 370);
    int32_t next = 0;
    loader.readIntOrThrow(next);
    EXPECT_EQ(next, 63);
    EXPECT_EQ(drawing.sourcePath, "old.dxf");
    EXPECT_FALSE(drawing.shown);
    EXPECT_EQ(drawing.fadeFactor, 0.8f);
    EXPECT_TRUE(sameRanges(drawing.ranges[0], {rect(1, 1, 2, 2)}));
    EXPECT_TRUE(sameRanges(drawing.ranges[3], {rect(0, 0, 3, 1)}));
    EXPECT_EQ(drawing.ranges[6].size(), 1u);  // old layouts leave kinds 5 and 6 alone
    EXPECT_TRUE(drawing.onlyPlateOutline);
}

TEST(StrReferenceGraph, OldLayoutOf100EndsAfterTenNamedLists)
{
    ArchiveWriter w;
    w.writeString("[ReferenceGraph]");  // no ids before 225
    w.writeInt(0);                       // entity layers; no text layers before 184
    for (int i = 0; i < 5; ++i)
        idList(w, {});
    for (int i = 0; i < 10; ++i) {
        w.writeString("name");
        idList(w, {static_cast<int32_t>(i)});
    }
    w.writeInt(63);
    StrReferenceGraph drawing;
    drawing.ranges[2] = {rect(1, 1, 1, 1)};
    drawing.sourcePath = "kept";
    Loader loader(w.bytes());
    drawing.load(loader, 100);
    int32_t next = 0;
    loader.readIntOrThrow(next);
    EXPECT_EQ(next, 63);
    EXPECT_TRUE(drawing.ranges[2].empty());  // replaced by what the block holds: nothing
    EXPECT_EQ(drawing.sourcePath, "kept");
}

// A drawing with line work on two layers, a text group, and categories naming them.
StrReferenceGraph drawingWithContent()
{
    StrReferenceGraph g;
    for (const char* layer : {"梁", "COLU"}) {
        auto shape = std::make_shared<Shape3D>();
        shape->outline = std::make_shared<MultiLine>();
        SingleLine l;
        l.addPoint(VORN::Vector3(0, 0.5f, 0));
        l.addPoint(VORN::Vector3(2, 0, -1));
        shape->outline->lines.push_back(l);
        g.entityLayerMap[layer].push_back(shape);
        g.entityLayers.insert(layer);
    }
    auto batch = TextBatch::create();
    auto element = batch->addText();
    element->setTextUtf8("KL1(2) 300x600");
    element->position = VORN::Vector3(1, 2, 0);
    g.textLayerMap["TEXT"].push_back(batch);
    g.textLayers.insert("TEXT");
    g.objectLists[1].push_back(g.entityLayerMap["梁"].front());
    g.objectLists[0].push_back(g.entityLayerMap["COLU"].front());
    g.objectLists[2].push_back(g.entityLayerMap["COLU"].front());
    g.textCategories[1].push_back(batch);
    g.sourcePath = "plan.dxf";
    return g;
}

TEST(StrReferenceGraph, LayersWithEntitiesAndTextsRoundTrip)
{
    const StrReferenceGraph source = drawingWithContent();
    const std::string bytes = saved(source);
    StrReferenceGraph copy;
    Loader loader(bytes);
    copy.load(loader, 516);
    EXPECT_TRUE(loader.atEnd());
    ASSERT_EQ(copy.entityLayerMap.size(), 2u);
    ASSERT_EQ(copy.textLayerMap.size(), 1u);
    auto* beam = dynamic_cast<Shape3D*>(copy.entityLayerMap["梁"].front().get());
    ASSERT_NE(beam, nullptr);
    ASSERT_EQ(beam->outline->lines.size(), 1u);
    EXPECT_FLOAT_EQ(beam->outline->lines[0].vertices[1].x, 2);
    EXPECT_FLOAT_EQ(beam->outline->lines[0].vertices[0].y, 0);  // laid into the drawing plane
    ASSERT_EQ(copy.objectLists[1].size(), 1u);
    EXPECT_EQ(copy.objectLists[1].front(), copy.entityLayerMap["梁"].front());
    EXPECT_EQ(copy.objectLists[2].front(), copy.entityLayerMap["COLU"].front());
    ASSERT_EQ(copy.textCategories[1].size(), 1u);
    EXPECT_EQ(copy.textCategories[1].front(), copy.textLayerMap["TEXT"].front());
    auto elements = copy.textLayerMap["TEXT"].front()->snapshot();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->text.asUTF8(), "KL1(2) 300x600");
    // Categorised entities take their category's colour and cannot be picked; the beam layer
    // colour is pure yellow at fade 0.
    EXPECT_FALSE(copy.objectLists[1].front()->isPickEnabled());

    // Every cut-off prefix behind the tag is damage, never a crash.
    const size_t tagEnd = bytes.find("[ReferenceGraph]") + 16;
    for (size_t cut = tagEnd; cut < bytes.size(); ++cut) {
        StrReferenceGraph drawing;
        Loader short_(bytes.substr(0, cut));
        EXPECT_THROW(drawing.load(short_, 516), LoaderError) << "cut at " << cut;
    }
}

TEST(StrReferenceGraph, CategoriesNameOnlyItemsTheLayersWrite)
{
    StrReferenceGraph source = drawingWithContent();
    source.textCategories[2] = {source.textCategories[1].front()};
    const std::string clean = saved(source);
    // Category entries outside every layer, and empty places: the block holds no record for
    // them, so it names none of them either.
    auto stray = std::make_shared<Shape3D>();
    stray->outline = std::make_shared<MultiLine>();
    source.objectLists[1].insert(source.objectLists[1].begin(), stray);
    source.objectLists[3] = {stray, nullptr};
    source.textCategories[1].push_back(TextBatch::create());
    source.textCategories[2].insert(source.textCategories[2].begin(), nullptr);
    const std::string bytes = saved(source);
    EXPECT_EQ(toHex(bytes), toHex(clean));

    StrReferenceGraph copy;
    Loader loader(bytes);
    copy.load(loader, 516);
    EXPECT_TRUE(loader.atEnd());
    ASSERT_EQ(copy.objectLists[1].size(), 1u);
    EXPECT_EQ(copy.objectLists[1].front(), copy.entityLayerMap["梁"].front());
    EXPECT_TRUE(copy.objectLists[3].empty());
    ASSERT_EQ(copy.textCategories[2].size(), 1u);
    EXPECT_EQ(copy.textCategories[2].front(), copy.textLayerMap["TEXT"].front());
}

TEST(StrReferenceGraph, DisplayColoursFadeTowardsGreyAndClearEmptiesEverything)
{
    StrReferenceGraph g = drawingWithContent();
    for (float fade : {0.0f, 1.0f, 0.8f}) {
        g.fadeFactor = fade;
        g.refreshDisplay();
        const auto& c = g.displayColours[1];
        const float luma = 0.299f + 0.587f;
        EXPECT_NEAR(c[0], 1 + (luma - 1) * fade, 1e-6) << fade;
        EXPECT_NEAR(c[2], 0 + luma * fade, 1e-6) << fade;
    }
    const VORN::Aabb box = g.boundingBox();
    EXPECT_FALSE(box.isNull());
    EXPECT_NEAR(box.getMaximum().x, 2, 1e-6);
    g.clear();
    EXPECT_TRUE(g.entityLayerMap.empty());
    EXPECT_TRUE(g.textLayerMap.empty());
    EXPECT_TRUE(g.objectLists[1].empty());
    EXPECT_TRUE(g.boundingBox().isNull());
}

TEST(StrReferenceGraph, ShortBlockBehindTheTagRaises)
{
    StrReferenceGraph source;
    source.runtimeId = 5;
    source.entityLayers = {"A"};
    source.ranges[1] = {rect(0, 0, 1, 1)};
    source.sourcePath = "x";
    const std::string bytes = saved(source);
    const size_t tagEnd = 1 + 2 + 17;  // flag, two one-byte ids, tag string
    ASSERT_LT(source.runtimeId, 64u);
    for (size_t cut = tagEnd; cut < bytes.size(); ++cut) {
        StrReferenceGraph drawing;
        Loader loader(bytes.substr(0, cut));
        EXPECT_THROW(drawing.load(loader, 516), LoaderError) << "cut at " << cut;
    }
    Loader noIds(bytes.substr(0, 1));
    StrReferenceGraph drawing;
    EXPECT_THROW(drawing.load(noIds, 516), LoaderError);
}
