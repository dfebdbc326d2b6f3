// Pixel formats of the engine with its numeric ids. Names give the channels of a packed word
// from the high bits to the low ones, so on this little-endian machine the bytes in memory run
// the other way: PF_A8R8G8B8 (12) is blue, green, red, alpha in memory. The PF_BYTE_ names say
// the memory order directly.
#pragma once

namespace VORN {

enum PixelFormat {
    PF_UNKNOWN = 0,
    PF_L8 = 1,         // luminance
    PF_A8 = 3,         // alpha
    PF_BYTE_LA = 5,    // memory: luminance, alpha
    PF_R8G8B8 = 10,    // memory: B, G, R
    PF_B8G8R8 = 11,    // memory: R, G, B
    PF_A8R8G8B8 = 12,  // memory: B, G, R, A
    PF_A8B8G8R8 = 13,  // memory: R, G, B, A
    PF_B8G8R8A8 = 14,  // memory: A, R, G, B
    PF_X8R8G8B8 = 26,  // memory: B, G, R, unused
    PF_X8B8G8R8 = 27,  // memory: R, G, B, unused
    PF_R8G8B8A8 = 28,  // memory: A, B, G, R
    // Float formats: channels in memory in the order of the name, each a 16-bit half float or
    // a 32-bit float.
    PF_FLOAT16_RGBA = 23,
    PF_FLOAT32_RGBA = 25,
    PF_FLOAT16_R = 32,
    PF_FLOAT32_R = 33,

    PF_BYTE_L = PF_L8,
    PF_BYTE_A = PF_A8,
    PF_BYTE_RGB = PF_B8G8R8,
    PF_BYTE_BGR = PF_R8G8B8,
    PF_BYTE_BGRA = PF_A8R8G8B8,
    PF_BYTE_RGBA = PF_A8B8G8R8,
};

}  // namespace VORN
