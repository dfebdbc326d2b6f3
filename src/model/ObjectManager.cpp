#include "model/ObjectManager.h"

#include <string_view>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "ui/LogBase.h"

namespace zel {

namespace {
constexpr std::string_view kSectionEndTag = "[ObjectManager::end]";
}

ObjectManager::ObjectManager() = default;

ObjectManager::~ObjectManager() = default;

void ObjectManager::saveProject(ArchiveWriter& /*writer*/, int /*objectSaveMode*/)
{
    // The model holds no objects yet, and an empty model writes nothing.
}

int ObjectManager::readProject(Loader& loader, int32_t /*version*/, int /*mode*/)
{
    // No object can be read yet. The reader is moved to the section's end tag (a string, so its
    // one-byte length stands right before the text) either way, so that the sections behind it
    // stay readable. A section that holds anything is a model this version cannot show: saying
    // so keeps a later save from silently replacing the file's objects with an empty model.
    const std::string& bytes = loader.buffer();
    const uint64_t start = loader.position();
    size_t found = start <= bytes.size() ? bytes.find(kSectionEndTag, static_cast<size_t>(start)) : std::string::npos;
    while (found != std::string::npos &&
           (found == 0 || found - 1 < start ||
            static_cast<unsigned char>(bytes[found - 1]) != kSectionEndTag.size()))
        found = bytes.find(kSectionEndTag, found + 1);
    if (found == std::string::npos) {
        consolePrint("读取工程文件失败!", kConsoleError, kConsoleBlack);
        return 0;
    }
    // An empty search text matches at its start offset, which moves the reader exactly there.
    loader.seekTag(std::string_view{}, found - 1);
    if (found - 1 != start) {
        consolePrint("读取工程文件失败!", kConsoleError, kConsoleBlack);
        return 0;
    }
    return 1;
}

void ObjectManager::clearModel()
{
    // Nothing is held yet: no building records and no caches.
}

void ObjectManager::resetProjectSettings()
{
    // No project settings are held yet.
}

}  // namespace zel
