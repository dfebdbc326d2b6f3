#include "foundation/CustomRebarRecordTag.h"

#include <gtest/gtest.h>

#include "foundation/ArchiveWriter.h"
#include "foundation/ColumnKindNames.h"

namespace zel {
namespace {

// A record shaped like a custom bar shape: flag, version, tag, body (one int), closing tag.
std::string record(std::string_view firstTag, std::string_view secondTag, bool withClosingTag)
{
    ArchiveWriter w;
    w.writeInt(int32_t(1));
    w.writeInt(int32_t(492));
    w.writeString(firstTag);
    w.writeInt(int32_t(7));
    if (withClosingTag)
        w.writeString(secondTag);
    return w.bytes();
}

// The tag checks of the reader; the body read raises on a short record.
bool readsAsCustomRebar(const std::string& bytes)
{
    Loader loader(bytes);
    int32_t flag = 0, version = 0, body = 0;
    loader.readIntOrThrow(flag).readIntOrThrow(version);
    if (!readCustomRebarRecordTag(loader))
        return false;
    loader.readIntOrThrow(body);
    return readCustomRebarRecordTag(loader);
}

TEST(CustomRebarRecordTag, RecognisesOnlyTheExactTagTwice)
{
    EXPECT_EQ(CustomRebarRecordTag.size(), 15u);
    struct Case {
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        {record("CustomRebarInfo", "CustomRebarInfo", true), true},
        {record("CustomRebarInfo", "CustomRebarInfX", true), false},  // false, not "Loader error"
        {record("CustomRebarInfo", "", false), false},                // ends after the body
        {record("customrebarinfo", "CustomRebarInfo", true), false},  // letter case counts
        {record("CustomRebarInfo ", "CustomRebarInfo", true), false},  // length counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(readsAsCustomRebar(c.bytes), c.accepted);
}

TEST(ColumnKindNames, TwoKinds)
{
    ASSERT_EQ(ColumnKindNames.size(), 2u);
    EXPECT_EQ(ColumnKindNames[0].asUTF8(), "混凝土柱");
    EXPECT_EQ(ColumnKindNames[1].asUTF8(), "空腔体系柱");
}

}  // namespace
}  // namespace zel
