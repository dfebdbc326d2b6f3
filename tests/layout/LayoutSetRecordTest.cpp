// Layout set records of every kind read at each file version that changed them, written back in
// the current form, and refused when damaged.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "LayoutRecordBytes.h"
#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "layout/SheetElementLists.h"

using namespace zel;
using layoutbytes::Bytes;
using layoutbytes::framed;
using testsupport::toHex;

namespace {

// Reads layout set records of all five kinds at chosen file versions, checks what each version
// supplies or leaves at its old value, and writes the result back in the current form. A record is
// a base part followed by sheet element switches, and load puts those switches into process-wide
// arrays, not into the set. The tests therefore preset the arrays before reading, and the fixture
// restores them afterwards. A cut in the base part is an error, while a missing switch is filled
// in.
std::shared_ptr<LayoutSet_Base> readSheetSet(int kind)
{
    const LayoutRect sheet = LayoutManager::kReadSheet;
    switch (kind) {
    case 0:
        return std::make_shared<LayoutSet_SubPlate>("p", sheet, 1.0f);
    case 1:
        return std::make_shared<LayoutSet_Beam>("b", sheet, 1.0f);
    case 2:
        return std::make_shared<LayoutSet_Column>("c", sheet, 1.0f);
    case 3:
        return std::make_shared<LayoutSet_WallOutFrame>("w", sheet, 1.0f);
    default:
        return std::make_shared<LayoutSet_SubStair>("s", sheet, 1.0f);
    }
}

// Hands out the live array of a kind, so writing through the pointer changes what the process
// uses. The length is not carried along: callers must stay within kSwitchCounts. The fallback
// array is static so that its pointer stays valid after the return.
SheetElementSwitch* processSwitches(int kind)
{
    static SheetSwitchSet dummy;
    switch (kind) {
    case 0:
        return slabSheetOptions.data();
    case 1:
        return beamSheetOptions.data();
    case 2:
        return columnSheetOptions.data();
    case 3:
        return wallSheetOptions.data();
    case 4:
        return stairSheetOptions.data();
    default:
        return dummy.slab.data();
    }
}

// Indexed by kind and used as the bound for the pointers from processSwitches.
constexpr int kSwitchCounts[5] = {13, 9, 9, 8, 7};

// Keeps the process-wide switches of a test from reaching the next.
class LayoutSetRecord : public ::testing::Test {
protected:
    void TearDown() override { saved.makeCurrent(); }
    // Filled while the fixture is constructed, which happens anew for each test and before its
    // body can change a switch.
    SheetSwitchSet saved = SheetSwitchSet::current();
};

// Mostly pairs on either side of a format change, such as 143 and 144 or 379 and 380, so both the
// old and the new reading are covered. 516 is the current form.
const int kVersions[] = {120, 130, 140, 143, 144, 158, 159, 161, 162, 197, 198, 199, 200, 244, 245,
                         300, 318, 319, 326, 327, 336, 337, 361, 362, 374, 375, 379, 380, 432, 433,
                         482, 483, 504, 505, 516};

TEST_F(LayoutSetRecord, EveryKindAtEveryVersion)
{
    for (int kind = 0; kind < 5; ++kind) {
        for (int version : kVersions) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " version " << version);
            // Present switches alternate on/off from the file; the process starts from the opposite.
            auto preset = [](int i) { return i % 2 == 0; };
            // The opposite of the preset, so after loading, a switch's value tells whether it came
            // from the file or was left alone.
            auto fromFile = [](int i) { return i % 2 == 1; };
            SheetElementSwitch* switches = processSwitches(kind);
            for (int i = 0; i < kSwitchCounts[kind]; ++i)
                switches[i] = preset(i) ? 1 : 0;

            const Bytes record = layoutbytes::baseRecord(kind, version).raw(
                layoutbytes::switchBytes(kind, version, fromFile).s);
            // A twin that is never loaded and so still holds the defaults expected for areas a
            // version does not store.
            const auto constructed = readSheetSet(kind);
            const auto set = readSheetSet(kind);
            Loader loader(framed(record));
            set->load(loader, version);
            EXPECT_TRUE(loader.atEnd());

            EXPECT_EQ(set->frameName, "frameX");
            EXPECT_EQ(set->scale, layoutbytes::kRecordScale);
            EXPECT_EQ(set->tableTextFactor, 1.5f);
            EXPECT_FALSE(set->optionFlag);
            EXPECT_EQ(set->sheetRect, LayoutRect(0.0f, 0.42f, 0.594f, 0.0f));
            // Up to version 143 the title and number texts come out exchanged compared with later
            // files, so the same texts land in each other's place.
            EXPECT_EQ(set->titleArea.text, version <= 143 ? "N-1" : "T");
            EXPECT_EQ(set->numberArea.text, version <= 143 ? "T" : "N-1");
            EXPECT_EQ(set->scaleArea.text, "1:2");
            ASSERT_EQ(set->extraTexts.size(), 2u);
            EXPECT_EQ(set->extraTexts[1].text, "extra two");
            EXPECT_EQ(set->vertical, version >= 362 && version > 143);
            // Before 380 the record has no value for these two scales, and the constructed 0.5
            // remains.
            EXPECT_EQ(set->axonometricScale, version >= 380 ? 0.25f : 0.5f);
            EXPECT_EQ(set->embedViewScale, version >= 380 ? 0.75f : 0.5f);
            EXPECT_EQ(set->mouldNumberArea.text, version >= 433 ? "M" : "");

            const std::vector<int> stored = layoutbytes::storedAreas(kind, version);
            for (size_t i = 0; i < set->drawAreas.size(); ++i) {
                const bool isStored = std::find(stored.begin(), stored.end(), static_cast<int>(i)) != stored.end();
                const DrawAreaSet& got = set->drawAreas[i];
                const DrawAreaSet& was = constructed->drawAreas[i];
                if (isStored) {
                    EXPECT_EQ(got.orientation, static_cast<int>(i % 4)) << "area " << i;
                    EXPECT_EQ(got.rect.left, layoutbytes::areaLeft(static_cast<int>(i))) << "area " << i;
                    EXPECT_EQ(got.margins.left, was.margins.left * 2) << "area " << i;
                } else {
                    // An area the version lacks must equal the constructed one in full, margins
                    // and orientation included.
                    EXPECT_EQ(got, was) << "area " << i;
                }
            }

            for (const layoutbytes::SwitchDef& d : layoutbytes::switchOrder(kind)) {
                // There are three outcomes. A switch the version stores takes the file's value,
                // one in the before-375 list is forced off in older files, and any other keeps the
                // preset. Switch 2, for example, is preset on and stored off, so it stays on only
                // in the last case.
                int expected = preset(d.index) ? 1 : 0;
                if (version >= d.since)
                    expected = fromFile(d.index) ? 1 : 0;
                else if (version < 375 && layoutbytes::offBefore375(kind, d.index))
                    expected = 0;
                EXPECT_EQ(switches[d.index], expected) << "switch " << d.index;
            }

            // The current form: written, read and written again to the same bytes; for 516 the
            // bytes of the table.
            ArchiveWriter first;
            set->save(first);
            if (version == 516) {
                EXPECT_EQ(toHex(first.bytes()), toHex(framed(record)));
            }
            const auto again = readSheetSet(kind);
            Loader reread(first.bytes());
            // Read as 516 whatever version came in, because save writes just the current form.
            again->load(reread, 516);
            EXPECT_TRUE(reread.atEnd());
            ArchiveWriter second;
            again->save(second);
            // Older inputs have no expected bytes to match, so a stable second writing takes their
            // place.
            EXPECT_EQ(toHex(second.bytes()), toHex(first.bytes()));
        }
    }
}

TEST_F(LayoutSetRecord, SwitchesFollowTheSetReadLast)
{
    LayoutSet_Beam beam("b", LayoutManager::kReadSheet, 1.0f);
    ArchiveWriter writer;
    beam.save(writer);
    // The switch was on when the record was saved. Turning it off now means that only loading can
    // bring it back, and it does so through a different beam object.
    beamSheetOptions[2] = 0;
    Loader loader(writer.bytes());
    LayoutSet_Beam other("b", LayoutManager::kReadSheet, 1.0f);
    other.load(loader, 516);
    EXPECT_EQ(beamSheetOptions[2], 1);
}

TEST_F(LayoutSetRecord, ShortSwitchRunsRepeatThePreviousValue)
{
    // A column record of 516 whose switches end after three (on, off, on): the rest of the run
    // take the last value read, the single mould-number switch is off.
    const Bytes record = layoutbytes::baseRecord(2, 516).v(1).v(0).v(1);
    // Cleared first, so the ones expected at indices 3 to 7 can only come from repeating the last
    // value read.
    for (int i = 0; i < 9; ++i)
        columnSheetOptions[i] = 0;
    LayoutSet_Column column("c", LayoutManager::kReadSheet, 1.0f);
    Loader loader(framed(record));
    column.load(loader, 516);
    const std::array<SheetElementSwitch, 9> expected{1, 0, 1, 1, 1, 1, 1, 1, 0};
    EXPECT_EQ(columnSheetOptions, expected);

    // The first of a run that cannot be read is off.
    for (int i = 0; i < 7; ++i)
        stairSheetOptions[i] = 1;
    LayoutSet_SubStair stair("s", LayoutManager::kReadSheet, 1.0f);
    // The base part is complete and no switch follows it. Loading must succeed, unlike a record
    // cut inside the base part.
    Loader none(framed(layoutbytes::baseRecord(4, 516)));
    stair.load(none, 516);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(stairSheetOptions[i], 0) << i;
}

TEST_F(LayoutSetRecord, ScalesThatAreNotFiniteAndPositiveAreRefused)
{
    // The record of the table with its scale replaced.
    Bytes head;
    // The same leading fields as in the full record; their length marks where the part to keep
    // begins. The helper takes 0.594 before 0.42, whereas LayoutRect takes the top first.
    head.str("frameX").rect(0.0f, 0.594f, 0.42f, 0.0f).f(layoutbytes::kRecordScale);
    const std::string rest = layoutbytes::baseRecord(1, 516).s.substr(head.s.size());
    auto withScale = [&](float scale) {
        Bytes b;
        b.str("frameX").rect(0.0f, 0.594f, 0.42f, 0.0f).f(scale);
        return framed(b) + rest;
    };
    {
        LayoutSet_Beam beam("b", LayoutManager::kReadSheet, 1.0f);
        // A valid scale goes through the same splice first, which shows that the refusals below
        // are caused by the scale and not by the way the record was put together.
        Loader loader(withScale(3.0f));
        beam.load(loader, 516);
        EXPECT_EQ(beam.scale, 3.0f);
    }
    // Stricter than setScale, which takes zero as 1 and ignores values that are not finite: a
    // record with such a scale is refused outright.
    for (float bad : {0.0f, -0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        LayoutSet_Beam beam("b", LayoutManager::kReadSheet, 1.0f);
        Loader loader(withScale(bad));
        EXPECT_THROW(beam.load(loader, 516), LoaderError) << bad;
    }
}

TEST_F(LayoutSetRecord, HostileExtraTextCountRaises)
{
    // The record up to the extra-text count, then a count of a billion.
    Bytes b;
    b.str("").rect(0.0f, 0.594f, 0.42f, 0.0f).f(1.0f).f(1.0f).v(1);
    for (int i = 0; i < 3; ++i)
        b.text("", 0, 0, 0, 0, 0);
    // A beam has eleven areas, so the count that follows lands exactly where load expects the
    // number of extra texts.
    for (int i = 0; i < 11; ++i)
        b.v(0).rect(0, 0, 0, 0);
    // Just one text follows the count. The failure has to arrive as a LoaderError, so reserving
    // room for a billion texts and running out of memory would not pass.
    b.v(1000000000).text("x", 0, 0, 0, 0, 0);
    LayoutSet_Beam beam("b", LayoutManager::kReadSheet, 1.0f);
    Loader loader(framed(b));
    EXPECT_THROW(beam.load(loader, 516), LoaderError);
}

TEST_F(LayoutSetRecord, EveryCutBaseRecordRaises)
{
    for (int kind = 0; kind < 5; ++kind) {
        // Built without switches, since a record may end among those without an error. This way
        // each cut falls in the part that must be complete.
        const std::string bytes = framed(layoutbytes::baseRecord(kind, 516));
        for (size_t cut = 1; cut < bytes.size(); ++cut) {
            // A new set for each cut, so nothing left by a load that stopped halfway reaches the
            // next attempt.
            const auto set = readSheetSet(kind);
            Loader loader(bytes.substr(0, cut));
            EXPECT_THROW(set->load(loader, 516), LoaderError) << kind << " cut at " << cut;
        }
    }
}

}  // namespace
