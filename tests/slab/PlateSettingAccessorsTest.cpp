// A slab region's field accessors read the settings in force: its own, else its floor's, else the
// project default.
#include <gtest/gtest.h>

#include <functional>

#include "floor/FloorLayer.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"

using namespace zel;

namespace {

// One accessor check with its types erased, so that fields of int, float, bool and string share
// one table and one test loop.
struct Row {
    const char* name;
    std::function<void(plateSetting&, int)> write;  // 0: the region's value, 1: the floor's
    // True when the accessor's result matches this field of the given record. It proves which
    // record was read only if the candidate records differ in that field.
    std::function<bool(const Plate&, const plateSetting&)> readsFrom;
};

// A row for a field: the region's and the floor's records get two different values; the accessor
// must return the field of the record it reads from.
template <class T>
Row row(const char* name, T plateSettingValues::*field, T (Plate::*accessor)() const, T regionValue, T floorValue)
{
    // Both lambdas capture by value because they are stored in the table and run long after
    // row()'s parameters are gone. The match is exact, with no tolerance, as the accessor should
    // hand back the stored value unchanged.
    return {name, [=](plateSetting& s, int which) { s.*field = which == 0 ? regionValue : floorValue; },
            [=](const Plate& p, const plateSetting& s) { return (p.*accessor)() == s.*field; }};
}

// The two values in a row must differ, or the EXPECT_FALSE below fails. handRingTypeName is
// written out by hand because its accessor is matched by address: an equal string in another
// record does not count.
const Row kRows[] = {
    row("jointMode", &plateSettingValues::jointMode, &Plate::jointMode, 1, 0),
    row("closeGapMin", &plateSettingValues::closeGapMin, &Plate::closeGapMin, 0.012f, 0.025f),
    row("trussTypeIndex", &plateSettingValues::trussTypeIndex, &Plate::trussTypeIndex, 3, 5),
    row("twoWayTruss", &plateSettingValues::twoWayTruss, &Plate::twoWayTruss, true, false),
    row("columnBarDiameter", &plateSettingValues::columnBarDiameter, &Plate::columnBarDiameter, 0.012f, 0.016f),
    row("sizeSnapHalf", &plateSettingValues::sizeSnapHalf, &Plate::sizeSnapHalf, false, true),
    row("defaultEndTypeBeam", &plateSettingValues::defaultEndTypeBeam, &Plate::defaultEndTypeBeam, 2, 1),
    row("handRingLineCount", &plateSettingValues::handRingLineCount, &Plate::handRingLineCount, 4, 3),
    row("pipeWallThickness", &plateSettingValues::pipeWallThickness, &Plate::pipeWallThickness, 0.004f, 0.006f),
    row("prestressBarCount", &plateSettingValues::prestressBarCount, &Plate::prestressBarCount, 9, 15),
    row("trussBottomReduceScale", &plateSettingValues::trussBottomReduceScale, &Plate::trussBottomReduceScale,
        true, false),
    row("trussBottomExtension", &plateSettingValues::trussBottomExtension, &Plate::trussBottomExtension, true,
        false),
    row("trussMarginPos", &plateSettingValues::trussMarginPos, &Plate::trussMarginPos, 0.05f, 0.07f),
    row("trussSpecName", &plateSettingValues::trussSpecName, &Plate::trussSpecName, std::string("A80"),
        std::string("B100")),
    {"handRingTypeName", [](plateSetting& s, int w) { s.handRingTypeName = w == 0 ? "BDT_2" : "BDT_3"; },
     [](const Plate& p, const plateSetting& s) { return &p.handRingTypeName() == &s.handRingTypeName; }},
};

}  // namespace

TEST(PlateSettingAccessors, ReadTheSettingsInForce)
{
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        // A fresh floor and region for each row, so no setting carries over from the row before.
        auto floor = makeObject<FloorLayer>();
        auto region = makeObject<Plate>();
        floor->addChild(region);
        // Neither the region nor the floor has been given settings yet, so the project default
        // must answer.
        EXPECT_TRUE(r.readsFrom(*region, *projectDefaultPlateSetting()));

        // slabSettings() has to come first: the next line dereferences ownSlabSettings.
        r.write(*floor->slabSettings(), 1);
        EXPECT_TRUE(r.readsFrom(*region, *floor->ownSlabSettings));

        plateSetting own;
        r.write(own, 0);
        region->setOwnSetting(own);
        // Matched against the record the region holds, not the local own, since the
        // handRingTypeName row compares addresses.
        EXPECT_TRUE(r.readsFrom(*region, *region->ownSetting));
        EXPECT_FALSE(r.readsFrom(*region, *floor->ownSlabSettings));

        // A null pointer takes the region's own settings away, and the floor's values show through
        // again.
        region->setOwnSetting(std::shared_ptr<plateSetting>());
        EXPECT_TRUE(r.readsFrom(*region, *floor->ownSlabSettings));
    }
}

TEST(PlateSettingAccessors, TrussMarginsOfATcSlab)
{
    auto region = makeObject<Plate>();
    plateSetting s;
    s.trussMarginPos = 0.05f;
    s.trussMarginNeg = 0.06f;
    s.tcTrussLeftSpan = 0.03f;
    // Type 2 alone departs from the stored margins: the positive one reads 0 instead of 0.05, the
    // negative one reads tcTrussLeftSpan, 0.03, instead of 0.06.
    for (int32_t type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        s.slabType = type;
        region->setOwnSetting(s);
        EXPECT_FLOAT_EQ(region->trussMarginPos(), type == 2 ? 0.0f : 0.05f);
        EXPECT_FLOAT_EQ(region->trussMarginNeg(), type == 2 ? 0.03f : 0.06f);
    }
}
