// What the beam sheet views share: the drawing context, view matrices, the outline block, the
// preparation and finishing of a view's DimProcessor, face marks, consolidation plates, built-in
// holes, bar groups with their anchor heads, and the legend.
#include "drawing/beam/BeamSheetViews.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "beam/BeamSheetSnapshot.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/RebarLegend.h"
#include "geometry/MoveableMesh.h"
#include "geometry/SingleLine.h"
#include "layout/BarTubeModel.h"
#include "layout/DimLabel.h"
#include "layout/DimProcessor.h"
#include "layout/GeometryBounds.h"
#include "layout/HiddenLineMesh.h"
#include "layout/RebarViewProjection.h"
#include "layout/SheetElementLists.h"
#include "layout/ViewMatrices.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "vorn/core/UTFString.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Stands in when a context has no sheet data, so that the views can read data() without testing
// for null. The one static instance lives until the program ends, so a reference to it stays
// valid; being const, it can be shared by all callers.
const BeamSheetDrawingData& emptyBeamSheetData()
{
    static const BeamSheetDrawingData empty;
    return empty;
}

// Bounds in the order min x, min y, max x, max y: the points (1, 2) and (4, -1) give {1, -1, 4,
// 2}. A null list or one with fewer than two points gives four zeros. The DimProcessor extents use
// another order, see prepareViewDimensions.
std::array<float, 4> beamSegmentExtent(const SharedSegment2DList& segments)
{
    std::array<float, 4> e{0, 0, 0, 0};
    if (!segments || segments->size() < 2)
        return e;
    // The bounds start inverted, so that the first point replaces all four. The size test above
    // keeps these start values from reaching a caller.
    e = {3e38f, 3e38f, -3e38f, -3e38f};
    for (const Vector2& p : *segments) {
        e[0] = std::min(e[0], p.x), e[1] = std::min(e[1], p.y);
        e[2] = std::max(e[2], p.x), e[3] = std::max(e[3], p.y);
    }
    return e;
}

// The body arrays that hide the bars of a view.
std::shared_ptr<ViewProjectionContext> beamHidingContext(const BeamSheetContext& context)
{
    auto hiding = std::make_shared<ViewProjectionContext>();
    const auto& mesh = context.data().bodyMeshWithoutKeys;
    // Both arrays are set together or not at all; without triangles the context stays empty and no
    // bar line is hidden.
    if (mesh && mesh->positions && mesh->triangles && !mesh->triangles->empty()) {
        // Plain pointers into the snapshot's mesh: the snapshot has to outlive the returned
        // context.
        hiding->hidingPoints = mesh->positions.get();
        hiding->hidingIndices = mesh->triangles.get();
    }
    return hiding;
}

}  // namespace

// Falls back to the shared empty data both for a null snapshot and for one without drawing data.
// The reference points into the snapshot otherwise and is valid as long as that is.
const BeamSheetDrawingData& BeamSheetContext::data() const
{
    return snapshot && snapshot->drawing ? *snapshot->drawing : emptyBeamSheetData();
}

// Fixes scale, text sizes and switches once, so that all views of a sheet agree on them. The
// context keeps a pointer to the snapshot, not a copy, so the snapshot must live longer than the
// context.
BeamSheetContext makeBeamSheetContext(const BeamSheetSnapshot& snapshot, float layoutScale,
                                      const ExportDxfParm* options)
{
    BeamSheetContext c;
    // A snapshot without drawing data is stored as null, so a non-null context.snapshot set here
    // also means that data() returns real data.
    c.snapshot = snapshot.drawing ? &snapshot : nullptr;
    // Zero, negative and NaN scales become 40, and larger ones are capped at 50. A scale of 30
    // gives a text unit of 0.075 and a symbol unit of 1.2; a scale of 100 is cut to 50 and gives
    // 0.125 and 2.
    c.sheetScale = std::min(layoutScale > 0 ? layoutScale : 40.0f, 50.0f);
    c.sheetTextUnit = 0.0025f * c.sheetScale;
    c.sheetSymbolUnit = 16.0f * c.sheetTextUnit;
    // The switches are copied by value and by index; drawSheetTables reads entries 0 to 2 to
    // choose its tables.
    for (size_t i = 0; i < c.sheetOptions.size(); ++i)
        c.sheetOptions[i] = beamSheetOptions[i] != 0;
    // Without export options the three switches keep the defaults of the context type.
    if (options) {
        c.isExportSection = options->beamSection;
        c.isSimpleDWG = options->beamSimpleDwg;
        c.isSimpleMainDim = options->beamSimpleMainDim;
    }
    return c;
}

Vector3 beamViewReferencePoint(const BeamSheetContext& context)
{
    if (!context.snapshot)
        return Vector3::ZERO;
    return Vector3(context.snapshot->drawingOffsets[0], context.snapshot->drawingOffsets[1], 0);
}

// Builds the view of the given kind; the eye is passed in the beam's own frame. Without a snapshot
// the identity base and a zero offset are used.
Matrix4 beamViewMatrix(const BeamSheetContext& context, int32_t kind, const Vector3& eye)
{
    Matrix4 base = Matrix4::IDENTITY;
    Vector3 at = eye;
    Vector2 offset(0, 0);
    if (context.snapshot) {
        const BeamSheetOrientation& o = context.snapshot->orientation;
        // For a flipped beam the base and the eye have to change together; with one of them left
        // as it was, the view would look from a point that does not belong to its axes.
        if (o.flipped) {
            base = o.transform;
            at = o.transform * eye;
        }
        // Entries 2 and 3 shift the view, the first with its sign turned: 0.5 and 0.2 give the
        // offset (-0.5, 0.2). Entries 0 and 1 serve beamViewReferencePoint.
        offset = Vector2(-context.snapshot->drawingOffsets[2], context.snapshot->drawingOffsets[3]);
    }
    return makeViewMatrixForKind(kind, base, at, offset, 0.0f);
}

// Draws the body's edges and, with withKeys, the key lines into one block. The returned extent
// covers the outline alone, in the order of beamSegmentExtent, and is all zeros when no outline
// was drawn.
std::array<float, 4> drawBeamOutlineBlock(const BeamSheetContext& context, DXF_IO& document, const Matrix4& view,
                                          const Vector3& viewPoint, bool withKeys, SharedSegment2DList& outline,
                                          SharedSegment2DList* keyLines)
{
    const BeamSheetDrawingData& data = context.data();
    document.beginBlock({}, DRW_Coord(viewPoint.x, viewPoint.y, viewPoint.z), "PC-梁", true);
    HiddenLineMesh noHiding;
    // Cleared first, so that a caller's earlier outline does not survive when the mesh has no
    // edges.
    outline = nullptr;
    const auto& mesh = data.bodyMeshWithoutKeys;
    if (mesh && mesh->positions && mesh->edges && !mesh->edges->empty()) {
        IndexArray pairs;
        for (int i : *mesh->edges)
            pairs.push_back(i);
        outline = projectMultiLineInBox(noHiding, *mesh->positions, pairs, view, false, std::nullopt, std::nullopt);
    }
    std::array<float, 4> extent{0, 0, 0, 0};
    // Two points make one segment, so a shorter list holds nothing to draw.
    if (outline && outline->size() >= 2) {
        document.addSegments(outline, "PC-梁", "BYLAYER");
        extent = beamSegmentExtent(outline);
    }
    if (withKeys && !data.keyIndices.empty() && !data.keyLoops.empty() && data.bodyMesh && data.bodyMesh->positions) {
        IndexArray triangles;
        // The key indices refer to the positions of bodyMesh, the mesh with the keys, whereas the
        // outline above comes from bodyMeshWithoutKeys. Mixing the two would pick wrong points.
        for (uint32_t i : data.keyLoops)
            triangles.push_back(int32_t(i));
        SharedSegment2DList keys = cutMeshWithPlane(*data.bodyMesh->positions, triangles, view, std::nullopt,
                                                    std::nullopt, std::nullopt, std::nullopt);
        if (keys && keys->size() >= 2)
            document.addSegments(keys, "键槽", "BYLAYER");
        // Written only when this branch runs; otherwise *keyLines keeps the caller's value, which
        // should therefore be initialised. The list is handed over even if it was too short to be
        // drawn.
        if (keyLines)
            *keyLines = keys;
    }
    document.endBlock();
    return extent;
}

// Sets text sizes and both extents. It has to run before the plates and the built-in holes are
// drawn, because they place their labels and dimensions from frameExtent and memberExtent.
void prepareViewDimensions(const BeamSheetContext& context, const Matrix4& view, DimProcessor& processor,
                           const std::array<float, 4>& drawnExtent)
{
    processor.textHeight = context.sheetTextUnit;
    processor.widthFactor = 0.85f;
    processor.labelCharCount = 2;
    processor.rowSpacing[4] = 3.0f;
    if (context.snapshot) {
        const auto& b = context.snapshot->drawingBox;
        const Vector3 a = view * Vector3(b[0], b[1], b[2]);
        const Vector3 c = view * Vector3(b[3], b[4], b[5]);
        // The view can turn or mirror the box, so each side is chosen after the projection.
        // Corners landing at (3, -0.2) and (-3, 0.4) give {-3, 0.4, 3, -0.2}: min x, max y, max x,
        // min y.
        processor.frameExtent = {std::min(a.x, c.x), std::max(a.y, c.y), std::max(a.x, c.x), std::min(a.y, c.y)};
    }
    // Reorders the drawn extent by swapping its y values: {-3, -0.2, 3, 0.4} becomes {-3, 0.4, 3,
    // -0.2}.
    processor.memberExtent = {drawnExtent[0], drawnExtent[3], drawnExtent[2], drawnExtent[1]};
}

// Writes out what the processor has collected, so it comes after the last dimension, text or label
// of the view has been added. The result is that of the title writer.
Vector2 finishBeamView(DimProcessor& processor, DXF_IO& document, const Vector3& viewPoint, const std::string& title)
{
    // View points are in millimetres, while the processor works in metres.
    const Vector3 origin = viewPoint * 0.001f;
    buildDimensionEntities(processor, document, "PC-dim1", origin);
    writeTexts(processor, document, "PC-dim1", origin);
    writeLabels(processor, document, origin);
    return writeViewTitle(processor, document, origin, title);
}

// Places the mark four text units inside the beam's start, or two units before the first cross
// section if there is one. With a unit of 0.1 and a length of 6 that is x = -2.6; a first section
// at -2 moves it to -2.2. The value returned is the x after the view transform.
float beamFaceMarkX(const BeamSheetContext& context, const Matrix4& view)
{
    const float u = context.sheetTextUnit;
    float x = 4 * u - context.data().length / 2;
    if (context.snapshot && !context.snapshot->crossSections.empty())
        x = context.snapshot->crossSections.front() - 2 * u;
    return (view * Vector3(x, 0, 0)).x;
}

// x and y are view coordinates in metres, viewPoint is in millimetres: x = 1.5 with a view point
// at 2000 is inserted at 3500.
void insertBeamFaceMark(DXF_IO& document, const Vector3& viewPoint, const char* block, float x, float y, float scale)
{
    document.addInsert(Vector3(x * 1000.0f + viewPoint.x, y * 1000.0f + viewPoint.y, viewPoint.z), "详细标注", block,
                       scale, 0.0f, Vector3(0, 0, 1));
}

// Draws the plates into one block and then gives each drawn plate a label in a band above the
// frame. The labels go to the processor and appear in the drawing when finishBeamView writes them.
void drawBeamConsolidatePlates(const BeamSheetContext& context, DXF_IO& document, const Matrix4& view,
                               const Vector3& viewPoint, DimProcessor& processor, float topDistance,
                               float rightDistance)
{
    const BeamSheetDrawingData& data = context.data();
    if (data.consolidatePlates.empty())
        return;
    const float u = context.sheetTextUnit;
    const auto& f = processor.frameExtent;  // min x, max y, max x, min y
    // With the frame's top at 0.4, a unit of 0.1 and a topDistance of 5, the band runs from y =
    // 1.2 to 1.35 over the full width of the frame.
    const float bandY = f[1] + (topDistance + 3) * u;
    const Vector2 bandLow(f[0], bandY), bandHigh(f[2], bandY + 1.5f * u);
    (void)rightDistance;  // the second lane is only a fallback of the label call

    struct Kept {
        int32_t group;
        SharedSegment2DList segments;
    };
    // Keeps the segments of the plates that were really drawn, so that a plate skipped below gets
    // no label either.
    std::vector<Kept> kept;
    document.beginBlock({}, DRW_Coord(viewPoint.x, viewPoint.y, viewPoint.z), "预埋件", true);
    HiddenLineMesh noHiding;
    for (const BeamSheetPlate& plate : data.consolidatePlates) {
        if (plate.vertices.empty() || plate.edges.size() < 2)
            continue;
        Vector3Array points;
        for (const Vector3& v : plate.vertices)
            points.push_back(v);
        IndexArray pairs;
        for (int32_t i : plate.edges)
            pairs.push_back(i);
        SharedSegment2DList segments =
            projectMultiLineInBox(noHiding, points, pairs, view, false, std::nullopt, std::nullopt);
        if (!segments || segments->size() < 2)
            continue;
        document.addSegments(segments, "预埋件", "BYLAYER");
        kept.push_back({plate.groupNumber, segments});
    }
    document.endBlock();

    for (const Kept& k : kept) {
        const auto e = beamSegmentExtent(k.segments);
        SingleLine line;
        // The labelled line is the top edge of the plate's extent, from min x to max x at max y.
        line.addPoint(Vector3(e[0], e[3], 0), 0);
        line.addPoint(Vector3(e[2], e[3], 0), 0);
        const std::u16string text = rebarLegendCode(75, k.group).asWStr();
        processor.addLineLabel(makeLineLabel(line, (bandLow + bandHigh) * 0.5f, bandLow, bandHigh, text,
                                             context.sheetScale * 0.0025f, 0.85f, 0, Vector2(0, 0)));
    }
}

// Kind 2 is split by direction: vertical items show in the plan alone, the others in the tie-hole
// layout and also in the front view. Items of other kinds show in the front view only.
bool beamHoleShownIn(BeamHoleView which, int32_t kind, bool vertical)
{
    switch (which) {
    case BeamHoleView::Plan: return kind == 2 && vertical;
    case BeamHoleView::TieHoleLayout: return kind == 2 && !vertical;
    case BeamHoleView::Front: return !(kind == 2 && vertical);
    }
    return false;
}

// Draws the built-in items that belong to this view, with dimensions and names. The processor must
// have been prepared, since memberExtent places the outer dimensions.
void drawBeamBuiltInHoles(const BeamSheetContext& context, DXF_IO& document, const Matrix4& view,
                          const Vector3& viewPoint, DimProcessor& processor, BeamHoleView which)
{
    const float u = context.sheetTextUnit;
    const auto& m = processor.memberExtent;  // min x, max y, max x, min y
    const float ex1 = m[2], ey1 = m[1];
    for (const BeamSheetBuiltIn& item : context.data().builtIns) {
        if (!beamHoleShownIn(which, item.kind, item.vertical))
            continue;
        Vector3 a = view * item.boxMin, b = view * item.boxMax;
        a.z = b.z = 0;
        const Vector3 c = (a + b) * 0.5f;
        // Signed: a view that mirrors x puts boxMax left of boxMin, hence the fabs wherever the
        // width is used as a size.
        const float w = b.x - a.x;
        const Vector3 at(c.x * 1000.0f + viewPoint.x, c.y * 1000.0f + viewPoint.y, viewPoint.z);
        if (item.kind == 1) {
            std::vector<Vector3> corners;
            // The first corner is repeated at the end to close the outline.
            for (const Vector3& p : {a, Vector3(b.x, a.y, 0), b, Vector3(a.x, b.y, 0), a})
                corners.push_back(Vector3(p.x * 1000.0f + viewPoint.x, p.y * 1000.0f + viewPoint.y, viewPoint.z));
            document.addPolyline(corners, "预埋件", 0.0f, "BYLAYER", 256);
        } else {
            // The factor 500 turns the width in metres into half of it in millimetres: a width of
            // 0.05 inserts the symbol at scale 25.
            document.addInsert(at, "预埋件", "dd_point", std::fabs(w) * 500.0f, 0.0f, Vector3(0, 0, 1));
        }
        if (which == BeamHoleView::Front) {
            // In the front view an item of kind 2 gets its symbol but no dimensions and no name;
            // the continue also skips the text below.
            if (item.kind == 2)
                continue;
            processor.addInnerPointDim(0, Vector2(c.x, a.y), std::fabs(w), std::fabs(w), 258);
            processor.addInnerPointDim(1, Vector2(c.x, a.y), std::fabs(w), std::fabs(w), 258);
        } else {
            // One dimension to the right of the member and one above it, each with its line
            // starting 0.2 m and ending 1 m outside the extent.
            processor.addOuterDim(1, Vector2(ex1 + 0.2f, a.y), Vector2(ex1 + 1.0f, a.y), 0.02f, 4, 0);
            processor.addOuterDim(1, Vector2(c.x, ey1 + 0.2f), Vector2(c.x, ey1 + 1.0f), 0.02f, 4, 0);
        }
        const float height = which == BeamHoleView::Front ? u : 0.6f * u;
        const VORN::UTFString name(item.propertyName);
        processor.addText(Vector2(c.x, a.y), Vector2(c.x - u, a.y - u / 2), Vector2(c.x + u, a.y + u / 2), name,
                          height > 0 ? height : processor.textHeight, processor.widthFactor, 2, 0, false);
    }
}

void drawBeamBarGroup(const BeamSheetContext& context, DXF_IO& document, const Matrix4& view, const Vector3& viewPoint,
                      RebarBatch* group, const char* layer, bool hidden, bool option1, bool option2,
                      const ViewClipBox& clip)
{
    if (!group)
        return;
    // Bars are hidden behind the body only if both the caller and the context ask for it;
    // otherwise an empty context leaves all lines in place.
    drawProjectedLinesView(view, document, layer, viewPoint, group,
                           hidden && context.hideBars ? beamHidingContext(context)
                                                      : std::make_shared<ViewProjectionContext>(),
                           option1 ? 1 : 0, option2 ? 1 : 0, clip, "BYLAYER");
}

void drawBeamAnchorHeads(const BeamSheetContext& context, DXF_IO& document, const Matrix4& view,
                         const Vector3& viewPoint, RebarBatch* group, bool hidden)
{
    if (!group)
        return;
    const auto plates = group->collectAnchorPlates();
    if (plates.empty())
        return;
    // The raw pointers borrow from `plates`, which has to stay alive until the projection is done.
    std::vector<AnchorPlate*> raw;
    for (const auto& plate : plates)
        raw.push_back(plate.get());
    // The same rule as in drawBeamBarGroup, so a group drawn with the same `hidden` loses its
    // heads and its bars behind the same body.
    auto hiding = hidden && context.hideBars ? beamHidingContext(context) : std::make_shared<ViewProjectionContext>();
    const TubeViewInput input = batchViewInput(*group, view, nullptr);
    ProjectionResult set =
        projectAnchorPlates(hiding->hiddenLineMesh, raw, input, hiding->hidingPoints, hiding->hidingIndices);
    document.beginBlock({}, DRW_Coord(viewPoint.x, viewPoint.y, viewPoint.z), "PC-锚固头", true);
    mergeOverlappingBitMasks(std::move(set), document, "PC-锚固头", "BYLAYER");
    document.endBlock();
}

// Legend with a heading and three rows, placed relative to the block's base point. At a scale of
// 40 the text is 150 high and the rows are 288 apart, in millimetres. Returns the width and height
// taken, in metres.
Vector2 drawSheetLegend(const BeamSheetContext& context, DXF_IO& document, const Vector3& point)
{
    const float H = 1500.0f * context.sheetTextUnit;
    const float v = context.sheetSymbolUnit;
    document.beginBlock({}, DRW_Coord(point.x, point.y, point.z), "详细标注", true);
    document.addMText("图例：", Vector3(0, -65 * v, 0), 3 * H, H, H, "详细标注", 0, 256, 4);
    const char* const rows[3][2] = {{"mian_c_2", "粗糙面"}, {"mian_m_2", "模板面"}, {"mian_hach_2", "梁正面"}};
    for (int i = 1; i <= 3; ++i) {
        document.addInsert(Vector3(0, -180 * v * float(i), 0), "详细标注", rows[i - 1][0], v, 0.0f, Vector3(0, 0, 1));
        document.addMText(rows[i - 1][1], Vector3(75 * v + 0.5f * H, -65 * v - 180 * v * float(i), 0), 3 * H, H, H,
                          "详细标注", 0, 256, 4);
    }
    document.endBlock();
    // At a scale of 40 this gives (195 + 900) * 0.001 = 1.095 by 0.968. The 540 is three rows of
    // 180 and has to follow the number of rows.
    return Vector2((std::fabs(75 * v + 0.5f * H) + 6 * H) * 0.001f, std::fabs(-65 * v - 540 * v) * 0.001f);
}

// Negative counts become 0, and a simple sheet shows at most two marks: 5 gives 2, 1 stays 1.
int beamLayerSectionMarkCount(int layerSections, bool simpleSheet)
{
    const int n = std::max(layerSections, 0);
    return simpleSheet ? std::min(2, n) : n;
}

}  // namespace zel
