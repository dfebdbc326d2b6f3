// The detail-drawing parse in the running program under a virtual X server: three slab detail
// sheets drawn by python3-ezdxf (with a listing of what it drew) are imported as the reference
// drawing through the file dialog (scripted), the layers and head ranges are assigned in code,
// and the pointer clicks the layer setting panel's detail-drawing method and its parse button
// ("ButtonPhaseDwg") in phase 0. The program is busy exactly while
// the run goes on and keeps answering its window; the console reports the sheets, which carry
// the frames and numbers drawn. The overlay of the run lies over the drawing on screen (pixels
// at the first frame's corner) and goes when the drawing is hidden; the
// floor is left as the run found it. Screenshots parse_*.png lie in the working folder. Run
// under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/LayerPanelWindow.h"
#include "../DetailSheetsListing.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/ParmTabSearchProssor.h"
#include "runtime/ThreadPool.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

using namespace detailsheets;

class DetailParseWindow : public apptest::LayerPanelWindowTest {
protected:
    // Workers, so that the run goes on beside the frames.
    DetailParseWindow() : apptest::LayerPanelWindowTest(3) {}
    void TearDown() override
    {
        ParmTabSearchProssor::runHooks().sheetAnalysed = nullptr;
        apptest::LayerPanelWindowTest::TearDown();
    }
    ParmTabSearchProssor* processor()
    {
        auto& floors = ObjectManager::getSingleton().building(0).floors;
        auto* floor = floors.empty() ? nullptr : dynamic_cast<FloorLayer*>(floors.front().get());
        return floor ? floor->slabDrawingProcessor.get() : nullptr;
    }
};

// Pixels that differ between two screenshots of one size, and their bounding box.
struct Difference {
    size_t count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};
Difference differenceOf(const apptest::Picture& a, const apptest::Picture& b)
{
    Difference d;
    if (a.width != b.width || a.height != b.height)
        return d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2])
                continue;
            ++d.count;
            d.minX = std::min(d.minX, x), d.maxX = std::max(d.maxX, x);
            d.minY = std::min(d.minY, y), d.maxY = std::max(d.maxY, y);
        }
    return d;
}

// Whether a pixel within r of (x, y) is reddish: red well above green and blue.
bool reddishNear(const apptest::Picture& p, int x, int y, int r)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= p.width || py >= p.height)
                continue;
            const unsigned char* c = p.at(px, py);
            if (c[0] > 60 && c[0] > c[1] + 40 && c[0] > c[2] + 40)
                return true;
        }
    return false;
}

TEST_F(DetailParseWindow, TheParseFindsTheDrawnSheetsWhileTheWindowAnswersAndItsOverlayLiesOverTheDrawing)
{
    frames(5);
    // The fixture drawing and the listing of what it drew.
    const std::string dxf = (start.path() / "sheets.dxf").string();
    const std::string json = (start.path() / "sheets.json").string();
    const Drawn fixture = drawDetailSheets(dxf, json);
    ASSERT_TRUE(fixture.written) << fixture.listing;
    const std::vector<DrawnSheet>& drawn = fixture.sheets;
    ASSERT_EQ(drawn.size(), 3u);

    // A project with one floor in work phase 2, its floor shown.
    ObjectManager& objects = ObjectManager::getSingleton();
    std::shared_ptr<FloorLayer> floor = objects.currentBuilding().addFloor(1);
    ASSERT_TRUE(floor);
    system->workPhase = 2;
    frames(10);
    EXPECT_TRUE(floor->isDisplayed()) << "the new floor is shown";

    // The drawing as the user imports it: the file dialog names the fixture.
    StrReferenceGraph& drawing = *objects.currentReferenceGraph;
    files.answers = {std::vector<std::string>{dxf}};
    ASSERT_TRUE(system->importReferenceDrawing(false, drawing, nullptr)) << consoleText();
    ASSERT_EQ(files.asked.size(), 1u);
    frames(30);
    apptest::shoot("parse_drawing.png");
    // The import centres the drawing; the same reader over the same file tells by how much.
    DXF_IO scratchReader;
    StrReferenceGraph scratch;
    ASSERT_TRUE(scratchReader.importDrawing(false, scratch, &dxf));
    const double cx = scratchReader.pointSum[0], cy = scratchReader.pointSum[1];
    const auto planX = [&](double x) { return float((x - cx) / 1000.0); };
    const auto planZ = [&](double y) { return float(-(y - cy) / 1000.0); };

    // The user's layer assignments and head ranges, set in code: picking them by the pointer is the
    // layer setting panel's own window test; this one is about the run.
    for (const char* layer : {"图框", "表格", "轮廓"})
        ASSERT_FALSE(drawing.entityLayerMap[layer].empty()) << layer;
    assignDetailSheetLayers(drawing, fixture.ranges, cx, cy);

    // The sheet analyses wait until the test has seen the program busy and answering.
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<int> held{0};
    ParmTabSearchProssor::runHooks().sheetAnalysed = [go, &held](const DwgDraw_SingleSubPlate&) {
        ++held;
        go.wait_for(std::chrono::seconds(120));
    };
    struct Releaser {
        std::promise<void>& p;
        bool done = false;
        void operator()()
        {
            if (!done)
                p.set_value();
            done = true;
        }
        ~Releaser() { (*this)(); }
    } releaser{release};

    EXPECT_FALSE(system->busy.load());
    // The end of the run shows the parsing dialog, which frames the first sheet; the overlay is
    // looked at in the view as the import left it.
    const ViewState importedView = system->saveViewState();
    // The parse is started by the layer setting panel's button in its detail-drawing method,
    // clicked with the pointer.
    main->switchPhase(0);
    ASSERT_TRUE(framesUntil([&] { return layers->isVisible(); }, 20000));
    click(layers->findWindow("ModelType_2"));
    ASSERT_TRUE(framesUntil([&] { return layers->selectedMethod() == 2; }, 20000));
    CEGUI::Window* parseButton = layers->findWindow("ButtonPhaseDwg");
    ASSERT_NE(parseButton, nullptr);
    ASSERT_TRUE(framesUntil([&] { return parseButton->isEffectiveVisible(); }, 20000));
    const bool floorShownBefore = floor->isDisplayed();
    click(parseButton);
    ASSERT_TRUE(framesUntil([&] { return processor() && processor()->isSearching(); }, 20000)) << consoleText();
    ParmTabSearchProssor* run = processor();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(framesUntil([&] { return held.load() > 0; })) << consoleText();
    EXPECT_TRUE(system->busy.load());
    EXPECT_TRUE(run->isSearching());
    // Busy, the program still takes its window's events: frames come back at once and the window
    // answers the X server.
    const std::string windowId = apptest::findWindow("KVTA-", 20000);
    ASSERT_FALSE(windowId.empty());
    for (int i = 0; i < 20; ++i) {
        const auto before = std::chrono::steady_clock::now();
        frame();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    }
    EXPECT_FALSE(apptest::capture({"/usr/bin/xdotool", "getwindowname", windowId}).empty());
    EXPECT_TRUE(system->busy.load()) << "frames do not end the busy mark";
    EXPECT_EQ(consoleCount("共解析出"), 0u);

    releaser();
    ASSERT_TRUE(framesUntil([&] { return !run->isSearching(); })) << consoleText();
    frames(5);
    EXPECT_FALSE(system->busy.load());
    GUI_ParmtabPhase* parsing = GUI_Main::getSingleton().parmtabPhase.get();
    ASSERT_NE(parsing, nullptr);
    EXPECT_TRUE(parsing->visible) << "the run ends with the parsing dialog";
    // The floor is left as the run found it.
    EXPECT_EQ(floor->isDisplayed(), floorShownBefore);
    parsing->setVisible(false);
    system->restoreViewState(importedView);
    // Every sheet carries its number in its table: none is reported unnumbered.
    EXPECT_EQ(consoleCount("共解析出 3 个图纸"), 1u) << consoleText();
    EXPECT_EQ(consoleCount("无编号"), 0u) << consoleText();
    EXPECT_EQ(consoleCount("解析有错误"), 0u) << consoleText();

    // The sheets as drawn: frames in plan metres, tables and numbers.
    ASSERT_EQ(run->sheets.size(), drawn.size());
    for (size_t s = 0; s < drawn.size(); ++s) {
        const DwgDraw_SingleSubPlate& sheet = *run->sheets[s];
        const SheetRect frameRect = {planX(drawn[s].box[0]), planZ(drawn[s].box[1]), planX(drawn[s].box[2]),
                                     planZ(drawn[s].box[3])};
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(sheet.frameRect[k], frameRect[k], 1e-4) << "sheet " << s;
        EXPECT_EQ(sheet.tables.size(), drawn[s].tables.size()) << "sheet " << s;
        ASSERT_TRUE(sheet.result && sheet.result->plate);
        EXPECT_EQ(sheet.result->plate->number, "DBD67-36" + std::to_string(s + 1) + "0-2");
    }

    // The overlay over the drawing: what the hidden overlay leaves away on screen is the
    // overlay's dark red, with the first frame's top left corner at its top left.
    ASSERT_TRUE(run->frameOverlay);
    // The layer setting panel shows the parse's overlay only in its detail-drawing method; this
    // drawing lies in the floor, which that method hides: the overlay is shown by hand.
    run->setOverlayVisible(true);
    EXPECT_TRUE(run->frameOverlay->isDisplayed());
    frames(30);
    const apptest::Picture withOverlay = apptest::shoot("parse_overlay.png");
    run->setOverlayVisible(false);
    frames(30);
    const apptest::Picture without = apptest::shoot("parse_overlay_hidden.png");
    ASSERT_GT(withOverlay.width, 0);
    const Difference overlay = differenceOf(withOverlay, without);
    ASSERT_GT(overlay.count, 500u) << "the overlay is not on screen";
    EXPECT_TRUE(reddishNear(withOverlay, overlay.minX, overlay.minY, 2));
    EXPECT_FALSE(reddishNear(without, overlay.minX, overlay.minY, 2));
    // Under it, the drawing's own frame line: the corner is not the empty view's colour.
    const unsigned char* inside = without.at(overlay.minX + 40, overlay.minY + 40);
    const unsigned char* corner = without.at(overlay.minX, overlay.minY);
    bool lineUnder = false;
    for (int d = -2; d <= 2 && !lineUnder; ++d) {
        const unsigned char* c = without.at(overlay.minX + 10, overlay.minY + d);
        lineUnder = c[0] != inside[0] || c[1] != inside[1] || c[2] != inside[2];
    }
    EXPECT_TRUE(lineUnder) << "no drawing under the overlay's corner " << int(corner[0]) << "," << int(corner[1]) << ","
                           << int(corner[2]);
    // The three sheets side by side: the overlay spans about three frames' width for one height.
    const double spanRatio = double(overlay.maxX - overlay.minX) / double(overlay.maxY - overlay.minY);
    EXPECT_NEAR(spanRatio, (2 * 9000.0 + 8400.0) / 5940.0, 0.15);

    // Shown again with the drawing, and hidden with it as the layer panel hides the drawing.
    run->setOverlayVisible(true);
    frames(30);
    const apptest::Picture again = apptest::shoot("parse_overlay_again.png");
    EXPECT_TRUE(reddishNear(again, overlay.minX, overlay.minY, 2));
    drawing.setVisible(false);
    run->setOverlayVisible(false);
    frames(30);
    const apptest::Picture hiddenAll = apptest::shoot("parse_hidden.png");
    EXPECT_FALSE(reddishNear(hiddenAll, overlay.minX, overlay.minY, 2));
    const unsigned char* bare = hiddenAll.at(overlay.minX + 10, overlay.minY);
    EXPECT_TRUE(bare[0] == inside[0] && bare[1] == inside[1] && bare[2] == inside[2]) << "the drawing stays shown";
}

}  // namespace
}  // namespace zel
