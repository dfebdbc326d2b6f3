// Reading a DXF reference drawing into a floor.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <new>

#include "dxf/DXF_IO.h"
#include "dxf/DrawingText.h"
#include "dxf/dx_data.h"
#include "dxf/dx_iface.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"
#include "dxfrw/DwgVersion.h"
#include "foundation/CurrentUser.h"
#include "foundation/FileDialogs.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {

// About 240 bytes a converted vertex (its line, the measure for the split, the split's pieces):
// a drawing at the budget takes a few hundred megabytes. A text takes about four vertices' room.
const size_t DXF_IO::kConvertedVertexBudget = 2'000'000;
const size_t DXF_IO::kTextBudgetShare = 4;

namespace {

constexpr const char* kReadFailed =
    "导入失败:文件版本过高或有无法识别的块，请尝试将所有块炸开并另存为cad2014版本，如果依然无法导入，请尝试将需要的"
    "图纸炸开后wblock成新文件，并另存为cad2014版本，或者将原图导出成dxf文件再导入";

// The user's words for why the reader refused the file: a damaged structure is named as such
// (with where the reader found it), not blamed on the version or on blocks.
std::string readFailureText(const std::string& error)
{
    const auto has = [&](const char* part) { return error.find(part) != std::string::npos; };
    if (has("cannot open") || has("can't read file") || has("cannot read"))
        return "导入失败：无法读取文件（" + error + "）";
    if (has("out of memory"))
        return "导入失败：图纸过大，内存不足";
    if (has("section expected") || has("section name expected") || has("not closed by ENDSEC") ||
        has("before its end marker"))
        return "导入失败：DXF文件结构有误，图元不在任何段中或段未正确结束（" + error +
               "），请在CAD中打开后另存为DXF再导入";
    return std::string(kReadFailed) + (error.empty() ? "" : "（" + error + "）");
}

// A layer's colour number as a palette index: an off layer stores it negated; 0 (by block) and
// 256 (by layer) mean the default 7.
int layerColourIndex(int colour)
{
    colour = std::abs(colour);
    if (colour == 0 || colour == 256)
        return 7;
    return std::clamp(colour, 1, 255);
}

// The version code of a real DWG drawing at the path; nothing for DXF or an unreadable file.
std::optional<std::string> dwgVersionAt(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[32] = {};
    in.read(head, sizeof head);
    return dxfrw::dwgVersionOf(std::string_view(head, static_cast<size_t>(in.gcount())));
}

// The name under which a kind read but never drawn is told to the user; null for the kinds the
// conversion draws (or that are parts of others: attribute definitions, vertices, viewports).
const char* kindNotDrawn(DRW::ETYPE type)
{
    if (type == DRW::DIMENSION || DRW::isDimensionKind(type))
        return "DIMENSION";
    switch (type) {
    case DRW::HATCH:
        return "HATCH";
    case DRW::IMAGE:
        return "IMAGE";
    case DRW::LEADER:
        return "LEADER";
    case DRW::POINT:
        return "POINT";
    case DRW::RAY:
        return "RAY";
    case DRW::SPLINE:
        return "SPLINE";
    case DRW::TRACE:
        return "TRACE";
    case DRW::UNDERLAY:
        return "UNDERLAY";
    case DRW::XLINE:
        return "XLINE";
    default:
        return nullptr;
    }
}

// The visible entities of the drawing that are not drawn, by kind: the model space's and those
// of every block it reaches through inserts, each block once.
std::map<std::string, size_t> countKindsNotDrawn(const std::vector<DRW_Entity*>& modelSpace,
                                                 const std::vector<dx_ifaceBlock*>& blocksByName)
{
    std::map<std::string, size_t> kinds;
    std::set<const dx_ifaceBlock*> reached;
    std::vector<const std::vector<DRW_Entity*>*> pending{&modelSpace};
    while (!pending.empty()) {
        const auto* entities = pending.back();
        pending.pop_back();
        for (const DRW_Entity* e : *entities) {
            if (!e || !e->visible)
                continue;
            if (const char* name = kindNotDrawn(e->eType)) {
                ++kinds[name];
            } else if (e->eType == DRW::INSERT) {
                const std::string& blockName = static_cast<const DRW_Insert*>(e)->name;
                const auto it = std::lower_bound(blocksByName.begin(), blocksByName.end(), blockName,
                                                 [](const dx_ifaceBlock* b, const std::string& n) { return b->name < n; });
                if (it != blocksByName.end() && (*it)->name == blockName && reached.insert(*it).second)
                    pending.push_back(&(*it)->entities);
            }
        }
    }
    return kinds;
}

}  // namespace

bool DXF_IO::importDrawing(bool layerFromInsert, StrReferenceGraph& drawing, const std::string* givenPath)
{
    // Whatever a drawing from outside makes the conversion run out of, the program goes on and the
    // floor keeps its drawing (the fresh one is swapped in only at the end).
    try {
        return importDrawingGuarded(layerFromInsert, drawing, givenPath);
    } catch (const std::bad_alloc&) {
        importData.reset();
        consolePrint("导入失败：图纸过大，内存不足", kConsoleError, kConsoleBlack);
        return false;
    } catch (const std::exception&) {
        importData.reset();
        consolePrint(kReadFailed, kConsoleError, kConsoleBlack);
        return false;
    }
}

bool DXF_IO::importDrawingGuarded(bool layerFromInsert, StrReferenceGraph& drawing, const std::string* givenPath)
{
    importTexts = 1;
    std::string path;
    if (givenPath) {
        path = *givenPath;
    } else {
        std::string folder = getSettingValue(currentUserName(), "PathImportDXF");
        static const std::string filter = std::string("*.DXF | *.DWG") + '\0' + "*.DXF;*.DWG" + '\0' + '\0';
        if (!showFileDialog(filter, path, false, folder.empty() ? nullptr : folder.c_str()))
            return false;
        setCurrentUserSettingValue("PathImportDXF", std::filesystem::path(path).parent_path().string());
    }
    if (std::filesystem::path(path).stem().empty())
        return false;

    // A DWG drawing cannot be read here: say so and leave the floor's drawing as it is.
    if (const auto version = dwgVersionAt(path)) {
        consolePrint("暂不支持直接读取DWG图纸（" + *version + "），请在CAD中另存为DXF格式后再导入", kConsoleError,
                     kConsoleBlack);
        return false;
    }

    // Everything is converted, coloured and split in a fresh drawing, swapped in only when it is
    // complete: whatever stops the import on the way leaves the floor's drawing as it was.
    StrReferenceGraph fresh;
    struct DropUnlessTaken {
        StrReferenceGraph& fresh;
        bool taken = false;
        ~DropUnlessTaken()
        {
            // Its text batches are registered with the window's manager.
            if (!taken)
                fresh.clear();
        }
    } dropFresh{fresh};
    importData = std::make_shared<dx_data>();
    bool read;
    std::string readError;
    {
        std::lock_guard lock(processLock());
        dx_iface reader;
        read = reader.fileImport(path, importData.get());
        readError = reader.lastError();
    }
    if (!read) {
        consolePrint(readFailureText(readError), kConsoleError, kConsoleBlack);
        return false;
    }

    unreadableTexts = 0;
    importRotations[0].FromAxes(VORN::Vector3::UNIT_X, VORN::Vector3::NEGATIVE_UNIT_Z, VORN::Vector3::UNIT_Y);
    importRotations[1] = VORN::Quaternion(VORN::Radian(static_cast<float>(3.14159265358979323846 / 2)),
                                          VORN::Vector3::UNIT_X);
    std::vector<dx_ifaceBlock*> blocks(importData->blocks.begin(), importData->blocks.end());
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const dx_ifaceBlock* a, const dx_ifaceBlock* b) { return a->name < b->name; });
    // Kinds the reader does not take and kinds it reads but no floor drawing shows, in one list.
    kindsNotDrawn = countKindsNotDrawn(importData->modelSpace->entities, blocks);
    for (const auto& [kind, count] : importData->unreadKinds)
        kindsNotDrawn[kind] += count;
    if (!kindsNotDrawn.empty()) {
        std::string kinds;
        for (const auto& [kind, count] : kindsNotDrawn)
            kinds += (kinds.empty() ? "" : "、") + kind + " " + std::to_string(count) + "个";
        consolePrint("已忽略不支持的图元：" + kinds + "，如需导入，请在CAD中将其炸开后重新导入", kConsoleError,
                     kConsoleBlack);
    }
    std::vector<DRW_MLineStyle*> styles(importData->mlineStyles.begin(), importData->mlineStyles.end());
    std::stable_sort(styles.begin(), styles.end(),
                     [](const DRW_MLineStyle* a, const DRW_MLineStyle* b) { return a->name < b->name; });
    measureDrawing(importData->modelSpace->entities, blocks);
    if (farAwayEntities) {
        consolePrint("已经忽略 " + std::to_string(farAwayEntities) + " 个离原点超过 9" +
                         " 万千米的图元，请注意检查图纸是否完整，如图纸缺失图元，请先将图纸设定到世界坐标系(CAD命令：ucs/"
                         "w)，再移到原点附近（CAD命令：move（0,0,0））后重新导入",
                     kConsoleError, kConsoleBlack);
    }

    // Drawing millimetres to metres on the floor plane: (x, y, z) -> (x, z, -y) / 1000.
    Matrix4d transform;
    transform.m[0][0] = 0.001;
    transform.m[1][1] = 0;
    transform.m[1][2] = 0.001;
    transform.m[2][1] = -0.001;
    transform.m[2][2] = 0;
    const double offset[3] = {-pointSum[0], -pointSum[1], -pointSum[2]};
    convertedVertices = 0;
    conversionCutShort = false;
    convertStack_.clear();
    lastItem_ = {};
    lastItemLayer_ = nullptr;
    layerItems_.clear();
    measuredLines_.clear();
    layerBatches_.clear();
    itemsDrawing_ = nullptr;
    layerLineCounts_.clear();
    if (!layersLookedUpEachEntity && !linesBuiltAside)
        countLayerLines(layerFromInsert, blocks);
    for (DRW_Entity* e : importData->modelSpace->entities) {
        const DRW_Insert* top = (layerFromInsert && e->eType == DRW::INSERT) ? static_cast<DRW_Insert*>(e) : nullptr;
        convertEntity(transform, offset, e, fresh, blocks, styles, top);
    }
    if (unsoundEntities)
        consolePrint("已经忽略 " + std::to_string(unsoundEntities) +
                         " 个数值无效的图元（坐标、角度或半径不是有限数，或半径为负或过大），请在CAD中检查后重新导入",
                     kConsoleError, kConsoleBlack);
    if (conversionCutShort || measureCutShort)
        consolePrint("图纸中的图元过多（块展开后超过 " + std::to_string(convertedVertexBudget / 10000) +
                         " 万个顶点），已停止转换超出的部分，请在CAD中删去不需要的部分或将图纸分成几部分后分别导入",
                     kConsoleError, kConsoleBlack);

    // Flatten onto the floor plane (the conversion placed every vertex there and oriented each
    // line with arcs; the first form walks the lines again to do it); each item's outline tells
    // its listeners once.
    for (auto& [name, items] : fresh.entityLayerMap)
        for (auto& object : items)
            if (auto* shape = dynamic_cast<Shape3D*>(object.get()); shape && shape->outline) {
                if (linesFlattenedAfterwards)
                    for (SingleLine& line : shape->outline->lines) {
                        for (auto& v : line.vertices)
                            v.y = 0;
                        // Arcs of a line that has no vertex off their chord (a circle, an arc)
                        // take their plane from the line's orientation: the floor plane.
                        if (line.hasArcEdges()) {
                            line.updateOrientation();
                            line.markArcsStale();
                        }
                    }
                shape->outline->notifyListeners();
            }
    for (auto& [name, batches] : fresh.textLayerMap)
        for (auto& batch : batches)
            for (auto& element : batch->snapshot()) {
                VORN::Vector3 p = element->position;
                p.z = 0;
                element->setPosition(p);
            }

    // Layer colours, by the layer table's order; a layer missing from it keeps the default. The
    // shapes are held here: an item whose layer name reads like an earlier one's is dropped by
    // the renaming below before the colours are applied.
    std::vector<std::pair<std::shared_ptr<Shape3D>, int>> colours;
    for (const DRW_Layer& layer : importData->layers) {
        auto it = fresh.entityLayerMap.find(layer.name);
        if (it == fresh.entityLayerMap.end() || it->second.empty())
            continue;
        auto shape = std::dynamic_pointer_cast<Shape3D>(it->second.front());
        if (!shape || std::any_of(colours.begin(), colours.end(), [&](const auto& c) { return c.first == shape; }))
            continue;
        colours.emplace_back(shape, layerColourIndex(layer.color));
    }

    // Layer names as readable text (a name that cannot be read gets a stable number); of two
    // names reading the same, the first in byte order keeps its items.
    decltype(fresh.entityLayerMap) entities;
    for (auto& [name, items] : fresh.entityLayerMap)
        entities.emplace(decodeDrawingText(name).second, std::move(items));
    decltype(fresh.textLayerMap) texts;
    for (auto& [name, batches] : fresh.textLayerMap)
        texts.emplace(decodeDrawingText(name).second, std::move(batches));

    for (auto& [shape, colour] : colours)
        if (shape->outline)
            for (SingleLine& line : shape->outline->lines)
                line.displayFlags = (line.displayFlags & ~0x1FFu) | static_cast<uint32_t>(colour);

    fresh.entityLayerMap = std::move(entities);
    fresh.textLayerMap = std::move(texts);
    for (const auto& [name, items] : fresh.entityLayerMap)
        fresh.entityLayers.insert(name);
    for (const auto& [name, batches] : fresh.textLayerMap)
        fresh.textLayers.insert(name);
    fresh.refreshDisplay();
    // Few huge entities and text groups per layer are cut into pieces of bounded size.
    fresh.splitImported(layersLookedUpEachEntity, &measuredLines_);
    measuredLines_.clear();
    layerItems_.clear();
    itemsDrawing_ = nullptr;

    // Complete: the floor's drawing gives way to it (nothing below takes memory).
    drawing.clear();
    drawing.name = path;
    std::swap(drawing.entityLayerMap, fresh.entityLayerMap);
    std::swap(drawing.textLayerMap, fresh.textLayerMap);
    std::swap(drawing.entityLayers, fresh.entityLayers);
    std::swap(drawing.textLayers, fresh.textLayers);
    dropFresh.taken = true;
    drawing.refreshDisplay();

    if (unreadableTexts)
        consolePrint("部分文字无法识别，这将导致梁标注及柱标注无法识别，请尝试将需要的图纸炸开后，并将原图导出成dxf文件再导入",
                     kConsoleError, kConsoleBlack);
    const bool anyLine = std::any_of(drawing.entityLayerMap.begin(), drawing.entityLayerMap.end(),
                                     [](const auto& layer) { return !layer.second.empty(); });
    const bool anyText = std::any_of(drawing.textLayerMap.begin(), drawing.textLayerMap.end(),
                                     [](const auto& layer) { return !layer.second.empty(); });
    if (!anyLine && !anyText)
        consolePrint("导入的图纸中没有可识别的图元（直线、多段线、圆弧、圆、文字或块），图纸为空", kConsoleError,
                     kConsoleBlack);
    else if (!farAwayEntities && !unsoundEntities && !conversionCutShort && !measureCutShort && !insertDepthExceeded)
        consolePrint("导入完成", kConsoleHint, kConsoleBlack);
    return true;
}

}  // namespace zel
