/*
 * Drives a side panel with two folding sections: one marks the selected recognition groups as
 * precast or not, the other controls the beam notation search of the displayed floor. Precast
 * clicks go through assignPrefab, which records undo before it changes a group. Direction, text
 * size and search buttons look up the current floor at each event and reach its notation through
 * PrefabNotationCalls, which searches again where the result depends on the setting. Handlers and
 * refresh share the updating flag, so toggles set by the code do not act like clicks.
 */
#include "dialogs/GUI_SetPrefab.h"

#include <CEGUI/CEGUI.h>

#include <string>
#include <vector>

#include "column/Column2.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_TutorialManager.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "foundation/RebarGrades.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoRecords.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_keyTips.h"
#include "ui/Widget_AutoScroll.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {

// Every call this panel makes on a floor's beam plan-notation search passes through here.
struct PrefabNotationCalls {
    static bool alongX(const BeamNotationSearch& s) { return s.showsX(); }
    static bool alongY(const BeamNotationSearch& s) { return s.showsY(); }
    // Passing rerun as false lets a caller set both directions and pay for a single search, which
    // the following setAlongY then runs.
    static void setAlongX(BeamNotationSearch& s, bool on, bool rerun)
    {
        s.setShowX(on);
        if (rerun)
            research(s);
    }
    static void setAlongY(BeamNotationSearch& s, bool on)
    {
        s.setShowY(on);
        research(s);
    }
    // The new words are stored before the search because research reads both alias tables from the
    // search object itself.
    static void setGradeTexts(BeamNotationSearch& s, const RebarGradeAliases& bottom, const RebarGradeAliases& hoop)
    {
        s.barAliases = bottom;
        s.stirrupAliases = hoop;
        research(s);
    }
    static void storeSettings(BeamNotationSearch& s) { storeRecognizedBeamSettings(s); }
    static void scaleTexts(FloorLayer& floor, float factor)
    {
        BeamNotationSearch::scaleTexts(floor.mainReferenceDrawing.get(), factor);
    }
    // A floor without notation texts keeps its beams' setting names: there is nothing to search.
    // The search names the floor's beams after records the library takes in at generation; beams
    // built already read their settings by those names, so then the records go in at once.
    static void research(BeamNotationSearch& s)
    {
        if (!s.floor || !s.floor->search || !s.hasBeamNotationTexts())
            return;
        // Whether beams already have models is found out before the search, and a single such beam
        // is enough to store the pending records at once.
        bool built = false;
        for (const auto& beam : s.floor->search->list(4))
            built = built || (beam && !beam->liveModels().empty());
        s.searchBeams(*s.floor->search, s.barAliases, s.stirrupAliases);
        if (built)
            storePendingBeamSettings({&s}, false);
        // The display is refreshed last, so that it shows the names and settings the search has
        // just produced.
        s.refreshDisplay(s.floor->mainReferenceDrawing.get());
    }
};

int setPrefabPhase()
{
    // Without an object manager the phase is -1, which matches no real test, so setVisible keeps
    // the panel hidden.
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    return objects ? objects->services().workPhase() : -1;
}

BeamNotationSearch* currentNotation()
{
    FloorLayer* floor = GUI_SetPrefab::currentFloor();
    return floor ? floor->beamNotation.get() : nullptr;
}

CEGUI::Window* setPrefabChild(CEGUI::Window* parent, const char* name)
{
    return parent && parent->isChild(name) ? parent->getChild(name) : nullptr;
}

// Both a click and the setter of the undo record use this function, so members, colours and labels
// follow the group in either case.
void applyGroupPrefab(SearchResult& group, bool value)
{
    group.setPrefab(value);
    // The flag depends on the group's state after setPrefab, not on value alone: with value true
    // but prefabEnabled false the members get 0.
    for (const auto& member : group.linkedObjects())
        member->setDetailFlag(group.prefab && group.prefabEnabled ? 1 : 0);
    group.colourDirty = true;
    group.labelsDirty = true;
}

}  // namespace

GUI_SetPrefab::GUI_SetPrefab()
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    CEGUI::Window* top = manager ? loadLayoutTop(kLayout) : nullptr;
    if (!top)
        return;
    CEGUI::Window* root = setPrefabChild(top, "ChoosePrefabLayer");
    prefabFrame_ = setPrefabChild(top, "mPrefabFrame");
    beamFrame_ = setPrefabChild(top, "mBeamSearchFrame");
    // Destroying a CEGUI window destroys its attached children too, so the three parts are
    // detached before the rest of the layout goes.
    for (CEGUI::Window* w : {root, prefabFrame_, beamFrame_})
        if (w)
            top->removeChild(w);
    manager->destroyWindow(top);
    // The fallback root keeps the panel usable when the layout lacks that window; missing frames
    // are tolerated as null from here on.
    if (!root)
        root = manager->createWindow("DefaultWindow", "ChoosePrefabLayer");
    // The panel sits at the foot of the side area; the conflict list above takes the rest.
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    root->setVerticalAlignment(CEGUI::VA_BOTTOM);
    setRootWindow(root);
    stack_ = std::make_unique<Widget_AutoScroll>();
    stack_->attachTo(root);
    stack_->outer->setAlwaysOnTop(true);
    prefabFold_ = std::make_unique<Widget_FoldWin>(u"预制、非预制设置");
    beamFold_ = std::make_unique<Widget_FoldWin>(u"梁平法设置");
    for (auto [fold, frame] : {std::pair{prefabFold_.get(), prefabFrame_}, std::pair{beamFold_.get(), beamFrame_}}) {
        if (frame) {
            frame->setWidth(CEGUI::UDim(1, 0));
            fold->addContent(frame);
        }
        // Folding changes a section's height, so the stack must place its children again after
        // each toggle.
        fold->addToggleHandler([this] { stack_->layoutChildren(); });
        stack_->addChild(fold->outer);
    }
    for (const char* name : {"Prefab", "UnPrefab"})
        if (CEGUI::Window* w = setPrefabChild(prefabFrame_, name))
            w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                              CEGUI::Event::Subscriber(&GUI_SetPrefab::onPrefabToggled, this));
    for (const char* name : {"DirX", "DirY"})
        if (CEGUI::Window* w = setPrefabChild(beamFrame_, name))
            w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                              CEGUI::Event::Subscriber(&GUI_SetPrefab::onDirectionToggled, this));
    for (const char* name : {"Legend", "mExpendText", "mShrinkText", "ReSearch"})
        if (CEGUI::Window* w = setPrefabChild(beamFrame_, name))
            w->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUI_SetPrefab::onButtonClicked, this));
    // window() searches the two frames, so these lookups depend on prefabFrame_ and beamFrame_
    // being set above.
    fillGradeBox(window("mRebarIntenSym_bottom"));
    fillGradeBox(window("mRebarIntenSym_hoop"));
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->tutorialManager)
        main->tutorialManager->setStepTargets(kGuideStep, {window("DirX"), window("Legend"), window("mShrinkText")});
    stack_->layoutChildren();
    GUI_Base::setVisible(false);
}

GUI_SetPrefab::~GUI_SetPrefab()
{
    // The folds go first because their toggle handlers use stack_, and the root goes last because
    // the stack is attached to it.
    prefabFold_.reset();
    beamFold_.reset();
    stack_.reset();
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_SetPrefab::window(const char* name) const
{
    // The precast frame is searched first, so a name present in both frames resolves to that one.
    // The result is null when neither has it.
    if (CEGUI::Window* w = setPrefabChild(prefabFrame_, name))
        return w;
    return setPrefabChild(beamFrame_, name);
}

void GUI_SetPrefab::fillGradeBox(CEGUI::Window* window)
{
    auto* box = dynamic_cast<CEGUI::Combobox*>(window);
    if (!box)
        return;
    // The items are added in grade order, which makes an item's index equal to its grade;
    // selectedGrade relies on this. The combobox owns the items and deletes them.
    for (int grade = 0; grade < 4; ++grade) {
        auto* item = new CEGUI::ListboxTextItem(utf8(rebarGradeSymbolCad(grade) + "  "), CEGUI::uint(grade));
        item->setTextColours(CEGUI::Colour(0xFF000000));
        box->addItem(item);
    }
    box->setReadOnly(true);
    // Index 2 is the preselected grade and also the fallback in selectedGrade, so the two have to
    // change together.
    if (CEGUI::ListboxItem* chosen = box->getListboxItemFromIndex(2)) {
        box->setItemSelectState(chosen, true);
        box->setText(chosen->getText());
    }
}

int GUI_SetPrefab::selectedGrade(const char* boxName) const
{
    auto* box = dynamic_cast<CEGUI::Combobox*>(window(boxName));
    CEGUI::ListboxItem* item = box ? box->getSelectedItem() : nullptr;
    return item ? int(box->getItemIndex(item)) : 2;
}

FloorLayer* GUI_SetPrefab::currentFloor()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return nullptr;
    // The first floor in building order that is displayed and not removed wins. The raw pointer
    // does not own the floor, so callers look it up anew for each action instead of keeping it.
    for (const auto& object : objects->currentBuilding().floors)
        if (object && object->getTypeFlag() == FloorLayer::kTypeFlag && object->isDisplayed() && !object->isRemoved())
            return static_cast<FloorLayer*>(object.get());
    return nullptr;
}

std::vector<std::string> GUI_SetPrefab::gradeWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    // Runs of spaces and spaces at either end yield no empty words: " A  B " gives "A" and "B".
    // Splitting by bytes cannot cut a UTF-8 character, since a space byte never occurs inside one.
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

void GUI_SetPrefab::setPrefabChoice(int state)
{
    // State 3 is accepted and matches none of the toggles below, so it clears all three; values
    // outside 0 to 3 change nothing.
    if (state < 0 || state > 3)
        return;
    prefabState = state;
    restoreUpdatingFlag scope(updating);
    setToggleSelected(window("UnPrefab"), state == 0);
    setToggleSelected(window("Prefab"), state == 1);
    setToggleSelected(window("RBMultiple"), state == 2);
}

void GUI_SetPrefab::refresh()
{
    restoreUpdatingFlag scope(updating);
    // Without a displayed floor or its notation the toggles keep their last state.
    if (BeamNotationSearch* notation = currentNotation()) {
        setToggleSelected(window("DirX"), PrefabNotationCalls::alongX(*notation));
        setToggleSelected(window("DirY"), PrefabNotationCalls::alongY(*notation));
    }
}

void GUI_SetPrefab::setVisible(bool show)
{
    if (!show || setPrefabPhase() != 1) {
        GUI_Base::setVisible(false);
        return;
    }
    GUI_Base::setVisible(true);
    // The toggles first take the floor's own directions, and these are then written back to start
    // the search. In the other order, toggles left over from another floor would overwrite this
    // floor's setting.
    refresh();
    restoreUpdatingFlag scope(updating);
    if (BeamNotationSearch* notation = currentNotation()) {
        // X is set without a search and Y with one, so showing the panel searches once with both
        // directions in place.
        PrefabNotationCalls::setAlongX(*notation, isToggleSelected(window("DirX")), false);
        PrefabNotationCalls::setAlongY(*notation, isToggleSelected(window("DirY")));
    }
}

int GUI_SetPrefab::assignPrefab(const std::vector<std::shared_ptr<BaseObject>>& objects, bool value)
{
    UndoBase* group = nullptr;
    int count = 0;
    std::vector<std::string> defaulted;
    for (const auto& object : objects) {
        SearchResult* found = object ? object->getSearchResult() : nullptr;
        if (!found)
            continue;
        // The undo callbacks capture this shared pointer, so the group stays alive as long as a
        // record refers to it.
        const std::shared_ptr<SearchResult> result = found->shared_from_this();
        UndoBase::group(group, FillValueUndo2::create([result] { result->colourDirty = result->labelsDirty = true; },
                                                      group == nullptr));
        // The old value is read here, before applyGroupPrefab changes it below; recording later
        // would make undo restore the new state. All records join the same group, so the whole
        // selection forms one step.
        UndoBase::group(group, ModifyUndo2<bool>::create([result] { return result->isPrefab(); },
                                                         [result](const bool& v) { applyGroupPrefab(*result, v); },
                                                         result->isPrefab(), nullptr, group == nullptr));
        // A column without a column setting would be precast without any bar: it gets the
        // default setting (recorded before the switch, so that undo takes both back), and the
        // console names it.
        if (value && result->prefabEnabled)
            for (const auto& member : result->linkedObjects())
                if (auto* column = dynamic_cast<Column2*>(member.get());
                    column && column->assignDefaultDetailWithUndo(group))
                    defaulted.push_back(column->getName());
        applyGroupPrefab(*result, value);
        // Objects are counted, not distinct groups: two selected members of one group add 2.
        ++count;
    }
    if (!defaulted.empty()) {
        std::string names;
        // The separator is put before each name but the first, so a single column is printed
        // without one.
        for (const std::string& name : defaulted)
            names += (names.empty() ? "" : "、") + name;
        consolePrint("柱 " + names + " 没有柱详图，设为预制时已指定默认柱详图“" + Column2::kDefaultDetailName +
                         "”，可在柱设置中更改",
                     kConsoleHint, kConsoleBlack);
    }
    return count;
}

bool GUI_SetPrefab::onPrefabToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* source = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // A click on one radio button first deselects the other: only the button that became
    // selected assigns, so that the click is one undo step that undo takes back whole.
    if (!isToggleSelected(source))
        return true;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // Only Prefab and UnPrefab are subscribed to this handler, so a source other than Prefab means
    // false.
    if (main)
        assignPrefab(main->selection.objects, source == window("Prefab"));
    return true;
}

bool GUI_SetPrefab::onDirectionToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* source = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    BeamNotationSearch* notation = currentNotation();
    if (!notation)
        return true;
    // Unlike the precast radio buttons, a deselected toggle is passed on too, because switching a
    // direction off also needs a new search.
    if (source == window("DirX"))
        PrefabNotationCalls::setAlongX(*notation, isToggleSelected(source), true);
    else
        PrefabNotationCalls::setAlongY(*notation, isToggleSelected(source));
    return true;
}

bool GUI_SetPrefab::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* source = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // The legend is handled before the floor lookup because it works without a displayed floor.
    if (source == window("Legend")) {
        if (main && main->keyTips) {
            main->keyTips->selectThirdPage();
            main->keyTips->setVisible(true);
        }
        return true;
    }
    FloorLayer* floor = currentFloor();
    if (!floor || !floor->beamNotation)
        return true;
    if (source == window("mExpendText") || source == window("mShrinkText")) {
        // The shrink factor is 1/1.1, so one step each way cancels out apart from rounding: a
        // height of 100 goes to 110 and back to about 100.
        PrefabNotationCalls::scaleTexts(*floor, source == window("mExpendText") ? 1.1f : 0.9090909f);
        return true;
    }
    if (source != window("ReSearch"))
        return true;
    // The tables start empty, so the typed words replace the earlier ones and do not add to them.
    // With grade index 2 chosen and "A B" typed, bottom[2] holds "A" and "B" and the other grades
    // hold nothing.
    RebarGradeAliases bottom, hoop;
    for (const std::string& word : gradeWords(window("mRebarIntenStr_bottom")->getText().c_str()))
        bottom[selectedGrade("mRebarIntenSym_bottom")].push_back(VORN::UTFString(word));
    for (const std::string& word : gradeWords(window("mRebarIntenStr_hoop")->getText().c_str()))
        hoop[selectedGrade("mRebarIntenSym_hoop")].push_back(VORN::UTFString(word));
    PrefabNotationCalls::setGradeTexts(*floor->beamNotation, bottom, hoop);
    // Storing comes after setGradeTexts because that call runs the search whose settings are
    // stored, and the manager is refreshed last so that it lists them.
    PrefabNotationCalls::storeSettings(*floor->beamNotation);
    if (main && main->customBuildInManager) {
        main->customBuildInManager->showKind(7, true);
        main->customBuildInManager->refresh();
    }
    return true;
}

}  // namespace zel
