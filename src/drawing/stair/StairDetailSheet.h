// The detail sheet of a group of identical precast stair flights: frame and title block, thirteen
// views of the flight each centred in its area of the stair layout, and the table block. The
// views read only the flight's prepared drawing data, its groups and its solids; nothing of the
// model changes, so several sheets may draw into one document from several workers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layout/LayoutSet_Base.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class DXF_IO;
class LayoutSet_SubStair;
class MoveableMesh;
class RebarBatch;
class subStairStair;

// What one sheet hands its views: the sheet's own values (the flight's are never written from a
// worker) and the solids the views draw.
struct StairSheetContext {
    subStairStair* flight = nullptr;
    DXF_IO* document = nullptr;
    std::vector<BaseObject*> identical;  // sorted by floor and number; the flight alone when empty
    float scale = 40.0f;                 // drawing scale denominator
    float textHeight = 0.1f;             // model text height h = scale × 0.0025
    float spacing = 1.6f;                // model spacing S = 16 h
    // The stair sheet switches: "钢筋明细表", "预埋件明细表", "总体参数表", "图名", "比例",
    // "图纸编号", "模具号".
    std::array<uint8_t, 7> switches{1, 1, 1, 1, 1, 1, 1};
    // Character height of the table texts in units of the table block, set by the sheet from the
    // block's insert scale so that they print no smaller than the sheet's least text size.
    float tableCharHeight = 60.0f;
    std::shared_ptr<MoveableMesh> mainSolid, secondSolid, fullSolid, detailSolids;
    // The main solid's outline seen from above and from below, projected once for the two plan
    // views and once for the two bottom views.
    std::shared_ptr<std::vector<VORN::Vector2>> planOutline, bottomOutline;
    // The elevation's outline extent (x0, y0, x1, y1), which the main sections compare their cut
    // with; empty until the elevation is drawn.
    std::array<float, 4> elevationExtent{0, 0, 0, 0};
    bool elevationDrawn = false;
    // World to flight frame: the flight's own bar groups are placed in the world, the views look
    // at the flight; the copies of the prepared drawing data lie in the flight's frame.
    VORN::Matrix4 worldToFlight = VORN::Matrix4::IDENTITY;
    // The bar groups the views draw: the prepared copies once taken, else the flight's own.
    std::array<RebarBatch*, 10> groups{};
    bool groupsTaken = false;
    // The box the last view drew, its dimensions and title included (left, top, right, bottom;
    // metres from the view's position); all 0 when it drew nothing.
    std::array<float, 4> lastViewBox{0, 0, 0, 0};
    RebarBatch* group(int slot) const;
};

// The concrete grade text of an index: "C20" .. ">=60", "未设置" for 9, empty for any other.
std::string stairConcreteGradeText(int32_t index);

// Position and insert scale of the table block: the block keeps the inner top-right corner of the
// table area and grows to the left by the table factor; its scale is (scale / 40) × factor. A
// factor that is not above 0 counts as 1. Millimetres.
struct StairTableBlockPlacement {
    VORN::Vector3 anchor;
    float scale = 1.0f;
};
StairTableBlockPlacement stairTableBlockPlacement(const LayoutRect& inner, float scale, float tableFactor,
                                                  const VORN::Vector3& origin);

// The character height of the table texts in a table block inserted at blockScale on a sheet
// of 1:scale: the tables' usual 60, raised so that a text prints at least 1.85 mm on paper.
float stairTableCharHeight(float blockScale, float scale);

// The slope chain of a main section: counts[i] is the number of equal spacings that entry i
// closes (entry 0 starts the chain), lengths[i] the length from entry i - 1 to entry i. Segments
// shorter than the room for their text are flagged (their end entry's count made negative) so
// that neighbours alternate: of the first two the shorter, at the end the last or the one
// before it, elsewhere one whose predecessor is not flagged.
void flagCrowdedSlopeSegments(std::vector<int>& counts, const std::vector<float>& lengths, float room);

// A diameter of a dowel hole in an end section: from a to b at the section's top or bottom edge,
// its dimension line 1.5 text heights beyond it in the direction (+1 up, -1 down).
struct StairDiameterPair {
    VORN::Vector2 a, b;
    int direction = 1;
};
// The diameters of the dowel holes from the cut's segments (point pairs, view metres): every two
// steep walls whose lower ends stand 2 r1 or 2 r2 apart give one at the edge nearer the first
// wall's middle, and one at the other edge as well when a wall slopes; each such pair of walls
// also gives its middle (centres). With at most two diameters all go to the top edge y1.
std::vector<StairDiameterPair> findDowelDiameterPairs(const std::vector<VORN::Vector2>& segments, float r1, float r2,
                                                     float y0, float y1, std::vector<float>& centres);

// A section symbol at both ends of the cut A-B (view metres), ends moved out by 1.2 h: "_xu" or
// "_xd" (variant 1 or 0) for a mostly horizontal cut, "_yr" or "_yl" otherwise, turned with an
// oblique cut; inserted on "PC-符号" at the view position (millimetres) with scale S.
void addSectionCutMark(StairSheetContext& sheet, const VORN::Vector3& position, VORN::Vector2 a, VORN::Vector2 b,
                       int number, int variant);

// A box of the flight's frame (metres), corners ordered.
struct StairBarBox {
    VORN::Vector3 min, max;
};

// For every bar of the group with a shape: the extent of its vertices in the view as outer
// dimensions on the sides asked (mode -1 low edge, 0 middle, 1 high edge); with a box only the
// bar's lines that meet it count. Bars are read under their locks; nothing changes.
class DimProcessor;
void addBarGroupExtentDims(const VORN::Matrix4& view, DimProcessor& processor, const RebarBatch* group, bool left,
                           bool top, bool right, bool bottom, int mode, const StairBarBox* box = nullptr);

// The mark of one bar piece (the number text of its schedule entry), led to the band above the
// view for a mostly horizontal piece, to the band left of it otherwise; pieces shorter than 0.01
// in the view get none.
class SingleLine;
void addBarPieceMark(DimProcessor& processor, const VORN::Matrix4& view, const SingleLine& piece,
                     const VORN::Vector3& offset, const std::string& text, const VORN::Vector2& horizontalStart,
                     const VORN::Vector2& horizontalEnd, const VORN::Vector2& verticalStart,
                     const VORN::Vector2& verticalEnd);
// Marks every piece of the group's bars (only the bar at barIndex unless it is -1) with the number
// of the schedule entry its line went into.
void addBarGroupMarks(const StairSheetContext& sheet, const VORN::Matrix4& view, DimProcessor& processor,
                      const RebarBatch* group, const VORN::Vector2& horizontalStart,
                      const VORN::Vector2& horizontalEnd, const VORN::Vector2& verticalStart,
                      const VORN::Vector2& verticalEnd, int barIndex);

// The views; each takes the view position in millimetres and returns the view's size in metres
// (0, 0 when it has nothing to draw).
VORN::Vector2 drawFlightPlanView(StairSheetContext& sheet, const VORN::Vector3& position, bool withBars);
VORN::Vector2 drawFlightBottomView(StairSheetContext& sheet, const VORN::Vector3& position, bool withBars);
VORN::Vector2 drawFlightElevationView(StairSheetContext& sheet, const VORN::Vector3& position);
VORN::Vector2 drawFlightAxonometricView(StairSheetContext& sheet, const VORN::Vector3& position, float viewScale);
// variant 0 and 1: the two main sections with the flight's bars.
VORN::Vector2 drawFlightMainSection(StairSheetContext& sheet, const VORN::Vector3& position, int variant);
// end 0 lower, 1 upper; bars false for 1-1 and 2-2, true for 4-4 and 5-5.
VORN::Vector2 drawFlightEndSection(StairSheetContext& sheet, const VORN::Vector3& position, int end, bool bars);
// 6-6: the slab cut perpendicular to the slope.
VORN::Vector2 drawFlightSlabSection(StairSheetContext& sheet, const VORN::Vector3& position);

}  // namespace zel
