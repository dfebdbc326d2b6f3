// The wall seen from above: outlines of its concrete layers, face marks, lifting parts with their
// codes, the dashed embedded-item lines, bars when the export asks for them, openings and outer
// dimensions.
#include <cmath>

#include "drawing/wall/WallViewHelpers.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/ObjectViews.h"
#include "geometry/MultiLine.h"
#include "layout/DimProcessor.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

namespace {

// Gives left, top, right, bottom in view metres for two opposite box corners. The corners may come
// in any order, since each axis is sorted after the transform.
std::array<float, 4> viewRect(const VORN::Matrix4& view, const VORN::Vector3& a, const VORN::Vector3& b)
{
    const VORN::Vector3 p = view.transformAffine(a), q = view.transformAffine(b);
    return {std::min(p.x, q.x), std::max(p.y, q.y), std::max(p.x, q.x), std::min(p.y, q.y)};
}

// A face mark of size s at the point, its avoid box moved off the edge by half its height
// (direction -1 below, +1 above).
void faceMarkAt(DXF_IO& doc, DimProcessor& processor, const VORN::Vector3& origin, const std::string& block,
                const VORN::Vector2& point, float s, float direction)
{
    doc.addInsert(VORN::Vector3(point.x * 1000.0f, point.y * 1000.0f, 0) + origin, "详细标注", block, s, 0.0f,
                  VORN::Vector3(0, 0, 1));
    // With s = 1 and direction -1 the box is 0.15 wide and 0.13 high, centred 0.065 below the
    // point, so it touches the edge from outside. The insert is written in millimetres while the
    // processor works in metres.
    processor.addAvoidBox(VORN::Vector2(point.x, point.y + direction * 0.13f * s / 2), 0.15f * s, 0.13f * s, 1);
}

}  // namespace

// Draws the plan view. Face marks and lifting parts put their avoid boxes into D before the
// dimensions and texts are written from it, so new marks belong ahead of buildDimensionEntities.
VORN::Vector2 Wall_prefab3D::drawTopView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position) const
{
    if (!document)
        return {0, 0};
    DXF_IO& doc = *document;
    const subwall_mainSetting* m = mainSetting.get();
    const WallStatistics& s = statistics;
    // The body centre is raised by the full overall height, which puts the reference above the
    // wall: a centre at 1.5 with a height of 3.0 gives 4.5.
    const VORN::Vector3 reference(s.bodyCentre.x, s.bodyCentre.y + (s.overallMax.y - s.overallMin.y), s.bodyCentre.z);
    const VORN::Matrix4 V = makeViewMatrix(viewRotationForKind(1), reference, VORN::Vector2(0, 0), 0.0f, true);
    DimProcessor D;
    D.textHeight = drawingScaleB;
    D.widthFactor = 0.85f;
    D.labelCharCount = 2;
    D.rowSpacing = {3.57f, 5.57f, 7.0f, 3.5f, 3.0f};
    D.sideOptions = {19, 0, 0, 18};  // bottom, top, left, right
    const std::array<float, 4> B = viewRect(V, s.bodyMin, s.bodyMax);
    const std::array<float, 4> A = viewRect(V, s.overallMin, s.overallMax);
    D.frameExtent = A;
    D.memberExtent = B;
    const VORN::Vector3 origin = position * 1000.0f;
    // drawFaceMarks applies the factor 0.75 itself, whereas faceMarkAt uses its size as given.
    // Passing small to the latter makes both kinds of mark equally large.
    const float caption = drawingScaleC, small = 0.75f * caption;

    // Only the left and right edges are marked here. Top and bottom get their marks from the
    // faceMarkAt calls, which can place more than one on an edge.
    drawFaceMarks(B, doc, origin, {"c", "", "c", ""}, {true, false, true, false}, caption, D);
    faceMarkAt(doc, D, origin, "mian_m_2", {(B[0] + B[2]) / 2, B[3]}, small, -1);
    // The 0.4 inside the average moves this mark left by 0.2 x caption, so that it stands beside
    // the one at the middle of the edge.
    faceMarkAt(doc, D, origin, "mian_hach_2", {(B[0] - 0.4f * caption + B[2]) / 2, B[3]}, small, -1);
    {
        VORN::Vector3 p1 = s.hasOuterLeaf ? s.outerLeafMin : s.bodyMin, p2 = s.bodyMax;
        // With window plates the top mark is centred on the closed stretch before the first
        // opening. Each single-part segment pushes the right end further until a segment with an
        // opening stops the walk; if the first segment has one, the body's end is kept.
        if (s.hasWindowPlates)
            for (const auto& segment : segments) {
                if (segment->hasOpening())
                    break;
                if (segment->parts.size() == 1 && segment->parts.front())
                    p2.x = segment->parts.front()->getPosition().x + segment->parts.front()->size.x;
            }
        const std::array<float, 4> T = viewRect(V, p1, p2);
        faceMarkAt(doc, D, origin, "mian_m_0", {(T[0] + T[2]) / 2, T[1]}, small, +1);
    }

    drawPartOutlineBlock(V, doc, "墙主体", origin, mergedPart, 2, true, false);
    drawPartOutlineBlock(V, doc, "外墙", origin, outerLeafPart, 0, false, false);
    drawPartOutlineBlock(V, doc, "墙保温层", origin, insulationPart, 0, false, false);

    if (doc.exportOptions && doc.exportOptions->drawRebarAtWallMain)
        drawWallRebars(V, doc, position, true, false);

    if (m && m->createHoisting && barGroupA) {
        // Brings offsets from the group's frame into the wall's frame. It is applied only when
        // wall_Hoisting_Type is 0; for other types the offsets go straight through the view
        // matrix, as wall coordinates.
        const VORN::Matrix4 groupInWall = wallWorldMatrix(*this).inverseAffine() * wallWorldMatrix(*barGroupA);
        const std::string code = embeddedPartCode();
        for (const auto& bar : barGroupA->copyRebarList(true)) {
            const VORN::Vector3 q = m->wall_Hoisting_Type != 0 ? V.transformAffine(bar->offset)
                                                               : (V * groupInWall).transformAffine(bar->offset);
            if (!std::isfinite(q.x) || !std::isfinite(q.y))
                continue;
            // Each lifting bar adds two dimension points, one across the overall frame at its y
            // and one along the frame at its x.
            D.addOuterDim(0, VORN::Vector2(A[0], q.y), VORN::Vector2(A[2], q.y), 0.02f, 4, 0);
            D.addOuterDim(1, VORN::Vector2(q.x, A[3]), VORN::Vector2(q.x, A[1]), 0.02f, 4, 0);
            // The code is written 0.6 of a text height above the symbol, so it does not sit on the
            // symbol's centre.
            const VORN::Vector2 at(q.x, q.y + 0.6f * drawingScaleB);
            D.addText(at, at, at, VORN::UTFString(code), D.textHeight, D.widthFactor, 2, 0.0f, false);
            const float r = bar->radius;
            // For types other than 0 the avoid box is five times as wide: a radius of 0.01
            // reserves 0.05 by 0.01.
            D.addAvoidBox(VORN::Vector2(q.x, q.y), m->wall_Hoisting_Type == 0 ? r : 5 * r, r, 1);
            doc.addInsert(VORN::Vector3(q.x * 1000.0f, q.y * 1000.0f, 0) + origin, "PC-吊点", "mj_Lift", 30.0f, 0.0f,
                          VORN::Vector3(0, 0, 1));
        }
    }

    drawBuiltInItemLines(*this, V, doc, origin);

    if (m && (m->wallPrefabType == 1 || m->wallPrefabType == 3)) {
        // These two marks lie inside the body outline by the protection layer thickness, at a
        // quarter and three quarters of the width. For a body from 0 to 4 they stand at x = 1 and
        // x = 3, which keeps them clear of the marks at the middle.
        const float v = m->protection_Layer_Thickness, w = B[2] - B[0], mid = (B[0] + B[2]) / 2;
        faceMarkAt(doc, D, origin, "mian_c_2", {mid - w / 4, B[1] - v}, caption, -1);
        faceMarkAt(doc, D, origin, "mian_c_0", {mid + w / 4, B[3] + v}, caption, +1);
    }

    // The plate rectangles are dimensioned here as well, unlike in the side views, and outerLevel
    // stays off.
    drawOpeningOutlines(V, doc, position, false, true, false, false, true, D, false, true, false, false, false);

    addOuterDimsAtPoint(V, D, true, true, false, false, s.bodyMin);
    addOuterDimsAtPoint(V, D, true, true, false, false, s.bodyMax);
    addLayerOuterDims(V, D, true, true, false, false, s);

    buildDimensionEntities(D, doc, "PC-dim1", position);
    writeTexts(D, doc, "PC-dim1", position);
    return writeViewTitle(D, doc, position, "俯视图");
}

}  // namespace zel
