// The in-scene labels of recognised beams and columns: the names of their settings, the beam's
// notation, colours that show a missing or unfitting setting, and picking another setting on the
// name label.
#include "recognition/SearchResult.h"

#include <algorithm>
#include <cmath>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "model/UndoRecords.h"
#include "recognition/BeamNotationSearch.h"
#include "render/TextElement.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/TextMarkup.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/Math.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

// A quarter turn back about X takes local +Y to world -Z and local +Z to world +Y, so a label
// turned by it lies in the plan and faces up.
const VORN::Quaternion kFlatLabel(VORN::Radian(-VORN::Math::HALF_PI), VORN::Vector3::UNIT_X);
const VORN::ColourValue kLabelFrame(0.5294f, 0.2314f, 0.0314f, 1.0f);
const VORN::ColourValue kLabelText(0.0078f, 0.149f, 0.9294f, 1.0f);

// Text height 0.1, frame and spacing of every result label, lying flat in the world.
void styleResultLabel(TextElement& label, const VORN::ColourValue& textColour, int32_t h, int32_t v, int32_t line)
{
    if (label.fontSize != 0.1f)
        label.setFontSize(0.1f);
    label.setSize(5.0f, 0.1f);
    label.setSpaceMode(1);
    label.setHAlign(h);
    label.setVAlign(v);
    label.setLineAlign(line);
    label.setFramed(true);
    label.setShowBackground(true);
    label.setTextColour(textColour);
    label.setFrameColour(kLabelFrame);
    label.setFrameWidth(0.002f);
    label.setContentMargin(0.01f);
    if (!label.visible)
        label.setVisible(true);
}

void writeLabelText(TextElement& label, const std::string& text)
{
    // The comparison is with the raw markup the label holds, so callers pass names through
    // nameMarkup first. An equal text skips the setter, which lets a refresh repeat without
    // touching unchanged labels.
    if (label.text.asUTF8() != text)
        label.setTextUtf8(text.c_str());
}

void writeLabelBackground(TextElement& label, const VORN::ColourValue& colour)
{
    if (!(label.backgroundColour == colour))
        label.setBackgroundColour(colour);
}

void movePlanLabel(TextElement& label, const VORN::Vector3& at, const VORN::Quaternion& orientation)
{
    // The position has a tolerance of 0.001 so that rounding in the outline does not count as a
    // move, while the orientation has to match exactly.
    if (!label.position.positionEquals(at, 0.001f))
        label.setPosition(at);
    if (!(label.orientation == orientation))
        label.setOrientation(orientation);
}

// Box of the points of the outline's first line turned by q: minX, minZ, maxX, maxZ.
std::array<float, 4> turnedOutlineBox(const MultiLine& shape, const VORN::Quaternion& q)
{
    // An outline without points gives a box of zeros, which places the label next to the world
    // origin instead of failing.
    std::array<float, 4> box{0, 0, 0, 0};
    if (shape.lines.empty() || shape.lines.front().vertices.empty())
        return box;
    // The first point seeds the box. Growing it from the zeros above would pull the origin into
    // the box of every outline that lies away from it.
    bool first = true;
    for (const SingleLine::Vertex& v : shape.lines.front().vertices) {
        const VORN::Vector3 p = q * VORN::Vector3(v.x, v.y, v.z);
        if (first) {
            box = {p.x, p.z, p.x, p.z};
            first = false;
            continue;
        }
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.z);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.z);
    }
    return box;
}

std::string foldedAscii(std::string text)
{
    // Only the bytes of A to Z change. The bytes of multi-byte UTF-8 characters lie outside that
    // range, so Chinese names pass through intact.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// A setting name as label markup that shows it as it is.
std::string nameMarkup(const std::string& name)
{
    return VORN::UTFString(escapeMarkup(VORN::UTFString(name.c_str()).asWStr())).asUTF8();
}

std::string shownLabelText(const TextElement& label)
{
    // Undoes nameMarkup: the escapes are removed again, so the text can be compared with setting
    // names.
    return VORN::UTFString(plainOfMarkup(label.text.asWStr())).asUTF8();
}

// The option list of a name label while typing: the setting names of the library kind that
// contain the filter.
void offerSettingNames(TextElement& label, bool startEditing, int kind)
{
    // A text change on a label nobody is editing must not open an option list.
    if (!label.editing)
        return;
    // The caret counts shown characters; names are compared with what the label shows, not
    // with its markup (a typed "[" is kept escaped).
    const std::string whole = shownLabelText(label);
    // Stays empty when editing starts, so the current name does not narrow the list.
    std::string filter;
    if (!startEditing) {
        // With "KL12" in the label and the bare caret after the second character the filter is
        // "KL". With a selection, or the caret at the start, the whole text filters.
        if (label.selStart == label.selEnd && label.selStart != 0)
            filter = VORN::UTFString(plainOfMarkup(label.text.asWStr(), label.selStart)).asUTF8();
        else
            filter = whole;
    }
    std::vector<std::string> names = getPropertyLibrary(kind).findNamesContaining(filter);
    std::sort(names.begin(), names.end(), naturalNameLess);
    // A single remaining name is compared with the whole text, not with the filter, and without
    // regard to ASCII case: "kl1" typed in full closes the list when only "KL1" is left, while
    // "kl" keeps it open. No match at all closes it too.
    if (names.size() > 1 || (names.size() == 1 && foldedAscii(names.front()) != foldedAscii(whole))) {
        label.showOptionList(names);
        return;
    }
    if (label.optionList)
        label.closeOptionList(false);
}

// Editing the name label: typing offers names, a committed text picks a setting.
template <class Typed, class Picked>
void bindNameLabel(TextElement& label, Typed typed, Picked picked)
{
    // The label must already be in a batch when it is bound; otherwise no handler is registered
    // and typing on it offers nothing.
    const std::shared_ptr<TextBatch> batch = label.batch.lock();
    if (!batch)
        return;
    TextElement* raw = &label;
    // Handlers from an earlier binding go first, so that binding the same label again does not run
    // each of them twice. The new ones hold the label by its bare address, with that address as
    // their sponsor, and so must not outlast it.
    batch->removeSponsor(raw);
    batch->addHandler(raw, kEventEditStarted, makeEvent(kEventEditStarted, [raw, typed]() { typed(*raw, true); }));
    batch->addHandler(raw, kEventTextChanged, makeEvent(kEventTextChanged, [raw, typed]() { typed(*raw, false); }));
    // The picked name is handed on as shown text, because the settings are looked up by plain name
    // and not by markup.
    batch->addHandler(raw, kEventEditCommitted,
                      makeEvent(kEventEditCommitted, [raw, picked]() { picked(shownLabelText(*raw)); }));
}

using NameGetter = const std::string& (SearchResult::*)() const;
using NameSetter = void (SearchResult::*)(const std::string&);

// A picked name other than the current one that names an existing setting becomes the result's,
// recorded for undo; a name without a setting puts the current one back on the label.
void takePickedName(SearchResult& result, const std::string& picked, bool exists, NameGetter get, NameSetter set)
{
    if (picked == (result.*get)())
        return;
    // This also catches the label's own placeholders: committing "无设置" unchanged finds no setting
    // of that name, and the dirty flag has the label rewritten from the stored name at the next
    // refresh.
    if (!exists) {
        result.labelsDirty = true;
        return;
    }
    // The undo record holds the result strongly, so it can still be applied after the lists have
    // dropped the result. It is made before the setter runs, while the getter still returns the
    // old name. The result must already be owned by a shared_ptr here.
    const std::shared_ptr<SearchResult> self = result.shared_from_this();
    pushIfAsked(ModifyUndo2<std::string>::make([self, get] { return ((*self).*get)(); },
                                               [self, set](const std::string& v) { ((*self).*set)(v); }, {}),
                true);
    (result.*set)(picked);
    result.labelsDirty = true;
}

bool matchesDirection(const VORN::Vector3& axis, const VORN::Vector2& d)
{
    // The cross product in plan, with d.y standing for z. For unit vectors it is the sine of the
    // angle between them, so directions within about 5.7 degrees match, and opposite ones match as
    // well.
    return std::fabs(axis.z * d.x - axis.x * d.y) < 0.1f;
}

}  // namespace

VORN::ColourValue SearchResult::beamLabelBackground(int index)
{
    switch (index) {
    case 1: return VORN::ColourValue(0.6f, 0.6f, 0.6f, 0.6f);
    case 2: return VORN::ColourValue(0.8f, 0.0f, 0.0f, 0.6f);
    case 3: return VORN::ColourValue(1.0f, 0.6f, 0.0f, 0.6f);
    case 4: return VORN::ColourValue(0.8f, 0.6f, 0.4f, 0.6f);
    default: return VORN::ColourValue(0.4f, 0.4f, 0.4f, 0.6f);
    }
}

VORN::ColourValue SearchResult::columnLabelBackground(int index)
{
    switch (index) {
    case 1: return VORN::ColourValue(0.6f, 0.6f, 0.6f, 0.5f);
    case 2: return VORN::ColourValue(0.8f, 0.0f, 0.0f, 0.5f);
    default: return VORN::ColourValue(0.4f, 0.6f, 0.4f, 0.5f);
    }
}

void SearchResult::createBeamLabels(const std::shared_ptr<TextElement>& first, const std::shared_ptr<TextElement>& second)
{
    if (!first || !second)
        return;
    beamNameLabel = first;
    beamTextLabel = second;

    const outlineAxisResult axis = outlineAxis();
    VORN::Vector3 direction(axis.start.x - axis.end.x, 0.0f, axis.start.z - axis.end.z);
    // An outline whose two axis ends coincide has no direction; world X stands in, so that the
    // rotation below stays defined.
    if (direction.normalise() < 1e-9f)
        direction = VORN::Vector3::UNIT_X;
    // The axis may be stored either way round, so one of the two senses is chosen: (-1, 0, 0)
    // becomes (1, 0, 0) and (0, 0, 1) becomes (0, 0, -1). Labels of parallel beams then read the
    // same way.
    if (direction.x - direction.z < 0.0f)
        direction = -direction;
    // Turns the beam about the vertical onto world X, where its box is aligned with the axes;
    // `back` returns positions found there to the world.
    const VORN::Quaternion turn = direction.getRotationTo(VORN::Vector3::UNIT_X, VORN::Vector3::UNIT_Y);
    const VORN::Quaternion back = turn.Inverse();
    const std::array<float, 4> box = turnedOutlineBox(outlineShape(), turn);
    // In the turned frame the name sits 0.05 before the far end, midway across the beam and 0.001
    // above the plan. For a beam from x 0 to 6 and z 0 to 0.2 that is (5.95, 0.001, 0.1), with the
    // notation at z 0.124.
    const VORN::Vector3 nameAt = back * VORN::Vector3(box[2] - 0.05f, 0.001f, (box[1] + box[3]) * 0.5f);
    const VORN::Vector3 textAt = nameAt + back * VORN::Vector3(0.0f, 0.0f, 0.024f);
    // The label is laid flat first and then turned along the beam. Its local X axis therefore
    // follows the beam, which updateBeamLabels relies on to find the beam's direction.
    const VORN::Quaternion orientation = back * kFlatLabel;

    styleResultLabel(*first, kLabelText, 2, 2, 2);
    styleResultLabel(*second, VORN::ColourValue::White, 2, 0, 2);
    movePlanLabel(*first, nameAt, orientation);
    movePlanLabel(*second, textAt, orientation);

    // The handler holds the result weakly: the label does not keep it alive, and a pick after its
    // end does nothing. The pointer is empty if no shared_ptr owns the result yet.
    const std::weak_ptr<SearchResult> weak = weak_from_this();
    bindNameLabel(
        *first, [](TextElement& label, bool start) { onBeamSettingTyped(label, start); },
        [weak](const std::string& picked) {
            if (const auto self = weak.lock())
                self->onBeamSettingPicked(picked);
        });
    labelsDirty = true;
}

void SearchResult::updateBeamLabels()
{
    if (!beamNameLabel || !beamTextLabel || !ownerFloor)
        return;
    TextElement& name = *beamNameLabel;
    TextElement& text = *beamTextLabel;

    bool shown = true;
    if (const BeamNotationSearch* notation = notationOfFloor ? notationOfFloor(ownerFloor) : nullptr) {
        // The direction is read back from the label's orientation set in createBeamLabels, so the
        // outline's axis is not worked out again for it.
        const VORN::Vector3 axis = name.orientation * VORN::Vector3::UNIT_X;
        const auto matchesAny = [&](const std::vector<VORN::Vector2>& list) {
            return std::any_of(list.begin(), list.end(), [&](const VORN::Vector2& d) { return matchesDirection(axis, d); });
        };
        const bool matchX = matchesAny(notation->savedDirectionsX);
        const bool matchY = matchesAny(notation->savedDirectionsY);
        const bool x = notation->showsX(), y = notation->showsY();
        // A beam that matches directions of one list only follows that list's switch. One that
        // matches both or neither, such as a skew beam, shows as soon as either switch is on.
        if (matchX && !matchY)
            shown = x;
        else if (matchY && !matchX)
            shown = y;
        else
            shown = x || y;
    }
    // Hiding the result overrides the notation switches.
    shown = shown && !hidden;
    if (name.visible != shown)
        name.setVisible(shown);
    if (text.visible != shown)
        text.setVisible(shown);

    writeLabelText(name, beamSettingName.empty() ? std::string("无设置") : nameMarkup(beamSettingName));
    const std::shared_ptr<Beam2D_Data> setting = beamSettingName.empty() ? nullptr : getBeam2DData(beamSettingName);
    // Everything below reads the setting, so a missing one ends here with the name marked as
    // missing and the notation in the neutral colour.
    if (!setting) {
        writeLabelBackground(name, beamLabelBackground(2));
        writeLabelBackground(text, beamLabelBackground(1));
        return;
    }
    writeLabelText(text, sceneGradeSymbols(setting->annotationText(true, true)));
    // Finding the prefix at position 0 means the name begins with it, so "UNDefind3" is coloured
    // like a missing setting although its record exists.
    writeLabelBackground(name, beamLabelBackground(beamSettingName.rfind("UNDefind", 0) == 0 ? 2 : 0));
    int textIndex = 4;
    if (setting->width > 0.0f) {
        // Widths may differ by 0.0006: an outline of 0.2004 fits a setting of 0.2, one of 0.21
        // does not. Inconsistent notation shows only once the width fits, since a wrong width
        // takes precedence.
        if (std::fabs(outlineAxis().width - setting->width) <= 0.0006f)
            textIndex = notationConsistent ? 1 : 3;
        else
            textIndex = 2;
    }
    writeLabelBackground(text, beamLabelBackground(textIndex));
}

void SearchResult::createColumnLabel(const std::shared_ptr<TextElement>& label)
{
    if (!label)
        return;
    columnLabel = label;
    // Unlike a beam, a column is not turned: its box is taken along the world axes.
    const std::array<float, 4> box = turnedOutlineBox(outlineShape(), VORN::Quaternion::IDENTITY);
    styleResultLabel(*label, kLabelText, 2, 0, 1);
    // A provisional red that stays until updateColumnLabel writes the colour of the column's
    // state.
    writeLabelBackground(*label, VORN::ColourValue(1.0f, 0.0f, 0.0f, 0.5f));
    // The label goes 0.05 inside the corner at largest x and smallest z: for a column from 0 to
    // 0.4 both ways that is (0.35, 0.001, 0.05).
    movePlanLabel(*label, VORN::Vector3(box[2] - 0.05f, 0.001f, box[1] + 0.05f), kFlatLabel);

    const std::weak_ptr<SearchResult> weak = weak_from_this();
    bindNameLabel(
        *label, [](TextElement& l, bool start) { onColumnSettingTyped(l, start); },
        [weak](const std::string& picked) {
            if (const auto self = weak.lock())
                self->onColumnSettingPicked(picked);
        });
    labelsDirty = true;
}

void SearchResult::updateColumnLabel()
{
    if (!columnLabel || !ownerFloor)
        return;
    TextElement& label = *columnLabel;
    std::string text = "非预制";
    int index = 1;
    // Both flags must be set for the column to count as prefabricated. Otherwise its setting name
    // is not shown, though it stays stored.
    if (prefab && prefabEnabled) {
        text = "未命名";
        index = 0;
        if (!columnSettingName.empty()) {
            text = nameMarkup(columnSettingName);
            if (!getColumn2DData(columnSettingName)) {
                // Added after the name has been escaped. Committing the label with this second
                // line still on it names no setting, so takePickedName has the stored name
                // restored.
                text += "\n(无详图)";
                index = 2;
            }
        }
    }
    // Compared here instead of through writeLabelText, because a changed text must also mark the
    // label dirty.
    if (label.text.asUTF8() != text) {
        label.setTextUtf8(text.c_str());
        label.markDirty(false);
    }
    writeLabelBackground(label, columnLabelBackground(index));
}

void SearchResult::onBeamSettingTyped(TextElement& label, bool startEditing)
{
    offerSettingNames(label, startEditing, kPropertyBeamSection);
}

void SearchResult::onColumnSettingTyped(TextElement& label, bool startEditing)
{
    offerSettingNames(label, startEditing, kPropertyColumnSection);
}

void SearchResult::onBeamSettingPicked(const std::string& picked)
{
    // The getter and setter must belong to the same name field, since the undo record reads the
    // old name through one and restores it through the other.
    takePickedName(*this, picked, getBeam2DData(picked) != nullptr, &SearchResult::getBeamSettingName,
                   &SearchResult::setBeamSettingName);
}

void SearchResult::onColumnSettingPicked(const std::string& picked)
{
    takePickedName(*this, picked, getColumn2DData(picked) != nullptr, &SearchResult::getColumnSettingName,
                   &SearchResult::setColumnSettingName);
}

}  // namespace zel
