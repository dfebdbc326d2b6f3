// The wall split panel "非预制墙自动切分": collects the plain walls of the shown floor (or the
// selected ones), unites touching walls into groups on the worker pool, proposes split positions
// along every centre line from nine lengths, lets the user add split points by clicking and move
// them by typing piece lengths into the dimensions, and generates prefabricated walls and merged
// plain walls in one undo step. It floats over a plan view while shown; the undo records made
// meanwhile go to the stack's second list and vanish when it hides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/WallSplitParameters.h"
#include "ui/GUI_Base.h"

namespace CEGUI {
class Editbox;
class EventArgs;
class ProgressBar;
class Window;
}  // namespace CEGUI

namespace zel {

class BaseObject;
class DimBatch;
class DimItem;
class FloorLayer;
class PairCenterLine_DoublePrecission;
class Shape3D;
class UndoBase;
struct ViewState;
struct WallSplitWork;

class GUI_WallSplit : public GUI_Base {
public:
    static constexpr const char* kLayout = "wallSplit.layout";
    static constexpr const char* kTitle = "非预制墙自动切分";
    static constexpr const char* kButtons[6] = {"mPreProcessorBySelect", "mPreProcessorAll", "mAddSplitPoint",
                                                "mAutoSplit",            "mClearAllSplit",   "mApplySplit"};
    // Panel modes.
    static constexpr int kModeIdle = 0, kModeGrouping = 1, kModeReady = 2, kModePlacing = 3;

    // Builds the panel from its layout, hidden (no windows without a GUI).
    GUI_WallSplit();
    ~GUI_WallSplit() override;

    // One cluster of touching plain walls with its centre lines and split positions
    // (dialogs/WallSplitGroup.h).
    struct WallGroup;

    // The boxes show the parameters in whole millimetres; the buttons follow the mode.
    void refresh() override;
    // Ends the split-point placement (mode 3 only).
    void leaveMode() override;
    // Forgets the display objects and the collected walls and groups.
    void releaseModelReferences() override;
    // While shown: rebuilds piece rectangles and dimensions when asked, and in mode 3 previews
    // the split point under the pointer.
    void update(double seconds) override;
    // Showing needs exactly one shown floor; it keeps the view, shows only plain walls and moves
    // the undo records to the second list. Hiding gives all of that back.
    void setVisible(bool show) override;

    // The plain walls of the selection or of the whole shown floor, grouped on the pool; mode 1
    // until onGroupsReady installs the groups.
    void collectWalls(bool fromSelection);
    // The completion of a grouping: installed only while the panel still waits for that very
    // collection.
    void onGroupsReady(const std::shared_ptr<WallSplitWork>& work);
    // The automatic split positions of every group with the current parameters.
    void recomputeAutoSplits();
    // Turns the split positions into prefabricated walls and merged plain walls in one undo step;
    // false when nothing was made.
    bool applySplit();

    struct FoundLine {
        float position = 0;
        PairCenterLine_DoublePrecission* line = nullptr;
        WallGroup* group = nullptr;
    };
    // The centre line whose wall band holds the plan point (x, scene z), the nearest one first.
    FoundLine findSplitLine(double x, double y) const;
    // The main window's click in the split-point mode (its model point).
    void placeSplitPointAt(const VORN::Vector3& point);
    // A typed piece length: the split position the dimension names moves by len, recorded for undo.
    void onSegmentDimensionChanged(int groupIndex, int lineIndex, int pointIndex, float len, const VORN::Vector3& dir,
                                   DimItem* dimension);
    void requestRedraw() { needsRedraw = true; }
    // The undo record of a group's split positions as they are now (pushed on the panel's own
    // list when asked; otherwise the caller's), with the panel's redraw.
    UndoBase* splitMapRecord(int groupIndex, bool push);

    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onParameterEdited(const CEGUI::EventArgs& args);

    // A window of the panel by name (null when missing).
    CEGUI::Window* child(const char* name) const;
    // The one shown floor layer; null (with the console's request) when none or several are shown.
    static FloorLayer* singleShownFloor(bool report);

    int mode = kModeIdle;
    bool needsRedraw = true;
    WallSplitParameters parameters;
    std::vector<std::shared_ptr<BaseObject>> walls;
    std::vector<WallGroup> groups;
    std::shared_ptr<Shape3D> outlineShape;
    std::shared_ptr<Shape3D> centreLineShape;
    std::shared_ptr<Shape3D> pieceShape;
    std::shared_ptr<DimBatch> dimensionBatch;
    // The current collection; a grouping of an older one is dropped on completion.
    uint64_t collectionSerial = 0;

private:
    CEGUI::Editbox* bindNumberBox(CEGUI::Window* root, const char* name);
    void ensureDisplayObjects();
    void clearWork();
    void rebuildPiecesAndDimensions();
    void previewSplitPoint();
    void enterPlacingMode();
    std::shared_ptr<DimItem> makeSegmentDimension(const PairCenterLine_DoublePrecission& line, int groupIndex,
                                                  int lineIndex, int pointIndex, float from, float to, bool editable,
                                                  bool reverse);

    // What each dimension item of the batch stands for, by item order: a redraw with as many
    // dimensions as the last one reuses the items and only rebinds them.
    struct DimensionBinding {
        int groupIndex = 0, lineIndex = 0, pointIndex = 0;
        bool editable = false;
    };
    std::vector<DimensionBinding> dimensionBindings;
    std::vector<std::shared_ptr<DimItem>> dimensionItems;
    size_t dimensionsPlaced = 0;

    std::unique_ptr<ViewState> savedViewState;
    std::vector<CEGUI::Editbox*> boxes;
    CEGUI::ProgressBar* progressBar = nullptr;
    // Expires with the panel: completions of groupings still queued then find it gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zel
