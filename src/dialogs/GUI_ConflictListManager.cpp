/*
 * Lets the user choose what the rebar clash check looks at and start it. The pair and bar kind
 * boxes edit typePairs and kindMask of the clash processor, while the tool and the distance go to
 * stored settings. The box handlers work in one direction: read the clicked box, write the
 * processor, then set all boxes of that section again from the processor, so the screen shows what
 * is really held. Setting a box can raise the same event as a click, so the handlers of boxes and
 * distance return at once while updating is set.
 */
#include "dialogs/GUI_ConflictListManager.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/ObjectManager.h"
#include "rebar/CheckToolSetting.h"
#include "rebar/RebarConflictProcessor.h"
#include "ui/DialogScopes.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {

namespace {

constexpr const char* kClashTitle = "碰撞列表管理器";

// The order of the two types counts: a pair held as (1, 2) is not found when (2, 1) is asked for.
bool holdsPair(const RebarConflictProcessor& p, const ConflictMemberPair& pair)
{
    return std::find(p.typePairs.begin(), p.typePairs.end(), std::pair<int32_t, int32_t>(pair.first, pair.second)) !=
           p.typePairs.end();
}

}  // namespace

GUI_ConflictListManager::GUI_ConflictListManager()
{
    caption = kClashTitle;
    windowTitle = kClashTitle;
    // Only a default: the button calls whatever runCheck holds, and does nothing if it is empty.
    runCheck = [] {
        if (ObjectManager* om = ObjectManager::getSingletonPtr())
            om->checkBuildingClashes(true, true, true, nullptr);
    };
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "ConflictListManager");
    // Without the layout the window pointers keep their initial values and no handler is
    // connected.
    if (!root)
        return;
    const auto subscribe = [this](CEGUI::Window* window, auto handler) {
        if (window)
            window->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(handler, this));
    };
    for (int i = 0; i < 3; ++i)
        subscribe(child("Check_Tool_Frame/checkTool_" + std::to_string(i)), &GUI_ConflictListManager::onToolChanged);
    allPairsBox = child("Check_ConflictType_Frame/checkAll/Checkbox");
    subscribe(allPairsBox, &GUI_ConflictListManager::onAllPairsToggled);
    // The number in the window name is also the index into kConflictMemberPairs and the one passed
    // to setTypePair(), so all three have to keep the same order.
    for (int i = 0; i < 6; ++i) {
        pairBoxes[size_t(i)] = child("Check_ConflictType_Frame/ItemBackground" + std::to_string(i) + "/Checkbox");
        subscribe(pairBoxes[size_t(i)], &GUI_ConflictListManager::onPairToggled);
    }
    allKindsBox = child("Check_ConflictObj_Frame/ItemBackground/Checkbox");
    subscribe(allKindsBox, &GUI_ConflictListManager::onAllBarKindsToggled);
    if (CEGUI::Window* clip = child("Check_ConflictObj_Frame/clipWindow")) {
        kindList = std::make_unique<Widget_AutoScroll>();
        kindList->attachTo(clip);
        if (kindList->outer) {
            kindList->outer->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
            kindList->outer->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        }
        if (clip->isChild("ItemBackground")) {
            CEGUI::Window* templ = clip->getChild("ItemBackground");
            // The row from the layout is moved into the scrolling list and becomes row 0.
            // rebuildBarKindRows() takes its sizes and positions for the rows it adds, and without
            // it makes none.
            clip->removeChild(templ);
            kindList->addChild(templ);
            // CEGUI's getChild throws when a window is missing, so the layout's row must contain
            // both the box and its label.
            BarKindRow first{templ, templ->getChild("Checkbox"), templ->getChild("Checkbox/layerName")};
            subscribe(first.checkBox, &GUI_ConflictListManager::onBarKindToggled);
            rows.push_back(first);
        }
    }
    distanceBox = child("MinDistance/Value");
    // Both Enter and leaving the box accept the text. When one follows the other, the second finds
    // the text already shown and stores nothing.
    if (distanceBox) {
        distanceBox->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                    CEGUI::Event::Subscriber(&GUI_ConflictListManager::onDistanceChanged, this));
        distanceBox->subscribeEvent(CEGUI::Window::EventDeactivated,
                                    CEGUI::Event::Subscriber(&GUI_ConflictListManager::onDistanceChanged, this));
    }
    if (CEGUI::Window* button = child("ButtonCheckAllConflict"))
        button->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_ConflictListManager::onCheckClicked, this));
    GUI_Base::setVisible(false);
}

GUI_ConflictListManager::~GUI_ConflictListManager()
{
    // The rows are plain pointers into windows under the list, so they are dropped first, then the
    // list, and the root window last.
    rows.clear();
    kindList.reset();
    destroyDialogRoot(*this);
}

// Asks isChild first because getChild would throw for an unknown path. Callers get null and have
// to test for it.
CEGUI::Window* GUI_ConflictListManager::child(const std::string& path) const
{
    CEGUI::Window* root = rootWindow();
    return root && root->isChild(path) ? root->getChild(path) : nullptr;
}

// The override takes precedence over the shared instance. The result can be null, and it is
// fetched on each use instead of being kept.
RebarConflictProcessor* GUI_ConflictListManager::processor() const
{
    return processorOverride ? processorOverride : RebarConflictProcessor::instance();
}

// The setting is in metres. Rounding rather than cutting off keeps a product just below 25 at 25
// instead of 24.
int GUI_ConflictListManager::storedDistanceMillimetres() { return int(std::lround(getRebarAvoidDistance() * 1000.0f)); }

void GUI_ConflictListManager::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (!show)
        return;
    // Held over the whole refill, so that setting the boxes does not run the handlers and write
    // the same settings back.
    restoreUpdatingFlag scope(updating);
    syncPairChecks();
    rebuildBarKindRows();
    const int tool = readCheckToolSetting();
    // For a stored number outside 0 to 2 the tool boxes stay as they are.
    if (tool >= 0 && tool <= 2)
        setToggleSelected(child("Check_Tool_Frame/checkTool_" + std::to_string(tool)), true);
    showAvoidDistance(storedDistanceMillimetres());
}

void GUI_ConflictListManager::syncPairChecks()
{
    restoreUpdatingFlag scope(updating);
    // Without a clash processor (none made yet) nothing is held.
    const RebarConflictProcessor* p = processor();
    // The box for all pairs is on only when all six are held; taking one away switches it off at
    // the next sync.
    bool all = true;
    for (size_t i = 0; i < 6; ++i) {
        const bool held = p && holdsPair(*p, kConflictMemberPairs[i]);
        setToggleSelected(pairBoxes[i], held);
        all = all && held;
    }
    setToggleSelected(allPairsBox, all);
}

void GUI_ConflictListManager::rebuildBarKindRows()
{
    restoreUpdatingFlag scope(updating);
    if (rows.empty() || !kindList)
        return;
    // Copied: appending rows moves the vector.
    const BarKindRow templ = rows.front();
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    // Makes only the rows still missing. The first call fills the list up to the size of the
    // table, later ones skip the loop and just update captions and marks.
    while (rows.size() < std::size(kConflictBarKindTable)) {
        BarKindRow row;
        row.row = manager.createWindow("centre/StaticImage");
        // Mouse input that the row does not handle itself goes on to its parent windows; box and
        // label are set up the same way.
        row.row->setMouseInputPropagationEnabled(true);
        row.row->setSize(templ.row->getSize());
        row.row->setProperty("FrameEnabled", "true");
        row.row->setProperty("BackgroundEnabled", "false");
        row.row->setProperty("FrameColours", "FF000000");
        kindList->addChild(row.row);
        row.checkBox = manager.createWindow("centre/Checkbox");
        row.checkBox->setMouseInputPropagationEnabled(true);
        row.checkBox->setSize(templ.checkBox->getSize());
        row.checkBox->setPosition(templ.checkBox->getPosition());
        row.checkBox->setProperty("ImageNormal", "centre/Checkbox_box");
        row.checkBox->setProperty("ImageSelected", "centre/Checkbox_check");
        row.row->addChild(row.checkBox);
        row.checkBox->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                     CEGUI::Event::Subscriber(&GUI_ConflictListManager::onBarKindToggled, this));
        row.label = manager.createWindow("centre/LabelMulti");
        row.label->setMouseInputPropagationEnabled(true);
        if (templ.label) {
            row.label->setSize(templ.label->getSize());
            row.label->setPosition(templ.label->getPosition());
        }
        row.label->setProperty("Font", "Font_small");
        row.label->setProperty("DisabledTextColour", "FF000000");
        row.label->setProperty("NormalTextColour", "FF000000");
        row.label->setProperty("VertFormatting", "CentreAligned");
        row.checkBox->addChild(row.label);
        rows.push_back(row);
    }
    for (size_t i = std::size(kConflictBarKindTable); i < rows.size(); ++i)
        rows[i].row->setVisible(false);
    // Without a processor the mask is 0, so every kind is shown as off.
    const uint32_t mask = processor() ? processor()->kindMask : 0;
    bool all = true;
    for (size_t i = 0; i < std::size(kConflictBarKindTable); ++i) {
        rows[i].row->setVisible(true);
        if (rows[i].label)
            rows[i].label->setText(reinterpret_cast<const CEGUI::utf8*>(kConflictBarKindTable[i].caption));
        const bool on = (mask & kConflictBarKindTable[i].bit) != 0;
        setToggleSelected(rows[i].checkBox, on);
        all = all && on;
    }
    setToggleSelected(allKindsBox, all);
    // Comes last, once the rows exist and their visibility is settled.
    kindList->layoutChildren();
}

void GUI_ConflictListManager::showAvoidDistance(int millimetres)
{
    restoreUpdatingFlag scope(updating);
    // Remembers the exact text put into the box; acceptDistance() compares with it to tell an edit
    // from a mere visit.
    shownDistance_ = std::to_string(millimetres);
    if (distanceBox)
        distanceBox->setText(shownDistance_);
}

void GUI_ConflictListManager::acceptDistance()
{
    if (!distanceBox)
        return;
    const std::string text = distanceBox->getText().c_str();
    // Leaving the box without editing it stores nothing (the shown value may be rounded).
    if (text == shownDistance_)
        return;
    size_t n = 0;
    // Only the leading digits count: "25mm" gives 25 and "3.7" gives 3. An empty text, "abc" and
    // "-5" have none and give 0, which is then stored.
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    int value = 0;
    if (n > 0) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + n, value);
        // Beyond the int range the text is no value: the stored distance is shown again.
        if (error != std::errc()) {
            showAvoidDistance(storedDistanceMillimetres());
            return;
        }
    }
    // The value is caped at 100000 millimetres before the conversion, so "250000" is stored as 100
    // metres.
    const float stored = setRebarAvoidDistance(float(std::min(value, 100000)) * 0.001f);
    // The box shows what the setter returned, not what was typed, so it agrees with the stored
    // value. The text is rewritten in this way even when only trailing characters were dropped.
    const int millimetres = int(std::lround(stored * 1000.0f));
    showAvoidDistance(millimetres);
    // Passes the stored distance on in millimetres; the callback is optional.
    if (showInAvoidDialog)
        showInAvoidDialog(millimetres);
}

bool GUI_ConflictListManager::onToolChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // A box being switched off raises the event too. Only the one switched on writes the setting.
    if (!isToggleSelected(sender))
        return true;
    for (int i = 0; i < 3; ++i)
        if (sender == child("Check_Tool_Frame/checkTool_" + std::to_string(i)))
            writeCheckToolSetting(i);
    return true;
}

bool GUI_ConflictListManager::onPairToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // Writes the one pair that belongs to the clicked box; the sync below then also corrects the
    // box for all pairs.
    for (int i = 0; i < 6; ++i)
        if (sender == pairBoxes[size_t(i)] && processor())
            processor()->setTypePair(isToggleSelected(sender), i);
    syncPairChecks();
    return true;
}

bool GUI_ConflictListManager::onAllPairsToggled(const CEGUI::EventArgs&)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    if (RebarConflictProcessor* p = processor()) {
        if (isToggleSelected(allPairsBox)) {
            for (int i = 0; i < 6; ++i)
                p->setTypePair(true, i);
        } else {
            // Empties the whole list, so pairs other than the six of the table would go as well.
            p->typePairs.clear();
        }
    }
    syncPairChecks();
    return true;
}

bool GUI_ConflictListManager::onBarKindToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // Bounded by both sizes, because there may be fewer rows than table entries when the layout
    // had no row to copy.
    for (size_t i = 0; i < rows.size() && i < std::size(kConflictBarKindTable); ++i)
        if (rows[i].checkBox == sender && processor()) {
            // Touches a single bit: with mask 5, switching off bit 4 leaves 1 and the other kinds
            // keep their state.
            if (isToggleSelected(sender))
                processor()->kindMask |= kConflictBarKindTable[i].bit;
            else
                processor()->kindMask &= ~kConflictBarKindTable[i].bit;
        }
    rebuildBarKindRows();
    return true;
}

bool GUI_ConflictListManager::onAllBarKindsToggled(const CEGUI::EventArgs&)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    if (RebarConflictProcessor* p = processor())
        p->kindMask = isToggleSelected(allKindsBox) ? kAllBarKinds : 0;
    // Sets each row from the new mask. The box for all kinds is worked out again from the table's
    // bits and not taken from the click, so without a processor it goes off again.
    rebuildBarKindRows();
    return true;
}

bool GUI_ConflictListManager::onDistanceChanged(const CEGUI::EventArgs&)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    acceptDistance();
    return true;
}

bool GUI_ConflictListManager::onCheckClicked(const CEGUI::EventArgs&)
{
    if (runCheck)
        runCheck();
    return true;
}

}  // namespace zel
