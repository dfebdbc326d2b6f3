// Tables of drawing sheets: a DxfTable written as MTEXT cells with merged border lines, single
// cells drawn directly, and a bar sketch filling a table cell.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dxf/RebarSketch.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class RebarData;
struct DxfTable;

// Writes the table into the calling thread's open block (or model space), in the table's drawing
// units: empty places filled, texts as MTEXT boxes of their cells (character height 60), content
// cells moved into their cells, then every border once, collinear pieces merged, on "PC-表格线".
void writeDxfTable(DxfTable& table, DXF_IO& document);

// The smallest cell (width, height) in which writeDxfTable prints text at the given character
// height without lowering it: its widest line with a twentieth of the cell to spare on each side,
// and its lines one above the other as they print (5/3 of the height apart).
std::pair<float, float> cellSizeForText(std::string_view text, float charHeight);

// Every text cell of the table at the character height, its column widened and, with rows set,
// the row of a cell one row high heightened until the text prints at that height (the writer
// would lower the height of a text too large for its cell). Cells spanning columns (titles) are
// left to the columns under them. With widestColumn above 0, a text that would widen its column
// past that is broken into lines instead.
void fitDxfTableToTexts(DxfTable& table, float charHeight, bool rows, float widestColumn = 0.0f);

// What a fitted bar schedule's sketch rows are drawn with: the height of a row of one text line,
// and how many times larger its sketches are inserted so that their length labels stand as high
// as the table's texts.
struct FittedScheduleRows {
    float textRow = 0.0f;
    float sketchScale = 1.0f;
};
// A bar schedule (two header rows, its column titles in the second, up to three lines) fitted to
// its texts at the character height: its columns as wide as their texts, the title row as high as
// three lines; the rows below are left to the caller, which heightens them with the returned
// measures.
FittedScheduleRows fitDxfScheduleToTexts(DxfTable& table, float charHeight);

// A bar sketch drawn through draw (top-left corner, width and height in metres; returns the
// height the sketch takes, metres) into a block of its own, k times smaller, inserted k times
// larger with its top-left corner at topLeft (drawing units): the same sketch, its labels k
// times higher. Returns the row height it needs (drawing units): what the sketch drew with
// margin above and below, never more than the height the drawer gives; the sketch is moved to
// stand in the middle of that height.
float drawEnlargedSketch(DXF_IO& document, const VORN::Vector3& topLeft, float width, float height, float k,
                         float margin, std::string_view layer,
                         const std::function<float(const VORN::Vector3& topLeft, float width, float height)>& draw);

// Breaks every text cell's text into lines ("\\P") where, on one line, writeDxfTable would have to
// print it lower than minHeight to keep it inside its cell (spans counted): first before an opening
// bracket and after a slash, comma, colon or blank, then between characters where a piece is still
// too wide. Texts that fit stay as they are. A wrapped text's height is lowered (to minHeight at
// least) so that its lines, as readers space them, stand inside the cell's rows; where they still
// do not, growRows makes the cell's last row as high as they need (rows must be set before).
void wrapTableTexts(DxfTable& table, float minHeight, bool growRows = false);
// The same for one text in a cell width wide.
std::string wrapCellText(std::string_view text, float minHeight, float cellWidth);

// One cell in sheet metres (top-left corner, size): borders by bit (1 top, 2 right, 4 bottom,
// 8 left) and a centred text, or a circled label block when asLabel is set.
void drawTableCell(const VORN::Vector3& topLeft, float width, float height, int borders, std::string_view text,
                   DXF_IO& document, float charHeight, bool asLabel);

// The schematic sketch of one bar piece filling a cell, without borders (sides is ignored); the
// same signature as drawFramedRebarSketch so that table builders can take either.
void drawSegmentRebarSketch(RebarSketchResult& result, const VORN::Vector3& topLeft, float width, float height,
                            int sides, RebarData* bar, int pieceIndex, DXF_IO& document,
                            const std::vector<VORN::Vector3>& marks, bool option1, bool option2);

}  // namespace zel
