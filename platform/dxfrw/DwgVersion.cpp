/*
 * Recognises a DWG drawing by its leading bytes and words the message that refuses it. The code
 * cut from the bytes is not checked against the release table, so "AC1099" still counts as a DWG
 * and is reported as an unknown release.
 */
#include "DwgVersion.h"

namespace dxfrw {

namespace {

struct Release {
    std::string_view code;
    std::string_view name;
};

// Looked up by exact match, so a code must be spelled as the file holds it, points included.
constexpr Release kReleases[] = {
    {"MC0.0", "AutoCAD 1.1"},   {"AC1.2", "AutoCAD 1.2"},     {"AC1.40", "AutoCAD 1.40"},
    {"AC1.50", "AutoCAD 2.05"}, {"AC2.10", "AutoCAD 2.10"},   {"AC1001", "AutoCAD 2.22"},
    {"AC1002", "AutoCAD 2.50"}, {"AC1003", "AutoCAD 2.60"},   {"AC1004", "AutoCAD R9"},
    {"AC1006", "AutoCAD R10"},  {"AC1009", "AutoCAD R11/R12"}, {"AC1012", "AutoCAD R13"},
    {"AC1014", "AutoCAD R14"},  {"AC1015", "AutoCAD 2000"},   {"AC1018", "AutoCAD 2004"},
    {"AC1021", "AutoCAD 2007"}, {"AC1024", "AutoCAD 2010"},   {"AC1027", "AutoCAD 2013"},
    {"AC1032", "AutoCAD 2018"},
};

bool versionChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

std::optional<std::string> dwgVersionOf(std::string_view bytes) {
    // Every DWG starts with its six-byte version code; no DXF can (its first line is a group code).
    if (bytes.size() < 6) return std::nullopt;
    if ((bytes.substr(0, 2) != "AC" && bytes.substr(0, 2) != "MC")) return std::nullopt;
    // "AC1015" runs to 6; "MC0.0" followed by a zero byte stops at 5.
    size_t n = 2;
    while (n < 6 && versionChar(bytes[n])) ++n;
    // The shortest codes in the table have five characters; "ACAD12" stops at 2 and is turned
    // away.
    if (n < 5) return std::nullopt;
    return std::string(bytes.substr(0, n));
}

std::string dwgReleaseName(std::string_view version) {
    for (const auto& r : kReleases)
        if (r.code == version) return std::string(r.name);
    return "an unknown release";
}

std::string dwgRefusal(std::string_view version) {
    return "the file is a DWG drawing of " + dwgReleaseName(version) + " (" + std::string(version) +
           "); DWG drawings cannot be read here, save it as DXF";
}

}  // namespace dxfrw
