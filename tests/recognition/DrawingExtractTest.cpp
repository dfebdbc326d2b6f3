#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "../../bench/recognition/FloorExtractReference.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/EntityBoxIndex.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Quaternion.h"

namespace zel {
namespace {

using VORN::Vector3;

std::shared_ptr<Shape3D> extractEntity(const std::vector<std::vector<Vector3>>& lines, bool closed = true)
{
    auto shape = makeShape3D();
    shape->outline = std::make_shared<MultiLine>();
    for (const auto& points : lines) {
        SingleLine line;
        for (const Vector3& p : points)
            line.addPoint(p, 0);
        line.closed = closed;
        shape->outline->lines.push_back(line);
    }
    return shape;
}

const SingleLineList& linesOfEntity(const std::shared_ptr<BaseObject>& e)
{
    return static_cast<Shape3D&>(*e).outline->lines;
}

TEST(DrawingExtract, WholeLinesInsideAndEdgesOfLinesReachingOut)
{
    StrReferenceGraph source;
    // Range (0, 0)-(10, 10), base point (10, 0, 20).
    auto inside = extractEntity({{{1, 0, 1}, {4, 0, 1}, {4, 0, 4}, {1, 0, 4}}});
    auto partly = extractEntity({{{1, 0, 6}, {4, 0, 6}, {12, 0, 9}, {1, 0, 9}}});  // one corner outside
    auto border = extractEntity({{{0, 0, 5}, {5, 0, 5}}}, false);                 // a vertex on the border
    auto outside = extractEntity({{{20, 0, 20}, {25, 0, 20}}}, false);
    source.entityLayerMap["A"] = {inside, partly, border, outside};
    source.entityCategory(2) = {outside, partly, inside};
    StrReferenceGraph floor;
    const Vector3 b(10, 0, 20), m(0, 0, 0), M(10, 0, 10);
    const auto made = floor.mergeEntities(source, b, m, M, false);
    ASSERT_EQ(made.size(), 2u);
    const auto& whole = linesOfEntity(made[0]);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_TRUE(whole[0].closed);
    EXPECT_EQ(whole[0].vertices[0].position(), Vector3(-9, 0, -19));
    // Of the partly inside line, the edges between inside corners: (1,6)-(4,6) and the closing
    // edge (1,9)-(1,6), each open with two points.
    const auto& edges = linesOfEntity(made[1]);
    ASSERT_EQ(edges.size(), 2u);
    for (const SingleLine& e : edges) {
        EXPECT_FALSE(e.closed);
        EXPECT_EQ(e.vertices.size(), 2u);
    }
    EXPECT_EQ(edges[0].vertices[1].position(), Vector3(-6, 0, -14));
    EXPECT_EQ(edges[1].vertices[0].position(), Vector3(-9, 0, -11));
    EXPECT_EQ(edges[1].vertices[1].position(), Vector3(-9, 0, -14));
    // The category keeps the order of its source members that have copies.
    EXPECT_EQ(floor.entityCategory(2), (std::vector<std::shared_ptr<BaseObject>>{made[1], made[0]}));
    EXPECT_EQ(floor.entityLayerMap["A"].size(), 2u);
}

TEST(DrawingExtract, VerticesAreSnappedAndFlattened)
{
    StrReferenceGraph source;
    source.entityLayerMap["A"] = {extractEntity({{{12.34567f, 3, 25}, {12.5f, 3, 25.5f}}}, false)};
    StrReferenceGraph floor;
    const auto made = floor.mergeEntities(source, Vector3(10, 0, 20), Vector3(0, 0, 0), Vector3(100, 0, 100), false);
    ASSERT_EQ(made.size(), 1u);
    const auto& v = linesOfEntity(made[0])[0].vertices[0];
    EXPECT_FLOAT_EQ(v.x, 2.3457f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 5.0f);
}

TEST(DrawingExtract, TextsInsideTheRangeMoveToTheBasePoint)
{
    StrReferenceGraph source;
    auto group = TextBatch::create();
    auto in = group->addText();
    in->setTextUtf8("IN");
    in->setPosition(Vector3(5, 0, 5));
    auto out = group->addText();
    out->setTextUtf8("OUT");
    out->setPosition(Vector3(50, 0, 5));
    auto farGroup = TextBatch::create();
    farGroup->addText()->setPosition(Vector3(70, 0, 70));
    source.textLayerMap["T"] = {group, farGroup};
    source.textCategories[3] = {farGroup, group};
    StrReferenceGraph floor;
    const auto made = floor.mergeTexts(source, Vector3(1, 0, 2), Vector3(0, 0, 0), Vector3(10, 0, 10), false);
    ASSERT_EQ(made.size(), 1u);
    const auto texts = made[0]->snapshot();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text.asUTF8(), "IN");
    EXPECT_EQ(texts[0]->position, Vector3(4, 0, 3));
    EXPECT_EQ(floor.textCategories[3], std::vector<std::shared_ptr<TextBatch>>{made[0]});
}

// Texts of an imported drawing (its groups turned into the floor plane, their texts at height 0)
// far from the origin, copied to a base point with and without a height of its own: the copies
// stand at height 0 too, moved in the plan only, as the copied lines are.
TEST(DrawingExtract, CopiedTextsStayInTheirGroupsPlane)
{
    VORN::Quaternion imported;
    imported.FromAxes(Vector3::UNIT_X, Vector3::NEGATIVE_UNIT_Z, Vector3::UNIT_Y);
    struct Case {
        Vector3 local, base;
    };
    for (const Case& c : {Case{{30.125f, -15003.1f, 0}, {0.25f, 0, 0.5f}}, Case{{-33.2f, 15004.3f, 0}, {1, 0.5f, -2}},
                          Case{{3, -4, 0}, {0, -3.2f, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.local.x << " " << c.local.y << " base y " << c.base.y);
        StrReferenceGraph source;
        auto group = TextBatch::create();
        group->setOrientation(imported);
        group->addText()->setPosition(c.local);
        source.textLayerMap["T"] = {group};
        StrReferenceGraph floor;
        const auto made =
            floor.mergeTexts(source, c.base, Vector3(-1e5f, -1, -1e5f), Vector3(1e5f, 1, 1e5f), false);
        ASSERT_EQ(made.size(), 1u);
        const auto texts = made[0]->snapshot();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->position.z, 0.0f);
        EXPECT_NEAR(texts[0]->position.x, c.local.x - c.base.x, 0.002f);
        EXPECT_NEAR(texts[0]->position.y, c.local.y + c.base.z, 0.002f);
    }
}

TEST(DrawingExtract, CopiesKeepTheirOwnLinksAndDoublingMovesByTheWidth)
{
    PropertyLibrary& boxes = getPropertyLibrary(kPropertyCableBox);
    auto a = boxes.getOrCreate("extract-a");
    auto b = boxes.getOrCreate("extract-b");
    StrReferenceGraph source;
    auto first = extractEntity({{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}});
    auto second = extractEntity({{{30, 0, 0}, {31, 0, 0}, {31, 0, 1}}});
    first->outline->cableBox = a;
    second->outline->cableBox = b;
    source.entityLayerMap["BOX"] = {first, second};
    source.entityCategory(5) = {first, second};
    StrReferenceGraph target;
    target.entityCategory(5) = {extractEntity({{{0, 0, 0}}}), extractEntity({{{0, 0, 0}}}), extractEntity({{{0, 0, 0}}})};
    const auto made = target.copyEntitiesFrom(source);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(static_cast<Shape3D&>(*made[0]).outline->cableBox, a);
    EXPECT_EQ(static_cast<Shape3D&>(*made[1]).outline->cableBox, b);
    EXPECT_EQ(target.entityCategory(5).size(), 5u);

    StrReferenceGraph doubled;
    doubled.entityLayerMap["L"] = {extractEntity({{{0, 0, 0}, {30, 0, 0}}}, false)};
    doubled.duplicateSideBySide();
    const auto& lines = linesOfEntity(doubled.entityLayerMap["L"][0]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].vertices[0].position(), Vector3(30, 0, 0));
    EXPECT_EQ(lines[1].vertices[1].position(), Vector3(60, 0, 0));
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

bool sameCopies(const StrReferenceGraph& a, const StrReferenceGraph& b)
{
    if (a.entityLayerMap.size() != b.entityLayerMap.size() || a.objectLists.size() != b.objectLists.size())
        return false;
    for (auto i = a.entityLayerMap.begin(), j = b.entityLayerMap.begin(); i != a.entityLayerMap.end(); ++i, ++j) {
        if (i->first != j->first || i->second.size() != j->second.size())
            return false;
        for (size_t k = 0; k < i->second.size(); ++k) {
            const auto& x = linesOfEntity(i->second[k]);
            const auto& y = linesOfEntity(j->second[k]);
            if (x.size() != y.size())
                return false;
            for (size_t l = 0; l < x.size(); ++l) {
                if (x[l].closed != y[l].closed || x[l].vertices.size() != y[l].vertices.size())
                    return false;
                if (x[l].kind != y[l].kind || x[l].refName != y[l].refName || x[l].displayFlags != y[l].displayFlags)
                    return false;
                for (size_t v = 0; v < x[l].vertices.size(); ++v)
                    if (!(x[l].vertices[v].position() == y[l].vertices[v].position())
                        || x[l].vertices[v].arcValue != y[l].vertices[v].arcValue
                        || x[l].vertices[v].edgeValue != y[l].vertices[v].edgeValue)
                        return false;
            }
        }
    }
    for (auto i = a.objectLists.begin(), j = b.objectLists.begin(); i != a.objectLists.end(); ++i, ++j)
        if (i->first != j->first || i->second.size() != j->second.size())
            return false;
    return true;
}

TEST(DrawingExtract, EntityBoxesGiveTheCopiesOfTheVertexTest)
{
    // Entities wholly inside, wholly outside, across the border, with a vertex on the border,
    // without lines or vertices, and with a coordinate that is no number.
    StrReferenceGraph source;
    std::mt19937 random(7);
    std::vector<std::shared_ptr<BaseObject>> all;
    for (int e = 0; e < 300; ++e) {
        const float x = float(random() % 4000) * 0.01f - 5, z = float(random() % 4000) * 0.01f - 5;
        const float w = float(random() % 300) * 0.01f;
        std::vector<std::vector<Vector3>> lines;
        for (int l = 0; l < 3; ++l)
            lines.push_back({{x, 0, z + l}, {x + w, 0, z + l}, {x + w, 0, z + w + l}, {x, 0, z + w + l}});
        auto entity = extractEntity(lines, e % 2 == 0);
        all.push_back(entity);
        source.entityLayerMap["L" + std::to_string(e % 7)].push_back(entity);
    }
    auto onBorder = extractEntity({{{0, 0, 5}, {5, 0, 5}}}, false);
    auto noLines = extractEntity({});
    auto noVertices = extractEntity({{}});
    auto notANumber = extractEntity({{{1, 0, 1}, {std::nanf(""), 0, 2}, {3, 0, 3}}});
    // Lines inside, across the border and outside beside one with a coordinate that is no number.
    auto mixed = extractEntity({{{1, 0, 1}, {2, 0, 1}, {2, 0, 2}},
                                {{1, 0, 1}, {std::nanf(""), 0, 2}, {3, 0, 3}},
                                {{8, 0, 8}, {12, 0, 8}, {12, 0, 9}},
                                {{-50, 0, -50}, {-49, 0, -50}}},
                               true);
    source.entityLayerMap["X"] = {onBorder, noLines, noVertices, notANumber, mixed};
    source.entityCategory(3) = all;
    source.entityCategory(5) = {onBorder, notANumber, all[4]};
    const EntityBoxIndex boxes(source);
    for (const auto& [m, M] : {std::pair<Vector3, Vector3>{{0, 0, 0}, {10, 0, 10}}, {{-3, 0, 12}, {30, 0, 20}},
                               {{20, 0, -10}, {50, 0, 50}}, {{100, 0, 100}, {110, 0, 110}}}) {
        StrReferenceGraph literal, boxed, former;
        const Vector3 b(1, 0, 2);
        literal.mergeEntities(source, b, m, M, false);
        boxed.mergeEntities(source, b, m, M, false, &boxes);
        extract_reference::mergeEntities(former, source, b, m, M);
        EXPECT_TRUE(sameCopies(literal, boxed)) << m.x << " " << M.x;
        EXPECT_TRUE(sameCopies(former, boxed)) << m.x << " " << M.x;
    }
}

TEST(DrawingExtract, RandomDrawingsGiveTheCopiesOfTheLiteralExtraction)
{
    // Entities of many lines (open and closed, short and long, with arcs and marks) scattered over
    // sheets, extracted by ranges that cut through them, hold them whole or miss them.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> across(-20, 120), step(-3, 3);
        StrReferenceGraph source;
        std::vector<std::shared_ptr<BaseObject>> all;
        for (int e = 0; e < 40; ++e) {
            auto shape = makeShape3D();
            shape->outline = std::make_shared<MultiLine>();
            const float cx = across(random), cz = across(random);
            const int lineCount = 1 + int(random() % 60);
            for (int l = 0; l < lineCount; ++l) {
                SingleLine line;
                float x = cx + step(random) * 4, z = cz + step(random) * 4;
                const int points = int(random() % 9);
                for (int k = 0; k < points; ++k) {
                    x += step(random);
                    z += step(random);
                    line.addPoint(Vector3(x, float(k), z), random() % 4 == 0 ? step(random) : 0.0f);
                    line.vertices.back().edgeValue = float(random() % 5);
                }
                line.closed = random() % 2 == 0;
                line.kind = int32_t(random() % 3);
                line.refName = random() % 3 == 0 ? "R" + std::to_string(l) : "";
                line.displayFlags = 256u + (random() % 2 ? 0x400u : 0u);
                shape->outline->lines.push_back(std::move(line));
            }
            all.push_back(shape);
            source.entityLayerMap["L" + std::to_string(e % 5)].push_back(shape);
        }
        source.entityCategory(3) = {all[1], all[7], all[20]};
        const EntityBoxIndex boxes(source);
        for (int r = 0; r < 12; ++r) {
            const float x0 = across(random), z0 = across(random);
            const float w = float(random() % 80) + 0.5f, h = float(random() % 80) + 0.5f;
            const Vector3 m(x0, 0, z0), M(x0 + w, 0, z0 + h), b(x0, 0, z0);
            StrReferenceGraph former, literal, boxed;
            const auto formerMade = extract_reference::mergeEntities(former, source, b, m, M);
            const auto literalMade = literal.mergeEntities(source, b, m, M, false);
            const auto boxedMade = boxed.mergeEntities(source, b, m, M, false, &boxes);
            EXPECT_EQ(formerMade.size(), literalMade.size());
            EXPECT_EQ(formerMade.size(), boxedMade.size());
            EXPECT_TRUE(sameCopies(former, literal)) << "seed " << seed << " range " << r;
            EXPECT_TRUE(sameCopies(former, boxed)) << "seed " << seed << " range " << r;
            EXPECT_EQ(former.entityLayers, boxed.entityLayers);
        }
    }
}

}  // namespace
}  // namespace zel
