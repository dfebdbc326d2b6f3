// Object records of stair parts written by hand for the loader tests: the object record as a
// file of the given version holds it, then the part's own values.
#pragma once

#include <string>

#include "HandBytes.h"

namespace zel::test {

// The object record of a fresh object at that version; `y` places it (a transform is written
// when it is given as non-zero).
inline void baseRecord(HandBytes& h, int version, const std::string& className, float y = 0)
{
    if (version >= 252)
        h.s("[BO]" + className);
    h.i(0);
    if (version >= 258)
        h.v(0);
    h.v(3).v(0);  // state bits, search result
    if (y != 0)
        h.i(1).f(0).f(y).f(0).f(1).f(1).f(1).f(0).f(0).f(0).f(1);
    else
        h.i(0);
    if (version >= 134)
        h.b(true);
    if (version >= 352)
        h.b(false);
    if (version >= 369)
        h.b(false);
    if (version >= 201)
        h.i(90);
    if (version >= 276)
        h.v(-1).b(false).s("").b(false).v(-1);
    if (version >= 384)
        h.i(0).i(0);
    if (version >= 407)
        h.i(0);
    if (version >= 431)
        h.s("");
    if (version >= 435)
        h.v(0);
    if (version >= 463)
        h.b(false);
}

// A landing record: object record, (from 278) the part fields, then the size.
inline void landingRecord(HandBytes& h, int version, float y, float index, float offsets[4])
{
    baseRecord(h, version, "subStariPlatform", y);
    if (version >= 278) {
        for (int k = 0; k < 4; ++k)
            h.f(offsets[k]);
        if (version >= 299)
            h.i(int32_t(index));
    }
    h.f(2.0f).f(0.1f).f(3.0f);
}

// Group blocks of a flight, none present.
inline void emptyGroups(HandBytes& h, int version)
{
    for (const char* tag : {"[TPL]", "[TPH]", "[FTL]", "[FTLT]", "[FTH]", "[KH]", "[ER]", "[LP]", "[LS]", "[LSS]"}) {
        const std::string t = tag;
        if ((t == "[FTLT]" && version < 274) || (t == "[LSS]" && version < 272))
            continue;
        h.s(t).i(0);
    }
}

}  // namespace zel::test
