// The floor blocks of a section, read with their bytes left in the stream until a floor's reader
// opens them, against the first form that copies every block out at once: the same numbers, the
// same failures, the same streams opened at the same place, over random sections.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "building/FloorBlocks.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

using namespace zel;

namespace {

std::string randomBytes(std::mt19937& rng, size_t n)
{
    std::uniform_int_distribution<int> any(0, 255);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(any(rng));
    return s;
}

// A block: usually the format value and two numbers of any width, then the floor's data; now and
// then random bytes, an empty block or a head cut short.
std::string randomBlock(std::mt19937& rng)
{
    std::uniform_int_distribution<int> shape(0, 9), small(0, 40);
    std::uniform_int_distribution<int64_t> wide(-(int64_t(1) << 40), int64_t(1) << 40);
    std::string b;
    switch (shape(rng)) {
    case 0: return {};
    case 1: return randomBytes(rng, size_t(small(rng)) % 20);
    default: break;
    }
    appendVarint(b, shape(rng) < 8 ? 0 : 1);
    appendVarint(b, shape(rng) < 5 ? small(rng) : wide(rng));
    appendVarint(b, shape(rng) < 5 ? small(rng) : wide(rng));
    b += randomBytes(rng, size_t(small(rng)));
    if (shape(rng) == 0 && !b.empty())
        b.resize(size_t(small(rng)) % b.size());
    return b;
}

// A section: a leading format value, a count, the blocks as strings and what follows them;
// sometimes a count larger than the blocks, a damaged length or a cut end.
std::string randomSection(std::mt19937& rng)
{
    std::uniform_int_distribution<int> blocks(0, 6), shape(0, 9);
    std::string s;
    appendVarint(s, 0);
    const int n = blocks(rng);
    appendVarint(s, shape(rng) == 0 ? n + 1 : n);
    for (int i = 0; i < n; ++i) {
        const std::string b = randomBlock(rng);
        const int kind = shape(rng);
        appendVarint(s, kind == 0 ? -int64_t(b.size()) - 1 : kind == 1 ? int64_t(b.size()) + 50 : int64_t(b.size()));
        s += b;
    }
    s += randomBytes(rng, size_t(blocks(rng)));
    if (shape(rng) == 0 && s.size() > 2)
        s.resize(size_t(blocks(rng)) % s.size());
    return s;
}

struct Outcome {
    bool raised = false;
    uint64_t position = 0;
    std::vector<FloorBlock> blocks;
};

template <class Read>
Outcome readWith(const std::string& section, Read read)
{
    Outcome out;
    Loader l(section);
    try {
        read(l, out.blocks);
    } catch (const LoaderError&) {
        out.raised = true;
    }
    out.position = l.position();
    // Opened while the stream is alive, as the section's reader does.
    for (FloorBlock& b : out.blocks)
        b.open();
    return out;
}

void expectSameBlocks(const std::string& section)
{
    Outcome fast = readWith(section, [](Loader& l, std::vector<FloorBlock>& b) { readFloorBlocks(l, b); });
    Outcome slow = readWith(section, [](Loader& l, std::vector<FloorBlock>& b) { readFloorBlocksCopied(l, b); });
    ASSERT_EQ(fast.raised, slow.raised);
    if (!fast.raised)
        ASSERT_EQ(fast.position, slow.position);
    ASSERT_EQ(fast.blocks.size(), slow.blocks.size());
    for (size_t i = 0; i < fast.blocks.size(); ++i) {
        FloorBlock& a = fast.blocks[i];
        FloorBlock& b = slow.blocks[i];
        EXPECT_EQ(a.floorNumber, b.floorNumber);
        EXPECT_EQ(a.storeyCount, b.storeyCount);
        Loader& la = a.open();
        Loader& lb = b.open();
        EXPECT_EQ(la.bytes(), lb.bytes());
        EXPECT_EQ(la.position(), lb.position());
        EXPECT_EQ(la.streamFormatFlag(), lb.streamFormatFlag());
        // Opening twice gives the same reader.
        EXPECT_EQ(&a.open(), &la);
    }
}

TEST(FloorBlocks, DeferredCopiesMatchTheBlocksCopiedAtOnce)
{
    std::mt19937 rng(31122026);
    for (int round = 0; round < 6000; ++round) {
        const std::string section = randomSection(rng);
        SCOPED_TRACE(round);
        expectSameBlocks(section);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(FloorBlocks, EdgeSections)
{
    // Empty, a count alone, one empty block, one block whose head ends in the middle of a number,
    // duplicated blocks and a block of exactly the head's width.
    std::vector<std::string> sections;
    sections.push_back({});
    auto section = [](std::vector<std::string> blocks, int64_t count) {
        std::string s;
        appendVarint(s, 0);
        appendVarint(s, count);
        for (const auto& b : blocks) {
            appendVarint(s, int64_t(b.size()));
            s += b;
        }
        return s;
    };
    ArchiveWriter head;
    head.writeInt(7);
    head.writeInt(2);
    std::string full = head.bytes() + std::string("floor data");
    std::string wideHead;
    appendVarint(wideHead, 0);
    appendVarint(wideHead, int64_t(1) << 34);
    appendVarint(wideHead, -(int64_t(1) << 34));
    sections.push_back(section({}, 0));
    sections.push_back(section({}, 1));
    sections.push_back(section({""}, 1));
    sections.push_back(section({head.bytes().substr(0, 2)}, 1));
    sections.push_back(section({full, full, full}, 3));
    sections.push_back(section({wideHead, wideHead + "x"}, 2));
    sections.push_back(section({std::string(16, '\x80')}, 1));
    sections.push_back(section({std::string(15, '\x80') + '\x01'}, 1));
    for (const auto& s : sections)
        expectSameBlocks(s);
}

}  // namespace
