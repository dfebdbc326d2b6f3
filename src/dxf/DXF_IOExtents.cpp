// The extent of a block's content, for sheet code that fits a drawn view into its area.
#include <algorithm>
#include <atomic>
#include <iterator>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>
#include <string_view>
#include <vector>

#include "dxf/BlockBoxLookup.h"
#include "dxf/DocumentLock.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"

namespace zel {

namespace {

// x' = a x + b y + e, y' = c x + d y + f.
struct PlaneMap {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    PlaneMap then(const PlaneMap& inner) const
    {
        PlaneMap m;
        m.a = a * inner.a + b * inner.c;
        m.b = a * inner.b + b * inner.d;
        m.c = c * inner.a + d * inner.c;
        m.d = c * inner.b + d * inner.d;
        m.e = a * inner.e + b * inner.f + e;
        m.f = c * inner.e + d * inner.f + f;
        return m;
    }
};

struct BoxWalk {
    // The first block of a name, or null.
    std::function<const dx_ifaceBlock*(std::string_view)> blockNamed;
    double narrowWidth = 0.7;  // of a character outside the ideographs, in text heights
    double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    int depth = 0;

    void add(const PlaneMap& m, double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        const double X = m.a * x + m.b * y + m.e, Y = m.c * x + m.d * y + m.f;
        box[0] = std::min(box[0], X);
        box[1] = std::min(box[1], Y);
        box[2] = std::max(box[2], X);
        box[3] = std::max(box[3], Y);
    }
    // A rectangle of the given size whose corner (ax, ay in 0..1 of its size) lies at (x, y),
    // turned by angle (radians) about that point.
    void addTextBox(const PlaneMap& m, double x, double y, double w, double h, double ax, double ay, double angle)
    {
        const double cs = std::cos(angle), sn = std::sin(angle);
        for (const double u : {-ax * w, (1 - ax) * w})
            for (const double v : {-ay * h, (1 - ay) * h})
                add(m, x + u * cs - v * sn, y + u * sn + v * cs);
    }
    double textWidth(std::string_view text, double height, double widthFactor) const
    {
        // Ideographs are about a square, other characters narrowWidth of one.
        double units = 0;
        for (size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            units += n >= 3 ? 1.0 : narrowWidth;
            i += n;
        }
        return units * height * (widthFactor > 0 ? widthFactor : 1.0);
    }

    void walk(const PlaneMap& m, const DRW_Entity* e)
    {
        if (!e || !e->visible)
            return;
        if (DRW::isDimensionKind(e->eType)) {
            const auto* d = static_cast<const DRW_Dimension*>(e);
            for (const DRW_Coord* p : {&d->defPoint, &d->textPoint, &d->def1, &d->def2})
                if (p->x != 0 || p->y != 0)
                    add(m, p->x, p->y);
            return;
        }
        switch (e->eType) {
        case DRW::POINT: {
            const auto* p = static_cast<const DRW_Point*>(e);
            add(m, p->basePoint.x, p->basePoint.y);
            break;
        }
        case DRW::LINE: {
            const auto* l = static_cast<const DRW_Line*>(e);
            add(m, l->basePoint.x, l->basePoint.y);
            add(m, l->secPoint.x, l->secPoint.y);
            break;
        }
        case DRW::SOLID:
        case DRW::TRACE:
        case DRW::E3DFACE: {
            const auto* t = static_cast<const DRW_Trace*>(e);
            for (const DRW_Coord* p : {&t->basePoint, &t->secPoint, &t->thirdPoint, &t->fourPoint})
                add(m, p->x, p->y);
            break;
        }
        case DRW::CIRCLE:
        case DRW::ARC: {
            // The whole circle: an arc's box is never larger.
            const auto* c = static_cast<const DRW_Circle*>(e);
            for (const double t : {0.0, 0.5, 1.0, 1.5})
                add(m, c->basePoint.x + c->radious * std::cos(t * std::numbers::pi),
                    c->basePoint.y + c->radious * std::sin(t * std::numbers::pi));
            break;
        }
        case DRW::ELLIPSE: {
            const auto* el = static_cast<const DRW_Ellipse*>(e);
            const double r = std::hypot(el->secPoint.x, el->secPoint.y);
            add(m, el->basePoint.x - r, el->basePoint.y - r);
            add(m, el->basePoint.x + r, el->basePoint.y + r);
            break;
        }
        case DRW::LWPOLYLINE:
            for (const DRW_Vertex2D& v : static_cast<const DRW_LWPolyline*>(e)->vertlist)
                add(m, v.x, v.y);
            break;
        case DRW::POLYLINE:
            for (const DRW_Vertex& v : static_cast<const DRW_Polyline*>(e)->vertlist)
                add(m, v.basePoint.x, v.basePoint.y);
            break;
        case DRW::SPLINE: {
            const auto* s = static_cast<const DRW_Spline*>(e);
            for (const DRW_Coord& p : s->controllist)
                add(m, p.x, p.y);
            for (const DRW_Coord& p : s->fitlist)
                add(m, p.x, p.y);
            break;
        }
        case DRW::TEXT: {
            const auto* t = static_cast<const DRW_Text*>(e);
            const double w = textWidth(t->text, t->height, t->widthscale);
            const bool second = t->alignH != DRW_Text::HLeft || t->alignV != DRW_Text::VBaseLine;
            const DRW_Coord& at = second ? t->secPoint : t->basePoint;
            const double ax = t->alignH == DRW_Text::HCenter || t->alignH == DRW_Text::HMiddle ? 0.5
                              : t->alignH == DRW_Text::HRight                                  ? 1.0
                                                                                               : 0.0;
            const double ay = t->alignV == DRW_Text::VTop ? 1.0 : t->alignV == DRW_Text::VMiddle ? 0.5 : 0.0;
            addTextBox(m, at.x, at.y, w, t->height, ax, ay, t->angle * std::numbers::pi / 180.0);
            break;
        }
        case DRW::MTEXT: {
            const auto* t = static_cast<const DRW_MText*>(e);
            size_t lines = 1;
            double longest = 0;
            std::string_view rest(t->text);
            for (;;) {
                const size_t cut = rest.find("\\P");
                longest = std::max(longest, textWidth(rest.substr(0, cut), t->height, 1.0));
                if (cut == std::string_view::npos)
                    break;
                ++lines;
                rest.remove_prefix(cut + 2);
            }
            const double w = t->widthscale > 0 ? std::min(t->widthscale, longest) : longest;
            const double h = t->height * (1 + (double(lines) - 1) * 1.667 * (t->interlin > 0 ? t->interlin : 1.0));
            const int attach = std::clamp(t->textgen, 1, 9);
            const double ax = ((attach - 1) % 3) * 0.5, ay = 1.0 - ((attach - 1) / 3) * 0.5;
            const double angle =
                t->haveXAxis ? std::atan2(t->secPoint.y, t->secPoint.x) : t->angle * std::numbers::pi / 180.0;
            addTextBox(m, t->basePoint.x, t->basePoint.y, w, h, ax, ay, angle);
            break;
        }
        case DRW::INSERT: {
            const auto* ins = static_cast<const DRW_Insert*>(e);
            if (depth >= DXF_IO::kMaxInsertDepth)
                break;
            const dx_ifaceBlock* block = blockNamed(ins->name);
            if (!block) {
                // A coded symbol (section marks and the like) gets its block at save; those
                // symbols span about 130 units.
                const double r = 65.0 * std::max(std::fabs(ins->xscale), std::fabs(ins->yscale));
                add(m, ins->basePoint.x - r, ins->basePoint.y - r);
                add(m, ins->basePoint.x + r, ins->basePoint.y + r);
                break;
            }
            const double cs = std::cos(ins->angle), sn = std::sin(ins->angle);
            PlaneMap place;
            place.a = cs * ins->xscale;
            place.b = -sn * ins->yscale;
            place.c = sn * ins->xscale;
            place.d = cs * ins->yscale;
            place.e = ins->basePoint.x - (place.a * block->basePoint.x + place.b * block->basePoint.y);
            place.f = ins->basePoint.y - (place.c * block->basePoint.x + place.d * block->basePoint.y);
            const PlaneMap inner = m.then(place);
            ++depth;
            for (const DRW_Entity* child : block->entities)
                walk(inner, child);
            --depth;
            break;
        }
        default:
            break;
        }
    }
};

bool blockNameLess(const dx_ifaceBlock* a, const dx_ifaceBlock* b) { return a->name < b->name; }

// The inserted blocks a content box keeps by name while it walks (searched in turn).
constexpr size_t kKeptBlockNames = 32;

std::atomic<bool> lockEachInsert{false};

}  // namespace

void setBlockBoxesLockEachInsert(bool on) { lockEachInsert.store(on, std::memory_order_relaxed); }

bool blockBoxesLockEachInsert() { return lockEachInsert.load(std::memory_order_relaxed); }

bool DXF_IO::blockContentBox(const dx_ifaceBlock* block, double box[4], double narrowWidth)
{
    if (!block || !data)
        return false;
    std::vector<dx_ifaceBlock*> byName;
    BoxWalk walk;
    if (blockBoxesSortEach) {
        {
            DocumentLock lock(mutex);
            byName.assign(data->blocks.begin(), data->blocks.end());
        }
        std::stable_sort(byName.begin(), byName.end(), blockNameLess);
        walk.blockNamed = [&byName](std::string_view name) -> const dx_ifaceBlock* {
            auto it = std::lower_bound(byName.begin(), byName.end(), name,
                                       [](const dx_ifaceBlock* b, std::string_view n) { return b->name < n; });
            return it == byName.end() || (*it)->name != name ? nullptr : *it;
        };
    } else if (blockBoxesLockEachInsert()) {
        walk.blockNamed = [this](std::string_view name) -> const dx_ifaceBlock* {
            DocumentLock lock(mutex);
            return indexedBlockLocked(name);
        };
    } else {
        // A view inserts the same few symbols again and again: each name's answer is kept for
        // the rest of the walk, and the mutex, which every drawing thread takes, is taken once a
        // name. Blocks are only appended, so the first of a name stays the first; a name not
        // found stays so for the walk, as if every look-up had come before another thread
        // defined it (the coded symbols are defined at save).
        // The kept names are views of the walked inserts' own name strings, not copies: each
        // insert record sits in its block's storage at a fixed place (records are never moved,
        // and a block's are freed only when the block is redrawn or the document goes, neither
        // of which a walk of the block it measures lets happen), and `found` goes with this
        // function when the walk below ends, so no view outlives the name it shows.
        walk.blockNamed = [this, found = std::vector<std::pair<std::string_view, const dx_ifaceBlock*>>()](
                              std::string_view name) mutable -> const dx_ifaceBlock* {
            for (const auto& [known, kept] : found)
                if (known == name)
                    return kept;
            const dx_ifaceBlock* named = blockLookupsLocked ? nullptr : publishedBlock(name);
            if (!named) {
                DocumentLock lock(mutex);
                named = indexedBlockLocked(name);
            }
            if (found.size() < kKeptBlockNames)
                found.emplace_back(name, named);
            return named;
        };
    }
    if (narrowWidth > 0 && std::isfinite(narrowWidth))
        walk.narrowWidth = narrowWidth;
    for (const DRW_Entity* e : block->entities)
        walk.walk(PlaneMap(), e);
    if (!(walk.box[0] <= walk.box[2]) || !(walk.box[1] <= walk.box[3]))
        return false;
    std::copy(walk.box, walk.box + 4, box);
    return true;
}

DXF_IO::BlockScope DXF_IO::redrawBlock(dx_ifaceBlock* block, DRW_Insert* insert)
{
    if (!block || !data)
        return {};
    for (const DRW_Entity* e : block->entities)
        if (e && e->eType == DRW::IMAGE)
            return {};
    for (DRW_Entity* e : block->entities)
        if (e)
            block->discardEntity(e);
    block->entities.clear();
    block->hatches.clear();
    DocumentLock lock(mutex);
    reopenPublishedLocked(block);
    auto& stack = blockStacks[threadToken()];
    stack.push_back(block);
    rememberStack(&stack);
    return BlockScope(this, block, insert);
}

}  // namespace zel
