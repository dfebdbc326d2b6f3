// Text of a constant table. The engine string makes its UTF-8 form on first request, which is a
// write; tables are read from worker threads without a lock, so their entries make it up front.
#pragma once

#include "vorn/core/UTFString.h"

namespace zel {

inline VORN::UTFString fixedText(const char16_t* text)
{
    VORN::UTFString s(text);
    s.asUTF8();
    return s;
}

}  // namespace zel
