// Buffer manager of the in-memory backend; it also remembers which constant buffer is bound
// where.
#pragma once

#include <map>
#include <utility>

#include "vorn/core/VaoManager.h"

namespace VORN {

class NullVaoManager : public VaoManager {
public:
    void _bindConstBuffer(ConstBufferPacked* buffer, ShaderType stage, uint16_t slot) override
    {
        mConstBindings[{stage, slot}] = buffer;
    }
    // The constant buffer bound at slot of stage, or null.
    ConstBufferPacked* getBoundConstBuffer(ShaderType stage, uint16_t slot) const
    {
        auto it = mConstBindings.find({stage, slot});
        return it == mConstBindings.end() ? nullptr : it->second;
    }

protected:
    BufferInterface* createBufferInterface(size_t sizeBytes, BufferType bufferType) override;

private:
    std::map<std::pair<ShaderType, uint16_t>, ConstBufferPacked*> mConstBindings;
};

}  // namespace VORN
