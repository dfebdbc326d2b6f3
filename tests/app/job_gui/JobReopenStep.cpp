// The job's project opened by a fresh process of this program: the child half of the whole
// job's reopen, run by WholeJobWindow with the saved project and a file for its findings; and the
// program closed by its title bar's close button and started again, the project opened from its
// start page.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "../AppProcess.h"
#include "FreshProcess.h"
#include "HeadlessProjectFixture.h"
#include "ModelDump.h"
#include "WholeJobWindow.h"
#include "app/CloseRequest.h"
#include "app/ShortcutRouting.h"
#include "model/UndoStack.h"

namespace jobtest {

namespace {

using JobInFreshProcess = testsupport::HeadlessProjectTest;

// Opens the first file as the program does (a few frames after the open) and writes the model
// it finds into the second. The third names the start folder of the installation that saved
// it, whose envelope keys the program started again reads, as the same installation does. A
// fourth, when given, takes the model's field-by-field dump with its running ids in walk order.
TEST_F(JobInFreshProcess, OpensTheSavedJob)
{
    const std::vector<std::string> files = testsupport::reopenedFiles();
    if (files.size() != 3 && files.size() != 4)
        GTEST_SKIP() << "run by WholeJobWindow";
    std::string problem;
    setEnvelopeKeysForTesting(loadEnvelopeKeys(files[2], &problem));
    ASSERT_EQ(problem, "");
    const bool opened = system->loadProject(files[0], kProjectOpen);
    std::string said;
    for (const ConsoleEntry& entry : console.entries())
        said += entry.text + "\n";
    ASSERT_TRUE(opened) << "failure " << int(system->lastLoadFailure()) << "\n" << said;
    for (int frame = 0; frame < 3; ++frame)
        system->update(1.0f / 30);
    // The bars and parts the open asked for, built before the model is written.
    for (int frame = 0; frame < 3000 && ObjectManager::getSingleton().busy; ++frame)
        system->update(1.0f / 30);
    testsupport::writeFileBytes(files[1], describedModel() + describedDrawings());
    if (files.size() == 4)
        testsupport::writeFileBytes(files[3], testsupport::modelDump(testsupport::DumpIds::IdsInWalkOrder));
}

}  // namespace

}  // namespace jobtest

namespace jobtest {

namespace {

// The saved description against one read back, with the lines round the first difference.
void expectSameModel(const std::string& described, const std::string& reopened, const std::string& by)
{
    size_t at = 0;
    while (at < described.size() && at < reopened.size() && described[at] == reopened[at])
        ++at;
    const size_t from = described.rfind('\n', at) == std::string::npos ? 0 : described.rfind('\n', at);
    const size_t back = from > 600 ? from - 600 : 0;
    EXPECT_TRUE(reopened == described) << "saved:\n"
                                       << described.substr(back, 1200) << "\n" << by << ":\n"
                                       << reopened.substr(back, 1200);
}

// The ids of the mapped windows whose name holds `name`, one a line.
std::vector<std::string> windowsNamed(const std::string& name)
{
    std::vector<std::string> ids;
    std::istringstream out(apptest::capture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", name}));
    for (std::string line; std::getline(out, line);)
        if (!line.empty())
            ids.push_back(line);
    return ids;
}

}  // namespace

void WholeJobWindow::closeByTheTitleBarAndOpenInTheProgramStartedAgain(const fs::path& saved,
                                                                       const std::string& described,
                                                                       const std::string& dumped)
{
    // The program's own close of its main window (Application.cpp): with unsaved changes it asks
    // whether to save, and ends once the answer allows. This window stays for the job's later
    // steps; the program started again below takes its place.
    int closes = 0;
    bool ends = false;
    size_t questions = 0;
    window->setHandlers({[this](ShortcutAction action) { routeShortcut(*system, action); },
                         [&] {
                             ++closes;
                             UndoStack* undo = UndoStack::getSingletonPtr();
                             ends = confirmCloseMainWindow(
                                 undo && undo->hasUnsavedChanges(),
                                 [&] {
                                     ++questions;
                                     return CloseAnswer::Cancel;
                                 },
                                 [this] { return system->saveProject(); });
                             return false;
                         },
                         [] {
                             GUI_Main* m = GUI_Main::getSingletonPtr();
                             return m && m->isVisible();
                         }});
    const std::map<std::string, int> place = geometryOf(mainX);

    // A window manager for the close: its title bar's close button, at the right end of the frame's
    // top strip, from the window's place and the frame round it (xwininfo, _NET_FRAME_EXTENTS).
    {
        ASSERT_TRUE(fs::exists("/usr/bin/openbox")) << "scripts/install-deps installs openbox";
        testsupport::TempDir wmFolder;
        apptest::Child wm = apptest::startChild({"/usr/bin/openbox", "--sm-disable"}, wmFolder.path(), {},
                                                wmFolder.path() / "openbox.txt");
        int left = 0, right = 0, top = 0, bottom = 0;
        const bool framed = framesUntil(
            [&] {
                const std::string extents = apptest::capture({"/usr/bin/xprop", "-id", mainX, "_NET_FRAME_EXTENTS"});
                const size_t eq = extents.find('=');
                return eq != std::string::npos &&
                       std::sscanf(extents.c_str() + eq, "= %d, %d, %d, %d", &left, &right, &top, &bottom) == 4 &&
                       top > 8;
            },
            30000);
        if (framed) {
            const std::string info = apptest::capture({"/usr/bin/xwininfo", "-id", mainX});
            const auto value = [&](const char* key) {
                const size_t at = info.find(key);
                return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(key));
            };
            const int x = value("Absolute upper-left X:"), y = value("Absolute upper-left Y:"), width = value("Width:");
            apptest::xdotool({"mousemove", "--sync", std::to_string(x + width + right - 8), std::to_string(y - top / 2)});
            apptest::xdotool({"click", "1"});
            EXPECT_TRUE(framesUntil([&] { return closes > 0; }, 20000)) << "the close button did not reach the program";
        }
        ::kill(wm.pid, SIGTERM);
        apptest::waitChild(wm, 10000);
        apptest::killChild(wm);
        ASSERT_TRUE(framed) << testsupport::readFileBytes(wmFolder.path() / "openbox.txt");
    }
    // The window back where it stood without the window manager, for the later steps.
    window->setHandlers({[this](ShortcutAction action) { routeShortcut(*system, action); }, nullptr, [] {
                             GUI_Main* m = GUI_Main::getSingletonPtr();
                             return m && m->isVisible();
                         }});
    ASSERT_TRUE(framesUntil([&] {
        const std::map<std::string, int> now = geometryOf(mainX);
        if (now.at("X") == place.at("X") && now.at("Y") == place.at("Y") && now.at("WIDTH") == place.at("WIDTH") &&
            now.at("HEIGHT") == place.at("HEIGHT"))
            return true;
        apptest::xdotool({"windowmove", mainX, std::to_string(place.at("X")), std::to_string(place.at("Y"))});
        apptest::xdotool({"windowsize", mainX, std::to_string(place.at("WIDTH")), std::to_string(place.at("HEIGHT"))});
        return false;
    }, 30000));
    frames(10);
    // Saved just before: the program ends without a question.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(ends);
    EXPECT_EQ(questions, 0u);

    // The program started again as an installation starts it, in the same start folder (whose
    // keys open the file), on its start page: Ctrl+O, the path typed into the desktop's open
    // dialog; then Ctrl+Alt+S saves the model it opened under another name, typed into the save
    // dialog. A fresh process of this test describes that file as the saved model was described.
    const fs::path out = start.path() / "kvta-started-again.txt";
    const fs::path resaved = start.path() / "job_started_again.kvtx";
    apptest::Child kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(), {"KVTA_CONSOLE_ECHO=1"}, out);
    struct Ended {
        apptest::Child& child;
        ~Ended() { apptest::killChild(child); }
    } ended{kvta};
    // The waits below bound a hang only: on a loaded machine of two cores the program started
    // again takes minutes where it takes seconds alone.
    constexpr int kHang = 300000;
    const std::string kvtaX = apptest::findWindow(apptest::kNewProjectTitle, kHang);
    ASSERT_FALSE(kvtaX.empty()) << testsupport::readFileBytes(out);
    ASSERT_NE(kvtaX, mainX);
    ASSERT_TRUE(apptest::waitForEcho(out, "console", "程序已启动", 1, kHang)) << testsupport::readFileBytes(out);
    // The dialog by the title the program gives it ("打开项目", "保存项目"): another zenity window on
    // the display is not the one to answer.
    const auto keysWithDialog = [&](const std::string& keys, os::FileDialogRequest::Kind kind, const char* title,
                                    const fs::path& path) {
        apptest::xdotool({"windowraise", kvtaX});
        ASSERT_TRUE(apptest::focusWindow(kvtaX));
        os::FileDialogRequest request;
        request.kind = kind;
        request.title = title;
        bool shown = false;
        // The key waits in the program's queue while it is still busy, and on a loaded machine
        // its dialog may come later than the typist's own bound: the dialog is waited for here
        // as long as the program's other states are, then answered.
        std::thread typist([&] {
            apptest::waitUntil([&] { return !apptest::zenityWindow(title).empty(); }, kHang, 200);
            shown = apptest::TypedFileDialogs::typeInto(request, std::vector<std::string>{path.string()});
        });
        apptest::xdotool({"key", "--clearmodifiers", keys});
        typist.join();
        if (!shown) {
            std::string shownDialogs;
            for (const auto& [id, name] : apptest::zenityWindows())
                shownDialogs += " \"" + name + "\"";
            FAIL() << keys << " showed no file dialog titled " << title << " (zenity windows shown:" << shownDialogs
                   << "; the keyboard with " << apptest::capture({"/usr/bin/xdotool", "getwindowfocus"}) << ")\n"
                   << testsupport::readFileBytes(out);
        }
    };
    // Another window of the name than this one's: the program's, with the project open.
    const auto programWindowNamed = [&](const std::string& name, int timeoutMs) {
        return apptest::waitUntil(
            [&] {
                for (const std::string& id : windowsNamed(name))
                    if (id != mainX)
                        return true;
                return false;
            },
            timeoutMs, 200);
    };
    // The program's titled windows, for a failure's message.
    const auto programWindows = [&] {
        std::string names;
        for (const std::string& id : windowsNamed("KVTA-"))
            if (id != mainX)
                names += apptest::capture({"/usr/bin/xdotool", "getwindowname", id});
        return names;
    };
    ASSERT_NO_FATAL_FAILURE(keysWithDialog("ctrl+o", os::FileDialogRequest::Kind::Open, "打开项目", saved));
    ASSERT_TRUE(programWindowNamed("KVTA-" + saved.filename().string(), kHang)) << testsupport::readFileBytes(out);
    // Its check after the open has run and its window stands still: the model is built.
    ASSERT_TRUE(apptest::waitForEcho(out, "console", "重叠", 1, kHang)) << testsupport::readFileBytes(out);
    const std::map<std::string, int> g = apptest::windowGeometry(kvtaX);
    ASSERT_TRUE(apptest::waitForStillArea(g.at("X"), g.at("Y"), g.at("WIDTH"), g.at("HEIGHT") - 80, kHang));
    // The save's own verdict on the console (the program titles its window before it says so),
    // then the title and the file: the name the dialog gave back is the one typed.
    // (Whole lines: an autosave says "自动保存成功!".)
    const auto linesSaid = [&](std::initializer_list<const char*> texts) {
        size_t n = 0;
        for (const std::string& line : apptest::echoedLines(out, "console"))
            for (const char* text : texts)
                n += line == text;
        return n;
    };
    const auto saves = [&] { return linesSaid({"保存成功!"}); };
    const auto failures = [&] { return linesSaid({"保存失败!", "请求服务错误,保存失败!"}); };
    const size_t savesBefore = saves(), failuresBefore = failures();
    ASSERT_NO_FATAL_FAILURE(keysWithDialog("ctrl+alt+s", os::FileDialogRequest::Kind::Save, "保存项目", resaved));
    ASSERT_TRUE(apptest::waitUntil([&] { return saves() > savesBefore || failures() > failuresBefore; }, kHang, 200))
        << "the save dialog closed without a save\n" << testsupport::readFileBytes(out);
    ASSERT_EQ(failures(), failuresBefore) << testsupport::readFileBytes(out);
    ASSERT_TRUE(programWindowNamed("KVTA-" + resaved.filename().string(), 60000))
        << "saved, but as " << programWindows() << "\n" << listing(start.path()) << testsupport::readFileBytes(out);
    ASSERT_TRUE(apptest::waitUntil([&] { return fs::exists(resaved) && !archiveOf(resaved).empty(); }, kHang));
    ::kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, kHang), 0) << testsupport::readFileBytes(out);

    const fs::path found = start.path() / "job-started-again-model.txt";
    const fs::path foundDump = start.path() / "job-started-again-dump.txt";
    std::string said;
    ASSERT_TRUE(testsupport::passesInFreshProcess(
        "JobInFreshProcess.OpensTheSavedJob",
        {resaved.string(), found.string(), start.path().string(), foundDump.string()}, &said))
        << said.substr(0, 4000);
    // Field by field: sizes, settings, bars and drawings as the job held them before its save
    // (what an open rightly makes anew shown as an open gives it: the state bits a read clears,
    // the bar groups by what they hold, the beams' placement rounded). The differences, if any,
    // are also written beside the job's pictures.
    const std::string reopenedDump = testsupport::readFileBytes(foundDump);
    testsupport::writeFileBytes(previous / "job_started_again_dump.txt", reopenedDump);
    EXPECT_GT(dumped.size(), 100000u);
    EXPECT_GT(reopenedDump.size(), 100000u);
    const std::string differing = testsupport::firstDifferingLines(dumped, reopenedDump, 200);
    testsupport::writeFileBytes(previous / "job_started_again_dump_differences.txt", differing);
    EXPECT_EQ(differing, "") << "the model read back after the restart differs from the job's:\n"
                             << differing.substr(0, 4000);
    const std::string opened = testsupport::readFileBytes(found);
    EXPECT_GT(opened.size(), 1000u);
    std::cout << "the program started again opened " << saved.filename().string() << " and saved "
              << resaved.filename().string() << " (" << fs::file_size(resaved) << " bytes), described in "
              << std::count(opened.begin(), opened.end(), '\n') << " lines\n";
    expectSameModel(described, opened, "opened by the program started again");
    frames(5);
}

}  // namespace jobtest
