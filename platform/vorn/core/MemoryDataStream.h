// A stream over bytes in memory, either its own copy or a block it borrows.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/core/DataStream.h"

namespace VORN {

class MemoryDataStream : public DataStream {
public:
    // Borrows size bytes at memory; the block must outlive the stream.
    MemoryDataStream(const void* memory, size_t size, std::string name = {});
    // Owns a zero-filled block of size bytes, to be filled through getPtr().
    explicit MemoryDataStream(size_t size, std::string name = {});
    // Owns a copy of the given bytes.
    explicit MemoryDataStream(std::vector<uint8_t> bytes, std::string name = {});
    // Owns a copy of everything the source has left; reads until the source ends.
    explicit MemoryDataStream(DataStream& source);
    explicit MemoryDataStream(const DataStreamPtr& source);

    uint8_t* getPtr() { return mData; }
    const uint8_t* getPtr() const { return mData; }
    const uint8_t* getCurrentPtr() const { return mData + mPos; }

    size_t read(void* buf, size_t count) override;
    void skip(long count) override;
    void seek(size_t pos) override;
    size_t tell() const override { return mPos; }
    bool eof() const override { return mPos >= mSize; }
    size_t size() const override { return mSize; }
    void close() override;

private:
    void adopt();

    std::vector<uint8_t> mOwned;
    uint8_t* mData = nullptr;
    size_t mSize = 0;
    size_t mPos = 0;
};

}  // namespace VORN
