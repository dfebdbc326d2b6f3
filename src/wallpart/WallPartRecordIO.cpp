#include "wallpart/WallPartRecordIO.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel::wallrec {

namespace {

// Puts the read position back to an earlier offset.
void rewind(Loader& loader, uint64_t position)
{
    // Searching for the empty text finds it at the start offset itself.
    loader.seekTag(std::string_view(), position);
}

}  // namespace

float readF(Loader& loader)
{
    float v = 0.0f;
    loader.readFloatOrThrow(v);
    return v;
}

int32_t readI(Loader& loader)
{
    int32_t v = 0;
    loader.readIntOrThrow(v);
    return v;
}

uint8_t readSw(Loader& loader)
{
    bool v = false;
    loader.readBoolOrThrow(v);
    return v ? 1 : 0;
}

std::string readText(Loader& loader)
{
    std::string v;
    loader.readStringOrThrow(v);
    return v;
}

int32_t readLenient(Loader& loader)
{
    // The loader's non-raising integer read takes at most 6 bytes and leaves the position
    // where it was when it fails.
    int32_t v = 0;
    loader.readInt(v);
    return v;
}

void writeExtension(ArchiveWriter& writer, std::string_view tag, const std::function<void(ArchiveWriter&)>& body)
{
    ArchiveWriter block;
    block.writeString(tag);
    body(block);
    writer.writeBlock(block);
}

bool readExtension(Loader& loader, std::string_view tag, const std::function<void(Loader&)>& body)
{
    const uint64_t start = loader.position();
    if (loader.atEnd())
        return false;
    std::string bytes;
    if (!loader.readString(bytes)) {
        rewind(loader, start);
        return false;
    }
    Loader block(std::move(bytes));
    std::string blockTag;
    if (block.streamFormatFlag() || !block.readString(blockTag) || blockTag != tag) {
        rewind(loader, start);
        return false;
    }
    try {
        body(block);
    } catch (const LoaderError&) {
        // A short block keeps the fields it did not reach.
    }
    return true;
}

}  // namespace zel::wallrec
