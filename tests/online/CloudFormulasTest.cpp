// The start-up download of the formula stores (message 34) against the loopback session stub.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "StubProcess.h"
#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "online/CloudFormulas.h"
#include "online/session.h"

namespace zel {
namespace {

using onlinetest::StubProcess;

const std::string kFormulaStubPass = "Shared-pass-phrase-of-33-chars!!x";

std::string replyWith(const std::vector<std::pair<int32_t, std::string>>& stores, int32_t count = -1)
{
    ArchiveWriter w;
    w.writeInt(count < 0 ? int32_t(stores.size()) : count);
    for (const auto& [owner, block] : stores) {
        w.writeInt(owner);
        w.writeString(block);
    }
    return w.takeBytes();
}

class CloudFormulasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        globalSettings["SessionPassPhrase"] = kFormulaStubPass;
        setCurrentUserName("tester");
        sessionLimits().readMs = 5000;
        sessionLimits().connectMs = 5000;
    }
    void TearDown() override
    {
        sessionLimits() = SessionLimits{};
        globalSettings.erase("SessionPassPhrase");
        resetAccountRecord();
    }
    std::vector<FormulaBlock> download(const std::string& replyBody, std::vector<std::string>* records = nullptr,
                                       std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"--reply-body-hex", onlinetest::plainHex(replyBody), "--connections", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        StubProcess server("session_stub.py", args, {{"STUB_PASS", kFormulaStubPass}});
        EXPECT_TRUE(server.started());
        auto blocks = downloadCloudFormulas(context, "127.0.0.1", server.port());
        if (records)
            *records = server.records();
        return blocks;
    }
    boost::asio::io_context context;
};

TEST_F(CloudFormulasTest, BlocksGoToTheStoresOfTheirOwners)
{
    std::vector<std::string> records;
    const auto blocks = download(replyWith({{5, "own"}, {-3, "skipped"}, {-1, "one"}, {0, "zero"}, {-2, "two"}}), &records);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0], (FormulaBlock{0, "own"}));
    EXPECT_EQ(blocks[1], (FormulaBlock{1, "one"}));
    EXPECT_EQ(blocks[2], (FormulaBlock{0, "zero"}));
    EXPECT_EQ(blocks[3], (FormulaBlock{2, "two"}));
    // One request, message 34, whose body is the user header.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(onlinetest::recordNumber(records[0], "id"), 34);
    ArchiveWriter header;
    writeUserHeader(header);
    EXPECT_EQ(onlinetest::recordField(records[0], "body"), onlinetest::plainHex(header.bytes()));
}

TEST_F(CloudFormulasTest, DamagedEmptyAndRefusedRepliesLoadWhatCameBeforeOrNothing)
{
    EXPECT_TRUE(download(replyWith({})).empty());
    // A count beyond the pairs: the two complete blocks stay.
    std::string cut = replyWith({{0, "a"}, {-1, "b"}}, 5);
    EXPECT_EQ(download(cut).size(), 2u);
    const std::string whole = replyWith({{0, "abc"}, {-2, "def"}});
    for (size_t n = 1; n < whole.size(); ++n)
        EXPECT_LE(readFormulaDownloadReply(whole.substr(0, n)).size(), 1u) << n;
    EXPECT_TRUE(download(whole, nullptr, {"--reply-id", "0x8022"}).empty());
}

TEST(CloudFormulas, NoServerConfiguredSendsNothing)
{
    boost::asio::io_context context;
    EXPECT_TRUE(downloadCloudFormulas(context, "", "2002").empty());
}

}  // namespace
}  // namespace zel
