// The stair settings panel: three fold windows holding the seven pages of "StairSetting.layout".
// Every control shows the value the selected stairs or flights share ("—" in red when they
// differ); every edit goes through the field's bounded setter into a copy of each selected stair's
// stairSetting or each selected flight's governing subStairSetting, one undo step per gesture.
// Page Setting1 holds the step table: one block of step rows per flight, grown on demand by
// copying the first block's windows, applied to the selected stairs by its apply button.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dialogs/StairSettingEdits.h"
#include "ui/GUI_AttachAbleFoldWin.h"

namespace CEGUI {
class Combobox;
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class stairSetting;
class subStairSetting;
class subStairStair;

enum class StairWidgetKind : uint8_t { Number, Text, Option, Check, List, Button, Frame };

// One control the panel looks up: the page it lies on, the group window it is looked up in (null:
// the page itself), its kind, validation string (null: "[0-9]*"), tab group (-1 none) and whether
// committing its text edits the model (the step-row boxes take effect through the apply button).
struct StairSettingWidget {
    const char* page;
    const char* group;
    const char* name;
    StairWidgetKind kind;
    const char* validation;
    int tabGroup;
    bool commits;
};

// The distinct records in effect for the flights (a following flight's is its leader's), in the
// flights' order; and the distinct stair settings of their stairs (flights without a stair are
// left out).
std::vector<const subStairSetting*> flightSettingsOf(const std::vector<std::shared_ptr<subStairStair>>& flights);
std::vector<const stairSetting*> stairSettingsOf(const std::vector<std::shared_ptr<subStairStair>>& flights);

class GUI_StairSetting : public GUI_AttachAbleFoldWin {
public:
    static constexpr const char* kLayout = "StairSetting.layout";
    static constexpr const char* kRefused = "输入的数据有误，请重新输入......";
    static constexpr int kFoldCount = 3;
    static constexpr const char* kPages[7] = {"Setting0", "Setting1", "Setting2", "Setting3",
                                              "Setting4", "Setting5", "Setting6"};

    // The windows of one step row, and of one flight's block.
    struct StepRowWidgets {
        CEGUI::Window* width = nullptr;
        CEGUI::Window* height = nullptr;
        CEGUI::Window* count = nullptr;
        CEGUI::Window* multiply = nullptr;
        CEGUI::Window* remove = nullptr;
    };
    struct StepBlock {
        CEGUI::Window* background = nullptr;
        CEGUI::Window* caption = nullptr;
        CEGUI::Window* add = nullptr;
        std::vector<StepRowWidgets> rows;
    };

    // Builds the pages from the layout into three fold windows (hidden); without a GUI nothing.
    GUI_StairSetting();
    ~GUI_StairSetting() override;

    // Shows the selection's settings (nothing while hidden or when no flight is selected).
    void refresh() override;
    // Fills every control from the flights, their records in effect and their stairs' settings;
    // an empty list changes nothing.
    void showSettings(const std::vector<std::shared_ptr<subStairStair>>& flights);

    // ---- step table ----------------------------------------------------------------------------
    // One block per entry (blocks are added by copying the first one, surplus ones hidden), one row
    // per step group; with a source the captions give each flight's slab size.
    void rebuildStepTable(const std::vector<StepCompList>& steps, bool enabled, const stairSetting* source);
    // The rows of the visible blocks as typed, valid or not.
    std::vector<StepTableBlock> readStepTableRows() const;
    // The valid rows of the visible blocks (what the apply button hands to the stairs).
    std::vector<StepCompList> readStepTable() const;
    // A copy of a template window of the table: 0 block background, 1 label, 2 row box, 3 button.
    CEGUI::Window* cloneStepWidget(int kind, CEGUI::Window* templ, CEGUI::Window* parent);
    const std::vector<StepBlock>& stepBlocks() const { return stepBlocks_; }

    // ---- handlers (the event subscribers call the second form with the event's window) ----------
    bool onEditCommitted(const CEGUI::EventArgs& args);
    void commitEdit(CEGUI::Window* box);
    bool onOptionSelected(const CEGUI::EventArgs& args);
    void selectOption(CEGUI::Window* button);
    bool onCheckChanged(const CEGUI::EventArgs& args);
    void changeCheck(CEGUI::Window* box);
    bool onListAccepted(const CEGUI::EventArgs& args);
    void acceptListChoice(CEGUI::Window* list);
    bool onButtonClicked(const CEGUI::EventArgs& args);
    void clickButton(CEGUI::Window* button);
    bool onRingListShown(const CEGUI::EventArgs& args);
    // The type-3 lifting rings of the settings library, in library order, as the list's items.
    static void fillRingList(CEGUI::Combobox* combo);

    // The control of that name in the group (a group window or a page; null when missing); a name
    // that occurs once may leave the group out.
    CEGUI::Window* widget(std::string_view group, std::string_view name) const;
    CEGUI::Window* widget(std::string_view name) const;
    CEGUI::Window* page(std::string_view name) const;

    static std::span<const StairSettingWidget> widgetTable();

private:
    struct Entry {
        const StairSettingWidget* spec = nullptr;
        CEGUI::Window* window = nullptr;
    };
    void buildWidgets();
    void buildFirstStepBlock();
    void bindStepRowBox(CEGUI::Window* box, CEGUI::Window* templ);
    const Entry* entryOf(const CEGUI::Window* window) const;
    // The group window or page an entry is looked up in.
    CEGUI::Window* scopeOf(const StairSettingWidget& spec) const;
    void showKeyHoleKind(const char* group, int kind);
    void showRingList(const char* name, const std::vector<const subStairSetting*>& flights,
                      std::string subStairSetting::* field);
    void editLandingLength(CEGUI::Window* box, float metres, bool top);
    void editMouldName(const std::string& text);

    std::map<std::string, CEGUI::Window*, std::less<>> pages_;
    std::vector<Entry> entries_;
    // The indices in entries_ of the entries of each control name, in rising order.
    std::unordered_map<std::string_view, std::vector<uint32_t>> entriesByName_;
    std::vector<StepBlock> stepBlocks_;
    CEGUI::Window* applyButton_ = nullptr;
    CEGUI::Window* noteWindow_ = nullptr;
    // The text each box had when it was last activated (or last processed).
    std::map<const CEGUI::Window*, std::string> activatedTexts_;
};

}  // namespace zel
