// Plan arithmetic of a column's bar steps that needs no model objects: pairing the bars of two
// stacked columns, hoop levels and the grouping of hoop loops that would clash, lifting-ring and
// insert positions, and the exit routes of the grout pipes. The column steps feed these from
// their section record and settings and write the results into bars.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "catalogue/Column2D_Data.h"
#include "catalogue/RectHoopShape.h"
#include "rebar/RebarData.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Column2;

// An end treatment handed to the vertical-bar placement.
struct ColumnBarEndTemplate {
    RebarData::EndPointProperty end;
};
// What the placement of every vertical group shares.
struct ColumnVerticalBarContext {
    Column2* column = nullptr;
    float topGap = 0;  // storey height less the column height
    int32_t endPartType = 0;
    bool cavity = false;
    ColumnBarEndTemplate topEnd;
};

// Bar plan positions of a column section: h-side, b-side and corner layers; layer i of the three
// lists belongs together.
struct ColumnBarPositions : Column2D_Data::BarGroups {};

// The vertex storage of the first of a bar's lines, emptied, for the line that replaces them all:
// the bar steps that lay a bar anew rebuild its line in it without making a new block. Empty when
// there are no lines.
inline SingleLine::VertexList takeVertexStorage(SingleLineList& lines)
{
    SingleLine::VertexList storage;
    if (!lines.empty()) storage.swap(lines.front().vertices);
    storage.clear();
    return storage;
}

// One bar of a layer while stacked bars are paired: position in building coordinates, radius
// and the candidates of the other column (item index, plan distance), preferred one last.
struct ColumnBarItem {
    std::vector<std::pair<int32_t, float>> candidates;
    float radius = 0;
    float x = 0, z = 0;
};
using ColumnBarLayer = std::vector<ColumnBarItem>;

// A bar of the lower column and the matching bar of the upper column; radius 0 marks a side
// without a bar (its position then is 0, 0).
struct BarPairRecord {
    float r1 = 0, x1 = 0, z1 = 0;
    float r2 = 0, x2 = 0, z2 = 0;
    bool operator==(const BarPairRecord&) const = default;
};

// Pairs the layers of the upper column (upper) with those of the lower column (lower), layer by
// layer up to the smaller layer count.
std::vector<BarPairRecord> pairBarLayers(std::vector<ColumnBarLayer> upper, const std::vector<ColumnBarLayer>& lower);

// ---- hoops ---------------------------------------------------------------------------------
// Hoop levels from a to b: the dense spacing s1 over the bottom length Db and the top length Dt,
// s2 between them.
std::vector<float> hoopLevels(float a, float b, float s1, float s2, float Db, float Dt);

// A hoop loop: points (x, y, z, arc value); its plan box is hoopLoopPlanBox (Column2.h).
using HoopLoop = std::vector<std::array<float, 4>>;
// Loops grouped so that no two boxes of a group overlap; the first group goes to the level
// height, the others alternately below and above it.
std::vector<std::vector<HoopLoop>> groupNonOverlappingShapes(const std::vector<HoopLoop>& loops);
bool compareHoopShapes(const HoopLoop& a, const HoopLoop& b);

// ---- lifting rings and inserts -------------------------------------------------------------
// Ring plan points (x, z): the rings of the long axis, then (four rings) those of the short axis.
std::pair<std::vector<std::pair<float, float>>, std::vector<std::pair<float, float>>> liftingRingPositions(
    int32_t count, float W, float D, float margin);

// One straight insert: outer vertex at the face, inner vertex at its depth.
struct InsertLine {
    VORN::Vector3 outer, inner;
};
// Inserts of one family: faces 1, 2, 4, 8 of the mask in that order, each height, each position
// along the face.
std::vector<InsertLine> faceInsertLines(int32_t perFace, int32_t mask, float sideMargin, const std::vector<float>& heights,
                                        float depth, float W, float D, bool circular);
int32_t faceBitCount(int32_t mask);

// ---- grout pipes ---------------------------------------------------------------------------
// Input of the route search: every sleeve at its plan position with its own pipe width.
struct GroutSleeveInput {
    float x = 0, z = 0;
    float pipeWidth = 0;  // larger of the sleeve's two pipe widths
};
struct GroutRouteInput {
    float W = 0.6f, D = 0.6f;
    bool circular = false;
    int32_t faceMask = 15;
    int32_t maxSideCount = 2;
    float cover = 0.02f;
    float hoopRadius = 0.004f;
    float E = 0;  // largest sleeve half-width
    float w = 0;  // largest pipe width
    std::vector<GroutSleeveInput> sleeves;
};
struct GroutRoute {
    int32_t state = -1;  // -1 no route, 0 first row, 1.. assigned to a slot in pass order
    int32_t face = 0;    // exit face bit
    int32_t slot = -1;
    std::vector<std::pair<float, float>> points;  // plan points (x, z): bend point, exit
};
struct GroutRouteResult {
    std::vector<GroutRoute> routes;  // one per input sleeve
    std::vector<int32_t> groupOrder;  // sleeve indices in routing order (face groups ascending)
    struct Slot {
        float x = 0, z = 0;
        int32_t face = 0;
        int32_t count = 0;
    };
    std::vector<Slot> slots;
};
GroutRouteResult routeGroutSleeves(const GroutRouteInput& input);
// Stacks the first (or, with `second`, the second) pipes of the sleeves sharing one exit: the
// lowest end stays, each next pipe gets a vertex 0.01 along its first segment and from there on
// is moved up or down so that it leaves the face 0.01 above the pipe before it.
void stackGroutPipes(const std::vector<RebarData*>& pipes, bool second);

}  // namespace zel
