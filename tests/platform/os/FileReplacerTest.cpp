// Replacing a file by rename keeps what the old file was: its mode, and where a symbolic link
// points; a read-only file is refused and left alone.
#include "os/FileReplacer.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace fs = std::filesystem;
using os::FileReplacer;
using testsupport::readFileBytes;
using testsupport::writeFileBytes;

namespace {

unsigned modeOf(const fs::path& p)
{
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

size_t entriesIn(const fs::path& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++n;
    return n;
}

}  // namespace

TEST(FileReplacerTest, KeepsTheModeOfTheFileItReplaces)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        bool exists;
        unsigned oldMode;
        unsigned expected;
    } cases[] = {
        {"private", true, 0600, 0600},
        {"shared", true, 0664, 0664},
        {"ordinary", true, 0644, 0644},
        {"new", false, 0, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / c.name;
        if (c.exists) {
            writeFileBytes(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), c.oldMode), 0);
        }
        ASSERT_EQ(FileReplacer::replace(file.string(), {"new ", "bytes"}), FileReplacer::Status::Ok);
        EXPECT_EQ(readFileBytes(file), "new bytes");
        EXPECT_EQ(modeOf(file), c.expected);
    }
    EXPECT_EQ(entriesIn(dir.path()), 4u);  // no temporary file left behind
}

TEST(FileReplacerTest, ASymbolicLinkStaysAndItsTargetGetsTheNewContents)
{
    testsupport::TempDir dir;
    fs::create_directories(dir.path() / "real");
    const fs::path target = dir.path() / "real" / "plan.kvtx";
    writeFileBytes(target, "old");
    ::chmod(target.c_str(), 0600);
    // A relative link, reached through a second link.
    const fs::path link = dir.path() / "plan.kvtx";
    const fs::path second = dir.path() / "again.kvtx";
    fs::create_symlink("real/plan.kvtx", link);
    fs::create_symlink("plan.kvtx", second);

    FileReplacer replacer(second.string());
    EXPECT_EQ(fs::path(replacer.targetPath()), fs::path(target).lexically_normal());
    ASSERT_EQ(FileReplacer::replace(second.string(), {"new"}), FileReplacer::Status::Ok);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(second)));
    EXPECT_EQ(readFileBytes(target), "new");
    EXPECT_EQ(modeOf(target), 0600u);

    // A link to a file that does not exist yet makes the file there.
    const fs::path dangling = dir.path() / "later.kvtx";
    fs::create_symlink("real/later.kvtx", dangling);
    ASSERT_EQ(FileReplacer::replace(dangling.string(), {"first"}), FileReplacer::Status::Ok);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dangling)));
    EXPECT_EQ(readFileBytes(dir.path() / "real" / "later.kvtx"), "first");
}

TEST(FileReplacerTest, AReadOnlyFileIsRefusedAndLeftAlone)
{
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "kept.xlsx";
    writeFileBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    FileReplacer replacer(file.string());
    EXPECT_EQ(replacer.status(), FileReplacer::Status::NotWritable);
    EXPECT_EQ(replacer.createTemp(), -1);
    EXPECT_EQ(FileReplacer::replace(file.string(), {"new"}), FileReplacer::Status::NotWritable);
    EXPECT_EQ(readFileBytes(file), "old");
    EXPECT_EQ(modeOf(file), 0444u);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
    // A folder in the file's place is no file to replace either.
    fs::create_directory(dir.path() / "folder.dxf");
    EXPECT_EQ(FileReplacer::replace((dir.path() / "folder.dxf").string(), {"new"}), FileReplacer::Status::NotWritable);
}

TEST(FileReplacerTest, MissingFoldersAreMadeOnlyWhenAsked)
{
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "a" / "b" / "c.kvtx";
    EXPECT_EQ(FileReplacer::replace(file.string(), {"x"}), FileReplacer::Status::CannotCreate);
    EXPECT_FALSE(fs::exists(dir.path() / "a"));
    EXPECT_EQ(FileReplacer::replace(file.string(), {"x"}, 0644, true), FileReplacer::Status::Ok);
    EXPECT_EQ(readFileBytes(file), "x");
}

TEST(FileReplacerTest, AnUncommittedTemporaryFileIsRemoved)
{
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "s.ini";
    writeFileBytes(file, "old");
    {
        FileReplacer replacer(file.string());
        const int fd = replacer.createTemp();
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_TRUE(fs::exists(replacer.tempPath()));
        EXPECT_EQ(entriesIn(dir.path()), 2u);
    }
    EXPECT_EQ(entriesIn(dir.path()), 1u);
    EXPECT_EQ(readFileBytes(file), "old");
}

// A replacement of a small and of a large old file, committed with the sync and by a writer that
// synced its own descriptor: the target holds the new bytes with the old mode, nothing else is
// left in the folder, and a reader that had the old file open reads it whole to its end.
TEST(FileReplacerTest, EveryCommitReplacesTheWholeFileAndLeavesTheOldOneToItsReaders)
{
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "sheets.dxf";
    struct Case {
        size_t oldSize;
        bool synced;
    };
    const Case cases[] = {{0, false}, {3000, true}, {40u << 20, false}, {40u << 20, true}};
    char fill = 'a';
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.oldSize) + (c.synced ? " bytes, synced by the writer" : " bytes"));
        const std::string before(c.oldSize, fill++);
        writeFileBytes(file, before);
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        const int reader = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(reader, 0);
        const std::string after = "new " + std::to_string(c.oldSize);
        {
            FileReplacer replacer(file.string());
            const int fd = replacer.createTemp();
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, after.data(), after.size()), ssize_t(after.size()));
            if (c.synced)
                ASSERT_EQ(::fsync(fd), 0);
            ASSERT_EQ(::close(fd), 0);
            ASSERT_TRUE(c.synced ? replacer.commitSynced() : replacer.commit());
        }
        EXPECT_EQ(readFileBytes(file), after);
        EXPECT_EQ(modeOf(file), 0640u);
        EXPECT_EQ(entriesIn(dir.path()), 1u);
        std::string old(c.oldSize, '\0');
        size_t got = 0;
        while (got < old.size()) {
            const ssize_t n = ::pread(reader, old.data() + got, old.size() - got, off_t(got));
            if (n <= 0)
                break;
            got += size_t(n);
        }
        ::close(reader);
        EXPECT_EQ(got, before.size());
        EXPECT_TRUE(old == before);
    }
}
