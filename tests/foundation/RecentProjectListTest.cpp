/*
 * Exercises a list of recently opened projects: how it orders, limits, stores and reloads its
 * entries. The fixture gives the tests a temporary startup folder, emptied settings, a fixed user
 * name and UTC as local time, then puts the process-wide state back. Tests add paths with chosen
 * times and compare both the list in memory and the text stored under the user's settings key. For
 * the reverse direction they plant a hand-built value and call load(). Entries run from newest to
 * oldest in memory and in the stored text alike.
 */
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestRegex.h"
#include "TestSupport.h"
#include "foundation/CurrentUser.h"
#include "foundation/RecentProjectList.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"

using namespace zel;
using testsupport::TempDir;

namespace {

constexpr int64_t kMay6 = 1714979289;  // 2024-05-06 07:08:09 UTC

// Local time is UTC while a test runs, so time texts are known.
class RecentProjectListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied because the pointer from getenv may become invalid once setenv runs.
        // tzset then makes the C library take up the new zone; without it, local time conversions
        // could keep using the old one.
        if (const char* tz = std::getenv("TZ"))
            savedTz_ = tz;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        // Must be read before the next call replaces it, since TearDown puts this value back.
        savedFolder_ = startupFolder;
        setStartupFolderForTesting(dir_.str());
        globalSettings.clear();
        userSettings.clear();
        settingsDirty = false;
        resetAccountRecord();
        // storedValue() looks under this same name, so the two have to change together.
        setCurrentUserName("tester");
    }
    void TearDown() override
    {
        globalSettings.clear();
        userSettings.clear();
        settingsDirty = false;
        resetAccountRecord();
        setStartupFolderForTesting(savedFolder_);
        // An unset TZ and an empty one are different states, hence the optional: with no saved
        // value the variable is removed, not set to "".
        if (savedTz_)
            ::setenv("TZ", savedTz_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    std::string storedValue() const { return getSettingValue("tester", RecentProjectList::kSettingsKey); }

    std::vector<std::string> paths() const
    {
        std::vector<std::string> out;
        for (const auto& e : list_.entries())
            out.push_back(e.fullPath);
        return out;
    }

    // gtest builds a new fixture object for each test, so the folder and the list both start out
    // empty.
    TempDir dir_;
    std::string savedFolder_;
    std::optional<std::string> savedTz_;
    RecentProjectList list_;
};

// One stored item, name=path[]time<>, written without any escaping, so callers can also use it for
// text the list has to parse. The default time is the text for kMay6, which lets it match an add()
// made with that time.
std::string item(const std::string& name, const std::string& path, const std::string& time = "2024-05-06 07:08:09")
{
    return name + "=" + path + "[]" + time + "<>";
}

TEST_F(RecentProjectListTest, FileNameIsTheLastComponent)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // Both slash kinds separate folders whatever the platform, and the later of them wins:
    // "D:\a/b\c.kvtx" gives "c.kvtx". A path ending in a separator has an empty name.
    const Case cases[] = {
        {"D:\\a\\house.kvtx", "house.kvtx"},
        {"/home/u/house.kvtx", "house.kvtx"},
        {"D:\\a/b\\c.kvtx", "c.kvtx"},
        {"D:/a\\b/c.kvtx", "c.kvtx"},
        {"plain.kvtx", "plain.kvtx"},
        {"/dir/", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecentProjectList::fileNameOf(c.path), c.name) << c.path;
}

TEST_F(RecentProjectListTest, TimeTextIsZeroPaddedLocalTime)
{
    EXPECT_EQ(RecentProjectList::makeTimeText(kMay6), "2024-05-06 07:08:09");
    EXPECT_EQ(RecentProjectList::makeTimeText(0), "1970-01-01 00:00:00");
    EXPECT_EQ(RecentProjectList::makeTimeText(1703980799), "2023-12-30 23:59:59");
    // Clock time: only the form can be checked.
    list_.add("/p/now.kvtx");
    EXPECT_TRUE(testsupport::Regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)").matches(list_.timeText()))
        << list_.timeText();
    EXPECT_EQ(list_.entries().front().timeText, list_.timeText());
}

TEST_F(RecentProjectListTest, SameNameInTwoFoldersIsTwoEntries)
{
    list_.add("D:\\a\\house.kvtx", kMay6);
    // The full path identifies an entry, not the file name. The later add goes in front.
    list_.add("E:\\b\\house.kvtx", kMay6 + 1);
    EXPECT_EQ(paths(), (std::vector<std::string>{"E:\\b\\house.kvtx", "D:\\a\\house.kvtx"}));
    EXPECT_EQ(list_.entries()[0].fileName, "house.kvtx");
    EXPECT_EQ(list_.entries()[1].fileName, "house.kvtx");
}

TEST_F(RecentProjectListTest, AddingAListedPathMovesItToTheFrontWithTheNewTime)
{
    list_.add("/p/a.kvtx", kMay6);
    list_.add("/p/b.kvtx", kMay6 + 1);
    list_.add("/p/c.kvtx", kMay6 + 2);
    // Sixty seconds after the first add, so the text moves from 07:08:09 to 07:09:09. The list
    // stays at three entries, and b and c keep their relative order.
    list_.add("/p/a.kvtx", kMay6 + 60);
    EXPECT_EQ(paths(), (std::vector<std::string>{"/p/a.kvtx", "/p/c.kvtx", "/p/b.kvtx"}));
    EXPECT_EQ(list_.entries()[0].timeText, "2024-05-06 07:09:09");
    EXPECT_EQ(list_.entries()[1].timeText, "2024-05-06 07:08:11");
    EXPECT_EQ(list_.timeText(), "2024-05-06 07:09:09");
}

TEST_F(RecentProjectListTest, TwentySixthProjectDropsTheOldest)
{
    // Adds 0 to 25, one second apart. The limit is 25, so number 0 falls off the back and number 1
    // becomes the last.
    for (int i = 0; i < 26; ++i)
        list_.add("/p/" + std::to_string(i) + ".kvtx", kMay6 + i);
    ASSERT_EQ(list_.entries().size(), 25u);
    EXPECT_EQ(list_.entries().front().fullPath, "/p/25.kvtx");
    EXPECT_EQ(list_.entries().back().fullPath, "/p/1.kvtx");
}

TEST_F(RecentProjectListTest, OrdinaryPathsAreStoredInTheOldForm)
{
    list_.add("D:\\工程\\house 1.kvtx", kMay6);
    list_.add("/home/u/b.kvtx", kMay6 + 1);
    EXPECT_EQ(storedValue(), item("b.kvtx", "/home/u/b.kvtx", "2024-05-06 07:08:10") +
                                 item("house 1.kvtx", "D:\\工程\\house 1.kvtx"));
}

TEST_F(RecentProjectListTest, EveryAddAndRemoveReachesTheFile)
{
    list_.add("/p/a.kvtx", kMay6);
    // Reads the settings back from disk, so the following check covers the written file and not
    // just the values in memory.
    readSettingsFile();
    EXPECT_EQ(storedValue(), item("a.kvtx", "/p/a.kvtx"));
    list_.remove("a.kvtx");
    readSettingsFile();
    EXPECT_EQ(storedValue(), "");
}

TEST_F(RecentProjectListTest, LoadKeepsOnlyTheFirstTwentyFiveItems)
{
    list_.add("/p/other.kvtx", kMay6);  // replaced by what load finds
    std::string value;
    // All thirty items carry the same time, so the order checked below is that of the stored text:
    // 0 to 24 stay, 25 to 29 are cut.
    for (int i = 0; i < 30; ++i)
        value += item(std::to_string(i) + ".kvtx", "/p/" + std::to_string(i) + ".kvtx");
    ASSERT_TRUE(setCurrentUserSettingValue(RecentProjectList::kSettingsKey, value));
    list_.load();
    ASSERT_EQ(list_.entries().size(), 25u);
    EXPECT_EQ(list_.entries().front().fullPath, "/p/0.kvtx");
    EXPECT_EQ(list_.entries().back().fullPath, "/p/24.kvtx");
}

TEST_F(RecentProjectListTest, LoadSkipsItemsThatDoNotSplitIntoThree)
{
    // Empty pieces do not count, which is why a missing name leaves two pieces while doubled
    // separators still leave three. The "%x." in the last item is no valid escape and is kept
    // literally.
    const std::string value = item("a.kvtx", "/p/a.kvtx") +       // kept
                              "x=/p/x=y.kvtx[]2024-05-06 07:08:09<>" +  // four pieces
                              "=/p/b.kvtx[]2024-05-06 07:08:09<>" +     // empty name: two pieces
                              "junk<>" +                                // one piece
                              "<>" +                                    // empty item
                              "c.kvtx==/p/c.kvtx[][]2024-05-06 07:08:09<>" +  // doubled separators
                              "p%x.kvtx=/p/p%x.kvtx[]2024-05-06 07:08:09";    // no final separator
    ASSERT_TRUE(setCurrentUserSettingValue(RecentProjectList::kSettingsKey, value));
    list_.load();
    EXPECT_EQ(paths(), (std::vector<std::string>{"/p/a.kvtx", "/p/c.kvtx", "/p/p%x.kvtx"}));
    EXPECT_EQ(list_.entries()[2].fileName, "p%x.kvtx");
}

TEST_F(RecentProjectListTest, LoadFallsBackToTheGlobalValue)
{
    // SetUp cleared the user's settings, so "tester" has no value of its own to take precedence
    // here.
    ASSERT_TRUE(setGlobalSettingValue(RecentProjectList::kSettingsKey, item("g.kvtx", "/g/g.kvtx")));
    list_.load();
    EXPECT_EQ(paths(), std::vector<std::string>{"/g/g.kvtx"});
}

// Separators inside names come back through the settings file unchanged.
TEST_F(RecentProjectListTest, PathsWithSeparatorCharactersRoundTrip)
{
    // Covers whole separators, halves of them next to where a real one follows, blanks at either
    // end, line breaks, and names such as "%3D%25" that look like escapes already and must not be
    // decoded once too often. Keep this list within 25 paths, or the oldest would be dropped
    // before the comparison.
    const std::vector<std::string> odd = {
        "D:\\a=b\\x=1.kvtx",
        "/tmp/[]x/<>y.kvtx",
        "/tmp/[[]]/a[.kvtx",
        "/tmp/<<>>/b<.kvtx",
        "/p/100%/%3D%25.kvtx",
        "/p/ lead.kvtx",
        "/p/\tlead.kvtx",
        "/p/trail .kvtx ",
        "/p/line\r\nbreak.kvtx",
        "/p/=",
        "/p/%",
        "/p/end[",
        "/p/end<",
        "]start/x.kvtx",
        "D:\\项目\\楼=1.kvtx",
    };
    for (size_t i = 0; i < odd.size(); ++i)
        list_.add(odd[i], kMay6 + static_cast<int64_t>(i));
    // A copy is needed because load() replaces the list's entries.
    const std::vector<RecentProjectEntry> before = list_.entries();

    readSettingsFile();
    list_.load();
    ASSERT_EQ(list_.entries().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(list_.entries()[i].fileName, before[i].fileName) << before[i].fullPath;
        EXPECT_EQ(list_.entries()[i].fullPath, before[i].fullPath);
        EXPECT_EQ(list_.entries()[i].timeText, before[i].timeText);
    }
}

TEST_F(RecentProjectListTest, RemoveTakesTheFirstEntryWithThatName)
{
    list_.add("D:\\a\\house.kvtx", kMay6);
    list_.add("/p/other.kvtx", kMay6 + 1);
    list_.add("E:\\b\\house.kvtx", kMay6 + 2);
    // The list is newest first, so the first match is the E: entry, added last; the older D: entry
    // with the same name stays.
    list_.remove("house.kvtx");
    EXPECT_EQ(paths(), (std::vector<std::string>{"/p/other.kvtx", "D:\\a\\house.kvtx"}));
    EXPECT_EQ(storedValue(), list_.storedForm());
}

TEST_F(RecentProjectListTest, RemovingAnUnknownNameStoresTheUnchangedList)
{
    list_.add("/p/a.kvtx", kMay6);
    // Planting a different value shows that remove() writes the list even when nothing matched.
    ASSERT_TRUE(setCurrentUserSettingValue(RecentProjectList::kSettingsKey, "stale"));
    list_.remove("missing.kvtx");
    EXPECT_EQ(paths(), std::vector<std::string>{"/p/a.kvtx"});
    EXPECT_EQ(storedValue(), item("a.kvtx", "/p/a.kvtx"));
}

TEST_F(RecentProjectListTest, PathOutsideTheFileCodePageIsKeptOnlyInMemory)
{
    list_.add("/p/a.kvtx", kMay6);
    // The file name is U+1F600, a character beyond the 16-bit range. The entry joins the list, but
    // the stored value still holds just the first project.
    list_.add("/p/\xF0\x9F\x98\x80.kvtx", kMay6 + 1);
    EXPECT_EQ(list_.entries().size(), 2u);
    EXPECT_EQ(storedValue(), item("a.kvtx", "/p/a.kvtx"));
}

TEST_F(RecentProjectListTest, PathWithoutFileNameIsIgnored)
{
    list_.add("/p/a.kvtx", kMay6);
    // fileNameOf() gives "" for both this path and the empty one. Such an add leaves the entries
    // and also timeText() as they were.
    list_.add("/p/dir/", kMay6 + 1);
    list_.add("", kMay6 + 2);
    EXPECT_EQ(paths(), std::vector<std::string>{"/p/a.kvtx"});
    EXPECT_EQ(list_.timeText(), "2024-05-06 07:08:09");
}

TEST_F(RecentProjectListTest, ClearDoesNotStore)
{
    list_.add("/p/a.kvtx", kMay6);
    list_.clear();
    EXPECT_TRUE(list_.entries().empty());
    // The stored text outlives clear(), so a later load() can still find the project.
    EXPECT_EQ(storedValue(), item("a.kvtx", "/p/a.kvtx"));
}

}  // namespace
