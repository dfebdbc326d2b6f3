/*
 * Keeps the text labels of slab regions and 2D walls in step with recognition results.
 * refreshSlabLabels replaces the search object's label batch when its dirty flag is set, carries
 * existing labels over, creates the lacking ones and ends with updateLabelTexts. That function
 * walks the placer's items, finds the slab or wall behind each through a weak pointer stored under
 * a string key, and copies name, colour and placed position to the label. The placer outlives the
 * batches, so a carried label keeps its item.
 */
#include "building/ResultSlabLabels.h"

#include <any>
#include <array>
#include <string>

#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "recognition/BPCSearch.h"
#include "recognition/RecognitionNameLists.h"
#include "recognition/SearchResult.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Math.h"
#include "wall/Wall2D.h"

namespace zel {

namespace {

// A quarter turn about X lays the text in the floor plane: its face turns from +z to +y and its
// upward direction from +y to -z.
const VORN::Quaternion kFlatRoomLabel(VORN::Radian(-VORN::Math::HALF_PI), VORN::Vector3::UNIT_X);

// Types 1 to 7 have a colour of their own; 0 and values outside that range give white. The alpha
// is 0.5 throughout.
VORN::ColourValue roomTypeColour(int32_t type)
{
    switch (type) {
    case 1: return VORN::ColourValue(1.0f, 0.0f, 0.0f, 0.5f);
    case 2: return VORN::ColourValue(1.0f, 0.0f, 0.3922f, 0.5f);
    case 3: return VORN::ColourValue(1.0f, 0.0f, 0.7843f, 0.5f);
    case 4: return VORN::ColourValue(0.0f, 0.0f, 1.0f, 0.5f);
    case 5: return VORN::ColourValue(0.3922f, 0.0f, 1.0f, 0.5f);
    case 6: return VORN::ColourValue(0.7843f, 0.0f, 1.0f, 0.5f);
    case 7: return VORN::ColourValue(0.0f, 0.4902f, 0.4902f, 0.5f);
    default: return VORN::ColourValue(1.0f, 1.0f, 1.0f, 0.5f);
    }
}

struct WallTypeLabel {
    const char* text;
    VORN::ColourValue colour;
};

// Indexed directly by Wall2D::wallKind, so the order of the rows matters. Rows 0 and 1 share one
// colour and rows 2 and 3 another; within a pair only the text differs.
const std::array<WallTypeLabel, 4> kWallTypeLabels = {{
    {"非承外", VORN::ColourValue(0.827451f, 0.23137255f, 0.47843137f, 0.5f)},
    {"承外", VORN::ColourValue(0.827451f, 0.23137255f, 0.47843137f, 0.5f)},
    {"非承内", VORN::ColourValue(0.98039216f, 0.36862746f, 0.87058824f, 0.5f)},
    {"承内", VORN::ColourValue(0.98039216f, 0.36862746f, 0.87058824f, 0.5f)},
}};

// The placer works in two dimensions: its y is the plan's z, and the label lies at height 0.
VORN::Vector3 placedPoint(const BoundProcessor::BoundData& item)
{
    const VORN::Vector2 p = item.placed();
    return VORN::Vector3(p.x, 0.0f, p.y);
}

// Yields null when the key is absent, when the object has expired, or when the stored type is not
// exactly std::weak_ptr<T>; any_cast does not convert between base and derived, so an item must be
// read with the type it was stored as. The raw pointer returned does not keep the object alive.
template <class T>
T* heldPointer(const BoundProcessor::BoundData& item, const char* key)
{
    const auto found = item.map.find(key);
    if (found == item.map.end())
        return nullptr;
    if (const auto* weak = std::any_cast<std::weak_ptr<T>>(&found->second))
        return weak->lock().get();
    return nullptr;
}

}  // namespace

void createSlabLabel(SearchResult& slab, BoundProcessor& placer, const std::shared_ptr<TextElement>& label)
{
    // A slab keeps its first label; a second call would otherwise add another placer item for the
    // same slab.
    if (slab.slabLabel || !label)
        return;
    slab.slabLabel = label;
    label->setOrientation(kFlatRoomLabel);
    const MultiLine shape = slab.outlineShape();
    // Without outline points the box and the anchor stay at the origin. Only the first line of the
    // outline is looked at.
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    VORN::Vector3 anchor = VORN::Vector3::ZERO;
    if (!shape.lines.empty() && !shape.lines.front().vertices.empty()) {
        const auto& v = shape.lines.front().vertices;
        x0 = x1 = v.front().x;
        z0 = z1 = v.front().z;
        for (const auto& p : v) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            z0 = std::min(z0, p.z);
            z1 = std::max(z1, p.z);
        }
        // Squared distances are enough for comparing, and -1 means that no point has been taken
        // yet. Ties go to the earlier point: for (0,2), (2,0), (5,0), (5,5), (0,5) the low corner
        // is (0,0), the first two points both give 4, and the anchor is (0,2). The anchor is thus
        // a real outline point even where the box corner lies outside the slab.
        float best = -1;
        for (const auto& p : v) {
            const float d = (p.x - x0) * (p.x - x0) + (p.z - z0) * (p.z - z0);
            if (best < 0 || d < best) {
                best = d;
                anchor = VORN::Vector3(p.x, 0, p.z);
            }
        }
    }
    // The item is created with an empty string, as the visible text lives in the TextElement. It
    // holds the slab weakly, so the placer does not keep a discarded result alive;
    // updateLabelTexts finds no slab for such an item.
    if (BoundProcessor::TextData* item = placer.addText(VORN::Vector2(anchor.x, anchor.z), VORN::Vector2(x0, z0),
                                                         VORN::Vector2(x1, z1), VORN::UTFString(), 0.15f, 1.0f, 0,
                                                         0.0f, 1, false))
        item->map["SRPT"] = std::weak_ptr<SearchResult>(slab.weak_from_this());
    TextElement& e = *label;
    e.setFontSize(0.15f);
    e.setSize(5.0f, 0.15f);
    e.setSpaceMode(1);
    e.setHAlign(0);
    e.setVAlign(0);
    e.setLineAlign(1);
    e.setFramed(true);
    e.setShowBackground(true);
    e.setTextColour(VORN::ColourValue(0.0078f, 0.149f, 0.9294f, 1.0f));
    e.setBackgroundColour(VORN::ColourValue(1, 1, 1, 1));
    e.setFrameColour(VORN::ColourValue(0.5294f, 0.2314f, 0.0314f, 1.0f));
    e.setFrameWidth(0.002f);
    e.setContentMargin(0.01f);
    e.setPosition(anchor);
    e.setVisible(true);
}

void updateSlabLabel(SearchResult& slab, const BoundProcessor::BoundData& placed)
{
    if (!slab.slabLabel)
        return;
    TextElement& e = *slab.slabLabel;
    std::string text = "未知类型";
    // Starts from the present background, so a result that is no slab region changes its text but
    // keeps its colour.
    VORN::ColourValue colour = e.backgroundColour;
    if (slab.kind == kResultSlab) {
        const int32_t type = slab.subKind;
        // A type outside the name list takes the name of entry 0; for -1 that goes with the white
        // of roomTypeColour's default.
        text = type >= 0 && size_t(type) < slabRoomKindNames.size() ? slabRoomKindNames[size_t(type)].asUTF8()
                                                                    : slabRoomKindNames[0].asUTF8();
        colour = roomTypeColour(type);
    }
    // Each setter is called only on a real difference, so repeated updates leave an unchanged
    // label alone.
    if (e.text.asUTF8() != text)
        e.setTextUtf8(text.c_str());
    if (!(e.backgroundColour == colour))
        e.setBackgroundColour(colour);
    const VORN::Vector3 at = placedPoint(placed);
    // Shifts within the 0.001 tolerance do not count as a move.
    if (!e.position.positionEquals(at, 0.001f))
        e.setPosition(at);
}

void refreshSlabLabels(BPCSearch& search, const std::vector<std::shared_ptr<BaseObject>>& buildingObjects)
{
    if (!search.slabLabelsDirty)
        return;
    // Cleared before the work starts, so a request raised during the rebuild is kept for the next
    // call.
    search.slabLabelsDirty = false;
    // Kept until its labels have moved over.
    const std::shared_ptr<TextBatch> previous = search.slabLabels;
    if (search.slabLabels)
        if (GUIManager* gui = GUIManager::getSingletonPtr())
            gui->unregisterBatch(search.slabLabels.get());
    search.slabLabels = TextBatch::create();
    search.slabLabels->setVisible(true);
    search.slabLabels->createRenderables();
    // The hook takes the batch when it is set and the search has a floor; in the other cases the
    // batch is registered with the GUI manager, if there is one.
    if (BPCSearch::attachLabelBatch && search.floor)
        BPCSearch::attachLabelBatch(search.floor, search.slabLabels);
    else if (GUIManager* gui = GUIManager::getSingletonPtr())
        gui->registerBatch(search.slabLabels);
    if (!search.labelPlacer)
        search.labelPlacer = std::make_shared<BoundProcessor>();
    // A slab labelled into an earlier batch (one kept by a new search) brings its label, with its
    // item of the placer, into the new batch; the others get new labels.
    std::vector<std::shared_ptr<TextElement>> carried;
    // Comparing with the new batch also catches labels whose batch has gone, since their weak
    // pointer then locks to null.
    for (const auto& slab : search.list(5))
        if (slab && slab->slabLabel && slab->slabLabel->batch.lock() != search.slabLabels)
            carried.push_back(slab->slabLabel);
    search.slabLabels->adoptElements(carried);
    // Slabs with a carried label are passed over here, so addText makes elements only for slabs
    // that have none.
    for (const auto& slab : search.list(5))
        if (slab && !slab->slabLabel)
            createSlabLabel(*slab, *search.labelPlacer, search.slabLabels->addText());
    // Likewise the walls labelled into the batch replaced or into one that is gone; walls
    // labelled by another floor's batch stay with it.
    for (const auto& object : buildingObjects)
        if (object)
            for (Wall2D* wall : object->childrenOfType<Wall2D>())
                if (wall->recognitionLabel) {
                    const std::shared_ptr<TextBatch> owner = wall->recognitionLabel->batch.lock();
                    if (!owner || owner == previous)
                        carried.push_back(wall->recognitionLabel);
                }
    search.slabLabels->adoptElements(carried);
    for (const auto& object : buildingObjects)
        if (object)
            for (Wall2D* wall : object->childrenOfType<Wall2D>())
                if (!wall->recognitionLabel)
                    wall->makeRecognitionLabel(*search.labelPlacer, search.slabLabels->addText());
    // Comes last because new wall and slab labels receive their text, colour and placed position
    // there.
    updateLabelTexts(search);
    if (!search.slabLabels->visible)
        search.slabLabels->setVisible(true);
}

// Needs the placer that refreshSlabLabels creates; before the first refresh there is nothing to
// update.
void updateLabelTexts(BPCSearch& search)
{
    if (!search.labelPlacer)
        return;
    for (BoundProcessor::TextData* item : search.labelPlacer->texts) {
        if (!item)
            continue;
        if (SearchResult* slab = heldPointer<SearchResult>(*item, "SRPT")) {
            updateSlabLabel(*slab, *item);
            continue;
        }
        // Stored as a weak BaseObject, so the wall is reached in two steps; a missing or expired
        // entry gives null, which dynamic_cast passes on.
        auto* wall = dynamic_cast<Wall2D*>(heldPointer<BaseObject>(*item, "WPT"));
        if (!wall || !wall->recognitionLabel)
            continue;
        TextElement& e = *wall->recognitionLabel;
        bool changed = false;
        // A kind outside the table leaves text and colour as they are, while the position below is
        // still updated.
        if (wall->wallKind >= 0 && size_t(wall->wallKind) < kWallTypeLabels.size()) {
            const WallTypeLabel& type = kWallTypeLabels[size_t(wall->wallKind)];
            if (e.text.asUTF8() != type.text) {
                e.setTextUtf8(type.text);
                changed = true;
            }
            if (!(e.backgroundColour == type.colour)) {
                e.setBackgroundColour(type.colour);
                changed = true;
            }
        }
        const VORN::Vector3 at = placedPoint(*item);
        if (!e.position.positionEquals(at, 0.001f)) {
            e.setPosition(at);
            changed = true;
        }
        // Marked once after up to three changes, and not at all when nothing differed.
        if (changed)
            e.markDirty(false);
    }
}

// Stops at the first wall without a label.
bool wallLabelMissing(const BaseObject& floor)
{
    for (const Wall2D* wall : floor.childrenOfType<Wall2D>())
        if (!wall->recognitionLabel)
            return true;
    return false;
}

}  // namespace zel
