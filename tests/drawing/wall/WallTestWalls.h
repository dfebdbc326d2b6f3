// Walls built through the real wall code for the wall sheet tests.
#pragma once

#include <memory>
#include <vector>

#include <string>

#include "ScriptRows.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_base.h"

namespace zel::walltest {

// A sleeve bar of a flat part's sleeve group with a plate of the type and name at its start.
inline void addPlateBar(subwall_base& part, int32_t type, const std::string& name, float barRadius)
{
    RebarBatch* group = barGroupInSlot(part, 2);
    auto bar = group->addRebar(RebarKind::Plain);
    MultiLine shape;
    shape.addPoint({0, 0, 0});
    shape.addPoint({0, 1, 0});
    bar->setShape(shape);
    bar->assignRadius(barRadius);
    auto plate = makeAnchorPlate();
    plate->type = type;
    plate->name = name;
    plate->barRadius = barRadius;
    bar->editStartPlate() = plate;
}

// A built-in catalogue record of the name (made when missing) set to the type.
inline std::shared_ptr<WallBuildInProperty> builtInRecord(const std::string& name, int32_t type)
{
    auto r = std::dynamic_pointer_cast<WallBuildInProperty>(getPropertyLibrary(kPropertyWallBuildIn).getOrCreate(name));
    r->type = type;
    return r;
}

// A 6 x 2.9 x 0.2 wall with a window from x 2 to 3, 0.9 to 2 high: flat part, edge member, the
// wall below the window, edge member, flat part, and the coupling beam. With bars when regenerated.
inline std::shared_ptr<Wall_prefab3D> windowWall(bool regenerated)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6, 2.9f, 0.2f};
    wall->addOpening(wall->clampOpening({2, 2, 3, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    if (regenerated)
        wall->regenerate();
    return wall;
}

inline std::vector<int32_t> kindsOf(const std::vector<subwall_base*>& parts)
{
    std::vector<int32_t> out;
    for (const subwall_base* p : parts)
        out.push_back(p->kind);
    return out;
}

}  // namespace zel::walltest

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "TestPaths.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "layout/SheetElementLists.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel::walltest {

// What drawing must leave as it was: the statistics record's rows, boxes and lines, and the bars of
// every group of the wall and of its parts (the built-in line group among them).
inline std::string wallDigest(const Wall_prefab3D& wall)
{
    std::ostringstream out;
    const auto bars = [&](const RebarBatch* g) {
        if (!g)
            return;
        for (const auto& bar : g->copyRebarList(true)) {
            out << bar.get() << ' ' << bar->barClassCode << ' ' << bar->offset.x << ' ' << bar->offset.y << ' '
                << bar->offset.z;
            for (const auto& line : bar->shape.lines)
                for (const auto& v : line.vertices)
                    out << ' ' << v.x << ',' << v.y << ',' << v.z;
            out << '\n';
        }
    };
    for (const auto& r : wall.statistics.barRows)
        out << r.legendCode << ' ' << r.barClassCode << ' ' << r.bar.get() << ' ' << r.lineIndex << ' ' << r.count
            << '\n';
    for (const RebarBatch* g : {wall.barGroupA, wall.barGroupPE, wall.barGroupB, wall.barGroupC, wall.barGroupD,
                                wall.barGroupCV, wall.barGroupCH, wall.barGroupCS, wall.barGroupE, wall.barGroupF,
                                wall.barGroupG, wall.barGroupH})
        bars(g);
    for (int32_t kind : {1, 16, 32, 256, 512}) {
        for (subwall_base* part : wall.subWallsOfKind(kind)) {
            std::vector<RebarBatch*> groups;
            part->collectRebarBatches(groups);
            for (RebarBatch* g : groups)
                bars(g);
        }
    }
    for (const auto& [part, box] : wall.statistics.partBarBoxes)
        out << part << ' ' << box.min.x << ' ' << box.max.y << '\n';
    const WallStatistics& s = wall.statistics;
    out << s.centreLines.size() << ' ' << s.edgeDimLines.size() << ' ' << s.solidDimLines.size() << ' '
        << s.barMarkLines.size() << ' ' << s.heightMarkLines.size() << ' ' << s.bodyMin.x << ' ' << s.bodyMax.y << ' '
        << s.overallMin.z << ' ' << s.overallMax.x << '\n';
    return out.str();
}

// What wall_sheet_readback.py prints of a drawing, by key.
using ReadBack = std::multimap<std::string, std::vector<std::string>>;

inline ReadBack readBackDxf(const std::string& path, std::string& raw)
{
    return testsupport::readScriptRows("tests/drawing/wall/wall_sheet_readback.py", path, raw);
}

// The wall's whole detail sheet on an A1 layout at 1:40 (frame templates loaded, face marks on every
// side) saved at the path, drawn with the given sheet switches; the switches are restored after.
inline void saveWallSheet(Wall_prefab3D& wall, const std::string& path, const std::array<SheetElementSwitch, 8>& switches,
                          const VORN::Vector3& origin)
{
    const auto saved = wallSheetOptions;
    wallSheetOptions = switches;
    auto layout = std::make_shared<LayoutSet_WallOutFrame>("w", LayoutRect(0, 0.594f, 1.682f, 0), 40.0f);
    // The shipped contents page by its path in the source tree, under a block name of its own, as
    // the export names it: the layout's own relative path is read only from the program's folder,
    // and without a name the page's rows would insert an empty block and stand in no frame.
    auto contents = std::make_shared<LayoutSet_Contents>();
    contents->templatePath = std::string(KVTA_SOURCE_DIR) + "/" + LayoutSet_Contents::kDefaultTemplatePath;
    contents->templateBlock = "CONTENTS";
    auto doc = std::make_shared<DXF_IO>();
    EXPECT_TRUE(doc->newDocument(path, false));
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    doc->exportOptions->wallSides = 0xF;
    doc->loadSheetTemplates({layout.get()}, *contents);
    EXPECT_EQ(wall.drawDetailSheet(nullptr, doc, origin, layout, contents, 1, {&wall}, "", 0, false), 0);
    EXPECT_TRUE(doc->save()) << doc->lastError();
    wallSheetOptions = saved;
}

// A drawing printed by LibreCAD's dxf2pdf beside it: whether LibreCAD is there, its exit code and
// output, and of the PDF (pdf_pages_ink.py) the page count and the share of dark pixels of the
// first page (-1 pages when the PDF could not be read).
struct LibreCadPrint {
    bool available = false;
    int rc = -1;
    std::string out;
    int pages = -1;
    double ink = 0;
};

inline LibreCadPrint printWithLibreCad(const std::string& dxfPath)
{
    LibreCadPrint print;
    print.available = std::filesystem::exists("/usr/bin/librecad");
    if (!print.available)
        return print;
    const std::string pdf = std::filesystem::path(dxfPath).replace_extension(".pdf").string();
    print.rc = testsupport::runProgram(
        {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a", "-o", pdf, dxfPath}, &print.out);
    const std::string probe = std::string(KVTA_SOURCE_DIR) + "/tests/drawing/wall/pdf_pages_ink.py";
    std::string info;
    if (std::filesystem::exists(pdf) && testsupport::runProgram({testsupport::debianPython(), probe, pdf}, &info) == 0) {
        std::istringstream in(info);
        for (std::string key, value; in >> key >> value;) {
            if (key == "pages")
                print.pages = std::stoi(value);
            if (key == "ink")
                print.ink = std::stod(value);
        }
    }
    print.out += info;
    return print;
}

}  // namespace zel::walltest
