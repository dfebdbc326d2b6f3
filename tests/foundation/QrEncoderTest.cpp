#include "foundation/QrEncoder.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "vorn/core/Image.h"

using zel::QrEncoder;

namespace {

// The record is about 56 KB: keep it off the test's stack frames that gtest nests deeply.
std::unique_ptr<QrEncoder> makeEncoder()
{
    return std::make_unique<QrEncoder>();
}

std::string repeat(const std::string& unit, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

// Digits, upper-case letters or lower-case letters of a given length.
std::string digits(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('0' + (i * 7 + 3) % 10));
    return s;
}

std::string upper(size_t n)
{
    static const char kSet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(kSet[(i * 11 + 5) % 45]);
    return s;
}

std::string lower(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + (i * 5 + 1) % 26));
    return s;
}

// "构件二维码" repeated: three UTF-8 bytes per character, lead bytes 0xE4-0xE7.
std::string chinese(size_t characters)
{
    static const char* const kChars[] = {"构", "件", "二", "维", "码", "预", "制", "墙", "板", "梁"};
    std::string s;
    for (size_t i = 0; i < characters; ++i)
        s += kChars[i % 10];
    return s;
}

// Writes the symbol as a greyscale PNG: four pixels per module and a four-module quiet zone.
void savePng(const QrEncoder& qr, const std::string& file)
{
    constexpr int kScale = 4;
    constexpr int kQuiet = 4;
    const int side = (qr.symbolSize + 2 * kQuiet) * kScale;
    VORN::Image image;
    image.create(static_cast<uint32_t>(side), static_cast<uint32_t>(side), VORN::PF_L8);
    uint8_t* pixels = image.getData();
    std::memset(pixels, 255, static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int x = 0; x < qr.symbolSize; ++x)
        for (int y = 0; y < qr.symbolSize; ++y)
            if (qr.isDark(x, y))
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx)
                        pixels[((y + kQuiet) * kScale + dy) * side + (x + kQuiet) * kScale + dx] = 0;
    image.save(file);
}

// The symbol's modules as text, one line per row, '#' dark.
std::string matrixText(const QrEncoder& qr)
{
    std::string out;
    for (int y = 0; y < qr.symbolSize; ++y) {
        for (int x = 0; x < qr.symbolSize; ++x)
            out.push_back(qr.isDark(x, y) ? '#' : '.');
        out.push_back('\n');
    }
    return out;
}

// The version qrencode chooses at level H, from the side of its text rendering; 0 when it
// refuses the text.
int qrencodeVersion(const std::string& text)
{
    std::string out;
    if (testsupport::runProgram({"qrencode", "-l", "H", "-t", "ASCII", "-m", "0", "-o", "-"}, &out, text) != 0)
        return 0;
    int lines = 0;
    for (char c : out)
        lines += c == '\n';
    return (lines - 17) / 4;
}

// qrencode's symbol at level H as rows of '#' (dark) and '.' (light); empty when it refuses.
std::vector<std::string> qrencodeMatrix(const std::string& text)
{
    std::string out;
    if (testsupport::runProgram({"qrencode", "-l", "H", "-t", "ASCII", "-m", "0", "-o", "-"}, &out, text) != 0)
        return {};
    std::vector<std::string> rows;
    std::string row;
    size_t column = 0;
    for (char c : out) {
        if (c == '\n') {
            rows.push_back(row);
            row.clear();
            column = 0;
        } else if (column++ % 2 == 0) {  // two characters per module
            row.push_back(c == '#' ? '#' : '.');
        }
    }
    return rows;
}

// The mask number in a symbol's top-left format information.
int maskOf(const std::vector<std::string>& rows)
{
    auto dark = [&](int x, int y) { return rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#' ? 1 : 0; };
    int bits = 0;
    for (int i = 0; i <= 5; ++i)
        bits |= dark(8, i) << i;
    bits |= dark(8, 7) << 6 | dark(8, 8) << 7 | dark(7, 8) << 8;
    for (int i = 9; i < 15; ++i)
        bits |= dark(14 - i, 8) << i;
    return ((bits ^ 0x5412) >> 10) & 7;
}

struct Segment {
    int mode;
    int length;
};

std::vector<Segment> segmentsOf(QrEncoder& qr, const std::string& text, int group = 0)
{
    EXPECT_TRUE(qr.encodeSegments(text.c_str(), static_cast<int>(text.size()), group)) << text;
    std::vector<Segment> out;
    for (int i = 0; i < qr.segmentCount; ++i)
        out.push_back({qr.segmentModes[i], qr.segmentLengths[i]});
    return out;
}

bool operator==(const Segment& a, const Segment& b)
{
    return a.mode == b.mode && a.length == b.length;
}

void PrintTo(const Segment& s, std::ostream* os)
{
    *os << "{mode " << s.mode << ", " << s.length << "}";
}

constexpr int N = QrEncoder::MODE_NUMERIC;
constexpr int A = QrEncoder::MODE_ALPHANUMERIC;
constexpr int B = QrEncoder::MODE_8BIT;

}  // namespace

TEST(QrEncoder, EmptyOrMissingTextFails)
{
    auto qr = makeEncoder();
    EXPECT_FALSE(qr->encode(""));
    EXPECT_FALSE(qr->encode(nullptr));
}

TEST(QrEncoder, SegmentsAreMergedByCost)
{
    struct Case {
        std::string text;
        std::vector<Segment> segments;
    };
    const std::vector<Case> cases = {
        {"ABC123", {{A, 6}}},
        {"a1", {{B, 2}}},
        {"abc" + digits(14), {{B, 3}, {N, 14}}},
        {digits(20), {{N, 20}}},
        {"HTTP://EXAMPLE.COM/", {{A, 19}}},
        // UTF-8 Chinese is plain 8-bit data, never kanji pairs.
        {chinese(3), {{B, 9}}},
        {"\x88\x9F", {{B, 2}}},
        {"\x9F\xFD", {{B, 2}}},
        {"\xE6\x9E\x84" "12345678901234567890", {{B, 3}, {N, 20}}},
    };
    auto qr = makeEncoder();
    for (const Case& c : cases)
        EXPECT_EQ(segmentsOf(*qr, c.text), c.segments) << c.text;
}

TEST(QrEncoder, SegmentBitLengths)
{
    struct Case {
        int mode, count, group, bits;
    };
    const Case cases[] = {
        {N, 17, 0, 4 + 10 + 50 + 7}, {N, 1, 2, 4 + 14 + 4},  {A, 10, 0, 4 + 9 + 55},
        {A, 3, 1, 4 + 11 + 17},      {B, 7, 0, 4 + 8 + 56},   {B, 7, 1, 4 + 16 + 56},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QrEncoder::segmentBitLength(c.mode, c.count, c.group), c.bits) << c.mode << " " << c.count;
}

TEST(QrEncoder, VersionGrowsAtTheCapacityLimits)
{
    struct Case {
        std::string text;
        int version;  // 0: does not fit
    };
    const std::vector<Case> cases = {
        {digits(17), 1},  {digits(18), 2},     {upper(10), 1},      {upper(11), 2},
        {lower(7), 1},    {lower(8), 2},       {lower(1273), 40},   {lower(1274), 0},
        {digits(3057), 40}, {digits(3058), 0}, {upper(1852), 40},   {upper(1853), 0},
        {chinese(424), 40}, {chinese(425), 0}, {lower(58), 6},      {lower(59), 7},
    };
    auto qr = makeEncoder();
    for (const Case& c : cases) {
        const bool ok = qr->encode(c.text.c_str());
        EXPECT_EQ(ok, c.version != 0) << c.text.size();
        if (ok) {
            EXPECT_EQ(qr->version, c.version) << c.text.size();
            EXPECT_EQ(qr->symbolSize, 4 * c.version + 17);
        }
    }
}

TEST(QrEncoder, ManySegmentsFailWithoutOverrunningTheSegmentTable)
{
    // One segment per byte: far more mode changes than the table holds.
    auto qr = makeEncoder();
    for (size_t pairs : {1478u, 1479u, 5000u, 20000u}) {
        const std::string text = repeat("a1", pairs);
        EXPECT_FALSE(qr->encode(text.c_str())) << pairs;
        EXPECT_LE(qr->segmentCount, QrEncoder::kMaxSegments);
    }
    const std::string manyChanges = repeat("a1", 3000);
    EXPECT_FALSE(qr->encodeSegments(manyChanges.c_str(), static_cast<int>(manyChanges.size()), 2));
    // The encoder stays usable afterwards.
    EXPECT_TRUE(qr->encode("KVTA"));
    EXPECT_EQ(qr->version, 1);
}

TEST(QrEncoder, AppendBitsStopsAtTheBufferEnd)
{
    auto qr = makeEncoder();
    constexpr int kEnd = QrEncoder::kMaxDataCodewords * 8;
    EXPECT_EQ(qr->appendBits(0, 0x5, 3), 3);
    EXPECT_EQ(qr->dataCodewords[0], 0xA0);
    EXPECT_EQ(qr->appendBits(kEnd - 8, 0xFF, 8), kEnd);
    EXPECT_EQ(qr->appendBits(kEnd - 7, 0xFF, 8), -1);
    EXPECT_EQ(qr->appendBits(-1, 0, 1), -1);
}

TEST(QrEncoder, ReedSolomonMatchesTheStandardsWorkedExample)
{
    // "HELLO WORLD", version 1-M: data codewords and their ten error-correction codewords.
    const uint8_t data[] = {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17};
    const uint8_t ecc[] = {196, 35, 39, 119, 235, 215, 231, 226, 93, 23};
    uint8_t work[153] = {};
    std::memcpy(work, data, sizeof data);
    QrEncoder::computeEccCodewords(work, 16, 10);
    EXPECT_EQ(std::vector<uint8_t>(work + 16, work + 26), std::vector<uint8_t>(std::begin(ecc), std::end(ecc)));
}

TEST(QrEncoder, StandardTables)
{
    struct Case {
        int version, total, dataH;
        std::vector<int> alignment;
    };
    const std::vector<Case> cases = {
        {1, 26, 9, {}},          {2, 44, 16, {18}},           {7, 196, 66, {22, 38}},
        {10, 346, 122, {28, 50}}, {40, 3706, 1276, {30, 58, 86, 114, 142, 170}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QrEncoder::totalCodewordsOf(c.version), c.total) << c.version;
        EXPECT_EQ(QrEncoder::dataCodewordsOf(c.version, 3), c.dataH) << c.version;
        int coords[6] = {};
        const int n = QrEncoder::alignmentCoordinates(c.version, coords);
        EXPECT_EQ(std::vector<int>(coords, coords + n), c.alignment) << c.version;
    }
    // Version 32 breaks the spacing rule of its neighbours.
    int coords[6] = {};
    ASSERT_EQ(QrEncoder::alignmentCoordinates(32, coords), 5);
    EXPECT_EQ(std::vector<int>(coords, coords + 5), (std::vector<int>{34, 60, 86, 112, 138}));
}

TEST(QrEncoder, MatrixHoldsOnlyTheSymbolAndItsFixedParts)
{
    auto qr = makeEncoder();
    for (int len : {5, 59}) {  // versions 1 and 7
        ASSERT_TRUE(qr->encode(lower(static_cast<size_t>(len)).c_str()));
        const int size = qr->symbolSize;
        for (int x = 0; x < QrEncoder::kMaxSymbolSize; ++x)
            for (int y = 0; y < QrEncoder::kMaxSymbolSize; ++y) {
                ASSERT_LE(qr->modules[x][y], 1);
                if (x >= size || y >= size) {
                    ASSERT_EQ(qr->modules[x][y], 0) << x << "," << y;
                }
            }
        EXPECT_TRUE(qr->isDark(8, size - 8));  // the always-dark module
        EXPECT_TRUE(qr->isDark(0, 0) && qr->isDark(size - 1, 0) && qr->isDark(0, size - 1));
        EXPECT_FALSE(qr->isDark(7, 7));
        // Format information, top-left copy: level H and the chosen mask.
        int bits = 0;
        for (int i = 0; i <= 5; ++i)
            bits |= qr->isDark(8, i) << i;
        bits |= qr->isDark(8, 7) << 6;
        bits |= qr->isDark(8, 8) << 7;
        bits |= qr->isDark(7, 8) << 8;
        for (int i = 9; i < 15; ++i)
            bits |= qr->isDark(14 - i, 8) << i;
        bits ^= 0x5412;
        EXPECT_EQ(bits >> 13, 2) << "level H";
        EXPECT_EQ((bits >> 10) & 7, qr->maskNumber);
    }
    // Version information only from version 7: 000111 110010 010100 for version 7.
    ASSERT_TRUE(qr->encode(lower(59).c_str()));
    ASSERT_EQ(qr->version, 7);
    int versionBits = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(qr->isDark(qr->symbolSize - 11 + j, i), qr->isDark(i, qr->symbolSize - 11 + j));
            versionBits |= qr->isDark(qr->symbolSize - 11 + j, i) << (3 * i + j);
        }
    EXPECT_EQ(versionBits, 0x07C94);
}

TEST(QrEncoder, MasksApplyOneAfterAnotherAndTheFirstLowestPenaltyWins)
{
    auto qr = makeEncoder();
    for (const char* text : {"KVTA", "https://example.com/view?id=12345", "预制构件"}) {
        ASSERT_TRUE(qr->encode(text));
        const int chosen = qr->maskNumber;

        // Penalties of the eight masks applied in turn on one placed matrix...
        auto sequential = std::make_unique<QrEncoder>(*qr);
        std::memset(sequential->modules, 0, sizeof sequential->modules);
        sequential->placeFunctionPatterns();
        sequential->placeCodewords();
        int penalties[8];
        for (int m = 0; m < 8; ++m) {
            sequential->applyMask(m);
            sequential->placeFormatInfo(m);
            penalties[m] = sequential->maskPenalty();
        }
        // ...equal those of a fresh placement per mask.
        for (int m = 0; m < 8; ++m) {
            auto fresh = std::make_unique<QrEncoder>(*qr);
            std::memset(fresh->modules, 0, sizeof fresh->modules);
            fresh->placeFunctionPatterns();
            fresh->placeCodewords();
            fresh->applyMask(m);
            fresh->placeFormatInfo(m);
            EXPECT_EQ(fresh->maskPenalty(), penalties[m]) << text << " mask " << m;
        }
        for (int m = 0; m < 8; ++m) {
            if (m < chosen) {
                EXPECT_GT(penalties[m], penalties[chosen]) << text << " mask " << m;
            } else {
                EXPECT_GE(penalties[m], penalties[chosen]) << text << " mask " << m;
            }
        }
    }
}

TEST(QrEncoder, PenaltyOfAHandMadeMatrix)
{
    // A 21 x 21 symbol, all light: every row and column is one run of 21 (3 + 16 each), every
    // 2 x 2 square counts (20 x 20 x 3), no finder-like pattern, and 100 % light gives 100.
    auto qr = makeEncoder();
    qr->symbolSize = 21;
    std::memset(qr->modules, 0, sizeof qr->modules);
    EXPECT_EQ(qr->maskPenalty(), 42 * 19 + 1200 + 100);

    // Row 10 starts dark, light, dark, dark, dark, light, dark, then 14 light: a finder-like
    // pattern with light (the edge) before it and after it (40). Runs: row 10 gives 1,1,3,1,1,14
    // (3 + 9), the other 20 rows 19 each; columns 0, 2, 3, 4, 6 split into 10 + 10 (2 x 8), the
    // other 16 columns 19 each. Squares over rows 9-10 and 10-11 stay uniform only for column
    // pairs 7-8 .. 19-20 (13 of 20 each): 386 x 3. Light share 436 / 441 = 98 % gives 90.
    for (int x : {0, 2, 3, 4, 6})
        qr->modules[x][10] = 0x30;
    EXPECT_EQ(qr->maskPenalty(), (20 * 19 + 12 + 5 * 16 + 16 * 19) + 40 + 386 * 3 + 90);
}

TEST(QrEncoder, ZbarReadsBackExactlyTheText)
{
    const std::vector<std::string> texts = {
        "0",
        digits(17),
        digits(18),
        digits(3057),
        "KVTA-2026 PREFAB $%*+-./:",
        upper(10),
        upper(1852),
        "a1",
        lower(7),
        lower(59),
        lower(1273),
        "abc" + digits(14),
        "https://kvta.example.com/view?project=7f3a9c&user=zhang",
        "预制叠合板 PB-01，梁 KL-2（300×600）",
        chinese(424),
        "\xE6\x9E\x84\xE4\xBB\xB6" + digits(40) + "ABCDEF" + lower(20),
    };
    testsupport::TempDir dir;
    auto qr = makeEncoder();
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        ASSERT_TRUE(qr->encode(text.c_str())) << i;
        const std::string file = (dir.path() / ("qr" + std::to_string(i) + ".png")).string();
        savePng(*qr, file);
        std::string out;
        ASSERT_EQ(testsupport::runProgram({"zbarimg", "--nodbus", "--raw", "-q", "-Sdisable", "-Sqrcode.enable", file}, &out), 0)
            << "text " << i << " version " << qr->version << "\n"
            << matrixText(*qr);
        ASSERT_FALSE(out.empty());
        if (out.back() == '\n')
            out.pop_back();
        EXPECT_EQ(out, text) << "text " << i << " version " << qr->version;
    }
}

TEST(QrEncoder, QrencodeChoosesTheSameVersion)
{
    const std::vector<std::string> texts = {
        "0",           digits(17),      digits(18),          digits(3057), upper(10), upper(11),
        upper(1852),   lower(7),        lower(8),            lower(58),    lower(59), lower(1273),
        "ABC123",      "abc" + digits(14), chinese(424),     chinese(40),
        "https://kvta.example.com/view?project=7f3a9c&user=zhang",
        "预制叠合板 PB-01，梁 KL-2（300×600）",
    };
    auto qr = makeEncoder();
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(qr->encode(texts[i].c_str())) << i;
        EXPECT_EQ(qr->version, qrencodeVersion(texts[i])) << "text " << i << ": " << texts[i].substr(0, 60);
    }
    // Both refuse what does not fit version 40 at level H.
    for (const std::string& text : {lower(1274), digits(3058), upper(1853)}) {
        EXPECT_FALSE(qr->encode(text.c_str()));
        EXPECT_EQ(qrencodeVersion(text), 0);
    }
}

TEST(QrEncoder, QrencodeAgreesOnTheByteCapacityOfEveryVersion)
{
    // The longest 8-bit text of each version, and one byte more.
    auto qr = makeEncoder();
    for (int v = 1; v <= 40; ++v) {
        const int countBits = v < 10 ? 8 : 16;
        const size_t capacity = static_cast<size_t>((8 * QrEncoder::dataCodewordsOf(v, 3) - 4 - countBits) / 8);
        for (size_t length : {capacity, capacity + 1}) {
            const std::string text = lower(length);
            const int expected = length == capacity ? v : (v == 40 ? 0 : v + 1);
            const int ours = qr->encode(text.c_str()) ? qr->version : 0;
            EXPECT_EQ(ours, expected) << "length " << length;
            EXPECT_EQ(qrencodeVersion(text), expected) << "length " << length;
        }
    }
}

TEST(QrEncoder, WithQrencodesMaskTheSymbolIsQrencodesModuleForModule)
{
    // Texts of one mode are segmented alike by both, so with the same mask the whole symbol,
    // from the function patterns to the interleaved codewords, must match.
    const std::vector<std::string> texts = {digits(17), upper(60),   lower(59),  lower(200),
                                            digits(900), upper(700), chinese(150), lower(1273)};
    for (const std::string& text : texts) {
        const std::vector<std::string> theirs = qrencodeMatrix(text);
        auto qr = makeEncoder();
        ASSERT_TRUE(qr->encode(text.c_str()));
        ASSERT_EQ(static_cast<int>(theirs.size()), qr->symbolSize) << text.size();
        const int mask = maskOf(theirs);
        qr->symbolSize = 4 * qr->version + 17;
        std::memset(qr->modules, 0, sizeof qr->modules);
        qr->placeFunctionPatterns();
        qr->placeCodewords();
        qr->applyMask(mask);
        qr->placeFormatInfo(mask);
        int differences = 0;
        for (int y = 0; y < qr->symbolSize; ++y)
            for (int x = 0; x < qr->symbolSize; ++x)
                differences += ((qr->modules[x][y] & 0x11) != 0) != (theirs[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#');
        EXPECT_EQ(differences, 0) << "length " << text.size() << " version " << qr->version << " mask " << mask;
    }
}
