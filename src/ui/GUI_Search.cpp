#include "ui/GUI_Search.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "app/GraphicsSystem.h"
#include "dialogs/GUI_BuildingList.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/LogBase.h"
#include "foundation/TextMarkup.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Main.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {

namespace {

constexpr uint32_t kSearchBeam = 0x200, kSearchColumn = 0x2000, kSearchRegion = 0x80000, kSearchPanel = 0x100000;

bool ticked(CEGUI::Window* box)
{
    auto* check = dynamic_cast<CEGUI::ToggleButton*>(box);
    return check && check->isSelected();
}

void tick(CEGUI::Window* box, bool on)
{
    if (auto* check = dynamic_cast<CEGUI::ToggleButton*>(box))
        check->setSelected(on);
}

// Whether the n characters at text hold the m characters at lowered (lower-case ASCII, m > 0)
// when text's ASCII capitals are read as lower case. Plain pointer loops: nothing is copied.
bool holdsLoweredAscii(const char* text, size_t n, const char* lowered, size_t m)
{
    if (m > n)
        return false;
    const char first = lowered[0];
    const char firstCapital = first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
    for (const char *at = text, *last = text + (n - m); at <= last; ++at) {
        if (*at != first && *at != firstCapital)
            continue;
        size_t k = 1;
        while (k < m) {
            const char c = at[k];
            if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != lowered[k])
                break;
            ++k;
        }
        if (k == m)
            return true;
    }
    return false;
}

// Whether the display name of a member (the floor's affixes around its name or number, the
// name alone when verbatim: the rule of makeQualifiedNameOnFloor) holds lowered, compared in
// lower-case ASCII; name is the caller's buffer, reused across members that need one.
bool searchNameHolds(const FloorLayer& floor, const BaseObject& object, const std::string& lowered,
                     std::string& name)
{
    const char* text = nullptr;
    size_t size = 0;
    if (object.verbatimName && !object.name.empty()) {
        text = object.name.data();
        size = object.name.size();
    } else {
        name.clear();
        if (!object.verbatimName)
            name = floor.namePrefixRef(object);
        if (object.name.empty())
            name += std::to_string(object.number);
        else
            name += object.name;
        if (!object.verbatimName)
            name += floor.nameSuffixRef(object);
        text = name.data();
        size = name.size();
    }
    return holdsLoweredAscii(text, size, lowered.data(), lowered.size());
}

// Index of the floor layer that holds the object in the current building, or -1.
int floorIndexOf(const BaseObject& object)
{
    std::shared_ptr<BaseObject> at = object.getOwner().lock();
    while (at && at->getTypeFlag() != 0x10)
        at = at->getOwner().lock();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!at || !objects)
        return -1;
    const auto& floors = objects->currentBuilding().floors;
    const auto it = std::find(floors.begin(), floors.end(), at);
    return it == floors.end() ? -1 : int(it - floors.begin());
}

}  // namespace

GUI_Search::GUI_Search()
{
    caption = "搜索构件";
    windowTitle = "搜索构件";
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* layout = nullptr;
    try {
        layout = manager->loadLayoutFromFile(kLayout);
    } catch (const CEGUI::Exception& error) {
        consolePrint(std::string("无法读取界面文件 ") + kLayout + ": " + error.getMessage().c_str(), kConsoleError);
        return;
    }
    CEGUI::Window* root = layout->getChild("StaticImage");
    layout->removeChild(root);
    manager->destroyWindow(layout);
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    root->setVisible(false);
    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);
    setRootWindow(root);
    box_ = root->getChild("Content");
    beams_ = root->getChild("CheckboxBeam");
    columns_ = root->getChild("CheckboxColumn");
    panels_ = root->getChild("CheckboxPlate");
    for (const char* name : {"ButtonSearch", "ButtonAll", "ButtonNone", "ButtonAllAns"})
        root->getChild(name)->subscribeEvent(CEGUI::PushButton::EventClicked,
                                             CEGUI::Event::Subscriber(&GUI_Search::onButton, this));
    list_ = std::make_unique<TreeView_Container>();
    list_->setMultiSelect(true);
    list_->attachTo(root->getChild("ans"));
    list_->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                          [this](TreeView_Container& list) { onRowsChosen(list); });
}

GUI_Search::~GUI_Search()
{
    list_.reset();
    if (CEGUI::Window* root = rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

void GUI_Search::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (show && box_)
        box_->activate();
}

void GUI_Search::setKinds(bool beams, bool columns, bool panels)
{
    tick(beams_, beams);
    tick(columns_, columns);
    tick(panels_, panels);
}

std::vector<std::weak_ptr<BaseObject>> GUI_Search::findMembers(BuildingRecord& building, const std::string& text,
                                                               bool beams, bool columns, bool panels)
{
    std::vector<std::weak_ptr<BaseObject>> found;
    const std::string lowered = toLowerAscii(text);
    if (lowered.empty())
        return found;
    std::string name;
    // One pass over each floor's children, kinds gathered apart and joined in their order.
    // A floor's children stand under it, so a child of a floor still there is removed exactly
    // when its own flag says so (and a panel when its region's or its own does).
    std::vector<std::weak_ptr<BaseObject>> foundBeams, foundColumns, foundPanels;
    for (const auto& floorObject : building.floors) {
        // Names come from a floor layer's affixes; members of anything else have none.
        if (!floorObject || floorObject->getTypeFlag() != FloorLayer::kTypeFlag || floorObject->isRemoved())
            continue;
        const auto& floor = static_cast<const FloorLayer&>(*floorObject);
        floor.forEachChild([&](const std::shared_ptr<BaseObject>& child) {
            const BaseObject* member = child.get();
            if (!member || (member->stateFlags & BaseObject::kRemoved))
                return;
            const uint32_t type = member->getTypeFlag();
            if (type == kSearchBeam) {
                if (beams && searchNameHolds(floor, *member, lowered, name))
                    foundBeams.push_back(child);
            } else if (type == kSearchColumn) {
                if (columns && searchNameHolds(floor, *member, lowered, name))
                    foundColumns.push_back(child);
            } else if (type == kSearchRegion && panels) {
                member->forEachChild([&](const std::shared_ptr<BaseObject>& panel) {
                    const BaseObject* p = panel.get();
                    if (p && p->getTypeFlag() == kSearchPanel && !(p->stateFlags & BaseObject::kRemoved) &&
                        searchNameHolds(floor, *p, lowered, name))
                        foundPanels.push_back(panel);
                });
            }
        });
    }
    found = std::move(foundBeams);
    found.insert(found.end(), foundColumns.begin(), foundColumns.end());
    found.insert(found.end(), foundPanels.begin(), foundPanels.end());
    return found;
}

std::string GUI_Search::rowText(size_t index, BaseObject& member)
{
    std::string text = std::to_string(index) + "  ";
    switch (member.getTypeFlag()) {
    case kSearchBeam: return text + "梁  " + makeQualifiedName(member, false);
    case kSearchColumn: return text + "柱  " + makeQualifiedName(member, false);
    case kSearchPanel: return text + "板  " + makeQualifiedName(member, false);
    default: return text;
    }
}

void GUI_Search::search()
{
    if (!list_)
        return;
    const bool before = updating;
    updating = true;
    list_->clear();
    results_.clear();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    const std::string text = box_ ? std::string(box_->getText().c_str()) : std::string();
    if (objects && !text.empty())
        results_ = findMembers(objects->currentBuilding(), text, ticked(beams_), ticked(columns_), ticked(panels_));
    for (size_t i = 0; i < results_.size(); ++i) {
        auto member = results_[i].lock();
        if (!member)
            continue;
        TreeView_Item* item = list_->addItem();
        item->setText(rowText(i, *member));
        item->userData = int64_t(i);
        item->setTextColour("FF000000");
    }
    updating = before;
}

bool GUI_Search::onButton(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    const std::string name = event && event->window ? event->window->getName().c_str() : "";
    if (name == "ButtonSearch") {
        search();
    } else if (name == "ButtonAll") {
        tick(panels_, true);
        tick(beams_, true);
        tick(columns_, true);
    } else if (name == "ButtonNone") {
        tick(panels_, false);
        tick(beams_, false);
        tick(columns_, false);
    } else if (name == "ButtonAllAns" && list_) {
        list_->selectAll();
        onRowsChosen(*list_);
    }
    if (event && event->window)
        event->window->deactivate();
    if (box_)
        box_->activate();
    return true;
}

bool GUI_Search::onRowsChosen(TreeView_Container& list)
{
    if (updating)
        return false;
    const std::vector<TreeView_Item*> chosen = collectSelectedTreeItems(list.items);
    if (chosen.empty())
        return false;
    std::vector<int> floors;
    std::vector<std::weak_ptr<BaseObject>> members;
    for (TreeView_Item* item : chosen) {
        const int64_t index = item->userData;
        if (index < 0 || size_t(index) >= results_.size())
            continue;
        // An erased or removed member is left out; the other rows go on.
        auto member = results_[size_t(index)].lock();
        if (!member || member->isRemoved())
            continue;
        const int floor = floorIndexOf(*member);
        if (floor != -1 && std::find(floors.begin(), floors.end(), floor) == floors.end())
            floors.push_back(floor);
        members.push_back(member);
    }
    if (GraphicsSystem* system = GraphicsSystem::getSingletonPtr())
        system->queueDeferred(GraphicsSystem::kDeferredA, [floors, members] { goToMembers(floors, members); });
    else
        goToMembers(floors, members);
    return true;
}

void GUI_Search::goToMembers(const std::vector<int>& floors, const std::vector<std::weak_ptr<BaseObject>>& members)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!floors.empty() && objects) {
        // The floor list shows the first member's floor as the chosen row.
        if (GUI_BuildingList* list = main ? main->buildingList.get() : nullptr; list && list->floorList()) {
            list->refresh();
            list->showFloor(uint64_t(floors.front()));
        }
        objects->refreshObjects(floors.front());
    }
    if (!main)
        return;
    SelectionSet record;
    for (const auto& weak : members)
        if (auto member = weak.lock(); member && !member->isRemoved())
            record.objects.push_back(member);
    record.normalise();
    main->endIsolation();
    main->selectCandidates(record, true, nullptr, false, false);
    main->isolateSelection(nullptr, false);
    main->selectCandidates(record, true, nullptr, true, false);
    main->zoomExtents();
}

void GUI_Search::onModelChanged(void* argument)
{
    GUI_Base::onModelChanged(argument);
    if (visible)
        search();
}

void GUI_Search::releaseModelReferences()
{
    GUI_Base::releaseModelReferences();
    if (list_)
        list_->clear();
    results_.clear();
}

}  // namespace zel
