#include "dxf/DXF_IO.h"

#include <iterator>

#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"
#include "foundation/DrawingLayerTable.h"

namespace zel {

DXF_IO::~DXF_IO() = default;

std::vector<DRW_MText*> DXF_IO::addMText(std::string_view, const VORN::Vector3&, float, float, float, std::string_view,
                                         float, int, int)
{
    return {};
}

DRW_Insert* DXF_IO::addInsert(const VORN::Vector3&, std::string_view, std::string_view, float, float,
                              const VORN::Vector3&)
{
    return nullptr;
}

DRW_DimAligned* DXF_IO::addLinearDimension(const VORN::Vector3&, const VORN::Vector3&, const VORN::Vector3&,
                                           const VORN::Vector3&, std::string_view, unsigned, double)
{
    return nullptr;
}

namespace {

// Sets one pair of the ACAD DSTYLE override list (1070 the style group code, then its value),
// creating the list or replacing the pair's value.
void setDimstyleOverride(DRW_Dimension* dimension, int groupCode, double value)
{
    if (!dimension)
        return;
    std::vector<DRW_Variant>& ext = dimension->extData;
    size_t app = ext.size();
    for (size_t i = 0; i < ext.size(); ++i)
        if (ext[i].code == 1001 && ext[i].type == DRW_Variant::STRING && ext[i].sdata == "ACAD") {
            app = i;
            break;
        }
    if (app == ext.size()) {
        ext.emplace_back(1001, std::string("ACAD"));
        ext.emplace_back(1000, std::string("DSTYLE"));
        ext.emplace_back(1002, std::string("{"));
        ext.emplace_back(1070, dint32(groupCode));
        ext.emplace_back(1040, value);
        ext.emplace_back(1002, std::string("}"));
        return;
    }
    // Inside the application's items: find "DSTYLE" and its braces.
    size_t end = app + 1;
    while (end < ext.size() && ext[end].code != 1001)
        ++end;
    size_t open = end;
    for (size_t i = app + 1; i + 1 < end; ++i)
        if (ext[i].code == 1000 && ext[i].type == DRW_Variant::STRING && ext[i].sdata == "DSTYLE" &&
            ext[i + 1].code == 1002 && ext[i + 1].sdata == "{") {
            open = i + 1;
            break;
        }
    if (open == end) {
        const DRW_Variant list[] = {DRW_Variant(1000, std::string("DSTYLE")), DRW_Variant(1002, std::string("{")),
                                    DRW_Variant(1070, dint32(groupCode)), DRW_Variant(1040, value),
                                    DRW_Variant(1002, std::string("}"))};
        ext.insert(ext.begin() + std::ptrdiff_t(end), std::begin(list), std::end(list));
        return;
    }
    size_t close = open + 1;
    for (; close < end; ++close) {
        const DRW_Variant& v = ext[close];
        if (v.code == 1002 && v.sdata == "}")
            break;
        if (v.code == 1070 && v.type == DRW_Variant::INTEGER && close + 1 < end) {
            if (v.idata == groupCode) {
                ext[close + 1] = DRW_Variant(1040, value);
                return;
            }
            ++close;  // skip the value
        }
    }
    const DRW_Variant pair[] = {DRW_Variant(1070, dint32(groupCode)), DRW_Variant(1040, value)};
    ext.insert(ext.begin() + std::ptrdiff_t(close), std::begin(pair), std::end(pair));
}

}  // namespace

void DXF_IO::setDimScaleOverride(DRW_Dimension* dimension, double scale)
{
    setDimstyleOverride(dimension, 40, scale);
}

void DXF_IO::setDimLinearFactorOverride(DRW_Dimension* dimension, double factor)
{
    setDimstyleOverride(dimension, 144, factor);
}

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
