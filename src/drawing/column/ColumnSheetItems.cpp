// The column sheet's items that are not views of the column body: the legend, the two key-slot
// details and the location plan.
#include "column/Column2.h"

#include <cmath>
#include <numbers>
#include <string>

#include "column/ColumnSetting2.h"
#include "drawing/column/ColumnViewContext.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "layout/DimProcessor.h"
#include "rebar/RebarBatch.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

bool groupHasBars(const RebarBatch* group)
{
    return group && !group->copyRebarList(false).empty();
}

// One key slot in plan: floor and opening squares with their corner edges, the depth note, the
// four dimensions of the sloped walls and the caption. Anchor in metres; the texts sized for a
// drawing at 1:viewScale.
Vector2 drawKeySlot(DXF_IO& document, const Vector3& anchor, float edgeDistance, float depth, float angle,
                    float viewScale, const std::string& caption)
{
    // tan grows without bound towards a right angle: such a slot has no drawable wall.
    if (!(angle >= 0.0f && angle < std::numbers::pi_v<float> / 2) || !std::isfinite(edgeDistance) ||
        !std::isfinite(depth))
        return Vector2(0, 0);
    const float textHeight = viewScale * 0.0025f;
    // The depth note 2.5 mm high on paper.
    const float noteHeight = 2.5f * viewScale;
    const float X = anchor.x * 1000.0f, Y = anchor.y * 1000.0f, Z = anchor.z * 1000.0f;
    const float E = edgeDistance * 1000.0f, u = std::tan(angle) * depth * 1000.0f, F = E + u;
    {
        DXF_IO::BlockScope block = document.beginBlock({}, Vector3(X, Y, Z), "0", true);
        auto line = [&](float x1, float y1, float x2, float y2, int colour) {
            document.addLine(Vector3(x1, y1, 0), Vector3(x2, y2, 0), "0", "BYLAYER", colour);
        };
        for (float s : {E, F}) {
            line(-s, -s, s, -s, 2);
            line(-s, s, s, s, 2);
            line(-s, -s, -s, s, 2);
            line(s, -s, s, s, 2);
        }
        line(-F, -F, -E, -E, 2);
        line(F, -F, E, -E, 2);
        line(-F, F, -E, E, 2);
        line(F, F, E, E, 2);
        line(-E / 3, E / 3, E / 3, 2 * E, 3);
        line(E / 3, 2 * E, 2 * E, 2 * E, 3);
        const long depthMm = std::lround(double(depth) * 1000.0);
        if (DRW_Text* note = document.addText("内凹" + std::to_string(depthMm) + "mm",
                                              Vector3(E / 3 + 20, 2 * E + 20, 0), noteHeight, "0", 6, 1.0f))
            note->style = "TK_TEXT";
        block.end();
    }
    const float D = X - E - 2 * u;
    struct Dim {
        Vector3 first, second, line, text;
    };
    const Dim dims[4] = {
        {{D, Y - E, Z}, {D, Y - E - u, Z}, {D - 200, Y - E, Z}, {D - 300, Y - 110, Z}},
        {{D, Y + E, Z}, {D, Y + E + u, Z}, {D - 200, Y + E, Z}, {D - 300, Y + 110, Z}},
        {{X - E, Y - E - 2 * u, Z}, {X - E - u, Y - E - 2 * u, Z}, {X, Y - 2 * u - 300, Z}, {X - 160, Y - 2 * u - 400, Z}},
        {{X + E, Y - E - 2 * u, Z}, {X + E + u, Y - E - 2 * u, Z}, {X, Y - 2 * u - 300, Z}, {X + 160, Y - 2 * u - 400, Z}},
    };
    // The dimension style's sizes are those of a drawing at 1:25: scaled to the detail's own
    // scale, so that the numbers print 2.5 mm high however far the detail is shrunk.
    for (const Dim& d : dims)
        if (DRW_DimAligned* dim = document.addLinearDimension(d.line, d.text, d.first, d.second, "0", 2, 0.0)) {
            dim->setAlign(5);
            DXF_IO::setDimScaleOverride(dim, double(viewScale) / 25.0);
        }

    DimProcessor processor;
    processor.textHeight = textHeight;
    processor.widthFactor = 0.85f;
    const float h = (E + 500) / 1000.0f;
    processor.frameExtent = {-h, h, h, -h};
    processor.memberExtent = processor.frameExtent;
    processor.labelLimits = processor.frameExtent;
    return writeViewTitle(processor, document, anchor, caption);
}

}  // namespace

Vector2 Column2::drawLegend(DXF_IO& document, const Vector3& anchor)
{
    const float M = drawingTextSize, f = drawingUnit * 1500.0f;
    const float textX = 75 * M + 0.5f * f;
    DXF_IO::BlockScope block = document.beginBlock({}, anchor, "详细标注", true);
    auto text = [&](const char* what, float x, float y, float width) {
        document.addMText(what, Vector3(x, y, 0), width, f, f, "详细标注", 0.0f, 256, 4);
    };
    text("图例：", 0, -65 * M, 3 * f);
    document.addInsert(Vector3(0, -180 * M, 0), "详细标注", "mian_c_2", M, 0.0f, Vector3(0, 0, 1));
    text("粗糙面", textX, -245 * M, 3 * f);
    document.addInsert(Vector3(0, -360 * M, 0), "详细标注", "mian_m_2", M, 0.0f, Vector3(0, 0, 1));
    text("模板面", textX, -425 * M, 3 * f);
    float symbolY = -360 * M - 50, textY = -425 * M;
    const std::pair<const RebarBatch*, const char*> parts[3] = {
        {holdingParts, "支撑埋件"}, {mj2Parts, "脱模兼支撑埋件"}, {mj3Parts, "模板用埋件"}};
    for (int kind = 0; kind < 3; ++kind) {
        if (!groupHasBars(parts[kind].first))
            continue;
        symbolY -= 180 * M;
        textY -= 180 * M;
        document.addPartLegendMark(Vector3(0, symbolY, 0), kind, 0.05f);
        text(parts[kind].second, textX, textY, 8 * f);
    }
    block.end();
    return Vector2((std::fabs(textX) + 6 * f) * 0.001f, std::fabs(textY) * 0.001f);
}

Vector2 Column2::drawBottomKeySlotDetail(DXF_IO& document, const Vector3& anchor, float viewScale)
{
    const ColumnSetting2& s = *setting;
    return drawKeySlot(document, anchor, s.mKeyHole_EdgeDistance_Bottom, s.mKeyHole_Depth_Bottom,
                       s.mKeyHole_EdgeAngle_Bottom, viewScale > 0 ? viewScale : drawingScale, "柱下键槽");
}

Vector2 Column2::drawTopKeySlotDetail(DXF_IO& document, const Vector3& anchor, float viewScale)
{
    const ColumnSetting2& s = *setting;
    return drawKeySlot(document, anchor, s.mKeyHole_EdgeDistance_Top, s.mKeyHole_Depth_Top, s.mKeyHole_EdgeAngle_Top,
                       viewScale > 0 ? viewScale : drawingScale, "柱上键槽");
}

void Column2::drawLocationPlan(DXF_IO& document, const Vector3& anchor, const std::string& planBlock)
{
    const auto floor = std::dynamic_pointer_cast<FloorLayer>(getOwner().lock());
    if (!floor)
        return;
    const VORN::Aabb bounds = floor->contentBounds();
    const Vector3 half = bounds.getHalfSize();
    // A floor without extent in x or z is fitted by the other extent alone; none draws nothing.
    const bool useX = std::isfinite(half.x) && half.x > 0, useZ = std::isfinite(half.z) && half.z > 0;
    if (!useX && !useZ)
        return;
    float e = 0;
    if (useX && useZ)
        e = std::min(3.5f / (2 * half.x), 2.5f / (2 * half.z));
    else
        e = useX ? 3.5f / (2 * half.x) : 2.5f / (2 * half.z);
    if (!document.findBlock(planBlock)) {
        // An insert of a missing block makes the file invalid: no plan, one message per document.
        if (document.missingPlanBlockReports.fetch_add(1) == 0)
            consolePrint("定位图块 " + escapeConsoleMarkup(planBlock) + " 不存在，未绘制定位图", kConsoleError);
        return;
    }
    const Vector3 m = bounds.getCenter() - half;
    const Vector3 at((anchor.x * 0.001f - m.x * e) * 1000.0f, (anchor.y * 0.001f + m.z * e) * 1000.0f, anchor.z);
    DXF_IO::BlockScope block = document.beginBlock({}, at, "PC-方位指示", true);
    document.addInsert(Vector3::ZERO, "PC-dim1", planBlock, e, 0.0f, Vector3(0, 0, 1));
    const float d = drawingBounds.getHalfSize().z;
    const VORN::Quaternion& turn = *DXF_IO::zUpToYUpRotation();
    for (BaseObject* object : groupedObjects) {
        if (!object)
            continue;
        Vector3 position = Vector3::ZERO, scale(1, 1, 1);
        VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
        object->worldTransform(position, orientation, scale);
        VORN::Matrix4 world;
        world.makeTransform(position, scale, orientation);
        Vector3 p = turn * (world * Vector3(0, 0, d) * (e * 1000.0f));
        p.z = 0;
        const Vector3 v = orientation * Vector3::UNIT_Z;
        document.addInsert(p, "详细标注", locationMarkerBlock(v.x, v.z), drawingTextSize * 0.7f, 0.0f,
                           Vector3(0, 0, 1));
    }
    block.end();
}

}  // namespace zel
