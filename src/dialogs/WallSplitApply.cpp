// The wall split panel's collection of plain walls with the installation of their groups, and the
// generation of prefabricated and merged plain walls from the split positions.
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/GraphicsSystem.h"
#include "dialogs/GUI_WallSplit.h"
#include "dialogs/WallSplitGroup.h"
#include "dialogs/WallSplitGrouping.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/IntervalLists.h"
#include "geometry/MultiLine.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "geometry/PlaneClassification.h"
#include "model/BaseObject.h"
#include "model/CreateUndo2.h"
#include "model/ObjectFactory.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/ElementSection.h"
#include "recognition/LineNetwork.h"
#include "recognition/SearchResult.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Camera.h"

namespace zel {

namespace {

// These two flags are compared whole with getTypeFlag and passed to the object makers. The two
// result values below are a numbering of their own, used for createResult.
constexpr uint32_t kApplyPlainWall = 0x4000;
constexpr uint32_t kApplyPrefabWall = 0x8000;
constexpr int32_t kApplyPlainResult = 2;
constexpr int32_t kApplyPrefabResult = 8;

// A centre line with the network's extensions put back, and its split positions shifted onto it.
struct FullSplitLine {
    Point2d start, dir, normal;
    double width = 0, length = 0;
};

// Reverses the shortening done in onGroupsReady, so it must be given lines that have been through
// it. A line starting at 0.1 with length 3.0 and extensions 0.1 and 0.2 becomes one starting at 0
// with length 3.3. The line itself is not changed.
FullSplitLine fullLineOf(const PairCenterLine_DoublePrecission& line)
{
    FullSplitLine full;
    full.start = line.start - line.dir * line.startExtension;
    full.dir = line.dir;
    full.normal = line.normal;
    full.width = line.width;
    full.length = line.length + line.startExtension + line.endExtension;
    return full;
}

// The four corners of the piece s..e across the wall: S + s d + h n, S + s d - h n, S + e d - h n,
// S + e d + h n.
VORN::FastArray<VORN::Vector2> makeSegmentRectangle(const FullSplitLine& line, float s, float e)
{
    const double h = line.width / 2;
    VORN::FastArray<VORN::Vector2> corners;
    auto at = [&](double t, double side) {
        // The sum is done in double and narrowed to float only for the finished corner.
        corners.push_back(VORN::Vector2(float(line.start.x + t * line.dir.x + side * line.normal.x),
                                        float(line.start.y + t * line.dir.y + side * line.normal.y)));
    };
    // The side flips between the first two corners and not between the second and third, so the
    // outline runs round the rectangle without crossing itself. With start (0, 0), direction (1,
    // 0), normal (0, 1), width 0.2 and the piece 1..3, the corners are (1, 0.1), (1, -0.1), (3,
    // -0.1) and (3, 0.1).
    at(s, h);
    at(s, -h);
    at(e, -h);
    at(e, h);
    return corners;
}

// Even-odd test: a point in the outline counts 1 and is inside, a point also in a hole counts 2
// and is outside. A classification of 0 counts for the outline but not for a hole, so such a point
// on a hole stays part of the section.
bool pointLiesInSection(const VORN::Vector2& p, const ElementSection& section)
{
    int count = classifyPointToPolygon2D(p, section.outline) >= 0 ? 1 : 0;
    for (const auto& hole : section.holes)
        if (classifyPointToPolygon2D(p, hole) > 0)
            ++count;
    return count % 2 == 1;
}

// Copies a pair only when both of its ends lie in the section, so a pair that reaches across a
// split goes to neither side. The x and z of the stored points are the x and y of the outline.
void takeTemplateRecords(ElementSection& section, const ElementSection& source)
{
    for (const auto& pair : source.pointPairs)
        if (pointLiesInSection(VORN::Vector2(pair.first.x, pair.first.z), section) &&
            pointLiesInSection(VORN::Vector2(pair.second.x, pair.second.z), section))
            section.pointPairs.push_back(pair);
}

// Plain pieces of a group united, prefabricated pieces one section each.
struct GroupSplitSections {
    std::vector<ElementSection> plain;
    std::vector<ElementSection> prefab;
};

GroupSplitSections buildGroupSections(const GUI_WallSplit::WallGroup& group)
{
    GroupSplitSections out;
    // The first section serves as template for settings, names and point pairs, so a group without
    // sections cannot be built.
    if (group.sections.empty())
        return out;
    const ElementSection& templ = group.sections.front();
    std::vector<ElementSection> plainPieces;
    for (PairCenterLine_DoublePrecission* line : group.lineList()) {
        const FullSplitLine full = fullLineOf(*line);
        // Split positions count from the shortened start of the line, while the pieces are cut
        // from the full line. With a start extension of 0.1, the position 1.0 becomes 1.1.
        const float shift = float(line->startExtension);
        IntervalList prefab;
        if (const auto entry = group.splitMap.find(line); entry != group.splitMap.end() && entry->second.size() >= 2)
            for (size_t k = 0; k + 1 < entry->second.size(); k += 2) {
                // The values are read in pairs of start and end; an odd last value is left out by
                // the loop bound. Clamping keeps a piece within the full line, and a pair that
                // ends up empty or reversed is dropped.
                const float a = std::clamp(entry->second[k] + shift, 0.0f, float(full.length));
                const float b = std::clamp(entry->second[k + 1] + shift, 0.0f, float(full.length));
                if (b > a)
                    prefab.push_back({a, b});
            }
        // A line without a usable pair is plain over its full length. On a line of 5 with one
        // prefabricated piece 1..3, the plain remainder is 0..1 and 3..5.
        const IntervalList plain = prefab.empty() ? IntervalList{{0.0f, float(full.length)}}
                                                  : subtractIntervals({{0.0f, float(full.length)}}, prefab);
        for (const Interval& piece : plain) {
            // Plain pieces take over the settings and names of the template, since their sections
            // are later written over the results of the walls.
            ElementSection section;
            section.outline = makeSegmentRectangle(full, piece.min, piece.max);
            section.commentSetting = templ.commentSetting;
            section.rbSetting = templ.rbSetting;
            section.id = templ.id;
            section.name = templ.name;
            section.settingsName = templ.settingsName;
            plainPieces.push_back(std::move(section));
        }
        for (const Interval& piece : prefab) {
            // A prefabricated section gets its outline here and its point pairs below; no settings
            // or names are copied from the template.
            ElementSection section;
            section.outline = makeSegmentRectangle(full, piece.min, piece.max);
            out.prefab.push_back(std::move(section));
        }
    }
    // The group holds pointers into plainPieces, so that vector must not grow from here until the
    // pieces are united.
    SectionGroup all;
    for (ElementSection& s : plainPieces)
        all.members.push_back(&s);
    if (!all.members.empty())
        uniteSectionGroup(all, out.plain);
    // Whatever pairs the union brought along are dropped first, so that the template's pairs are
    // not added on top of them.
    for (ElementSection& s : out.plain)
        s.pointPairs.clear();
    for (ElementSection& s : out.plain)
        takeTemplateRecords(s, templ);
    for (ElementSection& s : out.prefab)
        takeTemplateRecords(s, templ);
    return out;
}

// The creation of a wall with its result: undo takes both away (a hidden result is neither saved
// nor built again by the search), redo brings both back.
UndoBase* wallCreationRecord(const std::shared_ptr<BaseObject>& wall, const std::shared_ptr<SearchResult>& result,
                             bool push)
{
    // The callbacks use the plain pointer, while the shared one goes to the record itself. The
    // result is captured as a shared pointer and may be null. Undo removes the wall before hiding
    // the result; redo shows the result before the wall returns.
    BaseObject* raw = wall.get();
    return CreateUndo2::create(
        wall,
        [raw, result] {
            raw->setRemoved(true, true, false);
            if (result)
                result->hidden = true;
        },
        [raw, result] {
            if (result)
                result->hidden = false;
            raw->setRemoved(false, true, false);
        },
        push);
}

}  // namespace

// ---- collection ------------------------------------------------------------------------------------------

void GUI_WallSplit::collectWalls(bool fromSelection)
{
    // While a grouping is running a further call is ignored, so the lists it will fill are not
    // reset under it.
    if (mode == kModeGrouping)
        return;
    FloorLayer* floor = singleShownFloor(true);
    if (!floor)
        return;
    BaseObject& floorObject = *floor;
    // Emptied before the candidates are known, so a run that finds none leaves both lists empty
    // and applySplit then has nothing to work on.
    walls.clear();
    groups.clear();
    std::vector<std::shared_ptr<BaseObject>> candidates;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (fromSelection) {
        if (main)
            for (const auto& object : main->selection.objects)
                if (object && object->getTypeFlag() == kApplyPlainWall && !object->isRemoved())
                    candidates.push_back(object);
    } else {
        for (const auto& object : floorObject.children)
            if (object && object->getTypeFlag() == kApplyPlainWall && !object->isRemoved())
                candidates.push_back(object);
    }
    if (candidates.empty()) {
        consolePrint("没有找到要处理的非预制墙，已取消。", kConsoleError, kConsoleBlack);
        return;
    }
    // Hides the plain walls of the whole floor, not just the candidates. It comes after the empty
    // check, so a cancelled collection leaves the view as it was.
    for (const auto& object : floorObject.children)
        if (object && object->getTypeFlag() == kApplyPlainWall)
            object->setVisible(false);
    // The candidates were copied out of the selection above, so it can be cleared now.
    if (main)
        main->clearSelection(nullptr, true, false);
    if (progressBar) {
        progressBar->setProgress(0.0f);
        progressBar->show();
    }
    // Set before the work starts, because onGroupsReady accepts a result only in this mode.
    mode = kModeGrouping;
    refresh();

    std::vector<ElementSection> sections;
    for (const auto& wall : candidates)
        if (SearchResult* result = wall->getSearchResult()) {
            // Wall and section are added together, so both lists have the same length and order; a
            // wall without a search result is in neither.
            walls.push_back(wall);
            sections.push_back(ElementSection::fromSearchResult(*result));
        }
    // Each collection gets a new number, by which onGroupsReady tells the current work from an
    // older one.
    const uint64_t serial = ++collectionSerial;
    // The callbacks hold a plain this and may run after the window is gone. They test this weak
    // token before they touch a member, which is why the test stands first in each condition.
    std::weak_ptr<int> alive = alive_;
    startWallGrouping(
        makeWallSplitWork(std::move(sections), serial),
        [this, alive](float fraction) {
            if (alive.expired() || !progressBar)
                return;
            progressBar->setProgress(fraction);
            if (fraction >= 1.0f)
                progressBar->hide();
        },
        [this, alive](const std::shared_ptr<WallSplitWork>& work) {
            if (!alive.expired())
                onGroupsReady(work);
        });
}

void GUI_WallSplit::onGroupsReady(const std::shared_ptr<WallSplitWork>& work)
{
    // A late result is dropped when a newer collection has started, the mode has changed or the
    // panel has been hidden. If work 4 arrives after collection 5 began, it is ignored and the
    // lists wait for 5.
    if (!work || work->serial != collectionSerial || mode != kModeGrouping || !visible)
        return;
    groups = std::move(work->groups);
    if (progressBar)
        progressBar->hide();
    mode = kModeReady;
    // Must come before the two shapes are dereferenced below.
    ensureDisplayObjects();
    MultiLine& outlines = *outlineShape->outline;
    MultiLine& centres = *centreLineShape->outline;
    // Grows with the outline points alone; holes are left out, as they add nothing to the extent
    // of their outline. It stays null when there are no points, and the camera is then not moved.
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    for (WallGroup& group : groups) {
        for (const ElementSection& section : group.sections) {
            for (const VORN::Vector2& p : section.outline) {
                // The plan's y becomes the z of the scene, with height 0.
                outlines.addPoint(VORN::Vector3(p.x, 0, p.y));
                box.merge(VORN::Vector3(p.x, 0, p.y));
            }
            outlines.closeCurrentLine(true);
            for (const auto& hole : section.holes) {
                for (const VORN::Vector2& p : hole)
                    outlines.addPoint(VORN::Vector3(p.x, 0, p.y));
                outlines.closeCurrentLine(true);
            }
        }
        for (PairCenterLine_DoublePrecission* line : group.lineList()) {
            // Takes the network's extensions off in place, which may happen only once per line:
            // length 3.3 with extensions 0.1 and 0.2 becomes 3.0, and the start moves forward by
            // 0.1. Positions on the line count from this new start, and fullLineOf puts the
            // extensions back.
            line->length -= line->startExtension + line->endExtension;
            line->start = line->start + line->dir * line->startExtension;
        }
        for (PairCenterLine_DoublePrecission* line : group.lineList()) {
            const auto end = line->start + line->dir * line->length;
            centres.addPoint(VORN::Vector3(float(line->start.x), 0, float(line->start.y)));
            centres.addPoint(VORN::Vector3(float(end.x), 0, float(end.y)));
            centres.closeCurrentLine(false);
        }
    }
    // Runs after the lines are shortened, so the positions are measured on the lines as they are
    // drawn.
    recomputeAutoSplits();
    outlineShape->setVisible(true);
    outlineShape->markRenderDataDirty();
    outlineShape->updateCollisionData();
    centreLineShape->markRenderDataDirty();
    centreLineShape->updateCollisionData();
    centreLineShape->setVisible(true);
    // The quarter turn about the x axis faces the camera to the x-z plane in which the outlines
    // lie, and the zoom then fits their box.
    if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
        if (RenderPackage* package = graphics->viewPackage; package && package->camera && !box.isNull()) {
            package->camera->setOrientation(VORN::Quaternion(VORN::Radian(-1.5707963267948966f), VORN::Vector3::UNIT_X));
            package->zoomToBox(box);
        }
    refresh();
}

// ---- generation ------------------------------------------------------------------------------------------

bool GUI_WallSplit::applySplit()
{
    if (groups.empty()) {
        consolePrint("没有待处理的墙，请重新选择......", kConsoleError, kConsoleBlack);
        return false;
    }
    // Two values make one piece, so five values count as two. Entries for lines that are no longer
    // in the group's line list are not counted, just as buildGroupSections does not look them up.
    size_t pieces = 0;
    for (const WallGroup& group : groups)
        for (const auto& [line, values] : group.splitMap)
            if (std::find(group.lineList().begin(), group.lineList().end(), line) != group.lineList().end())
                pieces += values.size() / 2;
    if (pieces == 0) {
        consolePrint("没有解析出预制墙，取消", kConsoleHint, kConsoleBlack);
        return false;
    }
    FloorLayer* floor = singleShownFloor(true);
    if (!floor || !floor->search)
        return false;
    BaseObject& floorObject = *floor;

    // Placed after the last early return and before the first record, so that a cancelled run
    // leaves the undo lists as they were.
    if (UndoStack* undo = UndoStack::getSingletonPtr()) {
        undo->clearSecondList();
        undo->useMainList();
        if (undo->listener)
            undo->listener->onUndoListChanged();
    }
    // The sections of all groups are built before any wall is touched, because their number
    // decides how many walls are reused, removed or created.
    std::vector<ElementSection> plainSections, prefabSections;
    for (const WallGroup& group : groups) {
        GroupSplitSections made = buildGroupSections(group);
        for (ElementSection& s : made.plain)
            plainSections.push_back(std::move(s));
        for (ElementSection& s : made.prefab)
            prefabSections.push_back(std::move(s));
    }
    const size_t m = plainSections.size();
    // Five walls for three plain sections give k = 3 and two walls to remove; two walls for four
    // sections give k = 2 and two walls to create.
    const size_t k = std::min(walls.size(), m);

    UndoBase* undoGroup = nullptr;
    // The reused walls: their outlines (the edited one too, which would hide the new shape).
    for (size_t i = 0; i < k; ++i) {
        const std::shared_ptr<BaseObject>& wall = walls[i];
        // Only the record made while the group is still null asks to be pushed; the later ones
        // join that group, so the whole split is one undo step.
        UndoBase::group(undoGroup, FillValueUndo2::create([wall] { wall->markRenderDataDirty(); }, undoGroup == nullptr));
        // The outlines are recorded here, before applyToResult overwrites them and the edited
        // outline is cleared further down. A wall whose result is gone yields empty outlines and
        // ignores them when they are set.
        UndoBase::group(undoGroup, ModifyUndo2<std::pair<VORN::FastArray<VORN::Vector3>, VORN::FastArray<VORN::Vector3>>>::create(
                                       [wall] {
                                           SearchResult* r = wall->getSearchResult();
                                           return r ? std::make_pair(r->recognisedOutline, r->editedOutline)
                                                    : std::pair<VORN::FastArray<VORN::Vector3>, VORN::FastArray<VORN::Vector3>>();
                                       },
                                       [wall](const std::pair<VORN::FastArray<VORN::Vector3>, VORN::FastArray<VORN::Vector3>>& v) {
                                           if (SearchResult* r = wall->getSearchResult()) {
                                               r->recognisedOutline = v.first;
                                               r->editedOutline = v.second;
                                           }
                                           wall->markRenderDataDirty();
                                       },
                                       {}, nullptr, undoGroup == nullptr));
    }
    // Walls left over go, and come back on undo.
    for (size_t i = k; i < walls.size(); ++i) {
        const std::shared_ptr<BaseObject>& wall = walls[i];
        BaseObject* raw = wall.get();
        // The other models of the wall's result stay removed whichever way the step goes.
        std::vector<std::shared_ptr<BaseObject>> others;
        // The links are weak, so a model that no longer exists is skipped, as are the wall itself
        // and models that are neither plain nor prefabricated walls.
        if (SearchResult* result = raw->getSearchResult())
            for (const auto& link : result->modelLinks)
                if (const auto other = link.lock(); other && other.get() != raw &&
                                                    (other->getTypeFlag() == kApplyPlainWall ||
                                                     other->getTypeFlag() == kApplyPrefabWall))
                    others.push_back(other);
        raw->setRemoved(true, true, false);
        // Called on both sides of the wall's own record, so that one of the two sets of records
        // follows it whether the group is run forwards or backwards.
        auto keepOthersRemoved = [&] {
            for (const auto& other : others)
                UndoBase::group(undoGroup, FillValueUndo2::create([other] { other->setRemoved(true, false, false); },
                                                                  undoGroup == nullptr));
        };
        keepOthersRemoved();
        // Here the undo callback brings the wall back and the redo callback removes it, the
        // reverse of wallCreationRecord.
        UndoBase::group(undoGroup, CreateUndo2::create(
                                       wall, [raw] { raw->setRemoved(false, true, false); },
                                       [raw] { raw->setRemoved(true, true, false); }, undoGroup == nullptr));
        keepOthersRemoved();
    }
    // New plain walls while the collected ones do not suffice.
    while (walls.size() < m) {
        std::shared_ptr<SearchResult> result = floor->search->createResult(kApplyPlainResult);
        std::shared_ptr<BaseObject> wall = makeObjectByType(kApplyPlainWall);
        // A failed creation ends the loop instead of trying again. The walls may then be fewer
        // than the sections, which is why the loop that fills them also checks walls.size().
        if (!result || !wall)
            break;
        floorObject.addChild(wall);
        result->modelSwitches[1] = false;
        wall->linkReference(result);
        wall->setDetailFlag(0);
        // The new wall joins the collected ones, so the loop below can treat both alike.
        walls.push_back(wall);
        UndoBase::group(undoGroup, wallCreationRecord(wall, result, undoGroup == nullptr));
    }
    // Sections are given to walls by index alone, so a reused wall may take a shape from another
    // place. The count covers the walls that had a result to write to.
    size_t plainMade = 0;
    for (size_t i = 0; i < m && i < walls.size(); ++i)
        if (SearchResult* result = walls[i]->getSearchResult()) {
            plainSections[i].applyToResult(*result);
            result->editedOutline.clear();
            walls[i]->markRenderDataDirty();
            ++plainMade;
        }
    size_t prefabMade = 0, skipped = 0;
    for (const ElementSection& section : prefabSections) {
        std::shared_ptr<SearchResult> result = floor->search->createResult(kApplyPrefabResult);
        if (!result) {
            ++skipped;
            continue;
        }
        // The result must hold the section before makeWallFromResult is called, since the wall is
        // made from it.
        section.applyToResult(*result);
        const std::shared_ptr<BaseObject> made = floor->makeWallFromResult(result, kApplyPrefabWall);
        if (!made || made->getTypeFlag() != kApplyPrefabWall) {
            // No prefabricated wall from this piece: its result must not stay to be built later.
            if (made)
                made->setRemoved(true, true, false);
            result->hidden = true;
            ++skipped;
            continue;
        }
        // Recorded only once the wall has proved to be of the wanted type, so skipped pieces leave
        // no record in the step.
        UndoBase::group(undoGroup, wallCreationRecord(made, result, undoGroup == nullptr));
        ++prefabMade;
    }
    consolePrint("已生成 " + std::to_string(prefabMade) + " 个预制墙， " + std::to_string(plainMade) +
                     " 个非预制墙(合并后) ",
                 kConsoleHint, kConsoleBlack);
    if (skipped)
        consolePrint("有 " + std::to_string(skipped) + " 段预制墙无法生成，已跳过。", kConsoleHint, kConsoleBlack);
    // Also true when some pieces were skipped; false is kept for the runs that ended before any
    // wall was changed.
    return true;
}

}  // namespace zel
