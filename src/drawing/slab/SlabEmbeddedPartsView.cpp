// The view "水电预埋图" of a slab panel sheet: the outline with its openings at the view's own
// scale, the cable boxes and water stops as coded marks turned and sized to their outlines, the
// positions of every item, their names and the title. Reads the panel only.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "catalogue/PropertyLibrary.h"
#include "drawing/slab/HoleGroup.h"
#include "drawing/slab/SlabPlanViews.h"
#include "drawing/slab/SlabSheetData.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/PolarDimensions.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "layout/DimProcessor.h"
#include "layout/LayoutManager.h"
#include "layout/ViewMatrices.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Starts inverted, so the first point taken in sets both corners. A box that never gets a point
// keeps min above max.
struct PartBox {
    Vector2 min{3e38f, 3e38f}, max{-3e38f, -3e38f};
    Vector2 centre() const { return (min + max) * 0.5f; }
    Vector2 size() const { return max - min; }
};

// Only the vertices count: an arc that bulges out between two of them does not widen the box.
PartBox boxOf(const SingleLine& line)
{
    PartBox box;
    for (const auto& v : line.vertices) {
        box.min = Vector2(std::min(box.min.x, v.x), std::min(box.min.y, v.y));
        box.max = Vector2(std::max(box.max.x, v.x), std::max(box.max.y, v.y));
    }
    return box;
}

// An empty name skips the library. Index 0 and a negative index both come out as code 0, so a
// caller can't tell the first entry from a name without one.
int partCatalogueCode(int kind, const std::string& name)
{
    const int index = name.empty() ? 0 : getPropertyLibrary(kind).indexOf(name);
    return index < 1 ? 0 : index;
}

// Reserves a box around the text centred on c, so that the layout knows the space taken. The
// length is counted in wide characters, not in the bytes of name. With 3 characters, text height
// 0.025 and extra 0.1 the half width is (3 * 0.025 * 0.8 + 0.1) / 2 = 0.08 and the half height
// (0.025 + 0.1) / 2 = 0.0625.
void addNameText(DimProcessor& processor, const Vector2& c, const std::string& name, float extra)
{
    const VORN::UTFString text(name);
    const float t = processor.textHeight;
    const float n = float(text.asWStr().size());
    const Vector2 half((n * t * 0.8f + extra) / 2, (t + extra) / 2);
    processor.addText(c, c - half, c + half, text, t, 0.8f, 2, 0, false);
}

}  // namespace

// Takes the longest edge as the box's own x axis and measures the outline in that turned frame. A
// 0.2 by 0.1 rectangle turned by 30 degrees gives size (0.2, 0.1) and an angle of about 0.524,
// where a plain bounding box would come out larger.
CableBoxShape cableBoxShape(const SingleLine& line)
{
    CableBoxShape out;
    const auto& v = line.vertices;
    // With fewer than four vertices no direction is derived: the size is that of the upright box,
    // and the angle keeps its default.
    if (v.size() < 4) {
        Vector2 lo(3e38f, 3e38f), hi(-3e38f, -3e38f);
        for (const auto& p : v) {
            lo = Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
        out.size = hi - lo;
        out.centre = (lo + hi) * 0.5f;
        return out;
    }
    size_t longest = 0;
    // Below any real length, so even an edge of length 0 is accepted and longest is always a valid
    // index. The strict comparison keeps the first of equally long edges.
    float best = -1;
    for (size_t i = 0; i < v.size(); ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % v.size()];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        if (length > best)
            best = length, longest = i;
    }
    const auto& a = v[longest];
    const auto& b = v[(longest + 1) % v.size()];
    Vector2 d(b.x - a.x, b.y - a.y);
    const float length = std::hypot(d.x, d.y);
    // When all vertices coincide, d stays (0, 0) instead of being divided by zero; size and angle
    // then come out as 0.
    if (length > 0)
        d = d / length;
    const float c = std::clamp(d.x, -1.0f, 1.0f);
    Vector2 lo(3e38f, 3e38f), hi(-3e38f, -3e38f), sum(0, 0);
    for (const auto& p : v) {
        // Turns the point back by the edge's angle, so that the longest edge lies along x and lo
        // and hi measure length and width.
        const Vector2 q(c * p.x + d.y * p.y, -d.y * p.x + c * p.y);
        lo = Vector2(std::min(lo.x, q.x), std::min(lo.y, q.y));
        hi = Vector2(std::max(hi.x, q.x), std::max(hi.y, q.y));
        sum = sum + Vector2(p.x, p.y);
    }
    out.size = hi - lo;
    // The mean is taken from the unturned points, because lo and hi belong to the turned frame and
    // their middle would not be a place in the view. For the four corners of a rectangle the mean
    // is its centre.
    out.centre = sum / float(v.size());
    // The signed angle of the edge: acos of the cosine alone would give a box turned the other
    // way the same (mirrored) rotation.
    out.angle = std::atan2(d.y, d.x);
    return out;
}

// Returns {0, 0} before anything is drawn when the document, the mesh data or the outline is
// lacking, else the result of writing the title. The parameter scale sizes the text only;
// partsScale sizes the geometry.
Vector2 subPlate::drawEmbeddedPartsView(const std::shared_ptr<DXF_IO>& documentPointer, bool rotate, int32_t holeMode,
                                        int32_t circleHoleMode, float scale, float partsScale,
                                        const Vector3& viewCentre) const
{
    if (!documentPointer)
        return {0, 0};
    DXF_IO& document = *documentPointer;
    {
        // An own reference keeps the mesh alive during the checks, even if the member is replaced
        // meanwhile.
        const std::shared_ptr<MoveableMesh> body = mesh;
        if (!body || !body->positions || body->positions->empty())
            return {0, 0};
        if ((!body->triangles || body->triangles->empty()) && (!body->polygons || body->polygons->empty()))
            return {0, 0};
    }
    const float s = partsScale > 0 ? partsScale : 0.5f;
    MultiLine outline;
    {
        // The const is cast away only to take the lock. The outline is copied under it, and
        // everything below changes that copy, never the panel's own lines.
        auto* self = const_cast<subPlate*>(this);
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        outline = activeOutline();
    }
    if (outline.lines.empty() || outline.lines.front().vertices.empty())
        return {0, 0};

    // The plan view about the outline box's centre, the panel a quarter turned for vertical
    // sheets; vertices in sheet metres at the view's scale.
    const PartBox local = [&] {
        // The plan lies in the panel's x and z, so the box's y holds z here.
        PartBox box;
        for (const auto& v : outline.lines.front().vertices) {
            box.min = Vector2(std::min(box.min.x, v.x), std::min(box.min.y, v.z));
            box.max = Vector2(std::max(box.max.x, v.x), std::max(box.max.y, v.z));
        }
        return box;
    }();
    Vector3 position = Vector3::ZERO, scaleVector(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    worldTransform(position, orientation, scaleVector);
    Matrix4 placement;
    placement.makeTransform(position, scaleVector, orientation);
    // The box centre is taken into the world first, since the view matrix is built about a world
    // point. The outline's centre thus becomes the view's origin.
    const Vector3 centre = placement * Vector3(local.centre().x, outline.lines.front().vertices[0].y, local.centre().y);
    const Matrix4 view = makeViewMatrix(viewRotationForKind(1), centre, Vector2(0, 0),
                                        rotate ? std::numbers::pi_v<float> / 2 : 0.0f, true) *
                         placement;
    for (SingleLine& line : outline.lines) {
        for (auto& v : line.vertices) {
            const Vector3 q = view * Vector3(v.x, v.y, v.z);
            v.x = q.x * s, v.y = q.y * s, v.z = 0;
            // In mode 0 the value is a length and must shrink with the vertices; in other modes it
            // is left as it is.
            if (line.arcMode == 0)
                v.arcValue *= s;
        }
    }

    const LayoutManager* manager = LayoutManager::getSingletonPtr();
    const float t = scale * (manager ? manager->tableTextHeight : kDefaultTableTextHeight);
    DimProcessor processor;
    processor.textHeight = t;
    processor.widthFactor = 0.85f;
    // Undoes the drawing scale for measured lengths: 1.5 on the sheet at s = 0.5 stands for 1.5 *
    // 2 = 3 on the panel.
    processor.linearFactor = 1.0f / s;
    const Vector3 origin = viewCentre * 1000.0f;

    // Outline and openings, then the coded marks of the parts, in a block at the view centre.
    {
        // The block lives only inside these braces, so the dimensions and texts further down are
        // added after its scope has ended.
        DXF_IO::BlockScope block = document.beginBlock({}, origin, "PC-板", true);
        document.addSingleLine(outline.lines.front(), Vector3::ZERO, "PC-板", 0, 1.0f, false);
        for (size_t i = 1; i < outline.lines.size(); ++i) {
            const SingleLine& line = outline.lines[i];
            if (line.kind == 3) {
                const CableBoxShape box = cableBoxShape(line);
                const Vector3 at(box.centre.x * 1000, box.centre.y * 1000, 0);
                const int code = partCatalogueCode(2, line.refName);
                // The factors are relative to a mark of 0.1: a box 0.05 wide on the sheet gets
                // xscale 0.5. The size is already at the view's scale, hence the 1.0f in the call.
                if (DRW_Insert* mark = document.addCableBoxMark(at, "PC-线盒", code, 1.0f)) {
                    mark->xscale = 10.0 * double(box.size.x);
                    mark->yscale = 10.0 * double(box.size.y);
                    mark->angle = double(box.angle);
                }
            } else if (line.kind == 4) {
                const PartBox box = boxOf(line);
                const Vector3 at(box.centre().x * 1000, box.centre().y * 1000, 0);
                if (DRW_Insert* mark = document.addWaterStopMark(at, partCatalogueCode(3, line.refName2), 1.0f)) {
                    // Sized like the cable box mark, but from the upright box and without an
                    // angle.
                    mark->xscale = double(box.size().x) / 0.1;
                    mark->yscale = double(box.size().y) / 0.1;
                }
            } else {
                document.addSingleLine(line, Vector3::ZERO, "PC-板", 0, 1.0f, false);
            }
        }
    }

    // Positions and names.
    std::vector<HoleGroup> holeGroups;
    collectHoleGroups(holeGroups);
    const bool separate = document.exportOptions && document.exportOptions->holeSeparateDim;
    if (outline.lines.size() == 1) {
        const Vector2 c = boxOf(outline.lines.front()).centre();
        processor.addText(c, c, c, VORN::UTFString(std::string("无水电预埋")), t, 0.8f, 2, 0, false);
    }
    for (size_t k = 1; k < outline.lines.size(); ++k) {
        const SingleLine& line = outline.lines[k];
        const uint32_t group = uint32_t(256 * k);
        if (separate)
            processor.clearInnerRows();
        const PartBox box = boxOf(line);
        const Vector2 c = box.centre();
        if (line.kind == 3 || line.kind == 4) {
            const float r = std::max(box.size().x, box.size().y) / 2;
            processor.addInnerPointDim(0, c, 0.01f, r, group + 2);
            processor.addInnerPointDim(1, c, 0.01f, r, group + 2);
            const std::string& name = line.kind == 3 ? line.refName : line.refName2;
            addNameText(processor, c, name.empty() ? (line.kind == 3 ? "XH" : "ZSJ") : name, r);
            processor.setGroupLayer(group, line.kind == 3 ? "PC-dim3" : "PC-dim4");
            continue;
        }
        if (line.isCircle && circleHoleMode == 1) {
            // Centre marks and the model radius.
            processor.addInnerPointDim(0, c, 0.02f, 0.02f, 2);
            processor.addInnerPointDim(1, c, 0.02f, 0.02f, 2);
            // Goes straight to the document, so the centre is converted to its units and moved to
            // the view's origin here. Dividing by s gives back the model radius.
            writePolarDimensions(documentPointer, Vector3(c.x * 1000 + origin.x, c.y * 1000 + origin.y, origin.z),
                                 Vector3::ZERO, PolarPointMap{}, box.size().x / 2 / s, t * 1000, true);
        } else if (!line.isCircle && holeMode == 1) {
            processor.addInnerPointDim(0, c, 0.02f, 0.02f, 2);
            processor.addInnerPointDim(1, c, 0.02f, 0.02f, 2);
        } else {
            processor.addInnerDim(box.min, box.max, 0.02f, group + 2);
        }
        // The opening's hole group by its model size.
        const float sizeX = line.isCircle && !line.vertices.empty() ? 2 * std::fabs(line.vertices[0].arcValue) / s
                                                                     : std::fabs(box.size().x) / s;
        // The sizes are divided by s because the hole groups hold model sizes. A circle of radius
        // 0.05 is stored as 0.025 at s = 0.5 and gives 2 * 0.025 / 0.5 = 0.1. For circles only
        // this diameter is compared, not sizeZ.
        const float sizeZ = std::fabs(box.size().y) / s;
        for (const HoleGroup& hole : holeGroups) {
            if (hole.outline.isCircle != line.isCircle)
                continue;
            if (std::fabs(hole.halfSize.x * 2 - sizeX) > 1e-6f ||
                (!line.isCircle && std::fabs(hole.halfSize.z * 2 - sizeZ) > 1e-6f))
                continue;
            addNameText(processor, c, hole.name, 1.1f * std::max(box.size().x, box.size().y));
            // The first matching group names the opening; without a match it stays unnamed.
            break;
        }
        processor.setGroupLayer(group, "PC-dim2");
    }

    // The order is left, top, right, bottom, with y growing upwards.
    processor.frameExtent = {boxOf(outline.lines.front()).min.x, boxOf(outline.lines.front()).max.y,
                             boxOf(outline.lines.front()).max.x, boxOf(outline.lines.front()).min.y};
    processor.memberExtent = processor.frameExtent;
    processor.labelLimits = processor.frameExtent;
    buildDimensionEntities(processor, document, "PC-dim1", viewCentre);
    writeTexts(processor, document, "PC-dim1", viewCentre);
    return writeViewTitle(processor, document, viewCentre, "水电预埋图");
}

}  // namespace zel
