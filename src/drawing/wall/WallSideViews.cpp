// The wall's end views "左视图" and "右视图": section outlines, link bolts, lifting parts, the side
// lines of built-in items, face marks, outline and marker dimensions.
#include <cmath>

#include "drawing/wall/WallViewHelpers.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "layout/DimProcessor.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

// Draws the end view seen from the left or the right. The view matrix and the two rectangles come
// first, then the geometry; dimensions and avoid boxes gather in D on the way and are written only
// near the end, once the drawing steps have added theirs. Returns (0, 0) without a document,
// otherwise the result of writeViewTitle.
VORN::Vector2 Wall_prefab3D::drawSideView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position,
                                          bool left) const
{
    if (!document)
        return {0, 0};
    DXF_IO& doc = *document;
    const subwall_mainSetting* m = mainSetting.get();
    const WallStatistics& s = statistics;
    // The reference lies 0.1 outside the overall box on the viewed side, so an overallMax.x of 3.0
    // gives 3.1 and the view plane does not touch the wall.
    const VORN::Vector3 reference(left ? s.overallMin.x - 0.1f : s.overallMax.x + 0.1f, s.bodyCentre.y, s.bodyCentre.z);
    const VORN::Matrix4 V = makeViewMatrix(viewRotationForKind(left ? 3 : 4), reference, VORN::Vector2(0, 0), 0.0f, true);
    DimProcessor D;
    D.textHeight = drawingScaleB;
    D.widthFactor = 0.85f;
    D.labelCharCount = 2;
    D.rowSpacing = left ? std::array<float, 5>{2.57f, 3.57f, 7.0f, 2.5f, 3.0f}
                        : std::array<float, 5>{3.57f, 2.57f, 7.0f, 2.5f, 3.0f};
    D.sideOptions = {18, 18, 0, 19};  // bottom, top, left, right
    // Corners are sorted after the transform because the view rotation can reverse an axis. The
    // result is left, top, right, bottom, the order drawFaceMarks expects.
    const auto rect = [&V](const VORN::Vector3& a, const VORN::Vector3& b) -> std::array<float, 4> {
        const VORN::Vector3 p = V.transformAffine(a), q = V.transformAffine(b);
        return {std::min(p.x, q.x), std::max(p.y, q.y), std::max(p.x, q.x), std::min(p.y, q.y)};
    };
    const std::array<float, 4> B = rect(s.bodyMin, s.bodyMax), A = rect(s.overallMin, s.overallMax);
    D.frameExtent = A;
    D.memberExtent = B;
    const VORN::Vector3 origin = position * 1000.0f;

    drawPartOutlineBlock(V, doc, "墙主体", origin, mergedPart, 0, true, false);
    drawPartOutlineBlock(V, doc, "外墙", origin, outerLeafPart, 0, false, false);
    drawPartOutlineBlock(V, doc, "墙保温层", origin, insulationPart, 0, false, false);
    // The last flag leaves out barGroupG, which the top view does draw.
    if (doc.exportOptions && doc.exportOptions->drawRebarAtWallMain)
        drawWallRebars(V, doc, position, true, true);

    // Link bolts at the ends, scaled to their diameter in millimetres.
    if (barGroupD) {
        const VORN::Vector3 groupAt = barGroupD->getPosition();
        for (const auto& bar : barGroupD->copyRebarList(true)) {
            if (bar->shape.lines.empty())
                continue;
            const VORN::Vector3 p = V.transformAffine(bar->offset) + groupAt;
            // One coordinate that is not finite would spoil the insert, so such a bolt is skipped
            // and the rest are still drawn.
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                continue;
            doc.addInsert(VORN::Vector3(p.x * 1000.0f, p.y * 1000.0f, 0) + origin, "灌浆套筒", "link_bolt",
                          bar->radius * 2000.0f, 0.0f, VORN::Vector3(0, 0, 1));
        }
    }

    // Sides are given as left, top, right, bottom: the left view marks only its right edge and the
    // right view only its left edge. Empty codes select the hatch family.
    drawFaceMarks(B, doc, origin, {"", "", "", ""}, {!left, false, left, false}, drawingScaleC, D);
    drawLiftingPartsSide(*this, V, doc, origin);
    drawBuiltInItemLines(*this, V, doc, origin);

    drawOpeningOutlines(V, doc, position, false, true, false, false, false, D, !left, false, left, false, true);
    const float raise = m ? m->outSidePanelHeightDifference : 0.0f;
    addOuterDimsAtPoint(V, D, !left, false, left, false, s.bodyMin);
    addOuterDimsAtPoint(V, D, !left, false, left, false, s.bodyMax + VORN::Vector3(0, raise, 0));
    // With a raised outer panel the body top needs its own dimension point. At zero raise it would
    // repeat the point added just before.
    if (raise != 0.0f)
        addOuterDimsAtPoint(V, D, !left, false, left, false, s.bodyMax);
    addLayerOuterDims(V, D, !left, false, left, false, s);
    buildDimensionEntities(D, doc, "PC-dim1", position);
    writeTexts(D, doc, "PC-dim1", position);

    const std::array<float, 4> E = D.getExtent(false);
    // Without settings both joints count as 0, so the recorded height is that of the body alone.
    const float topJoint = m ? m->onsiteHeight_upper_main : 0.0f, bottomJoint = m ? m->onsiteHeight_bottom_main : 0.0f;
    // The method is const, yet it records the view's extent in the wall, so drawing is not free of
    // side effects. Left and right come from D, top and bottom from the body widened by the
    // joints: a body top of 1.40 with a joint of 0.02 is recorded as 1.42 plus position.y.
    const_cast<Wall_prefab3D*>(this)->appendViewExtent({position.x + E[0], B[1] + topJoint + position.y,
                                                        position.x + E[2], B[3] - bottomJoint + position.y,
                                                        drawingScaleC});
    return writeViewTitle(D, doc, position, left ? "左视图" : "右视图");
}

}  // namespace zel
