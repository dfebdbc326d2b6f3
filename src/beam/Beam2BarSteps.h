// Helpers shared by the beam's bar steps (private to src/beam).
#pragma once

#include <memory>
#include <vector>

#include "beam/Beam2.h"
#include "foundation/LogBase.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

// The live bars of one kind in list order.
inline std::vector<std::shared_ptr<RebarData>> liveBarsOfKind(const RebarBatch* group, int32_t kind)
{
    std::vector<std::shared_ptr<RebarData>> out;
    if (!group)
        return out;
    for (const auto& bar : group->copyRebarList(true))
        if (bar->kindFlag == kind)
            out.push_back(bar);
    return out;
}

// One straight line from x0 to x1 along the local x axis.
inline void setStraightShape(RebarData& bar, float x0, float x1)
{
    bar.editShape().lines.clear();
    bar.editShape().currentLine = -1;
    bar.editShape().addPoint(VORN::Vector3(x0, 0, 0));
    bar.editShape().addPoint(VORN::Vector3(x1, 0, 0));
    bar.editShape().currentLine = -1;
}

// Counts from the plan notation or a panel: the automatic mark and negatives are none, and no row
// holds more bars than the panel offers.
inline int boundedCount(int32_t value, int32_t most = 99)
{
    return value < 0 ? 0 : value > most ? most : int(value);
}

// A spacing of nothing (or not a number) would ask for unbounded bars: such a layout lays none and
// says so on the console.
inline bool usableSpacing(const Beam2& beam, float spacing, const char* what)
{
    if (spacing > 1e-4f && spacing < 1e6f)
        return true;
    consolePrint("梁 " + beam.getName() + " 的" + what + "间距无效，不布置该钢筋", kConsoleError);
    return false;
}

}  // namespace zel
