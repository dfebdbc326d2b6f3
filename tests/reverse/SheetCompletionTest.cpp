// Completion of a run: completeness and size text of a sheet, truss codes, sheet numbers from the
// naming ranges, and the reading order.
#include <gtest/gtest.h>

#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "reverse/ParmTabSearchProssor.h"

namespace zel {
namespace {

DwgDraw_SingleSubPlate* completeSheet()
{
    auto* s = newDrawingRecord();
    s->result = makeAttachedDataRecord();
    PlateInfo& p = *s->result->plate;
    p.number = "DBD1", p.countPerFloor = 1, p.totalCount = 1, p.floorCount = 1;
    p.length = 3.12f, p.width = 2.4f, p.thickness = 0.06f, p.castThickness = 0.07f;
    p.weight = p.totalWeight = 1.2f, p.volume = p.totalVolume = 0.45f, p.concreteGrade = 2;
    auto r = std::make_shared<rebarInfo>();
    r->grade = 2, r->count = 10, r->radius = 0.004f, r->unitLength = 2.0f, r->unitWeight = 0.79f;
    s->result->rebars.push_back(r);
    return s;
}

TEST(SheetCompletion, CompletenessAndSizeText)
{
    struct Case {
        const char* what;
        void (*change)(TabPhaseResoult&);
        bool complete;
    };
    const Case cases[] = {
        {"as read", [](TabPhaseResoult&) {}, true},
        {"thick slab panel", [](TabPhaseResoult& r) { r.plate->thickness = 0.25f; }, false},
        {"thick wall", [](TabPhaseResoult& r) { r.plate->thickness = 0.25f, r.componentType = 1; }, true},
        {"no rebar row", [](TabPhaseResoult& r) { r.rebars.clear(); }, false},
        {"no concrete grade", [](TabPhaseResoult& r) { r.plate->concreteGrade = 9; }, false},
        {"truss row without weight",
         [](TabPhaseResoult& r) {
             r.trusses.push_back(std::make_shared<rebarInfo>());
             r.trusses.back()->name = "A80", r.trusses.back()->count = 2, r.trusses.back()->unitLength = 2.7f;
         },
         false},
        {"embedded part without count", [](TabPhaseResoult& r) { r.embeds2.push_back(std::make_shared<embedInfo>()); }, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DwgDraw_SingleSubPlate> s(completeSheet());
        c.change(*s->result);
        EXPECT_EQ(s->isComplete(), c.complete) << c.what;
    }
    std::unique_ptr<DwgDraw_SingleSubPlate> s(completeSheet());
    EXPECT_EQ(s->sizeText(s->result->plate.get()), "3120*2400*(60+70)");
    PlateInfo p = *s->result->plate;
    p.thickness = 0.0595f;
    s->result->componentType = 1;
    EXPECT_EQ(s->sizeText(&p), "3120*2400*60");
}

TEST(SheetCompletion, TrussCodes)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"A80", 1}, {"B100", 11}, {"AB80", 1}, {"90", 1}, {"桁架a70-x", 0}, {"A90-2700", 2}, {"B70 L=3000", 8},
        {"A95", 1}};
    ParmTabSearchProssor p;
    auto* sheet = newDrawingRecord();
    sheet->result = makeAttachedDataRecord();
    p.sheets.push_back(sheet);
    for (const auto& [name, code] : cases) {
        sheet->result->trusses.push_back(std::make_shared<rebarInfo>());
        sheet->result->trusses.back()->name = name;
    }
    sheet->result->embeds1.push_back(std::make_shared<embedInfo>());
    sheet->result->embeds1.back()->name = "XH1";
    p.refreshTrussCodes();
    for (const auto& [name, code] : cases)
        EXPECT_EQ(p.trussCodes.at(name).code, code) << name;
    EXPECT_EQ(p.embedNames, (std::set<std::string>{"XH1"}));
}

TEST(SheetCompletion, NamesFromRangesAndReadingOrder)
{
    StrReferenceGraph drawing;
    const auto batch = TextBatch::create();
    const auto addText = [&](const char16_t* text, float x, float z) {
        auto e = batch->addText();
        e->text = VORN::UTFString(text);
        e->position = VORN::Vector3(x, 0, z);
    };
    ParmTabSearchProssor p;
    p.refGraph = &drawing;
    // Four sheets of 8.4 x 5.94 in two rows, listed out of reading order; the lower row's frames
    // have their top edge on z = 0.
    const std::pair<float, float> origins[] = {{9, 0}, {0, 0}, {0, -5.94f}, {9, -5.94f}};
    for (const auto& [x, z] : origins) {
        auto* s = newDrawingRecord();
        s->result = makeAttachedDataRecord();
        s->result->plate->number = "table";
        s->frameRect = {x, z + 5.94f, x + 8.4f, z};
        s->slotRect = s->frameRect;
        p.sheets.push_back(s);
    }
    // The naming range on the sheet at (0, 0) only, near its lower right corner.
    StrReferenceGraph::Range range;
    range.min[0] = 7.0f, range.max[0] = 8.2f, range.min[2] = 0.2f, range.max[2] = 0.6f;
    drawing.ranges[0].push_back(range);
    addText(u"DBD1", 7.3f, 0.4f);
    addText(u"，DBD2", 7.9f, 0.4f);
    addText(u"DBD3", 16.3f, 0.4f);
    addText(u"DBD4", 7.3f, -5.54f);
    addText(u"origin", 0.0f, 0.0f);
    drawing.textLayerMap["文字"] = {batch};
    p.finalizeSheets(nullptr);
    std::vector<std::string> numbers;
    for (const auto* s : p.sheets)
        numbers.push_back(s->result->plate->number);
    // Rows by ascending z centre, left to right within a row. The other sheets took the naming
    // rectangle at the same place of their frames; the one at (9, -5.94) finds no text there.
    EXPECT_EQ(numbers, (std::vector<std::string>{"DBD4", "table", "DBD1,DBD2", "DBD3"}));
    // The plain scan of every text for every sheet and the texts sorted by x give the same numbers.
    for (const bool literal : {true, false}) {
        for (auto* sheet : p.sheets) {
            sheet->nameRectSet = false;
            sheet->nameRect = {};
            sheet->result->plate->number = "table";
        }
        p.nameSheetsFromRanges(literal);
        std::vector<std::string> again;
        for (const auto* sheet : p.sheets)
            again.push_back(sheet->result->plate->number);
        EXPECT_EQ(again, numbers) << (literal ? "literal scan" : "sorted texts");
    }

    // Without a sheet under the range no naming rectangle exists: the table numbers stay, also
    // for sheets whose rectangle lies at the origin.
    ParmTabSearchProssor q;
    q.refGraph = &drawing;
    drawing.ranges[0][0].min[0] = 100, drawing.ranges[0][0].max[0] = 101;
    auto* s = newDrawingRecord();
    s->result = makeAttachedDataRecord();
    s->result->plate->number = "table";
    s->frameRect = {-1, 1, 1, -1};
    q.sheets.push_back(s);
    q.finalizeSheets(nullptr);
    EXPECT_EQ(s->result->plate->number, "table");
    for (auto* sheet : p.sheets)
        delete sheet;
    p.sheets.clear();
}

}  // namespace
}  // namespace zel
