/*
 * Exercises the account record that the whole process shares: user name, password, platform
 * account, company number and company list. Setters change the record, getters and writeUserHeader
 * read it back, and the fixture resets it around every test. Header tests compare exact bytes,
 * company tests follow how account number, stored list and selection together decide
 * accountCompanyIndex, and the last test reads the name while another thread writes it.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"

using namespace zel;
using testsupport::hexBytes;
using testsupport::toHex;

namespace {

class CurrentUserTest : public ::testing::Test {
protected:
    // Reset before as well as after, so neither this test nor a later one sees foreign values.
    void SetUp() override { resetAccountRecord(); }
    void TearDown() override { resetAccountRecord(); }
};

// The header bytes without the stream's leading format flag.
std::string headerBytes()
{
    ArchiveWriter writer;
    writeUserHeader(writer);
    return writer.bytes().substr(1);
}

TEST_F(CurrentUserTest, NameIsStoredWithAsciiLettersLowered)
{
    struct Case {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {
        {"Site_A", "site_a"},
        {"ZHANG san 42", "zhang san 42"},
        {"张三Wang", "张三wang"},
        {"ÄÖÜ", "ÄÖÜ"},  // non-ASCII letters stay as they are
        {"", ""},
    };
    for (const Case& c : cases) {
        setCurrentUserName(c.given);
        EXPECT_EQ(currentUserName(), c.stored) << c.given;
    }
}

TEST_F(CurrentUserTest, RecordStartsEmpty)
{
    EXPECT_EQ(currentUserName(), "");
    EXPECT_EQ(accountPassword(), "");
    EXPECT_EQ(platformAccount(), "");
    EXPECT_EQ(accountCompanyNumber(), 0);
    EXPECT_EQ(accountCompanyIndex(), 0);
}

TEST_F(CurrentUserTest, HeaderBeforeSignInHasEmptyName)
{
    // Name and password are written as a length byte and their bytes. Here both are a bare 00; in
    // the next test the name turns into 02 61 62.
    EXPECT_EQ(toHex(headerBytes()), "AF 0F 00 00 00 A8 28 00");
}

TEST_F(CurrentUserTest, HeaderOfUserAbWithEmptyPassword)
{
    setCurrentUserName("AB");
    EXPECT_EQ(toHex(headerBytes()), "AF 0F 02 61 62 00 00 A8 28 00");
}

TEST_F(CurrentUserTest, HeaderCarriesPasswordBytes)
{
    setCurrentUserName("ab");
    setAccountPassword("Pw1");
    ArchiveWriter writer;
    writeUserHeader(writer);
    EXPECT_EQ(writer.bytes(), hexBytes("00 AF 0F 02 61 62 03 50 77 31 00 A8 28 00"));
}

TEST_F(CurrentUserTest, PlatformAccountRoundTrips)
{
    setPlatformAccount("工厂-7");
    EXPECT_EQ(platformAccount(), "工厂-7");
}

TEST_F(CurrentUserTest, MultiCompanyAccountFollowsSelection)
{
    setAccountCompanyNumber(888);
    EXPECT_EQ(accountCompanyIndex(), 0);  // no list yet

    CompanyList list;
    // With the default entry put in front, the stored list has three entries, numbered 0, 31 and
    // 47. Selection 1 thus gives 31, and selection 3 is already past the end.
    list.entries = {{31, "甲"}, {47, "乙"}};
    setCompanyList(list);

    struct Case {
        int32_t selected;
        int32_t expected;
    };
    const Case cases[] = {
        {-1, 0},   // none selected
        {-7, 0},
        {0, 0},    // the inserted (0, "默认")
        {1, 31},   // first company of the list that was set
        {2, 47},
        {3, 0},    // one past the end
        {100, 0},
    };
    for (const Case& c : cases) {
        setSelectedCompanyIndex(c.selected);
        EXPECT_EQ(accountCompanyIndex(), c.expected) << c.selected;
    }
}

TEST_F(CurrentUserTest, SingleCompanyAccountIgnoresList)
{
    // With this account number the result is the number itself, even for selections that would
    // pick 0 or 31 from the list.
    setAccountCompanyNumber(10);
    CompanyList list;
    list.entries = {{31, "甲"}};
    setCompanyList(list);
    for (int32_t selected : {-1, 0, 1, 5}) {
        setSelectedCompanyIndex(selected);
        EXPECT_EQ(accountCompanyIndex(), 10);
    }
}

TEST_F(CurrentUserTest, SetCompanyListReturnsPreviousAndPutsDefaultFirst)
{
    CompanyList first;
    first.entries = {{5, "一"}};
    first.selectedIndex = 1;
    const CompanyList none = setCompanyList(first);
    EXPECT_TRUE(none.entries.empty());

    CompanyList second;
    second.entries = {{6, "二"}};
    const CompanyList previous = setCompanyList(second);
    // The returned list is the stored form: one entry was set, two come back, and selectedIndex is
    // not shifted by the inserted one.
    ASSERT_EQ(previous.entries.size(), 2u);
    EXPECT_EQ(previous.entries[0].number, 0);
    EXPECT_EQ(previous.entries[0].name, "默认");
    EXPECT_EQ(previous.entries[1].number, 5);
    EXPECT_EQ(previous.entries[1].name, "一");
    EXPECT_EQ(previous.selectedIndex, 1);
}

// Readers and writers from several threads: under the sanitizer build this shows torn reads.
TEST_F(CurrentUserTest, ConcurrentReadsSeeWholeValues)
{
    // Two values of equal length, each of one repeated letter, make a mixed read visible. An empty
    // name is allowed below, as a reader may run before the first write.
    const std::string a(64, 'a');
    const std::string b(64, 'b');
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            setCurrentUserName(i % 2 ? a : b);
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                const std::string name = currentUserName();
                EXPECT_TRUE(name.empty() || name == a || name == b);
            }
        });
    // The threads use a and b by reference, so they must be joined before both go out of scope.
    writer.join();
    for (std::thread& r : readers)
        r.join();
}

}  // namespace
