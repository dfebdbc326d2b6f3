#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "os/CodePage.h"

using namespace zel;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFolder_ = startupFolder;
        setStartupFolderForTesting(dir_.str());
        globalSettings.clear();
        userSettings.clear();
        settingsDirty = false;
        resetAccountRecord();
    }
    void TearDown() override
    {
        globalSettings.clear();
        userSettings.clear();
        settingsDirty = false;
        resetAccountRecord();
        setStartupFolderForTesting(savedFolder_);
    }

    std::filesystem::path file() const { return dir_.path() / "config.info"; }

    // The file as another program reads it.
    std::string decodedByIconv() const
    {
        std::string out;
        EXPECT_EQ(testsupport::runProgram({"iconv", "-f", "CP936", "-t", "UTF-8", file().string()}, &out), 0);
        return out;
    }

    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
            names.push_back(e.path().filename().string());
        return names;
    }

    TempDir dir_;
    std::string savedFolder_;
};

std::string cp936(const std::string& utf8)
{
    auto bytes = os::utf8ToCp936(utf8);
    EXPECT_TRUE(bytes.has_value()) << utf8;
    return bytes.value_or(std::string());
}

std::optional<std::string> lookUp(const std::string& section, const std::string& key)
{
    const SettingsMap* map = nullptr;
    if (section == "CommonSeting") {
        map = &globalSettings;
    } else {
        auto it = userSettings.find(section);
        if (it == userSettings.end())
            return std::nullopt;
        map = &it->second;
    }
    auto it = map->find(key);
    if (it == map->end())
        return std::nullopt;
    return it->second;
}

struct ReadCase {
    const char* name;
    std::string fileBytes;
    const char* section;  // "CommonSeting" for the global section
    const char* key;
    std::optional<std::string> value;  // nullopt: the key must be absent
};

TEST_F(SettingsTest, ReadsLinesAsTheFileLaysThemOut)
{
    const std::vector<ReadCase> cases = {
        {"last of two wins", "[CommonSeting]\r\nk 1\r\nk 2\r\n", "CommonSeting", "k", "2"},
        {"value keeps inner and trailing blanks", "[u]\r\nkey  x y \r\n", "u", "key", "x y "},
        {"tab separates", "[u]\r\nkey\t\tv\r\n", "u", "key", "v"},
        {"key alone is ignored", "[u]\r\nonly\r\nother 1\r\n", "u", "only", std::nullopt},
        {"indented hash is a key", "[u]\r\n   # word\r\n", "u", "#", "word"},
        {"hash comment", "[u]\r\n#k 1\r\n", "u", "#k", std::nullopt},
        {"slash comment", "[u]\r\n//k 1\r\n", "u", "//k", std::nullopt},
        {"single slash is a key", "[u]\r\n/k 1\r\n", "u", "/k", "1"},
        {"rest of section line ignored", "[u] tail k 9\r\nk 1\r\n", "u", "k", "1"},
        {"section name ends at first bracket", "[a]b]\r\nk 1\r\n", "a", "k", "1"},
        {"empty lines and stray line ends skipped", "[CommonSeting]\r\n\r\n\n\r\r\n\na 1\r\n", "CommonSeting", "a", "1"},
        {"no final line end", "[CommonSeting]\r\na 1", "CommonSeting", "a", "1"},
        {"keys before any section", "a 1\r\n[u]\r\nb 2\r\n", "", "a", "1"},
        {"LF-only file is one line: first key", "a 1\nb 2\n", "", "a", "1"},
        {"LF-only file is one line: later key lost", "a 1\nb 2\n", "", "b", std::nullopt},
        {"LF-only file is one line: section only", "[CommonSeting]\na 1\n", "CommonSeting", "a", std::nullopt},
        {"section repeated merges", "[u]\r\na 1\r\n[v]\r\nb 2\r\n[u]\r\na 3\r\n", "u", "a", "3"},
        {"open bracket without close is a key", "[u v\r\n", "", "[u", "v"},
        {"code page 936 text", cp936("[张三]\r\n路径 D:\\项目 一\r\n"), "张三", "路径", "D:\\项目 一"},
        // E4 B8 AD before CR is no code page 936 text; the line is taken as UTF-8.
        {"UTF-8 line taken as it is", "[u]\r\nk \xE4\xB8\xAD\r\n", "u", "k", "中"},
        {"undecodable line skipped", "[u]\r\nk \xFF\xFE\xFF\r\nj 1\r\n", "u", "k", std::nullopt},
        {"undecodable line does not stop reading", "[u]\r\nk \xFF\xFE\xFF\r\nj 1\r\n", "u", "j", "1"},
        {"keys after an undecodable section line dropped", "[u]\r\na 1\r\n[\xFF]\r\nb 2\r\n[v]\r\nc 3\r\n", "u", "b",
         std::nullopt},
        {"reading resumes at the next section", "[u]\r\na 1\r\n[\xFF]\r\nb 2\r\n[v]\r\nc 3\r\n", "v", "c", "3"},
    };
    ASSERT_FALSE(os::cp936ToUtf8("k \xE4\xB8\xAD").has_value());
    for (const ReadCase& c : cases) {
        writeFileBytes(file(), c.fileBytes);
        readSettingsFile();
        EXPECT_EQ(lookUp(c.section, c.key), c.value) << c.name;
    }
}

TEST_F(SettingsTest, MissingFileEmptiesTheMaps)
{
    globalSettings["a"] = "1";
    userSettings["u"]["b"] = "2";
    readSettingsFile();
    EXPECT_TRUE(globalSettings.empty());
    EXPECT_TRUE(userSettings.empty());
}

TEST_F(SettingsTest, UserValueWinsOverGlobalValue)
{
    writeFileBytes(file(), "[CommonSeting]\r\nshared g\r\nonlyGlobal 1\r\n[u]\r\nshared mine\r\n");
    readSettingsFile();
    EXPECT_EQ(getSettingValue("u", "onlyGlobal"), "1");
    EXPECT_EQ(getSettingValue("u", "shared"), "mine");
    EXPECT_EQ(getSettingValue("other", "shared"), "g");
    EXPECT_EQ(getSettingValue("u", "absent"), "");
    EXPECT_EQ(getGlobalSettingValue("shared"), "g");
}

TEST_F(SettingsTest, ValueEqualToGlobalChangesNothing)
{
    ASSERT_TRUE(setGlobalSettingValue("k", "v"));
    settingsDirty = false;
    EXPECT_TRUE(setSettingValue("u", "k", "v"));
    EXPECT_FALSE(settingsDirty);
    EXPECT_EQ(userSettings.count("u"), 0u);
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SettingsTest, GlobalValueWaitsForExplicitWrite)
{
    EXPECT_TRUE(setGlobalSettingValue("CaputreMask", "7"));
    EXPECT_TRUE(settingsDirty);
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(writeSettingsFile());
    EXPECT_TRUE(std::filesystem::exists(file()));
}

TEST_F(SettingsTest, CleanStateWritesNothing)
{
    EXPECT_TRUE(writeSettingsFile());
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SettingsTest, UserValueIsWrittenAtOnceInCodePage936WithCrLf)
{
    ASSERT_TRUE(setGlobalSettingValue("CaputreMask", "7"));
    // Nobody signed in: kept before every section line.
    userSettings[""]["unsigned"] = "1";
    setCurrentUserName("Site_A");
    ASSERT_TRUE(setCurrentUserSettingValue("WINPOS_X", "10 20"));
    ASSERT_TRUE(setCurrentUserSettingValue("PathProject", "D:\\项目 A"));

    const std::string expected =
        "#  设置参数从上至下读取，相同参数以最后一次出现为准\r\n"
        "#  全局设置如与用户设置冲突，以用户设置为准\r\n"
        "\r\n"
        "unsigned 1\r\n"
        "\r\n"
        "#  全局设置\r\n"
        "\r\n"
        "[CommonSeting]\r\n"
        "CaputreMask 7\r\n"
        "\r\n"
        "#  用户设置\r\n"
        "\r\n"
        "[site_a]\r\n"
        "PathProject D:\\项目 A\r\n"
        "WINPOS_X 10 20\r\n";
    EXPECT_EQ(decodedByIconv(), expected);
    EXPECT_NE(readFileBytes(file()), expected);  // the Chinese text really is code page 936

    struct stat st{};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"config.info"});
}

TEST_F(SettingsTest, WriteThenReadGivesTheSameMaps)
{
    ASSERT_TRUE(setGlobalSettingValue("UseLowSaderForRb", "1"));
    ASSERT_TRUE(setGlobalSettingValue("ExportPara", "a\tb  c "));
    ASSERT_TRUE(setSettingValue("张三", "PathProject", "D:\\工程\\楼 1"));
    ASSERT_TRUE(setSettingValue("张三", "MultiClickTime", "0.300"));
    ASSERT_TRUE(setSettingValue("li", "RecentProjectListName", "a.kvtx=/x/a.kvtx[]2024-05-06 07:08:09<>"));
    ASSERT_TRUE(setSettingValue("", "unnamed", "1"));
    ASSERT_TRUE(writeSettingsFile());

    const SettingsMap globalBefore = globalSettings;
    // Also the unnamed section of a program nobody signed in to.
    const auto usersBefore = userSettings;
    ASSERT_EQ(usersBefore.count(""), 1u);

    readSettingsFile();
    EXPECT_EQ(globalSettings, globalBefore);
    EXPECT_EQ(userSettings, usersBefore);
}

TEST_F(SettingsTest, RefusesWhatTheFileCouldNotGiveBack)
{
    struct Case {
        const char* user;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"u", "k", "line\nbreak"},
        {"u", "k", "line\rbreak"},
        {"u", "k\n", "v"},
        {"u", "", "v"},
        {"u", "two words", "v"},
        {"u", "tab\tkey", "v"},
        {"u", "#hash", "v"},
        {"u", "//slashes", "v"},
        {"u", "[bracket", "v"},
        {"u", "k", "\xF0\x9F\x98\x80"},  // emoji: not in code page 936
        {"u", "k", "\xFF"},              // not UTF-8
        {"u", "\xE2\x82", "v"},
        {"a]b", "k", "v"},
        {"a[b", "k", "v"},
        {"a\nb", "k", "v"},
        {"CommonSeting", "k", "v"},
        {"\xF0\x9F\x98\x80", "k", "v"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(setSettingValue(c.user, c.key, c.value)) << c.user << "|" << c.key << "|" << c.value;
        if (std::string(c.user) == "u") {
            EXPECT_FALSE(setGlobalSettingValue(c.key, c.value)) << c.key << "|" << c.value;
        }
    }
    EXPECT_TRUE(globalSettings.empty());
    EXPECT_TRUE(userSettings.empty());
    EXPECT_FALSE(settingsDirty);
    EXPECT_FALSE(std::filesystem::exists(file()));

    // Blanks inside values and a single slash at a key's start are fine.
    EXPECT_TRUE(setSettingValue("u", "/k", "a b"));
    EXPECT_TRUE(setSettingValue("commonseting", "k", "v"));
}

TEST_F(SettingsTest, UnwritableFolderKeepsValueAndDirtyFlag)
{
    writeFileBytes(dir_.path() / "plain", "x");
    setStartupFolderForTesting((dir_.path() / "plain" / "sub").string());
    EXPECT_TRUE(setSettingValue("u", "k", "v"));
    EXPECT_EQ(getSettingValue("u", "k"), "v");
    EXPECT_TRUE(settingsDirty);
    EXPECT_FALSE(writeSettingsFile());

    // The next write into a usable folder carries the value.
    setStartupFolderForTesting(dir_.str());
    EXPECT_TRUE(writeSettingsFile());
    readSettingsFile();
    EXPECT_EQ(getSettingValue("u", "k"), "v");
}

// The disk fills up halfway through the new file: the old file must stay whole.
TEST_F(SettingsTest, FailedWriteLeavesTheOldFile)
{
    ASSERT_TRUE(setSettingValue("u", "k", "old"));
    const std::string oldBytes = readFileBytes(file());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const bool stored = setSettingValue("u", "k", std::string(8000, 'n'));
    const bool written = writeSettingsFile();

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_TRUE(stored);
    EXPECT_FALSE(written);
    EXPECT_TRUE(settingsDirty);
    EXPECT_EQ(readFileBytes(file()), oldBytes);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"config.info"});  // no temporary file left

    EXPECT_TRUE(writeSettingsFile());
    readSettingsFile();
    EXPECT_EQ(getSettingValue("u", "k"), std::string(8000, 'n'));
}

TEST_F(SettingsTest, ALinkedSettingsFileStaysLinkedAndPrivateAndAReadOnlyOneIsKept)
{
    // The settings file is a link into a shared folder of the user's.
    const std::filesystem::path shared = dir_.path() / "shared";
    std::filesystem::create_directory(shared);
    writeFileBytes(shared / "config.info", "");
    ::chmod((shared / "config.info").c_str(), 0640);
    std::filesystem::create_symlink(shared / "config.info", file());
    ASSERT_TRUE(setSettingValue("u", "k", "linked"));
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(file())));
    readSettingsFile();
    EXPECT_EQ(getSettingValue("u", "k"), "linked");
    struct stat st {};
    ASSERT_EQ(::stat((shared / "config.info").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // secrets stay the owner's

    // A settings file made read-only is not replaced.
    std::filesystem::remove(file());
    writeFileBytes(file(), "");
    ::chmod(file().c_str(), 0444);
    EXPECT_TRUE(setSettingValue("u", "k", "new"));
    EXPECT_FALSE(writeSettingsFile());
    EXPECT_TRUE(settingsDirty);
    EXPECT_EQ(readFileBytes(file()), "");
    EXPECT_EQ(folderEntries().size(), 2u);  // the file and the shared folder, no temporary file
}

TEST_F(SettingsTest, EntriesPutInDirectlyThatCannotBeEncodedAreLeftOut)
{
    userSettings["u"]["good"] = "1";
    userSettings["u"]["bad"] = "\xF0\x9F\x98\x80";
    settingsDirty = true;
    ASSERT_TRUE(writeSettingsFile());
    EXPECT_NE(decodedByIconv().find("good 1\r\n"), std::string::npos);
    readSettingsFile();
    EXPECT_EQ(getSettingValue("u", "good"), "1");
    EXPECT_EQ(getSettingValue("u", "bad"), "");
}

}  // namespace
