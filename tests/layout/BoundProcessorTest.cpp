// Text boxes from the overlay font's advances and the occupancy-grid placement of texts and
// boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <thread>

#include "layout/BoundProcessor.h"
#include "layout/TextAdvanceTable.h"

namespace {

using zel::BoundProcessor;
using zel::TextAdvanceTable;
using VORN::Vector2;
using Rect = BoundProcessor::Rect;

const TextAdvanceTable& table() { return TextAdvanceTable::overlay(); }

float widthOf(const char* text, float height)
{
    float w = 0;
    for (const char* c = text; *c; ++c) w += float(table().advance(uint32_t(*c)));
    return w * height / float(table().nominalSize()) * 1.8f;
}

BoundProcessor::TextData text(const char* s, float height = 1, int alignment = 0, float angle = 0, bool square = false,
                              Vector2 at = {0, 0})
{
    return BoundProcessor::TextData(at, at, at, VORN::UTFString(s), height, 1.0f, alignment, angle, 2, square);
}

TEST(BoundProcessorTest, AdvanceTableReadsTheFontOnceAndAgreesWithMisses)
{
    EXPECT_GT(table().advance('A'), 0);
    EXPECT_GT(table().advance(0x4E2D), 0);  // a CJK character, measured outside the table
    // Every thread sees the same numbers.
    int32_t other = 0;
    std::thread t([&] { other = TextAdvanceTable::overlay().advance('W'); });
    t.join();
    EXPECT_EQ(other, table().advance('W'));
}

TEST(BoundProcessorTest, TextLinesStackOneHeightEach)
{
    struct Case {
        const char* s;
        size_t lines;
    } cases[] = {{"A\nB", 2}, {"A\n", 1}, {"A\\PB", 2}, {"A\\pB", 2}, {"A\\xB", 1}, {"", 0}, {"A\r\nB", 3}};
    for (const Case& c : cases) {
        auto t = text(c.s, 0.5f);
        ASSERT_EQ(t.boxes.size(), c.lines) << c.s;
        for (size_t k = 0; k < t.boxes.size(); ++k) {
            EXPECT_NEAR(t.boxes[k].height(), 0.5f, 1e-6f);
            EXPECT_NEAR(t.boxes[k].top, float(c.lines) * 0.25f - float(k) * 0.5f, 1e-6f);
            EXPECT_NEAR(t.boxes[k].left, -t.boxes[k].right, 1e-6f);  // centred
        }
    }
    // "\x" is not a line break: the backslash counts as a character.
    auto escaped = text("A\\xB");
    EXPECT_NEAR(escaped.boxes[0].width(), widthOf("A\\xB", 1), 1e-5f);
    // Alignment 1 puts the first line's top left corner on the anchor.
    auto topLeft = text("AB\nC", 1, 1, 0, false, {3, 4});
    EXPECT_NEAR(topLeft.boxes[0].left, 3.0f, 1e-6f);
    EXPECT_NEAR(topLeft.boxes[0].top, 4.0f, 1e-6f);
    EXPECT_NEAR(topLeft.boxes[1].left, 3.0f, 1e-6f);
    auto bottomRight = text("AB\nC", 1, 4, 0, false, {3, 4});
    EXPECT_NEAR(bottomRight.boxes[1].right, 3.0f, 1e-6f);
    EXPECT_NEAR(bottomRight.boxes[1].bottom, 4.0f, 1e-6f);
    EXPECT_NEAR(bottomRight.boxes[0].width(), widthOf("AB", 1), 1e-5f);
}

TEST(BoundProcessorTest, RotatedTextIsCoveredBySlabs)
{
    auto t = text("ABCDEFGH", 1, 0, float(M_PI / 2));
    const float w = widthOf("ABCDEFGH", 1);
    ASSERT_GE(t.boxes.size(), 2u);
    for (const Rect& r : t.boxes) EXPECT_LE(r.height(), 1.0f + 1e-4f);
    EXPECT_NEAR(t.bounding.height(), w, 1e-3f);
    EXPECT_NEAR(t.bounding.width(), 1.0f, 1e-3f);
    EXPECT_GE(t.boxes.front().top, t.boxes.back().top);  // from the top down
}

TEST(BoundProcessorTest, SquareTextBox)
{
    // Lines spanning 4 by 1: side min(sqrt 17, max(4.4, 1.1, 0.9 sqrt 17)) = sqrt 17.
    BoundProcessor::BoundData probe({0, 0}, {0, 0}, {0, 0}, 5, 1);
    auto t = text("A", 1, 0, 0, true);
    const float w0 = widthOf("A", 1);
    const float d = std::sqrt(w0 * w0 + 1);
    const float side = std::min(d, std::max({1.1f * w0, 1.1f, 0.9f * d}));
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_NEAR(t.boxes[0].width(), side, 1e-5f);
    EXPECT_NEAR(t.boxes[0].height(), side, 1e-5f);
    // The worked cases of the square rule on plain numbers.
    auto rule = [](float w, float h) {
        const float dd = std::sqrt(w * w + h * h);
        return std::min(dd, std::max({1.1f * w, 1.1f * h, 0.9f * dd}));
    };
    EXPECT_NEAR(rule(4, 1), std::sqrt(17.0f), 1e-5f);
    EXPECT_NEAR(rule(1, 1), 0.9f * std::sqrt(2.0f), 1e-5f);
}

TEST(BoundProcessorTest, SingleItemIsNotArranged)
{
    BoundProcessor p;
    auto* b = p.addBox({0, 0}, {-5, -5}, {5, 5}, 3, 1);
    b->boxes.push_back({-1, 1, 1, -1});
    b->computeBox();
    p.arrange(0.25f);
    EXPECT_EQ(p.columns, 0u);
    EXPECT_EQ(b->displacement, Vector2(0, 0));
}

TEST(BoundProcessorTest, MovableTextMovesToTheFirstFreeRingOffset)
{
    BoundProcessor p;
    auto* fixedText = p.addText({0, 0}, {0, 0}, {0, 0}, "AAAA", 0.25f, 1, 0, 0, 2, false);
    auto* roomy = p.addText({0.05f, 0}, {-3, -3}, {3, 3}, "BBBB", 0.25f, 1, 0, 0, 2, false);
    EXPECT_GT(roomy->bounding.right, fixedText->bounding.left);
    p.arrange(0.25f);
    EXPECT_EQ(fixedText->displacement, Vector2(0, 0));
    EXPECT_EQ(roomy->overlapCount(), 0u);
    EXPECT_EQ(fixedText->overlapCount(), 0u);
    // Whole cells, straight up or down first (ring offsets (0, +-i) come before any sideways one).
    const float cells = roomy->displacement.y / p.cellSize;
    EXPECT_NEAR(cells, std::round(cells), 1e-3f);
    EXPECT_EQ(roomy->displacement.x, 0.0f);
}

TEST(BoundProcessorTest, HugeExtentIsLimitedTo5000Cells)
{
    BoundProcessor p;
    auto* a = p.addBox({0, 0}, {0, 0}, {0, 0}, 3, 1);
    a->boxes.push_back({-0.1f, 0.1f, 0.1f, -0.1f});
    a->computeBox();
    auto* b = p.addBox({5000, 1}, {5000, 1}, {5000, 1}, 3, 1);
    b->boxes.push_back({4999.9f, 1.1f, 5000.1f, 0.9f});
    b->computeBox();
    p.arrange(0.1f);
    EXPECT_EQ(p.columns, 5000u);
    EXPECT_LE(p.rows, 5000u);
}

// 130 stacked boxes of weight 2 sum past 255 in one cell: the crowded spot must not read as
// free, so a box with room leaves it.
TEST(BoundProcessorTest, CrowdedCellsDoNotWrap)
{
    BoundProcessor p;
    for (int i = 0; i < 130; ++i) {
        auto* b = p.addBox({0, 0}, {0, 0}, {0, 0}, 3, 2);
        b->boxes.push_back({-0.5f, 0.5f, 0.5f, -0.5f});
        b->computeBox();
    }
    auto* mover = p.addBox({0, 0}, {-4, -4}, {4, 4}, 3, 1);
    mover->boxes.push_back({-0.5f, 0.5f, 0.5f, -0.5f});
    mover->computeBox();
    p.arrange(0.25f);
    ASSERT_LT(size_t(p.rows / 2) * p.columns + p.columns / 2, p.grid.size());
    EXPECT_GT(p.grid[size_t(p.rows / 2) * p.columns + p.columns / 2], 255u);
    EXPECT_EQ(mover->overlapCount(), 0u);
    EXPECT_GT(mover->displacement.length(), 0.9f);
}

// Properties on seeded scenes: the anchor never leaves its rectangle, the total overlap never
// rises, and the result is the same on any thread.
TEST(BoundProcessorTest, ArrangeKeepsAnchorsInsideAndNeverRaisesOverlap)
{
    auto scene = [](uint32_t seed, int passes, std::vector<Vector2>& placed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(0, 6), size(0.1f, 0.6f), room(0, 1.5f);
        BoundProcessor p;
        for (int i = 0; i < 40; ++i) {
            const Vector2 at(pos(rng), pos(rng));
            const float r = room(rng);
            auto* b = p.addBox(at, at - Vector2(r, r), at + Vector2(r, r), 3, 1);
            const float w = size(rng), h = size(rng);
            b->boxes.push_back({at.x - w, at.y + h, at.x + w, at.y - h});
            b->computeBox();
        }
        for (int i = 0; i < 10; ++i) {
            const float x = pos(rng), y = pos(rng);
            p.addFixedBox({x, y + 0.3f, x + 0.4f, y}, 1);
        }
        p.arrange(0.1f, passes);
        uint64_t total = 0;
        placed.clear();
        for (auto& it : p.items) {
            total += it->overlapCount();
            const Vector2 q = it->placed();
            EXPECT_GE(q.x, it->allowedMin.x - p.cellSize);
            EXPECT_LE(q.x, it->allowedMax.x + p.cellSize);
            EXPECT_GE(q.y, it->allowedMin.y - p.cellSize);
            EXPECT_LE(q.y, it->allowedMax.y + p.cellSize);
            placed.push_back(q);
        }
        for (auto& it : p.fixedItems) total += it->overlapCount();
        return total;
    };
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        std::vector<Vector2> start, here, there;
        const uint64_t before = scene(seed, 0, start);
        const uint64_t after = scene(seed, 3, here);
        uint64_t elsewhere = 0;
        std::thread t([&] { elsewhere = scene(seed, 3, there); });
        t.join();
        EXPECT_LE(after, before) << seed;
        EXPECT_LT(after, before) << seed;  // these scenes are crowded enough to improve
        EXPECT_EQ(here, there);
        EXPECT_EQ(after, elsewhere);
    }
}

// The row-sum search against the literal one that moves the runs in the grid for every
// candidate: the same placement.
TEST(BoundProcessorTest, RowSumSearchPlacesAsTheLiteralSearch)
{
    for (uint32_t seed = 11; seed <= 12; ++seed) {
        std::vector<Vector2> placed[2];
        for (int literal = 0; literal < 2; ++literal) {
            std::mt19937 rng(seed);
            std::uniform_real_distribution<float> pos(0, 2), size(0.05f, 0.3f), room(0, 0.3f);
            BoundProcessor p;
            p.literalSearch = literal == 1;
            for (int i = 0; i < 20; ++i) {
                const Vector2 at(pos(rng), pos(rng));
                const float r = room(rng);
                auto* b = p.addBox(at, at - Vector2(r, r), at + Vector2(r, r), 3, 1 + int(rng() % 3));
                const float w = size(rng), h = size(rng);
                b->boxes.push_back({at.x - w, at.y + h, at.x + w, at.y - h});
                b->boxes.push_back({at.x - w / 2, at.y + 2 * h, at.x + w / 2, at.y});  // overlapping boxes too
                b->computeBox();
            }
            p.addText({1, 1}, {0, 0}, {2, 2}, "WEIGHT", 0.2f, 1, 0, 0.3f, 2, false);
            p.arrange(0.1f);
            for (auto& it : p.items) placed[literal].push_back(it->placed());
        }
        EXPECT_EQ(placed[0], placed[1]) << seed;
    }
}

// The three forms of the search on crowded scenes whose items may travel far (most searches then
// switch to the window's summed-area table) and on ones with little room: the same steps in the
// same order, the same placement.
TEST(BoundProcessorTest, WindowSumsSearchAsTheRowSumsAndTheLiteralSearch)
{
    struct Case {
        uint32_t seed;
        float room;
        int items;
    };
    for (const Case c : {Case{21, 1.0f, 12}, Case{22, 0.6f, 16}, Case{23, 0.2f, 16}, Case{24, 1.5f, 8}}) {
        std::vector<Vector2> placed[3];
        std::vector<std::array<int32_t, 6>> steps[3];
        uint64_t switched = 0;
        for (int form = 0; form < 3; ++form) {
            std::mt19937 rng(c.seed);
            std::uniform_real_distribution<float> pos(0, 3), size(0.03f, 0.4f), room(0, c.room);
            BoundProcessor p;
            p.literalSearch = form == 0;
            p.rowSumsOnly = form == 1;
            std::vector<BoundProcessor::SearchStep> log;
            p.searchLog = &log;
            for (int i = 0; i < c.items; ++i) {
                const Vector2 at(pos(rng), pos(rng));
                const float r = room(rng);
                auto* b = p.addBox(at, at - Vector2(r, r * 0.5f), at + Vector2(r * 0.7f, r), 3, 1 + int(rng() % 4));
                const float w = size(rng), h = size(rng);
                b->boxes.push_back({at.x - w, at.y + h, at.x + w, at.y - h});
                if (i % 3 == 0)
                    b->boxes.push_back({at.x - w / 2, at.y + 2 * h, at.x + w / 2, at.y});
                b->computeBox();
                if (i % 4 == 0)
                    p.addFixedBox({at.x - 2 * w, at.y + h / 4, at.x + 2 * w, at.y - h / 4}, 2);
            }
            p.addText({1.5f, 1.5f}, {0, 0}, {3, 3}, "WEIGHT 12", 0.2f, 1, 0, 0.3f, 2, false);
            p.addText({1, 2}, {0.5f, 0.5f}, {2.5f, 2.5f}, "板\nB-2", 0.15f, 0.8f, 1, 1.5708f, 1, true);
            p.arrange(0.1f);
            for (auto& it : p.items)
                placed[form].push_back(it->placed());
            for (const auto& s : log)
                steps[form].push_back({s.searched, s.moved, s.cx, s.cy, s.dx, s.dy});
            if (form == 2)
                switched = p.windowSearches;
        }
        EXPECT_EQ(placed[0], placed[1]) << c.seed;
        EXPECT_EQ(placed[0], placed[2]) << c.seed;
        EXPECT_EQ(steps[0], steps[2]) << c.seed;
        EXPECT_EQ(steps[1], steps[2]) << c.seed;
        if (c.room >= 0.6f)
            EXPECT_GT(switched, 0u) << c.seed;
    }
}

// Searches that take each item's box rectangles and the offsets the grid and the window allow
// once and skip the parts of a ring no direction has room for, against every offset tested as
// first written: on seeded scenes of one-box and many-box items (stacked lines, turned texts,
// room along one axis only, boxes at the grid's edge), with the window's table and with row sums
// only, the same steps, the same table switches and the same placement.
TEST(BoundProcessorTest, PreparedBoxesSearchAsTheOffsetsFirstWritten)
{
    struct Case {
        uint32_t seed;
        float room;
        int items;
        bool rowSumsOnly;
    };
    for (const Case c : {Case{31, 1.0f, 14, false}, Case{32, 0.4f, 20, false}, Case{33, 1.6f, 10, false},
                         Case{34, 0.8f, 16, true}, Case{35, 0.1f, 24, false}, Case{36, 2.5f, 6, false}}) {
        std::vector<Vector2> placed[2];
        std::vector<std::array<int32_t, 6>> steps[2];
        uint64_t switched[2] = {0, 0};
        for (int form = 0; form < 2; ++form) {
            std::mt19937 rng(c.seed);
            std::uniform_real_distribution<float> pos(0, 3), size(0.02f, 0.45f), room(0, c.room);
            BoundProcessor p;
            p.formerOffsetTest = form == 0;
            p.rowSumsOnly = c.rowSumsOnly;
            std::vector<BoundProcessor::SearchStep> log;
            p.searchLog = &log;
            for (int i = 0; i < c.items; ++i) {
                const Vector2 at(pos(rng), pos(rng));
                const float r = room(rng);
                // Some with room along one axis only, as a dimension text along its line has.
                const Vector2 lo = i % 5 == 2 ? Vector2(r * 3, 0.01f) : i % 5 == 4 ? Vector2(0, r * 2) : Vector2(r * 0.8f, r);
                const Vector2 hi = i % 5 == 2 ? Vector2(r * 2, 0) : i % 5 == 4 ? Vector2(0.02f, r * 3) : Vector2(r, r * 0.6f);
                auto* b = p.addBox(at, at - lo, at + hi, 3, 1 + int(rng() % 5));
                const float w = size(rng), h = size(rng);
                b->boxes.push_back({at.x - w, at.y + h, at.x + w, at.y - h});
                for (int k = 1; k < 1 + int(i % 4); ++k)  // up to three more, side by side and stacked
                    b->boxes.push_back({at.x - w / float(k + 1), at.y - h * float(k), at.x + w * float(k) / 2,
                                        at.y - h * float(k + 1)});
                b->computeBox();
                if (i % 3 == 1)
                    p.addFixedBox({at.x - w, at.y + 3 * h, at.x + 3 * w, at.y + h}, 1 + int(rng() % 3));
            }
            p.addText({0, 0}, {-1, -1}, {3, 3}, "CORNER", 0.2f, 1, 2, 0, 2, false);
            p.addText({1.5f, 1.5f}, {0, 0}, {3, 3}, "L1\\PL2\\PL3", 0.15f, 1, 0, 0, 1, false);
            p.addText({1, 2}, {0.5f, 0.5f}, {2.5f, 2.5f}, "板\nB-2", 0.15f, 0.8f, 1, 0.7f, 2, true);
            p.addText({2, 1}, {1, 0}, {3, 2}, "TURNED TEXT", 0.12f, 1, 3, 2.2f, 3, false);
            p.arrange(0.1f);
            for (auto& it : p.items)
                placed[form].push_back(it->placed());
            for (const auto& s : log)
                steps[form].push_back({s.searched, s.moved, s.cx, s.cy, s.dx, s.dy});
            switched[form] = p.windowSearches;
        }
        EXPECT_EQ(placed[0], placed[1]) << c.seed;
        EXPECT_EQ(steps[0], steps[1]) << c.seed;
        EXPECT_EQ(switched[0], switched[1]) << c.seed;
        EXPECT_GT(steps[0].size(), size_t(c.items)) << c.seed;
        if (!c.rowSumsOnly && c.room >= 1.0f)
            EXPECT_GT(switched[1], 0u) << c.seed;
    }
}

// Changed rows summed run by run until they are asked for as many cells as they hold, and the
// window table's first row and column alone zeroed, against the running sums made at a changed
// row's first sum and the table zeroed whole: on seeded scenes spread wide (rows far longer than
// the runs, so mostly summed run by run) and packed close (rows soon made again), with the
// window's table and with row sums only, the same steps, table switches and placement, and the
// overlaps read from the grid afterwards the same.
TEST(BoundProcessorTest, RunByRunRowSumsSearchAsTheRunningSums)
{
    struct Case {
        uint32_t seed;
        float spread, room;
        int items;
        bool rowSumsOnly;
    };
    for (const Case c : {Case{41, 12.0f, 0.8f, 18, true}, Case{42, 12.0f, 1.5f, 14, false},
                         Case{43, 1.5f, 0.6f, 24, true}, Case{44, 1.5f, 1.2f, 20, false},
                         Case{45, 30.0f, 3.0f, 10, false}, Case{46, 4.0f, 0.3f, 30, true}}) {
        std::vector<Vector2> placed[2];
        std::vector<std::array<int32_t, 6>> steps[2];
        std::vector<uint32_t> overlaps[2];
        uint64_t switched[2] = {0, 0};
        for (int form = 0; form < 2; ++form) {
            std::mt19937 rng(c.seed);
            std::uniform_real_distribution<float> pos(0, c.spread), size(0.02f, 0.4f), room(0, c.room);
            BoundProcessor p;
            p.formerGridSums = form == 0;
            p.rowSumsOnly = c.rowSumsOnly;
            std::vector<BoundProcessor::SearchStep> log;
            p.searchLog = &log;
            for (int i = 0; i < c.items; ++i) {
                // Clustered in threes, so that neighbours crowd each other.
                const Vector2 at = i % 3 == 0 ? Vector2(pos(rng), pos(rng) * 0.2f)
                                              : p.items.back()->position + Vector2(size(rng), size(rng) * 0.5f);
                const float r = room(rng);
                auto* b = p.addBox(at, at - Vector2(r, r * 0.6f), at + Vector2(r * 0.8f, r), 3, 1 + int(rng() % 4));
                const float w = size(rng), h = size(rng) * 0.5f;
                b->boxes.push_back({at.x - w, at.y + h, at.x + w, at.y - h});
                if (i % 4 == 1)
                    b->boxes.push_back({at.x - w / 2, at.y + 2 * h, at.x + w / 2, at.y});
                b->computeBox();
                if (i % 5 == 2)
                    p.addFixedBox({at.x - w, at.y + 3 * h, at.x + 3 * w, at.y + h}, 1 + int(rng() % 3));
            }
            p.addText({c.spread / 2, 0.1f}, {0, 0}, {c.spread, c.spread * 0.2f}, "L1\\PL2", 0.15f, 1, 0, 0, 2, false);
            p.addText({1, 0.2f}, {0.5f, 0}, {2.5f, 0.6f}, "TURNED 1200", 0.12f, 1, 3, 1.5708f, 3, false);
            p.arrange(0.1f);
            for (auto& it : p.items) {
                placed[form].push_back(it->placed());
                overlaps[form].push_back(it->overlapCount());
            }
            for (const auto& s : log)
                steps[form].push_back({s.searched, s.moved, s.cx, s.cy, s.dx, s.dy});
            switched[form] = p.windowSearches;
        }
        EXPECT_EQ(placed[0], placed[1]) << c.seed;
        EXPECT_EQ(steps[0], steps[1]) << c.seed;
        EXPECT_EQ(overlaps[0], overlaps[1]) << c.seed;
        EXPECT_EQ(switched[0], switched[1]) << c.seed;
        // Items were moved: the rows they left and reached were summed after changing.
        EXPECT_TRUE(std::any_of(steps[1].begin(), steps[1].end(), [](const auto& s) { return s[1] != 0; })) << c.seed;
        if (!c.rowSumsOnly)
            EXPECT_GT(switched[1], 0u) << c.seed;
    }
}

}  // namespace
