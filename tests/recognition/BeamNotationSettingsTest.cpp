/*
 * Checks how beam notation ends up in a Beam2D_Data record, from the text through the parser to
 * applyNotation. A table of notation lines is parsed, applied to a fresh record and compared with
 * a default record that carries the expected changes. Further tests build token lists by hand to
 * reach two-row groups, check the name helpers and the copying of values, and install a spy in the
 * global library users to show that applying notation does not ask for a section's beams. That spy
 * is shared state, so its test sets it before applying anything and resets it at the end.
 */
#include "recognition/BeamNotationSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "recognition/BeamNotationParser.h"
#include "recognition/UniformSetting.h"

namespace zel {
namespace {

// Notation lines with grade glyphs written as ①..④ (grades 0..3, scene font).
UniformSetting parsed(const std::u16string& text)
{
    // Works on a copy because the glyphs are replaced in place: in "2③25" the ③ is U+2462, offset
    // 2 from ①, and becomes U+E532.
    std::u16string line = text;
    for (char16_t& c : line)
        if (c >= u'\u2460' && c <= u'\u2463')
            c = static_cast<char16_t>(0xE530 + (c - u'\u2460'));
    UniformSetting r;
    // A non-fatal check, since ASSERT_TRUE cannot be used in a function that returns a value;
    // after a refused line the record is still returned and compared.
    EXPECT_TRUE(parseNotationLine(line, {}, {}, r));
    return r;
}

// Applies the lines in order to one record, so a later line can overwrite what an earlier one
// wrote. Unplaced bars are placed unless the caller passes false.
Beam2D_Data applied(const std::vector<std::u16string>& lines, bool placeUnplaced = true)
{
    Beam2D_Data r("KL1");
    for (const auto& line : lines)
        applyNotation(r, parsed(line), placeUnplaced);
    return r;
}

// Starts from the same constructor call as applied(), so a case names just the fields that should
// differ, and a value wrongly written elsewhere shows up as a difference from the default.
Beam2D_Data withDefaults(const std::function<void(Beam2D_Data&)>& change)
{
    Beam2D_Data r("KL1");
    change(r);
    return r;
}

// The atlas's examples (16G101-1) through the parser into a settings record; the expected
// record is the default one with the changes each line makes. Where the atlas means more than
// the record takes, the case states what is written.
TEST(BeamNotationSettings, AtlasExamplesIntoRecords)
{
    struct Case {
        std::vector<std::u16string> lines;
        Beam2D_Data record;
        const char* what;
    };
    // Limits are judged per value: 850x2500 loses its width but keeps a height exactly at the
    // limit, and 300x2600 loses its height but keeps its width.
    const Case cases[] = {
        {{u"KL2(2A) 300x650"}, withDefaults([](Beam2D_Data& r) {
             // The parser gives whole millimetres and the record holds metres: 300 becomes 0.3.
             r.width = 0.3f;
             r.height = 0.65f;
         }), "section"},
        {{u"KL2 850x2500"}, withDefaults([](Beam2D_Data& r) { r.height = 2.5f; }), "width over 0.8 m left out"},
        {{u"KL2 300x2600"}, withDefaults([](Beam2D_Data& r) { r.width = 0.3f; }), "height over 2.5 m left out"},
        {{u"③8@100/200(2)"}, withDefaults([](Beam2D_Data& r) {
             // Diameter 8 and the two legs are not listed, so those fields are expected at their
             // defaults.
             r.rebarIntensity_Hoop = 2;
             r.rebarSpaceDensty_Hoop = 0.1f;
             r.rebarSpace_Hoop = 0.2f;
         }), "stirrups"},
        {{u"③10@100(4)/150(2)"}, withDefaults([](Beam2D_Data& r) {
             r.rebarIntensity_Hoop = 2;
             // Notation gives diameters, the record holds radii in metres: 10 mm / 2 = 0.005.
             r.rebarRadius_Hoop = 0.005f;
             r.rebarSpaceDensty_Hoop = 0.1f;
             r.rebarSpace_Hoop = 0.15f;
             // The line has two leg counts, 4 and 2, but the record has one field for them; the
             // count beside the first spacing goes in.
             r.rebarCount_HoopLimb = 4;
         }), "four legs in the dense zone"},
        {{u"③8@120(4)"}, withDefaults([](Beam2D_Data& r) {
             r.rebarIntensity_Hoop = 2;
             r.rebarSpaceDensty_Hoop = 0.12f;
             // With no "/" there is no second spacing, so 120 mm fills both fields instead of
             // leaving the default here.
             r.rebarSpace_Hoop = 0.12f;
             r.rebarCount_HoopLimb = 4;
         }), "one spacing for both zones"},
        {{u"③8@100/200(8)"}, withDefaults([](Beam2D_Data& r) {
             // A refused leg count does not hold back the rest of the stirrup: the grade and the
             // 200 mm spacing are still written.
             r.rebarIntensity_Hoop = 2;
             r.rebarSpace_Hoop = 0.2f;
         }), "eight legs are not written"},
        {{u"③8@100(7)/200(9)"}, withDefaults([](Beam2D_Data& r) {
             r.rebarIntensity_Hoop = 2;
             r.rebarSpace_Hoop = 0.2f;
         }), "legs of 7 and more leave the leg count"},
        {{u"2③25"}, withDefaults([](Beam2D_Data& r) {
             r.rebarIntensity_Top = 2;
             r.rebarRadius_Top = 0.0125f;
             r.rebarCount_Top = 2;
         }), "unplaced bars as top bars"},
        {{u"1③25"}, withDefaults([](Beam2D_Data& r) {
             // Grade and diameter are taken even though the count is refused.
             r.rebarIntensity_Top = 2;
             r.rebarRadius_Top = 0.0125f;
         }), "a count of one is not written"},
        {{u"2③45"}, withDefaults([](Beam2D_Data& r) {
             r.rebarIntensity_Top = 2;
             r.rebarCount_Top = 2;
         }), "a diameter over 40 mm is not written"},
        {{u"2③22+(4③12)"}, withDefaults([](Beam2D_Data& r) {
             // Both parts have a grade in the parsed record, but one intensity is expected for the
             // whole top side.
             r.rebarIntensity_Top = 2;
             r.rebarRadius_Top = 0.011f;
             r.rebarRadius_Top2 = 0.006f;
             r.rebarCount_Top = 2;
             r.rebarCount_Top2 = 4;
         }), "plus part"},
        {{u"3③22;3③20"}, withDefaults([](Beam2D_Data& r) {
             r.rebarIntensity_Top = 2;
             r.rebarRadius_Top = 0.011f;
             r.rebarCount_Top = 3;
             r.rebarIntensity_Bottom = 2;
             r.rebarRadius_Bottom = 0.01f;
             r.rebarCount_Bottom = 3;
         }), "top and bottom"},
        // Rows to layers, one rule for both sides: the first row count goes to the second layer.
        {{u"6③25 4/2"}, withDefaults([](Beam2D_Data& r) {
             // The parser delivers 6, 25 and row count 4 in the main part, and 25 with row count 2
             // in the plus part. The row counts replace the total of 6, and both layers get the
             // radius 0.0125.
             r.rebarIntensity_Top = 2;
             r.rebarRadius_Top = 0.0125f;
             r.rebarRadius2_Top = 0.0125f;
             r.rebarCount2_Top = 4;
             r.rebarCount_Top = 2;
         }), "rows 4/2"},
        {{u"6③25 2(-2)/4"}, withDefaults([](Beam2D_Data& r) {
             r.rebarIntensity_Top = 2;
             r.rebarRadius_Top = 0.0125f;
             r.rebarRadius2_Top = 0.0125f;
             r.rebarCount2_Top = 2;
             r.rebarCount_Top = 4;
             // The parser keeps the bracketed number as -2; the record holds it as a positive
             // count.
             r.rebarCount2_Top_UnExtended = 2;
         }), "rows with two bars not anchored"},
        {{u"G4③12"}, withDefaults([](Beam2D_Data& r) {
             r.rebarIntensity_Twist = 2;
             r.rebarCount_Twist = 4;
             r.rebarRadius_Twist = 0.006f;
         }), "side bars"},
        {{u"N6③22"}, withDefaults([](Beam2D_Data& r) {
             // Torsion bars share the Twist fields with side bars; the flag set below is what
             // tells them apart.
             r.rebarIntensity_Twist = 2;
             r.rebarCount_Twist = 6;
             r.rebarRadius_Twist = 0.011f;
             r.isTwistMatchTwist = true;
         }), "torsion bars"},
        {{u"N6③22", u"G2③12"}, withDefaults([](Beam2D_Data& r) {
             r.rebarIntensity_Twist = 2;
             r.rebarCount_Twist = 2;
             r.rebarRadius_Twist = 0.006f;
         }), "side bars after torsion bars clear the torsion flag"},
        {{u"(-0.050)"}, withDefaults([](Beam2D_Data& r) { r.offset_y = -0.05f; }), "level difference"},
        {{u"(-0.900)"}, withDefaults([](Beam2D_Data&) {}), "level difference over 0.8 m left out"},
        {{u"(150+100)"}, withDefaults([](Beam2D_Data& r) {
             // Cast-in-place heights are converted from millimetres, 150 to 0.15, while a level
             // difference such as -0.050 is already in metres.
             r.heightOnsite_0 = 0.15f;
             r.heightOnsite_1 = 0.1f;
         }), "cast-in-place heights"},
    };
    for (const Case& c : cases) {
        const Beam2D_Data r = applied(c.lines);
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(r.sameParameters(c.record)) << r.annotationText(false, true) << " / "
                                                << c.record.annotationText(false, true);
        // Asserted by itself, so that the torsion flag is checked whatever sameParameters
        // compares.
        EXPECT_EQ(r.isTwistMatchTwist, c.record.isTwistMatchTwist);
    }

    // Unplaced bars stay out unless asked for; a second group places both.
    EXPECT_TRUE(applied({u"2③25"}, false).sameParameters(Beam2D_Data("KL1")));
    UniformSetting bottom = parsed(u"4③25");
    // The move turns the unplaced flag into the bottom flag, which is why these bars are written
    // although placing is off below.
    bottom.moveBarsToBottom();
    Beam2D_Data r("KL1");
    applyNotation(r, bottom, false);
    EXPECT_EQ(r.rebarCount_Bottom, 4);
    EXPECT_FLOAT_EQ(r.rebarRadius_Bottom, 0.0125f);
    EXPECT_EQ(r.rebarCount_Top, 4);
    // Grade 4 lies outside the glyph grades 0..3; moving the bars leaves it on the emptied top
    // group.
    EXPECT_EQ(r.rebarIntensity_Top, 4);
}

TEST(BeamNotationSettings, TwoRowGroups)
{
    // "/" starts the second row: row 1 (2 bars of 25 plus 2 of 22) into layer 2, row 2 into
    // layer 1, bars not anchored summed per row.
    UniformSetting d;
    std::vector<std::u16string> tokens{u"\n2\uE53225", u"+2\uE53222(-1)", u"/4\uE53220"};
    parseNotationTokens(tokens, {}, {}, d);
    d.moveBarsToBottom();
    Beam2D_Data r("KL1");
    applyNotation(r, d, false);
    EXPECT_EQ(r.rebarCount2_Bottom, 2);
    EXPECT_EQ(r.rebarCount2_Bottom2, 2);
    EXPECT_FLOAT_EQ(r.rebarRadius2_Bottom, 0.0125f);
    EXPECT_FLOAT_EQ(r.rebarRadius2_Bottom2, 0.011f);
    // Row 1 has (-1) on its 22 mm part and nothing on its 25 mm part, so the sum is 1.
    EXPECT_EQ(r.rebarCount2_Bottom_UnExtended, 1);
    EXPECT_EQ(r.rebarCount_Bottom, 4);
    EXPECT_FLOAT_EQ(r.rebarRadius_Bottom, 0.01f);
    EXPECT_EQ(r.rebarIntensity_Bottom, 2);
}

TEST(BeamNotationSettings, NamesAndCopies)
{
    // A suffix is an underscore followed by digits: "KL_" lacks the digits, "12" lacks the
    // underscore, and "3F_KL1_1" loses its last part but keeps the earlier underscore.
    const std::pair<const char*, const char*> stripped[] = {
        {"KL1_12", "KL1"}, {"KL1", "KL1"}, {"KL_", "KL_"}, {"3F_KL1_1", "3F_KL1"}, {"12", "12"}, {"", ""},
    };
    for (const auto& [in, out] : stripped)
        EXPECT_EQ(stripNumericSuffix(in), out) << in;

    // Full-width brackets and a blank before the bracket are handled too. Of two bracket groups
    // just the last goes, while a doubled opening bracket goes entirely.
    const std::pair<std::u16string, std::u16string> spans[] = {
        {u"KL1(2A)", u"KL1"}, {u"KL1 （2）", u"KL1"}, {u"L(2)", u"L(2)"}, {u"(2)", u"(2)"},
        {u"KL1((2)", u"KL1"}, {u"WKL3", u"WKL3"}, {u"KL1(2)(3)", u"KL1(2)"},
    };
    for (const auto& [in, out] : spans)
        EXPECT_EQ(nameWithoutSpans(in), out);

    // The target has a different name from the source, so a copy that also took the name would be
    // noticed.
    Beam2D_Data target("3F_KL1_1");
    Beam2D_Data source = applied({u"KL1(2) 300x600", u"③8@100/200(2)"});
    source.comment = "from the plan";
    copyRecognizedValues(target, source);
    EXPECT_EQ(target.name, "3F_KL1_1");
    EXPECT_EQ(target.comment, "from the plan");
    EXPECT_TRUE(target.sameParameters(source));
}

// Recognised records are applied on a search worker: torsion and side bars switch the record's
// flag only, never the building's beams that use a library section of the same name.
class SectionUsersSpy : public PropertyLibraryUsers {
public:
    bool isNameInUse(int, const std::string&) override { return false; }
    void refreshUsers(int, const std::string&) override {}
    void renameReferences(int, const std::string&, const std::string&) override {}
    std::vector<beamSetting2*> beamSettingsOfSection(const std::string&) override
    {
        // Counts the lookups and returns an empty list, so no beam can be changed through the spy.
        ++calls;
        return {};
    }
    int calls = 0;
};

TEST(BeamNotationSettings, TorsionBarsTouchOnlyTheRecord)
{
    auto spy = std::make_shared<SectionUsersSpy>();
    setPropertyLibraryUsers(spy);
    const Beam2D_Data torsion = applied({u"N6③22"});
    EXPECT_TRUE(torsion.isTwistMatchTwist);
    // Covers the other direction, where the flag is switched off again; the call count below spans
    // both.
    const Beam2D_Data side = applied({u"N6③22", u"G2③12"});
    EXPECT_FALSE(side.isTwistMatchTwist);
    EXPECT_EQ(spy->calls, 0);
    // The users are global, so the spy must not stay installed for later tests. The EXPECT checks
    // above do not end the test on failure, so this reset is still reached.
    setPropertyLibraryUsers(nullptr);
}

}  // namespace
}  // namespace zel
