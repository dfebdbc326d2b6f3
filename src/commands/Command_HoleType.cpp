#include "commands/Command_HoleType.h"

#include <algorithm>

#include "command/CommandInput.h"
#include "foundation/LogBase.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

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
