// The command "MouldMatch" (模具号拾取): the nearest text in each selected slab panel, cut before
// its last bracket pair, becomes the panel's mould number.
#pragma once

#include "commands/Command_TextPickAndMatch.h"

namespace zel {

class CommandMouldMatch final : public Command_TextPickAndMatch {
public:
    CommandMouldMatch();

    void collectMembers(FloorLayer& floor, MatchMemberLists& allTexts, MatchMemberLists& directional) override;
    bool applyMatch(UndoBase*& group, BaseObject& member, const std::vector<MatchCandidate>& candidates) override;
};

}  // namespace zel
