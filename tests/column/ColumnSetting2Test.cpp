/*
 * Checks a column's settings on their own: how they are written and read at different format
 * versions, when two of them count as equal, and how they pick sleeves and lifting rings from the
 * catalogues. The record tests build a list of entries, encode it for a version and load the
 * bytes, or save a setting and compare. The catalogue tests work on shared libraries, so they
 * clear them before filling and again at the end; a leftover entry could change which name is
 * picked.
 */
#include "column/ColumnSetting2.h"

#include <gtest/gtest.h>

#include <functional>

#include "ColumnBytes.h"
#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

using namespace zel;
using zel::test::HandBytes;
using namespace zel::test::column;

namespace {

std::string savedSetting(const ColumnSetting2& s)
{
    ArchiveWriter w;
    s.save(w);
    return w.bytes();
}

}  // namespace

TEST(ColumnSetting2, NewRecordSavesTheDefaults)
{
    // Tests address entries by index, such as 21 and 22 for the anchorage, so the count guards
    // against an entry slipping in or out of the list unnoticed.
    ASSERT_EQ(defaultEntries().size(), 74u);
    EXPECT_EQ(savedSetting(ColumnSetting2()), encode(defaultEntries(), 516));
}

TEST(ColumnSetting2, VersionThresholds)
{
    // Every entry changed, so a read shows in the record.
    std::vector<Entry> changed = defaultEntries();
    for (Entry& e : changed) {
        if (e.type == 'b') e.value = e.value != 0 ? 0 : 1;
        else if (e.type == 's') e.text = "X";
        else e.value += 1;
    }
    struct Case {
        int version;
        const char* what;
        std::function<bool(const ColumnSetting2&)> read;
        int since;
    } cases[] = {
        {0, "holding margin", [](const ColumnSetting2& s) { return s.mMJ_Holding_MargnTop > 1; }, 325},
        {0, "part names", [](const ColumnSetting2& s) { return s.thirdPartName == "X"; }, 325},
        {0, "outer thickness", [](const ColumnSetting2& s) { return s.mOutSideThickness > 1; }, 326},
        {0, "ring flag", [](const ColumnSetting2& s) { return !s.mCreate_Ring; }, 331},
        {0, "anchor end", [](const ColumnSetting2& s) { return s.mAnchorEndPoint_Vertical; }, 353},
        {0, "ring name", [](const ColumnSetting2& s) { return s.mRingTypeName == "X"; }, 355},
        {0, "concrete", [](const ColumnSetting2& s) { return s.ComboboxConcreteIntensity == 3; }, 386},
        {0, "bend radius", [](const ColumnSetting2& s) { return s.mErecWhenBendTopRadius > 1; }, 392},
        {0, "new link", [](const ColumnSetting2& s) { return s.mNewLinkDis > 1.5f; }, 421},
        {0, "bend distance tp2", [](const ColumnSetting2& s) { return s.mMaxBendDistanceWhenLinkTopAndBottomTp2 > 1; }, 434},
        {0, "bend distance", [](const ColumnSetting2& s) { return s.mErecWhenBend_distance > 1; }, 472},
        {0, "automatic sleeve", [](const ColumnSetting2& s) { return s.mAutoSelCustomATType; }, 506},
    };
    for (const Case& c : cases)
        for (int version : {c.since - 1, c.since}) {
            // Each limit is tried one version below and at it, such as 330 and 331 for the ring
            // flag. The bytes are encoded for that same version, so a reader with another
            // threshold shows up through a wrong value or through bytes left over.
            const std::string bytes = encode(changed, version);
            Loader loader(bytes);
            ColumnSetting2 s;
            s.load(loader, version);
            EXPECT_EQ(c.read(s), version >= c.since) << c.what << " " << version;
            EXPECT_FLOAT_EQ(s.mOnsiteHeight_Top, 1.55f);
            int32_t more = 0;
            // A further read must fail: load() has consumed the record to its end.
            EXPECT_FALSE(loader.readInt(more)) << c.what << " " << version;
        }
}

TEST(ColumnSetting2, AnchorageFourBecomesSleeveBefore377)
{
    struct Case {
        int version;
        int32_t stored;
        int32_t loaded;
    } cases[] = {{376, 4, 5}, {377, 4, 4}, {376, 2, 2}};
    for (const Case& c : cases) {
        std::vector<Entry> entries = defaultEntries();
        // Both ends are given the same value. At 376 a 4 is read as 5, at 377 it stays 4, and a 2
        // is not touched even at 376.
        entries[21].value = c.stored;  // bottom
        entries[22].value = c.stored;  // top
        const std::string bytes = encode(entries, c.version);
        Loader loader(bytes);
        ColumnSetting2 s;
        s.load(loader, c.version);
        EXPECT_EQ(s.bottomAnchorageType, c.loaded) << c.version;
        EXPECT_EQ(s.topAnchorageType, c.loaded) << c.version;
    }
}

TEST(ColumnSetting2, ShortStreamRaisesLoaderError)
{
    const std::string bytes = encode(defaultEntries(), 516);
    Loader loader(bytes.substr(0, bytes.size() - 1));
    ColumnSetting2 s;
    EXPECT_THROW(s.load(loader, 516), LoaderError);
}

TEST(ColumnSetting2, Equality)
{
    struct Case {
        const char* what;
        std::function<void(ColumnSetting2&)> change;
        bool equal;
    } cases[] = {
        {"float by 0.0004", [](ColumnSetting2& s) { s.mHoopMargn_Top += 0.0004f; }, true},
        {"float by 0.001", [](ColumnSetting2& s) { s.mHoopMargn_Top += 0.001f; }, false},
        {"air outlet height", [](ColumnSetting2& s) { s.mAirOutletHeight = 0.6f; }, false},
        {"sleeve name, not a sleeve", [](ColumnSetting2& s) { s.groutSleeveName = "GT9"; }, true},
        {"part name", [](ColumnSetting2& s) { s.secondPartName = "X"; }, false},
        {"mask", [](ColumnSetting2& s) { s.mMJ_MJ3Msk = 7; }, false},
        {"flag", [](ColumnSetting2& s) { s.mAutoSelCustomATType = true; }, false},
        {"column type", [](ColumnSetting2& s) { s.mColumnType = 1; }, false},
    };
    // One field of b is changed per case. The limit for floats lies between 0.0004 and 0.001. A
    // differing sleeve name is ignored here but counts once the anchorage is 5, as the part after
    // the loop shows.
    for (const Case& c : cases) {
        ColumnSetting2 a, b;
        c.change(b);
        EXPECT_EQ(a.equals(b), c.equal) << c.what;
    }
    ColumnSetting2 a, b;
    a.bottomAnchorageType = b.bottomAnchorageType = 5;
    b.groutSleeveName = "GT9";
    EXPECT_FALSE(a.equals(b));
    ColumnSetting2 c;
    c = b;
    EXPECT_TRUE(c.equals(b));
    EXPECT_EQ(c.groutSleeveName, "GT9");
}

TEST(ColumnSetting2, SleeveChoice)
{
    PropertyLibrary& sleeves = getPropertyLibrary(kPropertyGroutSleeve);
    sleeves.clear();
    ColumnSetting2 s;
    EXPECT_FALSE(s.setConnectionType(2));
    // With an empty catalogue the switch to sleeves creates an entry and stores its name, so the
    // settings have a sleeve to refer to.
    EXPECT_TRUE(s.setConnectionType(5));
    EXPECT_EQ(s.groutSleeveName, "GT_1");
    EXPECT_EQ(sleeves.indexOf("GT_1"), 0);

    sleeves.clear();
    // The entries are not in order of radius, so the choice cannot rest on their position.
    for (auto [name, r] : {std::pair{"S20", 0.010f}, std::pair{"S12", 0.006f}, std::pair{"S16", 0.008f}}) {
        auto sleeve = std::dynamic_pointer_cast<GroutSleeveProperty>(sleeves.getOrCreate(name));
        sleeve->insideRadius = r;
    }
    ColumnSetting2 t;
    EXPECT_EQ(t.sleeveNameFor(0.007f), "");  // not anchored by sleeves
    // A name missing from the catalogue is refused, while a known one also switches the anchorage
    // to 5. Setting the same name again returns false.
    EXPECT_FALSE(t.setCustomSleeveName("missing"));
    EXPECT_TRUE(t.setCustomSleeveName("S20"));
    EXPECT_EQ(t.bottomAnchorageType, 5);
    EXPECT_FALSE(t.setCustomSleeveName("S20"));
    EXPECT_EQ(t.sleeveNameFor(0.007f), "S20");  // automatic choice off
    t.mAutoSelCustomATType = true;
    // S12 with 0.006 is too small for 0.007; of the two that fit, S16 with 0.008 is the smaller.
    EXPECT_EQ(t.sleeveNameFor(0.007f), "S16");
    EXPECT_EQ(t.sleeveNameFor(0.008005f), "S16");  // within 0.00001
    EXPECT_EQ(t.sleeveNameFor(0.006f), "S12");
    EXPECT_EQ(t.sleeveNameFor(0.02f), "S20");  // none large enough: the stored name
    sleeves.clear();
}

TEST(ColumnSetting2, LiftingRing)
{
    PropertyLibrary& rings = getPropertyLibrary(kPropertyRingRebar);
    rings.clear();
    ColumnSetting2 s;
    // The lookup alone creates nothing and leaves the name alone.
    EXPECT_FALSE(s.ringProperty());
    EXPECT_EQ(s.mRingTypeName, "");
    EXPECT_LT(rings.indexOf("CDT_1"), 0);
    auto ring = s.normaliseRingType();
    ASSERT_TRUE(ring);
    EXPECT_EQ(s.mRingTypeName, "CDT_1");
    EXPECT_EQ(ring->type, 3);
    EXPECT_EQ(s.ringProperty(), ring);

    rings.clear();
    auto bent = std::dynamic_pointer_cast<RingRebarProperty>(rings.getOrCreate("B1"));
    bent->type = 1;
    s.mRingTypeName = "gone";
    // The stored name matches no entry, so the lookup falls back to the one the catalogue has.
    // ringProperty() leaves the name as it is, while normaliseRingType() writes the found name
    // back.
    EXPECT_EQ(s.ringProperty(), bent);
    EXPECT_EQ(s.mRingTypeName, "gone");
    EXPECT_EQ(s.normaliseRingType(), bent);
    EXPECT_EQ(s.mRingTypeName, "B1");
    rings.clear();
}
