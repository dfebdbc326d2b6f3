#include "dialogs/GUI_AnimationController.h"

#include <CEGUI/CEGUI.h>

#include <charconv>
#include <cmath>
#include <memory>

#include "building/AnimationManager.h"
#include "building/AssemblingAnimation.h"
#include "foundation/LogBase.h"
#include "model/CollisionManager3.h"
#include "ui/DialogScopes.h"
#include "ui/StandInRoot.h"

namespace zel {

namespace {

constexpr const char* kAnimationTitle = "吊装动画";
constexpr const char* kWrongValue = "输入的值不正确，请重新输入";
constexpr GUI_AnimationController::VideoFormat kVideoSizes[4] = {
    {860, 480, 10}, {1280, 720, 20}, {1920, 1080, 30}, {3840, 2160, 60}};
constexpr float kVideoRates[4] = {10, 20, 30, 60};

// Leading digits as an unsigned number; -1 when there are none or they do not fit.
long long animationValueOf(const std::string& text)
{
    long long value = -1;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p == text.data() || value < 0)
        return -1;
    return value;
}

void setHoverQueries(bool on)
{
    if (CollisionManager3* collision = CollisionManager3::getSingletonPtr())
        collision->enabled.store(on ? 1 : 0);
}

}  // namespace

GUI_AnimationController::VideoFormat GUI_AnimationController::videoFormat(int resolutionIndex, int frameRateIndex)
{
    const VideoFormat size = kVideoSizes[resolutionIndex >= 0 && resolutionIndex < 4 ? resolutionIndex : 0];
    return {size.width, size.height, kVideoRates[frameRateIndex >= 0 && frameRateIndex < 4 ? frameRateIndex : 0]};
}

GUI_AnimationController::GUI_AnimationController()
{
    caption = kAnimationTitle;
    windowTitle = kAnimationTitle;
    manager = [] { return AnimationManager::getSingletonPtr(); };
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "AniExport");
    if (!root) {
        makeStandInRoot(*this, "GUI_AnimationController");
        return;
    }
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    width = uint32_t(root->getWidth().d_offset);
    height = uint32_t(root->getHeight().d_offset);
    for (const char* kind : kKindNames) {
        if (CEGUI::Window* toggle = child(std::string("mAnimation_") + kind))
            toggle->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_AnimationController::onKindChanged, this));
        for (const char* prefix : {"mDuration_", "mMeanWileCount_"})
            if (CEGUI::Window* box = child(std::string(prefix) + kind)) {
                box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                    CEGUI::Event::Subscriber(&GUI_AnimationController::onValueChanged, this));
                box->subscribeEvent(CEGUI::Window::EventDeactivated,
                                    CEGUI::Event::Subscriber(&GUI_AnimationController::onValueChanged, this));
            }
    }
    for (const char* name : {"mDuration_unPrefabEachFloor", "mDuration_DuplicateFloor"})
        if (CEGUI::Window* box = child(name)) {
            box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                CEGUI::Event::Subscriber(&GUI_AnimationController::onValueChanged, this));
            box->subscribeEvent(CEGUI::Window::EventDeactivated,
                                CEGUI::Event::Subscriber(&GUI_AnimationController::onValueChanged, this));
        }
    for (const char* name : {"mPreview", "mStop", "mRestart", "mExport"})
        if (CEGUI::Window* button = child(name))
            button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_AnimationController::onButton, this));
    if (CEGUI::Window* bar = child("mProgressBar"))
        bar->subscribeEvent(CEGUI::Window::EventMouseButtonDown,
                            CEGUI::Event::Subscriber(&GUI_AnimationController::onDragStart, this));
    // The catcher lies over everything while the bar is dragged and follows the cursor.
    dragCatcher_ = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow");
    dragCatcher_->setSize(CEGUI::USize(CEGUI::UDim(2.0f, 0), CEGUI::UDim(2.0f, 0)));
    dragCatcher_->setMinSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    dragCatcher_->setPosition(CEGUI::UVector2(CEGUI::UDim(-1.0f, 0), CEGUI::UDim(-1.0f, 0)));
    dragCatcher_->setAlwaysOnTop(true);
    dragCatcher_->setClippedByParent(false);
    dragCatcher_->setVisible(false);
    root->addChild(dragCatcher_);
    dragCatcher_->subscribeEvent(CEGUI::Window::EventMouseMove,
                                 CEGUI::Event::Subscriber(&GUI_AnimationController::onDragMove, this));
    dragCatcher_->subscribeEvent(CEGUI::Window::EventMouseButtonUp,
                                 CEGUI::Event::Subscriber(&GUI_AnimationController::onDragEnd, this));
    // The catcher takes the pointer while the bar is dragged; should the window system still send
    // a move or the release to the bar (the catcher shown under a held button), the bar serves it.
    if (CEGUI::Window* bar = child("mProgressBar")) {
        bar->subscribeEvent(CEGUI::Window::EventMouseMove,
                            CEGUI::Event::Subscriber(&GUI_AnimationController::onDragMove, this));
        bar->subscribeEvent(CEGUI::Window::EventMouseButtonUp,
                            CEGUI::Event::Subscriber(&GUI_AnimationController::onDragEnd, this));
    }
    GUI_Base::setVisible(false);
}

GUI_AnimationController::~GUI_AnimationController()
{
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_AnimationController::child(const std::string& name) const
{
    CEGUI::Window* root = rootWindow();
    return root && root->isChild(name) ? root->getChild(name) : nullptr;
}

void GUI_AnimationController::setText(const std::string& name, const std::string& text)
{
    if (CEGUI::Window* window = child(name))
        window->setText(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

int GUI_AnimationController::selectedIndex(const char* prefix) const
{
    for (int i = 0; i < 4; ++i)
        if (isToggleSelected(child(prefix + std::to_string(i))))
            return i;
    return -1;
}

AssemblingAnimation* GUI_AnimationController::currentAnimation()
{
    AnimationManager* animations = manager ? manager() : nullptr;
    if (!animations)
        return nullptr;
    if (!animations->animations.empty()) {
        if (animationIndex >= animations->animations.size())
            animationIndex = 0;
        if (auto* animation = dynamic_cast<AssemblingAnimation*>(animations->animations[animationIndex].get()))
            return animation;
    }
    animationIndex = 0;
    return animations->assemblingAnimation();
}

void GUI_AnimationController::refresh()
{
    restoreUpdatingFlag scope(updating);
    AssemblingAnimation* animation = currentAnimation();
    if (!animation)
        return;
    for (size_t i = 0; i < 5; ++i) {
        setToggleSelected(child(std::string("mAnimation_") + kKindNames[i]), animation->kindSwitches[i] != 0);
        setText(std::string("mDuration_") + kKindNames[i], std::to_string(animation->timeScale[i]));
        setText(std::string("mMeanWileCount_") + kKindNames[i], std::to_string(animation->dropSteps[i]));
    }
    setText("mDuration_unPrefabEachFloor", std::to_string(animation->castInPlaceRiseSeconds));
    setText("mDuration_DuplicateFloor", std::to_string(animation->storeyRiseSeconds));
    setText("mTotalDuration", "[colour='FF000000']总时长 [colour='FF800000']" +
                                  std::to_string(std::lround(animation->duration)) + " [colour='FF000000']秒");
    setText("mExportInfomation", "[colour='FF000000']说明：输出以当前视角为基准，请在输出前调整视角");
    if (auto* bar = dynamic_cast<CEGUI::ProgressBar*>(child("mProgressBar")))
        bar->setProgress(0.0f);
}

void GUI_AnimationController::setVisible(bool show)
{
    if (show) {
        GUI_Base::setVisible(true);
        setHoverQueries(false);
        AnimationManager* animations = manager ? manager() : nullptr;
        if (AssemblingAnimation* animation = currentAnimation(); animation && animations) {
            animation->build();
            if (animations->current != animation) {
                if (animations->current)
                    animations->current->stop();
                animations->current = animation;
            }
            animation->play();
            animation->stop();
        }
        refresh();
        return;
    }
    GUI_Base::setVisible(false);
    setHoverQueries(true);
    AnimationManager* animations = manager ? manager() : nullptr;
    if (animations && !animations->animations.empty())
        if (AssemblingAnimation* animation = currentAnimation())
            animation->stop();
}

void GUI_AnimationController::update(double)
{
    if (!visible || !player)
        return;
    if (auto* bar = dynamic_cast<CEGUI::ProgressBar*>(child("mProgressBar")))
        bar->setProgress(player->progress);
}

void GUI_AnimationController::showExportProgress(float elapsed, float total)
{
    setText("mExportInfomation", "[colour='FF000000']正在输出动画 [colour='FF800000']（ESC取消） [colour='FF000000'] " +
                                     std::to_string(std::lround(elapsed)) + " / " + std::to_string(std::lround(total)) +
                                     " 秒");
}

void GUI_AnimationController::rebuildAndRefresh()
{
    if (AssemblingAnimation* animation = currentAnimation())
        animation->build();
    refresh();
}

bool GUI_AnimationController::onKindChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto& window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    AssemblingAnimation* animation = currentAnimation();
    if (!animation || !window)
        return true;
    restoreUpdatingFlag scope(updating);
    for (size_t i = 0; i < 5; ++i)
        if (window->getName() == (std::string("mAnimation_") + kKindNames[i]).c_str()) {
            const uint8_t on = isToggleSelected(window) ? 1 : 0;
            if (on != animation->kindSwitches[i]) {
                animation->kindSwitches[i] = on;
                rebuildAndRefresh();
            }
        }
    return true;
}

bool GUI_AnimationController::acceptValue(const std::string& name, const std::string& text)
{
    AssemblingAnimation* animation = currentAnimation();
    if (!animation)
        return false;
    const long long v = animationValueOf(text);
    int32_t* field = nullptr;
    long long high = 180;
    for (size_t i = 0; i < 5; ++i) {
        if (name == std::string("mDuration_") + kKindNames[i])
            field = &animation->timeScale[i];
        if (name == std::string("mMeanWileCount_") + kKindNames[i])
            field = &animation->dropSteps[i], high = 100;
    }
    if (name == "mDuration_unPrefabEachFloor")
        field = &animation->castInPlaceRiseSeconds;
    if (name == "mDuration_DuplicateFloor")
        field = &animation->storeyRiseSeconds;
    if (!field)
        return false;
    if (v == *field)
        return true;
    if (v < 1 || v > high) {
        consolePrint(kWrongValue, kConsoleError, kConsoleBlack);
        refresh();
        return false;
    }
    *field = int32_t(v);
    rebuildAndRefresh();
    return true;
}

bool GUI_AnimationController::onValueChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto& window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    if (!window)
        return true;
    restoreUpdatingFlag scope(updating);
    acceptValue(window->getName().c_str(), window->getText().c_str());
    return true;
}

bool GUI_AnimationController::onButton(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto& window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    AssemblingAnimation* animation = currentAnimation();
    if (!window || !animation)
        return true;
    restoreUpdatingFlag scope(updating);
    const std::string name = window->getName().c_str();
    if (name == "mPreview") {
        animation->play();
    } else if (name == "mStop") {
        animation->stop();
    } else if (name == "mRestart") {
        animation->play();
        animation->time = 0.0f;
        animation->advance(0.0f, true);
        animation->enterAnimationMode();
    } else if (name == "mExport") {
        std::string path;
        if (!chooseVideoFile || !chooseVideoFile(path) || path.empty())
            return true;
        const VideoFormat format = videoFormat(selectedIndex("mReselutation_"), selectedIndex("mFrameRate_"));
        if (exportVideo)
            exportVideo(path, format.width, format.height, format.framesPerSecond);
        refresh();
    }
    return true;
}

void GUI_AnimationController::requestSeekAt(float cursorX)
{
    CEGUI::Window* bar = child("mProgressBar");
    if (!bar || !player)
        return;
    const CEGUI::Rectf area = bar->getUnclippedOuterRect().get();
    if (area.getWidth() <= 0)
        return;
    const float fraction = (cursorX - area.left()) / area.getWidth();
    // Left of the bar changes nothing; beyond its right end is its end.
    if (fraction < 0)
        return;
    player->jumpFraction = std::min(fraction, 1.0f);
}

bool GUI_AnimationController::onDragStart(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    requestSeekAt(static_cast<const CEGUI::MouseEventArgs&>(args).position.d_x);
    dragging_ = true;
    if (dragCatcher_) {
        dragCatcher_->setVisible(true);
        dragCatcher_->activate();
        dragCatcher_->captureInput();
    }
    return true;
}

bool GUI_AnimationController::onDragMove(const CEGUI::EventArgs& args)
{
    if (updating || !dragging_)
        return true;
    requestSeekAt(static_cast<const CEGUI::MouseEventArgs&>(args).position.d_x);
    return true;
}

bool GUI_AnimationController::onDragEnd(const CEGUI::EventArgs&)
{
    dragging_ = false;
    if (dragCatcher_) {
        dragCatcher_->releaseInput();
        dragCatcher_->setVisible(false);
    }
    return true;
}

}  // namespace zel
