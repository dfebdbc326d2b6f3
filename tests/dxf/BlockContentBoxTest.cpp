// The box of what a block holds, as sheet code measures a drawn view before fitting it into its
// area: nested inserts with their scale and turn, texts by their anchor and size, symbols whose
// blocks are only made at save.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dxf/BlockBoxLookup.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"

namespace zel {
namespace {

using VORN::Vector3;

TEST(BlockContentBox, NestedInsertsTextsAndSymbolsMadeAtSave)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    {
        DXF_IO::BlockScope inner = doc.beginBlock("square", Vector3(0, 0, 0), "0", false);
        doc.addLine(Vector3(0, 0, 0), Vector3(100, 0, 0), "0", "BYLAYER", 256);
        doc.addLine(Vector3(100, 0, 0), Vector3(100, 100, 0), "0", "BYLAYER", 256);
    }
    DXF_IO::BlockScope view = doc.beginBlock({}, Vector3(0, 0, 0), "0", true);
    doc.addLine(Vector3(-50, -20, 0), Vector3(10, 0, 0), "0", "BYLAYER", 256);
    // Twice the square, a quarter turn: it covers x -200..0, y 1000..1200.
    DRW_Insert* square = doc.addInsert(Vector3(0, 1000, 0), "0", "square", 2.0f, 0.0f, Vector3(0, 0, 1));
    ASSERT_NE(square, nullptr);
    square->angle = std::acos(-1.0) / 2;
    // Three characters 100 high at width factor 1, left at x 500: up to x 710 (0.7 each).
    doc.addText("ABC", Vector3(500, 0, 0), 100, "0", 256, 1.0f);
    // A symbol without a block yet: a square of 65 around it.
    doc.addInsert(Vector3(-400, 0, 0), "0", "1-1_yl", 1.0f, 0.0f, Vector3(0, 0, 1));
    view.end();

    double box[4];
    ASSERT_TRUE(doc.blockContentBox(view.block(), box));
    EXPECT_NEAR(box[0], -465, 1e-6);
    EXPECT_NEAR(box[1], -65, 1e-6);
    EXPECT_NEAR(box[2], 710, 1e-6);
    EXPECT_NEAR(box[3], 1200, 1e-6);

    DXF_IO::BlockScope empty = doc.beginBlock({}, Vector3(0, 0, 0), "0", false);
    empty.end();
    EXPECT_FALSE(doc.blockContentBox(empty.block(), box));
}

// The boxes with the block name index kept between calls are those of sorting a copy of the
// blocks for each call, and findBlock through the index finds the block a scan of the list finds:
// seeded documents growing between the measures, block names repeated (the first block of a name
// is the one inserted), inserts of blocks not made yet, and blocks put into the list by other
// means than appending (the list is then indexed anew).
TEST(BlockContentBox, KeptSortedListGivesTheBoxesOfSortingEachTime)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        std::uniform_real_distribution<float> c(-3000, 3000);
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument("unused.dxf", false));
        std::vector<const dx_ifaceBlock*> drawn;
        for (int round = 0; round < 30; ++round) {
            const int adding = 1 + pick(4);
            for (int b = 0; b < adding; ++b) {
                const std::string name = "N" + std::to_string(pick(12));
                if (pick(8) == 0) {
                    // Put at the front of the list by hand, as no writer does.
                    auto* block = new dx_ifaceBlock;
                    block->name = name;
                    doc.data->blocks.push_front(block);
                    continue;
                }
                DXF_IO::BlockScope scope = doc.beginBlock(name, Vector3(c(rng), c(rng), 0), "0", false);
                const int entities = 1 + pick(5);
                for (int e = 0; e < entities; ++e) {
                    const Vector3 p(c(rng), c(rng), 0);
                    if (pick(3) == 0) {
                        DRW_Insert* insert = doc.addInsert(p, "0", "N" + std::to_string(pick(14)),
                                                           0.5f + 0.5f * float(pick(4)), 0.0f, Vector3(0, 0, 1));
                        if (insert)
                            insert->angle = 0.3 * pick(10);
                    } else {
                        doc.addLine(p, p + Vector3(c(rng), c(rng), 0), "0", "BYLAYER", 256);
                    }
                }
                scope.end();
                drawn.push_back(scope.block());
            }
            for (const dx_ifaceBlock* block : drawn) {
                double kept[4] = {0, 0, 0, 0}, sorted[4] = {0, 0, 0, 0};
                doc.blockBoxesSortEach = false;
                const bool a = doc.blockContentBox(block, kept);
                doc.blockBoxesSortEach = true;
                const bool b = doc.blockContentBox(block, sorted);
                ASSERT_EQ(a, b) << "round " << round << ", block " << block->name;
                for (int i = 0; i < 4; ++i)
                    ASSERT_EQ(kept[i], sorted[i]) << "round " << round << ", block " << block->name << ", side " << i;
            }
            doc.blockBoxesSortEach = false;
            for (int n = 0; n < 15; ++n) {
                const std::string name = "N" + std::to_string(n);
                doc.findBlockScans = true;
                const dx_ifaceBlock* scanned = doc.findBlock(name);
                doc.findBlockScans = false;
                ASSERT_EQ(doc.findBlock(name), scanned) << "round " << round << ", name " << name;
            }
        }
    }
}

// Each inserted name's block kept for one walk gives the boxes of the mutex taken and the index
// asked for every insert: seeded views inserting a few names many times (nested, turned, scaled),
// views of more names than a walk keeps, names of blocks defined only after some views were
// measured (a later walk finds them), names defined twice (the first is the one inserted).
TEST(BlockContentBox, NamesKeptForTheWalkGiveTheBoxesOfALookUpForEachInsert)
{
    struct Case {
        int names;        // distinct names the views insert
        int insertsAView; // inserts of a view
        int definedAtStart;
    };
    const Case cases[] = {{3, 40, 3}, {6, 25, 2}, {45, 60, 20}, {80, 120, 0}};
    for (const Case& k : cases)
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("names " + std::to_string(k.names) + ", seed " + std::to_string(seed));
            std::mt19937 rng(seed * 7919u + uint32_t(k.names));
            auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
            std::uniform_real_distribution<float> c(-3000, 3000);
            DXF_IO doc;
            ASSERT_TRUE(doc.newDocument("unused.dxf", false));
            auto define = [&](int n) {
                DXF_IO::BlockScope b = doc.beginBlock("B" + std::to_string(n), Vector3(c(rng), c(rng), 0), "0", false);
                doc.addLine(Vector3(c(rng), c(rng), 0), Vector3(c(rng), c(rng), 0), "0", "BYLAYER", 256);
                // Some blocks insert others (and one may insert itself: the depth bound stops it).
                if (pick(3) == 0)
                    doc.addInsert(Vector3(c(rng), c(rng), 0), "0", "B" + std::to_string(pick(k.names)), 0.5f, 0.0f,
                                  Vector3(0, 0, 1));
            };
            for (int n = 0; n < k.definedAtStart; ++n)
                define(n);
            int defined = k.definedAtStart;
            std::vector<const dx_ifaceBlock*> views;
            for (int round = 0; round < 6; ++round) {
                for (int v = 0; v < 4; ++v) {
                    DXF_IO::BlockScope view = doc.beginBlock({}, Vector3(0, 0, 0), "0", false);
                    doc.addLine(Vector3(c(rng), c(rng), 0), Vector3(c(rng), c(rng), 0), "0", "BYLAYER", 256);
                    for (int i = 0; i < k.insertsAView; ++i) {
                        DRW_Insert* insert = doc.addInsert(Vector3(c(rng), c(rng), 0), "0",
                                                           "B" + std::to_string(pick(k.names)),
                                                           0.25f + 0.25f * float(pick(6)), 0.0f, Vector3(0, 0, 1));
                        if (insert)
                            insert->angle = 0.2 * pick(12);
                    }
                    view.end();
                    views.push_back(view.block());
                }
                for (const dx_ifaceBlock* view : views) {
                    double kept[4] = {0, 0, 0, 0}, each[4] = {0, 0, 0, 0};
                    setBlockBoxesLockEachInsert(true);
                    const bool a = doc.blockContentBox(view, each);
                    setBlockBoxesLockEachInsert(false);
                    const bool b = doc.blockContentBox(view, kept);
                    ASSERT_EQ(a, b) << "round " << round << ", view " << view->name;
                    for (int i = 0; i < 4; ++i)
                        ASSERT_EQ(kept[i], each[i]) << "round " << round << ", view " << view->name << ", side " << i;
                }
                // More names get their blocks, and a name already defined gets a second block.
                for (int n = 0; n < 3 && defined < k.names; ++n)
                    define(defined++);
                if (defined > 0)
                    define(pick(defined));
            }
        }
    setBlockBoxesLockEachInsert(false);
}

// Eight threads drawing views that insert shared blocks and measuring each view as they go (the
// name index grows under them) get the boxes a second measure on one thread gets.
TEST(BlockContentBox, ViewsMeasuredOnEightThreadsWhileOthersDraw)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    for (int k = 0; k < 4; ++k) {
        DXF_IO::BlockScope shared = doc.beginBlock("S" + std::to_string(k), Vector3(0, 0, 0), "0", false);
        doc.addLine(Vector3(0, 0, 0), Vector3(100.0f * float(k + 1), 50, 0), "0", "BYLAYER", 256);
    }
    constexpr int kThreads = 8, kViews = 40;
    std::vector<std::vector<std::pair<const dx_ifaceBlock*, std::array<double, 4>>>> measured(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&doc, &measured, t] {
            std::mt19937 rng(uint32_t(t) + 1);
            std::uniform_real_distribution<float> c(-2000, 2000);
            for (int v = 0; v < kViews; ++v) {
                DXF_IO::BlockScope view =
                    doc.beginBlock("V" + std::to_string(t) + "_" + std::to_string(v), Vector3(0, 0, 0), "0", false);
                doc.addLine(Vector3(c(rng), c(rng), 0), Vector3(c(rng), c(rng), 0), "0", "BYLAYER", 256);
                doc.addInsert(Vector3(c(rng), c(rng), 0), "0", "S" + std::to_string(v % 4), 1.0f, 0.0f, Vector3(0, 0, 1));
                if (v > 0)
                    doc.addInsert(Vector3(c(rng), c(rng), 0), "0", "V" + std::to_string(t) + "_" + std::to_string(v - 1),
                                  0.5f, 0.0f, Vector3(0, 0, 1));
                view.end();
                std::array<double, 4> box{};
                if (doc.blockContentBox(view.block(), box.data()))
                    measured[size_t(t)].push_back({view.block(), box});
            }
            doc.closeThreadBlocks();
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(measured[size_t(t)].size(), size_t(kViews));
        for (const auto& [block, box] : measured[size_t(t)]) {
            std::array<double, 4> again{};
            ASSERT_TRUE(doc.blockContentBox(block, again.data()));
            EXPECT_EQ(box, again) << block->name;
        }
    }
}

}  // namespace
}  // namespace zel
