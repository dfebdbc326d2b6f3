// The stored SingleLine and MultiLine records, read from bytes written by hand from the record
// layout (every value a sign-and-magnitude varint; floats by their bit pattern), at the versions
// where fields were added; damaged counts and cut-off records must raise "Loader error".
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WaterStopProperty2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "geometry/PolylineRecordFirstForm.h"
#include "geometry/RecordMergeContext.h"
#include "geometry/SingleLine.h"

namespace zel {
namespace {

using testsupport::toHex;

// Hex digits in pairs; spaces only group them for reading.
std::string hexBytes(const std::string& text)
{
    std::string digits;
    for (char ch : text)
        if (ch != ' ')
            digits.push_back(ch);
    std::string out;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(char(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Varints used below: 0.0f = 00, 1.0f = 80 80 80 f8 07, 2.0f = 80 80 80 80 08,
// -1.0f = c0 80 80 88 08, 0.5f = 80 80 80 f0 07, 256 = 80 04.
// Line: closed 1, two vertices (0,0,0 arc 0) and (1,0,2 arc -1).
const char* const kHead = "01 02 00000000 808080f807 00 8080808008 c080808808";
// From 109: kind 3. From 110: centre (0.5, 0, 1).
const char* const kKind = "03";
const char* const kCentre = "808080f007 00 808080f807";

struct GoldenCase {
    int32_t version;
    std::string hex;  // the record behind the head
};

std::string golden(const std::string& tail)
{
    // Appended in place: the chain of temporaries made GCC 12 at -O2 warn (-Warray-bounds).
    std::string text = "00 ";
    text += kHead;
    text += ' ';
    text += tail;
    return hexBytes(text);
}

class SingleLineGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(SingleLineGolden, ReadsTheFieldsOfItsVersion)
{
    const GoldenCase c = GetParam();
    Loader loader(golden(c.hex));
    SingleLine line;
    line.displayFlags = 256;
    line.load(loader, c.version, RecordMergeContext{});
    EXPECT_TRUE(loader.atEnd()) << "unread bytes at version " << c.version;

    ASSERT_EQ(line.vertices.size(), 2u);
    EXPECT_TRUE(line.closed);
    EXPECT_FLOAT_EQ(line.vertices[1].x, 1.0f);
    EXPECT_FLOAT_EQ(line.vertices[1].z, 2.0f);
    EXPECT_FLOAT_EQ(line.vertices[1].arcValue, -1.0f);
    EXPECT_EQ(line.vertices[1].segmentsPerCircle, 24);
    EXPECT_TRUE(line.cacheStale.load());
    EXPECT_EQ(line.kind, c.version >= 109 ? 3 : 0);
    EXPECT_FLOAT_EQ(line.centre.z, c.version >= 110 ? 1.0f : 0.0f);
    const auto& v0 = line.vertices[0];
    EXPECT_FLOAT_EQ(v0.edgeValue, c.version >= 113 ? 1.0f : 0.0f);
    EXPECT_EQ(v0.edgeFlags, c.version >= 113 ? 256 : 0);
    EXPECT_FLOAT_EQ(v0.edgeExtraA, c.version >= 300 ? 2.0f : 0.0f);
    EXPECT_FLOAT_EQ(v0.edgeExtraB, c.version >= 300 ? -1.0f : 0.0f);
    EXPECT_FLOAT_EQ(v0.edgeExtraC, c.version >= 412 ? 0.5f : 0.0f);
    EXPECT_EQ(line.refName, c.version >= 124 ? "ab" : "");
    EXPECT_EQ(line.isCircle, c.version >= 250);
    EXPECT_EQ(line.refName2, c.version >= 265 ? "c" : "");
    EXPECT_EQ(line.displayFlags, c.version >= 307 ? 5u : 256u);
    EXPECT_EQ(line.arcMode, c.version >= 350 ? 1 : 0);
    EXPECT_FLOAT_EQ(line.sweepRadius, c.version >= 355 ? 1.0f : 0.0f);
}

// Per-vertex blocks: edgeValue, edgeFlags, then extraA, extraB (300), then extraC (412).
// Vertex 0 carries (1.0, 256, 2.0, -1.0, 0.5), vertex 1 zeros.
const std::string k113 = std::string(kKind) + " " + kCentre + " 808080f807 8004  00 00";
const std::string k300 = std::string(kKind) + " " + kCentre +
                         " 808080f807 8004 8080808008 c080808808  00 00 00 00"
                         " 02 6162  01  01 63";
const std::string k412 = std::string(kKind) + " " + kCentre +
                         " 808080f807 8004 8080808008 c080808808 808080f007  00 00 00 00 00"
                         " 02 6162  01  01 63  05  01  808080f807";

INSTANTIATE_TEST_SUITE_P(Versions, SingleLineGolden,
                         ::testing::Values(GoldenCase{108, ""}, GoldenCase{109, kKind}, GoldenCase{113, k113},
                                           GoldenCase{300, k300}, GoldenCase{412, k412},
                                           GoldenCase{516, k412}));

TEST(PolylineRecord, WriterProducesTheHandWrittenCurrentRecord)
{
    SingleLine line;
    line.closed = true;
    line.addPoint({0, 0, 0});
    line.addPoint({1, 0, 2}, -1.0f);
    line.kind = 3;
    line.centre = {0.5f, 0, 1.0f};
    auto& v0 = line.vertices[0];
    v0.edgeValue = 1.0f;
    v0.edgeFlags = 256;
    v0.edgeExtraA = 2.0f;
    v0.edgeExtraB = -1.0f;
    v0.edgeExtraC = 0.5f;
    line.refName = "ab";
    line.isCircle = true;
    line.refName2 = "c";
    line.displayFlags = 0x405;  // the transient mark is never stored
    line.arcMode = 1;
    line.sweepRadius = 1.0f;
    ArchiveWriter writer;
    line.save(writer);
    EXPECT_EQ(toHex(writer.bytes()), toHex(golden(k412)));
}

TEST(PolylineRecord, DisplayFlagsAreStoredInNineBits)
{
    SingleLine line;
    line.displayFlags = 0x5FF;
    ArchiveWriter writer;
    line.save(writer);
    Loader loader(writer.bytes());
    SingleLine back;
    back.load(loader, 516, RecordMergeContext{});
    EXPECT_EQ(back.displayFlags, 0x1FFu);
}

TEST(PolylineRecord, DamagedVertexCountRaisesLoaderError)
{
    // closed 0, then a vertex count of 2^31 - 1 with only a few bytes behind it
    for (const char* hex : {"00 00 bfffffff0f 00 00 00 00", "00 00 41 00 00 00 00", "00 00 04 00 00 00 00"}) {
        Loader loader(hexBytes(hex));
        SingleLine line;
        EXPECT_THROW(line.load(loader, 516, RecordMergeContext{}), LoaderError) << hex;
    }
}

TEST(PolylineRecord, DamagedLineCountRaisesLoaderError)
{
    Loader loader(hexBytes("00 bfffffff0f 00 00"));
    MultiLine shape;
    try {
        shape.load(loader, 516, RecordMergeContext{});
        FAIL() << "no error";
    } catch (const LoaderError& e) {
        EXPECT_STREQ(e.what(), "Loader error");
    }
    EXPECT_TRUE(shape.lines.empty());
}

TEST(PolylineRecord, EveryCutOffRecordRaisesLoaderError)
{
    const std::string full = golden(k412);
    for (size_t cut = 1; cut < full.size(); ++cut) {
        Loader loader(full.substr(0, cut));
        SingleLine line;
        EXPECT_THROW(line.load(loader, 516, RecordMergeContext{}), LoaderError) << "cut at " << cut;
    }
}

TEST(PolylineRecord, MultiLineRoundTripKeepsLinesLabelsAndReferences)
{
    getPropertyLibrary(kPropertyCableBox).getOrCreate("CB-rt");
    getPropertyLibrary(kPropertyWaterStop).getOrCreate("WS-rt");
    MultiLine shape;
    shape.addPoint({0, 0, 0});
    shape.addPoint({1, 0, 0}, 0.5f);
    shape.addPoint({1, 0, 1});
    shape.closeCurrentLine(true);
    shape.addPoint({0.2f, 0, 0.2f});
    shape.addPoint({0.4f, 0, 0.2f});
    shape.setLabel(1, "one");
    shape.setLabel(4, "four");
    shape.cableBox = getPropertyLibrary(kPropertyCableBox).find("CB-rt");
    shape.waterStop = getPropertyLibrary(kPropertyWaterStop).find("WS-rt");
    ArchiveWriter writer;
    shape.save(writer);

    Loader loader(writer.bytes());
    MultiLine back;
    back.load(loader, 516, RecordMergeContext{});
    EXPECT_TRUE(loader.atEnd());
    ASSERT_EQ(back.lines.size(), 2u);
    EXPECT_TRUE(back.lines[0].closed);
    EXPECT_FLOAT_EQ(back.lines[0].vertices[1].arcValue, 0.5f);
    EXPECT_EQ(back.lines[1].vertices.size(), 2u);
    EXPECT_EQ(back.label(1), "one");
    EXPECT_EQ(back.label(4), "four");
    ASSERT_TRUE(back.cableBox);
    EXPECT_EQ(back.cableBox->name, "CB-rt");
    ASSERT_TRUE(back.waterStop);
    EXPECT_EQ(back.waterStop->name, "WS-rt");
}

TEST(PolylineRecord, MergingPrefixesLibraryNames)
{
    // one line (open, no vertices, kind 0, centre 0, names "n" and ""), cable box "MB",
    // labels "", water stop "WX", then an empty water-stop name in a second record
    const std::string line = "00 00 00 00 00 00 01 6e 00 00 8004 00 00";
    Loader loader(hexBytes("00 01 " + line + " 02 4d42 00 00 00 00 02 5758"));
    getPropertyLibrary(kPropertyWaterStop).getOrCreate("2_WX");
    MultiLine shape;
    shape.load(loader, 516, RecordMergeContext{true});
    ASSERT_EQ(shape.lines.size(), 1u);
    EXPECT_EQ(shape.lines[0].refName, "2_n");
    EXPECT_EQ(shape.lines[0].refName2, "");
    ASSERT_TRUE(shape.cableBox);
    EXPECT_EQ(shape.cableBox->name, "2_MB");
    EXPECT_GE(getPropertyLibrary(kPropertyCableBox).indexOf("2_MB"), 0);
    ASSERT_TRUE(shape.waterStop);
    EXPECT_EQ(shape.waterStop->name, "2_WX");

    // an empty name clears the reference; an absent water stop stays null
    Loader again(hexBytes("00 00 00 00 00 00 00 02 5a5a"));
    shape.load(again, 516, RecordMergeContext{true});
    EXPECT_TRUE(shape.lines.empty());
    EXPECT_FALSE(shape.cableBox);
    EXPECT_FALSE(shape.waterStop);
}

struct MultiLineCase {
    int32_t version;
    const char* hex;  // behind the stream flag and an empty line list
    const char* label1;
    const char* label4;
};

// Fields behind the lines: cable box name (125), label1 (148), labels 2-4 (479), water stop (265).
TEST(PolylineRecord, MultiLineFieldsByVersion)
{
    const MultiLineCase cases[] = {
        {124, "", "", ""},
        {125, "00", "", ""},
        {148, "00 0161", "a", ""},
        {265, "00 0161 00", "a", ""},
        {479, "00 0161 0162 0163 0164 00", "a", "d"},
        {516, "00 0161 0162 0163 0164 00", "a", "d"},
    };
    for (const MultiLineCase& c : cases) {
        Loader loader(hexBytes(std::string("00 00 ") + c.hex));
        MultiLine shape;
        shape.load(loader, c.version, RecordMergeContext{});
        EXPECT_TRUE(loader.atEnd()) << c.version;
        EXPECT_EQ(shape.label(1), c.label1) << c.version;
        EXPECT_EQ(shape.label(4), c.label4) << c.version;
    }
    // the writer's current record is the 516 row
    MultiLine shape;
    shape.setLabel(1, "a");
    shape.setLabel(2, "b");
    shape.setLabel(3, "c");
    shape.setLabel(4, "d");
    ArchiveWriter writer;
    shape.save(writer);
    EXPECT_EQ(toHex(writer.bytes()), toHex(hexBytes("00 00 00 0161 0162 0163 0164 00")));
}

TEST(PolylineRecord, OldMultiLineVersionsReadOnlyTheirFields)
{
    // version 124: count, one line (108-style fields plus kind, centre, vertex block, refName)
    const std::string line = "00 00 00 00 00 00 00";
    Loader loader(hexBytes("00 01 " + line));
    MultiLine shape;
    shape.setLabel(1, "kept");
    shape.load(loader, 124, RecordMergeContext{});
    EXPECT_TRUE(loader.atEnd());
    EXPECT_EQ(shape.lines.size(), 1u);
    EXPECT_EQ(shape.label(1), "kept");
}

struct BadArcCase {
    const char* name;
    uint8_t arcMode;
    float bad;
};

class NonFiniteArcRecords : public ::testing::TestWithParam<BadArcCase> {};

// A radius or bulge that is not a finite number reads as a straight edge, with one note for the
// record however many such values it holds; finite arcs of the same record stay.
TEST_P(NonFiniteArcRecords, ReadAsStraightEdgesWithOneNote)
{
    const BadArcCase c = GetParam();
    SingleLine written;
    written.arcMode = c.arcMode;
    written.closed = true;
    written.addPoint({0, 0, 0}, c.bad);
    written.addPoint({4, 0, 0}, c.bad);
    written.addPoint({4, 0, 3}, c.arcMode ? 0.5f : -2.0f);
    written.addPoint({0, 0, 3}, -c.bad);
    ArchiveWriter writer;
    written.save(writer);

    testsupport::RecordingConsole log;
    Loader loader(writer.bytes());
    SingleLine line;
    line.load(loader, 516, RecordMergeContext{});
    EXPECT_EQ(log.count(kConsoleNotice), 1);
    ASSERT_EQ(line.vertices.size(), 4u);
    EXPECT_EQ(line.vertices[0].arcValue, 0.0f);
    EXPECT_EQ(line.vertices[1].arcValue, 0.0f);
    EXPECT_EQ(line.vertices[2].arcValue, c.arcMode ? 0.5f : -2.0f);
    EXPECT_EQ(line.vertices[3].arcValue, 0.0f);

    // Three straight edges of 4, 3 and 4 and the arc over the chord of 3.
    const float length = line.getLength();
    ASSERT_TRUE(std::isfinite(length));
    EXPECT_GT(length, 11.0f + 3.0f);
    EXPECT_LT(length, 11.0f + 3.0f * 1.6f);
    EXPECT_TRUE(std::isfinite(line.getArea()));
    std::vector<float> pieces;
    line.getSegmentLengths(pieces);
    for (float piece : pieces)
        EXPECT_TRUE(std::isfinite(piece));

    // What was read writes out clean: reading it again notes nothing.
    ArchiveWriter again;
    line.save(again);
    Loader back(again.bytes());
    SingleLine clean;
    clean.load(back, 516, RecordMergeContext{});
    EXPECT_EQ(log.count(kConsoleNotice), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Values, NonFiniteArcRecords,
    ::testing::Values(BadArcCase{"RadiusNaN", 0, std::numeric_limits<float>::quiet_NaN()},
                      BadArcCase{"RadiusInfinite", 0, std::numeric_limits<float>::infinity()},
                      BadArcCase{"RadiusMinusInfinite", 0, -std::numeric_limits<float>::infinity()},
                      BadArcCase{"BulgeNaN", 1, std::numeric_limits<float>::quiet_NaN()},
                      BadArcCase{"BulgeSignallingNaN", 1, std::numeric_limits<float>::signaling_NaN()},
                      BadArcCase{"BulgeInfinite", 1, std::numeric_limits<float>::infinity()},
                      BadArcCase{"BulgeMinusInfinite", 1, -std::numeric_limits<float>::infinity()}),
    [](const ::testing::TestParamInfo<BadArcCase>& p) { return std::string(p.param.name); });

// The note counts records: a multi-line of three lines, two of them with bad values, notes twice.
TEST(PolylineRecord, OneNotePerLineRecordWithBadArcs)
{
    MultiLine shape;
    for (float arc : {std::numeric_limits<float>::quiet_NaN(), 1.0f, std::numeric_limits<float>::infinity()}) {
        SingleLine line;
        line.addPoint({0, 0, 0});
        line.addPoint({2, 0, 0}, arc);
        line.addPoint({2, 0, 2}, arc);
        shape.lines.push_back(line);
    }
    ArchiveWriter writer;
    shape.save(writer);
    testsupport::RecordingConsole log;
    Loader loader(writer.bytes());
    MultiLine back;
    back.load(loader, 516, RecordMergeContext{});
    EXPECT_EQ(log.count(kConsoleNotice), 2);
    ASSERT_EQ(back.lines.size(), 3u);
    EXPECT_EQ(back.lines[1].vertices[2].arcValue, 1.0f);
    for (SingleLine& line : back.lines)
        EXPECT_TRUE(std::isfinite(line.getLength()));
}

// The kept fuzz seed of polyline records: one open line whose bulges are not a number, infinite
// and minus infinite, after a half circle. Read as the fuzz target reads it, the three edges are
// straight and the record gets one note.
TEST(PolylineRecord, KeptSeedWithNonFiniteBulgesReadsStraightEdges)
{
    const std::string input = testsupport::readFileBytes(std::string(KVTA_SOURCE_DIR) +
                                                         "/fuzz/seeds/polyline_record/nonfinite_bulges_516");
    ASSERT_GT(input.size(), 3u);
    ASSERT_EQ((uint8_t(input[0]) | uint8_t(input[1]) << 8) % 600, 516);
    testsupport::RecordingConsole log;
    Loader loader(input.substr(3));
    MultiLine shape;
    shape.load(loader, 516, RecordMergeContext{});
    EXPECT_TRUE(loader.atEnd());
    EXPECT_EQ(log.count(kConsoleNotice), 1);
    ASSERT_EQ(shape.lines.size(), 1u);
    SingleLine& line = shape.lines[0];
    ASSERT_EQ(line.vertices.size(), 4u);
    EXPECT_NE(line.arcMode, 0);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(line.vertices[i].arcValue, 0.0f) << i;
    EXPECT_NEAR(line.getLength(), 6.0f, 1e-5f);
}

// A shape read without labels keeps no labels (reading makes none for empty texts), in both
// readers; one with a label gets them all, the empty ones included.
TEST(PolylineRecord, ReadingMakesLabelsOnlyForTexts)
{
    struct Case {
        const char* labels[4];
        bool kept;
    };
    const Case cases[] = {
        {{"", "", "", ""}, false},
        {{"one", "", "", ""}, true},
        {{"", "", "", "four"}, true},
        {{"a", "b", "c", "d"}, true},
    };
    for (const Case& c : cases) {
        MultiLine shape;
        shape.addPoint({0, 0, 0});
        shape.addPoint({1, 0, 0});
        for (int k = 0; k < 4; ++k)
            shape.setLabel(k + 1, c.labels[k]);
        ArchiveWriter writer;
        shape.save(writer);
        for (bool firstForm : {false, true}) {
            Loader loader(writer.bytes());
            MultiLine back;
            if (firstForm)
                loadMultiLineRecordFirstForm(back, loader, 516, RecordMergeContext{});
            else
                back.load(loader, 516, RecordMergeContext{});
            EXPECT_TRUE(loader.atEnd());
            EXPECT_EQ(back.hasLabels(), c.kept) << c.labels[0] << c.labels[3] << " first form " << firstForm;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(back.label(k + 1), c.labels[k]) << k << " first form " << firstForm;
        }
    }
}

}  // namespace
}  // namespace zel
