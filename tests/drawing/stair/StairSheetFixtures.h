// Stair flights made by the real stair for the drawing tests: a plain flight, a notched flight with
// railing holes, railing plates and side lifting pins in a flipped stair, and a short flight
// without a stair (so without dowel holes).
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptRows.h"
#include "TestSupport.h"

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel::stairsheet {

enum class FixtureFlight { Plain, Notched, Short };

struct FlightFixture {
    std::shared_ptr<Stair> stair;              // empty for the short flight
    std::shared_ptr<subStairStair> ownFlight;  // the short flight only
    subStairStair* flight = nullptr;
};

inline FlightFixture makeFlightFixture(FixtureFlight kind)
{
    FlightFixture out;
    if (kind == FixtureFlight::Short) {
        out.ownFlight = makeObject<subStairStair>();
        out.flight = out.ownFlight.get();
        // Side profile of a short flight: seats 0.4 long, one step.
        MultiLine profile;
        SingleLine line;
        for (auto [x, y] : {std::pair{0.0f, 0.0f}, {0.0f, -0.18f}, {0.45f, -0.18f}, {0.55f, 0.0f}, {0.95f, 0.0f},
                            {0.95f, 0.17f}, {0.4f, 0.17f}, {0.4f, 0.0f}})
            line.addPoint(VORN::Vector3(x, y, 0.0f));
        profile.addLine(line);
        out.flight->profile = std::make_shared<MultiLine>(profile);
        return out;
    }
    out.stair = makeObject<Stair>();
    stairSetting s = out.stair->getSetting();
    s.flipStartFlight = kind == FixtureFlight::Notched;
    EXPECT_TRUE(s.setTotalHeight(3.0f));
    out.stair->applySetting(s);
    out.flight = out.stair->collectFlights(true)[0];
    if (kind == FixtureFlight::Notched) {
        subStairSetting parts = *out.flight->getActiveSetting();
        parts.mIsCreateStepHole = true;
        parts.mIsCreateStepHole_M3 = true;
        parts.mCreateLiftPoint_Side = true;
        parts.mSideLiftPointType = 1;
        out.flight->setActiveSetting(parts);
        // Skewed ends: the far side of each end stands out.
        out.flight->bottomOffsetShaft = 0.06f;
        out.flight->topOffsetShaft = 0.04f;
    }
    out.flight->regenerate();
    return out;
}

// A plain flight whose groups hold no bar, prepared: its schedule is empty.
inline FlightFixture flightWithoutSchedule()
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    for (auto& g : fx.flight->groups)
        if (g)
            g->clear();
    fx.flight->prepareDrawingData();
    return fx;
}

// Everything of a flight's bar groups that a drawing must leave alone: per live bar its owner,
// kind, lines, offset and the group's dirty flags.
inline std::vector<double> barGroupState(const subStairStair& flight)
{
    std::vector<double> out;
    for (const auto& g : flight.groups) {
        if (!g) {
            out.push_back(-1);
            continue;
        }
        for (uint8_t flag : g->dirtyFlags)
            out.push_back(flag);
        for (const auto& bar : g->copyRebarList(true)) {
            out.push_back(double(reinterpret_cast<uintptr_t>(bar->getOwner())));
            out.push_back(bar->kindFlag);
            out.push_back(bar->rebuildPending);
            out.insert(out.end(), {bar->offset.x, bar->offset.y, bar->offset.z, bar->radius});
            for (const SingleLine& l : bar->shape.lines)
                for (const SingleLine::Vertex& v : l.vertices)
                    out.insert(out.end(), {v.x, v.y, v.z, v.arcValue});
        }
    }
    return out;
}

// The rows of stair_dxf_readback.py by key; empty when ezdxf could not read the file (raw then
// holds its output).
using DxfRows = std::multimap<std::string, std::vector<std::string>>;
inline DxfRows readStairDxf(const std::string& path, std::string& raw)
{
    return testsupport::readScriptRows("tests/drawing/stair/stair_dxf_readback.py", path, raw);
}

}  // namespace zel::stairsheet
