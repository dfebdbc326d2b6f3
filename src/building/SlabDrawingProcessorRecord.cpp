/*
 * Throws logic_error while make, save or load is null; the hooks marked optional go unchecked.
 */
#include "building/SlabDrawingProcessorRecord.h"

#include <stdexcept>

namespace zel {

void SlabDrawingProcessorRecord::require()
{
    if (!make || !save || !load)
        throw std::logic_error("floor records need the slab drawing processor's record hooks (registerObjectMakers)");
}

}  // namespace zel
