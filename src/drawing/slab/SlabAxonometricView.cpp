// The axonometric view "轴测图" of a slab panel sheet: the concrete body and the bar groups seen
// along the oblique view, hidden lines removed against the body, in a block scaled by the
// layout's axonometric scale, with the title under it. Reads the panel only.
#include <memory>
#include <string>
#include <vector>

#include "drawing/slab/SlabSheetData.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MoveableMesh.h"
#include "layout/DimProcessor.h"
#include "layout/LayoutManager.h"
#include "layout/RebarViewProjection.h"
#include "layout/ViewMatrices.h"
#include "rebar/RebarBatch.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

void subPlate::collectAxonometricContent(std::shared_ptr<MoveableMesh>& body, std::shared_ptr<MoveableMesh>& occluder,
                                         std::vector<RebarViewEntry>& content, std::vector<std::string>& layers) const
{
    content.clear();
    layers.clear();
    body = occluder = mesh;
    // The bar groups are placed in the world; the view is in the panel's own frame.
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    worldTransform(position, orientation, scale);
    Matrix4 placement;
    placement.makeTransform(position, scale, orientation);
    const Matrix4 toPanel = placement.inverse();
    // The second bottom-bar groups are left out; the first lifting-ring group is always shown.
    const std::pair<const RebarBatch*, const char*> table[] = {
        {rxBars, "PC-X底筋"},          {rzBars, "PC-Y底筋"},       {cxBars, "PC-加强筋"},
        {czBars, "PC-加强筋"},         {trussAuxBars, "PC-加强筋"}, {trusses, "PC-桁架筋"},
        {regionBars, "PC-加强筋"},     {liftingBars, "PC-吊环"},   {liftPointBars, "PC-吊环"},
        {edgeStiffenerBars, "PC-加强筋"},
    };
    for (const auto& [group, layer] : table) {
        if (!group)
            continue;
        RebarViewEntry entry;
        entry.extraMatrix = toPanel;
        entry.batch = std::static_pointer_cast<RebarBatch>(const_cast<RebarBatch*>(group)->shared_from_this());
        content.push_back(std::move(entry));
        layers.push_back(layer);
    }
}

Vector2 subPlate::drawAxonometricView(DXF_IO& document, bool vertical, float layoutScale, float axonometricScale,
                                      const Vector3& centre, const SlabSheetData& sheet) const
{
    std::shared_ptr<MoveableMesh> body, occluder;
    RebarViewSource source;
    std::vector<std::string> layers;
    collectAxonometricContent(body, occluder, source.entries, layers);
    if (!body || !body->positions || body->positions->empty())
        return {0, 0};
    source.bodyPoints = body->positions.get();
    source.bodyPolygons = body->polygons.get();
    ViewProjectionContext hiding;
    if (occluder) {
        hiding.hidingPoints = occluder->positions.get();
        hiding.hidingIndices = occluder->triangles.get();
    }
    const Matrix4 model = vertical ? sheet.frame.quarterTurnTransform : Matrix4::IDENTITY;
    const Vector3 reference = model * body->getBounds().m_center;
    const Matrix4 view = makeViewMatrixForKind(5, model, reference, Vector2(0, 0), 0.0f);

    ViewExtent extent{0, 0, 0, 0};
    {
        DXF_IO::BlockScope block = document.beginBlock({}, centre * 1000.0f, "PC-板", true);
        if (DRW_Insert* insert = block.insert())
            insert->xscale = insert->yscale = insert->zscale = axonometricScale;
        extent = drawRebarView(view, document, Vector3::ZERO, source, hiding, "PC-板", layers, true);
        block.end();
    }
    // The drawn extent (millimetres of the block) in sheet metres at the block's scale; the title
    // keeps the size of the layout's text.
    const float k = axonometricScale / 1000.0f;
    const LayoutManager* manager = LayoutManager::getSingletonPtr();
    DimProcessor processor;
    processor.textHeight = layoutScale * (manager ? manager->tableTextHeight : kDefaultTableTextHeight);
    processor.widthFactor = 0.85f;
    processor.frameExtent = {extent[0] * k, extent[3] * k, extent[2] * k, extent[1] * k};
    processor.memberExtent = processor.frameExtent;
    processor.labelLimits = processor.frameExtent;
    return writeViewTitle(processor, document, centre, "轴测图");
}

}  // namespace zel
