/*
 * Keeps a group of anchor plates, draws them as one set of buffers and stores them in the archive.
 * Beside the plate list it holds one child bar group, with two plain bars wanted for each live
 * plate. Removed plates stay in the list, and drawing, saving and bar counting go through
 * copyPlateList, which leaves them out. The update methods act on dirty flags, and load ends by
 * marking the render data dirty so that the new plates get drawn.
 */
#include "rebar/AnchorPlateBatch.h"

#include <algorithm>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

std::shared_ptr<AnchorPlateBatch> makeAnchorPlateBatch()
{
    auto batch = makeObject<AnchorPlateBatch>();
    // A query root: picking one of its plates answers with the batch's own query flags.
    batch->baseQueryMask |= 0x80000000u;
    return batch;
}

AnchorPlateBatch::AnchorPlateBatch()
{
    layerIndex = 9;
    displayMode = 1;  // bar materials
}

// The group is kept alive by the child list alone, since rebarBatch is a plain pointer to it.
// Taking the child out without clearing that pointer would leave it dangling.
RebarBatch& AnchorPlateBatch::ensureBarGroup()
{
    if (!rebarBatch) {
        auto group = makeObject<RebarBatch>();
        addChild(group);
        rebarBatch = group.get();
    }
    return *rebarBatch;
}

void AnchorPlateBatch::setLayerIndex(int value)
{
    const int clamped = std::clamp(value, 0, 29);
    // Must be read before ensureBarGroup makes the group. A group made in this call was not yet a
    // child when the base class set the layer, so it is given the layer separately. A value of 35
    // is stored as 29.
    const bool created = rebarBatch == nullptr;
    BaseObject::setLayerIndex(clamped);
    layerIndex = clamped;
    RebarBatch& group = ensureBarGroup();
    if (created) group.setLayerIndex(clamped);
}

std::shared_ptr<AnchorPlate> AnchorPlateBatch::addAnchorPlate()
{
    auto plate = makeAnchorPlate();
    plates.push_back(plate);
    RebarBatch& group = ensureBarGroup();
    group.addRebar(RebarKind::Plain);
    group.addRebar(RebarKind::Plain);
    return plate;
}

// The list is new but the plates in it are shared, so changes made through it reach the batch's
// own plates.
std::vector<std::shared_ptr<AnchorPlate>> AnchorPlateBatch::copyPlateList() const
{
    std::vector<std::shared_ptr<AnchorPlate>> out;
    for (const auto& plate : plates)
        if (plate && !plate->removed) out.push_back(plate);
    return out;
}

void AnchorPlateBatch::updateCollisionData()
{
    // A removed batch keeps its flag, so the update is still due if it comes back. Clearing the
    // flag before the work means that a mark set during the rebuild is not wiped out.
    if (!dirtyFlags[0] || isRemoved()) return;
    dirtyFlags[0] = 0;
    updateRenderData();
    attachToScene();
}

void AnchorPlateBatch::updateCollisionDataEx()
{
    if (!dirtyFlags[1] || isRemoved()) return;
    dirtyFlags[1] = 0;
    updateRenderDataNow();
    attachToScene();
}

void AnchorPlateBatch::updateRenderData()
{
    if (!dirtyFlags[2]) return;
    dirtyFlags[2] = 0;
    displayBounds = VORN::Aabb::BOX_NULL;
    display.renew();
    plateLineIndex.clear();

    const auto live = copyPlateList();
    size_t n = 0, k = 0;
    for (const auto& plate : live)
        if (const MultiLine* profile = plate->getShapeRecord())
            for (const SingleLine& line : profile->lines) {
                // Counts first so that the buffers are reserved once. A line of m vertices has m -
                // 1 segments of two indices: a sleeve of two lines with two vertices each gives n
                // = 4 and k = 2, so 4 pick indices and 4 end indices.
                n += line.vertices.size();
                k += line.vertices.empty() ? 0 : 1;
            }
    display.runs->reserve(n);
    display.positions->reserve(n);
    display.frames->reserve(n);
    display.segmentIndices->reserve(2 * n);
    display.pickIndices->reserve(2 * n - 2 * k);
    display.endIndices->reserve(2 * k);

    for (const auto& plate : live) {
        const int32_t style = plate->clashEntries.empty() ? kBarStyleBase : kPlateStyleClash;
        const MultiLine* profile = plate->getShapeRecord();
        if (!profile) continue;
        for (const SingleLine& line : profile->lines)
            for (const auto& vertex : line.vertices) display.runs->push_back({vertex.arcValue, style, 1});
        // The key is the plate's first pick index, so it has to be taken before appendPlateProfile
        // adds to that buffer.
        plateLineIndex[int32_t(display.pickIndices->size())] = plate;
        appendPlateProfile(display, plate.get(), maxBarRadius, displayBounds);
    }
}

// Bars are added up to two for each live plate and never taken away: 3 plates with 4 plain bars
// get 2 more, while 3 plates with 8 bars are left alone.
void AnchorPlateBatch::topUpPlateBars()
{
    RebarBatch& group = ensureBarGroup();
    const size_t wanted = 2 * copyPlateList().size();
    size_t live = 0;
    for (const auto& bar : group.copyRebarList(true))
        if (bar->kindFlag == RebarKind::Plain) ++live;
    for (; live < wanted; ++live) group.addRebar(RebarKind::Plain);
}

void AnchorPlateBatch::save(ArchiveWriter& writer) const
{
    BaseObject::save(writer);
    // Count and records come from the same filtered list; counting the full list would promise
    // records that removed plates never write.
    const auto live = copyPlateList();
    writer.writeInt(int32_t(live.size()));
    for (const auto& plate : live) plate->save(writer);
}

bool AnchorPlateBatch::load(Loader& l, int32_t v)
{
    std::vector<std::shared_ptr<AnchorPlate>> working = std::move(plates);
    plates.clear();
    for (auto& plate : working) plate->setRemoved(true);
    // The returns below go through this step, which puts the earlier plates, now marked removed,
    // back in front of those just read.
    auto finish = [&](bool result) {
        working.insert(working.end(), plates.begin(), plates.end());
        plates = std::move(working);
        markRenderDataDirty();
        return result;
    };
    if (v <= 155) return finish(true);
    BaseObject::load(l, v);
    if (v < 238) {
        int32_t marker;
        if (!l.readInt(marker)) return finish(false);
        if (marker == 0) return finish(true);
        if (v < 189) {
            int32_t count;
            l.readCountOrThrow(count, 1);
            for (int32_t i = 0; i < count; ++i) {
                // Records below version 189 are read into a throwaway plate just to move the
                // reader past them.
                AnchorPlate discarded;
                discarded.load(l, v);
            }
        }
    }
    if (v >= 189) {
        int32_t count = 0;
        // An unreadable or negative count is taken as no plates, whereas a count larger than the
        // data runs into the end check below and throws.
        if (!l.readInt(count) || count < 0) count = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (l.atEnd()) throw LoaderError();
            // New plates are read without bars; the bars are topped up once below, so reloading
            // or restoring the group never piles further bars into the child group.
            auto plate = makeAnchorPlate();
            plates.push_back(plate);
            plate->load(l, v);
        }
    }
    if (v >= 190 && v <= 252) ensureBarGroup().readGroupPart(l, v);
    const bool result = finish(true);
    topUpPlateBars();
    return result;
}

}  // namespace zel
