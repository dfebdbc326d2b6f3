// The column settings panel: five fold windows holding the eleven pages of "ColumnSetting.layout".
// Every widget shows the value the selected columns share ("—" in red when they differ); every
// edit goes through the field's bounded setter into a copy of each selected column's
// ColumnSetting2, which Column2::applySettingWithUndo takes back with undo: one undo step per
// gesture. The detail-drawing page shows the columns' Column2D_Data read-only and chooses another
// one by name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <CEGUI/String.h>

#include "ui/GUI_AttachAbleFoldWin.h"

namespace CEGUI {
class Combobox;
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class Column2;
class Column2D_Data;
class ColumnSetting2;
class SearchResult;
class UndoBase;
class propertyBase;

enum class ColumnWidgetKind : uint8_t { Number, Text, Display, Option, Shape, Check, List, Button, Frame };

// One widget the panel looks up: the page it lies on, its kind, validation string (null: "[0-9]*"),
// Tab group (-1 none) and fixed item table (0 none, 1 concrete grade, 2 seismic grade, 3 column type).
struct ColumnSettingWidget {
    const char* page;
    const char* name;
    ColumnWidgetKind kind;
    const char* validation;
    int tabGroup;
    int items;
};

// The selected columns (type flag 0x2000) in selection order, without duplicates.
std::vector<std::shared_ptr<Column2>> collectSelectedColumns();
// The column groups (group kind 1) of the selected objects of any type, without duplicates.
std::vector<std::shared_ptr<SearchResult>> collectSelectedColumnGroups();
// The detail drawings (library kind 6) the selected objects' column groups name; names without a
// record are skipped.
std::vector<std::shared_ptr<Column2D_Data>> collectSelectedDetailDrawings();

// Writes the value into a copy of each column's record through the setter and hands every accepted
// copy to Column2::applySettingWithUndo in the gesture's group. True when some column refused.
bool applySettingToColumns(const std::vector<std::shared_ptr<Column2>>& columns, UndoBase*& group,
                           const std::function<bool(ColumnSetting2&)>& set);

// The option a connection kind of the vertical bars shows (1, 2, 5 -> 0, 1, 2; any other kind as
// itself), of a top-bar end kind (0 -> 0, 3 -> 1, any other -> 2) and of an air-outlet side mask
// (the lowest of bits 1, 2, 4, 8; a mask with none of them as itself).
int32_t columnConnectionOption(int32_t kind);
int32_t columnTopEndOption(int32_t kind);
int32_t columnAirOutletOption(int32_t mask);

// The typed number of a box: the decimal number its text begins with, '.' as the decimal point in
// any locale; nothing for a text without one or a magnitude beyond the dialogs' limit.
std::optional<double> readColumnTypedNumber(std::string_view text);

class GUI_ColumnSetting : public GUI_AttachAbleFoldWin {
public:
    static constexpr const char* kLayout = "ColumnSetting.layout";
    static constexpr const char* kRefused = "输入的数据有误，请重新输入......";
    static constexpr const char* kNoDetail = "部分没有柱详图，无法设置为预制，请先指定柱详图";
    static constexpr const char* kNoSleeve = "没有找到自定义灌浆套筒设置，请先进入管理器添加一种";
    static constexpr int kFoldCount = 5;
    static constexpr const char* kPages[11] = {
        "mMainSetting",       "mKeyHoleSetting", "mCavitySetting",        "mRingSetting",
        "mC2dSetting",        "mHoopSetting",    "mGroutSleeveSetting",   "mTopColumnSetting",
        "mMJ_HoldingSetting", "mMJ_MJ2Setting",  "mMJ_MJ3Setting"};

    // Builds the pages from the layout into five fold windows (hidden); without a GUI nothing.
    GUI_ColumnSetting();
    ~GUI_ColumnSetting() override;

    // Writes every widget from the selected columns and arranges the pages (nothing while hidden).
    void refresh() override;

    // TextAccepted and Deactivated of the number and text boxes.
    bool onEditAccepted(const CEGUI::EventArgs& args);
    // The handler's body for one box: a text that differs from the remembered one is read,
    // converted and applied to the selected columns; a refused value prints kRefused and keeps the
    // box active with its text selected.
    void acceptEdit(CEGUI::Window* box);
    bool onRadioSelected(const CEGUI::EventArgs& args);
    void selectOption(CEGUI::Window* button);
    bool onCheckToggled(const CEGUI::EventArgs& args);
    void toggleCheck(CEGUI::Window* box);
    bool onListAccepted(const CEGUI::EventArgs& args);
    // The list's chosen item (its id and text) for the selected columns.
    void acceptListChoice(CEGUI::Window* list);
    bool onButtonClicked(const CEGUI::EventArgs& args);
    void clickButton(CEGUI::Window* button);
    bool onDropListShown(const CEGUI::EventArgs& args);
    // Fills a library list as it opens (detail drawings, grout sleeves, lifting rings of a type).
    void fillLibraryList(CEGUI::Combobox* combo);
    bool onNameTyped(const CEGUI::EventArgs& args);
    // One item per record in library order, id = its position, text = its name.
    static void fillNameList(const std::vector<std::shared_ptr<propertyBase>>& records, CEGUI::Combobox* combo);

    // The widget of that name on the page (null when missing); names that occur once may leave the
    // page out.
    CEGUI::Window* widget(std::string_view page, std::string_view name) const;
    CEGUI::Window* widget(std::string_view name) const;
    CEGUI::Window* page(std::string_view name) const;

    static std::span<const ColumnSettingWidget> widgetTable();

private:
    struct Entry {
        const ColumnSettingWidget* spec = nullptr;
        CEGUI::Window* window = nullptr;
    };
    void buildWidgets();
    const Entry* entryOf(const CEGUI::Window* window) const;
    // The four windows stem + "_0" ... "_3" of the page (null where missing).
    std::vector<CEGUI::Window*> group(std::string_view page, std::string_view stem, int count) const;
    int32_t maskOf(std::string_view page, std::string_view stem) const;
    void setPrecast(bool precast);
    void chooseDetailDrawing(const std::string& name);
    // Refresh steps.
    void showDetailDrawings(const std::vector<std::shared_ptr<Column2D_Data>>& details);
    void showSettings(const std::vector<std::shared_ptr<Column2>>& columns);
    void enableByValues(const std::vector<std::shared_ptr<Column2>>& columns);
    void arrangePages(const std::vector<std::shared_ptr<Column2>>& columns);

    std::map<std::string, CEGUI::Window*, std::less<>> pages_;
    std::vector<Entry> entries_;
    // The text each box had when it was last activated (or last processed).
    std::map<const CEGUI::Window*, CEGUI::String> activatedTexts_;
};

}  // namespace zel
