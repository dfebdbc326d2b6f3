/*
 * Provides replaceable memory functions, conversions between UTF-8, UTF-16 and code page 936, and
 * the byte string LightString built on the same allocator. Conversions measure a terminated
 * source, allocate a worst-case or exact buffer, and hand it to the caller, who owns it and gives
 * it back through release. LightString keeps its length in front of its bytes and lets empty
 * values share one constant block, so code that writes bytes must first own a block. Running out
 * of memory ends the process, so no caller checks for a null block.
 */
#include "foundation/StringLibrary.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "os/CodePage.h"

namespace zel {

namespace {

[[noreturn]] void outOfMemory(size_t size)
{
    std::fprintf(stderr, "string library: out of memory (%zu bytes requested)\n", size);
    std::fflush(stderr);
    std::abort();
}

// memcpy that accepts an empty range given by a null pointer.
void copyBytes(void* dst, const void* src, size_t n) noexcept
{
    if (n != 0)
        std::memcpy(dst, src, n);
}

}  // namespace

namespace strlib {

namespace {

// Null means the C runtime's function is used. The four are loaded separately at each call, so a
// block must be released under a free function that matches the one that allocated it; change them
// as a set, not while blocks from the old set are alive.
std::atomic<MallocFunction> gMallocHook{nullptr};
std::atomic<CallocFunction> gCallocHook{nullptr};
std::atomic<ReallocFunction> gReallocHook{nullptr};
std::atomic<FreeFunction> gFreeHook{nullptr};

// count x unit + extra, fatal when it does not fit into size_t.
size_t checkedSize(size_t count, size_t unit, size_t extra)
{
    // Dividing instead of multiplying keeps the test itself from overflowing; the subtraction
    // reserves room for extra.
    if (unit != 0 && count > (std::numeric_limits<size_t>::max() - extra) / unit)
        outOfMemory(std::numeric_limits<size_t>::max());
    return count * unit + extra;
}

size_t wideLength(const char16_t* text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Code page 936 bytes of wide text; a character the code page lacks (or a lone surrogate) becomes
// '?', the way the system's conversion fills in its default character.
std::string toAnsiReplacing(std::u16string_view wide)
{
    // The whole text is tried first; only when that fails is it converted piece by piece, to find
    // which characters need a '?'.
    if (auto whole = os::utf16ToCp936(wide))
        return *whole;
    std::string out;
    for (size_t i = 0; i < wide.size();) {
        // A valid surrogate pair is passed as one piece, so a character outside the basic plane
        // yields one '?' and not two. A lone surrogate goes alone.
        const size_t units = isHighSurrogate(wide[i]) && i + 1 < wide.size() && isLowSurrogate(wide[i + 1]) ? 2 : 1;
        if (auto one = os::utf16ToCp936(wide.substr(i, units)))
            out += *one;
        else
            out += '?';
        i += units;
    }
    return out;
}

// Copies at most capacity - 1 bytes and a terminator.
void copyTerminated(char* dst, size_t capacity, std::string_view text)
{
    // The capacity must be at least 1, since capacity - 1 would wrap for 0. Longer text is cut
    // without regard to character boundaries, so callers size their buffers to make that
    // impossible.
    const size_t n = std::min(text.size(), capacity - 1);
    copyBytes(dst, text.data(), n);
    dst[n] = '\0';
}

void copyTerminated(char16_t* dst, size_t capacity, std::u16string_view text)
{
    const size_t n = std::min(text.size(), capacity - 1);
    copyBytes(dst, text.data(), n * sizeof(char16_t));
    dst[n] = u'\0';
}

// A wide buffer of (bytes + 1) characters holding the decoded text; shared by the conversions
// from UTF-8 and from ANSI, and the temporary copies of the two conversions that pass through wide.
char16_t* decodeToWide(const char* source, size_t bytes, bool ansi)
{
    // One unit per source byte is enough: each UTF-16 unit comes from at least one byte in either
    // encoding, and a four-byte UTF-8 sequence gives only two units.
    const size_t capacity = checkedSize(bytes, 1, 1);
    auto* buffer = static_cast<char16_t*>(allocateZeroed(capacity, sizeof(char16_t)));
    const std::string_view text(source, bytes);
    const auto wide = ansi ? os::cp936ToUtf16(text) : os::utf8ToUtf16(text);
    // When the conversion yields no result the buffer holds an empty text; the caller still gets a
    // block it must release.
    copyTerminated(buffer, capacity, wide ? std::u16string_view(*wide) : std::u16string_view());
    return buffer;
}

}  // namespace

void setMallocHook(MallocFunction hook) { gMallocHook.store(hook); }
void setCallocHook(CallocFunction hook) { gCallocHook.store(hook); }
void setReallocHook(ReallocFunction hook) { gReallocHook.store(hook); }
void setFreeHook(FreeFunction hook) { gFreeHook.store(hook); }

MallocFunction mallocHook() { return gMallocHook.load(); }
CallocFunction callocHook() { return gCallocHook.load(); }
ReallocFunction reallocHook() { return gReallocHook.load(); }
FreeFunction freeHook() { return gFreeHook.load(); }

MallocFunction defaultMalloc() { return &::malloc; }
CallocFunction defaultCalloc() { return &::calloc; }
ReallocFunction defaultRealloc() { return &::realloc; }
FreeFunction defaultFree() { return &::free; }

void* allocate(size_t size)
{
    // A request for 0 bytes may legally return null, which would be mistaken for exhaustion;
    // asking for 1 byte avoids that.
    size = std::max<size_t>(size, 1);
    const MallocFunction hook = gMallocHook.load();
    void* block = hook ? hook(size) : std::malloc(size);
    if (!block)
        outOfMemory(size);
    return block;
}

void* allocateZeroed(size_t count, size_t size)
{
    if (count == 0 || size == 0)
        count = size = 1;
    // Called for its check alone: an overflowing product ends the process here, before a hook sees
    // it and before count * size is computed for the message below.
    checkedSize(count, size, 0);
    const CallocFunction hook = gCallocHook.load();
    void* block = hook ? hook(count, size) : std::calloc(count, size);
    if (!block)
        outOfMemory(count * size);
    return block;
}

void* reallocate(void* block, size_t size)
{
    // A size of 0 must not reach realloc, which could free the block and return null; the caller
    // would then be told memory had run out.
    size = std::max<size_t>(size, 1);
    const ReallocFunction hook = gReallocHook.load();
    void* moved = hook ? hook(block, size) : std::realloc(block, size);
    if (!moved)
        outOfMemory(size);
    return moved;
}

void release(void* block)
{
    if (!block)
        return;
    const FreeFunction hook = gFreeHook.load();
    if (hook)
        hook(block);
    else
        std::free(block);
}

// The reported size is the buffer's capacity in char16_t units, terminator included, not the
// length of the text: a single three-byte character gives size 4 but one unit of text. A null
// source sets the result to null and leaves size untouched, as in the other conversions.
void utf8ToWide(const char* source, char16_t** result, size_t* size)
{
    if (!result)
        return;
    if (!source) {
        *result = nullptr;
        return;
    }
    const size_t bytes = std::strlen(source);
    *result = decodeToWide(source, bytes, false);
    if (size)
        *size = bytes + 1;
}

void wideToUtf8(const char16_t* source, char** result, size_t* size)
{
    if (!result)
        return;
    if (!source) {
        *result = nullptr;
        return;
    }
    const size_t chars = wideLength(source);
    // UTF-8 needs at most three bytes per UTF-16 unit, so eight per unit cannot truncate. Size
    // reports this capacity, 24 for a two-unit text, so callers needing the length must look for
    // the terminator.
    const size_t capacity = checkedSize(chars, 8, 8);
    auto* buffer = static_cast<char*>(allocate(capacity));
    const auto utf8 = os::utf16ToUtf8(std::u16string_view(source, chars));
    copyTerminated(buffer, capacity, utf8 ? std::string_view(*utf8) : std::string_view());
    *result = buffer;
    if (size)
        *size = capacity;
}

void wideToAnsi(const char16_t* source, char** result, size_t* size)
{
    if (!result)
        return;
    if (!source) {
        *result = nullptr;
        return;
    }
    const size_t chars = wideLength(source);
    // Code page 936 uses at most two bytes per character, and a replaced character takes one, so
    // the text and its terminator fit.
    const size_t capacity = checkedSize(chars, 2, 2);
    auto* buffer = static_cast<char*>(allocate(capacity));
    copyTerminated(buffer, capacity, toAnsiReplacing(std::u16string_view(source, chars)));
    *result = buffer;
    if (size)
        *size = capacity;
}

void ansiToWide(const char* source, char16_t** result, size_t* size)
{
    if (!result)
        return;
    if (!source) {
        *result = nullptr;
        return;
    }
    const size_t bytes = std::strlen(source);
    *result = decodeToWide(source, bytes, true);
    if (size)
        *size = bytes + 1;
}

void ansiToUtf8(const char* source, char** result, size_t* size)
{
    if (!result)
        return;
    if (!source) {
        *result = nullptr;
        return;
    }
    // There is no direct route between the two byte encodings, so the text passes through a
    // temporary wide buffer. It came from the hooked allocator and therefore goes back through
    // release.
    char16_t* wide = decodeToWide(source, std::strlen(source), true);
    const auto utf8 = os::utf16ToUtf8(std::u16string_view(wide, wideLength(wide)));
    release(wide);
    const std::string_view text = utf8 ? std::string_view(*utf8) : std::string_view();
    // Unlike the other conversions, the buffer is allocated after the result is known, so size is
    // exactly the text's bytes plus the terminator.
    const size_t length = checkedSize(text.size(), 1, 1);
    auto* buffer = static_cast<char*>(allocate(length));
    copyTerminated(buffer, length, text);
    *result = buffer;
    if (size)
        *size = length;
}

void utf8ToAnsi(const char* source, char** result, size_t* size)
{
    if (!result)
        return;
    if (!source) {
        *result = nullptr;
        return;
    }
    const size_t bytes = std::strlen(source);
    char16_t* wide = decodeToWide(source, bytes, false);
    const std::string ansi = toAnsiReplacing(std::u16string_view(wide, wideLength(wide)));
    release(wide);
    // Code page 936 never needs more bytes than UTF-8 for the same text ('?' stands for 2-4 bytes).
    const size_t capacity = bytes + 1;
    auto* buffer = static_cast<char*>(allocate(capacity));
    copyTerminated(buffer, capacity, ansi);
    *result = buffer;
    if (size)
        *size = capacity;
}

}  // namespace strlib

// --- LightString ------------------------------------------------------------------------------------
// A block is a size_t length followed by the bytes and a terminator; text_ points at the bytes.

namespace {

constexpr size_t kHeader = sizeof(size_t);

// The one empty value: length 0 and a terminator. Never written.
alignas(size_t) const unsigned char kEmptyBlock[kHeader + 1] = {};

// The cast only lets text_ have one type; the block stays constant and is shared by the empty
// strings. Writing through this pointer would be undefined behaviour, so writers must hold a
// non-zero length or a block of their own.
char* sharedEmptyText() noexcept
{
    return const_cast<char*>(reinterpret_cast<const char*>(kEmptyBlock) + kHeader);
}

char* blockOf(char* text) noexcept
{
    return text - kHeader;
}

unsigned char asciiLower(unsigned char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

unsigned char asciiUpper(unsigned char c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

}  // namespace

LightString::LightString() noexcept : text_(sharedEmptyText()) {}

// Reserves the bytes and sets length and terminator, but leaves the content for the caller to
// fill. Length 0 keeps the shared block, so the caller must then write nothing.
LightString::LightString(Uninitialised, size_t length) : text_(sharedEmptyText())
{
    if (length == 0)
        return;
    if (length > std::numeric_limits<size_t>::max() - kHeader - 1)
        outOfMemory(std::numeric_limits<size_t>::max());
    auto* block = static_cast<char*>(strlib::allocate(kHeader + length + 1));
    text_ = block + kHeader;
    setLength(length);
}

// A null pointer counts as empty text.
LightString::LightString(const char* text) : LightString(std::string_view(text ? text : "")) {}

LightString::LightString(std::string_view text) : LightString(Uninitialised{}, text.size())
{
    if (!text.empty())
        copyBytes(text_, text.data(), text.size());
}

LightString::LightString(int value) : LightString()
{
    // The longest int text, "-2147483648", takes 11 characters, so to_chars cannot fail here.
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    *this = LightString(std::string_view(digits, static_cast<size_t>(end - digits)));
}

LightString::LightString(double value) : LightString()
{
    // Fixed notation with six decimals, as "%f"; the largest double needs 309 digits before the point.
    char digits[400];
    // With sign, point and six decimals the longest result is 317 characters. If the conversion
    // failed, the string would be empty.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    *this = LightString(std::string_view(digits, ec == std::errc() ? static_cast<size_t>(end - digits) : 0));
}

LightString::LightString(const LightString& other) : LightString(other.view()) {}

LightString::LightString(LightString&& other) noexcept : text_(other.text_)
{
    // The source must give up its pointer, or both destructors would release the same block; it
    // becomes a valid empty string.
    other.text_ = sharedEmptyText();
}

LightString& LightString::operator=(const LightString& other)
{
    if (this != &other) {
        // The copy is complete before this string changes, and the old block leaves with the
        // temporary after the swap.
        LightString copy(other);
        std::swap(text_, copy.text_);
    }
    return *this;
}

LightString& LightString::operator=(LightString&& other) noexcept
{
    // The old text moves into other and is released when other dies or is overwritten. The source
    // is thus not emptied by the assignment, unlike in the move constructor.
    std::swap(text_, other.text_);
    return *this;
}

LightString::~LightString()
{
    // The shared block is static storage and must never reach the allocator.
    if (!usesSharedEmpty())
        strlib::release(blockOf(text_));
}

bool LightString::usesSharedEmpty() const noexcept
{
    return text_ == sharedEmptyText();
}

size_t LightString::length() const noexcept
{
    size_t n;
    std::memcpy(&n, text_ - kHeader, sizeof n);
    return n;
}

// Expects an owned block with room for length + 1 bytes; length and terminator are set together so
// that the two stay in step.
void LightString::setLength(size_t length) noexcept
{
    std::memcpy(text_ - kHeader, &length, sizeof length);
    text_[length] = '\0';
}

LightString& LightString::operator+=(std::string_view text)
{
    if (text.empty())
        return *this;
    // The shared block cannot be passed to reallocate, so the first text gets a fresh block.
    if (usesSharedEmpty()) {
        *this = LightString(text);
        return *this;
    }
    const size_t oldLength = length();
    if (text.size() > std::numeric_limits<size_t>::max() - kHeader - 1 - oldLength)
        outOfMemory(std::numeric_limits<size_t>::max());
    const size_t newLength = oldLength + text.size();
    // The appended text may be part of this string; find it again after the block has moved.
    const std::less_equal<const char*> notAfter;
    // std::less_equal gives a defined order even for pointers into unrelated blocks, which the
    // plain operator does not promise.
    const bool inside = notAfter(text_, text.data()) && notAfter(text.data(), text_ + oldLength);
    const size_t offset = inside ? static_cast<size_t>(text.data() - text_) : 0;
    auto* block = static_cast<char*>(strlib::reallocate(blockOf(text_), kHeader + newLength + 1));
    text_ = block + kHeader;
    // Appending the "bc" inside "abc" has offset 1: after the move the bytes are read from text_ +
    // 1 and written at text_ + 3, giving "abcbc". The original pointer may by then refer to freed
    // memory.
    std::memmove(text_ + oldLength, inside ? text_ + offset : text.data(), text.size());
    setLength(newLength);
    return *this;
}

LightString operator+(const LightString& a, std::string_view b)
{
    LightString out(LightString::Uninitialised{}, a.length() + b.size());
    // Two empty operands leave out on the shared block, which must not be written.
    if (!out.empty()) {
        copyBytes(out.text_, a.c_str(), a.length());
        copyBytes(out.text_ + a.length(), b.data(), b.size());
    }
    return out;
}

LightString operator+(std::string_view a, const LightString& b)
{
    LightString out(LightString::Uninitialised{}, a.size() + b.length());
    if (!out.empty()) {
        copyBytes(out.text_, a.data(), a.size());
        copyBytes(out.text_ + a.size(), b.c_str(), b.length());
    }
    return out;
}

// Only ASCII letters are folded; other bytes compare by unsigned value, so the order does not
// depend on the locale or on whether char is signed. When the common part is equal the shorter
// text comes first: "abc" against "ABCD" gives -1.
int LightString::compareNoCase(std::string_view other) const noexcept
{
    const std::string_view mine = view();
    const size_t n = std::min(mine.size(), other.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char a = asciiLower(static_cast<unsigned char>(mine[i]));
        const unsigned char b = asciiLower(static_cast<unsigned char>(other[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return mine.size() == other.size() ? 0 : (mine.size() < other.size() ? -1 : 1);
}

LightString LightString::toUpper() const
{
    LightString out(view());
    // Bytes from 0x80 up stay as they are, so multi-byte UTF-8 characters survive. For an empty
    // string the loop never runs and the shared block is not touched.
    for (size_t i = 0; i < out.length(); ++i)
        out.text_[i] = static_cast<char>(asciiUpper(static_cast<unsigned char>(out.text_[i])));
    return out;
}

LightString LightString::toLower() const
{
    LightString out(view());
    for (size_t i = 0; i < out.length(); ++i)
        out.text_[i] = static_cast<char>(asciiLower(static_cast<unsigned char>(out.text_[i])));
    return out;
}

LightString LightString::left(size_t count) const
{
    return LightString(view().substr(0, count));
}

LightString LightString::right(size_t count) const
{
    const size_t n = length();
    // The test keeps n - count from wrapping below zero when more bytes are asked for than exist.
    return count >= n ? *this : LightString(view().substr(n - count));
}

LightString LightString::mid(size_t position, size_t count) const
{
    // substr throws for a position beyond the end; this returns an empty string instead. An
    // excessive count is simply cut to what is left.
    if (position >= length())
        return LightString();
    return LightString(view().substr(position, count));
}

// The target is a total length in bytes, not a number of characters to add: "7" padded to 3 with
// '0' gives "007". A string already that long is returned whole, never cut.
LightString LightString::padLeft(size_t toLength, char fill) const
{
    const size_t n = length();
    if (toLength <= n)
        return *this;
    LightString out(Uninitialised{}, toLength);
    std::memset(out.text_, fill, toLength - n);
    copyBytes(out.text_ + (toLength - n), text_, n);
    return out;
}

LightString LightString::padRight(size_t toLength, char fill) const
{
    const size_t n = length();
    if (toLength <= n)
        return *this;
    LightString out(Uninitialised{}, toLength);
    copyBytes(out.text_, text_, n);
    std::memset(out.text_ + n, fill, toLength - n);
    return out;
}

LightString LightString::padBoth(size_t toLength, char fill) const
{
    const size_t n = length();
    if (toLength <= n)
        return *this;
    // An odd remainder puts the extra fill on the right: "ab" padded to 5 with '*' has before = 1
    // and gives "*ab**".
    const size_t before = (toLength - n) / 2;
    LightString out(Uninitialised{}, toLength);
    std::memset(out.text_, fill, toLength);
    copyBytes(out.text_ + before, text_, n);
    return out;
}

size_t LightString::find(char c, size_t from) const noexcept
{
    return view().find(c, from);
}

size_t LightString::find(std::string_view text, size_t from) const noexcept
{
    return view().find(text, from);
}

size_t LightString::findAnyOf(std::string_view characters, size_t from) const noexcept
{
    return view().find_first_of(characters, from);
}

size_t LightString::findLast(char c) const noexcept
{
    return view().rfind(c);
}

size_t LightString::findLast(std::string_view text) const noexcept
{
    return view().rfind(text);
}

LightString LightString::replace(char from, char to) const
{
    LightString out(view());
    std::replace(out.text_, out.text_ + out.length(), from, to);
    return out;
}

LightString LightString::replaceFirst(std::string_view from, std::string_view to) const
{
    const std::string_view text = view();
    // An empty search text would match at position 0 and insert the replacement there; it is
    // treated as not found.
    const size_t at = from.empty() ? npos : text.find(from);
    if (at == npos)
        return *this;
    // A match guarantees from.size() <= text.size(), so the subtraction cannot wrap. If the result
    // is empty, out is the shared block and the copies below are all of zero bytes.
    LightString out(Uninitialised{}, text.size() - from.size() + to.size());
    char* dst = out.text_;
    copyBytes(dst, text.data(), at);
    copyBytes(dst + at, to.data(), to.size());
    copyBytes(dst + at + to.size(), text.data() + at + from.size(), text.size() - at - from.size());
    return out;
}

LightString LightString::replaceAll(std::string_view from, std::string_view to) const
{
    const std::string_view text = view();
    if (from.empty())
        return *this;
    size_t matches = 0;
    // This pass sizes the result, so it must find exactly the matches the second pass replaces.
    // Both resume behind the previous match: in "aaa" the text "aa" is found once, and replacing
    // it with "X" gives "Xa".
    for (size_t at = text.find(from); at != npos; at = text.find(from, at + from.size()))
        ++matches;
    if (matches == 0)
        return *this;
    LightString out(Uninitialised{}, text.size() - matches * from.size() + matches * to.size());
    char* dst = out.text_;
    size_t start = 0;
    for (size_t at = text.find(from); at != npos; at = text.find(from, start)) {
        copyBytes(dst, text.data() + start, at - start);
        dst += at - start;
        copyBytes(dst, to.data(), to.size());
        dst += to.size();
        start = at + from.size();
    }
    // Copies what follows the last match; start may equal the text's size, and then nothing is
    // copied.
    copyBytes(dst, text.data() + start, text.size() - start);
    return out;
}

// Runs of delimiters count as one, and those at either end make no empty tokens: ",a,,b," split at
// "," has two. With no delimiters given, a non-empty text is a single token.
size_t LightString::countTokens(std::string_view delimiters) const noexcept
{
    const std::string_view text = view();
    size_t count = 0;
    size_t at = text.find_first_not_of(delimiters);
    while (at != npos) {
        ++count;
        at = text.find_first_of(delimiters, at);
        if (at == npos)
            break;
        at = text.find_first_not_of(delimiters, at);
    }
    return count;
}

// Walks the tokens as countTokens does, so indexes from 0 to its count - 1 are valid and a larger
// one gives an empty string. For ",a,,b," index 1 skips "a", drops to 0 and returns "b".
LightString LightString::token(size_t index, std::string_view delimiters) const
{
    const std::string_view text = view();
    size_t at = text.find_first_not_of(delimiters);
    while (at != npos) {
        const size_t end = text.find_first_of(delimiters, at);
        // The last token may run to the end of the text, where no delimiter is found; the full
        // remainder is taken then.
        if (index == 0)
            return LightString(text.substr(at, end == npos ? npos : end - at));
        --index;
        if (end == npos)
            break;
        at = text.find_first_not_of(delimiters, end);
    }
    return LightString();
}

}  // namespace zel
