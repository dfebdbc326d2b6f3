#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/NaturalOrder.h"

using namespace zel;

namespace {

// The order the names' tokens give, so that both forms of the comparison are checked together.
bool tokensLess(const std::string& a, const std::string& b)
{
    return compareNameTokens(splitNameTokens(a), splitNameTokens(b)) == 1;
}

}  // namespace

TEST(NaturalOrderTest, PairsInBothDirections)
{
    // a strictly before b.
    const std::pair<std::string, std::string> before[] = {
        {"板2", "板10"},
        {"A9b", "A10"},
        {"1a", "a"},  // a number token before a text token
        {"ab", "abc"},
        {"\xD6\xD0", "Z"},      // 中 in GBK: a byte of 0x80 or more is negative as a signed byte
        {"\xE4\xB8\xAD", "Z"},  // 中 in UTF-8
        {"W2", "W10"},
        {"W9", "W10"},
        {"a1b2", "a1b10"},
        {"", "a"},
        {"W", "W1"},
        {"W1", "X0"},
        {"a1", "ab"},  // the text run "a" is a prefix of "ab"
        {"a1", "a1b"},
        {"PCQ-1-9", "PCQ-1-10"},
        {"W02", "W3"},
        {"B999999999999", "B1000000000000"},  // 12 and 13 digits, beyond any 32-bit integer
        {"B4294967296", "B4294967297"},
        {"99999999999999999999", "100000000000000000000"},
    };
    for (const auto& [a, b] : before) {
        EXPECT_TRUE(naturalOrderLess(a, b)) << a << " < " << b;
        EXPECT_FALSE(naturalOrderLess(b, a)) << b << " !< " << a;
        EXPECT_TRUE(tokensLess(a, b)) << a << " < " << b;
        EXPECT_FALSE(tokensLess(b, a)) << b << " !< " << a;
    }
    // Equivalent: neither sorts first.
    const std::pair<std::string, std::string> same[] = {
        {"a01", "a1"}, {"W002", "W2"}, {"", ""}, {"W10", "W10"}, {"x0", "x000"}, {"007", "7"},
    };
    for (const auto& [a, b] : same) {
        EXPECT_FALSE(naturalOrderLess(a, b)) << a << " " << b;
        EXPECT_FALSE(naturalOrderLess(b, a)) << b << " " << a;
        EXPECT_EQ(compareNameTokens(splitNameTokens(a), splitNameTokens(b)), 0) << a << " " << b;
    }
}

TEST(NaturalOrderTest, NamesSplitIntoTextAndNumberTokens)
{
    const std::vector<NameToken> t = splitNameTokens("B12a3");
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].value, -1);
    EXPECT_EQ(t[0].text, "B");
    EXPECT_EQ(t[1].value, 12);
    EXPECT_EQ(t[1].text, "12");
    EXPECT_EQ(t[2].value, -1);
    EXPECT_EQ(t[2].text, "a");
    EXPECT_EQ(t[3].value, 3);
    const std::vector<NameToken> one = splitNameTokens("abc");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text, "abc");
    EXPECT_TRUE(splitNameTokens("").empty());
    // A run past 32 bits keeps its digits (the comparison uses them) and a saturated value.
    const std::vector<NameToken> big = splitNameTokens("x000123456789012");
    ASSERT_EQ(big.size(), 2u);
    EXPECT_EQ(big[1].text, "123456789012");
    EXPECT_EQ(big[1].value, INT32_MAX);
    EXPECT_EQ(splitNameTokens("00")[0].text, "");
    EXPECT_EQ(splitNameTokens("00")[0].value, 0);
}

TEST(NaturalOrderTest, StableSortKeepsEquivalentNamesInPlace)
{
    std::vector<std::string> names = {"W10", "W2", "W02", "W1", "W", "W002", "V7", "W2a", "W2b", "W20", "W3"};
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return naturalOrderLess(a, b); });
    const std::vector<std::string> expected = {"V7", "W", "W1", "W2", "W02", "W002", "W2a", "W2b", "W3", "W10", "W20"};
    EXPECT_EQ(names, expected);
}

// Irreflexive, transitive and with a transitive equivalence over random names with Chinese bytes,
// leading zeros and long runs; the streaming comparison agrees with the token one on every pair.
TEST(NaturalOrderTest, RandomNamesGiveAStrictWeakOrder)
{
    std::mt19937 rng(11);
    const char* pieces[] = {"A", "b", "-", "\xE5\xA2\x99", "\xD6\xD0", "0", "00", "7", "12", "123456789012", "z"};
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) {
        std::string s;
        for (int p = int(rng() % 5); p > 0; --p)
            s += pieces[rng() % std::size(pieces)];
        names.push_back(s);
    }
    for (const auto& a : names) {
        EXPECT_FALSE(naturalOrderLess(a, a));
        for (const auto& b : names) {
            ASSERT_EQ(naturalOrderLess(a, b), tokensLess(a, b)) << "'" << a << "' '" << b << "'";
            if (!naturalOrderLess(a, b))
                continue;
            for (const auto& c : names) {
                if (naturalOrderLess(b, c))
                    ASSERT_TRUE(naturalOrderLess(a, c)) << a << " " << b << " " << c;
                // incomparability is transitive: a < b and c equivalent to b give a < c
                if (!naturalOrderLess(b, c) && !naturalOrderLess(c, b))
                    ASSERT_TRUE(naturalOrderLess(a, c)) << a << " " << b << " " << c;
            }
        }
    }
}

// The sort keys compare as the names do, on every pair of random names with Chinese bytes,
// leading zeros, zero runs, long runs and names that are prefixes of others.
TEST(NaturalOrderTest, SortKeysCompareAsTheNames)
{
    std::mt19937 rng(82);
    const char* pieces[] = {"A", "b", "-", "\xE5\xA2\x99", "\xD6\xD0", "0", "00", "7", "07", "12", "123456789012", "z", "\x01"};
    std::vector<std::string> names = {"", "0", "000", "a", "a0", "a00", "a1", "a01", "ab", "a1b", "a1a"};
    for (int i = 0; i < 150; ++i) {
        std::string s;
        for (int p = int(rng() % 5); p > 0; --p)
            s += pieces[rng() % std::size(pieces)];
        names.push_back(s);
    }
    std::vector<std::u16string> keys;
    for (const auto& n : names)
        keys.push_back(naturalOrderKey(n));
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = 0; j < names.size(); ++j) {
            const bool less = naturalOrderLess(names[i], names[j]);
            const bool greater = naturalOrderLess(names[j], names[i]);
            ASSERT_EQ(keys[i] < keys[j], less) << "'" << names[i] << "' '" << names[j] << "'";
            ASSERT_EQ(keys[i] == keys[j], !less && !greater) << "'" << names[i] << "' '" << names[j] << "'";
        }
}

// python3-natsort, a sorter nobody here wrote, orders ASCII names without leading zeros the same.
TEST(NaturalOrderTest, AsciiNamesSortAsNatsortDoes)
{
    std::mt19937 rng(5);
    const char* pieces[] = {"A", "B", "a", "b", "_", "x", "1", "2", "9", "10", "42", "100", "20000000000"};
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        std::string s;
        for (int p = 1 + int(rng() % 4); p > 0; --p)
            s += pieces[rng() % std::size(pieces)];
        names.push_back(s);
    }
    std::string input;
    for (const auto& n : names)
        input += n + "\n";
    std::string out;
    const int rc = testsupport::runProgram(
        {testsupport::debianPython(), "-c",
         "import sys, natsort\n"
         "names = sys.stdin.read().split('\\n')[:-1]\n"
         "print('\\n'.join(natsort.natsorted(names)))\n"},
        &out, input);
    ASSERT_EQ(rc, 0) << out;
    std::vector<std::string> theirs;
    for (size_t s = 0; s < out.size();) {
        const size_t e = out.find('\n', s);
        theirs.push_back(out.substr(s, e - s));
        s = e == std::string::npos ? out.size() : e + 1;
    }
    std::vector<std::string> ours = names;
    std::stable_sort(ours.begin(), ours.end(),
                     [](const std::string& a, const std::string& b) { return naturalOrderLess(a, b); });
    EXPECT_EQ(ours, theirs);
}

namespace {

// The key as it was appended unit by unit: the oracle of the in-place writer.
std::u16string keyAppendedByUnits(std::string_view s)
{
    std::u16string key;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] >= '0' && s[i] <= '9') {
            size_t e = i;
            while (e < s.size() && s[e] >= '0' && s[e] <= '9')
                ++e;
            size_t b = i;
            while (b < e && s[b] == '0')
                ++b;
            key.push_back(char16_t(1));
            key.push_back(char16_t((e - b) >> 16));
            key.push_back(char16_t((e - b) & 0xFFFF));
            for (size_t k = b; k < e; ++k)
                key.push_back(char16_t(s[k]));
            i = e;
            continue;
        }
        key.push_back(char16_t(2 + int(static_cast<signed char>(s[i])) + 128));
        ++i;
    }
    return key;
}

}  // namespace

TEST(NaturalOrderTest, KeysWrittenInPlaceEqualTheUnitByUnitForm)
{
    // Digit runs of one byte between texts (the most units a byte), zero runs, bytes above 127,
    // appended behind an earlier key.
    const std::string pieces[] = {"0", "00", "7", "012", "a", "KL", "-", "梁", "\xff", "99999"};
    std::mt19937 random(5);
    for (int round = 0; round < 2000; ++round) {
        std::string name;
        const int count = int(random() % 12);
        for (int k = 0; k < count; ++k)
            name += pieces[random() % std::size(pieces)];
        std::u16string key = u"\x5\x6";
        zel::appendNaturalOrderKey(name, key);
        ASSERT_EQ(key, u"\x5\x6" + keyAppendedByUnits(name)) << name;
        ASSERT_EQ(zel::naturalOrderKey(name), keyAppendedByUnits(name)) << name;
    }
}
