/*
 * Turns a UnitechnikDocument into fixed-width text lines, encodes them and puts them on disk. The
 * number functions return nothing when a value does not fit its field; Composer replaces such a
 * field by blanks and keeps the first misfit, and composeUnitechnikText then gives up the whole
 * text. encodeUnitechnikFile converts the text to code page 936 with CR LF line ends, and
 * writeUnitechnikBytes replaces the target through a temporary file. placeUnitechnikOrigin changes
 * the document itself, so it has to run before the composing. The tasks share just the lock around
 * the code page conversion.
 */
#include "exchange/UnitechnikFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "os/CodePage.h"

namespace zel {

// Named rather than anonymous: the folder is compiled as one unity source.
namespace unitechnik_format_detail {

// Widens byte by byte, which is right for ASCII alone. Lines with other characters must be given
// to the composer as UTF-16 literals.
std::u16string ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string blanks(size_t n) { return std::u16string(n, u' '); }

// Code page 936 through iconv, one conversion at a time: glibc opens and closes its conversion
// modules per call, and the floor tasks of several workers would otherwise do so at once.
std::optional<std::string> toCp936(std::u16string_view text)
{
    static std::mutex lock;
    std::lock_guard guard(lock);
    return os::utf16ToCp936(text);
}

// Zero-pads a number text to width after its sign ("-5" -> "-005").
std::string zeroPad(std::string digits, int width)
{
    // A text that is already too long comes back uncut; the callers compare its size with the
    // width to detect a misfit.
    if (int(digits.size()) >= width)
        return digits;
    const size_t at = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    digits.insert(at, size_t(width) - digits.size(), '0');
    return digits;
}

std::string integerText(int64_t value)
{
    // The longest int64_t has 20 characters with its sign, so the conversion cannot run out of
    // room.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    return std::string(buffer, end);
}

std::string fixedText(double value, int decimals)
{
    // The largest double has 309 digits before the point, so with the few decimals used here it
    // still fits. to_chars writes a point whatever the locale is.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return std::string(64, '9');  // never fits a field
    std::string text(buffer, end);
    // "-0.000" is written without its sign, as a zero.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

// Composes one file; records the first misfit and stops composing fields after it.
class Composer {
public:
    explicit Composer(UnitechnikIssues& issues) : issues_(issues) {}

    bool ok() const { return issues_.misfit.empty(); }
    std::u16string text;

    void line(const std::u16string& content)
    {
        text += content;
        text += u'\n';
    }
    void line(std::string_view content) { line(ascii(content)); }

    // The field's text, or blanks of its width after recording the misfit.
    std::u16string field(const std::optional<std::u16string>& value, size_t width, const char* what, double shown)
    {
        if (value)
            return *value;
        // The first misfit is kept, as it is the one reported. The composing goes on to the end
        // with blanks in place of such fields, and composeUnitechnikText discards the result.
        if (ok()) {
            char buffer[160];
            std::snprintf(buffer, sizeof buffer, "%s 的值 %.3f 超出字段宽度", what, shown);
            issues_.misfit = buffer;
        }
        return blanks(width);
    }
    std::u16string integer(int64_t value, int width, const char* what)
    {
        return field(unitechnikInteger(value, width), size_t(width), what, double(value));
    }
    std::u16string fixed(double value, int width, int decimals, const char* what)
    {
        return field(unitechnikFixed(value, width, decimals), size_t(width), what, value);
    }
    std::u16string signedSix(double value, const char* what)
    {
        return field(unitechnikSignedSix(value), 6, what, value);
    }
    std::u16string signedMagnitude(int64_t value, int width, const char* what)
    {
        // The width counts digits, with the sign on top: width 4 gives a field of five characters.
        return field(unitechnikSignedMagnitude(value, width), size_t(width) + 1, what, double(value));
    }
    void misfit(const std::string& what)
    {
        if (ok())
            issues_.misfit = what;
    }
    void hint(const std::string& what) { issues_.hints.push_back(what); }

private:
    UnitechnikIssues& issues_;
};

void appendHeader(Composer& c, const UnitechnikSequence& s, const UnitechnikDocument& document)
{
    bool replaced = false;
    // The order is the project, the component the element.
    const std::u16string order = unitechnikFitField(s.slab.project, 20, false, &replaced);
    // A long component name loses its beginning, where the order above loses its end, so the
    // number at the end of a name survives the cut.
    const std::u16string component = unitechnikFitField(s.slab.name, 20, true, &replaced);
    const std::u16string sender =
        unitechnikFitField(document.company.empty() ? u"KVTA." : u"KVTA. " + document.company, 40, false, &replaced);
    if (replaced)
        c.hint("项目名称、构件名称或公司名称中有无法以 GBK 编码保存的字符，已写作“?”");
    c.line("HEADER__");
    c.line("610");
    // The shell code must be exactly two characters, anything else is a misfit. The line always
    // comes to 46: 20 for the order, 21 blanks, 2 for the code and 3 blanks.
    c.line(order + blanks(21) +
           c.field(s.shellCode.size() == 2 ? std::optional(s.shellCode) : std::nullopt, 2, "壳体代码", 0) + blanks(3));
    c.line(component);
    for (int i = 0; i < 3; ++i)
        c.line(blanks(20));
    for (int k = 0; k < 2; ++k)
        for (size_t n : {25, 25, 8, 25})
            c.line(blanks(n));
    c.line(document.date);
    c.line(sender);
    c.line("0 01 000");
    c.line("END");
}

void appendSlabDate(Composer& c, const UnitechnikSlabDate& d)
{
    bool replaced = false;
    const std::u16string name = unitechnikFitField(d.name, 15, true, &replaced);
    // Project and name share 20 bytes, and the tail is kept so that the cut falls on the project.
    // "Residence" and "2YB-1234-567" make 21 characters and are written as "esidence2YB-1234-567".
    const std::u16string project = unitechnikFitField(d.project + d.name, 20, true, &replaced);
    if (replaced)
        c.hint("构件名称或项目名称中有无法以 GBK 编码保存的字符，已写作“?”");
    c.line("SLABDATE");
    c.line("610");
    c.line(name + u" 0 00 00 00 000 00000 000 000 00 00" + blanks(41));
    const std::u16string thickness = c.integer(d.thickness, 4, "厚度");
    // The width covers the decimal point: an area of 12.5 is written as 12.500, while 100 would
    // need seven characters and is a misfit.
    c.line(c.fixed(d.area, 6, 3, "面积") + u" 000 00          0.000 " + c.fixed(d.weight, 7, 1, "重量") + u" " +
           thickness + u" " + c.integer(d.secondThickness, 3, "第二厚度") + u" 000 000 000 000 " + thickness);
    c.line("01");
    // The volume is scaled by 1000 before it is written with one decimal: 0.54 gives "00540.0".
    c.line(u"01 00 " + c.integer(d.layerThickness, 3, "层厚") + u" " + d.grade + blanks(18) + u"2.500 " +
           c.fixed(d.volume * 1000.0, 7, 1, "体积") + u" " + (d.wall ? u"墙" : u"板") + blanks(19));
    std::u16string size = c.integer(d.sizeX, 5, "长度") + u" " + c.integer(d.sizeY, 5, "宽度");
    for (int64_t overhang : d.overhangs)
        size += u" " + c.signedMagnitude(overhang, 4, "出筋长度");
    c.line(size + u" 0 00000 0 00000 000000 000000 +00 +00");
    c.line(blanks(14) + u"0001 0000 00" + blanks(31));
    c.line("+000000 +000000 +000000 +000000 +000000 +000000 +000000 +000000 +000000");
    c.line("+00000 +00000 +00000 000");
    c.line(project);
    for (int i = 0; i < 3; ++i)
        c.line(blanks(20));
    c.line("END");
}

// Point lines of a polygon into a separate text, so that the count line before them can be
// written first.
std::u16string pointLines(Composer& c, const std::vector<UnitechnikPoint>& points, int& count)
{
    std::u16string lines;
    // The misfit is recorded here because the point lines are built outside Composer's field
    // methods. The count that comes back is the number of lines, not of points.
    if (!appendPolygonPointLines(points, count, lines))
        c.misfit("轮廓点坐标超出字段宽度");
    return lines;
}

void appendContour(Composer& c, const UnitechnikSequence& s)
{
    int count = 0;
    const std::u16string lines = pointLines(c, s.contour, count);
    c.line("CONTOUR_");
    c.line("610");
    c.line("01");
    // The count has two digits, so a contour of more than 99 lines is a misfit.
    c.line(u"01 00 " + c.integer(count, 2, "轮廓行数"));
    c.text += lines;
    c.line("END");
}

// The block is written without openings too, with the count 00. Openings are numbered from 1, and
// an area that rounds to 10.000 no longer fits its five characters.
void appendCutouts(Composer& c, const UnitechnikSequence& s)
{
    c.line("CUTOUT__");
    c.line("610");
    c.line(c.integer(int64_t(s.openings.size()), 2, "洞口数"));
    int64_t number = 0;
    for (const UnitechnikOpening& o : s.openings) {
        int count = 0;
        const std::u16string lines = pointLines(c, o.points, count);
        c.line(c.integer(++number, 2, "洞口序号") + u" " + c.fixed(o.area, 5, 3, "洞口面积") + u" " + blanks(40) +
               u" " + c.integer(count, 2, "洞口轮廓行数"));
        c.text += lines;
    }
    c.line("END");
}

void appendMountParts(Composer& c, const UnitechnikSequence& s)
{
    c.line("MOUNPART");
    c.line("610");
    c.line(c.integer(int64_t(s.mountParts.size()), 3, "预埋件数"));
    int64_t number = 0;
    for (const UnitechnikMountPart& m : s.mountParts) {
        int count = 0;
        const std::u16string lines = pointLines(c, m.points, count);
        c.line(c.integer(++number, 3, "预埋件序号") + u" 000 000" + blanks(52));
        c.line(blanks(20));
        c.line(blanks(20));
        // The plus signs before the centre are fixed text, so the centre must not be negative.
        // placeUnitechnikOrigin takes the centres into account for this and moves them along with
        // the outlines.
        c.line(c.fixed(m.area, 5, 3, "预埋件面积") + u" " + c.integer(m.height, 3, "预埋件高度") + u" +" +
               c.integer(m.centreX, 5, "预埋件中心X") + u" +" + c.integer(m.centreY, 5, "预埋件中心Y") +
               u" +00000 0000 000 " + c.integer(m.width, 5, "预埋件宽度") + u" " +
               c.integer(m.length, 5, "预埋件长度") + u" " + c.integer(count, 2, "预埋件轮廓行数"));
        c.text += lines;
    }
    c.line("END");
}

void appendRodstock(Composer& c, const UnitechnikSequence& s)
{
    // The number of records precedes them in the block, so the groups are added up first. The
    // running number then goes on across the groups.
    size_t records = 0;
    for (const UnitechnikBarGroup& g : s.barGroups)
        records += g.records.size();
    c.line("RODSTOCK");
    c.line("610");
    c.line(c.integer(int64_t(records), 3, "钢筋记录数"));
    int64_t number = 0;
    for (const UnitechnikBarGroup& g : s.barGroups) {
        bool replaced = false;
        const std::u16string grade = unitechnikFitField(g.grade, 10, true, &replaced);
        const std::u16string diameter = c.integer(g.diameter, 3, "钢筋直径");
        for (const UnitechnikBarRecord& r : g.records) {
            c.line(c.integer(++number, 3, "钢筋记录序号") + u" 000 " + std::u16string(1, char16_t(r.layerDigit)) +
                   u" " + grade + u" 00001 " + diameter + u" " + c.integer(r.length, 5, "钢筋长度") + u" " +
                   c.signedSix(r.startX, "钢筋起点X") + u" " + c.signedSix(r.startY, "钢筋起点Y") + u" +00000 " +
                   (r.alongY ? u"+090" : u"+000") + blanks(11) + u" 0");
            // A straight bar ends with this line, marked 000. A bent one is marked 002 and has two
            // more lines, the second listing its legs.
            c.line(u"000 000 000 00000 00000 " + c.integer(r.height, 5, "钢筋高度") + u" " +
                   (r.bent ? u"002" : u"000"));
            if (!r.bent)
                continue;
            c.line("000 01");
            std::u16string legs = u"01 " + c.integer(int64_t(r.legs.size()), 2, "钢筋段数");
            // No blank is added between length and angle, because unitechnikBendAngle starts its
            // text with one.
            for (const UnitechnikLeg& leg : r.legs)
                legs += u" " + c.integer(leg.length, 5, "钢筋段长") + unitechnikBendAngle(leg.angle, s.angleRule);
            c.line(legs);
        }
    }
    c.line("END");
}

void appendGirders(Composer& c, const UnitechnikSequence& s)
{
    size_t records = 0;
    for (const UnitechnikGirderGroup& g : s.girderGroups)
        records += g.records.size();
    // Without girders the block is left out altogether, unlike openings and mounting parts, whose
    // blocks are then written with a count of zero.
    if (records == 0)
        return;
    c.line("BRGIRDER");
    c.line("610");
    c.line(c.integer(int64_t(records), 3, "桁架记录数"));
    int64_t number = 0;
    for (const UnitechnikGirderGroup& g : s.girderGroups) {
        // These four fields are the same for every record of a group and are formatted once, so a
        // misfit in them is met before the group's records.
        const std::u16string designation =
            c.field(unitechnikGirderDesignation(g.height), 10, "桁架高度", double(g.height));
        const std::u16string length = c.integer(g.length, 5, "桁架长度");
        const std::u16string height = c.integer(g.height, 3, "桁架高度");
        const std::u16string chord = c.integer(g.chordDiameter, 2, "桁架上弦直径");
        for (const UnitechnikGirderRecord& r : g.records) {
            c.line(c.integer(++number, 3, "桁架记录序号") + u" 000 00001 " + designation + u" " + length + u" " +
                   c.signedSix(r.startX, "桁架起点X") + u" " + c.signedSix(r.startY, "桁架起点Y") + u" +00000 " +
                   (r.alongY ? u"+090" : u"+000") + u" 0");
            c.line(u"000 000 " + height + u" " + unitechnikGirderWeight(g.weight) + u" " + chord + u" 001 " +
                   c.integer(r.height, 5, "桁架高度位置") + u" 000");
        }
    }
    c.line("END");
}

}  // namespace unitechnik_format_detail

using namespace unitechnik_format_detail;

int64_t unitechnikMillimetres(double metres)
{
    const double mm = metres * 1000.0;
    // A value that is not finite or too large becomes a huge number that no field can hold, so it
    // ends as a misfit and not as a plausible coordinate. Half the limit leaves room to negate it
    // or to add an offset without overflow.
    if (!std::isfinite(mm) || std::fabs(mm) > 9.0e15)
        return mm < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
    return int64_t(std::llround(mm));
}

// The sign counts towards the width: -5 in width 4 is "-005", and 12345 in width 4 gives nothing.
std::optional<std::u16string> unitechnikInteger(int64_t value, int width)
{
    const std::string text = zeroPad(integerText(value), width);
    if (int(text.size()) > width)
        return std::nullopt;
    return ascii(text);
}

std::optional<std::u16string> unitechnikFixed(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // The value is rounded before its length is tested. In width 6 with 3 decimals, 5.25 gives
    // "05.250", while 99.9996 becomes "100.000" and no longer fits.
    const std::string text = zeroPad(fixedText(value, decimals), width);
    if (int(text.size()) > width)
        return std::nullopt;
    return ascii(text);
}

std::optional<std::u16string> unitechnikSignedSix(double millimetres)
{
    // The bound keeps llround within the range of int64_t; such a value would not fit six
    // characters anyway.
    if (!std::isfinite(millimetres) || std::fabs(millimetres) > 1e12)
        return std::nullopt;
    auto text = unitechnikInteger(int64_t(std::llround(millimetres)), 6);
    if (!text)
        return std::nullopt;
    // The sign replaces the leading zero: 1250 is first "001250" and then "+01250". The test uses
    // the unrounded value, so 0.3 gives "+00000" but 0 gives "000000". The largest positive value
    // is 99999; a negative one already has its sign from the padding.
    if (millimetres > 0) {
        // A positive value of six digits has no room for its sign.
        if ((*text)[0] != u'0')
            return std::nullopt;
        (*text)[0] = u'+';
    }
    return text;
}

std::optional<std::u16string> unitechnikSignedMagnitude(int64_t value, int width)
{
    const int64_t magnitude = value < 0 ? -value : value;
    auto digits = unitechnikInteger(magnitude, width);
    if (!digits || magnitude < 0)
        return std::nullopt;
    // Zero counts as positive. With width 4, -120 gives "-0120" and 0 gives "+0000".
    return (value < 0 ? u"-" : u"+") + *digits;
}

// Uses as many decimals as six characters allow and always returns a field, so a weight is never a
// misfit. 12.3456 gives "12.346", 123.456 gives "123.46", and 99.9996 rounds up to "100.000",
// which is too long, and so becomes "100.00".
std::u16string unitechnikGirderWeight(double kilograms)
{
    if (std::isfinite(kilograms) && kilograms >= 0)
        for (int decimals : {3, 2, 1}) {
            // The thresholds of the format (100, 1000, 10000 by the whole part) pick the same
            // decimals; a value that rounds up into the next decade keeps fitting.
            const std::string text = zeroPad(fixedText(kilograms, decimals), 6);
            if (text.size() <= 6)
                return ascii(text);
        }
    const double whole = std::isfinite(kilograms) ? std::floor(std::fabs(kilograms)) : 0.0;
    // Below 10000 only a value that rounds up to 10000 lands here.
    const double shown = whole < 10000 ? std::round(std::fabs(kilograms)) : whole;
    return ascii(zeroPad(integerText(int64_t(std::fmod(shown, 100000.0))), 6));
}

std::optional<std::u16string> unitechnikGirderDesignation(int64_t heightMillimetres)
{
    std::string text = "WKkA" + integerText(heightMillimetres);
    if (text.size() > 10)
        return std::nullopt;
    // The ending is cut to what is left of the ten characters: height 80 gives "WKkA80 7/7", and
    // 120 gives "WKkA120 7/". A single-digit height leaves one blank at the end. From seven digits
    // on the height itself does not fit.
    text += std::string(" 7/7").substr(0, 10 - text.size());
    text.resize(10, ' ');
    return ascii(text);
}

std::u16string unitechnikBendAngle(double degrees, UnitechnikAngleRule rule)
{
    // An angle of at most one degree either way counts as straight.
    if (!std::isfinite(degrees) || std::fabs(degrees) <= 1.0)
        return u" +000";
    // RoundToFive takes 88 to 90, as 17.6 rounds to 18 steps of five; the other rule cuts 89.7 to
    // 89. A small angle such as 2 can round to 0 and reaches the last return.
    const int64_t whole = rule == UnitechnikAngleRule::RoundToFive ? int64_t(std::llround(degrees / 5.0)) * 5
                                                                     : int64_t(std::trunc(degrees));
    // The limit of 999 guarantees that the field holds the number, so the result of
    // unitechnikInteger can be used without a test. The negative branch has width 4, because the
    // sign is part of that text.
    if (whole > 0)
        return u" +" + *unitechnikInteger(std::min<int64_t>(whole, 999), 3);
    if (whole < 0)
        return u" " + *unitechnikInteger(std::max<int64_t>(whole, -999), 4);
    return u" +000";
}

// Cuts or pads a text to a number of bytes in code page 936, not of characters. The flag replaced
// is set but never cleared, so callers can pass one flag through several fields.
std::u16string unitechnikFitField(const std::u16string& text, size_t bytes, bool keepTail, bool* replaced)
{
    // Split into characters (a surrogate pair is one), each with its code page 936 width.
    struct Piece {
        std::u16string units;
        size_t width;
    };
    std::vector<Piece> pieces;
    size_t nonAscii = 0;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        // A pair stays in one piece, so the cut below can never leave half a character behind.
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            n = 2;
        Piece piece{text.substr(i, n), 1};
        i += n;
        // Control characters would break the line structure.
        if (piece.units.size() == 1 && (piece.units[0] < 0x20 || piece.units[0] == 0x7F))
            piece.units = u"?";
        nonAscii += piece.units.size() > 1 || piece.units[0] >= 0x80 ? 1 : 0;
        pieces.push_back(std::move(piece));
    }
    // One conversion of the whole text tells the common case: every other character two bytes.
    const std::optional<std::string> whole = nonAscii ? toCp936(text) : std::optional<std::string>(std::string());
    // With one byte for each ASCII character and two for each other one, the size is the number of
    // pieces plus that of the non-ASCII ones: "墙A1" has 3 pieces, 1 of them not ASCII, and 4
    // bytes. When this holds, the separate conversion of each character, each under the lock, is
    // saved.
    const bool allDouble = whole && whole->size() == pieces.size() + nonAscii;
    for (Piece& piece : pieces) {
        if (piece.units.size() == 1 && piece.units[0] < 0x80)
            continue;
        if (allDouble) {
            piece.width = 2;
        } else if (const auto encoded = toCp936(piece.units); encoded && !encoded->empty()) {
            piece.width = encoded->size();
        } else {
            // The width is still 1 from the start, which is right for the question mark.
            piece.units = u"?";
            if (replaced)
                *replaced = true;
        }
    }
    size_t used = 0, first = 0, last = pieces.size();
    // Takes whole characters from the end for as long as they fit. With 4 bytes, "墙墙A" has the
    // widths 2, 2 and 1: the tail keeps "墙A" in 3 bytes and gets one blank, while the head keeps
    // "墙墙" in exactly 4.
    if (keepTail) {
        while (last > first && used + pieces[last - 1].width <= bytes)
            used += pieces[--last].width;
        first = last;
        last = pieces.size();
    } else {
        size_t end = 0;
        while (end < pieces.size() && used + pieces[end].width <= bytes)
            used += pieces[end++].width;
        last = end;
    }
    std::u16string out;
    for (size_t i = first; i < last; ++i)
        out += pieces[i].units;
    // The blanks go to the right in both modes. The result has the asked number of bytes in the
    // file, but fewer UTF-16 units when it holds two-byte characters.
    out += blanks(bytes - used);
    return out;
}

// Writes a closed outline in lines of up to five points. lineCount is added to and not reset, so
// the caller starts it at 0; an outline without points adds no line.
bool appendPolygonPointLines(const std::vector<UnitechnikPoint>& points, int& lineCount, std::u16string& text)
{
    const size_t n = points.size();
    if (n == 0)
        return true;
    bool fits = true;
    const auto coordinate = [&fits](double metres) {
        auto field = unitechnikSignedMagnitude(unitechnikMillimetres(metres), 5);
        if (!field) {
            // The loop goes on with a zero in place of the coordinate, and the false result tells
            // the caller that the text cannot be used.
            fits = false;
            return std::u16string(u"+00000");
        }
        return *field;
    };
    // One more than the number of points, because the first point is repeated to close the
    // outline. Four points thus fill one line of five.
    size_t remaining = n + 1, next = 0;
    while (remaining > 0) {
        std::u16string line = u"P " + std::u16string(1, char16_t(u'0' + std::min<size_t>(remaining, 5)));
        for (int slot = 1; slot <= 5 && remaining > 0; ++slot) {
            const UnitechnikPoint& p = points[remaining == 1 ? 0 : next % n];
            line += u" " + coordinate(p.x) + u" " + coordinate(p.y);
            if (slot > 1)
                line += u" 0008";
            // The fifth point of a line is not counted off, so the next line starts with it again
            // and the segments stay joined. With five points the first line holds points 1 to 5,
            // and the second is "P 2" with point 5 and the closing point 1.
            if (slot < 5) {
                --remaining;
                ++next;
            } else if (remaining == 1) {
                remaining = 0;  // the closing point ends the run on a full line
            }
        }
        text += line;
        text += u'\n';
        ++lineCount;
    }
    return fits;
}

// Moves the whole document so that no coordinate is written as negative. The lowest values start
// at 0, so a document without negative coordinates stays where it is. The sequences share one
// shift, which keeps them in place relative to each other.
void placeUnitechnikOrigin(UnitechnikDocument& document)
{
    double lowX = 0, lowY = 0;
    const auto low = [&](double x, double y) {
        // A value that is not finite is passed over here; it is refused as a misfit when its field
        // is composed.
        if (std::isfinite(x))
            lowX = std::min(lowX, x);
        if (std::isfinite(y))
            lowY = std::min(lowY, y);
    };
    const auto lowPoints = [&](const std::vector<UnitechnikPoint>& points) {
        // Outline points are in metres, while centres and record positions are in millimetres, so
        // the points are scaled before the comparison.
        for (const UnitechnikPoint& p : points)
            low(p.x * 1000.0, p.y * 1000.0);
    };
    for (const UnitechnikSequence& s : document.sequences) {
        lowPoints(s.contour);
        for (const UnitechnikOpening& o : s.openings)
            lowPoints(o.points);
        for (const UnitechnikMountPart& m : s.mountParts) {
            lowPoints(m.points);
            low(double(m.centreX), double(m.centreY));
        }
        for (const UnitechnikBarGroup& g : s.barGroups)
            for (const UnitechnikBarRecord& r : g.records) {
                low(r.startX, r.startY);
                // A record's lowest point can lie below its start, so both are taken into account.
                low(r.lowX, r.lowY);
            }
        for (const UnitechnikGirderGroup& g : s.girderGroups)
            for (const UnitechnikGirderRecord& r : g.records) {
                low(r.startX, r.startY);
                low(r.lowX, r.lowY);
            }
    }
    // Whole millimetres, so that no written value changes by its rounding; a value that rounds to
    // 0 is written as 0 and needs no move.
    const int64_t dx = std::max<int64_t>(0, -int64_t(std::llround(lowX)));
    const int64_t dy = std::max<int64_t>(0, -int64_t(std::llround(lowY)));
    if (dx == 0 && dy == 0)
        return;
    const double mx = double(dx), my = double(dy);
    const auto movePoints = [&](std::vector<UnitechnikPoint>& points) {
        for (UnitechnikPoint& p : points) {
            p.x += mx / 1000.0;
            p.y += my / 1000.0;
        }
    };
    for (UnitechnikSequence& s : document.sequences) {
        movePoints(s.contour);
        for (UnitechnikOpening& o : s.openings)
            movePoints(o.points);
        for (UnitechnikMountPart& m : s.mountParts) {
            movePoints(m.points);
            // The centres are whole numbers, so they take the integer shift and stay exactly in
            // step with the outlines moved by the same amount.
            m.centreX += dx;
            m.centreY += dy;
        }
        // Bar and girder records carry their start and lowest point alike.
        const auto moveRecords = [mx, my](auto& groups) {
            for (auto& g : groups)
                for (auto& r : g.records) {
                    r.startX += mx;
                    r.startY += my;
                    r.lowX += mx;
                    r.lowY += my;
                }
        };
        moveRecords(s.barGroups);
        moveRecords(s.girderGroups);
    }
}

// Composes the sequences one after another into one text, each a complete header with its own
// closing lines. The order of the blocks is part of the format. RODSTOCK depends on the sequence's
// flag and not on there being bars, so it can appear with a count of 000.
std::optional<std::u16string> composeUnitechnikText(const UnitechnikDocument& document, UnitechnikIssues& issues)
{
    Composer c(issues);
    for (const UnitechnikSequence& s : document.sequences) {
        appendHeader(c, s, document);
        appendSlabDate(c, s.slab);
        appendContour(c, s);
        appendCutouts(c, s);
        appendMountParts(c, s);
        if (s.rodstock)
            appendRodstock(c, s);
        appendGirders(c, s);
        c.line("END SLABDATE");
        c.line("END HEADER__");
    }
    // One value that does not fit makes the whole text unusable; the reason is left in the issues
    // for the caller.
    if (!c.ok())
        return std::nullopt;
    // The text is a member of a local object and would be copied without the move.
    return std::move(c.text);
}

std::optional<std::string> encodeUnitechnikFile(const std::u16string& text)
{
    // The text is ASCII but for names, grades and the member-kind word: ASCII is copied, each run
    // of other characters goes through iconv.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size();) {
        if (text[i] < 0x80) {
            // The composer ends its lines with a bare line feed; the carriage return is added here
            // and nowhere else.
            if (text[i] == u'\n')
                out += '\r';
            out += char(text[i++]);
            continue;
        }
        size_t end = i;
        // Both halves of a surrogate pair are above 0x80 and therefore end up in the same run, so
        // the conversion never sees half a character.
        while (end < text.size() && text[end] >= 0x80)
            ++end;
        const std::optional<std::string> bytes = toCp936(std::u16string_view(text).substr(i, end - i));
        // A single character outside the code page voids the whole file. Fields that went through
        // unitechnikFitField already have a question mark there; text added without it, such as
        // the slab's grade, can still fail here.
        if (!bytes)
            return std::nullopt;
        out += *bytes;
        i = end;
    }
    return out;
}

std::u16string unitechnikDateToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own structure, whereas std::localtime shares one buffer
    // between threads.
    localtime_r(&now, &local);
    char buffer[32];
    const size_t n = std::strftime(buffer, sizeof buffer, "%d.%m.%Y", &local);
    return ascii(std::string_view(buffer, n));
}

// Writes a neighbouring temporary file and renames it over the target, so an earlier file stays
// complete until the new one is. The temporary name comes from the target's name, so two threads
// must not write the same target at once.
bool writeUnitechnikBytes(const std::string& path, const std::string& bytes)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path temporary = target;
    temporary += ".tmp~";
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, ec);
            return false;
        }
        out.close();
        // Closing can still fail after a good flush, and a file like that must not replace the
        // target.
        if (out.fail()) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    // Both names are in the same folder, so the rename does not cross file systems, and on POSIX
    // it replaces an existing target in one step.
    fs::rename(temporary, target, ec);
    if (ec) {
        // The result of this cleanup is not looked at: the write has failed either way.
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace zel
