#include "reverse/PanelBarsFromDrawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "reverse/DwgDraw_SingleSubPlate.h"
#include "slab/plateSetting.h"

namespace zel {

namespace {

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
    int32_t best = 0, spacing = 0;
    for (const auto& [key, group] : bars) {
        std::vector<rebarData2D*> sorted = group;
        std::stable_sort(sorted.begin(), sorted.end(), [acrossAxis](const rebarData2D* a, const rebarData2D* b) {
            return across(*a, acrossAxis) < across(*b, acrossAxis);
        });
        std::map<int32_t, int32_t> histogram;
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
                half->second += 2 * count;
                count = 0;
            }
        }
        int32_t good = 0, bad = 0;
        for (const auto& [g, n] : histogram) {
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
            radius = float(key) * 0.0005f;
        }
    return radius;
}

void applyDrawnBarSettings(plateSetting& setting, int32_t spacingX, int32_t spacingZ, float radiusX, float radiusZ,
                           bool panelTurned)
{
    if (panelTurned) {
        std::swap(spacingX, spacingZ);
        std::swap(radiusX, radiusZ);
    }
    setting.setBottomBarSpacingX(float(spacingX) * 0.001f);
    setting.setBottomBarSpacingZ(float(spacingZ) * 0.001f);
    setting.setBottomBarDiameterX(2 * radiusX);
    setting.setBottomBarDiameterZ(2 * radiusZ);
}

}  // namespace zel
