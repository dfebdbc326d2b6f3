// The lifting-check dialog ("吊装验算"): the settings, the run over the main window's selection,
// the result list (filtered, sorted, a row's member shown alone) and the Word reports. Its
// windows will come from "LiftVerify.layout"; until then its root window only names the class
// and the operations below are what the windows' handlers call.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lifting/LiftCheckRun.h"
#include "lifting/LiftReports.h"
#include "ui/GUI_Base.h"

namespace zel {

class GUI_LiftVerify : public GUI_Base {
public:
    static constexpr const char* kLayout = "LiftVerify.layout";
    static constexpr const char* kCaption = "吊装验算";
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_LiftVerify();
    ~GUI_LiftVerify() override;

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
};

}  // namespace zel
