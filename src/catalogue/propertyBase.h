// Base of every catalogue and settings record: a name and a second text, saved as two strings
// followed by the fields of the record's kind.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

class ArchiveWriter;
class Loader;

class propertyBase {
public:
    explicit propertyBase(std::string name = {});
    virtual ~propertyBase();

    propertyBase(const propertyBase&) = default;
    propertyBase& operator=(const propertyBase&) = default;

    // Copies only the second text; the name and every field of the kind stay (the settings
    // editors rely on that to take a comment over without touching values).
    virtual void assign(const propertyBase& other);
    // Reads the second text (and the kind's fields) by the block version; the caller has read
    // the name. Raises LoaderError on a short read.
    virtual void load(Loader& loader, int32_t version);
    // Writes the name, the second text, then the kind's fields.
    virtual void save(ArchiveWriter& writer) const;

    std::string name;
    std::string secondText;
};

}  // namespace zel
