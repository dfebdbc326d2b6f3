// The beam name labels of a recognised floor in the running program under a virtual X server: a
// project written here (one floor in the recognition phase, a recognised beam without a setting
// along the plan's X axis, the beam settings KL2 and KL10, a stored top view over the origin)
// opens with the beam's label "无设置" on red; a double click on the label, the old text erased and
// "kl" typed offer the settings, Down and Return take KL2 (the red goes, its size and bars show
// below, the saved beam names KL2) and Ctrl+Z gives the beam back without a setting (the text
// label keeps the last notation it showed, as labels of a missing setting do). After each step Ctrl+S saves the project and a child process reads
// the copy. The screenshots notation_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../app/AppProcess.h"
#include "../app_gui/ProgramProject.h"
#include "../app_gui/ScreenPicture.h"
#include "../app_gui/WindowProjectFixtures.h"
#include "../app_gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace {

namespace fs = std::filesystem;

// The setting names of the saved project's recognised beams, read in a child process (the
// graphics system and the object manager are singletons); "-" for a beam without one.
std::vector<std::string> savedBeamSettings(const fs::path& project, const fs::path& start)
{
    const fs::path listing = project.string() + ".txt";
    const pid_t child = fork();
    if (child == 0) {
        zel::setStartupFolderForTesting(start.string());
        zel::setCurrentUserName("");
        zel::GraphicsSystem graphics;
        graphics.createProjectServices();
        if (!graphics.loadProject(project.string(), zel::ProjectLoadMode{}))
            _exit(2);
        std::ofstream out(listing);
        for (const auto& object : zel::ObjectManager::getSingleton().currentBuilding().floors) {
            auto* floor = dynamic_cast<zel::FloorLayer*>(object.get());
            if (!floor || !floor->search)
                continue;
            for (const auto& result : floor->search->list(zel::BPCSearch::listOfKind(zel::kResultBeam)))
                if (result)
                    out << (result->getBeamSettingName().empty() ? "-" : result->getBeamSettingName()) << '\n';
        }
        out.close();
        _exit(out ? 0 : 3);
    }
    apptest::Child reader;
    reader.pid = child;
    std::vector<std::string> names;
    if (apptest::waitChild(reader, 60000) != 0)
        return names;
    std::istringstream in(testsupport::readFileBytes(listing));
    for (std::string name; in >> name;)
        names.push_back(name);
    return names;
}

// The box of the pixels inside the area in the dull red that a label whose setting is missing
// has behind its text (the bar notation under a named beam is written in pure red).
struct RedBox {
    int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int centreX() const { return (left + right) / 2; }
    int centreY() const { return (top + bottom) / 2; }
};

RedBox redPixels(const apptest::Picture& p, int x0, int y0, int width, int height)
{
    RedBox box;
    for (int y = std::max(y0, 0); y < std::min(y0 + height, p.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + width, p.width); ++x) {
            const unsigned char* px = p.at(x, y);
            if (px[0] > 165 && px[0] < 215 && px[1] > 40 && px[1] < 100 && px[2] > 40 && px[2] < 100) {
                ++box.count;
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
        }
    return box;
}

// Pixels of label text in the band below a name label (the size and bar notation of its setting):
// pure red, or the blue and cyan shades the texts take; the grey view and the olive outline are
// not counted.
int notationPixels(const apptest::Picture& p, const RedBox& label)
{
    int n = 0;
    for (int y = label.bottom + 3; y < std::min(label.bottom + 100, p.height); ++y)
        for (int x = std::max(label.left - 200, 0); x < std::min(label.right + 10, p.width); ++x) {
            const unsigned char* px = p.at(x, y);
            n += (px[0] > 220 && px[1] < 60 && px[2] < 60) || (px[2] > 170 && px[0] < 120);
        }
    return n;
}

class NotationLabelsProgram : public apptest::ProgramProjectTest {
protected:
    bool writeProject(const fs::path& file)
    {
        return ProgramProjectTest::writeProject(file, [](zel::GraphicsSystem& graphics, zel::ObjectManager& m) {
            for (const char* name : {"KL10", "KL2"}) {
                auto setting = zel::getOrCreateBeam2DData(name);
                setting->width = 0.25f;
                setting->height = 0.5f;
            }
            std::shared_ptr<zel::FloorLayer> floor = m.currentBuilding().addFloor(1);
            floor->storeyHeight = 3.0f;
            floor->search = std::make_shared<zel::BPCSearch>(floor.get());
            auto beam = floor->search->createResult(zel::kResultBeam);
            for (auto [x, z] : {std::pair{-1.5f, -0.125f}, {1.5f, -0.125f}, {1.5f, 0.125f}, {-1.5f, 0.125f}})
                beam->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
            graphics.workPhase = 1;
            m.savedView = apptest::storedTopView(0.0f, 0.0f);
        });
    }

    void startWithProject()
    {
        ASSERT_TRUE(writeProject(project));
        ProgramProjectTest::startWithProject(project);
    }

    // The red label background in the view (the window less its ribbon and console bands), or
    // within a label's box when one is given.
    RedBox redIn(const std::string& shot, const RedBox* label) const
    {
        const apptest::Picture p = apptest::shoot(shot);
        if (label)
            return redPixels(p, label->left - 4, label->top - 4, label->right - label->left + 9,
                             label->bottom - label->top + 9);
        return redPixels(p, g.at("X"), g.at("Y") + 120, g.at("WIDTH"), g.at("HEIGHT") - 240);
    }

    // The red of a missing setting, present or gone, once the view has stood still.
    RedBox waitForRed(const std::string& shot, bool present, const RedBox* label = nullptr)
    {
        RedBox box;
        apptest::waitUntil(
            [&] {
                apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 10000);
                box = redIn(shot, label);
                return present ? box.count > 50 : box.count < 10;
            },
            30000, 500);
        return box;
    }

    std::vector<std::string> saveAndRead(const std::string& step)
    {
        const auto written = fs::last_write_time(project);
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
        EXPECT_TRUE(apptest::waitUntil([&] { return fs::last_write_time(project) != written; }, 30000))
            << step << "\n" << output();
        const fs::path copy = start.path() / (step + ".kvtx");
        fs::copy_file(project, copy, fs::copy_options::overwrite_existing);
        return savedBeamSettings(copy, start.path());
    }

    fs::path project = start.path() / "notation.kvtx";
};

TEST_F(NotationLabelsProgram, ALabelClickedAndTypedTakesABeamSettingAndCtrlZGivesItBack)
{
    startWithProject();
    if (HasFatalFailure())
        return;
    const RedBox missing = waitForRed("notation_opened.png", true);
    ASSERT_GT(missing.count, 50) << "no red label of a missing setting in the view\n" << output();

    // A double click on the label starts editing it; typed text offers the matching settings.
    apptest::xdotool({"mousemove", "--sync", std::to_string(missing.centreX()), std::to_string(missing.centreY())});
    apptest::xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 10000);
    // The caret stands where the click was: to the end, and the old text goes.
    for (const char* key : {"Right", "BackSpace"})
        for (int i = 0; i < 6; ++i)
            apptest::xdotool({"key", key});
    apptest::xdotool({"type", "--delay", "120", "kl"});
    apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 10000);
    apptest::shoot("notation_typed.png");
    apptest::xdotool({"key", "Down"});
    apptest::xdotool({"key", "Return"});
    const RedBox picked = waitForRed("notation_picked.png", false, &missing);
    EXPECT_LT(picked.count, 10) << output();
    EXPECT_GT(notationPixels(apptest::shoot("notation_picked.png"), missing), 100);  // KL2's size and bars
    EXPECT_EQ(saveAndRead("picked"), std::vector<std::string>{"KL2"}) << output();

    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    const RedBox undone = waitForRed("notation_undone.png", true, &missing);
    EXPECT_GT(undone.count, 50) << output();
    EXPECT_EQ(saveAndRead("undone"), std::vector<std::string>{"-"}) << output();
}

}  // namespace
