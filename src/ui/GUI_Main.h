// The main window of the program: the CEGUI window tree that fills the operating-system window,
// with its four work areas, the 3D view shown through viewports (image windows over the render
// textures of off-screen render packages), the console, and the hub through which model, undo,
// selection and input events reach the panels. Its per-frame update does the navigation, the
// auto-save trigger and the pointer-move work that the input handlers only record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppWindow.h"
#include "building/SelectionSet.h"
#include "model/UndoStack.h"
#include "render/RenderPackage.h"
#include "ui/DimensionDrag.h"
#include "ui/GUI_Base.h"
#include "ui/LazyDialog.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Ray.h"
#include "vorn/core/Singleton.h"
#include "vorn/core/Vector3.h"

namespace CEGUI {
class BitmapImage;
class EventArgs;
class Image;
class Texture;
class Window;
}  // namespace CEGUI

namespace zel {

class BaseObject;
class GUI_Console;
class Shape3D;
struct CollisionHit;

class GUI_AnimationController;
class GUI_AppointReference;
class GUI_AutoCalWKType;
class GUI_AutoSaveSet;
class GUI_BeamHeight;
class GUI_BeamSetting;
class GUI_BendRebar;
class GUI_BuildingList;
class GUI_ColumnSetting;
class GUI_Conflict;
class GUI_ConflictListManager;
class GUI_CreateNameID;
class GUI_CreateStair;
class GUI_CustomBuildInManager;
class GUI_CustomRebar;
class GUI_DraftManage;
class GUI_Export;
class GUI_ExportNUBRA;
class GUI_GfcImport;
class GUI_HoleProperty;
class GUI_keyTips;
class GUI_keyTips_rules;
class GUI_LayerManager;
class GUI_LayerSetting;
class GUI_LayoutManager;
class GUI_LiftPos;
class GUI_LiftVerify;
class GUI_Merge;
class GUI_ModelSetting;
class GUI_ParmtabPhase;
class GUI_PartitionType;
class GUI_Partition_OrnamentType;
class GUI_PlaneDesignTables;
class GUI_PlatePointProperty;
class GUI_PlateSettings;
class GUI_PrefebProperty;
class GUI_ProjectFile;
class GUI_RebarAttribute;
class GUI_RebarAttributeInfo;
class GUI_RebarAvoid;
class GUI_Retaining_OrnamentType;
class GUI_RoomType;
class GUI_Search;
class GUI_SelectionProperty;
class GUI_SetPrefab;
class GUI_Speciality;
class GUI_StairSetting;
class GUI_Statistics;
class GUI_StiffenerEdit;
class GUI_StructReinforcement;
class GUI_SubWallSettingManager;
class GUI_TutorialManager;
class GUI_UpdateInfo;
class GUI_WallSetting;
class GUI_WallSplit;
class GUI_WinBreakPop;
class GUI_WinLayersPop;
class SideBarManager;
class ToolBarManager;
class ToolBar_CableBoxReset;
class ToolBar_Function;
class Toolbar_FormatBrush;
class Toolbar_Plate;

// The window-event and keyboard listener bases come with GUI_Base.
class GUI_Main : public GUI_Base,
                 public undoListener,
                 public MouseListener,
                 public UserEventListener,
                 public VORN::Singleton<GUI_Main> {
public:
    // One viewport: an image window showing the render texture of its own render package.
    struct ViewPortStruct : public RenderListenre {
        CEGUI::Window* imageWindow = nullptr;
        // The name of the CEGUI image (and of its texture) over the package's target.
        std::string imageName;
        CEGUI::Texture* texture = nullptr;
        RenderPackage* package = nullptr;
        // The GL texture last shown, so that a resize that re-made the target re-points the image.
        unsigned shownTexture = 0;

        void postRender(RenderPackage* rendered) override;
        // The package has drawn: the image window draws again.
        void onRendered();
        // The render target and the image follow the image window's pixel size.
        void resize();
        // The image shows the package's current target.
        void showTarget();
    };

    // Axis-aligned box to frame: centre and half-size.
    struct ZoomBox {
        VORN::Vector3 centre = VORN::Vector3::ZERO;
        VORN::Vector3 halfSize = VORN::Vector3::ZERO;
    };

    // Builds its windows under parent (the main GUI context's root window).
    GUI_Main(CEGUI::Window* parent, GUI_Console* console);
    ~GUI_Main() override;
    GUI_Main(const GUI_Main&) = delete;
    GUI_Main& operator=(const GUI_Main&) = delete;

    // ---- composition, reset and visibility ------------------------------------------------------
    void reset() override;
    void releaseModelReferences() override;
    void setVisible(bool visible) override;
    bool isVisible() const { return visible_; }
    // The per-frame update (frame seconds).
    void update(double seconds) override;
    // The search panel (Ctrl+F): shown with the keyboard in its box.
    void showSearchPanel();
    bool searchPanelVisible() const;
    GUI_Console* console() const { return console_; }

    void onUndoApplied(UndoBase* record) override;
    // A record came or went: the floor tree lists the members as they are now (on the next frame).
    void onUndoListChanged() override;
    void userEvent(const SDL_UserEvent&) override {}
    // The Delete key: "erase" through the command manager when something is selected and no
    // command is active; the registered panels hear of the change before and after.
    void eraseSelection(void* argument = nullptr);
    // The background colour of the current index (0 white, 1 grey, 2 black).
    static std::array<float, 4> backgroundColour();
    static std::array<float, 4> backgroundColourAt(int index);
    static int backgroundColourIndex();
    void clearHitList();
    // The given lines of a shape lose their selected mark; the shape redraws when any did.
    void clearSelectedLines(Shape3D& shape, const std::vector<uint32_t>& lines);

    // Every registered panel hears of selection, display, undo, erase and resize changes.
    std::vector<GUI_Base*> registeredPanels;

    // ---- viewports and cursor ---------------------------------------------------------------------
    ViewPortStruct& makeViewport(ViewPortStruct& viewport, CEGUI::Window* parent);
    // User string that marks the image window of a dialog's own viewport: the main view's click
    // handling leaves it alone.
    static constexpr const char* kDialogViewMark = "DialogView";
    void updateMouseCursor();
    void startViewDrag();
    // The window changed size: only recorded; the next frame lays out (never inside the event).
    void windowResized(int width, int height) override;
    // Lays the window out now: areas, tool bars, viewports, panels, side bar; asks for the
    // compatibility probe of the next frame when the size is not zero.
    void layoutWindow(int width, int height);
    void showViewOverlay(bool show);
    // The camera ray of the current viewport through a window pixel; false (ray untouched) when
    // the pixel lies outside the viewport image.
    bool buildPickRay(int x, int y, VORN::Ray& ray) const;
    // The current viewport's pick tolerance: five pixels in world units (0 without a view).
    float pickTolerance() const;
    // Point input: the point the cursor gives along the ray (captured, else on the current
    // floor's plane) becomes hitPoint.
    void capturePointAt(const VORN::Ray& ray);
    // Surface pick: the point, normal and owner type of the nearest hit along the ray.
    void surfacePointAt(const VORN::Ray& ray);
    // Brings the view's line tree up to date with every change so far and with the current
    // viewport's view, before a press, click or double click picks from it; true when the tree
    // was rebuilt (what the frame found under the pointer may then be out of date).
    bool bringPickTreeUpToDate();
    ViewPortStruct* currentViewportRecord();
    RenderPackage* currentPackage() const;
    // Pixel rectangle (left, top, width, height) of the current viewport image in the window.
    std::array<float, 4> viewportPixelRect() const;
    // The cursor state last applied (0 null arrow .. 6 orbit).
    static int cursorState();
    // The cursor state the rules give now (without applying it).
    int wantedCursorState() const;
    // Shows or hides the operating-system pointer (and confines it while hidden).
    std::function<void(bool shown)> setSystemPointerVisible;

    // Held in a deque: the render packages keep pointers to their viewport records.
    std::deque<ViewPortStruct> viewports;
    size_t currentViewport = 0;

    // ---- work phases and layout --------------------------------------------------------------------
    void switchPhase(int phase);
    void layoutAreas();
    void layoutViewports();
    void setCurrentViewport(size_t index);
    void setBackgroundColourIndex(int index);
    void probeGraphicsCompatibility();
    // The probe's count of pure red pixels in the 6 x 6 around the centre of an RGBA image.
    static int countCentreRedPixels(const uint8_t* rgba, int width, int height, size_t rowBytes);
    void loadAutoSavePolicy();
    bool isThumbnailPromptEnabled() const;
    void disableThumbnailPrompt();
    // Runs the per-user registration script; false (and a console message) when it failed.
    bool registerThumbnailHandler();
    bool unregisterThumbnailHandler();
    std::vector<int> selectedTypeFlags() const;
    // The window's pixel size used by the layout (the parent's).
    std::array<float, 2> parentPixelSize() const;

    // A resize asks for the compatibility probe; the next frame runs it.
    bool probePending = false;
    bool probeDone = false;
    static bool compatibilityMode;
    // The window size the next frame lays out (set by windowResized).
    bool layoutPending = false;
    int pendingWidth = 0, pendingHeight = 0;
    // Renders one frame for the probe (the graphics system's update with time 0).
    std::function<void()> renderProbeFrame;

    // ---- frame update and navigation ---------------------------------------------------------------
    ZoomBox getZoomBounds();
    void zoomExtents();
    void viewTop();
    void viewFront();
    void viewBack();
    void viewLeft();
    void viewRight();
    void setDialogsHidden(bool hide);
    void refreshComponentSettingDialogs();
    // Applies a zoom of amount steps about a window pixel (positive zooms in).
    void applyZoom(float amount, int centreX, int centreY);
    // Moves the current camera so that the world point under (fromX, fromY) comes under (toX, toY).
    void panView(int fromX, int fromY, int toX, int toY);
    // Turns the current camera about the orbit centre by the pointer's travel.
    void orbitView(int fromX, int fromY, int toX, int toY);
    // The camera orientation of the top view from a base orientation.
    static VORN::Quaternion topViewOrientation(const VORN::Quaternion& base);
    // The auto-save check of one frame; appliedCount is the undo stack's applied-record counter.
    // True when the auto-save ran.
    bool checkAutoSave(float seconds, int64_t appliedCount);
    // The largest orthographic window height zooming out reaches (metres).
    static constexpr float kMaxOrthoHeight = 1.0e6f;

    // Frame state.
    uint32_t mode = 0;
    uint32_t previousMode = 0;
    int pointerX = 0, pointerY = 0;
    int previousPointerX = 0, previousPointerY = 0;
    // Where the hover was last looked for (kNoHoverPixel: not since it was dropped).
    static constexpr int kNoHoverPixel = -(1 << 30);
    int hoverPixelX = kNoHoverPixel, hoverPixelY = kNoHoverPixel;
    int anchorX = 0, anchorY = 0;
    float zoomAmount = 0;
    std::array<float, 4> viewExtents{};
    std::array<float, 4> previousViewExtents{};
    std::array<float, 4> boxStartExtents{};
    bool ctrlHeld = false, altHeld = false, shiftHeld = false;
    bool pointerInWindow = true;
    bool pointerOverFirstViewport = false;
    bool formatBrush = false;
    VORN::Ray pickRay{VORN::Vector3::ZERO, VORN::Vector3::UNIT_Z};
    VORN::Vector3 hitPoint = VORN::Vector3::ZERO;
    int pickedTypeFlag = 0;
    VORN::Vector3 pickedNormal = VORN::Vector3::UNIT_Z;
    bool pickedHit = false;
    // Object placement by the add-object commands.
    bool placing = false;
    VORN::Vector3 placementPlaneNormal = VORN::Vector3::UNIT_Y;
    float placementPlaneDistance = 0;
    VORN::Vector3 placementPoint = VORN::Vector3::ZERO;
    // The pointer travel of this frame's move came from a zoom drag or an orbit.
    bool zoomAboutAnchor = false;

    // Auto-save state.
    float autoSaveElapsed = 0;
    float autoSaveInterval = 300;
    int autoSaveThreshold = 30;
    bool alwaysAutoSave = false;
    static int64_t counterAtLastSave;
    // Runs the graphics system's auto-save (set by the shell; tests count calls).
    std::function<void()> autoSave;

    // ---- command hooks ------------------------------------------------------------------------------
    // Runs a command text as typed input; unset, the command manager's executeText.
    std::function<void(const std::string&)> runCommand;
    // True while a command is active; unset, the command manager's stack is asked.
    std::function<bool()> commandBusy;

    // Windows.
    CEGUI::Window* areaUp = nullptr;
    CEGUI::Window* areaDown = nullptr;
    CEGUI::Window* areaLeft = nullptr;
    CEGUI::Window* areaRight = nullptr;
    std::array<CEGUI::Window*, 2> viewArea{};
    CEGUI::Window* selectionRectangle = nullptr;
    CEGUI::Window* fpsLabel = nullptr;
    CEGUI::Window* viewOverlay = nullptr;
    CEGUI::Window* compatibilityNotice = nullptr;
    std::array<float, 4> overlayRect{};

    // Bars and panels the main window owns.
    SideBarManager* sideBar = nullptr;
    ToolBarManager* toolBarManager = nullptr;
    ToolBar_Function* mainMenu = nullptr;
    Toolbar_FormatBrush* formatBrushBar = nullptr;
    Toolbar_Plate* plateBar = nullptr;
    ToolBar_CableBoxReset* cableBoxResetBar = nullptr;

    // The dialogs held as LazyDialog are built the first time they are asked for.
    std::unique_ptr<GUI_Statistics> statistics;
    std::unique_ptr<GUI_DraftManage> draftManage;
    std::unique_ptr<GUI_LayerSetting> layerSetting;
    LazyDialog<GUI_PlateSettings> plateSettings;
    LazyDialog<GUI_LiftPos> liftPos;
    std::unique_ptr<GUI_ModelSetting> modelSetting;
    std::unique_ptr<GUI_BuildingList> buildingList;
    std::unique_ptr<GUI_SetPrefab> setPrefab;
    std::unique_ptr<GUI_Speciality> speciality;
    std::unique_ptr<GUI_Conflict> conflict;
    std::unique_ptr<GUI_SelectionProperty> selectionProperty;
    std::unique_ptr<GUI_PlatePointProperty> platePointProperty;
    std::unique_ptr<GUI_LayoutManager> layoutManager;
    std::unique_ptr<GUI_RebarAttribute> rebarAttribute;
    std::unique_ptr<GUI_RebarAttributeInfo> rebarAttributeInfo;
    std::unique_ptr<GUI_RebarAvoid> rebarAvoid;
    std::unique_ptr<GUI_HoleProperty> holeProperty;
    std::unique_ptr<GUI_StiffenerEdit> stiffenerEdit;
    std::unique_ptr<GUI_AppointReference> appointReference;
    std::unique_ptr<GUI_PrefebProperty> prefebProperty;
    LazyDialog<GUI_PlaneDesignTables> planeDesignTables;
    LazyDialog<GUI_ExportNUBRA> exportNubra;
    LazyDialog<GUI_BeamSetting> beamSetting;
    LazyDialog<GUI_StructReinforcement> structReinforcement;
    LazyDialog<GUI_ColumnSetting> columnSetting;
    std::unique_ptr<GUI_ConflictListManager> conflictListManager;
    std::unique_ptr<GUI_SubWallSettingManager> subWallSettingManager;
    std::unique_ptr<GUI_AutoSaveSet> autoSaveSet;
    std::unique_ptr<GUI_Search> search;
    std::unique_ptr<GUI_RoomType> roomType;
    std::unique_ptr<GUI_PartitionType> partitionType;
    std::unique_ptr<GUI_Partition_OrnamentType> partitionOrnamentType;
    std::unique_ptr<GUI_Retaining_OrnamentType> retainingOrnamentType;
    std::unique_ptr<GUI_BeamHeight> beamHeight;
    LazyDialog<GUI_CreateNameID> createNameID;
    std::unique_ptr<GUI_LayerManager> layerManager;
    std::unique_ptr<GUI_ProjectFile> projectFile;
    std::unique_ptr<GUI_UpdateInfo> updateInfo;
    LazyDialog<GUI_StairSetting> stairSetting;
    LazyDialog<GUI_WallSetting> wallSetting;
    std::unique_ptr<GUI_Export> exportDialog;
    LazyDialog<GUI_CustomBuildInManager> customBuildInManager;
    std::unique_ptr<GUI_CreateStair> createStair;
    std::unique_ptr<GUI_Merge> merge;
    std::unique_ptr<GUI_BendRebar> bendRebar;
    std::unique_ptr<GUI_keyTips> keyTips;
    LazyDialog<GUI_keyTips_rules> keyTipsRules;
    LazyDialog<GUI_LiftVerify> liftVerify;
    LazyDialog<GUI_ParmtabPhase> parmtabPhase;
    std::unique_ptr<GUI_TutorialManager> tutorialManager;
    LazyDialog<GUI_GfcImport> gfcImport;
    LazyDialog<GUI_WinLayersPop> winLayersPop;
    LazyDialog<GUI_WinBreakPop> winBreakPop;
    LazyDialog<GUI_CustomRebar> customRebar;
    LazyDialog<GUI_AutoCalWKType> autoCalWKType;
    std::unique_ptr<GUI_WallSplit> wallSplit;
    LazyDialog<GUI_AnimationController> animationController;

    // ---- Selection, hover and isolation --------------------------------------------------------------
    SelectionSet selection;
    // The groups of isolated objects; the last one is the isolated group.
    using IsolationGroup = std::vector<std::shared_ptr<BaseObject>>;
    using IsolationStack = std::vector<IsolationGroup>;

    // Every change of the selection passes here: normalises the new record, makes the undo
    // record (record, while undo recording is on), moves the marks and tells the registered
    // panels (notify). The undo slot may be null; otherwise the first record of an edit is
    // pushed and stored there and later ones become its children.
    void setSelection(const SelectionSet& next, UndoBase** undoSlot, bool notify, bool record);
    // The setter of the selection's undo records: no undo, no notification.
    void restoreSelection(const SelectionSet& next);
    // Commits box candidates by the modifier keys (Alt removes, Ctrl toggles, else adds) and
    // prints the count message; nothing for an empty candidate record.
    void selectCandidates(const SelectionSet& candidates, bool startEmpty, UndoBase** undoSlot, bool notify,
                          bool record);
    // Click selection of a list of objects by the modifier keys.
    void selectObjects(std::vector<std::shared_ptr<BaseObject>> objects, bool startEmpty, UndoBase** undoSlot,
                       bool notify, bool record);
    void clearSelection(UndoBase** undoSlot, bool notify, bool record);
    // Once the focused label's typed edit has ended (Return, Escape in the label, a picked
    // option), the pick that started it ends too: the focus, the label's batch in the selection
    // (the double click's first press put it there) and its hover mark. Unrecorded, so that undo
    // takes back the edit itself. Each frame; nothing while the label is edited.
    void releaseFinishedLabelEdit();
    // Drops the hover part and its marks.
    void clearHover();
    // Moves the hover part (the hovered* fields of the record) and its marks to the new targets.
    void setHover(const SelectionSet& hover);
    // Ray query under the pointer and hover update from its nearest row; false for no hit.
    bool queryHover(const VORN::Ray& ray, float tolerance, bool detailMeshes);
    // The label of a dimension item under the ray, nearest first; null when there is none.
    std::shared_ptr<GUIElement> dimensionLabelAt(const VORN::Ray& ray) const;
    // The frame's hover at the pointer pixel (x, y) whose ray is given: the hover query (unless
    // picking is suspended) and the hit point, on the work plane where nothing is hit.
    void hoverAt(const VORN::Ray& ray, int x, int y);
    // The mode lets the hover follow the pointer (no drag, box, point input or armed tool).
    bool hoverFollowsPointer() const;
    // The hover part from one row of the hit list, applied with setHover; false when the row
    // does not exist. record (may be null) receives the hover part.
    bool makeHoverRecord(size_t row, SelectionSet* record = nullptr);
    // Lays out the selection rectangle and the box frustum; true for a crossing box.
    bool updateSelectionBox();
    // The box selection step of a frame in the box modes (restart as 0x4000, rectangle, query,
    // candidates and their preview).
    void boxSelectionStep();
    void addHoverToCandidates();
    void clearHighlightedObjects();
    void lockSelectedMembers();
    void isolateSelection(UndoBase** undoSlot, bool record);
    void popIsolation(UndoBase** undoSlot, bool record);
    // Leaves isolation completely, without undo (project loaded, scene rebuilt).
    void endIsolation();
    void setIsolationStack(const IsolationStack& stack);
    void applyIsolation();
    void rebuildLoopMarkers();
    void rebuildBarPointMarkers();
    // No objects, overlay items, active overlay element or index entries.
    static bool isSelectionEmpty(const SelectionSet& set);
    // Objects plus overlay items plus the indices of the three maps.
    static size_t selectionSize(const SelectionSet& set);
    // Something is hovered: an object, an overlay element, a bar, a truss bar or a line.
    bool hasHover() const;
    size_t hitCount() const;
    // The row of the hit list the hover takes: 0, or the row of a bar of an opened slab panel that
    // lies behind the panel's own body under the pointer.
    size_t openedPanelPartRow() const;
    // The console's hint for a press on a dimension whose label takes no edit (a slab region's
    // panel width, a wall's fixed dimensions); empty where the ray meets none.
    std::string fixedDimensionHintAt(const VORN::Ray& ray) const;
    // The console's hint for a group opened by a double click (a slab region, a slab panel, one
    // bar group of a panel, a wall); empty for other groups.
    static std::string openingHint(const IsolationGroup& group);

    SelectionSet boxCandidates;
    IsolationStack isolationStack;
    // The rows of the last ray query under the pointer, nearest first (cycle picking's list).
    std::shared_ptr<std::vector<CollisionHit>> hitList;
    VORN::Plane boxFrustum[6];
    std::vector<std::shared_ptr<Shape3D>> loopMarkers;
    std::vector<std::shared_ptr<Shape3D>> barPointMarkers;
    int cycleIndex = 0;
    bool objectsPickable = true;
    bool overlayItemsPickable = true;
    bool pickingSuspended = false;
    bool isolationLocked = false;
    bool boxQueryRunning = false;
    bool undoRecording = true;

    // ---- Input and interaction modes -----------------------------------------------------------------
    // Interaction mode bits (the mode word).
    static constexpr uint32_t kModePan = 0x1, kModeZoom = 0x2, kModeOrbit = 0x4, kModeDragBits = 0x7,
                              kModeEndDrag = 0x80, kModeArmedBits = 0x70, kModeSticky = 0x200,
                              kModeBoxPressed = 0x2000, kModeBoxRunning = 0x4000, kModePanelRect1 = 0x10000,
                              kModePanelRect2 = 0x20000, kModePanelRect3 = 0x40000, kModePointInput = 0x80000,
                              kModeSlabSplit = 0x100000, kModeSurfacePick = 0x200000,
                              kModeCapturedPick = 0x400000;

    void setInteractionMode(uint32_t newMode);
    // A panel takes over the view: any interaction in progress ends (box selection, highlights,
    // capture marker, hover, pending command picks), the present mode word is remembered in
    // previousMode and the mode word becomes `newMode`; the capture is cleared unless the panel
    // asks for point input (0x80000). The cursor follows.
    void beginPanelInteraction(uint32_t newMode);
    // Back to mode 0 with the selection cleared; every registered panel leaves its mode.
    // Nothing in mode 0x200.
    void leaveMode() override;
    // Keyboard listener: modifiers, Escape, F3, F8; every key returns true.
    bool keyPressed(const SDL_KeyboardEvent& event) override;
    bool keyReleased(const SDL_KeyboardEvent& event) override;
    // Mouse listener.
    void mouseMoved(const SDL_Event& event) override;
    void mouseReleased(const SDL_Event& event) override;
    void mouseLeft(const SDL_Event& event) override { pointerLeftWindow(event); }
    void mouseEntered(const SDL_Event& event) override { pointerEnteredWindow(event); }
    bool pointerLeftWindow(const SDL_Event& event);
    bool pointerEnteredWindow(const SDL_Event& event);
    // The window lost the keyboard focus: no key release will come for the keys held now.
    void windowFocusLost() override;
    // Events of the viewport image windows.
    bool onViewportScroll(const CEGUI::EventArgs& args);
    bool onViewportPress(const CEGUI::EventArgs& args);
    bool onViewportClick(const CEGUI::EventArgs& args);
    bool onViewportPointerMove(const CEGUI::EventArgs& args);
    bool onViewportSemantic(const CEGUI::EventArgs& args);
    bool onViewportEntered(const CEGUI::EventArgs& args);
    bool onViewportLeft(const CEGUI::EventArgs& args);
    // Events of the main window's root window: typing anywhere edits the command line.
    bool onCharacterKey(const CEGUI::EventArgs& args);
    bool onRootSemantic(const CEGUI::EventArgs& args);
    bool onAreaHover(const CEGUI::EventArgs& args);
    // Gives the characters queued by onCharacterKey to the command line, now that its edit box
    // is active (run after the event that queued them has returned).
    void deliverQueuedCharacters();

    // The object context menu of a right click in phase 2: selects the object when needed and
    // opens the locked, the general or the slab region menu at the cursor.
    void showObjectMenu(const std::shared_ptr<BaseObject>& clicked);
    // The menus' rows: unlock the object, unlock or lock the current floor.
    void onLockedObjectMenu(const std::shared_ptr<BaseObject>& object, UndoBase** undoGroup, int row);
    // Lock the selection, unlock or lock the current floor, select the members of the same
    // settings; false for any other row.
    bool onObjectMenu(const std::shared_ptr<BaseObject>& object, UndoBase** undoGroup, int row);
    // The general rows, then the slab region rows after them: re-split by strategy 0 to 3, or
    // accept the automatic removal of panels.
    void onSlabMenu(int generalRows, const std::shared_ptr<BaseObject>& object, int row);

    // What the wall split panel takes from this window's input, set by it: its custom split
    // point at the hit point of a left release while it waits for one.
    std::function<void(const VORN::Vector3&)> placeWallSplitPointAt;

    bool leftButtonHeld = false;
    // A dimension of the view held by its label and dragged along (left button).
    DimensionDrag dimensionDrag;
    bool cyclePickingActive = false;
    bool boxInProgress = false;
    // The slab region whose custom split points are placed in mode 0x100000.
    std::shared_ptr<BaseObject> slabBeingSplit;
    // The hint for a seam placed too close to another seam or to the region's end.
    static constexpr const char* kSeamTooCloseText = "缝中心线离其他缝或板边太近，切出的板宽会小于最小板宽";

private:
    // Hides the rectangle, clears the collision manager's highlights and hides its marker.
    void clearTransientMarks();
    // Entering a rectangle mode (0x2000, 0x20000, 0x40000).
    void enterRectangleMode(uint32_t target);
    // The common leaving of a mode: back to 0 with the hover cleared.
    void dropToModeZero();
    // The orbit centre under the pointer (kept without a hit).
    void placeOrbitCentre();
    // The current camera's orthographic window.
    std::array<float, 4> currentViewExtents() const;
    int viewportOfWindow(const CEGUI::Window* window) const;
    // The current viewport's detail-mesh switch for picking.
    bool viewportDetailMeshes() const;
    void cyclePickStep();
    void placeSlabSplitPoint();
    void placeWallSplitPoint();
    void commitCandidates();

    std::vector<char32_t> queuedCharacters_;
    bool deliveringCharacters_ = false;

private:
    // The panels of registeredPanels and of the child list, each once.
    std::vector<GUI_Base*> distinctPanels() const;
    // The places in registeredPanels and the child list of dialogs built on first use: each
    // passes what it is given on to its dialog once that is built, and does nothing before.
    std::vector<std::unique_ptr<GUI_Base>> lazyPlaces_;
    // The common interaction clean-up of reset, showing and the phase switch.
    void leaveInteraction();
    bool commandActive() const;

    GUI_Console* console_ = nullptr;
    bool visible_ = false;
    bool firstFrame_ = true;
    bool layoutBusy_ = false;
    bool dialogsHidden_ = false;
    float secondsSinceStart_ = 0;
    float nextSecond_ = 0;
    bool noticeShown_ = false;
    std::array<const CEGUI::Image*, 6> cursorImages_{};
};

}  // namespace zel
