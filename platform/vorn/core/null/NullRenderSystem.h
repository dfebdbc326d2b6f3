// The in-memory backend: it draws nothing but records what the scene hands it (clears, stencil
// states, drawn renderables per render-queue group) and keeps buffers and texture pixels in
// memory, so that tests can inspect them.
#pragma once

#include <string>
#include <vector>

#include "vorn/core/RenderSystem.h"

namespace VORN {

class NullRenderSystem : public RenderSystem {
public:
    struct ClearRecord {
        Viewport* viewport;
        unsigned buffers;
        ColourValue colour;
        Real depth;
        uint16_t stencil;
    };
    struct DrawRecord {
        Renderable* renderable;
        const MovableObject* movable;
        uint8_t queueId;
        Viewport* viewport;
    };
    struct StencilRecord {
        uint32_t refValue;
        StencilParams params;
    };

    NullRenderSystem();

    const std::string& getName() const override;

    RenderWindow* _createRenderWindow(const std::string& name, unsigned width, unsigned height, bool fullScreen,
                                      const NameValuePairList* miscParams) override;
    MultiRenderTarget* createMultiRenderTarget(const std::string& name) override;

    void clearFrameBuffer(unsigned buffers, const ColourValue& colour, Real depth, uint16_t stencil) override;
    void setStencilBufferParams(uint32_t refValue, const StencilParams& params) override;
    void _renderRenderable(Renderable* renderable, const MovableObject* movable, uint8_t queueId) override;

    const std::vector<ClearRecord>& getClears() const { return mClears; }
    const std::vector<DrawRecord>& getDraws() const { return mDraws; }
    const std::vector<StencilRecord>& getStencilStates() const { return mStencilStates; }
    void resetRecords();

protected:
    std::unique_ptr<VaoManager> createVaoManager() override;
    std::unique_ptr<TextureManager> createTextureManager() override;

private:
    std::vector<ClearRecord> mClears;
    std::vector<DrawRecord> mDraws;
    std::vector<StencilRecord> mStencilStates;
};

}  // namespace VORN
