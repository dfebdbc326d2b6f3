// Read-only byte stream of a resource: a file, an archive entry or memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace VORN {

class DataStream {
public:
    explicit DataStream(std::string name = {}) : mName(std::move(name)) {}
    virtual ~DataStream() = default;
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    const std::string& getName() const { return mName; }

    // Reads up to count bytes into buf; returns how many were read (fewer only at the end).
    virtual size_t read(void* buf, size_t count) = 0;
    // Moves the position by count bytes, clamped to the stream.
    virtual void skip(long count) = 0;
    // Moves to an absolute position, clamped to the size.
    virtual void seek(size_t pos) = 0;
    virtual size_t tell() const = 0;
    virtual bool eof() const = 0;
    // Size in bytes.
    virtual size_t size() const = 0;
    virtual void close() = 0;

    // The rest of the stream from the current position.
    std::string getAsString();

protected:
    std::string mName;
};

using DataStreamPtr = std::shared_ptr<DataStream>;

}  // namespace VORN
