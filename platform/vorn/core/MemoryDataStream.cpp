/*
 * Serves reads from a memory block through one pointer, size and position, whether the block is
 * borrowed or held in mOwned. Owning constructors fill mOwned first and then call adopt() to point
 * at it. Moves clamp to the block, so the position never passes the size.
 */
#include "vorn/core/MemoryDataStream.h"

#include <cstring>

namespace VORN {

MemoryDataStream::MemoryDataStream(const void* memory, size_t size, std::string name)
    : DataStream(std::move(name)),
      mData(static_cast<uint8_t*>(const_cast<void*>(memory))),
      mSize(memory ? size : 0)
{
}

MemoryDataStream::MemoryDataStream(size_t size, std::string name) : DataStream(std::move(name)), mOwned(size)
{
    adopt();
}

MemoryDataStream::MemoryDataStream(std::vector<uint8_t> bytes, std::string name)
    : DataStream(std::move(name)), mOwned(std::move(bytes))
{
    adopt();
}

MemoryDataStream::MemoryDataStream(DataStream& source) : DataStream(source.getName())
{
    const std::string rest = source.getAsString();
    mOwned.assign(rest.begin(), rest.end());
    adopt();
}

MemoryDataStream::MemoryDataStream(const DataStreamPtr& source) : MemoryDataStream(*source)
{
}

void MemoryDataStream::adopt()
{
    mData = mOwned.data();
    mSize = mOwned.size();
    mPos = 0;
}

size_t MemoryDataStream::read(void* buf, size_t count)
{
    // Since mPos never exceeds mSize, the subtraction cannot wrap; a short read returns what is
    // left.
    const size_t n = count < mSize - mPos ? count : mSize - mPos;
    if (n)
        std::memcpy(buf, mData + mPos, n);
    mPos += n;
    return n;
}

void MemoryDataStream::skip(long count)
{
    if (count < 0) {
        // Adding 1 before negating keeps the most negative long from overflowing; -3 gives 2 + 1 =
        // 3.
        const auto back = static_cast<size_t>(-(count + 1)) + 1;
        mPos = back > mPos ? 0 : mPos - back;
    } else {
        const auto ahead = static_cast<size_t>(count);
        mPos = ahead > mSize - mPos ? mSize : mPos + ahead;
    }
}

void MemoryDataStream::seek(size_t pos)
{
    mPos = pos < mSize ? pos : mSize;
}

void MemoryDataStream::close()
{
    mOwned.clear();
    mOwned.shrink_to_fit();
    mData = nullptr;
    mSize = 0;
    mPos = 0;
}

}  // namespace VORN
