/*
 * Compares two fonts over all five stored fields and stores UTF-16 names as UTF-8.
 */
#include "xl/Font.h"

#include "xl/Text.h"

namespace xl {

void Font::setName(std::u16string_view text) { name_ = detail::toUtf8(text); }

bool Font::sameAs(const Font& o) const {
    return name_ == o.name_ && size_ == o.size_ && bold_ == o.bold_ && italic_ == o.italic_ && color_ == o.color_;
}

}  // namespace xl
