#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "ui/GUI_Console.h"

using namespace zel;
using testsupport::toHex;

namespace {

class PropertyLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int kind = 0; kind < kPropertyKindCount; ++kind)
            getPropertyLibrary(kind).clear();
    }
    void TearDown() override
    {
        for (int kind = 0; kind < kPropertyKindCount; ++kind)
            getPropertyLibrary(kind).clear();
    }

    GUI_Console console;
};

// A section of beam built-in types (kind 8): version, count, records (type taken from the list).
std::string beamSection(const std::vector<std::pair<std::string, int>>& records, int32_t version = 516)
{
    ArchiveWriter writer;
    writer.writeInt(version);
    writer.writeInt(static_cast<int64_t>(records.size()));
    for (const auto& [name, type] : records) {
        BeamBuildInProperty record(name);
        record.type = type;
        record.save(writer);
    }
    return writer.bytes();
}

int typeOf(const std::shared_ptr<propertyBase>& record)
{
    auto beam = std::dynamic_pointer_cast<BeamBuildInProperty>(record);
    return beam ? beam->type : -1;
}

std::vector<std::string> namesInLibrary(const PropertyLibrary& library)
{
    std::vector<std::string> names;
    for (const auto& record : library.records())
        names.push_back(record->name);
    return names;
}

std::string savedLibrary(const PropertyLibrary& library)
{
    ArchiveWriter writer;
    library.save(writer);
    return writer.bytes();
}

TEST_F(PropertyLibraryTest, RegistryGivesOneLibraryPerKind)
{
    for (int kind = 0; kind < kPropertyKindCount; ++kind) {
        PropertyLibrary& library = getPropertyLibrary(kind);
        EXPECT_EQ(library.kind(), kind);
        EXPECT_EQ(&library, &getPropertyLibrary(kind));
    }
    EXPECT_NE(&getPropertyLibrary(4), &getPropertyLibrary(9));
    EXPECT_THROW(getPropertyLibrary(10), std::out_of_range);
    EXPECT_THROW(getPropertyLibrary(-1), std::out_of_range);
}

TEST_F(PropertyLibraryTest, GetOrCreateAppendsOnceWithTheKindsDefaults)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyCableBox);
    auto a = library.getOrCreate("A");
    auto b = library.getOrCreate("B");
    EXPECT_EQ(library.getOrCreate("A"), a);
    EXPECT_EQ(namesInLibrary(library), (std::vector<std::string>{"A", "B"}));
    auto box = std::dynamic_pointer_cast<CableBoxProperty2>(a);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->materialQuality, "PVC");
    EXPECT_EQ(library.find("B"), b);
    EXPECT_EQ(library.indexOf("B"), 1);
    EXPECT_EQ(library.indexOf("b"), -1);  // exact bytes, no case folding
    EXPECT_FALSE(library.find("C"));
}

TEST_F(PropertyLibraryTest, EmptyLibrarySavesVersionAndZeroCount)
{
    EXPECT_EQ(toHex(savedLibrary(getPropertyLibrary(kPropertyWaterStop))), "00 84 08 00");
}

TEST_F(PropertyLibraryTest, SavesRecordsInLibraryOrder)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    library.getOrCreate("Z");
    library.getOrCreate("A");
    // version 516, count 2, "Z", "", type 0, 0.05f, 0.05f, then "A" the same
    const std::string record = "00 8D B3 E6 D4 07 8D B3 E6 D4 07";
    EXPECT_EQ(toHex(savedLibrary(library)), "00 84 08 02 01 5A 00 " + record + " 01 41 00 " + record);
}

TEST_F(PropertyLibraryTest, LoadReplacesTheRecordsAndRoundTrips)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    library.getOrCreate("old");
    const std::string section = beamSection({{"H1", 1}, {"H2", 2}});
    Loader loader(section);
    library.load(loader);
    EXPECT_TRUE(loader.atEnd());
    EXPECT_EQ(namesInLibrary(library), (std::vector<std::string>{"H1", "H2"}));
    EXPECT_EQ(typeOf(library.find("H2")), 2);
    EXPECT_EQ(toHex(savedLibrary(library)), toHex(section));
    EXPECT_TRUE(console.entries().empty());
}

TEST_F(PropertyLibraryTest, LoadSkipsDuplicatesAndSaysWhich)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    std::string bytes = beamSection({{"A", 1}, {"B", 2}, {"A", 0}, {"B", 0}, {"C", 2}});
    appendVarint(bytes, 77);  // what follows the section must still be in step
    Loader loader(bytes);
    library.load(loader);
    int32_t next = 0;
    loader.readIntOrThrow(next);
    EXPECT_EQ(next, 77);

    EXPECT_EQ(namesInLibrary(library), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(typeOf(library.find("A")), 1);  // the first record of a name wins
    EXPECT_EQ(typeOf(library.find("B")), 2);
    ASSERT_EQ(console.entries().size(), 1u);
    EXPECT_EQ(console.entries()[0].text, "存在重复设置，已经忽略了 \"A\"、\"B\"共 2 个设置");
    EXPECT_EQ(console.entries()[0].level, kConsoleHint);
    EXPECT_EQ(console.entries()[0].colour, "FF000000");
}

TEST_F(PropertyLibraryTest, MergeKeepsDuplicatesUnderNewNames)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    library.getOrCreate("A");
    library.getOrCreate("A_1");
    Loader loader(beamSection({{"A", 2}, {"C", 1}, {"C", 2}}));
    std::vector<std::string> renamed;
    library.loadMerging(loader, renamed);
    EXPECT_TRUE(loader.atEnd());

    EXPECT_EQ(namesInLibrary(library), (std::vector<std::string>{"A", "A_1", "A_2", "C", "C_2"}));
    EXPECT_EQ(typeOf(library.find("A")), 0);  // the open project's record stays as it was
    EXPECT_EQ(typeOf(library.find("A_2")), 2);
    EXPECT_EQ(typeOf(library.find("C_2")), 2);
    EXPECT_EQ(renamed, (std::vector<std::string>{"A_2", "C_2"}));
    ASSERT_EQ(console.entries().size(), 1u);
    EXPECT_EQ(console.entries()[0].text, "存在重复设置，已经自动命名 \"A\"->\"A_2\"、\"C\"->\"C_2\"共 2 个设置");
    EXPECT_EQ(console.entries()[0].level, kConsoleHint);
}

TEST_F(PropertyLibraryTest, MergedCableBoxTakesItsNewNameAsTypeName)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyCableBox);
    library.getOrCreate("86盒");
    ArchiveWriter writer;
    writer.writeInt(516);
    writer.writeInt(1);
    CableBoxProperty2("86盒").save(writer);
    Loader loader(writer.bytes());
    std::vector<std::string> renamed;
    library.loadMerging(loader, renamed);
    auto merged = std::dynamic_pointer_cast<CableBoxProperty2>(library.find("86盒_2"));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->typeName, "86盒_2");
}

TEST_F(PropertyLibraryTest, MergeWithoutDuplicatesPrintsNothing)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    Loader loader(beamSection({{"X", 1}}));
    std::vector<std::string> renamed;
    library.loadMerging(loader, renamed);
    EXPECT_TRUE(renamed.empty());
    EXPECT_TRUE(console.entries().empty());
    EXPECT_EQ(library.size(), 1u);
}

TEST_F(PropertyLibraryTest, UniqueNames)
{
    struct Case {
        std::vector<std::string> present;
        const char* wanted;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "ABC", "ABC_1"},
        {{"ABC"}, "ABC", "ABC_2"},
        {{"ABC_1"}, "ABC", "ABC_2"},
        {{"ABC_2"}, "ABC", "ABC_3"},
        {{"KZ"}, "KZ_12", "KZ_2"},
        {{}, "KZ_", "KZ_1"},
        {{}, "KZ12", "KZ12_1"},
        {{"KZ12_1"}, "KZ12", "KZ12_2"},
        {{}, "123", "123_1"},
    };
    for (const Case& c : cases) {
        PropertyLibrary library(kPropertyBeamBuildIn);
        for (const auto& name : c.present)
            library.getOrCreate(name);
        EXPECT_EQ(library.makeUniqueName(c.wanted), c.expected) << c.wanted;
    }
}

TEST_F(PropertyLibraryTest, ShortSectionRaisesAndKeepsOnlyWholeRecords)
{
    const std::string section = beamSection({{"A", 1}, {"B", 2}, {"C", 0}});
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    for (size_t cut = 1; cut < section.size(); ++cut) {
        Loader loader(section.substr(0, cut));
        EXPECT_THROW(library.load(loader), LoaderError) << "cut at " << cut;
        // Whatever stayed is complete: it saves exactly as the original record of its name.
        for (const auto& record : library.records()) {
            BeamBuildInProperty original(record->name);
            original.type = record->name == "A" ? 1 : record->name == "B" ? 2 : 0;
            ArchiveWriter a, b;
            original.save(a);
            record->save(b);
            EXPECT_EQ(a.bytes(), b.bytes()) << "cut at " << cut;
        }
    }
}

TEST_F(PropertyLibraryTest, CountBeyondTheDataRaisesBeforeReading)
{
    ArchiveWriter writer;
    writer.writeInt(516);
    writer.writeInt(2000000000);
    writer.writeString("A");
    Loader loader(writer.bytes());
    PropertyLibrary& library = getPropertyLibrary(kPropertyRingRebar);
    EXPECT_THROW(library.load(loader), LoaderError);
    EXPECT_EQ(library.size(), 0u);

    ArchiveWriter negative;
    negative.writeInt(516);
    negative.writeInt(-1);
    Loader negativeLoader(negative.bytes());
    std::vector<std::string> renamed;
    EXPECT_THROW(library.loadMerging(negativeLoader, renamed), LoaderError);
}

// The name index answers every look-up as a scan of the names in library order would, through
// random sequences of every operation that changes the list: appends, edits that rename, renames,
// purges, whole-list replacements with repeated names, loads and merges.
TEST_F(PropertyLibraryTest, NameIndexAnswersAsTheScanThroughRandomEdits)
{
    const std::vector<std::string> pool = {"KL1", "KL1_1", "KL1_2", "KL10", "KL", "kl1", "", "KL1 ",
                                           std::string(40, 'L') + "a", std::string(40, 'L') + "b",
                                           "梁1", "梁1_1"};
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamBuildIn);
    std::mt19937 random(20270104);
    auto pick = [&] { return pool[random() % pool.size()]; };
    auto check = [&](int step, const char* what) {
        const RecordList list = library.snapshot();
        for (const std::string& name : pool) {
            const int scanned = library.indexOfByScan(name);
            ASSERT_EQ(library.indexOf(name), scanned) << "step " << step << " after " << what << ": " << name;
            const auto found = library.find(name);
            ASSERT_EQ(found, scanned < 0 ? nullptr : list[static_cast<size_t>(scanned)]) << name;
        }
        const std::string unique = library.makeUniqueName(pick());
        ASSERT_EQ(library.indexOfByScan(unique), -1) << unique;
    };

    for (int step = 0; step < 3000; ++step) {
        const char* what = "";
        switch (random() % 10) {
        case 0:
        case 1:
            what = "getOrCreate";
            library.getOrCreate(pick());
            break;
        case 2:
            what = "insertIfAbsent";
            library.insertIfAbsent(std::make_shared<BeamBuildInProperty>(pick()));
            break;
        case 3: {
            what = "editRecord";
            const std::string to = pick();
            library.editRecord(pick(), [&](propertyBase& record) {
                if (random() % 2)
                    record.name = to;
            });
            break;
        }
        case 4:
            what = "rename";
            library.rename(pick(), pick());
            break;
        case 5: {
            what = "purgeUnused";
            const std::string gone = pick();
            library.purgeUnused([&](const propertyBase& record) { return record.name == gone; });
            break;
        }
        case 6: {
            what = "replaceRecords";
            RecordList records;
            for (size_t i = random() % 8; i > 0; --i)
                records.push_back(std::make_shared<BeamBuildInProperty>(pick()));
            library.replaceRecords(std::move(records));
            break;
        }
        case 7: {
            what = "loadMerging";
            std::vector<std::pair<std::string, int>> records;
            for (size_t i = random() % 4; i > 0; --i)
                records.emplace_back(pick(), 0);
            Loader loader(beamSection(records));
            library.loadMerging(loader);
            break;
        }
        case 8: {
            what = "load";
            std::vector<std::pair<std::string, int>> records;
            for (size_t i = random() % 6; i > 0; --i)
                records.emplace_back(pick(), 0);
            Loader loader(beamSection(records));
            library.load(loader);
            break;
        }
        default:
            what = "clear";
            if (random() % 4 == 0)
                library.clear();
            break;
        }
        check(step, what);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace
