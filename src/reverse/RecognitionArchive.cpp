// Archive forms of the recognition records: the result record attached to model objects and
// held by every sheet, its component, bar-row, formula and embedded-part records, and the
// self-contained row and formula blobs. Every field is written unconditionally in the current
// format; readers follow the file version and raise LoaderError on short or broken bytes.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <tuple>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "reverse/TabPhaseResoult.h"

namespace zel {

namespace {

// Written at the head of both blobs and compared with the thresholds in loadBarRow and
// loadFormula. The savers write the full current layout, so a number below 511 here would make the
// loaders skip fields that are in the bytes.
constexpr int32_t kBlobVersion = 516;

// Minimum bytes of one record in the stream, so that no count asks for more than the bytes left.
constexpr size_t kMinPlateBytes = 15;
// A lower bound is enough: the oldest row layout already has 18 fields (two integers, four
// strings, five floats, the count and two sketches of three fields), so 16 refuses no valid list.
constexpr size_t kMinBarRowBytes = 16;
constexpr size_t kMinEmbedBytes = 5;

// Stored 3 becomes 300. Stored 50000000 gives 5000000000, which wraps to 705032704.
int32_t scaledMultiplier(int32_t stored)
{
    // Older files kept plain multipliers; wrap like the 32-bit product would, never overflow.
    return static_cast<int32_t>(static_cast<uint32_t>(stored) * 100u);
}

// Records already in the list are reused rather than replaced, so other holders of the same
// pointer see the loaded values. Surplus entries are dropped and new null slots filled, which lets
// the callers dereference every entry.
template <class T, class Make>
void sizeList(std::vector<std::shared_ptr<T>>& list, int32_t count, Make make)
{
    // The count must not be negative, since the cast would turn it into a huge size. The callers
    // pass counts that readCountOrThrow has accepted.
    list.resize(size_t(count));
    for (auto& entry : list)
        if (!entry)
            entry = make();
}

// Entries are dereferenced without a test, so the list must hold no null pointer.
void saveEmbeds(ArchiveWriter& w, const std::vector<std::shared_ptr<embedInfo>>& list)
{
    w.writeInt(int64_t(list.size()));
    for (const auto& e : list)
        e->save(w);
}

// If a record throws halfway, the list already has its new size and the records before it are
// filled; nothing is rolled back.
void loadEmbeds(Loader& l, int32_t version, std::vector<std::shared_ptr<embedInfo>>& list)
{
    int32_t n = 0;
    l.readCountOrThrow(n, kMinEmbedBytes);
    sizeList(list, n, [] { return std::make_shared<embedInfo>(); });
    for (auto& e : list)
        e->load(l, version);
}

// Rows inside a result are written in the full form, with their snapshot. loadRows has to pass the
// same flag, because the bytes do not say which form they have.
void saveRows(ArchiveWriter& w, const std::vector<std::shared_ptr<rebarInfo>>& list)
{
    w.writeInt(int64_t(list.size()));
    for (const auto& row : list)
        saveBarRow(w, *row, true);
}

void loadRows(Loader& l, int32_t version, std::vector<std::shared_ptr<rebarInfo>>& list)
{
    int32_t n = 0;
    l.readCountOrThrow(n, kMinBarRowBytes);
    sizeList(list, n, [] { return std::make_shared<rebarInfo>(); });
    for (auto& row : list)
        loadBarRow(l, version, *row, true);
}

}  // namespace

// --- component record ----------------------------------------------------------------------------

void PlateInfo::save(ArchiveWriter& w) const
{
    w.writeInt(concreteGrade);
    w.writeString(number);
    w.writeInt(totalCount);
    w.writeInt(countPerFloor);
    w.writeInt(floorCount);
    w.writeString(floorText);
    w.writeString(elevationText);
    for (float f : {thickness, castThickness, length, width, weight, totalWeight, volume, totalVolume})
        w.writeFloat(f);
    // The name list and the remark stand last because files before 515 end after the eight floats,
    // and load stops there for them.
    w.writeInt(int64_t(numbers.size()));
    for (const std::string& n : numbers)
        w.writeString(n);
    w.writeString(remark);
}

// Fields that the file version lacks are left as they were. A reused record therefore keeps its
// earlier numbers and remark when an older file is loaded into it.
void PlateInfo::load(Loader& l, int32_t version)
{
    l.readIntOrThrow(concreteGrade).readStringOrThrow(number);
    l.readIntOrThrow(totalCount).readIntOrThrow(countPerFloor).readIntOrThrow(floorCount);
    l.readStringOrThrow(floorText).readStringOrThrow(elevationText);
    for (float* f : {&thickness, &castThickness, &length, &width, &weight, &totalWeight, &volume, &totalVolume})
        l.readFloatOrThrow(*f);
    if (version >= 515) {
        int32_t n = 0;
        l.readCountOrThrow(n, 1);
        numbers.resize(size_t(n));
        for (std::string& text : numbers)
            l.readStringOrThrow(text);
        l.readStringOrThrow(remark);
    }
}

// --- embedded-part record -------------------------------------------------------------------------

void embedInfo::save(ArchiveWriter& w) const
{
    w.writeInt(kind);
    w.writeString(name);
    w.writeString(spec);
    w.writeString(remark);
    w.writeInt(count);
}

// The layout is the same for each version, so the number is accepted but not used.
void embedInfo::load(Loader& l, int32_t /*version*/)
{
    l.readIntOrThrow(kind).readStringOrThrow(name).readStringOrThrow(spec).readStringOrThrow(remark);
    l.readIntOrThrow(count);
}

// --- formula record -------------------------------------------------------------------------------

void saveFormula(ArchiveWriter& w, const rebarRebuildInfo& f, bool longForm)
{
    w.writeInt(f.kind);
    w.writeString(f.name);
    w.writeFloat(f.multiD);
    w.writeInt(f.additionalLength);
    w.writeInt(int64_t(f.shapeCodes.size()));
    for (int32_t code : f.shapeCodes)
        w.writeInt(code);
    w.writeInt(int64_t(f.segments.size()));
    // A segment of length 300 and multiplier 150 is written as 300, 150 in the long form and as
    // 150 alone in the short form. The form is not recorded, so the reader must be given the same
    // flag.
    for (const auto& s : f.segments) {
        if (longForm)
            w.writeInt(s.lengthMm);
        w.writeInt(s.multiplierX100);
    }
    w.writeInt(f.diameterMm);
}

void loadFormula(Loader& l, int32_t version, rebarRebuildInfo& f, bool longForm)
{
    l.readIntOrThrow(f.kind).readStringOrThrow(f.name).readFloatOrThrow(f.multiD).readIntOrThrow(f.additionalLength);
    int32_t n = 0;
    l.readCountOrThrow(n, 1);
    f.shapeCodes.resize(size_t(n));
    for (int32_t& code : f.shapeCodes)
        l.readIntOrThrow(code);
    // The minimum size follows the form: two integers for each segment in the long one, one in the
    // short.
    l.readCountOrThrow(n, longForm ? 2 : 1);
    f.segments.resize(size_t(n));
    for (auto& s : f.segments) {
        if (longForm)
            l.readIntOrThrow(s.lengthMm);
        l.readIntOrThrow(s.multiplierX100);
        // Up to version 512 the file holds whole multipliers, while memory holds hundredths: a
        // stored 2 becomes 200 here.
        if (version <= 512)
            s.multiplierX100 = scaledMultiplier(s.multiplierX100);
    }
    // For older files the diameter keeps its previous value; loadBarRow then derives it from the
    // radius of the row.
    if (version >= 511)
        l.readIntOrThrow(f.diameterMm);
}

// --- bar-row record -------------------------------------------------------------------------------

void saveBarRow(ArchiveWriter& w, const rebarInfo& r, bool fullForm)
{
    w.writeInt(r.kind);
    w.writeInt(r.grade);
    for (const std::string* text : {&r.mark, &r.name, &r.remark, &r.specText})
        w.writeString(*text);
    for (float f : {r.radius, r.unitLength, r.totalLength, r.unitWeight, r.totalWeight})
        w.writeFloat(f);
    w.writeInt(r.count);
    w.writeString(r.sketchPng);
    w.writeFloat(r.sketchWidth);
    w.writeFloat(r.sketchHeight);
    w.writeString(r.sketch2Png);
    w.writeFloat(r.sketch2Width);
    w.writeFloat(r.sketch2Height);
    w.writeInt(r.trussType);
    w.writeString(r.trussSpec);
    w.writeInt(r.groupNo);
    w.writeFloat(r.radius2);
    w.writeInt(r.lengthSource);
    // rowSnapshotBlob passes false, so a snapshot does not carry an earlier snapshot inside
    // itself.
    if (fullForm)
        w.writeString(r.snapshot);
    w.writeFloat(r.savedRadius);
    w.writeFloat(r.savedLength);
    w.writeFloat(r.savedUnitWeight);
    // This mark tells the reader whether formula bytes follow, since the formula is optional.
    w.writeInt(r.rebuild ? 1 : 0);
    if (r.rebuild)
        saveFormula(w, *r.rebuild, true);
    w.writeInt(r.serial);
}

void loadBarRow(Loader& l, int32_t version, rebarInfo& r, bool fullForm)
{
    // The version tests below stand in writing order with rising thresholds, so an older row
    // simply ends sooner. A new field belongs after the serial with a higher threshold, and
    // kBlobVersion has to rise with it.
    l.readIntOrThrow(r.kind).readIntOrThrow(r.grade);
    for (std::string* text : {&r.mark, &r.name, &r.remark, &r.specText})
        l.readStringOrThrow(*text);
    for (float* f : {&r.radius, &r.unitLength, &r.totalLength, &r.unitWeight, &r.totalWeight})
        l.readFloatOrThrow(*f);
    l.readIntOrThrow(r.count);
    for (auto [png, w, h] : {std::tuple{&r.sketchPng, &r.sketchWidth, &r.sketchHeight},
                             std::tuple{&r.sketch2Png, &r.sketch2Width, &r.sketch2Height}}) {
        // The picture goes through a local string, so the row keeps its old one if the read
        // throws.
        std::string bytes;
        l.readStringOrThrow(bytes);
        *png = std::move(bytes);
        l.readFloatOrThrow(*w).readFloatOrThrow(*h);
    }
    if (version >= 386)
        l.readIntOrThrow(r.trussType).readStringOrThrow(r.trussSpec);
    if (version >= 400)
        l.readIntOrThrow(r.groupNo);
    if (version >= 408)
        l.readFloatOrThrow(r.radius2);
    if (version >= 474) {
        l.readIntOrThrow(r.lengthSource);
        if (fullForm)
            l.readStringOrThrow(r.snapshot);
    }
    if (version >= 509) {
        l.readFloatOrThrow(r.savedRadius).readFloatOrThrow(r.savedLength).readFloatOrThrow(r.savedUnitWeight);
        int32_t present = 0;
        l.readIntOrThrow(present);
        // Only 1 counts as present. Any other value drops the formula of the row and reads no
        // formula bytes.
        if (present == 1) {
            if (!r.rebuild)
                r.rebuild = std::make_shared<rebarRebuildInfo>();
            loadFormula(l, version, *r.rebuild, true);
            // These files kept no diameter with the formula: it follows the row's radius.
            if (version <= 510) {
                // A radius of 0.004 gives 8. Values that are not finite or reach 2e9 in size give
                // 0, because they would not convert to a 32-bit integer.
                const float d = r.radius * 2000.0f;
                r.rebuild->diameterMm = std::isfinite(d) && std::fabs(d) < 2e9f ? int32_t(std::lround(d)) : 0;
            }
        } else {
            r.rebuild.reset();
        }
    }
    if (version >= 510)
        l.readIntOrThrow(r.serial);
}

// --- recognition-result record --------------------------------------------------------------------

void TabPhaseResoult::save(ArchiveWriter& w) const
{
    w.writeInt(componentType);
    // The layout has no mark for an absent component, so a default one is written to keep the
    // following fields in place. After loading, the pointer is therefore set.
    if (plate)
        plate->save(w);
    else
        PlateInfo().save(w);
    w.writeInt(int64_t(morePlates.size()));
    for (const auto& p : morePlates)
        p->save(w);
    // The lists carry no tags; only their order tells bar rows from trusses and the three part
    // lists from each other, so load must read them in this order.
    saveRows(w, rebars);
    saveRows(w, trusses);
    saveEmbeds(w, embeds1);
    saveEmbeds(w, embeds2);
    saveEmbeds(w, embeds3);
}

void TabPhaseResoult::load(Loader& l, int32_t version)
{
    l.readIntOrThrow(componentType);
    if (!plate)
        plate = makePlateInfo();
    plate->load(l, version);
    // Older files have no further components, and the list then keeps what it held before.
    if (version >= 515) {
        int32_t n = 0;
        l.readCountOrThrow(n, kMinPlateBytes);
        sizeList(morePlates, n, makePlateInfo);
        for (auto& p : morePlates)
            p->load(l, version);
    }
    loadRows(l, version, rebars);
    loadRows(l, version, trusses);
    loadEmbeds(l, version, embeds1);
    loadEmbeds(l, version, embeds2);
    loadEmbeds(l, version, embeds3);
}

// --- blobs ----------------------------------------------------------------------------------------

std::string rowSnapshotBlob(const rebarInfo& row)
{
    ArchiveWriter w;  // begins with the flag 0
    w.writeVarint(kBlobVersion);
    saveBarRow(w, row, false);
    return w.takeBytes();
}

void loadRowSnapshotBlob(const std::string& bytes, rebarInfo& row)
{
    Loader l(bytes);
    int64_t version = 0;
    l.readInt64OrThrow(version);
    // Clamping keeps an oversized number from passing as a valid one: 4294967812 cut to 32 bits
    // would read as 516, but here it becomes 2147483647.
    version = std::clamp<int64_t>(version, INT32_MIN, INT32_MAX);
    loadBarRow(l, int32_t(version), row, false);
}

std::string formulaBlob(const rebarRebuildInfo& formula)
{
    ArchiveWriter w;
    w.writeVarint(kBlobVersion);
    // The short form leaves out the segment lengths, so a round trip through this blob does not
    // bring them back.
    saveFormula(w, formula, false);
    return w.takeBytes();
}

void loadFormulaBlob(const std::string& bytes, rebarRebuildInfo& formula)
{
    Loader l(bytes);
    int64_t version = 0;
    l.readInt64OrThrow(version);
    version = std::clamp<int64_t>(version, INT32_MIN, INT32_MAX);
    // Segments already in the formula keep their lengths, as the short form reads only
    // multipliers.
    loadFormula(l, int32_t(version), formula, false);
}

}  // namespace zel
