// Colour packing: words from colour tags, clamping of out-of-range channels.
#include <gtest/gtest.h>

#include "vorn/core/ColourValue.h"

using VORN::ColourValue;

TEST(ColourValue, PackedWordsPutTheFirstNamedChannelHighest)
{
    // The channels pack to the bytes FF, 00, 80 and 40 for red, green, blue and alpha, all
    // different, so a swapped pair changes the word.
    const ColourValue c(1.0f, 0.0f, 128 / 255.0f, 64 / 255.0f);
    EXPECT_EQ(c.getAsRGBA(), 0xFF008040u);
    EXPECT_EQ(c.getAsARGB(), 0x40FF0080u);
    EXPECT_EQ(c.getAsBGRA(), 0x8000FF40u);
    EXPECT_EQ(c.getAsABGR(), 0x408000FFu);

    // Each byte goes through a float channel and must come back the same, with no loss to
    // rounding.
    const uint32_t words[] = {0x00000000u, 0xFFFFFFFFu, 0x80FF0010u, 0x12345678u};
    for (uint32_t w : words) {
        ColourValue fromArgb, fromRgba, fromBgra, fromAbgr;
        fromArgb.setAsARGB(w);
        fromRgba.setAsRGBA(w);
        fromBgra.setAsBGRA(w);
        fromAbgr.setAsABGR(w);
        EXPECT_EQ(fromArgb.getAsARGB(), w);
        EXPECT_EQ(fromRgba.getAsRGBA(), w);
        EXPECT_EQ(fromBgra.getAsBGRA(), w);
        EXPECT_EQ(fromAbgr.getAsABGR(), w);
    }
    ColourValue tag;
    tag.setAsARGB(0x80FF0000u);  // half-transparent red
    EXPECT_EQ(tag, ColourValue(1, 0, 0, 128 / 255.0f));
}

TEST(ColourValue, OutOfRangeChannelsClampInsteadOfWrapping)
{
    // 2.0 and 1.5 become FF and -1.0 becomes 00, while 0.5 * 255 = 127.5 is cut down to 7F.
    EXPECT_EQ(ColourValue(2.0f, -1.0f, 0.5f, 1.5f).getAsRGBA(), 0xFF007FFFu);
    ColourValue c(2.0f, -1.0f, 0.5f, 1.5f);
    c.saturate();
    EXPECT_EQ(c, ColourValue(1.0f, 0.0f, 0.5f, 1.0f));
}

TEST(ColourValue, HueSaturationBrightnessRoundTrip)
{
    // The grey has equal channels and so no hue of its own; it must still come back grey. Alpha is
    // not part of the round trip.
    const ColourValue colours[] = {ColourValue(1, 0, 0), ColourValue(0.2f, 0.6f, 0.4f), ColourValue(0.5f, 0.5f, 0.5f),
                                   ColourValue(0.1f, 0.2f, 0.9f)};
    for (const ColourValue& c : colours) {
        float h, s, b;
        c.getHSB(&h, &s, &b);
        ColourValue back(0, 0, 0, 1);
        back.setHSB(h, s, b);
        EXPECT_NEAR(back.r, c.r, 1e-5f);
        EXPECT_NEAR(back.g, c.g, 1e-5f);
        EXPECT_NEAR(back.b, c.b, 1e-5f);
    }
}
