// The engine's Unicode string: UTF-16 code units, with conversions to and from UTF-8.
// Broken input (invalid UTF-8, unpaired surrogates) becomes U+FFFD, never an error.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace VORN {

class UTFString {
public:
    using code_point = char16_t;     // one UTF-16 code unit
    using unicode_char = char32_t;   // one whole character
    using size_type = size_t;
    using iterator = std::u16string::iterator;
    using const_iterator = std::u16string::const_iterator;
    static constexpr size_type npos = std::u16string::npos;

    UTFString() = default;
    UTFString(const char* utf8);
    UTFString(const std::string& utf8);
    UTFString(std::string_view utf8);
    UTFString(const char16_t* wide);
    UTFString(const char16_t* wide, size_type length);
    UTFString(std::u16string wide);
    UTFString(size_type count, code_point unit);
    UTFString(const UTFString& other);
    UTFString(UTFString&& other) noexcept;
    UTFString& operator=(const UTFString& other);
    UTFString& operator=(UTFString&& other) noexcept;

    // ---- conversions ----
    // UTF-8 form; the reference stays valid until the string changes. Built on first request;
    // several threads may ask for it at once (shared tables are read from workers).
    const std::string& asUTF8() const;
    const char* asUTF8_c_str() const { return asUTF8().c_str(); }
    const std::u16string& asWStr() const { return mData; }
    const char16_t* asWStr_c_str() const { return mData.c_str(); }
    const code_point* c_str() const { return mData.c_str(); }
    const code_point* data() const { return mData.data(); }

    // ---- size ----
    // Counts in code units (a character outside the BMP takes two).
    size_type size() const { return mData.size(); }
    size_type length() const { return mData.size(); }
    // Counts whole characters.
    size_type length_Characters() const;
    bool empty() const { return mData.empty(); }
    void clear();

    // ---- access ----
    code_point operator[](size_type i) const { return mData[i]; }
    code_point at(size_type i) const { return mData.at(i); }
    // The whole character that starts at code unit i (a lone surrogate gives U+FFFD).
    unicode_char getChar(size_type i) const;
    // Writable iterators may change the text, so the UTF-8 form is built again afterwards.
    iterator begin() { mUtf8Valid.store(false, std::memory_order_relaxed); return mData.begin(); }
    iterator end() { mUtf8Valid.store(false, std::memory_order_relaxed); return mData.end(); }
    const_iterator begin() const { return mData.begin(); }
    const_iterator end() const { return mData.end(); }

    // ---- changes ----
    UTFString& append(const UTFString& other);
    UTFString& operator+=(const UTFString& other) { return append(other); }
    UTFString& operator+=(code_point unit);
    // Appends a whole character, as a surrogate pair when it lies outside the BMP.
    void push_back(unicode_char c);
    UTFString& insert(size_type index, const UTFString& text);
    UTFString& erase(size_type index = 0, size_type count = npos);

    UTFString substr(size_type index, size_type count = npos) const;
    size_type find(const UTFString& text, size_type index = 0) const;
    size_type find(code_point unit, size_type index = 0) const;

    bool operator==(const UTFString& other) const { return mData == other.mData; }
    bool operator<(const UTFString& other) const { return mData < other.mData; }
    friend UTFString operator+(const UTFString& a, const UTFString& b);

private:
    std::u16string mData;
    mutable std::string mUtf8;
    mutable std::atomic<bool> mUtf8Valid{false};
};

}  // namespace VORN
