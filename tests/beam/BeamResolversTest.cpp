// Plan-notation values of a beam resolved through the automatic mark and the beam's drawing
// setting; the resolvers only read.
#include <gtest/gtest.h>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "foundation/ArchiveWriter.h"
#include "model/ObjectFactory.h"
#include "recognition/SearchResult.h"

namespace zel {
namespace {

// The automatic mark, -666666, as a real and as an integer; a setting field that holds it defers
// to the drawing.
constexpr float kAuto = beamSetting2::kAutomatic;
constexpr int32_t kAutoInt = beamSetting2::kAutomaticInt;

// Ties a beam to a search result that names its setting KL1, and optionally puts drawing data
// under that name. Without it drawing stays null, so a test that touches f.drawing must pass true.
struct ResolverBeamFixture {
    std::shared_ptr<Beam2> beam = makeObject<Beam2>();
    std::shared_ptr<SearchResult> result = std::make_shared<SearchResult>(3);
    std::shared_ptr<Beam2D_Data> drawing;

    explicit ResolverBeamFixture(bool withDrawing)
    {
        // The section library is shared by the tests. Clearing it first keeps an earlier KL1 from
        // turning up in a fixture built without a drawing.
        getPropertyLibrary(kPropertyBeamSection).clear();
        result->beamSettingName = "KL1";
        beam->linkReference(result);
        if (withDrawing) {
            drawing = getOrCreateBeam2DData("KL1");
            drawing->width = 0.3f;
            drawing->height = 0.7f;
            drawing->offset_y = -0.05f;
            drawing->rebarRadius_Bottom = 0.0125f;
            drawing->rebarRadius2_Bottom = 0.0f;
            drawing->rebarRadius2_Bottom2 = 0.0f;
            drawing->rebarCount_Bottom = 5;
            drawing->rebarIntensity_Hoop = 2;
            drawing->isTwistMatchTwist = true;
            drawing->rebarCount_Twist = 4;
        }
    }
    ~ResolverBeamFixture() { getPropertyLibrary(kPropertyBeamSection).clear(); }
};

// Saving to bytes compares the stored values in one go; fields that save leaves out go unnoticed
// here.
std::string recordOf(const beamSetting2& s)
{
    ArchiveWriter w;
    s.save(w);
    return w.bytes();
}

TEST(BeamResolvers, OwnValueUnlessAutomaticElseTheDrawing)
{
    ResolverBeamFixture f(true);
    beamSetting2& s = *f.beam->setting;
    EXPECT_FLOAT_EQ(f.beam->resolveWidth(), 0.3f);
    EXPECT_FLOAT_EQ(f.beam->resolveAutoDrawingValue(), 0.7f);
    EXPECT_FLOAT_EQ(f.beam->resolveOffset_y(), -0.05f);
    EXPECT_EQ(f.beam->resolveRebarCount_Bottom(), 5);
    EXPECT_EQ(f.beam->resolveRebarIntensity_Hoop(), 2);
    s.mWidth = 0.25f;
    EXPECT_FLOAT_EQ(f.beam->resolveWidth(), 0.25f);
    // Within 1 of the mark is automatic; two away is a value of its own.
    s.mRebarCount_Bottom = kAutoInt + 1;
    EXPECT_EQ(f.beam->resolveRebarCount_Bottom(), 5);
    s.mRebarCount_Bottom = -666668;
    EXPECT_EQ(f.beam->resolveRebarCount_Bottom(), -666668);
    // Floats of this size are 1/16 apart, so adding 0.5 does change the value, to -666665.5, which
    // is still within 1 of the mark.
    s.mWidth = kAuto + 0.5f;
    EXPECT_FLOAT_EQ(f.beam->resolveWidth(), 0.3f);
}

TEST(BeamResolvers, SecondDiametersFallBackToTheFirst)
{
    ResolverBeamFixture f(true);
    // Both second diameters of row 2 are 0: the chain ends at the resolved first bottom diameter.
    EXPECT_FLOAT_EQ(f.beam->resolveRebarRadius2_Bottom2(), 0.0125f);
    EXPECT_FLOAT_EQ(f.beam->resolveRebarRadius2_Bottom(), 0.0125f);
    // Row 2 has neither a value of its own nor one in the drawing, so it takes what the first
    // row's second diameter resolves to, now 0.01.
    f.beam->setting->mRebarRadius2_Bottom = 0.01f;
    EXPECT_FLOAT_EQ(f.beam->resolveRebarRadius2_Bottom2(), 0.01f);
    f.beam->setting->mRebarRadius2_Bottom2 = 0.008f;
    EXPECT_FLOAT_EQ(f.beam->resolveRebarRadius2_Bottom2(), 0.008f);
}

TEST(BeamResolvers, WithoutADrawingSetting)
{
    ResolverBeamFixture f(false);
    // Flag 0 marks the beam as not detailed; with 1, storeAutoDefaults below would leave the marks
    // in place.
    f.beam->setDetailFlag(0);
    const std::string before = recordOf(*f.beam->setting);
    EXPECT_EQ(f.beam->resolveWidth(), kAuto);
    EXPECT_EQ(f.beam->resolveRebarCount_Twist(), kAutoInt);
    // This one falls back to a fixed 4, where the width and the twist count hand back the mark.
    EXPECT_EQ(f.beam->resolveRebarIntensity_Top(), 4);
    EXPECT_EQ(f.beam->resolveIsTwistMatchTwist(), kAutoInt);
    EXPECT_EQ(f.beam->resolveRebarRadius2_Bottom2(), kAuto);  // the own mark
    // Height and offset give the plain defaults but store nothing while only reading.
    EXPECT_FLOAT_EQ(f.beam->resolveAutoDrawingValue(), 0.6f);
    EXPECT_FLOAT_EQ(f.beam->resolveOffset_y(), 0.0f);
    EXPECT_EQ(recordOf(*f.beam->setting), before);
    // The application thread stores them.
    f.beam->storeAutoDefaults();
    EXPECT_FLOAT_EQ(f.beam->setting->mHeight, 0.6f);
    EXPECT_FLOAT_EQ(f.beam->setting->mOffset_y, 0.0f);
    // A detailed beam keeps its marks.
    ResolverBeamFixture g(false);
    g.beam->setDetailFlag(1);
    g.beam->storeAutoDefaults();
    EXPECT_EQ(g.beam->setting->mHeight, kAuto);
}

TEST(BeamResolvers, TieRadiusFromTheWidth)
{
    struct Case {
        float width;
        float radius;
    };
    // The beam's own width overrides the drawing's 0.3. The switch from 0.003 to 0.004 lies
    // between 0.3495 and 0.3496, so a width of 0.35 already gets the thicker tie.
    for (const Case& c : {Case{0.3495f, 0.003f}, Case{0.3496f, 0.004f}, Case{0.2f, 0.003f}, Case{0.5f, 0.004f}}) {
        ResolverBeamFixture f(true);
        f.beam->setting->mWidth = c.width;
        EXPECT_FLOAT_EQ(f.beam->resolveShroudRadius(), c.radius) << c.width;
    }
    ResolverBeamFixture f(true);
    // With the automatic radius off the stored radius is returned; 0.005 is neither of the two
    // values the width rule gives.
    f.beam->setting->mAutoRebarRadius_shroud = 0;
    f.beam->setting->mShroudRadius = 0.005f;
    EXPECT_FLOAT_EQ(f.beam->resolveShroudRadius(), 0.005f);
}

TEST(BeamResolvers, TorsionSwitch)
{
    ResolverBeamFixture f(true);
    EXPECT_EQ(f.beam->resolveIsTwistMatchTwist(), 1);
    f.beam->setting->mIsTwistMatchTwist = 0;
    EXPECT_EQ(f.beam->resolveIsTwistMatchTwist(), 0);
    // Torsion without side bars on a beam reaching the height threshold is structural.
    f.beam->setting->mIsTwistMatchTwist = kAutoInt;
    // The drawing's height of 0.7 is above the 0.45 set below, so without side bars its torsion
    // flag is overruled and 0 comes back.
    f.drawing->rebarCount_Twist = 0;
    f.beam->setting->mHwThresholdValue = 0.45f;
    EXPECT_EQ(f.beam->resolveIsTwistMatchTwist(), 0);
    // With the threshold off the missing side bars no longer matter and the drawing's flag
    // decides.
    f.beam->setting->mUseHwThreshold = 0;
    EXPECT_EQ(f.beam->resolveIsTwistMatchTwist(), 1);
}

}  // namespace
}  // namespace zel
