// The wall's cast-in devices: lifting loops and anchors on the top, pierce holes across the
// thickness (rows and end columns, or the truss-wall grid), brace anchors on the front face,
// anchors beside doors and link bolts out of the two ends. Each device is one bar of its step's
// bar group; bars are reused from one regeneration to the next.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <tuple>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/LogBase.h"
#include "geometry/IntervalLists.h"
#include "geometry/MultiLine.h"
#include "model/ObjectRefresh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallDevices.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

using VORN::Vector3;

namespace {

// Copies the shared pointers while holding the group's mutex, so a caller can walk the bars
// without the lock and each bar stays alive meanwhile. The copy does not follow later changes of
// the group, which is why the generators take it after resizeBarGroup and not before.
std::vector<std::shared_ptr<RebarData>> barsOf(const RebarBatch& group)
{
    std::lock_guard lock(group.mutex);
    return group.rebars;
}

// Accepts a null group, so a step that is switched off can call it before its group was ever made.
// The bars are only flagged as removed; they stay in the group's list.
void removeAllBars(RebarBatch* group)
{
    if (!group)
        return;
    for (const auto& bar : barsOf(*group))
        if (bar)
            bar->setRemoved(true, false);
    group->markRenderDataDirty();
    queueObjectRefresh(group);
}

// Flags the bars from index first to the end and leaves the refresh to the caller, which has to
// follow up with finishDeviceGroup. An index at or past the end changes nothing.
void removeBarsFrom(RebarBatch& group, size_t first)
{
    const auto bars = barsOf(group);
    for (size_t i = first; i < bars.size(); ++i)
        if (bars[i])
            bars[i]->setRemoved(true, false);
}

void finishDeviceGroup(RebarBatch& group)
{
    group.markRenderDataDirty();
    queueObjectRefresh(&group);
}

// Writes the device's lines, radius and offset into the bar.
void fillBar(RebarData& bar, const DeviceTemplate& lines, float radius, const Vector3& offset)
{
    MultiLine shape;
    for (const DeviceLine& line : lines) {
        SingleLine single;
        for (const LineVertex& v : line.vertices)
            single.vertices.push_back(v);
        single.sweepRadius = line.radius;
        if (single.hasArcEdges())
            single.markArcsStale();
        shape.addLine(single);
    }
    bar.setRadius(radius);
    bar.setShape(shape);
    bar.rebuildPending = true;
    bar.assignOffset(offset);
}

// The arc value belongs to the edge that ends at this vertex; 0 leaves that edge straight. In the
// loop template, for example, the edge from (-B, C - B) to (B, C - B) carries -B, a half circle of
// radius B whose crown lies at height C.
LineVertex vx(float x, float y, float z, float arc = 0) { return LineVertex({x, y, z}, arc); }

// The largest count that fits a span at one device per 5 mm (at least 1); larger counts are
// capped with a hint.
// How many items fit a span at one per 5 mm, at least one. A span read from a damaged file may
// be no number or beyond any wall: the first gives one, the second at most a million.
int fittingItemCount(float span)
{
    // The negated comparison also catches a span that is not a number, which a plain span <= 0
    // would let through to the conversion below.
    if (!(span > 0.0f))
        return 1;
    // The limit of 5000 is applied before the conversion to int, because converting a float beyond
    // the int range is undefined; an infinite span ends up as 5000 too. A span of 3 gives 3 /
    // 0.005 = 600 steps, so 601 items.
    return int(std::floor(std::min(span, 5000.0f) / 0.005f)) + 1;
}

// Limits upwards only. A negative count comes back unchanged, so the callers wrap the result in
// std::max(0, ...) before they use it as a size.
int cappedCount(int count, float span, const char* what)
{
    const int fit = fittingItemCount(span);
    if (count > fit) {
        consolePrint(std::string(what) + "数量 " + std::to_string(count) + " 超出墙体可容纳数量，已限制为 " +
                         std::to_string(fit),
                     kConsoleHint);
        return fit;
    }
    return count;
}

// Positions that fit the span at one per 5 mm; a list read from a damaged file may ask for more.
std::vector<float> cappedPositions(std::vector<float> positions, float a, float b, const char* what)
{
    // The two limits may come in either order, for instance when the margins together exceed the
    // height, hence the absolute distance.
    const size_t fit = size_t(fittingItemCount(std::fabs(b - a)));
    if (positions.size() > fit) {
        consolePrint(std::string(what) + "间距过小，已按墙体可容纳数量截取", kConsoleHint);
        // Cuts from the back, so the positions at the start of the list survive.
        positions.resize(fit);
    }
    return positions;
}

}  // namespace

// ---- Lifting devices ---------------------------------------------------------------------------

const std::array<AnchorRow, 9>& liftingAnchorTable()
{
    // The row number is the anchor size stored in the ring record, so the order of the rows
    // matters: a row inserted in the middle would give existing records another anchor. The table
    // is built once, on the first call, and handed out by reference.
    static const std::array<AnchorRow, 9> rows{{
        {0.0095f, 0.005f, 0.0125f, 0.12f, 0.03f, 0.25f, 0.01f, 1.3f},
        {0.013f, 0.007f, 0.0175f, 0.17f, 0.037f, 0.35f, 0.011f, 2.5f},
        {0.018f, 0.009f, 0.0225f, 0.21f, 0.047f, 0.675f, 0.015f, 4.0f},
        {0.018f, 0.01f, 0.025f, 0.24f, 0.047f, 0.765f, 0.015f, 5.0f},
        {0.0235f, 0.012f, 0.03f, 0.3f, 0.059f, 0.945f, 0.015f, 7.5f},
        {0.0235f, 0.014f, 0.035f, 0.34f, 0.059f, 1.1f, 0.015f, 10.0f},
        {0.035f, 0.017f, 0.04f, 0.4f, 0.08f, 1.25f, 0.015f, 15.0f},
        {0.035f, 0.019f, 0.049f, 0.5f, 0.08f, 1.55f, 0.015f, 20.0f},
        {0.044f, 0.025f, 0.0675f, 0.7f, 0.107f, 2.15f, 0.023f, 32.0f},
    }};
    return rows;
}

// Returns a copy, so the caller keeps a stable record whatever happens to the library afterwards.
// The order of choice is the named record, then the first library record of the matching kind,
// then a preset built here. Hoisting type 0 asks for an anchor (ring type 3), every other value
// for a loop (ring type 1 or 2).
RingRebarProperty liftingRecordFor(const std::string& ringTypeName, int32_t hoistingType)
{
    if (auto ring = getRingRebarProperty(ringTypeName))
        return *ring;
    // A deleted or renamed ring type: the library's default record of the lifting type, read
    // only (a missing default is never created here; the built-in presets stand in).
    const bool anchor = hoistingType == 0;
    consolePrint("吊装件类型 \"" + ringTypeName + "\" 不存在，已使用默认吊装件", kConsoleHint);
    for (const auto& record : getPropertyLibrary(kPropertyRingRebar).snapshot()) {
        const auto ring = std::dynamic_pointer_cast<RingRebarProperty>(record);
        if (ring && (anchor ? ring->type == 3 : (ring->type == 1 || ring->type == 2)))
            return *ring;
    }
    RingRebarProperty fallback(anchor ? "DEFAULT_DD" : "DEFAULT_DH");
    if (anchor)
        fallback.type = 3;
    else
        fallback.setType(1);
    return fallback;
}

// Builds the lines of one device in its own frame: y = 0 is the wall's top, positive y stands out
// of it, x runs along the wall and z across its thickness. The bar radius goes out through
// barRadius, which may be null. A ring type without a branch here, or an anchor size outside the
// table, gives an empty template, and callers must cope with that.
DeviceTemplate liftingDeviceTemplate(const RingRebarProperty& ring, int32_t wallPrefabType, float thickness,
                                     float centreOffset, float cavityBarRadius, float* barRadius)
{
    const float r = ring.rebarRadius;
    // Bend radius of the loop and foot bends, 3.5 times the bar radius: a bar radius of 0.008
    // gives 0.028. It is not const because the short-hook case of type 2 makes it smaller.
    float o = 3.5f * r;
    const float a = centreOffset;
    // Field meanings: total height, exposed height, upturn length, bar radius, loop width, foot
    // spread, hook length.
    const float totalHeight = ring.heightTotal, exposed = ring.heightH1, upturn = ring.heightH3;
    const float loopWidth = ring.ringDiameterD1, footSpread = ring.widthL1, hook = ring.lengthL2;
    DeviceTemplate out;
    float radius = r;
    // For these two wall types only ring type 1 yields lines; with another ring type the template
    // stays empty, while the bar radius is still the cavity bar's.
    if (wallPrefabType == 1 || wallPrefabType == 3) {
        if (ring.type == 1) {
            // The bar lies in the plane across the thickness and peaks on the middle plane. With a
            // thickness of 0.2 and a loop width of 0.1 the legs stand at z = -0.05 and 0.05. A
            // cross bar joins them at the depth of the exposed height, shortened by s at both
            // ends.
            const float h = (thickness - loopWidth) / 2, s = cavityBarRadius, t = exposed, v = totalHeight;
            out.push_back({{vx(0, -v - s, -h), vx(0, -t - s, -h), vx(0, -s, 0), vx(0, -t - s, h), vx(0, -v - s, h)}, s});
            out.push_back({{vx(0, -t - s, -h + s), vx(0, -t - s, h - s)}, r});
        }
        radius = cavityBarRadius;
        if (wallPrefabType == 1)
            for (auto& line : out)
                line.radius = 0;
    } else if (ring.type == 1) {
        const float B = loopWidth / 2;
        // The lower limits keep the shape drawable from odd catalogue values: the half circle
        // starts at least 1 mm above the wall's top, the feet are never narrower than the loop,
        // and the bottom F lies at least 1 mm below the top. With exposed height 0.1, total height
        // 0.4 and loop width 0.06, the legs run from -0.3 to 0.07 and the crown reaches 0.1.
        const float C = std::max(exposed, B + 0.001f);
        const float D = std::max(footSpread, B);
        const float F = C - std::max(totalHeight, C + 0.001f);
        const float U = upturn;
        // Upturned feet need a spread that clears the leg by more than a bar diameter and an
        // upturn longer than the bend radius; otherwise the plain U below is used.
        if (D > 2 * r + B + 0.001f && o + 0.001f < U) {
            const float M = D - B > 2 * o + 0.001f ? o : (D - B) / 2;
            const float G = F + M;
            DeviceLine line{{vx(-D, F + U, 0), vx(-D, G, 0), vx(-B, G, 0, -M), vx(-B, C - B, 0), vx(B, C - B, 0, -B),
                             vx(B, G, 0), vx(D, G, 0, -M), vx(D, F + U, 0)},
                            r};
            // A device off the middle plane would send its feet along the wall; here the two outer
            // vertices of each foot are pulled back to the leg's x and turned across the thickness
            // instead. The sign is opposite to the offset, so the feet point back towards the
            // middle of the wall.
            if (a != 0) {
                const float z = a > 0 ? -2 * o : 2 * o;
                for (int i : {0, 1})
                    line.vertices[size_t(i)].x = -B, line.vertices[size_t(i)].z = z;
                for (int i : {6, 7})
                    line.vertices[size_t(i)].x = B, line.vertices[size_t(i)].z = z;
            }
            out.push_back(std::move(line));
        } else {
            out.push_back({{vx(-B, F, 0), vx(-B, C - B, 0), vx(B, C - B, 0, -B), vx(B, F, 0)}, r});
        }
    } else if (ring.type == 2) {
        const float u = loopWidth / 2;
        const float E = std::max(exposed, u + 0.001f);
        // The spread must at least hold the half loop and one bend. With a bar radius of 0.006 and
        // a loop width of 0.06 that is 0.021 + 0.03 + 0.001 = 0.052, however small the stored
        // spread is.
        const float F = std::max(footSpread, o + u + 0.001f);
        const float G = E - std::max(totalHeight, E + 0.001f);
        const float Du = upturn, H = hook;
        // Hooks are drawn only when the hook is longer than its bend and the upturn is more than a
        // bar diameter; otherwise the feet end straight at the bottom height G.
        if (H > o + 0.001f && Du > 2 * r + 0.001f) {
            const float Dp = G + Du;
            if (Du > 2 * o + 0.001f) {
                out.push_back({{vx(H - F, Dp, 0), vx(o - F, Dp, 0), vx(-F, Dp - o, 0, -o), vx(-F, G + o, 0),
                                vx(o - F, G, 0, -o), vx(-u - o, G, 0), vx(-u, G + o, 0, -o), vx(-u, E - u, 0),
                                vx(u, E - u, 0, -u), vx(u, G + o, 0), vx(u + o, G, 0, -o), vx(F - o, G, 0),
                                vx(F, G + o, 0, -o), vx(F, Dp - o, 0), vx(F - o, Dp, 0, -o), vx(F - H, Dp, 0)},
                               r});
            } else {
                // An upturn too short for two separate bends gets one half circle between the foot
                // at G and the hook at Dp, so its radius has to be half the upturn. With a bar
                // radius of 0.006 and an upturn of 0.03, the bend shrinks from 0.021 to 0.015. The
                // smaller value also applies to the bends between feet and legs.
                o = Du / 2;
                out.push_back({{vx(H - F, Dp, 0), vx(o - F, Dp, 0), vx(o - F, G, 0, -o), vx(-u - o, G, 0),
                                vx(-u, G + o, 0, -o), vx(-u, E - u, 0), vx(u, E - u, 0, -u), vx(u, G + o, 0),
                                vx(u + o, G, 0, -o), vx(F - o, G, 0), vx(F - o, Dp, 0, -o), vx(F - H, Dp, 0)},
                               r});
            }
        } else {
            out.push_back({{vx(-F, G, 0), vx(-u - o, G, 0), vx(-u, G + o, 0, -o), vx(-u, E - u, 0), vx(u, E - u, 0, -u),
                            vx(u, G + o, 0), vx(u + o, G, 0, -o), vx(F, G, 0)},
                           r});
        }
    } else if (ring.type == 3) {
        const auto& table = liftingAnchorTable();
        // The size comes from a catalogue record, so both ends of the range are tested before it
        // is used as an index. Outside the table the user gets a hint and no lines are built.
        if (ring.anchorSize >= 0 && ring.anchorSize < int32_t(table.size())) {
            const AnchorRow& row = table[size_t(ring.anchorSize)];
            const float rh = row.headRadius, rs = row.shaftRadius, rf = row.footRadius, la = row.length;
            const float uf = 0.3f * rf;
            DeviceLine shaft{{vx(0, -0.6f * rh, 0), vx(0, uf - la, 0)}, rs};
            // The device is placed at z = a, so a lower shaft shifted by -a ends on the wall's
            // middle plane. The slant lies between 30 % and 55 % of the length la - uf; above and
            // below it the shaft is upright.
            if (a != 0)
                shaft.vertices = {vx(0, -0.6f * rh, 0), vx(0, -0.3f * (la - uf), 0), vx(0, -0.55f * (la - uf), -a),
                                  vx(0, uf - la, -a)};
            // Read before the shaft is moved into the result, since its vertices cannot be relied
            // on afterwards. The foot needs this z to sit under the end of a bent shaft.
            const float zEnd = shaft.vertices.back().z;
            out.push_back(std::move(shaft));
            out.push_back({{vx(0, 0, 0), vx(0, -0.6f * rh, 0)}, rh});
            out.push_back({{vx(0, -la, zEnd), vx(0, uf - la, zEnd)}, rf});
            radius = rs;
        } else {
            consolePrint("吊装锚栓规格 " + std::to_string(ring.anchorSize) + " 超出规格表，未生成吊装件", kConsoleHint);
        }
    }
    if (barRadius)
        *barRadius = radius;
    return out;
}

// Spreads count positions evenly between the two margins, both ends included: start 0, span 3,
// margins of 0.5 and count 5 give 0.5, 1, 1.5, 2 and 2.5. A single item sits at the left margin,
// and a count of zero or less gives an empty list.
std::vector<float> spreadPositions(float start, float span, float marginLeft, float marginRight, int count)
{
    std::vector<float> xs;
    float x = start + marginLeft;
    const float step = count > 1 ? (span - marginLeft - marginRight) / float(count - 1) : 0.0f;
    for (int i = 0; i < count; ++i, x += step)
        xs.push_back(x);
    return xs;
}

// Puts copies of one lifting device along the top of the merged part. The template is the same for
// all of them, so it is built once and only the offset differs per bar.
void Wall_prefab3D::generateHoisting()
{
    if (!takeRegenerationFlag(1) || !mergedPart)
        return;
    const subwall_mainSetting& m = *mainSetting;
    if (!m.createHoisting) {
        removeAllBars(barGroupA);
        return;
    }
    RebarBatch* group = prepareBarGroup(barGroupA);
    if (!group)
        return;
    const float L = size.x;
    const float Ls = mergedPart->size.x, Hs = mergedPart->size.y;
    const Vector3 pm = mergedPart->getPosition();
    // The percent settings are used as fractions of the wall length: 0.2 on a wall of 4 gives a
    // margin of 0.8.
    const float mL = m.hoistingPosPercent ? L * m.hoistingMarginLeftPercent : m.hoistingMarginLeft;
    const float mR = m.hoistingPosPercent ? L * m.hoistingMarginRightPercent : m.hoistingMarginRight;
    const float a = m.setHoistingMargin ? m.hoistingMargin : 0.0f;
    const RingRebarProperty ring = liftingRecordFor(m.ringTypeName, m.wall_Hoisting_Type);
    float barRadius = ring.rebarRadius;
    const DeviceTemplate shape =
        liftingDeviceTemplate(ring, m.wallPrefabType, size.z, a, m.auxiliaryRadius, &barRadius);
    const int n = std::max(0, cappedCount(m.hoistingCount, std::max(L, Ls), "吊装件"));
    resizeBarGroup(*group, size_t(n));
    const auto bars = barsOf(*group);
    const std::vector<float> xs = spreadPositions(pm.x, Ls, mL, mR, n);
    // The offset puts the template's y = 0 at the merged part's top, raised by 0.0004. Its z is
    // the same a that shaped the template, and the two must stay equal or bent anchors and turned
    // feet would miss the middle plane.
    for (int i = 0; i < n && size_t(i) < bars.size(); ++i)
        if (bars[size_t(i)])
            fillBar(*bars[size_t(i)], shape, barRadius, {xs[size_t(i)], pm.y + Hs + 0.0004f, a});
    finishDeviceGroup(*group);
}

// ---- Pierce holes ------------------------------------------------------------------------------

namespace {

// Points on the border count as outside, so a hole lying exactly on the edge of a grown opening is
// still placed.
bool strictlyIn(const Wall_prefab3D::Rect& r, float x, float y)
{
    return r.left < x && x < r.right && r.bottom < y && y < r.top;
}

DeviceTemplate throughLine(float d) { return {{{vx(0, 0, -d), vx(0, 0, d)}, 0}}; }

// The part of the end kind in the segment at least `minLength` long.
bool segmentHoldsEndPart(const WallSegment& segment, int32_t kind, float minLength)
{
    for (const subwall_base* part : segment.parts)
        if (part && part->kind == kind && part->size.x >= minLength)
            return true;
    return false;
}

}  // namespace

// Lays out the top and bottom rows and the two end columns. The bar group is first sized for every
// candidate; place() then drops those too near an opening and fills bars without gaps, and what is
// left over at the end is removed. peIndexLists records which bar belongs to which side: 0 top, 1
// bottom, 2 left, 3 right.
void Wall_prefab3D::generatePierces()
{
    // The wall type is tested first, so on a type 3 wall this method does not ask for flag 2,
    // which generatePiercesTruss uses as well.
    if (mainSetting->wallPrefabType == 3 || !takeRegenerationFlag(2))
        return;
    // Cleared before the early returns, so the lists never keep indices of holes from an earlier
    // layout when this run places none.
    for (auto& list : peIndexLists)
        list.clear();
    if (!mergedPart)
        return;
    removeAllBars(barGroupPE);
    const subwall_mainSetting& m = *mainSetting;
    if (!m.createPierce_left && !m.createPierce_right && !m.createPierce_top && !m.createPierce_bottom)
        return;
    RebarBatch* group = prepareBarGroup(barGroupPE);
    if (!group)
        return;
    const float H = size.y, L = size.x, T = size.z;
    const float Ls = mergedPart->size.x, Hs = mergedPart->size.y;
    const Vector3 pm = mergedPart->getPosition();
    const float r = m.pierceRadius, gap = m.pierceMarginWallGap;

    const int32_t endKind = m.wallPrefabType == 2 ? subwall_base::kEndpoint : subwall_base::kFlat;
    // A column is made only where the end segment has a part reaching as far as the holes, with
    // half a millimetre of tolerance: for a gap of 0.1, a part 0.0995 long is enough.
    const bool left = m.createPierce_left && !segments.empty() &&
                      segmentHoldsEndPart(*segments.front(), endKind, gap - 0.0005f);
    const bool right = m.createPierce_right && !segments.empty() &&
                       segmentHoldsEndPart(*segments.back(), endKind, gap - 0.0005f);
    const bool top = m.createPierce_top, bottom = m.createPierce_bottom;
    generatedCount = 1;

    const float y0 = pm.y + m.pierceMarginWallBottom, y1 = pm.y + Hs - m.pierceMarginWallTop;
    const std::vector<float> ys =
        cappedPositions(distributeBarPositions(y0, y1, m.pierceMarginWallSpacing, 0, 0), y0, y1, "穿墙孔");
    std::vector<float> xs =
        cappedPositions(distributeBarPositions(gap, Ls - gap, m.pierceMarginWallSpacingY, 0, 0), gap, Ls - gap, "穿墙孔");
    // The outermost row positions give way to the end columns, depending on the settings and not
    // on whether the column could be built. Five positions with both sides on become three.
    // Starting at three guarantees that at least one is left.
    if (xs.size() >= 3) {
        if (m.createPierce_right)
            xs.pop_back();
        if (m.createPierce_left)
            xs.erase(xs.begin());
    }
    // An upper bound, as candidates may still be dropped: 4 heights on two sides and 6 columns on
    // two rows give 2 * 4 + 6 * 2 = 20 bars.
    const size_t needed = size_t(int(left) + int(right)) * ys.size() + xs.size() * size_t(int(top) + int(bottom));
    resizeBarGroup(*group, needed);
    const auto bars = barsOf(*group);

    // Two kinds of obstacle are handled differently. A hole inside a box, a free outline's extent
    // grown by 0.1, is shifted to the box's edge; a hole inside keepOut, a segment opening grown
    // by hole radius and cover, is left out.
    std::vector<Rect> boxes, keepOut;
    for (const SingleLine& outline : openingOutlines) {
        if (outline.vertices.empty())
            continue;
        float x0 = outline.vertices[0].x, x1 = x0, yb = outline.vertices[0].y, yt = yb;
        for (const LineVertex& v : outline.vertices) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            yb = std::min(yb, v.y), yt = std::max(yt, v.y);
        }
        boxes.emplace_back(x0 - 0.1f, yt + 0.1f, x1 + 0.1f, yb - 0.1f);
    }
    const float g = r + m.protection_Layer_Thickness;
    for (const auto& segment : segments)
        for (const auto& [key, o] : segment->openings)
            keepOut.emplace_back(o.x0 - g, o.top + g, o.x1 + g, o.bottom - g);

    size_t k = 0;
    const DeviceTemplate line = throughLine(T / 2 + 0.0004f);
    // Returns without advancing k when the hole is refused, so the bars in use stay a dense run
    // from 0 and the recorded indices match them.
    const auto place = [&](float x, float y, int side) {
        for (const Rect& rect : keepOut)
            if (strictlyIn(rect, x, y))
                return;
        if (k < bars.size() && bars[k])
            fillBar(*bars[k], line, r, {x, y, 0});
        peIndexLists[size_t(side)].push_back(int32_t(k));
        ++k;
    };
    for (const float x : xs) {
        bool inZone = false;
        // No row hole goes into a zone of spanListA, widened by the hole radius on both sides so
        // that the hole's rim stays out too. The end columns below are not tested against these
        // zones.
        for (const auto& [s, e] : spanListA)
            inZone = inZone || (x >= s - r && x <= e + r);
        if (inZone)
            continue;
        for (const auto& [flag, start, side] : {std::tuple{top, y1, 0}, std::tuple{bottom, y0, 1}}) {
            if (!flag)
                continue;
            float y = start;
            for (const Rect& box : boxes)
                if (box.left < x && x < box.right && box.bottom < start && start < box.top) {
                    // The hole moves towards the middle of the wall: below the box in the upper
                    // half, above it in the lower half. On a wall 3 high, a top row at 2.8 and a
                    // box from 1.9 to 3.05 put the hole at 1.9. place() still checks the shifted
                    // hole against keepOut.
                    y = start >= H / 2 ? box.bottom : box.top;
                    break;
                }
            place(x, y, side);
        }
    }
    for (const float y : ys) {
        for (const auto& [flag, start, side] :
             {std::tuple{left, pm.x + gap, 2}, std::tuple{right, pm.x + Ls - gap, 3}}) {
            if (!flag)
                continue;
            float x = start;
            for (const Rect& box : boxes)
                if (box.left < start && start < box.right && box.bottom < y && y < box.top) {
                    // The same shift sideways: a left column goes to the box's right edge, a right
                    // column to its left edge.
                    x = start < L / 2 ? box.right : box.left;
                    break;
                }
            place(x, y, side);
        }
    }
    // Refused candidates leave unused bars at the end: with 20 prepared and 17 placed, bars 17 to
    // 19 are removed.
    removeBarsFrom(*group, k);
    generatedCount += int32_t(k);
    finishDeviceGroup(*group);
}

// Fills a full grid, columns times rows, for wall type 3. No opening is looked at here and
// peIndexLists is not written.
void Wall_prefab3D::generatePiercesTruss()
{
    if (mainSetting->wallPrefabType != 3 || !takeRegenerationFlag(2) || !mergedPart)
        return;
    RebarBatch* group = prepareBarGroup(barGroupPE);
    if (!group)
        return;
    removeAllBars(group);
    const subwall_mainSetting& m = *mainSetting;
    const float L = size.x, H = size.y, T = size.z;
    // With the automatic span the two halves of the grid meet at the middle of the wall, whatever
    // span is stored.
    const float midLeft = m.cMKAutoSetMidLeftSpan ? halfLength() : m.cMKMidLeftSpan;
    std::vector<float> xs = distributeBarPositions(m.cMKDisToLR, midLeft, m.cMKSpanX, 0, 0);
    const std::vector<float> second = distributeBarPositions(midLeft, L - m.cMKDisToLR, m.cMKSpanX, 0, 0);
    // The second half starts at midLeft, where the first one ends, so its first position is
    // skipped; otherwise the shared column would be there twice.
    if (!second.empty())
        xs.insert(xs.end(), second.begin() + 1, second.end());
    // The joined list is limited once more against the whole length, since both halves contribute
    // to it.
    xs = cappedPositions(xs, 0, L, "穿墙孔");
    const float yb = m.onsiteHeight_bottom_main + m.cMKDisToBottom;
    const float yt = H - m.cMKDisToTop - m.onsiteHeight_upper_main;
    const std::vector<float> ys = cappedPositions(distributeBarPositions(yb, yt, m.cMKSpanX, 2, 0), yb, yt, "穿墙孔");
    resizeBarGroup(*group, xs.size() * ys.size());
    const auto bars = barsOf(*group);
    const DeviceTemplate line = throughLine(T / 2);
    size_t k = 0;
    for (const float x : xs)
        for (const float y : ys) {
            if (k < bars.size() && bars[k])
                fillBar(*bars[k], line, m.cMKRadius, {x, y, 0});
            ++k;
        }
    finishDeviceGroup(*group);
}

// ---- Brace anchors, door-side anchors, link bolts -------------------------------------------------

std::vector<float> braceColumns(const Wall_prefab3D& wall, const std::vector<float>& start, float clearance)
{
    std::vector<float> xs = start;
    std::vector<float> kept;
    const size_t n = wall.segments.size();
    const float c = clearance;
    for (size_t j = 0; j < xs.size(); ++j) {
        float x = xs[j];
        bool drop = false;
        for (size_t i = 0; i < n; ++i) {
            const SegmentOpening* o = wall.segments[i]->firstOpening();
            if (!o)
                continue;
            const float xl = o->x0 - c, xr = o->x1 + c;
            // The small tolerance makes a column standing on the widened edge count as outside, so
            // it stays where it is.
            if (!(xl + 0.0004f < x && x < xr - 0.0004f))
                continue;
            // With a single segment the column keeps its place even inside the opening; the other
            // branches move it or drop it.
            if (n == 1) {
            } else if (i == 0 || (std::fabs(x - xl) > std::fabs(xr - x) && i < n - 1)) {
                // With an opening from 1 to 2 and a clearance of 0.2, a column at 1.8 is nearer to
                // 2.2 than to 0.8 and goes to 2.2, provided the next column is more than 0.2 away
                // from there. A next column at 2.3 makes this one drop out, and so does having no
                // next column.
                if (j + 1 < xs.size() && std::fabs(xs[j + 1] - xr) > c)
                    x = xr;
                else
                    drop = true;
            } else {
                if (j > 0 && std::fabs(xl - xs[j - 1]) > c)
                    x = xl;
                else
                    drop = true;
            }
            break;
        }
        if (!drop)
            kept.push_back(x);
    }
    // Shifted columns can overtake their neighbours, and the thinning below relies on ascending
    // order.
    std::sort(kept.begin(), kept.end());
    // Of each run of columns within 0.1 of the run's first, the first alone stays.
    std::vector<float> out;
    // Distances are measured from the last column kept, not from the last one seen: of 1.00, 1.08
    // and 1.15 the second goes, but the third stays, being 0.15 from the first.
    float runStart = 0;
    for (const float x : kept)
        if (out.empty() || x - runStart > 0.1f) {
            out.push_back(x);
            runStart = x;
        }
    return out;
}

void Wall_prefab3D::generateBraceAnchors()
{
    if (!takeRegenerationFlag(3) || !mergedPart)
        return;
    const subwall_mainSetting& m = *mainSetting;
    if (!m.createBracePart) {
        removeAllBars(barGroupB);
        return;
    }
    RebarBatch* group = prepareBarGroup(barGroupB);
    if (!group)
        return;
    const float Ls = mergedPart->size.x;
    const Vector3 pm = mergedPart->getPosition();
    const int nx = std::max(0, cappedCount(m.bracePartCount_x, Ls, "斜撑预埋件"));
    const int ny = std::max(0, cappedCount(m.bracePartCount_y, size.y, "斜撑预埋件"));
    const std::vector<float> start = spreadPositions(pm.x, Ls, m.bracePartMargin_left, m.bracePartMargin_right, nx);
    const std::vector<float> xs = braceColumns(*this, start, m.conPartMargin_x);
    std::vector<float> ys;
    for (int i = 0; i < ny; ++i)
        ys.push_back(pm.y + m.bracePartMargin_bottom + float(i) * m.bracePartSpacing);
    // Sized from the columns that braceColumns left over, which can be fewer than nx.
    resizeBarGroup(*group, xs.size() * ys.size());
    const auto bars = barsOf(*group);
    // p lies 0.0004 in front of the front face and q is 0.02 before the anchor's inner end. For a
    // thickness of 0.2 and a depth of 0.15 the anchor runs from 0.1004 to -0.0496, with its
    // upright cross bar at z = -0.0296.
    const float p = size.z / 2 + 0.0004f, q = p - m.bracePartDepth + 0.02f;
    const DeviceTemplate shape{{{vx(0, 0, p), vx(0, 0, p - m.bracePartDepth)}, 0},
                               {{vx(0, -0.1f, q), vx(0, 0.1f, q)}, 0.004f}};
    size_t k = 0;
    for (const float x : xs)
        for (const float y : ys) {
            if (k < bars.size() && bars[k])
                fillBar(*bars[k], shape, m.bracePartRadius, {x, y, 0});
            ++k;
        }
    finishDeviceGroup(*group);
}

void Wall_prefab3D::generateDoorAnchors()
{
    if (!takeRegenerationFlag(4) || !mergedPart)
        return;
    const subwall_mainSetting& m = *mainSetting;
    if (!m.createConPart) {
        removeAllBars(barGroupC);
        return;
    }
    RebarBatch* group = prepareBarGroup(barGroupC);
    if (!group)
        return;
    const Vector3 pm = mergedPart->getPosition();
    const float y1 = pm.y + m.conPartMargin_y, y2 = y1 + m.conPartSpacing;
    std::vector<float> columns;
    for (const auto& segment : segments) {
        const SegmentOpening* o = segment->firstOpening();
        // Only openings that start no higher than the lower on-site zone are treated as doors,
        // with 0.1 mm of tolerance; windows get no anchors here.
        if (!o || !(o->bottom <= m.onsiteHeight_bottom_main + 0.0001f))
            continue;
        if (!m.createBeamWhenNoWindow || m.wallPrefabType == 2) {
            columns.push_back(o->x0 - m.conPartMargin_x);
            columns.push_back(o->x1 + m.conPartMargin_x);
        }
    }
    std::vector<float> xs;
    float runStart = 0;
    // Neighbouring doors can ask for nearly the same column, for example 2.30 and 2.36, and then
    // the first one serves both. The list is not sorted, and the right column of one door can lie
    // beyond the left column of the next, hence the absolute distance.
    for (const float x : columns)
        if (xs.empty() || std::fabs(x - runStart) > 0.1f) {
            xs.push_back(x);
            runStart = x;
        }
    resizeBarGroup(*group, xs.size() * 2);
    const auto bars = barsOf(*group);
    const float p = size.z / 2 + 0.0004f;
    const DeviceTemplate shape{{{vx(0, 0, p), vx(0, 0, p - 0.12f)}, 0}};
    size_t k = 0;
    for (const float x : xs)
        for (const float y : {y1, y2}) {
            if (k < bars.size() && bars[k])
                fillBar(*bars[k], shape, 0.01f, {x, y, 0});
            ++k;
        }
    finishDeviceGroup(*group);
}

// Draws bolts from inside the wall outwards. With length 0.3 and inside part 0.1, a bolt at the
// start runs from 0.1 to -0.2, and one at the far end is mirrored. A short, thicker piece follows
// at the outer end. The counter next is the caller's and moves on by one per height, even where no
// bar exists.
void Wall_prefab3D::placeLinkBolts(float x, const std::vector<float>& heights, float radius, float length,
                                   float inside, bool atStart, size_t& next)
{
    if (!barGroupD)
        return;
    const auto bars = barsOf(*barGroupD);
    const float sign = atStart ? 1.0f : -1.0f;
    const float e = inside, l = length;
    const DeviceTemplate shape{{{vx(sign * e, 0, 0), vx(sign * (e - l), 0, 0)}, 0},
                               {{vx(sign * (e - l), 0, 0), vx(sign * (e - l - 0.8f * radius), 0, 0)}, 1.5f * radius}};
    for (const float y : heights) {
        if (next < bars.size() && bars[next])
            fillBar(*bars[next], shape, radius, {x, y, 0});
        ++next;
    }
}

void Wall_prefab3D::generateLinkBolts()
{
    if (!takeRegenerationFlag(5))
        return;
    const subwall_mainSetting& m = *mainSetting;
    if (!m.createLinkBolt_left && !m.createLinkBolt_right) {
        removeAllBars(barGroupD);
        return;
    }
    RebarBatch* group = prepareBarGroup(barGroupD);
    if (!group)
        return;
    const float zb = m.onsiteHeight_bottom_main, zt = size.y - m.onsiteHeight_upper_main;
    // A side that is switched off leaves its list empty, so it adds nothing to the bar count and
    // its placeLinkBolts call does nothing.
    std::vector<float> hl, hr;
    if (m.createLinkBolt_left) {
        const float a = zb + m.leftLinkBolt_MarginBottom, b = zt - m.leftLinkBolt_MarginTop;
        hl = cappedPositions(distributeBarPositions(a, b, m.leftLinkBolt_Space, 0, 0), a, b, "连接螺栓");
    }
    if (m.createLinkBolt_right) {
        const float a = zb + m.rightLinkBolt_MarginBottom, b = zt - m.rightLinkBolt_MarginTop;
        hr = cappedPositions(distributeBarPositions(a, b, m.rightLinkBolt_Space, 0, 0), a, b, "连接螺栓");
    }
    resizeBarGroup(*group, hl.size() + hr.size());
    // One counter runs through both calls: after 5 bolts on the left, the right ones start at bar
    // 5. The group must already have its final size, because placeLinkBolts takes its own copy of
    // the bar list.
    size_t next = 0;
    placeLinkBolts(0, hl, m.leftLinkBolt_Radius, m.leftLinkBolt_Length, m.leftLinkBolt_InsideCon, true, next);
    placeLinkBolts(size.x, hr, m.rightLinkBolt_Radius, m.rightLinkBolt_Length, m.rightLinkBolt_InsideCon, false,
                   next);
    finishDeviceGroup(*group);
}

}  // namespace zel

namespace zel {

// Gives one value per lifting device, all of them equal, or an empty list when hoisting is off or
// the count is zero.
std::vector<float> Wall_prefab3D::getLiftingCapacities()
{
    const subwall_mainSetting& m = *mainSetting;
    if (!m.createHoisting || m.hoistingCount == 0)
        return {};
    const RingRebarProperty ring = liftingRecordFor(m.ringTypeName, m.wall_Hoisting_Type);
    if (ring.type == 3 && (ring.anchorSize < 0 || ring.anchorSize >= kAnchorSizeCount))
        consolePrint("吊装锚栓规格 " + std::to_string(ring.anchorSize) + " 超出规格表，吊装能力按 0 计", kConsoleHint);
    float capacity = ring.liftingCapacity();
    // A margin above 0.02 reduces the capacity to 70 %, so 5 becomes 3.5; at exactly 0.02 or below
    // the full value stays.
    if (m.hoistingMargin > 0.02f)
        capacity *= 0.7f;
    const int n = std::max(0, cappedCount(m.hoistingCount, std::max(size.x, 0.0f), "吊装件"));
    return std::vector<float>(size_t(n), capacity);
}

}  // namespace zel
