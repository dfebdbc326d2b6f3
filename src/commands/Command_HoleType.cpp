#include "commands/Command_HoleType.h"

#include <algorithm>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Ray.h"

namespace zel {

namespace {

// Whether (x, z) lies inside the closed line's polygon in the plan (even-odd rule over its
// vertices).
bool insideLineXZ(const SingleLine& line, float x, float z)
{
    bool inside = false;
    const auto& v = line.vertices;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
        if ((v[i].z > z) != (v[j].z > z) && x < (v[j].x - v[i].x) * (z - v[i].z) / (v[j].z - v[i].z) + v[i].x)
            inside = !inside;
    return inside;
}

void collectShownPanels(const BaseObject& object, std::vector<std::shared_ptr<subPlate>>& out)
{
    for (const auto& child : object.getChildren()) {
        if (!child || child->isRemoved() || child->isGhosted() || !child->isShownInHierarchy())
            continue;
        if (child->getTypeFlag() == subPlate::kTypeFlag) {
            if (auto panel = std::dynamic_pointer_cast<subPlate>(child))
                out.push_back(panel);
        } else {
            collectShownPanels(*child, out);
        }
    }
}

}  // namespace

bool Command_HoleType::holeUnderPointer(std::shared_ptr<subPlate>& found, int32_t& foundLine) const
{
    CommandHost* host = commandHost();
    VORN::Ray ray;
    if (!host || !host->buildPickRay(ray))
        return false;
    // The clicked slabs' panels first; a click through a hole may find nothing of the slab, so
    // then every panel shown and not ghosted.
    std::vector<std::shared_ptr<subPlate>> panels(selectedPanels.begin(), selectedPanels.end());
    if (panels.empty())
        if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            for (const auto& floor : objects->currentBuilding().floors)
                if (floor && floor->isShownInHierarchy())
                    collectShownPanels(*floor, panels);
    for (const auto& panel : panels) {
        if (!panel || panel->isRemoved())
            continue;
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        panel->worldTransform(position, orientation, scale);
        const auto setting = panel->effectivePlateSetting();
        const float top = position.y + (setting ? setting->panelThickness : panel->getThickness());
        const auto [hit, t] = ray.intersects(VORN::Plane(VORN::Vector3::UNIT_Y, VORN::Vector3(0, top, 0)));
        if (!hit)
            continue;
        const VORN::Vector3 local = orientation.Inverse() * (ray.getPoint(t) - position);
        const auto& lines = panel->baseOutline.lines;
        for (size_t j = 1; j < lines.size(); ++j)
            if ((lines[j].kind == 1 || lines[j].kind == 2) && lines[j].vertices.size() >= 3 &&
                insideLineXZ(lines[j], local.x, local.z)) {
                found = panel;
                foundLine = int32_t(j);
                return true;
            }
    }
    return false;
}

void Command_HoleType::onClick()
{
    Command_ObjectRelevant::onClick();
    if (stepPosition() != 0)
        return;
    if (outlineControlPoints.empty()) {
        std::shared_ptr<subPlate> panel;
        int32_t line = -1;
        if (holeUnderPointer(panel, line)) {
            auto& lines = pickedHoles[panel];
            if (std::find(lines.begin(), lines.end(), line) == lines.end())
                lines.push_back(line);
            size_t count = 0;
            for (const auto& [p, l] : pickedHoles)
                count += l.size();
            consolePrint("已选择 " + std::to_string(count) + " 个洞，继续点选洞或回车确认", kConsoleHint, kConsoleBlack);
        } else {
            consolePrint("所点位置没有洞：请点击板上的洞口，或双击板打开后点选洞口标记", kConsoleHint, kConsoleBlack);
        }
    }
    // The holes picked on the slab stay picked across the clicks of this step.
    for (const auto& [panel, lines] : pickedHoles) {
        auto& into = outlineControlPoints[panel];
        for (int32_t line : lines)
            if (std::find(into.begin(), into.end(), line) == into.end())
                into.push_back(line);
        ownerPanels.insert(panel);
    }
}

void Command_HoleType::end(bool completed)
{
    Command_ObjectRelevant::end(completed);
    pickedHoles.clear();
}

void Command_HoleType::onInput(const std::string& text)
{
    if (stepPosition() <= 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (stepPosition() != 1)
        return;
    if (!text.empty() && text != "c" && text != "n") {
        reportInvalidInput();
        return;
    }
    applyHoleType(text != "n");
    nextStep();
}

bool Command_HoleType::acceptsInput(const std::string& text)
{
    return stepPosition() == 1 && (text == "c" || text == "n");
}

int Command_HoleType::applyHoleType(bool cut)
{
    const int32_t target = cut ? 1 : 2;
    std::vector<std::pair<subPlate*, int32_t>> changing;
    for (const auto& [panel, indices] : outlineControlPoints) {
        if (!panel)
            continue;
        for (int32_t index : indices) {
            if (index < 0 || size_t(index) >= panel->baseOutline.lines.size())
                continue;
            const int32_t kind = panel->baseOutline.lines[size_t(index)].kind;
            if ((kind == 1 || kind == 2) && kind != target)
                changing.emplace_back(panel.get(), index);
        }
    }
    if (changing.empty()) {
        consolePrint("没有选择可以更改属性的洞或者已选择的洞属性和目标属性相同，没有更改。", kConsoleHint, kConsoleBlack);
        return 0;
    }
    consolePrint("已更改 " + std::to_string(changing.size()) + " 个洞的钢筋剪切属性", kConsoleHint, kConsoleBlack);
    UndoBase* group = nullptr;
    for (const auto& panel : ownerPanels)
        if (panel)
            panel->recordStateUndo(group, kOpeningEditScope);
    for (const auto& [panel, index] : changing) {
        SingleLine& line = panel->baseOutline.lines[size_t(index)];
        line.setKind(target);
        // The hole's edges carry the same choice as a placed hole's (cut-back or pass-through).
        for (auto& v : line.vertices)
            v.edgeFlags = target == 1 ? 256 : 1024;
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (const auto& v : line.vertices)
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        panel->baseOutline.notifyListeners();
        panel->updateBottomBarGroups(minX, maxX, minZ, maxZ, true);
        if (target == 1)
            panel->addOpeningBars(minX, maxX, minZ, maxZ);
        panel->steps.dimensionsDirty = 1;
        panel->needsRefresh = 1;
        panel->regenerateRequested = 1;
        panel->markRenderDataDirty();
        queueObjectUpdate(*panel);
    }
    return int(changing.size());
}

}  // namespace zel
