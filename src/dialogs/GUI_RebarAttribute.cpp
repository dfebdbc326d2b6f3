#include "dialogs/GUI_RebarAttribute.h"

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/GraphicsSystem.h"
#include "building/SelectionSet.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_RebarAttributeInfo.h"
#include "foundation/LogBase.h"
#include "model/UndoBase.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/subPlate.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_FoldWin.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Ray.h"

namespace zel {

namespace {

// A box's leading whole number as metres (text without a number: 0).
float pickEditMetres(const CEGUI::Window* box)
{
    if (!box)
        return 0;
    const std::string text = box->getText().c_str();
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || n < -1000000 || n > 1000000)
        return 0;
    return float(n) / 1000.0f;
}

float pickRayDistance(const VORN::Vector3& point, const VORN::Ray& ray)
{
    const VORN::Vector3 v = point - ray.getOrigin();
    const float t = ray.getDirection().dotProduct(v);
    const VORN::Vector3 nearest = t > 0 ? ray.getOrigin() + ray.getDirection() * t : ray.getOrigin();
    return (point - nearest).length();
}

}  // namespace

GUI_RebarAttribute::GUI_RebarAttribute()
{
    caption = kTitle;
    windowTitle = kTitle;
    CEGUI::Window* top = loadLayoutTop(kLayout);
    if (!top)
        return;
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* kinds = top->getChild("Property_frame");
    CEGUI::Window* buttons = top->getChild("button_frame");
    top->removeChild(kinds);
    top->removeChild(buttons);
    manager.destroyWindow(top);
    const std::vector<GUI_RebarAttributeInfo::EndKind> endKinds = {
        {1, "直线无钩"}, {4, "135度钩"}, {3, "90度钩（向上）"}, {6, "90度钩（向下）"},
        {256, "截断至保护层"}, {512, "截断至板边"}, {0, "无属性"}};
    std::vector<CEGUI::Window*> radios;
    GUI_RebarAttributeInfo::buildEndRows(kinds, "", endKinds, radios, updating);
    for (size_t i = 0; i < radios.size(); ++i) {
        rows.push_back({radios[i], uint32_t(endKinds[i].code), endKinds[i].caption});
        radios[i]->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                  CEGUI::Event::Subscriber(&GUI_RebarAttribute::onKindSelected, this));
    }
    extendLengthBox = buttons->getChild("ExtendLength");
    endLengthBox = buttons->getChild("EndpointLength");
    generalRow = extendLengthBox;
    for (CEGUI::Window* box : {extendLengthBox, endLengthBox}) {
        if (auto* edit = dynamic_cast<CEGUI::Editbox*>(box))
            edit->setValidationString("[\\d]*");
        box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                            CEGUI::Event::Subscriber(&GUI_RebarAttribute::onLengthEdited, this));
        box->subscribeEvent(CEGUI::Window::EventDeactivated,
                            CEGUI::Event::Subscriber(&GUI_RebarAttribute::onLengthEdited, this));
    }
    fold_ = GUI_RebarAttributeInfo::makeEndFoldRoot(*this, {kinds, buttons});
}

GUI_RebarAttribute::~GUI_RebarAttribute()
{
    updating = true;
    GUI_RebarAttributeInfo::destroyEndFoldRoot(*this, fold_);
}

void GUI_RebarAttribute::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (!show)
        return;
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        restoreUpdatingFlag scope(updating);
        main->clearSelection(nullptr, true, true);
    }
    consolePrint(kPickPrompt, kConsoleHint);
}

GUI_RebarAttribute::EndChoice GUI_RebarAttribute::currentChoice() const
{
    EndChoice choice;
    for (const Row& row : rows)
        if (isToggleSelected(row.window)) {
            choice.type = int32_t(row.flags);
            choice.extension = pickEditMetres(extendLengthBox);
            choice.endLength = pickEditMetres(endLengthBox);
            return choice;
        }
    return choice;
}

bool GUI_RebarAttribute::onSelectionChanged(void* undoSlot)
{
    (void)undoSlot;
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (updating || !visible || !main || !system || system->workPhase != 2)
        return false;
    restoreUpdatingFlag scope(updating);
    UndoBase* group = nullptr;
    const auto picked = main->selection.rebarParts;
    for (const auto& [bar, lines] : picked)
        applyToPickedBar(bar, group);
    main->clearSelection(&group, true, true);
    return false;
}

void GUI_RebarAttribute::applyToPickedBar(const std::shared_ptr<RebarData>& bar, UndoBase*& group)
{
    const GUI_Main* main = GUI_Main::getSingletonPtr();
    VORN::Ray ray;
    if (!main || !main->buildPickRay(main->pointerX, main->pointerY, ray))
        return;
    applyToPickedBarWithRay(bar, ray, group);
}

bool GUI_RebarAttribute::applyToPickedBarWithRay(const std::shared_ptr<RebarData>& bar, const VORN::Ray& ray,
                                                 UndoBase*& group)
{
    if (!bar || bar->shape.lines.empty() || bar->shape.lines.front().vertices.empty() ||
        bar->shape.lines.back().vertices.empty())
        return false;
    auto* barGroup = dynamic_cast<RebarBatch*>(bar->owner);
    if (!barGroup)
        return false;
    auto panel = std::dynamic_pointer_cast<subPlate>(barGroup->getOwner().lock());
    if (!panel)
        return false;
    // The two ends in world coordinates, through the group's world transform.
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    barGroup->worldTransform(position, orientation, scale);
    auto world = [&](const VORN::Vector3& p) { return position + orientation * (scale * p); };
    const VORN::Vector3 start = world(bar->shape.lines.front().vertices.front().position() + bar->offset);
    const VORN::Vector3 end = world(bar->shape.lines.back().vertices.back().position() + bar->offset);
    const bool atStart = pickRayDistance(start, ray) < pickRayDistance(end, ray);
    panel->recordBarGroupUndo(group, barGroup);
    const EndChoice choice = currentChoice();
    RebarData::EndPointProperty property;
    property.type = choice.type;
    property.extension = choice.extension;
    property.hookLength = choice.endLength;
    property.hookDirection = VORN::Vector3(0, 1, 0);
    if (atStart)
        bar->setStartExtraProperty(property);
    else
        bar->setEndExtraProperty(property);
    const bool alongZ = barGroup == panel->rzBars || barGroup == panel->czBars || barGroup == panel->rzcBars;
    // The re-placement resets the own end properties and keeps the extra ones.
    panel->placeBarLine(bar, bar->offset, alongZ, false, nullptr);
    panel->requestBarRefresh();
    queueObjectUpdate(*panel);
    return true;
}

void GUI_RebarAttribute::rewriteLengthBox(CEGUI::Window* box)
{
    if (!box)
        return;
    restoreUpdatingFlag scope(updating);
    char text[32];
    std::snprintf(text, sizeof text, "%d", int(std::lround(pickEditMetres(box) * 1000.0f)));
    box->setText(text);
}

bool GUI_RebarAttribute::onLengthEdited(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (updating || !event || (event->window != extendLengthBox && event->window != endLengthBox))
        return true;
    rewriteLengthBox(event->window);
    return true;
}

bool GUI_RebarAttribute::onKindSelected(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (updating || !event || !isToggleSelected(event->window))
        return true;
    // While "无属性" is disabled the selection property panel has set "ExtendLength" itself.
    if (rows.empty() || !!rows.back().window->isDisabled())
        return true;
    for (const Row& row : rows)
        if (row.window == event->window && extendLengthBox)
            extendLengthBox->setEnabled(row.flags != 512);
    return true;
}

}  // namespace zel
