// Raster pictures of line work that exists only as 2D geometry (bar shape sketches, plan views):
// the line sets are laid out as items on pages the size of the active 3D view, each page drawn
// off-screen at s pixels per metre in black on white with the items' labels, turned into grey
// levels with a gamma and cut into one small grey image per item. Exporters take PNG bytes from
// the set: the upload package stores every item image as a file, the workbooks embed single
// images by key. Application thread only; a workbook's rows may have workers encode item images
// while that thread waits for them (SlabSketchPictures::encodeAhead), which only reads them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VORN {
class Image;
}

namespace zel {

class BoundProcessor;
class SingleLine;
struct ExportDxfParm;

// One cell of line work: its lines (layout metres), the labels (text items of kind 5 of the
// content), the cell's size and its left and top edge in the layout plane (y decreases downwards),
// and the key of its image.
struct SketchItem {
    std::shared_ptr<BoundProcessor> content;
    std::vector<std::shared_ptr<SingleLine>> lines;
    float width = 0, height = 0;
    float x = 0, y = 0;
    int32_t key = 0;
};

// A page of the layout: items [firstItem, endItem) below the top y (metres).
struct SketchPage {
    size_t endItem = 0, firstItem = 0;
    float top = 0;
};

struct SketchImageSet {
    std::map<int32_t, std::shared_ptr<VORN::Image>> images;  // item images (grey) by key
    std::vector<std::shared_ptr<VORN::Image>> pageImages;    // the converted pages (grey)
    std::vector<std::vector<uint8_t>> pixelBuffers;          // read-back buffers of the last render

    // Adds every item image, in ascending key order, as PNG bytes under "<key>.png" through the
    // package's add call; true when every add call succeeded.
    bool writePngEntries(const std::function<bool(const std::string& name, const std::string& bytes)>& add) const;
};

// The options of a render: scale in pixels per metre, font index 0-2, gamma index 0-3 (gamma 1.0,
// 2.2, 4.2 or 8.2), the two line-style flags that pick the text height. Defaults without options.
struct SketchRenderOptions {
    int32_t scale = 250;
    int32_t fontIndex = 0;
    int32_t gammaIndex = 1;
    bool lineStyleFlag1 = false, lineStyleFlag2 = false;
};
SketchRenderOptions sketchRenderOptions(const ExportDxfParm* options);
// A read-back grey level through the gamma of the index: rnd(255 (v / 255)^gamma), halves away
// from zero.
uint8_t sketchGammaLevel(uint8_t value, int32_t gammaIndex);

// The size in pixels of the active view's render texture; false when there is no active view.
// The main window sets the source of its current view; without one the render manager's package
// being drawn, if any, serves.
bool activeSketchViewport(int& width, int& height);
extern std::function<bool(int& width, int& height)> sketchViewportSource;
// Items per row of a layout rendered at the options' scale: the active view's width div s (at
// least 1), or `fallback` without an active view.
int sketchItemsPerRow(const ExportDxfParm* options, int fallback);

// The core renderer: pages laid out from the items, drawn, converted and cut. False, with the set
// unchanged, without an active view or when its texture is narrower than the scale. Items with
// no width or height, or whose crop exceeds 1000 pixels either way, get no item image.
bool renderSketchPages(SketchImageSet& set, const std::vector<SketchItem>& items, const ExportDxfParm* options,
                       bool drawTexts);
// The caller's items with the default options and text height 0.06; needs a texture at least 250
// pixels wide.
bool renderLineSetThumbnail(SketchImageSet& set, const std::vector<SketchItem>& items, bool drawTexts);
// Two bar sketches with their length labels: key 1 a straight bar, key 2 a wavy web bar, each
// of that length in metres (2.6 m for the samples).
bool renderRebarSketchPair(SketchImageSet& set, float length = 2.6f);
// The name the sample workbooks call it by.
inline bool renderSampleSketches(SketchImageSet& set) { return renderRebarSketchPair(set); }

// The line rasteriser of the renders, for pictures made without a view: draws the lines (layout
// metres) in black into a grey picture (engine format L8), the layout point (originX, originY)
// at its top-left corner, scale pixels per metre and y downwards, lineWidth pixels wide, clipped to
// the picture; bends whose lines moved since they were tessellated are tessellated again. False
// for a picture of another format or without pixels.
bool drawSketchLines(VORN::Image& image, const std::vector<std::shared_ptr<SingleLine>>& lines, float originX,
                     float originY, float scale, int lineWidth = 1);
// The label font's text (UTF-8) in black, centred on (cx, cy) pixels of an RGB picture (engine
// format R8G8B8), fontSize pixels high, darkening what is there and clipped to the picture. False
// for a picture of another format, without pixels, or when the font cannot be opened.
bool drawPictureText(VORN::Image& image, const std::string& text, float cx, float cy, int fontSize);

// The PNG bytes of the item image of that key with its size in pixels; empty bytes and 0 x 0 when
// the key is absent or its image empty.
std::string encodeCachedSketchPng(const SketchImageSet& set, int32_t key, float& width, float& height);

// Frees the set's images and buffers.
void destroyExportOptions(SketchImageSet& set);

}  // namespace zel
