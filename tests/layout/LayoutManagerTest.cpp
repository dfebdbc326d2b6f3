// The layout manager: sets, numbering rows, its block at every version, layout files (with
// duplicates, damage and failed saves) and the copies that exports take.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "LayoutRecordBytes.h"
#include "RecordingConsole.h"
#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "layout/SheetElementLists.h"

using namespace zel;
using layoutbytes::Bytes;
using layoutbytes::framed;
using testsupport::TempDir;
using testsupport::toHex;

namespace {

// The order is left, top, right, bottom, for a sheet 0.594 wide and 0.42 high.
const LayoutRect kManagerSheet(0.0f, 0.42f, 0.594f, 0.0f);

// Besides checking the format, the tests compare two of these byte strings to prove that a manager
// did or did not change. Sheet switches of kinds without a set do not show up in them.
std::string savedManager(const LayoutManager& manager)
{
    ArchiveWriter writer;
    manager.save(writer);
    return writer.bytes();
}

// Gives each test a manager of its own, a recording console and a temporary folder. The sheet
// switches are global and outlive the manager, so the fixture keeps a copy of them and puts it
// back at the end.
class LayoutManagerTest : public ::testing::Test {
protected:
    // Tests write to beamSheetOptions and wallSheetOptions, and loading sets changes them too.
    // Without this step a later test in the same process would start with switched-off sheets.
    void TearDown() override { switches.makeCurrent(); }

    // The console line texts printed so far.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto& line : console.lines)
            out.push_back(line.text);
        return out;
    }

    // Googletest builds a new fixture for each test, so this copy is taken before the test body
    // can touch the switches.
    SheetSwitchSet switches = SheetSwitchSet::current();
    testsupport::RecordingConsole console;
    LayoutManager manager;
    TempDir dir;
};

// Many entries are neighbours on the two sides of a format change: 158 and 159 for the numbering,
// 161 and 162 for the text height, 504 and 505 for the beam, column, wall and stair sets.
const int kBlockVersions[] = {120, 130, 140, 143, 144, 158, 159, 161, 162, 199, 200, 244, 245, 300, 318, 319, 326,
                              327, 336, 337, 361, 362, 374, 375, 379, 380, 432, 433, 482, 483, 504, 505, 516};

TEST_F(LayoutManagerTest, BlocksOfEveryVersion)
{
    for (int version : kBlockVersions) {
        SCOPED_TRACE(::testing::Message() << "version " << version);
        const std::string bytes = framed(layoutbytes::managerBlock(version));
        Loader loader(bytes);
        // One manager serves all versions; clearing first keeps the sets and numbers of the
        // previous round out of the checks.
        manager.load(loader, true, true, true);
        EXPECT_TRUE(loader.atEnd());

        ASSERT_NE(manager.contents, nullptr);
        EXPECT_EQ(manager.contents->scale, 1.5f);
        EXPECT_EQ(manager.contents->columnTops[3], version >= 130 ? 0.23f : 0.0f);
        ASSERT_EQ(manager.slabPanelSets.size(), 1u);
        EXPECT_EQ(manager.slabPanelSets[0]->name, "LayoutP1");
        EXPECT_EQ(manager.slabPanelSets[0]->scale, layoutbytes::kRecordScale);
        // This block has a contents layout, so before 159 the head numbers 7 and 8 are taken. From
        // 159 on the numbering items replace them with 5 and 6.
        EXPECT_EQ(manager.firstDrawingNumber, version >= 159 ? 5 : 7);
        EXPECT_EQ(manager.spareNumber, version >= 159 ? 6 : 8);
        EXPECT_EQ(manager.numberPrefix, version >= 159 ? "Q-" : "B-10-");
        EXPECT_EQ(manager.numberPerFloor, version >= 159);
        EXPECT_EQ(manager.floorPrefixes.size(), version >= 159 ? 2u : 0u);
        EXPECT_EQ(manager.tableTextHeight, version >= 162 ? 0.005f : 0.0025f);
        // From 162 on the block brings the height 0.005, and 0.005 / 0.0025 gives the factor 2.
        // Older blocks leave the set at 1.5.
        EXPECT_EQ(manager.slabPanelSets[0]->tableTextFactor, version >= 162 ? 2.0f : 1.5f);
        const size_t others = version >= 505 ? 1u : 0u;
        EXPECT_EQ(manager.beamSets.size(), others);
        EXPECT_EQ(manager.columnSets.size(), others);
        EXPECT_EQ(manager.wallSets.size(), others);
        EXPECT_EQ(manager.stairSets.size(), others);
        if (others) {
            EXPECT_EQ(manager.wallSets[0]->name, "LayoutW1");
            EXPECT_EQ(manager.stairSets[0]->extraTexts.size(), 2u);
        }

        const std::string first = savedManager(manager);
        // Saving uses the current form whatever was loaded, so only a block already at 516 can
        // come back byte for byte.
        if (version == 516) {
            EXPECT_TRUE(first == bytes);
        }
        // Save, load and save give the same bytes (blocks before 162 carry no height, so their
        // slab-panel sets take the factor of the current height on the first read of the new form).
        Loader reread(first);
        manager.load(reread, true, true, true);
        EXPECT_TRUE(reread.atEnd());
        const std::string second = savedManager(manager);
        if (version >= 162) {
            EXPECT_TRUE(second == first);
        }
        // One more round has to be stable for every version. For an old block the second save
        // already holds the factor taken from the height 0.0025, so nothing is left to change.
        Loader third(second);
        manager.load(third, true, true, true);
        EXPECT_TRUE(savedManager(manager) == second);
        // A block before 162 keeps the height it finds, so each round has to begin at the default.
        manager.setTableTextHeight(kDefaultTableTextHeight);
    }
}

TEST_F(LayoutManagerTest, GoldenLayoutFilesLoadAndSaveUnchanged)
{
    for (const char* name : {"v516.Layout", "v161.Layout", "v380.Layout"}) {
        const std::filesystem::path path = std::filesystem::path(KVTA_TEST_DATA_DIR) / "layout" / name;
        // Stops here when the test data is missing, which would otherwise look like a failed load.
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_TRUE(manager.loadFile(path.string(), true, true)) << name;
        EXPECT_EQ(manager.slabPanelSets.size(), 1u) << name;
        manager.reset();
        // Version 161 is read after 516 and brings no height of its own, so the default is put
        // back by hand.
        manager.setTableTextHeight(kDefaultTableTextHeight);
    }
    const std::filesystem::path golden = std::filesystem::path(KVTA_TEST_DATA_DIR) / "layout" / "v516.Layout";
    EXPECT_TRUE(manager.loadFile(golden.string(), true, true));
    // Only the 516 file can be compared byte by byte, as the other two would be written in the
    // newer form.
    const std::string out = (dir.path() / "again.Layout").string();
    ASSERT_TRUE(manager.saveFile(out));
    EXPECT_EQ(toHex(testsupport::readFileBytes(out)), toHex(testsupport::readFileBytes(golden)));
}

TEST_F(LayoutManagerTest, CreateFindAndRemove)
{
    const auto beam = manager.createSet("LayoutB1", kManagerSheet, 1, 1.0f);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->getKind(), 1);
    // Names are compared without regard to case within one kind. The existing set is returned, and
    // the scale 2 does not lead to a second one.
    EXPECT_EQ(manager.createSet("layoutB1", kManagerSheet, 1, 2.0f), beam);  // existing one, nothing new
    EXPECT_EQ(manager.beamSets.size(), 1u);
    manager.createSet("layoutb2", kManagerSheet, 1, 1.0f);
    // LayoutB1 and layoutb2 are taken, the second one despite its spelling, so the first free
    // number is 3. Each kind has its own letter and counts from 1.
    EXPECT_EQ(manager.createUniqueSet(kManagerSheet, 1, 1.0f)->name, "LayoutB3");
    EXPECT_EQ(manager.createUniqueSet(kManagerSheet, 0, 1.0f)->name, "LayoutP1");
    EXPECT_EQ(manager.createUniqueSet(kManagerSheet, 2, 1.0f)->name, "LayoutC1");
    EXPECT_EQ(manager.createUniqueSet(kManagerSheet, 3, 1.0f)->name, "LayoutW1");
    EXPECT_EQ(manager.createUniqueSet(kManagerSheet, 4, 1.0f)->name, "LayoutS1");
    // Kinds run from 0 to 4; outside that range both ways of creating a set return null.
    EXPECT_EQ(manager.createSet("x", kManagerSheet, 5, 1.0f), nullptr);
    EXPECT_EQ(manager.createUniqueSet(kManagerSheet, -1, 1.0f), nullptr);

    EXPECT_EQ(manager.findSet("LAYOUTB2", 1)->name, "layoutb2");
    // The search looks only in the list of the given kind, and no column set has this name.
    EXPECT_EQ(manager.findSet("LayoutB2", 2), nullptr);
    EXPECT_EQ(manager.findSet("LayoutB2", 7), nullptr);
    EXPECT_EQ(manager.beamSetList().size(), 3u);
    EXPECT_EQ(manager.beamSetList()[0], beam);

    // An index past the end, a negative index and an unknown kind are ignored; callers need not
    // check them first.
    manager.removeSet(5, 1);
    manager.removeSet(-1, 1);
    manager.removeSet(0, 9);
    EXPECT_EQ(manager.beamSets.size(), 3u);
    // The sets behind a removed one move up, so an index held from before then means another set.
    manager.removeSet(0, 1);
    EXPECT_EQ(manager.beamSets.size(), 2u);
    EXPECT_EQ(manager.findSet("LayoutB1", 1), nullptr);
}

TEST_F(LayoutManagerTest, RowsAndNumbers)
{
    manager.ensureRows(3);
    EXPECT_EQ(manager.floorFirstNumbers, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(manager.floorPrefixes, (std::vector<std::string>{"B-10-", "B-10-", "B-10-"}));
    EXPECT_EQ(manager.floorRowCounts, (std::vector<int32_t>{21, 21, 21}));
    // Rows are only ever added: asking for 2 when there are 3 leaves all lists at 3.
    manager.ensureRows(2);
    EXPECT_EQ(manager.floorFirstCatalogueNumbers.size(), 3u);

    manager.firstDrawingNumber = 4;
    manager.numberPrefix = "S-";
    manager.firstCatalogueNumber = 10;
    // The number is the prefix followed by the first number plus the index, 4 + 2 = 6. The row 1
    // has no effect while numbering per floor is off.
    EXPECT_EQ(manager.drawingNumber(1, 2), "S-6");
    EXPECT_EQ(manager.catalogueSerial(1, 2), 12);
    manager.numberPerFloor = true;
    manager.floorPrefixes[1] = "F2-";
    manager.floorFirstNumbers[1] = 30;
    manager.floorFirstCatalogueNumbers[1] = 100;
    // Now the row's own values count: 30 + 2 behind "F2-", and 100 + 2 for the catalogue.
    EXPECT_EQ(manager.drawingNumber(1, 2), "F2-32");
    EXPECT_EQ(manager.catalogueSerial(1, 2), 102);
    // A row beyond the lists falls back to the single values.
    EXPECT_EQ(manager.drawingNumber(7, 2), "S-6");
    EXPECT_EQ(manager.catalogueSerial(7, 2), 12);
}

TEST_F(LayoutManagerTest, UnequalRowListsArePaddedOnLoad)
{
    Bytes b;
    // Version, two head numbers, contents flag and slab-panel count; the next line holds the
    // numbering with the prefix "B-".
    b.v(516).v(1).v(1).v(0).v(0);
    b.v(1).v(1).v(1).str("B-").v(21);
    b.v(3).v(4).v(5).v(6);  // three first numbers
    b.v(0);                 // no catalogue numbers
    b.v(1).str("P-");       // one prefix
    b.v(2).v(18).v(19);     // two row counts
    // Numbering per floor is switched on, so the last check below reads from the padded rows. The
    // height and four empty set counts follow.
    b.v(1).f(0.0025f).v(0).v(0).v(0).v(0);
    Loader loader(framed(b));
    manager.load(loader, true, true, true);
    EXPECT_EQ(manager.floorFirstNumbers, (std::vector<int32_t>{4, 5, 6}));
    // The longest list has three rows, so the empty one becomes three times the default 1.
    EXPECT_EQ(manager.floorFirstCatalogueNumbers, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(manager.floorPrefixes, (std::vector<std::string>{"P-", "B-10-", "B-10-"}));
    EXPECT_EQ(manager.floorRowCounts, (std::vector<int32_t>{18, 19, 21}));
    // Row 2 joins a padded prefix with a loaded number: "B-10-" and 6 + 0. The block's own prefix
    // "B-" is not used for padding.
    EXPECT_EQ(manager.drawingNumber(2, 0), "B-10-6");
}

TEST_F(LayoutManagerTest, TableTextHeightReachesSlabPanelSetsOnly)
{
    const auto panel = manager.createSet("p", kManagerSheet, 0, 1.0f);
    const auto beam = manager.createSet("b", kManagerSheet, 1, 1.0f);
    // 0.005 is twice the default height, hence the factor 2. The beam set that already exists
    // keeps its 1.
    manager.setTableTextHeight(0.005f);
    EXPECT_EQ(panel->tableTextFactor, 2.0f);
    EXPECT_EQ(beam->tableTextFactor, 1.0f);
    // A set made later starts with the current factor, even a column set; it is only a later
    // change of height that passes the other kinds by.
    EXPECT_EQ(manager.createSet("c", kManagerSheet, 2, 1.0f)->tableTextFactor, 2.0f);
}

TEST_F(LayoutManagerTest, DuplicatesAreReportedAndSkipped)
{
    // A file with beam sets layoutb1 and LayoutB7 and column set layoutC1.
    Bytes block;
    block.v(516).v(1).v(1).v(0).v(0);
    block.v(1).v(1).v(1).str("B-10-").v(21).v(0).v(0).v(0).v(0).v(0).f(0.0025f);
    // Each set is stored as its name followed by its record. The two beam names are there so that
    // one clashes with an existing set and the other does not.
    block.v(2).str("layoutb1").raw(layoutbytes::setRecord(1, 516).s).str("LayoutB7").raw(layoutbytes::setRecord(1, 516).s);
    block.v(1).str("layoutC1").raw(layoutbytes::setRecord(2, 516).s);
    block.v(0).v(0);
    const std::string path = (dir.path() / "dupes.Layout").string();
    testsupport::writeFileBytes(path, framed(block));

    const auto kept = manager.createSet("LayoutB1", kManagerSheet, 1, 1.0f);
    // Loading a layout file adds to the sets already there. layoutb1 clashes with LayoutB1 and is
    // dropped, LayoutB7 and layoutC1 are added.
    EXPECT_TRUE(manager.loadFile(path, false, true));
    ASSERT_EQ(manager.beamSets.size(), 2u);
    EXPECT_EQ(manager.beamSets[0], kept);
    EXPECT_EQ(manager.beamSets[0]->name, "LayoutB1");
    EXPECT_EQ(manager.beamSets[1]->name, "LayoutB7");
    EXPECT_EQ(manager.columnSets.size(), 1u);
    ASSERT_EQ(console.lines.size(), 1u);
    // The message spells the name as the file does, not as the set that was kept, and it is
    // printed once for the whole load with the number of dropped sets.
    EXPECT_EQ(console.lines[0].text, "存在重复设置，已经忽略了 \"layoutb1\"共 1 个设置");
    EXPECT_EQ(console.lines[0].level, kConsoleHint);
    EXPECT_EQ(console.lines[0].colour, "FF000000");

    // Again: now every set is a duplicate, named with one separator between two names.
    console.lines.clear();
    EXPECT_TRUE(manager.loadFile(path, false, true));
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].text,
              "存在重复设置，已经忽略了 \"layoutb1\"、\"LayoutB7\"、\"layoutC1\"共 3 个设置");

    // Without takeSets nothing is added, clashing names are still reported.
    manager.reset();
    manager.createSet("LAYOUTC1", kManagerSheet, 2, 1.0f);
    console.lines.clear();
    // Of the three names only layoutC1 clashes now. The two beam sets are left out without a
    // message, since nothing in the manager has their names.
    EXPECT_TRUE(manager.loadFile(path, true, false));
    EXPECT_TRUE(manager.beamSets.empty());
    EXPECT_EQ(manager.columnSets.size(), 1u);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].text, "存在重复设置，已经忽略了 \"layoutC1\"共 1 个设置");
}

TEST_F(LayoutManagerTest, ContentsTakenOnlyWhenAsked)
{
    const std::string bytes = framed(layoutbytes::managerBlock(516));
    const std::string path = (dir.path() / "contents.Layout").string();
    testsupport::writeFileBytes(path, bytes);

    manager.firstDrawingNumber = 40;
    EXPECT_TRUE(manager.loadFile(path, false, false));
    EXPECT_EQ(manager.contents, nullptr);
    EXPECT_TRUE(manager.slabPanelSets.empty());
    EXPECT_EQ(manager.firstDrawingNumber, 5);  // item 5 replaces it whatever is taken

    const auto existing = std::make_shared<LayoutSet_Contents>();
    manager.contents = existing;
    EXPECT_TRUE(manager.loadFile(path, true, false));
    // The object stays the same and only its values change, so a pointer held elsewhere sees the
    // new scale.
    EXPECT_EQ(manager.contents, existing);  // read in place
    EXPECT_EQ(existing->scale, 1.5f);
}

TEST_F(LayoutManagerTest, OlderBlocksKeepWhatTheyDoNotCarry)
{
    // Contents flag 0, version 158: the first drawing number stays; version 160 keeps the height.
    Bytes old;
    // The two nines are head numbers. With contents flag 0 they are passed over, and 158 has no
    // numbering to replace the 3.
    old.v(158).v(9).v(9).v(0).v(0);
    manager.firstDrawingNumber = 3;
    manager.tableTextHeight = 0.004f;
    Loader a(framed(old));
    manager.load(a, true, true, false);
    EXPECT_EQ(manager.firstDrawingNumber, 3);

    Bytes v160;
    // Numbering ends this block: the height begins at 162 and the other set counts at 505, so the
    // loader must be at its end without them.
    v160.v(160).v(9).v(9).v(0).v(0).v(2).v(2).v(2).str("N-").v(20).v(0).v(0).v(0).v(0).v(0);
    Loader b(framed(v160));
    manager.load(b, true, true, false);
    EXPECT_TRUE(b.atEnd());
    EXPECT_EQ(manager.firstDrawingNumber, 2);
    EXPECT_EQ(manager.numberPrefix, "N-");
    EXPECT_EQ(manager.tableTextHeight, 0.004f);
}

TEST_F(LayoutManagerTest, OpeningAnotherProjectLeavesNoSetsBehind)
{
    // One set of each kind and a contents layout are put in, so that a list left out of the
    // clearing would be noticed.
    for (int kind = 0; kind < 5; ++kind)
        manager.createUniqueSet(kManagerSheet, kind, 1.0f);
    manager.contents = std::make_shared<LayoutSet_Contents>();
    Bytes empty;
    empty.v(516).v(1).v(1).v(0).v(0).v(1).v(1).v(1).str("B-10-").v(21).v(0).v(0).v(0).v(0).v(0).f(0.0025f);
    empty.v(0).v(0).v(0).v(0);
    Loader loader(framed(empty));
    // The block holds no sets at all, so whatever the lists contain afterwards would come from the
    // project before.
    manager.loadProject(loader, true, true, true);
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_TRUE(manager.setList(kind).empty()) << kind;
    EXPECT_EQ(manager.contents, nullptr);
}

TEST_F(LayoutManagerTest, EveryCutLayoutFileLoadsWhollyOrChangesNothing)
{
    const std::string whole = framed(layoutbytes::managerBlock(516));
    const std::string path = (dir.path() / "cut.Layout").string();
    // Every length from nothing to one byte short is tried, which puts the break inside each item
    // of the block in turn.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // The manager is filled afresh each time, because a cut that still loads would leave other
        // contents behind. The values differ from those in the file, so a partly applied load
        // changes the saved bytes.
        manager.reset();
        manager.setTableTextHeight(0.003f);
        manager.createSet("LayoutP1", kManagerSheet, 0, 1.0f);
        manager.floorPrefixes = {"keep"};
        manager.numberPrefix = "before";
        for (auto& s : beamSheetOptions)
            s = 1;
        const std::string before = savedManager(manager);
        // Compared separately, because this manager has only a slab-panel set and its saved bytes
        // say nothing about the other kinds' switches.
        const SheetSwitchSet switchesBefore = SheetSwitchSet::current();

        testsupport::writeFileBytes(path, whole.substr(0, cut));
        console.lines.clear();
        if (!manager.loadFile(path, true, true)) {
            EXPECT_EQ(toHex(savedManager(manager)), toHex(before)) << "cut at " << cut;
            EXPECT_TRUE(SheetSwitchSet::current() == switchesBefore) << "cut at " << cut;
            // The message is required only for files with some content; a zero-length file just
            // has to fail without changes.
            if (cut > 0) {
                ASSERT_EQ(console.lines.size(), 1u) << "cut at " << cut;
                EXPECT_EQ(console.lines[0].text, "存在数据错误，中断导入布局设置...");
                EXPECT_EQ(console.lines[0].level, kConsoleError);
            }
        } else {
            // Only a cut inside the last set's switches can still read: its sets are all there.
            EXPECT_EQ(manager.stairSets.size(), 1u) << "cut at " << cut;
        }
    }
}

TEST_F(LayoutManagerTest, HostileBlocksRaiseWithoutChange)
{
    // Clearing is off, so the set "kept" has to survive. Equal bytes before and after mean that a
    // block is read completely before the manager takes anything from it.
    auto expectRefused = [&](const std::string& bytes, const char* what) {
        manager.reset();
        manager.createSet("kept", kManagerSheet, 1, 1.0f);
        const std::string before = savedManager(manager);
        Loader loader(bytes);
        EXPECT_THROW(manager.load(loader, true, true, false), LoaderError) << what;
        EXPECT_EQ(toHex(savedManager(manager)), toHex(before)) << what;
    };
    Bytes hugeSets;
    // Two billion sets are announced with a single short name behind them. The refusal has to be a
    // LoaderError, so running out of memory would fail the test.
    hugeSets.v(516).v(1).v(1).v(0).v(2000000000).str("x");
    expectRefused(framed(hugeSets), "huge slab-panel set count");

    Bytes negativeSets;
    negativeSets.v(516).v(1).v(1).v(0).v(-5);
    expectRefused(framed(negativeSets), "negative set count");

    Bytes hugeRows;
    // The list of first numbers is empty; the huge count belongs to the catalogue numbers after
    // it, with one value following.
    hugeRows.v(516).v(1).v(1).v(0).v(0).v(1).v(1).v(1).str("B").v(21).v(0).v(1000000000).v(1);
    expectRefused(framed(hugeRows), "huge per-row list");

    // A scale has to be finite and above zero; one value stands for each way to miss that.
    for (float scale : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Bytes badContents;
        badContents.v(516).v(1).v(1).v(1).raw(layoutbytes::contentsRecord(516, scale).s).v(0);
        expectRefused(framed(badContents), "contents scale");
    }

    // A zero scale inside the fourth beam set of a block.
    std::string block = layoutbytes::managerBlock(516).s;
    Bytes zeroBeam;
    zeroBeam.str("frameX").rect(0.0f, 0.594f, 0.42f, 0.0f).f(0.0f);
    Bytes goodBeam;
    // The same bytes as above with the regular scale, used as the pattern to look for. In the
    // record 0.594 comes before 0.42, unlike the order in the LayoutRect constructor.
    goodBeam.str("frameX").rect(0.0f, 0.594f, 0.42f, 0.0f).f(layoutbytes::kRecordScale);
    // Starting at the name LayoutB1 passes over an equal frame in the slab-panel sets, which are
    // stored ahead of the beams.
    const size_t at = block.find(goodBeam.s, block.find("LayoutB1"));
    // Without a match nothing would be replaced, and the test would go on with a valid block.
    ASSERT_NE(at, std::string::npos);
    block.replace(at, goodBeam.s.size(), zeroBeam.s);
    expectRefused(framed(Bytes{block}), "zero beam scale");
}

TEST_F(LayoutManagerTest, FilesThatCannotBeReadOrWritten)
{
    EXPECT_FALSE(manager.loadFile((dir.path() / "missing.Layout").string(), true, true));
    // A path that cannot be read returns false without a console line; the error message is for
    // files that were read and found damaged.
    EXPECT_FALSE(manager.loadFile(dir.str(), true, true));  // a folder
    EXPECT_TRUE(console.lines.empty());

    manager.createUniqueSet(kManagerSheet, 4, 1.0f);
    const std::filesystem::path locked = dir.path() / "locked";
    std::filesystem::create_directory(locked);
    const std::string target = (locked / "old.Layout").string();
    testsupport::writeFileBytes(target, "old contents");
    // Only the folder is locked, the old file itself can still be written. The save is expected to
    // fail all the same, so it has to need a new entry in the folder and not overwrite the old
    // file in place.
    chmod(locked.c_str(), 0555);
    // Root may write in spite of the folder's mode, so the check would mean nothing there.
    if (geteuid() != 0) {
        EXPECT_FALSE(manager.saveFile(target));
        EXPECT_EQ(testsupport::readFileBytes(target), "old contents");
        EXPECT_EQ(console.count(kConsoleError), 1);
    }
    // Given back so that the temporary folder can be emptied at the end.
    chmod(locked.c_str(), 0755);
    // Missing parent folders are not created.
    EXPECT_FALSE(manager.saveFile((dir.path() / "no" / "such" / "folder.Layout").string()));
    // A folder in the way of the file is not replaced.
    const std::filesystem::path inTheWay = dir.path() / "inTheWay.Layout";
    std::filesystem::create_directory(inTheWay);
    EXPECT_FALSE(manager.saveFile(inTheWay.string()));
    EXPECT_TRUE(std::filesystem::is_directory(inTheWay));

    // Written where it can be: int 0, then the block; it reads back into another manager state.
    const std::string good = (dir.path() / "good.Layout").string();
    ASSERT_TRUE(manager.saveFile(good));
    const std::string bytes = testsupport::readFileBytes(good);
    // The length 3 is given because the text begins with a zero byte, where a plain C string would
    // end.
    EXPECT_EQ(bytes.substr(0, 3), std::string("\x00\x84\x08", 3));
    manager.reset();
    EXPECT_TRUE(manager.loadFile(good, true, true));
    EXPECT_EQ(manager.stairSets.size(), 1u);
}

TEST_F(LayoutManagerTest, ExportCopiesAreDeep)
{
    manager.contents = std::make_shared<LayoutSet_Contents>();
    const auto beam = manager.createUniqueSet(kManagerSheet, 1, 1.0f);
    manager.createUniqueSet(kManagerSheet, 3, 1.0f);
    // Set to 0 before the copy and back to 1 after it, so the copy shows whether it kept its own
    // value.
    beamSheetOptions[4] = 0;
    const LayoutExportCopy copy = manager.exportCopy();
    ASSERT_EQ(copy.layouts.beamSets.size(), 1u);
    // The sets are held by pointer, so copying the lists alone would leave both sides with the
    // same objects.
    EXPECT_NE(copy.layouts.beamSets[0].get(), beam.get());
    EXPECT_NE(copy.layouts.contents, manager.contents);
    EXPECT_EQ(copy.switches.beam[4], 0);

    // Each change below reaches the original in a different way: through a set's own values,
    // through its list of texts, through the global switches and through the manager's list.
    beam->setScale(3.0f);
    beam->extraTexts.push_back({"late", LayoutRect(), 0.0f});
    beamSheetOptions[4] = 1;
    manager.removeSet(0, 3);
    EXPECT_EQ(copy.layouts.beamSets[0]->scale, 1.0f);
    EXPECT_TRUE(copy.layouts.beamSets[0]->extraTexts.empty());
    EXPECT_EQ(copy.switches.beam[4], 0);
    EXPECT_EQ(copy.layouts.wallSets.size(), 1u);
    // The copy can still work out numbers: the default prefix, and first number 1 plus index 0.
    EXPECT_EQ(copy.drawingNumber(0, 0), "B-10-1");
}

TEST_F(LayoutManagerTest, IndependentReaderReadsWrittenFilesToTheirEnd)
{
    // The reader of tests/data/layout/read_layout.py follows the record tables on its own.
    const std::string reader = (std::filesystem::path(KVTA_TEST_DATA_DIR) / "layout" / "read_layout.py").string();
    for (const char* golden : {"v161.Layout", "v380.Layout", "v516.Layout"}) {
        std::string out;
        const std::string path = (std::filesystem::path(KVTA_TEST_DATA_DIR) / "layout" / golden).string();
        EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), reader, path}, &out), 0) << out;
        // The exit code alone could hide an early stop; the closing line shows that the reader got
        // through the whole file.
        EXPECT_NE(out.find("end\n"), std::string::npos) << golden;
    }

    // The file is filled from all kinds, with an extra text in each, so every sort of record is
    // written at least once.
    manager.contents = std::make_shared<LayoutSet_Contents>();
    for (int kind = 0; kind < 5; ++kind) {
        const auto set = manager.createUniqueSet(kManagerSheet, kind, 2.0f);
        set->extraTexts.push_back({"说明", LayoutRect(0.1f, 0.2f, 0.2f, 0.1f), 0.003f});
    }
    // Shows up as the single 0 among the wall set's digits, at index 6 of 11111101. The other
    // digits are 1 only if no earlier test left a switch off.
    wallSheetOptions[6] = 0;
    const std::string path = (dir.path() / "written.Layout").string();
    ASSERT_TRUE(manager.saveFile(path));
    std::string out;
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), reader, path}, &out), 0) << out;
    // Each line begins with the kind, the name and the scale and ends with the switches. The 1
    // before the switches is the number of extra texts.
    EXPECT_EQ(out,
              "0 LayoutP1 2 8 1 1111111111111\n"
              "1 LayoutB1 2 11 1 111111111\n"
              "2 LayoutC1 2 17 1 111111111\n"
              "3 LayoutW1 2 23 1 11111101\n"
              "4 LayoutS1 2 14 1 1111111\n"
              "end\n");
}

TEST_F(LayoutManagerTest, DroppedSetsStillSetTheirKindsSwitches)
{
    // A file whose beam set switches off the location plan (switch 3).
    beamSheetOptions[3] = 0;
    LayoutSet_Beam written("layoutb1", kManagerSheet, 1.0f);
    Bytes block;
    block.v(516).v(1).v(1).v(0).v(0);
    block.v(1).v(1).v(1).str("B-10-").v(21).v(0).v(0).v(0).v(0).v(0).f(0.0025f);
    ArchiveWriter record;
    written.save(record);
    // The writer's own first byte is dropped, since the record now sits inside a block that gets
    // its start from framed.
    block.v(1).str("layoutb1").raw(record.bytes().substr(1));
    block.v(0).v(0).v(0);
    const std::string path = (dir.path() / "switches.Layout").string();
    testsupport::writeFileBytes(path, framed(block));

    // Taken, dropped as a duplicate, dropped without takeSets: the switches follow each read.
    for (int round = 0; round < 3; ++round) {
        // Back to 1, so that a 0 afterwards can only come from the file.
        beamSheetOptions[3] = 1;
        if (round == 1)
            manager.createSet("LayoutB1", kManagerSheet, 1, 1.0f);
        // Round 0 takes the set. Round 1 finds the name in use and drops it. Round 2 passes false
        // for the sets, so nothing is added.
        EXPECT_TRUE(manager.loadFile(path, false, round != 2)) << round;
        EXPECT_EQ(beamSheetOptions[3], 0) << round;
    }
}

}  // namespace
