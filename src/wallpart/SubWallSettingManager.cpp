#include "wallpart/SubWallSettingManager.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/StrReferenceGraph.h"
#include "wallpart/subwall_mainSetting.h"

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
// The least a main settings record of any version holds: its id, its label and some twenty
// values of one byte each.
constexpr size_t kMinMainSettingBytes = 20;

}  // namespace

SubWallSettingManager::SubWallSettingManager() = default;

SubWallSettingManager::~SubWallSettingManager() = default;

void SubWallSettingManager::clear()
{
    settings.clear();
    referenceDrawings.clear();
}

void SubWallSettingManager::readLists(Loader& loader, int32_t version,
                                      std::vector<std::shared_ptr<StrReferenceGraph>>& drawings,
                                      std::vector<std::shared_ptr<subwall_mainSetting>>& mainSettings)
{
    if (version > 224) {
        const int32_t count = readListCount(loader, kMinDrawingBytes);
        for (int32_t i = 0; i < count; ++i) {
            auto drawing = std::make_shared<StrReferenceGraph>();
            drawing->load(loader, version);
            drawings.push_back(std::move(drawing));
        }
    }
    if (version > 225) {
        const int32_t count = readListCount(loader, kMinMainSettingBytes);
        for (int32_t i = 0; i < count; ++i) {
            auto setting = std::make_shared<subwall_mainSetting>();
            setting->load(loader, version);
            mainSettings.push_back(std::move(setting));
        }
    }
}

void SubWallSettingManager::writeLists(ArchiveWriter& writer,
                                       const std::vector<std::shared_ptr<StrReferenceGraph>>& drawings,
                                       const std::vector<std::shared_ptr<subwall_mainSetting>>& mainSettings)
{
    writer.writeInt(static_cast<int64_t>(drawings.size()));
    for (const auto& drawing : drawings)
        drawing->save(writer);
    // The main settings a project brought are written back, so that a save never drops them.
    int64_t kept = 0;
    for (const auto& setting : mainSettings)
        kept += setting ? 1 : 0;
    writer.writeInt(kept);
    for (const auto& setting : mainSettings)
        if (setting)
            setting->save(writer);
}

bool SubWallSettingManager::load(Loader& loader, int32_t version)
{
    readLists(loader, version, referenceDrawings, settings);
    return false;
}

void SubWallSettingManager::save(ArchiveWriter& writer) const
{
    writeLists(writer, referenceDrawings, settings);
}

void SubWallSettingManager::removeReferenceGraph(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= referenceDrawings.size())
        return;
    referenceDrawings[static_cast<size_t>(index)]->setVisible(false);
    referenceDrawings.erase(referenceDrawings.begin() + index);
}

}  // namespace zel
