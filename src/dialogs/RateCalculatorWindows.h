// Small window helpers the rate calculators share (private to src/dialogs).
#pragma once

#include <CEGUI/CEGUI.h>

#include <cstdint>
#include <string>

#include "model/ObjectManager.h"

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

}  // namespace zel::ratewin
