// The width class of TC panels by the enabled standard widths, and the trimming bars of water
// stops.
#include <gtest/gtest.h>

#include "PanelFixtures.h"
#include "RecordingConsole.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"

using namespace zel;
using VORN::Vector3;

TEST(PanelWidthClass, OnlyEnabledStandardWidthsCount)
{
    struct Case {
        int32_t slabType, mask;
        float width;
        bool nonStandard;
    };
    const Case cases[] = {
        {0, 7, 0.75f, false},  // only TC panels have a width class
        {2, 7, 0.9f, false},   {2, 7, 0.9003f, false}, {2, 7, 0.9005f, true},
        {2, 1, 0.9f, true},    // 0.9 is not enabled
        {2, 2, 0.9f, false},   {2, 0, 1.2f, true},      // nothing enabled
    };
    for (const Case& c : cases) {
        plateSetting s;
        s.slabType = c.slabType;
        s.tcModuleWidths = c.mask;
        auto panel = testpanel::rectangle(3.0f, c.width, s);
        EXPECT_EQ(panel->isNonStandardWidth(), c.nonStandard) << c.slabType << " " << c.mask << " " << c.width;
    }
}

TEST(PanelWaterStop, TrimmingBarsFromThirtyCentimetres)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    struct Cleanup {
        ~Cleanup() { getPropertyLibrary(kPropertyWaterStop).clear(); }
    } cleanup;
    for (const float size : {0.29f, 0.3f}) {
        SCOPED_TRACE(size);
        testsupport::RecordingConsole console;
        auto panel = testpanel::rectangle(3.0f, 1.2f);
        testpanel::bottomBarGrid(*panel, 3.0f, 1.2f, 0.2f, 0.1f);
        UndoBase* group = nullptr;
        panel->steps.barHeightsDirty = 0;
        panel->placeWaterStop(group, Vector3(1.5f, 0, 0.6f), "ZSJ", size);
        EXPECT_EQ(console.count(2), 0);
        ASSERT_EQ(panel->baseOutline.lines.size(), 2u);
        EXPECT_EQ(panel->baseOutline.lines[1].kind, 4);
        if (size < 0.299f) {
            EXPECT_EQ(panel->cxBars, nullptr);
            EXPECT_EQ(panel->czBars, nullptr);
            continue;
        }
        ASSERT_TRUE(panel->cxBars && panel->czBars);
        // Two stiffeners on each side, along X and along Z.
        EXPECT_EQ(panel->cxBars->copyRebarList(false).size(), 4u);
        EXPECT_EQ(panel->czBars->copyRebarList(false).size(), 4u);
        EXPECT_EQ(panel->steps.barHeightsDirty, 1);
    }
}
