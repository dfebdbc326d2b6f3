// The link of a column's vertical bars to the column above: straight or cranked into the upper
// bars' sleeves, cut and replaced by added bars, with the upper sleeve enlarged or a coupler
// below the top where the lower bar is thicker. Runs on a worker thread in the object manager's
// link pass; it writes only this column's bars and the bars and sleeves of the column above.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "column/ColumnBarLayout.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Vector3;

// The working data of one link run. records and entries run in parallel, so one index means the
// same pair in both; in each, the values with 1 belong to this column's bar and those with 2 to
// the upper one. A radius of 0 means that side has no bar.
struct Column2::LinkContext {
    struct Entry {
        // Plain pointers into the upper column's bars; the context does not own them.
        AnchorPlate* sleeve = nullptr;
        RebarData* upperBar = nullptr;
        float r1 = 0, x1 = 0, z1 = 0, v = 0, r2 = 0, x2 = 0, z2 = 0;
    };
    Column2* upper = nullptr;
    std::vector<BarPairRecord> records;  // this column's frame
    std::vector<Entry> entries;          // upper positions in the upper column's frame
    std::vector<std::shared_ptr<RebarData>> added;
    size_t nextAdded = 0;
    // K is the level at which a bar ends when it does not reach into the upper column.
    float storey = 3.0f, H = 0, cover = 0.02f, K = 0;
    int32_t linkType = 1;
    int32_t steelGrade = 2;

    RebarBatch* addedGroup = nullptr;

    // The next added bar; one more is made when a refused crank asks for a bar the count did
    // not foresee.
    RebarData* takeAdded();
};

namespace {

float storeyOf(Column2& column)
{
    if (auto* floor = dynamic_cast<FloorLayer*>(column.findFloorLayer())) return floor->storeyHeight;
    return 3.0f;
}

// Building coordinates to the column's plan frame; the column's place is read once for all the
// points of a link.
class PlanFrame {
public:
    explicit PlanFrame(Column2& column)
        : inverse_(column.getOrientation().Inverse()), position_(column.getPosition())
    {
        if (BaseObject* floor = column.findFloorLayer()) floorAt_ = floor->getPosition();
    }
    std::pair<float, float> toLocal(float x, float z) const
    {
        // The column's position is relative to its floor, so both are subtracted before the
        // rotation is undone. With the floor at x = 4 and an unrotated column at 5, building x =
        // 10 becomes 1.
        const Vector3 local = inverse_ * (Vector3(x, 0, z) - position_ - floorAt_);
        return {local.x, local.z};
    }

private:
    VORN::Quaternion inverse_;
    Vector3 position_;
    Vector3 floorAt_ = Vector3::ZERO;
};

// Reads the built shape, whereas setTopLevel edits the base lines where there are any. After such
// an edit the new top shows here only once the bar is rebuilt.
float topLevel(const RebarData& bar)
{
    if (bar.shape.lines.empty() || bar.shape.lines.back().vertices.empty()) return bar.offset.y;
    return bar.offset.y + bar.shape.lines.back().vertices.back().y;
}

void setTopLevel(RebarData& bar, float level)
{
    std::lock_guard lock(bar.mutex);
    SingleLineList& work = bar.baseLines.empty() ? bar.editShape().lines : bar.editBaseLines();
    if (work.empty() || work.back().vertices.empty()) return;
    // Vertices are relative to the bar's offset: level 3.1 with an offset of 0.1 is stored as 3.0.
    work.back().vertices.back().y = level - bar.offset.y;
    bar.rebuildPending = true;
}

// A straight added bar from `from` to `to` (column frame).
void layStraightBar(RebarData& bar, float radius, const Vector3& from, const Vector3& to)
{
    bar.setRemoved(false, false);
    bar.setRadius(radius);
    {
        std::lock_guard lock(bar.mutex);
        SingleLine line;
        // The old vertex storage is taken over before the lines are cleared, so a reused bar can
        // save an allocation.
        line.vertices = takeVertexStorage(bar.editShape().lines);
        line.vertices.reserve(2);
        bar.editBaseLines().clear();
        bar.editShape().lines.clear();
        line.addPoint(Vector3::ZERO);
        line.addPoint(to - from);
        bar.editShape().lines.push_back(std::move(line));
    }
    // From a clean offset: setOffset ignores moves under 0.1 mm, and a reused bar must end where a
    // new one would, whatever it held before.
    bar.assignOffset(Vector3::ZERO);
    bar.setOffset(from);
    bar.rebuildPending = true;
    bar.rebuild();
}

// Raises the bar's position by o while its top stays: every vertex but the first drops by o.
void raiseBarFoot(RebarData& bar, float o)
{
    {
        std::lock_guard lock(bar.mutex);
        // Each list has its own first vertex, the foot, which rises with the offset. With levels 0
        // and 3 and o = 0.05 the offset becomes 0.05 and the second vertex 2.95, so the top stays
        // at 3. A negative o lowers the foot in the same way.
        for (SingleLineList* lines : {&bar.editShape().lines, &bar.editBaseLines()}) {
            bool first = true;
            for (SingleLine& line : *lines) {
                for (SingleLine::Vertex& v : line.vertices) {
                    if (!first) v.y -= o;
                    first = false;
                }
                line.markArcsStale();
            }
        }
    }
    bar.setOffset(bar.offset + Vector3(0, o, 0));
    bar.rebuildPending = true;
}

// Exactly `count` live bars of the kind in a group that exists, in list order: surplus and other
// kinds flagged removed, removed bars of the kind revived first. Unlike Column2::ensureBarCount
// it leaves the group's display settings alone, so a worker thread may call it.
std::vector<std::shared_ptr<RebarData>> setLiveBarCount(RebarBatch& group, int count, int32_t kind)
{
    std::vector<std::shared_ptr<RebarData>> all;
    {
        // The list is copied under the group's mutex, which is then free while the bars are
        // changed.
        std::lock_guard lock(group.mutex);
        all = group.rebars;
    }
    std::vector<std::shared_ptr<RebarData>> live;
    for (const auto& bar : all) {
        if (!bar) continue;
        const bool keep = bar->kindFlag == kind && static_cast<int>(live.size()) < count;
        // Equality means the bar is in the wrong state, either removed although wanted or live
        // although surplus; other bars are left untouched.
        if (bar->removed == keep) bar->setRemoved(!keep, true);
        if (keep) live.push_back(bar);
    }
    while (static_cast<int>(live.size()) < count) {
        auto bar = group.createRebarData(kind);
        {
            std::lock_guard lock(group.mutex);
            group.editRebars().push_back(bar);
        }
        live.push_back(bar);
    }
    group.markRenderDataDirty();
    return live;
}

// Only a group that does not exist yet goes through ensureBarCount, which also handles display
// settings; an existing one takes the way that suits a worker thread.
std::vector<std::shared_ptr<RebarData>> addedBarCount(Column2& column, int count)
{
    if (column.verticalAddedBars) return setLiveBarCount(*column.verticalAddedBars, count, RebarKind::Plain);
    return column.ensureBarCount(ColumnBarSlot::VerticalAddedBars, count, RebarKind::Plain);
}

}  // namespace

RebarData* Column2::LinkContext::takeAdded()
{
    // Asking for one bar more walks the group in the same order again, so the bars already handed
    // out keep their places and nextAdded stays valid. Without a group the answer is null, which
    // callers must check.
    if (nextAdded >= added.size() && addedGroup)
        added = setLiveBarCount(*addedGroup, static_cast<int>(added.size()) + 1, RebarKind::Plain);
    return nextAdded < added.size() ? added[nextAdded++].get() : nullptr;
}

namespace {

// Height the sleeve takes off the bar below its foot.
float sleeveSetback(const AnchorPlate& sleeve) { return sleeve.getSize() - sleeve.getDimension16(); }

}  // namespace

// Undoes the plate radius that linkBarsToUpperColumn sets on an upper bar with an enlarged sleeve.
// The group is marked only if some bar really changed.
void Column2::clearSecondRadius(RebarBatch* group)
{
    if (!group) return;
    bool changed = false;
    for (const auto& bar : group->copyRebarList(true)) {
        if (bar->startPlateRadius == 0 && bar->endPlateRadius == 0) continue;
        bar->startPlateRadius = bar->endPlateRadius = 0;
        bar->rebuildPending = true;
        changed = true;
    }
    if (changed) group->markRenderDataDirty();
}

// Pairs the bars of the two columns, converts the pairs to plan coordinates, counts and makes the
// added bars, then links the three bar groups and finally serves upper bars that have nothing
// below them.
void Column2::runBarLinkTask()
{
    if (!barLinkDirty) return;
    barLinkDirty = 0;
    // An assigned upper column is taken even when it is null, which then means there is none; the
    // search runs only without an assignment.
    Column2* upper = linkUpperAssigned ? linkUpperColumn : findAdjacentColumn(false);
    const ColumnSetting2& s = *setting;
    const auto detail = findDrawingSetting();
    // Link from a clean state: the bars as step 1 leaves them, whatever an earlier link did.
    if (detail && layerColours && !s.isTopColumn()) placeVerticalBars(*detail);
    if (upper) {
        clearSecondRadius(upper->verticalCornerBars);
        clearSecondRadius(upper->verticalBSideBars);
        clearSecondRadius(upper->verticalHSideBars);
    }
    // With nothing to link, added bars from an earlier run must still go.
    if (!upper || s.isTopColumn() || s.linkTopAndBottomType() == 0 || !detail) {
        addedBarCount(*this, 0);
        return;
    }
    LinkContext context;
    context.upper = upper;
    context.records = pairStackedBars(upper, this);
    if (context.records.empty()) {
        addedBarCount(*this, 0);
        return;
    }
    context.storey = storeyOf(*this);
    context.H = columnHeight();
    context.cover = s.protectionLayerThickness();
    // The automatic length ends one cover below the storey height: a storey of 3.0 and a cover of
    // 0.02 give 2.98. Otherwise the set extension is added to the column height.
    context.K = s.autoVerticalExtendLength() ? context.storey - context.cover : context.H + s.verticalBarExtendLength();
    context.linkType = s.linkTopAndBottomType();
    context.steelGrade = detail->rebarIntensity_vertical;

    std::vector<std::shared_ptr<RebarData>> candidates;
    for (RebarBatch* group : {upper->verticalCornerBars, upper->verticalBSideBars, upper->verticalHSideBars})
        if (group)
            for (const auto& bar : group->copyBendRebarList())
                if (!bar->removed) candidates.push_back(bar);
    const ColumnSetting2& us = *upper->setting;
    const PlanFrame ownFrame(*this), upperFrame(*upper);
    context.entries.reserve(context.records.size());
    for (BarPairRecord& record : context.records) {
        LinkContext::Entry entry;
        entry.r1 = record.r1;
        entry.r2 = record.r2;
        // toLocal returns both values before either is overwritten, so the record can be converted
        // in place.
        if (record.r1 != 0) std::tie(record.x1, record.z1) = ownFrame.toLocal(record.x1, record.z1);
        if (record.r2 != 0) {
            // The order matters: the upper frame needs the building coordinates, which the next
            // line replaces by positions in this column's frame.
            std::tie(entry.x2, entry.z2) = upperFrame.toLocal(record.x2, record.z2);
            std::tie(record.x2, record.z2) = ownFrame.toLocal(record.x2, record.z2);
        }
        entry.x1 = record.x1;
        entry.z1 = record.z1;
        if (record.r2 != 0) {
            auto it = std::find_if(candidates.begin(), candidates.end(), [&](const auto& bar) {
                const float dx = bar->offset.x - entry.x2, dz = bar->offset.z - entry.z2;
                // The limit is a squared distance, so positions within 0.001 of each other count
                // as the same bar.
                return dx * dx + dz * dz < 1e-6f;
            });
            if (it != candidates.end()) {
                RebarData* bar = it->get();
                // A matched bar leaves the candidates, so no two records can claim it. Its pointer
                // is taken beforehand because erasing invalidates the iterator.
                candidates.erase(it);
                entry.upperBar = bar;
                entry.sleeve = bar->getEndAnchorPlate(true);
                // An earlier link may have enlarged this sleeve and raised the bar: undo both,
                // so that every link starts from the upper column's own bars.
                if (entry.sleeve && std::fabs(entry.sleeve->barRadius - bar->radius) > 1e-4f) {
                    // The setback is measured before and after the sleeve shrinks, and the foot
                    // goes down by the difference: from 0.20 to 0.15 it drops by 0.05.
                    const float enlarged = sleeveSetback(*entry.sleeve);
                    entry.sleeve->barRadius = bar->radius;
                    entry.sleeve->catalogueIndex = AnchorPlate::catalogueIndexFor(bar->radius, entry.sleeve->type);
                    entry.sleeve->name = us.sleeveNameFor(bar->radius);
                    entry.sleeve->updateLengths();
                    entry.sleeve->markOwnerDirty();
                    const float o = enlarged - sleeveSetback(*entry.sleeve);
                    if (o != 0) raiseBarFoot(*bar, -o);
                }
                // The height above the storey level at which a bar from below should end. A sleeve
                // value of 0.02 and an on-site height of 0.02 give 0.04, hence a top at 3.04 in a
                // storey of 3.0.
                entry.v = (entry.sleeve ? entry.sleeve->getDimension20() : bar->offset.y) + us.onsiteHeightBottom();
            }
        }
        context.entries.push_back(entry);
    }

    // Foresees the added bars: one for an upper bar without a lower one, one for a pair too far
    // apart under link type 2, and one for a crank wide enough to need an erection bar. These
    // tests must match those in the linking below; a refused crank is covered by takeAdded.
    int n = 0;
    for (size_t i = 0; i < context.entries.size(); ++i) {
        const LinkContext::Entry& e = context.entries[i];
        if (e.r1 == 0) {
            n += e.r2 != 0 ? 1 : 0;
        } else if (e.r2 != 0) {
            const BarPairRecord& r = context.records[i];
            const float dist = std::hypot(e.x1 - r.x2, e.z1 - r.z2);
            if (dist > s.maxBendDistanceLinkType2() - 1e-4f && context.linkType == 2)
                ++n;
            else if (s.createErectionBarsWhenBendTop() && dist > s.erectionBarDistance() - 1e-4f)
                ++n;
        }
    }
    context.added = addedBarCount(*this, n);
    context.addedGroup = verticalAddedBars;

    if (context.linkType == 1 || context.linkType == 2) {
        linkBarsToUpperColumn(context, verticalCornerBars);
        linkBarsToUpperColumn(context, verticalBSideBars);
        linkBarsToUpperColumn(context, verticalHSideBars);
        for (size_t i = 0; i < context.entries.size(); ++i) {
            const LinkContext::Entry& e = context.entries[i];
            // The entry's r1 is tested, not the record's: linkBarsToUpperColumn sets the record's
            // to 0 once it is used, so by now that would make linked pairs look like upper bars
            // without a partner.
            if (e.r1 != 0 || e.r2 == 0) continue;
            RebarData* bar = context.takeAdded();
            if (!bar) break;
            const BarPairRecord& r = context.records[i];
            const float a = anchorageStart(context, 2 * e.r2);
            layStraightBar(*bar, e.r2, Vector3(r.x2, a, r.z2), Vector3(r.x2, context.storey + e.v, r.z2));
        }
    }
    // Bars that were counted but not taken are flagged removed, so no stale bar shows. For other
    // link types this covers all of them.
    for (size_t i = context.nextAdded; i < context.added.size(); ++i) context.added[i]->setRemoved(true, false);
    if (verticalAddedBars) verticalAddedBars->markRenderDataDirty();
}

// The level where an added bar starts: low enough for 1.2 anchorage lengths below the storey
// level, and at least 10 diameters or 0.2 below the column top. With D = 0.02, a factor of 40, a
// storey of 3.0 and H = 2.8 the two limits are 2.04 and 2.6, so it starts at 2.04.
float Column2::anchorageStart(const LinkContext& context, float D) const
{
    const ColumnSetting2& s = *setting;
    const float F = static_cast<float>(
        RebarData::anchorageLengthFactor(s.concreteGrade(), context.steelGrade, s.seismicGrade(), D));
    return std::min(context.storey - 1.2f * D * F, context.H - std::max(10 * D, 0.2f));
}

// Takes each live bar of the group, finds its record by position and brings its top to the upper
// bar, or cuts it and lets an added bar take over. A bar without a record is left as it is, apart
// from its extra plates.
void Column2::linkBarsToUpperColumn(LinkContext& context, RebarBatch* group)
{
    if (!group) return;
    const ColumnSetting2& s = *setting;
    for (const auto& shared : group->copyBendRebarList()) {
        RebarData& bar = *shared;
        if (bar.removed) continue;
        // splitWithCoupler appends its coupler here, so a repeated link would otherwise pile them
        // up.
        bar.extraPlates.clear();
        const float M = bar.radius, x = bar.offset.x, z = bar.offset.z;
        size_t index = context.records.size();
        for (size_t i = 0; i < context.records.size(); ++i) {
            const BarPairRecord& r = context.records[i];
            // A radius of 0 also marks records already used, so a second bar at the same place
            // cannot take the same pair.
            if (r.r1 != 0 && (r.x1 - x) * (r.x1 - x) + (r.z1 - z) * (r.z1 - z) < 1e-6f) {
                index = i;
                break;
            }
        }
        if (index == context.records.size()) continue;
        BarPairRecord& record = context.records[index];
        const LinkContext::Entry& entry = context.entries[index];
        // E is the top for a bar that reaches into the upper column. Without the automatic length,
        // or without a known upper level, the bar keeps its present top.
        const float E = (s.autoVerticalExtendLength() && entry.v != 0) ? context.storey + entry.v : topLevel(bar);
        const float dist = std::hypot(record.x2 - x, record.z2 - z);
        bool cut = false;
        if (record.r2 != 0) {
            setTopLevel(bar, E);
            bar.markOwnerDirty();
            if (dist > s.maxBendDistanceLinkType2() - 1e-4f && context.linkType == 2) {
                cut = true;
            } else {
                bar.setEndTreatment(1, 0, Vector3::UNIT_Y);
                // The rebuild brings the new top into the shape before the crank is tried.
                bar.rebuild();
                const bool wantsCrank = dist > 0.001f;
                const bool cranked = wantsCrank && bar.crankEnd(Vector3(record.x2 - x, 0, record.z2 - z), false, true);
                if (wantsCrank && !cranked) {
                    // The crank was refused (offset beyond 1/12 of the bar, or no straight
                    // bar): the bar is cut and an added bar reaches into the upper bar instead.
                    linkNotes.emplace_back("柱钢筋无法弯折对位，已改为截断并增加插筋");
                    cut = true;
                } else if (cranked && s.createErectionBarsWhenBendTop() && dist > s.erectionBarDistance() - 1e-4f) {
                    const auto& v = bar.shape.lines.back().vertices;
                    // The erection bar goes straight up from the third vertex from the end to one
                    // cover below the column top, so a shape with fewer vertices gets none.
                    if (v.size() >= 3) {
                        if (RebarData* erection = context.takeAdded()) {
                            const Vector3 from = v[v.size() - 3].position() + bar.offset;
                            layStraightBar(*erection, s.erectionBarRadius(), from,
                                           Vector3(from.x, context.H - context.cover, from.z));
                        }
                    }
                }
            }
        }
        if (record.r2 == 0 || cut) {
            setTopLevel(bar, context.K);
            bar.setEndTreatment(2048, 0, Vector3::UNIT_Y);
            // The added bar stands at the upper bar's position and with its radius, and reaches
            // the level E that the cut bar would have had.
            if (cut) {
                if (RebarData* addedBar = context.takeAdded()) {
                    const float a = anchorageStart(context, 2 * record.r2);
                    layStraightBar(*addedBar, record.r2, Vector3(record.x2, a, record.z2),
                                   Vector3(record.x2, E, record.z2));
                }
            }
        }
        // From here the lower bar is thicker than the upper one by more than the 0.0001 tolerance,
        // so the upper bar's own sleeve does not suit it.
        if (!cut && record.r2 != 0 && M > record.r2 + 1e-4f) {
            if (!s.useNewLink()) {
                AnchorPlate* sleeve = entry.sleeve;
                // A sleeve already large enough is left alone, so its bar is not raised a second
                // time.
                if (sleeve && sleeve->barRadius < M - 1e-4f) {
                    const float before = sleeveSetback(*sleeve);
                    sleeve->barRadius = M;
                    sleeve->catalogueIndex = AnchorPlate::catalogueIndexFor(M, sleeve->type);
                    sleeve->name = s.sleeveNameFor(M);
                    sleeve->updateLengths();
                    sleeve->markOwnerDirty();
                    if (entry.upperBar) {
                        entry.upperBar->startPlateRadius = M;
                        entry.upperBar->rebuildPending = true;
                        entry.upperBar->markOwnerDirty();
                    }
                    // A longer setback lifts the upper bar's foot, and the lower bar follows by
                    // the same amount: from 0.15 to 0.20 a top at 3.04 goes to 3.09.
                    const float o = sleeveSetback(*sleeve) - before;
                    if (o != 0) {
                        if (entry.upperBar) {
                            raiseBarFoot(*entry.upperBar, o);
                            entry.upperBar->rebuild();
                        }
                        setTopLevel(bar, topLevel(bar) + o);
                    }
                }
            } else {
                splitWithCoupler(bar, context.H - s.newLinkDistance(), record.r2, M);
            }
        }
        bar.rebuildPending = true;
        bar.markOwnerDirty();
        bar.rebuild();
        // Marks the record as used for the bars still to come; the entry keeps the original
        // radius.
        record.r1 = 0;
    }
}

// Splits the bar at level s into a lower and an upper line and sets a coupler there. A level at or
// below 0.1, or one outside the bar's first line, leaves the bar unchanged.
void Column2::splitWithCoupler(RebarData& bar, float s, float upperRadius, float lowerRadius)
{
    if (s <= 0.1f) return;
    {
        std::lock_guard lock(bar.mutex);
        SingleLineList& work = bar.baseLines.empty() ? bar.editShape().lines : bar.editBaseLines();
        if (work.empty()) return;
        SingleLine& line = work.front();
        size_t k = 0;
        while (k < line.vertices.size() && bar.offset.y + line.vertices[k].y < s) ++k;
        // k is the first vertex at or above s. At 0 the line begins there already, and at the end
        // it never gets that high; either way there is no segment to split.
        if (k == 0 || k >= line.vertices.size()) return;
        SingleLine lower;
        // The lower part takes vertex k as well and then pulls it down to s. For levels 0 and 3.04
        // and s = 2.5 the parts run from 0 to 2.5 and from 2.5 to 3.04.
        lower.vertices.assign(line.vertices.begin(), line.vertices.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        lower.vertices.back().y = s - bar.offset.y;
        lower.vertices.back().arcValue = 0;
        lower.sweepRadius = 0;
        line.vertices.erase(line.vertices.begin(), line.vertices.begin() + static_cast<std::ptrdiff_t>(k));
        line.vertices.insert(line.vertices.begin(), lower.vertices.back());
        // Only the upper part carries a sweep radius of its own, that of the thinner bar above.
        line.sweepRadius = upperRadius;
        lower.markArcsStale();
        line.markArcsStale();
        work.insert(work.begin(), std::move(lower));
    }
    auto coupler = makeAnchorPlate();
    coupler->type = 3;
    // The coupler is sized for the thicker of the two bars.
    coupler->barRadius = std::max(upperRadius, lowerRadius);
    coupler->catalogueIndex = AnchorPlate::catalogueIndexFor(coupler->barRadius, 3);
    coupler->updateLengths();
    // A quarter turn about z brings the coupler's x axis upright, along the bar.
    coupler->orientation = VORN::Quaternion(VORN::Radian(std::numbers::pi_v<float> / 2), Vector3::UNIT_Z);
    coupler->owner = bar.owner;
    // The same choice of list as for the split, because only that list is certain to have the
    // second line read next; its first vertex is the split point.
    const SingleLineList& lines = bar.baseLines.empty() ? bar.shape.lines : bar.baseLines;
    coupler->setPosition(lines[1].vertices.front().position() + bar.offset);
    if (auto self = std::dynamic_pointer_cast<RebarData>(bar.shared_from_this())) coupler->setBarLink(self);
    bar.extraPlates.push_back(coupler);
}

}  // namespace zel
