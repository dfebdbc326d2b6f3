// Pieces of the small projects the window tests write: the stored top view the program opens
// them with, and a square column outline.
#pragma once

#include <utility>

#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"

namespace apptest {

// The plan seen straight down from 50 m with north up, 6 m x 4 m around the plan point (x, z).
inline zel::SavedView storedTopView(float x, float z)
{
    zel::SavedView v;
    v.flag = 1;
    v.orientation = {0.70710678f, -0.70710678f, 0.0f, 0.0f};  // looking down -Y
    v.position = {x, 50.0f, z};
    v.orthoWidth = 6.0f;
    v.orthoHeight = 4.0f;
    v.nearClip = 0.1f;
    v.farClip = 500.0f;
    v.shownFloor = -1;
    v.orbitCentre = {x, 0.0f, z};
    v.orbitDistance = 50.0f;
    return v;
}

// A closed square of the half size around the local origin, in the plan (x, z).
inline zel::MultiLine squareOutline(float half)
{
    zel::MultiLine m;
    zel::SingleLine line;
    for (auto [x, z] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}})
        line.vertices.push_back(zel::SingleLine::Vertex(VORN::Vector3(x, 0, z)));
    line.closed = true;
    m.lines.push_back(line);
    return m;
}

}  // namespace apptest
