// kvta_make_sample START_FOLDER: writes START_FOLDER/resource/KVTASample.kvtx, the start page's
// sample project, from START_FOLDER/resource/sample/KVTASample.gfc with the envelope keys of that
// start folder's installation (./run calls it when the sample is missing or older than kvta).
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/GraphicsSystem.h"
#include "app/ObjectMakers.h"
#include "app/SampleProject.h"
#include "foundation/StartupFolder.h"

// No worker pool: the import runs its floor chains inline, one after the other, so the file is the
// same on every run.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvta_make_sample START_FOLDER\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path start = fs::absolute(argv[1]);
    zel::setStartupFolderForTesting(start.string());
    zel::registerObjectMakers();
    zel::GraphicsSystem graphics;
    graphics.createProjectServices();
    std::string problem;
    const fs::path resource = start / "resource";
    if (!zel::makeSampleProject(graphics, (resource / "sample" / "KVTASample.gfc").string(),
                                (resource / "KVTASample.kvtx").string(), problem)) {
        std::fprintf(stderr, "kvta_make_sample: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
