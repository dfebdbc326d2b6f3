#include "dialogs/GUI_AutoSaveSet.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/AppWindow.h"
#include "foundation/CurrentUser.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "rebar/CheckToolSetting.h"
#include "ui/DialogScopes.h"

namespace zel {

namespace {

constexpr const char* kSystemTitle = "系统设置";
constexpr float kWeightEpsilon = 1.1920929e-7f;
constexpr const char* kValueBoxes[] = {"StartActCount",         "TimeInterval",         "mMultiClickTime",
                                       "mRebarCorrectionCoeff", "mRebarUnitWeight",     "mConcreteUnitWeight",
                                       "mConcreteUnitWeightTC"};

struct Validation {
    const char* name;
    const char* pattern;
};
constexpr Validation kValidations[] = {
    {"StartActCount", "[0-9]*"},         {"TimeInterval", "[0-9]*"},       {"mMultiClickTime", "[0-9.]*"},
    {"mRebarCorrectionCoeff", "[0-9.]*"}, {"mRebarUnitWeight", "[0-9]*"},   {"mConcreteUnitWeight", "[0-9]*"},
    {"mConcreteUnitWeightTC", "[0-9]*"},
};

}  // namespace

GUI_AutoSaveSet::GUI_AutoSaveSet()
{
    caption = kSystemTitle;
    windowTitle = kSystemTitle;
    policy = {&ownAlways_, &ownInterval_, &ownStartCount_};
    multiClickTime = [this] {
        AppWindow* app = AppWindow::getSingletonPtr();
        return app ? app->multiClickTime() : ownMultiClick_;
    };
    setMultiClickTime = [this](float seconds) {
        if (AppWindow* app = AppWindow::getSingletonPtr()) {
            app->setMultiClickTime(seconds, true);
            return;
        }
        ownMultiClick_ = std::clamp(seconds, 0.3f, 1.0f);
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", double(ownMultiClick_));
        setCurrentUserSettingValue("MultiClickTime", text);
    };
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "AutoSaveSet");
    if (!root)
        return;
    for (const Validation& v : kValidations)
        if (auto* box = dynamic_cast<CEGUI::Editbox*>(child(v.name)))
            box->setValidationString(v.pattern);
    for (const char* name : kValueBoxes)
        if (CEGUI::Window* box = child(name)) {
            box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                CEGUI::Event::Subscriber(&GUI_AutoSaveSet::onValueChanged, this));
            box->subscribeEvent(CEGUI::Window::EventDeactivated,
                                CEGUI::Event::Subscriber(&GUI_AutoSaveSet::onValueChanged, this));
        }
    for (const char* name : {"AfterOnce", "Always", "checkTool_0", "checkTool_1", "checkTool_2"})
        if (CEGUI::Window* button = child(name))
            button->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_AutoSaveSet::onChoiceChanged, this));
    for (const char* name : {"mSeperateRebarWeight", "mUseLowShaderForStakeOutObject"})
        if (CEGUI::Window* button = child(name))
            button->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_AutoSaveSet::onFlagChanged, this));
    {
        restoreUpdatingFlag scope(updating);
        setText("mRebarCorrectionCoeff", "1.000");
        setText("mRebarUnitWeight", "7850");
        setText("mConcreteUnitWeight", "2500");
        setText("mConcreteUnitWeightTC", "1450");
        setToggleSelected(child("mSeperateRebarWeight"), true);
    }
    GUI_Base::setVisible(false);
}

GUI_AutoSaveSet::~GUI_AutoSaveSet()
{
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_AutoSaveSet::child(const char* name) const
{
    CEGUI::Window* root = rootWindow();
    return root && root->isChild(name) ? root->getChild(name) : nullptr;
}

std::string GUI_AutoSaveSet::text(const char* name) const
{
    CEGUI::Window* window = child(name);
    return window ? std::string(window->getText().c_str()) : std::string();
}

void GUI_AutoSaveSet::setText(const char* name, const std::string& value)
{
    if (CEGUI::Window* window = child(name))
        window->setText(reinterpret_cast<const CEGUI::utf8*>(value.c_str()));
}

std::optional<int> GUI_AutoSaveSet::readWhole(std::string_view value)
{
    size_t n = 0;
    while (n < value.size() && value[n] >= '0' && value[n] <= '9')
        ++n;
    int out = 0;
    if (n == 0)
        return std::nullopt;
    const auto [end, error] = std::from_chars(value.data(), value.data() + n, out);
    if (error != std::errc())
        return std::nullopt;
    return out;
}

std::optional<double> GUI_AutoSaveSet::readDecimal(std::string_view value)
{
    double out = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (error != std::errc() || end == value.data() || !std::isfinite(out))
        return std::nullopt;
    return out;
}

std::string GUI_AutoSaveSet::autoSaveText(bool always, float intervalSeconds, int startCount)
{
    std::ostringstream interval;
    interval << intervalSeconds;
    return std::string(always ? "1" : "0") + "<>" + interval.str() + "<>" + std::to_string(startCount);
}

void GUI_AutoSaveSet::refresh()
{
    restoreUpdatingFlag scope(updating);
    setToggleSelected(child("Always"), *policy.always);
    setToggleSelected(child("AfterOnce"), !*policy.always);
    setText("TimeInterval", std::to_string(int(std::lround(*policy.intervalSeconds / 60.0f))));
    setText("StartActCount", std::to_string(*policy.startCount));
    setToggleSelected(child("mUseLowShaderForStakeOutObject"), BaseObject::useLowShaderForRebar());
    if (ObjectManager* om = ObjectManager::getSingletonPtr()) {
        char value[64];
        std::snprintf(value, sizeof value, "%0.3f", double(om->rebarWeightFactor));
        setText("mRebarCorrectionCoeff", value);
        setText("mRebarUnitWeight", std::to_string(std::lround(om->steelDensity)));
        setText("mConcreteUnitWeight", std::to_string(std::lround(om->concreteDensity)));
        setText("mConcreteUnitWeightTC", std::to_string(std::lround(om->lightSlabDensity)));
        setToggleSelected(child("mSeperateRebarWeight"), om->includeBarWeight == 0);
    }
    const int tool = readCheckToolSetting();
    for (int i = 0; i < 3; ++i)
        setToggleSelected(child(("checkTool_" + std::to_string(i)).c_str()), i == tool);
    char clickTime[32];
    std::snprintf(clickTime, sizeof clickTime, "%.3f", double(multiClickTime ? multiClickTime() : 0.3f));
    setText("mMultiClickTime", clickTime);
}

void GUI_AutoSaveSet::setVisible(bool show)
{
    if (show)
        refresh();
    GUI_Base::setVisible(show);
}

void GUI_AutoSaveSet::applyAutoSave()
{
    const bool always = isToggleSelected(child("Always"));
    const std::optional<double> minutes = readDecimal(text("TimeInterval"));
    const std::optional<int> count = readWhole(text("StartActCount"));
    *policy.always = always;
    if (minutes && *minutes >= 1 && *minutes <= 1e6)
        *policy.intervalSeconds = float(*minutes * 60.0);
    if (count && *count >= 5)
        *policy.startCount = *count;
    setCurrentUserSettingValue("AlwaysAutoSave", autoSaveText(always, *policy.intervalSeconds, *policy.startCount));
    consolePrint("自动保存相关信息设置成功", kConsoleHint);
}

void GUI_AutoSaveSet::acceptValue(const char* name)
{
    const std::string name_ = name;
    const std::string value = text(name);
    if (name_ == "TimeInterval" || name_ == "StartActCount") {
        const std::optional<int> whole = readWhole(value);
        // Beyond the int range the value is no value: the stored one is shown again.
        if (whole) {
            if (name_ == "TimeInterval" && *whole <= 0)
                setText("TimeInterval", "1");
            if (name_ == "StartActCount" && *whole < 5)
                setText("StartActCount", "5");
            applyAutoSave();
        } else if (value.empty()) {
            setText(name, name_ == "TimeInterval" ? "1" : "5");
            applyAutoSave();
        }
    } else if (name_ == "mMultiClickTime") {
        if (const std::optional<double> seconds = readDecimal(value); seconds && setMultiClickTime)
            setMultiClickTime(float(std::clamp(*seconds, 0.0, 10.0)));
    } else if (ObjectManager* om = ObjectManager::getSingletonPtr()) {
        const std::optional<double> x = readDecimal(value);
        if (x) {
            const float v = float(std::clamp(*x, -1e9, 1e9));
            if (name_ == "mRebarCorrectionCoeff") {
                if (v >= 0.099999f && v <= 10.000001f && std::fabs(v - om->rebarWeightFactor) > kWeightEpsilon) {
                    om->rebarWeightFactor = v;
                    om->requestFullRegeneration();
                }
            } else if (name_ == "mRebarUnitWeight") {
                om->setRebarDensity(v);
            } else if (name_ == "mConcreteUnitWeight") {
                om->setConcreteDensity(v);
            } else if (name_ == "mConcreteUnitWeightTC") {
                if (v >= 999.9999f && v <= 5000.0001f && std::fabs(v - om->lightSlabDensity) > kWeightEpsilon) {
                    om->lightSlabDensity = v;
                    om->requestFullRegeneration();
                }
            }
        }
    }
    refresh();
}

bool GUI_AutoSaveSet::onValueChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    for (const char* name : kValueBoxes)
        if (sender && sender == child(name)) {
            acceptValue(name);
            break;
        }
    return true;
}

bool GUI_AutoSaveSet::onChoiceChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // A click changes two buttons of a group; only the one now selected acts.
    if (!isToggleSelected(sender))
        return true;
    if (sender == child("Always") || sender == child("AfterOnce")) {
        applyAutoSave();
    } else {
        for (int i = 0; i < 3; ++i)
            if (sender == child(("checkTool_" + std::to_string(i)).c_str()))
                writeCheckToolSetting(i);
    }
    refresh();
    return true;
}

bool GUI_AutoSaveSet::onFlagChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    if (sender == child("mSeperateRebarWeight")) {
        if (ObjectManager* om = ObjectManager::getSingletonPtr()) {
            const uint8_t include = isToggleSelected(sender) ? 0 : 1;
            if (include != om->includeBarWeight) {
                om->includeBarWeight = include;
                om->requestFullRegeneration();
            }
        }
    } else if (sender == child("mUseLowShaderForStakeOutObject")) {
        BaseObject::setUseLowShaderForRebar(isToggleSelected(sender));
    }
    return true;
}

}  // namespace zel
