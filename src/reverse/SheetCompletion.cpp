// The completion of a recognition run over all sheets: sheet numbers from the naming ranges,
// truss codes and embedded-part names, the concrete-grade override, the bar rebuild and row
// numbering, the reading order; and the completeness test and size text of a sheet.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/LogBase.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/SheetTableRows.h"
#include "runtime/ThreadTaskBase.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

// Finishes the sheets once their tables are read; finalizeSheets calls the steps in order. Sheet
// numbers come first: a naming range inside a sheet's frame gives its name rectangle, sheets
// without one borrow a scaled rectangle from a sheet of similar height, and the drawing texts
// inside are joined into the plate number. Truss codes, missing concrete grades and the bar steps
// follow, and orderSheets lays the sheets out last. The steps work in place on the shared sheets
// list and the results its entries point to.
std::string millimetres(float metres) { return std::to_string(std::lround(metres * 1000.0f)); }

// Rectangles here are stored as left, top, right, bottom: smallest x, largest z, largest x,
// smallest z.
float frameHeight(const DwgDraw_SingleSubPlate* s) { return s->frameRect[1] - s->frameRect[3]; }

// The upper-case form is 32 below in ASCII, so lower must be a lower-case letter.
bool containsLetter(const std::string& s, char lower) { return s.find(lower) != std::string::npos || s.find(char(lower - 32)) != std::string::npos; }

// The height index (0 .. 7 for 70 .. 140 mm) of a truss type name, -1 when none.
int32_t trussHeightIndex(const std::string& name, char letter)
{
    // The digits right after the series letter name the height ("A90-2700" is an A90).
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != letter && name[i] != char(letter - 32))
            continue;
        size_t end = i + 1;
        while (end < name.size() && name[end] >= '0' && name[end] <= '9')
            ++end;
        if (end == i + 1)
            continue;
        const std::string digits = name.substr(i + 1, end - i - 1);
        for (int32_t k = 0; k < 8; ++k)
            if (digits == std::to_string((k + 7) * 10))
                return k;
        // Digits right behind the letter settle the matter: "A75-2700" gives -1 and doesn't fall
        // through to the looser search below, which would find the 70 in 2700.
        return -1;
    }
    // Reached when no series letter is directly followed by digits. "A-90" lands here and gives
    // index 2, since (2 + 7) * 10 is 90. Smaller heights are tried first.
    for (int32_t k = 0; k < 8; ++k)
        if (name.find(std::to_string((k + 7) * 10)) != std::string::npos)
            return k;
    return -1;
}

// A text of the drawing in its world position. Kept small and trivially copyable: the strings
// of the few texts a naming rectangle reaches are converted on demand into a list of their own.
struct NamingText {
    float x = 0, z = 0;
    // Borrowed from the batch, which must keep the element alive while the list is in use.
    const TextElement* element = nullptr;
    uint32_t cell = 0;  // x cell of the index
    int32_t slot = -1;  // index of the converted string, -1 before
    // Set once a sheet has taken the text, so that a later sheet whose rectangle overlaps doesn't
    // take it again.
    bool used = false;
};

struct NamingTexts {
    std::vector<NamingText> texts;
    std::vector<std::string> strings;

    // Converts on the first call and returns the stored string afterwards. A later conversion can
    // make the vector reallocate, so the reference must not be kept across calls for other texts;
    // slot is an index for the same reason.
    const std::string& utf8(NamingText& t)
    {
        if (t.slot < 0) {
            t.slot = int32_t(strings.size());
            strings.push_back(t.element->text.asUTF8());
        }
        return strings[size_t(t.slot)];
    }
};

}  // namespace

// A value of zero, an empty name, grade 9 for concrete and grade 4 for bars count as not read. At
// least one bar is required, while trusses and embedded parts may be absent but must be filled in
// where present.
bool DwgDraw_SingleSubPlate::isComplete() const
{
    if (!result || !result->plate)
        return false;
    const PlateInfo& p = *result->plate;
    // The range is 20 to 200 mm, in metres. Written as a negated test, it turns down NaN as well.
    if (result->componentType == 0 && !(p.thickness >= 0.02f && p.thickness <= 0.2f))
        return false;
    if (p.length == 0 || p.width == 0 || p.thickness == 0)
        return false;
    if (p.number.empty() || p.countPerFloor == 0 || p.totalCount == 0 || p.floorCount == 0 || p.weight == 0 ||
        p.totalWeight == 0 || p.volume == 0 || p.totalVolume == 0 || p.concreteGrade == 9)
        return false;
    if (result->rebars.empty())
        return false;
    for (const auto& r : result->rebars)
        if (!r || r->grade == 4 || r->count == 0 || r->radius == 0 || r->unitLength == 0 || r->unitWeight == 0)
            return false;
    for (const auto& t : result->trusses)
        if (!t || t->name.empty() || t->count == 0 || t->unitLength == 0 || t->unitWeight == 0)
            return false;
    for (const auto* list : {&result->embeds1, &result->embeds2, &result->embeds3})
        for (const auto& e : *list)
            if (!e || e->count == 0)
                return false;
    return true;
}

// Lengths of 3.6 and 2.4 m with 0.06 and 0.07 m of thickness give "3600*2400*(60+70)" for
// component type 0 and "3600*2400*60" otherwise. A null record gives an empty text.
std::string DwgDraw_SingleSubPlate::sizeText(const PlateInfo* p) const
{
    if (!p)
        return {};
    std::string s = millimetres(p->length) + "*" + millimetres(p->width) + "*";
    if (result && result->componentType == 0)
        s += "(" + millimetres(p->thickness) + "+" + millimetres(p->castThickness) + ")";
    else
        s += millimetres(p->thickness);
    return s;
}

void ParmTabSearchProssor::refreshTrussCodes()
{
    trussCodes.clear();
    embedNames.clear();
    std::vector<std::string> unknown;
    for (const DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        for (const auto& row : sheet->result->trusses) {
            if (!row || row->name.empty() || trussCodes.count(row->name))
                continue;
            const std::string& name = row->name;
            const bool a = containsLetter(name, 'a'), b = containsLetter(name, 'b');
            // Codes 0 to 7 are the A heights and 8 to 15 the B heights, so B90 has index 2 and
            // code 10. Code 1, the A80, is the fallback; a name with both letters or neither gets
            // it without a notice. Names already coded are skipped above, so an unknown one is
            // reported once.
            int32_t code = 1;
            if (a != b) {
                const int32_t k = trussHeightIndex(name, a ? 'a' : 'b');
                if (k >= 0)
                    code = a ? k : k + 8;
                else
                    unknown.push_back(name);
            }
            trussCodes[name] = TrussCode{code, {}};
        }
    }
    for (const DwgDraw_SingleSubPlate* sheet : sheets)
        if (sheet && sheet->result)
            for (const auto& e : sheet->result->embeds1)
                if (e && !e->name.empty())
                    embedNames.insert(e->name);
    if (!unknown.empty()) {
        std::string message = "以下桁架型号未识别高度，按A80处理：";
        for (size_t i = 0; i < unknown.size(); ++i)
            message += (i ? "，" : "") + escapeConsoleMarkup(unknown[i]);
        consolePrint(message, kConsoleNotice, kConsoleBlack);
    }
}

void ParmTabSearchProssor::nameSheetsFromRanges(bool literalScan)
{
    if (!refGraph || refGraph->ranges[0].empty())
        return;
    std::vector<std::pair<float, DwgDraw_SingleSubPlate*>> matches;
    for (const StrReferenceGraph::Range& range : refGraph->ranges[0]) {
        const float cx = (range.min[0] + range.max[0]) / 2, cz = (range.min[2] + range.max[2]) / 2;
        for (DwgDraw_SingleSubPlate* sheet : sheets) {
            const SheetRect& f = sheet->frameRect;
            // The range's centre has to lie strictly inside the frame, and the first such sheet
            // takes the range. If several ranges fall into one sheet, the last one sets its
            // rectangle.
            if (f[0] < cx && cx < f[2] && f[3] < cz && cz < f[1]) {
                sheet->nameRect = {range.min[0], range.max[2], range.max[0], range.min[2]};
                sheet->nameRectSet = true;
                matches.emplace_back(frameHeight(sheet), sheet);
                break;
            }
        }
    }
    if (!matches.empty()) {
        std::stable_sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (DwgDraw_SingleSubPlate* sheet : sheets) {
            if (sheet->nameRectSet)
                continue;
            const float m = frameHeight(sheet);
            size_t i = 0;
            // Finds the matched sheet nearest in height, the list being sorted by height. With
            // heights 2 and 3 and m = 2.4 the search stops at 3, but 2 is nearer (0.4 against 0.6)
            // and is picked. A sheet taller than the matched ones takes the last, and equal
            // distances go to the taller.
            while (i < matches.size() && matches[i].first < m - 0.001f)
                ++i;
            size_t pick = matches.size() - 1;
            if (i < matches.size()) {
                pick = i;
                if (i > 0 && std::fabs(matches[i - 1].first - m) < std::fabs(matches[i].first - m))
                    pick = i - 1;
            }
            const DwgDraw_SingleSubPlate* o = matches[pick].second;
            const float H = frameHeight(o);
            const float s = H != 0 ? m / H : 1.0f;
            const SheetRect &on = o->nameRect, &of = o->frameRect, &sf = sheet->frameRect;
            // The rectangle is anchored to the frame edges it lies closer to, so it keeps its
            // corner when the frame is wider. With x from 7 to 9 in a frame from 0 to 10, the
            // right edge is the reference; at s = 2 and a target edge of 50 the copy spans 44 to
            // 48.
            const bool byRight = std::fabs(on[0] - of[0]) > std::fabs(on[2] - of[2]);
            const bool byTop = std::fabs(on[3] - of[3]) > std::fabs(on[1] - of[1]);
            const float refX = byRight ? of[2] : of[0], targetX = byRight ? sf[2] : sf[0];
            const float refZ = byTop ? of[1] : of[3], targetZ = byTop ? sf[1] : sf[3];
            sheet->nameRect = {(on[0] - refX) * s + targetX, (on[1] - refZ) * s + targetZ, (on[2] - refX) * s + targetX,
                               (on[3] - refZ) * s + targetZ};
            sheet->nameRectSet = true;
        }
    }
    // Every text of the drawing in its world position, batch by batch.
    NamingTexts all;
    std::vector<NamingText>& texts = all.texts;
    size_t total = 0;
    for (const auto& [layer, batches] : refGraph->textLayerMap)
        for (const auto& batch : batches)
            total += batch ? batch->elementCount() : 0;
    texts.reserve(total);
    if (literalScan)
        all.strings.reserve(total);
    for (const auto& [layer, batches] : refGraph->textLayerMap) {
        (void)layer;
        for (const auto& batch : batches) {
            if (!batch)
                continue;
            const VORN::Matrix4 world = batch->sceneNode() ? batch->sceneNode()->_getFullTransform() : batch->getLocalMatrix();
            const bool affine = world.isAffine();
            const std::vector<std::shared_ptr<TextElement>> elements = batch->snapshot();
            for (const std::shared_ptr<TextElement>& element : elements) {
                if (!element)
                    continue;
                const VORN::Vector3& q = element->position;
                NamingText t;
                if (affine) {
                    // Only x and z of the affine transform are needed.
                    t.x = world[0][0] * q.x + world[0][1] * q.y + world[0][2] * q.z + world[0][3];
                    t.z = world[2][0] * q.x + world[2][1] * q.y + world[2][2] * q.z + world[2][3];
                } else {
                    const VORN::Vector3 p = world * q;
                    t.x = p.x, t.z = p.z;
                }
                t.element = element.get();
                texts.push_back(t);
                // The plain form takes every text's string at once, as the drawing lists them.
                if (literalScan)
                    all.utf8(texts.back());
            }
        }
    }
    // The texts ordered by x once, in cells of equal width (a counting sort, so texts of one cell
    // keep their collected order); a sheet looks only at the cells its rectangle spans and joins
    // what it finds in the collected order, as a scan of the whole list would.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (const NamingText& t : texts)
        lo = std::min(lo, t.x), hi = std::max(hi, t.x);
    // About eight texts fall into a cell on average. With 80 texts between x = 0 and 20 there are
    // 10 cells and the scale is 0.5, so x = 7 goes to cell 3, and x = 20 is clamped from 10 to 9.
    // Equal or non-finite extents give scale 0 and put the texts in the first cell.
    const size_t cells = std::max<size_t>(1, texts.size() / 8);
    const float scale = std::isfinite(hi - lo) && hi > lo ? float(cells) / (hi - lo) : 0.0f;
    const auto cellOf = [&](float x) {
        const float c = (x - lo) * scale;
        return c > 0 ? std::min(cells - 1, size_t(c)) : size_t(0);  // NaN and below lo in the first
    };
    std::vector<uint32_t> cellStart, byX;
    if (!literalScan) {
        cellStart.assign(cells + 1, 0);
        for (NamingText& t : texts) {
            t.cell = uint32_t(cellOf(t.x));
            ++cellStart[t.cell + 1];
        }
        // Running sums turn the counts into start positions: counts 2, 0, 3 become 0, 2, 2, 5, and
        // cell c holds the entries from cellStart[c] up to cellStart[c + 1]. Filling advances the
        // copy in next, because the starts are still needed for the lookups.
        for (size_t c = 0; c < cells; ++c)
            cellStart[c + 1] += cellStart[c];
        std::vector<uint32_t> next(cellStart.begin(), cellStart.end() - 1);
        byX.resize(texts.size());
        for (uint32_t i = 0; i < texts.size(); ++i)
            byX[next[texts[i].cell]++] = i;
    }
    std::vector<uint32_t> found;
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        // A sheet no naming range reached keeps the number of its table.
        if (!sheet->nameRectSet || !sheet->result || !sheet->result->plate)
            continue;
        const SheetRect& r = sheet->nameRect;
        // The string comes last in the test, so that with the index in use only texts within the
        // rectangle, widened by 0.05 on each side, are converted.
        const auto inside = [&](NamingText& t) {
            return !t.used && t.x >= r[0] - 0.05f && t.x <= r[2] + 0.05f && t.z >= r[3] - 0.05f && t.z <= r[1] + 0.05f &&
                   !all.utf8(t).empty();
        };
        found.clear();
        if (literalScan) {
            for (uint32_t i = 0; i < texts.size(); ++i)
                if (inside(texts[i]))
                    found.push_back(i);
        } else {
            const float a = r[0] - 0.05f, b = r[2] + 0.05f;
            if (!texts.empty() && !(b < lo) && !(a > hi))
                for (uint32_t k = cellStart[cellOf(a)]; k < cellStart[cellOf(b) + 1]; ++k)
                    if (inside(texts[byX[k]]))
                        found.push_back(byX[k]);
            std::sort(found.begin(), found.end());
        }
        std::string joined;
        for (uint32_t i : found) {
            joined += all.utf8(texts[i]) + ",";
            texts[i].used = true;
        }
        // Drops the comma after the last text. If nothing is left once the separators are
        // stripped, the number read from the table stays.
        if (!joined.empty())
            joined.pop_back();
        stripNumberSeparators(joined);
        if (!joined.empty())
            sheet->result->plate->number = joined;
    }
}

void ParmTabSearchProssor::orderSheets()
{
    // Sheets whose centres differ in z by less than half the taller frame count as one row and go
    // left to right; otherwise the smaller z comes first.
    std::stable_sort(sheets.begin(), sheets.end(), [](const DwgDraw_SingleSubPlate* a, const DwgDraw_SingleSubPlate* b) {
        const float az = (a->frameRect[1] + a->frameRect[3]) / 2, bz = (b->frameRect[1] + b->frameRect[3]) / 2;
        const float half = std::max(frameHeight(a), frameHeight(b)) / 2;
        if (std::fabs(az - bz) < half)
            return (a->frameRect[0] + a->frameRect[2]) / 2 < (b->frameRect[0] + b->frameRect[2]) / 2;
        return az < bz;
    });
    float a = 0;
    for (const DwgDraw_SingleSubPlate* s : sheets)
        a = std::max(a, s->slotRect[2] - s->slotRect[0]);
    float rowsBefore = 0, rowHeight = 0;
    size_t k = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        DwgDraw_SingleSubPlate* s = sheets[i];
        // A frame starting left of the one before opens a new row. Columns share the width of the
        // widest slot: with a = 5 the third sheet of a row moves by 10. The shifts are added to
        // the slots as they stand, so a second call would add them again.
        if (i > 0 && s->frameRect[0] < sheets[i - 1]->frameRect[0]) {
            rowsBefore += rowHeight;
            rowHeight = 0;
            k = 0;
        }
        s->slotRect[0] += float(k) * a;
        s->slotRect[2] += float(k) * a;
        s->slotRect[1] += rowsBefore;
        s->slotRect[3] += rowsBefore;
        rowHeight = std::max(rowHeight, s->slotRect[1] - s->slotRect[3]);
        ++k;
    }
    // The full height is known only after the loop, so lowering the stack by it takes a second
    // pass.
    const float total = rowsBefore + rowHeight;
    for (DwgDraw_SingleSubPlate* s : sheets) {
        s->slotRect[1] -= total;
        s->slotRect[3] -= total;
    }
}

void ParmTabSearchProssor::finalizeSheets(ThreadTaskBase* task)
{
    nameSheetsFromRanges();
    refreshTrussCodes();
    // Grade 9 as the override means there is none. Otherwise it fills in records still without a
    // grade and leaves grades that were read alone.
    if (params.concreteGradeOverride != 9)
        for (DwgDraw_SingleSubPlate* sheet : sheets) {
            if (!sheet->result)
                continue;
            if (sheet->result->plate && sheet->result->plate->concreteGrade == 9)
                sheet->result->plate->concreteGrade = params.concreteGradeOverride;
            for (const auto& p : sheet->result->morePlates)
                if (p && p->concreteGrade == 9)
                    p->concreteGrade = params.concreteGradeOverride;
        }
    rebuildBarsFromSketches();
    splitTwoDiameterRows();
    numberIdenticalRows();
    orderSheets();
    if (task)
        task->addProgress(10001.0f / 100000.0f, "创建钢筋简图......");
}

}  // namespace zel
