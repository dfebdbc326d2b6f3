// The engine's root: it owns the render systems, the scene managers and the built-in movable
// factories, and keeps the factories the program registers. Deleting it takes everything it
// made down with it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/NameValuePairList.h"
#include "vorn/core/SceneTypes.h"
#include "vorn/core/Singleton.h"

namespace VORN {

class MovableObjectFactory;
class RenderSystem;
class RenderWindow;
class SceneManager;

class Root : public Singleton<Root> {
public:
    // Installs what a plugin brings (for example a render system) into a root.
    using PluginInstaller = void (*)(Root& root);

    // This engine reads no plugin or configuration file and writes no log; the names are kept
    // for the callers' sake and must be empty.
    explicit Root(const std::string& pluginFileName = "", const std::string& configFileName = "",
                  const std::string& logFileName = "");
    ~Root();

    // ---- Plugins and render systems -----------------------------------------------------------
    // Makes a plugin known by name (the OpenGL backend registers "RenderGL"). "RenderNull", the
    // in-memory backend, is always known.
    static void registerPlugin(const std::string& name, PluginInstaller installer);
    // Installs the plugin; an unknown name returns false and changes nothing, so that the caller
    // sees that no render system is offered.
    bool loadPlugin(const std::string& name);

    // The root takes ownership.
    void addRenderSystem(RenderSystem* renderSystem);
    const std::vector<RenderSystem*>& getAvailableRenderers() const { return mRenderers; }
    RenderSystem* getRenderSystemByName(const std::string& name) const;
    void setRenderSystem(RenderSystem* renderSystem);
    RenderSystem* getRenderSystem() const { return mActiveRenderer; }

    // Starts the active render system; raises the engine exception when none is set.
    RenderWindow* initialise(bool autoCreateWindow, const std::string& windowTitle = "OGRE Render Window");
    bool isInitialised() const { return mInitialised; }
    // A window of the active render system; misc takes "externalWindowHandle" and similar.
    RenderWindow* createRenderWindow(const std::string& name, unsigned width, unsigned height, bool fullScreen,
                                     const NameValuePairList* miscParams = nullptr);

    // ---- Movable factories --------------------------------------------------------------------
    // The root does not own a factory added here. A type that is taken raises the engine
    // exception unless overrideExisting is set.
    void addMovableObjectFactory(MovableObjectFactory* factory, bool overrideExisting = false);
    void removeMovableObjectFactory(MovableObjectFactory* factory);
    bool hasMovableObjectFactory(const std::string& typeName) const;
    // Raises the engine exception (item not found) for an unknown type.
    MovableObjectFactory* getMovableObjectFactory(const std::string& typeName) const;

    // ---- Scene managers -----------------------------------------------------------------------
    // An empty name gets a generated one; a taken name raises the engine exception.
    SceneManager* createSceneManager(uint16_t typeMask, size_t numWorkerThreads,
                                     InstancingThreadedCullingMethod threadedCullingMethod,
                                     const std::string& instanceName = "");
    void destroySceneManager(SceneManager* manager);
    SceneManager* getSceneManager(const std::string& instanceName) const;
    bool hasSceneManager(const std::string& instanceName) const;

private:
    std::vector<RenderSystem*> mRenderers;
    RenderSystem* mActiveRenderer = nullptr;
    bool mInitialised = false;
    std::map<std::string, MovableObjectFactory*> mFactories;
    std::vector<std::unique_ptr<MovableObjectFactory>> mOwnFactories;
    std::map<std::string, SceneManager*> mSceneManagers;
    unsigned mNextSceneManagerNumber = 0;
};

}  // namespace VORN
