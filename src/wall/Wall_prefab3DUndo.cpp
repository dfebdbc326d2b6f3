// Undo of wall edits: before a change the caller names, in a change mask, the parts of the wall
// it is about to change, and the wall records exactly their state (values, or state texts in the
// archive format) into the edit's undo group.
#include <algorithm>
#include <functional>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRefresh.h"
#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "wall/WallBuildIn_base.h"
#include "wall/WallLiveParts.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

namespace {

constexpr int32_t kArchive516 = 516;

bool bit(uint64_t mask, int n) { return (mask >> n) & 1u; }

// The added bar group of the selector (0 "[ch]", 1 "[cv]", 2 "[cs]"), null for another selector.
RebarBatch** groupSlot(Wall_prefab3D& wall, int selector)
{
    switch (selector) {
    case 0: return &wall.barGroupCH;
    case 1: return &wall.barGroupCV;
    case 2: return &wall.barGroupCS;
    default: return nullptr;
    }
}

// Groups of sub-walls by kind mask, in recording order.
constexpr uint32_t kBeamGroup = 1, kOutsideGroup = 2, kWarmGroup = 4, kFlatGroup = 16, kEndpointGroup = 32,
                   kLinksGroup = 768, kWindowPlateGroup = 0x43000;
constexpr uint32_t kGroupOrder[] = {kBeamGroup, kOutsideGroup, kWarmGroup, kFlatGroup,
                                    kEndpointGroup, kLinksGroup, kWindowPlateGroup};

// Every sub-wall in the wall's visiting order: merged, beam, outer leaf, insulation, then per
// segment its parts and its side plates (0x10000 before 0x20000).
std::vector<subwall_base*> subWallsInOrder(const Wall_prefab3D& wall)
{
    std::vector<subwall_base*> out{wall.mergedPart, wall.beamPart, wall.outerLeafPart, wall.insulationPart};
    for (const auto& segment : wall.segments) {
        for (subwall_base* part : segment->parts)
            out.push_back(part);
        for (const auto& [plate20000, plate10000] : segment->sidePlates) {
            out.push_back(plate10000);
            out.push_back(plate20000);
        }
    }
    return out;
}

// Shared references to every part of the wall's current layout.
std::vector<std::shared_ptr<BaseObject>> layoutPartRefs(const Wall_prefab3D& wall)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (subwall_base* part : subWallsInOrder(wall))
        if (part)
            out.push_back(part->shared_from_this());
    return out;
}

}  // namespace

// ---- State texts ---------------------------------------------------------------------------------

std::string Wall_prefab3D::subWallStateText() const
{
    ArchiveWriter w;
    writeSubWallLayout(w);
    w.writeFloat(size.x);
    w.writeFloat(size.y);
    w.writeFloat(size.z);
    return w.takeBytes();
}

void Wall_prefab3D::restoreSubWallState(const std::string& text)
{
    Loader l(text);
    readSubWallLayout(l, kArchive516);
    if (!l.atEnd())
        l.readFloatOrThrow(size.x).readFloatOrThrow(size.y).readFloatOrThrow(size.z);
    raiseFlags({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14});
}

std::string Wall_prefab3D::barGroupStateText(int selector) const
{
    ArchiveWriter w;
    if (selector < 0 || selector > 2) {
        w.writeInt(0);
        return w.takeBytes();
    }
    const RebarBatch* group = selector == 0 ? barGroupCH : selector == 1 ? barGroupCV : barGroupCS;
    w.writeInt(group ? 1 : 0);
    if (group)
        group->save(w);
    return w.takeBytes();
}

void Wall_prefab3D::restoreBarGroupState(const std::string& text, int selector)
{
    Loader l(text);
    int32_t present = 0;
    l.readIntOrThrow(present);
    RebarBatch** slot = groupSlot(*this, selector);
    if (!slot)
        return;
    RebarBatch*& group = *slot;
    if (present == 1) {
        if (!group) {
            auto made = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(RebarBatch::kTypeFlag));
            if (!made)
                return;
            addChild(made);
            group = made.get();
            group->displayFlags = (group->displayFlags & 0xC0000000u) | 0x04000000u;
            group->updateQueryFlags(true);
            group->setLayerIndex(19);
            const Colour3 c{{35.0f / 255.0f, 24.0f / 255.0f, 97.0f / 255.0f}};
            group->setCustomColour(c);
            group->setSecondCustomColour(c);
            group->setColourFlags(group->colourFlags | 1u);
        }
        if (!group->load(l, kArchive516))
            throw LoaderError();
    } else if (group) {
        group->clear();
    }
    if (group) {
        group->markRenderDataDirty();
        queueObjectRefresh(group);
    }
}

std::string Wall_prefab3D::buildInStateText() const
{
    ArchiveWriter w;
    w.writeInt(kArchive516);
    w.writeInt(int32_t(buildIns.size()));
    for (const auto& item : buildIns) {
        w.writeInt(item->typeCode);
        item->save(w);
    }
    w.writeInt(int32_t(tubes.size()));
    for (const auto& tube : tubes) {
        w.writeInt(tube->typeCode);
        tube->save(w);
    }
    return w.takeBytes();
}

namespace {

// The item object the record was saved from, when the wall still has it (in its lists or among
// the items earlier restores left behind): reloaded with the record, it keeps its identity.
std::shared_ptr<WallBuildIn_base> reloadIntoKnown(const std::shared_ptr<WallBuildIn_base>& loaded,
                                                  std::vector<std::shared_ptr<WallBuildIn_base>>& known)
{
    for (auto it = known.begin(); it != known.end(); ++it) {
        const std::shared_ptr<WallBuildIn_base> item = *it;
        if (!item || item->runtimeId != loaded->fileId || item->typeCode != loaded->typeCode)
            continue;
        ArchiveWriter w;
        loaded->save(w);
        Loader again(w.bytes());
        if (!item->load(again, kArchive516))
            throw LoaderError();
        item->fileId = loaded->fileId;
        item->savedLinkIds = loaded->savedLinkIds;
        item->detached = 0;
        known.erase(it);
        return item;
    }
    return loaded;
}

}  // namespace

void Wall_prefab3D::restoreBuildInState(const std::string& text)
{
    Loader l(text);
    int32_t version = 0, n = 0;
    l.readIntOrThrow(version).readIntOrThrow(n);
    if (n < 0 || size_t(n) > text.size())
        throw LoaderError();
    std::vector<std::shared_ptr<WallBuildIn_base>> known = retiredItems;
    for (const auto& item : buildIns)
        if (item) {
            item->detached = 1;
            known.push_back(item);
        }
    for (const auto& tube : tubes)
        if (tube) {
            tube->detached = 1;
            known.push_back(tube);
        }
    std::vector<std::shared_ptr<WallBuildIn_base>> items(static_cast<size_t>(n));
    for (auto& item : items) {
        int32_t typeCode = 0;
        l.readIntOrThrow(typeCode);
        auto loaded = makeWallBuildInOfType(typeCode);
        if (!loaded->load(l, version))
            throw LoaderError();
        item = reloadIntoKnown(loaded, known);
    }
    buildIns = std::move(items);
    for (const auto& item : buildIns)
        item->resolveLinks(buildIns);
    int32_t m = 0;
    l.readIntOrThrow(m);
    if (m < 0 || size_t(m) > text.size())
        throw LoaderError();
    std::vector<std::shared_ptr<WallBuildIn_base>> newTubes(static_cast<size_t>(m));
    for (auto& tube : newTubes) {
        int32_t ignored = 0;
        l.readIntOrThrow(ignored);
        auto loaded = makeWallBuildInOfType(WallBuildIn_FreeTube::kTypeCode);
        if (!loaded->load(l, version))
            throw LoaderError();
        tube = reloadIntoKnown(loaded, known);
    }
    tubes = std::move(newTubes);
    // Items this state does not hold wait for a later restore that has them.
    retiredItems = std::move(known);
    raiseFlags({6, 7});
    if (mergedPart)
        mergedPart->markRenderDataDirty();
}

// ---- Parts and items left behind ----------------------------------------------------------------

void Wall_prefab3D::dropUnneededRetired()
{
    // A removed part outside the layout that is still referenced besides the wall's child list is
    // held by an undo record (records keep the parts they touch, layout records the parts their
    // texts name); the others are taken out for good: no record names them any more.
    const std::vector<subwall_base*> inLayout = subWallsInOrder(*this);
    std::vector<std::shared_ptr<BaseObject>> drop;
    for (const auto& child : getChildren()) {
        auto* part = dynamic_cast<subwall_base*>(child.get());
        // Two references: the child list and `child` here.
        if (part && (part->stateFlags & kRemoved) && child.use_count() <= 2 &&
            std::find(inLayout.begin(), inLayout.end(), part) == inLayout.end())
            drop.push_back(child);
    }
    for (const auto& child : drop)
        removeChild(child.get(), false);
    for (auto it = retiredParts.begin(); it != retiredParts.end();)
        it = it->second && hasChild(it->second) ? std::next(it) : retiredParts.erase(it);
}

// ---- Recording -------------------------------------------------------------------------------------

void Wall_prefab3D::recordChangeUndo(UndoBase*& group, uint64_t mask)
{
    auto self = std::static_pointer_cast<Wall_prefab3D>(shared_from_this());
    const auto add = [&group](UndoBase* record) { UndoBase::group(group, record); };
    const auto pushNow = [&group] { return group == nullptr; };

    // 1. Re-mark and refresh after everything else on both undo and redo.
    const bool marked = isMarked();
    add(FillValueUndo2::create([self, marked] { self->setMarkedAndRefresh(marked); }, pushNow()));

    // 2. The layout text (and with bit 40 the end-member zones), then nothing further.
    if (bit(mask, 11) || bit(mask, 12) || bit(mask, 40)) {
        // The record holds the parts its text names (their ids are in it): a restore of that
        // text takes the same objects back, and once the record goes they may be dropped.
        auto held = std::make_shared<std::vector<std::shared_ptr<BaseObject>>>(layoutPartRefs(*this));
        add(ModifyUndo2<std::string>::create(
            [self, held] {
                *held = layoutPartRefs(*self);
                return self->subWallStateText();
            },
            [self](const std::string& t) { self->restoreSubWallState(t); }, subWallStateText(), nullptr, pushNow()));
        if (bit(mask, 40))
            add(ModifyUndo2<std::vector<Span>>::create(
                [self] { return self->spanListA; },
                [self](const std::vector<Span>& v) {
                    self->spanListA = v;
                    self->raiseFlags({12, 14, 2});
                },
                spanListA, nullptr, pushNow()));
        return;
    }
    // 3, 4. Zone lists.
    if (bit(mask, 42))
        add(ModifyUndo2<std::vector<Rect>>::create(
            [self] { return self->rectList; },
            [self](const std::vector<Rect>& v) {
                self->rectList = v;
                self->raiseFlags({13, 14});
            },
            rectList, nullptr, pushNow()));
    if (bit(mask, 41))
        add(ModifyUndo2<std::vector<Span>>::create(
            [self] { return self->spanListB; },
            [self](const std::vector<Span>& v) {
                self->spanListB = v;
                self->raiseFlags({14, 11});
            },
            spanListB, nullptr, pushNow()));

    // 5. Groups recorded in full and groups recorded by their own change mask.
    uint32_t full = 0, changed = 0;
    if (bit(mask, 0))
        full |= kBeamGroup | kOutsideGroup | kWarmGroup | kFlatGroup | kEndpointGroup | kLinksGroup | kWindowPlateGroup;
    if (bit(mask, 1))
        full |= kBeamGroup | kFlatGroup | kEndpointGroup | kLinksGroup | kWindowPlateGroup;
    if (bit(mask, 2) || bit(mask, 4))
        full |= kOutsideGroup;
    if (bit(mask, 3) || bit(mask, 5))
        full |= kWarmGroup;
    if (bit(mask, 6) || bit(mask, 9) || bit(mask, 10))
        full |= kOutsideGroup | kWarmGroup | kLinksGroup | kWindowPlateGroup;
    if (bit(mask, 8))
        full |= kWindowPlateGroup;
    const std::pair<int, uint32_t> changedBits[] = {{16, kBeamGroup},     {17, kOutsideGroup},  {18, kWarmGroup},
                                                    {19, kFlatGroup},     {20, kEndpointGroup}, {21, kLinksGroup},
                                                    {22, kWindowPlateGroup}};
    for (const auto& [b, g] : changedBits)
        if (bit(mask, b))
            changed |= g;
    if (bit(mask, 41))
        changed |= kFlatGroup | kEndpointGroup;

    // 6. Queued refresh of the wall and its descendants.
    if (full || changed || bit(mask, 13) || bit(mask, 14) || bit(mask, 15))
        add(FillValueUndo2::create([self] { queueRefreshRecursive(self.get()); }, pushNow()));
    // 7. Added bar groups.
    for (int selector = 0; selector < 3; ++selector)
        if (bit(mask, 13 + selector))
            add(ModifyUndo2<std::string>::create(
                [self, selector] { return self->barGroupStateText(selector); },
                [self, selector](const std::string& t) { self->restoreBarGroupState(t, selector); },
                barGroupStateText(selector), nullptr, pushNow()));
    // 8. Built-in items and tubes.
    if (bit(mask, 37))
        add(ModifyUndo2<std::string>::create([self] { return self->buildInStateText(); },
                                             [self](const std::string& t) { self->restoreBuildInState(t); },
                                             buildInStateText(), nullptr, pushNow()));
    // 9. Positions of every live sub-wall.
    const std::vector<subwall_base*> order = subWallsInOrder(*this);
    if (bit(mask, 0) || bit(mask, 1) || bit(mask, 2) || bit(mask, 3) || bit(mask, 4) || bit(mask, 5) ||
        bit(mask, 6) || bit(mask, 9))
        for (subwall_base* part : order)
            if (isLivePart(part)) {
                auto keep = std::static_pointer_cast<subwall_base>(part->shared_from_this());
                add(ModifyUndo2<VORN::Vector3>::create([keep] { return keep->getPosition(); },
                                                       [keep](const VORN::Vector3& p) { keep->setPosition(p, false, true); },
                                                       part->getPosition(), nullptr, pushNow()));
            }
    // 10. The wall's size.
    if (bit(mask, 0))
        add(ModifyUndo2<VORN::Vector3>::create([self] { return self->size; },
                                               [self](const VORN::Vector3& v) { self->resize(v); }, size, nullptr,
                                               pushNow()));
    // 11. The merged body shows the change at once.
    if (full && mergedPart)
        mergedPart->markRenderDataDirty();
    // 12, 13. Sub-walls by group.
    const auto inGroup = [](const subwall_base* part, uint32_t g) { return (uint32_t(part->kind) & g) != 0; };
    for (uint32_t g : kGroupOrder) {
        if (full & g) {
            for (subwall_base* part : order)
                if (isLivePart(part) && inGroup(part, g))
                    part->makeStateUndo(group, ~uint64_t(0));
            for (subwall_base* part : order)
                if (isLivePart(part) && inGroup(part, g)) {
                    auto keep = std::static_pointer_cast<subwall_base>(part->shared_from_this());
                    add(ModifyUndo2<VORN::Vector3>::create([keep] { return keep->size; },
                                                           [keep](const VORN::Vector3& v) { keep->setSize(v); },
                                                           part->size, nullptr, pushNow()));
                }
        } else if (changed & g) {
            for (subwall_base* part : order)
                if (isLivePart(part) && inGroup(part, g))
                    part->makeStateUndo(group, mask);
        }
    }
}

}  // namespace zel
