// The beam's part in bar avoidance: undo of the bars the flagged setting changes touch.
#include "beam/Beam2.h"
#include "model/RebarStateUndo.h"
#include "rebar/RebarBatch.h"

namespace zel {

namespace {

// The beam's live bar groups in child order: 0 and 1 the bent-bar groups, 2 the hoop group.
std::vector<RebarBatch*> barGroups(const Beam2& beam)
{
    std::vector<RebarBatch*> out;
    for (const auto& child : beam.getChildren())
        if (auto* group = dynamic_cast<RebarBatch*>(child.get()); group && !group->isRemoved())
            out.push_back(group);
    return out;
}

}  // namespace

void Beam2::applySettingChanges(UndoBase*& group, const std::array<uint8_t, 16>& flags)
{
    const bool bent = flags[3] || flags[4] || flags[5] || flags[9];
    const bool hoops = flags[6] || flags[7];
    const std::vector<RebarBatch*> groups = barGroups(*this);
    std::vector<RebarBatch*> chosen;
    for (size_t i = 0; i < groups.size(); ++i)
        if ((i < 2 && bent) || (i == 2 && hoops))
            chosen.push_back(groups[i]);
    if (chosen.empty())
        return;
    UndoBase::group(group, RebarStateUndo::ofGroups(chosen));
}

}  // namespace zel
