// CEGUI's null renderer: loads schemes, fonts and layouts and takes input without a display.
#include <CEGUI/Rect.h>
#include <CEGUI/RenderTarget.h>
#include <CEGUI/RendererModules/Null/Renderer.h>
#include <CEGUI/System.h>

#include "vorn/cegui/GuiBackend.h"

namespace VORN {

namespace {

class NullGuiBackend final : public GuiBackend {
public:
    CEGUI::Renderer& bootstrap(const CEGUI::Sizef& displaySize) override
    {
        mRenderer = &CEGUI::NullRenderer::bootstrapSystem();
        // The null renderer starts at 0 x 0, where nothing can be hit by the cursor.
        mRenderer->setDisplaySize(displaySize);
        CEGUI::System::getSingleton().notifyDisplaySizeChanged(displaySize);
        return *mRenderer;
    }
    void shutdown() override
    {
        if (mRenderer)
            CEGUI::NullRenderer::destroySystem();
        mRenderer = nullptr;
    }
    CEGUI::RenderTarget* createWindowTarget(const CEGUI::Sizef&) override
    {
        return &mRenderer->getDefaultRenderTarget();
    }
    void destroyWindowTarget(CEGUI::RenderTarget*) override {}
    void setTargetSize(CEGUI::RenderTarget* target, const CEGUI::Sizef& size) override
    {
        target->setArea(CEGUI::Rectf(CEGUI::Vector2f(0, 0), size));
    }
    CEGUI::Texture& showEngineTexture(const CEGUI::String& name, unsigned, const CEGUI::Sizef& size) override
    {
        if (mRenderer->isTextureDefined(name))
            mRenderer->destroyTexture(name);
        return mRenderer->createTexture(name, size);
    }
    void releaseEngineTexture(const CEGUI::String& name) override
    {
        if (mRenderer->isTextureDefined(name))
            mRenderer->destroyTexture(name);
    }
    void beginDraw() override { mRenderer->beginRendering(); }
    void endDraw() override { mRenderer->endRendering(); }
    bool drawsPixels() const override { return false; }

private:
    CEGUI::NullRenderer* mRenderer = nullptr;
};

}  // namespace

std::unique_ptr<GuiBackend> GuiBackend::createNull() { return std::make_unique<NullGuiBackend>(); }

}  // namespace VORN
