// The element records of the hand-written golden Unitechnik files (tests/data/unitechnik/*.unt,
// each derived field by field in its .commentary.txt), and the helpers the Unitechnik tests share:
// the column checker and iconv as independent readers of a written file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "TestSupport.h"
#include "exchange/UnitechnikFormat.h"

namespace unitechniktest {

using namespace zel;

// Points are stored in metres, while the golden files are written in millimetres; this lets the
// documents below use the files' numbers.
inline UnitechnikPoint mm(double x, double y) { return {x / 1000.0, y / 1000.0}; }

// Runs anticlockwise from the lower left corner and does not repeat the first corner, because the
// point lines add the closing point themselves.
inline std::vector<UnitechnikPoint> rectangleMm(double x0, double y0, double x1, double y1)
{
    return {mm(x0, y0), mm(x1, y0), mm(x1, y1), mm(x0, y1)};
}

// Unlike polygon points, the start stays in millimetres and is stored as given. It may be negative
// where a bar begins outside the contour.
inline UnitechnikBarRecord straightBar(char digit, int64_t length, double x, double y, bool alongY, int64_t height)
{
    UnitechnikBarRecord r;
    r.layerDigit = digit;
    r.length = length;
    r.startX = x;
    r.startY = y;
    r.alongY = alongY;
    r.height = height;
    return r;
}

// A straight bar with its legs added. The length is taken as given and is not summed from the
// legs, so the caller has to supply both. A leg is a length and an angle; the last leg of each bar
// here has the angle 0, as no bend follows it.
inline UnitechnikBarRecord bentBar(char digit, int64_t length, double x, double y, bool alongY, int64_t height,
                                   std::vector<UnitechnikLeg> legs)
{
    UnitechnikBarRecord r = straightBar(digit, length, x, y, alongY, height);
    r.bent = true;
    r.legs = std::move(legs);
    return r;
}

// Sets the fields by position. Many neighbours are plain numbers, so two swapped arguments still
// compile and show up only as a difference from the golden file. Nothing is derived: area, weight
// and volume have to agree with the sizes at the call.
inline UnitechnikSlabDate slabDate(std::u16string name, std::u16string project, double area, double weight,
                                   int64_t thickness, int64_t second, int64_t layer, std::u16string grade,
                                   double volume, bool wall, int64_t x, int64_t y, std::array<int64_t, 4> overhangs)
{
    UnitechnikSlabDate d;
    d.name = std::move(name);
    d.project = std::move(project);
    d.area = area;
    d.weight = weight;
    d.thickness = thickness;
    d.secondThickness = second;
    d.layerThickness = layer;
    d.grade = std::move(grade);
    d.volume = volume;
    d.wall = wall;
    d.sizeX = x;
    d.sizeY = y;
    d.overhangs = overhangs;
    return d;
}

// The plain slab panel, with numbers that follow from each other: 2 m by 1.2 m is 2.4 m2, times
// 0.06 m is 0.144 m3, and at 2500 kg/m3 that is 360 kg.
inline UnitechnikDocument panelRectangle()
{
    UnitechnikDocument doc;
    doc.date = u"15.12.2026";
    UnitechnikSequence s;
    s.shellCode = u"00";
    s.slab = slabDate(u"YB1-叠合板", u"VAZozoruz", 2.4, 360.0, 60, 0, 60, u"C30", 0.144, false, 2000, 1200,
                      {90, 90, 0, 0});
    s.contour = rectangleMm(0, 0, 2000, 1200);
    s.rodstock = true;
    UnitechnikBarGroup x{u"HRB400", 8, {}};
    // 2180 is the panel's 2000 plus 90 beyond each end, which is why the bars start at -90.
    x.records = {straightBar('1', 2180, -90, 100, false, 20), straightBar('1', 2180, -90, 1100, false, 20)};
    UnitechnikBarGroup y{u"HRB400", 8, {}};
    // The height of 28 is the 20 of the X bars plus their diameter of 8.
    for (double at : {200.0, 1000.0, 1800.0})
        y.records.push_back(straightBar('2', 1200, at, 0, true, 28));
    s.barGroups = {x, y};
    doc.sequences.push_back(s);
    return doc;
}

// The slab panel with each kind of block: an opening, mounting parts, straight and bent bars, and
// girders. The shell code is left at its default. The refusal cases spoil single fields of this
// document by index, so removing or reordering its first entries breaks them.
inline UnitechnikDocument panelFull()
{
    UnitechnikDocument doc;
    doc.date = u"15.12.2026";
    UnitechnikSequence s;
    s.slab = slabDate(u"YB2", u"工程A", 3.455, 540.3, 60, 0, 60, u"C35", 0.216, false, 3000, 1200,
                      {150, 150, -15, 0});
    s.contour = rectangleMm(0, 0, 3000, 1200);
    s.openings.push_back({0.12, rectangleMm(600, 400, 1000, 700)});
    UnitechnikMountPart box;
    // 0.086 squared is 0.007396, which three decimals show as 0.007. The outline lies 43 mm to
    // each side of the centre.
    box.area = 0.086 * 0.086;
    box.height = 100;
    box.centreX = 2000;
    box.centreY = 600;
    box.width = 86;
    box.length = 86;
    box.points = rectangleMm(1957, 557, 2043, 643);
    UnitechnikMountPart stop;
    stop.area = 0.0017;
    stop.height = 100;
    stop.centreX = 2500;
    stop.centreY = 300;
    stop.width = 50;
    stop.length = 50;
    // An octagon 50 mm across around (2500, 300). Its eight vertices and the closing point make
    // nine points, one line more than a rectangle needs, so a continued point line appears in the
    // file.
    stop.points = {mm(2525, 290), mm(2525, 310), mm(2510, 325), mm(2490, 325),
                   mm(2475, 310), mm(2475, 290), mm(2490, 275), mm(2510, 275)};
    s.mountParts = {box, stop};
    s.rodstock = true;
    UnitechnikBarGroup x{u"HRB400", 8, {}};
    x.records = {straightBar('1', 3300, -150, 100, false, 20), straightBar('1', 3300, -150, 1100, false, 20)};
    UnitechnikBarGroup y{u"HRB400", 8, {}};
    // The angles lie beside the right angle and beside zero, so the file shows the angle rule at
    // work and not just copied numbers.
    y.records = {bentBar('2', 1230, 500, -15, true, 28, {{150, 89.2}, {1230, 91.0}, {150, 0}}),
                 bentBar('2', 1500, 1500, 0, true, 28, {{200, -90.0}, {1000, 0.5}, {300, 0}}),
                 straightBar('2', 1200, 2500, 0, true, 28)};
    UnitechnikBarGroup extra{u"HRB400", 10, {}};
    extra.records = {straightBar('0', 800, 400, 350, false, 35)};
    s.barGroups = {x, y, extra};
    UnitechnikGirderGroup a{80, 2800, 5.61, 8, {}};
    a.records = {{100, 300, false, 20}, {100, 900, false, 20}};
    // With 100 the designation no longer fits its ten columns whole, while the 80 of the first
    // group does.
    UnitechnikGirderGroup b{100, 1500, 12.34, 10, {}};
    b.records = {{1600, 600, false, 20}};
    s.girderGroups = {a, b};
    doc.sequences.push_back(s);
    return doc;
}

// A solid wall: 3 m by 2.74 m is 8.22 m2, times 0.2 m is 1.644 m3, and at 2400 kg/m3 that is
// 3945.6 kg. The opening is not taken off. Angles are truncated, so 89.7 is written as 089, and
// the girder weight of 156.789 as 156.79.
inline UnitechnikDocument wallSingle()
{
    UnitechnikDocument doc;
    doc.date = u"15.12.2026";
    UnitechnikSequence s;
    s.shellCode = u"09";
    s.angleRule = UnitechnikAngleRule::Truncate;
    s.slab = slabDate(u"WQ1", u"VAZozoruz", 8.22, 3945.6, 200, 0, 200, u"C30", 1.644, true, 3000, 2740, {0, 0, 0, 0});
    s.contour = rectangleMm(0, 0, 3000, 2740);
    s.openings.push_back({1.1, rectangleMm(1000, 900, 2000, 2000)});
    UnitechnikMountPart item;
    item.area = 0.01;
    item.height = 40;
    item.centreX = 550;
    item.centreY = 1200;
    item.width = 100;
    item.length = 100;
    item.points = rectangleMm(500, 1150, 600, 1250);
    s.mountParts = {item};
    s.rodstock = true;
    UnitechnikBarGroup h{u"HRB400", 10, {}};
    h.records = {straightBar('4', 2960, 20, 100, false, 70)};
    UnitechnikBarGroup v{u"HRB400", 12, {}};
    v.records = {straightBar('4', 2860, 50, -20, true, 70),
                 bentBar('7', 2950, 150, 60, true, 70, {{2800, 89.7}, {150, 0}}),
                 bentBar('7', 2950, 250, 60, true, 130, {{2800, -89.7}, {150, 0}})};
    s.barGroups = {h, v};
    UnitechnikGirderGroup g{90, 2600, 156.789, 10, {}};
    g.records = {{400, 150, true, 45}};
    s.girderGroups = {g};
    doc.sequences.push_back(s);
    return doc;
}

// Two sequences in one frame whose origin is the corner of the larger leaf; the main part
// therefore starts at (280, 20). The total of 330 is 200 + 70 + 60 and is repeated in both. The
// opening begins at each part's own lower edge, so its area is 0.9 * 2.08 = 1.872 in one and 0.9 *
// 2.1 = 1.89 in the other.
inline UnitechnikDocument wallSandwich()
{
    UnitechnikDocument doc;
    doc.date = u"15.12.2026";
    UnitechnikSequence main;
    main.shellCode = u"01";
    main.angleRule = UnitechnikAngleRule::Truncate;
    main.slab = slabDate(u"WQ2-夹心", u"VAZozoruz", 8.22, 3945.6, 330, 70, 200, u"C30", 1.644, true, 3000, 2740,
                         {0, 0, 0, 0});
    main.contour = rectangleMm(280, 20, 3280, 2760);
    main.openings.push_back({1.872, rectangleMm(1280, 20, 2180, 2100)});
    main.rodstock = true;
    main.barGroups = {{u"HRB400", 10, {straightBar('4', 2960, 20, 100, false, 70)}}};
    UnitechnikSequence leaf;
    leaf.shellCode = u"02";
    leaf.angleRule = UnitechnikAngleRule::Truncate;
    leaf.slab = slabDate(u"WQ2-夹心", u"VAZozoruz", 10.253, 1200.0, 330, 70, 60, u"C30", 0.5, true, 3560, 2880,
                         {0, 0, 0, 0});
    leaf.contour = rectangleMm(0, 0, 3560, 2880);
    leaf.openings.push_back({1.89, rectangleMm(1280, 0, 2180, 2100)});
    leaf.rodstock = true;
    leaf.barGroups = {{u"HRB400", 6, {straightBar('4', 3500, 30, 100, false, 300)}}};
    doc.sequences = {main, leaf};
    return doc;
}

inline UnitechnikDocument wallCavity()
{
    UnitechnikDocument doc;
    doc.date = u"15.12.2026";
    for (int p = 0; p < 2; ++p) {
        UnitechnikSequence s;
        s.shellCode = p == 0 ? u"01" : u"02";
        s.angleRule = UnitechnikAngleRule::Truncate;
        s.slab = slabDate(u"WQ3", u"VAZozoruz", 8.22, 986.4, 200, 100, 50, u"C40", 0.411, true, 3000, 2740,
                          {0, 0, 0, 0});
        s.contour = rectangleMm(0, 0, 3000, 2740);
        s.rodstock = true;
        // 25 and 175 lie at the same distance from the two faces of the 200 mm wall.
        s.barGroups = {{u"HRB400", 8, {straightBar('4', 2960, 20, 100, false, p == 0 ? 25 : 175)}}};
        // The girder is recorded with the first shell only, so the second sequence also covers a
        // wall part without girders. Its weight is large enough to lose all decimals: 012345.
        if (p == 0) {
            UnitechnikGirderGroup g{140, 2700, 12345.6, 10, {}};
            g.records = {{300, 100, true, 25}};
            s.girderGroups = {g};
        }
        doc.sequences.push_back(s);
    }
    return doc;
}

inline std::filesystem::path goldenFile(const std::string& name)
{
    return testsupport::dataDir() / "unitechnik" / (name + ".unt");
}

// The column checker's verdict on the files: its exit code and what it printed.
inline int checkColumns(const std::vector<std::string>& files, std::string* out)
{
    std::vector<std::string> argv{testsupport::debianPython(),
                                  std::string(KVTA_SOURCE_DIR) + "/tests/exchange/unitechnik_columns.py"};
    // The files go to one run as separate arguments, so the exit code speaks for all of them.
    argv.insert(argv.end(), files.begin(), files.end());
    return testsupport::runProgram(argv, out);
}

// The file decoded by iconv from code page 936 (exit code in *rc).
inline std::string iconvDecode(const std::string& file, int* rc)
{
    std::string out;
    *rc = testsupport::runProgram({"iconv", "-f", "CP936", "-t", "UTF-8", file}, &out);
    // On a nonzero exit code the text may be incomplete, so callers that depend on the whole file
    // have to look at rc as well.
    return out;
}

}  // namespace unitechniktest
