#include "os/CodePage.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <iconv.h>

namespace os {

namespace {

// Owns one iconv descriptor.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (valid())
            ::iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

std::string_view asBytes(std::u16string_view text)
{
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

std::optional<std::u16string> toU16(std::optional<std::string> bytes)
{
    if (!bytes || bytes->size() % 2 != 0)
        return std::nullopt;
    std::u16string out(bytes->size() / 2, u'\0');
    std::memcpy(out.data(), bytes->data(), bytes->size());
    return out;
}

}  // namespace

std::optional<std::string> convertEncoding(std::string_view bytes, const char* fromCode, const char* toCode)
{
    IconvHandle cd(toCode, fromCode);
    if (!cd.valid())
        return std::nullopt;
    std::string out;
    if (bytes.empty())
        return out;

    std::vector<char> chunk(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (true) {
        char* dst = chunk.data();
        size_t dstLeft = chunk.size();
        const size_t rc = ::iconv(cd.get(), inLeft ? &in : nullptr, inLeft ? &inLeft : nullptr, &dst, &dstLeft);
        out.append(chunk.data(), chunk.size() - dstLeft);
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0) {
                // Flush any shift state.
                dst = chunk.data();
                dstLeft = chunk.size();
                ::iconv(cd.get(), nullptr, nullptr, &dst, &dstLeft);
                out.append(chunk.data(), chunk.size() - dstLeft);
                return out;
            }
            continue;
        }
        if (errno != E2BIG)
            return std::nullopt;  // EILSEQ or EINVAL: not valid text in the source encoding
    }
}

std::optional<std::string> utf8ToCp936(std::string_view utf8)
{
    return convertEncoding(utf8, "UTF-8", "CP936");
}

std::optional<std::string> cp936ToUtf8(std::string_view cp936)
{
    return convertEncoding(cp936, "CP936", "UTF-8");
}

std::optional<std::u16string> utf8ToUtf16(std::string_view utf8)
{
    return toU16(convertEncoding(utf8, "UTF-8", "UTF-16LE"));
}

std::optional<std::string> utf16ToUtf8(std::u16string_view utf16)
{
    return convertEncoding(asBytes(utf16), "UTF-16LE", "UTF-8");
}

std::optional<std::u16string> cp936ToUtf16(std::string_view cp936)
{
    return toU16(convertEncoding(cp936, "CP936", "UTF-16LE"));
}

std::optional<std::string> utf16ToCp936(std::u16string_view utf16)
{
    return convertEncoding(asBytes(utf16), "UTF-16LE", "CP936");
}

}  // namespace os
