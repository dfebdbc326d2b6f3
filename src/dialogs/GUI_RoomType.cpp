/*
 * Shows and changes the sub-kind of the recognised groups behind the selected objects through a
 * row of radio buttons. A selection change leads to refresh, which sets the buttons from the
 * groups; a click leads to onTypeSelected, which writes the button's index back through
 * applyRoomType. Both directions work only while the panel is visible in the calculator phase, and
 * the updating flag keeps refresh from triggering the write path.
 */
#include "dialogs/GUI_RoomType.h"

#include <CEGUI/CEGUI.h>

#include <string>

#include "building/MainWindowHooks.h"
#include "dialogs/RateCalculatorWindows.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "recognition/RecognitionNameLists.h"
#include "recognition/SearchResult.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"

namespace zel {

namespace {

bool roomTypePhase()
{
    return ratewin::inCalculatorPhase();
}

std::vector<std::shared_ptr<BaseObject>> roomTypeSelection()
{
    return MainWindowHooks::selectedList();
}

}  // namespace

GUI_RoomType::GUI_RoomType()
{
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "Room");
    if (!root)
        return;
    CEGUI::Window* frame = root->isChild("body/RoomType_frame") ? root->getChild("body/RoomType_frame") : nullptr;
    auto subscribe = [this](CEGUI::Window* button) {
        if (button)
            button->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_RoomType::onTypeSelected, this));
    };
    for (int32_t i = 0; i < kTypeCount; ++i) {
        const std::string name = "RoomType" + std::to_string(i);
        // A missing button is kept as a null entry, because the position in buttons_ is the type
        // value that gets stored.
        buttons_.push_back(frame && frame->isChild(name) ? frame->getChild(name) : nullptr);
        subscribe(buttons_.back());
        // Each button is captioned with the name the room's label shows for its type.
        if (buttons_.back() && size_t(i) < slabRoomKindNames.size())
            buttons_.back()->setText(utf8(slabRoomKindNames[size_t(i)].asUTF8()));
    }
    multiple_ = frame && frame->isChild("RBMultiple") ? frame->getChild("RBMultiple") : nullptr;
    subscribe(multiple_);
    GUI_Base::setVisible(false);
}

GUI_RoomType::~GUI_RoomType()
{
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_RoomType::typeButton(int32_t index) const
{
    return index >= 0 && size_t(index) < buttons_.size() ? buttons_[size_t(index)] : nullptr;
}

void GUI_RoomType::refresh()
{
    restoreUpdatingFlag scope(updating);
    const std::vector<std::shared_ptr<BaseObject>> selected = roomTypeSelection();
    if (selected.empty())
        return;
    const SearchResult* last = nullptr;
    bool same = true;
    // Each group is compared with the one before it, and same never returns to true: sub-kinds 2,
    // 5, 5 fail at the second and end on RBMultiple, while 2, 2, 2 selects button 2. An empty
    // selection has already returned and leaves the buttons as they were.
    for (const auto& object : selected)
        if (const SearchResult* group = object ? object->getSearchResult() : nullptr) {
            same = same && (!last || last->subKind == group->subKind);
            last = group;
        }
    CEGUI::Window* shown = !last ? nullptr : same ? typeButton(last->subKind) : multiple_;
    selectOnlyToggle(buttons_, multiple_, shown);
}

bool GUI_RoomType::onSelectionChanged(void*)
{
    if (isVisible() && roomTypePhase())
        refresh();
    return true;
}

bool GUI_RoomType::applyRoomType(const std::vector<std::shared_ptr<BaseObject>>& objects, int32_t type)
{
    bool changed = false;
    for (const auto& object : objects) {
        SearchResult* group = object ? object->getSearchResult() : nullptr;
        // Groups of other kinds use subKind for their own purposes, so they are skipped. Objects
        // sharing a group write the same value again, which does no harm.
        if (!group || group->kind != kResultSlab)
            continue;
        group->subKind = type;
        group->labelsDirty = true;
        changed = true;
    }
    // One pending refresh covers all the groups changed here, and none is requested when nothing
    // was touched.
    if (changed)
        if (ObjectManager* manager = ObjectManager::getSingletonPtr())
            manager->recognitionRefreshPending = 1;
    return changed;
}

bool GUI_RoomType::onTypeSelected(const CEGUI::EventArgs& args)
{
    if (updating || !isVisible() || !roomTypePhase())
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    const std::vector<std::shared_ptr<BaseObject>> selected = roomTypeSelection();
    // Selecting one radio button also raises the event for the button that loses its selection;
    // that one is ignored here.
    if (selected.empty() || !isToggleSelected(button))
        return true;
    // RBMultiple is not in buttons_, so selecting the marker matches no index and assigns nothing.
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] == button)
            applyRoomType(selected, int32_t(i));
    return true;
}

}  // namespace zel
