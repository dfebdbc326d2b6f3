/*
 * Exercises Wall2D from its default state through colouring, saving, loading, copying and
 * labelling. The record tests share one filled wall from sample(): they save it, load the bytes
 * whole or with the tail cut off, and compare the fields. The cuts rely on the record ending with
 * the thickness and the kind, followed by attrA, attrB and attrC. The label test instead builds
 * bare walls with a single line and follows one label through creation, removal and hiding.
 */
#include <gtest/gtest.h>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "layout/BoundProcessor.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRecordText.h"
#include "render/TextElement.h"
#include "wall/Wall2D.h"

using namespace zel;

namespace {

// Takes channels on the 0 to 255 scale and returns fractions, so 211 becomes about 0.827.
Colour3 rgb(float r, float g, float b)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f};
}

// The three attributes get different values, one of them negative, so a swapped field or a lost
// sign shows up after loading or copying.
std::shared_ptr<Wall2D> sample()
{
    auto wall = std::dynamic_pointer_cast<Wall2D>(makeObjectByType(Wall2D::kTypeFlag));
    EXPECT_TRUE(wall);
    wall->outline = std::make_shared<MultiLine>();
    wall->outline->addPoint({1, 0, 2});
    wall->outline->addPoint({4, 0, 2});
    wall->thickness = 0.2f;
    wall->setWallKind(3);
    wall->attrA = 7;
    wall->attrB = -1;
    wall->attrC = 300;
    return wall;
}

}  // namespace

TEST(Wall2DTest, KindSetsColourClassAndColour)
{
    auto wall = makeObject<Wall2D>();
    // These are the values a wall has before any kind is set. The low four bits of lineStyle hold
    // the colour class, and the mask keeps the other bits out of the comparison.
    EXPECT_EQ(wall->layerIndex, 5);
    EXPECT_EQ(wall->colourFlags, 1u);
    EXPECT_EQ(wall->lineStyle & 0xF, 10);
    struct Case {
        int kind;
        int colourClass;
        Colour3 detailed, plain;
    };
    // Kind 3 has the same colour with and without the detail flag; for the other kinds the two
    // colours differ.
    const Case cases[] = {{0, 10, rgb(211, 59, 122), rgb(121, 39, 85)},
                          {1, 10, rgb(145, 59, 122), rgb(84, 39, 85)},
                          {2, 8, rgb(235, 172, 209), rgb(153, 108, 159)},
                          {3, 8, rgb(235, 172, 209), rgb(235, 172, 209)}};
    for (const Case& c : cases) {
        // The flag goes up before the kind changes, so setWallKind has to pick the detailed
        // colour. Dropping the flag afterwards must recolour the wall without the kind being set
        // again.
        wall->setDetailFlag(1);
        wall->setWallKind(c.kind);
        EXPECT_EQ(wall->lineStyle & 0xF, c.colourClass) << c.kind;
        EXPECT_EQ(wall->customColour, c.detailed) << c.kind;
        wall->setDetailFlag(0);
        EXPECT_EQ(wall->customColour, c.plain) << c.kind;
    }
}

TEST(Wall2DTest, RecordRoundTripsThroughTheFactory)
{
    auto wall = sample();
    const std::string bytes = saveObjectToString(*wall);
    auto copy = std::dynamic_pointer_cast<Wall2D>(makeObjectByType(Wall2D::kTypeFlag));
    loadObjectFromString(*copy, bytes);
    EXPECT_EQ(copy->wallKind, 3);
    // A new wall starts with class 10, so 8 can only come from the loaded kind 3.
    EXPECT_EQ(copy->lineStyle & 0xF, 8);  // applied on load
    EXPECT_FLOAT_EQ(copy->thickness, 0.2f);
    EXPECT_EQ(copy->attrA, 7);
    EXPECT_EQ(copy->attrB, -1);
    EXPECT_EQ(copy->attrC, 300);
    ASSERT_TRUE(copy->outline);
    EXPECT_EQ(copy->outline->lines.at(0).vertices.size(), 2u);
    // The comparison is byte for byte, so the ids are made equal first; a remaining difference
    // then points at a field that was not restored.
    copy->runtimeId = wall->runtimeId;  // the process's own running id
    EXPECT_EQ(saveObjectToString(*copy), bytes);
}

namespace {
// Bytes an int or a float takes in the archive.
size_t sizeOfInt(int32_t v)
{
    ArchiveWriter w;
    // A new writer may already hold bytes, so the size is the growth and not the total.
    const size_t base = w.bytes().size();
    w.writeInt(v);
    return w.bytes().size() - base;
}
size_t sizeOfFloat(float v)
{
    ArchiveWriter w;
    const size_t base = w.bytes().size();
    w.writeFloat(v);
    return w.bytes().size() - base;
}
}  // namespace

TEST(Wall2DTest, RecordEndingBeforeAnAttributeKeepsTheRestAndSaysSo)
{
    auto wall = sample();
    ArchiveWriter w;
    wall->save(w);
    const std::string bytes = w.bytes();
    // Each size is measured with the very value saved, so the cut lands on a field boundary even
    // if the encoded length depends on the value.
    const size_t a = sizeOfInt(7), b = sizeOfInt(-1), c = sizeOfInt(300);
    struct Case {
        size_t drop;
        int32_t attrA, attrB;
    };
    // Dropping b + c, for example, leaves attrA in the record: it loads as 7 while attrB and attrC
    // keep their old value.
    const Case cases[] = {{a + b + c, 42, 42}, {b + c, 7, 42}, {c, 7, -1}};
    for (const Case& k : cases) {
        auto copy = makeObject<Wall2D>();
        // 42 is none of the saved values, so finding it after the load means the field was left
        // alone.
        copy->attrA = copy->attrB = copy->attrC = 42;
        Loader l(bytes.substr(0, bytes.size() - k.drop));
        EXPECT_FALSE(copy->load(l, 516)) << k.drop;
        EXPECT_EQ(copy->wallKind, 3);
        EXPECT_EQ(copy->attrA, k.attrA);
        EXPECT_EQ(copy->attrB, k.attrB);
        EXPECT_EQ(copy->attrC, 42);
    }
}

TEST(Wall2DTest, MissingThicknessOrKindIsALoaderError)
{
    auto wall = sample();
    ArchiveWriter w;
    wall->save(w);
    const std::string bytes = w.bytes();
    const size_t attrs = sizeOfInt(7) + sizeOfInt(-1) + sizeOfInt(300);
    const size_t last = attrs + sizeOfInt(3) + sizeOfFloat(0.2f);
    // Starts one byte into the fields before the attributes and ends with both gone, so a half-cut
    // value must throw too. Cutting exactly attrs bytes would only make load return false.
    for (size_t drop = attrs + 1; drop <= last; ++drop) {
        auto copy = makeObject<Wall2D>();
        Loader l(bytes.substr(0, bytes.size() - drop));
        EXPECT_THROW(copy->load(l, 516), LoaderError) << drop;
    }
}

TEST(Wall2DTest, CopyTakesKindSizeAndOutline)
{
    auto wall = sample();
    auto copy = makeObject<Wall2D>();
    copy->copyFrom(*wall);
    EXPECT_EQ(copy->wallKind, 3);
    EXPECT_EQ(copy->attrC, 300);
    EXPECT_FLOAT_EQ(copy->thickness, 0.2f);
    ASSERT_TRUE(copy->outline);
    // The copy owns an outline of its own, so editing one wall's points leaves the other's as they
    // were.
    EXPECT_NE(copy->outline, wall->outline);
    EXPECT_EQ(copy->outline->lines.at(0).vertices.size(), 2u);
}

TEST(Wall2DTest, RecognitionLabelOverTheLineAndOnlyWhileShown)
{
    struct Case {
        const char* name;
        VORN::Vector3 a, b;
        float width, depth;  // of the text item's allowed box
    };
    // Both lines are 3 long. The allowed box follows the line's direction, so its sides swap for
    // the second case, and the label centres fall at x 2.5, z 2 and at x 1, z 3.5.
    for (const Case& c : {Case{"along x", {1, 0, 2}, {4, 0, 2}, 3.0f, 0.15f},
                          Case{"vertical in plan", {1, 0, 2}, {1, 0, 5}, 0.15f, 3.0f}}) {
        SCOPED_TRACE(c.name);
        auto wall = makeObject<Wall2D>();
        wall->outline = std::make_shared<MultiLine>();
        wall->outline->addPoint(c.a);
        wall->outline->addPoint(c.b);
        BoundProcessor texts;
        auto label = std::make_shared<TextElement>();
        wall->makeRecognitionLabel(texts, label);
        EXPECT_TRUE(wall->labelMade);
        ASSERT_EQ(wall->recognitionLabel, label);
        ASSERT_EQ(texts.items.size(), 1u);
        const auto* item = texts.items.front().get();
        EXPECT_NEAR(item->allowedMax.x - item->allowedMin.x, c.width, 1e-5f);
        EXPECT_NEAR(item->allowedMax.y - item->allowedMin.y, c.depth, 1e-5f);
        ASSERT_TRUE(item->map.count("WPT"));
        // any_cast throws unless the stored type matches exactly, so the entry must be a weak
        // pointer to BaseObject and not to Wall2D.
        EXPECT_EQ(std::any_cast<std::weak_ptr<BaseObject>>(item->map.at("WPT")).lock(), wall);
        EXPECT_NEAR(label->position.x, (c.a.x + c.b.x) / 2, 1e-5f);
        EXPECT_NEAR(label->position.z, (c.a.z + c.b.z) / 2, 1e-5f);
        EXPECT_TRUE(label->visible);
        // A second call changes nothing.
        wall->makeRecognitionLabel(texts, std::make_shared<TextElement>());
        EXPECT_EQ(wall->recognitionLabel, label);

        wall->setRemoved(true, false, false);
        EXPECT_FALSE(label->visible);
        // Removal outranks visibility: showing a removed wall must not bring its label back.
        wall->setVisible(true);
        EXPECT_FALSE(label->visible);
        // The wall is still set visible, so undoing the removal is enough to show the label again.
        wall->setRemoved(false, false, false);
        EXPECT_TRUE(label->visible);
        wall->setVisible(false);
        EXPECT_FALSE(label->visible);
    }
}
