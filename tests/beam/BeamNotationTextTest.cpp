// The beam's plan notation, value by value, against the worked examples of the flat notation
// ("300*600", "8@100 / 200(2)", "6 25 2/4", "N6 22", "(-0.050)") with this system's separators.
#include <gtest/gtest.h>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "recognition/SearchResult.h"

namespace zel {
namespace {

// Compares the strings a Beam2 builds for drawings and scene labels with exact expected texts,
// colour tags included. The notation draws on two sources: the section record found by the
// result's setting name, and the beam's own setting and placed height. The fixture fills one
// record with a plain valid beam, and most tests change a few of its fields and build the text
// again. That record lives in a shared property library, which the fixture clears both before and
// after use so that no test sees another's values. The later tests use the same beam for its
// labels and its warning colour.
const std::string R = "[colour='ffed0e0e']";
const std::string B = "[colour='ff000000']";

struct NotationBeamFixture {
    std::shared_ptr<Beam2> beam = makeObject<Beam2>();
    std::shared_ptr<SearchResult> result = std::make_shared<SearchResult>(3);
    std::shared_ptr<Beam2D_Data> d;
    NotationBeamFixture()
    {
        getPropertyLibrary(kPropertyBeamSection).clear();
        // This name ties the beam to the record created below; with a name that has no record, the
        // label keeps only its weight line.
        result->beamSettingName = "KL2";
        beam->linkReference(result);
        d = getOrCreateBeam2DData("KL2");
        d->width = 0.3f;
        d->height = 0.6f;
        d->heightOnsite_0 = 0.5f;
        d->heightOnsite_1 = 0.1f;
        // Lengths are in metres and bars are stored by radius, while the notation writes diameters
        // in millimetres: 2 * 0.004 * 1000 gives the 8 in "8@100 / 200(2)".
        d->rebarRadius_Hoop = 0.004f;
        d->rebarSpaceDensty_Hoop = 0.1f;
        d->rebarSpace_Hoop = 0.2f;
        d->rebarCount_HoopLimb = 2;
        d->rebarIntensity_Hoop = d->rebarIntensity_Top = d->rebarIntensity_Bottom = d->rebarIntensity_Twist = 2;
        d->rebarCount_Top = 2;
        d->rebarRadius_Top = 0.0125f;
        // Four bars in row 1 and two in row 2 with one diameter give "6" + G + "25 2/4": the total
        // first, then row 2 before row 1.
        d->rebarCount_Bottom = 4;
        d->rebarCount2_Bottom = 2;
        d->rebarRadius_Bottom = d->rebarRadius2_Bottom = 0.0125f;
        d->rebarCount_Twist = 0;
        d->offset_y = 0.0f;
        // Equal to 0.5 + 0.1, so the section line leaves out the full height and shows only the
        // split "(500+100)".
        beam->height = 0.6f;
    }
    ~NotationBeamFixture() { getPropertyLibrary(kPropertyBeamSection).clear(); }
    // Splits at each newline and keeps what follows the last one, even if empty. A text that ends
    // in a newline therefore yields one extra empty entry, which the size checks count.
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        const std::string text = beam->buildNotationText(true);
        size_t start = 0;
        for (size_t i; (i = text.find('\n', start)) != std::string::npos; start = i + 1)
            out.push_back(text.substr(start, i - start));
        out.push_back(text.substr(start));
        return out;
    }
};

const std::string G = rebarGradeSymbolCad(2);

TEST(BeamNotationText, WorkedExamples)
{
    NotationBeamFixture f;
    auto l = f.lines();
    ASSERT_EQ(l.size(), 4u);  // section, hoops, bars, empty tail
    EXPECT_EQ(l[0], B + "300*" + B + "(500+100)");
    EXPECT_EQ(l[1], B + G + "8@100 / 200(2)");
    EXPECT_EQ(l[2], B + "2" + G + "25" + B + " ; " + "6" + G + "25 2/4");
    EXPECT_EQ(l[3], "");
    // A placed height that disagrees with the cast-in-place heights is written, then red.
    f.beam->height = 0.5f;
    // The 600 matches the record's height of 0.6, not the placed 0.5.
    EXPECT_EQ(f.lines()[0], B + "300*" + B + "600" + R + "(500+100)");
    // Missing width and height with no split heights.
    f.beam->setting->mWidth = 0.0f;
    // One split height of zero is enough to drop the bracketed part, although heightOnsite_0 is
    // still 0.5.
    f.d->heightOnsite_1 = 0.0f;
    f.d->height = -1.0f;
    EXPECT_EQ(f.lines()[0], R + "???*???");
}

TEST(BeamNotationText, SideBarsAndOffset)
{
    struct Case {
        float radius;
        const char* diameter;
    };
    // As floats, 0.011 and 0.01 lie slightly below their decimal values, so the doubled
    // millimetres have to be rounded; cutting them off could print 21 or 19.
    for (const Case& c : {Case{0.011f, "22"}, Case{0.006f, "12"}, Case{0.01f, "20"}, Case{0.007f, "14"}}) {
        NotationBeamFixture f;
        f.d->rebarCount_Twist = 6;
        f.d->rebarRadius_Twist = c.radius;
        f.d->isTwistMatchTwist = true;
        f.d->offset_y = -0.05f;
        const auto l = f.lines();
        ASSERT_EQ(l.size(), 5u);
        EXPECT_EQ(l[3], B + "N6" + G + c.diameter);
        // The offset stays in metres, with a sign and three decimals. It ends the text without a
        // newline, so there is no empty tail here, and a zero offset writes no line at all.
        EXPECT_EQ(l[4], B + "(-0.050)");
    }
    NotationBeamFixture f;
    f.d->offset_y = 0.1f;
    f.d->rebarIntensity_Hoop = 4;  // unresolved grade: red
    const auto l = f.lines();
    EXPECT_EQ(l[1].substr(0, R.size()), R);
    EXPECT_EQ(l.back(), B + "(+0.100)");
}

TEST(BeamNotationText, BarGroupForms)
{
    struct Case {
        // Row 1 has a1 bars of radius d1 and b1 of radius e1, row 2 has a2 of d2 and b2 of e2; u1
        // and u2 count the bars of each row that are not extended.
        int a1, b1, a2, b2, u1, u2;
        float d1, e1, d2, e2;
        std::string bottom;
    };
    const std::string g = G;
    const Case cases[] = {
        // simple form with non-extended bars in both rows
        {4, 0, 2, 0, 1, 2, 0.0125f, 0.0125f, 0.0125f, 0.0125f, "6" + g + "25 2(-2)/4(-1)"},
        // row form: second diameter in row 1, some of it not extended
        {2, 2, 0, 0, 3, 0, 0.0125f, 0.011f, 0.0125f, 0.0125f, "2" + g + "25(-1)+2" + g + "22(-2)"},
        // row form with row 2 first
        {4, 0, 2, 1, 0, 0, 0.0125f, 0.0125f, 0.0125f, 0.01f, "2" + g + "25+1" + g + "20/4" + g + "25"},
        // only second-diameter bars in row 2: kept in row form instead of vanishing
        {4, 0, 0, 2, 0, 0, 0.0125f, 0.0125f, 0.0125f, 0.01f, "2" + g + "20/4" + g + "25"},
    };
    for (const Case& c : cases) {
        NotationBeamFixture f;
        f.d->rebarCount_Bottom = c.a1;
        f.d->rebarCount_Bottom2 = c.b1;
        f.d->rebarCount2_Bottom = c.a2;
        f.d->rebarCount2_Bottom2 = c.b2;
        // Non-extended bars are taken from the second diameter first. With u1 = 3 and two bars of
        // each diameter, both 22s are used up, "(-2)", and one is left for the 25s, "(-1)".
        f.d->rebarCount_Bottom_UnExtended = c.u1;
        f.d->rebarCount2_Bottom_UnExtended = c.u2;
        f.d->rebarRadius_Bottom = c.d1;
        f.d->rebarRadius_Bottom2 = c.e1;
        f.d->rebarRadius2_Bottom = c.d2;
        f.d->rebarRadius2_Bottom2 = c.e2;
        const auto l = f.lines();
        EXPECT_EQ(l[2], B + "2" + g + "25" + B + " ; " + c.bottom) << c.bottom;
    }
}

TEST(BeamNotationText, SceneGradeSymbols)
{
    std::string in = "A";
    for (int k = 0; k < 4; ++k)
        in += rebarGradeSymbolCad(k);
    in += rebarGradeSymbolCad(4) + "Z";
    std::string want = "A";
    for (int k = 0; k < 4; ++k)
        want += rebarGradeSymbolScene(k);
    want += rebarGradeSymbolCad(4) + "Z";
    EXPECT_EQ(Beam2::sceneGradeSymbols(in), want);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST(BeamLabelTexts, EndAndNotationLabels)
{
    NotationBeamFixture f;
    // 13 / 4 gives the 3 in the label and the remainder 1 is not shown. The flag picks the number
    // in brackets: the second entry for true, the third for false.
    f.beam->installOrder = {3 * 4 + 1, 120, 0};
    EXPECT_EQ(f.beam->endLabelText(true), "3  (120)");
    EXPECT_EQ(f.beam->endLabelText(false), "3  (0)");
    const std::string text = f.beam->notationLabelText();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("KL2(W=", 0), 0u);
    EXPECT_NE(text.find("t)\n"), std::string::npos);
    // The notation follows with the scene font's grade glyphs.
    EXPECT_NE(text.find(rebarGradeSymbolScene(2) + "8@100 / 200(2)"), std::string::npos);
    EXPECT_EQ(text.find(rebarGradeSymbolCad(2)), std::string::npos);
    // Without a drawing setting only the weight line.
    f.result->beamSettingName = "none";
    EXPECT_EQ(f.beam->notationLabelText().rfind("(W=", 0), 0u);
}

}  // namespace
}  // namespace zel

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {
namespace {

TEST(BeamLabelTexts, WarningColour)
{
    NotationBeamFixture f;
    f.beam->lowerLappingBeam = 1;
    f.beam->updateWarningColour();
    EXPECT_TRUE(f.beam->colourFlags & 0x1);
    EXPECT_FLOAT_EQ(f.beam->customColour[1], 0.51f);
    // The flag has to go away again once the cause is gone, so the update must clear bit 0 as well
    // as set it.
    f.beam->lowerLappingBeam = 0;
    f.beam->updateWarningColour();
    EXPECT_FALSE(f.beam->colourFlags & 0x1);
    // A lifting ring reaching below the bottom.
    f.beam->setBarCount(BeamBarSlot::LiftingRings, 1, RebarKind::Ring2);
    // The list is a copy but the bars in it are the beam's own, so the new shape below reaches the
    // ring that the beam checks.
    auto ring = f.beam->liftingRings->copyRebarList(true).front();
    MultiLine shape;
    SingleLine line;
    // The beam's bottom face is at y = 0, so this ring ends 0.02 below it. The lapping cause is
    // already reset, which leaves the ring as the only reason for the flag.
    line.vertices = {SingleLine::Vertex(VORN::Vector3(0, 0.5f, 0)), SingleLine::Vertex(VORN::Vector3(0, -0.02f, 0))};
    shape.addLine(line);
    ring->setShape(shape);
    f.beam->updateWarningColour();
    EXPECT_TRUE(f.beam->colourFlags & 0x1);
}

}  // namespace
}  // namespace zel
