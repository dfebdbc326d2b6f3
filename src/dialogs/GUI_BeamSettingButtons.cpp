// The four buttons of the beam settings panel: the plan-notation manager, plan-notation values
// back over local ones, pull-mould holes laid out in a batch, and the outline correction.
#include "dialogs/GUI_BeamSetting.h"

#include <CEGUI/CEGUI.h>

#include <charconv>

#include "beam/Beam2.h"
#include "catalogue/PropertyLibrary.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "model/UndoRecords.h"
#include "recognition/SearchResult.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

// The whole number the text begins with (blanks and a sign allowed), 0 when there is none; values
// beyond the dialogs' limit read as 0 as well.
int64_t leadingWholeMillimetres(const std::string& text)
{
    // Only leading blanks and tabs are skipped by hand, because std::from_chars skips no white
    // space itself.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    int64_t value = 0;
    // Parsing stops at the first character that is not part of the number, so "120mm" gives 120
    // and "12.7" gives 12. Text without digits leaves an error in ec.
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // ec also covers numbers too large for int64_t. The limit of ten million applies on both
    // sides, so a very large negative entry becomes 0 and not a negative value, and the caller's
    // test for negatives does not see it.
    if (ec != std::errc() || value > 10000000 || value < -10000000)
        return 0;
    return value;
}

}  // namespace

PullMouldParameters readPullMouldParameters(const PullMouldTexts& in, PullMouldTexts& shown)
{
    PullMouldParameters p;
    // Starting from a copy keeps the typed text of every box that needs no correction; only the
    // count and replaced distances are overwritten below.
    shown = in;
    p.typeName = in.typeName;
    const int64_t count = leadingWholeMillimetres(in.count);
    // An empty box reads as 0, which is outside 1 to 3, and so gives 2. The range test runs on the
    // 64-bit value before it is narrowed.
    p.count = count >= 1 && count <= 3 ? int32_t(count) : 2;
    shown.count = std::to_string(p.count);
    // The three check boxes combine as bits: top and bottom without middle give 1 | 4 = 5, and
    // none checked gives 0.
    p.positions = (in.top ? 1 : 0) | (in.middle ? 2 : 0) | (in.bottom ? 4 : 0);
    p.useThresholds = in.thresholds;
    // A negative distance takes its default, and the box shows it.
    auto distance = [](const std::string& text, int64_t fallback, std::string& shownText) {
        int64_t v = leadingWholeMillimetres(text);
        // Zero is accepted as a distance, so an empty box yields 0 and not the fallback. For
        // mPullMouldDisXY, "-5" yields 120 and the box text "120".
        if (v < 0) {
            v = fallback;
            shownText = std::to_string(v);
        }
        // The boxes hold millimetres while the parameters hold metres: 120 becomes 0.12.
        return float(v) / 1000.0f;
    };
    p.distanceXY = distance(in.distanceXY, 120, shown.distanceXY);
    p.distanceTop = distance(in.distanceTop, 100, shown.distanceTop);
    p.distanceBottom = distance(in.distanceBottom, 200, shown.distanceBottom);
    p.span = distance(in.span, 800, shown.span);
    p.spanThreshold = distance(in.spanThreshold, 200, shown.spanThreshold);
    p.beamHeightThreshold = distance(in.beamHeightThreshold, 800, shown.beamHeightThreshold);
    return p;
}

// Each beam is written twice: first the automatic marks, then the side-bar ends, which depend on
// the state the first write leaves. Both writes use the caller's group, so they are undone
// together.
void coverLocalByPlanNotation(const std::vector<std::shared_ptr<Beam2>>& beams, UndoBase*& group)
{
    constexpr float kAuto = beamSetting2::kAutomatic;
    constexpr int32_t kAutoInt = beamSetting2::kAutomaticInt;
    for (const auto& beam : beams) {
        if (!beam || !beam->isPrecast() || !beam->setting)
            continue;
        // The changes are made in a copy and handed to applyBeamSetting, which needs the beam's
        // old record still intact to provide undo. Fields not listed below keep their local
        // values.
        beamSetting2 copy = *beam->setting;
        for (float* f : {&copy.mWidth, &copy.mHeight, &copy.mOffset_y, &copy.mHeightOnsite_0, &copy.mHeightOnsite_1,
                         &copy.mRebarRadius_Top, &copy.mRebarRadius_Top2, &copy.mRebarRadius2_Top, &copy.mRebarRadius2_Top2,
                         &copy.mRebarRadius_Bottom, &copy.mRebarRadius_Bottom2, &copy.mRebarRadius2_Bottom,
                         &copy.mRebarRadius2_Bottom2, &copy.mRebarRadius_Twist, &copy.mRebarRadius_Hoop,
                         &copy.mRebarSpace_Hoop, &copy.mRebarSpaceDensty_Hoop})
            *f = kAuto;
        // Integer fields have their own automatic mark, so they cannot share the loop over the
        // float fields.
        for (int32_t* i : {&copy.mRebarCount_Top, &copy.mRebarCount_Top_UnExtended, &copy.mRebarCount2_Top_UnExtended,
                           &copy.mRebarIntensity_Top, &copy.mRebarIntensity_Bottom, &copy.mRebarIntensity_Twist,
                           &copy.mRebarIntensity_Hoop, &copy.mRebarCount_Bottom, &copy.mRebarCount_Bottom2,
                           &copy.mRebarCount2_Bottom, &copy.mRebarCount2_Bottom2, &copy.mRebarCount_Bottom_UnExtended,
                           &copy.mRebarCount2_Bottom_UnExtended, &copy.mRebarCount_Twist, &copy.mRebarCount_HoopLimb,
                           &copy.mIsTwistMatchTwist})
            *i = kAutoInt;
        // This must come before beamHasTorsionSideBars, which looks at the beam itself and not at
        // the local copy.
        beam->applyBeamSetting(copy, group, true);
        // The side bars' ends follow from what the plan notation now makes of them.
        beamSetting2 ends = *beam->setting;
        const bool torsion = beamHasTorsionSideBars(*beam);
        // 0x801 is option 1 (code 1) with the anchor bit 0x800; 0x100 is option 0 without an
        // anchor. Both ends get the same code.
        ends.mRebarExtendType_Twist_left = ends.mRebarExtendType_Twist_right = torsion ? 0x801 : 0x100;
        ends.mRebarTwistExtLength_AtBrake = torsion ? 0.15f : 0.05f;
        beam->applyBeamSetting(ends, group, true);
        beam->markRenderDataDirty();
        beam->markAllStepsDirty();
    }
}

void layPullMouldHoles(const std::vector<std::shared_ptr<Beam2>>& beams, const PullMouldParameters& p, UndoBase*& group)
{
    std::vector<std::shared_ptr<Beam2>> kept;
    for (const auto& beam : beams)
        if (beam && beam->isPrecast())
            kept.push_back(beam);
    // The undo records for all kept beams are made before any hole is added, so that the text they
    // start from describes the built-in items as they were.
    for (const auto& beam : kept) {
        Beam2* b = beam.get();
        addToGestureUndo(group, ModifyUndo2<std::string>::make([beam] { return beam->builtInsToText(); },
                                                               [b](const std::string& text) {
                                                                   b->builtInsFromText(text);
                                                                   // Restoring from text replaces the built-in items
                                                                   // without going through addPullMouldHoles, so the
                                                                   // setter marks the dependent data dirty itself.
                                                                   b->dirtyBuiltIns = b->dirtyDimensions = 1;
                                                                   b->markRenderDataDirty();
                                                               },
                                                               std::string()));
    }
    // One layout serves every beam; its lengths are already in metres and rowMask takes the
    // position bits unchanged.
    Beam2::PullMouldLayout layout;
    layout.propertyName = p.typeName;
    layout.enabled = true;
    layout.rowMask = p.positions;
    layout.mPullMouldDisXY = p.distanceXY;
    layout.mPullMouldDisTop = p.distanceTop;
    layout.mPullMouldDisBottom = p.distanceBottom;
    layout.mPullMouldSpan = p.span;
    layout.count = p.count;
    layout.useThresholds = p.useThresholds;
    layout.spanThreshold = p.spanThreshold;
    layout.beamHeightThreshold = p.beamHeightThreshold;
    for (const auto& beam : kept) {
        beam->addPullMouldHoles(layout);
        beam->markRenderDataDirty();
    }
}

bool GUI_BeamSetting::onButtonClicked(const CEGUI::EventArgs& args)
{
    // While the panel writes its own widgets, events are swallowed so that they are not taken for
    // user input.
    if (updating)
        return true;
    const auto* window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    const std::string name = window ? window->getName().c_str() : "";
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (name == "mOpenB2dManager") {
        openPlanNotationManager();
    } else if (name == "mB2dCoverLocal") {
        UndoBase* group = nullptr;
        coverLocalByPlanNotation(collectSelectedBeams(), group);
        refresh();
    } else if (name == "mBtPullMould") {
        auto* list = dynamic_cast<CEGUI::Combobox*>(widget("mPullMouldName"));
        CEGUI::ListboxItem* chosen = list ? list->getSelectedItem() : nullptr;
        // Without a selected, non-empty list entry nothing is laid out and the boxes stay as
        // typed.
        if (!chosen || chosen->getText().empty())
            return true;
        auto textOf = [this](const char* box) {
            CEGUI::Window* w = widget(box);
            // A missing widget reads as empty text, which the parser turns into count 2 or
            // distance 0.
            return w ? std::string(w->getText().c_str()) : std::string();
        };
        auto checked = [this](const char* box) {
            auto* t = dynamic_cast<CEGUI::ToggleButton*>(widget(box));
            return t && t->isSelected();
        };
        PullMouldTexts in;
        in.typeName = chosen->getText().c_str();
        in.count = textOf("mPullMouldNum");
        in.top = checked("mPullMouldTop");
        in.middle = checked("mPullMouldMiddle");
        in.bottom = checked("mPullMouldBottom");
        in.distanceXY = textOf("mPullMouldDisXY");
        in.distanceTop = textOf("mPullMouldDisTop");
        in.distanceBottom = textOf("mPullMouldDisBottom");
        in.span = textOf("mPullMouldSpan");
        in.thresholds = checked("mPullMouldSetThreshold");
        in.spanThreshold = textOf("mPullMouldSpanThreshold");
        in.beamHeightThreshold = textOf("mPullMouldBeamHeightThreshold");
        PullMouldTexts shown;
        const PullMouldParameters parameters = readPullMouldParameters(in, shown);
        {
            // The flag covers only the writing of corrected texts, so handlers that test it ignore
            // the resulting events; the block ends before the beams are changed.
            restoreUpdatingFlag scope(updating);
            const std::pair<const char*, const std::string*> boxes[] = {
                {"mPullMouldNum", &shown.count},         {"mPullMouldDisXY", &shown.distanceXY},
                {"mPullMouldDisTop", &shown.distanceTop}, {"mPullMouldDisBottom", &shown.distanceBottom},
                {"mPullMouldSpan", &shown.span},          {"mPullMouldSpanThreshold", &shown.spanThreshold},
                {"mPullMouldBeamHeightThreshold", &shown.beamHeightThreshold}};
            for (const auto& [box, text] : boxes)
                if (CEGUI::Window* w = widget(box))
                    w->setText(utf8(*text));
        }
        // A fresh null group for each click keeps one click apart from the next in the undo
        // history.
        UndoBase* group = nullptr;
        layPullMouldHoles(collectSelectedBeams(), parameters, group);
    } else if (name == "mCorrecting_Exctue") {
        correctOutlineByPlanNotation();
        // The panel is refreshed whether or not a correction applied, since the result is not
        // used.
        refresh();
    }
    (void)main;
    return true;
}

void GUI_BeamSetting::openPlanNotationManager()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main || !main->customBuildInManager)
        return;
    GUI_CustomBuildInManager& manager = *main->customBuildInManager;
    // The kind is opened before a record is chosen, because the index passed to selectRecord
    // counts within this library. The manager stays open even when no record can be chosen.
    manager.openKind(kPropertyBeamSection);
    manager.setVisible(true);
    const auto groups = collectSelectedBeamGroups();
    if (groups.empty())
        return;
    const std::string shared = groups.front()->getBeamSettingName();
    // One differing name is enough to leave the choice alone; with groups named A, A and B no
    // record is selected.
    for (const auto& group : groups)
        if (group->getBeamSettingName() != shared)
            return;
    const int index = getPropertyLibrary(kPropertyBeamSection).indexOf(shared);
    // A name the library does not hold gives a negative index, and the manager then keeps its own
    // selection.
    if (index >= 0)
        manager.selectRecord(index);
}

}  // namespace zel
