// Whole-file reads refuse anything but a regular file before sizing a buffer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "os/RegularFile.h"
#include "TempDir.h"

namespace fs = std::filesystem;

TEST(RegularFile, ReadsFilesAndRefusesFoldersDevicesAndMissingPaths)
{
    const testsupport::TempDir scratch;
    const fs::path& dir = scratch.path();
    fs::create_directories(dir / "x.kvtx");
    { std::ofstream(dir / "a.bin", std::ios::binary) << std::string("ab\0c", 4); }
    { std::ofstream(dir / "empty.bin", std::ios::binary); }

    struct Case {
        fs::path path;
        os::ReadFileStatus status;
        int error;
        std::string bytes;
    };
    const Case cases[] = {
        {dir / "a.bin", os::ReadFileStatus::Ok, 0, std::string("ab\0c", 4)},
        {dir / "empty.bin", os::ReadFileStatus::Ok, 0, ""},
        {dir / "x.kvtx", os::ReadFileStatus::NotRegular, EISDIR, ""},
        {"/dev/null", os::ReadFileStatus::NotRegular, EINVAL, ""},
        {dir / "missing", os::ReadFileStatus::CannotOpen, ENOENT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string bytes = "old";
        int error = -1;
        EXPECT_EQ(os::readRegularFile(c.path.string(), bytes, &error), c.status);
        EXPECT_EQ(error, c.error);
        if (c.status == os::ReadFileStatus::Ok) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}
