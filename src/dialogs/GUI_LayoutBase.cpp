#include "dialogs/GUI_LayoutBase.h"

#include "dialogs/SheetKindTable.h"
#include "ui/Widget_AutoScroll.h"
#include "ui/Widget_FoldWin.h"
#include "ui/Widget_ResizeRect.h"

namespace zel {

const std::array<const char*, 16> GUI_LayoutBase::kRowChildNames = {
    "LabelLayout",           "LabelLayoutName",           "EditboxLayoutName",         "LabelSpecific",
    "LabelFileName",         "LabelFilePath",             "EditboxFilePath",           "LabelScale",
    "EditboxScale",          "LabelAxonometricScale",     "EditboxAxonometicScale",    "LabelWaterElectricScale",
    "EditboxWaterElectricScale", "CheckboxScale",         "CheckboxVertical",          "ButtonIconDelete"};

const std::array<const char*, 4> GUI_LayoutBase::kTextFrameCaptions = {"(图名)", "(比例)", "(图纸编号)", "(模具号)"};

std::array<CEGUI::Window**, 16> GUI_LayoutBase::LayoutRow::children()
{
    return {&labelLayout,  &labelLayoutName,       &editLayoutName,        &labelSpecific,
            &labelFileName, &labelFilePath,        &editFilePath,          &labelScale,
            &editScale,    &labelAxonometricScale, &editAxonometricScale,  &labelWaterElectricScale,
            &editWaterElectricScale, &checkScale,  &checkVertical,         &buttonDelete};
}

std::array<CEGUI::Window*, 7> GUI_LayoutBase::LayoutRow::inputs() const
{
    return {editLayoutName, editFilePath, editScale, editAxonometricScale, editWaterElectricScale, checkScale,
            checkVertical};
}

GUI_LayoutBase::GUI_LayoutBase()
{
    for (TextFrame& frame : textFrames)
        frame.rect = std::make_unique<Widget_ResizeRect>();
}

GUI_LayoutBase::~GUI_LayoutBase() = default;

void GUI_LayoutBase::initialise() {}
void GUI_LayoutBase::refresh() {}
void GUI_LayoutBase::onUndoChanged(UndoBase* record) { (void)record; }
void GUI_LayoutBase::onResized(uint32_t w, uint32_t h) { GUI_Base::onResized(w, h); }
void GUI_LayoutBase::setVisible(bool show) { GUI_Base::setVisible(show); }
void GUI_LayoutBase::leaveMode() { GUI_Base::leaveMode(); }
void GUI_LayoutBase::applyTextFrame(const LayoutRect&, const LayoutRect&, UndoBase*&, LayoutSet_Base&, int) {}
bool GUI_LayoutBase::selectLayout(int) { return true; }
void GUI_LayoutBase::refreshSheet() {}
void GUI_LayoutBase::fillLayoutRow(LayoutRow&, LayoutSet_Base&, int) {}
bool GUI_LayoutBase::loadBackground(int) { return true; }
void GUI_LayoutBase::deleteLayout(int) {}
void GUI_LayoutBase::importLayoutProject() {}
void GUI_LayoutBase::saveLayoutProjectAs() {}
void GUI_LayoutBase::addLayoutRow() {}
std::vector<std::shared_ptr<LayoutSet_Base>> GUI_LayoutBase::layoutsOfKind(int) { return {}; }
std::shared_ptr<LayoutSet_Base> GUI_LayoutBase::currentSet() const { return nullptr; }
void GUI_LayoutBase::buildSheet() {}
void GUI_LayoutBase::buildTextFrames() {}
layoutsheet::FrameRelative GUI_LayoutBase::placeFrame(const LayoutRect&, Widget_ResizeRect&) { return {}; }
LayoutRect GUI_LayoutBase::frameRect(const Widget_ResizeRect&) const { return {}; }
void GUI_LayoutBase::placeCurrentLayout(LayoutRow&, LayoutSet_Base&) {}
void GUI_LayoutBase::addViewCaption(ViewFrame&, CEGUI::Window*&) {}
void GUI_LayoutBase::addCaptionLabel(Widget_ResizeRect&, CEGUI::Window*&) {}
CEGUI::Window* GUI_LayoutBase::createOptionCheckbox() const { return nullptr; }
void GUI_LayoutBase::cancelFrameDrag() {}
bool GUI_LayoutBase::onButtonClicked(const CEGUI::EventArgs&) { return true; }
bool GUI_LayoutBase::onValueChanged(const CEGUI::EventArgs&) { return true; }
bool GUI_LayoutBase::onRowCheckboxToggled(const CEGUI::EventArgs&) { return true; }
bool GUI_LayoutBase::onPaperSizeAccepted(const CEGUI::EventArgs&) { return true; }
bool GUI_LayoutBase::onSheetCursorMove(const CEGUI::EventArgs&) { return true; }
bool GUI_LayoutBase::onSheetReleased(const CEGUI::EventArgs&) { return true; }
bool GUI_LayoutBase::onAnyRelease(const CEGUI::EventArgs&) { return false; }
void GUI_LayoutBase::onFramePressed(const CEGUI::EventArgs&) {}
void GUI_LayoutBase::snapFrame() {}
const SheetKindTable* GUI_LayoutBase::kindTable() const { return SheetKindTable::of(getMemberKind()); }
void GUI_LayoutBase::createKindPanelFromTable() {}
void GUI_LayoutBase::labelViewFramesFromTable() {}
void GUI_LayoutBase::refreshOptionsFromTable() {}
bool GUI_LayoutBase::optionToggledFromTable(const CEGUI::EventArgs&) { return true; }
void GUI_LayoutBase::applyViewFrameFromTable(const DrawAreaSet&, UndoBase*&, LayoutSet_Base&, int) {}
void GUI_LayoutBase::applyTextFrameFromTable(const LayoutRect&, const LayoutRect&, UndoBase*&, LayoutSet_Base&, int) {}
void GUI_LayoutBase::applyOptionVisibility(const uint8_t*) {}
int GUI_LayoutBase::rowOf(const CEGUI::Window*) const { return -1; }
LayoutRect GUI_LayoutBase::currentSheet() const { return {}; }

}  // namespace zel
