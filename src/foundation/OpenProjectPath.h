// The path of the project open in the program ("" when none), for the exports and books that
// name their files after it. The graphics system that owns the open project sits at the top of
// the program; it installs the reader at start-up.
#pragma once

#include <string>

namespace zel {

struct OpenProjectPath {
    static inline std::string (*read)() = nullptr;

    static std::string get() { return read ? read() : std::string(); }
};

}  // namespace zel
