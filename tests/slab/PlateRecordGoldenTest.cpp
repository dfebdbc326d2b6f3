// The slab region record at the versions where its layout changes, written by hand from the
// record's field table (not by the region's own writer): each reads with the fields it holds,
// writes out and reads back to the same bytes, and every cut-off prefix fails cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../stair/HandBytes.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"

using namespace zel;
using zel::test::HandBytes;

namespace {

struct RegionSpec {
    int version = 516;
    // Region position (x, z) of the object record's transform.
    float px = 2.0f, pz = 5.0f;
    float length = 6.0f, width = 2.4f;
    float origin[3] = {1.5f, 0.0f, -0.5f};
    // Split frame turn as x, y, z, w and its inverse.
    float q[4] = {0.0f, 0.38268343f, 0.0f, 0.92387953f};
    float halfWidths[4] = {0.1f, 0.15f, 0.05f, 0.2f};
    int32_t splitIncomplete = 1;
    // Width and length of the first strip.
    float stripWidth = 1.2f, stripLength = 2.4f;
};

// The object record part: before 190 the plain object record, from 190 on the mesh record.
void objectPart(HandBytes& h, const RegionSpec& r)
{
    const int v = r.version;
    if (v >= 252)
        h.s("[BO]Plate");
    h.i(0);
    if (v >= 258)
        h.v(0);
    h.v(0).v(0);
    h.i(1).f(r.px).f(0).f(r.pz).f(1).f(1).f(1).f(0).f(0).f(0).f(1);
    if (v >= 134)
        h.b(false);
    if (v >= 352)
        h.b(false);
    if (v >= 369)
        h.b(false);
    if (v >= 201)
        h.i(0);
    if (v >= 276)
        h.v(-1).b(false).s("").b(false).v(-1);
    if (v >= 384)
        h.i(0).i(0);
    if (v >= 407)
        h.i(0);
    if (v >= 431)
        h.s("");
    if (v >= 435)
        h.v(0);
    if (v >= 463)
        h.b(false);
    if (v < 190)
        return;
    h.f(0.13f);  // thickness
    h.i(0);      // no outline lines
    if (v >= 125)
        h.s("");
    if (v >= 148)
        h.s("");
    if (v >= 479)
        h.s("").s("").s("");
    if (v >= 265)
        h.s("");
    if (v >= 385)
        h.i(0).i(0);
}

// The region part, item by item of the record table.
std::string regionRecord(const RegionSpec& r)
{
    HandBytes h;
    objectPart(h, r);
    const int v = r.version;
    h.v(1);                                   // 1 record present
    h.v(0);                                   // 2 no own settings
    h.v(7);                                   // 4 reference serial
    h.f(r.length).f(r.width);                 // 5
    h.f(r.origin[0]).f(r.origin[1]).f(r.origin[2]);  // 6
    h.f(0).f(0).f(0);                         // 7
    h.f(-r.q[0]).f(-r.q[1]).f(-r.q[2]).f(r.q[3]);   // 8 inverse turn
    h.f(r.q[0]).f(r.q[1]).f(r.q[2]).f(r.q[3]);      // 9 turn
    h.v(4);                                   // 10, 11 outline
    h.f(0).f(0).f(0).f(r.length).f(0).f(0).f(r.length).f(0).f(r.width).f(0).f(0).f(r.width);
    h.v(2);                                   // 12, 13 strips
    h.v(3).f(r.stripWidth).f(r.stripLength).f(0.01f);
    h.v(1).f(2.4f).f(1.2f).f(0.0f);
    if (v > 146)                              // 14
        for (float f : r.halfWidths)
            h.f(f);
    h.v(0);                                   // 15 panels
    if (v > 388)
        h.v(0);                               // 17 reverse-model children
    if (v >= 478)
        h.v(r.splitIncomplete);               // 19
    return h.bytes;
}

std::string saved(const BaseObject& o)
{
    ArchiveWriter w;
    o.save(w);
    return w.bytes();
}

}  // namespace

class PlateRecordGolden : public ::testing::TestWithParam<int> {};

TEST_P(PlateRecordGolden, ReadsTheFieldsOfItsVersion)
{
    RegionSpec r;
    r.version = GetParam();
    const int v = r.version;
    const std::string bytes = regionRecord(r);
    auto region = makeObject<Plate>();
    Loader l(bytes);
    ASSERT_TRUE(region->load(l, v)) << "version " << v;
    EXPECT_TRUE(l.atEnd()) << "version " << v << ": " << l.bytesLeft() << " bytes left";
    EXPECT_FALSE(region->isRemoved());
    EXPECT_FALSE(region->ownSetting);
    ASSERT_TRUE(region->splitData);
    const plateSplitData& d = *region->splitData;
    EXPECT_FLOAT_EQ(d.extentX, r.length);
    EXPECT_FLOAT_EQ(d.extentZ, r.width);
    // Records up to 226 did not keep the split origin apart from the region position.
    EXPECT_FLOAT_EQ(d.origin.x, v <= 226 ? r.px : r.origin[0]);
    EXPECT_FLOAT_EQ(d.origin.y, r.origin[1]);
    EXPECT_FLOAT_EQ(d.origin.z, v <= 226 ? r.pz : r.origin[2]);
    EXPECT_FLOAT_EQ(d.toWorld.y, r.q[1]);
    EXPECT_FLOAT_EQ(d.toWorld.w, r.q[3]);
    EXPECT_FLOAT_EQ(d.toLocal.y, -r.q[1]);
    ASSERT_EQ(d.localOutline.size(), 4u);
    EXPECT_FLOAT_EQ(d.localOutline[2].x, r.length);
    EXPECT_FLOAT_EQ(d.localOutline[2].z, r.width);
    ASSERT_EQ(d.panelGroups.size(), 2u);
    EXPECT_EQ(d.panelGroups[0].count, 3);
    EXPECT_EQ(d.panelGroups[0].sizeKey, 12002400);
    EXPECT_EQ(d.panelGroups[1].sizeKey, 12002400);
    EXPECT_TRUE(d.panelGroups[0].planned && d.panelGroups[1].planned);
    for (int k = 0; k < 4; ++k)
        // Before 147 the support half widths were not kept: they stay unknown (-1).
        EXPECT_FLOAT_EQ(region->supportHalfWidths[k], v > 146 ? r.halfWidths[k] : -1.0f) << "side " << k;
    EXPECT_EQ(region->splitIncomplete, v >= 478 ? r.splitIncomplete : 0);
    EXPECT_TRUE(region->panels().empty());

    // Written out and read back at the current version, the record writes the same bytes again.
    const std::string first = saved(*region);
    auto back = makeObject<Plate>();
    Loader again(first);
    ASSERT_TRUE(back->load(again, 516));
    EXPECT_TRUE(again.atEnd());
    back->runtimeId = region->runtimeId;
    back->uniqueId = region->uniqueId;
    EXPECT_EQ(saved(*back), first);

    // Every cut-off prefix of the hand-written record: false or the archive's error.
    for (size_t k = 0; k < bytes.size(); ++k) {
        auto cut = makeObject<Plate>();
        Loader c(bytes.substr(0, k));
        try {
            EXPECT_FALSE(cut->load(c, v)) << "version " << v << ", " << k << " bytes";
        } catch (const LoaderError&) {
        }
    }
}

// Both sides of every version at which the record changes, and the current one.
INSTANTIATE_TEST_SUITE_P(Versions, PlateRecordGolden,
                         ::testing::Values(146, 147, 189, 190, 226, 227, 235, 236, 388, 389, 477, 478, 516));

TEST(PlateRecordGolden, NonFiniteFloatsAreALoaderError)
{
    RegionSpec r;
    r.length = std::nanf("");
    auto region = makeObject<Plate>();
    Loader l(regionRecord(r));
    EXPECT_THROW((void)region->load(l, 516), LoaderError);
}

TEST(PlateRecordGolden, StripSizesBeyondTheLimitAreALoaderError)
{
    struct Case {
        int version;
        float width, length;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{389, 1e30f, 2.4f}, Case{389, 1.2f, -3e9f}, Case{516, 200.5f, 2.4f},
                          Case{516, 1.2f, std::nanf("")}, Case{516, -inf, 2.4f}}) {
        RegionSpec r;
        r.version = c.version;
        r.stripWidth = c.width;
        r.stripLength = c.length;
        auto region = makeObject<Plate>();
        Loader l(regionRecord(r));
        EXPECT_THROW((void)region->load(l, c.version), LoaderError) << c.version << " " << c.width << " " << c.length;
    }
    // The largest size allowed still reads.
    RegionSpec r;
    r.stripWidth = -PanelGroup::kMaxSize;
    r.stripLength = PanelGroup::kMaxSize;
    auto region = makeObject<Plate>();
    Loader l(regionRecord(r));
    ASSERT_TRUE(region->load(l, 516));
    ASSERT_TRUE(region->splitData);
    EXPECT_EQ(region->splitData->panelGroups[0].sizeKey, (-40000 * 10000 + 40000) * 5);
}

TEST(PlateRecordGolden, ARecordStartingWithZeroIsARemovedRegion)
{
    for (int v : {146, 190, 516}) {
        RegionSpec r;
        r.version = v;
        HandBytes h;
        objectPart(h, r);
        h.v(0);
        auto region = makeObject<Plate>();
        Loader l(h.bytes);
        EXPECT_TRUE(region->load(l, v));
        EXPECT_TRUE(region->isRemoved());
        EXPECT_FALSE(region->splitData);
    }
}
