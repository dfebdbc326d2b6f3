// Size, kind and resolution of PNG and JPEG bytes (private to xl).
#pragma once

#include "xl/Book.h"

#include <string_view>

namespace xl::detail {

// Fills type, width, height and dpi; false when the bytes are no complete PNG or JPEG header.
bool readImageInfo(std::string_view bytes, Picture* info);

}  // namespace xl::detail
