// The wall's front reinforcement view "正视配筋图": every bar group of its parts on its bar layer
// with dimension rows and labels, grout-sleeve symbols, the window-plate cut and the numbered
// section marks of the cut lists.
#include <cmath>

#include "drawing/wall/WallViewHelpers.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/ObjectViews.h"
#include "layout/DimProcessor.h"
#include "layout/ViewMatrices.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

// Projects the wall's bar groups to the front and draws their lines straight into the document,
// while dimension points, labels and avoid boxes only collect in one DimProcessor. The beam comes
// first, then end-point and flat parts, the first link part of each segment, the wall's own groups
// and the section marks. Small lambdas wrap the drawing helpers and skip null groups, so an empty
// bar slot can be passed on unchecked. Dimensions, texts and labels are written last, since they
// need everything collected before them.
VORN::Vector2 Wall_prefab3D::drawFrontReinforcementView(const std::shared_ptr<DXF_IO>& document,
                                                        const VORN::Vector3& position) const
{
    if (!document)
        return {0, 0};
    DXF_IO& doc = *document;
    const subwall_mainSetting* m = mainSetting.get();
    const WallStatistics& s = statistics;
    // V takes points in the wall's own space, such as the statistics' corners. The bar groups
    // carry world transforms, so they go through worldView, which first undoes the wall's
    // placement. Mixing the two would shift the bars against the outline as soon as the wall is
    // moved or turned.
    const VORN::Matrix4 V = makeViewMatrix(viewRotationForKind(2), s.bodyCentre, VORN::Vector2(0, 0), 0.0f, true);
    const VORN::Matrix4 worldView = worldViewOf(*this, V);
    // O is the sheet position in millimetres for the helpers that write entities directly; the
    // helpers given position scale it from metres themselves.
    const VORN::Vector3 O = position * 1000.0f;
    const float t = drawingScaleB;
    DimProcessor D;
    D.textHeight = t;
    D.widthFactor = 0.85f;
    D.labelCharCount = 2;
    D.rowSpacing = {4.0f, 4.0f, 4.0f, 3.0f, 3.0f};
    D.sideOptions = {19, 19, 19, 19};
    {
        // Outline: the body; drawing extent: the bars widened by the body.
        const auto box = [&V](const VORN::Vector3& a, const VORN::Vector3& b) -> std::array<float, 4> {
            // Gives left, top, right, bottom. The corners are sorted again after the projection
            // because the view may flip an axis, so the smaller world corner need not stay on the
            // left.
            const VORN::Vector3 p = V.transformAffine(a), q = V.transformAffine(b);
            return {std::min(p.x, q.x), std::max(p.y, q.y), std::max(p.x, q.x), std::min(p.y, q.y)};
        };
        D.memberExtent = box(s.bodyMin, s.bodyMax);
        // Bars can stick out of the concrete and concrete can reach past the bars, so the frame
        // takes the smaller minimum and the larger maximum of both on each axis.
        VORN::Vector3 lo = s.partsMin, hi = s.partsMax;
        lo.makeFloor(s.bodyMin);
        hi.makeCeil(s.bodyMax);
        D.frameExtent = box(lo, hi);
    }
    D.mergeTolerance = 0.0161f;

    drawPartOutlineBlock(V, doc, "墙主体", O, mergedPart, 2, false, false);
    drawOpeningOutlines(V, doc, position, false, false, true, false, true, D, false, false, false, true, false);

    const auto& e = D.frameExtent;
    const auto& r = D.rowSpacing;
    LabelLines horizontal, vertical;
    // With the row spacings set above, the upper label band starts 5 text heights over the frame
    // and the lower one 7.5 under it; each is 1.5 text heights high. The vertical label lines
    // stand 7 text heights off the left and right edges. A changed row spacing moves these with
    // it.
    const float above = e[1] + (r[3] + 2) * t, below = e[3] - (r[2] + 2) * t - 1.5f * t;
    horizontal.push_back({{e[0], above}, {e[2], above + 1.5f * t}});
    horizontal.push_back({{e[0], below}, {e[2], below + 1.5f * t}});
    vertical.push_back({{e[0] - (r[0] + 3) * t, e[3]}, {e[0] - (r[0] + 3) * t, e[1]}});
    vertical.push_back({{e[2] + (r[1] + 3) * t, e[3]}, {e[2] + (r[1] + 3) * t, e[1]}});

    struct Sides {
        bool l, tp, rt, b;
    };
    const ViewClipBox none;
    const auto lines = [&](RebarBatch* g, const char* layer, const ViewClipBox& clip) {
        if (g)
            drawProjectedLinesView(worldView, doc, layer, O, g, nullptr, 0, 0, clip, "BYLAYER");
    };
    // The sides are left, top, right, bottom: the edges of the view whose dimension rows receive
    // the group's points.
    const auto dims = [&](RebarBatch* g, Sides sd, const ViewClipBox& clip, bool mode) {
        if (g)
            addRebarBatchDims(worldView, D, *g, sd.l, sd.tp, sd.rt, sd.b, clip, -1, false, mode, 4);
    };
    const auto labels = [&](RebarBatch* g, const ViewClipBox& clip) {
        if (g)
            addRebarBatchLabels(worldView, D, *g, horizontal, vertical, false, drawingScaleA, 0, clip, true);
    };
    // Dimensions every bar by itself instead of the group as a whole, for groups whose bars each
    // need their own entry. The option bits are added to the base option 4, so 256 is passed on as
    // 260.
    const auto perBarDims = [&](RebarBatch* g, Sides sd, uint32_t option) {
        if (g)
            for (const auto& bar : g->copyRebarList(true))
                addRebarDims(worldView, D, *g, *bar, sd.l, sd.tp, sd.rt, sd.b, none, -1, false, true, 4 | option);
    };
    const auto sleeves = [&](RebarBatch* g) {
        if (!g)
            return;
        // Plate positions are relative to their group, so the group's world matrix is applied
        // before the view.
        const VORN::Matrix4 M = worldView * wallWorldMatrix(*g);
        for (const auto& plate : g->collectAnchorPlates()) {
            if (!plate->getShapeRecord() || plate->getShapeRecord()->lines.empty())
                continue;
            const VORN::Vector3 p = M.transformAffine(plate->position);
            const float size = plate->getSize();
            // The symbol is inserted below the plate's position by its size less getDimension16,
            // and scaled by the size in millimetres. A size of 0.30 with a dimension of 0.04 puts
            // it 260 mm lower at scale 300.
            doc.addInsert(VORN::Vector3(p.x * 1000.0f, (p.y - (size - plate->getDimension16())) * 1000.0f, 0) + O,
                          "灌浆套筒", plate->type == 4 ? "ap_screw" : "ap_rect", size * 1000.0f, 0.0f,
                          VORN::Vector3(0, 0, 1));
        }
    };

    // Coupling beam.
    if (beamPart) {
        const auto slot = [&](int n) { return barGroupInSlot(*beamPart, n); };
        // The layer table is indexed by the slot number itself, so a slot added to this loop also
        // needs its entry there. Slot 5 is drawn along with slot 1 and gets lines only, no
        // dimensions or labels.
        for (int n : {1, 2, 6, 7}) {
            static const char* const layers[8] = {"", "PC-下部钢筋", "PC-扭筋", "", "", "", "PC-下部钢筋", "PC-构造筋"};
            lines(slot(n), layers[n], none);
            dims(slot(n), {true, false, false, false}, none, true);
            labels(slot(n), none);
            if (n == 1)
                lines(slot(5), "PC-拉筋", none);
        }
        // Stirrups follow one another along the beam, so their spacing goes to the top row, while
        // the longitudinal bars above are dimensioned by height on the left.
        for (int n : {3, 4}) {
            lines(slot(n), "PC-箍筋", none);
            dims(slot(n), {false, true, false, false}, none, false);
            labels(slot(n), none);
        }
    }

    // End-point and flat parts, in a clip box around the view plane's depth.
    const int type = m ? m->wallPrefabType : 0;
    const float z0 = s.bodyCentre.z;
    ViewClipBox clip;
    // The x and y limits are wide enough to leave only depth as a filter. With the body's centre
    // at z 0 the box runs from -0.05 to 1.0, which keeps bars around the middle plane and on one
    // side of it, so that the two faces' bars do not both crowd the view.
    clip.min = VORN::Vector3(-1000, -1000, z0 - 0.05f);
    clip.max = VORN::Vector3(1000, 1000, z0 + 1.0f);
    const Sides sideS = type == 2 ? Sides{false, false, false, true} : Sides{false, true, false, false};
    const auto endPoint = [&](const subwall_base* part) {
        const auto slot = [&](int n) { return barGroupInSlot(*part, n); };
        // For type 3 the bars of slot 5 are drawn as objects in place of sleeve symbols. If that
        // slot is empty the other branch runs, and sleeves ignores the null group.
        if (type == 3 && slot(5))
            drawObjectView(worldView, doc, "桁架墙-纵筋加密", O, slot(5), nullptr, false, false, clip, true);
        else
            sleeves(slot(5));
        sleeves(slot(6));
        lines(slot(5), type == 3 ? "桁架墙-纵筋加密" : "PC-纵筋", clip);
        dims(slot(5), sideS, clip, true);
        labels(slot(5), clip);
        // The lines and labels of slot 6 are left out on a top-floor wall. A wall without settings
        // counts as an ordinary floor.
        if (!(m && m->isTopFloorWall)) {
            lines(slot(6), "PC-纵筋", clip);
            labels(slot(6), clip);
        }
        lines(slot(7), "PC-纵筋", clip);
        dims(slot(7), sideS, clip, true);
        labels(slot(7), clip);
        if (type == 3)
            lines(slot(8), "桁架墙-箍筋", clip);
        else
            lines(slot(8), "PC-箍筋", none);
        dims(slot(8), {false, false, true, false}, none, false);
        labels(slot(8), none);
        for (int n : {9, 10}) {
            lines(slot(n), "PC-箍筋", none);
            dims(slot(n), {false, false, true, false}, none, false);
            labels(slot(n), none);
        }
        for (int n : {11, 12})
            lines(slot(n), "PC-拉筋", none);
    };
    const auto flat = [&](const subwall_base* part) {
        const auto slot = [&](int n) { return barGroupInSlot(*part, n); };
        sleeves(slot(2));
        lines(slot(2), "PC-纵筋", clip);
        dims(slot(2), {false, true, false, false}, clip, true);
        labels(slot(2), clip);
        // For type 3 the lines and labels of slot 1 reach 1 m to both sides of the centre. Its
        // dimensions keep the shallow box, so bars found only in the deeper range add no dimension
        // points.
        ViewClipBox deep = clip;
        if (type == 3)
            deep.min->z = z0 - 1.0f;
        lines(slot(1), "PC-纵筋", deep);
        labels(slot(1), deep);
        dims(slot(1), {false, true, false, false}, clip, true);
        lines(slot(3), "PC-纵筋", clip);
        dims(slot(3), {false, true, false, false}, clip, true);
        labels(slot(3), clip);
        for (int n : {4, 5, 6}) {
            lines(slot(n), "PC-箍筋", none);
            dims(slot(n), {false, false, true, false}, none, false);
            labels(slot(n), none);
        }
        for (int n : {7, 8})
            lines(slot(n), "PC-拉筋", none);
        lines(slot(9), "桁架墙-桁架", none);
    };
    const auto ends = subWallsOfKind(subwall_base::kEndpoint), flats = subWallsOfKind(subwall_base::kFlat);
    // The list whose last part lies further along x goes first, and each list is walked backwards:
    // a last end part at x 2.4 and a last flat part at 1.2 put the end parts first. This sets the
    // order in which dimensions and labels enter D. If either list is empty, the order makes no
    // difference.
    const bool endsFirst =
        !ends.empty() && !flats.empty() && ends.back()->getPosition().x > flats.back()->getPosition().x;
    const auto walkEnds = [&] {
        for (auto it = ends.rbegin(); it != ends.rend(); ++it)
            endPoint(*it);
    };
    const auto walkFlats = [&] {
        for (auto it = flats.rbegin(); it != flats.rend(); ++it)
            flat(*it);
    };
    if (endsFirst) {
        walkEnds();
        walkFlats();
    } else {
        walkFlats();
        walkEnds();
    }

    // Link parts: the first of each segment.
    for (int32_t kind : {subwall_base::kLinkBottom, subwall_base::kLinkTop})
        for (const subwall_base* part : subWallsOfKind(kind)) {
            const WallSegment* segment = segmentHolding(part);
            if (!segment)
                continue;
            // Finds the segment's first link part of either kind. Both kinds are visited by the
            // outer loop, so this test is what keeps a segment with a bottom and a top link from
            // being drawn and dimensioned twice.
            const subwall_base* firstLink = nullptr;
            for (const subwall_base* p : segment->parts)
                if (p && (p->kind == subwall_base::kLinkBottom || p->kind == subwall_base::kLinkTop)) {
                    firstLink = p;
                    break;
                }
            if (firstLink != part)
                continue;
            const auto slot = [&](int n) { return barGroupInSlot(*part, n); };
            for (int n : {1, 2}) {
                lines(slot(n), "PC-构造筋", none);
                perBarDims(slot(n), {false, false, false, true}, 256);
                labels(slot(n), none);
            }
            for (int n : {3, 4, 5}) {
                lines(slot(n), "PC-构造筋", none);
                labels(slot(n), none);
            }
            lines(slot(6), "PC-构造筋", none);
        }

    // The wall's own longitudinal groups.
    lines(barGroupCH, "PC-纵筋", none);
    dims(barGroupCH, {false, true, false, false}, none, true);
    labels(barGroupCH, none);
    for (RebarBatch* g : {barGroupCV, barGroupE}) {
        lines(g, "PC-纵筋", none);
        perBarDims(g, {false, false, true, false}, 0);
        labels(g, none);
    }
    lines(barGroupCS, "PC-纵筋", none);
    lines(barGroupF, "PC-纵筋", none);
    dims(barGroupF, {false, true, false, false}, none, false);
    labels(barGroupF, none);

    // Section marks numbered across the four cut lists.
    int number = 0;
    // The number rises before drawing, so marks start at 1. placeWallCutSections also counts
    // through its four lists without restarting; a mark and its section agree only while both take
    // the lists in the same order.
    const auto mark = [&](const VORN::Vector3& p1, const VORN::Vector3& p2) {
        ++number;
        VORN::Vector3 a = V.transformAffine(p1), b = V.transformAffine(p2);
        // Half a millimetre of difference in x still counts as vertical, which absorbs rounding
        // from the projection.
        const bool verticalLine = std::fabs(a.x - b.x) <= 0.0005f;
        const float k = 1.2f * t;
        if (verticalLine) {
            // Both ends move outwards whichever point comes first. With a text height of 0.05, a
            // line from y 0 to 3 becomes -0.06 to 3.06, and the same holds for the reversed line.
            const float dir = b.y >= a.y ? 1.0f : -1.0f;
            a.y -= dir * k, b.y += dir * k;
        } else {
            const float dir = b.x >= a.x ? 1.0f : -1.0f;
            a.x -= dir * k, b.x += dir * k;
        }
        for (VORN::Vector3 p : {a, b}) {
            p.z = 0;
            // Reserves the mark's place in view metres, before the sheet position is added, as D
            // works without that position. It has to happen before the texts and labels are laid
            // out below.
            D.addAvoidBox({p.x, p.y}, 1.5f * t, 1.5f * t, 1);
            const VORN::Vector3 at = (p + position) * 1000.0f;
            if (verticalLine)
                doc.addSectionMarkLeft(at, "PC-符号", number, drawingScaleC);
            else
                doc.addSectionMarkDown(at, "PC-符号", number, drawingScaleC);
        }
    };
    for (const auto& [a, b] : s.edgeDimLines)
        mark(a, b);
    for (const auto& [a, b] : s.solidDimLines)
        mark(a, b);
    for (const BarMarkLine& line : s.barMarkLines)
        mark(line.bottom, line.top);
    for (const auto& [a, b] : s.heightMarkLines)
        mark(a, b);

    // From here on D is turned into entities; points or labels added later would not be drawn by
    // these calls.
    buildDimensionEntities(D, doc, "PC-dim1", position);
    writeTexts(D, doc, "PC-dim1", position);
    writeLabels(D, doc, position);
    return writeViewTitle(D, doc, position, "正视配筋图");
}

}  // namespace zel
