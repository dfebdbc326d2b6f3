// The speciality strip at the top of the selection property panel: the selected objects sorted
// into categories with their counts; choosing categories selects exactly their objects. Four
// switches filter by prefabrication and by own names, and a button numbers the slab panels.
// Windows: the child "Speciality" of "SelectionProperty.layout". Phases 1, 2 and 4.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class BaseObject;
class TreeView_Container;

class GUI_Speciality : public GUI_Base {
public:
    static constexpr const char* kLayout = "SelectionProperty.layout";
    static constexpr int32_t kNoCategory = 55;
    static constexpr int32_t kAllCategory = 54;
    // The workflow guide's step that points at this panel.
    static constexpr uint32_t kGuideStep = 0x2000c;

    GUI_Speciality();
    ~GUI_Speciality() override;

    void setVisible(bool show) override;
    void leaveMode() override;
    void onUndoChanged(UndoBase* record) override;
    bool onSelectionChanged(void* undoSlot) override;
    void onModelChanged(void* argument) override;
    void releaseModelReferences() override;

    // Rebuilds the category rows, from a fresh copy of the selection when take is set.
    void rebuild(bool take);
    // The category id of an object in a work phase (kind and group of the table lookup out).
    static int32_t categoryOf(const BaseObject& object, int phase, int32_t* kind = nullptr, int* group = nullptr);
    // The table lookup: the id of key within the group starting at that position, or of the
    // group's closing row when the key is absent.
    static int32_t lookupCategory(int group, int32_t key);
    // The four switches' states, read once for a pass over many objects.
    struct Switches {
        bool prefab = true, unprefab = true, defaultId = true, customId = true;
    };
    Switches switches() const;
    // Whether an object passes the four switches (and is not removed).
    bool passes(const BaseObject& object) const { return passes(object, switches()); }
    static bool passes(const BaseObject& object, const Switches& on);

    bool onNumbering(const CEGUI::EventArgs& args);
    bool onCategoriesChosen();
    bool onSwitchChanged(const CEGUI::EventArgs& args);
    // Undo records of the held objects and of the chosen category, into the group slot.
    void recordListUndo(UndoBase** undoGroup);

    // The held object list and the chosen category as the undo records save and restore them.
    // setObjects copies the list (given the held list itself it changes nothing); neither
    // setter refreshes the rows.
    const std::vector<std::shared_ptr<BaseObject>>& getObjects() const { return held_; }
    void setObjects(const std::vector<std::shared_ptr<BaseObject>>& list)
    {
        if (&list != &held_)
            held_ = list;
    }
    void setCategory(int32_t id) { chosen_ = id; }

    TreeView_Container* list() const { return list_.get(); }
    const std::vector<std::shared_ptr<BaseObject>>& heldObjects() const { return held_; }
    int32_t chosenCategory() const { return chosen_; }
    CEGUI::Window* switchWindow(const char* name) const;

private:
    bool active() const;

    std::unique_ptr<TreeView_Container> list_;
    std::vector<std::shared_ptr<BaseObject>> held_;
    int32_t chosen_ = kNoCategory;
};

}  // namespace zel
