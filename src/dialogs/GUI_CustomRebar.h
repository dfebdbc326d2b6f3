// The custom bar dialog "自定义钢筋" and its library of user-defined bar shapes: one file per shape
// in the shape folder ("CustomRebar" in the per-user data folder), read each time the dialog opens
// and written each time it closes; the list of shapes with New, Copy, Delete, Rename and the
// folder, the bar and bend diameters and two switches of the selected shape. Application thread
// only.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AppWindow.h"
#include "dialogs/CustomRebarShape.h"
#include "ui/GUI_Base.h"
#include "vorn/core/Vector3.h"

namespace VORN {
class Image;
}

namespace zel {

class RebarBatch;
class RenderPackage;
class Shape3D;
class SingleLine;
class TextBatch;
class TreeView_Container;
struct SketchImageSet;

// The pointer listener is the sample view's: the cursor position is taken from every motion.
class GUI_CustomRebar : public GUI_Base, public MouseListener {
public:
    static constexpr const char* kLayout = "WinLayersPop.layout";
    static constexpr const char* kCommonMark = "  (常用)";
    static constexpr const char* kTitle = "自定义钢筋";

    // Takes the window "CustomRebar" out of its layout (nothing without a GUI), then loads the
    // library from shapeFolder.
    GUI_CustomRebar();
    ~GUI_CustomRebar() override;

    // Showing while hidden reloads the library and shows the current shape; hiding writes it.
    void setVisible(bool show) override;

    // ---- the dialog ------------------------------------------------------------------------------
    void refreshShapeList();
    // The list's first selected entry, -1 for none.
    int firstSelectedEntry() const;
    // A list entry became selected: name and switches shown, the shape made current.
    void onShapeSelected();
    // "mButtonNew", "mButtonCopy", "mButtonDel", "mButtonRename", "mButtonOpenDir".
    void clickButton(const std::string& name);
    // A diameter, bend diameter (or length) box was accepted.
    void acceptEdit(CEGUI::Window* box);
    void toggleChanged(CEGUI::Window* toggle);
    // The bend diameter as shown: a whole number when it is one (within 1e-6), else "%.2f".
    static std::string showFlatDiameter(float value);
    CEGUI::Window* window(const char* name) const;
    TreeView_Container* list() const { return list_.get(); }

    // ---- the sample view ---------------------------------------------------------------------------
    // The selected shape drawn in "mArea" on layer 29 (seen only by the sample viewport): its
    // schematic line with end squares to drag, plus signs that add and minus signs that remove an
    // end segment, red arcs with the angle at every bend, and one length box beside each segment.
    static constexpr uint32_t kSampleMask = 0x10000000u;
    static constexpr int32_t kSampleLayer = 29;
    static constexpr float pickRadius = 0.1f;
    static constexpr float minSegmentLength = 0.1f;
    static const VORN::Vector3 kSampleBatchPosition;
    static const VORN::Vector3 kSampleCameraPosition;

    // Re-places the markers and rebuilds the angle annotations and length boxes.
    void refreshSampleView();
    // Widens the camera window when the bar reaches out of it, narrows it when the bar is small.
    void zoomToFit();
    void updateLengthEditors();
    // Cursor position in pixels of the dialog's GUI context; outside "mArea" a drag ends.
    bool mouseMoved(int x, int y);
    void mouseMoved(const SDL_Event& event) override;
    // Hover and drag, once per frame while the dialog is shown.
    void update(double seconds) override;
    // A press on the sample: starts a drag on a highlighted end, adds or removes an end segment.
    void onSamplePressHold();
    // Release: the drag ends and the view fits the bar again.
    void onSampleActivate();
    // The bar drawn in the sample (a copy of the edited bar), null before the first showing.
    RebarData* sampleBar() const;
    // Pixel of "mArea" (from its top left) at which a local point of the sample bar is drawn.
    std::array<float, 2> samplePixel(const VORN::Vector3& local) const;
    // The pixel size of "mArea".
    std::array<float, 2> sampleAreaSize() const;

    std::shared_ptr<RebarBatch> sampleBatch;
    std::shared_ptr<Shape3D> annotationShape;
    std::shared_ptr<TextBatch> annotationText;
    std::array<std::shared_ptr<Shape3D>, 2> addMarkers;
    std::array<std::shared_ptr<Shape3D>, 2> endMarkers;
    std::array<std::shared_ptr<Shape3D>, 2> removeMarkers;
    std::vector<CEGUI::Window*> lengthEditors;
    int draggedEnd = -1;
    std::array<int, 2> cursorOffset{0, 0};
    std::array<int, 2> lastCursorOffset{0, 0};
    // left, top, right, bottom of "mArea" in pixels of the dialog's root window
    std::array<float, 4> sampleRect{0, 0, 0, 0};
    int currentIndex = -1;
    // The camera's orthographic window (width, height).
    float cameraWidth = 2.0f;
    float cameraHeight = 2.0f;

    // ---- the library ------------------------------------------------------------------------------
    // "CustomRebar" below $XDG_DATA_HOME/kvta (else ~/.local/share/kvta; else the start folder).
    static std::string defaultShapeFolder();
    // The "CustomRebar" folder beside the executable, whose shapes a first use reads (never moves).
    static std::string legacyShapeFolder();
    // The regular files of the folder whose names end with ".kvtacr" and are longer than it,
    // sorted by their UTF-8 bytes; empty for a missing folder.
    static std::vector<std::string> listShapeFiles(const std::string& folder);
    // Reads every shape file; a file that does not read (short, damaged, another tag) is skipped
    // with a console line and never written over. An empty library gets the eight defaults.
    void loadLibrary();
    // Writes every shape through a temporary file renamed over its target; a failure keeps the
    // old file and is reported at level 2. Files of shapes deleted since the last load go after.
    // False when any shape could not be written.
    bool saveLibrary();
    void createDefaultShapes();
    CustomRebarShape makeNewShape();
    // -1 appends a new shape; otherwise a copy of shape index goes behind it. The new index.
    int insertShape(int index);
    CustomRebarShape& currentShape();
    // Removes the shape; its file is deleted by the next saveLibrary. False for the last shape or
    // an index out of range.
    bool deleteShape(int index);
    // Gives the shape and its file the new name; refused (false, with a console message for a bad
    // name) for a name that cannot name a file, that a shape bears or whose file exists.
    bool renameShape(int index, const std::string& newName);
    // The full path of a shape's file, empty when the name cannot name a file inside the folder.
    std::string shapeFilePath(const std::string& name) const;
    // The same below a folder already made canonical.
    static std::string shapeFilePathIn(const std::filesystem::path& root, const std::string& name);

    // ---- bars from shapes ---------------------------------------------------------------------------
    // The real bar of a shape in metres: a straight bar with end hooks, a polyline with arcs at
    // its bends, or a closed hoop for the stirrup kinds. A temporary object without owner (also
    // the hoops: thumbnails and rows build them often). Null for an index out of range.
    std::shared_ptr<RebarData> buildRebar(int index);
    // The shape of the list's first selected entry (name empty) or the first shape of that name
    // into a row of the reverse-modelling bar table: radius, unit and total length and weight, and
    // the sketch as PNG. Nothing when there is no such shape.
    void fillRebarInfo(const std::shared_ptr<struct rebarInfo>& row, const std::string& name);
    // The index the list has selected (its first entry), else the current shape's; -1 for none.
    int selectedShapeIndex() const;
    // One image per shape (empty where none was produced), three to a row; the images belong to
    // thumbnailImages until the next call.
    std::vector<std::shared_ptr<VORN::Image>> makeShapeImages(float cellWidth, float cellHeight);
    // A thumbnail of the list: the drawn part of a grey sketch image scaled down evenly (never
    // up) into a white grey picture of width x height, centred, with margin pixels left free at
    // every edge; each pixel takes the darkest of those it stands for, so thin lines stay black.
    // Null for an image that is not grey (L8), has no pixels, or a box without room inside the
    // margins; an image without drawn pixels gives the white box.
    static std::shared_ptr<VORN::Image> fitThumbnail(const VORN::Image& sketch, int width, int height, int margin);
    // Height and inner margin of the thumbnails in the list, in pixels.
    static constexpr int kThumbnailHeight = 40;
    static constexpr int kThumbnailMargin = 3;

    std::string shapeFolder;
    std::vector<CustomRebarShape> shapes;
    std::shared_ptr<RebarBatch> libraryBatch;
    std::vector<int> selectionHistory;
    std::shared_ptr<SketchImageSet> thumbnailImages;

private:
    std::shared_ptr<RebarData> newLibraryBar(int32_t kind);
    // Files found but not read: never written over.
    std::set<std::string> unreadNames_;
    // Names whose files go once the library is written.
    std::set<std::string> deletedNames_;
    // The bytes of each shape's file as last read or written: an unchanged shape is not written again.
    std::map<std::string, std::string> fileBytes_;
    bool loadedLegacy_ = false;
    // The list's first selected entry, -1 while there is no list or no selection.
    int listSelection_ = -1;
    std::unique_ptr<TreeView_Container> list_;
    bool onButtonEvent(const CEGUI::EventArgs& args);
    bool onEditEvent(const CEGUI::EventArgs& args);
    bool onToggleEvent(const CEGUI::EventArgs& args);
    // The bar the diameter box edits: the template, or the hoop of a stirrup.
    RebarData* editedBar(int index) const;
    void showShapeFields();
    // Thumbnails of the shapes registered as images and shown in the list.
    void refreshThumbnails();
    void buildSampleScene();
    void releaseSampleScene();
    void makeMarkers();
    void resizeSampleView();
    void addMouseListener();
    void removeMouseListener();
    // The sample viewport's package while the render manager still draws it (a new project
    // drops every package).
    RenderPackage* samplePackage() const;
    void showSampleScene(bool show);
    void pushCameraWindow();
    void placeMarkers();
    void addAngleAnnotations(const SingleLine& line);
    bool onSamplePressEvent(const CEGUI::EventArgs& args);
    bool onSampleActivateEvent(const CEGUI::EventArgs& args);
    bool onSampleMoveEvent(const CEGUI::EventArgs& args);
    bool onSampleLeftEvent(const CEGUI::EventArgs& args);
    // The sample viewport (the main window's record type, kept out of this header).
    struct SampleViewport;
    std::unique_ptr<SampleViewport> sampleView_;
    bool markersMade_ = false;
    std::vector<std::string> thumbnailNames_;
};

}  // namespace zel
