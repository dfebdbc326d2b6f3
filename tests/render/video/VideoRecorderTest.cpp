// The recorder against Debian's ffprobe and ffmpeg: stream format, padded odd sizes, every frame
// in the file after the encoder is drained, colour tags, and the pixel formats' channels; and the
// encoder's libraries, loaded on first use, missing or without a function.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "VideoCheck.h"
#include "render/VideoRecorder.h"
#include "vorn/core/Exception.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelFormat.h"

using namespace zel;

namespace {

// A smooth picture with a few hard edges, as B, G, R, A bytes (the engine's A8R8G8B8).
std::vector<uint8_t> testPicture(uint32_t w, uint32_t h, int shift)
{
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            const bool box = x > w / 4 + uint32_t(shift) && x < w / 2 + uint32_t(shift) && y > h / 3 && y < h / 2;
            p[0] = box ? 30 : uint8_t(255 * x / w);
            p[1] = box ? 200 : uint8_t(255 * y / h);
            p[2] = box ? 60 : uint8_t(128 + 100 * std::sin(double(x + y) / 40.0));
            p[3] = 255;
        }
    return px;
}

class VideoRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!videocheck::toolsPresent())
            GTEST_SKIP() << "ffmpeg and ffprobe (Debian package ffmpeg) are needed";
    }
    testsupport::TempDir dir;
};

TEST_F(VideoRecorderTest, OddWidthGivesEvenH264StreamWithEveryFrameAndColourTags)
{
    const auto file = dir.path() / "odd.mp4";
    constexpr uint32_t w = 861, h = 481;
    constexpr int frames = 37;
    {
        VideoRecorder recorder;
        ASSERT_TRUE(recorder.open(file.string(), int(w), int(h), int64_t(w) * h * 30 * 4 / 10, 30));
        EXPECT_EQ(recorder.streamWidth(), 862);
        EXPECT_EQ(recorder.streamHeight(), 482);
        for (int i = 0; i < frames; ++i) {
            const auto px = testPicture(w, h, i);
            ASSERT_TRUE(recorder.writeFrame(px.data(), VORN::PF_A8R8G8B8, w, h));
        }
        ASSERT_TRUE(recorder.finish());
    }
    auto info = videocheck::probe(file);
    EXPECT_EQ(info["codec_name"], "h264");
    EXPECT_EQ(info["pix_fmt"], "yuv420p");
    EXPECT_EQ(info["width"], "862");
    EXPECT_EQ(info["height"], "482");
    EXPECT_EQ(info["r_frame_rate"], "30/1");
    EXPECT_EQ(info["avg_frame_rate"], "30/1");
    // Every frame given, the B-frame and look-ahead delay included.
    EXPECT_EQ(info["nb_read_frames"], std::to_string(frames));
    EXPECT_EQ(info["color_range"], "tv");
    EXPECT_EQ(info["color_space"], "smpte170m");
    EXPECT_EQ(videocheck::decodeErrors(file), "");

    // The first frame against the picture it came from.
    const auto first = testPicture(w, h, 0);
    VORN::Image image;
    image.loadDynamicImage(const_cast<uint8_t*>(first.data()), w, h, VORN::PF_A8R8G8B8);
    const auto png = dir.path() / "first.png";
    image.save(png.string());
    EXPECT_GT(videocheck::firstFramePsnr(file, png, int(w), int(h)), 30.0);
}

TEST_F(VideoRecorderTest, PaddingRepeatsTheLastColumnAndRow)
{
    constexpr uint32_t w = 5, h = 3;
    VideoRecorder recorder;
    ASSERT_TRUE(recorder.open((dir.path() / "pad.mp4").string(), int(w), int(h), 10000, 10));
    std::vector<uint8_t> px(size_t(w) * h * 4, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = p[1] = p[2] = uint8_t(40 * x + 10 * y);
        }
    // The padding is filled with something else first, so stale bytes would show.
    std::vector<uint8_t> white(size_t(w) * h * 4, 255);
    recorder.addFrame(white.data(), VORN::PF_A8R8G8B8, w, h);
    recorder.addFrame(px.data(), VORN::PF_A8R8G8B8, w, h);
    const uint8_t* y = recorder.plane(0);
    const int ls = recorder.lineSize(0);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(y[row * ls + 5], y[row * ls + 4]) << "row " << row;
    for (int col = 0; col < 6; ++col)
        EXPECT_EQ(y[3 * ls + col], y[2 * ls + col]) << "column " << col;
    // Grey stays neutral in chroma, the padded half-block included (3 x 2 chroma samples).
    for (int p = 1; p <= 2; ++p)
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(recorder.plane(p)[row * recorder.lineSize(p) + col], 128);
    EXPECT_TRUE(recorder.encodeFrame());
    EXPECT_TRUE(recorder.finish());
}

TEST_F(VideoRecorderTest, EveryPixelFormatReadsItsOwnChannels)
{
    // Pure red, green and blue in each layout, as the engine lays the format out in memory.
    struct Case {
        int format;
        int size;
        int r, g, b;
    };
    const Case cases[] = {
        {VORN::PF_A8R8G8B8, 4, 2, 1, 0}, {VORN::PF_X8R8G8B8, 4, 2, 1, 0}, {VORN::PF_A8B8G8R8, 4, 0, 1, 2},
        {VORN::PF_B8G8R8A8, 4, 1, 2, 3}, {VORN::PF_R8G8B8A8, 4, 3, 2, 1}, {VORN::PF_R8G8B8, 3, 2, 1, 0},
        {VORN::PF_B8G8R8, 3, 0, 1, 2},
    };
    // Expected BT.601 studio-range values of red, green, blue.
    const int wantY[3] = {82, 144, 41}, wantU[3] = {90, 54, 240}, wantV[3] = {240, 34, 110};
    VideoRecorder recorder;
    ASSERT_TRUE(recorder.open((dir.path() / "formats.mp4").string(), 6, 2, 10000, 10));
    for (const Case& c : cases) {
        // Columns 0-1 red, 2-3 green, 4-5 blue, two rows; a 3-byte row is exactly 18 bytes long.
        std::vector<uint8_t> px(size_t(6) * 2 * size_t(c.size), 0);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 6; ++col) {
                uint8_t* p = &px[size_t(row * 6 + col) * size_t(c.size)];
                const int channel = col / 2;
                p[channel == 0 ? c.r : channel == 1 ? c.g : c.b] = 255;
            }
        recorder.addFrame(px.data(), c.format, 6, 2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(recorder.plane(0)[2 * k], wantY[k]) << "format " << c.format << " channel " << k;
            EXPECT_EQ(recorder.plane(1)[k], wantU[k]) << "format " << c.format << " channel " << k;
            EXPECT_EQ(recorder.plane(2)[k], wantV[k]) << "format " << c.format << " channel " << k;
        }
    }
    uint8_t one[4] = {};
    EXPECT_THROW(recorder.addFrame(one, VORN::PF_FLOAT32_RGBA, 1, 1), VORN::Exception);
    try {
        recorder.addFrame(one, VORN::PF_L8, 1, 1);
        ADD_FAILURE() << "no exception";
    } catch (const VORN::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("this texture format didn't implemented"), std::string::npos);
    }
}

TEST_F(VideoRecorderTest, FileInAFolderThatCannotBeWrittenIsNotOpened)
{
    const auto folder = dir.path() / "missing" / "deeper";
    VideoRecorder recorder;
    EXPECT_FALSE(recorder.open((folder / "x.mp4").string(), 64, 64, 10000, 10));
    EXPECT_FALSE(recorder.isOpened());
    EXPECT_FALSE(std::filesystem::exists(folder / "x.mp4"));
    // An unknown container is refused too.
    EXPECT_FALSE(recorder.open((dir.path() / "x.notacontainer").string(), 64, 64, 10000, 10));
}

TEST_F(VideoRecorderTest, OneFrameAndDestructionStillGiveASoundFile)
{
    const auto file = dir.path() / "one.mp4";
    {
        VideoRecorder recorder;
        ASSERT_TRUE(recorder.open(file.string(), 64, 48, 100000, 10));
        EXPECT_TRUE(recorder.open(file.string(), 64, 48, 100000, 10));  // already open
        const auto px = testPicture(64, 48, 0);
        ASSERT_TRUE(recorder.writeFrame(px.data(), VORN::PF_A8R8G8B8, 64, 48));
        // No finish: the destructor drains and closes.
    }
    auto info = videocheck::probe(file);
    EXPECT_EQ(info["nb_read_frames"], "1");
    EXPECT_EQ(videocheck::decodeErrors(file), "");
}

// A recorder dropped without finish, whatever it holds (no frame, many frames still in the
// encoder, a failed encode), or finished with no frame, leaves a file ffprobe reads with every
// frame, or no file at all: only the video with frames is kept.
TEST_F(VideoRecorderTest, DroppedRecorderLeavesAReadableFileOrNone)
{
    struct Case {
        const char* name;
        int frames;
        bool failAfter;
        bool finished;
        bool kept;
    };
    const Case cases[] = {{"none.mp4", 0, false, false, false},
                          {"many.mp4", 40, false, false, true},
                          {"failed.mp4", 5, true, false, false},
                          {"finished-none.mp4", 0, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.path() / c.name;
        {
            VideoRecorder recorder;
            ASSERT_TRUE(recorder.open(file.string(), 64, 48, 100000, 10));
            ASSERT_TRUE(std::filesystem::exists(file));
            for (int i = 0; i < c.frames; ++i) {
                const auto px = testPicture(64, 48, i);
                ASSERT_TRUE(recorder.writeFrame(px.data(), VORN::PF_A8R8G8B8, 64, 48));
            }
            // An encoder that refused a frame: the recorder has failed.
            if (c.failAfter)
                recorder.failed = true;
            if (c.finished)
                EXPECT_TRUE(recorder.finish());
        }
        ASSERT_EQ(std::filesystem::exists(file), c.kept);
        if (!c.kept)
            continue;
        auto info = videocheck::probe(file);
        EXPECT_EQ(info["codec_name"], "h264");
        EXPECT_EQ(info["nb_read_frames"], std::to_string(c.frames));
        EXPECT_EQ(videocheck::decodeErrors(file), "");
    }
}

// FFmpeg is loaded by the first open: a library that cannot be found, or one that lacks a function
// the recorder calls, fails every open cleanly and says why. These need no ffmpeg tools.
class VideoLibraryTest : public ::testing::Test {
protected:
    void TearDown() override { VideoRecorder::setLibraryNamesForTesting({}); }
    testsupport::TempDir dir;
};

TEST_F(VideoLibraryTest, RecordersOpenedTogetherOnSeveralThreadsShareOneLoad)
{
    // First in its suite: the first opens of the process race for the load, and each recorder
    // gets the whole table.
    constexpr int threads = 4;
    std::vector<std::thread> workers;
    std::vector<int> ok(threads, 0);
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            VideoRecorder recorder;
            const auto file = dir.path() / ("thread" + std::to_string(t) + ".mp4");
            const auto px = testPicture(32, 32, t);
            ok[size_t(t)] = recorder.open(file.string(), 32, 32, 50000, 10) &&
                            recorder.writeFrame(px.data(), VORN::PF_A8R8G8B8, 32, 32) && recorder.finish();
        });
    for (auto& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(ok[size_t(t)], 1) << "thread " << t;
}

TEST_F(VideoLibraryTest, NamesAreTheMajorVersionsTheHeadersWereBuiltFor)
{
    const VideoLibraryNames names = VideoRecorder::libraryNames();
    EXPECT_EQ(names.format.rfind("libavformat.so.", 0), 0u) << names.format;
    EXPECT_EQ(names.codec.rfind("libavcodec.so.", 0), 0u) << names.codec;
    EXPECT_EQ(names.util.rfind("libavutil.so.", 0), 0u) << names.util;
    for (const std::string* name : {&names.format, &names.codec, &names.util}) {
        const std::string major = name->substr(name->rfind('.') + 1);
        ASSERT_FALSE(major.empty()) << *name;
        EXPECT_EQ(major.find_first_not_of("0123456789"), std::string::npos) << *name;
    }
}

TEST_F(VideoLibraryTest, AMissingLibraryFailsEveryOpenWithTheLoadersMessage)
{
    VideoLibraryNames names = VideoRecorder::libraryNames();
    names.codec = "libavcodec-kvta-missing.so.0";
    VideoRecorder::setLibraryNamesForTesting(names);
    const auto file = dir.path() / "missing.mp4";
    VideoRecorder recorder;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(recorder.open(file.string(), 64, 48, 100000, 10));
        EXPECT_NE(recorder.libraryError().find("libavcodec-kvta-missing.so.0"), std::string::npos)
            << recorder.libraryError();
        EXPECT_FALSE(recorder.isOpened());
        EXPECT_FALSE(recorder.hasFailed());
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    // Nothing to write into, nothing to crash on.
    std::vector<uint8_t> px(size_t(64) * 48 * 4, 0);
    recorder.addFrame(px.data(), VORN::PF_A8R8G8B8, 64, 48);
    EXPECT_FALSE(recorder.writeFrame(px.data(), VORN::PF_A8R8G8B8, 64, 48));
    EXPECT_FALSE(recorder.encodeFrame());
    EXPECT_EQ(recorder.plane(0), nullptr);
    EXPECT_EQ(recorder.streamWidth(), 0);
    EXPECT_TRUE(recorder.finish());
    EXPECT_EQ(recorder.framesEncoded(), 0);
}

TEST_F(VideoLibraryTest, ALibraryWithoutTheFunctionsFailsTheOpenNamingTheFirstOneMissing)
{
    // The utility library loads, but holds none of the container library's functions.
    VideoLibraryNames names = VideoRecorder::libraryNames();
    names.format = names.util;
    VideoRecorder::setLibraryNamesForTesting(names);
    const auto file = dir.path() / "absent.mp4";
    {
        VideoRecorder recorder;
        EXPECT_FALSE(recorder.open(file.string(), 64, 48, 100000, 10));
        EXPECT_NE(recorder.libraryError().find("avformat_alloc_output_context2"), std::string::npos)
            << recorder.libraryError();
        EXPECT_FALSE(recorder.isOpened());
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(VideoLibraryTest, TheBuiltInNamesOpenAgainAfterAFailedLoad)
{
    VideoLibraryNames names = VideoRecorder::libraryNames();
    names.util = "libavutil-kvta-missing.so.0";
    VideoRecorder::setLibraryNamesForTesting(names);
    VideoRecorder recorder;
    const auto file = dir.path() / "again.mp4";
    EXPECT_FALSE(recorder.open(file.string(), 64, 48, 100000, 10));
    EXPECT_FALSE(recorder.libraryError().empty());
    VideoRecorder::setLibraryNamesForTesting({});
    ASSERT_TRUE(recorder.open(file.string(), 64, 48, 100000, 10)) << recorder.libraryError();
    EXPECT_EQ(recorder.libraryError(), "");
    const auto px = testPicture(64, 48, 0);
    EXPECT_TRUE(recorder.writeFrame(px.data(), VORN::PF_A8R8G8B8, 64, 48));
    EXPECT_TRUE(recorder.finish());
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}

}  // namespace
