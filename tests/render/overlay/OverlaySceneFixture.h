// An in-memory engine scene that the model and an overlay GUI manager draw into.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "render/SceneNodePool.h"
#include "render/overlay/GUIManager.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

// Gives a test a fresh engine root and one scene that serves both the model and the GUI manager.
// TearDown drops the GUI and the pooled nodes while the root is still alive; the root goes later,
// with the fixture's members.
class OverlaySceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "overlay");
        zel::setModelScene(scene);
        gui = std::make_unique<zel::GUIManager>();
        gui->sceneManager = scene;
    }
    void TearDown() override
    {
        gui.reset();
        zel::clearSceneNodePool();
        zel::setModelScene(nullptr);
    }

    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<zel::GUIManager> gui;
};
