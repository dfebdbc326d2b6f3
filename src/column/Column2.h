// A column of a floor. This version holds the column's settings, its recognised type name and
// its plan outline size; bars, drawings and the column record come with the column code.
#pragma once

#include <memory>

#include "model/BaseObject.h"

namespace zel {

class ColumnSetting2;

class Column2 : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x2000;

    Column2();
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    std::shared_ptr<ColumnSetting2> setting;
    float length = 0.0f;  // the column's height value
};

}  // namespace zel
