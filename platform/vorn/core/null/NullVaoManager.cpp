/*
 * Backs each buffer with a new NullBufferInterface of the requested size, whatever its type.
 */
#include "vorn/core/null/NullVaoManager.h"

#include "vorn/core/null/NullBufferInterface.h"

namespace VORN {

BufferInterface* NullVaoManager::createBufferInterface(size_t sizeBytes, BufferType /*bufferType*/)
{
    return new NullBufferInterface(sizeBytes);
}

}  // namespace VORN
