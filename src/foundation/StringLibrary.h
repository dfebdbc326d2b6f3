// The program's small string library: replaceable allocation hooks, conversions of zero-terminated
// text between UTF-8, the ANSI code page (936) and wide UTF-16 text into newly allocated buffers,
// and LightString, a string of one pointer whose empty values all share one static value.
#pragma once

#include <compare>
#include <cstddef>
#include <string_view>

namespace zel {
namespace strlib {

// --- allocation hooks ----------------------------------------------------------------------------
// Process-wide, initially unset. The library allocates through a hook when it is set and through
// the standard allocator otherwise. Set hooks before any buffer is allocated, so that every buffer
// is freed by the allocator that made it.

using MallocFunction = void* (*)(size_t size);
using CallocFunction = void* (*)(size_t count, size_t size);
using ReallocFunction = void* (*)(void* block, size_t size);
using FreeFunction = void (*)(void* block);

void setMallocHook(MallocFunction hook);
void setCallocHook(CallocFunction hook);
void setReallocHook(ReallocFunction hook);
void setFreeHook(FreeFunction hook);

MallocFunction mallocHook();    // null when unset
CallocFunction callocHook();
ReallocFunction reallocHook();
FreeFunction freeHook();

MallocFunction defaultMalloc();  // the standard library's functions
CallocFunction defaultCalloc();
ReallocFunction defaultRealloc();
FreeFunction defaultFree();

// Running out of memory is fatal: a message on stderr, then the process aborts. A zero size asks
// for one byte, so a null result always means no memory.
void* allocate(size_t size);
void* allocateZeroed(size_t count, size_t size);
void* reallocate(void* block, size_t size);
void release(void* block);

// --- conversions ---------------------------------------------------------------------------------
// Each takes zero-terminated text and sets *result to a new buffer from allocate() that the caller
// frees with release(). A null source sets *result to null and leaves *size untouched; otherwise
// *size (when size is given) receives the number in the table below. The result is always
// zero-terminated. Source text that is not valid in its encoding converts to the empty text;
// characters that code page 936 lacks become '?' (as the system's conversion writes them).
//
//   conversion     buffer                                     *size
//   utf8ToWide     (bytes + 1) wide characters, zero-filled   bytes + 1
//   wideToUtf8     characters x 8 + 8 bytes                   the buffer's bytes
//   wideToAnsi     characters x 2 + 2 bytes                   the buffer's bytes
//   ansiToWide     (bytes + 1) wide characters                bytes + 1
//   ansiToUtf8     exactly the UTF-8 text and its terminator  that length (terminator counted)
//   utf8ToAnsi     bytes + 1 bytes                            bytes + 1
//
// Example: wideToAnsi(u"", &out, &n) gives a 2-byte buffer holding "" and n == 2.

void utf8ToWide(const char* source, char16_t** result, size_t* size = nullptr);
void wideToUtf8(const char16_t* source, char** result, size_t* size = nullptr);
void wideToAnsi(const char16_t* source, char** result, size_t* size = nullptr);
void ansiToWide(const char* source, char16_t** result, size_t* size = nullptr);
void ansiToUtf8(const char* source, char** result, size_t* size = nullptr);
void utf8ToAnsi(const char* source, char** result, size_t* size = nullptr);

}  // namespace strlib

// A compact byte string (UTF-8 by convention) of one pointer. Its memory comes from the string
// library's allocator; every empty string points at one shared static value and owns no memory.
// Positions and lengths count bytes; case operations change ASCII letters only.
class LightString {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    LightString() noexcept;
    LightString(const char* text);  // null reads as empty
    LightString(std::string_view text);
    explicit LightString(int value);     // as "%d"
    explicit LightString(double value);  // as "%f", independent of the locale
    LightString(const LightString& other);
    LightString(LightString&& other) noexcept;
    LightString& operator=(const LightString& other);
    LightString& operator=(LightString&& other) noexcept;
    ~LightString();

    size_t length() const noexcept;
    bool empty() const noexcept { return length() == 0; }
    const char* c_str() const noexcept { return text_; }
    std::string_view view() const noexcept { return {text_, length()}; }
    char operator[](size_t index) const noexcept { return text_[index]; }

    // --- concatenation ---
    LightString& operator+=(std::string_view text);
    LightString& operator+=(const LightString& text) { return *this += text.view(); }
    LightString& operator+=(const char* text) { return *this += std::string_view(text ? text : ""); }
    LightString& operator+=(char c) { return *this += std::string_view(&c, 1); }
    friend LightString operator+(const LightString& a, std::string_view b);
    friend LightString operator+(std::string_view a, const LightString& b);
    friend LightString operator+(const LightString& a, const LightString& b) { return a + b.view(); }
    friend LightString operator+(const LightString& a, const char* b) { return a + std::string_view(b ? b : ""); }
    friend LightString operator+(const char* a, const LightString& b) { return std::string_view(a ? a : "") + b; }

    // --- comparison: byte order, bytes taken as unsigned ---
    friend bool operator==(const LightString& a, const LightString& b) noexcept { return a.view() == b.view(); }
    friend std::strong_ordering operator<=>(const LightString& a, const LightString& b) noexcept
    {
        return a.view().compare(b.view()) <=> 0;
    }
    // Negative, zero or positive as this sorts before, with or after other, ignoring ASCII case.
    int compareNoCase(std::string_view other) const noexcept;

    // --- copies ---
    [[nodiscard]] LightString toUpper() const;
    [[nodiscard]] LightString toLower() const;
    [[nodiscard]] LightString left(size_t count) const;
    [[nodiscard]] LightString right(size_t count) const;
    [[nodiscard]] LightString mid(size_t position, size_t count = npos) const;  // empty past the end
    // Filled with the fill character up to the length (a longer string is returned unchanged);
    // padBoth puts the odd fill character on the right.
    [[nodiscard]] LightString padLeft(size_t toLength, char fill = ' ') const;
    [[nodiscard]] LightString padRight(size_t toLength, char fill = ' ') const;
    [[nodiscard]] LightString padBoth(size_t toLength, char fill = ' ') const;

    // --- searches: position of the first match at or after `from`, or npos ---
    size_t find(char c, size_t from = 0) const noexcept;
    size_t find(std::string_view text, size_t from = 0) const noexcept;
    size_t findAnyOf(std::string_view characters, size_t from = 0) const noexcept;
    size_t findLast(char c) const noexcept;
    size_t findLast(std::string_view text) const noexcept;

    // --- replacement copies; an empty search text replaces nothing ---
    [[nodiscard]] LightString replace(char from, char to) const;
    [[nodiscard]] LightString replaceFirst(std::string_view from, std::string_view to) const;
    [[nodiscard]] LightString replaceAll(std::string_view from, std::string_view to) const;

    // --- tokens: maximal runs of bytes that are none of the delimiters (no empty tokens) ---
    size_t countTokens(std::string_view delimiters) const noexcept;
    // The token of that index counted from 0; empty when there are fewer tokens.
    [[nodiscard]] LightString token(size_t index, std::string_view delimiters) const;

    // True when this string points at the shared empty value (and so owns no memory).
    bool usesSharedEmpty() const noexcept;

private:
    struct Uninitialised {};
    LightString(Uninitialised, size_t length);  // owns a block for length bytes + terminator
    void setLength(size_t length) noexcept;

    char* text_;  // the bytes; a length header lies just before them
};

}  // namespace zel
