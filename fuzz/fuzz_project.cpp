// The readers behind a project file's envelope, on raw bytes (the envelope itself is encrypted and
// has its own target): the model archive in open and merge mode, the preview picture and the
// file header that finds the project data. Nothing may crash; an archive that opens must also
// write out and read back again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/ObjectMakers.h"
#include "app/ProjectPreview.h"
#include "building/ModelArchive.h"
#include "catalogue/PropertyLibrary.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/ProjectFile.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "recognition/StrReferenceGraph.h"
#include "wallpart/SubWallSettingManager.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Each input starts from an empty project.
void resetProject()
{
    for (int kind = 0; kind < zel::kPropertyKindCount; ++kind)
        zel::getPropertyLibrary(kind).clear();
    zel::SubWallSettingManager::getSingleton().clear();
    zel::ObjectManager::getSingleton().clearModel();
}

struct ProjectState {
    int32_t version = 0;
    int32_t phase = 0;
    zel::ModelArchiveState archive{version, phase};
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zel::registerObjectMakers();
    // The services the archive reader fills; they live for the whole run.
    new zel::ObjectManager();
    new zel::LayoutManager();
    new zel::SubWallSettingManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    for (zel::ProjectLoadMode mode : {zel::kProjectMerge, zel::kProjectOpen}) {
        resetProject();
        ProjectState state;
        zel::Loader loader(data, size);
        const zel::ModelArchiveStatus status = zel::readModelArchive(loader, mode, state.archive);
        check(loader.position() <= loader.size());
        if (status == zel::ModelArchiveStatus::Ok && mode == zel::kProjectOpen) {
            zel::ArchiveWriter writer;
            zel::writeModelArchive(writer, state.phase, 0);
            // The reference drawings are read into their holder again: start it empty.
            zel::SubWallSettingManager::getSingleton().clear();
            ProjectState again;
            zel::Loader reread(writer.bytes());
            check(zel::readModelArchive(reread, zel::kProjectOpen, again.archive) == zel::ModelArchiveStatus::Ok);
        }
    }

    const zel::ProjectPreviewPixels preview = zel::parseProjectPreview(bytes);
    if (!preview.empty())
        check(preview.pixels.size() == static_cast<size_t>(preview.width) * static_cast<size_t>(preview.height) * 3);

    if (const auto projectData = zel::projectDataOf(bytes))
        check(projectData->data() >= bytes.data() && projectData->data() + projectData->size() == bytes.data() + size);
    return 0;
}
