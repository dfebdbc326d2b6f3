// The contents editor's column rectangles without windows: the size test of a template drawing,
// where the five rectangles sit on the template outline, and what a released drag writes into
// the contents layout (header columns move only sideways; the drawing-name column carries the
// header row with it), each release one undo step.
#pragma once

#include <array>
#include <memory>

#include "dialogs/LayoutSheetRules.h"

namespace zel {

class LayoutSet_Contents;
class UndoBase;

namespace contentscolumns {

// Height of the header row shown above the table body (template metres).
inline constexpr float kHeaderHeight = 0.0296849f;
// Width given to a header column rebuilt from its anchor.
inline constexpr float kRebuiltHeaderWidth = 0.014f;
inline constexpr int kNameColumn = 4;
inline constexpr const char* kColumnCaptions[5] = {"序号", "图号", "图幅", "比例", "图纸名称"};

// A template is taken when its width (metres) is at least 0.01 and at most 10, each bound met
// within 0.001 and 0.1; a width that is not a finite number is refused.
bool templateWidthAccepted(float width);

// The place of column `column`'s rectangle on the template outline (parts of its width and
// height): size |x2 - x1| x |y1 - y2|, position |x1 - L|, |y1 - T| against the template
// rectangle (L, T, R, B). Zeros for a template of no extent.
layoutsheet::FrameRelative columnFrame(const LayoutSet_Contents& contents, int column);

// The template outline on the view overlay: the drawing's box (x and z, metres) against the
// overlay's visible world rectangle `view` (left, top, right, bottom: x, z, x, z). Zeros in a
// direction the view has no extent in.
layoutsheet::FrameRelative outlineOnOverlay(float minX, float maxX, float minZ, float maxZ,
                                            const std::array<float, 4>& view);

// A header column 0-3 released at relative x and width: its rectangle takes the new left and
// right edges (top and bottom kept), recorded first (undo code 8 + column) into `group`, and the
// layout is committed to the manager. Other columns do nothing.
void releaseHeaderColumn(const std::shared_ptr<LayoutSet_Contents>& contents, int column, float relativeX,
                         float relativeWidth, UndoBase*& group);
// The drawing-name column released at the relative place f: its rectangle is computed back from
// f, every header column takes its top (height kHeaderHeight above it, x kept), and the layout is
// committed. All five rectangles are recorded first (codes 8-12, one group), so one undo puts
// the table and the header row back together.
void releaseNameColumn(const std::shared_ptr<LayoutSet_Contents>& contents, const layoutsheet::FrameRelative& f,
                       UndoBase*& group);
// After a layout file was read (it carries the anchors only): the drawing-name column is the
// table rectangle, each header column starts at its anchor, kRebuiltHeaderWidth wide, its top on
// the table's top.
void rebuildFromAnchors(LayoutSet_Contents& contents);

}  // namespace contentscolumns
}  // namespace zel
