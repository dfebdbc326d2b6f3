// The beam name labels of a recognised floor in the running program under a virtual X server: a
// project written here (one floor in the recognition phase, a recognised beam without a setting
// along the plan's X axis and an unnamed column below it, the beam settings KL2 and KL10, a stored
// top view over the origin) opens with the beam's label "无设置" on red and the column's "未命名" on
// green (read by Tesseract when it has chi_sim); a double click on the label, the old text erased
// and "kl" typed open the option list with KL2 above KL10, Down and Return take KL2 (the red goes,
// its size and bars show below, the saved beam names KL2) and Ctrl+Z gives the beam back without a
// setting (the text label keeps the last notation it showed, as labels of a missing setting do).
// After each step Ctrl+S saves the project and a child process reads the copy. The screenshots
// notation_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/ProgramProject.h"
#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/WindowProjectFixtures.h"
#include "../../app/gui/WindowSearch.h"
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

// The box of the pixels of the area whose colour passes the test.
template <class ColourTest>
RedBox pixelBox(const apptest::Picture& p, int x0, int y0, int width, int height, ColourTest test)
{
    RedBox box;
    for (int y = std::max(y0, 0); y < std::min(y0 + height, p.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + width, p.width); ++x)
            if (test(p.at(x, y))) {
                ++box.count;
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
    return box;
}

RedBox redPixels(const apptest::Picture& p, int x0, int y0, int width, int height)
{
    return pixelBox(p, x0, y0, width, height, [](const unsigned char* px) {
        return px[0] > 165 && px[0] < 215 && px[1] > 40 && px[1] < 100 && px[2] > 40 && px[2] < 100;
    });
}

// The dull green behind the name of a prefabricated column, over the grey of the view.
RedBox columnLabelPixels(const apptest::Picture& p, int x0, int y0, int width, int height)
{
    return pixelBox(p, x0, y0, width, height, [](const unsigned char* px) {
        return px[0] > 120 && px[0] < 152 && px[1] > 150 && px[1] < 176 && px[2] > 120 && px[2] < 152;
    });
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

// The light grey of the open option list under a label: its box in the band below the label.
RedBox optionListPixels(const apptest::Picture& p, const RedBox& label)
{
    return pixelBox(p, label.left - 200, label.bottom + 1, label.right - label.left + 260, 160,
                    [](const unsigned char* px) {
                        return px[0] > 215 && px[0] < 242 && px[1] > 215 && px[1] < 242 && px[2] > 215 && px[2] < 242;
                    });
}

bool tesseractReads(const char* language)
{
    return fs::exists("/usr/bin/tesseract") &&
           fs::exists(std::string("/usr/share/tesseract-ocr/5/tessdata/") + language + ".traineddata");
}

// What Tesseract reads in a box of a screenshot (grey, four times enlarged), without blanks.
std::string readBox(const std::string& shot, const RedBox& b, int margin, const char* language, const char* psm)
{
    const fs::path crop = fs::current_path() / (shot + ".crop.png");
    const std::string geometry = std::to_string(b.right - b.left + 1 + 2 * margin) + "x" +
                                 std::to_string(b.bottom - b.top + 1 + 2 * margin) + "+" +
                                 std::to_string(std::max(b.left - margin, 0)) + "+" +
                                 std::to_string(std::max(b.top - margin, 0));
    testsupport::runProgram({"/usr/bin/convert", (fs::current_path() / shot).string(), "-crop", geometry, "+repage",
                             "-scale", "400%", "-colorspace", "Gray", crop.string()});
    std::string out;
    testsupport::runProgram({"/usr/bin/tesseract", crop.string(), "stdout", "-l", language, "--psm", psm}, &out);
    return testsupport::withoutBlanks(out);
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
            // A prefabricated column without a name below the beam.
            auto column = floor->search->createResult(zel::kResultColumn);
            for (auto [x, z] : {std::pair{-0.25f, 0.8f}, {0.25f, 0.8f}, {0.25f, 1.3f}, {-0.25f, 1.3f}})
                column->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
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
    // The column's label below the beam names it as unnamed on green.
    const RedBox column = columnLabelPixels(apptest::shoot("notation_opened.png"), missing.left - 400,
                                            missing.bottom + 20, 400 + missing.right - missing.left, 300);
    EXPECT_GT(column.count, 50) << "no column label below the beam";
    if (tesseractReads("chi_sim")) {
        EXPECT_NE(readBox("notation_opened.png", missing, 4, "chi_sim", "7").find("无设置"), std::string::npos);
        if (column.count > 50) {
            EXPECT_NE(readBox("notation_opened.png", column, 4, "chi_sim", "7").find("未命名"), std::string::npos);
        }
    }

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
    // The option list opens below the label with the settings in natural order.
    const RedBox list = optionListPixels(apptest::shoot("notation_typed.png"), missing);
    EXPECT_GT(list.count, 200) << "no option list below the label";
    if (list.count > 200 && tesseractReads("eng")) {
        std::string read = readBox("notation_typed.png", list, 2, "eng", "6");
        std::replace(read.begin(), read.end(), 'O', '0');
        const size_t kl2 = read.find("KL2"), kl10 = read.find("KL10");
        EXPECT_TRUE(kl2 != std::string::npos && kl10 != std::string::npos && kl2 < kl10) << read;
    }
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
