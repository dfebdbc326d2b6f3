// Shared set-up of the overlay element tests: a host that hands elements a scene (optional), an
// aspect ratio and the overlay font at its nominal size.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "fontatlas/SdfFont.h"
#include "render/SceneNodePool.h"
#include "render/overlay/Font.h"
#include "render/overlay/OverlayElementHost.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

namespace overlaytest {

class TestHost : public zel::OverlayElementHost {
public:
    VORN::SceneManager* overlaySceneManager() override { return scene; }
    VORN::SceneNode* overlayRootNode() override { return root; }
    float overlayAspectRatio() const override { return aspect; }
    zel::Font* overlayDefaultFont() override { return font; }
    zel::HlmsDRDatablock* overlayFrameDatablock(int) override { return nullptr; }
    zel::HlmsDRDatablock* overlayCursorDatablock(int) override { return nullptr; }

    VORN::SceneManager* scene = nullptr;
    VORN::SceneNode* root = nullptr;
    float aspect = 1.0f;
    zel::Font* font = nullptr;
};

// The overlay font, opened once for all tests of a program.
inline zel::Font& overlayFont()
{
    static zel::Font font(fontatlas::kDefaultFontFile, 32);
    return font;
}

// Elements made inside a test get the font and, with withScene, a scene for their own objects.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(overlayFont().name().empty()) << "the overlay font is missing";
        host.font = &overlayFont();
        zel::setOverlayElementHost(&host);
    }
    void TearDown() override
    {
        zel::setOverlayElementHost(nullptr);
        if (engine) {
            zel::setModelScene(nullptr);
            zel::clearSceneNodePool();
        }
    }
    void withScene()
    {
        engine = std::make_unique<VORN::Root>();
        host.scene = engine->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "overlay");
        zel::setModelScene(host.scene);
    }

    TestHost host;
    std::unique_ptr<VORN::Root> engine;
};

}  // namespace overlaytest
