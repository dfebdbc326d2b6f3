// The production platform dialog's requests on the worker pool, without a display: the dialog
// answers clicks while the platform holds a search, the cancel button lets the search go and
// closes its post, and a search the platform answers has its reply applied on the thread that
// made it (the application thread), not on the worker.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "GuiTestFixture.h"
#include "StubProcess.h"
#include "TestSupport.h"
#include "dialogs/GUI_ExportNUBRA.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "model/ObjectManager.h"
#include "online/HttpJsonClient.h"
#include "online/session.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"

namespace zel {
namespace {

using onlinetest::StubProcess;

const std::string kWorkerPass = "Shared-pass-phrase-of-33-chars!!x";

std::string ticketReplyHex(const std::string& text)
{
    ArchiveWriter w;
    w.writeBool(true);
    w.writeString(text);
    return onlinetest::plainHex(w.bytes());
}

// The test thread's message system: the completions of the tasks it makes come back here.
class TestThreadSystem : public MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

MessageQueueSystem& testThreadSystem()
{
    // On the heap and never freed, as the application's own system lives for the whole run.
    static MessageQueueSystem* system = [] {
        auto* made = new TestThreadSystem;
        registerThreadMessageSystem(made);
        return made;
    }();
    return *system;
}

class PlatformDialogWorker : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        globalSettings["SessionPassPhrase"] = kWorkerPass;
        setCurrentUserName("tester");
        sessionLimits().readMs = 5000;
        sessionLimits().connectMs = 3000;
        httpLimits().connectTimeoutSeconds = 3;
        // A post the platform holds ends at the total limit at the latest.
        httpLimits().totalTimeoutSeconds = 30;
        app = &testThreadSystem();
        pool = std::make_unique<ThreadPool>(2);
        objects = std::make_unique<ObjectManager>();
        dialog = std::make_unique<GUI_ExportNUBRA>();
        ASSERT_NE(dialog->rootWindow(), nullptr);
        mRoot->addChild(dialog->rootWindow());
    }
    void TearDown() override
    {
        dialog.reset();
        pool.reset();
        objects.reset();
        sessionLimits() = SessionLimits{};
        httpLimits() = HttpLimits{};
        globalSettings.erase("SessionPassPhrase");
        globalSettings.erase(kPlatformAddressKey);
        resetAccountRecord();
        GuiTestFixture::TearDown();
    }

    CEGUI::Window* w(const char* path) { return dialog->window(path); }
    bool shown(const char* path) { return w(path) && w(path)->isEffectiveVisible(); }
    bool enabled(const char* path) { return w(path) && !w(path)->isEffectiveDisabled(); }
    void press(const char* path)
    {
        ASSERT_NE(w(path), nullptr) << path;
        const CEGUI::Vector2f c = centreOf(w(path));
        click(c.d_x, c.d_y);
    }
    // Hands this thread the completions that came back until done() holds (at most a minute).
    template <class Done>
    bool pumpUntil(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            app->processIncoming();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // How many of the platform's records have the method.
    size_t platformRecords(const std::string& method) const
    {
        size_t n = 0;
        std::ifstream in(platform->recordPath());
        for (std::string line; std::getline(in, line);)
            n += onlinetest::recordField(line, "method") == method ? 1 : 0;
        return n;
    }

    boost::asio::io_context context;
    MessageQueueSystem* app = nullptr;
    std::unique_ptr<ThreadPool> pool;
    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<GUI_ExportNUBRA> dialog;
    std::unique_ptr<StubProcess> session, platform;
    ::testsupport::TempDir folder{"kvta-platform-worker"};
};

TEST_F(PlatformDialogWorker, AHeldSearchIsCancelledAndAnAnsweredOneAppliedOnTheApplicationThread)
{
    setBoundCompanyId("C-1");
    session = std::make_unique<StubProcess>(
        "session_stub.py",
        std::vector<std::string>{"--reply-for", "38=" + ticketReplyHex("T-9"), "--connections", "2"},
        std::map<std::string, std::string>{{"STUB_PASS", kWorkerPass}});
    ASSERT_TRUE(session->started());
    const std::string port = session->port();
    dialog->endpoint = [this, port] { return OnlineEndpoint{&context, "127.0.0.1", port}; };
    const std::filesystem::path release = folder.path() / "platform-answers";
    platform = std::make_unique<StubProcess>("platform_stub.py",
                                             std::vector<std::string>{"--requests", "2", "--hold", release.string()});
    ASSERT_TRUE(platform->started());
    globalSettings[kPlatformAddressKey] = "http://127.0.0.1:" + platform->port();
    dialog->setVisible(true);
    ASSERT_TRUE(shown("ChooseProject"));

    press("ChooseProject/Editbox");
    type(U"P-001");
    press("ChooseProject/ButtonText");
    // The click came back at once: the search waits on the platform beside this thread.
    EXPECT_TRUE(dialog->requestRunning());
    ASSERT_TRUE(pumpUntil([&] { return platformRecords("POST") == 1; }));
    EXPECT_EQ(dialog->text("ChooseProject/LabelMulti2"), GUI_ExportNUBRA::kSearching);
    EXPECT_TRUE(shown("Progress"));
    EXPECT_TRUE(shown("CancelBtn"));
    EXPECT_FALSE(enabled("ChooseProject/ButtonText"));
    // A second click on the held search button starts nothing.
    press("ChooseProject/ButtonText");
    // Typed keys still reach the dialog.
    press("BuildingNum/Editbox");
    press("ChooseProject/Editbox");
    type(U"2");
    EXPECT_EQ(dialog->text("ChooseProject/Editbox"), "P-0012");

    press("CancelBtn");
    EXPECT_FALSE(dialog->requestRunning());
    EXPECT_EQ(dialog->text("ChooseProject/LabelMulti2"), GUI_ExportNUBRA::kCancelled);
    EXPECT_TRUE(enabled("ChooseProject/ButtonText"));
    EXPECT_FALSE(shown("CancelBtn"));
    EXPECT_TRUE(pumpUntil([&] { return platformRecords("GONE") == 1; })) << "the held post ends with the cancel";
    EXPECT_EQ(dialog->projectId, "");

    // The box back to the project's number; the platform answers the second search.
    press("ChooseProject/Editbox");
    key(CEGUI::Key::End);
    key(CEGUI::Key::Backspace);
    press("ChooseProject/ButtonText");
    ASSERT_TRUE(pumpUntil([&] { return platformRecords("POST") == 2; }));
    // The cancelled search has ended meanwhile; its end is not taken for this one's.
    EXPECT_TRUE(dialog->requestRunning());
    EXPECT_EQ(dialog->text("ChooseProject/LabelMulti2"), GUI_ExportNUBRA::kSearching);
    ::testsupport::writeFileBytes(release, "go");
    ASSERT_TRUE(pumpUntil([&] { return !dialog->requestRunning(); }));
    EXPECT_EQ(dialog->text("ChooseProject/LabelMulti2"), "查找成功");
    EXPECT_EQ(dialog->projectId, "prj-77");
    EXPECT_TRUE(enabled("ExportBtn"));
    EXPECT_TRUE(platform->waitExit(10000));
}

}  // namespace
}  // namespace zel
