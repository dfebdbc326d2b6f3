/*
 * Adjusts the plate settings of the selected regions so that truss type and slab thickness agree,
 * in one of two directions. A button click collects the live panels of the selection, then either
 * chooseTrussTypes() derives the type from the thicknesses or fitToppingThickness() derives the
 * topping from the truss height. Both visit each region once and log a record before changing it.
 * Panels are marked for rebuilding after the loop, because one settings record can serve many
 * regions. Lengths are metres in the code and whole millimetres in the edit boxes.
 */
#include "ui/GUI_AutoCalWKType.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "building/SelectionSet.h"
#include "dialogs/GUI_PlateSettings.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/UndoRecords.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

bool isLivePanel(const std::shared_ptr<BaseObject>& object)
{
    return object && !object->isRemoved() && object->getTypeFlag() == subPlate::kTypeFlag;
}

std::vector<std::shared_ptr<subPlate>> livePanelsOf(const BaseObject& region)
{
    std::vector<std::shared_ptr<subPlate>> panels;
    for (const auto& child : region.getChildren())
        if (isLivePanel(child))
            panels.push_back(std::static_pointer_cast<subPlate>(child));
    return panels;
}

void markForRegeneration(subPlate& panel)
{
    panel.needsRefresh = 1;
    panel.regenerateRequested = 1;
    panel.markRenderDataDirty();
}

// Every panel of the current building whose settings in force are the record: a shared record
// (a floor's or the project's) changes the panels of every region that uses it.
void markPanelsUsing(const plateSetting* record)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || !record)
        return;
    for (const auto& floor : objects->currentBuilding().floors) {
        if (!floor || floor->isRemoved())
            continue;
        for (const auto& child : floor->getChildren()) {
            if (!child || child->isRemoved() || child->getTypeFlag() != Plate::kTypeFlag)
                continue;
            // Compared by address: two records with equal values are still different records, and
            // only users of this one are affected.
            for (const auto& panel : livePanelsOf(*child))
                if (panel->effectivePlateSetting().get() == record)
                    markForRegeneration(*panel);
        }
    }
}

// Records the whole settings record once per action before its first change; undo and redo
// mark the panels that use it again.
class SettingsUndoLog {
public:
    explicit SettingsUndoLog(UndoBase*& group) : group_(group) {}
    void before(const std::shared_ptr<plateSetting>& record)
    {
        // Only the first call for a record gets through, so the state logged is the one before the
        // whole action, even when several regions share the record.
        if (!record || !seen_.insert(record.get()).second)
            return;
        // The undo entry does not keep the record alive. Once it is gone, the getter yields
        // default settings and the setter does nothing.
        std::weak_ptr<plateSetting> weak = record;
        auto getter = [weak] {
            auto held = weak.lock();
            return held ? *held : plateSetting();
        };
        auto setter = [weak](const plateSetting& value) {
            if (auto held = weak.lock()) {
                *held = value;
                markPanelsUsing(held.get());
            }
        };
        // The first record logged creates the group and later ones become its children, so one
        // click is undone as a whole. group_ refers to the caller's pointer, which therefore
        // receives the new group.
        if (!group_) {
            group_ = ModifyUndo2<plateSetting>::create(getter, setter, plateSetting(), nullptr, true);
        } else {
            group_->addChild(ModifyUndo2<plateSetting>::make(getter, setter, plateSetting()));
        }
    }
    // The record took a change: its panels rebuild.
    void changed(const plateSetting* record) { changed_.insert(record); }
    void markChanged() const
    {
        for (const plateSetting* record : changed_)
            markPanelsUsing(record);
    }

private:
    UndoBase*& group_;
    // Records already logged, and below it those that took a change. As a set, the latter has the
    // building walked once for a record, however many regions changed it.
    std::set<const plateSetting*> seen_;
    std::set<const plateSetting*> changed_;
};

// Visits each region once, through the first of its panels that has its detail flag set.
void forEachRegion(const std::vector<std::shared_ptr<BaseObject>>& panels,
                   const std::function<void(subPlate& first, Plate& region)>& visit)
{
    std::set<const BaseObject*> handled;
    for (const auto& object : panels) {
        // A panel skipped for its zero flag does not mark its region as handled, so a later panel
        // of the same region can still stand for it.
        if (!isLivePanel(object) || object->layerColours == 0 || handled.count(object.get()))
            continue;
        auto& panel = static_cast<subPlate&>(*object);
        std::shared_ptr<Plate> region = panel.region();
        if (!region)
            continue;
        // All live panels of the region count as handled, not just this one: with panels A, B and
        // C of one region listed, only A leads to a visit.
        for (const auto& member : livePanelsOf(*region))
            handled.insert(member.get());
        visit(panel, *region);
    }
}

float readMillimetres(CEGUI::Window* box)
{
    if (!box)
        return 0.0f;
    // Text that does not start with a number, the empty text included, reads as 0; "25" gives
    // 0.025.
    const double value = std::strtod(box->getText().c_str(), nullptr);
    return std::isfinite(value) ? float(value / 1000.0) : 0.0f;
}

}  // namespace

GUI_AutoCalWKType::GUI_AutoCalWKType()
{
    caption = "自动计算桁架筋类型";
    windowTitle = "自动计算桁架筋类型";
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* layout = loadLayoutTopWith(kLayout, {"AutoCalWKType"});
    if (!layout)
        return;
    CEGUI::Window* root = layout->getChild("AutoCalWKType");
    // The root has to leave the layout before the layout is destroyed, or it would be destroyed
    // along with it.
    layout->removeChild(root);
    manager->destroyWindow(layout);
    deltaHeight_ = root->getChild("mDeltaHeiht");
    threshold_ = root->getChild("mThreshold");
    useB_ = root->getChild("mIsUseB");
    choose_ = root->getChild("mAutoCal");
    fit_ = root->getChild("mAutoCal2");
    // Digits only, so neither a sign nor a decimal point can be typed; an empty box is accepted
    // and reads as 0.
    for (CEGUI::Window* box : {deltaHeight_, threshold_})
        static_cast<CEGUI::Editbox*>(box)->setValidationString("[\\d]*");
    for (CEGUI::Window* button : {choose_, fit_})
        button->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_AutoCalWKType::onButtonClicked, this));
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    width = uint32_t(root->getPixelSize().d_width);
    height = uint32_t(root->getPixelSize().d_height);
    root->setVisible(false);
    setRootWindow(root);
}

GUI_AutoCalWKType::~GUI_AutoCalWKType()
{
    // The window is taken from its parent before it is destroyed. When the GUI is already gone,
    // nothing is touched.
    if (CEGUI::Window* root = rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

// Replaces each selected region by its live panels and keeps directly selected live panels, in
// selection order. A region with panels A and B selected together with A gives A and B once each;
// null entries and other objects are dropped.
std::vector<std::shared_ptr<BaseObject>> GUI_AutoCalWKType::targetPanels(
    const std::vector<std::shared_ptr<BaseObject>>& selection)
{
    std::vector<std::shared_ptr<BaseObject>> panels;
    std::set<const BaseObject*> seen;
    auto take = [&](const std::shared_ptr<BaseObject>& panel) {
        if (isLivePanel(panel) && seen.insert(panel.get()).second)
            panels.push_back(panel);
    };
    for (const auto& object : selection) {
        if (!object)
            continue;
        if (object->getTypeFlag() == Plate::kTypeFlag)
            for (const auto& panel : livePanelsOf(*object))
                take(panel);
        else if (object->getTypeFlag() == subPlate::kTypeFlag)
            take(object);
    }
    return panels;
}

// Sets each region's truss type index from the thickness that the first flagged panel leaves after
// d. Returns the number of regions whose record took a change.
int GUI_AutoCalWKType::chooseTrussTypes(const std::vector<std::shared_ptr<BaseObject>>& panels, float d, float s,
                                        bool useB, UndoBase*& group)
{
    SettingsUndoLog log(group);
    int converted = 0;
    forEachRegion(panels, [&](subPlate& first, Plate& region) {
        // The thicknesses are read from the panel's settings in force, but the type is written to
        // the region's; the two may be different records.
        const std::shared_ptr<plateSetting> own = first.effectivePlateSetting();
        const std::shared_ptr<plateSetting> target = region.effectivePlateSetting();
        if (!own || !target)
            return;
        float narrowest = std::numeric_limits<float>::max();
        for (const auto& panel : livePanelsOf(region)) {
            VORN::Vector3 high, low;
            panel->baseOutline.getBounds(high, low);
            narrowest = std::min(narrowest, high.x - low.x);
        }
        // Every live panel of the region has to be wider than s along x; one exactly s wide rules
        // series B out.
        const bool seriesB = useB && s < narrowest;
        // Rounding to whole millimetres keeps float error out of the test for tens. With 0.060 +
        // 0.080 - 0.020, h is 120 and k is 5, or 13 in series B. The accepted range 70 to 140
        // gives 0 to 7, so the offset of 8 keeps the two series apart.
        const long h = std::lround(double(own->panelThickness + own->toppingThickness - d) * 1000.0);
        if (h < 70 || h > 140 || h % 10 != 0)
            return;
        const int32_t k = int32_t((h - 70) / 10) + (seriesB ? 8 : 0);
        const bool nameSet = !target->trussSpecName.empty();
        // A matching index is enough only when no name is set; otherwise the name still has to be
        // cleared.
        if (!nameSet && target->trussTypeIndex == k)
            return;
        log.before(target);
        bool took = nameSet && target->setTrussSpecName(std::string());
        // The setter stands before the "or", so it runs even when clearing the name already
        // succeeded.
        if (target->trussTypeIndex != k)
            took = target->setTrussTypeIndex(k) || took;
        if (!took)
            return;
        log.changed(target.get());
        ++converted;
    });
    log.markChanged();
    return converted;
}

// Solves panel + topping - d = H for the topping, with H from the region's settings and the result
// written to the first flagged panel's settings. For H 0.100, d 0.020 and a panel of 0.060, the
// topping becomes 0.060.
int GUI_AutoCalWKType::fitToppingThickness(const std::vector<std::shared_ptr<BaseObject>>& panels, float d,
                                           UndoBase*& group)
{
    SettingsUndoLog log(group);
    int converted = 0;
    forEachRegion(panels, [&](subPlate& first, Plate& region) {
        const std::shared_ptr<plateSetting> own = first.effectivePlateSetting();
        const std::shared_ptr<plateSetting> regional = region.effectivePlateSetting();
        if (!own || !regional)
            return;
        const float H = regional->trussHeight();
        const float t = own->panelThickness, u = own->toppingThickness;
        // A difference of up to a tenth of a millimetre counts as fitting, which leaves the record
        // unlogged and uncounted.
        if (std::fabs(t + u - d - H) <= 0.0001f)
            return;
        log.before(own);
        // Only a thickness the record takes counts: its setter refuses values beyond its limits.
        if (!own->setToppingThickness(H + d - t))
            return;
        log.changed(own.get());
        ++converted;
    });
    log.markChanged();
    return converted;
}

bool GUI_AutoCalWKType::onButtonClicked(const CEGUI::EventArgs& args)
{
    // Clicks arriving while the dialog is already updating are left unhandled. The flag stays set
    // through the settings refresh below and gets its former value back at the end.
    if (updating)
        return false;
    const bool before = updating;
    updating = true;
    const auto& event = static_cast<const CEGUI::WindowEventArgs&>(args);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    std::vector<std::shared_ptr<BaseObject>> selection;
    if (main)
        selection = main->selection.objects;
    const std::vector<std::shared_ptr<BaseObject>> panels = targetPanels(selection);
    if (!panels.empty()) {
        const float d = readMillimetres(deltaHeight_);
        // Two buttons share this handler, so anything but choose_ means fitting the topping.
        const bool choosing = event.window == choose_;
        UndoBase* group = nullptr;
        int converted = 0;
        if (choosing) {
            auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(useB_);
            converted = chooseTrussTypes(panels, d, readMillimetres(threshold_), toggle && toggle->isSelected(), group);
        } else {
            converted = fitToppingThickness(panels, d, group);
        }
        // The count is of regions, not panels. A selection without live panels skips this block
        // and prints nothing, while panels that needed or took no change give the "nothing
        // converted" line.
        if (converted > 0) {
            if (main && main->plateSettings)
                main->plateSettings->refresh();
            consolePrint("一共转换了" + std::to_string(converted) + (choosing ? "块板的桁架钢筋类型" : "块板的现浇高度"),
                         kConsoleHint, kConsoleBlack);
        } else {
            consolePrint("没有转换任何板", kConsoleHint, kConsoleBlack);
        }
    }
    updating = before;
    return true;
}

}  // namespace zel
