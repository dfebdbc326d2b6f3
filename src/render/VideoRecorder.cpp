#include "render/VideoRecorder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

#include "os/SharedLibrary.h"
#include "vorn/core/Exception.h"
#include "vorn/core/PixelFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
}

namespace zel {

// The FFmpeg functions the recorder calls, taken from the libraries when the first recorder
// opens: a program that never records does not load FFmpeg (with the ~80 libraries it brings)
// when it starts. The headers still give every type, constant and inline helper.
struct FfmpegFunctions {
    // libavformat
    decltype(&::avformat_alloc_output_context2) avformat_alloc_output_context2 = nullptr;
    decltype(&::avformat_new_stream) avformat_new_stream = nullptr;
    decltype(&::avformat_free_context) avformat_free_context = nullptr;
    decltype(&::avformat_write_header) avformat_write_header = nullptr;
    decltype(&::av_dump_format) av_dump_format = nullptr;
    decltype(&::av_interleaved_write_frame) av_interleaved_write_frame = nullptr;
    decltype(&::av_write_trailer) av_write_trailer = nullptr;
    decltype(&::avio_open) avio_open = nullptr;
    decltype(&::avio_closep) avio_closep = nullptr;
    // libavcodec
    decltype(&::avcodec_find_encoder) avcodec_find_encoder = nullptr;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
    decltype(&::avcodec_open2) avcodec_open2 = nullptr;
    decltype(&::avcodec_parameters_from_context) avcodec_parameters_from_context = nullptr;
    decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
    decltype(&::avcodec_send_frame) avcodec_send_frame = nullptr;
    decltype(&::avcodec_receive_packet) avcodec_receive_packet = nullptr;
    decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
    decltype(&::av_packet_free) av_packet_free = nullptr;
    decltype(&::av_packet_rescale_ts) av_packet_rescale_ts = nullptr;
    decltype(&::av_packet_unref) av_packet_unref = nullptr;
    // libavutil
    decltype(&::av_opt_set) av_opt_set = nullptr;
    decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
    decltype(&::av_frame_get_buffer) av_frame_get_buffer = nullptr;
    decltype(&::av_frame_make_writable) av_frame_make_writable = nullptr;
    decltype(&::av_frame_free) av_frame_free = nullptr;

    // Empty when every function was found; else the loader's message for the first that was not.
    std::string error;
};

namespace {

// Loads the three libraries (each brings the ones it depends on) and looks every function up in
// the library that defines it. The libraries stay loaded for the rest of the process.
FfmpegFunctions loadFfmpegFunctions(const VideoLibraryNames& names)
{
    FfmpegFunctions av;
    os::SharedLibrary util(names.util);
    os::SharedLibrary codec(names.codec);
    os::SharedLibrary format(names.format);
    for (const os::SharedLibrary* library : {&util, &codec, &format})
        if (!library->isLoaded()) {
            av.error = library->error();
            return av;
        }
#define ZEL_BIND(library, function)                       \
    if (!library.bind(#function, av.function)) {         \
        av.error = library.error();                       \
        return av;                                        \
    }
    ZEL_BIND(format, avformat_alloc_output_context2)
    ZEL_BIND(format, avformat_new_stream)
    ZEL_BIND(format, avformat_free_context)
    ZEL_BIND(format, avformat_write_header)
    ZEL_BIND(format, av_dump_format)
    ZEL_BIND(format, av_interleaved_write_frame)
    ZEL_BIND(format, av_write_trailer)
    ZEL_BIND(format, avio_open)
    ZEL_BIND(format, avio_closep)
    ZEL_BIND(codec, avcodec_find_encoder)
    ZEL_BIND(codec, avcodec_alloc_context3)
    ZEL_BIND(codec, avcodec_open2)
    ZEL_BIND(codec, avcodec_parameters_from_context)
    ZEL_BIND(codec, avcodec_free_context)
    ZEL_BIND(codec, avcodec_send_frame)
    ZEL_BIND(codec, avcodec_receive_packet)
    ZEL_BIND(codec, av_packet_alloc)
    ZEL_BIND(codec, av_packet_free)
    ZEL_BIND(codec, av_packet_rescale_ts)
    ZEL_BIND(codec, av_packet_unref)
    ZEL_BIND(util, av_opt_set)
    ZEL_BIND(util, av_frame_alloc)
    ZEL_BIND(util, av_frame_get_buffer)
    ZEL_BIND(util, av_frame_make_writable)
    ZEL_BIND(util, av_frame_free)
#undef ZEL_BIND
    return av;
}

// The names a test set in place of the built-in ones, and the functions loaded for each set.
struct LibraryOverride {
    std::mutex mutex;
    VideoLibraryNames names;
    std::map<std::tuple<std::string, std::string, std::string>, FfmpegFunctions> loaded;
};

LibraryOverride& libraryOverride()
{
    static LibraryOverride instance;
    return instance;
}

// The functions every recorder calls, loaded once by whichever thread opens first: a
// function-local static is initialised exactly once while the other threads wait for it.
const FfmpegFunctions& ffmpegFunctions()
{
    LibraryOverride& o = libraryOverride();
    {
        std::lock_guard<std::mutex> lock(o.mutex);
        if (!o.names.format.empty() || !o.names.codec.empty() || !o.names.util.empty()) {
            auto key = std::make_tuple(o.names.format, o.names.codec, o.names.util);
            auto found = o.loaded.find(key);
            if (found == o.loaded.end())
                found = o.loaded.emplace(std::move(key), loadFfmpegFunctions(o.names)).first;
            return found->second;
        }
    }
    static const FfmpegFunctions builtIn = loadFfmpegFunctions(VideoRecorder::libraryNames());
    return builtIn;
}

}  // namespace

VideoLibraryNames VideoRecorder::libraryNames()
{
    return {"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
            "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
            "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)};
}

void VideoRecorder::setLibraryNamesForTesting(const VideoLibraryNames& names)
{
    LibraryOverride& o = libraryOverride();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.names = names;
}

struct VideoRecorder::Encoder {
    explicit Encoder(const FfmpegFunctions& functions) : av(functions) {}
    const FfmpegFunctions& av;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool fileOpened = false;
    bool headerWritten = false;
    bool finished = false;
    // The file this recorder made (removed again when it holds no playable video).
    std::string fileName;
};

namespace {

// Where red, green and blue lie inside one pixel of each accepted format, as the engine lays
// the formats out in memory, and the pixel's size.
struct ChannelBytes {
    int r, g, b, size;
};

bool channelBytes(int format, ChannelBytes& out)
{
    switch (format) {
    case VORN::PF_R8G8B8: out = {2, 1, 0, 3}; return true;        // B, G, R
    case VORN::PF_B8G8R8: out = {0, 1, 2, 3}; return true;        // R, G, B
    case VORN::PF_A8R8G8B8:
    case VORN::PF_X8R8G8B8: out = {2, 1, 0, 4}; return true;      // B, G, R, A
    case VORN::PF_A8B8G8R8: out = {0, 1, 2, 4}; return true;      // R, G, B, A
    case VORN::PF_B8G8R8A8: out = {1, 2, 3, 4}; return true;      // A, R, G, B
    case VORN::PF_R8G8B8A8: out = {3, 2, 1, 4}; return true;      // A, B, G, R
    default: return false;
    }
}

// BT.601 limited range, integer form.
inline uint8_t lumaOf(int r, int g, int b) { return uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }
inline uint8_t chromaUOf(int r, int g, int b) { return uint8_t(((112 * b - 74 * g - 38 * r + 128) >> 8) + 128); }
inline uint8_t chromaVOf(int r, int g, int b) { return uint8_t(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128); }

}  // namespace

VideoRecorder::VideoRecorder() = default;

VideoRecorder::~VideoRecorder()
{
    // A recorder dropped unfinished still leaves a file a player reads, or none: finish removes a
    // video without a frame; one whose encoding failed is only freed and removed.
    const std::string made = encoder_ && !encoder_->finished ? encoder_->fileName : std::string();
    if (!failed) {
        finish();
        return;
    }
    freeEncoder();
    if (!made.empty())
        std::remove(made.c_str());
}

int VideoRecorder::streamWidth() const { return encoder_ && encoder_->codec ? encoder_->codec->width : 0; }
int VideoRecorder::streamHeight() const { return encoder_ && encoder_->codec ? encoder_->codec->height : 0; }

const uint8_t* VideoRecorder::plane(int index) const
{
    return encoder_ && encoder_->frame && index >= 0 && index < 3 ? encoder_->frame->data[index] : nullptr;
}

int VideoRecorder::lineSize(int index) const
{
    return encoder_ && encoder_->frame && index >= 0 && index < 3 ? encoder_->frame->linesize[index] : 0;
}

void VideoRecorder::freeEncoder()
{
    if (!encoder_)
        return;
    Encoder& e = *encoder_;
    const FfmpegFunctions& av = e.av;
    if (e.fileOpened && e.format)
        av.avio_closep(&e.format->pb);
    e.fileOpened = false;
    av.av_frame_free(&e.frame);
    av.av_packet_free(&e.packet);
    av.avcodec_free_context(&e.codec);
    if (e.format)
        av.avformat_free_context(e.format);
    e.format = nullptr;
    encoder_.reset();
    opened = false;
}

bool VideoRecorder::open(const std::string& fileName, int width, int height, int64_t bitRate, int framesPerSecond)
{
    if (opened)
        return !failed;
    libraryError_.clear();
    if (width <= 0 || height <= 0 || framesPerSecond <= 0)
        return false;
    // A recorder that failed or was finished before starts afresh.
    freeEncoder();
    const FfmpegFunctions& av = ffmpegFunctions();
    libraryError_ = av.error;
    if (!av.error.empty())
        return false;
    encoder_ = std::make_unique<Encoder>(av);
    Encoder& e = *encoder_;
    auto fail = [this]() {
        freeEncoder();
        return false;
    };

    // The container follows the file name's extension.
    if (av.avformat_alloc_output_context2(&e.format, nullptr, nullptr, fileName.c_str()) < 0 || !e.format)
        return fail();
    const AVCodec* h264 = av.avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!h264)
        return fail();
    e.stream = av.avformat_new_stream(e.format, nullptr);
    if (!e.stream)
        return fail();
    e.stream->id = int(e.format->nb_streams) - 1;
    e.codec = av.avcodec_alloc_context3(h264);
    if (!e.codec)
        return fail();
    AVCodecContext* c = e.codec;
    c->codec_id = AV_CODEC_ID_H264;
    c->bit_rate = bitRate;
    // 4:2:0 needs even sizes; the picture's last row and column are repeated into the padding.
    c->width = (width + 1) & ~1;
    c->height = (height + 1) & ~1;
    c->time_base = AVRational{1, framesPerSecond};
    c->framerate = AVRational{framesPerSecond, 1};
    e.stream->time_base = c->time_base;
    e.stream->avg_frame_rate = c->framerate;
    c->gop_size = 10;
    c->max_b_frames = 1;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // What addFrame writes: BT.601 coefficients, studio (limited) range.
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av.av_opt_set(c->priv_data, "preset", "slow", 0);

    e.packet = av.av_packet_alloc();
    if (!e.packet)
        return fail();
    if (av.avcodec_open2(c, h264, nullptr) < 0)
        return fail();
    if (av.avcodec_parameters_from_context(e.stream->codecpar, c) < 0)
        return fail();

    e.frame = av.av_frame_alloc();
    if (!e.frame)
        return fail();
    e.frame->format = c->pix_fmt;
    e.frame->width = c->width;
    e.frame->height = c->height;
    e.frame->color_range = c->color_range;
    e.frame->colorspace = c->colorspace;
    e.frame->color_primaries = c->color_primaries;
    e.frame->color_trc = c->color_trc;
    if (av.av_frame_get_buffer(e.frame, 32) < 0)
        return fail();

    av.av_dump_format(e.format, 0, fileName.c_str(), 1);

    if (!(e.format->oformat->flags & AVFMT_NOFILE)) {
        if (av.avio_open(&e.format->pb, fileName.c_str(), AVIO_FLAG_WRITE) < 0)
            return fail();
        e.fileOpened = true;
    }
    if (av.avformat_write_header(e.format, nullptr) < 0) {
        // Nothing valid was written: the half-made file goes.
        const bool hadFile = e.fileOpened;
        freeEncoder();
        if (hadFile)
            std::remove(fileName.c_str());
        return false;
    }
    e.headerWritten = true;
    e.fileName = e.fileOpened ? fileName : std::string();
    opened = true;
    frameCounter = 0;
    failed = false;
    return true;
}

void VideoRecorder::addFrame(const void* pixels, int pixelFormat, uint32_t width, uint32_t height)
{
    ChannelBytes cb{};
    if (!channelBytes(pixelFormat, cb))
        VORN_EXCEPT(VORN::Exception::ERR_NOT_IMPLEMENTED, "this texture format didn't implemented",
                    "VideoRecorder::addFrame");
    if (!encoder_ || !encoder_->frame || !pixels || width == 0 || height == 0)
        return;
    AVFrame* f = encoder_->frame;
    if (encoder_->av.av_frame_make_writable(f) < 0) {
        failed = true;
        return;
    }
    const auto* src = static_cast<const uint8_t*>(pixels);
    const size_t rowBytes = size_t(width) * size_t(cb.size);
    const uint32_t w = std::min<uint32_t>(width, uint32_t(f->width));
    const uint32_t h = std::min<uint32_t>(height, uint32_t(f->height));
    auto pixel = [&](uint32_t x, uint32_t y) { return src + size_t(y) * rowBytes + size_t(x) * size_t(cb.size); };

    // Luma of every pixel, the last column and row repeated into the padding.
    for (uint32_t y = 0; y < uint32_t(f->height); ++y) {
        uint8_t* out = f->data[0] + size_t(y) * size_t(f->linesize[0]);
        if (y >= h) {
            std::copy_n(f->data[0] + size_t(h - 1) * size_t(f->linesize[0]), size_t(f->width), out);
            continue;
        }
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = pixel(x, y);
            out[x] = lumaOf(p[cb.r], p[cb.g], p[cb.b]);
        }
        for (uint32_t x = w; x < uint32_t(f->width); ++x)
            out[x] = out[w - 1];
    }
    // Chroma from the top-left pixel of every 2 x 2 block; a block that starts on the image's
    // last odd column or row still has that pixel, so the padded half-blocks take real colours.
    const uint32_t cw = uint32_t(f->width) / 2, ch = uint32_t(f->height) / 2;
    for (uint32_t y = 0; y < ch; ++y) {
        uint8_t* u = f->data[1] + size_t(y) * size_t(f->linesize[1]);
        uint8_t* v = f->data[2] + size_t(y) * size_t(f->linesize[2]);
        const uint32_t sy = std::min(2 * y, h - 1);
        for (uint32_t x = 0; x < cw; ++x) {
            const uint8_t* p = pixel(std::min(2 * x, w - 1), sy);
            u[x] = chromaUOf(p[cb.r], p[cb.g], p[cb.b]);
            v[x] = chromaVOf(p[cb.r], p[cb.g], p[cb.b]);
        }
    }
}

namespace {

// Sends a frame (or the end of the stream) and writes every packet that comes out.
bool sendAndWrite(const FfmpegFunctions& av, AVFormatContext* format, AVStream* stream, AVCodecContext* codec,
                  const AVFrame* frame, AVPacket* packet)
{
    int rc = av.avcodec_send_frame(codec, frame);
    if (rc < 0 && !(rc == AVERROR_EOF && !frame))
        return false;
    for (;;) {
        rc = av.avcodec_receive_packet(codec, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        packet->stream_index = stream->index;
        av.av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        rc = av.av_interleaved_write_frame(format, packet);
        av.av_packet_unref(packet);
        if (rc < 0)
            return false;
    }
}

}  // namespace

bool VideoRecorder::encodeFrame()
{
    if (!opened || failed || !encoder_)
        return false;
    Encoder& e = *encoder_;
    e.frame->pts = frameCounter++;
    if (!sendAndWrite(e.av, e.format, e.stream, e.codec, e.frame, e.packet)) {
        failed = true;
        return false;
    }
    return true;
}

bool VideoRecorder::writeFrame(const void* pixels, int pixelFormat, uint32_t width, uint32_t height)
{
    if (failed || !opened)
        return false;
    addFrame(pixels, pixelFormat, width, height);
    if (failed)
        return false;
    return encodeFrame();
}

bool VideoRecorder::finish()
{
    if (!encoder_ || !encoder_->format)
        return !failed;
    Encoder& e = *encoder_;
    if (e.headerWritten && !e.finished) {
        e.finished = true;
        // Drains the encoder: the delayed frames come out only after the end of the stream.
        if (!sendAndWrite(e.av, e.format, e.stream, e.codec, nullptr, e.packet))
            failed = true;
        if (e.av.av_write_trailer(e.format) < 0)
            failed = true;
    }
    if (e.fileOpened && e.av.avio_closep(&e.format->pb) < 0)
        failed = true;
    e.fileOpened = false;
    const bool ok = !failed;
    // A video without a frame, or one whose writing failed, has no playable stream: it goes.
    const std::string made = e.fileName;
    freeEncoder();
    if (!made.empty() && (!ok || frameCounter == 0))
        std::remove(made.c_str());
    return ok;
}

}  // namespace zel
