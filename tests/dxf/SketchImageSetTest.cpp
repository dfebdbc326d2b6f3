// Sketch pictures drawn off-screen at s pixels per metre through the size of the active view: the
// gates, the pages, the crops of each item, the labels kept inside their item, the gamma, and the
// PNG bytes the workbooks and the upload package take.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RecordingConsole.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "geometry/SingleLine.h"
#include "layout/BoundProcessor.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Image.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

using namespace zel;

namespace {

// An engine with one render package of the given size, made the active view.
class ActiveView {
public:
    ActiveView(uint32_t width, uint32_t height)
    {
        root.loadPlugin("RenderNull");
        root.setRenderSystem(root.getAvailableRenderers().front());
        root.initialise(false);
        render.sceneManager = root.createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "sketch");
        package = render.createRenderPackage();
        package->resize(width, height);
        render.currentPackage = package;
    }
    // The render manager lets go of its packages without destroying them: their maker does.
    ~ActiveView()
    {
        render.currentPackage = nullptr;
        delete package;
    }
    ActiveView(const ActiveView&) = delete;
    ActiveView& operator=(const ActiveView&) = delete;

    VORN::Root root;
    RenderManager render;
    RenderPackage* package = nullptr;
};

// A horizontal line across the middle of the cell at (x, y), 0.8 of its width.
SketchItem lineItem(float x, float y, float width, float height, int32_t key)
{
    SketchItem item;
    auto line = std::make_shared<SingleLine>();
    line->addPoint(VORN::Vector3(x + 0.1f * width, y - height / 2, 0));
    line->addPoint(VORN::Vector3(x + 0.9f * width, y - height / 2, 0));
    item.lines.push_back(line);
    item.width = width;
    item.height = height;
    item.x = x;
    item.y = y;
    item.key = key;
    return item;
}

int darkPixels(const VORN::Image& image, uint8_t below = 128)
{
    int n = 0;
    const uint8_t* p = image.getData();
    for (size_t i = 0; i < image.getSize(); ++i)
        n += p[i] < below;
    return n;
}

}  // namespace

TEST(SketchImageSetTest, GatesLeaveTheSetAsItWas)
{
    SketchImageSet set;
    set.images[7] = std::make_shared<VORN::Image>();
    set.images[7]->create(4, 4, VORN::PF_L8);
    const std::vector<SketchItem> items{lineItem(0, 0, 1, 0.2f, 1)};

    // No active view.
    EXPECT_FALSE(renderSketchPages(set, items, nullptr, false));
    EXPECT_FALSE(renderRebarSketchPair(set));
    EXPECT_EQ(sketchItemsPerRow(nullptr, 4), 4);

    ActiveView view(400, 300);
    ExportDxfParm fine;
    fine.excelPictureSize = 500;  // wider than the view
    EXPECT_FALSE(renderSketchPages(set, items, &fine, false));
    ASSERT_EQ(set.images.size(), 1u);
    EXPECT_TRUE(set.images.count(7));
    EXPECT_TRUE(set.pageImages.empty());
}

TEST(SketchImageSetTest, ItemsPerRowFollowTheViewAndTheScale)
{
    ActiveView view(1000, 600);
    int width = 0, height = 0;
    ASSERT_TRUE(activeSketchViewport(width, height));
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 600);
    ExportDxfParm options;
    for (const auto& [scale, perRow] : std::map<int, int>{{200, 5}, {250, 4}, {400, 2}, {500, 2}}) {
        options.excelPictureSize = scale;
        EXPECT_EQ(sketchItemsPerRow(&options, 9), perRow) << scale;
    }
    EXPECT_EQ(sketchItemsPerRow(nullptr, 9), 4);  // the default scale 250
}

TEST(SketchImageSetTest, GammaTable)
{
    struct Case {
        uint8_t in;
        int32_t index;
        uint8_t out;
    };
    for (const Case c : {Case{128, 1, 56}, Case{128, 0, 128}, Case{0, 3, 0}, Case{255, 2, 255}, Case{200, 3, 35},
                         Case{128, 9, 1}}) {
        EXPECT_EQ(int(sketchGammaLevel(c.in, c.index)), int(c.out)) << int(c.in) << " " << c.index;
    }
}

TEST(SketchImageSetTest, EmptyItemListGivesOneBlankPage)
{
    ActiveView view(1000, 600);
    SketchImageSet set;
    ASSERT_TRUE(renderSketchPages(set, {}, nullptr, true));
    ASSERT_EQ(set.pageImages.size(), 1u);
    EXPECT_TRUE(set.images.empty());
    EXPECT_EQ(set.pageImages[0]->getWidth(), 1000u);
    EXPECT_EQ(set.pageImages[0]->getHeight(), 600u);
    EXPECT_EQ(darkPixels(*set.pageImages[0], 255), 0);
    float w = -1, h = -1;
    EXPECT_TRUE(encodeCachedSketchPng(set, 3, w, h).empty());
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(SketchImageSetTest, EachItemIsCutToItsCellAndRowsBreakIntoPages)
{
    // 1000 x 600 at 250 px/m: four cells a row, 2.4 m visible; rows 1 m tall at y = 0, -1, -2, -3.
    ActiveView view(1000, 600);
    std::vector<SketchItem> items;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            items.push_back(lineItem(float(column), -float(row), 1.0f, row == 3 ? 0.0f : 1.0f, 10 * row + column));
    SketchImageSet set;
    ASSERT_TRUE(renderSketchPages(set, items, nullptr, false));
    // 0 - (-1) + 1 = 2 fits; the third row (0 + 2 + 1 = 3) starts a page at -2.
    EXPECT_EQ(set.pageImages.size(), 2u);
    // The fourth row has no height: no images.
    EXPECT_EQ(set.images.size(), 12u);
    for (const auto& [key, image] : set.images) {
        ASSERT_TRUE(image) << key;
        EXPECT_EQ(image->getFormat(), VORN::PF_L8);
        EXPECT_EQ(image->getWidth(), 250u) << key;
        EXPECT_EQ(image->getHeight(), 250u) << key;
        // The item's own line: 0.8 of the cell wide, one pixel thick, across the middle row.
        const uint8_t* p = image->getData();
        const size_t span = image->getRowSpan();
        int inMiddle = 0;
        for (int y = 123; y <= 126; ++y)
            for (int x = 0; x < 250; ++x)
                inMiddle += p[size_t(y) * span + size_t(x)] < 128;
        EXPECT_NEAR(inMiddle, 200, 3) << key;
        EXPECT_EQ(darkPixels(*image), inMiddle) << key;
    }
    float w = 0, h = 0;
    const std::string png = encodeCachedSketchPng(set, 21, w, h);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(w, 250);
    EXPECT_EQ(h, 250);
    VORN::Image back;
    back.loadFromMemory(png.data(), png.size());
    EXPECT_EQ(back.getWidth(), 250u);
    EXPECT_EQ(darkPixels(back), darkPixels(*set.images.at(21)));
}

TEST(SketchImageSetTest, CropsBeyondAThousandPixelsGetNoImage)
{
    ActiveView view(1600, 1200);
    const std::vector<SketchItem> items{lineItem(0, 0, 4.5f, 1.0f, 1), lineItem(0, -1.0f, 4.0f, 1.0f, 2),
                                        lineItem(0, -2.0f, 1.0f, 4.5f, 3)};
    SketchImageSet set;
    ASSERT_TRUE(renderSketchPages(set, items, nullptr, false));
    EXPECT_FALSE(set.images.count(1));  // 1125 px wide
    ASSERT_TRUE(set.images.count(2));   // 1000 px wide
    EXPECT_EQ(set.images.at(2)->getWidth(), 1000u);
    // 1125 px tall, but the view holds only 1200 - 500 of it: the crop is 700 px.
    ASSERT_TRUE(set.images.count(3));
    EXPECT_EQ(set.images.at(3)->getHeight(), 700u);
}

TEST(SketchImageSetTest, LabelsStayInsideTheirItem)
{
    ActiveView view(1000, 600);
    // A label anchored right on the first item's right edge, none on the second.
    SketchItem first = lineItem(0, 0, 1.0f, 0.4f, 1);
    first.lines.clear();
    first.content = std::make_shared<BoundProcessor>();
    first.content->addText(VORN::Vector2(1.0f, -0.2f), VORN::Vector2(1.0f, -0.2f), VORN::Vector2(1.0f, -0.2f), "2600", 0.06f, 0.6f,
                           0, 0, 1, false);
    SketchItem second = lineItem(1.0f, 0, 1.0f, 0.4f, 2);
    second.lines.clear();
    SketchImageSet set;
    ASSERT_TRUE(renderSketchPages(set, {first, second}, nullptr, true));
    ASSERT_TRUE(set.images.count(1) && set.images.count(2));
    EXPECT_GT(darkPixels(*set.images.at(1)), 20);
    EXPECT_EQ(darkPixels(*set.images.at(2), 250), 0);

    // Without texts nothing is drawn.
    ASSERT_TRUE(renderSketchPages(set, {first, second}, nullptr, false));
    EXPECT_EQ(darkPixels(*set.images.at(1), 250), 0);
}

TEST(SketchImageSetTest, SampleSketchPairAndPngEntries)
{
    ActiveView view(1000, 600);
    SketchImageSet set;
    ASSERT_TRUE(renderSampleSketches(set));
    ASSERT_TRUE(set.images.count(1) && set.images.count(2));
    for (int key : {1, 2}) {
        EXPECT_EQ(set.images.at(key)->getWidth(), 250u);
        EXPECT_GT(darkPixels(*set.images.at(key)), 100) << key;
    }
    // Both carry the label "2600" under the bar; the straight bar is one row of pixels, the wave
    // climbs and falls over many.
    const auto darkRows = [](const VORN::Image& image) {
        int rows = 0;
        for (uint32_t y = 0; y < image.getHeight(); ++y) {
            const uint8_t* row = image.getData() + y * image.getRowSpan();
            rows += std::any_of(row, row + image.getWidth(), [](uint8_t v) { return v < 128; });
        }
        return rows;
    };
    EXPECT_GT(darkRows(*set.images.at(2)), darkRows(*set.images.at(1)) + 5);

    set.images[12] = set.images.at(1);
    std::vector<std::string> names;
    ASSERT_TRUE(set.writePngEntries([&](const std::string& name, const std::string& bytes) {
        names.push_back(name);
        VORN::Image back;
        back.loadFromMemory(bytes.data(), bytes.size());
        return back.getWidth() == 250u;
    }));
    EXPECT_EQ(names, (std::vector<std::string>{"1.png", "2.png", "12.png"}));
    EXPECT_FALSE(set.writePngEntries([](const std::string&, const std::string&) { return false; }));

    destroyExportOptions(set);
    EXPECT_TRUE(set.images.empty());
    EXPECT_TRUE(set.pageImages.empty());
    EXPECT_TRUE(set.pixelBuffers.empty());
}

// A line with a bend that was moved after its arcs were tessellated (as the layout of bar shapes
// moves every sketch to its cell) is drawn where it now lies: the bend follows the straight legs
// and nothing is drawn in the cell it came from.
TEST(SketchImageSetTest, MovedBendsAreDrawnWhereTheirLinesNowLie)
{
    ActiveView view(1000, 600);
    auto line = std::make_shared<SingleLine>();
    line->addPoint(VORN::Vector3(0.1f, -0.2f, 0));
    line->addPoint(VORN::Vector3(0.6f, -0.2f, 0));
    line->addPoint(VORN::Vector3(0.8f, -0.4f, 0), 0.2f);  // a quarter bend
    line->addPoint(VORN::Vector3(0.8f, -0.8f, 0));
    line->buildArcCaches();
    ASSERT_FALSE(line->getArcPoints(2, -1).empty());
    for (SingleLine::Vertex& v : line->vertices)
        v.x += 2.0f;
    line->markArcsStale();
    SketchItem first = lineItem(0, 0, 1, 1, 1);
    first.lines.clear();
    SketchItem moved = lineItem(2, 0, 1, 1, 3);
    moved.lines = {line};
    SketchImageSet set;
    ASSERT_TRUE(renderSketchPages(set, {first, moved}, nullptr, false));
    ASSERT_EQ(set.images.size(), 2u);
    EXPECT_EQ(darkPixels(*set.images.at(1)), 0);
    // Legs of 125 and 100 pixels and the bend between them, all in the third cell.
    EXPECT_GT(darkPixels(*set.images.at(3)), 225);
    EXPECT_EQ(darkPixels(*set.pageImages.front()), darkPixels(*set.images.at(3)));

    // The same rasteriser draws a picture of its own without a view: the cell's corner (2, 0) at
    // the picture's corner, 250 px/m. Moved again, the bend follows once more.
    for (SingleLine::Vertex& v : line->vertices)
        v.y -= 0.1f;
    line->markArcsStale();
    VORN::Image picture;
    picture.create(250, 250, VORN::PF_L8);
    std::fill(picture.getData(), picture.getData() + picture.getSize(), uint8_t(255));
    ASSERT_TRUE(drawSketchLines(picture, {line}, 2.0f, 0.0f, 250.0f));
    EXPECT_NEAR(darkPixels(picture), darkPixels(*set.images.at(3)), 4);
    const uint8_t* p = picture.getData();
    EXPECT_LT(p[size_t(75) * picture.getRowSpan() + 100], 128);  // the first leg, 0.3 m down
    EXPECT_EQ(p[size_t(50) * picture.getRowSpan() + 100], 255);  // where it lay before
    VORN::Image colour;
    colour.create(4, 4, VORN::PF_R8G8B8);
    EXPECT_FALSE(drawSketchLines(colour, {line}, 0, 0, 250.0f));
}

namespace {

// What the renders must leave of the engine's active view: which package is current, its
// camera and its display settings.
struct ActiveViewState {
    RenderPackage* current = nullptr;
    VORN::Vector3 position;
    VORN::Quaternion orientation;
    float orthoWidth = 0, orthoHeight = 0;
    std::array<float, 4> background{};
    uint32_t visibilityMask = 0;
    int32_t displayFlags = 0;
    bool enabled = false;

    explicit ActiveViewState(const RenderManager& render) : current(render.currentPackage)
    {
        position = current->camera->getPosition();
        orientation = current->camera->getOrientation();
        orthoWidth = current->camera->getOrthoWindowWidth();
        orthoHeight = current->camera->getOrthoWindowHeight();
        background = current->backgroundColour;
        visibilityMask = current->visibilityMask;
        displayFlags = current->displayFlags;
        enabled = current->enabled;
    }
    bool operator==(const ActiveViewState& o) const
    {
        return current == o.current && position == o.position && orientation == o.orientation &&
               orthoWidth == o.orthoWidth && orthoHeight == o.orthoHeight && background == o.background &&
               visibilityMask == o.visibilityMask && displayFlags == o.displayFlags && enabled == o.enabled;
    }
};

}  // namespace

// A render that fails (here the view lookup, on the gate's call or inside the renderer after the
// caller's own work) reaches its caller as the error: the active view, the set and the console's
// progress stay as they were, and the next render works.
TEST(SketchImageSetTest, FailingRenderLeavesTheViewAndReachesTheCaller)
{
    ActiveView view(1000, 600);
    view.render.currentPackage->backgroundColour = {0.2f, 0.3f, 0.4f, 1.0f};
    view.render.currentPackage->visibilityMask = 0x0000FF0Fu;
    const ActiveViewState before(view.render);
    testsupport::RecordingConsole console;
    const std::vector<SketchItem> items{lineItem(0, 0, 1, 0.2f, 1)};
    struct Case {
        const char* name;
        int failingCall;  // the view lookup that fails, from 1
        std::function<bool(SketchImageSet&)> render;
    } cases[] = {
        {"pages", 1, [&](SketchImageSet& set) { return renderSketchPages(set, items, nullptr, true); }},
        {"pages after the gate", 2, [&](SketchImageSet& set) { return renderLineSetThumbnail(set, items, true); }},
        {"bar pair after the gate", 2, [](SketchImageSet& set) { return renderRebarSketchPair(set); }},
    };
    struct LookupReset {
        ~LookupReset() { sketchViewportSource = nullptr; }
    } reset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        sketchViewportSource = [&](int& width, int& height) {
            if (++calls == c.failingCall)
                throw std::runtime_error("view lookup failed");
            width = 1000;
            height = 600;
            return true;
        };
        SketchImageSet set;
        set.images[7] = std::make_shared<VORN::Image>();
        set.images[7]->create(4, 4, VORN::PF_L8);
        EXPECT_THROW(c.render(set), std::runtime_error);
        EXPECT_EQ(calls, c.failingCall);
        EXPECT_TRUE(ActiveViewState(view.render) == before);
        ASSERT_EQ(set.images.size(), 1u);
        EXPECT_TRUE(set.images.count(7));
        EXPECT_TRUE(set.pageImages.empty());
        EXPECT_TRUE(console.progress.empty());  // no finished render shown
        sketchViewportSource = nullptr;
        ASSERT_TRUE(c.render(set));
        EXPECT_FALSE(set.pageImages.empty());
        EXPECT_EQ(console.progress, std::vector<float>{1.0f});
        EXPECT_TRUE(ActiveViewState(view.render) == before);
        console.progress.clear();
    }
}
