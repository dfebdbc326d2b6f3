// A layout file whose contents row count is 0 (or negative) keeps the count held before the read,
// since the contents table divides its height by it.
#include <gtest/gtest.h>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"

using namespace zel;

namespace {

TEST(ContentsRowCountRead, CountsBelowOneKeepTheHeldCount)
{
    ::testsupport::RecordingConsole console;
    ::testsupport::TempDir dir;
    struct Case {
        int32_t stored;
        int32_t expected;
    };
    const Case cases[] = {{0, 21}, {-4, 21}, {1, 1}, {30, 30}};
    for (const Case& c : cases) {
        const std::string path = (dir.path() / ("rows" + std::to_string(c.stored) + ".layout")).string();
        {
            LayoutManager writer;
            writer.contentsRowCount = c.stored;
            writer.contents = std::make_shared<LayoutSet_Contents>();
            writer.contents->rowCount = c.stored;
            ASSERT_TRUE(writer.saveFile(path));
        }
        LayoutManager reader;
        reader.contents = std::make_shared<LayoutSet_Contents>();
        ASSERT_TRUE(reader.loadFile(path, true, true)) << c.stored;
        EXPECT_EQ(reader.contentsRowCount, c.expected) << c.stored;
        ASSERT_TRUE(reader.contents);
        EXPECT_EQ(reader.contents->rowCount, c.expected) << c.stored;
    }
}

}  // namespace
