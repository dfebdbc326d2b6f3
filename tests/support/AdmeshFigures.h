// The figures of an ADMesh report (admesh -v) that the mesh tests check.
#pragma once

#include <string>

namespace testsupport {

// -1 where the report lacks the figure.
struct AdmeshFigures {
    double volume = -1;     // "Volume"
    int disconnected = -1;  // "Total disconnected facets"
    int backwards = -1;     // "Backwards edges"
};

AdmeshFigures admeshFigures(const std::string& report);

}  // namespace testsupport
