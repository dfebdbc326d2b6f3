// The side panel of the reference-drawing phase. Its manager face lists the reference drawings of
// the current floor (with the floor's base drawing first) with visibility boxes and delete
// buttons; its assignment face takes an imported drawing apart: per floor the user picks a range
// and a base point, and "Determine" hands each floor the part of the drawing inside its range,
// moved so that the base point becomes the floor's origin. The same face serves the second import
// of a base drawing, in which the new drawing's layers are also sorted into categories and each
// floor replaces its base drawing. While shown, undo records go to the undo stack's second list.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/GUI_Base.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace CEGUI {
class Window;
}

namespace zel {

class BaseObject;
class FloorLayer;
class Reference;
class StrReferenceGraph;
class TextBatch;
class Widget_AutoScroll;

class GUI_AppointReference : public GUI_Base {
public:
    static constexpr const char* kLayout = "AppointReference.layout";
    static constexpr const char* kNoRangeMessage = "没有选择基点或者图纸范围，请重新选择";
    static constexpr const char* kDeleteQuestion =
        "\n这删除参照图，且此操作会清除所有的撤销记录并且无法撤销，是否继续？";

    // Loads the layout when the GUI is up (no windows without it). The newest dialog is the one
    // instance() gives while it lives.
    GUI_AppointReference();
    ~GUI_AppointReference() override;

    // The main window's dialog, or one without windows kept for callers without a main window.
    static GUI_AppointReference& instance();

    // Check boxes of the second import, named as its windows are.
    struct Options {
        bool includeInsideHole = false;
        bool includeEdgeHole = false;
        bool reRangeCableBox = false;
        bool reRangeWalking = false;
        bool reRangeBottomRebar = false;
        bool reRangeStiffenersRebar = false;
    };

    // Applies the drawing to each chosen floor; the user confirms once per apply.
    void applyToFloors(const std::vector<FloorLayer*>& floors, const StrReferenceGraph& drawing, const Options& options);
    bool applyConfirmed = false;

    // ---- overrides --------------------------------------------------------------------------------
    void onUndoChanged(UndoBase* record) override;
    void setVisible(bool show) override;
    bool onSelectionChanged(void* undoSlot) override;
    bool pickRay(const std::array<VORN::Plane, 6>& volume) override;
    bool pickPoint(const VORN::Vector3& point) override;

    // ---- the panel's work ---------------------------------------------------------------------------
    // Imports a drawing and opens the assignment face; second: the second import of a base drawing.
    void startImport(bool second);
    bool applyAssignment();
    // 0: floor rows, 1: reference rows of the current floor.
    void rebuildRows(int which);
    void updateFloorRows();
    void highlightFloorRow(int row);
    void updateTicks();
    void setImportMode(bool first);
    void deleteReference(int row);
    void dropTemporaryDrawing();
    bool hasAssignedLayers() const;
    void leaveSecondImport();
    // The floor the manager face lists: the first shown floor that is not removed, else the
    // first floor (selected index 0); null when the building has none.
    FloorLayer* managerFloor();
    // The button handlers by window name (what a click on it does).
    void pressButton(const char* name);

    // The rectangle's box on the pick plane y = 0 from two opposite corner edges of the volume
    // (left-top and right-bottom); false when an edge runs nearly parallel to the plane.
    static bool rangeOfVolume(const std::array<VORN::Plane, 6>& volume, VORN::Vector3& min, VORN::Vector3& max);

    // Second import: the selected entities' layers (texts' layers in the text mode) join the
    // category of the current mode, recorded in group; then "Determine" is enabled when any
    // category holds layers and the ticks follow.
    void assignSelection(const std::vector<std::shared_ptr<BaseObject>>& objects,
                         const std::vector<std::shared_ptr<TextBatch>>& texts, UndoBase*& group);

    // Reads a drawing (the user chooses the file); the graphics system's import unless set.
    std::function<bool(StrReferenceGraph& drawing)> importDrawing;
    // Hands a floor its new base drawing in the second import; applyToFloors unless set.
    std::function<void(FloorLayer& floor, const StrReferenceGraph& drawing, const Options& options)> replaceBaseDrawing;

    // ---- state ----------------------------------------------------------------------------------------
    int selectedFloor = -1;
    std::unique_ptr<StrReferenceGraph> temporaryDrawing;
    bool temporaryPending = false;
    std::shared_ptr<Reference> temporaryReference;
    std::shared_ptr<BaseObject> rememberedFloor;
    bool rememberedAllFloors = false;  // every floor was shown when the panel appeared
    struct SavedCamera {
        bool saved = false;
        VORN::Vector3 position{0, 0, 0};
        VORN::Quaternion orientation;
        float orthoHeight = 0, orthoWidth = 0;
    } camera;
    uint32_t rememberedInteraction = 0;
    bool secondImport = false;
    int returnPhase = 0;
    int importMode = -1;
    // The floors' base-point flags as an import found them: "Exit" without "Determine" gives them
    // back, so that leaving the assignment changes nothing of the floors.
    struct BasePointFlags {
        std::weak_ptr<BaseObject> floor;
        bool provisional = false, confirmed = false;
    };
    std::vector<BasePointFlags> flagsBeforeImport;

    struct FloorRow {
        CEGUI::Window* row = nullptr;
        CEGUI::Window* label = nullptr;
        CEGUI::Window* clear = nullptr;
        CEGUI::Window* rangeImage = nullptr;
        CEGUI::Window* pointImage = nullptr;
    };
    struct ReferenceRow {
        CEGUI::Window* row = nullptr;
        CEGUI::Window* label = nullptr;
        CEGUI::Window* check = nullptr;
        CEGUI::Window* remove = nullptr;
    };
    std::vector<FloorRow> floorRows;
    std::vector<ReferenceRow> referenceRows;

    // Windows.
    CEGUI::Window* manager = nullptr;
    CEGUI::Window* assignment = nullptr;
    CEGUI::Window* title = nullptr;
    CEGUI::Window* originalRow = nullptr;
    CEGUI::Window* baseCheck = nullptr;
    CEGUI::Window* floorTemplate = nullptr;
    CEGUI::Window* areaTemplate = nullptr;
    CEGUI::Window* pointTemplate = nullptr;
    CEGUI::Window* clearTemplate = nullptr;
    CEGUI::Window* appointLayer = nullptr;
    std::unique_ptr<Widget_AutoScroll> managerScroll, floorScroll;

    // The six category buttons of the second import with their category and mode.
    struct CategoryButton {
        const char* name;
        int category;  // entity category, or -1 for the text category 4
        int mode;
        const char* prompt;
    };
    static const std::array<CategoryButton, 6>& categoryButtons();
    static constexpr const char* kOptionNames[6] = {"includeInsideHole", "includeEdgeHole", "reRangeCableBox",
                                                    "reRangeWalking",    "reRangeBottomRebar",
                                                    "reRangeStiffenersRebar"};

private:
    struct Windowless {};
    explicit GUI_AppointReference(Windowless);
    void buildWindows();
    CEGUI::Window* child(const char* path) const;
    void showFace(bool managerFace);
    void placeButtons(bool first);
    void resetMainInteraction(bool pointCapture);
    void switchPhase(int phase);
    void restoreFloorOnly();
    bool categoryHasLayers(int category) const;
    void clearFloorRow(int row);
    bool onButton(const CEGUI::EventArgs& args);
    bool onPick(const CEGUI::EventArgs& args);
    bool onDelete(const CEGUI::EventArgs& args);
    bool onVisibility(const CEGUI::EventArgs& args);
    bool onTickClicked(const CEGUI::EventArgs& args);
    void addFloorRow(FloorLayer& floor);
    void addReferenceRow(const StrReferenceGraph& drawing);
    std::array<float, 8> layoutPositions_{};
};

}  // namespace zel
