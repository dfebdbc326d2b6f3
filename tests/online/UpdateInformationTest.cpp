// The update information block, the seen marks of "UpdateMsg" and the texts and buttons of the
// update information dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Loader.h"
#include "foundation/Settings.h"
#include "online/UpdateInformation.h"

namespace zel {
namespace {

UpdateRecord record(int32_t version, int64_t time, int32_t kind, std::string title = "t", std::string text = "x")
{
    return {version, time, kind, std::move(title), std::move(text)};
}

std::string block(const std::vector<UpdateRecord>& records)
{
    ArchiveWriter w;
    w.writeVarint(int64_t(records.size()));
    for (const UpdateRecord& r : records) {
        w.writeInt(r.version);
        w.writeVarint(r.time);
        w.writeInt(r.kind);
        w.writeString(r.title);
        w.writeString(r.text);
    }
    return w.takeBytes();
}

UpdateInformation parsed(const std::vector<UpdateRecord>& records, int64_t seenNewest = 0)
{
    UpdateInformation info;
    Loader l(block(records));
    EXPECT_TRUE(parseUpdateInformation(l, info, seenNewest));
    return info;
}

TEST(UpdateInformation, ACompleteBlockSplitsSortsAndChoosesTheView)
{
    const UpdateInformation info = parsed({record(2610, 300, 3), record(7, 500, 1), record(2600, 100, 2),
                                           record(5, 200, 0), record(9, 400, 4)},
                                          2610);
    ASSERT_EQ(info.releases.size(), 2u);
    EXPECT_EQ(info.releases[0].version, 2600);
    EXPECT_EQ(info.releases[1].version, 2610);
    ASSERT_EQ(info.notices.size(), 3u);
    EXPECT_EQ(info.notices[0].version, 5);
    EXPECT_EQ(info.notices[2].version, 7);
    // The newest notice is newer than the newest release and the release was seen: notice view.
    EXPECT_FALSE(info.releaseView);
    EXPECT_FALSE(parsed({record(2610, 300, 3), record(7, 500, 1)}, 2610).releaseView);
    // Not yet seen, or no notices, or an older notice: release view.
    EXPECT_TRUE(parsed({record(2610, 300, 3), record(7, 500, 1)}, 2600).releaseView);
    EXPECT_TRUE(parsed({record(2610, 300, 3)}, 9999).releaseView);
    EXPECT_TRUE(parsed({record(2610, 300, 3), record(7, 100, 1)}, 9999).releaseView);
    EXPECT_FALSE(parsed({record(7, 100, 1)}).releaseView);
}

TEST(UpdateInformation, ADamagedBlockLeavesTheListsAsTheyWere)
{
    UpdateInformation info = parsed({record(2610, 300, 3), record(7, 500, 1)}, 2610);
    const std::string whole = block({record(2700, 900, 2), record(8, 800, 0), record(9, 950, 1)});
    // Every cut of the block and a count far beyond the bytes.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        Loader l(whole.substr(0, cut));
        EXPECT_FALSE(parseUpdateInformation(l, info, 0)) << cut;
        ASSERT_EQ(info.releases.size(), 1u);
        EXPECT_EQ(info.releases[0].version, 2610);
        EXPECT_FALSE(info.releaseView);
    }
    ArchiveWriter huge;
    huge.writeVarint(int64_t(1) << 40);
    Loader l(huge.takeBytes());
    EXPECT_FALSE(parseUpdateInformation(l, info, 0));
    EXPECT_EQ(info.notices.size(), 1u);
}

class UpdateMarksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentUserName("marks-user");
        userSettings["marks-user"].erase("UpdateMsg");
        globalSettings.erase("UpdateMsg");
    }
};

TEST_F(UpdateMarksTest, NewerEntriesOpenTheDialogOnceAndRecordTheMarks)
{
    EXPECT_EQ(parseUpdateMarks(""), (UpdateMarks{}));
    EXPECT_EQ(parseUpdateMarks("2600|2600"), (UpdateMarks{2600, 2600, 0, 0}));
    EXPECT_EQ(parseUpdateMarks("2600|x|5|7"), (UpdateMarks{2600, 0, 5, 7}));
    const UpdateInformation info = parsed({record(2600, 100, 2), record(2600, 110, 3), record(5, 120, 0),
                                           record(7, 130, 1), record(3, 140, 4)});
    EXPECT_EQ(currentUpdateMarks(info), (UpdateMarks{2600, 2600, 5, 7}));
    struct Case {
        const char* stored;
        bool opens;
    } cases[] = {
        {"", true}, {"2600|2600|5|7", false}, {"2600|2600|5|6", true}, {"2600|2500|5|7", true},
        {"2599|2600|5|7", true}, {"2600|2600|4|7", true}, {"9999|9999|9|9", false},
    };
    for (const Case& c : cases) {
        setCurrentUserSettingValue("UpdateMsg", c.stored);
        EXPECT_EQ(checkUpdateNotice(info), c.opens) << c.stored;
        const std::string now = getSettingValue("marks-user", "UpdateMsg");
        EXPECT_EQ(now, c.opens ? std::string("2600|2600|5|7") : std::string(c.stored)) << c.stored;
    }
}

TEST(UpdateInformation, ButtonsFollowTheNewestAndStableReleases)
{
    struct Case {
        std::vector<UpdateRecord> records;
        bool newestOn;
        const char* newest;
        bool stableOn;
        const char* stable;
        bool downgrade;
    } cases[] = {
        {{}, false, "已包含最新版( 0.00 )", false, "已包含最新稳定版( 0.00 )", true},
        {{record(2615, 10, 3)}, true, "升级到最新版( 2.62 )", false, "已包含最新稳定版( 0.00 )", true},
        {{record(2600, 10, 2)}, false, "已包含最新版( 2.60 )", false, "已经是最新稳定版( 2.60 )", false},
        {{record(2100, 10, 2), record(2700, 20, 3)}, true, "升级到最新版( 2.70 )", true, "降级到稳定版( 2.10 )", true},
        {{record(2700, 10, 2)}, true, "升级到最新版( 2.70 )", true, "升级到稳定版( 2.70 )", false},
        {{record(2039, 10, 2)}, false, "已包含最新版( 2.04 )", false, "已包含最新稳定版( 2.04 )", true},
    };
    for (const Case& c : cases) {
        const UpdateButtons b = updateButtons(parsed(c.records));
        EXPECT_EQ(b.newestEnabled, c.newestOn) << c.newest;
        EXPECT_EQ(b.newestText, c.newest);
        EXPECT_EQ(b.stableEnabled, c.stableOn) << c.stable;
        EXPECT_EQ(b.stableText, c.stable);
        EXPECT_EQ(b.downgrade, c.downgrade) << c.stable;
    }
}

TEST(UpdateInformation, TextsMarkReleasesAndEscapeServerMarkup)
{
    const UpdateInformation info =
        parsed({record(2500, 100, 2, "a", "old"), record(2700, 200, 3, "b", "new [colour='FFFFFFFF']x")});
    const std::string list = releaseListText(info);
    // Newest first; newer than the running program in black, older in grey, stable marked.
    const size_t newer = list.find("2.70"), older = list.find("2.50");
    ASSERT_NE(newer, std::string::npos);
    ASSERT_NE(older, std::string::npos);
    EXPECT_LT(newer, older);
    EXPECT_EQ(list.find("[colour='FF000000']------- [colour='FFFF0000']2.70[colour='FF000000'] ---- "), 0u);
    EXPECT_NE(list.find("[colour='FF808080']------- [colour='FFFF0000']2.50[colour='FF808080'] (稳定版) ---- "),
              std::string::npos);
    EXPECT_NE(list.find(" " + std::string(44, '-') + "\n"), std::string::npos);
    // The server's own tag is shown as text, not taken as a colour.
    EXPECT_NE(list.find("new \\[colour='FFFFFFFF']x\n"), std::string::npos);

    UpdateRecord notice = record(3, 100, 0, "", "see [url=https://example.org/a,0] and [b]");
    EXPECT_EQ(noticeHeading(notice), "UnNamed Title");
    notice.title = "[t]";
    EXPECT_EQ(noticeHeading(notice), "\\[t]");
    const std::string body = noticeBody(notice);
    EXPECT_EQ(body.rfind("[colour='FF000000']see [url=https://example.org/a,0] and \\[b]\n\n" + std::string(72, ' '), 0),
              0u);
    EXPECT_EQ(body.substr(body.size() - 10), updateDateText(100));
    EXPECT_EQ(versionText(2615), "2.62");
    EXPECT_EQ(versionText(2600), "2.60");
}

}  // namespace
}  // namespace zel
