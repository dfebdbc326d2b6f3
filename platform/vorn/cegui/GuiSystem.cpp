#include "vorn/cegui/GuiSystem.h"

#include <CEGUI/BasicImage.h>
#include <CEGUI/Clipboard.h>
#include <CEGUI/DefaultLogger.h>
#include <CEGUI/DefaultResourceProvider.h>
#include <CEGUI/Font.h>
#include <CEGUI/FontManager.h>
#include <CEGUI/GlobalEventSet.h>
#include <CEGUI/GUIContext.h>
#include <CEGUI/ImageManager.h>
#include <CEGUI/Logger.h>
#include <CEGUI/Renderer.h>
#include <CEGUI/Scheme.h>
#include <CEGUI/SchemeManager.h>
#include <CEGUI/System.h>
#include <CEGUI/Window.h>
#include <CEGUI/WindowManager.h>
#include <CEGUI/WindowRenderer.h>
#include <CEGUI/falagard/WidgetLookManager.h>
#include <CEGUI/AnimationManager.h>
#include <CEGUI/RenderTarget.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "vorn/cegui/EditboxValidation.h"
#include "vorn/cegui/GlyphOnDemandFont.h"
#include "vorn/cegui/SdlClipboard.h"

namespace VORN {

GuiSystem* GuiSystem::sInstance = nullptr;

namespace {

// CEGUI's own logger formats every event with its local time before it weighs the event's level,
// and each local-time call has the C library look up the time zone again (a stat of
// /etc/localtime): building a main window logs some hundred thousand informative events, which
// cost a tenth of its build and of the program's start. This one drops the events above the
// logging level first; those it keeps go through CEGUI's logger unchanged, to the same file.
class LevelFirstLogger final : public CEGUI::DefaultLogger {
public:
    void logEvent(const CEGUI::String& message, CEGUI::LoggingLevel level = CEGUI::Standard) override
    {
        if (level > getLoggingLevel())
            return;
        CEGUI::DefaultLogger::logEvent(message, level);
    }
};

}  // namespace

GuiSystem::GuiSystem(std::unique_ptr<GuiBackend> backend, const CEGUI::Sizef& displaySize,
                     const GuiResourcePaths& paths)
    : mBackend(std::move(backend))
{
    // Our logger before CEGUI makes its own, so that the file and level hold from the start.
    if (!CEGUI::Logger::getSingletonPtr()) {
        auto* logger = new LevelFirstLogger();
        logger->setLoggingLevel(CEGUI::Errors);
        logger->setLogFilename(paths.logFile, false);
        mOwnsLogger = true;
    }
    CEGUI::Logger::getSingleton().setLoggingLevel(CEGUI::Errors);
    try {
        mBackend->bootstrap(displaySize);
        sInstance = this;
        EditboxValidation::install();
        setupResourceGroups(paths);
        loadSchemes();
    } catch (...) {
        // A missing scheme or font leaves nothing of CEGUI behind.
        EditboxValidation::uninstall();
        mBackend->shutdown();
        if (mOwnsLogger)
            delete CEGUI::Logger::getSingletonPtr();
        sInstance = nullptr;
        throw;
    }
}

GuiSystem::~GuiSystem()
{
    if (mClipboard)
        CEGUI::System::getSingleton().getClipboard()->setNativeProvider(nullptr);
    while (!mWindows.empty())
        destroyWindow(mWindows.back().get());
    EditboxValidation::uninstall();
    mBackend->shutdown();
    if (mOwnsLogger)
        delete CEGUI::Logger::getSingletonPtr();
    sInstance = nullptr;
}

CEGUI::System& GuiSystem::system() { return CEGUI::System::getSingleton(); }
CEGUI::WindowManager& GuiSystem::windowManager() { return CEGUI::WindowManager::getSingleton(); }

void GuiSystem::setupResourceGroups(const GuiResourcePaths& paths)
{
    auto* provider = static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
    const std::string own = paths.resourceRoot + "/CEGUIdatafiles/";
    provider->setResourceGroupDirectory("Imagesets", own + "imagesets/");
    provider->setResourceGroupDirectory("Fonts", own + "fonts/");
    provider->setResourceGroupDirectory("Schemes", own + "schemes/");
    provider->setResourceGroupDirectory("LookNFeel", own + "looknfeel/");
    provider->setResourceGroupDirectory("Layouts", own + "layouts/");
    provider->setResourceGroupDirectory("Animations", own + "animations/");
    const std::string debian = paths.ceguiData + "/";
    provider->setResourceGroupDirectory("DebianImagesets", debian + "imagesets/");
    provider->setResourceGroupDirectory("DebianLookNFeel", debian + "looknfeel/");
    provider->setResourceGroupDirectory("DebianSchemes", debian + "schemes/");
    provider->setResourceGroupDirectory("DebianFonts", debian + "fonts/");
    provider->setResourceGroupDirectory("GeneratedFonts", paths.generatedFonts + "/");

    CEGUI::ImageManager::setImagesetDefaultResourceGroup("Imagesets");
    CEGUI::Font::setDefaultResourceGroup("Fonts");
    CEGUI::Scheme::setDefaultResourceGroup("Schemes");
    CEGUI::WidgetLookManager::setDefaultResourceGroup("LookNFeel");
    CEGUI::WindowManager::setDefaultResourceGroup("Layouts");
    CEGUI::AnimationManager::setDefaultResourceGroup("Animations");
}

void GuiSystem::loadSchemes()
{
    // Debian's WindowsLook, read where Debian installs it: its imageset names its picture without
    // a group, so the defaults point at Debian's folders while it loads.
    CEGUI::ImageManager::setImagesetDefaultResourceGroup("DebianImagesets");
    CEGUI::WidgetLookManager::setDefaultResourceGroup("DebianLookNFeel");
    try {
        CEGUI::SchemeManager::getSingleton().createFromFile("WindowsLook.scheme", "DebianSchemes");
    } catch (...) {
        CEGUI::ImageManager::setImagesetDefaultResourceGroup("Imagesets");
        CEGUI::WidgetLookManager::setDefaultResourceGroup("LookNFeel");
        throw;
    }
    CEGUI::ImageManager::setImagesetDefaultResourceGroup("Imagesets");
    CEGUI::WidgetLookManager::setDefaultResourceGroup("LookNFeel");
    CEGUI::SchemeManager::getSingleton().createFromFile("centre.scheme");
    loadFonts();
}

// Every font file of the "Fonts" group, in name order. On a renderer that draws no pixels the
// glyph pages are never seen: there each glyph is made alone on its first use, which spares a
// window's first build the some 22,000 glyphs CEGUI renders ahead (see GlyphOnDemandFont). A
// drawing renderer gets CEGUI's own FreeType fonts, as a scheme would make them: the texture
// coordinates of a glyph follow from its place on CEGUI's pages, and text at half-pixel positions
// (centred text) would change in the last bit of some pixels on other pages.
void GuiSystem::loadFonts()
{
    std::vector<CEGUI::String> files;
    CEGUI::System::getSingleton().getResourceProvider()->getResourceGroupFileNames(files, "*.font", "Fonts");
    std::sort(files.begin(), files.end());
    for (const CEGUI::String& file : files) {
        if (mBackend->drawsPixels())
            CEGUI::FontManager::getSingleton().createFromFile(file, "Fonts");
        else
            GlyphOnDemandFont::createFromFile(file, "Fonts");
    }
}

GuiWindow* GuiSystem::createWindow(const CEGUI::Sizef& size, float multiClickTime)
{
    auto window = std::make_unique<GuiWindow>();
    window->mSize = size;
    window->mTarget = mBackend->createWindowTarget(size);
    window->mContext = &CEGUI::System::getSingleton().createGUIContext(*window->mTarget);
    window->mContext->setDefaultFont("Font_small");
    window->mContext->setDefaultTooltipType("centre/Tooltip");
    window->mInput = std::make_unique<InputAggregator>(window->mContext);
    window->mInput->setMouseButtonClickTimeout(multiClickTime);
    window->mInput->setMouseButtonMultiClickTimeout(multiClickTime);
    window->mInput->initialise();
    constrainCursor(*window);
    mWindows.push_back(std::move(window));
    return mWindows.back().get();
}

void GuiSystem::destroyWindow(GuiWindow* window)
{
    for (auto it = mWindows.begin(); it != mWindows.end(); ++it) {
        if (it->get() != window)
            continue;
        window->mInput.reset();
        CEGUI::System::getSingleton().destroyGUIContext(*window->mContext);
        mBackend->destroyWindowTarget(window->mTarget);
        mWindows.erase(it);
        return;
    }
}

void GuiSystem::resizeWindow(GuiWindow* window, const CEGUI::Sizef& size)
{
    window->mSize = size;
    mBackend->setTargetSize(window->mTarget, size);
    constrainCursor(*window);
}

// A context's pointer stays inside its own window. Without an area of its own, CEGUI keeps the
// pointer inside the display size, the main window's: in a dialog window taller or wider than
// the main window the pointer stopped at the main window's edge and the dialog's lower or
// right part took no clicks.
void GuiSystem::constrainCursor(GuiWindow& window)
{
    // In pixels: the plain area form would be cut down to the display size again.
    const CEGUI::URect area(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, window.mSize.d_width),
                            CEGUI::UDim(0, window.mSize.d_height));
    window.mContext->getMouseCursor().setUnifiedConstraintArea(&area);
}

void GuiSystem::setDisplaySize(const CEGUI::Sizef& size)
{
    CEGUI::System::getSingleton().getRenderer()->setDisplaySize(size);
    CEGUI::System::getSingleton().notifyDisplaySizeChanged(size);
}

namespace {

// The windows that outlived a bulk free: they hear font-size changes through this one
// subscription (pointers re-checked against the live registry when it fires).
std::vector<CEGUI::Window*> sFontSizeListeners;
constexpr const char* kFontSizeEvent = "Font/RenderSizeChanged";

bool passFontSizeChange(const CEGUI::EventArgs& args)
{
    std::unordered_set<const CEGUI::Window*> alive;
    for (auto it = CEGUI::WindowManager::getSingleton().getIterator(); !it.isAtEnd(); ++it)
        alive.insert(*it);
    const CEGUI::Font* font = static_cast<const CEGUI::FontEventArgs&>(args).font;
    for (CEGUI::Window* window : sFontSizeListeners)
        if (alive.count(window) && window->getWindowRenderer())
            window->getWindowRenderer()->handleFontRenderSizeChange(font);
    return false;
}

}  // namespace

void GuiSystem::freeDeadWindows()
{
    auto& windows = CEGUI::WindowManager::getSingleton();
    if (windows.isDeadPoolEmpty())
        return;
    // Every CEGUI window subscribes to the global font-size event, and its destructor looks its
    // subscription up linearly among all of them: freeing N windows one by one costs N²/2
    // comparisons, minutes for a few main windows' worth. So the event goes first, which drops
    // every subscription at once and lets the dead free in linear time; the living listen
    // through one subscription of ours, and windows made later subscribe to the new event.
    sFontSizeListeners.clear();
    for (auto it = windows.getIterator(); !it.isAtEnd(); ++it)
        sFontSizeListeners.push_back(*it);
    auto& events = CEGUI::GlobalEventSet::getSingleton();
    events.removeEvent(kFontSizeEvent);
    events.subscribeEvent(kFontSizeEvent, CEGUI::Event::Subscriber(&passFontSizeChange));
    windows.cleanDeadPool();
}

void GuiSystem::draw(GuiWindow* window)
{
    mBackend->beginDraw();
    window->mContext->draw();
    mBackend->endDraw();
    if (mEngineStateHook)
        mEngineStateHook();
    // As CEGUI's own drawing of all contexts does: windows destroyed meanwhile are freed now.
    freeDeadWindows();
}

void GuiSystem::injectTimePulse(float seconds)
{
    CEGUI::System::getSingleton().injectTimePulse(seconds);
    for (auto& window : mWindows)
        window->mInput->injectTimePulse(seconds);
}

void GuiSystem::showEngineTexture(const CEGUI::String& name, unsigned glTexture, const CEGUI::Sizef& size)
{
    CEGUI::Texture& texture = mBackend->showEngineTexture(name, glTexture, size);
    CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
    auto* image = images.isDefined(name) ? static_cast<CEGUI::BasicImage*>(&images.get(name))
                                         : static_cast<CEGUI::BasicImage*>(&images.create("BasicImage", name));
    image->setTexture(&texture);
    image->setArea(CEGUI::Rectf(CEGUI::Vector2f(0, 0), size));
    image->setAutoScaled(CEGUI::ASM_Disabled);
    // Windows showing the image draw from cached geometry: redraw them all.
    for (auto& window : mWindows) {
        if (CEGUI::Window* root = window->mContext->getRootWindow())
            root->invalidate(true);
        window->mContext->markAsDirty();
    }
}

void GuiSystem::removeEngineTexture(const CEGUI::String& name)
{
    CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
    if (images.isDefined(name))
        images.destroy(name);
    mBackend->releaseEngineTexture(name);
}

void GuiSystem::useSdlClipboard()
{
    if (!mClipboard)
        mClipboard = std::make_unique<SdlClipboard>();
    CEGUI::System::getSingleton().getClipboard()->setNativeProvider(mClipboard.get());
}

}  // namespace VORN
