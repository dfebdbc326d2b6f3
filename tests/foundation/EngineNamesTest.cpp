/*
 * Covers four things: hashed material property identifiers, the choice of shader stages, the
 * server endpoint and the start folder of dialogs. stagesFor turns a StageCase into the two
 * callbacks that selectShaderStages asks, one for property values by identifier and one for
 * template files. Endpoint and folder functions work on global variables and on HOME, so the two
 * fixtures put these into a known state and restore or clear them afterwards.
 */
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/EngineNames.h"
#include "foundation/Settings.h"

using namespace zel;

namespace {

struct StageCase {
    const char* name;
    std::map<std::string, int32_t> properties;  // request name -> value
    std::set<std::string> missingTemplates;      // template files that do not exist
    std::vector<int> expected;
};

// Property names are hashed first, as the selection asks by identifier. An absent property answers
// 0, the same as one set to 0, and a template exists unless the case lists it as missing. If files
// is given, it receives the template names in the order of the returned stages.
std::vector<int> stagesFor(const StageCase& c, std::vector<std::string>* files = nullptr)
{
    std::map<uint32_t, int32_t> byId;
    for (const auto& [name, value] : c.properties)
        byId[materialPropertyId(name)] = value;
    const auto lookup = [&](uint32_t id) {
        const auto it = byId.find(id);
        return it == byId.end() ? 0 : it->second;
    };
    const auto exists = [&](const std::string& file) { return c.missingTemplates.count(file) == 0; };
    std::vector<int> stages;
    for (const auto& s : selectShaderStages(lookup, exists, ".glsl")) {
        stages.push_back(s.stage);
        if (files)
            files->push_back(s.templateFile);
    }
    return stages;
}

// Restores the settings and endpoint values a test touches.
class EndpointTest : public ::testing::Test {
protected:
    // The whole map is saved but only ServerAddress is removed, so a test begins without a stored
    // address.
    void SetUp() override
    {
        savedSettings_ = globalSettings;
        savedDirty_ = settingsDirty;
        globalSettings.erase("ServerAddress");
    }
    void TearDown() override
    {
        globalSettings = savedSettings_;
        settingsDirty = savedDirty_;
        // These globals get fixed start values, not saved ones. The tests count on the port being
        // 2002.
        serverAddress.clear();
        serverPort = "2002";
        connectionAddress.clear();
        connectionPort.clear();
    }

private:
    SettingsMap savedSettings_;
    bool savedDirty_ = false;
};

class DialogFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text is copied further down, because setenv may invalidate the pointer that getenv
        // returned.
        const char* home = std::getenv("HOME");
        hadHome_ = home != nullptr;
        if (home)
            savedHome_ = home;
        ::setenv("HOME", home_.str().c_str(), 1);
        lastDialogFolder.clear();
    }
    void TearDown() override
    {
        // An unset HOME differs from an empty one, so it is removed again instead of being set to
        // an empty text.
        if (hadHome_)
            ::setenv("HOME", savedHome_.c_str(), 1);
        else
            ::unsetenv("HOME");
        lastDialogFolder.clear();
    }

    testsupport::TempDir home_;
    testsupport::TempDir work_;

private:
    bool hadHome_ = false;
    std::string savedHome_;
};

TEST(EngineNames, PropertyIdentifiersFollowTheEngineRule)
{
    // Golden values of MurmurHash3 x86 32 with seed 982448743, computed outside this program.
    EXPECT_EQ(materialPropertyId("num_textures"), 0x6D28C426u);
    EXPECT_EQ(materialPropertyId("hw_gamma_read"), 0x86319B9Fu);
    EXPECT_EQ(materialPropertyId("RequestGeometryShader"), 0x3361D57Au);
    // Index 2 is the geometry stage, as in the stage numbers below.
    EXPECT_EQ(kShaderStageRequestIds[2], 0x3361D57Au);
    // A name built at run time hashes the same way.
    EXPECT_EQ(materialPropertyId("texture_" + std::to_string(3) + "_uv"), 0xA51482F7u);
}

TEST(EngineNames, StartUpIdentifierEqualsTheOneComputedAtUse)
{
    const std::string atUse(kNumTexturesName);
    EXPECT_EQ(kPropNumTextures, materialPropertyId(atUse));
    EXPECT_EQ(kPropNumTextures, materialPropertyId(std::string("num_") + "textures"));

    // Keyed by identifier, so two names with the same hash would merge and the count would fall
    // below 6.
    const std::map<uint32_t, std::string> ids = {
        {kPropHwGammaRead, "hw_gamma_read"},
        {kPropHwGammaWrite, "hw_gamma_write"},
        {kPropSignedIntTextures, "signed_int_textures"},
        {kPropMaterialsPerBuffer, "materials_per_buffer"},
        {kPropNormalMap, "normal_map"},
        {kPropNumTextures, "num_textures"},
    };
    ASSERT_EQ(ids.size(), 6u);  // no two names share an identifier
    for (const auto& [id, name] : ids)
        EXPECT_EQ(id, materialPropertyId(name)) << name;
}

TEST(EngineNames, StageSelection)
{
    // Vertex (0) and pixel (1) need only their template. Geometry (2), hull (3) and domain (4)
    // also need a request property other than 0, so -1 counts as a request. Hull alone therefore
    // gives 0, 1, 3, with no gap filled.
    const StageCase cases[] = {
        {"no requests", {}, {}, {0, 1}},
        {"geometry requested", {{"RequestGeometryShader", 1}}, {}, {0, 1, 2}},
        {"geometry property 0 despite its template", {{"RequestGeometryShader", 0}}, {}, {0, 1}},
        {"every request", {{"RequestGeometryShader", 1}, {"RequestHullShader", 2}, {"RequestDomainShader", -1}}, {}, {0, 1, 2, 3, 4}},
        {"hull only", {{"RequestHullShader", 1}}, {}, {0, 1, 3}},
        {"requested but no template", {{"RequestDomainShader", 1}}, {"DomainShader_ds.glsl"}, {0, 1}},
        {"vertex template missing", {}, {"VertexShader_vs.glsl"}, {1}},
        {"vertex and pixel need no request", {{"RequestVertexShader", 0}, {"RequestPixelShader", 0}}, {}, {0, 1}},
        {"other names do not request", {{"GeometryShader_gs", 1}, {"RequestGeometry", 1}}, {}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stagesFor(c), c.expected);
    }
}

TEST(EngineNames, StageTemplateFilesCarryTheSuffix)
{
    const StageCase all{"all", {{"RequestGeometryShader", 1}, {"RequestHullShader", 1}, {"RequestDomainShader", 1}}, {}, {}};
    std::vector<std::string> files;
    stagesFor(all, &files);
    EXPECT_EQ(files, (std::vector<std::string>{"VertexShader_vs.glsl", "PixelShader_ps.glsl", "GeometryShader_gs.glsl",
                                               "HullShader_hs.glsl", "DomainShader_ds.glsl"}));

    // The existence test is asked for exactly the considered stages' files.
    std::vector<std::string> asked;
    // With 0 for every property the three optional stages are not requested, and their files are
    // not even looked up.
    selectShaderStages([](uint32_t) { return 0; },
                       [&](const std::string& file) {
                           asked.push_back(file);
                           return true;
                       },
                       ".hlsl");
    EXPECT_EQ(asked, (std::vector<std::string>{"VertexShader_vs.hlsl", "PixelShader_ps.hlsl"}));
}

TEST_F(EndpointTest, ServerAddressComesFromTheGlobalSetting)
{
    ASSERT_TRUE(setGlobalSettingValue("ServerAddress", "203.0.113.7"));
    EXPECT_EQ(serverAddressSetting(), "203.0.113.7");
    // Copies address and port to the connection values. The port is the default, as only the
    // address was stored.
    setUpServerEndpoint();
    EXPECT_EQ(serverAddress, "203.0.113.7");
    EXPECT_EQ(serverPort, "2002");
    EXPECT_EQ(connectionAddress, "203.0.113.7");
    EXPECT_EQ(connectionPort, "2002");
}

TEST_F(EndpointTest, NoAddressIsBuiltIn)
{
    EXPECT_EQ(serverAddressSetting(), "");
    setUpServerEndpoint();
    EXPECT_EQ(serverAddress, "");
    EXPECT_EQ(connectionAddress, "");
    EXPECT_EQ(connectionPort, "2002");
}

TEST_F(DialogFolderTest, FirstDialogOpensOnTheDesktopThenWhereTheLastChoiceWas)
{
    EXPECT_EQ(lastDialogFolder, "");
    EXPECT_EQ(dialogStartFolder(), (home_.path() / "Desktop").string());

    const auto file = work_.path() / "house.kvtx";
    testsupport::writeFileBytes(file, "x");
    // For a file the parent folder is kept, not the path itself.
    rememberDialogChoice(file.string());
    EXPECT_EQ(lastDialogFolder, work_.str());
    EXPECT_EQ(dialogStartFolder(), work_.str());

    // A folder given by the caller wins over the remembered one.
    EXPECT_EQ(dialogStartFolder("/srv/given"), "/srv/given");
}

TEST_F(DialogFolderTest, ChosenFolderIsRememberedItself)
{
    const auto folder = work_.path() / "projects";
    // Created first, because a path that is not an existing folder is taken for a file and only
    // its parent is kept, as with new.kvtx below.
    std::filesystem::create_directory(folder);
    rememberDialogChoice(folder.string());
    EXPECT_EQ(dialogStartFolder(), folder.string());

    // A file to be saved need not exist yet; its folder is remembered.
    rememberDialogChoice((folder / "new.kvtx").string());
    EXPECT_EQ(lastDialogFolder, folder.string());

    rememberDialogChoice("");  // nothing chosen: nothing changes
    EXPECT_EQ(lastDialogFolder, folder.string());
}

}  // namespace
