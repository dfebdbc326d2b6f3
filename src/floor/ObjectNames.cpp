/*
 * Builds the names that labels show and turns a typed label back into changes of the object and
 * its floor. Three text forms are in play: the plain name, the form with "[]" between prefix, name
 * and suffix, and the edit form with "*" in their place. When editing starts the label switches to
 * the edit form; the commit is split, applied through the setters and recorded for undo. Prefix
 * and suffix belong to the floor, so one edit can make the labels of many objects stale. Setters
 * mark labelDirty instead of redrawing, and the commit handlers do nothing while labelRebuilding
 * is set.
 */
#include "floor/ObjectNames.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/RingRebarProperty.h"
#include "floor/NameLabelElements.h"
#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/UndoRecords.h"
#include "render/TextElement.h"
#include "render/overlay/OverlayEvents.h"

namespace zel {

namespace {

constexpr const char* kSeparator = "[]";

// The search resumes behind the inserted text, so a replacement is not scanned again. from must
// not be empty, as an empty string is found at every position and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Start of the last run of digits, or npos when there is no digit.
size_t lastDigitRun(const std::string& text)
{
    // Works backwards: the first loop drops the tail behind the last digit, the second walks to
    // the start of that run. "A12B34C" gives 4.
    size_t end = text.size();
    while (end > 0 && !isDigit(text[end - 1]))
        --end;
    if (end == 0)
        return std::string::npos;
    size_t start = end;
    while (start > 0 && isDigit(text[start - 1]))
        --start;
    return start;
}

FloorLayer* floorOf(BaseObject& object)
{
    BaseObject* f = object.findFloorLayer();
    // The type flag is checked before the cast, so callers get a real floor layer or null.
    return f && f->getTypeFlag() == FloorLayer::kTypeFlag ? static_cast<FloorLayer*>(f) : nullptr;
}

// The objects of the floor whose labels show the floor's affixes for objects of that kind:
// every panel of every slab region, every beam, every plain wall, every flight of every stair.
std::vector<BaseObject*> objectsShowingAffixes(const FloorLayer& floor, uint32_t typeFlag)
{
    constexpr uint32_t kPanel = 0x100000, kSlabRegion = 0x80000, kBeam = 0x200, kPlainWall = 0x4000,
                       kStairPart = 0x400;
    std::vector<BaseObject*> out;
    if (typeFlag == kStairPart)
        return floor.collectStairFlights();
    // Other kinds have no list here and give an empty result.
    if (typeFlag != kPanel && typeFlag != kBeam && typeFlag != kPlainWall)
        return out;
    for (const auto& child : floor.getChildren()) {
        if (!child)
            continue;
        // Panels sit one level deeper than the other kinds, as children of a slab region, hence
        // the inner loop.
        if (typeFlag == kPanel && child->getTypeFlag() == kSlabRegion) {
            for (const auto& panel : child->getChildren())
                if (panel && panel->getTypeFlag() == kPanel)
                    out.push_back(panel.get());
        } else if (child->getTypeFlag() == typeFlag) {
            out.push_back(child.get());
        }
    }
    return out;
}

}  // namespace

void setObjectName(BaseObject& object, const std::string& text)
{
    // Text of blanks only becomes an empty name, which makes objectName fall back to the number.
    const size_t first = text.find_first_not_of(" \t");
    const std::string trimmed =
        first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // An unchanged name returns before labelDirty is set, so callers that need a new label anyway
    // must set the flag themselves.
    if (trimmed == object.name)
        return;
    object.name = trimmed;
    object.labelDirty = 1;
}

std::string objectName(const BaseObject& object)
{
    return object.name.empty() ? std::to_string(object.number) : object.name;
}

int64_t objectNumber(const BaseObject& object)
{
    if (object.name.empty())
        return object.number;
    if (object.name.find_first_not_of("1234567890") != std::string::npos)
        return -2;
    int64_t value = 0;
    for (char c : object.name) {
        // Checked before multiplying: up to this bound value * 10 + 9 still fits into int64_t.
        // Longer digit strings give -2 like any other unusable name.
        if (value > (INT64_MAX - 9) / 10)
            return -2;
        value = value * 10 + (c - '0');
    }
    // Leading zeros are dropped, so "007" gives 7, while "0" gives -2.
    return value > 0 ? value : -2;
}

void setMouldName(BaseObject& object, const std::string& text)
{
    // The text is compared and stored as typed; blanks are not trimmed here, unlike in
    // setObjectName.
    if (text == object.mouldName)
        return;
    object.mouldName = text;
    object.labelDirty = 1;
}

std::string makeQualifiedName(BaseObject& object, bool withSeparators)
{
    // An object without a floor layer gets an empty string, even when it has a name of its own.
    FloorLayer* f = floorOf(object);
    if (!f)
        return {};
    std::string out;
    makeQualifiedNameOnFloor(*f, object, withSeparators, out);
    return out;
}

// With prefix "B", number 12 and suffix "x" the result is "B[]12[]x", or "B12x" without
// separators. The separator behind the prefix is written even for an empty prefix, the one before
// the suffix only when there is a suffix. A verbatim name takes no affixes and gets just the
// leading separator. out is cleared first, so it must not be the object's own name.
void makeQualifiedNameOnFloor(const FloorLayer& floor, const BaseObject& object, bool withSeparators,
                              std::string& out)
{
    out.clear();
    if (object.verbatimName) {
        if (withSeparators)
            out += kSeparator;
        if (object.name.empty())
            out += std::to_string(object.number);
        else
            out += object.name;
        return;
    }
    // The affixes in place and the text reserved once: no temporary strings per name.
    const FloorLayer::NumberAffixes affixes = floor.numberAffixesRef(object);
    // name may refer to this string, so it has to live until the end of the function.
    const std::string number = object.name.empty() ? std::to_string(object.number) : std::string();
    const std::string& name = object.name.empty() ? number : object.name;
    const std::string_view separator(kSeparator);
    out.reserve(affixes.prefix.size() + name.size() + affixes.suffix.size() +
                (withSeparators ? 2 * separator.size() : 0));
    out += affixes.prefix;
    if (withSeparators)
        out += separator;
    out += name;
    if (withSeparators && !affixes.suffix.empty())
        out += separator;
    out += affixes.suffix;
}

std::string toLabelEditForm(const std::string& text)
{
    std::string out = text;
    // Text without separators gets one before its last run of digits, so "YB12" becomes "YB*12".
    // Text without digits stays as it is.
    if (out.find(kSeparator) == std::string::npos) {
        const size_t run = lastDigitRun(out);
        if (run != std::string::npos)
            out.insert(run, kSeparator);
    }
    replaceAll(out, kSeparator, "*");
    return out;
}

std::string fromLabelEditForm(const std::string& text)
{
    std::string out = text;
    replaceAll(out, "*", kSeparator);
    return out;
}

// "B*12*x" gives "B", "12" and "x"; with a single star the suffix is empty, and stars after the
// second stay in the suffix. Without a star the last run of digits marks the name, and text with
// neither star nor digit leaves all three parts empty.
LabelEdit splitLabelEdit(const std::string& t)
{
    LabelEdit e;
    const size_t p = t.find('*');
    if (p != std::string::npos) {
        e.prefix = t.substr(0, p);
        const size_t q = t.find('*', p + 1);
        if (q != std::string::npos) {
            e.name = t.substr(p + 1, q - p - 1);
            e.suffix = t.substr(q + 1);
        } else {
            e.name = t.substr(p + 1);
        }
        return e;
    }
    const size_t run = lastDigitRun(t);
    if (run == std::string::npos)
        return e;
    e.prefix = t.substr(0, run);
    // The name runs to the end of the digits plus the first character behind them.
    size_t end = run;
    while (end < t.size() && isDigit(t[end]))
        ++end;
    if (end < t.size())
        ++end;
    e.name = t.substr(run, end - run);
    return e;
}

// The order of the tests matters: a leading "**" must be recognised before the split, which would
// read it as an empty prefix and name. For prefix "A" and number 12, typing "B*7*x" sets the
// floor's prefix to "B", the name to "7" and the suffix to "x", and returns "B[]7[]x".
std::string applyNameLabelEdit(BaseObject& object, const std::string& t)
{
    if (object.labelRebuilding)
        return t;
    if (t.rfind("**", 0) == 0) {
        setObjectName(object, t.substr(2));
        object.verbatimName = 1;
        // Set here because setObjectName skips the flag when the name is the same, although the
        // verbatim switch may have changed.
        object.labelDirty = 1;
        return t;
    }
    if (object.verbatimName) {
        std::string label;
        if (!t.empty()) {
            // Typed stars become separators and are then removed, so a verbatim name is stored
            // without them.
            std::string n = fromLabelEditForm(t);
            replaceAll(n, kSeparator, "");
            setObjectName(object, n);
            label = n;
        } else {
            label = std::string(kSeparator) + object.name;
        }
        object.labelDirty = 1;
        return label;
    }
    // Text that still holds "[]" is not in the edit form and is left alone.
    if (t.find(kSeparator) != std::string::npos)
        return t;
    FloorLayer* f = floorOf(object);
    if (!f)
        return t;
    const std::string p0 = f->getNumberPrefix(object), s0 = f->getNumberSuffix(object), n0 = objectName(object);
    if (t.empty()) {
        object.labelDirty = 1;
        return p0 + "*" + n0;
    }
    const LabelEdit e = splitLabelEdit(t);
    if (e.prefix != p0)
        f->setNumberPrefix(e.prefix, object);
    if (e.suffix != s0)
        f->setNumberSuffix(e.suffix, object);
    // n0 is the number when the name is empty. Committing the shown number therefore does not
    // store it as a name, and the object keeps following its number.
    if (e.name != n0)
        setObjectName(object, e.name);
    object.labelDirty = 1;
    return fromLabelEditForm(t);
}

std::string liftingBarLabel(float radius)
{
    // The radius in metres becomes a diameter in millimetres: 0.004 gives 8, and 8 * 0.785 * 8 *
    // 13 * 0.01 prints as 6.53KN. The casts fix where the value is rounded to float, so changing
    // them can alter the last printed digit.
    const float d = radius * 2000.0f;
    const float capacity = float(double(d) * 0.785 * double(d) * 13.0) * 0.01f;
    char text[64];
    std::snprintf(text, sizeof text, "%.2fKN", double(capacity));
    return "直径" + std::to_string(std::lround(d)) + "，承载力" + text;
}

std::string liftingPartLabel(const RingRebarProperty& ring)
{
    if (ring.type == 3)
        return anchorSizeName(ring.anchorSize);
    return liftingBarLabel(ring.rebarRadius);
}

void onNameLabelEditStarted(TextElement& label)
{
    const std::string text = label.text.asUTF8();
    const std::string edit = toLabelEditForm(text);
    if (edit != text)
        label.setTextUtf8(edit.c_str());
}

void onNameLabelEdited(BaseObject& object, TextElement& label)
{
    if (object.labelRebuilding)
        return;
    // Every value the edit may change is remembered first; those it did change make one undo
    // group, the others are dropped.
    struct Kept {
        UndoBase* record;
        std::function<bool()> changed;
    };
    std::vector<Kept> kept;
    auto remember = [&](auto getter, auto setter) {
        using T = decltype(getter());
        // The record has to be made before the edit is applied, because changed() compares its
        // stored value with what the getter reads later. Until it is grouped or deleted below, the
        // record is owned by this function.
        auto* record = ModifyUndo2<T>::make(getter, setter, T());
        kept.push_back({record, [record, getter] { return !(record->storedValue() == getter()); }});
    };
    BaseObject* o = &object;
    remember([o] { return o->name; }, [o](const std::string& v) { setObjectName(*o, v); });
    remember([o] { return o->verbatimName; },
             [o](const uint8_t& v) {
                 o->verbatimName = v;
                 o->labelDirty = 1;
             });
    if (FloorLayer* f = floorOf(object)) {
        remember([f, o] { return f->getNumberPrefix(*o); }, [f, o](const std::string& v) { f->setNumberPrefix(v, *o); });
        remember([f, o] { return f->getNumberSuffix(*o); }, [f, o](const std::string& v) { f->setNumberSuffix(v, *o); });
    }
    // Depends on the order of the remember calls above. Without a floor, kept has just two entries
    // and the affix steps are skipped.
    constexpr size_t kFirstAffix = 2;  // name, verbatim switch, then prefix and suffix
    const std::string typed = label.text.asUTF8();
    const std::string shown = applyNameLabelEdit(object, typed);
    if (shown != typed)
        label.setTextUtf8(shown.c_str());
    // Settled before the loop below, so that a change of prefix, suffix or both marks the other
    // labels just once.
    bool affixChanged = false;
    for (size_t i = kFirstAffix; i < kept.size(); ++i)
        affixChanged = affixChanged || kept[i].changed();
    UndoBase* group = nullptr;
    for (size_t i = 0; i < kept.size(); ++i) {
        const Kept& k = kept[i];
        // Labels of every object of the kind show the floor's affixes: each is marked for a new
        // label now, and again whenever the edit is undone or redone.
        if (i == kFirstAffix && affixChanged)
            if (FloorLayer* f = floorOf(object))
                for (BaseObject* relabelled : objectsShowingAffixes(*f, object.getTypeFlag())) {
                    relabelled->labelDirty = 1;
                    // Held weakly so the undo record does not keep an object alive; once the
                    // object is gone, the record skips it.
                    const std::weak_ptr<BaseObject> weak = relabelled->weak_from_this();
                    UndoBase::group(group, FillValueUndo2::create(
                                               [weak] {
                                                   if (const std::shared_ptr<BaseObject> target = weak.lock())
                                                       target->labelDirty = 1;
                                               },
                                               false));
                }
        // changed() reads the record, so it must run before the record is deleted.
        if (k.changed())
            UndoBase::group(group, k.record);
        else
            delete k.record;
    }
    // group is still null when nothing changed, so such a commit adds no undo step.
    if (group)
        pushIfAsked(group, true);
    // Marked even without a change, because the label still carries the text of the edit.
    object.labelDirty = 1;
}

void onMouldLabelEdited(BaseObject& object, TextElement& label)
{
    if (object.labelRebuilding)
        return;
    const std::string text = label.text.asUTF8();
    if (text == object.mouldName)
        return;
    BaseObject* o = &object;
    // Recorded before setMouldName below, while the getter still reads the old name.
    pushIfAsked(ModifyUndo2<std::string>::make([o] { return o->mouldName; },
                                               [o](const std::string& v) { setMouldName(*o, v); }, {}),
                true);
    setMouldName(object, text);
    object.labelDirty = 1;
}

// The lambdas hold the element as a raw pointer, so it must outlive its handlers. Locking the weak
// pointer keeps the object alive for the length of the call, and a deleted object makes the commit
// do nothing. The start handler only rewrites the label's text and needs no object.
void bindNameLabelHandlers(BaseObject& object, EventMaintainer& maintainer, TextElement& nameLabel)
{
    const std::weak_ptr<BaseObject> weak = object.weak_from_this();
    TextElement* name = &nameLabel;
    maintainer.addHandler(name, kEventEditCommitted, makeEvent(kEventEditCommitted, [weak, name]() {
                              if (const std::shared_ptr<BaseObject> o = weak.lock())
                                  onNameLabelEdited(*o, *name);
                          }));
    maintainer.addHandler(name, kEventEditStarted,
                          makeEvent(kEventEditStarted, [name]() { onNameLabelEditStarted(*name); }));
}

void bindCheckMarkerHandlers(BaseObject& object, EventMaintainer& maintainer, TextElement& marker)
{
    const std::weak_ptr<BaseObject> weak = object.weak_from_this();
    TextElement* element = &marker;
    maintainer.addHandler(element, kEventEditStarted, makeEvent(kEventEditStarted, [weak, element]() {
                              if (const std::shared_ptr<BaseObject> o = weak.lock())
                                  onCheckMarkMarkerClicked(*o, *element);
                          }));
    maintainer.addHandler(element, kEventEditCommitted, makeEvent(kEventEditCommitted, [weak, element]() {
                              // The text is read when the edit ends, so it is the entry chosen
                              // then.
                              if (const std::shared_ptr<BaseObject> o = weak.lock())
                                  onCheckMarkChosen(*o, *element, element->text.asUTF8());
                          }));
}

void bindSecondLineHandler(BaseObject& object, EventMaintainer& maintainer, TextElement& secondLine)
{
    const std::weak_ptr<BaseObject> weak = object.weak_from_this();
    TextElement* line = &secondLine;
    // There is no handler for the start of editing, because the mould name is edited as it stands,
    // without stars.
    maintainer.addHandler(line, kEventEditCommitted, makeEvent(kEventEditCommitted, [weak, line]() {
                              if (const std::shared_ptr<BaseObject> o = weak.lock())
                                  onMouldLabelEdited(*o, *line);
                          }));
}

}  // namespace zel
