// The wall's built-in step: which mesh or bar each item becomes, hand holes sized from the box they
// serve and numbered by size, and the tubes (between linked items, cable-box outlets, free tubes)
// against routes worked by hand from the port and router rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BuiltInFixtures.h"
#include "RecordingConsole.h"
#include "catalogue/PropertyLookups.h"
#include "geometry/MultiLine.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;
using builtintest::linesOf;
using builtintest::liveBars;
using builtintest::makeWall;
using builtintest::Types;
using VORN::Vector2;
using VORN::Vector3;

namespace {

using Lines = std::vector<std::vector<Vector3>>;

void expectLines(const Lines& got, const Lines& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t l = 0; l < want.size(); ++l) {
        ASSERT_EQ(got[l].size(), want[l].size()) << what << " line " << l;
        for (size_t i = 0; i < want[l].size(); ++i) {
            EXPECT_NEAR(got[l][i].x, want[l][i].x, 1e-5f) << what << " line " << l << " point " << i;
            EXPECT_NEAR(got[l][i].y, want[l][i].y, 1e-5f) << what << " line " << l << " point " << i;
            EXPECT_NEAR(got[l][i].z, want[l][i].z, 1e-5f) << what << " line " << l << " point " << i;
        }
    }
}

std::shared_ptr<WallBuildIn_CableBox> cableBox(const std::string& name, Vector2 at, int32_t outletUp = 2)
{
    auto box = std::make_shared<WallBuildIn_CableBox>(at, 1, name);
    box->outletUp = outletUp;
    return box;
}

void regenerate(Wall_prefab3D& wall)
{
    wall.regenFlags[6] = wall.regenFlags[7] = 1;
    wall.generateBuildIns();
}

}  // namespace

// ---- Router ------------------------------------------------------------------------------------------

TEST(BuiltInRegenerationTest, RouterLinesByHand)
{
    const float b = 0.0175f, e = 0.02f;
    struct Case {
        const char* what;
        bool single;
        Vector3 S, E;
        int startSide, endSide;
        float c, d;
        Lines want;
    };
    const Case cases[] = {
        // Straight along x: no bends, both entry depths.
        {"straight", false, {1.043f, 1.2f, 0}, {1.457f, 1.2f, 0}, 2, 0, 0.01f, 0.01f,
         {{{1.033f, 1.2f - b, 0}, {1.043f, 1.2f - b, 0}, {1.457f, 1.2f - b, 0}, {1.467f, 1.2f - b, 0}},
          {{1.033f, 1.2f + b, 0}, {1.043f, 1.2f + b, 0}, {1.457f, 1.2f + b, 0}, {1.467f, 1.2f + b, 0}}}},
        // Two coordinates differ: bend points e outside both ports.
        {"bent", false, {1.0f, 1.243f, 0}, {1.6f, 1.557f, 0}, 1, 3, 0.01f, 0.1f,
         {{{1.0f - b, 1.233f, 0}, {1.0f - b, 1.243f, 0}, {1.0f - b, 1.243f + e, 0}, {1.6f - b, 1.557f - e, 0},
           {1.6f - b, 1.557f, 0}, {1.6f - b, 1.657f, 0}},
          {{1.0f + b, 1.233f, 0}, {1.0f + b, 1.243f, 0}, {1.0f + b, 1.243f + e, 0}, {1.6f + b, 1.557f - e, 0},
           {1.6f + b, 1.557f, 0}, {1.6f + b, 1.657f, 0}}}},
        // No entry depth at the end: one point fewer; single: the middle line alone.
        {"single, outlet", true, {1.0f, 1.243f, 0.05f}, {1.0f, 2.79f, 0.05f}, 1, 3, 0.01f, 0.0f,
         {{{1.0f, 1.233f, 0.05f}, {1.0f, 1.243f, 0.05f}, {1.0f, 2.79f, 0.05f}}}},
        // x and z differ: bends too; the across direction of side 0 is y.
        {"bent in depth", false, {2.0f, 1.0f, -0.05f}, {1.5f, 1.0f, 0.05f}, 0, 2, 0.0f, 0.0f,
         {{{2.0f, 1.0f - b, -0.05f}, {2.0f - e, 1.0f - b, -0.05f}, {1.5f + e, 1.0f - b, 0.05f}, {1.5f, 1.0f - b, 0.05f}},
          {{2.0f, 1.0f + b, -0.05f}, {2.0f - e, 1.0f + b, -0.05f}, {1.5f + e, 1.0f + b, 0.05f}, {1.5f, 1.0f + b, 0.05f}}}},
    };
    for (const Case& c : cases) {
        MultiLine shape;
        shape.addPoint({9, 9, 9});  // replaced
        routeTube(c.single, c.S, c.E, c.startSide, c.endSide, b, c.c, c.d, e, shape);
        Lines got;
        for (const SingleLine& line : shape.lines) {
            got.emplace_back();
            for (const LineVertex& v : line.vertices) {
                got.back().push_back(v.position());
                EXPECT_EQ(v.arcValue, 0.0f) << c.what;
            }
        }
        expectLines(got, c.want, c.what);
    }
}

// ---- Tubes -------------------------------------------------------------------------------------------

TEST(BuiltInRegenerationTest, LinkTubesBetweenBoxesAndToHandHoles)
{
    Types types;
    auto type = types.cableBox("86", 86, 86, 100);
    type->outPutLineInsideCableBoxDistance = 0.01f;
    const float b = 0.0175f;

    // Two boxes side by side at one height: a straight double tube, four points a line.
    {
        auto wall = makeWall();
        auto a = cableBox("86", {1.0f, 1.2f});
        auto c = cableBox("86", {1.5f, 1.2f});
        WallBuildIn_base::linkBuildIns(*a, c);
        wall->buildIns = {a, c};
        regenerate(*wall);
        const auto bars = liveBars(wall->barGroupH);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_FLOAT_EQ(bars[0]->radius, 0.01f);
        for (const SingleLine& line : bars[0]->shape.lines)
            EXPECT_EQ(line.displayFlags, 0u);
        expectLines(linesOf(*bars[0]),
                    {{{1.033f, 1.2f - b, 0}, {1.043f, 1.2f - b, 0}, {1.457f, 1.2f - b, 0}, {1.467f, 1.2f - b, 0}},
                     {{1.033f, 1.2f + b, 0}, {1.043f, 1.2f + b, 0}, {1.457f, 1.2f + b, 0}, {1.467f, 1.2f + b, 0}}},
                    "side by side");
    }
    // Single-tube types at both ends: one middle line.
    {
        type->type2 = 1;
        auto wall = makeWall();
        auto a = cableBox("86", {1.0f, 1.2f});
        auto c = cableBox("86", {1.5f, 1.2f});
        WallBuildIn_base::linkBuildIns(*a, c);
        wall->buildIns = {a, c};
        regenerate(*wall);
        const auto bars = liveBars(wall->barGroupH);
        ASSERT_EQ(bars.size(), 1u);
        expectLines(linesOf(*bars[0]), {{{1.033f, 1.2f, 0}, {1.043f, 1.2f, 0}, {1.457f, 1.2f, 0}, {1.467f, 1.2f, 0}}},
                    "single");
        type->type2 = 0;
    }
    // A box above a hand hole: whichever was made first, the hand hole ends the tube, 0.1 deep.
    for (bool holeFirst : {false, true}) {
        SCOPED_TRACE(holeFirst ? "hole made first" : "box made first");
        auto wall = makeWall();
        std::shared_ptr<WallBuildIn_HandHole> hole;
        if (holeFirst)
            hole = makeWallBuildInHandHole(1);
        auto box = cableBox("86", {1.0f, 1.2f});
        if (!holeFirst)
            hole = makeWallBuildInHandHole(1);
        hole->position = {1.0f, 0.2f};
        hole->size = {0.2f, 0.15f, 0.08f};
        WallBuildIn_base::linkBuildIns(*box, hole);
        wall->buildIns = {box, hole};
        wall->regenFlags[7] = 1;
        wall->generateBuildIns();  // the tube half alone (the hole keeps its size)
        const auto bars = liveBars(wall->barGroupH);
        ASSERT_EQ(bars.size(), 1u);
        // Box bottom port (1.0, 1.157) leaving downwards; hole top port (1.0, 0.275) entered from above.
        expectLines(linesOf(*bars[0]),
                    {{{1.0f - b, 1.167f, 0}, {1.0f - b, 1.157f, 0}, {1.0f - b, 0.275f, 0}, {1.0f - b, 0.175f, 0}},
                     {{1.0f + b, 1.167f, 0}, {1.0f + b, 1.157f, 0}, {1.0f + b, 0.275f, 0}, {1.0f + b, 0.175f, 0}}},
                    "box to hand hole");
    }
}

TEST(BuiltInRegenerationTest, OutletTubesGoUpUnlessTheTopCarriesATube)
{
    Types types;
    auto type = types.cableBox("86", 86, 86, 100);
    type->outPutLineInsideCableBoxDistance = 0.01f;
    type->outPutLineLength_top = 0.03f;
    const float b = 0.0175f;
    auto wall = makeWall(3.0f, 2.9f, 0.2f);
    const float top = 2.9f - wall->mainSetting->onsiteHeight_upper_main + 0.03f;
    // Lower box: its top port carries the link to the upper box, so no outlet; the upper box
    // (outlet from its type's flag) gets one from its top, along its own depth centre.
    type->lineFlags = 2;
    auto lower = cableBox("86", {1.0f, 1.0f}, 1);
    auto upper = cableBox("86", {1.0f, 1.6f}, 0);
    auto other = cableBox("86", {2.0f, 1.0f}, 2);  // outlet not up
    WallBuildIn_base::linkBuildIns(*lower, upper);
    wall->buildIns = {lower, upper, other};
    regenerate(*wall);
    const auto bars = liveBars(wall->barGroupH);
    ASSERT_EQ(bars.size(), 2u);
    const float zc = 0.1f - 0.05f;  // the box reaches 0.1 deep from the face at +0.1
    expectLines(linesOf(*bars[1]),
                {{{1.0f - b, 1.633f, zc}, {1.0f - b, 1.643f, zc}, {1.0f - b, top, zc}},
                 {{1.0f + b, 1.633f, zc}, {1.0f + b, 1.643f, zc}, {1.0f + b, top, zc}}},
                "outlet of the upper box");
    EXPECT_EQ(wall->regenFlags[0], 1);
}

TEST(BuiltInRegenerationTest, BoxWhoseTypeLostItsRecordGetsNoOutletTube)
{
    Types types;
    types.cableBox("86", 86, 86, 100);
    testsupport::RecordingConsole console;
    auto wall = makeWall();
    auto lost = cableBox("GONE", {1.0f, 1.0f}, 1);
    auto kept = cableBox("86", {2.0f, 1.0f}, 1);
    wall->buildIns = {lost, kept};
    const size_t boxTypes = getPropertyLibrary(kPropertyCableBox).snapshot().size();
    regenerate(*wall);
    // The kept box has its outlet; the lost one none, with a hint naming its type.
    const auto bars = liveBars(wall->barGroupH);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(linesOf(*bars[0])[0][0].x, 2.0f - 0.0175f, 1e-5f);
    ASSERT_EQ(console.count(kConsoleHint), 1);
    EXPECT_NE(console.lines.back().text.find("GONE"), std::string::npos);
    // Both boxes still show; no catalogue record was made for the lost type.
    ASSERT_TRUE(wall->itemMeshA);
    EXPECT_EQ(wall->itemMeshA->items.size(), 2u);
    EXPECT_EQ(getPropertyLibrary(kPropertyCableBox).snapshot().size(), boxTypes);
    EXPECT_FALSE(getWallBuildInProperty("GONE"));
}

TEST(BuiltInRegenerationTest, FreeTubeFromFrontToBackBendsIntoBothFaces)
{
    auto wall = makeWall(3.0f, 2.9f, 0.2f);
    const float r = 0.01f, u = 0.025f, zf = 0.1002f, zi = 0.075f;
    wall->tubes = {std::make_shared<WallBuildIn_FreeTube>(Vector2(0.5f, 1.0f), 1, Vector2(1.5f, 1.0f), 0, r)};
    regenerate(*wall);
    const auto bars = liveBars(wall->barGroupH);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_FLOAT_EQ(bars[0]->radius, r);
    ASSERT_EQ(bars[0]->shape.lines.size(), 1u);
    const SingleLine& line = bars[0]->shape.lines[0];
    EXPECT_EQ(line.displayFlags, 64u);
    expectLines(linesOf(*bars[0]),
                {{{0.5f, 1.0f, zf}, {0.5f, 1.0f, zi}, {0.5f + u, 1.0f, zi - u}, {1.5f - u, 1.0f, -(zi - u)},
                  {1.5f, 1.0f, -zi}, {1.5f, 1.0f, -zf}}},
                "front to back");
    const float arcs[6] = {0, 0, -u, 0, -u, 0};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(line.vertices[i].arcValue, arcs[i]) << i;
}

// ---- Items -----------------------------------------------------------------------------------------------

TEST(BuiltInRegenerationTest, ItemsGoOntoTheirMeshesOrBecomeBars)
{
    Types types;
    types.cableBox("86", 86, 86, 100);
    types.add("BLIND", 1, 0.02f, 0.03f);
    types.add("THROUGH", 2, 0.025f, 0.0f);
    types.add("RECT", 3, 0.05f, 0.08f);
    types.add("TOP", 4, 0.02f, 0.1f);
    types.add("BOTTOM", 5, 0.02f, 0.1f);
    types.add("FULL", 6, 0.02f, 0.1f);
    types.add("TIE", 7, 0.04f, 0.06f);
    types.add("ODD", 9, 0.04f, 0.06f);
    auto wall = makeWall(3.0f, 2.9f, 0.2f);
    const auto plain = [](const std::string& name, float x) {
        return std::make_shared<WallBuildIn_base>(Vector2(x, 1.0f), 1, name);
    };
    auto front = makeWallBuildInHandHole(1);
    auto back = makeWallBuildInHandHole(0);
    auto box = cableBox("86", {0.3f, 1.0f});
    wall->buildIns = {front,         back,           box,          plain("BLIND", 0.5f), plain("THROUGH", 0.7f),
                      plain("RECT", 0.9f), plain("TOP", 1.1f), plain("BOTTOM", 1.3f), plain("FULL", 1.5f),
                      plain("TIE", 1.7f),  plain("ODD", 1.9f), plain("MISSING", 2.1f)};
    regenerate(*wall);
    ASSERT_TRUE(wall->itemMeshA && wall->itemMeshB && wall->itemMeshC && wall->itemMeshF && wall->barGroupG &&
                wall->barGroupH);
    const auto names = [](const WallBuildIn_Mesh* mesh) {
        std::vector<std::string> out;
        for (const auto& item : mesh->items)
            out.push_back(item->name);
        return out;
    };
    EXPECT_EQ(names(wall->itemMeshA), (std::vector<std::string>{"86", "RECT", "TOP", "BOTTOM", "FULL"}));
    EXPECT_EQ(wall->itemMeshB->items, (std::vector<std::shared_ptr<WallBuildIn_base>>{front}));
    EXPECT_EQ(wall->itemMeshC->items, (std::vector<std::shared_ptr<WallBuildIn_base>>{back}));
    EXPECT_EQ(names(wall->itemMeshF), (std::vector<std::string>{"TIE"}));
    for (WallBuildIn_Mesh* mesh : {wall->itemMeshA, wall->itemMeshB, wall->itemMeshC, wall->itemMeshF})
        EXPECT_EQ(mesh->renderDirty, 1);
    // Circular items: a bar along z through the item's centre; blind ones from 2 sizeB below the
    // front face, through ones across the wall, both 0.4 mm beyond the face.
    const auto bars = liveBars(wall->barGroupG);
    ASSERT_EQ(bars.size(), 2u);
    const float a = 0.1004f;
    EXPECT_FLOAT_EQ(bars[0]->radius, 0.02f);
    expectLines(linesOf(*bars[0]), {{{0.5f, 1.0f, a - 0.06f}, {0.5f, 1.0f, a}}}, "blind");
    EXPECT_FLOAT_EQ(bars[1]->radius, 0.025f);
    expectLines(linesOf(*bars[1]), {{{0.7f, 1.0f, -a}, {0.7f, 1.0f, a}}}, "through");
    // A second run empties and refills rather than adding.
    regenerate(*wall);
    EXPECT_EQ(liveBars(wall->barGroupG).size(), 2u);
    EXPECT_EQ(wall->itemMeshA->items.size(), 5u);
    for (int flag : {6, 7})
        EXPECT_EQ(wall->regenFlags[size_t(flag)], 0) << flag;
}

TEST(BuiltInRegenerationTest, StepWaitsForItsFlags)
{
    Types types;
    types.cableBox("86", 86, 86, 100);
    auto wall = makeWall();
    wall->buildIns = {cableBox("86", {1.0f, 1.0f})};
    wall->generateBuildIns();
    EXPECT_FALSE(wall->barGroupG);
    EXPECT_FALSE(wall->itemMeshA);
    // The tube flag alone makes all six children, but fills only the tubes.
    wall->regenFlags[7] = 1;
    wall->generateBuildIns();
    ASSERT_TRUE(wall->barGroupG && wall->itemMeshA && wall->itemMeshB && wall->itemMeshC && wall->itemMeshF &&
                wall->barGroupH);
    EXPECT_TRUE(wall->itemMeshA->items.empty());
    EXPECT_EQ(wall->regenFlags[0], 1);
    // The item flag alone leaves the tubes.
    wall->regenFlags[0] = 0;
    wall->regenFlags[6] = 1;
    wall->generateBuildIns();
    EXPECT_EQ(wall->itemMeshA->items.size(), 1u);
    EXPECT_EQ(wall->regenFlags[0], 0);
}

TEST(BuiltInRegenerationTest, HandHolesTakeTheirSizeFromTheBoxTheyServe)
{
    Types types;
    auto type = types.cableBox("86", 100, 150, 90);
    type->halfSize_x_top = 0.04f;
    type->size_z_cablebox = 0.09f;
    struct Case {
        int32_t wallType;
        float outerLeaf;
        float depth;
        uint8_t open;
    };
    for (const Case& c : {Case{0, 0.05f, 0.09f, 1}, Case{2, 0.05f, 0.09f, 1}, Case{1, 0.1f, 0.09f, 1},
                          Case{3, 0.06f, 0.06f, 0}, Case{1, 0.09f, 0.09f, 0}}) {
        SCOPED_TRACE(c.wallType);
        SCOPED_TRACE(c.outerLeaf);
        auto wall = makeWall();
        wall->mainSetting->wallPrefabType = c.wallType;
        wall->mainSetting->outsidePanelThickness = c.outerLeaf;
        auto box = cableBox("86", {1.0f, 1.2f});
        auto hole = makeWallBuildInHandHole(1);
        hole->position = {1.1f, 0.7f};
        hole->openFace = 2;  // neither value the step writes
        WallBuildIn_base::linkBuildIns(*hole, box);
        wall->buildIns = {box, hole};
        regenerate(*wall);
        EXPECT_NEAR(hole->size.x, 0.1f, 1e-6f);
        EXPECT_NEAR(hole->size.y, 0.15f, 1e-6f);
        EXPECT_NEAR(hole->size.z, c.depth, 1e-6f);
        EXPECT_NEAR(hole->topWidth, 0.08f, 1e-6f);
        EXPECT_EQ(hole->openFace, c.open);
        EXPECT_NEAR(hole->position.y, wall->mainSetting->onsiteHeight_bottom_main + 0.075f, 1e-6f);
        EXPECT_NEAR(hole->position.x, 1.1f, 1e-6f);
    }
    // Without a link, or when the linked box's type is gone, the hole keeps its size.
    auto wall = makeWall();
    auto lone = makeWallBuildInHandHole(1);
    lone->size = {0.2f, 0.1f, 0.05f};
    auto stray = cableBox("GONE", {2.0f, 1.0f});
    auto served = makeWallBuildInHandHole(0);
    served->size = {0.3f, 0.1f, 0.05f};
    WallBuildIn_base::linkBuildIns(*served, stray);
    wall->buildIns = {lone, stray, served};
    regenerate(*wall);
    EXPECT_EQ(lone->size, Vector3(0.2f, 0.1f, 0.05f));
    EXPECT_EQ(served->size, Vector3(0.3f, 0.1f, 0.05f));
    EXPECT_EQ(wall->itemMeshC->items.size(), 1u);
}

TEST(BuiltInRegenerationTest, HandHolesAreNumberedBySizeSmallestFirst)
{
    auto wall = makeWall();
    struct Hole {
        float x;
        Vector3 size;
    };
    // Depth weighs before height, height before width.
    const Hole holes[] = {
        {0.5f, {0.2f, 0.15f, 0.08f}}, {2.5f, {0.2f, 0.15f, 0.06f}}, {1.5f, {0.2f, 0.15f, 0.08f}},
        {1.0f, {0.1f, 0.16f, 0.08f}}, {2.0f, {0.3f, 0.15f, 0.07f}},
    };
    // Expected numbers: keys ordered (60 mm deep) < (70 deep) < (80 deep, 150 high) < (80 deep, 160 high).
    const int32_t want[] = {3, 1, 3, 4, 2};
    std::vector<std::shared_ptr<WallBuildIn_HandHole>> made;
    for (const Hole& h : holes) {
        auto hole = makeWallBuildInHandHole(1);
        hole->position = {h.x, 0.3f};
        hole->size = h.size;
        made.push_back(hole);
        wall->buildIns.push_back(hole);
    }
    regenerate(*wall);
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->number, want[i]) << i;
    // The hand-worked case: two of 200 x 150 x 80 and one of 200 x 150 x 60.
    auto small = makeWall();
    std::vector<std::shared_ptr<WallBuildIn_HandHole>> three;
    for (float depth : {0.08f, 0.08f, 0.06f}) {
        auto hole = makeWallBuildInHandHole(1);
        hole->size = {0.2f, 0.15f, depth};
        three.push_back(hole);
        small->buildIns.push_back(hole);
    }
    regenerate(*small);
    EXPECT_EQ(three[2]->number, 1);
    EXPECT_EQ(three[0]->number, 2);
    EXPECT_EQ(three[1]->number, 2);
}

TEST(BuiltInRegenerationTest, HandHoleSizesOfAnyMagnitudeKeepTheirOwnNumber)
{
    // Widths of a metre and more, and sizes broken in a file, never share a number with another
    // size.
    auto wall = makeWall();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3 sizes[] = {
        {1.030f, 0.050f, 0.05f},  // a wide hole
        {0.006f, 0.051f, 0.05f},  // a small one
        {-0.2f, 0.15f, 0.08f},    // broken: negative
        {inf, 0.15f, 0.08f},      // broken: not finite
        {0.2f, 0.15f, 5.0f},      // deep beyond the old key
        {0.2f, 0.15f, 0.9f},
    };
    std::vector<std::shared_ptr<WallBuildIn_HandHole>> made;
    for (const Vector3& size : sizes) {
        auto hole = makeWallBuildInHandHole(1);
        hole->size = size;
        made.push_back(hole);
        wall->buildIns.push_back(hole);
    }
    regenerate(*wall);
    for (size_t i = 0; i < made.size(); ++i)
        for (size_t j = i + 1; j < made.size(); ++j)
            EXPECT_NE(made[i]->number, made[j]->number) << i << " " << j;
    // Depth first: the 0.05 deep ones before the 0.08, the 0.9 and the 5 m deep ones.
    EXPECT_LT(made[1]->number, made[2]->number);
    EXPECT_LT(made[5]->number, made[4]->number);
}

TEST(BuiltInRegenerationTest, WallRegenerationRunsTheStep)
{
    Types types;
    types.cableBox("86", 86, 86, 100, 2);
    auto wall = makeWall();
    wall->buildIns = {cableBox("86", {1.0f, 1.2f}, 0)};
    wall->regenFlags[6] = wall->regenFlags[7] = 1;
    wall->regenerate();
    ASSERT_TRUE(wall->itemMeshA && wall->barGroupH);
    EXPECT_EQ(wall->itemMeshA->items.size(), 1u);
    EXPECT_EQ(liveBars(wall->barGroupH).size(), 1u);  // the box's outlet
    EXPECT_EQ(wall->regenFlags[6], 0);
    EXPECT_EQ(wall->regenFlags[7], 0);
    // A wall too thin to regenerate keeps its flags up and its tubes as they were.
    wall->size.z = 0.09f;
    wall->regenFlags[6] = wall->regenFlags[7] = 1;
    wall->buildIns.clear();
    wall->regenerate();
    EXPECT_EQ(wall->regenFlags[6], 1);
    EXPECT_EQ(liveBars(wall->barGroupH).size(), 1u);
}
