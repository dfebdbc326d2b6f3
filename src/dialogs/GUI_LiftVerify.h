// The lifting-check dialog ("吊装验算", "LiftVerify.layout"): the settings, the run over the main
// window's selection, the result list (filtered, sorted, a row's member shown alone) and the Word
// reports. Without the GUI it has no windows and the operations below work on its state alone.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lifting/LiftCheckRun.h"
#include "lifting/LiftReports.h"
#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class Widget_AutoScroll;

class GUI_LiftVerify : public GUI_Base {
public:
    static constexpr const char* kLayout = "LiftVerify.layout";
    static constexpr const char* kCaption = "吊装验算";
    static constexpr const char* kRoot = "LiftVerifyFrame";
    // Builds the hidden dialog from its layout when the GUI is up (no windows without it).
    GUI_LiftVerify();
    ~GUI_LiftVerify() override;

    // Shows the current settings and the list (only while visible).
    void refresh() override;
    // Showing refreshes the edit boxes and the list; it never starts a run.
    void setVisible(bool show) override;

    // ---- window handlers --------------------------------------------------------------------------
    bool onSettingEdited(const CEGUI::EventArgs& args);
    bool onRebarWeightToggled(const CEGUI::EventArgs& args);
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onListOptionChanged(const CEGUI::EventArgs& args);
    bool onResultClicked(const CEGUI::EventArgs& args);

    // The windows of one list line: the frame and its name, capacity, empty and result labels.
    struct RowWindows {
        CEGUI::Window* frame = nullptr;
        CEGUI::Window* labels[4] = {};
    };
    const std::vector<RowWindows>& rowWindows() const { return rowWindows_; }

    // ---- the run and the list ---------------------------------------------------------------------
    // Checks the main window's selection (nothing without a main window), then refreshes the list.
    void runChecks();
    void runChecks(const std::vector<std::shared_ptr<BaseObject>>& selection);
    // Rebuilds the shown rows from the rows, the filter and the order.
    void refreshResultList();
    // Shows the member of a shown row alone, selected and framed; a member gone since the run, or
    // a row that is not shown, does nothing.
    void showRowMember(size_t shownIndex);

    // ---- settings ---------------------------------------------------------------------------------
    // Applies an edit box's text; a refused one prints "输入的数据有误，请重新输入......".
    bool applySettingText(const std::string& editbox, const std::string& text);

    // ---- reports ----------------------------------------------------------------------------------
    // "吊装验算0个物体可导出!" without shown rows; otherwise asks for a folder ("选择文件保存位置")
    // and writes the reports there. Always true.
    bool exportReports();
    // Writes the reports of the shown rows into the folder and prints each failure and the note;
    // the first export loads the templates from the report folder (a missing one is named).
    LiftReportResult exportReportsTo(const std::string& folder);
    void loadReportTemplates(const std::string& folder);
    // Opens the report folder in the desktop's file manager; a failure is printed.
    void openReportFolder();
    // Asks for a new report folder; cancelling prints "选择文件保存位置失败!".
    void chooseReportFolder();

    LiftCheckRun checks;
    std::vector<const LiftCheckRow*> shownRows;
    LiftRowFilter filter = LiftRowFilter::All;
    std::optional<LiftRowOrder> order;
    bool ascending = true;
    LiftReportTemplates templates;
    bool templatesLoaded = false;
    // Set when a sort header has just become selected: the click that selected it does not also
    // reverse the order.
    bool headerJustSelected = true;

private:
    void bindSettingEditbox(CEGUI::Window* root, const char* name);
    void bindListToggle(CEGUI::Window* parent, const char* name);
    // Reads the filter and the sort header from the toggles (when there are windows).
    void readListOptions();
    void showShownRows();

    CEGUI::Window* rebarWeight_ = nullptr;
    CEGUI::Window* filters_[3] = {};
    CEGUI::Window* headers_[4] = {};
    CEGUI::Window* arrows_[4] = {};
    std::vector<RowWindows> rowWindows_;
    std::unique_ptr<Widget_AutoScroll> scroll_;
};

}  // namespace zel
