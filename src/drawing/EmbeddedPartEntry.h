// The building file's entry of one embedded-part kind of a member: walls use codes 100 to 107 and
// 200 + catalogue type, columns 301 to 305.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

struct EmbeddedPartEntry {
    int32_t code = 0;
    std::string name;  // UTF-8
    int32_t count = 0;
    std::string remark;  // UTF-8, the part's size and make
};

}  // namespace zel
