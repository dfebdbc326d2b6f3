// The text-form parser: one pass over the bytes, values appended to the shared store.
#include "gfc/GfcParser.h"

#include "gfc/GfcClasses.h"
#include "gfc/GfcStore.h"
#include "os/CodePage.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>

namespace gfc::detail {

namespace {

// Also bounds the recursion between parseList and parseValue. An instance's own bracket is depth
// 0, so 32 further levels of lists may open inside it.
constexpr int kMaxDepth = 32;
// Keeps the item counts of lists, which parseValue cuts to 32 bits without a check, well inside
// that range: 1 << 30 is 1073741824 bytes, and an item takes at least one of them.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

// Thrown from any depth and caught in run. pos is an offset from the start of the bytes; npos
// marks an error of the whole file, reported without line and column.
struct Failure {
    std::size_t pos;
    std::string what;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_';
}
// Changes ASCII letters only and does not depend on the locale, so bytes from 0x80 up pass through
// unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// Structure of UTF-8 sequences (lead and continuation bytes, no overlong two-byte forms).
bool validUtf8(const unsigned char* s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        // The lead byte fixes how many continuation bytes follow. C0 and C1 could only encode
        // values below 0x80 in two bytes, and F5 and above would lie beyond U+10FFFF, so they fall
        // through to the refusal.
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        // i + more is the index of the last byte of the sequence. Testing it first keeps the loop
        // below inside the buffer: for E4 B8 alone, 0 + 2 >= 2 refuses the cut sequence.
        if (i + static_cast<std::size_t>(more) >= n)
            return false;
        for (int k = 1; k <= more; ++k)
            if ((s[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80)
                return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// A recursive-descent reader around one shared cursor, p_: each parse method starts at it and
// leaves it just past what it consumed. run calls parseFile, which goes through checkForm,
// parseHeader and then one parseInstance for each '#'. Errors leave by throwing Failure, so the
// methods return no status. An object serves a single run, since nothing rewinds the cursor or
// empties the store.
class Parser {
public:
    explicit Parser(std::string_view bytes)
        : begin_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()), store_(std::make_shared<Store>())
    {
        // The size is fixed before parsing because parseList holds a reference to one of these
        // vectors while deeper levels are read; growing scratch_ then would leave that reference
        // dangling. The deepest list uses index 32. The inner vectors are cleared, not freed, so
        // their capacity serves the next instance.
        scratch_.resize(kMaxDepth + 2);
    }

    ParseResult run(std::size_t size)
    {
        ParseResult result;
        try {
            if (size > kMaxFileBytes)
                throw Failure{std::string::npos, "the file is larger than 1 GB"};
            parseFile(result);
            result.ok = true;
        } catch (const Failure& f) {
            // Each entity shares ownership of the store, so clearing them keeps half-read data out
            // of a failed result. The schema name stays if the header got that far.
            result.entities.clear();
            result.error = f.pos == std::string::npos ? f.what : where(f.pos) + f.what;
        }
        return result;
    }

private:
    [[noreturn]] void fail(const char* at, std::string what) const
    {
        throw Failure{static_cast<std::size_t>(at - begin_), std::move(what)};
    }

    std::string where(std::size_t pos) const
    {
        std::size_t line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < pos && begin_ + i < end_; ++i)
            if (begin_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        return "line " + std::to_string(line) + ", column " + std::to_string(pos - lineStart + 1) + ": ";
    }

    void skipWs()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    // Returns an empty view and leaves p_ where it was when no identifier starts here; callers
    // must test for that. The view points into the input, so nothing is copied.
    std::string_view ident()
    {
        const char* s = p_;
        while (p_ < end_ && isIdentChar(*p_))
            ++p_;
        return {s, static_cast<std::size_t>(p_ - s)};
    }

    void expect(char c, const char* what)
    {
        skipWs();
        if (p_ >= end_)
            fail(p_, std::string("unexpected end of file, expected ") + what);
        if (*p_ != c)
            fail(p_, std::string("expected ") + what);
        ++p_;
    }

    void parseFile(ParseResult& result)
    {
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0)
            p_ += 3;
        // The order matters: checkForm consumes HEADER; so that parseHeader starts at the first
        // entry, and parseHeader sets the code page that the strings of the data section need.
        checkForm();
        parseHeader(result);
        skipWs();
        const char* at = p_;
        if (!equalsNoCase(ident(), "DATA"))
            fail(at, "expected DATA; after the header");
        expect(';', "';' after DATA");
        // About one value per 16 bytes of text in files written by the usual tools; no shrink at
        // the end, which would hold two copies at once.
        store_->values.reserve(static_cast<std::size_t>(end_ - p_) / 16);
        store_->text.reserve(static_cast<std::size_t>(end_ - p_) / 4);
        for (;;) {
            skipWs();
            if (p_ >= end_)
                fail(p_, "unexpected end of file: the data section has no ENDSEC;");
            if (*p_ == '#') {
                result.entities.push_back(parseInstance());
                continue;
            }
            // Saved before ident moves the cursor, so the error points at the start of the wrong
            // word and not behind it.
            at = p_;
            if (!equalsNoCase(ident(), "ENDSEC"))
                fail(at, "expected an instance (#n=...) or ENDSEC;");
            expect(';', "';' after ENDSEC");
            break;
        }
        skipWs();
        if (p_ != end_)
            fail(p_, "text after the end of the data section");
        store_->text.shrink_to_fit();
    }

    // Refuses the forms this reader does not read before anything else.
    void checkForm()
    {
        // A zero byte near the start is enough to tell the binary form; looking at no more than
        // 4096 bytes avoids an extra pass over a large text file.
        const std::size_t probe = std::min<std::size_t>(static_cast<std::size_t>(end_ - p_), 4096);
        if (std::memchr(p_, '\0', probe))
            throw Failure{std::string::npos, "the binary form of GFC files cannot be read; save the file as GFC text"};
        skipWs();
        if (p_ >= end_)
            throw Failure{std::string::npos, "the file is empty"};
        if (*p_ == '{' || *p_ == '[')
            throw Failure{std::string::npos, "the JSON form of GFC files cannot be read; save the file as GFC text"};
        const char* at = p_;
        const std::string_view kw = ident();
        skipWs();
        if (!equalsNoCase(kw, "HEADER") || p_ >= end_ || *p_ != ';')
            fail(at, "not a GFC text file: it does not start with HEADER;");
        ++p_;
    }

    void parseHeader(ParseResult& result)
    {
        // Header values go to a store of their own; their strings are kept as written.
        std::shared_ptr<Store> dataStore = store_;
        store_ = std::make_shared<Store>();
        // The code page becomes known only in the middle of this section, so checking and
        // converting strings has to wait for the data section.
        rawStrings_ = true;
        std::string codePage = "65001";
        const char* schemaAt = nullptr;
        for (;;) {
            skipWs();
            const char* at = p_;
            const std::string_view kw = ident();
            if (kw.empty())
                fail(at, p_ >= end_ ? "unexpected end of file in the header" : "expected a header entry or ENDSEC;");
            if (equalsNoCase(kw, "ENDSEC")) {
                expect(';', "';' after ENDSEC");
                // Without a FILE_SCHEMA entry, the error about the missing schema points at the
                // ENDSEC of the header.
                schemaAt = schemaAt ? schemaAt : at;
                break;
            }
            skipWs();
            if (p_ >= end_ || *p_ != '(')
                fail(p_, "expected '(' after " + std::string(kw));
            std::vector<Value>& args = scratch_[0];
            args.clear();
            parseList(0, args);
            expect(';', "';' after a header entry");
            // In FILE_DESCRIPTION(('GFC3X1'),'65001') args[0] is the list and args[1] the code
            // page. An entry with fewer fields, or no string there, leaves UTF-8 in force.
            if (equalsNoCase(kw, "FILE_DESCRIPTION") && args.size() >= 2 && args[1].kind == ValueKind::String) {
                codePage.assign(store_->text, args[1].offset, args[1].size);
                setCodePage(codePage, at);
            } else if (equalsNoCase(kw, "FILE_SCHEMA") && !args.empty()) {
                // Both FILE_SCHEMA(('GFC3X1')) and FILE_SCHEMA('GFC3X1') work: a list is replaced
                // by its first item. Its offset counts in the header's store, so this must happen
                // before store_ is switched back.
                Value v = args[0];
                if (v.kind == ValueKind::List && v.size > 0)
                    v = store_->values[v.offset];
                if (v.kind == ValueKind::String)
                    result.schema.assign(store_->text, v.offset, v.size);
                schemaAt = at;
            }
        }
        store_ = std::move(dataStore);
        rawStrings_ = false;
        checkSchema(result.schema, schemaAt);
    }

    void setCodePage(const std::string& text, const char* at)
    {
        int number = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text must be one positive number: for "936x" from_chars stops at the x, end is
        // not the end of the text, and the entry is refused.
        if (ec != std::errc() || end != text.data() + text.size() || number <= 0)
            fail(at, "bad code page '" + text + "' in FILE_DESCRIPTION");
        utf8_ = number == 65001;
        dbcs_ = number == 932 || number == 936 || number == 949 || number == 950;
        if (!utf8_) {
            iconvName_ = "CP" + std::to_string(number);
            // Converting a single letter shows whether the converter knows the code page, so an
            // unknown one is reported at the header and not at some later string.
            if (!os::convertEncoding("a", iconvName_.c_str(), "UTF-8"))
                fail(at, "unknown code page " + text + " in FILE_DESCRIPTION");
        }
    }

    // Upper-cases the name in place, so the caller's result holds GFC3X1 even if the file wrote
    // gfc3x1. Returns only for the four schemas named here; fail throws in all other cases.
    void checkSchema(std::string& schema, const char* at)
    {
        for (char& c : schema)
            c = upper(c);
        if (schema.empty())
            fail(at, "the header names no schema (FILE_SCHEMA)");
        if (schema == "GFC3X0" || schema == "GFC3X1" || schema == "GFC3X2" || schema == "GFC3X3")
            return;
        if (schema.rfind("GFC1", 0) == 0 || schema.rfind("GFC2", 0) == 0)
            fail(at, "schema " + schema + " is older than GFC3X0 and cannot be read");
        fail(at, "unknown schema " + schema);
    }

    std::shared_ptr<engine::CEntity> parseInstance()
    {
        const char* at = p_;
        ++p_;  // '#'
        const int number = parseEntityNumber(at);
        expect('=', "'=' after the entity number");
        skipWs();
        const char* typeAt = p_;
        const std::string_view name = ident();
        if (name.empty())
            fail(typeAt, "expected a type name");
        // The reference points into typeCache_ and must last to the end of this method. It does,
        // because parseList and what it calls never reach resolveType, which may overwrite the
        // slot.
        TypeSlot& typeSlot = resolveType(name);
        skipWs();
        if (p_ >= end_ || *p_ != '(')
            fail(p_, p_ >= end_ ? "unexpected end of file, expected '('" : "expected '(' after the type name");
        std::vector<Value>& attrs = scratch_[0];
        attrs.clear();
        parseList(0, attrs);
        expect(';', "';' after an instance");
        // The count is stored in 16 bits; 65536 attributes would wrap to 0.
        if (attrs.size() > std::numeric_limits<std::uint16_t>::max())
            fail(at, "too many attributes");

        const auto& table = classTable();
        int cls = typeSlot.cls;
        if (cls >= 0) {
            const ClassDesc& d = table[static_cast<std::size_t>(cls)];
            // shift is the declared index of the first value given. A full list has shift 0. With
            // three declared attributes and altCount 2, two values get shift 1: the first declared
            // attribute is absent and value 0 is converted by declaration 1.
            int shift = -1;
            if (attrs.size() == d.attrs.size())
                shift = 0;
            else if (d.altCount >= 0 && attrs.size() == static_cast<std::size_t>(d.altCount))
                shift = static_cast<int>(d.attrs.size()) - d.altCount;
            // A known class with an unexpected number of values becomes a generic entity, since
            // typed access by position would hit the wrong attributes. Only the local cls is
            // reset, so the next instance of that name is judged afresh.
            if (shift < 0)
                cls = -1;
            else
                for (std::size_t i = 0; i < attrs.size(); ++i)
                    convertDeclared(attrs[i], d.attrs[i + static_cast<std::size_t>(shift)].decl);
        }
        const std::uint16_t type = cls >= 0 ? static_cast<std::uint16_t>(cls) : genericType(typeSlot, typeAt);
        // Lists inside the instance are in the store already. Adding its own values last, in one
        // block, lets the entity describe them by first and count alone.
        const auto first = appendValues(attrs, at);
        const auto count = static_cast<std::uint16_t>(attrs.size());
        // newSlot derives the slot from entityCount and does not raise it. The count must go up
        // exactly once for each entity built, or the next entity would be constructed over this
        // one.
        void* slot = store_->newSlot();
        engine::CEntity* entity = cls >= 0 ? table[static_cast<std::size_t>(cls)].make(slot, store_.get(), number, type, count, first)
                                           : new (slot) engine::CEntity(store_.get(), number, type, count, first);
        ++store_->entityCount;
        // The pointer shares the store's ownership: no count of the entity's own.
        return std::shared_ptr<engine::CEntity>(store_, entity);
    }

    // Type names repeat from instance to instance: a small cache keyed by the name as written
    // saves the upper-casing and the table lookup.
    struct TypeSlot {
        std::string raw;
        std::string upper;  // upper case, GFC2 prefix read as GFC
        int cls = -1;
        int generic = -1;
        bool used = false;
    };

    // The name must not be empty, because the hash reads its first and last characters;
    // parseInstance refuses empty names before the call. The result stays good only until the next
    // call.
    TypeSlot& resolveType(std::string_view raw)
    {
        const std::size_t h = raw.size() * 131 + static_cast<unsigned char>(raw[0]) * 7 +
                              static_cast<unsigned char>(raw[raw.size() / 2]) * 3 + static_cast<unsigned char>(raw.back());
        TypeSlot& slot = typeCache_[h % typeCache_.size()];
        // Different names can share one of the 64 slots, so the full spelling is compared. On a
        // mismatch the newcomer takes the slot over, which costs a new lookup later but loses
        // nothing.
        if (slot.used && slot.raw == raw)
            return slot;
        slot.used = true;
        slot.raw.assign(raw);
        slot.upper.assign(raw);
        for (char& c : slot.upper)
            c = upper(c);
        // Names of the GFC3X0 schema carry the prefix GFC2.
        if (slot.upper.rfind("GFC2", 0) == 0)
            slot.upper.erase(3, 1);
        // By now GFC2FLOOR has become GFCFLOOR, the form of the table's keys. A name without a
        // typed class gives -1.
        slot.cls = findClass(slot.upper);
        // The id of the slot's former name must not carry over. genericType finds the right one
        // again through genericIds_, so a name pushed out of the cache keeps its number.
        slot.generic = -1;
        return slot;
    }

    std::uint16_t genericType(TypeSlot& slot, const char* at)
    {
        if (slot.generic < 0) {
            auto it = genericIds_.find(slot.upper);
            if (it == genericIds_.end()) {
                // Generic ids continue where the class table ends: with 60 classes, the first
                // generic name would get id 60 and stand at genericNames[0]. The position in
                // genericNames is thus the id minus the table size, and names may only be
                // appended.
                const std::size_t id = classTable().size() + store_->genericNames.size();
                if (id > std::numeric_limits<std::uint16_t>::max())
                    fail(at, "too many entity types");
                store_->genericNames.push_back(slot.upper);
                it = genericIds_.emplace(slot.upper, static_cast<std::uint16_t>(id)).first;
            }
            slot.generic = it->second;
        }
        return static_cast<std::uint16_t>(slot.generic);
    }

    // Files may write a real without a point, so 3 for a Real attribute becomes 3.0 here. Other
    // mismatches between value and declaration are left as read.
    void convertDeclared(Value& v, Decl decl)
    {
        if (decl == Decl::Real && v.kind == ValueKind::Integer) {
            v.d = static_cast<double>(v.i);
            v.kind = ValueKind::Double;
        } else if (decl == Decl::RealList && v.kind == ValueKind::List) {
            // The items were stored when the list was parsed, so they are changed in the store
            // itself. Only this one level is converted; a list within the list stays as it is.
            for (std::uint32_t k = 0; k < v.size; ++k)
                convertDeclared(store_->values[v.offset + k], Decl::Real);
        }
    }

    // Returns the index of the first item added. The items stay contiguous, and the limit makes
    // sure that their indexes fit the 32-bit offsets of Value.
    std::uint32_t appendValues(const std::vector<Value>& items, const char* at)
    {
        const std::size_t first = store_->values.size();
        if (first + items.size() > std::numeric_limits<std::uint32_t>::max())
            fail(at, "too many values");
        store_->values.insert(store_->values.end(), items.begin(), items.end());
        return static_cast<std::uint32_t>(first);
    }

    int parseEntityNumber(const char* at)
    {
        const char* s = p_;
        std::int64_t n = 0;
        while (p_ < end_ && isDigit(*p_)) {
            // n stops growing once it is above the limit, while the cursor still passes the
            // remaining digits. The largest value reached is 21474836479, which fits 64 bits and
            // still fails the range test below.
            if (n <= std::numeric_limits<std::int32_t>::max())
                n = n * 10 + (*p_ - '0');
            ++p_;
        }
        if (p_ == s)
            fail(at, "expected a number after '#'");
        if (n > std::numeric_limits<std::int32_t>::max())
            fail(s, "entity number above 2147483647");
        if (n == 0)
            fail(s, "entity number 0");
        return static_cast<int>(n);
    }

    // p_ at '('; the items go to out (lists inside use the scratch of the next depth).
    void parseList(int depth, std::vector<Value>& out)
    {
        const char* open = p_;
        ++p_;
        skipWs();
        // The empty list needs its own exit because the loop demands a value after '(' and after
        // each comma. So (1,) fails in parseValue with "expected a value before ')'".
        if (p_ < end_ && *p_ == ')') {
            ++p_;
            return;
        }
        for (;;) {
            skipWs();
            out.push_back(parseValue(depth));
            skipWs();
            if (p_ >= end_)
                fail(open, "unbalanced brackets: the list is not closed");
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == ')') {
                ++p_;
                return;
            }
            // A semicolon means that the statement ended with a list still open, so the error
            // points at the opening bracket.
            if (*p_ == ';')
                fail(open, "unbalanced brackets: the list is not closed");
            fail(p_, "expected ',' or ')' in a list");
        }
    }

    Value parseValue(int depth)
    {
        if (p_ >= end_)
            fail(p_, "unexpected end of file, expected a value");
        Value v;
        switch (*p_) {
        case '$':
            // The default-constructed Value stands for an unset attribute.
            ++p_;
            return v;
        case '#': {
            const char* at = p_;
            ++p_;
            v.kind = ValueKind::Ref;
            v.i = parseEntityNumber(at);
            return v;
        }
        case '\'':
            return parseString();
        case '.':
            return parseDotted();
        case '(': {
            if (depth + 1 > kMaxDepth)
                fail(p_, "lists nested more than " + std::to_string(kMaxDepth) + " deep");
            // Each depth has its own vector, so filling this one leaves the half-built list of the
            // caller untouched.
            std::vector<Value>& items = scratch_[static_cast<std::size_t>(depth) + 1];
            items.clear();
            const char* at = p_;
            parseList(depth + 1, items);
            v.kind = ValueKind::List;
            v.size = static_cast<std::uint32_t>(items.size());
            // Inner lists reach the store before the list around them. In an empty store, the
            // attributes (1,(2,3)) put 2 and 3 at 0 and 1, then the outer items at 2 and 3, the
            // second being a list with offset 0 and size 2.
            v.offset = appendValues(items, at);
            return v;
        }
        default:
            if (isDigit(*p_) || *p_ == '-' || *p_ == '+')
                return parseNumber();
            if (*p_ == ')')
                fail(p_, "expected a value before ')'");
            fail(p_, std::string("unexpected character '") + *p_ + "'");
        }
    }

    Value parseNumber()
    {
        const char* s = p_;
        if (*p_ == '+' || *p_ == '-')
            ++p_;
        bool real = false;
        // The scan only finds where the number ends and whether it is real; 1e5 counts as real
        // without a point. Its form is judged later: 1.2.3 is scanned whole, but from_chars stops
        // at the second point and the number is refused.
        while (p_ < end_) {
            const char c = *p_;
            if (isDigit(c))
                ++p_;
            else if (c == '.' || c == 'e' || c == 'E') {
                real = true;
                ++p_;
            } else if ((c == '+' || c == '-') && (p_[-1] == 'e' || p_[-1] == 'E'))
                ++p_;
            else
                break;
        }
        // from_chars accepts a leading minus but no plus.
        const char* from = *s == '+' ? s + 1 : s;
        Value v;
        if (!real) {
            const bool negative = *s == '-';
            std::int64_t n = 0;
            for (const char* c = s + ((*s == '-' || *s == '+') ? 1 : 0); c < p_; ++c) {
                if (!isDigit(*c))
                    fail(s, "bad number");
                // Growth stops above 2^32, so a long row of digits cannot overflow n and still
                // fails the 32-bit test below.
                if (n <= std::int64_t{1} << 32)
                    n = n * 10 + (*c - '0');
            }
            if (p_ == s + ((*s == '-' || *s == '+') ? 1 : 0))
                fail(s, "bad number");
            if (negative)
                n = -n;
            if (n > std::numeric_limits<std::int32_t>::max() || n < std::numeric_limits<std::int32_t>::min())
                fail(s, "number outside the 32-bit range");
            v.kind = ValueKind::Integer;
            v.i = static_cast<std::int32_t>(n);
        } else {
            double d = 0;
            const auto [end, ec] = std::from_chars(from, p_, d);
            if (ec != std::errc() || end != p_)
                fail(s, "bad number");
            v.kind = ValueKind::Double;
            v.d = d;
        }
        return v;
    }

    // A value that starts with a point always comes here, so .5 is refused as an enumeration; a
    // real needs a digit or sign first.
    Value parseDotted()
    {
        const char* s = p_;
        ++p_;
        const std::string_view name = ident();
        if (name.empty() || p_ >= end_ || *p_ != '.')
            fail(s, "bad enumeration value");
        ++p_;
        Value v;
        // Only the single letters T and F are Booleans. Longer names are stored without their
        // points and in the case written: .AT_LINE. adds the 7 characters AT_LINE.
        if (name.size() == 1 && (upper(name[0]) == 'T' || upper(name[0]) == 'F')) {
            v.kind = ValueKind::Boolean;
            v.i = upper(name[0]) == 'T' ? 1 : 0;
            return v;
        }
        std::string& text = store_->text;
        v.kind = ValueKind::Enum;
        v.offset = checkedTextOffset(s);
        v.size = static_cast<std::uint32_t>(name.size());
        text.append(name);
        return v;
    }

    std::uint32_t checkedTextOffset(const char* at)
    {
        // Stopping at half the 32-bit range leaves more than two billion bytes of offsets for the
        // text about to be added.
        if (store_->text.size() > std::numeric_limits<std::uint32_t>::max() / 2)
            fail(at, "too much text");
        return static_cast<std::uint32_t>(store_->text.size());
    }

    Value parseString()
    {
        const char* start = p_;
        ++p_;
        std::string& text = store_->text;
        const std::uint32_t offset = checkedTextOffset(start);
        // Plain characters are copied in runs. run marks the first byte not yet copied; an escape
        // flushes the run, adds its one character and starts a new run behind it.
        const char* run = p_;
        bool high = false;
        for (;;) {
            if (p_ >= end_)
                fail(start, "unterminated string");
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '\'')
                break;
            if (c == '\\') {
                text.append(run, p_);
                if (p_ + 1 >= end_)
                    fail(start, "unterminated string");
                switch (p_[1]) {
                case '\'': text += '\''; break;
                case 'n': text += '\n'; break;
                case 'r': text += '\r'; break;
                case '\\': text += '\\'; break;
                default: fail(p_, std::string("bad escape '\\") + p_[1] + "' in a string");
                }
                p_ += 2;
                run = p_;
                continue;
            }
            if (c >= 0x80) {
                high = true;
                // A lead byte of a double-byte code page: its trail byte may look like '\' or '\''.
                if (dbcs_ && c >= 0x81 && c <= 0xFE) {
                    if (p_ + 1 >= end_)
                        fail(start, "unterminated string");
                    ++p_;
                }
            }
            ++p_;
        }
        text.append(run, p_);
        ++p_;  // the closing quote
        // Pure ASCII strings skip this step, as they read the same either way.
        if (high && !rawStrings_) {
            if (utf8_) {
                if (!validUtf8(reinterpret_cast<const unsigned char*>(text.data()) + offset, text.size() - offset))
                    fail(start, "a string is not valid UTF-8");
            } else {
                // Only the tail from offset belongs to this string, so only that part is converted
                // and replaced. The size is taken afterwards because conversion can change the
                // length.
                auto converted = os::convertEncoding(std::string_view(text).substr(offset), iconvName_.c_str(), "UTF-8");
                if (!converted)
                    fail(start, "a string is not valid in code page " + iconvName_.substr(2));
                text.resize(offset);
                text += *converted;
            }
        }
        Value v;
        v.kind = ValueKind::String;
        v.offset = offset;
        v.size = static_cast<std::uint32_t>(text.size() - offset);
        return v;
    }

    // These three point into the caller's bytes, which must outlive the parser. begin_ stays fixed
    // as the origin of error positions.
    const char* begin_;
    const char* p_;
    const char* end_;
    std::shared_ptr<Store> store_;
    std::vector<std::vector<Value>> scratch_;
    std::unordered_map<std::string, std::uint16_t> genericIds_;
    std::array<TypeSlot, 64> typeCache_;
    std::string iconvName_;
    bool utf8_ = true;
    bool dbcs_ = false;
    bool rawStrings_ = false;
};

}  // namespace

// The result does not refer to bytes: strings and names are copied to the store, which the
// entities keep alive. The caller may release the input after the call.
ParseResult parseGfcText(std::string_view bytes)
{
    Parser parser(bytes);
    return parser.run(bytes.size());
}

}  // namespace gfc::detail
