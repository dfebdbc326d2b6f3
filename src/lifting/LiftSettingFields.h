// The lifting-check settings as the dialog edits them: one edit box per setting, the text it
// shows and the rule that accepts or refuses an entered text.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zel {

class ObjectManager;

struct LiftSettingField {
    const char* editbox;     // window name in "LiftVerify.layout"
    int decimals;            // 0: a rounded integer
    const char* validation;  // characters the edit box accepts
};
inline constexpr std::array<LiftSettingField, 10> kLiftSettingFields = {{
    {"mDensity_Concret", 0, "[0-9]*"},
    {"mDensity_Rebar", 0, "[0-9]*"},
    {"mLiftSafityRatio", 1, "[0-9.]*"},
    {"mLiftAngle", 0, "[0-9]*"},
    {"mEditbox_powerRatio", 2, "[0-9.]*"},
    {"mEditbox_extractRatio", 2, "[0-9.]*"},
    {"mEditbox_vacuumRatio", 2, "[0-9.]*"},
    {"mEditbox_concrete_damage_safe", 2, "[0-9.]*"},
    {"mEditbox_intensityPecent", 2, "[0-9.]*"},
    {"mEditbox_useRingCount", 0, "[0-9.]*"},
}};

inline constexpr const char* kLiftSettingRefused = "输入的数据有误，请重新输入......";

// The text the edit box shows for the manager's current value ("" for an unknown edit box):
// 2500, 1.2, 1.50.
std::string liftSettingText(const ObjectManager& manager, std::string_view editbox);

// Applies an entered text (read as a decimal number; unreadable reads as 0). Accepted when the
// value lies within the setting's range (0.0001 of slack at both ends) and differs from the
// current value; the densities and the safety ratio regenerate every member, the ring count is
// stored rounded. False leaves the setting as it was.
bool applyLiftSetting(ObjectManager& manager, std::string_view editbox, std::string_view text);

// The toggle "bar weight apart" selected means the bars are not counted: includeBarWeight
// becomes !selected; a change regenerates every member. Returns whether it changed.
bool applyLiftSeparateBarWeight(ObjectManager& manager, bool selected);

}  // namespace zel
