// The text of a Unitechnik 6.1 CAD/CAM file: the element records the slab and wall writers fill,
// the composition of their blocks as wide (UTF-16) text with every field at its column, and the
// file edge (code page 936, CR LF, a temporary file renamed over the target).
// A value that does not fit its field is never written shifted or cut: the element is refused
// with a message naming the field, because the plant reads every field by its column.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zel {

// A point of the element frame in metres (origin at the lower left of the outline).
struct UnitechnikPoint {
    double x = 0, y = 0;
};

// The element block ("SLABDATE"); lengths already in whole millimetres unless said otherwise.
struct UnitechnikSlabDate {
    std::u16string name;     // qualified element name
    std::u16string project;  // project name (without the element name)
    double area = 0;         // m2, printed "%06.3f"
    double weight = 0;       // kg, printed "%07.1f"
    int64_t thickness = 0;   // line 4 (twice), "%04d"
    int64_t secondThickness = 0;  // line 4, "%03d"
    int64_t layerThickness = 0;   // line 6, "%03d"
    std::u16string grade;    // concrete grade name, at its own length
    double volume = 0;       // m3, printed times 1000 "%07.1f"
    bool wall = false;       // member-kind word: "墙" for walls, "板" for slabs
    int64_t sizeX = 0, sizeY = 0;              // "%05d" each
    std::array<int64_t, 4> overhangs{0, 0, 0, 0};  // left, right, bottom, top: sign and "%04d"
};

struct UnitechnikOpening {
    double area = 0;  // m2, "%05.3f"
    std::vector<UnitechnikPoint> points;
};

struct UnitechnikMountPart {
    double area = 0;       // m2, "%05.3f"
    int64_t height = 0;    // "%03d"
    int64_t centreX = 0, centreY = 0;  // "+%05d"
    int64_t width = 0, length = 0;     // "%05d"
    std::vector<UnitechnikPoint> points;
};

// One leg of a bent bar: its length and the bend after it.
struct UnitechnikLeg {
    int64_t length = 0;   // mm
    double angle = 0;     // degrees, unrounded; the record's angle rule rounds it
};

struct UnitechnikBarRecord {
    char layerDigit = '4';   // position 9 of record line A
    int64_t length = 0;      // mm
    double startX = 0, startY = 0;  // mm, unrounded (the sign of a signed-six field needs it)
    bool alongY = false;     // "+090", else "+000"
    int64_t height = 0;      // mm, record line B positions 25-29
    bool bent = false;
    std::vector<UnitechnikLeg> legs;  // bent bars only
    // The lower left corner (mm) of everything the bar's shape covers in the frame, hooks and
    // bends included; not a number: its start alone.
    double lowX = std::numeric_limits<double>::quiet_NaN(), lowY = std::numeric_limits<double>::quiet_NaN();
};

struct UnitechnikBarGroup {
    std::u16string grade;    // steel grade: padded right to 10, longer names keep their last 10
    int64_t diameter = 0;    // mm
    std::vector<UnitechnikBarRecord> records;
};

struct UnitechnikGirderRecord {
    double startX = 0, startY = 0;  // mm, unrounded
    bool alongY = false;
    int64_t height = 0;   // mm, reference point height
    // As for bars: the lower left corner (mm) of the girder's lines in the frame.
    double lowX = std::numeric_limits<double>::quiet_NaN(), lowY = std::numeric_limits<double>::quiet_NaN();
};

struct UnitechnikGirderGroup {
    int64_t height = 0;   // girder height in mm (type designation and record line B)
    int64_t length = 0;   // mm
    double weight = 0;    // kg
    int64_t chordDiameter = 0;  // mm
    std::vector<UnitechnikGirderRecord> records;
};

// How the bend angles of a bent bar are written: slab panels round to multiples of 5 degrees,
// walls truncate to whole degrees.
enum class UnitechnikAngleRule { RoundToFive, Truncate };

// One element: the sequence HEADER__ ... END HEADER__.
struct UnitechnikSequence {
    std::u16string shellCode = u"00";
    UnitechnikSlabDate slab;
    std::vector<UnitechnikPoint> contour;  // vertices of the outer outline, first not repeated
    std::vector<UnitechnikOpening> openings;
    std::vector<UnitechnikMountPart> mountParts;
    bool rodstock = false;  // write the RODSTOCK block (also with no records)
    std::vector<UnitechnikBarGroup> barGroups;
    UnitechnikAngleRule angleRule = UnitechnikAngleRule::RoundToFive;
    std::vector<UnitechnikGirderGroup> girderGroups;  // BRGIRDER written when it holds a record
};

struct UnitechnikDocument {
    std::u16string date;  // "%d.%m.%Y"
    // The company of the sender line after the program's name ("KVTA. " + company); empty: none.
    std::u16string company;
    std::vector<UnitechnikSequence> sequences;
};

// Moves the frame of every sequence of the document by the same whole millimetres so that its
// origin lies at the lower left of everything the element carries: outlines, openings, embedded
// parts, bars with their hooks and girders. The plant's machines refuse negative pallet
// coordinates, and bars reach beyond the concrete. Nothing moves when nothing lies below or left
// of the origin.
void placeUnitechnikOrigin(UnitechnikDocument& document);

// What composing a document found: the first value that does not fit (the document is then not
// written) and hints that do not stop it.
struct UnitechnikIssues {
    std::string misfit;              // UTF-8, empty when every value fits
    std::vector<std::string> hints;  // UTF-8
};

// ---- fields -------------------------------------------------------------------------------------
// "%0Nd": nothing when the value needs more than N characters (a minus sign counts).
std::optional<std::u16string> unitechnikInteger(int64_t value, int width);
// "%0N.Mf" in the "C" notation; nothing when wider than N.
std::optional<std::u16string> unitechnikFixed(double value, int width, int decimals);
// A signed-six coordinate: "%06d" of the rounded value, the first character "+" when the
// unrounded value is above zero ("+01234", "-01234", "000000", 0.3 gives "+00000").
std::optional<std::u16string> unitechnikSignedSix(double millimetres);
// The sign, then the magnitude "%0Nd" ("+0015", "-0015"): overhangs (N = 4) and points (N = 5).
std::optional<std::u16string> unitechnikSignedMagnitude(int64_t value, int width);
// The six characters of a girder weight: three decimals while they fit, else two, else one,
// else the whole kilograms modulo 100000 ("56.200", "1234.6", "1000.0" for 999.996, "023456").
std::u16string unitechnikGirderWeight(double kilograms);
// The type designation "WKkA" + height + leading characters of " 7/7" (10 characters); nothing
// when the height alone is too wide.
std::optional<std::u16string> unitechnikGirderDesignation(int64_t heightMillimetres);
// The text of a bend angle: " +000" at most one degree, else " +%03d" or " %04d" of the angle
// rounded by the rule.
std::u16string unitechnikBendAngle(double degrees, UnitechnikAngleRule rule);
// A text fitted to a field of that many code page 936 bytes, cut at character boundaries
// (keepTail: the last characters stay) and padded with blanks on the right; a character that
// code page 936 lacks becomes "?" and sets *replaced.
std::u16string unitechnikFitField(const std::u16string& text, size_t bytes, bool keepTail, bool* replaced);
// Millimetres of a model length in metres, halves away from zero.
int64_t unitechnikMillimetres(double metres);

// ---- blocks -------------------------------------------------------------------------------------
// The point lines of one closed polygon (vertices first not repeated, metres): appended to text,
// their number added to lineCount. False when a coordinate does not fit its field.
bool appendPolygonPointLines(const std::vector<UnitechnikPoint>& points, int& lineCount, std::u16string& text);

// The whole file text (line feeds only); nothing, with issues.misfit set, when a value does not
// fit its field.
std::optional<std::u16string> composeUnitechnikText(const UnitechnikDocument& document, UnitechnikIssues& issues);
// The file bytes: code page 936, every line feed stored as CR LF. Nothing when a character has no
// code page 936 form (composeUnitechnikText already replaced those of the name fields).
std::optional<std::string> encodeUnitechnikFile(const std::u16string& text);
// The export date in local time, "%d.%m.%Y".
std::u16string unitechnikDateToday();

// ---- the file edge --------------------------------------------------------------------------------
// Writes the bytes through a temporary file in the same folder renamed over the path; false, with
// the old file unchanged and the temporary removed, when any step fails.
bool writeUnitechnikBytes(const std::string& path, const std::string& bytes);

}  // namespace zel
