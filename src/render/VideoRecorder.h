// Writes frames of 32-bit pixels into an H.264 video whose container follows the file name's
// extension (MP4 for ".mp4"). The encoder library stays inside VideoRecorder.cpp, which loads it
// when the first recorder opens a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zel {

// The file names of FFmpeg's libraries the recorder loads.
struct VideoLibraryNames {
    std::string format, codec, util;
};

class VideoRecorder {
public:
    VideoRecorder();
    // Finishes the file unless encoding failed (a failed recorder is only freed and its file
    // removed).
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Opens the file for a stream of width x height (each rounded up to an even number), the
    // bit rate in bits per second and the frame rate. Already open: true unless it failed.
    // The encoder's libraries are loaded by the first open of the process; when one of them or
    // one of its functions is missing, every open returns false and libraryError() says which.
    bool open(const std::string& fileName, int width, int height, int64_t bitRate, int framesPerSecond);
    // Why the last open could not load the encoder's libraries (the loader's message, e.g.
    // "libavcodec.so.59: cannot open shared object file: No such file or directory"); empty
    // when they loaded, or when open failed for another reason.
    const std::string& libraryError() const { return libraryError_; }

    // The libraries of the major versions the headers were built for, e.g. "libavformat.so.59".
    static VideoLibraryNames libraryNames();
    // Tests only: the libraries the next opens load (each set of names loaded once); all names
    // empty goes back to libraryNames().
    static void setLibraryNamesForTesting(const VideoLibraryNames& names);

    // Converts an image of the engine's 32-bit pixel formats (and its two 24-bit ones) into the
    // frame; rows are width x bytes-per-pixel apart. An image smaller than the stream is padded
    // by repeating its last column and last row. Other formats raise the engine's
    // not-implemented exception.
    void addFrame(const void* pixels, int pixelFormat, uint32_t width, uint32_t height);
    // Encodes the frame converted last, stamped with the frame counter, which then advances.
    // False (and failed set) when the encoder or the file refused it.
    bool encodeFrame();
    // addFrame and encodeFrame in one; nothing once the recorder has failed.
    bool writeFrame(const void* pixels, int pixelFormat, uint32_t width, uint32_t height);

    // Drains every frame the encoder still holds, writes the trailer, closes the file and frees
    // the encoder; a file that holds no frame, or whose writing failed, is removed. Returns
    // !failed. Safe to call more than once.
    bool finish();

    bool isOpened() const { return opened; }
    bool hasFailed() const { return failed; }
    int64_t framesEncoded() const { return frameCounter; }
    int streamWidth() const;
    int streamHeight() const;
    // The converted picture (plane 0 luma, 1 and 2 chroma) and its line size; tests look at it.
    const uint8_t* plane(int index) const;
    int lineSize(int index) const;

    bool opened = false;
    int64_t frameCounter = 0;
    bool failed = false;

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
    std::string libraryError_;
    void freeEncoder();
};

}  // namespace zel
