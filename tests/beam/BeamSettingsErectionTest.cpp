// Erection bars after a settings edit that moves the bottom bars in place: regenerated after the
// edit, the beam has the erection bars its erection step makes from the bars as they now stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BeamFixture.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

using namespace zel;
using namespace zel::test::beam;

namespace {

// Each erection bar as its offset and the x range of its shape, in millimetres.
std::vector<std::string> erectionBarsOf(const Beam2& beam)
{
    std::vector<std::string> out;
    if (!beam.erectionBars)
        return out;
    for (const auto& bar : beam.erectionBars->copyRebarList(true)) {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& line : bar->shape.lines)
            for (const auto& v : line.vertices) {
                lo = std::min(lo, v.x);
                hi = std::max(hi, v.x);
            }
        const auto mm = [](float v) { return std::to_string(int(std::lround(v * 1000.0f))); };
        out.push_back(mm(bar->offset.y) + "," + mm(bar->offset.z) + ":" + mm(lo) + ".." + mm(hi));
    }
    return out;
}

struct ErectionCase {
    const char* name;
    std::function<void(beamSetting2&)> edit;
};

// The erection step run again on the bars as they stand: what the erection bars should be.
std::vector<std::string> erectionBarsRedone(Beam2& beam)
{
    beam.dirtyErectionBars = 1;
    beam.regenerate();
    return erectionBarsOf(beam);
}

TEST(BeamSettingsErection, BottomBarsMovedInPlaceTakeTheirErectionBarsAlong)
{
    defineBeamType("B-erect");
    const std::vector<ErectionCase> cases = {
        {"wider row spacing", [](beamSetting2& s) { s.mRebarVSpace_Bottom = 0.15f; }},
        {"narrower row spacing", [](beamSetting2& s) { s.mRebarVSpace_Bottom = 0.06f; }},
    };
    for (const ErectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        UndoStack undo;
        BeamFloor f;
        auto beam = f.beam(0, 0, 6, 0.3f, "B-erect");
        ASSERT_TRUE(beam);
        beam->setting->mRebarCount_Bottom2 = 2;
        beam->setting->mRebarCount2_Bottom2 = 2;
        beam->markAllStepsDirty();
        beam->regenerate();
        // The outer bar of the second row bent aside at both ends, as the bar end bender does.
        const auto bottom = beam->bottomBars->copyBendRebarList();
        ASSERT_GT(bottom.size(), 4u);
        const auto& bent = bottom.back();
        ASSERT_GT(bent->offset.y, bottom.front()->offset.y + 0.01f) << "a bar of the second row";
        ASSERT_TRUE(bent->bendEnd(VORN::Vector3(0, 0, -0.1f), true, true));
        ASSERT_TRUE(bent->bendEnd(VORN::Vector3(0, 0, -0.1f), false, true));
        beam->raiseBentBarCheckFlag();
        beam->regenerate();
        const std::vector<std::string> before = erectionBarsOf(*beam);
        ASSERT_FALSE(before.empty());

        beamSetting2 next;
        next.assign(*beam->setting);
        c.edit(next);
        UndoBase* group = nullptr;
        beam->applyBeamSetting(next, group, true);
        beam->regenerate();
        const std::vector<std::string> after = erectionBarsOf(*beam);
        EXPECT_EQ(after, erectionBarsRedone(*beam));
        EXPECT_NE(after, before) << "the edit moves the bent bar's ends";
        // Undone, the erection bars are those before the edit again.
        undo.undo();
        beam->regenerate();
        EXPECT_EQ(erectionBarsOf(*beam), before);
    }
}

}  // namespace
