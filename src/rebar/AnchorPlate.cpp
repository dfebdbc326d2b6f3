/*
 * Turns the type of a bar-end part, its bar radius and its library name into dimensions, a tube
 * profile and two pipe bars. catalogueIndexFor finds a table row from the radius, and sleeveValues
 * turns a row or library name into the eleven numbers that the sleeve dimensions, pipePositions
 * and buildPipes read. Profiles of the built-in types lie in one shared store filled by
 * fillOutlines, while a library sleeve builds its own into the plate's shape member. Moving or
 * removing a plate marks its owner dirty. The row has to be set before updateLengths runs, which
 * is the order load follows.
 */
#include "rebar/AnchorPlate.h"

#include <cmath>

#include "catalogue/GroutSleeveCatalogue.h"
#include "catalogue/GroutSleeveProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/BaseObject.h"
#include "rebar/AnchorPlateOutlines.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Vector3;

// Column 0 must stay ascending because searchRow compares neighbouring rows. The row number also
// picks the entry of squarePlate in the outline store, so table and outlines share one order.
const float CouplerTable[kCouplerRows][4] = {
    {0.008f, 0.045f, 0.016f, 0.024f},  {0.009f, 0.05f, 0.018f, 0.027f},  {0.01f, 0.055f, 0.02f, 0.031f},
    {0.011f, 0.06f, 0.022f, 0.033f},   {0.0125f, 0.065f, 0.025f, 0.037f}, {0.014f, 0.07f, 0.028f, 0.041f},
    {0.016f, 0.075f, 0.032f, 0.047f},  {0.018f, 0.085f, 0.036f, 0.053f}, {0.02f, 0.09f, 0.04f, 0.058f},
};

namespace {

constexpr float kEps = 1.1920929e-7f;

// The order here fixes what each index means everywhere else in the file: s[0] is the total
// height, s[1] the top height, s[4] the top bar length, s[8] and s[9] the two grout radii.
// Reordering compiles without complaint but changes every dimension read by index.
SleeveValues sleeveValuesOf(const GroutSleeveProperty& p)
{
    return {p.heightTotal,     p.heightTop,       p.outSideRadius_top, p.outSideRadius_bottom,
            p.rebarLengthTop,  p.rebarLengthBottom, p.groutMargin_Top, p.groutMargin_Bottom,
            p.groutRadius_Top, p.groutRadius_Bottom, p.insideRadius};
}

const GroutSleeveCatalogue& catalogueOf(int32_t type)
{
    return type == 1 ? FullGroutSleeveCatalogue : HalfGroutSleeveCatalogue;
}

// Row search over an ascending key column: below the first -> 0, above the last -> last, a key
// within 1e-4 takes its row, a radius between two keys the larger.
template <typename Key>
int32_t searchRow(float r, int32_t rows, Key key)
{
    // The result always lies in 0 to rows - 1, which lets the static dimension functions index
    // CouplerTable unchecked. With the coupler keys, 0.013 falls between 0.0125 (row 4) and 0.014
    // (row 5) and gives 5, 0.01005 is within the tolerance of 0.01 and gives 2, and 0.03 gives the
    // last row, 8.
    if (r < key(0)) return 0;
    if (r > key(rows - 1)) return rows - 1;
    for (int32_t k = 0; k + 1 < rows; ++k) {
        if (std::fabs(r - key(k)) <= 1e-4f) return k;
        if (std::fabs(r - key(k + 1)) <= 1e-4f || (r > key(k) && r < key(k + 1))) return k + 1;
    }
    return rows - 1;
}

// Appends one line and keeps those already in m. The two-part sleeve depends on that, and it is
// why a reused entry has to be emptied first.
void addProfileLine(MultiLine& m, std::initializer_list<std::pair<float, float>> points)
{
    SingleLine line;
    // The fourth value of each vertex is the tube radius there, the first vertex's too.
    for (auto [x, radius] : points) line.vertices.emplace_back(Vector3(x, 0, 0), radius);
    m.lines.push_back(std::move(line));
}

// The squarePlate and fixed entries are appended to without being emptied, so the store must
// arrive with those two blank.
void fillOutlines(AnchorPlateOutlineStore& store)
{
    for (int k = 0; k <= 32; ++k) {
        // Covers bar diameters of 8 to 40 mm in steps of 1 mm. For k = 2 the diameter is 0.010, so
        // a is 0.008 and c is 0.011.
        const float d = float(8 + k) / 1000.0f;
        const float a = d / 2 + 0.003f, c = a + 0.003f;
        // Each diameter takes two neighbouring slots holding mirrored profiles: the even one
        // widens from a to c along X, the odd one narrows from c to a. getShapeRecord passes
        // forwardProfile along to choose the slot.
        store.barEnd[2 * k] = MultiLine();
        addProfileLine(store.barEnd[2 * k], {{0, a}, {0.01f, a}, {0.02f, c}, {0.025f, c}});
        store.barEnd[2 * k + 1] = MultiLine();
        addProfileLine(store.barEnd[2 * k + 1], {{0, c}, {0.005f, c}, {0.015f, a}, {0.025f, a}});
    }
    for (int k = 0; k < kGroutSleeveCatalogueSize; ++k) {
        store.firstCatalogue[k] = buildGroutSleeveShape(sleeveValuesOf(FullGroutSleeveCatalogue[k]));
        store.secondCatalogue[k] = buildGroutSleeveShape(sleeveValuesOf(HalfGroutSleeveCatalogue[k]));
    }
    for (int k = 0; k < kCouplerRows; ++k) {
        const float size = CouplerTable[k][1], outer = CouplerTable[k][3] / 2;
        addProfileLine(store.squarePlate[k], {{-size / 2, outer}, {size / 2, outer}});
    }
    // Screw anchor: 17 thread periods of 7.5 mm between a shank and a head, ending at 0.01.
    std::vector<std::pair<float, float>> pts{{0.0f, 0.0196875f}, {0.00625f, 0.0196875f}};
    float x = 0.00625f;
    for (int i = 0; i < 17; ++i) {
        // One period adds 0.0025 + 0.00125 + 0.0025 + 0.00125 = 0.0075: up to the crest radius,
        // along it, down to the root radius, along it. After 17 periods x is 0.00625 + 0.1275 =
        // 0.13375.
        x += 0.0025f; pts.push_back({x, 0.025f});
        x += 0.00125f; pts.push_back({x, 0.025f});
        x += 0.0025f; pts.push_back({x, 0.0196875f});
        x += 0.00125f; pts.push_back({x, 0.0196875f});
    }
    // This brings x to 0.1403125, where the head starts at its larger radius. As that is short of
    // 0.15, the next step adds the end vertex there.
    x += 0.0065625f;
    pts.push_back({x, 0.02625f});
    if (x < 0.15f) pts.push_back({0.15f, 0.02625f});
    SingleLine line;
    // The shift by 0.14 puts the plate's position at X = 0 and lets the part reach from -0.14 to
    // 0.01. pipePositions uses the same 0.14 as its inset, so the two must change together.
    for (auto [px, radius] : pts) line.vertices.emplace_back(Vector3(px - 0.14f, 0, 0), radius);
    store.fixed.lines.push_back(std::move(line));
}

const AnchorPlateOutlineStore& outlines()
{
    return anchorPlateOutlines(fillOutlines);
}

}  // namespace

MultiLine buildGroutSleeveShape(const SleeveValues& s)
{
    MultiLine m;
    // The sleeve starts s[4] before the plate's position. With s[0] = 0.30, s[1] = 0.10 and s[4] =
    // 0.14 it spans -0.14 to 0.16, and the radius changes at -0.04.
    const float x0 = -s[4];
    // Two separate lines meeting at the same X give a sharp step between the radii, where one line
    // through both would carry a single radius at that vertex. Equal radii or a zero top height
    // need just one line.
    if (std::fabs(s[2] - s[3]) > kEps && s[1] != 0) {
        addProfileLine(m, {{x0, s[2]}, {x0 + s[1], s[2]}});
        addProfileLine(m, {{x0 + s[1], s[3]}, {x0 + s[0], s[3]}});
    } else {
        addProfileLine(m, {{x0, s[3]}, {x0 + s[0], s[3]}});
    }
    return m;
}

// The row counts for types 1 and 2 and is ignored for type 5, which goes by name alone, so a row
// of -1 is fine there. On false, out is left untouched and must not be read.
bool AnchorPlate::sleeveValues(int32_t type, int32_t row, const std::string& libraryName, SleeveValues& out)
{
    if (type == 1 || type == 2) {
        if (row < 0 || row >= kGroutSleeveCatalogueSize) return false;
        out = sleeveValuesOf(catalogueOf(type)[row]);
        return true;
    }
    if (type == 5 && !libraryName.empty()) {
        if (auto p = getGroutSleeveProperty(libraryName)) {
            out = sleeveValuesOf(*p);
            return true;
        }
    }
    return false;
}

AnchorPlate::AnchorPlate() : ConflicData_Base(kPlateKind)
{
    outlines();
}

AnchorPlate::~AnchorPlate() = default;

std::shared_ptr<AnchorPlate> makeAnchorPlate()
{
    return std::make_shared<AnchorPlate>();
}

// Without an owner this does nothing. The pointer is not owned, so whoever sets it must clear it
// before the owner goes away.
void AnchorPlate::markOwnerDirty()
{
    if (owner) owner->markRenderDataDirty();
}

void AnchorPlate::setBar(const std::shared_ptr<RebarData>& bar)
{
    ownerLink = bar;
}

// The plate stays in its batch's list after this. The flag makes save and the batch's live list
// pass over it, and setting the same value again does not trigger a redraw.
void AnchorPlate::setRemoved(bool value)
{
    if (removed == value) return;
    removed = value;
    markOwnerDirty();
}

void AnchorPlate::setPosition(const Vector3& point)
{
    // The comparison is with the stored position, not the last point asked for, so tiny steps are
    // not lost for good: from x = 0, a call with 0.00006 is ignored, but a following one with
    // 0.00012 is taken.
    if (point.positionEquals(position, 1e-4f)) return;
    position = point;
    // pipePositions reads the position member, so this must follow the assignment above. The
    // pipes' lines are relative to their offsets and need no rebuild for a move.
    if (nearPipe || farPipe) {
        auto [nearAt, farAt] = pipePositions();
        if (nearPipe) nearPipe->setOffset(nearAt);
        if (farPipe) farPipe->setOffset(farAt);
    }
    markOwnerDirty();
}

// A result of -1 means the type has no row table, which holds for types 0, 4 and 5. The same value
// in catalogueIndex stands for a row not yet chosen.
int32_t AnchorPlate::catalogueIndexFor(float r, int32_t plateType)
{
    if (plateType == 1 || plateType == 2) {
        const auto& cat = catalogueOf(plateType);
        return searchRow(r, kGroutSleeveCatalogueSize, [&](int k) { return cat[k].insideRadius; });
    }
    if (plateType == 3) return searchRow(r, kCouplerRows, [](int k) { return CouplerTable[k][0]; });
    return -1;
}

int32_t AnchorPlate::rowOrSearch() const
{
    // A stored row wins over the radius. Code that changes barRadius or type directly has to
    // refresh catalogueIndex too, or the old row stays in force.
    return catalogueIndex != -1 ? catalogueIndex : catalogueIndexFor(barRadius, type);
}

void AnchorPlate::updateLengths()
{
    // Both lengths are cleared first so that a type or row without values does not keep those of
    // the previous one. For a sleeve the two add up to its total height s[0].
    frontLength = backLength = 0;
    if (type == 4) {
        frontLength = backLength = 0.14f;
        return;
    }
    if (catalogueIndex == -1) return;
    SleeveValues s;
    if ((type == 1 || type == 2 || type == 5) && sleeveValues(type, catalogueIndex, name, s)) {
        frontLength = s[1];
        backLength = s[0] - s[1];
    }
}

namespace {

// Value of one dimension column for a type and row; column is a sleeve index, the coupler value
// and the fixed type-0/4 values are given by the caller.
float sleeveOrZero(int32_t type, int32_t row, const std::string& name, int column)
{
    SleeveValues s;
    return AnchorPlate::sleeveValues(type, row, name, s) ? s[column] : 0.0f;
}

// The member getters need this check because catalogueIndex is a public field: a row of 10 is
// valid for a sleeve but lies past the nine coupler rows.
bool couplerRowValid(int32_t row) { return row >= 0 && row < kCouplerRows; }

}  // namespace

float AnchorPlate::sizeFor(float r, int32_t t, const std::string& n)
{
    const int32_t row = catalogueIndexFor(r, t);
    switch (t) {
    case 1: case 2: case 5: return sleeveOrZero(t, row, n, 0);
    case 3: return CouplerTable[row][1];
    case 4: return 0.15f;
    default: return 0;
    }
}

float AnchorPlate::dimension12For(float r, int32_t t, const std::string& n)
{
    const int32_t row = catalogueIndexFor(r, t);
    switch (t) {
    // Matches the wide end of the bar-end profile, which is the radius plus twice 0.003: for r =
    // 0.008 both give 0.014.
    case 0: return r + 0.006f;
    case 1: case 2: case 5: return sleeveOrZero(t, row, n, 3);
    case 3: return CouplerTable[row][3] / 2;
    case 4: return 0.025f;
    default: return 0;
    }
}

float AnchorPlate::dimension16For(float r, int32_t t, const std::string& n)
{
    const int32_t row = catalogueIndexFor(r, t);
    switch (t) {
    case 1: case 2: case 5: return sleeveOrZero(t, row, n, 4);
    // Half the coupler's size less 0.01: r = 0.014 takes row 5 with size 0.07, which gives 0.025.
    case 3: return CouplerTable[row][1] / 2 - 0.01f;
    case 4: return 0.14f;
    default: return 0;
    }
}

float AnchorPlate::dimension20For(float r, int32_t t, const std::string& n)
{
    const int32_t row = catalogueIndexFor(r, t);
    switch (t) {
    case 1: case 2: case 5: return sleeveOrZero(t, row, n, 5);
    case 3: return CouplerTable[row][1] / 2 - 0.01f;
    case 4: return 0.14f;
    default: return 0;
    }
}

float AnchorPlate::getSize() const
{
    const int32_t row = rowOrSearch();
    switch (type) {
    case 1: case 2: case 5: return sleeveOrZero(type, row, name, 0);
    case 3: return couplerRowValid(row) ? CouplerTable[row][1] : 0.0f;
    case 4: return 0.15f;
    default: return 0;
    }
}

float AnchorPlate::getLength() const { return type == 0 ? 0.025f : getSize(); }

float AnchorPlate::getOuterRadius() const { return dimension12For(barRadius, type, name); }

float AnchorPlate::getDimension16() const
{
    const int32_t row = rowOrSearch();
    switch (type) {
    case 1: case 2: case 5: return sleeveOrZero(type, row, name, 4);
    case 3: return couplerRowValid(row) ? CouplerTable[row][1] : 0.0f;
    case 4: return 0.14f;
    default: return 0;
    }
}

float AnchorPlate::getDimension20() const
{
    const int32_t row = rowOrSearch();
    switch (type) {
    case 1: case 2: case 5: return sleeveOrZero(type, row, name, 5);
    case 3: return couplerRowValid(row) ? CouplerTable[row][1] : 0.0f;
    case 4: return 0.14f;
    default: return 0;
    }
}

// The row-only forms give 0 for a sleeve or coupler whose row was never chosen.
float AnchorPlate::getSizeAtIndex() const
{
    switch (type) {
    case 0: return 0.025f;
    case 1: case 2: case 5: return sleeveOrZero(type, catalogueIndex, name, 0);
    case 3: return couplerRowValid(catalogueIndex) ? CouplerTable[catalogueIndex][1] : 0.0f;
    case 4: return 0.15f;
    default: return 0;
    }
}

float AnchorPlate::getFarPipeRadius() const
{
    if (type == 4) return 0.025f;
    return (type == 1 || type == 2 || type == 5) ? sleeveOrZero(type, catalogueIndex, name, 9) : 0.0f;
}

float AnchorPlate::getNearPipeRadius() const
{
    if (type == 4) return 0.025f;
    return (type == 1 || type == 2 || type == 5) ? sleeveOrZero(type, catalogueIndex, name, 8) : 0.0f;
}

// The pointer leads into the shared store or, for type 5, to the plate's own shape, so it must not
// outlive the plate, and a later call may rewrite what it shows.
const MultiLine* AnchorPlate::getShapeRecord()
{
    const AnchorPlateOutlineStore& store = outlines();
    switch (type) {
    case 0: return &store.barEnd[anchorPlateBarEndIndex(barRadius, forwardProfile)];
    case 1: return catalogueIndex >= 0 && catalogueIndex < 11 ? &store.firstCatalogue[catalogueIndex] : nullptr;
    case 2: return catalogueIndex >= 0 && catalogueIndex < 11 ? &store.secondCatalogue[catalogueIndex] : nullptr;
    case 3: return couplerRowValid(catalogueIndex) ? &store.squarePlate[catalogueIndex] : nullptr;
    case 4: return &store.fixed;
    case 5: {
        if (name.empty()) return nullptr;
        // The record is looked up on each call, so an edited library entry shows at the next
        // redraw. This also overwrites barRadius. If the name is not found, the last built shape
        // stays, and a plate that never had one borrows the first half-grouted row.
        if (auto p = getGroutSleeveProperty(name)) {
            shape = buildGroutSleeveShape(sleeveValuesOf(*p));
            barRadius = p->insideRadius;
        } else if (shape.lines.empty()) {
            shape = store.secondCatalogue[0];
            barRadius = HalfGroutSleeveCatalogue[0].insideRadius;
        }
        return &shape;
    }
    default: return nullptr;
    }
}

std::pair<Vector3, Vector3> AnchorPlate::pipePositions() const
{
    float inset = 0, p6 = 0, p7 = 0;
    SleeveValues s;
    if (type == 4) {
        inset = 0.14f, p6 = 0.028f, p7 = 0.047f;
    } else if ((type == 1 || type == 2 || type == 5) && sleeveValues(type, rowOrSearch(), name, s)) {
        inset = s[4], p6 = s[6], p7 = s[7];
    }
    const float length = getSize();
    // Both points are measured along the part's own axis, whose start lies inset before the
    // position. For the screw anchor the near pipe sits at 0.028 - 0.14 = -0.112 and the far one
    // at 0.15 - 0.047 - 0.14 = -0.037.
    return {position + orientation * Vector3(p6 - inset, 0, 0), position + orientation * Vector3(length - p7 - inset, 0, 0)};
}

void AnchorPlate::buildPipes(const std::vector<Vector3>& path)
{
    if (path.empty()) return;
    if (!farPipe) farPipe = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    if (!nearPipe) nearPipe = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    const VORN::Quaternion inverse = orientation.Inverse();
    MultiLine line;
    for (const Vector3& p : path) {
        Vector3 local = inverse * (p - position);
        // Dropping the axial part flattens the path into the plane across the device, so one line
        // serves both pipes and just their offsets tell them apart. With identity orientation and
        // the position at the origin, (0.05, 0.2, 0) becomes (0, 0.2, 0).
        local.x = 0;
        line.addPoint(orientation * local);
    }
    SleeveValues s;
    float farRadius = 0.0125f, nearRadius = 0.009f;
    if (type != 4) {
        const bool found = sleeveValues(type, rowOrSearch(), name, s);
        farRadius = found ? s[9] : 0;
        nearRadius = found ? s[8] : 0;
    }
    auto [nearAt, farAt] = pipePositions();
    farPipe->editShape() = line;
    nearPipe->editShape() = line;
    farPipe->assignOffset(farAt);
    nearPipe->assignOffset(nearAt);
    farPipe->assignRadius(farRadius);
    nearPipe->assignRadius(nearRadius);
    farPipe->markOwnerDirty();
    nearPipe->markOwnerDirty();
}

void AnchorPlate::setPortPath(const std::vector<Vector3>& path)
{
    if (path.size() == 1 && !path.front().positionEquals(position, 1e-6f)) {
        buildPipes({position, path.front()});
        return;
    }
    buildPipes(path);
}

void AnchorPlate::buildGroutPipes(const std::vector<Vector3>& route)
{
    if (route.empty()) return;
    std::vector<Vector3> path;
    path.reserve(route.size() + 1);
    path.push_back(position);
    // The route's height is replaced by the sleeve's own: with the sleeve at (1, 0.5, 3), a route
    // point (2, 9, 3) becomes (2, 0.5, 3). The position put in front makes the pipes start at the
    // sleeve.
    for (const Vector3& p : route) path.emplace_back(p.x, position.y, p.z);
    buildPipes(path);
}

void AnchorPlate::save(ArchiveWriter& writer) const
{
    // A removed plate writes nothing, not even a marker, so a caller that stores a count must
    // leave such plates out of it. The field order below has to match the newest branches of load;
    // row and lengths are not stored because load derives them.
    if (removed) return;
    LoadableIDObject::save(writer);
    writer.writeQuaternion(orientation);
    writer.writeFloat(position.x);
    writer.writeFloat(position.y);
    writer.writeFloat(position.z);
    writer.writeFloat(barRadius);
    writer.writeBool(forwardProfile);
    writer.writeInt(type);
    writer.writeBool(farPipe != nullptr);
    if (farPipe) farPipe->save(writer);
    writer.writeBool(nearPipe != nullptr);
    if (nearPipe) nearPipe->save(writer);
    writer.writeString(name);
}

namespace {

void readPipe(Loader& loader, int32_t version, std::shared_ptr<RebarData>& pipe)
{
    if (!pipe) pipe = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    pipe->load(loader, version);
}

}  // namespace

bool AnchorPlate::load(Loader& loader, int32_t v)
{
    if (v > 188) LoadableIDObject::load(loader, v);
    if (v > 165) loader.readQuaternion(orientation);
    if (v > 167) {
        loader.readFloatOrThrow(position.x).readFloatOrThrow(position.y).readFloatOrThrow(position.z);
        loader.readFloatOrThrow(barRadius);
        loader.readBoolOrThrow(forwardProfile);
        // These versions carry one more integer, which must be consumed to keep the following
        // reads aligned.
        if (v >= 168 && v <= 173) {
            int32_t ignored;
            loader.readIntOrThrow(ignored);
        }
        int32_t t = 0;
        if (!loader.readInt(t)) t = 0;
        // Below version 377 the stored number 4 means a library sleeve, which is type 5 here. The
        // change must come before the row search and the sleeve lookup, which both depend on the
        // type.
        if (v < 377 && t == 4) t = 5;
        type = t;
    }
    if (v > 345) {
        int32_t farFlag = 0;
        if (!loader.readInt(farFlag)) farFlag = 0;
        if (farFlag == 1) readPipe(loader, v, farPipe);
        int32_t nearFlag = farFlag;
        // If the second flag cannot be read, it takes the value of the first.
        if (!loader.readInt(nearFlag)) nearFlag = farFlag;
        if (nearFlag == 1) readPipe(loader, v, nearPipe);
        loader.readStringOrThrow(name);
    } else {
        if (v >= 253) {
            // Versions 253 to 345 hold both pipes without flags, the far one first, each behind
            // three floats that are read and dropped.
            for (int i = 0; i < 2; ++i) {
                float ignored;
                loader.readFloatOrThrow(ignored).readFloatOrThrow(ignored).readFloatOrThrow(ignored);
                readPipe(loader, v, i == 0 ? farPipe : nearPipe);
            }
        }
        if (v >= 296) loader.readStringOrThrow(name);
    }
    catalogueIndex = catalogueIndexFor(barRadius, type);
    updateLengths();
    if (v < 347) {
        SleeveValues s;
        // Older data holds the position s[4] higher in Y than the point the profile is measured
        // from. With s[4] = 0.14, a stored y of 3.0 becomes 2.86. Type, name and row must be final
        // by now.
        if ((type == 1 || type == 2 || type == 5) && sleeveValues(type, catalogueIndex, name, s)) position.y -= s[4];
    }
    return true;
}

}  // namespace zel
