// The start-up check of the per-user thumbnailer of project files, against what reg_kvtx.sh
// installs.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "TestPaths.h"
#include "app/StartupTasks.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

TEST(StartupTasks, TheThumbnailerCountsAsCurrentOnlyWhenInstalledForThisHelper)
{
    testsupport::TempDir dir;
    const fs::path data = dir.path() / "data";
    const std::string helper = (dir.path() / "bin dir" / "kvta_thumbnailer").string();
    EXPECT_FALSE(thumbnailHandlerCurrent(data.string(), helper));
    EXPECT_FALSE(thumbnailHandlerCurrent("", helper));
    // What the registration script writes.
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/env", "XDG_DATA_HOME=" + data.string(), "/bin/sh",
                                       (fs::path(KVTA_SOURCE_DIR) / "resource" / "reg_kvtx" / "reg_kvtx.sh").string(),
                                       helper}),
              0);
    EXPECT_TRUE(thumbnailHandlerCurrent(data.string(), helper));
    // Another program's helper, or a part missing: outdated.
    EXPECT_FALSE(thumbnailHandlerCurrent(data.string(), "/opt/other/kvta_thumbnailer"));
    fs::remove(data / "mime" / "packages" / "kvta-kvtx.xml");
    EXPECT_FALSE(thumbnailHandlerCurrent(data.string(), helper));
}

}  // namespace
}  // namespace zel
