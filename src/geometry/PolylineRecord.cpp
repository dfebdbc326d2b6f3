// The stored records of SingleLine and MultiLine. Writers always write the whole current format;
// readers take a field only when the file's version holds it, and never trust a count beyond
// the bytes left.
#include <cmath>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "foundation/RecordFields.h"
#include "geometry/MultiLine.h"
#include "geometry/PolylineRecordFirstForm.h"
#include "geometry/PolylineSettings.h"
#include "geometry/RecordMergeContext.h"
#include "geometry/SingleLine.h"

namespace zel {

namespace {

constexpr const char* kBadArcNote = "多段线中有无效的圆弧半径或凸度，已按直线段读取";

std::string settingName(const std::shared_ptr<propertyBase>& entry)
{
    if (!entry)
        return std::string();
    const auto nameOf = polylineSettingLookup().nameOf;
    return nameOf ? nameOf(*entry) : std::string();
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

// The line record with each name written by writeText.
template <class WriteText>
[[gnu::always_inline]] inline void writeLineFields(const SingleLine& line, ArchiveWriter& writer, WriteText writeText)
{
    writer.writeInt(int32_t(line.closed ? 1 : 0));
    writer.writeInt(int32_t(line.vertices.size()));
    for (const SingleLine::Vertex& v : line.vertices) {
        writer.writeFloat(v.x);
        writer.writeFloat(v.y);
        writer.writeFloat(v.z);
        writer.writeFloat(v.arcValue);
    }
    writer.writeInt(line.kind);
    writer.writeFloat(line.centre.x);
    writer.writeFloat(line.centre.y);
    writer.writeFloat(line.centre.z);
    for (const SingleLine::Vertex& v : line.vertices) {
        writer.writeFloat(v.edgeValue);
        writer.writeInt(v.edgeFlags);
        writer.writeFloat(v.edgeExtraA);
        writer.writeFloat(v.edgeExtraB);
        writer.writeFloat(v.edgeExtraC);
    }
    writeText(writer, line.refName);
    writer.writeInt(int32_t(line.isCircle ? 1 : 0));
    writeText(writer, line.refName2);
    writer.writeInt(int32_t(line.displayFlags & 0x1FFu));
    writer.writeBool(line.arcMode != 0);
    writer.writeFloat(line.sweepRadius);
}

// The shape record with each line written by writeLine and each name by writeText.
template <class WriteLine, class WriteText>
void writeShapeFields(const MultiLine& shape, ArchiveWriter& writer, WriteLine writeLine, WriteText writeText)
{
    writer.writeInt(int32_t(shape.lines.size()));
    for (const SingleLine& line : shape.lines)
        writeLine(line, writer);
    writeText(writer, settingName(shape.cableBox));
    writeText(writer, shape.label(1));
    writeText(writer, shape.label(2));
    writeText(writer, shape.label(3));
    writeText(writer, shape.label(4));
    writeText(writer, settingName(shape.waterStop));
}

void writeStringField(ArchiveWriter& writer, std::string_view text) { writer.writeString(text); }

// writeTextField, put in place in the writers of every bar.
constexpr auto kTextField = [](ArchiveWriter& writer, std::string_view text) { writeTextField(writer, text); };

// The cable box or water stop a stored name refers to; none for an empty name.
void takeSetting(std::shared_ptr<propertyBase>& slot, const std::string& name,
                 std::shared_ptr<propertyBase> (*lookup)(const std::string&), const RecordMergeContext& merge)
{
    if (name.empty() || !lookup)
        slot.reset();
    else
        slot = lookup(merge.apply(name));
}

}  // namespace

// Every bar writes one of these: the writes are put in place rather than called.
[[gnu::flatten]] void SingleLine::save(ArchiveWriter& writer) const
{
    writeLineFields(*this, writer, kTextField);
}

namespace {

// A name field read as merge.apply(name) would give it, without a copy when nothing is merged.
[[gnu::always_inline]] inline void readMergedName(FieldReader& in, std::string& out, const RecordMergeContext& merge)
{
    if (!merge.merging) {
        in.readString(out);
    } else {
        std::string name;
        in.readString(name);
        out = merge.apply(std::move(name));
    }
}

}  // namespace

[[gnu::flatten]] void readLineRecord(SingleLine& line, FieldReader& in, int32_t version, const RecordMergeContext& merge)
{
    line.vertices.clear();
    line.closed = false;
    line.isCircle = false;
    line.closed = in.readInt() > 0;
    // Each vertex takes at least four bytes (x, y, z, arc value), so a damaged count cannot make
    // the list larger than the data left.
    const int32_t n = in.readCount(4);
    line.vertices.resize(size_t(n));
    bool badArcs = false;
    for (SingleLine::Vertex& v : line.vertices) {
        v.x = in.readFloat();
        v.y = in.readFloat();
        v.z = in.readFloat();
        v.arcValue = in.readFloat();
        // A radius or bulge that is not a finite number describes no arc: the edge is straight.
        if (!std::isfinite(v.arcValue)) [[unlikely]] {
            v.arcValue = 0;
            badArcs = true;
        }
    }
    if (badArcs)
        consolePrint(kBadArcNote, kConsoleNotice, kConsoleBlack);
    line.updateOrientation();
    if (version >= 109)
        line.kind = in.readInt();
    if (version >= 110) {
        line.centre.x = in.readFloat();
        line.centre.y = in.readFloat();
        line.centre.z = in.readFloat();
    }
    if (version >= 113) {
        for (SingleLine::Vertex& v : line.vertices) {
            v.edgeValue = in.readFloat();
            v.edgeFlags = in.readInt();
            if (version >= 300) {
                v.edgeExtraA = in.readFloat();
                v.edgeExtraB = in.readFloat();
            }
            if (version >= 412)
                v.edgeExtraC = in.readFloat();
        }
    }
    if (version >= 124)
        readMergedName(in, line.refName, merge);
    if (version >= 250)
        line.isCircle = in.readInt() > 0;
    if (version >= 265)
        readMergedName(in, line.refName2, merge);
    if (version >= 307)
        line.displayFlags = uint32_t(in.readInt()) & 0x1FFu;
    if (version >= 350)
        line.arcMode = in.readBool() ? 1 : 0;
    if (version >= 355)
        line.sweepRadius = in.readFloat();
    if (line.hasArcEdges())
        line.cacheStale.store(true, std::memory_order_release);
}

void SingleLine::load(Loader& loader, int32_t version, const RecordMergeContext& merge)
{
    FieldReader in(loader);
    readLineRecord(*this, in, version, merge);
    in.commit();
}

void MultiLine::save(ArchiveWriter& writer) const
{
    writeShapeFields(
        *this, writer, [](const SingleLine& line, ArchiveWriter& w) { line.save(w); }, kTextField);
}

[[gnu::flatten]] void readMultiLineRecord(MultiLine& shape, FieldReader& in, int32_t version,
                                          const RecordMergeContext& merge)
{
    const int32_t m = in.readInt();
    if (m < 1) {
        shape.lines.clear();
    } else {
        // A line record takes at least two bytes (closed flag and vertex count).
        if (uint64_t(m) * 2 > in.bytesLeft())
            in.fail();
        shape.lines.resize(size_t(m));
        for (SingleLine& line : shape.lines)
            readLineRecord(line, in, version, merge);
    }
    std::string name;
    if (version >= 125) {
        in.readString(name);
        takeSetting(shape.cableBox, name, polylineSettingLookup().cableBox, merge);
    }
    // A shape with labels reads them in place; one without reads them aside, and setLabel makes
    // them only for a text that is not empty.
    auto readLabel = [&](int which) {
        if (shape.hasLabels()) {
            in.readString(shape.editLabel(which));
            return;
        }
        in.readString(name);
        shape.setLabel(which, name);
    };
    if (version >= 148)
        readLabel(1);
    if (version >= 479) {
        readLabel(2);
        readLabel(3);
        readLabel(4);
    }
    if (version >= 265) {
        in.readString(name);
        takeSetting(shape.waterStop, name, polylineSettingLookup().waterStop, merge);
    }
}

void MultiLine::load(Loader& loader, int32_t version, const RecordMergeContext& merge)
{
    FieldReader in(loader);
    readMultiLineRecord(*this, in, version, merge);
    in.commit();
}

// ---- the first forms, field by field through the Loader and ArchiveWriter calls ----------------

void saveLineRecordFirstForm(const SingleLine& line, ArchiveWriter& writer)
{
    writeLineFields(line, writer, writeStringField);
}

void loadLineRecordFirstForm(SingleLine& line, Loader& loader, int32_t version, const RecordMergeContext& merge)
{
    line.vertices.clear();
    line.closed = false;
    line.isCircle = false;
    line.closed = readInt(loader) > 0;
    int32_t n = 0;
    loader.readCountOrThrow(n, 4);
    line.vertices.resize(size_t(n));
    bool badArcs = false;
    for (SingleLine::Vertex& v : line.vertices) {
        v.x = readFloat(loader);
        v.y = readFloat(loader);
        v.z = readFloat(loader);
        v.arcValue = readFloat(loader);
        if (!std::isfinite(v.arcValue)) {
            v.arcValue = 0;
            badArcs = true;
        }
    }
    if (badArcs)
        consolePrint(kBadArcNote, kConsoleNotice, kConsoleBlack);
    line.updateOrientation();
    if (version >= 109)
        line.kind = readInt(loader);
    if (version >= 110) {
        line.centre.x = readFloat(loader);
        line.centre.y = readFloat(loader);
        line.centre.z = readFloat(loader);
    }
    if (version >= 113) {
        for (SingleLine::Vertex& v : line.vertices) {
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
        line.refName = merge.apply(readString(loader));
    if (version >= 250)
        line.isCircle = readInt(loader) > 0;
    if (version >= 265)
        line.refName2 = merge.apply(readString(loader));
    if (version >= 307)
        line.displayFlags = uint32_t(readInt(loader)) & 0x1FFu;
    if (version >= 350) {
        bool bulges = false;
        loader.readBoolOrThrow(bulges);
        line.arcMode = bulges ? 1 : 0;
    }
    if (version >= 355)
        line.sweepRadius = readFloat(loader);
    if (line.hasArcEdges())
        line.cacheStale.store(true, std::memory_order_release);
}

void saveMultiLineRecordFirstForm(const MultiLine& shape, ArchiveWriter& writer)
{
    writeShapeFields(shape, writer, saveLineRecordFirstForm, writeStringField);
}

void loadMultiLineRecordFirstForm(MultiLine& shape, Loader& loader, int32_t version, const RecordMergeContext& merge)
{
    const int32_t m = readInt(loader);
    if (m < 1) {
        shape.lines.clear();
    } else {
        if (uint64_t(m) * 2 > loader.bytesLeft())
            throw LoaderError();
        shape.lines.resize(size_t(m));
        for (SingleLine& line : shape.lines)
            loadLineRecordFirstForm(line, loader, version, merge);
    }
    if (version >= 125)
        takeSetting(shape.cableBox, readString(loader), polylineSettingLookup().cableBox, merge);
    if (version >= 148)
        shape.setLabel(1, readString(loader));
    if (version >= 479) {
        shape.setLabel(2, readString(loader));
        shape.setLabel(3, readString(loader));
        shape.setLabel(4, readString(loader));
    }
    if (version >= 265)
        takeSetting(shape.waterStop, readString(loader), polylineSettingLookup().waterStop, merge);
}

PolylineSettingLookup& polylineSettingLookup()
{
    static PolylineSettingLookup lookup;
    return lookup;
}

}  // namespace zel
