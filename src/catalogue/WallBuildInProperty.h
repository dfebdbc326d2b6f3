// Type record of items built into prefabricated walls (library kind 0).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

class WallBuildInProperty : public propertyBase {
public:
    explicit WallBuildInProperty(std::string name = {});

    // Fields arrived over versions 295-489; a cable box (type 0) of version 294 or older takes
    // fixed half sizes instead of the stored ones.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    std::shared_ptr<propertyBase> clone() const override { return std::make_shared<WallBuildInProperty>(*this); }
    // Whether the item has no profile depth (its strip section is then a half disc).
    bool isSecondDepthZero() const { return size_z == 0; }

    int32_t type = 1;
    float halfSize_x = 0.008f;
    float halfSize_y = 0.06f;
    float halfSize_x_top = 0.0008f;
    float size_z_cablebox = 0.09f;
    int32_t lineFlags = 8;
    float size_z = 0.0f;
    float size_Edge_x = 0.005f;
    int32_t type2 = 0;
    float outPutLineLength_top = 0.03f;
    float outPutLineInsideCableBoxDistance = 0.01f;
};

}  // namespace zel
