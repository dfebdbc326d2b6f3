/*
 * Builds the stair panel from layout pages and turns what the user does there into changes on the
 * settings of the selected stairs and flights. The constructor takes the pages out of the loaded
 * layout, binds their controls by a table and moves them into three folding windows. An event then
 * runs through a thin handler to one worker method, which finds the control's table row, collects
 * the selection and applies a setter, gathering undo records through one pointer that starts null.
 * Workers that change what other controls show call refresh() afterwards. The shared flag
 * "updating" is held while a worker changes windows, so the events this raises return at once.
 */
#include "dialogs/GUI_StairSetting.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "command/CommandManager.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/DialogNumbers.h"
#include "foundation/LogBase.h"
#include "model/UndoRecords.h"
#include "stair/Stair.h"
#include "stair/StairSettingRules.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "ui/DialogScopes.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {

// Indexed like the page lists in the constructor: title 0 belongs to the fold with "Setting1",
// "Setting0" and "Setting2". Reordering one without the other puts pages under the wrong heading.
constexpr const char* kStairFoldTitles[GUI_StairSetting::kFoldCount] = {"楼梯——总体设置", "楼梯——钢筋设置",
                                                                         "楼梯——预埋件设置"};

// The returned text belongs to the window, so a view made from it must not be used once the window
// is destroyed. A null window gives an empty name.
const char* stairWindowName(const CEGUI::Window* window)
{
    return window ? window->getName().c_str() : "";
}

}  // namespace

// ---- the selection's records -------------------------------------------------------------------

std::vector<const subStairSetting*> flightSettingsOf(const std::vector<std::shared_ptr<subStairStair>>& flights)
{
    // Different flights can share one settings record. The linear search keeps the order of first
    // appearance: flights with records r1, r2, r1 give {r1, r2}. The pointers do not own the
    // records.
    std::vector<const subStairSetting*> out;
    for (const auto& flight : flights) {
        // A null flight, or one without an active setting, adds nothing, so the result can be
        // shorter than the selection, or empty.
        const subStairSetting* record = flight ? flight->getActiveSetting().get() : nullptr;
        if (record && std::find(out.begin(), out.end(), record) == out.end())
            out.push_back(record);
    }
    return out;
}

// The same collection for the stair's own record: two flights that return the same stair setting
// give one entry. The result holds plain pointers and no nulls.
std::vector<const stairSetting*> stairSettingsOf(const std::vector<std::shared_ptr<subStairStair>>& flights)
{
    std::vector<const stairSetting*> out;
    for (const auto& flight : flights) {
        const stairSetting* record = flight ? flight->getStairSetting() : nullptr;
        if (record && std::find(out.begin(), out.end(), record) == out.end())
            out.push_back(record);
    }
    return out;
}

// ---- construction ------------------------------------------------------------------------------

GUI_StairSetting::GUI_StairSetting()
{
    // Without the window system or the layout the constructor stops here or just below, leaving a
    // panel without pages or bound controls. The lookups therefore have to cope with names that
    // are not there.
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* top = loadLayoutTop(kLayout);
    if (!top)
        return;
    // Each page is detached from the layout's top window, because destroying that window further
    // down would destroy its children too. A page the layout lacks is kept as null.
    for (const char* name : kPages) {
        CEGUI::Window* window = top->isChild(name) ? top->getChild(name) : nullptr;
        if (window)
            top->removeChild(window);
        pages_[name] = window;
    }
    // Needs the pages stored above: every control is searched for below its page. The widget()
    // calls that follow in turn need the index built here.
    buildWidgets();
    buildFirstStepBlock();
    // The two parts of each key-hole group show only once the display knows the key-hole kind.
    for (const char* group : {"pouSetting", "pouSetting3"})
        for (const char* part : {"pouCom1", "pouCom2"})
            if (CEGUI::Window* w = widget(group, part))
                w->setVisible(false);
    ensureFoldWindows(kFoldCount);
    for (int i = 0; i < kFoldCount; ++i)
        foldWindows_[size_t(i)]->setTitle(kStairFoldTitles[i]);
    // One list per fold, in the order the pages are added, which is not the order of their
    // numbers. A page left out of these lists stays without a parent and is destroyed separately
    // by the destructor.
    const std::vector<std::vector<const char*>> foldPages = {
        {"Setting1", "Setting0", "Setting2"}, {"Setting3", "Setting4", "Setting6"}, {"Setting5"}};
    for (int i = 0; i < kFoldCount; ++i)
        for (const char* name : foldPages[size_t(i)])
            if (CEGUI::Window* window = pages_[name])
                foldWindows_[size_t(i)]->addContent(window);
    // By now the found pages hang in the folds or stand alone, so only the emptied shell and
    // whatever else the layout held go with it.
    manager->destroyWindow(top);
    sortTabGroups();
    setVisible(false);
}

GUI_StairSetting::~GUI_StairSetting()
{
    // Destroying an active box deactivates it: its handler must not run on a panel going away.
    updating = true;
    stepBlocks_.clear();
    // Pages without a parent are gathered before the fold trees are destroyed. Afterwards the
    // pointers of the pages inside those trees would dangle, and asking them for their parent
    // would read freed memory.
    std::vector<CEGUI::Window*> loose;
    for (const auto& [name, window] : pages_)
        if (window && !window->getParent())
            loose.push_back(window);
    destroyFoldWindowTrees();
    if (CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr())
        for (CEGUI::Window* window : loose)
            manager->destroyWindow(window);
}

// Walks the widget table once and makes one entry per row, also when the window is missing. A row
// thus keeps its position, and the later code tests the window for null.
void GUI_StairSetting::buildWidgets()
{
    entries_.clear();
    entriesByName_.clear();
    for (const StairSettingWidget& spec : widgetTable()) {
        CEGUI::Window* w = findWindowBelow(scopeOf(spec), spec.name);
        // The index is taken before the entry is appended, so it is the position the entry is
        // about to get. A name used in several groups collects several indices, in table order.
        entriesByName_[spec.name].push_back(uint32_t(entries_.size()));
        entries_.push_back({&spec, w});
        if (!w)
            continue;
        switch (spec.kind) {
        case StairWidgetKind::Number:
        case StairWidgetKind::Text:
            if (auto* box = dynamic_cast<CEGUI::Editbox*>(w)) {
                // A row without its own pattern accepts digits only, which also lets the box be
                // empty but allows no sign and no decimal point.
                box->setValidationString(spec.validation ? spec.validation : "[0-9]*");
                // Both Enter and losing the focus commit. Enter makes commitEdit deactivate the
                // box, which raises the second event while "updating" is set, so one edit is not
                // applied twice.
                if (spec.commits) {
                    box->subscribeEvent(CEGUI::Window::EventActivated, [this, box](const CEGUI::EventArgs& args) {
                        activatedTexts_[box] = box->getText().c_str();
                        return rememberActivatedText(args);
                    });
                    box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                        CEGUI::Event::Subscriber(&GUI_StairSetting::onEditCommitted, this));
                    box->subscribeEvent(CEGUI::Window::EventDeactivated,
                                        CEGUI::Event::Subscriber(&GUI_StairSetting::onEditCommitted, this));
                }
                if (spec.tabGroup >= 0)
                    addToTabGroup(spec.tabGroup, box);
            }
            break;
        case StairWidgetKind::Option:
            // This event comes for the button that is switched off as well as for the one switched
            // on; selectOption sorts them apart.
            w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                              CEGUI::Event::Subscriber(&GUI_StairSetting::onOptionSelected, this));
            break;
        case StairWidgetKind::Check:
            w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                              CEGUI::Event::Subscriber(&GUI_StairSetting::onCheckChanged, this));
            break;
        case StairWidgetKind::List:
            if (auto* combo = dynamic_cast<CEGUI::Combobox*>(w)) {
                // The order of these texts matters: apart from the ring names, acceptListChoice
                // passes on an item's position, not its text. "C30" arrives as 2, so inserting an
                // entry before it would change what a choice stores.
                std::vector<std::string> texts;
                const std::string_view name = spec.name;
                if (name == "ComboboxConcreteIntensity")
                    texts = {"C20", "C25", "C30", "C35", "C40", "C45", "C50", "C55", ">=60"};
                else if (name == "mRebar_Intensity")
                    texts = {"HPB300", "HRB335", "HRB400", "HRB500"};
                else if (name == "ComboboxCutFlightNum")
                    texts = {"1", "2", "3"};
                else if (name == "mStepHole_M3Type")
                    texts = {"竖向", "横向"};
                // The ring name lists have no texts above and start empty; onRingListShown fills
                // them each time they open.
                fillComboItems(combo, texts);
                combo->setReadOnly(true);
                combo->setMouseInputPropagationEnabled(true);
                combo->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                                      CEGUI::Event::Subscriber(&GUI_StairSetting::onListAccepted, this));
                // Returning true reports the press as handled.
                combo->subscribeEvent(CEGUI::Window::EventMouseButtonDown, [](const CEGUI::EventArgs&) { return true; });
                combo->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed,
                                      CEGUI::Event::Subscriber(&GUI_StairSetting::onRingListShown, this));
                combo->subscribeEvent(CEGUI::Combobox::EventDropListRemoved, &restoreComboClipping);
            }
            break;
        case StairWidgetKind::Button:
            w->subscribeEvent(CEGUI::PushButton::EventClicked,
                              CEGUI::Event::Subscriber(&GUI_StairSetting::onButtonClicked, this));
            break;
        case StairWidgetKind::Frame:
            break;
        }
    }
    // These go through widget(), so they can only be looked up after the loop has filled the
    // index. Either may be null if the layout lacks it.
    applyButton_ = widget("Setting1", "mApplyStepParm");
    noteWindow_ = widget("Setting1", "mNotifyTetxt");
}

// ---- lookups -----------------------------------------------------------------------------------

CEGUI::Window* GUI_StairSetting::scopeOf(const StairSettingWidget& spec) const
{
    // A row with a group is searched for inside that group's window. This keeps controls of the
    // same name apart, such as "pouCom1" in "pouSetting" and in "pouSetting3".
    CEGUI::Window* pageWindow = page(spec.page);
    if (!spec.group || !pageWindow)
        return pageWindow;
    return findWindowBelow(pageWindow, spec.group);
}

// Looks in two passes: first for a row whose group matches, or whose page matches if it has no
// group, then for any row on a page of that name. The first match decides, even when its window is
// null.
CEGUI::Window* GUI_StairSetting::widget(std::string_view group, std::string_view name) const
{
    const auto named = entriesByName_.find(name);
    if (named == entriesByName_.end())
        return nullptr;
    for (uint32_t i : named->second) {
        const StairSettingWidget& spec = *entries_[i].spec;
        if (group == (spec.group ? spec.group : spec.page))
            return entries_[i].window;
    }
    // A control directly on a page may be asked for by its page.
    for (uint32_t i : named->second)
        if (group == entries_[i].spec->page)
            return entries_[i].window;
    return nullptr;
}

// Without a group the first table row of that name wins, so a name used in several groups needs
// the other overload. Null for an unknown name or a window the layout lacks.
CEGUI::Window* GUI_StairSetting::widget(std::string_view name) const
{
    const auto named = entriesByName_.find(name);
    return named == entriesByName_.end() ? nullptr : entries_[named->second.front()].window;
}

CEGUI::Window* GUI_StairSetting::page(std::string_view name) const
{
    return pageNamed(pages_, name);
}

const GUI_StairSetting::Entry* GUI_StairSetting::entryOf(const CEGUI::Window* window) const
{
    return entryBoundTo(entries_, window);
}

// ---- edit boxes --------------------------------------------------------------------------------

bool GUI_StairSetting::onEditCommitted(const CEGUI::EventArgs& args)
{
    // The pointer form of the cast gives null for arguments of another kind, and the event is then
    // ignored instead of throwing.
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        commitEdit(event->window);
    return true;
}

// Reads the box, applies its text to the selection, refreshes, then leaves the box or returns the
// user to it after a refusal. The inner block ends before the refresh so that "updating" has its
// former value again while refresh() runs.
void GUI_StairSetting::commitEdit(CEGUI::Window* w)
{
    auto* box = dynamic_cast<CEGUI::Editbox*>(w);
    const Entry* entry = entryOf(w);
    if (updating || !box || !entry || !entry->spec->commits)
        return;
    bool refused = false;
    bool refreshAfter = true;
    {
        restoreUpdatingFlag scope(updating);
        box->setSelection(0, 0);
        const std::string text = box->getText().c_str();
        // Each box against the text it had when it was activated: the toolkit activates the next
        // box before the last one hears that it lost the focus. A box never activated was never
        // typed into.
        const auto remembered = activatedTexts_.find(box);
        // Unchanged text ends here: no undo record, no refresh and no move of the focus. Merely
        // clicking through the boxes therefore leaves the model alone.
        if (remembered == activatedTexts_.end() || text == remembered->second)
            return;
        GUI_Base::lastActivatedText() = box->getText();
        // Stored before anything is applied, so a branch that returns early, as the landing
        // lengths do, has already recorded this text as dealt with.
        activatedTexts_[box] = text;
        const std::string_view name = entry->spec->name;
        const std::string_view group = entry->spec->group ? entry->spec->group : "";
        const auto stairs = collectSelectedStairs();
        const auto flights = collectSelectedFlights();
        UndoBase* undo = nullptr;
        // One reader for every box, in any locale; a number it cannot read, or one too large for
        // any box, is refused before it is rounded or narrowed.
        std::optional<double> typed = leadingDialogNumber(text);
        // Written as a negated "<=" so that a NaN, for which every comparison is false, is refused
        // along with numbers that are too large.
        if (typed && !(std::fabs(*typed) <= kDialogNumberLimit))
            typed.reset();
        // The zero for unreadable text is only a filler: the branches below test "typed" before
        // they use a number.
        const float v = typed ? float(*typed) : 0.0f;
        // A mould name is free text, so it is taken as typed and a failed number reading does not
        // matter.
        if (name == "mMouldName") {
            editMouldName(text);
        } else if (name == "mSSTTopPlatform_Length" || name == "mSSTBottomPlatform_Length") {
            // The landing length edit reports its own refusals and leaves box and panel alone.
            if (typed)
                editLandingLength(box, v * 0.001f, name == "mSSTTopPlatform_Length");
            else if (!flights.empty())
                consolePrint(kRefused, kConsoleHint, kConsoleBlack);
            return;
        } else if (name == "mStepHoleSpan") {
            const std::optional<int32_t> n = leadingDialogInteger(text);
            // The apply functions return true when a change is refused. Unreadable text
            // short-circuits to a refusal before the setter runs, and with no flight selected
            // nothing counts as refused.
            if (!flights.empty())
                refused = !n || applyFlightSetting(flights, undo, [n](subStairSetting& s, const stairSetting*) {
                              return setStairStepHoleSpan(s, *n);
                          });
        } else if (name == "mEditBoxNonSlipCount" || name == "mLiftPoint_EachCount" || name == "mKeyHoleRebar_Count") {
            // A whole number: the typed value truncated toward zero.
            const auto n = int32_t(std::trunc(v));
            if (!flights.empty())
                refused = !typed || applyFlightSetting(flights, undo, [n, name](subStairSetting& s, const stairSetting*) {
                              if (name == "mEditBoxNonSlipCount")
                                  return setStairNonSlipCount(s, n);
                              if (name == "mLiftPoint_EachCount")
                                  return setStairLiftPointEachCount(s, n);
                              return setStairKeyHoleRebarCount(s, n);
                          });
        } else if (const StairFloatRule* rule = findStairFloatRule(group, name)) {
            // The rule found by group and name carries the unit, the target field and the kind of
            // record, so boxes of the same name in two groups can differ in all three.
            const float value = stairInputValue(stairRuleUnit(*rule), v);
            if (stairRuleRecord(*rule) == StairRecordKind::Stair) {
                if (!stairs.empty())
                    refused = !typed || applyStairSetting(stairs, undo, [rule, value](stairSetting& s) {
                                  return setStairFloat(s, *rule, value);
                              });
            } else if (!flights.empty()) {
                // The flight setter also gets the stair setting that owns the flight's record,
                // which the stair setter above does not need.
                refused = !typed || applyFlightSetting(flights, undo, [rule, value](subStairSetting& s, const stairSetting* owner) {
                              return setFlightFloat(s, *rule, value, owner);
                          });
            }
        } else {
            // A committing box without a rule changes no record. It is still deactivated below,
            // but the panel is not refreshed for it.
            refreshAfter = false;
        }
    }
    if (refreshAfter)
        refresh();
    if (refused) {
        // The refresh shows the stored value; that text is the remembered one, so leaving the box
        // without typing does nothing.
        GUI_Base::lastActivatedText() = box->getText();
        activatedTexts_[box] = box->getText().c_str();
        consolePrint(kRefused, kConsoleHint, kConsoleBlack);
    } else {
        // The refresh may have rewritten the text, so the shown text is remembered, not the typed
        // one. Otherwise the difference could pass for a new edit.
        activatedTexts_[box] = box->getText().c_str();
    }
    // Moving the focus deactivates another box: its handler must not run inside this one.
    restoreUpdatingFlag scope(updating);
    if (refused) {
        // After a refusal the whole text is selected and the box activated again, so that typing
        // replaces the restored value.
        box->setSelection(0, box->getText().length());
        box->activate();
    } else {
        box->setSelection(0, 0);
        box->deactivate();
    }
}

// Gives every selected flight the same name; all records join one undo gesture through the shared
// pointer. An empty text is accepted and clears the name.
void GUI_StairSetting::editMouldName(const std::string& text)
{
    UndoBase* undo = nullptr;
    for (const auto& flight : collectSelectedFlights()) {
        // The undo functions capture this shared pointer, so the flight lives as long as a record
        // can still act on it.
        std::shared_ptr<BaseObject> object = flight;
        addToGestureUndo(undo, FillValueUndo2::create([object] { object->markRenderDataDirty(); }, false));
        // Added before the name is written below, because the getter reads the live field and
        // would otherwise see the new name.
        addToGestureUndo(undo, ModifyUndo2<std::string>::make([object] { return object->mouldName; },
                                                              [object](const std::string& v) { object->mouldName = v; },
                                                              std::string()));
        if (flight->mouldName != text)
            flight->mouldName = text;
        flight->markRenderDataDirty();
    }
}

// A landing has no length of its own to set here: the steps are moved until it has the wanted one.
// Flights are tested one by one, so some may move while others refuse, and the message is printed
// once at the end.
void GUI_StairSetting::editLandingLength(CEGUI::Window*, float metres, bool top)
{
    UndoBase* undo = nullptr;
    bool refused = false;
    for (const auto& flight : collectSelectedFlights()) {
        subStairStair* plain = flight.get();
        // Recorded before the test, also for a flight that then refuses (undo restores its shift).
        addToGestureUndo(undo, ModifyUndo2<float>::make([flight] { return flight->getStepShift(); },
                                                        [plain](const float& v) { plain->setStepShift(v); }, 0.0f));
        const float d = top ? metres - flight->getTopPlatformLength() : metres - flight->getBottomPlatformLength();
        // The sign depends on the end. If the top landing is 1.2 and 1.5 is wanted, d is 0.3 and
        // the steps move by -0.3; for the same change at the bottom they move by +0.3.
        const float move = top ? -d : d;
        if (!flight->canShiftSteps(move)) {
            refused = true;
            continue;
        }
        // The move is relative to the present shift: a shift of 0.1 with a move of -0.3 becomes
        // -0.2.
        flight->setStepShift(flight->getStepShift() + move);
        flight->markRenderDataDirty();
        flight->markAllBarsForRebuild();
    }
    if (refused)
        consolePrint(kRefused, kConsoleHint, kConsoleBlack);
}

// ---- option buttons ----------------------------------------------------------------------------

bool GUI_StairSetting::onOptionSelected(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        selectOption(event->window);
    return true;
}

// Shows one part of the group and hides the other: kind 0 shows "pouCom1", any other value
// "pouCom2". A missing part is skipped.
void GUI_StairSetting::showKeyHoleKind(const char* group, int kind)
{
    if (CEGUI::Window* first = widget(group, "pouCom1"))
        first->setVisible(kind == 0);
    if (CEGUI::Window* second = widget(group, "pouCom2"))
        second->setVisible(kind != 0);
}

void GUI_StairSetting::selectOption(CEGUI::Window* button)
{
    const Entry* entry = entryOf(button);
    if (updating || !entry)
        return;
    bool refreshAfter = false;
    {
        restoreUpdatingFlag scope(updating);
        // The event of the option that was switched off changes nothing.
        if (!isToggleSelected(button))
            return;
        const std::string_view name = entry->spec->name;
        // Falls back to the page for a button outside any group, the same rule by which widget()
        // finds a control.
        const char* group = entry->spec->group ? entry->spec->group : entry->spec->page;
        const auto stairs = collectSelectedStairs();
        const auto flights = collectSelectedFlights();
        UndoBase* undo = nullptr;
        int k = -1;
        // optionIndexOf gives the button's position within its family, counted from zero, or a
        // negative number when the name is of another family. Position 1 of "mFlightCount"
        // therefore sets two flights.
        if ((k = optionIndexOf(name, "mFlightCount")) >= 0) {
            applyStairSetting(stairs, undo, [k](stairSetting& s) { return s.setFlightCount(k + 1); });
            refreshAfter = true;
        } else if ((k = optionIndexOf(name, "mKeyHoleType")) >= 0) {
            // The group's parts follow the choice at once, also when a flight refuses it.
            showKeyHoleKind(group, k);
            // Both key-hole groups use the same button names; only the group tells which of the
            // two type fields is set. No refresh follows, as the visible part was already switched
            // above.
            const bool second = std::strcmp(group, "pouSetting3") == 0;
            applyFlightSetting(flights, undo, [k, second](subStairSetting& s, const stairSetting*) {
                return second ? setStairKeyHoleTypeB(s, k) : setStairKeyHoleType(s, k);
            });
        } else if ((k = optionIndexOf(name, "mSideLiftPointType")) >= 0) {
            applyFlightSetting(flights, undo,
                               [k](subStairSetting& s, const stairSetting*) { return setStairSideLiftPointType(s, k); });
            refreshAfter = true;
        } else if ((k = optionIndexOf(name, "mStepHoleArrangeType")) >= 0) {
            applyFlightSetting(flights, undo,
                               [k](subStairSetting& s, const stairSetting*) { return setStairStepHoleArrangeType(s, k); });
            refreshAfter = true;
        }
    }
    if (refreshAfter)
        refresh();
}

// ---- check boxes -------------------------------------------------------------------------------

bool GUI_StairSetting::onCheckChanged(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        changeCheck(event->window);
    return true;
}

// Unlike the option buttons, a check box acts on both events, since switching off is a change too.
// "mFlipStartFlight" goes to the stair's record, the other boxes to the flights' records.
void GUI_StairSetting::changeCheck(CEGUI::Window* box)
{
    const Entry* entry = entryOf(box);
    if (updating || !entry)
        return;
    bool refreshAfter = false;
    {
        restoreUpdatingFlag scope(updating);
        const std::string name = entry->spec->name;
        const bool on = isToggleSelected(box);
        UndoBase* undo = nullptr;
        if (name == "mFlipStartFlight") {
            applyStairSetting(collectSelectedStairs(), undo,
                              [&](stairSetting& s) { return setStairSwitch(s, name, on); });
        } else {
            applyFlightSetting(collectSelectedFlights(), undo,
                               [&](subStairSetting& s, const stairSetting*) { return setFlightSwitch(s, name, on); });
            // These switches enable or disable other controls.
            for (const char* shaping : {"mSeperateKeyHoleSetting", "mSetRebarAvoidKeyHole", "mStairRebarAvoidKeyHole",
                                        "mSetSlip", "mSetChamfer", "mSetTopKeyHole", "mSetBottomKeyHole"})
                refreshAfter = refreshAfter || name == shaping;
        }
    }
    if (refreshAfter)
        refresh();
}

// ---- lists -------------------------------------------------------------------------------------

bool GUI_StairSetting::onListAccepted(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        acceptListChoice(event->window);
    return true;
}

// Applies the chosen item without refreshing the panel; the one control that depends on a list,
// the cut flight span, is switched directly.
void GUI_StairSetting::acceptListChoice(CEGUI::Window* list)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(list);
    const Entry* entry = entryOf(list);
    if (updating || !combo || !entry)
        return;
    restoreUpdatingFlag scope(updating);
    CEGUI::ListboxItem* chosen = combo->getSelectedItem();
    // A list without a chosen item has no position: the list-backed setters take it as none.
    const int32_t p = chosen ? int32_t(combo->getItemIndex(chosen)) : -1;
    const std::string text = combo->getText().c_str();
    const std::string_view name = entry->spec->name;
    UndoBase* undo = nullptr;
    if (name == "ComboboxConcreteIntensity") {
        applyStairSetting(collectSelectedStairs(), undo, [p](stairSetting& s) { return setStairConcreteGrade(s, p); });
    } else if (name == "mRebar_Intensity") {
        applyStairSetting(collectSelectedStairs(), undo, [p](stairSetting& s) { return setStairRebarGrade(s, p); });
    } else if (name == "ComboboxCutFlightNum") {
        // The comparison is with the position, not the number shown: "1" is position 0 and
        // disables the span, while "2" is position 1 and enables it.
        if (CEGUI::Window* span = widget("Setting1", "cutFlightSpan"))
            span->setEnabled(p != 0);
        applyStairSetting(collectSelectedStairs(), undo, [p](stairSetting& s) { return setStairCutFlightNum(s, p); });
    } else if (name == "mRingTypeName" || name == "mSideRingTypeName") {
        // Ring names are passed as text because their list is rebuilt from the library at each
        // opening, so a position may mean another ring later. Without a chosen item nothing is
        // applied.
        if (chosen)
            applyFlightSetting(collectSelectedFlights(), undo, [&](subStairSetting& s, const stairSetting*) {
                return setFlightRingName(s, name, text);
            });
    } else if (name == "mStepHole_M3Type") {
        applyFlightSetting(collectSelectedFlights(), undo,
                           [p](subStairSetting& s, const stairSetting*) { return setStairStepHoleM3Type(s, p); });
    }
}

// Runs for every list of the panel when it opens, not only for the ring lists: all are freed from
// clipping, and only the two ring lists are refilled.
bool GUI_StairSetting::onRingListShown(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    auto* combo = event ? dynamic_cast<CEGUI::Combobox*>(event->window) : nullptr;
    if (updating || !combo)
        return true;
    restoreUpdatingFlag scope(updating);
    // The open list may reach past the panel; restoreComboClipping clips it again.
    combo->setClippedByParent(false);
    if (CEGUI::Window* button = combo->getPushButton())
        button->moveToFront();
    const std::string_view name = stairWindowName(combo);
    // Filling at opening time makes the list show rings added to or removed from the library since
    // the last time.
    if (name == "mRingTypeName" || name == "mSideRingTypeName")
        fillRingList(combo);
    return true;
}

void GUI_StairSetting::fillRingList(CEGUI::Combobox* combo)
{
    std::vector<std::string> names;
    // Only ring records whose type is 3 are offered, in library order; a record of another class
    // fails the cast and is passed over.
    for (const auto& record : getPropertyLibrary(kPropertyRingRebar).records())
        if (auto ring = std::dynamic_pointer_cast<RingRebarProperty>(record); ring && ring->type == 3)
            names.push_back(record->name);
    fillComboItems(combo, names);
}

// ---- buttons -----------------------------------------------------------------------------------

bool GUI_StairSetting::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        clickButton(event->window);
    return true;
}

// Tries the apply button first, then the buttons of the widget table, then those of the step
// table. A button that belongs to none of them leaves everything as it was.
void GUI_StairSetting::clickButton(CEGUI::Window* button)
{
    if (updating || !button)
        return;
    bool refreshAfter = false;
    {
        restoreUpdatingFlag scope(updating);
        // Read before the branches because applying, adding and deleting all start from what the
        // user has typed, not from the stored steps.
        std::vector<StepTableBlock> table = readStepTableRows();
        const std::string_view name = stairWindowName(button);
        static constexpr std::pair<const char*, const char*> kAlignCommands[] = {
            {"stairbeamalign", "StairBeamAlign"},
            {"stairbottomalign", "StairBottomPlatformAlign"},
            {"stairtopalign", "StairTopPlatformAlign"},
            {"stairstepalign", "StairStepAlign"}};
        if (button == applyButton_) {
            const std::vector<StepCompList> rows = validStepRows(table);
            // A block without a valid row applies nothing and says nothing.
            const bool complete = std::none_of(rows.begin(), rows.end(), [](const StepCompList& l) { return l.empty(); });
            // One block without a valid row holds back all blocks: with two valid rows in the
            // first and none in the second, nothing is applied.
            if (complete) {
                UndoBase* undo = nullptr;
                if (applyStairSetting(collectSelectedStairs(), undo, [&rows](stairSetting& s) { return s.setSteps(rows); }))
                    consolePrint(kRefused, kConsoleHint, kConsoleBlack);
            }
            // The refresh follows whether the steps were applied, refused or incomplete.
            refreshAfter = true;
        } else if (entryOf(button) && name == "mRotate180") {
            // Half a turn of each stair; no undo record.
            for (const auto& stair : collectSelectedStairs())
                stair->rotate180();
        } else if (const auto* command = std::find_if(std::begin(kAlignCommands), std::end(kAlignCommands),
                                                      [name](const auto& c) { return name == c.first; });
                   entryOf(button) && command != std::end(kAlignCommands)) {
            // The command runs with "updating" still set, so events it raises in this panel's
            // controls do not start further edits.
            if (CommandManager* commands = CommandManager::getSingletonPtr())
                commands->executeText(command->second);
        } else {
            // A button of the step table: the table changes, the model does not.
            bool found = false;
            // Block k and row r mean the same in the window list and in the table read above. This
            // holds only if the table keeps its invalid rows; dropping them would shift the
            // indices and delete the wrong row.
            for (size_t k = 0; k < stepBlocks_.size() && !found; ++k) {
                const StepBlock& block = stepBlocks_[k];
                if (button == block.add) {
                    addStepTableRow(table, k);
                    found = true;
                    break;
                }
                for (size_t r = 0; r < block.rows.size(); ++r)
                    if (button == block.rows[r].remove) {
                        // The row whose button was clicked goes, valid or not.
                        deleteStepTableRow(table, k, r);
                        found = true;
                        break;
                    }
            }
            if (!found)
                return;
            // All rows are carried over, not just the valid ones as when applying, so a
            // half-filled row survives adding or deleting another.
            std::vector<StepCompList> shown;
            for (const StepTableBlock& block : table) {
                StepCompList list;
                for (const StepTableRow& row : block)
                    list.push_back({row.width, row.height, row.count});
                shown.push_back(std::move(list));
            }
            // Comes after the search loops, which hold references into the step blocks. No refresh
            // follows, so the edited table stays on show until it is applied or the panel is
            // refreshed for another reason.
            rebuildStepTable(shown, true, nullptr);
        }
    }
    if (refreshAfter)
        refresh();
}

}  // namespace zel
