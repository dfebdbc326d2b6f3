// The preview picture of project files: its size rule, crop, header, reading back and the atlas.
#include "app/ProjectPreview.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "TestSupport.h"

using namespace zel;
using testsupport::TempDir;

namespace {

uint32_t u32At(const uint8_t* p)
{
    // Each byte is widened to uint32_t before its shift: a plain uint8_t would be promoted to int,
    // and a top byte of 128 or more shifted by 24 would run into the sign bit. Assembling byte by
    // byte also gives the little-endian value on every host.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Blue carries x / 5 and green y / 5, so a pixel of the preview tells where it came from.
ViewportPicture gradientPicture(int w, int h)
{
    ViewportPicture picture;
    picture.width = w;
    picture.height = h;
    picture.pixels.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &picture.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // The step of 5 lets a 1280-pixel side fit one byte without wrapping: x = 1279 gives
            // 255. A longer side would start again at 0, and a colour would no longer name a
            // single origin.
            p[0] = uint8_t(x / 5);
            p[1] = uint8_t(y / 5);
            // Red is constant, so it shows channel order: a preview that swapped blue and red
            // would not have 77 in its third byte.
            p[2] = 77;
            p[3] = 200;
        }
    return picture;
}

// One colour everywhere survives scaling and cropping unchanged, so tests can look for the exact
// b, g, r values in the result instead of allowing for blur.
ViewportPicture flatPicture(int w, int h, uint8_t b, uint8_t g, uint8_t r)
{
    ViewportPicture picture;
    picture.width = w;
    picture.height = h;
    picture.pixels.resize(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        picture.pixels[i] = b;
        picture.pixels[i + 1] = g;
        picture.pixels[i + 2] = r;
        picture.pixels[i + 3] = 255;
    }
    return picture;
}

// A bitmap header followed by rows, for the reading tests.
std::string bitmap(const char magic[2], int32_t width, int32_t height, uint16_t bits, uint32_t pixelBytes,
                   const std::string& rows)
{
    // The header fields not set below, such as compression at 30, stay zero. Nothing is checked
    // here, so a test can pass sizes that contradict each other.
    std::string out(54, '\0');
    out[0] = magic[0];
    out[1] = magic[1];
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = char(v >> (8 * i));
    };
    // The file size always follows the real length of the rows, whereas the pixel byte count at 34
    // is whatever the caller passes. That is how a case can claim more pixel data than it holds.
    put32(2, 54 + uint32_t(rows.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    // A negative height keeps its two's complement bits through the cast, which is how a bitmap
    // marks rows stored top to bottom.
    put32(22, uint32_t(height));
    out[26] = 1;
    out[28] = char(bits & 0xFF);
    out[29] = char(bits >> 8);
    put32(34, pixelBytes);
    return out + rows;
}

}  // namespace

struct PreviewSizeCase {
    int w, h;
    int side;
    // Total file size: 54 header bytes plus side times the row stride. Side 98 has 294 bytes of
    // pixels per row, padded to 296, so 54 + 98 x 296 = 29062; side 97 pads 291 to 292, so 54 + 97
    // x 292 = 28378.
    uint32_t sizeField;
    // Source coordinate (in gradient units of 5 pixels) the first preview pixel comes from.
    int firstBlue, firstGreen;
};

class PreviewSize : public ::testing::TestWithParam<PreviewSizeCase> {};

TEST_P(PreviewSize, ShorterSideBecomesTheSquareAndTheCentreIsKept)
{
    const PreviewSizeCase c = GetParam();
    const ProjectPreviewImage image = makeProjectPreview(gradientPicture(c.w, c.h));
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.side(), c.side);
    // Bitmap rows are padded to a multiple of 4 bytes; adding 3 and clearing the two low bits
    // rounds up, as in 294 + 3 = 297, which becomes 296.
    const uint32_t stride = (3u * uint32_t(c.side) + 3u) & ~3u;
    EXPECT_EQ(image.rows.size(), size_t(c.side) * stride);
    EXPECT_EQ(u32At(image.fileHeader + 2), c.sizeField);
    EXPECT_EQ(image.bytes().size(), c.sizeField);
    // Where the crop starts shows in the first pixel's origin (within the blur of one sample).
    EXPECT_NEAR(image.rows[0], c.firstBlue, 1);
    EXPECT_NEAR(image.rows[1], c.firstGreen, 1);
    EXPECT_EQ(image.rows[2], 77);
}

// 1280 x 720: resize to 174 x 98, left offset 38, so the first pixel comes from x = 38.5 x
// 1280/174 - 0.5 = 282.7, blue 56. 800 x 600: single precision gives 130 x 97, left offset 16,
// x = 16.5 x 800/130 - 0.5 = 101.0, blue 20.
INSTANTIATE_TEST_SUITE_P(Views, PreviewSize,
                         ::testing::Values(PreviewSizeCase{1280, 720, 98, 29062, 56, 0},
                                           PreviewSizeCase{720, 1280, 98, 29062, 0, 56},
                                           PreviewSizeCase{800, 600, 97, 28378, 20, 0},
                                           PreviewSizeCase{600, 800, 97, 28378, 0, 20},
                                           PreviewSizeCase{98, 98, 98, 29062, 0, 0}));

TEST(ProjectPreview, HeadersOfA1280x720View)
{
    const ProjectPreviewImage image = makeProjectPreview(gradientPicture(1280, 720));
    const std::string bytes = image.bytes();
    ASSERT_GE(bytes.size(), 54u);
    // Reading through uint8_t keeps bytes of 128 and above from turning negative, as they can with
    // plain char. The pointer refers into the local string, which therefore has to stay unchanged
    // while it is used.
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(bytes.substr(0, 2), "KV");
    EXPECT_EQ(u32At(b + 2), 29062u);
    EXPECT_EQ(u32At(b + 6), 0u);
    EXPECT_EQ(u32At(b + 10), 54u);
    EXPECT_EQ(u32At(b + 14), 40u);
    EXPECT_EQ(int32_t(u32At(b + 18)), 98);
    // The minus sign marks top-down rows, so the first stored row is the top of the picture.
    EXPECT_EQ(int32_t(u32At(b + 22)), -98);
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 24);
    EXPECT_EQ(u32At(b + 30), 0u);
    // Pixel bytes alone, fill included: 98 rows x 296 = 29008, which is the file size less the 54
    // header bytes.
    EXPECT_EQ(u32At(b + 34), 29008u);
    for (size_t i = 38; i < 54; ++i)
        EXPECT_EQ(b[i], 0) << i;
    // Row fill: 98 x 3 = 294 bytes of pixels, then two zero bytes up to the stride of 296.
    EXPECT_EQ(b[54 + 294], 0);
    EXPECT_EQ(b[54 + 295], 0);
}

TEST(ProjectPreview, NoPictureGivesTheEmptyResult)
{
    EXPECT_TRUE(makeProjectPreview(ViewportPicture{}).empty());
    ViewportPicture tooFewBytes = flatPicture(100, 100, 1, 2, 3);
    // A 100 x 100 picture needs 40000 bytes, so 100 bytes contradict its stated size.
    tooFewBytes.pixels.resize(100);
    EXPECT_TRUE(makeProjectPreview(tooFewBytes).empty());
    // A 1-pixel-high view of 50 pixels: 98/50 x 1 truncates to 1, fine; a wider one still works.
    EXPECT_FALSE(makeProjectPreview(flatPicture(50, 1, 1, 2, 3)).empty());
    ViewportPicture negative = flatPicture(4, 4, 1, 2, 3);
    // The width is changed after the buffer has been built, because flatPicture(-4, 4, ...) would
    // turn -4 into a huge size_t and ask for an impossible allocation.
    negative.width = -4;
    EXPECT_TRUE(makeProjectPreview(negative).empty());
    const ProjectPreviewImage empty = makeProjectPreview(ViewportPicture{});
    // An empty preview writes no bytes at all, not a bare 54-byte header.
    EXPECT_TRUE(empty.bytes().empty());
    EXPECT_EQ(u32At(empty.fileHeader + 2), 0u);
}

TEST(ProjectPreview, ReadsBackWhatWasWritten)
{
    TempDir dir;
    const ProjectPreviewImage image = makeProjectPreview(gradientPicture(1280, 720));
    const auto file = dir.path() / "a.kvtx";
    // Three more bytes follow the picture, so the reader has to stop where the header says and not
    // take the whole rest of the file as pixels. The explicit length 3 is needed because the
    // leading zero byte would otherwise end the literal.
    testsupport::writeFileBytes(file, image.bytes() + std::string("\x00\xA8\x28", 3));

    const ProjectPreviewPixels read = readProjectPreview(file.string());
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.width, 98);
    EXPECT_EQ(read.height, 98);
    EXPECT_EQ(read.pixelFormat, kPreviewPixelFormatBGR24);
    // The pixels read back are tightly packed, 294 bytes per row, while the written rows are 296
    // bytes apart. The comparison below therefore steps through the two buffers with different
    // strides, at the first, a middle and the last row.
    ASSERT_EQ(read.pixels.size(), 98u * 98u * 3u);
    for (int row : {0, 50, 97})
        EXPECT_EQ(0, std::memcmp(read.pixels.data() + size_t(row) * 294, image.rows.data() + size_t(row) * 296, 294))
            << row;
}

TEST(ProjectPreview, PositiveHeightIsTurnedUpsideDown)
{
    // Two rows of one pixel, stored bottom row first (stride 4).
    const std::string rows = std::string("\x01\x02\x03\x00", 4) + std::string("\x04\x05\x06\x00", 4);
    for (const char* magic : {"BM", "KV"}) {
        // The same stored rows are parsed with height 2 and then -2, so only the sign can account
        // for the swapped order. The fill byte of each row must be gone from the result: 6 bytes
        // remain of the 8 stored.
        const ProjectPreviewPixels up = parseProjectPreview(bitmap(magic, 1, 2, 24, 8, rows));
        ASSERT_FALSE(up.empty()) << magic;
        EXPECT_EQ(up.height, 2);
        EXPECT_EQ(std::string(up.pixels.begin(), up.pixels.end()), "\x04\x05\x06\x01\x02\x03");
        const ProjectPreviewPixels down = parseProjectPreview(bitmap(magic, 1, -2, 24, 8, rows));
        ASSERT_FALSE(down.empty());
        EXPECT_EQ(std::string(down.pixels.begin(), down.pixels.end()), "\x01\x02\x03\x04\x05\x06");
    }
}

struct BadPreviewCase {
    const char* what;
    std::string bytes;
};

class BadPreview : public ::testing::TestWithParam<BadPreviewCase> {};

TEST_P(BadPreview, IsTreatedAsNoPreview)
{
    TempDir dir;
    const auto file = dir.path() / "bad.kvtx";
    testsupport::writeFileBytes(file, GetParam().bytes);
    // Each case goes through both the file reader and the in-memory parser, so the two have to
    // agree on what they reject.
    EXPECT_TRUE(readProjectPreview(file.string()).empty());
    EXPECT_TRUE(parseProjectPreview(GetParam().bytes).empty());
}

const std::string kRow3 = std::string(12, '\x11');  // room for one row of 3 pixels plus fill

// Most cases start from a consistent 3 x 1 picture with 12 pixel bytes and spoil one field. The
// extreme numbers aim at integer overflow: 54 + 0xFFFFFFF0 wraps to 38 in 32 bits and would seem
// to fit the file, 0x7FFFFFFF x 3 exceeds 32 bits, and INT32_MIN has no positive counterpart in
// int32_t.
INSTANTIATE_TEST_SUITE_P(
    Headers, BadPreview,
    ::testing::Values(BadPreviewCase{"empty", ""},
                      BadPreviewCase{"54 bytes only", bitmap("KV", 1, 1, 24, 0, "")},
                      BadPreviewCase{"other magic", bitmap("XY", 3, 1, 24, 12, kRow3)},
                      BadPreviewCase{"32 bits", bitmap("KV", 3, 1, 32, 12, kRow3)},
                      BadPreviewCase{"zero width", bitmap("KV", 0, 1, 24, 12, kRow3)},
                      BadPreviewCase{"negative width", bitmap("KV", -3, 1, 24, 12, kRow3)},
                      BadPreviewCase{"zero height", bitmap("KV", 3, 0, 24, 12, kRow3)},
                      BadPreviewCase{"height 4097", bitmap("KV", 1, 4097, 24, 12, kRow3)},
                      BadPreviewCase{"most negative height", bitmap("KV", 1, INT32_MIN, 24, 12, kRow3)},
                      BadPreviewCase{"size beyond the file", bitmap("KV", 3, 1, 24, 0xFFFFFFF0u, kRow3)},
                      BadPreviewCase{"rows shorter than the width", bitmap("KV", 3, 2, 24, 12, kRow3)},
                      BadPreviewCase{"huge width", bitmap("KV", 0x7FFFFFFF, 1, 24, 12, kRow3)}),
    [](const auto& testInfo) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "54 bytes
        // only" becomes "54_bytes_only". The names must also stay distinct after this replacement.
        std::string name;
        for (char c : std::string(testInfo.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ProjectPreview, MissingFileHasNoPreview)
{
    EXPECT_TRUE(readProjectPreview("/nonexistent/folder/a.kvtx").empty());
}

// --- atlas ----------------------------------------------------------------------------------------

class PreviewAtlasTest : public ::testing::Test {
protected:
    std::string withPreview(const std::string& name, uint8_t blue)
    {
        const auto file = dir.path() / name;
        // The 1280 x 720 source gives a 98-pixel preview, the size the atlas numbers below rely
        // on. The trailing "x" stands in for further file content after the picture.
        testsupport::writeFileBytes(file, makeProjectPreview(flatPicture(1280, 720, blue, 20, 30)).bytes() + "x");
        return file.string();
    }
    std::string withoutPreview(const std::string& name)
    {
        const auto file = dir.path() / name;
        // The length is explicit because the text begins with a zero byte. At 17 bytes the file is
        // shorter than a bitmap header.
        testsupport::writeFileBytes(file, std::string("\x00\xA8\x28 not a picture", 17));
        return file.string();
    }
    TempDir dir;
};

TEST_F(PreviewAtlasTest, ThirtyPreviewsGiveTwentyFiveNamesInGridOrder)
{
    std::vector<std::string> paths;
    // The file index is used as the blue value, so a pixel in the atlas shows which file was drawn
    // there.
    for (int i = 0; i < 30; ++i)
        paths.push_back(withPreview("p" + std::to_string(i) + ".kvtx", uint8_t(i)));
    const PreviewAtlas atlas = buildPreviewAtlas(paths);
    // The grid is 5 x 5, so the last five of the 30 paths get no entry, not even an empty name.
    ASSERT_EQ(atlas.names.size(), 25u);
    EXPECT_EQ(atlas.names[0], "previewImg_00");
    EXPECT_EQ(atlas.names[4], "previewImg_40");
    // The first digit is the column and the second the row, filled row by row: index 6 is column 6
    // % 5 = 1, row 6 / 5 = 1, and index 7 is column 2, row 1.
    EXPECT_EQ(atlas.names[6], "previewImg_11");
    EXPECT_EQ(atlas.names[7], "previewImg_21");
    EXPECT_EQ(atlas.names[24], "previewImg_44");
    // A cell is the 98-pixel preview with a 2-pixel frame on each side, 98 + 4 = 102, and five
    // cells make 510.
    EXPECT_EQ(atlas.cellSide, 102);
    EXPECT_EQ(atlas.side, 510);
    ASSERT_EQ(atlas.workArea.size(), 510u * 510u * 4u);

    const PreviewAtlasCell& seventh = atlas.cells[6];
    EXPECT_EQ(seventh.left, 102 + 2);
    EXPECT_EQ(seventh.top, 102 + 2);
    EXPECT_EQ(seventh.width, 98);
    EXPECT_EQ(seventh.height, 98);

    auto pixel = [&](int x, int y) { return &atlas.workArea[(size_t(y) * 510 + size_t(x)) * 4]; };
    // Inside the seventh cell: the seventh file's colour with alpha 255; the frame stays zero.
    EXPECT_EQ(pixel(104, 104)[0], 6);
    EXPECT_EQ(pixel(104, 104)[1], 20);
    EXPECT_EQ(pixel(104, 104)[2], 30);
    EXPECT_EQ(pixel(104, 104)[3], 255);
    // The picture covers 104 to 201 in both directions, so this is its last pixel, while 103 and
    // 202 already belong to the frame.
    EXPECT_EQ(pixel(104 + 97, 104 + 97)[0], 6);
    EXPECT_EQ(pixel(103, 104)[3], 0);
    EXPECT_EQ(pixel(104 + 98, 104)[3], 0);
}

TEST_F(PreviewAtlasTest, FilesWithoutPreviewGetEmptyNames)
{
    const std::vector<std::string> mixed = {withoutPreview("a.kvtx"), withPreview("b.kvtx", 1),
                                            (dir.path() / "missing.kvtx").string(), withPreview("c.kvtx", 2)};
    const PreviewAtlas atlas = buildPreviewAtlas(mixed);
    // Names run parallel to the paths, but cells exist only for files that have a preview, and
    // only those use up a grid place. The fourth path therefore gets the second cell, column 1,
    // row 0.
    EXPECT_EQ(atlas.names, (std::vector<std::string>{"", "previewImg_00", "", "previewImg_10"}));
    ASSERT_EQ(atlas.cells.size(), 2u);
    EXPECT_EQ(atlas.cells[1].left, 102 + 2);
    EXPECT_EQ(atlas.cells[1].top, 2);

    const std::vector<std::string> none = {withoutPreview("d.kvtx"), withoutPreview("e.kvtx")};
    const PreviewAtlas empty = buildPreviewAtlas(none);
    EXPECT_EQ(empty.names, (std::vector<std::string>{"", ""}));
    // With no preview at all there is no side to derive a cell size from, and no pixel area is
    // made.
    EXPECT_EQ(empty.side, 0);
    EXPECT_TRUE(empty.workArea.empty());
}

TEST_F(PreviewAtlasTest, SmallerLaterPreviewsAreClippedToTheirCell)
{
    // The first preview fixes s = 98; a later 97-pixel one fills 97 x 97 of its cell.
    const std::string first = withPreview("a.kvtx", 9);
    const auto small = dir.path() / "b.kvtx";
    testsupport::writeFileBytes(small, makeProjectPreview(flatPicture(800, 600, 50, 60, 70)).bytes());
    const PreviewAtlas atlas = buildPreviewAtlas({first, small.string()});
    ASSERT_EQ(atlas.cells.size(), 2u);
    auto pixel = [&](int x, int y) { return &atlas.workArea[(size_t(y) * size_t(atlas.side) + size_t(x)) * 4]; };
    // The second picture starts at (104, 2), so its 97 pixels end at (200, 98). The next pixel
    // diagonally, (201, 99), would be covered by a 98-pixel picture but here has to stay
    // transparent.
    EXPECT_EQ(pixel(104 + 96, 2 + 96)[0], 50);
    EXPECT_EQ(pixel(104 + 97, 2 + 97)[3], 0);
}

// The picture is an ordinary 24-bit top-down bitmap apart from its magic: with "BM" put back,
// ImageMagick reads it with the same size, colours and row order.
TEST(ProjectPreview, ReadableByImageMagickAsABitmap)
{
    const ProjectPreviewImage image = makeProjectPreview(gradientPicture(1280, 720));
    ASSERT_FALSE(image.empty());
    std::string bytes = image.bytes();
    ASSERT_EQ(bytes.substr(0, 2), "KV");
    bytes[0] = 'B';
    bytes[1] = 'M';
    TempDir dir;
    const auto file = dir.path() / "preview.bmp";
    testsupport::writeFileBytes(file, bytes);
    const ProjectPreviewPixels ours = parseProjectPreview(bytes);
    // The lambda below indexes with a fixed row length of 98, so another width has to stop the
    // test here.
    ASSERT_EQ(ours.width, 98);

    auto expected = [&](int x, int y) {
        const uint8_t* p = &ours.pixels[(size_t(y) * 98 + size_t(x)) * 3];
        // Pixels are stored blue, green, red, so the order is reversed for the srgb(r,g,b) text
        // that ImageMagick prints.
        return "srgb(" + std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]) + ")";
    };
    std::string out;
    const int rc = testsupport::runProgram(
        {"identify", "-format", "%w %h %[pixel:p{0,0}] %[pixel:p{97,0}] %[pixel:p{0,97}]", file.string()}, &out);
    // 127 is the usual shell status for a command that was not found; the test is then skipped,
    // since that says nothing about the picture.
    if (rc == 127)
        GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "98 98 " + expected(0, 0) + " " + expected(97, 0) + " " + expected(0, 97));
    // If the top and bottom corners had the same colour, the comparison above could not notice
    // rows read in the wrong order.
    EXPECT_NE(expected(0, 0), expected(0, 97));  // the gradient runs top to bottom
}
