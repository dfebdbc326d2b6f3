// Base of every catalogue and settings record: a name and a comment, saved as two strings
// followed by the fields of the record's kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zel {

class ArchiveWriter;
class Loader;

class propertyBase {
public:
    explicit propertyBase(std::string name = {});
    virtual ~propertyBase();

    propertyBase(const propertyBase&) = default;
    propertyBase& operator=(const propertyBase&) = default;

    // Copies only the comment; the name and every field of the kind stay (the settings
    // editors rely on that to take a comment over without touching values).
    virtual void assign(const propertyBase& other);
    // Reads the comment (and the kind's fields) by the block version; the caller has read
    // the name. Raises LoaderError on a short read.
    virtual void load(Loader& loader, int32_t version);
    // Writes the name, the comment, then the kind's fields.
    virtual void save(ArchiveWriter& writer) const;
    // A detached copy of the record with every field, the name included. The library edits and
    // renames copies and swaps them in, so that a record a reader holds never changes under it.
    virtual std::shared_ptr<propertyBase> clone() const = 0;
    // Takes the fields of a record of the same kind that the record's bytes do not hold (the
    // project keeps them elsewhere), so that a copy made through the bytes keeps them too.
    virtual void takeFieldsOutsideBytes(const propertyBase& /*other*/) {}

    // Reads a record kept as bytes (a leading format flag, then the record as save writes it)
    // into this record: the name, then the body at version 516. Raises LoaderError when the
    // bytes are empty, cut short or carry the other format flag.
    void loadFromBytes(std::string_view bytes);
    // The bytes loadFromBytes reads: a format flag 0, then save's output.
    std::string saveToBytes() const;

    std::string name;
    std::string comment;
};

}  // namespace zel
