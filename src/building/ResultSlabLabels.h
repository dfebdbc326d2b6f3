// Room labels of recognised slab regions and type labels of 2D walls in the room-labelling view:
// one batch per floor's search object, its labels kept apart by the search object's placer.
#pragma once

#include <memory>
#include <vector>

#include "layout/BoundProcessor.h"

namespace zel {

class BPCSearch;
class BaseObject;
class SearchResult;
class TextElement;

// Takes the element as the slab's room label (once): flat at the outline point nearest the
// outline box's low corner, registered with the placer (its item holds the slab under "SRPT").
void createSlabLabel(SearchResult& slab, BoundProcessor& placer, const std::shared_ptr<TextElement>& label);
// The room type's name ("未知类型" for a result that is no slab region) and colour, at the place
// the placer gave the item.
void updateSlabLabel(SearchResult& slab, const BoundProcessor::BoundData& placed);
// When the slab label flag is set: a new batch with one label per slab region of list 5 and one
// per 2D wall among the children of the objects given, then the texts (updateLabelTexts). Labels
// of the batch it replaces come along with their placed items.
void refreshSlabLabels(BPCSearch& search, const std::vector<std::shared_ptr<BaseObject>>& buildingObjects);
// Text, colour and place of every placed slab and 2D-wall label.
void updateLabelTexts(BPCSearch& search);
// True when a 2D wall among the floor's children has no label yet (one drawn since the floor's
// last slab label refresh), so the floor's slab labels are to be rebuilt.
bool wallLabelMissing(const BaseObject& floor);

}  // namespace zel
