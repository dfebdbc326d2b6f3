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
// A caption that only names a side ("上", "左") says where, not what: a box so captioned needs
// a caption beside it or its row that says what lies on that side.
inline bool namesOnlyASide(const std::string& text)
{
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    for (const char* side : {"上", "下", "左", "右", "前", "后"})
        if (t == side)
            return true;
    return false;
}
// A window that shows words the user can read as the caption of a control beside it.
inline bool isCaptionText(const CEGUI::Window* w)
{
    if (holdsValue(w) || isAuto(w))
        return false;
    const std::string text = w->getText().c_str();
    return text.find_first_not_of(' ') != std::string::npos && !looksLikeIdentifier(text) && !namesOnlyASide(text);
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
// textsOnly: only a text that is no control itself counts (the box above a row of side boxes
// says nothing about them).
inline bool labelledBeside(const CEGUI::Window* control, const std::vector<CEGUI::Window*>& all, bool textsOnly = false)
{
    const CEGUI::Rectf c = control->getUnclippedOuterRect().get();
    for (const CEGUI::Window* w : all) {
        if (w == control || !isCaptionText(w) || w->isAncestor(control) || control->isAncestor(w))
            continue;
        if (textsOnly && (takesInput(w) || dynamic_cast<const CEGUI::PushButton*>(w)))
            continue;
        const CEGUI::Rectf r = w->getUnclippedOuterRect().get();
        const float row = overlap(r.top(), r.bottom(), c.top(), c.bottom());
        const float column = overlap(r.left(), r.right(), c.left(), c.right());
        if (row >= 0.5f * std::min(r.getHeight(), c.getHeight()) && r.left() < c.left() && r.right() <= c.right()) {
            if (c.left() - r.right() <= 60.0f)
                return true;
            // A caption heading a row of boxes: only boxes of that row lie between it and this one.
            bool boxesOnly = true, between = false;
            for (const CEGUI::Window* b : all) {
                if (b == control || b == w || isAuto(b) || b->isAncestor(control) || control->isAncestor(b) ||
                    b->isAncestor(w) || w->isAncestor(b) || hasNoArea(b))
                    continue;
                const CEGUI::Rectf q = b->getUnclippedOuterRect().get();
                if (q.left() < r.right() - 1.0f || q.right() > c.left() + 1.0f ||
                    overlap(q.top(), q.bottom(), c.top(), c.bottom()) < 0.5f * std::min(q.getHeight(), c.getHeight()))
                    continue;
                between = true;
                boxesOnly = boxesOnly && dynamic_cast<const CEGUI::ToggleButton*>(b) != nullptr;
            }
            if (between && boxesOnly)
                return true;
        }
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
        const bool ownCaption =
            !holdsValue(w) && text.find_first_not_of(' ') != std::string::npos && !namesOnlyASide(text);
        if (!ownCaption && !labelledBeside(w, all, namesOnlyASide(text)))
            faults.push_back(where + ": no caption beside it");
        // Toggles drawn without a box (tool buttons of a bar) are left to their pictures.
        if (!holdsValue(w) && text.find_first_not_of(' ') != std::string::npos && dynamic_cast<const CEGUI::ToggleButton*>(w) && shown(w) && w->getProperty("ImageNormal") != "") {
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

namespace captiondetail {

// A control the user works or reads: one that takes input, a push button, or a text (a caption
// or a label); frames, pictures and containers are not.
inline bool isControl(const CEGUI::Window* w)
{
    if (isAuto(w) || insideValueControl(w) || hasNoArea(w))
        return false;
    if (takesInput(w) || dynamic_cast<const CEGUI::PushButton*>(w) || holdsValue(w))
        return true;
    return w->getType().find("Label") != CEGUI::String::npos &&
           std::string(w->getText().c_str()).find_first_not_of(' ') != std::string::npos;
}

// The part of the screen a control takes: a combo box's area reaches down over its drop list,
// which is shown only while open, so its edit box and button stand for it. clipped: only what
// its parents leave in view.
inline CEGUI::Rectf takenRect(const CEGUI::Window* w, bool clipped)
{
    if (const auto* combo = dynamic_cast<const CEGUI::Combobox*>(w)) {
        CEGUI::Rectf r = clipped ? combo->getEditbox()->getOuterRectClipper()
                                 : combo->getEditbox()->getUnclippedOuterRect().get();
        const CEGUI::Rectf b = clipped ? combo->getPushButton()->getOuterRectClipper()
                                       : combo->getPushButton()->getUnclippedOuterRect().get();
        if (b.getWidth() > 0 && b.getHeight() > 0) {
            r.left(std::min(r.left(), b.left()));
            r.right(std::max(r.right(), b.right()));
            r.top(std::min(r.top(), b.top()));
            r.bottom(std::max(r.bottom(), b.bottom()));
        }
        return r;
    }
    return clipped ? w->getOuterRectClipper() : w->getUnclippedOuterRect().get();
}

// A control placed wholly outside the area of a shown container holding it: the container shows
// it only when expanded (the ribbon's folded rows, drawn behind the view until "»" opens them).
inline bool outsideItsContainer(const CEGUI::Window* w)
{
    const CEGUI::Rectf r = w->getUnclippedOuterRect().get();
    for (const CEGUI::Window* p = w->getParent(); p; p = p->getParent()) {
        if (hasNoArea(p))
            continue;
        const CEGUI::Rectf q = p->getUnclippedOuterRect().get();
        if (overlap(r.left(), r.right(), q.left(), q.right()) <= 0 || overlap(r.top(), r.bottom(), q.top(), q.bottom()) <= 0)
            return true;
    }
    return false;
}

}  // namespace captiondetail

inline std::string rectText(const CEGUI::Rectf& r)
{
    return "[" + std::to_string(int(r.left())) + "," + std::to_string(int(r.top())) + " - " +
           std::to_string(int(r.right())) + "," + std::to_string(int(r.bottom())) + "]";
}

// The shown controls under root that lie over one another (by more than a pixel each way), as
// "<path> overlaps <path>"; a control inside another (a check box on a button) counts too.
inline std::vector<std::string> overlappingControls(CEGUI::Window* root)
{
    using namespace captiondetail;
    std::vector<CEGUI::Window*> all;
    collect(root, true, all);
    std::vector<const CEGUI::Window*> controls;
    for (const CEGUI::Window* w : all)
        if (isControl(w) && !outsideItsContainer(w))
            controls.push_back(w);
    std::vector<std::string> faults;
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t k = i + 1; k < controls.size(); ++k) {
            const CEGUI::Window* a = controls[i];
            const CEGUI::Window* b = controls[k];
            // A text inside a control is that control's own caption (a list row's box and name).
            if ((b->isAncestor(a) && !takesInput(b) && !dynamic_cast<const CEGUI::PushButton*>(b)) ||
                (a->isAncestor(b) && !takesInput(a) && !dynamic_cast<const CEGUI::PushButton*>(a)))
                continue;
            // Each drawn in its own part of the screen: what a clipping parent hides is not seen.
            const CEGUI::Rectf ra = takenRect(a, true);
            const CEGUI::Rectf rb = takenRect(b, true);
            if (overlap(ra.left(), ra.right(), rb.left(), rb.right()) > 1.0f &&
                overlap(ra.top(), ra.bottom(), rb.top(), rb.bottom()) > 1.0f)
                faults.push_back(pathOf(a, root) + " (" + a->getType().c_str() + ") " + rectText(ra) + " overlaps " +
                                 pathOf(b, root) + " (" + b->getType().c_str() + ") " + rectText(rb));
        }
    return faults;
}

// The shown controls under root whose left or right part a parent cuts away: the user sees only
// part of the control and of its text. Rows a scrolled column moves above or below its view are
// scrolled, not cut, and are left alone.
inline std::vector<std::string> clippedControls(CEGUI::Window* root)
{
    using namespace captiondetail;
    std::vector<CEGUI::Window*> all;
    collect(root, true, all);
    std::vector<std::string> faults;
    for (const CEGUI::Window* w : all) {
        if (!isControl(w))
            continue;
        const CEGUI::Rectf whole = takenRect(w, false);
        const CEGUI::Rectf seen = takenRect(w, true);
        if (seen.getHeight() < 1.0f)
            continue;
        const float cut = whole.getWidth() - seen.getWidth();
        if (cut > 1.0f)
            faults.push_back(pathOf(w, root) + " (" + w->getType().c_str() + "): " + std::to_string(int(cut)) +
                             " pixels of its width are cut away");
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
