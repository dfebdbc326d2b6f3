/*
 * Tests the upkeep of the property libraries: renaming, purging, editing, merging, and saving and
 * restoring their state, followed by the record operations and name orders they build on. The
 * libraries are global and ask an installed PropertyLibraryUsers object whether a name is in use,
 * and they report renames and refreshes to it. A fake with a table and a log takes that role, and
 * the fixture empties every library before and after each test. Renames and edits put a new record
 * in place of the old one, so pointers taken earlier still read the old values.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WallBuildInProperty.h"
#include "catalogue/WaterStopProperty2.h"
#include "catalogue/propertyBase.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "ui/GUI_Console.h"

using namespace zel;

namespace {

// The model's side as a table: names in use per kind, and a log of refreshes and renames.
class FakeUsers : public PropertyLibraryUsers {
public:
    std::map<int, std::set<std::string>> used;
    std::vector<std::string> log;

    // Indexing adds an empty set for a kind not yet listed, so an unknown kind simply counts as
    // unused.
    bool isNameInUse(int kind, const std::string& name) override { return used[kind].count(name) > 0; }
    void refreshUsers(int kind, const std::string& name) override
    {
        log.push_back("refresh " + std::to_string(kind) + " " + name);
    }
    void renameReferences(int kind, const std::string& oldName, const std::string& newName) override
    {
        log.push_back("rename " + std::to_string(kind) + " " + oldName + "->" + newName);
        // The new name is entered only if the old one was in use, so a rename never makes an
        // unused record look used.
        if (used[kind].erase(oldName))
            used[kind].insert(newName);
    }
};

// Because the libraries are shared by the whole process, the clearing on both sides makes each
// test independent of the order in which tests run.
class LibraryMaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int kind = 0; kind < kPropertyKindCount; ++kind)
            getPropertyLibrary(kind).clear();
        setPropertyLibraryUsers(users);
    }
    void TearDown() override
    {
        // The fake is detached before the libraries are cleared, so the global setting does not
        // keep it alive after the test.
        setPropertyLibraryUsers(nullptr);
        for (int kind = 0; kind < kPropertyKindCount; ++kind)
            getPropertyLibrary(kind).clear();
    }

    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
    GUI_Console console;
};

// Returns the names in library order, so comparisons with it check positions as well as contents.
std::vector<std::string> namesOfKind(int kind)
{
    std::vector<std::string> names;
    for (const auto& record : getPropertyLibrary(kind).snapshot())
        names.push_back(record->name);
    return names;
}

using Names = std::vector<std::string>;

TEST_F(LibraryMaintenanceTest, RenameRefusalsChangeNothing)
{
    PropertyLibrary& beams = getPropertyLibrary(kPropertyBeamBuildIn);
    beams.getOrCreate("A");
    beams.getOrCreate("B");
    users->used[kPropertyBeamBuildIn] = {"A"};
    // Three refusals: a new name equal to the old one, a name already taken, and a record that
    // does not exist. None of them may reach the users' log.
    EXPECT_FALSE(beams.rename("A", "A"));
    EXPECT_FALSE(beams.rename("A", "B"));
    EXPECT_FALSE(beams.rename("C", "D"));
    EXPECT_EQ(namesOfKind(kPropertyBeamBuildIn), (Names{"A", "B"}));
    EXPECT_TRUE(users->log.empty());

    // Holds on to the record from before the rename to show that it is replaced and not altered in
    // place.
    const auto before = beams.find("A");
    ASSERT_TRUE(beams.rename("A", "A2"));
    EXPECT_EQ(namesOfKind(kPropertyBeamBuildIn), (Names{"A2", "B"}));  // keeps its place
    // The 8 is the value of kPropertyBeamBuildIn. A change in the numbering of the kinds would
    // show up here.
    EXPECT_EQ(users->log, (Names{"rename 8 A->A2"}));
    // A holder of the old record still reads a whole, unchanged record.
    EXPECT_EQ(before->name, "A");
    EXPECT_NE(beams.find("A2"), before);
}

TEST_F(LibraryMaintenanceTest, OnlyACableBoxWallTypeMayTakeACableBoxName)
{
    getPropertyLibrary(kPropertyCableBox).getOrCreate("86盒");
    PropertyLibrary& wallTypes = getPropertyLibrary(kPropertyWallBuildIn);
    // The type decides the outcome: with type 1 the name of an existing cable box is refused, with
    // type 0 it is allowed.
    std::dynamic_pointer_cast<WallBuildInProperty>(wallTypes.getOrCreate("埋件"))->type = 1;
    std::dynamic_pointer_cast<WallBuildInProperty>(wallTypes.getOrCreate("线盒"))->type = 0;
    EXPECT_FALSE(wallTypes.rename("埋件", "86盒"));
    EXPECT_TRUE(wallTypes.rename("线盒", "86盒"));
}

TEST_F(LibraryMaintenanceTest, PurgeKeepsUsedRecordsAndCableBoxesNamedByWallTypes)
{
    PropertyLibrary& boxes = getPropertyLibrary(kPropertyCableBox);
    for (const char* name : {"used", "linked", "free1", "free2"})
        boxes.getOrCreate(name);
    users->used[kPropertyCableBox] = {"used"};
    // A wall type bearing the name of a cable box counts as a use of that box, although the users'
    // table does not list it.
    getPropertyLibrary(kPropertyWallBuildIn).getOrCreate("linked");

    EXPECT_TRUE(boxes.isNameInUse("linked"));  // no object needed for the wall-type link
    // Of the four boxes only "free1" and "free2" go: one is kept by the users' table, another by
    // the wall type. A second purge then finds nothing to remove.
    EXPECT_EQ(boxes.purgeUnused(), 2);
    EXPECT_EQ(namesOfKind(kPropertyCableBox), (Names{"used", "linked"}));
    EXPECT_EQ(boxes.purgeUnused(), 0);

    // Purging the wall types removes the unused one even though a cable box bears its name.
    EXPECT_EQ(getPropertyLibrary(kPropertyWallBuildIn).purgeUnused(), 1);
    EXPECT_TRUE(namesOfKind(kPropertyWallBuildIn).empty());
}

// With no users object installed every name counts as unused, so a purge removes records that a
// model would have kept.
TEST_F(LibraryMaintenanceTest, WithoutAModelNothingIsInUse)
{
    setPropertyLibraryUsers(nullptr);
    getPropertyLibrary(kPropertyRingRebar).getOrCreate("R");
    EXPECT_FALSE(getPropertyLibrary(kPropertyRingRebar).isNameInUse("R"));
    EXPECT_EQ(getPropertyLibrary(kPropertyRingRebar).purgeUnused(), 1);
}

// A use test that looks the same library up must not deadlock: no lock is held across it.
class LookingUsers : public FakeUsers {
public:
    bool isNameInUse(int kind, const std::string& name) override
    {
        // Changes the library in the middle of its own purge. The first call adds the record and
        // later calls find it again, so only one is added.
        getPropertyLibrary(kind).getOrCreate("made-during-scan");
        // Only the record at index 0 counts as used, so "first" stays and "second" is purged.
        return getPropertyLibrary(kind).indexOf(name) == 0;
    }
};

TEST_F(LibraryMaintenanceTest, UseTestMayLookTheLibraryUp)
{
    setPropertyLibraryUsers(std::make_shared<LookingUsers>());
    PropertyLibrary& library = getPropertyLibrary(kPropertyWaterStop);
    library.getOrCreate("first");
    library.getOrCreate("second");
    EXPECT_EQ(library.purgeUnused(), 1);
    // The record added during the scan was not part of it and stays.
    EXPECT_EQ(namesOfKind(kPropertyWaterStop), (Names{"first", "made-during-scan"}));
}

TEST_F(LibraryMaintenanceTest, RefreshGoesToTheModel)
{
    getPropertyLibrary(kPropertyColumnSection).refreshUsers("KZ1");
    EXPECT_EQ(users->log, (Names{"refresh 6 KZ1"}));
}

TEST_F(LibraryMaintenanceTest, EditReplacesTheRecordWithAnEditedCopy)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    const auto before = std::dynamic_pointer_cast<BeamBuildInProperty>(library.getOrCreate("H"));
    // The callback works on a copy that then takes the record's place. The pointer taken before
    // therefore still shows type 0, while a fresh lookup shows 2.
    ASSERT_TRUE(library.editRecord("H", [](propertyBase& r) { dynamic_cast<BeamBuildInProperty&>(r).type = 2; }));
    EXPECT_EQ(before->type, 0);
    EXPECT_EQ(getBeamBuildInProperty("H")->type, 2);
    EXPECT_FALSE(library.editRecord("missing", [](propertyBase&) {}));
    ASSERT_EQ(listBeamBuildInsOfType2().size(), 1u);
}

TEST_F(LibraryMaintenanceTest, SavedStateComesBackWhole)
{
    getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate("kept");
    const PropertyLibraryState state = saveLibraryState();
    // After the state is saved, one kind is changed and another gains its first record. Restoring
    // must bring back "kept" and also empty the kind that was empty when saved.
    getPropertyLibrary(kPropertyBeamBuildIn).clear();
    getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate("half-loaded");
    getOrCreateRingRebarProperty("ring");
    restoreLibraryState(state);
    EXPECT_EQ(namesOfKind(kPropertyBeamBuildIn), (Names{"kept"}));
    EXPECT_TRUE(namesOfKind(kPropertyRingRebar).empty());
}

TEST_F(LibraryMaintenanceTest, DefaultLiftingRecords)
{
    const auto anchor = getDefaultRingRebarProperty(true);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->name, "DEFAULT_DD_1");
    EXPECT_EQ(anchor->type, 3);
    EXPECT_EQ(anchor->heightTotal, 0.11f);  // constructor values stay
    // A second call returns the same record and does not add another with the next number.
    EXPECT_EQ(getDefaultRingRebarProperty(true), anchor);

    const auto ring = getDefaultRingRebarProperty(false);
    EXPECT_EQ(ring->name, "DEFAULT_DH_1");
    EXPECT_EQ(ring->type, 1);
    // Unlike the anchor, the ring of type 1 gets preset lengths in place of the constructor
    // values.
    EXPECT_EQ(ring->heightTotal, 0.68f);
    EXPECT_EQ(ring->widthL1, 0.09f);
    EXPECT_EQ(getDefaultRingRebarProperty(false), ring);

    // A record named DEFAULT_DD of another type pushes the name on: DEFAULT_DD1, then _1.
    getPropertyLibrary(kPropertyRingRebar).clear();
    getOrCreateRingRebarProperty("DEFAULT_DD");
    EXPECT_EQ(getDefaultRingRebarProperty(true)->name, "DEFAULT_DD1_1");
}

TEST_F(LibraryMaintenanceTest, PlaceholdersAndSubstringSearch)
{
    EXPECT_EQ(getMissedCableBoxProperty()->name, "Missed");
    // The placeholder is an ordinary record of the library and can be found by its name.
    EXPECT_EQ(getMissedCableBoxProperty(), getCableBoxProperty("Missed"));
    EXPECT_EQ(getMissedWaterStopProperty()->name, "Missed");

    PropertyLibrary& columns = getPropertyLibrary(kPropertyColumnSection);
    for (const char* name : {"KZ1", "akz", "KL2", "柱kZ"})
        columns.getOrCreate(name);
    // Letter case is ignored and the matches come in library order. An empty search text matches
    // every record.
    EXPECT_EQ(columns.findNamesContaining("kz"), (Names{"KZ1", "akz", "柱kZ"}));
    EXPECT_EQ(columns.findNamesContaining("").size(), 4u);
    EXPECT_EQ(columns.findRecordsContaining("L").size(), 1u);
}

TEST_F(LibraryMaintenanceTest, MergeReturnsThePairs)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    library.getOrCreate("A");
    // Both "A" and "A_1" are taken, so the incoming "A" has to go on to "A_2". The returned pair
    // lets callers redirect references to the loaded name.
    library.getOrCreate("A_1");
    ArchiveWriter writer;
    writer.writeInt(516);
    writer.writeInt(1);
    BeamBuildInProperty("A").save(writer);
    Loader loader(writer.bytes());
    const RenamedPairs pairs = library.loadMerging(loader);
    EXPECT_EQ(pairs, (RenamedPairs{{"A", "A_2"}}));
    EXPECT_EQ(namesOfKind(kPropertyBeamBuildIn), (Names{"A", "A_1", "A_2"}));
}

// --- record operations ---------------------------------------------------------------------------

TEST(RecordOperations, SetTypeAppliesThePresets)
{
    RingRebarProperty ring("R");
    ring.setType(2);
    EXPECT_EQ(ring.heightTotal, 0.43f);
    EXPECT_EQ(ring.lengthL2, 0.25f);
    EXPECT_EQ(ring.rebarRadius2, 0.005f);  // not preset for type 2
    // Setting the type it already has returns false and must leave every length as it was, so a
    // copy is kept for comparison.
    RingRebarProperty before = ring;
    EXPECT_FALSE(ring.setType(2));
    for (auto field : kRingRebarLengths)
        EXPECT_EQ(ring.*field, before.*field);

    RingRebarProperty anchor("A");
    EXPECT_TRUE(anchor.setType(3));
    EXPECT_EQ(anchor.type, 3);
    // Type 3 has no presets, so after the change the lengths must still equal those of a newly
    // constructed record.
    const RingRebarProperty fresh;
    for (auto field : kRingRebarLengths)
        EXPECT_EQ(anchor.*field, fresh.*field);
}

TEST(RecordOperations, BytesRoundTripAndCutBytesRaise)
{
    CableBoxProperty2 box("盒");
    box.comment = "c";
    box.materialQuality = "钢";
    box.locknutCount2 = 3;
    const std::string bytes = box.saveToBytes();
    CableBoxProperty2 copy("other");
    copy.loadFromBytes(bytes);
    EXPECT_EQ(copy.name, "盒");
    EXPECT_EQ(copy.typeName, "other");  // not saved: stays what it was
    // Saving the copy again must give the same bytes, which covers all saved fields without naming
    // each one.
    EXPECT_EQ(copy.saveToBytes(), bytes);
    // Tries every proper prefix, from no bytes at all to one byte short. Each must raise an error,
    // so a truncated record is never taken for a complete one.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CableBoxProperty2 target;
        EXPECT_THROW(target.loadFromBytes(bytes.substr(0, cut)), LoaderError) << cut;
    }
}

// --- name orders -------------------------------------------------------------------------------

TEST(NameOrder, WorkedExamples)
{
    struct Less {
        const char* a;
        const char* b;
    };
    for (const Less& c : {Less{"KL2", "KL10"}, Less{"KL1", "KL1a"}, Less{"B", "B1"}, Less{"A-1-2", "A-1-10"}}) {
        EXPECT_TRUE(naturalNameLess(c.a, c.b)) << c.a << " < " << c.b;
        // Also checks the reverse direction, since a comparison that is true both ways would break
        // std::sort.
        EXPECT_FALSE(naturalNameLess(c.b, c.a)) << c.b << " !< " << c.a;
    }
    auto record = [](const char* name) { return std::shared_ptr<propertyBase>(std::make_shared<BeamBuildInProperty>(name)); };
    // The first number decides: 2 is less than 10, so the 9 and the 1 behind the dash do not
    // matter.
    EXPECT_TRUE(naturalRecordLess(record("KL2-9"), record("KL10-1")));
    EXPECT_TRUE(naturalRecordLess(record("KL1-2"), record("KL1-2_")));
    EXPECT_FALSE(naturalRecordLess(record("KL1-2_"), record("KL1-2")));
}

TEST(NameOrder, LongDigitRunsCompareByValueWithoutOverflow)
{
    // Far beyond 32 and 64 bits: compared as digit text.
    EXPECT_TRUE(naturalNameLess("K99999999999999999999999", "K100000000000000000000000"));
    // These values lie just above the largest signed 32-bit integer, where a 32-bit conversion
    // would overflow.
    EXPECT_TRUE(naturalNameLess("K2147483648", "K2147483649"));
    // Leading zeros do not count, so neither name is less than the other. They are equivalent to
    // the sort, which may leave them in either order.
    EXPECT_FALSE(naturalNameLess("K007", "K7"));
    EXPECT_FALSE(naturalNameLess("K7", "K007"));  // equal numbers, equal cores
    // The head is the text before the first digit. The numbers lose their leading zeros, so "0040"
    // becomes "40". The core runs from behind the first number to before the last, so it still
    // contains the 3 but not the final underscore.
    const NaturalSortKey key = parseNaturalSortKey("_12KL_3-0040_");
    EXPECT_EQ(key.head, "_");
    EXPECT_EQ(key.numbers, (Names{"12", "3", "40"}));
    EXPECT_EQ(key.core, "KL_3-");
    // A number too large for 64 bits is held at the largest value and does not wrap around.
    EXPECT_EQ(splitNameNumber("K99999999999999999999999").number, INT64_MAX);
}

TEST(NameOrder, AgreesWithGnuVersionSortOnTheSamples)
{
    const Names samples = {"KL10", "KL2", "KL1a", "KL1", "B1", "B", "A-1-10", "A-1-2", "KZ12", "KZ3", "KZ100"};
    testsupport::TempDir dir;
    std::string text;
    for (const auto& s : samples)
        text += s + "\n";
    const std::string path = (dir.path() / "names.txt").string();
    testsupport::writeFileBytes(path, text);
    std::string out;
    // Needs GNU sort at this path, because -V is its version sort; the test fails where the
    // program cannot be run.
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/sort", "-V", path}, &out), 0);
    Names gnu;
    size_t start = 0;
    // Every name in the output ends with a newline, so the loop also picks up the last one.
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        gnu.push_back(out.substr(start, end - start));

    Names ours = samples;
    std::sort(ours.begin(), ours.end(), naturalNameLess);
    EXPECT_EQ(ours, gnu);
}

TEST(NameOrder, SplitNameNumber)
{
    struct Case {
        const char* name;
        const char* prefix;
        int64_t number;
        const char* suffix;
    };
    // An underscore ends the prefix, and letters between it and the number are dropped: "A_B12"
    // gives "A" and 12. Without digits the number is 0. In "12AB" the number comes first, leaving
    // the prefix empty, and the letters behind it are not returned as a suffix, unlike the "a" of
    // "KL12a".
    for (const Case& c : {Case{"KL12a", "KL", 12, "a"}, Case{"KL_3", "KL", 3, ""}, Case{"A_B12", "A", 12, ""},
                          Case{"KL", "KL", 0, ""}, Case{"12AB", "", 12, ""}, Case{"A_B", "A", 0, ""}}) {
        const NameNumber n = splitNameNumber(c.name);
        EXPECT_EQ(n.prefix, c.prefix) << c.name;
        EXPECT_EQ(n.number, c.number) << c.name;
        EXPECT_EQ(n.suffix, c.suffix) << c.name;
    }
}

}  // namespace
