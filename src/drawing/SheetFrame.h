// Everything of a member detail sheet that is not a view of the member: the template, the title
// texts, the drawing and serial numbers, the mark of a repeated sheet, the sheet's row on the
// contents pages and, for a large group of identical members, their names table.
#pragma once

#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class LayoutSet_Base;
class LayoutSet_Contents;
struct LayoutManagerState;

// Draws the frame of sheet sheetIndex at origin (sheet metres) and returns true. drawingNumber
// receives the sheet's number before anything is drawn. halves 1 asks for a sheet of two halves
// side by side. numbering null reads the layout manager's numbering settings; export tasks pass
// their copy.
bool drawSheetFrame(DXF_IO& document, const VORN::Vector3& origin, const LayoutSet_Base& layout,
                    const LayoutSet_Contents& contents, int sheetIndex, int floorIndex, bool duplicate,
                    const std::vector<std::string>& names, bool showNames, bool showScale, bool showNumber,
                    bool showCaption, std::string& drawingNumber, int halves, const std::string& caption,
                    const LayoutManagerState* numbering = nullptr);

// The note above the frame of a sheet whose precast members hold no bar (drawn at origin, sheet
// metres, above the mark of a repeated sheet): "构件 " + the names joined by "、" + " 未生成钢筋".
// Nothing is drawn for an empty list.
void drawNoBarsNote(DXF_IO& document, const VORN::Vector3& origin, const LayoutSet_Base& layout,
                    const std::vector<std::string>& names);

// The text of that note.
std::string noBarsNoteText(const std::vector<std::string>& names);

// Number of characters (code points) of a UTF-8 text.
size_t countCodePoints(const std::string& utf8);

}  // namespace zel
