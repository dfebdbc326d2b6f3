// The writer's numbers against their former formatting: random values of every magnitude and the
// coordinates drawings hold (multiples of small powers of two), each written the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "FormerNumberForm.h"
#include "dxfrw/DxfGroupWriters.h"

namespace numberform {

std::string written(double v) {
    std::string out;
    dxfrw::formatDouble(v, out);
    return out;
}

}  // namespace numberform

TEST(NumberText, EveryValueWrittenAsItsFormerForm) {
    std::mt19937_64 rng(20260102);
    std::vector<double> values = {0.0, -0.0, 0.001, -0.001, 0.0009765625, -0.0009765625, 0.00099, 0.0010009765625,
                                  0.01, 0.009765625, 0.0625, 0.5, 1.0 / 3, 99999.9990234375, -99999.9990234375,
                                  99999.5, 100000.5, 1e5, -1e5, 1e-300, 5e-324, 1.7976931348623157e308,
                                  std::numeric_limits<double>::infinity(), std::nan("")};
    // Every multiple of 1/1024 near zero, then multiples of 1/2^k across the range.
    for (int n = -300000; n <= 300000; ++n)
        values.push_back(n / 1024.0);
    std::uniform_int_distribution<std::int64_t> units(-110000000, 110000000);
    for (int i = 0; i < 400000; ++i)
        values.push_back(static_cast<double>(units(rng)) / static_cast<double>(1 << (i % 14)));
    // Decimal values as typed (0.1 steps and the like), and any bits at all.
    std::uniform_real_distribution<double> span(-2e5, 2e5);
    for (int i = 0; i < 200000; ++i) {
        values.push_back(std::round(span(rng) * 100) / 100);
        values.push_back(span(rng));
        const std::uint64_t bits = rng();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    int wrong = 0;
    for (double v : values) {
        const std::string expected = formernumber::formatDouble(v);
        const std::string got = numberform::written(v);
        if (got != expected && ++wrong <= 10)
            ADD_FAILURE() << "value " << std::hexfloat << v << ": " << got << " instead of " << expected;
    }
    EXPECT_EQ(wrong, 0);
}

// A text goes out without a copy exactly when encoding would give it back unchanged (and, for a
// code page, when it is ASCII): random texts of ASCII, line breaks, NUL bytes, valid and broken
// UTF-8, of every length around the eight-byte steps.
TEST(StringEncoder, PlainExactlyWhenEncodingKeepsTheText) {
    std::mt19937 rng(147);
    const std::vector<std::string> pieces = {"a", "KL", "AcDbEntity", " ", "\n", "\r", std::string(1, '\0'), "梁",
                                             "\xC3\xA9", "\xF0\x9F\x98\x80", "\xC3", "\x80", "\xFF", "\xED\xA0\x80",
                                             "\x7F", "~"};
    for (bool utf8 : {true, false}) {
        dxfrw::DxfStringEncoder enc;
        enc.setUtf8(utf8);
        enc.setCodePage("CP936");
        int wrong = 0;
        for (int i = 0; i < 60000; ++i) {
            std::string text;
            const int n = static_cast<int>(rng() % 24);
            const bool mostlyAscii = rng() % 4 != 0;
            for (int k = 0; k < n; ++k)
                text += mostlyAscii && rng() % 16 != 0 ? pieces[rng() % 4] : pieces[rng() % pieces.size()];
            bool ascii = true;
            for (char c : text)
                ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            const bool expected = enc.encode(text) == text && (utf8 || ascii);
            if (enc.isPlain(text) != expected && ++wrong <= 5)
                ADD_FAILURE() << (utf8 ? "utf8" : "code page") << " text of " << text.size() << " bytes";
        }
        EXPECT_EQ(wrong, 0);
    }
}
