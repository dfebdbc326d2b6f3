// Settings edits of a beam.
#include "beam/Beam2.h"

#include "beam/beamSetting2.h"
#include "model/UndoRecords.h"

namespace zel {

void Beam2::applyBeamSetting(const std::shared_ptr<beamSetting2>& value, bool undo)
{
    if (undo) {
        std::weak_ptr<BaseObject> weak = weak_from_this();
        auto getter = [weak]() -> std::shared_ptr<beamSetting2> {
            auto self = weak.lock();
            return self ? static_cast<Beam2&>(*self).setting : nullptr;
        };
        auto setter = [weak](const std::shared_ptr<beamSetting2>& s) {
            if (auto self = weak.lock()) {
                static_cast<Beam2&>(*self).setting = s;
                self->needsRefresh = 1;
                self->markRenderDataDirty();
            }
        };
        ModifyUndo2<std::shared_ptr<beamSetting2>>::create(getter, setter, nullptr, nullptr, true);
    }
    setting = value;
    needsRefresh = 1;
    markRenderDataDirty();
}

}  // namespace zel
