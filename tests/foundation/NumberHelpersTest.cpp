#include "foundation/NumberHelpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "foundation/DxfTable.h"
#include "foundation/SheetNumbers.h"
#include "xl/Book.h"
#include "xl/Format.h"
#include "xl/Sheet.h"

namespace zel {
namespace {

TEST(RoundToDecimals, TableValues)
{
    struct Case {
        float x;
        int n;
        float expected;
    };
    const Case cases[] = {
        {1.5f, 0, 2.0f},      {2.5f, 0, 3.0f},      {-2.5f, 0, -3.0f},   {0.125f, 2, 0.13f},
        {2.345f, 2, 2.34f},  // 100 x 2.35f is 234.99998f: the float step takes the unit back
        {-2.345f, 2, -2.34f}, {7.0f, -1, 0.0f},     {1.44f, 1, 1.4f},    {0.0f, 3, 0.0f},
        {123.456f, 1, 123.5f}, {1e30f, 0, 1e30f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundToDecimals(c.x, c.n), c.expected) << c.x << " " << c.n;
}

TEST(IsNumberToken, Characters)
{
    EXPECT_FALSE(isNumberToken(""));
    EXPECT_TRUE(isNumberToken("12.5"));
    EXPECT_TRUE(isNumberToken("-3"));
    EXPECT_TRUE(isNumberToken("+.-"));  // only the characters are checked
    EXPECT_FALSE(isNumberToken("1e5"));
    EXPECT_FALSE(isNumberToken("1 2"));
}

TEST(DxfTable, CellsAndLists)
{
    DxfCell text("HRB400", 2, 3, 1, 1, 5, 0.0f, 20.0f);
    EXPECT_EQ(text.kind, DxfCell::TextCell);
    EXPECT_EQ(text.content, nullptr);
    EXPECT_EQ(text.offsetY, 20.0f);
    auto content = DxfCell::initContentCell(nullptr, 4, 5, 1.0f, 2.0f);
    EXPECT_EQ(content->kind, DxfCell::ContentCell);
    EXPECT_TRUE(content->text.empty());
    EXPECT_EQ(content->columnSpan, 1);
    EXPECT_EQ(content->rowSpan, 1);
    EXPECT_EQ(content->alignment, 5);
    EXPECT_EQ(content->column, 4);
    EXPECT_EQ(content->row, 5);
    EXPECT_EQ(content->offsetX, 1.0f);
    DxfTable table;
    EXPECT_TRUE(table.cells.empty());
    EXPECT_EQ(table.origin.z, 0.0f);
    table.addColumnWidth(30);
    table.addRowHeight(8);
    table.setPosition(VORN::Vector3(1, 2, 3));
    EXPECT_EQ(table.columnWidths, std::vector<float>{30});
    EXPECT_EQ(table.rowHeights, std::vector<float>{8});
    EXPECT_EQ(table.origin.y, 2.0f);
    auto copy = DxfTable::makeCell(table.cells, text);
    ASSERT_EQ(table.cells.size(), 1u);
    EXPECT_NE(copy.get(), &text);
    EXPECT_EQ(copy->text, "HRB400");
    EXPECT_EQ(copy->row, 3);
}

}  // namespace
}  // namespace zel

namespace {

// The first forms of the rounding helpers, with std::pow for the scale.
float roundToDecimalsWithPow(float x, int n)
{
    if (n < 0)
        return 0.0f;
    const double a = std::pow(10.0, n);
    const double t = std::trunc((std::fabs(double(x)) + 0.5 / a) * a);
    float v = float(t / a);
    if (std::signbit(x))
        v = -v;
    const float b = float(a);
    const float product = b * v;
    return std::trunc(product) / b;
}

double decimalNumberWithPow(float value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double v = std::round(double(roundToDecimalsWithPow(value, decimals)) * scale) / scale;
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

// The table of powers gives std::pow's values, and the rounding helpers built on it give the
// values of their forms with std::pow, bit for bit, over random figures of every magnitude.
TEST(RoundToDecimals, PowersFromTheTableEqualPow)
{
    for (int n = -8; n <= 40; ++n)
        EXPECT_EQ(std::bit_cast<uint64_t>(powerOfTen(n)), std::bit_cast<uint64_t>(std::pow(10.0, n))) << n;
    std::mt19937 rng(31337);
    std::uniform_real_distribution<float> mantissa(-10.0f, 10.0f);
    for (int i = 0; i < 200000; ++i) {
        const float x = mantissa(rng) * std::pow(10.0f, float(int(rng() % 13) - 6));
        const int n = int(rng() % 10) - 1;
        ASSERT_EQ(std::bit_cast<uint32_t>(roundToDecimals(x, n)), std::bit_cast<uint32_t>(roundToDecimalsWithPow(x, n)))
            << x << ", " << n;
        ASSERT_EQ(std::bit_cast<uint64_t>(decimalNumber(x, n)), std::bit_cast<uint64_t>(decimalNumberWithPow(x, n)))
            << x << ", " << n;
    }
}

// The number format of each count of decimals, whether its text is kept or made, is one format a
// book: "0", "0.0", "0.00" and so on; none or fewer than none give "0".
TEST(DecimalFormat, OneFormatPerCountOfDecimals)
{
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* base = book.addFormat();
    xl::Sheet* sheet = book.addSheet("s");
    for (int d = -2; d <= 9; ++d) {
        xl::Format* f = decimalFormat(*sheet, base, d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->numFormat(), d > 0 ? "0." + std::string(size_t(d), '0') : std::string("0")) << d;
        EXPECT_EQ(decimalFormat(*sheet, base, d), f) << d;
    }
}

// The inline rounding against std::lround: halves and their neighbours on both sides, small and
// large magnitudes, both zeros, the edge of the inline range, infinities and not-a-number.
TEST(RoundToLong, EqualsTheLibraryRounding)
{
    std::vector<double> figures = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                                   4503599627370495.5, -4503599627370495.5, 4503599627370496.0, -4503599627370496.0,
                                   9007199254740993.0, 1e18, -1e18, 1e300, -1e300, 5e-324, -5e-324,
                                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 rng(90210);
    for (int i = 0; i < 200000; ++i) {
        const double half = double(int64_t(rng() % 4000001) - 2000000) + 0.5;
        figures.push_back(half);
        figures.push_back(std::nextafter(half, 0.0));
        figures.push_back(std::nextafter(half, half * 2));
        figures.push_back(std::ldexp(double(int64_t(rng() >> 11)) - double(1ull << 52), int(rng() % 80) - 60));
        figures.push_back(std::bit_cast<double>(rng()));
    }
    for (const double x : figures) {
        if (std::isnan(x) || std::fabs(x) >= 9.2e18)
            continue;  // std::lround leaves these unspecified; roundToLong hands them to it
        ASSERT_EQ(roundToLong(x), std::lround(x)) << std::hexfloat << x;
    }
}
