// Reverse-model generation: every parsed sheet becomes a placeholder model in the first floor of
// the reverse-model building (building record 1), laid out in a grid of ten columns; the start
// storey and base level of that building come from the first sheet's texts.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/LogBase.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "model/Wall.h"
#include "os/MessageBox.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/RevModelPlacement.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

// The single shared set of hooks, built on the first call and handed out by reference, so a hook
// assigned through it is seen by later callers. A hook may be unset; the callers here test it
// before calling.
ReverseModelHooks& reverseModelHooks()
{
    static ReverseModelHooks hooks;
    return hooks;
}

// Reads from the first digit or minus sign onward and ignores what surrounds the number: "3F-5F"
// gives 3 and "-2F" gives -2. Text without a digit, or whose number comes out as 0, returns false
// and leaves storey as the caller had it.
bool startStoreyFromText(const std::string& t, int32_t& storey)
{
    const size_t first = t.find_first_of("-1234567890");
    if (first == std::string::npos || t.find_first_of("1234567890") == std::string::npos)
        return false;
    const int v = std::atoi(t.c_str() + first);
    if (v == 0)
        return false;
    storey = v;
    return true;
}

// Takes the first number in the text, so "3.60~6.55" gives 3.6. level is written just before
// returning true; on false the caller's value stands, which lets generateReverseModels ignore the
// result.
bool baseLevelFromText(const std::string& u, float& level)
{
    const size_t e = u.find_first_of("-1234567890.");
    if (e == std::string::npos || u.find_first_not_of("1234567890.", e) == std::string::npos)
        return false;
    level = float(std::atof(u.c_str() + e));
    return true;
}

// The value is passed to setKind on the placeholder; it does not choose the class, which is
// VirtualRevModel for every component type. Types outside 1 to 4 share the default kind.
uint32_t reverseModelKindOf(int32_t componentType)
{
    switch (componentType) {
    case 1: return 0x8000;
    case 2: return 0x200;
    case 3: return 0x2000;
    case 4: return 0x400;
    default: return 0x100000;
    }
}

// Decides whether generateReverseModels has to ask before it clears the building. One non-empty
// drawing layer map, one filled result list of the listed kinds, or one child of the listed
// classes on any floor is enough.
bool reverseBuildingHasContent(const BuildingRecord& building)
{
    for (const std::shared_ptr<BaseObject>& f : building.floors) {
        auto* floor = dynamic_cast<FloorLayer*>(f.get());
        if (!floor)
            continue;
        if (floor->mainReferenceDrawing && !floor->mainReferenceDrawing->entityLayerMap.empty())
            return true;
        if (floor->search)
            for (int32_t kind : {1, 2, 3, 4, 8}) {
                auto it = floor->search->results.find(kind);
                if (it != floor->search->results.end() && !it->second.empty())
                    return true;
            }
        if (!floor->childrenOfType<Plate>().empty() || !floor->childrenOfType<Column2>().empty() ||
            !floor->childrenOfType<Beam2>().empty() || !floor->childrenOfType<Wall>().empty() ||
            !floor->childrenOfType<Wall_prefab3D>().empty() || !floor->childrenOfType<VirtualRevModel>().empty())
            return true;
    }
    return false;
}

// Gives each sheet without a source sheet a slot that layoutModels can place. In a SheetRect,
// [2]-[0] is the width and [1]-[3] the height; zeroing it first puts the left and lower edges at
// 0.
void ParmTabSearchProssor::computeSlotSizes()
{
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (sheet->sourceSheet)
            continue;
        sheet->slotRect = SheetRect{};
        float w = 0, h = 0;
        // The first view of kind 1 supplies the drawn size. Without one, w and h stay 0, no swap
        // happens below, and the plate or the 2.0 minimum sets the slot.
        for (const SheetView& view : sheet->views)
            if (view.kind == 1) {
                w = view.clusterRect[2] - view.clusterRect[0];
                h = view.clusterRect[1] - view.clusterRect[3];
                break;
            }
        float L = 0, W = 0;
        if (sheet->result && sheet->result->plate) {
            L = sheet->result->plate->length;
            W = sheet->result->plate->width;
        }
        // Turns the plate to lie the way its view does. A view of 3.2 by 1.5 with a plate of 1.4
        // by 3.0 swaps to L = 3.0, W = 1.4; the slot becomes max(3.2, 3.0, 2) + 0.5 = 3.7 wide and
        // max(1.5, 1.4, 2) + 0.5 = 2.5 high.
        if (w > h && L < W)
            std::swap(L, W);
        sheet->slotRect[2] = std::max(std::max(w, L), 2.0f) + 0.5f;
        sheet->slotRect[1] = std::max(std::max(h, W), 2.0f) + 0.5f;
    }
}

// Sheets that already carry a model are passed over, so this has to run after buildSlabPanels and
// may be repeated without doubling placeholders.
void ParmTabSearchProssor::createReverseModels(BaseObject& floor)
{
    const uint32_t kind = reverseModelKindOf(params.componentType);
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (sheet->sourceSheet || sheet->revModel)
            continue;
        std::shared_ptr<BaseObject> made = makeObjectByType(VirtualRevModel::kTypeFlag);
        auto model = std::dynamic_pointer_cast<VirtualRevModel>(made);
        if (!model)
            continue;
        floor.addChild(model);
        sheet->revModel = model;
        model->fromDrawing = 1;
        const PlateInfo* p = sheet->result ? sheet->result->plate.get() : nullptr;
        setObjectName(*model, p ? p->number : std::string());
        model->verbatimName = 1;
        model->setDetailFlag(1);
        model->setKind(int32_t(kind));
        // Thickness goes on the Y axis because the models lie flat in the XZ plane, where
        // layoutModels spreads them. A sheet without a plate gets a zero size and an empty name.
        model->setSize(p ? VORN::Vector3(p->length, p->thickness, p->width) : VORN::Vector3::ZERO);
        if (sheet->result) {
            // Model and result must share one non-zero key: relinkModels later finds a sheet's
            // model by comparing unique ids, and treats 0 as no id.
            if (sheet->result->sheetKey == 0)
                sheet->result->sheetKey = makeObjectId();
            model->uniqueId = sheet->result->sheetKey;
            model->drawingResult = sheet->result;
        }
    }
}

SheetRect ParmTabSearchProssor::layoutModels()
{
    if (reverseModelHooks().updateAllTransforms)
        reverseModelHooks().updateAllTransforms();
    // Column widths need a pass of their own, since a sheet in a later row can widen a column. If
    // sheet 0 is 3 wide and sheet 10 is 6, sheets 1 and 11 both start at x = 6.
    std::array<float, 10> cw{};
    for (size_t k = 0; k < sheets.size(); ++k)
        cw[k % 10] = std::max(cw[k % 10], sheets[k]->slotRect[2] - sheets[k]->slotRect[0]);
    float x = 0, z0 = 0, r = 0, maxX = 0, maxZ = 0;
    for (size_t k = 0; k < sheets.size(); ++k) {
        // Sheet 10, 20 and so on open a new row, moved along Z by the tallest slot of the row just
        // finished.
        if (k > 0 && k % 10 == 0) {
            z0 += r;
            x = 0;
            r = 0;
        }
        DwgDraw_SingleSubPlate* sheet = sheets[k];
        // A sheet without a model still uses up its cell, so positions follow the sheet index. The
        // height p.y is kept.
        if (sheet->revModel) {
            const VORN::Vector3 p = sheet->revModel->getPosition();
            sheet->revModel->setPosition(VORN::Vector3(x, p.y, z0), false, true);
        }
        r = std::max(r, sheet->slotRect[1] - sheet->slotRect[3]);
        x += cw[k % 10];
        maxX = std::max(maxX, x);
        maxZ = std::max(maxZ, z0 + r);
    }
    SheetRect box{};
    box[0] = 0;
    box[3] = 0;
    box[2] = maxX;
    box[1] = maxZ;
    return box;
}

// Records the unmatched pose that saveMatches writes to the file. It has to follow layoutModels
// and shiftUnmatchedModels, or the stored pose would lack the final offset.
void ParmTabSearchProssor::storeGeneratedPoses()
{
    for (DwgDraw_SingleSubPlate* sheet : sheets)
        if (sheet->revModel) {
            sheet->revModelPosition = sheet->revModel->getPosition();
            sheet->revModelOrientation = sheet->revModel->getOrientation();
        }
}

bool ParmTabSearchProssor::generateReverseModels()
{
    if (sheets.empty())
        return false;
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return false;
    // The question comes before anything changes: Cancel leaves matches, undo history and the
    // reverse-model building as they were.
    if (manager->buildings.size() > 1 && reverseBuildingHasContent(*manager->buildings[1])) {
        os::MessageBoxRequest ask;
        ask.text = "将会清空未匹配位置的反向模型，是否继续？";
        ask.caption = "警告";
        ask.buttons = os::MessageBoxButtons::OkCancel;
        ask.icon = os::MessageBoxIcon::Question;
        if (os::showMessageBox(ask) != os::MessageBoxAnswer::Ok)
            return false;
    }
    resetModels();
    if (UndoStack* stack = UndoStack::getSingletonPtr()) {
        stack->clear();
        stack->clearSecondList();
    }
    BuildingRecord& B = manager->building(1);
    // Storey and level are read independently; a text that does not parse leaves that field of the
    // building unchanged.
    if (sheets.front()->result && sheets.front()->result->plate) {
        const PlateInfo& first = *sheets.front()->result->plate;
        startStoreyFromText(first.floorText, B.firstStorey);
        baseLevelFromText(first.elevationText, B.baseLevel);
    }
    std::shared_ptr<BaseObject> F = B.floors.empty() ? std::shared_ptr<BaseObject>(B.addFloor(1)) : B.floors.front();

    // The old result of the floor goes, except the objects still standing on positions.
    for (VirtualRevModel* m : F->childrenOfType<VirtualRevModel>())
        m->setFlag10000Recursive(false, true);
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        sheet->revModel.reset();
        sheet->sheetGraph.reset();
        sheet->matchedObject.reset();
    }
    auto* floor = dynamic_cast<FloorLayer*>(F.get());
    if (floor && floor->search)
        for (auto& [kind, list] : floor->search->results)
            std::erase_if(list, [](const std::shared_ptr<SearchResult>& r) {
                // A result stays if at least one linked model is alive and has bit 0x10000 set.
                // Expired links do not count, and a result with no links is dropped.
                for (const std::weak_ptr<BaseObject>& link : r->modelLinks)
                    if (std::shared_ptr<BaseObject> m = link.lock(); m && (m->stateFlags & 0x10000))
                        return false;
                return true;
            });
    // Children are collected first and removed afterwards, because removeChild would change
    // F->children while the loop is walking it. The raw pointers hold as long as the floor still
    // owns the children.
    std::vector<BaseObject*> leaving;
    for (const std::shared_ptr<BaseObject>& child : F->children) {
        if (!child)
            continue;
        switch (child->getTypeFlag()) {
        case 0x40: case 0x100: case 0x200: case 0x2000: case 0x4000: case 0x8000: case 0x10000: case 0x80000:
            if (!(child->stateFlags & 0x10000))
                leaving.push_back(child.get());
            break;
        default: break;
        }
    }
    for (BaseObject* child : leaving)
        F->removeChild(child, true);
    if (floor && floor->mainReferenceDrawing)
        floor->mainReferenceDrawing->clear();

    computeSlotSizes();
    buildSheetDrawings();
    if (floor)
        buildSlabPanels(*floor);
    createReverseModels(*F);
    attachSheetDrawings();
    // Sheets with a source sheet were skipped by computeSlotSizes and createReverseModels. They
    // are served here, after their sources went through those steps and before the layout reads
    // the sheets.
    for (DwgDraw_SingleSubPlate* sheet : sheets)
        if (sheet->sourceSheet)
            DwgDraw_SingleSubPlate::copyModelFromSheet(*sheet, *sheet->sourceSheet);
    makeSheetKeysUnique();
    // The model phase shows the first floor of both buildings, the reverse models among them.
    manager->rebuildScene(2);
    SheetRect box = layoutModels();
    BaseObject* structural = manager->currentBuilding().floors.empty() ? nullptr
                                                                        : manager->currentBuilding().floors.front().get();
    const float s = shiftUnmatchedModels(structural);
    // Both Z edges move by the shift the models received, so the box keeps its size and still
    // frames them for the zoom.
    box[1] += s;
    box[3] += s;
    storeGeneratedPoses();
    if (reverseModelHooks().zoomToBox) {
        const VORN::Vector3 centre((box[0] + box[2]) / 2, 0, (box[3] + box[1]) / 2);
        // Half extents with a margin of one fifth: a box from 0 to 20 in X gives centre 10 and
        // half extent 12.
        const VORN::Vector3 half((box[2] - box[0]) / 2 * 1.2f, 0, (box[1] - box[3]) / 2 * 1.2f);
        reverseModelHooks().zoomToBox(centre, half);
    }
    if (reverseModelHooks().showParsingDialog)
        reverseModelHooks().showParsingDialog(true);
    consolePrint("模型生成成功，请进入Varkon菜单进行位置匹配并确定替换模型。", kConsoleSuccess, kConsoleBlack);
    return true;
}

}  // namespace zel
