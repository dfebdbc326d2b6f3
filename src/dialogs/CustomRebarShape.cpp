/*
 * Turns a library shape into the bytes of its shape file and back, and vets the names such files
 * may bear. serialize and deserialize walk the same field order, so a field added to one must be
 * added to the other at the same place. Both go through templateBar and hoopBar, which the caller
 * must have created beforehand.
 */
#include "dialogs/CustomRebarShape.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/RebarData.h"

namespace zel {

std::string CustomRebarShape::serialize() const
{
    ArchiveWriter writer;
    writer.writeInt(kFormatVersion);
    writer.writeString(kTag);
    templateBar->save(writer);
    hoopBar->save(writer);
    writer.writeInt(stirrupKind);
    writer.writeFloat(flatDiameter);
    writer.writeBool(isCommon);
    writer.writeInt(int32_t(segmentLengths.size()));
    for (int32_t length : segmentLengths)
        writer.writeInt(length);
    writer.writeString(kTag);
    writer.writeBool(includeArc);
    return writer.takeBytes();
}

bool CustomRebarShape::deserialize(const std::string& bytes)
{
    Loader_includeVersion loader(bytes);
    if (!loader.readTag(kTag))
        return false;
    const int32_t version = loader.version();
    templateBar->load(loader, version);
    // The hoop keeps its rebuild mark: whoever draws or weighs it rebuilds it first.
    hoopBar->load(loader, version);
    int32_t kind = 0, count = 0;
    float diameter = 0;
    bool common = false;
    loader.readIntOrThrow(kind).readFloatOrThrow(diameter).readBoolOrThrow(common);
    // Each length takes at least one byte.
    loader.readCountOrThrow(count, 1);
    std::vector<int32_t> lengths(size_t(count), 0);
    for (int32_t& length : lengths)
        loader.readIntOrThrow(length);
    // The scalars and lengths are taken over once the whole list was read, so a throw above leaves
    // them as they were; the two bars are already loaded by then.
    stirrupKind = kind;
    flatDiameter = diameter;
    isCommon = common;
    segmentLengths = std::move(lengths);
    if (!loader.readTag(kTag))
        return false;
    // Files older than 492 end at the closing tag, and includeArc keeps the value the shape had.
    if (version >= kIncludeArcVersion)
        loader.readBoolOrThrow(includeArc);
    return true;
}

std::string customShapeNameProblem(const std::string& name)
{
    if (name.empty())
        return "名称不能为空";
    if (name.front() == '.')
        return "名称不能以“.”开头";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return "名称不能含有路径分隔符或控制字符";
    // Counted in bytes: the extension takes 7, which leaves 248 for the name.
    if (name.size() + std::string(CustomRebarShape::kExtension).size() > 255)
        return "名称过长";
    return {};
}

}  // namespace zel
