/*
 * Reads and writes a beam section setting as a flat run of values without field names, so the
 * order of the calls is the format. load accepts older layouts by branching on the version,
 * whereas save takes no version and writes the single layout that load expects from 496 on. Both
 * let propertyBase handle its part first. The class's only field left out of that run,
 * madeBySearch, passes between records through takeFieldsOutsideBytes.
 */
#include "catalogue/Beam2D_Data.h"

#include <utility>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

Beam2D_Data::Beam2D_Data(std::string name) : propertyBase(std::move(name)) {}

void Beam2D_Data::load(Loader& loader, int32_t version)
{
    propertyBase::load(loader, version);
    for (float* f : {&width, &height, &offset_y, &rebarRadius_Top, &rebarRadius_Bottom, &rebarRadius_Twist,
                     &rebarRadius_Hoop, &rebarSpace_Hoop, &rebarSpaceDensty_Hoop})
        loader.readFloatOrThrow(*f);

    // Records up to 495 carry an obsolete count behind each of the two main bar counts.
    int32_t obsolete = 0;
    loader.readIntOrThrow(rebarCount_Top);
    // The value is read just to step past it; otherwise the next count would receive it and every
    // later field would shift. Version 495 has these counts and also the block read from 495 on.
    if (version <= 495)
        loader.readIntOrThrow(obsolete);
    loader.readIntOrThrow(rebarCount_Top_UnExtended);
    loader.readIntOrThrow(rebarCount_Bottom);
    if (version <= 495)
        loader.readIntOrThrow(obsolete);
    for (int32_t* i : {&rebarCount_Bottom_UnExtended, &rebarCount_Twist, &rebarCount_HoopLimb, &rebarIntensity_Top,
                       &rebarIntensity_Bottom, &rebarIntensity_Twist, &rebarIntensity_Hoop})
        loader.readIntOrThrow(*i);
    loader.readBoolOrThrow(isTwistMatchTwist);

    // A block the version lacks leaves its members as they were, which on a fresh object means the
    // header's defaults. A version 400 record, for instance, supplies both heights here and
    // nothing further, so rebarRadius2_Bottom stays 0.
    if (version >= 394) {
        loader.readFloatOrThrow(heightOnsite_0);
        loader.readFloatOrThrow(heightOnsite_1);
    }
    if (version >= 487)
        loader.readFloatOrThrow(rebarRadius2_Bottom);
    if (version >= 495) {
        for (int32_t* i : {&rebarCount_Bottom2, &rebarCount2_Bottom, &rebarCount2_Bottom2, &rebarCount2_Bottom_UnExtended})
            loader.readIntOrThrow(*i);
        loader.readFloatOrThrow(rebarRadius_Bottom2);
        loader.readFloatOrThrow(rebarRadius2_Bottom2);
    }
    if (version >= 496) {
        for (int32_t* i : {&rebarCount_Top2, &rebarCount2_Top, &rebarCount2_Top2, &rebarCount2_Top_UnExtended})
            loader.readIntOrThrow(*i);
        for (float* f : {&rebarRadius2_Top, &rebarRadius_Top2, &rebarRadius2_Top2})
            loader.readFloatOrThrow(*f);
    }
}

void Beam2D_Data::takeFieldsOutsideBytes(const propertyBase& other)
{
    // The pointer form of dynamic_cast yields null for another record type, so such a source
    // changes nothing.
    if (const auto* r = dynamic_cast<const Beam2D_Data*>(&other))
        madeBySearch = r->madeBySearch;
}

void Beam2D_Data::save(ArchiveWriter& writer) const
{
    propertyBase::save(writer);
    for (float f : {width, height, offset_y, rebarRadius_Top, rebarRadius_Bottom, rebarRadius_Twist, rebarRadius_Hoop,
                    rebarSpace_Hoop, rebarSpaceDensty_Hoop})
        writer.writeFloat(f);
    // The two obsolete counts are not written, so these bytes must be loaded with a version of at
    // least 496.
    for (int32_t i : {rebarCount_Top, rebarCount_Top_UnExtended, rebarCount_Bottom, rebarCount_Bottom_UnExtended,
                      rebarCount_Twist, rebarCount_HoopLimb, rebarIntensity_Top, rebarIntensity_Bottom,
                      rebarIntensity_Twist, rebarIntensity_Hoop})
        writer.writeInt(i);
    writer.writeBool(isTwistMatchTwist);
    writer.writeFloat(heightOnsite_0);
    writer.writeFloat(heightOnsite_1);
    writer.writeFloat(rebarRadius2_Bottom);
    for (int32_t i : {rebarCount_Bottom2, rebarCount2_Bottom, rebarCount2_Bottom2, rebarCount2_Bottom_UnExtended})
        writer.writeInt(i);
    writer.writeFloat(rebarRadius_Bottom2);
    writer.writeFloat(rebarRadius2_Bottom2);
    for (int32_t i : {rebarCount_Top2, rebarCount2_Top, rebarCount2_Top2, rebarCount2_Top_UnExtended})
        writer.writeInt(i);
    for (float f : {rebarRadius2_Top, rebarRadius_Top2, rebarRadius2_Top2})
        writer.writeFloat(f);
}

}  // namespace zel
