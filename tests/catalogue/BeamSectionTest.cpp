/*
 * Checks the annotation text of a beam section, its comparison with another section, and the
 * switch that passes a side bar setting on to the beams using it. Sizes are set in metres and
 * appear in the text in millimetres, while the offset stays in metres. Plain text starts with the
 * hoop line, then gives top and bottom bars divided by a semicolon, with side bars and offset
 * after them when set. The last test registers a stub through a global setter and has to remove it
 * at the end.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "foundation/RebarGrades.h"

using namespace zel;

namespace {

// The expected strings spell out these tags, so a part's colour is tested together with its text:
// kWarn for missing or contradictory values, kNormal for the rest.
const std::string kWarn = "[colour='ffed0e0e']";
const std::string kNormal = "[colour='ff000000']";
const std::string kPhi = "Φ";

// Plain annotation with the undefined grade symbol replaced by the grade 2 symbol's text.
std::string plain(const Beam2D_Data& beam)
{
    return beam.annotationText(false, false);
}

}  // namespace

TEST(BeamSection, NewSettingIsAllWarnings)
{
    const Beam2D_Data beam("KL1");
    EXPECT_EQ(beam.annotationText(true, true), kWarn + "???*???\n" + kWarn + kPhi + "8@100 / 200(2)\n" + kWarn + "4" + kPhi
                                                   + "22" + kWarn + " ; 4" + kPhi + "22\n");
    // Without the two options both the colour tags and the size line disappear, so the text begins
    // with the hoops.
    EXPECT_EQ(plain(beam), kPhi + "8@100 / 200(2)\n4" + kPhi + "22 ; 4" + kPhi + "22\n");
}

TEST(BeamSection, SizeLineWithSplitHeights)
{
    Beam2D_Data beam("KL1");
    beam.width = 0.3f;
    beam.height = 0.6f;
    // 130 + 470 equals the height of 600, so the sum in brackets replaces the total. With 650 the
    // parts no longer fit: the total is printed and the brackets turn to the warning colour.
    beam.heightOnsite_0 = 0.13f;
    beam.heightOnsite_1 = 0.47f;
    const std::string text = beam.annotationText(true, true);
    EXPECT_EQ(text.substr(0, text.find('\n')), kNormal + "300*" + kNormal + "(130+470)");
    beam.height = 0.65f;
    const std::string other = beam.annotationText(true, true);
    EXPECT_EQ(other.substr(0, other.find('\n')), kNormal + "300*" + kNormal + "650" + kWarn + "(130+470)");
}

TEST(BeamSection, BarRowsTable)
{
    struct Case {
        const char* label;
        int a, b, c, d;        // row 1 first and second diameter, row 2 first and second
        float ra, rb, rc, rd;  // radii
        // Bars not extended in row 1 and row 2. They are taken from the second diameter first: 3
        // of 2 + 2 bars gives (-2) on the second and (-1) on the first.
        int u1, u2;
        std::string top;
    };
    const std::string s = kPhi;
    // A radius of 0.0125 prints as diameter 25. When all radii agree, two rows merge into a total
    // followed by row 2 / row 1, as in 6 bars split 2/4; with the second radii at 0 each row is
    // written out.
    const Case cases[] = {
        {"two diameters, 3 not extended", 2, 2, 0, 0, 0.0125f, 0.011f, 0.0f, 0.0f, 3, 0, "2" + s + "25(-1)+2" + s + "22(-2)"},
        {"two diameters, 1 not extended", 2, 2, 0, 0, 0.0125f, 0.011f, 0.0f, 0.0f, 1, 0, "2" + s + "25+2" + s + "22(-1)"},
        {"two rows, one diameter", 4, 0, 2, 0, 0.0125f, 0.0125f, 0.0125f, 0.0125f, 0, 0, "6" + s + "25 2/4"},
        {"two rows, second radii unset", 4, 0, 2, 0, 0.0125f, 0.0f, 0.0125f, 0.0f, 0, 0, "2" + s + "25/4" + s + "25"},
        {"row 1 first and row 2 second only", 3, 0, 0, 2, 0.0125f, 0.0f, 0.0f, 0.011f, 0, 0, ""},
        {"one row, not extended", 4, 0, 0, 0, 0.011f, 0.0f, 0.0f, 0.0f, 2, 0, "4" + s + "22(-2)"},
        {"two rows with both unextended", 4, 0, 2, 0, 0.0125f, 0.0125f, 0.0125f, 0.0125f, 1, 2, "6" + s + "25 2(-2)/4(-1)"},
    };
    for (const Case& c : cases) {
        Beam2D_Data beam("KL");
        beam.rebarCount_Top = c.a;
        beam.rebarCount_Top2 = c.b;
        beam.rebarCount2_Top = c.c;
        beam.rebarCount2_Top2 = c.d;
        beam.rebarRadius_Top = c.ra;
        beam.rebarRadius_Top2 = c.rb;
        beam.rebarRadius2_Top = c.rc;
        beam.rebarRadius2_Top2 = c.rd;
        beam.rebarCount_Top_UnExtended = c.u1;
        beam.rebarCount2_Top_UnExtended = c.u2;
        const std::string text = plain(beam);
        // The top bars stand between the end of the hoop line and the semicolon that introduces
        // the bottom bars.
        const size_t lineStart = text.find('\n') + 1;
        EXPECT_EQ(text.substr(lineStart, text.find(" ; ") - lineStart), c.top) << c.label;
    }
}

TEST(BeamSection, SideBarsAndOffset)
{
    Beam2D_Data beam("KL");
    beam.rebarCount_Twist = 4;
    beam.rebarRadius_Twist = 0.0105f;  // 20.99... mm: truncated to 20
    beam.isTwistMatchTwist = true;
    beam.rebarIntensity_Twist = 2;
    beam.offset_y = -0.05f;
    const std::string text = plain(beam);
    EXPECT_NE(text.find("N4" + rebarGradeSymbolCad(2) + "20\n(-0.050)"), std::string::npos) << text;
    // The offset closes the text with an explicit sign and three decimals, so its last 8
    // characters are enough.
    beam.offset_y = 0.1f;
    EXPECT_EQ(plain(beam).substr(plain(beam).size() - 8), "(+0.100)");
}

TEST(BeamSection, SameParameters)
{
    Beam2D_Data a("A");
    Beam2D_Data b("B");
    // Name and comment do not take part in the comparison, whereas half a millimetre in one radius
    // does.
    b.comment = "other comment";
    EXPECT_TRUE(a.sameParameters(b));
    b.rebarRadius2_Bottom2 += 5e-4f;
    EXPECT_FALSE(a.sameParameters(b));
    // Assigning a removes the radius difference, so the next result depends on the unextended
    // count alone.
    b = a;
    b.rebarCount2_Top_UnExtended = 1;
    EXPECT_FALSE(a.sameParameters(b));
}

namespace {

class BeamUsers : public PropertyLibraryUsers {
public:
    bool isNameInUse(int, const std::string&) override { return false; }
    void refreshUsers(int, const std::string&) override {}
    void renameReferences(int, const std::string&, const std::string&) override {}
    // Hands out a pointer to the stub's own beam, valid while the stub lives, and counts the
    // lookups so that a test can tell whether the switch searched for beams at all.
    std::vector<beamSetting2*> beamSettingsOfSection(const std::string& name) override
    {
        ++calls;
        return name == "KL1" ? std::vector<beamSetting2*>{&beam} : std::vector<beamSetting2*>{};
    }
    beamSetting2 beam;
    int calls = 0;
};

}  // namespace

TEST(BeamSection, SideBarSwitchUpdatesTheBeams)
{
    auto users = std::make_shared<BeamUsers>();
    setPropertyLibraryUsers(users);
    Beam2D_Data section("KL1");
    // The switch is off in a new section, so this changes nothing: it returns false and looks up
    // no beams. Real changes write 0.15 for on and 0.05 for off into the beam.
    EXPECT_FALSE(section.setTwistMatchTwist(false));
    EXPECT_EQ(users->calls, 0);
    EXPECT_TRUE(section.setTwistMatchTwist(true));
    EXPECT_FLOAT_EQ(users->beam.mRebarTwistExtLength_AtBrake, 0.15f);
    EXPECT_TRUE(section.setTwistMatchTwist(false));
    EXPECT_FLOAT_EQ(users->beam.mRebarTwistExtLength_AtBrake, 0.05f);
    // setTorsionFlag is the same switch.
    const int before = users->calls;
    EXPECT_FALSE(section.setTorsionFlag(false));
    EXPECT_EQ(users->calls, before);
    EXPECT_TRUE(section.setTorsionFlag(true));
    EXPECT_TRUE(section.isTwistMatchTwist);
    EXPECT_FLOAT_EQ(users->beam.mRebarTwistExtLength_AtBrake, 0.15f);
    EXPECT_TRUE(section.setTorsionFlag(false));
    EXPECT_FLOAT_EQ(users->beam.mRebarTwistExtLength_AtBrake, 0.05f);
    setPropertyLibraryUsers(nullptr);
}
