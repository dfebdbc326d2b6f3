// The beam plan-notation reading of a floor. This version keeps what the floor record carries:
// the two lists of notation directions (plan x, z), with the defaults a floor without saved
// directions starts from; the reading of the notation itself comes with the recognition code.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/core/Vector2.h"

namespace zel {

class ArchiveWriter;
class Loader;

class BeamNotationRecognition {
public:
    // Writes both lists: per list a count, then x and z of each direction as floats.
    void saveDirections(ArchiveWriter& writer) const;
    // Reads both lists when the file has them (version 197 on); afterwards an empty first list
    // becomes [(1, 0)] and an empty second one [(0, 1)]. Raises LoaderError when short.
    void loadDirections(Loader& loader, int32_t version);

    // A new floor starts with the axes, as a floor read without saved directions does.
    std::vector<VORN::Vector2> directionsX{VORN::Vector2(1, 0)};
    std::vector<VORN::Vector2> directionsY{VORN::Vector2(0, 1)};
    // Display bits: 0x1 the X notation, 0x2 the Y notation.
    uint32_t displayBits = 0;
};

}  // namespace zel
