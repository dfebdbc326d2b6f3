// Swap functions of the list-exchanging undo records of the reference drawings: both exchange
// the two lists' contents and make sure that what was swapped in is drawn again.
#pragma once

#include <memory>
#include <vector>

namespace zel {

class BaseObject;
class TextBatch;

// Exchanges the lists (nothing when both are the same list), then marks every shape of both
// for a render-data refresh.
void undoSwapShapeLists(std::vector<std::shared_ptr<BaseObject>>& a, std::vector<std::shared_ptr<BaseObject>>& b);
// Exchanges the lists (nothing when both are the same list), then sets the layout and mesh
// flags of every batch of both, each under the batch's lock.
void undoSwapTextBatchLists(std::vector<std::shared_ptr<TextBatch>>& a, std::vector<std::shared_ptr<TextBatch>>& b);

}  // namespace zel
