// The stair settings blocks of files before version 464, written by hand for the loader tests.
#pragma once

#include "HandBytes.h"

namespace zel::test {

// A block of files up to 404, every value distinct; entries absent from the version are left out.
inline HandBytes block404(int version, int flights = 1)
{
    HandBytes h;
    h.b(true).f(2.9f).f(5.0f).f(2.5f).i(3).i(7).f(0.12f).f(0.02f);
    h.i(flights);
    for (int k = 0; k < flights; ++k) h.i(1).f(0.27f).f(0.16f).i(9);
    h.f(99);                   // dropped
    h.f(0.45f).f(0.2f).f(0.5f).f(0.21f);
    if (version >= 277) h.f(0.05f).f(-0.03f);
    if (version >= 278) h.f(0.7f);
    h.f(99).f(99).f(99);       // dropped
    h.f(0.04f).f(0.025f);
    h.i(99);
    for (int k = 0; k < 6; ++k) h.f(99);
    h.b(true);
    for (int k = 0; k < 4; ++k) h.f(99);
    h.i(99);
    for (int k = 0; k < 5; ++k) h.f(99);
    if (version >= 271) h.f(99).f(99).b(true);
    h.i(3).f(0.025f);          // bar grade, cover
    h.f(0.16f).f(0.07f).f(0.08f).f(0.005f).b(false);
    if (version < 279) h.i(99);
    h.f(0.007f);
    h.f(0.17f).f(0.071f).f(0.081f).f(0.0051f);
    if (version < 279) h.i(99);
    h.f(0.0071f);
    if (version >= 279) h.f(99).f(0.21f).f(99).f(0.22f);
    for (float v : {0.23f, 0.051f, 0.052f, 0.0041f, 0.16f, 0.036f, 0.037f, 0.0052f}) h.f(v);
    h.f(0.24f).f(0.0042f);
    h.i(4).f(0.0053f).f(0.29f).f(0.01f);
    h.f(0.008f).f(0.009f);
    h.i(2).f(0.25f).f(0.14f).f(0.0043f).f(0.055f);
    if (version >= 272) h.b(false);
    if (version >= 305) h.f(1.5f).f(0.06f).f(0.011f);
    if (version >= 314) h.i(99).b(true).f(99).f(99).f(99);
    if (version >= 315) h.i(1);
    if (version >= 355) h.s("a").s("b");
    if (version >= 386) h.i(5);
    return h;
}


// A block of files from 405 to 463: stair values, two flights (one of two groups), landing
// thicknesses 0.19 (lower) and 0.23 (upper).
inline HandBytes block405(int version)
{
    HandBytes h;
    h.b(false).f(1.1f).f(0.07f).f(3.0f).f(5.5f).f(2.8f).i(2).i(1).f(0.11f).f(0.016f);
    h.i(2).i(1).f(0.26f).f(0.17f).i(8).i(2).f(0.26f).f(0.17f).i(4).f(0.3f).f(0.17f).i(1);
    h.f(0.41f).f(0.19f).f(0.42f).f(0.23f).f(0.01f).f(0.02f).f(0.3f);
    h.i(1).f(0.03f).f(0.031f).f(0.012f).f(0.021f).i(4).i(2).f(0.025f);
    if (version >= 460) h.f(0.05f);
    return h;
}

}  // namespace zel::test
