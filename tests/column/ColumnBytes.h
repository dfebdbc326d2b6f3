// Column records written by hand for the loader tests: the settings entries with their version
// thresholds, and the column record at any version (object record, mesh part, child sections,
// counts, settings and built-in entries).
#pragma once

#include <string>
#include <vector>

#include "../stair/HandBytes.h"

namespace zel::test::column {

struct Entry {
    char type;  // f, i, b, s
    double value;
    const char* text;
    int since;
};

// The 74 stored entries of a new record.
inline const std::vector<Entry>& defaultEntries()
{
    static const std::vector<Entry> e = {
        {'f', 0.55, "", 0}, {'f', 0.02, "", 0}, {'f', 0.1, "", 0}, {'f', 0.1, "", 0}, {'f', 0.05, "", 0},
        {'f', 0.05, "", 0}, {'f', 0.3926991, "", 0}, {'f', 0.3926991, "", 0}, {'f', 0.02, "", 0},
        {'f', 0.295, "", 0}, {'f', 0.24, "", 0}, {'f', 0.05, "", 0}, {'f', 0.08, "", 0}, {'f', 0.4, "", 0},
        {'f', 0.6, "", 0}, {'f', 0.06, "", 0}, {'f', 0.1, "", 0}, {'f', 0.1, "", 0}, {'f', 0.62, "", 0},
        {'f', 0.008, "", 0}, {'i', 0, "", 0}, {'i', 2, "", 0}, {'i', 6, "", 0}, {'s', 0, "", 0},
        {'i', 2, "", 0}, {'i', 1, "", 0}, {'i', -1, "", 0}, {'i', 15, "", 0}, {'i', 2, "", 0},
        {'b', 0, "", 0}, {'b', 1, "", 0}, {'b', 1, "", 0}, {'b', 1, "", 0}, {'b', 1, "", 0}, {'b', 1, "", 0},
        {'b', 1, "", 0}, {'f', 0.63, "", 325}, {'f', 0.63, "", 325}, {'f', 0.63, "", 325}, {'f', 0.15, "", 325},
        {'f', 0.12, "", 325}, {'f', 0.1, "", 325}, {'f', 0.01, "", 325}, {'f', 0.01, "", 325},
        {'f', 0.006, "", 325}, {'f', 0.12, "", 325}, {'f', 0.2, "", 325}, {'f', 0.055, "", 325},
        {'i', -1, "", 325}, {'i', -1, "", 325}, {'i', 15, "", 325}, {'b', 1, "", 325}, {'b', 1, "", 325},
        {'b', 1, "", 325}, {'s', 0, "MJ1", 325}, {'s', 0, "MJ2", 325}, {'s', 0, "MJ3", 325},
        {'f', 0.06, "", 326}, {'i', 0, "", 326}, {'i', 1, "", 326}, {'b', 0, "", 326}, {'i', 6, "", 331},
        {'b', 1, "", 331}, {'b', 0, "", 353}, {'s', 0, "", 355}, {'i', 2, "", 386}, {'f', 0.005, "", 392},
        {'i', 1, "", 392}, {'b', 1, "", 392}, {'b', 0, "", 421}, {'f', 1.0, "", 421}, {'f', 0.1, "", 434},
        {'f', 0.06, "", 472}, {'b', 0, "", 506},
    };
    return e;
}

// The masks and counts stored as unsigned 32-bit words (-1 as 4294967295): ring count to the
// most grout holes per side, the three insert masks, the cavity hole type and the link type.
inline bool isWordEntry(size_t index)
{
    return (index >= 24 && index <= 28) || (index >= 48 && index <= 50) || index == 59 || index == 67;
}

inline std::string encode(const std::vector<Entry>& entries, int version)
{
    HandBytes h;
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        if (e.since > version) continue;
        switch (e.type) {
        case 'f': h.f(float(e.value)); break;
        case 'i':
            if (isWordEntry(k))
                h.v(int64_t(uint32_t(int32_t(e.value))));
            else
                h.i(int32_t(e.value));
            break;
        case 'b': h.b(e.value != 0); break;
        default: h.s(e.text); break;
        }
    }
    return h.bytes;
}


// The settings part of a column record (without the stream's leading flag).
inline std::string settingsPart(const std::vector<Entry>& entries, int version)
{
    return encode(entries, version).substr(1);
}

// A closed plan line through the points (x, z), as a line record of the version holds it.
inline void lineRecord(HandBytes& h, int version, const std::vector<std::pair<float, float>>& points)
{
    h.i(1).i(int32_t(points.size()));
    for (auto [x, z] : points)
        h.f(x).f(0).f(z).f(0);
    if (version >= 109)
        h.i(0);
    if (version >= 110)
        h.f(0).f(0).f(0);
    if (version >= 113)
        for (size_t k = 0; k < points.size(); ++k) {
            h.f(0).i(0);
            if (version >= 300)
                h.f(0).f(0);
            if (version >= 412)
                h.f(0);
        }
    if (version >= 124)
        h.s("");
    if (version >= 250)
        h.i(0);
    if (version >= 265)
        h.s("");
    if (version >= 307)
        h.i(0);
    if (version >= 350)
        h.b(false);
    if (version >= 355)
        h.f(0);
}

struct ColumnSpec {
    int version = 516;
    float height = 2.85f;
    // Plan outline points (x, z); empty: no line.
    std::vector<std::pair<float, float>> outline;
    // Orientation (w, x, y, z); identity writes no transform.
    float q[4] = {1, 0, 0, 0};
    std::vector<Entry> settings = defaultEntries();
    int32_t hoopShapeCount = 3;
    int32_t sleeveZoneHoopShapeCount = 1;
    // Group records (without the leading flag) by section tag.
    std::vector<std::pair<std::string, std::string>> groups;
    // Cable boxes: name, u, v, outletUp, face.
    struct Box {
        std::string name;
        float u, v;
        int32_t outletUp, face;
    };
    std::vector<Box> boxes;
};

// The object record of a column read from a file (id 0, detail byte set).
inline void columnBaseRecord(HandBytes& h, const ColumnSpec& c)
{
    const int v = c.version;
    if (v >= 252)
        h.s("[BO]Column2");
    h.i(0);
    if (v >= 258)
        h.v(0);
    h.v(3).v(0);
    if (c.q[0] != 1)
        h.i(1).f(0).f(-3).f(0).f(1).f(1).f(1).f(c.q[1]).f(c.q[2]).f(c.q[3]).f(c.q[0]);
    else
        h.i(0);
    if (v >= 134)
        h.b(true);
    if (v >= 352)
        h.b(false);
    if (v >= 369)
        h.b(false);
    if (v >= 201)
        h.i(90);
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
    // The mesh part: height, outline, and from 385 the (empty) profiles and path.
    h.f(c.height);
    if (c.outline.empty()) {
        h.i(0);
    } else {
        h.i(1);
        lineRecord(h, v, c.outline);
    }
    if (v >= 125)
        h.s("");
    if (v >= 148)
        h.s("");
    if (v >= 479)
        h.s("").s("").s("");
    if (v >= 265)
        h.s("");
    if (v >= 385)
        h.i(0).i(0);
}

inline void section(HandBytes& h, const ColumnSpec& c, const std::string& tag)
{
    if (c.version >= 335)
        h.s(tag);
    for (const auto& [t, record] : c.groups)
        if (t == tag) {
            h.i(1);
            h.bytes += record;
            return;
        }
    h.i(0);
}

// A column record of version 323 or later.
inline std::string columnRecord(const ColumnSpec& c)
{
    HandBytes h;
    columnBaseRecord(h, c);
    for (const char* tag : {"[vco]", "[vbs]", "[vhs]", "[ho]", "[hoa]", "[ao]", "[ri]", "[ap]"})
        section(h, c, tag);
    if (c.version >= 325)
        for (const char* tag : {"[mjh]", "[mj2]", "[mj3]"})
            section(h, c, tag);
    if (c.version >= 393)
        section(h, c, "[vad]");
    h.i(c.hoopShapeCount).i(c.sleeveZoneHoopShapeCount);
    h.bytes += settingsPart(c.settings, c.version);
    if (c.version >= 430) {
        h.v(int64_t(c.boxes.size()));
        for (const auto& b : c.boxes) {
            h.i(4).s(b.name).f(b.u).f(b.v);
            h.b(true).i(0).v(0).v(0);  // front face, id, unique id, no links (from 395)
            if (c.version >= 440)
                h.b(false);
            h.i(b.outletUp).i(b.face);
        }
    }
    return h.bytes;
}

}  // namespace zel::test::column
