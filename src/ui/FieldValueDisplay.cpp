#include "ui/FieldValueDisplay.h"

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <utility>

#include "ui/CeguiText.h"
#include "ui/GUI_Base.h"
#include "ui/WindowSwitches.h"

namespace zel {

namespace {

struct Colours {
    const char* normal;
    const char* second;
};

constexpr Colours kMissing{GUI_Base::kColourMissing, GUI_Base::kColourMissingSelected};
constexpr Colours kPlainEdit{GUI_Base::kColourPlain, GUI_Base::kColourSelected};
constexpr Colours kPlain{GUI_Base::kColourPlain, GUI_Base::kColourPlain};
constexpr Colours kEmphasis{GUI_Base::kColourEmphasis, GUI_Base::kColourEmphasisSelected};
constexpr Colours kChanged{GUI_Base::kColourEmphasis, GUI_Base::kColourEmphasis};

enum class Kind { EditBox, Toggle, Combo };

thread_local int tFullWrites = 0;

// A colour property of the widgets' looks, with the name of the user string in which a look's
// own property keeps its value.
struct ColourProperty {
    explicit ColourProperty(const char* name)
        : name(name), stored(this->name + CEGUI::PropertyDefinitionBase::UserStringNameSuffix)
    {
    }
    CEGUI::String name;
    CEGUI::String stored;
};

// The text a look's own colour property keeps for a colour written as text: the colour read and
// written back as its property does.
const CEGUI::String& storedColourText(const char* colour)
{
    static std::deque<std::pair<const char*, CEGUI::String>> known;  // kept in place as it grows
    for (const auto& [text, stored] : known)
        if (std::strcmp(text, colour) == 0)
            return stored;
    using Helper = CEGUI::PropertyHelper<CEGUI::ColourRect>;
    known.emplace_back(colour, Helper::toString(Helper::fromString(CEGUI::String(colour))));
    return known.back().second;
}

// Whether two texts are the same: the same code points, compared as one block of memory (the
// toolkit's own comparison walks them one at a time, and a refresh compares some thousand colour
// texts of about fifty).
bool sameText(const CEGUI::String& a, const CEGUI::String& b)
{
    return a.length() == b.length() && std::memcmp(a.ptr(), b.ptr(), a.length() * sizeof(CEGUI::utf32)) == 0;
}

// Writes the colour unless the widget holds it already: a look's own property keeps the text of
// its value as a user string, so a widget whose user string is that of the colour shows it and the
// write would only redraw it. Properties linked to other windows, and ones not yet written, are
// always written.
void setColour(CEGUI::Window* w, const ColourProperty& property, const char* colour)
{
    if (!tFullWrites && w->isUserStringDefined(property.stored) &&
        sameText(w->getUserString(property.stored), storedColourText(colour)))
        return;
    w->setProperty(property.name, colour);
}

void paint(CEGUI::Window* w, Kind kind, Colours c)
{
    if (!w)
        return;
    static const ColourProperty normalText("NormalTextColour"), selectedText("SelectedTextColour"),
        hoverText("HoverTextColour"), normalSelectText("NormalSelectTextColour"),
        hoverSelectText("HoverSelectTextColour"), normalEditText("NormalEditTextColour"),
        selectedEditText("SelectedEditTextColour");
    switch (kind) {
    case Kind::EditBox:
        setColour(w, normalText, c.normal);
        setColour(w, selectedText, c.second);
        break;
    case Kind::Toggle:
        setColour(w, normalText, c.normal);
        setColour(w, hoverText, c.second);
        // The look draws a chosen toggle's label with colours of its own: the same ones, so that a
        // ticked box or chosen option tells where its value comes from like an unchosen one.
        if (w->isUserStringDefined(normalSelectText.stored) || w->isPropertyPresent(normalSelectText.name)) {
            setColour(w, normalSelectText, c.normal);
            setColour(w, hoverSelectText, c.second);
        }
        break;
    case Kind::Combo:
        setColour(w, normalEditText, c.normal);
        setColour(w, selectedEditText, c.second);
        break;
    }
}

void setText(CEGUI::Window* w, const std::string& text)
{
    if (!w)
        return;
    const CEGUI::String value = utf8(text);
    // An edit box that shows the text already with nothing marked in it is left alone: writing it
    // again would only redraw the box (clearing a selection it does not have).
    if (!tFullWrites)
        if (auto* box = dynamic_cast<CEGUI::Editbox*>(w); box && box->getSelectionLength() == 0 && sameText(box->getText(), value))
            return;
    w->setText(value);
}

// The nearest integer, halves away from zero, kept inside the 64-bit range (a length of more than
// 2^31 mm still shows as itself).
int64_t nearestInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double r = std::round(v);
    if (r >= double(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    if (r <= double(std::numeric_limits<int64_t>::min()))
        return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

std::string formatted(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string intText(int64_t v) { return std::to_string(v); }

void setSelected(CEGUI::Window* w, bool on)
{
    if (auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(w))
        toggle->setSelected(on);
}

// Selects the item of the index; false (and the edit text "—") when the index is outside the list.
bool selectComboItem(CEGUI::Window* w, bool present, int32_t index)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(w);
    if (!combo)
        return false;
    combo->clearAllSelections();
    if (present && index >= 0 && size_t(index) < combo->getItemCount()) {
        combo->setItemSelectState(size_t(index), true);
        combo->setText(combo->getListboxItemFromIndex(size_t(index))->getText());
        return true;
    }
    setText(combo, kMissingValueText);
    return false;
}

}  // namespace

FieldDisplayFullWrites::FieldDisplayFullWrites() { ++tFullWrites; }

FieldDisplayFullWrites::~FieldDisplayFullWrites() { --tFullWrites; }

bool FieldDisplayFullWrites::active() { return tFullWrites > 0; }

std::string optionalFloatText(const OptionalValue<float>& value, float scale, int precision)
{
    if (!value.present)
        return kMissingValueText;
    if (scale == 1.0f && precision == 0)
        return formatted("%.3f", double(value.value));
    const double v = double(value.value) * double(scale);
    const int p = precision == -1 ? 0 : precision;
    if (p == 0)
        return intText(nearestInt(v));
    const int64_t tenths = nearestInt(v * 10.0);
    if (tenths % 10 == 0)
        return intText(nearestInt(v));
    return formatted(("%." + std::to_string(p) + "f").c_str(), v);
}

void setOptionalFloatText(CEGUI::Window* w, const OptionalValue<float>& value, float scale, int precision)
{
    setText(w, optionalFloatText(value, scale, precision));
    paint(w, Kind::EditBox, value.present ? kPlainEdit : kMissing);
}

void setTrackedFloatText(CEGUI::Window* w, const TrackedValue<float>& value, float scale)
{
    if (!value.present) {
        setText(w, kMissingValueText);
        paint(w, Kind::EditBox, kMissing);
        return;
    }
    setText(w, scale == 1.0f ? formatted("%.3f", double(value.value))
                             : intText(nearestInt(double(value.value) * double(scale))));
    paint(w, Kind::EditBox, value.changed ? kEmphasis : kPlain);
}

void setOptionalIntText(CEGUI::Window* w, const OptionalValue<int32_t>& value)
{
    setText(w, value.present ? intText(value.value) : std::string(kMissingValueText));
    paint(w, Kind::EditBox, value.present ? kPlainEdit : kMissing);
}

void setTrackedIntText(CEGUI::Window* w, const TrackedValue<int32_t>& value)
{
    setText(w, value.present ? intText(value.value) : std::string(kMissingValueText));
    paint(w, Kind::EditBox, !value.present ? kMissing : value.changed ? kChanged : kPlain);
}

void setOptionalStringText(CEGUI::Window* w, const OptionalString& value)
{
    setText(w, value.present ? value.value : std::string(kMissingValueText));
    paint(w, Kind::EditBox, value.present ? kPlainEdit : kMissing);
}

void setGatedFloatText(CEGUI::Window* w, const GatedValue<float>& value, float scale, int precision)
{
    setOptionalFloatText(w, {value.present, value.value}, scale, precision);
    setEnabled(w, value.state != 0);
    if (value.present)
        paint(w, Kind::EditBox, value.state == 2 ? kEmphasis : kPlain);
}

void setGatedIntText(CEGUI::Window* w, const GatedValue<int32_t>& value)
{
    setOptionalIntText(w, {value.present, value.value});
    setEnabled(w, value.state != 0);
    if (value.present)
        paint(w, Kind::EditBox, value.state == 2 ? kEmphasis : kPlainEdit);
}

void setOptionalCheck(CEGUI::Window* w, const OptionalValue<bool>& value)
{
    setSelected(w, value.present && value.value);
    paint(w, Kind::Toggle, value.present ? kPlain : kMissing);
}

void setGatedCheck(CEGUI::Window* w, const GatedValue<bool>& value)
{
    setOptionalCheck(w, {value.present, value.value});
    setEnabled(w, value.state != 0);
    if (value.present)
        paint(w, Kind::Toggle, value.state == 2 ? kEmphasis : kPlain);
}

void setTrackedTogglePair(CEGUI::Window* button0, CEGUI::Window* button1, const TrackedValue<int32_t>& value)
{
    setSelected(button0, false);
    setSelected(button1, false);
    if (value.present && value.value == 0)
        setSelected(button0, true);
    else if (value.present && value.value == 1)
        setSelected(button1, true);
    const Colours c = !value.present ? kMissing : value.changed ? kChanged : kPlain;
    paint(button0, Kind::Toggle, c);
    paint(button1, Kind::Toggle, c);
}

void setOptionalRadioGroup(std::span<CEGUI::Window* const> buttons, const OptionalValue<int32_t>& value)
{
    // The buttons other than the value's are cleared before the value's is chosen (a chosen one
    // stays chosen rather than being cleared and chosen again).
    const bool chosen = value.present && value.value >= 0 && size_t(value.value) < buttons.size();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (!chosen || i != size_t(value.value) || tFullWrites)
            setSelected(buttons[i], false);
    if (chosen)
        setSelected(buttons[size_t(value.value)], true);
    for (CEGUI::Window* b : buttons)
        paint(b, Kind::Toggle, value.present ? kPlain : kMissing);
}

void setGatedRadioGroup(std::span<CEGUI::Window* const> buttons, const GatedValue<int32_t>& value)
{
    setOptionalRadioGroup(buttons, {value.present, value.value});
    for (CEGUI::Window* b : buttons) {
        setEnabled(b, value.state != 0);
        if (value.present)
            paint(b, Kind::Toggle, value.state == 2 ? kEmphasis : kPlain);
    }
}

void setTrackedComboIndex(CEGUI::Window* w, const TrackedValue<int32_t>& value)
{
    selectComboItem(w, value.present, value.value);
    paint(w, Kind::Combo, !value.present ? kMissing : value.changed ? kChanged : kPlain);
}

void setOptionalComboIndex(CEGUI::Window* w, const OptionalValue<int32_t>& value)
{
    selectComboItem(w, value.present, value.value);
    paint(w, Kind::Combo, value.present ? kPlain : kMissing);
}

void setGatedComboIndex(CEGUI::Window* w, const GatedValue<int32_t>& value)
{
    setOptionalComboIndex(w, {value.present, value.value});
    setEnabled(w, value.state != 0);
    if (value.present)
        paint(w, Kind::Combo, value.state == 2 ? kEmphasis : kPlainEdit);
}

void setOptionalComboText(CEGUI::Window* w, const OptionalString& value)
{
    if (auto* combo = dynamic_cast<CEGUI::Combobox*>(w))
        combo->clearAllSelections();
    setText(w, value.present ? value.value : std::string(kMissingValueText));
    paint(w, Kind::Combo, value.present ? kPlain : kMissing);
}

}  // namespace zel
