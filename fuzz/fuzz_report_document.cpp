// The .docx template reader on outside bytes: open, fill a few placeholders, serialise.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "docx/ReportDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    docx::ReportDocument document;
    if (!document.openBytes(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    docx::ReportDocument copy;
    copy.copyFrom(document);
    copy.replacePlaceholders({{"$component_name$", " YB-1 "}, {"$pass_through_1$", "不满足"}, {"$", "x"}});
    (void)copy.documentXml();
    return 0;
}
