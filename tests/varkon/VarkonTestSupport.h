// Shared by the Varkon workbook tests: a processor of known sheets, a small PNG and sketches made
// of it, cell names and the scripted folder dialog, message boxes and console.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "dxf/SketchImageSet.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "vorn/core/Image.h"

namespace varkontest {

// "A1" for row 0, column 0.
inline std::string ref(int row, int col)
{
    std::string letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

inline std::string textCell(int row, int col, const std::string& text)
{
    return "cell " + ref(row, col) + " s:" + text;
}

// A whole-number cell as the dump shows it (Python's repr of the float).
inline std::string numberCell(int row, int col, int64_t value)
{
    return "cell " + ref(row, col) + " n:" + std::to_string(value) + ".0";
}

// A number cell as the dump shows the decimal written ("0.173" -> "n:0.173", "2" -> "n:2.0").
inline std::string figureCell(int row, int col, const std::string& decimal)
{
    return "cell " + ref(row, col) + " " + testsupport::dumpNumber(std::stod(decimal));
}

// A PNG of that size in pixels.
inline std::string pngOf(uint32_t width, uint32_t height)
{
    VORN::Image image;
    image.create(width, height, VORN::PF_R8G8B8);
    for (uint32_t i = 0; i < width * height * 3; ++i)
        image.getData()[i] = uint8_t(i * 7);
    const std::vector<uint8_t> bytes = image.encode("png");
    return std::string(bytes.begin(), bytes.end());
}

// Sketch pictures of kinds 1 and 2, as small PNGs of different widths.
inline zel::SketchImageSet sampleSketches()
{
    zel::SketchImageSet set;
    for (int kind : {1, 2}) {
        auto image = std::make_shared<VORN::Image>();
        const std::string png = pngOf(kind == 1 ? 60 : 80, 20);
        image->loadFromMemory(png.data(), png.size());
        set.images[kind] = image;
    }
    return set;
}

inline std::shared_ptr<zel::rebarInfo> bar(const std::string& mark, float radius, float length, int32_t count)
{
    auto b = std::make_shared<zel::rebarInfo>();
    b->mark = mark;
    b->name = "HRB400";
    b->grade = 2;
    b->radius = radius;
    b->unitLength = length;
    b->count = count;
    b->totalLength = length * float(count);
    b->unitWeight = 1.5f;
    b->totalWeight = 1.5f * float(count);
    return b;
}

inline std::shared_ptr<zel::embedInfo> part(const std::string& name, const std::string& spec, int32_t count,
                                            const std::string& remark)
{
    auto e = std::make_shared<zel::embedInfo>();
    e->name = name;
    e->spec = spec;
    e->count = count;
    e->remark = remark;
    return e;
}

// Two sheets, given in the wrong natural order: "1PCB-10" (two component records, bars with and
// without sketches, truss rows, embedded parts) and "1PCB-9" (nothing but its component).
inline void fillProcessor(zel::ParmTabSearchProssor& p, const std::string& sketch)
{
    using namespace zel;
    auto* a = newDrawingRecord();
    a->result = makeAttachedDataRecord();
    TabPhaseResoult& r = *a->result;
    PlateInfo& pl = *r.plate;
    pl.number = "1PCB-10";
    pl.floorText = "3";
    pl.elevationText = "8.700";
    pl.concreteGrade = 2;
    pl.totalCount = 4;
    pl.countPerFloor = 2;
    pl.floorCount = 2;
    pl.length = 2.4f;
    pl.width = 1.2f;
    pl.thickness = 0.06f;
    pl.volume = 1.23456f;
    pl.weight = 0.5f;
    pl.totalWeight = 2.0f;
    pl.totalVolume = 4.93824f;
    auto more = std::make_shared<PlateInfo>(pl);
    more->number = "1PCB-10a";
    more->totalCount = 6;
    r.morePlates.push_back(more);

    auto b1 = bar("1", 0.006f, 2.4f, 3);
    b1->sketchPng = sketch;
    b1->sketchWidth = 40;
    b1->sketchHeight = 20;
    auto b2 = bar("2", 0.0045f, 1.0f, 2);
    b2->radius2 = 0.0055f;
    b2->kind = 7;    // outside the bar kinds: written as an empty text
    b2->grade = 12;  // outside the grades
    b2->rebuild = std::make_shared<rebarRebuildInfo>();
    b2->rebuild->kind = 1;
    b2->rebuild->name = "自定弯钩";
    auto b3 = bar("3", 0.0049f, 1.0f, 1);
    b3->rebuild = std::make_shared<rebarRebuildInfo>();
    b3->rebuild->kind = 3;
    b3->sketchPng = sketch;  // no width: no picture
    b3->sketchWidth = 0;
    b3->sketchHeight = 20;
    r.rebars = {b1, b2, b3};

    auto t1 = bar("T1", 0.004f, 2.4f, 3);
    t1->kind = 3;
    t1->name = "A80";
    t1->trussType = 1;
    t1->sketchPng = sketch;
    t1->sketchWidth = 40;
    t1->sketchHeight = 20;
    t1->sketch2Png = sketch;
    t1->sketch2Width = 40;
    t1->sketch2Height = 20;
    auto t2 = bar("T2", 0.004f, 0.04f, 1);  // too short for a truss bar
    t2->kind = 3;
    t2->name = "B70";
    r.trusses = {t1, t2};
    r.embeds1 = {part("XH1", "86X86", 2, "线盒")};
    r.embeds2 = {part("ZSJ1", "直径50", 3, "止水节")};
    r.embeds3 = {part("M 1", "86X86", 1, ""), part("M1", "86X86", 5, "")};

    auto* b = newDrawingRecord();
    b->result = makeAttachedDataRecord();
    b->result->plate->number = "1PCB-9";
    b->result->plate->totalCount = 1;
    b->result->plate->floorText = "2";
    p.sheets = {a, b};
}

// Scripted folder dialog, message boxes and console for one test.
class ScriptedUi {
public:
    ScriptedUi()
    {
        zel::globalSettings.clear();
        zel::userSettings.clear();
        zel::setCurrentUserName("tester");
        os::setFileDialogBackend(&dialogs);
        os::setMessageBoxBackend(&boxes);
    }
    ~ScriptedUi()
    {
        os::setFileDialogBackend(nullptr);
        os::setMessageBoxBackend(nullptr);
        zel::globalSettings.clear();
        zel::userSettings.clear();
    }
    void chooseFolder(const std::string& folder) { dialogs.answers.push_back(std::vector<std::string>{folder}); }

    os::ScriptedFileDialogs dialogs;
    os::ScriptedMessageBoxes boxes;
    testsupport::RecordingConsole console;
};

}  // namespace varkontest
