/*
 * Names members after drawing texts: collectMembers gathers panels through Command_NameIdMatch,
 * and applyMatch gives one member the name found among its candidate texts, with undo records.
 */
#include "commands/CommandMouldMatch.h"

#include <memory>
#include <string>

#include "commands/Command_NameIdMatch.h"
#include "commands/TextMatching.h"
#include "floor/ObjectNames.h"
#include "model/BaseObject.h"
#include "model/UndoRecords.h"
#include "render/TextElement.h"

namespace zel {

CommandMouldMatch::CommandMouldMatch()
{
    keyword = "MouldMatch";
    title = "模具号拾取";
    acceptKinds = 0x180000;
    prompts = {"请选择要进行编号拾取的构件 ", "请拾取文字（按原文字图层，可多选），或者 [ 空格或回车 完成拾取并匹配 ] "};
}

void CommandMouldMatch::collectMembers(FloorLayer& floor, MatchMemberLists& allTexts, MatchMemberLists& /*directional*/)
{
    Command_NameIdMatch::collectPanels(selectedPanels, floor, allTexts);
}

bool CommandMouldMatch::applyMatch(UndoBase*& group, BaseObject& member, const std::vector<MatchCandidate>& candidates)
{
    std::string mould;
    // Nothing is recorded before this test, so a member without a usable text adds no undo.
    if (!nearestTextName(candidates, mould))
        return false;
    // The undo callbacks hold this pointer and so keep the member alive; the member must already
    // be owned by a shared_ptr.
    const std::shared_ptr<BaseObject> o = member.shared_from_this();
    recordLabelRefresh(group, member);
    joinRunGroup(group, ModifyUndo2<std::string>::make([o] { return o->mouldName; },
                                                       [o](const std::string& v) { setMouldName(*o, v); }, {}));
    setMouldName(member, mould);
    member.labelDirty = 1;
    return true;
}

}  // namespace zel
