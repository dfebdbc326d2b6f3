// Undo records of slab region edits: the whole region as a state text, or the parts an edit
// states it will change (placement, settings in force), and the member functions they bind.
#include "model/UndoRecords.h"
#include "slab/PanelUndoScope.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;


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
        Plate* plain = self.get();
        add(ModifyUndo2<plateSetting>::create([self] { return self->settingInForce(); },
                                              [plain](const plateSetting& v) { plain->assignSettingInForce(v); },
                                              plateSetting(), nullptr, false));
    }
}

plateSetting& Plate::settingInForce() const
{
    return *effectivePlateSetting();
}

void Plate::assignSettingInForce(const plateSetting& value)
{
    plateSetting& inForce = settingInForce();
    if (inForce == value)
        return;
    inForce = value;
    inForce.groupIndex = -1;
    for (subPlate* panel : panels())
        panel->markRenderDataDirty();
}

}  // namespace zel
