// The flight's concrete: side profile with its end offsets, skewed ends and step shift, swept
// across the flight's width; the volume; the regeneration driver.
#include <algorithm>
#include <functional>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "stair/Stair.h"
#include "stair/StairMirror.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr int kPathSegments = 12;

SingleLine closedLine(const std::vector<Vector3>& points)
{
    SingleLine line;
    line.vertices.reserve(points.size());
    for (const Vector3& p : points) {
        SingleLine::Vertex v;
        v.x = p.x;
        v.y = p.y;
        v.z = 0;
        v.arcValue = p.z;
        line.vertices.push_back(v);
    }
    line.closed = true;
    line.cacheStale = true;
    return line;
}

void addX(SingleLine& line, std::initializer_list<int> vertices, float dx)
{
    if (dx == 0)
        return;
    for (int k : vertices)
        line.vertices[size_t(k)].x += dx;
    line.cacheStale = true;
}

// Moves the soffit ends and every step; the end faces stay.
void applyStepShift(SingleLine& line, float shift)
{
    if (shift == 0 || line.vertices.size() < 6)
        return;
    line.vertices[2].x += shift;
    line.vertices[3].x += shift;
    for (size_t k = 6; k < line.vertices.size(); ++k)
        line.vertices[k].x += shift;
    line.cacheStale = true;
}

// One closed line of the points (z = 0), for a sweep section.
SingleLine sectionLine(const std::vector<Vector3>& points)
{
    SingleLine line;
    for (const Vector3& p : points) {
        SingleLine::Vertex v;
        v.x = p.x;
        v.y = p.y;
        line.vertices.push_back(v);
    }
    line.closed = true;
    line.cacheStale = true;
    return line;
}

// True when two edges of the closed line cross: each edge's ends lie strictly on both sides of
// the other edge. Edges that only touch or run along one another do not count. Edges are taken
// in order of their smallest x, and each is tested only against those whose x range reaches it.
bool profileCrossesItself(const SingleLine& line)
{
    const auto& v = line.vertices;
    const size_t n = v.size();
    if (n < 4)
        return false;
    struct Span {
        double x0, x1;
        size_t first;
    };
    std::vector<Span> spans;
    spans.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % n];
        spans.push_back({std::min(double(a.x), double(b.x)), std::max(double(a.x), double(b.x)), i});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& p, const Span& q) { return p.x0 < q.x0; });
    auto side = [&](size_t a, size_t b, size_t p) {
        const double t = (double(v[b].x) - v[a].x) * (double(v[p].y) - v[a].y) -
                         (double(v[b].y) - v[a].y) * (double(v[p].x) - v[a].x);
        return (t > 0) - (t < 0);
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n && spans[j].x0 <= spans[i].x1; ++j) {
            const size_t e = spans[i].first, f = spans[j].first;
            const size_t e1 = (e + 1) % n, f1 = (f + 1) % n;
            if (e1 == f || f1 == e)
                continue;  // neighbours share a corner
            if (side(e, e1, f) * side(e, e1, f1) < 0 && side(f, f1, e) * side(f, f1, e1) < 0)
                return true;
        }
    return false;
}

double polygonArea(const std::vector<Vector3>& points)
{
    double a = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3& p = points[i];
        const Vector3& q = points[(i + 1) % points.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::abs(a) / 2;
}

// A 16-gon of radius r in the section plane, first point at angle 0; directions made once.
SingleLine circleSection(float r)
{
    static const std::array<VORN::Vector2, 16> directions = [] {
        std::array<VORN::Vector2, 16> d{};
        for (int k = 0; k < 16; ++k) {
            const double a = double(k) * 22.5 * M_PI / 180.0;
            d[size_t(k)] = VORN::Vector2(float(std::sin(a)), float(std::cos(a)));
        }
        return d;
    }();
    std::vector<Vector3> points;
    for (const VORN::Vector2& d : directions)
        points.emplace_back(r * d.x, r * d.y, 0.0f);
    return sectionLine(points);
}

// The block of the section(s) swept from z = width over g and fused onto the face there; true
// when it was fused, `volume` then its volume.
bool addExtension(MoveableMesh& mesh, const std::vector<Vector3>& first, const std::vector<Vector3>& second,
                  float width, float g, float& volume)
{
    MultiLine a, b, path;
    a.addLine(sectionLine(first));
    SectionMap sections{{0, &a}};
    if (!second.empty()) {
        b.addLine(sectionLine(second));
        sections[1] = &b;
    }
    path.addPoint(Vector3(0, 0, width));
    path.addPoint(Vector3(0, 0, width + g));
    if (!mesh.sweepIntoFace(sections, path))
        return false;
    volume = float((polygonArea(first) + polygonArea(second.empty() ? first : second)) / 2 * std::abs(g));
    return true;
}

// The raw values a solid is made of, one after another: equal keys, equal solids.
class SolidKey {
public:
    template <typename T>
    void put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void put(const VORN::Vector3& p) { put(std::array<float, 3>{p.x, p.y, p.z}); }
    void put(const VORN::Vector2& p) { put(std::array<float, 2>{p.x, p.y}); }
    void put(const SingleLine& line)
    {
        put(line.vertices.size());
        for (const SingleLine::Vertex& v : line.vertices) {
            put(std::array<float, 4>{v.x, v.y, v.z, v.arcValue});
            put(std::array<int32_t, 2>{v.segmentsPerCircle, v.edgeFlags});
            put(v.runtimeWord);
            put(std::array<float, 4>{v.edgeValue, v.edgeExtraA, v.edgeExtraB, v.edgeExtraC});
        }
        const VORN::Quaternion& q = line.orientation;
        put(std::array<float, 4>{q.w, q.x, q.y, q.z});
        put(std::array<bool, 2>{line.closed, line.isCircle});
        put(line.sweepRadius);
        put(line.refName.size());
        bytes += line.refName;
    }
    std::string bytes;
};

// The last solids made on this thread, by their keys, with the volumes of their side blocks.
struct KeptSolid {
    std::string key;
    MoveableMesh mesh;
    std::array<bool, 2> fused{};
    std::array<float, 2> added{};
};
struct KeptSolids {
    static constexpr size_t kCount = 8;
    std::array<std::unique_ptr<KeptSolid>, kCount> entries;
    size_t next = 0;
    bool on = true;

    const KeptSolid* find(const std::string& key) const
    {
        for (const auto& e : entries)
            if (e && e->key == key)
                return e.get();
        return nullptr;
    }
    KeptSolid& slot()
    {
        std::unique_ptr<KeptSolid>& e = entries[next];
        next = (next + 1) % kCount;
        if (!e)
            e = std::make_unique<KeptSolid>();
        return *e;
    }
};

KeptSolids& keptSolids()
{
    thread_local KeptSolids kept;
    return kept;
}

}  // namespace

void subStairStair::keepFlightSolids(bool on)
{
    keptSolids().on = on;
}

SingleLine subStairStair::rectangleSection(float a, float b, const VORN::Vector2& d, const VORN::Vector2& p)
{
    const VORN::Vector2 c[4] = {-d * a - p * b, d * a - p * b, d * a + p * b, -d * a + p * b};
    return sectionLine({{c[0].x, c[0].y, 0}, {c[1].x, c[1].y, 0}, {c[2].x, c[2].y, 0}, {c[3].x, c[3].y, 0}});
}

void subStairStair::cutKeyHoles(MoveableMesh& mesh, const subStairSetting& s) const
{
    const std::vector<Vector3> at = getKeyHolePositions(true);
    if (at.size() != 4)
        return;
    struct Form {
        int type;
        float narrow, wide, depth;
    };
    const Form first{s.mKeyHoleType, s.mEditBoxKeyHoleRadius, s.mEditBoxKeyHoleRadius2, s.mEditBoxKeyHoleDepth1};
    const Form second{s.mKeyHoleType_2, s.mEditBoxKeyHoleRadius_2, s.mEditBoxKeyHoleRadius2_2, s.mEditBoxKeyHoleDepth1_2};
    auto cut = [&](const Vector3& top, float seat, const Form* form, float plainRadius) {
        const Vector3 bottom = top - Vector3(0, seat, 0);
        MultiLine wide, narrow, path;
        SectionMap sections;
        if (!form) {
            narrow.addLine(circleSection(plainRadius));
            sections[0] = &narrow;
            path.addPoint(top);
            path.addPoint(bottom);
        } else if (form->type == 0) {
            // Counterbored: wide down to the depth, a flat step, narrow through the rest.
            wide.addLine(circleSection(form->wide));
            narrow.addLine(circleSection(form->narrow));
            const Vector3 step = top - Vector3(0, form->depth, 0);
            path.addPoint(top);
            path.addPoint(step);
            path.addPoint(step);
            path.addPoint(bottom);
            sections = {{0, &wide}, {1, &wide}, {2, &narrow}, {3, &narrow}};
        } else {
            wide.addLine(circleSection(form->wide));
            narrow.addLine(circleSection(form->narrow));
            path.addPoint(top);
            path.addPoint(bottom);
            sections = {{0, &wide}, {1, &narrow}};
        }
        // Normals and triangles wait for the last cut: the faces holes go into keep their planes.
        mesh.attachSweepAsHoles(sections, path);
    };
    if (s.mSetBottomKeyHole) {
        const Form* form = s.mSeperateKeyHoleSetting ? &second : &first;
        for (int k : {0, 1})
            cut(at[size_t(k)], s.mEditBoxPlatformDownThickness, form, 0);
    }
    if (s.mSetTopKeyHole) {
        for (int k : {2, 3})
            cut(at[size_t(k)], s.mEditBoxPlatformUperThickness, s.mSeperateKeyHoleSetting ? &first : nullptr,
                s.mEditBoxKeyHoleRadius);
    }
}

void subStairStair::addGrooves(MoveableMesh& target, const subStairSetting& s, const std::vector<EdgeHole>& openings,
                               float width, bool detailed) const
{
    const int n = s.mSetSlip ? s.mEditBoxNonSlipCount : 0;
    const stairSetting* st = getStairSetting();
    const StepCompList* groups = st ? st->flightSteps(flightIndex) : nullptr;
    if (n <= 0 || !groups || !profile || profile->lines.empty() || profile->lines[0].vertices.size() < 6)
        return;
    const float edgeSpace = s.mNonSlipEdgeSpace, shaftSpace = s.mNonSlipShaftSpace;
    MultiLine section, path;
    SingleLine v = sectionLine({{-s.mEditBoxNonSlipWidth1, 0, 0}, {0, -s.mEditBoxNonSlipdepth, 0}, {s.mEditBoxNonSlipWidth2, 0, 0}});
    section.addLine(v);
    path.addPoint(Vector3(0, 0, edgeSpace));
    path.addPoint(Vector3(0, 0, width - shaftSpace));
    std::unique_ptr<MoveableMesh> prism = buildExtrudedMesh(&section, path, 3, true, kPathSegments);
    const int top = prism->findPolygonContainingPoint(Vector3(0, 0, edgeSpace), Vector3::UNIT_Y, 0);
    if (top < 0)
        return;
    const VORN::FastArray<int> opening = (*prism->polygons)[size_t(top)].loops[0];
    prism->polygons->erase(prism->polygons->begin() + top);
    const float half = (s.mEditBoxNonSlipWidth1 + s.mEditBoxNonSlipWidth2) / 2;
    const float c = st->coverThickness + 1e-4f;
    const auto& pv = profile->lines[0].vertices;
    const bool fillet = detailed && s.mSetChamfer && s.mEditBoxStepChamferDown_R != 0;
    float x = fillet ? pv[pv.size() - 2].x : pv.back().x, height = 0;
    int steps = 0;
    for (const StepComp& g : *groups)
        steps += std::max(0, g.count);
    target.positions->reserveMore(size_t(steps) * size_t(n) * prism->positions->size());
    for (auto g = groups->rbegin(); g != groups->rend(); ++g)
        for (int32_t k = 0; k < g->count; ++k) {
            height += g->height;
            const int tread = target.findPolygonContainingPoint(Vector3(x + g->width / 2, height, edgeSpace), Vector3::UNIT_Y, 0);
            if (tread >= 0) {
                Vector3 origin(x + s.mEditBoxNonSlipSpace_endpoint, height, 0);
                const float gx0 = origin.x - half, gx1 = float(n - 1) * s.mEditBoxNonSlipSpace_each + origin.x + half;
                float zLow = 1e30f, zHigh = -1e30f, shift = 0;
                bool counted = false;
                for (const EdgeHole& h : openings)
                    if (h.minX - c <= gx1 && h.maxX + c >= gx0 && h.maxZ + c >= edgeSpace && h.minZ - c <= width - shaftSpace) {
                        zLow = std::min(zLow, h.minZ - c);
                        zHigh = std::max(zHigh, h.maxZ + c);
                        shift = std::max(shift, h.maxZ);
                        counted = true;
                    }
                for (int i = 0; i < n; ++i) {
                    const int base = int(target.positions->size());
                    for (Vector3 p : *prism->positions) {
                        p += origin;
                        if (counted && p.z > zLow && p.z < zHigh)
                            p.z += shift;
                        target.positions->push_back(p);
                    }
                    VORN::FastArray<int> hole = opening;
                    for (int& index : hole)
                        index += base;
                    (*target.polygons)[size_t(tread)].loops.push_back(std::move(hole));
                    for (PolygonData polygon : *prism->polygons) {
                        for (VORN::FastArray<int>& loop : polygon.loops)
                            for (int& index : loop)
                                index += base;
                        polygon.triangles.clear();
                        target.polygons->push_back(std::move(polygon));
                    }
                    origin.x += s.mEditBoxNonSlipSpace_each;
                }
            }
            x += g->width;
        }
}

void subStairStair::addStepHoleItems(MoveableMesh* target, MoveableMesh* cut, const subStairSetting& s, float width,
                                     bool store) const
{
    const std::vector<std::array<float, 4>> positions = getStepHolePositions();
    if (positions.empty() || (!target && !cut))
        return;
    auto place = [&](const MoveableMesh& item, float z, float lower) {
        for (const auto& p : positions) {
            const Vector3 at(p[0], p[1] - lower, z);
            if (target) {
                VORN::Matrix4 move = VORN::Matrix4::IDENTITY;
                move.setTrans(at);
                target->append(item, &move);
            }
            if (!cut)
                continue;
            // The tread met at the item's place takes the item's upper cap as holes; the rest
            // of the item closes the opening below it. No tread there: nothing is merged.
            const int tread = cut->findPolygonContainingPoint(at, Vector3::UNIT_Y, 0);
            if (tread < 0)
                continue;
            const int base = int(cut->positions->size());
            for (const Vector3& q : *item.positions) {
                cut->positions->push_back(q + at);
                cut->bounds.merge(q + at);
            }
            const auto& polygons = *item.polygons;
            for (size_t k = 0; k < polygons.size(); ++k) {
                PolygonData polygon = polygons[k];
                for (auto& loop : polygon.loops)
                    for (int& i : loop)
                        i += base;
                if (k == 1) {
                    for (auto& loop : polygon.loops)
                        (*cut->polygons)[size_t(tread)].loops.push_back(loop);
                } else {
                    cut->polygons->push_back(polygon);
                }
            }
        }
    };
    if (s.mIsCreateStepHole) {
        MultiLine bottom, topCircle, path;
        bottom.addLine(circleSection(s.mEditBoxStepHoleRadius));
        topCircle.addLine(circleSection(s.mEditBoxStepHoleRadius2));
        path.addPoint(Vector3(0, -s.mEditBoxStepHoleDepth1, 0));
        path.addPoint(Vector3(0, store ? 0.00005f : 0.0f, 0));
        std::unique_ptr<MoveableMesh> hole = buildSweptMesh({{0, &bottom}, {1, &topCircle}}, path, 3, true, kPathSegments);
        place(*hole, width - s.mEditBoxStepHoleEdgeSpace, 0);
    }
    if (s.mIsCreateStepHole_M3 && settingLink == 0) {
        // A 100 mm square plate, 6 mm thick: on the tread (any type but 0) or on the shaft-side face.
        MultiLine square, path;
        if (s.mStepHole_M3Type != 0) {
            square.addLine(sectionLine({{-0.05f, -0.05f, 0}, {0.05f, -0.05f, 0}, {0.05f, 0.05f, 0}, {-0.05f, 0.05f, 0}}));
            path.addPoint(Vector3(0, 0, 0));
            path.addPoint(Vector3(0, 0, 0.006f));
            std::unique_ptr<MoveableMesh> plate = buildSweptMesh({{0, &square}}, path, 3, true, kPathSegments);
            // Turned to lie flat: from z (0 ... 0.006) to y (0.09 ... 0.096) about the tread point.
            for (Vector3& p : *plate->positions)
                p = Vector3(p.x, (store ? 0.0901f : 0.09f) + p.z * (0.096f - (store ? 0.0901f : 0.09f)) / 0.006f, p.y - 0.05f);
            plate->computeBounds();
            place(*plate, width, 0.09f);
        } else {
            square.addLine(sectionLine({{-0.05f, -0.05f, 0}, {0.05f, -0.05f, 0}, {0.05f, 0.05f, 0}, {-0.05f, 0.05f, 0}}));
            path.addPoint(Vector3(0, 0, store ? 0.0001f : 0.0f));
            path.addPoint(Vector3(0, 0, 0.006f));
            std::unique_ptr<MoveableMesh> plate = buildSweptMesh({{0, &square}}, path, 3, true, kPathSegments);
            place(*plate, width, 0.09f);
        }
    }
    if (target)
        target->computeBounds();
}

std::shared_ptr<MoveableMesh> subStairStair::buildFlightMesh(bool detailed, bool keyHoles, bool sidePockets,
                                                             MoveableMesh* groovedTarget, MoveableMesh* stepHoleTarget,
                                                             MoveableMesh* cutTarget, bool storeProfile)
{
    auto mesh = std::make_shared<MoveableMesh>();
    const stairSetting* s = getStairSetting();
    const std::shared_ptr<subStairSetting> own = getActiveSetting();
    if (!s || !own)
        return mesh;
    const float width = flightWidth();

    // 1. Profile. A flight without width, or with values no solid can be made of (from a
    // damaged file), stays empty.
    const std::vector<Vector3> points = s->buildFlightProfile(flightIndex, !detailed, own.get());
    const bool finite = std::all_of(points.begin(), points.end(), [](const Vector3& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
    auto noSection = [&] {
        consolePrint("楼梯 " + escapeConsoleMarkup(name) + " 的第 " + std::to_string(flightIndex + 1) + " 跑梯段无法生成截面，梯段为空",
                     kConsoleError);
        if (storeProfile) {
            profile->clear();
            concreteVolume = 0;
        }
        return mesh;
    };
    if (points.size() < 6 || !finite || !std::isfinite(width) || !(std::abs(width) > 1e-6f) ||
        !std::isfinite(bottomEndOffset + topEndOffset + stepShift + bottomOffsetEdge + bottomOffsetShaft +
                       topOffsetEdge + topOffsetShaft))
        return noSection();
    SingleLine edge = closedLine(points);
    // 2. End offsets.
    addX(edge, {0, 1}, bottomEndOffset);
    addX(edge, {4, 5}, topEndOffset);
    // 3. Skewed ends.
    const bool skewed = std::abs(bottomOffsetEdge - bottomOffsetShaft) > 1e-4f ||
                        std::abs(topOffsetEdge - topOffsetShaft) > 1e-4f;
    SingleLine shaft;
    if (skewed) {
        shaft = edge;
        addX(shaft, {0, 1}, -bottomOffsetShaft);
        addX(shaft, {4, 5}, topOffsetShaft);
    }
    addX(edge, {0, 1}, -bottomOffsetEdge);
    addX(edge, {4, 5}, topOffsetEdge);
    // A profile that crosses itself bounds no solid (and would send the cap triangulation into
    // its slowest splitting): the flight stays empty. The step shift below moves all steps
    // alike and is checked for stored builds on its own.
    if (profileCrossesItself(edge) || (skewed && profileCrossesItself(shaft)))
        return noSection();
    if (storeProfile) {
        profile->clear();
        profile->addLine(edge);
    }
    // 4. Step shift.
    if (stepShift != 0 && storeProfile && !canShiftSteps(stepShift))
        stepShift = 0;
    if (stepShift != 0) {
        applyStepShift(edge, stepShift);
        if (skewed)
            applyStepShift(shaft, stepShift);
        if (storeProfile)
            profile->setLine(edge, 0);
    }
    // 5. Main sweep.
    sweepPath->clear();
    sweepPath->addPoint(Vector3(0, 0, 0));
    sweepPath->addPoint(Vector3(0, 0, width));
    const float g = settingLink != 0 ? 0.0f : s->shaftWidth - s->shaftGap;
    const bool pockets = sidePockets && own->mCreateLiftPoint_Side && own->mSideLiftPointType == 0;
    // Steps 5 to 9 make the solid from the values put into `key` below alone; flights of one
    // stair, and the stairs of one building, mostly share them.
    std::array<bool, 2> fused{};
    std::array<float, 2> added{};
    auto makeSolid = [&] {
        MultiLine edgeSection, shaftSection;
        edgeSection.addLine(edge);
        SectionMap sections{{0, &edgeSection}};
        if (skewed) {
            shaftSection.addLine(shaft);
            sections[1] = &shaftSection;
        }
        auto made = std::shared_ptr<MoveableMesh>(buildSweptMesh(sections, *sweepPath, 3, true, kPathSegments).release());
        // 6. Side extensions over the stairwell gap (first pieces only).
        if (g != 0 && std::isfinite(g)) {
            const auto& v = edge.vertices;
            if (sideExtensionFlags & 1) {
                const bool twoPointNosing = detailed && own->mSetChamfer && own->mEditBoxStepChamferUpper_W != 0 &&
                                            own->mEditBoxStepChamferUpper_H != 0 && v.size() > 7;
                std::vector<Vector3> m;
                for (size_t k = 2; k <= (twoPointNosing ? 7u : 6u) && k < v.size(); ++k)
                    m.emplace_back(v[k].x, v[k].y, 0.0f);
                m[0] = Vector3(m.back().x, v[3].y, 0);
                std::vector<Vector3> n;
                if (std::abs(topOffsetEdge - topOffsetShaft) > 1e-4f) {
                    for (int k : {2, 3})
                        m[size_t(k)].x += topOffsetShaft - topOffsetEdge;
                    n = m;
                    for (int k : {2, 3})
                        n[size_t(k)].x += topEndSkewAt(g);
                }
                fused[0] = addExtension(*made, m, n, width, g, added[0]);
            }
            if (sideExtensionFlags & 2) {
                // The seat, and the soffit wedge up to the first riser when that lies further on.
                const bool fillet = detailed && own->mSetChamfer && own->mEditBoxStepChamferDown_R != 0 && v.size() > 7;
                const SingleLine::Vertex& foot = fillet ? v[v.size() - 2] : v.back();
                std::vector<Vector3> k{{v[0].x, v[0].y, 0}, {v[1].x, v[1].y, 0}, {v[2].x, v[2].y, 0}};
                float topX = v[2].x;
                if (foot.x > v[2].x && std::abs(v[3].x - v[2].x) > 1e-9f) {
                    const float yr = v[2].y + (foot.x - v[2].x) / (v[3].x - v[2].x) * (v[3].y - v[2].y);
                    k.emplace_back(foot.x, yr, 0.0f);
                    topX = foot.x;
                }
                k.emplace_back(topX, v[0].y, 0.0f);
                const bool skewedBottom = std::abs(bottomOffsetEdge - bottomOffsetShaft) > 1e-4f;
                if (skewedBottom)
                    for (size_t i : {0u, 1u})
                        k[i].x -= bottomOffsetShaft - bottomOffsetEdge;
                // Profile corners on the block's top edge (the end of a riser-foot fillet) become
                // corners of the block as well, so that its faces meet the flight's edge to edge.
                std::vector<float> between;
                for (size_t i = 6; i < v.size(); ++i)
                    if (std::abs(v[i].y - v[0].y) < 1e-6f && v[i].x > k[0].x + 1e-6f && v[i].x < topX - 1e-6f)
                        between.push_back(v[i].x);
                std::sort(between.begin(), between.end(), std::greater<>());
                for (float x : between)
                    k.emplace_back(x, v[0].y, 0.0f);
                std::vector<Vector3> l;
                if (skewedBottom) {
                    l = k;
                    for (size_t i : {0u, 1u})
                        l[i].x += bottomEndSkewAt(g);
                }
                fused[1] = addExtension(*made, k, l, width, g, added[1]);
            }
        }
        // 7. Key holes through the seats.
        if (keyHoles)
            cutKeyHoles(*made, *own);
        // 8. Side lifting recesses in the edge-side face.
        if (pockets) {
            const std::array<VORN::Vector2, 4> frame = getSideLiftPointFrame();
            if (frame[2] != VORN::Vector2::ZERO)
                for (const VORN::Vector2& at : {frame[0], frame[1]}) {
                    MultiLine outer, inner, path;
                    outer.addLine(rectangleSection(0.07f, 0.03f, frame[2], frame[3]));
                    inner.addLine(rectangleSection(0.06f, 0.02f, frame[2], frame[3]));
                    path.addPoint(Vector3(at.x, at.y, 0));
                    path.addPoint(Vector3(at.x, at.y, 0.02f));
                    made->attachSweepAsHoles({{0, &outer}, {1, &inner}}, path);
                }
        }
        // 9. The solid's faces outwards: sweeps list both caps alike.
        // Triangles first follow each loop's own turn (a loop may start at a reflex corner, as the
        // stairwell-side face does once the bottom block is fused), so that the orientation test
        // judges the loops and not a triangulation made the wrong way round.
        orientMeshOutward(made.get());
        return made;
    };
    KeptSolids& kept = keptSolids();
    if (kept.on) {
        SolidKey key;
        key.put(edge);
        key.put(skewed);
        if (skewed)
            key.put(shaft);
        key.put(std::array<float, 2>{width, g});
        key.put(std::array<int32_t, 2>{sideExtensionFlags, int32_t(settingLink != 0)});
        key.put(std::array<bool, 3>{detailed, keyHoles, pockets});
        key.put(own->mSetChamfer);
        key.put(std::array<float, 3>{own->mEditBoxStepChamferUpper_W, own->mEditBoxStepChamferUpper_H,
                                     own->mEditBoxStepChamferDown_R});
        key.put(std::array<float, 6>{topOffsetEdge, topOffsetShaft, bottomOffsetEdge, bottomOffsetShaft,
                                     topEndSkewAt(g), bottomEndSkewAt(g)});
        if (keyHoles) {
            const std::vector<Vector3> at = getKeyHolePositions(true);
            key.put(at.size());
            for (const Vector3& p : at)
                key.put(p);
            const subStairSetting& o = *own;
            key.put(std::array<bool, 3>{o.mSetBottomKeyHole, o.mSetTopKeyHole, o.mSeperateKeyHoleSetting});
            key.put(std::array<int32_t, 2>{int32_t(o.mKeyHoleType), int32_t(o.mKeyHoleType_2)});
            key.put(std::array<float, 8>{o.mEditBoxKeyHoleRadius, o.mEditBoxKeyHoleRadius2, o.mEditBoxKeyHoleDepth1,
                                         o.mEditBoxKeyHoleRadius_2, o.mEditBoxKeyHoleRadius2_2,
                                         o.mEditBoxKeyHoleDepth1_2, o.mEditBoxPlatformDownThickness,
                                         o.mEditBoxPlatformUperThickness});
        }
        if (pockets) {
            const std::array<VORN::Vector2, 4> frame = getSideLiftPointFrame();
            for (const VORN::Vector2& p : frame)
                key.put(p);
        }
        if (const KeptSolid* k = kept.find(key.bytes)) {
            mesh = std::make_shared<MoveableMesh>();
            mesh->assign(k->mesh);
            fused = k->fused;
            added = k->added;
        } else {
            mesh = makeSolid();
            KeptSolid& e = kept.slot();
            e.key = std::move(key.bytes);
            e.mesh.assign(*mesh);
            e.fused = fused;
            e.added = added;
        }
    } else {
        mesh = makeSolid();
    }
    if (storeProfile) {
        const float a = edge.getArea();
        const float b = skewed ? shaft.getArea() : a;
        concreteVolume = (a + b) / 2 * width;
        for (size_t k = 0; k < 2; ++k)
            if (fused[k])
                concreteVolume += added[k];
    }
    // The edge holes, given in the flipped frame when the stair is flipped (the mesh is mirrored
    // only at the end).
    std::vector<EdgeHole> openings = cutOuts;
    if (s->flipStartFlight)
        for (EdgeHole& h : openings) {
            const float maxZ = h.maxZ;
            h.maxZ = -h.minZ;
            h.minZ = -maxZ;
        }
    // The solid as updateMeshNormals leaves it, unless a failed cut left it otherwise.
    const bool settled = cutOutRectangles(*mesh, openings);
    // 10. Non-slip grooves in a copy of the solid.
    if (MoveableMesh* grooved = groovedTarget ? groovedTarget : cutTarget) {
        grooved->assign(*mesh);
        addGrooves(*grooved, *own, openings, width, detailed);
    }
    // 11. Railing holes and plates (the drawings' cut target keeps the grooved solid).
    if (cutTarget && groovedTarget)
        cutTarget->assign(*groovedTarget);
    if (stepHoleTarget)
        stepHoleTarget->clear();
    addStepHoleItems(stepHoleTarget, cutTarget, *own, width, storeProfile);
    // 12. Mirror for a flipped stair.
    if (s->flipStartFlight) {
        mirrorMeshZ(mesh.get());
        mirrorMeshZ(groovedTarget);
        mirrorMeshZ(cutTarget);
        mirrorMeshZ(stepHoleTarget);
    } else {
        // 13. The copies keep the solid's normals and triangles where they did not change it.
        if (settled) {
            if (groovedTarget)
                updateMeshNormalsAfter(groovedTarget, *mesh);
            if (cutTarget)
                updateMeshNormalsAfter(cutTarget, groovedTarget ? *groovedTarget : *mesh);
        } else {
            updateMeshNormals(groovedTarget);
            updateMeshNormals(cutTarget);
        }
        updateMeshNormals(stepHoleTarget);
    }
    return mesh;
}

void subStairStair::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    dirtyFlags[2] = 0;
    if (!getStair())
        return;
    if (!detailMesh)
        detailMesh = std::make_shared<MoveableMesh>();
    if (!stepHoleMesh)
        stepHoleMesh = std::make_shared<MoveableMesh>();
    if (!meshData) {
        cutOuts.clear();
        meshData = buildFlightMesh(false, false, false, nullptr, nullptr, nullptr, false);
    }
    cutOuts = computeCutOuts();
    meshData = buildFlightMesh(true, true, true, detailMesh.get(), stepHoleMesh.get(), nullptr, true);
    if (settingLink != 0 || !stepHoleMesh->positions || stepHoleMesh->positions->empty())
        stepHoleMesh.reset();
    dirtyFlags[0] = 1;
    dirtyFlags[1] = 1;
}

void subStairStair::regenerate()
{
    updateRenderData();
    // Each bar step runs only while its flag is set and clears it; the steps not built yet
    // keep their flags.
    buildEndBlockBars();
    buildFlightBars();
    buildKeyHoleBars();
    buildLiftPointBars();
    buildEdgeBars();
    updateLabel();
    updateAll();
}

}  // namespace zel
