/*
 * Tests the picture resize task: its filter weights, its results and its choice between two paths.
 * resizeOnWorkers builds the task from two pixel boxes and runs it on a scene manager's workers,
 * while some tests call execute directly with a worker index and a count. Results are compared
 * with hand-computed weighted means, with ImageMagick's convolution or with a second run. The task
 * works on bytes when both boxes share one tightly packed format and through the engine's colour
 * conversion otherwise, which directBytes tells apart. The convolution tests need the program at
 * kConvert.
 */
#include "foundation/ImageUtili.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/PixelUtil.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

using zel::ImageUtili;

namespace {

const char* const kConvert = "/usr/bin/convert";

// The 3 x 3 weights of an equal-size resize: taps 0.28125, 0.75, 0.28125 in each direction.
constexpr double kCentre = 0.5625;
// One tap of 0.28125 times one of 0.75; a corner is 0.28125 squared and the centre 0.75 squared.
constexpr double kSide = 0.2109375;
constexpr double kCorner = 0.0791015625;
// The nine weights together: 0.5625 + 4 * 0.2109375 + 4 * 0.0791015625. Results are divided by it,
// as the weights do not add up to 1.
constexpr double kSum = 1.72265625;

// Bytes that vary over the picture without a simple pattern.
VORN::Image testPicture(uint32_t w, uint32_t h, VORN::PixelFormat format)
{
    VORN::Image image;
    image.create(w, h, format);
    uint8_t* p = image.getData();
    uint32_t state = 12345;
    for (size_t i = 0; i < image.getSize(); ++i) {
        // The fixed start value makes the same picture in every run. Bits 16 to 23 are taken
        // because the low bits of such a generator repeat after few steps.
        state = state * 1103515245u + 12345u;
        p[i] = static_cast<uint8_t>(state >> 16);
    }
    return image;
}

// Runs the resize of src into dst on a scene manager's workers.
void resizeOnWorkers(VORN::PixelBox& src, VORN::PixelBox& dst, size_t workers, bool* direct = nullptr)
{
    // Task and scene live only in this call, and callers read the destination right after it, so
    // the work must be finished on return.
    VORN::Root root;
    VORN::SceneManager* scene =
        root.createSceneManager(VORN::ST_GENERIC, workers, VORN::INSTANCING_CULLING_THREADED, "resize");
    ImageUtili task = ImageUtili::makeResize(&src, &dst);
    if (direct)
        *direct = task.directBytes;
    scene->executeUserScalableTask(&task, true);
}

// std::to_chars ignores the locale and gives the shortest text that reads back as the same value.
// A decimal comma would break the kernel text, where commas separate the weights.
std::string number(double v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// ImageMagick's convolution of a picture file with the equal-size weights, as raw bytes.
std::string magickConvolve(const std::string& file, const char* rawFormat)
{
    // Divided by the sum, the weights add up to 1 and keep the brightness.
    const std::string c = number(kCorner / kSum), s = number(kSide / kSum), m = number(kCentre / kSum);
    const std::string kernel = "3x3: " + c + "," + s + "," + c + " " + s + "," + m + "," + s + " " + c + "," + s + "," + c;
    std::string out;
    // The edge setting repeats border pixels, which matches the clamped source positions of the
    // resize. Depth 8 gives one byte per channel.
    EXPECT_EQ(testsupport::runProgram({kConvert, file, "-virtual-pixel", "edge", "-morphology", "Convolve", kernel,
                                       "-depth", "8", std::string(rawFormat) + ":-"},
                                      &out),
              0);
    return out;
}

}  // namespace

TEST(ImageUtili, FilterWeights)
{
    struct Case {
        float d, weight;
    };
    // The weight is the same for either sign and has fallen to 0 at distance 2, so at equal size
    // only the offsets -1, 0 and 1 count.
    const Case cases[] = {
        {0.0f, 0.75f},        {-1.0f, 0.28125f},   {1.0f, 0.28125f},  {-1.5f, 0.0703125f},
        {-0.5f, 0.609375f},   {0.5f, 0.609375f},   {2.0f, 0.0f},      {-2.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ImageUtili::filterWeight(c.d), c.weight) << c.d;
}

TEST(ImageUtili, EqualSizeIsTheThreeByThreeMeanWithClampedEdges)
{
    // One bright pixel in the middle of a dark 5 x 5 picture: the 3 x 3 weights appear around it.
    VORN::Image in;
    in.create(5, 5, VORN::PF_L8);
    std::memset(in.getData(), 0, 25);
    in.getData()[12] = 255;
    VORN::Image out;
    out.create(5, 5, VORN::PF_L8);
    VORN::PixelBox src = in.getPixelBox(), dst = out.getPixelBox();
    resizeOnWorkers(src, dst, 2);
    const uint8_t* o = out.getData();
    EXPECT_EQ(o[12], static_cast<int>(255 * kCentre / kSum));   // 83
    EXPECT_EQ(o[7], static_cast<int>(255 * kSide / kSum));      // 31
    EXPECT_EQ(o[13], static_cast<int>(255 * kSide / kSum));
    // 255 * 0.0791015625 / 1.72265625 is 11.71; the expected 11 shows that fractions are cut off,
    // not rounded.
    EXPECT_EQ(o[6], static_cast<int>(255 * kCorner / kSum));    // 11
    EXPECT_EQ(o[18], static_cast<int>(255 * kCorner / kSum));
    // Indexes 0 and 2 lie two rows above the bright pixel, where the weight is 0.
    EXPECT_EQ(o[0], 0);
    EXPECT_EQ(o[2], 0);

    // A bright corner pixel of a 3 x 3 picture counts again for the clamped neighbours beyond the edge.
    VORN::Image corner;
    corner.create(3, 3, VORN::PF_L8);
    std::memset(corner.getData(), 0, 9);
    corner.getData()[0] = 255;
    VORN::Image cornerOut;
    cornerOut.create(3, 3, VORN::PF_L8);
    VORN::PixelBox csrc = corner.getPixelBox(), cdst = cornerOut.getPixelBox();
    resizeOnWorkers(csrc, cdst, 1);
    // Four of the nine taps land on pixel 0: the centre, two sides and one corner. That gives 255
    // * 1.0634765625 / 1.72265625 = 157.4, so 157.
    const double atCorner = 255 * (kCentre + 2 * kSide + kCorner) / kSum;
    EXPECT_NEAR(cornerOut.getData()[0], atCorner, 1.0);
    EXPECT_EQ(cornerOut.getData()[0], static_cast<int>(atCorner));
}

TEST(ImageUtili, EqualSizeAgreesWithImageMagicksConvolution)
{
    struct Case {
        VORN::PixelFormat format;
        const char* raw;
        uint32_t w, h;
    };
    // The 1 x 7 picture has a single column, so left and right taps are clamped onto it.
    const Case cases[] = {
        {VORN::PF_L8, "gray", 37, 23},
        {VORN::PF_BYTE_RGB, "rgb", 29, 31},
        {VORN::PF_BYTE_RGB, "rgb", 1, 7},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        VORN::Image in = testPicture(c.w, c.h, c.format);
        const std::string file = (dir.path() / "in.png").string();
        // PNG is lossless, so convert reads the very bytes that are resized here.
        in.save(file);
        VORN::Image out;
        out.create(c.w, c.h, c.format);
        VORN::PixelBox src = in.getPixelBox(), dst = out.getPixelBox();
        bool direct = false;
        resizeOnWorkers(src, dst, 3, &direct);
        EXPECT_TRUE(direct);

        const std::string expected = magickConvolve(file, c.raw);
        ASSERT_EQ(expected.size(), out.getSize()) << c.raw;
        int worst = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::abs(int(uint8_t(expected[i])) - int(out.getData()[i])));
        // Cutting fractions off can leave our byte one below a rounded result.
        EXPECT_LE(worst, 1) << c.raw << " " << c.w << "x" << c.h;
    }
}

TEST(ImageUtili, ColourPathBetweenFormatsAgreesWithImageMagick)
{
    // Different formats go through the engine's colour conversion.
    testsupport::TempDir dir;
    VORN::Image in = testPicture(19, 17, VORN::PF_BYTE_RGBA);
    for (size_t i = 3; i < in.getSize(); i += 4)
        in.getData()[i] = 255;  // opaque, so ImageMagick filters colour alone
    const std::string file = (dir.path() / "in.png").string();
    in.save(file);
    VORN::Image out;
    out.create(19, 17, VORN::PF_BYTE_BGRA);
    VORN::PixelBox src = in.getPixelBox(), dst = out.getPixelBox();
    // Starts as true so that the check for false proves the value was set.
    bool direct = true;
    resizeOnWorkers(src, dst, 4, &direct);
    EXPECT_FALSE(direct);

    const std::string expected = magickConvolve(file, "rgb");
    ASSERT_EQ(expected.size(), size_t(19 * 17 * 3));
    int worst = 0;
    for (uint32_t y = 0; y < 17; ++y)
        for (uint32_t x = 0; x < 19; ++x) {
            // getColourAt resolves the channel order of the format, so red, green and blue line up
            // with the rgb bytes.
            const VORN::ColourValue colour = out.getColourAt(x, y, 0);
            for (int ch = 0; ch < 3; ++ch) {
                const int ours = static_cast<int>(std::lround(colour[static_cast<unsigned>(ch)] * 255.0f));
                const int theirs = uint8_t(expected[(y * 19 + x) * 3 + static_cast<size_t>(ch)]);
                worst = std::max(worst, std::abs(ours - theirs));
            }
            EXPECT_FLOAT_EQ(colour.a, 1.0f);
        }
    EXPECT_LE(worst, 1);
}

TEST(ImageUtili, FlatPicturesStayFlat)
{
    // The weighted mean of equal bytes is that byte, for every value and size change.
    struct Size {
        uint32_t sw, sh, dw, dh;
    };
    const Size sizes[] = {{64, 48, 64, 48}, {64, 48, 100, 70}, {64, 48, 33, 17}};
    for (const Size& s : sizes) {
        for (int v = 0; v < 256; ++v) {
            std::vector<uint8_t> in(size_t(s.sw) * s.sh, static_cast<uint8_t>(v)), out(size_t(s.dw) * s.dh, 0);
            VORN::PixelBox src(s.sw, s.sh, 1, VORN::PF_L8, in.data()), dst(s.dw, s.dh, 1, VORN::PF_L8, out.data());
            ImageUtili task = ImageUtili::makeResize(&src, &dst);
            // Worker 0 of 1 does the whole picture in this thread, without a scene manager.
            task.execute(0, 1);
            // Because fractions are cut, a mean a hair below v would come out as v - 1, which is
            // why all 256 values are tried.
            const size_t wrong = static_cast<size_t>(std::count_if(out.begin(), out.end(), [v](uint8_t b) { return b != v; }));
            ASSERT_EQ(wrong, 0u) << "value " << v << " " << s.dw << "x" << s.dh;
        }
    }
}

TEST(ImageUtili, TwiceAsWideTakesHalfColumns)
{
    // One row, so every row tap reads it: column x reads around source column x / 2, with
    // fx = 0 (taps 0.28125, 0.75, 0.28125) or 0.5 (0.0703125, 0.609375, 0.609375).
    const uint8_t row[6] = {10, 200, 30, 250, 0, 90};
    VORN::Image in;
    in.create(6, 1, VORN::PF_L8);
    std::memcpy(in.getData(), row, 6);
    VORN::Image out;
    out.create(12, 1, VORN::PF_L8);
    VORN::PixelBox src = in.getPixelBox(), dst = out.getPixelBox();
    resizeOnWorkers(src, dst, 2);
    for (int x = 0; x < 12; ++x) {
        // For x = 3, c0 is 1 and the weights 0.0703125, 0.609375, 0.609375 meet 10, 200, 30:
        // 140.86 / 1.2890625 = 109.27, so 109 is expected.
        const int c0 = x / 2;
        const bool half = x % 2 == 1;
        const double w[3] = {half ? 0.0703125 : 0.28125, half ? 0.609375 : 0.75, half ? 0.609375 : 0.28125};
        double acc = 0, sum = 0;
        for (int j = -1; j <= 1; ++j) {
            const int col = std::clamp(c0 + j, 0, 5);
            acc += w[j + 1] * row[col];
            sum += w[j + 1];
        }
        const double exact = acc / sum;
        const int ours = out.getData()[x];
        // When the exact mean is almost a whole number, rounding error may push it to either side
        // before the fraction is cut, so 110.0 accepts 109 and 110.
        EXPECT_TRUE(ours == int(std::floor(exact - 1e-3)) || ours == int(std::floor(exact + 1e-3)))
            << "x " << x << ": " << ours << " for " << exact;
    }
}

TEST(ImageUtili, AnyNumberOfWorkersWritesEveryRowOnce)
{
    // Scaling down and up, with more workers than destination rows as well.
    struct Case {
        uint32_t sw, sh, dw, dh;
    };
    // The heights 3 and 1 are below eight workers, so some workers have no row to write.
    const Case cases[] = {{40, 30, 20, 15}, {16, 12, 33, 25}, {50, 40, 7, 3}, {9, 9, 9, 1}};
    for (const Case& c : cases) {
        VORN::Image in = testPicture(c.sw, c.sh, VORN::PF_BYTE_RGBA);
        VORN::Image one, many;
        one.create(c.dw, c.dh, VORN::PF_BYTE_RGBA);
        many.create(c.dw, c.dh, VORN::PF_BYTE_RGBA);
        // Filled with a marker so that a row no worker writes shows up against the single-worker
        // result.
        std::memset(many.getData(), 0xCD, many.getSize());
        VORN::PixelBox src = in.getPixelBox(), d1 = one.getPixelBox(), d8 = many.getPixelBox();
        resizeOnWorkers(src, d1, 1);
        resizeOnWorkers(src, d8, 8);
        EXPECT_EQ(std::memcmp(one.getData(), many.getData(), one.getSize()), 0)
            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

TEST(ImageUtili, OnlyResizeModeWithValidSizesTouchesTheDestination)
{
    VORN::Image in = testPicture(8, 8, VORN::PF_L8);
    VORN::Image out;
    out.create(8, 8, VORN::PF_L8);
    VORN::PixelBox src = in.getPixelBox(), dst = out.getPixelBox();

    ImageUtili other = ImageUtili::makeResize(&src, &dst);
    other.mode = 0;
    // The value 7 marks the destination, so that a resize which ran would show as a change.
    std::memset(out.getData(), 7, 64);
    other.execute(0, 1);
    EXPECT_EQ(out.getData()[0], 7);

    // Sizes larger than the boxes would read or write outside them: nothing happens.
    ImageUtili tooLarge = ImageUtili::makeResize(&src, &dst);
    tooLarge.destWidth = 16;
    tooLarge.execute(0, 1);
    EXPECT_EQ(out.getData()[0], 7);

    ImageUtili noSource = ImageUtili::makeResize(nullptr, &dst);
    noSource.execute(0, 1);
    EXPECT_EQ(out.getData()[0], 7);
}

TEST(ImageUtili, BytePathOnlyForOneTightlyPackedEightBitFormat)
{
    std::vector<uint8_t> a(64 * 4), b(64 * 4);
    struct Case {
        VORN::PixelFormat from, to;
        bool direct;
        int bytes;
    };
    // The last pair has 4 bytes per pixel on both sides but another channel order, so its bytes
    // cannot be mixed unconverted.
    const Case cases[] = {
        {VORN::PF_L8, VORN::PF_L8, true, 1},
        {VORN::PF_BYTE_LA, VORN::PF_BYTE_LA, true, 2},
        {VORN::PF_R8G8B8, VORN::PF_R8G8B8, true, 3},
        {VORN::PF_X8B8G8R8, VORN::PF_X8B8G8R8, true, 4},
        {VORN::PF_R8G8B8A8, VORN::PF_R8G8B8A8, true, 4},
        {VORN::PF_A8R8G8B8, VORN::PF_A8B8G8R8, false, 4},
    };
    for (const Case& c : cases) {
        VORN::PixelBox src(4, 4, 1, c.from, a.data()), dst(4, 4, 1, c.to, b.data());
        const ImageUtili task = ImageUtili::makeResize(&src, &dst);
        EXPECT_EQ(task.directBytes, c.direct) << c.from << " " << c.to;
        EXPECT_EQ(task.bytesPerPixel, c.bytes);
        EXPECT_EQ(task.mode, ImageUtili::MODE_RESIZE);
    }
    // A box inside a wider picture has rows that are not tightly packed.
    VORN::PixelBox inner(VORN::Box(0, 0, 4, 4), VORN::PF_L8, a.data(), 8, 64);
    VORN::PixelBox whole(4, 4, 1, VORN::PF_L8, b.data());
    EXPECT_FALSE(ImageUtili::makeResize(&inner, &whole).directBytes);
}

TEST(ImageUtili, BoxInsideAWiderPictureIsReadThroughItsPitch)
{
    // The left half of an 8 x 4 picture, resized at equal size, equals the resize of a tight copy.
    VORN::Image wide = testPicture(8, 4, VORN::PF_L8);
    VORN::Image tight;
    tight.create(4, 4, VORN::PF_L8);
    for (int y = 0; y < 4; ++y)
        std::memcpy(tight.getData() + y * 4, wide.getData() + y * 8, 4);
    // Four pixels wide with a row pitch of 8: row y starts at byte y * 8, while the tight copy has
    // it at y * 4.
    VORN::PixelBox inner(VORN::Box(0, 0, 4, 4), VORN::PF_L8, wide.getData(), 8, 32);
    VORN::PixelBox tightBox = tight.getPixelBox();
    VORN::Image a, b;
    a.create(4, 4, VORN::PF_L8);
    b.create(4, 4, VORN::PF_L8);
    VORN::PixelBox da = a.getPixelBox(), db = b.getPixelBox();
    resizeOnWorkers(inner, da, 2);
    resizeOnWorkers(tightBox, db, 2);
    // The inner box is not tightly packed and takes the colour path, the copy takes the byte path,
    // so the results may differ by 1.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(a.getData()[i], b.getData()[i], 1) << i;
}
