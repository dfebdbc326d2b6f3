// The tests' scratch folder (tests/support/TempDir.h): gone with what was written in it when its
// owner goes, also when a fatal assertion ended the function holding it; left alone by a forked
// child that ends through exit and so runs its parent's destructors.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

fs::path scratchSeen;

void writeThenFailAnAssertion()
{
    const testsupport::TempDir scratch("scratch-test");
    scratchSeen = scratch.path();
    fs::create_directories(scratch.path() / "sub");
    std::ofstream(scratch.path() / "sub" / "a.txt") << "written";
    ASSERT_TRUE(false) << "the assertion that ends the function";
}

}  // namespace

TEST(ScratchFolder, GoesWithItsFilesAfterAFailedAssertion)
{
    EXPECT_FATAL_FAILURE(writeThenFailAnAssertion(), "the assertion that ends the function");
    ASSERT_FALSE(scratchSeen.empty());
    EXPECT_EQ(scratchSeen.parent_path(), fs::temp_directory_path());
    EXPECT_FALSE(fs::exists(scratchSeen));
}

TEST(ScratchFolder, AForkedChildEndingThroughExitLeavesItsParentsFolders)
{
    fs::path kept;
    {
        const testsupport::TempDir scratch("scratch-test");
        const fs::path& program = testsupport::programTempDir();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            std::exit(0);  // runs the statics' destructors, the program folder's among them
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(fs::is_directory(program));
        EXPECT_TRUE(fs::is_directory(scratch.path()));
        kept = scratch.path();
    }
    EXPECT_FALSE(fs::exists(kept));
}
