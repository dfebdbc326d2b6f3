// The controls of the stair settings panel in build order (made from StairSetting.layout). Names
// inside a group window are looked up in that group: both key-hole groups hold the same names.
#include "dialogs/GUI_StairSetting.h"

#include <deque>
#include <string>
#include <vector>

namespace zel {

namespace {

using SK = StairWidgetKind;

// Builds the rows by plain appending, so the order of the calls below is the order in which the
// panel makes its controls. Moving a line moves a control, and a frame stands before the rows that
// are looked up inside it.
std::vector<StairSettingWidget> makeStairWidgetTable()
{
    std::vector<StairSettingWidget> t;
    // A row that names no tab gets -1, one without a pattern gets a null validation, and commits
    // stays true for every row built here.
    auto add = [&t](const char* page, const char* group, const char* name, SK kind, int tab = -1,
                    const char* validation = nullptr, bool commits = true) {
        // The braces follow the member order of StairSettingWidget, where validation comes before
        // tab, while the lambda takes tab first. Swapping one side without the other would no
        // longer compile or would fill the wrong member.
        t.push_back({page, group, name, kind, validation, tab, commits});
    };
    // Names of a counted group ("stem_0" ...) live as long as the table (a deque keeps them in place).
    static std::deque<std::string> counted;
    // A row keeps a bare const char*, so a name put together at run time needs an owner. Growing a
    // deque at its end leaves the earlier strings where they are. In a vector, short strings would
    // move with their characters, and rows already added would point at freed memory.
    auto addOptions = [&](const char* page, const char* group, const char* stem, int count) {
        for (int i = 0; i < count; ++i) {
            // The number is a single character counted up from '0', so a group can hold ten
            // options at most. The stem "mFlightCount" with a count of 4 gives mFlightCount_0 to
            // mFlightCount_3.
            counted.push_back(std::string(stem) + "_" + char('0' + i));
            add(page, group, counted.back().c_str(), SK::Option);
        }
    };
    // For runs of plain number boxes without tab or pattern; the names must be literals or
    // otherwise outlive the table, because just the pointer is stored.
    auto numbers = [&](const char* page, const char* group, std::initializer_list<const char*> names) {
        for (const char* name : names)
            add(page, group, name, SK::Number);
    };

    const char* s0 = "Setting0";
    numbers(s0, "pmSetting",
            {"mEditBoxShaftWidth", "mEditBoxShaftGap", "mEditBoxStairGap_X", "mEditBoxStairGap_Z",
             "mEditBoxKeyHoleSpace_edge", "mEditBoxKeyHoleSpace_shaft", "mEditBoxKeyHoleSpace_endpoint"});
    // The pattern lets a hyphen through beside the digits, so a negative offset can be typed. It
    // also matches an empty box and a hyphen in any place, so whoever reads the text must still
    // cope with those.
    add(s0, nullptr, "mShaftOffset", SK::Number, -1, "[0-9-]*");
    numbers(s0, nullptr, {"mTopPlatform_Length", "mBottomPlatform_Length"});
    // The two revise boxes take the same signed pattern, while the lengths they stand beside are
    // added without one.
    add(s0, nullptr, "mTopPlatform_LengthRevise", SK::Number, -1, "[0-9-]*");
    add(s0, nullptr, "mBottomPlatform_LengthRevise", SK::Number, -1, "[0-9-]*");
    numbers(s0, nullptr, {"mSSTTopPlatform_Length", "mSSTBottomPlatform_Length"});
    // The name is free text, so its pattern accepts any characters, none included.
    add(s0, nullptr, "mMouldName", SK::Text, -1, ".*");
    for (const char* button : {"stairbeamalign", "stairbottomalign", "stairtopalign", "stairstepalign"})
        add(s0, nullptr, button, SK::Button);

    const char* s1 = "Setting1";
    for (const char* list : {"ComboboxConcreteIntensity", "mRebar_Intensity", "ComboboxCutFlightNum"})
        add(s1, nullptr, list, SK::List);
    numbers(s1, nullptr, {"cutFlightSpan", "mCoverThinckness"});
    // These three boxes are the only rows that carry a tab number, here 0; the others keep -1.
    for (const char* box : {"mEditBoxHeight", "mEditBoxLength", "mEditBoxWidth"})
        add(s1, nullptr, box, SK::Number, 0);
    add(s1, nullptr, "mFlipStartFlight", SK::Check);
    add(s1, nullptr, "mRotate180", SK::Button);
    addOptions(s1, nullptr, "mFlightCount", 4);
    add(s1, nullptr, "mNotifyTetxt", SK::Frame);
    // The apply button is the step table's; the first step block is built from its own windows.
    add(s1, nullptr, "mApplyStepParm", SK::Button);

    const char* s2 = "Setting2";
    // Both groups run through one loop because their key-hole rows match. The first gets twelve
    // rows (frame, two options, four extra numbers, three key-hole numbers, two frames), the
    // second eight.
    for (const char* group : {"pouSetting", "pouSetting3"}) {
        // The frame itself is looked up on the page, hence the null group; the rows after it name
        // it as their group.
        add(s2, nullptr, group, SK::Frame);
        // The second round stores mKeyHoleType_0 and mKeyHoleType_1 again as separate strings, so
        // a row is told apart by group and name together, never by name alone.
        addOptions(s2, group, "mKeyHoleType", 2);
        // One side has to be a std::string: comparing two const char* would compare addresses, not
        // letters. The four thickness and gap boxes exist in the first group alone.
        if (group == std::string("pouSetting"))
            numbers(s2, group, {"mEditBoxPlatformUperThickness", "mEditBoxPlatformDownThickness", "mFlightGap_Y",
                                "mEditBoxStairThickness"});
        numbers(s2, group, {"mEditBoxKeyHoleRadius", "mEditBoxKeyHoleRadius2", "mEditBoxKeyHoleDepth1"});
        add(s2, group, "pouCom1", SK::Frame);
        add(s2, group, "pouCom2", SK::Frame);
    }
    numbers(s2, "pouSetting2",
            {"mEditBoxStepChamferUpper_W", "mEditBoxStepChamferUpper_H", "mEditBoxStepChamferDown_R",
             "mEditBoxNonSlipSpace_endpoint", "mEditBoxNonSlipSpace_each", "mEditBoxNonSlipWidth1",
             "mEditBoxNonSlipWidth2", "mEditBoxNonSlipdepth"});
    for (const char* check : {"mSeperateKeyHoleSetting", "mSetRebarAvoidKeyHole", "mStairRebarAvoidKeyHole", "mSetChamfer",
                              "mSetSlip", "mSetTopKeyHole", "mSetBottomKeyHole"})
        add(s2, nullptr, check, SK::Check);
    numbers(s2, nullptr, {"mEditBoxNonSlipCount", "mNonSlipEdgeSpace", "mNonSlipShaftSpace"});

    const char* s3 = "Setting3";
    numbers(s3, "toppou",
            {"mTopHooping_EdgeSpace", "mTopHooping_ShaftSpace", "mTopHooping_Radius", "mTopHooping_Space",
             "mTopLongitudinal_Radius", "mTopLongitudinal_SpaceMax"});
    add(s3, nullptr, "topavoidlongi", SK::Check);
    numbers(s3, "bottompou",
            {"mBottomHooping_EdgeSpace", "mBottomHooping_ShaftSpace", "mBottomHooping_Radius", "mBottomHooping_Space",
             "mBottomLongitudinal_Radius", "mBottomLongitudinal_SpaceMax"});

    numbers("Setting4", "flightpou",
            {"mFlightLongitudinal_TopEdgeSpace", "mFlightLongitudinal_TopRadius", "mFlightLongitudinal_TopSpace",
             "mFlightLongitudinal_TopShaftSpace", "mFlightHooping_Radius", "mFlightHooping_Space",
             "mFlightLongitudinal_BottomEdgeSpace", "mFlightLongitudinal_BottomRadius",
             "mFlightLongitudinal_BottomSpace", "mFlightLongitudinal_BottomShaftSpace"});

    const char* s5 = "Setting5";
    for (const char* list : {"mRingTypeName", "mSideRingTypeName", "mStepHole_M3Type"})
        add(s5, nullptr, list, SK::List);
    numbers(s5, "liftpointpm",
            {"mLiftPoint_EachCount", "mLiftPointRebar_Radius", "mLiftPoint_EdgeSpace", "mLiftPoint_EachSpace",
             "mLiftPointRebar_EdgeSpace"});
    add(s5, nullptr, "mCreateLiftPoint_Side", SK::Check);
    // Two options each, with the suffixes _0 and _1, for this stem and the next.
    addOptions(s5, nullptr, "mSideLiftPointType", 2);
    addOptions(s5, nullptr, "mStepHoleArrangeType", 2);
    add(s5, nullptr, "mIsCreateStepHole", SK::Check);
    numbers(s5, nullptr, {"mEditBoxStepHoleEdgeSpace", "mStepHoleSpan"});
    numbers(s5, "pou2", {"mEditBoxStepHoleRadius", "mEditBoxStepHoleRadius2", "mEditBoxStepHoleDepth1"});
    add(s5, nullptr, "mIsCreateStepHole_M3", SK::Check);
    add(s5, nullptr, "Label_Diameter_X232232", SK::Frame);

    const char* s6 = "Setting6";
    add(s6, nullptr, "mCreateEdgeRebar", SK::Check);
    numbers(s6, nullptr, {"mEdgeRebar_TopRadius", "mEdgeRebar_BottomRadius", "mKeyHoleRebar_Count", "mKeyHoleRebar_Radius"});
    numbers(s6, "keyholerb", {"mKeyHoleRebar_LenghtX", "mKeyHoleRebar_LenghtZ"});
    return t;
}

}  // namespace

// Hands out a view, not a copy. It stays valid for the rest of the run, since the table is never
// changed after it is built.
std::span<const StairSettingWidget> GUI_StairSetting::widgetTable()
{
    // Built on the first call and then kept. The name store inside the builder is complete before
    // this table is, so at program end it is destroyed after it and the pointers never outlive
    // their strings.
    static const std::vector<StairSettingWidget> table = makeStairWidgetTable();
    return table;
}

}  // namespace zel
