// The writer's numbers against their former formatting: random values of every magnitude and the
// coordinates drawings hold (multiples of small powers of two), each written the same; and whole
// group lines of every kind against the lines as the text writer formerly put them together.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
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
    // Values of a few binary places at every magnitude up to past 2^53 (floats among them), where
    // their exact decimal form is the shortest and where it stops being so.
    for (int i = 0; i < 600000; ++i) {
        const int bits = 1 + static_cast<int>(rng() % 53);
        const auto odd = static_cast<double>((rng() >> (64 - bits)) | 1);
        const double v = std::ldexp(odd, -static_cast<int>(rng() % 40) + (i % 4 == 0 ? 20 : 0));
        values.push_back(i % 2 ? -v : v);
        values.push_back(static_cast<double>(static_cast<float>(span(rng))));
        values.push_back(static_cast<double>(static_cast<float>(span(rng) * 1e-4)));
    }
    for (double edge : {0.0009765625, 0.00146484375, 0.0010000000000000002, 9007199254740991.5 / 2,
                        4503599627370495.5, 4503599627370496.5, 9007199254740992.0, 1e5 + 0.5, 1e15 + 0.25,
                        std::ldexp(1.0, -19), std::ldexp(3.0, -20), std::ldexp(1.0, 52) + 0.5, 0.5, 0.25}) {
        values.push_back(edge);
        values.push_back(-edge);
        values.push_back(std::nextafter(edge, 0.0));
        values.push_back(std::nextafter(edge, 1e300));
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

// The digits of a value's fraction go through vector lanes: every value written as by the runs of
// eight one after the other, down to the bytes the buffer holds past the number (which the line
// writers write over), for values of one to sixteen binary places, whole parts of every length up
// to eight digits, either sign, and any bits at all.
TEST(NumberText, VectorDigitRunsWriteTheSameBytesAsScalarRuns) {
    std::mt19937_64 rng(20270104);
    std::vector<double> values;
    for (int i = 0; i < 400000; ++i) {
        const int t = 1 + static_cast<int>(rng() % 16);
        const std::uint64_t wholeDigits = rng() % 9;
        std::uint64_t whole = rng() % 100000000;
        for (std::uint64_t d = wholeDigits; d < 8; ++d)
            whole /= 10;
        const std::uint64_t fraction = (rng() >> (64 - t)) | 1;
        const double v = static_cast<double>(whole) + std::ldexp(static_cast<double>(fraction), -t);
        values.push_back(i % 2 ? -v : v);
        values.push_back(static_cast<double>(static_cast<float>(std::ldexp(static_cast<double>(rng() >> 40), -8))));
        const std::uint64_t bits = rng();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    // Fractions whose sixteen digits are all nines or all zeros but the last, and the largest whole parts.
    for (double edge : {99999999.9999847412109375, 0.0000152587890625, 12345678.5, 99999999.5, 0.9999847412109375,
                        0.5, 1.0 - std::ldexp(1.0, -16), std::ldexp(1.0, -16)}) {
        values.push_back(edge);
        values.push_back(-edge);
    }
    int wrong = 0;
    for (double v : values) {
        char vector[dxfrw::kDoubleChars], scalar[dxfrw::kDoubleChars];
        std::memset(vector, '#', sizeof vector);
        std::memset(scalar, '#', sizeof scalar);
        bool vectorFinite = true, scalarFinite = true;
        const size_t n = dxfrw::formatDouble(v, vector, vectorFinite);
        const size_t m = dxfrw::formatDoubleInScalarRuns(v, scalar, scalarFinite);
        if ((n != m || std::memcmp(vector, scalar, sizeof vector) != 0 || vectorFinite != scalarFinite) &&
            ++wrong <= 10)
            ADD_FAILURE() << "value " << std::hexfloat << v << ": " << std::string(vector, n) << " instead of "
                          << std::string(scalar, m);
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

namespace numberform {

// A group as the text writer wrote it before its numbers were formatted in the output buffer:
// the code right-aligned in three places, the value as formatted on its own, a line feed each.
std::string formerLine(int code, const std::string& value) {
    std::string head = std::to_string(code);
    if (head.size() < 3)
        head.insert(0, 3 - head.size(), ' ');
    return head + "\n" + value + "\n";
}

std::string formerInt16(int value) {
    std::string digits = std::to_string(static_cast<std::int16_t>(value));
    if (digits.size() < 6)
        digits.insert(0, 6 - digits.size(), ' ');
    return digits;
}

std::string formerHandle(std::uint32_t handle) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", handle);
    return buf;
}

}  // namespace numberform

// Random groups of every kind through the text writer, past several of its buffer's flushes (so
// that lines meet the buffer's end at every offset), against the lines written the former way.
TEST(GroupLines, WrittenInPlaceAsTheirFormerForm) {
    std::mt19937_64 rng(20270103);
    std::uniform_real_distribution<double> span(-5e4, 5e4);
    std::string sink;
    std::string expected;
    int nonFinite = 0;
    {
        dxfrw::DxfOutput out;
        out.setSink(&sink);
        dxfrw::DxfStringEncoder enc;
        dxfrw::DxfTextWriter w(out, enc);
        const std::vector<std::string> texts = {"", "LINE", "AcDbEntity", "PC-text", std::string(300, 'x')};
        for (int i = 0; i < 400000; ++i) {
            // Codes of the table, past it and below zero.
            int code = static_cast<int>(rng() % 1100);
            if (rng() % 64 == 0)
                code = -static_cast<int>(rng() % 2000);
            else if (rng() % 64 == 0)
                code = 1072 + static_cast<int>(rng() % 100000);
            switch (rng() % 7) {
            case 0: {
                double v = span(rng);
                if (rng() % 3 == 0)
                    v = std::round(v * 1024) / 1024;
                if (rng() % 500 == 0)
                    v = std::numeric_limits<double>::quiet_NaN();
                nonFinite += std::isfinite(v) ? 0 : 1;
                w.writeDouble(code, v);
                expected += numberform::formerLine(code, formernumber::formatDouble(v));
                break;
            }
            case 1: {
                const int v = static_cast<int>(static_cast<std::int64_t>(rng() % 140000) - 70000);
                w.writeInt16(code, v);
                expected += numberform::formerLine(code, numberform::formerInt16(v));
                break;
            }
            case 2: {
                const auto v = static_cast<std::int32_t>(rng());
                w.writeInt32(code, v);
                expected += numberform::formerLine(code, std::to_string(v));
                break;
            }
            case 3: {
                const auto h = static_cast<std::uint32_t>(rng() >> (rng() % 64));
                w.writeHandle(code, h);
                expected += numberform::formerLine(code, numberform::formerHandle(h));
                break;
            }
            case 4: {
                const std::string& t = texts[rng() % texts.size()];
                w.writeString(code, t);
                expected += numberform::formerLine(code, t);
                break;
            }
            case 5: {
                // A point of one to three values, its codes 10 apart (the last past the table
                // now and then).
                const int n = 1 + static_cast<int>(rng() % 3);
                double values[3];
                for (int k = 0; k < n; ++k) {
                    values[k] = span(rng);
                    if (rng() % 2 == 0)
                        values[k] = static_cast<double>(static_cast<float>(values[k]));
                    if (rng() % 500 == 0)
                        values[k] = rng() % 2 ? std::numeric_limits<double>::infinity()
                                              : std::numeric_limits<double>::quiet_NaN();
                    nonFinite += std::isfinite(values[k]) ? 0 : 1;
                    expected += numberform::formerLine(code + 10 * k, formernumber::formatDouble(values[k]));
                }
                w.writeDoubles(code, values, n);
                break;
            }
            default: {
                const bool b = rng() % 2 != 0;
                w.writeBool(code, b);
                expected += numberform::formerLine(code, b ? "     1" : "     0");
                break;
            }
            }
        }
        EXPECT_EQ(w.nonFiniteCount(), nonFinite);
        out.flush();
    }
    ASSERT_GT(sink.size(), size_t(4) << 20);
    ASSERT_EQ(sink.size(), expected.size());
    for (size_t pos = 0; pos < sink.size(); pos += 4096)
        if (sink.compare(pos, 4096, expected, pos, 4096) != 0) {
            ADD_FAILURE() << "first difference near byte " << pos << ": "
                          << sink.substr(pos, 64) << " instead of " << expected.substr(pos, 64);
            break;
        }
}

// The writer's own names (record kinds, subclass markers) skip the encoder's look: random
// printable-ASCII names of every length, through the text writer in UTF-8 and in a code page and
// through the binary writer, give the bytes writeString gives them.
TEST(GroupLines, PlainNamesAsWrittenAsStrings) {
    std::mt19937 rng(20270104);
    std::vector<std::string> names = {"",      "LINE",   "AcDbEntity",       "AcDbPolyline", "AcDb3PointAngularDimension",
                                      "BLOCK", "ENDBLK", "AcDbMInsertBlock", "AcDbBlockReference"};
    for (int i = 0; i < 60000; ++i) {
        std::string n(rng() % 40, ' ');
        for (char& c : n)
            c = static_cast<char>(' ' + rng() % 95);
        names.push_back(n);
    }
    for (const bool binary : {false, true})
        for (const bool utf8 : {true, false}) {
            SCOPED_TRACE(std::string(binary ? "binary" : "text") + (utf8 ? ", UTF-8" : ", code page"));
            std::string bytes[2];
            for (int plain = 0; plain < 2; ++plain) {
                dxfrw::DxfOutput out;
                out.setSink(&bytes[plain]);
                dxfrw::DxfStringEncoder enc;
                enc.setUtf8(utf8);
                std::unique_ptr<dxfWriter> w;
                if (binary)
                    w = std::make_unique<dxfrw::DxfBinaryWriter>(out, enc);
                else
                    w = std::make_unique<dxfrw::DxfTextWriter>(out, enc);
                for (size_t k = 0; k < names.size(); ++k) {
                    const int code = k % 3 == 0 ? 0 : k % 3 == 1 ? 100 : 1001 + int(k % 70);
                    if (plain)
                        w->writePlain(code, names[k]);
                    else
                        w->writeString(code, names[k]);
                }
                out.flush();
            }
            ASSERT_GT(bytes[0].size(), size_t(1) << 20) << "too few to pass the buffer";
            EXPECT_TRUE(bytes[0] == bytes[1]) << "the names went out otherwise";
        }
}

// Every code line of the table made at compile time against the table made at run time and the
// three-place form itself; and whole lines of every code, written through each kind of value,
// starting with that line (codes past the table through the line made per call).
TEST(GroupLines, CodeLinesAsTheTableMadeAtRunTime) {
    for (int code = 0; code < 1072; ++code) {
        char expected[16];
        const int n = std::snprintf(expected, sizeof expected, "%3d\n", code);
        ASSERT_EQ(dxfrw::groupCodeLine(code), std::string_view(expected, size_t(n))) << code;
        ASSERT_EQ(dxfrw::groupCodeLine(code), dxfrw::groupCodeLine(code, true)) << code;
    }
    EXPECT_TRUE(dxfrw::groupCodeLine(-1).empty());
    EXPECT_TRUE(dxfrw::groupCodeLine(1072).empty());
    for (int code : {0, 5, 9, 10, 62, 99, 100, 330, 999, 1000, 1071, 1072, 2000, -3}) {
        std::string sink;
        {
            dxfrw::DxfOutput out;
            out.setSink(&sink);
            dxfrw::DxfStringEncoder enc;
            dxfrw::DxfTextWriter w(out, enc);
            w.writePlain(code, "AcDbLine");
            w.writeHandle(code, 0x2A);
            w.writeInt16(code, -7);
            w.writeDouble(code, 0.5);
            out.flush();
        }
        char head[16];
        std::snprintf(head, sizeof head, "%3d\n", code);
        const std::string h(head);
        EXPECT_EQ(sink, h + "AcDbLine\n" + h + "2A\n" + h + "    -7\n" + h + "0.5\n") << code;
    }
}
