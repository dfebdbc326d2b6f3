#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "os/CodePage.h"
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

// Each button of zenity's box is told by its exit status, the extra button by the label it prints.
TEST(MessageBoxTest, ZenityAnswersFollowTheButtonPressed)
{
    using B = os::MessageBoxButtons;
    using A = os::MessageBoxAnswer;
    const struct {
        B buttons;
        int status;
        const char* output;
        A answer;
    } cases[] = {{B::Ok, 0, "", A::Ok},          {B::Ok, 1, "", A::Ok},
                 {B::OkCancel, 0, "", A::Ok},    {B::OkCancel, 1, "", A::Cancel},
                 {B::RetryCancel, 0, "", A::Retry}, {B::RetryCancel, 1, "", A::Cancel},
                 {B::YesNo, 0, "", A::Yes},      {B::YesNo, 1, "", A::No},
                 {B::YesNoCancel, 0, "", A::Yes}, {B::YesNoCancel, 1, "否", A::No},
                 {B::YesNoCancel, 1, "", A::Cancel}};
    for (const auto& c : cases)
        EXPECT_EQ(os::zenityMessageAnswer(c.buttons, c.status, c.output), c.answer)
            << static_cast<int>(c.buttons) << " " << c.status << " " << c.output;
}

// GTK refuses text that is not UTF-8: a code page 936 name from a drawing is decoded, stray bytes
// are replaced, and the three-button box names its third button.
TEST(MessageBoxTest, ZenityGetsValidUtf8AndEveryButtonLabel)
{
    EXPECT_EQ(os::legibleUtf8("已经导出"), "已经导出");
    EXPECT_EQ(os::legibleUtf8(*os::utf8ToCp936("板墙.dxf")), "板墙.dxf");
    EXPECT_EQ(os::legibleUtf8(std::string("a\xff")), "a\xEF\xBF\xBD");
    const std::vector<std::string> args = os::zenityMessageArguments(
        {"项目有操作尚未保存，是否保存？", "问题", os::MessageBoxButtons::YesNoCancel, os::MessageBoxIcon::Question},
        0x400006);
    for (const char* expected : {"--question", "--no-markup", "--title=问题", "--text=项目有操作尚未保存，是否保存？",
                                 "--ok-label=是", "--cancel-label=取消", "--extra-button=否", "--attach=4194310"})
        EXPECT_NE(std::find(args.begin(), args.end(), expected), args.end()) << expected;
}

}  // namespace
