// The path the open project's name comes from ("" when it has none: made here, never saved), for
// the exports and books that name their files after it; a project opened as new (the sample)
// keeps the name of the file it came from until it is saved under another. The graphics system that owns the open project sits at the top of
// the program; it installs the reader at start-up.
#pragma once

#include <string>

namespace zel {

struct OpenProjectPath {
    static inline std::string (*read)() = nullptr;

    static std::string get() { return read ? read() : std::string(); }
};

}  // namespace zel
