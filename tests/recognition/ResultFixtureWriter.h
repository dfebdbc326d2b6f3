// A small writer of archive bytes for fixtures, independent of the program's own writer: signed
// varints (first byte: bit 7 more, bit 6 sign, bits 0-5 the low six bits of the magnitude; then
// seven bits per byte, bit 7 more), floats as their 32-bit pattern, strings as a length and bytes.
// It writes recognised-component records and search blocks in the layout of each data version.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "HandVarint.h"

namespace zel::test {

struct FixtureBytes {
    std::string bytes;

    void v(int64_t value)
    {
        handVarint(bytes, value);
    }
    void f(float value) { v(int64_t(std::bit_cast<int32_t>(value))); }
    void s(const std::string& text)
    {
        v(int64_t(text.size()));
        bytes += text;
    }
    struct P {
        float x, y, z;
    };
    void points(const std::vector<P>& list)
    {
        v(int64_t(list.size()));
        for (const P& p : list) {
            f(p.x);
            f(p.y);
            f(p.z);
        }
    }
    void ids(const std::vector<int32_t>& list)
    {
        v(int64_t(list.size()));
        for (int32_t id : list)
            v(id);
    }
};

// The content of one fixture record.
struct FixtureRecord {
    int32_t id = 41;
    int64_t uniqueId = 9000000001;
    int32_t kind = 4;
    int32_t subKind = 3;
    std::vector<FixtureBytes::P> recognised{{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}};
    std::vector<FixtureBytes::P> edited{{0.5f, 0, 0.5f}};
    std::vector<int32_t> connections, holes, cableBoxes, waterStops, outlineItems;
    std::string cableBoxSetting;
    bool prefab = false, prefabEnabled = false;
    std::vector<FixtureBytes::P> splitLines{{1, 0, 0}, {1, 0, 3}};
    std::vector<FixtureBytes::P> centreLine{{0, 0, 1.5f}, {4, 0, 1.5f}};
    std::vector<FixtureBytes::P> barLines{{2, 0, 0}, {2, 0, 3}};
    std::string columnSetting = "KZ1", beamSetting = "KL2";
    bool notationConsistent = false;
    bool withBars = true, withProperties = true;
    int32_t bars[8] = {10, 6, 3, 150, 12, 0, 1, 180};
    int32_t properties[4] = {30, 4, 2, 120};  // cover, grade, seismic, thickness
    bool legacyRecord = true, legacyName = true;
    bool withPointPair = true;
};

// The record as a file of data version v holds it.
inline void writeFixtureRecord(FixtureBytes& out, const FixtureRecord& r, int32_t v)
{
    out.v(r.id);
    if (v >= 258)
        out.v(r.uniqueId);
    out.v(r.kind);
    if (v >= 140)
        out.v(r.subKind);
    out.points(r.recognised);
    out.points(r.edited);
    if (v <= 100) {
        out.v(2);  // two legacy point groups
        out.points({{7, 0, 7}});
        out.points({});
    }
    out.ids(r.connections);
    out.ids(r.holes);
    if (v >= 108)
        out.ids(r.cableBoxes);
    if (v >= 127)
        out.s(r.cableBoxSetting);
    if (v >= 134)
        out.v(r.prefab);
    if (v >= 220)
        out.v(r.prefabEnabled);
    if (v >= 137)
        out.points(r.splitLines);
    if (v >= 156)
        out.points(r.centreLine);
    if (v >= 195) {
        out.v(r.legacyRecord ? 1 : 0);
        if (r.legacyRecord) {
            if (v >= 176) {
                out.s("legacy");
                for (int i = 0; i < 54; ++i)
                    out.v(i);
            }
            if (v >= 199)
                for (int i = 0; i < 12; ++i)
                    out.v(-i);
            out.s("dropped");
        }
    }
    if (v >= 208) {
        out.v(r.legacyName ? 1 : 0);
        if (r.legacyName)
            out.s("old name");
    }
    if (v >= 265)
        out.ids(r.waterStops);
    if (v >= 313)
        out.ids(r.outlineItems);
    if (v >= 315)
        out.points(r.barLines);
    if (v >= 321)
        out.s(r.columnSetting);
    if (v >= 328)
        out.s(r.beamSetting);
    if (v >= 333)
        out.v(r.notationConsistent);
    if (v >= 418) {
        out.v(r.withBars ? 1 : 0);
        if (r.withBars)
            for (int32_t b : r.bars)
                out.v(b);
    }
    if (v >= 424) {
        out.v(r.withProperties ? 1 : 0);
        if (r.withProperties) {
            out.v(r.properties[0]);
            out.v(r.properties[1]);
            out.v(r.properties[2]);
            if (v >= 437)
                out.v(r.properties[3]);
        }
    }
    if (v >= 426) {
        out.v(r.withPointPair ? 1 : 0);
        if (r.withPointPair)
            for (float c : {1.0f, 0.5f, 2.0f, 1.0f, 2.5f, 2.0f})
                out.f(c);
    }
}

}  // namespace zel::test
