// Small window helpers the rate calculators share (private to src/dialogs).
#pragma once

#include <CEGUI/CEGUI.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "model/ObjectManager.h"
#include "model/UndoStack.h"

namespace zel::ratewin {

// The work phase in which the calculators and the wall type panels act.
constexpr int32_t kCalculatorPhase = 4;

inline bool inCalculatorPhase()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    return objects && objects->services().workPhase() == kCalculatorPhase;
}

// The window at the path below parent; null when either is missing.
inline CEGUI::Window* find(CEGUI::Window* parent, const std::string& path)
{
    return parent && parent->isChild(path) ? parent->getChild(path) : nullptr;
}

inline std::string textOf(const CEGUI::Window* window)
{
    return window ? std::string(window->getText().c_str()) : std::string();
}

inline void setText(CEGUI::Window* window, const std::string& text)
{
    if (window)
        window->setText(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

// The whole text, blanks around it aside, read as one finite decimal number; false for anything
// else (an empty text, "12abc", "inf").
inline bool wholeNumber(const std::string& text, float& out)
{
    const size_t b = text.find_first_not_of(" \t");
    const size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    if (*first == '+')
        ++first;
    float v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// A choice of the user's in a calculator: the project counts as changed (closing asks, auto-save
// saves), without an undo step.
inline void markProjectChanged()
{
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->markChanged();
}

}  // namespace zel::ratewin
