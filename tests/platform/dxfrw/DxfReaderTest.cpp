// The DXF reader on small drawings written here group by group: sections, code pages and
// escapes, the multi-line records, inserts with attributes, polylines, hatches, dimension kinds,
// the reader hook, counts the file cannot back, and DWG files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "RecordingReceiver.h"
#include "TestSupport.h"
#include "dxfrw/DxfReader.h"
#include "dxfrw/DxfGroupReader.h"
#include "dxfrw/dwgR.h"
#include "dxfrw/dxfRW.h"

namespace {

using Groups = std::vector<std::pair<int, std::string>>;

// A text DXF of the given groups.
std::string text(const Groups& groups) {
    // The values are copied unescaped, one line for the code and one for the value, so {0, "EOF"}
    // becomes "0\nEOF\n". A value holding a line break would shift the pairing of all groups after
    // it.
    std::string out;
    for (const auto& [code, value] : groups) out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

// The version and the code page are parameters because text decoding depends on both. $INSBASE
// adds a variable made of several groups, 10, 20 and 30 after a single 9, which the reader has to
// gather into one coordinate.
Groups header(const std::string& version, const std::string& codePage) {
    return {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version}, {9, "$DWGCODEPAGE"}, {3, codePage},
            {9, "$INSBASE"}, {10, "1.5"}, {20, "2.5"}, {30, "0"}, {0, "ENDSEC"}};
}

// The left side is taken by value, so it can be extended and returned while the right side stays
// untouched. That lets section pieces be chained in one expression, as in header(...) +
// entities(...) + kEof.
Groups operator+(Groups a, const Groups& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Closes the section but does not end the file. Callers append kEof themselves, and the NoEof case
// leaves it out on purpose.
Groups entities(const Groups& body) { return Groups{{0, "SECTION"}, {2, "ENTITIES"}} + body + Groups{{0, "ENDSEC"}}; }
const Groups kEof{{0, "EOF"}};

struct ReadResult {
    bool ok = false;
    std::string error;
};

// Parses bytes held in memory. An owner is passed when the test needs its settings, such as the
// unknownEntityReader hook; otherwise a dxfRW without a path stands in. The entities stay in the
// receiver, so they outlive this call and can be examined afterwards.
ReadResult readInto(const std::string& bytes, RecordingReceiver& receiver, dxfRW* owner = nullptr) {
    dxfRW local("");
    ReadResult r;
    r.ok = dxfrw::readDxf(bytes, receiver, owner ? *owner : local, &r.error);
    return r;
}

// Expects exactly one delivered entity, of type T or derived from it, and returns a reference into
// the receiver, which must therefore outlive the result. The size check is an EXPECT because the
// ASSERT macros need a function returning void.
template <typename T>
const T& only(const RecordingReceiver& r) {
    EXPECT_EQ(r.entities.size(), 1u);
    const T* e = r.entities.empty() ? nullptr : dynamic_cast<const T*>(r.entities.front().get());
    // There is no object to refer to here, so the test is ended by an exception, which GoogleTest
    // reports as a failure. This covers both an empty list and an entity of the wrong kind.
    if (e == nullptr) throw std::runtime_error("entity of another kind");
    return *e;
}

// ------------------------------------------------------------------------------------- texts

struct TextCase {
    // Becomes part of the test name through the generator at the end of the suite, so it must be
    // unique and made of letters and digits.
    const char* name;
    std::string version;
    std::string codePage;
    // The raw bytes as they stand in the file, encoded as version and codePage demand. The same
    // bytes are used for the layer name and for the text.
    std::string bytes;
    std::string expected;
};

class TextDecodingTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextDecodingTest, TextsArriveAsUtf8) {
    const TextCase& c = GetParam();
    RecordingReceiver r;
    // One string goes into group 8 and group 1 of the same record, so a single read shows whether
    // names and texts take the same path through the decoder.
    auto res = readInto(text(header(c.version, c.codePage) +
                             entities({{0, "TEXT"}, {8, c.bytes}, {10, "0"}, {20, "0"}, {40, "1"}, {1, c.bytes}}) + kEof),
                        r);
    ASSERT_TRUE(res.ok) << res.error;
    const auto& t = only<DRW_Text>(r);
    EXPECT_EQ(t.text, c.expected);
    EXPECT_EQ(t.layer, c.expected);  // names are converted like texts
}

// The version outranks the code page: with AC1021 and ANSI_936 the bytes are read as UTF-8. The
// surrogate pair joins to one character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in
// UTF-8. The digits D6D0 of the \M+ escape are the bytes that the Cp936 case reads as 中, and they
// decode that way even though the file's page is ANSI_1252. Whatever cannot be decoded, such as a
// lone surrogate, a short escape or invalid bytes, has to come through unchanged rather than be
// dropped.
INSTANTIATE_TEST_SUITE_P(
    CodePages, TextDecodingTest,
    ::testing::Values(
        TextCase{"Cp936", "AC1015", "ANSI_936", "\xD6\xD0\xCE\xC4", "中文"},
        TextCase{"Gbk", "AC1009", "ANSI_936", "\x88\xD2\x86\xB4", "堃喆"},  // outside GB2312
        TextCase{"Cp1252", "AC1015", "ANSI_1252", "caf\xE9", "café"},
        TextCase{"Cp1251", "AC1015", "ansi_1251", "\xCF\xF0\xE8", "При"},
        TextCase{"Utf8From2007", "AC1021", "ANSI_936", "中文", "中文"},
        TextCase{"Utf8In2018", "AC1032", "ANSI_1252", "Ω≈", "Ω≈"},
        TextCase{"Escape", "AC1015", "ANSI_1252", "a\\U+4E2Db", "a中b"},
        TextCase{"EscapeLowerHex", "AC1009", "ANSI_1252", "\\U+4e2d", "中"},
        TextCase{"SurrogatePair", "AC1015", "ANSI_1252", "\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},
        TextCase{"LoneSurrogateKept", "AC1015", "ANSI_1252", "\\U+D83Dx", "\\U+D83Dx"},
        TextCase{"ShortEscapeKept", "AC1015", "ANSI_1252", "\\U+4E", "\\U+4E"},
        TextCase{"MultiByteFontEscape", "AC1015", "ANSI_1252", "\\M+5D6D0", "中"},
        TextCase{"InvalidBytesKept", "AC1015", "ANSI_936", "\xFF\xFF", "\xFF\xFF"}),
    [](const ::testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

TEST(DxfReaderTest, MultiLineTextChunksAreJoinedBeforeDecoding) {
    // The chunk boundary falls inside a two-byte character and inside an escape.
    RecordingReceiver r;
    auto res = readInto(text(header("AC1015", "ANSI_936") +
                             entities({{0, "MTEXT"}, {10, "1"}, {20, "2"}, {40, "3"}, {3, "\xD6\xD0\xCE"},
                                       {3, "\xC4\\U+4E"}, {1, "2D!"}}) +
                             kEof),
                        r);
    ASSERT_TRUE(res.ok) << res.error;
    // Joined, the chunks are D6 D0 CE C4, then \U+4E2D, then "!". Decoded one by one, the byte CE
    // would have lost its partner and "\U+4E" would have stayed as written, as in the
    // ShortEscapeKept case.
    EXPECT_EQ(only<DRW_MText>(r).text, "中文中!");
}

// ------------------------------------------------------------------------------------- sections

TEST(DxfReaderTest, HeaderVariablesAndCommentsArrive) {
    RecordingReceiver r;
    auto res = readInto(text(Groups{{999, "made by hand"}} + header("AC1015", "ANSI_936") + kEof), r);
    ASSERT_TRUE(res.ok) << res.error;
    // The header is delivered once for the whole section, not once for each of its three
    // variables.
    EXPECT_EQ(r.headers, 1);
    std::string s;
    EXPECT_TRUE(r.header.getStr("$ACADVER", &s));
    EXPECT_EQ(s, "AC1015");
    // The version arrives twice, as the text of the variable above and as the enumerator here.
    EXPECT_EQ(r.header.version, DRW::AC1015);
    DRW_Coord c;
    ASSERT_TRUE(r.header.getCoord("$INSBASE", &c));
    EXPECT_DOUBLE_EQ(c.x, 1.5);
    EXPECT_DOUBLE_EQ(c.y, 2.5);
    ASSERT_EQ(r.comments.size(), 1u);
    EXPECT_EQ(r.comments[0], "made by hand");
}

// The blank line is accepted because it follows EOF; in the middle of a file it is an error, as
// the BlankLineInside case shows. The value "+3e0" must give 3.0, with a leading plus that
// std::from_chars does not take by itself, and " 1.0 " must lose its spaces on both sides.
TEST(DxfReaderTest, TextFormsAreTolerated) {
    // CR LF line ends, a byte-order mark, padded group codes and numbers, blank lines at the end.
    std::string bytes = "\xEF\xBB\xBF  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n 10\r\n 1.0 \r\n 20\r\n2\r\n"
                        " 11\r\n+3e0\r\n 21\r\n-4\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n\r\n";
    RecordingReceiver r;
    auto res = readInto(bytes, r);
    ASSERT_TRUE(res.ok) << res.error;
    const auto& l = only<DRW_Line>(r);
    EXPECT_DOUBLE_EQ(l.basePoint.x, 1.0);
    EXPECT_DOUBLE_EQ(l.basePoint.y, 2.0);
    EXPECT_DOUBLE_EQ(l.secPoint.x, 3.0);
    EXPECT_DOUBLE_EQ(l.secPoint.y, -4.0);
}

struct BrokenCase {
    const char* name;
    std::string bytes;
    // Compared as a substring, so the words around it in the message may change while this part
    // may not.
    std::string messagePart;
};

class BrokenFileTest : public ::testing::TestWithParam<BrokenCase> {};

// The message is checked as well as the failure, because a file refused for a different reason
// than the intended one would otherwise pass. The full message is printed when the expected part
// is absent.
TEST_P(BrokenFileTest, IsAReaderErrorSayingWhere) {
    RecordingReceiver r;
    auto res = readInto(GetParam().bytes, r);
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.error.find(GetParam().messagePart), std::string::npos) << res.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFileTest,
    ::testing::Values(
        BrokenCase{"Empty", "", "EOF"},
        BrokenCase{"NoEof", text(entities({{0, "LINE"}, {10, "1"}})), "EOF"},
        BrokenCase{"BadCode", "  0\nSECTION\nx2\nHEADER\n", "line 3: group code expected"},
        BrokenCase{"BadNumber", text(entities({{0, "LINE"}, {10, "1,5"}}) + kEof), "number expected in group 10"},
        BrokenCase{"BadInteger", text(entities({{0, "LINE"}, {62, "red"}}) + kEof), "integer expected in group 62"},
        BrokenCase{"MissingValue", "0\nSECTION\n2\n", "value of group 2 missing"},
        BrokenCase{"NoSection", text(Groups{{0, "LINE"}} + kEof), "section expected"},
        BrokenCase{"UnclosedSection", text(Groups{{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}} + kEof), "not closed"},
        BrokenCase{"BlankLineInside", "0\nSECTION\n\n2\nENTITIES\n", "empty group code"}),
    [](const ::testing::TestParamInfo<BrokenCase>& p) { return std::string(p.param.name); });

// ------------------------------------------------------------------------------------- binary

// A binary DXF of the given groups, with one-byte codes (R12) or two-byte codes (later).
std::string binary(const Groups& groups, bool wideCodes) {
    // The length is passed explicitly because the signature ends in a zero byte, at which a plain
    // C string constructor would stop: 18 letters and spaces, then CR, LF, 1A and 00 make 22.
    std::string out("AutoCAD Binary DXF\r\n\x1a\0", 22);
    for (const auto& [code, value] : groups) {
        // Two-byte codes go out low byte first: 1071 is 0x42F and becomes 2F 04.
        if (wideCodes) {
            out += static_cast<char>(code & 0xFF);
            out += static_cast<char>((code >> 8) & 0xFF);
        } else if (code < 255) {
            // A narrow code fills one byte up to 254. The value 255 is kept free as the mark for a
            // longer code.
            out += static_cast<char>(code);
        } else {
            // After the mark FF the code follows in two bytes, low byte first, so 1001 (0x3E9)
            // becomes FF E9 03. The extended data of the LINE test needs this form.
            out += '\xFF';
            out += static_cast<char>(code & 0xFF);
            out += static_cast<char>((code >> 8) & 0xFF);
        }
        // In a binary file nothing marks the length of a number; it follows from the group code
        // alone. dxfrw::groupTypeOf supplies that, so this helper keeps no table of its own.
        switch (dxfrw::groupTypeOf(code)) {
        case dxfrw::GroupType::Double: {
            double d = std::stod(value);
            char b[8];
            // The eight bytes are copied in the order of the host, which is the order of the
            // format on a little-endian machine.
            std::memcpy(b, &d, 8);
            out.append(b, 8);
            break;
        }
        case dxfrw::GroupType::Int16: {
            int v = std::stoi(value);
            out += static_cast<char>(v & 0xFF);
            out += static_cast<char>((v >> 8) & 0xFF);
            break;
        }
        case dxfrw::GroupType::Int32: {
            long v = std::stol(value);
            // Takes four bytes from the lowest up: 70000 is 0x11170 and goes out as 70 11 01 00.
            for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
            break;
        }
        default:
            // Remaining types are written as text closed by a zero byte. A binary chunk such as
            // group 310 carries a length byte instead, which is why the test of an overlong chunk
            // appends its bytes by hand.
            out += value;
            out += '\0';
            break;
        }
    }
    return out;
}

TEST(DxfReaderTest, BinaryFilesWithNarrowAndWideGroupCodes) {
    // The groups are picked to cover text, 16-bit, 32-bit and floating values, and with 1001, 1070
    // and 1071 also codes that do not fit one narrow byte.
    const Groups groups = entities({{0, "LINE"}, {8, "L1"}, {62, "3"}, {10, "1.25"}, {20, "-2"}, {11, "3"}, {21, "4"},
                                    {1001, "APP"}, {1070, "7"}, {1071, "70000"}}) + kEof;
    // The reader is not told the width and has to find it from the bytes. Right after the
    // signature the narrow file has 00 'S' and the wide one 00 00 'S', both being group 0 with
    // "SECTION".
    for (bool wide : {false, true}) {
        RecordingReceiver r;
        auto res = readInto(binary(groups, wide), r);
        ASSERT_TRUE(res.ok) << res.error;
        const auto& l = only<DRW_Line>(r);
        EXPECT_EQ(l.layer, "L1");
        EXPECT_EQ(l.color, 3);
        EXPECT_DOUBLE_EQ(l.basePoint.x, 1.25);
        EXPECT_DOUBLE_EQ(l.basePoint.y, -2.0);
        EXPECT_DOUBLE_EQ(l.secPoint.y, 4.0);
        ASSERT_EQ(l.extData().size(), 3u);
        EXPECT_EQ(l.extData()[0].sdata, "APP");
        EXPECT_EQ(l.extData()[1].idata, 7);
        // 70000 does not fit in 16 bits. Reading two bytes here would give 70000 - 65536 = 4464
        // and leave the other two to be taken for the next group code.
        EXPECT_EQ(l.extData()[2].idata, 70000);
    }
}

// ------------------------------------------------------------------------------------- multi-lines

Groups mline(int vertices) {
    // Group 72 repeats the number of vertices that the loop below really writes. No further record
    // follows, so the caller decides what ends the MLINE: another 0 group or the end of the data.
    Groups g{{0, "MLINE"}, {5, "2A"}, {8, "M"}, {2, "TRIPLE"}, {340, "1F"}, {40, "2.5"}, {70, "1"}, {71, "3"},
             {72, std::to_string(vertices)}, {73, "3"}, {10, "0"}, {20, "0"}, {30, "0"}};
    // The values differ from vertex to vertex so that a swapped list or a shifted index shows up.
    // For k = 2 the vertex is (20, 2), the direction (1, -2) and the miter (0, 102). The groups
    // 74, 41 and 75 come between two vertices and must not disturb the six lists.
    for (int k = 0; k < vertices; ++k) {
        g = g + Groups{{11, std::to_string(10 * k)}, {21, std::to_string(k)}, {31, "0"}, {12, "1"}, {22, std::to_string(-k)},
                       {32, "0"}, {13, "0"}, {23, std::to_string(100 + k)}, {33, "0"}, {74, "2"}, {41, "0"}, {41, "0.5"},
                       {75, "0"}, {74, "1"}, {41, "0"}, {75, "0"}};
    }
    return g;
}

TEST(DxfReaderTest, MultiLineKeepsSixListsInVertexOrder) {
    RecordingReceiver r;
    auto res = readInto(text(entities(mline(4)) + kEof), r);
    ASSERT_TRUE(res.ok) << res.error;
    const auto& m = only<DRW_MLine>(r);
    EXPECT_EQ(m.style, "TRIPLE");
    // Handles are hexadecimal text in the file: "1F" is 31, and the "2A" of group 5 is 42.
    EXPECT_EQ(m.styleHandle, 0x1Fu);
    EXPECT_DOUBLE_EQ(m.scale, 2.5);
    EXPECT_EQ(m.justification, 1);
    EXPECT_EQ(m.flags, 3);
    EXPECT_EQ(m.vertexCount, 4);
    EXPECT_EQ(m.elementCount, 3);
    EXPECT_EQ(m.handle, 0x2Au);
    // Equal lengths are what makes an index usable: entry k of all six lists belongs to vertex k.
    for (const auto* list : {&m.vertexX, &m.vertexY, &m.directionX, &m.directionY, &m.miterX, &m.miterY})
        EXPECT_EQ(list->size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(m.vertexX[k], 10.0 * k);
        EXPECT_DOUBLE_EQ(m.vertexY[k], k);
        EXPECT_DOUBLE_EQ(m.directionY[k], -k);
        EXPECT_DOUBLE_EQ(m.miterY[k], 100.0 + k);
    }
    EXPECT_DOUBLE_EQ(m.vertex.x, 30.0);  // the last one read
}

TEST(DxfReaderTest, MultiLineCutOffByTheEndIsNotDelivered) {
    // No 0 group follows the second vertex. A record is known to be complete when the next one
    // begins, so this one is still open when the data stops and must not reach the receiver half
    // read.
    std::string bytes = text(Groups{{0, "SECTION"}, {2, "ENTITIES"}} + mline(2));
    RecordingReceiver r;
    auto res = readInto(bytes, r);
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(r.entities.empty());
}

TEST(DxfReaderTest, MultiLineInABlockLandsInTheBlock) {
    Groups blocks = Groups{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B1"}, {70, "0"}, {10, "0"}, {20, "0"}} +
                    mline(2) + Groups{{0, "ENDBLK"}, {0, "ENDSEC"}};
    RecordingReceiver r;
    // The empty entities section is valid and must deliver nothing by itself.
    auto res = readInto(text(blocks + entities({}) + kEof), r);
    ASSERT_TRUE(res.ok) << res.error;
    ASSERT_EQ(r.blocks.size(), 1u);
    ASSERT_EQ(r.blocks[0]->entities.size(), 1u);
    EXPECT_EQ(r.blocks[0]->entities[0]->eType, DRW::MLINE);
    // The multi-line must not show up in model space as well; it belongs to the block that was
    // open while it was read.
    EXPECT_TRUE(r.entities.empty());
}

TEST(DxfReaderTest, MultiLineStyleOffsetsInFileOrder) {
    // Each group 49 opens an element, with its own 62 and 6 behind it. The offsets are collected,
    // but color and line type are single fields, so later groups overwrite earlier ones: the color
    // runs 256, 1, 2, 3 and the line type BYLAYER, DASHED, CENTER. Group 3 is a key in the
    // dictionary and a description in the style, so its meaning depends on the record.
    Groups objects{{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {3, "ACAD_MLINESTYLE"}, {350, "1F"},
                   {0, "MLINESTYLE"}, {5, "1F"}, {2, "TRIPLE"}, {70, "272"}, {3, "three lines"}, {62, "256"},
                   {51, "80"}, {52, "100"}, {71, "3"}, {49, "0.5"}, {62, "1"}, {6, "BYLAYER"}, {49, "0"}, {62, "2"},
                   {6, "DASHED"}, {49, "-0.5"}, {62, "3"}, {6, "CENTER"}, {0, "XRECORD"}, {5, "99"}, {0, "ENDSEC"}};
    RecordingReceiver r;
    auto res = readInto(text(objects + kEof), r);
    ASSERT_TRUE(res.ok) << res.error;
    // The dictionary and the XRECORD around the style are passed over without a delivery.
    ASSERT_EQ(r.mlineStyles.size(), 1u);
    const auto& s = r.mlineStyles[0];
    EXPECT_EQ(s.objectName, "MLINESTYLE");
    EXPECT_EQ(s.name, "TRIPLE");
    EXPECT_EQ(s.flags, 272);
    EXPECT_DOUBLE_EQ(s.startAngle, 80.0);
    EXPECT_DOUBLE_EQ(s.endAngle, 100.0);
    EXPECT_EQ(s.elementCount, 3);
    // Exact comparison is fine here, as 0.5, 0 and -0.5 have exact binary forms.
    EXPECT_EQ(s.offsets, (std::vector<double>{0.5, 0.0, -0.5}));
    EXPECT_DOUBLE_EQ(s.lastOffset, -0.5);
    EXPECT_EQ(s.elementLineType, "CENTER");
    EXPECT_EQ(s.color, 3);  // the last colour of the object
    EXPECT_TRUE(r.entities.empty());
}

// ------------------------------------------------------------------------------------- inserts

TEST(DxfReaderTest, AttributesAfterAnInsertBelongToIt) {
    // The two attributes stand between the INSERT and its SEQEND. The LINE behind them checks that
    // the insert ends there and does not swallow the next record.
    Groups body{{0, "INSERT"}, {2, "SYM"}, {66, "1"}, {10, "5"}, {20, "6"}, {50, "90"}, {41, "2"},
                {0, "ATTRIB"}, {10, "1"}, {20, "1"}, {40, "2"}, {1, "v1"}, {2, "TAG1"}, {70, "0"}, {74, "2"},
                {0, "ATTRIB"}, {10, "1"}, {20, "3"}, {40, "2"}, {1, "v2"}, {2, "TAG2"}, {73, "12"},
                {0, "SEQEND"}, {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}};
    RecordingReceiver r;
    auto res = readInto(text(entities(body) + kEof), r);
    ASSERT_TRUE(res.ok) << res.error;
    // The insert and the line; attributes are not counted as entities of their own.
    ASSERT_EQ(r.entities.size(), 2u);
    const auto& ins = dynamic_cast<const DRW_Insert&>(*r.entities[0]);
    EXPECT_EQ(ins.name, "SYM");
    // Group 50 is in degrees and arrives in radians, 90 becoming π/2. The tolerance is needed
    // because the constant is cut off after 14 decimals.
    EXPECT_NEAR(ins.angle, 3.14159265358979 / 2, 1e-12);
    EXPECT_DOUBLE_EQ(ins.xscale, 2.0);
    ASSERT_EQ(ins.attlist.size(), 2u);
    EXPECT_EQ(ins.attlist[0]->tag, "TAG1");
    EXPECT_EQ(ins.attlist[0]->text, "v1");
    // An attribute takes its vertical alignment from group 74 and its field length from 73. A
    // plain TEXT has the vertical alignment in 73, so the two records cannot share one table of
    // groups unchanged.
    EXPECT_EQ(ins.attlist[0]->alignV, DRW_Text::VMiddle);
    EXPECT_EQ(ins.attlist[1]->tag, "TAG2");
    EXPECT_EQ(ins.attlist[1]->fieldLength, 12);
    EXPECT_EQ(r.entities[1]->eType, DRW::LINE);
}

TEST(DxfReaderTest, AttributeDefinitionsOfABlockArriveAsAttributes) {
    // Group 2 is the block name in BLOCK and the tag in ATTDEF. The name must still be SYM after
    // the attribute definition has been read, which the checks below confirm. The file has no
    // entities section and is accepted all the same.
    Groups blocks{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "SYM"}, {70, "2"}, {10, "1"}, {20, "2"},
                  {0, "ATTDEF"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "default"}, {3, "Value?"}, {2, "TAG"},
                  {0, "ENDBLK"}, {0, "ENDSEC"}};
    RecordingReceiver r;
    auto res = readInto(text(blocks + kEof), r);
    ASSERT_TRUE(res.ok) << res.error;
    ASSERT_EQ(r.blocks.size(), 1u);
    EXPECT_EQ(r.blocks[0]->block.name, "SYM");
    EXPECT_EQ(r.blocks[0]->block.flags, 2);
    EXPECT_DOUBLE_EQ(r.blocks[0]->block.basePoint.y, 2.0);
    ASSERT_EQ(r.blocks[0]->entities.size(), 1u);
    const auto& a = dynamic_cast<const DRW_Attrib&>(*r.blocks[0]->entities[0]);
    EXPECT_EQ(a.tag, "TAG");
    EXPECT_EQ(a.prompt, "Value?");
    EXPECT_EQ(a.text, "default");
    EXPECT_EQ(r.blockEnds, 1);
}

TEST(DxfReaderTest, BlocksThatInsertEachOtherAreReadOnce) {
    // A inserts B, while B inserts A and itself. An insert is delivered as a reference by name and
    // not expanded, so the circle does no harm, and A may name B before B has been defined.
    Groups blocks{{0, "SECTION"}, {2, "BLOCKS"},
                  {0, "BLOCK"}, {2, "A"}, {0, "INSERT"}, {2, "B"}, {0, "ENDBLK"},
                  {0, "BLOCK"}, {2, "B"}, {0, "INSERT"}, {2, "A"}, {0, "INSERT"}, {2, "B"}, {0, "ENDBLK"},
                  {0, "ENDSEC"}};
    RecordingReceiver r;
    auto res = readInto(text(blocks + entities({{0, "INSERT"}, {2, "A"}}) + kEof), r);
    ASSERT_TRUE(res.ok) << res.error;
    ASSERT_EQ(r.blocks.size(), 2u);
    EXPECT_EQ(r.blocks[0]->entities.size(), 1u);
    EXPECT_EQ(r.blocks[1]->entities.size(), 2u);
    EXPECT_EQ(r.entities.size(), 1u);
}

TEST(DxfReaderTest, PolylineGathersItsVertices) {
    Groups body{{0, "POLYLINE"}, {66, "1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "2"},
                {0, "VERTEX"}, {10, "1"}, {20, "2"}, {42, "0.5"},
                {0, "VERTEX"}, {10, "3"}, {20, "4"},
                {0, "SEQEND"},
                // One without its SEQEND ends before the next record.
                {0, "POLYLINE"}, {70, "8"}, {0, "VERTEX"}, {10, "9"}, {20, "9"}, {30, "9"}, {0, "CIRCLE"}, {40, "1"}};
    RecordingReceiver r;
    auto res = readInto(text(entities(body) + kEof), r);
    ASSERT_TRUE(res.ok) << res.error;
    // Two polylines and the circle. Vertices and SEQEND belong to their polyline and do not arrive
    // separately, and the circle that ends the second polyline must not be lost.
    ASSERT_EQ(r.entities.size(), 3u);
    const auto& p = dynamic_cast<const DRW_Polyline&>(*r.entities[0]);
    EXPECT_EQ(p.flags, 1);
    // The group 30 of the POLYLINE record itself, its elevation, not the coordinate of a vertex.
    EXPECT_DOUBLE_EQ(p.basePoint.z, 2.0);
    ASSERT_EQ(p.vertlist.size(), 2u);
    EXPECT_DOUBLE_EQ(p.vertlist[0].bulge, 0.5);
    EXPECT_DOUBLE_EQ(p.vertlist[1].basePoint.y, 4.0);
    EXPECT_EQ(dynamic_cast<const DRW_Polyline&>(*r.entities[1]).vertlist.size(), 1u);
    EXPECT_EQ(r.entities[2]->eType, DRW::CIRCLE);
}

// ------------------------------------------------------------------------------------- dimensions

TEST(DxfReaderTest, DimensionKindsComeThroughTheirOwnOperations) {
    // The low three bits of group 70 select the kind, and higher bits are flags that must not
    // change it: 33 & 7 = 1 is still aligned, 70 & 7 = 6 still ordinate.
    const std::pair<int, DRW::ETYPE> kinds[] = {{0, DRW::DIMLINEAR},    {1, DRW::DIMALIGNED},   {2, DRW::DIMANGULAR},
                                                {3, DRW::DIMDIAMETRIC}, {4, DRW::DIMRADIAL},    {5, DRW::DIMANGULAR3P},
                                                {6, DRW::DIMORDINATE},  {32 + 1, DRW::DIMALIGNED}, {64 + 6, DRW::DIMORDINATE}};
    for (const auto& [type, kind] : kinds) {
        RecordingReceiver r;
        auto res = readInto(text(entities({{0, "DIMENSION"}, {2, "*D1"}, {3, "JZ_25"}, {70, std::to_string(type)},
                                           {10, "1"}, {20, "2"}, {13, "3"}, {23, "4"}, {14, "5"}, {24, "6"}, {50, "30"}}) +
                                 kEof),
                            r);
        ASSERT_TRUE(res.ok) << res.error;
        const auto& d = only<DRW_Dimension>(r);
        EXPECT_EQ(d.eType, kind) << type;
        // The full value is kept, flags included, so 33 arrives as 33 even though the kind comes
        // out as aligned.
        EXPECT_EQ(d.type, type);
        EXPECT_EQ(d.name, "*D1");
        EXPECT_EQ(d.style, "JZ_25");
        EXPECT_DOUBLE_EQ(d.def2.y, 6.0);
        // A dimension angle stays in degrees, unlike the angle of an insert, which arrives in
        // radians.
        EXPECT_DOUBLE_EQ(d.angle, 30.0);
    }
}

// ------------------------------------------------------------------------------------- hatches

TEST(DxfReaderTest, HatchLoopsEdgesHandlesAndSeeds) {
    // The same codes change meaning with their place. In the first loop, 92 = 7 has the polyline
    // bit 2 set, so 72 tells of bulges, 73 of closure and 93 counts vertices. In the second, 92 =
    // 1 lacks that bit, so 93 counts edges and 72 is the type of each, 1 a line and 2 an arc.
    // Groups 10 and 20 are in turn elevation point, vertex, edge point and, after 98, seed point.
    Groups body{{0, "HATCH"}, {8, "H"}, {10, "0"}, {20, "0"}, {30, "1.5"}, {2, "ANSI31"}, {70, "0"}, {71, "1"}, {91, "2"},
                {92, "7"}, {72, "1"}, {73, "1"}, {93, "2"}, {10, "0"}, {20, "0"}, {42, "0.5"}, {10, "5"}, {20, "0"},
                {97, "1"}, {330, "2B"},
                {92, "1"}, {93, "2"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                {72, "2"}, {10, "1"}, {20, "1"}, {40, "1"}, {50, "270"}, {51, "90"}, {73, "1"},
                {97, "2"}, {330, "2C"}, {330, "2D"},
                {75, "1"}, {76, "1"}, {52, "45"}, {41, "2"}, {77, "0"}, {78, "1"}, {53, "45"}, {43, "0"}, {44, "0"},
                {45, "-2"}, {46, "2"}, {79, "0"}, {98, "2"}, {10, "3"}, {20, "4"}, {10, "5"}, {20, "6"}};
    RecordingReceiver r;
    auto res = readInto(text(header("AC1015", "ANSI_1252") + entities(body) + kEof), r);
    ASSERT_TRUE(res.ok) << res.error;
    const auto& h = only<DRW_Hatch>(r);
    EXPECT_EQ(h.name, "ANSI31");
    EXPECT_EQ(h.solid, 0);
    EXPECT_EQ(h.associative, 1);
    EXPECT_DOUBLE_EQ(h.basePoint.z, 1.5);
    // The pattern angle keeps its degrees, while the arc edge further down is converted to
    // radians.
    EXPECT_DOUBLE_EQ(h.angle, 45.0);
    EXPECT_DOUBLE_EQ(h.scale, 2.0);
    EXPECT_EQ(h.hstyle, 1);
    ASSERT_EQ(h.looplist.size(), 2u);
    EXPECT_EQ(h.loopsnum, 2);
    const auto& poly = dynamic_cast<const DRW_LWPolyline&>(*h.looplist[0]->objlist.at(0));
    ASSERT_EQ(poly.vertlist.size(), 2u);
    EXPECT_EQ(poly.flags & 1, 1);
    EXPECT_DOUBLE_EQ(poly.vertlist[0].bulge, 0.5);
    // Group 97 closes a loop with the handles of its source objects, so a handle must land in the
    // loop it follows: 2B in the first, 2C and 2D in the second.
    EXPECT_EQ(h.looplist[0]->handlelist, (std::vector<duint32>{0x2B}));
    ASSERT_EQ(h.looplist[1]->objlist.size(), 2u);
    EXPECT_EQ(h.looplist[1]->numedges, 2);
    const auto& arc = dynamic_cast<const DRW_Arc&>(*h.looplist[1]->objlist[1]);
    // 270 degrees in the file, 3π/2 here.
    EXPECT_NEAR(arc.staangle, 3 * 3.14159265358979 / 2, 1e-12);
    EXPECT_EQ(arc.isccw, 1);
    EXPECT_EQ(h.looplist[1]->handlelist, (std::vector<duint32>{0x2C, 0x2D}));
    // These points come after the pattern data and are told from vertices just by the count in
    // group 98 before them.
    ASSERT_EQ(h.seedlist.size(), 2u);
    EXPECT_DOUBLE_EQ(h.seedlist[1].y, 6.0);
}

// ------------------------------------------------------------------------------------- counts

TEST(DxfReaderTest, CountsTheFileCannotBackSizeNothing) {
    // Each record claims two thousand million items and holds one.
    Groups body{{0, "LWPOLYLINE"}, {90, "2000000000"}, {10, "1"}, {20, "2"},
                {0, "SPLINE"}, {72, "2000000000"}, {73, "2000000000"}, {40, "0"}, {10, "1"}, {20, "1"},
                {0, "HATCH"}, {91, "2000000000"}, {92, "1"}, {93, "2000000000"}, {72, "1"}, {10, "0"}, {20, "0"},
                {11, "1"}, {21, "1"}, {97, "2000000000"}, {330, "A"}, {75, "0"}, {98, "2000000000"}, {10, "1"}, {20, "1"},
                {0, "LEADER"}, {76, "2000000000"}, {10, "1"}, {20, "1"},
                {0, "MLINE"}, {72, "2000000000"}, {73, "2000000000"}, {11, "1"}, {21, "1"}};
    // Room for two thousand million points of two doubles would take 32 GB, so a list has to grow
    // with the items that are really read. A record also has to end at the next 0 group although
    // its counts are far from met.
    RecordingReceiver r;
    auto res = readInto(text(entities(body) + kEof), r);
    ASSERT_TRUE(res.ok) << res.error;
    ASSERT_EQ(r.entities.size(), 5u);
    EXPECT_EQ(dynamic_cast<const DRW_LWPolyline&>(*r.entities[0]).vertlist.size(), 1u);
    // The count is set to what was read, so code that loops up to vertexnum stays inside vertlist.
    EXPECT_EQ(dynamic_cast<const DRW_LWPolyline&>(*r.entities[0]).vertexnum, 1);
    EXPECT_EQ(dynamic_cast<const DRW_Spline&>(*r.entities[1]).controllist.size(), 1u);
    const auto& h = dynamic_cast<const DRW_Hatch&>(*r.entities[2]);
    EXPECT_EQ(h.looplist.size(), 1u);
    EXPECT_EQ(h.looplist[0]->objlist.size(), 1u);
    EXPECT_EQ(h.seedlist.size(), 1u);
    EXPECT_EQ(dynamic_cast<const DRW_Leader&>(*r.entities[3]).vertexlist.size(), 1u);
    EXPECT_EQ(dynamic_cast<const DRW_MLine&>(*r.entities[4]).vertexX.size(), 1u);
}

TEST(DxfReaderTest, BinaryChunkLongerThanTheFileIsAnError) {
    std::string bytes = binary(entities({{0, "LINE"}}), true);
    // The wide code 36 01 is 0x136, which is 310. The length byte FF has to be compared with what
    // is left of the data before the chunk is taken.
    bytes += std::string("\x36\x01\xFF\x01\x02", 5);  // group 310 claiming 255 bytes, holding two
    RecordingReceiver r;
    auto res = readInto(bytes, r);
    EXPECT_FALSE(res.ok);
    EXPECT_NE(res.error.find("ends inside a group"), std::string::npos) << res.error;
}

// ------------------------------------------------------------------------------------- hook

TEST(DxfReaderTest, UnknownEntitiesGoToTheReaderHookOrAreSkipped) {
    const Groups body{{0, "WIPEOUT"}, {10, "1"}, {20, "2"}, {0, "ACAD_PROXY_ENTITY"}, {90, "1"}, {0, "POINT"}, {10, "7"}};
    // Without a hook both unknown records are skipped.
    {
        // With no hook set, the one entity left is the POINT, so skipping a record must stop right
        // at the next 0 group.
        RecordingReceiver r;
        auto res = readInto(text(entities(body) + kEof), r);
        ASSERT_TRUE(res.ok) << res.error;
        ASSERT_EQ(r.entities.size(), 1u);
    }
    // A hook that takes WIPEOUT reads its groups and hands back the next record's 0 group.
    dxfRW owner("");
    std::vector<std::string> asked;
    double x = 0;
    // The contract of the hook: return false without having read any group, and the reader skips
    // the record; return true after reading it up to the next 0 group. The lambda refers to locals
    // of this test, which is fine as it runs during readInto.
    owner.unknownEntityReader = [&](dxfrw::DxfGroupReader& groups, const std::string& name) {
        asked.push_back(name);
        if (name != "WIPEOUT") return false;
        dxfrw::DxfGroup g;
        // Also ends when the input does, in case no further 0 group comes.
        while (groups.next(g)) {
            if (g.code == 0) {
                // Without this the reader would never see the 0 group of ACAD_PROXY_ENTITY, and
                // that name would be absent from the list checked below.
                groups.pushBack();
                break;
            }
            if (g.code == 10) x = g.real;
        }
        return true;
    };
    RecordingReceiver r;
    auto res = readInto(text(entities(body) + kEof), r, &owner);
    ASSERT_TRUE(res.ok) << res.error;
    // Names come in file order. POINT is not asked about, since the reader knows that kind itself.
    EXPECT_EQ(asked, (std::vector<std::string>{"WIPEOUT", "ACAD_PROXY_ENTITY"}));
    EXPECT_DOUBLE_EQ(x, 1.0);
    ASSERT_EQ(r.entities.size(), 1u);
    EXPECT_DOUBLE_EQ(dynamic_cast<const DRW_Point&>(*r.entities[0]).basePoint.x, 7.0);
}

// ------------------------------------------------------------------------------------- files and DWG

TEST(DxfReaderTest, ReadsFilesAndSaysWhyAFileCannotBeOpened) {
    testsupport::TempDir dir;
    const auto file = dir.path() / "plan.dxf";
    testsupport::writeFileBytes(file, text(entities({{0, "POINT"}, {10, "3"}}) + kEof));
    RecordingReceiver r;
    dxfRW reader(file.string().c_str());
    ASSERT_TRUE(reader.read(&r, false)) << reader.lastError();
    EXPECT_EQ(r.entities.size(), 1u);

    // The object is created without complaint for a path that does not exist; the failure shows
    // when reading.
    dxfRW missing((dir.path() / "none.dxf").string().c_str());
    EXPECT_FALSE(missing.read(&r, false));
    EXPECT_NE(missing.lastError().find("cannot open"), std::string::npos);
}

TEST(DxfReaderTest, AFolderNamedLikeADrawingIsAnErrorNotAnException) {
    testsupport::TempDir dir;
    const auto folder = dir.path() / "c.dxf";
    std::filesystem::create_directory(folder);
    RecordingReceiver r;
    dxfRW reader(folder.string().c_str());
    // Starts as true so that the check below proves read returned false and did not merely leave
    // the variable alone.
    bool ok = true;
    EXPECT_NO_THROW(ok = reader.read(&r, false));
    EXPECT_FALSE(ok);
    // On Linux a folder can be opened for reading like a file and fails at the first read, so this
    // path gives another message than a missing file does.
    EXPECT_EQ(reader.lastError(), "can't read file: Is a directory");
    EXPECT_TRUE(r.entities.empty());
}

// The version is both the tag at the start of the file and the test name; the release is the
// wording a user should find in the message.
struct DwgCase {
    std::string version;
    std::string release;
};

class DwgRefusalTest : public ::testing::TestWithParam<DwgCase> {};

TEST_P(DwgRefusalTest, RealDwgIsRefusedNamingItsRelease) {
    testsupport::TempDir dir;
    const auto file = dir.path() / "site.dwg";
    // The tag is followed by zeros up to 128 bytes, with byte 13 as the single exception. There is
    // no drawing to decode, so the refusal has to rest on the tag.
    std::string bytes = GetParam().version;
    bytes.resize(128, '\0');
    bytes[13] = '\x03';
    testsupport::writeFileBytes(file, bytes);

    RecordingReceiver r;
    dwgR dwg(file.string().c_str());
    EXPECT_FALSE(dwg.read(&r, false));
    EXPECT_EQ(dwg.getError(), DRW::BAD_VERSION);
    EXPECT_EQ(dwg.version(), GetParam().version);
    EXPECT_NE(dwg.lastError().find(GetParam().release), std::string::npos) << dwg.lastError();
    EXPECT_NE(dwg.lastError().find(GetParam().version), std::string::npos) << dwg.lastError();

    // The DXF reader refuses it the same way when the name says .dxf.
    const auto renamed = dir.path() / "site.dxf";
    testsupport::writeFileBytes(renamed, bytes);
    dxfRW dxf(renamed.string().c_str());
    EXPECT_FALSE(dxf.read(&r, false));
    EXPECT_NE(dxf.lastError().find(GetParam().release), std::string::npos) << dxf.lastError();
    // The receiver served both attempts, so this shows that neither of them delivered a header
    // before refusing.
    EXPECT_EQ(r.headers, 0);
}

// AC1099 checks a tag without a known release: the message must still say so and repeat the tag.
// The tags consist of letters and digits, so they can serve as test names.
INSTANTIATE_TEST_SUITE_P(Releases, DwgRefusalTest,
                         ::testing::Values(DwgCase{"AC1009", "AutoCAD R11/R12"}, DwgCase{"AC1014", "AutoCAD R14"},
                                           DwgCase{"AC1015", "AutoCAD 2000"}, DwgCase{"AC1018", "AutoCAD 2004"},
                                           DwgCase{"AC1021", "AutoCAD 2007"}, DwgCase{"AC1024", "AutoCAD 2010"},
                                           DwgCase{"AC1027", "AutoCAD 2013"}, DwgCase{"AC1032", "AutoCAD 2018"},
                                           DwgCase{"AC1099", "unknown release"}),
                         [](const ::testing::TestParamInfo<DwgCase>& p) { return p.param.version; });

// The content decides and not the extension, for text and binary alike and for .DWG in capitals.
// The Chinese text shows that the code page is applied on this route too.
TEST(DxfReaderTest, DwgNamedFileHoldingDxfIsReadAsDxf) {
    testsupport::TempDir dir;
    for (bool bin : {false, true}) {
        const auto file = dir.path() / (bin ? "b.dwg" : "t.DWG");
        const Groups groups = header("AC1015", "ANSI_936") + entities({{0, "TEXT"}, {1, "\xD6\xD0"}, {40, "1"}}) + kEof;
        testsupport::writeFileBytes(file, bin ? binary(groups, true) : text(groups));
        RecordingReceiver r;
        dwgR dwg(file.string().c_str());
        ASSERT_TRUE(dwg.read(&r, false)) << dwg.lastError();
        EXPECT_EQ(dwg.getError(), DRW::BAD_NONE);
        EXPECT_EQ(only<DRW_Text>(r).text, "中");
    }
    dwgR missing((dir.path() / "none.dwg").string().c_str());
    RecordingReceiver r;
    EXPECT_FALSE(missing.read(&r, false));
    // A missing file has its own code, so a caller can tell it from a DWG that is refused with
    // BAD_VERSION.
    EXPECT_EQ(missing.getError(), DRW::BAD_OPEN);
}

}  // namespace
