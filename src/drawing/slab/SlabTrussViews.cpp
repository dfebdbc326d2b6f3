// The truss views of a PK3 panel sheet: the elevation "桁架立面图" and the cross-section "桁架剖面图"
// of a sample steel-tube truss of two pitches built from the panel's settings. The sample lives
// in a group of the sheet's own; the panel's truss group is never touched.
#include <memory>
#include <string>

#include "dxf/DXF_IO.h"
#include "dxf/ObjectViews.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/DimProcessor.h"
#include "layout/GeometryBounds.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LayoutManager.h"
#include "layout/RebarViewProjection.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// The sample truss's lines through the view in an unnamed block at the insertion point
// (millimetres) on the truss layer; their extent in millimetres.
DrawingExtent drawSampleTrussBlock(DXF_IO& document, RebarBatch& group, int32_t viewKind, const Vector3& at)
{
    const Matrix4 view = makeViewMatrix(viewRotationForKind(viewKind), Vector3::ZERO, Vector2(0, 0), 0.0f, true);
    HiddenLineMesh context;
    ProjectionResult lines = projectMeshView(context, group, view, nullptr, nullptr, MeshViewOptions{});
    DXF_IO::BlockScope block = document.beginBlock({}, at, "PC-桁架筋", true);
    return writeProjectedLineGroups(std::move(lines), document, "PC-桁架筋", "BYLAYER");
}

// A processor's extents from a drawn extent in millimetres (left, top, right, bottom in metres),
// the top replaced by the bottom plus topFromBottom when given.
void setTrussViewExtent(DimProcessor& processor, const DrawingExtent& e, float topFromBottom = -1.0f)
{
    const bool empty = e.minX > e.maxX;
    const float left = empty ? 0 : e.minX / 1000, right = empty ? 0 : e.maxX / 1000;
    const float bottom = empty ? 0 : e.minY / 1000;
    const float top = topFromBottom >= 0 ? bottom + topFromBottom : (empty ? 0 : e.maxY / 1000);
    processor.frameExtent = {left, top, right, bottom};
    processor.memberExtent = processor.frameExtent;
    processor.labelLimits = processor.frameExtent;
}

}  // namespace

std::shared_ptr<RebarBatch> subPlate::makeSampleTrussGroup(float& pitch, float& height) const
{
    const std::shared_ptr<plateSetting> s = effectivePlateSetting();
    const plateSetting settings = s ? *s : plateSetting{};
    const bool steelTube = settings.slabType == 1;
    pitch = settings.pipeTrussWaveLength;
    auto group = std::make_shared<RebarBatch>();
    auto truss = group->addWalkingReinforcement();
    truss->setSpecName(settings.trussSpecName);
    truss->setTypeIndex(settings.trussTypeIndex);
    // The truss's mode word carries the panel's truss mode: the bar layering of the settings,
    // kept where the panel's slab region allows it, else 0.
    truss->reservedValue = bottomLayerMode();
    truss->steelPipe = steelTube;
    truss->pipePitch = pitch;
    truss->tubeWallThickness = settings.pipeWallThickness;
    truss->markDirty();
    height = lookupWalkingHeight(settings.trussTypeIndex, &settings.trussSpecName, steelTube);
    truss->setPathPoints({{Vector3::ZERO, 2 * pitch}});
    truss->updateGeometry();
    return group;
}

Vector2 subPlate::drawTrussViews(DXF_IO& document, const Vector3& trussPoint, float scale) const
{
    float g = 0, h = 0;
    const std::shared_ptr<RebarBatch> sample = makeSampleTrussGroup(g, h);
    const Vector3 at = trussPoint * 1000.0f;
    const LayoutManager* manager = LayoutManager::getSingletonPtr();
    const float t = scale * (manager ? manager->tableTextHeight : kDefaultTableTextHeight);

    // Elevation: the two web nodes one pitch apart on one side, the height on the other.
    const DrawingExtent elevation = drawSampleTrussBlock(document, *sample, 2, Vector3(at.x, at.y + 3, at.z));
    {
        DimProcessor processor;
        processor.textHeight = t;
        processor.widthFactor = 0.85f;
        processor.addOuterDim(1, Vector2(g / 2, 0), Vector2(g / 2, 0.1f), 0.02f, 4, 0);
        processor.addOuterDim(1, Vector2(3 * g / 2, 0), Vector2(3 * g / 2, 0.1f), 0.02f, 4, 0);
        processor.addOuterDim(0, Vector2(0, 0), Vector2(0.1f, 0), 0.02f, 4, 0);
        processor.addOuterDim(0, Vector2(0, h), Vector2(0.1f, h), 0.02f, 4, 0);
        setTrussViewExtent(processor, elevation);
        buildDimensionEntities(processor, document, "PC-dim1", trussPoint);
        writeViewTitle(processor, document, Vector3(trussPoint.x, trussPoint.y + 1.5f * t, trussPoint.z),
                       "桁架立面图");
    }

    // Section along the truss axis, one pitch to the right and 30 x scale mm higher.
    const Vector3 sectionAt(at.x + 1000 * g, at.y + 3 + 30 * scale, at.z);
    const DrawingExtent section = drawSampleTrussBlock(document, *sample, 4, sectionAt);
    // Its width below and its height (the truss height from the bottom) on the left, from the
    // extents by the rows' own options.
    DimProcessor processor;
    processor.textHeight = t;
    processor.widthFactor = 0.85f;
    processor.sideOptions[0] = 26;
    processor.sideOptions[2] = 26;
    setTrussViewExtent(processor, section, h);
    const Vector3 S = sectionAt / 1000.0f;
    buildDimensionEntities(processor, document, "PC-dim1", S);
    return writeViewTitle(processor, document, Vector3(S.x, S.y + 1.5f * t, S.z), "桁架剖面图");
}

}  // namespace zel
