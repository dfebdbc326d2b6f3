/*
 * Hashes property names into identifiers, picks the shader stages to build, and keeps the server
 * endpoint and the last dialog folder as process-wide strings. The identifiers are computed during
 * static initialisation, and selectShaderStages looks up requests by them. Nothing here locks, so
 * the strings rely on callers keeping to the threads named in the header.
 */
#include "foundation/EngineNames.h"

#include <cstdlib>
#include <filesystem>

#include "foundation/Settings.h"
#include "vorn/core/MurmurHash3.h"

namespace zel {

uint32_t materialPropertyId(std::string_view name)
{
    return VORN::murmurHash3(name, kMaterialPropertySeed);
}

// These are initialised dynamically, so a static initialiser in another source file may run
// earlier and still read 0.
const uint32_t kPropHwGammaRead = materialPropertyId("hw_gamma_read");
const uint32_t kPropHwGammaWrite = materialPropertyId("hw_gamma_write");
const uint32_t kPropSignedIntTextures = materialPropertyId("signed_int_textures");
const uint32_t kPropMaterialsPerBuffer = materialPropertyId("materials_per_buffer");
const uint32_t kPropNormalMap = materialPropertyId("normal_map");
const uint32_t kPropNumTextures = materialPropertyId(kNumTexturesName);

const std::array<uint32_t, kShaderStageCount> kShaderStageRequestIds = [] {
    std::array<uint32_t, kShaderStageCount> ids{};
    for (int i = 0; i < kShaderStageCount; ++i)
        ids[i] = materialPropertyId(kShaderStageRequestNames[i]);
    return ids;
}();

std::vector<ShaderStageTemplate> selectShaderStages(const std::function<int32_t(uint32_t id)>& propertyValue,
                                                    const std::function<bool(const std::string& file)>& templateExists,
                                                    std::string_view fileSuffix)
{
    // The stage number indexes both the request identifiers and the template names, so those
    // arrays must keep the same order. With suffix ".glsl" and a non-zero geometry request, stage
    // 2 asks for "GeometryShader_gs.glsl".
    std::vector<ShaderStageTemplate> stages;
    for (int stage = 0; stage < kShaderStageCount; ++stage) {
        // Geometry, hull and domain stages exist only on request; vertex and pixel always do.
        if (stage >= 2 && propertyValue(kShaderStageRequestIds[stage]) == 0)
            continue;
        std::string file(kShaderStageTemplateNames[stage]);
        file += fileSuffix;
        if (!templateExists(file))
            continue;
        stages.push_back({stage, std::move(file)});
    }
    return stages;
}

std::string serverAddress;
std::string serverPort(kServerPort);
std::string connectionAddress;
std::string connectionPort;

std::string serverAddressSetting()
{
    return getGlobalSettingValue(std::string(kServerAddressKey));
}

void setUpServerEndpoint()
{
    serverAddress = serverAddressSetting();
    serverPort = kServerPort;
    // Copied after the server strings are set; a later change to those does not reach the
    // connection strings.
    connectionAddress = serverAddress;
    connectionPort = serverPort;
}

std::string lastDialogFolder;

std::string dialogStartFolder(const std::string& givenFolder)
{
    if (!givenFolder.empty())
        return givenFolder;
    if (!lastDialogFolder.empty())
        return lastDialogFolder;
    // An unset or empty HOME gives "/Desktop". The folder is not checked for existence.
    const char* home = std::getenv("HOME");
    return (std::filesystem::path(home && *home ? home : "/") / "Desktop").string();
}

void rememberDialogChoice(const std::string& chosenPath)
{
    // An empty path keeps the folder remembered before.
    if (chosenPath.empty())
        return;
    // With an error code is_directory does not throw; a path that does not exist counts as a file,
    // so "/a/new.dxf" stores "/a".
    std::error_code ec;
    const std::filesystem::path path(chosenPath);
    if (std::filesystem::is_directory(path, ec))
        lastDialogFolder = chosenPath;
    else
        lastDialogFolder = path.parent_path().string();
}

}  // namespace zel
