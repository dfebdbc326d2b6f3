// An entity that notes its number in a log when it ends, for the tests of how blocks end their
// entities.
#pragma once

#include <vector>

#include "dxfrw/DRW_Entities.h"

namespace zel {

class NotedEntity : public DRW_Point {
public:
    NotedEntity(std::vector<int>& log, int number) : log_(log), number_(number) {}
    ~NotedEntity() override { log_.push_back(number_); }

private:
    std::vector<int>& log_;
    int number_;
};

}  // namespace zel
