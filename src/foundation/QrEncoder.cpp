/*
 * Turns a text into the module matrix of a QR symbol at error-correction level H. encode() splits
 * the text into mode segments, picks the first version that holds their bits, pads the data, adds
 * error correction block by block and interleaves the result. It then draws the function patterns,
 * fills the free modules with codewords and tries all eight masks for the lowest penalty. The
 * steps share the object's buffers and flags, so their order matters: codewords and masks skip
 * modules already marked as function modules. The tables are computed at compile time, and each
 * call to encode() overwrites the previous symbol.
 */
#include "foundation/QrEncoder.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace zel {

namespace {

// ---- Standard tables -----------------------------------------------------------------------
// The error-correction characteristics are built at compile time from the standard's block
// counts and codewords per block; the remaining figures (total codewords from the module count,
// block split, alignment positions) follow from the standard's formulas, so no long literal
// table has to be typed in.

struct BlockGroup {
    // One run of equally long blocks: codewords is the full length of a block and data the part
    // before its error correction, so their difference is the error-correction length.
    int count;
    int codewords;
    int data;
};

struct VersionEntry {
    int version;
    int totalCodewords;
    int dataCodewords[4];  // L, M, Q, H
    int alignmentCount;
    int alignment[6];
    BlockGroup groups[4][2];
};

// Indexed by [level][version], with the levels in the order L, M, Q, H. Versions start at 1, so
// the -1 in column 0 only keeps the index equal to the version.
constexpr int8_t kEccPerBlock[4][41] = {
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};

constexpr int8_t kBlockCount[4][41] = {
    {-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4,  4,  4,  4,  4,  6,  6,  6,  6,  7,  8,
     8,  9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

constexpr VersionEntry makeVersion(int v)
{
    VersionEntry e{};
    e.version = v;
    // Modules left for codewords: everything but the function patterns and format/version areas.
    int modules = (16 * v + 128) * v + 64;
    // Version 1 has no alignment patterns. For version 7 numAlign is 3, so 1744 modules lose 140
    // for alignment patterns and 36 for the two version areas; the remaining 1568 make 196
    // codewords.
    if (v >= 2) {
        const int numAlign = v / 7 + 2;
        modules -= (25 * numAlign - 10) * numAlign - 55;
        if (v >= 7)
            modules -= 36;
    }
    e.totalCodewords = modules / 8;
    for (int level = 0; level < 4; ++level) {
        const int blocks = kBlockCount[level][v];
        const int ecc = kEccPerBlock[level][v];
        // The blocks differ in length by at most one codeword, and the short ones come first.
        // Version 5 at level H has 134 codewords in 4 blocks with 22 for correction each: two
        // blocks of 33 (11 data) and two of 34 (12 data), which makes 46 data codewords.
        const int shortLen = e.totalCodewords / blocks;
        const int longBlocks = e.totalCodewords % blocks;
        e.dataCodewords[level] = e.totalCodewords - blocks * ecc;
        e.groups[level][0] = {blocks - longBlocks, shortLen, shortLen - ecc};
        e.groups[level][1] = {longBlocks, longBlocks ? shortLen + 1 : 0, longBlocks ? shortLen + 1 - ecc : 0};
    }
    if (v >= 2) {
        const int numAlign = v / 7 + 2;
        const int size = 4 * v + 17;
        // Positions run down from size - 7 in even steps. Version 7 has size 45 and step 35 / 4 *
        // 2 = 16, which gives 38 and 22. Version 32 is an exception: the formula would yield 28
        // where the standard has 26. The coordinate 6, common to all these versions, is left out
        // of the list, hence numAlign - 1 entries.
        const int step = v == 32 ? 26 : (v * 4 + numAlign * 2 + 1) / (2 * numAlign - 2) * 2;
        e.alignmentCount = numAlign - 1;
        int pos = size - 7;
        for (int i = numAlign - 2; i >= 0; --i, pos -= step)
            e.alignment[i] = pos;
    }
    return e;
}

constexpr std::array<VersionEntry, 41> makeVersionTable()
{
    std::array<VersionEntry, 41> table{};
    for (int v = 1; v <= 40; ++v)
        table[v] = makeVersion(v);
    return table;
}

constexpr std::array<VersionEntry, 41> kVersions = makeVersionTable();

// Spot checks that stop the build when a typed count or a formula is off: version 1 at level H has
// 26 - 17 = 9 data codewords, version 40 at level L has 3706 - 25 * 30 = 2956.
static_assert(kVersions[1].totalCodewords == 26 && kVersions[1].dataCodewords[3] == 9);
static_assert(kVersions[40].totalCodewords == 3706 && kVersions[40].dataCodewords[0] == 2956);
static_assert(kVersions[40].dataCodewords[3] == 1276);
static_assert(kVersions[7].alignmentCount == 2 && kVersions[7].alignment[0] == 22 && kVersions[7].alignment[1] == 38);
static_assert(kVersions[32].alignment[0] == 34 && kVersions[32].alignment[4] == 138);

// Count-indicator widths: [group][mode].
constexpr int kCountBits[3][4] = {{10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12}};
// Versions 1-9, 10-26 and 27-40 each share one set of count-field widths, so a segment's bit
// length depends on the group and not on the exact version.
constexpr int kGroupFirst[3] = {1, 10, 27};
constexpr int kGroupLast[3] = {9, 26, 40};

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1.
struct GaloisTables {
    uint8_t exp[256];
    uint8_t log[256];
};

constexpr GaloisTables makeGalois()
{
    GaloisTables t{};
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        t.exp[i] = static_cast<uint8_t>(x);
        t.log[x] = static_cast<uint8_t>(i);
        // Doubling is multiplication by x; a result with bit 8 set is reduced by the field
        // polynomial, so 128 becomes 256 ^ 0x11D = 29. Zero is never reached, so log[0] stays 0
        // without being a logarithm, and users of the table must treat zero apart.
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    t.exp[255] = t.exp[0];
    return t;
}

constexpr GaloisTables kGf = makeGalois();

// Generator polynomials (x - a^0)(x - a^1)...(x - a^(n-1)) as exponents of their coefficients,
// highest degree first without the leading 1, indexed by n.
struct GeneratorTable {
    uint8_t exps[QrEncoder::kMaxEccPerBlock + 1][QrEncoder::kMaxEccPerBlock];
};

constexpr uint8_t gfMul(uint8_t a, uint8_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return kGf.exp[(kGf.log[a] + kGf.log[b]) % 255];
}

constexpr GeneratorTable makeGenerators()
{
    GeneratorTable g{};
    for (int n = 1; n <= QrEncoder::kMaxEccPerBlock; ++n) {
        // Starts from the polynomial 1 and multiplies in one root per round. For n = 2 this gives
        // x^2 + 3x + 2, stored as the exponents 25 and 1. Each product is built in next because a
        // coefficient of coef feeds two places.
        uint8_t coef[QrEncoder::kMaxEccPerBlock + 1] = {1};  // coef[0] = highest degree
        int degree = 0;
        for (int i = 0; i < n; ++i) {
            // Multiply by (x + a^i); subtraction is addition in GF(2^8).
            const uint8_t root = kGf.exp[i];
            uint8_t next[QrEncoder::kMaxEccPerBlock + 1] = {};
            for (int k = 0; k <= degree; ++k) {
                next[k] ^= coef[k];
                next[k + 1] ^= gfMul(coef[k], root);
            }
            ++degree;
            for (int k = 0; k <= degree; ++k)
                coef[k] = next[k];
        }
        for (int k = 0; k < n; ++k)
            g.exps[n][k] = kGf.log[coef[k + 1]];
    }
    return g;
}

constexpr GeneratorTable kGenerators = makeGenerators();

// Bitmaps with the leftmost module in the highest bit: 0x5D is 1011101, a dark border on each side
// of the dark core.
constexpr uint8_t kFinderRows[7] = {0x7F, 0x41, 0x5D, 0x5D, 0x5D, 0x41, 0x7F};
constexpr uint8_t kAlignmentRows[5] = {0x1F, 0x11, 0x15, 0x11, 0x1F};

// The values stay below 45, so a pair coded as 45 * first + second is at most 2024 and fits 11
// bits. Lower-case letters are not in this set and give -1, which sends them to 8-bit mode.
int alphanumericValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    switch (c) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    case ':': return 44;
    default: return -1;
    }
}

int classify(unsigned char c)
{
    // Digits must be tested first, since they are alphanumeric characters too and would lose their
    // shorter numeric coding.
    if (c >= '0' && c <= '9')
        return QrEncoder::MODE_NUMERIC;
    if (alphanumericValue(c) >= 0)
        return QrEncoder::MODE_ALPHANUMERIC;
    return QrEncoder::MODE_8BIT;
}

// BCH remainder of value (already shifted left by the generator's degree).
int bchRemainder(int value, int generator)
{
    int genDegree = 0;
    while ((generator >> (genDegree + 1)) != 0)
        ++genDegree;
    // The | 1 keeps __builtin_clz away from 0, for which it is undefined. Each step cancels the
    // highest remaining bit, so the result has fewer bits than the generator: 0x4000 under 0x537
    // leaves 0x29B.
    for (int bit = 31 - __builtin_clz(static_cast<unsigned>(value | 1)); bit >= genDegree; --bit)
        if (value & (1 << bit))
            value ^= generator << (bit - genDegree);
    return value;
}

bool maskCondition(int mask, int i, int j)  // i = row, j = column
{
    switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

}  // namespace

// ---- Tables ------------------------------------------------------------------------------------

int QrEncoder::totalCodewordsOf(int v)
{
    return v >= 1 && v <= 40 ? kVersions[v].totalCodewords : 0;
}

int QrEncoder::dataCodewordsOf(int v, int lvl)
{
    return v >= 1 && v <= 40 && lvl >= 0 && lvl < 4 ? kVersions[v].dataCodewords[lvl] : 0;
}

int QrEncoder::alignmentCoordinates(int v, int out[6])
{
    // Version 1 also returns 0, as it has no alignment patterns. Entries of out past the returned
    // count are not written.
    if (v < 1 || v > 40)
        return 0;
    for (int i = 0; i < kVersions[v].alignmentCount; ++i)
        out[i] = kVersions[v].alignment[i];
    return kVersions[v].alignmentCount;
}

// ---- Encoding ----------------------------------------------------------------------------------

bool QrEncoder::encode(const char* text)
{
    // The results are cleared first, so a call that fails leaves version and size at 0 instead of
    // the previous symbol.
    level = 3;
    maskNumber = -1;
    version = 0;
    symbolSize = 0;
    std::memset(modules, 0, sizeof modules);
    if (text == nullptr || text[0] == '\0')
        return false;
    const size_t rawLength = std::strlen(text);
    // Nothing longer than the largest buffer can fit; keeps the length inside int.
    if (rawLength > static_cast<size_t>(kMaxDataCodewords) * 8)
        return false;
    const int length = static_cast<int>(rawLength);

    // Segmentation is repeated for each group because wider count fields change which merges pay
    // off. "HELLO WORLD" takes 4 + 9 + 61 = 74 bits in the first group, so 10 codewords; version 1
    // holds 9 at this level and version 2 holds 16, so version 2 is chosen.
    for (int group = 0; group < 3 && version == 0; ++group) {
        if (!encodeSegments(text, length, group))
            continue;
        const int needed = (bitCount + 7) / 8;
        for (int v = kGroupFirst[group]; v <= kGroupLast[group]; ++v) {
            if (kVersions[v].dataCodewords[level] >= needed) {
                version = v;
                break;
            }
        }
    }
    if (version == 0)
        return false;

    const VersionEntry& entry = kVersions[version];
    const int dataCount = entry.dataCodewords[level];

    // Terminator and pad codewords.
    const int room = 8 * dataCount - bitCount;
    // Up to four zero bits end the data, fewer when the symbol is nearly full. The rest of a begun
    // byte is zero already, so padding starts at the next whole byte: 74 bits become 78 and the
    // pads fill bytes 10 to 15 of 16.
    if (room > 0)
        bitCount = appendBits(bitCount, 0, room < 4 ? room : 4);
    for (int i = (bitCount + 7) / 8, k = 0; i < dataCount; ++i, ++k)
        dataCodewords[i] = (k % 2 == 0) ? 0xEC : 0x11;

    // Blocks, error correction and interleaving.
    const BlockGroup& g1 = entry.groups[level][0];
    const BlockGroup& g2 = entry.groups[level][1];
    const int blocks = g1.count + g2.count;
    const int eccCount = g1.codewords - g1.data;
    totalCodewords = entry.totalCodewords;
    int out = 0;
    // Interleaving takes the first data codeword of every block, then the second, and so on. Short
    // blocks have no codeword in the last column, so the long blocks' extra one is added after
    // this loop.
    for (int col = 0; col < g1.data; ++col) {
        for (int b = 0, offset = 0; b < blocks; ++b) {
            allCodewords[out++] = dataCodewords[offset + col];
            offset += b < g1.count ? g1.data : g2.data;
        }
    }
    for (int b = g1.count; b < blocks; ++b)
        allCodewords[out++] = dataCodewords[g1.count * g1.data + (b - g1.count) * g2.data + g1.data];
    for (int b = 0, offset = 0; b < blocks; ++b) {
        const int blockData = b < g1.count ? g1.data : g2.data;
        std::memcpy(eccWork, dataCodewords + offset, static_cast<size_t>(blockData));
        // Computed in a scratch buffer because the remainder is written directly behind the data,
        // where dataCodewords already holds the next block. The codewords of one block land blocks
        // places apart: with 4 blocks and 46 data codewords, block 0 gets places 46, 50, 54 and
        // on.
        computeEccCodewords(eccWork, blockData, eccCount);
        for (int k = 0; k < eccCount; ++k)
            allCodewords[out + k * blocks + b] = eccWork[blockData + k];
        offset += blockData;
    }

    // The size must be set before the placing methods, which read it, and the matrix must be clear
    // so that no function flag is left over.
    symbolSize = 4 * version + 17;
    std::memset(modules, 0, sizeof modules);
    placeFunctionPatterns();
    placeCodewords();

    // Mask choice: the first mask with the lowest penalty.
    int best = 0;
    int bestPenalty = 0;
    for (int m = 0; m < 8; ++m) {
        // Each mask starts from the stored raw bits, so masks do not pile up. The format
        // information goes in before the penalty is taken because its modules count too. After the
        // loop the matrix holds mask 7, which is why the best one is applied again.
        applyMask(m);
        placeFormatInfo(m);
        const int penalty = maskPenalty();
        if (m == 0 || penalty < bestPenalty) {
            best = m;
            bestPenalty = penalty;
        }
    }
    maskNumber = best;
    applyMask(best);
    placeFormatInfo(best);

    // Reduces the flags to plain 0 and 1. The masking and penalty methods depend on those flags,
    // so they cannot be used on the matrix after this.
    for (int x = 0; x < symbolSize; ++x)
        for (int y = 0; y < symbolSize; ++y)
            modules[x][y] = (modules[x][y] & 0x11) ? 1 : 0;
    return true;
}

// ---- Segments ----------------------------------------------------------------------------------

int QrEncoder::segmentBitLength(int mode, int count, int group)
{
    int bits = 4 + kCountBits[group][mode];
    switch (mode) {
    case MODE_NUMERIC:
        // Three digits take 10 bits, two take 7 and one takes 4: eight digits in the first group
        // cost 14 + 20 + 7 = 41 bits.
        bits += 10 * (count / 3);
        if (count % 3 == 1)
            bits += 4;
        else if (count % 3 == 2)
            bits += 7;
        break;
    case MODE_ALPHANUMERIC: bits += 11 * (count / 2) + 6 * (count % 2); break;
    case MODE_8BIT: bits += 8 * count; break;
    default: bits += 13 * (count / 2); break;
    }
    return bits;
}

int QrEncoder::segmentCost(int index, int group) const
{
    return segmentBitLength(segmentModes[index], segmentLengths[index], group);
}

void QrEncoder::removeSegment(int index)
{
    for (int k = index; k + 1 < segmentCount; ++k) {
        segmentModes[k] = segmentModes[k + 1];
        segmentLengths[k] = segmentLengths[k + 1];
    }
    // Later segments move down by one index, so a caller removing two segments must take the
    // higher index first or adjust its own.
    --segmentCount;
}

int QrEncoder::appendBits(int pos, uint32_t value, int width)
{
    // A negative position is passed on as -1, so a chain of appends needs just one check at its
    // end. Bits are only ever set, never cleared, which is why the buffer must be zero from pos
    // on.
    if (pos < 0 || pos + width > kMaxDataCodewords * 8)
        return -1;
    for (int k = width - 1; k >= 0; --k, ++pos) {
        if ((value >> k) & 1u)
            dataCodewords[pos / 8] |= static_cast<uint8_t>(0x80 >> (pos % 8));
    }
    return pos;
}

bool QrEncoder::encodeSegments(const char* text, int length, int group)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);

    // Classification. Shift-JIS kanji mode is never chosen: this program's texts are UTF-8,
    // whose lead and continuation bytes would pass for kanji pairs and decode as other
    // characters. Each change of mode opens a segment; a text needing more than the table
    // holds could never fit version 40 at level H anyway (every segment costs 12 bits or more).
    segmentCount = 0;
    for (int i = 0; i < length; ++i) {
        const int mode = classify(bytes[i]);
        if (segmentCount > 0 && segmentModes[segmentCount - 1] == mode) {
            ++segmentLengths[segmentCount - 1];
            continue;
        }
        if (segmentCount == kMaxSegments)
            return false;
        segmentModes[segmentCount] = static_cast<uint8_t>(mode);
        segmentLengths[segmentCount] = 1;
        ++segmentCount;
    }

    // Pass 1: neighbouring numeric and alphanumeric segments.
    for (int i = 0; i + 1 < segmentCount;) {
        const int m0 = segmentModes[i];
        const int m1 = segmentModes[i + 1];
        const bool mixed = (m0 == MODE_NUMERIC && m1 == MODE_ALPHANUMERIC) ||
                           (m0 == MODE_ALPHANUMERIC && m1 == MODE_NUMERIC);
        if (!mixed) {
            ++i;
            continue;
        }
        // A merge saves a header but codes digits less tightly. In the first group "A1" costs 19 +
        // 18 = 37 bits apart and 24 merged, so it is merged; two letters before twelve digits cost
        // 24 + 54 = 78 apart against 90, so they stay apart.
        const int src = segmentCost(i, group) + segmentCost(i + 1, group);
        const int dst = segmentBitLength(MODE_ALPHANUMERIC, segmentLengths[i] + segmentLengths[i + 1], group);
        if (src <= dst) {
            ++i;
            continue;
        }
        int front = 0;
        int behind = 0;
        // With an 8-bit segment next door, it may be no dearer to let it swallow the adjoining
        // half of the pair. Both sides of the comparison include that neighbour, and 0 marks the
        // choice as not worthwhile.
        if (i > 0 && segmentModes[i - 1] == MODE_8BIT) {
            front = segmentBitLength(MODE_8BIT, segmentLengths[i - 1] + segmentLengths[i], group) +
                    segmentCost(i + 1, group);
            if (front > dst + segmentBitLength(MODE_8BIT, segmentLengths[i - 1], group))
                front = 0;
        }
        if (i + 2 < segmentCount && segmentModes[i + 2] == MODE_8BIT) {
            behind = segmentCost(i, group) +
                     segmentBitLength(MODE_8BIT, segmentLengths[i + 1] + segmentLengths[i + 2], group);
            if (behind > dst + segmentBitLength(MODE_8BIT, segmentLengths[i + 2], group))
                behind = 0;
        }
        bool joinFront = false;
        bool joinBehind = false;
        if (front != 0 && behind != 0) {
            joinFront = front < behind;
            joinBehind = !joinFront;
        } else {
            joinFront = front != 0;
            joinBehind = behind != 0;
        }
        // In all three branches i stays where it is, so that the changed neighbourhood is looked
        // at again. The loop still ends, because each branch removes at least one segment.
        if (joinFront) {
            segmentLengths[i - 1] += segmentLengths[i];
            removeSegment(i);
        } else if (joinBehind) {
            segmentModes[i + 1] = MODE_8BIT;
            segmentLengths[i + 1] += segmentLengths[i + 2];
            removeSegment(i + 2);
        } else {
            // Neighbours of the same mode are joined at once, as a second header would say nothing
            // new. The segment behind is absorbed before i + 1 goes, while the indices still hold.
            if (i + 2 < segmentCount && segmentModes[i + 2] == MODE_ALPHANUMERIC) {
                segmentLengths[i + 1] += segmentLengths[i + 2];
                removeSegment(i + 2);
            }
            segmentModes[i] = MODE_ALPHANUMERIC;
            segmentLengths[i] += segmentLengths[i + 1];
            removeSegment(i + 1);
            if (i > 0 && segmentModes[i - 1] == MODE_ALPHANUMERIC) {
                segmentLengths[i - 1] += segmentLengths[i];
                removeSegment(i);
            }
        }
    }

    // Pass 2: pairs that cost less as one 8-bit segment.
    const int byteHeader = 4 + kCountBits[group][MODE_8BIT];
    for (int i = 0; i + 1 < segmentCount;) {
        const int src = segmentCost(i, group) + segmentCost(i + 1, group);
        // Joining an adjacent 8-bit segment also saves that segment's header. For "ab1cd" in the
        // first group the first pair costs 28 + 18 = 46 bits, against 36 - 12 = 24 when joined, so
        // the whole text becomes one segment of 52 bits instead of 74.
        int dst = segmentBitLength(MODE_8BIT, segmentLengths[i] + segmentLengths[i + 1], group);
        if (i > 0 && segmentModes[i - 1] == MODE_8BIT)
            dst -= byteHeader;
        if (i + 2 < segmentCount && segmentModes[i + 2] == MODE_8BIT)
            dst -= byteHeader;
        if (src <= dst) {
            ++i;
            continue;
        }
        if (i > 0 && segmentModes[i - 1] == MODE_8BIT) {
            segmentLengths[i - 1] += segmentLengths[i];
            removeSegment(i);
            --i;
        }
        if (i + 2 < segmentCount && segmentModes[i + 2] == MODE_8BIT) {
            segmentLengths[i + 1] += segmentLengths[i + 2];
            removeSegment(i + 2);
        }
        segmentModes[i] = MODE_8BIT;
        segmentLengths[i] += segmentLengths[i + 1];
        removeSegment(i + 1);
        // The grown 8-bit segment lowers the price of converting what stands before it, so the
        // previous pair is tried again.
        if (i > 0)
            --i;
    }

    // Bit stream.
    std::memset(dataCodewords, 0, sizeof dataCodewords);
    // The buffer was cleared above because an attempt for an earlier group may have left bits in
    // it.
    int pos = 0;
    const unsigned char* p = bytes;
    for (int s = 0; s < segmentCount && pos >= 0; ++s) {
        const int mode = segmentModes[s];
        const int count = segmentLengths[s];
        const int countBits = kCountBits[group][mode];
        // An 8-bit count field of 8 bits ends at 255, so 256 bytes are refused in the first group
        // and can be tried with the 16-bit field of the next.
        if (count >= (1 << countBits)) {
            bitCount = -1;  // the count field cannot say it; a later group may
            return false;
        }
        pos = appendBits(pos, 1u << mode, 4);
        pos = appendBits(pos, static_cast<uint32_t>(count), countBits);
        int k = 0;
        switch (mode) {
        // Digits go in threes as numbers up to 999: "12345" becomes 123 in 10 bits and 45 in 7.
        case MODE_NUMERIC:
            for (; k + 3 <= count; k += 3)
                pos = appendBits(pos, static_cast<uint32_t>((p[k] - '0') * 100 + (p[k + 1] - '0') * 10 + (p[k + 2] - '0')), 10);
            if (count - k == 2)
                pos = appendBits(pos, static_cast<uint32_t>((p[k] - '0') * 10 + (p[k + 1] - '0')), 7);
            else if (count - k == 1)
                pos = appendBits(pos, static_cast<uint32_t>(p[k] - '0'), 4);
            break;
        case MODE_ALPHANUMERIC:
            for (; k + 2 <= count; k += 2)
                pos = appendBits(pos, static_cast<uint32_t>(45 * alphanumericValue(p[k]) + alphanumericValue(p[k + 1])), 11);
            if (k < count)
                pos = appendBits(pos, static_cast<uint32_t>(alphanumericValue(p[k])), 6);
            break;
        default:
            for (; k < count; ++k)
                pos = appendBits(pos, p[k], 8);
            break;
        }
        // Merging only joined neighbours, so the segments still cover the text in order and their
        // lengths lead from one to the next.
        p += count;
    }
    bitCount = pos;
    return pos >= 0;
}

// ---- Error correction --------------------------------------------------------------------------

void QrEncoder::computeEccCodewords(uint8_t* work, int dataCount, int eccCount)
{
    // Long division by the generator; the remainder ends in work[dataCount .. dataCount+ecc).
    uint8_t* rem = work + dataCount;
    std::memset(rem, 0, static_cast<size_t>(eccCount));
    const uint8_t* gen = kGenerators.exps[eccCount];
    // work needs room for dataCount + eccCount bytes. Each round drops the leading remainder byte
    // and adds the generator scaled by factor; the scaling adds logarithms, so a factor of 0,
    // which has none, is skipped.
    for (int i = 0; i < dataCount; ++i) {
        const uint8_t factor = work[i] ^ rem[0];
        std::memmove(rem, rem + 1, static_cast<size_t>(eccCount - 1));
        rem[eccCount - 1] = 0;
        if (factor != 0) {
            const int logFactor = kGf.log[factor];
            for (int k = 0; k < eccCount; ++k)
                rem[k] ^= kGf.exp[(gen[k] + logFactor) % 255];
        }
    }
}

// ---- Matrix ------------------------------------------------------------------------------------

void QrEncoder::setFunctionModule(int x, int y, bool dark)
{
    // Replaces the whole byte, so a later pattern overrides an earlier one, and even a light
    // module keeps the mark that bars codewords and masks from it.
    modules[x][y] = dark ? (kFunction | kFunctionDark) : kFunction;
}

void QrEncoder::placeFinderPattern(int x, int y)
{
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            setFunctionModule(x + c, y + r, (kFinderRows[r] >> (6 - c)) & 1);
}

void QrEncoder::placeAlignmentPattern(int x, int y)
{
    if (modules[x][y] & kFunction)
        return;  // would meet a finder pattern
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            setFunctionModule(x - 2 + c, y - 2 + r, (kAlignmentRows[r] >> (4 - c)) & 1);
}

void QrEncoder::placeFunctionPatterns()
{
    const int size = symbolSize;
    placeFinderPattern(0, 0);
    placeFinderPattern(size - 7, 0);
    placeFinderPattern(0, size - 7);

    // Separators.
    for (int k = 0; k < 8; ++k) {
        // One light module around each finder pattern, on the sides facing into the symbol.
        setFunctionModule(k, 7, false);
        setFunctionModule(7, k, false);
        setFunctionModule(size - 8 + k, 7, false);
        setFunctionModule(size - 8, k, false);
        setFunctionModule(k, size - 8, false);
        setFunctionModule(7, size - 8 + k, false);
    }

    // Format areas, filled per mask later.
    for (int k = 0; k <= 8; ++k) {
        // Reserved as light function modules now, since placeCodewords() would otherwise put data
        // here. This also covers (8, 6) and (6, 8), which the timing lines take over below.
        setFunctionModule(8, k, false);
        setFunctionModule(k, 8, false);
    }
    for (int k = 0; k < 8; ++k) {
        setFunctionModule(size - 1 - k, 8, false);
        setFunctionModule(8, size - 1 - k, false);
    }

    if (version >= 7) {
        // Six version bits followed by a 12-bit remainder: version 7 gives 0x7C94. The 18 bits are
        // drawn twice, mirrored across the diagonal.
        const int bits = version << 12 | bchRemainder(version << 12, 0x1F25);
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 3; ++j) {
                const bool dark = (bits >> (3 * i + j)) & 1;
                setFunctionModule(size - 11 + j, i, dark);
                setFunctionModule(i, size - 11 + j, dark);
            }
        }
    }

    const VersionEntry& entry = kVersions[version];
    for (int i = 0; i < entry.alignmentCount; ++i) {
        placeAlignmentPattern(entry.alignment[i], 6);
        placeAlignmentPattern(6, entry.alignment[i]);
        for (int j = 0; j < entry.alignmentCount; ++j)
            placeAlignmentPattern(entry.alignment[i], entry.alignment[j]);
    }

    // The timing lines come after the alignment patterns, whose centre test would otherwise find
    // row or column 6 occupied and skip them. Where they cross nothing changes: alignment centres
    // are even, and both patterns are dark at even places there.
    for (int k = 8; k <= size - 9; ++k) {
        setFunctionModule(k, 6, k % 2 == 0);
        setFunctionModule(6, k, k % 2 == 0);
    }
}

void QrEncoder::placeCodewords()
{
    const int size = symbolSize;
    const int totalBits = totalCodewords * 8;
    int bit = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        // Column 6 is the vertical timing line, so the pairs to its left shift by one: for size 21
        // they begin at 20, 18, ... 8, 5, 3, 1. The direction test still alternates across the
        // gap, with 8 going up and 5 going down.
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int vert = 0; vert < size; ++vert) {
            const int y = upward ? size - 1 - vert : vert;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (modules[x][y] & kFunction)
                    continue;
                // Some versions have a few modules more than codeword bits; version 2 has 359 for
                // 352. The extra ones start light and are masked like data.
                if (bit < totalBits && ((allCodewords[bit / 8] >> (7 - bit % 8)) & 1))
                    modules[x][y] = kDataRaw;
                else
                    modules[x][y] = 0;
                ++bit;
            }
        }
    }
}

void QrEncoder::applyMask(int mask)
{
    for (int x = 0; x < symbolSize; ++x) {
        for (int y = 0; y < symbolSize; ++y) {
            uint8_t& m = modules[x][y];
            if (m & kFunction)
                continue;
            const int raw = (m & kDataRaw) ? 1 : 0;
            // Rebuilt from the raw bit, which stays in place, so calling this again with another
            // mask needs no undoing. The condition takes the row first, hence y before x.
            m = static_cast<uint8_t>((m & ~kDataMasked) | (raw ^ (maskCondition(mask, y, x) ? 1 : 0)));
        }
    }
}

void QrEncoder::placeFormatInfo(int mask)
{
    // The standard numbers the levels L = 1, M = 0, Q = 3, H = 2. Level H with mask 0 gives data
    // 16 and 0x429B with its remainder, which the final XOR turns into 0x1689.
    static constexpr int kLevelBits[4] = {1, 0, 3, 2};
    const int data = kLevelBits[level] << 3 | mask;
    const int bits = ((data << 10) | bchRemainder(data << 10, 0x537)) ^ 0x5412;
    const int size = symbolSize;
    auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };

    for (int i = 0; i <= 5; ++i)
        setFunctionModule(8, i, bit(i));
    // Jumps from row 5 to row 7, and below from column 7 to column 5, because the timing lines own
    // row and column 6.
    setFunctionModule(8, 7, bit(6));
    setFunctionModule(8, 8, bit(7));
    setFunctionModule(7, 8, bit(8));
    for (int i = 9; i < 15; ++i)
        setFunctionModule(14 - i, 8, bit(i));

    for (int i = 0; i < 8; ++i)
        setFunctionModule(size - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i)
        setFunctionModule(8, size - 15 + i, bit(i));
    // This module is dark for every mask. It lies just above the seven bits of the second copy, so
    // it holds no format bit.
    setFunctionModule(8, size - 8, true);
}

int QrEncoder::maskPenalty() const
{
    const int size = symbolSize;
    // Reads masked data and function modules through their flag bits, so the penalty has to be
    // taken before encode() reduces the matrix to 0 and 1.
    auto dark = [this, size](int x, int y) { return (modules[x][y] & 0x11) != 0; };
    // Light, or outside the symbol, along a line.
    auto lightAt = [&](bool rows, int line, int k) {
        if (k < 0 || k >= size)
            return true;
        return rows ? !dark(k, line) : !dark(line, k);
    };

    int penalty = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const bool rows = pass == 0;  // rows: walk x along row y = line
        for (int line = 0; line < size; ++line) {
            // Rule 1: runs of five or more.
            int runColour = -1;
            int runLength = 0;
            for (int k = 0; k <= size; ++k) {
                // The step past the end has a colour of its own, which closes the last run of the
                // line. A run of seven costs 3 + 2 = 5.
                const int colour = k < size ? (lightAt(rows, line, k) ? 0 : 1) : -2;
                if (colour == runColour) {
                    ++runLength;
                    continue;
                }
                if (runLength >= 5)
                    penalty += 3 + (runLength - 5);
                runColour = colour;
                runLength = 1;
            }
            // Rule 3: finder-like 1:1:3:1:1 with four light modules on one side.
            static constexpr bool kPattern[7] = {true, false, true, true, true, false, true};
            for (int k = 0; k + 7 <= size; ++k) {
                bool match = true;
                for (int t = 0; t < 7 && match; ++t)
                    match = lightAt(rows, line, k + t) != kPattern[t];
                if (!match || !lightAt(rows, line, k - 1) || !lightAt(rows, line, k + 7))
                    continue;
                // One light module is already certain on each side, so three more on either side
                // make four. Places outside the symbol count as light, and a pattern with light on
                // both sides is charged once.
                const bool before = lightAt(rows, line, k - 2) && lightAt(rows, line, k - 3) && lightAt(rows, line, k - 4);
                const bool after = lightAt(rows, line, k + 8) && lightAt(rows, line, k + 9) && lightAt(rows, line, k + 10);
                if (before || after)
                    penalty += 40;
            }
        }
    }

    // Rule 2: 2 x 2 squares of one colour.
    for (int x = 0; x + 1 < size; ++x) {
        for (int y = 0; y + 1 < size; ++y) {
            // Squares may overlap: a 3 x 3 area of one colour holds four of them and costs 12.
            const bool d = dark(x, y);
            if (dark(x + 1, y) == d && dark(x, y + 1) == d && dark(x + 1, y + 1) == d)
                penalty += 3;
        }
    }

    // Rule 4: balance of dark and light.
    int light = 0;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            light += dark(x, y) ? 0 : 1;
    // Whole percent, rounded down, and one charge of 10 per full 5 points away from half: 200
    // light modules of 441 give 45 percent and cost 10.
    const int percent = 100 * light / (size * size);
    penalty += 10 * (std::abs(50 - percent) / 5);
    return penalty;
}

}  // namespace zel
