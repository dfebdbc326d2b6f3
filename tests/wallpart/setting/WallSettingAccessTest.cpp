// What the wall settings panel reaches from a selection: the wall and part sets, the parts of a
// kind, the settings-record references with their repeat dropping, the readers with their
// sources, and the writers with one undo group per call and bit-exact undo.
#include <gtest/gtest.h>

#include <memory>

#include "dialogs/WallSettingAccess.h"
#include "dialogs/WallSettingEdits.h"
#include "foundation/ArchiveWriter.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "wall/Wall2D.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_link_top.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_outsideSetting2.h"

using namespace zel;

namespace {

// Wall A (kind 0): edge member, three bodies whose flat records differ in their third float by
// 0.001, edge member, a link part, a coupling beam and an outer leaf. Wall B (kind 3): one body.
// A removed body on A, and a body whose wall is gone.
class WallSettingAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "wall setting");
        setModelScene(scene);
        manager = std::make_unique<ObjectManager>();
        stack = std::make_unique<UndoStack>();

        wallA = makeWall(0);
        endLeft = addPart<subwall_endpoint>(*wallA, 0.0f);
        for (int i = 0; i < 3; ++i) {
            bodies[i] = addPart<subwall_flat>(*wallA, 0.4f + i);
            bodies[i]->flatSetting->verticalRebarExtendLen_Bold += 0.001f * float(i);
        }
        endRight = addPart<subwall_endpoint>(*wallA, 3.4f);
        link = addPart<subwall_link_top>(*wallA, 3.8f);
        beam = makeObject<subwall_beam>();
        wallA->addChild(beam);
        wallA->beamPart = beam.get();
        outside = makeObject<subwall_outside>();
        wallA->addChild(outside);
        wallA->outerLeafPart = outside.get();
        removedBody = addPart<subwall_flat>(*wallA, 4.2f);
        removedBody->stateFlags |= BaseObject::kRemoved;
        *removedBody->flatSetting = *bodies[2]->flatSetting;  // a repeat of the body before it

        wallB = makeWall(3);
        bodyB = addPart<subwall_flat>(*wallB, 0.0f);

        auto gone = makeWall(0);
        orphan = addPart<subwall_flat>(*gone, 0.0f);
        gone.reset();
    }
    void TearDown() override
    {
        wallA.reset();
        wallB.reset();
        stack.reset();
        manager.reset();
        releaseDeferredSceneObjects();
        setModelScene(nullptr);
        clearSceneNodePool();
    }

    static std::shared_ptr<Wall_prefab3D> makeWall(int32_t kind)
    {
        auto wall = makeObject<Wall_prefab3D>();
        wall->mainSetting->wallPrefabType = kind;
        wall->size = {6.0f, 2.9f, 0.2f};
        return wall;
    }
    template <class T>
    static std::shared_ptr<T> addPart(Wall_prefab3D& wall, float x)
    {
        auto part = makeObject<T>();
        wall.addChild(part);
        wall.segments.push_back(std::make_unique<WallSegment>(&wall, 0.4f));
        wall.segments.back()->parts.push_back(part.get());
        part->setPositionPlain(VORN::Vector3(x, 0, 0));
        part->setSize(VORN::Vector3(0.4f, 2.8f, 0.2f));
        return part;
    }
    static SelectedObjects select(std::initializer_list<std::shared_ptr<BaseObject>> objects) { return objects; }
    size_t undoRecords() const { return stack->activeRecords().size(); }

    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<ObjectManager> manager;
    std::unique_ptr<UndoStack> stack;
    std::shared_ptr<Wall_prefab3D> wallA, wallB;
    std::shared_ptr<subwall_endpoint> endLeft, endRight;
    std::shared_ptr<subwall_flat> bodies[3], removedBody, bodyB, orphan;
    std::shared_ptr<subwall_link_top> link;
    std::shared_ptr<subwall_beam> beam;
    std::shared_ptr<subwall_outside> outside;
};

std::string mainBytes(const Wall_prefab3D& wall)
{
    ArchiveWriter w;
    wall.mainSetting->save(w);
    return std::string(w.bytes());
}

}  // namespace

TEST_F(WallSettingAccess, SelectionsGiveSetsAndPartLists)
{
    auto plain = makeObject<Wall2D>();  // not a prefabricated wall: ignored
    struct Case {
        const char* name;
        SelectedObjects selection;
        size_t walls, parts, wallsOfSelection, beams, hoopParts;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 0, 0, 0, 0},
        {"wall A", select({wallA}), 1, 0, 1, 1, 5},  // 2 edge members + 3 live bodies
        {"a body of A", select({bodies[1]}), 0, 1, 1, 0, 1},
        {"A and its beam", select({wallA, beam}), 1, 1, 1, 2, 5},
        {"orphan body", select({orphan}), 0, 1, 0, 0, 1},
        {"both walls", select({wallA, wallB, plain}), 2, 0, 2, 1, 6},
        {"removed body", select({removedBody}), 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const WallSet walls = collectSelectedWalls(c.selection);
        const WallPartSet parts = collectSelectedWallParts(c.selection);
        EXPECT_EQ(walls.size(), c.walls) << c.name;
        EXPECT_EQ(parts.size(), c.parts) << c.name;
        EXPECT_EQ(collectWallsOfSelection(c.selection).size(), c.wallsOfSelection) << c.name;
        EXPECT_EQ(collectWallPartsOfKind(kBeamPartMask, walls, parts).size(), c.beams) << c.name;
        EXPECT_EQ(collectWallPartsOfKind(kHoopPartMask, walls, parts).size(), c.hoopParts) << c.name;
    }
    EXPECT_TRUE(selectionHasPrefabWallOrPart(select({bodies[0]})));
    EXPECT_FALSE(selectionHasPlainWall(select({wallA})));
}

TEST_F(WallSettingAccess, ReferencesDropConsecutiveRepeats)
{
    // Wall A: the hoop records are all equal (one), the flat records differ (three), the two
    // edge members are equal (one), one link: 1 + 3 entries, all direct.
    std::vector<WallSettingRefs> refs = buildWallSettingRefs(select({wallA}));
    ASSERT_EQ(refs.size(), 4u);
    for (const WallSettingRefs& r : refs) {
        EXPECT_TRUE(r.direct);
        EXPECT_EQ(r.main, wallA->mainSetting.get());
        EXPECT_EQ(r.beam, beam->setting.get());
        EXPECT_EQ(r.outside, outside->outsideSetting.get());
    }
    EXPECT_EQ(refs[0].hoop, nullptr);
    EXPECT_NE(refs[1].hoop, nullptr);
    EXPECT_EQ(refs[2].hoop, nullptr);
    EXPECT_NE(refs[3].flat, nullptr);
    EXPECT_EQ(refs[1].link, link->linkSetting.get());

    // Flat records that differ only in their int count as repeats; so do edge members that
    // differ in their bar type.
    for (auto& body : {bodies[0], bodies[1], bodies[2], removedBody}) {
        body->flatSetting->verticalRebarExtendLen_Bold = 0.3f;
        body->flatSetting->aPSpan = 3;
    }
    bodies[0]->flatSetting->aPSpan = 1;
    endRight->setting->verticalRebarType = 2;
    EXPECT_EQ(buildWallSettingRefs(select({wallA})).size(), 2u);
    // A removed part still gives its records when its wall is scanned.
    removedBody->flatSetting->verticalRebarExtendLen_Bold = 0.4f;
    EXPECT_EQ(buildWallSettingRefs(select({wallA})).size(), 3u);
    removedBody->flatSetting->verticalRebarExtendLen_Bold = 0.3f;

    // A selected body of A alone: A's entries not direct, then the body's own direct entry.
    refs = buildWallSettingRefs(select({bodies[1]}));
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_FALSE(refs[0].direct);
    EXPECT_TRUE(refs[2].direct);
    EXPECT_EQ(refs[2].hoop, bodies[1]->hoopSetting.get());
    EXPECT_EQ(refs[2].flat, bodies[1]->flatSetting.get());
    EXPECT_EQ(refs[2].main, nullptr);
    // With its wall: the wall twice (direct and not) and the body's entry.
    EXPECT_EQ(buildWallSettingRefs(select({wallA, bodies[1]})).size(), 5u);
    // A body whose wall is gone gives nothing; a wall without parts one entry.
    EXPECT_TRUE(buildWallSettingRefs(select({orphan})).empty());
    auto bare = makeWall(1);
    EXPECT_EQ(buildWallSettingRefs(select({bare})).size(), 1u);
}

TEST_F(WallSettingAccess, ReadersReportSourceAndAgreement)
{
    auto kindOf = [](const subwall_mainSetting& m) { return m.wallPrefabType; };
    auto hoopSpace = [](const subwall_flatHoopSetting& h) { return h.hoopSpace; };
    auto beamRadius = [](const subwall_beamSetting2& b) { return b.bottomRebar_Radius; };

    const auto none = readSetting<subwall_mainSetting>({}, kindOf);
    EXPECT_EQ(none.source, SettingSource::None);
    EXPECT_FALSE(none.uniform);

    // Two walls of different kinds: Direct, the first wall's value, not uniform.
    std::vector<WallSettingRefs> refs = buildWallSettingRefs(select({wallA, wallB}));
    const auto kinds = readSetting<subwall_mainSetting>(refs, kindOf);
    EXPECT_EQ(kinds.source, SettingSource::Direct);
    EXPECT_FALSE(kinds.uniform);
    const int32_t firstKind = (std::less<const void*>()(wallA.get(), wallB.get()) ? wallA : wallB)->mainSetting->wallPrefabType;
    EXPECT_EQ(kinds.value, firstKind);

    // Float agreement within the tolerance.
    wallB->mainSetting->mainComponentWidth = wallA->mainSetting->mainComponentWidth + 0.00005f;
    EXPECT_TRUE(readSetting<subwall_mainSetting>(refs, [](const subwall_mainSetting& m) { return m.mainComponentWidth; }).uniform);
    wallB->mainSetting->mainComponentWidth = wallA->mainSetting->mainComponentWidth + 0.0002f;
    EXPECT_FALSE(readSetting<subwall_mainSetting>(refs, [](const subwall_mainSetting& m) { return m.mainComponentWidth; }).uniform);

    // One selected body: its own hoop is Direct; the beam of its wall is Inherited; the main
    // setting of its wall Direct.
    bodies[1]->hoopSetting->hoopSpace = 0.15f;
    refs = buildWallSettingRefs(select({bodies[1]}));
    const auto hoop = readSetting<subwall_flatHoopSetting>(refs, hoopSpace);
    EXPECT_EQ(hoop.source, SettingSource::Direct);
    EXPECT_TRUE(hoop.uniform);
    EXPECT_FLOAT_EQ(hoop.value, 0.15f);
    EXPECT_EQ(readSetting<subwall_beamSetting2>(refs, beamRadius).source, SettingSource::Inherited);
    EXPECT_EQ(readSetting<subwall_mainSetting>(refs, kindOf).source, SettingSource::Direct);

    // The computed beam reader.
    auto other = makeObject<subwall_beam>();
    other->setting->bottomRebar_Radius = beam->setting->bottomRebar_Radius + 0.001f;
    auto radius = [](const subwall_beam& b) { return b.setting->bottomRebar_Radius; };
    EXPECT_FALSE(readComputedBeamValue(radius, {}).uniform);
    EXPECT_TRUE(readComputedBeamValue(radius, {beam.get()}).uniform);
    EXPECT_FALSE(readComputedBeamValue(radius, {beam.get(), other.get()}).uniform);
}

TEST_F(WallSettingAccess, WallWriterMakesOneUndoGroupAndUndoesBitExactly)
{
    const FloatFieldSpec<subwall_mainSetting>* cover = mainSettingFields().floatField("protectionLayerThickness");
    ASSERT_NE(cover, nullptr);
    const std::string beforeA = mainBytes(*wallA), beforeB = mainBytes(*wallB);

    // Nothing selected: nothing refused, nothing recorded.
    EXPECT_FALSE(applyToWalls([&](subwall_mainSetting& m) { return cover->set(m, 0.03f); }, {}, {}));
    EXPECT_EQ(undoRecords(), 0u);

    const WallSet walls = collectSelectedWalls(select({wallA, wallB}));
    EXPECT_FALSE(applyToWalls([&](subwall_mainSetting& m) { return cover->set(m, 0.03f); }, walls, {}));
    EXPECT_EQ(undoRecords(), 1u);
    EXPECT_FLOAT_EQ(wallA->mainSetting->protection_Layer_Thickness, 0.03f);
    EXPECT_FLOAT_EQ(wallB->mainSetting->protection_Layer_Thickness, 0.03f);

    // The same value again is refused everywhere and records nothing.
    EXPECT_TRUE(applyToWalls([&](subwall_mainSetting& m) { return cover->set(m, 0.03f); }, walls, {}));
    EXPECT_EQ(undoRecords(), 1u);

    stack->undo();
    EXPECT_EQ(mainBytes(*wallA), beforeA);
    EXPECT_EQ(mainBytes(*wallB), beforeB);
    stack->redo();
    EXPECT_FLOAT_EQ(wallB->mainSetting->protection_Layer_Thickness, 0.03f);

    // A part selected alone reaches its owner wall; a removed wall is skipped.
    wallB->stateFlags |= BaseObject::kRemoved;
    EXPECT_FALSE(applyToWalls([&](subwall_mainSetting& m) { return cover->set(m, 0.025f); },
                              collectSelectedWalls(select({wallB})), collectSelectedWallParts(select({bodies[0]}))));
    EXPECT_FLOAT_EQ(wallA->mainSetting->protection_Layer_Thickness, 0.025f);
    EXPECT_FLOAT_EQ(wallB->mainSetting->protection_Layer_Thickness, 0.03f);
}

TEST_F(WallSettingAccess, HoopWriterReachesOverlappingEdgeMembers)
{
    const FloatFieldSpec<subwall_flatHoopSetting>* spacing = hoopSettingFields().floatField("hoopSpacing");
    ASSERT_NE(spacing, nullptr);
    auto set = [&](float v) { return [spacing, v](subwall_flatHoopSetting& h) { return spacing->set(h, v); }; };

    // Wall A whole: every body and edge member, one undo step.
    const size_t before = undoRecords();
    EXPECT_FALSE(applyToHoops(set(0.15f), collectSelectedWalls(select({wallA})), {}));
    EXPECT_EQ(undoRecords(), before + 1);
    for (auto& body : bodies)
        EXPECT_FLOAT_EQ(body->hoopSetting->hoopSpace, 0.15f);
    EXPECT_FLOAT_EQ(endLeft->hoopSetting->hoopSpace, 0.15f);
    EXPECT_FLOAT_EQ(removedBody->hoopSetting->hoopSpace, 0.2f);  // removed: untouched
    stack->undo();
    EXPECT_FLOAT_EQ(bodies[0]->hoopSetting->hoopSpace, 0.2f);
    EXPECT_FLOAT_EQ(endRight->hoopSetting->hoopSpace, 0.2f);
}

TEST_F(WallSettingAccess, PartWritersReportRefusals)
{
    const WallSet walls = collectSelectedWalls(select({wallA}));
    const FloatFieldSpec<subwall_beamSetting2>* beamRadius = wallBeamSettingFields().floatField("bottomBarRadius");
    const FloatFieldSpec<subwall_linkSetting2>* linkSpacing = linkSettingFields().floatField("verticalBarSpacing");
    const FloatFieldSpec<subwall_outsideSetting2>* conLength = outsideSettingFields().floatField("conBarLength");
    const FloatFieldSpec<subwall_flatSetting2>* bold = flatSettingFields().floatField("verticalBarSpacingBold");
    const FloatFieldSpec<subwall_endpointSetting2>* margin = endpointSettingFields().floatField("verticalBarMarginSide");
    ASSERT_TRUE(beamRadius && linkSpacing && conLength && bold && margin);

    EXPECT_FALSE(applyToBeams([&](subwall_beamSetting2& b) { return beamRadius->set(b, 0.01f); }, walls, {}));
    EXPECT_FLOAT_EQ(beam->setting->bottomRebar_Radius, 0.01f);
    EXPECT_TRUE(applyToBeams([&](subwall_beamSetting2& b) { return beamRadius->set(b, 0.03f); }, walls, {}));
    EXPECT_FALSE(applyToLinks([&](subwall_linkSetting2& l) { return linkSpacing->set(l, 0.25f); }, walls, {}));
    EXPECT_FLOAT_EQ(link->linkSetting->verticalRebar_link_Spacing, 0.25f);
    EXPECT_FALSE(applyToOutsides([&](subwall_outsideSetting2& o) { return conLength->set(o, 1.0f); }, walls, {}));
    EXPECT_FLOAT_EQ(outside->outsideSetting->conRebea_Len, 1.0f);
    EXPECT_FALSE(applyToFlats([&](subwall_flatSetting2& f) { return bold->set(f, 0.25f); }, walls, {}));
    for (auto& body : bodies)
        EXPECT_FLOAT_EQ(body->flatSetting->verticalRebarSpace_Bold, 0.25f);
    EXPECT_FALSE(applyToEndpoints([&](subwall_endpointSetting2& e) { return margin->set(e, 0.03f); }, walls, {}));
    EXPECT_FLOAT_EQ(endLeft->setting->verticalRebarMarginLeft, 0.03f);
    // A body selected with its wall is visited twice: the second visit finds the value set.
    EXPECT_TRUE(applyToFlats([&](subwall_flatSetting2& f) { return bold->set(f, 0.2f); }, walls,
                             collectSelectedWallParts(select({bodies[0]}))));
    EXPECT_FLOAT_EQ(bodies[0]->flatSetting->verticalRebarSpace_Bold, 0.2f);
}

TEST_F(WallSettingAccess, MainSettingApplyEqualSettingRecordsNothing)
{
    UndoBase* group = nullptr;
    wallA->applyMainSetting(*wallA->mainSetting, group, true);
    EXPECT_EQ(group, nullptr);
    EXPECT_EQ(undoRecords(), 0u);
    subwall_mainSetting changed = *wallA->mainSetting;
    changed.walkSpan = 0.5f;
    wallA->applyMainSetting(changed, group, false);
    EXPECT_EQ(group, nullptr);
    EXPECT_FLOAT_EQ(wallA->mainSetting->walkSpan, 0.5f);
}

TEST_F(WallSettingAccess, KindSplitBoxesTakeBothRangesInOneUndoStep)
{
    const SelectedObjects both = select({wallA, wallB});
    WallEditResult r = applyWallSettingEdit("mOnsiteHeight_upper_main", "150", both);
    EXPECT_TRUE(r.known);
    EXPECT_FALSE(r.refused);
    EXPECT_FLOAT_EQ(wallA->mainSetting->onsiteHeight_upper_main, 0.15f);
    EXPECT_FLOAT_EQ(wallB->mainSetting->onsiteHeight_upper_main, 0.15f);
    EXPECT_EQ(undoRecords(), 1u);

    r = applyWallSettingEdit("mOnsiteHeight_upper_main", "500", both);
    EXPECT_TRUE(r.refused);  // above 0.2001 on the kind-3 wall
    EXPECT_FLOAT_EQ(wallA->mainSetting->onsiteHeight_upper_main, 0.5f);
    EXPECT_FLOAT_EQ(wallB->mainSetting->onsiteHeight_upper_main, 0.15f);

    // Both groups changed by one edit: one undo step takes both back.
    r = applyWallSettingEdit("mOnsiteHeight_bottom_main", "100", both);
    EXPECT_FALSE(r.refused);
    const size_t steps = undoRecords();
    stack->undo();
    EXPECT_EQ(undoRecords(), steps);  // the cursor moved, the records stay
    EXPECT_FLOAT_EQ(wallA->mainSetting->onsiteHeight_bottom_main, 0.02f);
    EXPECT_FLOAT_EQ(wallB->mainSetting->onsiteHeight_bottom_main, 0.02f);

    // The band margin of 120 mm: the kind-3 wall's body takes it, the kind-0 walls refuse it.
    r = applyWallSettingEdit("mRbBandMargin", "120", both);
    EXPECT_TRUE(r.refused);
    EXPECT_FLOAT_EQ(bodyB->hoopSetting->rbBandMargin, 0.12f);
    EXPECT_FLOAT_EQ(bodies[0]->hoopSetting->rbBandMargin, 0.05f);
}

TEST_F(WallSettingAccess, LiftingBoxSplitsByKind)
{
    auto cavity = makeWall(1);
    cavity->mainSetting->mainComponentWidth = 0.2f;
    const WallEditResult r = applyWallSettingEdit("mHoistingMargin", "16", select({wallA, cavity}));
    EXPECT_TRUE(r.known);
    EXPECT_FALSE(r.refused);
    EXPECT_FLOAT_EQ(cavity->mainSetting->auxiliaryRadius, 0.008f);  // a 16 mm bar
    EXPECT_FLOAT_EQ(cavity->mainSetting->hoistingMargin, 0.0f);
    EXPECT_FLOAT_EQ(wallA->mainSetting->hoistingMargin, 0.016f);  // a 16 mm offset
    EXPECT_FLOAT_EQ(wallA->mainSetting->auxiliaryRadius, 0.006f);
    EXPECT_EQ(undoRecords(), 1u);
    stack->undo();
    EXPECT_FLOAT_EQ(cavity->mainSetting->auxiliaryRadius, 0.006f);
    EXPECT_FLOAT_EQ(wallA->mainSetting->hoistingMargin, 0.0f);
}

TEST_F(WallSettingAccess, OrdinaryAndSpecialBoxes)
{
    struct Case {
        const char* control;
        const char* text;
        bool refused;
    };
    const std::string huge(39, '9');
    const Case cases[] = {
        {"mProtection_Layer_Thickness", "25", false},
        {"mProtection_Layer_Thickness", "25", true},  // unchanged
        {"mBottomRebar_Radius", "20", false},
        {"Settingframe/mBottomRebar_Radius", "41", true},
        {"mVerticalRebar_link_Spacing", "250", false},
        {"mConRebea_Len", "1000", false},
        {"mAdditionalHoop_count", "11", true},
        {"mAdditionalHoop_count", "4.9", false},  // fraction dropped: 4
        {"mHoistingCount", "3", false},
        {"mEndPoinComponentMinLength2", "300", true},  // kind 0 needs 400 mm
        {"mMainComponentWidth", huge.c_str(), true},
    };
    for (const Case& c : cases) {
        const WallEditResult r = applyWallSettingEdit(c.control, c.text, select({wallA}));
        EXPECT_TRUE(r.known) << c.control;
        EXPECT_EQ(r.refused, c.refused) << c.control << " " << c.text;
    }
    EXPECT_EQ(beam->setting->additionalHoop_count, 4);
    EXPECT_FLOAT_EQ(beam->setting->bottomRebar_Radius, 0.01f);
    EXPECT_FALSE(applyWallSettingEdit("mNoSuchBox", "1", select({wallA})).known);

    // The brace count uses the least precast height of the owner walls of selected parts.
    wallA->mainSetting->bracePartCount_y = 1;
    const float h = leastPrecastHeight({}, collectSelectedWallParts(select({bodies[0]})));
    EXPECT_FLOAT_EQ(h, wallA->precastSize().y);
    EXPECT_TRUE(applyWallSettingEdit("mBracePartCount_y", "3", select({bodies[0]})).refused);  // 3.23 > h
    EXPECT_FALSE(applyWallSettingEdit("mBracePartCount_y", "2", select({bodies[0]})).refused);

    // The extra-anchor boxes reach every body and edge member of a selected part's wall.
    EXPECT_FALSE(applyWallSettingEdit("mExtraAPMargin", "30", select({bodies[0]})).refused);
    EXPECT_FLOAT_EQ(bodies[2]->hoopSetting->extraAPMargin, 0.03f);
    EXPECT_FLOAT_EQ(endRight->hoopSetting->extraAPMargin, 0.03f);
}

TEST_F(WallSettingAccess, MouldNameOfTwoWallsInOneUndoStep)
{
    wallA->mouldName = "A1";
    wallB->mouldName = "B1";
    applyWallSettingEdit("mMouldName", "M-7", select({wallA, wallB}));
    EXPECT_EQ(wallA->mouldName, "M-7");
    EXPECT_EQ(wallB->mouldName, "M-7");
    EXPECT_EQ(undoRecords(), 1u);
    stack->undo();
    EXPECT_EQ(wallA->mouldName, "A1");
    EXPECT_EQ(wallB->mouldName, "B1");
    // Parts alone: nothing changes.
    applyWallSettingEdit("mMouldName", "X", select({bodies[0]}));
    EXPECT_EQ(wallA->mouldName, "A1");
}

TEST_F(WallSettingAccess, HoopEditOfOneBodyReachesTheEdgeMembersOverlappingIt)
{
    auto inner = addPart<subwall_endpoint>(*wallA, 1.5f);  // inside the second body's span
    inner->hoopSetting->hoopSpace = 0.15f;                 // already holds the new value
    auto bytes = [](const subwall_flatHoopSetting& h) {
        ArchiveWriter w;
        h.save(w);
        return std::string(w.bytes());
    };
    const std::string before = bytes(*bodies[1]->hoopSetting);
    const FloatFieldSpec<subwall_flatHoopSetting>* spacing = hoopSettingFields().floatField("hoopSpacing");
    // The edge member refuses (unchanged) although the body takes the value.
    EXPECT_TRUE(applyToHoops([spacing](subwall_flatHoopSetting& h) { return spacing->set(h, 0.15f); }, {},
                             collectSelectedWallParts(select({bodies[1]}))));
    EXPECT_FLOAT_EQ(bodies[1]->hoopSetting->hoopSpace, 0.15f);
    EXPECT_FLOAT_EQ(bodies[0]->hoopSetting->hoopSpace, 0.2f);
    EXPECT_EQ(undoRecords(), 1u);
    stack->undo();
    EXPECT_EQ(bytes(*bodies[1]->hoopSetting), before);
}

TEST_F(WallSettingAccess, OuterLeafKeepsValuesWithinItsTolerance)
{
    const float old = outside->outsideSetting->conRebea_Len;
    // The setter takes a change of 0.0003, the facing keeps its record within 0.0004.
    EXPECT_FALSE(applyToOutsides([old](subwall_outsideSetting2& o) { return setBoundedFloat(o.conRebea_Len, old + 0.0003f, 0.2999f, false, 1.5001f); },
                                 collectSelectedWalls(select({wallA})), {}));
    EXPECT_FLOAT_EQ(outside->outsideSetting->conRebea_Len, old);
    EXPECT_EQ(undoRecords(), 0u);
}

TEST_F(WallSettingAccess, WeightReduceButtonsMakeOneStepOrNone)
{
    // Only an edge member: nothing, no undo step.
    applyWeightReduceBlocks(true, {}, collectSelectedWallParts(select({endLeft})));
    EXPECT_EQ(undoRecords(), 0u);
    // Two walls: one step for both.
    applyWeightReduceBlocks(true, collectSelectedWalls(select({wallA, wallB})), {});
    EXPECT_EQ(undoRecords(), 1u);
    applyWeightReduceBlocks(false, collectSelectedWalls(select({wallA, wallB})), {});
    EXPECT_EQ(undoRecords(), 2u);
    EXPECT_TRUE(bodies[0]->weightReduceBlocks().empty());
    EXPECT_TRUE(bodyB->weightReduceBlocks().empty());
}

TEST(WallSettingEndCodes, RadioIndexOfABarEndCode)
{
    struct Case {
        int32_t code;
        int index;
    };
    for (const Case& c : {Case{0x806, 2}, Case{1, 0}, Case{2, 0}, Case{0, 0}, Case{3, 1}, Case{0x804, 3}})
        EXPECT_EQ(endCodeToRadioIndex(c.code), c.index) << c.code;
}
