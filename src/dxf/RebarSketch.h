// Shape sketches of single bars for table cells and preview images: the bar's centre line drawn
// to fit a cell, with the real length of every segment written beside it. Builders work in sheet
// metres relative to the cell's top-left corner (y up); writeRebarSketch turns a sketch into DXF
// entities of the calling thread's open block.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class BoundProcessor;
class DXF_IO;
class RebarData;
class SingleLine;

struct RebarSketch {
    std::shared_ptr<BoundProcessor> texts;            // text items (kind 5) and their obstacles
    std::vector<std::shared_ptr<SingleLine>> lines;  // sheet metres
    float height = 0;                                 // cell height the sketch needs
};

// Text height of every sketch in sheet metres (0.05 at start); image producers change it before
// they build. Read once per build.
extern std::atomic<float> sketchTextHeight;

// (sketch height, sum of the straight edge lengths of the first line), or (0, 0) without lines.
using RebarSketchResult = std::pair<float, float>;

// Geometric sketch of piece pieceIndex of the bar, fitted into the cell; marks are model points
// shown as short vertical strokes. option1 and option2 go to the geometry builder (outer lengths,
// rigid oblique legs).
void buildRebarSketch(RebarSketch& out, const VORN::Vector3& topLeft, float width, float height, RebarData* bar,
                      int pieceIndex, const std::vector<VORN::Vector3>& marks, bool option1, bool option2,
                      bool flipLabels, float marginFactor);
// Schematic sketch of one piece: a horizontal line with the end treatments of the bar's first and
// last pieces, reference ticks at two marks and the length label. The last three are ignored.
void buildSegmentRebarSketch(RebarSketch& out, const VORN::Vector3& topLeft, float width, float height,
                             RebarData* bar, int pieceIndex, const std::vector<VORN::Vector3>& marks, bool option1,
                             bool option2, bool flipLabels, float marginFactor);
// A straight bar across the middle 60 % of the cell.
void buildSimpleRebarSketch(RebarSketch& out, const VORN::Vector3& topLeft, float width, float height, float length);
// A bar drawn as a wave.
void buildWaveRebarSketch(RebarSketch& out, const VORN::Vector3& topLeft, float width, float height, float length);

void writeRebarSketch(RebarSketchResult& result, DXF_IO& document, const RebarSketch& sketch);
// buildRebarSketch (labels not flipped, margin factor 0.12), the cell borders chosen by sides
// (1 top, 2 right, 4 bottom, 8 left; they follow a grown height), then writeRebarSketch.
void drawFramedRebarSketch(RebarSketchResult& result, const VORN::Vector3& topLeft, float width, float height,
                           int sides, RebarData* bar, int pieceIndex, DXF_IO& document,
                           const std::vector<VORN::Vector3>& marks, bool option1, bool option2);
void drawSimpleRebarSketch(RebarSketchResult& result, const VORN::Vector3& topLeft, DXF_IO& document, float width,
                           float height, float ignored, float length);

// The grid cell the label arrangement rounds a coordinate to: int32_t(std::lround(v)), halves away
// from zero. The first form truncates by std::trunc; kept to check the other against.
int32_t sketchGridCell(float v);
int32_t sketchGridCellFirstForm(float v);
// sketchGridCell of four values at once.
void sketchGridCells(const float v[4], int32_t out[4]);

// Framed sketches drawn once per distinct sketch shape and cell and placed again by moving the
// lines and labels of the first: what drawFramedRebarSketch would draw, entity for entity and bit
// for bit. A placement is replayed only when the label arrangement at the new corner rounds to
// the same grid cells as the first one's (the arrangement is decided on the cells alone); else
// the sketch is drawn afresh there. Safe to share between threads.
class RebarSketchCache {
public:
    RebarSketchCache();
    ~RebarSketchCache();
    RebarSketchCache(const RebarSketchCache&) = delete;
    RebarSketchCache& operator=(const RebarSketchCache&) = delete;

    void drawFramed(RebarSketchResult& result, const VORN::Vector3& topLeft, float width, float height, int sides,
                    RebarData* bar, int pieceIndex, DXF_IO& document, const std::vector<VORN::Vector3>& marks,
                    bool option1, bool option2);

    // Placements replayed from a kept sketch, and sketches drawn afresh.
    size_t replayed() const;
    size_t drawnAfresh() const;
    // Distinct shapes kept.
    size_t shapes() const;

    struct Shape;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A private copy of a bar for sketching (a sketch measures the lines, which caches inside them),
// taken under the bar's lock: its shape, radius, ends and class code; no owner.
std::shared_ptr<RebarData> sketchCopyOfBar(RebarData& bar);

// The marks of a slab bar's sketch that show the panel edges: the bar's two stored panel-edge
// points (axisStart, axisEnd), or none when they coincide: a bar whose points no member code ever
// set holds the placeholder (1, 1, 1) twice, which is no point of the panel.
std::vector<VORN::Vector3> panelEdgeMarks(const RebarData& bar);

// Bounds of a line's tessellated points: minimum x, maximum y, maximum x, minimum y.
struct SketchLineBounds {
    float minX = 0, maxY = 0, maxX = 0, minY = 0;
};
SketchLineBounds sketchLineBounds(const SingleLine& line);

}  // namespace zel
