// Buffer bytes of the in-memory backend: a plain byte array that tests can read back.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/core/BufferInterface.h"

namespace VORN {

class NullBufferInterface : public BufferInterface {
public:
    explicit NullBufferInterface(size_t sizeBytes) : mData(sizeBytes, 0) {}

    void* map(size_t byteStart, size_t byteCount) override;
    void unmap() override { ++mUnmapCount; }
    void upload(const void* data, size_t byteStart, size_t byteCount) override;
    void read(void* out, size_t byteStart, size_t byteCount) const override;

    const std::vector<uint8_t>& data() const { return mData; }
    unsigned getMapCount() const { return mMapCount; }
    unsigned getUnmapCount() const { return mUnmapCount; }

private:
    std::vector<uint8_t> mData;
    unsigned mMapCount = 0;
    unsigned mUnmapCount = 0;
};

}  // namespace VORN
