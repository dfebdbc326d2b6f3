// The display of the wall settings panel: every control shows one value read from the settings
// records the selection reaches, coloured by its source. The bindings from windows to fields are
// resolved once at construction from the window table and the field tables; a refresh runs them
// and writes nothing into the model.
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "catalogue/RingRebarProperty.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_WallSetting.h"
#include "dialogs/WallSettingEdits.h"
#include "dialogs/WallSettingWindows.h"
#include "model/BaseObject.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/FieldValueDisplay.h"
#include "ui/GUI_Main.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outsideSetting2.h"

namespace zel {

namespace {

using WallDisplays = std::vector<WallDisplay>;

// How a record value is shown in a number box: value x scale with that many decimals.
struct WallNumberFormat {
    // Multiplier from the stored unit to the shown one, 1000 for a length held in metres and shown
    // in millimetres.
    float scale;
    int decimals;
};

// The conversion of the field row picks the pair. A stored 0.2 under Millimetre is shown as 200
// and 0.25 under Percent as 25. BarDiameter doubles as well as scales, so a stored bar radius of
// 0.006 is shown as the diameter 12.
WallNumberFormat wallNumberFormat(TypedConversion conversion, std::string_view name)
{
    switch (conversion) {
    case TypedConversion::Millimetre: return {1000.0f, 0};
    case TypedConversion::BarDiameter: return {2000.0f, 0};
    case TypedConversion::Percent: return {100.0f, 0};
    // The factor is 180 divided by pi, so a stored angle of 1.5708 radians is shown as 90.0.
    case TypedConversion::Degree: return {57.29578f, 1};
    // The name matters in this branch alone: one control gets a second decimal, the others here
    // are shown unscaled with one.
    default: return {1.0f, name == "mFlatRadiusValueR" ? 2 : 1};
    }
}

// The uniform result of the read becomes the gate of the shown value, so a field on which the
// reached records disagree is not passed on as one valid value.
template <class T>
GatedValue<T> gatedWallValue(const SettingReadResult<T>& r)
{
    return {int32_t(r.source), r.value, r.uniform};
}

// Gives the button position for a stored hoop shape. It has to stay the inverse of the shapes that
// applyRadioChoice writes, 4, 6, 5 and 9 for buttons 0 to 3; otherwise a click would light a
// different button after the refresh. Shapes 1 and 2 light the same buttons as 5 and 6.
int32_t wallHoopOutTypeIndex(int32_t type)
{
    switch (type) {
    case 1:
    case 5: return 2;
    case 2:
    case 6: return 1;
    case 9: return 3;
    // Shape 4, which the first button writes, is covered here together with unlisted values.
    default: return 0;
    }
}

// Inverse of the anchor types 1, 2, 4 and 5 that applyRadioChoice writes for buttons 0 to 3. The
// sleeve lists also rely on it: they compare the result with 3, the position of stored type 5.
int32_t wallAnchorTypeIndex(int32_t type)
{
    switch (type) {
    case 5: return 3;
    case 4: return 2;
    case 1: return 0;
    case 2: return 1;
    default: return type;
    }
}

using WallIndexMap = int32_t (*)(int32_t);
int32_t wallIdentityIndex(int32_t v) { return v; }
// The edit stores the button index plus one, so a stored 3 lights button 2. Zero and negative
// values fall back to button 0 instead of giving a negative index.
int32_t topFloorMaskIndex(int32_t v) { return v > 0 ? v - 1 : 0; }
int32_t wallEndCodeIndex(int32_t v) { return endCodeToRadioIndex(v); }

// The record type is deduced from the member pointer, so naming a field is enough to choose which
// settings record is read from the references.
template <class Record, class Member>
auto readWallMember(const std::vector<WallSettingRefs>& refs, Member Record::*member)
{
    return readSetting<Record>(refs, [member](const Record& r) { return r.*member; });
}

// Returns the address of the first matching row or null. bindWallCheck uses that address as the
// key for sharing windows, so the rows have to stay in place while the bindings are made.
template <class Record>
const FlagFieldSpec<Record>* wallFlagRow(const WallSettingFieldTable<Record>& table, std::string_view control)
{
    for (const FlagFieldSpec<Record>& row : table.flags)
        if (row.control == control)
            return &row;
    return nullptr;
}

// The windows that show one field: copies of a control in other containers share the read.
using WallWindowList = std::shared_ptr<std::vector<CEGUI::Window*>>;
using WallCopies = std::unordered_map<const void*, WallWindowList>;

// The window list of the field's row; true (and the window added) when a display exists already.
bool joinWallCopies(WallCopies& copies, const void* row, CEGUI::Window* window, WallWindowList& list)
{
    // Indexing creates an empty slot for a row met for the first time; the null pointer in it is
    // what tells a new row from a known one.
    WallWindowList& slot = copies[row];
    const bool existing = slot != nullptr;
    if (!slot)
        slot = std::make_shared<std::vector<CEGUI::Window*>>();
    // Displays capture the shared pointer and not the vector, so a window added here after the
    // display was created is still updated by it.
    slot->push_back(window);
    list = slot;
    return existing;
}

// Tries the float rows, then the int rows, and adds one display for the first window of a row.
// Later windows of the same row just join its list, so they are also shown in the number format
// chosen for that first window.
template <class Record>
bool bindWallNumber(const WallSettingFieldTable<Record>& table, std::string_view control, std::string_view name,
                    CEGUI::Window* box, WallDisplays& out, WallCopies& copies)
{
    WallWindowList boxes;
    if (const FloatFieldSpec<Record>* row = table.floatControl(control)) {
        if (joinWallCopies(copies, row, box, boxes))
            return true;
        const WallNumberFormat format = wallNumberFormat(row->conversion, name);
        // The closure keeps the member pointer and the format by value, so a refresh needs no
        // table lookup. The field is read once and the result goes to every window in the list.
        out.push_back([boxes, member = row->member, format](const WallRefreshInput& in) {
            const GatedValue<float> value = gatedWallValue(readWallMember(in.refs, member));
            for (CEGUI::Window* b : *boxes)
                setGatedFloatText(b, value, format.scale, format.decimals);
        });
        return true;
    }
    // Int rows marked Entry are refused here, which makes the function report no match and lets
    // the search continue in the next table.
    if (const IntFieldSpec<Record>* row = table.intControl(control); row && row->conversion != TypedConversion::Entry) {
        if (joinWallCopies(copies, row, box, boxes))
            return true;
        out.push_back([boxes, member = row->member](const WallRefreshInput& in) {
            const GatedValue<int32_t> value = gatedWallValue(readWallMember(in.refs, member));
            for (CEGUI::Window* b : *boxes)
                setGatedIntText(b, value);
        });
        return true;
    }
    // False means that nothing was added for this table, which forEachWallTable needs in order to
    // try the next one.
    return false;
}

// Same sharing scheme as the number boxes, but it looks at the flag rows alone.
template <class Record>
bool bindWallCheck(const WallSettingFieldTable<Record>& table, std::string_view control, CEGUI::Window* box,
                   WallDisplays& out, WallCopies& copies)
{
    const FlagFieldSpec<Record>* row = wallFlagRow(table, control);
    if (!row)
        return false;
    WallWindowList boxes;
    if (joinWallCopies(copies, row, box, boxes))
        return true;
    out.push_back([boxes, member = row->member](const WallRefreshInput& in) {
        const auto r = readWallMember(in.refs, member);
        // A flag is stored as a number, so any nonzero value ticks the box.
        for (CEGUI::Window* b : *boxes)
            setGatedCheck(b, {int32_t(r.source), r.value != 0, r.uniform});
    });
    return true;
}

// The stored integer is used directly as the list position, with no index map. Unlike the number
// boxes, this accepts int rows of any conversion.
template <class Record>
bool bindWallCombo(const WallSettingFieldTable<Record>& table, std::string_view control, CEGUI::Window* box,
                   WallDisplays& out, WallCopies& copies)
{
    const IntFieldSpec<Record>* row = table.intControl(control);
    if (!row)
        return false;
    WallWindowList boxes;
    if (joinWallCopies(copies, row, box, boxes))
        return true;
    out.push_back([boxes, member = row->member](const WallRefreshInput& in) {
        const GatedValue<int32_t> value = gatedWallValue(readWallMember(in.refs, member));
        for (CEGUI::Window* b : *boxes)
            setGatedComboIndex(b, value);
    });
    return true;
}

// Binds a whole button group to one field. The position of a button in the vector is the choice it
// stands for, so the order matters. Groups do not use the shared window lists; each bound group
// has a display and a read of its own.
template <class Record>
bool bindWallRadio(const WallSettingFieldTable<Record>& table, std::string_view control,
                   const std::vector<CEGUI::Window*>& buttons, WallIndexMap map, WallDisplays& out)
{
    if (const IntFieldSpec<Record>* row = table.intControl(control)) {
        out.push_back([buttons, member = row->member, map](const WallRefreshInput& in) {
            const auto r = readWallMember(in.refs, member);
            // The map turns the stored code into a button position at refresh time, for instance
            // hoop shape 6 into button 1.
            setGatedRadioGroup(buttons, {int32_t(r.source), map(r.value), r.uniform});
        });
        return true;
    }
    if (const FlagFieldSpec<Record>* row = wallFlagRow(table, control)) {
        // A flag drives a two-button group without the map: button 0 stands for off and button 1
        // for on.
        out.push_back([buttons, member = row->member](const WallRefreshInput& in) {
            const auto r = readWallMember(in.refs, member);
            setGatedRadioGroup(buttons, {int32_t(r.source), r.value ? 1 : 0, r.uniform});
        });
        return true;
    }
    return false;
}

// The tables a control of the content window may come from, in the order they are tried (the
// link containers share the tie-layout name with the hoop record).
template <class Fn>
bool forEachWallTable(std::string_view content, Fn&& fn)
{
    // Returning here keeps the link containers away from the hoop table, which is tried earlier in
    // the chain below and would claim the shared name.
    if (content == "mLinkwallSetting" || content == "mLinkwallSetting2")
        return fn(linkSettingFields());
    // The chain stops at the first table whose call returns true, so for a control name present in
    // several tables this order decides which record is shown. The callable must accept each table
    // type, hence the generic lambdas at the call sites.
    return fn(mainSettingFields()) || fn(hoopSettingFields()) || fn(flatSettingFields()) ||
           fn(endpointSettingFields()) || fn(wallBeamSettingFields()) || fn(linkSettingFields()) ||
           fn(outsideSettingFields());
}

void setWallBoxColours(CEGUI::Window* box, const char* normal, const char* selected)
{
    // The mould name box is filled without the gated setters, so its normal and selected text
    // colours have to be set together here.
    box->setProperty("NormalTextColour", normal);
    box->setProperty("SelectedTextColour", selected);
}


// The bottom-bar projection or window height of the coupling beams the selection reaches.
GatedValue<float> wallComputedBeamValue(const WallRefreshInput& in, SettingSource source,
                                    const std::function<float(const subwall_beam&)>& compute)
{
    // The number comes from the beams themselves, while the source used for the colour was read by
    // the caller from the stored field.
    const ComputedReadResult r = readComputedBeamValue(compute, in.beams);
    // With no beam reached there is nothing to compute, so the value is gated off whatever the
    // read reports as uniform.
    return {int32_t(source), r.value, r.uniform && !in.beams.empty()};
}

}  // namespace

// Tells whether a refresh fills this window. The set is built by bindDisplays and
// bindSpecialDisplays, so the answer is meaningful once they have run.
bool GUI_WallSetting::hasDisplay(const CEGUI::Window* window) const
{
    return shown_.count(window) != 0;
}

// Walks the window table once and turns each row into a display closure in displays_, recording
// the bound windows in shown_. A window that matches no field row is left out of both, and the
// windows in kOwnRule are left to bindSpecialDisplays.
void GUI_WallSetting::bindDisplays()
{
    // Windows with a rule of their own (bindSpecialDisplays).
    static constexpr std::string_view kOwnRule[] = {
        "mMouldName",          "mHoistingMargin",     "mExtendLength_left",   "mExtendLength_right",
        "mCustomWindowHeight", "mEndPoinComponentMinLength", "mEndPoinComponentMinLength2", "mBracePartCount_y",
        "mHaveWindowPlate0",   "mHaveWindowPlate1",   "mHaveWindowPlate2",    "mHaveWindowPlate3",
        "mWallPrefabType",     "mRingTypeName",       "mCustomApPropertyName", "mAnchorEndPoint_Bottom_left",
        "mAnchorEndPoint_Bottom_right", "mAnchorEndPoint_Top_left", "mAnchorEndPoint_Top_right"};
    auto ownRule = [](std::string_view name) {
        return std::find(std::begin(kOwnRule), std::end(kOwnRule), name) != std::end(kOwnRule);
    };
    const auto rows = wallSettingWindows();
    // Needed during binding only: the window lists live on through the shared pointers held by the
    // displays.
    WallCopies copies;
    for (size_t i = 0; i < rows.size(); ++i) {
        const WallSettingWindow& row = rows[i];
        CEGUI::Window* window = widget(row.content, row.name);
        // Skipping the own-rule names here keeps them from getting a second, table-driven display
        // that would write to the same window.
        if (!window || ownRule(row.name))
            continue;
        const std::string_view control = row.fieldControl();
        bool bound = false;
        switch (row.kind) {
        case WallWindowKind::Edit:
            // The lambda is instantiated for each record type, and the search ends with the first
            // table that binds the control.
            bound = forEachWallTable(row.content, [&](const auto& table) {
                return bindWallNumber(table, control, row.name, window, displays_, copies);
            });
            break;
        case WallWindowKind::Check:
            bound = forEachWallTable(row.content,
                                     [&](const auto& table) { return bindWallCheck(table, control, window, displays_, copies); });
            break;
        case WallWindowKind::Combo:
            bound = forEachWallTable(row.content,
                                     [&](const auto& table) { return bindWallCombo(table, control, window, displays_, copies); });
            break;
        case WallWindowKind::Radio: {
            // The buttons of one group follow each other in the table; the first binds them all.
            auto stemOf = [](std::string_view name) { return name.substr(0, name.find_last_not_of("0123456789") + 1); };
            // The stem keeps its underscore: "mHoopOutType_2" gives "mHoopOutType_".
            const std::string_view stem = stemOf(row.name);
            // A row whose predecessor belongs to the same group was already bound with it. This
            // relies on the rows of a group being adjacent in the window table.
            if (i > 0 && rows[i - 1].kind == WallWindowKind::Radio && rows[i - 1].content == row.content &&
                rows[i - 1].frame == row.frame && stemOf(rows[i - 1].name) == stem)
                continue;
            std::vector<CEGUI::Window*> buttons;
            // Collects the run of rows made of the stem plus exactly one more character. Table
            // order becomes button order, so the rows have to be listed by ascending index for the
            // maps to light the right button.
            for (size_t k = i; k < rows.size() && rows[k].kind == WallWindowKind::Radio &&
                               rows[k].content == row.content && rows[k].name.substr(0, stem.size()) == stem &&
                               rows[k].name.size() == stem.size() + 1;
                 ++k)
                buttons.push_back(widget(rows[k].content, rows[k].name));
            // Windows inside this frame have their fields listed under a prefixed control name, so
            // without it the group would look up the field of the same name outside the frame.
            const std::string prefix = row.frame == "Settingframe" ? "Settingframe/" : "";
            // Drops the final underscore of the stem, so "mHoopOutType_" looks up the control
            // "mHoopOutType".
            std::string field = prefix + std::string(stem.substr(0, stem.size() - 1));
            WallIndexMap map = &wallIdentityIndex;
            if (stem == "mIsPrefab_") {
                displays_.push_back([buttons](const WallRefreshInput& in) {
                    // Plain or prefabricated is a property of the selected objects and not of a
                    // settings record, so it is derived from the selection. Button 0 is plain and
                    // button 1 prefabricated; a selection holding both kinds is passed as not
                    // uniform.
                    const bool plain = selectionHasPlainWall(in.selection);
                    const bool prefab = selectionHasPrefabWallOrPart(in.selection);
                    setGatedRadioGroup(buttons, {int32_t(SettingSource::Inherited), plain ? 0 : 1, !(plain && prefab)});
                });
                bound = true;
            } else if (stem == "mAPType_") {
                displays_.push_back([buttons](const WallRefreshInput& in) {
                    // The anchor type is read straight from its member, with no search through the
                    // field tables.
                    const auto r = readWallMember(in.refs, &subwall_flatHoopSetting::aPType);
                    setGatedRadioGroup(buttons, {int32_t(r.source), wallAnchorTypeIndex(r.value), r.uniform});
                });
                bound = true;
            } else {
                if (stem == "mTopFloorWall_RbMsk_")
                    map = &topFloorMaskIndex;
                else if (stem == "mHoopOutType_" || stem == "mHoopingRebar_Type_")
                    map = &wallHoopOutTypeIndex;
                else if (stem.find("Rebar_ExtendType_") != std::string_view::npos) {
                    // m{Bottom,Top}Rebar_ExtendType_{left,right}_ shows the end code of its anchor box.
                    const bool bottom = stem.substr(0, 7) == "mBottom";
                    const bool left = stem.find("_left_") != std::string_view::npos;
                    // For example "mBottomRebar_ExtendType_left_" looks up
                    // "mAnchorEndPoint_Bottom_left". The radio group and the anchor box are thus
                    // two views of one stored end code.
                    field = prefix + "mAnchorEndPoint_" + (bottom ? "Bottom" : "Top") + (left ? "_left" : "_right");
                    map = &wallEndCodeIndex;
                }
                bound = forEachWallTable(row.content, [&](const auto& table) {
                    return bindWallRadio(table, field, buttons, map, displays_);
                });
            }
            // The group is marked as a whole because the later rows of the run are skipped above
            // and would never reach the marking themselves.
            if (bound)
                for (CEGUI::Window* b : buttons)
                    shown_.insert(b);
            // Continues the loop over the rows, since the marking after the switch handles single
            // windows only.
            continue;
        }
        default: continue;
        }
        if (bound)
            shown_.insert(window);
    }
    // Runs last, so the special displays come after the table-driven ones in displays_ and execute
    // after them in a refresh.
    bindSpecialDisplays();
}

void GUI_WallSetting::bindSpecialDisplays()
{
    // Marks a window as shown and hands it back, so that looking it up and registering it stay one
    // expression.
    auto mark = [this](CEGUI::Window* w) {
        shown_.insert(w);
        return w;
    };
    using M = subwall_mainSetting;
    using B = subwall_beamSetting2;

    // The mould name of the selected walls themselves.
    CEGUI::Window* mould = mark(widget("mMainSetting", "mMouldName"));
    // The first wall sets the text and each further wall is compared with it. Names "A" and "A"
    // show "A"; "A" and "B" show the dashes in the missing-value colours. With no wall selected
    // the box is empty in the plain colours.
    displays_.push_back([mould](const WallRefreshInput& in) {
        std::string text;
        bool same = true;
        bool first = true;
        for (const auto& wall : in.walls) {
            if (first)
                text = wall->mouldName, first = false;
            else if (wall->mouldName != text)
                same = false;
        }
        mould->setText(utf8(same ? text : std::string("--")));
        if (same)
            setWallBoxColours(mould, GUI_Base::kColourPlain, GUI_Base::kColourSelected);
        else
            setWallBoxColours(mould, GUI_Base::kColourMissing, GUI_Base::kColourMissingSelected);
    });

    CEGUI::Window* kind = mark(widget("mMainSetting", "mWallPrefabType"));
    // The stored kind is itself the list position, as applyListChoice passes the chosen index on
    // to setWallKind.
    displays_.push_back([kind](const WallRefreshInput& in) {
        setGatedComboIndex(kind, gatedWallValue(readWallMember(in.refs, &M::wallPrefabType)));
    });

    for (const auto& [container, name] : {std::pair{"mGeometrySetting2", "mEndPoinComponentMinLength"},
                                          std::pair{"mGeometrySetting", "mEndPoinComponentMinLength2"}}) {
        CEGUI::Window* box = mark(widget(container, name));
        // Both boxes show the same stored length in millimetres, each through its own display.
        displays_.push_back([box](const WallRefreshInput& in) {
            setGatedFloatText(box, gatedWallValue(readWallMember(in.refs, &M::endPoinComponentMinLength)), 1000.0f, 0);
        });
    }
    CEGUI::Window* braceY = mark(widget("mLiftpointSetting", "mBracePartCount_y"));
    displays_.push_back([braceY](const WallRefreshInput& in) {
        setGatedIntText(braceY, gatedWallValue(readWallMember(in.refs, &M::bracePartCount_y)));
    });
    for (int i = 0; i < 4; ++i) {
        CEGUI::Window* plate = mark(widget("mGeometrySetting2", "mHaveWindowPlate" + std::to_string(i)));
        // The plates are elements of one array, which a member pointer cannot address
        // individually, so the index is captured and the element read by a lambda.
        displays_.push_back([plate, i](const WallRefreshInput& in) {
            const auto r = readSetting<M>(in.refs, [i](const M& m) { return m.haveWindowPlate[size_t(i)] != 0; });
            setGatedCheck(plate, gatedWallValue(r));
        });
    }

    // The lifting box: the lifting bar's diameter on cavity walls, the lifting point's margin on
    // the others. An edit writes each wall by its own kind, so walls of cavity and other kinds
    // together show the dash rather than one kind's value.
    CEGUI::Window* hoisting = mark(widget("mLiftpointSetting", "mHoistingMargin"));
    displays_.push_back([hoisting](const WallRefreshInput& in) {
        // Reads the yes-or-no question "is this a cavity wall" as if it were a setting. Walls of
        // different non-cavity kinds therefore still count as uniform.
        const auto kinds = readSetting<M>(in.refs, [](const M& m) { return m.wallPrefabType == 1; });
        GatedValue<float> value = kinds.value
                                      ? gatedWallValue(readWallMember(in.refs, &M::auxiliaryRadius))
                                      : gatedWallValue(readWallMember(in.refs, &M::hoistingMargin));
        // Both conditions are needed: the chosen field may agree wherever it is read while the
        // kinds are mixed.
        value.present = value.present && kinds.uniform;
        // The cavity field holds a radius, so 0.008 is shown as the diameter 16; a margin of 0.3
        // is shown as 300.
        setGatedFloatText(hoisting, value, kinds.value ? 2000.0f : 1000.0f, 0);
    });

    // The ring list, refilled from the library on every refresh.
    CEGUI::Window* ring = mark(widget("mLiftpointSetting", "mRingTypeName"));
    // The list has to be filled before the index is set, because the index is a position in the
    // names just collected.
    displays_.push_back([ring](const WallRefreshInput& in) {
        std::vector<std::string> names;
        // Records of type 0 are left out of the list, so positions in it do not match positions in
        // the library.
        for (const auto& record : getPropertyLibrary(kPropertyRingRebar).snapshot())
            if (auto r = std::dynamic_pointer_cast<RingRebarProperty>(record); r && r->type != 0)
                names.push_back(r->name);
        fillComboItems(static_cast<CEGUI::Combobox*>(ring), names);
        const auto r = readWallMember(in.refs, &M::ringTypeName);
        // A stored name that is not in the list leaves position 0. If a name occurs twice, the
        // last occurrence is selected.
        int32_t index = 0;
        for (size_t k = 0; k < names.size(); ++k)
            if (names[k] == r.value)
                index = int32_t(k);
        setGatedComboIndex(ring, {int32_t(r.source), index, r.uniform});
    });

    // The bar ends of both sets of coupling-beam bars: the anchor box shows the 0x800 bit.
    for (const char* container : {"mBeamSetting", "mExtraBeamSetting"}) {
        // The second letter tells the containers apart: "mExtraBeamSetting" has an E there,
        // "mBeamSetting" a B.
        const bool extra = container[1] == 'E';
        // First index: 0 for the main bars, 1 for the extra bars. The window names repeat in both
        // rows; only the fields differ.
        static constexpr std::pair<const char*, int32_t B::*> kEnds[2][4] = {
            {{"mAnchorEndPoint_Bottom_left", &B::bottomRebar_ExtendType_left},
             {"mAnchorEndPoint_Bottom_right", &B::bottomRebar_ExtendType_right},
             {"mAnchorEndPoint_Top_left", &B::topRebar_ExtendType_left},
             {"mAnchorEndPoint_Top_right", &B::topRebar_ExtendType_right}},
            {{"mAnchorEndPoint_Bottom_left", &B::extra_bottomRebar_ExtendType_left},
             {"mAnchorEndPoint_Bottom_right", &B::extra_bottomRebar_ExtendType_right},
             {"mAnchorEndPoint_Top_left", &B::extra_topRebar_ExtendType_left},
             {"mAnchorEndPoint_Top_right", &B::extra_topRebar_ExtendType_right}}};
        for (const auto& [name, field] : kEnds[extra ? 1 : 0]) {
            CEGUI::Window* box = mark(widget(container, name));
            // A copy: clang before 16 cannot capture a structured binding.
            const auto member = field;
            displays_.push_back([box, member](const WallRefreshInput& in) {
                // This is the same field that the radio group of the bar end reads through
                // wallEndCodeIndex, so the box tests one bit and leaves the rest of the code to
                // the group.
                const auto r = readWallMember(in.refs, member);
                setGatedCheck(box, {int32_t(r.source), (r.value & 0x800) != 0, r.uniform});
            });
        }
        // The bottom-bar projections and the window height are the beams' computed values.
        for (const bool right : {false, true}) {
            CEGUI::Window* box = mark(widget(container, right ? "mExtendLength_right" : "mExtendLength_left"));
            // The stored length is never shown. It is read for its source alone, so that the
            // computed number still gets the colour of the setting behind it.
            float B::*stored = extra ? (right ? &B::extra_extendLength_right : &B::extra_extendLength_left)
                                     : (right ? &B::extendLength_right : &B::extendLength_left);
            displays_.push_back([box, stored, right, extra](const WallRefreshInput& in) {
                const SettingSource source = readWallMember(in.refs, stored).source;
                setGatedFloatText(box, wallComputedBeamValue(in, source, [right, extra](const subwall_beam& beam) {
                                      return beam.extensionLength(right, extra ? 1 : 0);
                                  }),
                                  1000.0f, 0);
            });
        }
    }
    CEGUI::Window* windowHeight = mark(widget("mExtraBeamSetting", "mCustomWindowHeight"));
    // Works like the projections: source from the stored field, number from the beam, shown in
    // millimetres.
    displays_.push_back([windowHeight](const WallRefreshInput& in) {
        const SettingSource source = readWallMember(in.refs, &B::customWindowHeight).source;
        setGatedFloatText(windowHeight,
                          wallComputedBeamValue(in, source, [](const subwall_beam& beam) { return beam.extraBandWindowHeight(); }),
                          1000.0f, 0);
    });

    // The custom grout-sleeve lists, shown only for a direct, uniform custom anchor type.
    for (const char* container :
         {"mVerticalRebarSettign", "mVerticalRebarSettign_filling", "mVerticalRebarSettign_filling2"}) {
        CEGUI::Window* list = mark(widget(container, "mCustomApPropertyName"));
        CEGUI::Window* autoSelect = widget(container, "mAutoSelCustomATType");
        // Visibility is set before anything else, so a hidden list costs neither a library
        // snapshot nor a refill.
        displays_.push_back([list, autoSelect](const WallRefreshInput& in) {
            const auto type = readWallMember(in.refs, &subwall_flatHoopSetting::aPType);
            const int32_t index = wallAnchorTypeIndex(type.value);
            const bool show = type.uniform && type.source == SettingSource::Direct && index == 3;
            list->setVisible(show);
            autoSelect->setVisible(show);
            if (!show)
                return;
            std::vector<std::string> names;
            // A null record keeps its place as an empty name, so list positions continue to follow
            // the snapshot.
            for (const auto& record : getPropertyLibrary(kPropertyGroutSleeve).snapshot())
                names.push_back(record ? record->name : std::string());
            fillComboItems(static_cast<CEGUI::Combobox*>(list), names);
            const auto name = readWallMember(in.refs, &subwall_flatHoopSetting::customApPropertyName);
            int32_t selected = index;
            if (!name.value.empty()) {
                // A stored name the library does not hold falls back to position 0.
                const auto it = std::find(names.begin(), names.end(), name.value);
                selected = it == names.end() ? 0 : int32_t(it - names.begin());
            }
            setGatedComboIndex(list, {int32_t(name.source), selected, name.uniform});
        });
    }

    // The automatic mid-left span of the truss bars: the truss layout takes half the wall
    // length itself while the switch is on, so the refresh only locks the box.
    CEGUI::Window* midLeft = widget("mWalking", "mCMKMidLeftSpan");
    displays_.push_back([midLeft](const WallRefreshInput& in) {
        const auto automatic = readWallMember(in.refs, &M::cMKAutoSetMidLeftSpan);
        // The box is locked only when the reached records agree that the switch is on; with mixed
        // settings it stays editable. Its number is not handled here, which is why the window is
        // not marked.
        midLeft->setEnabled(!(automatic.uniform && automatic.value != 0));
    });
}

// Without a main window an empty selection is used, so the displays still run and show their empty
// state.
void GUI_WallSetting::refresh()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    refreshFrom(main ? main->selection.objects : SelectedObjects());
}

// Gathers walls, parts, setting references and beams once and hands the same input to each
// display, so the controls describe one state of the model. The edit handlers call it after
// writing to bring the panel back in line with the stored values.
void GUI_WallSetting::refreshFrom(const SelectedObjects& selection)
{
    // Before the panel is built there are no windows to fill.
    if (!built_)
        return;
    // The edit handlers return at once while updating is set, so the changes made to controls
    // below are not taken for edits by the user and written back.
    restoreUpdatingFlag scope(updating);
    const WallSet walls = collectSelectedWalls(selection);
    const WallPartSet parts = collectSelectedWallParts(selection);
    const std::vector<WallSettingRefs> refs = buildWallSettingRefs(selection);
    std::vector<subwall_beam*> beams;
    // The cast keeps just the parts that really are beams, since the computed displays call beam
    // methods on them.
    for (subwall_base* part : collectWallPartsOfKind(kBeamPartMask, walls, parts))
        if (auto* beam = dynamic_cast<subwall_beam*>(part))
            beams.push_back(beam);
    const WallRefreshInput input{selection, walls, parts, refs, beams};
    for (const WallDisplay& display : displays_)
        display(input);
    // Comes after the displays because it works on the panel they have just filled; running it
    // earlier would let a display overwrite its effect.
    applyDependentRules(refs);
    arrangeForWallKind(selection, refs);
    if (GUI_Base* host = owner())
        host->handleId(0);
}

}  // namespace zel
