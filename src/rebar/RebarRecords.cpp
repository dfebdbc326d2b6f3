// The bar record and its end records, with every older layout the reader still accepts.
#include "foundation/ArchiveWriter.h"
#include "foundation/VectorRecord.h"
#include "foundation/Loader.h"
#include "foundation/RecordFields.h"
#include "geometry/PolylineRecordFirstForm.h"
#include "geometry/RecordMergeContext.h"
#include "rebar/AnchorPlate.h"
#include "rebar/BarRecordFirstForm.h"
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

// The lines as a bar keeps them: joined for 300 to 305, without lines of fewer than two points or
// redundant vertices.
void tidyReadLines(MultiLine& shape, int32_t v)
{
    if (v >= 300 && v <= 305) shape.joinLines();
    erase_if(shape.lines, [](const SingleLine& line) { return line.vertices.size() < 2; });
    shape.currentLine = -1;
    for (SingleLine& line : shape.lines) line.removeRedundantVertices();
}

// The fields behind the lines that only older layouts hold, and the spare flag; false when the
// record ends just before that flag (version 151 and later).
bool readOlderLayoutFields(RebarData& bar, Loader& l, int32_t v)
{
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
            bar.setExtraEnd(size_t(i), std::make_shared<RebarData::EndPointProperty>());
            bar.extraEndPoints[i]->type = t[i];
            bar.extraEndPoints[i]->extension = a[i];
        }
    }
    if (v >= 151) {
        // A record that ends here stops without a rebuild.
        if (l.atEnd()) return false;
        bar.auxFlag = readTolerant(l) > 0;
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
    if (v >= 174) bar.baseSwapped = true;
    if (v >= 205 && v <= 345) readTolerant(l);
    return true;
}

}  // namespace

namespace {

// The end record with its name written by writeText.
template <class WriteText>
[[gnu::always_inline]] inline void writeEndFields(const RebarData::EndPointProperty& end, ArchiveWriter& w,
                                                  WriteText writeText)
{
    w.writeInt(end.type);
    w.writeFloat(end.extension);
    w.writeFloat(end.hookLength);
    writeVector(w, end.hookDirection);
    w.writeFloat(end.hookParamA);
    w.writeInt(end.plateType);
    writeText(w, end.name);
    w.writeFloat(end.plateSetback);
    w.writeFloat(end.hookParamB);
}

// The bar record with its end records written by writeEnd and its lines by writeShape. The lines
// are stored without hooks; the reader adds them again.
template <class WriteEnd, class WriteShape>
[[gnu::always_inline]] inline void writeBarFields(const RebarData& bar, ArchiveWriter& w, WriteEnd writeEnd,
                                                  WriteShape writeShape)
{
    auto& self = const_cast<RebarData&>(bar);
    const bool swapped = !bar.baseSwapped && !bar.baseLines.empty();
    if (swapped) self.swapBaseShape();
    writeVector(w, bar.offset);
    w.writeFloat(bar.radius);
    writeVector(w, bar.axisStart);
    writeVector(w, bar.axisEnd);
    writeEnd(bar.endPoints[0], w);
    writeEnd(bar.endPoints[1], w);
    for (const auto& extra : bar.extraEndPoints) {
        w.writeInt(extra ? 1 : 0);
        if (extra) writeEnd(*extra, w);
    }
    if (bar.kindFlag == RebarKind::GroupDefault || bar.kindFlag == RebarKind::ShroudingWire)
        writeShape(MultiLine(), w);
    else
        writeShape(bar.shape, w);
    w.writeBool(bar.auxFlag);
    w.writeInt(bar.kindFlag);
    writeVector(w, bar.startBend);
    writeVector(w, bar.endBend);
    w.writeFloat(bar.bendFactor);
    w.writeBool(bar.axisSet);
    for (const auto* plate : {&bar.startPlate, &bar.endPlate}) {
        const bool present = *plate && !(*plate)->removed;
        w.writeInt(present ? 1 : 0);
        if (present) (*plate)->save(w);
    }
    w.writeFloat(bar.startPlateRadius);
    w.writeFloat(bar.endPlateRadius);
    if (swapped) self.swapBaseShape();
}

void writeStringField(ArchiveWriter& w, std::string_view text) { w.writeString(text); }

}  // namespace

// The writes put in place, as in the reader below.
[[gnu::flatten]] void RebarData::EndPointProperty::save(ArchiveWriter& w) const
{
    writeEndFields(*this, w, [](ArchiveWriter& out, std::string_view text) { writeTextField(out, text); });
}

namespace {

[[gnu::always_inline]] inline void readVectorFields(FieldReader& in, Vector3& v)
{
    v.x = in.readFloat();
    v.y = in.readFloat();
    v.z = in.readFloat();
}

// The reader of every bar record names no merged settings.
const RecordMergeContext& plainRecords()
{
    static const RecordMergeContext context;
    return context;
}

}  // namespace

// Every bar reads two of these records.
[[gnu::flatten]] void readEndRecord(RebarData::EndPointProperty& end, FieldReader& in, int32_t v)
{
    end.type = in.readInt();
    end.extension = in.readFloat();
    end.hookLength = in.readFloat();
    readVectorFields(in, end.hookDirection);
    end.hookParamA = in.readFloat();
    if (v >= 346) {
        end.plateType = in.readInt();
        if (v < 377 && end.plateType == 4) end.plateType = 5;
        in.readString(end.name);
    }
    if (v >= 381) end.plateSetback = in.readFloat();
    if (v >= 410) end.hookParamB = in.readFloat();
}

void RebarData::EndPointProperty::load(Loader& l, int32_t v)
{
    FieldReader in(l);
    readEndRecord(*this, in, v);
    in.commit();
}

void RebarData::save(ArchiveWriter& writer) const
{
    if (removed) return;
    writeBarRecord(writer);
}

[[gnu::flatten]] void RebarData::writeBarRecord(ArchiveWriter& w) const
{
    writeBarFields(
        *this, w, [](const EndPointProperty& end, ArchiveWriter& out) { end.save(out); },
        [](const MultiLine& lines, ArchiveWriter& out) { lines.save(out); });
}

void RebarData::load(Loader& loader, int32_t version)
{
    readBarRecord(loader, version);
}

// The fields of the current layout are decoded in place; the parts of older layouts and the
// plates are read through the loader.
[[gnu::flatten]] bool RebarData::readBarRecord(Loader& l, int32_t v)
{
    // A reused bar must not bring back base lines of its former record.
    baseLines_.clear();
    baseSwapped = false;
    editShape().lines.clear();
    editShape().currentLine = -1;
    FieldReader in(l);
    readVectorFields(in, offset_);
    assignRadius(in.readFloat());
    readVectorFields(in, axisStart);
    readVectorFields(in, axisEnd);
    if (v >= 300) {
        readEndRecord(endPoints[0], in, v);
        readEndRecord(endPoints[1], in, v);
        for (size_t i = 0; i < 2; ++i) {
            const int32_t present = in.readInt();
            if (present != 0) {
                setExtraEnd(i, std::make_shared<EndPointProperty>());
                readEndRecord(*extraEndPoints[i], in, v);
            } else {
                setExtraEnd(i, nullptr);
            }
        }
    } else {
        const int32_t endHook = in.readInt();
        if (endHook > 0) setEndTreatment(4, 0, Vector3(0, 1, 0));
        const int32_t startHook = in.readInt();
        if (startHook > 0) setStartTreatment(4, 0, Vector3(0, 1, 0));
    }
    if (v >= 112 && v <= 173) in.readInt();
    readMultiLineRecord(editShape(), in, v, plainRecords());
    if (v >= 346) {
        // Of the fields only older layouts hold, these hold just the spare flag (as
        // readOlderLayoutFields reads it), read in place.
        tidyReadLines(editShape(), v);
        if (in.atEnd()) {
            in.commit();
            return false;
        }
        int32_t spare = 0;
        auxFlag = in.tryReadInt(spare) && spare > 0;
        baseSwapped = true;
    } else {
        in.commit();
        tidyReadLines(editShape(), v);
        if (!readOlderLayoutFields(*this, l, v)) return false;
        in.resync();
    }
    if (v >= 213) kindFlag = in.readInt();
    if (v >= 338) {
        readVectorFields(in, startBend);
        readVectorFields(in, endBend);
    }
    if (v >= 340) bendFactor = in.readFloat();
    if (v >= 342) axisSet = in.readBool();
    if (v >= 347) {
        for (int i = 0; i < 2; ++i) {
            std::shared_ptr<AnchorPlate>& plate = i == 0 ? startPlate_ : endPlate_;
            const int32_t present = in.readInt();
            if (present != 1) continue;
            if (!plate) {
                plate = makeAnchorPlate();
                attachPlate(*plate);
            }
            in.commit();
            plate->load(l, v);
            in.resync();
        }
    }
    if (v >= 393) {
        startPlateRadius = in.readFloat();
        endPlateRadius = in.readFloat();
    }
    in.commit();
    rebuildWithHooks(v < 347);
    return true;
}

// ---- the first forms, field by field through the Loader and ArchiveWriter calls ----------------

void saveEndRecordFirstForm(const RebarData::EndPointProperty& end, ArchiveWriter& w)
{
    writeEndFields(end, w, writeStringField);
}

void loadEndRecordFirstForm(RebarData::EndPointProperty& end, Loader& l, int32_t v)
{
    l.readIntOrThrow(end.type);
    l.readFloatOrThrow(end.extension).readFloatOrThrow(end.hookLength);
    readVector(l, end.hookDirection);
    l.readFloatOrThrow(end.hookParamA);
    if (v >= 346) {
        l.readIntOrThrow(end.plateType);
        if (v < 377 && end.plateType == 4) end.plateType = 5;
        l.readStringOrThrow(end.name);
    }
    if (v >= 381) l.readFloatOrThrow(end.plateSetback);
    if (v >= 410) l.readFloatOrThrow(end.hookParamB);
}

void writeBarRecordFirstForm(const RebarData& bar, ArchiveWriter& w)
{
    writeBarFields(bar, w, saveEndRecordFirstForm, saveMultiLineRecordFirstForm);
}

void readOffsetFirstForm(RebarData& bar, Loader& l)
{
    // Read in place, as far as the record goes: a damaged record leaves what was read.
    VORN::Vector3 readOffset = bar.offset;
    try {
        readVector(l, readOffset);
    } catch (...) {
        bar.assignOffset(readOffset);
        throw;
    }
    bar.assignOffset(readOffset);
}

bool readBarRecordFirstForm(RebarData& bar, Loader& l, int32_t v)
{
    bar.editBaseLines().clear();
    bar.baseSwapped = false;
    MultiLine& lines = bar.editShape();
    lines.lines.clear();
    lines.currentLine = -1;
    readOffsetFirstForm(bar, l);
    float readRadius = bar.radius;
    l.readFloatOrThrow(readRadius);
    bar.assignRadius(readRadius);
    readVector(l, bar.axisStart);
    readVector(l, bar.axisEnd);
    if (v >= 300) {
        loadEndRecordFirstForm(bar.endPoints[0], l, v);
        loadEndRecordFirstForm(bar.endPoints[1], l, v);
        for (size_t i = 0; i < 2; ++i) {
            int32_t present;
            l.readIntOrThrow(present);
            if (present != 0) {
                bar.setExtraEnd(i, std::make_shared<RebarData::EndPointProperty>());
                loadEndRecordFirstForm(*bar.extraEndPoints[i], l, v);
            } else {
                bar.setExtraEnd(i, nullptr);
            }
        }
    } else {
        int32_t endHook, startHook;
        l.readIntOrThrow(endHook);
        if (endHook > 0) bar.setEndTreatment(4, 0, Vector3(0, 1, 0));
        l.readIntOrThrow(startHook);
        if (startHook > 0) bar.setStartTreatment(4, 0, Vector3(0, 1, 0));
    }
    if (v >= 112 && v <= 173) {
        int32_t ignored;
        l.readIntOrThrow(ignored);
    }
    loadMultiLineRecordFirstForm(lines, l, v, RecordMergeContext{});
    tidyReadLines(lines, v);
    if (!readOlderLayoutFields(bar, l, v)) return false;
    if (v >= 213) l.readIntOrThrow(bar.kindFlag);
    if (v >= 338) {
        readVector(l, bar.startBend);
        readVector(l, bar.endBend);
    }
    if (v >= 340) l.readFloatOrThrow(bar.bendFactor);
    if (v >= 342) l.readBoolOrThrow(bar.axisSet);
    if (v >= 347) {
        for (int i = 0; i < 2; ++i) {
            std::shared_ptr<AnchorPlate>& plate = i == 0 ? bar.editStartPlate() : bar.editEndPlate();
            int32_t present;
            l.readIntOrThrow(present);
            if (present != 1) continue;
            if (!plate) {
                plate = makeAnchorPlate();
                // RebarData::attachPlate
                plate->owner = bar.owner;
                std::shared_ptr<RebarData> self;
                if (auto base = bar.weak_from_this().lock()) self = std::static_pointer_cast<RebarData>(base);
                plate->setBar(self);
            }
            plate->load(l, v);
        }
    }
    if (v >= 393) l.readFloatOrThrow(bar.startPlateRadius).readFloatOrThrow(bar.endPlateRadius);
    bar.rebuildWithHooks(v < 347);
    return true;
}

}  // namespace zel
