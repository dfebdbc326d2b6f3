// QR Code symbols (ISO/IEC 18004) at error-correction level H: mode segmentation, version
// choice, Reed-Solomon blocks, function patterns and automatic mask choice. The record holds
// every work area itself, so an encode allocates nothing; keep it on the stack.
#pragma once

#include <cstdint>

namespace zel {

class QrEncoder {
public:
    static constexpr int kMaxSymbolSize = 177;      // version 40
    static constexpr int kMaxDataCodewords = 2956;  // version 40 at level L
    static constexpr int kMaxCodewords = 3706;      // version 40, data and error correction
    static constexpr int kMaxSegments = 2956;
    static constexpr int kMaxEccPerBlock = 30;

    enum SegmentMode : uint8_t { MODE_NUMERIC = 0, MODE_ALPHANUMERIC = 1, MODE_8BIT = 2, MODE_KANJI = 3 };

    // Module flags while the matrix is built; after encode a module is 1 (dark) or 0 (light).
    static constexpr uint8_t kFunction = 0x20;
    static constexpr uint8_t kFunctionDark = 0x10;
    static constexpr uint8_t kDataRaw = 0x02;
    static constexpr uint8_t kDataMasked = 0x01;

    // Encodes a zero-terminated text at level H in the smallest version that holds it. Every
    // byte from 0x80 up is written in 8-bit byte mode, so UTF-8 text (Chinese included) reads
    // back byte for byte. Returns false for a null or empty text and for a text that does not
    // fit version 40 at level H; symbolSize and modules are valid only after true.
    bool encode(const char* text);

    bool isDark(int x, int y) const { return modules[x][y] != 0; }

    // ---- Steps, public for the tests ---------------------------------------------------------
    // Splits the text into mode segments, merges them by cost and writes the bit stream with
    // the count-indicator widths of a version group (0: versions 1-9, 1: 10-26, 2: 27-40).
    // False when the stream overflows the buffer, a segment is too long for its count field, or
    // the text needs more segments than the table holds.
    bool encodeSegments(const char* text, int length, int group);
    // Bits of one segment: mode indicator, count indicator and data.
    static int segmentBitLength(int mode, int count, int group);
    // Writes the low width bits of value at bit position pos; returns the new position, or -1
    // when the buffer would overflow (and for every write after that).
    int appendBits(int pos, uint32_t value, int width);
    // Replaces the first eccCount bytes after the data in work by the Reed-Solomon remainder of
    // the dataCount bytes at its start.
    static void computeEccCodewords(uint8_t* work, int dataCount, int eccCount);
    void placeFunctionPatterns();
    void placeFinderPattern(int x, int y);
    void placeAlignmentPattern(int x, int y);
    void placeCodewords();
    void applyMask(int mask);
    void placeFormatInfo(int mask);
    int maskPenalty() const;

    // Level-H characteristics of a version, from the standard's tables.
    static int totalCodewordsOf(int version);
    static int dataCodewordsOf(int version, int level);
    // The alignment-pattern coordinates other than 6, ascending; returns their count (0-6).
    static int alignmentCoordinates(int version, int out[6]);

    // ---- State ---------------------------------------------------------------------------------
    int32_t level = 3;
    int32_t version = 0;
    int32_t maskNumber = -1;
    int32_t symbolSize = 0;
    uint8_t modules[kMaxSymbolSize][kMaxSymbolSize] = {};  // [x][y]
    int32_t bitCount = 0;
    uint8_t dataCodewords[kMaxDataCodewords] = {};
    int32_t segmentCount = 0;
    uint8_t segmentModes[kMaxSegments] = {};
    int32_t segmentLengths[kMaxSegments] = {};
    int32_t totalCodewords = 0;
    uint8_t allCodewords[kMaxCodewords] = {};
    uint8_t eccWork[153] = {};

private:
    void setFunctionModule(int x, int y, bool dark);
    void removeSegment(int index);
    int segmentCost(int index, int group) const;
};

}  // namespace zel
