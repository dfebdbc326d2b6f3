// Writing a value that may be missing, marked as changed, or not apply at all into one widget, with
// text colours that show its state: a missing value as an em dash in red, a changed or
// emphasised value in blue, a plain one in black. The functions only write the widget.
// Application thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace CEGUI {
class Window;
}

namespace zel {

// present false: there is no single value to show.
template <typename T>
struct OptionalValue {
    bool present = false;
    T value{};
};

struct OptionalString {
    bool present = false;
    std::string value;
};

// changed true: the value is shown in the emphasis colours.
template <typename T>
struct TrackedValue {
    bool changed = false;
    T value{};
    bool present = false;
};

// state 0: the field does not apply and the widget is disabled; any other state enables it; state 2
// with a present value is emphasised.
template <typename T>
struct GatedValue {
    int32_t state = 0;
    T value{};
    bool present = false;
};

// The text shown for a missing value: one em dash.
inline constexpr const char* kMissingValueText = "\xE2\x80\x94";

// The text of setOptionalFloatText: "—" when missing; "%.3f" for scale 1 and precision 0;
// otherwise v = value x scale shown as the nearest integer when the precision is 0 or -1 or when
// v rounds to a whole number at one decimal, else with that many decimals (2.25, 1, 2 -> "2.25";
// 2.04, 1, 2 -> "2"; 2.25, 1, -1 -> "2").
std::string optionalFloatText(const OptionalValue<float>& value, float scale, int precision);

// While one lives on this thread, the displays write every colour and edit-box text even where the
// widget holds it already, and clear every button of a radio group before choosing one: the full
// writes that what the displays show is compared against.
class FieldDisplayFullWrites {
public:
    FieldDisplayFullWrites();
    ~FieldDisplayFullWrites();
    FieldDisplayFullWrites(const FieldDisplayFullWrites&) = delete;
    FieldDisplayFullWrites& operator=(const FieldDisplayFullWrites&) = delete;

    // Whether one lives on this thread: a panel then also computes every shown value afresh
    // instead of reusing what it worked out for another box.
    static bool active();
};

// ---- edit boxes ("NormalTextColour" / "SelectedTextColour") -----------------------------------------
void setOptionalFloatText(CEGUI::Window* editBox, const OptionalValue<float>& value, float scale, int precision);
void setTrackedFloatText(CEGUI::Window* editBox, const TrackedValue<float>& value, float scale);
void setOptionalIntText(CEGUI::Window* editBox, const OptionalValue<int32_t>& value);
void setTrackedIntText(CEGUI::Window* editBox, const TrackedValue<int32_t>& value);
void setOptionalStringText(CEGUI::Window* editBox, const OptionalString& value);
void setGatedFloatText(CEGUI::Window* editBox, const GatedValue<float>& value, float scale, int precision);
void setGatedIntText(CEGUI::Window* editBox, const GatedValue<int32_t>& value);

// ---- check boxes and toggle buttons ("NormalTextColour" / "HoverTextColour") ------------------------
void setOptionalCheck(CEGUI::Window* checkBox, const OptionalValue<bool>& value);
void setGatedCheck(CEGUI::Window* checkBox, const GatedValue<bool>& value);
// Two buttons for the values 0 and 1.
void setTrackedTogglePair(CEGUI::Window* button0, CEGUI::Window* button1, const TrackedValue<int32_t>& value);
// Button i stands for the value i.
void setOptionalRadioGroup(std::span<CEGUI::Window* const> buttons, const OptionalValue<int32_t>& value);
void setGatedRadioGroup(std::span<CEGUI::Window* const> buttons, const GatedValue<int32_t>& value);

// ---- combo boxes ("NormalEditTextColour" / "SelectedEditTextColour") --------------------------------
// The item of the index is selected; an index outside the list shows "—" (in the colours of a
// present value).
void setTrackedComboIndex(CEGUI::Window* comboBox, const TrackedValue<int32_t>& value);
void setOptionalComboIndex(CEGUI::Window* comboBox, const OptionalValue<int32_t>& value);
void setGatedComboIndex(CEGUI::Window* comboBox, const GatedValue<int32_t>& value);
void setOptionalComboText(CEGUI::Window* comboBox, const OptionalString& value);

}  // namespace zel
