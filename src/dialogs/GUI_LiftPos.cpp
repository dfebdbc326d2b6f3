#include "dialogs/GUI_LiftPos.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <string>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "model/BaseObject.h"
#include "model/UndoRecords.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/StandInRoot.h"

namespace zel {

namespace {

// One undo group over the targets: per target a record that regenerates it (the first pushed,
// the others its children) holding the record of the value change.
UndoBase* liftValueGroup(const std::vector<std::shared_ptr<BaseObject>>& targets,
                         const std::function<int32_t(const BaseObject&)>& get,
                         const std::function<void(BaseObject&, int32_t)>& set, int32_t value)
{
    UndoBase* group = nullptr;
    for (const std::shared_ptr<BaseObject>& target : targets) {
        auto* regenerate = FillValueUndo2::create([target] { target->markRenderDataDirty(); }, group == nullptr);
        if (!regenerate)
            return group;
        auto* change = ModifyUndo2<int32_t>::create([target, get] { return get(*target); },
                                                    [target, set](const int32_t& v) { set(*target, v); }, 0,
                                                    nullptr, false);
        regenerate->addChild(change);
        if (group)
            group->addChild(regenerate);
        else
            group = regenerate;
        set(*target, value);
        target->markRenderDataDirty();
    }
    return group;
}

void addPanelsOf(const std::shared_ptr<BaseObject>& object, std::vector<std::shared_ptr<BaseObject>>& out)
{
    auto add = [&out](const std::shared_ptr<BaseObject>& panel) {
        if (panel && std::find(out.begin(), out.end(), panel) == out.end())
            out.push_back(panel);
    };
    if (object->getTypeFlag() == subPlate::kTypeFlag)
        add(object);
    else if (object->getTypeFlag() == Plate::kTypeFlag)
        for (subPlate* panel : object->childrenOfType<subPlate>())
            add(panel->shared_from_this());
}

}  // namespace

GUI_LiftPos::GUI_LiftPos()
{
    caption = kCaption;
    windowTitle = kCaption;
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* layout = loadLayoutTopWith(kLayout, {kRoot});
    if (!layout)
        return;
    CEGUI::Window* root = layout->getChild(kRoot);
    layout->removeChild(root);
    manager->destroyWindow(layout);
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    angle_ = root->getChild("EditBoxAngle");
    for (int i = 0; i < 9; ++i) {
        positions_[i] = root->getChild("Radio" + std::to_string(i + 1));
        if (auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(positions_[i]))
            toggle->setSelected(false);
        positions_[i]->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                      CEGUI::Event::Subscriber(&GUI_LiftPos::onPositionChosen, this));
    }
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(angle_))
        box->setValidationString("[0-9]*");
    angle_->setText("");
    root->getChild("ButtonApply")
        ->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUI_LiftPos::onApplyDirection, this));
    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);
    root->setVisible(false);
    setRootWindow(root);
}

void GUI_LiftPos::setVisible(bool show)
{
    if (show) {
        const bool saved = updating;
        updating = true;
        if (angle_)
            angle_->setText("");
        for (CEGUI::Window* window : positions_)
            if (auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(window); toggle && toggle->isSelected())
                toggle->setSelected(false);
        updating = saved;
    }
    GUI_Base::setVisible(show);
}

bool GUI_LiftPos::onPositionChosen(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto* toggle = dynamic_cast<const CEGUI::ToggleButton*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    if (!toggle || !toggle->isSelected())
        return true;
    const auto found = std::find(std::begin(positions_), std::end(positions_), toggle);
    if (found == std::end(positions_))
        return true;
    if (const GUI_Main* main = GUI_Main::getSingletonPtr())
        choosePosition(main->selection.objects, int(found - std::begin(positions_)) + 1);
    return true;
}

bool GUI_LiftPos::onApplyDirection(const CEGUI::EventArgs&)
{
    if (updating)
        return true;
    if (const GUI_Main* main = GUI_Main::getSingletonPtr(); main && angle_)
        applyDirection(main->selection.objects, angle_->getText().c_str());
    setVisible(false);
    return true;
}

GUI_LiftPos::~GUI_LiftPos()
{
    destroyStandInRoot(*this);
}

bool GUI_LiftPos::setLiftPosition(BaseObject& object, int32_t position)
{
    if (position < 1 || position > 9)
        return false;
    object.orientationMarkAnchor = position;
    return true;
}

void GUI_LiftPos::setLiftDirection(BaseObject& object, int32_t degrees)
{
    object.orientationMarkAngle = ((degrees % 360) + 360) % 360;
}

UndoBase* GUI_LiftPos::choosePosition(const std::vector<std::shared_ptr<BaseObject>>& selection, int position)
{
    if (selection.empty() || !selection.front() || position < 1 || position > 9)
        return nullptr;
    std::vector<std::shared_ptr<BaseObject>> targets;
    addPanelsOf(selection.front(), targets);
    return liftValueGroup(
        targets, [](const BaseObject& o) { return o.orientationMarkAnchor; },
        [](BaseObject& o, int32_t v) { setLiftPosition(o, v); }, position);
}

UndoBase* GUI_LiftPos::applyDirection(const std::vector<std::shared_ptr<BaseObject>>& selection,
                                      const std::string& angleText)
{
    int32_t angle = 0;
    const char* end = angleText.data() + angleText.size();
    const auto [ptr, ec] = std::from_chars(angleText.data(), end, angle);
    if (angleText.empty() || ec != std::errc() || ptr != end)
        return nullptr;
    std::vector<std::shared_ptr<BaseObject>> panels, columns, beams;
    for (const std::shared_ptr<BaseObject>& object : selection) {
        if (!object)
            continue;
        addPanelsOf(object, panels);
        if (object->getTypeFlag() == Column2::kTypeFlag)
            columns.push_back(object);
        else if (object->getTypeFlag() == Beam2::kTypeFlag)
            beams.push_back(object);
    }
    std::vector<std::shared_ptr<BaseObject>> targets = panels;
    targets.insert(targets.end(), columns.begin(), columns.end());
    targets.insert(targets.end(), beams.begin(), beams.end());
    return liftValueGroup(
        targets, [](const BaseObject& o) { return o.orientationMarkAngle; },
        [](BaseObject& o, int32_t v) { setLiftDirection(o, v); }, angle);
}

}  // namespace zel
