// The commands of the settings library manager: adding with the kind's prefix, purging, the
// grout-sleeve presets, type and value lists, removing a type from the model, the beam finder,
// and the hoops and options of the column page.
#include "dialogs/GUI_CustomBuildInManager.h"

#include <algorithm>

#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/ColumnSectionPreview.h"
#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "catalogue/WallBuildInProperty.h"
#include "column/Column2.h"
#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_ColumnSetting.h"
#include "dialogs/GUI_WallSetting.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

// A pair of half sizes, so the full extent is twice each number: the row for type 1, 0.008 by
// 0.06, describes an item 0.016 by 0.12. The table is indexed directly by the type number, so a
// caller must have checked for 0 to 7 first. Row 0 is applied separately from the others, once the
// record has taken a cable-box name.
struct WallBuildInDefaults {
    float halfX, halfY;
};
// Half sizes a wall built-in type takes when its type changes (types 0-7).
constexpr WallBuildInDefaults kWallBuildInDefaults[8] = {{0.075f, 0.09f}, {0.008f, 0.06f}, {0.05f, 0.05f},
                                                         {0.05f, 0.05f},  {0.02f, 1.05f},  {0.02f, 0.175f},
                                                         {0.02f, 1.05f},  {0.1f, 0.075f}};

// Both presets fill this struct by position and all its fields are floats, so inserting or
// swapping a field shifts the numbers without a compile error. The order here, the two brace lists
// and the copying in applyGroutSleevePreset have to be changed together.
struct GroutPreset {
    float total, top, outerTop, outerBottom, barTop, barBottom, marginTop, marginBottom, portTop, portBottom;
};
// The full preset has no separate top part (height 0) and is symmetric in outer radius and bar
// length: 0.15 above and 0.15 below, within a total of 0.31.
constexpr GroutPreset kGroutFull{0.31f, 0, 0.027f, 0.027f, 0.15f, 0.15f, 0.028f, 0.0465f, 0.009f, 0.0125f};
// The half preset is asymmetric: the bar goes in 0.025 at the top and 0.125 at the bottom, and the
// outer radius changes from 0.012 to 0.0185.
constexpr GroutPreset kGroutHalf{0.174f, 0.026f, 0.012f, 0.0185f, 0.025f, 0.125f, 0.045f, 0.03f, 0.009f, 0.009f};

// Collects the beams of the current building, leaving out removed floors and removed beams. The
// result is empty without an object manager. The pointers are plain and own nothing, so use the
// list at once and don't keep it.
std::vector<Beam2*> liveBeamsOfBuilding()
{
    std::vector<Beam2*> out;
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return out;
    for (const auto& floor : manager->currentBuilding().floors)
        if (floor && !floor->isRemoved())
            for (Beam2* beam : floor->childrenOfType<Beam2>())
                if (!beam->isRemoved())
                    out.push_back(beam);
    return out;
}

}  // namespace

// Asks built() before reaching through the panel, so a wall panel that was not built or is not on
// screen is left alone.
void GUI_CustomBuildInManager::refreshWallSettingPanel()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (main && main->wallSetting.built() && main->wallSetting->isVisible())
        main->wallSetting->refresh();
}

// Lets each live wall and column pick its grout sleeve again, then refreshes a setting panel only
// if a member of its sort reported a change. The panels wait until the loops are done, so many
// changed walls still cause one refresh.
void GUI_CustomBuildInManager::rechooseGroutSleeves()
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return;
    bool wallChanged = false, columnChanged = false;
    for (const auto& floor : manager->currentBuilding().floors) {
        if (!floor || floor->isRemoved())
            continue;
        // The call stands to the left of || on purpose. With the operands swapped, the first wall
        // that reports a change would short-circuit the rest, and the later walls would keep their
        // old sleeves. The column loop relies on the same order.
        for (Wall_prefab3D* wall : floor->childrenOfType<Wall_prefab3D>())
            if (!wall->isRemoved())
                wallChanged = wall->autoSelectGroutSleeve() || wallChanged;
        for (Column2* column : floor->childrenOfType<Column2>())
            if (!column->isRemoved())
                columnChanged = column->autoSelectGroutSleeve() || columnChanged;
    }
    if (wallChanged)
        refreshWallSettingPanel();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (columnChanged && main && main->columnSetting.built() && main->columnSetting->isVisible())
        main->columnSetting->refresh();
}

// ---- list commands -------------------------------------------------------------------------------

std::string GUI_CustomBuildInManager::addRecord()
{
    if (currentKind < 0)
        return {};
    const int32_t kind = currentKind;
    PropertyLibrary& library = getPropertyLibrary(kind);
    // The name has to be made unique before getOrCreate, which could otherwise hand back an
    // existing record, and the edit below would then overwrite that record's values.
    const std::string name = library.makeUniqueName(kindPrefix(kind));
    changedWhileShown_ = true;
    library.getOrCreate(name);
    library.editRecord(name, [kind](propertyBase& base) {
        if (kind == kPropertyBeamSection) {
            auto& r = static_cast<Beam2D_Data&>(base);
            // A grade of 4 in a new beam section becomes 2, and other values stay. Grades of 2, 4,
            // 4, 1 come out as 2, 2, 2, 1. fillUndefinedGrades applies the same replacement to a
            // record that already exists.
            for (int32_t* grade : {&r.rebarIntensity_Top, &r.rebarIntensity_Bottom, &r.rebarIntensity_Twist,
                                   &r.rebarIntensity_Hoop})
                if (*grade == 4)
                    *grade = 2;
        } else if (kind == kPropertySteelPipeWalking) {
            auto& r = static_cast<WalkingRebarProperty&>(base);
            // The new record gets its own starting dimensions here: the top bar's diameter is
            // 0.028, against 0.006 for the side and bottom bars.
            r.height = 0.07f;
            r.width = 0.06f;
            r.diameter_top = 0.028f;
            r.diameter_side = 0.006f;
            r.diameter_bottom = 0.006f;
        }
    });
    showKind(kind, true);
    refresh();
    // A new ring rebar type concerns the beam, column and wall setting panels too, so those that
    // are built and visible are refreshed along with the manager.
    if (kind == kPropertyRingRebar)
        if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
            if (main->beamSetting.built() && main->beamSetting->isVisible())
                main->beamSetting->refresh();
            if (main->columnSetting.built() && main->columnSetting->isVisible())
                main->columnSetting->refresh();
            refreshWallSettingPanel();
        }
    showColumnPreview();
    return name;
}

// Removes the unused records of the current kind and returns how many went, with 0 also standing
// for no kind selected. The undo history is cleared first in every case, even when nothing turns
// out to be removable. The list is rebuilt only after a real removal.
int32_t GUI_CustomBuildInManager::purgeUnused()
{
    clearUndoHistory(true);
    if (currentKind < 0)
        return 0;
    const int32_t removed = getPropertyLibrary(currentKind).purgeUnused();
    if (removed > 0) {
        consolePrint("已经清除 " + std::to_string(removed) + " 个未使用的设置......", kConsoleHint);
        showKind(currentKind, true);
        refresh();
    } else {
        consolePrint("没有未使用的设置......", kConsoleHint);
    }
    return removed;
}

// Overwrites ten dimensions of the current sleeve record with the full or half preset. Fields of
// the record that the preset does not name keep their values.
void GUI_CustomBuildInManager::applyGroutSleevePreset(bool full)
{
    clearUndoHistory(true);
    const auto record = currentRecord(kPropertyGroutSleeve);
    if (!record)
        return;
    // The push follows the clearing above and precedes the edit. In another order, the clearing
    // would take this entry with it, or the entry would hold the new numbers in place of the old.
    pushRecordUndo(kPropertyGroutSleeve, record->name);
    const GroutPreset& p = full ? kGroutFull : kGroutHalf;
    editCurrent(kPropertyGroutSleeve, [&](propertyBase& base) {
        auto& r = static_cast<GroutSleeveProperty&>(base);
        r.heightTotal = p.total;
        r.heightTop = p.top;
        r.outSideRadius_top = p.outerTop;
        r.outSideRadius_bottom = p.outerBottom;
        r.rebarLengthTop = p.barTop;
        r.rebarLengthBottom = p.barBottom;
        r.groutMargin_Top = p.marginTop;
        r.groutMargin_Bottom = p.marginBottom;
        r.groutRadius_Top = p.portTop;
        r.groutRadius_Bottom = p.portBottom;
        return true;
    });
    refresh();
    markRecordChanged(kPropertyGroutSleeve, record->name);
}

// Works on the kind chosen by the radio button, not on currentKind, and accepts cable boxes and
// water stops only. The uses are removed by type name through the library's users object. The list
// is shown again even when there is no such object.
void GUI_CustomBuildInManager::removeTypeFromModel()
{
    const int32_t kind = radioKind;
    if (kind != kPropertyCableBox && kind != kPropertyWaterStop)
        return;
    const auto record = currentRecord(kind);
    if (!record)
        return;
    if (const auto users = propertyLibraryUsers())
        users->removeTypeUses(kind, record->name);
    showKind(kind, true);
}

// Replaces grade 4 by 2 in the four grades of the current beam section. The undo entry is pushed
// before it is known whether a grade needs replacing, while the callback returns true only if one
// did.
void GUI_CustomBuildInManager::fillUndefinedGrades()
{
    if (const auto record = currentRecord(kPropertyBeamSection)) {
        pushRecordUndo(kPropertyBeamSection, record->name);
        editCurrent(kPropertyBeamSection, [](propertyBase& base) {
            auto& r = static_cast<Beam2D_Data&>(base);
            bool any = false;
            for (int32_t* grade : {&r.rebarIntensity_Top, &r.rebarIntensity_Bottom, &r.rebarIntensity_Twist,
                                   &r.rebarIntensity_Hoop})
                if (*grade == 4) {
                    *grade = 2;
                    any = true;
                }
            return any;
        });
    }
    showKind(kPropertyBeamSection, true);
    refresh();
}

// ---- lists ---------------------------------------------------------------------------------------

void GUI_CustomBuildInManager::chooseListItem(const std::string& list, int32_t index, const std::string& itemText)
{
    const int32_t kind = currentKind;
    const auto record = currentRecord(kind);
    if (!record)
        return;
    // A copy of the name is kept because the record may be renamed below, while later steps still
    // need the name it had at the start.
    const std::string name = record->name;
    if (kind == kPropertyWallBuildIn && list == "type") {
        clearUndoHistory(true);
        const auto wall = std::static_pointer_cast<WallBuildInProperty>(record);
        // The range test also protects the table of default sizes, which is read with this index.
        // Choosing the present type again just redraws the panel.
        if (index == wall->type || index < 0 || index > 7) {
            refresh();
            return;
        }
        // The question appears only when the name is in use, because || skips confirm() for an
        // unused record. A refusal changes nothing and still ends in refresh().
        const bool confirmed = !getPropertyLibrary(kind).isNameInUse(name) ||
                               confirm("当前设置正在使用中，修改类型将导致所有使用本设置的类型同步修改，是否继续？");
        std::string finalName = name;
        if (confirmed) {
            // Read before the edit, as it is the value to put back if no cable-box name can be
            // taken.
            const int32_t previous = wall->type;
            editCurrent(kind, [&](propertyBase& base) {
                auto& r = static_cast<WallBuildInProperty&>(base);
                r.type = index;
                // Type 0 leaves the sizes untouched at this point. It is accepted only if the
                // rename below succeeds, and until then the old sizes must survive.
                if (index >= 1) {
                    r.halfSize_x = kWallBuildInDefaults[index].halfX;
                    r.halfSize_y = kWallBuildInDefaults[index].halfY;
                }
                return true;
            });
            if (index == 0) {
                // The first cable-box type no wall built-in type bears yet.
                bool renamed = false;
                // Each rename is an attempt: with boxes A and B, where a wall type already bears
                // A, the first call fails, the second succeeds and the record is called B from
                // then on. The loop stops there, as a further success would rename it again.
                for (const auto& box : getPropertyLibrary(kPropertyCableBox).snapshot())
                    if (getPropertyLibrary(kind).rename(name, box->name)) {
                        finalName = box->name;
                        renamed = true;
                        break;
                    }
                if (renamed) {
                    // From here the record is addressed by its new name. The sizes of type 0 are
                    // written only now, together with halfSize_x_top, which the other types do not
                    // set.
                    getPropertyLibrary(kind).editRecord(finalName, [](propertyBase& base) {
                        auto& r = static_cast<WallBuildInProperty&>(base);
                        r.halfSize_x = kWallBuildInDefaults[0].halfX;
                        r.halfSize_y = kWallBuildInDefaults[0].halfY;
                        r.halfSize_x_top = 0.07f;
                    });
                } else {
                    // Putting back the type alone is enough, because choosing type 0 has not
                    // changed the sizes yet.
                    getPropertyLibrary(kind).editRecord(name, [previous](propertyBase& base) {
                        static_cast<WallBuildInProperty&>(base).type = previous;
                    });
                    inform(kNoFreeCableBox);
                }
            }
            // finalName is the cable-box name after a successful rename and the old name
            // otherwise, so the mark lands on a record that exists.
            markRecordChanged(kind, finalName);
            showKind(kind, true);
        }
        refresh();
        return;
    }
    // This list chooses a name, not a number: the item text becomes the record's name and the
    // index is ignored. An empty text, the present name or a refused rename leaves the list as it
    // is.
    if (kind == kPropertyWallBuildIn && list == "type2") {
        clearUndoHistory(true);
        if (!itemText.empty() && itemText != name && getPropertyLibrary(kind).rename(name, itemText))
            showKind(kind, true);
        return;
    }
    if (kind == kPropertyWallBuildIn && list == "mType2") {
        clearUndoHistory(true);
        // The callback returns false when the value is already set, and the record is marked as
        // changed only if editCurrent reports success.
        if ((index == 0 || index == 1) && editCurrent(kind, [&](propertyBase& base) {
                auto& r = static_cast<WallBuildInProperty&>(base);
                if (r.type2 == index)
                    return false;
                r.type2 = index;
                return true;
            }))
            markRecordChanged(kind, name);
        return;
    }
    if (kind == kPropertyBeamBuildIn && list == "type") {
        clearUndoHistory(true);
        const auto item = std::static_pointer_cast<BeamBuildInProperty>(record);
        if (index != item->type && index >= 0 && index <= 2 &&
            (!getPropertyLibrary(kind).isNameInUse(name) ||
             confirm("当前设置正在使用中，修改类型将导致所有使用本设置的类型同步修改，是否继续？"))) {
            // Needed after the edit to tell whether an item is leaving type 2, when the record
            // itself already carries the new type.
            const int32_t oldType = item->type;
            editCurrent(kind, [&](propertyBase& base) {
                auto& r = static_cast<BeamBuildInProperty&>(base);
                r.type = index;
                // Type 2 sets only halfSize_x and keeps the y size. Types 0 and 1 set both to
                // 0.05, which also undoes the narrow 0.01 left by type 2.
                if (index == 2) {
                    r.halfSize_x = 0.01f;
                } else {
                    r.halfSize_x = 0.05f;
                    r.halfSize_y = 0.05f;
                }
                return true;
            });
            // The beams that hold items of this record lay them out again. An item whose height
            // follows the type (the vertical flag) starts at the bottom as a form-tie hole through
            // the height and at half the beam's height otherwise. Items of other records keep
            // their places.
            for (Beam2* beam : liveBeamsOfBuilding()) {
                bool holds = false;
                for (const auto& b : beam->builtIns) {
                    if (!b || b->removed || b->name != name)
                        continue;
                    holds = true;
                    if (!Beam2::isVerticalBuiltIn(*b))
                        continue;
                    // Going from type 2 to 0 in a beam whose height value is 0.6 puts the item at
                    // 0.3, and going to type 2 puts it at 0. A change between 0 and 1 meets
                    // neither condition, so a height set by hand stays.
                    if (index == 2)
                        b->position.y = 0.0f;
                    else if (oldType == 2)
                        b->position.y = beam->resolveAutoDrawingValue() * 0.5f;
                }
                // One matching item is enough to mark the beam, even if no position moved, since
                // the item's size has changed with the type.
                if (holds) {
                    beam->dirtyBuiltIns = beam->dirtyDimensions = 1;
                    beam->markRenderDataDirty();
                }
            }
            markRecordChanged(kind, name);
        }
        refresh();
        if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->beamSetting)
            main->beamSetting->refresh();
        return;
    }
    if (kind == kPropertyBeamBuildIn && list == "mPullMouldEle") {
        // A plain value of the record: kept for undo like the record's numbers, not a change of
        // type that would clear the history.
        if ((index == 0 || index == 1) && static_cast<const BeamBuildInProperty&>(*record).tieHoleDirection != index)
            pushRecordUndo(kind, name);
        if ((index == 0 || index == 1) && editCurrent(kind, [&](propertyBase& base) {
                auto& r = static_cast<BeamBuildInProperty&>(base);
                if (r.tieHoleDirection == index)
                    return false;
                r.tieHoleDirection = index;
                return true;
            }))
            markRecordChanged(kind, name);
        refresh();
        if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->beamSetting)
            main->beamSetting->refresh();
        return;
    }
    // Value lists: an undo record first, also when the value stays.
    if (index < 0)
        return;
    pushRecordUndo(kind, name);
    // The anchor list has its own upper limit, so it must be handled before the general limit of 3
    // for the grades. An index beyond kAnchorSizeCount leaves the stored size alone.
    if (kind == kPropertyRingRebar && list == "mDDType") {
        if (index < kAnchorSizeCount)
            editCurrent(kind, [&](propertyBase& base) {
                auto& r = static_cast<RingRebarProperty&>(base);
                if (r.anchorSize == index)
                    return false;
                r.anchorSize = index;
                return true;
            });
        refresh();
        markRecordChanged(kind, name);
        return;
    }
    // Grades 0 to 3 can be chosen here, so the value 4 that fillUndefinedGrades replaces cannot be
    // set through these lists.
    if (index > 3)
        return;
    editCurrent(kind, [&](propertyBase& base) {
        // The list name selects the field, and the pointer stays null when kind and list do not
        // belong together. The shared test below then reports no change, so a new grade list needs
        // just one more line in the chain.
        int32_t* grade = nullptr;
        if (kind == kPropertyColumnSection) {
            auto& r = static_cast<Column2D_Data&>(base);
            grade = list == "mRebar_Intensity_vertical" ? &r.rebarIntensity_vertical
                    : list == "mRebar_Intensity_hoop"   ? &r.rebarIntensity_hoop
                                                        : nullptr;
        } else if (kind == kPropertyBeamSection) {
            auto& r = static_cast<Beam2D_Data&>(base);
            grade = list == "mRebarIntensity_Top"      ? &r.rebarIntensity_Top
                    : list == "mRebarIntensity_Bottom" ? &r.rebarIntensity_Bottom
                    : list == "mRebarIntensity_Twist"  ? &r.rebarIntensity_Twist
                    : list == "mRebarIntensity_Hoop"   ? &r.rebarIntensity_Hoop
                                                       : nullptr;
        }
        if (!grade || *grade == index)
            return false;
        *grade = index;
        return true;
    });
    refresh();
}

// ---- beam finder ---------------------------------------------------------------------------------

void GUI_CustomBuildInManager::findBeams()
{
    foundBeams.clear();
    foundBeamIndex = 0;
    const auto record = currentRecord(kPropertyBeamSection);
    GraphicsSystem* gs = GraphicsSystem::getSingletonPtr();
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    const int32_t phase = gs ? gs->workPhase : 0;
    if (record && manager && (phase == 1 || phase == 2))
        for (const auto& object : manager->currentBuilding().floors) {
            auto* floor = dynamic_cast<FloorLayer*>(object.get());
            if (!floor || floor->isRemoved() || !floor->search)
                continue;
            for (const auto& result : floor->search->list(BPCSearch::listOfKind(3)))
                if (result && !result->hidden && result->beamSettingName == record->name)
                    foundBeams.push_back(result);
        }
    updateBeamFinder();
}

// Moves by one place whatever the size of the step, and stops at either end without wrapping
// round. The display is updated even at an end, which frames the same beam again.
void GUI_CustomBuildInManager::stepFoundBeam(int32_t step)
{
    if (step < 0 && foundBeamIndex >= 1)
        --foundBeamIndex;
    if (step > 0 && foundBeamIndex < int32_t(foundBeams.size()) - 1)
        ++foundBeamIndex;
    updateBeamFinder();
}

// Brings caption, arrows and view in line with foundBeamIndex. With three beams and index 0, the
// caption ends in (1/3) and only the next arrow shows. At index 2 it ends in (3/3), and 3 - 2 is
// not above 1, so only the previous arrow shows.
void GUI_CustomBuildInManager::updateBeamFinder()
{
    const int32_t count = int32_t(foundBeams.size());
    findBeamCaption = "定位到梁";
    if (count > 0)
        findBeamCaption += "(" + std::to_string(foundBeamIndex + 1) + "/" + std::to_string(count) + ")";
    previousBeamVisible = count > 0 && foundBeamIndex > 0;
    nextBeamVisible = count > 0 && count - foundBeamIndex > 1;
    showBeamFinder();
    if (foundBeamIndex < 0 || foundBeamIndex >= count)
        return;
    // The list does not keep the results alive. One that has gone since the search still counts in
    // the caption, but there is nothing left to frame.
    const auto result = foundBeams[size_t(foundBeamIndex)].lock();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!result || !main)
        return;
    // The beam's floor is shown alone first: it may be hidden. What the floor then shows of its
    // members follows the work phase, so the beam is framed only where the phase shows it.
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    // The first live model that lies on a floor decides which one is shown. refreshObjects takes a
    // position in the building's floor list, hence the search by pointer.
    if (objects)
        for (const auto& model : result->liveModels())
            if (auto* floor = dynamic_cast<FloorLayer*>(model->findFloorLayer())) {
                const auto& floors = objects->currentBuilding().floors;
                for (size_t i = 0; i < floors.size(); ++i)
                    if (floors[i].get() == floor) {
                        objects->refreshObjects(int(i));
                        break;
                    }
                break;
            }
    for (const auto& model : result->liveModels()) {
        // Both display bits must be set, and they are read after the floor was refreshed, because
        // that step can change them. The first model that passes is selected and framed, and the
        // rest are ignored.
        if ((model->displayFlags & 0x1) == 0 || (model->displayFlags & 0x100) == 0)
            continue;
        VORN::Aabb box = model->getWorldBounds(true, 0xFFFFFFFFu);
        if (box.isNull())
            return;
        main->selectObjects({model}, true, nullptr, true, false);
        // Doubles the box about its centre to leave room around the beam: an extent from 0 to 4
        // has centre 2 and half size 2, so it becomes -2 to 6. Both corners are computed before
        // setExtents alters the box.
        box.setExtents(box.getCenter() - box.getHalfSize() * 2.0f, box.getCenter() + box.getHalfSize() * 2.0f);
        if (RenderPackage* package = main->currentPackage())
            package->zoomToBox(box);
        return;
    }
}

// ---- hoops and column options ----------------------------------------------------------------------

void GUI_CustomBuildInManager::addHoopFromPickedBars(const std::vector<int32_t>& bars)
{
    const auto record = currentRecordAs<Column2D_Data>(kPropertyColumnSection);
    if (!record)
        return;
    pushRecordUndo(kPropertyColumnSection, record->name);
    editCurrent(kPropertyColumnSection, [&](propertyBase& base) {
        auto& r = static_cast<Column2D_Data&>(base);
        // The hoop count before and after tells whether addHoop took the bars. If it did not, the
        // callback reports no change.
        const size_t before = r.hoops.size();
        r.addHoop(bars);
        return r.hoops.size() != before;
    });
    markRecordChanged(kPropertyColumnSection, record->name);
}

void GUI_CustomBuildInManager::clearHoops()
{
    // Checked before the undo entry is pushed, so a refused command leaves no trace in the
    // history.
    if (detailDrawing) {
        consolePrint("已经处于导入CAD详图模式，请先完成柱详图搜索......", kConsoleHint);
        return;
    }
    const auto record = currentRecordAs<Column2D_Data>(kPropertyColumnSection);
    if (!record)
        return;
    pushRecordUndo(kPropertyColumnSection, record->name);
    editCurrent(kPropertyColumnSection, [](propertyBase& base) {
        auto& r = static_cast<Column2D_Data&>(base);
        r.hoops.clear();
        return true;
    });
    markRecordChanged(kPropertyColumnSection, record->name);
}

// Applies one tick box of the column page, chosen by its name. The branches set mark and
// refreshAfter where they differ from the usual ending, which marks the record and refreshes the
// page.
void GUI_CustomBuildInManager::setColumnOption(const std::string& box, bool on)
{
    // This option belongs to the shared preview and not to the record, so it needs no undo entry
    // or change mark. It works without a current record too, when just the redraw remains.
    if (box == "mShowcoulorhoop") {
        ColumnSectionPreview::instance().colouredHoops = on;
        if (const auto shown = currentRecordAs<Column2D_Data>(kPropertyColumnSection))
            shown->schedulePreviewRebuild();
        requestRedraw();
        return;
    }
    const auto record = currentRecordAs<Column2D_Data>(kPropertyColumnSection);
    if (!record)
        return;
    pushRecordUndo(kPropertyColumnSection, record->name);
    bool mark = true;
    bool refreshAfter = true;
    if (box == "mIsSectionShape_Cycle_0" || box == "mIsSectionShape_Cycle_1") {
        // The two boxes are opposites of one choice: ticking _1 or unticking _0 gives a circular
        // section, the other two actions a rectangular one.
        const bool circular = box == "mIsSectionShape_Cycle_1" ? on : !on;
        editCurrent(kPropertyColumnSection, [&](propertyBase& base) {
            auto& r = static_cast<Column2D_Data&>(base);
            if (r.isCycle == circular)
                return false;
            r.isCycle = circular;
            // Hoops are built from bar numbers, so those of the old outline go before the bars are
            // laid out again. If relayout() leaves none, one hoop is put around the bars, so a
            // change of shape does not end without hoops.
            r.hoops.clear();
            r.relayout();
            if (r.hoops.empty())
                r.addHoopAroundBars(true);
            return true;
        });
    } else if (box == "mIsAutoVerticalPosition") {
        refreshAfter = false;
        editCurrent(kPropertyColumnSection, [&](propertyBase& base) {
            auto& r = static_cast<Column2D_Data&>(base);
            if (r.evenBarLayout == on)
                return false;
            r.evenBarLayout = on;
            // Only switching the option off lays the bars out at once. Switching it on just stores
            // the flag here.
            if (!on)
                r.relayout();
            return true;
        });
    } else if (box == "mIsAutoSizeByPlane") {
        // Sizing by the plane is stored without marking the record as changed, though it can still
        // be undone and the page is refreshed.
        mark = false;
        editCurrent(kPropertyColumnSection, [&](propertyBase& base) {
            auto& r = static_cast<Column2D_Data&>(base);
            if (r.autoSizeByPlane == on)
                return false;
            r.autoSizeByPlane = on;
            return true;
        });
    } else if (box == "mRotateCycleStartRb") {
        editCurrent(kPropertyColumnSection, [&](propertyBase& base) {
            auto& r = static_cast<Column2D_Data&>(base);
            if (r.rotateCycleStartRb == on)
                return false;
            r.rotateCycleStartRb = on;
            // The starting bar affects where the bars sit, so the layout is redone for both states
            // of the box.
            r.relayout();
            return true;
        });
    } else {
        return;
    }
    if (mark)
        markRecordChanged(kPropertyColumnSection, record->name);
    if (refreshAfter)
        refresh();
}

}  // namespace zel
