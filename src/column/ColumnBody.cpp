// The column's outline, body sections with the shear-key recesses or the cavity, the body mesh
// and its key faces, the concrete volume, the bar volume outside the body and the identifier
// data.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "catalogue/Column2D_Data.h"
#include "catalogue/ComponentNumbering.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "layout/HiddenLineMesh.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

// Cosine of 45 degrees, which is also the half side of a square whose corners lie on a circle of
// radius 1.
constexpr float kHalfRoot2 = 0.70710677f;
constexpr float kPi = 3.14159265358979f;

// Whole millimetres shifted up by 32000, so that coordinates down to -32 m still fit an unsigned
// value: -0.25 m becomes 31750 and 0.4 m becomes 32400. Lengths and diameters get the same shift,
// so a reader has to subtract 32000 from them too.
uint32_t mm(double metres) { return uint32_t(int64_t(std::llround(metres * 1000.0)) + 32000); }

// Each pair is a vertex and its arc value. The closed flag supplies the edge from the last point
// back to the first, so callers must not repeat the first point.
SingleLine closedLine(const std::vector<std::pair<VORN::Vector3, float>>& points)
{
    SingleLine line;
    for (const auto& [p, arc] : points)
        line.vertices.push_back(SingleLine::Vertex(p, arc));
    line.closed = true;
    return line;
}

// A circle takes its radius from hx and ignores hz. Both shapes have four vertices running the
// same way round, which lets midSection pair them one to one and gets them past the four-vertex
// test in updateRenderData.
SingleLine sectionLine(float hx, float hz, bool circular)
{
    if (circular) {
        const float r = hx;
        return closedLine({{VORN::Vector3(-r, 0, 0), -r},
                           {VORN::Vector3(0, 0, -r), -r},
                           {VORN::Vector3(r, 0, 0), -r},
                           {VORN::Vector3(0, 0, r), -r}});
    }
    return closedLine({{VORN::Vector3(-hx, 0, -hz), 0},
                       {VORN::Vector3(hx, 0, -hz), 0},
                       {VORN::Vector3(hx, 0, hz), 0},
                       {VORN::Vector3(-hx, 0, hz), 0}});
}

// Makes a new MultiLine on each call, so a recess section shares nothing with the column's own
// outline.
std::shared_ptr<MultiLine> sectionOf(float hx, float hz, bool circular)
{
    auto m = std::make_shared<MultiLine>();
    m->lines.push_back(sectionLine(hx, hz, circular));
    return m;
}

// Area of a section: the outer line less the holes.
double sectionArea(const MultiLine& section)
{
    double area = 0;
    for (size_t i = 0; i < section.lines.size(); ++i) {
        // getArea runs on a local copy because the section is const here. The first line must be
        // the outer one: a 0.4 x 0.4 outline with a 0.2 x 0.2 hole gives 0.16 - 0.04 = 0.12.
        SingleLine line = section.lines[i];
        area += (i == 0 ? 1.0 : -1.0) * double(line.getArea());
    }
    return area;
}

// The section halfway between two of equal shape (vertices and arcs averaged).
std::shared_ptr<MultiLine> midSection(const MultiLine& a, const MultiLine& b)
{
    // Null means the two sections do not correspond line by line and vertex by vertex; loftVolume
    // then falls back to the mean of the end areas.
    if (a.lines.size() != b.lines.size())
        return nullptr;
    auto mid = std::make_shared<MultiLine>();
    for (size_t i = 0; i < a.lines.size(); ++i) {
        const SingleLine& la = a.lines[i];
        const SingleLine& lb = b.lines[i];
        if (la.vertices.size() != lb.vertices.size())
            return nullptr;
        // Starting from a copy of the first line keeps its closed flag; the loop then overwrites
        // the positions and arc values.
        SingleLine line = la;
        for (size_t k = 0; k < la.vertices.size(); ++k) {
            line.vertices[k].setPosition((la.vertices[k].position() + lb.vertices[k].position()) * 0.5f);
            line.vertices[k].arcValue = (la.vertices[k].arcValue + lb.vertices[k].arcValue) * 0.5f;
        }
        mid->lines.push_back(line);
    }
    return mid;
}

// Concrete between consecutive path heights, each piece a prismatoid (ends and middle
// section), counted down where the path runs down.
double loftVolume(const std::map<int, std::shared_ptr<MultiLine>>& sections, const MultiLine& path)
{
    if (path.lines.empty())
        return 0;
    const auto& v = path.lines.front().vertices;
    double volume = 0;
    // The section in force at a path vertex: the first key at or after it, else the last one.
    auto at = [&](size_t vertex) {
        // Lets one section serve several path vertices: with key 0 alone, vertex 1 finds nothing
        // at or after it and falls back to key 0. std::prev needs a non-empty map, which the loop
        // condition below checks before this is called.
        auto it = sections.lower_bound(int(vertex));
        return it == sections.end() ? std::prev(sections.end()) : it;
    };
    for (size_t i = 0; !sections.empty() && i + 1 < v.size(); ++i) {
        const auto a = at(i);
        const auto b = at(i + 1);
        // The sign is kept on purpose. A recess is a stretch where the path runs down, so its
        // volume comes off that of the body, which runs up.
        const double h = double(v[i + 1].y) - double(v[i].y);
        // Two path vertices at one height mark a jump between sections, such as from the mouth of
        // a recess to the full outline. That jump encloses no concrete.
        if (std::fabs(h) < 1e-9)
            continue;
        const double a1 = sectionArea(*a->second), a2 = sectionArea(*b->second);
        const std::shared_ptr<MultiLine> mid = midSection(*a->second, *b->second);
        const double am = mid ? sectionArea(*mid) : (a1 + a2) / 2;
        // Simpson's rule, exact for straight tapers. A square shrinking from 0.4 to 0.2 over 0.06
        // has areas 0.16, 0.09 and 0.04, giving 0.01 * (0.16 + 0.36 + 0.04) = 0.0056, where
        // averaging the two ends would give 0.006.
        volume += h / 6.0 * (a1 + 4 * am + a2);
    }
    // A path that runs down overall sums to a negative value, so the sign is dropped at the end
    // and not per piece.
    return std::fabs(volume);
}

// Vertex data and index lists of the chosen polygons of the mesh, merged in that order.
void gatherFaces(const MoveableMesh& mesh, const std::vector<int>& polygons, std::vector<VORN::Vector3>& vertices,
                 std::vector<uint32_t>& indices)
{
    vertices.clear();
    indices.clear();
    const size_t polygonCount = mesh.polygons->size();
    for (int p : polygons) {
        // Callers pass fixed polygon numbers, so those the mesh does not have are skipped here.
        if (p < 0 || size_t(p) >= polygonCount)
            continue;
        for (int k : (*mesh.polygons)[size_t(p)].triangles) {
            // Each triangle corner gets its own vertex, even where the mesh shares one, so the
            // indices simply count up: two triangles give six vertices and indices 0 to 5.
            indices.push_back(uint32_t(vertices.size()));
            vertices.push_back((*mesh.positions)[size_t(k)]);
        }
    }
}

}  // namespace

// Appends without clearing, so the caller empties the outline first when it wants a fresh one. The
// first line added becomes the outer one for sectionArea.
void Column2::addSectionOutline(MultiLine& outline, float hx, float hz, bool circular)
{
    outline.lines.push_back(sectionLine(hx, hz, circular));
    outline.currentLine = -1;
    outline.notifyListeners();
}

// Height of the column's top above the storey's base: a storey of 3.0 with 0.6 kept free at the
// top gives 2.4. Without a floor layer the storey counts as 3.0.
float Column2::columnHeightFromFloor() const
{
    BaseObject* floor = const_cast<Column2*>(this)->findFloorLayer();
    const float storey = floor ? static_cast<FloorLayer*>(floor)->storeyHeight : 3.0f;
    const float top = setting->mAutoOnsiteHeight_Top ? autoTopOnsiteHeight() : setting->mOnsiteHeight_Top;
    return storey - top;
}

// The room left at the top is the depth of the deepest linked beam, or 0.6 when there is no floor
// layer or no search result to look it up in.
float Column2::autoTopOnsiteHeight() const
{
    const BaseObject* floor = const_cast<Column2*>(this)->findFloorLayer();
    const SearchResult* result = getSearchResult();
    return floor && result ? maxLinkedBeamDepth(*result) : 0.6f;
}

// Turns the search result into an outline in the column's own frame, plus the sections and the
// path for the sweep, and then places the column. Profile keys are vertex indices of sweepPath, so
// heights and sections must be added in step.
void Column2::buildOutline()
{
    SearchResult* result = getSearchResult();
    // Without a search result the earlier outline, profiles and placement stay as they are.
    if (!result)
        return;
    const SearchResult::Box box = result->boundingBox();
    const float w = box.width;
    const VORN::Vector3 centre = (box.first + box.second) * 0.5f;
    VORN::Vector3 d = box.first - box.second;
    const float o = d.length();
    // A box with no length leaves d at zero instead of dividing by zero.
    if (o > 0)
        d = d / o;
    VORN::Quaternion q = VORN::Quaternion::IDENTITY;
    const bool squareResult = std::fabs(o - w) <= 5e-4f;
    // A square already lined up with the world axes keeps the identity rotation; other boxes get
    // their x axis from d.
    if (!(squareResult && (std::fabs(d.x) <= 5e-4f || std::fabs(d.z) <= 5e-4f))) {
        // Either axis of a square would do, so the one nearer to world x is taken: d = (0.28, 0,
        // 0.96) becomes (0.96, 0, -0.28), which keeps the turn within 45 degrees.
        if (squareResult && std::fabs(d.z) - 1e-4f > std::fabs(d.x)) {
            const float s = d.z > 0 ? -1.0f : 1.0f;
            d = VORN::Vector3(-s * d.z, d.y, s * d.x);
        }
        // d and -d describe the same axis, so the one with positive x is chosen: (-0.6, 0, 0.8)
        // becomes (0.6, 0, -0.8). The small tolerance stops an axis along z from flipping on
        // rounding noise in x.
        const bool reverse = std::fabs(d.z - d.x) < 0.001f ? d.x < 0 : d.x < -0.001f;
        if (reverse)
            d = -d;
        // x cross y gives z, so the three axes form a right-handed frame, as a rotation needs.
        VORN::Vector3 z = d.crossProduct(VORN::Vector3::UNIT_Y);
        z.normalise();
        q.FromAxes(d, VORN::Vector3::UNIT_Y, z);
    }

    BaseObject* floor = findFloorLayer();
    const float storey = floor ? static_cast<FloorLayer*>(floor)->storeyHeight : 3.0f;
    const float height = columnHeightFromFloor();
    const ColumnSetting2& s = *setting;
    std::shared_ptr<Column2D_Data> detail = findDrawingSetting();

    // The floor, the height and the drawing setting are looked up before the lock is taken. From
    // here on the outline, profiles and path are replaced as one set.
    std::lock_guard guard(lock);
    outline->lines.clear();
    profiles.clear();
    // Stays empty when the recognised outline is used below, which tells updateRenderData that
    // there is no path to compute a volume along.
    sweepPath.reset();
    if (layerColours && detail) {
        const bool circular = detail->isCycle;
        float u = detail->size_x, v = circular ? detail->size_x : detail->size_y;
        float along = o, across = w;
        // Pairs the box sides with the drawing's sides before comparing them: a 0.6 x 0.4 box
        // against a 0.4 x 0.6 drawing swaps to 0.4 and 0.6, both ratios are 1 and nothing is
        // scaled.
        if (v - 5e-4f > u)
            std::swap(along, across);
        const float rx = u > 0 ? along / u : 1, ry = v > 0 ? across / v : 1;
        if ((std::fabs(rx - 1) > 1e-4f || std::fabs(ry - 1) > 1e-4f) && detail->autoSizeByPlane) {
            // This changes the drawing setting itself, so both sizes have to be read again
            // afterwards.
            detail->scale(rx, ry);
            u = detail->size_x;
            v = circular ? detail->size_x : detail->size_y;
        }
        float hx = u / 2, hz = v / 2;
        addSectionOutline(*outline, hx, hz, circular);
        // The cavity goes in as the second line of the outline, which makes sectionArea subtract
        // it.
        if (s.mColumnType == 1) {
            float cx = hx - s.mOutSideThickness, cz = hz - s.mOutSideThickness;
            if (s.mCavityHoleType == 1) {
                // A round cavity in a rectangular column is limited by the shorter half side, so
                // the wall keeps at least the set thickness.
                const float r = std::min(cx, cz);
                outline->lines.push_back(sectionLine(r, r, true));
            } else {
                // Puts the corners of the square cavity on the inner circle: radius 0.3 with
                // thickness 0.05 leaves 0.25, and a half side of 0.177 has its corners 0.25 from
                // the centre.
                if (circular)
                    cx *= kHalfRoot2, cz *= kHalfRoot2;
                outline->lines.push_back(sectionLine(cx, cz, false));
            }
        }
        // The section is longer along its own z, while q put the box's axis on x. A quarter turn
        // about the vertical brings z onto that axis, and the sign decides which end it points to.
        if (!circular && hz - 5e-4f > hx) {
            const bool plus = (std::fabs(d.z) >= std::fabs(d.x) && d.z > 0.999f) ||
                              (std::fabs(d.z) < std::fabs(d.x) && d.x < 0 && d.z > 0);
            q = q * VORN::Quaternion(VORN::Radian(plus ? kPi / 2 : -kPi / 2), VORN::Vector3::UNIT_Y);
        }
        // A half turn maps a rectangle onto itself, so it can settle which way the x axis faces
        // without changing the shape.
        if (!circular) {
            const VORN::Vector3 x = q * VORN::Vector3::UNIT_X;
            if ((std::fabs(x.z) >= std::fabs(x.x) && x.z < 0) || (std::fabs(x.z) < std::fabs(x.x) && x.x < -0.999f))
                q = q * VORN::Quaternion(VORN::Radian(kPi), VORN::Vector3::UNIT_Y);
        } else {
            // A circle looks the same from every side, so it gets no turn.
            q = VORN::Quaternion::IDENTITY;
        }

        auto path = std::make_shared<MultiLine>();
        SingleLine line;
        auto addHeight = [&](float y) { line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(0, y, 0))); };
        const float b0 = s.mOnsiteHeight_Bottom;
        int key = 0;
        // The cavity type gets no recesses; its one section at key 0 serves both path vertices.
        if (s.mColumnType == 1) {
            profiles[0] = outline;
            addHeight(b0);
            addHeight(height);
        } else {
            if (s.mCreateKeyHole_Bottom) {
                const float g = s.mKeyHole_EdgeDistance_Bottom, t = s.mKeyHole_Depth_Bottom;
                // The recess narrows inwards by tan(angle) * depth on each side. With hx 0.3, edge
                // distance 0.05, depth 0.03 and 45 degrees, the mouth's half size is 0.25 and the
                // inner end's is 0.22.
                const float slope = std::tan(s.mKeyHole_EdgeAngle_Bottom) * t;
                const float mx = hx - g, mz = hz - g, ix = mx - slope, iz = mz - slope;
                // When the inner end would be 19 mm or less in half size, no recess is made and
                // the body keeps keys 0 and 1.
                if (ix > 0.019f && iz > 0.019f) {
                    // The path starts at the inner end of the recess and runs down to its mouth
                    // before the body runs up from the same height. With b0 0.02, depth 0.03,
                    // height 2.4 and an equal recess on top, the vertices are 0.05, 0.02, 0.02,
                    // 2.4, 2.4 and 2.37.
                    addHeight(t + b0);
                    addHeight(b0);
                    profiles[0] = sectionOf(ix, iz, circular);
                    profiles[1] = circular ? sectionOf(mx * kHalfRoot2, mz * kHalfRoot2, true) : sectionOf(mx, mz, false);
                    key = 2;
                }
            }
            // Both ends of the body point to the same outline object, so the cavity and any later
            // change to the outline apply to both.
            profiles[key] = outline;
            profiles[key + 1] = outline;
            addHeight(b0);
            addHeight(height);
            if (s.mCreateKeyHole_Top) {
                const float g = s.mKeyHole_EdgeDistance_Top, t = s.mKeyHole_Depth_Top;
                const float slope = std::tan(s.mKeyHole_EdgeAngle_Top) * t;
                const float mx = hx - g, mz = hz - g, ix = mx - slope, iz = mz - slope;
                if (ix > 0.019f && iz > 0.019f) {
                    // Mirrors the bottom: the mouth comes first at the full height, then the path
                    // runs back down to the inner end. The keys follow on from the body's, so they
                    // are 4 and 5 with a bottom recess and 2 and 3 without one.
                    addHeight(height);
                    addHeight(height - t);
                    profiles[key + 2] =
                        circular ? sectionOf(mx * kHalfRoot2, mz * kHalfRoot2, true) : sectionOf(mx, mz, false);
                    profiles[key + 3] = sectionOf(ix, iz, circular);
                }
            }
        }
        path->lines.push_back(line);
        sweepPath = path;
    } else {
        const VORN::FastArray<VORN::Vector3>& points = result->outline();
        const VORN::Quaternion inverse = q.Inverse();
        SingleLine line;
        // The points arrive in world position, so the centre is taken off and the turn undone;
        // otherwise the column's own placement would be applied to them twice.
        for (size_t i = 0; i < points.size(); ++i)
            line.vertices.push_back(SingleLine::Vertex(inverse * (points[i] - centre)));
        line.closed = true;
        // An empty result leaves the outline without lines, which updateRenderData handles as too
        // few vertices.
        if (!line.vertices.empty())
            outline->lines.push_back(line);
        outline->currentLine = -1;
    }
    thickness = height;
    setOrientationAndNotify(q);
    // Local height 0 lies one storey below the parent's zero, and the path heights are measured
    // from there.
    setPosition(VORN::Vector3(centre.x, -storey, centre.z), false, false);
}

// Rebuilds in a fixed order: outline, mesh, volume, then the recess faces, since each step reads
// what the one before it left.
void Column2::updateRenderData()
{
    // The mesh goes as soon as the search result is gone, even when nothing is marked dirty.
    if (!getSearchResult())
        mesh.reset();
    if (!dirtyFlags[2])
        return;
    buildOutline();
    // Sections taken from the drawing have four vertices, so this concerns recognised outlines and
    // an outline with no lines.
    const bool tooFew = outline->lines.empty() || outline->lines.front().vertices.size() < 4;
    if (tooFew) {
        // Shown as its plain outline; the detail byte and the stored bars stay, and the bar
        // steps wait until the outline can carry them again.
        if (!simplifiedOutline && layerColours)
            consolePrint("柱 " + escapeConsoleMarkup(getName()) + " 的轮廓少于四个顶点，按简化外形显示，钢筋保持不变", kConsoleHint);
        simplifiedOutline = true;
        // The outline may have changed shape, so sections and path are dropped before the mesh is
        // built from the outline alone.
        profiles.clear();
        sweepPath.reset();
        if (rebuildMeshFromOutlines() && mesh)
            mesh->updatePolygonNormals();
        else
            dirtyFlags[2] = 0;
        bottomKeyHoleVertices.clear(), bottomKeyHoleIndices.clear();
        topKeyHoleVertices.clear(), topKeyHoleIndices.clear();
        return;
    }
    simplifiedOutline = false;
    if (rebuildMeshFromOutlines() && mesh) {
        mesh->updatePolygonNormals();
        // The loft runs down into the recesses and back: the faces of those runs come out
        // turned inwards, so every face is set facing out of the solid.
        mesh->orientPolygonsOutward();
        if (sweepPath)
            volume = float(loftVolume(profiles, *sweepPath));
    }
    const ColumnSetting2& s = *setting;
    const size_t polygonCount = mesh ? mesh->polygons->size() : 0;
    // Relies on the polygon order of the mesh: 0 is the cap where the path starts and 2 to 5 are
    // the four sides of its first stretch, which together line the bottom recess.
    if (mesh && s.mColumnType == 0 && s.mCreateKeyHole_Bottom)
        gatherFaces(*mesh, {0, 2, 3, 4, 5}, bottomKeyHoleVertices, bottomKeyHoleIndices);
    else
        bottomKeyHoleVertices.clear(), bottomKeyHoleIndices.clear();
    // The count keeps n - 4 from going negative. The top recess is the end cap, polygon 1, and the
    // last four sides: in a mesh of 22 polygons these are 1 and 18 to 21.
    if (mesh && s.mColumnType == 0 && s.mCreateKeyHole_Top && polygonCount >= 5) {
        const int n = int(polygonCount);
        gatherFaces(*mesh, {1, n - 4, n - 3, n - 2, n - 1}, topKeyHoleVertices, topKeyHoleIndices);
    } else {
        topKeyHoleVertices.clear(), topKeyHoleIndices.clear();
    }
    labelDirty = 1;
}

// ---- Bar volume outside the body -----------------------------------------------------------------

float Column2::barVolumeOutsideBody()
{
    // Without a mesh there is no inside or outside to tell apart, so the result is zero.
    if (!mesh || !mesh->positions || !mesh->triangles)
        return 0.0f;
    HiddenLineMesh body;
    body.setMesh(mesh->positions.get(), mesh->triangles.get());
    double outsideVolume = 0;
    for (RebarBatch* group : barSlots) {
        if (!group)
            continue;
        for (const auto& bar : group->copyRebarList(true)) {
            // The bar's own lines at its position: its arc caches stay valid and are reused.
            MultiLine outside, inside;
            float radius = 0;
            {
                // The bar is locked just for reading its radius and splitting its lines; the
                // pieces are local copies that can be measured after the lock is released.
                std::lock_guard guard(bar->mutex);
                radius = bar->radius;
                body.splitLinesAtMesh(bar->editShape(), bar->offset, outside, inside);
            }
            for (SingleLine& piece : outside.lines) {
                // A piece with no sweep radius of its own, meaning below 0.1 mm, takes the bar's.
                // Half a metre outside at radius 0.01 adds about 0.000157 cubic metres.
                const double r = piece.sweepRadius < 1e-4f ? radius : piece.sweepRadius;
                outsideVolume += double(piece.getLength()) * M_PI * r * r;
            }
        }
    }
    return float(outsideVolume);
}

// ---- Identifier data ------------------------------------------------------------------------------

namespace {

// The base lines take precedence over the drawn shape when there are any. The caller must hold the
// bar's mutex, as for startPoint.
double lineLength(const RebarData& bar)
{
    double length = 0;
    const SingleLineList& lines = bar.baseLines.empty() ? bar.shape.lines : bar.baseLines;
    for (SingleLine line : lines)
        length += line.getLength();
    return length;
}

// Lines without vertices are skipped; a bar with no vertices at all is taken to start at its
// offset.
VORN::Vector3 startPoint(const RebarData& bar)
{
    for (const SingleLine& line : bar.shape.lines)
        if (!line.vertices.empty())
            return bar.offset + line.vertices.front().position();
    return bar.offset;
}

bool liveEnd(const std::shared_ptr<AnchorPlate>& plate) { return plate && !plate->removed; }

}  // namespace

// Describes the column as seen along one of its two horizontal axes. Index 0 reads x before z, any
// other index reads z before x, and sizes, positions and the angle all follow that choice.
std::shared_ptr<IDData> Column2::makeIdData(int orientationIndex)
{
    auto data = std::make_shared<IDData>();
    data->typeFlag = kTypeFlag;
    const std::shared_ptr<Column2D_Data> detail = findDrawingSetting();
    // Without a drawing setting the data carries the type flag and nothing else.
    if (!detail)
        return data;
    const int i = orientationIndex ? 1 : 0;
    auto first = [i](const VORN::Vector3& p) { return i == 0 ? p.x : p.z; };
    auto second = [i](const VORN::Vector3& p) { return i == 0 ? p.z : p.x; };
    const float sizes[2] = {detail->size_x, detail->isCycle ? detail->size_x : detail->size_y};
    auto& lists = data->lists;
    // A 0.4 x 0.6 column starts with 32400, 32600 for index 0 and with 32600, 32400 for index 1.
    lists[0] = {mm(sizes[i]), mm(sizes[1 - i]), mm(columnHeight())};
    lists[1] = {detail->isCycle ? 2u : 1u};

    std::vector<std::shared_ptr<RebarData>> vertical;
    for (RebarBatch* group : {verticalCornerBars, verticalBSideBars, verticalHSideBars, verticalAddedBars})
        if (group)
            for (const auto& bar : group->copyRebarList(false))
                vertical.push_back(bar);
    // Start points are read once under each bar's mutex, so the sort works on copies and needs no
    // locking.
    std::vector<std::pair<VORN::Vector3, std::shared_ptr<RebarData>>> ordered;
    for (const auto& bar : vertical) {
        std::lock_guard guard(bar->mutex);
        ordered.emplace_back(startPoint(*bar), bar);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [&](const auto& a, const auto& b) {
        if (std::fabs(first(a.first) - first(b.first)) > 0.02f)
            return first(a.first) < first(b.first);
        return second(a.first) < second(b.first);
    });
    for (const auto& [start, bar] : ordered) {
        std::lock_guard guard(bar->mutex);
        lists[7].push_back(mm(lineLength(*bar)));
        lists[8].push_back(mm(2.0 * bar->radius));
        size_t vertexCount = 0;
        for (const SingleLine& line : bar->shape.lines)
            vertexCount += line.vertices.size();
        // Six values per bar, in the same order as lists 7 and 8: the entries of bar k start at 6
        // * k in list 9.
        for (uint32_t value : {mm(first(start)), mm(start.y), mm(second(start)), uint32_t(vertexCount),
                               liveEnd(bar->startPlate) ? 1u : 0u, liveEnd(bar->endPlate) ? 1u : 0u})
            lists[9].push_back(value);
    }

    auto addHoopIdData = [&](RebarBatch* group) {
        if (!group)
            return;
        for (const auto& bar : group->copyRebarList(false)) {
            std::lock_guard guard(bar->mutex);
            lists[13].push_back(mm(lineLength(*bar)));
            lists[14].push_back(mm(2.0 * bar->radius));
            lists[15].push_back(mm(startPoint(*bar).y));
            for (const SingleLine& line : bar->shape.lines) {
                if (line.vertices.empty())
                    continue;
                // Sentinels that the first vertex replaces. The line has at least one vertex here,
                // so they do not reach the output.
                float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
                for (const auto& v : line.vertices) {
                    const float c[2] = {first(v.position()), second(v.position())};
                    for (int k = 0; k < 2; ++k)
                        lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
                }
                // Being differences, these extents do not depend on the bar's offset. They follow
                // the length in the same list, so a hoop takes one entry plus two for each line
                // that has vertices.
                lists[13].push_back(mm(hi[0] - lo[0]));
                lists[13].push_back(mm(hi[1] - lo[1]));
            }
        }
    };
    addHoopIdData(hoops);
    addHoopIdData(addedHoops);

    // Two entries per bar go to list 3 and three to list 6, so both must be filled in the same
    // pass to stay matched.
    auto addPartIdData = [&](RebarBatch* group) {
        if (!group)
            return;
        for (const auto& bar : group->copyRebarList(false)) {
            std::lock_guard guard(bar->mutex);
            lists[3].push_back(mm(lineLength(*bar)));
            lists[3].push_back(mm(2.0 * bar->radius));
            const VORN::Vector3 p = startPoint(*bar);
            lists[6].push_back(mm(first(p)));
            lists[6].push_back(mm(p.y));
            lists[6].push_back(mm(second(p)));
        }
    };
    for (RebarBatch* group : {airOutlets, mj2Parts, mj3Parts, liftingRings})
        addPartIdData(group);

    // The turn about the vertical that carries +x to the column's own x axis.
    const VORN::Vector3 x = getOrientation() * VORN::Vector3::UNIT_X;
    const int degrees = int(std::lround(std::atan2(-double(x.z), double(x.x)) * 180.0 / M_PI));
    // Adding 3600 before the remainder makes negative angles positive: -90 gives 270 for index 0
    // and 0 for index 1. This value is in plain degrees, without the 32000 shift.
    lists[17] = {uint32_t(((degrees + 90 * i + 3600) % 360 + 360) % 360)};
    return data;
}

// Combines the data of both viewing directions; without layerColours it returns just the type
// flag.
std::shared_ptr<IDData> Column2::getIdData()
{
    auto merged = std::make_shared<IDData>();
    merged->typeFlag = kTypeFlag;
    if (!layerColours)
        return merged;
    mergeIDData(*merged, *makeIdData(0), *makeIdData(1));
    // Set again after the merge, so the result carries the column's flag whatever the merge wrote
    // there.
    merged->typeFlag = kTypeFlag;
    return merged;
}

}  // namespace zel
