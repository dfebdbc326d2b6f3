// One beam's plan notation: name, section, stirrups, side and longitudinal bars, level
// difference. Lengths are millimetres as written, the level difference metres.
#pragma once

#include <array>
#include <cstdint>

#include "vorn/core/UTFString.h"

namespace zel {

class UniformSetting {
public:
    static constexpr uint32_t hasName = 0x1;
    static constexpr uint32_t hasSection = 0x2;
    static constexpr uint32_t hasStirrups = 0x10;
    static constexpr uint32_t hasTopBars = 0x20;
    static constexpr uint32_t hasTorsionBars = 0x40;
    static constexpr uint32_t hasSideBars = 0x80;
    static constexpr uint32_t hasBottomBars = 0x100;
    static constexpr uint32_t hasLevelDifference = 0x200;
    static constexpr uint32_t hasOnsiteHeights = 0x400;
    static constexpr uint32_t hasUnplacedBars = 0x1000;
    static constexpr uint32_t isColumnName = 0x2000;

    // Two rows of {count, diameter, third, fourth} main and plus parts, then four grades.
    struct BarGroup {
        std::array<int32_t, 16> values{};
        std::array<int32_t, 4> grades{4, 4, 4, 4};
    };

    // Back to the reset values; the span count and the cast-in-place heights stay.
    void reset()
    {
        const int32_t spans = spanCount;
        const int32_t onsite0 = onsiteHeight0;
        const int32_t onsite1 = onsiteHeight1;
        *this = UniformSetting();
        spanCount = spans;
        onsiteHeight0 = onsite0;
        onsiteHeight1 = onsite1;
    }

    // Bars whose side was unknown or read as bottom become the top bars: a bottom group replaces
    // the top group; the flags then say top bars only.
    void moveBarsToTop()
    {
        if (flags & hasBottomBars) {
            top = bottom;
            bottom = BarGroup();
        }
        flags = (flags & ~(hasBottomBars | hasUnplacedBars)) | hasTopBars;
    }

    // The bars read so far become the bottom bars: the top group replaces the bottom group.
    void moveBarsToBottom()
    {
        if (flags & (hasTopBars | hasUnplacedBars)) {
            bottom = top;
            top = BarGroup();
        }
        flags = (flags & ~(hasTopBars | hasUnplacedBars)) | hasBottomBars;
    }

    uint32_t flags = 0;
    VORN::UTFString name;
    int32_t spanCount = 1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t onsiteHeight0 = 0;
    int32_t onsiteHeight1 = 0;
    int32_t stirrupDiameter1 = 0, stirrupSpacing1 = 0, stirrupLegs1 = 0;
    int32_t stirrupDiameter2 = 0, stirrupSpacing2 = 0, stirrupLegs2 = 0;
    int32_t stirrupGrade1 = 4, stirrupGrade2 = 4;
    int32_t torsionCount = 0, torsionDiameter = 0, torsionGrade = 4;
    int32_t sideCount = 0, sideDiameter = 0, sideGrade = 4;
    BarGroup top;
    BarGroup bottom;
    float levelDifference = 0.0f;
};

}  // namespace zel
