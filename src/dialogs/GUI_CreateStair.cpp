#include "dialogs/GUI_CreateStair.h"

#include <CEGUI/CEGUI.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/CollisionManager3.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "stair/Stair.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/TreeView_Container.h"
#include "ui/Widget_AutoScroll.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

constexpr const char* kLeaveQuestion =
    "已经创建了楼梯，但是还没有放置到楼层，如果退出，将删除已经创建的楼梯，是否继续？";

constexpr const char* kButtons[] = {"mImportDwg",      "mCenterViewDwg",   "mCreateStari",
                                    "mAlignPosition",  "mClearAsign",      "mAsign_LevelZero",
                                    "mAsign_StairWall", "mAsign_TopBottomPlatform", "mAsign_Step",
                                    "mApplyStepParm"};
constexpr const char* kEdits[] = {"mFloorHeight", "mStairWidth", "mFloorCount"};
constexpr const char* kOptions[] = {"mFloorCountFrom_0",    "mFloorCountFrom_1", "mWichFlightAtFront_0",
                                    "mWichFlightAtFront_1", "mFlightCount_0",    "mFlightCount_1",
                                    "mFlightCount_2"};

void setStairWindowText(CEGUI::Window* window, const std::string& text)
{
    if (window)
        window->setText(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

std::string stairWindowText(const CEGUI::Window* window)
{
    return window ? std::string(window->getText().c_str()) : std::string();
}

bool isStairWindow(const CEGUI::Window* window, const char* name)
{
    return window && window->getName() == name;
}

GUI_Main* stairMainWindow()
{
    return GUI_Main::getSingletonPtr();
}

}  // namespace

void GUI_CreateStair::SectionStorey::releaseStair()
{
    stair.reset();
}

GUI_CreateStair::GUI_CreateStair()
{
    caption = kTitle;
    windowTitle = kTitle;
    CEGUI::Window* root = loadDialogLayoutRoot(kLayout, "CreateStair");
    if (!root)
        return;
    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);
    setRootWindow(root);

    for (const char* name : kButtons)
        if (CEGUI::Window* button = child(name))
            button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_CreateStair::onButtonClicked, this));
    // The edits' validation strings ("[0-9]*", the riser "[0-9.]*") come with the layout.
    for (const char* name : kEdits)
        if (CEGUI::Window* edit = child(name)) {
            edit->subscribeEvent(CEGUI::Window::EventActivated,
                                 CEGUI::Event::Subscriber(&GUI_Base::rememberActivatedText, static_cast<GUI_Base*>(this)));
            edit->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                 CEGUI::Event::Subscriber(&GUI_CreateStair::onEditAccepted, this));
            edit->subscribeEvent(CEGUI::Window::EventDeactivated,
                                 CEGUI::Event::Subscriber(&GUI_CreateStair::onEditAccepted, this));
        }
    for (const char* name : kOptions)
        if (CEGUI::Window* option = child(name))
            option->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_CreateStair::onOptionSelected, this));

    // The storey list fills the inner frame of the list frame.
    storeyList = std::make_unique<TreeView_Container>();
    if (CEGUI::Window* outer = root->getChild("mFloorListFrame")) {
        CEGUI::Window* inner = outer->isChild("mFloorListFrame") ? outer->getChild("mFloorListFrame") : outer;
        storeyList->attachTo(inner);
    }
    storeyList->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                               [this](TreeView_Container&) { onStoreySelected(); });
    storeyList->subscribeEvent(TreeView_Container::EventBeforeItemSelectionStateChanged,
                               [this](TreeView_Container&) { onStoreyLeaving(); });

    // The storey settings scroll inside their host frame.
    if (CEGUI::Window* host = child("mFloorLayerSettingFrame2"); host && child("mFloorLayerSettingFrame")) {
        CEGUI::Window* content = child("mFloorLayerSettingFrame");
        settingScroll = std::make_unique<Widget_AutoScroll>();
        settingScroll->attachTo(host);
        if (content->getParent())
            content->getParent()->removeChild(content);
        settingScroll->addChild(content);
    }

    // The template block is the first flight's block.
    if (CEGUI::Window* background = child("mStepComp_Background")) {
        FlightStepBlock block;
        block.background = background;
        block.header = child("mStepComp_Info");
        block.addRow = child("mStepComp_AddStepParm_button");
        StepRowWidgets row;
        row.tread = child("mStepComp_width");
        row.riser = child("mStepComp_height");
        row.count = child("mStepComp_count");
        row.sign = child("mMultiSymble");
        row.countSign = child("mMultiSymbleCount");
        row.remove = child("mStepComp_deltebutton");
        // Tab walks the row edits of every block (the clones subscribe when they are made).
        for (CEGUI::Window* edit : {row.tread, row.riser, row.count})
            if (edit)
                VORN::subscribeGuiEvent(edit, VORN::GuiEvents::SemanticEvent,
                                        CEGUI::Event::Subscriber(&GUI_Base::onTabNavigation, static_cast<GUI_Base*>(this)));
        for (CEGUI::Window* button : {block.addRow, row.remove})
            if (button)
                button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                       CEGUI::Event::Subscriber(&GUI_CreateStair::onButtonClicked, this));
        block.rows.push_back(row);
        stepBlocks.push_back(block);
    }
    GUI_Base::setVisible(false);
}

GUI_CreateStair::~GUI_CreateStair()
{
    setOverlaysVisible(false);
    settingScroll.reset();
    storeyList.reset();
    if (CEGUI::Window* root = rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

bool GUI_CreateStair::pickRay(const std::array<VORN::Plane, 6>& volume)
{
    (void)volume;
    return false;
}

CEGUI::Window* GUI_CreateStair::child(const char* name) const
{
    CEGUI::Window* root = rootWindow();
    return root ? root->getChildRecursive(name) : nullptr;
}

void GUI_CreateStair::printHint(const std::string& text, int level) const
{
    consolePrint(text, level, kConsoleBlack);
}

bool GUI_CreateStair::optionSelectedState(const char* name) const
{
    auto* button = dynamic_cast<CEGUI::RadioButton*>(child(name));
    return button && button->isSelected();
}

void GUI_CreateStair::setOption(const char* name)
{
    if (auto* button = dynamic_cast<CEGUI::RadioButton*>(child(name)))
        button->setSelected(true);
}

bool GUI_CreateStair::customStoreyCount() const
{
    return optionSelectedState("mFloorCountFrom_1");
}

// ---- typed numbers -----------------------------------------------------------------------------------

namespace {

// The whole text as a number: empty text is 0, anything else that is not a number of at most
// 1e7 in magnitude is refused.
std::optional<double> stairTypedNumber(const std::string& text)
{
    if (text.empty())
        return 0.0;
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || !std::isfinite(v) || std::fabs(v) > GUI_CreateStair::kMaxTypedValue)
        return std::nullopt;
    return v;
}

}  // namespace

// ---- handlers ----------------------------------------------------------------------------------------

bool GUI_CreateStair::onButtonClicked(const CEGUI::EventArgs& args)
{
    clickButton(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    return true;
}

void GUI_CreateStair::clickButton(CEGUI::Window* button)
{
    if (updating || !button)
        return;
    restoreUpdatingFlag scope(updating);
    if (isStairWindow(button, "mImportDwg"))
        importSection();
    else if (isStairWindow(button, "mCenterViewDwg"))
        centreView();
    else if (isStairWindow(button, "mCreateStari"))
        createStairs();
    else if (isStairWindow(button, "mAlignPosition"))
        startPlanAlignment();
    else if (isStairWindow(button, "mClearAsign"))
        clearAssignments();
    else if (isStairWindow(button, "mAsign_LevelZero"))
        startAssignment(kStepLevelZero);
    else if (isStairWindow(button, "mAsign_StairWall"))
        startAssignment(kStepWalls);
    else if (isStairWindow(button, "mAsign_TopBottomPlatform"))
        startAssignment(kStepSupports);
    else if (isStairWindow(button, "mAsign_Step"))
        startAssignment(kStepStepStarts);
    else if (isStairWindow(button, "mApplyStepParm"))
        applyStepTable();
    else {
        // An add-row or delete-row button of the step table: rows are edited as typed, rows
        // with a zero or empty value stay until the table is applied.
        const stairSetting shown = storeys.empty() ? stairSetting() : storeys[size_t(selectedStorey())].setting;
        for (size_t i = 0; i < stepBlocks.size(); ++i) {
            FlightStepBlock& block = stepBlocks[i];
            if (button == block.addRow) {
                StepTexts texts = readStepTexts();
                if (i < texts.size()) {
                    const StepTable valid = readStepTable();
                    StepComp row{0.26f, 0.16f, 1};
                    if (i < valid.size() && !valid[i].empty())
                        row = {valid[i].back().width, valid[i].back().height, 1};
                    texts[i].push_back(stepRowTexts(row));
                }
                layoutStepTable(texts, shown);
                return;
            }
            for (size_t r = 0; r < block.rows.size(); ++r) {
                if (button != block.rows[r].remove)
                    continue;
                StepTexts texts = readStepTexts();
                if (i < texts.size() && r < texts[i].size() && texts[i].size() > 1)
                    texts[i].erase(texts[i].begin() + std::ptrdiff_t(r));
                layoutStepTable(texts, shown);
                return;
            }
        }
    }
}

bool GUI_CreateStair::onEditAccepted(const CEGUI::EventArgs& args)
{
    acceptEdit(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    return true;
}

void GUI_CreateStair::acceptEdit(CEGUI::Window* edit)
{
    if (updating || !edit)
        return;
    restoreUpdatingFlag scope(updating);
    auto* box = dynamic_cast<CEGUI::Editbox*>(edit);
    if (box)
        box->setSelection(0, 0);
    const std::string text = stairWindowText(edit);
    const std::string last = lastActivatedText().c_str();
    if (text == last)
        return;
    // Refused: the last text comes back selected and the box keeps the focus.
    const auto refuse = [&] {
        edit->setText(lastActivatedText());
        if (box)
            box->setSelection(0, box->getText().length());
        edit->activate();
        printHint(kBadInput, kConsoleHint);
    };
    const std::optional<double> typed = stairTypedNumber(text);
    const bool isCount = isStairWindow(edit, "mFloorCount");
    if (!typed || (isCount && (*typed > kMaxStoreys || *typed < 0))) {
        refuse();
        return;
    }
    const float n = float(*typed);
    const float x = n * 0.001f;
    if (isStairWindow(edit, "mStairWidth")) {
        if (double(x) <= 0.1 || double(x) > 6.0) {
            refuse();
            return;
        }
        lastActivatedText() = edit->getText();
        edit->deactivate();
        return;
    }
    if (isCount) {
        rebuildStoreyList();
        refresh();
    } else if (isStairWindow(edit, "mFloorHeight")) {
        bool accepted = false;
        if (!storeys.empty())
            accepted = storeys[size_t(selectedStorey())].setting.setTotalHeight(x);
        if (!accepted)
            printHint(kBadInput, kConsoleHint);
        refresh();
        rebuildOverlays();
    } else {
        return;
    }
    lastActivatedText() = edit->getText();
    if (box)
        box->setSelection(0, 0);
    edit->deactivate();
}

bool GUI_CreateStair::onOptionSelected(const CEGUI::EventArgs& args)
{
    optionSelected(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    return true;
}

void GUI_CreateStair::optionSelected(CEGUI::Window* button)
{
    auto* radio = dynamic_cast<CEGUI::ToggleButton*>(button);
    if (updating || !radio || !radio->isSelected())
        return;
    restoreUpdatingFlag scope(updating);
    if (isStairWindow(button, "mFloorCountFrom_0") || isStairWindow(button, "mFloorCountFrom_1")) {
        rebuildStoreyList();
        refresh();
        return;
    }
    int flights = 0;
    if (isStairWindow(button, "mFlightCount_0"))
        flights = 2;
    else if (isStairWindow(button, "mFlightCount_1"))
        flights = 3;
    else if (isStairWindow(button, "mFlightCount_2"))
        flights = 4;
    if (flights == 0 || storeys.empty())
        return;
    stairSetting& setting = storeys[size_t(selectedStorey())].setting;
    if (setting.flightCount != flights) {
        setting.flightCount = flights;
        setting.rebuildDefaultSteps();
    }
    refresh();
}

bool GUI_CreateStair::onStoreySelected()
{
    if (updating)
        return true;
    refresh();
    return true;
}

bool GUI_CreateStair::onStoreyLeaving()
{
    if (updating)
        return true;
    applyStepTable();
    return true;
}

// ---- storeys -----------------------------------------------------------------------------------------

int GUI_CreateStair::selectedStorey() const
{
    if (!storeyList)
        return 0;
    for (const auto& item : storeyList->items)
        if (item && item->selected) {
            const int64_t index = item->userData;
            if (index >= 0 && size_t(index) < storeys.size())
                return int(index);
        }
    return 0;
}

void GUI_CreateStair::selectStorey(int index)
{
    if (storeyList)
        storeyList->selectItem(index);
}

std::string GUI_CreateStair::storeyText(int index) const
{
    if (storeyList && index >= 0 && size_t(index) < storeyList->items.size())
        return storeyList->items[size_t(index)]->text;
    return std::to_string(index + 1) + "F";
}

void GUI_CreateStair::rebuildStoreyList()
{
    restoreUpdatingFlag scope(updating);
    if (storeyList)
        storeyList->clear();
    const bool custom = customStoreyCount();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    std::vector<FloorLayer*> layers;
    if (objects)
        for (const auto& floor : objects->currentBuilding().floors)
            layers.push_back(dynamic_cast<FloorLayer*>(floor.get()));
    size_t n = layers.size();
    if (custom) {
        const std::optional<double> typed = stairTypedNumber(stairWindowText(child("mFloorCount")));
        n = typed && *typed > 0 ? size_t(std::min<double>(*typed, kMaxStoreys)) : 0;
    }
    const size_t before = storeys.size();
    if (storeys.size() > n)
        storeys.resize(n);
    while (storeys.size() < n) {
        SectionStorey storey;
        float h = 3.0f;
        if (!custom) {
            const FloorLayer* layer = layers[storeys.size()];
            // A storey of height 0 would give no steps at all: it starts at 3 m like a custom one.
            if (layer && layer->storeyHeight > 0 && layer->storeyHeight <= 10.0001f)
                h = layer->storeyHeight;
        }
        if (!storey.setting.setTotalHeight(h))
            storey.setting.setTotalHeight(3.0f);
        storeys.push_back(std::move(storey));
    }
    // The dialog's undo steps hold states of the former storeys, which no longer fit.
    if (before != storeys.size() && visible)
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->clearSecondList();
    if (storeyList) {
        for (size_t i = 0; i < storeys.size(); ++i) {
            TreeView_Item* item = storeyList->addItem();
            if (!item)
                continue;
            std::string text = std::to_string(i + 1) + "F";
            if (!custom && i < layers.size() && layers[i])
                text = layers[i]->floorRangeText() + "F";
            item->setText(text);
            item->setTextColour("FF000000");
            item->setUserData(int64_t(i));
        }
        if (!storeys.empty())
            storeyList->selectItem(0);
    }
    if (!storeys.empty() && zeroLeft && zeroRight) {
        const int32_t savedStep = step;
        step = kStepLevelZero;
        assignSectionLine(*zeroLeft, *zeroRight, 0);
        step = savedStep;
    }
}

void GUI_CreateStair::refresh()
{
    restoreUpdatingFlag scope(updating);
    updateButtons();
    setStairWindowText(child("mFloorCount"), std::to_string(storeys.size()));
    bool anySelected = false;
    if (storeyList)
        for (const auto& item : storeyList->items)
            anySelected |= item && item->selected;
    CEGUI::Window* frame = child("mFloorLayerSettingFrame");
    if (!anySelected || storeys.empty()) {
        if (frame)
            frame->setVisible(false);
        if (settingScroll)
            settingScroll->layoutChildren();
        return;
    }
    if (frame)
        frame->setVisible(true);
    const int k = selectedStorey();
    const SectionStorey& storey = storeys[size_t(k)];
    setStairWindowText(child("mLableFloorNmae"), "梯层设置：(" + storeyText(k) + ")");
    setStairWindowText(child("mFloorHeight"), std::to_string(int64_t(std::lround(double(storey.height()) * 1000.0))));
    buildStepTable(storey.setting.steps, storey.setting);
}

void GUI_CreateStair::updateButtons()
{
    if (CEGUI::Window* count = child("mFloorCount"))
        count->setEnabled(customStoreyCount());
    for (const char* name : {"mImportDwg", "mCreateStari", "mSettingFrame", "mSettingFrame2", "mFloorListFrame"})
        if (CEGUI::Window* window = child(name))
            window->setEnabled(!aligning);
    setStairWindowText(child("mImportDwg"), section ? "重新导入" : "导入楼梯剖面");
    setStairWindowText(child("mAlignPosition"), aligning ? "重新对位" : "平面对位");
}

// ---- showing and hiding ------------------------------------------------------------------------------

void GUI_CreateStair::switchMainMode(uint32_t newMode, bool startsPlacement, bool startsAssignment)
{
    GUI_Main* main = stairMainWindow();
    if (!main)
        return;
    if (main->selectionRectangle)
        main->selectionRectangle->setVisible(false);
    CollisionManager3* collisions = CollisionManager3::getSingletonPtr();
    if (collisions) {
        collisions->clearHighlights();
        if (collisions->captureMarker)
            collisions->updateCaptureMarkers();
    }
    if (visible && startsPlacement) {
        main->leftButtonHeld = false;
        main->previousMode = main->mode;
    }
    main->clearHover();
    main->setInteractionMode(newMode);
    if (visible && startsAssignment && collisions)
        collisions->resetCapture();
    main->updateMouseCursor();
}

void GUI_CreateStair::setVisible(bool show)
{
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    if (!show) {
        if (!visible) {
            GUI_Base::setVisible(false);
            return;
        }
        if (anyLiveStair() &&
            os::showMessageBox({kLeaveQuestion, "确认", os::MessageBoxButtons::YesNo, os::MessageBoxIcon::Question}) !=
                os::MessageBoxAnswer::Yes)
            return;
        GUI_Base::setVisible(false);
        if (GUI_Main* main = stairMainWindow()) {
            main->setInteractionMode(savedMainMode);
            main->updateMouseCursor();
            main->clearHover();
            if (CollisionManager3* collisions = CollisionManager3::getSingletonPtr()) {
                collisions->clearHighlights();
                collisions->resetCapture();
            }
        }
        if (savedView) {
            if (graphics)
                graphics->restoreViewState(*savedView);
            savedView.reset();
        }
        if (UndoStack* undo = UndoStack::getSingletonPtr()) {
            undo->clearSecondList();
            undo->useMainList();
        }
        requestRedraw();
        setOverlaysVisible(false);
        placingIndex = -1;
        for (SectionStorey& storey : storeys)
            storey.releaseStair();
        aligning = false;
        step = kStepLevelZero;
        return;
    }
    if (!visible && graphics)
        savedView = std::make_unique<ViewState>(graphics->saveViewState());
    GUI_Base::setVisible(true);
    rebuildStoreyList();
    refresh();
    if (GUI_Main* main = stairMainWindow()) {
        savedMainMode = main->mode;
        switchMainMode(GUI_Main::kModeSticky, false, false);
    }
    setOverlaysVisible(true);
    centreView();
}

// ---- the section ---------------------------------------------------------------------------------------

bool GUI_CreateStair::importSection(const std::string* path)
{
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    if (!graphics)
        return false;
    auto fresh = std::make_unique<StrReferenceGraph>();
    if (!graphics->importReferenceDrawing(false, *fresh, path)) {
        fresh->clear();
        return false;
    }
    if (section)
        section->clear();
    section = std::move(fresh);
    // The section belongs to no floor: its items hang in the scene on their own.
    for (auto& [layer, items] : section->entityLayerMap)
        for (const auto& item : items)
            if (item) {
                item->setLayerIndex(1);
                item->setOptionBits5(false);
                item->markRenderDataDirty();
                queueObjectRefresh(item.get());
            }
    for (auto& [layer, batches] : section->textLayerMap)
        for (const auto& batch : batches)
            if (batch) {
                batch->setLayerIndex(1);
                batch->createRenderables();
                if (GUIManager* gui = GUIManager::getSingletonPtr())
                    gui->registerBatch(batch);
            }
    updateButtons();
    centreView();
    return true;
}

void GUI_CreateStair::centreView()
{
    if (!section)
        return;
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->useSecondList();
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        objects->currentFloor = -1;
        objects->viewFlags = uint64_t(int64_t(-5));
        for (const auto& floor : objects->currentBuilding().floors)
            if (floor)
                floor->setVisible(false);
    }
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    RenderPackage* package = graphics ? graphics->viewPackage : nullptr;
    if (package)
        package->visibilityMask = 0xFFFFFFFFu;
    section->setVisible(true);
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    for (const auto& [layer, items] : section->entityLayerMap)
        for (const auto& item : items)
            if (item)
                box.merge(item->getWorldBounds(false, 0xFFFFFFFFu));
    if (!box.isNull() && package && package->camera) {
        package->camera->setOrientation(VORN::Quaternion(VORN::Radian(-1.5707963267948966f), VORN::Vector3::UNIT_X));
        package->zoomToBox(box);
    }
    requestRedraw();
}

void GUI_CreateStair::clearAssignments()
{
    for (SectionStorey& storey : storeys) {
        if (storey.stair)
            storey.stair->setRemoved(true, false, false);
        storey.levelLeft.reset();
        storey.levelRight.reset();
        storey.wall1Lower.reset();
        storey.wall1Upper.reset();
        storey.wall2Lower.reset();
        storey.wall2Upper.reset();
        storey.supportLines.clear();
        storey.stepStartLines.clear();
    }
    rebuildOverlays();
}

void GUI_CreateStair::setOverlaysVisible(bool show)
{
    if (section)
        section->setVisible(show);
    for (const auto& shape : overlays)
        if (shape)
            shape->setVisible(show);
    for (const auto& shape : previews)
        if (shape)
            shape->setVisible(show);
    for (const SectionStorey& storey : storeys)
        if (storey.stair)
            storey.stair->setVisible(show);
}

void GUI_CreateStair::releaseModelReferences()
{
    setOverlaysVisible(false);
    if (section) {
        section->clear();
        section.reset();
    }
    for (auto& shape : overlays)
        shape.reset();
    previews.clear();
    storeys.clear();
    zeroLeft.reset();
    zeroRight.reset();
    placingIndex = -1;
    aligning = false;
}

}  // namespace zel
