#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Console.h"

using namespace zel;

namespace {

// The objects section as the project writer frames it, with a trailing value behind it.
std::string section(const std::string& bodyBytes)
{
    ArchiveWriter writer;
    writer.writeString("[ObjectManager::start]");
    std::string bytes = writer.bytes() + bodyBytes;
    ArchiveWriter tail;
    tail.writeString("[ObjectManager::end]");
    tail.writeInt(516);
    return bytes + tail.bytes().substr(1);  // without the second stream's format flag
}

}  // namespace

TEST(ObjectManagerProject, EmptyModelWritesNothing)
{
    ObjectManager manager;
    ArchiveWriter writer;
    manager.saveProject(writer, 0);
    manager.saveProject(writer, 1);
    EXPECT_EQ(writer.size(), 1u);  // only the stream's format flag
}

TEST(ObjectManagerProject, ReadLeavesTheReaderBeforeTheEndTag)
{
    ObjectManager manager;
    GUI_Console console;
    struct Case {
        std::string body;
        int result;
    };
    // An empty section, and one holding objects that cannot be read yet (with the end tag's text
    // inside it, though not as a string of its own).
    for (const Case& c : {Case{std::string(), 1}, Case{std::string("\x05[ObjectManager::end]xx"), 0}}) {
        console.clear();
        Loader loader(section(c.body));
        ASSERT_TRUE(loader.readTag("[ObjectManager::start]"));
        EXPECT_EQ(manager.readProject(loader, 516, 0), c.result);
        EXPECT_TRUE(loader.readTag("[ObjectManager::end]"));
        int32_t next = 0;
        loader.readIntOrThrow(next);
        EXPECT_EQ(next, 516);
        if (c.result == 1) {
            EXPECT_TRUE(console.entries().empty());
        } else {
            ASSERT_EQ(console.entries().size(), 1u);
            EXPECT_EQ(console.entries()[0].text, "读取工程文件失败!");
            EXPECT_EQ(console.entries()[0].level, kConsoleError);
        }
    }
}

TEST(ObjectManagerProject, MissingEndTagIsReportedAndGivesZero)
{
    ObjectManager manager;
    GUI_Console console;
    ArchiveWriter writer;
    writer.writeString("[ObjectManager::start]");
    writer.writeInt(3);
    Loader loader(writer.bytes());
    ASSERT_TRUE(loader.readTag("[ObjectManager::start]"));
    const uint64_t before = loader.position();
    EXPECT_EQ(manager.readProject(loader, 516, 1), 0);
    EXPECT_EQ(loader.position(), before);
    ASSERT_EQ(console.entries().size(), 1u);
    EXPECT_EQ(console.entries()[0].text, "读取工程文件失败!");
    EXPECT_EQ(console.entries()[0].level, kConsoleError);
    EXPECT_EQ(console.entries()[0].colour, "FF000000");
}
