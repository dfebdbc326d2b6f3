/*
 * Checks the layout manager's part of a project: what saveProject writes, and what loadProject
 * takes from blocks of different versions. Current blocks come from a manager through
 * savedProject, older ones are put together item by item in oldBlock, and both go through a
 * Loader. The tests then compare fields, bytes and whether the loader reached its end, which shows
 * that reading stayed in step with the items. Broken flags, counts and shortened data have to end
 * in LoaderError. The three flags of loadProject say whether to take the contents layout, whether
 * to take the sets, and whether to clear first.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LayoutManager.h"

using namespace zel;
using testsupport::toHex;

namespace {

std::string savedProject(const LayoutManager& manager)
{
    // The writer puts a byte of its own ahead of the first item, which is why the expected bytes
    // begin with 00 before the version.
    ArchiveWriter writer;
    manager.saveProject(writer);
    return writer.bytes();
}

// A block of an older version: V, the two head numbers, contents flag, no slab-panel sets, and
// the numbering and height items the version carries.
std::string oldBlock(int32_t version, int32_t contentsFlag = 0)
{
    ArchiveWriter w;
    w.writeInt(version);
    // 40 and 41 differ from every later value, so a test can tell whether a head number or the
    // numbering item ended up in a field.
    w.writeInt(40);
    w.writeInt(41);
    w.writeInt(contentsFlag);
    w.writeInt(0);
    if (version >= 159) {
        w.writeInt(5);
        w.writeInt(6);
        w.writeInt(7);
        w.writeString("S-");
        // After the row count 30 come the four per-floor lists, each a count and then its values:
        // two first numbers 3 and 4, no catalogue numbers, one prefix, no row counts. The bool
        // switches numbering per floor on.
        w.writeInt(30);
        w.writeInt(2);
        w.writeInt(3);
        w.writeInt(4);
        w.writeInt(0);
        w.writeInt(1);
        w.writeString("F1-");
        w.writeInt(0);
        w.writeBool(true);
    }
    if (version >= 162)
        w.writeFloat(0.005f);
    // Empty counts of beam, column, wall and stair sets, one byte each at the very end; a test
    // below relies on that position.
    if (version >= 505)
        for (int i = 0; i < 4; ++i)
            w.writeInt(0);
    return w.bytes();
}

}  // namespace

TEST(LayoutManagerProject, DefaultsAndTheirBlock)
{
    LayoutManager manager;
    EXPECT_EQ(manager.firstDrawingNumber, 1);
    EXPECT_EQ(manager.spareNumber, 1);
    EXPECT_EQ(manager.firstCatalogueNumber, 1);
    EXPECT_EQ(manager.numberPrefix, "B-10-");
    EXPECT_EQ(manager.contentsRowCount, 21);
    EXPECT_EQ(manager.tableTextHeight, 0.0025f);
    // 84 08 is 516, as 4 + 8 × 64. In the numbering, 05 is the length of the prefix whose five
    // characters follow, and 15 is the row count 21.
    EXPECT_EQ(toHex(savedProject(manager)),
              "00 84 08 01 01 00 00 "              // version, head numbers, no contents, no slab sets
              "01 01 01 05 42 2D 31 30 2D 15 "      // numbering
              "00 00 00 00 00 "                     // four per-floor lists, numbering per floor off
              "8A DC 9E B2 07 "                     // text height 0.0025
              "00 00 00 00");                       // beam, column, wall, stair sets
}

TEST(LayoutManagerProject, SaveLoadSaveGivesTheSameBytes)
{
    // One manager at a time: save, overwrite every field, load back, save again.
    LayoutManager manager;
    manager.firstDrawingNumber = 12;
    manager.spareNumber = -3;
    manager.firstCatalogueNumber = 4;
    manager.numberPrefix = "结施-";
    manager.contentsRowCount = 18;
    manager.tableTextHeight = 0.0035f;
    // The four lists have lengths 2, 3, 2 and 1 on purpose: they are saved as they are and evened
    // out to the longest only on loading.
    manager.floorFirstNumbers = {1, 20};
    manager.floorFirstCatalogueNumbers = {1, 5, 9};
    manager.floorPrefixes = {"A-", ""};
    manager.floorRowCounts = {21};
    manager.numberPerFloor = true;
    const std::string bytes = savedProject(manager);

    // Other values go in first, so that a field the loader skipped would show up in the checks.
    manager.firstDrawingNumber = 0;
    manager.spareNumber = 0;
    manager.firstCatalogueNumber = 0;
    manager.numberPrefix.clear();
    manager.contentsRowCount = 0;
    manager.tableTextHeight = 1.0f;
    manager.floorFirstNumbers = {7, 7, 7, 7};
    manager.floorPrefixes.clear();
    manager.numberPerFloor = false;

    Loader loader(bytes);
    manager.loadProject(loader, true, true, true);
    EXPECT_TRUE(loader.atEnd());
    EXPECT_EQ(manager.firstDrawingNumber, 12);
    EXPECT_EQ(manager.spareNumber, -3);
    EXPECT_EQ(manager.numberPrefix, "结施-");
    EXPECT_EQ(manager.floorFirstCatalogueNumbers, (std::vector<int32_t>{1, 5, 9}));
    // The per-row lists come back at one length, the shorter ones padded with the row defaults.
    EXPECT_EQ(manager.floorFirstNumbers, (std::vector<int32_t>{1, 20, 1}));
    // The empty second prefix is kept as a real value. Padding uses the fixed default "B-10-", not
    // the prefix just loaded from the block.
    EXPECT_EQ(manager.floorPrefixes, (std::vector<std::string>{"A-", "", "B-10-"}));
    EXPECT_EQ(manager.floorRowCounts, (std::vector<int32_t>{21, 21, 21}));
    EXPECT_EQ(manager.tableTextHeight, 0.0035f);
    EXPECT_TRUE(manager.numberPerFloor);

    // Rows of equal length save, load and save to the same bytes.
    const std::string padded = savedProject(manager);
    Loader again(padded);
    manager.loadProject(again, true, true, true);
    EXPECT_TRUE(again.atEnd());
    EXPECT_EQ(toHex(savedProject(manager)), toHex(padded));
}

TEST(LayoutManagerProject, OlderBlocksCarryLess)
{
    struct Case {
        int32_t version;
        bool numbering;
        bool height;
    };
    for (const Case c : {Case{158, false, false}, Case{161, true, false}, Case{162, true, true}, Case{504, true, true},
                         Case{505, true, true}}) {
        LayoutManager manager;
        // These values show what survives: with clearing off and no numbering in the block, 9
        // stays, while the list {3, 3} goes in either case.
        manager.firstDrawingNumber = 9;
        manager.floorFirstNumbers = {3, 3};
        const std::string bytes = oldBlock(c.version);
        Loader loader(bytes);
        manager.loadProject(loader, true, true, false);
        EXPECT_TRUE(loader.atEnd()) << c.version;
        // The head numbers count only with a contents layout; the per-floor lists always go.
        EXPECT_EQ(manager.firstDrawingNumber, c.numbering ? 5 : 9) << c.version;
        EXPECT_EQ(manager.numberPrefix, c.numbering ? "S-" : "B-10-") << c.version;
        // {3, 4} are the two values oldBlock writes after its count 2; a leftover list would read
        // {3, 3}.
        const std::vector<int32_t> expectedNumbers = c.numbering ? std::vector<int32_t>{3, 4} : std::vector<int32_t>{};
        EXPECT_EQ(manager.floorFirstNumbers, expectedNumbers) << c.version;
        EXPECT_EQ(manager.numberPerFloor, c.numbering) << c.version;
        EXPECT_EQ(manager.tableTextHeight, c.height ? 0.005f : 0.0025f) << c.version;
    }
}

TEST(LayoutManagerProject, ClearFirstResetsTheFirstDrawingNumber)
{
    LayoutManager manager;
    manager.firstDrawingNumber = 9;
    // Version 158 has no numbering items and contents flag 0, so only the clear flag can change
    // the number here.
    Loader keep(oldBlock(158));
    manager.loadProject(keep, true, true, false);
    EXPECT_EQ(manager.firstDrawingNumber, 9);
    Loader reset(oldBlock(158));
    manager.loadProject(reset, true, true, true);
    EXPECT_EQ(manager.firstDrawingNumber, 1);
}

TEST(LayoutManagerProject, ContentsFlagOtherThanOneCarriesNothing)
{
    LayoutManager manager;
    Loader loader(oldBlock(516, 2));
    manager.loadProject(loader, true, true, true);
    EXPECT_TRUE(loader.atEnd());
    // 5 comes from the numbering items behind the flag, so reading went on at the right place with
    // no contents record in between.
    EXPECT_EQ(manager.firstDrawingNumber, 5);
}

TEST(LayoutManagerProject, FlagsAndCountsWithoutTheirRecordsRaise)
{
    LayoutManager manager;
    // Flag 1 promises a record, but the slab-panel count and the numbering follow directly.
    Loader contents(oldBlock(516, 1));
    EXPECT_THROW(manager.loadProject(contents, true, true, true), LoaderError);

    // One beam layout set in the trailing counts.
    std::string bytes = oldBlock(516);
    // The fourth byte from the end is the beam count; the column, wall and stair counts follow it.
    bytes[bytes.size() - 4] = 1;
    Loader beamSets(bytes);
    EXPECT_THROW(manager.loadProject(beamSets, true, true, true), LoaderError);
}

TEST(LayoutManagerProject, EveryShortenedBlockRaises)
{
    LayoutManager manager;
    manager.floorPrefixes = {"P"};
    manager.floorRowCounts = {21};
    const std::string bytes = savedProject(manager);
    // Even the longest cut drops the stair count, which a block of this version must have. The
    // manager is used again after each exception.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        Loader loader(bytes.substr(0, cut));
        EXPECT_THROW(manager.loadProject(loader, true, true, false), LoaderError) << "cut at " << cut;
    }
}

TEST(LayoutManagerProject, ListCountBeyondTheDataRaises)
{
    LayoutManager manager;
    ArchiveWriter w;
    w.writeInt(516);
    // The two head numbers, the contents flag and the slab-panel count.
    for (int i = 0; i < 4; ++i)
        w.writeInt(0);
    w.writeInt(1);
    w.writeInt(1);
    w.writeInt(1);
    w.writeString("B");
    w.writeInt(21);
    w.writeInt(1000000000);  // per-floor numbers
    Loader loader(w.bytes());
    // The count has to be refused with LoaderError; an allocation failure from trying to make room
    // for it would not pass.
    EXPECT_THROW(manager.loadProject(loader, true, true, false), LoaderError);
}
