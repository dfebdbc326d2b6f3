// Settings record of a whole stair: overall sizes, flights as lists of step groups, landing
// lengths and corrections, gaps, grades, cover and cut pieces; with the step-layout rules of a
// flight (default division, side outline and profile, step positions, lengths).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ArchiveWriter;
class Loader;
class Stair;
class subStairSetting;

// One group of equal steps: going, riser and number of steps.
struct StepComp {
    float width = 0;
    float height = 0;
    int32_t count = 0;
    bool operator==(const StepComp&) const = default;
};

// The groups of one flight, the top group first.
using StepCompList = std::vector<StepComp>;

class stairSetting {
public:
    explicit stairSetting(Stair* owner = nullptr) : owner(owner) {}
    stairSetting(const stairSetting&) = default;
    stairSetting& operator=(const stairSetting&) = default;
    // Takes over the step table; every other member is copied.
    stairSetting(stairSetting&& other) noexcept;
    stairSetting& operator=(stairSetting&& other) noexcept;

    // ---- Comparison ---------------------------------------------------------------------------
    // Flip flag, geometry, cover (within 1e-4) and steel grade.
    bool equals(const stairSetting& o) const;
    // Everything that shapes flights and landings; leaves out the landing top levels, the flip
    // flag, the cover and the steel grade.
    bool geometryEquals(const stairSetting& o) const;

    // ---- Step layout ----------------------------------------------------------------------------
    // Every flight gets as many 150 mm risers as fit (at least one), spread evenly over its share
    // of the height; the going is kept from the first group.
    void rebuildDefaultSteps();
    // Steps of a flight of that height: as many 150 mm risers as fit, a height that is a whole
    // number of risers within 1e-4 of one counting in full (3.6 m in three flights: 8 each).
    static int32_t stepCountForHeight(float flightHeight);
    // Rebuilds the step lists from the total height and the flight count: one list per flight,
    // each with one entry (going of the first entry or 0.26, riser, step count).
    void resetFlights();
    // The flight count brought into 1..4; false and nothing changed when that is the stored count
    // or when a flight would be lower than one step; else stores it and resets the flights.
    bool setFlightCount(int32_t count);
    // The groups of flight i (0 = bottom flight), or null for a bad index.
    const StepCompList* flightSteps(int i) const;
    // Six points of the flight's side section without its steps; empty when the index is bad,
    // the flight has no groups or the seats do not meet the soffit. Seat and slab thicknesses
    // come from the owner stair's flights of that index (0.18 and 0.12 without one).
    std::vector<VORN::Vector2> buildFlightOutline(int i, bool asBuilt) const;
    // The same section for given seat thicknesses (bottom, top) and slab thickness.
    std::vector<VORN::Vector2> sectionOutline(int i, bool asBuilt, float bottomSeat, float topSeat,
                                              float slab) const;
    // The closed side polygon of flight i: the outline, then the steps from the top down; the z
    // of a point is -r where a concave fillet of radius r ends. Empty when it cannot be built.
    std::vector<VORN::Vector3> buildFlightProfile(int i, bool simpleSteps, const subStairSetting* flight) const;
    // (x, y, going, riser) of step s of flight i; all zero for a bad index; the top of the flight
    // with going and riser 0 past the last step.
    std::array<float, 4> stepPosition(int i, int s) const;
    // Length flight i needs along the stairwell; 0 for a bad index.
    float flightLength(int i, bool withoutRevise) const;
    float maxFlightLength(bool withoutRevise) const;
    // The highest flight index with a positive length; 0 when none.
    int32_t topFlightIndex() const;

    // ---- Validated setters: false and no change when refused or equal within 1e-4, or when a
    // flight's outline can no longer be built (then the old values come back). ------------------
    bool setTotalHeight(float h);
    bool setSteps(const std::vector<StepCompList>& table);
    bool setTopPlatformLength(float x);
    // Stores x when 0.1999 < x < 2.0001 and it differs by more than 1e-4; the flight layout is
    // not rebuilt (the settings panel's bounded setter).
    bool setBottomPlatformLength(float x);
    bool setBottomPlatformLengthRevise(float x);
    bool setTopPlatformLengthRevise(float x);

    // Most steps one flight may hold: the flight's side profile has two to four corners a step.
    static constexpr int32_t kMaxFlightSteps = 100;

    // Brings counts and sizes into the ranges the editors offer (1-4 flights, 1-3 pieces, at most
    // 100 steps a group and kMaxFlightSteps a flight, height at most 10 m); true when anything
    // changed. A flight with more steps keeps its lowest ones: groups above them are dropped,
    // the group where the limit falls keeps the steps that fit.
    bool clampToEditorRanges();

    // ---- Record ---------------------------------------------------------------------------------
    void save(ArchiveWriter& writer) const;
    // Raises LoaderError on a short read; counts are bounded by the bytes left.
    bool load(Loader& loader, int32_t version);

    bool flipStartFlight = false;
    float platformTopRaise = 0;
    float platformTopDrop = 0.05f;
    float height = 0;
    float length = 5.4f;
    float width = 3.0f;
    int32_t flightCount = 2;
    int32_t reservedInt = 1;  // carried, compared and saved; nothing reads it
    float shaftWidth = 0.1f;
    float shaftOffset = 0;
    float shaftGap = 0.015f;
    std::vector<StepCompList> steps;  // the top flight first
    float bottomPlatformLength = 0.4f;
    float topPlatformLength = 0.4f;
    float flightStartOffset = 0;
    float bottomPlatformLengthRevise = 0;
    float topPlatformLengthRevise = 0;
    float stairGapX = 0.03f;
    float platformSeatGap = 0.01f;
    float stairGapZ = 0.02f;
    int32_t concreteIntensity = 2;  // 0 "C20" ... 8 ">=60"
    int32_t rebarIntensity = 2;     // 0 "HPB300" ... 3 "HRB500"
    float coverThickness = 0.02f;
    int32_t cutFlightNum = 1;
    float cutFlightSpan = 0.02f;
    Stair* owner = nullptr;  // not saved

private:
    // True when the outline of every flight can be built.
    bool allOutlinesHold() const;
};

}  // namespace zel
