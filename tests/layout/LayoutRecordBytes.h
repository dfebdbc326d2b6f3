// Layout records and manager blocks composed byte by byte from the record tables, with their own
// varint encoder (not the program's writer), for the golden-byte tests of the layout files.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layoutbytes {

// Sign-and-magnitude varint: first byte continuation bit 7, sign bit 6, six magnitude bits, then
// seven bits a byte.
struct Bytes {
    std::string s;

    Bytes& v(int64_t value)
    {
        const bool negative = value < 0;
        uint64_t m = negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        uint8_t first = static_cast<uint8_t>(m & 0x3F);
        if (negative)
            first |= 0x40;
        m >>= 6;
        if (m)
            first |= 0x80;
        s.push_back(static_cast<char>(first));
        while (m) {
            uint8_t next = static_cast<uint8_t>(m & 0x7F);
            m >>= 7;
            if (m)
                next |= 0x80;
            s.push_back(static_cast<char>(next));
        }
        return *this;
    }
    Bytes& f(float x) { return v(std::bit_cast<int32_t>(x)); }
    Bytes& str(std::string_view text)
    {
        v(static_cast<int64_t>(text.size()));
        s.append(text);
        return *this;
    }
    // left, right, top, bottom
    Bytes& rect(float left, float right, float top, float bottom) { return f(left).f(right).f(top).f(bottom); }
    Bytes& text(std::string_view t, float left, float right, float top, float bottom, float height)
    {
        return str(t).rect(left, right, top, bottom).f(height);
    }
    Bytes& raw(const std::string& bytes)
    {
        s += bytes;
        return *this;
    }
};

inline constexpr int kAreaCounts[5] = {8, 11, 17, 23, 14};

// The draw areas a record of the version holds, in stored order.
inline std::vector<int> storedAreas(int kind, int version)
{
    std::vector<int> out;
    const int n = kAreaCounts[kind];
    for (int i = 0; i < n; ++i) {
        if (version <= 374) {
            if (kind == 0 && i >= n - 2)
                continue;
            if (kind == 1 && i >= n - 1)
                continue;
            if (kind == 3 && i == 9)
                continue;
        }
        out.push_back(i);
    }
    return out;
}

// Values the base record of recordBytes carries.
inline float areaLeft(int i) { return 0.01f * static_cast<float>(i); }
inline constexpr float kRecordScale = 2.0f;

// The base record of a kind at a version: frame "frameX", sheet (0, 0.42, 0.594, 0) at scale 2,
// factor 1.5 (unless given), option off, texts "T", "1:2", "N-1", area i with orientation i % 4 and left
// 0.01 i, two extra texts, vertical on, view factors 0.25 and 0.75, mould number "M".
inline Bytes baseRecord(int kind, int version, float factor = 1.5f)
{
    Bytes b;
    b.str("frameX").rect(0.0f, 0.594f, 0.42f, 0.0f).f(kRecordScale).f(factor).v(0);
    b.text("T", 0.5f, 0.58f, 0.09f, 0.05f, 0.0056f);
    b.text("1:2", 0.5f, 0.54f, 0.03f, 0.02f, 0.005f);
    b.text("N-1", 0.54f, 0.58f, 0.03f, 0.02f, 0.005f);
    for (int i : storedAreas(kind, version)) {
        b.v(i % 4).rect(areaLeft(i), areaLeft(i) + 0.005f, 0.3f, 0.2f);
        if (version <= 161)
            b.f(9.0f).f(9.0f).f(9.0f).f(9.0f);
    }
    b.v(2);
    b.text("extra one", 0.1f, 0.2f, 0.1f, 0.09f, 0.003f);
    b.text("extra two", 0.2f, 0.3f, 0.1f, 0.09f, 0.003f);
    if (version <= 143)
        return b;
    if (version >= 362)
        b.v(1);
    if (version >= 380)
        b.f(0.25f).f(0.75f);
    if (version >= 433)
        b.text("M", 0.5f, 0.51f, 0.04f, 0.03f, 0.005f);
    return b;
}

// One switch as the table lists it: index and the version from which records hold it.
struct SwitchDef {
    int index;
    int since;
};

// Stored order of each kind's switches.
inline std::vector<SwitchDef> switchOrder(int kind)
{
    switch (kind) {
    case 0:
        return {{0, 198}, {1, 198}, {2, 198}, {3, 198}, {4, 198}, {6, 200},  {7, 200},
                {8, 200}, {9, 200}, {5, 245}, {10, 375}, {11, 375}, {12, 483}};
    case 1:
        return {{0, 337}, {1, 337}, {2, 337}, {3, 337}, {4, 337}, {5, 337}, {6, 337}, {7, 375}, {8, 483}};
    case 2:
        return {{0, 327}, {1, 327}, {2, 327}, {3, 327}, {4, 327}, {5, 327}, {6, 327}, {7, 327}, {8, 483}};
    case 3:
        return {{0, 319}, {1, 319}, {2, 319}, {3, 319}, {4, 319}, {5, 319}, {6, 375}, {7, 483}};
    default:
        return {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 483}};
    }
}

// Switches switched off by records older than 375.
inline bool offBefore375(int kind, int index)
{
    return (kind == 0 && (index == 10 || index == 11)) || (kind == 1 && index == 7) || (kind == 3 && index == 6);
}

// The switches a record of the version holds, value of switch i = fileValue(i).
template <class F>
Bytes switchBytes(int kind, int version, F fileValue)
{
    Bytes b;
    for (const SwitchDef& d : switchOrder(kind))
        if (version >= d.since)
            b.v(fileValue(d.index) ? 1 : 0);
    return b;
}

// Contents record: scale, page, table, anchors, tops (from 130), template, rows, switches.
inline Bytes contentsRecord(int version, float scale = 1.5f)
{
    Bytes b;
    b.f(scale).rect(0.0f, 0.21f, 0.297f, 0.0f).rect(0.05f, 0.13f, 0.24f, 0.03f);
    b.f(0.1f).f(0.01f).f(-0.025f).f(0.02f).f(-0.037f).f(0.03f).f(0.102f).f(0.04f);
    if (version >= 130)
        b.f(0.2f).f(0.21f).f(0.22f).f(0.23f);
    b.str("resource/dwg/contents.dwg").v(25).v(1).v(0).v(1).v(0);
    return b;
}

// A full set record: base record and the switches, all on.
inline Bytes setRecord(int kind, int version, float factor = 1.5f)
{
    return baseRecord(kind, version, factor).raw(switchBytes(kind, version, [](int) { return true; }).s);
}

// The manager block of a version: head numbers 7 and 8 (5 and 6 from 159), a contents layout, one slab-panel set
// "LayoutP1"; from 159 the numbering (5, 6, 3, "Q-", 30) with two rows, numbering per floor;
// from 162 the height 0.005; from 505 one set of each other kind ("LayoutB1", "LayoutC1",
// "LayoutW1", "LayoutS1").
inline Bytes managerBlock(int version)
{
    // A slab-panel set takes the factor of the block's height after reading.
    const float slabFactor = version >= 162 ? 2.0f : 1.5f;
    Bytes b;
    if (version >= 159)
        b.v(version).v(5).v(6);  // the writer repeats item 5's numbers here
    else
        b.v(version).v(7).v(8);
    b.v(1).raw(contentsRecord(version).s);
    b.v(1).str("LayoutP1").raw(setRecord(0, version, slabFactor).s);
    if (version >= 159) {
        b.v(5).v(6).v(3).str("Q-").v(30);
        b.v(2).v(11).v(12);
        b.v(2).v(21).v(22);
        b.v(2).str("F1-").str("F2-");
        b.v(2).v(20).v(22);
        b.v(1);
    }
    if (version >= 162)
        b.f(0.005f);
    if (version >= 505) {
        const char* names[] = {"LayoutB1", "LayoutC1", "LayoutW1", "LayoutS1"};
        for (int kind = 1; kind <= 4; ++kind)
            b.v(1).str(names[kind - 1]).raw(setRecord(kind, version).s);
    }
    return b;
}

// A record as a stream holds it: the stream's format flag, then the body.
inline std::string framed(const Bytes& body)
{
    return std::string(1, '\0') + body.s;
}

}  // namespace layoutbytes
