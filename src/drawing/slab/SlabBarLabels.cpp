/*
 * Gathers identical bars into sets, gives each set one text and queues a line label for each bar
 * with the view's DimProcessor. The two label bands are derived from the view's extent first,
 * since placing a label reads them. A shared run then carries the bands, the output list and the
 * letter counter through the bar groups, so the order of the groups decides which letters they
 * get. Truss bars come last, with a numbering of their own and lines taken from their chords.
 */
#include "drawing/slab/SlabBarLabels.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "catalogue/ComponentNumbering.h"
#include "dxf/BarViews.h"
#include "dxf/ExportDxfParm.h"
#include "geometry/MultiLine.h"
#include "layout/DimLabel.h"
#include "layout/DimProcessor.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/UTFString.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// What the labels of one view share.
struct BarLabelRun {
    const Matrix4* view = nullptr;
    DimProcessor* processor = nullptr;
    std::array<BarLabelBand, 2> bands;
    bool rotate = false;
    int32_t slabKind = 0;
    const ExportDxfParm* options = nullptr;
    std::vector<BarLabelRecord>* records = nullptr;
    // Letter code of the next set; a negative value gives a text without a letter.
    int32_t counter = -1;
};

// The polyline of the bar (offset added) in view space.
SingleLine barLabelLine(const SingleLine& piece, const Vector3& offset, const Matrix4& matrix)
{
    SingleLine line;
    for (const auto& v : piece.vertices) {
        Vector3 p = matrix * (Vector3(v.x, v.y, v.z) + offset);
        // Flattened after the transformation, so the label line lies in the view plane; the arc
        // values are carried over unchanged.
        p.z = 0;
        line.addPoint(p, v.arcValue);
    }
    line.closed = piece.closed;
    return line;
}

void placeBarLabel(BarLabelRun& run, const SingleLine& viewLine, const std::string& text, int band)
{
    const BarLabelBand& b = run.bands[size_t(band)];
    DimProcessor& p = *run.processor;
    p.addLineLabel(makeLineLabel(viewLine, b.centre, b.start, b.end, VORN::UTFString(text).asWStr(), p.textHeight,
                                 p.widthFactor, b.kind, Vector2(0, 0)));
}

// The bar's line as it is now, read under the bar's lock.
SingleLine barLabelPiece(RebarData& bar, int32_t index, Vector3& offset)
{
    // Offset and line are read under one lock so that they match. A bad index yields an empty
    // line, which the caller skips for having fewer than two vertices.
    std::lock_guard lock(bar.mutex);
    offset = bar.offset;
    if (index < 0 || size_t(index) >= bar.shape.lines.size())
        return {};
    return bar.shape.lines[size_t(index)];
}

void labelBarGroup(BarLabelRun& run, int32_t kind, const RebarBatch* group, bool perBarDirection)
{
    if (!group)
        return;
    // Kinds 0 and 3 go to the band above and the other kinds to the left one; rotate swaps the
    // two.
    const int baseBand = (kind == 0 || kind == 3) ? (run.rotate ? 1 : 0) : (run.rotate ? 0 : 1);
    // Holds shared ownership of the bars while the sets below refer to them by address.
    std::vector<std::shared_ptr<RebarData>> live;
    for (auto& bar : group->copyRebarList(false))
        if (bar && !bar->removed)
            live.push_back(std::move(bar));
    if (live.empty())
        return;
    const Matrix4 matrix = *run.view * barGroupWorldMatrix(*group);
    for (const auto& set : collectRebarLineRecords(live, nullptr, false, 0)) {
        if (set.empty())
            continue;
        BarLabelRecord record;
        record.kind = kind;
        // Finds the owning pointer for the set's first bar, so that the record can keep that bar
        // alive.
        for (const auto& bar : live)
            if (bar.get() == set.front().first)
                record.bar = bar;
        record.lineIndex = set.front().second;
        record.count = int32_t(set.size());
        // The text uses the counter before it is raised: from -1 the first set of kind 0 on a slab
        // of kind 0 reads "2#钢筋", and the second gets the first letter. Empty sets have been
        // skipped and use up no letter.
        record.text = barLabelText(kind, run.counter++, run.slabKind);
        for (const auto& [bar, index] : set) {
            Vector3 offset;
            // offset is passed by reference and read only inside barLabelLine, by which time
            // barLabelPiece has filled it in.
            const SingleLine line = barLabelLine(barLabelPiece(*bar, index, offset), offset, matrix);
            if (line.vertices.size() < 2)
                continue;
            int band = baseBand;
            if (perBarDirection) {
                const auto& a = line.vertices.front();
                const auto& b = line.vertices.back();
                // Chosen from the end points of the bar in view space: with 3 in x and 1 in y the
                // bar goes to band 0, or to band 1 when rotate is set. Equal extents count as
                // running along y.
                band = ((std::fabs(b.x - a.x) > std::fabs(b.y - a.y)) != !run.rotate) ? 1 : 0;
            }
            placeBarLabel(run, line, record.text, band);
        }
        // Stored even if bars of the set were skipped above, so the count remains that of the
        // whole set.
        run.records->push_back(std::move(record));
    }
}

}  // namespace

// The slab kind matters only for kinds 0 and 1. Kind 3 with a negative counter gives "4#加强筋", kind
// 4 has no prefix, and a kind not listed gives the letter code alone.
std::string barLabelText(int32_t labelKind, int32_t counter, int32_t slabKind)
{
    std::string prefix, suffix;
    switch (labelKind) {
    case 0:
        prefix = slabKind == 1 ? "" : "2";
        suffix = slabKind == 1 ? "#预应力筋" : "#钢筋";
        break;
    case 1:
        prefix = slabKind == 1 ? "" : "1";
        suffix = slabKind == 1 ? "#横向分布筋" : "#钢筋";
        break;
    case 3:
    case 5:
    case 6:
    case 7:
        prefix = "4";
        suffix = "#加强筋";
        break;
    case 4:
        suffix = "桁架加强筋";
        break;
    default:
        break;
    }
    return prefix + letterSuffix(counter) + suffix;
}

std::vector<BarLabelRecord>& subPlate::drawBarLabels(std::vector<BarLabelRecord>& out, const Matrix4& view,
                                                     DimProcessor& processor, bool rotate,
                                                     const ExportDxfParm* options) const
{
    out.clear();
    const auto settings = effectivePlateSetting();
    BarLabelRun run;
    run.view = &view;
    run.processor = &processor;
    run.rotate = rotate;
    run.slabKind = settings->slabType;
    run.options = options;
    run.records = &out;

    // The bands: above the view's rows and left of them.
    const float h = processor.textHeight;
    const auto& E = processor.frameExtent;  // min x, max y, max x, min y
    // The first rows' distances from the extent on the left and the top, in text heights.
    const float oL = processor.rowSpacing[0], oT = processor.rowSpacing[3];
    // With a top edge at 2, a text height of 0.1 and a row spacing of 3, the band starts at 2.5,
    // two text heights beyond the first row distance.
    const float yT = E[1] + (oT + 2) * h;
    BarLabelBand& top = run.bands[0];
    top.start = Vector2(E[0] + 0.05f, yT);
    top.end = Vector2(E[2] - 0.05f, yT + 1.6f * h);
    top.centre = (top.start + top.end) * 0.5f;
    top.kind = 3;
    const float xL = E[0] - (oL + 2) * h;
    BarLabelBand& left = run.bands[1];
    // Start and end share one x, so this band is a vertical line, while the top band is 1.6 text
    // heights deep.
    left.start = Vector2(xL, E[3] + 0.05f);
    left.end = Vector2(xL, E[1] - 0.05f);
    left.centre = Vector2(xL, (E[1] + E[3]) / 2);
    left.kind = 4;
    processor.labelLimits = {xL, yT, E[2], E[3]};

    // Slab kind 1 has a letter from the first set on; other kinds leave the first set without one.
    // The counter is reset before the second group, so both groups begin with the same code.
    const int32_t start = run.slabKind == 1 ? 0 : -1;
    run.counter = start;
    labelBarGroup(run, 0, rxBars, false);
    run.counter = start;
    labelBarGroup(run, 1, rzBars, false);
    // The reinforcing bars, labelled in the band of the sheet's orientation.
    run.counter = -1;
    // The counter is not reset between these six calls: letters run on from group to group, and
    // only the first set found among them goes without one.
    labelBarGroup(run, 3, cxBars, false);
    labelBarGroup(run, 4, trusses, false);
    labelBarGroup(run, 5, czBars, false);
    labelBarGroup(run, 3, ccBars, true);
    labelBarGroup(run, 6, edgeStiffenerBars, true);
    labelBarGroup(run, 7, regionBars, true);

    // Truss bars, labelled at their top chords.
    if (trusses && (run.slabKind != 1 || (options && options->drawWalkingRebar))) {
        std::vector<std::shared_ptr<walkingReinforcement>> live;
        for (auto& truss : trusses->copyWalkingList())
            if (truss && !truss->removed)
                live.push_back(std::move(truss));
        const Matrix4 matrix = view * barGroupWorldMatrix(*trusses);
        const std::string base = run.slabKind == 1 ? std::string("钢管桁架") : settings->trussName();
        int32_t counter = -1;
        for (const auto& set : summarizeTrussBars(live)) {
            if (set.empty())
                continue;
            // The first set gets the bare name and later ones a number: old is -1, 0, 1 while the
            // counter becomes 0, 1, 2, giving base, base-1, base-2.
            const int32_t old = counter++;
            BarLabelRecord record;
            record.kind = 8;
            for (const auto& truss : live)
                if (truss.get() == set.front().first)
                    record.truss = truss;
            record.lineIndex = set.front().second;
            record.count = int32_t(set.size());
            record.text = old >= 0 ? base + "-" + std::to_string(counter) : base;
            for (const auto& [truss, index] : set) {
                // The chord of a copy of the sheet's own: the model's truss is not brought up to date here.
                walkingReinforcement copy;
                {
                    // The lock is held for the copy alone; the chord is then worked out on the
                    // copy without blocking the truss.
                    std::lock_guard lock(truss->mutex);
                    copy.copyFrom(*truss);
                }
                const auto& chord = copy.getChordShape()[0];
                if (!chord)
                    continue;
                const SingleLine line = barLabelLine(
                    index >= 0 && size_t(index) < chord->shape.lines.size() ? chord->shape.lines[size_t(index)]
                                                                              : SingleLine(),
                    chord->offset, matrix);
                if (line.vertices.size() < 2)
                    continue;
                // An unrotated view puts a truss along Z in band 1 and any other in band 0; rotate
                // swaps them.
                const int band = ((!rotate) != (!truss->alongZ)) ? 1 : 0;
                placeBarLabel(run, line, record.text, band);
            }
            out.push_back(std::move(record));
        }
    }
    return out;
}

}  // namespace zel
