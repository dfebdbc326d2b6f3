// A headless OpenGL context on Mesa's EGL surfaceless platform: no window, no X server. Draws
// go to framebuffer objects only.
#pragma once

#include <memory>
#include <string>

#include "vorn/gl/GLContext.h"

namespace VORN {

class EglSurfacelessContext : public GLContext {
public:
    // A current context of exactly core major.minor (not forward-compatible), or null with the
    // reason in whyNot when the platform, the driver or the version is not available.
    static std::unique_ptr<EglSurfacelessContext> create(int major, int minor, std::string* whyNot = nullptr);
    // 4.5 core, else 3.3 core.
    static std::unique_ptr<EglSurfacelessContext> createBest(std::string* whyNot = nullptr);
    ~EglSurfacelessContext() override;

    void makeCurrent() override;
    bool isCurrent() const override;

private:
    EglSurfacelessContext() = default;

    void* mDisplay = nullptr;
    void* mContext = nullptr;
};

}  // namespace VORN
