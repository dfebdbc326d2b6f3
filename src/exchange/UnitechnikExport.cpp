/*
 * Writes one Unitechnik file for each slab panel or wall of the chosen floors. startProductionData
 * checks the options, makes the folder and plans the element names of the whole building into a
 * log, then runs one floor task per distinct floor, on the pool or in place. A floor task has a
 * document built per element and hands it to writeUnitechnikElement, which claims the name,
 * composes, encodes and writes. The tasks meet in the log, whose mutex guards names, messages,
 * counters and cached truss weights. finishProductionData prints the messages once the tasks are
 * over and picks the closing line from the counters.
 */
#include "exchange/UnitechnikExport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <system_error>
#include <utility>

#include "dxf/ExportDxfParm.h"
#include "exchange/IFC_IO.h"
#include "exchange/UnitechnikRead.h"
#include "exchange/UnitechnikWriters.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/CurrentUser.h"
#include "foundation/LogBase.h"
#include "foundation/OpenProjectPath.h"
#include "model/ObjectManager.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

using VORN::Vector3;

// ---- the export log ------------------------------------------------------------------------------

bool UnitechnikExportLog::claimName(const std::string& name, const void* element)
{
    std::lock_guard lock(mutex_);
    // A planned name belongs to the element planned first under it, so another element with the
    // same name is refused whichever task comes first. Its owner may claim it repeatedly.
    if (const auto it = planned_.find(name); it != planned_.end())
        return it->second == element;
    // A name outside the plan goes to its first claimant; a second claim fails, even one by the
    // same element.
    return names_.insert(name).second;
}

// Both emplace calls keep an existing entry. If two panels share the name "YB-1", planned_ keeps
// the first panel while plannedNames_ records the name for both, so the second still learns its
// name from nameOf and is then turned down by claimName.
void UnitechnikExportLog::planNames(const std::vector<std::pair<std::string, const void*>>& elements)
{
    std::lock_guard lock(mutex_);
    for (const auto& [name, element] : elements) {
        planned_.emplace(name, element);
        plannedNames_.emplace(element, name);
    }
}

std::string UnitechnikExportLog::nameOf(const void* element, const std::string& otherwise) const
{
    std::lock_guard lock(mutex_);
    const auto it = plannedNames_.find(element);
    return it != plannedNames_.end() ? it->second : otherwise;
}

// Stays false after a plan that found no elements; a floor task then plans again, which adds
// nothing to an unchanged building.
bool UnitechnikExportLog::planned() const
{
    std::lock_guard lock(mutex_);
    return !plannedNames_.empty();
}

// Each write failure is an unwritten file too, so writeFailures_ never exceeds unwritten_.
// finishProductionData relies on this to tell a folder problem from refused names or values.
void UnitechnikExportLog::countUnwritten(bool writeFailure)
{
    std::lock_guard lock(mutex_);
    ++unwritten_;
    writeFailures_ += writeFailure ? 1 : 0;
}

int UnitechnikExportLog::unwritten() const
{
    std::lock_guard lock(mutex_);
    return unwritten_;
}

int UnitechnikExportLog::writeFailures() const
{
    std::lock_guard lock(mutex_);
    return writeFailures_;
}

// Puts the storey in front of a name that occurs on two or more storeys. "YB-1" on storeys 2 and 3
// becomes "2YB-1" and "3YB-1"; a repeated "A1" with the base prefix "YB-" becomes "2YB-A1".
// Repeats within one storey stay equal, because the set holds storeys and not elements, and
// claimName settles those later. The result matches the input index for index.
std::vector<std::string> unitechnikExportNames(const std::vector<UnitechnikNamedElement>& elements)
{
    std::map<std::string, std::set<int>> storeysOf;
    for (const UnitechnikNamedElement& e : elements)
        storeysOf[e.name].insert(e.storey);
    std::vector<std::string> out;
    out.reserve(elements.size());
    for (const UnitechnikNamedElement& e : elements) {
        if (storeysOf[e.name].size() < 2) {
            out.push_back(e.name);
            continue;
        }
        const bool prefixed = !e.basePrefix.empty() && e.name.rfind(e.basePrefix, 0) == 0;
        out.push_back(std::to_string(e.storey) + (prefixed ? "" : e.basePrefix) + e.name);
    }
    return out;
}

void UnitechnikExportLog::add(int level, const std::string& text)
{
    std::lock_guard lock(mutex_);
    messages_.emplace_back(level, text);
}

std::vector<std::pair<int, std::string>> UnitechnikExportLog::messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

// Counts the messages still held: after printAll has taken them out the result is 0.
int UnitechnikExportLog::errorCount() const
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& m : messages_)
        n += m.first == kConsoleError ? 1 : 0;
    return n;
}

// Looks the weight up by the content of the truss, so equal trusses are measured once per log.
// Whatever trussWeightReadOnly starts to read from a truss or its bars has to be added to the key
// too, or different trusses would share a weight.
double UnitechnikExportLog::trussWeight(const walkingReinforcement& truss)
{
    // The key: every number the weight is computed from, byte for byte.
    std::string key;
    const auto add = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
    add(&truss.steelPipe, sizeof truss.steelPipe);
    add(&truss.tubeDiameter, sizeof truss.tubeDiameter);
    add(&truss.tubeWallThickness, sizeof truss.tubeWallThickness);
    for (const auto& bar : truss.bars) {
        // An empty slot leaves its own mark, because the slot matters: with a steel pipe, slot 0
        // is weighed as a tube, and slots 1 and 3 as bars.
        key += bar ? 'b' : '-';
        if (!bar)
            continue;
        // The bar's lock ends with each pass of the loop, so it is neither held while the log's
        // mutex is taken nor when the weight function locks the same bar again.
        std::lock_guard lock(bar->mutex);
        add(&bar->radius, sizeof bar->radius);
        add(&bar->baseSwapped, sizeof bar->baseSwapped);
        // Both lists go into the key, since baseSwapped decides which of them is weighed. The
        // as_const gives the two pointers one type, which the braced list needs.
        for (const SingleLineList* lines : {&bar->shape.lines, &std::as_const(bar->baseLines)})
            for (const SingleLine& line : *lines) {
                key += line.closed ? 'c' : 'o';
                add(&line.arcMode, sizeof line.arcMode);
                add(&line.sweepRadius, sizeof line.sweepRadius);
                for (const auto& v : line.vertices) {
                    // The values are gathered in a plain array first, so the key takes in four
                    // adjacent floats and does not depend on how a vertex is laid out.
                    const float values[4] = {v.x, v.y, v.z, v.arcValue};
                    add(values, sizeof values);
                    add(&v.segmentsPerCircle, sizeof v.segmentsPerCircle);
                }
                key += '|';
            }
    }
    {
        // The lookup has a block of its own so that the mutex is free during the measuring below,
        // and other tasks can go on logging.
        std::lock_guard lock(mutex_);
        if (const auto it = trussWeights_.find(key); it != trussWeights_.end())
            return it->second;
    }
    const double weight = trussWeightReadOnly(truss);
    std::lock_guard lock(mutex_);
    // Two tasks may have measured equal trusses at the same time. The emplace then keeps the first
    // entry, and each task returns the value it computed.
    trussWeights_.emplace(std::move(key), weight);
    return weight;
}

void UnitechnikExportLog::printAll()
{
    std::vector<std::pair<int, std::string>> out;
    {
        std::lock_guard lock(mutex_);
        // Swapping the messages out allows the printing to run without the lock, and leaves the
        // log empty, so a later call does not print them again.
        out.swap(messages_);
    }
    for (const auto& [level, text] : out)
        consolePrint(text, level, kConsoleBlack);
}

// ---- frames --------------------------------------------------------------------------------------

Vector3 ExportFrame::apply(const Vector3& local) const
{
    const Vector3 w = model * local;
    // The plan view turns the model's upward y axis into z: a world point (1, 3, -2) becomes (1,
    // 2, 3).
    Vector3 v = planView ? Vector3(w.x, -w.z, w.y) : w;
    // A quarter turn counter-clockwise about z, applied after the plan view: (1, 2, 3) becomes
    // (-2, 1, 3). The origin in toExportFramePoint is subtracted after this turn, so it has to be
    // given in turned coordinates.
    if (turned)
        v = Vector3(-v.y, v.x, v.z);
    return v;
}

// The origin is subtracted in double and the difference rounded to float once. The depth z has no
// origin and passes unchanged.
Vector3 toExportFramePoint(const ExportFrameOrigin& origin, const ExportFrame& frame, const Vector3& point)
{
    const Vector3 v = frame.apply(point);
    return Vector3(float(double(v.x) - origin.ox), float(double(v.y) - origin.oy), v.z);
}

namespace {

// Copies the line for its other attributes, then replaces every vertex position. The offset is
// added in local coordinates, before the frame turns the point.
void mapLine(const ExportFrameOrigin& origin, SingleLine& target, const SingleLine& source, const Vector3& offset,
             const ExportFrame& frame, int depthAxis)
{
    target = source;
    for (size_t i = 0; i < source.vertices.size(); ++i) {
        const auto& v = source.vertices[i];
        Vector3 p = toExportFramePoint(origin, frame, v.position() + offset);
        // Without keepDepth the transformed z is dropped for the local depth: y for axis 1, z for
        // axis 2. With axis 1, an offset.y of 0.02 and a vertex y of 0.03 give a depth of 0.05,
        // wherever the element stands in the building.
        if (!origin.keepDepth)
            p.z = depthAxis == 1 ? offset.y + v.y : offset.z + v.z;
        target.vertices[i].setPosition(p);
        target.vertices[i].arcValue = v.arcValue;
    }
    // The positions changed after the copy, so arc state taken over from source no longer belongs
    // to them.
    target.markArcsStale();
}

}  // namespace

void ExportFrameOrigin::transformLine(SingleLine& target, const SingleLine& source, const Vector3& offset,
                                      const ExportFrame& frame) const
{
    mapLine(*this, target, source, offset, frame, 1);
}

// Differs from transformLine in the depth alone: with keepDepth off it is the local z here, and
// the local y there.
void ExportFrameOrigin::transformWallLine(SingleLine& target, const SingleLine& source, const Vector3& offset,
                                          const ExportFrame& frame) const
{
    mapLine(*this, target, source, offset, frame, 2);
}

// ---- read-only model access ------------------------------------------------------------------------

bool copyBarLines(const RebarData& bar, int32_t index, SingleLine& displayed, SingleLine& base)
{
    std::lock_guard lock(bar.mutex);
    // While the base lines are swapped in, `shape` holds them and `baseLines` the displayed ones.
    const SingleLineList& shown = bar.baseSwapped ? bar.baseLines : bar.shape.lines;
    // A bar without base lines uses its displayed lines for both results. Otherwise the base lines
    // are in whichever list does not hold the displayed ones at the moment.
    const SingleLineList& before = bar.baseLines.empty() ? bar.shape.lines
                                            : bar.baseSwapped      ? bar.shape.lines
                                                                   : bar.baseLines;
    // The index counts displayed lines. When it is out of range, both outputs are left as they
    // were.
    if (index < 0 || size_t(index) >= shown.size())
        return false;
    displayed = shown[size_t(index)];
    // There can be fewer base lines than displayed ones; a line without a counterpart serves as
    // its own base. The caller gets copies and can work on them after the lock is released.
    base = size_t(index) < before.size() ? before[size_t(index)] : shown[size_t(index)];
    return true;
}

// The lock is released on return, so the count can be outdated by the time a line is fetched. The
// loop in trussWeightReadOnly therefore also checks the result of copyBarLines.
size_t barLineCount(const RebarData& bar)
{
    std::lock_guard lock(bar.mutex);
    return bar.baseSwapped ? bar.baseLines.size() : bar.shape.lines.size();
}

double barWeightReadOnly(const RebarData& bar)
{
    std::lock_guard lock(bar.mutex);
    const SingleLineList& shown = bar.baseSwapped ? bar.baseLines : bar.shape.lines;
    double total = 0;
    for (const SingleLine& line : shown) {
        // A line's own sweep radius takes precedence over the bar's; a value within 1e-6 of zero
        // counts as not set.
        const float r = std::fabs(line.sweepRadius) >= 1e-6f ? line.sweepRadius : bar.radius;
        total += RebarData::computeSteelWeight(r, line.measureLength());
    }
    return total;
}

// Without a steel pipe the weight is the sum of the bars present. With one, the lines in slot 0
// are measured as a tube and slots 1 and 3 are added as solid bars; another slot adds nothing in
// that case.
double trussWeightReadOnly(const walkingReinforcement& truss)
{
    double total = 0;
    if (!truss.steelPipe) {
        for (const auto& bar : truss.bars)
            if (bar)
                total += barWeightReadOnly(*bar);
        return total;
    }
    // The tube's cross-section is the ring between R and r. A diameter of 0.02 and a wall of 0.002
    // give R = 0.01 and r = 0.008, so R * R - r * r is 0.000036, which is then multiplied by pi
    // and the length.
    const double R = truss.tubeDiameter * 0.5, r = R - truss.tubeWallThickness;
    if (r > 0 && truss.bars[0]) {
        double length = 0;
        const size_t n = barLineCount(*truss.bars[0]);
        for (size_t i = 0; i < n; ++i) {
            SingleLine line, base;
            if (copyBarLines(*truss.bars[0], int32_t(i), line, base))
                length += line.measureLength();
        }
        total += double(rebarWeightFactor()) * double(rebarSteelDensity()) * 3.14159265 * (R * R - r * r) * length;
    }
    for (int slot : {1, 3})
        if (truss.bars[size_t(slot)])
            total += barWeightReadOnly(*truss.bars[size_t(slot)]);
    return total;
}

double lineLength(const SingleLine& line) { return line.measureLength(); }

// The area is taken from a copy, so whatever getArea does to its object does not reach the
// caller's line.
double lineArea(const SingleLine& line)
{
    SingleLine copy = line;
    return copy.getArea();
}

std::u16string unitechnikWide(const std::string& utf8)
{
    // Decoded here rather than through iconv: the floor tasks call it for every element.
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the sequence. A continuation byte or another
        // impossible lead byte gives 0, which makes the sequence invalid below.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t code = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // The length is checked before the loop reads on, so a sequence cut off at the end of the
        // string is never read past it.
        bool valid = n > 0 && i + n <= utf8.size();
        for (size_t k = 1; valid && k < n; ++k) {
            const unsigned char t = static_cast<unsigned char>(utf8[i + k]);
            valid = (t & 0xC0) == 0x80;
            code = (code << 6) | (t & 0x3F);
        }
        // The smallest code that needs each length, to refuse overlong forms: C0 80 decodes to 0,
        // which is below 0x80. Index 0 is not reached with a valid sequence, as valid is tested
        // first.
        const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
            // Just one byte is skipped after an error, so decoding picks up again at the next
            // character. The two bytes E4 BD without their third therefore give two question
            // marks.
            out += u'?';
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // Splits the code into a surrogate pair: 0x20000 leaves 0x10000, whose upper ten bits
            // give D840 and whose lower ten give DC00.
            code -= 0x10000;
            out += char16_t(0xD800 + (code >> 10));
            out += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out += char16_t(code);
        }
        i += n;
    }
    return out;
}

std::string unitechnikProjectName()
{
    std::string path = OpenProjectPath::get();
    if (path.empty())
        return "VAZozoruz";
    // std::filesystem splits at a backslash on Windows alone, so "C:\jobs\Hall.prj" would
    // otherwise be one file name here. With slashes its stem is "Hall".
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // The stem loses the last extension and no more: "Hall.v2.prj" gives "Hall.v2".
    const std::string stem = std::filesystem::path(path).stem().string();
    return stem.empty() ? "VAZozoruz" : stem;
}

// Empty when the account's number is 0 or when no entry of the list carries it.
std::string unitechnikCompanyName()
{
    const int32_t number = accountCompanyIndex();
    if (number == 0)
        return {};
    for (const CompanyEntry& entry : companyList().entries)
        if (entry.number == number)
            return entry.name;
    return {};
}

// ---- files ----------------------------------------------------------------------------------------

std::string unitechnikFolderOf(const std::string& outputFolder)
{
    return (std::filesystem::path(outputFolder) / "pxml").string();
}

// Gives the path of an element's file, or nothing and the reason. The file is named as the element
// is, with no extension added. Separators and control characters become underscores, so "A/1" is
// written as "A_1" and does not open a subfolder.
std::optional<std::string> unitechnikFilePath(const std::string& folder, const std::string& name, std::string& reason)
{
    namespace fs = std::filesystem;
    std::string element = name;
    for (char& c : element)
        if (c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7F)
            c = '_';
    if (element.empty()) {
        reason = "构件名称为空";
        return std::nullopt;
    }
    // These two consist of allowed characters but would name the folder itself or its parent.
    if (element == "." || element == "..") {
        reason = "构件名称“" + name + "”不能用作文件名";
        return std::nullopt;
    }
    fs::path root = fs::path(folder).lexically_normal();
    // "out/" names the same folder as "out".
    if (!root.has_filename() && root.has_parent_path() && root != root.root_path())
        root = root.parent_path();
    const fs::path path = (root / fs::path(element)).lexically_normal();
    // Seen from the folder, the path must be exactly one component. For the folder "out/pxml" and
    // the name "W1" the relative path is "W1"; anything longer, empty or climbing upwards is
    // refused.
    const fs::path relative = path.lexically_relative(root);
    if (relative.empty() || std::distance(relative.begin(), relative.end()) != 1 || *relative.begin() == ".." ||
        *relative.begin() == ".") {
        reason = "构件名称“" + name + "”会写到目标文件夹之外";
        return std::nullopt;
    }
    return path.string();
}

// Runs path, name, composing, encoding and writing in turn and stops at the first that fails. Each
// failure adds one error message and is counted once, so the log's counter equals the number of
// elements without a file.
int writeUnitechnikElement(const UnitechnikDocument& document, const std::string& folder, const std::string& name,
                           UnitechnikExportLog& log, const void* element)
{
    std::string reason;
    const std::optional<std::string> path = unitechnikFilePath(folder, name, reason);
    if (!path) {
        log.add(kConsoleError, "Unitechnik 文件未写出：" + reason);
        log.countUnwritten(false);
        return -1;
    }
    // The name is claimed before the text is composed and is not given back after a failure. A
    // second element of that name cannot slip in for a first one that was refused for its values.
    if (!log.claimName(name, element)) {
        log.add(kConsoleError, "构件名称“" + name + "”在本次导出中重复，后一个构件的 Unitechnik 文件未写出：" + *path);
        log.countUnwritten(false);
        return -1;
    }
    UnitechnikIssues issues;
    const std::optional<std::u16string> text = composeUnitechnikText(document, issues);
    // The hints are reported before the text is tested, so they appear for a refused file too.
    for (const std::string& hint : issues.hints)
        log.add(kConsoleHint, "构件 " + name + "：" + hint);
    if (!text) {
        log.add(kConsoleError, "构件 " + name + " 的 Unitechnik 文件未写出（" + issues.misfit + "）：" + *path);
        log.countUnwritten(false);
        return -1;
    }
    const std::optional<std::string> bytes = encodeUnitechnikFile(*text);
    if (!bytes) {
        log.add(kConsoleError, "构件 " + name + " 的 Unitechnik 文件无法以 GBK 编码保存：" + *path);
        log.countUnwritten(false);
        return -1;
    }
    if (!writeUnitechnikBytes(*path, *bytes)) {
        // This is the one failure counted as a write failure, which makes the finish ask the user
        // to check the folder.
        log.countUnwritten(true);
        log.add(kConsoleError, "Unitechnik 文件写入失败：" + *path);
        return -1;
    }
    return 0;
}

// ---- floor tasks -------------------------------------------------------------------------------------

namespace {

std::vector<subPlate*> panelsOfFloor(const FloorLayer& floor)
{
    std::vector<subPlate*> out;
    for (Plate* region : floor.childrenOfType<Plate>())
        for (subPlate* panel : region->childrenOfType<subPlate>())
            out.push_back(panel);
    return out;
}

// unitechnikExportNames inserts these between the storey and a repeated name that does not already
// begin with them.
constexpr const char* kPanelBasePrefix = "YB-";
constexpr const char* kWallBasePrefix = "PCQ-";

// The storey is counted from 1: floorId 0 gives storey 1.
int storeyOf(const FloorLayer& floor) { return floor.floorId + 1; }

// The elements of the floors (panels or walls) with their qualified names, in floor and child order.
std::vector<UnitechnikNamedElement> namedElements(const std::vector<FloorLayer*>& floors, bool walls)
{
    std::vector<UnitechnikNamedElement> out;
    for (FloorLayer* floor : floors) {
        if (!floor)
            continue;
        if (walls)
            for (Wall_prefab3D* wall : floor->childrenOfType<Wall_prefab3D>())
                out.push_back({makeQualifiedName(*wall, false), wall, storeyOf(*floor), kWallBasePrefix});
        else
            for (subPlate* panel : panelsOfFloor(*floor))
                out.push_back({makeQualifiedName(*panel, false), panel, storeyOf(*floor), kPanelBasePrefix});
    }
    return out;
}

// The names of every panel (wall) of the building, planned into the log: a member's name does not
// depend on which storeys one export takes.
void planBuildingNames(const BuildingRecord& building, bool walls, UnitechnikExportLog& log)
{
    std::vector<FloorLayer*> floors;
    // Objects that are not floors, and floors marked as removed, take no part in the plan. An
    // element of such a floor gets its name from the fallback given to nameOf.
    for (const auto& object : building.floors)
        if (auto* floor = dynamic_cast<FloorLayer*>(object.get()); floor && !floor->isRemoved())
            floors.push_back(floor);
    const std::vector<UnitechnikNamedElement> elements = namedElements(floors, walls);
    const std::vector<std::string> names = unitechnikExportNames(elements);
    std::vector<std::pair<std::string, const void*>> planned;
    planned.reserve(elements.size());
    // Relies on unitechnikExportNames returning one name per element in the same order.
    for (size_t i = 0; i < elements.size(); ++i)
        planned.emplace_back(names[i], elements[i].element);
    log.planNames(planned);
}

int finishFloorTask(ThreadTaskBase* task, bool failed)
{
    // There is no task when the floors are written without a pool. A failed floor advances the
    // progress as well, so the bar still reaches its end.
    if (task)
        task->addProgress(0.1f, std::string());
    return failed ? -1 : 0;
}

}  // namespace

int exportUnitechnikSlabPanels(BuildingRecord& building, ThreadTaskBase* task, const std::string& folder,
                               FloorLayer& floor, std::shared_ptr<ExportDxfParm> options,
                               const std::shared_ptr<UnitechnikExportLog>& log)
{
    UnitechnikExportLog own;
    UnitechnikExportLog& report = log ? *log : own;
    // A call from outside startProductionData brings no plan. The whole building is planned even
    // then, so the panel gets the same name as in an export of several floors.
    if (!report.planned())
        planBuildingNames(building, false, report);
    bool failed = false;
    for (subPlate* panel : panelsOfFloor(floor)) {
        const std::string name = report.nameOf(panel, makeQualifiedName(*panel, false));
        const UnitechnikDocument document = buildSlabPanelUnitechnik(*panel, options.get(), report, name);
        // The write is evaluated whatever failed holds by then, so one refused panel does not keep
        // the following ones from being written.
        failed |= writeUnitechnikElement(document, folder, name, report, panel) != 0;
    }
    if (!log)
        own.printAll();
    return finishFloorTask(task, failed);
}

int exportUnitechnikWalls(BuildingRecord& building, ThreadTaskBase* task, const std::string& folder, FloorLayer& floor,
                          const std::shared_ptr<UnitechnikExportLog>& log)
{
    UnitechnikExportLog own;
    UnitechnikExportLog& report = log ? *log : own;
    if (!report.planned())
        planBuildingNames(building, true, report);
    bool failed = false;
    for (Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>()) {
        const std::string name = report.nameOf(wall, makeQualifiedName(*wall, false));
        const UnitechnikDocument document = buildWallUnitechnik(*wall, report, name);
        // Without sequences the composer would return an empty but valid text, and an empty file
        // would be written. The wall is counted as unwritten instead, and not as a write failure.
        if (document.sequences.empty()) {
            report.add(kConsoleError, "墙 " + name + " 没有配置，未写出 Unitechnik 文件");
            report.countUnwritten(false);
            failed = true;
            continue;
        }
        failed |= writeUnitechnikElement(document, folder, name, report, wall) != 0;
    }
    if (!log)
        own.printAll();
    return finishFloorTask(task, failed);
}

// ---- entries ----------------------------------------------------------------------------------------

namespace {

using FloorTask = std::function<int(ThreadTaskBase*, FloorLayer&, const std::shared_ptr<UnitechnikExportLog>&)>;

void finishProductionData(const std::shared_ptr<UnitechnikExportLog>& log, const std::string& folder, int cancelled,
                          int result, bool busy)
{
    // The messages come first because the closing line may refer to the messages above it.
    log->printAll();
    std::string shown = folder;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    // A single write failure is enough for the message about the folder. With 3 unwritten files, 1
    // of them a write failure, the second branch is taken; with 3 unwritten and no write failure,
    // the last one is, which gives their number.
    if (cancelled == 0 && result == 0)
        consolePrint("全部文件导出成功 , 文件位于 \"" + shown + "\" 中。", kConsoleSuccess, kConsoleBlack);
    else if (log->writeFailures() > 0 || log->unwritten() == 0)
        consolePrint("部分文件保存失败！请确保  \"" + shown + "\"  可读写！", kConsoleError, kConsoleBlack);
    else
        // Refused for their names or values: the folder is not to blame, the messages above say why.
        consolePrint("有 " + std::to_string(log->unwritten()) + " 个构件的 Unitechnik 文件未导出，原因见以上信息；其余文件位于 \"" +
                         shown + "\" 中。",
                     kConsoleError, kConsoleBlack);
    if (LogBase* console = LogBase::getSingletonPtr())
        console->setProgress(1.0f);
    // Undoes the busy state in the reverse order of startProductionData: the hook first, then the
    // manager. The run without a pool never entered that state and passes false.
    if (busy) {
        if (IFC_IO::leaveBusyHook)
            IFC_IO::leaveBusyHook();
        if (ObjectManager* manager = ObjectManager::getSingletonPtr())
            manager->finishRun();
    }
}

int startProductionData(BuildingRecord& building, bool walls, const std::shared_ptr<ExportDxfParm>& options,
                        const FloorTask& floorTask)
{
    if (!options || options->floors.empty()) {
        consolePrint("没有楼层，无法导出......", kConsoleError, kConsoleBlack);
        return -1;
    }
    if (options->outputFolder.empty()) {
        consolePrint("文件名错误，无法导出......", kConsoleError, kConsoleBlack);
        return -1;
    }
    const std::string folder = unitechnikFolderOf(options->outputFolder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // create_directories reports no error for a folder that already exists. The second test
    // catches a path that exists but is not a folder.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        consolePrint("无法读写指定的目录，导出失败。", kConsoleError, kConsoleBlack);
        return -1;
    }
    // Shared ownership, because this function returns while the pool is still working: the tasks
    // and the finish callback keep the log alive.
    auto log = std::make_shared<UnitechnikExportLog>();
    // Which element gets a name shared with another is decided here, in floor and child order,
    // so that the result does not depend on which floor task runs first.
    planBuildingNames(building, walls, *log);
    std::vector<FloorLayer*> floors;
    // A floor listed twice would have two tasks writing the same files at once. claimName would
    // not stop them, as both ask for the same element.
    for (FloorLayer* floor : options->floors)
        if (floor && std::find(floors.begin(), floors.end(), floor) == floors.end())
            floors.push_back(floor);

    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (!pool) {
        int result = 0;
        // Each floor is written even after an earlier one failed; the failure is kept in result
        // for the closing message, and the function still returns 0.
        for (FloorLayer* floor : floors)
            result |= floorTask(nullptr, *floor, log) != 0 ? -1 : 0;
        finishProductionData(log, folder, 0, result, false);
        return 0;
    }
    // The position last drawn, kept between calls of the progress callback. From -1 the first call
    // always draws; after 0.00 a fraction of 0.03 is skipped and 0.06 is drawn.
    auto shown = std::make_shared<float>(-1.0f);
    ThreadTaskBase* group = pool->createGroupTask(
        [shown](ThreadTaskBase*, float fraction, const std::string&) {
            // The bar moves in steps of 5 %, and always at the start and the end.
            if (std::fabs(fraction - *shown) >= 0.05f || fraction == 0.0f || fraction >= 1.0f) {
                *shown = fraction;
                if (LogBase* console = LogBase::getSingletonPtr())
                    console->setProgress(fraction);
            }
        },
        [log, folder](ThreadTaskBase*, int cancelled, int result) {
            finishProductionData(log, folder, cancelled, result, true);
        });
    // The busy state is entered before the children are submitted. Otherwise a quick run could
    // reach its finish, which leaves that state, before it had been entered.
    if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        manager->beginBusy();
    if (IFC_IO::enterBusyHook)
        IFC_IO::enterBusyHook();
    // The function object and the log are captured by value, since this function's parameters are
    // gone when the tasks run. The floor is a bare pointer, so it must live until the run has
    // finished.
    for (FloorLayer* floor : floors)
        group->addChildTask([floorTask, floor, log](ThreadTaskBase* task) { return floorTask(task, *floor, log); });
    group->submitChildren(true);
    return 0;
}

}  // namespace

int exportSlabPanelProductionData(BuildingRecord& building, std::shared_ptr<ExportDxfParm> options)
{
    // Runs before startProductionData has checked the options, hence the test for null. Both use
    // unitechnikFolderOf, so the tasks write into the very folder that is created there.
    const std::string folder = options ? unitechnikFolderOf(options->outputFolder) : std::string();
    // The tasks keep a bare pointer to the building, which therefore has to outlive the run and
    // not just this call. The options are held by the captured shared pointer.
    BuildingRecord* record = &building;
    return startProductionData(building, false, options,
                               [record, folder, options](ThreadTaskBase* task, FloorLayer& floor,
                                                         const std::shared_ptr<UnitechnikExportLog>& log) {
                                   return exportUnitechnikSlabPanels(*record, task, folder, floor, options, log);
                               });
}

int exportWallProductionData(BuildingRecord& building, std::shared_ptr<ExportDxfParm> options)
{
    // The folder is worked out ahead of the checks as for the panels. The wall task does not use
    // the options, so they are not captured.
    const std::string folder = options ? unitechnikFolderOf(options->outputFolder) : std::string();
    BuildingRecord* record = &building;
    return startProductionData(building, true, options,
                               [record, folder](ThreadTaskBase* task, FloorLayer& floor,
                                                const std::shared_ptr<UnitechnikExportLog>& log) {
                                   return exportUnitechnikWalls(*record, task, folder, floor, log);
                               });
}

}  // namespace zel
