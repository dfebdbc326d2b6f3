// The lifting checks in the running program under a virtual X server: the sample project (every
// member kind, made by the program's own sample code) is opened, members of each kind are
// selected, the ribbon's "function/liftVerify" opens the dialog by a click of the pointer, the
// run button lists one line per member with its result, the headers sort, and the report button
// writes the Word reports into a folder the scripted folder dialog names; python3-docx and
// LibreOffice read every report. The position panel gives a region's panels one position in
// one undo step, which a save and a reload keep. Screenshots lift_*.png lie in the working
// folder. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../app/gui/InProcessWindow.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "app/SampleProject.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "dialogs/GUI_LiftPos.h"
#include "dialogs/GUI_LiftVerify.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "ui/ViewWindow.h"
#include "wall/Wall_prefab3D.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Live members below the object, children included, in tree order.
void collectMembers(const BaseObject& object, std::vector<std::shared_ptr<BaseObject>>& out)
{
    for (const auto& child : object.getChildren()) {
        if (!child || child->isRemoved())
            continue;
        out.push_back(child);
        collectMembers(*child, out);
    }
}

class LiftVerifyWindow : public apptest::InProcessWindowTest {
protected:
    // The program's working folder is its start folder, where "resource/docx" is found.
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
    }
    void TearDown() override
    {
        apptest::InProcessWindowTest::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }

    // A click of the pointer at the middle of a GUI window, inside the X window that shows it;
    // then frames until the program has taken it.
    void click(const std::string& xId, const CEGUI::Window* target)
    {
        const std::map<std::string, int> g = geometryOf(xId);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        const int x = g.at("X") + int(r.left() + r.getWidth() / 2);
        const int y = g.at("Y") + int(r.top() + r.getHeight() / 2);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(3);
    }

    // Clicks into an edit box, empties it and types the text, then Return.
    void typeInto(const std::string& xId, CEGUI::Window* box, const std::string& text)
    {
        click(xId, box);
        apptest::xdotool({"key", "End"});
        frames(2);
        for (size_t i = box->getText().length(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        framesUntil([&] { return box->getText().empty(); }, 10000);
        apptest::xdotool({"type", "--delay", "40", text});
        framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 10000);
        apptest::xdotool({"key", "Return"});
        frames(5);
    }
    // A screenshot into the folder the test was started in (the program's own folder is the
    // temporary start folder, which goes with the test).
    void shoot(const std::string& name)
    {
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }

    fs::path previous;
};

// Reads every report with python3-docx: prints "LEFT <text>" for a placeholder left in a paragraph
// of the body or of a table cell, "RED <text>" for each run coloured FF0000, "FAILRUN <text>"
// for a "不满足" run in another colour, and "PARAS n" at the end.
constexpr const char* kDocxReader = R"(import sys, docx
d = docx.Document(sys.argv[1])
paras = list(d.paragraphs)
for t in d.tables:
    for row in t.rows:
        for cell in row.cells:
            paras.extend(cell.paragraphs)
for p in paras:
    if '$' in p.text:
        print('LEFT', p.text)
    for r in p.runs:
        colour = r.font.color.rgb if r.font.color is not None and r.font.color.type is not None else None
        if str(colour) == 'FF0000':
            print('RED', r.text)
        elif '不满足' in r.text:
            print('FAILRUN', r.text)
print('PARAS', len(paras))
)";

// The sample project opened as the user opens it, with a precast wall added on its first floor
// (the sample's walls are cast in place); the first floor's members by kind.
struct OpenedSample {
    FloorLayer* first = nullptr;
    std::map<uint32_t, std::vector<std::shared_ptr<BaseObject>>> byKind;
    std::shared_ptr<BaseObject> precastWall;
};

class LiftVerifySample : public LiftVerifyWindow {
protected:
    // The members go before the scene they are drawn in.
    void TearDown() override
    {
        sample = {};
        LiftVerifyWindow::TearDown();
    }
    void openSample()
    {
        frames(5);
        std::string problem;
        ASSERT_TRUE(makeSampleProject(*system,
                                      (fs::path(KVTA_SOURCE_DIR) / "resource/sample/KVTASample.gfc").string(),
                                      project.string(), problem))
            << problem;
        system->startNewProject();
        ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen)) << consoleText();
        frames(30);
        BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
        ASSERT_FALSE(building.floors.empty());
        sample.first = &static_cast<FloorLayer&>(*building.floors.front());
        auto precast = makeObject<Wall_prefab3D>();
        precast->size = {6, 2.9f, 0.2f};
        precast->layoutSegments(true);
        sample.first->addChild(precast);
        precast->setPosition(VORN::Vector3(0, sample.first->elevation, 0), false, false);
        precast->regenerate();
        sample.precastWall = precast;
        frames(30);
        std::vector<std::shared_ptr<BaseObject>> members;
        collectMembers(*sample.first, members);
        for (const auto& m : members)
            sample.byKind[m->getTypeFlag()].push_back(m);
        for (uint32_t kind : {Beam2::kTypeFlag, Column2::kTypeFlag, Wall_prefab3D::kTypeFlag, Stair::kTypeFlag,
                              Plate::kTypeFlag})
            ASSERT_FALSE(sample.byKind[kind].empty()) << std::hex << kind;
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }
    // The ribbon's function page by its tab, then its lifting-check button; the dialog's window.
    void openDialogFromTheRibbon()
    {
        GUI_Main& main = GUI_Main::getSingleton();
        ToolBarManager* ribbon = ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* functionPage = ribbon->findWindow("function");
        ASSERT_NE(functionPage, nullptr);
        CEGUI::Window* functionTab = nullptr;
        for (const auto& [tab, page] : ribbon->tabButtons())
            if (page == functionPage)
                functionTab = tab;
        ASSERT_NE(functionTab, nullptr);
        click(mainX, functionTab);
        ASSERT_TRUE(framesUntil([&] { return functionPage->isEffectiveVisible(); }));
        CEGUI::Window* liftButton = main.mainMenu->control("function/liftVerify");
        ASSERT_NE(liftButton, nullptr);
        shoot("lift_ribbon.png");
        click(mainX, liftButton);
        ASSERT_TRUE(framesUntil([&] { return main.liftVerify->isVisible(); })) << consoleText();
        dialogX = xWindow(GUI_LiftVerify::kCaption);
        ASSERT_FALSE(dialogX.empty());
        frames(20);
    }

    fs::path project = start.path() / "sample.kvtx";
    OpenedSample sample;
    std::string mainX, dialogX;
};

std::vector<std::string> shownNames(const GUI_LiftVerify& dialog)
{
    std::vector<std::string> names;
    for (const auto& line : dialog.rowWindows())
        if (line.frame->isVisible())
            names.push_back(line.labels[0]->getText().c_str());
    return names;
}

TEST_F(LiftVerifySample, ChecksEveryMemberKindAndWritesTheirReports)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    auto& byKind = sample.byKind;
    const std::shared_ptr<BaseObject> region = byKind[Plate::kTypeFlag].front();
    const size_t panels = static_cast<Plate&>(*region).childrenOfType<subPlate>().size();
    ASSERT_GE(panels, 2u);
    const std::shared_ptr<BaseObject> stair = byKind[Stair::kTypeFlag].front();
    size_t flights = 0;
    for (const auto& child : stair->getChildren())
        flights += child && !child->isRemoved() && dynamic_cast<const subStairStair*>(child.get());
    ASSERT_GT(flights, 0u);

    GUI_Main& main = GUI_Main::getSingleton();
    // Prepared in code: one member of each kind, spread over the sample; no single box dragged in
    // the view picks just those five without the members around them.
    main.selectObjects({byKind[Beam2::kTypeFlag].front(), byKind[Column2::kTypeFlag].front(), sample.precastWall,
                        stair, region},
                       true, nullptr, true, false);
    frames(10);
    ASSERT_NO_FATAL_FAILURE(openDialogFromTheRibbon());
    GUI_LiftVerify& dialog = *main.liftVerify;
    shoot("lift_dialog.png");

    CEGUI::Window* root = dialog.rootWindow();
    // Settings typed as the user types them: a safety factor of 2.5 is refused with the note and
    // the box shows the factor again; 4.6 rings are stored as 5.
    ObjectManager& objects = ObjectManager::getSingleton();
    const float factor = objects.liftCoefficientA;
    typeInto(dialogX, root->getChild("mLiftSafityRatio"), "2.5");
    ASSERT_TRUE(framesUntil([&] { return consoleHas("输入的数据有误，请重新输入......"); }, 10000)) << consoleText();
    EXPECT_FLOAT_EQ(objects.liftCoefficientA, factor);
    EXPECT_NE(std::string(root->getChild("mLiftSafityRatio")->getText().c_str()), "2.5");
    // The refused box keeps the keyboard until it takes a value: the user corrects it to 2.0.
    EXPECT_TRUE(root->getChild("mLiftSafityRatio")->isActive());
    typeInto(dialogX, root->getChild("mLiftSafityRatio"), "2.0");
    ASSERT_TRUE(framesUntil([&] { return objects.liftCoefficientA == 2.0f; }, 10000)) << consoleText();
    typeInto(dialogX, root->getChild("mEditbox_useRingCount"), "4.6");
    ASSERT_TRUE(framesUntil([&] { return objects.liftCount == 5; }, 10000))
        << objects.liftCount << " shown " << root->getChild("mEditbox_useRingCount")->getText().c_str() << "\n"
        << consoleText();
    click(dialogX, root->getChild("mVerifySelectedObjects"));
    ASSERT_TRUE(framesUntil([&] { return !dialog.checks.rows.empty(); })) << consoleText();
    frames(20);
    shoot("lift_results.png");

    // One row per beam, column, wall, flight and panel (the stair by its flights, the region by
    // its panels), each with a record of its kind.
    const std::vector<LiftCheckRow>& rows = dialog.checks.rows;
    std::string listed;
    for (const LiftCheckRow& row : rows)
        listed += row.name + " 0x" + (std::ostringstream() << std::hex << row.resultCode).str() + "\n";
    ASSERT_EQ(rows.size(), 3 + flights + panels) << listed;
    std::map<size_t, size_t> perKind;
    for (const LiftCheckRow& row : rows) {
        const auto record = row.record.lock();
        ASSERT_TRUE(record);
        ++perKind[record->index()];
    }
    EXPECT_EQ(perKind, (std::map<size_t, size_t>{{0, 1}, {1, 1}, {2, 1}, {3, flights}, {4, panels}})) << listed;
    // The sample's beams are precast with their lifting rings: the beam's row has a verdict.
    for (const LiftCheckRow& row : rows)
        if (std::holds_alternative<liftverify_beam>(*row.record.lock())) {
            EXPECT_TRUE(row.resultCode == kLiftPassed || row.resultCode >= 0x40000) << listed;
        }

    // Each shown line: the member's name, its capacity and its result as the row's code says,
    // red for anything but "通过".
    ASSERT_GE(dialog.rowWindows().size(), rows.size());
    const std::string red = "tl:FFFF0000 tr:FFFF0000 bl:FFFF0000 br:FFFF0000";
    size_t passedLines = 0, redLines = 0;
    for (size_t i = 0; i < dialog.shownRows.size(); ++i) {
        const LiftRowTexts texts = liftCheckRowTexts(*dialog.shownRows[i]);
        const auto& line = dialog.rowWindows()[i];
        EXPECT_TRUE(line.frame->isEffectiveVisible());
        EXPECT_EQ(std::string(line.labels[0]->getText().c_str()), texts.name);
        EXPECT_EQ(std::string(line.labels[1]->getText().c_str()), texts.capacity);
        EXPECT_EQ(std::string(line.labels[2]->getText().c_str()), texts.required);
        EXPECT_EQ(std::string(line.labels[3]->getText().c_str()), texts.result);
        const bool isRed = std::string(line.labels[3]->getProperty("NormalTextColour").c_str()) == red;
        EXPECT_EQ(isRed, !dialog.shownRows[i]->passed) << texts.result;
        EXPECT_EQ(texts.result == "通过", dialog.shownRows[i]->passed);
        passedLines += texts.result == "通过";
        redLines += isRed;
    }
    EXPECT_EQ(passedLines + redLines, rows.size());
    EXPECT_GT(redLines, 0u) << "the beam without rings fails";

    // The name header: a first click sorts ascending (natural order), a second descending.
    CEGUI::Window* nameHeader = root->getChild("mResoultFrame/title/mOrderType_0");
    click(dialogX, nameHeader);
    std::vector<std::string> names = shownNames(dialog);
    ASSERT_EQ(names.size(), rows.size());
    std::vector<std::string> ascending = names;
    std::vector<std::string> sortedNames = names;
    std::stable_sort(sortedNames.begin(), sortedNames.end(),
                     [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
    EXPECT_EQ(names, sortedNames) << "the sample's member names are numbers";
    click(dialogX, nameHeader);
    names = shownNames(dialog);
    std::vector<std::string> reversed(ascending.rbegin(), ascending.rend());
    // Equal names keep no promised order between them; the names themselves come reversed.
    std::vector<std::string> a = names, b = reversed;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::string(root->getChild("mResoultFrame/title/mOrderType_0/arrow")->getProperty("Image").c_str()),
              "centre/SmallDownArrow");
    shoot("lift_sorted.png");

    // The filters: passed lines only, failed lines only, all again.
    size_t passedRows = 0;
    for (const LiftCheckRow& row : rows)
        passedRows += row.passed;
    click(dialogX, root->getChild("mFilterType_0"));
    EXPECT_EQ(shownNames(dialog).size(), passedRows);
    for (const LiftCheckRow* row : dialog.shownRows)
        EXPECT_TRUE(row->passed);
    click(dialogX, root->getChild("mFilterType_1"));
    EXPECT_EQ(shownNames(dialog).size(), rows.size() - passedRows);
    for (const LiftCheckRow* row : dialog.shownRows)
        EXPECT_FALSE(row->passed);
    shoot("lift_failed_only.png");
    click(dialogX, root->getChild("mFilterType_2"));
    EXPECT_EQ(shownNames(dialog).size(), rows.size());

    // A click on a line shows its member alone, selected (the isolation takes members with
    // parts of their own; the sample's beam without bars has none, so a line of another member).
    size_t line = 0;
    while (line < dialog.shownRows.size() &&
           (!dialog.shownRows[line]->member.lock() || dialog.shownRows[line]->member.lock()->getChildren().empty()))
        ++line;
    ASSERT_LT(line, dialog.shownRows.size());
    const std::shared_ptr<BaseObject> lineMember = dialog.shownRows[line]->member.lock();
    click(dialogX, dialog.rowWindows()[line].frame);
    const bool isolated = framesUntil([&] {
        return !main.isolationStack.empty() && main.isolationStack.back().size() == 1 &&
               main.isolationStack.back().front() == lineMember;
    }, 10000);
    EXPECT_TRUE(isolated) << "the line's member is not isolated: " << dialog.shownRows[line]->name << " kind 0x" << std::hex
                          << lineMember->getTypeFlag() << std::dec << " stack " << main.isolationStack.size()
                          << " selected " << main.selection.objects.size() << " marked " << lineMember->isMarked()
                          << " children " << lineMember->getChildren().size();
    EXPECT_EQ(main.selection.objects, std::vector<std::shared_ptr<BaseObject>>{lineMember});
    frames(20);
    shoot("lift_isolated.png");

    // The report button: the scripted folder dialog names an empty folder.
    const fs::path reports = start.path() / "reports";
    fs::create_directory(reports);
    files.answers = {std::vector<std::string>{reports.string()}};
    click(dialogX, root->getChild("mSaveVerifyResoults"));
    ASSERT_TRUE(framesUntil([&] { return !files.asked.empty(); })) << consoleText();
    EXPECT_EQ(files.asked[0].kind, os::FileDialogRequest::Kind::Folder);
    EXPECT_EQ(files.asked[0].title, "选择文件保存位置");
    ASSERT_TRUE(framesUntil([&] { return consoleHas("导出校验结果成功!"); })) << consoleText();
    // A report for each row that passed or failed a verdict; the beam that cannot be checked
    // has none.
    size_t reported = 0;
    for (const LiftCheckRow& row : rows)
        reported += row.resultCode == kLiftPassed || row.resultCode >= 0x40000;
    std::vector<fs::path> written;
    for (const auto& entry : fs::directory_iterator(reports))
        written.push_back(entry.path());
    std::sort(written.begin(), written.end());
    std::string writtenNames;
    for (const fs::path& f : written)
        writtenNames += f.filename().string() + " ";
    ASSERT_EQ(written.size(), reported) << writtenNames << "\n" << listed;
    size_t redRuns = 0;
    for (const fs::path& file : written) {
        EXPECT_EQ(file.extension(), ".docx");
        EXPECT_EQ(testsupport::runProgram({"/usr/bin/unzip", "-tq", file.string()}), 0) << file;
        std::string out;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", kDocxReader, file.string()}, &out), 0)
            << out;
        EXPECT_EQ(out.find("LEFT "), std::string::npos) << file << "\n" << out;
        EXPECT_EQ(out.find("FAILRUN "), std::string::npos) << file << "\n" << out;
        EXPECT_NE(out.find("PARAS "), std::string::npos) << out;
        for (size_t at = out.find("RED "); at != std::string::npos; at = out.find("RED ", at + 1))
            ++redRuns;
    }
    // Every printed formula evaluates to the value it prints; the counts, the grades and the
    // conclusion of each report agree with themselves.
    {
        std::vector<std::string> check = {testsupport::debianPython(),
                                          std::string(KVTA_SOURCE_DIR) + "/tests/scripts/lifting/report_formulas.py"};
        for (const fs::path& file : written)
            check.push_back(file.string());
        std::string out;
        EXPECT_EQ(testsupport::runProgram(check, &out), 0) << out;
        size_t checked = 0;
        for (size_t at = out.find("CHECKED "); at != std::string::npos; at = out.find("CHECKED ", at + 1))
            ++checked;
        EXPECT_EQ(checked, written.size()) << out;
    }
    // The sample's failed wall and column verdicts come out red in their reports.
    size_t failedVerdicts = 0;
    for (const LiftCheckRow& row : rows)
        failedVerdicts += row.resultCode >= 0x40000;
    if (failedVerdicts > 0) {
        EXPECT_GE(redRuns, failedVerdicts);
    }

    // LibreOffice opens each report and finds no placeholder left in its text.
    const fs::path text = start.path() / "text";
    std::vector<std::string> convert = {"/usr/bin/soffice",
                                        "-env:UserInstallation=file://" + (start.path() / "lo").string(),
                                        "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                                        text.string()};
    for (const fs::path& file : written)
        convert.push_back(file.string());
    std::string converted;
    ASSERT_EQ(testsupport::runProgram(convert, &converted), 0) << converted;
    for (const fs::path& file : written) {
        const fs::path txt = text / (file.stem().string() + ".txt");
        ASSERT_TRUE(fs::exists(txt)) << txt << "\n" << converted;
        const std::string body = testsupport::readFileBytes(txt);
        EXPECT_GT(body.size(), 200u) << txt;
        EXPECT_EQ(body.find('$'), std::string::npos) << txt;
    }
}

// The user names the folder the reports go to ("自定义保存位置") and then exports into it: the
// templates still come from the program's own resources, every member that was checked gets its
// report, and each line shows both capacities and its whole result text.
TEST_F(LiftVerifySample, ReportsGoIntoTheChosenFolderWithTheProgramsOwnTemplates)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    auto& byKind = sample.byKind;
    const std::shared_ptr<BaseObject> region = byKind[Plate::kTypeFlag].front();
    GUI_Main& main = GUI_Main::getSingleton();
    // Prepared in code: the same five members of different kinds as above; no box dragged in the
    // view picks just those.
    main.selectObjects({byKind[Beam2::kTypeFlag].front(), byKind[Column2::kTypeFlag].front(), sample.precastWall,
                        byKind[Stair::kTypeFlag].front(), region},
                       true, nullptr, true, false);
    frames(10);
    ASSERT_NO_FATAL_FAILURE(openDialogFromTheRibbon());
    GUI_LiftVerify& dialog = *main.liftVerify;
    CEGUI::Window* root = dialog.rootWindow();

    const fs::path out = start.path() / "out" / "lift";
    fs::create_directories(out);
    files.answers = {std::vector<std::string>{out.string()}};
    click(dialogX, root->getChild("mDocxCustomPath"));
    ASSERT_TRUE(framesUntil([&] { return files.answers.empty() && !files.asked.empty(); })) << consoleText();

    click(dialogX, root->getChild("mVerifySelectedObjects"));
    ASSERT_TRUE(framesUntil([&] { return !dialog.checks.rows.empty(); })) << consoleText();
    frames(10);
    shoot("lift_custom_folder.png");
    const std::vector<LiftCheckRow>& rows = dialog.checks.rows;
    ASSERT_GE(dialog.rowWindows().size(), dialog.shownRows.size());
    for (size_t i = 0; i < dialog.shownRows.size(); ++i) {
        const LiftCheckRow& row = *dialog.shownRows[i];
        const auto& line = dialog.rowWindows()[i];
        // The required capacity column: the safety factor times the weight, in tonnes.
        char required[32];
        std::snprintf(required, sizeof required, "%.2fT", double(row.requiredCapacity) * 0.001);
        EXPECT_EQ(std::string(line.labels[2]->getText().c_str()), required) << row.name;
        // The result fits its label.
        const CEGUI::Font* font = line.labels[3]->getFont();
        ASSERT_NE(font, nullptr);
        EXPECT_LE(font->getTextExtent(line.labels[3]->getText()), line.labels[3]->getPixelSize().d_width)
            << line.labels[3]->getText().c_str();
    }

    const size_t from = console.entries().size();
    files.answers = {std::vector<std::string>{out.string()}};
    click(dialogX, root->getChild("mSaveVerifyResoults"));
    ASSERT_TRUE(framesUntil([&] {
        for (size_t i = from; i < console.entries().size(); ++i)
            for (const char* end : {"导出校验结果成功!", "吊装验算0个物体可导出!", "创建验算文件失败"})
                if (console.entries()[i].text.rfind(end, 0) == 0)
                    return true;
        return false;
    })) << consoleText();
    EXPECT_TRUE(consoleHas("导出校验结果成功!")) << consoleText();
    EXPECT_FALSE(consoleHas("吊装验算模板无法读取")) << consoleText();
    size_t reported = 0;
    for (const LiftCheckRow& row : rows)
        reported += row.resultCode == kLiftPassed || liftCodeIsFailedVerdict(row.resultCode);
    EXPECT_GT(reported, 0u);
    // Each report is named by the member's storey, kind and name, as "1F-梁-17.docx".
    size_t written = 0;
    std::set<std::string> kinds;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string file = entry.path().filename().string();
        written += entry.path().extension() == ".docx";
        EXPECT_EQ(file.rfind("1F-", 0), 0u) << file;
        for (const char* kind : {"梁", "柱", "墙", "楼梯", "板"})
            if (file.find(std::string("F-") + kind + "-") != std::string::npos)
                kinds.insert(kind);
    }
    EXPECT_EQ(written, reported) << consoleText();
    EXPECT_GE(kinds.size(), 3u);
}

TEST_F(LiftVerifySample, ThePositionPanelSetsTheRegionsPanelsInOneUndoStepAndASaveKeepsThem)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    std::shared_ptr<BaseObject> region = sample.byKind[Plate::kTypeFlag].front();
    const std::vector<subPlate*> panels = static_cast<Plate&>(*region).childrenOfType<subPlate>();
    ASSERT_GE(panels.size(), 2u);
    std::vector<int32_t> before;
    for (const subPlate* p : panels)
        before.push_back(p->orientationMarkAnchor);
    GUI_Main& main = GUI_Main::getSingleton();
    // Prepared in code: the whole slab region, where a click on the slab in the view lands on one
    // of its panels rather than on the region that holds them.
    main.selectObjects({region}, true, nullptr, true, false);
    frames(10);
    ASSERT_NO_FATAL_FAILURE(openDialogFromTheRibbon());
    GUI_LiftVerify& dialog = *main.liftVerify;
    GUI_LiftPos& panel = *main.liftPos;
    click(dialogX, dialog.rootWindow()->getChild("mLiftPosition"));
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible(); })) << consoleText();
    const std::string panelX = xWindow(GUI_LiftPos::kCaption);
    ASSERT_FALSE(panelX.empty());
    frames(20);
    shoot("lift_position_panel.png");

    UndoStack& undo = *UndoStack::getSingletonPtr();
    const size_t recordsBefore = undo.cursorIndex();
    click(panelX, panel.rootWindow()->getChild("Radio3"));
    ASSERT_TRUE(framesUntil([&] { return panels.front()->orientationMarkAnchor == 3; })) << consoleText();
    for (const subPlate* p : panels)
        EXPECT_EQ(p->orientationMarkAnchor, 3);
    EXPECT_EQ(undo.cursorIndex(), recordsBefore + 1) << "one undo step for all panels";
    // Ctrl+Z and Ctrl+Y typed into the main window take that one step back and forth.
    apptest::xdotool({"windowfocus", "--sync", mainX});
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    EXPECT_TRUE(framesUntil([&] { return panels.front()->orientationMarkAnchor == before.front(); }));
    for (size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(panels[i]->orientationMarkAnchor, before[i]);
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+y"});
    EXPECT_TRUE(framesUntil([&] { return panels.front()->orientationMarkAnchor == 3; }));
    for (const subPlate* p : panels)
        EXPECT_EQ(p->orientationMarkAnchor, 3);
    apptest::xdotool({"windowfocus", "--sync", panelX});

    // A direction of 450 degrees typed into the angle box and applied is kept as 90; the panel
    // closes.
    click(panelX, panel.rootWindow()->getChild("EditBoxAngle"));
    apptest::xdotool({"type", "--delay", "40", "450"});
    ASSERT_TRUE(framesUntil([&] {
        return std::string(panel.rootWindow()->getChild("EditBoxAngle")->getText().c_str()) == "450";
    })) << panel.rootWindow()->getChild("EditBoxAngle")->getText().c_str();
    click(panelX, panel.rootWindow()->getChild("ButtonApply"));
    ASSERT_TRUE(framesUntil([&] { return !panel.isVisible(); }));
    for (const subPlate* p : panels)
        EXPECT_EQ(p->orientationMarkAngle, 90);

    // Saved and opened again: the panels keep position 3. The opening takes the old members'
    // scene with it, so the test lets them go first.
    const size_t panelCount = panels.size();
    const fs::path saved = start.path() / "positions.kvtx";
    ASSERT_TRUE(system->writeProject(saved.string(), true, 0)) << consoleText();
    region.reset();
    sample = {};
    system->startNewProject();
    frames(5);
    ASSERT_TRUE(system->loadProject(saved.string(), kProjectOpen)) << consoleText();
    frames(10);
    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    ASSERT_FALSE(building.floors.empty());
    std::vector<std::shared_ptr<BaseObject>> members;
    collectMembers(*building.floors.front(), members);
    std::vector<int32_t> reloaded;
    for (const auto& m : members)
        if (auto* plate = dynamic_cast<Plate*>(m.get()); plate && reloaded.empty())
            for (const subPlate* p : plate->childrenOfType<subPlate>())
                reloaded.push_back(p->orientationMarkAnchor);
    EXPECT_EQ(reloaded, std::vector<int32_t>(panelCount, 3));
    std::vector<int32_t> angles;
    for (const auto& m : members)
        if (auto* plate = dynamic_cast<Plate*>(m.get()); plate && angles.empty())
            for (const subPlate* p : plate->childrenOfType<subPlate>())
                angles.push_back(p->orientationMarkAngle);
    EXPECT_EQ(angles, std::vector<int32_t>(panelCount, 90));
}

}  // namespace
}  // namespace zel
