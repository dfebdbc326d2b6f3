// JPEG through libjpeg (libjpeg-turbo's BGR extension for the engine's byte order). libjpeg
// reports errors by longjmp, so objects with destructors are made before setjmp.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "vorn/core/ImageCodecs.h"

namespace VORN::codecs {

namespace {

// mgr must stay the first member: libjpeg passes back a pointer to it, and onJpegError casts that
// pointer to the whole struct to reach jump and message.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires its error_exit handler not to return. The text is formatted before the jump,
// while cinfo still holds the error's details, and the code after setjmp returns it.
void onJpegError(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

void onMessage(j_common_ptr)
{
}

// libjpeg only warns when the data ends early and fills the rest with grey; a cut-off file is
// refused like any other broken one.
void onEmit(j_common_ptr cinfo, int level)
{
    // Warnings arrive with a negative level and trace messages with zero or more. Other warnings
    // are ignored, so slightly damaged data can still decode.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        onJpegError(cinfo);
}

}  // namespace

bool isJpeg(const uint8_t* data, size_t size)
{
    // The start-of-image marker FF D8, followed by the FF that opens the next marker.
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

std::string decodeJpeg(const uint8_t* data, size_t size, DecodedImage& out)
{
    jpeg_decompress_struct cinfo;
    JpegError error;
    std::vector<uint8_t> pixels;
    cinfo.err = jpeg_std_error(&error.mgr);
    // These replace the defaults of jpeg_std_error, which end the process on an error and print
    // messages to stderr.
    error.mgr.error_exit = onJpegError;
    error.mgr.output_message = onMessage;
    error.mgr.emit_message = onEmit;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return error.message[0] ? error.message : "broken JPEG data";
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // The header is enough to know the size, so this runs before pixel memory is reserved. Both
    // limits matter: 32768 x 4096 is exactly 2^27 pixels and passes, while 32768 x 32768 has legal
    // sides but is refused.
    if (cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide ||
        static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return "JPEG picture too large";
    }
    PixelFormat format;
    // The output colour space has to be set after jpeg_read_header, which fills in defaults, and
    // before jpeg_start_decompress. Four-component pictures such as CMYK end in the error below.
    if (cinfo.num_components == 1) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        format = PF_L8;
    } else if (cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB) {
        cinfo.out_color_space = JCS_EXT_BGR;
        format = PF_R8G8B8;
    } else {
        jpeg_destroy_decompress(&cinfo);
        return "JPEG colour space not supported";
    }
    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(cinfo.output_components);
    pixels.resize(rowBytes * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines advances output_scanline itself, which both moves the row and ends
        // the loop.
        JSAMPROW row = pixels.data() + cinfo.output_scanline * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    // out is written only once the whole file has decoded, so an error leaves it untouched.
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.format = format;
    jpeg_destroy_decompress(&cinfo);
    out.pixels.swap(pixels);
    return {};
}

std::string encodeJpeg(const DecodedImage& image, int quality, std::vector<uint8_t>& out)
{
    if (image.format != PF_L8 && image.format != PF_R8G8B8)
        return "pixel format not written as JPEG";
    if (image.width == 0 || image.height == 0)
        return "empty picture";
    jpeg_compress_struct cinfo;
    JpegError error;
    unsigned char* buffer = nullptr;
    unsigned long bufferSize = 0;
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = onJpegError;
    error.mgr.output_message = onMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return error.message[0] ? error.message : "JPEG writing failed";
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &bufferSize);
    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    const bool grey = image.format == PF_L8;
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // Reads in_color_space, so that must be set first; it also resets the quality, which therefore
    // follows.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(image.width) * (grey ? 1 : 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Unlike the PNG writer, this replaces what out held. The buffer was allocated by libjpeg for
    // the caller to free, and its final size is known only after jpeg_finish_compress.
    out.assign(buffer, buffer + bufferSize);
    std::free(buffer);
    return {};
}

}  // namespace VORN::codecs
