/*
 * Adds cable boxes of the current type to one selected column, one per accepted click, with a wire
 * box as preview. Leaving step 0 stores the selected column, which clicks and mouse moves then
 * share. Both find their point with columnPointAtCursor, and a click asks canPlaceBox before it
 * changes the column.
 */
#include "commands/Command_Column_AddCable.h"

#include <cmath>
#include <vector>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "foundation/LogBase.h"

namespace zel {

using VORN::Vector3;

Command_Column_AddCable::Command_Column_AddCable()
{
    keyword = "ColumnAddCable";
    title = "在柱上添加线盒";
    prompts = {"请选择要添加线盒的柱 ", "请点击添加的位置"};
    acceptKinds = 0x2000;
    refusalText = "非柱";
    pickWalls = false;
    planHeight = 300;
}

void Command_Column_AddCable::nextStep()
{
    if (stepPosition() == 0) {
        if (selectedColumns.size() == 1) {
            column = *selectedColumns.begin();
            column->setRebarFlag10OfChildren(false);
        } else {
            // Cleared so that a column from an earlier selection cannot remain the target.
            column.reset();
            if (CommandHost* host = commandHost())
                host->clearSelection(false);
            consolePrint("请只选择一个柱后进行操作", kConsoleHint, kConsoleBlack);
        }
    }
    Command_Wall3D_CheckInterSectionPointAtWall::nextStep();
    onMouseMove();
}

void Command_Column_AddCable::onClick()
{
    if (stepPosition() <= 0) {
        Command_ObjectRelevant::onClick();
        return;
    }
    const PointHit hit = columnPointAtCursor();
    const std::shared_ptr<CableBoxProperty2> type = currentCableBoxType();
    if (!hit.found || !column || !type) {
        consolePrint("点不在柱上", kConsoleHint, kConsoleBlack);
        return;
    }
    if (!column->canPlaceBox(hit.point, type->name, nullptr)) {
        consolePrint("点不合法", kConsoleHint, kConsoleBlack);
        return;
    }
    column->addCableBox(hit.point, type->name);
    column->markForRegeneration(false);
    column->markRenderDataDirty();
    onMouseMove();
}

void Command_Column_AddCable::onMouseMove()
{
    CommandManager* manager = commandManager();
    if (!manager)
        return;
    manager->hidePreview(1);
    // Away from step 1 or without a column the hit stays empty, so the test below returns and
    // column is known to be set after it.
    const PointHit hit = stepPosition() == 1 && column ? columnPointAtCursor() : PointHit{};
    const std::shared_ptr<CableBoxProperty2> type = currentCableBoxType();
    if (!hit.found || !type) {
        manager->hidePreview(0);
        return;
    }
    const auto setting = column->findDrawingSetting();
    const float t = setting ? setting->size_y : 0.0f;
    // The type's sizes are in millimetres, the model's in metres: a width of 80 gives half = 0.04,
    // a height of 50 gives depth = 0.05.
    const float half = float(type->width) / 2000.0f, depth = float(type->height) / 1000.0f;
    // The face across the column's Z axis, else the one across its X axis; the box reaches into
    // the column from it.
    const bool acrossZ = std::fabs(std::fabs(hit.point.z) - t / 2) <= 0.001f;
    // The sign points away from the clicked side: at z = 0.2 with depth 0.05 the box ends at z =
    // 0.15.
    const float inward = acrossZ ? (hit.point.z > 0 ? -depth : depth) : (hit.point.x > 0 ? -depth : depth);
    // u runs along the face, v upwards and n into the column, so one set of corners serves both
    // face directions.
    const auto corner = [&](float u, float v, float n) {
        return acrossZ ? Vector3(u, v, n) : Vector3(n, v, u);
    };
    Vector3 c[8];
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the corner: bit 0 the side, bit 1 the height, bit 2 the depth.
        // Corners 0 to 3 lie on the face, 4 to 7 inside; k = 5 is (half, -half, inward).
        const float u = (k & 1) ? half : -half, v = (k & 2) ? half : -half, n = (k & 4) ? inward : 0.0f;
        c[k] = memberFrameOf(*column).toWorld(hit.point + corner(u, v, n));
    }
    // The twelve edges as one polyline over some edges twice.
    manager->showPreviewPolyline({c[0], c[1], c[3], c[2], c[0], c[4], c[5], c[7], c[6], c[4], c[6], c[2], c[3], c[7],
                                  c[5], c[1]},
                                 0);
}

void Command_Column_AddCable::end(bool completed) { endMemberPick(completed); }

}  // namespace zel
