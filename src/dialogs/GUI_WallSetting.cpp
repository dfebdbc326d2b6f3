/*
 * Builds the wall settings panel from a layout and a table of its windows, and turns what the user
 * does there into edits of the selected walls. The constructor takes the content windows out of
 * the layout, `bindAll` checks and registers the widgets the table lists, and the contents then
 * move into fold windows. Two maps carry the later work: one finds a widget by content and name,
 * the other leads from an event's window back to its table row. Handlers share the `updating`
 * flag, which stops the events they cause themselves from starting another edit.
 */
#include "dialogs/GUI_WallSetting.h"

#include <CEGUI/CEGUI.h>

#include <stdexcept>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_WallSplit.h"
#include "dialogs/WallSettingEdits.h"
#include "dialogs/WallSettingWindows.h"
#include "foundation/LogBase.h"
#include "os/MessageBox.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_keyTips_rules.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {

using WallListItems = std::vector<std::string>;

// Finds the fixed choices of a combo box by its window name. The lists are static, so the returned
// reference stays valid. A name without a list gets the empty one: `mCustomApPropertyName` is such
// a case and is filled when its list opens.
const WallListItems& wallComboItems(std::string_view name)
{
    static const WallListItems none;
    static const WallListItems wallKind = {"混凝土剪力墙", "空腔体系墙", "混凝土非承重墙", "桁架叠合墙"};
    static const WallListItems steel = {"HPB300", "HRB335", "HRB400", "HRB500"};
    static const WallListItems seismic = {"一级", "二级", "三级", "四级，非抗震"};
    static const WallListItems concrete = {"C20", "C25", "C30", "C35", "C40", "C45", "C50", "C55", ">=60"};
    static const WallListItems linkBar = {"封闭箍筋", "直条"};
    static const WallListItems fillingBar = {"弯折封闭箍筋", "焊接封闭箍筋", "直条"};
    static const WallListItems tieKind = {"拉筋", "焊接"};
    static const WallListItems tieLayout = {"间隔对齐", "梅花形", "满布"};
    if (name == "mWallPrefabType")
        return wallKind;
    if (name == "mRebar_Intensity")
        return steel;
    if (name == "mAnti_Earthquake_Level")
        return seismic;
    if (name == "mConcrete_Intensity")
        return concrete;
    if (name == "mVerticalRebar_link_Type")
        return linkBar;
    if (name == "mVerticalRebarType")
        return fillingBar;
    if (name == "mShroudingPullType" || name == "mWKPullType")
        return tieKind;
    if (name == "mShroudingPullArrangeType" || name == "mWKPullArrangeType")
        return tieLayout;
    return none;
}

// A fold window's title and the contents it receives, in the order they are added.
struct WallFoldPlacement {
    const char* title;
    std::vector<const char*> contents;
};

// The position in this list is the index into `foldWindows_`. Contents that are not named here,
// such as `mVerticalRebarSettign_Cavity`, start outside the fold windows.
const std::vector<WallFoldPlacement>& wallFoldPlacements()
{
    static const std::vector<WallFoldPlacement> folds = {
        {"墙  总体设置", {"mMainSetting0", "mMainSetting", "mTopWallSetting"}},
        {"墙  几何尺寸设置", {"mGeometrySetting", "mGeometrySetting2"}},
        {"墙  键槽设置/接驳螺栓设置", {"mKeyHoleSetting"}},
        {"墙  吊装及埋件设置", {"mLiftpointSetting"}},
        {"墙  墙身构件设置", {"mVerticalRebarSettign", "mHoopSetting"}},
        {"墙  连梁配筋设置", {"mBeamSetting", "mBeamSetting2"}},
        {"窗下墙/填充墙 配筋设置", {"mLinkwallSetting"}},
        {"窗下附加纵筋设置", {"mExtraBeamSetting"}},
        {"外饰面墙 配筋设置", {"mOutwallSetting"}},
        {"桁架钢筋设置", {"mWalking"}},
    };
    return folds;
}

// Names a widget by its content and its own name, because a name alone is not unique:
// `mShroudingWireRadius` is found in both `mHoopSetting` and `mVerticalRebarSettign_Cavity`.
struct WallListMember {
    const char* content;
    const char* name;
};


// Builds the key of `widgets_`, for example `mHoopSetting/mShroudingWireRadius`. Registration and
// lookup both go through here, so the two cannot drift apart.
std::string wallWindowKey(std::string_view content, std::string_view name)
{
    std::string key(content);
    key += '/';
    key += name;
    return key;
}

// Null when the event carries no window; callers pass the result to lookups and casts that accept
// null.
CEGUI::Window* wallEventWindow(const CEGUI::EventArgs& args)
{
    const auto* w = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    return w ? w->window : nullptr;
}

}  // namespace

// Without a window manager the panel stays empty and `built_` false. A layout that cannot be
// loaded or does not match the table throws `std::runtime_error`. The destructor does not run for
// a constructor that throws, so each failing path destroys the windows taken so far by itself.
GUI_WallSetting::GUI_WallSetting()
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* top = nullptr;
    try {
        top = manager->loadLayoutFromFile(kLayout);
    } catch (const CEGUI::Exception& error) {
        // Turned into a standard exception with the layout's name in front, the same form as the
        // other layout errors here.
        throw std::runtime_error(std::string(kLayout) + ": " + error.getMessage().c_str());
    }
    // Every content window leaves the layout's top window, which then goes.
    std::vector<CEGUI::Window*> taken;
    // The name is only noted in the loop, so that the layout's top window can be destroyed before
    // the error is thrown.
    std::string missing;
    for (const WallSettingWindow& row : wallSettingWindows()) {
        if (row.kind != WallWindowKind::Content)
            continue;
        const std::string name(row.name);
        // Asked first because `getChild` throws for an unknown child, which would skip the cleanup
        // below.
        CEGUI::Window* window = top->isChild(name) ? top->getChild(name) : nullptr;
        if (!window) {
            missing = name;
            break;
        }
        // Destroying a window destroys its children too, so a content must leave the top window
        // before that one goes.
        top->removeChild(window);
        contents_.push_back(window);
    }
    manager->destroyWindow(top);
    if (!missing.empty()) {
        for (CEGUI::Window* window : contents_)
            manager->destroyWindow(window);
        contents_.clear();
        throw std::runtime_error(std::string(kLayout) + ": no window " + missing);
    }
    // A missing widget or one of the wrong type throws in here. The contents have no parent at
    // this point, so nothing else would destroy them; the error itself is passed on unchanged.
    try {
        bindAll();
    } catch (...) {
        for (CEGUI::Window* window : contents_)
            manager->destroyWindow(window);
        contents_.clear();
        throw;
    }
    bindDisplays();

    // Must provide at least as many fold windows as there are placements, since the loop below
    // indexes `foldWindows_` without a check.
    ensureFoldWindows(kFoldCount);
    const auto& folds = wallFoldPlacements();
    for (size_t i = 0; i < folds.size(); ++i) {
        foldWindows_[i]->setTitle(folds[i].title);
        for (const char* name : folds[i].contents)
            foldWindows_[i]->addContent(content(name));
    }
    // Runs after `bindAll`, which passes each edit box's tab group on to its binding.
    sortTabGroups();
    // Set only when all widgets are registered: `setTrussWallMode` and `barEndCodes` look at it
    // before they use them.
    built_ = true;
    setVisible(false);
}

GUI_WallSetting::~GUI_WallSetting()
{
    // Destroying an active box deactivates it: its handler must not run on a panel going away.
    updating = true;
    // These lists only borrow their windows and are emptied before any of them is destroyed.
    nonTrussWindows.clear();
    cavityOnlyWindows.clear();
    nonShearWallWindows.clear();
    shearWallOnlyWindows.clear();
    nonBearingOnlyWindows.clear();
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    detach();
    // The content windows that no fold window holds (placed by the kind arrangement or never
    // shown) go first; the others go with their fold windows.
    for (CEGUI::Window* window : contents_) {
        // Walks up through all parents, because a content can sit several levels below the outer
        // window of its fold. The test needs living windows and fold objects, so it has to come
        // before the fold windows are destroyed.
        bool inFold = false;
        for (CEGUI::Window* up = window->getParent(); up && !inFold; up = up->getParent())
            for (Widget_FoldWin* fold : foldWindows_)
                inFold = inFold || (fold && up == fold->outer);
        if (!inFold) {
            if (CEGUI::Window* parent = window->getParent())
                parent->removeChild(window);
            manager->destroyWindow(window);
        }
    }
    // Takes the remaining contents along with the fold windows; destroying those in the loop above
    // as well would do it twice.
    destroyFoldWindowTrees();
}

// Searches the taken contents by their exact name and gives null for an unknown one. `contents_`
// holds them wherever they have been moved since, so the current parent does not matter.
CEGUI::Window* GUI_WallSetting::content(std::string_view name) const
{
    for (CEGUI::Window* window : contents_)
        if (std::string_view(window->getName().c_str()) == name)
            return window;
    return nullptr;
}

// Finds registered widgets only: null for a window that exists in the layout but has no row in the
// table, and also for the contents themselves.
CEGUI::Window* GUI_WallSetting::widget(std::string_view contentName, std::string_view name) const
{
    const auto it = widgets_.find(wallWindowKey(contentName, name));
    return it == widgets_.end() ? nullptr : it->second;
}

// The way back from an event's window to its row. Null and unregistered windows give null, which
// the handlers take as nothing to do.
const WallSettingWindow* GUI_WallSetting::rowOf(const CEGUI::Window* window) const
{
    const auto it = rows_.find(window);
    return it == rows_.end() ? nullptr : it->second;
}

// The strict lookup used while binding: a missing window throws with its full name, so a mismatch
// between layout and table shows at construction and not at a later click.
CEGUI::Window* GUI_WallSetting::require(std::string_view contentName, std::string_view name) const
{
    CEGUI::Window* parent = content(contentName);
    const std::string text(name);
    CEGUI::Window* window = parent ? findWindowBelow(parent, text.c_str()) : nullptr;
    if (!window)
        throw std::runtime_error(std::string(kLayout) + ": no window " + std::string(contentName) + "/" + text);
    return window;
}

// Needs `contents_` filled. The first loop must finish before the rest, because the subscriptions
// and lists below find their windows through the map it fills.
void GUI_WallSetting::bindAll()
{
    for (const WallSettingWindow& row : wallSettingWindows()) {
        if (row.kind == WallWindowKind::Content)
            continue;
        CEGUI::Window* parent = content(row.content);
        CEGUI::Window* window = require(row.content, row.name);
        // Compares the CEGUI type name with the one expected for the row's kind. The static cast
        // for edit boxes below relies on this test.
        if (std::string_view(window->getType().c_str()) != wallWindowType(row.kind))
            throw std::runtime_error(std::string(kLayout) + ": window " + std::string(row.content) + "/" +
                                     std::string(row.name) + " is not a " + std::string(wallWindowType(row.kind)));
        switch (row.kind) {
        case WallWindowKind::Edit:
            bindNumberBox(parent, row.name, row.tabGroup);
            // A row with a filter other than plain digits sets it after the box is bound, so that
            // its own filter is the last one set.
            if (row.filter != "[0-9]*")
                static_cast<CEGUI::Editbox*>(window)->setValidationString(utf8(std::string(row.filter)));
            break;
        case WallWindowKind::Radio: bindRadioButton(parent, row.name); break;
        case WallWindowKind::Check: bindCheckBox(parent, row.name); break;
        case WallWindowKind::Combo: bindComboBox(parent, row.name, wallComboItems(row.name)); break;
        // Other kinds get no handler from this switch; they are still registered below, so they
        // can be found, enabled or given a subscription.
        default: break;
        }
        widgets_[wallWindowKey(row.content, row.name)] = window;
        // Keeps the row's address, not a copy, so the table must stay in place as long as the
        // panel lives.
        rows_[window] = &row;
    }

    // The result of `widget` is used directly here and in the loops below, so each of these names
    // must have a row in the table.
    for (const char* name : {"parminfo", "mWallSplit"})
        widget("mMainSetting0", name)
            ->subscribeEvent(CEGUI::PushButton::EventClicked,
                             CEGUI::Event::Subscriber(&GUI_WallSetting::onButtonClicked, this));
    for (const char* name : {"mBtPlaceWeightReduce", "mBtEraseWeightReduce"})
        widget("mGeometrySetting2", name)
            ->subscribeEvent(CEGUI::PushButton::EventClicked,
                             CEGUI::Event::Subscriber(&GUI_WallSetting::onButtonClicked, this));
    for (const char* container : {"mVerticalRebarSettign", "mVerticalRebarSettign_filling", "mVerticalRebarSettign_filling2"}) {
        widget(container, "mOpenPorpertyManager")
            ->subscribeEvent(CEGUI::PushButton::EventClicked,
                             CEGUI::Event::Subscriber(&GUI_WallSetting::onButtonClicked, this));
        auto* combo = static_cast<CEGUI::Combobox*>(widget(container, "mCustomApPropertyName"));
        combo->setReadOnly(true);
        // Reporting the press as handled keeps it from being passed on to the parent windows.
        combo->subscribeEvent(CEGUI::Window::EventMouseButtonDown, [](const CEGUI::EventArgs&) { return true; });
        // The two events belong together: opening the list turns clipping off, and its removal
        // hands over to `restoreComboClipping`.
        combo->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed,
                              CEGUI::Event::Subscriber(&GUI_WallSetting::onDropListDisplayed, this));
        combo->subscribeEvent(CEGUI::Combobox::EventDropListRemoved, CEGUI::Event::Subscriber(&restoreComboClipping));
    }
    for (const char* container : {"mBeamSetting", "mExtraBeamSetting"}) {
        CEGUI::Window* label = widget(container, "show_tips_rules");
        label->subscribeEvent(CEGUI::Window::EventMouseClick,
                              CEGUI::Event::Subscriber(&GUI_WallSetting::onTipsRulesActivated, this));
        label->subscribeEvent(CEGUI::Window::EventMouseLeavesSurface,
                              CEGUI::Event::Subscriber(&GUI_WallSetting::onTipsRulesLeft, this));
        label->subscribeEvent(CEGUI::Window::EventMouseEntersSurface,
                              CEGUI::Event::Subscriber(&GUI_WallSetting::onTipsRulesEntered, this));
        // A window that lets the mouse through gets no mouse events, and the three subscriptions
        // above would stay silent.
        label->setMousePassThroughEnabled(false);
    }

    // Stores what `widget` returns, so a pair without a table row would put a null into the list.
    // The windows stay owned by their contents.
    auto fill = [this](std::vector<CEGUI::Window*>& list, std::initializer_list<WallListMember> members) {
        for (const WallListMember& m : members)
            list.push_back(widget(m.content, m.name));
    };
    fill(nonTrussWindows,
         {{"mGeometrySetting", "Frame2"},
          {"mVerticalRebarSettign_Cavity", "LabelBlack2224"},
          {"mVerticalRebarSettign_Cavity", "LabelBlack22242"},
          {"mVerticalRebarSettign_Cavity", "mShroudingWireRadius"},
          {"mVerticalRebarSettign_Cavity", "mExtendLengthAtWelding"},
          {"mVerticalRebarSettign_Cavity", "mDensityHoop"},
          {"mVerticalRebarSettign_Cavity", "mDensityAround"},
          {"mVerticalRebarSettign_Cavity", "LabelBlack3"},
          {"mVerticalRebarSettign_Cavity", "mVerticalRebarRadius"},
          {"mVerticalRebarSettign_Cavity", "mVerticalRebarSpace"},
          {"mVerticalRebarSettign_Cavity", "LabelBlack222"},
          {"mVerticalRebarSettign_Cavity", "LabelBlack232"},
          {"mVerticalRebarSettign_Cavity", "mVerticalRebarMarginLeft"},
          {"mVerticalRebarSettign_Cavity", "mVerticalRebarMarginLeft2"},
          {"mLiftpointSetting", "textbk222"},
          {"mLiftpointSetting", "mCreateConPart"},
          {"mLiftpointSetting", "LabelBlack22232222232"},
          {"mLiftpointSetting", "mConPartMargin_x"},
          {"mLiftpointSetting", "LabelBlack222332"},
          {"mLiftpointSetting", "mConPartMargin_y"},
          {"mLiftpointSetting", "LabelBlack22232232"},
          {"mLiftpointSetting", "mConPartSpacing"},
          {"mLiftpointSetting", "mCreatePositionLimter"}});
    fill(cavityOnlyWindows, {{"mGeometrySetting", "mMergeEdgeEndpoint"},
                             {"mGeometrySetting", "mMergeEdgeEndpointThreshold"},
                             {"mGeometrySetting", "mLable_OutSidePanelHeightDifference222"}});
    fill(nonShearWallWindows, {{"mGeometrySetting", "mLable_OutSidePanelHeightDifference2"},
                               {"mGeometrySetting", "mLable_OutSidePanelHeightDifference23"},
                               {"mGeometrySetting", "mLable_OutSidePanelHeightDifference22"},
                               {"mGeometrySetting", "mBeamComponmentMinHeight2"},
                               {"mGeometrySetting", "mBeamComponmentMaxHeight2"},
                               {"mGeometrySetting", "mEndPoinComponentMinLength2"}});
    fill(shearWallOnlyWindows, {{"mHoopSetting", "LabelBlack22232"},
                                {"mHoopSetting", "LabelBlack222322"},
                                {"mHoopSetting", "mSleeveTopOffset"},
                                {"mHoopSetting", "mSleeveTopEnhanceRange"}});
    fill(nonBearingOnlyWindows, {{"mHoopSetting", "mUnSkipAtVerticalBand"}});
}

// Looks the box up again by name and cast, so a missing parent or a window of another type gives
// null. Calls from `bindAll` have passed the type test before. Committed text goes to
// `onEditCommitted`.
CEGUI::Window* GUI_WallSetting::bindNumberBox(CEGUI::Window* parent, std::string_view name, int32_t tabGroup)
{
    const std::string text(name);
    auto* box = dynamic_cast<CEGUI::Editbox*>(parent ? findWindowBelow(parent, text.c_str()) : nullptr);
    bindDigitBox(*this, box, [this](const CEGUI::EventArgs& args) { return onEditCommitted(args); }, tabGroup);
    return box;
}

// The event is raised for the button that loses the selection as well as for the one that gains
// it, so one click in a group can call the handler twice. A missing button is passed over and
// returned as null.
CEGUI::Window* GUI_WallSetting::bindRadioButton(CEGUI::Window* parent, std::string_view name)
{
    const std::string text(name);
    CEGUI::Window* button = parent ? findWindowBelow(parent, text.c_str()) : nullptr;
    if (button)
        button->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                               CEGUI::Event::Subscriber(&GUI_WallSetting::onRadioSelected, this));
    return button;
}

// CEGUI raises this event for a `setSelected` from code as well as for a click.
CEGUI::Window* GUI_WallSetting::bindCheckBox(CEGUI::Window* parent, std::string_view name)
{
    const std::string text(name);
    CEGUI::Window* box = parent ? findWindowBelow(parent, text.c_str()) : nullptr;
    if (box)
        box->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                            CEGUI::Event::Subscriber(&GUI_WallSetting::onCheckToggled, this));
    return box;
}

CEGUI::Window* GUI_WallSetting::bindComboBox(CEGUI::Window* parent, std::string_view name,
                                             const std::vector<std::string>& texts)
{
    const std::string text(name);
    auto* combo = dynamic_cast<CEGUI::Combobox*>(parent ? findWindowBelow(parent, text.c_str()) : nullptr);
    if (!combo)
        return nullptr;
    // Mouse input that the box does not handle goes on to its parents, so the box does not swallow
    // it.
    combo->setMouseInputPropagationEnabled(true);
    fillComboItems(combo, texts);
    // The text cannot be typed, so a choice can only come from the list and arrives through the
    // accepted event below.
    combo->setReadOnly(true);
    combo->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                          CEGUI::Event::Subscriber(&GUI_WallSetting::onListAccepted, this));
    return combo;
}

// ---- handlers -------------------------------------------------------------------------------------

std::string GUI_WallSetting::helpText()
{
    return "墙设置参数分以下三种状态：\n"
           "1. 蓝色文字 ： 该参数影响到当前选择的 墙 / 子墙\n"
           "2. 红色文字或 -- ： 当前的选择中有多种不同的设置\n"
           "3. 黑色文字 ： 该参数只对其他未选中的子墙起效（当前修改无效）\n"
           "4. 灰色不可修改项 ： 该参数在当前选中的墙中无意义";
}

// Serves all push buttons of the panel and tells them apart by row name alone, so the
// `mOpenPorpertyManager` buttons of the three containers act the same. An unregistered window is
// ignored.
bool GUI_WallSetting::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* button = wallEventWindow(args);
    const WallSettingWindow* row = rowOf(button);
    if (!row)
        return true;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // Taken as a value of its own at the start; without a main GUI it is empty.
    const SelectedObjects selection = main ? main->selection.objects : SelectedObjects();
    if (row->name == "parminfo") {
        os::showMessageBox({helpText(), "提示", os::MessageBoxButtons::Ok, os::MessageBoxIcon::Information});
    } else if (row->name == "mWallSplit") {
        if (main && main->wallSplit)
            main->wallSplit->setVisible(true);
    } else if (row->name == "mBtPlaceWeightReduce" || row->name == "mBtEraseWeightReduce") {
        // One call serves both buttons: true places the blocks, false erases them.
        applyWeightReduceBlocks(row->name == "mBtPlaceWeightReduce", collectSelectedWalls(selection),
                                collectSelectedWallParts(selection));
    } else if (row->name == "mOpenPorpertyManager") {
        if (main && main->customBuildInManager) {
            GUI_CustomBuildInManager& library = *main->customBuildInManager;
            {
                // The library dialog has its own flag. It is held while the kind is opened and
                // listed, and the inner block ends before the dialog is shown, so it appears with
                // its handlers working again.
                restoreUpdatingFlag libraryScope(library.updating);
                library.openKind(kPropertyGroutSleeve);
                library.showKind(kPropertyGroutSleeve, false);
                library.refresh();
            }
            library.setVisible(true);
        }
    }
    return true;
}

bool GUI_WallSetting::onDropListDisplayed(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    auto* combo = dynamic_cast<CEGUI::Combobox*>(wallEventWindow(args));
    if (!combo)
        return true;
    // Lets the open list reach beyond the panel's edge instead of being cut off there.
    combo->setClippedByParent(false);
    // Only while the edit box has the focus: brought to the front, the button becomes the active
    // window, takes the input the open list holds, and the list closes under the press that
    // opened it.
    if (combo->isReadOnly() && combo->getEditbox()->isActive())
        combo->getPushButton()->moveToFront();
    const WallSettingWindow* row = rowOf(combo);
    if (row && row->name == "mCustomApPropertyName") {
        std::vector<std::string> names;
        // The names are read each time the list opens, so it follows changes in the library. An
        // empty record still adds an empty name, which keeps positions equal: records A, null, C
        // give C position 2 in both.
        for (const auto& record : getPropertyLibrary(kPropertyGroutSleeve).snapshot())
            names.push_back(record ? record->name : std::string());
        fillComboItems(combo, names);
    }
    return true;
}

// The null test comes first because `widget` may return null too, and two nulls would compare
// equal.
bool GUI_WallSetting::isTipsRulesLabel(const CEGUI::Window* window) const
{
    return window && (window == widget("mBeamSetting", "show_tips_rules") ||
                      window == widget("mExtraBeamSetting", "show_tips_rules"));
}

bool GUI_WallSetting::onTipsRulesActivated(const CEGUI::EventArgs& args)
{
    if (updating || !isTipsRulesLabel(wallEventWindow(args)))
        return true;
    restoreUpdatingFlag scope(updating);
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->keyTipsRules)
        main->keyTipsRules->setVisible(true);
    return true;
}

// Leaving dims the label to 0.8 and entering brings it back to 1.0. Neither handler changes
// settings, so they do not look at `updating`.
bool GUI_WallSetting::onTipsRulesLeft(const CEGUI::EventArgs& args)
{
    if (CEGUI::Window* label = wallEventWindow(args); isTipsRulesLabel(label))
        label->setAlpha(0.8f);
    return true;
}

bool GUI_WallSetting::onTipsRulesEntered(const CEGUI::EventArgs& args)
{
    if (CEGUI::Window* label = wallEventWindow(args); isTipsRulesLabel(label))
        label->setAlpha(1.0f);
    return true;
}

bool GUI_WallSetting::onSelectionChanged(void*)
{
    return false;
}

// Takes a committed text through comparison, edit and refresh. `updating` is held to the end, so
// the events caused by refreshing, activating or deactivating boxes return at the first test.
bool GUI_WallSetting::onEditCommitted(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    auto* box = dynamic_cast<CEGUI::Editbox*>(wallEventWindow(args));
    const WallSettingWindow* row = rowOf(box);
    if (!box || !row)
        return true;
    box->setSelection(0, 0);
    // Compares with the text noted last, so leaving a box untouched edits nothing. This matters
    // when it shows `--` for several different values: they are not overwritten just because the
    // box had the focus.
    if (box->getText() == lastActivatedText())
        return true;
    // Noted before the edit is applied, so a second commit of the same text ends at the comparison
    // above.
    lastActivatedText() = box->getText();

    GUI_Main* main = GUI_Main::getSingletonPtr();
    const SelectedObjects selection = main ? main->selection.objects : SelectedObjects();
    const WallEditResult result = applyWallSettingEdit(row->fieldControl(), box->getText().c_str(), selection);
    // Done for refused edits too, so the boxes are set from the selection again and not left with
    // the typed text.
    refreshFrom(selection);
    if (result.refused) {
        // The refreshed text becomes the new reference. If 9999 is refused and the refresh puts
        // 200 back, 200 is noted, and typing 9999 again counts as a change. The whole text is then
        // selected and the box activated, so the next key replaces it.
        lastActivatedText() = box->getText();
        consolePrint(kRefusedMessage, kConsoleHint, kConsoleBlack);
        box->setSelection(0, box->getText().length());
        box->activate();
    } else {
        box->setSelection(0, 0);
        // Deactivating can raise the commit event again; the flag is still held here, so that call
        // does nothing.
        box->deactivate();
    }
    return true;
}

// ---- arrangement helpers ----------------------------------------------------------------------------

void GUI_WallSetting::setTrussWallMode(bool truss)
{
    if (!built_)
        return;
    // Usable only while the wall is not a truss wall. The two cavity entries,
    // `mShroudingWireRadius` and `mExtendLengthAtWelding`, are also members of `nonTrussWindows`,
    // so a change to either list should take the other into account.
    static const WallListMember kOffInTruss[] = {
        {"mGeometrySetting", "mCreateBeamWhenNoWindow"},   {"mKeyHoleSetting", "mCreateKeyHole_left"},
        {"mKeyHoleSetting", "mCreateKeyHole_right"},       {"mHoopSetting", "mShroudingWireRadius"},
        {"mVerticalRebarSettign_Cavity", "mShroudingWireRadius"}, {"mVerticalRebarSettign_Cavity", "mExtendLengthAtWelding"},
        {"mHoopSetting", "mShroudingWireHSpan"},           {"mHoopSetting", "mShroudingWireVSpan"},
    };
    // The opposite group, usable only for truss walls. Each call sets both groups, so switching
    // back needs no stored state.
    static const WallListMember kOnInTruss[] = {
        {"mVerticalRebarSettign_Cavity", "mHoopSpaceTop12"},
        {"mVerticalRebarSettign_Cavity", "mHoopSpaceBottom12"},
    };
    for (const WallListMember& m : kOffInTruss)
        widget(m.content, m.name)->setEnabled(!truss);
    for (const WallListMember& m : kOnInTruss)
        widget(m.content, m.name)->setEnabled(truss);
    // Disabling the content also makes the widgets inside it unusable, so they need no entries of
    // their own.
    content("mWalking")->setEnabled(truss);
}

int GUI_WallSetting::endCodeToRadioIndex(int32_t code)
{
    // The `zel::` prefix is needed: without it the name would find this member again and the call
    // would never end.
    return zel::endCodeToRadioIndex(code);
}

// Reads the end settings of the bars from the radio buttons and check boxes. The result is ordered
// top right, top left, bottom right, bottom left. Before the panel is built, each end has the code
// 1, the same as with nothing selected.
std::array<int32_t, 4> GUI_WallSetting::barEndCodes(bool extraBeam) const
{
    std::array<int32_t, 4> codes{1, 1, 1, 1};
    if (!built_)
        return codes;
    const char* container = extraBeam ? "mExtraBeamSetting" : "mBeamSetting";
    // A widget that is missing or is no toggle counts as not selected.
    auto selected = [this, container](const std::string& name) {
        const auto* button = dynamic_cast<const CEGUI::ToggleButton*>(widget(container, name));
        return button && button->isSelected();
    };
    // Each row gives the stem of three radio names and the matching check box. The row order sets
    // the order of the result, so rows must not be swapped.
    static const char* const kStems[4][2] = {{"mTopRebar_ExtendType_right_", "mAnchorEndPoint_Top_right"},
                                             {"mTopRebar_ExtendType_left_", "mAnchorEndPoint_Top_left"},
                                             {"mBottomRebar_ExtendType_right_", "mAnchorEndPoint_Bottom_right"},
                                             {"mBottomRebar_ExtendType_left_", "mAnchorEndPoint_Bottom_left"}};
    for (size_t i = 0; i < 4; ++i) {
        const std::string stem = kStems[i][0];
        // The radio number is not the code: 1, 2 and 3 stand for 3, 6 and 4, and no selection
        // gives 1. If several were selected, the lowest number would win.
        int32_t code = selected(stem + "1") ? 3 : selected(stem + "2") ? 6 : selected(stem + "3") ? 4 : 1;
        // The check box adds a bit that none of the base codes uses, so both parts can be read
        // back. Radio 2 with the box checked gives 6 | 0x800 = 0x806.
        if (selected(kStems[i][1]))
            code |= 0x800;
        codes[i] = code;
    }
    return codes;
}

}  // namespace zel
