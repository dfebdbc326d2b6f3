// One entry of the custom bar library: a schematic polyline (the template bar), typed segment
// lengths in millimetres, a bend diameter and, for stirrups, a hoop; and its shape file, one per
// shape, named after the shape with the extension ".kvtacr" and written in the archive encoding
// under the tag "CustomRebarInfo".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class RebarData;

struct CustomRebarShape {
    static constexpr const char* kTag = "CustomRebarInfo";
    static constexpr const char* kExtension = ".kvtacr";
    static constexpr int32_t kFormatVersion = 516;
    // The last field (includeArc) is in files from this version on.
    static constexpr int32_t kIncludeArcVersion = 492;

    std::string name;
    float flatDiameter = 0;
    std::shared_ptr<RebarData> templateBar;  // kind 1
    std::shared_ptr<RebarData> hoopBar;      // a RebarData_Hooping, kind 0x40000
    bool isCommon = false;
    bool includeArc = true;
    std::vector<int32_t> segmentLengths{100};
    int32_t stirrupKind = 0;

    // The whole file: leading word, version 516, tag, both bars, stirrup kind, bend diameter,
    // common flag, the lengths, tag, includeArc. Both bars must exist.
    std::string serialize() const;
    // Reads a file into a shape whose two bars already exist. False when a tag differs (nothing
    // after the opening tag is read then); raises LoaderError on a short or damaged record; the
    // count of lengths is bounded by the bytes left.
    bool deserialize(const std::string& bytes);
};

// Why a typed shape name cannot name a file: empty, a leading dot, "." or "..", a path
// separator, a control character, or too long for a file name with the extension. Empty for a
// name that is fine.
std::string customShapeNameProblem(const std::string& name);

}  // namespace zel
