// The command "PlateSettingMatch" (板配筋设置拾取): the bottom-bar designations written in the
// slab regions of the selected panels (such as "X%%13210@200" and "Y%%1328@150") become the
// regions' bottom-bar diameters and spacings.
#pragma once

#include "commands/Command_TextPickAndMatch.h"

namespace zel {

class Command_PlateSettingMatch final : public Command_TextPickAndMatch {
public:
    Command_PlateSettingMatch();

    // The slab regions of the selected panels, each with the axis of the box of all its panels.
    void collectMembers(FloorLayer& floor, MatchMemberLists& allTexts, MatchMemberLists& directional) override;
    bool applyMatch(UndoBase*& group, BaseObject& member, const std::vector<MatchCandidate>& candidates) override;
};

}  // namespace zel
