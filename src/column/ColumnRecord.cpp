// The column record at every file version, the copy through it, and the text of the built-in
// items kept by undo.
#include <cmath>

#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "rebar/AnchorPlate.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "vorn/core/Quaternion.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

using S = ColumnBarSlot;

// Record order of the sections before and after the old anchor-plate section.
constexpr S kSectionsBeforePlates[] = {S::VerticalCornerBars, S::VerticalBSideBars, S::VerticalHSideBars, S::Hoops,
                                       S::AddedHoops,         S::AirOutlets,        S::LiftingRings};
// Their sections follow the anchor-plate section, and the loader looks for them only from version
// 325 on.
constexpr S kInsertSections[] = {S::HoldingParts, S::Mj2Parts, S::Mj3Parts};
constexpr S kVerticalSlots[] = {S::VerticalCornerBars, S::VerticalBSideBars, S::VerticalHSideBars};
// Groups whose plain bars of old records become bars of kind 0x200000.
constexpr S kMigratedSlots[] = {S::Hoops,        S::AddedHoops, S::AirOutlets, S::LiftingRings,
                                S::HoldingParts, S::Mj2Parts,   S::Mj3Parts};

// Writes the tag, then 1 or 0 for presence, then the group itself. An empty slot still writes its
// tag and a 0, because loadChildSlot reads both for each slot and would otherwise take the next
// section for this one.
void writeSection(ArchiveWriter& w, const char* tag, const RebarBatch* group)
{
    w.writeString(tag);
    w.writeInt(group ? 1 : 0);
    if (group)
        group->save(w);
}

// A varint of old records that is read and dropped; at the end of the data or when longer
// than six bytes the position stays where it was.
void skipInt(Loader& l)
{
    int32_t ignored = 0;
    l.readInt(ignored);
}

// Unlike skipInt, this throws when the data runs out.
void skipFloatWords(Loader& l, int count)
{
    for (int k = 0; k < count; ++k) {
        float ignored = 0;
        l.readFloatOrThrow(ignored);
    }
}

}  // namespace

// ---- Save ----------------------------------------------------------------------------------------

void Column2::save(ArchiveWriter& w) const
{
    SimpleMesh::save(w);
    for (S slot : kSectionsBeforePlates)
        writeSection(w, columnBarSlotInfo(slot).tag, barSlot(slot));
    // The plate section is always written as absent. It must keep its place, since load reads a
    // tag and a presence number here before it goes on to the inserts.
    w.writeString("[ap]");
    w.writeInt(0);
    for (S slot : kInsertSections)
        writeSection(w, columnBarSlotInfo(slot).tag, barSlot(slot));
    writeSection(w, columnBarSlotInfo(S::VerticalAddedBars).tag, verticalAddedBars);
    w.writeInt(hoopShapeCount);
    w.writeInt(sleeveZoneHoopShapeCount);
    setting->save(w);
    // The type code goes ahead of each item because readBuiltInEntries has to know the kind before
    // it can choose the object that loads the rest.
    w.writeVarint(int64_t(builtIns.size()));
    for (const auto& item : builtIns) {
        w.writeInt(item->typeCode);
        item->save(w);
    }
}

// ---- Load ----------------------------------------------------------------------------------------

void Column2::loadChildSlot(ColumnBarSlot slot, Loader& l, int32_t v)
{
    // The tag is read and dropped without a comparison, so only the order of the calls ties a
    // section to its slot. A change of order here has to be matched in save.
    if (v >= 335) {
        std::string tag;
        l.readStringOrThrow(tag);
    }
    int32_t present = 0;
    l.readIntOrThrow(present);
    if (present == 0) {
        // The record has no group here: a group made since (a reload by undo into a column that
        // regenerated after its state was kept) leaves, so that the column is the record again.
        if (RebarBatch* group = barSlot(slot))
            removeChild(group, false);
        barSlot(slot) = nullptr;
        return;
    }
    // The group is emptied first, since on a reload the slot may still hold bars from before.
    RebarBatch* group = ensureRebarBatch(slot, true);
    if (!group->load(l, v))
        throw LoaderError();
}

// The object passed in must really be an AnchorPlateBatch, as the cast is unchecked. An absent
// section leaves it untouched; a present one replaces its plates and bars.
void Column2::loadAnchorPlateSection(BaseObject& plates, Loader& l, int32_t v)
{
    if (v >= 335) {
        std::string tag;
        l.readStringOrThrow(tag);
    }
    int32_t present = 0;
    l.readIntOrThrow(present);
    if (present == 0)
        return;
    auto& batch = static_cast<AnchorPlateBatch&>(plates);
    batch.plates.clear();
    if (batch.rebarBatch)
        batch.rebarBatch->clear();
    batch.markRenderDataDirty();
    if (!batch.load(l, v))
        throw LoaderError();
}

// Gives each live bar an axis on the local y line, from bottomHeight to height: with 0.2 and 3 it
// runs from (0, 0.2, 0) to (0, 3, 0). The bar's mutex is held so that both ends and axisSet change
// together for others that take it.
void Column2::setOldBarEnds(float bottomHeight, float height, RebarBatch* group)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(true)) {
        std::lock_guard lock(bar->mutex);
        bar->axisStart = VORN::Vector3(0, bottomHeight, 0);
        bar->axisEnd = VORN::Vector3(0, height, 0);
        bar->axisSet = true;
    }
}

// Reads the sections in the order save writes them, with version tests for those that came in
// later. Failure is reported by LoaderError, not by a false return, and a column that was partly
// read by then is not put back.
bool Column2::load(Loader& l, int32_t v)
{
    if (v <= 322)
        return loadOld(l, v);
    if (!SimpleMesh::load(l, v))
        throw LoaderError();
    for (S slot : kSectionsBeforePlates)
        loadChildSlot(slot, l, v);

    // This batch is a local of the load and is not added to the column. Reading it moves the
    // loader past the section, and for records below version 346 the vertical bars are relinked to
    // its plates.
    const std::shared_ptr<AnchorPlateBatch> plates = makeAnchorPlateBatch();
    loadAnchorPlateSection(*plates, l, v);
    if (v >= 325)
        for (S slot : kInsertSections)
            loadChildSlot(slot, l, v);
    if (v >= 393) {
        loadChildSlot(S::VerticalAddedBars, l, v);
    } else if (v < 346) {
        for (S slot : kVerticalSlots)
            BendRebarData::relinkAnchorPlates(barSlot(slot), *plates);
    }
    // Runs at every version; bars that already have another kind pass through unchanged.
    for (S slot : kMigratedSlots)
        if (RebarBatch* group = barSlot(slot))
            for (const auto& bar : group->copyRebarList(true))
                if (bar->kindFlag == RebarKind::Plain) {
                    bar->kindFlag = RebarKind::Beam;
                    bar->noteChanged();
                }
    if (v < 342)
        for (S slot : kVerticalSlots)
            setOldBarEnds(setting->mOnsiteHeight_Bottom, thickness, barSlot(slot));

    l.readIntOrThrow(hoopShapeCount);
    l.readIntOrThrow(sleeveZoneHoopShapeCount);
    // Has to come before the air outlet is recovered: that step reads the bottom height from the
    // setting and writes two values back into it.
    setting->load(l, v);
    recoverAirOutletFromBars();

    // Comes before the version tests below, which raise again the steps that an older record
    // needs; set later, it would wipe their requests.
    setSixFlags(0);
    if (v <= 330) {
        // Version 330 itself skips this and gets only the turn of the face masks.
        if (v < 330 && setting->mAutoOnsiteHeight_Top)
            verticalBarsDirty = barEndPartsDirty = hoopsDirty = ringsDirty = embeddedPartsDirty = 1;
        turnFaceMasksForSquarePlan();
    }
    if (v <= 354)
        ringsDirty = 1;
    // The built-in items stand last in the record, so for versions below 430 reading ends with the
    // setting.
    if (v >= 430) {
        readBuiltInEntries(l, v);
        embeddedPartsDirty = 1;
    }
    if (liftingRings)
        liftingRings->buildRingsReadWithoutLines();
    markRenderDataDirty();
    labelDirty = 1;
    return true;
}

void Column2::recoverAirOutletFromBars()
{
    // The pipe rises from the bottom key and runs out at its height above the joint: its
    // radius and highest point give back the two values the record does not hold.
    if (!airOutlets)
        return;
    for (const auto& bar : airOutlets->copyRebarList(true)) {
        std::lock_guard lock(bar->mutex);
        float top = -1e30f;
        for (const SingleLine& line : bar->shape.lines)
            for (const auto& vertex : line.vertices)
                top = std::max(top, vertex.y);
        // With a highest point of 2.9 and a bottom height of 0.2, the recovered outlet height is
        // 2.7.
        const float height = top - setting->mOnsiteHeight_Bottom;
        // A top still near -1e30 means that the bar had no vertices. Such a bar, or one without a
        // positive radius or a finite positive height, is passed over, and the first bar that
        // qualifies settles both values.
        if (top < -1e29f || !(bar->radius > 0) || !std::isfinite(height) || height <= 0)
            continue;
        setting->mAirOutletRadius = bar->radius;
        setting->mAirOutletHeight = height;
        return;
    }
}

// Rewrites the face masks of the setting so that each bit names the face it points to after the
// column's rotation. Only a square plan that is actually turned is treated; without an outline or
// points nothing changes.
void Column2::turnFaceMasksForSquarePlan()
{
    std::vector<VORN::Vector3> points;
    {
        // The points are copied under the lock so that the remaining work can run without it.
        std::lock_guard guard(lock);
        if (!outline || outline->lines.empty())
            return;
        for (const auto& vertex : outline->lines.front().vertices)
            points.emplace_back(vertex.x, vertex.y, vertex.z);
    }
    if (points.empty())
        return;
    float minX = points[0].x, maxX = minX, minZ = points[0].z, maxZ = minZ;
    for (const auto& p : points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    // Sides that differ by up to 0.0005 count as equal: 0.6 by 0.6004 is square, 0.6 by 0.601 is
    // not.
    if (std::fabs((maxX - minX) - (maxZ - minZ)) > 0.0005f)
        return;
    const VORN::Quaternion q = getOrientation();
    // A local x axis within about 2.5 degrees of its unturned direction counts as not turned, and
    // the masks stay.
    if ((q * VORN::Vector3::UNIT_X).dotProduct(VORN::Vector3::UNIT_X) >= 0.999f)
        return;
    const VORN::Vector3 directions[4] = {VORN::Vector3(-1, 0, 0), VORN::Vector3(0, 0, 1), VORN::Vector3(1, 0, 0),
                                         VORN::Vector3(0, 0, -1)};
    // Bit i belongs to directions[i]: 1 is -x, 2 is +z, 4 is +x and 8 is -z. A quarter turn that
    // takes -x to +z also takes +z to +x, so a mask of 3 becomes 6.
    const int32_t bits[4] = {1, 2, 4, 8};
    int32_t turned[4];
    bool offRightAngle = false;
    for (int i = 0; i < 4; ++i) {
        const VORN::Vector3 r = q * directions[i];
        // The nearest face: a turn off the right angles still maps every face somewhere.
        int best = 0;
        float bestDot = -2;
        for (int j = 0; j < 4; ++j) {
            const float d = r.dotProduct(directions[j]);
            if (d > bestDot)
                bestDot = d, best = j;
        }
        offRightAngle = offRightAngle || bestDot <= 0.999f;
        turned[i] = bits[best];
    }
    if (offRightAngle)
        consolePrint("柱 " + escapeConsoleMarkup(getName()) + " 的转角不是直角的倍数，其朝向面已按最近的面调整", kConsoleHint);
    // Bits above the low four are kept. The result is built in a separate value while the tests
    // read the old field, so a bit that was just turned is not turned a second time. With the
    // quarter turn above, 0x13 becomes 0x16.
    auto turn = [&](int32_t& field) {
        int32_t value = field & ~0xF;
        for (int i = 0; i < 4; ++i)
            if (field & bits[i])
                value |= turned[i];
        if (value != field)
            field = value;
    };
    ColumnSetting2& s = *setting;
    for (int32_t* field : {&s.mAirOutletDir, &s.mGrountHoleDirMsk, &s.mTopRbExtendDirMsk, &s.mMJ_HoldingMsk,
                           &s.mMJ_MJ2Msk, &s.mMJ_MJ3Msk})
        turn(*field);
    verticalBarsDirty = barEndPartsDirty = hoopsDirty = ringsDirty = embeddedPartsDirty = 1;
}

void Column2::readBuiltInEntries(Loader& l, int32_t v)
{
    int32_t count = 0;
    // An entry holds at least its kind and a name, two floats and two ints.
    l.readCountOrThrow(count, 6);
    // Every present item is first marked as removed, and only those reused below are taken back.
    // With three items and a record of two matching ones, the third leaves the list still marked,
    // for anyone else who holds it.
    for (const auto& item : builtIns)
        if (item)
            item->removed = 1;
    // Growing the list adds null entries, which the loop fills with new items.
    builtIns.resize(size_t(count));
    for (auto& item : builtIns) {
        int32_t kind = 0;
        l.readIntOrThrow(kind);
        // An item of the same kind at the same position is loaded in place, so pointers to it stay
        // valid across an undo.
        if (item && item->typeCode == kind) {
            item->removed = 0;
        } else if (kind == kCableBoxKind) {
            item = makeCableBox(0, 0, 1);
        } else {
            // Only cable boxes are built into columns: anything else is a damaged record.
            throw LoaderError();
        }
        item->load(l, v);
    }
}

// Walks through the whole record of versions up to 322 but keeps only the base mesh. Bars and
// plates are loaded into temporary batches and other values are dropped, which still brings the
// loader to the end of the column's data.
bool Column2::loadOld(Loader& l, int32_t v)
{
    if (!SimpleMesh::load(l, v))
        throw LoaderError();
    int32_t count = 0;
    if (v >= 188) {
        // The second argument matches the values in one entry: two varints and six floats make 8.
        // The counts of 6 and 7 further down follow the same rule.
        l.readCountOrThrow(count, 8);
        for (int32_t i = 0; i < count; ++i) {
            skipInt(l);
            skipInt(l);
            skipFloatWords(l, 6);
        }
        l.readCountOrThrow(count, 6);
        for (int32_t i = 0; i < count; ++i)
            for (int k = 0; k < 6; ++k)
                skipInt(l);
        const int skipped = v >= 229 ? 35 : 32;
        for (int k = 0; k < skipped; ++k)
            skipInt(l);
        const std::shared_ptr<RebarBatch> bars = makeObject<RebarBatch>();
        const int barSections = v < 216 ? 5 : 4;
        for (int k = 0; k < barSections; ++k) {
            int32_t present = 0;
            l.readIntOrThrow(present);
            if (present != 0) {
                // One batch serves all the sections in turn, so it is emptied before each load.
                bars->clear();
                if (!bars->load(l, v))
                    throw LoaderError();
            }
        }
        const std::shared_ptr<AnchorPlateBatch> plates = makeAnchorPlateBatch();
        for (int k = 0; k < 2; ++k) {
            int32_t present = 0;
            l.readIntOrThrow(present);
            if (present != 0) {
                plates->plates.clear();
                if (!plates->load(l, v))
                    throw LoaderError();
            }
        }
        for (int k = 0; k < 7; ++k) {
            int32_t ignored = 0;
            l.readIntOrThrow(ignored);
        }
        if (v >= 217) {
            std::string ignored;
            l.readStringOrThrow(ignored);
        }
    }
    if (v >= 233) {
        l.readCountOrThrow(count, 7);
        for (int32_t i = 0; i < count; ++i) {
            skipFloatWords(l, 6);
            skipInt(l);
        }
    }
    if (v >= 237) {
        l.readCountOrThrow(count, 7);
        for (int32_t i = 0; i < count; ++i) {
            skipFloatWords(l, 6);
            std::string ignored;
            l.readStringOrThrow(ignored);
        }
    }
    setDetailFlag(false);
    return true;
}

// ---- Copy and built-in text -----------------------------------------------------------------------

void Column2::copyFrom(BaseObject& source) { copyByRecord(source); }

// Entries have the same form as in save, with the archive version in front, so that
// setBuiltInsText can hand them to readBuiltInEntries.
std::string Column2::builtInsText() const
{
    ArchiveWriter w;  // starts with the varint 0
    w.writeInt(kArchiveVersion);
    w.writeVarint(int64_t(builtIns.size()));
    for (const auto& item : builtIns) {
        w.writeInt(item->typeCode);
        item->save(w);
    }
    return w.takeBytes();
}

void Column2::setBuiltInsText(const std::string& text)
{
    Loader l(text);
    if (l.atEnd())
        throw LoaderError();
    int32_t version = 0;
    l.readIntOrThrow(version);
    // Accepts 323, the first version that load does not pass to loadOld, up to the current one.
    if (version < 323 || version > kArchiveVersion)
        throw LoaderError();
    readBuiltInEntries(l, version);
    // Links are resolved against the complete list, so this has to wait until every entry has been
    // read.
    for (const auto& item : builtIns)
        item->resolveLinks(builtIns);
    // Reading the entries does not raise this flag; each caller does so itself.
    embeddedPartsDirty = 1;
}

}  // namespace zel
