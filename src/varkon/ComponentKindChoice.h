// Which component kind (index 0 to 4) the drawings of an import show, as the user chose it on
// the layer-setting panel. The imports read the choice through this; the panel implements it.
#pragma once

#include <cstdint>

namespace zel {

class ComponentKindChoice {
public:
    virtual int32_t selectedComponentKind() const = 0;

protected:
    ~ComponentKindChoice() = default;
};

}  // namespace zel
