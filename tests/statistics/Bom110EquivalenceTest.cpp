// Template 110's books written by the program and by its former form (Bom110Reference.h) from the
// same random inputs: every part of the two files is the same byte for byte, but for the times of
// docProps/core.xml.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../slab/pipeline/PipelineFixtures.h"
#include "Bom110Reference.h"
#include "BomTestSupport.h"
#include "ZipParts.h"
#include "catalogue/ComponentNumbering.h"
#include "floor/FloorLayer.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "statistics/ProductionExportContext.h"
#include "rebar/walkingReinforcement.h"
#include "statistics/Excel_110.h"
#include "vorn/core/UTFString.h"

namespace zel {
namespace bom110same {

// The two books hold the same parts with the same bytes, the creation times apart.
void expectSameParts(const std::string& written, const std::string& reference, const std::string& trial)
{
    const auto a = testsupport::zipParts(written), b = testsupport::zipParts(reference);
    // Stops here if no parts were read, since two empty maps would pass every check below.
    ASSERT_FALSE(a.empty()) << trial;
    // Equal counts, together with each name of a being found in b, prove that both books have the
    // same set of parts. Without this line a part that only the reference holds would go
    // unnoticed.
    ASSERT_EQ(a.size(), b.size()) << trial;
    for (const auto& [name, bytes] : a) {
        const auto it = b.find(name);
        ASSERT_NE(it, b.end()) << trial << ": " << name;
        // Skipped only after the lookup, so the part must still exist in both books.
        if (name == "docProps/core.xml")
            continue;
        // EXPECT lets the loop go on and name each part that differs; EXPECT_TRUE keeps the raw
        // bytes out of the message.
        EXPECT_TRUE(bytes == it->second) << trial << ": part " << name << " differs";
    }
}

// Random recognised drawings: plates with further components, bars of a few diameters, truss rows
// of several designations and lengths (some a fraction of a millimetre apart, so that identical
// chord lines differ in their measured length), counted 0 to 3 times, some rows shared by two
// drawings, some bars removed, and embedded items of repeated names.
BomRecords randomRecords(std::mt19937& random)
{
    // Gives 0 to n - 1, so n must be positive. Each call advances the shared generator: a draw
    // added or removed changes all the data that follows.
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const char* const names[] = {"M1", "M2", "吊钉", "DJ-1", "预埋件", "M10", "套筒"};
    const char* const specs[] = {"", "", "", "A80", "B90", "A70", "XYZ"};
    // As chord line lengths, 2.0 and 2.0002 both give 2000 in trussKey, and 2.4 and 2.4003 both
    // give 2400, so lines of different measured length can meet in one column.
    const float lengths[] = {1.5f, 1.8f, 2.0f, 2.0002f, 2.4f, 2.4003f, 3.0f, 0.03f};
    const float radii[] = {0.003f, 0.004f, 0.005f, 0.006f, 0.0065f};
    BomRecords records;
    std::vector<std::shared_ptr<rebarInfo>> sharedRows;
    const int count = 1 + pick(40);
    for (int d = 0; d < count; ++d) {
        // About one record in 25 is null; the writers have to pass over it without using up a row.
        if (pick(25) == 0) {
            records.push_back(nullptr);
            continue;
        }
        auto r = bomtest::record("P" + std::to_string(d), 1 + pick(3));
        bomtest::fillPlate(*r->plate, "P" + std::to_string(d), std::to_string(1 + pick(9)) + "~9", 1 + pick(3));
        r->plate->volume = 0.1f + 0.001f * float(pick(900));
        r->plate->weight = r->plate->volume * 2.5f;
        r->componentType = pick(3);
        // Each copy starts from the first plate, so suffixes do not pile up: with k from 2 the
        // numbers end in -2 and then -1. Every plate gets its own row, repeating the record's bar,
        // truss and embed values.
        for (int k = pick(3); k > 0; --k) {
            auto more = std::make_shared<PlateInfo>(*r->plate);
            more->number += "-" + std::to_string(k);
            r->morePlates.push_back(more);
        }
        for (int b = pick(12); b > 0; --b)
            r->rebars.push_back(bomtest::rebar(pick(3), radii[pick(5)], b, 1 + pick(6), 0.5f + 0.1f * float(pick(30)),
                                               0.1f + 0.013f * float(pick(50))));
        for (int t = pick(7); t > 0; --t) {
            // The pool also holds rows of this same drawing, so a row can occur twice in one
            // record. Its bar is gathered once for the columns but counted at each occurrence in
            // the values.
            if (!sharedRows.empty() && pick(6) == 0) {
                r->trusses.push_back(sharedRows[size_t(pick(int(sharedRows.size())))]);
                continue;
            }
            if (pick(20) == 0) {
                r->trusses.push_back(nullptr);
                continue;
            }
            // A row counted 0 still has its bar considered for the columns, while it adds nothing
            // to its record's values.
            auto row = bomtest::truss("桁架", pick(4) == 0 ? 10 : 1 + pick(3), pick(4), lengths[pick(8)], 5.0f);
            row->trussSpec = specs[pick(7)];
            // The row keeps the bar made here, so the mark is still there when the books are
            // written. The spec is set first because this call may be the one that makes the bar.
            if (pick(15) == 0)
                if (auto bar = trussBarOfSetting(*row))
                    bar->removed = true;
            sharedRows.push_back(row);
            r->trusses.push_back(row);
        }
        // Up to seven items share seven names, so repeats are likely; their counts add up in one
        // cell, 2 and 3 of one name giving 5.
        for (int e = pick(8); e > 0; --e)
            r->embeds1.push_back(bomtest::item(0, names[pick(7)], "86X86", 1 + pick(4)));
        if (pick(10) == 0)
            r->embeds1.push_back(nullptr);
        records.push_back(r);
    }
    return records;
}

TEST(Bom110SameBook, RecognisedComponentsBookEqualsTheFormerWritingOnRandomRecords)
{
    // One generator runs through all trials, so a failing trial can be repeated only by running
    // those before it.
    std::mt19937 random(110);
    for (int trial = 0; trial < 60; ++trial) {
        const BomRecords records = randomRecords(random);
        testsupport::TempDir dir;
        const std::string reference = (dir.path() / "reference.xlsx").string();
        // Either comes first: the truss bars the rows make on first use are the same for both.
        const bool referenceFirst = trial % 2 == 0;
        if (referenceFirst) {
            ASSERT_TRUE(bom110ref::writeWorkbook(reference, records));
        }
        Excel_110 excel;
        // The writer is given the directory only and returns the path of its file, which is the
        // one compared.
        const std::string written = VORN::UTFString(excel.writeWorkbook(dir.str(), records)).asUTF8();
        ASSERT_FALSE(written.empty());
        if (!referenceFirst) {
            ASSERT_TRUE(bom110ref::writeWorkbook(reference, records));
        }
        expectSameParts(written, reference, "trial " + std::to_string(trial));
    }
}

// A cable box (kind 3) or water stop (kind 4) outline line of the panel.
SingleLine outlineItem(float x, int32_t kind, const std::string& name)
{
    SingleLine box;
    for (const VORN::Vector3& q : {VORN::Vector3(x, 0, 0.3f), VORN::Vector3(x + 0.086f, 0, 0.3f),
                                   VORN::Vector3(x + 0.086f, 0, 0.386f), VORN::Vector3(x, 0, 0.386f)})
        box.addPoint(q);
    box.closed = true;
    box.updateOrientation();
    // The kind decides which name field is read: refName for 3, refName2 for 4. A name put in the
    // other field would be left out of the book.
    box.kind = kind;
    (kind == 3 ? box.refName : box.refName2) = name;
    return box;
}

TEST(Bom110SameBook, ModelPanelsBookEqualsTheFormerWritingOnRandomBuildings)
{
    std::mt19937 random(111);
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const char* const boxes[] = {"XH-86", "XH-110", "线盒"};
    const char* const stops[] = {"ZS-110", "止水节"};
    for (int trial = 0; trial < 12; ++trial) {
        // The reference reaches the manager and the layouts through their singletons, so both must
        // live until the second book is written.
        ObjectManager manager;
        LayoutManager layouts;
        layouts.numberPerFloor = pick(2) == 0;
        layouts.numberPrefix = "S-";
        // Without numbering per floor, a panel numbered 3 with a first number of 12 gets the
        // drawing number S-15.
        layouts.firstDrawingNumber = pick(20);
        auto context = std::make_shared<ProductionExportContext>();
        std::vector<std::shared_ptr<Plate>> regions;
        const int floors = 1 + pick(3);
        for (int f = 0; f < floors; ++f) {
            // The building owns the floor; the context holds only this plain pointer.
            FloorLayer* floor = manager.currentBuilding().addFloor(f + 1).get();
            floor->storeyCount = 1 + pick(3);
            context->floors.push_back(floor);
            for (int i = 1 + pick(12); i > 0; --i) {
                const float length = 2.0f + 0.3f * float(pick(6)), width = 1.2f + 0.3f * float(pick(3));
                auto p = pipeline::rectangle(length, width);
                p->thickness = pick(2) ? 0.06f : 0.07f;
                p->baseOutline.lines.front().updateOrientation();
                p->name = "DB" + std::to_string(1 + pick(4));
                p->verbatimName = 1;
                p->number = 1 + pick(5);
                p->mouldName = "M-" + std::to_string(pick(3));
                // Items are appended, so the panel's own edge stays the front line. Boxes start at
                // x 0.8 and 1.3 and are 0.086 wide, clear of the water stop at 1.6.
                for (int k = pick(3); k > 0; --k)
                    p->baseOutline.lines.push_back(outlineItem(0.3f + 0.5f * float(k), 3, boxes[pick(3)]));
                if (pick(2))
                    p->baseOutline.lines.push_back(outlineItem(1.6f, 4, stops[pick(2)]));
                auto& bars = pipeline::group(*p, pick(2) ? p->rxBars : p->rzBars);
                for (int b = pick(4); b > 0; --b)
                    pipeline::xBar(bars, 0.2f * float(b), 0.02f, length - 0.02f, pick(2) ? 0.004f : 0.005f);
                // The last argument is 0.2 or 0.3 below the panel length, so panels of equal
                // length can differ in their trusses. Truss lines also give the row an 8 mm
                // diameter column for the lift point stiffeners.
                if (pick(3) == 0)
                    pipeline::trussX(pipeline::group(*p, p->trusses), 0.1f, 0.6f, length - 0.2f - 0.1f * float(pick(2)));
                auto region = pipeline::inRegion(p);
                region->splitIntoPanels = 1;
                floor->addChild(region);
                regions.push_back(region);
            }
        }
        testsupport::TempDir dir;
        const std::string written = (dir.path() / "written.xlsx").string();
        const std::string reference = (dir.path() / "reference.xlsx").string();
        ASSERT_TRUE(CustomizedExcel::makeTemplate(110)->writeModelWorkbook(written, context));
        std::vector<int32_t> floorIds;
        for (const FloorLayer* floor : context->floors)
            floorIds.push_back(floor->floorId);
        // The reference takes its panels from this numbering, so it must be collected first, over
        // the same floors as the context. The flag has the value of kSlabPanelFlag.
        ComponentNumbering numbering;
        numbering.collectComponents(floorIds, 0x100000, false);
        ASSERT_TRUE(bom110ref::writeModelWorkbook(reference, *context, numbering));
        expectSameParts(written, reference, "trial " + std::to_string(trial));
    }
}

}  // namespace bom110same
}  // namespace zel
