// What the notation search shows: the notation layers and texts of the shown directions, and the
// boxes, leaders and connectors of the labels it matched.
#include "recognition/BeamNotationSearch.h"

#include <cfloat>
#include <cmath>

#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {

namespace {

// Turns coordinates along and across a text direction (c, s) into plan x and z, with y at 0. For
// direction (0, 1), along 2 and perp 1 give x -1 and z 2. Lengths are kept only while (c, s) has
// length 1.
VORN::Vector3 toPlan(double along, double perp, double c, double s)
{
    return VORN::Vector3(float(c * along - s * perp), 0.0f, float(c * perp + s * along));
}

// Adds an open head of three points: for a line from (0, 0) to (1, 0) the barbs end at (0.8, 0.1)
// and (0.8, -0.1). Their size does not depend on the line's length.
void addArrow(MultiLine& lines, const PlanPoint& from, const PlanPoint& tip)
{
    double ux = tip[0] - from[0], uz = tip[1] - from[1];
    const double l = std::hypot(ux, uz);
    // The negated test also catches NaN, so the divisions below have a positive length.
    if (!(l > 0))
        return;
    ux /= l;
    uz /= l;
    const double nx = uz, nz = -ux;
    lines.addPoint(VORN::Vector3(float(tip[0] - 0.2 * ux - 0.1 * nx), 0, float(tip[1] - 0.2 * uz - 0.1 * nz)));
    lines.addPoint(VORN::Vector3(float(tip[0]), 0, float(tip[1])));
    lines.addPoint(VORN::Vector3(float(tip[0] - 0.2 * ux + 0.1 * nx), 0, float(tip[1] - 0.2 * uz + 0.1 * nz)));
    lines.closeCurrentLine(false);
}

void showEntities(StrReferenceGraph& drawing, int32_t category, bool show)
{
    // A category without a list returns before forgetDisplays, so the remembered displays stay
    // valid for it.
    const auto found = drawing.objectLists.find(category);
    if (found == drawing.objectLists.end())
        return;
    for (const auto& entity : found->second)
        if (entity)
            entity->setVisible(show);
    StrReferenceGraph::forgetDisplays();  // the drawing's hiding no longer holds
}

// The category indexes textCategories directly, so it must be an existing index. Batches already
// in the wanted state are left alone, yet forgetDisplays runs either way.
void showTextBatches(StrReferenceGraph& drawing, int32_t category, bool show)
{
    for (const auto& batch : drawing.textCategories[size_t(category)])
        if (batch && batch->visible != show)
            batch->setVisible(show);
    StrReferenceGraph::forgetDisplays();
}

std::shared_ptr<Shape3D> makeNotationShape(FloorLayer* floor, const Colour3& colour)
{
    std::shared_ptr<Shape3D> shape = makeShape3D();
    shape->setCustomColour(colour);
    shape->setPosition(VORN::Vector3::ZERO, false, false);
    shape->setColourFlags(1);
    // Only the low four bits are replaced, by 6; the other line style bits stay.
    shape->lineStyle = (shape->lineStyle & ~0xF) | 6;
    shape->applyColourClassRenderQueue();
    shape->setOptionBits5(false);
    if (floor && SearchResult::attachModelToFloor)
        SearchResult::attachModelToFloor(floor, shape);
    return shape;
}

}  // namespace

void BeamNotationSearch::liftTexts(StrReferenceGraph& drawing)
{
    for (int32_t category : {1, 2, 0, 3})
        for (const auto& batch : drawing.textCategories[size_t(category)]) {
            if (!batch)
                continue;
            VORN::Vector3 p = batch->getPosition();
            // The height is set, not added, so repeated calls leave the texts at 0.01.
            p.y = 0.01f;
            batch->setPosition(p);
        }
}

// The factor multiplies the present font size, so calls build on each other: two calls with 2 give
// four times the size. Factors up to 0.001 and NaN are ignored.
void BeamNotationSearch::scaleTexts(StrReferenceGraph* drawing, float factor)
{
    if (!drawing || !(factor > 0.001f))
        return;
    for (int32_t category : {1, 2})
        for (const auto& batch : drawing->textCategories[size_t(category)]) {
            if (!batch)
                continue;
            for (const auto& element : batch->snapshot())
                if (element) {
                    element->markDirty(false);
                    element->setFontSize(element->fontSize * factor);
                }
            batch->markDirty();
        }
}

// With a flag set, the outlines are rebuilt from the labels on each call; with none, the shapes
// are only hidden and keep their points. A null drawing skips just the entities and texts.
void BeamNotationSearch::refreshDisplay(StrReferenceGraph* drawing)
{
    if (displayFlags == 0) {
        for (const auto& shape : {leaderBoxShape, proximityBoxShape, connectorShape})
            if (shape)
                shape->setVisible(false);
        if (drawing)
            for (int32_t c : {0, 1}) {
                // Entity category 13 goes with text category 1 for x, and 14 with 2 for y.
                // Category 15 is not touched in this branch.
                showEntities(*drawing, 13 + c, false);
                showTextBatches(*drawing, 1 + c, false);
            }
        return;
    }
    if (drawing) {
        showEntities(*drawing, 15, true);
        showEntities(*drawing, 13, showsX());
        showEntities(*drawing, 14, showsY());
        showTextBatches(*drawing, 1, showsX());
        showTextBatches(*drawing, 2, showsY());
    }
    // The three shapes are created together here, so testing the first one is enough.
    if (!leaderBoxShape) {
        leaderBoxShape = makeNotationShape(floor, {0.0f, 0.5f, 0.8f});
        proximityBoxShape = makeNotationShape(floor, {0.8f, 0.0f, 0.5f});
        connectorShape = makeNotationShape(floor, {0.0f, 0.5f, 0.8f});
    }
    for (const auto& shape : {leaderBoxShape, proximityBoxShape, connectorShape}) {
        if (!shape->outline)
            shape->outline = std::make_shared<MultiLine>();
        // Without this, the boxes and lines of the previous refresh would stay among the new ones.
        shape->outline->clear();
    }
    MultiLine& connectors = *connectorShape->outline;
    for (int c : {kChannelX, kChannelY, kChannelColumns}) {
        // Column labels have no switch in this test: they are drawn as soon as displayFlags is
        // nonzero.
        if ((c == kChannelX && !showsX()) || (c == kChannelY && !showsY()))
            continue;
        for (const auto& group : channels[size_t(c)].labelGroups)
            for (const auto& label : group) {
                if (label->texts.empty())
                    continue;
                const std::shared_ptr<SearchResult> beam = label->beam.lock();
                // Past this test a label without a beam has a leader, which the dereference of
                // label->leader further down relies on.
                if (!beam && !label->leader)
                    continue;
                const PlanPoint u = label->texts.front()->unitDirection;
                const double cs = u[0], sn = u[1];
                MultiLine& boxes = beam ? *proximityBoxShape->outline : *leaderBoxShape->outline;
                const double a0 = label->alongMin(), a1 = label->alongMax(), p0 = label->perpMin(), p1 = label->perpMax();
                for (const auto& [a, p] : {std::pair{a0, p0}, std::pair{a1, p0}, std::pair{a1, p1}, std::pair{a0, p1}})
                    boxes.addPoint(toPlan(a, p, cs, sn));
                boxes.closeCurrentLine(true);
                if (beam) {
                    VORN::Vector3 s, e;
                    if (beam->centreLine.size() >= 2) {
                        s = beam->centreLine[0];
                        e = beam->centreLine[1];
                    } else {
                        const SearchResult::outlineAxisResult axis = beam->outlineAxis();
                        s = axis.start;
                        e = axis.end;
                    }
                    const double I = ((double(s.z) * cs - double(s.x) * sn) + (double(e.z) * cs - double(e.x) * sn)) / 2;
                    const double edge = std::fabs(p0 - I) < std::fabs(p1 - I) ? p0 : p1;
                    const double K = (a0 + a1) / 2;
                    const VORN::Vector3 from = toPlan(K, edge, cs, sn), to = toPlan(K, I, cs, sn);
                    connectors.addPoint(from);
                    connectors.addPoint(to);
                    connectors.closeCurrentLine(false);
                    addArrow(connectors, {from.x, from.z}, {to.x, to.z});
                    continue;
                }
                const NotationLeader& leader = *label->leader;
                // The box is already added by now. A leader with fewer than two points gets no
                // line, as the arrow needs a last segment for its direction.
                if (leader.points.size() < 2)
                    continue;
                // Finds the box corner nearest the leader's first point, where the connector
                // starts.
                double best = DBL_MAX;
                VORN::Vector3 corner;
                for (const auto& [a, p] : {std::pair{a0, p0}, std::pair{a1, p0}, std::pair{a1, p1}, std::pair{a0, p1}}) {
                    const VORN::Vector3 q = toPlan(a, p, cs, sn);
                    const double d = std::hypot(q.x - leader.points.front()[0], q.z - leader.points.front()[1]);
                    if (d < best) {
                        best = d;
                        corner = q;
                    }
                }
                connectors.addPoint(corner);
                for (const PlanPoint& p : leader.points)
                    connectors.addPoint(VORN::Vector3(float(p[0]), 0, float(p[1])));
                connectors.closeCurrentLine(false);
                addArrow(connectors, leader.points[leader.points.size() - 2], leader.points.back());
            }
    }
    // Comes after the outlines are complete, and setVisible undoes the hiding done when no flag
    // was set.
    for (const auto& shape : {leaderBoxShape, proximityBoxShape, connectorShape}) {
        shape->setVisible(true);
        shape->markRenderDataDirty();
        queueObjectRefresh(shape.get());
    }
}

}  // namespace zel
