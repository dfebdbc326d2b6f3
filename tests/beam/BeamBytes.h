// Beam records written by hand for the loader tests: the settings block with its version
// thresholds (defaults of a new record), the object record of a beam, and the beam record at any
// version (sizes, settings block, stored bar groups, built-ins, breaks, ring flag, order values).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../stair/HandBytes.h"

namespace zel::test::beam {

struct Entry {
    char type;  // b, f, i, s, x (an int read and dropped up to version 495)
    double value;
    int since;
};

// The settings block of a new record, in file order.
inline std::vector<Entry> defaultSettingsBlock()
{
    std::vector<Entry> e;
    auto add = [&e](char type, std::initializer_list<double> values, int since = 0) {
        for (double v : values)
            e.push_back({type, v, since});
    };
    add('b', {1, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1});
    add('f', {0.02, 0.05, 0.01, 0.13, 0.2, 0.05, 0.3926991, 0.1308997, 0.05, 0.06, 0.06, 0.06});
    add('f', {0.5, 0.01});
    add('f', {0.01}, 509);
    add('f', {0.1, 0.25, 0.25, 0.2, 0.2, 0.028, 0.028, 0.05, 0.1, 0.15, 0.15, 0.2});
    add('f', {0.2, 0.05, 1.5, 0.05, 0.006, 0.2, 0.006, 0.004, 0.05, 0.2, 0.05, 0.5235988});
    add('f', {0.1, 0.1, 0.05, 0.05, 0.15, 0.2, 0.1});
    add('i', {3, 2, 3, 0, 0, 2049, 2049, 2304, 2304, 6, 1, 2});
    e.push_back({'s', 0, 0});
    add('f', {0.03}, 339);
    add('b', {1}, 341);
    add('f', {0.9, 1.5}, 341);
    add('b', {0}, 358);
    add('b', {1, 1}, 361);
    add('f', {1, 1}, 361);
    add('i', {2}, 361);
    for (int k = 0; k < 6; ++k) {
        add('b', {0}, 388);
        add('f', {0.6, 0.1}, 388);
    }
    add('b', {1}, 391);
    add('f', {0.15}, 391);
    add('b', {0}, 413);
    add('f', {0.06, 0.2}, 413);
    add('b', {0}, 414);
    add('f', {0.2, 0.2, 0.004, 0.04, 0.08, 0.004, 0.04, 0.08, 0.01, 0.1, 0.01, 0.1}, 414);
    add('f', {0.01, 1.3, 0.1, 0.2, 0.2, 0.01, 0.2, 0.1, 0.18, 0.01, 0.1, 0.06}, 414);
    add('f', {0.01, 0.8, 0.12, 0.01, 0.05, 0.006, 0.4, 0.1, 0.1}, 414);
    add('b', {0, 0}, 415);
    add('b', {0}, 417);
    add('b', {1}, 425);
    add('b', {0, 0}, 439);
    add('b', {1, 1, 1}, 440);
    add('f', {0.45}, 440);
    add('f', {0.006}, 512);
    add('f', {-666666, -666666, -666666, -666666, -666666, -666666, -666666, -666666, -666666, -666666, -666666}, 441);
    add('i', {-666666}, 441);
    add('x', {0}, 441);
    add('i', {-666666, -666666, -666666, -666666, -666666, -666666}, 441);
    add('x', {0}, 441);
    add('i', {-666666, -666666, -666666, -666666}, 441);
    add('b', {1}, 462);
    add('f', {-666666}, 487);
    add('f', {0.05, 0.3926991}, 490);
    add('i', {-666666, -666666, -666666, -666666}, 495);
    add('f', {-666666, -666666}, 495);
    add('i', {-666666, -666666, -666666, -666666}, 496);
    add('f', {-666666, -666666, -666666}, 496);
    add('f', {0.055}, 501);
    add('b', {0}, 508);
    return e;
}

inline void settingsBlock(HandBytes& h, const std::vector<Entry>& entries, int version)
{
    for (const Entry& e : entries) {
        if (e.since > version || (e.type == 'x' && version > 495))
            continue;
        switch (e.type) {
        case 'b': h.b(e.value != 0); break;
        case 'f': h.f(float(e.value)); break;
        case 's': h.s(""); break;
        default: h.i(int32_t(e.value)); break;
        }
    }
}

// Beam record contents.
struct BeamRecordCase {
    int version = 516;
    bool precast = true;
    float length = 5.6f, width = 0.3f;
    std::vector<Entry> settings = defaultSettingsBlock();
    // Group records (without the leading flag) by tag.
    std::vector<std::pair<std::string, std::string>> groups;
    // Built-ins: name, x, y.
    struct Item {
        std::string name;
        float x, y;
    };
    std::vector<Item> items;
    struct Break {
        float x, depth, width;
        std::vector<int32_t> values;
    };
    std::vector<Break> breaks;
    bool manualRings = false;
    int32_t order[3] = {0, 0, 0};
};

// The object record of a beam read from a file (id 0), with its mesh part (no outline).
inline void beamBaseRecord(HandBytes& h, const BeamRecordCase& c)
{
    const int v = c.version;
    if (v >= 252)
        h.s("[BO]Beam2");
    h.i(0);
    if (v >= 258)
        h.v(0);
    h.v(3).v(0);
    h.i(0);
    if (v >= 134)
        h.b(c.precast);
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
    h.f(0.06f);  // the mesh part: thickness, no outline
    h.i(0);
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

inline void group(HandBytes& h, const BeamRecordCase& c, const std::string& tag)
{
    h.s(tag);
    for (const auto& [t, record] : c.groups)
        if (t == tag) {
            h.i(1);
            h.bytes += record;
            return;
        }
    h.i(0);
}

inline std::string beamRecord(const BeamRecordCase& c)
{
    const int v = c.version;
    HandBytes h;
    beamBaseRecord(h, c);
    if (v < 328)
        return h.bytes;
    h.f(c.length).f(c.width);
    if (v >= 332)
        settingsBlock(h, c.settings, v);
    if (!c.precast && v >= 342)
        return h.bytes;
    if (v < 335)
        return h.bytes;
    for (const char* tag : {"[bo]", "[tw]", "[ho]", "[aho]", "[sh]", "[eb]", "[aeb]", "[ri]"})
        group(h, c, tag);
    if (v >= 390)
        group(h, c, "[axi]");
    if (v <= 345)
        h.s("[ap]").i(0);
    if (v >= 355) {
        h.v(int64_t(c.items.size()));
        for (const auto& item : c.items) {
            h.s(item.name).f(item.x).f(item.y);
            if (v >= 395)
                h.b(true).i(0).v(0).v(0);  // front face, id, unique id, no links
            if (v >= 440)
                h.b(false);
        }
    }
    if (v >= 420) {
        h.v(int64_t(c.breaks.size()));
        for (const auto& b : c.breaks) {
            h.f(b.x).f(b.depth).f(b.width).v(int64_t(b.values.size()));
            for (int32_t value : b.values)
                h.i(value);
        }
    }
    if (v >= 432)
        h.b(c.manualRings);
    if (v >= 459)
        h.i(c.order[0]).i(c.order[1]).i(c.order[2]);
    return h.bytes;
}

}  // namespace zel::test::beam
