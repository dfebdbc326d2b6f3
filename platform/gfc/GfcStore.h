// Private to the GFC reader: the compact value store that all entities of one file share, and the
// schema's class table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gfc::engine {
class CEntity;
}

namespace gfc::detail {

enum class ValueKind : std::uint8_t { Unset, Integer, Double, Boolean, String, Enum, Ref, List };

// 16 bytes: the kind, a size (text bytes or list items) and the payload (a number, or the offset
// of the text in Store::text or of the first list item in Store::values).
struct Value {
    ValueKind kind = ValueKind::Unset;
    std::uint32_t size = 0;
    union {
        std::int32_t i;
        double d;
        std::uint32_t offset;
    };
    Value() : d(0) {}
};
static_assert(sizeof(Value) == 16);

// Everything of one file: its values, texts and the entities themselves, which live in
// fixed-size slots of chunks (no allocation and no reference count of their own).
struct Store {
    static constexpr std::size_t kSlotSize = 32;
    static constexpr std::size_t kChunkSlots = 4096;

    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Room for one more entity (constructed there by the caller, who then counts it).
    void* newSlot();

    std::vector<Value> values;
    std::string text;                       // UTF-8 texts and enumeration names
    std::vector<std::string> genericNames;  // type names of entities of no known class
    std::vector<std::unique_ptr<std::byte[]>> chunks;
    std::size_t entityCount = 0;
};

// Declared attribute types; a REAL attribute takes an integer as written and keeps it as a double.
enum class Decl : std::uint8_t { Any, Integer, Real, String, Boolean, Enum, Ref, RefList, RealList };

struct AttrDesc {
    std::u16string name;
    Decl decl;
};

// Constructs the entity of a class in a slot of the store.
using EntityFactory = engine::CEntity* (*)(void* slot, const Store* store, int number, std::uint16_t type,
                                           std::uint16_t count, std::uint32_t first);

struct ClassDesc {
    std::string upperName;  // as written in files: "GFCELEMENT"
    std::string className;  // "GfcElement"
    int parent = -1;
    std::vector<AttrDesc> attrs;  // supertype attributes first
    int altCount = -1;            // a second accepted arity, leading attributes left out
    std::uint64_t ancestors = 0;  // bit i: the class is class i or derives from it
    EntityFactory make = nullptr;
};

// The class table, indexed by class id.
const std::vector<ClassDesc>& classTable();
// The class id of an upper-case type name, or -1.
int findClass(std::string_view upperName);

const std::u16string& emptyName();
std::u16string_view declName(Decl decl);

}  // namespace gfc::detail
