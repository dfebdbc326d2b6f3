// Identification data of beams: sizes in biased millimetres, the plain and the turned record of a
// symmetric beam, and the items that tell otherwise equal beams apart (built-ins, haunches, hoop
// kinds, special ends).
#include <gtest/gtest.h>

#include "BeamFixture.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/ComponentNumbering.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarKinds.h"
#include "wall/WallBuildIn_base.h"

using namespace zel;
using namespace zel::test::beam;

namespace {

// The beam runs 6 m along x and is 0.3 m wide, starting at the given z, and is regenerated before
// it is returned, so the caller can ask for its identification data at once. Calls with z 0 and 2
// give two beams of equal size, 1.7 m apart.
std::shared_ptr<Beam2> builtBeam(BeamFloor& f, float z)
{
    auto beam = f.beam(0, z, 6, z + 0.3f);
    beam->regenerate();
    return beam;
}

bool sameNumber(Beam2& a, Beam2& b)
{
    // Both records are made anew on each call, so a change shows up here once the beam has been
    // regenerated. The flags admit a reversed match too.
    return a.makeIdData()->matches(*b.makeIdData(), kNumberAllLists | kNumberReversedMatches, 0);
}

}  // namespace

TEST(BeamIdentityTest, WithoutADrawingSettingOnlyTheTypeCode)
{
    // This beam comes straight from the factory, without the floor fixture, and is never
    // regenerated.
    auto beam = makeObject<Beam2>();
    const auto id = beam->buildIdData(false);
    EXPECT_EQ(id->typeFlag, 0x200u);
    for (const auto& list : id->lists)
        EXPECT_TRUE(list.empty());
}

TEST(BeamIdentityTest, SizesInBiasedMillimetres)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = builtBeam(f, 0);
    const auto id = beam->buildIdData(false);
    // Asserted rather than expected, because the entries are indexed below.
    ASSERT_EQ(id->lists[0].size(), 4u);
    // Worked out: 6.0 + 2 x 0.01 = 6.02 m, so 6020 mm, stored as 38020.
    EXPECT_EQ(id->lists[0][0], 6020u + 32000u);  // 6.0 m with 0.01 at both supports
    EXPECT_EQ(id->lists[0][1], 300u + 32000u);
    EXPECT_EQ(id->lists[0][3], 600u + 32000u);
    EXPECT_FALSE(id->lists[7].empty());   // bar lengths
    EXPECT_FALSE(id->lists[13].empty());  // hoops
}

TEST(BeamIdentityTest, SymmetricBeamReadsTheSameTurned)
{
    defineBeamType("B-test");
    BeamFloor f;
    // builtBeam() would not do here: the ring count has to be set before the beam is regenerated.
    auto beam = f.beam(0, 0, 6, 0.3f);
    // Two rings: a middle ring would sit 0.05 off the centre.
    beam->setting->mRingsCount = 2;
    beam->regenerate();
    const auto plain = beam->buildIdData(false), turned = beam->buildIdData(true);
    for (size_t k = 0; k < plain->lists.size(); ++k) {
        // List 17 holds an angle that differs between the two records by design; it is compared
        // after the loop.
        if (k == 17)
            continue;
        const auto& a = plain->lists[k];
        const auto& b = turned->lists[k];
        ASSERT_EQ(a.size(), b.size()) << "list " << k;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) {
                // Only the first difference of a list is reported, then the loop goes on with the
                // next list.
                ADD_FAILURE() << "list " << k << " entry " << i << ": " << a[i] << " / " << b[i];
                break;
            }
    }
    ASSERT_EQ(plain->lists[17].size(), 1u);
    // Turning adds half a circle: 0 becomes 180, and 270 becomes 90.
    EXPECT_EQ((plain->lists[17][0] + 180) % 360, turned->lists[17][0]);
}

TEST(BeamIdentityTest, ItemsBeyondTheBarsTellBeamsApart)
{
    defineBeamType("B-test");
    // The property is entered in the library under the same name that the built-in of the first
    // case refers to.
    auto hole = std::dynamic_pointer_cast<BeamBuildInProperty>(getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate("id-hole"));
    hole->type = 0;
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*change)(Beam2&);
    };
    const Case cases[] = {
        {"built-in item",
         [](Beam2& b) { b.builtIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(1, 0.2f), 1, "id-hole")); }},
        {"haunch",
         [](Beam2& b) {
             b.setting->haunches[0].AxillData_Create = 1;
             b.markRenderDataDirty();
         }},
        {"hoop kind",
         [](Beam2& b) {
             b.setting->mRebar_Type_Hooping = 1;
             b.setting->mAnti_Earthquake_Level = 3;
             b.dirtyHoops = 1;
         }},
        {"special ends",
         [](Beam2& b) {
             b.setting->UseSpecialEnd = 1;
             b.dirtySpecialEnds = 1;
         }},
        {"consolidation plates", [](Beam2& b) { b.setting->mIsSetConsolidatePlate = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new floor for each case keeps one change from reaching the next.
        BeamFloor f;
        auto a = builtBeam(f, 0), b = builtBeam(f, 2);
        // The pair must match before the change; otherwise the mismatch expected afterwards would
        // prove nothing.
        ASSERT_TRUE(sameNumber(*a, *b));
        c.change(*b);
        b->regenerate();
        EXPECT_FALSE(sameNumber(*a, *b));
    }
}
