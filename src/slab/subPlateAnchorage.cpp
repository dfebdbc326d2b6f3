// Default end dimensions of the anchored bar ends of a slab panel.
#include <algorithm>
#include <cmath>

#include "foundation/LogBase.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

bool subPlate::fillAnchorageDefaults()
{
    const auto s = effectivePlateSetting();
    if (s->slabType != 0)
        return false;
    // Anchorage table column of the settings' concrete class.
    int32_t column = -1;
    switch (s->concreteGradeIndex) {
    case 0: column = 0; break;
    case 1: column = 2; break;
    case 2: column = 3; break;
    default: break;
    }
    const float h = s->panelThickness + s->toppingThickness - s->coverThickness;
    const auto dx = barGroupXDiameters(), dz = barGroupZDiameters();
    const float dXm = std::max(dx.first, dx.second), dZm = std::max(dz.first, dz.second);
    bool changed = false, hinted = false;
    for (RebarBatch* group : {rxBars, rzBars, cxBars, czBars, regionBars}) {
        if (!group)
            continue;
        for (const auto& bar : group->copyRebarList(false)) {
            const float r = bar->radius, d = 2 * r, y = bar->offset.y;
            for (const bool atStart : {true, false}) {
                RebarData::EndPointProperty end = bar->endPoints[atStart ? 0 : 1];
                const RebarData::EndPointProperty before = end;
                const int32_t type = end.type & 0xff;
                if (type == 8) {
                    if (end.hookParamA == 0)
                        end.hookParamA = h - (dXm + dZm) - y - r;
                    if (end.hookLength == 0) {
                        if (column < 0) {
                            if (!hinted)
                                consolePrint("混凝土等级没有对应的锚固长度，钢筋端部长度未填写", kConsoleHint);
                            hinted = true;
                        } else {
                            end.hookLength = d * anchorageFactor(s->steelGradeIndex, column, true, s->seismicClassIndex);
                        }
                    }
                } else if (type == 9) {
                    VORN::Vector3 max, min;
                    bar->shape.getBounds(max, min);
                    const float c = (max.z - min.z) > (max.x - min.x) ? dXm : dZm;
                    if (end.hookParamA == 0)
                        end.hookParamA = h - c - y + r;
                    if (end.hookParamB == 0)
                        end.hookParamB = end.extension - 0.02f;
                    end.hookLength = end.hookParamA - (s->panelThickness - y + r);
                } else {
                    continue;
                }
                if (!(end == before)) {
                    bar->setEndPointProperty(atStart, end);
                    changed = true;
                }
            }
        }
    }
    if (changed)
        regenerateRequested = 1;
    return changed;
}

}  // namespace zel
