#include "dialogs/GUI_BuildingList.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NaturalOrder.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/Wall.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/StandInRoot.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {

namespace {

constexpr const char* kBuildingListKindTexts[] = {"板", "梁", "柱", "墙", "楼梯"};

// The work phase of the graphics system, else the one the object manager is told.
int currentWorkPhase()
{
    if (GraphicsSystem* system = GraphicsSystem::getSingletonPtr())
        return system->workPhase;
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    return objects && objects->workPhase ? objects->workPhase() : 0;
}

std::vector<std::shared_ptr<BaseObject>>* buildingFloors()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    return objects ? &objects->currentBuilding().floors : nullptr;
}

// The floor's number: its index in the building's floor list (-1 when not there).
int64_t floorNumber(const BaseObject* floor)
{
    const auto* floors = buildingFloors();
    if (!floors || !floor)
        return -1;
    for (size_t i = 0; i < floors->size(); ++i)
        if ((*floors)[i].get() == floor)
            return int64_t(i);
    return -1;
}

using MembersByKind = std::array<std::vector<BaseObject*>, size_t(BuildingListMemberKind::Count)>;

// The floor's live members of every listed kind in child order (panels region by region, flights
// stair by stair), the children read in one pass under the child lock.
MembersByKind membersByKind(const FloorLayer& floor)
{
    MembersByKind out;
    if (floor.isRemoved())
        return out;
    std::vector<const Plate*> plates;
    floor.forEachChild([&](const std::shared_ptr<BaseObject>& c) {
        if (!c || (c->stateFlags & BaseObject::kRemoved))
            return;
        switch (c->getTypeFlag()) {
        case Plate::kTypeFlag: plates.push_back(static_cast<const Plate*>(c.get())); break;
        case Beam2::kTypeFlag: out[size_t(BuildingListMemberKind::Beams)].push_back(c.get()); break;
        case Column2::kTypeFlag: out[size_t(BuildingListMemberKind::Columns)].push_back(c.get()); break;
        // The floor's walls: cast in place and precast alike.
        case Wall::kTypeFlag:
        case Wall_prefab3D::kTypeFlag: out[size_t(BuildingListMemberKind::Walls)].push_back(c.get()); break;
        default: break;
        }
    });
    for (const Plate* plate : plates)
        for (subPlate* panel : plate->panels())
            out[size_t(BuildingListMemberKind::Panels)].push_back(panel);
    out[size_t(BuildingListMemberKind::Flights)] = floor.collectStairFlights();
    return out;
}

int64_t identityValue(const BaseObject* object) { return int64_t(reinterpret_cast<intptr_t>(object)); }

void selectQuietly(TreeView_Item* item)
{
    if (!item || item->selected)
        return;
    item->selected = true;
    item->refresh();
}

// What a rebuild keeps of the tree the user sees: which floor and kind items are unfolded (by the
// floor's number and the kind's index), how far the list is scrolled, and the search text with
// its filtered copy.
struct KeptTreeState {
    std::set<int64_t> openFloors;
    std::set<std::pair<int64_t, int64_t>> openKinds;
    float scroll = 0;
    std::string filter;
};

KeptTreeState keepTreeState(const TreeView_Container& tree)
{
    KeptTreeState kept;
    for (const auto& floor : tree.items) {
        if (!floor)
            continue;
        if (floor->expanded)
            kept.openFloors.insert(floor->userData);
        for (const auto& kind : floor->children)
            if (kind && kind->expanded)
                kept.openKinds.insert({floor->userData, kind->userData});
    }
    if (tree.verticalScrollbar)
        kept.scroll = static_cast<const CEGUI::Scrollbar*>(tree.verticalScrollbar)->getScrollPosition();
    if (tree.filterEdit)
        kept.filter = tree.filterEdit->getText().c_str();
    return kept;
}

void restoreTreeState(TreeView_Container& tree, const KeptTreeState& kept)
{
    for (const auto& floor : tree.items) {
        if (!floor)
            continue;
        for (const auto& kind : floor->children)
            if (kind && kept.openKinds.count({floor->userData, kind->userData}))
                kind->setExpanded(true, false);
        if (kept.openFloors.count(floor->userData))
            floor->setExpanded(true, false);
    }
    // The bar still has the old list's size, which the same items unfolded give again: the next
    // layout pass keeps the position (no event, the tree is being filled).
    const bool wasBusy = tree.busy;
    tree.busy = true;
    if (tree.verticalScrollbar && kept.filter.empty())
        static_cast<CEGUI::Scrollbar*>(tree.verticalScrollbar)->setScrollPosition(kept.scroll);
    tree.busy = wasBusy;
    if (kept.filter.empty() || !tree.filterEdit)
        return;
    // The search stays: its text back in the box, and the filtered copy made again from the new
    // items.
    tree.busy = true;
    tree.filterEdit->setText(reinterpret_cast<const CEGUI::utf8*>(kept.filter.c_str()));
    tree.busy = wasBusy;
    tree.applyFilter();
}

TreeView_Item* topItemWithValue(TreeView_Container& tree, int64_t value)
{
    for (const auto& item : tree.items)
        if (item && item->userData == value)
            return item.get();
    return nullptr;
}

}  // namespace

bool compareListedMembers(BaseObject* a, BaseObject* b)
{
    BaseObject* fa = a->findFloorLayer();
    BaseObject* fb = b->findFloorLayer();
    if (fa != fb)
        return floorNumber(fa) < floorNumber(fb);
    if (const auto* floor = dynamic_cast<const FloorLayer*>(fa)) {
        const int ia = floor->findNumberingAreaIndex(*a), ib = floor->findNumberingAreaIndex(*b);
        if (ia != ib)
            return ia < ib;
    }
    const std::string na = makeQualifiedName(*a, false), nb = makeQualifiedName(*b, false);
    if (na == nb)
        return a < b;
    return naturalOrderLess(na, nb);
}

std::vector<std::string> sortListedMembers(const FloorLayer& floor, std::vector<BaseObject*>& members)
{
    // The order of compareListedMembers with each member's numbering area and name found once,
    // not at every comparison.
    struct Key {
        BaseObject* member;
        int area;
        std::string name;
        size_t keyAt, keyLength;  // the name's natural-order key in `orders`
        // The key's first eight units, high unit first, zeros past its end: two heads that
        // differ order their keys as the keys do; equal heads leave it to the whole keys.
        std::array<uint64_t, 2> head;
    };
    // The keys again as bytes, each unit high byte first: compared as bytes (memcmp) they order
    // as their units do.
    std::u16string orders;
    std::vector<Key> keys;
    keys.reserve(members.size());
    orders.reserve(members.size() * 12);
    for (BaseObject* m : members) {
        Key k{m, floor.findNumberingAreaIndex(*m), {}, orders.size(), 0, {0, 0}};
        makeQualifiedNameOnFloor(floor, *m, false, k.name);
        appendNaturalOrderKey(k.name, orders);
        k.keyLength = orders.size() - k.keyAt;
        for (size_t u = 0; u < 8; ++u)
            k.head[u / 4] = (k.head[u / 4] << 16) | (u < k.keyLength ? uint64_t(orders[k.keyAt + u]) : 0u);
        keys.push_back(std::move(k));
    }
    // Indices are sorted, not the keys, so that no name moves while sorting.
    std::vector<uint32_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = uint32_t(i);
    std::string bytes(orders.size() * 2, '\0');
    for (size_t u = 0; u < orders.size(); ++u) {
        bytes[2 * u] = char(uint16_t(orders[u]) >> 8);
        bytes[2 * u + 1] = char(uint16_t(orders[u]) & 0xFF);
    }
    const std::string_view all(bytes);
    std::stable_sort(order.begin(), order.end(), [&keys, all](uint32_t i, uint32_t j) {
        const Key& a = keys[i];
        const Key& b = keys[j];
        if (a.area != b.area)
            return a.area < b.area;
        if (a.head != b.head)
            return a.head < b.head;
        if (const int c = all.substr(2 * a.keyAt, 2 * a.keyLength).compare(all.substr(2 * b.keyAt, 2 * b.keyLength)))
            return c < 0;
        // Equivalent names keep their order; equal ones go by identity.
        return a.name == b.name && a.member < b.member;
    });
    std::vector<std::string> names;
    names.reserve(keys.size());
    for (size_t i = 0; i < order.size(); ++i) {
        members[i] = keys[order[i]].member;
        names.push_back(std::move(keys[order[i]].name));
    }
    return names;
}

GUI_BuildingList::GUI_BuildingList()
{
    makeStandInRoot(*this, "GUI_BuildingList");
}

GUI_BuildingList::~GUI_BuildingList()
{
    tree_.reset();
    destroyStandInRoot(*this);
}

void GUI_BuildingList::buildContents()
{
    CEGUI::Window* root = rootWindow();
    if (!root || !CEGUI::WindowManager::getSingletonPtr())
        return;
    tree_ = std::make_unique<TreeView_Container>();
    tree_->attachTo(root);
    tree_->setMultiSelect(false);
    tree_->setFilterBarVisible(true);
    tree_->setRefreshButtonVisible(true);
    tree_->layoutHeader();
    tree_->setRefreshHandler([this] { requestRefresh(); });
    tree_->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                          [this](TreeView_Container&) { onItemSelectionChanged(); });
}

bool GUI_BuildingList::inPhase(bool alsoPhase4) const
{
    const int phase = currentWorkPhase();
    return phase == 2 || (alsoPhase4 && phase == 4);
}

void GUI_BuildingList::refresh()
{
    auto* floors = buildingFloors();
    if (!tree_ || !floors || !visible || !inPhase(true)) {
        return;
    }
    const bool modelling = currentWorkPhase() == 2;
    {
        restoreUpdatingFlag scope(updating);
        // A rebuild follows every click that selects or shows something: what the user unfolded
        // and searched for stays as it was.
        const KeptTreeState kept = keepTreeState(*tree_);
        tree_->clear();
        const std::string black = "FF000000", notPrefabricated = "非预制";
        const size_t n = floors->size();
        for (size_t k = n; k-- > 0;) {
            const auto* floor = dynamic_cast<const FloorLayer*>((*floors)[k].get());
            TreeView_Item* floorItem = tree_->addItem();
            floorItem->setText((floor ? floor->floorRangeText() : std::string()) + "F (3D)");
            floorItem->setUserData(int64_t(k));
            floorItem->setTextColour("FF000000");
            if (currentFloor_ == kNoFloor)
                currentFloor_ = 0;
            if (!modelling || !floor)
                continue;
            MembersByKind byKind = membersByKind(*floor);
            for (int kind = 0; kind < int(BuildingListMemberKind::Count); ++kind) {
                std::vector<BaseObject*>& members = byKind[size_t(kind)];
                if (members.empty())
                    continue;
                TreeView_Item* kindItem = floorItem->addChild();
                kindItem->setText(kBuildingListKindTexts[kind]);
                kindItem->setUserData(kind);
                kindItem->setTextColour("FF000000");
                std::vector<std::string> names = sortListedMembers(*floor, members);
                for (size_t i = 0; i < members.size(); ++i) {
                    BaseObject* member = members[i];
                    TreeView_Item* memberItem = kindItem->addChild();
                    // The sorted names move into their items; the fixed texts are made once.
                    if (member->layerColours != 0)
                        memberItem->setText(std::move(names[i]));
                    else
                        memberItem->setText(notPrefabricated);
                    memberItem->setUserData(identityValue(member));
                    memberItem->setTextColour(black);
                }
            }
        }
        const auto* only = n == 1 ? dynamic_cast<const FloorLayer*>((*floors)[0].get()) : nullptr;
        if (modelling && (n >= 2 || (only && only->storeyCount != 1))) {
            TreeView_Item* all = tree_->addItem();
            all->setText("全部(3D)");
            all->setUserData(int64_t(n));
            all->setTextColour("FF000000");
        }
        if (n > 0) {
            int shown = 0;
            for (size_t i = 0; i < n; ++i)
                if ((*floors)[i] && (*floors)[i]->isShownInHierarchy()) {
                    ++shown;
                    currentFloor_ = i;
                }
            if (shown > 1)
                currentFloor_ = n;
            if (currentFloor_ > n)
                currentFloor_ = n;
        }
        restoreTreeState(*tree_, kept);
        selectQuietly(topItemWithValue(*tree_, int64_t(currentFloor_)));
    }
    GUI_Base::refresh();
}

void GUI_BuildingList::leaveMode()
{
    if (visible && inPhase(false))
        syncTreeSelection(0);
    GUI_Base::leaveMode();
}

void GUI_BuildingList::onUndoChanged(UndoBase* record)
{
    if (visible && inPhase(true)) {
        refresh();
        syncTreeSelection(0);
    }
    GUI_Base::onUndoChanged(record);
}

void GUI_BuildingList::onModelChanging(void* argument)
{
    if (visible && inPhase(false))
        syncTreeSelection(1);
    GUI_Base::onModelChanging(argument);
}

void GUI_BuildingList::update(double)
{
    if (!inPhase(false))
        return;
    if (refreshPending_) {
        refresh();
        refreshPending_ = false;
    }
}

void GUI_BuildingList::setVisible(bool show)
{
    if (show && inPhase(true)) {
        GUI_Base::setVisible(true);
        refresh();
    } else {
        GUI_Base::setVisible(false);
    }
}

bool GUI_BuildingList::onSelectionChanged(void* undoSlot)
{
    if (visible && inPhase(false) && !updating) {
        syncTreeSelection(0);
        GUI_Base::onSelectionChanged(undoSlot);
    }
    return false;
}

void GUI_BuildingList::requestRefresh()
{
    if (!updating)
        refreshPending_ = true;
}

void GUI_BuildingList::syncTreeSelection(int mode)
{
    if (!tree_)
        return;
    restoreUpdatingFlag scope(updating);
    tree_->clearSelection(true);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (main) {
        const std::vector<std::shared_ptr<BaseObject>> selected = main->selection.objects;
        for (const auto& object : selected) {
            if (!object)
                continue;
            std::vector<BaseObject*> listed;
            switch (object->getTypeFlag()) {
            case Stair::kTypeFlag:
                if (auto* stair = dynamic_cast<Stair*>(object.get()))
                    for (BaseObject* flight : stair->collectFlights(false))
                        listed.push_back(flight);
                break;
            case Plate::kTypeFlag:
                for (subPlate* panel : object->childrenOfType<subPlate>())
                    listed.push_back(panel);
                break;
            case Beam2::kTypeFlag:
            case Stair::kPartTypeFlag:
            case Column2::kTypeFlag:
            case Wall::kTypeFlag:
            case 0x8000:  // prefabricated wall
            case subPlate::kTypeFlag:
                listed.push_back(object.get());
                break;
            default:
                break;
            }
            for (BaseObject* member : listed)
                if (BaseObject* floor = member->findFloorLayer())
                    markObjectItem(uint64_t(floorNumber(floor)), mode, member);
        }
    }
    selectQuietly(topItemWithValue(*tree_, int64_t(currentFloor_)));
}

void GUI_BuildingList::markObjectItem(uint64_t floor, int mode, BaseObject* object)
{
    if (!tree_)
        return;
    TreeView_Item* found = nullptr;
    for (const auto& item : tree_->items)
        if (item && item->userData == int64_t(floor))
            if ((found = item->findByUserData(identityValue(object))) && found != item.get())
                break;
    if (!found || found->path.size() != 3)
        return;
    TreeView_Item* kindItem = found->parent;
    if (mode == 0) {
        selectQuietly(found);
        if (TreeView_Item* floorItem = found->findAncestor(0)) {
            selectQuietly(floorItem);
            currentFloor_ = uint64_t(floorItem->userData);
        }
        selectQuietly(kindItem);
        return;
    }
    if (!kindItem)
        return;
    kindItem->removeChild(found);
    if (kindItem->children.empty() && kindItem->parent)
        kindItem->parent->removeChild(kindItem);
}

void GUI_BuildingList::showFloor(uint64_t number)
{
    if (!tree_)
        return;
    restoreUpdatingFlag scope(updating);
    tree_->clearSelection(true);
    currentFloor_ = number;
    selectQuietly(topItemWithValue(*tree_, int64_t(number)));
}

bool GUI_BuildingList::onItemSelectionChanged()
{
    if (updating || !tree_)
        return true;
    {
        restoreUpdatingFlag scope(updating);
        ObjectManager* objects = ObjectManager::getSingletonPtr();
        auto* floors = buildingFloors();
        const size_t n = floors ? floors->size() : 0;
        const std::vector<TreeView_Item*> chosen = collectSelectedTreeItems(tree_->items);
        if (!chosen.empty() && objects) {
            std::map<int64_t, std::vector<int64_t>> filed;
            for (TreeView_Item* item : chosen) {
                if (item->path.size() == 1) {
                    currentFloor_ = uint64_t(item->userData);
                    objects->refreshObjects(currentFloor_ < n ? int(currentFloor_) : -1);
                } else if (item->path.size() == 3) {
                    TreeView_Item* floorItem = item->findAncestor(0);
                    if (floorItem && floorItem->userData >= 0 && uint64_t(floorItem->userData) < n)
                        filed[floorItem->userData].push_back(item->userData);
                }
            }
            std::vector<std::shared_ptr<BaseObject>> taken;
            for (const auto& [number, values] : filed) {
                const auto* floor = dynamic_cast<const FloorLayer*>((*floors)[size_t(number)].get());
                if (!floor)
                    continue;
                std::map<int64_t, BaseObject*> members;
                for (const std::vector<BaseObject*>& ofKind : membersByKind(*floor))
                    for (BaseObject* member : ofKind)
                        members[identityValue(member)] = member;
                for (int64_t value : values)
                    if (auto it = members.find(value); it != members.end())
                        if (auto shared = it->second->weak_from_this().lock())
                            taken.push_back(shared);
            }
            if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
                main->clearSelection(nullptr, false, false);
                if (filed.size() == 1)
                    objects->refreshObjects(int(filed.begin()->first));
                if (!taken.empty()) {
                    SelectionSet next = main->selection;
                    for (const auto& member : taken)
                        next.objects.push_back(member);
                    main->setSelection(next, nullptr, true, false);
                }
                if (filed.size() == 1)
                    main->zoomExtents();
            }
        }
    }
    syncTreeSelection(0);
    return true;
}

}  // namespace zel
