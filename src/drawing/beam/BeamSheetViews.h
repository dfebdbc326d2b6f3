// The views of a beam's detail sheet, drawn from the beam's sheet snapshot (never from the live
// beam): the legend, the plan and front views, and what they share — the sheet's drawing context
// (scale, text and symbol units, export options), the view matrices, the outline block, the
// preparation and finishing of a view's DimProcessor, face marks, consolidation plates and
// built-in holes.
//
// Frames: beam-local metres (X along the axis, Y up from the bottom face, Z across the width);
// view metres after the view matrix (drawing plane z = 0); sheet millimetres in the DXF. A view
// point handed to a view is in sheet millimetres.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "dxf/ObjectViews.h"
#include "layout/LineProjection.h"
#include "layout/RebarViewProjection.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DimProcessor;
class DXF_IO;
class RebarBatch;
struct BeamSheetDrawingData;
struct BeamSheetSnapshot;
struct DxfTable;
struct ExportDxfParm;

// What every view of one sheet shares. The sizes live here, not in the beam.
struct BeamSheetContext {
    const BeamSheetSnapshot* snapshot = nullptr;
    float sheetScale = 40.0f;      // layout scale, capped at 50
    float sheetTextUnit = 0.1f;    // 0.0025 x scale, metres
    float sheetSymbolUnit = 1.6f;  // 16 text units
    bool isExportSection = true;
    bool isSimpleDWG = false;
    bool isSimpleMainDim = false;
    // The beam sheet options: 0 parameter and count tables, 1 bar schedule, 2 embedded parts,
    // 3 location plan, 4-6 to the sheet frame, 7 axonometric view, 8 not read.
    std::array<bool, 9> sheetOptions{true, true, true, true, true, true, true, true, true};
    // Off: bars are projected without hidden-line removal (a baseline of the benchmarks).
    bool hideBars = true;

    const BeamSheetDrawingData& data() const;
};

// The context of a sheet at the layout's scale (a scale above 50 is drawn at 50); the export
// options when given. A snapshot without drawing data is refused: the context's snapshot is null.
BeamSheetContext makeBeamSheetContext(const BeamSheetSnapshot& snapshot, float layoutScale,
                                      const ExportDxfParm* options);

// The view matrix of a kind (1 plan, 2 front, 3/4 ends, 5 axonometric) looking from the eye
// (beam-local), turned with the sheet when the sheet is flipped.
VORN::Matrix4 beamViewMatrix(const BeamSheetContext& context, int32_t kind, const VORN::Vector3& eye);
// The views' reference point (0, centre height of the drawing box, 0).
VORN::Vector3 beamViewReferencePoint(const BeamSheetContext& context);

// The outline of the body without keys as an unnamed block at the view point on "PC-梁"; with
// keys, the cut of the key faces on "键槽" in the same block (returned through keyLines). The
// outline segments go to outline; the result is the drawn extent (min x, min y, max x, max y).
std::array<float, 4> drawBeamOutlineBlock(const BeamSheetContext& context, DXF_IO& document,
                                          const VORN::Matrix4& view, const VORN::Vector3& viewPoint, bool withKeys,
                                          SharedSegment2DList& outline, SharedSegment2DList* keyLines);

// Text style, component box (the drawing box's two corners through the view) and drawn extent.
void prepareViewDimensions(const BeamSheetContext& context, const VORN::Matrix4& view, DimProcessor& processor,
                           const std::array<float, 4>& drawnExtent);

// Row layout, dimensions, texts, labels and the title on "PC-dim1"; returns the title writer's
// size (width, height + 0.5, metres).
VORN::Vector2 finishBeamView(DimProcessor& processor, DXF_IO& document, const VORN::Vector3& viewPoint,
                             const std::string& title);

// Where the face marks along the beam go (view x).
float beamFaceMarkX(const BeamSheetContext& context, const VORN::Matrix4& view);
// A face-mark block at a view point (metres) on "详细标注", at the scale given (0.75 unless the
// sheet's scale asks for larger, faceMarkScale).
void insertBeamFaceMark(DXF_IO& document, const VORN::Vector3& viewPoint, const char* block, float x, float y,
                        float scale = 0.75f);

// The consolidation plates in a block of their own, each labelled "M" + (group + 1) above the view.
void drawBeamConsolidatePlates(const BeamSheetContext& context, DXF_IO& document, const VORN::Matrix4& view,
                               const VORN::Vector3& viewPoint, DimProcessor& processor, float topDistance,
                               float rightDistance);

enum class BeamHoleView { Plan, Front, TieHoleLayout };
// The built-in holes the view shows, with their dimensions and names.
void drawBeamBuiltInHoles(const BeamSheetContext& context, DXF_IO& document, const VORN::Matrix4& view,
                          const VORN::Vector3& viewPoint, DimProcessor& processor, BeamHoleView which);
// Whether the view shows the item of that kind and vertical flag.
bool beamHoleShownIn(BeamHoleView which, int32_t kind, bool vertical);

// Bars of a group as projected lines (hidden by the body unless told otherwise), in a block on the
// layer; nothing for a null group. The flags cut away the parts in front of the view plane and
// keep the front parts.
void drawBeamBarGroup(const BeamSheetContext& context, DXF_IO& document, const VORN::Matrix4& view,
                      const VORN::Vector3& viewPoint, RebarBatch* group, const char* layer, bool hidden = true,
                      bool option1 = false, bool option2 = false, const ViewClipBox& clip = {});
// The anchor plates of a group (only the plates) in a block on "PC-锚固头".
void drawBeamAnchorHeads(const BeamSheetContext& context, DXF_IO& document, const VORN::Matrix4& view,
                         const VORN::Vector3& viewPoint, RebarBatch* group, bool hidden = true);

// ---- views ------------------------------------------------------------------------------------
// The legend block at P (millimetres); returns its width and height in metres.
VORN::Vector2 drawSheetLegend(const BeamSheetContext& context, DXF_IO& document, const VORN::Vector3& point);
// "俯视图" at the view point (millimetres); returns the title writer's size.
VORN::Vector2 drawPlanView(const BeamSheetContext& context, DXF_IO& document, const VORN::Vector3& viewPoint);
// "正视图" at the view point (millimetres); returns the title writer's size.
VORN::Vector2 drawFrontView(const BeamSheetContext& context, DXF_IO& document, const VORN::Vector3& viewPoint);

// "正视配筋图" at the view point (millimetres): every bar group with labels and dimensions.
VORN::Vector2 drawReinforcementFrontView(const BeamSheetContext& context, DXF_IO& document,
                                         const VORN::Vector3& viewPoint);

// The layer section of record `index` ("n-n剖面", n = index + 1) and the cross section at entry
// `index` of the cross-section positions (numbered after the layer sections the sheet draws), at
// the view point (millimetres); nothing for an index out of range.
VORN::Vector2 drawLayerSection(const BeamSheetContext& context, DXF_IO& document, const VORN::Vector3& viewPoint,
                               size_t index);
VORN::Vector2 drawCrossSection(const BeamSheetContext& context, DXF_IO& document, const VORN::Vector3& viewPoint,
                               size_t index);
// The section title "n-n剖面".
std::string beamSectionTitle(int number);

// The end view of side 0 ("左视图") or 1 ("右视图") at the view point (millimetres).
VORN::Vector2 drawSideView(const BeamSheetContext& context, DXF_IO& document, const VORN::Vector3& viewPoint,
                           int side);

// The location plan's fit factor: the floor's content fitted into 3.5 m x 2.5 m; 0 when the box
// has no width or depth (the plan is not drawable).
float beamLocationPlanFactor(float width, float depth);
// The face symbol of a member whose local Z axis points along the world direction.
const char* beamFrontFaceSymbol(const VORN::Vector3& zAxis);
enum class BeamLocationPlan { Drawn, NoFloor, NotDrawable, MissingPlanBlock };
// The floor's plan (the block named planBlockName, written by the export before the sheets) with
// every member of the sheet as a filled rectangle and its face symbol, centred on origin
// (millimetres) and, with a room (width and height, millimetres) given, made small enough to fit
// in it. A plan block the document does not hold leaves the plan out; the first such plan of the
// document tells the console.
BeamLocationPlan drawLocationPlan(const BeamSheetContext& context, DXF_IO& document, const VORN::Vector3& origin,
                                  const std::string& planBlockName, const VORN::Vector2& room = VORN::Vector2(0, 0));

// "拉膜孔布置图": the front outline with the form-tie holes across the beam, at the view point
// (millimetres); never turned with the sheet.
VORN::Vector2 drawTieHoleLayoutView(const BeamSheetContext& context, DXF_IO& document, const VORN::Vector3& viewPoint);
// "梁端键槽": the key recess of the beam ends at a fixed size, at the view point (metres).
VORN::Vector2 drawEndKeywayDetail(const BeamSheetContext& context, DXF_IO& document, const VORN::Vector3& viewPoint);
// The slope width h of the recess in millimetres and the depth text "内凹<mm>mm".
double beamKeywaySlope(float depth, float edgeAngle);
std::string beamKeywayDepthText(float depth);
// Whether the sheet draws the tie-hole layout: not simplified and some item of kind 2.
bool beamSheetHasTieHoleLayout(const BeamSheetContext& context);

// The bar groups of the axonometric view with their layers (aligned lists).
void collectAxonometricBarGroups(const BeamSheetContext& context, std::vector<RebarViewEntry>& entries,
                                 std::vector<std::string>& layers);
// "轴测图": the body and every bar group in one block scaled by f, at the view point (metres).
VORN::Vector2 drawAxonometricView(const BeamSheetContext& context, DXF_IO& document, float scale,
                                  const VORN::Vector3& viewPoint);

// ---- tables -----------------------------------------------------------------------------------
// Height of a row holding n lines of names: 180 below two lines, else (0.5 n + 1) x 180.
float beamNameRowHeight(int lines);
// "3" or "3-6"; "9.000" or "9.000-18.000".
std::string beamStoreyText(int32_t first, int32_t count);
std::string beamElevationText(float top, float storeyHeight, int32_t count);
// The parameter table with the count per floor, the bar schedule (a sketch per row into the
// document's open block when given; no total cell without rows) and the embedded parts (symbols
// into the document's open block when given).
// With a character height above 0 every text is written at that height, its column widened to
// hold it (the long headings on more lines, long part descriptions broken into lines) and the
// schedule's sketch labels drawn as high (drawEnlargedSketch).
DxfTable buildBeamParameterTable(const BeamSheetContext& context, float charHeight = 0.0f);
DxfTable buildBeamBarScheduleTable(const BeamSheetContext& context, DXF_IO* document, float charHeight = 0.0f);
DxfTable buildBeamPartTable(const BeamSheetContext& context, DXF_IO* document, float charHeight = 0.0f);
// The enabled tables, each in a block of its own on "PC-表格线" from origin downwards.
void drawSheetTables(const BeamSheetContext& context, DXF_IO& document, const VORN::Vector3& origin,
                     float charHeight = 0.0f);

// The number of layer-section cut marks a sheet draws: all records, or at most two on a
// simplified sheet. Cross-section numbers follow them.
int beamLayerSectionMarkCount(int layerSections, bool simpleSheet);

}  // namespace zel
