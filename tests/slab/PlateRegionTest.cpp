// Slab regions: settings in force, own settings, detail flag, moves, the region record with its
// panels and versions, and state texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::shared_ptr<plateSplitData> rectangleSplit(float length, float width, std::vector<PanelGroup> groups)
{
    auto d = std::make_shared<plateSplitData>();
    d->extentX = length;
    d->extentZ = width;
    d->localOutline = {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, width), Vector3(0, 0, width)};
    for (PanelGroup& g : groups)
        g.updateSizeKey();
    d->panelGroups = std::move(groups);
    return d;
}

PanelGroup group(int32_t count, float width, float length, float joint)
{
    PanelGroup g;
    g.count = count;
    g.width = width;
    g.length = length;
    g.joint = joint;
    return g;
}

std::string savedPlateRecord(const BaseObject& o)
{
    ArchiveWriter w;
    o.save(w);
    return w.bytes();
}

// Gives the objects of the second tree the ids of the first, child by child, so that two loads
// of one record write the same bytes.
void copyIds(const BaseObject& from, BaseObject& to)
{
    to.runtimeId = from.runtimeId;
    to.uniqueId = from.uniqueId;
    const auto a = from.getChildren();
    const auto b = to.getChildren();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] && b[i])
            copyIds(*a[i], *b[i]);
}

}  // namespace

TEST(PlateRegion, SettingsInForce)
{
    const auto project = projectDefaultPlateSetting();
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    auto panel = makeObject<subPlate>();
    region->addChild(panel);
    EXPECT_EQ(region->effectivePlateSetting(), project);
    EXPECT_EQ(panel->effectivePlateSetting(), project);

    floor->slabSettings()->coverThickness = 0.02f;
    EXPECT_EQ(region->effectivePlateSetting(), floor->ownSlabSettings);
    EXPECT_EQ(panel->effectivePlateSetting(), floor->ownSlabSettings);

    plateSetting own;
    own.slabType = 1;
    region->setOwnSetting(own);
    EXPECT_EQ(region->effectivePlateSetting()->slabType, 1);
    EXPECT_TRUE(*region->ownSetting == own);
    floor->ownSlabSettings->slabType = 2;  // later floor changes do not reach the region
    EXPECT_EQ(panel->effectivePlateSetting()->slabType, 1);
    region->setOwnSetting(std::shared_ptr<plateSetting>());
    EXPECT_EQ(region->effectivePlateSetting(), floor->ownSlabSettings);

    auto loose = makeObject<Plate>();  // no owner: the project default
    EXPECT_EQ(loose->effectivePlateSetting(), project);

    auto tc = std::make_shared<plateSetting>();
    tc->slabType = 2;
    tc->tcTrussLeftSpan = 0.03f;
    loose->setOwnSetting(tc);
    EXPECT_EQ(loose->trussMarginPosInForce(), 0.0f);
    EXPECT_FLOAT_EQ(loose->trussMarginNegInForce(), 0.03f);
}

TEST(PlateRegion, DetailFlagMovesAndThickness)
{
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    ASSERT_TRUE(region->layoutPanels(rectangleSplit(6, 3, {group(2, 3, 3, 0)}), false));
    ASSERT_EQ(region->panels().size(), 2u);
    region->setDetailFlag(1);  // the value held: panels stay
    EXPECT_EQ(region->panels().size(), 2u);
    region->setDetailFlag(0);
    EXPECT_TRUE(region->panels().empty());

    region->splitData->origin = Vector3(1, 0, 2);
    region->setPosition(region->getPosition() + Vector3(0.5f, 3, -1), true, false);
    EXPECT_FLOAT_EQ(region->splitData->origin.x, 1.5f);
    EXPECT_FLOAT_EQ(region->splitData->origin.y, 0.0f);
    EXPECT_FLOAT_EQ(region->splitData->origin.z, 1.0f);
    region->setPosition(region->getPosition() + Vector3(4, 0, 4), false, false);
    EXPECT_FLOAT_EQ(region->splitData->origin.x, 1.5f);

    region->applyThickness(true, false);
    EXPECT_FLOAT_EQ(region->getPosition().y, -(0.06f + 0.07f));
}

TEST(PlateRegion, RecordRoundTripWithPanelsAndOwnSettings)
{
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    plateSetting own;
    own.setCoverThickness(0.02f);
    // Read trusses take the truss name of the settings in force, laid-out ones the settings'
    // truss type name: the settings name their truss so that both write the same.
    own.setTrussSpecName(own.trussName());
    region->setOwnSetting(own);
    ASSERT_TRUE(region->layoutPanels(rectangleSplit(7.5f, 3, {group(3, 2.4f, 3, 0.3f)}), false));
    ASSERT_EQ(region->panels().size(), 3u);
    region->panels()[1]->setRemoved(true, false, false);  // removed panels are not written
    region->splitIncomplete = 1;

    // The region is not attached to a scene: it writes its record all the same.
    const std::string first = savedPlateRecord(*region);
    auto back = makeObject<Plate>();
    Loader reader(first);
    ASSERT_TRUE(back->load(reader, 516));
    EXPECT_FALSE(back->isRemoved());
    EXPECT_EQ(back->panels().size(), 2u);
    ASSERT_TRUE(back->ownSetting);
    EXPECT_TRUE(*back->ownSetting == own);
    ASSERT_TRUE(back->splitData);
    ASSERT_EQ(back->splitData->panelGroups.size(), 1u);
    EXPECT_EQ(back->splitData->panelGroups[0].sizeKey, 24003000);  // 2.4 x 3.0
    EXPECT_EQ(PanelGroup::makeSizeKey(1.2f, 3.0f), 12003000);
    EXPECT_EQ(PanelGroup::makeSizeKey(3.0f, 1.2f), 12003000);
    EXPECT_EQ(back->splitIncomplete, 1);
    for (subPlate* panel : back->panels()) {
        ASSERT_TRUE(panel->trusses);
        const auto trusses = panel->trusses->copyWalkingList();
        EXPECT_FALSE(trusses.empty());
        for (const auto& truss : trusses)
            EXPECT_EQ(truss->specName, own.trussName());
    }
    // Saved again it gives the same record (object ids aside, which are given anew).
    EXPECT_EQ(savedPlateRecord(*back).size(), first.size());
    // Read once more and given the same object ids, the record writes the very same bytes.
    const std::string second = savedPlateRecord(*back);
    auto again = makeObject<Plate>();
    Loader reader2(second);
    ASSERT_TRUE(again->load(reader2, 516));
    copyIds(*back, *again);
    EXPECT_EQ(savedPlateRecord(*again), second);
    // Loaded panels keep their bars: only dimensions, spacer pads and bar ends rebuild.
    const subPlate& p = *back->panels()[0];
    EXPECT_TRUE(p.steps.dimensionsDirty && p.steps.spacerPadsDirty && p.steps.barEndRelayoutPending);
    EXPECT_FALSE(p.steps.xBarsDirty || p.steps.trussesDirty || p.steps.edgeGeometryDirty);

    // Every cut-off prefix: false or the archive's error, never a crash.
    for (size_t k = 0; k + 1 < first.size(); k += 7) {
        auto cut = makeObject<Plate>();
        Loader c(first.substr(0, k));
        try {
            (void)cut->load(c, 516);
        } catch (const LoaderError&) {
        }
    }
}

TEST(PlateRegion, SizeKeysOfSizesBeyondTheLimitCountAsTheLimit)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float width, length;
        int32_t key;
    };
    for (const Case& c : {Case{1e30f, 1.2f, (240 * 10000 + 40000) * 5}, Case{1.2f, inf, (240 * 10000 + 40000) * 5},
                          Case{-3e9f, 1.2f, (-40000 * 10000 + 240) * 5}, Case{std::nanf(""), 1.2f, 240 * 5},
                          Case{200.0f, 200.0f, (40000 * 10000 + 40000) * 5}, Case{-inf, -inf, (-40000 * 10000 - 40000) * 5},
                          Case{1.2f, 3.0f, 12003000}})
        EXPECT_EQ(PanelGroup::makeSizeKey(c.width, c.length), c.key) << c.width << " x " << c.length;
}

TEST(PlateRegion, RegionWithoutSplitDataIsReadAsRemoved)
{
    auto region = makeObject<Plate>();
    const std::string bytes = savedPlateRecord(*region);
    auto back = makeObject<Plate>();
    Loader l(bytes);
    EXPECT_TRUE(back->load(l, 516));
    EXPECT_TRUE(back->isRemoved());
}

TEST(PlateRegion, StateTextRestoresTheRegion)
{
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    ASSERT_TRUE(region->layoutPanels(rectangleSplit(6, 3, {group(2, 3, 3, 0)}), false));
    const std::string state = region->stateText();
    ASSERT_TRUE(region->layoutPanels(rectangleSplit(6, 3, {group(3, 2, 3, 0)}), false));
    EXPECT_EQ(region->panels().size(), 3u);
    region->setStateText(state);
    EXPECT_EQ(region->panels().size(), 2u);
    EXPECT_EQ(region->splitDisplayDirty, 1);
}

TEST(PlateRegion, CopyTakesSettingsSplitDataAndPanels)
{
    auto floor = makeObject<FloorLayer>();
    auto a = makeObject<Plate>();
    floor->addChild(a);
    plateSetting own;
    own.slabType = 1;
    a->setOwnSetting(own);
    ASSERT_TRUE(a->layoutPanels(rectangleSplit(6, 3, {group(2, 3, 3, 0)}), false));
    auto b = makeObject<Plate>();
    floor->addChild(b);
    b->copyFrom(*a);
    EXPECT_EQ(b->panels().size(), 2u);
    ASSERT_TRUE(b->ownSetting);
    EXPECT_NE(b->ownSetting, a->ownSetting);
    EXPECT_EQ(b->ownSetting->slabType, 1);
    ASSERT_TRUE(b->splitData);
    EXPECT_NE(b->splitData, a->splitData);
    EXPECT_EQ(b->splitDisplayDirty, 0);
    EXPECT_EQ(b->panels()[0]->edgeSupportFlags, a->panels()[0]->edgeSupportFlags);
}

TEST(PlateRegion, FloorNumbersEqualSettingsTogether)
{
    auto floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<Plate>> regions;
    for (int i = 0; i < 4; ++i) {
        auto region = makeObject<Plate>();
        floor->addChild(region);
        plateSetting own;
        own.slabType = i == 2 ? 1 : 0;
        region->setOwnSetting(own);
        ASSERT_TRUE(region->layoutPanels(rectangleSplit(6, 3, {group(2, 3, 3, 0)}), false));
        for (subPlate* p : region->panels())
            p->regenerateRequested = 0;
        regions.push_back(region);
    }
    regions[3]->clearPanels();  // no live panel: not numbered
    floor->numberSlabSettings(true);
    EXPECT_EQ(regions[0]->ownSetting->groupIndex, 1);
    EXPECT_EQ(regions[1]->ownSetting->groupIndex, 1);
    EXPECT_EQ(regions[2]->ownSetting->groupIndex, 2);
    EXPECT_EQ(regions[3]->ownSetting->groupIndex, -1);
    EXPECT_EQ(regions[0]->panels()[0]->regenerateRequested, 1);

    // Numbered records keep their numbers; a changed one takes the group of its equals.
    for (const auto& r : regions)
        for (subPlate* p : r->panels())
            p->regenerateRequested = 0;
    regions[2]->ownSetting->setSlabType(0);
    regions[2]->ownSetting->slabType = 0;
    *regions[2]->ownSetting = *regions[0]->ownSetting;
    floor->numberSlabSettings(true);
    EXPECT_EQ(regions[2]->ownSetting->groupIndex, 1);
    EXPECT_EQ(regions[0]->panels()[0]->regenerateRequested, 0);
    EXPECT_EQ(regions[2]->panels()[0]->regenerateRequested, 1);
}

TEST(PlateRegion, FloorRecordKeepsItsRegionsAndSettings)
{
    auto floor = makeObject<FloorLayer>();
    floor->slabSettings()->setCoverThickness(0.025f);
    // Named, so that the laid-out trusses write the name that read ones take from the settings.
    floor->slabSettings()->setTrussSpecName(floor->slabSettings()->trussName());
    auto region = makeObject<Plate>();
    floor->addChild(region);
    ASSERT_TRUE(region->layoutPanels(rectangleSplit(6, 3, {group(2, 3, 3, 0)}), false));
    ArchiveWriter w;
    floor->saveContents(w);
    const std::string first = w.bytes();

    auto back = makeObject<FloorLayer>();
    Loader l(first);
    ASSERT_NO_THROW(back->loadContents(l, 516));
    ASSERT_TRUE(back->ownSlabSettings);
    EXPECT_TRUE(*back->ownSlabSettings == *floor->ownSlabSettings);
    const auto regions = back->childrenOfType<Plate>();
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0]->panels().size(), 2u);
    ArchiveWriter again;
    back->saveContents(again);
    EXPECT_EQ(again.bytes().size(), first.size());
}

TEST(PlateRegion, ReverseModelChildrenTravelWithTheRecord)
{
    auto floor = makeObject<FloorLayer>();
    auto region = makeObject<Plate>();
    floor->addChild(region);
    ASSERT_TRUE(region->layoutPanels(rectangleSplit(6, 3, {group(2, 3, 3, 0)}), false));
    region->addChild(makeObject<VirtualRevModel>());
    auto removed = makeObject<VirtualRevModel>();
    region->addChild(removed);
    removed->setRemoved(true, false, false);  // removed children are not written

    Loader l(savedPlateRecord(*region));
    auto back = makeObject<Plate>();
    ASSERT_TRUE(back->load(l, 516));
    EXPECT_EQ(back->childrenOfType<VirtualRevModel>().size(), 1u);
    EXPECT_EQ(back->panels().size(), 2u);

    auto copy = makeObject<Plate>();
    floor->addChild(copy);
    copy->copyFrom(*region);
    EXPECT_EQ(copy->childrenOfType<VirtualRevModel>().size(), 1u);
    region->clearPanels();
    for (const VirtualRevModel* child : region->childrenOfType<VirtualRevModel>())
        EXPECT_TRUE(child->isRemoved());
}

namespace {

// A region type of its own, derived from the program's.
struct DerivedRegion : Plate {};

}  // namespace

TEST(PlateRegion, PanelsFindTheirRegionUnderEveryKindOfOwner)
{
    struct Case {
        const char* owner;
        std::shared_ptr<BaseObject> parent;
        bool isRegion;
    };
    const Case cases[] = {
        {"a region", makeObject<Plate>(), true},
        {"a class derived from the region", makeObject<DerivedRegion>(), true},
        {"a floor", makeObject<FloorLayer>(), false},
        {"a panel", makeObject<subPlate>(), false},
        {"nothing", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        auto panel = makeObject<subPlate>();
        if (c.parent)
            c.parent->addChild(panel);
        const std::shared_ptr<Plate> region = panel->region();
        if (c.isRegion)
            EXPECT_EQ(region.get(), dynamic_cast<Plate*>(c.parent.get()));
        else
            EXPECT_EQ(region, nullptr);
    }
}
