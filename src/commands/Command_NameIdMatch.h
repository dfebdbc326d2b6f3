// The command "NameIdMatch" (构件编号拾取): the nearest text at each selected slab panel, wall,
// beam or column, cut before its last bracket pair, becomes the member's name.
#pragma once

#include "commands/Command_TextPickAndMatch.h"

namespace zel {

class Command_NameIdMatch final : public Command_TextPickAndMatch {
public:
    Command_NameIdMatch();

    // Panels and columns match every text; walls and beams the texts running their way.
    void collectMembers(FloorLayer& floor, MatchMemberLists& allTexts, MatchMemberLists& directional) override;
    bool applyMatch(UndoBase*& group, BaseObject& member, const std::vector<MatchCandidate>& candidates) override;

    // The axes of the selected panels on the floor, under key -1 (also used by the mould numbers).
    static void collectPanels(const std::set<std::shared_ptr<subPlate>>& panels, FloorLayer& floor,
                              MatchMemberLists& allTexts);
};

}  // namespace zel
