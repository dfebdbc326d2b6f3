#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "vorn/core/Archive.h"
#include "vorn/core/ArchiveManager.h"
#include "vorn/core/Exception.h"
#include "vorn/core/ResourceGroupManager.h"

namespace fs = std::filesystem;

namespace {

// Both managers, made and dropped around each test as the engine's root would.
class Resources : public ::testing::Test {
protected:
    VORN::ArchiveManager archives;
    VORN::ResourceGroupManager groups;
    testsupport::TempDir dir;

    fs::path makeZip(const std::string& zipName, const fs::path& folder, const std::vector<std::string>& entries)
    {
        const fs::path zip = dir.path() / zipName;
        std::vector<std::string> argv{"zip", "-q", "-X", zip.string()};
        argv.insert(argv.end(), entries.begin(), entries.end());
        // zip takes entry names relative to its working folder; run it through env -C.
        argv.insert(argv.begin(), {"env", "-C", folder.string()});
        EXPECT_EQ(testsupport::runProgram(argv), 0);
        return zip;
    }

    static std::string readAll(const VORN::DataStreamPtr& stream) { return stream->getAsString(); }
};

bool contains(const VORN::StringVector& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(Resources, ZipMadeByZipReadsBackWithItsFolders)
{
    const fs::path src = dir.path() / "src";
    fs::create_directories(src / "shaders");
    testsupport::writeFileBytes(src / "a.txt", "alpha");
    testsupport::writeFileBytes(src / "shaders" / "b.glsl", std::string(100000, 'b') + "end");
    const fs::path zip = makeZip("Common.dll", src, {"a.txt", "shaders/b.glsl", "shaders"});

    groups.addResourceLocation(zip.string(), "Zip", "public_resource_group");
    EXPECT_EQ(readAll(groups.openResource("a.txt", "public_resource_group")), "alpha");
    // Not listed (not recursive), but still opened by its full name.
    const auto listed = groups.listResourceNames("public_resource_group");
    EXPECT_EQ(*listed, VORN::StringVector{"a.txt"});
    const std::string big = readAll(groups.openResource("shaders/b.glsl", "public_resource_group"));
    EXPECT_EQ(big.size(), 100003u);
    EXPECT_EQ(big.substr(big.size() - 3), "end");

    VORN::Archive* archive = archives.load(zip.string(), "Zip");
    EXPECT_EQ(archive, archives.getArchive(zip.string()));  // loaded once, kept
    EXPECT_EQ(*archive->list(true, true), VORN::StringVector{"shaders"});
    EXPECT_TRUE(archive->exists("shaders/b.glsl"));
    EXPECT_FALSE(archive->exists("b.glsl"));
}

TEST_F(Resources, FolderAndZipInOneGroupFirstLocationWins)
{
    const fs::path folder = dir.path() / "public";
    fs::create_directories(folder / "sub");
    testsupport::writeFileBytes(folder / "shared.txt", "from folder");
    testsupport::writeFileBytes(folder / "sub" / "deep.txt", "deep");
    const fs::path src = dir.path() / "zsrc";
    fs::create_directories(src);
    testsupport::writeFileBytes(src / "shared.txt", "from zip");
    testsupport::writeFileBytes(src / "zonly.txt", "zip only");
    const fs::path zip = makeZip("pkg.prs", src, {"shared.txt", "zonly.txt"});

    groups.addResourceLocation(zip.string(), "Zip", "public_resource_group");
    groups.addResourceLocation(folder.string(), "FileSystem", "public_resource_group");
    groups.initialiseAllResourceGroups();
    EXPECT_TRUE(groups.isResourceGroupInitialised("public_resource_group"));

    EXPECT_EQ(readAll(groups.openResource("shared.txt", "public_resource_group")), "from zip");
    EXPECT_EQ(readAll(groups.openResource("zonly.txt", "public_resource_group")), "zip only");
    auto names = groups.listResourceNames("public_resource_group");
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (VORN::StringVector{"shared.txt", "zonly.txt"}));  // sub-folder not entered

    // A file written into the folder later is found without re-adding the folder.
    testsupport::writeFileBytes(folder / "late.mesh", "late");
    EXPECT_EQ(readAll(groups.openResource("late.mesh", "public_resource_group")), "late");

    // Other groups are searched only when asked to.
    EXPECT_EQ(readAll(groups.openResource("zonly.txt")), "zip only");
    EXPECT_THROW(groups.openResource("zonly.txt", VORN::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, false),
                 VORN::FileNotFoundException);
    EXPECT_EQ(groups.findGroupContainingResource("zonly.txt"), "public_resource_group");

    groups.removeResourceLocation(zip.string(), "public_resource_group");
    EXPECT_EQ(readAll(groups.openResource("shared.txt", "public_resource_group")), "from folder");
    EXPECT_FALSE(groups.resourceExists("public_resource_group", "zonly.txt"));
}

TEST_F(Resources, MissingOrBrokenLocationsAndNamesRaiseTheEngineException)
{
    const fs::path junk = dir.path() / "LE.dll";
    testsupport::writeFileBytes(junk, "PK\x03\x04 this is not really a zip file at all");
    const fs::path folder = dir.path() / "f";
    fs::create_directories(folder);

    struct Case {
        std::string name;
        std::string type;
    };
    const Case bad[] = {
        {(dir.path() / "missing.zip").string(), "Zip"},
        {(dir.path() / "missing").string(), "FileSystem"},
        {junk.string(), "Zip"},
        {folder.string(), "Zip"},  // a folder is not a zip
        {folder.string(), "Cabinet"},
    };
    for (const auto& c : bad)
        EXPECT_THROW(groups.addResourceLocation(c.name, c.type, "g"), VORN::Exception) << c.name << " " << c.type;

    groups.addResourceLocation(folder.string(), "FileSystem", "g");
    EXPECT_THROW(groups.openResource("nothing.txt", "g"), VORN::FileNotFoundException);
    EXPECT_THROW(groups.openResource("x", "no such group"), VORN::ItemIdentityException);
    EXPECT_THROW(archives.load(folder.string(), "FileSystem", false), VORN::InvalidParametersException);
}

TEST_F(Resources, NamesNeverLeaveTheirLocation)
{
    // Layout: outside.txt next to the location folder "root", and a zip whose entry is "../x".
    const fs::path root = dir.path() / "root";
    fs::create_directories(root);
    testsupport::writeFileBytes(dir.path() / "outside.txt", "secret");
    testsupport::writeFileBytes(root / "inside.txt", "fine");
    fs::create_symlink(dir.path() / "outside.txt", root / "link.txt");

    groups.addResourceLocation(root.string(), "FileSystem", "g");
    const std::string names[] = {"../outside.txt",  "link.txt", (dir.path() / "outside.txt").string(),
                                 "./inside.txt", "sub/../inside.txt", "..\\outside.txt", ""};
    for (const auto& name : names) {
        EXPECT_THROW(groups.openResource(name, "g", false), VORN::FileNotFoundException) << name;
        EXPECT_FALSE(groups.resourceExists("g", name)) << name;
    }
    EXPECT_EQ(groups.openResource("inside.txt", "g")->getAsString(), "fine");

    // zip keeps no "../" in names it stores, so store "ab/x" and rename the entry in place.
    const fs::path src = dir.path() / "zsrc";
    fs::create_directories(src / "ab");
    testsupport::writeFileBytes(src / "ab" / "x", "escaped");
    testsupport::writeFileBytes(src / "ok.txt", "ok");
    const fs::path zip = makeZip("evil.zip", src, {"ab/x", "ok.txt"});
    std::string bytes = testsupport::readFileBytes(zip);
    for (size_t at = bytes.find("ab/x"); at != std::string::npos; at = bytes.find("ab/x", at))
        bytes.replace(at, 2, "..");
    testsupport::writeFileBytes(zip, bytes);
    std::string listing;
    ASSERT_EQ(testsupport::runProgram({"unzip", "-Z1", zip.string()}, &listing), 0);
    ASSERT_NE(listing.find("../x"), std::string::npos);  // the archive really holds "../x"

    groups.addResourceLocation(zip.string(), "Zip", "z");
    VORN::Archive* archive = archives.getArchive(zip.string());
    ASSERT_NE(archive, nullptr);
    EXPECT_FALSE(contains(*archive->list(true), "../x"));
    EXPECT_FALSE(archive->exists("../x"));
    EXPECT_THROW(archive->open("../x"), VORN::FileNotFoundException);
    EXPECT_EQ(groups.openResource("ok.txt", "z")->getAsString(), "ok");
    EXPECT_FALSE(fs::exists(dir.path() / "x"));
}

TEST(ArchiveNames, SafeNamesArePlainRelativePaths)
{
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"a.txt", true}, {"shaders/b.glsl", true}, {"..a", true}, {"a..b/c", true},
        {"", false}, {"/etc/passwd", false}, {"../x", false}, {"a/../../x", false}, {"a/./b", false},
        {"a//b", false}, {"a/", false}, {"C:x", false}, {"a\\b", false}, {".", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VORN::Archive::isSafeName(c.name), c.safe) << c.name;
}

}  // namespace
