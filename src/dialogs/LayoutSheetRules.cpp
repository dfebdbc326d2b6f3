/*
 * Computes frame positions, texts, list indices and box values for sheet layouts, mostly as
 * functions that depend on their arguments alone. The write-back functions instead change the
 * given LayoutSet_Base and record undo codes into the caller's group before the data changes. A
 * released text frame enters through releaseTextFrame, which stores its rectangle and may pass the
 * old and new ones to applyTextFrame. A moved view frame enters through applyViewFrame, which
 * resizes or shifts whatever ViewLinks ties to it. UndoBusyMark raises and lowers the busy flag of
 * the UndoStack singleton.
 */
#include "dialogs/LayoutSheetRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "layout/LayoutManager.h"
#include "layout/LinkedExtents.h"
#include "model/UndoStack.h"

namespace zel::layoutsheet {

namespace {

// a / b, or 0 when b is 0 (a degenerate sheet or view places nothing).
float ratio(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

// Millimetres of a length in metres, to the nearest one (a 5.8 m extent at x 12.35 is 5800,
// not the 5799 that truncation of its float would give).
long long roundedMillimetres(float metres) { return std::llround(static_cast<double>(metres) * 1000.0); }

// A plain decimal number: optional digits, at most one point, at least one digit.
std::optional<double> plainNumber(const std::string& text)
{
    bool digit = false;
    bool point = false;
    // The whole text is checked before strtod, which alone would take signs, leading blanks,
    // exponents and trailing letters. "1e3" and "1.2.3" are refused here, while "5." and ".5"
    // pass.
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    const double value = std::strtod(text.c_str(), nullptr);
    // A long enough run of digits overflows strtod to infinity.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

struct PaperFormat {
    const char* name;
    float shortSide;
    float longSide;
};
constexpr PaperFormat kPaperFormats[] = {
    {"A4", 0.21f, 0.297f}, {"A3", 0.297f, 0.42f}, {"A2", 0.42f, 0.594f}, {"A1", 0.594f, 0.841f}};

}  // namespace

// --- sheet coordinates -----------------------------------------------------------------------

FrameRelative relativeFrame(const LayoutRect& sheet, const LayoutRect& r)
{
    // y counts downwards although sheet units grow upwards: with sheet top 8 and bottom 0, a frame
    // top of 6 gives y = 2 / 8 = 0.25.
    const float sw = std::fabs(sheet.right - sheet.left);
    const float sh = std::fabs(sheet.top - sheet.bottom);
    return {ratio(std::fabs(r.right - r.left), sw), ratio(std::fabs(r.top - r.bottom), sh),
            ratio(std::fabs(r.left - sheet.left), sw), ratio(std::fabs(r.top - sheet.top), sh)};
}

LayoutRect rectFromRelative(const LayoutRect& sheet, const FrameRelative& f)
{
    const float sw = sheet.right - sheet.left;
    const float sh = sheet.top - sheet.bottom;
    LayoutRect r;
    // The left and top edges come first because right and bottom are measured from them. On a
    // sheet with top 8 and bottom 0, y = 0.25 gives top = 6, the reverse of relativeFrame.
    r.left = sheet.left + sw * f.x;
    r.top = sheet.top - sh * f.y;
    r.right = r.left + sw * f.width;
    r.bottom = r.top - sh * f.height;
    return r;
}

FrameRelative tableFrame(const LayoutRect& sheet, const LayoutRect& area, float tableTextFactor)
{
    FrameRelative f = relativeFrame(sheet, area);
    const float sw = std::fabs(sheet.right - sheet.left);
    // The factor widens or narrows the table to the left, since x is taken back from the right
    // edge. On a sheet from 0 to 10, an area from 6 to 10 with factor 0.5 gets width 2, so f.width
    // is 0.2 and f.x is 0.8.
    const float width = std::fabs(area.right - area.left) * tableTextFactor;
    f.width = ratio(width, sw);
    f.x = ratio(std::fabs(area.right - width - sheet.left), sw);
    return f;
}

std::string tableTextCaption(float tableTextFactor, float tableTextHeight)
{
    char number[64];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(tableTextFactor * tableTextHeight * 1000.0f));
    return std::string("表格文字高度：\r\n") + number + "(mm)";
}

FrameRelative sheetOverView(const LayoutRect& sheet, float scale, const LayoutRect& view)
{
    if (scale == 0.0f)
        return {};
    // Signs are kept here, unlike in relativeFrame: a sheet starting left of the view gets a
    // negative x, and one wider than the view a width above 1. A sheet from 0 to 10 at scale 10
    // over a view from -1 to 3 gives width 1 / 4 and x 1 / 4.
    const float vw = view.right - view.left;
    const float vh = view.bottom - view.top;
    return {ratio((sheet.right - sheet.left) / scale, vw), ratio((sheet.top - sheet.bottom) / scale, vh),
            ratio(sheet.left / scale - view.left, vw), ratio(sheet.bottom / scale - view.top, vh)};
}

// --- snapping --------------------------------------------------------------------------------

std::optional<PixelPoint> snapFramePosition(size_t active, const std::vector<PixelPoint>& corners)
{
    if (active >= corners.size())
        return std::nullopt;
    // Every comparison uses the unsnapped corner, so one snap cannot pull the frame into reach of
    // the next. From x 100, corners at 104 and then 108 give 104; measured from 104, the second
    // would have won as well. x and y may come from different frames.
    const PixelPoint from = corners[active];
    PixelPoint to = from;
    for (size_t k = 0; k < corners.size(); ++k) {
        if (k == active)
            continue;
        if (std::fabs(from.x - corners[k].x) < kSnapReach)
            to.x = corners[k].x;
        if (std::fabs(from.y - corners[k].y) < kSnapReach)
            to.y = corners[k].y;
    }
    return to;
}

// --- background drawings and paper -----------------------------------------------------------

std::optional<std::string> findBackgroundFile(const std::string& stored, const std::string& projectPath,
                                              const std::string& layoutFilePath)
{
    namespace fs = std::filesystem;
    auto regular = [](const fs::path& p) {
        // The error_code overload makes an unreadable path count as not found instead of throwing.
        std::error_code ec;
        return fs::is_regular_file(p, ec);
    };
    if (stored.empty())
        return std::nullopt;
    if (regular(stored))
        return stored;
    // Drawings named on another machine may carry backslash separators.
    std::string portable = stored;
    // Where only "/" separates folders, filename() would otherwise return a whole text such as
    // "C:\a\b.dwg" rather than "b.dwg".
    std::replace(portable.begin(), portable.end(), '\\', '/');
    const fs::path name = fs::path(portable).filename();
    if (name.empty())
        return std::nullopt;
    for (const std::string& beside : {projectPath, layoutFilePath}) {
        if (beside.empty())
            continue;
        const fs::path candidate = fs::path(beside).parent_path() / name;
        if (regular(candidate))
            return candidate.string();
    }
    return std::nullopt;
}

BackgroundCheck checkBackground(bool emptyBox, float extentX, float extentZ)
{
    if (emptyBox)
        return BackgroundCheck::Unreadable;
    // This must come before the range test: comparisons with NaN are false, so a NaN extent would
    // slip through as Accepted.
    if (!std::isfinite(extentX) || !std::isfinite(extentZ))
        return BackgroundCheck::WrongSize;
    constexpr float kTolerance = 0.0001f;
    // Testing the shorter side alone admits lengthened sheets and either orientation. A short side
    // of 0.20995 still passes, 0.2098 does not.
    const float s = std::min(std::fabs(extentX), std::fabs(extentZ));
    if (s < 0.21f - kTolerance || s > 0.841f + kTolerance)
        return BackgroundCheck::WrongSize;
    return BackgroundCheck::Accepted;
}

std::string backgroundMessage(BackgroundCheck check)
{
    switch (check) {
    case BackgroundCheck::Unreadable:
        return kBackgroundUnreadable;
    case BackgroundCheck::WrongSize:
        return kBackgroundWrongSize;
    case BackgroundCheck::Accepted:
        break;
    }
    return {};
}

std::string paperFormatLabel(const LayoutRect& sheet, float scale)
{
    std::string label = "规格：";
    if (scale == 0.0f || !std::isfinite(scale))
        return label;
    // A sheet of 10.5 by 7.425 at scale 25 is 0.42 by 0.297 on paper and reads A3. Lengthened to
    // 12.5 it is 0.5 long, 0.08 over, and reads "A3+". Sorting the sides makes portrait and
    // landscape read alike.
    const float w = std::fabs(sheet.right - sheet.left) / scale;
    const float h = std::fabs(sheet.top - sheet.bottom) / scale;
    const float shortSide = std::min(w, h);
    const float longSide = std::max(w, h);
    for (const PaperFormat& format : kPaperFormats) {
        if (std::fabs(format.shortSide - shortSide) < 0.01f) {
            label += format.name;
            if (std::fabs(longSide - format.longSide) > 0.05f)
                label += "+";
            break;
        }
    }
    return label;
}

float newLayoutScale(int kind)
{
    switch (kind) {
    case 0:
        return 25.0f;
    case 2:
        return 30.0f;
    case 1:
    case 3:
    case 4:
        return 40.0f;
    default:
        return 1.0f;
    }
}

bool newLayoutAxonometricOne(int kind) { return kind == 2 || kind == 4; }

// --- layout list -----------------------------------------------------------------------------

CurrentAfterDelete currentAfterDelete(int removed, int current, int remaining)
{
    if (remaining <= 0)
        return {-1, false};
    // The next layout slides into the freed index, except at the end: deleting index 4 of five
    // leaves four, so index 3 is selected.
    if (removed == current)
        return {std::min(removed, remaining - 1), true};
    // The same layout stays current under a lower index, so nothing is reloaded.
    if (removed < current)
        return {current - 1, false};
    return {current, false};
}

int currentAfterUndo(int current, int size)
{
    if (current < 0 || size <= 0)
        return current;
    return std::min(current, size - 1);
}

bool renameAccepted(const std::vector<std::shared_ptr<LayoutSet_Base>>& sets, size_t index, const std::string& newName)
{
    if (index >= sets.size() || newName.empty())
        return false;
    // The unsigned char parameter matters: std::tolower is undefined for negative char values,
    // which bytes of non-ASCII names can be.
    auto folded = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string wanted = folded(newName);
    // Skipping the set's own index lets a rename change letter case alone. Null entries never
    // clash.
    for (size_t i = 0; i < sets.size(); ++i)
        if (i != index && sets[i] && folded(sets[i]->name) == wanted)
            return false;
    return true;
}

// --- boxes -----------------------------------------------------------------------------------

std::optional<float> viewScaleFromText(const std::string& text)
{
    const std::optional<double> value = plainNumber(text);
    // The upper bound is checked while the value is still a double, because converting one beyond
    // float's range is undefined.
    if (!value || *value > std::numeric_limits<float>::max())
        return std::nullopt;
    return std::max(static_cast<float>(*value), 0.1f);
}

// plainNumber reads "2." as 2, so rewriting the box from its value would swallow the point just
// typed.
bool keepsTypedFraction(const std::string& text) { return !text.empty() && text.back() == '.'; }

std::optional<float> drawingScaleFromText(const std::string& text)
{
    const std::optional<double> value = plainNumber(text);
    // Zero is refused rather than raised to a minimum as in viewScaleFromText; the sheet functions
    // above divide by the scale.
    if (!value || *value <= 0.0 || *value > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*value);
}

bool contentsRowCountValid(int32_t count) { return count >= 1 && count <= 100000; }

std::optional<int32_t> contentsRowCountFromText(const std::string& text)
{
    // Nine digits at most, 999999999, fit both int32_t and a 32-bit long, so strtol cannot
    // overflow. Leading zeros count towards the limit.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    const auto count = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    if (!contentsRowCountValid(count))
        return std::nullopt;
    return count;
}

// --- layout project files --------------------------------------------------------------------

std::string layoutProjectPath(const std::string& chosen)
{
    // The search is case-sensitive: "a.LAYOUT" becomes "a.LAYOUT.layout", while "a.layout.bak"
    // stays as it is.
    if (chosen.find(".layout") != std::string::npos)
        return chosen;
    return chosen + ".layout";
}

// --- write-back of a moved view frame --------------------------------------------------------

TextAreaSet* textArea(LayoutSet_Base& set, int textFrame)
{
    // The pointer refers into the set, so it is valid only as long as the set lives, and writing
    // through it changes the layout directly.
    switch (textFrame) {
    case 0:
        return &set.titleArea;
    case 1:
        return &set.scaleArea;
    case 2:
        return &set.numberArea;
    case 3:
        return &set.mouldNumberArea;
    default:
        return nullptr;
    }
}

int textAreaUndoCode(int textFrame)
{
    // The order must match the cases of textArea, or undo would record a different text area from
    // the one changed.
    constexpr int codes[] = {1006, 1008, 1010, 1011};
    return textFrame >= 0 && textFrame < 4 ? codes[textFrame] : 0;
}

namespace {

// Every edge of r moved by the change of the same edge from `before` to `after`.
void shiftRect(LayoutRect& r, const LayoutRect& before, const LayoutRect& after)
{
    // Edges move separately, so a resize carries over too: if only the right edge moved by 2, r
    // becomes 2 wider.
    r.left += after.left - before.left;
    r.top += after.top - before.top;
    r.right += after.right - before.right;
    r.bottom += after.bottom - before.bottom;
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

void applyViewFrame(LayoutSet_Base& set, const DrawAreaSet& area, int view, const ViewLinks& links, UndoBase*& group)
{
    if (view < 0 || static_cast<size_t>(view) >= set.drawAreas.size())
        return;
    const bool table = contains(links.tableViews, view);
    std::vector<const ViewLinkGroup*> holding;
    std::vector<int> codes{view};
    if (!table)
        for (const ViewLinkGroup& link : links.groups)
            if (contains(link.views, view)) {
                // These pointers refer into links.groups, which stays unchanged during the call.
                holding.push_back(&link);
                codes.insert(codes.end(), link.views.begin(), link.views.end());
            }
    if (table)
        codes.push_back(1002);
    // Recording has to precede every setDrawArea below, so that the undo record can hold the areas
    // as they were.
    set.recordUndoCodes(group, codes);

    if (table) {
        DrawAreaSet stored = set.getDrawArea(view);
        const float storedWidth = std::fabs(stored.rect.right - stored.rect.left);
        const float newWidth = std::fabs(area.rect.right - area.rect.left);
        const float storedHeight = stored.rect.top - stored.rect.bottom;
        float width = storedWidth;
        // The factor is replaced, not multiplied, because the stored width stays the unscaled
        // base. With a stored width of 4 and a frame dragged to 6, the factor becomes 1.5 and the
        // area stays 4 wide; tableFrame then shows it 6 wide again.
        if (storedWidth > 0.0f)
            set.tableTextFactor = newWidth / storedWidth;
        else
            width = newWidth;
        stored.rect.right = area.rect.right;
        stored.rect.left = area.rect.right - width;
        stored.rect.top = area.rect.top;
        stored.rect.bottom = area.rect.top - storedHeight;
        set.setDrawArea(stored, view);
        return;
    }

    // The old rectangle is copied before the overwrite because the linked text areas below shift
    // by the difference.
    const LayoutRect old = set.getDrawArea(view).rect;
    set.setDrawArea(area, view);
    const float newWidth = std::fabs(area.rect.right - area.rect.left);
    const float newHeight = std::fabs(area.rect.top - area.rect.bottom);
    // The callbacks receive the set but not the new area, so they run after it has been stored.
    for (const ViewLinkGroup* link : holding)
        if (link->resize)
            link->resize(set, newWidth, newHeight);
    if (contains(links.selfViews, view)) {
        // The area is read again because a group's resize may have changed it; writing back the
        // caller's copy would lose that.
        DrawAreaSet self = set.getDrawArea(view);
        setLengthRule(self, newWidth);
        setWidthRule(self, newHeight);
        set.setDrawArea(self, view);
    }
    for (const ViewTextLink& link : links.viewMovesText) {
        if (link.view != view)
            continue;
        if (TextAreaSet* text = textArea(set, link.textFrame)) {
            // The codes recorded at the start cover views only, so each linked text area is
            // recorded here, just before it moves.
            set.recordUndo(group, textAreaUndoCode(link.textFrame));
            shiftRect(text->rect, old, area.rect);
        }
    }
}

void applyTextFrame(LayoutSet_Base& set, const LayoutRect& before, const LayoutRect& after, int textFrame,
                    const ViewLinks& links, UndoBase*& group)
{
    for (const ViewTextLink& link : links.textMovesView) {
        if (link.textFrame != textFrame)
            continue;
        set.recordUndo(group, link.view);
        if (link.view < 0 || static_cast<size_t>(link.view) >= set.drawAreas.size())
            continue;
        // A view's rectangle is changed through a copy and stored back, unlike a text area, which
        // is edited in place.
        DrawAreaSet moved = set.getDrawArea(link.view);
        shiftRect(moved.rect, before, after);
        set.setDrawArea(moved, link.view);
    }
}

ReleasedFrame releasedFrame(const std::vector<bool>& viewMoved, const std::vector<bool>& textMoved)
{
    // Only the first flagged frame is returned, so other flags set in the same release have no
    // effect on the result.
    for (size_t i = 0; i < viewMoved.size(); ++i)
        if (viewMoved[i])
            return {ReleasedFrame::Kind::View, static_cast<int>(i)};
    for (size_t i = 0; i < textMoved.size(); ++i)
        if (textMoved[i])
            return {ReleasedFrame::Kind::Text, static_cast<int>(i)};
    return {};
}

void releaseTextFrame(LayoutSet_Base& set, int textFrame, const LayoutRect& rect, const ViewLinks& links,
                      UndoBase*& group)
{
    TextAreaSet* text = textArea(set, textFrame);
    if (!text)
        return;
    set.recordUndo(group, textAreaUndoCode(textFrame));
    // applyTextFrame needs the rectangle from before the move, which the next assignment
    // overwrites.
    const LayoutRect old = text->rect;
    text->rect = rect;
    if (set.getKind() != 0)
        applyTextFrame(set, old, rect, textFrame, links, group);
}

// --- slab panel sizes ------------------------------------------------------------------------

std::string panelSizeRangeText(const std::vector<std::pair<float, float>>& extents)
{
    // Without this return, front() below would be called on an empty vector, which is undefined.
    if (extents.empty())
        return "Max：0 X 0，Min：- X -";
    float maxX = 0.0f, maxZ = 0.0f;
    float minX = extents.front().first, minZ = extents.front().second;
    for (const auto& [x, z] : extents) {
        // Extents of (3, 1.2) and (2, 2.4) give a maximum of 3000 X 2400 and a minimum of 2000 X
        // 1200, sizes that neither panel has.
        maxX = std::max(maxX, x);
        maxZ = std::max(maxZ, z);
        minX = std::min(minX, x);
        minZ = std::min(minZ, z);
    }
    return "Max：" + std::to_string(roundedMillimetres(maxX)) + " X " + std::to_string(roundedMillimetres(maxZ)) +
           "，Min：" + std::to_string(roundedMillimetres(minX)) + " X " + std::to_string(roundedMillimetres(minZ));
}

std::string largestPanelText(const DrawAreaSet& area, float tableTextHeight)
{
    const LayoutRect& r = area.rect;
    const LayoutRect& m = area.margins;
    const float t = tableTextHeight;
    // Margins are counts of text heights, so they are scaled before being taken off: from 0 to 4
    // with margins of 10 and a text height of 0.02, the inner box runs from 0.2 to 3.8, or 3600
    // mm.
    const float w = std::fabs((r.left + m.left * t) - (r.right - m.right * t));
    const float h = std::fabs((r.top - m.top * t) - (r.bottom + m.bottom * t));
    return "本布局适合的最大板尺寸为：\r\n" + std::to_string(roundedMillimetres(w)) + " X " +
           std::to_string(roundedMillimetres(h)) + "（包含钢筋）";
}

// --- undo busy mark --------------------------------------------------------------------------

void UndoBusyMark::set()
{
    if (UndoStack* stack = UndoStack::getSingletonPtr()) {
        // The mark is a flag, not a counter, so one clear() ends any number of set() calls.
        // Without a stack held_ stays as it was.
        stack->busy = true;
        held_ = true;
    }
}

void UndoBusyMark::clear()
{
    // This makes repeated calls harmless, including the one from the destructor, and leaves alone
    // a busy mark that this object did not set.
    if (!held_)
        return;
    held_ = false;
    if (UndoStack* stack = UndoStack::getSingletonPtr())
        stack->busy = false;
}

}  // namespace zel::layoutsheet
