// The preparation of the drawing and plan exports on the application thread: members gathered
// into ordered records, layouts cloned and ordered, file names made, the user asked about
// numbering gaps and existing files, and every file tested for writing without emptying it.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_map>

#include "building/BuildingHelpers.h"
#include "building/BuildingMembers.h"
#include "building/NumberingChecks.h"
#include "building/NumberingState.h"
#include "catalogue/ComponentNumbering.h"
#include "export/DrawingExport.h"
#include "drawing/plan/FloorPlanAnnotations.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/LogBase.h"
#include "foundation/NaturalOrder.h"
#include "foundation/StartupFolder.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "beam/Beam2.h"
#include "beam/BeamInstallOrder.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "column/Column2.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace fs = std::filesystem;

namespace {

void printError(bool on, const std::string& text)
{
    if (on)
        consolePrint(text, kConsoleError, kConsoleBlack);
}

bool askYesNo(const std::string& text)
{
    os::MessageBoxRequest request;
    request.text = text;
    request.caption = "确认";
    request.buttons = os::MessageBoxButtons::YesNo;
    request.icon = os::MessageBoxIcon::Question;
    return os::showMessageBox(request) == os::MessageBoxAnswer::Yes;
}

int layoutKindOf(uint32_t typeFlag)
{
    switch (typeFlag) {
    case kExportSlabPanels: return 0;
    case kExportBeams: return 1;
    case kExportColumns: return 2;
    case kExportWalls: return 3;
    default: return 4;
    }
}

std::string projectFileOf()
{
    return DrawingExportHooks::projectFile ? DrawingExportHooks::projectFile() : std::string();
}

// The numbering question: empty when the numbers have neither gaps nor duplicates.
std::string numberingQuestion(uint32_t typeFlag)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return {};
    // The members' lists are read once for both checks.
    const NumberingReport report = checkNumbering(manager->buildingMembers(), typeFlag);
    const NumberGapReport& gaps = report.gaps;
    const std::vector<std::string>& duplicates = report.duplicates;
    if (gaps.empty() && duplicates.empty())
        return {};
    std::string text = "检测到编号\n";
    if (!gaps.empty()) {
        text += "不连续：\n";
        for (const auto& [label, numbers] : gaps) {
            text += label + "  ";
            for (int64_t n : numbers)
                text += std::to_string(n) + "  ";
            text += "\n";
        }
    }
    if (!duplicates.empty()) {
        text += "有重复：\n";
        // The names are compared with their separators between prefix, name and suffix; the
        // user reads them as the members show them.
        for (std::string name : duplicates) {
            for (size_t at = name.find("[]"); at != std::string::npos; at = name.find("[]", at))
                name.erase(at, 2);
            text += name + "  ";
        }
    }
    return text + "\n是否要继续导出？";
}

// The extent (width, height) a member's sheet needs, in model metres.
std::pair<float, float> memberExtent(uint32_t typeFlag, BaseObject& member)
{
    const VORN::Aabb own = memberSheetBox(member);
    const VORN::Vector3 half = own.isFinite() ? own.getHalfSize() : VORN::Vector3::ZERO;
    switch (typeFlag) {
    case kExportWalls: {
        auto& wall = static_cast<Wall_prefab3D&>(member);
        return {wall.length(), 1.5f * wall.precastSize().y};
    }
    case kExportColumns: {
        auto& column = static_cast<Column2&>(member);
        VORN::Aabb box = own;
        if (column.barBounds.isFinite())
            box.merge(column.barBounds);
        BaseObject* floor = member.findFloorLayer();
        const float storey = floor ? static_cast<FloorLayer*>(floor)->storeyHeight : 3.0f;
        return {box.isFinite() ? 2 * box.getHalfSize().x : 0.0f, storey + 0.3f};
    }
    case kExportBeams: return {2 * half.x, 2 * half.y};
    default: return {2 * half.x, 2 * half.z};
    }
}

// The shipped contents template of the program's folder, when it is there.
std::string shippedContentsTemplate()
{
    std::error_code ec;
    const fs::path shipped = fs::path(startupFolder.empty() ? std::string(".") : startupFolder) /
                             LayoutSet_Contents::kDefaultTemplatePath;
    return fs::is_regular_file(shipped, ec) ? shipped.string() : std::string();
}

// The contents pages' rows stand in the columns of the shipped template (an A4 page with the
// rows' grid and headers); the sheets' title block, a page of another size without a grid, only
// when that file is missing.
std::shared_ptr<LayoutSet_Contents> defaultContents()
{
    auto contents = std::make_shared<LayoutSet_Contents>();
    const std::string shipped = shippedContentsTemplate();
    contents->templatePath = shipped.empty() ? std::string("default") : shipped;
    return contents;
}

// Test-free template lookup: a missing template file is looked up in the project's folder, and
// the shipped contents template in the program's folder.
bool findTemplate(std::string& path, const std::string& projectFile)
{
    std::error_code ec;
    if (path.rfind("default", 0) == 0 || fs::is_regular_file(path, ec))
        return true;
    if (path == LayoutSet_Contents::kDefaultTemplatePath) {
        if (std::string shipped = shippedContentsTemplate(); !shipped.empty()) {
            path = shipped;
            return true;
        }
    }
    if (projectFile.empty())
        return false;
    const fs::path candidate = fs::path(projectFile).parent_path() / fs::path(path).filename();
    if (fs::is_regular_file(candidate, ec)) {
        path = candidate.string();
        return true;
    }
    return false;
}

}  // namespace

namespace {

// Bars rebuild their shape lazily when first weighed; that write must not happen on the export's
// workers while a sheet reads the same bar, so pending rebuilds are done here.
void settlePendingBarRebuilds(BaseObject& member)
{
    for (const auto& child : member.getChildren()) {
        if (!child || child->isRemoved() || child->getTypeFlag() != RebarBatch::kTypeFlag)
            continue;
        const auto settle = [](const std::shared_ptr<RebarData>& bar) {
            if (bar && bar->rebuildPending) {
                bar->rebuildPending = false;
                bar->rebuild();
            }
        };
        auto& group = static_cast<RebarBatch&>(*child);
        for (const auto& bar : group.copyRebarList(true))
            settle(bar);
        // The member bars of the trusses are weighed the same way.
        for (const auto& truss : group.copyWalkingList())
            for (const auto& bar : truss->bars)
                settle(bar);
    }
}

}  // namespace

void refreshExportMembers(FloorLayer& floor, uint32_t typeFlag)
{
    // Members of floors that were hidden when they changed still wait for their regeneration
    // (the frames regenerate the shown floors only): every floor is brought up to date first,
    // so that each storey's sheets show the bars their settings give, and the links between
    // storeys are settled before any floor's statistics are taken.
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->regenerateEveryFloorNow();
    for (const auto& member : exportMembersOf(floor, typeFlag))
        settlePendingBarRebuilds(*member);
    switch (typeFlag) {
    case kExportWalls:
        for (Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>())
            wall->collectRebarStatistics(false);
        break;
    case kExportColumns:
        for (Column2* column : floor.childrenOfType<Column2>())
            if (column->layerColours)
                column->collectRebarStatistics();
        break;
    case kExportStairs:
    case Stair::kTypeFlag:
        for (Stair* stair : floor.childrenOfType<Stair>())
            for (subStairStair* flight : stair->collectFlights(false))
                flight->prepareDrawingData();
        break;
    default: break;
    }
}

void reportMembersWithoutBars(const std::vector<std::shared_ptr<BaseObject>>& members, uint32_t typeFlag)
{
    if (typeFlag != kExportColumns && typeFlag != kExportBeams)
        return;
    std::string noSetting, bare;
    std::set<std::string> named;
    const auto add = [&named](std::string& list, const std::string& name) {
        if (named.insert(name).second)
            list += (list.empty() ? "" : "、") + name;
    };
    for (const auto& member : members) {
        // Named as their sheets name them.
        if (const auto* column = dynamic_cast<const Column2*>(member.get()); column && column->layerColours) {
            if (!column->findDrawingSetting())
                add(noSetting, column->getName());
            else if (!column->hasDetailBars())
                add(bare, makeQualifiedName(*member, false));
        } else if (const auto* beam = dynamic_cast<const Beam2*>(member.get()); beam && beam->isPrecast()) {
            if (!beam->hasDetailBars())
                add(bare, makeQualifiedName(*member, false));
        }
    }
    if (!noSetting.empty())
        consolePrint("预制柱 " + noSetting + " 没有柱详图，其详图中没有钢筋；请在柱设置中指定柱详图", kConsoleError,
                     kConsoleBlack);
    if (!bare.empty()) {
        const bool columns = typeFlag == kExportColumns;
        consolePrint(std::string(columns ? "预制柱 " : "预制梁 ") + bare + " 未生成钢筋，其详图和清单中没有钢筋；请检查" +
                         (columns ? "柱设置" : "梁设置"),
                     kConsoleError, kConsoleBlack);
    }
}

// ---- file names ---------------------------------------------------------------------------------

std::string exportKindSuffix(uint32_t typeFlag)
{
    switch (typeFlag) {
    case kExportSlabPanels: return "-板";
    case kExportBeams: return "-梁";
    case kExportColumns: return "-柱";
    case kExportWalls: return "-墙";
    case kExportStairs:
    case Stair::kTypeFlag: return "-楼梯";
    default: return {};
    }
}

std::string exportBaseFile(const std::string& outputPath, const std::string& projectFile, const std::string& suffix)
{
    std::error_code ec;
    if (!outputPath.empty() && fs::is_directory(outputPath, ec)) {
        std::string name = projectFile.empty() ? std::string() : fs::path(projectFile).stem().string();
        if (name.empty())
            name = "VAZozoruz";
        return (fs::path(outputPath) / (name + suffix + ".dxf")).string();
    }
    return outputPath;
}

bool splitExportFile(const std::string& file, std::string& stem, std::string& extension)
{
    const size_t slash = file.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart || dot == nameStart)
        return false;
    stem = file.substr(0, dot);
    extension = file.substr(dot + 1);
    return true;
}

std::string floorDrawingFileName(const std::string& stem, const std::string& extension, int firstStorey,
                                 int storeyCount)
{
    std::string name = stem + "_" + std::to_string(firstStorey);
    if (storeyCount > 1)
        name += "_" + std::to_string(firstStorey + storeyCount - 1);
    return name + "F." + extension;
}

bool canWriteExportFile(const std::string& file)
{
    std::error_code ec;
    const fs::path path(file);
    // An existing name must be a file (through its links); whether it may be replaced is the
    // save's to find out, which reports a refusal as a failed file.
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec))
        return false;
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    if (!fs::is_directory(folder, ec))
        return false;
    // A probe beside the file, removed again: the real file is never created or emptied here.
    std::string probe = (folder / ".kvta-write-test-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    fs::remove(probe, ec);
    return true;
}

// ---- records ------------------------------------------------------------------------------------

std::vector<std::shared_ptr<BaseObject>> exportMembersOf(FloorLayer& floor, uint32_t typeFlag)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    switch (typeFlag) {
    case kExportSlabPanels:
        for (Plate* region : floor.childrenOfType<Plate>())
            if (region->splitIntoPanels)
                for (subPlate* panel : region->childrenOfType<subPlate>())
                    out.push_back(panel->shared_from_this());
        break;
    case kExportBeams:
        for (Beam2* beam : floor.childrenOfType<Beam2>())
            if (beam->isPrecast())
                out.push_back(beam->shared_from_this());
        break;
    case kExportColumns:
        for (Column2* column : floor.childrenOfType<Column2>())
            if (column->layerColours)
                out.push_back(column->shared_from_this());
        break;
    case kExportWalls:
        for (Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>())
            out.push_back(wall->shared_from_this());
        break;
    default:
        for (Stair* stair : floor.childrenOfType<Stair>())
            for (subStairStair* flight : stair->collectFlights(false))
                out.push_back(flight->shared_from_this());
        break;
    }
    return out;
}

std::string nothingToExportMessage(uint32_t typeFlag)
{
    // Beams, columns and walls are drawn only once they are precast; cast-in-place ones of a
    // recognised floor are made precast in phase 1's panel.
    const char* kind = typeFlag == kExportBeams ? "梁" : typeFlag == kExportColumns ? "柱" : typeFlag == kExportWalls ? "墙" : nullptr;
    if (!kind)
        return "没有选中要导出的构件或者楼层中没有构件，已退出......";
    return std::string("所选楼层中没有预制") + kind + "（现浇构件不出图），请先在“预制、非预制设置”面板中将" + kind +
           "设为预制后再导出，已退出......";
}

bool exportMemberLess(BaseObject* a, BaseObject* b) { return memberOrderLess(a, b); }

bool addUniqueMember(std::set<BaseObject*>& set, BaseObject* member) { return member && set.insert(member).second; }

namespace {

// Member order without the identity: records compare by their first members' floor, area and
// name only, so that equal ones keep their order.
bool keyLessWithoutIdentity(const MemberOrderKey& a, const MemberOrderKey& b)
{
    if (a.floorIndex != b.floorIndex)
        return a.floorIndex < b.floorIndex;
    if (a.areaIndex != b.areaIndex)
        return a.areaIndex < b.areaIndex;
    if (a.naturalKey != b.naturalKey)
        return a.naturalKey < b.naturalKey;
    return a.name < b.name;
}

}  // namespace

bool exportDataSetLess(const baseExportDataSet& a, const baseExportDataSet& b)
{
    if (a.members.empty() || b.members.empty())
        return !a.members.empty() && b.members.empty();
    return keyLessWithoutIdentity(memberOrderKey(*a.members.front()), memberOrderKey(*b.members.front()));
}

namespace {

// A member's place in one floor's drawing, taken once per member: on the floor or not, its
// numbering area and its qualified name (only for members on the floor).
struct FloorOrderKey {
    bool onFloor = false;
    int32_t areaIndex = -1;
    std::string name;
};

FloorOrderKey floorOrderKey(const FloorLayer* floor, BaseObject* member)
{
    FloorOrderKey key;
    key.onFloor = floor && member && member->findFloorLayer() == floor;
    if (key.onFloor) {
        key.areaIndex = floor->findNumberingAreaIndex(*member);
        key.name = makeQualifiedName(*member, false);
    }
    return key;
}

bool floorOrderLess(const FloorOrderKey& a, const FloorOrderKey& b)
{
    if (!a.onFloor)
        return false;
    if (!b.onFloor)
        return true;
    if (a.areaIndex != b.areaIndex)
        return a.areaIndex < b.areaIndex;
    return naturalOrderLess(a.name, b.name);
}

// Stable sort of the items by their keys, each key computed once.
template <typename Item, typename MakeKey>
void stableSortByFloorKeys(std::vector<Item>& items, MakeKey makeKey)
{
    if (items.size() < 2)
        return;
    std::vector<std::pair<FloorOrderKey, size_t>> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys.emplace_back(makeKey(items[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return floorOrderLess(a.first, b.first); });
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(items[key.second]));
    items = std::move(sorted);
}

}  // namespace

bool memberOnFloorLess(const FloorLayer* floor, BaseObject* a, BaseObject* b)
{
    return floorOrderLess(floorOrderKey(floor, a), floorOrderKey(floor, b));
}

bool exportDataSetOnFloorLess(const FloorLayer* floor, const baseExportDataSet& a, const baseExportDataSet& b)
{
    if (a.members.empty() || b.members.empty())
        return !a.members.empty() && b.members.empty();
    return memberOnFloorLess(floor, a.members.front().get(), b.members.front().get());
}

void sortExportDataSetsForFloor(DataSetList& sets, const FloorLayer* floor)
{
    for (baseExportDataSet& set : sets)
        stableSortByFloorKeys(set.members,
                              [floor](const std::shared_ptr<BaseObject>& m) { return floorOrderKey(floor, m.get()); });
    // Records without members go last: after every record on another floor as well.
    std::stable_partition(sets.begin(), sets.end(), [](const baseExportDataSet& s) { return !s.members.empty(); });
    const auto filled = std::find_if(sets.begin(), sets.end(), [](const baseExportDataSet& s) { return s.members.empty(); });
    DataSetList withMembers(std::make_move_iterator(sets.begin()), std::make_move_iterator(filled));
    DataSetList empty(std::make_move_iterator(filled), std::make_move_iterator(sets.end()));
    stableSortByFloorKeys(withMembers, [floor](const baseExportDataSet& s) {
        return floorOrderKey(floor, s.members.front().get());
    });
    sets = std::move(withMembers);
    for (baseExportDataSet& s : empty)
        sets.push_back(std::move(s));
}

void buildExportDataSets(const std::vector<std::shared_ptr<BaseObject>>& members, const ExportDxfParm& parm,
                         size_t floorCount, bool restartPerFloor, DataSetList& all, std::vector<DataSetList>& perFloor)
{
    // The member order's keys, taken once per member; members are handled by their index.
    std::vector<MemberOrderKey> keys;
    keys.reserve(members.size());
    for (const std::shared_ptr<BaseObject>& member : members)
        keys.push_back(memberOrderKey(*member));
    const auto floorOf = [&keys](size_t m) {
        const int32_t f = keys[m].floorIndex;
        return f == INT_MAX ? -1 : int(f);
    };

    // Identical members share an identity group: they form one record (per floor when
    // classifying by floor). Members the numbering has not reached are taken as identical when
    // they carry one qualified name; a member with neither stands alone.
    std::map<std::tuple<int64_t, std::string, int>, size_t> index;
    std::vector<std::vector<size_t>> groups;
    for (size_t m = 0; m < members.size(); ++m) {
        const int64_t identity = identityGroup(*members[m]);
        const MemberOrderKey& key = keys[m];
        const int floorKey = parm.classifyByFloor ? floorOf(m) : -1;
        if (!parm.mergeByFirstType && (identity >= 0 || !key.name.empty())) {
            auto [it, fresh] = index.try_emplace({identity, identity >= 0 ? std::string() : key.name, floorKey},
                                                 groups.size());
            if (!fresh) {
                groups[it->second].push_back(m);
                continue;
            }
        }
        groups.push_back({m});
    }
    for (std::vector<size_t>& group : groups)
        std::sort(group.begin(), group.end(), [&keys](size_t a, size_t b) { return memberOrderLess(keys[a], keys[b]); });
    // Records by their first members, without a further tie-break (equal ones keep their order).
    std::stable_sort(groups.begin(), groups.end(), [&keys](const std::vector<size_t>& a, const std::vector<size_t>& b) {
        return keyLessWithoutIdentity(keys[a.front()], keys[b.front()]);
    });
    all.clear();
    all.reserve(groups.size());
    int32_t sequence = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        baseExportDataSet set;
        set.members.reserve(groups[g].size());
        for (size_t m : groups[g])
            set.members.push_back(members[m]);
        set.floorIndex = floorOf(groups[g].front());
        if (restartPerFloor && g > 0 && set.floorIndex != all.back().floorIndex)
            sequence = 0;
        set.sheetNumber = sequence++;
        all.push_back(std::move(set));
    }
    perFloor.assign(floorCount, {});
    std::vector<bool> filed(floorCount, false);
    for (size_t g = 0; g < groups.size(); ++g) {
        std::fill(filed.begin(), filed.end(), false);
        for (size_t k = 0; k < groups[g].size(); ++k) {
            const int f = floorOf(groups[g][k]);
            if (f < 0 || size_t(f) >= floorCount || filed[size_t(f)])
                continue;
            filed[size_t(f)] = true;
            baseExportDataSet copy = all[g];
            copy.onOtherFloor = k != 0;
            perFloor[size_t(f)].push_back(std::move(copy));
        }
    }
}

// ---- layouts ------------------------------------------------------------------------------------

float layoutSortWidth(const LayoutSet_Base& layout)
{
    return layout.vertical ? layoutRectHeight(layout.sheetRect) : layoutRectWidth(layout.sheetRect);
}

std::shared_ptr<LayoutSet_Base> makeDefaultLayout(uint32_t typeFlag, const std::string& sheetName, float scale)
{
    float height = 0.42f, width = 0.594f;
    if (sheetName == "a1")
        height = 0.62f, width = 0.794f;
    else if (sheetName == "a3")
        height = 0.32f, width = 0.394f;
    if (typeFlag == kExportWalls)
        width *= 2;
    const LayoutRect sheet(0, height, width, 0);
    std::shared_ptr<LayoutSet_Base> layout;
    switch (typeFlag) {
    case kExportSlabPanels: layout = std::make_shared<LayoutSet_SubPlate>(sheetName, sheet, scale); break;
    case kExportBeams: layout = std::make_shared<LayoutSet_Beam>(sheetName, sheet, scale); break;
    case kExportColumns: layout = std::make_shared<LayoutSet_Column>(sheetName, sheet, scale); break;
    case kExportWalls: layout = std::make_shared<LayoutSet_WallOutFrame>(sheetName, sheet, scale); break;
    default: layout = std::make_shared<LayoutSet_SubStair>(sheetName, sheet, scale); break;
    }
    return layout;
}

std::shared_ptr<LayoutSet_Base> cloneLayout(const LayoutSet_Base& source) { return source.clone(); }

// ---- the preparation ----------------------------------------------------------------------------

namespace {

uint32_t numberingKindOf(uint32_t typeFlag) { return typeFlag == Stair::kTypeFlag ? kExportStairs : typeFlag; }

// Numbers the members of the kind as the export compares them (its tolerance, the turned and
// install-direction options, per floor when classifying by floor), so that identical members
// share an identity group. The building's members are collected once: a run with a floor mask
// groups within that floor only. When the project's numbering collects the same records (every
// kind but slab panels compared by outline only), the collection is kept, unnumbered, in
// `projectStore` for restoreProjectNumbering, so that the members' records are built once.
void numberMembersForExport(const BuildingRecord& building, const ExportDxfParm& parm, uint32_t typeFlag,
                            std::optional<ComponentNumbering>& projectStore)
{
    const uint32_t kind = numberingKindOf(typeFlag);
    uint32_t word = 0x13357u;
    if (parm.tryRotate180)
        word |= kNumberReversedMatches;
    if (parm.checkInstallDirection)
        word |= 0x200000u;
    ComponentNumbering store;
    store.collectAllFloors(kind, parm.mergeOnlyByOutline);
    // Numbering writes the records alone (their numbers and grouping marks), never the values
    // or the collected components: the kept collection is this one with its records as they were
    // collected, so only the records are copied, not the values of every member.
    const bool keep = !parm.mergeOnlyByOutline || kind != kExportSlabPanels;
    std::vector<ComponentRecord> unnumbered;
    if (keep)
        unnumbered = store.records;
    if (!parm.classifyByFloor) {
        numberComponentsOfType(store, kind, parm.identityTolerance, word, ~uint64_t{0});
    } else {
        for (const auto& object : building.floors)
            if (object && !object->isRemoved())
                numberComponentsOfType(store, kind, parm.identityTolerance, word,
                                       numberingFloorBit(static_cast<FloorLayer&>(*object).floorId));
    }
    if (keep) {
        store.records = std::move(unnumbered);
        projectStore = std::move(store);
    }
}

// The project's own numbering of the kind over all floors, on the given collection when there is
// one (its records unnumbered), else on a fresh one.
void restoreProjectNumbering(uint32_t typeFlag, std::optional<ComponentNumbering> collected = std::nullopt)
{
    const ObjectManager* objects = ObjectManager::getSingletonPtr();
    const uint32_t kind = numberingKindOf(typeFlag);
    ComponentNumbering store;
    if (collected)
        store = std::move(*collected);
    else
        store.collectAllFloors(kind, false);
    numberComponentsOfType(store, kind, objects ? objects->numberingMode : 0,
                           (objects ? objects->numberingFlags : 0u) | kNumberAllLists, ~uint64_t{0});
}

// Numbering plans label panels by their group codes (names off): true when one of the chosen
// plans does and a panel of the chosen floors that numbering may reach has no code yet, so that
// the project's numbering must run before the plans are drawn. Codes the panels carry are kept.
bool numberingPlansNeedPanelCodes(const ExportDxfParm& parm)
{
    bool codes = false;
    for (int plan = 1; plan <= 4; ++plan) {
        if (!(parm.contentFlags & (1ull << (31 + plan))))
            continue;
        const uint64_t word = numberingPlanWord(parm.contentFlags, plan);
        codes |= (word & kPlanLabelGroupCode) && (word & kPlanPanelInfo) && !(word & kPlanLabelName);
    }
    if (!codes)
        return false;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        for (Plate* region : floor->childrenOfType<Plate>())
            for (subPlate* panel : region->panels())
                if (panel && takesPartInNumbering(*panel) && identityGroup(*panel) < 0)
                    return true;
    }
    return false;
}

}  // namespace

int prepareDrawingExport(BuildingRecord& building, const std::shared_ptr<ExportDxfParm>& parm, uint32_t typeFlag,
                         DrawingExportPreparation& out, bool printMessages)
{
    out = {};
    if (!parm || parm->floors.empty()) {
        printError(printMessages, "没有楼层，无法导出......");
        return kPrepareNoFloor;
    }

    // The members' drawing data made current on this thread, so that the tasks only read.
    if (parm->selectionOnly) {
        for (const auto& object : building.floors)
            if (object && !object->isRemoved())
                refreshExportMembers(static_cast<FloorLayer&>(*object), typeFlag);
    } else {
        for (FloorLayer* floor : parm->floors)
            if (floor)
                refreshExportMembers(*floor, typeFlag);
    }

    // Numbering check.
    if (printMessages) {
        const std::string question = numberingQuestion(typeFlag == Stair::kTypeFlag ? kExportStairs : typeFlag);
        if (!question.empty() && !askYesNo(question)) {
            printError(true, "已取消导出......");
            return kPrepareCancelled;
        }
    }

    // Layouts: clones of the manager's, so that the export never changes them.
    const std::string projectFile = projectFileOf();
    LayoutManager* manager = LayoutManager::getSingletonPtr();
    LayoutList layouts;
    if (manager) {
        manager->ensureRows(int32_t(building.floors.size()));
        for (const std::shared_ptr<LayoutSet_Base>& layout : manager->setList(layoutKindOf(typeFlag))) {
            if (!layout)
                continue;
            std::shared_ptr<LayoutSet_Base> copy = cloneLayout(*layout);
            if (!findTemplate(copy->frameName, projectFile)) {
                printError(printMessages, "无法找到文件：" + fs::path(copy->frameName).filename().string() + " ，" +
                                              " 已忽略该布局...");
                continue;
            }
            layouts.push_back(copy);
        }
        if (manager->contents) {
            auto contents = std::make_shared<LayoutSet_Contents>(*manager->contents);
            if (findTemplate(contents->templatePath, projectFile)) {
                out.contents = contents;
            } else {
                printError(printMessages, "无法找到文件：" + fs::path(contents->templatePath).filename().string() +
                                              " ，" + " 已忽略该目录...");
            }
        }
    }
    if (!out.contents)
        out.contents = defaultContents();
    if (layouts.empty()) {
        const int32_t paper = manager ? manager->defaultPaper : 1;
        const std::string sheet = paper == 0 ? "a3" : paper == 2 ? "a1" : "a2";
        float scale = 25;
        if (typeFlag == kExportBeams)
            scale = paper == 2 ? 30 : 40;
        else if (typeFlag == kExportColumns)
            scale = 30;
        else if (typeFlag != kExportSlabPanels)
            scale = 40;
        auto layout = makeDefaultLayout(typeFlag, sheet, scale);
        layout->frameName = paper == 0 ? "default_A3" : paper == 2 ? "default_A1" : "default_A2";
        layouts.push_back(layout);
    }
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const auto& a, const auto& b) { return layoutSortWidth(*a) < layoutSortWidth(*b); });

    // Members and records.
    std::vector<std::shared_ptr<BaseObject>> members;
    size_t floorCount = 0;
    for (const auto& object : building.floors)
        if (object)
            floorCount = std::max(floorCount, size_t(std::max(0, static_cast<FloorLayer&>(*object).floorId)) + 1);
    if (parm->selectionOnly) {
        // The selected members of the kind, and the members of selected owners (slab regions,
        // stairs); each once.
        std::set<BaseObject*> chosen;
        if (DrawingExportHooks::selectedObjects)
            for (const auto& object : DrawingExportHooks::selectedObjects())
                if (object)
                    chosen.insert(object.get());
        std::set<BaseObject*> taken;
        for (const auto& object : building.floors)
            if (object && !object->isRemoved())
                for (const auto& member : exportMembersOf(static_cast<FloorLayer&>(*object), typeFlag)) {
                    const auto owner = member->getOwner().lock();
                    if (!chosen.count(member.get()) && !(owner && chosen.count(owner.get())))
                        continue;
                    if (typeFlag == kExportSlabPanels && static_cast<subPlate&>(*member).isNonStandardWidth())
                        continue;
                    if (addUniqueMember(taken, member.get()))
                        members.push_back(member);
                }
    } else {
        for (const auto& object : building.floors)
            if (object && !object->isRemoved())
                for (const auto& member : exportMembersOf(static_cast<FloorLayer&>(*object), typeFlag))
                    members.push_back(member);
    }
    // Identical members by the export's own comparison; the project's numbering comes back on
    // every way out from here.
    // A precast column or beam without bars is drawn bare: its sheet is written, and the console
    // names it.
    if (printMessages)
        reportMembersWithoutBars(members, typeFlag);
    struct NumberingRestore {
        uint32_t kind;
        std::optional<ComponentNumbering> collected;
        ~NumberingRestore() { restoreProjectNumbering(kind, std::move(collected)); }
    } restoreNumbering{typeFlag, std::nullopt};
    numberMembersForExport(building, *parm, typeFlag, restoreNumbering.collected);
    const bool restart = manager && manager->numberPerFloor;
    buildExportDataSets(members, *parm, parm->selectionOnly ? 1 : floorCount, restart, out.all, out.perFloor);
    if (parm->selectionOnly && !out.perFloor.empty()) {
        out.perFloor[0] = out.all;
    }
    if (out.all.empty()) {
        printError(printMessages, nothingToExportMessage(typeFlag));
        return kPrepareNothingToExport;
    }

    // Auto scale: the largest layout is enlarged, within bounds, until the largest member fits.
    if (printMessages && parm->autoScale) {
        float width = 0, height = 0;
        for (const baseExportDataSet& set : out.all)
            for (const auto& member : set.members) {
                const auto [w, h] = memberExtent(typeFlag, *member);
                width = std::max(width, w), height = std::max(height, h);
            }
        const float textHeight = manager ? manager->tableTextHeight : kDefaultTableTextHeight;
        int clones = 0;
        while (layouts.back()->exceedsFirstArea(width, height, textHeight)) {
            if (clones >= 50 || layouts.back()->scale >= 1000) {
                consolePrint("自动放大比例已到上限，最大的构件仍放不下", kConsoleHint, kConsoleBlack);
                break;
            }
            std::shared_ptr<LayoutSet_Base> bigger = cloneLayout(*layouts.back());
            const float next = (std::floor(bigger->scale * 0.1f) + 1) * 10;
            bigger->setScale(next / bigger->scale);
            bigger->scale = next;
            layouts.push_back(bigger);
            ++clones;
        }
    }
    float smallest = layouts.front()->scale;
    for (const auto& layout : layouts)
        smallest = std::min(smallest, layout->scale);
    out.contents->setScale(smallest);

    // File names.
    const std::string base = exportBaseFile(parm->outputFolder, projectFile, exportKindSuffix(typeFlag));
    std::string stem, extension;
    if (!splitExportFile(base, stem, extension)) {
        printError(printMessages, "文件名错误，无法导出......");
        return kPrepareBadFileName;
    }
    if (parm->selectionOnly) {
        out.files.push_back(stem + "_手动选择." + extension);
    } else {
        out.overviewFile = stem + "_Bom表." + extension;
        for (FloorLayer* floor : parm->floors)
            out.files.push_back(floor ? floorDrawingFileName(stem, extension, floor->startFloorNumber(), floor->storeyCount)
                                      : std::string());
    }
    std::vector<std::string> named;
    if (!out.overviewFile.empty())
        named.push_back(out.overviewFile);
    named.insert(named.end(), out.files.begin(), out.files.end());
    std::error_code ec;
    if (std::any_of(named.begin(), named.end(), [&](const std::string& f) { return fs::exists(f, ec); }) &&
        !askYesNo("文件已存在,您确定要覆盖吗?")) {
        printError(printMessages, "已取消导出......");
        return kPrepareCancelled;
    }
    consolePrint("正在输出到CAD文件......", kConsoleHint, kConsoleBlack);
    for (const std::string& file : named)
        if (!canWriteExportFile(file)) {
            printError(printMessages, "无法读写文件，请请确保没有程序打开了要导出的文件......");
            return kPrepareCannotWrite;
        }

    // Title blocks: one block name per distinct template; the frames moved to the origin.
    std::map<std::string, std::string> blocks;
    int counter = 1;
    for (const auto& layout : layouts) {
        const bool standard = layout->frameName.rfind("default", 0) == 0;
        const std::string key = standard ? "default" : layout->frameName;
        auto it = blocks.find(key);
        if (it == blocks.end())
            it = blocks.emplace(key, standard ? std::string("default") : "user_tk" + std::to_string(counter++)).first;
        layout->frameBlock = it->second;
        layout->moveToOrigin();
    }
    // The built-in contents sheet uses the built-in title block; a template file its own block.
    out.contents->templateBlock =
        out.contents->templatePath.rfind("default", 0) == 0 ? std::string("tz_template") : std::string("user_content");
    out.contents->moveToOrigin();

    // Upright and turned layouts for slab panels chosen by their lift direction.
    if (typeFlag == kExportSlabPanels && parm->layoutByLiftDirection != 0) {
        LayoutList upright, turned;
        for (const auto& layout : layouts)
            (layout->vertical ? turned : upright).push_back(layout);
        const auto flipped = [](const LayoutList& from, bool vertical) {
            LayoutList list;
            for (const auto& layout : from) {
                auto copy = cloneLayout(*layout);
                copy->vertical = vertical;
                copy->arrangeForOrientation();
                list.push_back(copy);
            }
            return list;
        };
        if (turned.empty())
            turned = flipped(upright, true);
        else if (upright.empty())
            upright = flipped(turned, false);
        out.layouts = upright;
        out.turnedLayouts = turned;
    } else {
        out.layouts = layouts;
    }
    return kPrepareOk;
}

int preparePlanExport(BuildingRecord& building, const std::shared_ptr<ExportDxfParm>& parm, PlanExportFiles& out)
{
    (void)building;
    out = {};
    const auto fail = [](int code, const std::string& text) {
        consolePrint(text, kConsoleError, kConsoleBlack);
        return code & 0xff;
    };
    if (!parm || parm->floors.empty())
        return fail(kPrepareNoFloor, "没有楼层，无法导出......");
    // The plans draw the members' bars (the columns' among them) of every chosen storey.
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->regenerateEveryFloorNow();
    const std::string base = exportBaseFile(parm->outputFolder, projectFileOf(), "");
    std::string stem, extension;
    if (!splitExportFile(base, stem, extension))
        return fail(kPrepareBadFileName, "文件名错误，无法导出......");
    const uint64_t f = parm->contentFlags;
    if (f & (uint64_t(0xf) << 32))
        out.numberingPlan = stem + "_pm." + extension;
    if (f & (uint64_t(1) << 36))
        out.barAssemblyPlan = stem + "_钢筋拼装图." + extension;
    if (f & (uint64_t(1) << 37)) {
        out.planLayout = stem + "_平面布置图." + extension;
        const bool tc = std::any_of(parm->floors.begin(), parm->floors.end(), [](FloorLayer* floor) {
            if (!floor)
                return false;
            for (Plate* region : floor->childrenOfType<Plate>())
                if (auto setting = region->effectivePlateSetting(); setting && setting->slabType == 2)
                    return true;
            return false;
        });
        if (tc)
            out.workbook = stem + "_TC.xlsx";
    }
    const std::vector<const std::string*> order{&out.numberingPlan, &out.barAssemblyPlan, &out.workbook,
                                                &out.planLayout};
    std::error_code ec;
    if (std::any_of(order.begin(), order.end(), [&](const std::string* name) { return !name->empty() && fs::exists(*name, ec); }) &&
        !askYesNo("文件已存在,您确定要覆盖吗?"))
        return fail(kPrepareCancelled, "已取消导出......");
    consolePrint("正在输出到CAD文件......", kConsoleHint, kConsoleBlack);
    for (const std::string* file : order)
        if (!file->empty() && !canWriteExportFile(*file))
            return fail(kPrepareCannotWrite, "无法读写文件，请请确保没有程序打开了要导出的文件......");
    if (numberingPlansNeedPanelCodes(*parm))
        restoreProjectNumbering(kExportSlabPanels);
    // The beams' installation numbers of numbering plan 3: a floor whose beams never had their
    // order computed (a project made from an import, the sample) gets it here, on this thread,
    // before the tasks read it.
    if (f & (uint64_t(1) << 34))
        for (FloorLayer* floor : parm->floors) {
            if (!floor)
                continue;
            const auto beams = floor->childrenOfType<Beam2>();
            if (std::any_of(beams.begin(), beams.end(),
                            [](const Beam2* beam) { return beam && !beam->isRemoved() && beam->installOrder[0] == 0; }))
                BeamInstallOrder::compute(*floor, false);
        }
    return kPrepareOk;
}

}  // namespace zel
