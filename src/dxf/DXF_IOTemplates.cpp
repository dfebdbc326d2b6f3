// Sheet templates: the built-in A2 title block and template drawings referred to as external
// references; the measuring of read drawings they share with the reference-drawing import.
#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <map>
#include <mutex>

#include "dxf/DXF_IO.h"
#include "dxf/DocumentLock.h"
#include "dxf/dx_data.h"
#include "dxf/dx_iface.h"
#include "dxfrw/DRW_Entities.h"
#include "foundation/LogBase.h"
#include "layout/LayoutSet_Base.h"
#include "layout/LayoutSet_Contents.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr std::string_view kFrameLayer = "PC-图框";

}  // namespace

void DXF_IO::measureDrawing(const std::vector<DRW_Entity*>& modelSpace, const std::vector<dx_ifaceBlock*>& blocks)
{
    for (DRW_Entity* e : modelSpace)
        normaliseExtrusion(e);
    for (dx_ifaceBlock* b : blocks)
        if (b)
            for (DRW_Entity* e : b->entities)
                normaliseExtrusion(e);
    std::vector<dx_ifaceBlock*> byName;
    for (dx_ifaceBlock* b : blocks)
        if (b)
            byName.push_back(b);
    std::stable_sort(byName.begin(), byName.end(),
                     [](const dx_ifaceBlock* a, const dx_ifaceBlock* b) { return a->name < b->name; });

    auto reset = [this] {
        for (int i = 0; i < 3; ++i) {
            extentsMin[i] = FLT_MAX;
            extentsMax[i] = -FLT_MAX;
            pointSum[i] = 0;
        }
        pointCount = 0;
    };
    const Matrix4d identity;
    reset();
    skippedEntities.clear();
    skippedLookup.clear();
    farAwayEntities = 0;
    unsoundEntities = 0;
    insertDepthExceeded = false;
    measuredPoints = 0;
    measureBudgeted = true;
    measureCutShort = false;
    for (DRW_Entity* e : modelSpace)
        accumulateExtents(identity, e, byName, true, true);
    std::sort(skippedEntities.begin(), skippedEntities.end());
    // Points of an entity found too far away part of the way through count already: measured
    // again without what was left out. When nothing was, the first pass's sums are the second's.
    if (!skippedEntities.empty() || extentsMeasuredTwice) {
        reset();
        measuredPoints = 0;
        measureCutShort = false;
        for (DRW_Entity* e : modelSpace)
            accumulateExtents(identity, e, byName, false, false);
    }
    if (pointCount != 0)
        for (double& v : pointSum)
            v /= static_cast<double>(pointCount);
    if (insertDepthExceeded)
        consolePrint("图纸中的块嵌套过深或引用了自身，已忽略超出部分", kConsoleError, kConsoleBlack);
}

DRW_LWPolyline* DXF_IO::addFrameRect(float left, float top, float width, float height, std::string_view layer,
                                     float lineWidth)
{
    const std::vector<Vector3> points{
        {left, top, 0},
        {left + width, top, 0},
        {left + width, top - height, 0},
        {left, top - height, 0},
        {left, lineWidth > 0 ? top + lineWidth / 2 : top, 0},
    };
    return addPolyline(points, layer, lineWidth, "BYLAYER", 256);
}

void DXF_IO::drawTitleBlockTemplate()
{
    if (!data)
        return;
    auto scope = beginBlock("tz_template", Vector3(0, 0, 0), kFrameLayer, false);
    auto line = [this](float x0, float y0, float x1, float y1) {
        addLine(Vector3(x0, y0, 0), Vector3(x1, y1, 0), kFrameLayer, "BYLAYER", 256);
    };
    auto rule = [this](float x0, float y0, float x1, float y1, float width) {
        addPolyline({Vector3(x0, y0, 0), Vector3(x1, y1, 0)}, kFrameLayer, width, "BYLAYER", 256);
    };
    auto caption = [this](std::string_view text, float x, float y, float height, float rotation = 0) {
        if (DRW_Text* t = addText(text, Vector3(x, y, 0), height, kFrameLayer, 256, 1.0f)) {
            t->style = DRW_Name("TK_Text");
            t->angle = rotation;
        }
    };

    addFrameRect(0, 420, 594, 420, kFrameLayer, 0);
    addFrameRect(25, 410, 559, 400, kFrameLayer, 1.44f);

    // Sign-off strip in the binding margin.
    line(10, 410, 25, 410);
    line(10, 410, 10, 277.16f);
    line(17.48f, 400.56f, 17.48f, 277.16f);
    caption("专业会签", 10, 404.8f, 2.52f);
    caption("CONFIRMED BY", 10, 401.36f, 1.2f);
    for (float y : {400.56f, 378.48f, 360.6f, 338.52f, 319.44f, 297.36f, 277.16f})
        line(10, y, 25, y);
    caption("暖    通", 15.2f, 364.2f, 2.52f, 90);
    caption("总    图", 22.4f, 364.2f, 2.52f, 90);
    caption("给 排 水", 15.2f, 323.04f, 2.52f, 90);
    caption("电    气", 22.4f, 323.04f, 2.52f, 90);
    caption("建    筑", 15.2f, 280.76f, 2.52f, 90);
    caption("结    构", 22.4f, 280.76f, 2.52f, 90);

    // Title column.
    rule(519, 410, 519, 10, 1.44f);
    struct Row {
        float bottom;
        float ruleWidth;  // of the rule at the row's bottom; negative: the frame closes the row
    };
    const Row rows[] = {{378.08f, 0},    {339, 0},   {321, 0.36f}, {276, 0.36f}, {267, 0}, {258, 0}, {249, 0},
                        {240, 0},        {231, 0},   {222, 0},     {213, 0.36f}, {175, 0}, {137, 0.36f},
                        {122, 0},        {107, 0},   {92, 0.36f},  {46, 0},      {37, 0},  {28, 0},  {19, 0},
                        {10, -1}};
    for (const Row& r : rows)
        if (r.ruleWidth >= 0)
            rule(519, r.bottom, 584, r.bottom, r.ruleWidth);
    struct Caption {
        const char* text;
        float x, y, height;
    };
    const Caption captions[] = {
        {"合作设计单位 CO-OPERATED WIDTH", 519.4f, 316.28f, 2.52f},
        {"审定", 519.8f, 271.6f, 2.52f},
        {"AUTHORIZED BY", 519.8f, 268.4f, 1.44f},
        {"审核", 519.8f, 262.6f, 2.52f},
        {"REVIEWED BY", 519.8f, 259.4f, 1.44f},
        {"项目负责人", 519.8f, 253.6f, 2.52f},
        {"PROJECT LEADER", 519.8f, 250.4f, 1.44f},
        {"专业负责", 519.8f, 244.6f, 2.52f},
        {"PROFESSION BY", 519.8f, 241.4f, 1.44f},
        {"校对", 519.8f, 235.6f, 2.52f},
        {"CHECKED BY", 519.8f, 232.4f, 1.44f},
        {"设计", 519.8f, 226.6f, 2.52f},
        {"DESIGNED BY", 519.8f, 223.4f, 1.44f},
        {"绘图", 519.8f, 217.6f, 2.52f},
        {"DRAWN BY", 519.8f, 214.4f, 1.44f},
        {"出图章", 519.8f, 208.6f, 2.52f},
        {"STAMP 1", 531.8f, 208.6f, 2.52f},
        {"本出图须加盖我公司出图章，否则无效", 548.2f, 178.6f, 1.44f},
        {"注册建筑师/注册结构师 专用章", 519.8f, 170.6f, 2.52f},
        {"STAMP 2", 570.6f, 170.6f, 1.44f},
        {"建设单位", 519.8f, 132.6f, 2.52f},
        {"DEVELOPMENT ORGANIZATION", 535.8f, 132.6f, 1.8f},
        {"工程名称", 519.8f, 117.6f, 2.52f},
        {"PROJECT", 535.8f, 117.6f, 1.8f},
        {"项目名称", 519.8f, 102.6f, 2.52f},
        {"ITEM", 535.8f, 102.6f, 1.8f},
        {"图名", 519.8f, 87.6f, 2.52f},
        {"DRAWING TITLE", 527.8f, 87.6f, 1.8f},
        {"工程编号", 519.8f, 41.6f, 2.52f},
        {"JOB NO.", 519.8f, 38, 1.44f},
        {"专 业", 519.8f, 32.6f, 2.52f},
        {"DISCIPLINE", 519.8f, 29, 1.44f},
        {"图 号", 552.32f, 32.6f, 2.52f},
        {"DRAWING NO.", 552.32f, 29, 1.44f},
        {"比 例", 519.8f, 23.6f, 2.52f},
        {"SCALE", 519.8f, 20, 1.44f},
        {"阶 段", 552.32f, 23.6f, 2.52f},
        {"STATUS", 552.32f, 20, 1.44f},
        {"日 期", 519.8f, 14.6f, 2.52f},
        {"DATE", 519.8f, 11, 1.44f},
        {"版 次", 552.32f, 14.6f, 2.52f},
        {"VERSION NO.", 552.32f, 11, 1.44f},
    };
    for (const Caption& c : captions)
        caption(c.text, c.x, c.y, c.height);
    line(540.72f, 276, 540.72f, 213);
    line(556, 276, 556, 213);
    rule(551.52f, 37, 551.52f, 10, 0);
}

bool DXF_IO::loadSheetTemplate(const std::string& path, const std::string& blockName)
{
    measureCutShort = false;
    importData = std::make_shared<dx_data>();
    {
        std::lock_guard lock(processLock());
        dx_iface reader;
        bool read = reader.fileImport(path, importData.get());
        // Shipped templates are DXF files beside the ".dwg" name the layouts keep.
        const std::filesystem::path sibling = std::filesystem::path(path).replace_extension(".dxf");
        if (!read && sibling != std::filesystem::path(path)) {
            std::error_code ec;
            if (std::filesystem::exists(sibling, ec)) {
                importData = std::make_shared<dx_data>();
                read = reader.fileImport(sibling.string(), importData.get());
            }
        }
        if (!read)
            return false;
    }
    std::vector<dx_ifaceBlock*> blocks(importData->blocks.begin(), importData->blocks.end());
    measureDrawing(importData->modelSpace->entities, blocks);
    // Measured once here, within the budget: a template whose blocks fan out beyond it is refused,
    // since every later walk of the document (the save's measure and writer) would go all the way.
    if (measureCutShort)
        return false;
    for (double v : extentsMin)
        if (v == FLT_MAX)
            return false;
    if (!data)
        return false;

    // The template's drawing is copied into the file block: a reference to the template's file
    // would show nothing where that file is missing (a DWG beside the DXF we read is never
    // written here), and the contents pages and sheets would print without their frames and grids.
    auto* file = new dx_ifaceBlock;
    file->name = blockName + "_file";
    std::vector<dx_ifaceBlock*> copied;
    copyTemplateEntities(*importData, importData->modelSpace->entities, blockName + "_", *file, copied);
    for (const DRW_Layer& layer : importData->layers) {
        bool known = false;
        for (const DRW_Layer& own : data->layers)
            known = known || own.name == layer.name;
        if (!known)
            data->layers.push_back(layer);
    }
    auto* block = new dx_ifaceBlock;
    block->name = blockName;
    block->basePoint = DRW_Coord(extentsMin[0], extentsMin[1], extentsMin[2]);
    auto* insert = new DRW_Insert;
    insert->name = file->name;
    insert->layer = "0";
    block->entities.push_back(insert);
    DocumentLock lock(mutex);
    for (dx_ifaceBlock* b : copied)
        data->blocks.push_back(b);
    data->blocks.push_back(file);
    data->blocks.push_back(block);
    return true;
}

void DXF_IO::copyTemplateEntities(const dx_data& source, const std::vector<DRW_Entity*>& entities,
                                  const std::string& prefix, dx_ifaceBlock& into, std::vector<dx_ifaceBlock*>& copied)
{
    for (const DRW_Entity* e : entities) {
        if (!e || DRW::isDimensionKind(e->eType))
            continue;  // a dimension's picture block is the reading program's; a frame has none
        DRW_Entity* copy = e->clone();
        if (copy->eType == DRW::INSERT) {
            // The template's own blocks come along under names of this template.
            auto* insert = static_cast<DRW_Insert*>(copy);
            const std::string name = prefix + insert->name;
            const dx_ifaceBlock* original = nullptr;
            for (const dx_ifaceBlock* b : source.blocks)
                if (b->name == insert->name)
                    original = b;
            bool done = false;
            for (const dx_ifaceBlock* b : copied)
                done = done || b->name == name;
            if (!original || copied.size() > 4096) {
                delete copy;
                continue;
            }
            insert->name = name;
            if (!done) {
                auto* block = new dx_ifaceBlock;
                block->name = name;
                block->basePoint = original->basePoint;
                copied.push_back(block);
                copyTemplateEntities(source, original->entities, prefix, *block, copied);
            }
        }
        into.entities.push_back(copy);
    }
}

void DXF_IO::loadSheetTemplates(const std::vector<const LayoutSet_Base*>& layouts, const LayoutSet_Contents& contents)
{
    std::map<std::string, std::string> templates;
    for (const LayoutSet_Base* layout : layouts) {
        if (!layout)
            continue;
        const std::string key = layout->frameName.rfind("default", 0) == 0 ? "default" : layout->frameName;
        templates.emplace(key, layout->frameBlock);
    }
    templates.emplace(contents.templatePath, contents.templateBlock);
    for (const auto& [key, name] : templates) {
        if (key == "default") {
            drawTitleBlockTemplate();
            continue;
        }
        if (loadSheetTemplate(key, name) || !data)
            continue;
        // Every sheet of this layout inserts the block: an empty one keeps the drawing valid.
        if (!findBlock(name)) {
            auto* empty = new dx_ifaceBlock;
            empty->name = name;
            DocumentLock lock(mutex);
            data->blocks.push_back(empty);
        }
        if (measureCutShort)
            consolePrint("图框模板图元过多（块展开后超过 " + std::to_string(convertedVertexBudget / 10000) +
                             " 万个顶点），已不使用该模板：" + key,
                         kConsoleError, kConsoleBlack);
        else
            consolePrint("图框模板文件无法读取：" + key, kConsoleError, kConsoleBlack);
    }
}

}  // namespace zel
