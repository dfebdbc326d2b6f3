// Bar rows rebuilt from their processing-size sketches: the length from the labels, the bar
// formula from the labelled segments (direction codes, lengths with their multiplicities and the
// diameters added), missing weights from the steel density, and rows of two alternating
// diameters split into one row per diameter.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "model/ObjectManager.h"
#include "recognition/SegmentProcessor.h"
#include "reverse/ParmTabSearchProssor.h"
#include "vorn/core/Vector2.h"

namespace zel {

namespace {

// dir is the unit direction from p0 to p1 and length their distance. Code that moves an end point
// has to adjust length as well, because the label search projects onto dir and compares with
// length.
struct SketchSegment {
    VORN::Vector2 p0, p1, dir;
    float length = 0;
    double cosine = 1;  // x component of the normalised direction
};

// value 0 means unlabelled. twinOf is the index of the labelled entry whose value this one
// repeats, or -1, and multiplicity counts a labelled segment together with its twins. dx and dz
// are the absolute extents used to recognise twins.
struct SegmentEntry {
    SketchSegment seg;
    float dx = 0, dz = 0;
    int32_t value = 0;
    float textHeight = 0;
    int32_t twinOf = -1;
    int32_t multiplicity = 1;
};

// code is the direction in whole degrees, or 361 for a label that found no segment. x and y serve
// the ordering.
struct FormulaItem {
    int32_t value = 0, multiplicity = 0, code = 0;
    float x = 0, y = 0;
};

// Gives 0 to 180: cosine 1 is 0, 0.5 is 60, 0 is 90 and -1 is 180. The clamp keeps a cosine that
// rounding pushed slightly past 1 from making acos return NaN.
int32_t directionCode(double cosine)
{
    return int32_t(std::lround(std::acos(std::clamp(cosine, -1.0, 1.0)) / std::numbers::pi * 180.0));
}

// Proper crossings of strongly oblique segments split both segments there (away from their ends).
void splitAtCrossings(std::vector<SketchSegment>& segs)
{
    // The cut-off parts wait here, since appending to segs inside the loops could reallocate it
    // and leave the references a and b dangling.
    std::vector<SketchSegment> aside;
    for (size_t i = 0; i < segs.size(); ++i)
        for (size_t j = i + 1; j < segs.size(); ++j) {
            SketchSegment& a = segs[i];
            SketchSegment& b = segs[j];
            // The cross product of two unit directions is the sine of their angle; above 0.9 the
            // segments meet at more than about 64 degrees.
            if (!(std::fabs(b.dir.y * a.dir.x - a.dir.y * b.dir.x) > 0.9f))
                continue;
            const SegmentIntersection2D hit = segmentIntersection2D(a.p0, a.p1, b.p0, b.p1);
            if (hit.kind != 1)
                continue;
            const float di = (hit.point - a.p0).length(), dj = (hit.point - b.p0).length();
            // The crossing must lie in the middle 80 percent of both segments. On a segment of
            // length 10 a hit at 4 splits it into 4 and 6, while one at 0.5 counts as touching
            // near the end and leaves both whole.
            if (!(0.1f * a.length < di && di < 0.9f * a.length && 0.1f * b.length < dj && dj < 0.9f * b.length))
                continue;
            for (auto [s, d] : {std::pair<SketchSegment*, float>{&a, di}, {&b, dj}}) {
                // The rest is copied and measured before the segment is shortened, because its
                // length comes from the old one. Direction and cosine are the same for both parts.
                SketchSegment rest = *s;
                rest.p0 = hit.point;
                rest.length = s->length - d;
                s->p1 = hit.point;
                s->length = d;
                aside.push_back(rest);
            }
        }
    segs.insert(segs.end(), aside.begin(), aside.end());
}

// Signed distance of the point from the line through the segment; the sign tells the side. For a
// segment from the origin along x, the point (3,2) gives -2. The distance is right because dir has
// unit length.
float sideOf(const VORN::Vector2& p, const SketchSegment& s)
{
    const VORN::Vector2 v = p - s.p0;
    return v.x * s.dir.y - v.y * s.dir.x;
}

}  // namespace

// Returns a positive number for a length and a negative one for a multiple of the diameter: "250"
// gives 250 and "10d" gives -10. Any other character, such as a letter, refuses the whole text.
std::optional<int32_t> readSketchLabel(std::string_view text)
{
    // Read from the end: digits, "d"/"D", blanks, "." and "*" are all a label may hold.
    int64_t last = -1, first = -1, dPos = -1;
    for (size_t k = text.size(); k-- > 0;) {
        const char ch = text[k];
        if (ch >= '0' && ch <= '9') {
            if (last < 0)
                last = int64_t(k);
            first = int64_t(k);
        } else if (ch == 'd' || ch == 'D') {
            dPos = int64_t(k);
        } else if (ch != ' ' && ch != '.' && ch != '*') {
            return std::nullopt;
        }
    }
    if (first < 0)
        return std::nullopt;
    size_t end = size_t(first);
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    int32_t n = 0;
    // from_chars reports a number too large for 32 bits as an error, which refuses the label. Zero
    // is refused as well because value 0 means "no label" in the steps that follow.
    if (std::from_chars(text.data() + first, text.data() + end, n).ec != std::errc() || n == 0)
        return std::nullopt;
    // The d counts when it directly follows the last digit; a leading one, as in "d10", leaves the
    // number a plain length.
    return dPos == last + 1 ? -n : n;
}

// Reads the labels, fills a missing length, assigns labels to sketch segments and writes the
// formula. Returns true only when a formula was built; a false result may still have filled in the
// length.
bool rebuildBarFromSketch(rebarInfo& row, bool useSketchNumberAsLength)
{
    // Saved before anything changes, and also for rows that leave early.
    row.savedLength = row.unitLength;
    row.savedUnitWeight = row.unitWeight;
    row.savedRadius = row.radius;
    if (row.sketchTexts.empty())
        return false;
    int64_t sum = 0;
    for (const auto& label : row.sketchTexts) {
        if (!label)
            continue;
        if (const std::optional<int32_t> v = readSketchLabel(label->text)) {
            // The sign survives the unsigned field: labelValue converts back and gets -10 for
            // "10d" again.
            label->value = uint64_t(int64_t(*v));
            // Multiples of the diameter are left out of the sum, so a sketch that holds nothing
            // else ends at the test below without length or formula.
            if (*v > 0)
                sum += *v;
        }
    }
    if (sum == 0)
        return false;
    // Labels are in millimetres and unitLength in metres: 250, 3000 and 250 give 3.5. A length
    // that the row already has is kept.
    if (useSketchNumberAsLength && row.unitLength == 0) {
        row.unitLength = float(double(sum) * 0.001);
        row.totalLength = float(row.count) * row.unitLength;
        row.lengthSource = 1;
    }
    if (row.kind == 3)
        return false;

    SegmentProcessor straight;
    for (const SingleLine& line : row.sketchLines) {
        const size_t n = line.vertices.size();
        // A closed line starts at 0 to include the side from the last vertex back to the first; an
        // open line starts at 1. The arc value of the side's end vertex decides, and arcs are left
        // out.
        for (size_t k = line.closed ? 0 : 1; k < n; ++k) {
            const SingleLine::Vertex& a = line.vertices[k == 0 ? n - 1 : k - 1];
            const SingleLine::Vertex& b = line.vertices[k];
            if (b.arcValue == 0)
                straight.addSegment(a.x, a.y, b.x, b.y, 0);
        }
    }
    // Merged first, so that a side drawn in several pieces can take one label. The crossings are
    // split afterwards, as the halves are collinear and could be joined again.
    straight.mergeCollinearSegments(0.008726535, 0.001);
    std::vector<SketchSegment> segs;
    for (const SegmentProcessor::Segment* s : straight.mergedLines)
        segs.push_back({VORN::Vector2(float(s->x0), float(s->y0)), VORN::Vector2(float(s->x1), float(s->y1)),
                        VORN::Vector2(float(s->dirX), float(s->dirY)), float(s->length), s->classCosine});
    splitAtCrossings(segs);

    const auto labelValue = [](const textItem& t) { return int32_t(int64_t(t.value)); };
    std::vector<SegmentEntry> entries;
    std::vector<bool> assigned(segs.size(), false);
    // Each label takes at most one free segment, in the order of the labels, so an earlier label
    // can claim a segment that a later one would also fit.
    for (const auto& labelPtr : row.sketchTexts) {
        if (!labelPtr || labelValue(*labelPtr) == 0)
            continue;
        textItem& label = *labelPtr;
        const float th = label.size;
        const VORN::Vector2 L(label.x - label.width / 2, label.z), R(label.x + label.width / 2, label.z);
        const VORN::Vector2 B(label.x, label.z - label.height / 2), T(label.x, label.z + label.height / 2);
        const VORN::Vector2 C(label.x, label.z);
        // The middles of the four sides of the text box and its centre. Several probes let a long
        // text be near a segment even when its centre is not.
        const VORN::Vector2 probes[5] = {L, R, B, T, C};
        int64_t best = -1;
        float bestScore = std::numeric_limits<float>::max(), bestTie = std::numeric_limits<float>::max();
        int32_t bestEnds = 0;
        for (size_t k = 0; k < segs.size(); ++k) {
            if (assigned[k])
                continue;
            const SketchSegment& s = segs[k];
            int32_t endHits = 0;
            std::optional<float> won;
            for (const VORN::Vector2& P : probes) {
                float dist;
                // A very short segment is treated as a point. Its direction says little, and each
                // probe counts as an end hit.
                if (s.length > 4e-5f) {
                    // The projection tells whether the probe lies beside the segment or beyond one
                    // of its ends. Beyond an end the distance is to that end point, and the hit is
                    // counted as a sign that the label belongs elsewhere.
                    const float along = (P - s.p0).dotProduct(s.dir);
                    if (along < 0) {
                        dist = (P - s.p0).length();
                        ++endHits;
                    } else if (along > s.length) {
                        dist = (P - s.p1).length();
                        ++endHits;
                    } else {
                        dist = std::fabs(sideOf(P, s));
                    }
                } else {
                    dist = (P - s.p0).length();
                    ++endHits;
                }
                if (dist <= 2.5f * th && (!won || dist < *won))
                    won = dist;
            }
            if (!won)
                continue;
            const VORN::Vector2 mid = (s.p0 + s.p1) * 0.5f;
            // Distance of the label from the middle of the segment, measured along the segment's
            // main axis; it separates neighbours that are about equally near.
            const float tie = std::fabs(s.dir.x) > std::fabs(s.dir.y) ? std::fabs(C.x - mid.x) : std::fabs(C.y - mid.y);
            const float sl = sideOf(L, s), sr = sideOf(R, s), sb = sideOf(B, s), st = sideOf(T, s);
            const bool straddles = (sl * sr < 0) || (sl * sr > 0 && sb * st < 0);
            // A segment that runs through the text gets a negative score and so beats one that
            // merely passes close by. End hits multiply the distance: a nearest distance of 2
            // scores -2 when the text straddles the segment, 2 when it lies beside it, and 8 with
            // three probes beyond the ends.
            const float score = endHits == 0 ? (straddles ? -*won : *won) : *won * float(endHits + 1);
            // The score may be worse than the best by up to a quarter of the text height, but then
            // fewer end hits or a nearer middle must speak for the segment. The first one in reach
            // passes because bestTie starts at the largest float.
            if (score - th / 4 < bestScore && *won <= 2 * th && (endHits < bestEnds || tie < bestTie)) {
                best = int64_t(k);
                bestScore = score;
                bestTie = tie;
                bestEnds = endHits;
            }
        }
        if (best < 0)
            continue;
        const SketchSegment& s = segs[size_t(best)];
        entries.push_back({s, std::fabs(s.p0.x - s.p1.x), std::fabs(s.p0.y - s.p1.y), labelValue(label), th, -1, 1});
        // Zero marks the label as used; labels that keep their value here are added to the formula
        // without a segment further down.
        label.value = 0;
        assigned[size_t(best)] = true;
    }
    for (size_t k = 0; k < segs.size(); ++k)
        if (!assigned[k])
            entries.push_back({segs[k], std::fabs(segs[k].p0.x - segs[k].p1.x), std::fabs(segs[k].p0.y - segs[k].p1.y), 0, 0, -1, 1});

    // Unlabelled sides of the same extents as a labelled one repeat its length.
    for (SegmentEntry& e : entries) {
        if (e.value != 0)
            continue;
        int64_t best = -1;
        float bestD = std::numeric_limits<float>::max();
        for (size_t k = 0; k < entries.size(); ++k) {
            const SegmentEntry& f = entries[k];
            // A twin copies from a labelled original and not from another twin, and one original
            // serves for at most four sides in all.
            if (f.value == 0 || f.twinOf >= 0 || f.multiplicity >= 4)
                continue;
            const float ddx = std::fabs(e.dx - f.dx), ddz = std::fabs(e.dz - f.dz);
            // Both extents must agree within half the text height. In a rectangle labelled 200 and
            // 400 on two sides, the opposite sides become twins and each original gets
            // multiplicity 2.
            if (ddx < f.textHeight / 2 && ddz < f.textHeight / 2 && ddx + ddz < bestD) {
                bestD = ddx + ddz;
                best = int64_t(k);
            }
        }
        if (best >= 0) {
            SegmentEntry& f = entries[size_t(best)];
            e.value = f.value;
            e.textHeight = f.textHeight;
            e.twinOf = int32_t(best);
            ++f.multiplicity;
        }
    }

    std::vector<FormulaItem> items;
    // The smallest text height in use is the scale for what counts as a short segment and as equal
    // x.
    float minH = std::numeric_limits<float>::max();
    for (const SegmentEntry& e : entries)
        if (e.value != 0 && e.twinOf < 0) {
            const VORN::Vector2 mid = (e.seg.p0 + e.seg.p1) * 0.5f;
            items.push_back({e.value, e.multiplicity, directionCode(e.seg.cosine), mid.x, mid.y});
            minH = std::min(minH, e.textHeight);
        }
    for (const auto& label : row.sketchTexts)
        if (label && labelValue(*label) != 0) {
            // 361 lies outside the range of directionCode and so cannot be mistaken for a
            // direction.
            items.push_back({labelValue(*label), 1, 361, label->x, label->z});
            minH = std::min(minH, label->size);
        }
    // Twins and unlabelled segments add a direction but no value, since the original's
    // multiplicity already covers the twins. Short pieces are dropped; an unlabelled one has to be
    // longer than a twin to count.
    for (const SegmentEntry& e : entries)
        if ((e.twinOf >= 0 && e.seg.length > minH * 0.5f) || (e.value == 0 && e.seg.length > minH * 1.8f)) {
            const VORN::Vector2 mid = (e.seg.p0 + e.seg.p1) * 0.5f;
            items.push_back({0, 0, directionCode(e.seg.cosine), mid.x, mid.y});
        }
    // With a value first, then by x; x within minH x 0.2 counts as equal and goes by y.
    std::vector<float> xs;
    for (const FormulaItem& it : items)
        xs.push_back(it.x);
    std::vector<size_t> order(items.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    const float near = minH == std::numeric_limits<float>::max() ? 0.0f : minH * 0.2f;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const FormulaItem &p = items[a], &q = items[b];
        const bool pv = p.value != 0, qv = q.value != 0;
        if (pv != qv)
            return pv;
        if (std::fabs(p.x - q.x) <= near)
            return p.y < q.y;
        return p.x < q.x;
    });
    auto formula = std::make_shared<rebarRebuildInfo>();
    // Radius in metres to diameter in whole millimetres: 0.005 gives 10.
    formula->diameterMm = int32_t(std::lround(double(row.radius) * 2000.0));
    for (size_t k : order) {
        const FormulaItem& it = items[k];
        formula->shapeCodes.push_back(it.code);
        // shapeCodes gets an entry for each item, segments only for lengths, so the two lists can
        // differ in size. A length of 200 on two sides is stored as 200 with 200, the multiplicity
        // in hundredths; "10d" on two sides adds 20 to multiD.
        if (it.value > 0)
            formula->segments.push_back({it.value, it.multiplicity * 100});
        else if (it.value < 0)
            formula->multiD += float(-it.value * it.multiplicity);
    }
    row.rebuild = std::move(formula);
    return true;
}

// Accepts a second diameter of up to 50 mm: a radius2 of 0.004 is an 8 mm bar, while 0.1 would be
// 200 mm and is refused.
bool hasSecondDiameter(const rebarInfo& row)
{
    return row.radius2 != 0 && !row.radius2IsSpacing && 2 * row.radius2 <= 0.05f;
}

// The sketches of all sheets are read first, because the weights need the lengths they may supply.
// Trusses get a formula too, but weights are computed for the rebar rows alone.
void ParmTabSearchProssor::rebuildBarsFromSketches()
{
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        for (auto* rows : {&sheet->result->trusses, &sheet->result->rebars})
            for (const auto& row : *rows)
                if (row)
                    rebuildBarFromSketch(*row, params.useSketchNumberAsLength);
    }
    if (!params.recomputeWeight)
        return;
    float density = 7850.0f, factor = 1.0f;
    if (const ObjectManager* manager = ObjectManager::getSingletonPtr()) {
        density = manager->steelDensity;
        factor = manager->rebarWeightFactor;
    }
    // Times radius squared and length this gives the mass of a bar: with density 7850 and factor
    // 1, a 10 mm bar of 3 m weighs about 1.85 kg.
    const float k = density * factor * std::numbers::pi_v<float>;
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        for (const auto& bar : sheet->result->rebars) {
            // Without a length there is nothing to compute, and a weight that is already present
            // is kept.
            if (!bar || bar->unitLength == 0 || bar->unitWeight != 0)
                continue;
            // A spacing after "@" (or a value too large for a bar) is no second diameter.
            if (bar->count > 1 && hasSecondDiameter(*bar)) {
                const float big = std::max(bar->radius, bar->radius2), small = std::min(bar->radius, bar->radius2);
                // With an odd count the larger diameter gets the extra bar: 5 bars are 3 large and
                // 2 small. splitTwoDiameterRows divides the count in the same way, and the unit
                // weight here is the mean over both sizes.
                const int32_t half = bar->count / 2;
                bar->totalWeight = k * big * big * bar->unitLength * float(bar->count - half) +
                                   k * small * small * bar->unitLength * float(half);
                bar->unitWeight = bar->totalWeight / float(bar->count);
            } else {
                bar->unitWeight = k * bar->radius * bar->radius * bar->unitLength;
                bar->totalWeight = float(bar->count) * bar->unitWeight;
            }
        }
    }
}

// Gives each diameter a row of its own and shares the weight between the two. Clearing radius2 in
// both keeps a second run from splitting them again.
void ParmTabSearchProssor::splitTwoDiameterRows()
{
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        auto& rows = sheet->result->rebars;
        for (size_t i = 0; i < rows.size(); ++i) {
            rebarInfo& row = *rows[i];
            if (!hasSecondDiameter(row))
                continue;
            const float big = std::max(row.radius, row.radius2), small = std::min(row.radius, row.radius2);
            std::shared_ptr<rebarInfo> copy;
            // A single bar cannot be divided; its row keeps the larger diameter and the weight it
            // had.
            if (row.count >= 2) {
                copy = std::make_shared<rebarInfo>(row);
                copy->radius = small;
                copy->radius2 = 0;
                copy->count = row.count / 2;
                row.count -= copy->count;
            }
            row.radius = big;
            row.radius2 = 0;
            if (!copy)
                continue;
            // At equal length the weight goes with count times radius squared. For 3 bars of
            // radius 5 mm and 2 of 4 mm the shares are 75 and 32, so a total of 10.7 splits into
            // 7.5 and 3.2.
            const float a = float(row.count) * row.radius * row.radius;
            const float b = float(copy->count) * copy->radius * copy->radius;
            const float rowTotal = row.totalWeight, copyTotal = copy->totalWeight;
            row.totalWeight = a / (a + b) * rowTotal;
            row.unitWeight = row.totalWeight / float(row.count);
            copy->totalWeight = b / (a + b) * copyTotal;
            copy->unitWeight = copy->totalWeight / float(copy->count);
            // The row with the smaller diameter goes in front. The reference row stays usable
            // because it refers to the object and not to the vector's element, and the extra step
            // of i passes over that row, now one place further on.
            rows.insert(rows.begin() + std::ptrdiff_t(i), std::move(copy));
            ++i;
        }
    }
}

}  // namespace zel
