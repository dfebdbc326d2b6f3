// Columns, beams and plain walls made from recognised results, and the beam and slab depths that
// size them.
#include <gtest/gtest.h>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/Wall.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"

using namespace zel;
using VORN::Vector3;

namespace {

// A rectangle in plan from (x0, z0) to (x1, z1), or its first n corners with extra points.
std::shared_ptr<SearchResult> rectResult(int32_t kind, float x0, float z0, float x1, float z1, size_t points = 4)
{
    auto r = std::make_shared<SearchResult>(kind);
    // The corners run round the rectangle and the fifth point lies halfway along the closing edge,
    // so five points describe the same shape as four, while three leave a triangle. The table
    // holds five entries, so `points` must stay within 0 to 5.
    const Vector3 corners[] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, {x0, 0, (z0 + z1) / 2}};
    for (size_t i = 0; i < points; ++i)
        r->recognisedOutline.push_back(corners[i]);
    return r;
}

std::shared_ptr<FloorLayer> newFloor(float storeyHeight = 3.0f)
{
    auto floor = makeObject<FloorLayer>();
    floor->storeyHeight = storeyHeight;
    return floor;
}

// A result carries the name of its type, not the type itself, so the name has to be registered
// here before a column is made from a result that uses it.
void defineColumnType(const std::string& name) { getPropertyLibrary(kPropertyColumnSection).getOrCreate(name); }

// Height and offset are written on each call, so a name that already exists takes the new values.
// A negative offset lowers the beam: height 0.5 with offset -0.1 reaches 0.6 down.
std::shared_ptr<Beam2D_Data> defineBeamType(const std::string& name, float height, float offset)
{
    auto type = std::dynamic_pointer_cast<Beam2D_Data>(getPropertyLibrary(kPropertyBeamSection).getOrCreate(name));
    type->height = height;
    type->offset_y = offset;
    return type;
}

}  // namespace

TEST(RecognitionMembersTest, EachMakerNeedsEnoughOutlinePointsAndAShownResult)
{
    struct Case {
        size_t points;
        bool hidden;
        bool column, beam, wall;
    };
    // A column needs three points, a beam or a wall four, and a hidden result yields nothing even
    // with four.
    const Case cases[] = {{2, false, false, false, false},
                          {3, false, true, false, false},
                          {4, false, true, true, true},
                          {5, false, true, true, true},
                          {4, true, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, hidden " << c.hidden);
        auto floor = newFloor();
        // The same result of kind 1 goes through all three makers, so the outcome rests on the
        // point count and the hidden flag, not on the kind.
        auto r = rectResult(1, 0, 0, 1, 1, c.points);
        r->hidden = c.hidden;
        EXPECT_EQ(floor->makeColumnFromResult(r) != nullptr, c.column);
        EXPECT_EQ(floor->makeBeamFromResult(r) != nullptr, c.beam);
        EXPECT_EQ(floor->makeCastWallFromResult(r) != nullptr, c.wall);
        // The bools add up as 0 or 1: four points give three children, three points give the
        // column alone, two points or a hidden result give none. A maker that returns null must
        // therefore leave no child behind.
        EXPECT_EQ(floor->getChildren().size(), size_t(c.column) + c.beam + c.wall);
        for (const auto& member : floor->getChildren())
            EXPECT_EQ(member->getSearchResult(), r.get()) << std::hex << member->getTypeFlag();
    }
}

TEST(RecognitionMembersTest, ColumnDetailFlagNeedsBothFlagsAndAKnownType)
{
    defineColumnType("KZ-detail");
    struct Case {
        bool prefabricated, withDrawing;
        const char* type;
        uint8_t detail;
    };
    // The first case sets the flag; each later one spoils a single condition. An empty type name
    // counts as unknown.
    for (const Case& c : {Case{true, true, "KZ-detail", 1}, Case{true, false, "KZ-detail", 0},
                          Case{false, true, "KZ-detail", 0}, Case{true, true, "KZ-unknown", 0},
                          Case{true, true, "", 0}}) {
        SCOPED_TRACE(c.type);
        auto floor = newFloor();
        auto r = rectResult(1, 0, 0, 0.5f, 0.5f);
        r->prefab = c.prefabricated;
        r->prefabEnabled = c.withDrawing;
        r->columnSettingName = c.type;
        auto column = floor->makeColumnFromResult(r);
        ASSERT_TRUE(column);
        EXPECT_EQ(column->layerColours, c.detail);
    }
}

TEST(RecognitionMembersTest, ParameterLengthsOutsideTheirRangeLeaveTheSetting)
{
    struct Case {
        int32_t mm;
        float column, beam;  // the settings' cover after the maker
    };
    // The defaults are read from fresh settings, so the rejected cases compare with whatever the
    // constructors give and not with a copied number.
    const ColumnSetting2 columnDefaults;
    const beamSetting2 beamDefaults;
    const float c0 = columnDefaults.mProtection_layer_thickness, b0 = beamDefaults.mProtection_Layer_Thickness;
    // The two members accept different ranges, given in millimetres and stored in metres: 12 suits
    // the beam alone, 31 and 100 the column alone, 25 and 30 both, 9 and 102 neither. A rejected
    // value is not clamped to the nearest limit; the default stays.
    for (const Case& c : {Case{12, c0, 0.012f}, Case{25, 0.025f, 0.025f}, Case{9, c0, b0}, Case{30, 0.03f, 0.03f},
                          Case{31, 0.031f, b0}, Case{100, 0.1f, b0}, Case{102, c0, b0}}) {
        SCOPED_TRACE(c.mm);
        auto floor = newFloor();
        auto r = rectResult(1, 0, 0, 2, 0.3f);
        // The last two numbers arrive as concrete grade 4 and earthquake level 3. They are
        // expected in every case, so a cover out of range must not stop the other parameters from
        // being taken.
        r->commentSetting = std::make_shared<SearchResult::GfcCommentSetting>(SearchResult::GfcCommentSetting{c.mm, 0, 4, 3});
        auto column = floor->makeColumnFromResult(r);
        auto beam = floor->makeBeamFromResult(r);
        ASSERT_TRUE(column && beam);
        EXPECT_FLOAT_EQ(column->setting->mProtection_layer_thickness, c.column);
        EXPECT_FLOAT_EQ(beam->setting->mProtection_Layer_Thickness, c.beam);
        EXPECT_EQ(column->setting->mAnti_Earthquake_Level_main, 3);
        EXPECT_EQ(column->setting->ComboboxConcreteIntensity, 4);
        EXPECT_EQ(beam->setting->mAnti_Earthquake_Level, 3);
        EXPECT_EQ(beam->setting->mConcrete_Intensity, 4);
    }
}

TEST(RecognitionMembersTest, BeamTakesLengthWidthAndPlacementFromItsOutline)
{
    auto floor = newFloor();
    // The x range 1 to 5 gives the length 4, the z range 2 to 2.3 the width 0.3, and the beam sits
    // on the centre line at z = (2 + 2.3) / 2 = 2.15.
    auto r = rectResult(3, 1, 2, 5, 2.3f);
    auto beam = floor->makeBeamFromResult(r);
    ASSERT_TRUE(beam);
    EXPECT_NEAR(beam->length, 4.0f, 1e-5f);
    EXPECT_NEAR(beam->width, 0.3f, 1e-5f);
    EXPECT_NEAR(beam->getPosition().z, 2.15f, 1e-5f);
    EXPECT_EQ(beam->getOwner().lock(), floor);
}

TEST(RecognitionMembersTest, DeepestFramingBeamFromModelsThenTypes)
{
    defineBeamType("KL-700", 0.7f, 0.0f);
    defineBeamType("KL-500-down", 0.5f, -0.1f);
    auto floor = newFloor();
    const auto beamResult = [&](const char* type, float modelY, bool withModel) {
        auto b = rectResult(3, 0, 0, 4, 0.3f);
        b->beamSettingName = type;
        if (withModel) {
            // This pointer ends with the block; the floor keeps the beam as its child, so the
            // floor has to outlive the cases that measure it.
            auto beam = floor->makeBeamFromResult(b);
            beam->setPosition(Vector3(0, modelY, 0), false, false);
        }
        return b;
    };
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<SearchResult>> beams;
        float depth;
    };
    // Both of these links name the 0.7 type, so counting either would turn the last case's 0.6
    // into 0.7.
    auto hidden = beamResult("KL-700", 0, false);
    hidden->hidden = true;
    auto slab = beamResult("KL-700", 0, false);
    slab->kind = 4;
    // A model below y 0 gives its depth as -y, whatever its type says. Otherwise a known type
    // gives height minus offset, 0.5 - (-0.1) = 0.6, and the deepest beam wins. With nothing
    // usable the depth is 0.6.
    const Case cases[] = {
        {"no beams", {}, 0.6f},
        {"model at -0.45 wins over a deeper type", {beamResult("KL-700", -0.45f, true)}, 0.45f},
        {"type without model", {beamResult("KL-700", 0, false)}, 0.7f},
        {"type lowered by its offset", {beamResult("KL-500-down", 0, false)}, 0.6f},
        {"model at y 0 falls back to its type", {beamResult("KL-700", 0, true)}, 0.7f},
        {"deepest of several", {beamResult("KL-700", -0.45f, true), beamResult("", -0.8f, true)}, 0.8f},
        {"unknown type and no model", {beamResult("KL-none", 0, false)}, 0.6f},
        {"hidden and non-beam links ignored", {hidden, slab}, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wall = rectResult(2, 0, 0, 3, 0.2f);
        for (const auto& b : c.beams)
            wall->addLink(b);
        EXPECT_NEAR(deepestFramingBeamDepth(*wall), c.depth, 1e-6f);
    }
}

TEST(RecognitionMembersTest, CastWallStandsOnTheFloorBottomUpToTheDeepestBeam)
{
    for (const float storey : {3.0f, 2.9f}) {
        auto floor = newFloor(storey);
        auto r = rectResult(2, 2, 1, 5, 1.2f);
        auto wall = std::dynamic_pointer_cast<Wall>(floor->makeCastWallFromResult(r));
        ASSERT_TRUE(wall);
        // The outline lies in plan, so `thickness` holds the wall's height. No beam is linked and
        // the default depth 0.6 applies: a storey of 3.0 gives 2.4, one of 2.9 gives 2.3.
        EXPECT_NEAR(wall->thickness, storey - 0.6f, 1e-5f);
        // The floor's origin is at the top of its storey, hence the negative y. The wall is placed
        // at its first outline corner and its vertices are relative to that: (5, 1.2) less (2, 1)
        // gives (3, 0.2).
        EXPECT_EQ(wall->getPosition(), Vector3(2, -storey, 1));
        ASSERT_FALSE(wall->outline->lines.empty());
        const auto& v = wall->outline->lines[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[0].position(), Vector3(0, 0, 0));
        EXPECT_NEAR(v[2].x, 3.0f, 1e-6f);
        EXPECT_NEAR(v[2].z, 0.2f, 1e-6f);
    }
}

TEST(RecognitionMembersTest, CastWallUnderADeepBeamEndsAtItsUnderside)
{
    defineBeamType("KL-800", 0.8f, 0.0f);
    auto floor = newFloor(3.0f);
    auto beam = rectResult(3, 2, 1, 5, 1.2f);
    beam->beamSettingName = "KL-800";
    auto r = rectResult(2, 2, 1, 5, 1.2f);
    // The beam has no model, so its depth comes from the type: 3.0 - 0.8 = 2.2, where the default
    // depth would give 2.4.
    r->addLink(beam);
    auto wall = std::dynamic_pointer_cast<Wall>(floor->makeCastWallFromResult(r));
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall->thickness, 2.2f, 1e-5f);
}

TEST(RecognitionMembersTest, SlabDepthAtABeamTakesTheDeepestAdjoiningRegion)
{
    auto floor = newFloor();
    auto beamResult = rectResult(3, 0, 0, 4, 0.3f);
    auto beam = floor->makeBeamFromResult(beamResult);
    ASSERT_TRUE(beam);
    beam->slabSetting = std::make_shared<plateSetting>();  // 0.06 + 0.07

    // The plate is tied to its region's result and that result to the beam's, which leads from
    // `beamResult` to the plate's own setting. The returned pair keeps the plate alive even when
    // no floor owns it.
    const auto region = [&](float panel, float topping, bool onFloor) {
        auto r = rectResult(4, 0, 0.3f, 4, 3);
        auto plate = makeObject<Plate>();
        auto s = std::make_shared<plateSetting>();
        s->panelThickness = panel;
        s->toppingThickness = topping;
        plate->setOwnSetting(s);
        if (onFloor)
            floor->addChild(plate);
        plate->linkReference(r);
        beamResult->addLink(r);
        return std::make_pair(r, plate);
    };
    // No region is linked yet, so the beam's own slab setting decides.
    EXPECT_NEAR(beam->adjoiningSlabDepth(*beamResult), 0.13f, 1e-6f);
    auto a = region(0.06f, 0.07f, true);
    auto b = region(0.08f, 0.07f, true);
    EXPECT_NEAR(beam->adjoiningSlabDepth(*beamResult), 0.15f, 1e-6f);
    // A region without an owner, or a removed one, does not count.
    auto c = region(0.2f, 0.07f, false);
    // Region c would give 0.27 and b 0.15; with both out of account, a is left with 0.13.
    b.second->setRemoved(true, false, false);
    EXPECT_NEAR(beam->adjoiningSlabDepth(*beamResult), 0.13f, 1e-6f);
}
