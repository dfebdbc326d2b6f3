/*
 * Checks how splitImported cuts a drawing into pieces, both for line entities of more than 5000
 * edges and for text groups of more than 100 texts. Each test fills the layer maps of a fresh
 * drawing, and the category lists where they matter, calls splitImported and reads the same maps
 * back. Pointers to the original objects are taken before the call, because afterwards the lists
 * may hold pieces in their place. literalFill is a plain recursive halving that serves as the
 * yardstick for which pieces come out and in what order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <random>

#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

using VORN::Vector3;

// A closed square of 4 edges with its lower left corner at (x, z).
SingleLine splitSquare(float x, float z, float size = 0.2f)
{
    SingleLine line;
    for (const Vector3& p : {Vector3(x, 0, z), Vector3(x + size, 0, z), Vector3(x + size, 0, z + size), Vector3(x, 0, z + size)})
        line.addPoint(p, 0);
    // The edge from the last corner back to the first exists only through this flag: without it
    // the same four vertices count as three edges.
    line.closed = true;
    return line;
}

SingleLine splitSegment(float x0, float z0, float x1, float z1)
{
    SingleLine line;
    line.addPoint(Vector3(x0, 0, z0), 0);
    line.addPoint(Vector3(x1, 0, z1), 0);
    return line;
}

std::shared_ptr<Shape3D> entityOf(const SingleLineList& lines)
{
    auto shape = makeShape3D();
    shape->outline = std::make_shared<MultiLine>();
    shape->outline->lines = lines;
    return shape;
}

// Counts edges the way the limit does: as many as vertices for a closed line, one fewer for an
// open one. The entity must be a Shape3D with an outline, since the cast is unchecked, and an open
// line must have at least one vertex.
size_t edgesOf(const BaseObject& entity)
{
    size_t n = 0;
    for (const SingleLine& l : static_cast<const Shape3D&>(entity).outline->lines)
        n += l.closed ? l.vertices.size() : l.vertices.size() - 1;
    return n;
}

// Tries the limit from both sides: exactly 5000 edges stay whole, 5001 are split and 4999 stay
// whole.
TEST(DrawingSplit, EdgeLimitAndHowEdgesCount)
{
    // A closed line of 4 vertices counts 4 edges, an open one 3.
    for (const auto& [squares, extraOpen, split] :
         std::vector<std::tuple<int, bool, bool>>{{1250, false, false}, {1250, true, true}, {1249, true, false}}) {
        SingleLineList lines;
        for (int i = 0; i < squares; ++i)
            lines.push_back(splitSquare(float(i % 50), float(i / 50)));
        // With 1249 squares the open square stays and gives 4996 + 3 = 4999 edges. With 1250
        // squares it would give 5003, so a single segment takes its place and the total passes the
        // limit by just one.
        if (extraOpen) {
            SingleLine open = splitSquare(60, 60);
            open.closed = false;  // 3 edges
            lines.push_back(open);
            if (squares == 1250)
                lines.pop_back(), lines.push_back(splitSegment(70, 70, 70.5f, 70));  // 5001 edges in all
        }
        StrReferenceGraph drawing;
        auto entity = entityOf(lines);
        drawing.entityLayerMap["L"] = {entity};
        drawing.splitImported();
        EXPECT_EQ(drawing.entityLayerMap["L"].size() > 1, split) << squares << " " << extraOpen;
        size_t total = 0;
        for (const auto& piece : drawing.entityLayerMap["L"]) {
            EXPECT_LE(edgesOf(*piece), 5000u);
            total += edgesOf(*piece);
        }
        // No edge may be lost or doubled, whether the entity was split or not: the three cases
        // must add up to 5000, 5001 and 4999.
        EXPECT_EQ(total, 4u * size_t(squares) + (extraOpen ? (squares == 1250 ? 1u : 3u) : 0u));
    }
}

TEST(DrawingSplit, SheetsSplitAtTheGapAndCategoriesTakeThePiecesInPlace)
{
    // Two sheets 10 apart (frames 20 wide) and one entity of small squares over both.
    SingleLineList frames{splitSegment(0, 0, 20, 0), splitSegment(30, 0, 50, 0)};
    SingleLineList squares;
    // A row has 70 columns, an even number, so odd i always means an odd column and each sheet
    // gets 700 squares: the left ones span x 0 to 17.2, the right ones 30.25 to 47.45. Together
    // they have 5600 edges and must be split, while one sheet's 2800 fit in a single piece.
    for (int i = 0; i < 1400; ++i) {
        const float x = float(i % 70) * 0.25f;
        const float z = float(i / 70) * 0.25f;
        squares.push_back(splitSquare(x + (i % 2 ? 30.0f : 0.0f), z));
    }
    StrReferenceGraph drawing;
    auto frameEntity = entityOf(frames);
    auto big = entityOf(squares);
    auto other = entityOf({splitSquare(5, 5)});
    drawing.entityLayerMap["FRAME"] = {frameEntity};
    drawing.entityLayerMap["SQ"] = {big};
    drawing.entityLayerMap["Z"] = {other};
    // The big entity stands between two others here and alone in category 7, which shows both that
    // its pieces take its exact place and that the neighbours keep theirs.
    drawing.entityCategory(3) = {other, big, frameEntity};
    drawing.entityCategory(7) = {big};
    drawing.splitImported();

    const auto& pieces = drawing.entityLayerMap["SQ"];
    ASSERT_GE(pieces.size(), 2u);
    for (const auto& piece : pieces) {
        bool left = false, right = false;
        // x = 25 is the middle of the gap between the frames, so each vertex falls clearly on one
        // sheet. Exactly one flag may end up set; a piece without vertices would fail as well,
        // with both still false.
        for (const SingleLine& l : static_cast<Shape3D&>(*piece).outline->lines)
            for (const auto& v : l.vertices)
                (v.x < 25 ? left : right) = true;
        EXPECT_NE(left, right) << "a piece reaches over the gap";
    }
    // The lines now live in the pieces, so the entity that was split is left without any and
    // marked as removed.
    EXPECT_TRUE(big->outline->lines.empty());
    EXPECT_TRUE(big->isRemoved());
    // Category 3 holds other, then every piece in order, then the frame entity (whole).
    const auto& c3 = drawing.entityCategory(3);
    ASSERT_EQ(c3.size(), pieces.size() + 2);
    EXPECT_EQ(c3.front(), other);
    EXPECT_EQ(c3.back(), frameEntity);
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_EQ(c3[1 + i], pieces[i]);
    // Comparing the pointers proves that the category holds the very same piece objects as the
    // layer, in the same order, and not copies.
    EXPECT_EQ(drawing.entityCategory(7), pieces);
}

TEST(DrawingSplit, ManyHalvingsKeepEveryEdgeOnce)
{
    // A long row of squares is halved again and again; every piece stays within the limit and
    // the pieces together hold every line once.
    SingleLineList lines;
    // Squares 0.2 wide start every 0.3, which makes a row about 7200 long. Its 24000 x 4 = 96000
    // edges need at least 20 pieces of 5000, so one halving can't be enough.
    for (int i = 0; i < 24000; ++i)
        lines.push_back(splitSquare(float(i) * 0.3f, 0.0f));
    StrReferenceGraph drawing;
    drawing.entityLayerMap["L"] = {entityOf(lines)};
    drawing.splitImported();
    const auto& pieces = drawing.entityLayerMap["L"];
    ASSERT_GT(pieces.size(), 1u);
    size_t total = 0;
    for (const auto& piece : pieces) {
        EXPECT_LE(edgesOf(*piece), 5000u);
        total += edgesOf(*piece);
    }
    EXPECT_EQ(total, 96000u);
    // Halving order: the first half's pieces come before the second half's.
    EXPECT_LT(static_cast<Shape3D&>(*pieces.front()).outline->lines.front().vertices.front().x,
              static_cast<Shape3D&>(*pieces.back()).outline->lines.front().vertices.front().x);
}

// The halving as its description reads, recursively: the pieces as lists of line indices.
struct LiteralNode {
    // The bounds cover every line handed to the node, including those passed on to its halves;
    // keep names only the lines that stay in the node itself.
    float minX, maxZ, maxX, minZ;
    std::vector<size_t> keep;
};

// Fills nodes[at] from the lines named by items, then appends a node for each half that isn't
// empty and recurses into it. The first half's whole subtree is appended before the second half's
// node, which settles the order of the pieces. The node is reached by index each time, because
// emplace_back can move the storage and leave a reference dangling.
void literalFill(const SingleLineList& lines, std::vector<size_t> items, std::vector<LiteralNode>& nodes,
                 size_t at)
{
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    size_t edges = 0;
    std::vector<std::array<float, 4>> boxes;
    for (size_t i : items) {
        // Starts inside out, so the first vertex sets all four values. The code below relies on
        // this order of the indices.
        std::array<float, 4> b{FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX};  // minX, maxZ, maxX, minZ
        for (const auto& v : lines[i].vertices)
            b = {std::min(b[0], v.x), std::max(b[1], v.z), std::max(b[2], v.x), std::min(b[3], v.z)};
        boxes.push_back(b);
        minX = std::min(minX, b[0]), maxZ = std::max(maxZ, b[1]), maxX = std::max(maxX, b[2]), minZ = std::min(minZ, b[3]);
        edges += lines[i].closed ? lines[i].vertices.size() : lines[i].vertices.size() - 1;
    }
    nodes[at] = {minX, maxZ, maxX, minZ, {}};
    // A node less than 0.1 wide or deep keeps all its lines even above the limit; otherwise lines
    // piled on one spot could be halved without end.
    if (edges <= 5000 || maxX - minX < 0.1f || maxZ - minZ < 0.1f) {
        nodes[at].keep = items;
        return;
    }
    const bool alongX = maxX - minX > maxZ - minZ;
    double sum = 0;
    for (const auto& b : boxes)
        sum += alongX ? (double(b[0]) + b[2]) / 2 : (double(b[3]) + b[1]) / 2;
    // The mean of the box centres, not the middle of the bounds: centres at 1, 2 and 9 split at 4.
    // There is at least one item here, since an empty list has no edges and returned above.
    const float split = float(sum / double(items.size()));
    std::vector<size_t> first, second;
    for (size_t k = 0; k < items.size(); ++k) {
        const auto& b = boxes[k];
        // A box must lie wholly on one side. With the split at 10, a box from 9.7 to 9.9 goes
        // first, one from 10 to 10.2 second, and one from 9.9 to 10.1 stays in the node. A box of
        // no width on the split itself fits both tests and goes first, as that is asked first.
        const bool inFirst = alongX ? b[0] >= minX && b[2] <= split : b[3] >= minZ && b[1] <= split;
        const bool inSecond = alongX ? b[0] >= split && b[2] <= maxX : b[3] >= split && b[1] <= maxZ;
        (inFirst ? first : inSecond ? second : nodes[at].keep).push_back(items[k]);
    }
    for (auto* group : {&first, &second})
        if (!group->empty()) {
            nodes.emplace_back();
            literalFill(lines, *group, nodes, nodes.size() - 1);
        }
}

TEST(DrawingSplit, PiecesAreThoseOfTheLiteralHalving)
{
    // The fixed seed gives the same squares on every run, so a mismatch can be reproduced.
    std::mt19937 random(103);
    SingleLineList lines;
    for (int i = 0; i < 9000; ++i) {
        const float x = float(random() % 4000) * 0.01f, z = float(random() % 2500) * 0.01f;
        const float size = i % 50 == 0 ? 0.9f : 0.2f;  // some lines straddle the halvings
        lines.push_back(splitSquare(x, z, size));
    }
    std::vector<LiteralNode> nodes(1);
    std::vector<size_t> all(lines.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    literalFill(lines, all, nodes, 0);
    // Children in creation order, then the root.
    std::vector<std::vector<std::pair<float, float>>> expected;
    // The index wraps round to put the root last: three nodes are visited as 1, 2, 0. Nodes that
    // keep nothing are skipped because they yield no piece.
    for (size_t k = 1; k <= nodes.size(); ++k) {
        const LiteralNode& node = nodes[k % nodes.size()];
        if (node.keep.empty())
            continue;
        expected.emplace_back();
        for (size_t i : node.keep)
            expected.back().emplace_back(lines[i].vertices[0].x, lines[i].vertices[0].z);
    }
    StrReferenceGraph drawing;
    drawing.entityLayerMap["L"] = {entityOf(lines)};
    drawing.splitImported();
    std::vector<std::vector<std::pair<float, float>>> got;
    for (const auto& piece : drawing.entityLayerMap["L"]) {
        got.emplace_back();
        for (const SingleLine& l : static_cast<Shape3D&>(*piece).outline->lines)
            got.back().emplace_back(l.vertices[0].x, l.vertices[0].z);
    }
    // Guards against an empty comparison: with two pieces or fewer, the order would hardly be
    // tested.
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(got, expected);
}

TEST(DrawingSplit, TextGroupsOfMoreThanAHundredTextsSplit)
{
    StrReferenceGraph drawing;
    // One text over the limit and one group exactly at it: only the first may be split.
    for (const auto& [layer, count] : std::vector<std::pair<std::string, int>>{{"T101", 101}, {"T100", 100}}) {
        auto group = TextBatch::create();
        for (int i = 0; i < count; ++i) {
            auto text = group->addText();
            text->setTextUtf8(("K" + std::to_string(i % 10)).c_str());
            // Two clusters 40 apart.
            text->setPosition(Vector3(float(i % 2 ? 40 : 0) + float(i / 2) * 0.01f, float(i) * 0.5f, 0));
        }
        drawing.textLayerMap[layer] = {group};
    }
    auto emptyGroup = TextBatch::create();
    drawing.textLayerMap["EMPTY"] = {emptyGroup};
    auto whole = drawing.textLayerMap["T100"].front();
    auto split = drawing.textLayerMap["T101"].front();
    // The empty group stands between the other two, so the category must both put the pieces in
    // place of the first and drop the second.
    drawing.textCategories[2] = {split, emptyGroup, whole};
    drawing.splitImported();

    EXPECT_EQ(drawing.textLayerMap["T100"], std::vector<std::shared_ptr<TextBatch>>{whole});
    EXPECT_TRUE(drawing.textLayerMap["EMPTY"].empty());
    const auto& pieces = drawing.textLayerMap["T101"];
    ASSERT_GE(pieces.size(), 2u);
    size_t texts = 0;
    for (const auto& piece : pieces) {
        EXPECT_LE(piece->elementCount(), 100u);
        texts += piece->elementCount();
    }
    EXPECT_EQ(texts, 101u);
    // As with entities, the group that was split is emptied, and it is hidden as well.
    EXPECT_EQ(split->elementCount(), 0u);
    EXPECT_FALSE(split->visible);
    std::vector<std::shared_ptr<TextBatch>> expected(pieces.begin(), pieces.end());
    expected.push_back(whole);
    EXPECT_EQ(drawing.textCategories[2], expected);
}

TEST(DrawingSplit, TextGroupsWhoseTextsShareOnePointAreKeptWhole)
{
    // Texts whose boxes are one point (all at the origin, or all empty) cannot be halved: every
    // halving puts them all in one half. The group must still come out, whole, at once.
    StrReferenceGraph drawing;
    // Both groups have 101 texts, just enough to ask for a split that can't separate them.
    for (const auto& [layer, text] : std::vector<std::pair<std::string, std::string>>{{"AT0", "K"}, {"EMPTY", ""}}) {
        auto group = TextBatch::create();
        for (int i = 0; i < 101; ++i) {
            auto element = group->addText();
            element->setTextUtf8(text.c_str());
            element->setPosition(Vector3(0, 0, 0));
        }
        drawing.textLayerMap[layer] = {group};
    }
    drawing.splitImported();
    for (const char* layer : {"AT0", "EMPTY"}) {
        SCOPED_TRACE(layer);
        size_t texts = 0;
        for (const auto& piece : drawing.textLayerMap[layer])
            texts += piece->elementCount();
        // One piece: the group kept whole, its identical texts then merged into one.
        ASSERT_EQ(drawing.textLayerMap[layer].size(), 1u);
        EXPECT_EQ(texts, 1u);
    }
}

}  // namespace
}  // namespace zel
