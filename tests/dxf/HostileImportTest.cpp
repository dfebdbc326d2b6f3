// Reference drawings from outside that claim more than any floor holds, insert themselves or carry
// absurd numbers: each small file of tests/data/dxf/hostile is imported by a fresh process of this
// program under a limit of time (prlimit) and of memory above what the process took at its start,
// at the import's own budgets, into a floor that already holds a drawing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "geometry/MultiLine.h"
#include "layout/LayoutSet_Contents.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// The floor's drawing before the import: one line on layer "KEEP", named "old.dxf".
void seedFloorDrawing(StrReferenceGraph& drawing)
{
    auto shape = std::make_shared<Shape3D>();
    shape->outline = std::make_shared<MultiLine>();
    SingleLine l;
    l.addPoint(VORN::Vector3(0, 0, 0));
    l.addPoint(VORN::Vector3(1, 0, 0));
    shape->outline->lines.push_back(l);
    drawing.entityLayerMap["KEEP"].push_back(shape);
    drawing.entityLayers.insert("KEEP");
    drawing.name = "old.dxf";
}

size_t virtualBytes()
{
    std::ifstream in("/proc/self/status");
    for (std::string key; in >> key;) {
        if (key == "VmSize:") {
            size_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
        std::getline(in, key);
    }
    return 0;
}

size_t peakResidentBytes()
{
    std::ifstream in("/proc/self/status");
    for (std::string key; in >> key;) {
        if (key == "VmHWM:") {
            size_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
        std::getline(in, key);
    }
    return 0;
}

// What the child saw of one import.
struct Outcome {
    int exitCode = -1;
    size_t peakBytes = 0;  // of the child's resident memory
    bool imported = false;
    bool keptOldDrawing = false;
    size_t lines = 0, vertices = 0, texts = 0;
    bool allFinite = true;
    std::vector<std::pair<int, std::string>> console;
    std::string raw;

    bool says(const std::string& part) const
    {
        for (const auto& [level, text] : console)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// Imports the file in a fresh process of this program limited to cpuSeconds of processor time and
// extraMegabytes of address space above the process's own at the test's start.
Outcome importLimited(const std::string& file, int extraMegabytes, int cpuSeconds = 60,
                      const std::string& templateSavedTo = {})
{
    testsupport::TempDir dir;
    if (!templateSavedTo.empty())
        ::setenv("KVTA_HOSTILE_TEMPLATE_SAVE", templateSavedTo.c_str(), 1);
    const fs::path report = dir.path() / "outcome.txt";
    ::setenv("KVTA_HOSTILE_DXF", file.c_str(), 1);
    ::setenv("KVTA_HOSTILE_OUTCOME", report.c_str(), 1);
    ::setenv("KVTA_HOSTILE_EXTRA_MB", std::to_string(extraMegabytes).c_str(), 1);
    Outcome o;
    o.exitCode = testsupport::runProgram({"prlimit", "--cpu=" + std::to_string(cpuSeconds),
                                          fs::read_symlink("/proc/self/exe").string(),
                                          "--gtest_filter=HostileImportChild.ImportOneFile"},
                                         &o.raw);
    ::unsetenv("KVTA_HOSTILE_DXF");
    ::unsetenv("KVTA_HOSTILE_OUTCOME");
    ::unsetenv("KVTA_HOSTILE_EXTRA_MB");
    ::unsetenv("KVTA_HOSTILE_TEMPLATE_SAVE");
    std::istringstream in(fs::exists(report) ? testsupport::readFileBytes(report) : std::string());
    in >> o.peakBytes >> o.imported >> o.keptOldDrawing >> o.lines >> o.vertices >> o.texts >> o.allFinite;
    std::string rest;
    std::getline(in, rest);
    for (int level; in >> level;) {
        std::getline(in, rest);
        o.console.emplace_back(level, rest.empty() ? rest : rest.substr(1));
    }
    return o;
}

std::string hostile(const char* name)
{
    return std::string(KVTA_TEST_DATA_DIR) + "/dxf/hostile/" + name;
}

std::string consoleText(const Outcome& o)
{
    std::string text = o.raw.size() > 4000 ? o.raw.substr(o.raw.size() - 4000) : o.raw;
    for (const auto& [level, line] : o.console)
        text += "\n[" + std::to_string(level) + "] " + line;
    return text;
}

// The child: run only by importLimited, told what by the environment.
TEST(HostileImportChild, ImportOneFile)
{
    const char* file = std::getenv("KVTA_HOSTILE_DXF");
    const char* outcome = std::getenv("KVTA_HOSTILE_OUTCOME");
    const char* extra = std::getenv("KVTA_HOSTILE_EXTRA_MB");
    if (!file || !outcome || !extra)
        GTEST_SKIP() << "Run by the hostile import tests in a process of its own";
    testsupport::RecordingConsole console;
    StrReferenceGraph drawing;
    seedFloorDrawing(drawing);
    const std::string path = file;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = virtualBytes() + size_t(std::atoll(extra)) * 1024 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    bool imported = false;
    if (const char* saveTo = std::getenv("KVTA_HOSTILE_TEMPLATE_SAVE")) {
        // The file as the contents pages' frame template of a drawing that is saved.
        DXF_IO doc;
        doc.newDocument(saveTo, false);
        LayoutSet_Contents contents;
        contents.templatePath = path;
        contents.templateBlock = "TPL";
        doc.loadSheetTemplates({}, contents);
        doc.addInsert(VORN::Vector3(0, 0, 0), "0", "TPL", 1, 0, VORN::Vector3(0, 0, 1));  // as a sheet does
        imported = doc.save();
    } else {
        DXF_IO doc;
        imported = doc.importDrawing(false, drawing, &path);
    }
    limit.rlim_cur = limit.rlim_max = RLIM_INFINITY;
    ::setrlimit(RLIMIT_AS, &limit);
    size_t lines = 0, vertices = 0, texts = 0;
    bool finite = true;
    for (const auto& [name, items] : drawing.entityLayerMap)
        for (const auto& item : items)
            if (auto* s = dynamic_cast<Shape3D*>(item.get()); s && s->outline)
                for (const SingleLine& l : s->outline->lines) {
                    ++lines;
                    vertices += l.vertices.size();
                    for (const auto& v : l.vertices)
                        finite = finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) &&
                                 std::isfinite(v.arcValue);
                }
    for (const auto& [name, batches] : drawing.textLayerMap)
        for (const auto& batch : batches)
            texts += batch->snapshot().size();
    std::ofstream out(outcome);
    out << peakResidentBytes() << ' ' << imported << ' ' << (drawing.name == "old.dxf" && drawing.entityLayerMap.count("KEEP") == 1) << ' ' << lines
        << ' ' << vertices << ' ' << texts << ' ' << finite << '\n';
    for (const auto& line : console.lines)
        out << line.level << ' ' << line.text << '\n';
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve terabytes of shadow address space: a limit on the address space leaves
// them no room, whatever the import does.
#define KVTA_SKIP_UNDER_ASAN() GTEST_SKIP() << "an address-space limit does not work with the sanitizers"
#else
#define KVTA_SKIP_UNDER_ASAN() (void)0
#endif

TEST(HostileImport, AnImportThatRunsOutOfMemoryLeavesTheFloorsDrawingAndSaysWhy)
{
    KVTA_SKIP_UNDER_ASAN();
    // 10^8 lines claimed through inserts, 32 MB to convert them in.
    const Outcome o = importLimited(hostile("fan-lines.dxf"), 32);
    ASSERT_EQ(o.exitCode, 0) << consoleText(o);
    EXPECT_FALSE(o.imported);
    EXPECT_TRUE(o.keptOldDrawing) << consoleText(o);
    EXPECT_EQ(o.lines, 1u);
    EXPECT_TRUE(o.says("导入失败：图纸过大，内存不足")) << consoleText(o);
    EXPECT_FALSE(o.says("导入完成")) << consoleText(o);
    EXPECT_FALSE(o.says("版本过高")) << consoleText(o);
}

TEST(HostileImport, AnInsertCutForItsCycleIsSkippedAndEverythingElseConverted)
{
    KVTA_SKIP_UNDER_ASAN();
    struct Case {
        const char* file;
        size_t lines;
    };
    const Case cases[] = {
        {"self-ref-between.dxf", 8},  // a line, the block's line once, six lines after it
        {"self-ref-depth1.dxf", 1},
        {"mutual-ref-depth1.dxf", 1},
        {"fan-ref-depth1.dxf", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome o = importLimited(hostile(c.file), 512, 20);
        ASSERT_EQ(o.exitCode, 0) << consoleText(o);
        EXPECT_TRUE(o.imported);
        EXPECT_FALSE(o.keptOldDrawing);
        EXPECT_EQ(o.lines, c.lines) << consoleText(o);
        EXPECT_FALSE(o.says("图纸为空")) << consoleText(o);
        EXPECT_TRUE(o.says("引用了自身")) << consoleText(o);
    }
}

TEST(HostileImport, AbsurdNumbersAreLeftOutEntityByEntityAndCounted)
{
    KVTA_SKIP_UNDER_ASAN();
    struct Case {
        const char* file;
        size_t lines;
        const char* says;  // null: anything but a crash
    };
    const Case cases[] = {
        // Arcs with a NaN or infinite angle, circles of radius 1e300 and -50, a line from NaN.
        {"absurd-geometry.dxf", 1, "已经忽略 6 个数值无效的图元"},
        // Only the visible line that lies far away counts as far away.
        {"invisible-and-far.dxf", 1, "已经忽略 1 个离原点超过 9 万千米的图元"},
        // A parameter span beyond any int: nothing to draw.
        {"ellipse-span.dxf", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome o = importLimited(hostile(c.file), 512, 20);
        ASSERT_EQ(o.exitCode, 0) << consoleText(o);
        EXPECT_TRUE(o.imported);
        EXPECT_EQ(o.lines, c.lines) << consoleText(o);
        EXPECT_TRUE(o.allFinite) << consoleText(o);
        if (!c.says)
            continue;
        EXPECT_TRUE(o.says(c.says)) << consoleText(o);
        EXPECT_FALSE(o.says("导入完成")) << consoleText(o);
    }
}

TEST(HostileImport, EveryKindNotDrawnIsNamedWithItsCount)
{
    KVTA_SKIP_UNDER_ASAN();
    // The block's spline counts once, however often the block is inserted.
    const Outcome o = importLimited(hostile("kinds-not-drawn.dxf"), 512, 20);
    ASSERT_EQ(o.exitCode, 0) << consoleText(o);
    EXPECT_TRUE(o.imported);
    EXPECT_EQ(o.lines, 1u);
    EXPECT_TRUE(o.says("已忽略不支持的图元：DIMENSION 1个、HATCH 1个、LEADER 1个、POINT 2个、RAY 1个、SPLINE 2个、"
                       "TRACE 1个、XLINE 1个，"))
        << consoleText(o);
}

TEST(HostileImport, BlockFanOutsStopAtTheBudgetWithinAFewHundredMegabytes)
{
    KVTA_SKIP_UNDER_ASAN();
    struct Case {
        const char* file;
        bool lines, texts;
    };
    const Case cases[] = {
        {"fan-lines.dxf", true, false},   // 10^8 lines
        {"fan-layers.dxf", true, false},  // 4 * 10^8 lines over 40 layers
        {"fan-texts.dxf", false, true},   // 10^7 texts
        {"fan-empty.dxf", false, false},  // 10^9 inserts of an empty block
        {"minsert-huge.dxf", true, false},  // 32767 by 32767 copies of a line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome o = importLimited(hostile(c.file), 768, 60);
        ASSERT_EQ(o.exitCode, 0) << consoleText(o);
        EXPECT_TRUE(o.imported) << consoleText(o) << "\npeak " << (o.peakBytes >> 20) << " MB";
        EXPECT_EQ(o.lines > 0, c.lines);
        EXPECT_EQ(o.texts > 0, c.texts);
        EXPECT_LE(o.vertices, DXF_IO::kConvertedVertexBudget);
        EXPECT_LE(o.texts * DXF_IO::kTextBudgetShare, DXF_IO::kConvertedVertexBudget);
        EXPECT_TRUE(o.says("图纸中的图元过多")) << consoleText(o);
        EXPECT_FALSE(o.says("导入完成")) << consoleText(o);
    }
}

TEST(HostileImport, AMinsertDrawsEveryCopyOfItsRowsAndColumns)
{
    // Two columns 500 apart and three rows 300 apart of a 100 long line; turned by 90 degrees the
    // columns run up and the rows to the left.
    const std::string plain = testsupport::readFileBytes(hostile("minsert.dxf"));
    std::string turned = plain;
    const std::string rows = " 71\n3\n";
    turned.insert(turned.find(rows), " 50\n90\n");
    struct Case {
        const char* what;
        std::string dxf;
        std::vector<std::pair<int, int>> starts, ends;  // drawing millimetres, sorted
    };
    const Case cases[] = {
        {"plain", plain,
         {{0, 0}, {0, 300}, {0, 600}, {500, 0}, {500, 300}, {500, 600}},
         {{100, 0}, {100, 300}, {100, 600}, {600, 0}, {600, 300}, {600, 600}}},
        {"turned", turned,
         {{-600, 0}, {-600, 500}, {-300, 0}, {-300, 500}, {0, 0}, {0, 500}},
         {{-600, 100}, {-600, 600}, {-300, 100}, {-300, 600}, {0, 100}, {0, 600}}},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RecordingConsole console;
        const std::string path = (dir.path() / "minsert.dxf").string();
        testsupport::writeFileBytes(path, c.dxf);
        DXF_IO doc;
        StrReferenceGraph drawing;
        ASSERT_TRUE(doc.importDrawing(false, drawing, &path));
        std::vector<std::pair<int, int>> starts, ends;
        for (const auto& [name, items] : drawing.entityLayerMap)
            for (const auto& item : items)
                if (auto* shape = dynamic_cast<Shape3D*>(item.get()); shape && shape->outline)
                    for (const SingleLine& l : shape->outline->lines) {
                        ASSERT_EQ(l.vertices.size(), 2u);
                        auto at = [&](const SingleLine::Vertex& v) {
                            return std::pair<int, int>(int(std::lround(v.x * 1000.0 + doc.pointSum[0])),
                                                       int(std::lround(-v.z * 1000.0 + doc.pointSum[1])));
                        };
                        starts.push_back(at(l.vertices[0]));
                        ends.push_back(at(l.vertices[1]));
                    }
        std::sort(starts.begin(), starts.end());
        std::sort(ends.begin(), ends.end());
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(ends, c.ends);
    }
}

TEST(HostileImport, AFrameTemplateBeyondTheBudgetIsRefusedAndTheDrawingSaved)
{
    KVTA_SKIP_UNDER_ASAN();
    // 10^8 lines through inserts as the contents pages' frame: refused with a message, the sheets
    // insert an empty block of its name, and the save ends.
    testsupport::TempDir dir;
    const fs::path saved = dir.path() / "sheets.dxf";
    const Outcome o = importLimited(hostile("fan-lines.dxf"), 768, 30, saved.string());
    ASSERT_EQ(o.exitCode, 0) << consoleText(o);
    EXPECT_TRUE(o.imported) << consoleText(o);
    EXPECT_TRUE(o.says("图框模板图元过多")) << consoleText(o);
    EXPECT_TRUE(o.says(hostile("fan-lines.dxf"))) << consoleText(o);
    ASSERT_TRUE(fs::exists(saved));
    // Read back by ezdxf: the frame block is there and empty, none of the template's blocks came.
    std::string read;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c",
                                       "import sys, ezdxf\n"
                                       "doc = ezdxf.readfile(sys.argv[1])\n"
                                       "frame = doc.blocks.get('TPL')\n"
                                       "print(-1 if frame is None else len(frame),"
                                       " sum(1 for b in doc.blocks if b.name.startswith('TPL_')))\n",
                                       saved.string()},
                                      &read),
              0)
        << read;
    EXPECT_EQ(read, "0 0\n");
}

}  // namespace
}  // namespace zel
