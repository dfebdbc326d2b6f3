/*
 * Keeps one default style, built on the first call and shared.
 */
#include "layout/dim_style.h"

namespace zel {

const dim_style& defaultDimStyle()
{
    static const dim_style style;
    return style;
}

}  // namespace zel
