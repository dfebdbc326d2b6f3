// The stair settings panel's display: one value per control from the selected flights, their
// records in effect and their stairs' settings ("—" in red where they differ), and the enabled and
// shown states that follow from the values. Writes controls only.
#include "dialogs/GUI_StairSetting.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "dialogs/DialogHelpers.h"
#include "stair/stairSetting.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "ui/DialogScopes.h"
#include "ui/FieldValueDisplay.h"
#include "ui/SelectionValueQueries.h"

namespace zel {

namespace {

using StairList = std::vector<const stairSetting*>;
using FlightRecordList = std::vector<const subStairSetting*>;

// Tolerates null because widget() returns null for a control the layout lacks, so callers can pass
// a lookup straight in without testing it.
void enableStairWidget(CEGUI::Window* w, bool on)
{
    if (w)
        w->setEnabled(on);
}

// Whether a flag is set in every record (false for an empty list).
template <typename Range, typename Getter>
bool stairFlagEverywhere(const Range& records, Getter&& get)
{
    // The empty test comes first because std::all_of is true for an empty range, which would
    // otherwise switch on controls that no record supports.
    return !records.empty() && std::all_of(records.begin(), records.end(), [&](const auto* r) { return bool(get(*r)); });
}

// An integer field compared as numbers within the tolerance, shown as an integer.
template <typename Range, typename Getter>
OptionalValue<int32_t> commonIntValueAsFloat(const Range& records, Getter&& get, float tolerance)
{
    // Both sides of the comparison are converted to float so that the tolerance can apply. A float
    // holds whole numbers exactly up to 16,777,216, so within that range the conversion loses
    // nothing.
    const auto v = commonValue(records, [&](const auto* r) { return float(get(*r)); }, tolerance);
    // The presence flag is carried over unchanged, so differing records still count as differing
    // after the cast back to an integer.
    return {v.present, int32_t(v.value)};
}

}  // namespace

// Gathers the selected flights and passes them to showSettings. Both early returns leave the
// controls as they were, so after the selection is cleared the last values stay on the panel. Code
// that opens the panel has to make it visible before calling this, or nothing is filled in.
void GUI_StairSetting::refresh()
{
    if (!isVisible())
        return;
    const auto flights = collectSelectedFlights();
    if (flights.empty())
        return;
    showSettings(flights);
}

// Serves both ring lists: the control name picks the combobox and the member pointer picks the
// record field, so the two must be passed as a matching pair.
void GUI_StairSetting::showRingList(const char* name, const FlightRecordList& flights, std::string subStairSetting::* field)
{
    // The cast gives null both for a missing control and for one that is not a combobox, so the
    // single test below covers both.
    auto* combo = dynamic_cast<CEGUI::Combobox*>(widget("Setting5", name));
    if (!combo)
        return;
    // The list is refilled before the search because the index found below is only meaningful for
    // the items now in it.
    fillRingList(combo);
    const auto common = commonValue(flights, [field](const subStairSetting* r) { return r->*field; });
    // The last item bearing the name; the first item when none does.
    int32_t index = 0;
    // There is no break, so a later match replaces an earlier one: with items A, B, A and the
    // common name A the index ends at 2. The cast to utf8 makes CEGUI decode the name as UTF-8
    // instead of taking each byte as one character, which names outside ASCII need in order to
    // match.
    for (size_t i = 0; i < combo->getItemCount(); ++i)
        if (combo->getListboxItemFromIndex(i)->getText() == reinterpret_cast<const CEGUI::utf8*>(common.value.c_str()))
            index = int32_t(i);
    // With a common name but an empty list, index 0 would point at an item that does not exist, so
    // -1 is passed instead. When the flights differ, the presence flag is false whatever the
    // index.
    setOptionalComboIndex(combo, {common.present, common.present && combo->getItemCount() == 0 ? -1 : index});
}

void GUI_StairSetting::showSettings(const std::vector<std::shared_ptr<subStairStair>>& flightSet)
{
    // These are records, not flights: a following flight contributes its leader's record, and a
    // record shared by several flights is compared once. Values that belong to the flight itself
    // are read from flightSet further down.
    const FlightRecordList flights = flightSettingsOf(flightSet);
    if (flights.empty())
        return;
    // Must stand before the first write to a control and live to the end of the function, because
    // setting text, checks or selections makes CEGUI raise the same change events as a user's
    // action.
    restoreUpdatingFlag scope(updating);
    // This list can be empty while flights is not, since flights without a stair are left out.
    // Code that takes a particular stair, such as the step table below, has to test for that.
    const StairList stairs = stairSettingsOf(flightSet);
    using St = stairSetting;
    using Fl = subStairSetting;
    using FlightPtr = std::shared_ptr<subStairStair>;

    // Stair lengths are stored in metres and shown in whole millimetres: 0.15 appears as 150.
    auto stairLength = [&](const char* group, const char* box, float St::* field) {
        setOptionalFloatText(widget(group, box), commonValue(stairs, [field](const St* s) { return s->*field; }), 1000, 0);
    };
    // Takes a getter instead of a member pointer, so it also serves values a record computes. The
    // result is converted to float to give every caller the same comparison, and the scale decides
    // the unit shown.
    auto flightValue = [&](const char* group, const char* box, auto get, float scale) {
        setOptionalFloatText(widget(group, box), commonValue(flights, [&](const Fl* r) { return float(get(*r)); }), scale, 0);
    };
    auto flightLength = [&](const char* group, const char* box, float Fl::* field) {
        flightValue(group, box, [field](const Fl& r) { return r.*field; }, 1000);
    };
    // The field holds a radius in metres but the box shows a diameter in millimetres, hence 2000:
    // a stored 0.008 appears as 16. Using flightLength for such a field would show half the size.
    auto flightDiameter = [&](const char* group, const char* box, float Fl::* field) {
        flightValue(group, box, [field](const Fl& r) { return r.*field; }, 2000);
    };
    // The cast to int32_t lets fields and getters of other integer types share one display path.
    auto flightCount = [&](const char* group, const char* box, auto get) {
        setOptionalIntText(widget(group, box), commonValue(flights, [&](const Fl* r) { return int32_t(get(*r)); }));
    };
    // The lookup gives no group, so this works only for check boxes whose name occurs once among
    // the panel's controls.
    auto flightCheck = [&](const char* box, bool Fl::* field) {
        setOptionalCheck(widget(box), commonValue(flights, [field](const Fl* r) { return r->*field; }));
    };
    // Builds the names stem_0, stem_1 and so on, and returns the buttons in that order so that the
    // position in the list is the option's value. A missing button leaves a null in its place and
    // does not shift the later ones. The one-character suffix limits count to ten.
    auto options = [&](const char* group, const char* stem, int count) {
        std::vector<CEGUI::Window*> out;
        for (int i = 0; i < count; ++i)
            out.push_back(widget(group, std::string(stem) + "_" + char('0' + i)));
        return out;
    };

    const char* s0 = "Setting0";
    const char* s1 = "Setting1";
    const char* s2 = "Setting2";
    // The stored setting is itself the list index, so it is passed on without conversion; the cut
    // flight count below needs one.
    setOptionalComboIndex(widget(s1, "ComboboxConcreteIntensity"),
                          commonValue(stairs, [](const St* s) { return s->concreteIntensity; }));
    setOptionalComboIndex(widget(s1, "mRebar_Intensity"), commonValue(stairs, [](const St* s) { return s->rebarIntensity; }));
    // The list starts at one flight, so the index is the count less one: a count of 1 selects item
    // 0. This has to run before the span rule below, which reads the combobox's text and enables
    // the span for any text other than "1".
    setOptionalComboIndex(widget(s1, "ComboboxCutFlightNum"),
                          commonValue(stairs, [](const St* s) { return s->cutFlightNum - 1; }));
    stairLength(s1, "mCoverThinckness", &St::coverThickness);
    stairLength(s1, "cutFlightSpan", &St::cutFlightSpan);
    // Rule 1: the span is for cut flights only.
    if (CEGUI::Window* cut = widget(s1, "ComboboxCutFlightNum"))
        enableStairWidget(widget(s1, "cutFlightSpan"), std::string(cut->getText().c_str()) != "1");
    stairLength(s1, "mEditBoxHeight", &St::height);
    stairLength(s1, "mEditBoxLength", &St::length);
    stairLength(s1, "mEditBoxWidth", &St::width);
    // Kept in a variable because it drives three things: the radio buttons here and, further down,
    // the state of the apply button and of the step table.
    const auto flightCountValue = commonValue(stairs, [](const St* s) { return s->flightCount; });
    // Counts are 1-based and buttons 0-based, so 2 flights select mFlightCount_1. Zero and
    // negative values pass through without the subtraction, so a count of 0 gives index 0, the
    // same as a count of 1.
    setOptionalRadioGroup(options(s1, "mFlightCount", 4),
                          {flightCountValue.present, flightCountValue.value > 0 ? flightCountValue.value - 1 : flightCountValue.value});
    // Rule 2: the mould name of the selected flights, "--" when they differ.
    if (CEGUI::Window* mould = widget(s0, "mMouldName")) {
        // Compared over the flights and not their records, because the mould name belongs to each
        // flight: a flight that follows another can still have its own name.
        const auto name = commonValue(flightSet, [](const FlightPtr& f) { return f->mouldName; });
        mould->setText(reinterpret_cast<const CEGUI::utf8*>(name.present ? name.value.c_str() : "--"));
        // Both branches set both colours. Otherwise the red of an earlier differing selection
        // would remain once the names agree, and highlighted text would lose the distinction.
        mould->setProperty("NormalTextColour", name.present ? kColourPlain : kColourMissing);
        mould->setProperty("SelectedTextColour", name.present ? kColourSelected : kColourMissingSelected);
    }
    // These rows mix stair and flight values within one group window. The helper chosen, not the
    // group, decides whether the stairs or the flight records are compared.
    stairLength("pmSetting", "mEditBoxShaftWidth", &St::shaftWidth);
    stairLength(s0, "mShaftOffset", &St::shaftOffset);
    stairLength("pmSetting", "mEditBoxShaftGap", &St::shaftGap);
    stairLength("pmSetting", "mEditBoxStairGap_X", &St::stairGapX);
    stairLength("pmSetting", "mEditBoxStairGap_Z", &St::stairGapZ);
    flightLength("pmSetting", "mEditBoxKeyHoleSpace_edge", &Fl::mEditBoxKeyHoleSpace_edge);
    flightLength("pmSetting", "mEditBoxKeyHoleSpace_shaft", &Fl::mEditBoxKeyHoleSpace_shaft);
    flightLength("pmSetting", "mEditBoxKeyHoleSpace_endpoint", &Fl::mEditBoxKeyHoleSpace_endpoint);
    stairLength(s0, "mTopPlatform_Length", &St::topPlatformLength);
    stairLength(s0, "mBottomPlatform_Length", &St::bottomPlatformLength);
    stairLength(s0, "mTopPlatform_LengthRevise", &St::topPlatformLengthRevise);
    stairLength(s0, "mBottomPlatform_LengthRevise", &St::bottomPlatformLengthRevise);
    // Asked of each flight, unlike the platform lengths above, which come from the stair settings.
    // Two flights of one stair can therefore differ here while the stair's value is still common.
    setOptionalFloatText(widget(s0, "mSSTTopPlatform_Length"),
                         commonValue(flightSet, [](const FlightPtr& f) { return f->getTopPlatformLength(); }), 1000, 0);
    setOptionalFloatText(widget(s0, "mSSTBottomPlatform_Length"),
                         commonValue(flightSet, [](const FlightPtr& f) { return f->getBottomPlatformLength(); }), 1000, 0);
    // Rule 3: the step table, for stairs of one flight count only.
    enableStairWidget(applyButton_, flightCountValue.present);
    // The rows come from the first stair; across stairs only the flight count is compared. If the
    // counts differ, the table is still built but disabled, and its boxes are marked as having no
    // common value.
    if (!stairs.empty())
        rebuildStepTable(stairs.front()->steps, flightCountValue.present, stairs.front());

    // Key holes: the bottom group shows the top group's values unless it is set separately.
    const auto topKind = commonValue(flights, [](const Fl* r) { return r->getKeyHoleType(); });
    setOptionalRadioGroup(options("pouSetting", "mKeyHoleType", 2), topKind);
    showKeyHoleKind("pouSetting", topKind.value);
    // Read through a getter, not a field, because the bottom kind depends on whether the holes are
    // set separately.
    const auto bottomKind = commonValue(flights, [](const Fl* r) { return r->getKeyHoleType2(); });
    setOptionalRadioGroup(options("pouSetting3", "mKeyHoleType", 2), bottomKind);
    showKeyHoleKind("pouSetting3", bottomKind.value);
    flightCheck("mSetRebarAvoidKeyHole", &Fl::mSetRebarAvoidKeyHole);
    flightCheck("mStairRebarAvoidKeyHole", &Fl::mStairRebarAvoidKeyHole);
    flightCheck("mSeperateKeyHoleSetting", &Fl::mSeperateKeyHoleSetting);
    flightCheck("mSetTopKeyHole", &Fl::mSetTopKeyHole);
    flightCheck("mSetBottomKeyHole", &Fl::mSetBottomKeyHole);
    // Rules 5 to 7.
    const bool anySeparate = std::any_of(flights.begin(), flights.end(), [](const Fl* r) { return r->mSeperateKeyHoleSetting; });
    // Both flags need every record to agree. With one flight holed only at the top and another
    // only at the bottom, both are false, and the whole key hole area is switched off below.
    const bool allTop = stairFlagEverywhere(flights, [](const Fl& r) { return r.mSetTopKeyHole; });
    const bool allBottom = stairFlagEverywhere(flights, [](const Fl& r) { return r.mSetBottomKeyHole; });
    // One flight with separate settings is enough to open the bottom group, but the bottom holes
    // must be on in every flight.
    enableStairWidget(widget(s2, "pouSetting3"), anySeparate && allBottom);
    // Only this branch touches pouSetting3; the other leaves it as decided just above. With top
    // holes everywhere and no bottom holes, pouSetting is enabled and pouSetting3 stays disabled.
    if (!allTop && !allBottom) {
        for (const char* w : {"mSeperateKeyHoleSetting", "pouSetting", "pouSetting3"})
            enableStairWidget(widget(s2, w), false);
    } else {
        for (const char* w : {"mSeperateKeyHoleSetting", "pouSetting"})
            enableStairWidget(widget(s2, w), true);
    }
    setOptionalCheck(widget(s1, "mFlipStartFlight"), commonValue(stairs, [](const St* s) { return s->flipStartFlight; }));
    flightLength("pouSetting", "mEditBoxPlatformUperThickness", &Fl::mEditBoxPlatformUperThickness);
    flightLength("pouSetting", "mEditBoxPlatformDownThickness", &Fl::mEditBoxPlatformDownThickness);
    // This value comes from the stair settings although the box sits among flight values, so it is
    // compared over stairs.
    setOptionalFloatText(widget("pouSetting", "mFlightGap_Y"),
                         commonValue(stairs, [](const St* s) { return s->platformSeatGap; }), 1000, 0);
    // The same control names occur in pouSetting and pouSetting3, so the group has to be given:
    // the name alone would not tell the top hole's box from the bottom one's.
    flightDiameter("pouSetting", "mEditBoxKeyHoleRadius", &Fl::mEditBoxKeyHoleRadius);
    flightDiameter("pouSetting", "mEditBoxKeyHoleRadius2", &Fl::mEditBoxKeyHoleRadius2);
    flightLength("pouSetting", "mEditBoxKeyHoleDepth1", &Fl::mEditBoxKeyHoleDepth1);
    // The bottom values come from getters so that they follow the top group unless set separately.
    // The scales match the top group: 2000 turns a radius into a diameter, 1000 leaves a depth as
    // a length.
    flightValue("pouSetting3", "mEditBoxKeyHoleRadius", [](const Fl& r) { return r.getKeyHoleRadiusB(); }, 2000);
    flightValue("pouSetting3", "mEditBoxKeyHoleRadius2", [](const Fl& r) { return r.getKeyHoleRadius2B(); }, 2000);
    flightValue("pouSetting3", "mEditBoxKeyHoleDepth1", [](const Fl& r) { return r.getKeyHoleDepth1B(); }, 1000);
    flightLength("pouSetting", "mEditBoxStairThickness", &Fl::mEditBoxStairThickness);
    // Chamfers and non-slip grooves count as 0 where they are switched off.
    flightValue("pouSetting2", "mEditBoxStepChamferUpper_W", [](const Fl& r) { return r.getStepChamferUpperW(); }, 1000);
    flightValue("pouSetting2", "mEditBoxStepChamferUpper_H", [](const Fl& r) { return r.getStepChamferUpperH(); }, 1000);
    flightValue("pouSetting2", "mEditBoxStepChamferDown_R", [](const Fl& r) { return r.getStepChamferDownR(); }, 1000);
    flightCount(s2, "mEditBoxNonSlipCount", [](const Fl& r) { return r.getNonSlipCount(); });
    // The groove spacings and widths are read straight from the fields, so their stored values
    // stay visible in disabled boxes when grooves are off. Only the count goes through a getter
    // that takes the switch into account.
    flightLength("pouSetting2", "mEditBoxNonSlipSpace_endpoint", &Fl::mEditBoxNonSlipSpace_endpoint);
    flightLength(s2, "mNonSlipEdgeSpace", &Fl::mNonSlipEdgeSpace);
    flightLength(s2, "mNonSlipShaftSpace", &Fl::mNonSlipShaftSpace);
    flightLength("pouSetting2", "mEditBoxNonSlipSpace_each", &Fl::mEditBoxNonSlipSpace_each);
    flightLength("pouSetting2", "mEditBoxNonSlipWidth1", &Fl::mEditBoxNonSlipWidth1);
    flightLength("pouSetting2", "mEditBoxNonSlipWidth2", &Fl::mEditBoxNonSlipWidth2);
    flightLength("pouSetting2", "mEditBoxNonSlipdepth", &Fl::mEditBoxNonSlipdepth);
    flightCheck("mSetSlip", &Fl::mSetSlip);
    // The check box can show a mixed state, but the boxes need a yes or no: a single flight
    // without grooves disables them all.
    const bool slip = stairFlagEverywhere(flights, [](const Fl& r) { return r.mSetSlip; });
    for (const char* box : {"mEditBoxNonSlipCount", "mEditBoxNonSlipdepth", "mEditBoxNonSlipWidth1", "mEditBoxNonSlipWidth2",
                            "mNonSlipEdgeSpace", "mNonSlipShaftSpace", "mEditBoxNonSlipSpace_each",
                            "mEditBoxNonSlipSpace_endpoint"})
        enableStairWidget(widget(box), slip);
    flightCheck("mSetChamfer", &Fl::mSetChamfer);
    const bool chamfer = stairFlagEverywhere(flights, [](const Fl& r) { return r.mSetChamfer; });
    for (const char* box : {"mEditBoxStepChamferUpper_W", "mEditBoxStepChamferUpper_H", "mEditBoxStepChamferDown_R"})
        enableStairWidget(widget(box), chamfer);

    // Landing and flight bars.
    const char* top = "toppou";
    const char* bottom = "bottompou";
    // Names ending in Radius go through flightDiameter and spacings through flightLength
    // throughout the bar groups. A new field must follow the same split or its box will be off by
    // a factor of two.
    flightLength(top, "mTopHooping_EdgeSpace", &Fl::mTopHooping_EdgeSpace);
    flightLength(top, "mTopHooping_ShaftSpace", &Fl::mTopHooping_ShaftSpace);
    flightDiameter(top, "mTopHooping_Radius", &Fl::mTopHooping_Radius);
    flightLength(top, "mTopHooping_Space", &Fl::mTopHooping_Space);
    flightCheck("topavoidlongi", &Fl::topavoidlongi);
    flightDiameter(top, "mTopLongitudinal_Radius", &Fl::mTopLongitudinal_Radius);
    flightLength(top, "mTopLongitudinal_SpaceMax", &Fl::mTopLongitudinal_SpaceMax);
    flightLength(bottom, "mBottomHooping_EdgeSpace", &Fl::mBottomHooping_EdgeSpace);
    flightLength(bottom, "mBottomHooping_ShaftSpace", &Fl::mBottomHooping_ShaftSpace);
    flightDiameter(bottom, "mBottomHooping_Radius", &Fl::mBottomHooping_Radius);
    flightLength(bottom, "mBottomHooping_Space", &Fl::mBottomHooping_Space);
    flightDiameter(bottom, "mBottomLongitudinal_Radius", &Fl::mBottomLongitudinal_Radius);
    flightLength(bottom, "mBottomLongitudinal_SpaceMax", &Fl::mBottomLongitudinal_SpaceMax);
    const char* fp = "flightpou";
    flightLength(fp, "mFlightLongitudinal_TopEdgeSpace", &Fl::mFlightLongitudinal_TopEdgeSpace);
    flightDiameter(fp, "mFlightLongitudinal_TopRadius", &Fl::mFlightLongitudinal_TopRadius);
    flightLength(fp, "mFlightLongitudinal_TopSpace", &Fl::mFlightLongitudinal_TopSpace);
    flightLength(fp, "mFlightLongitudinal_TopShaftSpace", &Fl::mFlightLongitudinal_TopShaftSpace);
    flightDiameter(fp, "mFlightHooping_Radius", &Fl::mFlightHooping_Radius);
    flightLength(fp, "mFlightHooping_Space", &Fl::mFlightHooping_Space);
    flightLength(fp, "mFlightLongitudinal_BottomEdgeSpace", &Fl::mFlightLongitudinal_BottomEdgeSpace);
    flightDiameter(fp, "mFlightLongitudinal_BottomRadius", &Fl::mFlightLongitudinal_BottomRadius);
    flightLength(fp, "mFlightLongitudinal_BottomSpace", &Fl::mFlightLongitudinal_BottomSpace);
    flightLength(fp, "mFlightLongitudinal_BottomShaftSpace", &Fl::mFlightLongitudinal_BottomShaftSpace);

    // Lifting points and step holes.
    const char* s5 = "Setting5";
    const char* lp = "liftpointpm";
    // Each call refills its own list from the library, so rings added since the last display are
    // offered as well.
    showRingList("mRingTypeName", flights, &Fl::mRingTypeName);
    showRingList("mSideRingTypeName", flights, &Fl::mSideRingTypeName);
    flightCount(lp, "mLiftPoint_EachCount", [](const Fl& r) { return r.mLiftPoint_EachCount; });
    flightDiameter(lp, "mLiftPointRebar_Radius", &Fl::mLiftPointRebar_Radius);
    flightLength(lp, "mLiftPoint_EdgeSpace", &Fl::mLiftPoint_EdgeSpace);
    flightLength(lp, "mLiftPoint_EachSpace", &Fl::mLiftPoint_EachSpace);
    flightLength(lp, "mLiftPointRebar_EdgeSpace", &Fl::mLiftPointRebar_EdgeSpace);
    // Kept in a variable because the same two buttons are used again below, where they are enabled
    // whatever the flights hold.
    const auto side = options(s5, "mSideLiftPointType", 2);
    // The stored type is 0-based and serves directly as the button index, unlike the flight count.
    setOptionalRadioGroup(side, commonValue(flights, [](const Fl* r) { return r->mSideLiftPointType; }));
    flightCheck("mCreateLiftPoint_Side", &Fl::mCreateLiftPoint_Side);
    // Rule 11.
    for (CEGUI::Window* option : side)
        enableStairWidget(option, true);
    // The ring list and its labels are shown only when every flight uses side type 1; one flight
    // of type 0 hides them all.
    const bool sideRings = stairFlagEverywhere(flights, [](const Fl& r) { return r.mSideLiftPointType == 1; });
    for (const char* w : {"mSideRingTypeName", "Label_Diameter_X232232"})
        if (CEGUI::Window* x = widget(s5, w))
            x->setVisible(sideRings);
    // This label is searched for in the window tree below the page, not through widget() like the
    // controls above.
    if (CEGUI::Window* label = findWindowBelow(page(s5), "mSideRingTypeName_label"))
        label->setVisible(sideRings);
    flightCheck("mIsCreateStepHole", &Fl::mIsCreateStepHole);
    flightLength(s5, "mEditBoxStepHoleEdgeSpace", &Fl::mEditBoxStepHoleEdgeSpace);
    // Whole numbers differ by at least 1, so with a tolerance of 1e-4 spans of 3 and 4 count as
    // different and only equal ones as common.
    setOptionalIntText(widget(s5, "mStepHoleSpan"),
                       commonIntValueAsFloat(flights, [](const Fl& r) { return r.mStepHoleSpan; }, 1e-4f));
    // The arrangement also governs the span box below, which is enabled only if every flight uses
    // arrangement 1.
    setOptionalRadioGroup(options(s5, "mStepHoleArrangeType", 2),
                          commonValue(flights, [](const Fl* r) { return r->mStepHoleArrangeType; }));
    // Rule 12.
    enableStairWidget(widget(s5, "mStepHoleSpan"), stairFlagEverywhere(flights, [](const Fl& r) { return r.mStepHoleArrangeType == 1; }));
    flightDiameter("pou2", "mEditBoxStepHoleRadius", &Fl::mEditBoxStepHoleRadius);
    flightDiameter("pou2", "mEditBoxStepHoleRadius2", &Fl::mEditBoxStepHoleRadius2);
    flightLength("pou2", "mEditBoxStepHoleDepth1", &Fl::mEditBoxStepHoleDepth1);
    setOptionalComboIndex(widget(s5, "mStepHole_M3Type"), commonValue(flights, [](const Fl* r) { return r->mStepHole_M3Type; }));
    flightCheck("mIsCreateStepHole_M3", &Fl::mIsCreateStepHole_M3);

    // Edge and key-hole bars.
    const char* s6 = "Setting6";
    flightCheck("mCreateEdgeRebar", &Fl::mCreateEdgeRebar);
    flightDiameter(s6, "mEdgeRebar_TopRadius", &Fl::mEdgeRebar_TopRadius);
    flightDiameter(s6, "mEdgeRebar_BottomRadius", &Fl::mEdgeRebar_BottomRadius);
    flightCount(s6, "mKeyHoleRebar_Count", [](const Fl& r) { return r.mKeyHoleRebar_Count; });
    flightDiameter(s6, "mKeyHoleRebar_Radius", &Fl::mKeyHoleRebar_Radius);
    // The spelling "Lenght" is part of the control's name as well as the field's. Changing it in
    // the string alone would make the lookup miss, and the box would no longer be updated.
    flightLength("keyholerb", "mKeyHoleRebar_LenghtX", &Fl::mKeyHoleRebar_LenghtX);
    flightLength("keyholerb", "mKeyHoleRebar_LenghtZ", &Fl::mKeyHoleRebar_LenghtZ);
}

}  // namespace zel
