#include "dialogs/GUI_LiftVerify.h"

#include <filesystem>

#include "building/SelectionSet.h"
#include "foundation/FileDialogs.h"
#include "foundation/LogBase.h"
#include "lifting/LiftSettingFields.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "os/OpenFile.h"
#include "ui/GUI_Main.h"
#include "ui/StandInRoot.h"

namespace zel {

namespace {

std::string liftReportFolder()
{
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    const std::string folder = manager && !manager->docxFolder.empty() ? manager->docxFolder : "resource/docx";
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    return ec ? folder : absolute.string();
}

}  // namespace

GUI_LiftVerify::GUI_LiftVerify()
{
    makeStandInRoot(*this, "GUI_LiftVerify");
}

GUI_LiftVerify::~GUI_LiftVerify()
{
    destroyStandInRoot(*this);
}

void GUI_LiftVerify::loadReportTemplates(const std::string& folder)
{
    templates.load(folder);
    templatesLoaded = true;
    for (const std::string& missing : templates.missing)
        consolePrint("吊装验算模板无法读取：" + escapeConsoleMarkup(missing), kConsoleError);
}

void GUI_LiftVerify::runChecks()
{
    const GUI_Main* main = GUI_Main::getSingletonPtr();
    runChecks(main ? main->selection.objects : std::vector<std::shared_ptr<BaseObject>>{});
}

void GUI_LiftVerify::runChecks(const std::vector<std::shared_ptr<BaseObject>>& selection)
{
    shownRows.clear();
    checks.run(selection, LiftCheckSettings::current());
    refreshResultList();
}

void GUI_LiftVerify::refreshResultList()
{
    shownRows = liftCheckShownRows(checks.rows, filter, order, ascending);
}

void GUI_LiftVerify::showRowMember(size_t shownIndex)
{
    if (shownIndex >= shownRows.size())
        return;
    const std::shared_ptr<BaseObject> member = shownRows[shownIndex]->member.lock();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!member || member->isRemoved() || !main)
        return;
    main->endIsolation();
    main->selectObjects({member}, true, nullptr, false, false);
    main->isolateSelection(nullptr, false);
    main->selectObjects({member}, true, nullptr, true, false);
    main->zoomExtents();
}

bool GUI_LiftVerify::applySettingText(const std::string& editbox, const std::string& text)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (manager && applyLiftSetting(*manager, editbox, text))
        return true;
    consolePrint(kLiftSettingRefused, kConsoleHint);
    return false;
}

bool GUI_LiftVerify::exportReports()
{
    if (shownRows.empty()) {
        consolePrint("吊装验算0个物体可导出!", kConsoleHint);
        return true;
    }
    std::string folder;
    if (!browseForProjectFolder(folder, "选择文件保存位置"))
        return true;
    exportReportsTo(folder);
    return true;
}

LiftReportResult GUI_LiftVerify::exportReportsTo(const std::string& folder)
{
    // The templates are read at the first export, so a missing one is named where it matters.
    if (!templatesLoaded) {
        templatesLoaded = true;
        loadReportTemplates(liftReportFolder());
    }
    const LiftReportResult result = writeLiftReports(shownRows, folder, templates);
    for (const std::string& failure : result.failures)
        consolePrint("创建验算文件失败：" + escapeConsoleMarkup(failure), kConsoleError);
    consolePrint(result.message, kConsoleHint);
    return result;
}

void GUI_LiftVerify::openReportFolder()
{
    const std::string folder = liftReportFolder();
    if (!os::openFile(folder))
        consolePrint("打开保存位置" + escapeConsoleMarkup(folder) + "/ 失败!", kConsoleError);
}

void GUI_LiftVerify::chooseReportFolder()
{
    std::string folder;
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (browseForProjectFolder(folder, "选择文件保存位置") && manager)
        manager->docxFolder = folder;
    else
        consolePrint("选择文件保存位置失败!", kConsoleError);
}

}  // namespace zel
