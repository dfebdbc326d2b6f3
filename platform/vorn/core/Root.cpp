/*
 * A render system arrives in two steps: registerPlugin stores an installer in a registry shared by
 * the whole process, and loadPlugin runs it on one root, where it can call addRenderSystem. One
 * system is then made active, and initialise must succeed before createRenderWindow will work.
 * Factories and scene managers sit in maps keyed by type and by instance name, and a removal
 * compares the stored pointer as well as the key. The mutex covers the plugin registry alone; a
 * root's own members have no lock.
 */
#include "vorn/core/Root.h"

#include <mutex>

#include "vorn/core/Exception.h"
#include "vorn/core/ManualObject.h"
#include "vorn/core/MovableObjectFactory.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/null/NullRenderSystem.h"

namespace VORN {

namespace {

std::mutex& pluginMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A function-local static is built at first use, so registration works even from the initialiser
// of a static object in another source file. Hold pluginMutex() around each use of the returned
// map.
std::map<std::string, Root::PluginInstaller>& pluginRegistry()
{
    static std::map<std::string, Root::PluginInstaller> registry;
    return registry;
}

void installNullRenderSystem(Root& root)
{
    root.addRenderSystem(new NullRenderSystem());
}

}  // namespace

Root::Root(const std::string& /*pluginFileName*/, const std::string& /*configFileName*/,
           const std::string& /*logFileName*/)
{
    // The factory map holds plain pointers, so mOwnFactories keeps the built-in factory alive.
    // Moving the unique_ptr leaves the object at the same address, and the pointer registered just
    // before stays good.
    auto manual = std::make_unique<ManualObjectFactory>();
    addMovableObjectFactory(manual.get());
    mOwnFactories.push_back(std::move(manual));
}

Root::~Root()
{
    // Scene managers first: they destroy their objects through the factories.
    for (auto& [name, manager] : mSceneManagers)
        delete manager;
    mSceneManagers.clear();
    for (RenderSystem* rs : mRenderers) {
        rs->shutdown();
        delete rs;
    }
    mRenderers.clear();
    mActiveRenderer = nullptr;
    mFactories.clear();
    mOwnFactories.clear();
}

void Root::registerPlugin(const std::string& name, PluginInstaller installer)
{
    std::lock_guard<std::mutex> lock(pluginMutex());
    // A name that is already there gets the new installer. An entry called "RenderNull" would
    // never be used, as loadPlugin settles that name before it looks here.
    pluginRegistry()[name] = installer;
}

bool Root::loadPlugin(const std::string& name)
{
    PluginInstaller installer = nullptr;
    if (name == "RenderNull") {
        installer = &installNullRenderSystem;
    } else {
        std::lock_guard<std::mutex> lock(pluginMutex());
        auto it = pluginRegistry().find(name);
        if (it != pluginRegistry().end())
            installer = it->second;
    }
    if (!installer)
        return false;
    // The lock ended with the block above, so an installer may call registerPlugin itself without
    // waiting on a mutex its own thread holds.
    installer(*this);
    return true;
}

void Root::addRenderSystem(RenderSystem* renderSystem)
{
    if (renderSystem)
        mRenderers.push_back(renderSystem);
}

RenderSystem* Root::getRenderSystemByName(const std::string& name) const
{
    for (RenderSystem* rs : mRenderers) {
        if (rs->getName() == name)
            return rs;
    }
    return nullptr;
}

// This only selects; ownership comes from addRenderSystem. A scene manager copies the active
// render system in its constructor, so one made earlier keeps what it had.
void Root::setRenderSystem(RenderSystem* renderSystem)
{
    mActiveRenderer = renderSystem;
}

RenderWindow* Root::initialise(bool autoCreateWindow, const std::string& windowTitle)
{
    if (!mActiveRenderer)
        VORN_EXCEPT(Exception::ERR_INVALID_STATE, "Cannot initialise - no render system has been selected.",
                    "Root::initialise");
    RenderWindow* window = mActiveRenderer->_initialise(autoCreateWindow, windowTitle);
    // Set after the call returns, so that an exception from the render system leaves the root
    // uninitialised and createRenderWindow still refuses.
    mInitialised = true;
    return window;
}

RenderWindow* Root::createRenderWindow(const std::string& name, unsigned width, unsigned height, bool fullScreen,
                                       const NameValuePairList* miscParams)
{
    if (!mActiveRenderer || !mInitialised)
        VORN_EXCEPT(Exception::ERR_INVALID_STATE, "Cannot create window - the render system is not initialised.",
                    "Root::createRenderWindow");
    return mActiveRenderer->_createRenderWindow(name, width, height, fullScreen, miscParams);
}

void Root::addMovableObjectFactory(MovableObjectFactory* factory, bool overrideExisting)
{
    if (!factory)
        return;
    auto it = mFactories.find(factory->getType());
    if (it != mFactories.end() && !overrideExisting)
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM,
                    "A factory of type '" + factory->getType() + "' already exists.", "Root::addMovableObjectFactory");
    mFactories[factory->getType()] = factory;
}

void Root::removeMovableObjectFactory(MovableObjectFactory* factory)
{
    if (!factory)
        return;
    auto it = mFactories.find(factory->getType());
    // A factory that was overridden no longer holds its type's entry, and removing it must not
    // take out its successor.
    if (it != mFactories.end() && it->second == factory)
        mFactories.erase(it);
}

bool Root::hasMovableObjectFactory(const std::string& typeName) const
{
    return mFactories.count(typeName) != 0;
}

MovableObjectFactory* Root::getMovableObjectFactory(const std::string& typeName) const
{
    auto it = mFactories.find(typeName);
    if (it == mFactories.end())
        VORN_EXCEPT(Exception::ERR_ITEM_NOT_FOUND, "MovableObjectFactory of type " + typeName + " does not exist",
                    "Root::getMovableObjectFactory");
    return it->second;
}

SceneManager* Root::createSceneManager(uint16_t /*typeMask*/, size_t numWorkerThreads,
                                       InstancingThreadedCullingMethod threadedCullingMethod,
                                       const std::string& instanceName)
{
    std::string name = instanceName;
    if (name.empty()) {
        // The counter only goes up, so the name of a destroyed manager is not handed out again. If
        // a caller has already taken "SceneManagerInstance1", the first unnamed manager skips it
        // and becomes "SceneManagerInstance2".
        do {
            name = "SceneManagerInstance" + std::to_string(++mNextSceneManagerNumber);
        } while (mSceneManagers.count(name));
    }
    if (mSceneManagers.count(name))
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "SceneManager instance called '" + name + "' already exists",
                    "Root::createSceneManager");
    auto* manager = new SceneManager(this, name, numWorkerThreads, threadedCullingMethod);
    mSceneManagers[name] = manager;
    return manager;
}

void Root::destroySceneManager(SceneManager* manager)
{
    if (!manager)
        return;
    auto it = mSceneManagers.find(manager->getName());
    if (it != mSceneManagers.end() && it->second == manager) {
        mSceneManagers.erase(it);
        delete manager;
    }
}

SceneManager* Root::getSceneManager(const std::string& instanceName) const
{
    auto it = mSceneManagers.find(instanceName);
    if (it == mSceneManagers.end())
        VORN_EXCEPT(Exception::ERR_ITEM_NOT_FOUND, "SceneManager instance '" + instanceName + "' not found",
                    "Root::getSceneManager");
    return it->second;
}

bool Root::hasSceneManager(const std::string& instanceName) const
{
    return mSceneManagers.count(instanceName) != 0;
}

}  // namespace VORN
