// What the user tells the program about the layers of a reference drawing: layers and text
// layers joining categories, categories cleared or replaced, and ranges drawn. Every change is
// one undoable edit (the caller's group, or a group of its own) and is reported in the console.
#include <algorithm>
#include <set>
#include <span>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ModifyUndo_Swap.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"

namespace zel {

namespace {

// Indexed by category number, so the order is fixed: index 5 and 6 are the categories that carry a
// cable-box or water-stop link, and 16 and 24 hold "" to keep the later names in place. A name
// left out at the end would become a null pointer, which std::string cannot be built from.
const char* const kLayerCategoryNames[StrReferenceGraph::kLayerCategoryCount] = {
    "柱层",       "梁层",           "洞层",       "洞层（底筋保留）", "现浇墙层",     "线盒层",     "止水节层",
    "轴线及轴号层", "预制墙层",       "板切分线层",   "柱轮廓线层",       "柱纵筋层",     "柱箍筋层",   "X方向梁平法标注层",
    "Y方向梁平法标注层", "柱名称层", "",           "板轮廓线层",       "补强钢筋层",   "图框层",     "参数表边框层",
    "构件轮廓线层", "桁架筋层",       "底筋层",     ""};
// Index 4 is the category clearSlabNameTexts empties.
const char* const kTextCategoryNames[StrReferenceGraph::kTextCategoryCount] = {
    "轴线及轴号层", "X方向梁平法标注层", "Y方向梁平法标注层", "柱名称层", "板名称层", "引注层"};
const char* const kRangeKindNames[StrReferenceGraph::kRangeKindCount] = {
    "图纸命名范围", "构件参数表表头范围", "钢筋表表头范围", "桁架筋表表头范围", "预埋表表头范围", "图纸范围",
    "多构件复用表表头范围"};

constexpr int kHintLevel = 3;

// The first record of an edit is pushed and becomes the group (a refused record is dropped and
// the next one tries again); later records join it as children.
void joinGroup(UndoBase*& group, UndoBase* record)
{
    if (record)
        UndoBase::group(group, record);
}

// Callers name T explicitly because it cannot be deduced from a lambda passed as std::function.
template <class T>
UndoBase* modifyRecord(UndoBase* group, std::function<T()> getter, std::function<void(const T&)> setter)
{
    // The last argument is true only while the edit has no group yet. It is worked out before
    // joinGroup can set the group, so the flag describes the state the record was made in.
    return ModifyUndo2<T>::create(std::move(getter), std::move(setter), T(), nullptr, group == nullptr);
}

// Null for an entity that is not a Shape3D and for a shape without an outline. The pointer is
// borrowed from the shape, so callers neither keep it as owner nor delete it.
MultiLine* outlineOf(BaseObject& entity)
{
    auto* shape = dynamic_cast<Shape3D*>(&entity);
    return shape && shape->outline ? shape->outline.get() : nullptr;
}

// What an assignment changes on an entity's display: its colour flag word, custom colour and
// pickable option.
struct EntityDisplayState {
    uint32_t colourFlags = 0;
    Colour3 customColour{};
    bool pickable = false;
};

// The display state of every entity of the edit in one record (one record per entity made a
// large layer's assignment slow to record), and each entity's cable-box (c = 5) or water-stop
// (c = 6) link.
void recordEntityStates(UndoBase*& group, const std::vector<std::shared_ptr<BaseObject>>& entities, int category)
{
    if (entities.empty())
        return;
    // Getter and setter share this one copy, so index i means the same entity in both, and the
    // entities stay alive with the record. A copy is needed because clearCategory passes the live
    // category list and empties it right afterwards.
    auto held = std::make_shared<const std::vector<std::shared_ptr<BaseObject>>>(entities);
    joinGroup(group, modifyRecord<std::vector<EntityDisplayState>>(
                         group,
                         [held] {
                             // One slot per entity, with null entities keeping the default state,
                             // so the positions still match when the states are put back.
                             std::vector<EntityDisplayState> states(held->size());
                             for (size_t i = 0; i < held->size(); ++i)
                                 if (const BaseObject* e = (*held)[i].get())
                                     states[i] = {e->colourFlags, e->customColour, (e->optionMask & 0x1u) != 0};
                             return states;
                         },
                         [held](const std::vector<EntityDisplayState>& states) {
                             // Bounded by both sizes: an empty state vector, such as the T() that
                             // modifyRecord hands over, changes nothing.
                             for (size_t i = 0; i < held->size() && i < states.size(); ++i)
                                 if (BaseObject* e = (*held)[i].get()) {
                                     e->setColourFlags(states[i].colourFlags);
                                     e->setCustomColour(states[i].customColour);
                                     e->setOptionBits5(states[i].pickable);
                                 }
                         }));
    if (category != 5 && category != 6)
        return;
    // Entities without an outline add no record here. The others get one each, whose getter reads
    // the link at the time it is called, so the caller must record before changing links.
    for (const auto& entity : entities)
        if (MultiLine* outline = entity ? outlineOf(*entity) : nullptr) {
            if (category == 5)
                joinGroup(group, modifyRecord<std::shared_ptr<propertyBase>>(
                                     group, [outline] { return outline->cableBox; },
                                     [outline](const std::shared_ptr<propertyBase>& v) { outline->cableBox = v; }));
            else
                joinGroup(group, modifyRecord<std::shared_ptr<propertyBase>>(
                                     group, [outline] { return outline->waterStop; },
                                     [outline](const std::shared_ptr<propertyBase>& v) { outline->waterStop = v; }));
        }
}

void recordTextColours(UndoBase*& group, const std::shared_ptr<TextBatch>& batch)
{
    for (const auto& element : batch->snapshot()) {
        // The setter uses the bare pointer, while the getter captures a copy of the element's
        // handle.
        TextElement* plain = element.get();
        joinGroup(group, modifyRecord<VORN::ColourValue>(
                             group, [element] { return element->textColour; },
                             [plain](const VORN::ColourValue& v) { plain->setTextColour(v); }));
    }
}

// Call this before changing the list, since the content passed on is the one it has at this
// moment. The record is given the list's address, so the list must stay where it is; categories in
// objectLists do, because adding a map key does not move the other values. Swapping suits both
// directions: done twice, it gives back the start.
template <class T>
void recordList(UndoBase*& group, std::vector<T>& list)
{
    joinGroup(group, ModifyUndo_Swap<T>::create(&list, [](std::vector<T>& a, std::vector<T>& b) { a.swap(b); }, list,
                                                group == nullptr));
}

// The entry chosen for the kind in the custom built-in manager, clamped to the library; null for
// an empty library.
std::shared_ptr<propertyBase> chosenEntry(int kind)
{
    // The emptiness test, the clamp and the lookup all use this one snapshot, so the index fits
    // the records it is applied to.
    const auto records = getPropertyLibrary(kind).snapshot();
    if (records.empty())
        return nullptr;
    int32_t index = StrReferenceGraph::chosenBuiltInEntry ? StrReferenceGraph::chosenBuiltInEntry(kind) : 0;
    // With 3 records, a choice of 7 becomes 2 and -1 becomes 0. The empty library has to be ruled
    // out first, as the upper bound would then be -1, below the lower one.
    index = std::clamp<int32_t>(index, 0, int32_t(records.size()) - 1);
    return records[size_t(index)];
}

}  // namespace

const char* StrReferenceGraph::categoryName(int category)
{
    // Any number outside the table gives "" too, so the result is never null and can go straight
    // into a std::string.
    return category >= 0 && category < kLayerCategoryCount ? kLayerCategoryNames[category] : "";
}

void StrReferenceGraph::assignLayersToCategory(const std::vector<std::shared_ptr<BaseObject>>& selection, int c,
                                               UndoBase*& group)
{
    // Checked before anything is recorded, printed or created; entityCategory would otherwise add
    // a list under the stray number.
    if (c < 0 || c >= kLayerCategoryCount)
        return;
    // Each selected entity names the first layer (in name order) that holds it.
    const std::set<std::string> layers = layersOfEntities(selection);
    std::string message = "已添加  ";
    // The category's new content: the entities of the layers, then its former content.
    std::vector<std::shared_ptr<BaseObject>> content;
    for (const std::string& name : layers) {
        message += name + "  ";
        const auto& items = entityLayerMap[name];
        content.insert(content.end(), items.begin(), items.end());
    }
    // No layer found, or only empty ones: the edit ends with no undo record and no console
    // message.
    if (content.empty())
        return;
    // Marks the border between new and former content: items 0 to joined - 1 come from the layers.
    // Nothing is filtered out, so layer items a, b joining a category that holds b give a, b, b
    // with joined = 2.
    const size_t joined = content.size();
    // A display in step before the edit changes on the joined entities only; otherwise every
    // entity is shown again.
    const bool inStep = displayInStep();
    std::vector<std::shared_ptr<BaseObject>>& list = entityCategory(c);
    // A copy, because the list itself is overwritten below while the former entities are still
    // needed for the full refresh.
    const std::vector<std::shared_ptr<BaseObject>> former = list;
    content.insert(content.end(), former.begin(), former.end());
    message += "  (" + std::string(categoryName(c)) + ")";

    // Both records must come before the first change to pickable, links or list, or undo would
    // bring back the edited state.
    recordEntityStates(group, content, c);
    recordList(group, list);
    const std::span<const std::shared_ptr<BaseObject>> added(content.data(), joined);
    // With the display in step, the former entities are already not pickable, so only the joined
    // ones need it.
    for (const auto& entity : inStep ? added : std::span<const std::shared_ptr<BaseObject>>(content))
        entity->setOptionBits5(false);
    if (c == 5 || c == 6) {
        // An empty library leaves the links as they are. Former entities keep their own entry, as
        // only the joined ones are visited.
        if (const auto entry = chosenEntry(c == 5 ? kPropertyCableBox : kPropertyWaterStop))
            for (const auto& entity : added)
                if (MultiLine* outline = outlineOf(*entity))
                    (c == 5 ? outline->cableBox : outline->waterStop) = entry;
    }
    list = std::move(content);
    if (inStep) {
        consolePrint(message, kHintLevel, kConsoleBlack);
        // The span is built anew from the list, which now owns the items; content has been moved
        // from.
        refreshJoined(std::span<const std::shared_ptr<BaseObject>>(list.data(), joined), c);
        return;
    }
    for (const auto& entity : list)
        entity->markRenderDataDirty();
    for (const auto& entity : former)
        entity->markRenderDataDirty();
    consolePrint(message, kHintLevel, kConsoleBlack);
    // Comes after the list is replaced, since the colours are worked out from the category lists.
    refreshDisplay();
}

void StrReferenceGraph::assignTextLayersToCategory(const std::vector<std::shared_ptr<TextBatch>>& selection, int t,
                                                   UndoBase*& group)
{
    if (t < 0 || t >= kTextCategoryCount)
        return;
    std::set<std::string> layers;
    for (const auto& batch : selection) {
        if (!batch)
            continue;
        // The map is walked in name order and the search stops at the first layer holding the
        // group, so a group held by layers A and B brings in A only. Groups are compared by
        // identity, not by their texts.
        for (const auto& [name, groups] : textLayerMap)
            if (std::find(groups.begin(), groups.end(), batch) != groups.end()) {
                layers.insert(name);
                break;
            }
    }
    std::string message = "已添加  ";
    std::vector<std::shared_ptr<TextBatch>> added;
    for (const std::string& name : layers) {
        message += name + "  ";
        // These names were taken from the map's own keys, so the lookup adds no layer.
        const auto& groups = textLayerMap[name];
        added.insert(added.end(), groups.begin(), groups.end());
    }
    if (added.empty())
        return;
    auto& list = textCategories[size_t(t)];
    const auto former = list;
    std::vector<std::shared_ptr<TextBatch>> content = added;
    content.insert(content.end(), former.begin(), former.end());
    message += "  (" + std::string(kTextCategoryNames[t]) + ")(文字)";
    // Former groups are recorded along with the new ones, because the loop below switches pickable
    // off on all of them.
    for (const auto& batch : content) {
        joinGroup(group, modifyRecord<bool>(
                             group, [batch] { return batch->pickable; },
                             [plain = batch.get()](const bool& v) { plain->pickable = v; }));
        recordTextColours(group, batch);
    }
    recordList(group, list);
    for (const auto& batch : content)
        batch->pickable = false;
    list = content;
    for (const auto& batch : list)
        batch->markDirty();
    for (const auto& batch : former)
        batch->markDirty();
    consolePrint(message, kHintLevel, kConsoleBlack);
    refreshDisplay();
}

void StrReferenceGraph::assignRange(const Range& r, int k, UndoBase*& group)
{
    if (k < 0 || k >= kRangeKindCount)
        return;
    // Recorded before the append, so undo takes away this rectangle and leaves earlier ones of the
    // kind. The rectangle is stored as given, without ordering its corners.
    recordList(group, ranges[size_t(k)]);
    consolePrint(std::string("已添加 ") + kRangeKindNames[k], kHintLevel, kConsoleBlack);
    ranges[size_t(k)].push_back(r);
}

void StrReferenceGraph::clearRange(int k, UndoBase*& group)
{
    if (k < 0 || k >= kRangeKindCount)
        return;
    recordList(group, ranges[size_t(k)]);
    ranges[size_t(k)].clear();
}

void StrReferenceGraph::clearCategory(int c, UndoBase*& group)
{
    if (c < 0 || c >= kLayerCategoryCount)
        return;
    auto& list = entityCategory(c);
    // Also saves the links for categories 5 and 6, which are reset below. That reset walks the
    // list, so the list is cleared last.
    recordEntityStates(group, list, c);
    recordList(group, list);
    if (c == 5 || c == 6)
        for (const auto& entity : list)
            if (MultiLine* outline = outlineOf(*entity))
                (c == 5 ? outline->cableBox : outline->waterStop) = nullptr;
    list.clear();
    refreshDisplay();
}

void StrReferenceGraph::clearSlabNameTexts(UndoBase*& group)
{
    // The groups stay in their text layers; only their membership of this category ends.
    auto& list = textCategories[4];
    for (const auto& batch : list)
        recordTextColours(group, batch);
    recordList(group, list);
    list.clear();
    refreshDisplay();
}

void StrReferenceGraph::replaceCategory(int c, std::vector<std::shared_ptr<BaseObject>>& list,
                                        const std::vector<std::shared_ptr<BaseObject>>& content,
                                        const std::vector<std::shared_ptr<BaseObject>>& removed)
{
    // Starting from null makes the first accepted record the group, so the replacement is an undo
    // entry of its own.
    UndoBase* group = nullptr;
    // Only the removed entities are recorded and lose their link; entities that stay keep theirs,
    // and newly added ones are given none here. The number c serves just to pick the link, so it
    // must be the category that the list belongs to.
    recordEntityStates(group, removed, c);
    recordList(group, list);
    if (c == 5 || c == 6)
        for (const auto& entity : removed)
            if (MultiLine* outline = outlineOf(*entity))
                (c == 5 ? outline->cableBox : outline->waterStop) = nullptr;
    list = content;
    refreshDisplay();
}

void StrReferenceGraph::replaceTextCategory(std::vector<std::shared_ptr<TextBatch>>& list,
                                            const std::vector<std::shared_ptr<TextBatch>>& content,
                                            const std::vector<std::shared_ptr<TextBatch>>& removed)
{
    UndoBase* group = nullptr;
    // Text groups have no link to reset, so their colours and the list are all that is recorded.
    for (const auto& batch : removed)
        recordTextColours(group, batch);
    recordList(group, list);
    list = content;
    refreshDisplay();
}

}  // namespace zel
