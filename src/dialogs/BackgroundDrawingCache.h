// The frame drawings laid under the sheet-layout editors, read once and kept by path, file size
// and modification time: choosing another layout reloads its drawing on every row click, and a
// drawing that did not change on disk is not parsed again.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "dialogs/LayoutSheetRules.h"

namespace zel {

class StrReferenceGraph;

class BackgroundDrawingCache {
public:
    // What a frame drawing gives the editor: the drawing (none when it could not be read), the
    // sheet rectangle of its bounding box in the drawing plane (left = smallest x, top = largest
    // z, right = largest x, bottom = smallest z, metres) and the size test of that box.
    struct Entry {
        std::shared_ptr<StrReferenceGraph> drawing;
        LayoutRect sheet;
        layoutsheet::BackgroundCheck check = layoutsheet::BackgroundCheck::Unreadable;
    };

    // Drawings kept at most; the one used longest ago is dropped first.
    static constexpr size_t kCapacity = 8;

    // The drawing at path: the kept one while the file's size and modification time are those
    // it was read with, else read anew (through the DXF reader; a real DWG file is refused with
    // the reader's message). A file that is missing or cannot be read gives an entry without a
    // drawing and forgets what was kept for that path.
    Entry load(const std::string& path);
    // How many times a file was parsed (for the tests and the benchmark).
    int64_t parseCount() const { return parses_; }
    void clear();

private:
    struct Kept {
        std::string path;
        uintmax_t size = 0;
        int64_t modified = 0;
        Entry entry;
    };
    void forget(const std::string& path);

    std::list<Kept> kept_;  // most recently used first
    int64_t parses_ = 0;
};

}  // namespace zel
