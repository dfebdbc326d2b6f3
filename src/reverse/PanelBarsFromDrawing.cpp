/*
 * Turns the bars drawn on a slab panel's sheet into panel settings. Bars arrive grouped by
 * diameter; classifyBarGroups splits the groups by how even their gaps are and returns a spacing,
 * and the regular groups it fills are what dominantBarRadius takes for a radius. Spacing and
 * radius of both directions then go through applyDrawnBarSettings into the setting.
 * assignEdgeEndTreatments works separately on the outline, matching bar ends to edges. No state is
 * kept between calls, so results travel through return values and reference parameters.
 */
#include "reverse/PanelBarsFromDrawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarData.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "slab/plateSetting.h"

namespace zel {

namespace {

// A bar without 3D points counts as lying at 0, so it still takes part in sorting and gaps. Any
// axis other than 0 selects z.
float across(const rebarData2D& bar, int32_t axis)
{
    if (bar.points3D.empty())
        return 0;
    return axis == 0 ? bar.points3D.front().x : bar.points3D.front().z;
}

}  // namespace

int32_t classifyBarGroups(const DrawnBarGroups& bars, int32_t mergeSwitch, int32_t acrossAxis, DrawnBarGroups& regular,
                          DrawnBarGroups& additional)
{
    // best outlives the group loop: counts of different groups are compared, not added, so spacing
    // comes from the single strongest gap in one group.
    int32_t best = 0, spacing = 0;
    for (const auto& [key, group] : bars) {
        std::vector<rebarData2D*> sorted = group;
        std::stable_sort(sorted.begin(), sorted.end(), [acrossAxis](const rebarData2D* a, const rebarData2D* b) {
            return across(*a, acrossAxis) < across(*b, acrossAxis);
        });
        std::map<int32_t, int32_t> histogram;
        // Rounding to whole millimetres puts nearly equal gaps into one bin: 0.1996 m and 0.2004 m
        // both count as 200. A group of one bar leaves the histogram empty.
        for (size_t i = 1; i < sorted.size(); ++i)
            ++histogram[int32_t(std::lround((across(*sorted[i], acrossAxis) - across(*sorted[i - 1], acrossAxis)) * 1000.0))];
        if (mergeSwitch == 0) {
            // A gap of 300..400 mm is a missing bar of half that spacing.
            for (auto& [G, count] : histogram) {
                if (G < 300 || G > 400 || G % 2 != 0)
                    continue;
                auto half = histogram.find(G / 2);
                if (half == histogram.end())
                    continue;
                // One wide gap stands for two half gaps. With bars at 0, 0.2, 0.4, 0.8 and 1.0 m
                // the bins are 200: 3 and 400: 1, which become 200: 5 and 400: 0. Halves lie in
                // 150..200, outside the merged range, so no count is passed on twice.
                half->second += 2 * count;
                count = 0;
            }
        }
        int32_t good = 0, bad = 0;
        for (const auto& [g, n] : histogram) {
            // Bins reach zero through the merge above; they score as good, so an explained wide
            // gap escapes the penalty for gaps over 300.
            if (n == 0) {
                good += 50;
                continue;
            }
            if (g >= 80 && g <= 400 && n >= 3)
                good += 50;
            if (g >= 10 && g <= 79) {
                bad += 20;
                if (n >= 2)
                    bad += 80;
            }
            if (g > 300)
                bad += 50;
        }
        // A tie stays regular. A single bar scores 0 to 0, and three gaps of 350 score 50 to 50.
        if (good < bad) {
            additional.emplace(key, sorted);
            continue;
        }
        regular[key] = sorted;
        for (const auto& [g, n] : histogram)
            if (n > best) {
                best = n;
                spacing = g;
            }
    }
    // Keys ascend, so the last entry is the thickest diameter. Entries the caller already had in
    // regular count towards the two.
    while (regular.size() > 2) {
        auto last = std::prev(regular.end());
        additional.emplace(last->first, std::move(last->second));
        regular.erase(last);
    }
    return spacing;
}

float dominantBarRadius(const DrawnBarGroups& regular)
{
    size_t most = 0;
    float radius = 0;
    for (const auto& [key, group] : regular)
        if (group.size() > most) {
            most = group.size();
            // The key is a diameter in millimetres; halving and converting to metres gives 0.0005,
            // so key 8 yields 0.004.
            radius = float(key) * 0.0005f;
        }
    return radius;
}

void applyDrawnBarSettings(plateSetting& setting, int32_t spacingX, int32_t spacingZ, float radiusX, float radiusZ,
                           bool panelTurned)
{
    // Spacing and radius must be exchanged together, or a direction would get the other one's
    // diameter.
    if (panelTurned) {
        std::swap(spacingX, spacingZ);
        std::swap(radiusX, radiusZ);
    }
    setting.setBottomBarSpacingX(float(spacingX) * 0.001f);
    setting.setBottomBarSpacingZ(float(spacingZ) * 0.001f);
    setting.setBottomBarDiameterX(2 * radiusX);
    setting.setBottomBarDiameterZ(2 * radiusZ);
}

void assignEdgeEndTreatments(SingleLine& outline, const std::vector<const RebarData*>& bars)
{
    const size_t n = outline.vertices.size();
    if (n < 2)
        return;
    struct Ray {
        VORN::Vector2 origin, direction;
        const RebarData::EndPointProperty* start;
        const RebarData::EndPointProperty* end;
    };
    std::vector<Ray> rays;
    for (const RebarData* bar : bars) {
        if (!bar)
            continue;
        // The ray starts at the bar's middle, shifted by its offset, so that it can be followed
        // towards either end.
        const VORN::Vector3 m = (bar->axisStart + bar->axisEnd) * 0.5f + bar->offset;
        VORN::Vector2 u(bar->axisEnd.x - bar->axisStart.x, bar->axisEnd.z - bar->axisStart.z);
        // A bar that is vertical or has no length has no direction in plan and cannot be
        // normalised.
        if (u.length() < 1e-9f)
            continue;
        u.normalise();
        rays.push_back({VORN::Vector2(m.x, m.z), u, bar->extraEndPoints[0].get(), bar->extraEndPoints[1].get()});
    }
    for (size_t i = 0; i < n; ++i) {
        const SingleLine::Vertex& a = outline.vertices[i];
        const SingleLine::Vertex& b = outline.vertices[(i + 1) % n];
        const VORN::Vector2 p1(a.x, a.z), p2(b.x, b.z);
        std::vector<std::pair<std::pair<int32_t, float>, int32_t>> counts;
        for (const Ray& r : rays) {
            const RebarData::EndPointProperty* hit = nullptr;
            if (rayHitSegment2D(r.origin, r.direction, p1, p2, 1e-5f).kind == 1)
                hit = r.end;
            else if (rayHitSegment2D(r.origin, -r.direction, p1, p2, 1e-5f).kind == 1)
                hit = r.start;
            // Either the bar misses this edge both ways, or the end that meets it carries no extra
            // property; neither gives a vote.
            if (!hit)
                continue;
            // Values are compared with the first one of each entry, so entries do not drift: after
            // 0.100, a value of 0.1008 joins it, while 0.1015 opens a new entry.
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) {
                return c.first.first == hit->type && std::fabs(c.first.second - hit->extension) <= 0.001f;
            });
            if (it == counts.end())
                counts.push_back({{hit->type, hit->extension}, 1});
            else
                ++it->second;
        }
        if (counts.empty())
            continue;
        auto best = counts.begin();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > best->second)
                best = it;
        // The panel's bar code reads an edge's values from the vertex that ends it.
        SingleLine::Vertex& end = outline.vertices[(i + 1) % n];
        // With four vertices, edge 3 runs from vertex 3 to vertex 0 and writes into vertex 0.
        // Coordinates stay untouched, so later edges are tested against the same outline.
        end.edgeFlags = best->first.first;
        end.edgeValue = best->first.second;
    }
}

}  // namespace zel
