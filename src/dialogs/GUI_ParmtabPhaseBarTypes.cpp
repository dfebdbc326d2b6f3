// Page 3 of the parsing dialog, the bar types: the rebar rows of all sheets gathered by the shape
// of their manual-detailing formula, the type and member lists, the split of selected members
// and the custom type and name of a type.
#include "dialogs/GUI_ParmtabPhase.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <functional>

#include "dialogs/ParmtabSketchImages.h"
#include "foundation/LogBase.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/FormulaStore.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {

namespace {

// The type index a list item stands for (its user data), -1 for none.
int32_t barListSelection(const TreeView_Container* list)
{
    if (!list)
        return -1;
    for (const auto& item : *list->currentItems)
        if (item->selected)
            return int32_t(item->userData);
    return -1;
}

// Gives the user data of the selected items in ascending order, because splitSelectedMembers looks
// its indexes up with a binary search. A null list gives an empty result.
std::vector<int32_t> selectedMemberIndexes(const TreeView_Container* list)
{
    std::vector<int32_t> indexes;
    if (!list)
        return indexes;
    for (const auto& item : *list->currentItems)
        if (item->selected && item->userData >= 0)
            indexes.push_back(int32_t(item->userData));
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Sketch slots of the type and the member list (slot 0 is page 1's).
constexpr int kTypeSketchSlot = 1;
constexpr int kMemberSketchSlot = 2;

// The serial regroupBarTypes orders a type by. The members are sorted before, so the first one has
// the lowest serial. An empty type or a null row counts as 0.
int32_t firstSerial(const GUI_ParmtabPhase::BarType& type)
{
    return type.empty() || !type.front().row ? 0 : type.front().row->serial;
}

}  // namespace

// Builds the key by which groupShapeKeys puts bars into types. Diameter 12, multipliers 100 and
// 200 and shape code 3 give {72, 600, 1200, 3}, or {600, 1200, 3} when the diameter is ignored.
// Segment lengths, multiD and the additional length stay out, so bars that differ only in those
// get equal keys.
std::vector<int32_t> GUI_ParmtabPhase::barGroupingKey(const rebarRebuildInfo& formula, bool ignoreDiameter)
{
    std::vector<int32_t> key;
    key.reserve(formula.segments.size() + formula.shapeCodes.size() + 1);
    if (!ignoreDiameter)
        key.push_back(6 * formula.diameterMm);
    // regroupBarTypes passes the length of the part before the shape codes along in exact, so an
    // entry added to that part has to be counted there too.
    for (const auto& segment : formula.segments)
        key.push_back(6 * segment.multiplierX100);
    key.insert(key.end(), formula.shapeCodes.begin(), formula.shapeCodes.end());
    return key;
}

// The shown number is the index plus one. A kind outside the table falls back to names[0], so
// customBarTypeNames must hold at least one name; kind 1 uses the table too while the formula's
// own name is empty.
std::string GUI_ParmtabPhase::barTypeLabel(size_t index, const BarTypeMember& first)
{
    std::string label = std::to_string(index + 1) + ". ";
    if (first.group < 0 || !first.row || !first.row->rebuild)
        return label + "无简图，无法分类";
    const rebarRebuildInfo& formula = *first.row->rebuild;
    if (formula.kind == 1 && !formula.name.empty())
        return label + formula.name;
    const auto& names = customBarTypeNames();
    return label + (formula.kind >= 0 && size_t(formula.kind) < names.size() ? names[size_t(formula.kind)] : names[0]);
}

int32_t GUI_ParmtabPhase::selectedBarType() const
{
    return barListSelection(barTypeList_.get());
}

// The user data is the index into barTypes_, so the list has to be refilled whenever types are
// removed or reordered.
void GUI_ParmtabPhase::addBarTypeItem(size_t index)
{
    TreeView_Item* item = barTypeList_->addItem();
    item->setText(barTypes_[index].empty() ? std::to_string(index + 1) + ". " : barTypeLabel(index, barTypes_[index].front()));
    item->setTextColour(kBarListColour);
    item->setUserData(int64_t(index));
    if (!barTypes_[index].empty())
        setSketchOfItem(kTypeSketchSlot, *item, *barTypes_[index].front().row, *barTypeList_);
}

void GUI_ParmtabPhase::setSketchOfItem(int slot, TreeView_Item& item, rebarInfo& bar, const TreeView_Container& list)
{
    const auto image = sketches_->sketchImageOfBar(slot, bar, sketchRendererOf(currentProcessor()));
    if (!image)
        return;
    // The second argument keeps the proportions of the sketch: 200 by 100 pixels in a list 300
    // pixels wide gives 0.5 x 1.25 x 300, cut to 187.
    const float w = float(image->area.right - image->area.left), h = float(image->area.bottom - image->area.top);
    item.setBigImage(image->name, int(h / w * 1.25f * list.root->getPixelSize().d_width));
}

// Builds barTypes_ anew from the sheets and refills both lists. An earlier split acts here only
// through the shape code and the serials that splitSelectedMembers left in the rows.
void GUI_ParmtabPhase::regroupBarTypes()
{
    if (!rootWindow())
        return;
    restoreUpdatingFlag scope(updating);
    barTypes_.clear();
    // The first type collects the rows without a formula, so barTypes_.front() is valid in the
    // loop; it is dropped again when it stays empty.
    barTypes_.emplace_back();
    ParmTabSearchProssor* processor = currentProcessor();
    if (processor) {
        const bool ignoreDiameter = isToggleSelected(ignoreDiameter_);
        std::vector<std::vector<int32_t>> keys;
        // The diameter and the multipliers lead the key as multiples of 6.
        std::vector<size_t> exact;
        std::vector<BarTypeMember> records;
        for (DwgDraw_SingleSubPlate* sheet : processor->sheets) {
            if (!sheet || !sheet->result)
                continue;
            for (const auto& row : sheet->result->rebars) {
                if (!row)
                    continue;
                if (!row->rebuild) {
                    // Group -1 makes barTypeLabel show the text for a bar that cannot be
                    // classified.
                    barTypes_.front().push_back({-1, row, sheet});
                    continue;
                }
                keys.push_back(barGroupingKey(*row->rebuild, ignoreDiameter));
                // Number of key entries before the shape codes: two segments give 3 with the
                // diameter and 2 without. keys, exact and records grow together, so one index
                // means the same bar in all three.
                exact.push_back(row->rebuild->segments.size() + (ignoreDiameter ? 0 : 1));
                records.push_back({0, row, sheet});
            }
        }
        if (barTypes_.front().empty())
            barTypes_.clear();
        const auto groups = groupShapeKeys(keys, exact);
        for (size_t t = 0; t < groups.size(); ++t) {
            BarType type;
            for (uint32_t index : groups[t]) {
                BarTypeMember member = records[index];
                // This is the position among the groups, not the index in barTypes_, which the
                // sort below changes.
                member.group = int32_t(t);
                type.push_back(std::move(member));
            }
            barTypes_.push_back(std::move(type));
        }
        // Members are sorted before the types, since firstSerial looks at the first member only.
        // Serials {5, 2} and {3} become {2, 5} and {3}; unsorted, 5 would be compared with 3 and
        // the types would swap.
        for (BarType& type : barTypes_)
            std::stable_sort(type.begin(), type.end(), [](const BarTypeMember& a, const BarTypeMember& b) {
                return a.row->serial < b.row->serial;
            });
        std::stable_sort(barTypes_.begin(), barTypes_.end(),
                         [](const BarType& a, const BarType& b) { return firstSerial(a) < firstSerial(b); });
    } else {
        barTypes_.clear();
    }
    sketches_->releaseSlot(kTypeSketchSlot);
    barTypeList_->clear();
    for (size_t i = 0; i < barTypes_.size(); ++i)
        addBarTypeItem(i);
    // The selection has to stand before fillBarMemberList, which reads the selected type from the
    // list.
    barTypeList_->selectItem(0);
    sketches_->copySlotPixels(kTypeSketchSlot, true);
    fillBarMemberList();
    updateMatchCaption();
}

// Follows the selection in the type list and ends by filling the formula editor. Without a valid
// type the batched frame is hidden and the editor is not refilled.
void GUI_ParmtabPhase::fillBarMemberList()
{
    if (!rootWindow())
        return;
    restoreUpdatingFlag scope(updating);
    sketches_->releaseSlot(kMemberSketchSlot);
    barMemberList_->clear();
    const int32_t t = selectedBarType();
    if (barTypeList_->items.empty() || t < 0 || size_t(t) >= barTypes_.size()) {
        batchedFrame_->setVisible(false);
        return;
    }
    batchedFrame_->setVisible(true);
    const BarType& type = barTypes_[size_t(t)];
    for (size_t i = 0; i < type.size(); ++i) {
        const BarTypeMember& member = type[i];
        std::string number;
        if (member.sheet && member.sheet->result && member.sheet->result->plate)
            number = member.sheet->result->plate->number;
        TreeView_Item* item = barMemberList_->addItem();
        item->setText((number.empty() ? std::string("Unknow") : number) + " | " + member.row->mark);
        item->setTextColour(kBarListColour);
        // The index within the type, by which fillFormulaEditor and splitSelectedMembers find the
        // member again.
        item->setUserData(int64_t(i));
        setSketchOfItem(kMemberSketchSlot, *item, *member.row, *barMemberList_);
    }
    barMemberList_->selectItem(0);
    sketches_->copySlotPixels(kMemberSketchSlot, true);
    fillFormulaEditor();
}

// Moves the selected members out of the selected type, into another type with the same shape codes
// or into a new one at the end. Returns false, with a console message, when no type or member is
// selected.
bool GUI_ParmtabPhase::splitSelectedMembers()
{
    if (!rootWindow())
        return false;
    restoreUpdatingFlag scope(updating);
    const int32_t t = selectedBarType();
    const std::vector<int32_t> chosen = selectedMemberIndexes(barMemberList_.get());
    if (t < 0 || size_t(t) >= barTypes_.size() || chosen.empty()) {
        consolePrint("类型选择错误，无法分割", kConsoleError);
        return false;
    }
    BarType moved, kept;
    BarType& type = barTypes_[size_t(t)];
    for (size_t i = 0; i < type.size(); ++i)
        (std::binary_search(chosen.begin(), chosen.end(), int32_t(i)) ? moved : kept).push_back(type[i]);
    if (moved.empty()) {
        consolePrint("类型选择错误，无法分割", kConsoleError);
        return false;
    }
    // The copies in moved point to the same rows as before, so the added code reaches the sheet's
    // bar and changes its key at the next regrouping.
    for (BarTypeMember& member : moved)
        if (member.row->rebuild)
            member.row->rebuild->shapeCodes.push_back(kSplitShapeCode);

    int32_t toSelect = t;
    if (kept.empty()) {
        // The reference type must not be used after this erase. The selection goes to the type
        // before, or stays at 0 when the first type was erased and others remain.
        barTypes_.erase(barTypes_.begin() + t);
        toSelect = t > 0 ? t - 1 : (barTypes_.empty() ? -1 : 0);
    } else {
        type = std::move(kept);
    }
    // The list is rebuilt, so the items' indexes follow the types again.
    sketches_->releaseSlot(kTypeSketchSlot);
    barTypeList_->clear();
    for (size_t i = 0; i < barTypes_.size(); ++i)
        addBarTypeItem(i);
    if (toSelect >= 0)
        barTypeList_->selectItem(toSelect);

    int32_t target = -1;
    const auto& firstRow = moved.front().row;
    if (firstRow->rebuild) {
        for (size_t i = 0; i < barTypes_.size(); ++i) {
            // When members were kept, toSelect is the type they were split from, and the moved
            // ones must not return to it.
            if (int32_t(i) == toSelect || barTypes_[i].empty())
                continue;
            const auto& other = barTypes_[i].front().row;
            // Only the first member of each type is compared, and a later match replaces an
            // earlier one.
            if (other->rebuild && other->rebuild->shapeCodes == firstRow->rebuild->shapeCodes)
                target = int32_t(i);
        }
    }
    // The moved members are not in barTypes_ here, so they are numbered after the remaining ones:
    // with a highest serial of 9, two moved bars get 10 and 11 and sort behind the others in
    // regroupBarTypes.
    int32_t serial = 0;
    for (const BarType& each : barTypes_)
        for (const BarTypeMember& member : each)
            serial = std::max(serial, member.row->serial);
    for (BarTypeMember& member : moved)
        member.row->serial = ++serial;
    if (target >= 0) {
        BarType& into = barTypes_[size_t(target)];
        into.insert(into.end(), moved.begin(), moved.end());
    } else {
        barTypes_.push_back(std::move(moved));
        addBarTypeItem(barTypes_.size() - 1);
    }
    sketches_->copySlotPixels(kTypeSketchSlot, true);
    fillBarMemberList();
    return true;
}

// Applies the change to the formulas of the whole selected type, not just to the selected members.
// False means that no valid type is selected; a type without formulas still gives true.
bool GUI_ParmtabPhase::changeTypeFormulas(const std::function<void(rebarRebuildInfo&)>& change)
{
    const int32_t t = selectedBarType();
    if (t < 0 || size_t(t) >= barTypes_.size())
        return false;
    BarType& type = barTypes_[size_t(t)];
    const std::string before = type.empty() ? std::string() : barTypeLabel(size_t(t), type.front());
    for (BarTypeMember& member : type)
        if (member.row->rebuild)
            change(*member.row->rebuild);
    // The label depends on the kind and name of the first member, so the item is rewritten only
    // when the change altered it.
    if (!type.empty() && size_t(t) < barTypeList_->items.size() && barTypeLabel(size_t(t), type.front()) != before)
        barTypeList_->items[size_t(t)]->setText(barTypeLabel(size_t(t), type.front()));
    return true;
}

// Kind 1 is the one whose label takes the free name, so the name field is enabled for it alone.
// The stored name survives a change to another kind.
void GUI_ParmtabPhase::setCustomType(int32_t kind)
{
    if (changeTypeFormulas([kind](rebarRebuildInfo& f) { f.kind = kind; }))
        customTypeName_->setEnabled(kind == 1);
}

void GUI_ParmtabPhase::setCustomTypeName(const std::string& text)
{
    changeTypeFormulas([&text](rebarRebuildInfo& f) { f.name = text; });
}

}  // namespace zel
