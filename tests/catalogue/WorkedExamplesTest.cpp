// The documented examples of the catalogue, numbering and numbering checks in one table: each row
// computes a text and compares it with the one the documentation gives.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "building/NumberingChecks.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibrary.h"

using namespace zel;

namespace {

std::string joined(const std::vector<int64_t>& numbers)
{
    std::string text;
    for (int64_t n : numbers)
        text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}

// Builds a library of its own, so the rows do not see each other's names. The rows show the rule:
// the result carries a number even if the wanted name is free, a bare ABC counts as 1, and the
// number after the highest is taken, so beside ABC_2 the answer is ABC_3 although ABC_1 is free.
std::string uniqueName(std::vector<std::string> present, const std::string& wanted)
{
    PropertyLibrary library(kPropertyBeamBuildIn);
    for (const auto& name : present)
        library.getOrCreate(name);
    return library.makeUniqueName(wanted);
}

std::string naturallySorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end(), naturalNameLess);
    std::string text;
    for (const auto& n : names)
        text += (text.empty() ? "" : " ") + n;
    return text;
}

struct Example {
    const char* label;
    // A function, so that the text is computed in the loop at the end and not while the table is
    // built.
    std::function<std::string()> compute;
    const char* expected;
};

}  // namespace

TEST(WorkedExamples, AllInOneTable)
{
    // The panel number sits above the low 16 bits, which hold the suffix, so or-ing in 2 adds the
    // letter b. The ull is needed because the shifted number takes 48 bits.
    const uint64_t twoWay = 2167392442ull << 16;
    // The letterSuffix rows follow base 24 with a as 0 and the lowest digit first: 25 is 1 + 1 x
    // 24 and gives "bb", 48 is 0 + 2 x 24 and gives "ac".
    const Example examples[] = {
        {"two-way panel code", [&] { return formatPanelCode(twoWay, false); }, "DBS1-67-3924-42"},
        {"with suffix 2", [&] { return formatPanelCode(twoWay | 2, false); }, "DBS1-67-3924-42b"},
        {"with line break", [&] { return formatPanelCode(twoWay, true); }, "DBS1-67-\\P3924-42"},
        {"one-way panel code", [] { return formatPanelCode(1167332002ull << 16, false); }, "DBD67-3320-02"},
        {"letterSuffix(24)", [] { return letterSuffix(24); }, "ab"},
        {"letterSuffix(25)", [] { return letterSuffix(25); }, "bb"},
        {"letterSuffix(48)", [] { return letterSuffix(48); }, "ac"},
        {"unique name in an empty library", [] { return uniqueName({}, "ABC"); }, "ABC_1"},
        {"unique name beside ABC", [] { return uniqueName({"ABC"}, "ABC"); }, "ABC_2"},
        {"unique name beside ABC_1", [] { return uniqueName({"ABC_1"}, "ABC"); }, "ABC_2"},
        {"unique name beside ABC_2", [] { return uniqueName({"ABC_2"}, "ABC"); }, "ABC_3"},
        {"numbers next to gaps",
         [] {
             // 4 is missing between 3 and 5, and 7 and 8 between 6 and 9; 1 and 2 touch no gap and
             // are left out.
             std::vector<int64_t> numbers = {1, 2, 3, 5, 6, 9};
             return joined(gapNeighbours(numbers));
         },
         "3, 5, 6, 9"},
        {"natural order", [] { return naturallySorted({"KL10", "B1", "KL1a", "A-1-10", "KL2", "B", "KL1", "A-1-2"}); },
         "A-1-2 A-1-10 B B1 KL1 KL1a KL2 KL10"},
        {"split KL12a",
         [] {
             const NameNumber n = splitNameNumber("KL12a");
             return n.prefix + "|" + std::to_string(n.number) + "|" + n.suffix;
         },
         "KL|12|a"},
    };
    for (const Example& e : examples)
        EXPECT_EQ(e.compute(), e.expected) << e.label;
}
