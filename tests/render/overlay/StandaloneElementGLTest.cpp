// Standalone overlay elements (own scene node with manual objects for frame, panel and glyphs)
// and the drop list drawn on a real OpenGL engine (EGL surfaceless) through a render package:
// the frame strips show in the frame colour, the panel in the background colour, the glyphs
// inside the frame, and Tesseract reads the label. Manual objects drawn directly check the
// backend's side: lines, 16- and 32-bit indices, no rewrite of unchanged sections, and a
// section whose index points past its vertices is left out. Pictures are kept in
// KVTA_RENDER_PICTURES when set.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessEngine.h"
#include "TestSupport.h"
#include "render/GUIElement.h"
#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/DropList.h"
#include "render/overlay/GUIManager.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/Image.h"
#include "vorn/core/ManualObject.h"
#include "vorn/core/Math.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/ManualObjectDrawing.h"

// Under the thread checker, this executable's driver suppressions are in OverlayOcrTest.cpp.

namespace {

using namespace zel;
using VORN::ColourValue;
using VORN::Vector3;

// Draws overlay elements and hand-built manual objects into a small picture and judges them by
// counting and boxing pixels of known colours. A test builds its content, calls draw, which
// updates the GUI, renders a frame and reads the target back, and passes the bytes to the colour
// helpers. With one unit per pixel and world -z up, a world point (x, z) lands near pixel (160 +
// x, 100 + z). The fixture holds the scene, the field and the manual objects, and TearDown
// releases them before the engine root. The last test needs no engine and checks vertex layout
// alone.
constexpr uint32_t kStandaloneW = 320, kStandaloneH = 200;

// Pixel bounds with all four sides inclusive. They start inverted (left 320, right -1), so empty()
// holds until the first add, which sets every side at once. A single pixel gives right == left, so
// a size in pixels is right - left + 1.
struct Box {
    int left = kStandaloneW, top = kStandaloneH, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    void add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

class StandaloneElementGL : public ::testing::Test, protected testsupport::HeadlessEngine {
protected:
    void SetUp() override
    {
        std::string why;
        if (!startHeadlessEngine(false, &why))
            GTEST_SKIP() << testsupport::kNoHeadlessGL << why;
        scene = root->createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "standalone");
        setModelScene(scene);
        manager = makeRenderManager(scene);
        package = manager->createRenderPackage();
        package->resize(kStandaloneW, kStandaloneH);
        // One world unit per pixel, looking down -Y: world x to the right, world -z up.
        package->setViewWindow(float(kStandaloneW), float(kStandaloneH));
        gui = std::make_unique<GUIManager>();
        gui->init(scene);
        // A fatal failure here keeps the test body from running, but TearDown still runs and
        // releases what was made so far.
        ASSERT_NE(gui->getDefaultFont(), nullptr) << "the overlay font is missing";
    }

    void TearDown() override
    {
        // TearDown is also called after a skipped SetUp; with no render system there is nothing to
        // release.
        if (!rs)
            return;
        // Manual objects are detached and destroyed before their nodes, and all of this happens
        // while the scene still exists.
        for (auto& [node, object] : objects) {
            node->detachAllObjects();
            scene->destroyManualObject(object);
            if (VORN::Node* parent = node->getParent())
                parent->removeChild(node);
            scene->destroySceneNode(node);
        }
        objects.clear();
        // The order matters: the field is let go before the manager it was added to, the package
        // before the RenderManager that created it, and the root last because the scene came from
        // it.
        field.reset();
        gui.reset();
        delete package;
        manager.reset();
        clearSceneNodePool();
        setModelScene(nullptr);
        root.reset();
    }

    // A world field facing the camera (its z towards +Y, its y up the picture) not in any batch.
    std::shared_ptr<TextElement> makeField(const char* text)
    {
        auto e = std::make_shared<TextElement>(true);
        e->setSpaceMode(1);
        e->setOrientation(VORN::Quaternion(VORN::Radian(-VORN::Math::HALF_PI), Vector3::UNIT_X));
        // With the picture's middle at pixel (160, 100), this puts the origin of the field at
        // about column 20, row 40. The y of 1 lifts it towards the camera, above the plane y = 0
        // that the manual objects use.
        e->setPosition(Vector3(-140.0f, 1.0f, -60.0f));
        e->setFontSize(40.0f);
        e->setSize(280.0f, 40.0f);
        e->setTextColour(ColourValue::Black);
        e->setContentMargin(6.0f);
        e->setFrameWidth(4.0f);
        e->setTextUtf8(text);
        gui->addElement(e);
        return e;
    }

    // Two frames of the overlay (glyph cells rendered in the first appear in the atlas), then
    // the picture.
    std::vector<uint8_t> draw(const std::string& name)
    {
        for (int i = 0; i < 2; ++i)
            gui->update();
        requestRedraw();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns the pixels.
        EXPECT_TRUE(manager->renderFrame());
        rs->_endFrame();
        // Four bytes per pixel in rows without padding, 320 * 200 * 4 = 256000 bytes. The helpers
        // below depend on this when they take (y * 320 + x) * 4 as the start of a pixel.
        std::vector<uint8_t> pixels(size_t(kStandaloneW) * kStandaloneH * 4, 0);
        package->mainTarget->copyContentsToMemory(VORN::PixelBox(kStandaloneW, kStandaloneH, 1, VORN::PF_A8R8G8B8, pixels.data()));
        if (const char* keep = std::getenv("KVTA_RENDER_PICTURES")) {
            VORN::Image image;
            image.loadDynamicImage(pixels.data(), kStandaloneW, kStandaloneH, VORN::PF_A8R8G8B8);
            image.save((std::filesystem::path(keep) / (name + ".png")).string());
        }
        return pixels;
    }

    // Bytes are blue, green, red, alpha.
    static bool near(const std::vector<uint8_t>& p, int x, int y, const ColourValue& c, int tolerance = 6)
    {
        // There is no range check, so x and y must lie inside the picture.
        const size_t i = (size_t(y) * kStandaloneW + size_t(x)) * 4;
        // The wanted channel is rounded to a byte first: 0.8 becomes 204, and the default
        // tolerance of 6 then accepts 198 to 210. Alpha is not compared.
        return std::abs(p[i] - int(c.b * 255.0f + 0.5f)) <= tolerance &&
               std::abs(p[i + 1] - int(c.g * 255.0f + 0.5f)) <= tolerance &&
               std::abs(p[i + 2] - int(c.r * 255.0f + 0.5f)) <= tolerance;
    }
    static bool dark(const std::vector<uint8_t>& p, int x, int y)
    {
        const size_t i = (size_t(y) * kStandaloneW + size_t(x)) * 4;
        // All three channels must be low, so saturated colours do not pass as text: the red frame
        // (204, 26, 26) fails on its red channel. Glyph edges blended with a light background fail
        // too, which makes the count of text pixels a low one.
        return p[i] < 90 && p[i + 1] < 90 && p[i + 2] < 90;
    }
    static long count(const std::vector<uint8_t>& p, const ColourValue& c)
    {
        long n = 0;
        for (uint32_t y = 0; y < kStandaloneH; ++y)
            for (uint32_t x = 0; x < kStandaloneW; ++x)
                n += near(p, int(x), int(y), c);
        return n;
    }
    static Box boxOf(const std::vector<uint8_t>& p, const ColourValue& c)
    {
        // A single stray pixel of a similar colour widens the box, so the colour looked for should
        // not occur elsewhere in the picture.
        Box b;
        for (uint32_t y = 0; y < kStandaloneH; ++y)
            for (uint32_t x = 0; x < kStandaloneW; ++x)
                if (near(p, int(x), int(y), c))
                    b.add(int(x), int(y));
        return b;
    }
    static Box darkBox(const std::vector<uint8_t>& p, long* n = nullptr)
    {
        Box b;
        long k = 0;
        for (uint32_t y = 0; y < kStandaloneH; ++y)
            for (uint32_t x = 0; x < kStandaloneW; ++x)
                if (dark(p, int(x), int(y))) {
                    b.add(int(x), int(y));
                    ++k;
                }
        // The count is overwritten, also with zero, so a caller can reuse one variable for several
        // pictures.
        if (n)
            *n = k;
        return b;
    }

    // Grey picture (binary PGM) of rows top..bottom for Tesseract.
    static void writeGrey(const std::filesystem::path& file, const std::vector<uint8_t>& p, int top, int bottom)
    {
        // Callers ask for 20 rows of margin round a frame, which can reach past the picture;
        // clamping keeps the reads inside the pixel buffer. Both rows are inclusive, hence the + 1
        // in the header's height.
        top = std::max(top, 0);
        bottom = std::min(bottom, int(kStandaloneH) - 1);
        std::ofstream out(file, std::ios::binary);
        out << "P5\n" << kStandaloneW << " " << (bottom - top + 1) << "\n255\n";
        for (int y = top; y <= bottom; ++y)
            for (uint32_t x = 0; x < kStandaloneW; ++x) {
                const size_t i = (size_t(y) * kStandaloneW + x) * 4;
                // The weights follow the blue, green, red byte order and add up to 1000, so white
                // stays 255 and the result fits a byte. The panel colour (153, 204, 255) gives
                // 194565 / 1000 = 194, well apart from black text at 0.
                out.put(char((p[i] * 114 + p[i + 1] * 587 + p[i + 2] * 299) / 1000));
            }
    }

    // A manual object on its own node in the overlay's render queue group.
    VORN::ManualObject* makeObject()
    {
        VORN::ManualObject* object = scene->createManualObject(VORN::SCENE_STATIC);
        object->setRenderQueueGroup(GUIElement::kRenderQueueGroup);
        // No bounds are worked out from the vertices here; an infinite box keeps the object from
        // being culled wherever a test places it.
        object->setLocalAabb(VORN::Aabb::BOX_INFINITE);
        VORN::SceneNode* node = scene->getRootSceneNode(VORN::SCENE_STATIC)->createChildSceneNode(VORN::SCENE_STATIC);
        node->attachObject(object);
        scene->notifyStaticAabbDirty(object);
        // Recorded for TearDown, which destroys the pair; the caller gets a pointer it must not
        // delete.
        objects.emplace_back(node, object);
        return object;
    }

    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<RenderManager> manager;
    // A plain pointer that this fixture owns and deletes in TearDown.
    RenderPackage* package = nullptr;
    std::unique_ptr<GUIManager> gui;
    std::shared_ptr<TextElement> field;
    std::vector<std::pair<VORN::SceneNode*, VORN::ManualObject*>> objects;
};

std::string withoutBlanksOrTabs(const std::string& s)
{
    // Tesseract ends its output with a line break and a form feed and may put spaces between
    // glyphs, so these are dropped before the text is compared.
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f')
            out += c;
    return out;
}

TEST_F(StandaloneElementGL, FramedLabelShowsFramePanelAndText)
{
    const ColourValue frame(0.8f, 0.1f, 0.1f, 1.0f);
    const ColourValue panel(0.6f, 0.8f, 1.0f, 1.0f);
    field = makeField("DBS1-67");
    field->setFramed(true);
    field->setShowBackground(true);
    field->setFrameColour(frame);
    field->setBackgroundColour(panel);
    const auto p = draw("standalone-label");

    const Box f = boxOf(p, frame);
    ASSERT_FALSE(f.empty()) << "no frame drawn";
    // One unit per pixel: a line of 40-unit glyphs with 6-unit margins in a 4-unit frame.
    EXPECT_GT(f.right - f.left, 150);
    // The expected height is 40 + 2 * 10 = 60 pixels, and the tolerance accepts 44 to 76, since
    // the line height of a font need not equal its nominal size.
    EXPECT_NEAR(f.bottom - f.top + 1, 40 + 2 * (6 + 4), 16);
    // Each strip is in the frame colour along its whole length.
    auto strip = [&](int x0, int y0, int x1, int y1) {
        // The share of frame-coloured pixels in an inclusive rectangle; `all` is counted in the
        // inner loop's step. An empty rectangle gives 0 / 0, a NaN, which fails the comparisons
        // below.
        long on = 0, all = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++all)
                on += near(p, x, y, frame);
        return double(on) / double(all);
    };
    // Two middle rows or columns of each 4-pixel strip are sampled, so blending at its edges does
    // not count, and the ends are cut by 4 pixels to leave out the corners.
    EXPECT_GT(strip(f.left + 4, f.top + 1, f.right - 4, f.top + 2), 0.95) << "top strip";
    EXPECT_GT(strip(f.left + 4, f.bottom - 2, f.right - 4, f.bottom - 1), 0.95) << "bottom strip";
    EXPECT_GT(strip(f.left + 1, f.top + 4, f.left + 2, f.bottom - 4), 0.95) << "left strip";
    EXPECT_GT(strip(f.right - 2, f.top + 4, f.right - 1, f.bottom - 4), 0.95) << "right strip";

    // Inside the frame: the panel, and the glyphs over it; no glyph outside.
    long inside = 0;
    // Five pixels in is the four of the frame plus one for a blended edge.
    for (int y = f.top + 5; y <= f.bottom - 5; ++y)
        for (int x = f.left + 5; x <= f.right - 5; ++x)
            inside += near(p, x, y, panel);
    EXPECT_GT(inside, 4000);
    long glyphPixels = 0;
    const Box t = darkBox(p, &glyphPixels);
    ASSERT_FALSE(t.empty()) << "no text drawn";
    EXPECT_GT(glyphPixels, 300);
    // The frame covers columns f.left to f.left + 3, so text may begin at f.left + 4 at the
    // earliest; the other three sides work the same way.
    EXPECT_GT(t.left, f.left + 3);
    EXPECT_LT(t.right, f.right - 3);
    EXPECT_GT(t.top, f.top + 3);
    EXPECT_LT(t.bottom, f.bottom - 3);

    // The pixel checks have already run by this point; without Tesseract just the reading of the
    // label is left out.
    if (!std::filesystem::exists("/usr/bin/tesseract"))
        GTEST_SKIP() << "tesseract-ocr is not installed";
    testsupport::TempDir dir;
    writeGrey(dir.path() / "label.pgm", p, f.top - 20, f.bottom + 20);
    std::string out;
    // --psm 7 tells Tesseract to take the picture as a single line of text.
    ASSERT_EQ(testsupport::runProgram(
                  {"/usr/bin/tesseract", (dir.path() / "label.pgm").string(), "stdout", "--psm", "7"}, &out),
              0)
        << out;
    EXPECT_EQ(withoutBlanksOrTabs(out), "DBS1-67") << out;
}

TEST_F(StandaloneElementGL, ClearedBackgroundAndFrameLeaveOnlyText)
{
    const ColourValue frame(0.8f, 0.1f, 0.1f, 1.0f);
    const ColourValue panel(0.6f, 0.8f, 1.0f, 1.0f);
    field = makeField("3F");
    field->setFramed(true);
    field->setShowBackground(true);
    field->setFrameColour(frame);
    field->setBackgroundColour(panel);
    const auto shown = draw("standalone-shown");
    // Shows that the frame was really drawn, without which the zero counts further down would
    // prove nothing.
    EXPECT_GT(count(shown, frame), 500);
    field->setFramed(false);
    field->setShowBackground(false);
    // The same element is drawn again, so sections filled for the first picture must disappear
    // once the flags are cleared.
    const auto plain = draw("standalone-plain");
    EXPECT_EQ(count(plain, frame), 0);
    EXPECT_EQ(count(plain, panel), 0);
    long glyphPixels = 0;
    darkBox(plain, &glyphPixels);
    EXPECT_GT(glyphPixels, 100);
    field->setVisible(false);
    const auto hidden = draw("standalone-hidden");
    darkBox(hidden, &glyphPixels);
    EXPECT_EQ(glyphPixels, 0);
}

TEST_F(StandaloneElementGL, OpenDropListShowsPanelOptionsAndHighlight)
{
    field = makeField("DBS1-67");
    field->setEditing(true, false);
    field->showOptionList({"3F", "3-5F", "DBS1"});
    // The list panel's own colour, about 230 per channel. The zero count after closing shows that
    // nothing else left in that picture comes within the tolerance of it.
    const ColourValue grey(0.9f, 0.9f, 0.9f, 1.0f);
    const auto open = draw("droplist-open");
    const Box g = boxOf(open, grey);
    ASSERT_FALSE(g.empty()) << "no list panel drawn";
    EXPECT_GT(count(open, grey), 2000);
    // Three option lines: the list is at least two lines high below the field's top.
    EXPECT_GT(g.bottom - g.top, 2 * 30);
    long listText = 0;
    for (int y = g.top; y <= g.bottom; ++y)
        for (int x = g.left; x <= g.right; ++x)
            listText += dark(open, x, y);
    EXPECT_GT(listText, 200) << "no option text inside the list";

    // The event is zeroed apart from its scancode, so no modifier is held. It goes to the field,
    // which has to hand it on to the open list.
    field->keyPressed([] {
        SDL_KeyboardEvent event{};
        event.keysym.scancode = SDL_SCANCODE_DOWN;
        return event;
    }());
    const auto highlighted = draw("droplist-option");
    EXPECT_GT(count(highlighted, gui->dropList->selectionColour), 200);

    field->keyPressed([] {
        SDL_KeyboardEvent event{};
        event.keysym.scancode = SDL_SCANCODE_RETURN;
        return event;
    }());
    // One Down followed by Return gives the first option, so the list opens with nothing
    // highlighted and the first Down lands on "3F".
    EXPECT_EQ(field->text.asWStr(), u"3F");
    const auto closed = draw("droplist-closed");
    EXPECT_EQ(count(closed, grey), 0);
}

TEST_F(StandaloneElementGL, EditingShowsPanelSelectionAndCursor)
{
    field = makeField("DBS1-67");
    const auto idle = draw("field-idle");
    // A baseline: neither colour occurs in the idle picture, so later counts come from the
    // selection and the cursor themselves.
    EXPECT_EQ(count(idle, field->selectionColour), 0);
    EXPECT_EQ(count(idle, field->cursorColour), 0);

    // The end is exclusive: 2 to 5 in "DBS1-67" covers "S1-". Neither setEditing nor
    // setShowBackground was called, yet the edit panel is expected behind the text, so a selection
    // alone brings it up.
    field->setSelection(2, 5);
    const auto selected = draw("field-selection");
    // Three characters' worth of selection, a line high; the edit panel behind the text.
    EXPECT_GT(count(selected, field->selectionColour), 1000);
    EXPECT_GT(count(selected, field->backgroundColour), 1000);
    EXPECT_EQ(count(selected, field->cursorColour), 0);

    // Moving the cursor gives up the selection, so its colour vanishes and the cursor bar takes
    // over; the two are not shown together.
    field->moveCursorH(-1);
    const auto cursor = draw("field-cursor");
    EXPECT_EQ(count(cursor, field->selectionColour), 0);
    // A bar a tenth of the font size wide and a line high.
    EXPECT_GT(count(cursor, field->cursorColour), 80);

    field->setEditing(false, false);
    const auto done = draw("field-done");
    EXPECT_EQ(count(done, field->cursorColour), 0);
    EXPECT_EQ(count(done, field->selectionColour), 0);
}

TEST_F(StandaloneElementGL, OptionsWithBracketsAreShownAsTyped)
{
    field = makeField("A");
    field->setEditing(true, false);
    // If the brackets were taken as markup, fewer than three glyphs would appear.
    field->showOptionList({"[x]"});
    const auto open = draw("droplist-brackets");
    const ColourValue grey(0.9f, 0.9f, 0.9f, 1.0f);
    const Box g = boxOf(open, grey);
    ASSERT_FALSE(g.empty());
    // Three glyphs in the list's line: dark columns separated by gaps.
    int runs = 0;
    bool inRun = false;
    for (int x = g.left; x <= g.right; ++x) {
        bool any = false;
        for (int y = g.top; y <= g.bottom; ++y)
            any = any || dark(open, x, y);
        // Counts the steps from an empty column to one with dark pixels, so a glyph several
        // columns wide counts once: columns 0 1 1 0 1 give 2. Scanning inside the panel's box
        // leaves out the field's own text.
        runs += any && !inRun;
        inRun = any;
    }
    EXPECT_EQ(runs, 3);
}

// The backend on its own: sections of lines and triangles with colours, in 16- and 32-bit
// indices, drawn with the overlay's frame material.
TEST_F(StandaloneElementGL, ManualObjectsDrawLinesAndTrianglesWithBothIndexWidths)
{
    HlmsDRDatablock* material = gui->getFrameDatablock(1);
    ASSERT_NE(material, nullptr);
    const ColourValue green(0.1f, 0.7f, 0.2f, 1.0f), blue(0.2f, 0.2f, 0.9f, 1.0f), orange(1.0f, 0.5f, 0.0f, 1.0f);

    // Lines: a horizontal line across the picture at world z = -50 (50 pixels above centre).
    VORN::ManualObject* lines = makeObject();
    lines->begin("", VORN::OT_LINE_LIST);
    lines->position(-150, 0, -50);
    lines->colour(green);
    lines->position(150, 0, -50);
    lines->colour(green);
    // Indices count the position calls of this section from 0; a colour call applies to the vertex
    // begun just before it.
    lines->line(0, 1);
    lines->end()->setDatablock(material);

    // Triangles with 16-bit indices: a square left of centre.
    VORN::ManualObject* small = makeObject();
    small->begin("", VORN::OT_TRIANGLE_LIST);
    // The corners run bottom left, bottom right, top right, top left as the camera sees them.
    // World z = 0 is the picture's middle row and z = 40 lies below it, so the square covers about
    // columns 60 to 100 and rows 100 to 140.
    for (auto [x, z] : {std::pair{-100.0f, 40.0f}, {-60.0f, 40.0f}, {-60.0f, 0.0f}, {-100.0f, 0.0f}}) {
        small->position(x, 0, z);
        small->colour(blue);
    }
    small->quad(0, 1, 2, 3);
    small->end()->setDatablock(material);

    // Triangles with 32-bit indices: 70000 unused vertices first, then a square right of centre.
    VORN::ManualObject* wide = makeObject();
    wide->begin("", VORN::OT_TRIANGLE_LIST);
    // A 16-bit index ends at 65535. If 70000 to 70003 were cut to 16 bits they would become 4464
    // to 4467, all of them filler vertices at the origin, and the square would vanish instead of
    // being drawn elsewhere.
    for (int i = 0; i < 70000; ++i)
        wide->position(0, 0, 0);
    for (auto [x, z] : {std::pair{60.0f, 40.0f}, {100.0f, 40.0f}, {100.0f, 0.0f}, {60.0f, 0.0f}}) {
        wide->position(x, 0, z);
        wide->colour(orange);
    }
    wide->quad(70000, 70001, 70002, 70003);
    wide->end()->setDatablock(material);

    const auto p = draw("manual-objects");
    const Box l = boxOf(p, green), s = boxOf(p, blue), w = boxOf(p, orange);
    ASSERT_FALSE(l.empty());
    EXPECT_NEAR(l.right - l.left, 300, 3);
    EXPECT_LE(l.bottom - l.top, 2);
    EXPECT_NEAR((l.top + l.bottom) / 2, int(kStandaloneH) / 2 - 50, 2);
    ASSERT_FALSE(s.empty());
    EXPECT_NEAR(s.right - s.left, 40, 2);
    EXPECT_NEAR(s.bottom - s.top, 40, 2);
    EXPECT_NEAR(s.left, int(kStandaloneW) / 2 - 100, 2);
    EXPECT_NEAR(s.top, int(kStandaloneH) / 2, 2);
    ASSERT_FALSE(w.empty());
    EXPECT_NEAR(w.right - w.left, 40, 2);
    EXPECT_NEAR(w.left, int(kStandaloneW) / 2 + 60, 2);
    // The full square is 40 * 40 = 1600 pixels; the lower bound leaves room for its edges.
    EXPECT_GT(count(p, orange), 1400);

    // Unchanged sections are not written to the GPU again; a changed one is.
    const uint64_t before = VORN::manualObjectUploadStats().rewritten;
    draw("manual-objects-again");
    EXPECT_EQ(VORN::manualObjectUploadStats().rewritten, before);
    // Reopens section 0, whose vertices and indices are then all given again. The material is not
    // set a second time, so the section has to keep the one it had.
    small->beginUpdate(0);
    for (auto [x, z] : {std::pair{-100.0f, 40.0f}, {-60.0f, 40.0f}, {-60.0f, 0.0f}, {-100.0f, 0.0f}}) {
        small->position(x, 0, z);
        small->colour(green);
    }
    small->quad(0, 1, 2, 3);
    small->end();
    const auto changed = draw("manual-objects-changed");
    // Exactly one more: the line and the wide square were left alone and must not be uploaded
    // along with the changed section.
    EXPECT_EQ(VORN::manualObjectUploadStats().rewritten, before + 1);
    EXPECT_EQ(count(changed, blue), 0);
    // The green line is counted here too, about 300 pixels on top of the square's 1600.
    EXPECT_GT(count(changed, green), 1400);
}

TEST_F(StandaloneElementGL, SectionWithIndexPastItsVerticesIsNotDrawn)
{
    HlmsDRDatablock* material = gui->getFrameDatablock(1);
    ASSERT_NE(material, nullptr);
    const ColourValue blue(0.2f, 0.2f, 0.9f, 1.0f);
    VORN::ManualObject* bad = makeObject();
    bad->begin("", VORN::OT_TRIANGLE_LIST);
    for (auto [x, z] : {std::pair{-20.0f, 20.0f}, {20.0f, 20.0f}, {20.0f, -20.0f}}) {
        bad->position(x, 0, z);
        bad->colour(blue);
    }
    bad->triangle(0, 1, 2);
    // The section has vertices 0 to 2, so 5000 is out of range while the first triangle is valid
    // by itself. No blue at all therefore means that the whole section is left out, not just the
    // bad triangle.
    bad->triangle(0, 2, 5000);
    VORN::ManualObject::ManualObjectSection* section = bad->end();
    section->setDatablock(material);
    const auto p = draw("manual-object-bad-index");
    EXPECT_EQ(count(p, blue), 0);
    // The section was refused before any vertex array was made for it, not merely hidden when
    // drawing.
    EXPECT_TRUE(section->getVaos(VORN::VpNormal).empty());
}

// Runs without the fixture: the object is given null pointers, and its sections are just turned
// into elements and bytes in memory, with nothing drawn.
TEST(ManualObjectLayout, VertexBytesFollowTheSectionsAttributes)
{
    VORN::ManualObject object(1, nullptr, nullptr);
    object.begin("", VORN::OT_TRIANGLE_LIST);
    object.position(1, 2, 3);
    object.position(4, 5, 6);
    // Colour and texture coordinate are given to the second vertex alone, yet both become part of
    // the layout for the whole section; the first vertex is filled with white and zero
    // coordinates.
    object.colour(0.5f, 0.25f, 1.0f, 0.75f);
    object.textureCoord(0.1f, 0.2f, 7.0f);
    VORN::ManualObject::ManualObjectSection* section = object.end();
    const VORN::VertexElement2Vec elements = VORN::manualObjectVertexElements(*section);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].mSemantic, VORN::VES_POSITION);
    EXPECT_EQ(elements[1].mSemantic, VORN::VES_DIFFUSE);
    EXPECT_EQ(elements[1].mType, VORN::VET_FLOAT4);
    EXPECT_EQ(elements[2].mSemantic, VORN::VES_TEXTURE_COORDINATES);
    // The number of coordinates passed picks the type: three here give FLOAT3, two in the section
    // below give FLOAT2.
    EXPECT_EQ(elements[2].mType, VORN::VET_FLOAT3);
    const std::vector<uint8_t> bytes = VORN::manualObjectVertexBytes(*section);
    // Two vertices of 3 position, 4 colour and 3 texture floats: 2 * 10 * 4 = 80 bytes.
    ASSERT_EQ(bytes.size(), 2u * 10 * 4);
    std::vector<float> f(20);
    std::memcpy(f.data(), bytes.data(), bytes.size());
    // A vertex without a colour is white.
    const std::vector<float> want{1, 2, 3, 1, 1, 1, 1, 0, 0, 0, 4, 5, 6, 0.5f, 0.25f, 1.0f, 0.75f, 0.1f, 0.2f, 7.0f};
    EXPECT_EQ(f, want);

    // A second begin starts another section of the same object, with a layout of its own.
    object.begin("", VORN::OT_LINE_LIST);
    object.position(0, 0, 0);
    object.normal(0, 0, 1);
    object.textureCoord(0.5f, 0.5f);
    section = object.end();
    const VORN::VertexElement2Vec withNormal = VORN::manualObjectVertexElements(*section);
    ASSERT_EQ(withNormal.size(), 4u);
    EXPECT_EQ(withNormal[1].mSemantic, VORN::VES_NORMAL);
    EXPECT_EQ(withNormal[3].mType, VORN::VET_FLOAT2);
    // No colour was given, but its four floats are still there, between the normal and the texture
    // coordinate: 12 floats, or 48 bytes, for the one vertex.
    EXPECT_EQ(VORN::manualObjectVertexBytes(*section).size(), size_t(3 + 3 + 4 + 2) * 4);
}

}  // namespace
