// The bar record and its end records, with every older layout the reader still accepts.
#include "foundation/ArchiveWriter.h"
#include "foundation/VectorRecord.h"
#include "foundation/Loader.h"
#include "geometry/RecordMergeContext.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Vector3;

namespace {

// A value older files may lack: absent (0) when unreadable or longer than 6 bytes.
int32_t readTolerant(Loader& l)
{
    int32_t v = 0;
    return l.readInt(v) ? v : 0;
}

}  // namespace

// The writes put in place, as in the reader below.
[[gnu::flatten]] void RebarData::EndPointProperty::save(ArchiveWriter& w) const
{
    w.writeInt(type);
    w.writeFloat(extension);
    w.writeFloat(hookLength);
    writeVector(w, hookDirection);
    w.writeFloat(hookParamA);
    w.writeInt(plateType);
    w.writeString(name);
    w.writeFloat(plateSetback);
    w.writeFloat(hookParamB);
}

// The field reads decoded in place (every bar reads two of these records).
[[gnu::flatten]] void RebarData::EndPointProperty::load(Loader& l, int32_t v)
{
    l.readIntOrThrow(type);
    l.readFloatOrThrow(extension).readFloatOrThrow(hookLength);
    readVector(l, hookDirection);
    l.readFloatOrThrow(hookParamA);
    if (v >= 346) {
        l.readIntOrThrow(plateType);
        if (v < 377 && plateType == 4) plateType = 5;
        l.readStringOrThrow(name);
    }
    if (v >= 381) l.readFloatOrThrow(plateSetback);
    if (v >= 410) l.readFloatOrThrow(hookParamB);
}

void RebarData::save(ArchiveWriter& writer) const
{
    if (removed) return;
    writeBarRecord(writer);
}

[[gnu::flatten]] void RebarData::writeBarRecord(ArchiveWriter& w) const
{
    // The lines are stored without hooks; the reader adds them again.
    auto* self = const_cast<RebarData*>(this);
    const bool swapped = !baseSwapped && !baseLines.empty();
    if (swapped) self->swapBaseShape();
    writeVector(w, offset);
    w.writeFloat(radius);
    writeVector(w, axisStart);
    writeVector(w, axisEnd);
    endPoints[0].save(w);
    endPoints[1].save(w);
    for (const auto& extra : extraEndPoints) {
        w.writeInt(extra ? 1 : 0);
        if (extra) extra->save(w);
    }
    if (kindFlag == RebarKind::GroupDefault || kindFlag == RebarKind::ShroudingWire)
        MultiLine().save(w);
    else
        shape.save(w);
    w.writeBool(auxFlag);
    w.writeInt(kindFlag);
    writeVector(w, startBend);
    writeVector(w, endBend);
    w.writeFloat(bendFactor);
    w.writeBool(axisSet);
    for (const auto* plate : {&startPlate, &endPlate}) {
        const bool present = *plate && !(*plate)->removed;
        w.writeInt(present ? 1 : 0);
        if (present) (*plate)->save(w);
    }
    w.writeFloat(startPlateRadius);
    w.writeFloat(endPlateRadius);
    if (swapped) self->swapBaseShape();
}

void RebarData::load(Loader& loader, int32_t version)
{
    readBarRecord(loader, version);
}

bool RebarData::readBarRecord(Loader& l, int32_t v)
{
    // A reused bar must not bring back base lines of its former record.
    baseLines.clear();
    baseSwapped = false;
    shape.lines.clear();
    shape.currentLine = -1;
    readVector(l, offset);
    l.readFloatOrThrow(radius);
    readVector(l, axisStart);
    readVector(l, axisEnd);
    if (v >= 300) {
        endPoints[0].load(l, v);
        endPoints[1].load(l, v);
        for (auto& extra : extraEndPoints) {
            int32_t present;
            l.readIntOrThrow(present);
            if (present != 0) {
                extra = std::make_shared<EndPointProperty>();
                extra->load(l, v);
            } else {
                extra.reset();
            }
        }
    } else {
        int32_t endHook, startHook;
        l.readIntOrThrow(endHook);
        if (endHook > 0) setEndTreatment(4, 0, Vector3(0, 1, 0));
        l.readIntOrThrow(startHook);
        if (startHook > 0) setStartTreatment(4, 0, Vector3(0, 1, 0));
    }
    if (v >= 112 && v <= 173) {
        int32_t ignored;
        l.readIntOrThrow(ignored);
    }
    shape.load(l, v, RecordMergeContext{});
    if (v >= 300 && v <= 305) shape.joinLines();
    std::erase_if(shape.lines, [](const SingleLine& line) { return line.vertices.size() < 2; });
    shape.currentLine = -1;
    for (SingleLine& line : shape.lines) line.removeRedundantVertices();
    if (v >= 129 && v <= 299) {
        float a0 = 0, a1 = 0;
        l.readFloat(a0);
        const int32_t t0 = readTolerant(l);
        l.readFloat(a1);
        const int32_t t1 = readTolerant(l);
        const float a[2] = {a0, a1};
        const int32_t t[2] = {t0, t1};
        for (int i = 0; i < 2; ++i) {
            if (t[i] == 0) continue;
            extraEndPoints[i] = std::make_shared<EndPointProperty>();
            extraEndPoints[i]->type = t[i];
            extraEndPoints[i]->extension = a[i];
        }
    }
    if (v >= 151) {
        // A record that ends here stops without a rebuild.
        if (l.atEnd()) return false;
        auxFlag = readTolerant(l) > 0;
    }
    if (v >= 169 && v <= 178) {
        for (int i = 0; i < 2; ++i) {
            bool flag = false;
            if (!l.readBool(flag)) flag = false;
            if (flag) {
                AnchorPlate discarded;
                discarded.load(l, v);
            }
        }
    }
    if (v == 177 || v == 178) {
        readTolerant(l);
        readTolerant(l);
    }
    if (v >= 174) baseSwapped = true;
    if (v >= 205 && v <= 345) readTolerant(l);
    if (v >= 213) l.readIntOrThrow(kindFlag);
    if (v >= 338) {
        readVector(l, startBend);
        readVector(l, endBend);
    }
    if (v >= 340) l.readFloatOrThrow(bendFactor);
    if (v >= 342) l.readBoolOrThrow(axisSet);
    if (v >= 347) {
        for (int i = 0; i < 2; ++i) {
            std::shared_ptr<AnchorPlate>& plate = i == 0 ? startPlate : endPlate;
            int32_t present;
            l.readIntOrThrow(present);
            if (present != 1) continue;
            if (!plate) {
                plate = makeAnchorPlate();
                attachPlate(*plate);
            }
            plate->load(l, v);
        }
    }
    if (v >= 393) l.readFloatOrThrow(startPlateRadius).readFloatOrThrow(endPlateRadius);
    rebuildWithHooks(v < 347);
    return true;
}

}  // namespace zel
