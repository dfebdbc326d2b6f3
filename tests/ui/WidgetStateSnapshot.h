// What a tree of windows shows, for comparing two ways of filling it: each window's path of names
// with its text, own enabled and visible states, chosen state (toggles) and every property value.
#pragma once

#include <CEGUI/CEGUI.h>

#include <map>
#include <string>

namespace zel::widgetsnapshot {

using Snapshot = std::map<std::string, std::string>;

inline void addWindow(const CEGUI::Window* w, const std::string& path, Snapshot& out)
{
    const std::string at = path + "/" + w->getName().c_str();
    out[at + "#text"] = w->getText().c_str();
    out[at + "#state"] = std::string(w->isDisabled() ? "off" : "on") + (w->isVisible() ? " shown" : " hidden");
    if (const auto* toggle = dynamic_cast<const CEGUI::ToggleButton*>(w))
        out[at + "#chosen"] = toggle->isSelected() ? "1" : "0";
    for (auto it = w->getPropertyIterator(); !it.isAtEnd(); ++it) {
        const CEGUI::String& name = it.getCurrentKey();
        try {
            out[at + "." + name.c_str()] = w->getProperty(name).c_str();
        } catch (const CEGUI::Exception&) {
            out[at + "." + name.c_str()] = "(unreadable)";
        }
    }
    for (size_t i = 0; i < w->getChildCount(); ++i)
        addWindow(w->getChildAtIdx(i), at, out);
}

inline Snapshot snapshot(const CEGUI::Window* root)
{
    Snapshot out;
    if (root)
        addWindow(root, "", out);
    return out;
}

// The first differences between two snapshots, for a failure message.
inline std::string differences(const Snapshot& a, const Snapshot& b, int limit = 8)
{
    std::string out;
    for (const auto& [key, value] : a) {
        const auto it = b.find(key);
        if (it == b.end() || it->second != value) {
            out += key + ": " + value + " | " + (it == b.end() ? "(none)" : it->second) + "\n";
            if (--limit == 0)
                break;
        }
    }
    if (a.size() != b.size())
        out += "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + "\n";
    return out;
}

}  // namespace zel::widgetsnapshot
