// The split of imported drawings with each halving filling its halves in one pass that sums what
// their own halvings need, against the first form summing every node's items again and letting
// the lists grow: random drawings (sheets apart, lines straddling the halvings, repeated lines,
// lines of one or no vertex, points, huge counts, text groups large and small) give the same
// pieces, in the same order, holding the same lines bit for bit, and the same categories.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

using VORN::Vector3;

// The same drawing for the same seed. kind 0: a few lines; 1: one line; 2: many lines in sheets
// far apart; 3: one cluster of repeated and degenerate lines.
void fillRandomDrawing(StrReferenceGraph& drawing, uint32_t seed, int kind)
{
    std::mt19937 rng(seed);
    auto coordinate = [&](float range) { return float(int(rng() % 20001) - 10000) / 10000.0f * range; };
    const int layers = kind == 1 ? 1 : 1 + int(rng() % 4);
    for (int l = 0; l < layers; ++l) {
        auto shape = makeShape3D();
        shape->outline = std::make_shared<MultiLine>();
        SingleLineList& lines = shape->outline->lines;
        const int count = kind == 0 ? int(rng() % 50) : kind == 1 ? 1 : 2000 + int(rng() % 9000);
        const int sheets = kind == 2 ? 1 + int(rng() % 4) : 1;
        for (int i = 0; i < count; ++i) {
            if (kind == 3 && !lines.empty() && rng() % 4 == 0) {
                lines.push_back(lines[rng() % lines.size()]);  // a repeated line
                continue;
            }
            const float sheetX = float(rng() % sheets) * 500.0f;
            const float x = sheetX + coordinate(kind == 3 ? 0.05f : 100.0f), z = coordinate(kind == 3 ? 0.05f : 60.0f);
            SingleLine line;
            const unsigned shape_ = rng() % 8;
            const int vertices = shape_ == 0 ? 0 : shape_ == 1 ? 1 : 2 + int(rng() % 5);
            // Mostly short lines, some long enough to form bands or to straddle the halvings.
            const float reach = rng() % 10 == 0 ? 30.0f : rng() % 3 == 0 ? 1.5f : 0.4f;
            for (int k = 0; k < vertices; ++k)
                line.addPoint(Vector3(x + (k ? coordinate(reach) : 0), 0, z + (k ? coordinate(reach) : 0)),
                              rng() % 5 == 0 ? 0.5f : 0.0f);
            line.closed = rng() % 2 == 0;
            lines.push_back(line);
        }
        drawing.entityLayerMap["L" + std::to_string(l)].push_back(shape);
        drawing.objectLists[l % 3].push_back(shape);
    }
    // A layer of a single point-like entity and an empty one.
    if (kind == 3) {
        auto point = makeShape3D();
        point->outline = std::make_shared<MultiLine>();
        SingleLine dot;
        dot.addPoint(Vector3(1, 0, 1), 0);
        dot.addPoint(Vector3(1, 0, 1), 0);
        point->outline->lines.assign(6000, dot);
        drawing.entityLayerMap["DOT"].push_back(point);
        auto empty = makeShape3D();
        empty->outline = std::make_shared<MultiLine>();
        drawing.entityLayerMap["EMPTY"].push_back(empty);
    }
    const int groups = int(rng() % 3);
    for (int g = 0; g < groups; ++g) {
        auto group = TextBatch::create();
        const int texts = rng() % 2 ? int(rng() % 100) : 101 + int(rng() % 600);
        for (int i = 0; i < texts; ++i) {
            auto text = group->addText();
            text->setTextUtf8(("K" + std::to_string(rng() % 40)).c_str());
            text->setPosition(Vector3(coordinate(80.0f), coordinate(40.0f), 0));
        }
        drawing.textLayerMap["T" + std::to_string(g)] = {group};
        drawing.textCategories[size_t(g) % drawing.textCategories.size()].push_back(group);
    }
}

void expectSameLines(const SingleLine& a, const SingleLine& b, const std::string& where)
{
    ASSERT_EQ(a.vertices.size(), b.vertices.size()) << where;
    // memcmp takes no null pointer, not even for no bytes: an empty line has none to compare.
    if (!a.vertices.empty())
        EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(SingleLine::Vertex)), 0)
            << where;
    EXPECT_EQ(a.closed, b.closed) << where;
}

TEST(DrawingSplitForms, OnePassHalvingsMatchTheFirstForm)
{
    int splitDrawings = 0;
    for (uint32_t round = 0; round < 24; ++round) {
        const int kind = int(round % 4);
        StrReferenceGraph a, b;
        fillRandomDrawing(a, 9100 + round, kind);
        fillRandomDrawing(b, 9100 + round, kind);
        a.splitImported();
        b.splitImported(true);
        const std::string where = "round " + std::to_string(round);
        ASSERT_EQ(a.entityLayerMap.size(), b.entityLayerMap.size()) << where;
        bool split = false;
        for (auto ia = a.entityLayerMap.begin(), ib = b.entityLayerMap.begin(); ia != a.entityLayerMap.end();
             ++ia, ++ib) {
            ASSERT_EQ(ia->first, ib->first) << where;
            ASSERT_EQ(ia->second.size(), ib->second.size()) << where << " " << ia->first;
            split = split || ia->second.size() > 1;
            for (size_t k = 0; k < ia->second.size(); ++k) {
                const auto& la = static_cast<Shape3D&>(*ia->second[k]).outline->lines;
                const auto& lb = static_cast<Shape3D&>(*ib->second[k]).outline->lines;
                ASSERT_EQ(la.size(), lb.size()) << where << " " << ia->first << " piece " << k;
                for (size_t j = 0; j < la.size(); ++j)
                    expectSameLines(la[j], lb[j], where + " " + ia->first + " piece " + std::to_string(k));
            }
        }
        splitDrawings += split;
        // The categories take the same pieces: compare them by their place in the layer lists.
        auto placeOf = [](const StrReferenceGraph& d, const BaseObject* o) {
            size_t at = 0;
            for (const auto& [layer, items] : d.entityLayerMap)
                for (const auto& item : items) {
                    if (item.get() == o)
                        return at;
                    ++at;
                }
            return size_t(-1);
        };
        ASSERT_EQ(a.objectLists.size(), b.objectLists.size()) << where;
        for (auto ca = a.objectLists.begin(), cb = b.objectLists.begin(); ca != a.objectLists.end(); ++ca, ++cb) {
            ASSERT_EQ(ca->first, cb->first) << where;
            ASSERT_EQ(ca->second.size(), cb->second.size()) << where;
            for (size_t k = 0; k < ca->second.size(); ++k)
                EXPECT_EQ(placeOf(a, ca->second[k].get()), placeOf(b, cb->second[k].get())) << where;
        }
        ASSERT_EQ(a.textLayerMap.size(), b.textLayerMap.size()) << where;
        for (auto ta = a.textLayerMap.begin(), tb = b.textLayerMap.begin(); ta != a.textLayerMap.end(); ++ta, ++tb) {
            ASSERT_EQ(ta->first, tb->first) << where;
            ASSERT_EQ(ta->second.size(), tb->second.size()) << where << " " << ta->first;
            for (size_t k = 0; k < ta->second.size(); ++k) {
                const auto ea = ta->second[k]->snapshot(), eb = tb->second[k]->snapshot();
                ASSERT_EQ(ea.size(), eb.size()) << where;
                for (size_t j = 0; j < ea.size(); ++j) {
                    EXPECT_EQ(ea[j]->text.asUTF8(), eb[j]->text.asUTF8()) << where;
                    EXPECT_EQ(std::memcmp(&ea[j]->position, &eb[j]->position, sizeof(Vector3)), 0) << where;
                }
            }
        }
        for (size_t c = 0; c < a.textCategories.size(); ++c)
            EXPECT_EQ(a.textCategories[c].size(), b.textCategories[c].size()) << where;
    }
    EXPECT_GT(splitDrawings, 6) << "too few drawings were split";
}

}  // namespace
}  // namespace zel
