// Blocks sorted by name from keys of their names' first bytes come in the order std::stable_sort
// by the names gives them: random names of the drawing's kinds (counters in hex, long names
// sharing their first 16 bytes and more, names that differ only past them or only in their
// length, names with a zero byte at their end, bytes above 127), with repeated names keeping the
// order they had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dxf/SaveForms.h"
#include "dxf/dx_ifaceBlock.h"

namespace zel {
namespace {

// A random name of one of the mixes below.
std::string randomName(std::mt19937& rng, int mix)
{
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<uint32_t> counter(0, 0x3FFFF);
    char hex[16];
    switch (mix) {
    case 0:  // the drawing's generated names: a fixed stem and a counter in hex
        std::snprintf(hex, sizeof hex, "%x", unsigned(counter(rng)));
        return "6b3bd4b0" + std::string(hex);
    case 1: {  // long names sharing their first 16 bytes or more, differing near byte 16
        std::string stem = "PC_sheet_views__";  // 16 bytes
        const int tail = pick(rng);
        if (tail < 3)
            return stem.substr(0, size_t(13 + tail));  // no longer than 16, prefixes of the stem
        stem += char('a' + pick(rng) % 3);
        if (tail < 7)
            stem += std::to_string(pick(rng));
        return stem;
    }
    case 2: {  // short names differing only in their length or a zero byte at their end
        std::string name = "AB";
        for (int i = pick(rng) % 4; i > 0; --i)
            name += pick(rng) < 5 ? 'C' : '\0';
        return name;
    }
    default: {  // names with bytes above 127 (UTF-8 texts) mixed with plain ones
        static const char* const parts[] = {"钢筋", "板", "A", "a", "\xff", "_", "Z", "板面"};
        std::string name;
        for (int i = 1 + pick(rng) % 3; i > 0; --i)
            name += parts[size_t(pick(rng)) % 8];
        return name;
    }
    }
}

TEST(BlocksByName, KeyedSortGivesTheOrderOfTheStableSortByName)
{
    struct Case {
        uint32_t seed;
        size_t blocks;
        int mixes;  // the name mixes drawn from: 0 .. mixes - 1
    };
    const Case cases[] = {{1, 0, 1}, {2, 1, 1}, {3, 2000, 1}, {4, 500, 2}, {5, 300, 3}, {6, 800, 4}, {7, 64, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        std::mt19937 rng(c.seed);
        std::uniform_int_distribution<int> mix(0, c.mixes - 1);
        std::vector<std::unique_ptr<dx_ifaceBlock>> owned;
        std::vector<dx_ifaceBlock*> blocks;
        for (size_t i = 0; i < c.blocks; ++i) {
            owned.push_back(std::make_unique<dx_ifaceBlock>());
            // Every fifth name repeats an earlier one.
            owned.back()->name = i > 0 && i % 5 == 0 ? blocks[rng() % blocks.size()]->name : randomName(rng, mix(rng));
            blocks.push_back(owned.back().get());
        }
        std::vector<dx_ifaceBlock*> expected = blocks;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const dx_ifaceBlock* a, const dx_ifaceBlock* b) { return a->name < b->name; });
        sortBlocksByName(blocks);
        ASSERT_EQ(blocks.size(), expected.size());
        for (size_t i = 0; i < blocks.size(); ++i)
            ASSERT_EQ(blocks[i], expected[i]) << "at " << i << ": " << blocks[i]->name << " for " << expected[i]->name;
    }
}

}  // namespace
}  // namespace zel
