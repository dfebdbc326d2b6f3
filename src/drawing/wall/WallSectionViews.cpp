// The wall's section views across its thickness: concrete cuts, weight-reduction blocks, opening
// outlines, lifting parts and the outer dimensions of the wall's marker points.
#include <cmath>
#include <string>

#include "drawing/wall/WallViewHelpers.h"
#include "dxf/DXF_IO.h"
#include "dxf/ObjectViews.h"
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

// Depth of the face dimension points of cavity and truss walls from the wall's middle plane.
constexpr float kFaceInset = 0.1f;

}  // namespace

// Gives the matrix from an object's own space to the world, built from the position, orientation
// and scale that worldTransform fills in. Note the different argument order of the two calls:
// makeTransform takes the scale before the orientation.
VORN::Matrix4 wallWorldMatrix(const BaseObject& object)
{
    VORN::Vector3 p = VORN::Vector3::ZERO, s(1, 1, 1);
    VORN::Quaternion q = VORN::Quaternion::IDENTITY;
    object.worldTransform(p, q, s);
    VORN::Matrix4 m;
    m.makeTransform(p, s, q);
    return m;
}

VORN::Matrix4 worldViewOf(const Wall_prefab3D& wall, const VORN::Matrix4& view)
{
    // Read from right to left: a world point is first brought back into the wall's space, then
    // projected. For an unrotated, unscaled wall at x 10, a bar point at world x 12 enters the
    // view as x 2.
    return view * wallWorldMatrix(wall).inverseAffine();
}

// Draws the lifting bars of barGroupA dashed and, for hoisting type 0, adds an arc at the first
// bar. Nothing is drawn without settings, with hoisting switched off or without the group.
void drawLiftingPartsSide(const Wall_prefab3D& wall, const VORN::Matrix4& view, DXF_IO& doc,
                          const VORN::Vector3& origin)
{
    const subwall_mainSetting* m = wall.mainSetting.get();
    if (!m || !m->createHoisting || !wall.barGroupA)
        return;
    const VORN::Matrix4 worldView = worldViewOf(wall, view);
    drawProjectedLinesView(worldView, doc, "PC-吊点", origin, wall.barGroupA, nullptr, 0, 0, ViewClipBox{}, "DASHED");
    const auto bars = wall.barGroupA->copyRebarList(true);
    if (m->wall_Hoisting_Type != 0 || bars.empty())
        return;
    // The bar's offset is relative to its group, so it passes through the group's world matrix
    // before the view. Only the first bar is used, which is why an empty list has to return above.
    const VORN::Vector3 c = (worldView * wallWorldMatrix(*wall.barGroupA)).transformAffine(bars.front()->offset);
    // A centre that is not finite is skipped so that no broken coordinate gets into the drawing.
    // The arc runs from pi to 2 pi, the lower half circle, at three times the bar radius: a radius
    // of 0.007 m gives 21 mm.
    if (std::isfinite(c.x) && std::isfinite(c.y))
        doc.addArc(VORN::Vector3(c.x * 1000.0f + origin.x, c.y * 1000.0f + origin.y, origin.z),
                   3.0f * bars.front()->radius * 1000.0f, float(M_PI), float(2 * M_PI), "PC-吊点", "DASHED", 256);
}

// Draws just some bars of barGroupH. The line helper takes a whole group, so the chosen bars are
// copied into a temporary batch and the wall's own group stays unchanged.
void drawBuiltInItemLines(const Wall_prefab3D& wall, const VORN::Matrix4& view, DXF_IO& doc,
                          const VORN::Vector3& origin)
{
    if (!wall.barGroupH)
        return;
    auto selection = std::make_shared<RebarBatch>();
    VORN::Vector3 gp = VORN::Vector3::ZERO, gs(1, 1, 1);
    VORN::Quaternion gq = VORN::Quaternion::IDENTITY;
    wall.barGroupH->worldTransform(gp, gq, gs);
    // The temporary batch has no parent, so it takes the source group's world transform as its own
    // and the copied bars land where the originals are. The qualified calls pick the base class
    // setters directly, whatever RebarBatch itself declares under these names.
    selection->MultiThreadSceneNodePack::setPosition(gp);
    selection->MultiThreadSceneNodePack::setOrientation(gq);
    selection->MultiThreadSceneNodePack::setScale(gs);
    size_t picked = 0;
    // A bar is chosen when the display flags of its first line are exactly 64. The emptiness test
    // must come first, as front() on an empty list is undefined.
    for (const auto& bar : wall.barGroupH->copyRebarList(false))
        if (!bar->shape.lines.empty() && bar->shape.lines.front().displayFlags == 64) {
            selection->addRebar(bar->kindFlag)->copyFrom(*bar);
            ++picked;
        }
    if (picked > 0)
        drawProjectedLinesView(worldViewOf(wall, view), doc, "预埋件", origin, selection.get(), nullptr, 0, 0,
                               ViewClipBox{}, "DASHED");
}

// Turns one point into dimension points on the chosen sides. Left and right take its height, as a
// line across the full frame width; top and bottom take its x, as a line over the full height. The
// first argument is 0 for left and bottom and 1 for right and top, so the direction of the line
// tells the two pairs apart. The frame extent must be set before the call.
void addOuterDimsAtPoint(const VORN::Matrix4& view, DimProcessor& processor, bool left, bool top, bool right,
                         bool bottom, const VORN::Vector3& point)
{
    const VORN::Vector3 p = view.transformAffine(point);
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    const auto& e = processor.frameExtent;  // left, top, right, bottom
    if (left)
        processor.addOuterDim(0, VORN::Vector2(e[0], p.y), VORN::Vector2(e[2], p.y), 0.02f, 4, 0);
    if (top)
        processor.addOuterDim(1, VORN::Vector2(p.x, e[3]), VORN::Vector2(p.x, e[1]), 0.02f, 4, 0);
    if (right)
        processor.addOuterDim(1, VORN::Vector2(e[0], p.y), VORN::Vector2(e[2], p.y), 0.02f, 4, 0);
    if (bottom)
        processor.addOuterDim(0, VORN::Vector2(p.x, e[3]), VORN::Vector2(p.x, e[1]), 0.02f, 4, 0);
}

// Adds two opposite corners of the outer leaf and of the insulation, which is enough to dimension
// both thickness and height. A layer the wall lacks is skipped, so its unused corners cannot add
// stray points.
void addLayerOuterDims(const VORN::Matrix4& view, DimProcessor& processor, bool left, bool top, bool right,
                       bool bottom, const WallStatistics& statistics)
{
    if (statistics.hasOuterLeaf) {
        addOuterDimsAtPoint(view, processor, left, top, right, bottom, statistics.outerLeafMin);
        addOuterDimsAtPoint(view, processor, left, top, right, bottom, statistics.outerLeafMax);
    }
    if (statistics.hasInsulation) {
        addOuterDimsAtPoint(view, processor, left, top, right, bottom, statistics.insulationMin);
        addOuterDimsAtPoint(view, processor, left, top, right, bottom, statistics.insulationMax);
    }
}

VORN::Vector2 Wall_prefab3D::drawSectionView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position,
                                             const VORN::Vector3& sectionPoint, int number) const
{
    if (!document)
        return {0, 0};
    DXF_IO& doc = *document;
    const subwall_mainSetting* m = mainSetting.get();
    // The shift is the section point's height relative to the body's centre: a point at 1.6 with
    // the centre at 1.4 gives 0.2.
    const VORN::Matrix4 V = makeViewMatrix(viewRotationForKind(4), sectionPoint,
                                           VORN::Vector2(0, sectionPoint.y - statistics.bodyCentre.y), 0.0f, true);
    DimProcessor D;
    D.textHeight = drawingScaleB;
    D.widthFactor = 0.85f;
    D.labelCharCount = 2;
    D.rowSpacing = {2.57f, 3.57f, 4.5f, 3.57f, 3.0f};
    D.sideOptions = {19, 23, 19, 19};  // bottom, top, left, right
    // Sets the extents in D, so it must come before the outer dimensions below, whose lines run
    // from edge to edge of the frame.
    setWallViewExtents(V, D, true, true, true, false);
    const VORN::Vector3 origin = position * 1000.0f;

    drawWeightReductionBlocks(V, doc, "减重块", origin, true, D, true);

    drawLiftingPartsSide(*this, V, doc, origin);

    drawPartSectionBlock(V, doc, "墙主体", origin, mergedPart, nullptr, nullptr);
    drawPartSectionBlock(V, doc, "外墙", origin, outerLeafPart, nullptr, nullptr);
    drawPartSectionBlock(V, doc, "墙保温层", origin, insulationPart, nullptr, nullptr);

    drawOpeningOutlines(V, doc, position, true, true, false, false, true, D, false, false, true, false, false);

    // The upper corner is dimensioned at the raised height, and when the raise is not zero also at
    // the body's own top. A top at 2.80 with a raise of 0.05 gives points at 2.85 and 2.80;
    // without a raise the second would only repeat the first.
    const float raise = m ? m->outSidePanelHeightDifference : 0.0f;
    addOuterDimsAtPoint(V, D, true, true, true, true, statistics.bodyMin);
    addOuterDimsAtPoint(V, D, true, true, true, true, statistics.bodyMax + VORN::Vector3(0, raise, 0));
    if (raise != 0.0f)
        addOuterDimsAtPoint(V, D, true, true, true, true, statistics.bodyMax);
    addLayerOuterDims(V, D, true, true, true, true, statistics);
    // Types 1 and 3 get two more points on the bottom row, kFaceInset inwards from the lower z
    // face and mirrored about z 0. A face at -0.15 gives -0.05 and 0.05. The second lies equally
    // deep behind the other face only if the body is centred on z 0.
    if (m && (m->wallPrefabType == 1 || m->wallPrefabType == 3))
        for (float z : {statistics.bodyMin.z + kFaceInset, -(statistics.bodyMin.z + kFaceInset)}) {
            const VORN::Vector3 p =
                V.transformAffine(VORN::Vector3(statistics.bodyMin.x, statistics.bodyMin.y, z));
            D.addOuterDim(0, VORN::Vector2(p.x, D.frameExtent[3]), VORN::Vector2(p.x, D.frameExtent[1]), 0.02f, 4, 0);
        }

    buildDimensionEntities(D, doc, "PC-dim1", position);
    writeTexts(D, doc, "PC-dim1", position);
    const std::array<float, 4> R = D.getExtent(true);
    // Records the view's area in sheet metres: the width from D's extent, taken after the texts
    // are written, but the height from the member alone. The const is cast away because the record
    // is kept on the wall, so drawing a section does change it.
    const_cast<Wall_prefab3D*>(this)->appendViewExtent({R[0] + position.x, D.memberExtent[1] + position.y,
                                                        R[2] + position.x, D.memberExtent[3] + position.y,
                                                        drawingScaleC});
    // Section number 3 is captioned "3-3".
    const std::string caption = std::to_string(number) + "-" + std::to_string(number);
    return writeViewTitle(D, doc, position, caption);
}

}  // namespace zel
