// The hoop details "箍筋详图" / "箍筋详图(套筒)" (one hoop in plan, every leg drawn and labelled
// on its own, ties moved aside) and the column detail "柱详图" (section with bars, first hoop,
// dimensions and the collected annotation) of the column sheet.
#include "column/Column2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "catalogue/Column2D_Data.h"
#include "column/ColumnSetting2.h"
#include "drawing/column/ColumnViewContext.h"
#include "drawing/column/ColumnViewSteps.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "layout/DimProcessor.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Scales in double and rounds to nearest, because a float length is rarely exact: 0.35f is stored
// as about 0.34999999, so truncation would print 349 where this gives 350.
long wholeMillimetres(float metres)
{
    return std::lround(double(metres) * 1000.0);
}

long barDiameter(const RebarData& bar)
{
    return std::lround(double(bar.radius) * 2000.0);
}

// x and z extent of a leg's points.
void legExtent(const std::vector<Vector3>& points, float& minX, float& maxX, float& minZ, float& maxZ)
{
    // The extent starts inverted so that the first point sets both ends. With no points it stays
    // inverted, and callers get the same huge values on both axes; their difference tests then
    // fail and an empty leg is not moved.
    minX = minZ = std::numeric_limits<float>::max();
    maxX = maxZ = -std::numeric_limits<float>::max();
    for (const Vector3& p : points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
}

void moveLeg(SingleLine& leg, const Vector3& by)
{
    // Changes the leg in place, so callers pass their own copy and not a leg of the shared hoop.
    for (auto& v : leg.vertices)
        v.setPosition(v.position() + by);
}

// A bar of its own with one leg of the hoop: the shared hoop is never cut down, not even for a
// moment, so a reader on another thread and a throw mid-way both see the hoop whole.
std::shared_ptr<RebarData> oneLegCopy(const RebarData& hoop, const SingleLine& leg, int32_t lineGroup)
{
    auto bar = std::make_shared<RebarData>(nullptr, hoop.kindFlag);
    bar->assignOffset(hoop.offset);
    bar->assignRadius(hoop.radius);
    bar->setBarClassCode(hoop.barClassCode);
    bar->bendFactor = hoop.bendFactor;
    // Lines and line group numbers run in parallel by index, so one line is paired with a list of
    // exactly one number.
    bar->editShape().lines.push_back(leg);
    bar->editLineGroupNumbers() = {lineGroup};
    return bar;
}

}  // namespace

// Kind 0 draws the first bar of `hoops`, other kinds the first bar of `addedHoops`. The early
// exits return (0, 0) before anything is written, so a column lacking the hoop group, the corner
// bars or the section data leaves no half-drawn view.
Vector2 Column2::drawHoopDetail(DXF_IO& document, const Vector3& anchor, int kind)
{
    const RebarBatch* group = kind == 0 ? hoops : addedHoops;
    if (!group || !verticalCornerBars)
        return Vector2(0, 0);
    const std::shared_ptr<Column2D_Data> section = findDrawingSetting();
    if (!section)
        return Vector2(0, 0);
    const auto hoopList = group->copyRebarList(false);
    const auto cornerBars = verticalCornerBars->copyBendRebarList();
    // Both lists are read through front() below, so an empty one has to end the view here.
    if (hoopList.empty() || cornerBars.empty())
        return Vector2(0, 0);
    const RebarData& hoop = *hoopList.front();

    const Matrix4 view = columnViewMatrix(*this, 1, drawingOrigin);
    // The two low edges are set 0.05 m further out, the same distance by which legs are shifted
    // aside in the loop below.
    const Vector3 c = drawingBounds.getCenter(), e = drawingBounds.getHalfSize();
    DimProcessor processor;
    setupViewDimensions(view, processor, {c.x - e.x - 0.05f, c.z - e.z - 0.05f, c.x + e.x, c.z + e.z});
    processor.rowSpacing[0] = processor.rowSpacing[1] = processor.rowSpacing[2] = processor.rowSpacing[3] = 2.5f;
    processor.sideOptions = {2, 2, 18, 1};
    std::vector<LabelLine> bands, lines;
    addLabelGuides(processor, bands, lines, false);

    // The bar box of the bent corner bars, grown by the bar (or its grout sleeve for kind 1).
    const RebarData& first = *cornerBars.front();
    // One value, taken from the first corner bar, widens the box for the whole group. A start
    // plate that is missing or marked removed falls back to the plain bar radius, even for kind 1.
    float grow = first.radius;
    if (kind == 1 && first.startPlate && !first.startPlate->removed)
        grow = AnchorPlate::dimension12For(first.radius, first.startPlate->type, first.startPlate->name);
    float bx0 = std::numeric_limits<float>::max(), bx1 = -bx0, bz0 = bx0, bz1 = -bx0;
    // The bar offset is added so that this box and the legs of a rectangular hoop, which get the
    // hoop offset, are compared in the same coordinates.
    for (const auto& bar : cornerBars)
        for (const auto& line : bar->shape.lines)
            for (const auto& v : line.vertices) {
                const Vector3 p = v.position() + bar->offset;
                bx0 = std::min(bx0, p.x), bx1 = std::max(bx1, p.x);
                bz0 = std::min(bz0, p.z), bz1 = std::max(bz1, p.z);
            }
    bx0 -= grow, bx1 += grow, bz0 -= grow, bz1 += grow;

    // Each leg moved aside when it lies unevenly in the bar box, drawn and labelled on its own.
    for (size_t i = 0; i < hoop.shape.lines.size(); ++i) {
        // Taken by value: the shift below must not reach the hoop, which other holders share.
        SingleLine leg = hoop.shape.lines[i];
        float minX, maxX, minZ, maxZ;
        // A round column compares the leg's own width and depth, so the hoop offset is left out:
        // it would cancel in the differences. The curve is tessellated because its vertices alone
        // need not reach its full extent.
        if (section->isCycle) {
            std::vector<Vector3> points;
            for (const auto& v : leg.vertices)
                points.push_back(v.position());
            if (leg.vertices.size() >= 2) {
                const auto tessellated = leg.getTessellatedPoints(24);
                points.assign(tessellated.begin(), tessellated.end());
            }
            legExtent(points, minX, maxX, minZ, maxZ);
            const float ex = maxX - minX, ez = maxZ - minZ;
            // A full ring is as wide as it is deep and stays in place. A tie 0.02 wide in x and
            // 0.50 deep in z differs by 0.48, more than the 0.01 tolerance, and moves 0.05 along
            // z; one lying the other way moves 0.05 towards negative x.
            if (std::fabs(ex - ez) > 0.01f)
                moveLeg(leg, ez > ex ? Vector3(0, 0, 0.05f) : Vector3(-0.05f, 0, 0));
        } else {
            std::vector<Vector3> points;
            for (const auto& v : leg.vertices)
                points.push_back(v.position() + hoop.offset);
            legExtent(points, minX, maxX, minZ, maxZ);
            // O and S are the smallest gaps between a leg edge and a box side, in x and in z. With
            // a box of ±0.25 both ways, a closed hoop touching all sides gives 0 and 0 and stays.
            // A leg spanning x ±0.10 and z ±0.25 gives O = 0.15 and S = 0, so it moves 0.05 along
            // z.
            const float O = std::min({std::fabs(minX - bx0), std::fabs(minX - bx1), std::fabs(maxX - bx0),
                                      std::fabs(maxX - bx1)});
            const float S = std::min({std::fabs(minZ - bz0), std::fabs(minZ - bz1), std::fabs(maxZ - bz0),
                                      std::fabs(maxZ - bz1)});
            if (std::fabs(O - S) > 0.01f)
                moveLeg(leg, O > S ? Vector3(0, 0, 0.05f) : Vector3(-0.05f, 0, 0));
        }
        // The number list may be shorter than the line list; legs beyond its end get group number
        // 0.
        const int32_t number = i < hoop.lineGroupNumbers.size() ? hoop.lineGroupNumbers[i] : 0;
        // Each leg becomes a group of its own, and both the drawing and the label call use it, so
        // the label points at the shifted leg and describes that leg alone.
        const auto legGroup = detachedGroup({oneLegCopy(hoop, leg, number)});
        drawProjectedLinesView(view, document, "PC-箍筋", anchor, legGroup.get(), nullptr, 0, 0, ViewClipBox{},
                               "BYLAYER");
        addRebarBatchLabels(view, processor, *legGroup, bands, lines, false, drawingScale, 0, ViewClipBox{}, true);
    }
    // Labels of the legs gather in the one processor, so the view is closed once, after the last
    // leg.
    return closeColumnView(processor, document, anchor, kind == 0 ? "箍筋详图" : "箍筋详图(套筒)");
}

Vector2 Column2::drawColumnDetail(DXF_IO& document, const Vector3& anchor)
{
    // View coordinates are metres and the drawing is in millimetres; h is the paper unit already
    // converted, for text and offsets added directly to drawing coordinates.
    const float h = drawingUnit * 1000.0f;
    const Matrix4 view = columnViewMatrix(*this, 1, drawingOrigin);
    const std::array<float, 4> outline = drawColumnOutline(*this, document, view, anchor);
    DimProcessor processor;
    setupViewDimensions(view, processor, outline);
    processor.rowSpacing[0] = processor.rowSpacing[1] = processor.rowSpacing[2] = processor.rowSpacing[3] = 2.5f;
    processor.sideOptions = {11, 3, 11, 3};
    const ColumnSetting2& s = *setting;

    if (s.mColumnType == 1) {
        const auto& box = processor.frameExtent;  // min x, max y, max x, min y
        const float k = s.mOutSideThickness;
        float x0 = box[0] + k, x1 = box[2] - k, y0 = box[3] + k, y1 = box[1] - k;
        // The opening is made square from the larger low edge and the smaller high edge. With
        // edges x ±0.3 and y ±0.2 after the inset, a is -0.2 and b is 0.2, giving 0.4 by 0.4.
        // Sharing one pair of limits between x and y relies on the frame being centred on the view
        // origin.
        if (s.mCavityHoleType == 1) {
            const float a = std::max(x0, y0), b = std::min(x1, y1);
            x0 = y0 = a;
            x1 = y1 = b;
        }
        // Sorting keeps lo below hi even when the inset exceeds half the frame and the edges have
        // crossed.
        const Vector2 lo(std::min(x0, x1), std::min(y0, y1)), hi(std::max(x0, x1), std::max(y0, y1));
        addRectangleDims(processor, lo, hi, 4);
        // Replaces two of the options set above, so it has to come after that assignment.
        processor.sideOptions[0] = processor.sideOptions[2] = 15;
    }

    for (const RebarBatch* group : {verticalCornerBars, verticalBSideBars, verticalHSideBars})
        if (const auto copy = detachedGroup(group))
            drawProjectedOutlineView(view, document, "PC-纵筋", anchor, copy.get(), ViewClipBox{}, "BYLAYER");

    if (hoops) {
        const auto list = hoops->copyRebarList(false);
        if (!list.empty()) {
            const RebarData& hoop = *list.front();
            // A copy, because its vertices are overwritten with projected positions. Depth is set
            // to zero to flatten the hoop into the drawing plane.
            MultiLine shape = hoop.shape;
            for (SingleLine& line : shape.lines)
                for (auto& v : line.vertices) {
                    const Vector3 p = view * (v.position() + hoop.offset);
                    v.setPosition(Vector3(p.x, p.y, 0));
                }
            // The block carries the anchor, so the hoop itself is added at zero; giving the anchor
            // to both would shift it twice.
            DXF_IO::BlockScope block = document.beginBlock({}, anchor, "PC-箍筋", true);
            document.addMultiLine(shape, Vector3::ZERO, "PC-箍筋", 1.0f, false);
            block.end();
        }
    }

    if (const std::shared_ptr<Column2D_Data> section = findDrawingSetting()) {
        const auto& F = processor.memberExtent;  // left, top, right, bottom
        const float l = F[0], t = F[1], r = F[2], b = F[3];
        const float X = anchor.x, Y = anchor.y;
        // A round section has one size, which is printed twice: 0.6 gives "600*600".
        std::string text = section->name + "\n" + std::to_string(wholeMillimetres(section->size_x)) + "*" +
                           std::to_string(wholeMillimetres(section->isCycle ? section->size_x : section->size_y));
        const auto corner = verticalCornerBars ? verticalCornerBars->copyBendRebarList()
                                               : std::vector<std::shared_ptr<RebarData>>{};
        // This part ends with a line break so that the hoop text starts on its own line.
        if (!corner.empty())
            text += "\n" + std::to_string(corner.size()) + rebarGradeSymbolCad(section->rebarIntensity_vertical) +
                    std::to_string(barDiameter(*corner.front())) + "\n";
        const auto hoopBars =
            hoops ? hoops->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
        if (!hoopBars.empty()) {
            // Without corner bars the break before the hoop text has not been written yet.
            if (corner.empty())
                text += "\n";
            // Spacings are compared as whole millimetres, so float noise cannot produce "100/100".
            // Values 0.1 and 0.2 print "@100/200", and 0.1 twice prints "@100".
            const long s1 = wholeMillimetres(section->hoopSpace1), s2 = wholeMillimetres(section->hoopSpace2);
            text += rebarGradeSymbolCad(section->rebarIntensity_hoop) + std::to_string(barDiameter(*hoopBars.front())) +
                    "@" + std::to_string(s1) + (s2 != s1 ? "/" + std::to_string(s2) : std::string());
        }
        // The leader leaves the top right corner of the member frame, 2.5 h across and 1.5 h up;
        // the text starts 0.5 h beyond its end.
        document.addLine(Vector3(X + r * 1000, Y + t * 1000, 0), Vector3(X + r * 1000 + 2.5f * h, Y + t * 1000 + 1.5f * h, 0),
                         "PC-dim1", "BYLAYER", 256);
        document.addMText(text, Vector3(X + r * 1000 + 3 * h, Y + t * 1000 + 1.5f * h, 0), 10 * h, 4 * h, h, "PC-dim1",
                          0.0f, 256, 7);
        // The note stands at one side but the group is counted whole, so the count is halved: 8
        // bars print as 4, and an odd count rounds down. An absent or empty group writes nothing.
        auto faceNote = [&](const RebarBatch* group, const Vector3& at, float rotation) {
            if (!group)
                return;
            const auto bars = group->copyBendRebarList();
            if (bars.empty())
                return;
            const std::string note = std::to_string(bars.size() / 2) +
                                     rebarGradeSymbolCad(section->rebarIntensity_vertical) +
                                     std::to_string(barDiameter(*bars.front()));
            document.addMText(note, at, 5 * h, h, h, "PC-dim1", rotation, 256, 5);
        };
        // The B note is centred just above the top edge; the H note is centred left of the left
        // edge and turned to read along it.
        faceNote(verticalBSideBars, Vector3(X + (l + r) / 2 * 1000, Y + t * 1000 + 0.7f * h, 0), 0.0f);
        faceNote(verticalHSideBars, Vector3(X + l * 1000 - 0.7f * h, Y + (t + b) / 2 * 1000, 0), 90.0f);
    }
    return closeColumnView(processor, document, anchor, "柱详图");
}

}  // namespace zel
