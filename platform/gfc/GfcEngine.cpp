// Values, properties, entities and the reader over the shared store.
#include "gfc/GfcEngine.h"

#include "gfc/GfcClasses.h"
#include "gfc/GfcParser.h"
#include "gfc/GfcStore.h"
#include "os/CodePage.h"

#include <fstream>

namespace gfc::engine {

using detail::Value;
using detail::ValueKind;

namespace {

// Texts were checked as UTF-8 (or converted to it) when the file was read; decoding here needs
// no iconv descriptor, which matters with one call per string read.
std::u16string utf16(std::string_view utf8)
{
    // UTF-16 never needs more units than UTF-8 has bytes (four bytes become two units at most), so
    // this one reservation is enough.
    std::u16string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        char32_t c = s[i];
        int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        // For a single byte the limit is n + 1, so the test cannot fire. For a longer sequence it
        // stops when the last byte would lie past the end: with n = 3 and a two-byte lead at i =
        // 2, 2 + 1 >= 3 ends the loop and the cut character is dropped.
        if (i + static_cast<std::size_t>(more) >= n + (more ? 0 : 1))
            break;
        // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three bytes to follow.
        if (more)
            c &= (0x3F >> more);
        for (int k = 1; k <= more; ++k)
            c = (c << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3F);
        i += static_cast<std::size_t>(more) + 1;
        // Characters above 0xFFFF become a surrogate pair. For U+1F600 the rest is 0xF600; its
        // upper ten bits give 0xD83D and its lower ten 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// The result points into the store's text and copies nothing, so it lasts no longer than the
// store. The value must be non-null and of a text kind, since offset and size mean something else
// for a list.
std::string_view textOf(const detail::Store* store, const Value* v)
{
    return std::string_view(store->text).substr(v->offset, v->size);
}

// The class table, looked up once: entities ask it for every type test and attribute name.
const std::vector<detail::ClassDesc>& kTable = detail::classTable();

}  // namespace

// --- values ------------------------------------------------------------------------------------

// The store's kinds are in the order of CPropValue::Kind.
static_assert(static_cast<int>(ValueKind::Integer) == static_cast<int>(CPropValue::Kind::Integer) &&
              static_cast<int>(ValueKind::Double) == static_cast<int>(CPropValue::Kind::Double) &&
              static_cast<int>(ValueKind::Boolean) == static_cast<int>(CPropValue::Kind::Boolean) &&
              static_cast<int>(ValueKind::String) == static_cast<int>(CPropValue::Kind::String) &&
              static_cast<int>(ValueKind::Enum) == static_cast<int>(CPropValue::Kind::Enum) &&
              static_cast<int>(ValueKind::Ref) == static_cast<int>(CPropValue::Kind::EntityRef) &&
              static_cast<int>(ValueKind::List) == static_cast<int>(CPropValue::Kind::Composite));

CPropValue::Kind CPropValue::kind() const
{
    // A null value pointer stands for a missing attribute and reads as Unset. The cast depends on
    // the matching order asserted above.
    return value_ ? static_cast<Kind>(value_->kind) : Kind::Unset;
}

// The getValue methods check neither null nor kind; as<T>() has done so. A view constructed
// directly needs the same check from its maker.
int CIntegerValue::getValue() const { return value_->i; }
double CDoubleValue::getValue() const { return value_->d; }
bool CBooleanValue::getValue() const { return value_->i != 0; }
std::u16string CStringValue::getValue() const { return utf16(utf8()); }
std::string_view CStringValue::utf8() const { return textOf(store_, value_); }
std::string_view CEnumValue::getValue() const { return textOf(store_, value_); }
int CEntityRefValue::getValue() const { return value_->i; }
int CCompositePropValue::getCount() const { return static_cast<int>(value_->size); }
CPropValue CCompositePropValue::getItem(int index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= value_->size)
        return {};
    // For a list, offset is an index into the store's values and size the number of items, which
    // lie side by side.
    return {store_, &store_->values[value_->offset + static_cast<std::uint32_t>(index)]};
}

// --- properties --------------------------------------------------------------------------------

const std::u16string& CProperty::name() const
{
    // The method returns a reference, so even the nameless case needs a string that outlives the
    // call.
    if (!entity_ || entity_->typeId() >= kTable.size())
        return detail::emptyName();
    const int schemaIndex = entity_->schemaIndex(index_);
    const auto& attrs = kTable[entity_->typeId()].attrs;
    if (schemaIndex < 0 || static_cast<std::size_t>(schemaIndex) >= attrs.size())
        return detail::emptyName();
    return attrs[static_cast<std::size_t>(schemaIndex)].name;
}

std::u16string_view CProperty::schema() const
{
    if (!entity_ || entity_->typeId() >= kTable.size())
        return {};
    const int schemaIndex = entity_->schemaIndex(index_);
    const auto& attrs = kTable[entity_->typeId()].attrs;
    if (schemaIndex < 0 || static_cast<std::size_t>(schemaIndex) >= attrs.size())
        return {};
    return detail::declName(attrs[static_cast<std::size_t>(schemaIndex)].decl);
}

CPropValue CProperty::value() const
{
    if (!entity_)
        return {};
    return {entity_->store(), entity_->attribute(index_)};
}

// --- entities ----------------------------------------------------------------------------------

std::string_view CEntity::typeName() const
{
    const auto& table = kTable;
    if (type_ < table.size())
        return table[type_].className;
    // Type ids from the table's size upwards belong to types outside the schema classes; the first
    // of them is entry 0 of genericNames.
    return store_->genericNames[type_ - table.size()];
}

bool CEntity::isKindOf(std::uint16_t classId) const
{
    const auto& table = kTable;
    // Types outside the table match no class. The limit on classId comes before the shift, as
    // shifting by the full width of the mask or more is undefined.
    return type_ < table.size() && classId < 64 && ((table[type_].ancestors >> classId) & 1U) != 0;
}

const Value* CEntity::attribute(int index) const
{
    // The accessors below rely on this check. Values of all entities share one array, so an index
    // past count_ would otherwise read another entity's attributes.
    if (index < 0 || index >= count_)
        return nullptr;
    return &store_->values[first_ + static_cast<std::uint32_t>(index)];
}

int CEntity::schemaIndex(int index) const
{
    const auto& table = kTable;
    if (type_ >= table.size())
        return -1;
    // Aligns the attributes with the end of the layout: if it has three and the entity two,
    // attribute 0 is schema attribute 0 + 3 - 2 = 1. The index itself is not checked here, so
    // callers test the result's range.
    return index + static_cast<int>(table[type_].attrs.size()) - count_;
}

bool CEntity::hasInt(int index) const
{
    const Value* v = attribute(index);
    return v && v->kind == ValueKind::Integer;
}
int CEntity::intAt(int index) const { return hasInt(index) ? attribute(index)->i : 0; }
bool CEntity::hasReal(int index) const
{
    const Value* v = attribute(index);
    return v && v->kind == ValueKind::Double;
}
double CEntity::realAt(int index) const { return hasReal(index) ? attribute(index)->d : 0.0; }
bool CEntity::hasBool(int index) const
{
    const Value* v = attribute(index);
    return v && v->kind == ValueKind::Boolean;
}
bool CEntity::boolAt(int index) const { return hasBool(index) && attribute(index)->i != 0; }
bool CEntity::hasString(int index) const
{
    const Value* v = attribute(index);
    return v && v->kind == ValueKind::String;
}
std::u16string CEntity::stringAt(int index) const
{
    return hasString(index) ? utf16(textOf(store_, attribute(index))) : std::u16string();
}
bool CEntity::hasRef(int index) const
{
    const Value* v = attribute(index);
    return v && v->kind == ValueKind::Ref;
}
int CEntity::refAt(int index) const { return hasRef(index) ? attribute(index)->i : 0; }
bool CEntity::hasEnum(int index) const
{
    const Value* v = attribute(index);
    return v && v->kind == ValueKind::Enum;
}
std::string_view CEntity::enumAt(int index) const
{
    return hasEnum(index) ? textOf(store_, attribute(index)) : std::string_view();
}
int CEntity::listCount(int index) const
{
    const Value* v = attribute(index);
    // The kind has to be tested before size is used, because for a text size is a length in bytes.
    return v && v->kind == ValueKind::List ? static_cast<int>(v->size) : 0;
}
int CEntity::listRef(int index, int item) const
{
    const Value* v = attribute(index);
    if (!v || v->kind != ValueKind::List || item < 0 || static_cast<std::uint32_t>(item) >= v->size)
        return 0;
    const Value& it = store_->values[v->offset + static_cast<std::uint32_t>(item)];
    // A nested list also gives 0 here; its items are reached through getProps and
    // CCompositePropValue.
    return it.kind == ValueKind::Ref ? it.i : 0;
}

// --- reader ------------------------------------------------------------------------------------

CReader::CReader() = default;
CReader::~CReader() = default;

bool CReader::open(std::u16string_view path)
{
    // Cleared before anything can fail, so a failed open leaves no entities or schema name of the
    // previous file.
    entities_.reset();
    schema_.clear();
    const auto narrow = os::utf16ToUtf8(path);
    if (!narrow) {
        error_ = "the file name is not valid text";
        return false;
    }
    std::ifstream in(*narrow, std::ios::binary | std::ios::ate);
    if (!in) {
        error_ = "cannot open " + *narrow;
        return false;
    }
    // The stream was opened at its end, so the position is the file's size, or -1 on failure. That
    // -1 passes the size limit, skips the read and is caught below together with a short read.
    const std::streamoff size = in.tellg();
    if (size > (std::streamoff{1} << 30)) {
        error_ = "the file is larger than 1 GB";
        return false;
    }
    std::string bytes;
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(bytes.data(), size);
    }
    if (size < 0 || !in) {
        error_ = "cannot read " + *narrow;
        return false;
    }
    // The buffer is freed on return, so nothing kept from the parse may point into it.
    return openMemory(bytes);
}

bool CReader::openMemory(std::string_view bytes)
{
    entities_.reset();
    schema_.clear();
    detail::ParseResult result = detail::parseGfcText(bytes);
    if (!result.ok) {
        error_ = std::move(result.error);
        return false;
    }
    error_.clear();
    schema_ = std::move(result.schema);
    // A new list is made for each open instead of refilling the old one, so iterators from an
    // earlier open go on walking their own entities.
    entities_ = std::make_shared<std::vector<std::shared_ptr<CEntity>>>(std::move(result.entities));
    return true;
}

std::shared_ptr<CEntityIterator> CReader::getIterator() const
{
    // The iterator dereferences its list unchecked, so it gets a shared empty one instead of null.
    static const auto none = std::make_shared<const std::vector<std::shared_ptr<CEntity>>>();
    if (!entities_)
        return std::make_shared<CEntityIterator>(none);
    return std::make_shared<CEntityIterator>(entities_);
}

}  // namespace gfc::engine

namespace gfc::classes::x3 {

bool GfcSimpleVertex::hasArcType() const { return getArcType() >= 0; }

int GfcSimpleVertex::getArcType() const
{
    // The order must stay that of GfcArcType, as the index found is the value returned.
    static constexpr std::string_view names[] = {"AT_LINE", "AT_ACS", "AT_CS", "AT_ACL", "AT_CL"};
    const std::string_view name = enumAt(2);
    for (int i = 0; i < 5; ++i)
        if (name == names[i])
            return i;
    return -1;
}

}  // namespace gfc::classes::x3
