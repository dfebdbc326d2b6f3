// The window-free rules of the sheet-layout editors: where a layout's frames sit on the sheet
// image and back, the snapping of a dragged view frame, the paper label and the size test of a
// background drawing, the current layout after a delete or an undo, the scale and count boxes,
// the write-back of a moved view frame with its linked views, and the busy mark of the undo
// stack while a frame is held. The editors call these; the tests check them without a GUI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "layout/LayoutSet_Base.h"

namespace zel {

class UndoBase;

namespace layoutsheet {

// --- sheet coordinates -----------------------------------------------------------------------

// A frame's place inside the sheet image, in parts of the image's width and height (x from the
// left edge, y from the top edge).
struct FrameRelative {
    float width = 0.0f;
    float height = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// The relative place of rectangle r on sheet S. A sheet of zero width or height gives zeros in
// that direction instead of dividing by zero.
FrameRelative relativeFrame(const LayoutRect& sheet, const LayoutRect& r);
// The rectangle (sheet units, top above bottom) of a frame at the relative place f.
LayoutRect rectFromRelative(const LayoutRect& sheet, const FrameRelative& f);
// The table view's frame: height and y of the area, width = area width x factor, aligned to the
// area's right edge.
FrameRelative tableFrame(const LayoutRect& sheet, const LayoutRect& area, float tableTextFactor);
// "表格文字高度：\r\n" + factor x text height x 1000 ("%.1f") + "(mm)".
std::string tableTextCaption(float tableTextFactor, float tableTextHeight);
// The sheet image over the view overlay: the layout's sheet at scale `scale` laid on the visible
// world rectangle `view` (left, top, right, bottom as the overlay records them). Zeros for a
// scale of 0 or a view of no extent.
FrameRelative sheetOverView(const LayoutRect& sheet, float scale, const LayoutRect& view);

// --- snapping --------------------------------------------------------------------------------

struct PixelPoint {
    float x = 0.0f;
    float y = 0.0f;
};
// Pixel distance below which a dragged view frame's top-left corner takes another frame's x or y.
inline constexpr float kSnapReach = 5.0f;
// The top-left corner the active frame takes: for every other frame k in index order, its x when
// the horizontal distance is below kSnapReach, its y when the vertical one is; a later frame
// overrides an earlier one. An active index outside the list returns nothing.
std::optional<PixelPoint> snapFramePosition(size_t active, const std::vector<PixelPoint>& corners);

// --- background drawings and paper -----------------------------------------------------------

inline constexpr const char* kBackgroundMissing = "底图文件丢失，请检查文件路径.....";
inline constexpr const char* kBackgroundWrongSize = "导入底图大小不符合要求，请将图纸做成1:1比例，单位毫米";
inline constexpr const char* kBackgroundUnreadable =
    "导入失败:文件版本过高或有无法识别的块，请尝试将所有块炸开并另存为cad2014版本，如果依然无法导入，"
    "请尝试将需要的图纸炸开后wblock成新文件，并另存为cad2014版本，或者将原图导出成dxf文件再导入，"
    "当导入dxf时请保证dxf和原dwg在同一目录，并保持文件名一致";

// Where a layout's frame drawing (or the contents template) is found: the stored path when that
// file exists, else the file of the same name in the folder of the open project file, else in
// the folder of the last layout project file; none when neither exists (an empty project or
// layout project path is skipped). The path found is written back into the layout.
std::optional<std::string> findBackgroundFile(const std::string& stored, const std::string& projectPath,
                                              const std::string& layoutFilePath);

enum class BackgroundCheck { Accepted, Unreadable, WrongSize };
// A frame drawing must be a sheet at 1:1 in millimetres (read in metres): its shorter extent
// between A4's 0.21 and A1's 0.841, each bound met within 0.0001. An empty bounding box is
// unreadable; extents that are not finite numbers are the wrong size.
BackgroundCheck checkBackground(bool emptyBox, float extentX, float extentZ);
// The console text of a refused drawing (empty for an accepted one).
std::string backgroundMessage(BackgroundCheck check);

// "规格：" and the paper format of a sheet (model units over scale = paper metres): the first of
// A4, A3, A2, A1 whose short side is within 0.01 of the sheet's, with "+" when the long side is
// more than 0.05 longer or shorter; "规格：" alone when no format matches or the scale is 0.
std::string paperFormatLabel(const LayoutRect& sheet, float scale);

// The drawing scale of a new layout of a kind (25 slab panels, 40 beams, 30 columns, 40 walls,
// 40 stair flights; 1 for other codes) and whether the kind's new layouts start with the
// axonometric scale 1 (columns and stair flights).
float newLayoutScale(int kind);
bool newLayoutAxonometricOne(int kind);

// --- layout list -----------------------------------------------------------------------------

// The current layout after layout `removed` was deleted and `remaining` layouts are left, and
// whether it must be selected anew (its background drawing reloaded): an empty list gives -1;
// the deleted current layout gives min(removed, remaining - 1), reselected; a layout below the
// current one lowers it by one.
struct CurrentAfterDelete {
    int current = -1;
    bool reselect = false;
};
CurrentAfterDelete currentAfterDelete(int removed, int current, int remaining);
// The current layout after an undo changed the list: a current index beyond the list falls to
// the last one; a negative index or an empty list leaves it as it is.
int currentAfterUndo(int current, int size);
// Whether set `index` of `sets` may take `newName`: not when another set of the list holds it
// (letter case ignored, as the manager finds sets); its own name is accepted. An empty name is
// refused.
bool renameAccepted(const std::vector<std::shared_ptr<LayoutSet_Base>>& sets, size_t index, const std::string& newName);

// --- boxes -----------------------------------------------------------------------------------

// The value of an axonometric or water/electric scale box: a plain decimal number, at least 0.1
// (0.05 gives 0.1); nothing for a text that is empty, not a number or not finite.
std::optional<float> viewScaleFromText(const std::string& text);
// A refresh leaves a box alone while the user is typing a fraction (its text ends with ".").
bool keepsTypedFraction(const std::string& text);
// The drawing scale of a layout from its box: a finite number above 0; nothing otherwise.
std::optional<float> drawingScaleFromText(const std::string& text);
// The row count of a contents sheet from its box or a layout file: a decimal whole number from 1
// to 100000; nothing otherwise (0 would make the table's rows infinitely high).
std::optional<int32_t> contentsRowCountFromText(const std::string& text);
bool contentsRowCountValid(int32_t count);

// --- layout project files --------------------------------------------------------------------

// The save path: ".layout" appended unless the chosen path contains ".layout" anywhere
// (letter case kept as the user typed it).
std::string layoutProjectPath(const std::string& chosen);

// --- write-back of a moved view frame --------------------------------------------------------

// Views of a kind that keep one width, one height or both. `resize` gives the group the new
// width and height (a width group reads only the width, a height group only the height); left
// and top edges stay, and an area turned a quarter (orientation 1 or 3) takes a width as its
// vertical extent.
struct ViewLinkGroup {
    std::vector<int> views;
    std::function<void(LayoutSet_Base&, float width, float height)> resize;
};
// A view that moves a text area with it, or a text area that moves a view.
struct ViewTextLink {
    int view = 0;
    int textFrame = 0;
};
struct ViewLinks {
    std::vector<int> tableViews;
    std::vector<ViewLinkGroup> groups;
    // Views that take the new width and height again after being stored (turned areas swap).
    std::vector<int> selfViews;
    std::vector<ViewTextLink> viewMovesText;
    std::vector<ViewTextLink> textMovesView;
};

// The text area of text frame 0-3 (title, scale, drawing number, mould number) and its undo
// code (1006, 1008, 1010, 1011); none and 0 for other indices.
TextAreaSet* textArea(LayoutSet_Base& set, int textFrame);
int textAreaUndoCode(int textFrame);

// Stores the moved frame's area as view `view` of the set, recording for undo into `group`
// first every area that changes (the view, the members of its groups, 1002 for a table view,
// a linked text area):
// - a table view keeps its size and takes the new right and top edges; the set's text factor
//   becomes new width / stored width. A stored width of 0 takes the new width as the area's
//   width and keeps the factor (it would be infinite).
// - any other view stores the whole area, then every group holding it is resized to the new
//   width and height, a self view is resized by itself, and a linked text area moves by the
//   change of each edge.
// A view outside the set's areas does nothing.
void applyViewFrame(LayoutSet_Base& set, const DrawAreaSet& area, int view, const ViewLinks& links, UndoBase*& group);
// After text frame `textFrame` moved from `before` to `after` (its area already stored): a view
// linked to it moves by the change of each edge, recorded into `group` first.
void applyTextFrame(LayoutSet_Base& set, const LayoutRect& before, const LayoutRect& after, int textFrame,
                    const ViewLinks& links, UndoBase*& group);

// What one release on the sheet writes back: the first view frame (index order) that was moved
// or resized, else the first such text frame, else nothing. A view frame wins over a text frame.
struct ReleasedFrame {
    enum class Kind { None, View, Text } kind = Kind::None;
    int index = -1;
};
ReleasedFrame releasedFrame(const std::vector<bool>& viewMoved, const std::vector<bool>& textMoved);
// Text frame `textFrame` released at `rect`: its text area is recorded (1006, 1008, 1010, 1011)
// into `group`, takes the rectangle (text and height kept), and on sheets of kinds other than
// slab panels the views linked to it follow (applyTextFrame).
void releaseTextFrame(LayoutSet_Base& set, int textFrame, const LayoutRect& rect, const ViewLinks& links,
                      UndoBase*& group);

// --- slab panel sizes ------------------------------------------------------------------------

// "Max：" A " X " B "，Min：" C " X " D over panel extents (x, z in metres), in millimetres
// rounded to the nearest one; the largest and smallest x and z are taken independently. With no
// panel the largest sizes read 0 and the smallest "-" (nothing was counted).
std::string panelSizeRangeText(const std::vector<std::pair<float, float>>& extents);
// "本布局适合的最大板尺寸为：\r\n" W " X " H "（包含钢筋）": the inner box of the area (margins in
// table text heights), in millimetres rounded to the nearest one.
std::string largestPanelText(const DrawAreaSet& area, float tableTextHeight);

// --- undo busy mark --------------------------------------------------------------------------

// The undo stack's busy mark while a frame is held. Set on a press; cleared by every release,
// wherever it lands, by leaving the mode, hiding the editor, focus loss and destruction. Clears
// only a mark it set itself.
class UndoBusyMark {
public:
    UndoBusyMark() = default;
    UndoBusyMark(const UndoBusyMark&) = delete;
    UndoBusyMark& operator=(const UndoBusyMark&) = delete;
    ~UndoBusyMark() { clear(); }

    void set();
    void clear();
    bool held() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace layoutsheet
}  // namespace zel
