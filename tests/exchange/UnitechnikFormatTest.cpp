// The Unitechnik 6.1 text: the golden files of two panels and three walls written by hand from
// the format's tables (tests/data/unitechnik), the field forms as tables of cases, values that do
// not fit their fields, and the file edge (code page 936, CR LF, temporary file and rename).
// Every file written here is also read by the column checker and by iconv.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <tuple>

#include "TestSupport.h"
#include "UnitechnikGolden.h"
#include "exchange/UnitechnikFormat.h"
#include "exchange/UnitechnikRead.h"
#include "os/CodePage.h"

namespace zel {
namespace {

using namespace unitechniktest;

// A failed conversion yields the marker text instead of an empty optional, so a comparison fails
// with a readable message and nothing is dereferenced that is not there.
std::string utf8(const std::u16string& text) { return os::utf16ToUtf8(text).value_or("<invalid>"); }

// Splits the composed text, whose lines still end in a bare line feed; the carriage return is
// added only by encodeUnitechnikFile. A final line feed adds no empty entry, so back() is the last
// record line.
std::vector<std::string> textLines(const std::u16string& text)
{
    std::vector<std::string> out;
    std::istringstream in(utf8(text));
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Runs both steps to the bytes of a file. A value that does not fit fails the test with the
// field's name, and the empty result then also fails the caller's comparison. EXPECT is used
// because the ASSERT macros need a function that returns void.
std::string composeBytes(const UnitechnikDocument& doc)
{
    UnitechnikIssues issues;
    const auto text = composeUnitechnikText(doc, issues);
    EXPECT_TRUE(text) << issues.misfit;
    if (!text)
        return {};
    const auto bytes = encodeUnitechnikFile(*text);
    EXPECT_TRUE(bytes);
    return bytes.value_or("");
}

TEST(UnitechnikGolden, ComposedFilesEqualTheHandWrittenFilesByteForByte)
{
    const std::vector<std::pair<std::string, UnitechnikDocument>> cases = {
        {"panel_rectangle", panelRectangle()}, {"panel_full", panelFull()},   {"wall_single", wallSingle()},
        {"wall_sandwich", wallSandwich()},     {"wall_cavity", wallCavity()},
    };
    testsupport::TempDir dir;
    std::vector<std::string> written;
    for (const auto& [name, doc] : cases) {
        SCOPED_TRACE(name);
        const std::string expected = testsupport::readFileBytes(goldenFile(name));
        // An empty golden text would let the loop below run zero times, so it is ruled out first.
        ASSERT_FALSE(expected.empty());
        const std::string bytes = composeBytes(doc);
        // Line by line first, so that a difference names its line.
        std::istringstream a(bytes), b(expected);
        std::string la, lb;
        int line = 0;
        // The golden file drives the loop, and getline drops only the line feed, so the carriage
        // return takes part in the comparison.
        while (std::getline(b, lb)) {
            ++line;
            ASSERT_TRUE(std::getline(a, la)) << "file ends before line " << line;
            ASSERT_EQ(la, lb) << "line " << line;
        }
        // Catches what the loop cannot see: extra lines after the golden text's end, or a
        // difference in the last line end.
        EXPECT_EQ(bytes, expected);
        const std::string path = (dir.path() / name).string();
        ASSERT_TRUE(writeUnitechnikBytes(path, bytes));
        written.push_back(path);
    }
    std::string report;
    // One run of the checker covers all five files, so a single exit code of 0 accepts them
    // together.
    EXPECT_EQ(checkColumns(written, &report), 0) << report;
    for (const std::string& path : written) {
        int rc = -1;
        // iconv is a decoder independent of os/CodePage.h; a byte sequence that is not valid in
        // code page 936 makes its exit code nonzero.
        const std::string decoded = iconvDecode(path, &rc);
        EXPECT_EQ(rc, 0) << path;
        EXPECT_NE(decoded.find("END HEADER__\r\n"), std::string::npos);
    }
    int rc = -1;
    // written follows the order of cases, so index 0 is panel_rectangle, whose name mixes ASCII
    // and Chinese characters.
    EXPECT_NE(iconvDecode(written[0], &rc).find("YB1-叠合板"), std::string::npos);
}

// The counterpart of the golden test: it proves that the checker can fail, without which its exit
// code 0 there would say nothing. Both variants start from the intact golden bytes, so each
// carries exactly one defect.
TEST(UnitechnikGolden, TheColumnCheckerFindsAShiftedColumnAndABareLineFeed)
{
    testsupport::TempDir dir;
    std::string bytes = testsupport::readFileBytes(goldenFile("panel_full"));
    // A bar length of six digits shifts every later column of its record line.
    const std::string shifted = [&] {
        std::string s = bytes;
        // The pattern is the first X bar of panelFull: diameter 8, length 3300, start at -150,
        // 100. Nine characters give way to ten, so the rest of that line moves one column to the
        // right.
        const size_t at = s.find("008 03300 -00150 +00100");
        s.replace(at, 9, "008 033000");
        return s;
    }();
    std::string bare = bytes;
    // Removes the carriage return of the first line end only; the line feed stays.
    bare.erase(bare.find("\r\n"), 1);
    for (const auto& [name, content] : {std::pair{"shifted", shifted}, std::pair{"bare", bare}}) {
        const auto path = dir.path() / name;
        testsupport::writeFileBytes(path, content);
        std::string report;
        EXPECT_EQ(checkColumns({path.string()}, &report), 1) << name;
        EXPECT_FALSE(report.empty());
    }
}

// A vertex count and the points expected on each line. The counts include the closing point and
// the point repeated at the start of a continued line.
struct PointCase {
    size_t vertices;
    std::vector<int> pointsPerLine;
};

TEST(UnitechnikFields, PointLinesChainTheVerticesAndCloseOnTheFirst)
{
    // A line holds up to five points. Nine vertices and the closing point make ten: five on the
    // first line, then the fifth again with four new ones, then the ninth again with the closing
    // point, which gives 5, 5, 2.
    const PointCase cases[] = {{4, {5}}, {5, {5, 2}}, {8, {5, 5}}, {9, {5, 5, 2}}, {13, {5, 5, 5, 2}}, {3, {4}}};
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.vertices);
        std::vector<UnitechnikPoint> polygon;
        // Both coordinates differ from vertex to vertex, so a skipped, doubled or swapped point
        // cannot go unnoticed.
        for (size_t i = 0; i < c.vertices; ++i)
            polygon.push_back(mm(double(10 * (i + 1)), double(i)));
        // Starts above zero to show that the function adds to a running line count and does not
        // reset it: eight vertices take two lines, so 3 becomes 5.
        int count = 3;
        std::u16string text;
        ASSERT_TRUE(appendPolygonPointLines(polygon, count, text));
        const std::vector<std::string> lines = textLines(text);
        EXPECT_EQ(count, 3 + int(c.pointsPerLine.size()));
        ASSERT_EQ(lines.size(), c.pointsPerLine.size());
        std::vector<std::string> chain;
        for (size_t k = 0; k < lines.size(); ++k) {
            const std::string& line = lines[k];
            EXPECT_EQ(line.substr(0, 3), "P " + std::to_string(c.pointsPerLine[k]));
            std::vector<std::string> points;
            // After the three characters of the prefix the first point takes 14 columns, and each
            // later one 14 plus a suffix of 5. A line of five points is therefore 3 + 14 + 4 * 19
            // = 93 characters long.
            for (size_t at = 3, i = 0; at < line.size(); ++i) {
                points.push_back(line.substr(at, 14));
                at += i == 0 ? 14 : 19;
                if (i > 0) {
                    // The position has already moved past this point, so its suffix is the five
                    // characters just before it.
                    EXPECT_EQ(line.substr(at - 5, 5), " 0008");
                }
            }
            ASSERT_EQ(points.size(), size_t(c.pointsPerLine[k])) << line;
            if (!chain.empty()) {
                EXPECT_EQ(points.front(), chain.back()) << "a continued line repeats the last point";
            }
            // A continued line's first point is already in the chain and is left out, so the chain
            // ends up with each vertex once plus the closing point.
            chain.insert(chain.end(), chain.empty() ? points.begin() : points.begin() + 1, points.end());
        }
        ASSERT_EQ(chain.size(), c.vertices + 1);
        EXPECT_EQ(chain.front(), " +00010 +00000");
        EXPECT_EQ(chain.back(), chain.front());
        for (size_t i = 0; i < c.vertices; ++i) {
            char expected[32];
            std::snprintf(expected, sizeof expected, " +%05zu +%05zu", 10 * (i + 1), i);
            EXPECT_EQ(chain[i], expected);
        }
    }
}

TEST(UnitechnikFields, CoordinatesBelowZeroAreSignAndMagnitude)
{
    std::u16string text;
    int count = 0;
    ASSERT_TRUE(appendPolygonPointLines({mm(-15, 0), mm(100, -2), mm(100, 100)}, count, text));
    // Three vertices make four points. The minus stands in front of the zero padding, and the
    // first point closes the line.
    EXPECT_EQ(textLines(text).front(), "P 4 -00015 +00000 +00100 -00002 0008 +00100 +00100 0008 -00015 +00000 0008");
    // A coordinate of six digits does not fit.
    text.clear();
    EXPECT_FALSE(appendPolygonPointLines({mm(0, 0), mm(100000, 0), mm(0, 10)}, count, text));
}

TEST(UnitechnikFields, SignedSixAndSignedMagnitude)
{
    // The sign comes from the value before rounding, so 0.3 gives +00000 while exact zero has no
    // sign; a negative value that rounds to zero loses its minus. Halves round away from zero:
    // 1234.5 gives +01235 and -1234.5 gives -01235.
    const std::pair<double, const char*> six[] = {{1234, "+01234"}, {-1234, "-01234"}, {0, "000000"},
                                                  {0.3, "+00000"},  {-0.3, "000000"},  {99999, "+99999"},
                                                  {-99999, "-99999"}, {1234.5, "+01235"}, {-1234.5, "-01235"}};
    for (const auto& [value, expected] : six) {
        const auto field = unitechnikSignedSix(value);
        ASSERT_TRUE(field) << value;
        EXPECT_EQ(utf8(*field), expected) << value;
    }
    // 1e20 is also beyond the range of a 64-bit integer, so it has to be refused before a
    // conversion could overflow.
    for (double tooWide : {100000.0, -100000.0, 1e20})
        EXPECT_FALSE(unitechnikSignedSix(tooWide)) << tooWide;

    // Here the width counts the digits without the sign: -15 at width 4 takes five characters.
    // Zero carries a plus, unlike in the six-column form above.
    const std::tuple<int64_t, int, const char*> magnitude[] = {
        {-15, 4, "-0015"}, {15, 4, "+0015"}, {0, 4, "+0000"}, {9999, 4, "+9999"}, {-15, 5, "-00015"}};
    for (const auto& [value, width, expected] : magnitude) {
        const auto field = unitechnikSignedMagnitude(value, width);
        ASSERT_TRUE(field) << value;
        EXPECT_EQ(utf8(*field), expected);
    }
    EXPECT_FALSE(unitechnikSignedMagnitude(10000, 4));
    EXPECT_FALSE(unitechnikSignedMagnitude(-10000, 4));
}

TEST(UnitechnikFields, IntegersAndFixedNumbersFitTheirWidthOrAreRefused)
{
    EXPECT_EQ(utf8(*unitechnikInteger(7, 3)), "007");
    // The minus uses one of the columns, so -5 in four columns keeps three digits, and -100 does
    // not fit in three columns.
    EXPECT_EQ(utf8(*unitechnikInteger(-5, 4)), "-005");
    EXPECT_EQ(utf8(*unitechnikInteger(999, 3)), "999");
    EXPECT_FALSE(unitechnikInteger(1000, 3));
    EXPECT_FALSE(unitechnikInteger(-100, 3));
    // The width includes the decimal point: 2.4 in six columns with three decimals is 02.400. A
    // negative value that rounds to zero is written without a minus.
    const std::tuple<double, int, int, const char*> fixed[] = {
        {2.4, 6, 3, "02.400"},    {372.5, 7, 1, "00372.5"}, {0.0074, 5, 3, "0.007"},
        {99.9994, 6, 3, "99.999"}, {0.0, 6, 3, "00.000"},   {-0.0001, 6, 3, "00.000"}};
    for (const auto& [value, width, decimals, expected] : fixed)
        EXPECT_EQ(utf8(unitechnikFixed(value, width, decimals).value_or(u"<none>")), expected) << value;
    // 99.9996 rounds to 100.000, one column too wide; so do 10 m2 openings.
    EXPECT_FALSE(unitechnikFixed(99.9996, 6, 3));
    EXPECT_FALSE(unitechnikFixed(10.0, 5, 3));
    EXPECT_FALSE(unitechnikFixed(std::nan(""), 6, 3));
}

// The result is a plain string, so there is no way to refuse a weight; decimals are given up
// instead. 99.9996 would be 100.000 with three decimals, seven characters, so it is written as
// 100.00. The choice has to look at the rounded number, not at the raw value.
TEST(UnitechnikFields, GirderWeightTakesTheDecimalsThatFit)
{
    const std::pair<double, const char*> cases[] = {
        {56.2, "56.200"},   {5.5, "05.500"},    {0.0, "00.000"},    {99.9996, "100.00"}, {123.4, "123.40"},
        {156.789, "156.79"}, {999.996, "1000.0"}, {1234.56, "1234.6"}, {9999.96, "010000"}, {12345.6, "012345"},
        {123456.7, "023456"}};
    for (const auto& [kg, expected] : cases) {
        const std::u16string field = unitechnikGirderWeight(kg);
        EXPECT_EQ(utf8(field), expected) << kg;
        EXPECT_EQ(field.size(), 6u);
    }
}

// The text after the height may be cut, but the height itself may not. 100 loses the last
// character of 7/7, 123456 fills the ten columns exactly, and one digit more is refused.
TEST(UnitechnikFields, GirderDesignationsKeepTenColumns)
{
    const std::pair<int64_t, const char*> cases[] = {{70, "WKkA70 7/7"},   {80, "WKkA80 7/7"},   {90, "WKkA90 7/7"},
                                                     {100, "WKkA100 7/"}, {110, "WKkA110 7/"}, {120, "WKkA120 7/"},
                                                     {130, "WKkA130 7/"}, {140, "WKkA140 7/"}, {123456, "WKkA123456"}};
    for (const auto& [height, expected] : cases)
        EXPECT_EQ(utf8(unitechnikGirderDesignation(height).value_or(u"<none>")), expected);
    EXPECT_FALSE(unitechnikGirderDesignation(1234567));
}

TEST(UnitechnikFields, BendAnglesBySlabAndWallRule)
{
    using R = UnitechnikAngleRule;
    const std::tuple<double, R, const char*> cases[] = {
        {90.0, R::RoundToFive, " +090"},  {-90.0, R::RoundToFive, " -090"}, {0.5, R::RoundToFive, " +000"},
        {-0.5, R::RoundToFive, " +000"},  {1.0, R::RoundToFive, " +000"},   {1.2, R::RoundToFive, " +000"},
        {2.6, R::RoundToFive, " +005"},   {92.5, R::RoundToFive, " +095"},  {-47.4, R::RoundToFive, " -045"},
        {135.0, R::RoundToFive, " +135"}, {89.7, R::Truncate, " +089"},     {-89.7, R::Truncate, " -089"},
        {1.5, R::Truncate, " +001"},      {0.9, R::Truncate, " +000"},      {-180.0, R::Truncate, " -180"}};
    for (const auto& [degrees, rule, expected] : cases)
        EXPECT_EQ(utf8(unitechnikBendAngle(degrees, rule)), expected) << degrees;
}

TEST(UnitechnikFields, NameFieldsCountCodePage936BytesAndCutAtCharacters)
{
    struct Case {
        std::u16string text;
        size_t bytes;
        const char* expected;
        bool replaced;
    };
    // Text that is too long loses its beginning. In the third case 18 bytes must shrink to 15:
    // dropping one Chinese character leaves 16, dropping two leaves 14, and a space fills the last
    // byte. A character outside the code page becomes one question mark, even as a surrogate pair,
    // and sets the flag; a line feed is replaced without setting it.
    const Case cases[] = {
        {u"ABCDEFGHIJKLMNOPQ", 15, "CDEFGHIJKLMNOPQ", false},
        {u"DB1", 15, "DB1            ", false},
        {u"叠合板ABCDEFGHIJKL", 15, "板ABCDEFGHIJKL ", false},
        {u"YB1-叠合板", 15, "YB1-叠合板     ", false},
        {u"墙\U0001F600" u"1", 15, "墙?1           ", true},
        {u"A\nB", 5, "A?B  ", false},
        {u"", 4, "    ", false},
    };
    for (const Case& c : cases) {
        bool replaced = false;
        const std::u16string field = unitechnikFitField(c.text, c.bytes, true, &replaced);
        EXPECT_EQ(utf8(field), c.expected);
        EXPECT_EQ(replaced, c.replaced);
        // The length is measured in encoded bytes, because a Chinese character is one UTF-16 unit
        // but takes two columns of the file.
        EXPECT_EQ(os::utf16ToCp936(field).value_or("").size(), c.bytes) << c.expected;
    }
}

TEST(UnitechnikFields, NamesAreWidenedFromUtf8WithInvalidBytesAsQuestionMarks)
{
    // Each invalid byte gives its own question mark, so the three bytes of an encoded surrogate
    // give three. The literal with \xFF is split because the hex escape would otherwise take in
    // the letter b.
    const std::pair<std::string, std::u16string> cases[] = {
        {"YB1", u"YB1"},
        {"叠合板-1", u"叠合板-1"},
        {"\xF0\x9F\x98\x80x", u"\U0001F600x"},
        {"a\xFF" "b", u"a?b"},
        {"\xE5\x8F", u"??"},          // cut short
        {"\xC0\xAF", u"??"},          // overlong
        {"\xED\xA0\x80", u"???"},    // a surrogate
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(unitechnikWide(bytes), expected) << bytes;
}

TEST(UnitechnikDocumentText, AValueThatDoesNotFitRefusesTheElementAndNamesTheField)
{
    struct Case {
        const char* field;
        std::function<void(UnitechnikDocument&)> spoil;
    };
    // Contour points are in metres, so 123.0 means 123000 mm, while sizes, lengths and bar starts
    // are already in millimetres. A thousand records are one more than a count of three digits can
    // hold.
    const Case cases[] = {
        {"面积", [](UnitechnikDocument& d) { d.sequences[0].slab.area = 123.456; }},
        {"长度", [](UnitechnikDocument& d) { d.sequences[0].slab.sizeX = 100000; }},
        {"出筋长度", [](UnitechnikDocument& d) { d.sequences[0].slab.overhangs[2] = -12345; }},
        {"轮廓点", [](UnitechnikDocument& d) { d.sequences[0].contour[1].x = 123.0; }},
        {"钢筋长度", [](UnitechnikDocument& d) { d.sequences[0].barGroups[0].records[0].length = 123456; }},
        {"钢筋起点X", [](UnitechnikDocument& d) { d.sequences[0].barGroups[0].records[0].startX = 123456; }},
        {"钢筋记录数",
         [](UnitechnikDocument& d) { d.sequences[0].barGroups[0].records.resize(1000, straightBar('1', 1, 0, 0, false, 0)); }},
        {"桁架长度", [](UnitechnikDocument& d) { d.sequences[0].girderGroups[0].length = 100000; }},
        {"预埋件高度", [](UnitechnikDocument& d) { d.sequences[0].mountParts[0].height = 1000; }},
    };
    for (const Case& c : cases) {
        // A fresh document for each case, so that the field named in misfit can only come from
        // this case's change.
        UnitechnikDocument doc = panelFull();
        c.spoil(doc);
        UnitechnikIssues issues;
        EXPECT_FALSE(composeUnitechnikText(doc, issues)) << c.field;
        EXPECT_NE(issues.misfit.find(c.field), std::string::npos) << issues.misfit;
    }
}

TEST(UnitechnikDocumentText, CountsAreTheRecordsWrittenAndOptionalBlocksFollowTheirContent)
{
    UnitechnikDocument doc = panelRectangle();
    UnitechnikIssues issues;
    // A slab panel without bars and girders: no RODSTOCK and no BRGIRDER, the end lines stay.
    doc.sequences[0].rodstock = false;
    // Clearing the groups would not be enough: the rodstock flag alone makes the block appear, as
    // the wall case below shows.
    doc.sequences[0].barGroups.clear();
    auto lines = textLines(*composeUnitechnikText(doc, issues));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RODSTOCK"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BRGIRDER"), 0);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "END SLABDATE");
    EXPECT_EQ(lines.back(), "END HEADER__");
    // A wall always has RODSTOCK, also with no records.
    doc.sequences[0].rodstock = true;
    lines = textLines(*composeUnitechnikText(doc, issues));
    const auto at = std::find(lines.begin(), lines.end(), "RODSTOCK");
    ASSERT_NE(at, lines.end());
    // Two lines after the block's name stands its record count, and with no records END follows
    // directly.
    EXPECT_EQ(*(at + 2), "000");
    EXPECT_EQ(*(at + 3), "END");
    // A girder type without records writes no block.
    doc.sequences[0].girderGroups.push_back({80, 1000, 1, 8, {}});
    lines = textLines(*composeUnitechnikText(doc, issues));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BRGIRDER"), 0);
    EXPECT_TRUE(issues.misfit.empty());
}

TEST(UnitechnikDocumentText, TheFileEdgeWritesCodePage936WithCrLfOnly)
{
    UnitechnikIssues issues;
    const std::u16string text = *composeUnitechnikText(panelFull(), issues);
    const std::string bytes = *encodeUnitechnikFile(text);
    size_t lf = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            ++lf;
            ASSERT_GT(i, 0u);
            EXPECT_EQ(bytes[i - 1], '\r');
        }
    // Each line feed of the text became exactly one CR LF, with none added or lost.
    EXPECT_EQ(lf, size_t(std::count(text.begin(), text.end(), u'\n')));
    // The project is followed directly by the panel name. The literal is UTF-8 in the source, so
    // it is converted before the search in the encoded bytes.
    EXPECT_NE(bytes.find(*os::utf8ToCp936("工程AYB2")), std::string::npos);
    // Text outside code page 936 outside the name fields cannot be stored: nothing is encoded.
    EXPECT_FALSE(encodeUnitechnikFile(u"C30\U0001F600\n"));
    // The date of today has the form of the header line.
    const std::string today = utf8(unitechnikDateToday());
    // Stops the test before the two index accesses if the text is shorter.
    ASSERT_EQ(today.size(), 10u);
    EXPECT_EQ(today[2], '.');
    EXPECT_EQ(today[5], '.');
}

TEST(UnitechnikDocumentText, WritingReplacesAFileOnlyWhenEveryStepSucceeds)
{
    testsupport::TempDir dir;
    const auto path = dir.path() / "WQ1";
    testsupport::writeFileBytes(path, "old");
    ASSERT_TRUE(writeUnitechnikBytes(path.string(), "new\r\n"));
    EXPECT_EQ(testsupport::readFileBytes(path), "new\r\n");
    // A folder that does not exist, and a target that is a folder: false, nothing left behind.
    EXPECT_FALSE(writeUnitechnikBytes((dir.path() / "missing" / "x").string(), "x"));
    std::filesystem::create_directory(dir.path() / "taken");
    // The bytes may already be in the temporary file when the target turns out to be a folder, so
    // this case also exercises the cleanup.
    EXPECT_FALSE(writeUnitechnikBytes((dir.path() / "taken").string(), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "taken"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // The two entries are WQ1 and the folder taken; a forgotten temporary file would be a third.
    EXPECT_EQ(entries, 2u) << "no temporary file stays";
}

}  // namespace
}  // namespace zel
