// The general options ("AutoSaveSet.layout", titled "系统设置"): the auto-save policy, interval
// and start count, the multi-click time, the bar-weight coefficient and the unit weights, whether
// bar weight is counted apart, the low shader and the clash-check tool. The dialog stores none of
// them: each lives with its owner, is shown from there and written straight back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/GUI_Base.h"

namespace zel {

class GUI_AutoSaveSet : public GUI_Base {
public:
    static constexpr const char* kLayout = "AutoSaveSet.layout";

    // Where the auto-save values live (the main window's fields; the dialog's own until bound).
    struct AutoSavePolicy {
        bool* always = nullptr;
        float* intervalSeconds = nullptr;
        int* startCount = nullptr;
    };

    GUI_AutoSaveSet();
    ~GUI_AutoSaveSet() override;

    void refresh() override;
    void setVisible(bool show) override;

    void bindPolicy(const AutoSavePolicy& target) { policy = target; }
    // The policy, interval and start count from the boxes into their owner and the setting
    // "AlwaysAutoSave"; the console says so.
    void applyAutoSave();
    // The setting's text: "1" or "0", the interval in seconds, the start count, joined by "<>".
    static std::string autoSaveText(bool always, float intervalSeconds, int startCount);
    // A whole number typed into a box: its leading digits; none when there are none or they do
    // not fit an int.
    static std::optional<int> readWhole(std::string_view text);
    // A decimal number typed into a box; none when it is not one or not finite.
    static std::optional<double> readDecimal(std::string_view text);

    // The edit box's value accepted (text accepted or box left).
    void acceptValue(const char* name);

    bool onValueChanged(const CEGUI::EventArgs& args);
    bool onChoiceChanged(const CEGUI::EventArgs& args);
    bool onFlagChanged(const CEGUI::EventArgs& args);

    CEGUI::Window* child(const char* name) const;
    std::string text(const char* name) const;
    void setText(const char* name, const std::string& value);

    AutoSavePolicy policy;
    // The window system's multi-click time (tests replace both).
    std::function<float()> multiClickTime;
    std::function<void(float seconds)> setMultiClickTime;

private:
    bool ownAlways_ = false;
    float ownInterval_ = 300.0f;
    int ownStartCount_ = 30;
    float ownMultiClick_ = 0.3f;
};

}  // namespace zel
