// Ear clipping over a circular doubly linked list of the outline, its nodes held in one array
// sized up front for every node the run can make. Holes are joined to the
// outline by bridges (two coincident copies of a vertex pair), which makes one weakly simple
// ring. Large rings index their vertices so the ear test only visits points near the ear. When no ear can be found the ring is filtered, local
// self-intersections are cut off, and as a last resort it is split along a valid diagonal.
//
// Large rings find the points that may block an ear through a grid over the ring's box, whose
// cells list the ring's remaining points with their coordinates; the earlier search walked
// the points in Morton (z-order) along a sorted list instead, which visits every point whose
// curve index falls between those of the ear's box corners and so many far outside the box.
// Both answer the same question of the same points: whether a reflex point of the ring lies in
// the ear's triangle. The triangles are therefore the same, and the earlier search stays
// available to check that.
#include "earcut/Earcut.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

namespace earcut {

namespace {

struct Node {
    Node(uint32_t index, double px, double py) : i(index), x(px), y(py) {}
    uint32_t i;
    double x, y;
    Node* prev = nullptr;
    Node* next = nullptr;
    // z-order index and the links of the list sorted by it
    int32_t z = -1;
    Node* prevZ = nullptr;
    Node* nextZ = nullptr;
    // the node's cell in the point grid and, while it is listed there, its place; both valid
    // while `gridRound` is the grid's round
    uint32_t cell = 0;
    uint32_t slot = 0;
    uint32_t gridRound = 0;
    bool listed = false;
    // a one-point hole, kept even when it looks redundant
    bool steiner = false;
};

// A point of the grid: the coordinates copied next to the node, so that the box test of the
// ear search reads one run of memory.
struct GridEntry {
    double x, y;
    Node* node;
};

// (b - a) x (c - a): positive for a counterclockwise turn a -> b -> c.
double cross(const Node* a, const Node* b, const Node* c)
{
    return (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
}

bool equals(const Node* a, const Node* b)
{
    return a->x == b->x && a->y == b->y;
}

int sign(double v)
{
    return (v > 0) - (v < 0);
}

bool onSegment(const Node* p, const Node* q, const Node* r)
{
    return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) && q->y <= std::max(p->y, r->y) &&
           q->y >= std::min(p->y, r->y);
}

// Segments p1-q1 and p2-q2 meet (touching counts).
bool intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2)
{
    const int o1 = sign(cross(p1, q1, p2));
    const int o2 = sign(cross(p1, q1, q2));
    const int o3 = sign(cross(p2, q2, p1));
    const int o4 = sign(cross(p2, q2, q1));
    if (o1 != o2 && o3 != o4)
        return true;
    if (o1 == 0 && onSegment(p1, p2, q1)) return true;
    if (o2 == 0 && onSegment(p1, q2, q1)) return true;
    if (o3 == 0 && onSegment(p2, p1, q2)) return true;
    if (o4 == 0 && onSegment(p2, q1, q2)) return true;
    return false;
}

// p inside or on the triangle, in either winding.
bool pointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
    const double d1 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    const double d2 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    const double d3 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// The lists a triangulation works in, kept between the runs of one thread.
struct WorkLists {
    std::vector<Node> nodes;
    std::vector<uint32_t> gridStart, gridCount;
    std::vector<GridEntry> gridEntries;
};

class Triangulator {
public:
    enum class Search { Grid, MortonCurve };
    explicit Triangulator(Search search) : search_(search) {}
    std::vector<uint32_t> run(const std::vector<Ring>& rings);

    // Takes over the lists of an earlier run (emptied, their room kept) and `triangles` for the
    // result; giveBack returns the lists.
    void takeOver(WorkLists& lists, std::vector<uint32_t>& triangles)
    {
        nodes_ = std::move(lists.nodes);
        nodes_.clear();
        gridStart_ = std::move(lists.gridStart);
        gridCount_ = std::move(lists.gridCount);
        gridEntries_ = std::move(lists.gridEntries);
        triangles_ = std::move(triangles);
        triangles_.clear();
    }
    void giveBack(WorkLists& lists)
    {
        lists.nodes = std::move(nodes_);
        lists.gridStart = std::move(gridStart_);
        lists.gridCount = std::move(gridCount_);
        lists.gridEntries = std::move(gridEntries_);
    }

private:
    Node* insertNode(uint32_t i, double x, double y, Node* last);
    void removeNode(Node* p);
    Node* linkedList(const Ring& ring, uint32_t first, bool counterClockwise);
    Node* filterPoints(Node* start, Node* end = nullptr);
    void earcutLinked(Node* ear, int pass);
    bool isEar(const Node* ear) const;
    bool isEarHashed(const Node* ear) const;
    bool isEarInGrid(const Node* ear) const;
    bool nearTriangleOnly(double turn, double extent) const;
    Node* cureLocalIntersections(Node* start);
    void splitEarcut(Node* start);
    Node* eliminateHoles(const std::vector<Ring>& rings, Node* outer);
    Node* eliminateHole(Node* hole, Node* outer);
    Node* findHoleBridge(Node* hole, Node* outer);
    bool isValidDiagonal(const Node* a, const Node* b) const;
    bool intersectsPolygon(const Node* a, const Node* b) const;
    bool locallyInside(const Node* a, const Node* b) const;
    bool middleInside(const Node* a, const Node* b) const;
    bool sectorContainsSector(const Node* m, const Node* p) const;
    Node* splitPolygon(Node* a, Node* b);
    int32_t zOrder(double x, double y) const;
    void indexCurve(Node* start);
    void indexGrid(Node* start);
    void relist(Node* p);
    void unlist(Node* p);
    uint32_t gridColumn(double x) const;
    uint32_t gridRow(double y) const;
    static Node* sortLinked(Node* list);
    void emit(const Node* a, const Node* b, const Node* c)
    {
        triangles_.push_back(a->i);
        triangles_.push_back(b->i);
        triangles_.push_back(c->i);
    }

    // Never grows past its reserved size (see run), so the links stay valid.
    std::vector<Node> nodes_;
    std::vector<uint32_t> triangles_;
    Search search_;
    bool hashed_ = false;
    double minX_ = 0, minY_ = 0, invSize_ = 0;
    // The point grid of the ring being clipped. Only a reflex point can block an ear, so the
    // grid lists just the points of the ring that are reflex at the time, each in its cell:
    // cell k lists its points in gridEntries_[gridStart_[k], gridStart_[k] + gridCount_[k]),
    // with room for every point of the ring in it; a point whose neighbours change is listed or
    // taken off again, the cell's last one taking a removed one's place. Each indexing starts a
    // new round, so nodes of an earlier grid (the other half of a split ring) are never taken
    // for this one's.
    std::vector<uint32_t> gridStart_, gridCount_;
    std::vector<GridEntry> gridEntries_;
    uint32_t gridColumns_ = 1, gridRows_ = 1, gridRound_ = 0;
    double gridX0_ = 0, gridY0_ = 0, toColumn_ = 0, toRow_ = 0;
    double cellWidth_ = 0, cellHeight_ = 0;
    // The cells are large enough against the coordinates for the rows near a triangle to be
    // worked out in doubles (their rounding far under a cell).
    bool gridRowsNearTriangle_ = false;
};

Node* Triangulator::insertNode(uint32_t i, double x, double y, Node* last)
{
    assert(nodes_.size() < nodes_.capacity());
    Node* p = &nodes_.emplace_back(i, x, y);
    if (!last) {
        p->prev = p;
        p->next = p;
    } else {
        p->next = last->next;
        p->prev = last;
        last->next->prev = p;
        last->next = p;
    }
    return p;
}

void Triangulator::removeNode(Node* p)
{
    p->next->prev = p->prev;
    p->prev->next = p->next;
    if (p->prevZ) p->prevZ->nextZ = p->nextZ;
    if (p->nextZ) p->nextZ->prevZ = p->prevZ;
    if (gridRound_ != 0 && p->gridRound == gridRound_) {
        if (p->listed)
            unlist(p);
        p->gridRound = 0;
        relist(p->prev);
        relist(p->next);
    }
}

// Lists a node of the grid's ring that is reflex now and takes off one that no longer is.
void Triangulator::relist(Node* p)
{
    if (p->gridRound != gridRound_)
        return;
    const bool reflex = cross(p->prev, p, p->next) <= 0;
    if (reflex == p->listed)
        return;
    if (reflex) {
        const uint32_t slot = gridStart_[p->cell] + gridCount_[p->cell]++;
        gridEntries_[slot] = {p->x, p->y, p};
        p->slot = slot;
        p->listed = true;
    } else {
        unlist(p);
    }
}

void Triangulator::unlist(Node* p)
{
    const uint32_t last = gridStart_[p->cell] + --gridCount_[p->cell];
    if (p->slot != last) {
        gridEntries_[p->slot] = gridEntries_[last];
        gridEntries_[p->slot].node->slot = p->slot;
    }
    p->listed = false;
}

// The ring as a circular list in the requested winding; null for an empty ring.
Node* Triangulator::linkedList(const Ring& ring, uint32_t first, bool counterClockwise)
{
    const size_t n = ring.size();
    if (n == 0)
        return nullptr;
    double area = 0;
    for (size_t k = 0, j = n - 1; k < n; j = k++)
        area += (ring[j][0] - ring[k][0]) * (ring[k][1] + ring[j][1]);
    // area > 0: the ring runs counterclockwise
    Node* last = nullptr;
    if (counterClockwise == (area > 0)) {
        for (size_t k = 0; k < n; ++k)
            last = insertNode(first + uint32_t(k), ring[k][0], ring[k][1], last);
    } else {
        for (size_t k = n; k-- > 0;)
            last = insertNode(first + uint32_t(k), ring[k][0], ring[k][1], last);
    }
    if (last && equals(last, last->next)) {
        Node* dup = last->next;
        removeNode(last);
        last = dup;
    }
    return last;
}

// Removes coincident and collinear points.
Node* Triangulator::filterPoints(Node* start, Node* end)
{
    if (!start)
        return start;
    if (!end)
        end = start;
    Node* p = start;
    bool again;
    do {
        again = false;
        if (!p->steiner && (equals(p, p->next) || cross(p->prev, p, p->next) == 0)) {
            removeNode(p);
            p = end = p->prev;
            if (p == p->next)
                break;
            again = true;
        } else {
            p = p->next;
        }
    } while (again || p != end);
    return end;
}

void Triangulator::earcutLinked(Node* ear, int pass)
{
    if (!ear)
        return;
    if (pass == 0 && hashed_) {
        if (search_ == Search::Grid)
            indexGrid(ear);
        else
            indexCurve(ear);
    }
    Node* stop = ear;
    while (ear->prev != ear->next) {
        Node* prev = ear->prev;
        Node* next = ear->next;
        const bool found = !hashed_ ? isEar(ear) : search_ == Search::Grid ? isEarInGrid(ear) : isEarHashed(ear);
        if (found) {
            emit(prev, ear, next);
            removeNode(ear);
            // skipping the next vertex leads to fewer sliver triangles
            ear = next->next;
            stop = next->next;
            continue;
        }
        ear = next;
        if (ear == stop) {
            if (pass == 0) {
                earcutLinked(filterPoints(ear), 1);
            } else if (pass == 1) {
                ear = cureLocalIntersections(filterPoints(ear));
                earcutLinked(ear, 2);
            } else {
                splitEarcut(ear);
            }
            break;
        }
    }
}

bool Triangulator::isEar(const Node* ear) const
{
    const Node* a = ear->prev;
    const Node* b = ear;
    const Node* c = ear->next;
    if (cross(a, b, c) <= 0)
        return false;  // reflex or flat
    const double x0 = std::min({a->x, b->x, c->x}), y0 = std::min({a->y, b->y, c->y});
    const double x1 = std::max({a->x, b->x, c->x}), y1 = std::max({a->y, b->y, c->y});
    // A convex vertex inside implies a reflex one inside, so only reflex points are tested.
    for (const Node* p = c->next; p != a; p = p->next) {
        if (p->x < x0 || p->x > x1 || p->y < y0 || p->y > y1 || equals(p, a) || equals(p, c))
            continue;
        if (pointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) && cross(p->prev, p, p->next) <= 0)
            return false;
    }
    return true;
}

bool Triangulator::isEarHashed(const Node* ear) const
{
    const Node* a = ear->prev;
    const Node* b = ear;
    const Node* c = ear->next;
    if (cross(a, b, c) <= 0)
        return false;
    const double x0 = std::min({a->x, b->x, c->x}), y0 = std::min({a->y, b->y, c->y});
    const double x1 = std::max({a->x, b->x, c->x}), y1 = std::max({a->y, b->y, c->y});
    const int32_t minZ = zOrder(x0, y0);
    const int32_t maxZ = zOrder(x1, y1);
    // The z range also holds points outside the triangle's box: test the box first.
    auto blocks = [&](const Node* p) {
        return p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 && p != a && p != c && p != b &&
               !equals(p, a) && !equals(p, c) && pointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) &&
               cross(p->prev, p, p->next) <= 0;
    };
    const Node* p = ear->prevZ;
    const Node* n = ear->nextZ;
    while (p && p->z >= minZ && n && n->z <= maxZ) {
        if (blocks(p)) return false;
        p = p->prevZ;
        if (blocks(n)) return false;
        n = n->nextZ;
    }
    for (; p && p->z >= minZ; p = p->prevZ)
        if (blocks(p)) return false;
    for (; n && n->z <= maxZ; n = n->nextZ)
        if (blocks(n)) return false;
    return true;
}

// The same test as isEarHashed, of the same points (every remaining point of the ring whose
// coordinates fall in the ear's box), found through the grid cells under the box. A thin ear
// across the grid has a box of many cells that it does not touch: where the triangle is
// well enough shaped, only the cells of each row near the triangle are read (see below).
bool Triangulator::isEarInGrid(const Node* ear) const
{
    const Node* a = ear->prev;
    const Node* b = ear;
    const Node* c = ear->next;
    const double turn = cross(a, b, c);
    if (turn <= 0)
        return false;
    const double x0 = std::min({a->x, b->x, c->x}), y0 = std::min({a->y, b->y, c->y});
    const double x1 = std::max({a->x, b->x, c->x}), y1 = std::max({a->y, b->y, c->y});
    const uint32_t c0 = gridColumn(x0), c1 = gridColumn(x1);
    const uint32_t r0 = gridRow(y0), r1 = gridRow(y1);
    // True when a point of the cell blocks the ear.
    const auto blockedIn = [&](uint32_t cell) {
        const GridEntry* e = gridEntries_.data() + gridStart_[cell];
        const GridEntry* end = e + gridCount_[cell];
        for (; e != end; ++e) {
            if (e->x < x0 || e->x > x1 || e->y < y0 || e->y > y1)
                continue;
            const Node* p = e->node;
            if (p == a || p == b || p == c || (e->x == a->x && e->y == a->y) || (e->x == c->x && e->y == c->y))
                continue;
            // (Listed points are the reflex ones.)
            if (pointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, e->x, e->y))
                return true;
        }
        return false;
    };
    if (c0 == c1 || r0 == r1 || !gridRowsNearTriangle_ || !nearTriangleOnly(turn, std::max(x1 - x0, y1 - y0))) {
        for (uint32_t r = r0; r <= r1; ++r)
            for (uint32_t col = c0; col <= c1; ++col)
                if (blockedIn(r * gridColumns_ + col))
                    return false;
        return true;
    }
    // Row by row, the columns of the triangle's part in the row's band, both widened by a 32nd
    // of a cell: every point that pointInTriangle takes lies in them (see nearTriangleOnly).
    // Each edge as its y range, the x at both ends and its slope. An edge whose slope is not a
    // finite double (a level one among them) counts with its whole x range in every band it
    // meets.
    struct Edge {
        double ylo, yhi, xAtLo, xAtHi, slope;
        bool whole;
    };
    const auto edgeOf = [](const Node* p, const Node* q) {
        const Node* lo = p->y <= q->y ? p : q;
        const Node* hi = lo == p ? q : p;
        const double slope = lo->y == hi->y ? 0 : (hi->x - lo->x) / (hi->y - lo->y);
        return Edge{lo->y, hi->y, lo->x, hi->x, slope, lo->y == hi->y || !std::isfinite(slope)};
    };
    const Edge edges[3] = {edgeOf(a, b), edgeOf(b, c), edgeOf(c, a)};
    for (uint32_t r = r0; r <= r1; ++r) {
        const double ylo = gridY0_ + (double(r) - 0x1p-5) * cellHeight_;
        const double yhi = gridY0_ + (double(r) + 1 + 0x1p-5) * cellHeight_;
        double xlo = std::numeric_limits<double>::infinity(), xhi = -xlo;
        for (const Edge& e : edges) {
            if (e.yhi < ylo || e.ylo > yhi)
                continue;
            // The offsets from the edge's low end stay within its height, so the x values stay
            // within a few roundings of the edge's width.
            const double xa = e.whole ? e.xAtLo : e.xAtLo + (std::max(ylo, e.ylo) - e.ylo) * e.slope;
            const double xb = e.whole ? e.xAtHi : e.xAtLo + (std::min(yhi, e.yhi) - e.ylo) * e.slope;
            xlo = std::min({xlo, xa, xb});
            xhi = std::max({xhi, xa, xb});
        }
        if (xlo > xhi)
            continue;
        const uint32_t from = std::max(c0, gridColumn(xlo - 0x1p-5 * cellWidth_));
        const uint32_t to = std::min(c1, gridColumn(xhi + 0x1p-5 * cellWidth_));
        for (uint32_t col = from; col <= to; ++col)
            if (blockedIn(r * gridColumns_ + col))
                return false;
    }
    return true;
}

// Whether every point that pointInTriangle takes for this ear lies within a 64th of a cell of
// the exact triangle, from the ear's doubled area as cross() gives it (`turn`) and the larger
// side of its box (`extent`). With u the unit roundoff, each of pointInTriangle's three
// products is off by at most 3.0001u(|u1 v1| + |u2 v2|) <= 3.0001u sqrt(2) L e for an edge of
// length L and box side e, and the sign of the difference is exact: its sign is wrong only
// for points within 4.3u e of the edge's line. A point that all three take for inside then
// lies in the triangle with its edges moved out by d = 4.3u e, the triangle scaled by
// 1 + d / r about its inner circle's centre (r the inner radius), so within d Lmax / r =
// d Lmax P / 2A of it (P the perimeter, A the area). A point that all three take for outside
// would need 2A <= d P (the three exact products add up to 2A), which the first condition
// rules out. Lmax <= sqrt(2) e and P <= 4.25 e; `turn` is within 8u e^2 of 2A. The constants
// below take twice these bounds (epsilon() is 2u). The bounds hold while no product falls
// under the normal doubles, which a box side of at least 2^-400 makes negligible; a box whose
// cube is no finite double keeps the products far from overflowing.
bool Triangulator::nearTriangleOnly(double turn, double extent) const
{
    constexpr double eps = std::numeric_limits<double>::epsilon();
    if (!(extent >= 0x1p-400))
        return false;
    const double e2 = extent * extent;
    const double area2 = turn - 8 * eps * e2;
    return area2 > 40 * eps * e2 && 48 * eps * e2 * extent <= 0x1p-6 * std::min(cellWidth_, cellHeight_) * area2;
}

// Where two consecutive edges cross, cuts the small triangle they enclose off the ring.
Node* Triangulator::cureLocalIntersections(Node* start)
{
    Node* p = start;
    do {
        Node* a = p->prev;
        Node* b = p->next->next;
        if (!equals(a, b) && intersects(a, p, p->next, b) && locallyInside(a, b) && locallyInside(b, a)) {
            emit(a, p, b);
            removeNode(p);
            removeNode(p->next);
            p = start = b;
        }
        p = p->next;
    } while (p != start);
    return filterPoints(p);
}

// Splits the ring along a valid diagonal and triangulates both halves.
void Triangulator::splitEarcut(Node* start)
{
    Node* a = start;
    do {
        Node* b = a->next->next;
        while (b != a->prev) {
            if (a->i != b->i && isValidDiagonal(a, b)) {
                Node* c = splitPolygon(a, b);
                a = filterPoints(a, a->next);
                c = filterPoints(c, c->next);
                earcutLinked(a, 0);
                earcutLinked(c, 0);
                return;
            }
            b = b->next;
        }
        a = a->next;
    } while (a != start);
}

Node* Triangulator::eliminateHoles(const std::vector<Ring>& rings, Node* outer)
{
    std::vector<Node*> queue;
    uint32_t first = uint32_t(rings[0].size());
    for (size_t h = 1; h < rings.size(); ++h) {
        Node* list = linkedList(rings[h], first, false);
        first += uint32_t(rings[h].size());
        if (!list)
            continue;
        if (list == list->next)
            list->steiner = true;
        // leftmost point of the hole
        Node* left = list;
        Node* p = list;
        do {
            if (p->x < left->x || (p->x == left->x && p->y < left->y))
                left = p;
            p = p->next;
        } while (p != list);
        queue.push_back(left);
    }
    std::sort(queue.begin(), queue.end(), [](const Node* a, const Node* b) {
        return a->x != b->x ? a->x < b->x : a->y < b->y;
    });
    for (Node* hole : queue)
        outer = eliminateHole(hole, outer);
    return outer;
}

Node* Triangulator::eliminateHole(Node* hole, Node* outer)
{
    Node* bridge = findHoleBridge(hole, outer);
    if (!bridge)
        return outer;
    Node* bridgeReverse = splitPolygon(bridge, hole);
    filterPoints(bridgeReverse, bridgeReverse->next);
    return filterPoints(bridge, bridge->next);
}

// A vertex of the outline that the hole's leftmost point can see, for the bridge.
Node* Triangulator::findHoleBridge(Node* hole, Node* outer)
{
    Node* p = outer;
    const double hx = hole->x, hy = hole->y;
    double qx = -std::numeric_limits<double>::infinity();
    Node* m = nullptr;
    // Nearest outline edge to the left of the hole point on a horizontal ray; on a
    // counterclockwise ring those edges run downwards.
    do {
        if (hy <= p->y && hy >= p->next->y && p->next->y != p->y) {
            const double x = p->x + (hy - p->y) * (p->next->x - p->x) / (p->next->y - p->y);
            if (x <= hx && x > qx) {
                qx = x;
                m = p->x < p->next->x ? p : p->next;
                if (x == hx)
                    return m;  // the hole touches the outline there
            }
        }
        p = p->next;
    } while (p != outer);
    if (!m)
        return nullptr;
    // Reflex points inside the triangle (hole point, ray hit, m) may hide m: take the one with
    // the smallest angle to the ray instead.
    const Node* stop = m;
    const double mx = m->x, my = m->y;
    double tanMin = std::numeric_limits<double>::infinity();
    p = m;
    do {
        if (hx >= p->x && p->x >= mx && hx != p->x &&
            pointInTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, p->x, p->y)) {
            const double tan = std::fabs(hy - p->y) / (hx - p->x);
            if (locallyInside(p, hole) &&
                (tan < tanMin || (tan == tanMin && (p->x > m->x || (p->x == m->x && sectorContainsSector(m, p)))))) {
                m = p;
                tanMin = tan;
            }
        }
        p = p->next;
    } while (p != stop);
    return m;
}

bool Triangulator::sectorContainsSector(const Node* m, const Node* p) const
{
    return cross(m->prev, m, p->prev) > 0 && cross(p->next, m, m->next) > 0;
}

bool Triangulator::isValidDiagonal(const Node* a, const Node* b) const
{
    if (a->next->i == b->i || a->prev->i == b->i || intersectsPolygon(a, b))
        return false;
    const bool visible = locallyInside(a, b) && locallyInside(b, a) && middleInside(a, b) &&
                         (cross(a->prev, a, b->prev) != 0 || cross(a, b->prev, b) != 0);
    const bool zeroLength = equals(a, b) && cross(a->prev, a, a->next) < 0 && cross(b->prev, b, b->next) < 0;
    return visible || zeroLength;
}

bool Triangulator::intersectsPolygon(const Node* a, const Node* b) const
{
    const Node* p = a;
    do {
        if (p->i != a->i && p->next->i != a->i && p->i != b->i && p->next->i != b->i &&
            intersects(p, p->next, a, b))
            return true;
        p = p->next;
    } while (p != a);
    return false;
}

// The diagonal a-b leaves a into the polygon's inside.
bool Triangulator::locallyInside(const Node* a, const Node* b) const
{
    if (cross(a->prev, a, a->next) > 0)
        return cross(a, b, a->next) <= 0 && cross(a, a->prev, b) <= 0;
    return cross(a, b, a->prev) > 0 || cross(a, a->next, b) > 0;
}

bool Triangulator::middleInside(const Node* a, const Node* b) const
{
    const Node* p = a;
    bool inside = false;
    const double px = (a->x + b->x) / 2, py = (a->y + b->y) / 2;
    do {
        if (((p->y > py) != (p->next->y > py)) && p->next->y != p->y &&
            (px < (p->next->x - p->x) * (py - p->y) / (p->next->y - p->y) + p->x))
            inside = !inside;
        p = p->next;
    } while (p != a);
    return inside;
}

// Joins a and b by two new edges, splitting the ring in two; returns the copy of b.
Node* Triangulator::splitPolygon(Node* a, Node* b)
{
    assert(nodes_.size() + 2 <= nodes_.capacity());
    Node* a2 = &nodes_.emplace_back(a->i, a->x, a->y);
    Node* b2 = &nodes_.emplace_back(b->i, b->x, b->y);
    Node* an = a->next;
    Node* bp = b->prev;
    a->next = b;
    b->prev = a;
    a2->next = an;
    an->prev = a2;
    b2->next = a2;
    a2->prev = b2;
    bp->next = b2;
    b2->prev = bp;
    return b2;
}

int32_t Triangulator::zOrder(double px, double py) const
{
    uint32_t x = uint32_t(std::clamp((px - minX_) * invSize_, 0.0, 32767.0));
    uint32_t y = uint32_t(std::clamp((py - minY_) * invSize_, 0.0, 32767.0));
    x = (x | (x << 8)) & 0x00FF00FF;
    x = (x | (x << 4)) & 0x0F0F0F0F;
    x = (x | (x << 2)) & 0x33333333;
    x = (x | (x << 1)) & 0x55555555;
    y = (y | (y << 8)) & 0x00FF00FF;
    y = (y | (y << 4)) & 0x0F0F0F0F;
    y = (y | (y << 2)) & 0x33333333;
    y = (y | (y << 1)) & 0x55555555;
    return int32_t(x | (y << 1));
}

void Triangulator::indexCurve(Node* start)
{
    Node* p = start;
    do {
        if (p->z < 0)
            p->z = zOrder(p->x, p->y);
        p->prevZ = p->prev;
        p->nextZ = p->next;
        p = p->next;
    } while (p != start);
    p->prevZ->nextZ = nullptr;
    p->prevZ = nullptr;
    sortLinked(p);
}

// The grid's cell maps only grow with x and y, so the cells from those of a box's low corner to
// those of its high corner hold every point in the box.
uint32_t Triangulator::gridColumn(double x) const
{
    const double v = (x - gridX0_) * toColumn_;
    return v > 0 ? uint32_t(std::min(v, double(gridColumns_ - 1))) : 0;
}

uint32_t Triangulator::gridRow(double y) const
{
    const double v = (y - gridY0_) * toRow_;
    return v > 0 ? uint32_t(std::min(v, double(gridRows_ - 1))) : 0;
}

// A grid of about as many cells as the ring has points, over the ring's own box.
void Triangulator::indexGrid(Node* start)
{
    ++gridRound_;
    size_t m = 0;
    double x0 = start->x, x1 = start->x, y0 = start->y, y1 = start->y;
    const Node* p = start;
    do {
        ++m;
        x0 = std::min(x0, p->x), x1 = std::max(x1, p->x);
        y0 = std::min(y0, p->y), y1 = std::max(y1, p->y);
        p = p->next;
    } while (p != start);
    const uint32_t side = uint32_t(std::ceil(std::sqrt(double(m))));
    gridX0_ = x0;
    gridY0_ = y0;
    // (A box too wide for its width to be a finite double gets one column.)
    const double width = x1 - x0, height = y1 - y0;
    gridColumns_ = width > 0 && std::isfinite(width) ? side : 1;
    gridRows_ = height > 0 && std::isfinite(height) ? side : 1;
    toColumn_ = gridColumns_ > 1 ? double(gridColumns_) / width : 0;
    toRow_ = gridRows_ > 1 ? double(gridRows_) / height : 0;
    cellWidth_ = gridColumns_ > 1 ? width / gridColumns_ : 0;
    cellHeight_ = gridRows_ > 1 ? height / gridRows_ : 0;
    const double largest = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
    gridRowsNearTriangle_ = gridColumns_ > 1 && gridRows_ > 1 && std::isfinite(toColumn_) && std::isfinite(toRow_) &&
                            std::min(cellWidth_, cellHeight_) > 0x1p-30 * largest;
    const size_t cells = size_t(gridColumns_) * gridRows_;
    gridStart_.assign(cells + 1, 0);
    gridCount_.assign(cells, 0);
    gridEntries_.resize(m);
    p = start;
    do {
        ++gridStart_[gridRow(p->y) * gridColumns_ + gridColumn(p->x) + 1];
        p = p->next;
    } while (p != start);
    for (size_t k = 1; k <= cells; ++k)
        gridStart_[k] += gridStart_[k - 1];
    Node* q = start;
    do {
        q->cell = gridRow(q->y) * gridColumns_ + gridColumn(q->x);
        q->gridRound = gridRound_;
        q->listed = false;
        relist(q);
        q = q->next;
    } while (q != start);
}

// Bottom-up merge sort of the z list (stable, O(n log n) without extra memory).
Node* Triangulator::sortLinked(Node* list)
{
    size_t inSize = 1;
    size_t merges;
    do {
        Node* p = list;
        list = nullptr;
        Node* tail = nullptr;
        merges = 0;
        while (p) {
            ++merges;
            Node* q = p;
            size_t pSize = 0;
            for (size_t k = 0; k < inSize && q; ++k) {
                ++pSize;
                q = q->nextZ;
            }
            size_t qSize = inSize;
            while (pSize > 0 || (qSize > 0 && q)) {
                Node* e;
                if (pSize != 0 && (qSize == 0 || !q || p->z <= q->z)) {
                    e = p;
                    p = p->nextZ;
                    --pSize;
                } else {
                    e = q;
                    q = q->nextZ;
                    --qSize;
                }
                if (tail)
                    tail->nextZ = e;
                else
                    list = e;
                e->prevZ = tail;
                tail = e;
            }
            p = q;
        }
        tail->nextZ = nullptr;
        inSize *= 2;
    } while (merges > 1);
    return list;
}

std::vector<uint32_t> Triangulator::run(const std::vector<Ring>& rings)
{
    if (rings.empty())
        return {};
    // Non-finite coordinates have no place in the plane (and no z-order): nothing to fill.
    for (const Ring& r : rings)
        for (const Point& p : r)
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
                return {};
    size_t total = 0;
    for (const Ring& r : rings)
        total += r.size();
    // Every point, two per hole bridge, and two per split of a ring that finds no ear: a split
    // leaves two rings whose sizes less two add up to the split ring's, so a ring of m nodes
    // splits fewer than m times.
    const size_t joined = total + 2 * rings.size();
    nodes_.reserve(3 * joined + 8);
    Node* outer = linkedList(rings[0], 0, true);
    if (!outer || outer->next == outer->prev)
        return {};
    triangles_.reserve((total + 2 * rings.size()) * 3);
    if (rings.size() > 1)
        outer = eliminateHoles(rings, outer);
    if (total > 80) {
        // Morton indexing pays off only on larger rings.
        double maxX = rings[0][0][0], maxY = rings[0][0][1];
        minX_ = maxX;
        minY_ = maxY;
        for (const Point& p : rings[0]) {
            minX_ = std::min(minX_, p[0]);
            minY_ = std::min(minY_, p[1]);
            maxX = std::max(maxX, p[0]);
            maxY = std::max(maxY, p[1]);
        }
        const double size = std::max(maxX - minX_, maxY - minY_);
        invSize_ = size != 0 ? 32767.0 / size : 0;
        hashed_ = invSize_ != 0;
    }
    earcutLinked(outer, 0);
    return std::move(triangles_);
}

}  // namespace

std::vector<uint32_t> triangulate(const std::vector<Ring>& rings)
{
    Triangulator t(Triangulator::Search::Grid);
    return t.run(rings);
}

void triangulateInto(const std::vector<Ring>& rings, std::vector<uint32_t>& out)
{
    // Lists grown past this many points are let go after the run rather than kept for the thread.
    constexpr size_t keptPoints = size_t(1) << 16;
    thread_local WorkLists lists;
    Triangulator t(Triangulator::Search::Grid);
    t.takeOver(lists, out);
    out = t.run(rings);
    t.giveBack(lists);
    if (lists.nodes.capacity() > 3 * keptPoints)
        lists = WorkLists();
}

std::vector<uint32_t> triangulateAlongMortonCurve(const std::vector<Ring>& rings)
{
    Triangulator t(Triangulator::Search::MortonCurve);
    return t.run(rings);
}

}  // namespace earcut
