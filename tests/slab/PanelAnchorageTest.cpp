// Default end dimensions of anchored bar ends, and the concrete classes without a column.
#include <gtest/gtest.h>

#include "RecordingConsole.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

// The radius of 0.006 makes a bar 0.012 in diameter, the figure the expected anchorage length is
// built on. The type goes to end 0; the other end is left as addRebar made it.
std::shared_ptr<RebarData> barWithEnd(RebarBatch& group, int32_t type)
{
    auto bar = group.addRebar(RebarKind::Plain);
    bar->assignRadius(0.006f);
    SingleLine line;
    line.vertices.emplace_back(Vector3(0, 0, 0));
    line.vertices.emplace_back(Vector3(2, 0, 0));
    bar->editShape().lines.push_back(line);
    RebarData::EndPointProperty end;
    end.type = type;
    bar->endPoints[0] = end;
    return bar;
}

}  // namespace

// Hints that the concrete class has no anchorage column (the anchorage table itself may add its
// own hint for a low concrete class).
int missingColumnHints(const testsupport::RecordingConsole& console)
{
    // Level and text must both match, so other hints do not disturb the count.
    int n = 0;
    for (const auto& line : console.lines)
        n += line.level == kConsoleHint && line.text.find("钢筋端部长度未填写") != std::string::npos ? 1 : 0;
    return n;
}

TEST(PanelAnchorage, TypeEightEndsGetHeightAndAnchorageLength)
{
    struct Case {
        int32_t concreteClass;
        int32_t column;  // -1: no anchorage column
    };
    // The class is not the column itself: 1 maps to column 2 and 2 to column 3, while 5 has none.
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 3}, Case{5, -1}}) {
        // A new console for every case keeps one case's hints out of the next one's count.
        testsupport::RecordingConsole console;
        subPlate panel;
        panel.ownSetting = std::make_shared<plateSetting>();
        panel.ownSetting->concreteGradeIndex = c.concreteClass;
        RebarBatch group;
        panel.rxBars = &group;
        const auto bar = barWithEnd(group, 8);
        panel.fillAnchorageDefaults();
        const plateSetting& s = *panel.ownSetting;
        const auto& end = bar->endPoints[0];
        const float h = s.panelThickness + s.toppingThickness - s.coverThickness;
        // The height does not depend on the anchorage column, so it is expected even for class 5,
        // where the length stays unfilled.
        EXPECT_NEAR(end.hookParamA, h - 0.016f - 0.006f, 1e-6f) << c.concreteClass;
        if (c.column < 0) {
            EXPECT_EQ(end.hookLength, 0.0f) << c.concreteClass;  // left as it was
            EXPECT_EQ(missingColumnHints(console), 1) << c.concreteClass;
        } else {
            // Bar diameter times the seismic factor for the settings' steel and seismic class; a
            // factor of 40, for example, would give 0.48.
            EXPECT_FLOAT_EQ(end.hookLength,
                            0.012f * anchorageFactor(s.steelGradeIndex, c.column, true, s.seismicClassIndex))
                << c.concreteClass;
            EXPECT_EQ(missingColumnHints(console), 0) << c.concreteClass;
        }
    }
}

TEST(PanelAnchorage, OtherSlabTypesAndEndTypesAreLeftAlone)
{
    subPlate panel;
    panel.ownSetting = std::make_shared<plateSetting>();
    RebarBatch group;
    panel.rxBars = &group;
    const auto plain = barWithEnd(group, 1);
    EXPECT_FALSE(panel.fillAnchorageDefaults());
    // Type 8 ends are filled under the default slab type, as the test above shows, so from here
    // the slab type alone is what holds the filling back.
    panel.ownSetting->slabType = 1;
    const auto hooked = barWithEnd(group, 8);
    EXPECT_FALSE(panel.fillAnchorageDefaults());
    EXPECT_EQ(hooked->endPoints[0].hookLength, 0.0f);
}
