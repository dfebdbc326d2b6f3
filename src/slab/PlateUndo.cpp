// Undo records of slab region edits: the whole region as a state text, or the parts an edit
// states it will change (placement, the region's own settings), and the functions they bind.
#include <atomic>
#include <memory>

#include "model/UndoRecords.h"
#include "slab/PanelUndoScope.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

namespace {

// A copy of a settings record with its grouping index (which copying leaves out).
std::shared_ptr<plateSetting> copyWithGroupIndex(const plateSetting& setting)
{
    auto copy = std::make_shared<plateSetting>(setting);
    copy->groupIndex = setting.groupIndex;
    return copy;
}

// A copy of the region's own settings, grouping index included; empty without own settings.
std::shared_ptr<const plateSetting> ownSettingCopy(const Plate& region)
{
    const std::shared_ptr<plateSetting> own = std::atomic_load(&region.ownSetting);
    return own ? copyWithGroupIndex(*own) : nullptr;
}

// Gives the region back the own settings of such a copy, or none for an empty one; the panels
// are marked dirty when the settings in force change.
void restoreOwnSetting(Plate& region, const std::shared_ptr<const plateSetting>& kept)
{
    const plateSetting before = *region.effectivePlateSetting();
    if (!kept) {
        std::atomic_store(&region.ownSetting, std::shared_ptr<plateSetting>());
    } else if (const std::shared_ptr<plateSetting> own = std::atomic_load(&region.ownSetting)) {
        *own = *kept;
        own->groupIndex = kept->groupIndex;
    } else {
        std::atomic_store(&region.ownSetting, copyWithGroupIndex(*kept));
    }
    if (!(*region.effectivePlateSetting() == before))
        for (subPlate* panel : region.panels())
            panel->markRenderDataDirty();
}

}  // namespace


void Plate::recordStateUndo(UndoBase*& group)
{
    // shared_from_this raises std::bad_weak_ptr for a region nobody holds.
    const std::shared_ptr<Plate> self = std::static_pointer_cast<Plate>(shared_from_this());
    auto* record = ModifyUndo2<std::string>::create(self, &Plate::stateText, &Plate::setStateText, false);
    UndoBase::group(group, group ? record : pushIfAsked(record, true));
}

void Plate::recordUndo(const std::shared_ptr<Plate>& region, UndoBase*& group, const PanelUndoScope& scope)
{
    if (!region)
        throw std::bad_weak_ptr();
    const std::shared_ptr<Plate> self = std::static_pointer_cast<Plate>(region->shared_from_this());
    const auto add = [&group](UndoBase* record) { UndoBase::group(group, group ? record : pushIfAsked(record, true)); };
    if (scope.placement) {
        // The split display is marked dirty after the records below are undone (they are its
        // children) and before they are redone.
        auto* mark = FillValueUndo2::create(self, &Plate::markSplitDisplayDirty, false);
        if (group) {
            group->addChild(mark);
            group = mark;
        } else {
            group = pushIfAsked(mark, true);
        }
        Plate* plain = self.get();
        add(ModifyUndo2<Vector3>::create([self] { return self->getPosition(); },
                                         [plain](const Vector3& p) { plain->setPosition(p, false, true); }, Vector3::ZERO,
                                         nullptr, false));
    }
    for (subPlate* panel : self->panels())
        panel->recordStateUndo(group, scope);
    if (scope.regionSetting) {
        // The region's own record is kept (none when it follows its floor's or the project's);
        // undo and redo put back exactly that and never write into a record others follow.
        Plate* plain = self.get();
        add(ModifyUndo2<std::shared_ptr<const plateSetting>>::create(
            [self] { return ownSettingCopy(*self); },
            [plain](const std::shared_ptr<const plateSetting>& kept) { restoreOwnSetting(*plain, kept); }, nullptr,
            nullptr, false));
    }
}

plateSetting& Plate::settingInForce() const
{
    return *effectivePlateSetting();
}

void Plate::assignSettingInForce(const plateSetting& value)
{
    const std::shared_ptr<plateSetting> inForce = effectivePlateSetting();
    if (*inForce == value)
        return;
    // The floor's or the project's record is followed by other regions too: a region without
    // settings of its own gets a copy of the record in force, and only that copy is written.
    std::shared_ptr<plateSetting> own = std::atomic_load(&ownSetting);
    const bool copied = !own;
    if (copied)
        own = std::make_shared<plateSetting>(*inForce);
    *own = value;
    own->groupIndex = -1;
    if (copied)
        std::atomic_store(&ownSetting, own);
    for (subPlate* panel : panels())
        panel->markRenderDataDirty();
}

}  // namespace zel
