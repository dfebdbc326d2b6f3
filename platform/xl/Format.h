// A cell format of a workbook: font, alignments, wrap, borders and fill. Formats belong to their
// book (Book::addFormat) and are shared by the cells that use them.
#pragma once

#include <string>
#include <string_view>

#include "xl/Enums.h"

namespace xl {

class Font;

class Format {
public:
    Font* font() const { return font_; }
    // A font of the same book; nullptr is ignored and returns false.
    bool setFont(Font* font);
    AlignH alignH() const { return alignH_; }
    void setAlignH(AlignH align) { alignH_ = align; }
    AlignV alignV() const { return alignV_; }
    void setAlignV(AlignV align) { alignV_ = align; }
    bool wrap() const { return wrap_; }
    void setWrap(bool on = true) { wrap_ = on; }

    // All four sides at once, or one by one.
    void setBorder(BorderStyle style = BORDERSTYLE_THIN);
    BorderStyle borderLeft() const { return borderLeft_; }
    BorderStyle borderRight() const { return borderRight_; }
    BorderStyle borderTop() const { return borderTop_; }
    BorderStyle borderBottom() const { return borderBottom_; }
    void setBorderLeft(BorderStyle s) { borderLeft_ = s; }
    void setBorderRight(BorderStyle s) { borderRight_ = s; }
    void setBorderTop(BorderStyle s) { borderTop_ = s; }
    void setBorderBottom(BorderStyle s) { borderBottom_ = s; }

    FillPattern fillPattern() const { return fillPattern_; }
    void setFillPattern(FillPattern pattern) { fillPattern_ = pattern; }
    // Palette index of the solid fill's colour.
    int patternForegroundColor() const { return patternForeground_; }
    void setPatternForegroundColor(int paletteIndex) { patternForeground_ = paletteIndex; }

    // The number format of number cells ("0.00", "0.000"); empty: General.
    const std::string& numFormat() const { return numFormat_; }
    void setNumFormat(std::string_view format) { numFormat_ = format; }

    const class Book* book() const { return book_; }
    // The format's index in its book (Book::format(index) gives it back).
    int index() const { return index_; }

private:
    friend class Book;
    Format(const class Book* book, Font* font, int index) : book_(book), index_(index), font_(font) {}

    const class Book* book_;
    int index_;  // place in the book's format list, so writers look formats up without searching
    Font* font_;
    AlignH alignH_ = ALIGNH_GENERAL;
    AlignV alignV_ = ALIGNV_BOTTOM;
    bool wrap_ = false;
    BorderStyle borderLeft_ = BORDERSTYLE_NONE;
    BorderStyle borderRight_ = BORDERSTYLE_NONE;
    BorderStyle borderTop_ = BORDERSTYLE_NONE;
    BorderStyle borderBottom_ = BORDERSTYLE_NONE;
    FillPattern fillPattern_ = FILLPATTERN_NONE;
    int patternForeground_ = 0x7FFF;
    std::string numFormat_;
};

}  // namespace xl
