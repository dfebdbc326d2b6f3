// kvta_thumbnailer: the desktop's thumbnailer of KVTA project files. Reads the preview picture at
// the head of a project file and writes it as a PNG, scaled down to at most the requested size.
// Usage: kvta_thumbnailer <project.kvtx> <output.png> [size]. Exit status 0 when written, 1 when
// the file has no usable preview or the picture cannot be written, 2 for wrong arguments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/ProjectPreview.h"
#include "vorn/core/Image.h"

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: kvta_thumbnailer <project.kvtx> <output.png> [size]\n");
        return 2;
    }
    const zel::ProjectPreviewPixels preview = zel::readProjectPreview(argv[1]);
    if (preview.empty() || preview.pixelFormat != zel::kPreviewPixelFormatBGR24) {
        std::fprintf(stderr, "kvta_thumbnailer: no preview picture in %s\n", argv[1]);
        return 1;
    }
    try {
        std::vector<uint8_t> pixels = preview.pixels;
        VORN::Image image;
        image.loadDynamicImage(pixels.data(), uint32_t(preview.width), uint32_t(preview.height), VORN::PF_BYTE_BGR);
        const long size = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
        if (size > 0 && (preview.width > size || preview.height > size)) {
            const double scale = double(size) / double(std::max(preview.width, preview.height));
            image.resize(uint32_t(std::max(1.0, std::round(preview.width * scale))),
                         uint32_t(std::max(1.0, std::round(preview.height * scale))));
        }
        image.save(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kvta_thumbnailer: %s\n", e.what());
        return 1;
    }
    return 0;
}
