// Private to the image code: PNG and JPEG through libpng and libjpeg. Decoders never trust the
// file: reads are bounded by the bytes given and picture sizes are limited before allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/PixelFormat.h"

namespace VORN::codecs {

struct DecodedImage {
    std::vector<uint8_t> pixels;  // tightly packed rows, top row first
    uint32_t width = 0;
    uint32_t height = 0;
    PixelFormat format = PF_UNKNOWN;
};

// Largest side and pixel count accepted from a file.
constexpr uint32_t kMaxSide = 32768;
constexpr uint64_t kMaxPixels = uint64_t(1) << 27;

bool isPng(const uint8_t* data, size_t size);
bool isJpeg(const uint8_t* data, size_t size);

// Both return an error text, empty on success.
std::string decodePng(const uint8_t* data, size_t size, DecodedImage& out);
std::string decodeJpeg(const uint8_t* data, size_t size, DecodedImage& out);

// pixels in PF_L8, PF_BYTE_LA, PF_R8G8B8 or PF_A8R8G8B8 (PNG) and PF_L8 or PF_R8G8B8 (JPEG).
std::string encodePng(const DecodedImage& image, std::vector<uint8_t>& out);
std::string encodeJpeg(const DecodedImage& image, int quality, std::vector<uint8_t>& out);

}  // namespace VORN::codecs
