// Template 110 as it was written before its truss values were taken from one summary of all the
// book's truss bars (each record's bars summarized on their own, the records read twice): the
// oracle of the equivalence tests in Bom110EquivalenceTest.cpp. Included by that file only.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>
#include "catalogue/ComponentNumbering.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/WaterStopProperty2.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "foundation/SharedNameTables.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "statistics/BomColumnSets.h"
#include "statistics/ProductionExportContext.h"
#include "statistics/SlabWorkbookRows.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"
#include "xl/Sheet.h"
#include "statistics/Excel_110.h"
#include "foundation/SheetNumbers.h"

namespace zel::bom110ref {


constexpr const char* kSheetName = "构件BOM表";
constexpr int kFirstDynamicColumn = 15;
constexpr int kFirstDataRow = 3;
constexpr uint32_t kSlabPanelFlag = 0x100000;

struct Utf16Less {
    bool operator()(const std::string& a, const std::string& b) const { return compareAsUtf16(a, b) < 0; }
};

// The dynamic columns: each map takes a key to its column, given when the header is written.
struct Columns110 {
    std::map<std::string, int, Utf16Less> embeds;  // recognised components: embedded-part numbers
    std::map<std::string, int> cableBoxes;         // model: cable-box names
    std::map<std::string, int> waterStops;         // model: water-stop names
    std::map<int32_t, int> diameters;              // whole millimetres
    std::map<std::string, int> trusses;            // designation "-" chord length in mm
};

struct Formats110 {
    xl::Format* centred = nullptr;  // every cell not named below
    xl::Format* wrapped = nullptr;  // columns 1, 9, 10 and 11 of the data rows
};

Formats110 makeFormats(xl::Book& book)
{
    Formats110 f;
    f.centred = makeBomFormat(book, {});
    f.wrapped = makeBomFormat(book, {.wrap = true});
    return f;
}

// The header of rows 0-2; the dynamic columns from 15 on, in map order, get their numbers here.
void writeHeader(xl::Sheet& s, const Formats110& f, Columns110& columns, bool model)
{
    const auto head = [&](int row, int col, const char* text, int r2, int c2) {
        s.writeStr(row, col, text, f.centred);
        s.setMerge(row, r2, col, c2);
    };
    head(0, 0, "构件类型", 2, 0);
    head(0, 1, "构件型号", 2, 1);
    head(0, 2, "单体体积(m3)", 2, 2);
    head(0, 3, "单体重量(T)", 2, 3);
    head(0, 4, "混凝土", 0, 5);
    head(1, 4, "砼用量(m3)", 2, 4);
    head(1, 5, "砼标号", 2, 5);
    head(0, 6, "外观尺寸", 0, 8);
    head(1, 6, "长(mm)", 2, 6);
    head(1, 7, "宽(mm)", 2, 7);
    head(1, 8, "厚(mm)", 2, 8);
    const char* const tail[] = {"图纸编号", "模具编号", "楼栋", "单层数量", "起始层", "终止层"};
    for (int i = 0; i < 6; ++i)
        head(0, 9 + i, tail[i], 2, 9 + i);

    int col = kFirstDynamicColumn;
    const auto dynamic = [&](const std::string& text) {
        s.writeStr(0, col, text, f.centred);
        s.setMerge(0, 2, col, col);
        return col++;
    };
    if (model) {
        for (auto& [name, at] : columns.cableBoxes)
            at = dynamic(name);
        for (auto& [name, at] : columns.waterStops)
            at = dynamic(name);
    } else {
        for (auto& [name, at] : columns.embeds)
            at = dynamic(name);
    }
    for (auto& [diameter, at] : columns.diameters)
        at = dynamic("φ" + std::to_string(diameter));
    for (auto& [key, at] : columns.trusses)
        at = dynamic(key);
    s.setCol(0, col - 1, 15);
}

// ---- truss bars -----------------------------------------------------------------------------

// Length (metres) of one top-chord line of a truss bar; 0 when the bar has no such line.
float chordLineLength(walkingReinforcement& bar, int32_t line)
{
    const std::shared_ptr<RebarData> top = bar.bars[0];
    if (!top || line < 0)
        return 0.0f;
    std::lock_guard lock(top->mutex);
    return size_t(line) < top->editShape().lines.size() ? top->editShape().lines[size_t(line)].getLength() : 0.0f;
}

// The key of a truss bar's chord line: designation, "-" and the line's length in whole mm.
std::string trussKey(const TrussLinePair& pair)
{
    walkingReinforcement& bar = *pair.first;
    return bar.getSpecificationName() + "-" +
           std::to_string(roundHalfAway(double(chordLineLength(bar, pair.second)) * 1000.0));
}

// The top chord, bottom chord and web diameters (whole mm) of a truss bar's designation.
std::array<int32_t, 3> trussDiameters(const walkingReinforcement& bar)
{
    const auto mm = [](float metres) { return int32_t(roundHalfAway(double(metres) * 1000.0)); };
    if (bar.customSize)
        return {mm(bar.customTopRadius * 2.0f), mm(bar.customBottomRadius * 2.0f), mm(bar.customWebRadius * 2.0f)};
    const std::string* name = &bar.specName;
    return {mm(lookupWalkingChordDiameterA(bar.typeIndex, name, bar.steelPipe)),
            mm(lookupWalkingChordDiameterB(bar.typeIndex, name, bar.steelPipe)),
            mm(lookupWalkingWebDiameter(bar.typeIndex, name, bar.steelPipe))};
}

void addTrussColumns(Columns110& columns, const std::vector<std::shared_ptr<walkingReinforcement>>& bars)
{
    for (const auto& bar : bars)
        if (bar && !bar->removed)
            for (int32_t d : trussDiameters(*bar))
                columns.diameters.try_emplace(d, 0);
    for (const auto& group : summarizeTrussBars(bars))
        if (!group.empty() && group.front().first)
            columns.trusses.try_emplace(trussKey(group.front()), 0);
}

// What the truss bars add to one row: per diameter the weight of the part bars on each group's
// chord line (the top chord once, the web and the bottom chord, which come in pairs, twice), per
// key the number of identical chord lines.
void addTrussValues(const std::vector<std::shared_ptr<walkingReinforcement>>& bars, std::map<int32_t, double>& weights,
                    std::map<std::string, int64_t>& counts)
{
    for (const auto& group : summarizeTrussBars(bars)) {
        if (group.empty() || !group.front().first)
            continue;
        const TrussLinePair& first = group.front();
        counts[trussKey(first)] += int64_t(group.size());
        const auto& parts = first.first->bars;
        for (int j = 0; j < 3; ++j) {
            RebarData* part = parts[size_t(j)].get();
            if (!part || part->removed || first.second < 0)
                continue;
            {
                std::lock_guard lock(part->mutex);
                if (size_t(first.second) >= part->shape.lines.size())
                    continue;
            }
            const double w = double(part->computeWeight(first.second)) * double(group.size()) * (j == 0 ? 1.0 : 2.0);
            weights[diameterMm(part->radius)] += w;
        }
    }
}

// The value cells of one row's dynamic columns: counts per name, weights per diameter, counts
// per truss key; only keys the columns know are written.
struct RowValues {
    std::map<std::string, int64_t> embeds, cableBoxes, waterStops, trusses;
    std::map<int32_t, double> weights;
    std::set<int32_t> columnDiameters;  // model panels: the diameters their row gives a column
};

template <class Map>
void writeCounts(xl::Sheet& s, int row, const Map& columns, const std::map<std::string, int64_t>& counts,
                 xl::Format* format)
{
    for (const auto& [key, count] : counts)
        if (const auto it = columns.find(key); it != columns.end())
            s.writeNum(row, it->second, double(count), format);
}

void writeRowValues(xl::Sheet& s, int row, const Columns110& columns, const RowValues& v, xl::Format* format,
                    bool model)
{
    if (model) {
        writeCounts(s, row, columns.cableBoxes, v.cableBoxes, format);
        writeCounts(s, row, columns.waterStops, v.waterStops, format);
    } else {
        writeCounts(s, row, columns.embeds, v.embeds, format);
    }
    for (const auto& [diameter, weight] : v.weights)
        if (const auto it = columns.diameters.find(diameter); it != columns.diameters.end())
            writeR3Cell(s, row, it->second, float(weight), format);
    writeCounts(s, row, columns.trusses, v.trusses, format);
}

// ---- recognised components ------------------------------------------------------------------

// The truss bars of a record's truss rows: each row's bar once, or as often as the row counts.
std::vector<std::shared_ptr<walkingReinforcement>> recordTrussBars(const TabPhaseResoult& record, bool counted)
{
    std::vector<std::shared_ptr<walkingReinforcement>> out;
    for (const auto& row : record.trusses) {
        if (!row)
            continue;
        std::shared_ptr<walkingReinforcement> bar = trussBarOfSetting(*row);
        if (!bar)
            continue;
        // A recognised count is bounded by what a component can hold, not trusted as a size.
        const int32_t n = counted ? std::clamp(row->count, 0, 10000) : 1;
        for (int32_t i = 0; i < n; ++i)
            out.push_back(bar);
    }
    return out;
}

RowValues recordValues(const TabPhaseResoult& record)
{
    RowValues v;
    for (const auto& e : record.embeds1)
        if (e)
            v.embeds[e->name] += e->count;
    for (const auto& r : record.rebars)
        if (r)
            v.weights[diameterMm(r->radius)] += double(r->totalWeight);
    addTrussValues(recordTrussBars(record, true), v.weights, v.trusses);
    return v;
}

// ---- the model's slab panels ----------------------------------------------------------------

// The panel's bar groups counted in the overview: bottom bars along X and Z, the reinforcing
// bars along X and Z, edge stiffeners, region bars and the remaining bar group.
std::array<const RebarBatch*, 7> overviewBarGroups(const subPlate& panel)
{
    return {panel.rxBars, panel.rzBars, panel.cxBars, panel.czBars, panel.edgeStiffenerBars, panel.regionBars,
            panel.ccBars};
}

std::vector<std::shared_ptr<walkingReinforcement>> panelTrussBars(const subPlate& panel)
{
    return panel.trusses ? panel.trusses->copyWalkingList() : std::vector<std::shared_ptr<walkingReinforcement>>{};
}

bool hasTrussLines(const subPlate& panel)
{
    std::vector<BaseObject*> lines;
    panel.trussLines(lines);
    return !lines.empty();
}

// The names of the panel's cable boxes (outline lines of kind 3) and water stops (kind 4) whose
// library record is found or made; empty names are left out.
void panelItemNames(subPlate& panel, std::vector<std::string>& boxes, std::vector<std::string>& stops)
{
    std::vector<std::string> boxNames, stopNames;
    {
        std::lock_guard<VORN::LightweightMutex> guard(panel.lock);
        for (const SingleLine& line : panel.baseOutline.lines) {
            if (line.kind == 3 && !line.refName.empty())
                boxNames.push_back(line.refName);
            else if (line.kind == 4 && !line.refName2.empty())
                stopNames.push_back(line.refName2);
        }
    }
    for (const std::string& name : boxNames)
        if (const auto record = getOrCreateCableBoxProperty(name))
            boxes.push_back(record->name);
    for (const std::string& name : stopNames)
        if (const auto record = getOrCreateWaterStopProperty(name))
            stops.push_back(record->name);
}

// A panel's row: its items by name, bar weights by diameter, chord lines by truss key, and the
// diameters it gives a column (its bars', 8 with truss lines, its truss designations').
RowValues panelValues(subPlate& panel)
{
    RowValues v;
    std::vector<std::string> boxes, stops;
    panelItemNames(panel, boxes, stops);
    for (const std::string& name : boxes)
        ++v.cableBoxes[name];
    for (const std::string& name : stops)
        ++v.waterStops[name];
    for (const RebarBatch* group : overviewBarGroups(panel))
        if (group)
            for (const auto& bar : group->copyRebarList(true)) {
                v.columnDiameters.insert(diameterMm(bar->radius));
                v.weights[diameterMm(bar->radius)] += double(bar->computeWeight(-1));
            }
    if (hasTrussLines(panel)) {
        v.columnDiameters.insert(8);
        v.weights[8] += double(panel.liftPointStiffenerWeight());
    }
    const std::vector<std::shared_ptr<walkingReinforcement>> trussBars = panelTrussBars(panel);
    for (const auto& bar : trussBars)
        if (bar && !bar->removed)
            for (int32_t d : trussDiameters(*bar))
                v.columnDiameters.insert(d);
    addTrussValues(trussBars, v.weights, v.trusses);
    return v;
}

// The columns a panel's row needs.
void addPanelColumns(Columns110& columns, const RowValues& v)
{
    for (const auto& [name, count] : v.cableBoxes)
        columns.cableBoxes.try_emplace(name, 0);
    for (const auto& [name, count] : v.waterStops)
        columns.waterStops.try_emplace(name, 0);
    for (int32_t d : v.columnDiameters)
        columns.diameters.try_emplace(d, 0);
    for (const auto& [key, count] : v.trusses)
        columns.trusses.try_emplace(key, 0);
}

// Index of the floor layer in the current building's floor list; 0 when it is not listed.
size_t floorIndexOf(const BaseObject* floor)
{
    if (!floor)
        return 0;
    const auto& floors = ObjectManager::getSingleton().currentBuilding().floors;
    for (size_t i = 0; i < floors.size(); ++i)
        if (floors[i].get() == floor)
            return i;
    return 0;
}

// The drawing number of a panel: prefix and number plus offset from the numbering settings, the
// panel's floor layer's when numbering per floor layer.
std::string drawingNumberOf(subPlate& panel)
{
    const LayoutManager* layouts = LayoutManager::getSingletonPtr();
    if (!layouts)
        return std::to_string(panel.number);
    std::string prefix;
    int64_t offset = 0;
    if (layouts->numberPerFloor) {
        const int32_t layer = int32_t(floorIndexOf(panel.findFloorLayer()));
        prefix = layouts->numberPrefixOfLayer(layer);
        offset = layouts->numberOffsetOfLayer(layer);
    } else {
        prefix = layouts->numberPrefix;
        offset = layouts->firstDrawingNumber;
    }
    return prefix + std::to_string(panel.number + offset);
}


// The recognised components' book into path; true when saved.
inline bool writeWorkbook(const std::string& path, const BomRecords& records)
{
    const std::string projectName = varkonProjectName();
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return false;
    const Formats110 f = makeFormats(*book);
    xl::Sheet* s = book->addSheet(kSheetName);
    if (s)
        s->repeatRowsOnEveryPage(0, kFirstDataRow - 1);
    if (!s) {
        book->release();
        return false;
    }

    Columns110 columns;
    std::vector<std::shared_ptr<walkingReinforcement>> trussBars;
    std::unordered_set<const walkingReinforcement*> collected;
    for (const auto& record : records) {
        if (!record)
            continue;
        for (const auto& e : record->embeds1)
            if (e)
                columns.embeds.try_emplace(e->name, 0);
        for (const auto& r : record->rebars)
            if (r)
                columns.diameters.try_emplace(diameterMm(r->radius), 0);
        for (auto& bar : recordTrussBars(*record, false))
            if (collected.insert(bar.get()).second)
                trussBars.push_back(std::move(bar));
    }
    addTrussColumns(columns, trussBars);
    writeHeader(*s, f, columns, false);

    int row = kFirstDataRow;
    for (const auto& record : records) {
        if (!record)
            continue;
        const RowValues values = recordValues(*record);
        for (const PlateInfo* p : componentPlates(*record)) {
            s->writeStr(row, 0, tableText(ComponentKindNames, record->componentType), f.centred);
            s->writeStr(row, 1, p->number, f.wrapped);
            writeR3Cell(*s, row, 2, p->volume, f.centred);
            writeR3Cell(*s, row, 3, p->weight, f.centred);
            writeR3Cell(*s, row, 4, p->volume, f.centred);
            s->writeStr(row, 5, concreteGradeName(p->concreteGrade), f.centred);
            s->writeNum(row, 6, double(metresToMm(p->length)), f.centred);
            s->writeNum(row, 7, double(metresToMm(p->width)), f.centred);
            s->writeNum(row, 8, double(metresToMm(p->thickness)), f.centred);
            s->writeStr(row, 9, p->number, f.wrapped);
            s->writeStr(row, 11, projectName, f.wrapped);
            s->writeNum(row, 12, double(p->countPerFloor), f.centred);
            s->writeStr(row, 13, p->floorText, f.centred);
            s->writeStr(row, 14, p->floorText, f.centred);
            writeRowValues(*s, row, columns, values, f.centred, false);
            ++row;
        }
    }
    book->printSheetsOnePageWide();
    const bool saved = book->save(path);
    book->release();
    return saved;
}


// The model's slab panels of the numbering into filePath; true when saved.
inline bool writeModelWorkbook(const std::string& filePath, const ProductionExportContext& context,
                               ComponentNumbering& numbering)
{
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return false;
    const Formats110 f = makeFormats(*book);
    xl::Sheet* s = book->addSheet(kSheetName);
    if (s)
        s->repeatRowsOnEveryPage(0, kFirstDataRow - 1);
    if (!s) {
        book->release();
        return false;
    }

    // The panels of the context's floors, per floor in the order the numbering sorts them.
    struct Layer {
        FloorLayer* floor;
        ComponentGroups groups;
        std::vector<RowValues> values;  // of the panels in group order
    };
    std::vector<Layer> layers;
    Columns110 columns;
    for (FloorLayer* floor : context.floors) {
        if (!floor)
            continue;
        Layer layer{floor, groupIdenticalComponents(numbering, kNumberAllLists, numberingFloorBit(floor->floorId), 0)};
        // A floor id of 64 or more shares its bit with a lower one: keep the floor's own records.
        for (auto& group : layer.groups)
            group.erase(std::remove_if(group.begin(), group.end(),
                                       [&](uint32_t r) {
                                           return r >= numbering.records.size() ||
                                                  numbering.records[r].floorId != floor->floorId;
                                       }),
                        group.end());
        layer.groups.erase(std::remove_if(layer.groups.begin(), layer.groups.end(),
                                          [](const auto& g) { return g.empty(); }),
                           layer.groups.end());
        sortPanelGroups(numbering, layer.groups);
        for (const auto& group : layer.groups)
            for (uint32_t record : group)
                if (auto* panel = dynamic_cast<subPlate*>(numberingRecordObject(numbering, record))) {
                    layer.values.push_back(panelValues(*panel));
                    addPanelColumns(columns, layer.values.back());
                }
        layers.push_back(std::move(layer));
    }
    writeHeader(*s, f, columns, true);

    const std::string project = varkonProjectName();
    int row = kFirstDataRow;
    for (const Layer& layer : layers) {
        const int32_t first = layer.floor->startFloorNumber();
        const std::string start = std::to_string(first) + "F";
        const std::string end = std::to_string(int64_t(first) + layer.floor->storeyCount - 1) + "F";
        size_t k = 0;
        for (const auto& group : layer.groups) {
            for (uint32_t record : group) {
                auto* panel = dynamic_cast<subPlate*>(numberingRecordObject(numbering, record));
                if (!panel)
                    continue;
                const float volume = panel->getVolume(context.areaVolumeIncludeHole, context.volumeExceptHole300);
                const float tonnes = panel->weightOfVolume(volume) * 0.001f;
                const std::shared_ptr<plateSetting> setting = panel->effectivePlateSetting();
                s->writeStr(row, 0, "叠合板", f.centred);
                s->writeStr(row, 1, makeQualifiedName(*panel, false), f.wrapped);
                writeR3Cell(*s, row, 2, volume, f.centred);
                writeR3Cell(*s, row, 3, tonnes, f.centred);
                writeR3Cell(*s, row, 4, volume, f.centred);
                s->writeStr(row, 5, setting ? concreteGradeName(setting->concreteGradeIndex) : std::string(),
                            f.centred);
                const ComponentRecord& identity = numbering.records[record];
                if (const auto sizes = numbering.spanAndWidth(identity)) {
                    s->writeNum(row, 6, double((*sizes)[0]), f.centred);
                    s->writeNum(row, 7, double((*sizes)[1]), f.centred);
                }
                if (const auto thickness = numbering.layerThicknesses(identity))
                    s->writeNum(row, 8, double((*thickness)[0]), f.centred);
                s->writeStr(row, 9, drawingNumberOf(*panel), f.wrapped);
                s->writeStr(row, 10, panel->mouldName, f.wrapped);
                s->writeStr(row, 11, project, f.wrapped);
                s->writeNum(row, 12, 1, f.centred);
                s->writeStr(row, 13, start, f.centred);
                s->writeStr(row, 14, end, f.centred);
                writeRowValues(*s, row, columns, layer.values[k++], f.centred, true);
                ++row;
            }
        }
    }
    book->printSheetsOnePageWide();
    const bool saved = book->save(filePath);
    book->release();
    return saved;
}


}  // namespace zel::bom110ref
