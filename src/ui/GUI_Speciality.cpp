#include "ui/GUI_Speciality.h"

#include "dialogs/GUI_TutorialManager.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/GraphicsSystem.h"
#include "catalogue/ComponentNumbering.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "recognition/SearchResult.h"
#include "stair/Stair.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/InterfaceVocabulary.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "wall/Wall2D.h"
#include "wallpart/subwall_base.h"

namespace zel {

namespace {

// Raises the panel's updating flag for a scope and puts the former value back.
struct SpecialityBusy {
    explicit SpecialityBusy(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~SpecialityBusy() { flag = before; }
    bool& flag;
    bool before;
};

int specialityPhase()
{
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    return system ? system->workPhase : 0;
}

bool switchOn(CEGUI::Window* window)
{
    auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(window);
    return !toggle || toggle->isSelected();
}

// Rows of the bars and truss bars picked one by one inside an opened slab panel: they are no
// objects of a category, so choosing such a row keeps them picked.
constexpr int32_t kPickedBarsRow = -4;
constexpr int32_t kPickedTrussRow = -5;

// "钢筋Φ8" for picked bars of one diameter, "钢筋" for several diameters.
std::string pickedBarsName(const SelectionSet& selection)
{
    long diameter = -1;
    for (const auto& [bar, lines] : selection.rebarParts) {
        if (!bar)
            continue;
        const long d = std::lround(double(bar->radius) * 2000.0);
        if (diameter >= 0 && d != diameter)
            return "钢筋";
        diameter = d;
    }
    return diameter > 0 ? "钢筋Φ" + std::to_string(diameter) : "钢筋";
}

std::string countText(int64_t n)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d)", int(n));
    return text;
}

// Group start positions and their closing positions in the category table.
struct CategoryGroup {
    int start, closing;
};
constexpr CategoryGroup kCategoryGroups[] = {{0, 13}, {14, 27}, {28, 33}, {34, 48}, {49, 52}};

constexpr const char* kSwitchNames[] = {"showprefab", "showunprefab", "showdefaultID", "showcustomID"};

}  // namespace

GUI_Speciality::GUI_Speciality()
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* layout = loadLayoutTopWith(kLayout, {"Speciality"});
    if (!layout)
        return;
    CEGUI::Window* root = layout->getChild("Speciality");
    layout->removeChild(root);
    manager->destroyWindow(layout);
    root->setHorizontalAlignment(CEGUI::HA_LEFT);
    root->setVerticalAlignment(CEGUI::VA_TOP);
    root->setVisible(false);
    setRootWindow(root);
    root->getChild("ButtonText")->subscribeEvent(CEGUI::PushButton::EventClicked,
                                                 CEGUI::Event::Subscriber(&GUI_Speciality::onNumbering, this));
    for (const char* name : kSwitchNames)
        root->getChild(name)->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                             CEGUI::Event::Subscriber(&GUI_Speciality::onSwitchChanged, this));
    list_ = std::make_unique<TreeView_Container>();
    list_->setMultiSelect(true);
    list_->attachTo(root);
    list_->subscribeEvent(TreeView_Container::EventItemSelectionStateChanged,
                          [this](TreeView_Container&) { onCategoriesChosen(); });
    // The guide's "选择过滤器" step points at the numbering button and the custom-ID switch; without
    // them the guide's chain of phase 1 would stop before that step.
    if (GUI_TutorialManager* guide = GUI_TutorialManager::getSingletonPtr())
        guide->setStepTargets(kGuideStep, {root->getChild("ButtonText"), root->getChild("showcustomID")});
}

GUI_Speciality::~GUI_Speciality()
{
    list_.reset();
    held_.clear();
    if (CEGUI::Window* root = rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

CEGUI::Window* GUI_Speciality::switchWindow(const char* name) const
{
    CEGUI::Window* root = rootWindow();
    return root && root->isChild(name) ? root->getChild(name) : nullptr;
}

bool GUI_Speciality::active() const
{
    const int phase = specialityPhase();
    return (phase == 1 || phase == 2 || phase == 4) && visible && !updating;
}

void GUI_Speciality::setVisible(bool show)
{
    const int phase = specialityPhase();
    if (phase != 1 && phase != 2 && phase != 4)
        show = false;
    GUI_Base::setVisible(show);
    CEGUI::Window* root = rootWindow();
    if (!show || !root || !list_)
        return;
    CEGUI::Window* button = root->getChild("ButtonText");
    CEGUI::Window* heading = root->getChild("StaticText");
    const float headingHeight = heading->getPixelSize().d_height;
    if (CEGUI::Window* listWindow = list_->root) {
        listWindow->setSize(CEGUI::USize(
            CEGUI::UDim(0, root->getPixelSize().d_width - button->getPixelSize().d_width - 20),
            CEGUI::UDim(0, root->getPixelSize().d_height - headingHeight)));
        listWindow->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, headingHeight)));
    }
}

int32_t GUI_Speciality::lookupCategory(int group, int32_t key)
{
    const auto& table = SelectionCategoryTable;
    for (const CategoryGroup& g : kCategoryGroups) {
        if (g.start != group)
            continue;
        for (int i = g.start; i < g.closing && size_t(i) < table.size(); ++i)
            if (table[size_t(i)].value == key && table[size_t(i)].value != -1)
                return table[size_t(i)].index;
        return size_t(g.closing) < table.size() ? table[size_t(g.closing)].index : kSelectionCategoryOther;
    }
    return kSelectionCategoryOther;
}

int32_t GUI_Speciality::categoryOf(const BaseObject& object, int phase, int32_t* kindOut, int* groupOut)
{
    int32_t kind = int32_t(object.getTypeFlag());
    int group = 0;
    if (kind == 0x1000)
        group = 34;
    else if (kind == 0x400)
        group = 49;
    if (phase == 1 || phase == 4) {
        if (const auto* wall = dynamic_cast<const Wall2D*>(&object)) {
            kind = wall->wallKind;
            group = 28;
        } else if (const SearchResult* record = object.getSearchResult()) {
            kind = record->kind;
            group = 14;
        }
    }
    if (kind == 0x1000) {
        const auto* part = dynamic_cast<const subwall_base*>(&object);
        kind = std::min(part ? part->kind : 0, 4096);
    } else if (kind == 0x400) {
        kind = object.getKindParameter();
    }
    if (kindOut)
        *kindOut = kind;
    if (groupOut)
        *groupOut = group;
    return lookupCategory(group, kind);
}

GUI_Speciality::Switches GUI_Speciality::switches() const
{
    Switches on;
    on.prefab = switchOn(switchWindow("showprefab"));
    on.unprefab = switchOn(switchWindow("showunprefab"));
    on.defaultId = switchOn(switchWindow("showdefaultID"));
    on.customId = switchOn(switchWindow("showcustomID"));
    return on;
}

bool GUI_Speciality::passes(const BaseObject& object, const Switches& on)
{
    if (object.isRemoved())
        return false;
    // The prefabricated flag is the object's detail byte.
    const bool prefab = object.layerColours != 0;
    if (!(prefab ? on.prefab : on.unprefab))
        return false;
    return object.name.empty() ? on.defaultId : on.customId;
}

void GUI_Speciality::rebuild(bool take)
{
    if (!list_)
        return;
    const bool before = updating;
    updating = true;
    list_->clearSelection(true);
    list_->clear();
    if (take)
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            held_ = main->selection.objects;
    const int phase = specialityPhase();
    struct Count {
        int64_t objects = 0, extra = 0;
    };
    std::map<int32_t, Count> counts;
    const Switches on = switches();
    for (const auto& object : held_) {
        if (!object || !passes(*object, on))
            continue;
        Count& c = counts[categoryOf(*object, phase)];
        ++c.objects;
        const uint32_t type = object->getTypeFlag();
        if (type == 0x80000 || type == 0x100) {
            for (const auto& child : object->getChildren())
                if (child && (child->getTypeFlag() == 0x40 || (type == 0x80000 && child->getTypeFlag() == 0x100000)))
                    ++c.extra;
            if (const auto* stair = dynamic_cast<const Stair*>(object.get()))
                c.extra += int64_t(stair->collectFlights(false).size());
        }
    }
    int rows = 0;
    auto addRow = [&](const std::string& text, int32_t id) {
        TreeView_Item* item = list_->addItem();
        item->setText(text);
        item->setTextColour("FF000000");
        item->userData = id;
        ++rows;
    };
    for (const auto& [id, c] : counts) {
        if (c.objects <= 0)
            continue;
        std::string text = selectionCategoryName(id).asUTF8() + countText(c.objects);
        if (c.extra > 0)
            text += countText(c.extra);
        addRow(text, id);
    }
    if (rows > 1)
        addRow(selectionCategoryName(kAllCategory).asUTF8() + countText(int64_t(held_.size())), kAllCategory);
    if (const GUI_Main* main = GUI_Main::getSingletonPtr()) {
        const SelectionSet& picked = main->selection;
        if (!picked.rebarParts.empty())
            addRow(pickedBarsName(picked) + countText(int64_t(picked.rebarParts.size())), kPickedBarsRow);
        if (!picked.trussParts.empty())
            addRow("桁架筋" + countText(int64_t(picked.trussParts.size())), kPickedTrussRow);
    }
    updating = before;
}

bool GUI_Speciality::onCategoriesChosen()
{
    if (updating || !list_)
        return false;
    SpecialityBusy busy(updating);
    const int phase = specialityPhase();
    SelectionSet record;
    const Switches on = switches();
    const GUI_Main* shown = GUI_Main::getSingletonPtr();
    for (TreeView_Item* row : collectSelectedTreeItems(list_->items)) {
        const int32_t id = int32_t(row->userData);
        if (id == kPickedBarsRow && shown)
            record.rebarParts = shown->selection.rebarParts;
        if (id == kPickedTrussRow && shown)
            record.trussParts = shown->selection.trussParts;
        for (const auto& object : held_) {
            if (!object || !passes(*object, on))
                continue;
            if (id == kAllCategory || categoryOf(*object, phase) == id) {
                record.objects.push_back(object);
                chosen_ = id;
            }
        }
    }
    record.normalise();
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->setSelection(record, nullptr, true, false);
    return true;
}

bool GUI_Speciality::onSwitchChanged(const CEGUI::EventArgs&)
{
    if (updating)
        return false;
    rebuild(true);
    return true;
}

bool GUI_Speciality::onNumbering(const CEGUI::EventArgs&)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (objects) {
        ComponentNumbering store;
        store.collectAllFloors(0x100000, false);
        numberComponentsOfType(store, 0x100000, objects->numberingMode, objects->numberingFlags | 0x33357u, ~uint64_t(0));
    }
    rebuild(false);
    return true;
}

void GUI_Speciality::recordListUndo(UndoBase** undoGroup)
{
    auto add = [undoGroup](UndoBase* record) {
        if (!record)
            return;
        if (*undoGroup) {
            (*undoGroup)->addChild(record);
            return;
        }
        UndoStack* stack = UndoStack::getSingletonPtr();
        if (stack && stack->push(record))
            *undoGroup = record;
        else if (!stack)
            delete record;
    };
    add(ModifyUndo2<std::vector<std::shared_ptr<BaseObject>>>::make(
        [this] { return getObjects(); }, [this](const std::vector<std::shared_ptr<BaseObject>>& list) { setObjects(list); },
        held_));
    add(ModifyUndo2<int32_t>::make([this] { return chosenCategory(); }, [this](const int32_t& id) { setCategory(id); },
                                   chosen_));
}

void GUI_Speciality::leaveMode()
{
    if (!active())
        return;
    SpecialityBusy busy(updating);
    if (list_)
        list_->clear();
    forEachChild([](GUI_Base& child) { child.leaveMode(); });
}

void GUI_Speciality::onUndoChanged(UndoBase* record)
{
    if (!active())
        return;
    SpecialityBusy busy(updating);
    rebuild(true);
    forEachChild([record](GUI_Base& child) { child.onUndoChanged(record); });
}

bool GUI_Speciality::onSelectionChanged(void* undoSlot)
{
    if (!active())
        return false;
    SpecialityBusy busy(updating);
    rebuild(true);
    forEachChild([undoSlot](GUI_Base& child) { child.onSelectionChanged(undoSlot); });
    return false;
}

void GUI_Speciality::onModelChanged(void* argument)
{
    if (!active())
        return;
    SpecialityBusy busy(updating);
    recordListUndo(static_cast<UndoBase**>(argument));
    const int phase = specialityPhase();
    const Switches on = switches();
    std::erase_if(held_, [&](const std::shared_ptr<BaseObject>& object) {
        return object && !object->isRemoved() && passes(*object, on) &&
               (chosen_ == kAllCategory || chosen_ == categoryOf(*object, phase));
    });
    rebuild(false);
    forEachChild([argument](GUI_Base& child) { child.onModelChanged(argument); });
}

void GUI_Speciality::releaseModelReferences()
{
    GUI_Base::releaseModelReferences();
    held_.clear();
    if (list_)
        list_->clear();
}

}  // namespace zel
