#include "foundation/Utf8Text.h"

#include "foundation/StringLibrary.h"

namespace zel {

std::string toUtf8(std::u16string_view wide)
{
    const std::u16string terminated(wide);  // the library reads zero-terminated text
    char* out = nullptr;
    strlib::wideToUtf8(terminated.c_str(), &out);
    std::string result(out ? out : "");
    strlib::release(out);
    return result;
}

std::u16string fromUtf8(std::string_view utf8)
{
    const std::string terminated(utf8);
    char16_t* out = nullptr;
    strlib::utf8ToWide(terminated.c_str(), &out);
    std::u16string result(out ? out : u"");
    strlib::release(out);
    return result;
}

}  // namespace zel
