// Second import of a reference drawing into a floor that is already modelled: the categories the
// new drawing assigns replace the floor's cable boxes, water stops, holes, slab names, corner cuts
// or stiffener lines, in its panels and in its drawing.
#include <cfloat>
#include <cmath>
#include <set>

#include "floor/CategoryTransfer.h"
#include "floor/FloorLayer.h"
#include "floor/PanelCutContext.h"
#include "floor/ReferenceReassignServices.h"
#include "foundation/LogBase.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/PolygonSetClip.h"
#include "layout/GeometryBounds.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "rebar/RebarBatch.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::FastArray;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Same angle and distance as in FloorLayer::mergedLinePoints; while they are equal, both join
// drawn lines by the same rule.
constexpr float kMergeAngle = 0.008726535f;
constexpr float kMergeDistance = 0.001f;

template <class T>
std::vector<T*> liveReassignChildren(const BaseObject& owner)
{
    std::vector<T*> out;
    for (T* c : owner.childrenOfType<T>())
        if (!c->isRemoved()) out.push_back(c);
    return out;
}

const std::vector<std::shared_ptr<BaseObject>>& entityList(const StrReferenceGraph& drawing, int32_t category)
{
    // A missing category gives this shared empty list and adds no map entry, so the returned
    // reference is valid in both cases and callers can take emptiness to mean that the drawing
    // does not assign the category.
    static const std::vector<std::shared_ptr<BaseObject>> none;
    auto it = drawing.objectLists.find(category);
    return it == drawing.objectLists.end() ? none : it->second;
}

bool askYes(const std::string& text)
{
    os::MessageBoxRequest request;
    request.text = text;
    request.caption = "确认";
    request.buttons = os::MessageBoxButtons::YesNoCancel;
    request.icon = os::MessageBoxIcon::Question;
    return os::showMessageBox(request) == os::MessageBoxAnswer::Yes;
}

std::vector<SegmentProcessor::PlanSegment> mergedSegments(const std::vector<std::shared_ptr<BaseObject>>& items)
{
    SegmentProcessor set;
    set.addItems(items);
    set.mergeCollinear(kMergeAngle, kMergeDistance);
    return set.planSegments();
}

Vector2 planOf(const VORN::Matrix4& m, const Vector2& drawingPoint)
{
    // A drawing's y is the plan's z: (2, 3) goes through the matrix as (2, 0, 3), and the height
    // that comes out is dropped.
    const Vector3 p = m * Vector3(drawingPoint.x, 0, drawingPoint.y);
    return {p.x, p.z};
}

// Cuts the corner of the outline that the segment A-B chamfers; false when it chamfers none.
bool cutCorner(SingleLine& outline, Vector2 p1, Vector2 p2)
{
    auto& v = outline.vertices;
    const int n = static_cast<int>(v.size());
    if (n < 3) return false;
    // The midpoint test uses the segment as drawn, before it is lengthened: a line whose middle is
    // not inside this panel cuts nothing from it.
    const Vector2 mid = (p1 + p2) * 0.5f;
    if (pointInSingleLine2D(Vector3(mid.x, 0, mid.y), outline) != 1) return false;
    Vector2 u = p2 - p1;
    const float len = u.length();
    if (len <= 0) return false;
    u = u / len;
    // Both ends are lengthened by 0.02 so that a line drawn slightly short of the edges still
    // crosses them.
    const Vector2 a = p1 - u * 0.02f, b = p2 + u * 0.02f;
    int crossings = 0, K = -1, L = -1;
    Vector2 h1, h2;
    // Edge j runs from vertex j - 1 to vertex j, and edge 0 closes the ring. On the square (0,0),
    // (1,0), (1,1), (0,1), a line from (0.8,0) to (1,0.2) hits edge 1 and then edge 2, so K = 1
    // and L = 2. Vertex 1 moves to (0.8,0) and (1,0.2) is inserted at index 2, giving five
    // vertices.
    for (int j = 0; j < n && crossings < 2; ++j) {
        const auto& s = v[static_cast<size_t>((j + n - 1) % n)];
        const auto& e = v[static_cast<size_t>(j)];
        const SegmentIntersection2D hit = segmentIntersection2D(a, b, Vector2(s.x, s.z), Vector2(e.x, e.z));
        if (hit.kind != 1) continue;
        if (crossings++ == 0) {
            K = j, h1 = hit.point;
        } else {
            L = j, h2 = hit.point;
        }
    }
    if (crossings < 2) return false;
    // The two edges must share a corner: a line crossing opposite edges, gap 2 on a square, is
    // refused.
    const int gap = std::abs(K - L);
    if (gap != 1 && gap != n - 1) return false;
    // A cut between the last edge and the closing one is found as K = 0 and L = n - 1. Swapping
    // makes K the corner vertex n - 1 and L = 0, so the new vertex goes in at the front and the
    // ring order holds.
    if (gap == n - 1 && n != 2) {
        std::swap(K, L);
        std::swap(h1, h2);
    }
    auto edgeDir = [&](int j) {
        const auto& s = v[static_cast<size_t>((j + n - 1) % n)];
        const auto& e = v[static_cast<size_t>(j)];
        Vector2 d(e.x - s.x, e.z - s.z);
        const float l = d.length();
        return l > 0 ? d / l : d;
    };
    // Both directions are measured before the corner moves, because edge L starts at vertex K. The
    // new edge ends at the added vertex, which takes the edge values of whichever neighbour runs
    // closer to the cut's direction; on an exact tie edge L gives them.
    const float cosK = std::fabs(u.dotProduct(edgeDir(K)));
    const float cosL = std::fabs(u.dotProduct(edgeDir(L)));
    const SingleLine::Vertex donor = v[static_cast<size_t>(cosK > cosL ? K : L)];
    v[static_cast<size_t>(K)].x = h1.x;
    v[static_cast<size_t>(K)].z = h1.y;
    SingleLine::Vertex added(Vector3(h2.x, 0, h2.y), 0.0f);
    added.segmentsPerCircle = 24;
    added.edgeValue = donor.edgeValue;
    added.edgeFlags = donor.edgeFlags;
    added.edgeExtraA = donor.edgeExtraA;
    added.edgeExtraB = donor.edgeExtraB;
    v.insert(v.begin() + L, added);
    outline.markArcsStale();
    return true;
}

void runCornerCuts(FloorLayer& floor, const StrReferenceGraph& drawing)
{
    const auto segments = mergedSegments(entityList(drawing, 16));
    for (Plate* region : liveReassignChildren<Plate>(floor))
        for (subPlate* panel : liveReassignChildren<subPlate>(*region)) {
            MultiLine& shape = panel->outlineShape();
            if (shape.lines.empty()) continue;
            const VORN::Matrix4 m = panelInverseWorld(*panel);
            bool changed = false;
            // With |= each segment is tried even after an earlier one has cut, and later segments
            // see the outline already cut. A short-circuiting || would stop at the first cut.
            for (const auto& s : segments)
                changed |= cutCorner(shape.lines[0], planOf(m, s.a), planOf(m, s.b));
            if (changed) panel->markRenderDataDirty();
        }
}

cgal::RingD ringOf(const FastArray<Vector3>& points, bool reversed)
{
    cgal::RingD ring;
    for (size_t i = 0, n = points.size(); i < n; ++i) {
        const Vector3& p = points[reversed ? n - 1 - i : i];
        ring.push_back({p.x, p.z});
    }
    return ring;
}

// Closes the edge cuts of the region's panels again: the cut-out edge results are joined back
// into the panels they reach into and the outline is clipped to the region.
void recloseEdgeCuts(Plate& region, SearchResult& r, std::set<subPlate*>& changed)
{
    const float c = regionCutDistances(region).edgeClearance + 0.0001f;
    std::vector<std::shared_ptr<SearchResult>> edges;
    std::vector<std::weak_ptr<SearchResult>> kept;
    // The hole list is split: cut-out edge results (edgeState 2) leave it and are held by edges,
    // other live ones stay, and hidden or expired entries fall out. This happens even when no edge
    // result is found and the function returns early.
    for (const auto& w : r.holes) {
        auto e = w.lock();
        if (!e || e->hidden) continue;
        if (e->edgeState == 2)
            edges.push_back(e);
        else
            kept.push_back(w);
    }
    r.holes = std::move(kept);
    for (const auto& e : edges) e->setDisplayOffset(-c);
    if (edges.empty()) return;
    r.setDisplayOffset(c);
    for (subPlate* panel : liveReassignChildren<subPlate>(region)) {
        MultiLine& shape = panel->outlineShape();
        if (shape.lines.empty()) continue;
        SingleLine& outline = shape.lines[0];
        const VORN::Matrix4 m = panelInverseWorld(*panel);
        std::vector<cgal::ClipStep> steps;
        cgal::RingD own;
        for (const auto& v : outline.vertices) own.push_back({v.x, v.z});
        steps.push_back({cgal::ClipOp::Join, own});
        // The box is shrunk by c on each side, so an edge result that only touches the panel's
        // border is not joined. With c = 0.02 and a box from x = 0 to 3, a corner at x = 2.99 is
        // out and one at 2.9 passes in x.
        PlanRect box = boundsOfPointRangeXZ(outline, -1, -1);
        box.minX += c, box.maxX -= c, box.minV += c, box.maxV -= c;
        for (const auto& e : edges) {
            const FastArray<Vector3>& pts = e->outline();
            if (pts.empty()) continue;
            float x0 = FLT_MAX, x1 = -FLT_MAX, z0 = FLT_MAX, z1 = -FLT_MAX;
            for (const Vector3& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
            bool reaches = false;
            for (const Vector3& corner : {Vector3(x0, 0, z0), Vector3(x0, 0, z1), Vector3(x1, 0, z1), Vector3(x1, 0, z0)}) {
                const Vector3 q = m * corner;
                if (q.x >= box.minX && q.x <= box.maxX && q.z >= box.minV && q.z <= box.maxV) reaches = true;
            }
            if (reaches) steps.push_back({cgal::ClipOp::Join, ringOf(mapPointsOntoPlan(m, pts), true)});
        }
        // Intersecting has to come after the joins: it trims what the joined edge results carry
        // beyond the region's outline.
        steps.push_back({cgal::ClipOp::Intersect, ringOf(mapPointsOntoPlan(m, r.outline()), false)});
        FastArray<Vector3> points;
        if (!clipToFirstOutline(steps, points)) continue;  // nothing left: the outline stays
        const SingleLine::VertexList before = outline.vertices;
        const float tol = 1e-4f;
        replaceOutlineVertices(
            outline, points,
            [&](const Vector2& p, const Vector2& q, const Vector2& a, const Vector2& b) {
                return p.squaredDistance(b) < 1e-7f || classifySegmentPair2D(q, p, a, b, &tol) >= 0;
            },
            [](const Vector2&, SingleLine::Vertex&) {});
        // A panel whose outline changed must be rebuilt like any other changed panel.
        bool same = before.size() == outline.vertices.size();
        // The comparison is exact and also covers the edge flags; size is tested first, which
        // keeps the index within both lists.
        for (size_t i = 0; same && i < before.size(); ++i)
            same = before[i].x == outline.vertices[i].x && before[i].z == outline.vertices[i].z &&
                   before[i].edgeFlags == outline.vertices[i].edgeFlags;
        if (!same) changed.insert(panel);
    }
    // Hidden only now, after the panel loop has finished reading their outlines. Those that
    // reached no panel are hidden as well.
    for (const auto& e : edges) e->setHidden(true);
}

// The assignment dialog's confirmation flag; without a dialog, one flag kept for the process, as the
// dialog kept for callers without a main window did.
bool& applyConfirmedFlag()
{
    static bool withoutDialog = false;
    // A reference is returned so that the caller can set the flag; once it is set,
    // reassignReferenceLayers skips its main question for as long as it stays so.
    bool* flag = ReferenceReassignServices::applyConfirmed ? ReferenceReassignServices::applyConfirmed() : nullptr;
    return flag ? *flag : withoutDialog;
}

}  // namespace

// The steps depend on their order: old features are cleared and edge cuts closed first, the new
// cuts then go into the panels, the touched panels are refreshed, and last the drawing's
// categories are transferred to the floor's own drawing. A wrong phase, a drawing with none of the
// categories or a refusal returns before the model is changed.
void FloorLayer::reassignReferenceLayers(const StrReferenceGraph& drawing, bool includeInsideHole,
                                         bool includeEdgeHole, bool reRangeCableBox, bool reRangeWalking,
                                         bool reRangeBottomRebar, bool reRangeStiffenersRebar)
{
    auto* manager = ObjectManager::getSingletonPtr();
    const int32_t phase = manager && manager->workPhase ? manager->workPhase() : 0;
    if (phase != 2 && phase != 5) {
        consolePrint("只能在模型阶段重置线盒/洞/板命名......", 0);
        return;
    }

    const bool set5 = !entityList(drawing, 5).empty();
    const bool set6 = !entityList(drawing, 6).empty();
    const bool set2 = !entityList(drawing, 2).empty();
    const bool set3 = !entityList(drawing, 3).empty();
    const bool setText4 = !drawing.textCategories[4].empty();
    const bool set16 = !entityList(drawing, 16).empty();
    const bool set18 = !entityList(drawing, 18).empty();

    // A Yes here drops the other categories: the corner-cut branch below returns before they are
    // reached.
    if (set16 && (set5 || set2 || set3 || setText4 || set6) &&
        !askYes("检测到选择了板加页线以及其他设定线，板加页线只能单独指定，是否忽略其他设定，只根据板边缘修改板加页？"))
        return;
    if (!(set5 || set6 || set2 || set3 || setText4 || set16 || set18)) return;

    std::string question = "检测到已指定 ";
    if (set5) question += "线盒图层 ";
    if (set6) question += "止水节图层 ";
    if (set2) question += "剪切钢筋的洞图层 ";
    if (set3) question += "不剪切钢筋的洞图层  ";
    if (setText4) question += "自定义板命名图层  ";
    if (set16) question += "板加页线图层  ";
    if (set18) question += "补强钢筋线图层  ";
    question += "\n这将导致原先的相应构件及设置都被删除，且此操作会清除所有的撤销记录并且无法撤销，是否继续？";
    bool& confirmed = applyConfirmedFlag();
    if (!confirmed && !askYes(question)) return;
    confirmed = true;

    // Cleared only after the user has agreed, now or earlier, so a refusal leaves the undo records
    // as they were.
    if (auto* undo = UndoStack::getSingletonPtr()) undo->clear();

    // Corner cuts bypass the changed set and the drawing transfer; runCornerCuts marks the panels
    // it cuts by itself.
    if (set16) {
        runCornerCuts(*this, drawing);
        return;
    }

    // A set, so a panel touched by several passes is refreshed once.
    std::set<subPlate*> changed;
    const bool holesInside = includeInsideHole && (set2 || set3);

    // Clearing pass: the old features of the assigned categories leave the results and panels.
    for (Plate* region : liveReassignChildren<Plate>(*this)) {
        if (const auto r = region->searchResult.lock()) {
            if (set5) r->hideAndClearCableBoxes();
            if (set6) r->hideAndClearWaterStops();
            if (holesInside) {
                std::vector<std::weak_ptr<SearchResult>> kept;
                for (const auto& w : r->holes) {
                    auto e = w.lock();
                    if (!e || e->hidden) continue;
                    // Cut-out edge results are left in the list because recloseEdgeCuts still has
                    // to find them there.
                    if (e->edgeState == 2)
                        kept.push_back(w);
                    else
                        e->setHidden(true);
                }
                r->holes = std::move(kept);
            }
        }
        for (subPlate* panel : liveReassignChildren<subPlate>(*region)) {
            MultiLine& shape = panel->outlineShape();
            std::vector<int32_t> drop;
            for (size_t i = 1; i < shape.lines.size(); ++i) {
                const int32_t kind = shape.lines[i].kind;
                if ((kind == 3 && set5) || (kind == 4 && set6) || (kind == 1 && set2 && includeInsideHole) ||
                    (kind == 2 && set3 && includeInsideHole))
                    drop.push_back(static_cast<int32_t>(i));
            }
            if (drop.empty()) continue;
            shape.removeLines(drop);
            changed.insert(panel);
        }
    }

    // Runs before the new cuts so that they start from outlines with the old edge cuts closed.
    if (includeEdgeHole && (set2 || set3))
        for (Plate* region : liveReassignChildren<Plate>(*this))
            if (const auto r = region->searchResult.lock()) recloseEdgeCuts(*region, *r, changed);

    if (set18)
        for (Plate* region : liveReassignChildren<Plate>(*this)) {
            if (const auto r = region->searchResult.lock()) r->stiffenerLines.clear();
            for (subPlate* panel : liveReassignChildren<subPlate>(*region)) {
                if (!panel->stiffenerBarGroup || panel->stiffenerBarGroup->copyRebarList(false).empty()) continue;
                panel->stiffenerBarGroup->clear();
                changed.insert(panel);
            }
        }

    float tolerance = 0.005f;
    PanelCutContext cut{*this, changed, tolerance, includeEdgeHole, includeInsideHole};
    if (set5) cut.cutCategory(entityList(drawing, 5), 7, 3);
    if (set6) cut.cutCategory(entityList(drawing, 6), 13, 4);
    if (set2) cut.cutCategory(entityList(drawing, 2), 5, 1);
    if (set3) cut.cutCategory(entityList(drawing, 3), 6, 2);

    // The new drawing is passed explicitly; a null would make the search go through the floor's
    // own drawings, which have not received the new texts yet.
    if (setText4) namePanelsFromDrawing(&drawing);

    if (set18) {
        const auto segments = mergedSegments(entityList(drawing, 18));
        std::vector<std::pair<Vector2, Vector2>> lines;
        for (const auto& s : segments) lines.push_back({s.a, s.b});
        for (Plate* region : liveReassignChildren<Plate>(*this)) {
            const auto r = region->searchResult.lock();
            if (!r) continue;
            r->assignStiffenerLines(lines);
            if (r->stiffenerLines.empty()) continue;
            // Lines are held per region, so each of its live panels is asked to take them up, even
            // one that had no bars before. Regions that received no line are passed over.
            for (subPlate* panel : liveReassignChildren<subPlate>(*region)) {
                panel->requestStiffenerLines();
                changed.insert(panel);
            }
        }
    }

    for (subPlate* panel : changed) {
        panel->rebuildEdgeData();
        panel->requestOpeningsRefresh();
        panel->requestSecondOpeningsRefresh();
        panel->requestShapeRefresh();
        if (manager) manager->queueObjectUpdate(panel->shared_from_this());
        panel->markRenderDataDirty();
        panel->requestOutlineRefresh();
    }
    // Relayouts are requested only for changed panels, and after the loop above has rebuilt the
    // edge data of all of them.
    for (subPlate* panel : changed) {
        if (reRangeBottomRebar) {
            panel->requestBottomBarRelayout();
        }
        if (reRangeWalking) {
            panel->requestTrussRelayout();
        }
        if (reRangeStiffenersRebar) {
            panel->requestStiffenerRelayout();
        }
    }
    if (set5 && reRangeCableBox)
        for (subPlate* panel : changed) panel->requestBarRefresh();

    if (!mainReferenceDrawing) mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    StrReferenceGraph& floorDrawing = *mainReferenceDrawing;
    // Both transfer helpers get the same archive and flag; the flag is tested after the last
    // transfer to decide whether the archive joins the floor's drawings.
    StrReferenceGraph archive;
    bool archived = false;
    CategoryTransfer entities{*this, drawing, archive, archived};
    CategoryTransfer texts{*this, drawing, archive, archived};
    // With only one of the two hole options on, part of the earlier holes can stay in the model,
    // so the old hole lines are not marked for the archive.
    const bool archiveHoles = includeInsideHole && includeEdgeHole;
    auto transfer = [&](int32_t category, bool archiveOld) {
        entities.transferEntities(entityList(drawing, category), floorDrawing.entityCategory(category),
                                  archive.entityCategory(category), archiveOld);
    };
    if (set2) transfer(2, archiveHoles);
    if (set3) transfer(3, archiveHoles);
    if (set5) transfer(5, true);
    if (setText4) texts.transferTexts(drawing.textCategories[4], floorDrawing.textCategories[4], archive.textCategories[4]);
    if (set6) transfer(6, true);
    if (set18) transfer(18, true);

    if (set3 || set5 || set6) refreshPanelLinks();
    // The local archive ends with this call, so the floor keeps a shared copy; when nothing was
    // archived, no empty drawing is added.
    if (archived) {
        archive.name = "原始参照图（二次导入替换）";
        auto copy = std::make_shared<StrReferenceGraph>(archive);
        copy->runtimeId = nextRuntimeId();  // a drawing of its own, not the local archive
        furtherReferenceDrawings.push_back(copy);
        copy->fadeFactor = 0.8f;
        copy->refreshDisplay();
    }
    if (ReferenceReassignServices::refreshSelectionDisplay) ReferenceReassignServices::refreshSelectionDisplay();
}

}  // namespace zel
