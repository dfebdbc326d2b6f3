/*
 * Reads kind, pixel size and resolution from the leading bytes of a picture without decoding it.
 * PNG is tried first and JPEG second, each reader checking its signature before anything else.
 * Both start from 96 dpi and replace it only when the bytes give a usable physical resolution.
 * Every length is checked against the bytes left before it is used.
 */
#include "xl/ImageInfo.h"

#include <cstdint>

namespace xl::detail {

namespace {
std::uint32_t be32(const unsigned char* p) {
    // The casts come before the shifts: a byte of 0x80 or more moved up by 24 bits does not fit an
    // int.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t be16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

bool readPng(const unsigned char* p, std::size_t n, Picture* info) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 33 bytes are the 8 of the signature plus the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4.
    if (n < 33) return false;
    for (int i = 0; i < 8; ++i)
        if (p[i] != sig[i]) return false;
    if (be32(p + 8) != 13 || p[12] != 'I' || p[13] != 'H' || p[14] != 'D' || p[15] != 'R') return false;
    std::uint32_t w = be32(p + 16), h = be32(p + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    info->type = PICTURETYPE_PNG;
    info->width = static_cast<int>(w);
    info->height = static_cast<int>(h);
    info->dpiX = info->dpiY = 96;
    // Walk the chunks before the image data for a resolution (pHYs, per metre).
    std::size_t pos = 33;
    while (pos + 12 <= n) {
        std::uint32_t len = be32(p + pos);
        const unsigned char* type = p + pos + 4;
        if (len > n - pos - 12) break;
        if (type[0] == 'p' && type[1] == 'H' && type[2] == 'Y' && type[3] == 's' && len >= 9) {
            std::uint32_t x = be32(p + pos + 8), y = be32(p + pos + 12);
            if (p[pos + 16] == 1 && x > 0 && y > 0) {
                // Per metre to per inch: 3780 becomes 96.012.
                info->dpiX = x * 0.0254;
                info->dpiY = y * 0.0254;
            }
        }
        if (type[0] == 'I' && type[1] == 'D' && type[2] == 'A' && type[3] == 'T') break;
        // The 12 bytes are the chunk's length, type and checksum, which its length field leaves
        // out.
        pos += 12 + static_cast<std::size_t>(len);
    }
    return true;
}

bool readJpeg(const unsigned char* p, std::size_t n, Picture* info) {
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    info->type = PICTURETYPE_JPEG;
    info->dpiX = info->dpiY = 96;
    std::size_t pos = 2;
    while (pos + 4 <= n) {
        if (p[pos] != 0xFF) return false;
        unsigned marker = p[pos + 1];
        // Extra 0xFF bytes may pad a marker, so step by one.
        if (marker == 0xFF) { ++pos; continue; }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) { pos += 2; continue; }
        std::size_t len = be16(p + pos + 2);
        if (len < 2 || len > n - pos - 2) return false;
        const unsigned char* seg = p + pos + 4;
        if (marker == 0xE0 && len >= 16 && seg[0] == 'J' && seg[1] == 'F' && seg[2] == 'I' && seg[3] == 'F') {
            unsigned units = seg[7];
            double x = be16(seg + 8), y = be16(seg + 10);
            if (units == 1 && x > 0 && y > 0) { info->dpiX = x; info->dpiY = y; }
            // Unit 2 counts dots per centimetre: 38 becomes 96.52 dpi.
            if (units == 2 && x > 0 && y > 0) { info->dpiX = x * 2.54; info->dpiY = y * 2.54; }
        }
        bool sof = (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC);
        if (sof) {
            if (len < 7) return false;
            // The frame header gives one byte of sample precision, then height before width.
            info->height = be16(seg + 1);
            info->width = be16(seg + 3);
            return info->width > 0 && info->height > 0;
        }
        if (marker == 0xDA || marker == 0xD9) return false;
        pos += 2 + len;
    }
    return false;
}
}  // namespace

bool readImageInfo(std::string_view bytes, Picture* info) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return readPng(p, bytes.size(), info) || readJpeg(p, bytes.size(), info);
}

}  // namespace xl::detail
