// Block stacks per thread, scoped blocks, generated names and label blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RecordingConsole.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "foundation/LogBase.h"

namespace zel {
namespace {

using VORN::Vector3;

TEST(BlockStacks, NestedInsertsLandInTheEnclosingBlock)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("x.dxf", false));
    auto outer = doc.beginBlock("outer", Vector3(0, 0, 0), "0", true);
    ASSERT_TRUE(outer.insert());
    EXPECT_EQ(doc.data->modelSpace->entities.back(), outer.insert());  // placed in model space
    {
        auto inner = doc.beginBlock("inner", Vector3(5, 6, 7), "PC-板", true);
        ASSERT_TRUE(inner.insert());
        EXPECT_EQ(outer.block()->entities.back(), inner.insert());
        EXPECT_EQ(inner.insert()->layer, "PC-板");
        EXPECT_EQ(inner.insert()->basePoint, DRW_Coord(5, 6, 7));
        doc.addLine(Vector3(0, 0, 0), Vector3(1, 0, 0), "0", "BYLAYER", 256);
        EXPECT_EQ(inner.block()->entities.size(), 1u);
    }
    doc.addLine(Vector3(0, 0, 0), Vector3(1, 0, 0), "0", "BYLAYER", 256);
    EXPECT_EQ(outer.block()->entities.size(), 2u);  // the inner insert and this line
    outer.end();
    EXPECT_EQ(doc.openBlockCount(), 0u);
    doc.endBlock();  // nothing open: changes nothing
    doc.addLine(Vector3(0, 0, 0), Vector3(1, 0, 0), "0", "BYLAYER", 256);
    EXPECT_EQ(doc.data->modelSpace->entities.size(), 2u);
    // Ended blocks stay in the list, found by their exact name only.
    EXPECT_NE(doc.findBlock("inner"), nullptr);
    EXPECT_EQ(doc.findBlock("INNER"), nullptr);
}

// An insert of the block being defined, or of a block enclosing it, would nest the block inside
// itself for ever: it is refused with a console error. Other blocks, and a block once ended, may
// be inserted anywhere.
TEST(BlockStacks, ABlockIsNeverInsertedIntoItself)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("x.dxf", false));
    testsupport::RecordingConsole console;
    auto outer = doc.beginBlock("outer", Vector3(), "0", false);
    auto middle = doc.beginBlock("middle", Vector3(), "0", true);
    auto inner = doc.beginBlock("inner", Vector3(), "0", false);
    struct Case {
        const char* block;
        bool refused;
    };
    const Case cases[] = {{"inner", true}, {"middle", true}, {"outer", true}, {"tag_point", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const size_t before = inner.block()->entities.size();
        const int errorsBefore = console.count(kConsoleError);
        DRW_Insert* insert = doc.addInsert(Vector3(1, 2, 0), "0", c.block, 1.0f, 0.0f, Vector3(0, 0, 1));
        EXPECT_EQ(insert == nullptr, c.refused);
        EXPECT_EQ(inner.block()->entities.size(), before + (c.refused ? 0u : 1u));
        EXPECT_EQ(console.count(kConsoleError), errorsBefore + (c.refused ? 1 : 0));
        if (c.refused) {
            ASSERT_FALSE(console.lines.empty());
            EXPECT_NE(console.lines.back().text.find(c.block), std::string::npos);
        }
    }
    inner.end();
    // The ended block goes into the block that held it, and the enclosing blocks into model space.
    EXPECT_NE(doc.addInsert(Vector3(), "0", "inner", 1.0f, 0.0f, Vector3(0, 0, 1)), nullptr);
    middle.end();
    outer.end();
    EXPECT_NE(doc.addInsert(Vector3(), "0", "outer", 1.0f, 0.0f, Vector3(0, 0, 1)), nullptr);
    EXPECT_EQ(console.count(kConsoleError), 3);
    // No block of the document holds an insert of itself.
    for (const dx_ifaceBlock* block : doc.data->blocks) {
        for (const DRW_Entity* e : block->entities) {
            if (e->eType == DRW::INSERT) {
                EXPECT_NE(static_cast<const DRW_Insert*>(e)->name, block->name);
            }
        }
    }
}

TEST(BlockStacks, ExplicitEndBeforeTheScopeEndsClosesOnce)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("x.dxf", false));
    auto outer = doc.beginBlock("outer", Vector3(), "0", false);
    {
        auto inner = doc.beginBlock("inner", Vector3(), "0", false);
        doc.endBlock();  // the caller ends it itself
    }                    // the scope then leaves "outer" open
    EXPECT_EQ(doc.openBlockCount(), 1u);
    doc.addLine(Vector3(0, 0, 0), Vector3(1, 0, 0), "0", "BYLAYER", 256);
    EXPECT_EQ(outer.block()->entities.size(), 1u);
}

TEST(BlockStacks, GeneratedNamesAreLowercaseHexWithoutSeparator)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("x.dxf", false));
    auto a = doc.beginBlock("", Vector3(), "0", false);
    auto b = doc.beginBlock({}, Vector3(), "0", false);
    for (const std::string& name : {a.block()->name, b.block()->name}) {
        EXPECT_GE(name.size(), 9u) << name;
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    }
    EXPECT_NE(a.block()->name, b.block()->name);
}

// A stage task that throws leaves no block open for the next task on its thread.
TEST(BlockStacks, AThrowingStageLeavesNoOpenBlock)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("x.dxf", false));
    auto stage = [&doc](bool fail) {
        EXPECT_EQ(doc.openBlockCount(), 0u);
        auto sheet = doc.beginBlock("", Vector3(), "0", true);
        auto view = doc.beginBlock("", Vector3(), "0", true);
        if (fail)
            throw std::runtime_error("stage failed");
        doc.addLine(Vector3(0, 0, 0), Vector3(1, 0, 0), "0", "BYLAYER", 256);
        return view.block();
    };
    EXPECT_THROW(stage(true), std::runtime_error);
    EXPECT_EQ(doc.openBlockCount(), 0u);
    dx_ifaceBlock* view = stage(false);
    EXPECT_EQ(view->entities.size(), 1u);
    // A stage that returns early without scopes is cleared by its runner.
    doc.beginBlock("left", DRW_Coord(), "0", false);
    EXPECT_EQ(doc.closeThreadBlocks(), 1u);
    EXPECT_EQ(doc.openBlockCount(), 0u);
}

// Eight threads draw 200 nested blocks each: every entity lands in its own thread's block.
TEST(BlockStacks, ThreadsDrawIntoTheirOwnBlocks)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("x.dxf", false));
    constexpr int kThreads = 8, kBlocks = 200;
    std::vector<std::thread> threads;
    std::atomic<int> misplaced{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&doc, &misplaced, t] {
            for (int b = 0; b < kBlocks; ++b) {
                auto outer = doc.beginBlock("t" + std::to_string(t) + "_" + std::to_string(b), Vector3(), "0", false);
                auto inner = doc.beginBlock("", Vector3(float(t), 0, 0), "0", true);
                for (int k = 0; k < 3; ++k)
                    doc.addLine(Vector3(float(t), float(b), 0), Vector3(float(k), 0, 0), "0", "BYLAYER", 256);
                for (DRW_Entity* e : inner.block()->entities)
                    misplaced += static_cast<DRW_Line*>(e)->basePoint.x != t;
                if (outer.block()->entities.size() != 1)
                    ++misplaced;
            }
            doc.addLine(Vector3(float(t), -1, 0), Vector3(0, 0, 0), "0", "BYLAYER", 256);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(misplaced.load(), 0);
    EXPECT_EQ(doc.data->modelSpace->entities.size(), size_t(kThreads));
    EXPECT_TRUE(doc.blockStacks.empty());
}

TEST(LabelBlocks, OnePerTextWithSafeNamesFromManyThreads)
{
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("x.dxf", false));
    const std::vector<std::string> texts = {"A1", "B/2", "C:3", "A1"};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&doc, &texts] {
            for (const std::string& text : texts)
                doc.defineLabelBlock("PC-符号", text);
        });
    for (auto& th : threads)
        th.join();
    int defined = 0;
    for (dx_ifaceBlock* b : doc.data->blocks)
        for (const char* text : {"A1", "B/2", "C:3"})
            defined += b->name == DXF_IO::labelBlockName(text);
    EXPECT_EQ(defined, 3);
    EXPECT_TRUE(doc.hasLabelBlock("B/2"));
    EXPECT_FALSE(doc.hasLabelBlock("B_2"));
    const std::string safe = DXF_IO::labelBlockName("B/2");
    EXPECT_EQ(safe.find('/'), std::string::npos);
    EXPECT_EQ(safe.rfind("B_2_", 0), 0u);
    EXPECT_NE(DXF_IO::labelBlockName("B/2"), DXF_IO::labelBlockName("B:2"));  // the hash keeps them apart
    dx_ifaceBlock* block = doc.findBlock(DXF_IO::labelBlockName("A1"));
    ASSERT_TRUE(block);
    ASSERT_EQ(block->entities.size(), 2u);
    EXPECT_EQ(block->entities[0]->eType, DRW::CIRCLE);
    EXPECT_EQ(static_cast<DRW_Circle*>(block->entities[0])->radious, 120.0);
    EXPECT_EQ(static_cast<DRW_MText*>(block->entities[1])->text, "A1");

    for (int i = 0; i < 3; ++i)
        doc.defineFilledRectBlock("beam_detlgenf", "洞口");
    int rects = 0;
    for (dx_ifaceBlock* b : doc.data->blocks)
        rects += b->name == "beam_detlgenf";
    EXPECT_EQ(rects, 1);
}

TEST(Rotation, ZUpToYUpIsOneObjectTurningYOntoZ)
{
    const VORN::Quaternion* q = DXF_IO::zUpToYUpRotation();
    EXPECT_EQ(q, DXF_IO::zUpToYUpRotation());
    const VORN::Quaternion* other = nullptr;
    std::thread([&other] { other = DXF_IO::zUpToYUpRotation(); }).join();
    EXPECT_EQ(q, other);
    const VORN::Vector3 y = (*q) * VORN::Vector3(0, 1, 0);
    EXPECT_NEAR(y.z, 1.0f, 1e-6f);
    EXPECT_NEAR(y.y, 0.0f, 1e-6f);
}

// Unnamed blocks' names against the string-stream form, over random times and ids with the ends
// of the range, zero and every power of sixteen.
TEST(BlockStacks, GeneratedNamesMatchTheStreamForm)
{
    // The first form: formatted through a string stream.
    const auto streamed = [](uint32_t time, uint32_t id) {
        std::ostringstream nameStream;
        nameStream << std::hex << std::nouppercase << time << id;
        return nameStream.str();
    };
    std::vector<uint32_t> values = {0u, 1u, 9u, 10u, 15u, 16u, 0xffffffffu, 0x80000000u, 0x7fffffffu};
    for (uint32_t v = 1; v != 0 && v <= 0x10000000u; v <<= 4) {
        values.push_back(v);
        values.push_back(v - 1);
    }
    std::mt19937 rng(9041);
    for (int i = 0; i < 4000; ++i)
        values.push_back(uint32_t(rng()) >> (rng() % 32));
    for (uint32_t t : values)
        for (int k = 0; k < 8; ++k) {
            const uint32_t n = k < 2 ? values[size_t(k)] : values[rng() % values.size()];
            ASSERT_EQ(DXF_IO::generatedBlockName(t, n), streamed(t, n)) << t << " " << n;
        }
}

// One description per block: its name and its entities' kinds, inserts with the block they name;
// one per model-space entity.
std::vector<std::string> blockContents(const DXF_IO& doc)
{
    std::vector<std::string> out;
    for (const dx_ifaceBlock* block : doc.data->blocks) {
        std::string d = block->name + ":";
        for (const DRW_Entity* e : block->entities) {
            d += std::to_string(int(e->eType));
            if (e->eType == DRW::INSERT)
                d += "(" + static_cast<const DRW_Insert*>(e)->name + ")";
            d += ' ';
        }
        out.push_back(std::move(d));
    }
    // The threads' entities meet in model space in any order: each in a line of its own, with
    // its point (the point's y tells the thread).
    for (const DRW_Entity* e : doc.data->modelSpace->entities) {
        const DRW_Coord& p = static_cast<const DRW_Point*>(e)->basePoint;
        out.push_back("*model:" + std::to_string(int(e->eType)) + "@" + std::to_string(p.x) + "," +
                      std::to_string(p.y));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The insert check read from the thread's own stack without the lock against the locked lookup:
// four threads each run one random script of nested blocks (named from a pool, duplicates and a
// name every thread opens among them), scopes ended in any order, explicit ends with nothing open,
// closed stacks, lines and inserts of open, ended and unknown blocks, on two documents in turn, so
// that each thread's cached stack changes documents at every step.
TEST(BlockStacks, InsertCheckMatchesTheLockedLookup)
{
    DXF_IO fast, locked;
    ASSERT_TRUE(fast.newDocument("fast.dxf", false));
    ASSERT_TRUE(locked.newDocument("locked.dxf", false));
    locked.openBlocksCheckedLocked = true;
    std::atomic<int> mismatches{0}, refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(uint32_t(311 + t));
            auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
            auto name = [&] {
                const int k = pick(8);
                return k == 6 ? std::string("shared") : k == 7 ? std::string("nowhere")
                                                                : "t" + std::to_string(t) + "_" + std::to_string(k);
            };
            std::vector<DXF_IO::BlockScope> scopes[2];
            DXF_IO* docs[2] = {&fast, &locked};
            for (int step = 0; step < 3000; ++step) {
                const int op = pick(20);
                const std::string block = name();
                const bool insertIt = pick(2) == 0;
                const size_t which = scopes[0].empty() ? 0 : size_t(pick(int(scopes[0].size())));
                const Vector3 at(float(pick(100)), float(t), 0);
                bool made[2] = {false, false};
                for (int d = 0; d < 2; ++d) {
                    DXF_IO& doc = *docs[d];
                    if (op < 5) {
                        if (scopes[d].size() < 12)
                            scopes[d].push_back(doc.beginBlock(block, at, "0", insertIt));
                    } else if (op < 7) {
                        doc.endBlock();
                    } else if (op < 9) {
                        if (which < scopes[d].size())
                            scopes[d].erase(scopes[d].begin() + std::ptrdiff_t(which));
                    } else if (op < 10) {
                        doc.closeThreadBlocks();
                    } else if (op < 13) {
                        doc.addLine(at, Vector3(0, 0, 0), "0", "BYLAYER", 256);
                    } else {
                        made[d] = doc.addInsert(at, "0", block, 1.0f, 0.0f, Vector3(0, 0, 1)) != nullptr;
                    }
                }
                if (made[0] != made[1] || fast.openBlockCount() != locked.openBlockCount())
                    ++mismatches;
                refused += op >= 13 && !made[0];
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_GT(refused.load(), 100);  // the script does meet its own open blocks
    EXPECT_EQ(blockContents(fast), blockContents(locked));
}

// Blocks opened with their model-space insert under one hold of the mutex and found by name
// without it against the former forms (insert and listing under the mutex apart, every look-up
// under it): four threads run one random script each on both documents in turn, as above, with
// blocks at positions that are not finite among them and enough own names to outgrow the name
// table twice; a look-up of a thread's own name finds the same block (by the order the thread
// made its blocks) in both, and every block found is, once the threads are done, the first of
// its name in its document's list.
TEST(BlockStacks, OneHoldOpensAndUnlockedLookUpsMatchTheLockedForms)
{
    DXF_IO fast, locked;
    ASSERT_TRUE(fast.newDocument("fast.dxf", false));
    ASSERT_TRUE(locked.newDocument("locked.dxf", false));
    locked.blockOpensLockedApart = true;
    locked.blockLookupsLocked = true;
    DXF_IO* docs[2] = {&fast, &locked};
    constexpr int kThreads = 4;
    std::atomic<int> mismatches{0}, found{0}, noInsert{0};
    std::vector<std::vector<std::pair<std::string, const dx_ifaceBlock*>>> seen[2];
    seen[0].resize(kThreads);
    seen[1].resize(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(uint32_t(7919 + t));
            auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
            auto name = [&](bool own) {
                return own ? "t" + std::to_string(t) + "_" + std::to_string(pick(700))
                           : std::string(pick(2) ? "shared" : "shared2");
            };
            std::vector<DXF_IO::BlockScope> scopes[2];
            std::vector<const dx_ifaceBlock*> made[2];
            for (int step = 0; step < 4000; ++step) {
                const int op = pick(20);
                const bool own = pick(5) != 0;
                const std::string block = name(own);
                const bool insertIt = pick(2) == 0;
                const size_t which = scopes[0].empty() ? 0 : size_t(pick(int(scopes[0].size())));
                const float x = pick(25) == 0 ? std::numeric_limits<float>::quiet_NaN() : float(pick(100));
                const Vector3 at(x, float(t), 0);
                long answer[2] = {-2, -2};
                for (int d = 0; d < 2; ++d) {
                    DXF_IO& doc = *docs[d];
                    if (op < 6) {
                        if (scopes[d].size() < 10) {
                            scopes[d].push_back(doc.beginBlock(block, at, "0", insertIt));
                            made[d].push_back(scopes[d].back().block());
                            noInsert += d == 0 && insertIt && !scopes[d].back().insert();
                        }
                    } else if (op < 7) {
                        doc.endBlock();
                    } else if (op < 10) {
                        if (which < scopes[d].size())
                            scopes[d].erase(scopes[d].begin() + std::ptrdiff_t(which));
                    } else if (op < 11) {
                        doc.closeThreadBlocks();
                    } else if (op < 13) {
                        doc.addLine(at, Vector3(0, 0, 0), "0", "BYLAYER", 256);
                    } else if (op < 15) {
                        doc.addInsert(at, "0", block, 1.0f, 0.0f, Vector3(0, 0, 1));
                    } else {
                        const dx_ifaceBlock* b = doc.findBlock(block);
                        if (b) {
                            seen[d][size_t(t)].emplace_back(block, b);
                            if (b->name != block)
                                ++mismatches;
                        }
                        const auto mine = std::find(made[d].begin(), made[d].end(), b);
                        answer[d] = !b ? -1 : mine == made[d].end() ? -3 : long(mine - made[d].begin());
                    }
                }
                if (own && answer[0] != answer[1])
                    ++mismatches;
                found += answer[0] >= 0;
                if (fast.openBlockCount() != locked.openBlockCount())
                    ++mismatches;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_GT(found.load(), 1000);   // the script does find its own blocks
    EXPECT_GT(noInsert.load(), 10);  // and opens blocks at positions not finite
    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(d == 0 ? "one hold, unlocked look-ups" : "former forms");
        for (const auto& list : seen[d])
            for (const auto& [name, block] : list) {
                const auto& blocks = docs[d]->data->blocks;
                const auto first = std::find_if(blocks.begin(), blocks.end(),
                                                [&name](const dx_ifaceBlock* b) { return b->name == name; });
                ASSERT_TRUE(first != blocks.end() && *first == block) << name;
            }
    }
    EXPECT_EQ(fast.droppedEntities(), locked.droppedEntities());
    EXPECT_GT(fast.droppedEntities(), 10);
    EXPECT_EQ(blockContents(fast), blockContents(locked));
    EXPECT_TRUE(fast.blockStacks.empty());
}

// A block opened at a position that is not finite is listed and open, its insert dropped (and
// counted) and none handed back, in both forms of the opening, inside another block or not.
TEST(BlockStacks, ABlockAtAPositionNotFiniteHandsBackNoInsert)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const bool apart : {false, true})
        for (const bool nested : {false, true})
            for (const Vector3& at : {Vector3(nan, 0, 0), Vector3(0, inf, 0), Vector3(0, 0, -inf)}) {
                SCOPED_TRACE(std::string(apart ? "apart" : "one hold") + (nested ? ", nested" : ""));
                DXF_IO doc;
                ASSERT_TRUE(doc.newDocument("x.dxf", false));
                doc.blockOpensLockedApart = apart;
                const size_t blocksBefore = doc.data->blocks.size();
                DXF_IO::BlockScope outer;
                if (nested)
                    outer = doc.beginBlock("outer", Vector3(), "0", false);
                DXF_IO::BlockScope scope = doc.beginBlock("far", at, "0", true);
                ASSERT_NE(scope.block(), nullptr);
                EXPECT_EQ(scope.insert(), nullptr);
                EXPECT_EQ(doc.droppedEntities(), 1);
                EXPECT_EQ(doc.openBlockCount(), nested ? 2u : 1u);
                EXPECT_EQ(doc.data->blocks.size(), blocksBefore + (nested ? 2 : 1));
                EXPECT_TRUE(doc.data->modelSpace->entities.empty());
                if (nested)
                    EXPECT_TRUE(outer.block()->entities.empty());
                // The block still takes what is drawn into it.
                doc.addLine(Vector3(0, 0, 0), Vector3(1, 0, 0), "0", "BYLAYER", 256);
                EXPECT_EQ(scope.block()->entities.size(), 1u);
            }
}

// A block another thread drew is measured through its name once that thread closed it, the
// answer found without the mutex: the waiting thread learns of the close through a relaxed flag
// alone and opened its own blocks before, so only the name index's hand-over orders the other
// thread's entities before the measure (ThreadSanitizer checks that it does).
TEST(BlockStacks, ABlockClosedOnAnotherThreadIsMeasuredThroughItsName)
{
    for (const bool lockedLookups : {false, true}) {
        SCOPED_TRACE(lockedLookups ? "every look-up under the mutex" : "look-ups without it");
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument("x.dxf", false));
        doc.blockLookupsLocked = lockedLookups;
        std::atomic<bool> drawn{false};
        std::thread other([&] {
            auto scope = doc.beginBlock("drawn_elsewhere", Vector3(), "0", false);
            for (int k = 0; k < 50; ++k)
                doc.addLine(Vector3(float(k), 0, 0), Vector3(float(k), 2, 0), "0", "BYLAYER", 256);
            scope.end();
            drawn.store(true, std::memory_order_relaxed);
        });
        auto outer = doc.beginBlock("outer", Vector3(), "0", false);
        auto inner = doc.beginBlock("inner", Vector3(), "0", false);
        while (!drawn.load(std::memory_order_relaxed))
            std::this_thread::yield();
        ASSERT_NE(doc.addInsert(Vector3(1000, 0, 0), "0", "drawn_elsewhere", 1.0f, 0.0f, Vector3(0, 0, 1)), nullptr);
        dx_ifaceBlock* measured = inner.block();
        inner.end();  // an inner block: closed without the mutex
        double box[4] = {0, 0, 0, 0};
        ASSERT_TRUE(doc.blockContentBox(measured, box));
        EXPECT_EQ(box[0], 1000.0);
        EXPECT_EQ(box[1], 0.0);
        EXPECT_EQ(box[2], 1049.0);
        EXPECT_EQ(box[3], 2.0);
        other.join();
    }
}

// After the sheets are put in order, and in a new drawing, a name finds the first block of that
// name in the list as it is then: the sheet drawn later defined its block first.
TEST(BlockStacks, TheNameIndexFollowsTheSheetsOrderAndANewDrawing)
{
    for (const bool lockedLookups : {false, true}) {
        SCOPED_TRACE(lockedLookups ? "every look-up under the mutex" : "look-ups without it");
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument("x.dxf", false));
        doc.blockLookupsLocked = lockedLookups;
        const dx_ifaceBlock* bySheet[2] = {nullptr, nullptr};
        for (const uint64_t sheet : {1u, 0u}) {
            DXF_IO::SheetScope scope = doc.beginSheet(sheet);
            auto block = doc.beginBlock("twice", Vector3(), "0", true);
            bySheet[sheet] = block.block();
        }
        EXPECT_EQ(doc.findBlock("twice"), bySheet[1]);
        doc.putSheetsInOrder();
        EXPECT_EQ(doc.findBlock("twice"), bySheet[0]);
        { auto again = doc.beginBlock("twice", Vector3(), "0", false); }
        EXPECT_EQ(doc.findBlock("twice"), bySheet[0]);
        ASSERT_TRUE(doc.newDocument("y.dxf", false));
        EXPECT_EQ(doc.findBlock("twice"), nullptr);
        auto fresh = doc.beginBlock("twice", Vector3(), "0", false);
        EXPECT_EQ(doc.findBlock("twice"), fresh.block());
    }
}

}  // namespace
}  // namespace zel
