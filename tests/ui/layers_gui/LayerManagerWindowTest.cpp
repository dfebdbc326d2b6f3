// The layer manager in the running program under a virtual X server, on the sample project seen
// from the top: "lm" typed on the command line opens the floating "图层管理器"; a click on the
// slab row's check box takes the slab layer out of the view's mask and the red of the panels'
// bodies leaves the view (layer_manager_hidden.png; the bars and labels of their own layers
// stay); a second click brings it back. Screenshots layer_manager_*.png lie in the working
// folder. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "../../app/gui/InProcessWindow.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "model/ObjectManager.h"
#include "ui/GUI_LayerManager.h"
#include "ui/GUI_Main.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/Image.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSlabLayerBit = 1u << (2 - 1);  // layer 2, "板"

class LayerManagerWindow : public apptest::InProcessWindowTest {
protected:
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
    // The whole screen, kept under the name in the starting folder as well.
    VORN::Image shoot(const std::string& name)
    {
        const fs::path file = previous / name;
        testsupport::runProgram({"/usr/bin/import", "-window", "root", file.string()});
        const std::string bytes = testsupport::readFileBytes(file);
        VORN::Image image;
        if (!bytes.empty())
            image.loadFromMemory(bytes.data(), bytes.size());
        return image;
    }
    // Pixels of the view (the main window's viewport) in the colours of the slab panels' bodies.
    size_t slabPixels(const VORN::Image& image)
    {
        const auto rect = GUI_Main::getSingleton().viewportPixelRect();
        const std::map<std::string, int> g = geometryOf(mainX);
        const int x0 = g.at("X") + int(rect[0]), y0 = g.at("Y") + int(rect[1]);
        const int x1 = x0 + int(rect[2]), y1 = y0 + int(rect[3]);
        if (image.getWidth() == 0 || x1 > int(image.getWidth()) || y1 > int(image.getHeight()))
            return 0;
        size_t n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const VORN::ColourValue c = image.getColourAt(size_t(x), size_t(y), 0);
                // A panel's body in either of its colours: the plain blue or the dark red
                // of a panel with a problem.
                const bool darkRed = c.r > 0.45f && c.g < 0.2f && c.b < 0.2f;
                const bool blue = c.b > 0.7f && c.r < 0.15f && c.g < 0.15f;
                n += darkRed || blue;
            }
        return n;
    }
    void typeLine(const std::string& text)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(8);
    }
    // A click at the middle of a window of a floating dialog, whose GUI has the dialog's own X
    // window for its screen.
    void clickInDialog(const std::string& dialogX, const CEGUI::Window* target)
    {
        const std::map<std::string, int> g = geometryOf(dialogX);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        const int x = g.at("X") + int(r.left() + r.getWidth() / 2), y = g.at("Y") + int(r.top() + r.getHeight() / 2);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        frames(3);
        apptest::xdotool({"click", "1"});
        frames(10);
    }

    fs::path previous;
    fs::path project = start.path() / "sample.kvtx";
    std::string mainX;
};

TEST_F(LayerManagerWindow, SlabRowHidesAndShowsTheSlabs)
{
    ASSERT_NO_FATAL_FAILURE(openSampleProject(project));
    frames(30);
    mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());
    GUI_Main& main = GUI_Main::getSingleton();
    main.viewTop();
    main.zoomExtents();
    frames(30);
    const size_t shown = slabPixels(shoot("layer_manager_shown.png"));
    ASSERT_GT(shown, 20000u) << "the sample's slab panels should fill part of the view";

    // The dialog's own window opens right of the view, so that it covers none of it.
    GUI_LayerManager* layers = main.layerManager.get();
    ASSERT_NE(layers, nullptr);
    layers->x = 1250;
    layers->y = 40;
    typeLine("lm");
    const std::string dialogX = xWindow("图层管理器");
    ASSERT_FALSE(dialogX.empty()) << consoleText();
    ASSERT_TRUE(layers->isVisible());
    frames(10);
    // The slab row: the row whose layer is 2.
    const auto& rows = layers->rowWindows();
    size_t slabRow = rows.size();
    for (size_t i = 0; i < GUI_LayerManager::kRows.size() && i < rows.size(); ++i)
        if (GUI_LayerManager::kRows[i].layer == 2)
            slabRow = i;
    ASSERT_LT(slabRow, rows.size());
    ASSERT_NE(rows[slabRow].checkBox, nullptr);
    ASSERT_NE(layers->readMask() & kSlabLayerBit, 0u);
    shoot("layer_manager_open.png");

    clickInDialog(dialogX, rows[slabRow].checkBox);
    ASSERT_TRUE(framesUntil([&] { return (layers->readMask() & kSlabLayerBit) == 0; }, 10000));
    frames(20);
    const size_t hidden = slabPixels(shoot("layer_manager_hidden.png"));
    // The bodies go; the bars and labels of their own layers stay.
    EXPECT_LT(hidden, shown / 20) << shown << " slab pixels before, " << hidden << " with the slab layer hidden";

    clickInDialog(dialogX, rows[slabRow].checkBox);
    ASSERT_TRUE(framesUntil([&] { return (layers->readMask() & kSlabLayerBit) != 0; }, 10000));
    frames(20);
    const size_t again = slabPixels(shoot("layer_manager_again.png"));
    EXPECT_GT(again, shown * 9 / 10) << again << " slab pixels shown again, " << shown << " at first";
}

}  // namespace
}  // namespace zel
