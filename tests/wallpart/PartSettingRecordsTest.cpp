// The part settings records on disk at every version that changed them, from hand-written
// bytes; the fields the dialogs edit that older layouts never held; defaults and setters.
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "VarintFixture.h"
#include "catalogue/PropertyLibrary.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_outsideSetting2.h"

using namespace zel;

namespace {

// One stored field of a record type R. `from` is the first version whose records hold the field;
// `put` draws a value, appends it to the hand-written bytes and stores the same value in the
// record, so bytes and expectation can't drift apart. The std::function hides the field's type,
// which lets floats, ints, flags and strings share one vector. The order of that vector is the
// order of the bytes.
template <class R>
struct PartEntry {
    int from;
    std::function<void(fixture::Bytes&, R&, fixture::Seq&)> put;
};

// Entry for a float field. The lambda captures the member pointer by value because the entry
// outlives this call. The value is drawn once into v and used twice; a second draw would give the
// record a different number from the bytes.
template <class R>
PartEntry<R> F(int from, float R::*field)
{
    return {from, [field](fixture::Bytes& b, R& r, fixture::Seq& s) {
                const float v = s.length();
                b.f(v);
                r.*field = v;
            }};
}
// Entry for an integer field, written through the same b.v call that the flags use. The 10 is
// added before both writing and storing, so both sides see the shifted value: a draw of 3 is
// stored and expected as 13.
template <class R>
PartEntry<R> I(int from, int32_t R::*field)
{
    return {from, [field](fixture::Bytes& b, R& r, fixture::Seq& s) {
                const int32_t v = s.small() + 10;
                b.v(v);
                r.*field = v;
            }};
}
// Entry for a flag held in a uint8_t. It differs from the integer entry in taking its value from
// flag() with no offset.
template <class R>
PartEntry<R> S(int from, uint8_t R::*field)
{
    return {from, [field](fixture::Bytes& b, R& r, fixture::Seq& s) {
                const uint8_t v = s.flag();
                b.v(v);
                r.*field = v;
            }};
}
// Entry for a string field. The name is built in the record first and then written from there. The
// remainder keeps the number short: a draw of 1234 gives GT_34.
template <class R>
PartEntry<R> T(int from, std::string R::*field)
{
    return {from, [field](fixture::Bytes& b, R& r, fixture::Seq& s) {
                r.*field = "GT_" + std::to_string(s.next() % 100);
                b.s(r.*field);
            }};
}

using H = subwall_flatHoopSetting;
// Layout of the hoop record without its extension block. The entries run in ascending `from`, so a
// newer version only appends to what an older one wrote. Version 237 writes the 14 entries marked
// 0, and 296 adds the sleeve name after them. Moving an entry changes the expected byte order even
// when its version stays the same.
std::vector<PartEntry<H>> hoopLayout()
{
    // hoopOutExtend_right arrives at 318, far behind its left counterpart from version 0, so the
    // two are not neighbours in the bytes.
    return {F(0, &H::hoopBottomMargin), F(0, &H::hoopSecondSpace), F(0, &H::hoopTopMargin), F(0, &H::hoopSpace),
            F(0, &H::hoopRadius), F(0, &H::hoopOutExtend_left), F(0, &H::rbBandRadius), F(0, &H::rbBandMargin),
            F(0, &H::shroudingWireRadius), F(0, &H::shroudingWireRadius_edge), I(0, &H::hoopOutType),
            I(0, &H::aPType), I(0, &H::wallShroudLayout), S(0, &H::autoVerticalExtendLen),
            T(296, &H::customApPropertyName), S(304, &H::wallShroud_forceSameHitchRadius),
            S(304, &H::wallShroud_SideAtGroutSleeve), F(308, &H::rbSpace_edge_y), S(308, &H::increaseDensityAtEdge_left),
            S(308, &H::increaseDensityAtEdge_right), I(308, &H::increaseDensityRbCount_left),
            I(308, &H::increaseDensityRbCount_right), F(317, &H::extraAPMargin), F(317, &H::extraAPSpace),
            F(317, &H::extraAPBottomLen), F(317, &H::extraAPTopLen), F(317, &H::extraAPRadius),
            F(318, &H::hoopOutExtend_right), S(419, &H::densityAround), I(445, &H::wKPullType),
            I(445, &H::wKPullArrangeType), F(449, &H::hoopRadiusExtra), F(456, &H::sleeveTopEnhanceRange),
            F(456, &H::sleeveTopOffset), I(486, &H::flatRadiusType), F(486, &H::flatRadiusValueR),
            F(486, &H::flatRadiusValueA), I(490, &H::shroudingWireHSpan), I(490, &H::shroudingWireVSpan),
            S(491, &H::unSkipAtVerticalBand), S(494, &H::createBrandRebar), S(494, &H::notEnhacnceInBeam),
            S(494, &H::hoopOutInBeam), S(494, &H::setSleeveTopOffset)};
}

using B = subwall_beamSetting2;
// Layout of the beam record, built in steps because version 379 added long runs of fields of one
// type. The steps append to one vector, so their sequence here is the byte sequence and must stay
// as it is.
std::vector<PartEntry<B>> beamLayout()
{
    std::vector<PartEntry<B>> e{F(0, &B::bottomRebar_Radius), F(0, &B::bottomRebar_VerticalSpacing),
                            F(0, &B::bottomRebar_HorizonSpacing_min), F(0, &B::twistRebar_Radius),
                            F(0, &B::twistRebar_TopSpacing), F(0, &B::twistRebar_Spacing), F(0, &B::extendLength_left),
                            F(0, &B::extendLength_right), F(0, &B::hoopingRebar_Radius), F(0, &B::hoopingRebar_Spacing),
                            F(0, &B::hoopingRebar_Height), F(0, &B::shroudingRebar_Radius),
                            S(0, &B::autoHoopingRebarHeight), I(0, &B::bottomRebar_Count), I(0, &B::twistRebar_Count),
                            I(0, &B::bottomRebar_ExtendType_left), I(0, &B::bottomRebar_ExtendType_right),
                            I(0, &B::hoopingRebar_Type), S(306, &B::createShroudingRebar),
                            F(317, &B::bottomRebar_EndPointLength_left), F(317, &B::bottomRebar_EndPointLength_right),
                            S(317, &B::increaseDensityAtEndPoint), F(317, &B::densityIncreasedArea_Length),
                            F(317, &B::hoopingRebar_DensityIncreasedArea_Spacing), S(364, &B::hoopingExtendOutConcrect),
                            F(379, &B::autoExtend_Ratio), S(379, &B::autoBottomRebarExtendLength),
                            F(379, &B::minExtendLength_WhenAuto), I(379, &B::topRebar_ExtendType_left),
                            I(379, &B::topRebar_ExtendType_right), F(379, &B::topRebar_EndPointLength_left),
                            F(379, &B::topRebar_EndPointLength_right), F(379, &B::extraBottomRebar_Areaheight)};
    // The 379 floats of the extra bar set follow extraBottomRebar_Areaheight directly. Sharing one
    // type and one version, they need only their member pointers listed, in stored order.
    for (float B::*f : {&B::extra_bottomRebar_Radius, &B::extra_bottomRebar_VerticalSpacing,
                        &B::extra_bottomRebar_HorizonSpacing_min, &B::extra_twistRebar_Radius,
                        &B::extra_twistRebar_TopSpacing, &B::extra_twistRebar_Spacing, &B::extra_extendLength_left,
                        &B::extra_extendLength_right, &B::extra_topRebar_EndPointLength_left,
                        &B::extra_topRebar_EndPointLength_right, &B::extra_bottomRebar_EndPointLength_left,
                        &B::extra_bottomRebar_EndPointLength_right, &B::extra_autoExtend_Ratio,
                        &B::extra_minExtendLength_WhenAuto})
        e.push_back(F(379, f));
    // These two flags sit between the 379 floats and the 379 integers. Pushing them before or
    // after both loops would shift the bytes that follow.
    e.push_back(S(379, &B::createExtraBottomRebar));
    e.push_back(S(379, &B::extra_autoBottomRebarExtendLength));
    for (int32_t B::*i : {&B::extra_bottomRebar_Count, &B::extra_twistRebar_Count, &B::extra_topRebar_ExtendType_left,
                          &B::extra_topRebar_ExtendType_right, &B::extra_bottomRebar_ExtendType_left,
                          &B::extra_bottomRebar_ExtendType_right})
        e.push_back(I(379, i));
    // The fields from 381 on mix flags, floats and integers, so finished entries are listed here
    // instead of member pointers of one type.
    for (PartEntry<B> x : {S(381, &B::basePointAtHoleForBottomRebarExtendLength),
                       S(381, &B::extra_basePointAtHoleForBottomRebarExtendLength), S(381, &B::useCustomWindowHeight),
                       F(381, &B::customWindowHeight), I(452, &B::additionalHoop_count), F(452, &B::additionalHoop_space),
                       I(484, &B::shroudingPullType), I(484, &B::shroudingPullArrangeType)})
        e.push_back(x);
    return e;
}

using E = subwall_endpointSetting2;
// Layout of the endpoint record. At version 447 a record has 15 of these 17 entries;
// verticalRebarMarginLeft2 joins at 448 and verticalRebarType at 450.
std::vector<PartEntry<E>> endpointLayout()
{
    return {F(0, &E::verticalRebarRadius), F(0, &E::verticalRebarExtendLen), F(0, &E::verticalRebarMarginLeft),
            F(0, &E::verticalRebarSpace), F(317, &E::verticalEdgeRebarRadius), F(317, &E::verticalEdgeRebarIntoBeam),
            S(363, &E::densityHoop), F(438, &E::hoopRadius), F(438, &E::hoopSpace), F(438, &E::hoopBottomMargin),
            F(438, &E::hoopTopMargin), F(438, &E::hoopOutExtend_left), F(438, &E::hoopOutExtend_right),
            I(438, &E::pullType), I(438, &E::pullArrangeType), F(448, &E::verticalRebarMarginLeft2),
            I(450, &E::verticalRebarType)};
}

using L = subwall_linkSetting2;
// Layout of the link record without its extension block. Only createConRebarRound has a later
// version, 455, so older records differ from newer ones by that one trailing flag.
std::vector<PartEntry<L>> linkLayout()
{
    return {F(0, &L::verticalRebar_link_Radius), F(0, &L::verticalRebar_link_Spacing), F(0, &L::horizonRebar_link_Radius),
            F(0, &L::horizonRebar_link_Spacing), F(0, &L::horizonRebar_link_HoleDistance),
            F(0, &L::horizonRebar_link_BottomDistance), F(0, &L::horizonRebar_link_ExtenLen),
            F(0, &L::shourdingRebar_link_Radius), F(0, &L::conRebar_link_Radius), F(0, &L::conRebar_link_ExtenLen),
            F(0, &L::conRebar_link_HoleDistance), S(0, &L::createConRebar), I(0, &L::wallShroudLayout),
            S(455, &L::createConRebarRound)};
}

using FS = subwall_flatSetting2;
// Layout of the flat record: six floats at each tested version, then aPSpan from 447 on.
std::vector<PartEntry<FS>> flatLayout()
{
    return {F(0, &FS::verticalRebarRadius_normal), F(0, &FS::verticalRebarRadius_Bold),
            F(0, &FS::verticalRebarExtendLen_Bold), F(0, &FS::verticalRebarSpace_Bold),
            F(0, &FS::verticalRebarEdgeSpace_min), F(0, &FS::verticalRebarEdgeSpace_max), I(447, &FS::aPSpan)};
}

// Versions the layouts are tried at. Many come in pairs around a change, such as 363 and 364 or
// 376 and 377, so the last old form and the first new one are both read. An entry shows up at the
// first listed version that reaches its `from`: the sleeveTop fields of 456 are first written in
// the 484 run.
const int kVersions[] = {237, 238, 296, 304, 306, 308, 317, 318, 334, 335, 363, 364, 376, 377, 378, 379, 381, 419,
                         438, 445, 447, 448, 449, 450, 452, 454, 455, 484, 486, 490, 491, 494, 516};

// Writes the layout of a version by hand, followed by a tag as the next record would start,
// reads it and hands both to the check.
template <class R>
void forEveryVersion(const std::vector<PartEntry<R>>& layout,
                     const std::function<void(int, R& expected, R& read)>& check)
{
    // The seed depends on the version alone, so a failure repeats with the same values, while
    // different versions get different ones.
    for (int version : kVersions) {
        fixture::Seq seq(uint32_t(version) * 40503u);
        // Both records start from the same constructor defaults. A field that the version lacks
        // stays at its default in `expected`, so the later comparison also proves that load leaves
        // missing fields alone, apart from those a check adjusts.
        R expected;
        fixture::Bytes b;
        for (const auto& e : layout)
            if (version >= e.from)
                e.put(b, expected, seq);
        // The tag sits directly behind the record. If load took one byte too many or too few, the
        // string read after it would not come out as [ve]. For hoop and link records it also shows
        // that a following record isn't taken for the extension block.
        b.s("[ve]").v(1);
        R read;
        Loader loader(b.data);
        read.load(loader, version);
        std::string tag;
        loader.readStringOrThrow(tag);
        EXPECT_EQ(tag, "[ve]") << "version " << version << ": the next record must read as before";
        // The check gets `expected` as a mutable reference so it can apply the conversions load
        // makes for old versions before comparing.
        check(version, expected, read);
    }
}

// Serialises a record to a byte string for comparison. save takes no version, so the result is in
// the current layout, which the tests read back as version 516.
template <class R>
std::string bytesOf(const R& record)
{
    ArchiveWriter w;
    record.save(w);
    return w.bytes();
}

}  // namespace

TEST(PartSettingRecords, HoopRecordAtEveryVersion)
{
    forEveryVersion<H>(hoopLayout(), [](int version, H& expected, H& read) {
        // Shape code 4 is turned into 5 when the record is older than 377, so the expectation has
        // to follow.
        if (version < 377 && expected.hoopOutType == 4)
            expected.hoopOutType = 5;
        EXPECT_TRUE(expected.equals(read)) << version;
        // Compared on its own because equals ignores the sleeve name unless aPType is 5, and a
        // wrong name could pass the check above.
        EXPECT_EQ(expected.customApPropertyName, read.customApPropertyName) << version;
        // Comparing the raw bits makes this check independent of how equals treats floats. Below
        // 318 the field is not in the bytes, so there it confirms the default is untouched.
        EXPECT_EQ(std::bit_cast<uint32_t>(expected.hoopOutExtend_right), std::bit_cast<uint32_t>(read.hoopOutExtend_right));
    });
}

TEST(PartSettingRecords, HoopShapeCodeFourBefore377ReadsAsFive)
{
    // The two versions on either side of the change read identical bytes, so a difference in
    // hoopOutType can only come from the version number.
    for (int version : {376, 377}) {
        fixture::Bytes b;
        // These stand for the ten floats that open the hoop layout. The next line supplies
        // hoopOutType, aPType, wallShroudLayout, autoVerticalExtendLen and the sleeve name, in
        // that order.
        for (int i = 0; i < 10; ++i)
            b.f(0.1f);
        b.v(4).v(2).v(0).v(1).s("");
        H h;
        // The zero bytes feed the fields added from 304 to 318, which both versions still read.
        // Without them load would run out of input and throw before the shape code could be
        // checked.
        Loader loader(b.data + std::string(64, '\0'));
        h.load(loader, version);
        EXPECT_EQ(h.hoopOutType, version == 376 ? 5 : 4);
    }
}

TEST(PartSettingRecords, BeamRecordAtEveryVersion)
{
    forEveryVersion<B>(beamLayout(), [](int version, B& expected, B& read) {
        // For records that lack these two flags load sets them to 0 itself, whatever the
        // constructor gave them, so the expectation is overwritten instead of left at its default.
        if (version < 364)
            expected.hoopingExtendOutConcrect = 0;
        if (version < 379)
            expected.autoBottomRebarExtendLength = 0;
        EXPECT_TRUE(expected.equals(read)) << version;
    });
}

TEST(PartSettingRecords, EndpointRecordAtEveryVersion)
{
    forEveryVersion<E>(endpointLayout(), [](int version, E& expected, E& read) {
        // Before 448 there was a single left margin, and load copies it into the second one. The
        // expected record therefore takes the value drawn for verticalRebarMarginLeft, not the
        // default of the second field.
        if (version < 448)
            expected.verticalRebarMarginLeft2 = expected.verticalRebarMarginLeft;
        EXPECT_TRUE(expected.equals(read)) << version;
        // 447 is the last version without the second margin. Comparing the two read fields
        // directly shows the copy without relying on `expected`.
        if (version == 447) {
            EXPECT_EQ(read.verticalRebarMarginLeft2, read.verticalRebarMarginLeft);
        }
    });
}

TEST(PartSettingRecords, LinkRecordAtEveryVersion)
{
    forEveryVersion<L>(linkLayout(), [](int version, L& expected, L& read) {
        // Records older than 455 lack this flag and must come back with it off.
        if (version < 455)
            expected.createConRebarRound = 0;
        EXPECT_TRUE(expected.equals(read)) << version;
    });
}

TEST(PartSettingRecords, FlatRecordAtEveryVersion)
{
    forEveryVersion<FS>(flatLayout(), [](int version, FS& expected, FS& read) {
        // No adjustment is needed: below 447 aPSpan simply keeps its default on both sides.
        EXPECT_TRUE(expected.equals(read)) << version;
    });
}

TEST(PartSettingRecords, OutsideRecordIsItsEightFloats)
{
    fixture::Bytes b;
    // The eight values differ from one another, so two fields swapped in save or load would show
    // up. Writing is checked against these bytes first, then reading, which catches a swap made
    // the same way in both.
    const float v[8] = {0.005f, 0.15f, 0.11f, 0.006f, 0.25f, 0.12f, 0.01f, 0.9f};
    for (float f : v)
        b.f(f);
    subwall_outsideSetting2 o;
    o.verticalRebar_outside_Radius = v[0];
    o.verticalRebar_outside_Spacing = v[1];
    o.verticalRebar_outside_Margin = v[2];
    o.horizonRebar_outside_Radius = v[3];
    o.horizonRebar_outside_Spacing = v[4];
    o.horizonRebar_outside_Margin = v[5];
    o.conRebea_Radius = v[6];
    o.conRebea_Len = v[7];
    EXPECT_EQ(bytesOf(o), b.data);
    subwall_outsideSetting2 back;
    Loader loader(b.data);
    back.load(loader, 516);
    EXPECT_TRUE(back.equals(o));
}

// Written records are the hand-written current layout, plus the extension block at the end of
// the hoop and link records.
TEST(PartSettingRecords, WrittenRecordsAreTheCurrentLayout)
{
    fixture::Seq seq(5);
    H h;
    fixture::Bytes hb;
    for (const auto& e : hoopLayout())
        e.put(hb, h, seq);
    const std::string hoop = bytesOf(h);
    // The written record must be strictly longer than the stored fields, since the extension block
    // follows them. The next line compares just the leading part, as the block has no hand-written
    // counterpart here.
    ASSERT_GT(hoop.size(), hb.data.size());
    EXPECT_EQ(hoop.substr(0, hb.data.size()), hb.data);

    B beam;
    fixture::Bytes bb;
    for (const auto& e : beamLayout())
        e.put(bb, beam, seq);
    // Beam, endpoint and flat records have no extension block, so the whole output must match and
    // not merely its beginning.
    EXPECT_EQ(bytesOf(beam), bb.data);

    E ep;
    fixture::Bytes eb;
    for (const auto& e : endpointLayout())
        e.put(eb, ep, seq);
    EXPECT_EQ(bytesOf(ep), eb.data);

    FS fs;
    fixture::Bytes fb;
    for (const auto& e : flatLayout())
        e.put(fb, fs, seq);
    EXPECT_EQ(bytesOf(fs), fb.data);
}

// Dialog fields that the stored layouts never held now survive a save and a reload.
TEST(PartSettingRecords, DialogOnlyFieldsSurviveSaveAndLoad)
{
    H h;
    h.hoopSpaceBottom12 = 0.11f;
    h.hoopSpaceTop12 = 0.13f;
    h.autoSelCustomATType = 1;
    H back;
    {
        Loader loader(bytesOf(h));
        back.load(loader, 516);
        // Reaching the end shows that load consumed the extension block completely; leftover bytes
        // would be read as the start of the next record.
        EXPECT_TRUE(loader.atEnd());
    }
    EXPECT_FLOAT_EQ(back.hoopSpaceBottom12, 0.11f);
    EXPECT_FLOAT_EQ(back.hoopSpaceTop12, 0.13f);
    EXPECT_EQ(back.autoSelCustomATType, 1);
    EXPECT_TRUE(back.equals(h));

    L l;
    l.verticalRebar_link_Type = 1;
    L lback;
    Loader loader(bytesOf(l));
    lback.load(loader, 516);
    EXPECT_TRUE(loader.atEnd());
    EXPECT_EQ(lback.verticalRebar_link_Type, 1);
}

// A record of the old layout (no extension) followed by the next record: the fields keep their
// values and the next record reads as before, whatever it starts with.
TEST(PartSettingRecords, OldLayoutFollowedByTheNextRecordStillReads)
{
    // Different things that may follow a record: a bracketed string with a number, two bare
    // numbers, a bracketed string beginning like a hoop tag, and nothing. Looking for the
    // extension block must cope with each of them.
    const std::string nexts[] = {fixture::Bytes(false).s("[ve]").v(1).data, fixture::Bytes(false).v(7).v(3).data,
                                 fixture::Bytes(false).s("[hoopx]").data, std::string()};
    for (const std::string& next : nexts) {
        H plain;
        ArchiveWriter w;
        plain.save(w);
        // The same record cut just before its extension block.
        H probe;
        const std::string full = w.bytes();
        size_t end = full.size();
        // Finds where the extension block starts by loading ever longer prefixes. A cut inside the
        // stored fields throws; the first length that loads is the record with no extension at
        // all. This avoids a fixed offset that would go stale when a field is added.
        for (size_t n = 1; n < full.size(); ++n) {
            H t;
            Loader l(full.substr(0, n));
            try {
                t.load(l, 516);
                end = n;
                break;
            } catch (const LoaderError&) {
            }
        }
        // If no shorter prefix loads, `end` keeps the full length and the test stops here, since
        // there would be no old layout to try.
        ASSERT_LT(end, full.size());
        H read;
        // A marker value set before loading. It must survive, which shows that load doesn't reset
        // the extension fields when the block is absent.
        read.hoopSpaceBottom12 = 0.17f;
        Loader loader(full.substr(0, end) + next);
        read.load(loader, 516);
        EXPECT_FLOAT_EQ(read.hoopSpaceBottom12, 0.17f) << "kept as it was";
        // Probing for the block may have to look at the following bytes, so the position must be
        // back at the end of the stored fields afterwards.
        EXPECT_EQ(loader.position(), end) << "the next record is untouched";
    }
}

TEST(PartSettingRecords, EveryCutOffPrefixOfTheStoredFieldsRaises)
{
    // Returns the length of the shortest prefix that loads, or the full size if each shorter one
    // raises. `make` supplies a fresh record for every cut, so nothing left by a failed load
    // carries over. Only LoaderError counts as a refusal; another exception would fail the test.
    auto check = [](const std::string& bytes, auto make) {
        for (size_t n = 1; n < bytes.size(); ++n) {
            auto r = make();
            Loader l(bytes.substr(0, n));
            bool raised = false;
            try {
                r.load(l, 516);
            } catch (const LoaderError&) {
                raised = true;
            }
            if (!raised)
                return n;  // the first prefix that reads: the start of the extension block
        }
        return bytes.size();
    };
    const std::string beam = bytesOf(B()), ep = bytesOf(E()), flat = bytesOf(FS()), out = bytesOf(subwall_outsideSetting2());
    // A result equal to the full size means the record has no optional tail: losing even the last
    // byte is an error.
    EXPECT_EQ(check(beam, [] { return B(); }), beam.size());
    EXPECT_EQ(check(ep, [] { return E(); }), ep.size());
    EXPECT_EQ(check(flat, [] { return FS(); }), flat.size());
    EXPECT_EQ(check(out, [] { return subwall_outsideSetting2(); }), out.size());
    // Hoop and link records: every prefix short of the stored fields raises; the extension
    // block after them is optional.
    fixture::Seq seq(3);
    H h;
    fixture::Bytes hb;
    for (const auto& e : hoopLayout())
        e.put(hb, h, seq);
    // The hand-written bytes end where the extension block begins, so their size is the exact
    // length at which loading must first succeed.
    EXPECT_EQ(check(bytesOf(h), [] { return H(); }), hb.data.size());
}

TEST(PartSettingRecords, WallTypeDefaults)
{
    B beam;
    const B before;
    // Wall type 3 must leave the beam untouched. It is applied before type 1, because afterwards
    // the record would no longer match the defaults. The link record below follows the same order.
    beam.applyWallTypeDefaults(3);
    EXPECT_TRUE(beam.equals(before));
    beam.applyWallTypeDefaults(1);
    EXPECT_FLOAT_EQ(beam.extendLength_left, 0.4f);
    EXPECT_EQ(beam.extra_bottomRebar_ExtendType_right, 1);
    L link;
    link.applyWallTypeDefaults(3);
    EXPECT_TRUE(link.equals(L()));
    link.applyWallTypeDefaults(1);
    EXPECT_FLOAT_EQ(link.horizonRebar_link_ExtenLen, 0.4f);
    // Types 0 and 2 share one set of flat values, types 1 and 3 the other. Each case starts from a
    // new record so that values from the previous type can't hide a missing assignment.
    const struct {
        int type;
        float normal, bold, space;
    } flat[] = {{0, 0.003f, 0.008f, 0.3f}, {1, 0.004f, 0.006f, 0.2f}, {2, 0.003f, 0.008f, 0.3f}, {3, 0.004f, 0.006f, 0.2f}};
    for (const auto& c : flat) {
        FS f;
        f.applyWallTypeDefaults(c.type);
        EXPECT_FLOAT_EQ(f.verticalRebarRadius_normal, c.normal);
        EXPECT_FLOAT_EQ(f.verticalRebarRadius_Bold, c.bold);
        EXPECT_FLOAT_EQ(f.verticalRebarSpace_Bold, c.space);
    }
    H hoop;
    // The calls build on one another. aPType starts at 4 so that the 2 must come from type 0, and
    // the return to 4 must then come from type 2.
    hoop.aPType = 4;
    hoop.applyWallTypeDefaults(0);
    EXPECT_EQ(hoop.aPType, 2);
    hoop.applyWallTypeDefaults(2);
    EXPECT_EQ(hoop.aPType, 4);
    EXPECT_FLOAT_EQ(hoop.hoopSecondSpace, 0.05f);
    hoop.applyWallTypeDefaults(1);
    EXPECT_EQ(hoop.hoopOutType, 9);
    EXPECT_EQ(hoop.wKPullArrangeType, 0);
}

// Densified hoops above the grout sleeves (JGJ 1-2014 8.2.4: at least 300 mm above the sleeve
// top, starting within 50 mm of it).
TEST(PartSettingRecords, SleeveZoneDefaultsFollowTheCode)
{
    // Lengths are held in metres, so 0.3 is the 300 mm range and 0.05 the 50 mm offset.
    H h;
    EXPECT_FLOAT_EQ(h.sleeveTopEnhanceRange, 0.3f);
    EXPECT_FLOAT_EQ(h.sleeveTopOffset, 0.05f);
}

TEST(PartSettingRecords, HoopTypeRadioIndex)
{
    // Several shape codes share a button: 1 and 5 give 2, while 2 and 6 give 1. Codes 0 and 7 land
    // on button 0 together with 4, so a button index can't be turned back into a unique code.
    const std::pair<int, int> cases[] = {{4, 0}, {1, 2}, {5, 2}, {2, 1}, {6, 1}, {9, 3}, {0, 0}, {7, 0}};
    for (auto [code, button] : cases)
        EXPECT_EQ(hoopTypeRadioIndex(code), button) << code;
}

TEST(PartSettingRecords, SettersRefuseOutOfRangeAndUnchanged)
{
    // The setters return true when they accept a value, and the calls share one record, so order
    // matters: setCountA(4) succeeds once and is refused the second time because the count is
    // already 4.
    H h;
    EXPECT_FALSE(h.setBarRadius(0.0f));
    EXPECT_TRUE(h.setBarRadius(0.0202f));
    EXPECT_FALSE(h.setBarRadius(0.0203f));
    EXPECT_FALSE(h.setBarMargin(0.0198f));
    EXPECT_TRUE(h.setBarMargin(0.1f));
    EXPECT_FALSE(h.setBarMargin(0.10005f));
    EXPECT_TRUE(h.setCountA(4));
    EXPECT_FALSE(h.setCountA(4));
    EXPECT_TRUE(h.setSleeveName("GT_1"));
    // Giving a sleeve name also switches the type to 5, the custom type, without a separate call
    // to setAPType.
    EXPECT_EQ(h.aPType, 5);
    EXPECT_FALSE(h.setSleeveName("GT_1"));
    B b;
    EXPECT_FALSE(b.setHoopingRebarHeight(0.19f));
    EXPECT_FALSE(b.setHoopingRebarHeight(1.6f));
    EXPECT_FALSE(b.setHoopingRebarHeight(0.50005f));
    EXPECT_TRUE(b.setHoopingRebarHeight(0.6f));
}

TEST(PartSettingRecords, CustomSleeveTypeNamesALibraryRecordOnce)
{
    PropertyLibrary& sleeves = getPropertyLibrary(1);
    // The library is reached by reference and outlives this test, so its records are put aside,
    // emptied for an exact count, and restored at the end. The checks use EXPECT, which carries on
    // after a failure and so still reaches the restore.
    const RecordList saved = sleeves.snapshot();
    sleeves.replaceRecords({});
    H h;
    // Choosing type 5 with an empty library adds one record and fills in the sleeve name. Choosing
    // it again reports no change and must not add a second record.
    EXPECT_TRUE(h.setAPType(5));
    EXPECT_EQ(sleeves.size(), 1u);
    EXPECT_FALSE(h.customApPropertyName.empty());
    EXPECT_FALSE(h.setAPType(5));
    EXPECT_EQ(sleeves.size(), 1u);
    sleeves.replaceRecords(saved);
}

TEST(PartSettingRecords, HoopComparisonSkipsTheSleeveNameUnlessCustom)
{
    H a, b;
    b.customApPropertyName = "X";
    EXPECT_TRUE(a.equals(b));
    // With both records set to the custom type, the name decides which sleeve is meant, so the
    // same pair now counts as different.
    a.aPType = b.aPType = 5;
    EXPECT_FALSE(a.equals(b));
}

// Seeded records written and read back at the current version give the same bytes again (every
// float bit for bit) and compare equal.
TEST(PartSettingRecords, SeededRoundTripIsBitExact)
{
    for (uint32_t seed : {2u, 77u, 4242u}) {
        fixture::Seq seq(seed);
        // The layouts are used here only to fill the records with seeded values; the bytes they
        // append go unread.
        fixture::Bytes ignored;
        H h;
        for (const auto& e : hoopLayout())
            e.put(ignored, h, seq);
        // Extension fields are not part of the layout list, so they are seeded by hand. The same
        // goes for verticalRebar_link_Type further down.
        h.hoopSpaceBottom12 = seq.length();
        h.hoopSpaceTop12 = seq.length();
        h.autoSelCustomATType = seq.flag();
        B b;
        for (const auto& e : beamLayout())
            e.put(ignored, b, seq);
        E ep;
        for (const auto& e : endpointLayout())
            e.put(ignored, ep, seq);
        L l;
        for (const auto& e : linkLayout())
            e.put(ignored, l, seq);
        l.verticalRebar_link_Type = seq.small();
        FS f;
        for (const auto& e : flatLayout())
            e.put(ignored, f, seq);
        subwall_outsideSetting2 o;
        o.conRebea_Len = seq.length();
        o.horizonRebar_outside_Margin = seq.length();
        // Saves the record, loads it into `copy`, a default-built record passed by value, and
        // saves that again. Comparing the two byte strings covers each written field exactly,
        // including the sleeve name that equals may skip.
        auto roundTrip = [](const auto& record, auto copy) {
            const std::string bytes = bytesOf(record);
            Loader loader(bytes);
            copy.load(loader, 516);
            EXPECT_TRUE(loader.atEnd());
            EXPECT_EQ(bytesOf(copy), bytes);
            EXPECT_TRUE(copy.equals(record));
        };
        roundTrip(h, H());
        roundTrip(b, B());
        roundTrip(ep, E());
        roundTrip(l, L());
        roundTrip(f, FS());
        roundTrip(o, subwall_outsideSetting2());
    }
}

TEST(PartSettingRecords, ConnectingBarLengthSetter)
{
    subwall_outsideSetting2 o;
    // The limit checks run just outside the range: 1.5002 is refused while 1.5 itself is accepted,
    // so the upper end belongs to the range.
    EXPECT_FALSE(o.setConBarLength(0.2998f));
    EXPECT_FALSE(o.setConBarLength(1.5002f));
    EXPECT_FALSE(o.setConBarLength(0.80005f));
    EXPECT_TRUE(o.setConBarLength(1.5f));
    EXPECT_FLOAT_EQ(o.conRebea_Len, 1.5f);
}
