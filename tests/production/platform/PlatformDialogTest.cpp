// The production platform dialog without a display (CEGUI on its null renderer): its two views,
// the masked password box, and binding, search and upload clicked through against the loopback
// session and platform stubs.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <memory>

#include "../../slab/pipeline/PipelineFixtures.h"
#include "GuiTestFixture.h"
#include "StubProcess.h"
#include "TestSupport.h"
#include "dialogs/GUI_ExportNUBRA.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "model/ObjectManager.h"
#include "online/HttpJsonClient.h"
#include "online/session.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

using onlinetest::StubProcess;

const std::string kExchangePass = "Shared-pass-phrase-of-33-chars!!x";
const std::string kPassword = "Secret-Pw-7731";

std::string replyHex(const std::string& text)
{
    ArchiveWriter w;
    w.writeBool(true);
    w.writeString(text);
    return onlinetest::plainHex(w.bytes());
}

class PlatformDialog : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        globalSettings["SessionPassPhrase"] = kExchangePass;
        setCurrentUserName("tester");
        setAccountPassword(kPassword);
        sessionLimits().readMs = 1500;
        sessionLimits().connectMs = 1500;
        httpLimits().connectTimeoutSeconds = 3;
        objects = std::make_unique<ObjectManager>();
        dialog = std::make_unique<GUI_ExportNUBRA>();
        ASSERT_NE(dialog->rootWindow(), nullptr);
        mRoot->addChild(dialog->rootWindow());
    }
    void TearDown() override
    {
        dialog.reset();
        objects.reset();
        sessionLimits() = SessionLimits{};
        httpLimits() = HttpLimits{};
        globalSettings.erase("SessionPassPhrase");
        globalSettings.erase(kPlatformAddressKey);
        resetAccountRecord();
        GuiTestFixture::TearDown();
    }

    // A session stub serving that many exchanges with the given reply bodies.
    void startSession(std::vector<std::string> args, int connections)
    {
        args.insert(args.end(), {"--connections", std::to_string(connections)});
        session = std::make_unique<StubProcess>("session_stub.py", args,
                                                std::map<std::string, std::string>{{"STUB_PASS", kExchangePass}});
        ASSERT_TRUE(session->started());
        const std::string port = session->port();
        dialog->endpoint = [this, port] { return OnlineEndpoint{&context, "127.0.0.1", port}; };
    }
    void startPlatform(int requests)
    {
        platform = std::make_unique<StubProcess>("platform_stub.py",
                                                 std::vector<std::string>{"--requests", std::to_string(requests)});
        ASSERT_TRUE(platform->started());
        globalSettings[kPlatformAddressKey] = "http://127.0.0.1:" + platform->port();
    }

    CEGUI::Window* w(const char* path) { return dialog->window(path); }
    bool shown(const char* path) { return w(path) && w(path)->isEffectiveVisible(); }
    bool enabled(const char* path) { return w(path) && !w(path)->isEffectiveDisabled(); }
    void press(const char* path)
    {
        const CEGUI::Vector2f c = centreOf(w(path));
        click(c.d_x, c.d_y);
    }
    void typeInto(const char* path, const std::u32string& text)
    {
        press(path);
        type(text);
    }
    void fillBinding(const std::u32string& id, const std::u32string& again)
    {
        for (const char* box : {"BindAccount/Editbox_uname", "BindAccount/Editbox_psw", "BindAccount/Editbox",
                                "BindAccount/Editbox2"})
            w(box)->setText("");
        typeInto("BindAccount/Editbox_uname", U"Tester");
        typeInto("BindAccount/Editbox_psw", U"Secret-Pw-7731");
        typeInto("BindAccount/Editbox", id);
        typeInto("BindAccount/Editbox2", again);
    }

    boost::asio::io_context context;
    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<GUI_ExportNUBRA> dialog;
    std::unique_ptr<StubProcess> session, platform;
};

TEST_F(PlatformDialog, UnboundViewAndTheMaskedPassword)
{
    EXPECT_EQ(dialog->caption, "导出物料表");
    EXPECT_FALSE(dialog->rootWindow()->isVisible());
    EXPECT_FALSE(w("ChooseProject")->isVisible());
    dialog->setVisible(true);
    EXPECT_EQ(dialog->text("LabelMulti"), "companyId一经绑定不可修改，请确认后绑定");
    EXPECT_TRUE(shown("BindAccount"));
    EXPECT_FALSE(shown("BindAccount2"));
    EXPECT_FALSE(shown("ChooseProject"));
    EXPECT_FALSE(shown("BuildingNum"));
    EXPECT_FALSE(enabled("ExportBtn"));
    EXPECT_EQ(dialog->text("ChooseProject/LabelMulti2"), "请输入项目名称或者项目编号");

    auto* password = dynamic_cast<CEGUI::Editbox*>(w("BindAccount/Editbox_psw"));
    ASSERT_NE(password, nullptr);
    EXPECT_FALSE(password->isTextMasked());
    typeInto("BindAccount/Editbox_psw", U"s");
    EXPECT_TRUE(password->isTextMasked()) << "masked from the first character";
    key(CEGUI::Key::Backspace);
    EXPECT_EQ(dialog->text("BindAccount/Editbox_psw"), "");
    EXPECT_FALSE(password->isTextMasked());
}

TEST_F(PlatformDialog, DifferentOrEmptyIdsSendNothing)
{
    struct Case {
        std::u32string id, again;
        const char* notice;
    };
    // Two empty ids are equal, yet no company: refused before connecting too.
    const Case cases[] = {{U"C-1", U"C-2", "输入的companyId不一致"}, {U"", U"", "请输入companyId"}};
    startSession({}, 1);
    dialog->setVisible(true);
    for (const Case& c : cases) {
        fillBinding(c.id, c.again);
        press("BindAccount/ButtonText");
        EXPECT_EQ(dialog->text("BindAccount/LabelMulti2"), c.notice);
        EXPECT_TRUE(session->records().empty());
        EXPECT_EQ(boundCompanyId(), "");
    }
}

TEST_F(PlatformDialog, BindSearchAndUpload)
{
    // Bind (37), then a ticket for the search and one for the upload (38).
    startSession({"--reply-for", "37=" + replyHex("C-1"), "--reply-for", "38=" + replyHex("T+k/1")}, 3);
    startPlatform(2);
    BuildingRecord& building = objects->currentBuilding();
    auto floor = building.addFloor(1);
    std::vector<std::shared_ptr<Plate>> regions;
    for (const char* name : {"1", "2"}) {
        auto p = pipeline::rectangle(3.0f, 1.2f);
        p->name = name;
        p->verbatimName = 1;
        auto region = pipeline::inRegion(p);
        region->splitIntoPanels = 1;
        floor->addChild(region);
        regions.push_back(region);
    }

    dialog->setVisible(true);
    fillBinding(U"C-1", U"C-1");
    press("BindAccount/ButtonText");
    EXPECT_EQ(dialog->text("BindAccount/LabelMulti2"), "绑定成功");
    EXPECT_EQ(boundCompanyId(), "C-1");
    EXPECT_TRUE(shown("BindAccount2"));
    EXPECT_FALSE(shown("BindAccount"));
    EXPECT_TRUE(shown("ChooseProject"));
    EXPECT_EQ(dialog->text("BindAccount2/Editbox"), "C-1");
    EXPECT_FALSE(enabled("ExportBtn")) << "no search yet";

    typeInto("ChooseProject/Editbox", U"示范项目");
    press("ChooseProject/ButtonText");
    EXPECT_EQ(dialog->text("ChooseProject/LabelMulti2"), "查找成功");
    EXPECT_EQ(dialog->projectId, "prj-77");
    EXPECT_TRUE(enabled("ExportBtn"));

    typeInto("BuildingNum/Editbox", U"3#");
    press("ExportBtn");
    EXPECT_EQ(dialog->text("LabelMulti"), "导出成功");
    EXPECT_TRUE(shown("LabelMulti"));

    const auto posts = platform->records();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(onlinetest::recordField(posts[0], "path"), "/request/pro/Project/getList/");
    EXPECT_EQ(onlinetest::recordField(posts[1], "path"), "/request/pro/Project/addSpus/");
    EXPECT_EQ(onlinetest::recordField(posts[1], "query"), "ticket=T%2Bk%2F1");
    const auto exchanges = session->records();
    ASSERT_EQ(exchanges.size(), 3u);
    EXPECT_EQ(onlinetest::recordNumber(exchanges[0], "id"), 37);
    EXPECT_EQ(onlinetest::recordNumber(exchanges[2], "id"), 38);

    // Hidden and shown again: the search text and the bound view stay.
    dialog->setVisible(false);
    dialog->setVisible(true);
    EXPECT_EQ(dialog->text("ChooseProject/Editbox"), "示范项目");
    EXPECT_TRUE(shown("BindAccount2"));
}

TEST_F(PlatformDialog, AnEmptyTicketShowsTheBindingAgain)
{
    setBoundCompanyId("C-1");
    startSession({"--reply-for", "38=" + replyHex("")}, 1);
    dialog->projectKeyword = "P-001";
    dialog->setVisible(true);
    EXPECT_TRUE(shown("BindAccount2"));
    press("ExportBtn");
    EXPECT_EQ(dialog->text("LabelMulti"), "ticket发生改变");
    EXPECT_TRUE(shown("BindAccount"));
    EXPECT_FALSE(shown("BindAccount2"));
    EXPECT_EQ(dialog->text("BindAccount/Editbox"), "");
    EXPECT_EQ(boundCompanyId(), "C-1");
}

TEST_F(PlatformDialog, NoConnectionPostsNothing)
{
    setBoundCompanyId("C-1");
    startPlatform(1);
    dialog->endpoint = [this] { return OnlineEndpoint{&context, "127.0.0.1", "1"}; };
    dialog->projectKeyword = "P-001";
    dialog->setVisible(true);
    press("ExportBtn");
    EXPECT_EQ(dialog->text("LabelMulti"), "连接失败（可能是权限不足）");
    EXPECT_TRUE(platform->records().empty());
}

}  // namespace
}  // namespace zel
