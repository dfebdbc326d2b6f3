// A precast wall's length dimension typed into in the running program under a virtual X server,
// with real keys: a project written here holds a numbered 6 m wall with a window in the model
// phase, seen from a stored front view. The program opens it with Ctrl+O; a click on the wall
// body selects it; the length label "6000" is found in the screenshot (the topmost row of green
// dimension text above the wall, the text nearest the wall's middle), a double click on it starts
// editing, the old text goes by keys and 6300 is typed with Return (the dimension reads whole
// millimetres). Ctrl+S saves the project and a child process reads the wall 300 mm longer from a
// copy; Ctrl+Z restores it and the next save holds 6 m again. The screenshots
// wall_program_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/ProgramProject.h"
#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "wall/Wall_prefab3D.h"

namespace {

namespace fs = std::filesystem;

// The lengths (metres) of the saved project's precast walls, read in a child process (the
// graphics system and the object manager are singletons); empty when the project does not load.
std::vector<double> savedWallLengths(const fs::path& project, const fs::path& start)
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
        for (const auto& floor : zel::ObjectManager::getSingleton().currentBuilding().floors)
            for (const auto& c : floor->getChildren())
                if (auto* wall = dynamic_cast<zel::Wall_prefab3D*>(c.get()); wall && !wall->isRemoved())
                    out << wall->length() << '\n';
        out.close();
        _exit(out ? 0 : 3);
    }
    apptest::Child reader;
    reader.pid = child;
    std::vector<double> lengths;
    if (apptest::waitChild(reader, 60000) != 0)
        return lengths;
    std::istringstream in(testsupport::readFileBytes(listing));
    for (double length = 0; in >> length;)
        lengths.push_back(length);
    return lengths;
}

// A box of screen pixels.
struct Box {
    int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void add(int x, int y)
    {
        ++count;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    int centreX() const { return (left + right) / 2; }
    int centreY() const { return (top + bottom) / 2; }
};

// The blue-grey of a precast wall's face in the view.
bool wallFace(const unsigned char* px)
{
    return std::abs(px[0] - 36) < 12 && std::abs(px[1] - 95) < 12 && std::abs(px[2] - 120) < 12;
}

// The green of dimension texts, also where it is blended into the grey of the view.
bool dimensionText(const unsigned char* px) { return px[1] > 150 && px[0] < 130 && px[2] < 130 && px[1] > px[0] + 60; }

class WallDimensionProgram : public apptest::ProgramProjectTest {
protected:
    bool writeProject()
    {
        return ProgramProjectTest::writeProject(project, [](zel::GraphicsSystem& graphics, zel::ObjectManager& m) {
            graphics.workPhase = 2;
            // The new-project defaults the program starts with (the display word among them).
            m.resetProjectSettings();
            m.workPhase = [] { return 2; };
            std::shared_ptr<zel::FloorLayer> floor = m.currentBuilding().addFloor(1);
            auto wall =
                std::dynamic_pointer_cast<zel::Wall_prefab3D>(zel::makeObjectByType(zel::Wall_prefab3D::kTypeFlag));
            wall->size = {6.0f, 2.9f, 0.2f};
            wall->number = 1;
            wall->addOpening(wall->clampOpening({2, 2, 3, 0.9f, 0}, -1));
            wall->layoutSegments(true);
            floor->addChild(wall);
            if (zel::UndoStack* undo = zel::UndoStack::getSingletonPtr())
                undo->clear();
            // Looking at the wall's front face (+Z), the whole wall and the rows above it.
            zel::SavedView v;
            v.flag = 1;
            v.position = {3.0f, 1.8f, 30.0f};
            v.orthoWidth = 7.8f;
            v.orthoHeight = 5.2f;
            v.nearClip = 0.1f;
            v.farClip = 500.0f;
            v.shownFloor = -1;
            v.orbitCentre = {3.0f, 1.8f, 0.0f};
            v.orbitDistance = 30.0f;
            m.savedView = v;
        });
    }

    // Waits until the view stands still, then takes the screenshot.
    apptest::Picture stillShot(const std::string& step)
    {
        apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 10000);
        return apptest::shoot("wall_program_" + step + ".png");
    }

    // The wall's face in the view (the window less its ribbon and console bands).
    Box wallBox(const apptest::Picture& p) const
    {
        Box box;
        for (int y = std::max(g.at("Y") + 80, 0); y < std::min(g.at("Y") + g.at("HEIGHT") - 160, p.height); ++y)
            for (int x = std::max(g.at("X"), 0); x < std::min(g.at("X") + g.at("WIDTH"), p.width); ++x)
                if (wallFace(p.at(x, y)))
                    box.add(x, y);
        return box;
    }

    // The text of the length dimension: in the topmost row of green text above the wall, the
    // run of text nearest the wall's middle.
    static Box lengthLabel(const apptest::Picture& p, const Box& wall)
    {
        const int x0 = std::max(wall.left - 40, 0), x1 = std::min(wall.right + 40, p.width - 1);
        int top = -1;
        for (int y = std::max(wall.top - 200, 0); y < wall.top && top < 0; ++y)
            for (int x = x0; x <= x1; ++x)
                if (dimensionText(p.at(x, y))) {
                    top = y;
                    break;
                }
        if (top < 0)
            return {};
        // The row's texts, told apart by the gaps between them.
        std::vector<Box> texts;
        int lastX = -100;
        for (int x = x0; x <= x1; ++x)
            for (int y = top; y < std::min(top + 16, wall.top); ++y)
                if (dimensionText(p.at(x, y))) {
                    if (x - lastX > 8)
                        texts.emplace_back();
                    texts.back().add(x, y);
                    lastX = x;
                }
        const int middle = wall.centreX();
        Box best;
        for (const Box& t : texts)
            if (best.count == 0 || std::abs(t.centreX() - middle) < std::abs(best.centreX() - middle))
                best = t;
        return best;
    }

    // The white of a label's edit box around the text.
    static int editBoxPixels(const apptest::Picture& p, const Box& label)
    {
        int n = 0;
        for (int y = std::max(label.top - 6, 0); y < std::min(label.bottom + 7, p.height); ++y)
            for (int x = std::max(label.left - 10, 0); x < std::min(label.right + 11, p.width); ++x)
                n += p.at(x, y)[0] > 240 && p.at(x, y)[1] > 240 && p.at(x, y)[2] > 240;
        return n;
    }

    std::vector<double> saveAndRead(const std::string& step)
    {
        const auto written = fs::last_write_time(project);
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
        EXPECT_TRUE(apptest::waitUntil([&] { return fs::last_write_time(project) != written; }, 30000))
            << step << "\n" << output();
        const fs::path copy = start.path() / (step + ".kvtx");
        fs::copy_file(project, copy, fs::copy_options::overwrite_existing);
        stillShot(step);
        return savedWallLengths(copy, start.path());
    }

    fs::path echo() const { return start.path() / "kvta.txt"; }

    fs::path project = start.path() / "wall_program.kvtx";
};

TEST_F(WallDimensionProgram, ALengthTypedIntoTheDimensionIsSavedAndCtrlZRestoresIt)
{
    ASSERT_TRUE(writeProject());
    ASSERT_NO_FATAL_FAILURE(startWithProject(project));

    // The wall stands in the view with its dimension rows above it.
    Box wall, label;
    apptest::waitUntil(
        [&] {
            const apptest::Picture p = stillShot("opened");
            wall = wallBox(p);
            label = lengthLabel(p, wall);
            return wall.count > 5000 && label.count > 10;
        },
        30000, 500);
    ASSERT_GT(wall.count, 5000) << "no wall face in the view\n" << output();

    // A click on the wall body (left of the window, below the dimension texts on the face)
    // selects it; a click that a busy program missed is given again.
    const int bodyX = wall.left + (wall.right - wall.left) / 8, bodyY = wall.top + (wall.bottom - wall.top) * 3 / 4;
    bool selected = false;
    for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
        const size_t selections = apptest::countEchoed(echo(), "console", "选择了");
        apptest::xdotool({"mousemove", "--sync", std::to_string(bodyX), std::to_string(bodyY)});
        apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 10000);
        apptest::xdotool({"click", "1"});
        selected = apptest::waitUntil(
            [&] { return apptest::countEchoed(echo(), "console", "选择了") > selections; }, 10000);
    }
    ASSERT_TRUE(selected) << output();

    // The selected wall (drawn highlighted, at the same place) shows its chains again: the
    // length label is found once more.
    apptest::waitUntil(
        [&] {
            label = lengthLabel(stillShot("selected"), wall);
            return label.count > 10;
        },
        30000, 500);
    ASSERT_GT(label.count, 10) << "no length label above the wall\n" << output();

    // A double click on the label starts editing it: the text stands in a white box. The old
    // text goes by keys and the new length is typed.
    bool editing = false;
    for (int attempt = 0; attempt < 3 && !editing; ++attempt) {
        apptest::xdotool({"mousemove", "--sync", std::to_string(label.centreX()), std::to_string(label.centreY())});
        apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 10000);
        apptest::xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
        editing = apptest::waitUntil(
            [&] { return editBoxPixels(apptest::shoot("wall_program_editing.png"), label) > 20; }, 10000, 300);
    }
    ASSERT_TRUE(editing) << "no edit box on the length label\n" << output();
    for (const char* key : {"Right", "BackSpace"})
        for (int i = 0; i < 6; ++i)
            apptest::xdotool({"key", key});
    apptest::xdotool({"type", "--delay", "120", "6300"});
    apptest::shoot("wall_program_typed.png");
    apptest::xdotool({"key", "Return"});

    std::vector<double> lengths;
    apptest::waitUntil(
        [&] {
            lengths = saveAndRead("lengthened");
            return lengths.size() == 1 && std::fabs(lengths[0] - 6.3) < 1e-4;
        },
        30000, 1000);
    ASSERT_EQ(lengths.size(), 1u) << output();
    EXPECT_NEAR(lengths[0], 6.3, 1e-4) << output();

    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    apptest::waitUntil(
        [&] {
            lengths = saveAndRead("undone");
            return lengths.size() == 1 && std::fabs(lengths[0] - 6.0) < 1e-4;
        },
        30000, 1000);
    ASSERT_EQ(lengths.size(), 1u) << output();
    EXPECT_NEAR(lengths[0], 6.0, 1e-4) << output();
}

}  // namespace
