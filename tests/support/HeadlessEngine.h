// The engine on EGL surfaceless OpenGL (Mesa's llvmpipe), with our drawing-style material system
// and, when asked, the lit-environment one. Header-only so the benchmarks, which do not link the
// test support library, can use it too.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "render/HlmsDR.h"
#include "render/HlmsLE.h"
#include "render/RenderManager.h"
#include "vorn/core/FileSystemArchive.h"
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
