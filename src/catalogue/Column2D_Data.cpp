/*
 * Reads and writes a column section setting as an ordered run of values: transform, sizes, bar
 * counts and radii, grades, bar positions, hoops and late-added switches. Bars and hoops are
 * stored as they stand and not recomputed on loading; a hoop is a list of bar indices, so the
 * order of the bars has to survive the round trip. The helpers come in read and write pairs that
 * must be changed together. The preview state is not stored.
 */
#include "catalogue/Column2D_Data.h"

#include <utility>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {

void readTransform(Loader& loader, Column2D_Data::Transform& transform)
{
    int32_t present = 0;
    loader.readIntOrThrow(present);
    // Without the marker 1 no floats follow, so reading on would consume the section sizes. The
    // transform then keeps its previous value.
    if (present != 1)
        return;
    // Read everything before applying, so that a short record leaves the transform untouched.
    Column2D_Data::Transform read;
    read.present = true;
    for (float& f : read.position)
        loader.readFloatOrThrow(f);
    for (float& f : read.scale)
        loader.readFloatOrThrow(f);
    for (float& f : read.orientation)
        loader.readFloatOrThrow(f);
    transform = read;
}

void writeTransform(ArchiveWriter& writer, const Column2D_Data::Transform& transform)
{
    // An unset transform costs a single 0; a set one is a 1 followed by ten floats: three for
    // position, three for scale and four for orientation.
    if (!transform.present) {
        writer.writeInt(0);
        return;
    }
    writer.writeInt(1);
    for (float f : transform.position)
        writer.writeFloat(f);
    for (float f : transform.scale)
        writer.writeFloat(f);
    for (float f : transform.orientation)
        writer.writeFloat(f);
}

void readPoints(Loader& loader, std::vector<Column2D_Data::Point>& points)
{
    int32_t count = 0;
    loader.readCountOrThrow(count, 2);
    // Cleared only after the count has been read, so a failure there leaves the old points in
    // place.
    points.clear();
    for (int32_t i = 0; i < count; ++i) {
        Column2D_Data::Point p;
        loader.readFloatOrThrow(p.x).readFloatOrThrow(p.y);
        points.push_back(p);
    }
}

void writePoints(ArchiveWriter& writer, const std::vector<Column2D_Data::Point>& points)
{
    writer.writeInt(static_cast<int64_t>(points.size()));
    for (const auto& p : points) {
        writer.writeFloat(p.x);
        writer.writeFloat(p.y);
    }
}

}  // namespace

Column2D_Data::Column2D_Data(std::string name) : propertyBase(std::move(name)) {}

// Starts at the transform and does not call propertyBase::load, although save writes the name
// first; the name must therefore have been taken from the stream before this call.
void Column2D_Data::load(Loader& loader, int32_t version)
{
    readTransform(loader, transform);
    for (float* f : {&size_x, &size_y, &barDrawRadius})
        loader.readFloatOrThrow(*f);
    for (int32_t* i : {&rbCount_BSide, &rbCountEachPosition_BSide, &rbCount_HSide, &rbCountEachPosition_HSide,
                       &rbCountEachPosition_Conner, &rbCount_Cycle, &rbCountEachPosition_Cycle})
        loader.readIntOrThrow(*i);
    for (float* f : {&rbRadius_BSide, &rbRadius_HSide, &rbRadius_Conner, &hoopRadius, &hoopSpace1, &hoopSpace2})
        loader.readFloatOrThrow(*f);
    loader.readIntOrThrow(rebarIntensity_vertical);
    loader.readIntOrThrow(rebarIntensity_hoop);
    loader.readBoolOrThrow(isCycle);
    readPoints(loader, bars);
    readPoints(loader, innerBars);

    int32_t hoopCount = 0;
    loader.readCountOrThrow(hoopCount, 1);
    // Loading replaces the hoops instead of adding to them, so an object can be loaded again.
    hoops.clear();
    for (int32_t h = 0; h < hoopCount; ++h) {
        int32_t indexCount = 0;
        loader.readCountOrThrow(indexCount, 1);
        std::vector<int32_t> indices;
        for (int32_t i = 0; i < indexCount; ++i) {
            int32_t index = 0;
            loader.readIntOrThrow(index);
            indices.push_back(index);
        }
        hoops.push_back(std::move(indices));
    }

    // The switches were appended one by one, so each has its own threshold. A version 398 record
    // holds the first two, and rotateCycleStartRb keeps its current value, false on a fresh
    // object.
    if (version >= 336)
        loader.readBoolOrThrow(evenBarLayout);
    if (version >= 398)
        loader.readBoolOrThrow(autoSizeByPlane);
    if (version >= 401)
        loader.readBoolOrThrow(rotateCycleStartRb);
}

void Column2D_Data::save(ArchiveWriter& writer) const
{
    // Written directly because propertyBase::save is not called here.
    writer.writeString(name);
    writeTransform(writer, transform);
    for (float f : {size_x, size_y, barDrawRadius})
        writer.writeFloat(f);
    for (int32_t i : {rbCount_BSide, rbCountEachPosition_BSide, rbCount_HSide, rbCountEachPosition_HSide,
                      rbCountEachPosition_Conner, rbCount_Cycle, rbCountEachPosition_Cycle})
        writer.writeInt(i);
    for (float f : {rbRadius_BSide, rbRadius_HSide, rbRadius_Conner, hoopRadius, hoopSpace1, hoopSpace2})
        writer.writeFloat(f);
    writer.writeInt(rebarIntensity_vertical);
    writer.writeInt(rebarIntensity_hoop);
    writer.writeBool(isCycle);
    writePoints(writer, bars);
    writePoints(writer, innerBars);
    // Nested counts: the number of hoops, then for each hoop its length and its indices. One hoop
    // over bars 0, 1 and 2 is written as 1, 3, 0, 1, 2.
    writer.writeInt(static_cast<int64_t>(hoops.size()));
    for (const auto& hoop : hoops) {
        writer.writeInt(static_cast<int64_t>(hoop.size()));
        for (int32_t index : hoop)
            writer.writeInt(index);
    }
    // Written unconditionally, which matches what load reads from version 401 on.
    writer.writeBool(evenBarLayout);
    writer.writeBool(autoSizeByPlane);
    writer.writeBool(rotateCycleStartRb);
}

}  // namespace zel
