// Texts with Chinese characters are written on the style whose fonts other programs carry (a
// Chinese big font, and for LibreCAD a stroke font with ideographs); other texts keep their own
// style. Read back by ezdxf, and printed by LibreCAD with Chinese glyphs instead of its
// fallback marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "EzdxfDump.h"
#include "SheetCheck.h"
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

    if (!std::filesystem::exists("/usr/bin/librecad") || !std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "LibreCAD or poppler missing";
    // LibreCAD draws a glyph it lacks as a small diamond; its stroke glyphs of these ideographs
    // put several times the ink of those marks on the page.
    auto inkOf = [&](const std::string& text, const std::string& name) {
        const std::string file = (dir.path() / (name + ".dxf")).string();
        DXF_IO one;
        EXPECT_TRUE(one.newDocument(file, false));
        one.addText(text, Vector3(0, 0, 0), 250, "0", 7, 0.7f);
        one.addLine(Vector3(-500, -500, 0), Vector3(6000, 800, 0), "0", "BYLAYER", 7);
        EXPECT_TRUE(one.save());
        const std::string pdf = (dir.path() / (name + ".pdf")).string();
        std::string log;
        EXPECT_EQ(testsupport::runProgram({"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a",
                                           "-o", pdf, file},
                                          &log),
                  0)
            << log;
        EXPECT_EQ(testsupport::runProgram({"/usr/bin/pdftoppm", "-r", "60", "-singlefile", "-gray", pdf,
                                           (dir.path() / name).string()},
                                          &log),
                  0)
            << log;
        return testsupport::darkPixels((dir.path() / (name + ".pgm")).string());
    };
    const size_t line = inkOf("", "line");
    const size_t ideographs = inkOf("板模板剖面表", "ideographs");
    const size_t fallback = inkOf("\xE2\x80\xBB\xE2\x80\xBB\xE2\x80\xBB\xE2\x80\xBB\xE2\x80\xBB\xE2\x80\xBB", "marks");
    EXPECT_GT(ideographs - line, 3 * (fallback - line)) << line << " " << ideographs << " " << fallback;
}

}  // namespace
}  // namespace zel
