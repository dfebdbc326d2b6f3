// The hand-ring name of a slab settings record is settled when the record is put in force on a
// region (application thread); finding the ring property writes nothing, and a loaded record
// keeps the name it was saved with.
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"

using namespace zel;

namespace {

std::string savedSettingStream(const plateSetting& s)
{
    ArchiveWriter w;
    s.save(w);
    return w.bytes();
}

}  // namespace

TEST(PlateHandRingName, FindingThePropertyWritesNothing)
{
    plateSetting s;
    s.createHandRings = 1;
    s.handRingTypeName = "no such ring";
    const std::string before = savedSettingStream(s);
    const auto ring = s.findHandRingProperty();
    ASSERT_TRUE(ring);
    EXPECT_NE(ring->name, "no such ring");
    EXPECT_EQ(s.handRingTypeName, "no such ring");
    EXPECT_EQ(savedSettingStream(s), before);
}

TEST(PlateHandRingName, SettledWhenPutInForceOnARegion)
{
    struct Case {
        bool handRings;
        const char* name;
        bool renamed;
    };
    for (const Case& c : {Case{true, "no such ring", true}, Case{false, "no such ring", false}}) {
        auto floor = makeObject<FloorLayer>();
        auto region = makeObject<Plate>();
        floor->addChild(region);
        plateSetting s;
        s.createHandRings = c.handRings ? 1 : 0;
        s.handRingTypeName = c.name;
        s.groupIndex = 4;
        region->setOwnSetting(s);
        const plateSetting& own = *region->ownSetting;
        if (c.renamed) {
            EXPECT_EQ(own.handRingTypeName, s.findHandRingProperty()->name);
            EXPECT_EQ(own.groupIndex, -1);  // a changed record is numbered again
        } else {
            EXPECT_EQ(own.handRingTypeName, c.name);
        }
    }
}

TEST(PlateHandRingName, LoadKeepsTheStoredNameSoSavesRepeat)
{
    plateSetting s;
    s.createHandRings = 1;
    s.handRingTypeName = "no such ring";
    const std::string first = savedSettingStream(s);
    plateSetting back;
    Loader l(first);
    ASSERT_TRUE(back.load(l, 516));
    EXPECT_EQ(back.handRingTypeName, "no such ring");
    EXPECT_EQ(savedSettingStream(back), first);
}
