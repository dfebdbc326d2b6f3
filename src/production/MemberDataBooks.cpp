// Shared parts of the member data workbooks and the four member-kind writers (beams, columns,
// walls, stairs); the slab panel book is in SlabPanelDataBook.cpp.
#include "production/MemberDataBooks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <functional>
#include <set>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "beam/BeamWorkbookRows.h"
#include "column/Column2.h"
#include "drawing/column/ColumnBatchingLists.h"
#include "drawing/column/ColumnWorkbookRows.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "production/MemberStatisticsSheets.h"
#include "rebar/RebarData.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "drawing/stair/StairStatisticsTables.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"
#include "statistics/SlabWorkbookRows.h"
#include "statistics/StairWorkbookRows.h"
#include "statistics/WallWorkbookRows.h"
#include "varkon/VarkonWorkbook.h"
#include "wall/Wall_prefab3D.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

// The last elevation is that of the top storey's level, so storeyCount - 1 heights are added: top
// 3.0, 5 storeys of 2.9 gives 3.0 + 4 x 2.9 = 14.6 and the text "3.000-14.600". With one storey
// both ends are equal.
std::string elevationRangeText(const FloorLayer& floor)
{
    const float top = floor.topElevation();
    const float last = top + float(floor.storeyCount - 1) * floor.storeyHeight;
    return decimalText(double(top), 3) + "-" + decimalText(double(last), 3);
}

// Floors are collected by a linear search over the pointers found so far, so several components of
// one floor give one entry. Null members and members without a floor add nothing; if no floor is
// found, both texts stay empty.
void writeGroupFloorTexts(const MemberGroup& group, std::string& floorText, std::string& elevationText)
{
    floorText.clear();
    elevationText.clear();
    std::vector<FloorLayer*> floors;
    for (BaseObject* member : group) {
        BaseObject* f = member ? member->findFloorLayer() : nullptr;
        // findFloorLayer hands back a BaseObject, so the type flag is checked before the cast;
        // another kind of object counts as no floor.
        auto* floor = f && f->getTypeFlag() == FloorLayer::kTypeFlag ? static_cast<FloorLayer*>(f) : nullptr;
        if (floor && std::find(floors.begin(), floors.end(), floor) == floors.end())
            floors.push_back(floor);
    }
    // The building's order: by floor id.
    std::stable_sort(floors.begin(), floors.end(),
                     [](const FloorLayer* a, const FloorLayer* b) { return a->floorId < b->floorId; });
    // Both texts are built in the same pass, so entry i of the floor text and entry i of the
    // elevation text belong to the same floor. The separator goes before an entry, which keeps the
    // texts free of a trailing ";".
    for (size_t i = 0; i < floors.size(); ++i) {
        if (i > 0) {
            floorText += ";";
            elevationText += ";\n";
        }
        floorText += floors[i]->floorRangeText() + "F";
        elevationText += elevationRangeText(*floors[i]);
    }
}

// The set drops repeated names while the vector keeps the order met; the stable sort then leaves
// components with equal numbers in group order. Names are joined after sorting, so a group with
// numbers 7, 3, 3 lists the two 3s first, as they were met.
std::string groupNamesText(const MemberGroup& group)
{
    std::vector<std::pair<int64_t, std::string>> named;
    std::set<std::string> seen;
    for (BaseObject* member : group) {
        if (!member)
            continue;
        std::string name = makeQualifiedName(*member, false);
        if (seen.insert(name).second)
            named.push_back({objectNumber(*member), std::move(name)});
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (size_t i = 0; i < named.size(); ++i) {
        if (i > 0)
            out += "\n";
        out += named[i].second;
    }
    return out;
}

// Names are built with the same arguments as in groupNamesText, so this count equals the number of
// names listed there. It can be lower than group.size() when components share a name, and is 0
// when the group holds no component.
int32_t groupComponentCount(const MemberGroup& group)
{
    std::set<std::string> names;
    for (BaseObject* member : group)
        if (member)
            names.insert(makeQualifiedName(*member, false));
    return int32_t(names.size());
}

// The file part of the prefix is replaced and its folder kept: "D:\out\P-w_" with building "A" and
// ending "-x.xlsx" gives "D:\out\A-x.xlsx". The empty result for a prefix without a separator is
// what makes saveDataBook report failure.
std::string memberDataBookName(const std::string& prefix, const std::string& building, const std::string& ending,
                               bool xls)
{
    const size_t cut = prefix.find_last_of("\\/");
    if (cut == std::string::npos)
        return {};
    std::string name = prefix.substr(0, cut + 1) + building + ending;
    // Dropping the last letter turns ".xlsx" into ".xls". The size test comes first because size()
    // - 5 would wrap around for a shorter name and compare would throw.
    if (xls && name.size() >= 5 && name.compare(name.size() - 5, 5, ".xlsx") == 0)
        name.pop_back();
    return name;
}

namespace {

// Turns groups of record indices into groups of objects. An index without an object is dropped,
// and so is a group left with no object, so callers may take front() of a returned group without a
// test.
std::vector<MemberGroup> groupsOfNumbering(ComponentNumbering& numbering, int tolerance)
{
    // Every identity list compared, also reversed; the name mode (a bit of the same word) stays
    // off, since it would group by names instead.
    const ComponentGroups groups =
        groupIdenticalComponents(numbering, kNumberAllLists | kNumberReversedMatches, ~uint64_t{0}, tolerance);
    std::vector<MemberGroup> out;
    for (const auto& g : groups) {
        MemberGroup members;
        for (uint32_t index : g)
            if (BaseObject* object = numberingRecordObject(numbering, index))
                members.push_back(object);
        if (!members.empty())
            out.push_back(std::move(members));
    }
    return out;
}

// Live prefabricated members of the floor in stored order (flights: every flight of every live
// stair).
std::vector<BaseObject*> storedMembers(const FloorLayer& floor, uint32_t typeFlag)
{
    std::vector<BaseObject*> out;
    // Shared filter of the cases below: null pointers and removed objects are left out, the rest
    // keep the order in which they are passed.
    auto keep = [&](BaseObject* m) {
        if (m && !m->isRemoved())
            out.push_back(m);
    };
    switch (typeFlag) {
    // Beams and columns take part only when layerColours is set; the wall case needs no such test,
    // as the class asked for is the prefabricated wall itself.
    case 0x200:
        for (Beam2* b : floor.childrenOfType<Beam2>())
            if (b->layerColours)
                keep(b);
        break;
    case 0x2000:
        for (Column2* c : floor.childrenOfType<Column2>())
            if (c->layerColours)
                keep(c);
        break;
    case 0x8000:
        for (Wall_prefab3D* w : floor.childrenOfType<Wall_prefab3D>())
            keep(w);
        break;
    case 0x400:
        for (Stair* s : floor.childrenOfType<Stair>())
            for (subStairStair* f : s->collectFlights(false))
                keep(f);
        break;
    // Any flag not listed above lands here, so a new member kind needs its own case or it would
    // yield slab panels.
    default:
        // Panels of the prefabricated slab regions (those split into panels).
        for (Plate* region : floor.childrenOfType<Plate>())
            if (region->splitIntoPanels)
                for (subPlate* panel : region->childrenOfType<subPlate>())
                    keep(panel);
        break;
    }
    return out;
}

}  // namespace

// List i of the result belongs to parm.floors[i], and the size is fixed at the start, so callers
// can index it with the floor's position. Null and removed floors keep an empty list in the floor
// by floor modes.
std::vector<std::vector<MemberGroup>> memberGroupsByFloor(const ExportDxfParm& parm, uint32_t typeFlag,
                                                          const ComponentNumbering* given)
{
    std::vector<std::vector<MemberGroup>> out(parm.floors.size());
    const bool slab = typeFlag == 0x100000;
    // Builds a fresh numbering per call, since grouping and the floor filter below change the
    // records; the caller's numbering stays as it was.
    auto collected = [&](const std::vector<int32_t>& ids) {
        ComponentNumbering numbering;
        // A given numbering is copied and ids is then ignored. Otherwise an empty id list means
        // all floors, except for slab panels, where it is passed on as it is so that having no
        // chosen floor does not widen into the whole building.
        if (given)
            numbering = *given;
        else if (slab || !ids.empty())
            numbering.collectComponents(ids, typeFlag, false);
        else
            numbering.collectAllFloors(typeFlag, false);
        // Grouping marks start cleared for each pass, also in a copy of a numbering that has been
        // grouped before.
        for (ComponentRecord& r : numbering.records)
            r.grouped = false;
        return numbering;
    };
    // Whole-building mode puts its groups into out[0], so an empty floor list has to return before
    // that element is touched.
    if (parm.classifyByFloor == 0) {
        if (out.empty())
            return out;
        // Filled for slab panels alone. For the other kinds it stays empty, which sends
        // collected() to all floors, so a group may also hold components of floors that were not
        // chosen.
        std::vector<int32_t> ids;
        if (slab)
            for (FloorLayer* f : parm.floors)
                if (f)
                    ids.push_back(f->floorId);
        ComponentNumbering numbering = collected(ids);
        out[0] = groupsOfNumbering(numbering, parm.identityTolerance);
        sortMemberGroups(out[0]);
        return out;
    }
    for (size_t i = 0; i < parm.floors.size(); ++i) {
        FloorLayer* floor = parm.floors[i];
        // The list at i stays empty instead of being removed, which keeps later floors at their
        // own index.
        if (!floor || floor->isRemoved())
            continue;
        // Identity grouping needs mergeByIdentity set and mergeByFirstType clear; any other
        // combination falls to one component a group. writeMemberBlock derives its single mode
        // from the same condition, so the two must change together.
        if (parm.mergeByIdentity && !parm.mergeByFirstType) {
            // Only the floor's own records take part: a floor id beyond 63 would share its mask
            // bit with another floor, so the records are chosen by their floor id instead.
            ComponentNumbering numbering = collected({floor->floorId});
            // With a given numbering this filter is also what narrows the records to one floor,
            // because the id list passed to collected() has no effect there.
            numbering.records.erase(std::remove_if(numbering.records.begin(), numbering.records.end(),
                                                   [&](const ComponentRecord& r) { return r.floorId != floor->floorId; }),
                                    numbering.records.end());
            std::vector<MemberGroup> groups = groupsOfNumbering(numbering, parm.identityTolerance);
            sortMemberGroups(groups);
            out[i] = std::move(groups);
        } else {
            // This mode reads the members from the floor itself and uses no numbering, not even a
            // given one. Each member becomes a group of one.
            for (BaseObject* m : storedMembers(*floor, typeFlag))
                out[i].push_back({m});
            if (!slab)
                sortMemberGroups(out[i]);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Beams, columns, walls and stairs

namespace {

// Entry i heads column 10 + i, so these 18 texts cover columns 10 to 27 and their order must match
// the cells written by writeMemberBlock. That function leaves columns 20, 23, 26 and 27 blank in
// its data row.
const char* const kMemberHeaders[] = {"构件编号",         "楼栋",     "楼层",       "构件类型", "标高段",
                                      "尺寸-长",          "尺寸-宽",  "尺寸-高",    "砼标号",   "方量(m³)/块",
                                      "方量-扣洞(m³)/块", "重量(t)/块", "总方量(m³)", "总方量-扣洞(m³)",
                                      "总重量(t)",        "模具编号", "模台编号",   "备注1"};
// Columns 0 to 9 of the bar table, in the order in which writeMemberBarRow fills them.
const char* const kMemberBarHeaders[] = {"钢筋类型", "级别", "直径/规格", "钢筋图形", "计算公式(mm)",
                                   "根数",     "总根数", "单长(m)", "总长(m)",  "总重(kg)"};

// One bar row of a member block.
struct MemberBarRow {
    std::string name;
    int32_t grade = 2;
    // In metres as well: the diameter cell shows twice this value in millimetres, so 0.004 appears
    // as 8.
    float radius = 0;
    float length = 0;  // metres
    // Bars in one component; the multiplication by the number of components happens when the row
    // is written.
    int32_t count = 0;
    // -1 stands for no sketch and leaves the picture cell empty.
    int32_t sketchId = -1;
    bool truss = false;  // truss rows keep 10 points less height beside their sketch
    std::string gradeText;  // set for truss rows
};

// What a member block shows of its first component.
struct MemberBlockData {
    std::string qualifiedName;
    // Whole millimetres, written to the size columns without conversion, while volume and weight
    // below are for one component.
    int64_t lengthMm = 0, widthMm = 0, heightMm = 0;
    float volume = 0, weight = 0;  // m3, kg
    int32_t concreteGrade = -1;
    std::vector<MemberBarRow> bars;
    // Kept apart from bars because the two lists are summed into separate weights in the block's
    // first row.
    std::vector<MemberBarRow> trussRows;
    // Writes the embedded-part rows from row on in the writers' layout; advances row.
    std::function<void(xl::Sheet&, int&, xl::Format*)> embedded;
};

// What differs between the four books, so that one writer serves them all: typeFlag selects the
// members and their block builder, kindText and revText fill the type column for real components
// and reverse models, and ending completes the file name.
struct MemberKindSpec {
    uint32_t typeFlag;
    const char* kindText;
    const char* revText;
    const char* ending;
    bool trussTotal;
    // Last column of the merged title cell. It has to stay below 4, because column 4 holds the
    // component count.
    int titleMergeLast;
};

// A record without a bar still gives a row, with radius and length 0 and no sketch. Callers that
// want no such rows test r.bar first.
MemberBarRow barRowOf(const RebarGroupRecord& r, const std::string& name)
{
    MemberBarRow row;
    row.name = name;
    row.grade = r.gradeIndex;
    row.count = r.count;
    if (r.bar) {
        row.radius = r.bar->radius;
        // Length and sketch come from one line of the bar's shape. An index outside the lines
        // leaves length 0 and sketchId -1, while the radius is still taken.
        if (r.lineIndex >= 0 && size_t(r.lineIndex) < r.bar->shape.lines.size()) {
            SingleLine line = r.bar->shape.lines[size_t(r.lineIndex)];
            row.length = line.getLength();
            row.sketchId = line.sketchId;
        }
    }
    return row;
}

MemberBlockData beamBlock(Beam2& beam)
{
    // Shared ownership, because the embedded callback runs after this function has returned and
    // must find the snapshot alive; std::function also needs a capture that can be copied.
    auto snapshot = std::make_shared<BeamSheetSnapshot>(buildBeamSheetSnapshot(beam));
    MemberBlockData d;
    d.qualifiedName = snapshot->qualifiedName;
    d.lengthMm = snapshot->lengthMm;
    d.widthMm = snapshot->widthMm;
    d.heightMm = snapshot->heightMm;
    d.volume = beam.getVolume();
    d.weight = beam.getWeight();
    d.concreteGrade = snapshot->concreteGrade;
    // The lifting-ring rows and rows without a bar are left out by the workbook row list.
    for (const BeamRebarTableRow* r : beamWorkbookBarRows(*snapshot)) {
        MemberBarRow row;
        // The schedule name wins; the category name fills in where it is empty.
        row.name = r->scheduleName.empty() ? r->categoryName : r->scheduleName;
        row.grade = r->grade;
        row.radius = r->radius;
        row.length = r->lineLength;
        row.count = r->count;
        row.sketchId = r->sketchId;
        d.bars.push_back(row);
    }
    d.embedded = [snapshot](xl::Sheet& sheet, int& row, xl::Format* f) {
        int serial = 0;
        writeBeamEmbeddedPartRows(*snapshot, sheet, row, serial, f, f);
    };
    return d;
}

// Reads rebarGroupRecords as they stand, so the statistics have to be collected beforehand;
// blockOf does so just before calling.
MemberBlockData columnBlock(Column2& column)
{
    MemberBlockData d;
    d.qualifiedName = makeQualifiedName(column, false);
    const BeamSheetSnapshot figures = makeColumnListSnapshot(column, false);
    d.lengthMm = figures.lengthMm;
    d.widthMm = figures.widthMm;
    d.heightMm = figures.heightMm;
    d.volume = column.getVolume();
    d.weight = column.getWeight();
    d.concreteGrade = figures.concreteGrade;
    for (const RebarGroupRecord& r : column.rebarGroupRecords)
        if (r.bar && r.barClassCode != 56)  // the air vent is no bar row
            d.bars.push_back(barRowOf(r, r.displayName));
    // Holds the column by reference, not a copy, so the block must not outlive the column.
    // writeMemberBlock uses it up before returning.
    d.embedded = [&column](xl::Sheet& sheet, int& row, xl::Format* f) {
        int serial = 0;
        writeColumnEmbeddedParts(column, sheet, row, serial, f, f);
    };
    return d;
}

MemberBlockData wallBlock(Wall_prefab3D& wall)
{
    // Has to come first, since the rows input is made from wall.statistics.barRows.
    wall.collectRebarStatistics(false);
    auto input = std::make_shared<WallRowsInput>(makeWallRowsInput(wall, wall.statistics.barRows));
    input->embeddedParts = collectWallEmbeddedPartEntries(wall);
    MemberBlockData d;
    d.qualifiedName = input->qualifiedName;
    d.lengthMm = input->lengthMm;
    d.widthMm = input->widthMm;
    d.heightMm = input->heightMm;
    d.volume = input->volume;
    d.weight = input->weight;
    d.concreteGrade = input->concreteGrade;
    // Rows need both a bar and a legend code to be listed.
    for (const RebarGroupRecord& r : input->records)
        if (r.bar && !r.legendCode.empty())
            d.bars.push_back(barRowOf(r, r.scheduleName));
    // Truss rows carry their grade as text and set truss, which makes writeMemberBarRow print
    // gradeText instead of looking up the grade index.
    for (const WallTrussRow& t : wallTrussRows(input->trussBars)) {
        MemberBarRow row;
        row.name = t.name;
        row.gradeText = t.grade;
        row.radius = t.radius;
        row.length = t.length;
        row.count = t.count;
        row.sketchId = t.sketchId;
        row.truss = true;
        d.trussRows.push_back(row);
    }
    d.embedded = [input](xl::Sheet& sheet, int& row, xl::Format* f) {
        int serial = 0;
        writeWallEmbeddedPartRows(*input, sheet, row, serial, f, f);
    };
    return d;
}

}  // namespace

// With width 2.6, shaftWidth 0.1, stairGapZ 0.02, shaftOffset 0.05 and one piece, an even flight
// gets 1.25 - 0.02 + 0.05 = 1.28 and an odd one 1.18. Cut into two pieces with a cutFlightSpan of
// 0.02, the even flight's pieces are (1.28 - 0.02) / 2 = 0.63 wide.
float stairFlightWidth(const subStairStair& flight)
{
    const stairSetting* s = flight.getStairSetting();
    if (!s)
        return 0.0f;
    // At least one piece, so that a count of 0 neither divides by zero nor adds a gap.
    const int32_t pieces = std::max(s->cutFlightNum, int32_t(1));
    // The width the flight is built with: the well offset widens the flights on one side of the
    // well (even indexes) and narrows those on the other.
    const float side = flight.flightIndex % 2 != 0 ? -1.0f : 1.0f;
    return ((s->width - s->shaftWidth) * 0.5f - s->stairGapZ + side * s->shaftOffset -
            float(pieces - 1) * s->cutFlightSpan) /
           float(pieces);
}

// With three entries in the step list, flight 0 reads entry 2 and flight 2 reads entry 0. An entry
// of 8 steps of 0.165 and 1 step of 0.15 gives 1.32 + 0.15 = 1.47.
float stairFlightHeight(const subStairStair& flight)
{
    const stairSetting* s = flight.getStairSetting();
    const int32_t k = flight.flightIndex;
    // The index is checked against the list before the subtraction below, which is unsigned and
    // would wrap for k beyond the last entry.
    if (!s || k < 0 || size_t(k) >= s->steps.size())
        return 0.0f;
    // The step list holds the top flight first: flight k is entry (entries - 1 - k).
    float height = 0;
    for (const StepComp& step : s->steps[s->steps.size() - 1 - size_t(k)])
        height += float(step.count) * step.height;
    return height;
}

// Works in two passes: the first counts the pieces by key, the second writes the rows of each
// group. Three identical pieces give the counts 3, 6 and 6 for upper chord, web bar and lower
// chord.
std::vector<WallTrussRow> wallTrussRows(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars)
{
    std::vector<WallTrussRow> out;
    // Identical truss pieces (same type designation and piece length), in the order first met: one
    // row each for the upper chord, the web bar and the lower chord of the group's first piece.
    struct TrussGroup {
        // Borrowed from trussBars, whose shared pointers keep the object alive for the whole call.
        walkingReinforcement* truss = nullptr;
        int32_t line = 0;
        int32_t pieces = 0;
    };
    // Maps a key to its position in trussGroups. The map alone would order groups by name and
    // length; the vector keeps the order first met.
    std::map<std::pair<std::string, int64_t>, size_t> index;
    std::vector<TrussGroup> trussGroups;
    for (const auto& t : trussBars) {
        if (!t)
            continue;
        // Refreshes the truss before its chord lines are read.
        t->updateGeometry();
        const RebarData* chord = t->getChordShape()[0].get();
        // Each line of the upper chord counts as one piece, so one truss object can add to several
        // groups. Without an upper chord the truss adds nothing.
        for (size_t i = 0; chord && i < chord->shape.lines.size(); ++i) {
            SingleLine line = chord->shape.lines[i];
            // The length enters the key in whole millimetres, so tiny float differences do not by
            // themselves make separate groups.
            const auto key = std::make_pair(t->getSpecificationName(), metresToMm(line.getLength()));
            // The position offered is the current size of trussGroups, which is right because a
            // new group is appended directly afterwards.
            auto [it, added] = index.try_emplace(key, trussGroups.size());
            if (added)
                trussGroups.push_back({t.get(), int32_t(i), 0});
            ++trussGroups[it->second].pieces;
        }
    }
    for (const TrussGroup& g : trussGroups) {
        const auto& parts = g.truss->getChordShape();
        for (int k = 0; k < 3; ++k) {
            RebarData* part = parts[size_t(k)].get();
            // A part that is missing or removed, or has no usable line at the first piece's index,
            // is passed over, so a group can give fewer than three rows.
            if (!part || part->removed || size_t(g.line) >= part->shape.lines.size() ||
                part->shape.lines[size_t(g.line)].vertices.empty())
                continue;
            SingleLine line = part->shape.lines[size_t(g.line)];
            WallTrussRow row;
            row.name = k == 0 ? "上弦" : (k == 1 ? "腹筋" : "下弦");
            // The grade text follows from the part's place in the truss and is not read from the
            // bar.
            row.grade = k == 1 ? "HPB300" : "HRB400";
            row.radius = part->radius;
            row.length = float(metresToMm(line.getLength())) / 1000.0f;
            row.count = k == 0 ? g.pieces : 2 * g.pieces;
            row.sketchId = line.sketchId;
            out.push_back(row);
        }
    }
    return out;
}

namespace {

// The length is computed separately from the rows input, and a negative one is shown as 0. Width
// and height come from the stair setting through the two functions above.
MemberBlockData stairBlock(subStairStair& flight)
{
    // Each block refreshes its flight's schedule, also for flights of floors not chosen.
    flight.prepareDrawingData();
    auto input = std::make_shared<StairRowsInput>(stairRowsInput(flight));
    MemberBlockData d;
    d.qualifiedName = input->qualifiedName;
    const int64_t length = stairFlightLengthMm(flight);
    d.lengthMm = length < 0 ? 0 : length;
    d.widthMm = metresToMm(stairFlightWidth(flight));
    d.heightMm = metresToMm(stairFlightHeight(flight));
    d.volume = input->volume;
    d.weight = input->weight;
    d.concreteGrade = input->concreteGrade;
    // Here the display name comes first and the schedule name fills in, unlike in beamBlock, where
    // the schedule name leads.
    for (const RebarGroupRecord& r : input->schedule)
        if (r.bar && !r.legendCode.empty())
            d.bars.push_back(barRowOf(r, r.displayName.empty() ? r.scheduleName : r.displayName));
    d.embedded = [input](xl::Sheet& sheet, int& row, xl::Format* f) {
        int serial = 0;
        writeStairEmbeddedPartRows(*input, sheet, row, serial, f);
    };
    return d;
}

// The casts are unchecked, so typeFlag must be the kind the group was built with. Any flag not
// listed is treated as a stair flight; a slab panel must not be passed.
MemberBlockData blockOf(BaseObject& member, uint32_t typeFlag)
{
    switch (typeFlag) {
    case 0x200: return beamBlock(static_cast<Beam2&>(member));
    case 0x2000: {
        auto& column = static_cast<Column2&>(member);
        // Refreshed here so that whole-building groups of floors not chosen are current too.
        column.collectRebarStatistics();
        return columnBlock(column);
    }
    case 0x8000: return wallBlock(static_cast<Wall_prefab3D&>(member));
    default: return stairBlock(static_cast<subStairStair&>(member));
    }
}


// The sketch of the key in column 3 through the book's sketch pictures; without a sketch the cell
// stays empty and the row keeps its height.
void placeMemberSketch(xl::Book& book, xl::Sheet& sheet, int row, int32_t key, double margin, const DataBookContext& context,
                 SlabSketchPictures& pictures, xl::Format* cell)
{
    if (key != -1)
        placeSlabSketch(book, sheet, row, 3, key, margin, context.sketches, pictures, cell);
}

// With count 4, length 3.0 and n = 5, one component has 4 x 3.0 = 12 m of this bar. The row then
// shows 20 bars and 60 m in total and five times the weight of those 12 m, while total grows by
// the weight for one component.
void writeMemberBarRow(const MemberBarRow& r, int32_t n, int& R, xl::Sheet& sheet, xl::Book& book,
                 const DataBookContext& context, SlabSketchPictures& pictures, xl::Format* cell, float& total,
                 double margin)
{
    sheet.writeStr(R, 0, r.name, cell);
    sheet.writeStr(R, 1, r.truss ? r.gradeText : steelGradeNameOf(r.grade), cell);
    sheet.writeNum(R, 2, double(metresToMm(r.radius * 2.0f)), cell);
    placeMemberSketch(book, sheet, R, r.sketchId, margin, context, pictures, cell);
    // Length and weight of the row's bars in one component; the member's bar weight sums these.
    const float all = float(r.count) * r.length;
    const float weight = RebarData::computeSteelWeight(r.radius, all);
    sheet.writeNum(R, 4, double(metresToMm(r.length)), cell);
    sheet.writeNum(R, 5, r.count, cell);
    // The three totals are those of the group's n components, as the count beside them.
    sheet.writeNum(R, 6, double(n) * double(r.count), cell);
    writeR3Cell(sheet, R, 7, r.length, cell);
    writeR3Cell(sheet, R, 8, float(n) * all, cell);
    writeR3Cell(sheet, R, 9, float(n) * weight, cell);
    total += weight;
    ++R;
}

// Writes row R0 with title and data, then the bar headings, the bar rows, the truss rows and the
// embedded-part table. Sizes, bars and parts are those of the group's first component; the rest of
// the group enters through names, floors and the count n.
void writeMemberBlock(const MemberKindSpec& spec, const MemberGroup& group, const FloorLayer& floor, int& R,
                      xl::Sheet& sheet, xl::Book& book, const DataBookFormats& formats, const DataBookContext& context,
                      SlabSketchPictures& pictures)
{
    const ExportDxfParm& parm = *context.parm;
    xl::Format* cell = formats.cell;
    // Relies on groups holding at least one component and no null, as memberGroupsByFloor delivers
    // them.
    BaseObject& c = *group.front();
    const bool single = parm.classifyByFloor != 0 && !(parm.mergeByIdentity && !parm.mergeByFirstType);
    std::string F, E;
    writeGroupFloorTexts(group, F, E);
    if (single) {
        // With one component a group, the floor being written supplies the texts in place of those
        // found by looking up the component's own floor.
        F = floor.floorRangeText() + "F";
        E = elevationRangeText(floor);
    }
    const std::string names = groupNamesText(group);
    // Distinct names, not group.size(); every total of the block is multiplied by this number.
    const int32_t n = groupComponentCount(group);
    const MemberBlockData d = blockOf(c, spec.typeFlag);

    const int R0 = R;
    sheet.setMerge(R0, R0, 0, spec.titleMergeLast);
    sheet.writeStr(R0, 0, context.building + "|" + F + "|" + names, cell);
    sheet.writeStr(R0, 4, "构件数量:" + std::to_string(n), cell);
    sheet.setMerge(R0, R0, 5, 6);
    sheet.setMerge(R0, R0, 7, 9);
    // One tall row grows with the group, within what a sheet row can hold.
    sheet.setRow(R0, std::min(15.0 * double(group.size()), kMaxDataRowHeight));
    sheet.setCol(12, 12, 20.0);
    sheet.writeStr(R0, 10, single ? d.qualifiedName : names, cell);
    sheet.writeStr(R0, 11, context.building, cell);
    sheet.writeStr(R0, 12, F, cell);
    sheet.writeStr(R0, 13, spec.kindText, cell);
    sheet.writeStr(R0, 14, E, cell);
    sheet.writeNum(R0, 15, double(d.lengthMm), cell);
    sheet.writeNum(R0, 16, double(d.widthMm), cell);
    sheet.writeNum(R0, 17, double(d.heightMm), cell);
    sheet.writeStr(R0, 18, concreteGradeName(d.concreteGrade), cell);
    // Weight comes in kilograms and the column is headed in tonnes, so 2500 becomes 2.5.
    const float tonnes = d.weight * 0.001f;
    writeR3Cell(sheet, R0, 19, d.volume, cell);
    writeR3Cell(sheet, R0, 21, tonnes, cell);
    writeR3Cell(sheet, R0, 22, float(n) * d.volume, cell);
    writeR3Cell(sheet, R0, 24, float(n) * tonnes, cell);
    sheet.writeStr(R0, 25, c.mouldName, cell);
    R = R0 + 1;

    for (int col = 0; col < 10; ++col)
        sheet.writeStr(R, col, kMemberBarHeaders[col], formats.tableHeader);
    ++R;
    float bars = 0, trusses = 0;
    // Wall and stair bar rows keep the sketch's full height; beam and column rows 10 points less.
    const double margin = spec.typeFlag == 0x8000 || spec.typeFlag == 0x400 ? 0.0 : 10.0;
    for (const MemberBarRow& r : d.bars)
        writeMemberBarRow(r, n, R, sheet, book, context, pictures, cell, bars, margin);
    for (const MemberBarRow& r : d.trussRows)
        writeMemberBarRow(r, n, R, sheet, book, context, pictures, cell, trusses, 10.0);
    // The sums exist only after the rows have been written, so these two cells of row R0 are
    // filled late, into the merged ranges 5-6 and 7-9 set up above.
    sheet.writeStr(R0, 5, "单构件钢筋总重：" + r3Text(bars) + "kg", cell);
    if (spec.trussTotal)
        sheet.writeStr(R0, 7, "单构件桁架筋总重：" + r3Text(trusses) + "kg", cell);

    writeEmbeddedPartHeader(sheet, R, formats.tableHeader, "数量(个)");
    // First row of the part table, needed again after R has moved on.
    const int e = R;
    sheet.writeStr(e, 1, d.qualifiedName, cell);
    if (d.embedded)
        d.embedded(sheet, R, cell);
    arrangeEmbeddedPartRows(sheet, e, R - 1);
    // The name stays in column 1 of the first part row (the rows moved it there too).
    sheet.writeStr(e, 1, d.qualifiedName, cell);
    // With part rows this leaves one blank row before the next block. Without any, R is still the
    // row holding the name, and the step moves past it so that the next block does not overwrite
    // it.
    ++R;
}

// Uses the same flags as blockOf, with stairs as the fallback; a new member kind needs a case in
// both.
std::vector<VirtualRevModel*> floorReverseModels(const FloorLayer& floor, uint32_t typeFlag)
{
    switch (typeFlag) {
    case 0x200: return memberReverseModels(floor, MemberBookKind::Beam);
    case 0x2000: return memberReverseModels(floor, MemberBookKind::Column);
    case 0x8000: return memberReverseModels(floor, MemberBookKind::Wall);
    default: return memberReverseModels(floor, MemberBookKind::Stair);
    }
}

}  // namespace

// Declared ahead because openDataBook uses it before its definition further down.
DataBookFormats makeDataBookFormats(xl::Book& book);

// On success the caller owns the book and must pass it to saveDataBook, which releases it. The
// sheet and formats belong to the book.
xl::Book* openDataBook(const ExportDxfParm& parm, xl::Sheet*& sheet, DataBookFormats& formats)
{
    xl::Book* book = parm.useXls ? xl::xlCreateBookW() : xl::xlCreateXMLBookW();
    if (!book)
        return nullptr;
    sheet = book->addSheet("0");
    if (!sheet) {
        // The book is released before giving up, as the caller receives no pointer through which
        // to do it.
        book->release();
        return nullptr;
    }
    sheet->setName("BOM表");
    formats = makeDataBookFormats(*book);
    // The general width comes first, since the wider columns 9-10 and the sketch column 3 override
    // parts of the same range.
    sheet->setCol(0, 25, 15.0);
    sheet->setCol(9, 10, 22.0);
    sheet->setCol(3, 3, 27.71, formats.cell);
    return book;
}

// The book is released whether or not the save worked, so the caller must not touch it, its sheets
// or its formats afterwards.
bool saveDataBook(xl::Book* book, const DataBookContext& context, const std::string& ending)
{
    const std::string name = memberDataBookName(context.prefix, context.building, ending, context.parm->useXls);
    book->printSheetsOnePageWide();
    // An empty name skips the save and yields false.
    const bool saved = !name.empty() && book->save(name);
    book->release();
    return saved;
}

void writeEmbeddedPartHeader(xl::Sheet& sheet, int& R, xl::Format* format, const char* countHeading)
{
    sheet.setMerge(R, R, 2, 3);
    sheet.setMerge(R, R, 5, 7);
    sheet.writeStr(R, 0, "预埋编号", format);
    sheet.writeStr(R, 1, "名称", format);
    sheet.writeStr(R, 2, "规格", format);
    sheet.writeStr(R, 4, countHeading, format);
    sheet.writeStr(R, 5, "备注", format);
    ++R;
}

// The running row R passes through all blocks, so their order here is the order on the sheet: for
// each floor the groups of real components, then its reverse models.
bool writeMemberDataBook(const DataBookContext& context, const MemberKindSpec& spec)
{
    // Tested before opening the book, because both opening and saving dereference parm.
    if (!context.parm)
        return false;
    const ExportDxfParm& parm = *context.parm;
    xl::Sheet* sheet = nullptr;
    DataBookFormats formats;
    xl::Book* book = openDataBook(parm, sheet, formats);
    if (!book)
        return false;
    for (int c = 0; c < 18; ++c)
        sheet->writeStr(0, 10 + c, kMemberHeaders[c], formats.header);

    // One picture store for the whole book, handed to every block so that sketches placed earlier
    // are known to later ones.
    SlabSketchPictures pictures;
    const std::vector<std::vector<MemberGroup>> groups = memberGroupsByFloor(parm, spec.typeFlag);
    // Row 0 holds the headings, so blocks start at row 1.
    int R = 1;
    for (size_t i = 0; i < parm.floors.size(); ++i) {
        FloorLayer* floor = parm.floors[i];
        if (!floor)
            continue;
        // In whole-building mode all groups sit in the first list, so later floors add just their
        // reverse models.
        for (const MemberGroup& group : groups[i])
            writeMemberBlock(spec, group, *floor, R, *sheet, *book, formats, context, pictures);
        for (VirtualRevModel* model : floorReverseModels(*floor, spec.typeFlag))
            if (model->record)
                writeReverseModelBlock(*model->record, R, *sheet, *book, formats, floor, context.building,
                                       spec.revText, spec.trussTotal);
    }

    return saveDataBook(book, context, spec.ending);
}

// Fonts and formats are created in the book and stay valid until it is released; the struct holds
// plain pointers to them.
DataBookFormats makeDataBookFormats(xl::Book& book)
{
    DataBookFormats f;
    xl::Font* headerFont = book.addFont();
    headerFont->setBold(true);
    headerFont->setColor(xl::COLOR_LAVENDER);
    f.header = book.addFormat();
    f.header->setAlignH(xl::ALIGNH_CENTER);
    f.header->setAlignV(xl::ALIGNV_CENTER);
    f.header->setFont(headerFont);
    xl::Font* tableFont = book.addFont();
    tableFont->setBold(true);
    tableFont->setColor(xl::COLOR_BLACK);
    f.tableHeader = book.addFormat();
    f.tableHeader->setAlignH(xl::ALIGNH_CENTER);
    f.tableHeader->setAlignV(xl::ALIGNV_CENTER);
    f.tableHeader->setFont(tableFont);
    f.cell = book.addFormat();
    f.cell->setAlignH(xl::ALIGNH_CENTER);
    f.cell->setAlignV(xl::ALIGNV_CENTER);
    // Without wrapping, the line feeds in the joined names and elevation ranges would not show as
    // separate lines.
    f.cell->setWrap(true);
    return f;
}

bool writeBeamDataWorkbook(const DataBookContext& context)
{
    // The ending is given as ".xlsx" in all four writers; memberDataBookName shortens it for .xls
    // books.
    return writeMemberDataBook(context, {0x200, "梁", "梁-虚拟", "-梁-数据导出.xlsx", false, 3});
}

bool writeColumnDataWorkbook(const DataBookContext& context)
{
    return writeMemberDataBook(context, {0x2000, "柱", "柱-虚拟", "-柱-数据导出.xlsx", false, 3});
}

bool writeWallDataWorkbook(const DataBookContext& context)
{
    // Walls set trussTotal because wallBlock is the one builder that fills trussRows.
    return writeMemberDataBook(context, {0x8000, "墙", "墙-虚拟", "-墙-数据导出.xlsx", true, 3});
}

bool writeStairDataWorkbook(const DataBookContext& context)
{
    // The title merge ends at column 2 here, one column earlier than in the other three books,
    // which leaves column 3 of that row unmerged.
    return writeMemberDataBook(context, {0x400, "楼梯", "楼梯-虚拟", "-楼梯-数据导出.xlsx", false, 2});
}

}  // namespace zel
