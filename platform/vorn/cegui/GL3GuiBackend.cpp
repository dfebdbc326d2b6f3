// CEGUI's OpenGL3 renderer in the program's context. The only file that includes CEGUI's GL
// headers (GLEW): they clash with libepoxy, which the rest of the engine uses.
#include <CEGUI/RendererModules/OpenGL/GL3Renderer.h>
#include <CEGUI/RendererModules/OpenGL/StateChangeWrapper.h>
#include <CEGUI/RendererModules/OpenGL/Texture.h>
#include <CEGUI/RendererModules/OpenGL/ViewportTarget.h>
#include <CEGUI/System.h>

#include <vector>

#include "vorn/cegui/GuiBackend.h"

namespace VORN {

namespace {

// CEGUI deletes the GL texture of its texture object when that object is re-pointed or destroyed,
// but engine textures belong to the engine. The id is cleared first (deleting texture 0 does
// nothing); a derived class may name the protected member.
struct EngineTextureAccess : CEGUI::OpenGLTexture {
    static GLuint CEGUI::OpenGLTexture::*id() { return &EngineTextureAccess::d_ogltexture; }
};

void forgetGLTexture(CEGUI::OpenGLTexture& texture) { texture.*EngineTextureAccess::id() = 0; }

class GL3GuiBackend final : public GuiBackend {
public:
    CEGUI::Renderer& bootstrap(const CEGUI::Sizef& displaySize) override
    {
        // The renderer takes its area from the GL viewport when it is made.
        glViewport(0, 0, static_cast<GLsizei>(displaySize.d_width), static_cast<GLsizei>(displaySize.d_height));
        mRenderer = &CEGUI::OpenGL3Renderer::bootstrapSystem(displaySize);
        // glewInit leaves GL_INVALID_ENUM behind on core contexts; drop it.
        while (glGetError() != GL_NO_ERROR) {
        }
        return *mRenderer;
    }
    void shutdown() override
    {
        for (const CEGUI::String& name : mEngineTextures)
            releaseEngineTexture(name);
        mEngineTextures.clear();
        if (mRenderer)
            CEGUI::OpenGL3Renderer::destroySystem();
        mRenderer = nullptr;
    }
    CEGUI::RenderTarget* createWindowTarget(const CEGUI::Sizef& size) override
    {
        return new CEGUI::OpenGLViewportTarget(*mRenderer, CEGUI::Rectf(CEGUI::Vector2f(0, 0), size));
    }
    void destroyWindowTarget(CEGUI::RenderTarget* target) override
    {
        if (target != &mRenderer->getDefaultRenderTarget())
            delete target;
    }
    void setTargetSize(CEGUI::RenderTarget* target, const CEGUI::Sizef& size) override
    {
        target->setArea(CEGUI::Rectf(CEGUI::Vector2f(0, 0), size));
    }
    CEGUI::Texture& showEngineTexture(const CEGUI::String& name, unsigned glTexture, const CEGUI::Sizef& size) override
    {
        if (mRenderer->isTextureDefined(name)) {
            auto& texture = static_cast<CEGUI::OpenGLTexture&>(mRenderer->getTexture(name));
            forgetGLTexture(texture);
            texture.setOpenGLTexture(glTexture, size);
            return texture;
        }
        mEngineTextures.push_back(name);
        return mRenderer->createTexture(name, glTexture, size);
    }
    void releaseEngineTexture(const CEGUI::String& name) override
    {
        if (!mRenderer->isTextureDefined(name))
            return;
        forgetGLTexture(static_cast<CEGUI::OpenGLTexture&>(mRenderer->getTexture(name)));
        mRenderer->destroyTexture(name);
    }
    void beginDraw() override
    {
        mRenderer->getOpenGLStateChanger()->reset();
        mRenderer->beginRendering();
    }
    void endDraw() override { mRenderer->endRendering(); }

private:
    CEGUI::OpenGL3Renderer* mRenderer = nullptr;
    std::vector<CEGUI::String> mEngineTextures;
};

}  // namespace

std::unique_ptr<GuiBackend> GuiBackend::createOpenGL3() { return std::make_unique<GL3GuiBackend>(); }

}  // namespace VORN
