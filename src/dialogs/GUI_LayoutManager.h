// The panel of the drawing-layout work phase. It owns one sheet-layout editor per member kind and
// the contents editor, shows the one the main menu chose, and turns the 3D view into a sheet view
// while shown: the camera is put aside, the viewports show only the sheet layer (29) and the
// editors draw their sheet on the main window's overlay. As the editors' listener it loads their
// frame drawings and takes the user back to the work phase the layout phase was opened from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/BackgroundDrawingCache.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/GUI_Base.h"
#include "ui/GUI_ChangingSelectionProperty.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace CEGUI {
class Window;
}  // namespace CEGUI

namespace zel {

class BaseObject;
class GUI_LayoutBase;
struct ViewState;

class GUI_LayoutManager : public GUI_Base, public GUI_ChangingSelectionProperty_Listener {
public:
    static constexpr const char* kLayout = "LayoutEdit.layout";
    static constexpr const char* kHint =
        "自定义图框将以外部参照形式引入成果文件，如需换电脑编辑成果文件，请将图框文件和导出文件一起拷贝\r\n"
        "图框需要1：1比例，单位mm的图纸（例如A2：594*420）";
    // Member kinds of currentKind: 0-4 the sheet editors, 5 the contents, 6 none.
    static constexpr int32_t kContents = 5;
    static constexpr int32_t kNone = 6;
    // Only objects on layer 29 carry this visibility bit.
    static constexpr uint32_t kSheetLayerMask = 0x10000000u;
    static constexpr int kSheetLayer = 29;

    // Builds the editors when the GUI is up (none without it).
    GUI_LayoutManager();
    ~GUI_LayoutManager() override;

    // The hint strip the main window puts over its first viewport.
    CEGUI::Window* stripWindow() const { return hintLabel; }

    // ---- GUI_Base ---------------------------------------------------------------------------------
    void setVisible(bool show) override;
    void onUndoChanged(UndoBase* record) override;
    void onResized(uint32_t width, uint32_t height) override;
    void leaveMode() override;

    // ---- listener of the editors ----------------------------------------------------------------
    StrReferenceGraph* loadReferenceDrawing(const std::string* path, bool doubled) override;
    void leaveEditor() override;

    // ---- sheet view -------------------------------------------------------------------------------
    void enterSheetView();
    // False, nothing done, when the camera was not saved.
    bool leaveSheetView();
    bool loadFrameDrawing(const std::string* path, bool doubled);
    // A held frame of any editor is let go (focus loss): the undo stack is usable again.
    void cancelDrags();
    // The editor of a kind 0-4 (none for others).
    GUI_LayoutBase* editorOfKind(int kind) const;

    // Under the main window's view overlay: the sheet canvas of every sheet editor and the
    // contents editor's template overlay.
    CEGUI::Window* sheetHost = nullptr;
    CEGUI::Window* hintLabel = nullptr;
    std::unique_ptr<GUI_LayoutBase> slabPanelEditor;
    std::unique_ptr<GUI_LayoutBase> beamEditor;
    std::unique_ptr<GUI_LayoutBase> columnEditor;
    std::unique_ptr<GUI_LayoutBase> stairEditor;
    std::unique_ptr<GUI_LayoutBase> wallEditor;
    std::unique_ptr<GUI_Base> contentsEditor;
    int32_t currentKind = kNone;
    bool cameraSaved = false;
    int32_t savedInteractionMode = -1;
    int32_t returnPhase = 3;
    std::unique_ptr<ViewState> savedViewState;
    struct SavedCamera {
        VORN::Vector3 position{0, 0, 0};
        VORN::Quaternion orientation{0, 0, 0, 0};
        float orthoHeight = 0;
        float fieldOfView = 0;
        uint32_t visibilityMask = 0;
    } savedCamera;
    StrReferenceGraph frameDrawing;
    // Frame drawings read so far: choosing another layout shows its drawing again unparsed.
    BackgroundDrawingCache drawingCache;
    // The drawing whose items frameDrawing shows (kept alive while shown).
    std::shared_ptr<StrReferenceGraph> shownSource;
    // The floor hidden while the sheet view is shown; shown again when it ends.
    std::weak_ptr<BaseObject> hiddenFloor;

    // Hides the shown frame drawing and lets go of its items (they stay in the cache).
    void forgetFrameDrawing();

private:
    // The editors in the order they are shown and hidden: slab panel, beam, column, stair
    // flight, wall, contents.
    std::array<GUI_Base*, 6> editorsInOrder() const;
    GUI_Base* editorOfCurrentKind() const;
};

}  // namespace zel
