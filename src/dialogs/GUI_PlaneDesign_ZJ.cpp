/*
 * Scores the current building against a fixed table of items, each with a toggle, a ratio label, a
 * score label and bounds for ratio and score. recalculate is the centre: showing the dialog,
 * changing a toggle, entering a ratio, pressing the button and loading a record all lead to it. It
 * takes ratios from the model, or from edit boxes for most fitting items, lets ScoreItem turn them
 * into points, and writes three subtotals and the total. The shared updating flag keeps the event
 * handlers from reacting to changes the dialog makes to its own windows. Records carry the toggles
 * only, not the typed ratios.
 */
#include "dialogs/GUI_PlaneDesign_ZJ.h"

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdio>

#include "dialogs/RateCalculatorWindows.h"
#include "model/ObjectManager.h"
#include "model/RateCalculatorRecords.h"
#include "ui/DialogScopes.h"

namespace zel {

namespace {

// Bounds closer than this count as one threshold, which also keeps score from dividing by zero.
constexpr float kEqualBounds = 1.1920929e-7f;

// Both paths are relative to the group window. The same slot is looked up below the ratio column
// and below the score column, so the two must be laid out alike.
struct ItemSpec {
    const char* group;
    const char* toggle;  // below the group
    const char* slot;    // below the ratio and score columns
    float lowerRatio, upperRatio, lowerScore, upperScore;
};

constexpr const char* kMain = "PlaneDesign_MainStructure";
constexpr const char* kWall = "Wall";
constexpr const char* kFit = "Fit_And_EquipmentLinePipeType";

// The order is part of the logic: the constructor and recalculate address rows by number (0 to 3
// main structure, 4 to 10 walls, 11 to 16 fitting), and records store the toggles by the same
// index. Inserting or moving a row means changing those numbers and shifts the meaning of stored
// records.
constexpr ItemSpec kItems[GUI_PlaneDesign_ZJ::kItemCount] = {
    {kMain, "StaticImage2/Objs/Prefabricated_Parts_frame/Prefabricated_Parts", "StaticImage2", 0.35f, 0.8f, 20, 30},
    {kMain, "StaticImage2/Objs/High_Accuracy_Mould_frame/High_Accuracy_Mould", "StaticImage22", 0.7f, 0.9f, 5, 10},
    {kMain, "StaticImage2/Objs/Shaping_Rebar_frame/Shaping_Rebar", "StaticImage222", 0.7f, 0.7f, 4, 4},
    {kMain, "StaticImage2/Else_Allcomponents_frame/Else_Allcomponents", "StaticImage2222", 0.7f, 0.8f, 10, 20},
    {kWall, "StaticImage2/StaticImage2/RetainingWall", "StaticImage2", 0.8f, 0.8f, 5, 5},
    {kWall, "StaticImage2/Retaining_Wall/Wall_And_Keep_Warm_frame/Wall_And_Keep_Warm", "StaticImage22/frame1", 0.5f,
     0.8f, 2, 5},
    {kWall, "StaticImage2/Retaining_Wall/Use_Keep_Warm_frame/Use_Keep_Warm", "StaticImage22/frame2", 0.8f, 0.8f, 3.5f,
     3.5f},
    {kWall, "StaticImage2/Retaining_Wall/Use_Wall_And_Keep_Warm_frame/Use_Wall_And_Keep_Warm", "StaticImage22/frame3",
     0.5f, 0.8f, 1.2f, 3},
    {kWall, "StaticImage2/StaticImage23/PartitionWall", "StaticImage23", 0.5f, 0.5f, 5, 5},
    {kWall, "StaticImage2/Partition_Wall/Use_Wall_And_LinePipe_And_Fit_frame/Use_Wall_And_LinePipe_And_Fit",
     "StaticImage232/frame1", 0.5f, 0.8f, 2, 5},
    {kWall, "StaticImage2/Partition_Wall/Use_Wall_And_LinePipe_frame/Use_Wall_And_LinePipe", "StaticImage232/frame2",
     0.5f, 0.8f, 1.2f, 3},
    {kFit, "Fit_And_EquipmentLinePipeType_Frame/All_Fit_frame/All_Fit", "StaticImage2", 0, 1, 6, 6},
    {kFit, "Fit_And_EquipmentLinePipeType_Frame/Dry_Smw_Floor_frame/Dry_Smw_Floor", "StaticImage22", 0.7f, 0.7f, 6, 6},
    {kFit, "Fit_And_EquipmentLinePipeType_Frame/Integration_Kitchen_frame/Integration_Kitchen", "StaticImage222", 0.7f,
     0.9f, 3, 6},
    {kFit, "Fit_And_EquipmentLinePipeType_Frame/Integration_Toilet_frame/Integration_Toilet", "StaticImage23", 0.7f,
     0.9f, 3, 6},
    {kFit,
     "Fit_And_EquipmentLinePipeType_Frame/StaticImage232/Separation_Of_Vertical_Pipelineand_Wall_Frame/"
     "Separation_Of_Vertical_Pipelineand_Wall",
     "StaticImage232/frame1", 0.5f, 0.7f, 1, 3},
    {kFit,
     "Fit_And_EquipmentLinePipeType_Frame/StaticImage232/Separation_Of_Horizontal_Pipeline_From_Floor_frame/"
     "Separation_Of_Horizontal_Pipeline_From_Floor",
     "StaticImage232/frame2", 0.5f, 0.7f, 1, 3},
};
// From this row on items may have an edit box for a typed ratio.
constexpr size_t kFirstFitting = 11;

using ratewin::find;
using ratewin::markProjectChanged;
using ratewin::wholeNumber;
using ratewin::setText;
using ratewin::textOf;

}  // namespace

ZhejiangRatios computeZhejiangRatios(BuildingRecord& building)
{
    ZhejiangRatios r;
    r.vertical = memberPrefabRatio(building, true, false, true, false, true, false);
    r.horizontal = memberPrefabRatio(building, false, true, false, true, false, false);
    r.enclosure = kindElevationPrefabRatio(building, 0);
    r.partition = kindElevationPrefabRatio(building, 2);
    // Finish types are numbered from 1 while the array starts at 0, so slot t holds type t + 1.
    // Slots 0 to 2 feed items 5 to 7, and the two partition slots feed items 9 and 10.
    for (int t = 0; t < 3; ++t)
        r.enclosureFinish[size_t(t)] = wallOrnamentRatio(building, true, false, t + 1, 0);
    for (int t = 0; t < 2; ++t)
        r.partitionFinish[size_t(t)] = wallOrnamentRatio(building, false, true, 0, t + 1);
    r.kitchens = integratedRoomRatio(building, 0);
    r.bathrooms = integratedRoomRatio(building, 1);
    return r;
}

float ScoreItem::score(float ratio) const
{
    float value = 0;
    bool reached = false;
    // An item with a single threshold is all or nothing: with 0.7 for both bounds and a score of
    // 4, a ratio of 0.75 gives 4 and 0.69 gives 0.
    if (std::fabs(upperRatio - lowerRatio) <= kEqualBounds) {
        reached = ratio >= lowerRatio;
        value = reached ? lowerScore : 0.0f;
    } else if (ratio >= lowerRatio && ratio <= upperRatio) {
        reached = true;
        value = lowerScore + (ratio - lowerRatio) / (upperRatio - lowerRatio) * (upperScore - lowerScore);
    } else if (ratio > upperRatio) {
        reached = true;
        value = upperScore;
    }
    if (scoreLabel)
        scoreLabel->setProperty("NormalTextColour", reached ? GUI_PlaneDesign_ZJ::kReachedColour
                                                            : GUI_PlaneDesign_ZJ::kMissedColour);
    return value;
}

// The typed ratio is lost along with the labels, so an item that is unticked and ticked again
// starts with an empty box.
void ScoreItem::clear() const
{
    setText(ratioLabel, "");
    setText(scoreLabel, "");
    if (editBox) {
        setText(editBox, "");
        editBox->hide();
    }
}

std::string formatScore(float value)
{
    // The longest finite float needs 39 digits before the point, so 64 characters hold any value
    // with its sign and two decimals.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

GUI_PlaneDesign_ZJ::GUI_PlaneDesign_ZJ()
{
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "ZJPrefeb");
    if (!root)
        return;
    for (size_t i = 0; i < kItemCount; ++i) {
        const ItemSpec& spec = kItems[i];
        CEGUI::Window* group = find(root, spec.group);
        ScoreItem& item = items_[i];
        item.toggle = find(group, spec.toggle);
        item.ratioLabel = find(group, std::string("StaticImage22/") + spec.slot + "/Label");
        item.scoreLabel = find(group, std::string("StaticImage222/") + spec.slot + "/Label");
        item.lowerRatio = spec.lowerRatio;
        item.upperRatio = spec.upperRatio;
        item.lowerScore = spec.lowerScore;
        item.upperScore = spec.upperScore;
        // Items 5 to 7 exclude one another, and so do 9 and 10; their handlers untick the others
        // of the group before scoring.
        auto handler = (i >= 5 && i <= 7) ? &GUI_PlaneDesign_ZJ::onEnclosureFinishToggled
                       : (i == 9 || i == 10) ? &GUI_PlaneDesign_ZJ::onPartitionFinishToggled
                                             : &GUI_PlaneDesign_ZJ::onItemToggled;
        if (item.toggle)
            item.toggle->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                        CEGUI::Event::Subscriber(handler, this));
        if (i >= kFirstFitting) {
            item.editBox = find(group, std::string("StaticImage22/") + spec.slot + "/radio");
            if (item.editBox) {
                // Both events lead to the same handler, so a ratio counts whether it is confirmed
                // with the Enter key or the user just leaves the box.
                item.editBox->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                             CEGUI::Event::Subscriber(&GUI_PlaneDesign_ZJ::onRatioEdited, this));
                item.editBox->subscribeEvent(CEGUI::Window::EventDeactivated,
                                             CEGUI::Event::Subscriber(&GUI_PlaneDesign_ZJ::onRatioEdited, this));
                item.editBox->setAlwaysOnTop(true);
                // The box stays hidden until recalculate finds its item ticked.
                item.editBox->hide();
            }
        }
    }
    const char* groups[] = {kMain, kWall, kFit};
    for (size_t g = 0; g < 3; ++g)
        subtotals_[g] = find(root, std::string(groups[g]) + "/StaticImage2232/Label");
    calculate_ = find(root, "total/calculate");
    total_ = find(root, "total/Label2");
    if (calculate_)
        calculate_->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_PlaneDesign_ZJ::onCalculateClicked, this));
}

GUI_PlaneDesign_ZJ::~GUI_PlaneDesign_ZJ()
{
    // The callback is dropped before the windows are destroyed, so it cannot be invoked during the
    // teardown.
    windowPreparer = nullptr;
    destroyDialogRoot(*this);
}

// Only showing has an effect here: the figures are brought up to date with the model. Hiding
// changes nothing.
void GUI_PlaneDesign_ZJ::setVisible(bool show)
{
    if (show)
        recalculate();
}

void GUI_PlaneDesign_ZJ::recalculate()
{
    // Filling labels, emptying boxes and hiding them can raise window events; with the flag set
    // the handlers return at once instead of starting another calculation.
    restoreUpdatingFlag scope(updating);
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || !rootWindow())
        return;
    const ZhejiangRatios r = computeZhejiangRatios(objects->currentBuilding());

    // A ticked model item shows its ratio and score; an unticked one is emptied.
    auto scoreModelItem = [this](size_t i, const RatioResult& ratio, float& sum) {
        const ScoreItem& item = items_[i];
        if (!isToggleSelected(item.toggle)) {
            item.clear();
            return;
        }
        setText(item.ratioLabel, ratio.text);
        const float s = item.score(ratio.ratio);
        setText(item.scoreLabel, formatScore(s));
        sum += s;
    };

    float mainSum = 0;
    // The first three items share the vertical ratio and differ in their bounds. At 0.75, if all
    // are ticked, they give 28.89, 6.25 and 4.
    for (size_t i = 0; i < 3; ++i)
        scoreModelItem(i, r.vertical, mainSum);
    scoreModelItem(3, r.horizontal, mainSum);
    setText(subtotals_[0], formatScore(mainSum));

    float wallSum = 0;
    for (size_t i = 0; i < 3; ++i)
        scoreModelItem(5 + i, r.enclosureFinish[i], wallSum);
    scoreModelItem(4, r.enclosure, wallSum);
    scoreModelItem(9, r.partitionFinish[0], wallSum);
    scoreModelItem(10, r.partitionFinish[1], wallSum);
    scoreModelItem(8, r.partition, wallSum);
    setText(subtotals_[1], formatScore(wallSum));

    float fitSum = 0;
    for (size_t i = kFirstFitting; i < kItemCount; ++i) {
        // Kitchens and bathrooms are measured from the model like the structural items, so their
        // edit boxes are never shown.
        if (i == 13 || i == 14) {
            scoreModelItem(i, i == 13 ? r.kitchens : r.bathrooms, fitSum);
            continue;
        }
        const ScoreItem& item = items_[i];
        if (!isToggleSelected(item.toggle)) {
            item.clear();
            continue;
        }
        if (item.editBox)
            item.editBox->show();
        float v = 0;
        if (!wholeNumber(textOf(item.editBox), v))
            continue;
        // Ratios are fractions, not percentages: 0.8 is scored, while 80 or 0 empties the box and
        // adds nothing. For item 15, 0.6 gives 1 + 0.1 / 0.2 * 2 = 2.
        if (v > 0 && v <= 1) {
            const float s = item.score(v);
            setText(item.scoreLabel, formatScore(s));
            fitSum += s;
        } else {
            setText(item.editBox, "");
        }
    }
    setText(subtotals_[2], formatScore(fitSum));
    // The total is formed from the unrounded sums, so it can differ in the last digit from the sum
    // of the subtotals shown.
    setText(total_, formatScore(mainSum + wallSum + fitSum));
}

void GUI_PlaneDesign_ZJ::storeChoices(ZhejiangRecord& record) const
{
    for (size_t i = 0; i < kItemCount; ++i)
        record.items[i] = isToggleSelected(items_[i].toggle);
}

void GUI_PlaneDesign_ZJ::applyChoices(const ZhejiangRecord& record)
{
    {
        // The flag covers the loop only. The toggle events are ignored meanwhile, so loading does
        // not mark the project as changed and ends in a single calculation. The exclusive groups
        // are not enforced here either; the ticks are taken as stored.
        restoreUpdatingFlag scope(updating);
        for (size_t i = 0; i < kItemCount; ++i)
            setToggleSelected(items_[i].toggle, record.items[i]);
    }
    recalculate();
}

bool GUI_PlaneDesign_ZJ::onItemToggled(const CEGUI::EventArgs&)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    markProjectChanged();
    recalculate();
    return true;
}

void GUI_PlaneDesign_ZJ::keepExclusive(const CEGUI::EventArgs& args, size_t first, size_t last)
{
    const auto* window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // Unticking needs no action, so a group may end up with nothing selected.
    if (!isToggleSelected(window))
        return;
    for (size_t i = first; i <= last; ++i)
        if (items_[i].toggle != window)
            setToggleSelected(items_[i].toggle, false);
}

bool GUI_PlaneDesign_ZJ::onEnclosureFinishToggled(const CEGUI::EventArgs& args)
{
    return onExclusiveToggled(args, 5, 7);
}

bool GUI_PlaneDesign_ZJ::onPartitionFinishToggled(const CEGUI::EventArgs& args)
{
    return onExclusiveToggled(args, 9, 10);
}

bool GUI_PlaneDesign_ZJ::onExclusiveToggled(const CEGUI::EventArgs& args, size_t first, size_t last)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    // The other toggles have to be cleared before the calculation, or two finishes of one group
    // would both be scored.
    keepExclusive(args, first, last);
    markProjectChanged();
    recalculate();
    return true;
}

bool GUI_PlaneDesign_ZJ::onRatioEdited(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* box = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    for (size_t i = kFirstFitting; i < kItemCount; ++i)
        if (items_[i].editBox == box) {
            float v = 0;
            // This checks only that the text is a number; recalculate reads the box again and
            // applies the range above 0 up to 1.
            if (wholeNumber(textOf(box), v))
                recalculate();
            else
                setText(box, "");
            break;
        }
    return true;
}

bool GUI_PlaneDesign_ZJ::onCalculateClicked(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    if (static_cast<const CEGUI::WindowEventArgs&>(args).window == calculate_)
        recalculate();
    return true;
}

}  // namespace zel
