/*
 * Writes the workbook of bar processing tasks for slab panels or walls and then starts the
 * production files. runRebarTasks asks before replacing existing output, has writeRebarTaskBook
 * fill three sheets, and calls the start hook when the floors hold members. Each sheet visits the
 * same members, and PanelRows decides by sheet index which bars it lists. The bend columns come
 * from a chain of geometry steps: a line is reduced to straight segments with signed turns, and
 * the outer segments become texts. The sketch cache is shared by the three sheets of a book.
 */
#include "export/RebarTaskBook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <map>
#include <vector>

#include "catalogue/ComponentNumbering.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/CurrentUser.h"
#include "foundation/LogBase.h"
#include "foundation/NaturalOrder.h"
#include "foundation/NumberHelpers.h"
#include "dxf/SketchImageSet.h"
#include "geometry/SingleLine.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/SubPlateRebarBatchClassify.h"
#include "slab/subPlate.h"
#include "varkon/VarkonWorkbook.h"
#include "wall/Wall_prefab3D.h"
#include "xl/Book.h"
#include "xl/Font.h"
#include "xl/Format.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

constexpr uint32_t kSlabPanelFlag = 0x100000;
constexpr const char* kSheetNames[] = {"弯箍机", "调直机", "桁架机"};
constexpr const char* kHeaders[] = {"序号",   "构件名称",   "规格", "", "左折弯长度(折弯角度)", "简图(mm)",
                                    "右折弯长度(折弯角度)", "加工长度(mm)", "根数", "单重", "总重"};
constexpr double kPi = 3.14159265358979323846;

Vector3 cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float lengthSquared(const Vector3& a) { return dot(a, a); }
Vector3 at(const SingleLine::Vertex& v) { return Vector3(v.x, v.y, v.z); }

// 0 x, 1 y, 2 z: the largest component by size, x unless y or z is strictly larger than both.
int largestAxis(const Vector3& v)
{
    // A tie for the largest falls to x, even when x is the smallest: (1, 3, 3) gives 0.
    const float x = std::fabs(v.x), y = std::fabs(v.y), z = std::fabs(v.z);
    if (y > x && y > z)
        return 1;
    if (z > x && z > y)
        return 2;
    return 0;
}

// The line without the collinear interior vertices of its straight runs.
SingleLine withoutCollinearVertices(const SingleLine& line)
{
    SingleLine out;
    out.arcMode = line.arcMode;
    out.closed = line.closed;
    const auto& v = line.vertices;
    for (size_t i = 0; i < v.size(); ++i) {
        // arcValue belongs to the piece that arrives at a vertex, so vertex i can go only when the
        // pieces into i and into i + 1 are both straight. The first and last vertices always stay.
        if (i > 0 && i + 1 < v.size() && std::fabs(v[i].arcValue) <= 1e-4f && std::fabs(v[i + 1].arcValue) <= 1e-4f &&
            !out.vertices.empty()) {
            // Measured from the last vertex kept, not from v[i - 1], so a run of several collinear
            // vertices shrinks to its two ends.
            const Vector3 a = at(v[i]) - at(out.vertices.back());
            const Vector3 b = at(v[i + 1]) - at(v[i]);
            // The positive dot product keeps a vertex where the line turns back on itself, which
            // has a zero cross product too. For (0,0,0), (1,0,0), (3,0,0) the middle vertex is
            // dropped; with a third vertex at (0.5,0,0) it stays.
            if (lengthSquared(cross(a, b)) <= 1e-12f && dot(a, b) > 0)
                continue;
        }
        out.vertices.push_back(v[i]);
    }
    return out;
}

// A straight piece of a bar. The angle is the turn at its end towards the next piece, so it stays
// 0 on the last piece of an open run.
struct BendSegment {
    Vector3 vector;
    float angle = 0;  // radians
};

std::vector<BendSegment> bendSegments(const SingleLine& source, int directionClass)
{
    const SingleLine line = withoutCollinearVertices(source);
    const auto& v = line.vertices;
    std::vector<BendSegment> segments;
    // Without an interior vertex there is no bend, and the empty list leads to empty bend texts.
    if (v.size() < 3)
        return segments;
    // In arc mode the bends are drawn as arcs, and an arc's angle goes to the straight piece
    // before it. An arc ahead of the first straight piece has nowhere to go and is skipped.
    if (line.arcMode != 0) {
        for (size_t i = 1; i < v.size(); ++i) {
            if (std::fabs(v[i].arcValue) > 1e-4f) {
                // arcValue is the tangent of a quarter of the arc's angle: 0.4142 gives 4 * 0.3927
                // = 1.571, a bend of 90 degrees.
                if (!segments.empty())
                    segments.back().angle = 4.0f * std::atan(v[i].arcValue);
                continue;
            }
            const Vector3 d = at(v[i]) - at(v[i - 1]);
            // The limit is on the squared length, so pieces of 0.0001 or shorter are left out.
            if (lengthSquared(d) > 1e-8f)
                segments.push_back({d, 0});
        }
        return segments;
    }
    // Here arcs are only skipped, and the turn is worked out below from the straight pieces on
    // either side.
    for (size_t i = 1; i < v.size(); ++i) {
        if (std::fabs(v[i].arcValue) > 1e-4f)
            continue;
        const Vector3 d = at(v[i]) - at(v[i - 1]);
        if (lengthSquared(d) > 1e-8f)
            segments.push_back({d, 0});
    }
    // The reference direction for neighbours whose own cross product is too small to give one,
    // such as a piece folded back by 180 degrees. It comes from the first three vertices, or stays
    // +z when these lie on one line.
    Vector3 n(0, 0, 1);
    {
        const Vector3 p = at(v[0]), q = at(v[1]), r = at(v[2]);
        Vector3 c = cross(r - q, q - p);
        if (lengthSquared(c) > 1e-6f) {
            const float x = std::fabs(c.x), y = std::fabs(c.y), z = std::fabs(c.z);
            if (x > y && x > z)
                c = Vector3(-1, 0, 0);
            else if (y > x && y > z)
                c = Vector3(0, -1, 0);
            else if (z > x && z > y)
                c = Vector3(0, 0, 1);
            n = c;
        }
    }
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        const Vector3& a = segments[i].vector;
        const Vector3& b = segments[i + 1].vector;
        const Vector3 axb = cross(a, b);
        Vector3 r = axb;
        if (lengthSquared(r) > 1e-6f)
            bendReferenceAxis(directionClass, r);
        else
            r = n;
        // atan2 of the cross product's length and the dot product gives 0 to 180 degrees whatever
        // the piece lengths; the sign comes from the reference axis. For a = (1,0,0) and b =
        // (0,1,0) the cross product is (0,0,1): class 1 refers to +z and gives +90, class 2 to -z
        // and gives -90.
        float angle = std::atan2(std::sqrt(lengthSquared(axb)), dot(a, b));
        if (dot(r, axb) < 0)
            angle = -angle;
        segments[i].angle = angle;
    }
    return segments;
}

// The length in millimetres with the angle in degrees behind it: 0.15 m and a quarter turn give
// "150(90)", or "150(-90)" for the other sense.
std::string bendText(float lengthMetres, float angle)
{
    const double degrees = double(angle) * 180.0 / kPi;
    // Turns of up to 5 degrees count as straight. Written as a negation, the test also rejects an
    // angle that is not a number.
    if (!(std::fabs(degrees) > 5.0))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%ld(%ld)", std::lround(double(lengthMetres) * 1000.0), std::lround(degrees));
    return text;
}

float segmentLength(const BendSegment& s) { return std::sqrt(lengthSquared(s.vector)); }

struct TaskFormats {
    xl::Format* cell = nullptr;
    xl::Format* bold = nullptr;
    xl::Format* title = nullptr;
    xl::Format* weight = nullptr;  // bold, three decimals
};

// A weight in kg as the book shows it: a number of three decimals.
double taskWeight(double kg)
{
    // A weight that is not finite becomes 0, so it cannot spoil the cell or the total computed
    // from it.
    return std::isfinite(kg) ? std::round(kg * 1000.0) / 1000.0 : 0.0;
}

// Fills rows 0 to 2: title, date line and headings. The member rows start at row 3, and the
// repeated print rows below name the same three, so these must change together.
void layOutSheet(xl::Sheet& sheet, const std::string& project, const TaskFormats& f)
{
    for (int c = 0; c <= 10; ++c)
        sheet.setCol(c, c, 10);
    sheet.setCol(1, 1, 15);
    for (int c = 4; c <= 6; ++c)
        sheet.setCol(c, c, 30);
    sheet.setMerge(0, 0, 0, 10);
    sheet.setRow(0, 30);
    sheet.writeStr(0, 0, project + "项目钢筋任务表", f.title);
    sheet.setMerge(1, 1, 0, 10);
    sheet.setRow(1, 13);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64];
    std::snprintf(date, sizeof date, "日期：%d/%d/%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    sheet.writeStr(1, 0, std::string(date) + std::string(100, ' ') + "编号：", f.cell);
    // Printed across, one page wide, the title and headings on every page.
    xl::PageSetup& page = sheet.pageSetup();
    page.landscape = true;
    page.fitPagesWide = 1;
    page.repeatRowFirst = 0;
    page.repeatRowLast = 2;
    // One heading covers two columns because the rows split it: "C" or "桁架" in column 2, the
    // diameter or the truss specification in column 3.
    sheet.setMerge(2, 2, 2, 3);
    for (int c = 0; c <= 10; ++c)
        if (*kHeaders[c])
            sheet.writeStr(2, c, kHeaders[c], f.bold);
}

const SingleLine* lineAt(const MultiLine& shape, int32_t index)
{
    // A negative index means the first line. The result points into shape, which must outlive it,
    // and is null for an index past the end or a line without vertices.
    const size_t i = size_t(std::max(index, 0));
    if (i >= shape.lines.size() || shape.lines[i].vertices.empty())
        return nullptr;
    return &shape.lines[i];
}

// The sketches of one book, each encoded once.
struct TaskSketches {
    struct Entry {
        std::string png;
        float width = 0, height = 0;
    };
    std::map<int32_t, Entry> entries;
};

// Writes member rows to one sheet; a new one is made per sheet, while pictures is passed on from
// sheet to sheet. It holds references only, so book, sheet, formats and pictures must outlive it.
struct PanelRows {
    xl::Book& book;
    xl::Sheet& sheet;
    int sheetIndex;
    const TaskFormats& f;
    const SketchImageSet* sketches;
    TaskSketches& pictures;
    float density;
    float factor;

    void sketch(int row, const SingleLine& line)
    {
        if (line.sketchId == -1 || !sketches)
            return;
        auto it = pictures.entries.find(line.sketchId);
        if (it == pictures.entries.end()) {
            TaskSketches::Entry e;
            e.png = encodeCachedSketchPng(*sketches, line.sketchId, e.width, e.height);
            // A failed encoding is stored as well, so an id without a picture is not tried again
            // for each row.
            it = pictures.entries.emplace(line.sketchId, std::move(e)).first;
        }
        const TaskSketches::Entry& e = it->second;
        if (e.png.empty() || !(e.width > 0) || !(e.height > 0))
            return;
        placeCellPicture(book, sheet, row, 5, e.png, e.width, e.height, 10, sheet.defaultRowHeight(), f.bold);
    }

    // The rows of one panel from row on; row ends on the spacer row after them.
    void write(subPlate& panel, int storeys, int& row)
    {
        std::string name = makeQualifiedName(panel, false);
        int k = 0;
        const auto lists = panel.classifyRebarBatches(nullptr);
        for (const auto& list : lists) {
            for (const auto& entry : list) {
                if (!entry)
                    continue;
                if (entry->kind == 10 || entry->kind == 11)
                    continue;
                // Kind 9 is a truss. Sheets 0 and 2 list trusses, sheets 0 and 1 list the other
                // bars; kinds 10 and 11 appear on none.
                if (entry->kind == 9) {
                    if (sheetIndex == 1 || !entry->truss)
                        continue;
                    walkingReinforcement& truss = *entry->truss;
                    truss.updateGeometry();
                    const auto& chords = truss.getChordShape();
                    const SingleLine* line = chords[0] ? lineAt(chords[0]->shape, entry->detail) : nullptr;
                    if (!line)
                        continue;
                    // Raised only once a line is found, so skipped entries leave no gap in the
                    // numbers and the name still lands on the first row written.
                    ++k;
                    const float weight = truss.computeWeight(std::max(entry->detail, 0));
                    sheet.writeNum(row, 0, k, f.bold);
                    if (k == 1)
                        sheet.writeStr(row, 1, name, f.bold);
                    sheet.writeStr(row, 2, "桁架", f.bold);
                    sheet.writeStr(row, 3, truss.getSpecificationName(), f.bold);
                    sketch(row, *line);
                    SingleLine copy = *line;
                    sheet.writeNum(row, 7, double(std::lround(double(copy.getLength()) * 1000.0)), f.bold);
                    // The entry's count is for one storey: 4 pieces on a floor standing for 5
                    // storeys are listed as 20.
                    const int64_t count = int64_t(storeys) * entry->count;
                    sheet.writeNum(row, 8, double(count), f.bold);
                    sheet.writeNum(row, 9, taskWeight(weight), f.weight);
                    // Rows count from 0 here but from 1 in a formula: row 3 gives "I4*J4", the
                    // piece count times the unit weight. The number passed along is the same
                    // product, worked out from the rounded weight.
                    sheet.writeFormula(row, 10, "I" + std::to_string(row + 1) + "*J" + std::to_string(row + 1),
                                       double(count) * taskWeight(weight), f.weight);
                    ++row;
                    continue;
                }
                if (sheetIndex == 2 || !entry->firstBar)
                    continue;
                const SingleLine* line = lineAt(entry->firstBar->shape, entry->detail);
                if (line)
                    writeBar(*entry->firstBar, *line, name, int64_t(storeys) * entry->count, k, row);
            }
        }
        // The spacer row is added even when this sheet took nothing from the panel, unlike for
        // walls.
        sheet.setRow(row, 35);
        ++row;
    }

    // One bar row: k counts the member's rows, the name stands in its first.
    void writeBar(const RebarData& bar, const SingleLine& line, const std::string& name, int64_t count, int& k, int& row)
    {
        ++k;
        SingleLine copy = line;
        const float length = copy.getLength();
        // Density times section area times length, in metres and kilograms: 7850 with factor 1,
        // radius 0.005 and length 2 gives 1.2331, shown as 1.233. For 4 pieces the total is 4.932,
        // built from the weight shown.
        const double piece = double(density) * factor * kPi * bar.radius * bar.radius * length;
        sheet.writeNum(row, 0, k, f.bold);
        if (k == 1)
            sheet.writeStr(row, 1, name, f.bold);
        sheet.writeStr(row, 2, "C", f.bold);
        // The radius is in metres, the column shows the diameter in whole millimetres: 0.005 gives
        // 10.
        sheet.writeNum(row, 3, double(std::lround(2.0 * bar.radius * 1000.0)), f.bold);
        const BarBendTexts bends = barBendTexts(line);
        if (!bends.left.empty())
            sheet.writeStr(row, 4, bends.left, f.bold);
        if (!bends.right.empty())
            sheet.writeStr(row, 6, bends.right, f.bold);
        sketch(row, line);
        sheet.writeNum(row, 7, double(std::lround(double(length) * 1000.0)), f.bold);
        sheet.writeNum(row, 8, double(count), f.bold);
        // The total is the count times the weight shown, as a formula.
        sheet.writeNum(row, 9, taskWeight(piece), f.weight);
        sheet.writeFormula(row, 10, "I" + std::to_string(row + 1) + "*J" + std::to_string(row + 1),
                           double(count) * taskWeight(piece), f.weight);
        ++row;
    }

    // The rows of one wall's bars (the bending and the straightening machines' sheets; a wall has
    // no truss bars), equal bars of the wall in one row; row ends on the spacer row after them.
    void write(Wall_prefab3D& wall, int storeys, int& row)
    {
        if (sheetIndex == 2)
            return;
        const std::string name = makeQualifiedName(wall, false);
        // Holds the first bar met of each equal set and how often it occurred. Both pointers lead
        // into a bar that keep holds.
        struct Equal {
            const RebarData* bar;
            const SingleLine* line;
            int64_t count;
        };
        std::vector<Equal> equal;
        // The bar lists below are temporary, so this shares ownership of the bars until their rows
        // are written. Without it the pointers in equal could dangle.
        std::vector<std::shared_ptr<RebarData>> keep;
        auto same = [](const RebarData& a, const SingleLine& la, const RebarData& b, const SingleLine& lb) {
            SingleLine ca = la, cb = lb;
            // Bars are compared by what a row shows, not by exact geometry: lengths of 2.0001 and
            // 2.0004 both round to 2000 and share a row, whose weight is that of the first bar.
            return std::lround(a.radius * 2000.0) == std::lround(b.radius * 2000.0) &&
                   std::lround(double(ca.getLength()) * 1000.0) == std::lround(double(cb.getLength()) * 1000.0) &&
                   la.sketchId == lb.sketchId && barBendTexts(la).left == barBendTexts(lb).left &&
                   barBendTexts(la).right == barBendTexts(lb).right;
        };
        for (const auto& [code, groups] : wall.classifyRebarBatches(wall.barCarrierParts())) {
            (void)code;
            for (const std::shared_ptr<RebarBatch>& group : groups) {
                if (!group)
                    continue;
                for (const std::shared_ptr<RebarData>& bar : group->copyRebarList(false)) {
                    if (!bar)
                        continue;
                    // Each line of a bar is a piece of its own (a pair of hoops drawn as one bar
                    // holds two); a ring's lines make one piece, listed by its first line.
                    const bool ring = (bar->kindFlag & (RebarKind::Ring | RebarKind::Ring2 | RebarKind::Ring3)) != 0;
                    // min keeps a ring without lines at 0 pieces instead of 1.
                    const size_t lines = ring ? std::min<size_t>(bar->shape.lines.size(), 1) : bar->shape.lines.size();
                    for (size_t i = 0; i < lines; ++i) {
                        const SingleLine* line = lineAt(bar->shape, int32_t(i));
                        if (!line)
                            continue;
                        keep.push_back(bar);
                        auto it = std::find_if(equal.begin(), equal.end(),
                                               [&](const Equal& e) { return same(*e.bar, *e.line, *bar, *line); });
                        if (it == equal.end())
                            equal.push_back({bar.get(), line, 1});
                        else
                            ++it->count;
                    }
                }
            }
        }
        // A wall without bars leaves no trace on the sheet, not even a spacer row.
        if (equal.empty())
            return;
        int k = 0;
        for (const Equal& e : equal)
            writeBar(*e.bar, *e.line, name, e.count * storeys, k, row);
        sheet.setRow(row, 35);
        ++row;
    }
};

// The floors picked in the options, in their order, with null entries left out.
std::vector<FloorLayer*> chosenFloors(const ExportDxfParm& parm)
{
    std::vector<FloorLayer*> floors;
    for (FloorLayer* f : parm.floors)
        if (f)
            floors.push_back(f);
    return floors;
}

bool anyExists(const std::vector<std::string>& paths)
{
    for (const std::string& p : paths) {
        // With the error code a path that cannot be examined counts as absent instead of throwing.
        std::error_code ec;
        if (fs::exists(fs::u8path(p), ec))
            return true;
    }
    return false;
}

bool askToReplace()
{
    return askYesNoQuestion("文件已存在,您确定要覆盖吗?", "确认");
}

void reportBook(const std::string& folder)
{
    std::string shown = folder + "/";
    std::replace(shown.begin(), shown.end(), '\\', '/');
    consolePrint("Excel已导出，位于" + shown + "目录下", kConsoleSuccess);
}

// Creates the folder when missing; what it holds stays.
void makeFolder(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(fs::u8path(path), ec);
}

// The common course of both exports. The question comes before the first write, so cancelling
// leaves the disk as it was. walls selects the members, the paths asked about and when the
// production folder is made.
int runRebarTasks(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm, const SketchImageSet* sketches,
                  const StartProductionFiles& start, bool walls)
{
    if (!parm || chosenFloors(*parm).empty())
        return kRebarTasksNoFloors;
    const std::string folder = parm->outputFolder;
    const RebarTaskNames names = rebarTaskNames(folder, varkonProjectName(), accountCompanyIndex());
    std::vector<std::string> tested{names.productionFolder, names.book};
    if (!walls)
        tested.push_back(names.drawingFolder);
    if (anyExists(tested) && !askToReplace()) {
        consolePrint("已取消导出...", kConsoleError);
        return kRebarTasksCancelled;
    }
    // A book that could not be written does not end the export; the production files are still
    // started.
    if (writeRebarTaskBook(building, names.book, *parm, sketches, walls))
        reportBook(folder);
    // Only tells whether there is anything to produce. For slabs the panels sit one level deeper,
    // under the floor's Plate regions.
    size_t members = 0;
    for (FloorLayer* floor : chosenFloors(*parm)) {
        if (walls) {
            members += floor->childrenOfType<Wall_prefab3D>().size();
        } else {
            for (Plate* region : floor->childrenOfType<Plate>())
                members += region->childrenOfType<subPlate>().size();
        }
    }
    // The drawing folder is only asked about: nothing of this export goes into it, so it is not
    // made (an empty folder beside the book would only puzzle the user).
    if (!walls)
        makeFolder(names.productionFolder);
    // Without members the result is still kRebarTasksStarted, although start is not called. A slab
    // export has its folder by now, a wall export does not.
    if (members == 0)
        return kRebarTasksStarted;
    if (walls)
        makeFolder(names.productionFolder);
    if (start)
        start(building, parm);
    return kRebarTasksStarted;
}

}  // namespace

bool askYesNoQuestion(const std::string& text, const std::string& caption)
{
    os::MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = os::MessageBoxButtons::YesNo;
    request.icon = os::MessageBoxIcon::Question;
    // Any answer other than Yes, such as a closed box, counts as no.
    return os::showMessageBox(request) == os::MessageBoxAnswer::Yes;
}

RebarTaskNames rebarTaskNames(const std::string& folder, const std::string& project, int companyCode)
{
    const fs::path base = fs::u8path(folder);
    RebarTaskNames n;
    // Project "Tower" with code 3 gives "Tower_3.xls" in the folder, beside "pxml" and "pdf".
    n.book = (base / fs::u8path(project + "_" + std::to_string(companyCode) + ".xls")).string();
    n.productionFolder = (base / "pxml").string();
    n.drawingFolder = (base / "pdf").string();
    return n;
}

// Replaces the vector by a signed unit axis: its largest component picks the column, the class
// picks the sign. The vector's own sign is ignored, so for class 3 both (0.1, 0.9, 0) and (0.1,
// -0.9, 0) become (0, -1, 0). This gives bendSegments a fixed side to measure turns against.
void bendReferenceAxis(int directionClass, Vector3& axis)
{
    static constexpr int kTable[7][3][3] = {
        {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // outside 1-6: as class 1
        {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    };
    const int c = directionClass >= 1 && directionClass <= 6 ? directionClass : 0;
    const int* t = kTable[c][largestAxis(axis)];
    axis = Vector3(float(t[0]), float(t[1]), float(t[2]));
}

// Classes 1 and 2 stand for a line longest in x, 3 and 4 in y, 5 and 6 in z; the odd one means
// that the line ends further along that axis than it starts.
int barDirectionClass(const SingleLine& line)
{
    const auto& v = line.vertices;
    if (v.size() < 2)
        return 1;
    Vector3 lo = at(v[0]), hi = at(v[0]);
    for (const auto& p : v) {
        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const Vector3 half = (hi - lo) * 0.5f;
    // z also takes the ties: an L with equal legs in x and y has no single longest side, so axis
    // is 2, and without a rise in z the class is 2 * 2 + 2 = 6.
    int axis = 2;
    if (half.x > half.y && half.x > half.z)
        axis = 0;
    else if (half.y > half.x && half.y > half.z)
        axis = 1;
    const Vector3 d = at(v.back()) - at(v.front());
    const float along = axis == 0 ? d.x : axis == 1 ? d.y : d.z;
    return 2 * axis + (along > 0 ? 1 : 2);
}

BarBendTexts barBendTexts(const SingleLine& line)
{
    BarBendTexts out;
    const std::vector<BendSegment> s = bendSegments(line, barDirectionClass(line));
    if (s.size() == 2) {
        // With one bend the shorter leg is the bent end. The right leg is named only if the left
        // is over 1.1 times as long: 3.0 and 0.2 fill right with 200, while 1.0 and 0.95 count as
        // alike and fill left with 1000.
        if (segmentLength(s[0]) > 1.1f * segmentLength(s[1]))
            out.right = bendText(segmentLength(s[1]), s[0].angle);
        else
            out.left = bendText(segmentLength(s[0]), s[0].angle);
    } else if (s.size() >= 3) {
        out.left = bendText(segmentLength(s[0]), s[0].angle);
        // An angle is stored on the piece before its bend, so the last bend is found on the last
        // but one segment. Bends in between are not put into text.
        out.right = bendText(segmentLength(s.back()), s[s.size() - 2].angle);
    }
    return out;
}

bool writeRebarTaskBook(BuildingRecord& building, const std::string& bookName, const ExportDxfParm& parm,
                        const SketchImageSet* sketches, bool walls)
{
    (void)building;
    xl::Book* book = xl::xlCreateBookW();
    if (!book)
        return false;
    TaskFormats f;
    f.cell = book->addFormat();
    f.bold = book->addFormat();
    f.title = book->addFormat();
    xl::Font* boldFont = book->addFont();
    boldFont->setBold(true);
    boldFont->setColor(8);
    xl::Font* titleFont = book->addFont();
    titleFont->setSize(16);
    titleFont->setBold(true);
    titleFont->setColor(8);
    for (xl::Format* format : {f.cell, f.bold, f.title}) {
        format->setAlignH(xl::ALIGNH_CENTER);
        format->setAlignV(xl::ALIGNV_CENTER);
        format->setWrap(true);
    }
    f.bold->setFont(boldFont);
    f.title->setFont(titleFont);
    // Made from the bold format, so that one needs its font and alignment first.
    f.weight = book->numberFormat(f.bold, "0.000");

    const std::string project = varkonProjectName();
    const std::vector<FloorLayer*> floors = chosenFloors(parm);
    std::vector<int32_t> floorIds;
    for (FloorLayer* floor : floors)
        floorIds.push_back(floor->floorId);
    ComponentNumbering numbering;
    numbering.collectComponents(floorIds, kSlabPanelFlag, false);
    // These values hold when there is no ObjectManager; otherwise the project's own density and
    // factor are used.
    float density = 7850.0f, factor = 1.0f;
    int tolerance = parm.identityTolerance;
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        density = objects->steelDensity;
        factor = objects->rebarWeightFactor;
    }
    // Outside the sheet loop, so a sketch encoded for one sheet is reused on the others.
    TaskSketches pictures;
    for (int s = 0; s < 3; ++s) {
        xl::Sheet* sheet = book->addSheet(kSheetNames[s]);
        if (!sheet) {
            book->release();
            return false;
        }
        layOutSheet(*sheet, project, f);
        PanelRows rows{*book, *sheet, s, f, sketches, pictures, density, factor};
        int row = 3;
        if (walls) {
            for (FloorLayer* floor : floors) {
                std::vector<Wall_prefab3D*> list = floor->childrenOfType<Wall_prefab3D>();
                // Sorted by name within each floor; a stable sort keeps walls of equal name in the
                // order the floor lists them.
                std::stable_sort(list.begin(), list.end(), [](Wall_prefab3D* a, Wall_prefab3D* b) {
                    return naturalOrderLess(makeQualifiedName(*a, false), makeQualifiedName(*b, false));
                });
                for (Wall_prefab3D* wall : list)
                    if (wall && !wall->isRemoved())
                        rows.write(*wall, std::max(floor->storeyCount, 1), row);
            }
            continue;
        }
        for (FloorLayer* floor : floors) {
            // The numbering covers the chosen floors together, so the floor bit limits the groups
            // to the floor at hand.
            ComponentGroups groups = groupIdenticalComponents(numbering, 0, numberingFloorBit(floor->floorId), tolerance);
            sortPanelGroups(numbering, groups);
            // Grouping only sets the order: identical panels are not merged, and each writes its
            // own rows. Records without a component, or whose object is not a subPlate, are passed
            // over.
            for (const auto& group : groups)
                for (uint32_t index : group)
                    if (auto* panel = index < numbering.records.size() && numbering.records[index].component
                                          ? dynamic_cast<subPlate*>(numbering.records[index].component->memberObject())
                                          : nullptr)
                        rows.write(*panel, std::max(floor->storeyCount, 1), row);
        }
    }
    // The print area is the rows written.
    book->printSheetsOnePageWide();
    // Saving comes last because release gives up the book with its sheets and formats. A failed
    // save is reported on the console and passed on as false.
    const bool saved = book->save(bookName);
    book->release();
    if (!saved)
        consolePrint("请确保Excel文件可读写!", kConsoleError);
    return saved;
}

// The slab export also asks before going on when the drawing folder exists.
int exportSlabRebarTasks(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm, const SketchImageSet* sketches,
                         const StartProductionFiles& start)
{
    return runRebarTasks(building, std::move(parm), sketches, start, false);
}

// The wall export leaves the drawing folder out of the question and lists walls sorted by name
// instead of grouped panels.
int exportWallRebarTasks(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm, const SketchImageSet* sketches,
                         const StartProductionFiles& start)
{
    return runRebarTasks(building, std::move(parm), sketches, start, true);
}

}  // namespace zel
