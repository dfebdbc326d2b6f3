// The label batches of a floor's results: two labels per beam, one per prefabricated column.
#include "recognition/BPCSearch.h"

#include "recognition/SearchResult.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"

namespace zel {

namespace {

// The renderables are created before the batch is handed on. The attach hook takes precedence when
// there is a floor; with neither hook nor manager the batch is returned unregistered.
std::shared_ptr<TextBatch> makeLabelBatch(FloorLayer* floor)
{
    std::shared_ptr<TextBatch> batch = TextBatch::create();
    batch->createRenderables();
    if (BPCSearch::attachLabelBatch && floor)
        BPCSearch::attachLabelBatch(floor, batch);
    else if (GUIManager* gui = GUIManager::getSingletonPtr())
        gui->registerBatch(batch);
    return batch;
}

// Unregistering uses the raw pointer, so it must come before the reset. Hiding the batch covers
// other owners that may still hold it.
void dropLabelBatch(std::shared_ptr<TextBatch>& batch)
{
    if (!batch)
        return;
    if (GUIManager* gui = GUIManager::getSingletonPtr())
        gui->unregisterBatch(batch.get());
    batch->setVisible(false);
    batch.reset();
}

// Shows every element, adds elements until there are `wanted`, hides the ones beyond and hands
// back the list.
std::vector<std::shared_ptr<TextElement>> sizeLabelBatch(TextBatch& batch, size_t wanted)
{
    for (const auto& element : batch.snapshot())
        if (element && !element->visible)
            element->setVisible(true);
    // Stops when no element can be added, so the list may be shorter than wanted and the callers
    // check its size.
    while (batch.elementCount() < wanted)
        if (!batch.addText())
            break;
    // A new snapshot is needed because the first one lacks the elements just added.
    std::vector<std::shared_ptr<TextElement>> elements = batch.snapshot();
    for (size_t i = wanted; i < elements.size(); ++i)
        if (elements[i])
            elements[i]->setVisible(false);
    batch.markDirty();
    return elements;
}

}  // namespace

void BPCSearch::refreshBeamLabels()
{
    if (!beamLabelsDirty)
        return;
    // Cleared up front; without a new change the next call returns at once.
    beamLabelsDirty = false;
    if (!beamLabels)
        beamLabels = makeLabelBatch(floor);
    const ResultList& beams = list(4);
    const std::vector<std::shared_ptr<TextElement>> elements = sizeLabelBatch(*beamLabels, 2 * beams.size());
    // Beam j owns elements 2j and 2j + 1, so beam 3 uses 6 and 7. A null beam keeps its pair,
    // which leaves the numbering of the others intact.
    for (size_t j = 0; j < beams.size() && 2 * j + 1 < elements.size(); ++j) {
        const std::shared_ptr<SearchResult>& beam = beams[j];
        if (!beam)
            continue;
        beam->createBeamLabels(elements[2 * j], elements[2 * j + 1]);
        // Hiding comes last, because sizeLabelBatch has just made the elements visible.
        if (beam->hidden) {
            elements[2 * j]->setVisible(false);
            elements[2 * j + 1]->setVisible(false);
        }
    }
}

void BPCSearch::refreshColumnLabels()
{
    if (!columnLabelsDirty)
        return;
    columnLabelsDirty = false;
    if (!columnLabels)
        columnLabels = makeLabelBatch(floor);
    // Only the labelled columns are gathered, so element j belongs to the j-th of these and not to
    // the j-th column.
    ResultList labelled;
    for (const auto& column : list(1)) {
        if (!column)
            continue;
        if (column->prefab && column->prefabEnabled)
            labelled.push_back(column);
        else if (column->columnLabel && column->columnLabel->batch.lock() == columnLabels)
            column->columnLabel.reset();  // its element goes to the next labelled column
    }
    const std::vector<std::shared_ptr<TextElement>> elements = sizeLabelBatch(*columnLabels, labelled.size());
    for (size_t j = 0; j < labelled.size() && j < elements.size(); ++j) {
        labelled[j]->createColumnLabel(elements[j]);
        if (labelled[j]->hidden)
            elements[j]->setVisible(false);
    }
}

void BPCSearch::releaseLabelBatches()
{
    dropLabelBatch(beamLabels);
    dropLabelBatch(columnLabels);
    dropLabelBatch(slabLabels);
    // The refresh methods return early unless their flag is set, so without this the released
    // batches would not be built again.
    slabLabelsDirty = true;
    beamLabelsDirty = true;
    columnLabelsDirty = true;
}

}  // namespace zel
