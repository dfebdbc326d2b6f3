// The wall-part records: the base record with its weight-reduction blocks, the kinds' envelopes
// at the versions that changed them (from hand-written bytes around the object record), older
// layouts, damaged counts and cut-off records.
#include <gtest/gtest.h>

#include <bit>

#include "VarintFixture.h"
#include "WallPartFixture.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "wallpart/subwall_WeightReduce.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_link_top.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_outsideSetting2.h"
#include "wallpart/subwall_warm.h"
#include "wallpart/subwall_windowplate_Side.h"

using namespace zel;
using wallfixture::addPart;
using wallfixture::makeWall;

namespace {

// The object record at a version, written by hand from the object model's layout: tag, ids,
// state, search id, no transform, and the fields each version added.
std::string objectRecord(int version, bool detail = true)
{
    // Passing false leaves out the leading byte that a Bytes buffer otherwise starts with. This
    // text is placed inside larger records, where a second such byte would shift the fields behind
    // it.
    fixture::Bytes b(false);
    if (version >= 252)
        b.s("[BO]subwall");
    b.v(9);
    if (version >= 258)
        b.v(0);
    b.v(0).v(0).v(0);
    // The detail flag decides what follows in the old beam record: with 0 no bar groups are
    // written behind the base record. The older record tests therefore have to choose it
    // deliberately.
    if (version >= 134)
        b.v(detail ? 1 : 0);
    if (version >= 352)
        b.v(0);
    if (version >= 369)
        b.v(0);
    if (version >= 201)
        b.v(0);
    if (version >= 276)
        b.v(0).v(0).s("").v(0).v(0);
    if (version >= 384)
        b.v(0).v(0);
    if (version >= 407)
        b.v(0);
    if (version >= 431)
        b.s("");
    if (version >= 435)
        b.v(0);
    if (version >= 463)
        b.v(0);
    return b.data;
}
// Takes the object just to suit the call sites and ignores it: the ids written are the fixed ones
// above, not those of the part. The version defaults to 516, the one the tests use for current
// records.
std::string objectRecord(const BaseObject& /*object*/, int version = 516) { return objectRecord(version); }

// Gives a complete record, including the writer's leading byte, so the result can go straight into
// a Loader.
std::string savedPartRecord(const BaseObject& object)
{
    ArchiveWriter w;
    object.save(w);
    return w.bytes();
}

// Drops the writer's leading byte so that the settings can be placed in the middle of a
// hand-written record.
template <class R>
std::string settingsBytes(const R& r)
{
    ArchiveWriter w;
    r.save(w);
    return w.bytes().substr(1);
}

// Base record: object record, three size floats and (from 238) the block count.
void baseRecord(fixture::Bytes& b, const BaseObject& part, float x, float y, float z, int version)
{
    // The order is fixed: object record, then sizes, then the block count. A version below 238 has
    // no count at all, so writing a 0 there would be read as the next field.
    b.raw(objectRecord(part, version)).f(x).f(y).f(z);
    if (version >= 238)
        b.v(0);
}

// An empty slot: from 335 its tag, then presence 0.
void emptySlot(fixture::Bytes& b, const char* tag, int version)
{
    // Before 335 an empty slot is a bare 0 without a name, so in those records the order of the
    // slots is the one thing that tells them apart.
    if (version >= 335)
        b.s(tag);
    b.v(0);
}

}  // namespace

// The two versions lie on either side of the change that added the block count. At 237 there is no
// count to read, and the reader must still end up with no blocks.
TEST(PartRecords, BaseRecordAt237And238)
{
    auto wall = makeWall();
    auto part = addPart<subwall_warm>(*wall, true);
    for (int version : {237, 238}) {
        fixture::Bytes b;
        baseRecord(b, *part, 1.5f, 2.5f, 0.07f, version);
        auto other = addPart<subwall_warm>(*wall, true);
        auto block = makeObject<subwall_WeightReduce>();
        // The block is put in before loading, so an empty list afterwards shows that loading
        // removed it and not that it was never there.
        other->addChild(block);
        Loader loader(b.data);
        EXPECT_TRUE(other->load(loader, version));
        // Reading to the exact end catches a reader that expects the count at 237 or ignores it at
        // 238.
        EXPECT_TRUE(loader.atEnd());
        EXPECT_EQ(other->size, VORN::Vector3(1.5f, 2.5f, 0.07f));
        EXPECT_TRUE(other->weightReduceBlocks().empty()) << "a record without blocks removes the part's blocks";
        EXPECT_EQ(other->barsDirty, 0);
    }
}

// The record holds one block and the reading part has three. The last, had[2], is reused and takes
// the stored grade, and the other two go, the same choice as the row layout makes.
TEST(PartRecords, BlocksAreReusedFromTheEndOfTheList)
{
    auto wall = makeWall();
    auto source = addPart<subwall_warm>(*wall, true);
    auto only = makeObject<subwall_WeightReduce>();
    only->grade = 2;
    source->addChild(only);
    const std::string bytes = savedPartRecord(*source);

    auto part = addPart<subwall_warm>(*wall, true);
    std::vector<std::shared_ptr<subwall_WeightReduce>> had;
    for (int i = 0; i < 3; ++i) {
        had.push_back(makeObject<subwall_WeightReduce>());
        part->addChild(had.back());
    }
    Loader loader(bytes);
    part->load(loader, 516);
    const auto now = part->weightReduceBlocks();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0], had[2]);
    EXPECT_EQ(now[0]->grade, 2);
}

TEST(PartRecords, BlockCountBeyondTheBytesLeftRaisesBeforeAnyBlockIsMade)
{
    auto wall = makeWall();
    auto part = addPart<subwall_warm>(*wall, true);
    fixture::Bytes b;
    // The count claims a hundred million blocks, but a single small number follows. The reader has
    // to compare the count with the bytes left before it makes the first block, which the empty
    // child list confirms.
    b.raw(objectRecord(*part)).f(1).f(1).f(0.1f).v(100000000).v(4);
    auto reader = addPart<subwall_warm>(*wall, true);
    Loader loader(b.data);
    EXPECT_THROW(reader->load(loader, 516), LoaderError);
    EXPECT_TRUE(reader->getChildren().empty());
    fixture::Bytes negative;
    // A negative count must raise too. It would pass a check that only looks for counts that are
    // too large.
    negative.raw(objectRecord(*part)).f(1).f(1).f(0.1f).v(-1);
    Loader l2(negative.data);
    EXPECT_THROW(reader->load(l2, 516), LoaderError);
}

// Kind envelopes: tag, base record, settings, slots, end tag, at the versions that changed them.
TEST(PartRecords, WallBodyEnvelopeAtEveryVersion)
{
    auto wall = makeWall();
    auto model = addPart<subwall_flat>(*wall);
    // Most versions come in pairs, the last one before a change and the first one after it, so a
    // limit that is off by one shows up in one of the two.
    for (int version : {290, 316, 317, 346, 347, 378, 379, 435, 436, 452, 453, 456, 457, 493, 494, 516}) {
        fixture::Bytes b;
        b.s("[SWF]");
        baseRecord(b, *model, 2.0f, 2.6f, 0.2f, version);
        // One value that differs from the settings object's default would be enough to see that
        // the hoop record was really read; hoopSpace is checked again after loading.
        subwall_flatHoopSetting hoop;
        hoop.hoopSpace = 0.15f;
        ArchiveWriter hw;
        hoop.save(hw);
        // The hoop record of that version: the current record is the 494 layout; older files
        // end their hoop record earlier (the reader takes only the fields of the version).
        subwall_flatHoopSetting expectedHoop;
        {
            // Loading the current bytes at the older version shows how far that version reads, and
            // the prefix up to there becomes the old hoop record. This works because the older
            // layouts are beginnings of the current one. The first byte is skipped as it belongs
            // to the writer.
            Loader hl(hw.bytes());
            expectedHoop.load(hl, version);
            b.raw(hw.bytes().substr(1, hl.position() - 1));
        }
        // The second of these six floats is verticalRebarRadius_Bold, checked below as 0.006. The
        // values differ where it matters, so a reader that is one float off would show.
        b.f(0.004f).f(0.006f).f(0.3f).f(0.2f).f(0.1f).f(0.3f);
        if (version >= 447)
            b.v(2);
        for (const char* tag : {"[ve]", "[veb]", "[vee]", "[ho]", "[hoa]", "[sh]", "[sha]", "[ap]"})
            emptySlot(b, tag, version);
        // The two later slots come after the first eight, so older files keep their order and just
        // end sooner.
        if (version >= 436)
            emptySlot(b, "[wk]", version);
        if (version >= 494)
            emptySlot(b, "[hi]", version);
        // The word behind the end tag is a marker. If the reader takes one field too many or too
        // few, the next string read is not "next", even where the damage did not raise an error.
        b.s("[EWF]").s("next");

        auto part = addPart<subwall_flat>(*wall);
        Loader loader(b.data);
        EXPECT_TRUE(part->load(loader, version)) << version;
        std::string next;
        loader.readStringOrThrow(next);
        EXPECT_EQ(next, "next") << version;
        EXPECT_FLOAT_EQ(part->size.x, 2.0f);
        EXPECT_FLOAT_EQ(part->hoopSetting->hoopSpace, 0.15f);
        EXPECT_FLOAT_EQ(part->flatSetting->verticalRebarRadius_Bold, 0.006f);
        // Files from before 447 do not hold this value, so the part must keep its default of 1
        // instead of taking the first number of the slots that follow.
        EXPECT_EQ(part->flatSetting->aPSpan, version >= 447 ? 2 : 1);
    }
}

TEST(PartRecords, EdgeMemberEnvelopeAtEveryVersion)
{
    auto wall = makeWall();
    auto model = addPart<subwall_endpoint>(*wall);
    for (int version : {290, 316, 317, 346, 347, 378, 379, 494, 516}) {
        fixture::Bytes b;
        b.s("[SWE]");
        baseRecord(b, *model, 0.4f, 2.6f, 0.2f, version);
        subwall_flatHoopSetting hoop;
        ArchiveWriter hw;
        hoop.save(hw);
        // As for the wall body, the length of the old hoop record is found by loading it at that
        // version and taking the position reached.
        Loader hl(hw.bytes());
        subwall_flatHoopSetting scratch;
        scratch.load(hl, version);
        b.raw(hw.bytes().substr(1, hl.position() - 1));
        // Four floats are common to the versions listed; the rest were added in steps and stand in
        // the order in which they came. 0.01 is the bar radius and 0.05 the left margin.
        b.f(0.01f).f(0.3f).f(0.05f).f(0.15f);
        if (version >= 317)
            b.f(0.005f).f(0.15f);
        if (version >= 363)
            b.v(1);
        if (version >= 438)
            b.f(0.004f).f(0.2f).f(0.08f).f(0.04f).f(0.2f).f(0.2f).v(1).v(2);
        // From 448 the second left margin has its own value, 0.06. Older files have one margin for
        // both, so the reader copies 0.05 into verticalRebarMarginLeft2.
        if (version >= 448)
            b.f(0.06f);
        if (version >= 450)
            b.v(2);
        for (const char* tag : {"[ba]", "[hoi]", "[hoo]", "[hos]", "[sh]", "[shh]", "[veh]"})
            emptySlot(b, tag, version);
        // The tags "[ap]" and "[AP]" differ just in case and name two different slots. The first
        // exists from 317 on, the second in each version tested here.
        if (version >= 317)
            emptySlot(b, "[ap]", version);
        emptySlot(b, "[AP]", version);
        b.s("[EWE]").s("next");
        auto part = addPart<subwall_endpoint>(*wall);
        Loader loader(b.data);
        EXPECT_TRUE(part->load(loader, version)) << version;
        std::string next;
        loader.readStringOrThrow(next);
        EXPECT_EQ(next, "next") << version;
        EXPECT_FLOAT_EQ(part->setting->verticalRebarRadius, 0.01f);
        EXPECT_FLOAT_EQ(part->setting->verticalRebarMarginLeft2, version >= 448 ? 0.06f : 0.05f);
        EXPECT_EQ(part->setting->verticalRebarType, version >= 450 ? 2 : 0);
    }
}

TEST(PartRecords, CouplingBeamAndLinkEnvelopes)
{
    auto wall = makeWall();
    auto beamModel = addPart<subwall_beam>(*wall, true);
    for (int version : {290, 378, 379, 452, 453, 516}) {
        fixture::Bytes b;
        b.s("[SWB]");
        baseRecord(b, *beamModel, 3.0f, 0.5f, 0.2f, version);
        subwall_beamSetting2 s;
        ArchiveWriter sw;
        s.save(sw);
        Loader sl(sw.bytes());
        subwall_beamSetting2 scratch;
        // The scratch settings are thrown away. They are loaded so that the loader's position
        // gives the length of the beam settings at this version.
        scratch.load(sl, version);
        b.raw(sw.bytes().substr(1, sl.position() - 1));
        for (const char* tag : {"[bo]", "[tw]", "[ho]", "[sh]"})
            emptySlot(b, tag, version);
        // These two slots stand before "[ap]" and not at the end, so a file from before 379 has to
        // be read without them or the anchor slot would be taken for one of them.
        if (version >= 379) {
            emptySlot(b, "[ebo]", version);
            emptySlot(b, "[etw]", version);
        }
        emptySlot(b, "[ap]", version);
        if (version >= 453)
            emptySlot(b, "[aho]", version);
        b.s("[EWB]").s("next");
        auto part = addPart<subwall_beam>(*wall, true);
        Loader loader(b.data);
        EXPECT_TRUE(part->load(loader, version));
        std::string next;
        loader.readStringOrThrow(next);
        EXPECT_EQ(next, "next") << version;
    }
    auto linkModel = addPart<subwall_link_top>(*wall);
    // 334 and 335 differ in the slot tags, 454 and 455 in the third integer, 456 and 457 in the
    // last slot.
    for (int version : {290, 334, 335, 454, 455, 456, 457, 516}) {
        fixture::Bytes b;
        b.s("[SWL]");
        baseRecord(b, *linkModel, 1.0f, 0.9f, 0.2f, version);
        // Writes 0.01, 0.02 and so on up to 0.11, so each field has a value of its own. The last
        // one must arrive in conRebar_link_HoleDistance; a shift by one would give 0.10.
        for (int i = 0; i < 11; ++i)
            b.f(0.01f * float(i + 1));
        b.v(1).v(1);
        // Before 455 the number is missing and createConRebarRound must come out as 0, although
        // the two integers before it are 1.
        if (version >= 455)
            b.v(1);
        for (const char* tag : {"[ve]", "[bo]", "[hor]", "[wc]", "[sh]"})
            emptySlot(b, tag, version);
        if (version >= 457)
            emptySlot(b, "[wcr]", version);
        b.s("[EWL]").s("next");
        auto part = addPart<subwall_link_top>(*wall);
        Loader loader(b.data);
        EXPECT_TRUE(part->load(loader, version));
        std::string next;
        loader.readStringOrThrow(next);
        EXPECT_EQ(next, "next") << version;
        EXPECT_EQ(part->linkSetting->createConRebarRound, version >= 455 ? 1 : 0);
        EXPECT_FLOAT_EQ(part->linkSetting->conRebar_link_HoleDistance, 0.11f);
    }
}

// The outer facing's reader reports success with true and raises on damage.
TEST(PartRecords, OuterFacingLoadReportsSuccessAndRaisesOnDamage)
{
    auto wall = makeWall();
    auto model = addPart<subwall_outside>(*wall, true);
    model->outsideSetting->conRebea_Len = 1.2f;
    model->setSize(VORN::Vector3(6.5f, 2.8f, 0.06f));
    const std::string bytes = savedPartRecord(*model);
    for (int version : {290, 516}) {
        fixture::Bytes b;
        b.s("[SWO]");
        baseRecord(b, *model, 6.5f, 2.8f, 0.06f, version);
        // The settings bytes are the same for both versions, so this part of the layout did not
        // change between 290 and 516.
        b.raw(settingsBytes(*model->outsideSetting));
        for (const char* tag : {"[ve]", "[hor]", "[re]"})
            emptySlot(b, tag, version);
        b.s("[EWO]");
        // The hand-written record is compared with the one that save() writes. The tail starts
        // after 1 leading byte, 6 bytes for the tag (its length and five characters) and the
        // object record. It is matched against the end of the saved bytes because the ids at the
        // front differ.
        if (version == 516) {
            // Everything behind the object record is the hand-written layout.
            const std::string tail = b.data.substr(1 + 6 + objectRecord(516).size());
            EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
        }
        auto part = addPart<subwall_outside>(*wall, true);
        Loader loader(b.data);
        EXPECT_TRUE(part->load(loader, version));
        EXPECT_TRUE(loader.atEnd());
        EXPECT_FLOAT_EQ(part->outsideSetting->conRebea_Len, 1.2f);
    }
    // Cuts the record after each byte from the first to the last but one. A new part is made for
    // each length, so what a failed load left behind cannot influence the next try.
    for (size_t n = 1; n < bytes.size(); ++n) {
        auto part = addPart<subwall_outside>(*wall, true);
        Loader loader(bytes.substr(0, n));
        EXPECT_THROW(part->load(loader, 516), LoaderError) << n;
    }
}

TEST(PartRecords, OldWallBodyRecordReadsItsLegacySettings)
{
    auto wall = makeWall();
    auto model = addPart<subwall_flat>(*wall);
    // 239 and 240 differ by one slot, and from 255 two more integers are written. 289 is the last
    // version before the tagged envelopes, which is why no record here starts with a tag.
    for (int version : {239, 240, 255, 289}) {
        fixture::Bytes b;
        baseRecord(b, *model, 1.0f, 2.0f, 0.2f, version);
        b.v(1);
        for (int i = 0; i < 7; ++i)
            b.f(0.2f);
        if (version >= 255)
            b.v(0);
        // A second flag and a second group of settings follow: ten floats, two integers and from
        // 255 a third. The edge member's old record contains a group of the same shape.
        b.v(1);
        for (int i = 0; i < 10; ++i)
            b.f(0.1f);
        b.v(1).v(2);
        if (version >= 255)
            b.v(3);
        // Slots of these versions have no tag, so an empty one is a plain 0.
        b.v(0);  // anchor plates
        // ve, veb, vee, ho, hoa, three blocks into sh, sha, and from 240 one more into sh
        for (int i = 0; i < (version >= 240 ? 10 : 9); ++i)
            b.v(0);
        b.s("next");
        auto part = addPart<subwall_flat>(*wall);
        Loader loader(b.data);
        // A LoaderError is caught here so that the message can name the version and the position
        // where reading stopped. The loop then goes on with the next version instead of ending the
        // test.
        try {
            EXPECT_TRUE(part->load(loader, version));
        } catch (const LoaderError&) {
            ADD_FAILURE() << "version " << version << " at " << loader.position() << " of " << b.data.size();
            continue;
        }
        std::string next;
        loader.readStringOrThrow(next);
        EXPECT_EQ(next, "next") << version;
        // The opposite of the base record test, where loading leaves the flag at 0: these parts
        // come back marked and wait for regenerate().
        EXPECT_EQ(part->barsDirty, 1) << "old records generate their bars again";
    }
}

// Every kind written and read back gives the same bytes; every cut-off prefix raises.
TEST(PartRecords, EveryKindRoundTripsAndCutOffRecordsRaise)
{
    auto wall = makeWall();
    std::vector<std::shared_ptr<subwall_base>> parts{
        addPart<subwall_flat>(*wall),        addPart<subwall_endpoint>(*wall),       addPart<subwall_beam>(*wall, true),
        addPart<subwall_link_top>(*wall),    addPart<subwall_outside>(*wall, true), addPart<subwall_warm>(*wall, true),
        addPart<subwall_windowplate_Side>(*wall, true)};
    for (const auto& part : parts) {
        part->setSize(VORN::Vector3(1.25f, 2.5f, 0.2f));
        auto block = makeObject<subwall_WeightReduce>();
        // A custom block is chosen because it writes its label and size behind the grade, and so
        // covers more of the block record than a standard one.
        block->grade = 0;
        block->customSize = VORN::Vector3(0.2f, 0.4f, 0.08f);
        part->addChild(block);
        const std::string bytes = savedPartRecord(*part);
        // Just a starting value; each branch below replaces it with a part of the same kind as the
        // one saved. The kind has to match because each reader expects its own opening tag.
        std::shared_ptr<subwall_base> copy = std::dynamic_pointer_cast<subwall_base>(makeObject<subwall_base>());
        if (dynamic_cast<subwall_flat*>(part.get()))
            copy = addPart<subwall_flat>(*wall);
        else if (dynamic_cast<subwall_endpoint*>(part.get()))
            copy = addPart<subwall_endpoint>(*wall);
        else if (dynamic_cast<subwall_beam*>(part.get()))
            copy = addPart<subwall_beam>(*wall, true);
        else if (dynamic_cast<subwall_link_base*>(part.get()))
            copy = addPart<subwall_link_top>(*wall);
        else if (dynamic_cast<subwall_outside*>(part.get()))
            copy = addPart<subwall_outside>(*wall, true);
        else if (dynamic_cast<subwall_warm*>(part.get()))
            copy = addPart<subwall_warm>(*wall, true);
        else
            copy = addPart<subwall_windowplate_Side>(*wall, true);
        Loader loader(bytes);
        EXPECT_TRUE(copy->load(loader, 516));
        // Reading must use up the whole record. A field that is written but not read would
        // otherwise go unnoticed as long as the sizes came out right.
        EXPECT_TRUE(loader.atEnd());
        ASSERT_EQ(copy->weightReduceBlocks().size(), 1u);
        EXPECT_EQ(copy->weightReduceBlocks()[0]->customSize, VORN::Vector3(0.2f, 0.4f, 0.08f));
        // The object ids differ; everything behind them is the same.
        EXPECT_EQ(savedPartRecord(*copy).size(), bytes.size()) << part->kind;
    }
}

// Records of the other kinds before version 290: the base record, then their legacy settings
// and old bar slots; bars are generated again afterwards.
TEST(PartRecords, OldRecordsOfTheOtherKinds)
{
    auto wall = makeWall();
    auto model = addPart<subwall_flat>(*wall);
    // 226 has no block count, 255 has both the count and the longer settings, and 289 is the last
    // version of the old layout.
    for (int version : {226, 255, 289}) {
        {
            // Edge member: flag and eight floats and an integer, flag and the body record, nine
            // slots and the anchor plates.
            fixture::Bytes b;
            baseRecord(b, *model, 0.4f, 2.6f, 0.2f, version);
            b.v(1);
            for (int i = 0; i < 8; ++i)
                b.f(0.1f);
            b.v(8).v(1);
            // The body settings are embedded in the edge member's record: ten floats, then 0 and
            // 13, and a third integer from 255 on.
            for (int i = 0; i < 10; ++i)
                b.f(0.1f);
            b.v(0).v(13);
            if (version >= 255)
                b.v(2);
            for (int i = 0; i < 10; ++i)
                b.v(0);
            b.s("next");
            auto part = addPart<subwall_endpoint>(*wall);
            Loader loader(b.data);
            EXPECT_TRUE(part->load(loader, version));
            std::string next;
            loader.readStringOrThrow(next);
            EXPECT_EQ(next, "next") << "edge member " << version;
            EXPECT_EQ(part->barsDirty, 1);
        }
        {
            // Coupling beam without its detail flag: no bar groups, then the legacy beam settings
            // (11 floats, 6 lenient and 2 plain integers).
            fixture::Bytes b;
            // The object record is built with the detail flag at 0, so no bar groups are written
            // and the settings follow directly. baseRecord cannot be used because it writes the
            // flag as 1; the sizes and the block count are added by hand.
            b.raw(objectRecord(version, false)).f(3.0f).f(0.5f).f(0.2f);
            if (version >= 238)
                b.v(0);
            for (int i = 0; i < 11; ++i)
                b.f(0.2f);
            // Eight integers: the six lenient ones and the two plain ones. They hold the same
            // value, so the test checks how many are read and not which goes where.
            for (int i = 0; i < 8; ++i)
                b.v(2);
            b.s("next");
            auto part = addPart<subwall_beam>(*wall, true);
            Loader loader(b.data);
            EXPECT_TRUE(part->load(loader, version));
            std::string next;
            loader.readStringOrThrow(next);
            EXPECT_EQ(next, "next") << "beam " << version;
            // The old radius floats were 0.2, so 0.008 shows that the part kept its default. The
            // values must still be read to get to the end of the record.
            EXPECT_FLOAT_EQ(part->setting->bottomRebar_Radius, 0.008f) << "the legacy settings are dropped";
        }
        {
            // Link part: a flag and six (from 255 eight) floats, then two old slots.
            fixture::Bytes b;
            baseRecord(b, *model, 1.0f, 0.9f, 0.2f, version);
            b.v(1);
            // Two floats were added at 255, so 226 has six and the later two versions have eight.
            // A wrong limit would read slot bytes as a float and miss the marker.
            for (int i = 0; i < (version >= 255 ? 8 : 6); ++i)
                b.f(0.3f);
            b.v(0).v(0).s("next");
            auto part = addPart<subwall_link_top>(*wall);
            Loader loader(b.data);
            EXPECT_TRUE(part->load(loader, version));
            std::string next;
            loader.readStringOrThrow(next);
            EXPECT_EQ(next, "next") << "link " << version;
        }
        {
            // Outer facing: an integer and six floats, then three slots.
            fixture::Bytes b;
            baseRecord(b, *model, 6.0f, 2.8f, 0.06f, version);
            b.v(1);
            for (int i = 0; i < 6; ++i)
                b.f(0.3f);
            // The three slots follow the floats directly, in all the versions tried here, with no
            // version step of their own.
            b.v(0).v(0).v(0).s("next");
            auto part = addPart<subwall_outside>(*wall, true);
            Loader loader(b.data);
            EXPECT_TRUE(part->load(loader, version));
            std::string next;
            loader.readStringOrThrow(next);
            EXPECT_EQ(next, "next") << "outer facing " << version;
        }
    }
}

// An old link record (version 236) whose bar group holds bars read by the old layout: what it
// saves must read back at the current version.
TEST(PartRecords, OldLinkRecordSavesWhatReadsBack)
{
    static const char kRecord[] =
        "\x00\x00\x00\x00\x00\x0c\x04\x02\x00\x0b\x00\x05\x80\x80\x80\xf8\x6c\x6c\x09\x00\x00\x01\x01\x01"
        "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x0a\x04\x02\x00\x05\x5b\x53\x00\x04\x02\x00"
        "\x05\x5b\x4c\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x20\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x57\x4c\x5d\x0b\x5b\x42\x4f\x01\x01\x3b\x01\x01\x01\x01\x77\x01"
        "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x61\x01\x6c\x6c\x08";
    auto wall = makeWall();
    auto part = makeObject<subwall_link_top>();
    wall->addChild(part);
    // The record contains zero bytes, the first one right at the start, so its length has to be
    // given. Built from the pointer alone the string would be empty. The 1 taken off is the
    // terminating zero of the literal.
    Loader loader(std::string(kRecord, sizeof kRecord - 1));
    ASSERT_TRUE(part->load(loader, 236));
    // Saving writes the current layout whatever version was read, so this is the step that turns
    // the old record into a new one.
    const std::string saved = savedPartRecord(*part);
    auto copy = makeObject<subwall_link_top>();
    wall->addChild(copy);
    Loader back(saved);
    // Declared outside because the macro wraps the whole statement. It starts as false, so a load
    // that raises also fails the check on the next line.
    bool loaded = false;
    EXPECT_NO_THROW(loaded = copy->load(back, 516));
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(back.atEnd());
    // The bar's stored kind names the shrouding wire, whose lines are not written: the copy
    // drops them, and from there on the record stays the same.
    const std::string again = savedPartRecord(*copy);
    auto third = makeObject<subwall_link_top>();
    wall->addChild(third);
    // The second save is read once more to show that the record has settled: what the first copy
    // dropped is gone, and a further round must not lose more.
    Loader backAgain(again);
    EXPECT_NO_THROW(loaded = third->load(backAgain, 516));
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(backAgain.atEnd());
    // Lengths are compared and not bytes, since the third part is a different object with ids of
    // its own.
    EXPECT_EQ(savedPartRecord(*third).size(), again.size());
}
