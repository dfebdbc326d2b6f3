// The stored records of SingleLine and MultiLine. Writers always write the whole current format;
// readers take a field only when the file's version holds it, and never trust a count beyond
// the bytes left.
#include <cmath>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/PolylineSettings.h"
#include "geometry/RecordMergeContext.h"
#include "geometry/SingleLine.h"

namespace zel {

namespace {

constexpr const char* kBadArcNote = "多段线中有无效的圆弧半径或凸度，已按直线段读取";

std::string settingName(const std::shared_ptr<propertyBase>& entry)
{
    const auto nameOf = polylineSettingLookup().nameOf;
    return entry && nameOf ? nameOf(*entry) : std::string();
}

// The field reads of the line records, decoded in place: a bar's line is a few dozen fields, and
// a call per field cost as much as the decoding.
[[gnu::always_inline, gnu::flatten]] inline float readFloat(Loader& loader)
{
    float value = 0;
    loader.readFloatOrThrow(value);
    return value;
}

[[gnu::always_inline, gnu::flatten]] inline int32_t readInt(Loader& loader)
{
    int32_t value = 0;
    loader.readIntOrThrow(value);
    return value;
}

std::string readString(Loader& loader)
{
    std::string value;
    loader.readStringOrThrow(value);
    return value;
}

}  // namespace

// Every bar writes one of these: the writes are put in place rather than called.
[[gnu::flatten]] void SingleLine::save(ArchiveWriter& writer) const
{
    writer.writeInt(int32_t(closed ? 1 : 0));
    writer.writeInt(int32_t(vertices.size()));
    for (const Vertex& v : vertices) {
        writer.writeFloat(v.x);
        writer.writeFloat(v.y);
        writer.writeFloat(v.z);
        writer.writeFloat(v.arcValue);
    }
    writer.writeInt(kind);
    writer.writeFloat(centre.x);
    writer.writeFloat(centre.y);
    writer.writeFloat(centre.z);
    for (const Vertex& v : vertices) {
        writer.writeFloat(v.edgeValue);
        writer.writeInt(v.edgeFlags);
        writer.writeFloat(v.edgeExtraA);
        writer.writeFloat(v.edgeExtraB);
        writer.writeFloat(v.edgeExtraC);
    }
    writer.writeString(refName);
    writer.writeInt(int32_t(isCircle ? 1 : 0));
    writer.writeString(refName2);
    writer.writeInt(int32_t(displayFlags & 0x1FFu));
    writer.writeBool(arcMode != 0);
    writer.writeFloat(sweepRadius);
}

void SingleLine::load(Loader& loader, int32_t version, const RecordMergeContext& merge)
{
    vertices.clear();
    closed = false;
    isCircle = false;
    closed = readInt(loader) > 0;
    // Each vertex takes at least four bytes (x, y, z, arc value), so a damaged count cannot make
    // the list larger than the data left.
    int32_t n = 0;
    loader.readCountOrThrow(n, 4);
    vertices.resize(size_t(n));
    bool badArcs = false;
    for (Vertex& v : vertices) {
        v.x = readFloat(loader);
        v.y = readFloat(loader);
        v.z = readFloat(loader);
        v.arcValue = readFloat(loader);
        // A radius or bulge that is not a finite number describes no arc: the edge is straight.
        if (!std::isfinite(v.arcValue)) {
            v.arcValue = 0;
            badArcs = true;
        }
    }
    if (badArcs)
        consolePrint(kBadArcNote, kConsoleNotice, kConsoleBlack);
    updateOrientation();
    if (version >= 109)
        kind = readInt(loader);
    if (version >= 110) {
        centre.x = readFloat(loader);
        centre.y = readFloat(loader);
        centre.z = readFloat(loader);
    }
    if (version >= 113) {
        for (Vertex& v : vertices) {
            v.edgeValue = readFloat(loader);
            v.edgeFlags = readInt(loader);
            if (version >= 300) {
                v.edgeExtraA = readFloat(loader);
                v.edgeExtraB = readFloat(loader);
            }
            if (version >= 412)
                v.edgeExtraC = readFloat(loader);
        }
    }
    if (version >= 124)
        refName = merge.apply(readString(loader));
    if (version >= 250)
        isCircle = readInt(loader) > 0;
    if (version >= 265)
        refName2 = merge.apply(readString(loader));
    if (version >= 307)
        displayFlags = uint32_t(readInt(loader)) & 0x1FFu;
    if (version >= 350) {
        bool bulges = false;
        loader.readBoolOrThrow(bulges);
        arcMode = bulges ? 1 : 0;
    }
    if (version >= 355)
        sweepRadius = readFloat(loader);
    if (hasArcEdges())
        cacheStale.store(true, std::memory_order_release);
}

void MultiLine::save(ArchiveWriter& writer) const
{
    writer.writeInt(int32_t(lines.size()));
    for (const SingleLine& line : lines)
        line.save(writer);
    writer.writeString(settingName(cableBox));
    writer.writeString(label1);
    writer.writeString(label2);
    writer.writeString(label3);
    writer.writeString(label4);
    writer.writeString(settingName(waterStop));
}

void MultiLine::load(Loader& loader, int32_t version, const RecordMergeContext& merge)
{
    const int32_t m = readInt(loader);
    if (m < 1) {
        lines.clear();
    } else {
        // A line record takes at least two bytes (closed flag and vertex count).
        if (uint64_t(m) * 2 > loader.bytesLeft())
            throw LoaderError();
        lines.resize(size_t(m));
        for (SingleLine& line : lines)
            line.load(loader, version, merge);
    }
    if (version >= 125) {
        const std::string name = readString(loader);
        const auto lookup = polylineSettingLookup().cableBox;
        if (name.empty() || !lookup)
            cableBox.reset();
        else
            cableBox = lookup(merge.apply(name));
    }
    if (version >= 148)
        label1 = readString(loader);
    if (version >= 479) {
        label2 = readString(loader);
        label3 = readString(loader);
        label4 = readString(loader);
    }
    if (version >= 265) {
        const std::string name = readString(loader);
        const auto lookup = polylineSettingLookup().waterStop;
        if (name.empty() || !lookup)
            waterStop.reset();
        else
            waterStop = lookup(merge.apply(name));
    }
}

PolylineSettingLookup& polylineSettingLookup()
{
    static PolylineSettingLookup lookup;
    return lookup;
}

}  // namespace zel
