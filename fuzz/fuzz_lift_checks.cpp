// The lifting checks' compute steps on arbitrary numbers (NaN, infinities, zero and huge sizes,
// empty and odd layouts), and the report texts of their records (formatted when read): no float
// that cannot be one is ever made an integer, nothing crashes. The replay build runs it with
// UBSan's float-cast-overflow.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lifting/LiftReportFields.h"
#include "lifting/liftverify_beam.h"
#include "lifting/liftverify_column.h"
#include "lifting/liftverify_plate.h"
#include "lifting/liftverify_substair.h"
#include "lifting/liftverify_wall.h"

namespace {

// Hands out the input as a run of numbers behind one moving position. It doesn't own the bytes,
// and once they run out it gives zeros, so an input of any length, even empty, still reaches all
// five checks.
class FuzzNumbers {
public:
    FuzzNumbers(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    float f()
    {
        // With fewer than four bytes left the result stays 0 and the position doesn't move, so a
        // later n() can still take the leftover bytes. The memcpy allows any alignment and any bit
        // pattern, which is how NaN and infinities get in.
        float v = 0;
        if (pos_ + sizeof v <= size_) {
            std::memcpy(&v, data_ + pos_, sizeof v);
            pos_ += sizeof v;
        }
        return v;
    }
    // Takes one byte and gives 0 to most, both included: byte 200 with most 12 gives 200 % 13 = 5.
    // most must not be -1, which would divide by zero.
    int n(int most)
    {
        const std::uint8_t b = pos_ < size_ ? data_[pos_++] : 0;
        return b % (most + 1);
    }
    // Braces evaluate left to right, so x, y and z come from the stream in that order.
    VORN::Vector3 v() { return {f(), f(), f()}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The values are dropped afterwards; the call matters because it makes the record format its
// texts.
template <class Record>
void formatReport(const Record& record)
{
    docx::ReportValueList values;
    zel::toReportValues(record, values);
}

}  // namespace

// One stream feeds the checks in turn, so adding or moving a read changes what every later field
// gets from a stored input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zel;
    FuzzNumbers r(data, size);
    LiftCheckSettings s;
    s.liftAngle = r.f();
    s.concreteDensity = r.f();
    s.liftFactorE = r.f();
    // Gives -1 to 11, so a negative and a zero count are both tried; the grades below use the same
    // shift.
    s.liftCount = r.n(12) - 1;

    BeamLiftInput beam{"b", r.f(), r.f(), r.f(), r.f(), r.n(12) - 1, r.n(1) == 1, r.n(4), "R", {}, r.f(), {}};
    // The count is drawn once, before the loop, and may be 0, which leaves the list empty.
    for (int k = r.n(6); k > 0; --k)
        beam.barX.push_back(r.f());
    for (int k = r.n(3); k > 0; --k)
        beam.capacities.push_back(r.f());
    {
        liftverify_beam record;
        record.compute(beam, s);
        formatReport(record);
    }

    ColumnLiftInput column;
    // The comma operator fixes the order of these reads; as arguments of one function call they
    // could run in any order.
    column.halfX = r.f(), column.halfY = r.f(), column.halfZ = r.f(), column.volume = r.f();
    column.concreteGrade = r.n(12) - 1;
    column.hasRingProperty = r.n(1) == 1;
    column.ringType = r.n(4);
    for (int k = r.n(4); k > 0; --k)
        column.ringRadii.push_back(r.f());
    for (int k = r.n(3); k > 0; --k)
        column.capacities.push_back(r.f());
    for (int k = r.n(5); k > 0; --k)
        column.pins.push_back({r.f(), r.f()});
    column.pinLowerEndDistance = r.f(), column.pinUpperEndDistance = r.f(), column.pinEdgeDistance = r.f();
    column.pinFaces = r.n(16) - 1;
    {
        liftverify_column record;
        record.compute(column, s);
        formatReport(record);
    }

    WallLiftInput wall;
    wall.length = r.f(), wall.height = r.f(), wall.thickness = r.f(), wall.volume = r.f(), wall.weightKg = r.f();
    wall.hasRingProperty = r.n(1) == 1;
    for (int k = r.n(4); k > 0; --k)
        wall.ringPoints.push_back(r.v());
    // Drawn whether or not ringPoints has entries, so a radius without rings and rings with radius
    // 0 both occur.
    wall.firstRingRadius = r.f();
    for (int k = r.n(3); k > 0; --k)
        wall.capacities.push_back(r.f());
    for (int k = r.n(6); k > 0; --k)
        wall.boltOffsets.push_back(r.v());
    wall.firstBoltRadius = r.f(), wall.boltStartDistance = r.f(), wall.boltSpacing = r.f();
    wall.boltEdgeDistanceA = r.f(), wall.boltEdgeDistanceB = r.f();
    // Both range from -1 to 3.
    wall.boltsAcross = r.n(4) - 1, wall.boltsUp = r.n(4) - 1;
    wall.liftPositionByRatio = r.n(1) == 1;
    wall.liftEdgeRatioA = r.f(), wall.liftEdgeRatioB = r.f();
    {
        liftverify_wall record;
        record.compute(wall, s);
        formatReport(record);
    }

    StairLiftInput stair;
    for (int k = r.n(9); k > 0; --k)
        stair.profile.push_back(r.v());
    stair.flightWidth = r.f(), stair.flightHeight = r.f(), stair.waistThickness = r.f(), stair.volume = r.f();
    stair.concreteGrade = r.n(12) - 1, stair.steelGrade = r.n(12) - 1;
    stair.pinEdgeDistance = r.f();
    for (int k = r.n(4); k > 0; --k)
        stair.pinRadii.push_back(r.f());
    for (int k = r.n(4); k > 0; --k)
        stair.liftPointXs.push_back(r.f());
    for (int k = r.n(3); k > 0; --k)
        stair.hookRadii.push_back(r.f());
    stair.hookFromLibrary = r.n(1) == 1;
    // Chosen independently of hookFromLibrary, so name and flag may disagree.
    stair.hookName = r.n(1) == 1 ? "DH_1" : "D";
    stair.hasHookProperty = r.n(1) == 1;
    stair.hookType = r.n(4), stair.hookRow = r.n(12) - 1, stair.hookRadius = r.f();
    {
        liftverify_substair record;
        record.compute(stair, s);
        formatReport(record);
    }

    PlateLiftInput plate;
    for (int k = r.n(6); k > 0; --k)
        plate.outline.push_back(r.v());
    plate.volume = r.f(), plate.weightKg = r.f(), plate.panelThickness = r.f(), plate.toppingThickness = r.f();
    plate.concreteGrade = r.n(12) - 1, plate.barGrade = r.n(12) - 1;
    plate.trussLiftBarRadius = r.f(), plate.trussLiftBarLength = r.f();
    // The flag doesn't depend on the offsets: bars may exist with no offsets, or have offsets
    // while marked absent.
    plate.barsX.exists = r.n(1) == 1;
    for (int k = r.n(3); k > 0; --k)
        plate.barsX.offsets.push_back(r.v());
    plate.barsX.firstRadius = r.f();
    plate.hasTrussGroup = r.n(1) == 1;
    for (int k = r.n(3); k > 0; --k) {
        PlateLiftInput::Truss t;
        t.reference = r.v();
        t.hasChords = r.n(1) == 1;
        t.topRadius = r.f(), t.webRadius = r.f(), t.bottomRadius = r.f();
        t.topFirst = r.v(), t.bottomFirst = r.v(), t.secondBottomFirst = r.v();
        t.bottomVertexY = {r.f()};
        t.width = r.f();
        plate.trusses.push_back(t);
    }
    // The list is picked by a byte read before the point's three floats, so up to seven points are
    // split freely between the two lists.
    for (int k = r.n(7); k > 0; --k)
        (r.n(1) == 1 ? plate.ringOffsets : plate.trussLiftPoints).push_back(r.v());
    plate.firstRingRadius = r.f(), plate.firstRingExtent = r.f();
    // Starts at 0 for each input, so nothing carries over between runs.
    int32_t key = 0;
    liftverify_plate plateRecord;
    plateRecord.compute(plate, s, &key);
    formatReport(plateRecord);
    // No result is compared; a failure shows only as a crash or a sanitizer stop.
    return 0;
}
