// The text items of a recognition run: a drawing text trimmed of surrounding blanks, with the
// centre and extent of what is left, and the joining of the several texts of one table cell.
#pragma once

#include <memory>
#include <string>

#include "reverse/DwgDraw_SingleSubPlate.h"

namespace zel {

class TextElement;

// The item of an element at plan position (x, z). Blanks (space, tab, newline) around the text are
// cut off, and the position and size become those of the glyphs from the first to the last
// character left. Reads the element's laid-out glyphs without changing anything.
std::shared_ptr<textItem> makeTextItem(float x, float z, const TextElement& element);
// The bytes without leading and trailing blanks; empty for an empty text, a text of blanks only
// and a text of more than 100 bytes. Example: "  12 " -> "12".
std::string trimmedText(std::string s);
// Joins the texts of a cell without lines of its own in reading order: a text starting less than
// a character height after the previous one on its line is appended, the text of the next line
// joins after a newline; two digit-only texts are never joined. The drawn texts are joined alike,
// texts of one line with a blank between them.
void mergeCellTexts(tabItem& cell);

}  // namespace zel
