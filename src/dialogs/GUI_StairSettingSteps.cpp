// The stair settings panel's step table on page Setting1: one block of rows per flight, each row
// a group of equal steps (tread width x riser height, count). Blocks and rows are copies of the
// layout's first block; they are only ever hidden, never destroyed.
#include "dialogs/GUI_StairSetting.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "dialogs/DialogNumbers.h"
#include "ui/DialogScopes.h"
#include "ui/FieldValueDisplay.h"
#include "vorn/cegui/GuiNames.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {

constexpr float kStepCaptionTop = 4;
constexpr float kStepRowTop = 26;
constexpr float kStepRowPitch = 22;
constexpr int32_t kStepTabGroup = 1;

// Reads only the pixel part of the position and ignores any share relative to the parent, so the
// table's template windows have to be placed in pixels. A missing window counts as 0.
float stepPixelTop(const CEGUI::Window* w) { return w ? w->getYPosition().d_offset : 0; }
float stepPixelHeight(const CEGUI::Window* w) { return w ? w->getHeight().d_offset : 0; }

// Setting the relative part to 0 makes the position pure pixels, which stepPixelTop can read back
// exactly.
void placeStepWidget(CEGUI::Window* w, float top)
{
    if (w)
        w->setYPosition(CEGUI::UDim(0, top));
}

// The number a step-row box holds (0 for none), read in the C locale.
float stepBoxNumber(const CEGUI::Window* box)
{
    // An empty or missing box gives no value here and ends up as 0 below.
    const std::optional<double> v = box ? leadingDialogNumber(box->getText().c_str()) : std::nullopt;
    // The limit is tested on the double before narrowing, so an over-long entry becomes 0 and not
    // a huge or infinite float.
    return v && std::fabs(*v) <= kDialogNumberLimit ? float(*v) : 0.0f;
}

int32_t stepBoxCount(const CEGUI::Window* box)
{
    const std::optional<int32_t> n = box ? leadingDialogInteger(box->getText().c_str()) : std::nullopt;
    return n.value_or(0);
}

}  // namespace

// Gives a row box its input filter and tab navigation. The layout's own boxes are passed as their
// own template, while copies are passed the first row's box.
void GUI_StairSetting::bindStepRowBox(CEGUI::Window* box, CEGUI::Window* templ)
{
    auto* edit = dynamic_cast<CEGUI::Editbox*>(box);
    if (!edit)
        return;
    const auto* from = dynamic_cast<const CEGUI::Editbox*>(templ);
    // A box that is its own template gets the digits-only filter. A copy takes over the template's
    // current filter, which is how copied height boxes also come to accept a decimal point.
    edit->setValidationString(from && from != edit ? from->getValidationString() : CEGUI::String("[0-9]*"));
    // The row boxes take no accept handling: typed rows take effect through the apply button.
    VORN::subscribeGuiEvent(edit, VORN::GuiEvents::SemanticEvent,
                            CEGUI::Event::Subscriber(&GUI_Base::onTabNavigation, static_cast<GUI_Base*>(this)));
}

// Collects the layout's block, which serves as the template for every copy. It must run before
// rebuildStepTable, which does nothing while the list is empty; a layout without the block
// therefore leaves the panel without a table.
void GUI_StairSetting::buildFirstStepBlock()
{
    stepBlocks_.clear();
    CEGUI::Window* background = findWindowBelow(page("Setting1"), "mStepComp_Background0");
    if (!background)
        return;
    StepBlock block;
    block.background = background;
    block.caption = findWindowBelow(background, "mStepComp_Info");
    block.add = findWindowBelow(background, "mStepComp_AddStepParm_button");
    StepRowWidgets row;
    row.width = findWindowBelow(background, "mStepComp_width");
    row.height = findWindowBelow(background, "mStepComp_height");
    row.count = findWindowBelow(background, "mStepComp_count");
    row.multiply = findWindowBelow(background, "mMultiSymble");
    row.remove = findWindowBelow(background, "mStepComp_deltebutton");
    for (CEGUI::Window* button : {block.add, row.remove})
        if (button)
            button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_StairSetting::onButtonClicked, this));
    // Each box is its own template here, so all three start with the digits-only filter.
    for (CEGUI::Window* box : {row.width, row.height, row.count})
        bindStepRowBox(box, box);
    // Has to follow the binding above, which would overwrite it. Heights are shown with two
    // decimals, such as 166.67, so the box must accept a point.
    if (auto* height = dynamic_cast<CEGUI::Editbox*>(row.height))
        height->setValidationString("[0-9.]*");
    // This gives the first block its one row. Rows are never removed afterwards, so
    // rebuildStepTable can take the first row without checking.
    block.rows.push_back(row);
    stepBlocks_.push_back(std::move(block));
    std::vector<CEGUI::Window*>& group = tabGroups()[kStepTabGroup];
    for (CEGUI::Window* box : {row.width, row.height, row.count})
        if (box)
            group.push_back(box);
}

// Returns null when the template, the parent or the window manager is missing. A failed copy thus
// stays null in its row or block, and the placing and showing code skips null row windows.
CEGUI::Window* GUI_StairSetting::cloneStepWidget(int kind, CEGUI::Window* templ, CEGUI::Window* parent)
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager || !templ || !parent)
        return nullptr;
    // The order must match the kind numbers in the switch below and in the calls.
    static constexpr const char* kTypes[4] = {"centre/StaticImage", "centre/LabelBlack", "centre/Editbox",
                                              "centre/ButtonIcon"};
    if (kind < 0 || kind > 3)
        return nullptr;
    // No name is passed, so CEGUI generates one. Copies cannot be found by the template's name,
    // which is why the blocks keep pointers to their windows.
    CEGUI::Window* w = manager->createWindow(kTypes[kind]);
    switch (kind) {
    case 0:
        w->setProperty("BackgroundEnabled", "false");
        w->setProperty("FrameEnabled", "True");
        break;
    case 2:
        bindStepRowBox(w, templ);
        break;
    case 3:
        // CEGUI throws when asked for a property a window does not have, so each is tested first.
        for (const char* property : {"Image", "HoverColours", "NormalColours"})
            if (templ->isPropertyPresent(property))
                w->setProperty(property, templ->getProperty(property));
        w->subscribeEvent(CEGUI::PushButton::EventClicked,
                          CEGUI::Event::Subscriber(&GUI_StairSetting::onButtonClicked, this));
        break;
    default: break;
    }
    // The copy starts exactly where its template is; rebuildStepTable later changes only the
    // vertical position, so the columns stay aligned.
    w->setSize(templ->getSize());
    w->setPosition(templ->getPosition());
    w->setHorizontalAlignment(templ->getHorizontalAlignment());
    w->setVerticalAlignment(templ->getVerticalAlignment());
    w->setText(templ->getText());
    w->setMouseInputPropagationEnabled(true);
    parent->addChild(w);
    return w;
}

void GUI_StairSetting::rebuildStepTable(const std::vector<StepCompList>& steps, bool enabled, const stairSetting* source)
{
    if (stepBlocks_.empty())
        return;
    restoreUpdatingFlag scope(updating);
    // Copies: appending blocks moves the list.
    const StepBlock first = stepBlocks_.front();
    // Later rows are copied from this row, and its windows still exist even while hidden.
    const StepRowWidgets firstRow = first.rows.front();
    CEGUI::Window* setting1 = page("Setting1");
    // 1. Blocks.
    while (stepBlocks_.size() < steps.size()) {
        // A new block starts without rows; the row loop below creates them, the first included.
        StepBlock block;
        block.background = cloneStepWidget(0, first.background, setting1);
        block.caption = cloneStepWidget(1, first.caption, block.background);
        block.add = cloneStepWidget(3, first.add, block.background);
        stepBlocks_.push_back(std::move(block));
    }
    // Surplus blocks stay in the list for reuse, and readStepTableRows leaves them out because
    // they are hidden.
    for (size_t k = steps.size(); k < stepBlocks_.size(); ++k)
        stepBlocks_[k].background->setVisible(false);
    const float addOffset = stepPixelTop(first.add) - kStepRowTop;
    // 2. and 3. Rows and their places.
    for (size_t k = 0; k < steps.size(); ++k) {
        StepBlock& block = stepBlocks_[k];
        const StepCompList& entry = steps[k];
        block.background->setVisible(true);
        block.background->setEnabled(enabled);
        // Rows are only added when the flight has more groups than ever before; spare ones are
        // hidden in the next loop and shown again when needed.
        while (block.rows.size() < entry.size()) {
            StepRowWidgets row;
            row.width = cloneStepWidget(2, firstRow.width, block.background);
            row.height = cloneStepWidget(2, firstRow.height, block.background);
            row.count = cloneStepWidget(2, firstRow.count, block.background);
            row.multiply = cloneStepWidget(1, firstRow.multiply, block.background);
            row.remove = cloneStepWidget(3, firstRow.remove, block.background);
            block.rows.push_back(row);
        }
        for (size_t r = 0; r < block.rows.size(); ++r) {
            const StepRowWidgets& row = block.rows[r];
            const bool used = r < entry.size();
            for (CEGUI::Window* w : {row.width, row.height, row.count, row.multiply, row.remove})
                if (w)
                    w->setVisible(used);
            // The third row, r = 2, lies at 26 + 22 * 2 = 70 pixels.
            const float top = kStepRowTop + kStepRowPitch * float(r);
            for (CEGUI::Window* w : {row.width, row.height, row.count})
                placeStepWidget(w, top);
            placeStepWidget(row.multiply, top + 2);
            // Keeps the delete button's own distance from its row. For row 0 the sum gives back
            // the position just read, so repeated rebuilds do not move it.
            placeStepWidget(row.remove, top + (stepPixelTop(firstRow.remove) - kStepRowTop));
        }
        // The first row of a flight cannot be deleted.
        if (!block.rows.empty() && block.rows.front().remove)
            block.rows.front().remove->setVisible(false);
        placeStepWidget(block.caption, kStepCaptionTop);
        const size_t rows = entry.size();
        placeStepWidget(block.add, kStepRowTop + kStepRowPitch * float(rows > 0 ? rows - 1 : 0) + addOffset);
        // Three rows give 26 + 66 = 92 pixels; a flight without rows keeps the 26-pixel caption
        // strip. The stacking below depends on these heights being set already.
        block.background->setHeight(CEGUI::UDim(0, kStepRowTop + kStepRowPitch * float(rows)));
    }
    // 4. Tab group 1: the row boxes of the blocks in use, block by block.
    std::vector<CEGUI::Window*>& group = tabGroups()[kStepTabGroup];
    // Emptied first, so boxes of blocks no longer in use drop out of the tab order.
    group.clear();
    for (size_t k = 0; k < steps.size(); ++k)
        for (const StepRowWidgets& row : stepBlocks_[k].rows)
            for (CEGUI::Window* box : {row.width, row.height, row.count})
                if (box)
                    group.push_back(box);
    sortTabGroups();
    // 5. Stacking: neighbouring blocks share one pixel line.
    float bottom = stepPixelTop(first.background) + stepPixelHeight(first.background);
    for (size_t k = 1; k < steps.size(); ++k) {
        // The first block stays in place and the others follow it. If it ends at 70, the second
        // starts at 69; with one row it is 48 high and ends at 117.
        placeStepWidget(stepBlocks_[k].background, bottom - 1);
        bottom = bottom - 1 + stepPixelHeight(stepBlocks_[k].background);
    }
    // With no flights every block is hidden, so the note and the button move up to where the first
    // block would start.
    if (steps.empty())
        bottom = stepPixelTop(first.background);
    placeStepWidget(noteWindow_, bottom + 3);
    // The button follows the note with a gap of 3 pixels; if the note is missing, its height
    // counts as 0.
    placeStepWidget(applyButton_, bottom + 3 + stepPixelHeight(noteWindow_) + 3);
    if (setting1 && applyButton_)
        setting1->setHeight(CEGUI::UDim(0, stepPixelTop(applyButton_) + stepPixelHeight(applyButton_) + 10));
    // 6. Captions and values.
    for (size_t k = 0; k < steps.size(); ++k) {
        StepBlock& block = stepBlocks_[k];
        // Without a source the captions keep the text they already have, which for a new copy is
        // the first block's.
        if (source && block.caption)
            block.caption->setText(reinterpret_cast<const CEGUI::utf8*>(stepBlockCaption(*source, k).c_str()));
        for (size_t r = 0; r < steps[k].size(); ++r) {
            const StepComp& step = steps[k][r];
            // The index is valid because the row loop above grew this block to at least as many
            // rows as the flight has groups.
            const StepRowWidgets& row = block.rows[r];
            // The enabled flag doubles as the presence flag, so a disabled table shows its boxes
            // as having no common value instead of the first stair's numbers.
            setOptionalFloatText(row.width, {enabled, step.width}, 1000, 0);
            setOptionalFloatText(row.height, {enabled, step.height}, 1000, 2);
            setOptionalIntText(row.count, {enabled, step.count});
        }
    }
    // 7. The first fold window takes the page's new height.
    if (!foldWindows_.empty() && foldWindows_.front())
        foldWindows_.front()->relayout();
}

std::vector<StepTableBlock> GUI_StairSetting::readStepTableRows() const
{
    std::vector<StepTableBlock> out;
    for (const StepBlock& block : stepBlocks_) {
        // Hidden blocks lie after those in use, so skipping them does not shift the index: entry k
        // still belongs to flight k.
        if (!block.background || !block.background->isVisible())
            continue;
        StepTableBlock rows;
        for (const StepRowWidgets& row : block.rows) {
            // The count box stands for the whole row, since rebuildStepTable shows and hides a
            // row's boxes together.
            if (!row.count || !row.count->isVisible())
                continue;
            // Widths and heights are typed in millimetres and stored in metres: 280 becomes 0.28.
            // Unreadable entries arrive as 0, and the row is kept so that the caller can still see
            // it.
            rows.push_back({stepBoxNumber(row.width) * 0.001f, stepBoxNumber(row.height) * 0.001f, stepBoxCount(row.count)});
        }
        // A visible block without rows still adds an empty entry, which keeps the later flights in
        // their places.
        out.push_back(std::move(rows));
    }
    return out;
}

std::vector<StepCompList> GUI_StairSetting::readStepTable() const
{
    // The typed rows are read first and filtered second, so callers that must notice bad input can
    // use readStepTableRows instead.
    return validStepRows(readStepTableRows());
}

}  // namespace zel
