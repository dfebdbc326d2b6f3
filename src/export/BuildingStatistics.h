// The measures behind the regional prefabrication-rate tables: seven shares of a building taken
// from the floors' recognition results and 2D walls, each a ratio and a text
// "numerator/denominator=ratio" with three decimals.
#pragma once

#include <memory>
#include <string>

namespace zel {

struct BuildingRecord;

struct RatioResult {
    std::string text;
    float ratio = 0.0f;
};

// What the measures read of a building's floors: storey heights, slab and beam depths, each
// floor's 2D walls with their outline lengths, and the cast walls a wall's first edge may lie in,
// each taken on first use and kept for every measure given the same figures. For several
// measures of one building with no edit between them (a calculator's table); a measure given the
// building takes its own.
class BuildingFigures {
public:
    explicit BuildingFigures(BuildingRecord& building);
    ~BuildingFigures();
    BuildingFigures(const BuildingFigures&) = delete;
    BuildingFigures& operator=(const BuildingFigures&) = delete;

    struct Floors;
    Floors& floors() { return *floors_; }

private:
    std::unique_ptr<Floors> floors_;
};

// The number with exactly three decimals ("12.500", "-0.250").
std::string formatFixed3(float value);

// Prefabricated share of the chosen recognised members (and 2D walls outside cast walls), by
// plan area or by volume; stairwell regions left out on request. Text with " / " and " = ".
RatioResult memberPrefabRatio(BuildingRecord& building, bool columns, bool beams, bool walls, bool regions,
                              bool byVolume, bool skipStairwells);
RatioResult memberPrefabRatio(BuildingFigures& figures, bool columns, bool beams, bool walls, bool regions,
                              bool byVolume, bool skipStairwells);
// Prefabricated volume of columns, cast walls and 2D walls outside cast walls against f1*f2*f3.
RatioResult verticalPrefabVolumeRatio(BuildingRecord& building, float f1, float f2, float f3);
RatioResult verticalPrefabVolumeRatio(BuildingFigures& figures, float f1, float f2, float f3);
// The same with the floors' walls measured on up to `threads` threads (the calling one included),
// a floor a thread: the same result for every count. The forms above use a few threads for
// buildings of many floor children, the calling thread for the others.
RatioResult verticalPrefabVolumeRatio(BuildingFigures& figures, float f1, float f2, float f3, int threads);
// Prefabricated volume of the members switched on against x*c*a plus the non-load-bearing walls
// (exterior ones weighted by b).
RatioResult weightedPrefabVolumeRatio(BuildingRecord& building, const bool (&s)[7], float x, float a, float b,
                                      float c);
RatioResult weightedPrefabVolumeRatio(BuildingFigures& figures, const bool (&s)[7], float x, float a, float b,
                                      float c);
// Share of 2D wall face area meeting the selector's condition (0..8, -2..-4, -7, -8).
RatioResult wallFaceRatio(BuildingRecord& building, int selector);
RatioResult wallFaceRatio(BuildingFigures& figures, int selector);
// Surface share of integrated kitchens (group 0) or bathrooms (group 1).
RatioResult integratedRoomRatio(BuildingRecord& building, int group);
RatioResult integratedRoomRatio(BuildingFigures& figures, int group);
// Share of the five most repeated slab panel sizes (group 0) or exterior wall sizes (group 1).
RatioResult repetitionRatio(BuildingRecord& building, int group);
RatioResult repetitionRatio(BuildingFigures& figures, int group);
// Share of non-load-bearing wall face area with the given ornament type (0: prefabricated).
RatioResult wallOrnamentRatio(BuildingRecord& building, bool exterior, bool interior, int exteriorType,
                              int interiorType);

// Elevation area (outline length times storey height less the beam height) of the prefabricated
// 2D walls of one kind over that of all 2D walls of that kind. Text without blanks.
RatioResult kindElevationPrefabRatio(BuildingRecord& building, int kind);

}  // namespace zel
