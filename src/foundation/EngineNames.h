// Names that tie the program to the rendering engine and to its own configuration: the shader
// stages and request properties of the drawing-style material system, material property
// identifiers, resource groups, the dynamic renderable's type name, configuration keys and the
// online server endpoint. All are fixed before the application thread starts; only the endpoint
// strings and the last dialog folder change afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// --- material properties ---------------------------------------------------------------------

// Seed of the engine's identifier rule for material properties (MurmurHash3 x86 32-bit over the
// name's bytes, no terminator).
inline constexpr uint32_t kMaterialPropertySeed = 982448743u;

// Identifier of a property name; names built at run time ("texture_3_uv") are hashed with it too.
uint32_t materialPropertyId(std::string_view name);

// Identifiers computed once at start-up (static initialisation of the program library).
extern const uint32_t kPropHwGammaRead;          // "hw_gamma_read"
extern const uint32_t kPropHwGammaWrite;         // "hw_gamma_write"
extern const uint32_t kPropSignedIntTextures;    // "signed_int_textures"
extern const uint32_t kPropMaterialsPerBuffer;   // "materials_per_buffer"
extern const uint32_t kPropNormalMap;            // "normal_map"
extern const uint32_t kPropNumTextures;          // "num_textures"

// Names the lit-environment passes hash at each use.
inline constexpr std::string_view kNumTexturesName = "num_textures";
inline constexpr std::string_view kNumTextureArraysName = "num_texturearrays";
inline constexpr std::string_view kNumTextureCubesName = "num_texture_cubes";

// --- shader stages of the drawing-style material system ----------------------------------------

// Stages by index: 0 vertex, 1 pixel, 2 geometry, 3 hull, 4 domain.
inline constexpr int kShaderStageCount = 5;
inline constexpr std::array<std::string_view, kShaderStageCount> kShaderStageTemplateNames = {
    "VertexShader_vs", "PixelShader_ps", "GeometryShader_gs", "HullShader_hs", "DomainShader_ds"};
inline constexpr std::array<std::string_view, kShaderStageCount> kShaderStageRequestNames = {
    "RequestVertexShader", "RequestPixelShader", "RequestGeometryShader", "RequestHullShader",
    "RequestDomainShader"};

// Identifiers of the request names, computed once at start-up.
extern const std::array<uint32_t, kShaderStageCount> kShaderStageRequestIds;

struct ShaderStageTemplate {
    int stage;                 // 0-4
    std::string templateFile;  // base name + the render system's shader file suffix
};

// The stages a property set gets, in stage order. Vertex and pixel are always considered; geometry,
// hull and domain only when propertyValue(their request identifier) is non-zero (an absent property
// reads 0). A stage whose template file templateExists() denies is skipped.
// Example: suffix ".glsl", no requests, all templates present -> stages 0 and 1.
std::vector<ShaderStageTemplate> selectShaderStages(const std::function<int32_t(uint32_t id)>& propertyValue,
                                                    const std::function<bool(const std::string& file)>& templateExists,
                                                    std::string_view fileSuffix);

// --- engine resources ----------------------------------------------------------------------------

inline constexpr std::string_view kFileSystemArchiveType = "FileSystem";
inline constexpr std::string_view kPublicResourceGroup = "public_resource_group";
inline constexpr std::string_view kTmpResourceGroup = "tmp_res_group";
inline constexpr std::string_view kDynamicRenderableTypeName = "DynamicRenderable";

// --- configuration -------------------------------------------------------------------------------

inline constexpr std::string_view kSettingsFileName = "config.info";
inline constexpr std::string_view kRebarAvoidDistanceKey = "RebarAvoidDistance";
// Global setting that holds the online server's address (no address is built in).
inline constexpr std::string_view kServerAddressKey = "ServerAddress";
inline constexpr std::string_view kServerPort = "2002";
// Global setting that holds the online server's default pass phrase (none is built in).
inline constexpr std::string_view kSessionPassPhraseKey = "SessionPassPhrase";

// The server endpoint and the endpoint every online connection uses. Written once on the main
// thread before the application thread starts (setUpServerEndpoint), read-only afterwards.
extern std::string serverAddress;
extern std::string serverPort;
extern std::string connectionAddress;
extern std::string connectionPort;

// The global setting "ServerAddress"; empty when it is not set.
std::string serverAddressSetting();
// Takes the address from the settings and the port "2002" as the server endpoint and copies both
// into the connection address and port. Call after the settings file has been read.
void setUpServerEndpoint();

// Folder of the file or folder chosen last in a dialog; empty until the first choice.
// Application thread only.
extern std::string lastDialogFolder;

// Where a file dialog opens: the given folder, else the last dialog folder, else the user's
// desktop folder ($HOME/Desktop).
std::string dialogStartFolder(const std::string& givenFolder = {});
// Remembers a dialog's choice: a folder itself, a file by the folder that holds it.
void rememberDialogChoice(const std::string& chosenPath);

}  // namespace zel
