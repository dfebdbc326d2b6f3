/*
 * Checks how lifting settings are entered and shown: a box name and a text go in through
 * applyLiftSetting, and liftSettingText gives back what the box then shows. Both work on an
 * ObjectManager, which also holds the pending counters that ask for members to be generated again.
 * Every entry case starts from a fresh manager, so the present value it meets is the default.
 */
#include "lifting/LiftSettingFields.h"

#include <gtest/gtest.h>

#include "model/ObjectManager.h"

namespace zel {
namespace {

TEST(LiftSettingFields, ShownTexts)
{
    ObjectManager m;
    const std::pair<const char*, const char*> shown[] = {
        {"mDensity_Concret", "2500"},          {"mDensity_Rebar", "7850"},     {"mLiftSafityRatio", "1.2"},
        {"mLiftAngle", "90"},                  {"mEditbox_powerRatio", "1.50"}, {"mEditbox_extractRatio", "1.20"},
        {"mEditbox_vacuumRatio", "1.50"},      {"mEditbox_concrete_damage_safe", "4.00"},
        {"mEditbox_intensityPecent", "75.00"}, {"mEditbox_useRingCount", "3"},  {"mNoSuchBox", ""},
    };
    for (auto [box, text] : shown)
        EXPECT_EQ(liftSettingText(m, box), text) << box;
}

TEST(LiftSettingFields, AcceptedAndRefusedEntries)
{
    struct Case {
        const char* box;
        const char* text;
        bool accepted;
        const char* shownAfter;
    };
    // Limits are inclusive where a case tries them: angle 30 is taken and 29 refused, density 5000
    // taken and 5001 refused. The ring count is rounded, 4.6 to 5, and 10.00005 still passes as
    // 10.
    const Case cases[] = {
        {"mLiftSafityRatio", "2.5", false, "1.2"},
        {"mLiftSafityRatio", "2.0", true, "2.0"},
        {"mLiftSafityRatio", "1.20", false, "1.2"},  // the present value in another form
        {"mLiftSafityRatio", "abc", false, "1.2"},   // reads as 0
        {"mLiftAngle", "29", false, "90"},
        {"mLiftAngle", "30", true, "30"},
        {"mDensity_Rebar", "4500", false, "7850"},
        {"mDensity_Rebar", "8000", true, "8000"},
        {"mDensity_Concret", "5000", true, "5000"},
        {"mDensity_Concret", "5001", false, "2500"},
        {"mEditbox_useRingCount", "4.6", true, "5"},
        {"mEditbox_useRingCount", "11", false, "3"},
        {"mEditbox_useRingCount", "10.00005", true, "10"},
        {"mEditbox_intensityPecent", "0.5", false, "75.00"},
        {"mEditbox_intensityPecent", "100", true, "100.00"},
        {"mEditbox_concrete_damage_safe", "0.1", true, "0.10"},
        {"mNoSuchBox", "1", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text);
        ObjectManager m;
        // Cleared first, so that a 1 found afterwards can only come from applyLiftSetting.
        m.panelsPending = m.beamsPending = m.stairsPending = m.prefabWallsPending = m.columnsPending = 0;
        EXPECT_EQ(applyLiftSetting(m, c.box, c.text), c.accepted);
        EXPECT_EQ(liftSettingText(m, c.box), c.shownAfter);
        const bool regenerates = c.accepted && (std::string(c.box) == "mDensity_Rebar" ||
                                                std::string(c.box) == "mDensity_Concret" ||
                                                std::string(c.box) == "mLiftSafityRatio");
        EXPECT_EQ(m.beamsPending, regenerates ? 1 : 0);
    }

    // The flag is stored the other way round: "separate" false sets includeBarWeight to 1.
    // Repeating the call returns false and asks for no regeneration, as nothing changed.
    ObjectManager m;
    m.beamsPending = 0;
    EXPECT_TRUE(applyLiftSeparateBarWeight(m, false));  // cleared: bars counted
    EXPECT_EQ(m.includeBarWeight, 1);
    EXPECT_EQ(m.beamsPending, 1);
    m.beamsPending = 0;
    EXPECT_FALSE(applyLiftSeparateBarWeight(m, false));
    EXPECT_EQ(m.beamsPending, 0);
    EXPECT_TRUE(applyLiftSeparateBarWeight(m, true));
    EXPECT_EQ(m.includeBarWeight, 0);
}

}  // namespace
}  // namespace zel
