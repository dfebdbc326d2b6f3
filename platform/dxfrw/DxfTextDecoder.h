// Turns the text bytes of a DXF file into UTF-8: by the drawing's code page before AC1021, as
// UTF-8 from AC1021 on, and with "\U+XXXX" (and "\M+nXXXX") escapes decoded. Private to the reader.
#pragma once

#include <string>
#include <string_view>

namespace dxfrw {

class DxfTextDecoder {
public:
    // $ACADVER, e.g. "AC1015"; AC1021 and later hold UTF-8.
    void setVersion(std::string_view acadVersion);
    // $DWGCODEPAGE, e.g. "ANSI_936"; unknown names leave the default (Windows-1252).
    void setCodePage(std::string_view dwgCodePage);

    // Never fails: bytes that the code page cannot convert are kept as they are, for the caller
    // to judge (they are then not valid UTF-8).
    std::string decode(std::string_view raw) const;

    // The iconv name of a $DWGCODEPAGE value, or nullptr when it is not known.
    static const char* iconvName(std::string_view dwgCodePage);
    // Replaces "\U+XXXX" escapes (UTF-16 units, surrogate pairs joined) and "\M+nXXXX" escapes.
    static std::string decodeEscapes(std::string_view utf8);

private:
    enum class Mode { Unknown, CodePage, Utf8 };
    Mode mode_ = Mode::Unknown;
    const char* codePage_ = "CP1252";
    bool codePageSet_ = false;
};

}  // namespace dxfrw
