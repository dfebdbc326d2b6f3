// The contents of one sheet: its tables with their lines and texts, and its drawing views with
// the lines and texts that belong to each, taken from the run's shared lists.
#include <algorithm>

#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "reverse/SheetGathering.h"
#include "reverse/SheetTextItems.h"

namespace zel {

namespace {

// Pulls the lines and texts lying in one sheet's frame out of lists shared by the run and sorts
// them into tables and views. gatherSheetContents drives the steps: takeEntries claims an entry in
// a shared list and hands back a local copy, and a second claim on that copy decides which table
// or view gets it. Tables come first; then outlines are clustered into boxes that grow as further
// lines and texts attach, so the order of the steps affects the result. Rectangles hold least x,
// greatest z, greatest x, least z.
constexpr float kContentsMargin = 0.05f;

// The whole bounding rectangle must lie strictly within r widened by m. With r[2] = 10 and m =
// 0.05, a maxX of 10.04 passes and 10.06 fails.
bool lineInside(const LineRect& e, const SheetRect& r, float m)
{
    return !e.claimed() && r[0] - m < e.minX() && e.maxX() < r[2] + m && r[3] - m < e.minZ() && e.maxZ() < r[1] + m;
}

bool textInside(const TextPoint& p, const SheetRect& r, float m)
{
    return !p.claimed() && r[0] - m <= p.pos.x && p.pos.x <= r[2] + m && r[3] - m <= p.pos.y && p.pos.y <= r[1] + m;
}

// An unclaimed copy of a shared entry for a task's local list.
LineRect localCopy(const LineRect& e)
{
    // The shared entry is already claimed at this point; carrying that state over would make
    // lineInside and the box assignment refuse the copy.
    LineRect c;
    c.rect = e.rect;
    c.line = e.line;
    return c;
}

TextPoint localCopy(const TextPoint& p)
{
    TextPoint c;
    c.pos = p.pos;
    c.element = p.element;
    return c;
}

// The entries of a shared list inside the frame that belong to this sheet, claimed there and
// appended unclaimed to out. With the sheet's own index list only those entries are visited;
// without one (the plain form) the whole list.
template <class Entry, class Inside>
void takeEntries(const std::vector<Entry>& list, const std::vector<uint32_t>* owned, const SheetRect& frame,
                 int32_t me, Inside inside, std::vector<Entry>& out, std::atomic<int64_t>& visited)
{
    const auto take = [&](const Entry& e) {
        // A negative owner means that no sheet owns the entry, so the frame test decides. When me
        // is -1, only such entries get through.
        if (e.owner >= 0 && e.owner != me)
            return;
        // The claim must come last because it changes the shared entry; claimed earlier, an entry
        // outside this frame would be lost to the other sheets.
        if (!inside(e, frame, kContentsMargin) || !e.claim.claim())
            return;
        out.push_back(localCopy(e));
    };
    if (owned) {
        visited.fetch_add(int64_t(owned->size()), std::memory_order_relaxed);
        for (uint32_t k : *owned)
            take(list[k]);
        return;
    }
    visited.fetch_add(int64_t(list.size()), std::memory_order_relaxed);
    for (const Entry& e : list)
        take(e);
}

bool nonBlank(const TextElement* element)
{
    return element && !trimmedText(element->text.asUTF8()).empty();
}

}  // namespace

size_t edgeCount(const std::vector<const SingleLine*>& lines)
{
    size_t n = 0;
    for (const SingleLine* line : lines) {
        // The empty test also keeps size() - 1 below from wrapping around for an open line without
        // vertices.
        if (!line || line->vertices.empty())
            continue;
        // A closed line has one more edge, from its last vertex back to the first: four vertices
        // give 4 edges closed, 3 open.
        n += line->closed ? line->vertices.size() : line->vertices.size() - 1;
    }
    return n;
}

// Boxes are served in order, and a line goes to the first box that reaches it. boxes is changed in
// place, so the caller's next call starts from the grown rectangles.
std::vector<std::vector<const SingleLine*>> assignLinesToBoxes(std::vector<SheetRect>& boxes,
                                                               std::vector<LineRect>& items, float t)
{
    std::vector<std::vector<const SingleLine*>> out(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        SheetRect& b = boxes[i];
        // Passes repeat until one attaches nothing, because growth can bring skipped lines into
        // reach. With a box over x 0 to 1, a line from 1.9 to 3 listed before one from 0.9 to 2
        // attaches only in the second pass.
        for (bool attached = true; attached;) {
            attached = false;
            for (LineRect& e : items) {
                if (e.claimed() || !e.line)
                    continue;
                // Cheap rejection by bounding rectangles before the line is tessellated; overlap
                // here is not yet acceptance, since a bent line can pass around the box.
                if (b[0] > e.maxX() + t || e.minX() - t > b[2] || b[3] > e.maxZ() + t || e.minZ() - t > b[1])
                    continue;
                // Recomputed for each line because b may have grown since the previous one.
                const float x0 = b[0] - t, x1 = b[2] + t, z0 = b[3] - t, z1 = b[1] + t;
                const VORN::Vector2 corners[4] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
                const std::vector<VORN::Vector3> points = e.line->getTessellatedPoints(-1);
                bool accepted = false;
                for (size_t k = 0; k < points.size() && !accepted; ++k) {
                    const VORN::Vector2 p(points[k].x, points[k].z);
                    if (x0 < p.x && p.x < x1 && z0 < p.y && p.y < z1) {
                        accepted = true;
                        break;
                    }
                    // An open line has no segment ending at its first point; a closed one is
                    // tested from its last point to its first.
                    if (k == 0 && !e.line->closed)
                        continue;
                    const VORN::Vector3& prev3 = k == 0 ? points.back() : points[k - 1];
                    const VORN::Vector2 prev(prev3.x, prev3.z);
                    // Catches a segment that crosses the box with both ends outside it.
                    for (int edge = 0; edge < 4 && !accepted; ++edge) {
                        const int r = classifySegmentPairStrict2D(prev, p, corners[edge], corners[(edge + 1) % 4]);
                        accepted = r == 1 || r == 2;
                    }
                }
                if (!accepted)
                    continue;
                b = rectUnion(b, e.rect);
                out[i].push_back(e.line);
                e.claim.claim();
                attached = true;
            }
        }
    }
    return out;
}

std::vector<std::vector<std::shared_ptr<textItem>>> assignTextsToBoxes(std::vector<SheetRect>& boxes,
                                                                       std::vector<TextPoint>& texts, float t)
{
    std::vector<std::vector<std::shared_ptr<textItem>>> out(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        SheetRect& b = boxes[i];
        for (bool attached = true; attached;) {
            attached = false;
            for (TextPoint& p : texts) {
                if (p.claimed() || !nonBlank(p.element))
                    continue;
                std::shared_ptr<textItem> item = makeTextItem(p.pos.x, p.pos.y, *p.element);
                // The item's x and z are its centre: x 3, z 5, width 2, height 1 give {2, 5.5, 4,
                // 4.5}. This must be read before the item is moved into out.
                const SheetRect box = {item->x - item->width / 2, item->z + item->height / 2,
                                       item->x + item->width / 2, item->z - item->height / 2};
                // Unlike the rectangle test for lines, merely touching the widened border is not
                // enough here.
                if (box[2] <= b[0] - t || box[0] >= b[2] + t || box[1] <= b[3] - t || box[3] >= b[1] + t)
                    continue;
                out[i].push_back(std::move(item));
                p.claim.claim();
                b = rectUnion(b, box);
                attached = true;
            }
        }
    }
    return out;
}

int ParmTabSearchProssor::gatherSheetContents(ThreadTaskBase* task, DwgDraw_SingleSubPlate* sheet,
                                              const std::shared_ptr<SLAndTextForThread>& lists)
{
    (void)task;
    if (!sheet || !lists)
        return 0;
    SLAndTextForThread& g = *lists;
    const auto found = std::find(sheets.begin(), sheets.end(), sheet);
    const int32_t me = found == sheets.end() ? -1 : int32_t(found - sheets.begin());
    const SheetRect frame = sheet->frameRect;
    const auto takeLines = [&](int list) {
        std::vector<LineRect> out;
        // The index is used only if it covers both this list and this sheet; otherwise the null
        // pointer makes takeEntries scan the whole list.
        const bool indexed = !g.scanWholeLists && me >= 0 && size_t(list) < g.lineOwned.size() &&
                             size_t(me) < g.lineOwned[size_t(list)].size();
        takeEntries(*g.lineList(list), indexed ? &g.lineOwned[size_t(list)][size_t(me)] : nullptr, frame, me,
                    lineInside, out, g.visited);
        return out;
    };
    const auto takeTexts = [&](std::vector<TextPoint>& list, int index, std::vector<TextPoint>& out) {
        const bool indexed = !g.scanWholeLists && me >= 0 && size_t(index) < g.textOwned.size() &&
                             size_t(me) < g.textOwned[size_t(index)].size();
        takeEntries(list, indexed ? &g.textOwned[size_t(index)][size_t(me)] : nullptr, frame, me, textInside, out,
                    g.visited);
    };

    // 1. Tables from the table-border lines.
    std::vector<LineRect> borders = takeLines(1);
    for (RectCluster& c : clusterLineRects(borders, 0.001f, true)) {
        SheetTable table;
        table.rect = c.rect;
        table.borderLines = std::move(c.lines);
        sheet->tables.push_back(std::move(table));
    }
    // 2, 3. Lines and texts of each table.
    std::vector<LineRect> lines = takeLines(5);
    std::vector<TextPoint> texts;
    takeTexts(g.allTexts, 0, texts);
    for (SheetTable& table : sheet->tables) {
        // The local claim gives a line lying in two overlapping tables to the earlier one only.
        for (LineRect& e : lines)
            if (lineInside(e, table.rect, kContentsMargin) && e.claim.claim())
                table.innerLines.push_back(e.line);
        for (TextPoint& p : texts)
            if (textInside(p, table.rect, kContentsMargin) && p.claim.claim() && nonBlank(p.element))
                table.texts.push_back(makeTextItem(p.pos.x, p.pos.y, *p.element));
    }
    // 4. A table needs four texts and more border than one closed rectangle.
    std::erase_if(sheet->tables, [](const SheetTable& t) {
        // Runs after the texts are assigned because it counts them. A lone rectangle has 4 edges
        // and fails; with two separate single segments it reaches 6.
        return t.texts.size() < 4 || t.borderLines.empty() || edgeCount(t.borderLines) < 6;
    });

    // 5. Views from the component outlines.
    std::vector<LineRect> outlines = takeLines(2);
    std::vector<RectCluster> viewClusters = clusterLineRects(outlines, 0.05f, true);
    // boxes runs parallel to viewClusters, as do the per-box results below, so index i means the
    // same view throughout.
    std::vector<SheetRect> boxes;
    for (const RectCluster& c : viewClusters)
        boxes.push_back(c.rect);
    // 6. Lines of the views, each kind with the boxes grown by the earlier ones.
    std::vector<LineRect> bars = takeLines(7);
    const auto barLines = assignLinesToBoxes(boxes, bars, 0.05f);
    std::vector<LineRect> truss = takeLines(3);
    const auto trussLines = assignLinesToBoxes(boxes, truss, 0.05f);
    std::vector<LineRect> others = takeLines(6);
    // Joined into one list so that a line of one kind can extend a box towards a line of another
    // within the same call.
    for (int list : {0, 1}) {
        std::vector<LineRect> more = takeLines(list);
        others.insert(others.end(), more.begin(), more.end());
    }
    const auto otherLines = assignLinesToBoxes(boxes, others, 0.05f);
    std::vector<LineRect> extra = takeLines(4);
    const auto extraLines = assignLinesToBoxes(boxes, extra, 0.05f);
    // 7. Texts of the views: leader notes, then the others.
    std::vector<TextPoint> notes, plain;
    takeTexts(g.leaderTexts, 2, notes);
    const auto noteTexts = assignTextsToBoxes(boxes, notes, 0.05f);
    takeTexts(g.plainTexts, 1, plain);
    const auto plainTexts = assignTextsToBoxes(boxes, plain, 0.05f);
    // 8. A view needs a truss line.
    for (size_t i = 0; i < viewClusters.size(); ++i) {
        // Entries attached to a dropped view stay claimed in the shared lists.
        if (trussLines[i].empty())
            continue;
        SheetView view;
        // clusterRect is the box after all growth, while rect keeps the extent of the outlines
        // alone.
        view.clusterRect = boxes[i];
        view.rect = viewClusters[i].rect;
        view.kind = 4;
        view.outlineLines = viewClusters[i].lines;
        view.trussLines = trussLines[i];
        view.barLines = barLines[i];
        view.otherLines = otherLines[i];
        view.extraLines = extraLines[i];
        view.noteTexts = noteTexts[i];
        view.texts = plainTexts[i];
        sheet->views.push_back(std::move(view));
    }
    // 9. Table grids, with the head ranges of the drawing.
    std::vector<SheetRect> headRects;
    // Without a reference graph headRects stays empty. Corners are reordered to the SheetRect
    // layout: min x 1, z 2 and max x 5, z 4 become {1, 4, 5, 2}.
    if (refGraph)
        for (int kind = 1; kind <= 4; ++kind)
            for (const StrReferenceGraph::Range& r : refGraph->ranges[size_t(kind)])
                headRects.push_back({r.min[0], r.max[2], r.max[0], r.min[2]});
    sheet->buildTableGrids(headRects, params.tableLineTolerance, params.tableEdgeTolerance);
    return 0;
}

}  // namespace zel
