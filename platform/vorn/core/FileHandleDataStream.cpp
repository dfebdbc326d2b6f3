/*
 * Serves a C FILE as a stream, with the size measured at construction bounding every later seek
 * and deciding eof().
 */
#include "vorn/core/FileHandleDataStream.h"

namespace VORN {

FileHandleDataStream::FileHandleDataStream(std::FILE* file, std::string name)
    : DataStream(std::move(name)), mFile(file)
{
    if (mFile && std::fseek(mFile, 0, SEEK_END) == 0) {
        const long end = std::ftell(mFile);
        mSize = end > 0 ? static_cast<size_t>(end) : 0;
        std::fseek(mFile, 0, SEEK_SET);
    }
}

FileHandleDataStream::~FileHandleDataStream()
{
    close();
}

size_t FileHandleDataStream::read(void* buf, size_t count)
{
    return mFile ? std::fread(buf, 1, count, mFile) : 0;
}

void FileHandleDataStream::skip(long count)
{
    if (!mFile)
        return;
    // From position 30, skip(-100) gives -70, which becomes 0; seek() clamps the upper end.
    const long target = static_cast<long>(tell()) + count;
    seek(target < 0 ? 0 : static_cast<size_t>(target));
}

void FileHandleDataStream::seek(size_t pos)
{
    if (mFile)
        std::fseek(mFile, static_cast<long>(pos < mSize ? pos : mSize), SEEK_SET);
}

size_t FileHandleDataStream::tell() const
{
    if (!mFile)
        return 0;
    const long pos = std::ftell(mFile);
    return pos > 0 ? static_cast<size_t>(pos) : 0;
}

bool FileHandleDataStream::eof() const
{
    // True as soon as the last byte has been read, unlike feof(), which needs a read past the end.
    return !mFile || tell() >= mSize;
}

void FileHandleDataStream::close()
{
    if (mFile)
        std::fclose(mFile);
    // Marks the stream closed, so that the destructor's close() does not close the file twice.
    mFile = nullptr;
}

}  // namespace VORN
