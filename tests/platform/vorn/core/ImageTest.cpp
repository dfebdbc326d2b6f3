/*
 * Checks picture reading, writing and pixel layout against ImageMagick as an outside reference,
 * and flips and resizing against byte rows worked out by hand. Pictures travel both ways: some are
 * saved here and decoded by ImageMagick, others are made by it and loaded here. Both decodings are
 * flattened to row-by-row RGBA strings, so a plain string comparison covers each pixel. Files go
 * into a temporary folder made by the test that needs them, so the tests share no state and can
 * run in any order. The external programs must be installed at the two fixed paths below.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/Exception.h"
#include "vorn/core/Image.h"
#include "vorn/core/MemoryDataStream.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/PixelUtil.h"

namespace fs = std::filesystem;

namespace {

const char* const kConvert = "/usr/bin/convert";
const char* const kIdentify = "/usr/bin/identify";

// ImageMagick's view of a picture file as raw 8-bit RGBA bytes.
std::string magickRgba(const fs::path& file)
{
    std::string out;
    // The output name rgba:- sends headerless pixels to standard output, where runProgram collects
    // them. A failed run is recorded but does not stop the test, so the caller still gets whatever
    // was collected.
    EXPECT_EQ(testsupport::runProgram({kConvert, file.string(), "-depth", "8", "rgba:-"}, &out), 0) << file;
    return out;
}

// The answer has the form "PNG 5 3": format, width, height. The format comes from the file's
// content as ImageMagick reads it, so a file with the wrong kind of data behind its extension is
// noticed.
std::string identify(const fs::path& file)
{
    std::string out;
    EXPECT_EQ(testsupport::runProgram({kIdentify, "-format", "%m %w %h", file.string()}, &out), 0) << file;
    return out;
}

// Our image as RGBA bytes, read through getColourAt.
std::string ourRgba(const VORN::Image& image)
{
    // Rows run top to bottom and pixels left to right, four bytes each, which is the layout
    // magickRgba returns. Adding 0.5 before the cut to int rounds to the nearest step: 0.2 gives
    // 51.5 and so byte 51. The channels must lie within 0 to 1, since nothing is clamped here.
    std::string out;
    for (uint32_t y = 0; y < image.getHeight(); ++y) {
        for (uint32_t x = 0; x < image.getWidth(); ++x) {
            const VORN::ColourValue c = image.getColourAt(x, y, 0);
            for (float v : {c.r, c.g, c.b, c.a})
                out.push_back(static_cast<char>(static_cast<int>(v * 255.0f + 0.5f)));
        }
    }
    return out;
}

VORN::Image loadFile(const fs::path& file)
{
    // The loader is handed bare bytes and no file name, so the picture kind has to be found from
    // the data. An exception from load passes straight through to the calling test.
    const std::string bytes = testsupport::readFileBytes(file);
    VORN::Image image;
    image.load(std::make_shared<VORN::MemoryDataStream>(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    return image;
}

// A test picture: every pixel a different colour and alpha.
VORN::Image pattern(uint32_t w, uint32_t h, VORN::PixelFormat format)
{
    // Each channel is a whole number of 255ths, so 8-bit storage keeps it exactly; pixel (1, 2)
    // gets 50, 125, 175 and alpha 150. Keep pictures small: red passes 255 at x = 7, green at y =
    // 5, blue once x + y reaches 7. The alpha sum is unsigned and would wrap to a huge number
    // instead of going negative.
    VORN::Image image;
    image.create(w, h, format);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            image.setColourAt(VORN::ColourValue((x * 40 + 10) / 255.0f, (y * 60 + 5) / 255.0f,
                                                ((x + y) * 25 + 100) / 255.0f, (200 - x * 30 - y * 10) / 255.0f),
                              x, y, 0);
    return image;
}

}  // namespace

TEST(PixelBox, ChannelsLieInTheEnginesByteOrder)
{
    struct Case {
        VORN::PixelFormat format;
        int id;
        std::string bytes;  // red 0x11, green 0x22, blue 0x33, alpha 0x44
    };
    // Names such as A8R8G8B8 list channels from the highest bits down, and the lowest byte comes
    // first in memory, so blue leads there. BYTE_LA is named in memory order instead. L8 stores
    // the red channel alone, unweighted, and the X formats fill their spare byte with FF. The
    // numbers pin the enum values, so reordering the enum fails here.
    const Case cases[] = {
        {VORN::PF_L8, 1, "11"},
        {VORN::PF_A8, 3, "44"},
        {VORN::PF_BYTE_LA, 5, "11 44"},
        {VORN::PF_R8G8B8, 10, "33 22 11"},
        {VORN::PF_B8G8R8, 11, "11 22 33"},
        {VORN::PF_A8R8G8B8, 12, "33 22 11 44"},
        {VORN::PF_A8B8G8R8, 13, "11 22 33 44"},
        {VORN::PF_B8G8R8A8, 14, "44 11 22 33"},
        {VORN::PF_X8R8G8B8, 26, "33 22 11 FF"},
        {VORN::PF_X8B8G8R8, 27, "11 22 33 FF"},
        {VORN::PF_R8G8B8A8, 28, "44 33 22 11"},
    };
    const VORN::ColourValue colour(0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f);
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.format), c.id);
        // Room for two pixels, with only the second one written: a wrong pixel size or offset
        // would put bytes in the wrong half. The box works directly on this string's memory, so
        // the string must outlive it.
        std::string memory(2 * VORN::PixelUtil::getNumElemBytes(c.format), '\0');
        VORN::PixelBox box(2, 1, 1, c.format, memory.data());
        box.setColourAt(colour, 1, 0, 0);
        EXPECT_EQ(testsupport::toHex(memory.substr(memory.size() / 2)), c.bytes) << c.id;
        const VORN::ColourValue back = box.getColourAt(1, 0, 0);
        // Reading fills in what the format lacks. A luminance format returns the stored red value
        // as green too, and a format with no alpha reads as opaque. PF_A8 holds no colour, so only
        // its alpha is compared.
        const bool lum = VORN::PixelUtil::isLuminance(c.format);
        if (c.format != VORN::PF_A8) {
            EXPECT_FLOAT_EQ(back.r, colour.r) << c.id;
            EXPECT_FLOAT_EQ(back.g, lum ? colour.r : colour.g) << c.id;
        }
        EXPECT_FLOAT_EQ(back.a, VORN::PixelUtil::hasAlpha(c.format) ? colour.a : 1.0f) << c.id;
    }
    // Channels are clamped and rounded.
    std::string one(4, '\0');
    VORN::PixelBox box(1, 1, 1, VORN::PF_A8R8G8B8, one.data());
    // In memory order blue comes first: 0.5 is 127.5 steps and rounds up to 80, -1 is clamped to
    // 00, 2 is clamped to FF, and 0.999 is 254.7 steps and rounds to FF.
    box.setColourAt(VORN::ColourValue(2.0f, -1.0f, 0.5f, 0.999f), 0, 0, 0);
    EXPECT_EQ(testsupport::toHex(one), "80 00 FF FF");
}

TEST(Image, PngWeWriteReadsBackInImageMagick)
{
    testsupport::TempDir dir;
    const VORN::PixelFormat formats[] = {VORN::PF_A8R8G8B8, VORN::PF_A8B8G8R8, VORN::PF_R8G8B8A8, VORN::PF_R8G8B8,
                                         VORN::PF_B8G8R8,   VORN::PF_X8R8G8B8, VORN::PF_L8,       VORN::PF_BYTE_LA};
    for (const auto format : formats) {
        const VORN::Image image = pattern(5, 3, format);
        const fs::path file = dir.path() / ("p" + std::to_string(format) + ".png");
        image.save(file.string());
        EXPECT_EQ(identify(file), "PNG 5 3");
        // The expected bytes are read from the image after its format has already dropped what it
        // cannot hold. L8 therefore expects equal red, green and blue, and formats without alpha
        // expect FF, rather than the original pattern.
        EXPECT_EQ(testsupport::toHex(magickRgba(file)), testsupport::toHex(ourRgba(image))) << format;
        // And back through our own reader.
        EXPECT_EQ(testsupport::toHex(ourRgba(loadFile(file))), testsupport::toHex(ourRgba(image))) << format;
    }
}

TEST(Image, JpegWeWriteReadsBackInImageMagick)
{
    testsupport::TempDir dir;
    VORN::Image image;
    image.create(32, 16, VORN::PF_A8R8G8B8);
    // The colour edge at x = 16 falls on a boundary of JPEG's 8 and 16 pixel blocks, so each block
    // holds a single flat colour. An edge inside a block would smear and break the narrow
    // tolerances below.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            image.setColourAt(x < 16 ? VORN::ColourValue(0.8f, 0.2f, 0.1f, 1) : VORN::ColourValue(0.1f, 0.3f, 0.9f, 1),
                              x, y, 0);
    // The upper-case extension is deliberate: save has to pick JPEG whatever the letter case.
    const fs::path file = dir.path() / "frame.JPG";
    image.save(file.string());
    EXPECT_EQ(identify(file), "JPEG 32 16");
    const std::string rgba = magickRgba(file);
    ASSERT_EQ(rgba.size(), 32u * 16 * 4);
    // Lossy: block centres stay within a few steps of the original.
    for (uint32_t x : {4u, 27u}) {
        // Four bytes per pixel and 32 pixels per row: x = 4 in row 8 starts at byte 1040. The
        // casts to uint8_t below matter where char is signed, because a blue of 230 would
        // otherwise read as a negative number.
        const size_t at = (8 * 32 + x) * 4;
        const VORN::ColourValue want = image.getColourAt(x, 8, 0);
        EXPECT_NEAR(static_cast<uint8_t>(rgba[at]), want.r * 255, 6);
        EXPECT_NEAR(static_cast<uint8_t>(rgba[at + 1]), want.g * 255, 6);
        EXPECT_NEAR(static_cast<uint8_t>(rgba[at + 2]), want.b * 255, 6);
    }
    const VORN::Image back = loadFile(file);
    // JPEG carries no alpha, so the picture comes back with three channels although it was saved
    // from a four-channel image.
    EXPECT_EQ(back.getFormat(), VORN::PF_R8G8B8);
    EXPECT_NEAR(back.getColourAt(4, 8, 0).r, 0.8f, 0.03f);
}

TEST(Image, PicturesMadeByImageMagickReadAsImageMagickSeesThem)
{
    testsupport::TempDir dir;
    struct Case {
        std::string name;
        std::vector<std::string> args;  // between the canvas and the output
        VORN::PixelFormat format;
    };
    const std::string canvas = "gradient:#FF2000-#0040C0";
    // The last member is the format the loader should choose by itself. Grey files stay one
    // channel wide, while palette and 16-bit files are expanded or reduced to plain 8-bit colour.
    const Case cases[] = {
        {"rgb.png", {"-define", "png:color-type=2"}, VORN::PF_R8G8B8},
        {"rgba.png", {"-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel"}, VORN::PF_A8R8G8B8},
        {"grey.png", {"-colorspace", "Gray", "-define", "png:color-type=0"}, VORN::PF_L8},
        {"greyalpha.png", {"-colorspace", "Gray", "-alpha", "set", "-channel", "A", "-evaluate", "set", "30%",
                           "+channel", "-define", "png:color-type=4"}, VORN::PF_BYTE_LA},
        {"palette.png", {"-colors", "8", "-type", "Palette", "-define", "png:color-type=3"}, VORN::PF_R8G8B8},
        {"deep.png", {"-depth", "16"}, VORN::PF_R8G8B8},
        {"interlaced.png", {"-interlace", "PNG"}, VORN::PF_R8G8B8},
        {"grey.jpg", {"-colorspace", "Gray", "-type", "Grayscale"}, VORN::PF_L8},
    };
    for (const auto& c : cases) {
        const fs::path file = dir.path() / c.name;
        // Gradients come out 16 bits deep unless told otherwise.
        std::vector<std::string> argv{kConvert, "-size", "7x5", canvas, "-depth", "8"};
        // The case's own options follow the general "-depth 8", and the later setting wins. This
        // is how deep.png still becomes a 16-bit file.
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back(file.string());
        ASSERT_EQ(testsupport::runProgram(argv), 0) << c.name;
        const VORN::Image image = loadFile(file);
        EXPECT_EQ(image.getWidth(), 7u) << c.name;
        EXPECT_EQ(image.getHeight(), 5u) << c.name;
        EXPECT_EQ(image.getFormat(), c.format) << c.name;
        std::string want = magickRgba(file);
        if (c.name == "deep.png") {
            // 16-bit channels are cut to their high byte; ImageMagick rounds instead.
            const std::string ours = ourRgba(image);
            // Cutting 0x12FF gives 0x12 while rounding gives 0x13, so the two decoders may differ
            // by one step. Sizes are asserted first because the loop indexes both strings.
            ASSERT_EQ(ours.size(), want.size());
            for (size_t i = 0; i < ours.size(); ++i)
                EXPECT_NEAR(static_cast<uint8_t>(ours[i]), static_cast<uint8_t>(want[i]), 1);
            continue;
        }
        EXPECT_EQ(testsupport::toHex(ourRgba(image)), testsupport::toHex(want)) << c.name;
    }

    // A colour JPEG decodes close to what ImageMagick decodes (both libjpeg, settings may differ).
    const fs::path jpg = dir.path() / "colour.jpg";
    ASSERT_EQ(testsupport::runProgram({kConvert, "-size", "16x16", "xc:#3080D0", "-quality", "95", jpg.string()}), 0);
    const VORN::Image image = loadFile(jpg);
    const std::string want = magickRgba(jpg);
    // Blue is byte 2 of a pixel, so the centre pixel (8, 8) has it at offset 546.
    EXPECT_NEAR(image.getColourAt(8, 8, 0).b * 255, static_cast<uint8_t>(want[(8 * 16 + 8) * 4 + 2]), 2);
}

TEST(Image, BrokenPicturesRaiseAndLeaveTheImageAlone)
{
    testsupport::TempDir dir;
    const fs::path png = dir.path() / "ok.png";
    const fs::path jpg = dir.path() / "ok.jpg";
    // Plasma is noisy and compresses poorly, so the middle of each file falls within pixel data.
    // That is where the truncated and altered variants below do their damage.
    ASSERT_EQ(testsupport::runProgram({kConvert, "-size", "40x30", "plasma:", png.string()}), 0);
    ASSERT_EQ(testsupport::runProgram({kConvert, "-size", "40x30", "plasma:", jpg.string()}), 0);
    const std::string pngBytes = testsupport::readFileBytes(png);
    const std::string jpgBytes = testsupport::readFileBytes(jpg);

    // A PNG header claiming 100000 x 100000 pixels, with correct checksums.
    std::string huge = testsupport::hexBytes("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52 00 01 86 A0 00 01 86 A0 "
                                             "08 06 00 00 00");
    {
        // CRC-32 over the chunk type and data.
        uint32_t crc = 0xFFFFFFFFu;
        // Counting starts at 12 to skip the 8 signature bytes and the 4 length bytes, neither of
        // which the chunk checksum covers. That leaves 17 bytes: the 4 of the type and 13 of data.
        for (size_t i = 12; i < huge.size(); ++i) {
            crc ^= static_cast<uint8_t>(huge[i]);
            // The inner subtraction gives all ones when the low bit is set and zero otherwise, so
            // the polynomial is mixed in without a branch.
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        // PNG stores numbers with the highest byte first, hence the shifts from 24 down to 0.
        for (int s = 24; s >= 0; s -= 8)
            huge.push_back(static_cast<char>((crc >> s) & 0xFF));
    }
    std::string flipped = pngBytes;
    // The XOR flips four bits, so the byte is sure to change. PNG guards its data with checksums;
    // JPEG has none, which is why only the PNG gets this variant.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);

    const std::string broken[] = {
        "",
        "not a picture",
        pngBytes.substr(0, 8),
        pngBytes.substr(0, pngBytes.size() / 2),
        flipped,
        huge,
        jpgBytes.substr(0, 3),
        jpgBytes.substr(0, jpgBytes.size() / 2),
    };
    VORN::Image image = pattern(3, 2, VORN::PF_A8R8G8B8);
    const std::string before = ourRgba(image);
    // One image object goes through the whole list, so anything a failed load left behind would
    // also show up in the later rounds. The byte count in the message tells which input failed.
    for (const auto& bytes : broken) {
        EXPECT_THROW(image.loadFromMemory(bytes.data(), bytes.size()), VORN::InvalidParametersException)
            << bytes.size();
        EXPECT_EQ(image.getWidth(), 3u);
        EXPECT_EQ(ourRgba(image), before);
    }
}

TEST(Image, SaveReplacesWholeFilesOnlyAndRefusesUnknownKinds)
{
    testsupport::TempDir dir;
    const VORN::Image image = pattern(4, 4, VORN::PF_R8G8B8);
    const fs::path file = dir.path() / "shot.png";
    testsupport::writeFileBytes(file, "old");
    image.save(file.string());
    EXPECT_EQ(identify(file), "PNG 4 4");
    // Just one directory entry means the old file was replaced and no temporary file stayed beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    EXPECT_THROW(image.save((dir.path() / "no" / "such" / "folder.png").string()), VORN::IOException);
    EXPECT_THROW(image.save((dir.path() / "shot.bmp").string()), VORN::InvalidParametersException);
    EXPECT_THROW(VORN::Image().save((dir.path() / "empty.png").string()), VORN::InvalidParametersException);
    // Still one entry: the refused saves created neither an output file nor the missing "no"
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Image, FlipsReverseRowsOrColumns)
{
    uint8_t bytes[] = {1, 2, 3, 4, 5, 6};  // 3 x 2, L8
    VORN::Image image;
    image.loadDynamicImage(bytes, 3, 2, VORN::PF_L8);
    // The checks read the caller's array, not the image, because loadDynamicImage borrows the
    // block and the flips work in place. The second flip starts from the result of the first, so
    // both together reverse the six bytes.
    image.flipAroundX();
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
    image.flipAroundY();
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));

    VORN::Image colour = pattern(3, 1, VORN::PF_A8R8G8B8);
    const VORN::ColourValue first = colour.getColourAt(0, 0, 0);
    colour.flipAroundY();
    EXPECT_EQ(colour.getColourAt(2, 0, 0), first);  // whole pixels move, bytes stay in order
}

TEST(Image, BilinearResizeSamplesPixelCentres)
{
    struct Case {
        std::vector<uint8_t> source;
        uint32_t newWidth;
        VORN::Image::Filter filter;
        std::vector<uint8_t> expected;
    };
    // Target pixel i samples the source at (i + 0.5) * old / new - 0.5, held within the ends.
    // Going from 2 to 4 pixels gives -0.25, 0.25, 0.75 and 1.25, hence 0, 63.75, 191.25 and 255
    // before rounding. Going from 4 to 2 lands at 0.5 and 2.5, giving 50 and 227.5.
    const Case cases[] = {
        {{0, 255}, 4, VORN::Image::FILTER_BILINEAR, {0, 64, 191, 255}},
        {{0, 100, 200, 255}, 2, VORN::Image::FILTER_BILINEAR, {50, 228}},
        {{10, 20, 30}, 3, VORN::Image::FILTER_BILINEAR, {10, 20, 30}},
        {{0, 255}, 4, VORN::Image::FILTER_NEAREST, {0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> source = c.source;
        VORN::Image image;
        image.loadDynamicImage(source.data(), static_cast<uint32_t>(source.size()), 1, VORN::PF_L8);
        image.resize(c.newWidth, 1, c.filter);
        // After the resize the image points at storage of the new size, so data and size must be
        // read from it and not from the source vector.
        EXPECT_EQ(std::vector<uint8_t>(image.getData(), image.getData() + image.getSize()), c.expected);
        EXPECT_EQ(source, c.source);  // the borrowed block is not written
    }

    // Two dimensions and a format change in one call.
    uint8_t grey[] = {0, 255, 255, 0};
    const VORN::PixelBox src(2, 2, 1, VORN::PF_L8, grey);
    std::vector<uint8_t> out(3 * 3 * 4);
    const VORN::PixelBox dst(3, 3, 1, VORN::PF_A8R8G8B8, out.data());
    VORN::Image::scale(src, dst);
    // Byte 16 is pixel (1, 1) of a row of three. It weighs the four source pixels equally, giving
    // 127.5 and so 80, and alpha is filled with FF. The corner checks below read the blue byte of
    // pixels (0, 0) and (2, 0), which clamp to source corners.
    EXPECT_EQ(testsupport::toHex(std::string(out.begin() + 16, out.begin() + 20)), "80 80 80 FF");  // centre
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[8], 255);
}
