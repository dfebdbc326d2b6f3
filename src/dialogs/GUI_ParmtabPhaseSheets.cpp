// The sheet list of the parsing dialog and what choosing a sheet does in the view.
#include "dialogs/GUI_ParmtabPhase.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "app/GraphicsSystem.h"
#include "building/SelectionSet.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"
#include "floor/FloorLayer.h"
#include "foundation/TextMarkup.h"
#include "model/ObjectManager.h"
#include "render/RenderPackage.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {

ParmTabSearchProssor* GUI_ParmtabPhase::currentProcessor()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || objects->buildings.empty() || !objects->buildings.front())
        return nullptr;
    const auto& floors = objects->buildings.front()->floors;
    if (floors.empty())
        return nullptr;
    auto* floor = dynamic_cast<FloorLayer*>(floors.front().get());
    return floor ? floor->slabDrawingProcessor.get() : nullptr;
}

std::vector<DwgDraw_SingleSubPlate*> GUI_ParmtabPhase::listedSheets() const
{
    std::vector<DwgDraw_SingleSubPlate*> list;
    if (ParmTabSearchProssor* processor = currentProcessor())
        for (DwgDraw_SingleSubPlate* sheet : processor->sheets)
            if (sheet)
                list.push_back(sheet);
    return list;
}

DwgDraw_SingleSubPlate* GUI_ParmtabPhase::selectedSheet() const
{
    const std::vector<DwgDraw_SingleSubPlate*> list = listedSheets();
    if (list.empty())
        return nullptr;
    if (selectedSheetIndex < 0)
        return list.front();
    return list[std::min(size_t(selectedSheetIndex), list.size() - 1)];
}

void GUI_ParmtabPhase::rebuildSheetList()
{
    if (!rootWindow() || !currentProcessor())
        return;
    {
        restoreUpdatingFlag scope(updating);
        const std::vector<DwgDraw_SingleSubPlate*> list = listedSheets();
        selectedSheetIndex = list.empty() ? -1 : 0;
        selectedComponentRecord = -1;
        unresolvedFields_.clear();
        sheetList_->clear();
        if (list.empty()) {
            listFrame_->setVisible(false);
            slidwindow_->setVisible(false);
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const DwgDraw_SingleSubPlate& sheet = *list[i];
            const std::string number = sheet.result && sheet.result->plate ? sheet.result->plate->number : std::string();
            TreeView_Item* row = sheetList_->addItem();
            row->setText(number.empty() ? "Unknow" : number);
            row->setUserData(int64_t(i));
            row->setTextColour(sheet.isComplete() && !number.empty() ? "ff000000" : kColourRed);
            if (int32_t(i) == selectedSheetIndex)
                row->select();
        }
        sheetList_->scrollToIndex(selectedSheetIndex);
        refresh();
    }
    applySheetSelection();
}

void GUI_ParmtabPhase::applySheetSelection()
{
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    const int32_t method = graphics ? graphics->modellingMethod : 0;
    DwgDraw_SingleSubPlate* sheet = selectedSheet();
    if (method == 1 || !sheet)
        return;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (method == 2) {
        if (!main)
            return;
        main->clearSelection(nullptr, false, false);
        if (sheet->revModel) {
            SelectionSet chosen;
            chosen.objects.push_back(sheet->revModel);
            chosen.normalise();
            main->setSelection(chosen, nullptr, true, false);
        }
        if (CommandManager* commands = commandManager())
            if (Command_Base* top = commands->activeCommand(); top && toLowerAscii(top->keyword) == "revmodelmatch")
                commands->onClick();
        return;
    }
    // The union of the sheet's tables, else its frame.
    bool any = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (const SheetTable& table : sheet->tables) {
        const SheetRect& r = table.rect;
        if (!any) {
            left = r[0], top = r[1], right = r[2], bottom = r[3];
            any = true;
        } else {
            left = std::min(left, r[0]), top = std::max(top, r[1]);
            right = std::max(right, r[2]), bottom = std::min(bottom, r[3]);
        }
    }
    if (!any || right - left == 0.0f) {
        left = sheet->frameRect[0], top = sheet->frameRect[1];
        right = sheet->frameRect[2], bottom = sheet->frameRect[3];
    }
    if (right - left == 0.0f)
        return;
    RenderPackage* package = main ? main->currentPackage() : nullptr;
    if (!package)
        return;
    // The box's centre is the sheet's left edge, so the sheet lies right of the view's centre,
    // beside the dialog.
    const float w = right - left;
    package->zoomToBox(VORN::Aabb(VORN::Vector3(left, 0, (top + bottom) * 0.5f),
                                  VORN::Vector3(1.25f * w, 375.0f * w, 0.625f * (top - bottom))));
}

}  // namespace zel
