/*
 * Turns a record name into a typed shared record by picking the library of one kind and narrowing
 * what it returns. Plain lookups leave the library as it is, while the get-or-create forms and the
 * lifting default may append to it. The pointers handed out are the library's own records, not
 * copies. The scans run over a snapshot, so no library lock is held while records are tested.
 */
#include "catalogue/PropertyLookups.h"

#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "catalogue/WallBuildInProperty.h"
#include "catalogue/WaterStopProperty2.h"

namespace zel {

namespace {

template <class T>
std::shared_ptr<T> lookup(int kind, const std::string& name)
{
    // Empty has two causes here: no record bears the name, or the record is not a T. Each caller
    // must keep the kind and T paired.
    return std::dynamic_pointer_cast<T>(getPropertyLibrary(kind).find(name));
}

template <class T>
std::shared_ptr<T> getOrCreate(int kind, const std::string& name)
{
    // The record is in the library before the cast, so a mismatched T would return empty and still
    // leave a new record behind.
    return std::dynamic_pointer_cast<T>(getPropertyLibrary(kind).getOrCreate(name));
}

}  // namespace

std::shared_ptr<WallBuildInProperty> getWallBuildInProperty(const std::string& name)
{
    return lookup<WallBuildInProperty>(kPropertyWallBuildIn, name);
}

std::shared_ptr<CableBoxProperty2> getCableBoxProperty(const std::string& name)
{
    return lookup<CableBoxProperty2>(kPropertyCableBox, name);
}

std::shared_ptr<WaterStopProperty2> getWaterStopProperty(const std::string& name)
{
    return lookup<WaterStopProperty2>(kPropertyWaterStop, name);
}

std::shared_ptr<WalkingRebarProperty> getWalkingRebarProperty(const std::string& name)
{
    return lookup<WalkingRebarProperty>(kPropertyWalkingRebar, name);
}

std::shared_ptr<Column2D_Data> getColumn2DData(const std::string& name)
{
    return lookup<Column2D_Data>(kPropertyColumnSection, name);
}

std::shared_ptr<Beam2D_Data> getBeam2DData(const std::string& name)
{
    return lookup<Beam2D_Data>(kPropertyBeamSection, name);
}

std::shared_ptr<Beam2D_Data> getOrCreateBeam2DData(const std::string& name)
{
    return getOrCreate<Beam2D_Data>(kPropertyBeamSection, name);
}

std::shared_ptr<BeamBuildInProperty> getBeamBuildInProperty(const std::string& name)
{
    return lookup<BeamBuildInProperty>(kPropertyBeamBuildIn, name);
}

// Same record class as getWalkingRebarProperty but another library, so one name can stand for a
// different record in each.
std::shared_ptr<WalkingRebarProperty> getSteelPipeWalkingProperty(const std::string& name)
{
    return lookup<WalkingRebarProperty>(kPropertySteelPipeWalking, name);
}

// Once a purge or clear has dropped the placeholder, the next call appends it again with the
// kind's defaults.
std::shared_ptr<CableBoxProperty2> getMissedCableBoxProperty()
{
    return getOrCreate<CableBoxProperty2>(kPropertyCableBox, "Missed");
}

std::shared_ptr<WaterStopProperty2> getMissedWaterStopProperty()
{
    return getOrCreate<WaterStopProperty2>(kPropertyWaterStop, "Missed");
}

std::shared_ptr<RingRebarProperty> getDefaultRingRebarProperty(bool anchor)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyRingRebar);
    for (const auto& record : library.snapshot()) {
        const auto ring = std::dynamic_pointer_cast<RingRebarProperty>(record);
        if (!ring)
            continue;
        if (anchor ? ring->type == 3 : (ring->type == 1 || ring->type == 2))
            return ring;
    }
    // The appended counters accumulate: DEFAULT_DD, DEFAULT_DD1, DEFAULT_DD12 ...
    std::string name = anchor ? "DEFAULT_DD" : "DEFAULT_DH";
    for (int b = 1; library.indexOf(name) >= 0; ++b)
        name += std::to_string(b);
    // An empty library gives DEFAULT_DD_1. With DEFAULT_DD taken by a record of another type, the
    // loop stops at DEFAULT_DD1 and the result is DEFAULT_DD1_1.
    const std::string unique = library.makeUniqueName(name);
    // Naming and insertion are separate holds of the lock, so two threads can settle on the same
    // name; the later one then receives the record the earlier one inserted.
    const auto fresh = library.createRecord(unique);
    auto ring = std::dynamic_pointer_cast<RingRebarProperty>(fresh);
    if (anchor)
        ring->type = 3;
    else
        ring->setType(1);
    // Set up before it joins the library, so no reader ever sees it half made.
    return std::dynamic_pointer_cast<RingRebarProperty>(library.insertIfAbsent(fresh));
}

std::vector<std::shared_ptr<BeamBuildInProperty>> listBeamBuildInsOfType2()
{
    std::vector<std::shared_ptr<BeamBuildInProperty>> found;
    for (const auto& record : getPropertyLibrary(kPropertyBeamBuildIn).snapshot())
        if (auto beam = std::dynamic_pointer_cast<BeamBuildInProperty>(record); beam && beam->type == 2)
            found.push_back(beam);
    return found;
}

}  // namespace zel
