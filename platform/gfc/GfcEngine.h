// The GFC reader's engine: entities of a GFC text file, their attributes (properties) and values,
// the walk over all entities and the reader that opens a file. The typed entity classes of the
// schema are in GfcClasses.h.
//
// A reader parses the whole file on open; its entities share one compact store of values, which
// stays alive for as long as any entity does (after the reader is gone too).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gfc {

namespace detail {
struct Store;
struct Value;
}  // namespace detail

namespace engine {

class CEntity;

// --- values ----------------------------------------------------------------------------------
// A view of one attribute value; valid while the entity it came from lives. The kind classes
// below are views of the same size; as<T>() gives one when the value is of that kind.
class CPropValue {
public:
    enum class Kind : std::uint8_t { Unset, Integer, Double, Boolean, String, Enum, EntityRef, Composite };

    CPropValue() = default;
    CPropValue(const detail::Store* store, const detail::Value* value) : store_(store), value_(value) {}

    Kind kind() const;
    bool isUnset() const { return kind() == Kind::Unset; }

    template <class T>
    std::optional<T> as() const
    {
        if (kind() != T::kKind)
            return std::nullopt;
        return T(store_, value_);
    }

protected:
    const detail::Store* store_ = nullptr;
    const detail::Value* value_ = nullptr;
};

class CIntegerValue : public CPropValue {
public:
    static constexpr Kind kKind = Kind::Integer;
    using CPropValue::CPropValue;
    int getValue() const;
};

class CDoubleValue : public CPropValue {
public:
    static constexpr Kind kKind = Kind::Double;
    using CPropValue::CPropValue;
    double getValue() const;
};

class CBooleanValue : public CPropValue {
public:
    static constexpr Kind kKind = Kind::Boolean;
    using CPropValue::CPropValue;
    bool getValue() const;
};

// Text, decoded to UTF-8 when the file was read; getValue gives it as UTF-16.
class CStringValue : public CPropValue {
public:
    static constexpr Kind kKind = Kind::String;
    using CPropValue::CPropValue;
    std::u16string getValue() const;
    std::string_view utf8() const;
};

// An enumeration such as .AT_LINE.; the name without the dots.
class CEnumValue : public CPropValue {
public:
    static constexpr Kind kKind = Kind::Enum;
    using CPropValue::CPropValue;
    std::string_view getValue() const;
};

// A reference to another entity by its number (which need not exist in the file).
class CEntityRefValue : public CPropValue {
public:
    static constexpr Kind kKind = Kind::EntityRef;
    using CPropValue::CPropValue;
    int getValue() const;
};

// A list; its items may be lists again.
class CCompositePropValue : public CPropValue {
public:
    static constexpr Kind kKind = Kind::Composite;
    using CPropValue::CPropValue;
    int getCount() const;
    CPropValue getItem(int index) const;  // an unset value out of range
};

// --- properties ------------------------------------------------------------------------------
// One attribute of an entity: its name in the schema (empty for an entity of no known class) and
// its value.
class CProperty {
public:
    CProperty() = default;
    CProperty(const CEntity* entity, int index) : entity_(entity), index_(index) {}

    const std::u16string& name() const;
    // The declared type of the attribute ("INTEGER", "REAL", ...; empty when not known).
    std::u16string_view schema() const;
    CPropValue value() const;

private:
    const CEntity* entity_ = nullptr;
    int index_ = -1;
};

// --- entities --------------------------------------------------------------------------------
// One instance of the file. Entities are made only by the reader, each as the typed class of its
// schema type (or as a plain CEntity for other types), inside the store they share; a shared
// pointer to an entity keeps the whole store alive.
class CEntity {
public:
    CEntity(const detail::Store* store, int number, std::uint16_t type, std::uint16_t count, std::uint32_t first)
        : store_(store), number_(number), type_(type), count_(count), first_(first)
    {
    }
    virtual ~CEntity() = default;
    CEntity(const CEntity&) = delete;
    CEntity& operator=(const CEntity&) = delete;

    // The number that identifies the entity in the file ("#12" is 12).
    int getEntityNumber() const { return number_; }
    // The schema class name ("GfcElement"), or the type name as written for other types.
    std::string_view typeName() const;
    // Whether the entity is of the class or one of its subtypes (a class id of GfcClasses.h).
    bool isKindOf(std::uint16_t classId) const;
    std::uint16_t typeId() const { return type_; }

    int getPropCount() const { return count_; }
    CProperty getProps(int index) const { return {this, index}; }
    // Kept for callers of the original interface; the store is shared, nothing is counted.
    void ref() const {}

    // The attribute value at index, or null past the end (for the typed accessors and CProperty).
    const detail::Value* attribute(int index) const;
    const detail::Store* store() const { return store_; }
    // The index of the schema attribute that attribute `index` is (the layouts of two arities).
    int schemaIndex(int index) const;

protected:
    bool hasInt(int index) const;
    int intAt(int index) const;
    bool hasReal(int index) const;
    double realAt(int index) const;
    bool hasBool(int index) const;
    bool boolAt(int index) const;
    bool hasString(int index) const;
    std::u16string stringAt(int index) const;
    bool hasRef(int index) const;
    int refAt(int index) const;
    bool hasEnum(int index) const;
    std::string_view enumAt(int index) const;
    int listCount(int index) const;
    int listRef(int index, int item) const;  // the entity number, or 0 when the item is no reference

private:
    const detail::Store* store_;
    int number_;
    std::uint16_t type_;
    std::uint16_t count_;
    std::uint32_t first_;
};

// One walk over the entities of a file, in file order.
class CEntityIterator {
public:
    explicit CEntityIterator(std::shared_ptr<const std::vector<std::shared_ptr<CEntity>>> entities)
        : entities_(std::move(entities))
    {
    }
    void first() { pos_ = 0; }
    void next()
    {
        if (pos_ < entities_->size())
            ++pos_;
    }
    bool isDone() const { return pos_ >= entities_->size(); }
    std::shared_ptr<CEntity> current() const { return isDone() ? nullptr : (*entities_)[pos_]; }

private:
    std::shared_ptr<const std::vector<std::shared_ptr<CEntity>>> entities_;
    std::size_t pos_ = 0;
};

// Opens a GFC text file (schemas GFC3X0 to GFC3X3). A file that cannot be read or does not parse
// makes open return false; errorText then says why, with line and column where the text is at
// fault, e.g. "line 12, column 30: unterminated string".
class CReader {
public:
    CReader();
    virtual ~CReader();
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;

    bool open(std::u16string_view path);
    // The same on bytes already in memory.
    bool openMemory(std::string_view bytes);
    const std::string& errorText() const { return error_; }
    // The schema named by the file ("GFC3X1"); empty before a successful open.
    const std::string& schemaName() const { return schema_; }
    std::size_t entityCount() const { return entities_ ? entities_->size() : 0; }

    // A walk over every entity; an empty walk before a successful open.
    std::shared_ptr<CEntityIterator> getIterator() const;

private:
    std::shared_ptr<std::vector<std::shared_ptr<CEntity>>> entities_;
    std::string error_;
    std::string schema_;
};

}  // namespace engine
}  // namespace gfc
