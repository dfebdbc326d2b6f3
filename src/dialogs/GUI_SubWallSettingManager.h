// The wall settings dialog. On its drawing page the user imports wall elevation drawings into the
// project's store, picks a base point on one (front or back elevation) and links it to the
// prefabricated walls selected next, sorts the drawing's layers into cable boxes, embedded parts
// and holes, and applies the drawings to the walls. On its property page the wall properties the
// project brought are listed, renamed and assigned to selected walls. While a drawing is shown the
// model is hidden and the view looks straight down on the drawing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"
#include "ui/GUI_ChangingSelectionProperty.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace CEGUI {
class Window;
}

namespace zel {

class BaseObject;
class StrReferenceGraph;
class Wall_prefab3D;
class Widget_AutoScroll;

class GUI_SubWallSettingManager : public GUI_Base, public GUI_ChangingSelectionProperty_Listener {
public:
    static constexpr const char* kLayout = "WallSettingManager.layout";
    static constexpr const char* kTitle = "墙设置管理器";

    enum Mode : int { kIdle = 0, kFrontBasePoint = 2, kBackBasePoint = 3, kLinkWalls = 4, kCableBoxLayers = 5,
                      kEmbeddedPartLayers = 6, kHoleLayers = 7 };

    // Loads the layout when the GUI is up (no windows without it).
    GUI_SubWallSettingManager();
    ~GUI_SubWallSettingManager() override;

    // ---- overrides --------------------------------------------------------------------------------
    void leaveMode() override;
    void setVisible(bool show) override;
    bool onSelectionChanged(void* undoSlot) override;
    bool pickPoint(const VORN::Vector3& point) override;

    // ---- the dialog's work ---------------------------------------------------------------------------
    void refreshPropertyList();
    void refreshDrawingList();
    bool showSelectedDrawing(bool show);
    void enterMode(int newMode);
    // What a click on the push button of that name does ("deleteSetting" rows go by removeDrawing).
    void pressButton(const std::string& name);
    // The delete button of drawing row `row`. A drawing that walls still link is removed only when
    // the user agrees, and those walls are unlinked with it (they write the link by the drawing's
    // id, which would name no stored drawing any more after a reload).
    void removeDrawing(int row);
    // The selection handler's work on the selected objects; false when a layer mode has no
    // drawing row selected (the selection is then not consumed).
    bool handleSelection(const std::vector<std::shared_ptr<BaseObject>>& objects, UndoBase*& group);
    // Selects one row check box of the property list and deselects the others.
    void selectPropertyRow(CEGUI::Window* check);
    // The first row with a selected check box, -1 for none (0: properties, 1: drawings).
    int selectedRow(int list) const;
    // The prefabricated walls of every building that link the drawing.
    static std::vector<Wall_prefab3D*> wallsLinking(const StrReferenceGraph& drawing);

    // Reads a wall drawing (the user chooses the file); the graphics system's import unless set.
    std::function<bool(StrReferenceGraph& drawing)> importDrawing;

    // ---- state ----------------------------------------------------------------------------------------
    int mode = kIdle;
    bool assigning = false;
    bool drawingPage = true;
    bool backElevation = false;
    VORN::Vector3 basePoint = VORN::Vector3::ZERO;
    struct SavedCamera {
        VORN::Vector3 position = VORN::Vector3::ZERO;
        VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
        float orthoHeight = 0, orthoWidth = 0, farClip = 0, nearClip = 0;
    } camera;
    std::shared_ptr<BaseObject> rememberedModel;

    struct ListRow {
        CEGUI::Window* frame = nullptr;
        CEGUI::Window* check = nullptr;
        CEGUI::Window* label = nullptr;
        CEGUI::Window* edit = nullptr;
        CEGUI::Window* remove = nullptr;
    };
    std::vector<ListRow> propertyRows, drawingRows;
    std::unique_ptr<Widget_AutoScroll> propertyScroll, drawingScroll;
    CEGUI::Window* settingFrame = nullptr;
    CEGUI::Window* drawingFrame = nullptr;

private:
    void buildWindows();
    void rememberCamera();
    void restoreCamera();
    void addRow(int list);
    void subscribeRow(int list, const ListRow& row);
    void fillRows(int list, const std::vector<std::string>& names, bool editable);
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onPropertyToggled(const CEGUI::EventArgs& args);
    bool onDrawingToggled(const CEGUI::EventArgs& args);
    bool onNameEdited(const CEGUI::EventArgs& args);
    bool onRowToggled(int list, const CEGUI::EventArgs& args);
};

}  // namespace zel
