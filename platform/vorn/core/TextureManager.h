// The textures of a render system, made by its backend.
#pragma once

namespace VORN {

class TextureManager {
public:
    virtual ~TextureManager() = default;
};

}  // namespace VORN
