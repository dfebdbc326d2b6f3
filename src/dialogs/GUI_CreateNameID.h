// The component numbering dialog ("PlateNameID.layout"): renumbers the members of one kind over
// the whole building, the selection or the selected numbering areas, with the order, grouping,
// start number and identity settings the object manager keeps; one undo step per renumbering.
// It also starts the commands that draw numbering areas and take names from the reference
// drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class BaseObject;
class FloorLayer;

class GUI_CreateNameID : public GUI_Base {
public:
    static constexpr const char* kLayout = "PlateNameID.layout";
    enum class Scope { WholeBuilding, Selection, SelectedAreas };

    // The member kinds of the list, by id.
    struct Kind {
        const char* text;
        uint32_t typeFlag;
        const char* letter;
    };
    static const Kind kKinds[5];

    GUI_CreateNameID();
    ~GUI_CreateNameID() override;

    void refresh() override;
    void onUndoChanged(UndoBase* record) override;
    void setVisible(bool show) override;

    // The options word the windows give (direction, grouping, bit 24, corner, bit 31).
    uint32_t optionsFromWindows() const;
    uint32_t kindTypeFlag() const;
    // Renumbers the kind's members of the scope; the number of members renumbered, -1 when
    // refused (the console says why).
    int renumber(Scope scope);
    // Sets the program-wide switch that names unnamed columns after their detail; when it
    // changes, every column's label is rebuilt.
    static void applyColumnDetailNames(bool on);
    // Candidates of a scope in collection order (every kind).
    std::vector<std::shared_ptr<BaseObject>> collectCandidates(Scope scope, int* areaCount);

    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onKindAccepted(const CEGUI::EventArgs& args);

    CEGUI::Window* child(const char* name) const;
    bool selected(const char* name) const;
    void setSelected(const char* name, bool on);

    // The member kind chosen in the kind list: 0 slab panels, 1 stairs, 2 beams, 3 walls, 4 columns.
    int32_t memberKind = 0;
    // The main window's selection, typed commands, numbering areas and building list; tests
    // replace them.
    std::function<std::vector<std::shared_ptr<BaseObject>>()> selection;
    std::function<void(const std::string& text)> runCommand;
    std::function<void(uint32_t typeFlag, bool show)> showNumberingAreas;
    std::function<std::vector<std::shared_ptr<BaseObject>>(FloorLayer& floor, BaseObject& area)> membersInArea;
    std::function<void()> refreshBuildingList;
};

}  // namespace zel
