#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/NaturalOrder.h"

using namespace zel;

TEST(NaturalOrderTest, DigitRunsCompareAsNumbers)
{
    const std::pair<const char*, const char*> before[] = {
        {"W2", "W10"},     {"W9", "W10"},   {"a1b2", "a1b10"}, {"", "a"},      {"W", "W1"},
        {"W1", "X0"},      {"1", "a"},      {"W02", "W3"},     {"W2", "W02"},  {"W2x", "W02y"},
        {"PCQ-1-9", "PCQ-1-10"}, {"99999999999999999999", "100000000000000000000"},
    };
    for (const auto& [a, b] : before) {
        EXPECT_TRUE(naturalOrderLess(a, b)) << a << " < " << b;
        EXPECT_FALSE(naturalOrderLess(b, a)) << b << " !< " << a;
    }
    EXPECT_FALSE(naturalOrderLess("W10", "W10"));
    EXPECT_FALSE(naturalOrderLess("", ""));
}

TEST(NaturalOrderTest, SortingIsAStrictOrder)
{
    std::vector<std::string> names = {"W10", "W2", "W02", "W1", "W", "W002", "V7", "W2a", "W2b", "W20", "W3"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return naturalOrderLess(a, b); });
    const std::vector<std::string> expected = {"V7", "W", "W1", "W2", "W02", "W002", "W2a", "W2b", "W3", "W10", "W20"};
    EXPECT_EQ(names, expected);
    // Irreflexive and transitive over every triple.
    for (const auto& a : names) {
        EXPECT_FALSE(naturalOrderLess(a, a));
        for (const auto& b : names)
            for (const auto& c : names)
                if (naturalOrderLess(a, b) && naturalOrderLess(b, c)) {
                    EXPECT_TRUE(naturalOrderLess(a, c)) << a << " " << b << " " << c;
                }
    }
}
