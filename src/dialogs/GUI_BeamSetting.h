// The beam settings panel: thirteen fold windows holding the eighteen pages of
// "BeamSetting2.layout". Every widget shows the value the selected beams share ("—" in red when
// they differ, plan-notation values in blue) and every edit goes through the field's bounded
// setter into a copy of each selected beam's beamSetting2, which Beam2::applyBeamSetting takes
// back with undo: one undo step per gesture.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <CEGUI/String.h>

#include "beam/beamSetting2.h"
#include "ui/GUI_AttachAbleFoldWin.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class Beam2;
class Beam2D_Data;
class SearchResult;
class UndoBase;
struct BeamSettingField;
struct BeamOutlineCorrection;

enum class BeamWidgetKind : uint8_t { Number, Option, Check, List, Button, Window };

// One widget the panel looks up: its page, kind, validation string (null: "[0-9]*" for number
// boxes), Tab group (-1 none) and fixed item table (0 none, 1 steel grade, 2 seismic grade,
// 3 concrete grade, 4 haunch position, 5 consolidation plate).
struct BeamSettingWidget {
    const char* page;
    const char* name;
    BeamWidgetKind kind;
    const char* validation;
    int tabGroup;
    int items;
};

// The check boxes that write one byte of the record (of the chosen haunch for haunch bytes).
struct BeamSettingSwitch {
    const char* widget;
    uint8_t beamSetting2::*byte = nullptr;
    uint8_t BeamHaunchBlock::*haunchByte = nullptr;
    int fixedHaunch = -1;  // AxillData_Create_0 ... _5 write their own haunch
    int target = 0;        // 0 all beams, 1 torsion beams, 2 the others
};
std::span<const BeamSettingSwitch> beamSettingSwitches();

// The selected beams of the main window (type flag 0x200), without duplicates.
std::vector<std::shared_ptr<Beam2>> collectSelectedBeams();
// The beam groups (group kind 3) of the selected objects, without duplicates.
std::vector<std::shared_ptr<SearchResult>> collectSelectedBeamGroups();
// The plan-notation records named by the selected objects' beam groups, without duplicates. A
// name in lookedUp takes the record found there (the library's record of that name, looked up a
// moment before) instead of searching the library again.
std::vector<std::shared_ptr<Beam2D_Data>> collectSelectedPlanNotations(
    const std::unordered_map<std::string, std::shared_ptr<Beam2D_Data>>* lookedUp = nullptr);
// The same from the beam groups collectSelectedBeamGroups gave a moment before.
std::vector<std::shared_ptr<Beam2D_Data>> collectSelectedPlanNotations(
    const std::vector<std::shared_ptr<SearchResult>>& groups,
    const std::unordered_map<std::string, std::shared_ptr<Beam2D_Data>>* lookedUp);
// The same, the record of a group listed in `known` (a group and the record its name found a moment
// before, in lookedUp or the library) taken from there by the group's address, without its name
// being hashed again; the other groups' names are looked up as above.
using KnownGroupRecord = std::pair<const SearchResult*, const std::shared_ptr<Beam2D_Data>*>;
std::vector<std::shared_ptr<Beam2D_Data>> collectSelectedPlanNotations(
    const std::vector<std::shared_ptr<SearchResult>>& groups, std::span<const KnownGroupRecord> known,
    const std::unordered_map<std::string, std::shared_ptr<Beam2D_Data>>* lookedUp);
// collectSelectedBeams and collectSelectedBeamGroups from one walk over the selection.
struct SelectedBeamsAndGroups {
    std::vector<std::shared_ptr<Beam2>> beams;
    std::vector<std::shared_ptr<SearchResult>> groups;
};
SelectedBeamsAndGroups collectSelectedBeamsAndGroups();
// The names of the plan-notation records that contain the typed text (ASCII letters compared
// without case), in library order.
std::vector<std::string> planNotationNamesContaining(const std::string& typed);
// Whether the beam's side bars are torsion bars: it has a plan-notation record and the resolved
// torsion choice holds.
bool beamHasTorsionSideBars(Beam2& beam);

// Writes the value into a copy of each beam's record through the field's setter and hands every
// accepted copy to Beam2::applyBeamSetting in one undo group (started in group when it is empty).
// Multiple-of-diameter fields take value as the multiple and the radius per beam; a beam without
// that radius refuses. Returns true when some beam refused.
bool applySettingToBeams(const std::vector<std::shared_ptr<Beam2>>& beams, const BeamSettingField& field,
                         double value, int haunch, UndoBase*& group);

// An option group of a bar end with its anchor box: radios stem + "_0" ... "_4"; the code
// (null: the chosen haunch's) and the beams it writes to (0 all, 1 torsion, 2 the others).
struct BeamEndGroup {
    const char* stem;
    const char* anchor;
    int32_t beamSetting2::*code;
    int target;
};
std::span<const BeamEndGroup> beamEndGroups();

// The code of a bar end from its option (0-4; others count as 4) and anchor box: 0x100, 1, 3, 6,
// 4, with 0x800 added when anchored; decodeEndExtensionType gives the option back (the code
// without 0x800: 1, 3, 6, 4 to options 1, 2, 3, 4, anything else option 0).
int32_t encodeEndExtensionType(int option, bool anchored);
int decodeEndExtensionType(int32_t code);
// The hoop bar kinds of the hoop options 0-3: 6, 4, 5, 9; decoding maps any other kind to 1.
int32_t encodeHoopType(int option);
int decodeHoopType(int32_t type);

// The texts of the page "批量布置拉模孔" and the parameters read from them.
struct PullMouldTexts {
    std::string typeName, count, distanceXY, distanceTop, distanceBottom, span, spanThreshold, beamHeightThreshold;
    bool top = false, middle = false, bottom = false, thresholds = false;
};
struct PullMouldParameters {
    std::string typeName;
    int32_t count = 2;
    int32_t positions = 0;  // 1 top, 2 middle, 4 bottom
    float distanceXY = 0.12f, distanceTop = 0.1f, distanceBottom = 0.2f, span = 0.8f;
    bool useThresholds = false;
    float spanThreshold = 0.2f, beamHeightThreshold = 0.8f;
};
// Boxes are read as whole millimetres (leading integer, 0 when none): a count outside 1-3 becomes
// 2 and a negative distance its default (120, 100, 200, 800, 200, 800); `shown` holds the texts
// the boxes show afterwards.
PullMouldParameters readPullMouldParameters(const PullMouldTexts& in, PullMouldTexts& shown);
// Every plan-notation value of the precast beams back to the automatic mark, the side-bar ends
// from the torsion choice that results (anchored 0x801 and 0.15 m, else 0x100 and 0.05 m); one
// undo group.
void coverLocalByPlanNotation(const std::vector<std::shared_ptr<Beam2>>& beams, UndoBase*& group);
// The precast beams' pull-mould holes laid out again, their built-in items kept for undo.
void layPullMouldHoles(const std::vector<std::shared_ptr<Beam2>>& beams, const PullMouldParameters& parameters,
                       UndoBase*& group);

class GUI_BeamSetting : public GUI_AttachAbleFoldWin {
public:
    static constexpr const char* kLayout = "BeamSetting2.layout";
    static constexpr const char* kRefused = "输入的数据有误，请重新输入......";
    static constexpr int kFoldCount = 13;
    static constexpr const char* kPages[18] = {
        "mBeamPFSetting",    "mModifyBeamFromPF",  "mBeamMainSetting",           "mKeyHoleSetting",
        "LiftPointSetting",  "ConPlateSetting",    "RebarSettingEnd",            "LapSetting",
        "RebarSetting_bottom", "RebarSetting_twist", "RebarSetting_construction", "RebarSetting_hoop",
        "RebarSetting_brake", "RebarSetting_Erection", "RebarSetting_shoud",        "mAxillDataSetting",
        "mBatchPullMould",   "mLine"};

    // Builds the pages from the layout into thirteen fold windows (hidden); without a GUI nothing.
    GUI_BeamSetting();
    ~GUI_BeamSetting() override;

    // Writes every widget from the selected beams (nothing while hidden).
    void refresh() override;
    // Shows or hides every fold window with the root.
    void setVisible(bool show) override;

    // TextAccepted and Deactivated of the number boxes.
    bool onEditAccepted(const CEGUI::EventArgs& args);
    // The handler's body for one box: a text that differs from the remembered one is parsed,
    // converted and applied to the box's beams; a refused value prints kRefused and keeps the box
    // active with its text selected.
    void acceptEdit(CEGUI::Window* box);
    // SelectStateChanged of the check boxes.
    bool onCheckToggled(const CEGUI::EventArgs& args);
    void toggleCheck(CEGUI::Window* box);
    // SelectStateChanged of the option buttons: the option's code for every beam it writes to.
    bool onRadioSelected(const CEGUI::EventArgs& args);
    void selectOption(CEGUI::Window* button);
    // ListSelectionAccepted of the lists with a fixed item table.
    bool onListAccepted(const CEGUI::EventArgs& args);
    void acceptListChoice(CEGUI::Window* list);

    // Clicked of "mOpenB2dManager", "mB2dCoverLocal", "mBtPullMould" and "mCorrecting_Exctue".
    bool onButtonClicked(const CEGUI::EventArgs& args);
    // The manager on the plan-notation records, the record the selected beam groups share chosen.
    void openPlanNotationManager();

    // The widget of that name (each name is looked up once, under its page); null when missing.
    CEGUI::Window* widget(std::string_view name) const;
    CEGUI::Window* page(std::string_view name) const;
    // The haunch chosen in "mAxillData_SettingSelecter" (0-5).
    int haunchIndex() const;

    static std::span<const BeamSettingWidget> widgetTable();

    std::map<std::string, CEGUI::Window*, std::less<>> pages;
    std::map<std::string, CEGUI::Window*, std::less<>> widgets;
    // The text each number box had when it was last activated (or last processed).
    std::map<const CEGUI::Window*, CEGUI::String> activatedTexts;

    // The plan-notation width rectangle of the group for the chosen base line (empty when no
    // correction applies); enables the correction page when one applies.
    BeamOutlineCorrection computeCorrectedOutline(const SearchResult& group);
    // Shows the corrected outline of the one selected beam group as preview 2.
    void previewOutlineCorrection();
    // The same for the selected beam groups given.
    void previewOutlineCorrection(const std::vector<std::shared_ptr<SearchResult>>& groups);
    // Replaces the one selected beam group's outline by the corrected rectangle; the touching
    // beam and slab groups follow the moved edges; one undo step. False when nothing applies.
    bool correctOutlineByPlanNotation();

    // The window of that name anywhere below the page.
    CEGUI::Window* findBelowPage(const char* page, const char* name) const;
    // Enables or disables every child of the page but the one named keep.
    void enablePageBut(const char* page, const char* keep, bool on);

private:
    void buildWidgets();
    // The code the group's options and anchor box show, written for each beam.
    void writeEndCode(const BeamEndGroup& end, const std::vector<std::shared_ptr<Beam2>>& beams, UndoBase*& group);
    void fillNumberBoxes(const std::vector<std::shared_ptr<Beam2>>& beams, bool planNotations);
    void fillSwitches(const std::vector<std::shared_ptr<Beam2>>& beams);
    void fillOptions(const std::vector<std::shared_ptr<Beam2>>& beams);
    void markPagesMixed();
    // The pull-mould list from the form-tie hole records (the former choice kept by its id).
    void fillPullMouldList();
    // The diameter and remark of the named pull-mould record; nothing for an unknown name.
    void showPullMould(const std::string& name);
    // The enabled states that follow from the shown values.
    void enableByValues(const std::vector<std::shared_ptr<Beam2>>& beams);
};

}  // namespace zel
