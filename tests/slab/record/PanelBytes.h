// Slab panel records written by hand, field by field, at a given archive version (not by the
// panel's own writer): the object and mesh parts, empty or absent bar groups, the flags, margins
// and the fields of old versions.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "../../stair/HandBytes.h"

namespace zel::test {

struct PanelSpec {
    int version = 516;
    float px = 1.0f, pz = 2.0f;
    // The boundary (x, z) of the panel outline, then an opening line of kind 3 with three vertices
    // (a left-over cable-box line) when `smallCableBoxLine` is set.
    std::vector<std::pair<float, float>> boundary{{0, 0}, {3.0f, 0}, {3.0f, 1.2f}, {0, 1.2f}};
    bool smallCableBoxLine = true;
    int32_t legacyA = 7;
    int64_t legacyB = 1234567890123LL;
    std::string legacyText = "ab[]c[]";
    bool legacyFlagD = true, legacyFlagE = true;
    bool openings = true;
    bool sides[4] = {true, false, true, false};
    int32_t flip = 1;
    float marginStart = 0.05f, marginEnd = 0.075f;
    bool axisX = true, axisZ = false;
    // Optional groups written present (as empty groups): [cx], [cz], [hr], [cc], free, second
    // ring, reference.
    bool present[7] = {false, false, false, false, false, false, false};
    // Lifting points of the oldest records: (x, y, z) each.
    std::vector<std::array<float, 3>> liftPoints;
    // Group records written by the caller (without the stream's format byte) in place of the
    // empty "[wk]", "[rx]", "[rz]" and (present) "[cx]" and "[hr]" groups.
    std::string groupBytes[5];
};

// The object record part of a model object of that class.
inline void objectPart(HandBytes& h, int v, const std::string& className, float px, float pz)
{
    if (v >= 252)
        h.s("[BO]" + className);
    h.i(0);
    if (v >= 258)
        h.v(0);
    h.v(0).v(0);
    h.i(1).f(px).f(0).f(pz).f(1).f(1).f(1).f(0).f(0).f(0).f(1);
    if (v >= 134)
        h.b(false);
    if (v >= 352)
        h.b(false);
    if (v >= 369)
        h.b(false);
    if (v >= 201)
        h.i(0);
    if (v >= 276)
        h.v(-1).b(false).s("").b(false).v(-1);
    if (v >= 384)
        h.i(0).i(0);
    if (v >= 407)
        h.i(0);
    if (v >= 431)
        h.s("");
    if (v >= 435)
        h.v(0);
    if (v >= 463)
        h.b(false);
}

// One closed line record of that kind through the points (x, z) at y = 0.
inline void lineRecord(HandBytes& h, int v, const std::vector<std::pair<float, float>>& points, int32_t kind)
{
    h.i(1).i(int32_t(points.size()));
    for (const auto& p : points)
        h.f(p.first).f(0).f(p.second).f(0);
    if (v >= 109)
        h.i(kind);
    if (v >= 110)
        h.f(0).f(0).f(0);
    if (v >= 113)
        for (size_t k = 0; k < points.size(); ++k) {
            h.f(0).i(0);
            if (v >= 300)
                h.f(0).f(0);
            if (v >= 412)
                h.f(0);
        }
    if (v >= 124)
        h.s("");
    if (v >= 250)
        h.i(0);
    if (v >= 265)
        h.s("");
    if (v >= 307)
        h.i(0);
    if (v >= 350)
        h.b(false);
    if (v >= 355)
        h.f(0);
}

inline void outlineRecord(HandBytes& h, int v, const PanelSpec& p)
{
    h.i(p.smallCableBoxLine ? 2 : 1);
    lineRecord(h, v, p.boundary, 0);
    if (p.smallCableBoxLine)
        lineRecord(h, v, {{1.0f, 0.5f}, {1.2f, 0.5f}, {1.2f, 0.7f}}, 3);
    if (v >= 125)
        h.s("");
    if (v >= 148)
        h.s("");
    if (v >= 479)
        h.s("").s("").s("");
    if (v >= 265)
        h.s("");
}

// An empty bar group record.
inline void emptyGroup(HandBytes& h, int v)
{
    objectPart(h, v, "RebarBatch", 0, 0);
    if (v < 236)
        h.i(1).i(0);  // list marker and the spare word of older files
    h.i(0);           // no bars
    h.i(1).i(0);      // one run, no truss bars
}

inline std::string panelRecord(const PanelSpec& p)
{
    HandBytes h;
    const int v = p.version;
    // Mesh part, or the object part and a presence integer.
    if (v >= 146) {
        objectPart(h, v, "subPlate", p.px, p.pz);
        h.f(0.06f);
        outlineRecord(h, v, p);
        if (v > 384)
            h.i(0).i(0);
    } else {
        objectPart(h, v, "subPlate", p.px, p.pz);
        h.v(1);
    }
    // Two values of old records.
    if (v < 276) {
        h.i(p.legacyA);
        if (v >= 103)
            h.v(p.legacyB);
    }
    // No own settings.
    if (v >= 105)
        h.i(0);
    // Text and flags of records before 276.
    bool openingsDone = false;
    if (v < 276) {
        if (v >= 167)
            h.s(p.legacyText);
        if (v >= 222) {
            h.b(p.legacyFlagD).b(p.openings);
            openingsDone = true;
        }
    }
    // Outline of records before the mesh part.
    if (v < 146) {
        h.v(1);
        outlineRecord(h, v, p);
    }
    // Openings flag, or the unused word of the oldest records.
    if (!openingsDone) {
        if (v < 143)
            h.v(0x3F800000);
        else if (v >= 153)
            h.b(p.openings);
    }
    const auto tag = [&](const char* t) {
        if (v >= 236)
            h.s(t);
    };
    const auto group = [&](int slot) {
        if (slot >= 0 && !p.groupBytes[slot].empty())
            h.bytes += p.groupBytes[slot];
        else
            emptyGroup(h, v);
    };
    // Trusses and bottom bars.
    tag("[wk]");
    group(0);
    tag("[rx]");
    group(1);
    tag("[rz]");
    group(2);
    const auto optional = [&](bool present, int slot = -1) {
        h.v(present ? 1 : 0);
        if (present)
            group(slot);
    };
    // Additional bars along X and (from 123) along Z.
    tag("[cx]");
    optional(p.present[0], 3);
    if (v > 122) {
        tag("[cz]");
        optional(p.present[1]);
    }
    // Lifting points of the oldest records.
    if (v <= 101) {
        h.v(int64_t(p.liftPoints.size()) + 1);
        h.v(0);  // an empty entry
        for (const auto& lp : p.liftPoints)
            h.v(1).f(lp[0]).f(lp[1]).f(lp[2]).v(0).v(0);
    }
    // Lifting rings.
    if (v >= 215) {
        tag("[hr]");
        optional(p.present[2], 4);
    }
    // Further bars, or four unused values.
    if (v >= 257) {
        h.s("[cc]");
        optional(p.present[3]);
    } else if (v < 147) {
        h.v(0).v(0).v(0).v(0);
    }
    // Side flags, flip flag, an unused value before 157, an empty outline slot.
    for (bool side : p.sides)
        h.b(side);
    h.v(p.flip);
    if (v < 157)
        h.v(0);
    h.v(0);
    // Margins and axis flags.
    if (v >= 102) {
        h.f(p.marginStart).f(p.marginEnd);
        if (v >= 117)
            h.b(p.axisX).b(p.axisZ);
    }
    // Flag of records 260 to 275.
    if (v >= 260 && v <= 275)
        h.b(p.legacyFlagE);
    // Untagged groups.
    if (v >= 243) {
        if (v >= 280)
            optional(p.present[4]);
        if (v >= 286)
            optional(p.present[5]);
        if (v == 291)
            h.b(true);
        else if (v >= 316)
            optional(p.present[6]);
    }
    // Second groups.
    if (v >= 462) {
        h.s("[rxc]");
        emptyGroup(h, v);
        h.s("[rzc]");
        emptyGroup(h, v);
    }
    return h.bytes;
}

}  // namespace zel::test
