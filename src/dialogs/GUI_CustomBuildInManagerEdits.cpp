// What an edit in the settings library manager does to the selected record: names, bounded
// numbers per kind, wall built-in line directions, ring type and beam torsion choice.
#include "dialogs/GUI_CustomBuildInManager.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "catalogue/WallBuildInProperty.h"
#include "catalogue/WaterStopProperty2.h"
#include "dialogs/DialogNumbers.h"
#include "dialogs/GUI_BeamSetting.h"
#include "foundation/LogBase.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

// A float counts as unchanged within this.
constexpr float kRecordTolerance = 0.0001f;

// How a bound treats its ends.
enum class BoundEnd : uint8_t { Open, Closed, None };

// A range test with its own rule for each end, used in metres by the tables and box checks below.
// Many limits sit 0.0001 beside the round value, so the round value passes despite float rounding:
// with an open low end of 0.0999, an entry of 100 mm becomes 0.1 and is held, while 99 mm becomes
// 0.099 and is not.
struct FloatBound {
    float low;
    BoundEnd lowEnd;
    float high;
    BoundEnd highEnd;
    bool holds(float v) const
    {
        // An end marked None passes whatever v is, and the number stored beside it is never
        // compared.
        const bool lowOk = lowEnd == BoundEnd::None || (lowEnd == BoundEnd::Open ? v > low : v >= low);
        const bool highOk = highEnd == BoundEnd::None || (highEnd == BoundEnd::Open ? v < high : v <= high);
        return lowOk && highOk;
    }
};

// The second 0 is only a filler for the missing upper end; the bound accepts every value greater
// than zero.
constexpr FloatBound kAbove0{0, BoundEnd::Open, 0, BoundEnd::None};
// For bar radii entered as a diameter in millimetres: 40 becomes 0.02 and is held, 41 becomes
// 0.0205 and is refused, and so is 0.
constexpr FloatBound kRadius{0, BoundEnd::Open, 0.0202f, BoundEnd::Open};

// Stores v into the field when it is within the bound and differs from the stored value.
bool setBoundedFloat(float& field, float v, FloatBound bound)
{
    // False covers both a refused value and one that is already stored, so callers cannot tell the
    // two apart. The tolerance is 0.1 mm in metres: a half size of 0.1 (200 mm typed) stays as it
    // is when 200.1 is entered, since that moves it by only 0.00005.
    if (!bound.holds(v) || std::fabs(v - field) <= kRecordTolerance)
        return false;
    field = v;
    return true;
}

// Both ends are inclusive. The value arrives as 64 bits and is narrowed only after the range
// check, so a huge entry is refused instead of wrapping into the range.
bool setBoundedInt(int32_t& field, int64_t v, int64_t low, int64_t high)
{
    if (v < low || v > high || v == field)
        return false;
    field = int32_t(v);
    return true;
}

// The typed number: the decimal value, or with wholeOnly its whole part; nothing when it is not
// a number or lies beyond the dialogs' limit. An empty entry reads as 0.
std::optional<double> readEntry(const std::string& text, bool wholeOnly)
{
    bool blank = true;
    for (char c : text)
        if (c != ' ' && c != '\t')
            blank = false;
    // A cleared box therefore goes on as 0, and the bound of the field decides: one that allows 0
    // stores it, one that starts above 0 leaves the old value in place.
    if (blank)
        return 0.0;
    const std::optional<double> value = leadingDialogNumber(text);
    // Text that yields no leading number is treated like a blank entry and reads as 0.
    if (!value)
        return 0.0;
    if (std::fabs(*value) > kDialogNumberLimit)
        return std::nullopt;
    // Truncation goes towards zero, so 12.7 becomes 12 and -12.7 becomes -12.
    return wholeOnly ? std::trunc(*value) : *value;
}

// Ties an edit box name to the member it writes, the factor from the typed millimetres to the
// stored metres, and the bound, which applies after the factor. A new numeric box of this kind
// needs only a new row.
struct GroutSleeveBox {
    const char* box;
    float GroutSleeveProperty::*field;
    float factor;
    FloatBound bound;
};

// Factor 0.001 turns millimetres into metres; 0.0005 also halves, because these boxes take a
// diameter while the field holds a radius. An outside diameter of 40 gives 0.02, within 0.0049 to
// 0.0501. The box names must match the caller's strings exactly, including their spelling.
const GroutSleeveBox kGroutSleeveBoxes[] = {
    {"mHeightTotal", &GroutSleeveProperty::heightTotal, 0.001f, {0.0999f, BoundEnd::Open, 0.8001f, BoundEnd::Open}},
    {"mHeightTop", &GroutSleeveProperty::heightTop, 0.001f, {0, BoundEnd::Closed, 0.5001f, BoundEnd::Open}},
    {"mOutSideRadius_top", &GroutSleeveProperty::outSideRadius_top, 0.0005f, {0.0049f, BoundEnd::Open, 0.0501f, BoundEnd::Open}},
    {"mOutSideRadius_bottom", &GroutSleeveProperty::outSideRadius_bottom, 0.0005f, {0.0049f, BoundEnd::Open, 0.0501f, BoundEnd::Open}},
    {"mRebarLenghtTop", &GroutSleeveProperty::rebarLengthTop, 0.001f, {0.0099f, BoundEnd::Open, 0.5001f, BoundEnd::Open}},
    {"mRebarLengthBottom", &GroutSleeveProperty::rebarLengthBottom, 0.001f, {0.0099f, BoundEnd::Open, 0.5001f, BoundEnd::Open}},
    {"mGroutMargin_Top", &GroutSleeveProperty::groutMargin_Top, 0.001f, {0.0099f, BoundEnd::Open, 0.3001f, BoundEnd::Open}},
    {"mGroutMargin_Bottom", &GroutSleeveProperty::groutMargin_Bottom, 0.001f, {0.0099f, BoundEnd::Open, 0.3001f, BoundEnd::Open}},
    {"mGroutRadius_Top", &GroutSleeveProperty::groutRadius_Top, 0.0005f, {0.0049f, BoundEnd::Open, 0.0501f, BoundEnd::Open}},
    {"mGroutRadius_Bottom", &GroutSleeveProperty::groutRadius_Bottom, 0.0005f, {0.0049f, BoundEnd::Open, 0.0501f, BoundEnd::Open}},
    {"mInsideRadius", &GroutSleeveProperty::insideRadius, 0.0005f, kRadius},
};

struct RingBox {
    const char* box;
    float RingRebarProperty::*field;
    float factor;
    FloatBound bound;
};

// Same scheme as the grout sleeve table. The two lengths L3 and L4 may be negative, down to -900
// mm, while H3, L1 and L2 may be 0 but not less.
const RingBox kRingBoxes[] = {
    {"mHeightTotal", &RingRebarProperty::heightTotal, 0.001f, {0.0799f, BoundEnd::Open, 1.5001f, BoundEnd::Open}},
    {"mHeightH1", &RingRebarProperty::heightH1, 0.001f, {0.0399f, BoundEnd::Open, 0.3001f, BoundEnd::Open}},
    {"mHeightH3", &RingRebarProperty::heightH3, 0.001f, {0, BoundEnd::Closed, 0.2001f, BoundEnd::Open}},
    {"mRebarRadius", &RingRebarProperty::rebarRadius, 0.0005f, kRadius},
    {"mRebarRadius2", &RingRebarProperty::rebarRadius2, 0.0005f, kRadius},
    {"mRingDiameterD1", &RingRebarProperty::ringDiameterD1, 0.001f, {0.0299f, BoundEnd::Open, 0.2001f, BoundEnd::Open}},
    {"mWidthL1", &RingRebarProperty::widthL1, 0.001f, {0, BoundEnd::Closed, 2.0001f, BoundEnd::Open}},
    {"mLengthL2", &RingRebarProperty::lengthL2, 0.001f, {0, BoundEnd::Closed, 1.5001f, BoundEnd::Open}},
    {"mLengthL3", &RingRebarProperty::lengthL3, 0.001f, {-0.9001f, BoundEnd::Closed, 0.9001f, BoundEnd::Open}},
    {"mLengthL4", &RingRebarProperty::lengthL4, 0.001f, {-0.9001f, BoundEnd::Closed, 0.9001f, BoundEnd::Open}},
};

// Bar groups of the plan-notation page: 0 none (sizes), 1 top, 2 bottom, 3 twist, 4 hoop.
struct BeamFloatBox {
    // The group does not affect whether a value is stored; acceptNumber uses it afterwards to find
    // the steel grade that belongs to the bar value.
    const char* box;
    float Beam2D_Data::*field;
    float factor;
    FloatBound bound;
    int group;
};

// Unlike kRadius this lets 0 through, for bars that may be left out.
constexpr FloatBound kBeamRadius0{0, BoundEnd::Closed, 0.0202f, BoundEnd::Open};
// Also lets 0 through, with a small margin below it; -1 mm typed becomes -0.0005 and is refused.
constexpr FloatBound kBeamRadiusM{-0.0001f, BoundEnd::Closed, 0.0202f, BoundEnd::Open};
// Accepts 50 to 600 mm: 50 becomes 0.05, just above the low end, and 600 becomes 0.6, just below
// the high end.
constexpr FloatBound kBeamSpacing{0.0499f, BoundEnd::Closed, 0.6001f, BoundEnd::Closed};

// A box name may stand in one row only, here and in kBeamIntBoxes together. The lookups do not
// stop at the first match, so a repeated name would write two fields and let the last row set the
// group.
const BeamFloatBox kBeamFloatBoxes[] = {
    {"mWidth", &Beam2D_Data::width, 0.001f, {0.0999f, BoundEnd::Open, 0.8001f, BoundEnd::Open}, 0},
    {"mHeight", &Beam2D_Data::height, 0.001f, {0.0999f, BoundEnd::Open, 2.5001f, BoundEnd::Open}, 0},
    {"mOffset_y", &Beam2D_Data::offset_y, 0.001f, {-0.8001f, BoundEnd::Closed, 0.8001f, BoundEnd::Closed}, 0},
    {"mHeightOnsite_0", &Beam2D_Data::heightOnsite_0, 0.001f, {-0.0001f, BoundEnd::Open, 2.5001f, BoundEnd::Open}, 0},
    {"mHeightOnsite_1", &Beam2D_Data::heightOnsite_1, 0.001f, {-0.0001f, BoundEnd::Open, 2.5001f, BoundEnd::Open}, 0},
    {"mRebarRadius_Top", &Beam2D_Data::rebarRadius_Top, 0.0005f, kRadius, 1},
    {"mRebarRadius_Top2", &Beam2D_Data::rebarRadius_Top2, 0.0005f, kBeamRadius0, 1},
    {"mRebarRadius2_Top", &Beam2D_Data::rebarRadius2_Top, 0.0005f, kBeamRadius0, 1},
    {"mRebarRadius2_Top2", &Beam2D_Data::rebarRadius2_Top2, 0.0005f, kBeamRadius0, 1},
    {"mRebarRadius_Bottom", &Beam2D_Data::rebarRadius_Bottom, 0.0005f, kRadius, 2},
    {"mRebarRadius_Bottom2", &Beam2D_Data::rebarRadius_Bottom2, 0.0005f, kRadius, 2},
    {"mRebarRadius2_Bottom", &Beam2D_Data::rebarRadius2_Bottom, 0.0005f, kBeamRadiusM, 2},
    {"mRebarRadius2_Bottom2", &Beam2D_Data::rebarRadius2_Bottom2, 0.0005f, kBeamRadiusM, 2},
    {"mRebarRadius_Twist", &Beam2D_Data::rebarRadius_Twist, 0.0005f, kRadius, 3},
    {"mRebarRadius_Hoop", &Beam2D_Data::rebarRadius_Hoop, 0.0005f, kRadius, 4},
    {"mRebarSpaceDensty_Hoop", &Beam2D_Data::rebarSpaceDensty_Hoop, 0.001f, kBeamSpacing, 4},
    {"mRebarSpace_Hoop", &Beam2D_Data::rebarSpace_Hoop, 0.001f, kBeamSpacing, 4},
};

// Counts are stored as typed, so there is no factor, and low and high are both allowed values.
struct BeamIntBox {
    const char* box;
    int32_t Beam2D_Data::*field;
    int32_t low, high;
    int group;
};

// The first top and bottom counts and the hoop limbs start at 2, so clearing those boxes, which
// reads as 0, is refused and keeps the old count. The other counts accept 0.
const BeamIntBox kBeamIntBoxes[] = {
    {"mRebarCount_Top", &Beam2D_Data::rebarCount_Top, 2, 24, 1},
    {"mRebarCount_Top2", &Beam2D_Data::rebarCount_Top2, 0, 24, 1},
    {"mRebarCount2_Top", &Beam2D_Data::rebarCount2_Top, 0, 24, 1},
    {"mRebarCount2_Top2", &Beam2D_Data::rebarCount2_Top2, 0, 24, 1},
    {"mRebarCount_Top_UnExtended", &Beam2D_Data::rebarCount_Top_UnExtended, 0, 20, 1},
    {"mRebarCount2_Top_UnExtended", &Beam2D_Data::rebarCount2_Top_UnExtended, 0, 20, 1},
    {"mRebarCount_Bottom", &Beam2D_Data::rebarCount_Bottom, 2, 24, 2},
    {"mRebarCount_Bottom2", &Beam2D_Data::rebarCount_Bottom2, 0, 24, 2},
    {"mRebarCount2_Bottom", &Beam2D_Data::rebarCount2_Bottom, 0, 24, 2},
    {"mRebarCount2_Bottom2", &Beam2D_Data::rebarCount2_Bottom2, 0, 24, 2},
    {"mRebarCount_Bottom_UnExtended", &Beam2D_Data::rebarCount_Bottom_UnExtended, 0, 20, 2},
    {"mRebarCount2_Bottom_UnExtended", &Beam2D_Data::rebarCount2_Bottom_UnExtended, 0, 20, 2},
    {"mRebarCount_Twist", &Beam2D_Data::rebarCount_Twist, 0, 16, 3},
    {"mRebarCount_HoopLimb", &Beam2D_Data::rebarCount_HoopLimb, 2, 6, 4},
};

// Groups outside 1 to 4 give 0, which differs from the value 4 that acceptNumber tests for.
int32_t gradeOfBeamGroup(const Beam2D_Data& beam, int group)
{
    switch (group) {
    case 1: return beam.rebarIntensity_Top;
    case 2: return beam.rebarIntensity_Bottom;
    case 3: return beam.rebarIntensity_Twist;
    case 4: return beam.rebarIntensity_Hoop;
    default: return 0;
    }
}

// Does nothing while the main window or its beam setting panel does not exist, so callers need no
// check of their own.
void refreshBeamSettingPanel()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->beamSetting)
        main->beamSetting->refresh();
}

}  // namespace

// ---- text handler ------------------------------------------------------------------------------

bool GUI_CustomBuildInManager::acceptText(int32_t kind, const std::string& box, const std::string& text)
{
    // Handles the name box of every kind, and the numeric boxes of grout sleeves only; numbers of
    // the other kinds go through acceptNumber.
    const auto record = currentRecord(kind);
    if (!record)
        return false;
    // Runs as soon as a record is selected, before the box is identified, so it also happens when
    // the text is then refused.
    clearUndoHistory(true);
    // Indexed by the kind number, so the order must follow the kind constants. "Name" stands at
    // both 0 and 8, which is why the box is compared with the entry of its own kind and not
    // searched for in the whole list.
    static const char* const kNameBoxes[10] = {"Name",        "mName_GroutSleeve",  "cableBox_Name", "WaterStop_Name",
                                               "mName_WalkingRebar", "mName_RingRebar", "mColumnName",  "mBeamName",
                                               "Name",        "SteelPipeWalkingName"};
    // The range check has to come first, because kind is used as an array index right after it.
    if (kind >= 0 && kind < 10 && box == kNameBoxes[kind]) {
        if (!getPropertyLibrary(kind).rename(record->name, text))
            return false;
        // Reached only after a successful rename; a refused one returns with the list untouched.
        showKind(kind, true);
        if (kind == kPropertyGroutSleeve)
            refreshWallSettingPanel();
        return true;
    }
    if (kind != kPropertyGroutSleeve)
        return false;
    for (const GroutSleeveBox& entry : kGroutSleeveBoxes) {
        if (box != entry.box)
            continue;
        // Sleeve sizes use whole millimetres, so 12.9 is taken as 12 before the factor is applied.
        const std::optional<double> typed = readEntry(text, true);
        bool accepted = false;
        if (typed) {
            const float v = float(*typed) * entry.factor;
            accepted = editCurrent(kind, [&](propertyBase& r) {
                return setBoundedFloat(static_cast<GroutSleeveProperty&>(r).*entry.field, v, entry.bound);
            });
        }
        if (accepted)
            markRecordChanged(kind, record->name);
        // Runs for this box whether or not the value was accepted, and after the edit, so the
        // choice is made with the radius that is now stored.
        if (std::strcmp(entry.box, "mInsideRadius") == 0)
            rechooseGroutSleeves();
        return accepted;
    }
    return false;
}

// ---- number handler ----------------------------------------------------------------------------

bool GUI_CustomBuildInManager::acceptNumber(int32_t kind, const std::string& box, const std::string& text)
{
    // Wraps acceptNumberChecked with what must surround an edit: the undo step before it, and the
    // label, message and panel updates after it. Those follow-ups also run when the value was
    // refused, so the result is kept and returned last.
    const auto record = currentRecord(kind);
    if (!record)
        return false;
    // Must come before the edit so that the undo step holds the old values. Grout sleeves are left
    // out: their boxes are handled in acceptText, and acceptNumberChecked has no case for them.
    if (kind != kPropertyGroutSleeve)
        pushRecordUndo(kind, record->name);
    const bool accepted = acceptNumberChecked(kind, box, text);
    // The capacity follows the bar radius; written again also when the value was refused.
    if (kind == kPropertyRingRebar && box == "mRebarRadius")
        updateCapacityLabel();
    if (kind == kPropertyBeamSection) {
        // A bar value of a group whose grade is undefined cannot give bars: say so either way.
        const auto beam = currentRecordAs<Beam2D_Data>(kind);
        // Stays 0 for boxes such as mWidth that describe no bars, and then no grade is looked at.
        int group = 0;
        for (const BeamFloatBox& entry : kBeamFloatBoxes)
            if (box == entry.box)
                group = entry.group;
        for (const BeamIntBox& entry : kBeamIntBoxes)
            if (box == entry.box)
                group = entry.group;
        if (beam && group != 0 && gradeOfBeamGroup(*beam, group) == 4)
            consolePrint(kUndefinedGrade, kConsoleHint);
    }
    if (kind == kPropertyBeamBuildIn)
        refreshBeamSettingPanel();
    return accepted;
}

bool GUI_CustomBuildInManager::acceptNumberChecked(int32_t kind, const std::string& box, const std::string& text)
{
    // Expects a selected record and uses it without a test; acceptNumber has already returned if
    // there is none.
    const auto record = currentRecord(kind);
    const std::string name = record->name;
    // For these four kinds a fraction is dropped, so 250.8 counts as 250. The remaining kinds keep
    // their decimals.
    const bool wholeOnly = kind == kPropertyColumnSection || kind == kPropertyBeamSection || kind == kPropertyCableBox ||
                           kind == kPropertyWaterStop;
    // Notes and materials are stored as typed.
    const bool textBox = box == "comment" || box == "cableBox_MaterialQuality" || box == "WaterStop_MaterialQuality";
    // Text boxes get a dummy 0 so that they skip number parsing; otherwise a note starting with a
    // number beyond the limit would be refused.
    const std::optional<double> typed = textBox ? std::optional<double>(0.0) : readEntry(text, wholeOnly);
    if (!typed)
        return false;
    const double value = *typed;
    const float v = float(value);
    bool changed = false;
    // Cleared by the note boxes: their edit still counts as accepted, but markRecordChanged is not
    // called for it.
    bool mark = true;

    switch (kind) {
    case kPropertyWallBuildIn:
        changed = editCurrent(kind, [&](propertyBase& base) {
            auto& r = static_cast<WallBuildInProperty&>(base);
            // The box shows the full size while the record keeps half of it in metres, hence
            // 0.0005: 200 typed is stored as 0.1. The plain and the cablebox variant write the
            // same field.
            if (box == "size_x" || box == "size_x_cablebox")
                return setBoundedFloat(r.halfSize_x, v * 0.0005f, kAbove0);
            if (box == "size_y" || box == "size_y_cablebox")
                return setBoundedFloat(r.halfSize_y, v * 0.0005f, kAbove0);
            if (box == "size_x_top_cablebox")
                return setBoundedFloat(r.halfSize_x_top, v * 0.0005f, kAbove0);
            // The low end just below 0 makes 0 a valid entry; the largest whole value is 50 mm.
            if (box == "size_z")
                return setBoundedFloat(r.size_z, v * 0.001f, {-0.0001f, BoundEnd::Open, 0.0501f, BoundEnd::Open});
            if (box == "mSize_Edge_x")
                return setBoundedFloat(r.size_Edge_x, v * 0.001f, {-0.0001f, BoundEnd::Open, 0.0501f, BoundEnd::Open});
            if (box == "size_z_cablebox")
                return setBoundedFloat(r.size_z_cablebox, v * 0.001f, {0.0099f, BoundEnd::Open, 0.1001f, BoundEnd::Open});
            if (box == "mOutPutLineLength_top")
                return setBoundedFloat(r.outPutLineLength_top, v * 0.001f,
                                       {0.0099f, BoundEnd::Open, 1.5001f, BoundEnd::Closed});
            if (box == "mOutPutLineInsideCableBoxDistance")
                return setBoundedFloat(r.outPutLineInsideCableBoxDistance, v * 0.001f,
                                       {0, BoundEnd::Closed, 0.0401f, BoundEnd::Closed});
            if (box == "comment") {
                r.comment = text;
                mark = false;
                return true;
            }
            return false;
        });
        break;
    case kPropertyCableBox:
    case kPropertyWaterStop: {
        // Sizes in whole millimetres; a zero or oversized item would break the booleans of the
        // members it is cut from.
        const int64_t n = int64_t(value);
        // Returns true for every value in range, even an unchanged one, so entering the same size
        // again still marks the record. The range is checked on the 64-bit number before it is
        // narrowed.
        auto size = [&](int32_t& field, bool positive) {
            const int64_t low = positive ? 1 : 0;
            if (n < low || n > kMaxItemSize)
                return false;
            field = int32_t(n);
            return true;
        };
        changed = editCurrent(kind, [&](propertyBase& base) {
            if (kind == kPropertyCableBox) {
                auto& r = static_cast<CableBoxProperty2&>(base);
                // The comma stores the text and then yields true, so every entry is accepted, an
                // empty one included.
                if (box == "cableBox_MaterialQuality")
                    return r.materialQuality = text, true;
                if (box == "cableBox_Width")
                    return size(r.width, true);
                if (box == "cableBox_Length")
                    return size(r.length, true);
                if (box == "cableBox_Height")
                    return size(r.height, true);
                // Locknut counts and diameters may be 0, unlike the outer sizes above, which start
                // at 1.
                if (box == "cableBox_LocknutCount")
                    return size(r.locknutCount, false);
                if (box == "cableBox_LocknutDiameter")
                    return size(r.locknutDiameter, false);
                if (box == "cableBox_LocknutCount2")
                    return size(r.locknutCount2, false);
                if (box == "cableBox_LocknutDiameter2")
                    return size(r.locknutDiameter2, false);
                return false;
            }
            auto& r = static_cast<WaterStopProperty2&>(base);
            if (box == "WaterStop_MaterialQuality")
                return r.materialQuality = text, true;
            if (box == "WaterStop_Diameter")
                return size(r.diameter, true);
            if (box == "WaterStop_Height")
                return size(r.height, true);
            return false;
        });
        break;
    }
    case kPropertyWalkingRebar:
    case kPropertySteelPipeWalking:
        changed = editCurrent(kind, [&](propertyBase& base) {
            // Both kinds share this record type and differ only in their box names. Values are
            // stored in metres and count as changed even when equal to the old ones.
            auto& r = static_cast<WalkingRebarProperty&>(base);
            const float m = v * 0.001f;
            if (box == "mWalkingRebar_height" || box == "SteelPipeWalk_height")
                return r.height = m, true;
            if (box == "mWalkingRebar_width" || box == "SteelPipeWalk_width")
                return r.width = m, true;
            // Typing a diameter also sets the mode that goes with it, so the two are changed in
            // one edit.
            if (box == "mWalkingRebar_top" || box == "SteelPipeWalk_top")
                return r.diameter_top = m, r.topMode = 1, true;
            if (box == "mWalkingRebar_side")
                return r.diameter_side = m, r.sideMode = 0, true;
            if (box == "mWalkingRebar_bottom")
                return r.diameter_bottom = m, r.bottomMode = 0, true;
            // The steel pipe page has one box for side and bottom, so both diameters and both
            // modes are written together.
            if (box == "SteelPipeWalk_side")
                return r.diameter_side = m, r.diameter_bottom = m, r.sideMode = 0, r.bottomMode = 0, true;
            return false;
        });
        break;
    case kPropertyRingRebar:
        // The pass over the table ends with at most one edit, as each box name occurs once; an
        // unknown box leaves changed false.
        for (const RingBox& entry : kRingBoxes)
            if (box == entry.box)
                changed = editCurrent(kind, [&](propertyBase& base) {
                    return setBoundedFloat(static_cast<RingRebarProperty&>(base).*entry.field, v * entry.factor,
                                           entry.bound);
                });
        break;
    case kPropertyColumnSection: {
        const float m = v * 0.001f;
        const float r2 = v * 0.0005f;
        const int64_t n = int64_t(value);
        constexpr FloatBound kSize{0.1999f, BoundEnd::Closed, 1.5001f, BoundEnd::Closed};
        constexpr FloatBound kSpacing{0.0999f, BoundEnd::Open, 0.3001f, BoundEnd::Open};
        changed = editCurrent(kind, [&](propertyBase& base) {
            auto& r = static_cast<Column2D_Data&>(base);
            bool ok = false;
            // Set only when a stored value really changed, so a refused or repeated entry does not
            // lay the bars out again. Radii and hoop spacings leave it false.
            bool relayout = false;
            if (box == "mSize_x" || box == "mSize_c")
                ok = relayout = setBoundedFloat(r.size_x, m, kSize);
            else if (box == "mSize_y")
                ok = relayout = setBoundedFloat(r.size_y, m, kSize);
            else if (box == "mRbCount_BSide" || box == "mRbCount_HSide") {
                // At most kMaxSideBars bars between the corners of a side.
                if (n < 0 || n > kMaxSideBars)
                    return false;
                // The box counts the bars between the corners, while the setters take the whole
                // side including its two corner bars: 3 typed is passed on as 5. The branch leaves
                // relayout false and relies on the setters' result alone.
                ok = box == "mRbCount_BSide" ? r.setBSideCount(int32_t(n) + 2) : r.setHSideCount(int32_t(n) + 2);
            } else if (box == "mRbCountEachPosition_BSide")
                ok = relayout = setBoundedInt(r.rbCountEachPosition_BSide, n, 1, 3);
            else if (box == "mRbCountEachPosition_HSide")
                ok = relayout = setBoundedInt(r.rbCountEachPosition_HSide, n, 1, 3);
            else if (box == "mRbCountEachPosition_Conner")
                ok = relayout = setBoundedInt(r.rbCountEachPosition_Conner, n, 1, 3);
            else if (box == "mRbCountEachPosition_Cycle")
                ok = relayout = setBoundedInt(r.rbCountEachPosition_Cycle, n, 1, 3);
            else if (box == "mRbCount_Cycle") {
                // The order matters: the old hoops are dropped, the bars are laid out for the new
                // count, and only then is a hoop added around them. It does this itself instead of
                // setting relayout, which would lay out again after the hoop was added.
                ok = setBoundedInt(r.rbCount_Cycle, n, 6, 60);
                if (ok) {
                    r.hoops.clear();
                    r.relayout();
                    r.addHoopAroundBars(true);
                }
            } else if (box == "mRbRadius_BSide")
                ok = setBoundedFloat(r.rbRadius_BSide, r2, kRadius);
            else if (box == "mRbRadius_HSide")
                ok = setBoundedFloat(r.rbRadius_HSide, r2, kRadius);
            else if (box == "mRbRadius_Conner" || box == "mRbRadius_Conner2")
                ok = setBoundedFloat(r.rbRadius_Conner, r2, kRadius);
            else if (box == "mHoopRaduis")
                ok = setBoundedFloat(r.hoopRadius, r2, kRadius);
            else if (box == "mHoopSpace1")
                ok = setBoundedFloat(r.hoopSpace1, m, kSpacing);
            else if (box == "mHoopSpace2")
                ok = setBoundedFloat(r.hoopSpace2, m, kSpacing);
            if (relayout)
                r.relayout();
            return ok;
        });
        break;
    }
    case kPropertyBeamSection:
        // Both tables are searched, but a box name occurs in only one of them, so at most one
        // field is edited.
        for (const BeamFloatBox& entry : kBeamFloatBoxes)
            if (box == entry.box)
                changed = editCurrent(kind, [&](propertyBase& base) {
                    return setBoundedFloat(static_cast<Beam2D_Data&>(base).*entry.field, v * entry.factor, entry.bound);
                });
        for (const BeamIntBox& entry : kBeamIntBoxes)
            if (box == entry.box)
                changed = editCurrent(kind, [&](propertyBase& base) {
                    return setBoundedInt(static_cast<Beam2D_Data&>(base).*entry.field, int64_t(value), entry.low,
                                         entry.high);
                });
        break;
    case kPropertyBeamBuildIn:
        changed = editCurrent(kind, [&](propertyBase& base) {
            auto& r = static_cast<BeamBuildInProperty&>(base);
            if (box == "size_x")
                return setBoundedFloat(r.halfSize_x, v * 0.0005f, kAbove0);
            if (box == "size_y")
                return setBoundedFloat(r.halfSize_y, v * 0.0005f, kAbove0);
            if (box == "comment") {
                r.comment = text;
                mark = false;
                return true;
            }
            return false;
        });
        break;
    default:
        break;
    }
    // Marking waits until the edit is done and is skipped for refused values, unchanged bounded
    // values and notes.
    if (changed && mark)
        markRecordChanged(kind, name);
    return changed;
}

// ---- options -----------------------------------------------------------------------------------

void GUI_CustomBuildInManager::setLineDirection(const std::string& box, bool on)
{
    const auto record = currentRecord(kPropertyWallBuildIn);
    if (!record)
        return;
    clearUndoHistory(true);
    // Other box names give 0 and end the call before any edit.
    const int32_t bit = box == "lindir_top" ? 0x2 : box == "lindir_bottom" ? 0x8 : 0;
    if (bit == 0)
        return;
    if (editCurrent(kPropertyWallBuildIn, [&](propertyBase& base) {
            auto& r = static_cast<WallBuildInProperty&>(base);
            // Only the bit of this box changes: flags 2 with the bottom switched on become 10, and
            // switching the top off then leaves 8.
            const int32_t flags = on ? (r.lineFlags | bit) : (r.lineFlags & ~bit);
            if (flags == r.lineFlags)
                return false;
            r.lineFlags = flags;
            return true;
        }))
        markRecordChanged(kPropertyWallBuildIn, record->name);
}

void GUI_CustomBuildInManager::setDirectionType(int32_t option)
{
    const auto record = currentRecord(kPropertyWallBuildIn);
    if (!record || option < 0 || option > 1)
        return;
    if (editCurrent(kPropertyWallBuildIn, [&](propertyBase& base) {
            auto& r = static_cast<WallBuildInProperty&>(base);
            // Replaces the whole flag value instead of one bit, so directions set through
            // setLineDirection are lost: 10 becomes 2 with option 1, and 1 with option 0.
            const int32_t flags = option == 0 ? 1 : 2;
            if (flags == r.lineFlags)
                return false;
            r.lineFlags = flags;
            return true;
        }))
        markRecordChanged(kPropertyWallBuildIn, record->name);
}

void GUI_CustomBuildInManager::setRingType(int32_t type)
{
    const auto record = currentRecord(kPropertyRingRebar);
    if (!record || type < 0 || type > 3)
        return;
    // Taken before setType, which may alter the record. The refresh and the change mark below
    // follow regardless of what setType returns.
    pushRecordUndo(kPropertyRingRebar, record->name);
    editCurrent(kPropertyRingRebar, [&](propertyBase& base) { return static_cast<RingRebarProperty&>(base).setType(type); });
    refresh();
    markRecordChanged(kPropertyRingRebar, record->name);
}

void GUI_CustomBuildInManager::setTwistMatch(bool torsion)
{
    const auto record = currentRecord(kPropertyBeamSection);
    if (!record)
        return;
    pushRecordUndo(kPropertyBeamSection, record->name);
    editCurrent(kPropertyBeamSection, [&](propertyBase& base) {
        auto& r = static_cast<Beam2D_Data&>(base);
        // Choosing the current setting again leaves the record alone, though the undo step, the
        // refreshes and the change mark still happen.
        if (r.isTwistMatchTwist == torsion)
            return false;
        r.isTwistMatchTwist = torsion;
        return true;
    });
    refresh();
    markRecordChanged(kPropertyBeamSection, record->name);
    // Comes last, so the beam setting panel is redrawn after the new choice is stored and marked.
    refreshBeamSettingPanel();
}

}  // namespace zel
