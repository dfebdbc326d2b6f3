/*
 * Stores truss-bar settings in the archive and converts the truss types of old archives into them.
 * Grades and diameters alternate for the top, bottom and side bars, followed by width and height,
 * and that order is shared by load, save and takeOver. The three mode fields stay out of the
 * stream and pass between records through takeFieldsOutsideBytes.
 */
#include "catalogue/WalkingRebarProperty.h"

#include <utility>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {

// Whole millimetres to metres, rounded once to the stored float.
float millimetres(int64_t value)
{
    return static_cast<float>(static_cast<double>(value) * 0.001);
}

float diameterMillimetres(int32_t value)
{
    // Masking drops whatever the upper half holds: 65546 (0x1000A) counts as 10 and gives 0.01 m.
    return millimetres(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

}  // namespace

void WalkingReinforceType::read(Loader& loader)
{
    for (int32_t& v : values)
        loader.readIntOrThrow(v);
    loader.readStringOrThrow(name);
}

WalkingReinforceType makeWalkingReinforceType()
{
    return WalkingReinforceType{};
}

WalkingRebarProperty::WalkingRebarProperty(std::string name) : propertyBase(std::move(name)) {}

void WalkingRebarProperty::load(Loader& loader, int32_t version)
{
    propertyBase::load(loader, version);
    loader.readIntOrThrow(grade_top);
    loader.readFloatOrThrow(diameter_top);
    loader.readIntOrThrow(grade_bottom);
    loader.readFloatOrThrow(diameter_bottom);
    loader.readIntOrThrow(grade_side);
    loader.readFloatOrThrow(diameter_side);
    loader.readFloatOrThrow(width);
    loader.readFloatOrThrow(height);
    // The override comes after all reads, since the stored grades still have to be consumed for
    // the stream to stay in step.
    if (version <= 367) {
        // Older programs stored grades they never used; these are the ones they built with.
        grade_top = 2;
        grade_bottom = 2;
        grade_side = 0;
    }
}

void WalkingRebarProperty::takeFieldsOutsideBytes(const propertyBase& other)
{
    // A record of another class leaves the modes as they are.
    if (const auto* r = dynamic_cast<const WalkingRebarProperty*>(&other)) {
        topMode = r->topMode;
        sideMode = r->sideMode;
        bottomMode = r->bottomMode;
    }
}

void WalkingRebarProperty::save(ArchiveWriter& writer) const
{
    propertyBase::save(writer);
    writer.writeInt(grade_top);
    writer.writeFloat(diameter_top);
    writer.writeInt(grade_bottom);
    writer.writeFloat(diameter_bottom);
    writer.writeInt(grade_side);
    writer.writeFloat(diameter_side);
    writer.writeFloat(width);
    writer.writeFloat(height);
}

// The default values 1, 10, 0, 10, 0, 10, 80, 100 give grades 1, 0 and 0, diameters of 0.01, width
// 0.08 and height 0.1. The type's name is not taken, and the modes stay.
void WalkingRebarProperty::takeOver(const WalkingReinforceType& type)
{
    grade_top = type.values[0];
    diameter_top = diameterMillimetres(type.values[1]);
    grade_bottom = type.values[2];
    diameter_bottom = diameterMillimetres(type.values[3]);
    grade_side = type.values[4];
    diameter_side = diameterMillimetres(type.values[5]);
    width = millimetres(type.values[6]);
    height = millimetres(type.values[7]);
}

}  // namespace zel
