// Editing a text element in place: editing state and its events, cursor and selection, typed
// and deleted characters, cursor moves, keys, the clipboard, the drop list opened under the
// element, and the cursor and selection rectangles.
#include <SDL2/SDL_events.h>

#include <algorithm>

#include "render/TextElement.h"
#include "render/overlay/Clipboard.h"
#include "render/overlay/DropList.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/OverlayElementHost.h"
#include "render/overlay/TextBatch.h"
#include "render/overlay/TextMarkup.h"
#include "vorn/core/ManualObject.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Plane.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

// Scancodes of the editing keys.
constexpr int kKeyReturn = 40;
constexpr int kKeyEscape = 41;
constexpr int kKeyBackspace = 42;
constexpr int kKeyTab = 43;
constexpr int kKeyRight = 79;
constexpr int kKeyLeft = 80;
constexpr int kKeyDown = 81;
constexpr int kKeyUp = 82;
constexpr int kKeyPadEnter = 88;

// Where a shown index lies: line, quad in that line, and whether it is past the end of the text.
struct CursorPlace {
    int32_t line = 0;
    int32_t quad = 0;
    // Set when locateIndex gave -1 for the quad, which must then not be used as an index.
    bool atEnd = false;
};

// Lines without quads are never made by the layout, but a guard costs nothing.
float quadLeft(const TextLine& line, int32_t quad)
{
    if (line.glyphs.empty())
        return line.left;
    // A quad of -1 or past the last gives the right edge of the line, the place of a cursor after
    // its last character.
    if (quad < 0 || size_t(quad) >= line.glyphs.size())
        return line.glyphs.back().x1;
    return line.glyphs[size_t(quad)].x0;
}

float lastRight(const TextLine& line) { return line.glyphs.empty() ? line.right : line.glyphs.back().x1; }

}  // namespace

// --- editing state ------------------------------------------------------------------------------

void TextElement::setHighlighted(bool on)
{
    if (on == highlighted)
        return;
    if (const auto owner = batch.lock(); owner && !owner->pickable)
        return;
    highlighted = on;
    setFramed(on);
}

// Starting keeps a copy of the text; ending either puts that copy back or, if textChanged is set,
// fires the commit event. A call with the state already set fires neither event and only repeats
// the highlight and cursor updates at the end.
void TextElement::setEditing(bool on, bool cancel)
{
    if (on != editing) {
        markDirty(false);
        editing = on;
        if (on) {
            savedText = text;
            fireEvent(kEventEditStarted);
        } else if (cancel) {
            // A list left open would later apply its pick to an element no longer editing.
            closeOptionList(false);
            if (!(savedText == text)) {
                markDirty(false);
                text = savedText;
            }
        } else {
            // An open list is applied first because its pick can set textChanged, which the next
            // test reads. The other way round, the pick would change the text without a commit
            // event.
            if (optionList)
                closeOptionList(true);
            if (textChanged) {
                fireEvent(kEventEditCommitted);
                textChanged = false;
            }
        }
    }
    setHighlighted(on);
    if (cursorObject)
        cursorObject->setVisible(on);
}

// The indices count shown characters, while the limit is the length of the markup, which can be
// larger; toStringIndex and locateIndex take the surplus as the end of the text. With a text of
// ten units, setSelection(0, -1) stores 0 and 10. The other methods take a start not below the end
// as a plain cursor.
void TextElement::setSelection(int32_t a, int32_t b)
{
    // Negative indices compare as huge unsigned values and so select up to the end.
    const auto n = static_cast<uint32_t>(text.size());
    const auto start = static_cast<int32_t>(std::min(static_cast<uint32_t>(a), n));
    const auto end = static_cast<int32_t>(std::min(static_cast<uint32_t>(b), n));
    if (start != selStart || end != selEnd)
        markDirty(false);
    selStart = start;
    selEnd = end;
    setEditing(true, false);
}

// --- pointer ------------------------------------------------------------------------------------

void TextElement::onPointerPressed(const VORN::Ray& worldRay)
{
    VORN::Ray ray = worldRay;
    if (const auto owner = batch.lock())
        ray = owner->toLocalRay(ray);
    VORN::Vector3 hit;
    if (!rayHit(ray, hit).first)
        return;
    const int32_t i = indexAtPoint(hit.x, hit.y);
    selAnchor = i;
    setSelection(i, i);
}

void TextElement::onPointerDragged(const VORN::Ray& worldRay)
{
    VORN::Ray ray = worldRay;
    if (const auto owner = batch.lock())
        ray = owner->toLocalRay(ray);
    const VORN::Ray local = toLocalRay(ray);
    // The drag is tested against the endless plane z = 0 of the element, so the pointer may leave
    // the text and still extend the selection.
    const auto [hit, distance] = local.intersects(VORN::Plane(VORN::Vector3::UNIT_Z, 0.0f));
    if (!hit)
        return;
    const VORN::Vector3 point = local.getPoint(distance);
    const int32_t i = indexAtPoint(point.x, point.y);
    // With the anchor at 5, dragging to 2 selects 2 to 5 and dragging on to 8 selects 5 to 8, so
    // the start never passes the end.
    setSelection(std::min(i, selAnchor), std::max(i, selAnchor));
}

// --- text changes -------------------------------------------------------------------------------

void TextElement::insertText(const VORN::UTFString& value)
{
    // toStringIndex reads the runs of the last layout, so the layout has to match the text before
    // the selection is turned into text positions.
    buildGlyphs();
    const int32_t s = toStringIndex(selStart);
    const int32_t e = toStringIndex(selEnd);
    bool changed = false;
    if (selStart < selEnd && e > s) {
        text.erase(size_t(s), size_t(e - s));
        changed = true;
    }
    VORN::UTFString insertion;
    int32_t accepted = 0;
    for (const char16_t unit : value.asWStr()) {
        if (!allowedChars.empty() && allowedChars.find(unit) == VORN::UTFString::npos)
            continue;
        // Escaped, so that typed brackets and backslashes show as typed and form no tag.
        if (unit == u'[' || unit == u'\\')
            insertion += u'\\';
        insertion += unit;
        // The high half of a pair is laid out as hidden; the pair is one shown character.
        if (unit < 0xD800 || unit > 0xDBFF)
            ++accepted;
    }
    if (!insertion.empty()) {
        text.insert(size_t(s), insertion);
        changed = true;
    }
    // The cursor advances in shown characters, not text units: typing a, [ and b over the
    // selection 2 to 5 adds four units, because of the escape, but leaves the cursor at 2 + 3 = 5.
    // When the filter rejects everything, a selection is still removed and the cursor goes to its
    // start.
    if (accepted > 0 || !insertion.empty())
        selEnd = selStart = std::min(selStart, selEnd) + accepted;
    else if (changed)
        selEnd = selStart = std::min(selStart, selEnd);
    if (!changed)
        return;
    markDirty(false);
    if (editing)
        textChanged = true;
    fireEvent(kEventTextChanged);
    fireEvent(kEventTextInserted);
}

// Removes the selection or, when nothing is selected, the shown character before the cursor: a
// cursor at 4 becomes the selection 3 to 4 and then goes the same way.
void TextElement::deleteBackward()
{
    if (selStart == 0 && selStart >= selEnd)
        return;
    // The indices below must come from the current text, also when several keys arrive
    // within one frame.
    buildGlyphs();
    if (selStart >= selEnd) {
        selEnd = selStart;
        selStart = selStart - 1;
    }
    int32_t s = toStringIndex(selStart);
    const int32_t e = toStringIndex(selEnd);
    // A tag between the previous character and the deleted one stays: it belongs to what
    // follows (a colour tag colours the rest of the text).
    const std::u16string& units = text.asWStr();
    // toStringIndex puts a place between two runs at the end of the first, thus ahead of a tag. In
    // a text of a, a 19-unit tag and b, deleting b gives s = 1 and e = 21; the loop moves s to 20
    // and one unit is erased. An escaped bracket begins with its backslash, so the loop does not
    // touch it and both units go.
    while (s < e && units[size_t(s)] == u'[') {
        const int32_t close = findTagEnd(units, s);
        if (close < 0 || close >= e)
            break;
        s = close + 1;
    }
    if (e > s)
        text.erase(size_t(s), size_t(e - s));
    selEnd = selStart;
    markDirty(false);
    if (editing)
        textChanged = true;
    fireEvent(kEventTextChanged);
    fireEvent(kEventTextDeleted);
}

// --- cursor moves -------------------------------------------------------------------------------

void TextElement::moveCursorH(int32_t dir)
{
    buildGlyphs();
    markDirty(false);
    const int32_t n = glyphCount();
    // A step starts from the end of the selection that lies in its direction: with 3 to 6
    // selected, left goes to 2 and right to 7. The selection collapses either way.
    const int32_t base = dir < 0 ? std::min(selStart, selEnd) : std::max(selStart, selEnd);
    selStart = selEnd = std::clamp(base + dir, 0, n);
}

void TextElement::moveCursorV(int32_t dir)
{
    buildGlyphs();
    markDirty(false);
    if (lines.empty())
        return;
    auto [i, p] = locateIndex(std::max(selStart, 0));
    float x = 0;
    const TextLine& from = lines[size_t(i)];
    if (p < 0)
        x = lastRight(from);
    else if (size_t(p) < from.glyphs.size())
        x = from.glyphs[size_t(p)].x0;
    else
        x = lastRight(from);
    const auto last = static_cast<int32_t>(lines.size()) - 1;
    // On the first or last line the clamp can make the target the line the cursor is already on.
    // The old x and the middle height of the target are then turned back into a shown index.
    const TextLine& to = lines[size_t(std::clamp(i + dir, 0, last))];
    const float y = (to.top + to.bottom) * 0.5f;
    selStart = selEnd = indexAtPoint(x, y);
}

// --- keys ---------------------------------------------------------------------------------------

bool TextElement::keyPressed(const SDL_KeyboardEvent& event)
{
    if (!editing)
        return false;
    const bool ctrl = (event.keysym.mod & KMOD_CTRL) != 0;
    switch (static_cast<int>(event.keysym.scancode)) {
    case kKeyReturn:
    case kKeyPadEnter:
        // An open list takes precedence over Ctrl: its pick, if there is one, is applied and the
        // edit committed. Without a list, Return commits, or adds a line break when Ctrl is held.
        if (optionList) {
            closeOptionList(optionList->selectedIndex >= 0);
            setEditing(false, false);
        } else if (ctrl) {
            insertText(VORN::UTFString(u"\n"));
        } else {
            setEditing(false, false);
        }
        return true;
    case kKeyEscape:
        closeOptionList(false);
        setEditing(false, true);
        return true;
    case kKeyBackspace:
        deleteBackward();
        return true;
    case kKeyTab:
        insertText(VORN::UTFString(u"\t"));
        return true;
    case kKeyRight:
        moveCursorH(+1);
        return true;
    case kKeyLeft:
        moveCursorH(-1);
        return true;
    case kKeyDown:
        if (optionList)
            optionList->selectOption(optionList->selectedIndex + 1);
        else
            moveCursorV(+1);
        return true;
    case kKeyUp:
        if (optionList)
            optionList->selectOption(std::max(optionList->selectedIndex - 1, 0));
        else
            moveCursorV(-1);
        return true;
    default:
        return false;
    }
}

// --- clipboard ----------------------------------------------------------------------------------

bool TextElement::copySelection()
{
    if (selStart >= selEnd)
        return false;
    buildGlyphs();
    const int32_t s = toStringIndex(selStart);
    const int32_t e = toStringIndex(selEnd);
    if (e <= s)
        return false;
    // The clipboard gets the markup between the two positions, tags and escapes included, not the
    // plain text.
    return Clipboard::setText(text.substr(size_t(s), size_t(e - s)));
}

bool TextElement::cutSelection()
{
    // Nothing is deleted unless the copy succeeded, so a failing clipboard cannot cost the user
    // the text. The selection is still set here, which makes deleteBackward remove it rather than
    // a single character.
    if (!copySelection())
        return false;
    deleteBackward();
    return true;
}

bool TextElement::paste()
{
    VORN::UTFString clip;
    if (!Clipboard::getText(clip))
        return false;
    // An empty clipboard text counts as success but must not reach insertText, which would still
    // remove the selection.
    if (!clip.empty())
        insertText(clip);
    return true;
}

// --- drop list ----------------------------------------------------------------------------------

void TextElement::showOptionList(const std::vector<std::string>& options)
{
    GUIManager* manager = GUIManager::getSingletonPtr();
    if (!manager || !manager->dropList)
        return;

    // The space the element's position lives in.
    VORN::Matrix4 M = VORN::Matrix4::IDENTITY;
    VORN::Quaternion q = VORN::Quaternion::IDENTITY;
    // With a batch, the position is relative to the batch's node, or to the batch itself when it
    // has none; otherwise to the parent of the element's own node. Failing all of these, the
    // identity stays.
    if (const auto owner = batch.lock()) {
        if (VORN::SceneNode* node = owner->sceneNode()) {
            M = node->_getFullTransformUpdated();
            q = node->_getDerivedOrientationUpdated();
        } else {
            M = owner->getLocalMatrix();
            q = owner->getOrientation();
        }
    } else if (ownNode && ownNode->getParentSceneNode()) {
        VORN::SceneNode* parent = ownNode->getParentSceneNode();
        M = parent->_getFullTransformUpdated();
        q = parent->_getDerivedOrientationUpdated();
    }

    updateLayout();
    const VORN::Vector3 down = q * (orientation * VORN::Vector3(0, -1, 0));
    double h = double(bounds[3]) - double(bounds[1]);
    // h becomes the distance from the element's origin down to the lower edge of its text: the
    // whole height, half of it when centred, or none when the text stands above the origin. For
    // centred text with height 20, margin 1, frame 0.5 and font size 10, d is 10 + 1 + 0.5 + 1 =
    // 12.5.
    if (vAlign == 1)
        h *= 0.5;
    else if (vAlign == 2)
        h = 0.0;
    const double d = h + double(contentMargin) + double(frameWidth) + 0.1 * double(fontSize);
    VORN::Vector3 at = M * position + down * float(d);
    at.y += 0.0001f;

    TextListItem* list = manager->dropList.get();
    optionList = list;
    // The list belongs to the manager and may have served another element before, whose handler
    // would otherwise hear this pick as well.
    list->removeAllHandlers();
    std::shared_ptr<EventMaintainer> keep;
    if (EventMaintainer* maintainer = list->maintainer(keep)) {
        // The list may outlive this element: the handler holds it weakly.
        std::weak_ptr<GUIElement> self = weak_from_this();
        TextElement* raw = this;
        maintainer->addHandler(list, kEventOptionPicked, makeEvent(kEventOptionPicked, [self, raw]() {
                                   // Kept alive for the call; gone elements hear nothing.
                                   if (const std::shared_ptr<GUIElement> alive = self.lock())
                                       raw->onOptionPicked();
                               }));
    }

    list->options.clear();
    for (const std::string& option : options)
        list->options.emplace_back(option);
    list->setOptions();

    list->setPosition(at);
    list->setOrientation(q * orientation);
    list->setHAlign(hAlign);
    list->setShowBackground(true);
    list->setFramed(false);
    list->setFrameWidth(0.0f);
    list->setContentMargin(0.1f * fontSize);
    list->setBackgroundColour(VORN::ColourValue(0.9f, 0.9f, 0.9f, 1.0f));
    list->setFontSize(0.8f * fontSize);
    list->setSpaceMode(spaceMode);
}

// No text event is fired here: a changed text sets textChanged, and setEditing reports it when the
// edit ends. The list is only hidden, since the manager owns it.
void TextElement::closeOptionList(bool apply)
{
    if (!optionList)
        return;
    markDirty(true);
    TextListItem* list = optionList;
    if (apply && list->selectedIndex >= 0 && size_t(list->selectedIndex) < list->options.size()) {
        // The options are plain text; the element's text is markup.
        const VORN::UTFString choice(escapeMarkup(list->options[size_t(list->selectedIndex)].asWStr()));
        if (!(choice == text)) {
            textChanged = true;
            text = choice;
        }
    }
    list->setVisible(false);
    optionList = nullptr;
}

void TextElement::onOptionPicked()
{
    // The pick is written to the text first, so that ending the edit finds textChanged set and
    // fires the commit event.
    if (optionList)
        closeOptionList(true);
    setEditing(false, false);
}

// --- cursor and selection rectangles ------------------------------------------------------------

std::vector<CursorRect> TextElement::collectCursorRects() const
{
    const float a = fontSize * 0.1f;
    std::vector<CursorRect> rects;
    if (lines.empty()) {
        CursorRect r;
        r.colour = cursorColour;
        r.left = 0;
        r.right = a;
        r.bottom = bounds[1];
        r.top = bounds[3];
        rects.push_back(r);
        return rects;
    }

    auto place = [this](int32_t shown) {
        const auto [line, quad] = locateIndex(std::max(shown, 0));
        return CursorPlace{line, quad, quad < 0};
    };
    const CursorPlace start = place(selStart);
    const TextLine& startLine = lines[size_t(start.line)];
    // m and o are the left edge and top of the selection rectangle being built. For a plain cursor
    // m is the right edge instead: it fills m - a to m, so it lies just left of a character, or
    // straddles the line's right edge at the end of the text.
    float m = start.atEnd ? lastRight(startLine) + a * 0.5f : quadLeft(startLine, start.quad);
    float o = startLine.top;

    if (selStart < selEnd) {
        VORN::ColourValue colour = selectionColour;
        colour.a *= effectiveOpacity;
        const CursorPlace end = place(selEnd - 1);
        for (int32_t j = start.line; j < end.line; ++j) {
            const TextLine& line = lines[size_t(j)];
            const TextLine& next = lines[size_t(j) + 1];
            rects.push_back({colour, line.bottom, o, lastRight(line), m});
            m = quadLeft(next, 0);
            o = next.top;
        }
        const TextLine& endLine = lines[size_t(end.line)];
        const float right = end.atEnd || size_t(end.quad) >= endLine.glyphs.size()
                                ? lastRight(endLine)
                                : endLine.glyphs[size_t(end.quad)].x1;
        rects.push_back({colour, endLine.bottom, o, right, m});
        return rects;
    }

    VORN::ColourValue colour = cursorColour;
    colour.a *= effectiveOpacity;
    rects.push_back({colour, startLine.bottom, o, m, m - a});
    return rects;
}

void TextElement::buildOwnCursorMesh()
{
    if (!cursorObject)
        return;
    // Outside editing the list handed on is empty. FrameRect takes left, top, right, bottom and
    // colour, another order than CursorRect, so the members are named one by one.
    std::vector<FrameRect> rects;
    if (editing)
        for (const CursorRect& r : collectCursorRects())
            rects.push_back({r.left, r.top, r.right, r.bottom, r.colour});
    writeColouredQuads(cursorObject, rects, cursorRectCount, overlayCursorDatablock(spaceMode));
}

}  // namespace zel
