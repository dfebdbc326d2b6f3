/*
 * Drives a property panel for the selected columns: it takes the pages of a loaded layout apart,
 * puts them into fold windows and connects the controls of a widget table to handlers by control
 * kind. An event reaches a thin handler that passes the window on to a worker. The worker finds
 * the table entry of that window, collects the selected columns again and chooses the change by
 * the entry's name. Setting changes go as small setter functions through applySettingToColumns,
 * which fills an undo group local to the gesture. The shared updating flag is raised while a
 * worker changes controls, so the events it causes itself are dropped. A refresh that follows a
 * change runs after that scope has ended.
 */
#include "dialogs/GUI_ColumnSetting.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/GraphicsSystem.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "column/ColumnSettingGesture.h"
#include "column/ColumnSettingRules.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/DialogNumbers.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "foundation/LogBase.h"
#include "model/UndoRecords.h"
#include "os/MessageBox.h"
#include "recognition/SearchResult.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {

// Index i titles fold window i, so the order must match the foldPages lists in the constructor.
constexpr const char* kColumnFoldTitles[GUI_ColumnSetting::kFoldCount] = {
    "柱——总体设置", "柱——预埋设置", "柱——柱详图设置", "柱——配筋设置", "柱——顶柱及变截面柱设置"};

// The position in a table is what gets stored for these lists: choosing "C30" hands index 2 to the
// setter. Inserting or reordering entries therefore changes the meaning of stored values. An
// unknown table number gives an empty list, which suits lists whose items come from a library when
// they drop down.
const std::vector<const char*>& columnItemTable(int table)
{
    static const std::vector<const char*> none;
    static const std::vector<const char*> concrete = {"C20", "C25", "C30", "C35", "C40", "C45", "C50", "C55", ">=60"};
    static const std::vector<const char*> seismic = {"一级", "二级", "三级", "四级，非抗震"};
    static const std::vector<const char*> type = {"混凝土柱", "空腔体系柱"};
    switch (table) {
    case 1: return concrete;
    case 2: return seismic;
    case 3: return type;
    default: return none;
    }
}

// The characters belong to the window's name, so use the result at once and do not keep it beyond
// the window. A null window gives an empty text, which matches none of the list names compared
// against it.
const char* columnWindowName(const CEGUI::Window* window)
{
    return window ? window->getName().c_str() : "";
}

}  // namespace

// ---- selection ---------------------------------------------------------------------------------

std::vector<std::shared_ptr<Column2>> collectSelectedColumns()
{
    // The result keeps the selection order. Without a main window it is empty, and the setters
    // then have nothing to work on.
    std::vector<std::shared_ptr<Column2>> out;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return out;
    for (const auto& object : main->selection.objects) {
        if (!object || object->getTypeFlag() != Column2::kTypeFlag)
            continue;
        // Columns without a setting are left out, so callers may use column->setting unchecked.
        // The search drops an object selected twice, which would otherwise be changed and recorded
        // twice in one gesture.
        auto column = std::dynamic_pointer_cast<Column2>(object);
        if (column && column->setting && std::find(out.begin(), out.end(), column) == out.end())
            out.push_back(column);
    }
    return out;
}

std::vector<std::shared_ptr<SearchResult>> collectSelectedColumnGroups()
{
    return collectSelectedGroupsOfKind(1);
}

// Goes from the selected column groups to the drawings they name. Groups without a name, or with a
// name that finds no record, add nothing, and several groups naming one drawing add it once.
std::vector<std::shared_ptr<Column2D_Data>> collectSelectedDetailDrawings()
{
    std::vector<std::shared_ptr<Column2D_Data>> out;
    for (const auto& group : collectSelectedColumnGroups()) {
        if (group->getColumnSettingName().empty())
            continue;
        auto record = getColumn2DData(group->getColumnSettingName());
        if (record && std::find(out.begin(), out.end(), record) == out.end())
            out.push_back(record);
    }
    return out;
}

// The group is taken by reference, so the records of one gesture gather under the caller's
// pointer, which starts as null. The edit box handler reads a true result as "value refused".
bool applySettingToColumns(const std::vector<std::shared_ptr<Column2>>& columns, UndoBase*& group,
                           const std::function<bool(ColumnSetting2&)>& set)
{
    return applySettingToColumnsWithUndo(columns, group, set);
}

// The inverse of kKinds in selectOption: kinds 1, 2 and 5 belong to options 0, 1 and 2. Any other
// kind comes back unchanged, so 0 also gives 0 and 7 gives 7. Change both places together.
int32_t columnConnectionOption(int32_t kind)
{
    switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 5: return 2;
    default: return kind;
    }
}

// The inverse of kEnds in selectOption, where options 0, 1 and 2 store 0, 3 and 6. Here every
// value other than 0 and 3 counts as option 2, not just 6.
int32_t columnTopEndOption(int32_t kind)
{
    return kind == 0 ? 0 : kind == 3 ? 1 : 2;
}

// Gives the position of the lowest set bit among the first four: mask 4 gives 2, and mask 6 (bits
// 1 and 2) gives 1. With none of these bits set the mask itself is returned, so 0 gives 0, the
// same as mask 1.
int32_t columnAirOutletOption(int32_t mask)
{
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i))
            return i;
    return mask;
}

std::optional<double> readColumnTypedNumber(std::string_view text)
{
    // The limit is tested as a negated "not above", because a comparison with NaN is false:
    // written this way NaN is refused along with numbers that are too large in either direction.
    const std::optional<double> v = leadingDialogNumber(text);
    if (!v || !(std::fabs(*v) <= kDialogNumberLimit))
        return std::nullopt;
    return v;
}

// ---- construction ------------------------------------------------------------------------------

GUI_ColumnSetting::GUI_ColumnSetting()
{
    // Without the window manager or the layout the constructor stops here: the page map and the
    // widget table stay empty, and lookups by page and name return null.
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* top = loadLayoutTop(kLayout);
    if (!top)
        return;
    // The pages are detached before the layout's top window is destroyed further down, since it
    // would take its children with it. A page the layout lacks is still entered, as null, and
    // later steps skip it.
    for (const char* name : kPages) {
        CEGUI::Window* window = top->isChild(name) ? top->getChild(name) : nullptr;
        if (window)
            top->removeChild(window);
        pages_[name] = window;
    }
    // Must follow the loop above, because the controls are searched for below the windows stored
    // in pages_.
    buildWidgets();
    ensureFoldWindows(kFoldCount);
    for (int i = 0; i < kFoldCount; ++i)
        foldWindows_[size_t(i)]->setTitle(kColumnFoldTitles[i]);
    // One list of pages for each fold, in the order of kColumnFoldTitles. A page named in none of
    // them stays without a parent, and the destructor then has to destroy it.
    const std::vector<std::vector<const char*>> foldPages = {
        {"mMainSetting"},
        {"mRingSetting", "mMJ_HoldingSetting", "mMJ_MJ2Setting", "mMJ_MJ3Setting"},
        {"mC2dSetting"},
        {"mHoopSetting", "mGroutSleeveSetting"},
        {"mTopColumnSetting"}};
    for (int i = 0; i < kFoldCount; ++i)
        for (const char* name : foldPages[size_t(i)])
            if (CEGUI::Window* window = pages_[name])
                foldWindows_[size_t(i)]->addContent(window);
    // By now the top window holds none of the pages in use, so only the empty shell and what was
    // left in it goes.
    manager->destroyWindow(top);
    sortTabGroups();
    setVisible(false);
}

GUI_ColumnSetting::~GUI_ColumnSetting()
{
    // Destroying an active box deactivates it: its handler must not run on a panel going away.
    updating = true;
    // Pages the refresh left in no fold window (the shear-key and cavity pages, or the pages of
    // folds hidden for mixed column types) go with the panel too.
    std::vector<CEGUI::Window*> loose;
    // Collected before the fold windows are destroyed: afterwards the pages inside them are gone,
    // and asking those for a parent would touch dead windows.
    for (const auto& [name, window] : pages_)
        if (window && !window->getParent())
            loose.push_back(window);
    destroyFoldWindowTrees();
    if (CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr())
        for (CEGUI::Window* window : loose)
            manager->destroyWindow(window);
}

// Connects every row of the widget table to its window. The window manager and pages_ must be
// ready, and the entries point at the table rows, so the table has to outlive them.
void GUI_ColumnSetting::buildWidgets()
{
    entries_.clear();
    for (const ColumnSettingWidget& spec : widgetTable()) {
        CEGUI::Window* w = findWindowBelow(pages_[spec.page], spec.name);
        // An entry is added even when the layout has no such window. Its null window is what the
        // lookup returns, so callers must expect null.
        entries_.push_back({&spec, w});
        if (!w)
            continue;
        switch (spec.kind) {
        case ColumnWidgetKind::Number:
        case ColumnWidgetKind::Text:
            if (auto* box = dynamic_cast<CEGUI::Editbox*>(w)) {
                // A box with no pattern of its own takes digits only, which rules out a sign and a
                // decimal point.
                box->setValidationString(spec.validation ? spec.validation : "[0-9]*");
                // Remembers the text at activation separately for each box. acceptEdit compares
                // against it to tell an edit from a mere visit, so a box without this subscription
                // would never have its text applied.
                box->subscribeEvent(CEGUI::Window::EventActivated, [this, box](const CEGUI::EventArgs& args) {
                    activatedTexts_[box] = box->getText();
                    return rememberActivatedText(args);
                });
                // Enter and loss of focus lead to the same handler. The remembered text and the
                // updating flag keep one edit from being applied twice.
                box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                    CEGUI::Event::Subscriber(&GUI_ColumnSetting::onEditAccepted, this));
                box->subscribeEvent(CEGUI::Window::EventDeactivated,
                                    CEGUI::Event::Subscriber(&GUI_ColumnSetting::onEditAccepted, this));
                // The group's Tab handler moves to the next box of the group.
                if (spec.tabGroup >= 0)
                    addToTabGroup(spec.tabGroup, box);
            }
            break;
        case ColumnWidgetKind::Display:
            if (auto* box = dynamic_cast<CEGUI::Editbox*>(w))
                box->setValidationString("[0-9]*");
            break;
        case ColumnWidgetKind::Option:
            w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                              CEGUI::Event::Subscriber(&GUI_ColumnSetting::onRadioSelected, this));
            break;
        case ColumnWidgetKind::Check:
            w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                              CEGUI::Event::Subscriber(&GUI_ColumnSetting::onCheckToggled, this));
            break;
        case ColumnWidgetKind::List:
            if (auto* combo = dynamic_cast<CEGUI::Combobox*>(w)) {
                std::vector<std::string> texts;
                for (const char* text : columnItemTable(spec.items))
                    texts.emplace_back(text);
                fillComboItems(combo, texts);
                // These two lists can hold many library names, so their edit boxes accept typing,
                // which narrows the list in onNameTyped. The other lists are read-only and offer
                // just their items.
                const bool named = std::strcmp(spec.name, "mC2dName") == 0 || std::strcmp(spec.name, "mCustomApPropertyName") == 0;
                combo->setReadOnly(!named);
                combo->setMouseInputPropagationEnabled(true);
                combo->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                                      CEGUI::Event::Subscriber(&GUI_ColumnSetting::onListAccepted, this));
                // Returning true marks the press as handled, so it does not travel on to the
                // parent windows although propagation is switched on above.
                combo->subscribeEvent(CEGUI::Window::EventMouseButtonDown, [](const CEGUI::EventArgs&) { return true; });
                combo->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed,
                                      CEGUI::Event::Subscriber(&GUI_ColumnSetting::onDropListShown, this));
                // The counterpart of onDropListShown, which turns clipping by the parent off while
                // the list is open.
                combo->subscribeEvent(CEGUI::Combobox::EventDropListRemoved, &restoreComboClipping);
                // The subscription is on the inner edit box, not on the list, which is why
                // onNameTyped has to ask the event's window for its parent.
                if (named)
                    combo->getEditbox()->subscribeEvent(CEGUI::Window::EventTextChanged,
                                                        CEGUI::Event::Subscriber(&GUI_ColumnSetting::onNameTyped, this));
            }
            break;
        case ColumnWidgetKind::Button:
            w->subscribeEvent(CEGUI::PushButton::EventClicked,
                              CEGUI::Event::Subscriber(&GUI_ColumnSetting::onButtonClicked, this));
            break;
        case ColumnWidgetKind::Shape:
        case ColumnWidgetKind::Frame:
            break;
        }
    }
    // Both section frames take one place: only one of them is shown.
    if (CEGUI::Window* rec = widget("mC2dSetting", "mRecParmFram"))
        if (CEGUI::Window* cycle = widget("mC2dSetting", "mCycleParmFram"))
            cycle->setPosition(rec->getPosition());
}

// ---- lookups -----------------------------------------------------------------------------------

CEGUI::Window* GUI_ColumnSetting::widget(std::string_view pageName, std::string_view name) const
{
    // The page is part of the key because names repeat: "mAPType" options occur on the sleeve page
    // and on another page with a different meaning.
    for (const Entry& e : entries_)
        if (name == e.spec->name && pageName == e.spec->page)
            return e.window;
    return nullptr;
}

CEGUI::Window* GUI_ColumnSetting::widget(std::string_view name) const
{
    return firstControlNamed(entries_, name);
}

CEGUI::Window* GUI_ColumnSetting::page(std::string_view name) const
{
    return pageNamed(pages_, name);
}

const GUI_ColumnSetting::Entry* GUI_ColumnSetting::entryOf(const CEGUI::Window* window) const
{
    return entryBoundTo(entries_, window);
}

std::vector<CEGUI::Window*> GUI_ColumnSetting::group(std::string_view pageName, std::string_view stem, int count) const
{
    // Builds names such as "mAirOutletDir_2" from stem and position. The position is a single
    // character, so count must not exceed 10. Controls that are not found stay in the result as
    // null, which keeps index and option number the same.
    std::vector<CEGUI::Window*> out;
    for (int i = 0; i < count; ++i)
        out.push_back(widget(pageName, std::string(stem) + "_" + char('0' + i)));
    return out;
}

// Box i gives bit i: with boxes 0 and 2 selected the result is 1 + 4 = 5. It reads the controls,
// not the columns, so it must be called before a refresh rewrites them.
int32_t GUI_ColumnSetting::maskOf(std::string_view pageName, std::string_view stem) const
{
    int32_t mask = 0;
    const auto boxes = group(pageName, stem, 4);
    for (int i = 0; i < 4; ++i)
        if (isToggleSelected(boxes[size_t(i)]))
            mask |= 1 << i;
    return mask;
}

// ---- edit boxes --------------------------------------------------------------------------------

bool GUI_ColumnSetting::onEditAccepted(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        acceptEdit(event->window);
    return true;
}

// Applies the text of one box to the selected columns and then settles the focus. It leaves early,
// with focus and text untouched, when the text is the same as at activation.
void GUI_ColumnSetting::acceptEdit(CEGUI::Window* w)
{
    auto* box = dynamic_cast<CEGUI::Editbox*>(w);
    const Entry* entry = entryOf(w);
    if (updating || !box || !entry)
        return;
    bool refused = false;
    bool refreshAfter = false;
    {
        // The scope ends before the refresh below, so the flag is back to its former value by
        // then. A second scope covers the focus changes at the end.
        restoreUpdatingFlag scope(updating);
        box->setSelection(0, 0);
        const CEGUI::String text = box->getText();
        // Each box against the text it had when it was activated: the toolkit activates the next
        // box before the last one hears that it lost the focus. A box never activated was never
        // typed into.
        const auto remembered = activatedTexts_.find(box);
        if (remembered == activatedTexts_.end() || text == remembered->second)
            return;
        GUI_Base::lastActivatedText() = text;
        // Stored before the value is applied: another event for this box with the same text then
        // ends at the comparison above.
        activatedTexts_[box] = text;
        const std::string name = entry->spec->name;
        const std::string typed = text.c_str();
        const auto columns = collectSelectedColumns();
        UndoBase* group = nullptr;

        if (name == "mMouldName") {
            for (const auto& column : columns) {
                // The undo functions capture this shared pointer by value, so the column stays
                // alive as long as its records do. The mould name is held by the column and not by
                // its setting, which is why it does not go through applySettingToColumns.
                std::shared_ptr<BaseObject> object = column;
                addToGestureUndo(group, FillValueUndo2::create([object] { object->markRenderDataDirty(); }, false));
                // The record is made before the assignment below, while its getter still yields
                // the old name.
                addToGestureUndo(group, ModifyUndo2<std::string>::make([object] { return object->mouldName; },
                                                                   [object](const std::string& v) { object->mouldName = v; },
                                                                   std::string()));
                if (column->mouldName != typed)
                    column->mouldName = typed;
                column->markRenderDataDirty();
            }
        } else if (name == "mMJ_HoldingName" || name == "mMJ_MJ2Name" || name == "mMJ_MJ3Name") {
            refused = applySettingToColumns(columns, group,
                                            [&](ColumnSetting2& copy) { return setColumnName(copy, name, typed); });
        } else if (name == "mRingsCount" || name == "mMaxGroutHoleSideCount" || findColumnFloatRule(name)) {
            // One reader for every box, in any locale; a number it cannot read, or one too large for
            // any box, is refused before it is rounded or narrowed.
            const std::optional<double> v = readColumnTypedNumber(typed);
            if (columns.empty()) {
                // Nothing selected: nothing applied, nothing said.
            } else if (!v) {
                refused = true;
            } else if (const ColumnFloatRule* rule = findColumnFloatRule(name)) {
                // The typed number is in the unit of the box and is converted by the rule's unit
                // before it is stored. The conversion is done once, outside the setter, so all
                // selected columns receive the same value.
                const float value = columnInputValue(rule->unit, *v);
                refused = applySettingToColumns(columns, group,
                                                [&](ColumnSetting2& copy) { return setColumnFloat(copy, *rule, value); });
            } else {
                // Counts are rounded, not cut off: 2.6 becomes 3, and a half goes away from zero.
                const auto n = int32_t(std::round(float(*v)));
                const bool rings = name == "mRingsCount";
                refused = applySettingToColumns(columns, group, [&](ColumnSetting2& copy) {
                    return rings ? setColumnRingCount(copy, n) : setColumnMaxGroutHoleSideCount(copy, n);
                });
                // An accepted ring count also refreshes the panel, while other accepted boxes keep
                // the text as typed.
                refreshAfter = rings && !refused;
            }
        }
    }
    if (refused || refreshAfter) {
        refresh();
        // The refresh shows the stored value; that text is the remembered one, so leaving the box
        // without typing does nothing.
        GUI_Base::lastActivatedText() = box->getText();
        activatedTexts_[box] = box->getText();
    }
    // Moving the focus deactivates another box: its handler must not run inside this one.
    restoreUpdatingFlag scope(updating);
    // A refused box keeps the focus with its whole text selected, so the next key replaces it. An
    // accepted one gives the focus up.
    if (refused) {
        consolePrint(kRefused, kConsoleHint, kConsoleBlack);
        box->setSelection(0, box->getText().length());
        box->activate();
    } else {
        box->setSelection(0, 0);
        box->deactivate();
    }
}

// ---- option buttons ----------------------------------------------------------------------------

bool GUI_ColumnSetting::onRadioSelected(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        selectOption(event->window);
    return true;
}

// Switching to precast needs a detail drawing, so columns without one are passed over while the
// rest are still changed. Switching back has no such condition. The message comes once after the
// loop, however many columns were skipped.
void GUI_ColumnSetting::setPrecast(bool precast)
{
    UndoBase* group = nullptr;
    bool skipped = false;
    for (const auto& column : collectSelectedColumns()) {
        if (precast && !column->findDrawingSetting()) {
            skipped = true;
            continue;
        }
        // The state has to be recorded before the flag is changed, or undo would bring back the
        // new value.
        addToGestureUndo(group, createColumnStateRecord(*column, false));
        column->setDetailFlag(precast ? 1 : 0);
    }
    if (skipped)
        consolePrint(kNoDetail, kConsoleError, kConsoleBlack);
}

// Stores the option just switched on in all selected columns. The name is tested stem by stem,
// with k taking the option's number from the stem that matches.
void GUI_ColumnSetting::selectOption(CEGUI::Window* button)
{
    const Entry* entry = entryOf(button);
    if (updating || !entry)
        return;
    {
        restoreUpdatingFlag scope(updating);
        // The event of the option that was switched off changes nothing.
        if (!isToggleSelected(button))
            return;
        const std::string_view name = entry->spec->name;
        const std::string_view pageName = entry->spec->page;
        const auto columns = collectSelectedColumns();
        UndoBase* group = nullptr;
        auto apply = [&](const std::function<bool(ColumnSetting2&)>& set) { applySettingToColumns(columns, group, set); };
        int k = -1;
        if ((k = optionIndexOf(name, "mIsPrefab")) >= 0) {
            // setPrecast collects the columns itself and keeps its own undo group, so the local
            // ones are not used on this path.
            setPrecast(k == 1);
        } else if ((k = optionIndexOf(name, "mAPType")) >= 0 && pageName == "mGroutSleeveSetting") {
            // This branch also asks for the page and must stay ahead of the next one, which takes
            // "mAPType" on any other page. The array turns option numbers into stored kinds, so
            // option 2 stores 5; columnConnectionOption goes the other way.
            static constexpr int32_t kKinds[3] = {1, 2, 5};
            if (k < 3) {
                const int32_t kind = kKinds[k];
                // Kind 5 needs at least one record in the sleeve library. With none, a message
                // appears and nothing is stored, and the refresh at the end sets the buttons back
                // to the stored kind.
                if (kind == 5 && getPropertyLibrary(kPropertyGroutSleeve).size() == 0) {
                    os::showMessageBox({kNoSleeve, "提示", os::MessageBoxButtons::Ok, os::MessageBoxIcon::None});
                } else {
                    apply([kind](ColumnSetting2& copy) { return copy.setConnectionType(kind); });
                }
            }
        } else if ((k = optionIndexOf(name, "mAPType")) >= 0) {
            static constexpr int32_t kEnds[3] = {0, 3, 6};
            if (k < 3)
                apply([v = kEnds[k]](ColumnSetting2& copy) { return setColumnTopAnchorType(copy, v); });
        } else if ((k = optionIndexOf(name, "mLinkTopAndBottomType")) >= 0) {
            apply([k](ColumnSetting2& copy) { return setColumnLinkTopAndBottomType(copy, k); });
        } else if ((k = optionIndexOf(name, "mAirOutletDir")) >= 0) {
            // The direction is stored as a mask, not as an option number: option 2 selected alone
            // gives 4, which columnAirOutletOption turns back into 2.
            const int32_t mask = maskOf(pageName, "mAirOutletDir");
            apply([mask](ColumnSetting2& copy) { return copy.setAirOutletDirection(mask); });
        } else if ((k = optionIndexOf(name, "mCavityHoleType")) >= 0) {
            apply([k](ColumnSetting2& copy) { return setColumnCavityHoleType(copy, k == 0 ? 0 : 1); });
        } else if (optionIndexOf(name, "mVerticalRebarExtend") >= 0) {
            // The full name, number included, goes to setColumnSwitch, which has to tell the
            // options apart. The value is always true because a button being switched off has
            // already returned above.
            const std::string input(name);
            apply([&input](ColumnSetting2& copy) { return setColumnSwitch(copy, input, true); });
        }
    }
    refresh();
}

// ---- check boxes -------------------------------------------------------------------------------

bool GUI_ColumnSetting::onCheckToggled(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        toggleCheck(event->window);
    return true;
}

// Handles two sorts of boxes: those that are one bit of a four-box mask, and plain switches known
// by their own name.
void GUI_ColumnSetting::toggleCheck(CEGUI::Window* box)
{
    const Entry* entry = entryOf(box);
    if (updating || !entry)
        return;
    {
        restoreUpdatingFlag scope(updating);
        const std::string name = entry->spec->name;
        const std::string_view pageName = entry->spec->page;
        const auto columns = collectSelectedColumns();
        UndoBase* group = nullptr;
        bool mask = false;
        for (const char* stem : {"mGrountHoleDirMsk", "mTopRbExtendDirMsk", "mMJ_HoldingMsk", "mMJ_MJ2Msk", "mMJ_MJ3Msk"})
            if (optionIndexOf(name, stem) >= 0) {
                mask = true;
                // The whole mask is read again from all four boxes instead of flipping one bit:
                // boxes 0 and 3 give 9. Columns that differed before therefore all end up with the
                // same mask.
                const int32_t value = maskOf(pageName, stem);
                const std::string field = stem;
                applySettingToColumns(columns, group, [&](ColumnSetting2& copy) {
                    if (field == "mGrountHoleDirMsk")
                        return copy.setGroutHoleFaceMask(value);
                    if (field == "mTopRbExtendDirMsk")
                        return copy.setTopBarExtendDirectionMask(value);
                    if (field == "mMJ_HoldingMsk")
                        return copy.setHoldingFaceMask(value);
                    if (field == "mMJ_MJ2Msk")
                        return copy.setMj2FaceMask(value);
                    return copy.setMj3FaceMask(value);
                });
            }
        if (!mask) {
            const bool on = isToggleSelected(box);
            applySettingToColumns(columns, group, [&](ColumnSetting2& copy) { return setColumnSwitch(copy, name, on); });
        }
    }
    refresh();
}

// ---- lists -------------------------------------------------------------------------------------

bool GUI_ColumnSetting::onListAccepted(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        acceptListChoice(event->window);
    return true;
}

// Gives the named drawing to the selection. What receives it depends on the work phase, and either
// way the records land in one undo group.
void GUI_ColumnSetting::chooseDetailDrawing(const std::string& name)
{
    UndoBase* group = nullptr;
    const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    if (graphics && graphics->workPhase == 1) {
        // Recognition phase: the column groups take the name, the columns stay as they are.
        for (const auto& result : collectSelectedColumnGroups()) {
            addToGestureUndo(group, ModifyUndo2<std::string>::make(
                                        [result] { return result->getColumnSettingName(); },
                                        [result](const std::string& v) {
                                            // The comparison keeps undo and redo from setting a
                                            // name that is already there, just as the direct
                                            // change below does.
                                            if (result->getColumnSettingName() != v)
                                                result->setColumnSettingName(v);
                                        },
                                        std::string()));
            if (result->getColumnSettingName() != name)
                result->setColumnSettingName(name);
        }
    } else {
        for (const auto& column : collectSelectedColumns())
            column->assignDetailWithUndo(name, group);
    }
    // Runs in both phases, even when nothing was selected; the group is then still null.
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->selectionProperty)
        main->selectionProperty->onSelectionChanged(group);
}

void GUI_ColumnSetting::acceptListChoice(CEGUI::Window* list)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(list);
    const Entry* entry = entryOf(list);
    if (updating || !combo || !entry)
        return;
    // Lists whose choice leaves the rest of the panel as it is clear this. A new column type or
    // detail drawing keeps it set, so the whole panel is shown again.
    bool refreshAfter = true;
    {
        restoreUpdatingFlag scope(updating);
        CEGUI::ListboxItem* chosen = combo->getSelectedItem();
        // A list without a chosen item has no position: nothing is stored.
        const int32_t index = chosen ? int32_t(combo->getItemIndex(chosen)) : -1;
        const std::string text = chosen ? std::string(chosen->getText().c_str()) : std::string(combo->getText().c_str());
        const std::string_view name = entry->spec->name;
        const auto columns = collectSelectedColumns();
        UndoBase* group = nullptr;
        if (name == "ComboboxConcreteIntensity") {
            applySettingToColumns(columns, group, [index](ColumnSetting2& c) { return setColumnConcreteGrade(c, index); });
            refreshAfter = false;
        } else if (name == "mAnti_Earthquake_Level_main") {
            applySettingToColumns(columns, group, [index](ColumnSetting2& c) { return setColumnSeismicGrade(c, index); });
            refreshAfter = false;
        } else if (name == "mColumnType") {
            applySettingToColumns(columns, group, [index](ColumnSetting2& c) { return setColumnType(c, index); });
        } else if (name == "mCustomApPropertyName") {
            // Text that was typed but matches no chosen item is not stored. Typing only narrows
            // the list; a choice from it is needed.
            if (chosen)
                applySettingToColumns(columns, group, [&text](ColumnSetting2& c) { return c.setCustomSleeveName(text); });
            refreshAfter = false;
        } else if (name == "mRingTypeName") {
            if (chosen)
                applySettingToColumns(columns, group,
                                      [&text](ColumnSetting2& c) { return setColumnName(c, "mRingTypeName", text); });
            refreshAfter = false;
        } else if (name == "mC2dName") {
            if (chosen)
                chooseDetailDrawing(text);
        }
    }
    if (refreshAfter)
        refresh();
}

bool GUI_ColumnSetting::onDropListShown(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    auto* combo = event ? dynamic_cast<CEGUI::Combobox*>(event->window) : nullptr;
    if (updating || !combo)
        return true;
    restoreUpdatingFlag scope(updating);
    // Lets the open list reach beyond its parent window, which would otherwise cut it off.
    combo->setClippedByParent(false);
    // The library is read at each opening, so records added or renamed in the meantime appear
    // without a refresh of the panel.
    fillLibraryList(combo);
    return true;
}

// Lists with other names are left alone and keep the fixed items they got in buildWidgets.
void GUI_ColumnSetting::fillLibraryList(CEGUI::Combobox* combo)
{
    const std::string_view name = columnWindowName(combo);
    if (name == "mC2dName") {
        fillNameList(getPropertyLibrary(kPropertyColumnSection).records(), combo);
    } else if (name == "mCustomApPropertyName") {
        fillNameList(getPropertyLibrary(kPropertyGroutSleeve).records(), combo);
    } else if (name == "mRingTypeName") {
        std::vector<std::string> names;
        // Only ring records with a nonzero type are offered. Positions in this list therefore
        // differ from positions in the library, and acceptListChoice goes by the text of the item.
        for (const auto& record : getPropertyLibrary(kPropertyRingRebar).records())
            if (auto ring = std::dynamic_pointer_cast<RingRebarProperty>(record); ring && ring->type != 0)
                names.push_back(record->name);
        fillComboItems(combo, names);
    }
}

bool GUI_ColumnSetting::onNameTyped(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (updating || !event || !event->window)
        return true;
    auto* combo = dynamic_cast<CEGUI::Combobox*>(event->window->getParent());
    if (!combo)
        return true;
    // Choosing an item writes its text into the edit box too: that is no typing, and refilling the
    // list then would take the chosen item away before the choice is handled.
    if (CEGUI::ListboxItem* chosen = combo->getSelectedItem(); chosen && chosen->getText() == combo->getEditbox()->getText())
        return true;
    // Refilling the list can raise events of its own, and the flag keeps them from coming back in
    // here.
    restoreUpdatingFlag scope(updating);
    const std::string typed = combo->getEditbox()->getText().c_str();
    const std::string_view name = columnWindowName(combo);
    if (name == "mC2dName")
        fillNameList(getPropertyLibrary(kPropertyColumnSection).findRecordsContaining(typed), combo);
    else if (name == "mCustomApPropertyName")
        fillNameList(getPropertyLibrary(kPropertyGroutSleeve).findRecordsContaining(typed), combo);
    return true;
}

// Null records are skipped, so an item's position is no library index; use its text to find the
// record.
void GUI_ColumnSetting::fillNameList(const std::vector<std::shared_ptr<propertyBase>>& records, CEGUI::Combobox* combo)
{
    std::vector<std::string> names;
    for (const auto& record : records)
        if (record)
            names.push_back(record->name);
    fillComboItems(combo, names);
}

// ---- buttons -----------------------------------------------------------------------------------

bool GUI_ColumnSetting::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        clickButton(event->window);
    return true;
}

// Opens the library manager on the library that belongs to the button. For detail drawings it also
// tries to select the record the chosen columns use.
void GUI_ColumnSetting::clickButton(CEGUI::Window* button)
{
    const Entry* entry = entryOf(button);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (updating || !entry || !main || !main->customBuildInManager)
        return;
    restoreUpdatingFlag scope(updating);
    GUI_CustomBuildInManager& manager = *main->customBuildInManager;
    const std::string_view name = entry->spec->name;
    if (name == "mOpenPorpertyManager") {
        manager.openKind(kPropertyGroutSleeve);
        manager.setVisible(true);
    } else if (name == "mOpenC2dManager") {
        manager.openKind(kPropertyColumnSection);
        manager.setVisible(true);
        std::vector<std::shared_ptr<Column2D_Data>> details;
        // Columns without a drawing do not count, so one column with a drawing among several
        // without is enough to decide the record.
        for (const auto& column : collectSelectedColumns())
            if (auto detail = column->findDrawingSetting(); detail && std::find(details.begin(), details.end(), detail) == details.end())
                details.push_back(detail);
        if (details.empty())
            return;
        // A record is selected only when all the drawings share one name. With two different names
        // the manager just stays open on the library.
        for (const auto& detail : details)
            if (detail->name != details.front()->name)
                return;
        // The index belongs to the column section library, which openKind has already put on show.
        // A name not found gives a negative index and selects nothing.
        const int index = getPropertyLibrary(kPropertyColumnSection).indexOf(details.front()->name);
        if (index >= 0 && manager.isVisible())
            manager.selectRecord(index);
    }
}

}  // namespace zel
