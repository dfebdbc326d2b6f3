// The stair's record (every file version), its copy, and its reverse-model children.
#include <algorithm>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "model/ObjectFactory.h"
#include "stair/LegacyStairBlock.h"
#include "stair/Stair.h"
#include "stair/StairReusePools.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"

namespace zel {

namespace {

// Smallest stored part: a tag of one byte and an object record of a few bytes; only a bound.
constexpr size_t kMinPartBytes = 8;

}  // namespace

// Lists the live reverse models in child order. save takes its count from this list and copyFrom
// pairs models by their index in it, so removed ones must stay out.
std::vector<std::shared_ptr<BaseObject>> Stair::reverseModels() const
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (const auto& c : getChildren())
        if (c && c->getTypeFlag() == kReverseModelTypeFlag && !(c->stateFlags & kRemoved))
            out.push_back(c);
    return out;
}

// Rebuilds the child list as the other children in their present order, followed by the stored
// parts. A stored pointer that matches no child adds nothing.
void Stair::orderPartsAsStored(const std::vector<BaseObject*>& stored)
{
    std::lock_guard<VORN::LightweightMutex> guard(childLock);
    std::vector<std::shared_ptr<BaseObject>> kept, parts;
    for (const std::shared_ptr<BaseObject>& c : children)
        (std::find(stored.begin(), stored.end(), c.get()) == stored.end() ? kept : parts).push_back(c);
    // Walks backwards because the unsorted collectors read the children in reverse: stored A, B, C
    // is appended as C, B, A and is collected as A, B, C again.
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        for (const std::shared_ptr<BaseObject>& c : parts)
            if (c.get() == *it)
                kept.push_back(c);
    children = std::move(kept);
}

// Brings the number of live reverse models to count. With three live and a count of 1, the first
// stays and the other two are flagged removed; a count of 0 removes them all.
void Stair::matchReverseModels(size_t count)
{
    std::vector<std::shared_ptr<BaseObject>> models = reverseModels();
    while (models.size() < count) {
        std::shared_ptr<BaseObject> made = makeObjectByType(kReverseModelTypeFlag);
        // The factory may give nothing; the list then ends up shorter than count, and callers must
        // allow for that.
        if (!made)
            break;
        addChild(made);
        models.push_back(made);
    }
    for (size_t k = count; k < models.size(); ++k)
        models[k]->setRemoved(true, false, false);
}

void Stair::save(ArchiveWriter& w) const
{
    BaseObject::save(w);
    setting.save(w);
    // Unsorted on purpose: this is the order that load hands to orderPartsAsStored, so sorting by
    // flight index here would change the bytes of a stair saved again.
    const std::vector<subStariPlatform*> landings = collectPlatforms(false);
    w.writeInt(int32_t(landings.size()));
    for (const subStariPlatform* l : landings) {
        w.writeString("[pf]");
        l->save(w);
    }
    const std::vector<subStairStair*> flights = collectFlights(false);
    w.writeInt(int32_t(flights.size()));
    for (const subStairStair* f : flights) {
        w.writeString("[st]");
        f->save(w);
    }
    w.writeInt(int32_t(edgeHoles.size()));
    for (const EdgeHole& h : edgeHoles) {
        w.writeFloat(h.minX);
        w.writeFloat(h.maxX);
        w.writeFloat(h.minZ);
        w.writeFloat(h.maxZ);
    }
    const std::vector<std::shared_ptr<BaseObject>> models = reverseModels();
    w.writeInt(int32_t(models.size()));
    for (const auto& m : models) {
        w.writeString("[svr]");
        m->save(w);
    }
}

bool Stair::load(Loader& l, int32_t version)
{
    BaseObject::load(l, version);
    // Declared outside the branches because the flights read further down still take settings from
    // it in versions before 464.
    LegacyStairRecord legacy;
    if (version >= 464) {
        setting.load(l, version);
    } else {
        if (version <= 404)
            readLegacyStairBlock(legacy, l, version);
        else
            readLegacyStairBlock405(legacy, l, version);
        setting = legacyToStairSetting(legacy);
    }
    // Whichever branch filled the setting, it has to point at this stair before it is used.
    setting.owner = this;
    if (setting.clampToEditorRanges())
        consolePrint("楼梯 " + escapeConsoleMarkup(name) + " 的设置超出可编辑范围（梯段数、分块数、踏步数或高度），已按范围调整",
                     kConsoleNotice);

    // Parts the stair already has are offered for reuse. fillPools also restores removed ones, so
    // drainPools has to run before returning, or parts the record does not need would stay live.
    StairReusePools pools;
    fillPools(pools);
    int32_t count = 0;
    l.readCountOrThrow(count, kMinPartBytes);
    std::vector<BaseObject*> stored;
    for (int32_t k = 0; k < count; ++k) {
        std::string tag;
        l.readStringOrThrow(tag);
        std::shared_ptr<subStariPlatform> landing = pools.takeLanding(*this);
        landing->load(l, version);
        stored.push_back(landing.get());
    }
    l.readCountOrThrow(count, kMinPartBytes);
    std::vector<subStairStair*> loaded;
    for (int32_t k = 0; k < count; ++k) {
        std::string tag;
        l.readStringOrThrow(tag);
        std::shared_ptr<subStairStair> f = pools.takeFlight(*this, 0);
        f->load(l, version);
        // Before 405 the whole flight setting comes from the stair's legacy block; from 405 to 463
        // the flight's own record stands except for the two platform thicknesses; from 464 on
        // nothing is replaced.
        if (version < 405) {
            // The old setting may outlive this flight's pointer to it, so its back pointer is
            // cleared, but only when it names this flight and not another holder.
            if (f->ownSetting && f->ownSetting->owner == f.get())
                f->ownSetting->owner = nullptr;
            f->ownSetting = std::make_shared<subStairSetting>(legacyToFlightSetting(legacy));
            f->ownSetting->owner = f.get();
        } else if (version <= 463) {
            f->ownSetting->mEditBoxPlatformDownThickness = legacy.flight.mEditBoxPlatformDownThickness;
            f->ownSetting->mEditBoxPlatformUperThickness = legacy.flight.mEditBoxPlatformUperThickness;
        }
        loaded.push_back(f.get());
        stored.push_back(f.get());
    }
    orderPartsAsStored(stored);
    // Links are applied in a separate pass, once every flight of the record is loaded and in the
    // child list, not while some are still to be read.
    for (subStairStair* f : loaded)
        if (f->settingLink != 0)
            f->setSettingLink(f->settingLink);

    if (version > 356) {
        l.readCountOrThrow(count, 4);
        // Read into a local list first, so a short read throws before edgeHoles is touched.
        std::vector<EdgeHole> holes(static_cast<size_t>(count));
        for (EdgeHole& h : holes) {
            l.readFloatOrThrow(h.minX);
            l.readFloatOrThrow(h.maxX);
            l.readFloatOrThrow(h.minZ);
            l.readFloatOrThrow(h.maxZ);
        }
        edgeHoles = std::move(holes);
    }
    if (version > 388) {
        int32_t models = 0;
        if (!l.readInt(models)) {
            drainPools(pools);
            return false;
        }
        // Reverse models are read with the reverse-modelling records; until then a stair that
        // holds them fails as a whole rather than losing them.
        if (models != 0)
            throw LoaderError();
        matchReverseModels(0);
    }
    // Up to version 298 the landings are numbered here by height: collected at y 3.0 and 1.5 they
    // get indexes 1 and 0. Equal heights keep their collected order, and the child list is not
    // reordered.
    if (version <= 298) {
        std::vector<subStariPlatform*> landings = collectPlatforms(false);
        std::stable_sort(landings.begin(), landings.end(), [](const subStariPlatform* a, const subStariPlatform* b) {
            return a->getPosition().y < b->getPosition().y;
        });
        for (size_t k = 0; k < landings.size(); ++k)
            landings[k]->flightIndex = int32_t(k);
    }
    dirtyFlags[2] = 0;
    drainPools(pools);
    return true;
}

void Stair::copyFrom(BaseObject& source)
{
    BaseObject::copyFrom(source);
    // A source that is no stair passes on only its base object part.
    auto* other = dynamic_cast<Stair*>(&source);
    if (!other)
        return;
    setting = other->setting;
    // After the assignment the owner must be this stair and not the source.
    setting.owner = this;
    edgeHoles = other->edgeHoles;
    StairReusePools pools;
    fillPools(pools);
    std::vector<BaseObject*> stored;
    for (subStariPlatform* l : other->collectPlatforms(false)) {
        std::shared_ptr<subStariPlatform> landing = pools.takeLanding(*this);
        landing->copyFrom(*l);
        stored.push_back(landing.get());
    }
    std::vector<subStairStair*> made;
    for (subStairStair* f : other->collectFlights(false)) {
        std::shared_ptr<subStairStair> mine = pools.takeFlight(*this, 0);
        mine->copyFrom(*f);
        made.push_back(mine.get());
        stored.push_back(mine.get());
    }
    orderPartsAsStored(stored);
    // As in load, links wait until all flights are copied and ordered.
    for (subStairStair* f : made)
        if (f->settingLink != 0)
            f->setSettingLink(f->settingLink);
    dirtyFlags[2] = 0;
    drainPools(pools);
    const std::vector<std::shared_ptr<BaseObject>> sourceModels = other->reverseModels();
    matchReverseModels(sourceModels.size());
    const std::vector<std::shared_ptr<BaseObject>> mine = reverseModels();
    // Both sizes bound the loop because matchReverseModels can stop short of the source's count.
    for (size_t k = 0; k < sourceModels.size() && k < mine.size(); ++k)
        mine[k]->copyFrom(*sourceModels[k]);
}

}  // namespace zel
