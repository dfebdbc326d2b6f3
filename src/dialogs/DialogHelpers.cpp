/*
 * Serves the settings dialogs with undo grouping, selection lookup and the wiring of boxes and
 * combos. The helpers keep no state of their own: the undo group lives in the caller's pointer,
 * and the box handlers are bound to the dialog passed in, which must outlive the box's
 * subscriptions. A null box, combo or parent ends the call without effect.
 */
#include "dialogs/DialogHelpers.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <unordered_set>

#include "model/UndoBase.h"
#include "ui/CeguiText.h"
#include "model/UndoStack.h"
#include "recognition/SearchResult.h"
#include "ui/GUI_Base.h"
#include "ui/GUI_Main.h"
#include "ui/CeguiText.h"

namespace zel {

// The caller starts a gesture with a null group; a pointer left over from the last gesture would
// pull the new records into the old step.
void addToGestureUndo(UndoBase*& group, UndoBase* record)
{
    if (!record)
        return;
    if (group) {
        group->addChild(record);
        return;
    }
    UndoStack* stack = UndoStack::getSingletonPtr();
    if (stack && stack->push(record))
        group = record;
    else
        delete record;
}

std::vector<std::shared_ptr<SearchResult>> collectSelectedGroupsOfKind(int32_t kind)
{
    std::vector<std::shared_ptr<SearchResult>> out;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return out;
    // Raw pointers suffice as keys, since out shares ownership of the groups entered and keeps
    // their addresses from being reused.
    std::unordered_set<const SearchResult*> seen;
    for (const auto& object : main->selection.objects) {
        if (!object)
            continue;
        auto group = object->searchResult.lock();
        if (group && group->kind == kind && seen.insert(group.get()).second)
            out.push_back(group);
    }
    return out;
}

void bindDigitBox(GUI_Base& dialog, CEGUI::Editbox* box, std::function<bool(const CEGUI::EventArgs&)> commit,
                  int32_t tabGroup)
{
    if (!box)
        return;
    box->setValidationString("[0-9]*");
    box->subscribeEvent(CEGUI::Window::EventActivated, CEGUI::Event::Subscriber(&GUI_Base::rememberActivatedText, &dialog));
    box->subscribeEvent(CEGUI::Editbox::EventTextAccepted, CEGUI::Event::Subscriber(commit));
    // Return followed by leaving the box runs commit twice on the same text, so the handler has to
    // bear the repetition.
    box->subscribeEvent(CEGUI::Window::EventDeactivated, CEGUI::Event::Subscriber(commit));
    if (tabGroup != -1)
        dialog.addToTabGroup(tabGroup, box);
}

CEGUI::Window* findWindowBelow(CEGUI::Window* parent, const char* name)
{
    if (!parent)
        return nullptr;
    for (size_t i = 0; i < parent->getChildCount(); ++i) {
        CEGUI::Window* child = parent->getChildAtIdx(i);
        if (child->getName() == name)
            return child;
        // The subtree of an earlier child is searched before a later sibling, so a deep match can
        // win over a direct child.
        if (CEGUI::Window* found = findWindowBelow(child, name))
            return found;
    }
    return nullptr;
}

void fillComboItems(CEGUI::Combobox* combo, const std::vector<std::string>& texts)
{
    if (!combo)
        return;
    combo->resetList();
    for (size_t i = 0; i < texts.size(); ++i) {
        // CEGUI list items are auto-deleted by default: the combo frees them, as resetList did
        // with the previous ones.
        auto* item = new CEGUI::ListboxTextItem(utf8(texts[i]), CEGUI::uint(i));
        item->setTextColours(CEGUI::Colour(0, 0, 0, 1));
        combo->addItem(item);
    }
}

bool restoreComboClipping(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    auto* combo = event ? dynamic_cast<CEGUI::Combobox*>(event->window) : nullptr;
    if (!combo)
        return false;
    combo->setClippedByParent(true);
    combo->getPushButton()->moveToFront();
    return true;
}

int optionIndexOf(std::string_view name, std::string_view stem)
{
    // The length test comes first, which keeps the index accesses in range. With the stem "Kind",
    // "Kind_3" gives 3, while "Kind_12" is one character too long and gives -1.
    if (name.size() != stem.size() + 2 || name.substr(0, stem.size()) != stem || name[stem.size()] != '_')
        return -1;
    const char c = name[stem.size() + 1];
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

}  // namespace zel
