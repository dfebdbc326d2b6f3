// Text element records (text, style, then the overlay element part) read from outside bytes at
// any archive version: a read either succeeds or raises "Loader error". What was read is laid
// out with the overlay font (markup, wrapping and alignment on arbitrary text and sizes) and
// writes out as a current record that reads back to the same bytes.
//
// Input: bytes 0-1 = archive version (little-endian, taken mod 600), the rest = the record.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fontatlas/SdfFont.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zel::Font font(fontatlas::kDefaultFontFile, 32);
    if (size < 2)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    zel::TextElement element;
    try {
        zel::Loader loader(data + 2, size - 2);
        element.load(loader, version);
    } catch (const zel::LoaderError&) {
        return 0;
    }
    element.font = &font;
    element.currentSize = element.requestedSize;
    element.buildGlyphs();
    const int32_t glyphs = element.glyphCount();
    for (int32_t shown = -1; shown <= glyphs + 1; ++shown) {
        const int32_t at = element.toStringIndex(shown);
        if (at < -1 || at > static_cast<int32_t>(element.text.size()) + 1)
            __builtin_trap();
        element.locateIndex(shown);
    }
    element.indexAtPoint(element.bounds[0], element.bounds[1]);

    zel::ArchiveWriter first;
    element.save(first);
    zel::TextElement again;
    zel::Loader loader(first.bytes());
    again.load(loader, zel::kArchiveVersion);
    again.runtimeId = element.runtimeId;  // the record carries the writer's running id
    zel::ArchiveWriter second;
    again.save(second);
    if (first.bytes() != second.bytes() || !loader.atEnd())
        __builtin_trap();
    return 0;
}
