#include <gtest/gtest.h>

#include <cstdlib>

#include "os/MessageBox.h"

namespace {

TEST(MessageBoxTest, ScriptedBackendAnswersInOrderThenCancels)
{
    os::ScriptedMessageBoxes script;
    script.answers = {os::MessageBoxAnswer::Retry};
    os::setMessageBoxBackend(&script);
    EXPECT_EQ(os::showMessageBox({"text", "错误", os::MessageBoxButtons::RetryCancel}), os::MessageBoxAnswer::Retry);
    EXPECT_EQ(os::showMessageBox({"text", "错误", os::MessageBoxButtons::RetryCancel}), os::MessageBoxAnswer::Cancel);
    EXPECT_EQ(os::showMessageBox({"text", "信息", os::MessageBoxButtons::Ok}), os::MessageBoxAnswer::Ok);
    os::setMessageBoxBackend(nullptr);
    ASSERT_EQ(script.asked.size(), 3u);
    EXPECT_EQ(script.asked[0].caption, "错误");
}

TEST(MessageBoxTest, WithoutDisplayTheEnvironmentScriptAnswersAndStderrGetsTheLine)
{
    setenv("KVTA_MESSAGE_ANSWERS", "yes,no", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(os::showMessageBox({"项目有操作尚未保存，是否保存？", "问题", os::MessageBoxButtons::YesNoCancel}),
              os::MessageBoxAnswer::Yes);
    EXPECT_EQ(os::showMessageBox({"a\nb", "问题", os::MessageBoxButtons::YesNoCancel}), os::MessageBoxAnswer::No);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("KVTA_MESSAGE_ANSWERS");
    EXPECT_NE(err.find("问题: 项目有操作尚未保存，是否保存？ [yes]\n"), std::string::npos) << err;
    EXPECT_NE(err.find("问题: a b [no]\n"), std::string::npos) << err;
}

TEST(MessageBoxTest, CancellingAnswerAndWords)
{
    EXPECT_EQ(os::cancellingAnswer(os::MessageBoxButtons::Ok), os::MessageBoxAnswer::Ok);
    EXPECT_EQ(os::cancellingAnswer(os::MessageBoxButtons::OkCancel), os::MessageBoxAnswer::Cancel);
    EXPECT_EQ(os::cancellingAnswer(os::MessageBoxButtons::YesNoCancel), os::MessageBoxAnswer::Cancel);
    os::MessageBoxAnswer answer{};
    EXPECT_TRUE(os::parseMessageBoxAnswer("retry", answer));
    EXPECT_EQ(answer, os::MessageBoxAnswer::Retry);
    EXPECT_FALSE(os::parseMessageBoxAnswer("OK", answer));
}

}  // namespace
