// A stream over an open C file, which it closes.
#pragma once

#include <cstdio>

#include "vorn/core/DataStream.h"

namespace VORN {

class FileHandleDataStream : public DataStream {
public:
    // Takes ownership of file; the size is taken once, at construction.
    FileHandleDataStream(std::FILE* file, std::string name);
    ~FileHandleDataStream() override;

    size_t read(void* buf, size_t count) override;
    void skip(long count) override;
    void seek(size_t pos) override;
    size_t tell() const override;
    bool eof() const override;
    size_t size() const override { return mSize; }
    void close() override;

private:
    std::FILE* mFile;
    size_t mSize = 0;
};

}  // namespace VORN
