// The distinct bar shapes of the building, numbered once per export run: every bar line carries
// the number of its shape (SingleLine::sketchId) and every number gets one sketch, laid out on a
// grid. The sheets and workbooks then show a shape's picture by the number in the bar's line.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dxf/SketchImageSet.h"
#include "rebar/BarLineRecords.h"

namespace zel {

class BoundProcessor;
struct BuildingRecord;
class FloorLayer;
class RebarBatch;
class RebarData;
class SingleLine;
class walkingReinforcement;
struct ExportDxfParm;

// The run's images of the sketches by shape number: the sketch image set of the workbooks.
using BarShapeImageStore = SketchImageSet;

struct BarShapeSketch {
    std::shared_ptr<BoundProcessor> texts;
    std::vector<std::shared_ptr<SingleLine>> lines;  // sketch units, moved by position
    std::array<float, 2> size{0, 0};
    std::array<float, 2> position{0, 0};  // (0, 0) until the layout
    int32_t shapeNumber = 0;
};

// Appends the group's bars that are not removed and its truss bars; nothing for no group.
void addBarGroupBars(const RebarBatch* group, std::vector<std::shared_ptr<RebarData>>& bars,
                     std::vector<std::shared_ptr<walkingReinforcement>>& trussBars);

// Groups the bars' lines into distinct shapes and writes the next number from `next` into every
// line of each group, in the groups' order; the groups are appended to `groups`. Returns the
// next free number.
int32_t numberBarShapes(const std::vector<std::shared_ptr<RebarData>>& bars, BarLineGroups& groups, int32_t next);
// The same on up to `threads` threads (the calling one included), the bars read and the lines
// numbered in runs of about linesPerRun: the same numbers and groups for every count and run size.
// The form above uses a few threads for many bars, the calling thread alone for few.
int32_t numberBarShapes(const std::vector<std::shared_ptr<RebarData>>& bars, BarLineGroups& groups, int32_t next,
                        int threads, size_t linesPerRun);
// The same with the bars' signed lines kept in `kept` from one numbering of the list to the next
// (null: none, as the form above): the same numbers and groups for every table. The first form
// keeps the tables of the last few lists it numbered, each taken again by a list of the same size
// and first bar; a table whose list's first bar is gone is freed by the next numbering.
int32_t numberBarShapes(const std::vector<std::shared_ptr<RebarData>>& bars, BarLineGroups& groups, int32_t next,
                        int threads, size_t linesPerRun, KeptBarLineSignatures* kept);
// The room the first form's kept tables hold, in bytes.
size_t keptBarShapeSignatureBytes();

// One panel's ring bars with their length in whole millimetres (0: the panel has none).
struct PanelRingBars {
    int64_t lengthMm = 0;
    std::vector<std::shared_ptr<RebarData>> bars;
};
// Gives each distinct ring length, shortest first, the next number (written into the ring lines
// of all its panels) and a straight sketch of that length. Returns the next free number.
int32_t numberRingBars(const std::vector<PanelRingBars>& panels, std::vector<BarShapeSketch>& out, int32_t next,
                       float cellSize, float secondSize);
// Per group of identical truss bars a straight sketch of the chord length (number n, on the chord
// lines) and a web sketch (n + 1, on the web lines). Returns the next free number.
int32_t numberTrussShapes(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars,
                          std::vector<BarShapeSketch>& out, int32_t next, float cellSize, float secondSize);

// Numbers every distinct bar shape of the floors (ring bars of the slab panels by ascending
// length, then truss bars as pairs of a straight chord and a web sketch, then the bars of slab
// panels, of beams, columns and stairs, and of walls) and builds one sketch per number, laid out
// perRow to a row (cellSize apart; each row below the tallest sketch of the row before).
void collectBarShapeSketches(const std::vector<FloorLayer*>& floors, std::vector<BarShapeSketch>& out, float cellSize,
                             float secondSize, int perRow, const ExportDxfParm* request, bool web);

// Places the sketches on the grid (the layout step of collectBarShapeSketches): lines and labels
// move by each sketch's position.
void layoutBarShapeSketches(std::vector<BarShapeSketch>& sketches, float cellSize, int perRow);

// Moves a sketch by (dx, dy): the vertices of its lines and the positions of its labels (the text
// items of texts, when given; the obstacles around them stay).
void moveBarSketch(const std::vector<std::shared_ptr<SingleLine>>& lines, BoundProcessor* texts, float dx, float dy);

// The run's pictures of the bar shapes: numbers every distinct bar shape of the building's floors
// (collectBarShapeSketches, cell 1.0 and second size 0.2, as many a row as pictures of the
// request's size fit across the active view) and draws each sketch into its own image of the
// store, keyed by its shape number. The shape numbers are written into the bar lines even when
// nothing can be drawn; false, with the store empty, without an active view or when the view is
// narrower than one picture. The first form takes the current building.
bool renderBarShapeSketches(BarShapeImageStore& store, const ExportDxfParm* request, bool web);
bool renderBarShapeSketches(BarShapeImageStore& store, const BuildingRecord& building, const ExportDxfParm* request,
                            bool web);

}  // namespace zel
