// Rectangles and text areas as the layout records store them (private to the layout files).
#pragma once

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LayoutSet_Base.h"

namespace zel {

// Left, right, top, bottom: the stored order of every layout rectangle.
inline void readLayoutRect(Loader& loader, LayoutRect& r)
{
    loader.readFloatOrThrow(r.left).readFloatOrThrow(r.right).readFloatOrThrow(r.top).readFloatOrThrow(r.bottom);
}

inline void writeLayoutRect(ArchiveWriter& writer, const LayoutRect& r)
{
    writer.writeFloat(r.left);
    writer.writeFloat(r.right);
    writer.writeFloat(r.top);
    writer.writeFloat(r.bottom);
}

// A rectangle when four floats follow; otherwise false (r unchanged).
inline bool readLayoutRectIfPresent(Loader& loader, LayoutRect& r)
{
    LayoutRect read;
    if (loader.readFloat(read.left) && loader.readFloat(read.right) && loader.readFloat(read.top) &&
        loader.readFloat(read.bottom)) {
        r = read;
        return true;
    }
    return false;
}

// Text, left, right, top, bottom, height.
inline void readTextArea(Loader& loader, TextAreaSet& text)
{
    loader.readStringOrThrow(text.text);
    readLayoutRect(loader, text.rect);
    loader.readFloatOrThrow(text.height);
}

inline void writeTextArea(ArchiveWriter& writer, const TextAreaSet& text)
{
    writer.writeString(text.text);
    writeLayoutRect(writer, text.rect);
    writer.writeFloat(text.height);
}

}  // namespace zel
