// The built GUI font read by FreeType through Pillow (Debian's python3-pil), not by CEGUI: the
// four grade symbols are there, inked and all different; the Chinese glyphs of wqy stay.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

TEST(GuiFontFile, GradeSymbolsAreDrawnAndDistinctForAnOutsideReader)
{
    const std::string font = VORN::defaultGuiFontDir() + "/kvta-microhei.ttf";
    const std::string script = R"(
import sys
from PIL import Image, ImageDraw, ImageFont
f = ImageFont.truetype(sys.argv[1], 48)
pictures = []
for cp in [0xE530, 0xE531, 0xE532, 0xE533, 0x94A2]:
    im = Image.new('L', (64, 64), 0)
    ImageDraw.Draw(im).text((4, 4), chr(cp), font=f, fill=255)
    pictures.append(im.tobytes())
    print('%04X %d' % (cp, sum(1 for b in im.tobytes() if b > 128)))
print('distinct', len(set(pictures)))
)";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", script, font}, &out), 0) << out;
    for (const char* code : {"E530", "E531", "E532", "E533", "94A2"}) {
        const size_t at = out.find(code);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_GT(std::stoi(out.substr(at + 5)), 150) << code << "\n" << out;
    }
    EXPECT_NE(out.find("distinct 5"), std::string::npos) << out;
}

}  // namespace
