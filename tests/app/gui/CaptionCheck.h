// The captions a user reads beside the controls of a window tree: a caption that is a program
// identifier (ASCII letters in camel case, joined by underscores or with the "m" member prefix)
// is a fault, and so is a control that takes input (check box, radio button, editable edit box,
// combo box, spinner) with no caption of its own and no text beside it (on its left in the same
// row, just above it, or heading its column of a grid). A caption wider than the room its check
// box, radio button, push button or label leaves it is cut off for the user. The rows of tree
// views and the texts of value controls are content, not captions.
#pragma once

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {

// Whether the text reads as an identifier of the program rather than words.
inline bool looksLikeIdentifier(const std::string& text)
{
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == ':'))
        t.pop_back();
    while (!t.empty() && t.front() == ' ')
        t.erase(t.begin());
    if (t.empty())
        return false;
    static const std::regex ascii("^[A-Za-z0-9_+\\- ]+$");
    static const std::regex letter("[A-Za-z]");
    if (!std::regex_match(t, ascii) || !std::regex_search(t, letter))
        return false;
    static const std::regex camel("[a-z][A-Z]");
    static const std::regex underscored("[A-Za-z0-9]_[A-Za-z0-9]|^_|_$");
    static const std::regex memberPrefix("^m[A-Z_]");
    return std::regex_search(t, camel) || std::regex_search(t, underscored) || std::regex_search(t, memberPrefix);
}

namespace captiondetail {

inline bool isAuto(const CEGUI::Window* w)
{
    for (; w; w = w->getParent())
        if (w->isAutoWindow())
            return true;
    return false;
}
// Controls whose shown text is the value the user typed or chose, not a caption.
inline bool holdsValue(const CEGUI::Window* w)
{
    return dynamic_cast<const CEGUI::Editbox*>(w) || dynamic_cast<const CEGUI::Combobox*>(w) ||
           dynamic_cast<const CEGUI::Spinner*>(w) || dynamic_cast<const CEGUI::MultiLineEditbox*>(w) ||
           dynamic_cast<const CEGUI::Listbox*>(w) || dynamic_cast<const CEGUI::ItemListBase*>(w) ||
           dynamic_cast<const CEGUI::MultiColumnList*>(w) || dynamic_cast<const CEGUI::ComboDropList*>(w);
}
// The rows of a tree view (its header holds the tree's own filter box) show the names of what
// they stand for: list content, not captions.
inline bool insideTreeView(const CEGUI::Window* w)
{
    for (const CEGUI::Window* p = w->getParent(); p; p = p->getParent())
        for (size_t i = 0; i < p->getChildCount(); ++i) {
            const CEGUI::Window* c = p->getChildAtIdx(i);
            for (size_t k = 0; k < c->getChildCount(); ++k)
                if (c->getChildAtIdx(k)->getType() == "centre/Editbox_TreeView" && !c->isAncestor(w))
                    return true;
        }
    return false;
}
inline bool insideValueControl(const CEGUI::Window* w)
{
    if (insideTreeView(w))
        return true;
    for (const CEGUI::Window* p = w->getParent(); p; p = p->getParent())
        if (holdsValue(p) || dynamic_cast<const CEGUI::ItemEntry*>(p))
            return true;
    return dynamic_cast<const CEGUI::ItemEntry*>(w) != nullptr;
}
// A read-only edit box only shows a text, and a tree's own edit box is the name of its row.
inline bool takesInput(const CEGUI::Window* w)
{
    if (const auto* edit = dynamic_cast<const CEGUI::Editbox*>(w))
        return !edit->isReadOnly() && w->getType().find("TreeView") == CEGUI::String::npos;
    return dynamic_cast<const CEGUI::ToggleButton*>(w) || dynamic_cast<const CEGUI::Combobox*>(w) ||
           dynamic_cast<const CEGUI::Spinner*>(w);
}
// A window the user cannot see however it is shown: no area (a pixel at most across).
inline bool hasNoArea(const CEGUI::Window* w)
{
    const CEGUI::Rectf r = w->getUnclippedOuterRect().get();
    return r.getWidth() < 2.0f || r.getHeight() < 2.0f;
}
inline std::string pathOf(const CEGUI::Window* w, const CEGUI::Window* root)
{
    std::string path = w->getName().c_str();
    for (const CEGUI::Window* p = w->getParent(); p && p != root->getParent(); p = p->getParent())
        path = std::string(p->getName().c_str()) + "/" + path;
    return path;
}
inline void collect(CEGUI::Window* w, bool visibleOnly, std::vector<CEGUI::Window*>& out)
{
    if (visibleOnly && !w->isEffectiveVisible())
        return;
    out.push_back(w);
    for (size_t i = 0; i < w->getChildCount(); ++i)
        collect(w->getChildAtIdx(i), visibleOnly, out);
}
// A window that shows words the user can read as the caption of a control beside it.
inline bool isCaptionText(const CEGUI::Window* w)
{
    if (holdsValue(w) || isAuto(w))
        return false;
    const std::string text = w->getText().c_str();
    return text.find_first_not_of(' ') != std::string::npos && !looksLikeIdentifier(text);
}
inline float overlap(float a0, float a1, float b0, float b1) { return std::min(a1, b1) - std::max(a0, b0); }
// A caption on the control's left in the same row, just above it, or heading the column of a grid
// whose cells between the heading and the control are all value controls.
// The drawn width of the window's text, its markup ("[colour='FF0A7AEA']") left out: that of its
// longest line.
inline float textWidth(const CEGUI::Window* w)
{
    static const std::regex markup("\\[[a-z-]+='[^']*'\\]");
    std::istringstream lines(std::regex_replace(std::string(w->getText().c_str()), markup, ""));
    float widest = 0;
    for (std::string line; std::getline(lines, line);)
        widest = std::max(widest, w->getFont()->getTextExtent(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(line.c_str()))));
    return widest;
}
inline bool labelledBeside(const CEGUI::Window* control, const std::vector<CEGUI::Window*>& all)
{
    const CEGUI::Rectf c = control->getUnclippedOuterRect().get();
    for (const CEGUI::Window* w : all) {
        if (w == control || !isCaptionText(w) || w->isAncestor(control) || control->isAncestor(w))
            continue;
        const CEGUI::Rectf r = w->getUnclippedOuterRect().get();
        const float row = overlap(r.top(), r.bottom(), c.top(), c.bottom());
        const float column = overlap(r.left(), r.right(), c.left(), c.right());
        if (row >= 0.5f * std::min(r.getHeight(), c.getHeight()) && r.left() < c.left() &&
            c.left() - r.right() <= 60.0f && r.right() <= c.right())
            return true;
        if (column <= 0.5f * std::min(r.getWidth(), c.getWidth()) || r.bottom() > c.top() + 4.0f)
            continue;
        if (c.top() - r.bottom() <= 12.0f)
            return true;
        bool cellsOnly = true;
        for (const CEGUI::Window* between : all) {
            if (between == control || between == w || isAuto(between) || between->isAncestor(control) ||
                between->isAncestor(w) || control->isAncestor(between) || w->isAncestor(between))
                continue;
            const CEGUI::Rectf b = between->getUnclippedOuterRect().get();
            if (b.top() >= r.bottom() - 1.0f && b.bottom() <= c.top() + 1.0f && overlap(b.left(), b.right(), c.left(), c.right()) > 0 &&
                !holdsValue(between))
                cellsOnly = false;
        }
        if (cellsOnly)
            return true;
    }
    return false;
}

}  // namespace captiondetail

// The faults of the tree under root, one line each: "<path> (<type>): <what>". visibleOnly walks
// only the windows that are shown (a running dialog); otherwise every window of the tree (a layout
// file as written).
inline std::vector<std::string> captionFaults(CEGUI::Window* root, bool visibleOnly)
{
    using namespace captiondetail;
    std::vector<CEGUI::Window*> all;
    collect(root, visibleOnly, all);
    // Windows a layout file hides are shown by the program when it needs them: their sizes are
    // judged where it shows them.
    const auto shown = [&](const CEGUI::Window* w) {
        for (const CEGUI::Window* p = w; p && p != root; p = p->getParent())
            if (!p->isVisible())
                return false;
        return w->getFont() != nullptr;
    };
    std::vector<std::string> faults;
    for (CEGUI::Window* w : all) {
        if (isAuto(w) || insideValueControl(w) || hasNoArea(w))
            continue;
        const std::string text = w->getText().c_str();
        const std::string where = pathOf(w, root) + " (" + w->getType().c_str() + ")";
        if (!holdsValue(w) && looksLikeIdentifier(text))
            faults.push_back(where + ": caption \"" + text + "\" is an identifier");
        if (w->getType().find("Label") != CEGUI::String::npos && shown(w) &&
            w->getProperty("HorzFormatting").find("WordWrap") == CEGUI::String::npos &&
            textWidth(w) > w->getUnclippedOuterRect().get().getWidth() + 1.0f)
            faults.push_back(where + ": caption \"" + text + "\" is cut off (" +
                             std::to_string(int(w->getUnclippedOuterRect().get().getWidth())) + " pixels wide)");
        if (dynamic_cast<const CEGUI::PushButton*>(w) && !text.empty() && shown(w) &&
            textWidth(w) > w->getUnclippedOuterRect().get().getWidth() - 4.0f)
            faults.push_back(where + ": caption \"" + text + "\" is cut off (" +
                             std::to_string(int(w->getUnclippedOuterRect().get().getWidth())) + " pixels wide)");
        if (!takesInput(w))
            continue;
        const bool ownCaption = !holdsValue(w) && text.find_first_not_of(' ') != std::string::npos;
        if (!ownCaption && !labelledBeside(w, all))
            faults.push_back(where + ": no caption beside it");
        // Toggles drawn without a box (tool buttons of a bar) are left to their pictures.
        if (ownCaption && dynamic_cast<const CEGUI::ToggleButton*>(w) && shown(w) && w->getProperty("ImageNormal") != "") {
            // The look draws the caption from 18 pixels on, right of the box or the round mark.
            const float room = w->getUnclippedOuterRect().get().getWidth() - 18.0f;
            if (textWidth(w) > room + 1.0f)
                faults.push_back(where + ": caption \"" + text + "\" is cut off");
        }
    }
    return faults;
}

// The shown controls and texts under root that reach past the pixel column right: their right
// part is cut away by the panel that holds them.
inline std::vector<std::string> pastRightEdge(CEGUI::Window* root, float right)
{
    using namespace captiondetail;
    std::vector<CEGUI::Window*> all;
    collect(root, true, all);
    std::vector<std::string> faults;
    for (const CEGUI::Window* w : all) {
        if (isAuto(w) || insideValueControl(w) || hasNoArea(w))
            continue;
        const bool shows = takesInput(w) || dynamic_cast<const CEGUI::PushButton*>(w) ||
                           std::string(w->getText().c_str()).find_first_not_of(' ') != std::string::npos;
        const float reach = w->getUnclippedOuterRect().get().right();
        if (shows && reach > right + 1.0f)
            faults.push_back(pathOf(w, root) + " (" + w->getType().c_str() + "): reaches " +
                             std::to_string(int(reach - right)) + " pixels past the panel's right edge");
    }
    return faults;
}

// The empty stretches taller than limit pixels down the shown content of the window: between two
// rows of what the user sees (controls, texts, pictures) and after the last one. Each as
// "<pixels> empty pixels after <path>".
inline std::vector<std::string> emptyStretches(CEGUI::Window* container, float limit)
{
    using namespace captiondetail;
    std::vector<CEGUI::Window*> all;
    collect(container, true, all);
    std::vector<std::pair<CEGUI::Rectf, const CEGUI::Window*>> rows;
    const CEGUI::Rectf view = container->getUnclippedOuterRect().get();
    for (const CEGUI::Window* w : all) {
        if (w == container || isAuto(w) || insideValueControl(w))
            continue;
        const bool shows = takesInput(w) || dynamic_cast<const CEGUI::PushButton*>(w) ||
                           std::string(w->getText().c_str()).find_first_not_of(' ') != std::string::npos ||
                           (w->getType().find("StaticImage") != CEGUI::String::npos && w->getProperty("Image") != "");
        if (shows)
            rows.push_back({w->getUnclippedOuterRect().get(), w});
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first.top() < b.first.top(); });
    std::vector<std::string> stretches;
    float bottom = view.top();
    const CEGUI::Window* above = container;
    for (const auto& [r, w] : rows) {
        if (r.top() - bottom > limit)
            stretches.push_back(std::to_string(int(r.top() - bottom)) + " empty pixels after " + pathOf(above, container));
        if (r.bottom() > bottom) {
            bottom = r.bottom();
            above = w;
        }
    }
    if (view.bottom() - bottom > limit)
        stretches.push_back(std::to_string(int(view.bottom() - bottom)) + " empty pixels after " + pathOf(above, container));
    return stretches;
}

}  // namespace apptest
