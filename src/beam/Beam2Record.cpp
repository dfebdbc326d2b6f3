// The beam's record: its own fields after the common record, the settings block, the stored bar
// groups, built-in items, breaks, the ring-layout flag and the installation order; and the
// built-in list as a text of its own for undo.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarKinds.h"
#include "render/overlay/TextBatch.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

constexpr BeamBarSlot kStoredSlots[kBeamStoredSlotCount] = {
    BeamBarSlot::BottomBars,   BeamBarSlot::SideBars,     BeamBarSlot::Hoops,
    BeamBarSlot::AdditionalHoops, BeamBarSlot::ShroudWires, BeamBarSlot::ErectionBars,
    BeamBarSlot::AdditionalErectionBars, BeamBarSlot::LiftingRings, BeamBarSlot::HaunchBars,
};

std::shared_ptr<WallBuildIn_base> makeBeamBuiltIn()
{
    return std::make_shared<WallBuildIn_base>(VORN::Vector2(0, 0), uint8_t(1), std::string());
}

void writeBuiltIns(ArchiveWriter& w, const std::vector<std::shared_ptr<WallBuildIn_base>>& items)
{
    w.writeVarint(int64_t(items.size()));
    for (const auto& item : items)
        item->save(w);
}

// Counts are bounded by the bytes left: an item's record takes at least its name length, two
// floats and the front-face byte.
void readBuiltIns(Loader& l, int32_t version, std::vector<std::shared_ptr<WallBuildIn_base>>& items)
{
    int32_t count = 0;
    l.readCountOrThrow(count, 3);
    items.resize(size_t(count));
    for (auto& item : items) {
        if (!item)
            item = makeBeamBuiltIn();
        if (!item->load(l, version))
            throw LoaderError();
    }
    for (const auto& item : items)
        item->resolveLinks(items);
}

}  // namespace

void Beam2::save(ArchiveWriter& w) const
{
    SimpleMesh::save(w);
    w.writeFloat(length);
    w.writeFloat(width);
    setting->save(w);
    if (!isPrecast())
        return;
    for (BeamBarSlot slot : kStoredSlots) {
        w.writeString(beamBarSlotTag(slot));
        RebarBatch* group = barSlot(slot);
        w.writeInt(int32_t(group ? 1 : 0));
        if (group)
            group->save(w);
    }
    writeBuiltIns(w, builtIns);
    w.writeVarint(int64_t(breaks.size()));
    for (const BeamBreak& b : breaks) {
        w.writeFloat(b.x);
        w.writeFloat(b.depth);
        w.writeFloat(b.width);
        w.writeVarint(int64_t(b.values.size()));
        for (uint32_t value : b.values)
            w.writeVarint(int64_t(int32_t(value)));
    }
    w.writeBool(manualRingLayout);
    for (int32_t value : installOrder)
        w.writeInt(value);
}

bool Beam2::load(Loader& l, int32_t v)
{
    if (!SimpleMesh::load(l, v))
        throw LoaderError();
    if (v < 328) {
        setDetailFlag(0);
        return true;
    }
    l.readFloatOrThrow(length).readFloatOrThrow(width);
    if (v >= 332)
        setting->load(l, v);
    if (!isPrecast() && v >= 342) {
        for (int k = 0; k < 8; ++k)
            if (RebarBatch* group = barSlots[size_t(k)])
                group->clear();
        labelSet.reset();
        dimensionBatches = {};
        return true;
    }
    if (v < 335) {
        markAllStepsDirty();
    } else {
        // Each stored group is made here when the beam has none in its slot yet.
        size_t missing = 0;
        for (BeamBarSlot slot : kStoredSlots)
            missing += barSlot(slot) ? 0 : 1;
        {
            std::lock_guard<VORN::LightweightMutex> lock(childLock);
            children.reserve(children.size() + missing);
        }
        for (int k = 0; k < 8; ++k)
            loadBarBatch(kStoredSlots[k], l, v);
        if (v >= 390)
            loadBarBatch(BeamBarSlot::HaunchBars, l, v);
        if (v <= 345) {
            std::string tag;
            l.readStringOrThrow(tag);
            int32_t present = 0;
            l.readIntOrThrow(present);
            if (present) {
                const std::shared_ptr<AnchorPlateBatch> plates = makeAnchorPlateBatch();
                if (!plates->load(l, v))
                    throw LoaderError();
                for (RebarBatch* group : {bottomBars, sideBars})
                    BendRebarData::relinkAnchorPlates(group, *plates);
            }
        }
        dirtyBottomBars = dirtySideBars = dirtySideBarBreaks = dirtyHoops = dirtyShroud = dirtyRings = 0;
        dirtyErectionBars = dirtyAdditionalErectionBars = dirtyHaunchBars = 0;
        dirtySpecialEnds = dirtyBuiltIns = 1;
        if (v >= 355)
            readBuiltIns(l, v, builtIns);
        if (v >= 420) {
            int32_t count = 0;
            l.readCountOrThrow(count, 4);
            breaks.resize(size_t(count));
            for (BeamBreak& b : breaks) {
                l.readFloatOrThrow(b.x).readFloatOrThrow(b.depth).readFloatOrThrow(b.width);
                int32_t values = 0;
                l.readCountOrThrow(values, 1);
                b.values.resize(size_t(values));
                for (uint32_t& value : b.values) {
                    int32_t bits = 0;
                    l.readIntOrThrow(bits);
                    value = uint32_t(bits);
                }
            }
            // A break whose place is not a number goes after all others: compared by x alone it
            // would be equal to every break, which is no order, and each reading would shuffle
            // the list another way.
            std::stable_sort(breaks.begin(), breaks.end(), [](const BeamBreak& a, const BeamBreak& b) {
                if (std::isnan(a.x))
                    return false;
                return std::isnan(b.x) || a.x < b.x;
            });
        }
        if (v >= 432) {
            bool manual = false;
            l.readBoolOrThrow(manual);
            manualRingLayout = manual;
        }
        if (v >= 459)
            for (int32_t& value : installOrder)
                l.readIntOrThrow(value);
        if (liftingRings)
            liftingRings->buildRingsReadWithoutLines();
    }
    markRenderDataDirty();
    labelDirty = 1;
    dirtyDimensions = 1;
    return true;
}

std::string Beam2::builtInsToText() const
{
    ArchiveWriter w;  // starts with the varint 0
    w.writeInt(kArchiveVersion);
    writeBuiltIns(w, builtIns);
    return w.takeBytes();
}

void Beam2::builtInsFromText(const std::string& text)
{
    Loader l(text);
    int32_t version = 0;
    l.readIntOrThrow(version);
    if (version < 355 || version > kArchiveVersion)
        throw LoaderError();
    readBuiltIns(l, version, builtIns);
    dirtyBuiltIns = 1;
    dirtyDimensions = 1;
}

}  // namespace zel
