// Coded symbol blocks: generators insert blocks named after small numbers (section marks, cable
// boxes, water stops, legend markers) and record the numbers; each number used gets one
// definition when the document is saved.
#include <cmath>
#include <numbers>
#include <string>

#include "dxf/DXF_IO.h"
#include "dxf/DocumentLock.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"

namespace zel {

namespace {

constexpr const char* kSymbolLayer = "PC-符号";

VORN::Vector3 codedXY(double x, double y) { return VORN::Vector3(float(x), float(y), 0.0f); }

}  // namespace

// Builds the stem shared by a section's four marks: 3 gives "3-3", which sectionMark extends to
// "3-3_xu". defineCodedBlocks calls this too, which keeps insert names and block names equal.
std::string DXF_IO::sectionMarkName(int number)
{
    const std::string n = std::to_string(number);
    return n + "-" + n;
}

// Common path of the four directional marks. The insert may name a block that is not defined yet;
// recording the number is what makes defineCodedBlocks supply it later. Repeated numbers collapse
// in the set, so a mark used ten times still leads to one definition.
DRW_Insert* DXF_IO::sectionMark(std::set<int32_t>& codes, const char* suffix, const VORN::Vector3& position,
                                std::string_view layer, int number, float scale)
{
    {
        DocumentLock lock(mutex);
        // The inner scope limits the lock to the set and releases it before addInsert runs.
        codes.insert(number);
    }
    return addInsert(position, layer, sectionMarkName(number) + suffix, scale, 0.0f, VORN::Vector3(0, 0, 1));
}

// Each direction pairs its own set with its own suffix. The pair must match a row of the sections
// table in defineCodedBlocks, or the insert refers to a name that is never defined there.
DRW_Insert* DXF_IO::addSectionMarkUp(const VORN::Vector3& position, std::string_view layer, int number, float scale)
{
    return sectionMark(sectionCodesXU, "_xu", position, layer, number, scale);
}

DRW_Insert* DXF_IO::addSectionMarkDown(const VORN::Vector3& position, std::string_view layer, int number, float scale)
{
    return sectionMark(sectionCodesXD, "_xd", position, layer, number, scale);
}

DRW_Insert* DXF_IO::addSectionMarkLeft(const VORN::Vector3& position, std::string_view layer, int number, float scale)
{
    return sectionMark(sectionCodesYL, "_yl", position, layer, number, scale);
}

DRW_Insert* DXF_IO::addSectionMarkRight(const VORN::Vector3& position, std::string_view layer, int number,
                                        float scale)
{
    return sectionMark(sectionCodesYR, "_yr", position, layer, number, scale);
}

// With the own-layers option on, the code is appended to the layer as well as to the block name:
// base layer "X" and code 7 give "X7". Code 0 stays on the base layer, and null options count as
// off.
DRW_Insert* DXF_IO::addCableBoxMark(const VORN::Vector3& position, std::string_view baseLayer, int code, float scale)
{
    const bool perKind = exportOptions && exportOptions->cableBoxAndWaterStopOwnLayers;
    std::string layer(baseLayer);
    if (perKind && code != 0)
        layer += std::to_string(code);
    {
        DocumentLock lock(mutex);
        // The insert has to stand first in this condition: it records the code whatever the option
        // says, and a code missing from the set would get no block definition.
        if (cableBoxCodes.insert(code).second && perKind && code != 0)
            cableBoxLayers.insert(layer);
    }
    return addInsert(position, layer, "B_XH" + std::to_string(code), scale, 0.0f, VORN::Vector3(0, 0, 1));
}

// Follows the scheme of addCableBoxMark with a fixed base layer: code 3 goes to "PC-止水节3" when the
// option is on, while the block is B_ZSJ3 either way.
DRW_Insert* DXF_IO::addWaterStopMark(const VORN::Vector3& position, int code, float scale)
{
    const bool perKind = exportOptions && exportOptions->cableBoxAndWaterStopOwnLayers;
    std::string layer("PC-止水节");
    if (perKind && code != 0)
        layer += std::to_string(code);
    {
        DocumentLock lock(mutex);
        if (waterStopCodes.insert(code).second && perKind && code != 0)
            waterStopLayers.insert(layer);
    }
    return addInsert(position, layer, "B_ZSJ" + std::to_string(code), scale, 0.0f, VORN::Vector3(0, 0, 1));
}

// The block name keeps the full code although defineCodedBlocks picks the drawing by code modulo
// 10, so 4 and 14 become separate blocks that look alike.
DRW_Insert* DXF_IO::addPartLegendMark(const VORN::Vector3& position, int code, float scale)
{
    {
        DocumentLock lock(mutex);
        legendMarkCodes.insert(code);
    }
    return addInsert(position, "详细标注", "B_CB" + std::to_string(code), scale, 0.0f, VORN::Vector3(0, 0, 1));
}

// Fills a bar centred on the origin. Both a and b are half sizes: 60 and 8 give a bar 120 wide and
// 16 high.
void DXF_IO::addSolidBar(float a, float b, std::string_view layer)
{
    DRW_Hatch* hatch = addHatch(VORN::Vector3(0, 0, 0), layer, "SOLID");
    DRW_LWPolyline* bar =
        addPolyline({codedXY(-a, b), codedXY(a, b), codedXY(a, -b), codedXY(-a, -b), codedXY(-a, b)}, layer, 0.0f,
                    "BYLAYER", 256);
    addHatchBoundary(hatch, bar);
    // Five points, the last repeating the first, make four edges. This must follow
    // addHatchBoundary, and the check is needed because back() on an empty list is undefined.
    if (hatch && !hatch->looplist.empty())
        hatch->looplist.back()->numedges = 4;
}

// Has to run after the generators have filled the code sets, since only recorded codes get a
// block. Coordinates are in block units, which each insert's scale then multiplies.
void DXF_IO::defineCodedBlocks()
{
    if (!data)
        return;
    const VORN::Vector3 o(0, 0, 0);
    struct SectionKind {
        const std::set<int32_t>* codes;
        const char* suffix;
        float a, b;
        double tx, ty;
    };
    // The _xu and _xd bars lie flat with the number 50 above or below the centre; the _yl and _yr
    // bars stand upright with it 45 to the left or right.
    const SectionKind sections[] = {{&sectionCodesXU, "_xu", 60, 8, 0, 50},
                                    {&sectionCodesXD, "_xd", 60, 8, 0, -50},
                                    {&sectionCodesYL, "_yl", 8, 60, -45, 0},
                                    {&sectionCodesYR, "_yr", 8, 60, 45, 0}};
    for (const SectionKind& kind : sections)
        for (int n : *kind.codes) {
            auto scope = beginBlock(sectionMarkName(n) + kind.suffix, o, kSymbolLayer, false);
            addSolidBar(kind.a, kind.b, kSymbolLayer);
            addMText(std::to_string(n), codedXY(kind.tx, kind.ty), 36, 70, 60, kSymbolLayer, 0, 7, 5);
        }

    // Cable boxes: the code's strokes, then the frame.
    auto stroke = [this](double x1, double y1, double x2, double y2) {
        addLine(codedXY(x1, y1), codedXY(x2, y2), kSymbolLayer, "BYLAYER", 256);
    };
    // In DXF, colour 0 is ByBlock, so these squares take the colour of the insert that places
    // them.
    auto byBlockSquare = [this](double h) {
        addPolyline({codedXY(-h, h), codedXY(h, h), codedXY(h, -h), codedXY(-h, -h), codedXY(-h, h)}, "0", 0.0f,
                    "ByBlock", 0);
    };
    auto diamond = [&stroke](double h) {
        stroke(0, h, -h, 0);
        stroke(-h, 0, 0, -h);
        stroke(0, -h, h, 0);
        stroke(h, 0, 0, h);
    };
    for (int code : cableBoxCodes) {
        auto scope = beginBlock("B_XH" + std::to_string(code), o, kSymbolLayer, false);
        // The frame is one continuous polyline that ends at (-50, 50). Points added by a case
        // carry on from there, so a path has to retrace existing edges to avoid stray lines.
        std::vector<VORN::Vector3> frame = {codedXY(-50, 50), codedXY(50, 50), codedXY(50, -50), codedXY(-50, -50),
                                            codedXY(-50, 50)};
        switch (code) {
        case 0:
        case 2:
            // Down one diagonal, back along the bottom edge and up the other diagonal, which draws
            // a cross in one path.
            frame.insert(frame.end(), {codedXY(50, -50), codedXY(-50, -50), codedXY(50, 50)});
            if (code == 2) {
                stroke(-50, 0, 50, 0);
                stroke(0, 50, 0, -50);
            }
            break;
        case 1: frame.push_back(codedXY(50, -50)); break;
        case 3:
            // Half the top edge, down the middle, then along the bottom and left edges to reach
            // the horizontal centre line.
            frame.insert(frame.end(),
                         {codedXY(0, 50), codedXY(0, -50), codedXY(-50, -50), codedXY(-50, 0), codedXY(50, 0)});
            break;
        case 4: frame.insert(frame.end(), {codedXY(-50, 0), codedXY(50, 0)}); break;
        case 5:
            stroke(-25, -50, -25, 50);
            stroke(25, -50, 25, 50);
            break;
        case 6: byBlockSquare(37.5); break;
        case 7:
            byBlockSquare(37.5);
            byBlockSquare(25);
            break;
        case 8: addCircle(o, 40.0f, kSymbolLayer, "BYLAYER", 256); break;
        case 9:
            addCircle(o, 40.0f, kSymbolLayer, "BYLAYER", 256);
            addCircle(o, 20.0f, kSymbolLayer, "BYLAYER", 256);
            break;
        case 10:
        case 11:
            stroke(0, 40, -40, -40);
            stroke(0, 40, 40, -40);
            stroke(-40, -40, 40, -40);
            if (code == 11) {
                stroke(0, 10, -30, -30);
                stroke(0, 10, 30, -30);
                stroke(-30, -30, 30, -30);
            }
            break;
        case 12:
        case 13:
        case 14:
            // Two strokes are enough: the frame's bottom edge closes the triangle, as its top edge
            // does for the inverted one of code 14.
            stroke(0, 50, -50, -50);
            stroke(0, 50, 50, -50);
            if (code == 13) {
                stroke(0, 10, -40, -50);
                stroke(0, 10, 40, -50);
            } else if (code == 14) {
                stroke(0, -50, -50, 50);
                stroke(0, -50, 50, 50);
            }
            break;
        case 15:
            stroke(0, 50, -50, 0);
            stroke(50, 50, -50, -50);
            stroke(50, 0, 0, -50);
            break;
        case 16: diamond(50); break;
        case 17:
            diamond(50);
            diamond(30);
            break;
        case 18:
            stroke(-20, 50, -20, -50);
            stroke(20, 50, 20, -50);
            stroke(-50, 20, 50, 20);
            stroke(-50, -20, 50, -20);
            break;
        case 19:
            stroke(0, 50, 0, 0);
            stroke(0, 0, -50, 0);
            break;
        default: break;  // the bare square
        }
        // Drawn after the switch because the cases may still extend the frame.
        addPolyline(frame, "0", 0.0f, "ByBlock", 0);
    }

    for (int code : waterStopCodes) {
        auto scope = beginBlock("B_ZSJ" + std::to_string(code), o, kSymbolLayer, false);
        addCircle(o, 50.0f, "0", "ByBlock", 0);
        // The arc meets the circle at its top and bottom. 3400 is 30² + 50², so from (30, 0) a
        // radius of about 58.3 reaches (0, 50) and (0, -50), and the two angles point there in
        // radians. In between it bulges left to about x = -28.3.
        addArc(VORN::Vector3(30.000002f, 0, 0), float(std::sqrt(3400.0)), 2.1111503f, 4.1720347f, "0", "ByBlock", 0);
    }

    static const int kLegendColours[10] = {150, 202, 2, 134, 160, 221, 4, 3, 1, 6};
    for (int code : legendMarkCodes) {
        // In C++ the remainder keeps the sign of the code, so 10 is added to stay within 0 to 9:
        // -3 gives -3, then 7. A negative k would index outside the colour table.
        const int k = ((code % 10) + 10) % 10;
        auto scope = beginBlock("B_CB" + std::to_string(code), o, kSymbolLayer, false);
        DRW_Hatch* hatch = addHatch(o, kSymbolLayer, "SOLID");
        if (hatch)
            hatch->color = kLegendColours[k];
        DRW_Circle* outer = addCircle(o, 1000.0f, kSymbolLayer, "BYLAYER", 256);
        addLine(codedXY(1400, 0), codedXY(-1400, 0), kSymbolLayer, "BYLAYER", 256);
        addLine(codedXY(0, 1400), codedXY(0, -1400), kSymbolLayer, "BYLAYER", 256);
        DRW_Entity* inner = nullptr;
        if (k == 4 || k == 9) {
            inner = addCircle(o, k == 4 ? 600.0f : 480.0f, kSymbolLayer, "BYLAYER", 256);
        } else {
            // The start point sets the size and the tilt. Digits 0 and 5 give triangles with
            // corner radius 1000 and 800; 1 starts on a diagonal, so its square lies level, while
            // the remaining squares stand on a corner.
            int count = 4;
            double sx = 0, sy = -1000;
            switch (k) {
            case 0: count = 3; break;
            case 1: sx = 707.10675; sy = -707.10675; break;
            case 5: count = 3; sy = -800; break;
            case 6:
            case 7:
            case 8: sy = -800; break;
            default: break;
            }
            std::vector<VORN::Vector3> pts;
            double x = sx, y = sy;
            for (int i = 0; i < count; ++i) {
                pts.push_back(codedXY(x, y));
                const double t = 2 * std::numbers::pi / count;
                // Turns the last corner by 360 / count degrees to get the next: with count 3, (0,
                // -1000) goes to about (866, 500) and then (-866, 500).
                const double nx = x * std::cos(t) - y * std::sin(t), ny = x * std::sin(t) + y * std::cos(t);
                x = nx;
                y = ny;
            }
            DRW_LWPolyline* poly = addPolyline(pts, kSymbolLayer, 0.0f, "BYLAYER", 256);
            if (poly)
                poly->flags |= 1;
            inner = poly;
        }
        addHatchBoundary(hatch, inner);
        // For 5 to 9 the outer circle joins the inner shape as a second boundary; for 0 to 4 the
        // inner shape alone bounds the fill.
        if (k > 4)
            addHatchBoundary(hatch, outer);
    }

    // Per-kind layers; a layer already in the table (a second save) is not entered twice.
    auto declare = [this](const std::string& name, int colour) {
        for (const DRW_Layer& l : data->layers)
            if (l.name == name)
                return;
        DRW_Layer layer;
        layer.name = name;
        layer.color = colour;
        layer.color24 = -1;
        addLayer(layer);
    };
    // Both layer sets stay empty unless marks with a nonzero code were added while the own-layers
    // option was on, and then nothing is declared.
    for (const std::string& name : cableBoxLayers)
        declare(name, 45);
    for (const std::string& name : waterStopLayers)
        declare(name, 4);
}

}  // namespace zel
