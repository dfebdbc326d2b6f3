// The backend's side of a GPU buffer: where its bytes live and how they are mapped.
#pragma once

#include <cstddef>

namespace VORN {

class BufferPacked;

class BufferInterface {
public:
    virtual ~BufferInterface() = default;

    void _setBufferPacked(BufferPacked* buffer) { mBuffer = buffer; }
    BufferPacked* getBufferPacked() const { return mBuffer; }

    // Byte ranges of the whole buffer; the caller checks them against its size.
    virtual void* map(size_t byteStart, size_t byteCount) = 0;
    virtual void unmap() = 0;
    virtual void upload(const void* data, size_t byteStart, size_t byteCount) = 0;
    virtual void read(void* out, size_t byteStart, size_t byteCount) const = 0;

private:
    BufferPacked* mBuffer = nullptr;
};

}  // namespace VORN
