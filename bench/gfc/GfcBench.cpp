// GFC reading speed and memory: a generated 50 MB GFC3X1 file (750,000 instances, about 100 per
// element: property set, extrusion and B-rep) parsed by the reader against a decode-only pass
// over the same bytes (read the file and split it into instances) in the same run (target at
// most 3x, peak memory at most 6x the file size), and the building model read on top (target:
// the model's own work at most the parse time).
#include "gfc/Building.h"
#include "gfc/GfcClasses.h"
#include "gfc/GfcModel.h"
#include "gfc/GfcReading.h"
#include "../../tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>
#include <unistd.h>

// Counting of the heap in use, for the peak memory of each pass.
namespace {
// Bytes now held through operator new. The replaced operators below keep it up to date, and each
// pass reads it at the start of an iteration as its zero level.
std::atomic<std::size_t> gInUse{0};
// High-water mark of gInUse. A pass sets it back to the current level before working, so memory
// still held from earlier work doesn't count towards its peak.
std::atomic<std::size_t> gPeak{0};

// Allocates and books the block's usable size instead of the requested one. uncounted can ask
// malloc for that same figure later, so the two bookings cancel without a size header in front of
// the block.
void* counted(std::size_t n)
{
    // malloc(0) may return null, which would be taken for exhausted memory below; operator new
    // must give a real pointer for zero bytes.
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    // The atomic addition yields the total including this block, so the value compared with the
    // peak belongs to this very allocation even when threads allocate at once.
    const std::size_t now = gInUse += malloc_usable_size(p);
    std::size_t peak = gPeak.load();
    // A failed exchange reloads peak with the stored value. The loop therefore ends when this
    // total is stored or when another thread has stored one at least as high, and the mark never
    // drops here.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void uncounted(void* p)
{
    // Deleting null is legal and must leave the count alone. The size has to be read before free,
    // as the block can't be queried afterwards.
    if (p) {
        gInUse -= malloc_usable_size(p);
        std::free(p);
    }
}
}  // namespace

// These forms belong together: a block booked by counted has to be released through uncounted, or
// gInUse drifts. Memory taken directly with malloc isn't counted.
void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace {

// 7,650 x 98 = 749,700 instances, plus the building, the floor and the two aggregation relations =
// 749,704. A change to what the loop in makeFile writes changes the 98.
constexpr int kElements = 7650;  // 98 instances each, with the building, floor and relations

const char* const kCodes[] = {"14-07.40.00", "14-07.35.00", "14-07.20.00", "14-07.45.00", "14-11.10.10"};

// Builds the file text and numbers the instances. Callers keep the number that add returns and
// pass it to ref, so an instance is written before those that refer to it.
class Writer {
public:
    // Numbers start at 1 and run without gaps, so the first call writes "#1=...;" and returns 1.
    int add(const std::string& body)
    {
        const int n = next_++;
        out_ += '#';
        out_ += std::to_string(n);
        out_ += '=';
        out_ += body;
        out_ += ";\n";
        ++count_;
        return n;
    }
    static std::string ref(int n) { return "#" + std::to_string(n); }
    int vec2(double x, double y) { return add("GFCVECTOR2D(" + num(x) + "," + num(y) + ")"); }
    int vec3(double x, double y, double z) { return add("GFCVECTOR3D(" + num(x) + "," + num(y) + "," + num(z) + ")"); }
    // The offset gives whole inputs a full four-digit fraction: 6000 becomes "6000.0625" and 0
    // becomes "0.0625". Direction vectors pass through here too, so a 1 is written as "1.0625".
    static std::string num(double v)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.4f", v + 0.0625);
        return buf;
    }
    // Writable access for text that isn't an instance, such as the header and section ends; it
    // leaves the numbering and the count untouched.
    std::string& text() { return out_; }
    int count() const { return count_; }

private:
    std::string out_;
    int next_ = 1;
    int count_ = 0;
};

std::string makeFile(int* instances)
{
    Writer w;
    // This assigns rather than appends, so it must come before the first add, whose text it would
    // otherwise wipe out.
    w.text() = "HEADER;\nFILE_DESCRIPTION(('GFC3X1'),'65001');\nFILE_NAME('bench.gfc','2026-01-01',('kvta'),('kvta'),'','','');\n"
               "FILE_SCHEMA(('GFC3X1'));\nENDSEC;\nDATA;\n";
    const int building = w.add("GFCBUILDING('b1','Building')");
    const int floor = w.add("GFCFLOOR('f1','Floor 1',3000.,1,0.,1,'')");
    w.add("GFCRELAGGREGATES('agg'," + Writer::ref(building) + ",(" + Writer::ref(floor) + "))");
    // Collects the element references during the loop, because the relation that lists them can
    // only be written after the last element.
    std::string members;
    for (int e = 0; e < kElements; ++e) {
        // Places elements 100 to a row, 6000 apart: element 250 gets x = 50 * 6000 = 300000 and y
        // = 2 * 6000 = 12000.
        const double x = (e % 100) * 6000.0, y = (e / 100) * 6000.0;
        // Property set: 22 entries, the set and its relation.
        std::string entries;
        static const char* const names[] = {"ProtectiveThickness", "ConcGradeID", "AseismaticLevel", "Thickness",
                                            "TopHoriBar",          "BottomHoriBar", "SideBar",       "HoopBar",
                                            "Limb",                "StartPtTopElev", "DevElev",      "ElementName",
                                            "RelationSlabID",      "ParentObjectID", "Remark",       "Material",
                                            "Category",            "Height",      "Grade",        "Zone",
                                            "Phase",               "Note"};
        // The bound must match the length of names. The index also picks the kind: 0 to 3 are
        // integers, 9, 10 and 17 doubles, and the other 15 strings.
        for (int k = 0; k < 22; ++k) {
            std::string body;
            if (k < 4)
                body = "GFCINTEGERPROPERTY('" + std::string(names[k]) + "','" + names[k] + "','', " + std::to_string(20 + k) + ")";
            else if (k == 9 || k == 10 || k == 17)
                body = "GFCDOUBLEPROPERTY('" + std::string(names[k]) + "','" + names[k] + "',''," + Writer::num(3000 + k) + ")";
            else
                body = "GFCSTRINGPROPERTY('" + std::string(names[k]) + "','" + names[k] + "','','C" +
                       std::to_string(8 + k) + "@" + std::to_string(100 + e % 50) + " element " + std::to_string(e) +
                       " of the generated building, as the texts of real files often run quite long; building zone " + std::to_string(e % 7) + " phase " + std::to_string(e % 3) + "')";
            entries += (k ? "," : "") + Writer::ref(w.add(body));
        }
        const int set = w.add("GFCPROPERTYSET('Props',(" + entries + "))");
        // Extrusion: placement, rectangle section with a position, direction.
        const int origin = w.vec3(x, y, 0);
        const int ax = w.vec3(1, 0, 0), ay = w.vec3(0, 1, 0), az = w.vec3(0, 0, 1);
        // This placement is used twice, by the extrusion and by the geometry shape around the
        // B-rep.
        const int lc = w.add("GFCCOORDINATES3D(" + Writer::ref(origin) + "," + Writer::ref(ax) + "," + Writer::ref(ay) + "," +
                             Writer::ref(az) + ")");
        const int po = w.vec2(0, 0), px = w.vec2(1, 0);
        const int pos = w.add("GFCCOORDINATES2D(" + Writer::ref(po) + "," + Writer::ref(px) + ",$)");
        const int sec = w.add("GFCRECTANGLESECTION(" + Writer::ref(pos) + ",400.,600.)");
        const int dir = w.vec3(0, 0, 1);
        const int ext = w.add("GFCEXTRUDEDAREASOLIDSHAPE(" + Writer::ref(lc) + ",$," + Writer::ref(sec) + "," + Writer::ref(dir) +
                              ",3000.)");
        // B-rep: two faces of four coedge lines each, four edges.
        std::string faces;
        // Each face adds 22 instances: three vectors and a plane, four coedges of four instances
        // each, the coedge list and the face. The second plane lies 3000 above the first.
        for (int f = 0; f < 2; ++f) {
            const int pp = w.vec3(x, y, f * 3000.0), du = w.vec3(1, 0, 0), dv = w.vec3(0, 1, 0);
            const int plane = w.add("GFCPLANE(" + Writer::ref(pp) + "," + Writer::ref(du) + "," + Writer::ref(dv) + ",$,$)");
            std::string coedges;
            const double cx[] = {0, 400, 400, 0}, cy[] = {0, 0, 600, 600};
            for (int k = 0; k < 4; ++k) {
                // The modulo closes the outline: for k = 3 the line runs from (0,600) back to
                // (0,0). Corners are written anew for each line, not shared.
                const int a = w.vec2(cx[k], cy[k]), b = w.vec2(cx[(k + 1) % 4], cy[(k + 1) % 4]);
                const int line = w.add("GFCLINE2D(" + Writer::ref(a) + "," + Writer::ref(b) + ")");
                coedges += (k ? "," : "") + Writer::ref(w.add("GFCCOEDGE(" + Writer::ref(line) + ",0,.T.)"));
            }
            const int list = w.add("GFCCOEDGELISTEX((" + coedges + "))");
            faces += (f ? "," : "") + Writer::ref(w.add("GFCFACE((" + Writer::ref(list) + ")," + Writer::ref(plane) + ",$,.T.," +
                                                        std::to_string(f) + ")"));
        }
        std::string edges;
        for (int k = 0; k < 4; ++k) {
            const int a = w.vec3(x + k * 100, y, 0), b = w.vec3(x + k * 100, y, 3000);
            const int line = w.add("GFCLINE3D(" + Writer::ref(a) + "," + Writer::ref(b) + ")");
            edges += (k ? "," : "") + Writer::ref(w.add("GFCEDGE(" + Writer::ref(line) + ",0,1,0,0,0,1)"));
        }
        const int body = w.add("GFCBREPBODY($,(" + faces + "),(" + edges + "))");
        const int gs = w.add("GFCGEOMETRYSHAPE(" + Writer::ref(lc) + ",$,(" + Writer::ref(body) + "))");
        // The element carries both shapes, the extrusion and the B-rep, and its code cycles
        // through kCodes: element 7 gets entry 2.
        const int el = w.add("GFCELEMENT('E" + std::to_string(e) + "','Element " + std::to_string(e) + "','" +
                             kCodes[e % 5] + "',()," + "(" + Writer::ref(ext) + "," + Writer::ref(gs) + "))");
        w.add("GFCRELDEFINESBYPROPERTIES('rel'," + Writer::ref(set) + ",(" + Writer::ref(el) + "))");
        members += (e ? "," : "") + Writer::ref(el);
    }
    // One instance holding 7,650 references, so the file also contains a single very long argument
    // list.
    w.add("GFCRELAGGREGATES('members'," + Writer::ref(floor) + ",(" + members + "))");
    w.text() += "ENDSEC;\n";
    *instances = w.count();
    // text() returns a reference, so without the move the whole file text would be copied.
    return std::move(w.text());
}

// The file is generated on the first call only, and the passes share it. They call this before
// their timed loops, which keeps generation out of the timings.
const std::string& filePath()
{
    static const std::string path = [] {
        const std::string p = (testsupport::programTempDir() / "gfcbench.gfc").string();
        int instances = 0;
        const std::string text = makeFile(&instances);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(p, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        std::fprintf(stderr, "GFC bench file: %zu bytes, %d instances\n", text.size(), instances);
        return p;
    }();
    return path;
}

std::string readFile(const std::string& path)
{
    // Opening at the end makes tellg return the file size, so the buffer is allocated once at full
    // length; the seek back is then needed before reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void reportMemory(benchmark::State& state, std::size_t before)
{
    const double size = static_cast<double>(std::filesystem::file_size(filePath()));
    state.counters["file_MB"] = size / 1e6;
    // Growth over the iteration's starting level, in file sizes: 150 MB above the start for a 50
    // MB file gives 3. Being a high-water mark, it includes buffers already freed. Later
    // iterations overwrite the counter.
    state.counters["peak_x_file"] = static_cast<double>(gPeak.load() - before) / size;
}

// The baseline: read the bytes and split them into instances (';' outside strings).
void BM_GfcDecodeOnly(benchmark::State& state)
{
    const std::string& path = filePath();
    for (auto _ : state) {
        const std::size_t before = gInUse.load();
        gPeak = before;
        const std::string bytes = readFile(path);
        std::size_t instances = 0;
        bool inString = false;
        // A semicolon within quotes doesn't count, so 'a;b'; is one instance. A backslash in a
        // string skips the next character, and a doubled quote closes and reopens the string, with
        // the same result. Header and section statements are counted as well.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (inString) {
                if (c == '\\')
                    ++i;
                else if (c == '\'')
                    inString = false;
            } else if (c == '\'') {
                inString = true;
            } else if (c == ';') {
                ++instances;
            }
        }
        // Keeps the compiler from dropping the scan, whose result is otherwise unused.
        benchmark::DoNotOptimize(instances);
        reportMemory(state, before);
    }
}

void BM_GfcParse(benchmark::State& state)
{
    const std::string& path = filePath();
    // Widens byte by byte, which gives the same path only while it is plain ASCII.
    const std::u16string wide(path.begin(), path.end());
    for (auto _ : state) {
        const std::size_t before = gInUse.load();
        gPeak = before;
        // Constructed inside the loop, so each iteration starts with an empty reader, and its
        // destruction is part of the measured time.
        gfc::classes::x3::CReader reader;
        if (!reader.open(wide))
            state.SkipWithError(reader.errorText().c_str());
        benchmark::DoNotOptimize(reader.entityCount());
        reportMemory(state, before);
    }
}

// Parse, then the model: objects, links, organisation of the building and floor, conversion.
void BM_GfcParseAndModel(benchmark::State& state)
{
    const std::string& path = filePath();
    const std::u16string wide(path.begin(), path.end());
    for (auto _ : state) {
        const std::size_t before = gInUse.load();
        gPeak = before;
        zel::GfcModel model;
        if (!zel::readGfcModel(model, wide.c_str()))
            state.SkipWithError("the file did not read");
        // The size test comes first so that the index is only used when a building exists. The
        // expected counts are the one building and one floor that makeFile writes.
        if (model.buildings.size() != 1 || zel::GFCIO::nonEmptyFloors(*model.buildings[0]).size() != 1)
            state.SkipWithError("the building did not organise");
        // Runs before the memory report, so the peak covers the conversion too.
        model.buildings[0]->convertToModelSpace();
        reportMemory(state, before);
    }
}

}  // namespace

BENCHMARK(BM_GfcDecodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfcParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfcParseAndModel)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
