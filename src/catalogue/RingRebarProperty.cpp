/*
 * Reads, writes and edits the settings of lifting rings and anchors, and finds or creates these
 * records in the property library. The load and save routines and the type presets walk the
 * lengths through kRingRebarLengths, so the order of that table is also the order in the archive
 * and must not change. The numbered setters hand their field and range to setBounded, while
 * loading and presets write the fields directly. The rated load comes from the anchor table for
 * type 3 and from the bar diameter for other types.
 */
#include "catalogue/RingRebarProperty.h"

#include <cmath>
#include <utility>

#include "catalogue/PropertyLibrary.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {

// Values closer than this to the present one count as unchanged.
constexpr double kEqualTolerance = 0.0001;

// Bounds of the setters. The ranges are compared in double precision; some bounds are the
// nearest 32-bit float to their decimal and others the double itself, and the two differ for
// values right at the edge, so each is spelt out.
constexpr double kParam1Low = static_cast<double>(0.0799f);
constexpr double kParam1High = 1.5001;
constexpr double kBarRadiusHigh = 0.0202;
constexpr double kParam6Low = static_cast<double>(0.0299f);
constexpr double kParam6High = static_cast<double>(0.2001f);
constexpr double kParam7High = 2.0001;
constexpr double kParam8High = 1.5001;
// Used as an inclusive bound: the float -0.9001f widens to exactly this double and is accepted.
constexpr double kOffsetLow = static_cast<double>(-0.9001f);
constexpr double kParam9High = static_cast<double>(0.9001f);
constexpr double kParam10High = 0.9001;

enum class LowBound { Exclusive, Inclusive };

// Leaves the field untouched on every false return, so false means either out of range or
// practically unchanged. With a field at 0.25 and the range of setParam7, 0.25005 is refused as
// equal, 2.5 as too large, and 0.26 is stored.
bool setBounded(float& field, float value, double low, LowBound lowKind, double high)
{
    const double v = value;
    const bool aboveLow = lowKind == LowBound::Exclusive ? v > low : v >= low;
    // The upper bound is exclusive for every setter. NaN fails these comparisons and is refused
    // too.
    if (!aboveLow || !(v < high))
        return false;
    if (std::fabs(v - static_cast<double>(field)) <= kEqualTolerance)
        return false;
    field = value;
    return true;
}

}  // namespace

RingRebarProperty::RingRebarProperty(std::string name) : propertyBase(std::move(name)) {}

void RingRebarProperty::load(Loader& loader, int32_t version)
{
    propertyBase::load(loader, version);
    loader.readIntOrThrow(type);
    if (version >= 355) {
        int32_t size = 0;
        loader.readIntOrThrow(size);
        // The size selects an entry of the anchor table; an index outside it is damage.
        if (size < 0 || size >= kAnchorSizeCount)
            throw LoaderError();
        // Stored only after the check, so a damaged size never reaches the field; the base part
        // and the type have already been overwritten by then. Records before version 355 leave the
        // size as it was.
        anchorSize = size;
    }
    for (auto field : kRingRebarLengths)
        loader.readFloatOrThrow(this->*field);
}

void RingRebarProperty::save(ArchiveWriter& writer) const
{
    propertyBase::save(writer);
    writer.writeInt(type);
    // Written for every type, not just anchors, because load expects it from version 355 on
    // whatever the type is.
    writer.writeInt(anchorSize);
    for (auto field : kRingRebarLengths)
        writer.writeFloat(this->*field);
}

bool RingRebarProperty::setParam1(float value)
{
    return setBounded(heightTotal, value, kParam1Low, LowBound::Exclusive, kParam1High);
}

bool RingRebarProperty::setParam4(float value)
{
    return setBounded(rebarRadius, value, 0.0, LowBound::Exclusive, kBarRadiusHigh);
}

bool RingRebarProperty::setParam5(float value)
{
    return setBounded(rebarRadius2, value, 0.0, LowBound::Exclusive, kBarRadiusHigh);
}

bool RingRebarProperty::setParam6(float value)
{
    return setBounded(ringDiameterD1, value, kParam6Low, LowBound::Exclusive, kParam6High);
}

bool RingRebarProperty::setParam7(float value)
{
    return setBounded(widthL1, value, 0.0, LowBound::Inclusive, kParam7High);
}

bool RingRebarProperty::setParam8(float value)
{
    return setBounded(lengthL2, value, 0.0, LowBound::Inclusive, kParam8High);
}

bool RingRebarProperty::setParam9(float value)
{
    return setBounded(lengthL3, value, kOffsetLow, LowBound::Inclusive, kParam9High);
}

bool RingRebarProperty::setParam10(float value)
{
    return setBounded(lengthL4, value, kOffsetLow, LowBound::Inclusive, kParam10High);
}

bool RingRebarProperty::setType(int32_t newType)
{
    // Leaving here keeps lengths edited by hand: choosing the present type again does not bring
    // its presets back.
    if (newType == type)
        return false;
    type = newType;
    // Presets by type; -1 leaves a length as it is.
    static constexpr float kPresets[3][10] = {
        {0.11f, -1, -1, 0.007f, 0.005f, 0.08f, 0.25f, 0.6f, 0.05f, 0.05f},
        {0.68f, 0.08f, 0.1f, 0.008f, -1, 0.06f, 0.09f, -1, -1, -1},
        {0.43f, 0.08f, 0.06f, 0.008f, -1, 0.05f, 0.45f, 0.25f, -1, -1},
    };
    // The preset table has three rows, so any other type must stay out of it. Changing from type 0
    // to 1 sets heightTotal to 0.68 and widthL1 to 0.09 but keeps rebarRadius2 and lengthL2 to
    // lengthL4, so the result depends on the lengths held before.
    if (type >= 0 && type <= 2) {
        for (int i = 0; i < 10; ++i)
            if (kPresets[type][i] >= 0.0f)
                this->*kRingRebarLengths[i] = kPresets[type][i];
    }
    return true;
}

std::string anchorSizeName(int32_t index)
{
    static constexpr const char* kNames[kAnchorSizeCount] = {
        "KK1.3*120 (1.3T)", "KK2.5*170 (2.5T)", "KK4*210 (4.0T)",   "KK5*240 (5.0T)",  "KK7.5*300 (7.5T)",
        "KK10*340 (10.0T)", "KK15*400 (15.0T)", "KK20*500 (20.0T)", "KK32*700 (32.0T)",
    };
    if (index < 0 || index >= kAnchorSizeCount)
        return {};
    return kNames[index];
}

float anchorRatedLoad(int32_t index)
{
    // Runs parallel to the names in anchorSizeName: index 2 is the 4.0 tonne entry in both, so a
    // new size has to go into both tables at the same place.
    static constexpr float kTonnes[kAnchorSizeCount] = {1.3f, 2.5f, 4.0f, 5.0f, 7.5f, 10.0f, 15.0f, 20.0f, 32.0f};
    if (index < 0 || index >= kAnchorSizeCount)
        return 0.0f;
    return kTonnes[index];
}

float RingRebarProperty::liftingCapacity() const
{
    if (type == 3)
        return anchorRatedLoad(anchorSize) * 1000.0f;
    // Radius in metres to diameter in millimetres. The default radius 0.007 gives d = 14 and 0.785
    // x 196 x 13, about 2000 kg.
    const double d = static_cast<double>(rebarRadius * 2000.0f);
    return static_cast<float>(0.785 * d * d * 13.0);
}

void RingRebarProperty::copyValuesFrom(const RingRebarProperty& other)
{
    if (&other == this)
        return;
    comment = other.comment;
    type = other.type;
    anchorSize = other.anchorSize;
    for (auto field : kRingRebarLengths)
        this->*field = other.*field;
}

std::shared_ptr<RingRebarProperty> getOrCreateRingRebarProperty(const std::string& name)
{
    return std::dynamic_pointer_cast<RingRebarProperty>(getPropertyLibrary(kPropertyRingRebar).getOrCreate(name));
}

std::shared_ptr<RingRebarProperty> getOrCreateRingRebarProperty(const std::string& name, int32_t typeWhenCreated)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyRingRebar);
    if (auto found = std::dynamic_pointer_cast<RingRebarProperty>(library.find(name)))
        return found;
    // The type goes in before the record is in the list: workers walking the library read the
    // type of every record, so a published record is not written.
    auto created = std::make_shared<RingRebarProperty>(name);
    created->type = typeWhenCreated;
    // Another thread may add the name between find and this call, so the caller gets the record
    // insertIfAbsent returns, not the local one, which is given up by the move.
    return std::dynamic_pointer_cast<RingRebarProperty>(library.insertIfAbsent(std::move(created)));
}

std::shared_ptr<RingRebarProperty> getRingRebarProperty(const std::string& name)
{
    return std::dynamic_pointer_cast<RingRebarProperty>(getPropertyLibrary(kPropertyRingRebar).find(name));
}

}  // namespace zel
