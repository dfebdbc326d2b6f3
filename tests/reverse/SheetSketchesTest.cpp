// The bar-sketch sheet (cells, scales, indexes, layout) and the sketch pictures stored in the
// rows, opened by python3-pil.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "TestSupport.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/RebarSketch.h"
#include "dxf/SketchImageSet.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "reverse/ParmTabSearchProssor.h"
#include "vorn/core/Image.h"

namespace zel {
namespace {

std::shared_ptr<rebarInfo> sketchedRow(float w, float h, int32_t kind = 0)
{
    auto r = std::make_shared<rebarInfo>();
    r->kind = kind;
    r->sketchBox = {w, h, 0, 0};
    SingleLine l;
    l.addPoint(VORN::Vector3(0.05f * w, -h / 2, 0));
    l.addPoint(VORN::Vector3(0.95f * w, -h / 2, 0));
    r->sketchLines.push_back(l);
    auto t = std::make_shared<textItem>();
    t->text = "1500", t->x = w / 2, t->z = -h / 4, t->size = h / 5;
    r->sketchTexts.push_back(t);
    r->unitLength = 1.5f;
    return r;
}

TEST(SheetSketches, CellsIndexesAndLayout)
{
    ParmTabSearchProssor p;
    auto* sheet = newDrawingRecord();
    sheet->result = makeAttachedDataRecord();
    p.sheets.push_back(sheet);
    auto& rebars = sheet->result->rebars;
    rebars = {sketchedRow(3.0f, 1.0f), sketchedRow(1.0f, 1.0f), sketchedRow(0, 0.5f)};
    auto plainTruss = std::make_shared<rebarInfo>();  // a length, no sketch: two generated cells
    plainTruss->kind = 3;
    plainTruss->unitLength = 2.7f;
    auto ownTruss = sketchedRow(2.0f, 1.0f, 3);
    sheet->result->trusses = {plainTruss, ownTruss};
    auto after = sketchedRow(1.0f, 1.0f);
    auto* second = newDrawingRecord();
    second->result = makeAttachedDataRecord();
    second->result->rebars = {after};
    p.sheets.push_back(second);
    std::vector<SketchCell> cells;
    p.buildRebarSketchSheet(cells, 1.0f, 0.2f, 4);
    // Aspect ratios up to 3 in a cell of ratio 5: every scale times 0.6.
    ASSERT_GE(cells.size(), 6u);
    EXPECT_NEAR(cells[0].width, 0.6f, 1e-6);
    EXPECT_NEAR(cells[0].height, 0.2f, 1e-6);
    EXPECT_NEAR(cells[2].height, 0.2f / 0.5f * 0.5f * 0.6f, 1e-6);  // width 0: scaled by its height
    EXPECT_EQ(rebars[0]->sketchIndex, 1);
    EXPECT_EQ(plainTruss->sketchIndex, 4);
    EXPECT_EQ(plainTruss->sketch2Index, 5);
    EXPECT_EQ(ownTruss->sketchIndex, 6);
    EXPECT_EQ(ownTruss->sketch2Index, 6);
    EXPECT_EQ(after->sketchIndex, 8);
    // The fifth cell starts the second row, below the tallest cell of the first.
    float tallest = 0;
    for (size_t i = 0; i < 4; ++i)
        tallest = std::max(tallest, cells[i].height);
    EXPECT_FLOAT_EQ(cells[4].position[0], 0.0f);
    EXPECT_FLOAT_EQ(cells[4].position[1], -tallest);
    EXPECT_FLOAT_EQ(cells[1].position[0], 1.0f);
    EXPECT_NEAR(cells[1].lines[0]->vertices[0].x, 1.0f + 0.05f * 0.2f * 0.6f * 1.0f / 0.2f, 1e-5);
}

TEST(SheetSketches, PicturesInTheRows)
{
    ParmTabSearchProssor p;
    auto* sheet = newDrawingRecord();
    sheet->result = makeAttachedDataRecord();
    p.sheets.push_back(sheet);
    auto row = sketchedRow(1.0f, 0.2f);
    auto truss = std::make_shared<rebarInfo>();
    truss->kind = 3;
    truss->unitLength = 2.7f;
    sheet->result->rebars = {row};
    sheet->result->trusses = {truss};
    p.buildOverlay();
    p.encodeSketchImages();
    EXPECT_TRUE(p.frameOverlay->isDisplayed());  // shown again after rendering
    ASSERT_FALSE(row->sketchPng.empty());
    EXPECT_EQ(row->sketchWidth, 300.0f);
    EXPECT_EQ(row->sketchHeight, 60.0f);
    EXPECT_TRUE(row->sketch2Png.empty());
    EXPECT_FALSE(truss->sketchPng.empty());
    EXPECT_FALSE(truss->sketch2Png.empty());
    // A second call while the pictures are held renders nothing again.
    row->sketchPng.clear();
    p.encodeSketchImages();
    EXPECT_TRUE(row->sketchPng.empty());

    testsupport::TempDir dir;
    const std::string png = (dir.path() / "row.png").string();
    std::ofstream(png, std::ios::binary) << truss->sketchPng;
    const std::string pngRow = (dir.path() / "row1.png").string();
    p.sketchRenderer.reset();
    p.encodeSketchImages();
    std::ofstream(pngRow, std::ios::binary) << row->sketchPng;
    // The bar line runs across the middle of the row's cell (y -0.1 of 0.2: pixel row 30).
    const std::string script = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('L')
print(im.size[0], im.size[1], min(im.getpixel((x, 30)) for x in range(40, 260)), im.getpixel((150, 5)))
)";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", script, pngRow}, &out), 0) << out;
    EXPECT_EQ(out, "300 60 0 255\n");
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", "import sys\nfrom PIL import Image\nprint(Image.open(sys.argv[1]).size)", png}, &out), 0) << out;
    EXPECT_EQ(out, "(300, 60)\n");
}

// The sheet's cells through the sketch renderer: every cell's picture under its index, the gate
// of the view's width against the scale, the text height of the first line-style flag.
TEST(SheetSketches, SheetThumbnailRendersEveryCellUnderItsIndex)
{
    ParmTabSearchProssor p;
    auto* sheet = newDrawingRecord();
    sheet->result = makeAttachedDataRecord();
    p.sheets.push_back(sheet);
    sheet->result->rebars = {sketchedRow(1.0f, 0.2f), sketchedRow(2.0f, 0.5f)};
    const auto previousView = sketchViewportSource;
    int viewWidth = 1000;
    sketchViewportSource = [&](int& width, int& height) {
        width = viewWidth;
        height = 800;
        return true;
    };
    ExportDxfParm options;
    options.presetSwitch1 = true;
    SketchImageSet set;
    ASSERT_TRUE(renderSheetThumbnail(set, p, &options));
    EXPECT_FLOAT_EQ(sketchTextHeight.load(), 0.048f);
    ASSERT_EQ(set.images.size(), 2u);
    EXPECT_EQ(set.images.begin()->first, sheet->result->rebars[0]->sketchIndex);
    EXPECT_EQ(std::next(set.images.begin())->first, sheet->result->rebars[1]->sketchIndex);
    // The first cell is 1.0 m wide at 250 pixels a metre, and shows its bar's line.
    const auto& first = *set.images.begin()->second;
    EXPECT_EQ(first.getWidth(), 250u);
    const uint8_t* pixels = first.getData();
    EXPECT_LT(*std::min_element(pixels, pixels + first.getSize()), 128);
    // Without the flag the text height is 0.06; a view narrower than the scale renders nothing.
    options.presetSwitch1 = false;
    ASSERT_TRUE(renderSheetThumbnail(set, p, &options));
    EXPECT_FLOAT_EQ(sketchTextHeight.load(), 0.06f);
    viewWidth = 200;
    SketchImageSet untouched;
    EXPECT_FALSE(renderSheetThumbnail(untouched, p, &options));
    EXPECT_TRUE(untouched.images.empty() && untouched.pageImages.empty());
    sketchViewportSource = previousView;
}

// In work phase 2 the floor shown is hidden while the pictures are drawn and shown again
// afterwards; a floor hidden by the user stays hidden, and the overlay is left as it was.
TEST(SheetSketches, ShownFloorComesBackAfterThePictures)
{
    ObjectManager manager;
    manager.workPhase = [] { return int32_t(2); };
    auto hidden = makeShape3D(), shown = makeShape3D(), later = makeShape3D();
    hidden->setVisible(false);
    for (const auto& floor : {hidden, shown, later})
        manager.currentBuilding().floors.push_back(floor);
    ASSERT_TRUE(shown->isDisplayed());
    ParmTabSearchProssor p;
    auto* sheet = newDrawingRecord();
    sheet->result = makeAttachedDataRecord();
    p.sheets.push_back(sheet);
    auto row = sketchedRow(1.0f, 0.2f);
    sheet->result->rebars = {row};
    p.buildOverlay();
    p.encodeSketchImages();
    EXPECT_FALSE(row->sketchPng.empty());
    EXPECT_TRUE(shown->isDisplayed());
    EXPECT_TRUE(later->isDisplayed());
    EXPECT_FALSE(hidden->isDisplayed());
    EXPECT_TRUE(p.frameOverlay->isDisplayed());
}

// An overlay shape that cannot be hidden.
struct UnhideableOverlay : Shape3D {
    void setVisible(bool value) override
    {
        if (!value)
            throw std::runtime_error("overlay refused to hide");
        Shape3D::setVisible(value);
    }
};

// Pictures that fail part of the way into hiding the overlays leave every overlay shown, keep no
// pictures and let the failure reach the caller.
TEST(SheetSketches, OverlaysComeBackWhenThePicturesFail)
{
    ParmTabSearchProssor p;
    auto* sheet = newDrawingRecord();
    sheet->result = makeAttachedDataRecord();
    p.sheets.push_back(sheet);
    auto row = sketchedRow(1.0f, 0.2f);
    sheet->result->rebars = {row};
    p.buildOverlay();
    p.markOverlay = makeObject<UnhideableOverlay>();  // hidden last, after the other two
    ASSERT_TRUE(p.frameOverlay->isDisplayed());
    ASSERT_TRUE(p.rebarOverlay->isDisplayed());
    EXPECT_THROW(p.encodeSketchImages(), std::runtime_error);
    EXPECT_TRUE(p.frameOverlay->isDisplayed());
    EXPECT_TRUE(p.rebarOverlay->isDisplayed());
    EXPECT_TRUE(p.markOverlay->isDisplayed());
    EXPECT_FALSE(p.sketchRenderer);
    EXPECT_TRUE(row->sketchPng.empty());
}

}  // namespace
}  // namespace zel
