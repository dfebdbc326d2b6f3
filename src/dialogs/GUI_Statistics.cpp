/*
 * Turns a typed floor range into a 64-bit mask and uses it, with the ticked features and the
 * tolerance, to group matching panels and list the groups by size. Check boxes change featureMask
 * as they are clicked, while the range text is read again at each run or hand-over.
 * parseFloorRanges does the strict reading, and floorMaskOf wraps it with the messages and the
 * special case of a leading 0. A run checks everything before it touches the old results, then
 * fills the list and resultRows in step. The hand-over passes the range on as text, not as a mask.
 */
#include "dialogs/GUI_Statistics.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <charconv>

#include "app/GraphicsSystem.h"
#include "catalogue/ComponentNumbering.h"
#include "dialogs/GUI_DraftManage.h"
#include "os/MessageBox.h"
#include "ui/DialogScopes.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {

namespace {

constexpr const char* kStatisticsTitle = "统计";
constexpr const char* kOutOfRange = "统计范围的输入的层数超出限制(1层到64层)！请重新输入";
constexpr const char* kManyHyphens = "统计范围的输入格式有误'-'在同一分组内出现多次！请重新输入";
constexpr const char* kLooseHyphen = "统计范围的输入格式有误'-'左右没有数字！请重新输入";
constexpr const char* kRepeated = "统计范围的输入有重复的层数！请重新输入";
constexpr const char* kNotANumber = "统计范围的输入格式有误，层数必须是数字！请重新输入";
constexpr const char* kNoRange = "请先输入统计范围";
constexpr const char* kWrongPhase = "请在第三阶段进行统计";
constexpr const char* kAlreadyThere = "此设置已经存在，无法重复加入！";
// Compared with the work phase, which counts from zero: 2 is what the message above calls the
// third phase.
constexpr int kModellingPhase = 2;
// Indexed by the number in the check box name. The bits have gaps, so they can't be had by
// shifting: Checkbox3 stands for 0x10, not 0x8.
constexpr uint32_t kFeatureBits[10] = {0x1, 0x2, 0x4, 0x10, 0x40, 0x100, 0x200, 0x1000, 0x2000, 0x10000};

// A whole group of digits as a floor number; false for anything else or a number beyond int.
bool floorNumber(std::string_view text, int& out)
{
    // Must come first, because the test below looks at front().
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars stops at the first character it can't use, so "12a" is caught by the end test. It
    // would take a leading minus, so signs are ruled out by hand. On false, out may already have
    // been written.
    return error == std::errc() && end == text.data() + text.size() && text.front() != '-' && text.front() != '+';
}

std::string statisticsUtf8(const CEGUI::String& text) { return std::string(text.c_str()); }

}  // namespace

bool firstRangeNumber(std::string_view text, int& out)
{
    // Counts just the leading digits, so "5-8;10" gives 5 while " 5" and "-5" give false.
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    if (n == 0)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + n, out);
    return error == std::errc();
}

FloorRangeResult parseFloorRanges(std::string_view text)
{
    FloorRangeResult result;
    // Drops the floors gathered so far, so a result never carries both floors and an error.
    const auto fail = [&result](const char* message) {
        result.floors.clear();
        result.error = message;
        return result;
    };
    std::vector<std::string_view> groups;
    size_t start = 0;
    // Runs one step past the end so that the last group is closed like the others. Separators in a
    // row leave empty groups, which are skipped; a text of nothing but separators gives no floors
    // and no error.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == ' ' || text[i] == ';') {
            if (i > start)
                groups.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    for (std::string_view group : groups) {
        const size_t hyphen = group.find('-');
        if (hyphen == std::string_view::npos) {
            int floor = 0;
            if (!floorNumber(group, floor))
                return fail(kNotANumber);
            if (floor < 1 || floor > 64)
                return fail(kOutOfRange);
            result.floors.push_back(floor);
            continue;
        }
        // Tested before the loose hyphen, so "--" is reported as several hyphens rather than as
        // one without numbers.
        if (group.find('-', hyphen + 1) != std::string_view::npos)
            return fail(kManyHyphens);
        if (hyphen == 0 || hyphen + 1 == group.size())
            return fail(kLooseHyphen);
        int a = 0, b = 0;
        if (!floorNumber(group.substr(0, hyphen), a) || !floorNumber(group.substr(hyphen + 1), b))
            return fail(kNotANumber);
        // Both ends are checked before the range is spread out, so a text like "1-2000000000" is
        // refused without filling the vector.
        if (a < 1 || a > 64 || b < 1 || b > 64)
            return fail(kOutOfRange);
        // Either order works: "7-5" adds 5, 6 and 7, and "4-4" adds 4 once.
        for (int f = std::min(a, b); f <= std::max(a, b); ++f)
            result.floors.push_back(f);
    }
    // Sorting brings repeats side by side, which adjacent_find needs. "3;2-4" becomes 2, 3, 3, 4
    // and is refused; "3 7-5;10" becomes 3, 5, 6, 7, 10.
    std::sort(result.floors.begin(), result.floors.end());
    if (std::adjacent_find(result.floors.begin(), result.floors.end()) != result.floors.end())
        return fail(kRepeated);
    return result;
}

GUI_Statistics::GUI_Statistics()
{
    caption = kStatisticsTitle;
    windowTitle = kStatisticsTitle;
    // The title picks the icon: "错误" shows the error icon, any other title the information icon.
    // It is set before the layout is loaded, so messages work without one.
    tell = [](const std::string& text, const std::string& title) {
        os::showMessageBox({text, title, os::MessageBoxButtons::Ok,
                            title == "错误" ? os::MessageBoxIcon::Error : os::MessageBoxIcon::Information});
    };
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "StaticImageMain_v2");
    if (!root)
        return;
    for (int i = 0; i < 10; ++i)
        if (CEGUI::Window* box = content(("Checkbox" + std::to_string(i)).c_str()))
            box->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                CEGUI::Event::Subscriber(&GUI_Statistics::onFeatureToggled, this));
    if (CEGUI::Window* box = content("Editbox"))
        box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                            CEGUI::Event::Subscriber(&GUI_Statistics::onRangeAccepted, this));
    for (const char* name : {"ButtonTextStatistics", "ButtonTextManageDraft", "ButtonTextImportSettingToDraft"})
        if (CEGUI::Window* button = content(name))
            button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_Statistics::onButtonClicked, this));
    list = std::make_unique<TreeView_Container>();
    // content() puts its own prefix in front, so the holder lies two levels deeper than this name
    // suggests. The list then gets a fixed size of 331 by 360 pixels.
    if (CEGUI::Window* holder = content("StaticImage/StaticImage2")) {
        list->attachTo(holder);
        if (list->root) {
            list->root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
            list->root->setSize(CEGUI::USize(CEGUI::UDim(0, 331), CEGUI::UDim(0, 360)));
        }
    }
    refresh();
    GUI_Base::setVisible(false);
}

GUI_Statistics::~GUI_Statistics()
{
    // The rows keep raw pointers to items of the list, and the list hangs in a window of the
    // dialog, so they are taken down from the inside out.
    resultRows.clear();
    list.reset();
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_Statistics::content(const char* name) const
{
    CEGUI::Window* root = rootWindow();
    const std::string path = std::string("StaticImage/StaticImage/") + name;
    // getChild throws for an unknown path, so isChild asks first and a missing control comes back
    // as null.
    return root && root->isChild(path) ? root->getChild(path) : nullptr;
}

int GUI_Statistics::tolerance() const
{
    auto* spinner = dynamic_cast<CEGUI::Spinner*>(content("Spinner"));
    if (!spinner)
        return 0;
    const double value = spinner->getCurrentValue();
    // The limits are applied before the cast, since a double beyond int has no defined result.
    // Fractions are cut off: 2.7 gives 2.
    return value > 1e6 ? 1000000 : value < 0 ? 0 : int(value);
}

void GUI_Statistics::refresh() { updating = false; }

void GUI_Statistics::setVisible(bool show)
{
    refresh();
    GUI_Base::setVisible(show);
}

bool GUI_Statistics::onFeatureToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    auto* box = dynamic_cast<CEGUI::ToggleButton*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    if (!box)
        return true;
    const std::string name = statisticsUtf8(box->getName());
    int index = 0;
    // "Checkbox" has eight letters, so the rest of the name is the index. A bare "Checkbox" leaves
    // the index at 0, and a rest that is not a number is ignored.
    const std::string digits = name.size() > 8 ? name.substr(8) : std::string();
    if (!digits.empty() && !floorNumber(digits, index))
        return true;
    if (index < 0 || index > 9)
        return true;
    // With the starting mask 0x1, ticking Checkbox3 gives 0x11 and unticking it gives 0x1 again.
    if (box->isSelected())
        featureMask |= kFeatureBits[index];
    else
        featureMask &= ~kFeatureBits[index];
    return true;
}

bool GUI_Statistics::floorMaskOf(const std::string& text, uint64_t& mask)
{
    int first = 0;
    if (!firstRangeNumber(text, first)) {
        if (tell)
            tell(kNotANumber, "错误");
        return false;
    }
    // A leading 0 wins before the strict reading, so whatever follows it is not checked.
    if (first == 0) {
        mask = kAllFloors;
        return true;
    }
    const FloorRangeResult range = parseFloorRanges(text);
    if (!range.error.empty()) {
        if (tell)
            tell(range.error, "错误");
        return false;
    }
    mask = 0;
    // The one is widened before the shift because floor 64 needs bit 63. Floors 1 and 3 give
    // binary 101, which is 5. On every refusal above, mask keeps what the caller had in it.
    for (int floor : range.floors)
        mask |= uint64_t(1) << (floor - 1);
    return true;
}

bool GUI_Statistics::onRangeAccepted(const CEGUI::EventArgs&)
{
    if (updating)
        return true;
    CEGUI::Window* box = content("Editbox");
    const std::string text = box ? statisticsUtf8(box->getText()) : std::string();
    int first = 0;
    // Zero takes effect at once, without a run.
    if (firstRangeNumber(text, first) && first == 0) {
        floorMask = kAllFloors;
        return true;
    }
    uint64_t mask = 0;
    floorMaskOf(text, mask);  // only checked here; the run sets the mask
    return true;
}

std::string GUI_Statistics::groupText(int first, int second, size_t count)
{
    const std::string a = std::to_string(first), b = std::to_string(second);
    std::string text = a + " x " + b + "      ";
    const size_t digits = a.size() + b.size();
    // Each digit short of twelve adds two blanks: 3300 and 1200 have eight digits, so eight blanks
    // join the fixed six. The test also keeps the unsigned subtraction from wrapping when the
    // numbers are longer.
    if (digits < 12)
        text += std::string(2 * (12 - digits), ' ');
    return text + "(" + std::to_string(count) + ")";
}

bool GUI_Statistics::runStatistics()
{
    CEGUI::Window* box = content("Editbox");
    const std::string text = box ? statisticsUtf8(box->getText()) : std::string();
    if (text.empty()) {
        if (tell)
            tell(kNoRange, "提示");
        return false;
    }
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    if (!graphics || graphics->workPhase != kModellingPhase) {
        if (tell)
            tell(kWrongPhase, "提示");
        return false;
    }
    uint64_t mask = 0;
    if (!floorMaskOf(text, mask))
        return false;
    // Reached after the last check, so a refused run leaves the earlier list, rows and mask as
    // they were.
    if (list)
        list->clear();
    resultRows.clear();
    floorMask = mask;
    // Lives for this call; the groups hold indices into its records, not the records themselves.
    ComponentNumbering store;
    store.collectAllFloors(0x100000, false);
    ComponentGroups groups = groupIdenticalComponents(store, featureMask, floorMask, tolerance());
    panelCount = 0;
    for (const auto& group : groups)
        panelCount += int(group.size());
    groupCount = int(groups.size());
    if (CEGUI::Window* label = content("LabelSubplateCount"))
        label->setText(std::to_string(panelCount));
    if (CEGUI::Window* label = content("LabelSubplateTypeCount"))
        label->setText(std::to_string(groupCount));
    // The first panel speaks for its group. An empty group, a bad index or a record without
    // measurements counts as 0 by 0 and so sorts behind larger ones.
    const auto firstValues = [&store](const std::vector<uint32_t>& group) {
        std::array<int, 2> values{0, 0};
        if (!group.empty() && group.front() < store.records.size())
            if (auto v = store.spanAndWidth(store.records[group.front()]))
                values = *v;
        return values;
    };
    // Larger first value first, then larger second value: 4200 x 1500, 4200 x 1200, 3300 x 2400.
    // Groups of equal size keep the order in which they were found.
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        const auto va = firstValues(a), vb = firstValues(b);
        return va[0] != vb[0] ? va[0] > vb[0] : va[1] > vb[1];
    });
    for (size_t i = 0; i < groups.size(); ++i) {
        TreeView_Item* item = list ? list->addItem() : nullptr;
        const auto values = firstValues(groups[i]);
        if (item) {
            item->setText(groupText(values[0], values[1], groups[i].size()));
            // The index fits resultRows because exactly one row is pushed per round, even when no
            // item could be made. Sorting must therefore be finished before this loop.
            item->setUserData(int64_t(i));
            item->setTextColour("FF000000");
        }
        resultRows.push_back({item, groups[i]});
    }
    return true;
}

bool GUI_Statistics::handOverSetting()
{
    CEGUI::Window* box = content("Editbox");
    const std::string text = box ? statisticsUtf8(box->getText()) : std::string();
    if (text.empty()) {
        if (tell)
            tell(kNoRange, "提示");
        return false;
    }
    uint64_t mask = 0;
    // The mask itself is not used here; the call checks the text and shows its message, even when
    // there is no dialog to hand the setting to.
    if (!floorMaskOf(text, mask) || !draftManage)
        return false;
    // A true answer means the setting was there before, so it is the refusal and not the success.
    if (draftManage->addGroupingSetting(tolerance(), int(featureMask), text)) {
        if (tell)
            tell(kAlreadyThere, "提示");
        return false;
    }
    draftManage->refresh();
    return true;
}

bool GUI_Statistics::onButtonClicked(const CEGUI::EventArgs& args)
{
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // The sender is recognised by looking the buttons up again by path, so no button pointers are
    // kept.
    if (sender == content("ButtonTextStatistics"))
        runStatistics();
    else if (sender == content("ButtonTextManageDraft") && draftManage)
        draftManage->setVisible(true);
    else if (sender == content("ButtonTextImportSettingToDraft"))
        handOverSetting();
    return true;
}

}  // namespace zel
