// The beam's bar-group slots: groups made with the slot's colours, exact live bar counts, bent
// bars handed out, slots read from the archive and the two end treatments of a longitudinal bar.
#include <gtest/gtest.h>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {
namespace {

TEST(BeamBarSlots, GroupWithTheSlotColours)
{
    auto beam = makeObject<Beam2>();
    RebarBatch* group = beam->ensureBarBatch(BeamBarSlot::SideBars, false);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(beam->sideBars, group);
    EXPECT_TRUE(beam->hasChild(group));
    EXPECT_FLOAT_EQ(group->secondCustomColour[1], 216.0f / 255.0f);
    EXPECT_FLOAT_EQ(group->customColour[1], 0.7f * 216.0f / 255.0f);
    EXPECT_EQ(beam->ensureBarBatch(BeamBarSlot::SideBars, false), group);  // made once
}

TEST(BeamBarSlots, ExactLiveCounts)
{
    auto beam = makeObject<Beam2>();
    RebarBatch* group = beam->ensureBarBatch(BeamBarSlot::BottomBars, false);
    group->addRebar(RebarKind::Plain);  // another kind: always removed
    beam->setBarCount(BeamBarSlot::BottomBars, 5, RebarKind::Bend);
    auto live = group->copyRebarList(true);
    ASSERT_EQ(live.size(), 5u);
    for (const auto& bar : live)
        EXPECT_EQ(bar->kindFlag, RebarKind::Bend);
    const auto first = live.front();
    beam->setBarCount(BeamBarSlot::BottomBars, 3, RebarKind::Bend);
    live = group->copyRebarList(true);
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live.front(), first);  // the surplus goes from the end
    beam->setBarCount(BeamBarSlot::BottomBars, 0, RebarKind::Bend);
    EXPECT_TRUE(group->copyRebarList(true).empty());
    EXPECT_EQ(beam->bottomBars, group);
    beam->setBarCount(BeamBarSlot::BottomBars, 2, RebarKind::Bend);
    EXPECT_EQ(group->copyRebarList(true).size(), 2u);  // revived, not made again
    EXPECT_EQ(group->copyBendRebarList().size() + 0, 2u);
}

TEST(BeamBarSlots, BentBarsKeepTheirShapeWhileTheCountHolds)
{
    auto beam = makeObject<Beam2>();
    auto bars = beam->barsOfBatch(BeamBarSlot::BottomBars, 2, RebarKind::Bend);
    ASSERT_EQ(bars.size(), 2u);
    bars[0]->assignRadius(0.011f);
    EXPECT_FLOAT_EQ(beam->barsOfBatch(BeamBarSlot::BottomBars, 2, RebarKind::Bend)[0]->radius, 0.011f);
    EXPECT_TRUE(beam->barsOfBatch(BeamBarSlot::BottomBars, 0, RebarKind::Bend).empty());
    EXPECT_TRUE(beam->bottomBars->copyRebarList(true).empty());
}

TEST(BeamBarSlots, ReadFromTheArchive)
{
    auto beam = makeObject<Beam2>();
    beam->setBarCount(BeamBarSlot::Hoops, 2, RebarKind::Hoop);
    ArchiveWriter w;
    w.writeString("[ho]");
    w.writeInt(int32_t(1));
    beam->hoops->save(w);
    w.writeString("[sh]");
    w.writeInt(int32_t(0));

    auto back = makeObject<Beam2>();
    back->setBarCount(BeamBarSlot::Hoops, 4, RebarKind::Hoop);  // cleared before reading
    Loader l(w.bytes());
    back->loadBarBatch(BeamBarSlot::Hoops, l, 516);
    back->loadBarBatch(BeamBarSlot::ShroudWires, l, 516);
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(back->hoops->copyRebarList(true).size(), 2u);
    EXPECT_EQ(back->shroudWires, nullptr);

    // Cut in the tag, the presence flag or the group's leading record, the slot is a loader error.
    for (size_t n = 0; n < 12; ++n) {
        auto cut = makeObject<Beam2>();
        Loader short_(w.bytes().substr(0, n));
        EXPECT_THROW(cut->loadBarBatch(BeamBarSlot::Hoops, short_, 516), LoaderError) << n;
    }
}

TEST(BeamBarSlots, CutEndsOfALongitudinalBar)
{
    auto beam = makeObject<Beam2>();
    beam->length = 6.0f;
    auto bars = beam->barsOfBatch(BeamBarSlot::BottomBars, 1, RebarKind::Bend);
    RebarData::EndPointProperty plain;
    plain.type = 0x100;  // no anchorage: the bar stops behind the cover
    beam->setLongitudinalBarEnds(*bars[0], plain, plain, true, true, false);
    const auto& v = bars[0]->shape.lines.front().vertices;
    ASSERT_EQ(v.size(), 2u);
    const float cover = beam->setting->mProtection_Layer_Thickness;
    EXPECT_FLOAT_EQ(v.front().x, -3.0f - 0.01f + cover);
    EXPECT_FLOAT_EQ(v.back().x, 3.0f + 0.01f - cover);
    EXPECT_EQ(bars[0]->endPoints[0].type, 1);
    EXPECT_TRUE(bars[0]->axisSet);
}

}  // namespace
}  // namespace zel
