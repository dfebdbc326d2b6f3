// Special ends of a beam: a top tongue seated on a supporting beam, with its hoops and U bars, the
// hoops and U bars at the bottom of the end, hanging U bars with cross bars, a serpentine mesh bar
// under the bottom bars, and the embedded steel plates.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/Beam2BarSteps.h"
#include "beam/beamSetting2.h"
#include "model/ConsolidatePlateBatch.h"
#include "model/ObjectFactories.h"
#include "rebar/RebarKinds.h"
#include "vorn/core/Math.h"

namespace zel {

namespace {

// An outline point in the bar's own coordinates. The arc value describes the segment arriving at
// the point: its size is the bend radius, and 0 means a straight segment.
struct Vertex {
    VORN::Vector3 p;
    float arc = 0;
};
using Outline = std::vector<Vertex>;

// A U in the x-z plane, base at x = 0, legs along +x.
Outline makeUBarOutline(float r, float v, float b)
{
    return {{{v, 0, -b / 2}, 0}, {{r, 0, -b / 2}, 0},    {{0, 0, r - b / 2}, -r},
            {{0, 0, b / 2 - r}, 0}, {{r, 0, b / 2}, -r}, {{v, 0, b / 2}, 0}};
}

// This is a rotation, not a mirroring, so the bends keep their sense and the arc values can stay
// unchanged.
Outline turnedHalfAboutY(Outline o)
{
    for (Vertex& v : o)
        v.p = VORN::Vector3(-v.p.x, v.p.y, -v.p.z);
    return o;
}

// A quarter turn about X, then about Z: legs upward, the base along the beam axis.
Outline standingUp(Outline o)
{
    // The height of the input points is dropped, so the outline must lie in the x-z plane, as
    // makeUBarOutline builds it.
    for (Vertex& v : o)
        v.p = VORN::Vector3(v.p.z, v.p.x, 0.0f);
    return o;
}

// Replaces whatever geometry the bar had, so it can be run again on a reused bar. The outline
// stays local and the offset places it. The rebuild is only marked here, whereas
// EndHoopLayout::finish runs it at once.
void shapeBar(RebarData& bar, const Outline& outline, const VORN::Vector3& offset, float radius)
{
    bar.clearGeometry();
    for (const Vertex& v : outline)
        bar.editShape().addPoint(v.p, v.arc);
    bar.editShape().currentLine = -1;
    bar.setOffset(offset);
    bar.assignOffset(offset);
    bar.assignRadius(radius);
    bar.rebuildPending = true;
}

// Relies on the group listing its lowest row first. Bars are dropped from the back while they sit
// more than 0.005 above the first: offsets 0.04, 0.04 and 0.09 leave two bars. A null or empty
// group gives an empty row.
std::vector<std::shared_ptr<RebarData>> firstRow(RebarBatch* group)
{
    std::vector<std::shared_ptr<RebarData>> row = group ? group->copyBendRebarList() : decltype(row){};
    while (row.size() > 1 && row.back()->offset.y - row.front()->offset.y > 0.005f)
        row.pop_back();
    return row;
}

void writePlate(ConsolidatePlateBatch& batch, size_t index, float length, float width, float thickness,
                const VORN::Vector3& position, const VORN::Quaternion& orientation)
{
    // Records are added until the index exists, so plates can be written in sequence into a batch
    // that was just emptied.
    while (batch.records.size() <= index)
        batch.addConsolidateData();
    ConsolidateData& plate = *batch.records[index];
    plate.removed = false;
    plate.sectionIndex = 28;
    plate.length = length;
    plate.width = width;
    plate.height = thickness;
    plate.position = position;
    plate.orientation = orientation;
    plate.markStale();
}

}  // namespace

// Sizes and places one hoop of the special end.
struct EndHoopLayout {
    float x = 0, radius = 0, defaultWidth = 0, cover = 0, endHeight = 0, topLevel = 0;
    // Borrowed: the list must be set and must outlive the layout, as scan dereferences it without
    // a check.
    const std::vector<std::shared_ptr<RebarData>>* bars = nullptr;
    // The side a hoop faces. placeBottomHoop flips it after each hoop, so the order of its calls
    // matters.
    VORN::Vector3 normal{1, 0, 0};

    struct Found {
        bool zFound = false;
        float zMin = 1e30f, zMax = -1e30f;
        bool yFound = false;
        float y = 0;
    };

    // Collects the extent of the bars that cross the plane at x, for the hoop to enclose them.
    // With top true, y is the level above the highest bar, otherwise the level below the lowest.
    // The two found flags tell the caller when to use its fallback sizes.
    Found scan(bool top) const
    {
        Found f;
        for (const auto& bar : *bars)
            for (const SingleLine& line : bar->shape.lines) {
                if (line.vertices.size() < 2)
                    continue;
                // Minimum and maximum are taken below because a line may run in either direction
                // along the beam.
                const float a = bar->offset.x + line.vertices.front().x, b = bar->offset.x + line.vertices.back().x;
                if (x < std::min(a, b) || x > std::max(a, b))
                    continue;
                const float z = line.vertices.front().z + bar->offset.z, d = 2 * bar->radius;
                f.zFound = true;
                // The hoop's centreline lies a full bar diameter plus its own radius from the
                // bar's centre, which leaves one bar radius free between them. Bars of radius
                // 0.008 at z = -0.1 and 0.1 with a hoop radius of 0.005 give limits of -0.121 and
                // 0.121, a width of 0.242.
                f.zMin = std::min(f.zMin, z - d - radius);
                f.zMax = std::max(f.zMax, z + d + radius);
                if (top) {
                    const float y = line.vertices.front().y + bar->offset.y + d + radius;
                    // The first hit sets y outright. Comparing against the initial 0 would be
                    // wrong in the lower case, where 0 would beat any positive level.
                    f.y = f.yFound ? std::max(f.y, y) : y;
                } else {
                    // All vertices of the bar count, not only the line crossing x, so a bar that
                    // dips elsewhere still lowers the hoop.
                    float lowest = 1e30f;
                    for (const SingleLine& l : bar->shape.lines)
                        for (const auto& v : l.vertices)
                            lowest = std::min(lowest, v.y);
                    const float y = lowest + bar->offset.y - d - radius;
                    f.y = f.yFound ? std::min(f.y, y) : y;
                }
                f.yFound = true;
            }
        return f;
    }

    void finish(RebarData& bar, float bottom, float top, float width)
    {
        // The hoop is centred on z = 0, so only the width of the scanned range is used, not its
        // position.
        bar.setOffset(VORN::Vector3(x, (bottom + top) / 2, 0));
        bar.assignRadius(radius);
        if (auto* hoop = dynamic_cast<RebarData_Hooping*>(&bar)) {
            // Sizes are rewritten only when they differ by more than 0.0001, so rounding noise
            // does not alter a stored hoop.
            if (std::fabs(hoop->hoopHeight - (top - bottom)) > 0.0001f)
                hoop->hoopHeight = top - bottom;
            if (std::fabs(hoop->hoopWidth - width) > 0.0001f)
                hoop->hoopWidth = width;
            hoop->innerHoops.clear();
            hoop->hoopNormal = normal;
            hoop->hoopUp = VORN::Vector3(0, -1, 0);
            hoop->hoopType = 6;
        }
        bar.rebuildPending = true;
        bar.rebuild();
    }

    // Spans from the tongue's underside to above the side bars. With a precast height of 0.6, an
    // end height of 0.3, a cover of 0.025 and a radius of 0.005, bottom is 0.33; if no side bar
    // crosses x, top falls back to 0.57 and the hoop is 0.24 high.
    void placeTongueHoop(RebarData& bar, float precastHeight)
    {
        const Found f = scan(true);
        const float width = f.zFound ? f.zMax - f.zMin : defaultWidth;
        const float top = f.yFound ? f.y : precastHeight - cover - radius;
        const float bottom = (precastHeight - endHeight) + cover + radius;
        finish(bar, bottom, top, width);
    }

    // Here the top is fixed by topLevel and the bars decide the bottom, the reverse of the tongue
    // hoop.
    void placeBottomHoop(RebarData& bar)
    {
        const Found f = scan(false);
        const float width = f.zFound ? f.zMax - f.zMin : defaultWidth;
        const float bottom = f.yFound ? f.y : cover + radius;
        finish(bar, bottom, topLevel, width);
        // The caller places left and right hoops in turn, so all left ones face +x and all right
        // ones -x.
        normal = -normal;
    }
};

// The serpentine mesh bar under the first-row bottom bars.
struct EndMeshLayout {
    // A reference, so the row must outlive the layout.
    const std::vector<std::shared_ptr<RebarData>>& bars;
    float xl = 0, xr = 0;

    // Builds a line in the y-z plane that dips under each bar and runs across at y + hm between
    // them. An empty row, or one without a usable bar, gives an empty outline.
    Outline buildMeshOutline(float rm, float hm, float& maxBarRadius) const
    {
        maxBarRadius = 0;
        for (const auto& bar : bars)
            maxBarRadius = std::max(maxBarRadius, bar->radius);
        std::vector<VORN::Vector3> points;
        float lowest = 1e30f;
        for (const auto& bar : bars) {
            // Bars with several lines get no dip, though their radius has already counted toward
            // the largest one.
            if (bar->shape.lines.size() != 1)
                continue;
            const auto& v = bar->shape.lines.front().vertices;
            for (size_t i = 0; i + 1 < v.size(); ++i) {
                const VORN::Vector3 mid = (v[i].position() + v[i + 1].position()) * 0.5f + bar->offset;
                // The first segment whose middle lies between the two ends stands for the bar,
                // which passes over hook segments beyond them.
                if (mid.x > xl && mid.x < xr) {
                    points.push_back(mid);
                    lowest = std::min(lowest, mid.y);
                    break;
                }
            }
        }
        // Only bars level with the lowest are kept. They are then sorted by z, which the outline
        // needs to run one way and which puts equal z values side by side, as std::unique
        // requires.
        std::erase_if(points, [lowest](const VORN::Vector3& p) { return p.y >= lowest + 0.00001f; });
        std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.z < b.z; });
        points.erase(std::unique(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.z == b.z; }),
                     points.end());
        Outline out;
        // The mesh bar's centreline keeps this distance from the centre of the main bar: 0.004 and
        // 0.0125 give 0.0165, so the thickest bar just touches.
        const float q = rm + maxBarRadius;
        for (size_t i = 0; i < points.size(); ++i) {
            const float y = points[i].y, z = points[i].z;
            const bool last = i + 1 == points.size();
            out.push_back({{0, y + hm, z - q}, i == 0 ? 0.0f : -q});
            out.push_back({{0, y, z - q}, 0});
            // The points at z - q and z + q are 2q apart with radius q, so this segment is a half
            // circle under the bar.
            out.push_back({{0, y, z + q}, -q});
            // The last leg rises to full height as a free end. The others stop q lower to leave
            // room for the quarter bend to the next bar.
            out.push_back({{0, last ? y + hm : y + hm - q, z + q}, 0});
            if (!last) {
                out.push_back({{0, y + hm, z + 2 * q}, -q});
                out.push_back({{0, y + hm, points[i + 1].z - q}, 0});
            }
        }
        return out;
    }
};

void Beam2::generateSpecialEnd()
{
    if (!dirtySpecialEnds)
        return;
    dirtySpecialEnds = 0;
    // The plates go before any of the returns below, so a beam that lost its special end keeps
    // none.
    if (specialEndPlates) {
        specialEndPlates->records.clear();
        specialEndPlates->markRenderDataDirty();
    }
    if (!isPrecast() || !findDrawingSetting()) {
        // A plain beam has no special ends: its groups are emptied like those of the other steps.
        for (int k = 0; k < kBeamSpecialEndSlotCount; ++k) {
            const auto slot = BeamBarSlot(int(BeamBarSlot::EndHoops) + k);
            const bool hoopSlot = slot == BeamBarSlot::EndHoops || slot == BeamBarSlot::EndBottomHoops;
            emptyBarSlot(slot, hoopSlot ? RebarKind::Hoop : RebarKind::Plain);
        }
        return;
    }
    for (RebarBatch* group : specialEndGroups)
        if (group)
            group->clear();
    const beamSetting2& s = *setting;
    if (!s.UseSpecialEnd) {
        emptyBarSlot(BeamBarSlot::EndHoops, RebarKind::Hoop);
        emptyBarSlot(BeamBarSlot::EndUBars, RebarKind::Plain);
        return;
    }
    // The bottom bars carry the mesh and set the lower hoops, so they are brought up to date
    // before their first row is read. Without a row the cleared groups stay empty.
    generateBottomBars();
    const auto row = firstRow(bottomBars);
    if (row.empty())
        return;
    const auto side = sideBars ? sideBars->copyBendRebarList() : std::vector<std::shared_ptr<RebarData>>{};
    const float xl = -(length / 2 + s.mExtension_Into_Support_Length);
    const float xr = length / 2 + s.mExtension_Into_Support_Length_right;
    const float hp = precastHeight, w = width, c = s.mProtection_Layer_Thickness, h = resolveAutoDrawingValue();
    const float rbot = resolveRebarRadius_Bottom();
    const float j = s.EditBoxEndLength, i = s.EditBoxEndHeight;

    // Tongue hoops.
    {
        const float re = s.EditBoxEndHoopRadius;
        const int n = boundedCount(s.EditBoxEndHoopNum);
        std::vector<float> xs;
        // Positions start at the tongue's tip, j beyond the beam's end, and step inward. With xl =
        // -3.1, j = 0.2, an offset of 0.03 and a span of 0.05, the left hoops stand at -3.27 and
        // -3.22. All left positions come first, then the right ones.
        for (int k = 0; k < n; ++k)
            xs.push_back(xl - j + s.EditBoxEndHoopOffset + float(k) * s.EditBoxEndHoopSpan);
        for (int k = 0; k < n; ++k)
            xs.push_back(xr + j - s.EditBoxEndHoopOffset - float(k) * s.EditBoxEndHoopSpan);
        setBarCount(BeamBarSlot::EndHoops, int(xs.size()), RebarKind::Hoop);
        const auto bars = liveBarsOfKind(barSlot(BeamBarSlot::EndHoops), RebarKind::Hoop);
        // The tongue hoops follow the side bars. topLevel is 0 because placeTongueHoop does not
        // read it.
        EndHoopLayout layout{0, re, w - 2 * re - 2 * c, c, i, 0, &side};
        for (size_t k = 0; k < xs.size() && k < bars.size(); ++k) {
            layout.x = xs[k];
            layout.normal = VORN::Vector3(1, 0, 0);
            layout.placeTongueHoop(*bars[k], hp);
        }
    }
    // Tongue U bars.
    if (const int n = boundedCount(s.EditBoxEndURebarNum); n > 0) {
        const float ru = s.EditBoxEndURebarRadius, re = s.EditBoxEndHoopRadius;
        setBarCount(BeamBarSlot::EndUBars, 2 * n, RebarKind::Plain);
        const auto bars = liveBarsOfKind(barSlot(BeamBarSlot::EndUBars), RebarKind::Plain);
        // The leg length grows with the radius up to a cap: 0.008 gives 0.936, while 0.014 would
        // give 1.488 and is held at 1.4.
        const Outline u = makeUBarOutline(ru, std::min(1.4f, 92 * ru + 0.2f), w - 0.1f);
        for (int k = 0; k < n && size_t(2 * k + 1) < bars.size(); ++k) {
            // Counted up from the tongue's underside: cover, the hoop's diameter, then the bar's
            // own radius, so the lowest U bar rests on the hoops.
            const float y = hp - i + c + 2 * re + ru + float(k) * s.EditBoxEndURebarSpan;
            // Even indices hold the left bars and odd ones the right. The base is set one radius
            // inside the tip, so the bar does not stick out.
            shapeBar(*bars[size_t(2 * k)], u, VORN::Vector3(xl - j + ru, y, 0), ru);
            shapeBar(*bars[size_t(2 * k + 1)], turnedHalfAboutY(u), VORN::Vector3(xr + j - ru, y, 0), ru);
        }
    }
    // Bottom U bars.
    if (const int n = boundedCount(s.EditBoxEndBottomURebarNum); n > 0) {
        const float rb = s.EditBoxEndBottomURebarRadius;
        setBarCount(BeamBarSlot::EndBottomUBars, 2 * n, RebarKind::Plain);
        const auto bars = liveBarsOfKind(barSlot(BeamBarSlot::EndBottomUBars), RebarKind::Plain);
        const Outline u = makeUBarOutline(rb, std::min(1.4f, 92 * rb + 0.2f), w - 0.1f);
        for (int k = 0; k < n && size_t(2 * k + 1) < bars.size(); ++k) {
            // The lowest bar rests on the bottom bars: with a cover of 0.025, rbot = 0.0125 and rb
            // = 0.006, y is 0.056.
            const float y = rb + c + 2 * rbot + float(k) * s.EditBoxEndBottomURebarSpan;
            shapeBar(*bars[size_t(2 * k)], u, VORN::Vector3(xl + rb, y, 0), rb);
            shapeBar(*bars[size_t(2 * k + 1)], turnedHalfAboutY(u), VORN::Vector3(xr - rb, y, 0), rb);
        }
    }
    // Hanging U bars and cross bars.
    {
        const float rg = s.EditBoxEndUHangHangRadius, p = s.EditBoxEndUHangRebarLength, bg = s.EditBoxEndUHangRebarWidth;
        const float q = s.EditBoxEndUHangRebarDistance, v = s.EditBoxEndUHangCenterRebarLength;
        // Six bars in a fixed order: four hangers, two at each end, then the cross bars, right
        // before left.
        setBarCount(BeamBarSlot::EndUHangers, 6, RebarKind::Plain);
        const auto bars = liveBarsOfKind(barSlot(BeamBarSlot::EndUHangers), RebarKind::Plain);
        const Outline u = standingUp(makeUBarOutline(rg, p, bg));
        const float y = rg + c + 2 * rbot;
        const VORN::Vector3 at[4] = {{xl + q, y, bg / 2}, {xl + q, y, -bg / 2}, {xr - q, y, bg / 2}, {xr - q, y, -bg / 2}};
        for (size_t k = 0; k < 4 && k < bars.size(); ++k)
            shapeBar(*bars[k], u, at[k], rg);
        const Outline cross = {{{0, 0, v / 2}, 0}, {{0, 0, -v / 2}, 0}};
        const float rc = s.EditBoxEndUHangCenterRebarRadius, dc = s.EditBoxEndUHangCenterRebarDistance;
        if (bars.size() >= 6) {
            shapeBar(*bars[4], cross, VORN::Vector3(xr - q, dc, 0), rc);
            shapeBar(*bars[5], cross, VORN::Vector3(xl + q, dc, 0), rc);
        }
    }
    // Steel plates.
    {
        // The batch is made once and kept; its records were emptied at the start and are written
        // again below.
        if (!specialEndPlates) {
            std::shared_ptr<ConsolidatePlateBatch> made = makeConsolidatePlateBatch();
            addChild(made);
            made->setLayerIndex(27);
            made->queryMask = (made->queryMask & 0xC0000000u) | 0x4000000u;
            made->optionMask = 0;
            specialEndPlates = made.get();
        }
        ConsolidatePlateBatch& batch = *specialEndPlates;
        const float y0 = hp - i + s.EditBoxEndSteelRebar3Distance;
        // The clear width between the two hangers of an end: they stand bg apart and each takes up
        // one radius of it. 0.1 apart with a radius of 0.01 leaves 0.08.
        const float a = s.EditBoxEndUHangRebarWidth - 2 * s.EditBoxEndUHangHangRadius;
        const float x1 = s.EditBoxEndSteelRebar1length, y1 = s.EditBoxEndSteelRebar1Width, z1 = s.EditBoxEndSteelRebar1Thick;
        const float f = s.EditBoxEndSteelRebar2length, g = s.EditBoxEndSteelRebar2Width, t2 = s.EditBoxEndSteelRebar2Thick;
        const float l3 = s.EditBoxEndSteelRebar3length, w3 = s.EditBoxEndSteelRebar3Width, t3 = s.EditBoxEndSteelRebar3Thick;
        const VORN::Quaternion none = VORN::Quaternion::IDENTITY;
        const VORN::Quaternion quarter(VORN::Radian(VORN::Math::PI / 2), VORN::Vector3::UNIT_X);
        size_t k = 0;
        writePlate(batch, k++, x1, y1, z1, {xl - j + x1 / 2, y0 - z1, 0}, none);
        writePlate(batch, k++, x1, y1, z1, {xr + j - x1 / 2, y0 - z1, 0}, none);
        for (float zs : {+(a - t3) / 2, -(a - t3) / 2})
            writePlate(batch, k++, f, g, t2, {xl - j + l3 - f, y0 - t2, zs}, none);
        for (float zs : {+(a - t3) / 2, -(a - t3) / 2})
            writePlate(batch, k++, f, g, t2, {xr + j - l3 + f, y0 - t2, zs}, none);
        // The upright plates share one quarter turn, so their z offsets are not mirror images. For
        // a = 0.08 and t3 = 0.01 they are 0.03 and -0.04, which is symmetric when the thickness
        // runs toward +z.
        writePlate(batch, k++, l3, w3, t3, {xl - j + l3 / 2, y0 + w3 / 2, a / 2 - t3}, quarter);
        writePlate(batch, k++, l3, w3, t3, {xl - j + l3 / 2, y0 + w3 / 2, -a / 2}, quarter);
        writePlate(batch, k++, l3, w3, t3, {xr + j - l3 / 2, y0 + w3 / 2, a / 2 - t3}, quarter);
        writePlate(batch, k++, l3, w3, t3, {xr + j - l3 / 2, y0 + w3 / 2, -a / 2}, quarter);
    }
    // Mesh bars.
    if (const int n = boundedCount(s.EditBoxEndMeshNum); n > 0) {
        setBarCount(BeamBarSlot::EndBottomMesh, 2 * n, RebarKind::Plain);
        const auto bars = liveBarsOfKind(barSlot(BeamBarSlot::EndBottomMesh), RebarKind::Plain);
        float maxRadius = 0;
        // One outline serves both ends and all repeats, since only the offset along the beam
        // differs.
        const Outline mesh = EndMeshLayout{row, xl, xr}.buildMeshOutline(s.EditBoxEndMeshRadius, s.EditBoxEndMeshHeight, maxRadius);
        for (int k = 0; k < n && size_t(2 * k + 1) < bars.size(); ++k) {
            const float d = s.EditBoxEndMeshDistance + float(k) * s.EditBoxEndMeshSpan;
            shapeBar(*bars[size_t(2 * k)], mesh, VORN::Vector3(xl + d, 0, 0), s.EditBoxEndMeshRadius);
            shapeBar(*bars[size_t(2 * k + 1)], mesh, VORN::Vector3(xr - d, 0, 0), s.EditBoxEndMeshRadius);
        }
    }
    // Bottom end hoops.
    {
        const float r2 = s.EditBoxEndBottomHoopRadius, s2 = s.EditBoxEndBottomHoopSpan, o2 = s.EditBoxEndBottomHoopOffset;
        const float e = i / 2 - o2;
        // The spacing is checked before the division, and an unusable one, or a negative e, gives
        // no hoops. The cap of 1000 limits a very small spacing.
        const int n = usableSpacing(*this, s2, "端部底箍") && e >= 0 ? std::min(int(std::floor(e / s2)) + 2, 1000) : 0;
        setBarCount(BeamBarSlot::EndBottomHoops, 2 * n, RebarKind::Hoop);
        const auto bars = liveBarsOfKind(barSlot(BeamBarSlot::EndBottomHoops), RebarKind::Hoop);
        EndHoopLayout layout{0, r2, w - 2 * r2 - 2 * c, c, i, h - c - r2, &row};
        for (int k = 0; k < n && size_t(2 * k + 1) < bars.size(); ++k) {
            // The last hoop goes exactly to e, whatever the spacing leaves over.
            const float g = k == n - 1 ? e : o2 + float(k) * s2;
            layout.x = xl + g;
            layout.placeBottomHoop(*bars[size_t(2 * k)]);
            layout.x = xr - g;
            layout.placeBottomHoop(*bars[size_t(2 * k + 1)]);
        }
    }
    specialEndPlates->markRenderDataDirty();
}

}  // namespace zel
