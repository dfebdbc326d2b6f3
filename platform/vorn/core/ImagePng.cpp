// PNG through libpng. libpng reports errors by longjmp, so every object with a destructor is
// made before setjmp and only plain data is touched in between.
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "vorn/core/ImageCodecs.h"

namespace VORN::codecs {

namespace {

// State shared with the libpng callbacks: data, size and pos serve reading, out serves writing,
// and error serves both. It is passed as both error pointer and io pointer, so it must outlive the
// png struct.
struct PngIo {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    std::vector<uint8_t>* out = nullptr;
    char error[200] = {};
};

void onPngError(png_structp png, png_const_charp message)
{
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    // The copy stops at 199 characters, and the zero-filled array keeps the terminator. The text
    // must be copied because it is returned after the jump.
    std::strncpy(io->error, message ? message : "PNG error", sizeof(io->error) - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{
}

void readBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap, whereas pos + count could. With size
    // 100 and pos 90, a request for 20 bytes exceeds the 10 left and ends the decoding.
    if (count > io->size - io->pos)
        png_error(png, "unexpected end of PNG data");
    std::memcpy(out, io->data + io->pos, count);
    io->pos += count;
}

void writeBytes(png_structp png, png_bytep in, png_size_t count)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    io->out->insert(io->out->end(), in, in + count);
}

void flushBytes(png_structp)
{
}

}  // namespace

bool isPng(const uint8_t* data, size_t size)
{
    return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

std::string decodePng(const uint8_t* data, size_t size, DecodedImage& out)
{
    PngIo io;
    io.data = data;
    io.size = size;
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, onPngError, onWarning);
    if (!png)
        return "cannot start the PNG reader";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "cannot start the PNG reader";
    }
    // Errors from libpng and the png_error calls below all land here, so the structs are released
    // in one place. out.pixels may already be filled by then, so callers must check the returned
    // text before using out.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return io.error;
    }
    // Limits must be in place before png_read_info, which parses the header and the chunks ahead
    // of the pixels. The second one caps the memory a single chunk may take at 8 MiB.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_set_read_fn(png, &io, readBytes);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (static_cast<uint64_t>(width) * height > kMaxPixels)
        png_error(png, "PNG picture too large");
    png_set_expand(png);  // palette to RGB, small grey to 8 bits, transparency to alpha
    // The engine formats used here hold one byte per channel, so 16-bit samples are cut to 8.
    png_set_strip_16(png);
    png_set_bgr(png);     // memory order of PF_R8G8B8 and PF_A8R8G8B8
    png_set_interlace_handling(png);
    // Applies the conversions requested above to info. The channel count and row size read next
    // describe the converted rows only because of this call.
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    PixelFormat format;
    switch (channels) {
    case 1: format = PF_L8; break;
    case 2: format = PF_BYTE_LA; break;
    case 3: format = PF_R8G8B8; break;
    case 4: format = PF_A8R8G8B8; break;
    default: png_error(png, "unsupported PNG channel count");
    }
    const size_t rowBytes = png_get_rowbytes(png, info);
    // The row pointers assume tightly packed rows: 5 pixels of 3 channels must take exactly 15
    // bytes, or libpng would write across row borders.
    if (rowBytes != static_cast<size_t>(width) * static_cast<size_t>(channels))
        png_error(png, "unexpected PNG row size");
    out.pixels.assign(rowBytes * height, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = out.pixels.data() + y * rowBytes;
    // An interlaced picture is filled in several passes over all rows, which is why the full table
    // of row pointers is needed.
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data is refused too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = width;
    out.height = height;
    out.format = format;
    return {};
}

std::string encodePng(const DecodedImage& image, std::vector<uint8_t>& out)
{
    int colourType;
    size_t channels;
    switch (image.format) {
    case PF_L8: colourType = PNG_COLOR_TYPE_GRAY, channels = 1; break;
    case PF_BYTE_LA: colourType = PNG_COLOR_TYPE_GRAY_ALPHA, channels = 2; break;
    case PF_R8G8B8: colourType = PNG_COLOR_TYPE_RGB, channels = 3; break;
    case PF_A8R8G8B8: colourType = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4; break;
    default: return "pixel format not written as PNG";
    }
    PngIo io;
    // writeBytes appends, so out should be empty on entry; Image::encode passes a fresh vector.
    io.out = &out;
    std::vector<png_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.pixels.data() + y * image.width * channels);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, onPngError, onWarning);
    if (!png)
        return "cannot start the PNG writer";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "cannot start the PNG writer";
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return io.error;
    }
    png_set_write_fn(png, &io, writeBytes, flushBytes);
    png_set_IHDR(png, info, image.width, image.height, 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The file stores red first while memory holds blue first, so libpng swaps them as the rows go
    // out. Grey formats are not affected.
    png_set_bgr(png);
    png_write_image(png, rows.data());
    // Writes the closing chunk; without it the file would be incomplete.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

}  // namespace VORN::codecs
