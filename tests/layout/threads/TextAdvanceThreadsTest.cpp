// Advances of code points beyond the prebuilt table are measured once and kept for every thread:
// on random code points of every range, cold and warm, on one thread and on eight at once, they
// are the numbers measuring through the font on each call gives, and so are the text boxes built
// from them.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "layout/BoundProcessor.h"
#include "layout/TextAdvanceTable.h"
#include "render/overlay/OverlayFontSetting.h"

namespace {

using zel::BoundProcessor;
using zel::TextAdvanceTable;

struct MeasureEachCall {
    MeasureEachCall() { TextAdvanceTable::setMeasureEachCall(true); }
    ~MeasureEachCall() { TextAdvanceTable::setMeasureEachCall(false); }
};

std::unique_ptr<TextAdvanceTable> freshTable()
{
    const zel::OverlayFontChoice choice = zel::overlayFontChoice();
    return std::make_unique<TextAdvanceTable>(choice.file, choice.face, zel::kOverlayFontSize);
}

// Code points from every range the table treats apart: the prebuilt table, its first code points
// beyond, CJK, the grade symbols, private use, the end of the basic plane and beyond it.
std::vector<uint32_t> randomCodes(uint32_t seed, size_t n)
{
    std::mt19937 rng(seed);
    const std::pair<uint32_t, uint32_t> ranges[] = {
        {0x20, TextAdvanceTable::kTableSize - 1}, {TextAdvanceTable::kTableSize, TextAdvanceTable::kTableSize + 8},
        {0x4E00, 0x9FFF},                         {0xE530, 0xE533},
        {0xE000, 0xF8FF},                         {0xFFF0, 0xFFFF},
        {0x10000, 0x10010},                       {0x1F600, 0x1F64F}};
    std::uniform_int_distribution<size_t> which(0, std::size(ranges) - 1);
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < n; ++i) {
        const auto [lo, hi] = ranges[which(rng)];
        codes.push_back(std::uniform_int_distribution<uint32_t>(lo, hi)(rng));
    }
    return codes;
}

std::vector<int32_t> measuredEachCall(const TextAdvanceTable& table, const std::vector<uint32_t>& codes)
{
    MeasureEachCall former;
    std::vector<int32_t> out;
    for (uint32_t c : codes)
        out.push_back(table.advance(c));
    return out;
}

TEST(TextAdvanceThreadsTest, KeptAdvancesAreTheFontsOnEveryAskingColdAndWarm)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        const auto table = freshTable();
        const auto codes = randomCodes(seed, 3000);  // repeats among them: cold and warm alike
        const auto expected = measuredEachCall(*table, codes);
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < codes.size(); ++i)
                ASSERT_EQ(table->advance(codes[i]), expected[i]) << std::hex << codes[i] << " pass " << pass;
        // The former form asked afterwards still agrees: keeping changed nothing in the font.
        EXPECT_EQ(measuredEachCall(*table, codes), expected);
    }
}

TEST(TextAdvanceThreadsTest, EightThreadsFillingOneTableAtOnceReadTheFontsAdvances)
{
    const auto table = freshTable();
    const auto codes = randomCodes(7, 4000);
    const auto expected = measuredEachCall(*table, codes);
    std::vector<std::vector<int32_t>> seen(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            // Each thread walks the same code points from its own starting point, so that some
            // are first asked for on several threads at once.
            seen[t].resize(codes.size());
            for (size_t k = 0; k < codes.size(); ++k) {
                const size_t i = (k + t * 97) % codes.size();
                seen[t][i] = table->advance(codes[i]);
            }
        });
    for (auto& th : threads)
        th.join();
    for (size_t t = 0; t < seen.size(); ++t)
        EXPECT_EQ(seen[t], expected) << "thread " << t;
}

TEST(TextAdvanceThreadsTest, TextBoxesOfMixedLabelsMatchTheFormerMeasuring)
{
    const char* labels[] = {"中文标注 A-12", "钢筋 Φ8@200", "YB1 楼板 ×2", "\xee\x94\xb0" "8@150", "plain"};
    for (const char* s : labels) {
        auto build = [&] {
            return BoundProcessor::TextData({1, 2}, {0, 0}, {4, 4}, VORN::UTFString(s), 0.35f, 0.8f, 0, 0.3f, 2,
                                            false);
        };
        std::vector<BoundProcessor::Rect> former;
        {
            MeasureEachCall each;
            former = build().boxes;
        }
        const auto kept = build().boxes;
        ASSERT_EQ(kept.size(), former.size()) << s;
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].left, former[i].left) << s;
            EXPECT_EQ(kept[i].right, former[i].right) << s;
            EXPECT_EQ(kept[i].top, former[i].top) << s;
            EXPECT_EQ(kept[i].bottom, former[i].bottom) << s;
        }
    }
}

}  // namespace
