// One plain/prefabricated conversion of the wall settings panel: every converted object's old
// model leaves and its new model arrives through two undo records of one group, together with
// the recognition result's kind, and the new models are collected as the next selection.
#pragma once

#include <cstdint>
#include <memory>

#include "building/SelectionSet.h"

namespace zel {

class BaseObject;
class UndoBase;

struct WallConversion {
    SelectionSet selection;     // the models the conversion made or revived
    UndoBase* group = nullptr;  // the pushed first record of the event; later ones are its children
    int ignored = 0, converted = 0;

    // Converts the object into the model of the type flag (0x8000 prefabricated, 0x4000 plain)
    // through its floor. An object without a recognition result or floor is neither converted
    // nor counted; one the floor cannot turn into another model (a bent outline, or already of
    // that kind) is counted as ignored and records nothing.
    void convert(const std::shared_ptr<BaseObject>& object, uint32_t typeFlag);
};

}  // namespace zel
