// Saving: completing the document (coded blocks, handles, hatch boundaries, style references,
// the viewport over the drawing's extents) and writing it through the DXF library.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <list>
#include <numbers>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dxf/DXF_IO.h"
#include "dxf/SaveForms.h"
#include "dxf/MLineWriter.h"
#include "dxf/dx_data.h"
#include "dxf/dx_iface.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"
#include "dxfrw/dxfRW.h"
#include "foundation/LogBase.h"
#include "runtime/WorkerSlots.h"

namespace zel {

namespace {

// The record as the library's point record, by kind; null for the kinds not built on it.
DRW_Point* pointRecord(DRW_Entity* e)
{
    if (e->eType == DRW::DIMENSION || DRW::isDimensionKind(e->eType))
        return nullptr;
    switch (e->eType) {
    case DRW::LWPOLYLINE:
    case DRW::SPLINE:
    case DRW::LEADER:
    case DRW::MLINESTYLE:
    case DRW::UNKNOWN:
        return nullptr;
    default:
        return static_cast<DRW_Point*>(e);
    }
}

}  // namespace

// ------------------------------------------------------------------------------ Matrix4d

Matrix4d Matrix4d::multiply(const Matrix4d& a, const Matrix4d& b)
{
    // Two entries of a row at a time: each entry sums the same products from zero in the same
    // order as multiplyFirstForm, so every bit agrees.
    // The loops unrolled (the measure composes five products an insert): the same operations in
    // the same order.
    using Pair = double __attribute__((vector_size(16)));
    Pair left[4], right[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        std::memcpy(&left[k], &b.m[k][0], sizeof(Pair));
        std::memcpy(&right[k], &b.m[k][2], sizeof(Pair));
    }
    Matrix4d r;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        Pair lo = {0, 0}, hi = {0, 0};
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const Pair f = {a.m[i][k], a.m[i][k]};
            lo += f * left[k];
            hi += f * right[k];
        }
        std::memcpy(&r.m[i][0], &lo, sizeof(Pair));
        std::memcpy(&r.m[i][2], &hi, sizeof(Pair));
    }
    return r;
}

Matrix4d Matrix4d::multiplyFirstForm(const Matrix4d& a, const Matrix4d& b)
{
    Matrix4d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Matrix4d Matrix4d::translation(double x, double y, double z)
{
    Matrix4d r;
    r.m[0][3] = x;
    r.m[1][3] = y;
    r.m[2][3] = z;
    return r;
}

Matrix4d Matrix4d::scaling(double x, double y, double z)
{
    Matrix4d r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

Matrix4d Matrix4d::fromQuaternion(double w, double x, double y, double z)
{
    Matrix4d r;
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - w * z);
    r.m[0][2] = 2 * (x * z + w * y);
    r.m[1][0] = 2 * (x * y + w * z);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - w * x);
    r.m[2][0] = 2 * (x * z - w * y);
    r.m[2][1] = 2 * (y * z + w * x);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

DRW_Coord Matrix4d::apply(const DRW_Coord& p) const
{
    // A fourth row of 0, 0, 0, 1 (every block transform) gives 1 for a finite point: the three
    // other rows alone, each summed in the same order as applyFirstForm sums it.
    if (m[3][0] == 0.0 && m[3][1] == 0.0 && m[3][2] == 0.0 && m[3][3] == 1.0 && std::isfinite(p.x) &&
        std::isfinite(p.y) && std::isfinite(p.z))
        return DRW_Coord(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                         m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                         m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
    return applyFirstForm(p);
}

DRW_Coord Matrix4d::applyFirstForm(const DRW_Coord& p) const
{
    double out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = m[i][0] * p.x + m[i][1] * p.y + m[i][2] * p.z + m[i][3];
    const double w = out[3] != 0.0 ? out[3] : 1.0;
    if (w == 1.0)  // affine (every block transform): dividing would change nothing
        return DRW_Coord(out[0], out[1], out[2]);
    return DRW_Coord(out[0] / w, out[1] / w, out[2] / w);
}

double Matrix4d::scaleX() const
{
    // decompose's first scale: the first column's length, its squares summed in the same order.
    return std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0]);
}

void Matrix4d::decompose(Matrix4d& rotation, DRW_Coord& scale, DRW_Coord& shear) const
{
    double c[3][3];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            c[j][i] = m[i][j];  // column j
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    auto normalise = [&dot](double* a) {
        const double l = std::sqrt(dot(a, a));
        if (l > 0)
            for (int i = 0; i < 3; ++i)
                a[i] /= l;
        return l;
    };
    double q[3][3];
    std::copy(&c[0][0], &c[0][0] + 9, &q[0][0]);
    const double sx = normalise(q[0]);
    const double r01 = dot(q[0], c[1]);
    for (int i = 0; i < 3; ++i)
        q[1][i] = c[1][i] - r01 * q[0][i];
    const double sy = normalise(q[1]);
    const double r02 = dot(q[0], c[2]), r12 = dot(q[1], c[2]);
    for (int i = 0; i < 3; ++i)
        q[2][i] = c[2][i] - r02 * q[0][i] - r12 * q[1][i];
    const double sz = normalise(q[2]);
    const double det = q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
                       q[1][0] * (q[0][1] * q[2][2] - q[0][2] * q[2][1]) +
                       q[2][0] * (q[0][1] * q[1][2] - q[0][2] * q[1][1]);
    if (det < 0)
        for (auto& col : q)
            for (double& v : col)
                v = -v;
    rotation = Matrix4d();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            rotation.m[i][j] = q[j][i];
    scale = DRW_Coord(sx, sy, sz);
    shear = DRW_Coord(sx != 0 ? r01 / sx : 0, sx != 0 ? r02 / sx : 0, sy != 0 ? r12 / sy : 0);
}

// ------------------------------------------------------------------------------ extrusion

void normaliseExtrusion(DRW_Entity* e)
{
    if (!e || !e->visible)
        return;
    // The arbitrary-axis rule for extrusion (0, 0, -1): object x is world -x, object z world -z;
    // directions a become pi - a.
    auto flip = [](DRW_Coord& p) {
        p.x = -p.x;
        p.z = -p.z;
    };
    switch (e->eType) {
    case DRW::ARC: {
        auto* a = static_cast<DRW_Arc*>(e);
        if (a->extPoint().z != -1.0)
            return;
        flip(a->basePoint);
        const double s = a->staangle, en = a->endangle;
        a->staangle = float(3 * std::numbers::pi - en);
        a->endangle = float(3 * std::numbers::pi - s);
        a->setExtPoint(DRW_Coord(0, 0, 1));
        return;
    }
    case DRW::CIRCLE: {
        auto* c = static_cast<DRW_Circle*>(e);
        if (c->extPoint().z != -1.0)
            return;
        flip(c->basePoint);
        c->setExtPoint(DRW_Coord(0, 0, 1));
        return;
    }
    case DRW::INSERT: {
        auto* i = static_cast<DRW_Insert*>(e);
        if (i->extPoint().z != -1.0)
            return;
        // Object frame diag(-1, 1, -1): R(a) diag(-1, 1, -1) seen from +z is R(-a) with the x
        // and z scales negated.
        flip(i->basePoint);
        i->angle = -i->angle;
        i->xscale = -i->xscale;
        i->zscale = -i->zscale;
        i->setExtPoint(DRW_Coord(0, 0, 1));
        return;
    }
    case DRW::LWPOLYLINE: {
        auto* p = static_cast<DRW_LWPolyline*>(e);
        if (p->extPoint.z != -1.0)
            return;
        for (DRW_Vertex2D& v : p->vertlist) {
            v.x = -v.x;
            v.bulge = -v.bulge;
        }
        p->elevation = -p->elevation;
        p->extPoint = DRW_Coord(0, 0, 1);
        return;
    }
    case DRW::TEXT: {
        auto* t = static_cast<DRW_Text*>(e);
        if (t->extPoint().z != -1.0)
            return;
        flip(t->basePoint);
        flip(t->secPoint);
        t->angle = 180.0 - t->angle;  // degrees
        t->textgen ^= 2;              // seen from +z the text runs backwards
        t->setExtPoint(DRW_Coord(0, 0, 1));
        return;
    }
    case DRW::POLYLINE: {
        auto* p = static_cast<DRW_Polyline*>(e);
        if (p->extPoint().z != -1.0 || (p->flags & (8 | 16 | 64)) != 0)
            return;  // 3D polylines and meshes are in world coordinates
        flip(p->basePoint);
        for (DRW_Vertex& v : p->vertlist) {
            flip(v.basePoint);
            v.bulge = -v.bulge;
        }
        p->setExtPoint(DRW_Coord(0, 0, 1));
        return;
    }
    case DRW::SOLID:
    case DRW::TRACE: {
        auto* t = static_cast<DRW_Trace*>(e);
        if (t->extPoint().z != -1.0)
            return;
        flip(t->basePoint);
        flip(t->secPoint);
        flip(t->thirdPoint);
        flip(t->fourPoint);
        t->setExtPoint(DRW_Coord(0, 0, 1));
        return;
    }
    case DRW::HATCH: {
        auto* h = static_cast<DRW_Hatch*>(e);
        if (h->extPoint().z != -1.0)
            return;
        h->basePoint.z = -h->basePoint.z;
        for (auto& loop : h->looplist) {
            if (!loop)
                continue;
            for (auto& edge : loop->objlist) {
                if (!edge)
                    continue;
                if (edge->eType == DRW::LWPOLYLINE || edge->eType == DRW::CIRCLE) {
                    // A boundary entity of a block: it is turned with its own extrusion.
                    continue;
                }
                if (edge->eType == DRW::LINE) {
                    auto* l = static_cast<DRW_Line*>(edge.get());
                    l->basePoint.x = -l->basePoint.x;
                    l->secPoint.x = -l->secPoint.x;
                } else if (edge->eType == DRW::ARC) {
                    auto* a = static_cast<DRW_Arc*>(edge.get());
                    a->basePoint.x = -a->basePoint.x;
                    const double s = a->staangle;
                    a->staangle = std::numbers::pi - a->endangle;
                    a->endangle = std::numbers::pi - s;
                } else if (edge->eType == DRW::ELLIPSE) {
                    auto* el = static_cast<DRW_Ellipse*>(edge.get());
                    el->basePoint.x = -el->basePoint.x;
                    el->secPoint.x = -el->secPoint.x;
                    const double s = el->staparam;
                    el->staparam = std::numbers::pi - el->endparam;
                    el->endparam = std::numbers::pi - s;
                } else if (edge->eType == DRW::SPLINE) {
                    auto* sp = static_cast<DRW_Spline*>(edge.get());
                    for (DRW_Coord& c : sp->controllist)
                        c.x = -c.x;
                    for (DRW_Coord& c : sp->fitlist)
                        c.x = -c.x;
                }
            }
        }
        h->setExtPoint(DRW_Coord(0, 0, 1));
        return;
    }
    default:
        return;
    }
}

// ------------------------------------------------------------------------------ extents

namespace {

// How many records ahead a walk over a block's entities asks for the next record's memory.
constexpr size_t kMeasureAhead = 6;

// Starts loading the first two cache lines of a record (its kind, flags and first points).
inline void prefetchRecord(const DRW_Entity* e)
{
    __builtin_prefetch(e);
    __builtin_prefetch(reinterpret_cast<const char*>(e) + 64);
}

// Whether a read entity holds only numbers a drawing can have: every number finite, radii neither
// negative nor beyond the measure's range.
bool soundReadEntity(const DRW_Entity* e)
{
    if (!entityIsFinite(e))
        return false;
    const auto finite = [](double v) { return std::isfinite(v); };
    const auto radius = [](double r) { return r >= 0 && r <= 9e10; };
    switch (e->eType) {
    case DRW::CIRCLE:
    case DRW::ARC:
        return radius(static_cast<const DRW_Circle*>(e)->radious);
    case DRW::POLYLINE:
        for (const DRW_Vertex& v : static_cast<const DRW_Polyline*>(e)->vertlist)
            if (!finite(v.basePoint.x) || !finite(v.basePoint.y) || !finite(v.basePoint.z) || !finite(v.bulge))
                return false;
        return true;
    case DRW::INSERT: {
        const auto* i = static_cast<const DRW_Insert*>(e);
        return finite(i->colspace) && finite(i->rowspace);
    }
    case DRW::MLINE: {
        const auto* m = static_cast<const DRW_MLine*>(e);
        if (!finite(m->scale))
            return false;
        for (const auto* list : {&m->vertexX, &m->vertexY, &m->directionX, &m->directionY, &m->miterX, &m->miterY})
            if (!std::all_of(list->begin(), list->end(), finite))
                return false;
        return true;
    }
    default:
        return true;
    }
}

// A placed point into the measure's sums and count.
inline void countPoint(ExtentsTally& found, const DRW_Coord& q)
{
    found.pointSum[0] += q.x;
    found.pointSum[1] += q.y;
    found.pointSum[2] += q.z;
    ++found.pointCount;
}

// The extents widened to hold a placed point.
inline void widenExtents(ExtentsTally& found, const DRW_Coord& q)
{
    const double v[3] = {q.x, q.y, q.z};
    for (int i = 0; i < 3; ++i) {
        found.extentsMin[i] = std::min(found.extentsMin[i], v[i]);
        found.extentsMax[i] = std::max(found.extentsMax[i], v[i]);
    }
}

// Matrix4d::apply worked out in place, in the same operations and the same order: the fourth row
// looked at once for the matrix. Built with inlined false it hands every point to apply itself.
class PointPlacer {
public:
    PointPlacer(const Matrix4d& m, bool inlined)
        : m_(m), affine_(inlined && m.m[3][0] == 0.0 && m.m[3][1] == 0.0 && m.m[3][2] == 0.0 && m.m[3][3] == 1.0)
    {
    }
    [[gnu::always_inline]] DRW_Coord operator()(const DRW_Coord& p) const
    {
        if (affine_ && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
            return DRW_Coord(m_.m[0][0] * p.x + m_.m[0][1] * p.y + m_.m[0][2] * p.z + m_.m[0][3],
                             m_.m[1][0] * p.x + m_.m[1][1] * p.y + m_.m[1][2] * p.z + m_.m[1][3],
                             m_.m[2][0] * p.x + m_.m[2][1] * p.y + m_.m[2][2] * p.z + m_.m[2][3]);
        return m_.apply(p);
    }

private:
    const Matrix4d& m_;
    bool affine_;
};

// What accumulateExtents does with a visible line, lightweight polyline or text on the drawing
// plane, not skipped before, when the measure is unbounded and checks no range: each point placed
// by place, summed and taken into the extents. With passOver, a visible multiline text or hatch
// on the drawing plane, or a dimension, is passed over here as the call passes it (none has points
// the measure takes). False, having done nothing, for any other entity.
bool measuredDirectly(const PointPlacer& place, const DRW_Entity* e, ExtentsTally& found, bool passOver)
{
    if (!e->visible)
        return false;
    const auto take = [&found](const DRW_Coord& q) {
        countPoint(found, q);
        widenExtents(found, q);
    };
    const auto onPlane = [](const DRW_Point* p) { return !(std::fabs(std::fabs(p->extPoint().z) - 1.0) > 1e-5); };
    switch (e->eType) {
    case DRW::LINE: {
        const auto* l = static_cast<const DRW_Line*>(e);
        if (!onPlane(l))
            return false;
        take(place(l->basePoint));
        take(place(l->secPoint));
        return true;
    }
    case DRW::TEXT: {
        const auto* t = static_cast<const DRW_Text*>(e);
        if (!onPlane(t))
            return false;
        take(place(t->basePoint));
        return true;
    }
    case DRW::LWPOLYLINE:
        for (const DRW_Vertex2D& v : static_cast<const DRW_LWPolyline*>(e)->vertlist)
            take(place(DRW_Coord(v.x, v.y, 0)));
        return true;
    case DRW::MTEXT:
    case DRW::HATCH:
        return passOver && onPlane(static_cast<const DRW_Point*>(e));
    default:
        return passOver && (e->eType == DRW::DIMENSION || DRW::isDimensionKind(e->eType));
    }
}

// The place of the block of a name in the list sorted by name (stably: of blocks of one name the
// first), the list's size when none has it.
size_t insertedBlockPlace(const std::vector<dx_ifaceBlock*>& blocksByName, const std::string& name)
{
    const auto it = std::lower_bound(blocksByName.begin(), blocksByName.end(), name,
                                     [](const dx_ifaceBlock* b, const std::string& n) { return b->name < n; });
    if (it == blocksByName.end() || (*it)->name != name)
        return blocksByName.size();
    return size_t(it - blocksByName.begin());
}

// A step of a block's walk kept for the inserts of the block: a point placed by the insert's
// transform and taken, or a circle's centre placed and counted and the circle's box about it
// taken (its radius scaled by the transform's first scale).
struct BlockWalkStep {
    DRW_Coord point;
    double radius = 0;
    bool circle = false;
};

// What one thread's save measure keeps while it runs (SaveMeasureMemo::Scope): the place of the
// block each depth of inserts looked up last, and the walks of blocks made only of lines, texts,
// lightweight polylines and circles, each made once, when the measure walks into the block a
// second time (normalised by then), and taken at every insert of it after. The blocks, their names and
// their entities stay as they are while the measure runs (the numbering beside it writes only
// handles, owners and counts), so neither can go stale within one measure; none outlives it.
struct SaveMeasureMemo {
    bool active = false;
    const std::vector<dx_ifaceBlock*>* blocksByName = nullptr;
    struct Named {
        std::string name;
        size_t place = 0;
        bool set = false;
    };
    std::vector<Named> lastByDepth;
    // By place in the list of blocks by name: 0 not walked yet, 1 walked once, 2 walked entity by
    // entity, else 3 + the block's walk in walks (kept at the second walk: most blocks of a
    // drawing are inserted once).
    std::vector<uint32_t> walkOf;
    struct Walk {
        uint32_t first = 0;  // the first step
        uint32_t steps = 0;
        bool finite = false;  // every step's point finite
    };
    std::vector<Walk> walks;
    std::vector<BlockWalkStep> steps;

    class Scope {
    public:
        Scope(SaveMeasureMemo& memo, const std::vector<dx_ifaceBlock*>& blocksByName) : memo_(memo)
        {
            memo_.clear();
            memo_.active = true;
            memo_.blocksByName = &blocksByName;
        }
        ~Scope() { memo_.clear(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SaveMeasureMemo& memo_;
    };

    void clear()
    {
        active = false;
        blocksByName = nullptr;
        lastByDepth.clear();
        walkOf.clear();
        walks.clear();
        steps.clear();
    }
};

thread_local SaveMeasureMemo saveMeasureMemo;

// The steps a thread's measure keeps at most (some 10 MB): the blocks it meets after that are
// walked entity by entity.
constexpr size_t kMostKeptWalkSteps = size_t(1) << 18;

// insertedBlockPlace through the memo's last name at the depth.
size_t memoisedBlockPlace(SaveMeasureMemo& memo, const std::vector<dx_ifaceBlock*>& blocksByName,
                          const std::string& name, size_t depth)
{
    if (memo.lastByDepth.size() <= depth)
        memo.lastByDepth.resize(depth + 1);
    SaveMeasureMemo::Named& last = memo.lastByDepth[depth];
    if (last.set && last.name == name)
        return last.place;
    last.place = insertedBlockPlace(blocksByName, name);
    last.name = name;
    last.set = true;
    return last.place;
}

// The block's walk as the insert's loop takes it when the measure is unbounded and checks no
// range: false, having kept nothing, when the block holds any other kind, an entity hidden or off
// the drawing plane, or one skipped before (each of those the loop takes otherwise).
bool keepBlockWalk(const dx_ifaceBlock& block, const ExtentsTally& document, const ExtentsTally& found,
                   std::vector<BlockWalkStep>& steps)
{
    const size_t first = steps.size();
    const auto refuse = [&steps, first] {
        steps.resize(first);
        return false;
    };
    const auto onPlane = [](const DRW_Point* p) { return !(std::fabs(std::fabs(p->extPoint().z) - 1.0) > 1e-5); };
    for (const DRW_Entity* e : block.entities) {
        if (!e)
            return refuse();
        if (e->eType == DRW::ATTRIB)
            continue;
        if (!e->visible || (!document.skippedLookup.empty() && document.skippedLookup.count(e)) ||
            (!found.skippedLookup.empty() && found.skippedLookup.count(e)))
            return refuse();
        switch (e->eType) {
        case DRW::LINE: {
            const auto* l = static_cast<const DRW_Line*>(e);
            if (!onPlane(l))
                return refuse();
            steps.push_back({l->basePoint});
            steps.push_back({l->secPoint});
            break;
        }
        case DRW::TEXT: {
            const auto* t = static_cast<const DRW_Text*>(e);
            if (!onPlane(t))
                return refuse();
            steps.push_back({t->basePoint});
            break;
        }
        case DRW::LWPOLYLINE:
            for (const DRW_Vertex2D& v : static_cast<const DRW_LWPolyline*>(e)->vertlist)
                steps.push_back({DRW_Coord(v.x, v.y, 0)});
            break;
        case DRW::CIRCLE: {
            const auto* c = static_cast<const DRW_Circle*>(e);
            if (!onPlane(c))
                return refuse();
            steps.push_back({c->basePoint, c->radious, true});
            break;
        }
        default:
            return refuse();
        }
    }
    return true;
}

// A kept walk placed by m: the points, sums and extents the insert's loop takes from the block.
// finite: every step's point is known finite, so that apply's test of the point is left out.
void takeBlockWalk(const Matrix4d& m, const BlockWalkStep* steps, size_t count, bool finite, ExtentsTally& found)
{
    double low[3], high[3], sum[3];
    for (int i = 0; i < 3; ++i) {
        low[i] = found.extentsMin[i];
        high[i] = found.extentsMax[i];
        sum[i] = found.pointSum[i];
    }
    uint64_t points = found.pointCount;
    const auto widen = [&low, &high](double x, double y, double z) {
        low[0] = std::min(low[0], x);
        high[0] = std::max(high[0], x);
        low[1] = std::min(low[1], y);
        high[1] = std::max(high[1], y);
        low[2] = std::min(low[2], z);
        high[2] = std::max(high[2], z);
    };
    // Matrix4d::apply's own sums for a finite point under a fourth row of 0, 0, 0, 1 (every block
    // transform), the row looked at once for the walk; any other point or transform through apply.
    const bool affine = m.m[3][0] == 0.0 && m.m[3][1] == 0.0 && m.m[3][2] == 0.0 && m.m[3][3] == 1.0;
    const bool affineFinite = affine && finite;
    const auto place = [&m, affine, affineFinite](const DRW_Coord& p) {
        if (affineFinite || (affine && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
            return DRW_Coord(m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
                             m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
                             m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]);
        return m.apply(p);
    };
    double scale = 0;
    bool scaled = false;
    for (size_t s = 0; s < count; ++s) {
        const BlockWalkStep& step = steps[s];
        const DRW_Coord q = place(step.point);
        sum[0] += q.x;
        sum[1] += q.y;
        sum[2] += q.z;
        ++points;
        if (!step.circle) {
            widen(q.x, q.y, q.z);
            continue;
        }
        if (!scaled) {
            scale = m.scaleX();
            scaled = true;
        }
        const double r = step.radius * scale;
        widen(q.x - r, q.y - r, q.z);
        widen(q.x + r, q.y + r, q.z);
    }
    for (int i = 0; i < 3; ++i) {
        found.extentsMin[i] = low[i];
        found.extentsMax[i] = high[i];
        found.pointSum[i] = sum[i];
    }
    found.pointCount = points;
}

}  // namespace

void DXF_IO::accumulateExtents(const Matrix4d& m, DRW_Entity* e, const std::vector<dx_ifaceBlock*>& blocksByName,
                               bool rangeCheck, bool report, ExtentsTally* tally)
{
    if (!e || measureCutShort)
        return;
    if (!skippedLookup.empty() && skippedLookup.count(e))
        return;
    // The findings go to the tally when there is one, else to the document's own.
    ExtentsTally& found = tally ? *tally : *this;
    if (tally && !found.skippedLookup.empty() && found.skippedLookup.count(e))
        return;
    const auto skip = [&found, e] {
        found.skippedLookup.insert(e);
        found.skippedEntities.push_back(e);
    };
    if (!e->visible) {
        skip();
        return;
    }
    if (rangeCheck && !soundReadEntity(e)) {
        skip();
        ++found.unsoundEntities;
        return;
    }
    if (DRW_Point* pt = pointRecord(e); pt && std::fabs(std::fabs(pt->extPoint().z) - 1.0) > 1e-5) {
        skip();
        if (report)
            consolePrint("已忽略空间块、空间多段线、空间圆弧或空间圆，请在CAD中将其炸开后导入", kConsoleHint,
                         "FF000000");
        return;
    }
    auto widen = [&found](const DRW_Coord& p) { widenExtents(found, p); };
    bool stopped = false;
    // Every point and insert walked counts against the budget: a drawing whose blocks fan out
    // into more than that is measured (and converted) only that far.
    auto withinBudget = [this] {
        if (!measureBudgeted || ++measuredPoints <= convertedVertexBudget)
            return true;
        measureCutShort = true;
        return false;
    };
    auto accumulate = [&](const DRW_Coord& p) {
        if (stopped)
            return;
        if (!withinBudget()) {
            stopped = true;
            return;
        }
        const DRW_Coord q = m.apply(p);
        if (rangeCheck && !(std::fabs(q.x) <= 9e10 && std::fabs(q.y) <= 9e10 && std::fabs(q.z) <= 9e10)) {
            skip();
            ++(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) ? found.unsoundEntities : found.farAwayEntities);
            stopped = true;
            return;
        }
        countPoint(found, q);
        widen(q);
    };
    auto normaliseRange = [](double& a, double& b) {
        if (a < 0)
            a += 2 * std::numbers::pi;
        if (b < 0)
            b += 2 * std::numbers::pi;
        if (b < a)
            b += 2 * std::numbers::pi;
    };
    switch (e->eType) {
    case DRW::E3DFACE:
    case DRW::SOLID: {
        auto* t = static_cast<DRW_Trace*>(e);
        accumulate(t->basePoint);
        accumulate(t->secPoint);
        accumulate(t->thirdPoint);
        accumulate(t->fourPoint);
        break;
    }
    case DRW::ARC: {
        auto* a = static_cast<DRW_Arc*>(e);
        double s0 = a->staangle, s1 = a->endangle;
        if (!a->isccw)
            std::swap(s0, s1);
        normaliseRange(s0, s1);
        for (double t : {s0, s1})
            accumulate(DRW_Coord(a->basePoint.x + a->radious * std::cos(t), a->basePoint.y + a->radious * std::sin(t),
                                 a->basePoint.z));
        break;
    }
    case DRW::CIRCLE: {
        auto* c = static_cast<DRW_Circle*>(e);
        if (!withinBudget())
            break;
        const DRW_Coord q = m.apply(c->basePoint);
        countPoint(found, q);
        const double r = c->radious * m.scaleX();
        if (rangeCheck && !(std::fabs(q.x) + std::fabs(r) <= 9e10 && std::fabs(q.y) + std::fabs(r) <= 9e10 &&
                            std::fabs(q.z) <= 9e10)) {
            skip();
            ++(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(r) ? found.unsoundEntities
                                                                                        : found.farAwayEntities);
            break;
        }
        widen(DRW_Coord(q.x - r, q.y - r, q.z));
        widen(DRW_Coord(q.x + r, q.y + r, q.z));
        break;
    }
    case DRW::ELLIPSE: {
        auto* el = static_cast<DRW_Ellipse*>(e);
        double s0 = el->staparam, s1 = el->endparam;
        if (!el->isccw)
            std::swap(s0, s1);
        normaliseRange(s0, s1);
        // Checked before it becomes an int: a damaged span may be beyond any.
        const double steps = std::ceil((s1 - s0) / (2 * std::numbers::pi) * 32);
        if (!(steps >= 1 && steps <= 32))
            break;
        const int n = int(steps);
        const double a = std::sqrt(el->secPoint.x * el->secPoint.x + el->secPoint.y * el->secPoint.y +
                                   el->secPoint.z * el->secPoint.z);
        if (a <= 0)
            break;
        const DRW_Coord xa(el->secPoint.x / a, el->secPoint.y / a, el->secPoint.z / a);
        const DRW_Coord za = el->extPoint();
        DRW_Coord ya(za.y * xa.z - za.z * xa.y, za.z * xa.x - za.x * xa.z, za.x * xa.y - za.y * xa.x);
        ya.unitize();
        for (int i = 0; i <= n; ++i) {
            const double t = s0 + (s1 - s0) * i / n;
            const double u = std::cos(t) * a, v = std::sin(t) * a * el->ratio;
            accumulate(DRW_Coord(el->basePoint.x + xa.x * u + ya.x * v, el->basePoint.y + xa.y * u + ya.y * v,
                                 el->basePoint.z + xa.z * u + ya.z * v));
        }
        break;
    }
    case DRW::INSERT: {
        auto* ins = static_cast<DRW_Insert*>(e);
        if (!withinBudget())
            break;
        // A block that inserts itself, directly or through others, would be walked for ever.
        thread_local std::vector<const dx_ifaceBlock*> open;
        // The save's measure (unbounded, without range checks) looks the blocks up through its
        // memo and takes the kept walks of the blocks that have one.
        SaveMeasureMemo& memo = saveMeasureMemo;
        const bool memoised = memo.active && memo.blocksByName == &blocksByName && measureBlockWalksKept &&
                              measureChildrenDirectly && !measureBudgeted && !measureCutShort && !rangeCheck;
        const size_t place = memoised ? memoisedBlockPlace(memo, blocksByName, ins->name, open.size())
                                      : insertedBlockPlace(blocksByName, ins->name);
        if (place >= blocksByName.size())
            break;
        const dx_ifaceBlock* block = blocksByName[place];
        if (open.size() >= static_cast<size_t>(kMaxInsertDepth) ||
            std::find(open.begin(), open.end(), block) != open.end()) {
            found.insertDepthExceeded = true;
            break;
        }
        struct OpenGuard {
            std::vector<const dx_ifaceBlock*>& list;
            OpenGuard(std::vector<const dx_ifaceBlock*>& l, const dx_ifaceBlock* b) : list(l) { list.push_back(b); }
            ~OpenGuard() { list.pop_back(); }
        } guard(open, block);
        if (normaliseOnEntry_ && !(*normaliseOnEntry_)[place]) {
            (*normaliseOnEntry_)[place] = 1;
            normaliseBlockForMeasure(*block);
        }
        const double h = ins->angle / 2;
        Matrix4d placed = Matrix4d::multiply(m, Matrix4d::translation(ins->basePoint.x, ins->basePoint.y, ins->basePoint.z));
        placed = Matrix4d::multiply(placed, Matrix4d::fromQuaternion(std::cos(h), 0, 0, std::sin(h)));
        Matrix4d scaled = Matrix4d::scaling(ins->xscale, ins->yscale, ins->zscale);
        scaled = Matrix4d::multiply(
            scaled, Matrix4d::translation(-block->basePoint.x, -block->basePoint.y, -block->basePoint.z));
        // The block's kept walk, made when the measure walks into it a second time.
        const BlockWalkStep* walk = nullptr;
        size_t walkSteps = 0;
        bool walkFinite = false;
        if (memoised) {
            if (memo.walkOf.empty())
                memo.walkOf.assign(blocksByName.size(), 0);
            uint32_t& kept = memo.walkOf[place];
            if (kept == 0) {
                kept = 1;  // walked entity by entity the first time
            } else if (kept == 1) {
                const size_t first = memo.steps.size();
                if (first < kMostKeptWalkSteps && keepBlockWalk(*block, *this, found, memo.steps)) {
                    const bool finite = std::all_of(memo.steps.begin() + first, memo.steps.end(), [](const BlockWalkStep& st) {
                        return std::isfinite(st.point.x) && std::isfinite(st.point.y) && std::isfinite(st.point.z);
                    });
                    memo.walks.push_back({uint32_t(first), uint32_t(memo.steps.size() - first), finite});
                    kept = uint32_t(memo.walks.size() + 2);
                } else {
                    kept = 2;
                }
            }
            if (kept >= 3) {
                const SaveMeasureMemo::Walk& kw = memo.walks[kept - 3];
                walk = memo.steps.data() + kw.first;
                walkSteps = kw.steps;
                walkFinite = kw.finite;
            }
        }
        // A MINSERT's copies in rows and columns along the turned axes, each counted as an insert.
        const int columns = std::max(ins->colcount, 1), rows = std::max(ins->rowcount, 1);
        for (int row = 0; row < rows && !measureCutShort; ++row)
            for (int column = 0; column < columns && !measureCutShort; ++column) {
                if ((row != 0 || column != 0) && !withinBudget())
                    break;
                const Matrix4d child = Matrix4d::multiply(
                    Matrix4d::multiply(placed, Matrix4d::translation(column * ins->colspace, row * ins->rowspace, 0)),
                    scaled);
                if (walk) {
                    takeBlockWalk(child, walk, walkSteps, walkFinite && measurePlacesInline, found);
                    continue;
                }
                const PointPlacer placePoint(child, measurePlacesInline);
                const std::vector<DRW_Entity*>& children = block->entities;
                for (size_t c = 0; c < children.size(); ++c) {
                    // The records lie apart in memory: the next ones are asked for ahead.
                    if (c + kMeasureAhead < children.size())
                        prefetchRecord(children[c + kMeasureAhead]);
                    DRW_Entity* const ce = children[c];
                    if (ce->eType == DRW::ATTRIB)
                        continue;
                    // An unbounded measure without range checks takes the common kinds' points
                    // here, as the call would.
                    if (measureChildrenDirectly && !measureBudgeted && !measureCutShort && !rangeCheck) {
                        // Entities skipped before are passed over, as the call passes them.
                        if (!skippedLookup.empty() && skippedLookup.count(ce))
                            continue;
                        if (tally && !found.skippedLookup.empty() && found.skippedLookup.count(ce))
                            continue;
                        if (measuredDirectly(placePoint, ce, found, measurePlacesInline))
                            continue;
                    }
                    accumulateExtents(child, ce, blocksByName, rangeCheck, report, tally);
                }
            }
        for (auto& att : ins->attlist)
            if (att)
                accumulateExtents(m, att.get(), blocksByName, rangeCheck, report, tally);
        break;
    }
    case DRW::LINE: {
        auto* l = static_cast<DRW_Line*>(e);
        accumulate(l->basePoint);
        accumulate(l->secPoint);
        break;
    }
    case DRW::LWPOLYLINE:
        for (const DRW_Vertex2D& v : static_cast<DRW_LWPolyline*>(e)->vertlist)
            accumulate(DRW_Coord(v.x, v.y, 0));
        break;
    case DRW::POLYLINE:
        for (const DRW_Vertex& v : static_cast<DRW_Polyline*>(e)->vertlist)
            accumulate(v.basePoint);
        break;
    case DRW::TEXT:
        accumulate(static_cast<DRW_Text*>(e)->basePoint);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------------------ save

namespace {

// How many runs a piece of the save's work is cut into on `workers` threads: at most four a
// thread and at most `most`, at least one.
size_t saveRuns(size_t most, int workers)
{
    return std::clamp<size_t>(most, 1, size_t(std::max(workers, 1)) * 4);
}

// Runs work(run, runs) for run 0 .. runs - 1 on up to `workers` threads, the calling thread one of
// them. Returns once every run is done.
template <class Work>
void onSaveWorkers(size_t runs, int workers, const Work& work)
{
    const size_t threads = size_t(std::max(workers, 1));
    if (threads == 1 || runs <= 1) {
        for (size_t r = 0; r < runs; ++r)
            work(r, runs);
        return;
    }
    std::atomic<size_t> next{0};
    const auto take = [&] {
        for (size_t r = next++; r < runs; r = next++)
            work(r, runs);
    };
    std::vector<std::thread> pool;
    try {
        for (size_t t = 1; t < threads && t < runs; ++t)
            pool.emplace_back(take);
    } catch (const std::system_error&) {
        // Fewer threads: the ones that started, and this one, share the runs.
    }
    take();
    for (std::thread& t : pool)
        t.join();
}

}  // namespace

void DXF_IO::measureForSave(const std::vector<dx_ifaceBlock*>& blocksByName, int workers)
{
    const Matrix4d identity;
    const std::vector<DRW_Entity*>& entities = data->modelSpace->entities;
    // Runs of at least 16 entities.
    const size_t most = workers > 1 ? entities.size() / 16 : 1;
    if (most <= 1) {
        SaveMeasureMemo::Scope memo(saveMeasureMemo, blocksByName);
        for (DRW_Entity* e : entities)
            accumulateExtents(identity, e, blocksByName, false, false);
        return;
    }
    std::vector<ExtentsTally> tallies(saveRuns(most, workers));
    for (ExtentsTally& t : tallies)
        for (int i = 0; i < 3; ++i) {
            t.extentsMin[i] = extentsMin[i];
            t.extentsMax[i] = extentsMax[i];
        }
    onSaveWorkers(tallies.size(), workers, [&](size_t run, size_t runs) {
        ExtentsTally& tally = tallies[run];
        SaveMeasureMemo::Scope memo(saveMeasureMemo, blocksByName);
        for (size_t n = entities.size() * run / runs, end = entities.size() * (run + 1) / runs; n < end; ++n)
            accumulateExtents(identity, entities[n], blocksByName, false, false, &tally);
    });
    // In the entities' order: an entity skipped in two runs is listed once, where one thread met
    // it first.
    for (const ExtentsTally& t : tallies) {
        for (int i = 0; i < 3; ++i) {
            extentsMin[i] = std::min(extentsMin[i], t.extentsMin[i]);
            extentsMax[i] = std::max(extentsMax[i], t.extentsMax[i]);
            pointSum[i] += t.pointSum[i];
        }
        pointCount += t.pointCount;
        for (DRW_Entity* e : t.skippedEntities)
            if (skippedLookup.insert(e).second)
                skippedEntities.push_back(e);
        farAwayEntities += t.farAwayEntities;
        unsoundEntities += t.unsoundEntities;
        insertDepthExceeded = insertDepthExceeded || t.insertDepthExceeded;
    }
}

void DXF_IO::normaliseBlockForMeasure(const dx_ifaceBlock& block)
{
    const std::vector<DRW_Entity*>& entities = block.entities;
    for (size_t i = 0; i < entities.size(); ++i) {
        if (i + kMeasureAhead < entities.size())
            prefetchRecord(entities[i + kMeasureAhead]);
        DRW_Entity* const e = entities[i];
        normaliseExtrusion(e);
        // The measure reads a lightweight polyline's vertices next, from memory of their own.
        if (e->eType == DRW::LWPOLYLINE) {
            const auto& vertices = static_cast<const DRW_LWPolyline*>(e)->vertlist;
            if (!vertices.empty())
                __builtin_prefetch(vertices.data());
        }
    }
}

void DXF_IO::measureNormalisingForSave(const std::vector<dx_ifaceBlock*>& blocksByName)
{
    // Each block is normalised where the measure first walks into it, while its records are in
    // the cache for the walk; the blocks it never walks into after it. Normalising an entity a
    // second time changes nothing, so a block listed twice ends as the first form leaves it.
    std::vector<char> normalised(blocksByName.size(), 0);
    struct Entered {
        std::vector<char>*& slot;
        ~Entered() { slot = nullptr; }
    } entered{normaliseOnEntry_};
    normaliseOnEntry_ = &normalised;
    measureForSave(blocksByName, 1);
    normaliseOnEntry_ = nullptr;
    for (size_t i = 0; i < blocksByName.size(); ++i)
        if (!normalised[i])
            for (DRW_Entity* e : blocksByName[i]->entities)
                normaliseExtrusion(e);
}

namespace {

std::atomic<bool> seedsHatchesInTurn{false};
std::atomic<bool> listsBlocksInRuns{true};
std::atomic<bool> measuresBesideWorkers{true};

// A block's place by name: the first 16 bytes of its name as two numbers that compare as the
// bytes do (unsigned, zero past the name's end), and the block's place in its list.
struct BlockNameKey {
    uint64_t high = 0;
    uint64_t low = 0;
    size_t place = 0;
};

BlockNameKey blockNameKey(const std::string& name, size_t place)
{
    unsigned char bytes[16] = {};
    std::memcpy(bytes, name.data(), std::min<size_t>(name.size(), sizeof bytes));
    BlockNameKey key;
    for (size_t i = 0; i < 8; ++i) {
        key.high = (key.high << 8) | bytes[i];
        key.low = (key.low << 8) | bytes[i + 8];
    }
    key.place = place;
    return key;
}

// Sorts the keys of `blocks` (each key's place a block of it) into the order std::stable_sort
// by name gives the blocks. Keys that tie hold names equal in their first 16 bytes: two names no
// longer than that are then equal but for their length (the shorter one first), longer ones are
// compared whole; equal names keep their places' order.
void sortBlockNameKeys(std::vector<BlockNameKey>& keys, const std::vector<dx_ifaceBlock*>& blocks)
{
    std::sort(keys.begin(), keys.end(), [&blocks](const BlockNameKey& a, const BlockNameKey& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        const std::string& an = blocks[a.place]->name;
        const std::string& bn = blocks[b.place]->name;
        if (an.size() <= 16 && bn.size() <= 16) {
            if (an.size() != bn.size())
                return an.size() < bn.size();
        } else if (const int order = an.compare(bn); order != 0) {
            return order < 0;
        }
        return a.place < b.place;
    });
}

// The blocks of the keys' places, in the keys' order.
std::vector<dx_ifaceBlock*> blocksOfKeys(const std::vector<BlockNameKey>& keys,
                                         const std::vector<dx_ifaceBlock*>& blocks)
{
    std::vector<dx_ifaceBlock*> out(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        out[i] = blocks[keys[i].place];
    return out;
}

// Lists `blocks` into `listed` on the calling thread while other threads, half of `workers` with
// the calling one, take the blocks listed so far in runs: work(block) for each block of a run,
// and the block's name key into keys (at its place). The calling thread takes the runs left once
// the list is done. The list's nodes lie all over memory, so walking it is a long chain of waits
// for memory; the work on the blocks goes on beside it. More threads beside the walk, or waking
// them for every run, slowed the walk more than they sped the work (the work's own reads of
// memory and the wake-ups held the walk up).
template <class Work>
void listBlocksInRuns(const std::list<dx_ifaceBlock*>& blocks, std::vector<dx_ifaceBlock*>& listed,
                      std::vector<BlockNameKey>& keys, int workers, const Work& work)
{
    // Blocks a run, and runs handed on at once (each hand-over wakes the threads waiting).
    constexpr size_t kRun = 256;
    constexpr size_t kHandOver = kRun * 8;
    const size_t count = blocks.size();
    listed.assign(count, nullptr);
    keys.assign(count, BlockNameKey{});
    const size_t runs = (count + kRun - 1) / kRun;
    std::atomic<size_t> listedCount{0};
    std::atomic<size_t> next{0};
    const auto take = [&] {
        for (size_t run = next++; run < runs; run = next++) {
            const size_t first = run * kRun, end = std::min(count, first + kRun);
            for (size_t seen = listedCount.load(std::memory_order_acquire); seen < end;
                 seen = listedCount.load(std::memory_order_acquire))
                listedCount.wait(seen, std::memory_order_acquire);
            for (size_t n = first; n < end; ++n) {
                work(listed[n]);
                keys[n] = blockNameKey(listed[n]->name, n);
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        for (size_t t = 1; t < size_t(std::max(workers, 1) + 1) / 2 && t < runs; ++t)
            pool.emplace_back(take);
    } catch (const std::system_error&) {
        // Fewer threads: the ones that started, and this one once the list is done, share the runs.
    }
    size_t n = 0;
    for (dx_ifaceBlock* block : blocks) {
        listed[n++] = block;
        if (n % kHandOver == 0 && n < count) {
            listedCount.store(n, std::memory_order_release);
            listedCount.notify_all();
        }
    }
    listedCount.store(count, std::memory_order_release);
    listedCount.notify_all();
    take();
    for (std::thread& t : pool)
        t.join();
}

}  // namespace

void setSaveSeedsHatchesInTurn(bool on) { seedsHatchesInTurn.store(on, std::memory_order_relaxed); }

bool saveSeedsHatchesInTurn() { return seedsHatchesInTurn.load(std::memory_order_relaxed); }

void setSaveListsBlocksInRuns(bool on) { listsBlocksInRuns.store(on, std::memory_order_relaxed); }

bool saveListsBlocksInRuns() { return listsBlocksInRuns.load(std::memory_order_relaxed); }

void setSaveMeasuresBesideWorkers(bool on) { measuresBesideWorkers.store(on, std::memory_order_relaxed); }

bool saveMeasuresBesideWorkers() { return measuresBesideWorkers.load(std::memory_order_relaxed); }

void sortBlocksByName(std::vector<dx_ifaceBlock*>& blocks)
{
    std::vector<BlockNameKey> keys(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        keys[i] = blockNameKey(blocks[i]->name, i);
    sortBlockNameKeys(keys, blocks);
    blocks = blocksOfKeys(keys, blocks);
}

int DXF_IO::measureWorkers() const
{
    if (saveWorkers > 1 || measureOnSaveWorkersOnly)
        return saveWorkers;
    if (saveMeasureWorkers > 0)
        return saveMeasureWorkers;
    // A small drawing is measured sooner than threads start.
    size_t entities = data->modelSpace->entities.size();
    for (const dx_ifaceBlock* b : data->blocks)
        entities += b->entities.size();
    return entities < kMeasureApartEntities ? 1 : loopThreadCount();
}

uint32_t DXF_IO::predictHandles(dx_data& document, std::map<std::string, uint32_t>& blockRecordHandles)
{
    // The writer's own numbering pass: the prediction cannot drift from the file.
    dx_iface adapter;
    adapter.data = &document;
    adapter.currentBlock = document.modelSpace;
    dxfRW writer(fileName.c_str());
    installWriterHooks(writer);
    adapter.writer = &writer;
    std::map<std::string, duint32> records;
    const uint32_t seed = writer.numberHandles(&adapter, DRW::Version(version), &records);
    for (const auto& [name, h] : records)
        blockRecordHandles[name] = h;
    return seed;
}

bool DXF_IO::save()
{
    error_.clear();
    if (!data)
        return false;
    defineCodedBlocks();

    // Handles: the writer numbers every record in a pass of its own before it writes, and fills
    // in from that numbering what refers to other records (a hatch loop's boundary object, the
    // arrow block and text style of a dimension style, $HANDSEED). predictHandles runs the same
    // pass for callers that need the handles before the write.
    // Every hatch carries the fixed seed point once, however often the document is saved.
    const DRW_Coord seed(2155.909365349993, 1984.874631484907, 0);
    auto seedHatch = [&seed](DRW_Hatch* h) {
        const bool seeded = !h->seedlist.empty() && h->seedlist.back().x == seed.x &&
                            h->seedlist.back().y == seed.y && h->seedlist.back().z == seed.z;
        if (!seeded)
            h->seedlist.push_back(seed);
        h->seednum = static_cast<int>(h->seedlist.size());
    };
    for (DRW_Hatch* h : hatches)
        seedHatch(h);
    // On several threads the blocks' hatches are seeded by the threads that normalise the
    // blocks' entities (each block in one run), and the block list is walked once: its nodes lie
    // all over memory, and each walk on the saving thread alone was some milliseconds of a large
    // drawing's save.
    const bool seedOnWorkers = saveWorkers > 1 && !saveSeedsHatchesInTurn() && !data->viewports.empty();
    if (!seedOnWorkers)
        for (dx_ifaceBlock* b : data->blocks)
            for (DRW_Hatch* h : b->hatches)
                seedHatch(h);

    // The viewport over the drawing's extents, once they are measured.
    const auto placeViewport = [this] {
        double w = extentsMax[0] - extentsMin[0], h = extentsMax[1] - extentsMin[1];
        double cx = 0, cy = 0;
        if (!(w >= 1 && w <= 1e11 && h >= 1 && h <= 1e11)) {
            w = 19087;
            h = 8192;
        } else {
            cx = float((extentsMin[0] + extentsMax[0]) * 0.5);
            cy = float((extentsMin[1] + extentsMax[1]) * 0.5);
        }
        DRW_Vport& vp = data->viewports.front();
        vp.height = std::max(double(float(w * 0.7)), h);
        vp.center = DRW_Coord(cx, cy, 0);
    };
    // The blocks in the list's order, and by name, for the measure to find inserted blocks in
    // (as long as it runs) and the writer to take the block records from; the names' keys the
    // blocks by name are sorted from. Made before the measurer below: they outlive its thread
    // also when the writer gives up before it joins the measure.
    std::vector<dx_ifaceBlock*> listed, byName;
    std::vector<BlockNameKey> keys;
    // The measure on threads of its own while this thread numbers the records: the numbering
    // pass reads none of what the measure writes (the extents, counts and skipped entities) and
    // writes nothing the measure reads (only handles, owners and counts of records), so the two
    // may run at once; the viewport, whose values the numbering passes over, is set from the
    // extents before anything is written. Joined when the save ends in any case.
    struct Measurer {
        std::thread thread;
        std::exception_ptr failure;
        ~Measurer()
        {
            if (thread.joinable())
                thread.join();
        }
    } measurer;
    if (!data->viewports.empty()) {
        for (int i = 0; i < 3; ++i) {
            extentsMax[i] = -FLT_MAX;
            extentsMin[i] = FLT_MAX;
        }
        skippedEntities.clear();
        skippedLookup.clear();
        measureBudgeted = false;
        measureCutShort = false;
        for (DRW_Entity* e : data->modelSpace->entities)
            normaliseExtrusion(e);
        // On several threads the list is walked once, while the other threads normalise the
        // blocks walked so far and take their names' keys, from which the blocks are sorted.
        const bool inRuns = saveWorkers > 1 && saveListsBlocksInRuns();
        // With the measure beside the numbering, the blocks are sorted by name on the measure's
        // thread before it measures (the writer takes them in the list's order).
        const bool sortBeside = inRuns && saveMeasuresBesideWorkers();
        const auto sortKeys = [&keys, &listed, &byName] {
            sortBlockNameKeys(keys, listed);
            byName = blocksOfKeys(keys, listed);
        };
        if (inRuns) {
            listBlocksInRuns(data->blocks, listed, keys, saveWorkers, [&seedHatch, seedOnWorkers](dx_ifaceBlock* b) {
                if (seedOnWorkers)
                    for (DRW_Hatch* h : b->hatches)
                        seedHatch(h);
                for (DRW_Entity* e : b->entities)
                    normaliseExtrusion(e);
            });
            if (!sortBeside)
                sortKeys();
        } else {
            listed.assign(data->blocks.begin(), data->blocks.end());
            byName = listed;
        }
        const auto sortByName = [&byName] {
            std::stable_sort(byName.begin(), byName.end(),
                             [](const dx_ifaceBlock* a, const dx_ifaceBlock* b) { return a->name < b->name; });
        };
        const int measurers = measureWorkers();
        // On one thread the measure normalises the blocks as it walks into them.
        const bool normaliseInMeasure = saveWorkers <= 1 && measurers <= 1 && saveNormalisesInMeasure;
        if (inRuns) {
            // Normalised above, and sorted above or beside the numbering.
        } else if (normaliseInMeasure) {
            sortByName();
        } else if (saveWorkers <= 1) {
            for (dx_ifaceBlock* b : data->blocks)
                for (size_t i = 0; i < b->entities.size(); ++i) {
                    if (i + kMeasureAhead < b->entities.size())
                        prefetchRecord(b->entities[i + kMeasureAhead]);
                    normaliseExtrusion(b->entities[i]);
                }
            sortByName();
        } else {
            // The names are sorted on a thread of their own while the other threads normalise
            // the entities, which leaves every name as it is; each entity is normalised on its
            // own: the blocks are shared out in runs, in the list's order, from a copy the sorter
            // does not touch.
            const std::vector<dx_ifaceBlock*> inOrder =
                seedOnWorkers ? listed : std::vector<dx_ifaceBlock*>(data->blocks.begin(), data->blocks.end());
            struct Sorter {
                std::thread thread;
                ~Sorter()
                {
                    if (thread.joinable())
                        thread.join();
                }
            } sorter;
            try {
                sorter.thread = std::thread(sortByName);
            } catch (const std::system_error&) {
                // Sorted after the normalising, on this thread.
            }
            const bool sorting = sorter.thread.joinable();
            const int normalisers = sorting ? std::max(saveWorkers - 1, 1) : saveWorkers;
            onSaveWorkers(saveRuns(inOrder.size() / 64, normalisers), normalisers,
                          [&inOrder, &seedHatch, seedOnWorkers](size_t run, size_t runs) {
                              for (size_t n = inOrder.size() * run / runs, end = inOrder.size() * (run + 1) / runs;
                                   n < end; ++n) {
                                  if (seedOnWorkers)
                                      for (DRW_Hatch* h : inOrder[n]->hatches)
                                          seedHatch(h);
                                  for (DRW_Entity* e : inOrder[n]->entities)
                                      normaliseExtrusion(e);
                              }
                          });
            if (sorting)
                sorter.thread.join();
            else
                sortByName();
        }
        const bool besideNumbering = saveWorkers <= 1 ? saveMeasuresBesideNumbering : saveMeasuresBesideWorkers();
        bool sortedBeside = false;
        if (besideNumbering && measurers > 1) {
            try {
                measurer.thread = std::thread([this, &byName, &measurer, measurers, sortBeside, sortKeys] {
                    try {
                        if (sortBeside)
                            sortKeys();
                        measureForSave(byName, measurers - 1);
                    } catch (...) {
                        measurer.failure = std::current_exception();
                    }
                });
                sortedBeside = sortBeside;
            } catch (const std::system_error&) {
                // Measured first, on this thread and the others.
            }
        }
        if (sortBeside && !sortedBeside)
            sortKeys();
        if (normaliseInMeasure) {
            measureNormalisingForSave(byName);
            placeViewport();
        } else if (!measurer.thread.joinable()) {
            measureForSave(byName, measurers);
            placeViewport();
        }
    }

    dx_iface adapter;
    adapter.data = data.get();
    adapter.currentBlock = data->modelSpace;
    if (saveTakesListedBlocks && !data->viewports.empty())
        adapter.listedBlocks = &listed;
    dxfRW writer(fileName.c_str());
    installWriterHooks(writer);
    adapter.writer = &writer;
    writer.setBlockWorkers(saveWorkers);
    writer.setBlockMapping(saveMapped);
    writer.setDimensionBlocksApart(saveDimensionsApart);
    writer.setWriteBehind(saveWriteBehind);
    writer.setBlockPiecesHandedWhole(saveHandsPiecesWhole);
    writer.setStateFreedBeside(saveFreesStateBeside);
    writer.setEntitiesApart(saveEntitiesApart);
    writer.setDimensionsDrawnInPlace(saveDrawsDimensionsInPlace);
    writer.setDimensionsDrawnInOutput(saveDrawsDimensionsInOutput);
    if (measurer.thread.joinable())
        writer.beforeOutput = [&measurer, &placeViewport] {
            measurer.thread.join();
            if (measurer.failure)
                std::rethrow_exception(measurer.failure);
            placeViewport();
        };
    const bool ok = writer.write(&adapter, DRW::Version(version), binary);
    nonFiniteWritten_ = writer.nonFiniteValues();
    if (!ok)
        error_ = writer.lastError();
    return ok;
}

}  // namespace zel
