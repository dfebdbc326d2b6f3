#include "layout/ReferenceAndSubWallLists.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/StrReferenceGraph.h"
#include "wallpart/SubWallSetting.h"
#include "wallpart/SubWallSettingManager.h"

namespace zel {

namespace {

// The list counts are read leniently: a count that cannot be read leaves the position where
// it was and reads no list, and a count of 0 or less reads nothing. A count larger than the
// bytes left could ever hold is damage and raises.
int32_t readListCount(Loader& loader, size_t minBytesPerItem)
{
    int32_t count = 0;
    if (!loader.readInt(count) || count <= 0)
        return 0;
    if (static_cast<uint64_t>(count) > loader.bytesLeft() / minBytesPerItem)
        throw LoaderError();
    return count;
}

// Ids and the length of the tag: the least a drawing block holds.
constexpr size_t kMinDrawingBytes = 3;

}  // namespace

void readReferenceAndSubWallLists(Loader& loader, int32_t version,
                                  std::vector<std::shared_ptr<StrReferenceGraph>>& referenceDrawings)
{
    if (version > 224) {
        const int32_t count = readListCount(loader, kMinDrawingBytes);
        for (int32_t i = 0; i < count; ++i) {
            auto drawing = std::make_shared<StrReferenceGraph>();
            drawing->load(loader, version);
            referenceDrawings.push_back(std::move(drawing));
        }
    }
    if (version > 225) {
        const int32_t count = readListCount(loader, 1);
        SubWallSettingManager* manager = SubWallSettingManager::getSingletonPtr();
        for (int32_t i = 0; i < count; ++i) {
            auto setting = std::make_shared<SubWallSetting>();
            setting->load(loader, version);
            if (manager)
                manager->settings.push_back(std::move(setting));
        }
    }
}

void writeReferenceAndSubWallLists(ArchiveWriter& writer,
                                   const std::vector<std::shared_ptr<StrReferenceGraph>>& referenceDrawings)
{
    writer.writeInt(static_cast<int64_t>(referenceDrawings.size()));
    for (const auto& drawing : referenceDrawings)
        drawing->save(writer);
    // The program keeps wall-part settings on the walls themselves and writes none here.
    writer.writeInt(0);
}

}  // namespace zel
