// The shapes and positions of a wall's cast-in devices, shared by the wall's steps and its
// lifting checks: the lifting-anchor table, the lifting device template built from a ring
// record, and the column and spread positions of the device rows.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "catalogue/RingRebarProperty.h"
#include "geometry/SingleLine.h"

namespace zel {

class Wall_prefab3D;

// One line of a device: its vertices (arc value of the edge ending there) and its own section
// radius (0: the bar's).
struct DeviceLine {
    std::vector<LineVertex> vertices;
    float radius = 0;
};
using DeviceTemplate = std::vector<DeviceLine>;

// One row of the lifting-anchor table: radii and length in metres, rated load in tonnes.
struct AnchorRow {
    float headRadius, shaftRadius, footRadius, length, value5, value6, value7, capacity;
};
const std::array<AnchorRow, 9>& liftingAnchorTable();

// The ring record of that name; for a name the library no longer holds, its default lifting
// record of the hoisting type (0 anchors, else loops) with a console hint. Never creates a record.
RingRebarProperty liftingRecordFor(const std::string& ringTypeName, int32_t hoistingType);

// The device's lines in its own frame (y = 0 the wall's top, x along the wall, z across), by wall
// type and ring type; `barRadius` receives the bar radius. An anchor size outside the table gives
// no lines, with a hint.
DeviceTemplate liftingDeviceTemplate(const RingRebarProperty& ring, int32_t wallPrefabType, float thickness,
                                     float centreOffset, float cavityBarRadius, float* barRadius);

// `count` positions from start + marginLeft, spread evenly so that the last lies marginRight
// before start + span (a single one at start + marginLeft).
std::vector<float> spreadPositions(float start, float span, float marginLeft, float marginRight, int count);

// Brace-anchor columns kept clear of the wall's openings by `clearance`: moved beside the opening
// or dropped, sorted, and of each run within 0.1 of its first only the first kept.
std::vector<float> braceColumns(const Wall_prefab3D& wall, const std::vector<float>& start, float clearance);

}  // namespace zel
