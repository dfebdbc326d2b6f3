#include "dialogs/GUI_PlateSettings.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "app/GraphicsSystem.h"
#include "building/SelectionSet.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/PlateSettingItems.h"
#include "dialogs/SettingsOptionLists.h"
#include "export/PanelRegeneration.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "foundation/SharedNameTables.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/FieldValueDisplay.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {


// The group windows taken out of the layout.
const char* const kSlabGroupNames[] = {
    "GeneralSetting",      "SpliceSetting",       "HoistSetting",         "WalkingSetting1",
    "WalkingSetting2",     "BottomRebarSetting1", "BottomRebarSetting2",  "BottomRebarSetting3",
    "AvoidSetting",        "mTCSetting",          "mTCSettingSplit",      "BandingRebarSetting",
    "EndpointSetting",     "FlightSetting",       "HoopLikeSetting",      "StiffenerSetting",
    "PKWalkingSetting",    "PrestressRebarSetting", "RingWindow",         "LiftWindow",
    "LiftWindow2"};

const char16_t* const kSlabFoldTitles[GUI_PlateSettings::kFoldCount] = {
    u"板整体设置", u"拼接尺寸属性", u"吊装设置", u"桁架筋设置", u"底筋设置",
    u"封边钢筋设置", u"加强筋、补强筋设置", u"伸出钢筋及端头样式", u"避让设置", u"TC板设置"};

const char* const kSlabRebarLayoutTips[] = {
    "1.自动切换上下层底筋，使桁架筋放在与其垂直的下层底筋上", "2.不切换底筋位置关系，使桁架筋放在与其垂直的上层或下层底筋上",
    "3.在第二种情况下，若桁架筋与上侧底筋垂直，则桁架筋下移", "4.桁架筋固定放置于下层底筋下方"};

constexpr float kSlabCommonTolerance = 1e-4f;

void slabPanelPrint(const std::string& text, int level)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->console())
        main->console()->print(text, level, kConsoleBlack);
    else
        consolePrint(text, level);
}

// The shown value of a numeric field of one record, before the rule's scale.
float slabNumberOf(const plateSetting& record, const PlateFieldRef& field)
{
    if (const auto* f = std::get_if<float plateSettingValues::*>(&field))
        return record.**f;
    if (const auto* i = std::get_if<int32_t plateSettingValues::*>(&field))
        return float(record.**i);
    if (const auto* b = std::get_if<bool plateSettingValues::*>(&field))
        return record.**b ? 1.0f : 0.0f;
    return 0.0f;
}

struct SlabScale {
    float factor = 1;
    int precision = 0;
};

SlabScale slabScaleOf(PlateItemRule rule)
{
    switch (rule) {
    case PlateItemRule::Mm: return {1000.0f, 0};
    case PlateItemRule::Dia: return {2000.0f, 0};
    case PlateItemRule::Pct: return {100.0f, 0};
    case PlateItemRule::Deg: return {57.29578f, 0};
    case PlateItemRule::Plain1:
    case PlateItemRule::Minus1: return {1.0f, 1};
    default: return {1.0f, 0};
    }
}

// The stored value a typed number gives under a display rule.
double slabTypedValue(PlateItemRule rule, float t)
{
    switch (rule) {
    case PlateItemRule::Mm: return double(t * 0.001f);
    case PlateItemRule::Dia: return double(t * 0.0005f);
    case PlateItemRule::Pct: return double(t * 0.01f);
    case PlateItemRule::Deg: return double(t * 0.017453292f);
    case PlateItemRule::Minus1: return double(t + 1.0f);
    case PlateItemRule::Int:
    case PlateItemRule::Multiple: return double(std::lround(t));
    default: return double(t);
    }
}

void slabFillCombo(CEGUI::Window* window, const std::vector<std::string>& texts)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(window);
    if (!combo)
        return;
    // A list that already holds these entries stays as it is (with its choice).
    bool same = combo->getItemCount() == texts.size();
    for (size_t i = 0; same && i < texts.size(); ++i)
        same = texts[i] == combo->getListboxItemFromIndex(i)->getText().c_str();
    if (same)
        return;
    combo->resetList();
    for (size_t i = 0; i < texts.size(); ++i)
        combo->addItem(new CEGUI::ListboxTextItem(utf8(texts[i]), CEGUI::uint(i)));
}

template <size_t N>
std::vector<std::string> slabNamesOf(const std::array<VORN::UTFString, N>& names, size_t count = N)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < std::min(count, N); ++i)
        out.push_back(names[i].asUTF8());
    return out;
}

// The fixed entries of a combo box of the table (empty for the lists filled from the library).
std::vector<std::string> slabFixedComboItems(const std::string& name)
{
    if (name == "ComboboxRebarIntensity")
        return slabNamesOf(SteelGradeNames, kBarGradeChoices);
    if (name == "ComboboxAntiEarthquakeLevel")
        return slabNamesOf(SlabSeismicGradeNames);
    if (name == "ComboboxConcreteIntensity")
        return slabNamesOf(ConcreteGradeNames, kConcreteGradeChoices);
    if (name == "comboboxOblique")
        return slabNamesOf(ObliqueFractionNames);
    if (name == "StiffenerDir")
        return slabNamesOf(StiffenerDirectionNames);
    if (name == "mTCSplitDir")
        return slabNamesOf(SplitDirectionNames);
    if (name == "ComboboxWalkingPipeStrength")
        return slabNamesOf(SteelPipeGradeNames);
    if (name == "ComboboxWalkingWebRebarType")
        return slabNamesOf(WebBarGradeNames);
    return {};
}

std::string slabLeafName(const char* path)
{
    const std::string p(path);
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

int32_t slabComboPosition(const CEGUI::Window* window)
{
    const auto* combo = dynamic_cast<const CEGUI::Combobox*>(window);
    if (!combo)
        return -1;
    const CEGUI::ListboxItem* chosen = combo->getSelectedItem();
    return chosen ? int32_t(combo->getItemIndex(chosen)) : -1;
}

std::string slabComboText(const CEGUI::Window* window)
{
    const auto* combo = dynamic_cast<const CEGUI::Combobox*>(window);
    const CEGUI::ListboxItem* chosen = combo ? combo->getSelectedItem() : nullptr;
    return chosen ? std::string(chosen->getText().c_str()) : std::string();
}

// The value a combo position writes, by the box (positions a setting does not know fall back).
int32_t slabComboValue(const std::string& name, int32_t position)
{
    if (name == "ComboboxRebarIntensity")
        return position == 0 || position == 1 || position == 3 ? position : 2;
    if (name == "ComboboxAntiEarthquakeLevel")
        return position == 0 || position == 1 ? position : 2;
    if (name == "ComboboxConcreteIntensity")
        return (position >= 0 && position <= 8 && position != 2) ? position : 2;
    if (name == "comboboxOblique")
        return position == 0 || position == 1 ? position : 0;
    return position;
}

}  // namespace

int currentWorkPhase()
{
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    return system ? system->workPhase : 0;
}

CEGUI::Window* eventWindowOf(const CEGUI::EventArgs& args)
{
    const auto* windowArgs = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    return windowArgs ? windowArgs->window : nullptr;
}

// ---- common values ------------------------------------------------------------------------------

// What each fold is to hold at the end of the refresh that runs now (application thread only).
struct FoldPlan {
    std::vector<std::pair<Widget_FoldWin*, std::vector<CEGUI::Window*>>> lists;
    std::vector<CEGUI::Window*>& of(Widget_FoldWin& fold)
    {
        for (auto& [owner, windows] : lists)
            if (owner == &fold)
                return windows;
        return lists.emplace_back(&fold, std::vector<CEGUI::Window*>{}).second;
    }
};
// The plan of the refresh that runs now; null outside one and under full writes.
FoldPlan* gFoldPlan = nullptr;

class FoldPlanScope {
public:
    explicit FoldPlanScope(FoldPlan* plan) : before_(gFoldPlan) { gFoldPlan = plan; }
    ~FoldPlanScope() { gFoldPlan = before_; }
    FoldPlanScope(const FoldPlanScope&) = delete;
    FoldPlanScope& operator=(const FoldPlanScope&) = delete;

private:
    FoldPlan* before_;
};

// Whether the window and everything in it stand as addContent leaves them (no size limit, input
// passed on) and none of it is active or holds the input capture, which taking the window out of
// its fold would end.
bool settledInFold(const CEGUI::Window& window, const CEGUI::Window* capture)
{
    if (window.getMaxSize() != CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)) ||
        !window.isMouseInputPropagationEnabled() || window.isActive() || &window == capture)
        return false;
    for (size_t i = 0; i < window.getChildCount(); ++i)
        if (!settledInFold(*window.getChildAtIdx(i), capture))
            return false;
    return true;
}

// Whether the fold holds exactly these windows, in this order, where emptying it and adding them
// one by one (addContent, each followed by relayout) would put them: the same children, places,
// widths and heights, nothing in them active.
bool foldHoldsInPlace(const Widget_FoldWin& fold, const std::vector<CEGUI::Window*>& windows)
{
    CEGUI::Window* content = fold.content;
    if (!content || !fold.outer || !fold.titleWin || !fold.nestedFoldWins.empty() ||
        content->getChildCount() != windows.size())
        return false;
    if (windows.empty())
        return content->getHeight() == CEGUI::UDim(0, 0);
    const CEGUI::Window* capture = content->getCaptureWindow();
    // An open fold places the shown windows one below the other (a hidden one where the next
    // would go); a folded one places every window below the last, all counted.
    const bool open = content->isVisible();
    float shown = 0, all = 0;
    for (size_t i = 0; i < windows.size(); ++i) {
        const CEGUI::Window* window = windows[i];
        if (content->getChildAtIdx(i) != window || window->getWidth() != CEGUI::UDim(1, 0) ||
            window->getYPosition() != CEGUI::UDim(0, open ? shown : all) || !settledInFold(*window, capture))
            return false;
        const float height = window->getHeight().d_offset;
        all = all + height;
        if (window->isVisible())
            shown += height;
    }
    const float inner = open ? shown : all;
    const float outer = (open ? shown : 0.0f) + fold.titleWin->getHeight().d_offset;
    return content->getHeight() == CEGUI::UDim(0, inner) && fold.outer->getHeight() == CEGUI::UDim(0, outer);
}

// Puts every fold's planned windows in: a fold that holds them in place already is left as it
// is; any other is emptied and given them one by one, as the refresh did step by step.
void putFoldsInPlace(const FoldPlan& plan)
{
    for (const auto& [fold, windows] : plan.lists) {
        if (foldHoldsInPlace(*fold, windows))
            continue;
        fold->removeAllChildren();
        if (fold->content)
            fold->content->setHeight(CEGUI::UDim(0, 0));
        for (CEGUI::Window* window : windows)
            fold->addContent(window);
    }
}

// The records of the fill that runs now (application thread only) when every one holds exactly
// the values of the first: each common value is then the first record's, found without a pass
// over the others. Null outside such a fill and under full writes.
const std::vector<std::shared_ptr<plateSetting>>* gUniformRecords = nullptr;

// Whether every record holds exactly the first one's values (reals by ==, texts byte by byte):
// every getter then gives every record the first record's answer.
bool holdSameValues(const std::vector<std::shared_ptr<plateSetting>>& records)
{
    if (records.empty() || !records.front())
        return false;
    const plateSettingValues& first = *records.front();
    for (size_t i = 1; i < records.size(); ++i)
        if (!records[i] || !(static_cast<const plateSettingValues&>(*records[i]) == first))
            return false;
    return true;
}

// Marks the records of one fill as uniform for its common values while it runs.
class UniformRecordsScope {
public:
    explicit UniformRecordsScope(const std::vector<std::shared_ptr<plateSetting>>& records) : before_(gUniformRecords)
    {
        gUniformRecords = !FieldDisplayFullWrites::active() && holdSameValues(records) ? &records : nullptr;
    }
    ~UniformRecordsScope() { gUniformRecords = before_; }
    UniformRecordsScope(const UniformRecordsScope&) = delete;
    UniformRecordsScope& operator=(const UniformRecordsScope&) = delete;

private:
    const std::vector<std::shared_ptr<plateSetting>>* before_;
};

CommonFloat commonValue(const std::vector<std::shared_ptr<plateSetting>>& records,
                        const std::function<float(const plateSetting&)>& getter, float tolerance)
{
    CommonFloat out;
    if (records.empty() || !records.front())
        return out;
    out.value = getter(*records.front());
    out.allEqual = true;
    if (gUniformRecords == &records)
        return out;
    for (size_t i = 1; i < records.size(); ++i)
        if (!records[i] || std::fabs(getter(*records[i]) - out.value) > tolerance) {
            out.allEqual = false;
            break;
        }
    return out;
}

CommonText commonText(const std::vector<std::shared_ptr<plateSetting>>& records,
                      const std::function<std::string(const plateSetting&)>& getter)
{
    CommonText out;
    if (records.empty() || !records.front())
        return out;
    out.value = getter(*records.front());
    out.allEqual = true;
    if (gUniformRecords == &records)
        return out;
    for (size_t i = 1; i < records.size(); ++i)
        if (!records[i] || getter(*records[i]) != out.value) {
            out.allEqual = false;
            break;
        }
    return out;
}

// ---- construction ---------------------------------------------------------------------------------

GUI_PlateSettings::GUI_PlateSettings()
{
    CEGUI::Window* top = loadLayoutTop(kLayout);
    if (!top)
        return;
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    for (int i = 0; i < kFoldCount; ++i) {
        folds_[size_t(i)] = std::make_unique<Widget_FoldWin>(kSlabFoldTitles[i]);
        folds_[size_t(i)]->addToggleHandler([this] { layoutHost(); });
    }
    setRootWindow(folds_[0]->outer);
    for (const char* name : kSlabGroupNames) {
        CEGUI::Window* group = top->getChild(name);
        top->removeChild(group);
        group->setVisible(true);
        groups_[name] = group;
    }
    manager->destroyWindow(top);
    lookUpItems();
    // tcHiddenWindows: the truss and joint windows a TC slab does without.
    CEGUI::Window* walking1 = groupWindow("WalkingSetting1");
    for (const char* name : {"LabelBlack332222222", "WalkingDirShortEdge", "WalkingIsAutoLength", "AutoLengthMultiple0",
                             "AutoLengthMultiple1", "LabelBlack332233", "WalkingMarginX-", "LabelBlack33223322",
                             "WalkingMarginX+", "LabelBlack3322333", "LabelBlack3322333", "EditBoxWalking_margin_min",
                             "LabelBlack332233222", "EditBoxWalking_margin_max"})
        tcHiddenWindows.push_back(walking1->getChild(name));
    CEGUI::Window* walking2 = groupWindow("WalkingSetting2");
    for (const char* name :
         {"mWKBottomExtension", "mWKEnhanceType_0", "mWKEnhanceType_1", "Tip423", "mWKBottomExtensionType_0",
          "mWKBottomExtensionType_1", "mWKBottomExtensionLen", "Tip4222", "Tip42", "mWKEnhanceLen", "Tip422",
          "LabelBlack332222222", "RadioButtonRebarlayout0", "RadioButtonRebarlayout1", "RadioButtonRebarlayout2",
          "RadioButtonRebarlayout3", "IsTwoDirectionWalkingRebar", "SubPlateLen", "Tip2", "Tip3", "Tip4",
          "ExtraWalkingBorderDis", "LabelExperiment"})
        tcHiddenWindows.push_back(walking2->getChild(name));
    CEGUI::Window* splice = groupWindow("SpliceSetting");
    for (size_t i = 0; i < splice->getChildCount(); ++i) {
        CEGUI::Window* child = splice->getChildAtIdx(i);
        const std::string name = child->getName().c_str();
        if (name != "LabelLaterPourWidthName" && name != "EditBoxClose_gap_size_min" &&
            name != "LabelLaterPourWidthName23" && name != "EditBoxClose_gap_size_max")
            tcHiddenWindows.push_back(child);
    }
    GUI_Base::refresh();
    refresh();
}

GUI_PlateSettings::~GUI_PlateSettings()
{
    if (!CEGUI::WindowManager::getSingletonPtr())
        return;
    detach();
    // The groups hang in the folds' content windows or nowhere; take them out and destroy them.
    for (auto& [name, group] : groups_) {
        if (CEGUI::Window* parent = group->getParent())
            parent->removeChild(group);
        CEGUI::WindowManager::getSingleton().destroyWindow(group);
    }
    groups_.clear();
    setRootWindow(nullptr);
    for (auto& fold : folds_) {
        if (fold && fold->outer) {
            if (CEGUI::Window* parent = fold->outer->getParent())
                parent->removeChild(fold->outer);
            CEGUI::Window* outer = fold->outer;
            fold.reset();
            CEGUI::WindowManager::getSingleton().destroyWindow(outer);
        }
    }
}

void GUI_PlateSettings::lookUpItems()
{
    const auto rows = plateSettingItems();
    itemWindows_.assign(rows.size(), nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        const PlateSettingItem& row = rows[i];
        CEGUI::Window* window = groupWindow(row.group)->getChild(row.path);
        itemWindows_[i] = window;
        rowOfWindow_[window] = i;
        rowsByName_.emplace(row.path, i);
        if (slabLeafName(row.path) != row.path)
            rowsByName_.emplace(slabLeafName(row.path), i);
        switch (row.widget) {
        case PlateItemWidget::Edit:
            if (auto* box = dynamic_cast<CEGUI::Editbox*>(window))
                box->setValidationString(utf8(row.validation));
            window->subscribeEvent(CEGUI::Window::EventActivated,
                                   CEGUI::Event::Subscriber(&GUI_PlateSettings::onEditActivated, this));
            window->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                   CEGUI::Event::Subscriber(&GUI_PlateSettings::onEditAccepted, this));
            window->subscribeEvent(CEGUI::Window::EventDeactivated,
                                   CEGUI::Event::Subscriber(&GUI_PlateSettings::onEditAccepted, this));
            break;
        case PlateItemWidget::Check:
            window->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_PlateSettings::onToggleChanged, this));
            break;
        case PlateItemWidget::Radio:
            window->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_PlateSettings::onRadioSelected, this));
            // Consecutive buttons of one field (or one own action) form one group.
            if (radioGroups_.empty() || row.index == 0 || radioGroups_.back().row->rule != row.rule ||
                radioGroups_.back().row->field != row.field || std::string(radioGroups_.back().row->group) != row.group)
                radioGroups_.push_back({&row, {}});
            radioGroups_.back().buttons.push_back(window);
            break;
        case PlateItemWidget::Combo:
            if (auto* combo = dynamic_cast<CEGUI::Combobox*>(window))
                combo->setReadOnly(true);
            window->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                                   CEGUI::Event::Subscriber(&GUI_PlateSettings::onComboAccepted, this));
            window->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed,
                                   CEGUI::Event::Subscriber(&GUI_PlateSettings::onDropListShown, this));
            slabFillCombo(window, slabFixedComboItems(slabLeafName(row.path)));
            break;
        case PlateItemWidget::Button:
            window->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_PlateSettings::onButtonClicked, this));
            break;
        default:
            break;
        }
    }
    if (CEGUI::Window* shortSide = item("WalkingAlongShortSide"))
        shortSide->setEnabled(false);
    for (int i = 0; i < 4; ++i)
        if (CEGUI::Window* button = item("RadioButtonRebarlayout" + std::to_string(i)))
            button->setTooltipText(utf8(kSlabRebarLayoutTips[i]));
}

// ---- windows ------------------------------------------------------------------------------------------

CEGUI::Window* GUI_PlateSettings::groupWindow(const std::string& name) const
{
    const auto it = groups_.find(name);
    return it == groups_.end() ? nullptr : it->second;
}

CEGUI::Window* GUI_PlateSettings::item(const std::string& path) const
{
    const auto it = rowsByName_.find(path);
    return it == rowsByName_.end() ? nullptr : itemWindows_[it->second];
}

CEGUI::Window* GUI_PlateSettings::item(const std::string& group, const std::string& path) const
{
    const auto rows = plateSettingItems();
    for (size_t i = 0; i < rows.size() && i < itemWindows_.size(); ++i)
        if (rows[i].group == group && rows[i].path == path)
            return itemWindows_[i];
    return nullptr;
}

const PlateSettingItem* GUI_PlateSettings::rowOf(const CEGUI::Window* window) const
{
    const auto it = rowOfWindow_.find(window);
    return it == rowOfWindow_.end() ? nullptr : &plateSettingItems()[it->second];
}

bool GUI_PlateSettings::isOn(const std::string& path) const
{
    return isToggleSelected(item(path));
}

void GUI_PlateSettings::setEnabled(const std::string& path, bool on)
{
    const auto [first, last] = rowsByName_.equal_range(path);
    for (auto it = first; it != last; ++it)
        itemWindows_[it->second]->setEnabled(on);
}

bool GUI_PlateSettings::isPhaseOne() const
{
    return currentWorkPhase() == 1;
}

void GUI_PlateSettings::layoutHost()
{
    if (owner_)
        owner_->handleId(0);
}

// ---- GUI_Base -----------------------------------------------------------------------------------------

void GUI_PlateSettings::attach(CEGUI::Element* parent, GUI_Base* owner)
{
    GUI_Base::attach(parent, owner);
    auto* host = dynamic_cast<CEGUI::Window*>(parent);
    if (!owner || !host)
        return;
    for (const auto& fold : folds_)
        if (fold && fold->outer && fold->outer->getParent() != host) {
            if (CEGUI::Window* old = fold->outer->getParent())
                old->removeChild(fold->outer);
            host->addChild(fold->outer);
        }
}

void GUI_PlateSettings::detach()
{
    if (rootWindow() && rootWindow()->getParent()) {
        CEGUI::Window* host = rootWindow()->getParent();
        for (int i = 1; i < kFoldCount; ++i)
            if (folds_[size_t(i)] && folds_[size_t(i)]->outer && folds_[size_t(i)]->outer->getParent() == host)
                host->removeChild(folds_[size_t(i)]->outer);
    }
    GUI_Base::detach();
}

void GUI_PlateSettings::update(double seconds)
{
    GUI_Base::update(seconds);
    if (visible && needsRefresh)
        refresh();
}

void GUI_PlateSettings::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    for (const auto& fold : folds_)
        if (fold && fold->outer)
            fold->outer->setVisible(show);
    if (show)
        slabTypeList = {0, 1, 2};
}

// ---- selection ----------------------------------------------------------------------------------------

std::vector<std::shared_ptr<subPlate>> GUI_PlateSettings::selectedPanels() const
{
    std::set<std::shared_ptr<subPlate>> out;
    const GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return {};
    for (const auto& object : main->selection.objects) {
        if (!object)
            continue;
        if (const auto* region = dynamic_cast<const Plate*>(object.get())) {
            // A panel that is gone (its link expired) is passed over.
            for (subPlate* panel : region->childrenOfType<subPlate>())
                if (auto held = std::dynamic_pointer_cast<subPlate>(panel->weak_from_this().lock()))
                    out.insert(held);
        } else if (auto panel = std::dynamic_pointer_cast<subPlate>(object)) {
            out.insert(panel);
        }
    }
    return {out.begin(), out.end()};
}

std::vector<std::shared_ptr<Plate>> GUI_PlateSettings::selectedSlabRegions() const
{
    std::set<std::shared_ptr<Plate>> out;
    const GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return {};
    for (const auto& object : main->selection.objects) {
        if (auto region = std::dynamic_pointer_cast<Plate>(object))
            out.insert(region);
        else if (auto panel = std::dynamic_pointer_cast<subPlate>(object))
            if (auto owner = std::dynamic_pointer_cast<Plate>(panel->getOwner().lock()))
                out.insert(owner);
    }
    return {out.begin(), out.end()};
}

std::vector<std::shared_ptr<plateSetting>> GUI_PlateSettings::shownSettings() const
{
    std::vector<std::shared_ptr<plateSetting>> out;
    for (const auto& region : selectedSlabRegions()) {
        auto record = region->effectivePlateSetting();
        if (record && std::find(out.begin(), out.end(), record) == out.end())
            out.push_back(record);
    }
    return out;
}

std::vector<std::shared_ptr<plateSetting>> GUI_PlateSettings::phaseOneRecords(bool create) const
{
    std::vector<std::shared_ptr<plateSetting>> out;
    const std::shared_ptr<plateSetting> fallback = projectDefaultPlateSetting();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!selectedFloorRows || !objects)
        return out;
    const auto& floors = objects->currentBuilding().floors;
    for (int row : selectedFloorRows()) {
        auto* floor = row >= 0 && size_t(row) < floors.size() ? dynamic_cast<FloorLayer*>(floors[size_t(row)].get()) : nullptr;
        if (!floor)
            continue;
        if (!floor->ownSlabSettings && create)
            floor->ownSlabSettings = std::make_shared<plateSetting>(*fallback);
        out.push_back(floor->ownSlabSettings ? floor->ownSlabSettings : fallback);
    }
    return out;
}

// ---- a refresh that would write nothing -------------------------------------------------------------

namespace {

thread_local int tAlwaysRefresh = 0;

void slabAppendBytes(std::string& out, const void* bytes, size_t count)
{
    out.append(static_cast<const char*>(bytes), count);
}

template <class T>
void slabAppendValue(std::string& out, const T& value)
{
    slabAppendBytes(out, &value, sizeof value);
}

void slabAppendText(std::string& out, const std::string& text)
{
    slabAppendValue(out, text.size());
    out += text;
}

void slabAppendText(std::string& out, const CEGUI::String& text)
{
    slabAppendValue(out, text.length());
    slabAppendBytes(out, text.ptr(), text.length() * sizeof(CEGUI::utf32));
}

void slabAppendDim(std::string& out, const CEGUI::UDim& d)
{
    slabAppendValue(out, d.d_scale);
    slabAppendValue(out, d.d_offset);
}

// One window and everything below it as a refresh can leave them: the window itself, its own shown
// and enabled flags (the enabled flag left out for `host`, whose owner changes it), area and text,
// a toggle's chosen state, an edit box's selection, a list's entries and their chosen states.
// The windows in walk order with their kinds are collected into `collect` (kinds looked up) or,
// without it, checked against `known` (kinds taken from it): false at the first window that differs.
bool slabAppendWindow(std::string& out, const CEGUI::Window& w, const CEGUI::Window* host,
                      const std::vector<GUI_PlateSettings::WalkedWindow>& known,
                      std::vector<GUI_PlateSettings::WalkedWindow>* collect, size_t& at)
{
    uint8_t kind = 0;
    if (collect) {
        kind = uint8_t((dynamic_cast<const CEGUI::ToggleButton*>(&w) ? 1 : 0) |
                       (dynamic_cast<const CEGUI::Editbox*>(&w) ? 2 : 0) | (dynamic_cast<const CEGUI::Combobox*>(&w) ? 4 : 0));
        collect->push_back({&w, kind});
    } else {
        if (at >= known.size() || known[at].window != &w)
            return false;
        kind = known[at].kind;
    }
    ++at;
    slabAppendValue(out, w.getChildCount());
    const char flags[] = {char(w.isVisible()), char(&w == host ? 2 : w.isDisabled())};
    slabAppendBytes(out, flags, sizeof flags);
    const CEGUI::URect& area = w.getArea();
    for (const CEGUI::UDim* d : {&area.d_min.d_x, &area.d_min.d_y, &area.d_max.d_x, &area.d_max.d_y})
        slabAppendDim(out, *d);
    slabAppendText(out, w.getText());
    if (kind & 1)
        slabAppendValue(out, char(static_cast<const CEGUI::ToggleButton&>(w).isSelected()));
    if (kind & 2) {
        const auto& edit = static_cast<const CEGUI::Editbox&>(w);
        slabAppendValue(out, edit.getSelectionStartIndex());
        slabAppendValue(out, edit.getSelectionLength());
    }
    if (kind & 4) {
        const auto& combo = static_cast<const CEGUI::Combobox&>(w);
        slabAppendValue(out, combo.getItemCount());
        for (size_t i = 0; i < combo.getItemCount(); ++i) {
            const CEGUI::ListboxItem* entry = combo.getListboxItemFromIndex(i);
            slabAppendText(out, entry->getText());
            slabAppendValue(out, char(entry->isSelected()));
        }
    }
    for (size_t i = 0; i < w.getChildCount(); ++i)
        if (!slabAppendWindow(out, *w.getChildAtIdx(i), host, known, collect, at))
            return false;
    return true;
}

}  // namespace

PlateSettingsAlwaysRefresh::PlateSettingsAlwaysRefresh() { ++tAlwaysRefresh; }
PlateSettingsAlwaysRefresh::~PlateSettingsAlwaysRefresh() { --tAlwaysRefresh; }

std::string GUI_PlateSettings::readInputs() const
{
    std::string out;
    const std::vector<int> rows = selectedFloorRows ? selectedFloorRows() : std::vector<int>{};
    slabAppendValue(out, rows.size());
    slabAppendBytes(out, rows.data(), rows.size() * sizeof(int));
    // Each record by address and every value: the plain values byte for byte (so that -0 and 0
    // differ), then the texts.
    for (const auto& record : phaseOneRecords(false)) {
        const plateSetting* r = record.get();
        slabAppendValue(out, r);
        const plateSettingValues& v = *r;
        const auto* start = reinterpret_cast<const char*>(&v);
        slabAppendBytes(out, start, size_t(reinterpret_cast<const char*>(&v.handRingTypeName) - start));
        slabAppendText(out, v.handRingTypeName);
        slabAppendText(out, v.trussSpecName);
    }
    slabAppendValue(out, slabTypeList.size());
    slabAppendBytes(out, slabTypeList.data(), slabTypeList.size() * sizeof(int32_t));
    slabAppendValue(out, char(manualSplitLock));
    // The library names the fill puts in the lists, and the mould names it compares.
    for (const auto& record : getPropertyLibrary(kPropertyRingRebar).snapshot())
        if (const auto* ring = dynamic_cast<const RingRebarProperty*>(record.get()); ring && ring->type == 0)
            slabAppendText(out, ring->name);
    slabAppendValue(out, '|');
    for (const auto& record : getPropertyLibrary(kPropertyWalkingRebar).snapshot())
        if (record)
            slabAppendText(out, record->name);
    slabAppendValue(out, '|');
    for (const auto& panel : selectedPanels())
        slabAppendText(out, panel->mouldName);
    return out;
}

bool GUI_PlateSettings::windowState(std::string& out, std::vector<WalkedWindow>* collect) const
{
    out.clear();
    out.reserve(keptWindows_.size());
    size_t at = 0;
    for (const auto& fold : folds_)
        if (fold && fold->outer && !slabAppendWindow(out, *fold->outer, rootWindow(), keptWalk_, collect, at))
            return false;
    // Groups that hang in no fold (where the slab type leaves them out).
    for (const auto& [name, group] : groups_) {
        bool inFold = false;
        for (const auto& fold : folds_)
            inFold = inFold || (fold && group->getParent() == fold->content);
        if (!inFold) {
            const CEGUI::Window* parent = group->getParent();
            slabAppendValue(out, parent);
            if (!slabAppendWindow(out, *group, nullptr, keptWalk_, collect, at))
                return false;
        }
    }
    for (const CEGUI::Window* window : tcHiddenWindows)
        slabAppendValue(out, char(window->isVisible()));
    return collect || at == keptWalk_.size();
}

bool GUI_PlateSettings::showsCurrentSettings() const
{
    if (tAlwaysRefresh > 0 || !visible || !rootWindow() || !isPhaseOne() || keptFills_ != fills_)
        return false;
    if (const ObjectManager* objects = ObjectManager::getSingletonPtr(); objects && objects->loading)
        return false;
    if (readInputs() != keptInputs_)
        return false;
    std::string shown;
    return windowState(shown, nullptr) && shown == keptWindows_;
}

void GUI_PlateSettings::keepRefreshedState()
{
    keptFills_ = ~uint64_t(0);
    if (!visible || !rootWindow() || !isPhaseOne() || needsRefresh)
        return;
    keptInputs_ = readInputs();
    std::vector<WalkedWindow> walk;
    windowState(keptWindows_, &walk);
    keptWalk_ = std::move(walk);
    keptFills_ = fills_;
}

void GUI_PlateSettings::restoreRefreshedRootState()
{
    if (rootEnabledByFill_ >= 0 && rootWindow())
        rootWindow()->setEnabled(rootEnabledByFill_ == 1);
}

// ---- refresh ------------------------------------------------------------------------------------------

void GUI_PlateSettings::refresh()
{
    if (!visible || !rootWindow())
        return;
    // While a batch split or a load rebuilds the regions on the workers they are not read; the
    // next frame after it tries again.
    if (const ObjectManager* objects = ObjectManager::getSingletonPtr(); objects && objects->loading) {
        needsRefresh = true;
        return;
    }
    needsRefresh = false;
    restoreUpdatingFlag scope(updating);
    const std::vector<std::shared_ptr<plateSetting>> records = isPhaseOne() ? phaseOneRecords(false) : shownSettings();
    bool trussOrPk3 = false, tc = false;
    for (const auto& record : records) {
        trussOrPk3 = trussOrPk3 || record->slabType == 0 || record->slabType == 1;
        tc = tc || record->slabType == 2;
        if (trussOrPk3 && tc)
            break;
    }
    for (CEGUI::Window* window : tcHiddenWindows)
        window->setVisible(trussOrPk3);
    // The folds are arranged from empty: each refresh gathers what they are to hold and puts it in
    // at the end, leaving a fold that holds it already as it is (full writes arrange every fold
    // again, step by step).
    FoldPlan plan;
    {
        const FoldPlanScope planning(FieldDisplayFullWrites::active() ? nullptr : &plan);
        if (!gFoldPlan) {
            for (const auto& fold : folds_)
                fold->removeAllChildren();
            for (const auto& fold : folds_)
                if (fold->content)
                    fold->content->setHeight(CEGUI::UDim(0, 0));
        } else {
            for (const auto& fold : folds_)
                plan.lists.push_back({fold.get(), {}});
        }
        fillFromSettings(records);
        applyItemDependencies();
        arrangeFolds(trussOrPk3, tc);
    }
    if (!plan.lists.empty())
        putFoldsInPlace(plan);
    layoutHost();
}

namespace {

// Adds a group to a fold unless it is there already; the fold is shown. While a refresh plans
// the folds, the group joins the fold's planned list instead (leaving any other fold's list, as
// addContent takes it from its parent).
void slabAddToFold(Widget_FoldWin& fold, CEGUI::Window* group)
{
    if (!group)
        return;
    if (gFoldPlan) {
        std::vector<CEGUI::Window*>& list = gFoldPlan->of(fold);
        if (std::find(list.begin(), list.end(), group) == list.end()) {
            for (auto& [other, windows] : gFoldPlan->lists)
                if (other != &fold)
                    std::erase(windows, group);
            list.push_back(group);
        }
    } else if (group->getParent() != fold.content) {
        fold.addContent(group);
    }
    if (fold.outer)
        fold.outer->setVisible(true);
}

}  // namespace

void GUI_PlateSettings::arrangeFolds(bool trussOrPk3, bool tc)
{
    uint32_t mask = 0x3FF;
    if (trussOrPk3)
        mask &= ~(1u << 9);
    if (tc)
        mask &= ~0x1FEu;
    const bool points = isOn("Create_HandRing0");
    auto bit = [&](int i) { return (mask >> i) & 1u; };
    for (int i = 0; i < kFoldCount; ++i)
        if (!bit(i))
            folds_[size_t(i)]->outer->setVisible(false);
    auto add = [&](int i, const char* name) { slabAddToFold(*folds_[size_t(i)], groupWindow(name)); };
    if (bit(0))
        add(0, "GeneralSetting");
    if (bit(1))
        add(1, "SpliceSetting");
    if (bit(2)) {
        add(2, "HoistSetting");
        if (points) {
            add(2, "LiftWindow");
            add(2, "LiftWindow2");
        } else {
            add(2, "RingWindow");
        }
    }
    if (bit(3)) {
        add(3, "WalkingSetting1");
        add(3, "WalkingSetting2");
    }
    if (bit(4)) {
        add(4, "BottomRebarSetting1");
        add(4, "BottomRebarSetting2");
        add(4, "BottomRebarSetting3");
    }
    if (bit(5))
        add(5, "BandingRebarSetting");
    if (bit(6))
        add(6, "StiffenerSetting");
    if (bit(7)) {
        add(7, "EndpointSetting");
        for (const char* name : {"FlightSetting", "HoopLikeSetting"})
            if (groupWindow(name)->isVisible())
                add(7, name);
    }
    if (bit(8))
        add(8, "AvoidSetting");
    if (bit(9)) {
        add(9, "mTCSettingSplit");
        add(9, "mTCSetting");
        if (!bit(4))
            add(9, "BottomRebarSetting3");
    }
}

void GUI_PlateSettings::arrangeBySlabType(bool known, int32_t type)
{
    if (!known) {
        for (int i = 1; i < kFoldCount; ++i)
            folds_[size_t(i)]->outer->setVisible(false);
        return;
    }
    for (int i = 1; i < kFoldCount; ++i)
        folds_[size_t(i)]->outer->setVisible(true);
    for (int i : {2, 3, 4}) {
        if (gFoldPlan) {
            gFoldPlan->of(*folds_[size_t(i)]).clear();
            continue;
        }
        folds_[size_t(i)]->removeAllChildren();
        folds_[size_t(i)]->content->setHeight(CEGUI::UDim(0, 0));
    }
    for (const char* name : {"RadioButtonOutBarType0", "RadioButtonOutBarType1"})
        setEnabled(name, type == 0);
    const bool points = isOn("Create_HandRing0");
    auto add = [&](int i, const char* name) { slabAddToFold(*folds_[size_t(i)], groupWindow(name)); };
    if (type == 0) {
        add(2, "HoistSetting");
        if (points) {
            add(2, "LiftWindow");
            add(2, "LiftWindow2");
        } else {
            add(2, "RingWindow");
        }
        add(3, "WalkingSetting1");
        add(3, "WalkingSetting2");
        add(4, "BottomRebarSetting1");
        add(4, "BottomRebarSetting2");
        add(4, "BottomRebarSetting3");
    } else if (type == 1) {
        add(2, "HoistSetting");
        if (!points)
            add(2, "RingWindow");
        add(3, "PKWalkingSetting");
        add(4, "PrestressRebarSetting");
        folds_[5]->outer->setVisible(false);
    }
}

// ---- fill ---------------------------------------------------------------------------------------------

void GUI_PlateSettings::fillFromSettings(const std::vector<std::shared_ptr<plateSetting>>& records)
{
    if (records.empty() || !rootWindow())
        return;
    ++fills_;
    restoreUpdatingFlag scope(updating);
    const UniformRecordsScope uniform(records);
    fillHandRingTypes();
    fillTrussTypes();
    const bool phaseOne = isPhaseOne();
    // Precast flag of the regions.
    OptionalValue<int32_t> precast;
    if (phaseOne) {
        precast = {true, 1};
    } else {
        const auto regions = selectedSlabRegions();
        if (!regions.empty()) {
            precast = {true, regions.front()->splitIntoPanels != 0 ? 1 : 0};
            for (const auto& region : regions)
                if ((region->splitIntoPanels != 0 ? 1 : 0) != precast.value)
                    precast.present = false;
        }
    }
    const bool isPrecast = precast.present && precast.value == 1;
    enableGroups(isPrecast);
    for (const char* name : {"RingWindow", "LiftWindow", "LiftWindow2"})
        groupWindow(name)->setEnabled(isPrecast);
    groupWindow("GeneralSetting")->setEnabled(true);

    // Slab type.
    const CommonFloat type = commonValue(records, [](const plateSetting& r) { return float(r.slabType); }, 0.0f);
    std::vector<std::string> typeNames;
    for (int32_t code : slabTypeList)
        typeNames.push_back(SlabKindNames[size_t(std::clamp(code, 0, 2))].asUTF8());
    CEGUI::Window* typeBox = item("ComboboxPlateType");
    slabFillCombo(typeBox, typeNames);
    int32_t typePosition = -1;
    if (type.allEqual)
        for (size_t i = 0; i < slabTypeList.size(); ++i)
            if (slabTypeList[i] == int32_t(type.value))
                typePosition = int32_t(i);
    const bool typeKnown = typePosition >= 0;
    setOptionalComboIndex(typeBox, {typeKnown, typePosition});

    // Every item by its rule.
    const auto rows = plateSettingItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        const PlateSettingItem& row = rows[i];
        CEGUI::Window* window = itemWindows_[i];
        const std::string name = slabLeafName(row.path);
        if (std::holds_alternative<std::monostate>(row.field) || row.rule == PlateItemRule::SlabType || row.rule == PlateItemRule::TrussType ||
            row.rule == PlateItemRule::RingName)
            continue;
        if (row.widget == PlateItemWidget::Radio)
            continue;  // by group below
        std::function<float(const plateSetting&)> getter = [&row](const plateSetting& r) { return slabNumberOf(r, row.field); };
        if (name == "WalkingMarginX+")
            getter = [](const plateSetting& r) { return r.slabType == 2 ? 0.0f : r.trussMarginPos; };
        else if (name == "WalkingMarginX-")
            getter = [](const plateSetting& r) { return r.slabType == 2 ? r.tcTrussLeftSpan : r.trussMarginNeg; };
        else if (row.rule == PlateItemRule::Minus1)
            getter = [&row](const plateSetting& r) { return slabNumberOf(r, row.field) - 1.0f; };
        else if (row.rule == PlateItemRule::Multiple)
            getter = [](const plateSetting& r) {
                return r.columnBarDiameter > 0 ? float(std::lround(r.columnBarExtension / r.columnBarDiameter)) : 0.0f;
            };
        else if (row.rule == PlateItemRule::Lift3)
            getter = [](const plateSetting& r) { return r.midTrussLift == 3 ? 1.0f : 0.0f; };
        else if (row.rule == PlateItemRule::Bit)
            getter = [&row](const plateSetting& r) {
                return (int32_t(slabNumberOf(r, row.field)) >> row.index) & 1 ? 1.0f : 0.0f;
            };
        const bool isFloat = std::holds_alternative<float plateSettingValues::*>(row.field);
        const CommonFloat common = commonValue(records, getter, isFloat ? kSlabCommonTolerance : 0.0f);
        if (row.widget == PlateItemWidget::Edit) {
            if (row.rule == PlateItemRule::Int || row.rule == PlateItemRule::Multiple) {
                setOptionalIntText(window, {common.allEqual, int32_t(std::lround(common.value))});
            } else {
                const SlabScale s = slabScaleOf(row.rule);
                setOptionalFloatText(window, {common.allEqual, common.value}, s.factor, s.precision);
            }
        } else if (row.widget == PlateItemWidget::Check) {
            setOptionalCheck(window, {common.allEqual, common.value != 0.0f});
        } else if (row.widget == PlateItemWidget::Combo) {
            int32_t value = int32_t(common.value);
            setOptionalComboIndex(window, {common.allEqual, value});
        }
    }
    for (const RadioGroup& group : radioGroups_) {
        const PlateSettingItem& row = *group.row;
        OptionalValue<int32_t> value;
        if (row.rule == PlateItemRule::Precast) {
            value = precast;
            for (CEGUI::Window* button : group.buttons)
                button->setVisible(!phaseOne);
        } else if (!std::holds_alternative<std::monostate>(row.field)) {
            const CommonFloat common =
                commonValue(records, [&row](const plateSetting& r) { return slabNumberOf(r, row.field); }, 0.0f);
            value.present = common.allEqual;
            value.value = int32_t(common.value);
            if (row.rule == PlateItemRule::FirstTrue)
                value.value = common.value != 0.0f ? 0 : 1;
            else if (row.rule == PlateItemRule::EndCode)
                value.value = buttonOfEndCode(int32_t(common.value));
        }
        setOptionalRadioGroup(group.buttons, value);
    }
    // The end-style groups follow the first record's code.
    const int32_t endButton = buttonOfEndCode(records.front()->defaultEndType);
    groupWindow("FlightSetting")->setVisible(endButton == 4);
    groupWindow("HoopLikeSetting")->setVisible(endButton == 5);
    fillMouldName();
    fillEdgeBarDiameter(records);
    fillTrussCombos(records);
    fillHandRingCombo(records);
    applyValueRules(records);
    arrangeBySlabType(typeKnown, typeKnown ? slabTypeList[size_t(typePosition)] : 0);
    rootWindow()->setEnabled(typeKnown);
    rootEnabledByFill_ = typeKnown ? 1 : 0;
    for (const auto& fold : folds_)
        fold->outer->setEnabled(typeKnown);
}

void GUI_PlateSettings::fillMouldName()
{
    CEGUI::Window* box = item("mMouldName");
    const auto panels = selectedPanels();
    if (panels.empty()) {
        setOptionalStringText(box, {true, std::string()});
        return;
    }
    const std::string& first = panels.front()->mouldName;
    bool same = true;
    for (const auto& panel : panels)
        same = same && panel->mouldName == first;
    setOptionalStringText(box, {true, same ? first : std::string("--")});
    if (!same) {
        box->setProperty("NormalTextColour", GUI_Base::kColourMissing);
        box->setProperty("SelectedTextColour", GUI_Base::kColourMissingSelected);
    }
}

void GUI_PlateSettings::fillEdgeBarDiameter(const std::vector<std::shared_ptr<plateSetting>>& records)
{
    CEGUI::Window* box = item("mEditBoxBaseBarDiameterEdge");
    const CommonFloat asBottom =
        commonValue(records, [](const plateSetting& r) { return r.edgeBarAsBottomBar ? 1.0f : 0.0f; }, 0.0f);
    OptionalValue<float> value;
    if (isPhaseOne()) {
        const CommonFloat d = commonValue(records, [](const plateSetting& r) { return r.edgeBarDiameter; }, kSlabCommonTolerance);
        value = {d.allEqual, d.value};
    } else {
        bool first = true;
        value.present = true;
        for (const auto& region : selectedSlabRegions())
            for (subPlate* panel : region->childrenOfType<subPlate>()) {
                const auto s = panel->effectivePlateSetting();
                if (!s)
                    continue;
                float d = s->edgeBarDiameter;
                if (s->edgeBarAsBottomBar) {
                    const VORN::Vector3 axis = panel->getWorldXAxis();
                    d = std::fabs(axis.x) > std::fabs(axis.z) ? s->bottomBarDiameterZ : s->bottomBarDiameterX;
                }
                if (first)
                    value.value = d;
                else if (std::fabs(d - value.value) > kSlabCommonTolerance)
                    value.present = false;
                first = false;
            }
        if (first) {
            const CommonFloat d =
                commonValue(records, [](const plateSetting& r) { return r.edgeBarDiameter; }, kSlabCommonTolerance);
            value = {d.allEqual, d.value};
        }
    }
    value.present = value.present && asBottom.allEqual;
    setOptionalFloatText(box, value, 1000.0f, 0);
}

void GUI_PlateSettings::fillTrussCombos(const std::vector<std::shared_ptr<plateSetting>>& records)
{
    const CommonText name = commonText(records, [](const plateSetting& r) { return r.trussSpecName; });
    const CommonFloat index = commonValue(records, [](const plateSetting& r) { return float(r.trussTypeIndex); }, 0.0f);
    auto select = [&](CEGUI::Window* window, size_t from) {
        auto* combo = dynamic_cast<CEGUI::Combobox*>(window);
        if (!combo)
            return;
        OptionalValue<int32_t> value;
        if (name.allEqual && name.value.empty()) {
            value = {index.allEqual, int32_t(index.value)};
        } else if (name.allEqual) {
            for (size_t i = from; i < combo->getItemCount(); ++i)
                if (name.value == combo->getListboxItemFromIndex(i)->getText().c_str()) {
                    value = {true, int32_t(i)};
                    break;
                }
        }
        setOptionalComboIndex(window, value);
    };
    const auto rows = plateSettingItems();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rule == PlateItemRule::TrussType)
            select(itemWindows_[i], slabLeafName(rows[i].path) == "ComboboxSteelPipeWalkType" ? 0 : 16);
}

void GUI_PlateSettings::fillHandRingCombo(const std::vector<std::shared_ptr<plateSetting>>& records)
{
    CEGUI::Window* window = item("CbxHandRing_Type");
    auto* combo = dynamic_cast<CEGUI::Combobox*>(window);
    if (!combo)
        return;
    const CommonText name = commonText(records, [](const plateSetting& r) { return r.handRingTypeName; });
    OptionalValue<int32_t> value;
    if (name.allEqual) {
        value = {true, -1};
        for (size_t i = 0; i < combo->getItemCount(); ++i)
            if (name.value == combo->getListboxItemFromIndex(i)->getText().c_str())
                value.value = int32_t(i);
    }
    setOptionalComboIndex(window, value);
}

void GUI_PlateSettings::fillHandRingTypes()
{
    std::vector<std::string> names;
    for (const auto& record : getPropertyLibrary(kPropertyRingRebar).snapshot())
        if (const auto* ring = dynamic_cast<const RingRebarProperty*>(record.get()); ring && ring->type == 0)
            names.push_back(ring->name);
    slabFillCombo(item("CbxHandRing_Type"), names);
}

void GUI_PlateSettings::fillTrussTypes()
{
    std::vector<std::string> names = slabNamesOf(TrussTypeNames);
    for (const auto& record : getPropertyLibrary(kPropertyWalkingRebar).snapshot())
        if (record)
            names.push_back(record->name);
    slabFillCombo(item("WalkingSetting1", "ComboboxWalkingReinforcementType"), names);
    slabFillCombo(item("mTCSetting", "ComboboxWalkingReinforcementType"), names);
}

void GUI_PlateSettings::fillSteelPipeTrussTypes()
{
    std::vector<std::string> names;
    for (const auto& record : getPropertyLibrary(kPropertySteelPipeWalking).snapshot())
        if (record)
            names.push_back(record->name);
    slabFillCombo(item("ComboboxSteelPipeWalkType"), names);
}

// ---- item rules -----------------------------------------------------------------------------------

void GUI_PlateSettings::applyValueRules(const std::vector<std::shared_ptr<plateSetting>>& records)
{
    auto flag = [&](bool plateSettingValues::*field) {
        const CommonFloat c = commonValue(records, [field](const plateSetting& r) { return r.*field ? 1.0f : 0.0f; }, 0.0f);
        return OptionalValue<bool>{c.allEqual, c.value != 0.0f};
    };
    auto number = [&](int32_t plateSettingValues::*field) {
        const CommonFloat c = commonValue(records, [field](const plateSetting& r) { return float(r.*field); }, 0.0f);
        return OptionalValue<int32_t>{c.allEqual, int32_t(c.value)};
    };
    auto is = [](const OptionalValue<bool>& v) { return v.present && v.value; };
    auto equals = [](const OptionalValue<int32_t>& v, int32_t x) { return v.present && v.value == x; };
    // 2. Edge bar diameter.
    const auto asBottom = flag(&plateSettingValues::edgeBarAsBottomBar);
    setEnabled("mEditBoxBaseBarDiameterEdge", asBottom.present && !asBottom.value);
    // 3. Headings of mixed radio groups.
    auto heading = [](CEGUI::Window* label, bool mixed) {
        if (label)
            label->setProperty("NormalTextColour", mixed ? GUI_Base::kColourMissing : GUI_Base::kColourPlain);
    };
    heading(groupWindow("WalkingSetting2")->getChild("LabelBlack332222222"), !number(&plateSettingValues::barLayering).present);
    heading(groupWindow("BottomRebarSetting3")->getChild("LabelBlack33222222"),
            !number(&plateSettingValues::bottomBarExtendType).present);
    // 4. Truss bottom extension.
    const bool e = is(flag(&plateSettingValues::trussBottomExtension));
    const auto enhance = number(&plateSettingValues::trussEnhanceType);
    const bool t = equals(enhance, 0), u = equals(enhance, 1);
    const bool b = equals(number(&plateSettingValues::trussBottomExtensionType), 1);
    setEnabled("mWKEnhanceType_0", e);
    setEnabled("mWKEnhanceType_1", e);
    setEnabled("mWKBottomExtensionType_0", e && t);
    setEnabled("mWKBottomExtensionType_1", e && t);
    setEnabled("mWKBottomExtensionLen", e && b && t);
    setEnabled("mWKEnhanceLen", e && u);
    // 5. Cable boxes.
    const bool m = equals(number(&plateSettingValues::cableMoveType), 2);
    const bool c = is(flag(&plateSettingValues::cableBoxCutsBottomBars));
    const auto lengthType = number(&plateSettingValues::cableEnhanceBarLengthType);
    setEnabled("mCableBoxCutBottomRB", m);
    setEnabled("mCableEnhanceRBLenType0", m && c);
    setEnabled("mCableEnhanceRBLenType1", m && c);
    setEnabled("mCableBoxERBPureDis", m && c);
    setEnabled("mRPureDis", m && c && equals(lengthType, 0));
    setEnabled("mAPureDis", m && c && equals(lengthType, 1));
    // 6. Experimental truss options.
    enableExperimentalTrussChecks(equals(number(&plateSettingValues::trussPlacementMode), 2));
    enableExperimentalTruss(equals(number(&plateSettingValues::trussOption), 1));
    // 7.
    setEnabled("mCableBoxMoveCustomValue", is(flag(&plateSettingValues::cableBoxMoveCustomOn)));
    // 8. Bottom bars next to trusses.
    const bool r = is(flag(&plateSettingValues::removeBottomBarsUnderTruss));
    const bool s = is(flag(&plateSettingValues::trussBottomReduce));
    const bool k = is(flag(&plateSettingValues::trussBottomReduceScale));
    for (const char* name : {"mOveride_UnRemoveWalking_BottomRebars_WhenWKBreaked",
                             "mUseHalfRbDistanceAsRemoveWalking_BottomRebars", "removeWalkingBottomRebar_distance",
                             "mWkSubductBottom", "mWkSubductBottomScale"})
        setEnabled(name, r);
    setEnabled("mWkSubductBottomThreshold", s && r);
    setEnabled("mWkSubductBottomScale", r && !s);
    setEnabled("mWkSubductBottomScaleThreshold", k && r && !s);
    if (k && r) {
        setEnabled("mWkSubductBottom", false);
        setEnabled("mWkSubductBottomThreshold", false);
    }
    // 9.
    const auto rings = flag(&plateSettingValues::createHandRings);
    item("mNotCreateLiftPt")->setVisible(rings.present && !rings.value);
    // 10. End styles.
    const bool b16 = is(flag(&plateSettingValues::bentBar16));
    for (const char* name : {"mBendBeamEnchangeLen", "mBendBeamEnchangeRadius", "mBendBeamHeight"})
        setEnabled(name, b16);
    for (int i = 0; i < 4; ++i)
        setEnabled("mDefaultEndpointType_Beam" + std::to_string(i), !b16);
    setEnabled("mDefaultEndpointLength_Beam", !b16);
    // 11.
    const auto byPour = flag(&plateSettingValues::extendLengthByPourWidth);
    const bool mixedOrOff = !byPour.present || !byPour.value;
    setEnabled("mHoopLikeRb_Width", mixedOrOff);
    setEnabled("mFlightRb_CloseEachLength", mixedOrOff);
    // 12.
    setEnabled("mIgnorEdgeLengthWhenForceRect", is(flag(&plateSettingValues::forceRectangle)));
    // 13.
    if (CEGUI::Window* label = groupWindow("PKWalkingSetting")->getChild("LabelWalkingMarginMin"))
        label->setText(utf8(records.front()->integralTrussLength ? "距边最小值" : "    距边"));
}

void GUI_PlateSettings::applyItemDependencies()
{
    if (!rootWindow())
        return;
    const bool out0 = isOn("RadioButtonOutBarType0"), out1 = isOn("RadioButtonOutBarType1");
    setEnabled("EditBoxClose_Width_Max", out0);
    for (const char* name : {"EditboxMaxWidth", "EditboxLaterPourWidth_min", "EditboxLaterPourWidth_max"})
        setEnabled(name, out1);
    for (const char* name : {"EditBoxClose_gap_size_min", "EditBoxClose_gap_size_max"})
        if (CEGUI::Window* box = item("SpliceSetting", name))
            box->setEnabled(out0);
    setEnabled("AutoLengthMultiple0", isOn("WalkingIsAutoLength"));
    setEnabled("AutoLengthMultiple1", isOn("WalkingIsAutoLength"));
    setEnabled("comboboxOblique", isOn("CombineBolique"));
    setEnabled("EditboxExtendLengthPourWidth", isOn("ExtendLengthPourWidth"));
    for (const char* name : {"EditBoxPlate_Chamfering_Width_Top", "EditBoxPlate_Chamfering_Length_Top"})
        setEnabled(name, isOn("Is_Plate_Chamfering_Top"));
    for (const char* name : {"EditBoxPlate_Chamfering_Width_Bottom", "EditBoxPlate_Chamfering_Length_Bottom"})
        setEnabled(name, isOn("Is_Plate_Chamfering_Bottom"));
    setEnabled("EditBoxCreate_LiftPoint_Max_length", isOn("TB_Is_Auto_CreateLiftPoint"));
    for (const char* name : {"EditHandRing_LineCount", "EditHandRing_RowCount", "Setting/EditHandRing_TopMargin",
                             "Setting/EditHandRing_BottomMargin"})
        setEnabled(name, !isOn("TBIs_Auto_CreateHandRing"));
    const bool column = isOn("RBCoulmn"), byMultiple = isOn("RBCoulmn_extend_type1");
    for (const char* name : {"EditBoxRBCoulmn_Dia", "RBCoulmn_extend_type1", "RBCoulmn_extend_type2",
                             "EditBoxRBCoulmn_skipDistance"})
        setEnabled(name, column);
    setEnabled("EditBoxRBCoulmn_extend1", column && byMultiple);
    setEnabled("EditBoxRBCoulmn_extend2", column && !byMultiple);
    const bool startType = isOn("BandingRebartExtendType2") || isOn("BandingRebartExtendType3");
    setEnabled("bottomRebarStartType_0", startType);
    setEnabled("bottomRebarStartType_1", startType);
    setEnabled("SubPlateLen", isOn("IsTwoDirectionWalkingRebar"));
    setEnabled("ExtraWalkingBorderDis", isOn("IsTwoDirectionWalkingRebar"));
    const bool remove = isOn("removeWalkingBottomRebar");
    setEnabled("mUseHalfRbDistanceAsRemoveWalking_BottomRebars", remove);
    setEnabled("removeWalkingBottomRebar_distance", remove && !isOn("mUseHalfRbDistanceAsRemoveWalking_BottomRebars"));
    setEnabled("EditBoxPrestressRbSpacing", isOn("PrestressRbArrangeBySpacing"));
    setEnabled("EditBoxPrestressRbCount", isOn("PrestressRbArrangeByCount"));
    setEnabled("EditBoxPrestressRbExtendLen", !isOn("IsPrestressRbExtendToBase"));
    const bool notPk3 = selectedSlabType() != 1;
    for (const char* name : {"mReverseXYElevation", "CableMoveType1", "cableBoxMovePropertyTypeWalking1",
                             "mIs_WalkingAvoidHoles", "mIs_RebarAvoidWaterStop", "mIs_WalkingAvoidWaterStop"})
        setEnabled(name, notPk3);
}

void GUI_PlateSettings::enableGroups(bool on)
{
    on = on && !manualSplitLock;
    for (const char* name : {"SpliceSetting", "HoistSetting", "WalkingSetting1", "WalkingSetting2", "BottomRebarSetting1",
                             "BottomRebarSetting2", "BottomRebarSetting3", "AvoidSetting", "BandingRebarSetting",
                             "EndpointSetting", "FlightSetting", "HoopLikeSetting", "GeneralSetting"})
        if (CEGUI::Window* group = groupWindow(name))
            group->setEnabled(on);
    setEnabled("StiffenerDir", on);
}

void GUI_PlateSettings::enableExperimentalTrussChecks(bool on)
{
    for (const char* name : {"mWKCableBox", "mWKWaterStop", "mWKHole"})
        setEnabled(name, on);
}

void GUI_PlateSettings::enableExperimentalTruss(bool on)
{
    for (int i = 0; i < 4; ++i)
        setEnabled("WalkRadioButton" + std::to_string(i), on);
    enableExperimentalTrussChecks(on && isOn("WalkRadioButton2"));
}

int32_t GUI_PlateSettings::selectedSlabType() const
{
    const int32_t position = slabComboPosition(item("ComboboxPlateType"));
    if (position >= 0 && size_t(position) < slabTypeList.size())
        return slabTypeList[size_t(position)];
    return slabTypeList.empty() ? 0 : slabTypeList.front();
}

void GUI_PlateSettings::updateTrussMarginLabel(bool on)
{
    if (CEGUI::Window* label = groupWindow("WalkingSetting1")->getChild("LabelBlack332233"))
        label->setText(utf8(TrussEdgeDistanceLabels[on ? 0 : 1].asUTF8()));
}

// ---- edits ----------------------------------------------------------------------------------------------

const PlateSettingItem* GUI_PlateSettings::eventRow(const CEGUI::EventArgs& args, CEGUI::Window*& window) const
{
    window = eventWindowOf(args);
    return updating ? nullptr : rowOf(window);
}

bool GUI_PlateSettings::onEditActivated(const CEGUI::EventArgs& args)
{
    if (!updating)
        if (CEGUI::Window* window = eventWindowOf(args))
            lastActivatedText() = window->getText();
    return true;
}

bool GUI_PlateSettings::onEditAccepted(const CEGUI::EventArgs& args)
{
    CEGUI::Window* window = nullptr;
    const PlateSettingItem* row = eventRow(args, window);
    if (!row)
        return true;
    restoreUpdatingFlag scope(updating);
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(window))
        box->setSelection(0, 0);
    const CEGUI::String text = window->getText();
    if (text == lastActivatedText())
        return true;
    lastActivatedText() = text;
    const std::string typed = text.c_str();
    if (row->rule == PlateItemRule::Mould) {
        applyMouldName(typed);
        return true;
    }
    const float t = float(std::strtod(typed.c_str(), nullptr));
    UndoBase* group = nullptr;
    applySetterOfRow(*row, window, slabTypedValue(row->rule, t), true, typed, group);
    return true;
}

void GUI_PlateSettings::applySetterOfRow(const PlateSettingItem& row, CEGUI::Window* source, double value, bool flag,
                                         const std::string& text, UndoBase*& group)
{
    std::function<bool(plateSetting&)> call;
    const PlateSetterRef& setter = row.setter;
    if (const auto* f = std::get_if<bool (plateSetting::*)(float)>(&setter))
        call = [f = *f, value](plateSetting& r) { return (r.*f)(float(value)); };
    else if (const auto* i = std::get_if<bool (plateSetting::*)(int32_t)>(&setter))
        call = [i = *i, value](plateSetting& r) { return (r.*i)(int32_t(std::lround(value))); };
    else if (const auto* b = std::get_if<bool (plateSetting::*)(bool)>(&setter))
        call = [b = *b, flag](plateSetting& r) { return (r.*b)(flag); };
    else if (const auto* s = std::get_if<bool (plateSetting::*)(const std::string&)>(&setter))
        call = [s = *s, text](plateSetting& r) { return (r.*s)(text); };
    else if (const auto* ff = std::get_if<bool (plateSetting::*)(float, bool)>(&setter))
        call = [ff = *ff, value](plateSetting& r) { return (r.*ff)(float(value), true); };
    if (!call)
        return;
    const auto targets = selectedSlabRegions();
    applyToTargets(*this, group, source, call, targets);
    const std::string name = slabLeafName(row.path);
    static const std::set<std::string> refreshAfter = {
        "EditBoxWalking_margin_min", "EditBoxWalking_margin_max", "EditBoxBaseBarDiameterX", "EditBoxBaseBarDiameterZ",
        "EditBoxBaseBarDiameterX2", "EditBoxBaseBarDiameterZ2", "mEditBoxBaseBarDiameterEdge", "EditBoxRBCoulmn_Dia",
        "EditBoxRBCoulmn_extend1", "EditBoxRBCoulmn_extend2"};
    static const std::set<std::string> reselectAfter = {"EditboxLaterPourWidth_min", "EditboxLaterPourWidth_max",
                                                        "EditBoxClose_gap_size_min", "EditBoxClose_gap_size_max"};
    if (reselectAfter.count(name) && !targets.empty())
        if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
            SelectionSet set;
            set.objects.assign(targets.begin(), targets.end());
            main->setSelection(set, &group, true, false);
        }
    if (refreshAfter.count(name) || row.widget != PlateItemWidget::Edit)
        refresh();
}

bool GUI_PlateSettings::onToggleChanged(const CEGUI::EventArgs& args)
{
    CEGUI::Window* window = nullptr;
    const PlateSettingItem* row = eventRow(args, window);
    if (!row)
        return true;
    restoreUpdatingFlag scope(updating);
    const bool on = isToggleSelected(window);
    UndoBase* group = nullptr;
    const std::string name = slabLeafName(row->path);
    if (row->rule == PlateItemRule::Lift3)
        applySetterOfRow(*row, window, on ? 3.0 : 2.0, on, {}, group);
    else
        applySetterOfRow(*row, window, on ? 1.0 : 0.0, on, {}, group);
    if (name == "WalkingIsAutoLength")
        updateTrussMarginLabel(on);
    applyItemDependencies();
    if (name == "ExtendLengthPourWidth")
        setEnabled("EditboxExtendLengthPourWidth", isOn("ExtendLengthPourWidth"));
    return true;
}

bool GUI_PlateSettings::onRadioSelected(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    CEGUI::Window* window = eventWindowOf(args);
    const PlateSettingItem* row = rowOf(window);
    if (!row || !isToggleSelected(window))
        return true;
    restoreUpdatingFlag scope(updating);
    const std::string name = slabLeafName(row->path);
    UndoBase* group = nullptr;
    if (row->rule == PlateItemRule::Precast) {
        applyPrecast(row->index == 1);
        return true;
    }
    if (name == "RadioButtonOutBarType0" || name == "RadioButtonOutBarType1") {
        applyJointPreset(row->index);
        return true;
    }
    if (name == "RBCoulmn_extend_type1" || name == "RBCoulmn_extend_type2")
        applyItemDependencies();
    int32_t value = row->index;
    bool flag = row->index != 0;
    if (row->rule == PlateItemRule::FirstTrue)
        flag = row->index == 0;
    else if (row->rule == PlateItemRule::EndCode)
        value = endCodeOfButton(row->index);
    applySetterOfRow(*row, window, double(value), flag, {}, group);
    if (name == "WalkRadioButton0" || name == "WalkRadioButton1" || name == "WalkRadioButton2" ||
        name == "WalkRadioButton3")
        enableExperimentalTrussChecks(row->index == 2);
    if (name == "RadioButton0" || name == "RadioButton1")
        enableExperimentalTruss(row->index == 1);
    if (name == "Create_HandRing1")
        if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->customBuildInManager) {
            main->customBuildInManager->openKind(kPropertyRingRebar);
            main->customBuildInManager->setVisible(true);
        }
    applyItemDependencies();
    return true;
}

bool GUI_PlateSettings::onComboAccepted(const CEGUI::EventArgs& args)
{
    CEGUI::Window* window = nullptr;
    const PlateSettingItem* row = eventRow(args, window);
    if (!row)
        return true;
    restoreUpdatingFlag scope(updating);
    const std::string name = slabLeafName(row->path);
    const int32_t position = slabComboPosition(window);
    const std::string text = slabComboText(window);
    UndoBase* group = nullptr;
    const auto targets = selectedSlabRegions();
    if (row->rule == PlateItemRule::SlabType) {
        int32_t code = position >= 0 && size_t(position) < slabTypeList.size() ? slabTypeList[size_t(position)]
                                                                                : slabTypeList.front();
        if (code != 1 && code != 2)
            code = 0;
        applyToTargets(*this, group, window, [code](plateSetting& r) { return r.setSlabType(code); }, targets);
        refresh();
    } else if (row->rule == PlateItemRule::TrussType && name != "ComboboxSteelPipeWalkType" && position >= 0 && position < 16) {
        applyToTargets(*this, group, window, [position](plateSetting& r) { return r.setTrussTypeIndex(position); },
                       targets);
    } else if (row->rule == PlateItemRule::TrussType) {
        applyToTargets(*this, group, window, [text](plateSetting& r) { return r.setTrussSpecName(text); }, targets);
    } else if (row->rule == PlateItemRule::RingName) {
        applyToTargets(*this, group, window, [text](plateSetting& r) { return r.setHandRingTypeName(text); }, targets);
    } else {
        applySetterOfRow(*row, window, double(slabComboValue(name, position)), false, text, group);
    }
    return true;
}

bool GUI_PlateSettings::onDropListShown(const CEGUI::EventArgs& args)
{
    CEGUI::Window* window = eventWindowOf(args);
    const PlateSettingItem* row = rowOf(window);
    if (!row || updating)
        return true;
    restoreUpdatingFlag scope(updating);
    window->setClippedByParent(false);
    const std::string selected = slabComboText(window);
    if (row->rule == PlateItemRule::RingName)
        fillHandRingTypes();
    else if (slabLeafName(row->path) == "ComboboxSteelPipeWalkType")
        fillSteelPipeTrussTypes();
    else if (row->rule == PlateItemRule::TrussType)
        fillTrussTypes();
    else
        return true;
    // The choice shown before the refill stays chosen.
    if (auto* combo = dynamic_cast<CEGUI::Combobox*>(window))
        for (size_t i = 0; i < combo->getItemCount(); ++i)
            if (selected == combo->getListboxItemFromIndex(i)->getText().c_str())
                combo->setItemSelectState(i, true);
    return true;
}

bool GUI_PlateSettings::onButtonClicked(const CEGUI::EventArgs& args)
{
    CEGUI::Window* window = nullptr;
    const PlateSettingItem* row = eventRow(args, window);
    if (!row)
        return true;
    const std::string name = slabLeafName(row->path);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (name == "mCalgapSizeByRbRadius") {
        applyJointWidthsFromBarLap();
        return true;
    }
    if ((name == "DIYWalkRebarButton" || name == "BtSetWalkingSize") && main && main->customBuildInManager) {
        main->customBuildInManager->openKind(name == "BtSetWalkingSize" ? kPropertySteelPipeWalking
                                                                        : kPropertyWalkingRebar);
        main->customBuildInManager->setVisible(true);
    }
    return true;
}

void GUI_PlateSettings::applyJointWidthsFromBarLap()
{
    const auto targets = selectedSlabRegions();
    UndoBase* group = nullptr;
    size_t resplit = 0, ignored = 0;
    for (const auto& region : targets)
        ++(region->updateLaterPourWidth(group) ? resplit : ignored);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (resplit > 0 && main) {
        main->clearSelection(&group, true, false);
        SelectionSet set;
        set.objects.assign(targets.begin(), targets.end());
        main->setSelection(set, &group, true, false);
    }
    slabPanelPrint("重新切分完成，共切分 " + std::to_string(resplit) + " 个，忽略 " + std::to_string(ignored) +
                       " 个（无需修改或缝宽超过限值）",
                   kConsoleHint);
    if (resplit > 0)
        refresh();
}

void GUI_PlateSettings::applyPrecast(bool precast)
{
    const auto targets = selectedSlabRegions();
    UndoBase* group = nullptr;
    for (const auto& region : targets) {
        region->recordStateUndo(group);
        region->setDetailFlag(precast ? 1 : 0);
    }
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (precast && !targets.empty() && ObjectManager::getSingletonPtr()) {
        if (regeneratePanelsBySetting(ObjectManager::getSingleton().currentBuilding(), targets, 1) != kPanelsRegenerated &&
            group && UndoStack::getSingletonPtr()) {
            UndoStack::getSingleton().undo();
            slabPanelPrint(kEditTakenBackText, kConsoleHint);
        }
        if (main) {
            main->clearSelection(&group, true, false);
            SelectionSet set;
            set.objects.assign(targets.begin(), targets.end());
            main->setSelection(set, &group, true, false);
        }
    }
    if (owner_)
        owner_->refresh();
    refresh();
}

void GUI_PlateSettings::applyMouldName(const std::string& text)
{
    UndoBase* group = nullptr;
    for (const auto& panel : selectedPanels()) {
        std::weak_ptr<subPlate> weak = panel;
        auto* record = ModifyUndo2<std::string>::make(
            [weak] {
                auto p = weak.lock();
                return p ? p->mouldName : std::string();
            },
            [weak](const std::string& value) {
                if (auto p = weak.lock()) {
                    p->mouldName = value;
                    p->markRenderDataDirty();
                }
            },
            panel->mouldName);
        UndoBase::group(group, group ? record : pushIfAsked(record, true));
        panel->mouldName = text;
        panel->markRenderDataDirty();
    }
}

void GUI_PlateSettings::applyJointPreset(int32_t index)
{
    UndoBase* group = nullptr;
    const auto targets = selectedSlabRegions();
    const bool closeJoint = index == 0;
    setToggleSelected(item("Is_Plate_Chamfering_Top"), closeJoint);
    setToggleSelected(item("Is_Plate_Chamfering_Bottom"), closeJoint);
    setEnabled("MPExtensionToBeam", closeJoint);
    setEnabled("mIsMPExtesionToColumn", closeJoint);
    CEGUI::Window* source = item(closeJoint ? "RadioButtonOutBarType0" : "RadioButtonOutBarType1");
    applyToTargets(*this, group, source, [closeJoint](plateSetting& r) { return r.setChamferTop(closeJoint); }, targets);
    applyToTargets(*this, group, source, [closeJoint](plateSetting& r) { return r.setChamferBottom(closeJoint); },
                   targets);
    applyToTargets(*this, group, source, [index](plateSetting& r) { return r.setJointMode(index); }, targets);
    refresh();
}

// ---- apply ----------------------------------------------------------------------------------------------

void applyToTargets(GUI_PlateSettings& panel, UndoBase*& group, CEGUI::Window* source,
                    const std::function<bool(plateSetting&)>& setter, const std::vector<std::shared_ptr<Plate>>& targets)
{
    bool refused = false;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    if (system && system->workPhase == 1) {
        // Floors without settings of their own start from the project default as it stands
        // before this edit, so that they keep its slab type and every other value.
        const std::vector<std::shared_ptr<plateSetting>> floors = panel.phaseOneRecords(true);
        const std::shared_ptr<plateSetting> fallback = projectDefaultPlateSetting();
        bool stored = false;
        const bool defaultTook = setter(*fallback);
        refused = !defaultTook;
        stored = defaultTook;
        std::set<plateSetting*> done{fallback.get()};
        for (const auto& record : floors) {
            if (!done.insert(record.get()).second)
                continue;
            const bool took = setter(*record);
            refused = refused || !took;
            stored = stored || took;
        }
        // Nothing is recorded for undo; the change still counts for the close question.
        if (stored && UndoStack::getSingletonPtr())
            UndoStack::getSingleton().markChanged();
    } else {
        std::vector<std::shared_ptr<Plate>> changed;
        for (const auto& region : targets) {
            auto copy = std::make_shared<plateSetting>();
            *copy = *region->effectivePlateSetting();
            if (!setter(*copy)) {
                refused = true;
                continue;
            }
            if (region->applySetting(copy, group)) {
                changed.push_back(region);
            } else {
                panel.refresh();
                if (source)
                    GUI_Base::lastActivatedText() = source->getText();
            }
        }
        if (!changed.empty()) {
            for (const auto& region : changed)
                region->recordStateUndo(group);
            const int answer = ObjectManager::getSingletonPtr()
                                   ? regeneratePanelsBySetting(ObjectManager::getSingleton().currentBuilding(), changed, 1)
                                   : kPanelsRegenerated;
            if (answer == kPanelsRegenerated) {
                if (main)
                    main->clearSelection(&group, true, false);
                for (const auto& region : changed)
                    region->markChildrenDirty();
                if (main) {
                    SelectionSet set;
                    set.objects.assign(targets.begin(), targets.end());
                    main->setSelection(set, &group, true, false);
                }
            } else if (group && UndoStack::getSingletonPtr()) {
                // The regeneration failed: the whole edit goes back, and the panel shows the
                // values the regions hold again, so the same text typed again is handled again.
                UndoStack::getSingleton().undo();
                slabPanelPrint(GUI_PlateSettings::kEditTakenBackText, kConsoleHint);
                panel.refresh();
                if (source)
                    GUI_Base::lastActivatedText() = source->getText();
            }
        }
    }
    if (refused) {
        panel.refresh();
        if (source)
            GUI_Base::lastActivatedText() = source->getText();
        slabPanelPrint(GUI_PlateSettings::kRefusedText, kConsoleHint);
    }
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(source)) {
        box->setCaretIndex(0);
        if (refused) {
            box->setSelection(0, box->getText().length());
            box->activate();
        } else {
            box->setSelection(0, 0);
            box->deactivate();
        }
    }
    if (targets.size() <= 3)
        for (const auto& region : targets)
            queueRefreshRecursive(region.get());
    if (main && main->buildingList && !main->buildingList->updating)
        main->buildingList->refresh();
}

}  // namespace zel
