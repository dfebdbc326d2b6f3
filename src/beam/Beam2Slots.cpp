// The beam's bar-group slots: each holds at most one bar group, a child of the beam, with the
// slot's layer and colours; the steps fill them through these helpers.
#include <mutex>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

namespace {

// Colours of the bar groups, as 0-255 components.
constexpr uint8_t kBeamBarColours[10][3] = {{86, 86, 86},   {199, 156, 46}, {100, 216, 155}, {107, 95, 125},
                                            {172, 64, 167}, {36, 36, 36},   {89, 105, 97},   {86, 86, 86},
                                            {87, 183, 81},  {36, 36, 36}};

// Slots not named here, the special end ones among them, share row 0. Rows 8 and 9 are not
// returned from here; they can be reached only by passing an index straight to beamBarColour.
int colourIndexOf(BeamBarSlot slot)
{
    switch (slot) {
    case BeamBarSlot::BottomBars: return 1;
    case BeamBarSlot::SideBars: return 2;
    case BeamBarSlot::Hoops: return 3;
    case BeamBarSlot::AdditionalHoops: return 4;
    case BeamBarSlot::ShroudWires: return 5;
    case BeamBarSlot::ErectionBars:
    case BeamBarSlot::AdditionalErectionBars: return 6;
    case BeamBarSlot::LiftingRings: return 7;
    default: return 0;
    }
}

}  // namespace

// An index outside 0 to 9 falls back to row 0 instead of reading past the table. Index 1 gives 199
// / 255, about 0.78, for red, and index 12 gives the same grey as index 0.
Colour3 beamBarColour(int index)
{
    const auto& c = kBeamBarColours[index < 0 || index > 9 ? 0 : index];
    return {float(c[0]) / 255.0f, float(c[1]) / 255.0f, float(c[2]) / 255.0f};
}

// Returns the slot's group, making it on first use, so callers need no null check. The colours are
// applied on each call, while the mask and layer 26 are set only at creation. With clear false the
// bars already in the group stay.
RebarBatch* Beam2::ensureBarBatch(BeamBarSlot slot, bool clear)
{
    // A reference to the slot itself: assigning to group below is what stores the new group in the
    // beam.
    RebarBatch*& group = barSlot(slot);
    if (!group) {
        auto made = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(RebarBatch::kTypeFlag));
        if (!made)
            made = makeObject<RebarBatch>();
        addChildQueryFlagsNext(made);
        group = made.get();
        group->queryMask = (group->queryMask & 0xC0000000u) | 0x4000000u;
        group->updateQueryFlags(false);
        group->setLayerIndex(26);
    }
    // Done outside the creation branch, so lifting rings get layer 27 even when their group
    // already existed.
    if (slot == BeamBarSlot::LiftingRings) {
        group->setLayerIndex(27);
        group->setOptionBits5(false);
    }
    const Colour3 colour = beamBarColour(colourIndexOf(slot));
    group->addColourFlagsAndCustomColours(0x2, colour, {0.7f * colour[0], 0.7f * colour[1], 0.7f * colour[2]});
    if (clear)
        group->clear();
    return group;
}

// Fits the slot to n bars of one kind while reusing the bar objects it has. Surplus bars and bars
// of another kind are marked removed, not erased. Given three bars of the kind, n = 5 creates two
// more and n = 2 marks the third as removed. A negative n counts as 0.
void Beam2::setBarCount(BeamBarSlot slot, int n, int32_t kind)
{
    RebarBatch* group = ensureBarBatch(slot, false);
    n = std::max(n, 0);
    int counted = 0;
    for (const auto& bar : group->copyRebarList(true)) {
        if (bar->kindFlag == kind) {
            bar->setRemoved(false, false);
            bar->rebuildPending = true;
            bar->markOwnerDirty();
            ++counted;
        } else {
            bar->setRemoved(true, false);
        }
    }
    for (; counted < n; ++counted) {
        // The factory starts a bent bar of either kind as kind 8: the new bar takes the kind
        // asked for, or the step would never find it among the bars of its kind.
        auto bar = group->createRebarData(kind);
        bar->kindFlag = kind;
        group->addExistingRebar(bar);
    }
    const auto live = group->copyRebarList(true);
    for (size_t i = size_t(n); i < live.size(); ++i)
        live[i]->setRemoved(true, false);
    group->markRenderDataDirty();
}

// When the count already matches, the bars come back as they stand, with their edits. Otherwise
// the count is corrected and all the bars are reset, the reused ones included, so the caller has
// to shape them anew.
std::vector<std::shared_ptr<RebarData>> Beam2::barsOfBatch(BeamBarSlot slot, int n, int32_t kind)
{
    if (n <= 0) {
        setBarCount(slot, 0, kind);
        return {};
    }
    RebarBatch* group = barSlot(slot);
    std::vector<std::shared_ptr<RebarData>> bars = group ? group->copyBendRebarList() : decltype(bars){};
    if (int(bars.size()) != n) {
        setBarCount(slot, n, kind);
        // The slot cannot be null here, because setBarCount goes through ensureBarBatch.
        bars = barSlot(slot)->copyBendRebarList();
        for (const auto& bar : bars)
            bar->reset(false);
    }
    return bars;
}

void Beam2::loadBarBatch(BeamBarSlot slot, Loader& l, int32_t v)
{
    // From version 335 a string precedes the group. Its value is not used, but it has to be read
    // to bring the loader to the presence flag.
    if (v >= 335) {
        std::string tag;
        l.readStringOrThrow(tag);
    }
    int32_t present = 0;
    l.readIntOrThrow(present);
    // With a zero flag the slot is left alone and no group is made. Otherwise the group is cleared
    // before it loads, so old bars do not mix with loaded ones.
    if (present && !ensureBarBatch(slot, true)->load(l, v))
        throw LoaderError();
}

void Beam2::setLongitudinalBarEnds(RebarData& bar, const RebarData::EndPointProperty& startTemplate,
                                   const RebarData::EndPointProperty& endTemplate, bool useFirstLengths, bool cutBoth,
                                   bool seatedEnds)
{
    const beamSetting2& s = *setting;
    // The beam's ends including the support lengths: length 6 with 0.1 on the left and 0.2 on the
    // right gives x0 = -3.1 and x1 = 3.2.
    const float x0 = -length * 0.5f - s.mExtension_Into_Support_Length;
    const float x1 = length * 0.5f + s.mExtension_Into_Support_Length_right;
    auto anchored = [](const RebarData::EndPointProperty& t) { return t.extension > 0 && t.type != 256; };
    auto turned = [](const VORN::Vector3& d) { return std::fabs(d.y) > 0.001f || std::fabs(d.z) > 0.001f; };
    // An end is straightened when both are to be cut, or when its template has no anchorage but
    // the bar still carries a hook direction off the beam axis from an earlier setting.
    const bool straightStart = cutBoth || (!anchored(startTemplate) && turned(bar.endPoints[0].hookDirection));
    const bool straightEnd = cutBoth || (!anchored(endTemplate) && turned(bar.endPoints[1].hookDirection));
    if (straightStart || straightEnd) {
        bar.axisStart = VORN::Vector3(x0, 0, 0);
        bar.axisEnd = VORN::Vector3(x1, 0, 0);
        bar.axisSet = true;
    }
    RebarData::EndPointProperty a = startTemplate, b = endTemplate;
    if (straightStart)
        a.hookDirection = VORN::Vector3::ZERO;
    if (straightEnd)
        b.hookDirection = VORN::Vector3::ZERO;
    // An extra end point with a non-zero extension replaces the whole template, including the hook
    // direction cleared just above.
    if (bar.extraEndPoints[0] && bar.extraEndPoints[0]->extension != 0)
        a = *bar.extraEndPoints[0];
    if (bar.extraEndPoints[1] && bar.extraEndPoints[1]->extension != 0)
        b = *bar.extraEndPoints[1];
    auto treat = [&](RebarData::EndPointProperty& t, bool atStart) {
        const float support = atStart ? s.mExtension_Into_Support_Length : s.mExtension_Into_Support_Length_right;
        if (t.type & 0x100) {
            if (seatedEnds && s.mSpaceEndPointLenghtWhenNotExtend_01) {
                // The support length cancels out against x0 or x1, so the bar stops a tenth of the
                // length inside the beam's end: for length 6 at 2.4 from the middle.
                t.extension = -(0.1f * length + support);
                t.type = 1;
            } else {
                t.extension = -s.mProtection_Layer_Thickness;
                if (!seatedEnds && (t.type & 0x800)) {
                    t.type = 2049;
                    t.plateType = 3;
                } else {
                    t.type = 1;
                }
            }
        } else {
            t.hookLength = atStart ? (useFirstLengths ? bottomBarEndLengthLeft() : sideBarEndLengthLeft())
                                   : (useFirstLengths ? bottomBarEndLengthRight() : sideBarEndLengthRight());
        }
    };
    treat(a, true);
    treat(b, false);
    // Read only after treat has settled the extensions. Positive values lengthen the bar outward,
    // negative ones shorten it: x0 = -3.1 with -0.02 starts at -3.08.
    const float xs = x0 - a.extension, xe = x1 + b.extension;
    if (bar.shape.lines.empty() || bar.shape.lines.front().vertices.size() < 2) {
        bar.editShape().lines.clear();
        SingleLine line;
        line.vertices = {SingleLine::Vertex(VORN::Vector3(xs, 0, 0)), SingleLine::Vertex(VORN::Vector3(xe, 0, 0))};
        bar.editShape().lines.push_back(line);
    } else {
        auto& v = bar.editShape().lines.front().vertices;
        if (straightStart && straightEnd) {
            v = {SingleLine::Vertex(VORN::Vector3(xs, 0, 0)), SingleLine::Vertex(VORN::Vector3(xe, 0, 0))};
        } else if (straightStart) {
            // With more than three vertices, the two after the first belong to the old bend and
            // are dropped. Otherwise the straight end would still run through them. The other end
            // mirrors this.
            if (v.size() > 3)
                v.erase(v.begin() + 1, v.begin() + 3);
            v.front() = SingleLine::Vertex(VORN::Vector3(xs, 0, 0));
            v.back().x = xe;
        } else if (straightEnd) {
            if (v.size() > 3)
                v.erase(v.end() - 3, v.end() - 1);
            v.back() = SingleLine::Vertex(VORN::Vector3(xe, 0, 0));
            v.front().x = xs;
        } else {
            // Neither end is straightened, so only x changes and the bends and heights of the bar
            // survive.
            v.front().x = xs;
            v.back().x = xe;
        }
    }
    bar.setEndPointProperty(true, a);
    bar.setEndPointProperty(false, b);
}

}  // namespace zel
