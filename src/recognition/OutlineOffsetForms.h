// The form SearchResult::setOutlineOffset offsets outlines in.
#pragma once

namespace zel {

// While one lives on a thread, SearchResult::setOutlineOffset there offsets every outline through
// rings on the heap, also those of a few points that it offsets on the stack otherwise.
class PlainOutlineOffsets {
public:
    PlainOutlineOffsets();
    ~PlainOutlineOffsets();
    PlainOutlineOffsets(const PlainOutlineOffsets&) = delete;
    PlainOutlineOffsets& operator=(const PlainOutlineOffsets&) = delete;

private:
    bool previous_;
};

}  // namespace zel
