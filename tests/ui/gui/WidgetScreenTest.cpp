// The widgets as a user sees them: a detached dialog with a tree view and its filter, a link text
// and a resize rectangle, drawn by the real OpenGL GUI in a window of its own under a virtual X
// server, driven with xdotool, photographed with ImageMagick (kvta_widgets*.png in the working
// folder) and probed pixel by pixel; Tesseract reads a row's Chinese text back. Label ui_gui.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <CEGUI/CEGUI.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ShellFixture.h"
#include "os/OpenUrl.h"
#include "ui/LinkText.h"
#include "ui/TreeRowWindows.h"
#include "ui/TreeView_Container.h"
#include "ui/Widget_ResizeRect.h"

namespace zel {
namespace {

// The cast makes CEGUI decode the bytes as UTF-8. Its plain char constructor takes every byte as a
// character of its own, which would garble the Chinese texts.
CEGUI::String u8(const std::string& text) { return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str())); }

// A dialog that gives its window back when it is hidden, as the dialogs do.
class DemoDialog : public GUI_Base {
public:
    // The application window is borrowed and must outlive the dialog.
    DemoDialog(CEGUI::Window* root, AppWindow* window) : window_(window) { setRootWindow(root); }
    void setVisible(bool visible) override
    {
        GUI_Base::setVisible(visible);
        // Runs after the base class has hidden the dialog. The address of view is passed, not its
        // value, and a null view is skipped, so hiding a dialog without a window is harmless.
        if (!visible && view)
            window_->releaseViewWindow(&view);
    }
    // Null until a test stores the window it created here; screenPoint needs it set.
    ViewWindow* view = nullptr;

private:
    AppWindow* window_;
};

// Channels that could not be read stay at -1, far from the light row colours the test compares
// with.
struct Rgb {
    int r = -1, g = -1, b = -1;
};

// SetUp builds the widgets under one root window, and each test puts that root in a view window of
// its own. Input goes through the X server with xdotool, so a test calls frames() after it to let
// the shell take the events and redraw, and only then checks state or takes a photograph.
// screenPoint turns a widget's place into screen coordinates, which serve both as pointer targets
// and as pixel positions in the photographs.
class WidgetScreen : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Nothing is built when the base fixture skipped or failed; the members stay null, and
        // TearDown checks for that.
        if (IsSkipped() || HasFatalFailure())
            return;
        auto& manager = CEGUI::WindowManager::getSingleton();
        demoRoot = manager.createWindow("centre/StaticImage", "GUI_WidgetDemo");
        demoRoot->setProperty("BackgroundColours", "FFF4F4F4");
        demoRoot->setProperty("FrameEnabled", "false");
        demoRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));

        treeHost = manager.createWindow("DefaultWindow", "TreeHost");
        // Each UDim is a fraction of the parent plus pixels: x runs from 10 to 260, so the tree is
        // 250 wide, and y from 10 to 10 above the parent's bottom edge.
        treeHost->setArea(CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10), CEGUI::UDim(0, 260), CEGUI::UDim(1, -10)));
        demoRoot->addChild(treeHost);
        tree = std::make_unique<TreeView_Container>();
        tree->attachTo(treeHost);
        tree->setFilterBarVisible(true);
        tree->setRefreshButtonVisible(true);
        tree->setMultiSelect(true);
        const char* names[] = {"预制叠合板 KL1", "预制楼梯 LT2", "预制墙板 WQ3", "叠合梁 KL4", "预制柱 KZ5"};
        // The five names repeat, so rows 0, 3, 5, 8 and so on hold "KL" for the filter to find.
        // The number at the end keeps the texts distinct.
        for (int i = 0; i < 24; ++i) {
            TreeView_Item* item = tree->addItem();
            item->text = std::string(names[i % 5]) + "-" + std::to_string(i);
            item->textColour = 0xFF000000u;
            // Row 1 is opened with three children, which lie between it and row 2 on the screen.
            // The tests therefore read a row's place from its window and do not work it out from
            // the index.
            if (i == 1) {
                for (int k = 0; k < 3; ++k) {
                    TreeView_Item* child = item->addChild();
                    child->text = "梯段 " + std::to_string(k);
                    child->textColour = 0xFF000000u;
                    child->decorations = TreeView_Item::CheckBox;
                }
                item->setExpanded(true, false);
            }
        }

        linkLabel = manager.createWindow("centre/LabelMulti", "Links");
        linkLabel->setArea(CEGUI::URect(CEGUI::UDim(0, 275), CEGUI::UDim(0, 10), CEGUI::UDim(1, -10), CEGUI::UDim(0, 100)));
        linkLabel->setFont("Font_normal");
        // CEGUI multiplies markup colours by the window's text colour: white lets them show.
        linkLabel->setProperty("NormalTextColour", "FFFFFFFF");
        demoRoot->addChild(linkLabel);
        CEGUI::String text = u8("[colour='FF000000']新版本说明：请访问 [url=www.example.com/kvta/update,0] 下载。");
        formatLinkText(linkLabel, text);
        linkLabel->setText(text);

        canvas = manager.createWindow("centre/StaticImage", "Canvas");
        canvas->setProperty("BackgroundColours", "FF30343A");
        canvas->setArea(CEGUI::URect(CEGUI::UDim(0, 275), CEGUI::UDim(0, 130), CEGUI::UDim(1, -10), CEGUI::UDim(1, -10)));
        demoRoot->addChild(canvas);
        rect = std::make_unique<Widget_ResizeRect>();
        canvas->addChild(rect->frame);
        rect->frame->setProperty("BackgroundEnabled", "false");
        rect->frame->setProperty("FrameColours", "FF00C0FF");
        // Fractions of the canvas: from 20% to 70% across and 20% to 80% down. The free canvas
        // around it leaves room to drag the corner outwards.
        rect->frame->setArea(CEGUI::URect(CEGUI::UDim(0.2f, 0), CEGUI::UDim(0.2f, 0), CEGUI::UDim(0.7f, 0), CEGUI::UDim(0.8f, 0)));
        // Moves are taken from the canvas, because the pointer leaves the frame when a corner is
        // pulled outwards. The handler uses rect, so no mouse move may reach the canvas after
        // TearDown has reset it.
        canvas->subscribeEvent(CEGUI::Window::EventMouseMove, [this](const CEGUI::EventArgs& a) {
            rect->dragTo(a);
            return true;
        });
        demo = std::make_unique<DemoDialog>(demoRoot, window.get());
    }
    void TearDown() override
    {
        // Covers a test that ended with its window still open; after a close, view is null and
        // this is passed over.
        if (demo && demo->view)
            window->releaseViewWindow(&demo->view);
        // The tree and the rectangle go while the windows they were attached to still exist;
        // destroying demoRoot afterwards takes its remaining children with it.
        tree.reset();
        rect.reset();
        if (demoRoot) {
            // The root is taken out of its parent first, so the parent keeps no child that is
            // about to be destroyed.
            if (demoRoot->getParent())
                demoRoot->getParent()->removeChild(demoRoot);
            CEGUI::WindowManager::getSingleton().destroyWindow(demoRoot);
        }
        ShellFixture::TearDown();
    }

    // The real sleep matters as much as the GUI time passed in: the X server is another process
    // and needs a moment to deliver input and show the drawing.
    void frames(int n = 6)
    {
        for (int i = 0; i < n; ++i) {
            shell->updateInput(0.016f);
            shell->drawGui();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    // Window-client point of a GUI window's rectangle (fx, fy: fractions of its size), on screen.
    std::pair<int, int> screenPoint(const CEGUI::Window* w, float fx = 0.5f, float fy = 0.5f) const
    {
        // The rectangle is in pixels of the GUI surface, and the window's position moves it onto
        // the screen. With a window at x 120 and a widget from 10 to 260, fx 0.5 gives 120 + 10 +
        // 125 = 255. Being unclipped, it also gives a point for a widget that is scrolled out of
        // sight.
        const CEGUI::Rectf r = w->getUnclippedOuterRect().get();
        int x = 0, y = 0;
        SDL_GetWindowPosition(demo->view->sdlWindow, &x, &y);
        return {x + int(r.left() + fx * r.getWidth()), y + int(r.top() + fy * r.getHeight())};
    }

    // Each argument is passed on as a separate entry, with no shell in between. The events only
    // reach the widgets in the frames() that follow.
    static int xdo(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"/usr/bin/xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::runProgram(argv);
    }

    // Photographs the root window, not the dialog's, so a point from screenPoint is the same point
    // in the picture. A failed shot is reported, but the path is returned all the same.
    fs::path shoot(const std::string& name)
    {
        const fs::path shot = fs::current_path() / name;
        EXPECT_EQ(testsupport::runProgram({"/usr/bin/import", "-window", "root", shot.string()}), 0);
        return shot;
    }

    static Rgb pixel(const fs::path& shot, int x, int y)
    {
        std::string out;
        // Crops a single pixel and prints its channels scaled from 0..1 to 0..255. int() cuts off
        // the fraction, so a value may come out one too low; the tolerance in near() absorbs that.
        testsupport::runProgram({"/usr/local/bin/convert", shot.string(), "-crop", "1x1+" + std::to_string(x) + "+" +
                                     std::to_string(y), "-depth", "8", "-format", "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:"},
                                &out);
        Rgb c;
        std::sscanf(out.c_str(), "%d %d %d", &c.r, &c.g, &c.b);
        return c;
    }

    // Pixels of a screen rectangle that pass a test.
    static int count(const fs::path& shot, int x, int y, int w, int h, bool (*test)(int, int, int))
    {
        // The txt: output has one line of text for each pixel, which is searched for colours
        // written as srgb(r,g,b). The test is a plain function pointer, so only lambdas without
        // captures can be given.
        std::string out;
        testsupport::runProgram({"/usr/local/bin/convert", shot.string(), "-crop",
                                 std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y),
                                 "-depth", "8", "txt:-"},
                                &out);
        int n = 0;
        size_t at = 0;
        while ((at = out.find("srgb(", at)) != std::string::npos) {
            int r = 0, g = 0, b = 0;
            if (std::sscanf(out.c_str() + at, "srgb(%d,%d,%d", &r, &g, &b) == 3 && test(r, g, b))
                ++n;
            // Steps over the five characters of "srgb(", or the same match would be found forever.
            at += 5;
        }
        return n;
    }

    // These windows belong to CEGUI's window manager, not to the fixture; the other three hang
    // below demoRoot and go with it.
    CEGUI::Window* demoRoot = nullptr;
    CEGUI::Window* treeHost = nullptr;
    CEGUI::Window* linkLabel = nullptr;
    CEGUI::Window* canvas = nullptr;
    std::unique_ptr<TreeView_Container> tree;
    std::unique_ptr<Widget_ResizeRect> rect;
    std::unique_ptr<DemoDialog> demo;
};

// Every channel has to be within the tolerance: for 0xE8 (232), anything from 229 to 235 passes.
bool near(const Rgb& c, int r, int g, int b, int tolerance = 3)
{
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

TEST_F(WidgetScreen, TreeFilterLinksAndHandlesAsTheUserSeesThem)
{
    demo->view = window->createViewWindow("部件演示", "KVTA-部件", demo.get(), 120, 90, 520, 340);
    ASSERT_NE(demo->view, nullptr);
    demo->setVisible(true);
    frames();
    // Checked after the first frames, because every screenPoint on a row below goes through its
    // row windows.
    ASSERT_NE(tree->items[0]->rowWindows, nullptr);

    // The drawn frame: 520 x 394 with the title and bottom bars.
    std::string id;
    testsupport::runProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "KVTA-部件"}, &id);
    ASSERT_FALSE(id.empty());
    std::string geometry;
    // xdotool prints one window id to a line, and the first is used. The height asked for was 340;
    // the drawn bars add 54 to make 394, and the width gains nothing.
    testsupport::runProgram({"/usr/bin/xwininfo", "-id", id.substr(0, id.find('\n'))}, &geometry);
    EXPECT_NE(geometry.find("Width: 520"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: 394"), std::string::npos) << geometry;

    // A click selects row 2, the pointer rests over row 4.
    TreeView_Item* selected = tree->items[2].get();
    TreeView_Item* hovered = tree->items[4].get();
    auto [sx, sy] = screenPoint(selected->rowWindows->frame, 0.8f);
    xdo({"mousemove", std::to_string(sx), std::to_string(sy), "click", "1"});
    frames();
    EXPECT_TRUE(selected->selected);
    auto [hx, hy] = screenPoint(hovered->rowWindows->frame, 0.9f);
    // The pointer moves off the selected row, so the photograph shows that row's own colour and
    // not a hovered one.
    xdo({"mousemove", std::to_string(hx), std::to_string(hy)});
    frames();
    const fs::path shot = shoot("kvta_widgets.png");
    // All three rows are read from the same photograph, near the right end where the row's
    // background shows instead of its text.
    auto probe = [&](TreeView_Item* item) {
        auto [x, y] = screenPoint(item->rowWindows->frame, 0.93f, 0.5f);
        return pixel(shot, x, y);
    };
    const Rgb plainRow = probe(tree->items[0].get());
    EXPECT_TRUE(near(plainRow, 0xE8, 0xF2, 0xFC)) << plainRow.r << " " << plainRow.g << " " << plainRow.b;
    const Rgb selectedRow = probe(selected);
    EXPECT_TRUE(near(selectedRow, 0xB8, 0xD0, 0xEC)) << selectedRow.r << " " << selectedRow.g << " " << selectedRow.b;
    const Rgb hoveredRow = probe(hovered);
    EXPECT_TRUE(near(hoveredRow, 0xFF, 0xFF, 0xFF)) << hoveredRow.r << " " << hoveredRow.g << " " << hoveredRow.b;

    // Links are blue.
    auto [lx, ly] = screenPoint(linkLabel, 0.0f, 0.0f);
    const CEGUI::Rectf lr = linkLabel->getUnclippedOuterRect().get();
    // High blue with low red and green leaves out both the light background and the black text
    // around the link.
    const int blue = count(shot, lx, ly, int(lr.getWidth()), int(lr.getHeight()),
                           [](int r, int g, int b) { return b > 200 && r < 80 && g < 80; });
    EXPECT_GT(blue, 20);

    // Handles are yellow; the pressed one turns red.
    CEGUI::Window* handle = rect->handles[Widget_ResizeRect::TopLeft];
    // The corner is remembered on the screen and used again for the pressed photograph, which is
    // taken before the handle moves.
    auto [ex, ey] = screenPoint(handle, 0.0f, 0.0f);
    const auto yellow = [](int r, int g, int b) { return r > 240 && g > 240 && b < 40; };
    const auto pureRed = [](int r, int g, int b) { return r > 240 && g < 40 && b < 40; };
    EXPECT_GE(count(shot, ex, ey, 10, 10, yellow), 6);
    // Yellow without red here, red without yellow after the press: the checks come in pairs to
    // show that the colour really changed.
    EXPECT_EQ(count(shot, ex, ey, 10, 10, pureRed), 0);

    // Tesseract reads the first row's Chinese text.
    {
        auto [rx, ry] = screenPoint(tree->items[0]->rowWindows->frame, 0.0f, 0.0f);
        const CEGUI::Rectf rr = tree->items[0]->rowWindows->frame->getUnclippedOuterRect().get();
        const fs::path crop = fs::current_path() / "kvta_widgets_row.png";
        // Only the left 70% of the row is cut out, and enlarged four times because the font is
        // small. Mode 7 tells Tesseract to expect a single line of text.
        ASSERT_EQ(testsupport::runProgram({"/usr/local/bin/convert", shot.string(), "-crop",
                                           std::to_string(int(rr.getWidth() * 0.7f)) + "x" + std::to_string(int(rr.getHeight())) +
                                               "+" + std::to_string(rx) + "+" + std::to_string(ry),
                                           "-resize", "400%", crop.string()}),
                  0);
        std::string read;
        testsupport::runProgram({"/usr/bin/tesseract", crop.string(), "stdout", "-l", "chi_sim", "--psm", "7"}, &read);
        // The small row font: Tesseract reads its later characters reliably.
        EXPECT_NE(read.find("合板"), std::string::npos) << read;
        EXPECT_NE(read.find("KL1"), std::string::npos) << read;
    }

    auto [px, py] = screenPoint(handle);
    // The button is pressed and not released, so the handle still has its pressed colour when the
    // photograph is taken.
    xdo({"mousemove", std::to_string(px), std::to_string(py), "mousedown", "1"});
    frames();
    EXPECT_TRUE(rect->resizing);
    const fs::path pressed = shoot("kvta_widgets_pressed.png");
    EXPECT_GE(count(pressed, ex, ey, 10, 10, pureRed), 6);
    EXPECT_EQ(count(pressed, ex, ey, 10, 10, yellow), 0);
    // Up and to the left is outwards for the top left handle.
    xdo({"mousemove", std::to_string(px - 30), std::to_string(py - 20)});
    frames();
    EXPECT_TRUE(rect->resizedThisMove);
    CEGUI::MouseEventArgs release(rect->frame);
    release.button = CEGUI::LeftButton;
    // The drag is ended by a direct call with a left button event. The real button is released
    // after it, or X would still hold it down during the clicks below.
    rect->endDrag(release);
    xdo({"mouseup", "1"});
    frames();

    // The filter: matches show as a red selection on a light background.
    tree->filterEdit->setText(u8("kl"));
    frames();
    ASSERT_EQ(tree->currentItems, &tree->filterItems);
    ASSERT_FALSE(tree->filterItems.empty());
    const fs::path filtered = shoot("kvta_widgets_filter.png");
    // The filter shows items of its own from filterItems, with their own row windows; those of
    // tree->items are not the ones on screen now.
    TreeView_Item* clone = tree->filterItems[0].get();
    ASSERT_NE(clone->rowWindows, nullptr);
    auto [cx, cy] = screenPoint(clone->rowWindows->frame, 0.0f, 0.0f);
    const CEGUI::Rectf cr = clone->rowWindows->frame->getUnclippedOuterRect().get();
    const int red = count(filtered, cx, cy, int(cr.getWidth()), int(cr.getHeight()),
                          [](int r, int g, int b) { return r > 200 && g < 90 && b < 90; });
    const int selection = count(filtered, cx, cy, int(cr.getWidth()), int(cr.getHeight()),
                                [](int r, int g, int b) { return std::abs(r - 0xba) < 4 && std::abs(g - 0xd2) < 4 && std::abs(b - 0xd9) < 4; });
    EXPECT_GT(red, 5);
    EXPECT_GT(selection, 20);

    // Clicking the link opens its address (a scripted opener stands in for the browser).
    std::vector<std::string> opened;
    // The opener holds a reference to the local list, so it is taken out again before the test
    // ends.
    os::setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    CEGUI::Window* button = nullptr;
    // Looks for the link's button by widget type, as it has no name known here. The label's text
    // has one link.
    for (size_t i = 0; i < linkLabel->getChildCount(); ++i)
        if (linkLabel->getChildAtIdx(i)->getType() == "CEGUI/PushButton")
            button = linkLabel->getChildAtIdx(i);
    ASSERT_NE(button, nullptr);
    auto [bx, by] = screenPoint(button);
    xdo({"mousemove", std::to_string(bx), std::to_string(by), "click", "1"});
    frames();
    os::setUrlOpener(nullptr);
    // The markup gives the address without a scheme and with ",0" behind it; what is opened starts
    // with https and lacks that ending.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.example.com/kvta/update"}));

    // A press on the title bar is handed to the window system as a move (SDL's hit test); a
    // window manager then moves the window (see the next test).
    EXPECT_FALSE(demo->view->dragging);
    auto [tx, ty] = screenPoint(demo->view->titleBar, 0.3f, 0.5f);
    xdo({"mousemove", std::to_string(tx), std::to_string(ty), "click", "1"});
    frames();
    // The click has already released the button, so this relies on dragging staying true after the
    // release.
    EXPECT_TRUE(demo->view->dragging);

    // The close button hides the window.
    auto [qx, qy] = screenPoint(demo->view->closeButton);
    xdo({"mousemove", std::to_string(qx), std::to_string(qy), "click", "1"});
    frames();
    // Hiding gives the view window back in DemoDialog::setVisible, so from here the dialog and the
    // X server are asked, not demo->view.
    EXPECT_FALSE(demo->isVisible());
    std::string visible;
    testsupport::runProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "KVTA-部件"}, &visible);
    EXPECT_TRUE(visible.empty()) << visible;
}

// Asks for the same 400 x 300 client area each time and measures the outer window: the drawn bars
// add 54 to the height only while the title bar is visible and the window is borderless.
TEST_F(WidgetScreen, ClientAreaWithAndWithoutTheTitleBar)
{
    demo->view = window->createViewWindow("部件演示", "KVTA-部件", demo.get(), 120, 90, 400, 300);
    ASSERT_NE(demo->view, nullptr);
    frames(3);
    auto xsize = [&] {
        std::string id, info;
        testsupport::runProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "KVTA-部件"}, &id);
        testsupport::runProgram({"/usr/bin/xwininfo", "-id", id.substr(0, id.find('\n'))}, &info);
        int w = 0, h = 0;
        const size_t wAt = info.find("Width: "), hAt = info.find("Height: ");
        // The offsets 7 and 8 are the lengths of the two labels. When either is missing, the size
        // stays 0 x 0 and matches no expectation.
        if (wAt != std::string::npos && hAt != std::string::npos) {
            w = std::atoi(info.c_str() + wAt + 7);
            h = std::atoi(info.c_str() + hAt + 8);
        }
        return std::make_pair(w, h);
    };
    EXPECT_EQ(xsize(), std::make_pair(400, 354));
    demo->view->titleBar->setVisible(false);
    // The size is set again after every change of the bars or the border, since the outer height
    // is worked out from the client size and the bars counted at that time.
    demo->view->setClientSize(400, 300);
    frames(3);
    EXPECT_EQ(xsize(), std::make_pair(400, 300));
    demo->view->titleBar->setVisible(true);
    demo->view->setBorderless(false);
    EXPECT_EQ(SDL_GetWindowFlags(demo->view->sdlWindow) & SDL_WINDOW_BORDERLESS, 0u);
    demo->view->setClientSize(400, 300);
    frames(3);
    EXPECT_EQ(xsize(), std::make_pair(400, 300)) << "a system caption: no drawn bars counted";
    demo->view->setBorderless(true);
    demo->view->setClientSize(400, 300);
    frames(3);
    EXPECT_EQ(xsize(), std::make_pair(400, 354));
}

// Needs a window manager: the title bar hands the move to it.
TEST_F(WidgetScreen, DialogWindowIsDraggedByItsTitleBar)
{
    // KVTA_OPENBOX names another openbox (a wrapper of an unpacked package, for instance).
    const char* openbox = std::getenv("KVTA_OPENBOX") ? std::getenv("KVTA_OPENBOX") : "/usr/bin/openbox";
    if (!fs::exists(openbox))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    // The child becomes openbox. If that fails it leaves with _exit, which runs none of the test
    // program's exit handlers in the copy.
    pid_t wm = ::fork();
    if (wm == 0) {
        ::execl(openbox, "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Openbox manages the screen once it names its check window on the root window.
    for (int i = 0; i < 200; ++i) {
        std::string check;
        testsupport::runProgram({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &check);
        if (check.find("window id") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    demo->view = window->createViewWindow("部件演示", "KVTA-部件", demo.get(), 120, 90, 520, 340);
    ASSERT_NE(demo->view, nullptr);
    frames(10);
    int x0 = 0, y0 = 0;
    SDL_GetWindowPosition(demo->view->sdlWindow, &x0, &y0);
    auto [tx, ty] = screenPoint(demo->view->titleBar, 0.3f, 0.5f);
    xdo({"mousemove", std::to_string(tx), std::to_string(ty), "mousedown", "1"});
    // The shell has to handle the press in these frames, as that is when the move is handed to the
    // window manager; without them the pointer would travel first.
    frames(3);
    xdo({"mousemove", "--sync", std::to_string(tx + 120), std::to_string(ty + 80)});
    frames(3);
    xdo({"mouseup", "1"});
    frames(10);
    int x1 = 0, y1 = 0;
    SDL_GetWindowPosition(demo->view->sdlWindow, &x1, &y1);
    // Taken while openbox still runs. It is then stopped and waited for before the checks, so a
    // failed one leaves no process behind.
    const fs::path shot = shoot("kvta_widgets_dragged.png");
    ::kill(wm, SIGTERM);
    ::waitpid(wm, nullptr, 0);
    // Half of the 120 x 80 pointer movement is enough, as the window manager need not follow it to
    // the pixel.
    EXPECT_GT(x1 - x0, 60) << shot;
    EXPECT_GT(y1 - y0, 40) << shot;
    EXPECT_TRUE(demo->view->dragging);
}

}  // namespace
}  // namespace zel
