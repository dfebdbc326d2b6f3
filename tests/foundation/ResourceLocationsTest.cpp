#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "foundation/ResourceLocations.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

TEST(ResourceLocationsTest, PackagesTwoLevelsDownOnly)
{
    testsupport::TempDir dir;
    fs::create_directories(dir.path() / "a/b/c");
    testsupport::writeFileBytes(dir.path() / "top.prs", "");
    testsupport::writeFileBytes(dir.path() / "a/b/pkg.PRS", "");
    testsupport::writeFileBytes(dir.path() / "a/b/c/deep.prs", "");
    testsupport::writeFileBytes(dir.path() / "a/other.zip", "");
    EXPECT_EQ(publicResourcePackages(dir.str()),
              (std::vector<std::string>{(dir.path() / "a/b/pkg.PRS").string(), (dir.path() / "top.prs").string()}));
}

TEST(ResourceLocationsTest, PurgeDeletesImportedFilesOnlyAndFollowsNoLink)
{
    testsupport::TempDir dir;
    testsupport::TempDir outside;
    const fs::path imported = dir.path() / "resource/imported";
    purgeImportedResources(imported.string());  // missing: created
    ASSERT_TRUE(fs::is_directory(imported));

    fs::create_directories(imported / "x");
    testsupport::writeFileBytes(imported / "a.MESH", "");
    testsupport::writeFileBytes(imported / "b.png", "");
    testsupport::writeFileBytes(imported / "x/c.jpg", "");
    testsupport::writeFileBytes(outside.path() / "keep.mesh", "");
    testsupport::writeFileBytes(outside.path() / "target.dds", "");
    fs::create_directory_symlink(outside.path(), imported / "linked");
    fs::create_symlink(outside.path() / "target.dds", imported / "link.dds");
    purgeImportedResources(imported.string());

    EXPECT_FALSE(fs::exists(imported / "a.MESH"));
    EXPECT_FALSE(fs::exists(imported / "x/c.jpg"));
    EXPECT_TRUE(fs::exists(imported / "b.png"));
    EXPECT_TRUE(fs::is_directory(imported / "x"));
    EXPECT_TRUE(fs::exists(outside.path() / "keep.mesh"));
    EXPECT_TRUE(fs::exists(outside.path() / "target.dds"));
    EXPECT_TRUE(fs::is_symlink(imported / "link.dds"));
}

TEST(ResourceLocationsTest, ResourceFolderForNames)
{
    testsupport::TempDir dir;
    const std::string start = dir.str();
    struct Case {
        const char* name;
        std::optional<std::string> folder;
    };
    const Case cases[] = {
        {"system_-_csys.csys", start + "/ZezavResource/csys/system"},
        {"updater.exe", start},
        {"UPDATER.EXE", start},
        {"noextension", start},
        {"a_-_b.pan.jpg", start + "/ZezavResource/pan/a"},
        {"x_y.PAN", start + "/resource/imported"},
        {"pre_-_mid_-_c.Mesh", start + "/ZezavResource/mesh/pre_-_mid"},
        {"p_q.dds", start + "/ZezavResource/dds/p"},
        // Names from outside never leave their folder.
        {"../x_y.mesh", std::nullopt},
        {"a/b_c.mesh", std::nullopt},
        {"a\\b_c.mesh", std::nullopt},
        {"..", std::nullopt},
        {"x_..mesh", std::nullopt},
        {"", std::nullopt},
        {"bad\nname_x.mesh", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resourceFolderFor(start, c.name), c.folder) << c.name;
        if (c.folder) {
            EXPECT_TRUE(fs::is_directory(*c.folder)) << c.name;
        }
    }
}

}  // namespace
}  // namespace zel
