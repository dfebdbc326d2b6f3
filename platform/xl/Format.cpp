#include "xl/Format.h"

#include "xl/Book.h"

namespace xl {

bool Format::setFont(Font* font) {
    // A font of another book would dangle once that book is released.
    if (!font || (book_ && !book_->ownsFont(font))) return false;
    font_ = font;
    return true;
}

void Format::setBorder(BorderStyle style) {
    borderLeft_ = borderRight_ = borderTop_ = borderBottom_ = style;
}

}  // namespace xl
