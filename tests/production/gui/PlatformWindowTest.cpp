// The production hand-over in the running program under a virtual X server, against the loopback
// stand-ins of the online server and of the production platform. A one-floor project of two
// storeys is written and opened as a user opens it, and 26 slab panels with bars are laid into it.
// "ExportNubra" typed into the main window's command line shows the production platform dialog
// in the unbound view; in the dialog's own window the password box masks from its first typed
// character, two different company ids are refused before anything goes out, binding shows the
// bound view, the search finds the platform project and the upload posts the 52 component
// records in batches of 50 and 2 (read back with Python's json). The export dialog, opened by the
// ribbon's file/export button, writes the rebar task book "<project>_<company code>.xls" from
// the slab page's machine button into a scripted folder (read by xlrd), and its web page's upload
// button, answered Yes, sends message 39 to the online stand-in and keeps the identifier it
// returns. A second test holds the platform's answer to a search: the window answers meanwhile
// and the dialog's cancel button ends the search. Screenshots platform_*.png lie in the working
// folder. Label gui.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>
#include <SDL2/SDL.h>

#include <boost/asio/io_context.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../app/gui/InProcessWindow.h"
#include "../../slab/pipeline/PipelineFixtures.h"
#include "StubProcess.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "app/WindowProjectFrontEnd.h"
#include "dialogs/GUI_Export.h"
#include "dialogs/GUI_ExportNUBRA.h"
#include "dxf/ExportDxfParm.h"
#include "export/ProjectUploadPackage.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/EngineNames.h"
#include "foundation/Settings.h"
#include "model/ObjectManager.h"
#include "online/HttpJsonClient.h"
#include "online/session.h"
#include "production/PlatformRequests.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "ui/ViewWindow.h"
#include "vorn/core/Image.h"

// Last: it brings the X11 headers and their macros.
#include <SDL2/SDL_syswm.h>

namespace zel {
namespace {

namespace fs = std::filesystem;
using onlinetest::StubProcess;

const std::string kExchangePass = "Shared-pass-phrase-of-33-chars!!x";
const std::string kPassword = "Secret-Pw-7731";
constexpr int kPanels = 26;

// A reply body of the online server: a bool, then the text.
std::string replyHex(const std::string& text)
{
    ArchiveWriter w;
    w.writeBool(true);
    w.writeString(text);
    return onlinetest::plainHex(w.bytes());
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    size_t s = 0;
    for (size_t e; (e = text.find('\n', s)) != std::string::npos; s = e + 1)
        out.push_back(text.substr(s, e - s));
    return out;
}

// The record file of a stub that still runs (no lines before its first exchange).
std::vector<std::string> recordedSoFar(const StubProcess& stub)
{
    std::ifstream in(stub.recordPath());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class PlatformWindowTest : public apptest::InProcessWindowTest {
protected:
    PlatformWindowTest() : apptest::InProcessWindowTest(2) {}

    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
        if (!system)
            return;
        system->setProjectFrontEnd(std::make_unique<WindowProjectFrontEnd>(*window));
        // The program's network context, as the application hands it to the graphics system.
        system->ioContext = &network;
        setAccountCompanyNumber(10);
        setAccountPassword(kPassword);
        globalSettings["SessionPassPhrase"] = kExchangePass;
        globalSettings[ObjectManager::kWebViewerHostSetting] = "viewer.example.com";
        savedAddress = connectionAddress;
        savedPort = connectionPort;
        sessionLimits().connectMs = 3000;
        sessionLimits().readMs = 10000;
        httpLimits().connectTimeoutSeconds = 3;
    }
    void TearDown() override
    {
        session.reset();
        platform.reset();
        regions.clear();
        apptest::InProcessWindowTest::TearDown();
        connectionAddress = savedAddress;
        connectionPort = savedPort;
        sessionLimits() = SessionLimits{};
        httpLimits() = HttpLimits{};
        for (const char* key : {"SessionPassPhrase", kPlatformAddressKey, ObjectManager::kWebViewerHostSetting})
            globalSettings.erase(key);
        resetAccountRecord();
        if (!previous.empty())
            fs::current_path(previous);
    }

    // The X window a dialog floats in, by its SDL window.
    std::string dialogWindow(GUI_Base& dialog)
    {
        if (!dialog.viewWindow() || !dialog.viewWindow()->sdlWindow)
            return {};
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(dialog.viewWindow()->sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11)
            return {};
        return std::to_string(static_cast<unsigned long>(info.info.x11.window));
    }

    void click(const std::string& xId, const CEGUI::Window* target)
    {
        ASSERT_NE(target, nullptr);
        const std::map<std::string, int> g = geometryOf(xId);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() / 2)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        frames(5);
    }
    // A box of a dialog emptied and typed into with the keyboard.
    void typeIn(const std::string& xId, CEGUI::Window* box, const std::string& text)
    {
        ASSERT_NE(box, nullptr);
        apptest::xdotool({"windowfocus", "--sync", xId});
        click(xId, box);
        apptest::xdotool({"key", "End"});
        frames(2);
        for (size_t i = box->getText().length(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        framesUntil([&] { return box->getText().empty(); }, 10000);
        apptest::xdotool({"type", "--delay", "40", text});
        EXPECT_TRUE(framesUntil([&] { return std::string(box->getText().c_str()) == text; }, 10000))
            << box->getName() << ": " << box->getText();
        frames(3);
    }
    void typeLine(const std::string& text)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        click(mainX, console.inputLine());
        apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(8);
    }
    void shoot(const std::string& name)
    {
        frames(5);
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }
    // A console line starting with one of the texts after the first `from` entries.
    bool consoleLineFrom(size_t from, const std::vector<std::string>& texts) const
    {
        const auto& entries = console.entries();
        for (size_t i = from; i < entries.size(); ++i)
            for (const std::string& t : texts)
                if (entries[i].text.rfind(t, 0) == 0)
                    return true;
        return false;
    }

    // One floor standing for two storeys, written and opened; the panels laid into the opened
    // model as the slab commands lay them (slab regions without recognition results are not kept
    // by the project file).
    void openProject()
    {
        frames(5);
        BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
        building.firstStorey = 1;
        // The floor is held here too while the project is replaced.
        auto floor = building.addFloor(2);
        floor->storeyHeight = 3.0f;
        building.restackFloors();
        ASSERT_TRUE(system->writeProject(project.string(), true, 0)) << consoleText();
        system->startNewProject();
        frames(5);
        ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen)) << consoleText();
        system->projectPath = project.string();
        frames(10);
        BuildingRecord& opened = ObjectManager::getSingleton().currentBuilding();
        ASSERT_EQ(opened.floors.size(), 1u);
        auto* first = dynamic_cast<FloorLayer*>(opened.floors.front().get());
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->storeyCount, 2);
        for (int i = 0; i < kPanels; ++i) {
            auto panel = pipeline::rectangle(3.0f + 0.1f * float(i), 1.2f);
            panel->thickness = 0.06f;
            panel->name = "DB" + std::to_string(i + 1);
            panel->verbatimName = 1;
            pipeline::xBar(pipeline::group(*panel, panel->rxBars), 0.2f, 0.02f, 2.98f, 0.004f);
            auto region = pipeline::inRegion(panel);
            region->splitIntoPanels = 1;
            first->addChild(region);
            regions.push_back(region);
        }
        frames(20);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }

    void startOnlineStub(std::vector<std::string> args, int connections)
    {
        args.insert(args.end(), {"--connections", std::to_string(connections)});
        session = std::make_unique<StubProcess>("session_stub.py", args,
                                                std::map<std::string, std::string>{{"STUB_PASS", kExchangePass}});
        ASSERT_TRUE(session->started());
        connectionAddress = "127.0.0.1";
        connectionPort = session->port();
    }

    // What Python's json reads of the platform stub's posts, one line each.
    std::vector<std::string> checkedPosts() const
    {
        std::string out;
        EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                           std::string(KVTA_SOURCE_DIR) + "/tests/online/check_platform_posts.py",
                                           platform->recordPath()},
                                          &out),
                  0)
            << out;
        return linesOf(out);
    }

    boost::asio::io_context network;
    fs::path previous;
    const fs::path project = start.path() / "示范工程.kvtx";
    std::string mainX;
    std::string savedAddress, savedPort;
    std::unique_ptr<StubProcess> session, platform;
    std::vector<std::shared_ptr<Plate>> regions;
};

TEST_F(PlatformWindowTest, BindSearchUploadThenTaskBookAndWebModel)
{
    ASSERT_NO_FATAL_FAILURE(openProject());
    GUI_Main& main = GUI_Main::getSingleton();
    ASSERT_NE(main.exportNubra, nullptr);
    GUI_ExportNUBRA& nubra = *main.exportNubra;

    // The stand-ins: binding, the search's ticket and the upload's ticket; the platform's search
    // and two posts of records.
    ASSERT_NO_FATAL_FAILURE(
        startOnlineStub({"--reply-for", "37=" + replyHex("C-1"), "--reply-for", "38=" + replyHex("T+k/1")}, 3));
    platform = std::make_unique<StubProcess>("platform_stub.py", std::vector<std::string>{"--requests", "3"});
    ASSERT_TRUE(platform->started());
    globalSettings[kPlatformAddressKey] = "http://127.0.0.1:" + platform->port();

    // The command typed on the main window's command line.
    typeLine("ExportNubra");
    ASSERT_TRUE(framesUntil([&] { return nubra.isVisible(); }, 10000)) << consoleText();
    const std::string nubraX = dialogWindow(nubra);
    ASSERT_FALSE(nubraX.empty());
    frames(20);
    shoot("platform_unbound.png");
    const auto shown = [&](const char* path) { return nubra.window(path) && nubra.window(path)->isEffectiveVisible(); };
    const auto enabled = [&](const char* path) {
        return nubra.window(path) && !nubra.window(path)->isEffectiveDisabled();
    };
    EXPECT_EQ(nubra.text("LabelMulti"), "companyId一经绑定不可修改，请确认后绑定");
    EXPECT_TRUE(shown("LabelMulti"));
    EXPECT_TRUE(shown("BindAccount"));
    EXPECT_FALSE(shown("BindAccount2"));
    EXPECT_FALSE(shown("ChooseProject"));
    EXPECT_FALSE(enabled("ExportBtn"));

    // The password box: plain while empty, masked from the first typed character.
    auto* password = dynamic_cast<CEGUI::Editbox*>(nubra.window("BindAccount/Editbox_psw"));
    ASSERT_NE(password, nullptr);
    EXPECT_FALSE(password->isTextMasked());
    apptest::xdotool({"windowfocus", "--sync", nubraX});
    click(nubraX, password);
    apptest::xdotool({"type", "--delay", "40", "S"});
    ASSERT_TRUE(framesUntil([&] { return std::string(password->getText().c_str()) == "S"; }, 10000));
    EXPECT_TRUE(password->isTextMasked()) << "masked from the first character";
    apptest::xdotool({"type", "--delay", "40", kPassword.substr(1)});
    ASSERT_TRUE(framesUntil([&] { return std::string(password->getText().c_str()) == kPassword; }, 10000));
    EXPECT_TRUE(password->isTextMasked());

    // The account name differs from the signed-in one in letter case only; two different ids.
    typeIn(nubraX, nubra.window("BindAccount/Editbox_uname"), "Tester");
    typeIn(nubraX, nubra.window("BindAccount/Editbox"), "C-1");
    typeIn(nubraX, nubra.window("BindAccount/Editbox2"), "C-2");
    click(nubraX, nubra.window("BindAccount/ButtonText"));
    EXPECT_TRUE(framesUntil([&] { return nubra.text("BindAccount/LabelMulti2") == "输入的companyId不一致"; }, 10000))
        << nubra.text("BindAccount/LabelMulti2");
    frames(10);
    EXPECT_TRUE(recordedSoFar(*session).empty()) << "nothing goes out";
    EXPECT_EQ(boundCompanyId(), "");
    shoot("platform_ids_differ.png");

    // The same id twice: bound, the bound view.
    typeIn(nubraX, nubra.window("BindAccount/Editbox2"), "C-1");
    click(nubraX, nubra.window("BindAccount/ButtonText"));
    ASSERT_TRUE(framesUntil([&] { return boundCompanyId() == "C-1"; }, 15000)) << nubra.text("BindAccount/LabelMulti2");
    frames(5);
    EXPECT_EQ(nubra.text("BindAccount/LabelMulti2"), "绑定成功");
    EXPECT_TRUE(shown("BindAccount2"));
    EXPECT_FALSE(shown("BindAccount"));
    EXPECT_TRUE(shown("ChooseProject"));
    EXPECT_TRUE(shown("BuildingNum"));
    EXPECT_EQ(nubra.text("BindAccount2/Editbox"), "C-1");
    EXPECT_FALSE(enabled("ExportBtn")) << "no search yet";
    shoot("platform_bound.png");

    // The search by the project's number.
    typeIn(nubraX, nubra.window("ChooseProject/Editbox"), "P-001");
    click(nubraX, nubra.window("ChooseProject/ButtonText"));
    // The search runs beside the window: done once the dialog holds no request.
    ASSERT_TRUE(framesUntil(
        [&] { return nubra.text("ChooseProject/LabelMulti2") != "请输入项目名称或者项目编号" && !nubra.requestRunning(); },
        15000));
    EXPECT_EQ(nubra.text("ChooseProject/LabelMulti2"), "查找成功");
    EXPECT_EQ(nubra.projectId, "prj-77");
    EXPECT_TRUE(enabled("ExportBtn"));
    EXPECT_TRUE(enabled("BuildingNum/Editbox"));

    // The upload: one record per panel and storey.
    typeIn(nubraX, nubra.window("BuildingNum/Editbox"), "3#");
    click(nubraX, nubra.window("ExportBtn"));
    ASSERT_TRUE(framesUntil([&] { return nubra.text("LabelMulti") == "导出成功"; }, 20000)) << nubra.text("LabelMulti");
    EXPECT_TRUE(shown("LabelMulti"));
    shoot("platform_uploaded.png");

    ASSERT_TRUE(platform->waitExit(10000));
    const std::vector<std::string> posts = checkedPosts();
    ASSERT_EQ(posts.size(), 3u) << testsupport::joinedLines(posts);
    EXPECT_EQ(posts[0].rfind("/request/pro/Project/getList/ ticket=T%2Bk%2F1 accept=application/json "
                             "type=application/json keyword=P-001 type=''",
                             0),
              0u)
        << posts[0];
    const std::string addSpus = "/request/pro/Project/addSpus/ ticket=T%2Bk%2F1 accept=application/json "
                                "type=application/json project=prj-77 ";
    EXPECT_EQ(posts[1].rfind(addSpus + "records=50 ", 0), 0u) << posts[1];
    EXPECT_EQ(posts[2].rfind(addSpus + "records=2 ", 0), 0u) << posts[2];
    // Storey 1 for every panel, then storey 2; each record stands for one panel.
    EXPECT_NE(posts[1].find(" DB1|1|1-1 "), std::string::npos) << posts[1];
    EXPECT_NE(posts[1].find(" DB1|1|2-2 "), std::string::npos) << posts[1];
    EXPECT_NE(posts[2].find("|1|2-2 "), std::string::npos) << posts[2];
    const std::vector<std::string> exchanges = session->records();
    ASSERT_EQ(exchanges.size(), 3u) << testsupport::joinedLines(exchanges);
    EXPECT_EQ(onlinetest::recordNumber(exchanges[0], "id"), 37);
    EXPECT_EQ(onlinetest::recordNumber(exchanges[1], "id"), 38);
    EXPECT_EQ(onlinetest::recordNumber(exchanges[2], "id"), 38);
    EXPECT_NE(onlinetest::recordField(exchanges[0], "body").find(onlinetest::plainHex("C-1")), std::string::npos);

    // The dialog closed by its title bar's close button.
    ASSERT_NE(nubra.viewWindow(), nullptr);
    CEGUI::Window* titleBar = nubra.viewWindow()->titleBar;
    ASSERT_NE(titleBar, nullptr);
    ASSERT_TRUE(titleBar->isChild("titlebar_close"));
    click(nubraX, titleBar->getChild("titlebar_close"));
    ASSERT_TRUE(framesUntil([&] { return !nubra.isVisible(); }, 10000));
    frames(10);

    // The export dialog from the ribbon's file page.
    ToolBarManager* ribbon = ToolBarManager::instance();
    ASSERT_NE(ribbon, nullptr);
    CEGUI::Window* filePage = ribbon->findWindow("file");
    ASSERT_NE(filePage, nullptr);
    if (!filePage->isEffectiveVisible())
        for (const auto& [tab, page] : ribbon->tabButtons())
            if (page == filePage)
                click(mainX, tab);
    ASSERT_TRUE(framesUntil([&] { return filePage->isEffectiveVisible(); }, 10000));
    click(mainX, main.mainMenu->control("file/export"));
    ASSERT_TRUE(framesUntil([&] { return main.exportDialog && main.exportDialog->isVisible(); }, 20000))
        << consoleText();
    GUI_Export& dialog = *main.exportDialog;
    const std::string dialogX = dialogWindow(dialog);
    ASSERT_FALSE(dialogX.empty());
    frames(20);

    // The slab page with the floor's row ticked; its machine button into a scripted folder.
    click(dialogX, dialog.kindButtons[0]);
    ASSERT_TRUE(framesUntil([&] { return dialog.selectedKind() == 0; }, 10000));
    ASSERT_FALSE(dialog.floorRows.empty());
    auto* row = static_cast<CEGUI::ToggleButton*>(dialog.floorRows[0].checkBox);
    if (!row->isSelected())
        click(dialogX, row);
    ASSERT_TRUE(framesUntil([&] { return row->isSelected(); }, 10000));
    ASSERT_EQ(dialog.selectedFloors().size(), 1u);
    shoot("platform_export_dialog.png");
    const fs::path folder = start.path() / "加工";
    fs::create_directories(folder);
    files.answers = {std::vector<std::string>{folder.string()}};
    size_t from = console.entries().size();
    click(dialogX, dialog.child("plate_frame/exportCAM"));
    ASSERT_TRUE(framesUntil(
        [&] { return consoleLineFrom(from, {"Excel已导出", "请确保Excel", "已取消导出"}) && !system->busy.load(); },
        120000))
        << consoleText();
    EXPECT_TRUE(consoleHas("Excel已导出，位于" + folder.generic_string() + "/目录下")) << consoleText();
    EXPECT_TRUE(boxes.asked.empty());
    const fs::path book = folder / "示范工程_10.xls";
    ASSERT_TRUE(fs::exists(book));
    std::string dump;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       (testsupport::dataDir() / "xl" / "dump_xls.py").string(), book.string()},
                                      &dump),
              0)
        << dump;
    for (const char* line : {"sheet 弯箍机", "sheet 调直机", "sheet 桁架机", "cell A1 s:示范工程项目钢筋任务表"})
        EXPECT_NE(dump.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << dump.substr(0, 3000);
    EXPECT_NE(dump.find(" s:DB1\n"), std::string::npos) << dump.substr(0, 3000);
    EXPECT_FALSE(fs::exists(folder / "pdf")) << "nothing goes into a drawing folder: none is made";

    // The web page: a project name typed, the upload answered Yes. The identifier the server
    // returns is kept in the request the button built.
    ASSERT_NO_FATAL_FAILURE(startOnlineStub({"--reply-for", "39=" + replyHex("wm-4711")}, 1));
    std::string webModelId;
    auto upload = dialog.entries.upload;
    ASSERT_TRUE(upload);
    dialog.entries.upload = [&](BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm) {
        const int result = upload(building, parm);
        webModelId = parm->webModelId;
        return result;
    };
    click(dialogX, dialog.kindButtons[6]);
    ASSERT_TRUE(framesUntil([&] { return dialog.selectedKind() == 6 && dialog.pages[6]->isEffectiveVisible(); }, 10000));
    typeIn(dialogX, dialog.child("webBim/mProjectName"), "Demo-1");
    boxes.answers = {os::MessageBoxAnswer::Yes};
    from = console.entries().size();
    click(dialogX, dialog.child("webBim/mExportWebBim"));
    ASSERT_TRUE(framesUntil([&] { return consoleLineFrom(from, {"WebBim 数据"}); }, 60000)) << consoleText();
    EXPECT_TRUE(consoleHas("WebBim 数据创建成功，可以通过扫描二维码访问。")) << consoleText();
    ASSERT_FALSE(boxes.asked.empty());
    EXPECT_EQ(boxes.asked.back().text, "需要要保存项目后才能上传，是否继续？");
    EXPECT_EQ(boxes.asked.back().caption, "确认");
    EXPECT_EQ(webModelId, "wm-4711");
    const std::vector<std::string> sent = session->records();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(onlinetest::recordNumber(sent[0], "id"), 39);
    EXPECT_NE(sent[0].find("\"deciphered\": true"), std::string::npos);
    EXPECT_NE(onlinetest::recordField(sent[0], "body").find(onlinetest::plainHex("Demo-1")), std::string::npos);
    // Saved with the uploaded mark; the page shows the web model's QR code.
    EXPECT_NE(ObjectManager::getSingleton().projectId & kUploadedMark, 0u);
    EXPECT_TRUE(consoleHas("保存成功")) << consoleText();
    EXPECT_EQ(ObjectManager::getSingleton().exportAuxText, "下料,浇筑,运输,工地堆料,吊装完成,监理,验收");
    EXPECT_NE(onlinetest::recordField(sent[0], "body").find(onlinetest::plainHex(kProductionStatusList)),
              std::string::npos);
    frames(10);
    EXPECT_GT(dialog.qrModules, 0);
    EXPECT_TRUE(dialog.child("webBim/mRQImage_background")->isEffectiveVisible());
    // The preview beside the code: the model drawn from above off-screen, read back from its
    // texture and opened by Pillow: 170 x 170 with the model's ink on the white background.
    ASSERT_NE(dialog.previewTexture, nullptr);
    EXPECT_EQ(dialog.child("webBim/mRQImage_background/mPreviewImage")->getProperty("Image"), "GUI_Export_previewimg");
    std::vector<uint8_t> rgba;
    int previewW = 0, previewH = 0;
    ASSERT_TRUE(dialog.readPreviewPixels(rgba, previewW, previewH));
    VORN::Image preview;
    preview.loadDynamicImage(rgba.data(), uint32_t(previewW), uint32_t(previewH), VORN::PF_BYTE_RGBA);
    const fs::path previewFile = previous / "platform_web_preview.png";
    preview.save(previewFile.string());
    const std::string inkScript = "import sys\n"
                                  "from PIL import Image\n"
                                  "im = Image.open(sys.argv[1]).convert('RGB')\n"
                                  "px = list(im.getdata())\n"
                                  "white = sum(1 for p in px if min(p) > 240)\n"
                                  "print(im.size[0], im.size[1], len(px) - white, white)\n";
    std::string ink;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", inkScript, previewFile.string()}, &ink), 0)
        << ink;
    int inkW = 0, inkH = 0, inked = 0, white = 0;
    ASSERT_EQ(std::sscanf(ink.c_str(), "%d %d %d %d", &inkW, &inkH, &inked, &white), 4) << ink;
    EXPECT_EQ(inkW, 170);
    EXPECT_EQ(inkH, 170);
    EXPECT_GT(inked, 200) << ink;
    EXPECT_GT(white, 170 * 170 / 4) << "the background is white: " << ink;
    // The saved panel holds the code, which decodes to the web address, and the preview's ink.
    const fs::path panelFile = previous / "platform_web_panel.jpg";
    ASSERT_TRUE(dialog.saveQrPicture(panelFile.string()));
    std::string decoded;
    ASSERT_EQ(testsupport::runProgram({"zbarimg", "--raw", "-q", panelFile.string()}, &decoded), 0);
    EXPECT_EQ(decoded.substr(0, decoded.find_last_not_of("\r\n") + 1),
              GUI_Export::qrText(ObjectManager::getSingleton().webViewLink()));
    {
        CEGUI::Window* panel = dialog.child("webBim/mRQImage_background");
        CEGUI::Window* image = dialog.child("webBim/mRQImage_background/mPreviewImage");
        const CEGUI::Sizef size = panel->getPixelSize();
        const int left = int(CEGUI::CoordConverter::asAbsolute(image->getXPosition(), size.d_width));
        const int top = int(CEGUI::CoordConverter::asAbsolute(image->getYPosition(), size.d_height));
        const int side = int(CEGUI::CoordConverter::asAbsolute(image->getWidth(), size.d_width));
        const std::string regionScript = "import sys\n"
                                         "from PIL import Image\n"
                                         "im = Image.open(sys.argv[1]).convert('RGB')\n"
                                         "l, t, s = (int(a) for a in sys.argv[2:5])\n"
                                         "px = list(im.crop((l, t, l + s, t + s)).getdata())\n"
                                         "print(sum(1 for p in px if min(p) < 200))\n";
        std::string inkedText;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", regionScript, panelFile.string(),
                                           std::to_string(left), std::to_string(top), std::to_string(side)},
                                          &inkedText),
                  0)
            << inkedText;
        EXPECT_GT(std::atoi(inkedText.c_str()), 400) << "the preview's model in the saved panel: " << inkedText;
    }
    shoot("platform_web_uploaded.png");
}

// A platform that holds its answer: the search runs beside the window, which keeps taking typed
// keys; the cancel button lets the search go at once and the post's connection is closed; a second
// search whose answer the platform then gives shows its project.
TEST_F(PlatformWindowTest, AHeldSearchLeavesTheWindowAnsweringAndTheCancelEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(openProject());
    GUI_ExportNUBRA& nubra = *GUI_Main::getSingleton().exportNubra;
    setBoundCompanyId("C-1");
    // A post the platform holds ends at the total limit at the latest.
    httpLimits().totalTimeoutSeconds = 20;
    ASSERT_NO_FATAL_FAILURE(startOnlineStub({"--reply-for", "38=" + replyHex("T-9")}, 2));
    const fs::path release = start.path() / "platform-answers";
    platform = std::make_unique<StubProcess>("platform_stub.py",
                                             std::vector<std::string>{"--requests", "2", "--hold", release.string()});
    ASSERT_TRUE(platform->started());
    globalSettings[kPlatformAddressKey] = "http://127.0.0.1:" + platform->port();
    const auto shown = [&](const char* path) { return nubra.window(path) && nubra.window(path)->isEffectiveVisible(); };
    const auto enabled = [&](const char* path) {
        return nubra.window(path) && !nubra.window(path)->isEffectiveDisabled();
    };
    // How many of the platform's records have the method.
    const auto posts = [&](const std::string& method) {
        size_t n = 0;
        for (const std::string& line : recordedSoFar(*platform))
            n += onlinetest::recordField(line, "method") == method ? 1 : 0;
        return n;
    };

    typeLine("ExportNubra");
    ASSERT_TRUE(framesUntil([&] { return nubra.isVisible(); }, 10000)) << consoleText();
    const std::string nubraX = dialogWindow(nubra);
    ASSERT_FALSE(nubraX.empty());
    frames(10);
    ASSERT_TRUE(shown("ChooseProject"));
    typeIn(nubraX, nubra.window("ChooseProject/Editbox"), "P-001");
    click(nubraX, nubra.window("ChooseProject/ButtonText"));
    ASSERT_TRUE(framesUntil([&] { return posts("POST") == 1; }, 15000)) << nubra.text("ChooseProject/LabelMulti2");

    // Held by the platform: the dialog says so, with its bar and its cancel button, and takes
    // no second search.
    EXPECT_EQ(nubra.text("ChooseProject/LabelMulti2"), "正在查找项目……");
    EXPECT_TRUE(shown("Progress"));
    EXPECT_TRUE(shown("CancelBtn"));
    EXPECT_FALSE(enabled("ChooseProject/ButtonText"));
    // The window answers meanwhile: keys typed into the project box arrive while the post is held.
    typeIn(nubraX, nubra.window("ChooseProject/Editbox"), "P-0012");
    EXPECT_EQ(posts("POST"), 1u);
    EXPECT_EQ(posts("GONE"), 0u);
    EXPECT_EQ(nubra.text("ChooseProject/LabelMulti2"), "正在查找项目……") << "still held";
    shoot("platform_held.png");

    // The cancel: the search goes at once, the buttons come back, the post's connection closes.
    click(nubraX, nubra.window("CancelBtn"));
    ASSERT_TRUE(framesUntil([&] { return nubra.text("ChooseProject/LabelMulti2") == "已取消"; }, 10000))
        << nubra.text("ChooseProject/LabelMulti2");
    EXPECT_TRUE(enabled("ChooseProject/ButtonText"));
    EXPECT_FALSE(shown("Progress"));
    EXPECT_FALSE(shown("CancelBtn"));
    EXPECT_TRUE(framesUntil([&] { return posts("GONE") == 1; }, 15000)) << "the held post ends with the cancel";
    EXPECT_FALSE(enabled("ExportBtn"));
    EXPECT_EQ(nubra.projectId, "");

    // A second search, answered by the platform once it is held: its reply is shown.
    typeIn(nubraX, nubra.window("ChooseProject/Editbox"), "P-001");
    click(nubraX, nubra.window("ChooseProject/ButtonText"));
    ASSERT_TRUE(framesUntil([&] { return posts("POST") == 2; }, 15000)) << nubra.text("ChooseProject/LabelMulti2");
    EXPECT_EQ(nubra.text("ChooseProject/LabelMulti2"), "正在查找项目……");
    testsupport::writeFileBytes(release, "go");
    ASSERT_TRUE(framesUntil([&] { return nubra.text("ChooseProject/LabelMulti2") == "查找成功"; }, 15000))
        << nubra.text("ChooseProject/LabelMulti2");
    EXPECT_EQ(nubra.projectId, "prj-77");
    EXPECT_TRUE(enabled("ExportBtn"));
    EXPECT_TRUE(enabled("ChooseProject/ButtonText"));
    EXPECT_FALSE(shown("CancelBtn"));
    ASSERT_TRUE(platform->waitExit(10000));
    const std::vector<std::string> exchanges = session->records();
    EXPECT_EQ(exchanges.size(), 2u) << testsupport::joinedLines(exchanges);
}

}  // namespace
}  // namespace zel
