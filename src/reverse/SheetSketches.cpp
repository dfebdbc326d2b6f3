// The bar sketches of the rows as one sheet of cells (each row's drawn sketch, or a straight bar
// and a truss for a truss row without one), rendered into pictures and stored in the rows as PNG
// bytes. The pictures come from the sketch renders' line rasteriser on the CPU until the drawing
// output renders the sheet itself.
#include <algorithm>
#include <cmath>

#include "dxf/RebarSketch.h"
#include "dxf/SketchImageSet.h"
#include "geometry/SingleLine.h"
#include "layout/BoundProcessor.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/ParmTabSearchProssor.h"
#include "vorn/core/Image.h"

namespace zel {

namespace {

struct SketchSheetState {
    float A = 1, B = 0.2f;
    std::vector<SketchCell>* out = nullptr;
    int32_t counter = 0;
    float factor = 1;
};

bool hasOwnSketch(const rebarInfo& row)
{
    return (!row.sketchLines.empty() && !row.sketchTexts.empty()) || row.unitLength == 0;
}

void addRowSketch(SketchSheetState& st, rebarInfo& row)
{
    const float w = row.sketchBox[0], h = row.sketchBox[1];
    float s = w != 0 ? st.A / w : (h != 0 ? st.B / h : 0.0f);
    if (s == 0)
        s = 0.1f;
    s *= st.factor;
    ++st.counter;
    SketchCell cell;
    cell.textBox = std::make_shared<BoundProcessor>();
    cell.width = s * w;
    cell.height = s * h;
    cell.index = st.counter;
    row.sketchIndex = st.counter;
    for (const SingleLine& line : row.sketchLines) {
        auto copy = std::make_shared<SingleLine>(line);
        for (SingleLine::Vertex& v : copy->vertices) {
            v.x *= s, v.y *= s;
            if (copy->arcMode == 0)
                v.arcValue *= s;
        }
        copy->markArcsStale();
        cell.lines.push_back(std::move(copy));
    }
    for (const auto& t : row.sketchTexts) {
        if (!t)
            continue;
        BoundProcessor::TextData* item = cell.textBox->addText(VORN::Vector2(s * t->x, s * t->z), {}, {},
                                                               VORN::UTFString(t->text), s * t->size, 0.8f, 0, 0, 1, false);
        if (item)
            item->position = VORN::Vector2(s * t->x, s * t->z);
    }
    st.out->push_back(std::move(cell));
    if (row.kind == 3) {
        row.sketch2Index = st.counter;
        ++st.counter;
    }
}

void addGeneratedCell(SketchSheetState& st, const RebarSketch& sketch, int32_t& index)
{
    ++st.counter;
    SketchCell cell;
    cell.textBox = sketch.texts ? sketch.texts : std::make_shared<BoundProcessor>();
    cell.lines = sketch.lines;
    cell.width = st.A;
    cell.height = sketch.height;
    cell.index = st.counter;
    index = st.counter;
    st.out->push_back(std::move(cell));
}

}  // namespace

void ParmTabSearchProssor::buildRebarSketchSheet(std::vector<SketchCell>& out, float A, float B, int32_t columns)
{
    out.clear();
    columns = std::max(columns, 1);
    float rMax = 0;
    for (const DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        for (const auto* rows : {&sheet->result->rebars, &sheet->result->trusses})
            for (const auto& row : *rows)
                if (row && (rows == &sheet->result->rebars || hasOwnSketch(*row)) && row->sketchBox[1] != 0)
                    rMax = std::max(rMax, row->sketchBox[0] / row->sketchBox[1]);
    }
    SketchSheetState st;
    st.A = A, st.B = B, st.out = &out;
    st.factor = rMax > 0.2f && A / B > rMax ? rMax / (A / B) : 1.0f;
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        for (const auto& row : sheet->result->rebars)
            if (row)
                addRowSketch(st, *row);
        for (const auto& row : sheet->result->trusses) {
            if (!row)
                continue;
            if (hasOwnSketch(*row)) {
                addRowSketch(st, *row);
                continue;
            }
            RebarSketch straight, truss;
            buildSimpleRebarSketch(straight, VORN::Vector3::ZERO, A, B, row->unitLength);
            addGeneratedCell(st, straight, row->sketchIndex);
            buildWaveRebarSketch(truss, VORN::Vector3::ZERO, A, B, row->unitLength);
            addGeneratedCell(st, truss, row->sketch2Index);
        }
    }
    float x = 0, y = 0, m = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        SketchCell& cell = out[i];
        cell.position = {x, y};
        for (const auto& line : cell.lines) {
            for (SingleLine::Vertex& v : line->vertices)
                v.x += x, v.y += y;
            if (std::any_of(line->vertices.begin(), line->vertices.end(), [](const SingleLine::Vertex& v) { return v.arcValue != 0; }))
                line->markArcsStale();
        }
        if (cell.textBox)
            for (const auto& item : cell.textBox->items)
                if (item && item->kind == 5)
                    item->position = item->position + VORN::Vector2(x, y);
        m = std::max(m, cell.height);
        x += A;
        if ((i + 1) % size_t(columns) == 0)
            x = 0, y -= m, m = 0;
    }
}

bool renderRebarSketches(SketchImageSet& target, ParmTabSearchProssor& processor, int32_t cellPixels)
{
    if (cellPixels < 8)
        return false;
    constexpr float A = 1.0f, B = 0.2f;
    std::vector<SketchCell> cells;
    processor.buildRebarSketchSheet(cells, A, B, 1);
    const uint32_t w = uint32_t(cellPixels), h = std::max(1u, uint32_t(std::lround(float(cellPixels) * B / A)));
    const float scale = float(cellPixels) / A;
    for (const SketchCell& cell : cells) {
        auto image = std::make_shared<VORN::Image>();
        image->create(w, h, VORN::PF_L8);
        std::fill(image->getData(), image->getData() + image->getSize(), uint8_t(255));
        drawSketchLines(*image, cell.lines, cell.position[0], cell.position[1], scale);
        target.images[cell.index] = std::move(image);
    }
    return true;
}

bool renderSheetThumbnail(SketchImageSet& set, ParmTabSearchProssor& sheet, const ExportDxfParm* options)
{
    int W = 0, H = 0;
    const SketchRenderOptions o = sketchRenderOptions(options);
    if (!activeSketchViewport(W, H) || W < o.scale)
        return false;
    sketchTextHeight = options && o.lineStyleFlag1 ? 0.048f : 0.06f;
    std::vector<SketchCell> cells;
    sheet.buildRebarSketchSheet(cells, 1.0f, 0.2f, std::max(1, W / o.scale));
    std::vector<SketchItem> items;
    items.reserve(cells.size());
    for (SketchCell& cell : cells) {
        SketchItem item;
        item.content = cell.textBox;
        item.lines = std::move(cell.lines);
        item.width = cell.width;
        item.height = cell.height;
        item.x = cell.position[0];
        item.y = cell.position[1];
        item.key = cell.index;
        items.push_back(std::move(item));
    }
    return renderSketchPages(set, items, options, true);
}

void ParmTabSearchProssor::encodeSketchImages()
{
    if (sketchRenderer)
        return;
    // What is hidden while rendering is remembered here and shown again on every way out.
    struct Restore {
        ParmTabSearchProssor& self;
        std::shared_ptr<BaseObject> hiddenObject;
        bool overlaysHidden = false, drawingHidden = false;
        ~Restore()
        {
            if (hiddenObject)
                hiddenObject->setVisible(true);
            if (overlaysHidden)
                self.setOverlayVisible(true);
            if (drawingHidden && self.refGraph)
                self.refGraph->setVisible(true);
        }
    } restore{*this, {}, false, false};
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    const int32_t phase = manager && manager->workPhase ? manager->workPhase() : 0;
    if (phase == 2 && manager && !manager->buildings.empty()) {
        for (const auto& floor : manager->currentBuilding().floors)
            if (floor && (floor->displayFlags & 0x101) == 0x101 && (floor->stateFlags & 0x10) == 0) {
                restore.hiddenObject = floor;
                floor->setVisible(false);
                break;
            }
    } else {
        // Marked before hiding: what a hiding that fails half-way has hidden is shown again too.
        restore.overlaysHidden = true;
        setOverlayVisible(false);
        if (refGraph) {
            restore.drawingHidden = true;
            refGraph->setVisible(false);
        }
    }
    auto set = std::make_shared<SketchImageSet>();
    if (renderRebarSketches(*set, *this, 300))
        sketchRenderer = set;
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        for (const auto* rows : {&sheet->result->rebars, &sheet->result->trusses})
            for (const auto& row : *rows) {
                if (!row)
                    continue;
                const auto fill = [&](int32_t index, PictureBytes& png, float& pw, float& ph) {
                    pw = ph = 0;
                    png.clear();
                    if (index != -1 && sketchRenderer)
                        png = encodeCachedSketchPng(*set, index, pw, ph);
                };
                fill(row->sketchIndex, row->sketchPng, row->sketchWidth, row->sketchHeight);
                fill(row->sketch2Index, row->sketch2Png, row->sketch2Width, row->sketch2Height);
            }
    }
}

}  // namespace zel
