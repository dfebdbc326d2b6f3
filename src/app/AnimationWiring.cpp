#include "app/AnimationWiring.h"

#include <SDL2/SDL_video.h>

#include <cctype>
#include <filesystem>

#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "app/ProjectFrontEnd.h"
#include "building/AnimationVideoExport.h"
#include "building/AssemblingAnimation.h"
#include "building/ProgramVideoExportHost.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

// The program's host with the player's displays kept by the wiring, the main window's GUI drawn
// for the progress frames, and outgoing messages flushed under the graphics system's lock as the
// loop does.
class WiredExportHost : public ProgramVideoExportHost {
public:
    WiredExportHost(GraphicsSystem* graphics, AnimationWiring& wiring, const std::function<void()>& drawGui)
        : ProgramVideoExportHost(graphics), graphics_(graphics), wiring_(wiring), drawGui_(drawGui)
    {
    }

    void flushOutgoing() override
    {
        if (!graphics_)
            return;
        VORN::LightweightMutex& lock = graphics_->lock();
        lock.lock();
        graphics_->flushOutgoing();
        lock.unlock();
    }
    void showPlayerText(const std::string& text) override { wiring_.playerText = text; }
    void showProgress(float fraction, float time) override
    {
        wiring_.player.progress = fraction;
        wiring_.playerTime = time;
    }
    void drawGuiFrame() override
    {
        if (drawGui_)
            drawGui_();
    }

private:
    GraphicsSystem* graphics_;
    AnimationWiring& wiring_;
    const std::function<void()>& drawGui_;
};

// Window input stays suspended for the whole export, and the manager's exporting flag is cleared
// even when the export raises.
class ExportScope {
public:
    ExportScope(AppWindow& window, AnimationManager& manager) : window_(window), manager_(manager)
    {
        ++window_.eventSuspension;
    }
    ~ExportScope()
    {
        --window_.eventSuspension;
        manager_.exporting = false;
    }
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;

private:
    AppWindow& window_;
    AnimationManager& manager_;
};

}  // namespace

AnimationWiring::AnimationWiring(AppWindow& window, std::function<void()> drawGui)
    : window_(window), drawGui_(std::move(drawGui))
{
}

AnimationWiring::~AnimationWiring() { stop(); }

void AnimationWiring::start()
{
    if (!AnimationManager::getSingletonPtr())
        manager_ = std::make_unique<AnimationManager>();
}

void AnimationWiring::stop()
{
    if (AnimationManager* m = AnimationManager::getSingletonPtr())
        m->clear();
    manager_.reset();
    player = AnimationPlayerRequests{};
    playerText.clear();
    playerTime = 0.0f;
}

void AnimationWiring::frame()
{
    // Workers of a busy frame (saving, checks) may be reading the components: they stay put.
    if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr(); graphics && graphics->busy)
        return;
    if (AnimationManager* m = AnimationManager::getSingletonPtr())
        m->frame(player);
}

int AnimationWiring::exportVideo(const std::string& fileName, int width, int height, float framesPerSecond)
{
    AnimationManager* m = AnimationManager::getSingletonPtr();
    if (!m)
        return kVideoNotOpened;
    auto* animation = dynamic_cast<AssemblingAnimation*>(m->current);
    if (!animation) {
        animation = m->assemblingAnimation();
        m->current = animation;
    }
    WiredExportHost host(GraphicsSystem::getSingletonPtr(), *this, drawGui_);
    int result = 0;
    {
        ExportScope scope(window_, *m);
        result = exportAnimationVideo(*m, *animation, fileName, width, height, framesPerSecond, host);
    }
    // The export drew the view at the video's size: the main window lays its view out again.
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && window_.mainSdlWindow()) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_.mainSdlWindow(), &w, &h);
        main->windowResized(w, h);
    }
    return result;
}

bool AnimationWiring::chooseVideoFile(ProjectFrontEnd& frontEnd, std::string& path)
{
    static const std::string filter = [] {
        std::string f = "mp4视频文件(*.mp4)";
        f.push_back('\0');
        f += "*.mp4";
        f.push_back('\0');
        f.push_back('\0');
        return f;
    }();
    const std::string start = getSettingValue(currentUserName(), kVideoFolderKey);
    std::string chosen;
    if (!frontEnd.showFileDialog(filter, chosen, true, start.empty() ? nullptr : start.c_str(), {"保存视频", {}}))
        return false;
    const std::string folder = std::filesystem::path(chosen).parent_path().string();
    if (!folder.empty())
        setCurrentUserSettingValue(kVideoFolderKey, folder);
    // A name typed without the extension still gets the container the filter promises.
    std::string extension = std::filesystem::path(chosen).extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".mp4")
        chosen += ".mp4";
    path = chosen;
    return true;
}

}  // namespace zel
