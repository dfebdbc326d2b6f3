// Texts with Chinese characters are written on the style whose fonts other programs carry (a
// Chinese big font, and for LibreCAD its stroke font of every simplified character); other texts
// keep their own style. Read back by ezdxf, and printed by LibreCAD and read by Tesseract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>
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

// The look for such characters as it went byte by byte through ASCII too.
bool hasChineseCharactersByteByByte(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        int extra = 0;
        std::uint32_t code = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            extra = 3;
            code = lead & 0x07u;
        } else if (lead >= 0xE0) {
            extra = 2;
            code = lead & 0x0Fu;
        } else if (lead >= 0xC0) {
            extra = 1;
            code = lead & 0x1Fu;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0u) != 0x80u)
                return false;
            code = (code << 6) | (p[i] & 0x3Fu);
        }
        p += extra + 1;
        if ((code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
            (code >= 0xFF00 && code <= 0xFFEF) || (code >= 0x20000 && code <= 0x2FA1F))
            return true;
    }
    return false;
}

// ASCII runs passed over a word at a time: random texts of ASCII runs of every length about the
// eight-byte steps, Chinese and other characters, broken and cut-off UTF-8, as the byte-by-byte
// look finds them.
TEST(ChineseTextStyle, FoundAsByTheByteByByteLook)
{
    const std::vector<std::string> pieces = {"a", "KB-12\\P", "2C8@200 ", "\xE6\x9D\xBF", "\xC3\x97", "\xE2\x80\x94",
                                             "\xEF\xBC\x88", "\xF0\xA0\x80\x80", "\xE4\xB8", "\x80", "\xFF", "\xC3",
                                             std::string(1, '\0'), "\x7F"};
    std::mt19937 rng(5081);
    int wrong = 0, found = 0;
    for (int i = 0; i < 60000; ++i) {
        std::string text;
        const bool mostlyAscii = rng() % 4 != 0;
        for (int k = 0, n = int(rng() % 12); k < n; ++k)
            text += mostlyAscii && rng() % 12 != 0 ? pieces[rng() % 3] : pieces[rng() % pieces.size()];
        const bool expected = hasChineseCharactersByteByByte(text);
        found += expected;
        if (hasChineseCharacters(text) != expected && ++wrong <= 5)
            ADD_FAILURE() << "text of " << text.size() << " bytes";
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(found, 3000);
    EXPECT_LT(found, 57000);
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
