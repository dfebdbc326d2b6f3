// The lifting-check dialog without its windows: a run over a selection, the list's filter, a
// refused setting, and the reports of the shown rows with their closing notes.
#include "dialogs/GUI_LiftVerify.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "beam/Beam2.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

TEST(GUI_LiftVerify, RunListSettingsAndReports)
{
    ObjectManager manager;
    testsupport::RecordingConsole console;
    GUI_LiftVerify dialog;
    auto region = std::make_shared<Plate>();
    for (int i = 0; i < 3; ++i)
        region->addChild(std::make_shared<subPlate>());
    auto beam = std::make_shared<Beam2>();

    dialog.runChecks({region, beam});
    EXPECT_EQ(dialog.checks.rows.size(), 4u);
    EXPECT_EQ(dialog.shownRows.size(), 4u);
    dialog.filter = LiftRowFilter::Passed;
    dialog.refreshResultList();
    EXPECT_TRUE(dialog.shownRows.empty());

    // Nothing shown: nothing to export, whatever the folder.
    testsupport::TempDir dir;
    dialog.loadReportTemplates((std::filesystem::path(KVTA_SOURCE_DIR) / "resource" / "docx").string());
    EXPECT_TRUE(dialog.templates.missing.empty());
    EXPECT_TRUE(dialog.exportReports());
    EXPECT_EQ(console.lines.back().text, "吊装验算0个物体可导出!");
    // Members that cannot be checked get no report.
    dialog.filter = LiftRowFilter::All;
    dialog.refreshResultList();
    EXPECT_EQ(dialog.exportReportsTo(dir.str()).attempted, 0);
    EXPECT_EQ(console.lines.back().text, "吊装验算0个物体可导出!");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // A refused setting keeps its value and says so; an accepted one is stored.
    EXPECT_FALSE(dialog.applySettingText("mLiftSafityRatio", "2.5"));
    EXPECT_EQ(console.lines.back().text, "输入的数据有误，请重新输入......");
    EXPECT_EQ(console.lines.back().level, kConsoleHint);
    EXPECT_EQ(manager.liftCoefficientA, 1.2f);
    EXPECT_TRUE(dialog.applySettingText("mEditbox_useRingCount", "4.6"));
    EXPECT_EQ(manager.liftCount, 5);

    // A row whose member went away does nothing when clicked.
    dialog.showRowMember(0);
    dialog.showRowMember(99);
}

}  // namespace
}  // namespace zel
