// The overlay font comes from the settings, with Debian's CJK font as the default.
#include <gtest/gtest.h>

#include "foundation/Settings.h"
#include "render/overlay/OverlayFontSetting.h"

namespace {

using namespace zel;

// Checks how the overlay font choice is read from the string settings and what createOverlayFont
// makes of it. Both tests edit the shared globalSettings map, so the fixture copies it before a
// test and puts it back afterwards; a key set or erased in one test does not reach the next.
class OverlayFontSettingTest : public ::testing::Test {
protected:
    void SetUp() override { saved = globalSettings; }
    void TearDown() override { globalSettings = saved; }
    SettingsMap saved;
};

TEST_F(OverlayFontSettingTest, DefaultsAndFaceParsing)
{
    struct Case {
        const char* file;
        const char* face;
        std::string wantFile;
        int wantFace;
    };
    // A face that is negative, has trailing characters or is too large falls back to 0 as a whole:
    // "1x" does not become 1.
    const Case cases[] = {
        {"", "", fontatlas::kDefaultFontFile, 0},
        {"/x/MISans.ttf", "2", "/x/MISans.ttf", 2},
        {"", "-1", fontatlas::kDefaultFontFile, 0},
        {"", "1x", fontatlas::kDefaultFontFile, 0},
        {"", "99999999999", fontatlas::kDefaultFontFile, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + "|" + c.face);
        // The map outlives a pass of the loop, so without this the path of the second case would
        // still be set in the third.
        globalSettings.erase(kOverlayFontFileKey);
        globalSettings.erase(kOverlayFontFaceKey);
        if (*c.file)
            globalSettings[kOverlayFontFileKey] = c.file;
        if (*c.face)
            globalSettings[kOverlayFontFaceKey] = c.face;
        const OverlayFontChoice choice = overlayFontChoice();
        EXPECT_EQ(choice.file, c.wantFile);
        EXPECT_EQ(choice.face, c.wantFace);
    }
}

TEST_F(OverlayFontSettingTest, FontOpensByDefaultAndAMissingFileGivesNone)
{
    globalSettings.erase(kOverlayFontFileKey);
    globalSettings.erase(kOverlayFontFaceKey);
    auto font = createOverlayFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->nominalSize(), 32);
    EXPECT_NE(font->getGlyph(0x975E), nullptr);  // 非
    globalSettings[kOverlayFontFileKey] = "/nonexistent/MISans.ttf";
    EXPECT_EQ(createOverlayFont(), nullptr);
}

}  // namespace
