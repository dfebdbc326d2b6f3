// Text conversions between the encodings the program meets at its edges: UTF-8 (the program's
// narrow text), UTF-16 (wide text, which crosses files byte for byte) and code page 936 (the
// Chinese Windows code page that some files and peers demand). All go through glibc's iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

// Converts bytes from one iconv encoding to another; nothing on an invalid or unconvertible input.
std::optional<std::string> convertEncoding(std::string_view bytes, const char* fromCode, const char* toCode);

std::optional<std::string> utf8ToCp936(std::string_view utf8);
std::optional<std::string> cp936ToUtf8(std::string_view cp936);
std::optional<std::u16string> utf8ToUtf16(std::string_view utf8);
std::optional<std::string> utf16ToUtf8(std::u16string_view utf16);
std::optional<std::u16string> cp936ToUtf16(std::string_view cp936);
std::optional<std::string> utf16ToCp936(std::u16string_view utf16);

}  // namespace os
