// Grout-sleeve record (library kind 1).
#pragma once

#include <memory>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

class GroutSleeveProperty : public propertyBase {
public:
    explicit GroutSleeveProperty(std::string name = {});

    void assign(const propertyBase& other) override;
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
};

// The grout sleeve of that name in library kind 1; empty when absent.
std::shared_ptr<GroutSleeveProperty> getGroutSleeveProperty(const std::string& name);

}  // namespace zel
