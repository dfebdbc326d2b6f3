// The elements and bars of an IFC file as tests/scripts/ifc/check_ifc.js reports them
// ("elements": kind, name, whether it belongs to a stair, its storey's levels, the corners of its
// body and the body's volume; "bars": each reinforcing bar's diameter, length and body).
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

namespace testsupport {

// Each element's body inside its storey's levels (the storey's Elevation up by its height),
// with a volume. A stair's lowest flight bears a little into the storey below, so a stair and
// its flights and landings are allowed a quarter metre; every other element only the rounding
// of the file's single-precision coordinates.
inline void expectElementsWithinTheirStoreys(const Json::Value& read)
{
    constexpr double kStairAllowance = 0.25, kRounding = 0.002;
    for (const Json::Value& element : read["elements"]) {
        const std::string name = element["type"].asString() + " " + element["name"].asString();
        ASSERT_TRUE(element["levels"].isArray()) << name;
        const double allowance = element["stair"].asBool() ? kStairAllowance : kRounding;
        EXPECT_GE(element["min"][2].asDouble(), element["levels"][0].asDouble() - allowance) << name;
        EXPECT_LE(element["max"][2].asDouble(), element["levels"][1].asDouble() + allowance) << name;
        EXPECT_GT(element["volume"].asDouble(), 0.0) << name;
    }
}

// Every reinforcing bar of the file a bar a schedule can count: a body, a diameter and a length.
inline void expectBarsCountable(const Json::Value& read)
{
    for (const Json::Value& bar : read["bars"]) {
        const std::string name = "#" + bar["id"].asString() + " " + bar["name"].asString();
        EXPECT_TRUE(bar["body"].asBool()) << name;
        EXPECT_TRUE(bar["diameter"].isNumeric() && bar["diameter"].asDouble() > 0) << name;
        EXPECT_TRUE(bar["length"].isNumeric() && bar["length"].asDouble() > 0) << name;
    }
}

}  // namespace testsupport
