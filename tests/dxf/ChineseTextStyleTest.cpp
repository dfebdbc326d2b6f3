// Texts with Chinese characters are written on the style whose fonts other programs carry (a
// Chinese big font, and for LibreCAD its stroke font of every simplified character); other texts
// keep their own style. Read back by ezdxf, and printed by LibreCAD and read by Tesseract.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "EzdxfDump.h"
#include "SheetCheck.h"
#include "SheetReading.h"
#include "TestSupport.h"
#include "dxf/ChineseTextStyle.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"

namespace zel {
namespace {

using VORN::Vector3;

TEST(ChineseTextStyle, FindsTheCharactersThatNeedABigFont)
{
    const std::pair<const char*, bool> cases[] = {
        {"4550", false}, {"1-1", false},         {"Φ8@200", false},   {"板模板图", true}, {"C30（混凝土）", true},
        {"", false},     {"\xE4\xB8", false},     {"2-2剖面", true},   {"×", false},      {"\xF0\xA0\x80\x80", true}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(hasChineseCharacters(text), expected) << text;
}

TEST(ChineseTextStyle, ChineseTextsAreWrittenOnTheStyleReadersCanShow)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "texts.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    DRW_Text* title = doc.addText("板模板图", Vector3(0, 0, 0), 250, "PC-图名", 256, 0.7f);
    ASSERT_NE(title, nullptr);
    doc.addText("4550", Vector3(0, -500, 0), 250, "PC-dim1", 256, 0.7f);
    DRW_Text* caption = doc.addText("工程名称", Vector3(0, -1000, 0), 250, "PC-text", 256, 0.7f);
    caption->style = DRW_Name("TK_Text");
    doc.addMText("钢筋表\n直径", Vector3(0, -1500, 0), 2000, 600, 250, "PC-text", 0, 256, 1);
    doc.beginBlock("cells", DRW_Coord(0, -3000, 0), "0", true);
    doc.addText("2-2剖面", Vector3(0, 0, 0), 250, "0", 256, 0.7f);
    doc.endBlock();
    ASSERT_TRUE(doc.save()) << doc.lastError();
    // The document itself keeps the styles the drawing code gave.
    EXPECT_EQ(std::string(title->style.str()), "STANDARD");

    const testsupport::SheetCheck check = testsupport::checkSheet(path);
    ASSERT_TRUE(check.read) << check.raw;
    EXPECT_TRUE(check.unshownTexts.empty()) << check.raw;
    std::vector<std::string> chinese = check.chineseTexts;
    std::sort(chinese.begin(), chinese.end());
    const std::string style(kChineseTextStyle);
    EXPECT_EQ(chinese, (std::vector<std::string>{style + "\t2-2剖面", style + "\t工程名称", style + "\t板模板图",
                                                 style + "\t钢筋表\\P直径"}));
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    EXPECT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
    EXPECT_EQ(dump.first("audit.fixes"), "0");

    // LibreCAD draws the texts in its WenQuanYi font, which holds the simplified characters its
    // older fonts lack (图, 钢, 纸, 构, 数): Tesseract reads them back from the printed page.
    const std::string printed = (dir.path() / "printed.dxf").string();
    DXF_IO one;
    ASSERT_TRUE(one.newDocument(printed, false));
    const std::vector<std::string> texts = {"板模板图", "钢筋表", "图纸目录", "构件数量统计表"};
    for (size_t i = 0; i < texts.size(); ++i)
        one.addText(texts[i], Vector3(0, -600.0f * float(i), 0), 250, "0", 7, 0.7f);
    // (Tesseract takes the narrowed 表 for other characters; the words stop before it.)
    const std::vector<std::string> words = {"板模板图", "钢筋", "图纸目录", "构件数量统计"};
    one.addLine(Vector3(-500, -2500, 0), Vector3(6000, 500, 0), "0", "BYLAYER", 7);
    ASSERT_TRUE(one.save());
    const testsupport::SheetReading reading = testsupport::readPrintedSheet(printed, dir.path() / "print", words, 3000);
    if (!reading.skipped.empty())
        GTEST_SKIP() << reading.skipped;
    ASSERT_TRUE(reading.read()) << reading.raw;
    EXPECT_EQ(reading.missing(words), std::vector<std::string>{}) << reading.raw;
}

}  // namespace
}  // namespace zel
