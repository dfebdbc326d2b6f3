// Entities of a read drawing converted into a floor's reference drawing: polylines of the
// layers' geometry items, texts of the layers' text batches, inserts expanded, MLINEs drawn.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "dxf/DXF_IO.h"
#include "dxf/DrawingText.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Rows 1, 3 and 4 of the transform applied to P' = (P + offset, 1); a fourth row of 0 is taken
// as 1.
struct PlacedRows {
    double x, z, w;
};

// Inlined where the conversion places its points (hundreds of thousands a drawing).
[[gnu::always_inline]] inline PlacedRows placedRows(const Matrix4d& m, const DRW_Coord& p, const double offset[3])
{
    const double v[4] = {p.x + offset[0], p.y + offset[1], p.z + offset[2], 1.0};
    auto row = [&](int r) { return m.m[r][0] * v[0] + m.m[r][1] * v[1] + m.m[r][2] * v[2] + m.m[r][3] * v[3]; };
    const double w = row(3);
    return {row(0), row(2), w == 0 ? 1.0 : w};
}

// (row 1 . P', 0, row 3 . P') / (row 4 . P').
[[gnu::always_inline]] inline Vector3 placePoint(const Matrix4d& m, const DRW_Coord& p, const double offset[3])
{
    const PlacedRows r = placedRows(m, p, offset);
    // A division by one gives its dividend (every bit of it): affine transforms skip both.
    if (r.w == 1)
        return Vector3(static_cast<float>(r.x), 0.0f, static_cast<float>(r.z));
    return Vector3(static_cast<float>(r.x / r.w), 0.0f, static_cast<float>(r.z / r.w));
}

}  // namespace

Vector3 placeImportedPointFirstForm(const Matrix4d& m, const DRW_Coord& p, const double offset[3])
{
    const PlacedRows r = placedRows(m, p, offset);
    return Vector3(static_cast<float>(r.x / r.w), 0.0f, static_cast<float>(r.z / r.w));
}

Vector3 placeImportedPoint(const Matrix4d& m, const DRW_Coord& p, const double offset[3])
{
    return placePoint(m, p, offset);
}

namespace {

template <class T>
T* findByName(const std::vector<T*>& sorted, const std::string& name)
{
    auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                               [](const T* item, const std::string& n) { return item->name < n; });
    return it != sorted.end() && (*it)->name == name ? *it : nullptr;
}

// The kinds of entity that become a line of their layer's item.
bool convertsToLine(int type)
{
    switch (type) {
    case DRW::E3DFACE:
    case DRW::ARC:
    case DRW::CIRCLE:
    case DRW::ELLIPSE:
    case DRW::LINE:
    case DRW::LWPOLYLINE:
    case DRW::POLYLINE:
    case DRW::SOLID:
        return true;
    default:
        return false;
    }
}

// The direction angle of a vector in the drawing plane.
double directionAngle(double x, double y)
{
    if (y == 0)
        return x >= 0 ? 0.0 : std::numbers::pi;
    return std::atan2(y, x);
}

}  // namespace

void DXF_IO::convertEntity(const Matrix4d& transform, const double offset[3], DRW_Entity* entity,
                           StrReferenceGraph& drawing, const std::vector<dx_ifaceBlock*>& blocks,
                           const std::vector<DRW_MLineStyle*>& styles, const DRW_Insert* topInsert)
{
    if (!entity || conversionCutShort)
        return;
    if (std::binary_search(skippedEntities.begin(), skippedEntities.end(), entity))
        return;
    // Takes that much of the budget before the room for it is taken; once it has not enough, the
    // conversion ends.
    auto spendBudget = [this](size_t share) {
        if (convertedVertices + share > convertedVertexBudget) {
            conversionCutShort = true;
            return false;
        }
        convertedVertices += share;
        return true;
    };
    // Scale factors of the transform, taken apart only for the kinds that need them.
    DRW_Coord scale(1, 1, 1);
    if (entity->eType == DRW::CIRCLE || entity->eType == DRW::TEXT || entity->eType == DRW::MTEXT ||
        entity->eType == DRW::ATTRIB) {
        Matrix4d rotation;
        DRW_Coord shear;
        transform.decompose(rotation, scale, shear);
    }
    const std::string& layer = topInsert ? topInsert->layer : entity->layer;
    auto place = [&](const DRW_Coord& p) { return placePoint(transform, p, offset); };

    // Layer names are shared entries of one table: the same layer is the same text object, by
    // which the items and batches made for a drawing are kept at hand.
    const bool atHand = !layersLookedUpEachEntity;
    if (atHand && itemsDrawing_ != &drawing) {
        layerItems_.clear();
        layerBatches_.clear();
        measuredLines_.clear();
        lastItem_ = {};
        lastItemLayer_ = nullptr;
        itemsDrawing_ = &drawing;
    }
    Shape3D* item = nullptr;
    // The list the item's lines are measured into as they are made (null: they are not).
    std::vector<drawingsplit::SplitItem>* measured = nullptr;
    TextBatch* batch = nullptr;
    if (convertsToLine(entity->eType)) {
        if (atHand && lastItem_.item && &layer == lastItemLayer_) {
            item = lastItem_.item;
            measured = lastItem_.measured;
        } else if (const auto known = atHand ? layerItems_.find(&layer) : layerItems_.end();
                   known != layerItems_.end()) {
            item = known->second.item;
            measured = known->second.measured;
            lastItemLayer_ = &layer;
            lastItem_ = known->second;
        } else {
            auto& list = drawing.entityLayerMap[layer];
            if (list.empty()) {
                auto shape = makeShape3D();
                if (!shape->outline)
                    shape->outline = std::make_shared<MultiLine>();
                if (atHand && !linesBuiltAside)
                    if (const auto counted = layerLineCounts_.find(&layer); counted != layerLineCounts_.end())
                        // Bounded by the budget over all layers (countLayerLines).
                        shape->outline->lines.reserve(counted->second);
                list.push_back(shape);
            }
            item = dynamic_cast<Shape3D*>(list.front().get());
            if (!item || !item->outline)
                return;
            if (atHand) {
                // An item that holds lines already (none in an import) is not measured.
                if (!linesBuiltAside && !linesFlattenedAfterwards && item->outline->lines.empty()) {
                    measured = &measuredLines_[item->outline.get()];
                    measured->clear();
                    measured->reserve(item->outline->lines.capacity());
                }
                lastItem_ = {item, measured};
                layerItems_.emplace(&layer, lastItem_);
                lastItemLayer_ = &layer;
            }
        }
    } else if (entity->eType == DRW::TEXT || entity->eType == DRW::MTEXT || entity->eType == DRW::ATTRIB) {
        if (!importTexts || !spendBudget(kTextBudgetShare))
            return;
        if (const auto known = atHand ? layerBatches_.find(&layer) : layerBatches_.end();
            known != layerBatches_.end()) {
            batch = known->second;
        } else {
            auto& list = drawing.textLayerMap[layer];
            if (list.empty()) {
                GUIManager* manager = GUIManager::getSingletonPtr();
                std::shared_ptr<TextBatch> created = manager ? manager->createBatch() : TextBatch::create();
                created->createRenderables();
                created->MultiThreadSceneNodePack::setOrientation(importRotations[0]);
                created->setLayerIndex(14);
                list.push_back(created);
            }
            batch = list.front().get();
            if (atHand)
                layerBatches_.emplace(&layer, batch);
        }
    }

    // A line is built at the end of its item's list (or aside, in the first form) and dropped
    // again when it has fewer than two vertices.
    std::optional<SingleLine> aside;
    // The room for a line of that many vertices, taken only while the budget has it.
    auto startLine = [&](size_t vertices) -> SingleLine* {
        if (!spendBudget(vertices))
            return nullptr;
        if (linesBuiltAside)
            return &aside.emplace();
        return &item->outline->lines.emplace_back();
    };
    auto addLine = [&](SingleLine& line) {
        SingleLineList& lines = item->outline->lines;
        if (line.vertices.size() < 2) {
            // a polyline of one vertex is dropped again
            if (!linesBuiltAside)
                lines.pop_back();
            return;
        }
        // A vertex placed beyond a float (an insert's scale can take a sound entity there) makes
        // no line.
        for (const SingleLine::Vertex& v : line.vertices)
            if (!std::isfinite(v.x) || !std::isfinite(v.z) || !std::isfinite(v.arcValue)) {
                if (!linesBuiltAside)
                    lines.pop_back();
                ++unsoundEntities;
                return;
            }
        if (line.hasArcEdges()) {
            // Every vertex lies on the floor plane (y = 0): arcs that have no vertex off their
            // chord (a circle, an arc) take their plane from the line's orientation.
            if (!linesFlattenedAfterwards)
                line.updateOrientation();
            line.markArcsStale();
        }
        // Listeners hear of the item's lines once, when the import has converted everything.
        if (linesBuiltAside)
            lines.push_back(std::move(line));
        if (measured)
            measured->push_back({drawingsplit::lineBox(line), drawingsplit::edgeCount(line), measured->size()});
    };

    switch (entity->eType) {
    case DRW::E3DFACE:
    case DRW::SOLID: {
        auto* s = static_cast<DRW_Trace*>(entity);
        if (entity->eType == DRW::SOLID && s->basePoint.x + offset[0] > 500000)
            return;
        SingleLine* const started = startLine(4);
        if (!started)
            return;
        SingleLine& line = *started;
        line.vertices.reserve(4);
        for (const DRW_Coord& c : {s->basePoint, s->secPoint, s->thirdPoint, s->fourPoint})
            line.vertices.emplace_back(place(c));
        line.closed = true;
        addLine(line);
        return;
    }
    case DRW::LINE: {
        auto* l = static_cast<DRW_Line*>(entity);
        SingleLine* const started = startLine(2);
        if (!started)
            return;
        SingleLine& line = *started;
        line.vertices.reserve(2);
        line.vertices.emplace_back(place(l->basePoint));
        line.vertices.emplace_back(place(l->secPoint));
        addLine(line);
        return;
    }
    case DRW::ARC: {
        auto* a = static_cast<DRW_Arc*>(entity);
        // Angles of many turns are the same angles within one.
        const auto withinTurns = [](double t) { return std::fabs(t) <= 2 * kTwoPi ? t : std::fmod(t, kTwoPi); };
        double a1 = withinTurns(a->staangle), a2 = withinTurns(a->endangle);
        if (!a->isccw)
            std::swap(a1, a2);
        if (a1 < 0)
            a1 += kTwoPi;
        if (a2 < 0)
            a2 += kTwoPi;
        if (a1 > a2)
            a2 += kTwoPi;
        const DRW_Coord& c = a->basePoint;
        const double r = a->radious;
        SingleLine* const started = startLine(2);
        if (!started)
            return;
        SingleLine& line = *started;
        line.arcMode = 1;
        line.vertices.reserve(2);
        line.vertices.emplace_back(place(DRW_Coord(c.x + r * std::cos(a1), c.y + r * std::sin(a1), c.z)), 0.0f);
        line.vertices.emplace_back(place(DRW_Coord(c.x + r * std::cos(a2), c.y + r * std::sin(a2), c.z)),
                                   static_cast<float>(-std::tan((a2 - a1) / 4)));
        addLine(line);
        return;
    }
    case DRW::CIRCLE: {
        auto* c = static_cast<DRW_Circle*>(entity);
        const Vector3 centre = place(c->basePoint);
        const float r = static_cast<float>(scale.x * c->radious);
        SingleLine* const started = startLine(2);
        if (!started)
            return;
        SingleLine& line = *started;
        line.arcMode = 1;
        line.vertices.reserve(2);
        line.vertices.emplace_back(Vector3(centre.x - r, 0, centre.z), 1.0f);
        line.vertices.emplace_back(Vector3(centre.x + r, 0, centre.z), 1.0f);
        line.closed = true;
        addLine(line);
        return;
    }
    case DRW::ELLIPSE: {
        auto* e = static_cast<DRW_Ellipse*>(entity);
        double t1 = e->staparam, t2 = e->endparam;
        if (!e->isccw)
            std::swap(t1, t2);
        if (t1 < 0)
            t1 += kTwoPi;
        if (t2 < 0)
            t2 += kTwoPi;
        if (t1 > t2)
            t2 += kTwoPi;
        const double steps = std::ceil((t2 - t1) / kTwoPi * 32);
        if (!(steps >= 1 && steps <= 32))
            return;
        const int n = static_cast<int>(steps);
        const DRW_Coord& A = e->secPoint;
        const double L = std::sqrt(A.x * A.x + A.y * A.y + A.z * A.z);
        if (!(L > 0))
            return;
        const double X[3] = {A.x / L, A.y / L, A.z / L};
        double Z[3] = {e->extPoint().x, e->extPoint().y, e->extPoint().z};
        const double zl = std::sqrt(Z[0] * Z[0] + Z[1] * Z[1] + Z[2] * Z[2]);
        if (zl > 0)
            for (double& v : Z)
                v /= zl;
        const double Y[3] = {Z[1] * X[2] - Z[2] * X[1], Z[2] * X[0] - Z[0] * X[2], Z[0] * X[1] - Z[1] * X[0]};
        SingleLine* const started = startLine(size_t(n) + 1);
        if (!started)
            return;
        SingleLine& line = *started;
        line.vertices.reserve(size_t(n) + 1);
        for (int k = 0; k <= n; ++k) {
            const double t = t1 + k * (t2 - t1) / n;
            const double u = L * std::cos(t), v = L * e->ratio * std::sin(t);
            const DRW_Coord p(e->basePoint.x + X[0] * u + Y[0] * v, e->basePoint.y + X[1] * u + Y[1] * v,
                              e->basePoint.z + X[2] * u + Y[2] * v);
            line.vertices.emplace_back(place(p));
        }
        addLine(line);
        return;
    }
    case DRW::LWPOLYLINE:
    case DRW::POLYLINE: {
        const size_t count = entity->eType == DRW::LWPOLYLINE ? static_cast<DRW_LWPolyline*>(entity)->vertlist.size()
                                                              : static_cast<DRW_Polyline*>(entity)->vertlist.size();
        if (count == 0)
            return;
        SingleLine* const started = startLine(count);
        if (!started)
            return;
        SingleLine& line = *started;
        std::vector<std::pair<DRW_Coord, double>> points;
        points.reserve(count);
        bool closed = false;
        if (entity->eType == DRW::LWPOLYLINE) {
            auto* p = static_cast<DRW_LWPolyline*>(entity);
            for (const DRW_Vertex2D& v : p->vertlist)
                points.emplace_back(DRW_Coord(v.x, v.y, 0), v.bulge);
            closed = (p->flags & 1) != 0;
        } else {
            auto* p = static_cast<DRW_Polyline*>(entity);
            for (const DRW_Vertex& v : p->vertlist)
                points.emplace_back(v.basePoint, v.bulge);
            closed = (p->flags & 1) != 0;
        }
        line.arcMode = 1;
        const size_t n = points.size();
        line.vertices.reserve(n);
        for (size_t k = 0; k < n; ++k) {
            // A file's bulge belongs to the edge leaving its vertex, ours to the edge arriving;
            // the sign flips because the placement mirrors the plane.
            const double bulge = points[k == 0 ? n - 1 : k - 1].second;
            line.vertices.emplace_back(place(points[k].first), static_cast<float>(-bulge));
        }
        line.closed = closed;
        addLine(line);
        return;
    }
    case DRW::TEXT:
    case DRW::ATTRIB:
    case DRW::MTEXT: {
        if (!batch)
            return;
        auto* t = static_cast<DRW_Text*>(entity);
        const auto [ok, decoded] = decodeDrawingText(t->text);
        if (!ok) {
            unreadableTexts = 1;
            return;
        }
        const bool isMText = entity->eType == DRW::MTEXT;
        int h = 0, v = 2;
        if (isMText) {
            const int attach = t->textgen;
            if (attach >= 1 && attach <= 9) {
                h = (attach - 1) % 3;
                v = (attach - 1) / 3;
            } else {
                h = (t->alignH == 1 || t->alignH == 4) ? 1 : (t->alignH == 2 ? 2 : 0);
                v = (t->alignV == 0 || t->alignV == 2) ? 1 : (t->alignV == 3 ? 0 : 2);
            }
        }
        const float glyph = static_cast<float>(scale.y * t->height * 0.95);
        auto element = batch->addText();
        element->setFontSize(glyph);
        element->setVisibilityFlags(1);
        element->setHAlign(h);
        element->setLineAlign(h);
        element->setVAlign(v);
        element->setFrameWidth(0.002f);
        element->setContentMargin(0.01f);
        element->setSpaceMode(1);
        element->setTextUtf8(stripTextCodes(decoded).c_str());
        if (isMText) {
            if (importData)
                for (const DRW_Textstyle& style : importData->textStyles)
                    if (style.name == t->style.str()) {
                        element->setCharWidth(static_cast<float>(style.width * 0.908));
                        break;
                    }
            const double width = t->widthscale;
            element->setSize(static_cast<float>(scale.x * width), static_cast<float>(scale.y * 1.0));
            element->setWordWrap(width >= 9);
            auto* m = static_cast<DRW_MText*>(entity);
            double dx = m->haveXAxis ? m->secPoint.x : 0, dy = m->haveXAxis ? m->secPoint.y : 0;
            const double dl = std::sqrt(dx * dx + dy * dy);
            if (dl > 0) {
                dx /= dl;
                dy /= dl;
            } else {
                // No direction in the file: the rotation angle stands in for it.
                dx = std::cos(m->angle * std::numbers::pi / 180);
                dy = std::sin(m->angle * std::numbers::pi / 180);
            }
            VORN::Quaternion q;
            q.FromAxes(Vector3(float(dx), float(dy), 0), Vector3(float(-dy), float(dx), 0), Vector3::UNIT_Z);
            element->setOrientation(q);
        } else {
            element->setCharWidth(static_cast<float>(t->widthscale * 0.908));
            element->setSize(0, glyph);
            element->setWordWrap(false);
            element->setOrientation(
                VORN::Quaternion(VORN::Radian(static_cast<float>(t->angle * std::numbers::pi / 180)), Vector3::UNIT_Z));
        }
        element->setPosition(importRotations[1] * place(t->basePoint));
        element->setVisible(true);
        return;
    }
    case DRW::INSERT: {
        auto* ins = static_cast<DRW_Insert*>(entity);
        dx_ifaceBlock* block = findByName(blocks, ins->name);
        // Every insert expanded counts, those that bring nothing as well.
        if (!block || !spendBudget(1))
            return;
        // A block inserting itself (directly or through others), or nesting past the limit,
        // would never end: that insert is skipped (the measure, which meets it first, says so)
        // and everything around it is converted.
        if (convertStack_.size() >= static_cast<size_t>(kMaxInsertDepth) ||
            std::find(convertStack_.begin(), convertStack_.end(), block) != convertStack_.end())
            return;
        const double h = ins->angle / 2;
        const Matrix4d placed = Matrix4d::multiply(
            Matrix4d::translation(ins->basePoint.x + offset[0], ins->basePoint.y + offset[1], ins->basePoint.z + offset[2]),
            Matrix4d::fromQuaternion(std::cos(h), 0, 0, std::sin(h)));
        Matrix4d scaled = Matrix4d::scaling(ins->xscale, ins->yscale, ins->zscale);
        scaled = Matrix4d::multiply(scaled,
                                    Matrix4d::translation(-block->basePoint.x, -block->basePoint.y, -block->basePoint.z));
        const double zero[3] = {0, 0, 0};
        convertStack_.push_back(block);
        // A MINSERT's copies stand in rows and columns along the turned insert's axes, their
        // spacing unscaled; each copy counts against the budget.
        const int columns = std::max(ins->colcount, 1), rows = std::max(ins->rowcount, 1);
        for (int row = 0; row < rows && !conversionCutShort; ++row)
            for (int column = 0; column < columns && !conversionCutShort; ++column) {
                if ((row != 0 || column != 0) && !spendBudget(1))
                    break;
                const Matrix4d cell = Matrix4d::translation(column * ins->colspace, row * ins->rowspace, 0);
                const Matrix4d child =
                    Matrix4d::multiply(transform, Matrix4d::multiply(Matrix4d::multiply(placed, cell), scaled));
                for (DRW_Entity* e : block->entities)
                    if (e->eType != DRW::ATTRIB)
                        convertEntity(child, zero, e, drawing, blocks, styles, topInsert);
            }
        convertStack_.pop_back();
        for (const auto& att : ins->attlist)
            if (att)
                convertEntity(transform, offset, att.get(), drawing, blocks, styles, topInsert);
        return;
    }
    case DRW::MLINE:
        convertMLine(transform, offset, static_cast<DRW_MLine*>(entity), drawing, blocks, styles, topInsert);
        return;
    default:
        // Kinds not drawn are named, with their counts, in the import's message.
        return;
    }
}

namespace {

// The counting of countImportLayerLines over one kind of key: the layer name's table entry, or
// (the first form) its text.
template <class Counts, class KeyOf>
void countLayerLinesBy(Counts& result, const std::vector<DRW_Entity*>& modelSpace,
                       const std::vector<dx_ifaceBlock*>& blocks, bool layerFromInsert, const KeyOf& keyOf)
{
    // Per block, the entities that may become a line on each layer, its inserts expanded (a block
    // reached again while it is being counted adds nothing: the conversion cuts there too).
    std::map<const dx_ifaceBlock*, Counts> perBlock;
    std::vector<const dx_ifaceBlock*> open;
    auto blockCounts = [&](auto& self, const dx_ifaceBlock* block) -> const Counts& {
        if (const auto known = perBlock.find(block); known != perBlock.end())
            return known->second;
        static const Counts none;
        if (open.size() >= static_cast<size_t>(DXF_IO::kMaxInsertDepth) ||
            std::find(open.begin(), open.end(), block) != open.end())
            return none;
        open.push_back(block);
        Counts counts;
        for (const DRW_Entity* e : block->entities) {
            if (convertsToLine(e->eType)) {
                ++counts[keyOf(e->layer)];
            } else if (e->eType == DRW::INSERT) {
                if (const dx_ifaceBlock* inner = findByName(blocks, static_cast<const DRW_Insert*>(e)->name))
                    for (const auto& [layer, n] : self(self, inner))
                        counts[layer] += n;
            }
        }
        open.pop_back();
        return perBlock.emplace(block, std::move(counts)).first->second;
    };
    size_t* last = nullptr;
    const DRW_Name* lastLayer = nullptr;
    for (const DRW_Entity* e : modelSpace) {
        if (convertsToLine(e->eType)) {
            if (!lastLayer || !(*lastLayer == e->layer)) {
                last = &result[keyOf(e->layer)];
                lastLayer = &e->layer;
            }
            ++*last;
        } else if (e->eType == DRW::INSERT) {
            const dx_ifaceBlock* block = findByName(blocks, static_cast<const DRW_Insert*>(e)->name);
            if (!block)
                continue;
            const Counts& counts = blockCounts(blockCounts, block);
            if (layerFromInsert) {
                size_t sum = 0;
                for (const auto& [layer, n] : counts)
                    sum += n;
                if (sum)
                    result[keyOf(e->layer)] += sum;
            } else {
                for (const auto& [layer, n] : counts)
                    result[layer] += n;
            }
        }
    }
}

}  // namespace

ImportLayerLineCounts countImportLayerLines(const std::vector<DRW_Entity*>& modelSpace,
                                            const std::vector<dx_ifaceBlock*>& blocksByName, bool layerFromInsert)
{
    ImportLayerLineCounts counts;
    countLayerLinesBy(counts, modelSpace, blocksByName, layerFromInsert,
                      [](const DRW_Name& layer) { return &layer.str(); });
    return counts;
}

std::map<std::string, size_t> countImportLayerLinesFirstForm(const std::vector<DRW_Entity*>& modelSpace,
                                                             const std::vector<dx_ifaceBlock*>& blocksByName,
                                                             bool layerFromInsert)
{
    std::map<std::string, size_t> counts;
    countLayerLinesBy(counts, modelSpace, blocksByName, layerFromInsert,
                      [](const DRW_Name& layer) -> const std::string& { return layer.str(); });
    return counts;
}

void DXF_IO::countLayerLines(bool layerFromInsert, const std::vector<dx_ifaceBlock*>& blocks)
{
    layerLineCounts_ = countImportLayerLines(importData->modelSpace->entities, blocks, layerFromInsert);
    // Counted through every insert, a fan-out claims any number, on every layer: all layers
    // together never take room for more lines than the budget lets the conversion fill (two
    // vertices a line), each its share of that when they claim more.
    const size_t room = convertedVertexBudget / 2 + 1;
    long double claimed = 0;
    for (const auto& [layer, lines] : layerLineCounts_)
        claimed += static_cast<long double>(lines);
    if (claimed > static_cast<long double>(room))
        for (auto& [layer, lines] : layerLineCounts_)
            lines = static_cast<size_t>(static_cast<long double>(lines) / claimed * static_cast<long double>(room));
}

void DXF_IO::convertMLine(const Matrix4d& transform, const double offset[3], DRW_MLine* m, StrReferenceGraph& drawing,
                          const std::vector<dx_ifaceBlock*>& blocks, const std::vector<DRW_MLineStyle*>& styles,
                          const DRW_Insert* topInsert)
{
    const DRW_MLineStyle* style = findByName(styles, m->style);
    if (!style)
        return;
    // The six lists may be of different lengths in a damaged file: only vertices all of them
    // describe are used.
    const size_t n = std::min({m->vertexX.size(), m->vertexY.size(), m->directionX.size(), m->directionY.size(),
                               m->miterX.size(), m->miterY.size()});
    if (n < 2)
        return;
    struct P {
        double x, y;
    };
    std::vector<P> pts(n);
    for (size_t k = 0; k < n; ++k)
        pts[k] = {m->vertexX[k], m->vertexY[k]};
    auto line = [&](const P& a, const P& b) {
        DRW_Line l;
        l.basePoint = DRW_Coord(a.x, a.y, 0);
        l.secPoint = DRW_Coord(b.x, b.y, 0);
        convertEntity(transform, offset, &l, drawing, blocks, styles, topInsert);
    };
    auto arc = [&](const P& centre, double radius, double from, double to) {
        DRW_Arc a;
        a.basePoint = DRW_Coord(centre.x, centre.y, 0);
        a.radious = radius;
        a.staangle = from;
        a.endangle = to;
        a.isccw = 1;
        convertEntity(transform, offset, &a, drawing, blocks, styles, topInsert);
    };
    auto unit = [](double x, double y) {
        const double l = std::sqrt(x * x + y * y);
        return l > 0 ? P{x / l, y / l} : P{0, 0};
    };

    const auto& o = style->offsets;
    std::vector<P> starts{pts.front()}, ends{pts.back()};
    for (size_t j = 1; j < o.size(); ++j) {
        // Once the conversion is cut short every further line is dropped: stop walking the
        // elements, of which a damaged file may claim any number.
        if (conversionCutShort)
            return;
        const double d = (o[0] - o[j]) * m->scale;
        for (size_t k = 0; k + 1 < n; ++k)
            line(pts[k], pts[k + 1]);
        std::vector<P> q(n);
        bool usable = true;
        for (size_t k = 0; k < n && usable; ++k) {
            const size_t a = k + 1 < n ? k : n - 2;
            const P u = unit(pts[a + 1].x - pts[a].x, pts[a + 1].y - pts[a].y);
            const P mk = unit(m->miterX[k], m->miterY[k]);
            const P dk = unit(m->directionX[k], m->directionY[k]);
            const double phi = std::acos(std::clamp(mk.x * dk.x + mk.y * dk.y, -1.0, 1.0));
            const double s = std::sin(phi);
            // A miter along the direction has no offset point.
            if (std::fabs(s) < 1e-6) {
                usable = false;
                break;
            }
            const P r{u.x * std::cos(phi) - u.y * std::sin(phi), u.x * std::sin(phi) + u.y * std::cos(phi)};
            q[k] = {pts[k].x - d / s * r.x, pts[k].y - d / s * r.y};
        }
        if (!usable)
            continue;
        for (size_t k = 0; k + 1 < n; ++k)
            line(q[k], q[k + 1]);
        starts.push_back(q.front());
        ends.push_back(q.back());
    }
    if (o.size() < 2)
        return;
    auto mid = [](const P& a, const P& b) { return P{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    auto half = [](const P& a, const P& b) { return std::hypot(a.x - b.x, a.y - b.y) / 2; };
    const double a0 =
        style->startAngle * std::numbers::pi / 180 + directionAngle(m->directionX.front(), m->directionY.front());
    const double b0 =
        style->endAngle * std::numbers::pi / 180 + directionAngle(m->directionX[n - 1], m->directionY[n - 1]);
    const int flags = style->flags;
    if (flags & 0x10)
        line(starts.front(), starts.back());
    if (flags & 0x100)
        line(ends.front(), ends.back());
    if (flags & 0x40)
        arc(mid(starts.front(), starts.back()), half(starts.front(), starts.back()), a0, a0 + std::numbers::pi);
    if (flags & 0x400)
        arc(mid(ends.front(), ends.back()), half(ends.front(), ends.back()), b0 + std::numbers::pi,
            b0 + 2 * std::numbers::pi);
    const bool inner = style->offsets.size() > 3;
    if ((flags & 0x20) && inner && starts.size() >= 4)
        for (size_t i = 1; i < starts.size() / 2; ++i)
            arc(mid(starts[i], starts[starts.size() - 1 - i]), half(starts[i], starts[starts.size() - 1 - i]), a0,
                a0 + std::numbers::pi);
    if ((flags & 0x200) && inner && ends.size() >= 4)
        for (size_t i = 1; i < ends.size() / 2; ++i)
            arc(mid(ends[i], ends[ends.size() - 1 - i]), half(ends[i], ends[ends.size() - 1 - i]),
                b0 + std::numbers::pi, b0 + 2 * std::numbers::pi);
}

}  // namespace zel
