// Secondary bar families of a beam: erection bars continuing the bent ends of the bottom bars to
// the beam ends, additional erection (hanger) bars under every break where another beam frames
// in, and haunch bars along the inclined faces of the haunches.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/Beam2BarSteps.h"
#include "beam/beamSetting2.h"
#include "geometry/IntervalLists.h"
#include "vorn/core/Math.h"

namespace zel {

namespace {

// Replaces the bar's geometry with one polyline. Points are local to the offset, so a point's
// place in the beam is point plus offset, the same sum generateErectionBars forms when it reads
// the bottom bars.
void setPolyline(RebarData& bar, const std::vector<VORN::Vector3>& points, const VORN::Vector3& offset, float radius)
{
    bar.clearGeometry();
    for (const VORN::Vector3& p : points)
        bar.editShape().addPoint(p);
    bar.editShape().currentLine = -1;
    bar.setOffset(offset);
    bar.assignOffset(offset);
    bar.assignRadius(radius);
    // The derived geometry is not rebuilt here; the flag leaves that to a later rebuild() call.
    bar.rebuildPending = true;
}

// Prefers baseLines and falls back to the shape's own lines; null when both are empty. The pointer
// refers into the bar, so it must not be kept across a change of the bar's lines.
const SingleLine* firstBaseLine(const RebarData& bar)
{
    if (!bar.baseLines.empty())
        return &bar.baseLines.front();
    return bar.shape.lines.empty() ? nullptr : &bar.shape.lines.front();
}

const SingleLine* lastBaseLine(const RebarData& bar)
{
    if (!bar.baseLines.empty())
        return &bar.baseLines.back();
    return bar.shape.lines.empty() ? nullptr : &bar.shape.lines.back();
}

}  // namespace

// Writes erection bars from the given points to the beam end at endX.
struct ErectionBarWriter {
    const std::vector<std::shared_ptr<RebarData>>& bars;
    float radius;
    // Kept across writeBars calls, so a second call goes on with the bar after the last one
    // written by the first.
    size_t next = 0;

    void writeBars(const std::vector<VORN::Vector3>& points, float endX)
    {
        for (const VORN::Vector3& p : points) {
            // With fewer bars than points the remaining points are dropped and no bar is read past
            // the end.
            if (next >= bars.size())
                return;
            // The smaller x goes first, so bars at both beam ends run in the direction of growing
            // x. The height and side position go into the offset and the local points stay on the
            // x axis.
            setPolyline(*bars[next++], {{std::min(p.x, endX), 0, 0}, {std::max(p.x, endX), 0, 0}},
                        VORN::Vector3(0, p.y, p.z), radius);
        }
    }
};

// Merely notes that a bar was edited; the rebuilding waits for checkBentBars, so several edits in
// a row cost one pass.
void Beam2::raiseBentBarCheckFlag()
{
    bentBarCheckPending = 1;
    markRenderDataDirty();
}

void Beam2::checkBentBars()
{
    if (!bentBarCheckPending)
        return;
    bentBarCheckPending = 0;
    // An edited bar end is shown with its new shape; the erection bars that continue the bent
    // ends of the bottom bars and the dimensions over the bars' extent follow the bars as they
    // now are.
    bool anyBar = false;
    // Either group may be null. A side bar raises the two dirty flags below just as a bottom bar
    // does.
    for (RebarBatch* group : {bottomBars, sideBars}) {
        if (!group)
            continue;
        for (const auto& bar : group->copyBendRebarList()) {
            anyBar = true;
            if (bar->rebuildPending) {
                bar->rebuild();
                bar->rebuildPending = false;
            }
        }
        group->markRenderDataDirty();
    }
    // Must take effect before generateErectionBars runs in the same update, because that method
    // returns at once while its flag is clear. With no bars in either group both flags keep their
    // state.
    if (anyBar) {
        dirtyErectionBars = 1;
        dirtyDimensions = 1;
    }
}

void Beam2::generateErectionBars()
{
    if (!dirtyErectionBars)
        return;
    dirtyErectionBars = 0;
    const auto bottom = bottomBars ? bottomBars->copyBendRebarList() : std::vector<std::shared_ptr<RebarData>>{};
    if (bottom.empty()) {
        emptyBarSlot(BeamBarSlot::ErectionBars, 128);
        return;
    }
    const beamSetting2& s = *setting;
    // Row and columns to compare against, taken from the first and last bar in list order; bottom
    // is known to be non-empty here.
    const float y1 = bottom.front()->offset.y, zFirst = bottom.front()->offset.z, zLast = bottom.back()->offset.z;
    const float overlap = s.mErection_DuplicateLen, re = s.mRebarRaduis_Erection;
    std::vector<VORN::Vector3> starts, ends;
    for (const auto& bar : bottom) {
        // Takes bars in the first bar's row or in the column of the first or last bar. With (y, z)
        // offsets (0.04, -0.1), (0.04, 0), (0.04, 0.1), (0.07, 0), (0.07, 0.1) the fourth is
        // passed over: its y differs from 0.04 and its z is neither -0.1 nor 0.1.
        const bool used = std::fabs(bar->offset.y - y1) <= 0.001f || std::fabs(bar->offset.z - zFirst) <= 0.001f ||
                          std::fabs(bar->offset.z - zLast) <= 0.001f;
        if (!used)
            continue;
        const SingleLine* first = firstBaseLine(*bar);
        // Three vertices are needed because index 2 is read below. The test above zero keeps out
        // unbent ends even when the configured minimum is zero, and the 0.0001 slack admits a bend
        // that equals the minimum but for rounding.
        if (first && first->vertices.size() >= 3 && bar->startBend.length() > 0 &&
            bar->startBend.length() >= s.mMinCreateErection_Distance - 0.0001f) {
            const VORN::Vector3 t = first->vertices[2].position() + bar->offset;
            const VORN::Vector3 sPoint = first->vertices[1].position() + bar->offset;
            // Default position: the erection bar reaches past the third vertex by the overlap
            // length, away from the beam end it runs to.
            float x = t.x + overlap;
            // Tangent mode ends the bar where the edge of its end face touches the surface of the
            // inclined leg. That edge is re off the axis, hence the cosA * re term. For a leg at
            // 45 degrees, re 0.006 and bar radius 0.01, the shift is (0.0042 + 0.01) / 0.7071,
            // about 0.0201.
            if (s.mMakeErecTangent) {
                VORN::Vector3 d = sPoint - t;
                d.normalise();
                const float cosA = -d.x, sinA = d.crossProduct(VORN::Vector3(-1, 0, 0)).length();
                // A leg almost parallel to the x axis would divide by nearly zero, so it keeps the
                // overlap position.
                if (sinA > 1e-6f)
                    x = t.x - (cosA * re + bar->radius) / sinA;
            }
            starts.emplace_back(x, t.y, t.z);
        }
        // Mirror image of the start: vertices are counted from the back and the signs along x are
        // reversed. One bottom bar can contribute at both ends.
        const SingleLine* last = lastBaseLine(*bar);
        if (last && last->vertices.size() >= 3 && bar->endBend.length() > 0 &&
            bar->endBend.length() >= s.mMinCreateErection_Distance - 0.0001f) {
            const size_t n = last->vertices.size();
            const VORN::Vector3 t = last->vertices[n - 3].position() + bar->offset;
            const VORN::Vector3 sPoint = last->vertices[n - 2].position() + bar->offset;
            float x = t.x - overlap;
            if (s.mMakeErecTangent) {
                VORN::Vector3 d = sPoint - t;
                d.normalise();
                const float cosA = d.x, sinA = d.crossProduct(VORN::Vector3(1, 0, 0)).length();
                if (sinA > 1e-6f)
                    x = t.x + (cosA * re + bar->radius) / sinA;
            }
            ends.emplace_back(x, t.y, t.z);
        }
    }
    // The count must be set before the live bars are fetched, since the writer fills existing bars
    // and creates none.
    setBarCount(BeamBarSlot::ErectionBars, int(starts.size() + ends.size()), 128);
    const auto bars = liveBarsOfKind(erectionBars, 128);
    ErectionBarWriter writer{bars, re};
    const float c = s.mProtection_Layer_Thickness;
    // Starts are written before ends, matching the summed count. Bars stop one cover short of the
    // beam: for length 6 and cover 0.025 they reach x = -2.975 and x = 2.975.
    writer.writeBars(starts, c - length / 2);
    writer.writeBars(ends, length / 2 - c);
}

void Beam2::generateAdditionalErectionBars()
{
    if (!dirtyAdditionalErectionBars)
        return;
    dirtyAdditionalErectionBars = 0;
    // The dirty flag is already cleared, so after this exit the slot stays empty until something
    // raises the flag again.
    if (!isPrecast() || !findDrawingSetting()) {
        emptyBarSlot(BeamBarSlot::AdditionalErectionBars, RebarKind::Beam);
        return;
    }
    const beamSetting2& s = *setting;
    const float hp = precastHeight, h = resolveAutoDrawingValue();
    // Breaks are stored as centre and width; here they become ranges, for example x 1 and width
    // 0.4 give 0.8 to 1.2.
    IntervalList derived, user;
    for (const BeamBreak& b : derivedBreaks)
        derived.push_back({b.x - b.width / 2, b.x + b.width / 2});
    for (const BeamBreak& b : breaks)
        user.push_back({b.x - b.width / 2, b.x + b.width / 2});
    auto byMin = [](const Interval& a, const Interval& b) { return a.min < b.min; };
    std::sort(derived.begin(), derived.end(), byMin);
    std::sort(user.begin(), user.end(), byMin);
    const IntervalList merged = unionIntervalLists(derived, mergeIntervals(user, 0.0f), 0.0f);
    struct Record {
        float x, level, width, total;
    };
    std::vector<Record> records;
    // The level starts at the full precast height and is then lowered with std::min, so the
    // deepest break within a merged range decides.
    for (const Interval& i : merged)
        records.push_back({(i.min + i.max) / 2, hp, i.max - i.min, 0});
    // A configured angle of 0 counts as automatic: 60 degrees for a height above 0.8001, otherwise
    // 45. The extra 0.0001 keeps a height of 0.8 on the 45 degree side despite rounding.
    float angle = s.mRebarAngle_AdditionalErection;
    if (s.mAutoAdditionalErectionAngle || angle == 0)
        angle = h > 0.8001f ? VORN::Math::PI / 3 : VORN::Math::PI / 4;
    const float t = std::tan(angle);
    // Limit up to which a break counts as reaching the bottom. With mThrough the value 10 brings
    // down to level 0 every break no deeper than g + 10.
    const float threshold = s.mThrough ? 10.0f : 0.05f;
    const float g = s.mExpandDistanceAtBrakePoint_bottom;
    auto lower = [&](const BeamBreak& b, bool userBreak) {
        float l = b.depth;
        // This setting replaces the user break's own depth; derived breaks keep theirs.
        if (userBreak && s.NotThrough)
            l = hp - s.EditBoxLapHeight;
        // With g 0.05 and threshold 0.05, a value of 0.1 becomes level 0 while 0.3 becomes 0.25.
        l = g + threshold + 0.0001f >= l ? 0.0f : l - g;
        // Takes the first record whose right end reaches the break, which relies on records
        // ascending in x. The next test rejects a break that lies in the gap before that record.
        auto found = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.x + r.width / 2 >= b.x; });
        if (found != records.end() && b.x > found->x - found->width / 2)
            found->level = std::min(found->level, l);
    };
    for (const BeamBreak& b : derivedBreaks)
        lower(b, false);
    for (const BeamBreak& b : breaks)
        lower(b, true);
    const float ra = s.mRebarRaduis_AdditionalErection;
    const float f = s.mAutoAdditionalErectionHorLength ? 40 * ra : s.mRebarHoriLen_AdditionalErection;
    const float tb = s.mRebarHoriLen_AdditionalErection_bottom, m = hp + s.mRebarMagr_AdditionalErection_top;
    // Height of the bottom run. Level 0 is a marker for the through case and uses its own margin
    // instead of a subtraction.
    auto depth = [&](const Record& r) {
        return r.level > 0 ? r.level - s.mRebarMagr_AdditionalErection_bottom1 : s.mRebarMagr_AdditionalErection_bottom2;
    };
    // Full length in x: twice the sloped run, bottom extension and top run, plus the break width.
    // With m 0.5, depth 0.1, t 1, tb 0.05, f 0.32 and width 0.3 this is 2 * 0.77 + 0.3 = 1.84.
    auto total = [&](const Record& r) { return ((m - depth(r)) / t + tb + f) * 2 + r.width; };
    std::vector<Record> groups;
    for (Record r : records) {
        r.total = total(r);
        // A new group begins if the gap to the previous bar exceeds 0.05 or each break is to have
        // its own bars. Two breaks of total 1.84 centred at 0 and 1.8 overlap, since the first
        // ends at 0.92 and the second begins at 0.88, so they join.
        if (groups.empty() || s.mErectionOnEachBreak || r.x - r.total / 2 - 0.05f > groups.back().x + groups.back().total / 2) {
            groups.push_back(r);
            continue;
        }
        Record& last = groups.back();
        const float start = last.x - last.width / 2, end = r.x + r.width / 2;
        last.x = (start + end) / 2;
        last.width = end - start;
        last.level = std::min(last.level, r.level);
        // The joined width and level change the length, and the next record is compared with this
        // new end.
        last.total = total(last);
    }
    const int n = boundedCount(s.mAdditionalErection_count);
    setBarCount(BeamBarSlot::AdditionalErectionBars, n * int(groups.size()), RebarKind::Beam);
    const auto bars = liveBarsOfKind(additionalErectionBars, RebarKind::Beam);
    const float j = resolveWidth() / 2 - s.mRebarMagr_AdditionalErection_left;
    size_t next = 0;
    for (const Record& r : groups) {
        // Taking f and ii from hh leaves (m - d) / t for the slope, which gives the legs the
        // chosen angle. For the 1.84 example the x values are -0.92, -0.6, -0.2, 0.2, 0.6, 0.92
        // and the legs rise 0.4.
        const float d = depth(r), hh = r.total / 2, ii = r.width / 2 + tb;
        const std::vector<VORN::Vector3> points = {{-hh, m - d, 0}, {-(hh - f), m - d, 0}, {-ii, 0, 0},
                                                   {ii, 0, 0},      {hh - f, m - d, 0},    {hh, m - d, 0}};
        for (int k = 0; k < n && next < bars.size(); ++k, ++next) {
            // One bar sits on the centre line, which also avoids dividing by n - 1 = 0. Three bars
            // with j 0.1 lie at -0.1, 0 and 0.1.
            const float z = n == 1 ? 0.0f : -j + 2 * j * float(k) / float(n - 1);
            setPolyline(*bars[next], points, VORN::Vector3(r.x, d, z), ra);
        }
    }
}

// Writes the haunch bars of one haunch block.
struct HaunchBarWriter {
    // Both references must outlive the writer; next runs on over the blocks, so blocks share one
    // list of bars.
    Beam2& beam;
    const std::vector<std::shared_ptr<RebarData>>& bars;
    size_t next = 0;

    void writeHaunchBars(std::vector<VORN::Vector2> outline, int index, float radius, float spacing, float extension,
                         int32_t endType, float endLength, bool isLeft, float q)
    {
        if (outline.size() < 2)
            return;
        const beamSetting2& s = *beam.setting;
        const float w = beam.width, c = s.mProtection_Layer_Thickness;
        // Anchorage length is a factor times the bar diameter, hence 2 * radius appears both as
        // argument and multiplier.
        const float la = float(RebarData::anchorageLengthFactor(s.mConcrete_Intensity, beam.resolveRebarIntensity_Bottom(),
                                                                s.mAnti_Earthquake_Level, 2 * radius)) *
                         2 * radius;
        VORN::Vector2 sp = outline[0], ep = outline[1];
        // Right blocks are computed with the ends exchanged and their points turned back further
        // down, so one calculation serves both sides.
        if (!isLeft)
            std::swap(sp, ep);
        // Blocks three apart share a face: 0 and 1 are side faces, where the outline's second
        // coordinate is z, and 2 is the underside, where it is y.
        const int i = index % 3;
        float outer, inner;
        VORN::Vector3 direction;
        float lo, hi;
        if (i == 0) {
            outer = w / 2 - q, inner = -outer, direction = VORN::Vector3(0, 0, 1);
            // lo and hi must match the range generateHaunchBars used for counting, otherwise the
            // bars and the reserved count drift apart.
            lo = q, hi = beam.precastHeight - (radius + c);
        } else if (i == 1) {
            outer = q - w / 2, inner = -outer, direction = VORN::Vector3(0, 0, -1);
            lo = q, hi = beam.precastHeight - (radius + c);
        } else {
            outer = inner = q, direction = VORN::Vector3(0, 1, 0);
            lo = q - w / 2, hi = w / 2 - q;
        }
        auto pointAt = [&](float value) {
            // A line of constant second coordinate has no unique crossing and would divide by
            // zero; its start point stands in.
            if (std::fabs(ep.y - sp.y) < 1e-9f)
                return sp;
            const float t = (value - sp.y) / (ep.y - sp.y);
            return VORN::Vector2(sp.x + t * (ep.x - sp.x), value);
        };
        const VORN::Vector2 a = pointAt(inner);
        VORN::Vector2 b = pointAt(outer);
        VORN::Vector2 u(b.x - a.x, b.y - a.y);
        const float v = std::sqrt(u.x * u.x + u.y * u.y);
        if (v > 1e-9f)
            u = VORN::Vector2(u.x / v, u.y / v);
        const float wa = std::sqrt((a.x - sp.x) * (a.x - sp.x) + (a.y - sp.y) * (a.y - sp.y));
        float rest = la;
        if (rest > v - wa) {
            rest -= v - wa;
        } else {
            b = VORN::Vector2(a.x + u.x * rest, a.y + u.y * rest);
            rest = 0;
        }
        std::vector<VORN::Vector2> points{{sp.x - u.x * extension, sp.y - u.y * extension}, b};
        // Any length left over is laid level in x from b, towards +x for a left block and -x for a
        // right one.
        if (rest > 0)
            points.emplace_back(b.x + (isLeft ? rest : -rest), b.y);
        // Puts the extended end last for right blocks, which is why the end property below is
        // taken at index 1 for them and at index 0 for left ones.
        if (!isLeft)
            std::reverse(points.begin(), points.end());
        for (float p : distributeBarPositions(lo, hi, spacing, 0, 0.0f)) {
            if (next >= bars.size())
                return;
            RebarData& bar = *bars[next++];
            bar.clearGeometry();
            bar.assignRadius(radius);
            for (const VORN::Vector2& pt : points)
                bar.editShape().addPoint(i < 2 ? VORN::Vector3(pt.x, p, pt.y) : VORN::Vector3(pt.x, pt.y, p));
            bar.editShape().currentLine = -1;
            RebarData::EndPointProperty end = bar.endPoints[isLeft ? 0 : 1];
            // The owner is marked dirty just for a real change of the end; the tolerances keep
            // rounding from counting as one.
            if (end.type != endType || (end.hookDirection - direction).length() > 0.001f ||
                std::fabs(end.hookLength - endLength) > 1.1920929e-7f) {
                end.type = endType;
                end.hookDirection = direction;
                end.hookLength = endLength;
                bar.setEndPointProperty(isLeft, end);
                bar.markOwnerDirty();
            }
            bar.rebuildPending = true;
        }
    }
};

void Beam2::generateHaunchBars()
{
    if (!dirtyHaunchBars)
        return;
    dirtyHaunchBars = 0;
    if (!isPrecast() || !findDrawingSetting()) {
        emptyBarSlot(BeamBarSlot::HaunchBars, RebarKind::Beam);
        return;
    }
    const beamSetting2& s = *setting;
    const float rh = resolveRebarRadius_Hoop(), c = s.mProtection_Layer_Thickness;
    // Bars are laid in two passes, because the total must be known before bars can be fetched. A
    // job keeps what the first pass worked out for the second.
    struct Job {
        std::vector<VORN::Vector2> outline;
        int block;
        float radius, q;
    };
    std::vector<Job> jobs;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        for (int block : {i, i + 3}) {
            const float extension = block < 3 ? s.mExtension_Into_Support_Length : s.mExtension_Into_Support_Length_right;
            std::vector<VORN::Vector2> outline = haunchLine(block, extension, 0.0f);
            // A skipped block adds neither to the count nor to the jobs, which keeps the two in
            // step.
            if (outline.size() < 2 || !usableSpacing(*this, s.haunches[size_t(block)].mAxillData_rbspace, "加腋钢筋"))
                continue;
            // Depth of the bar axis inside the face: cover, hoop diameter and the bar's own
            // radius. Radii 0.004 and 0.008 with cover 0.025 give 0.041.
            const float rk = haunchBarRadius(block), q = 2 * rh + c + rk;
            const float lo = i < 2 ? q : q - width / 2, hi = i < 2 ? precastHeight - (rk + c) : width / 2 - q;
            count += int(distributeBarPositions(lo, hi, s.haunches[size_t(block)].mAxillData_rbspace, 0, 0.0f).size());
            // The face moved inwards by q, re-evaluated at its former end x values.
            const VORN::Vector2 a = outline[0], b = outline[1];
            VORN::Vector2 d(b.x - a.x, b.y - a.y);
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            if (len > 1e-9f) {
                // Unit normal of the face line, turned round for faces 0 and 2 so that the shift
                // goes the intended way for their orientation.
                VORN::Vector2 n(d.y / len, -d.x / len);
                if (i == 0 || i == 2)
                    n = VORN::Vector2(-n.x, -n.y);
                const VORN::Vector2 a2(a.x + n.x * q, a.y + n.y * q), b2(b.x + n.x * q, b.y + n.y * q);
                auto at = [&](float x) {
                    if (std::fabs(b2.x - a2.x) < 1e-9f)
                        return VORN::Vector2(x, a2.y);
                    return VORN::Vector2(x, a2.y + (x - a2.x) / (b2.x - a2.x) * (b2.y - a2.y));
                };
                // For face 1 with the line (0, 0) to (1, 1) and q 0.041, the shifted line passes x
                // = 0 at -0.058, which is q / cos 45 degrees; x itself stays 0.
                outline[0] = at(a.x);
                outline[1] = at(b.x);
            }
            jobs.push_back({outline, block, rk, q});
        }
    setBarCount(BeamBarSlot::HaunchBars, count, RebarKind::Beam);
    const auto bars = liveBarsOfKind(haunchBars, RebarKind::Beam);
    HaunchBarWriter writer{*this, bars};
    for (const Job& job : jobs) {
        const BeamHaunchBlock& h = s.haunches[size_t(job.block)];
        // The automatic length is 30 times the bar radius, for example 0.24 for 0.008.
        const float endLength = h.mAxillData_rbAtuoExtendLength ? 30 * job.radius : h.mAxillData_rbEndPointLen;
        writer.writeHaunchBars(job.outline, job.block, job.radius, h.mAxillData_rbspace, haunchBarExtension(job.block),
                               h.mAxillData_rbExtendType, endLength, job.block < 3, job.q);
    }
}

}  // namespace zel
