// The tag by which a custom bar-shape record recognises itself: written as an archive string
// after the record's version and again before its last field.
#pragma once

#include <string_view>

#include "foundation/Loader.h"

namespace zel {

inline constexpr std::string_view CustomRebarRecordTag = "CustomRebarInfo";

// Consumes the next string; true only when it is exactly the tag (bytes and length). A string
// that cannot be read is no tag: the record is then not a custom bar shape, never a load error.
inline bool readCustomRebarRecordTag(Loader& loader) { return loader.readTag(CustomRebarRecordTag); }

}  // namespace zel
