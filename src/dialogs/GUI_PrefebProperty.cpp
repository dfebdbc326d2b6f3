/*
 * Fills the panel from the selection and writes edits back to the selected objects at once.
 * Selection changes lead to refresh, which sets the toggles and the thickness text; user input
 * arrives in the on... handlers, which first ask active(). Both directions share the updating
 * flag: it is held while widgets are set, so the events this raises do not come back as edits. The
 * last text put into the thickness box is kept in shownThickness_ and decides whether leaving the
 * box counts as an edit.
 */
#include "dialogs/GUI_PrefebProperty.h"

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdio>

#include "app/GraphicsSystem.h"
#include "building/MainWindowHooks.h"
#include "dialogs/RateCalculatorWindows.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "wall/Wall2D.h"

namespace zel {

namespace {

// Shown when the selected walls differ in thickness. parseThickness would call it NotANumber, so
// onThicknessEdited must compare with shownThickness_ before it parses; otherwise clicking in and
// out of the box would set every wall to 0.2 m.
constexpr const char* kThicknessMixed = "*多种*";

bool prefebPropertyPhase()
{
    return ratewin::inCalculatorPhase();
}

std::vector<std::shared_ptr<BaseObject>> prefebPropertySelection()
{
    return MainWindowHooks::selectedList();
}

CEGUI::Window* childOrNull(CEGUI::Window* parent, const std::string& path)
{
    return ratewin::find(parent, path);
}

// The type flag is what makes the static_cast valid. The raw pointers are borrowed from the shared
// pointers in objects, so that list has to outlive the result. Null and other objects are left
// out, which refresh uses to recognise an all-wall selection by comparing sizes.
std::vector<Wall2D*> selectedWalls2D(const std::vector<std::shared_ptr<BaseObject>>& objects)
{
    std::vector<Wall2D*> walls;
    for (const auto& o : objects)
        if (o && o->getTypeFlag() == Wall2D::kTypeFlag)
            walls.push_back(static_cast<Wall2D*>(o.get()));
    return walls;
}

}  // namespace

GUI_PrefebProperty::GUI_PrefebProperty()
{
    // Without a root the window members stay null and wallTypes_ stays empty, which is why the
    // other methods test them before use.
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "prefeb");
    if (!root)
        return;
    prefabFrame_ = childOrNull(root, "body/prefeb_frame");
    wallFrame_ = childOrNull(root, "body/Wall_frame");
    isPrefab_ = childOrNull(prefabFrame_, "Isprefeb");
    prefabMultiple_ = childOrNull(prefabFrame_, "TBMultiple");
    for (CEGUI::Window* box : {isPrefab_, prefabMultiple_})
        if (box)
            box->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                CEGUI::Event::Subscriber(&GUI_PrefebProperty::onPrefabChanged, this));
    // The position in wallTypes_ is the wall kind passed to setWallKind. A button missing from the
    // layout is stored as null, so the later ones keep their index.
    for (int32_t i = 0; i < kWallTypeCount; ++i)
        wallTypes_.push_back(childOrNull(wallFrame_, "WallType" + std::to_string(i)));
    wallMultiple_ = childOrNull(wallFrame_, "RBMultiple");
    for (CEGUI::Window* button : wallTypes_)
        if (button)
            button->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_PrefebProperty::onWallTypeChanged, this));
    if (wallMultiple_)
        wallMultiple_->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                      CEGUI::Event::Subscriber(&GUI_PrefebProperty::onWallTypeChanged, this));
    thickness_ = childOrNull(wallFrame_, "WallThickness");
    if (thickness_) {
        // Enter and loss of focus both commit. After Enter has stored a value, the following
        // deactivation finds the text equal to shownThickness_ and does nothing.
        thickness_->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                   CEGUI::Event::Subscriber(&GUI_PrefebProperty::onThicknessEdited, this));
        thickness_->subscribeEvent(CEGUI::Window::EventDeactivated,
                                   CEGUI::Event::Subscriber(&GUI_PrefebProperty::onThicknessEdited, this));
        thickness_->subscribeEvent(CEGUI::Window::EventMouseClick,
                                   CEGUI::Event::Subscriber(&GUI_PrefebProperty::onThicknessClicked, this));
    }
    for (CEGUI::Window* frame : {prefabFrame_, wallFrame_})
        if (frame)
            frame->setVisible(false);
    GUI_Base::setVisible(false);
}

GUI_PrefebProperty::~GUI_PrefebProperty()
{
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_PrefebProperty::wallTypeButton(int32_t index) const
{
    return index >= 0 && size_t(index) < wallTypes_.size() ? wallTypes_[size_t(index)] : nullptr;
}

// False while updating is set, so a toggle or text changed by the panel itself passes through the
// handlers without effect.
bool GUI_PrefebProperty::active() const
{
    return !updating && isVisible() && prefebPropertyPhase();
}

std::string GUI_PrefebProperty::thicknessText(float metres)
{
    char text[32];
    // Rounding matters because metres are floats: 0.29f is slightly below 0.29 and gives
    // 289.99999, which a plain cast would show as 289 instead of 290.
    std::snprintf(text, sizeof text, "%d", int(std::lround(double(metres) * 1000.0)));
    return text;
}

// Reads digit by digit and writes metres only on Accepted: "250" gives 0.25, while "2.5", "-5" and
// "" are NotANumber. The limit is tested after each digit, so a long row of digits stops early and
// value cannot overflow.
GUI_PrefebProperty::ThicknessInput GUI_PrefebProperty::parseThickness(const std::string& text, float& metres)
{
    if (text.empty())
        return ThicknessInput::NotANumber;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return ThicknessInput::NotANumber;
        value = value * 10 + (c - '0');
        if (value > 100000)
            return ThicknessInput::Refused;  // beyond a hundred metres: a typing slip
    }
    if (value == 0)
        return ThicknessInput::Refused;
    metres = float(value) / 1000.0f;
    return ThicknessInput::Accepted;
}

void GUI_PrefebProperty::refresh()
{
    restoreUpdatingFlag scope(updating);
    const std::vector<std::shared_ptr<BaseObject>> selected = prefebPropertySelection();
    if (selected.empty()) {
        for (CEGUI::Window* frame : {prefabFrame_, wallFrame_})
            if (frame)
                frame->setVisible(false);
        return;
    }
    // Prefabricated state: the last object's, or "TBMultiple" when two neighbours differ.
    bool mixed = false;
    // Only zero or non-zero counts, so the values 1 and 3 agree. Comparing neighbours is enough:
    // if no pair differs, all objects are equal.
    for (size_t i = 1; i < selected.size(); ++i)
        mixed = mixed || (selected[i - 1]->layerColours != 0) != (selected[i]->layerColours != 0);
    setToggleSelected(prefabMultiple_, mixed);
    setToggleSelected(isPrefab_, !mixed && selected.back()->layerColours != 0);
    if (prefabFrame_)
        prefabFrame_->setVisible(true);

    const std::vector<Wall2D*> walls = selectedWalls2D(selected);
    // One object of another type makes the sizes differ and hides the wall frame. As the selection
    // is not empty here, allWalls also guarantees that front() and back() exist.
    const bool allWalls = walls.size() == selected.size();
    if (allWalls) {
        bool sameType = true, sameThickness = true;
        for (Wall2D* w : walls) {
            sameType = sameType && w->wallKind == walls.front()->wallKind;
            // Each wall is compared with the first one in metres, not by the rounded text: 200 mm
            // and 200.4 mm count as different although both would read "200".
            sameThickness = sameThickness && std::fabs(w->thickness - walls.front()->thickness) <= 1.1920929e-7f;
        }
        CEGUI::Window* shown = sameType ? wallTypeButton(walls.back()->wallKind) : wallMultiple_;
        selectOnlyToggle(wallTypes_, wallMultiple_, shown);
        shownThickness_ = sameThickness ? thicknessText(walls.back()->thickness) : kThicknessMixed;
        if (thickness_)
            thickness_->setText(utf8(shownThickness_));
    }
    if (wallFrame_)
        wallFrame_->setVisible(allWalls);
}

bool GUI_PrefebProperty::onSelectionChanged(void*)
{
    if (isVisible() && prefebPropertyPhase())
        refresh();
    return true;
}

bool GUI_PrefebProperty::onPrefabChanged(const CEGUI::EventArgs& args)
{
    if (!active())
        return true;
    restoreUpdatingFlag scope(updating);
    const CEGUI::Window* box = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    const std::vector<std::shared_ptr<BaseObject>> selected = prefebPropertySelection();
    // "TBMultiple" shares this handler but carries no value to store, so a click on it changes no
    // object.
    if (selected.empty() || box != isPrefab_)
        return true;
    const uint8_t value = isToggleSelected(isPrefab_) ? 1 : 0;
    for (const auto& object : selected)
        if (object)
            object->setDetailFlag(value);
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->markChanged();
    // One value has just gone to the whole selection, so it is no longer mixed.
    setToggleSelected(prefabMultiple_, false);
    return true;
}

bool GUI_PrefebProperty::onWallTypeChanged(const CEGUI::EventArgs& args)
{
    if (!active())
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    const std::vector<std::shared_ptr<BaseObject>> selected = prefebPropertySelection();
    // The event is also raised for the button that loses its selection; only the newly selected
    // one may set the type.
    if (selected.empty() || !isToggleSelected(button))
        return true;
    int32_t type = -1;
    for (size_t i = 0; i < wallTypes_.size(); ++i)
        if (wallTypes_[i] == button)
            type = int32_t(i);
    // "RBMultiple" is not in wallTypes_, so it ends here and the walls keep their types.
    if (type < 0)
        return true;
    bool changed = false;
    for (Wall2D* wall : selectedWalls2D(selected)) {
        // setWallKind moves the wall to the colour class of its type (outer 10, inner 8) and
        // recolours it by type and prefabricated flag.
        wall->setWallKind(type);
        changed = true;
    }
    if (changed) {
        if (ObjectManager* manager = ObjectManager::getSingletonPtr())
            manager->recognitionRefreshPending = 1;
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->markChanged();
        // Which wall panels the column shows depends on the wall types: it is laid out again
        // for the changed walls in the next frame, outside this button's event.
        if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
            graphics->queueDeferred(GraphicsSystem::kDeferredC, [] {
                // Captures nothing and looks the windows up when it runs, so it does not depend on
                // this panel still existing then.
                if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->selectionProperty)
                    main->selectionProperty->onSelectionChanged(nullptr);
            });
    }
    return true;
}

bool GUI_PrefebProperty::onThicknessClicked(const CEGUI::EventArgs&)
{
    // "*多种*" does not pass the box's digits-only validation, so neither a key nor Backspace
    // could change it: the click selects it whole and the first digit typed replaces it.
    if (!active() || !thickness_ || shownThickness_ != kThicknessMixed ||
        std::string(thickness_->getText().c_str()) != kThicknessMixed)
        return true;
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(thickness_))
        box->setSelection(0, box->getText().length());
    return true;
}

bool GUI_PrefebProperty::onThicknessEdited(const CEGUI::EventArgs&)
{
    if (!active() || !thickness_)
        return true;
    restoreUpdatingFlag scope(updating);
    const std::vector<std::shared_ptr<BaseObject>> selected = prefebPropertySelection();
    if (selected.empty())
        return true;
    const std::string text = thickness_->getText().c_str();
    // Leaving the box without typing stores nothing: the walls keep their exact thickness.
    if (text == shownThickness_)
        return true;
    float metres = 0.0f;
    switch (parseThickness(text, metres)) {
    case ThicknessInput::Accepted: break;
    case ThicknessInput::NotANumber: metres = 0.2f; break;
    case ThicknessInput::Refused:
        // A wall of no thickness (or an absurd one) is refused: the stored value comes back.
        thickness_->setText(utf8(shownThickness_));
        return true;
    }
    for (Wall2D* wall : selectedWalls2D(selected))
        wall->thickness = metres;
    // The text is rebuilt from the stored value: "0300" stores 0.3 m and the box then reads "300".
    // Updating shownThickness_ too keeps the next loss of focus from storing again.
    shownThickness_ = thicknessText(metres);
    thickness_->setText(utf8(shownThickness_));
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->markChanged();
    return true;
}

}  // namespace zel
