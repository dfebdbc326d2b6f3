// One component group of a building export: the members that count as one kind of component.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

class BaseObject;

struct baseExportDataSet {
    uint8_t flag = 0;
    int32_t value = 0;
    std::shared_ptr<void> reference;
    std::vector<std::shared_ptr<BaseObject>> members;
    int32_t extra = 0;
};

}  // namespace zel
