#include "dialogs/GUI_LayoutBase.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_LayoutManager.h"
#include "dialogs/SheetKindTable.h"
#include "foundation/FileDialogs.h"
#include "foundation/LogBase.h"
#include "layout/LayoutManager.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderPackage.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_AutoScroll.h"
#include "ui/Widget_FoldWin.h"
#include "ui/Widget_ResizeRect.h"
#include "ui/WindowSwitches.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

namespace {

CEGUI::WindowManager* windows() { return CEGUI::WindowManager::getSingletonPtr(); }

CEGUI::Window* childOf(CEGUI::Window* parent, const char* name)
{
    return parent && parent->isChild(name) ? parent->getChild(name) : nullptr;
}

std::string textOf(const CEGUI::Window* window) { return window ? std::string(window->getText().c_str()) : std::string(); }

void setText(CEGUI::Window* window, const std::string& text)
{
    if (window)
        window->setText(utf8(text));
}

// A number as the boxes show it: no trailing zeros ("40", "0.5").
std::string plainNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

void copyPlacement(CEGUI::Window* from, CEGUI::Window* to)
{
    to->setSize(from->getSize());
    to->setPosition(from->getPosition());
    to->setHorizontalAlignment(from->getHorizontalAlignment());
    to->setVerticalAlignment(from->getVerticalAlignment());
}

void copyProperty(CEGUI::Window* from, CEGUI::Window* to, const char* name)
{
    if (from->isPropertyPresent(name) && to->isPropertyPresent(name))
        to->setProperty(name, from->getProperty(name));
}

const CEGUI::MouseEventArgs& mouseArgs(const CEGUI::EventArgs& args)
{
    return static_cast<const CEGUI::MouseEventArgs&>(args);
}

CEGUI::Window* sourceOf(const CEGUI::EventArgs& args) { return static_cast<const CEGUI::WindowEventArgs&>(args).window; }

bool isWithin(const CEGUI::Window* window, const CEGUI::Window* ancestor)
{
    for (const CEGUI::Window* w = window; w; w = w->getParent())
        if (w == ancestor)
            return true;
    return false;
}

// The list undo item of a kind's layout list (8 records nothing).
int listUndoCode(int kind)
{
    static constexpr int kCodes[5] = {2, 4, 5, 6, 7};
    return kind >= 0 && kind <= 4 ? kCodes[kind] : 8;
}

}  // namespace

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
    if (!windows())
        return;
    for (TextFrame& frame : textFrames)
        frame.rect = std::make_unique<Widget_ResizeRect>();
}

GUI_LayoutBase::~GUI_LayoutBase()
{
    undoBusy.clear();
    if (disconnectRelease_)
        disconnectRelease_();
    rowList.reset();
    optionList.reset();
    if (CEGUI::WindowManager* manager = windows()) {
        detach();
        // The sheet hangs under the owner's host; the frames and rows are windows of the sheet and
        // the edit panel, destroyed with them.
        if (sheetCanvas)
            manager->destroyWindow(sheetCanvas);
        if (kindPanel && !isWithin(kindPanel, editPanel))
            manager->destroyWindow(kindPanel);
        destroyFoldDialog(*this, foldWindow, editPanel);
    }
    optionCheckboxes.clear();
    layoutRows.clear();
    viewFrames.clear();
}

// ---- construction ------------------------------------------------------------------------------

void GUI_LayoutBase::initialise()
{
    CEGUI::WindowManager* manager = windows();
    if (!manager || editPanel)
        return;
    const int count = std::max(0, getViewCount());
    viewFrames.resize(static_cast<size_t>(count));
    for (ViewFrame& frame : viewFrames)
        frame.rect = std::make_unique<Widget_ResizeRect>();

    CEGUI::Window* top = loadLayoutTopWith(kLayout, {"PicFrameEdit"});
    if (!top)
        return;
    editPanel = top->getChild("PicFrameEdit");
    editPanel->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    CEGUI::Window* tableItems = editPanel->getChild("ExportTableItems");
    optionTemplate = tableItems->getChild("Example");
    optionTemplate->setVisible(false);
    top->removeChild(editPanel);
    manager->destroyWindow(top);

    foldWindow = std::make_unique<Widget_FoldWin>(u"布局排版");
    foldWindow->addContent(editPanel);
    if (foldWindow->foldButton)
        foldWindow->foldButton->setVisible(false);
    foldWindow->unfold();
    CEGUI::Window* root = foldWindow->outer;
    root->setHorizontalAlignment(CEGUI::HA_LEFT);
    root->setVerticalAlignment(CEGUI::VA_TOP);
    // The whole height of the owner's area: the fold's content below its title, the edit panel
    // filling the content (the fold's own stacking works in pixels and is not used again).
    root->setHeight(CEGUI::UDim(1, 0));
    foldWindow->content->setHeight(CEGUI::UDim(1, -foldWindow->titleHeight));
    editPanel->setYPosition(CEGUI::UDim(0, 0));
    editPanel->setHeight(CEGUI::UDim(1, 0));
    root->setVisible(false);
    setRootWindow(root);
    width = uint32_t(editPanel->getPixelSize().d_width > 0 ? editPanel->getPixelSize().d_width : 300);

    CEGUI::Window* items = editPanel->getChild("Items");
    rowTemplate.row = items->getChild("Item");
    for (size_t i = 0; i < kRowChildNames.size(); ++i)
        *rowTemplate.children()[i] = rowTemplate.row->getChild(kRowChildNames[i]);
    rowTemplate.row->setVisible(false);

    rowList = std::make_unique<Widget_AutoScroll>();
    rowList->outer->setAlwaysOnTop(true);
    rowList->attachTo(items);

    CEGUI::Window* sizeArea = editPanel->getChild("defaultsize");
    sizeArea->setMouseInputPropagationEnabled(true);
    paperSizeBox = static_cast<CEGUI::Combobox*>(sizeArea->getChild("cob_defaultsize"));
    paperSizeBox->setMouseInputPropagationEnabled(true);
    paperSizeBox->resetList();
    static constexpr const char* kPapers[3] = {"A3", "A2", "A1"};
    for (unsigned i = 0; i < 3; ++i) {
        auto* item = new CEGUI::ListboxTextItem(kPapers[i], i);
        item->setTextColours(CEGUI::Colour(0xFF000000));
        paperSizeBox->addItem(item);
    }
    paperSizeBox->setReadOnly(true);
    paperSizeBox->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                                 CEGUI::Event::Subscriber(&GUI_LayoutBase::onPaperSizeAccepted, this));
    VORN::subscribeGuiEvent(paperSizeBox, "CursorPressHold",
                            CEGUI::Event::Subscriber([](const CEGUI::EventArgs&) { return true; }));

    CEGUI::Window* buttons = editPanel->getChild("Buttons");
    buttonAddText = buttons->getChild("ButtonTextAddText");
    buttonImport = buttons->getChild("ButtonTextImport");
    buttonSave = buttons->getChild("ButtonTextSave");
    buttonSaveAs = buttons->getChild("ButtonTextSaveAs");
    buttonAddLayout = buttons->getChild("ButtonTextAddLayout");
    buttonExit = buttons->getChild("ButtonTextExit");
    for (CEGUI::Window* button : {buttonAddText, buttonAddLayout, buttonExit, buttonImport, buttonSaveAs})
        button->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_LayoutBase::onButtonClicked, this));
    buttonAddText->setEnabled(false);
    buttonAddText->setVisible(false);

    optionList = std::make_unique<Widget_AutoScroll>();
    optionList->fillWidth = false;
    optionList->layoutChildren();
    optionList->attachTo(tableItems);

    createKindPanel();

    // The blocks stacked from the top, each overlapping the one above by a pixel.
    CEGUI::Window* total = editPanel->getChild("TotalSetting");
    const float kindHeight = kindPanel ? kindPanel->getPixelSize().d_height : 0.0f;
    total->setHeight(CEGUI::UDim(0, kindHeight));
    if (kindPanel) {
        if (kindPanel->getParent())
            kindPanel->getParent()->removeChild(kindPanel);
        kindPanel->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        total->addChild(kindPanel);
    }
    const float tableY = kindHeight - 1;
    tableItems->setYPosition(CEGUI::UDim(0, tableY));
    const float sizeY = tableY + tableItems->getPixelSize().d_height - 1;
    sizeArea->setYPosition(CEGUI::UDim(0, sizeY));
    const float itemsY = sizeY + sizeArea->getPixelSize().d_height - 1;
    items->setYPosition(CEGUI::UDim(0, itemsY));
    items->setHeight(CEGUI::UDim(1, -(buttons->getPixelSize().d_height + itemsY - 1)));

    if (kindPanel) {
        sizeLabel = childOf(kindPanel, "LabelBlackSize");
        setText(sizeLabel, "");
        textHeightBox = childOf(kindPanel, "EditboxTextHeight");
        if (textHeightBox)
            textHeightBox->subscribeEvent(CEGUI::Window::EventTextChanged,
                                          CEGUI::Event::Subscriber(&GUI_LayoutBase::onValueChanged, this));
    }
    buttonSave->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_LayoutBase::onButtonClicked, this));
    buttonSave->setVisible(false);

    buildSheet();
    buildTextFrames();
    for (int i = 0; i < 5; ++i)
        addLayoutRow();

    // A release anywhere ends a held frame; the sheet's own release writes it back first.
    CEGUI::Event::Connection release = CEGUI::GlobalEventSet::getSingleton().subscribeEvent(
        CEGUI::Window::EventNamespace + "/" + VORN::guiEventName("CursorActivate"),
        CEGUI::Event::Subscriber(&GUI_LayoutBase::onAnyRelease, this));
    disconnectRelease_ = [release]() mutable { release->disconnect(); };
}

void GUI_LayoutBase::addLayoutRow()
{
    CEGUI::WindowManager* manager = windows();
    if (!manager || !rowTemplate.row || !rowList)
        return;
    LayoutRow row;
    const float h = rowTemplate.row->getPixelSize().d_height;
    row.row = manager->createWindow("centre/ButtonStatic");
    row.row->setHorizontalAlignment(rowTemplate.row->getHorizontalAlignment());
    row.row->setVerticalAlignment(rowTemplate.row->getVerticalAlignment());
    row.row->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, h)));
    row.row->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, float(layoutRows.size()) * h)));
    row.row->setMouseInputPropagationEnabled(true);
    row.row->subscribeEvent(CEGUI::PushButton::EventClicked,
                            CEGUI::Event::Subscriber(&GUI_LayoutBase::onButtonClicked, this));
    static constexpr const char* kTypes[16] = {
        "centre/LabelBlack", "centre/LabelBlack", "centre/Editbox",    "centre/LabelBlack",
        "centre/LabelBlack", "centre/LabelBlack", "centre/Editbox",    "centre/LabelBlack",
        "centre/Editbox",    "centre/LabelBlack", "centre/Editbox",    "centre/LabelBlack",
        "centre/Editbox",    "centre/Checkbox",   "centre/Checkbox",   "centre/ButtonIcon"};
    for (size_t i = 0; i < 16; ++i) {
        CEGUI::Window* from = *rowTemplate.children()[i];
        CEGUI::Window* to = manager->createWindow(kTypes[i], kRowChildNames[i]);
        copyPlacement(from, to);
        const bool label = std::string(kTypes[i]) == "centre/LabelBlack";
        if (label || i == 6 || i >= 13)
            to->setText(from->getText());
        if (i == 13 || i == 14)
            for (const char* p : {"ImageNormal", "ImageSelected"})
                copyProperty(from, to, p);
        if (i == 15)
            for (const char* p : {"Image", "BKNormalColours", "BKHoverColours", "BKPushedColours", "BKPushedOffColours",
                                  "BKDisabledColours"})
                copyProperty(from, to, p);
        to->setMouseInputPropagationEnabled(true);
        row.row->addChild(to);
        *row.children()[i] = to;
    }
    static_cast<CEGUI::Editbox*>(row.editFilePath)->setReadOnly(true);
    static_cast<CEGUI::Editbox*>(row.editScale)->setValidationString("[0-9.]*");
    static_cast<CEGUI::Editbox*>(row.editAxonometricScale)->setValidationString("[0-9]*\\.?[0-9]*");
    static_cast<CEGUI::Editbox*>(row.editWaterElectricScale)->setValidationString("[0-9]*\\.?[0-9]*");
    for (CEGUI::Window* box : {row.editLayoutName, row.editScale, row.editAxonometricScale, row.editWaterElectricScale})
        box->subscribeEvent(CEGUI::Window::EventTextChanged,
                            CEGUI::Event::Subscriber(&GUI_LayoutBase::onValueChanged, this));
    for (CEGUI::Window* box : {row.checkScale, row.checkVertical})
        box->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                            CEGUI::Event::Subscriber(&GUI_LayoutBase::onRowCheckboxToggled, this));
    row.buttonDelete->subscribeEvent(CEGUI::PushButton::EventClicked,
                                     CEGUI::Event::Subscriber(&GUI_LayoutBase::onButtonClicked, this));
    row.row->setVisible(false);
    rowList->addChild(row.row);
    layoutRows.push_back(row);
}

void GUI_LayoutBase::buildSheet()
{
    CEGUI::WindowManager* manager = windows();
    if (!manager)
        return;
    sheetCanvas = manager->createWindow("centre/StaticImage");
    sheetCanvas->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    sheetCanvas->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    sheetCanvas->setHorizontalAlignment(CEGUI::HA_LEFT);
    sheetCanvas->setVerticalAlignment(CEGUI::VA_TOP);
    sheetCanvas->setProperty("BackgroundEnabled", "false");
    sheetCanvas->setProperty("FrameEnabled", "false");
    sheetCanvas->setMouseInputPropagationEnabled(true);
    sheetCanvas->setVisible(false);
    sheetImage = manager->createWindow("centre/StaticImage");
    sheetImage->setHorizontalAlignment(CEGUI::HA_LEFT);
    sheetImage->setVerticalAlignment(CEGUI::VA_TOP);
    sheetImage->setMouseInputPropagationEnabled(true);
    sheetImage->setProperty("FrameColours", "FFFF0000");
    sheetImage->setProperty("BackgroundEnabled", "false");
    sheetImage->setSize(CEGUI::USize(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10)));
    sheetImage->setVisible(false);
    sheetCanvas->addChild(sheetImage);
    VORN::subscribeGuiEvent(sheetCanvas, "CursorActivate",
                            CEGUI::Event::Subscriber(&GUI_LayoutBase::onSheetReleased, this));
    VORN::subscribeGuiEvent(sheetCanvas, "CursorMove", CEGUI::Event::Subscriber(&GUI_LayoutBase::onSheetCursorMove, this));
    for (ViewFrame& frame : viewFrames) {
        frame.rect->keepInside = true;
        sheetImage->addChild(frame.rect->frame);
        frame.rect->frame->setProperty("FrameColours", "FF0000FF");
        frame.rect->frame->setProperty("BackgroundEnabled", "false");
    }
    labelViewFrames();
}

void GUI_LayoutBase::buildTextFrames()
{
    CEGUI::WindowManager* manager = windows();
    if (!manager || !sheetImage)
        return;
    struct Placeholder {
        float w, h, x, y;
    };
    static constexpr Placeholder kPlaces[4] = {{110, 80, 0, 0}, {30, 80, 0, 90}, {55, 80, 0, 180}, {55, 80, 0, 180}};
    for (size_t i = 0; i < textFrames.size(); ++i) {
        TextFrame& text = textFrames[i];
        if (!text.rect)
            text.rect = std::make_unique<Widget_ResizeRect>();
        CEGUI::Window* frame = text.rect->frame;
        text.background = manager->createWindow("centre/Static");
        text.background->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        text.background->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        text.background->setHorizontalAlignment(CEGUI::HA_LEFT);
        text.background->setVerticalAlignment(CEGUI::VA_TOP);
        text.background->setProperty("BackgroundColours", "22FFFFFF");
        text.background->setProperty("HorzFormatting", "CentreAligned");
        text.background->setProperty("VertFormatting", "CentreAligned");
        text.background->setMousePassThroughEnabled(true);
        frame->addChild(text.background);
        text.background->moveToBack();
        text.caption = manager->createWindow("centre/LabelMulti");
        text.caption->setSize(CEGUI::USize(CEGUI::UDim(0, 55), CEGUI::UDim(0, 17)));
        text.caption->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, -17)));
        text.caption->setHorizontalAlignment(CEGUI::HA_LEFT);
        text.caption->setVerticalAlignment(CEGUI::VA_TOP);
        text.caption->setClippedByParent(false);
        text.caption->setText(utf8(kTextFrameCaptions[i]));
        text.caption->setProperty("NormalTextColour", "FF800000");
        text.caption->setMousePassThroughEnabled(true);
        text.background->addChild(text.caption);
        text.rect->keepInside = false;
        sheetImage->addChild(frame);
        frame->setHorizontalAlignment(CEGUI::HA_LEFT);
        frame->setVerticalAlignment(CEGUI::VA_TOP);
        frame->setProperty("FrameColours", "FF00FF00");
        frame->setProperty("BackgroundEnabled", "false");
        text.rect->handles[Widget_ResizeRect::TopLeft]->setVisible(false);
        frame->setSize(CEGUI::USize(CEGUI::UDim(0, kPlaces[i].w), CEGUI::UDim(0, kPlaces[i].h)));
        frame->setPosition(CEGUI::UVector2(CEGUI::UDim(0, kPlaces[i].x), CEGUI::UDim(0, kPlaces[i].y)));
    }
}

void GUI_LayoutBase::addCaptionLabel(Widget_ResizeRect& frame, CEGUI::Window*& labelSlot)
{
    CEGUI::WindowManager* manager = windows();
    if (!manager)
        return;
    CEGUI::Window* label = manager->createWindow("centre/LabelMulti");
    label->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, -20)));
    label->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    label->setProperty("HorzFormatting", "CentreAligned");
    label->setProperty("VertFormatting", "BottomAligned");
    if (CEGUI::FontManager::getSingleton().isDefined("Font_medium"))
        label->setFont("Font_medium");
    // Presses and drags go to the frame under the text.
    label->setMousePassThroughEnabled(true);
    frame.frame->addChild(label);
    label->moveToBack();
    labelSlot = label;
}

void GUI_LayoutBase::addViewCaption(ViewFrame& frame, CEGUI::Window*& captionSlot)
{
    CEGUI::WindowManager* manager = windows();
    if (!manager)
        return;
    addCaptionLabel(*frame.rect, captionSlot);
    for (CEGUI::Window*& guide : frame.guides) {
        guide = manager->createWindow("centre/StaticImage");
        guide->setProperty("BackgroundEnabled", "true");
        guide->setProperty("FrameEnabled", "true");
        guide->setProperty("BackgroundColours", "FF00FF00");
        guide->setProperty("FrameColours", "FF00FF00");
        guide->setClippedByParent(false);
        guide->setSize(CEGUI::USize(CEGUI::UDim(0, 1), CEGUI::UDim(0, 1)));
        guide->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        guide->setHorizontalAlignment(CEGUI::HA_LEFT);
        guide->setVerticalAlignment(CEGUI::VA_TOP);
        guide->setMousePassThroughEnabled(true);
        guide->setVisible(false);
        frame.rect->frame->addChild(guide);
    }
    frame.rect->pressHandler = [this](const CEGUI::EventArgs& args) { onFramePressed(args); };
    frame.rect->dragHandler = [this](const CEGUI::EventArgs&) { snapFrame(); };
}

CEGUI::Window* GUI_LayoutBase::createOptionCheckbox() const
{
    CEGUI::WindowManager* manager = windows();
    if (!manager)
        return nullptr;
    CEGUI::Window* box = manager->createWindow("centre/CheckboxMulti");
    if (optionTemplate) {
        box->setSize(optionTemplate->getSize());
        box->setHorizontalAlignment(optionTemplate->getHorizontalAlignment());
        box->setVerticalAlignment(optionTemplate->getVerticalAlignment());
        for (const char* p : {"HorzImage", "ImageNormal", "ImageSelected", "NormalSelectBKColour",
                              "NormalSelectTextColour", "NormalTextColour"})
            copyProperty(optionTemplate, box, p);
    }
    return box;
}

// ---- visibility, undo and size ---------------------------------------------------------------------

void GUI_LayoutBase::setVisible(bool show)
{
    if (sheetCanvas)
        sheetCanvas->setVisible(show);
    UndoStack* undo = UndoStack::getSingletonPtr();
    if (show) {
        if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
            main->beginPanelInteraction(kInteractionMode);
            main->updateMouseCursor();
        }
        if (rootWindow())
            rootWindow()->setAlwaysOnTop(true);
        if (rowList)
            rowList->layoutChildren();
        {
            restoreUpdatingFlag scope(updating);
            if (currentLayout == -1)
                refreshSheet();
            else
                selectLayout(currentLayout);
            if (LayoutManager* layouts = LayoutManager::getSingletonPtr()) {
                char text[32];
                std::snprintf(text, sizeof text, "%.1f", double(layouts->tableTextHeight * 1000.0f));
                setText(textHeightBox, text);
            }
        }
        if (undo)
            undo->useSecondList();
    } else if (visible) {
        cancelFrameDrag();
        if (undo && undo->secondListActive()) {
            undo->clearSecondList();
            undo->useMainList();
        }
    }
    GUI_Base::setVisible(show);
}

void GUI_LayoutBase::leaveMode()
{
    cancelFrameDrag();
    GUI_Base::leaveMode();
}

void GUI_LayoutBase::refresh()
{
    if (!isVisible())
        return;
    restoreUpdatingFlag scope(updating);
    forEachChild([](GUI_Base& child) { child.refresh(); });
}

void GUI_LayoutBase::onUndoChanged(UndoBase* record)
{
    if (!isVisible())
        return;
    restoreUpdatingFlag scope(updating);
    const int size = static_cast<int>(layouts().size());
    if (currentLayout < 0 || size == 0) {
        refreshSheet();
    } else {
        currentLayout = layoutsheet::currentAfterUndo(currentLayout, size);
        selectLayout(currentLayout);
    }
    if (rowList)
        rowList->layoutChildren();
    forEachChild([record](GUI_Base& child) { child.onUndoChanged(record); });
}

void GUI_LayoutBase::onResized(uint32_t w, uint32_t h)
{
    if (!isVisible())
        return;
    restoreUpdatingFlag scope(updating);
    if (rowList)
        rowList->layoutChildren();
    GUI_Base::onResized(w, h);
}

void GUI_LayoutBase::applyTextFrame(const LayoutRect& before, const LayoutRect& after, UndoBase*& group,
                                    LayoutSet_Base& set, int textFrame)
{
    (void)before, (void)after, (void)group, (void)set, (void)textFrame;
}

// ---- layouts ---------------------------------------------------------------------------------------

std::vector<std::shared_ptr<LayoutSet_Base>> GUI_LayoutBase::layoutsOfKind(int kind)
{
    LayoutManager* manager = LayoutManager::getSingletonPtr();
    if (!manager || kind < 0 || kind > 4)
        return {};
    return manager->setList(kind);
}

std::shared_ptr<LayoutSet_Base> GUI_LayoutBase::currentSet() const
{
    const auto list = layouts();
    if (currentLayout < 0 || currentLayout >= static_cast<int>(list.size()))
        return nullptr;
    return list[static_cast<size_t>(currentLayout)];
}

LayoutRect GUI_LayoutBase::currentSheet() const
{
    const auto set = currentSet();
    return set ? set->sheetRect : LayoutRect();
}

int GUI_LayoutBase::rowOf(const CEGUI::Window* window) const
{
    for (size_t i = 0; i < layoutRows.size(); ++i)
        if (window && isWithin(window, layoutRows[i].row))
            return static_cast<int>(i);
    return -1;
}

void GUI_LayoutBase::refreshSheet()
{
    // Filling the rows changes their boxes: no handler may take that for the user's typing.
    restoreUpdatingFlag scope(updating);
    const auto list = layouts();
    if (paperSizeBox) {
        paperSizeBox->setEnabled(list.empty());
        const int paper = LayoutManager::getSingletonPtr() ? LayoutManager::getSingleton().defaultPaper : 1;
        for (size_t i = 0; i < 3 && i < paperSizeBox->getItemCount(); ++i)
            paperSizeBox->setItemSelectState(i, static_cast<int>(i) == paper);
        if (paper >= 0 && paper < 3 && static_cast<size_t>(paper) < paperSizeBox->getItemCount())
            paperSizeBox->setText(paperSizeBox->getListboxItemFromIndex(static_cast<size_t>(paper))->getText());
    }
    if (sheetCanvas)
        sheetCanvas->setVisible(!list.empty() && visible);
    if (list.empty() && backgroundDrawing) {
        // The listener keeps the drawing's items for the next time it is chosen.
        backgroundDrawing->setVisible(false);
        backgroundDrawing = nullptr;
    }
    refreshOptions();
    while (layoutRows.size() < list.size() && rowTemplate.row)
        addLayoutRow();
    for (size_t i = 0; i < layoutRows.size(); ++i) {
        if (i < list.size())
            fillLayoutRow(layoutRows[i], *list[i], static_cast<int>(i));
        else
            setShown(layoutRows[i].row, false);
    }
}

void GUI_LayoutBase::fillLayoutRow(LayoutRow& row, LayoutSet_Base& set, int index)
{
    setShown(row.row, true);
    row.backgroundPath = set.frameName;
    setText(row.labelLayout, "排版-" + std::to_string(index + 1));
    setText(row.editLayoutName, set.name);
    std::string shown = set.frameName;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    setText(row.editFilePath, shown);
    const std::string stem = std::filesystem::path(shown).stem().string();
    if (!stem.empty())
        setText(row.labelFileName, "文件名称：" + stem);
    setText(row.editScale, plainNumber(set.scale));
    setToggleSelected(row.checkScale, set.optionFlag);
    if (!layoutsheet::keepsTypedFraction(textOf(row.editAxonometricScale)))
        setText(row.editAxonometricScale, plainNumber(set.axonometricScale));
    const bool slab = getMemberKind() == 0;
    for (CEGUI::Window* w : {row.labelWaterElectricScale, row.editWaterElectricScale, row.checkVertical})
        setShown(w, slab);
    if (slab) {
        if (!layoutsheet::keepsTypedFraction(textOf(row.editWaterElectricScale)))
            setText(row.editWaterElectricScale, plainNumber(set.embedViewScale));
        setToggleSelected(row.checkVertical, set.vertical);
    }
    setText(row.labelSpecific, layoutsheet::paperFormatLabel(set.sheetRect, set.scale));
    if (row.row)
        row.row->setProperty("BackgroundColours", kRowColour);
    const bool current = index == currentLayout;
    for (CEGUI::Window* w : row.inputs())
        setEnabled(w, current);
    if (current) {
        if (row.row)
            row.row->setProperty("BackgroundColours", kCurrentRowColour);
        placeCurrentLayout(row, set);
    }
}

layoutsheet::FrameRelative GUI_LayoutBase::placeFrame(const LayoutRect& rect, Widget_ResizeRect& frame)
{
    const layoutsheet::FrameRelative f = layoutsheet::relativeFrame(currentSheet(), rect);
    if (frame.frame) {
        frame.frame->setSize(CEGUI::USize(CEGUI::UDim(f.width, 0), CEGUI::UDim(f.height, 0)));
        frame.frame->setPosition(CEGUI::UVector2(CEGUI::UDim(f.x, 0), CEGUI::UDim(f.y, 0)));
    }
    return f;
}

LayoutRect GUI_LayoutBase::frameRect(const Widget_ResizeRect& frame) const
{
    layoutsheet::FrameRelative f;
    if (frame.frame) {
        const CEGUI::Sizef parent =
            frame.frame->getParent() ? frame.frame->getParent()->getPixelSize() : CEGUI::Sizef(1, 1);
        const auto part = [](const CEGUI::UDim& d, float extent) { return d.d_scale + (extent > 0 ? d.d_offset / extent : 0); };
        f.width = part(frame.frame->getWidth(), parent.d_width);
        f.height = part(frame.frame->getHeight(), parent.d_height);
        f.x = part(frame.frame->getXPosition(), parent.d_width);
        f.y = part(frame.frame->getYPosition(), parent.d_height);
    }
    return layoutsheet::rectFromRelative(currentSheet(), f);
}

void GUI_LayoutBase::placeCurrentLayout(LayoutRow& row, LayoutSet_Base& set)
{
    const LayoutRect sheet = set.sheetRect;
    for (size_t i = 0; i < viewFrames.size(); ++i) {
        const int view = static_cast<int>(i);
        const DrawAreaSet area = set.getDrawArea(view);
        const layoutsheet::FrameRelative f = placeFrame(area.rect, *viewFrames[i].rect);
        decorateViewFrame(row, set, view, f.width, f.height, f.x, f.y);
        if (view == tableViewIndex) {
            const layoutsheet::FrameRelative t = layoutsheet::tableFrame(sheet, area.rect, set.tableTextFactor);
            if (CEGUI::Window* frame = viewFrames[i].rect->frame) {
                frame->setWidth(CEGUI::UDim(t.width, 0));
                frame->setXPosition(CEGUI::UDim(t.x, 0));
            }
            const float height = LayoutManager::getSingletonPtr() ? LayoutManager::getSingleton().tableTextHeight
                                                                  : kDefaultTableTextHeight;
            setText(tableTextLabel, layoutsheet::tableTextCaption(set.tableTextFactor, height));
        }
    }
    for (int i = 0; i < kTextFrameCount; ++i)
        if (const TextAreaSet* text = layoutsheet::textArea(set, i); text && textFrames[size_t(i)].rect)
            placeFrame(text->rect, *textFrames[size_t(i)].rect);
}

bool GUI_LayoutBase::loadBackground(int index)
{
    backgroundDrawing = nullptr;
    const bool wall = getMemberKind() == 3;
    const auto list = layouts();
    if (index >= 0 && index < static_cast<int>(list.size())) {
        LayoutSet_Base& set = *list[static_cast<size_t>(index)];
        const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
        const auto found =
            layoutsheet::findBackgroundFile(set.frameName, graphics ? graphics->projectPath : "", layoutFilePath);
        if (!found) {
            consolePrint(layoutsheet::kBackgroundMissing, kConsoleError, kConsoleBlack);
            if (static_cast<size_t>(index) < layoutRows.size())
                for (CEGUI::Window* w : layoutRows[static_cast<size_t>(index)].inputs())
                    setEnabled(w, false);
            return false;
        }
        set.frameName = *found;
        if (changingSelectionListener)
            backgroundDrawing = changingSelectionListener->loadReferenceDrawing(&set.frameName, wall);
        return true;
    }
    if (index == -1) {
        if (changingSelectionListener)
            backgroundDrawing = changingSelectionListener->loadReferenceDrawing(nullptr, wall);
        return true;
    }
    return true;
}

bool GUI_LayoutBase::selectLayout(int index)
{
    const int kind = getMemberKind();
    const auto failure = [&] {
        if (!layouts().empty() && currentLayout != -1)
            loadBackground(currentLayout);
        refreshSheet();
        return false;
    };
    if (!loadBackground(index))
        return failure();
    if (!backgroundDrawing)
        return true;
    const VORN::Aabb box = backgroundDrawing->boundingBox();
    float extentX = 0, extentZ = 0;
    if (!box.isNull()) {
        extentX = box.getMaximum().x - box.getMinimum().x;
        extentZ = box.getMaximum().z - box.getMinimum().z;
    }
    const layoutsheet::BackgroundCheck check = layoutsheet::checkBackground(box.isNull(), extentX, extentZ);
    if (check != layoutsheet::BackgroundCheck::Accepted) {
        consolePrint(layoutsheet::backgroundMessage(check), kConsoleError, kConsoleBlack);
        return failure();
    }
    currentLayout = index;
    if (index == -1) {
        LayoutManager* manager = LayoutManager::getSingletonPtr();
        if (!manager)
            return failure();
        UndoBase* group = nullptr;
        manager->recordListUndo(group, listUndoCode(kind));
        const float scale = layoutsheet::newLayoutScale(kind);
        const LayoutRect sheet(box.getMinimum().x, box.getMaximum().z, box.getMaximum().x, box.getMinimum().z);
        const auto set = manager->createUniqueSet(sheet, kind, scale);
        if (!set)
            return failure();
        set->frameName = backgroundDrawing->sourcePath;
        currentLayout = static_cast<int>(layouts().size()) - 1;
        while (layoutRows.size() < layouts().size() && rowTemplate.row)
            addLayoutRow();
        if (layoutsheet::newLayoutAxonometricOne(kind))
            set->axonometricScale = 1.0f;
    }
    const auto set = currentSet();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (main && set) {
        if (RenderPackage* package = main->currentPackage())
            package->zoomToBox(box);
        main->showViewOverlay(true);
        const LayoutRect view(main->overlayRect[0], main->overlayRect[1], main->overlayRect[2], main->overlayRect[3]);
        const layoutsheet::FrameRelative f = layoutsheet::sheetOverView(set->sheetRect, set->scale, view);
        if (sheetImage) {
            sheetImage->setSize(CEGUI::USize(CEGUI::UDim(f.width, 0), CEGUI::UDim(f.height, 0)));
            sheetImage->setPosition(CEGUI::UVector2(CEGUI::UDim(f.x, 0), CEGUI::UDim(f.y, 0)));
            sheetImage->setVisible(true);
        }
    }
    refreshSheet();
    return true;
}

void GUI_LayoutBase::deleteLayout(int index)
{
    if (index < 0 || index >= static_cast<int>(layoutRows.size()))
        return;
    LayoutManager* manager = LayoutManager::getSingletonPtr();
    const int kind = getMemberKind();
    if (!manager || index >= static_cast<int>(layouts().size()))
        return;
    UndoBase* group = nullptr;
    manager->recordListUndo(group, listUndoCode(kind));
    manager->recordListUndo(group, 3);
    auto getter = [this] { return getCurrentLayout(); };
    auto setter = [this](const int& value) { setCurrentLayout(value); };
    if (group)
        group->addChild(ModifyUndo2<int>::make(getter, setter, currentLayout));
    else
        group = ModifyUndo2<int>::create(getter, setter, currentLayout, nullptr, true);
    manager->removeSet(index, kind);
    const int remaining = static_cast<int>(layouts().size());
    const layoutsheet::CurrentAfterDelete next = layoutsheet::currentAfterDelete(index, currentLayout, remaining);
    currentLayout = next.current;
    if (next.reselect)
        selectLayout(currentLayout);
    else
        refreshSheet();
    if (rowList)
        rowList->layoutChildren();
}

void GUI_LayoutBase::importLayoutProject()
{
    std::string path;
    if (!showFileDialog(std::string("*.Layout\0*.Layout;\0\0", 20), path, false, nullptr))
        return;
    layoutFilePath = path;
    if (path.empty())
        return;
    LayoutManager* manager = LayoutManager::getSingletonPtr();
    if (!manager)
        return;
    const int kind = getMemberKind();
    const size_t before = layouts().size();
    if (!manager->loadFile(path, false, true)) {
        consolePrint("布局载入失败", kConsoleHint, kConsoleBlack);
        return;
    }
    if (!layouts().empty()) {
        if (currentLayout == -1)
            currentLayout = 0;
        if (!selectLayout(currentLayout)) {
            consolePrint("布局载入失败", kConsoleHint, kConsoleBlack);
            while (layouts().size() > before)
                manager->removeSet(static_cast<int>(layouts().size()) - 1, kind);
            currentLayout = layoutsheet::currentAfterUndo(currentLayout, static_cast<int>(layouts().size()));
            if (layouts().empty())
                currentLayout = -1;
            refreshSheet();
            return;
        }
    }
    consolePrint("布局载入成功", kConsoleHint, kConsoleBlack);
}

void GUI_LayoutBase::saveLayoutProjectAs()
{
    std::string path;
    for (;;) {
        if (!showFileDialog(std::string("Layout Project(*.layout)\0*.layout\0\0", 35), path, true, nullptr,
                            {"保存布局", {}}))
            return;
        path = layoutsheet::layoutProjectPath(path);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            break;
        os::MessageBoxRequest question;
        question.text = "该文件已经存在，确定要覆盖？";
        question.caption = "警告";
        question.buttons = os::MessageBoxButtons::OkCancel;
        question.icon = os::MessageBoxIcon::Question;
        if (os::showMessageBox(question) == os::MessageBoxAnswer::Ok)
            break;
    }
    LayoutManager* manager = LayoutManager::getSingletonPtr();
    if (manager && manager->saveFile(path)) {
        consolePrint("布局保存成功", kConsoleHint, kConsoleBlack);
        layoutFilePath = path;
    } else {
        consolePrint("布局保存失败", kConsoleHint, kConsoleBlack);
    }
}

// ---- handlers of the list ----------------------------------------------------------------------

bool GUI_LayoutBase::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* source = sourceOf(args);
    AppWindow* app = AppWindow::getSingletonPtr();
    for (size_t i = 0; i < layoutRows.size(); ++i) {
        if (source == layoutRows[i].buttonDelete) {
            deleteLayout(static_cast<int>(i));
            return true;
        }
        if (source == layoutRows[i].row) {
            if (static_cast<int>(i) != currentLayout && static_cast<int>(i) < static_cast<int>(layouts().size())) {
                selectLayout(static_cast<int>(i));
                refreshSheet();
            }
            return true;
        }
    }
    if (source == buttonExit) {
        cancelFrameDrag();
        if (changingSelectionListener)
            changingSelectionListener->leaveEditor();
        GUI_Main* main = GUI_Main::getSingletonPtr();
        GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
        if (main && main->layoutManager && main->layoutManager->savedViewState && graphics)
            graphics->restoreViewState(*main->layoutManager->savedViewState);
    } else if (source == buttonAddLayout) {
        selectLayout(-1);
        if (rowList) {
            rowList->layoutChildren();
            if (auto* bar = dynamic_cast<CEGUI::Scrollbar*>(rowList->scrollbar))
                bar->setScrollPosition(bar->getDocumentSize());
        }
        if (app)
            app->resyncMouse();
    } else if (source == buttonImport) {
        importLayoutProject();
        if (app)
            app->resyncMouse();
    } else if (source == buttonSaveAs) {
        saveLayoutProjectAs();
        if (app)
            app->resyncMouse();
    }
    return true;
}

bool GUI_LayoutBase::onValueChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* source = sourceOf(args);
    const auto list = layouts();
    const SheetKindTable* table = kindTable();
    LayoutManager* manager = LayoutManager::getSingletonPtr();
    for (size_t i = 0; i < list.size() && i < layoutRows.size(); ++i) {
        LayoutRow& row = layoutRows[i];
        LayoutSet_Base& set = *list[i];
        if (source == row.editScale) {
            if (SheetKindTable::applyDrawingScale(set, textOf(source)))
                refreshSheet();
            return true;
        }
        if (source == textHeightBox) {
            // Millimetres in the box, metres in the manager; a text that is no height is left.
            const auto height = layoutsheet::drawingScaleFromText(textOf(source));
            if (height && manager) {
                manager->setTableTextHeight(*height / 1000.0f);
                refreshSheet();
            }
            return true;
        }
        if (source == row.editLayoutName) {
            const std::string name = textOf(source);
            if (layoutsheet::renameAccepted(list, i, name))
                set.name = name;
            return true;
        }
        if (source == row.editAxonometricScale && table) {
            UndoBase* group = nullptr;
            if (table->applyAxonometricScale(set, textOf(source), group))
                refreshSheet();
            return true;
        }
        if (source == row.editWaterElectricScale && table) {
            UndoBase* group = nullptr;
            if (table->applyServiceScale(set, textOf(source), group))
                refreshSheet();
            return true;
        }
    }
    return true;
}

bool GUI_LayoutBase::onRowCheckboxToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* source = sourceOf(args);
    const auto list = layouts();
    for (size_t i = 0; i < list.size() && i < layoutRows.size(); ++i) {
        if (source == layoutRows[i].checkScale) {
            if (const auto set = currentSet())
                set->optionFlag = isToggleSelected(source);
            return true;
        }
        if (source == layoutRows[i].checkVertical && static_cast<int>(i) == currentLayout) {
            UndoBase* group = nullptr;
            SheetKindTable::applyVertical(*list[i], isToggleSelected(source), group);
            refreshSheet();
            return true;
        }
    }
    return true;
}

bool GUI_LayoutBase::onPaperSizeAccepted(const CEGUI::EventArgs& args)
{
    (void)args;
    if (updating || !paperSizeBox)
        return true;
    restoreUpdatingFlag scope(updating);
    if (CEGUI::ListboxItem* item = paperSizeBox->getSelectedItem())
        if (LayoutManager* manager = LayoutManager::getSingletonPtr())
            manager->defaultPaper = static_cast<int32_t>(paperSizeBox->getItemIndex(item));
    return true;
}

// ---- the sheet ---------------------------------------------------------------------------------

void GUI_LayoutBase::onFramePressed(const CEGUI::EventArgs& args)
{
    const auto& mouse = mouseArgs(args);
    if (mouse.button != CEGUI::LeftButton || !sheetImage)
        return;
    undoBusy.set();
    const CEGUI::Sizef sheet = sheetImage->getPixelSize();
    for (ViewFrame& frame : viewFrames) {
        Widget_ResizeRect& r = *frame.rect;
        bool pressed = r.moving || r.resizing;
        for (CEGUI::Window* handle : r.handles)
            pressed = pressed || mouse.window == handle;
        pressed = pressed || mouse.window == r.frame;
        if (pressed || !frame.guides[0] || !frame.guides[1])
            continue;
        const float left = r.frame->getXPosition().d_scale * sheet.d_width + r.frame->getXPosition().d_offset;
        const float top = r.frame->getYPosition().d_scale * sheet.d_height + r.frame->getYPosition().d_offset;
        frame.guides[0]->setSize(CEGUI::USize(CEGUI::UDim(0, 1), CEGUI::UDim(0, sheet.d_height)));
        frame.guides[0]->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, -top)));
        frame.guides[1]->setSize(CEGUI::USize(CEGUI::UDim(0, sheet.d_width), CEGUI::UDim(0, 1)));
        frame.guides[1]->setPosition(CEGUI::UVector2(CEGUI::UDim(0, -left), CEGUI::UDim(0, 0)));
        frame.guides[0]->setVisible(true);
        frame.guides[1]->setVisible(true);
    }
}

void GUI_LayoutBase::snapFrame()
{
    if (!sheetImage)
        return;
    size_t active = viewFrames.size();
    for (size_t i = 0; i < viewFrames.size() && active == viewFrames.size(); ++i)
        if (viewFrames[i].rect->moving || viewFrames[i].rect->resizing)
            active = i;
    if (active == viewFrames.size())
        return;
    const CEGUI::Sizef sheet = sheetImage->getPixelSize();
    if (sheet.d_width <= 0 || sheet.d_height <= 0)
        return;
    std::vector<layoutsheet::PixelPoint> corners;
    corners.reserve(viewFrames.size());
    for (const ViewFrame& frame : viewFrames) {
        const CEGUI::Window* w = frame.rect->frame;
        corners.push_back({w->getXPosition().d_scale * sheet.d_width + w->getXPosition().d_offset,
                           w->getYPosition().d_scale * sheet.d_height + w->getYPosition().d_offset});
    }
    const auto snapped = layoutsheet::snapFramePosition(active, corners);
    if (!snapped)
        return;
    CEGUI::Window* w = viewFrames[active].rect->frame;
    w->setPosition(CEGUI::UVector2(CEGUI::UDim(snapped->x / sheet.d_width, 0), CEGUI::UDim(snapped->y / sheet.d_height, 0)));
}

bool GUI_LayoutBase::onSheetCursorMove(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    for (ViewFrame& frame : viewFrames)
        frame.rect->dragTo(args);
    for (TextFrame& text : textFrames)
        if (text.rect)
            text.rect->dragTo(args);
    return true;
}

void GUI_LayoutBase::cancelFrameDrag()
{
    for (ViewFrame& frame : viewFrames) {
        Widget_ResizeRect& r = *frame.rect;
        for (int i = 0; i < 8; ++i) {
            if (r.handles[i])
                r.handles[i]->setProperty("FrameColours", "FFFFFF00");
            r.handlePressed[i] = false;
        }
        r.moving = r.resizing = r.movedThisMove = r.resizedThisMove = false;
        for (CEGUI::Window* guide : frame.guides)
            setShown(guide, false);
    }
    for (TextFrame& text : textFrames) {
        if (!text.rect)
            continue;
        for (int i = 0; i < 8; ++i) {
            if (text.rect->handles[i])
                text.rect->handles[i]->setProperty("FrameColours", "FFFFFF00");
            text.rect->handlePressed[i] = false;
        }
        text.rect->moving = text.rect->resizing = text.rect->movedThisMove = text.rect->resizedThisMove = false;
    }
    undoBusy.clear();
}

bool GUI_LayoutBase::onAnyRelease(const CEGUI::EventArgs& args)
{
    // Releases over the sheet are the sheet's own (they write the frame back).
    const CEGUI::Window* window = sourceOf(args);
    if (!undoBusy.held() || (sheetCanvas && isWithin(window, sheetCanvas)))
        return false;
    if (mouseArgs(args).button == CEGUI::LeftButton)
        cancelFrameDrag();
    return false;
}

bool GUI_LayoutBase::onSheetReleased(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    // Whatever happens below, the undo stack is usable again after a release.
    struct ClearBusy {
        layoutsheet::UndoBusyMark& mark;
        bool left;
        ~ClearBusy()
        {
            if (left)
                mark.clear();
        }
    } clearBusy{undoBusy, mouseArgs(args).button == CEGUI::LeftButton};
    restoreUpdatingFlag scope(updating);
    const auto set = currentSet();
    if (!set) {
        cancelFrameDrag();
        return true;
    }
    UndoBase* group = nullptr;
    bool written = false;
    for (size_t i = 0; i < viewFrames.size(); ++i) {
        Widget_ResizeRect& r = *viewFrames[i].rect;
        r.endDrag(args);
        if (!written && (r.movedThisMove || r.resizedThisMove)) {
            DrawAreaSet area = set->getDrawArea(static_cast<int>(i));
            area.rect = frameRect(r);
            applyViewFrame(area, group, *set, static_cast<int>(i));
            written = true;
        }
    }
    for (ViewFrame& frame : viewFrames)
        for (CEGUI::Window* guide : frame.guides)
            setShown(guide, false);
    if (written) {
        for (TextFrame& text : textFrames)
            if (text.rect)
                text.rect->endDrag(args);
    } else {
        for (int i = 0; i < kTextFrameCount; ++i) {
            Widget_ResizeRect* r = textFrames[size_t(i)].rect.get();
            if (!r)
                continue;
            r->endDrag(args);
            if (written || !(r->movedThisMove || r->resizedThisMove))
                continue;
            TextAreaSet* text = layoutsheet::textArea(*set, i);
            if (!text)
                continue;
            const LayoutRect before = text->rect;
            const LayoutRect after = frameRect(*r);
            set->recordUndo(group, layoutsheet::textAreaUndoCode(i));
            text->rect = after;
            if (set->getKind() != 0)
                applyTextFrame(before, after, group, *set, i);
            written = true;
        }
    }
    if (mouseArgs(args).button == CEGUI::LeftButton) {
        for (ViewFrame& frame : viewFrames)
            frame.rect->movedThisMove = frame.rect->resizedThisMove = false;
        for (TextFrame& text : textFrames)
            if (text.rect)
                text.rect->movedThisMove = text.rect->resizedThisMove = false;
    }
    if (written)
        refreshSheet();
    return true;
}

// ---- table-driven helpers for the kind editors -----------------------------------------------------

const SheetKindTable* GUI_LayoutBase::kindTable() const { return SheetKindTable::of(getMemberKind()); }

void GUI_LayoutBase::createKindPanelFromTable()
{
    const SheetKindTable* table = kindTable();
    CEGUI::WindowManager* manager = windows();
    if (!table || !manager)
        return;
    if (foldWindow)
        foldWindow->setTitle(table->foldTitle);
    if (CEGUI::Window* top = loadLayoutTopWith(kLayout, {table->kindPanel})) {
        if (top->isChild(table->kindPanel)) {
            kindPanel = top->getChild(table->kindPanel);
            top->removeChild(kindPanel);
        }
        manager->destroyWindow(top);
    }
    tableViewIndex = table->tableViewIndex;
    const uint8_t* switches = table->switches();
    optionCheckboxes.resize(table->optionCount());
    for (size_t i = 0; i < table->optionCount(); ++i) {
        CEGUI::Window* box = createOptionCheckbox();
        box->setText(utf8(table->optionName(i)));
        setToggleSelected(box, switches && switches[i] != 0);
        box->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                            CEGUI::Event::Subscriber(&GUI_LayoutBase::onOptionToggled, this));
        optionCheckboxes[i] = box;
        if (optionList && optionList->content) {
            if (box->getParent())
                box->getParent()->removeChild(box);
            resetMaxSizeAndPropagateInput(box);
            optionList->content->addChild(box);
        }
    }
    if (optionList)
        optionList->layoutChildren();
}

void GUI_LayoutBase::labelViewFramesFromTable()
{
    const SheetKindTable* table = kindTable();
    if (!table)
        return;
    for (size_t i = 0; i < viewFrames.size(); ++i) {
        ViewFrame& frame = viewFrames[i];
        if (static_cast<int>(i) == table->tableTextView) {
            addCaptionLabel(*frame.rect, tableTextLabel);
            if (tableTextLabel) {
                tableTextLabel->setText(utf8("表格文字高度：\r\n"));
                tableTextLabel->setProperty("VertFormatting", "CentreAligned");
            }
        }
        addViewCaption(frame, frame.caption);
        if (i < table->views.size()) {
            setText(frame.caption, table->views[i].caption);
            using H = SheetKindTable::Handles;
            static constexpr int kWidthOnlyHidden[6] = {0, 1, 2, 3, 5, 7};
            static constexpr int kHeightOnlyHidden[6] = {0, 1, 2, 3, 4, 6};
            switch (table->views[i].handles) {
            case H::WidthOnly:
                for (int h : kWidthOnlyHidden)
                    frame.rect->handles[h]->setVisible(false);
                break;
            case H::HeightOnly:
                for (int h : kHeightOnlyHidden)
                    frame.rect->handles[h]->setVisible(false);
                break;
            case H::Fixed:
                for (CEGUI::Window* h : frame.rect->handles)
                    h->setVisible(false);
                break;
            case H::All:
                break;
            }
        }
    }
}

void GUI_LayoutBase::applyOptionVisibility(const uint8_t* switches)
{
    const SheetKindTable* table = kindTable();
    if (!table || !switches)
        return;
    const SheetKindTable::Visibility v = table->visibility(switches);
    for (size_t i = 0; i < viewFrames.size() && i < v.views.size(); ++i)
        if (v.views[i])
            setShown(viewFrames[i].rect->frame, *v.views[i]);
    for (int i = 0; i < kTextFrameCount; ++i)
        if (textFrames[size_t(i)].rect)
            setShown(textFrames[size_t(i)].rect->frame, v.textFrames[i]);
}

void GUI_LayoutBase::refreshOptionsFromTable()
{
    const SheetKindTable* table = kindTable();
    if (!table)
        return;
    restoreUpdatingFlag scope(updating);
    const uint8_t* switches = table->switches();
    for (size_t i = 0; i < optionCheckboxes.size() && i < table->optionCount(); ++i)
        setToggleSelected(optionCheckboxes[i], switches[i] != 0);
    applyOptionVisibility(switches);
}

bool GUI_LayoutBase::optionToggledFromTable(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const SheetKindTable* table = kindTable();
    if (!table)
        return true;
    CEGUI::Window* source = sourceOf(args);
    uint8_t* switches = table->switches();
    for (size_t i = 0; i < optionCheckboxes.size() && i < table->optionCount(); ++i)
        if (optionCheckboxes[i] == source)
            switches[i] = isToggleSelected(source) ? 1 : 0;
    applyOptionVisibility(switches);
    return true;
}

void GUI_LayoutBase::applyViewFrameFromTable(const DrawAreaSet& area, UndoBase*& group, LayoutSet_Base& set, int view)
{
    if (const SheetKindTable* table = kindTable())
        layoutsheet::applyViewFrame(set, area, view, table->links, group);
}

void GUI_LayoutBase::applyTextFrameFromTable(const LayoutRect& before, const LayoutRect& after, UndoBase*& group,
                                             LayoutSet_Base& set, int textFrame)
{
    if (const SheetKindTable* table = kindTable())
        layoutsheet::applyTextFrame(set, before, after, textFrame, table->links, group);
}

}  // namespace zel
