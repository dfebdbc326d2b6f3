/*
 * Connects the edit boxes of the settings dialog to the fields of ObjectManager. One lookup by
 * edit box name gives the field and its range, and both showing and applying a value go through
 * it. The number of decimals comes from kLiftSettingFields, so a setting must have the same name
 * in both places.
 */
#include "lifting/LiftSettingFields.h"

#include <charconv>
#include <cmath>

#include "lifting/LiftCheckRules.h"
#include "model/ObjectManager.h"

namespace zel {

namespace {

// The field's value and bounds; null value for an unknown edit box.
struct LiftSettingSlot {
    float* value = nullptr;
    // Used instead of `value` for an integer setting. At most one of the two pointers is set, and
    // both are null for an unknown edit box.
    int32_t* count = nullptr;
    float low = 0, high = 0;
};

// The pointers lead into the manager itself, so writing through a slot changes the live setting.
LiftSettingSlot liftSettingSlot(ObjectManager& m, std::string_view editbox)
{
    if (editbox == "mDensity_Concret")
        return {&m.concreteDensity, nullptr, 1000, 5000};
    if (editbox == "mDensity_Rebar")
        return {&m.steelDensity, nullptr, 5000, 20000};
    if (editbox == "mLiftSafityRatio")
        return {&m.liftCoefficientA, nullptr, 0.1f, 2.0f};
    if (editbox == "mLiftAngle")
        return {&m.liftAngle, nullptr, 30, 90};
    if (editbox == "mEditbox_powerRatio")
        return {&m.liftFactorB, nullptr, 0.1f, 10};
    if (editbox == "mEditbox_extractRatio")
        return {&m.liftFactorC, nullptr, 0.1f, 10};
    if (editbox == "mEditbox_vacuumRatio")
        return {&m.liftFactorD, nullptr, 0.1f, 10};
    if (editbox == "mEditbox_concrete_damage_safe")
        return {&m.liftFactorE, nullptr, 0.1f, 10};
    if (editbox == "mEditbox_intensityPecent")
        return {&m.liftPercent, nullptr, 1, 100};
    if (editbox == "mEditbox_useRingCount")
        return {nullptr, &m.liftCount, 1, 10};
    return {};
}

int liftSettingDecimals(std::string_view editbox)
{
    for (const LiftSettingField& f : kLiftSettingFields)
        if (editbox == f.editbox)
            return f.decimals;
    return 0;
}

}  // namespace

std::string liftSettingText(const ObjectManager& manager, std::string_view editbox)
{
    // The cast lets one lookup serve reading and writing; this function only reads through the
    // slot.
    const LiftSettingSlot slot = liftSettingSlot(const_cast<ObjectManager&>(manager), editbox);
    if (slot.count)
        return std::to_string(*slot.count);
    if (!slot.value)
        return {};
    const int decimals = liftSettingDecimals(editbox);
    return decimals == 0 ? std::to_string(liftRound(*slot.value)) : liftFixed(*slot.value, decimals);
}

bool applyLiftSetting(ObjectManager& manager, std::string_view editbox, std::string_view text)
{
    const LiftSettingSlot slot = liftSettingSlot(manager, editbox);
    if (!slot.value && !slot.count)
        return false;
    float value = 0;
    // Parsing stops at the first character that does not fit, so "12x" reads as 12. Unreadable
    // text becomes 0, which lies below every lower bound and is therefore refused.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc() || !std::isfinite(value))
        value = 0;
    const float current = slot.count ? float(*slot.count) : *slot.value;
    // The slack absorbs float rounding at the bounds: the safety ratio accepts about 0.0999 to
    // 2.0001. An unchanged value also returns false, so entering it again triggers no
    // regeneration.
    if (!(value >= slot.low - 0.0001f && value <= slot.high + 0.0001f) ||
        !(std::fabs(value - current) > 1.1920929e-07f))
        return false;
    // The densities go through the manager's setters, whose answer is returned, and are not
    // written through the slot.
    if (editbox == "mDensity_Concret")
        return manager.setConcreteDensity(value);
    if (editbox == "mDensity_Rebar")
        return manager.setRebarDensity(value);
    if (slot.count) {
        *slot.count = int32_t(std::lround(value));
        return true;
    }
    *slot.value = value;
    // Of the settings written through the slot, just this one requests regeneration; the others
    // are only stored.
    if (editbox == "mLiftSafityRatio")
        manager.requestFullRegeneration();
    return true;
}

bool applyLiftSeparateBarWeight(ObjectManager& manager, bool selected)
{
    const uint8_t include = selected ? 0 : 1;
    // Returning early spares a full regeneration when the toggle already matches the stored flag.
    if (manager.includeBarWeight == include)
        return false;
    manager.includeBarWeight = include;
    manager.requestFullRegeneration();
    return true;
}

}  // namespace zel
