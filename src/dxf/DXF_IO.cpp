#include "dxf/DXF_IO.h"

#include "dxfrw/DRW_Objects.h"
#include "foundation/DrawingLayerTable.h"

namespace zel {

DXF_IO::~DXF_IO() = default;

void DXF_IO::createLayers()
{
    if (!hasDrawing())
        return;
    auto declare = [this](std::string_view name, int colour) {
        DRW_Layer layer;  // the library's defaults: "CONTINUOUS", default weight, plotted
        layer.name = std::string(name);
        layer.color = colour;
        layer.color24 = -1;
        if (name == kLayerAxis)
            layer.lineType = std::string(kLayerAxisLineType);
        addLayer(layer);
    };
    for (int i = 0; i < kDeclaredDrawingLayerCount; ++i)
        declare(drawingLayerTable[size_t(i)], drawingLayerColours[size_t(i)]);
    // Entities are drawn on these too; without a record a CAD program would invent one.
    for (int i = kDeclaredDrawingLayerCount; i < kDrawingLayerCount; ++i)
        declare(drawingLayerTable[size_t(i)], 7);
    declare(kLayerNonBearingWall, 7);
    declare(kLayerAxisNumber, 7);
}

}  // namespace zel
