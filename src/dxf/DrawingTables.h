// Tables of drawing sheets: a DxfTable written as MTEXT cells with merged border lines, single
// cells drawn directly, and a bar sketch filling a table cell.
#pragma once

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
// and its lines one above the other.
std::pair<float, float> cellSizeForText(std::string_view text, float charHeight);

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
