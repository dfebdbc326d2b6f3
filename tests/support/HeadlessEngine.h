// The engine on EGL surfaceless OpenGL (Mesa's llvmpipe), with our drawing-style material system
// and, when asked, the lit-environment one. Header-only so the benchmarks, which do not link the
// test support library, can use it too.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/HlmsDR.h"
#include "render/HlmsLE.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/gl/EglSurfacelessContext.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/HlmsManager.h"

namespace testsupport {

// What a test or benchmark fixture needs of a started engine. The render system and the material
// systems belong to root; the shader folders must outlive them.
struct HeadlessEngine {
    std::unique_ptr<VORN::Root> root;
    VORN::GL3PlusRenderSystem* rs = nullptr;
    std::unique_ptr<VORN::FileSystemArchive> drArchive;
    std::unique_ptr<VORN::FileSystemArchive> leArchive;
    zel::HlmsDR* dr = nullptr;
    zel::HlmsLE* le = nullptr;

    // Starts the engine with the shaders of hlmsDir ("DR" and "LE" below it). Without a headless
    // OpenGL it returns false, leaves everything empty and gives the reason in *why.
    bool startHeadlessEngine(const std::filesystem::path& hlmsDir, bool withLE, std::string* why = nullptr)
    {
        auto context = VORN::EglSurfacelessContext::createBest(why);
        if (!context)
            return false;
        root = std::make_unique<VORN::Root>();
        rs = new VORN::GL3PlusRenderSystem();
        rs->setGLContext(std::move(context));
        root->addRenderSystem(rs);
        root->setRenderSystem(rs);
        root->initialise(false);
        drArchive = std::make_unique<VORN::FileSystemArchive>((hlmsDir / "DR").string());
        if (withLE)
            leArchive = std::make_unique<VORN::FileSystemArchive>((hlmsDir / "LE").string());
        drArchive->load();
        if (withLE)
            leArchive->load();
        dr = new zel::HlmsDR(drArchive.get(), nullptr);
        if (withLE)
            le = new zel::HlmsLE(leArchive.get(), nullptr);
        rs->getHlmsManager()->registerHlms(dr);
        if (withLE)
            rs->getHlmsManager()->registerHlms(le);
        return true;
    }

    // A render manager over the scene (null for none) with the started material systems; the
    // drawing-style one is told of it.
    std::unique_ptr<zel::RenderManager> makeRenderManager(VORN::SceneManager* scene) const
    {
        auto manager = std::make_unique<zel::RenderManager>();
        manager->sceneManager = scene;
        manager->hlmsDR = dr;
        manager->hlmsLE = le;
        dr->renderManager = manager.get();
        return manager;
    }

    // Draws one frame through the manager (a redraw asked for first) and reads the package's
    // w x h picture into pixels (A8R8G8B8, top row first), kept as <name>.png in the folder
    // KVTA_RENDER_PICTURES names when it is set (nothing is written otherwise). False when no
    // frame was drawn.
    bool drawAndReadPicture(zel::RenderManager& manager, zel::RenderPackage& package, uint32_t w, uint32_t h,
                            std::vector<uint8_t>& pixels, const std::string& name) const
    {
        zel::requestRedraw();
        if (!manager.renderFrame())
            return false;
        rs->_endFrame();
        pixels.assign(size_t(w) * h * 4, 0);
        package.mainTarget->copyContentsToMemory(VORN::PixelBox(w, h, 1, VORN::PF_A8R8G8B8, pixels.data()));
        VORN::Image image;
        image.loadDynamicImage(pixels.data(), w, h, VORN::PF_A8R8G8B8);
        if (const char* keep = std::getenv("KVTA_RENDER_PICTURES"); keep && *keep)
            image.save((std::filesystem::path(keep) / (name + ".png")).string());
        return true;
    }

#ifdef KVTA_SOURCE_DIR
    // The same with the shaders of this source tree.
    bool startHeadlessEngine(bool withLE, std::string* why = nullptr)
    {
        return startHeadlessEngine(std::filesystem::path(KVTA_SOURCE_DIR) / "resource" / "Hlms", withLE, why);
    }
#endif
};

// The reason a GL test gives when it skips for want of a headless OpenGL.
inline constexpr const char* kNoHeadlessGL = "No headless OpenGL here (EGL surfaceless on Mesa is needed): ";

}  // namespace testsupport
