#include "model/ObsoleteRecords.h"

#include <string>
#include <string_view>

#include "foundation/Loader.h"
#include "model/Shape3D.h"
#include "render/LoadableIDObject.h"

namespace zel {

namespace {

void moveTo(Loader& loader, uint64_t position)
{
    // An empty search text matches at its start offset, which moves the reader exactly there.
    loader.seekTag(std::string_view{}, position);
}

// Length of the varint at the position (0 when it is cut off or longer than maxBytes).
size_t varintLength(const Loader& loader, size_t maxBytes)
{
    const std::string& b = loader.buffer();
    size_t p = size_t(loader.position());
    for (size_t n = 1; n <= maxBytes; ++n, ++p) {
        if (p >= b.size())
            return 0;
        if (!(static_cast<unsigned char>(b[p]) & 0x80))
            return n;
    }
    return 0;
}

void readIdPart(Loader& loader, int32_t version)
{
    LoadableIDObject temporary;
    temporary.load(loader, version);
}

}  // namespace

void skipNumber(Loader& loader)
{
    if (const size_t n = varintLength(loader, 6))
        moveTo(loader, loader.position() + n);
}

void skipText(Loader& loader)
{
    const uint64_t start = loader.position();
    int64_t length = 0;
    if (!loader.readVarint(length))
        return;
    if (length >= 0 && uint64_t(length) <= loader.bytesLeft())
        moveTo(loader, loader.position() + uint64_t(length));
    (void)start;
}

void skipVector(Loader& loader)
{
    uint32_t word = 0;
    for (int i = 0; i < 3; ++i)
        if (!loader.readWord32(word))
            return;
}

void readObsoletePartEntry(Loader& loader, int32_t version)
{
    if (version < 188)
        return;
    if (version >= 207)
        readIdPart(loader, version);
    int32_t count = 0;
    loader.readIntOrThrow(count);
    for (int32_t i = 0; i < count && !loader.atEnd(); ++i)
        for (int k = 0; k < 6; ++k)
            skipNumber(loader);
    skipText(loader);
}

void readObsoletePartSection(Loader& loader, int32_t version)
{
    if (version < 188)
        return;
    int32_t count = 0;
    loader.readIntOrThrow(count);
    for (int32_t i = 0; i < count; ++i)
        readObsoletePartEntry(loader, version);
}

void readObsoleteObjectSection(Loader& loader, int32_t version)
{
    if (version < 188)
        return;
    int32_t count = 0;
    loader.readIntOrThrow(count);
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        if (version >= 207) {
            loader.readIntOrThrow(value);
            if (value != 0)
                loader.readIntOrThrow(value);
        }
        loader.readIntOrThrow(value);
        if (value != 0)
            for (int k = 0; k < (version >= 229 ? 6 : 4); ++k)
                skipNumber(loader);
        if (version < 207) {
            loader.readIntOrThrow(value);
            if (value != 0)
                readObsoletePartEntry(loader, version);
        }
        loader.readIntOrThrow(value);
        if (value != 0) {
            auto shape = std::make_shared<Shape3D>();
            for (int32_t s = 0; s < value; ++s) {
                shape->load(loader, version);
                for (int k = 0; k < 6; ++k)
                    skipNumber(loader);
            }
        }
        std::string text;
        loader.readStringOrThrow(text);
    }
}

void readObsoleteSearchResultBlock(Loader& loader, int32_t version)
{
    if (version >= 176) {
        skipText(loader);
        for (int k = 0; k < 30 + 24; ++k)
            skipNumber(loader);
    }
    if (version >= 199)
        for (int k = 0; k < 2 + 6 + 4; ++k)
            skipNumber(loader);
}

}  // namespace zel
