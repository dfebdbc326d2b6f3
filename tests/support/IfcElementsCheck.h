// The elements of an IFC file as tests/exchange's reader reports them ("elements": a name, the
// elevations of its storey, the corners of its body and the body's volume).
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

namespace testsupport {

// Each element's body inside its storey's elevations, with a volume. A stair's lowest flight
// bears a little into the storey below: a quarter metre is allowed, a storey is not.
inline void expectElementsWithinTheirStoreys(const Json::Value& read)
{
    for (const Json::Value& element : read["elements"]) {
        const std::string name = element["name"].asString();
        ASSERT_TRUE(element["levels"].isArray()) << name;
        EXPECT_GE(element["min"][2].asDouble(), element["levels"][0].asDouble() - 0.25) << name;
        EXPECT_LE(element["max"][2].asDouble(), element["levels"][1].asDouble() + 0.25) << name;
        EXPECT_GT(element["volume"].asDouble(), 0.0) << name;
    }
}

}  // namespace testsupport
