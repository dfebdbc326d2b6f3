#include "commands/Command_WallMerge.h"

#include <memory>
#include <vector>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "foundation/LogBase.h"
#include "geometry/PlaneClassification.h"
#include "model/BaseObject.h"
#include "model/CreateUndo2.h"
#include "model/UndoRecords.h"
#include "recognition/ElementSection.h"
#include "recognition/SearchResult.h"
#include "runtime/ThreadPool.h"

namespace zel {

namespace {

constexpr uint32_t kPlainWallFlag = 0x4000;

}  // namespace

Command_WallMerge::Command_WallMerge()
{
    keyword = "WallMerge";
    title = "合并非预制墙";
    prompts = {"请选择要合并的墙体 ", "空格确定合并 （或者ESC退出）"};
    acceptKinds = int32_t(kPlainWallFlag);
    refusalText = "非现浇墙";
}

void Command_WallMerge::onInput(const std::string& text)
{
    if (step == -1) {
        if (CommandHost* host = commandHost())
            host->hideWallSplitPanel();
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (stepPosition() == 0) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (stepPosition() == 1 && text.empty()) {
        mergeWalls();
        end(true);
    }
}

void Command_WallMerge::prepareStep()
{
    if (CommandHost* host = commandHost())
        host->setInteractionMode(stepPosition() == 1 ? 0x200 : 0);
}

void Command_WallMerge::end(bool completed)
{
    releaseWallSelection(plainObjects);
    Command_ObjectRelevant::end(completed);
}

void Command_WallMerge::mergeWalls()
{
    // 1. The walls with their recognised outlines, in the order of the object list.
    std::vector<std::shared_ptr<BaseObject>> walls;
    std::vector<ElementSection> sections;
    for (const auto& object : plainObjects)
        if (object && object->getTypeFlag() == kPlainWallFlag)
            if (SearchResult* result = object->getSearchResult()) {
                walls.push_back(object);
                sections.push_back(ElementSection::fromSearchResult(*result));
            }
    const size_t c = sections.size();

    // 2, 3. Groups of walls that may touch, each united in a task of its own; the tasks read only
    // their own group's sections and write only their own result list.
    auto groups = groupSectionsByBounds(sections);
    auto results = std::make_shared<std::vector<std::vector<ElementSection>>>(
        uniteSectionGroups(groups, ThreadPool::getSingletonPtr()));

    // 4. Fewer pieces than walls, none enclosing a space.
    size_t b = 0;
    bool holes = false;
    for (const auto& list : *results) {
        b += list.size();
        for (const ElementSection& s : list)
            holes = holes || !s.holes.empty();
    }
    if (c == 0 || b >= c || holes) {
        consolePrint("无法将所选择的非预制墙合并", kConsoleHint, kConsoleBlack);
        return;
    }

    // Each piece goes to a wall of its own group: the first one (in list order) whose outline
    // overlaps it; the group's walls left without a piece are removed. Pieces never move into a
    // wall of another group, so no wall keeps another one's records or name.
    std::vector<std::shared_ptr<BaseObject>> receiving;  // one per piece, in piece order
    std::vector<const ElementSection*> pieces;
    std::vector<std::shared_ptr<BaseObject>> leftOver;
    for (size_t g = 0; g < groups->size(); ++g) {
        const SectionGroup& group = (*groups)[g];
        std::vector<bool> taken(group.members.size(), false);
        const auto wallOf = [&](size_t member) { return walls[size_t(group.members[member] - sections.data())]; };
        for (const ElementSection& piece : (*results)[g]) {
            size_t chosen = group.members.size();
            for (size_t m = 0; m < group.members.size() && chosen == group.members.size(); ++m) {
                if (taken[m])
                    continue;
                const ElementSection& own = *group.members[m];
                // A section that passed the union unchanged is its own piece; a joined one lies
                // inside the piece it went into.
                const bool same = own.outline.size() == piece.outline.size() &&
                                  std::equal(own.outline.begin(), own.outline.end(), piece.outline.begin(),
                                             [](const VORN::Vector2& a, const VORN::Vector2& p) { return a == p; });
                bool inside = false;
                if (own.mergeMark && own.outline.size() > 0) {
                    VORN::Vector2 centre(0, 0);
                    for (const VORN::Vector2& p : own.outline)
                        centre += p;
                    centre /= float(own.outline.size());
                    inside = classifyPointToPolygon2D(centre, piece.outline) >= 0;
                }
                if (same || inside)
                    chosen = m;
            }
            if (chosen == group.members.size())
                for (size_t m = 0; m < group.members.size() && chosen == group.members.size(); ++m)
                    if (!taken[m])
                        chosen = m;
            if (chosen == group.members.size())
                continue;
            taken[chosen] = true;
            receiving.push_back(wallOf(chosen));
            pieces.push_back(&piece);
        }
        for (size_t m = 0; m < group.members.size(); ++m)
            if (!taken[m])
                leftOver.push_back(wallOf(m));
    }

    // 5. Undo: the outlines of the receiving walls, then the removal of the others.
    UndoBase* undoGroup = nullptr;
    for (const auto& wall : receiving)
        recordWallOutlineUndo(wall, undoGroup);
    for (const auto& wall : leftOver) {
        wall->setRemoved(true, true, false);
        UndoBase::group(undoGroup, CreateUndo2::create(
                                       wall, [wall] { wall->setRemoved(false, true, false); },
                                       [wall] { wall->setRemoved(true, true, false); }, undoGroup == nullptr));
    }

    // 6. The pieces into the receiving walls' recognised outlines.
    for (size_t i = 0; i < receiving.size(); ++i) {
        if (SearchResult* result = receiving[i]->getSearchResult()) {
            result->recognisedOutline = sectionLoopToOutline(pieces[i]->outline);
        }
        receiving[i]->markRenderDataDirty();
    }
    consolePrint("已经将 " + std::to_string(c) + " 个非预制墙合并成 " + std::to_string(b) + " 个", kConsoleHint,
                 kConsoleBlack);
}

}  // namespace zel
