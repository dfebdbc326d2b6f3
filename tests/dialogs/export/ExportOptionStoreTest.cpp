// The stored options' reader and writer on their own: every key of the list fits its windows,
// values are kept only when their type and range fit, and what is kept is written back unchanged.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dialogs/ExportOptionStore.h"

namespace zel {
namespace {

// The key list is checked by itself, parseExportOptions() is fed small JSON texts, and
// writeExportOptions() is compared with exact text and then read back. Values travel between the
// two functions as a map from key to an int, a bool or a string. readLeadingInt() is tested apart
// from them with plain digit text.
TEST(ExportOptionStore, KeysAreUniqueAndPointAtWindows)
{
    std::set<std::string> names;
    for (const ExportOptionKey& key : exportOptionKeys()) {
        // insert() gives second == false for a name already in the set, so a repeated key is
        // reported by name and the loop goes on.
        EXPECT_TRUE(names.insert(key.key).second) << key.key;
        // The dialog tests take windows.front() and windows.back() of a key, which an empty list
        // does not allow, so the test stops here.
        ASSERT_FALSE(key.windows.empty()) << key.key;
        for (const char* window : key.windows)
            EXPECT_NE(window, nullptr) << key.key;
        // The last item of a combobox is count - 1; with a count of 0 that would wrap to a huge
        // index.
        if (key.kind == ExportOptionKind::Combo)
            EXPECT_GT(key.count, 0) << key.key;
    }
}

TEST(ExportOptionStore, ValuesKeptByTypeAndRange)
{
    struct Case {
        const char* json;
        const char* key;
        bool kept;
    };
    // 4294967296 is 2^32: cut to 32 bits it would become 0, a valid index, so the range must be
    // checked before narrowing. Digit texts may have nine characters but not ten, and an empty one
    // is kept.
    const Case cases[] = {
        {R"({"mExportTypeBtn":7})", "mExportTypeBtn", true},
        {R"({"mExportTypeBtn":8})", "mExportTypeBtn", false},
        {R"({"mExportTypeBtn":-1})", "mExportTypeBtn", false},
        {R"({"mExportTypeBtn":2.5})", "mExportTypeBtn", false},
        {R"({"mExportTypeBtn":true})", "mExportTypeBtn", false},
        {R"({"mExportTypeBtn":4294967296})", "mExportTypeBtn", false},
        {R"({"mLayoutByLiftdir":4})", "mLayoutByLiftdir", true},
        {R"({"mLayoutByLiftdir":5})", "mLayoutByLiftdir", false},
        {R"({"mTryRotate180":false})", "mTryRotate180", true},
        {R"({"mTryRotate180":0})", "mTryRotate180", false},
        {R"({"mTryRotate180":null})", "mTryRotate180", false},
        {R"({"mSplitPrecission":"123456789"})", "mSplitPrecission", true},
        {R"({"mSplitPrecission":"1234567890"})", "mSplitPrecission", false},
        {R"({"mSplitPrecission":"-1"})", "mSplitPrecission", false},
        {R"({"mSplitPrecission":""})", "mSplitPrecission", true},
        {R"({"PlateDrawingMergeType":1})", "PlateDrawingMergeType", true},
        {R"({"PlateDrawingMergeType":2})", "PlateDrawingMergeType", false},
        {R"({"unknown":1,"mAutoScale":true})", "mAutoScale", true},
    };
    for (const Case& c : cases) {
        const ExportOptionValues values = parseExportOptions(c.json);
        EXPECT_EQ(values.count(c.key) == 1, c.kept) << c.json;
        EXPECT_EQ(values.count("unknown"), 0u);
    }
    // Text that is cut off, misspelled, nested without end or not an object at the top gives an
    // empty map.
    for (const char* broken : {"", "{", "[]", "3", "\"x\"", "{\"mAutoScale\":tru}", "{\"a\":[[[[[[[[[[[[[[[[[[[[[[[[[["})
        EXPECT_TRUE(parseExportOptions(broken).empty()) << broken;
}

TEST(ExportOptionStore, WrittenCompactlyAndReadBack)
{
    ExportOptionValues values{{"mExportTypeBtn", 6}, {"mAutoScale", true}, {"mExcelProjectNum", std::string("0042")}};
    const std::string text = writeExportOptions(values);
    // Keys come out in alphabetical order, not in the order of the initializer. "0042" stays a
    // string, so its leading zeros survive.
    EXPECT_EQ(text, R"({"mAutoScale":true,"mExcelProjectNum":"0042","mExportTypeBtn":6})");
    EXPECT_EQ(parseExportOptions(text), values);
    // A value that does not fit is not written.
    values["mExportTypeBtn"] = 9;
    // 9 lies above 7, the highest index this key accepts.
    EXPECT_EQ(writeExportOptions(values).find("mExportTypeBtn"), std::string::npos);
}

TEST(ExportOptionStore, LeadingDigits)
{
    // Reading stops at the first character that is no digit, and no digits at all count as 0. The
    // long run of zeros shows that overflow is judged by value, not by length.
    const std::tuple<const char*, bool, int> cases[] = {{"", true, 0},          {"12ab", true, 12},
                                                        {"x12", true, 0},       {"2147483647", true, 2147483647},
                                                        {"2147483648", false, 0}, {"000000000000000000007", true, 7}};
    for (const auto& [text, ok, value] : cases) {
        // No case expects -99, so a successful call that leaves out untouched is noticed. After a
        // failed call out is not looked at.
        int out = -99;
        EXPECT_EQ(readLeadingInt(text, out), ok) << text;
        if (ok)
            EXPECT_EQ(out, value) << text;
    }
}

}  // namespace
}  // namespace zel
