// The writing half of dxfRW (and its constructor): sections, tables, blocks, entities and
// objects of an AC1015+ file, in two passes over the receiver: the numbering pass gives every
// record its handle, the output pass writes the same sequence with the same handles.
#include "dxfRW.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <system_error>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DRW_Entities.h"
#include "DRW_Header.h"
#include "DRW_Interface.h"
#include "DRW_Objects.h"
#include "DxfGroupWriters.h"
#include "DxfWriteState.h"
#include "os/FileReplacer.h"
#include "os/SpreadFileWriter.h"

using dxfrw::DxfWriteState;
namespace fixed = dxfrw::fixed;

namespace {

constexpr double kRadToDeg = 57.29577951308232;

const char* versionName(DRW::Version v) {
    switch (v) {
    case DRW::AC1018: return "AC1018";
    case DRW::AC1021: return "AC1021";
    case DRW::AC1024: return "AC1024";
    case DRW::AC1027: return "AC1027";
    case DRW::AC1032: return "AC1032";
    default: return "AC1015";
    }
}

// The iconv name of a $DWGCODEPAGE value; Windows-1252 for names not known.
const char* codePageOf(const std::string& dwgCodePage) {
    static const struct { const char* dxf; const char* iconv; } table[] = {
        {"ANSI_936", "CP936"},   {"ANSI_932", "CP932"},   {"ANSI_949", "CP949"},   {"ANSI_950", "CP950"},
        {"ANSI_874", "CP874"},   {"ANSI_1250", "CP1250"}, {"ANSI_1251", "CP1251"}, {"ANSI_1252", "CP1252"},
        {"ANSI_1253", "CP1253"}, {"ANSI_1254", "CP1254"}, {"ANSI_1255", "CP1255"}, {"ANSI_1256", "CP1256"},
        {"ANSI_1257", "CP1257"}, {"ANSI_1258", "CP1258"}, {"GB2312", "CP936"},     {"DOS936", "CP936"},
    };
    const std::string up = dxfrw::upperName(dwgCodePage);
    for (const auto& e : table)
        if (up == e.dxf)
            return e.iconv;
    return "CP1252";
}

bool isFixedLtype(const std::string& upper) {
    return upper == "BYLAYER" || upper == "BYBLOCK" || upper == "CONTINUOUS";
}

// Whether name, in any case of its ASCII letters, is a layout's own block (*Model_Space,
// *Paper_Space), looked at in place: every block goes by here in both passes.
bool isLayoutBlock(const std::string& name) {
    static constexpr char kModel[] = "*MODEL_SPACE";
    static constexpr char kPaper[] = "*PAPER_SPACE";
    static_assert(sizeof(kModel) == sizeof(kPaper));
    if (name.size() != sizeof(kModel) - 1)
        return false;
    bool model = true, paper = true;
    for (size_t i = 0; i < name.size() && (model || paper); ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        model = model && c == kModel[i];
        paper = paper && c == kPaper[i];
    }
    return model || paper;
}

// Parses a handle written as hexadecimal; 0 when the text is not one.
duint32 parseHandle(const std::string& s) {
    if (s.empty() || s.size() > 8)
        return 0;
    duint32 v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return 0;
        v = v * 16 + static_cast<duint32>(d);
    }
    return v;
}

void writeCoord(dxfWriter& w, int code, const DRW_Coord& c, bool withZ = true) {
    const double values[3] = {c.x, c.y, c.z};
    w.writeDoubles(code, values, withZ ? 3 : 2);
}

void writeExtrusion(dxfWriter& w, const DRW_Coord& e) {
    if (e.x != 0.0 || e.y != 0.0 || e.z != 1.0)
        writeCoord(w, 210, e);
}

// Extended data: application groups (1001) and their items, as the record holds them.
void writeExtData(dxfWriter& w, const std::vector<DRW_Variant>& ext) {
    // Items before the first application name would make the file unreadable: dropped.
    bool inApp = false;
    for (const DRW_Variant& v : ext) {
        if (v.code == 1001) {
            if (v.type != DRW_Variant::STRING || v.sdata.empty()) {
                inApp = false;
                continue;
            }
            inApp = true;
        }
        if (!inApp || v.code < 1000 || v.code > 1071)
            continue;
        switch (v.type) {
        case DRW_Variant::STRING:
            if (v.code == 1005)
                w.writeString(v.code, v.sdata);
            else
                w.writeString(v.code, v.sdata);
            break;
        case DRW_Variant::INTEGER:
            if (v.code == 1071)
                w.writeInt32(v.code, v.idata);
            else
                w.writeInt16(v.code, v.idata);
            break;
        case DRW_Variant::DOUBLE: w.writeDouble(v.code, v.ddata); break;
        case DRW_Variant::COORD: writeCoord(w, v.code, v.vdata); break;
        case DRW_Variant::INVALID: break;
        }
    }
}

// Splits a UTF-8 text into pieces of at most max bytes, never inside a character.
std::vector<std::string> splitText(const std::string& s, size_t max) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (s.size() - pos > max) {
        size_t cut = pos + max;
        while (cut > pos && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;
        // Keep "\P" and other two-byte codes together.
        if (cut > pos + 1 && s[cut - 1] == '\\')
            --cut;
        if (cut == pos)
            cut = pos + max;
        parts.push_back(s.substr(pos, cut - pos));
        pos = cut;
    }
    parts.push_back(s.substr(pos));
    return parts;
}

// Line breaks of a multi-line text become paragraph codes.
std::string mtextBody(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\\P";
        } else if (text[i] == '\n') {
            out += "\\P";
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

namespace dxfrw {

std::string upperName(const std::string& s) {
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

}  // namespace dxfrw

namespace {
void writeBlockRecordEntry(dxfWriter& w, duint32 handle, const std::string& name, duint32 layout);

// The dimensions whose geometry blocks the output pass draws lie apart in memory, last read in
// the numbering pass: the record of the block a few places after block i, to ask for while block
// i is drawn (null for none). The caller asks for it: a function doing so alone would count as
// one without effects, and its calls be dropped.
constexpr size_t kDimensionAhead = 4;

inline const char* dimensionAhead(const std::vector<dxfrw::DimBlock>& blocks, size_t i) {
    return i + kDimensionAhead < blocks.size() ? reinterpret_cast<const char*>(blocks[i + kDimensionAhead].dimension)
                                               : nullptr;
}
}  // namespace

namespace dxfrw {

// The block records the output pass replays from the numbering pass's calls, formatted on
// threads in runs of kRun calls while the writer checks that the calls come again in turn.
// The threads read only the numbering pass's calls and the encoder, which nothing changes until
// they are joined (by finish, or when this is destroyed).
class ReplayedRecords {
public:
    static constexpr size_t kRun = 512;

    ReplayedRecords(const DxfWriteState& st, size_t workers)
        : st_(st), runs_((st.recordCalls.size() + kRun - 1) / kRun), bytes_(runs_) {
        try {
            for (size_t t = 0, n = std::min(workers, runs_); t < n; ++t)
                threads_.emplace_back([this] { take(); });
        } catch (const std::system_error&) {
            // Fewer threads: the ones that started share the runs (none: join formats them).
        }
    }
    ~ReplayedRecords() {
        for (std::thread& t : threads_)
            t.join();
    }
    ReplayedRecords(const ReplayedRecords&) = delete;
    ReplayedRecords& operator=(const ReplayedRecords&) = delete;

    // Waits for the runs; false when one failed.
    bool join() {
        if (threads_.empty())
            take();  // no thread started: the runs formatted here
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        return !failed_;
    }
    // The bytes of run r (after join).
    const std::string& run(size_t r) const { return bytes_[r]; }

private:
    void take() {
        try {
            DxfOutput out;
            for (size_t r = next_++; r < runs_ && !failed_; r = next_++) {
                out.setSink(&bytes_[r]);
                DxfTextWriter w(out, st_.encoder);
                for (size_t i = r * kRun, end = std::min(st_.recordCalls.size(), i + kRun); i < end; ++i)
                    if (const BlockHandles& made = st_.recordCallsMade[i]; made.record != 0)
                        writeBlockRecordEntry(w, made.record, st_.recordCalls[i], 0);
                out.flush();
            }
        } catch (const std::exception&) {
            failed_ = true;
        }
    }

    const DxfWriteState& st_;
    const size_t runs_;
    std::vector<std::string> bytes_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::vector<std::thread> threads_;
};

}  // namespace dxfrw

dxfRW::dxfRW(const char* name) : fileName_(name ? name : "") {}

dxfRW::~dxfRW() = default;

duint32 dxfRW::nextHandle() {
    return ws_ ? ws_->next() : 0;
}

// ============================================================================== passes

namespace {

// The cached pages of the file a save replaces, given back to the system while the numbering
// pass runs: the file on disk stays as it is (it was synced when saved), and the new file's
// pages are then taken from memory just freed, instead of memory the system must first make
// ready (which, on a machine short of free memory, costs the writing thread as much again as
// the writing). Small files are left alone.
class CacheRelease {
public:
    explicit CacheRelease(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < (off_t(16) << 20)) {
            ::close(fd);
            return;
        }
        try {
            thread_ = std::thread([fd] {
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            });
        } catch (const std::system_error&) {
            ::close(fd);
        }
    }
    ~CacheRelease() { wait(); }
    CacheRelease(const CacheRelease&) = delete;
    CacheRelease& operator=(const CacheRelease&) = delete;
    void wait() {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

// Frees the geometry blocks drawn for the dimensions on up to `workers` threads, the calling
// thread one of them: a drawing of many dimensions holds a great many small records, and freeing
// them one after another on the saving thread was a good part of a save's end.
void freeDimensionBlocks(std::vector<dxfrw::DimBlock>& blocks, int workers) {
    constexpr size_t kRun = 256;
    const size_t runs = (blocks.size() + kRun - 1) / kRun;
    const size_t threads = std::min(size_t(std::max(workers, 1)), runs);
    if (threads > 1) {
        std::atomic<size_t> next{0};
        const auto take = [&] {
            for (size_t r = next++; r < runs; r = next++)
                for (size_t n = r * kRun, end = std::min(blocks.size(), n + kRun); n < end; ++n) {
                    std::vector<std::unique_ptr<DRW_Entity>>().swap(blocks[n].entities);
                    std::string().swap(blocks[n].name);
                    blocks[n].drawing.reset();
                }
        };
        std::vector<std::thread> pool;
        try {
            for (size_t t = 1; t < threads; ++t)
                pool.emplace_back(take);
        } catch (const std::system_error&) {
            // Fewer threads: the ones that started, and this one, share the runs.
        }
        take();
        for (std::thread& t : pool)
            t.join();
    }
    blocks.clear();
}

// Frees a finished write's state (the tables of block records and base points, the calls of the
// numbering pass, the dimensions' geometry blocks) on a thread of its own while the saving
// thread syncs, closes and renames the file: freeing the records of a large drawing one by one
// was several milliseconds of every save's end, spent waiting. Joined when the write returns;
// freed on the calling thread when no thread can start.
class StateFreer {
public:
    StateFreer() = default;
    ~StateFreer() { wait(); }
    StateFreer(const StateFreer&) = delete;
    StateFreer& operator=(const StateFreer&) = delete;
    void start(std::unique_ptr<DxfWriteState> state, int workers) {
        // The large tables apart, each on a thread of its own beside the geometry blocks (on up
        // to `workers` threads); each thread touches only its own table.
        const auto freeState = [workers](DxfWriteState* s) {
            std::vector<std::thread> tables;
            try {
                tables.emplace_back([s] { std::map<std::string, DRW_Coord>().swap(s->blockBase); });
                tables.emplace_back([s] {
                    std::map<std::string, dxfrw::BlockHandles>().swap(s->blockRecords);
                    std::map<std::string, dxfrw::BlockHandles>().swap(s->priorBlockRecords);
                });
                tables.emplace_back([s] { std::vector<std::string>().swap(s->recordCalls); });
            } catch (const std::system_error&) {
                // The tables not taken by a thread are freed with the state.
            }
            freeDimensionBlocks(s->dimBlocks, workers);
            for (std::thread& t : tables)
                t.join();
            delete s;
        };
        DxfWriteState* const s = state.release();
        try {
            thread_ = std::thread(freeState, s);
        } catch (const std::system_error&) {
            freeState(s);
        }
    }
    void wait() {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

}  // namespace

bool dxfRW::write(DRW_Interface* iface, DRW::Version ver, bool bin) {
    error_.clear();
    nonFinite_ = 0;
    binFile_ = bin;
    if (!iface) {
        error_ = "no drawing to write";
        return false;
    }
    if (ver < DRW::AC1015)
        ver = DRW::AC1015;
    if (ver > DRW::AC1032)
        ver = DRW::AC1032;

    ws_ = std::make_unique<DxfWriteState>();
    ws_->version = ver;
    CacheRelease oldCache(fileName_);
    dxfrw::DxfNullWriter counting;
    writer_ = &counting;
    const bool numbered = runPass(iface, 1);
    writer_ = nullptr;
    if (!numbered) {
        ws_.reset();
        return false;
    }
    const duint32 end = ws_->counter;
    if (beforeOutput)
        beforeOutput();
    oldCache.wait();

    StateFreer freer;
    // Temporary file beside the target, renamed over it only when complete; the drawing keeps
    // the old file's mode, and a symbolic link keeps pointing at the new drawing.
    os::FileReplacer replacer(fileName_);
    if (replacer.status() == os::FileReplacer::Status::NotWritable) {
        error_ = "cannot replace " + fileName_ + ": " + std::strerror(EACCES);
        ws_.reset();
        return false;
    }
    const int fd = replacer.createTemp();
    if (fd < 0) {
        error_ = "cannot create a file beside " + fileName_ + ": " + std::strerror(errno);
        ws_.reset();
        return false;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        error_ = "cannot open " + replacer.tempPath();
        ws_.reset();
        return false;
    }
    bool ok;
    {
        dxfrw::DxfOutput out(file);
        if (writeBehind_)
            out.writeBehind();
        std::unique_ptr<dxfWriter> w;
        if (bin)
            w = std::make_unique<dxfrw::DxfBinaryWriter>(out, ws_->encoder);
        else
            w = std::make_unique<dxfrw::DxfTextWriter>(out, ws_->encoder);
        writer_ = w.get();
        output_ = &out;
        outFile_ = file;
        spreadWritten_ = false;
        pieceNonFinite_ = 0;
        ok = runPass(iface, 2);
        writer_ = nullptr;
        output_ = nullptr;
        nonFinite_ = w->nonFiniteCount() + pieceNonFinite_;
        if (ok && ws_->counter != end) {
            error_ = "the drawing changed while it was written";
            ok = false;
        }
        const bool flushed = out.flush();
        if (ok && !flushed) {
            error_ = "cannot write " + fileName_ + ": " + std::strerror(errno);
            ok = false;
        }
        // Blocks copied in apart reserved space past their end: the file ends where its last
        // byte went.
        if (ok && spreadWritten_) {
            const off_t length = std::fflush(file) == 0 ? ::ftello(file) : off_t(-1);
            if (length < 0 || ::ftruncate(::fileno(file), length) != 0) {
                error_ = "cannot write " + fileName_ + ": " + std::strerror(errno);
                ok = false;
            }
        }
        outFile_ = nullptr;
    }
    // Nothing reads the state from here on (the group writer, which held its encoder, is gone).
    if (stateFreedBeside_)
        freer.start(std::move(ws_), blockWorkers_);
    if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) {
        if (ok)
            error_ = "cannot write " + fileName_ + ": " + std::strerror(errno);
        ok = false;
    }
    if (std::fclose(file) != 0) {
        if (ok)
            error_ = "cannot write " + fileName_ + ": " + std::strerror(errno);
        ok = false;
    }
    // The file was synced above, with its own message on failure.
    if (ok && !replacer.commitSynced()) {
        error_ = "cannot replace " + fileName_ + ": " + std::strerror(errno);
        ok = false;
    }
    if (ws_)
        freeDimensionBlocks(ws_->dimBlocks, blockWorkers_);
    ws_.reset();
    freer.wait();
    return ok;
}

duint32 dxfRW::numberHandles(DRW_Interface* iface, DRW::Version ver, std::map<std::string, duint32>* blockRecords) {
    if (!iface)
        return fixed::CounterStart + 1;
    if (ver < DRW::AC1015)
        ver = DRW::AC1015;
    ws_ = std::make_unique<DxfWriteState>();
    ws_->version = ver;
    dxfrw::DxfNullWriter counting;
    writer_ = &counting;
    runPass(iface, 1);
    writer_ = nullptr;
    if (blockRecords)
        for (const auto& [name, h] : ws_->blockRecords)
            (*blockRecords)[name] = h.record;
    const duint32 seed = ws_->counter + 1;
    ws_.reset();
    return seed;
}

namespace {

void sectionBegin(dxfWriter& w, const char* name) {
    w.writeString(0, "SECTION");
    w.writeString(2, name);
}

void sectionEnd(dxfWriter& w) {
    w.writeString(0, "ENDSEC");
}

void tableBegin(dxfWriter& w, const char* name, duint32 handle, int count) {
    w.writeString(0, "TABLE");
    w.writeString(2, name);
    w.writeHandle(5, handle);
    w.writeHandle(330, 0);
    w.writePlain(100, "AcDbSymbolTable");
    w.writeInt16(70, count);
    if (std::strcmp(name, "DIMSTYLE") == 0) {
        w.writePlain(100, "AcDbDimStyleTable");
        w.writeInt16(71, 0);
    }
}

void entryBegin(dxfWriter& w, const char* type, duint32 handle, duint32 owner, const char* subclass) {
    w.writeString(0, type);
    w.writeHandle(std::strcmp(type, "DIMSTYLE") == 0 ? 105 : 5, handle);
    w.writeHandle(330, owner);
    w.writePlain(100, "AcDbSymbolTableRecord");
    w.writeString(100, subclass);
}

void writeLtypeEntry(dxfWriter& w, duint32 handle, const std::string& name, const std::string& desc,
                     const std::vector<double>& path) {
    entryBegin(w, "LTYPE", handle, fixed::LtypeTable, "AcDbLinetypeTableRecord");
    w.writeString(2, name);
    w.writeInt16(70, 0);
    w.writeString(3, desc);
    w.writeInt16(72, 65);
    w.writeInt16(73, static_cast<int>(path.size()));
    double len = 0.0;
    for (double d : path)
        len += std::fabs(d);
    w.writeDouble(40, len);
    for (double d : path) {
        w.writeDouble(49, d);
        w.writeInt16(74, 0);
    }
}

void writeLayerEntry(dxfWriter& w, duint32 handle, const DRW_Layer& l) {
    entryBegin(w, "LAYER", handle, fixed::LayerTable, "AcDbLayerTableRecord");
    w.writeString(2, l.name);
    w.writeInt16(70, l.flags);
    // Colour 0 and 256 are not layer colours; a layer with one gets white.
    int color = l.color;
    if (color == 0 || color > 255 || color < -255)
        color = 7;
    w.writeInt16(62, color);
    if (l.color24 >= 0)
        w.writeInt32(420, l.color24);
    w.writeString(6, l.lineType.empty() ? std::string("CONTINUOUS") : l.lineType);
    if (!l.plotF)
        w.writeBool(290, false);
    w.writeInt16(370, DRW_LW_Conv::lineWidth2dxfInt(l.lWeight));
}

void writeStyleEntry(dxfWriter& w, duint32 handle, const DRW_Textstyle& s) {
    entryBegin(w, "STYLE", handle, fixed::StyleTable, "AcDbTextStyleTableRecord");
    w.writeString(2, s.name);
    w.writeInt16(70, s.flags);
    w.writeDouble(40, s.height);
    w.writeDouble(41, s.width);
    w.writeDouble(50, s.oblique);
    w.writeInt16(71, s.genFlag);
    w.writeDouble(42, s.lastHeight);
    w.writeString(3, s.font);
    w.writeString(4, s.bigFont);
    if (s.fontFamily != 0) {
        w.writeString(1001, "ACAD");
        w.writeString(1000, s.font);
        w.writeInt32(1071, s.fontFamily);
    }
}

void writeVportEntry(dxfWriter& w, duint32 handle, const DRW_Vport& v) {
    entryBegin(w, "VPORT", handle, fixed::VportTable, "AcDbViewportTableRecord");
    w.writeString(2, v.name);
    w.writeInt16(70, v.flags);
    writeCoord(w, 10, v.lowerLeft, false);
    writeCoord(w, 11, v.UpperRight, false);
    writeCoord(w, 12, v.center, false);
    writeCoord(w, 13, v.snapBase, false);
    writeCoord(w, 14, v.snapSpacing, false);
    writeCoord(w, 15, v.gridSpacing, false);
    writeCoord(w, 16, v.viewDir);
    writeCoord(w, 17, v.viewTarget);
    w.writeDouble(40, v.height);
    w.writeDouble(41, v.ratio);
    w.writeDouble(42, v.lensHeight);
    w.writeDouble(43, v.frontClip);
    w.writeDouble(44, v.backClip);
    w.writeDouble(50, v.snapAngle);
    w.writeDouble(51, v.twistAngle);
    w.writeInt16(71, v.viewMode);
    w.writeInt16(72, v.circleZoom);
    w.writeInt16(73, v.fastZoom);
    w.writeInt16(74, v.ucsIcon);
    w.writeInt16(75, v.snap);
    w.writeInt16(76, v.grid);
    w.writeInt16(77, v.snapStyle);
    w.writeInt16(78, v.snapIsopair);
    w.writeInt16(60, v.gridBehavior);
}

void writeBlockRecordEntry(dxfWriter& w, duint32 handle, const std::string& name, duint32 layout) {
    entryBegin(w, "BLOCK_RECORD", handle, fixed::BlockRecordTable, "AcDbBlockTableRecord");
    w.writeString(2, name);
    w.writeHandle(340, layout);
    w.writeInt16(70, 0);
    w.writeInt16(280, 1);
    w.writeInt16(281, 0);
}

// Where a block's kind, handle and owner go in one call (dxfRW::setEntityOpeningInOneCall).
void writeBlockOpening(dxfWriter& w, const char* kind, duint32 handle, duint32 owner, bool inOneCall) {
    if (inOneCall) {
        w.writeEntityOpening(kind, handle, owner);
        return;
    }
    w.writeString(0, kind);
    w.writeHandle(5, handle);
    w.writeHandle(330, owner);
}

void writeBlockBegin(dxfWriter& w, const dxfrw::BlockHandles& h, const std::string& name, int flags,
                     const DRW_Coord& base, const std::string& layer, bool paper, const std::string& xref,
                     bool openingInOneCall) {
    writeBlockOpening(w, "BLOCK", h.block, h.record, openingInOneCall);
    w.writePlain(100, "AcDbEntity");
    if (paper)
        w.writeInt16(67, 1);
    w.writeString(8, layer.empty() ? std::string_view("0") : std::string_view(layer));
    w.writePlain(100, "AcDbBlockBegin");
    w.writeString(2, name);
    w.writeInt16(70, flags);
    writeCoord(w, 10, base);
    w.writeString(3, name);
    w.writeString(1, xref);
}

void writeBlockEnd(dxfWriter& w, const dxfrw::BlockHandles& h, const std::string& layer, bool paper,
                   bool openingInOneCall) {
    writeBlockOpening(w, "ENDBLK", h.end, h.record, openingInOneCall);
    w.writePlain(100, "AcDbEntity");
    if (paper)
        w.writeInt16(67, 1);
    w.writeString(8, layer.empty() ? std::string("0") : layer);
    w.writePlain(100, "AcDbBlockEnd");
}

void writeDictionary(dxfWriter& w, duint32 handle, duint32 owner,
                     const std::vector<std::pair<std::string, duint32>>& entries) {
    w.writeString(0, "DICTIONARY");
    w.writeHandle(5, handle);
    w.writeHandle(330, owner);
    w.writePlain(100, "AcDbDictionary");
    w.writeInt16(281, 1);
    for (const auto& [name, h] : entries) {
        w.writeString(3, name);
        w.writeHandle(350, h);
    }
}

void writeLayout(dxfWriter& w, duint32 handle, const char* name, int tabOrder, duint32 blockRecord) {
    w.writeString(0, "LAYOUT");
    w.writeHandle(5, handle);
    w.writeHandle(330, fixed::LayoutDictionary);
    w.writePlain(100, "AcDbPlotSettings");
    w.writeString(1, "");
    w.writeString(2, "none_device");
    w.writeString(4, "");
    w.writeString(6, "");
    for (int code = 40; code <= 49; ++code)
        w.writeDouble(code, 0.0);
    w.writeDouble(140, 0.0);
    w.writeDouble(141, 0.0);
    w.writeDouble(142, 1.0);
    w.writeDouble(143, 1.0);
    w.writeInt16(70, 688);
    w.writeInt16(72, 0);
    w.writeInt16(73, 0);
    w.writeInt16(74, 5);
    w.writeString(7, "");
    w.writeInt16(75, 16);
    w.writeInt16(76, 0);
    w.writeInt16(77, 2);
    w.writeInt16(78, 300);
    w.writeDouble(147, 1.0);
    w.writeDouble(148, 0.0);
    w.writeDouble(149, 0.0);
    w.writePlain(100, "AcDbLayout");
    w.writeString(1, name);
    w.writeInt16(70, 1);
    w.writeInt16(71, tabOrder);
    writeCoord(w, 10, DRW_Coord(0, 0), false);
    writeCoord(w, 11, DRW_Coord(420, 297), false);
    writeCoord(w, 12, DRW_Coord(0, 0, 0));
    writeCoord(w, 14, DRW_Coord(0, 0, 0));
    writeCoord(w, 15, DRW_Coord(0, 0, 0));
    w.writeDouble(146, 0.0);
    writeCoord(w, 13, DRW_Coord(0, 0, 0));
    writeCoord(w, 16, DRW_Coord(1, 0, 0));
    writeCoord(w, 17, DRW_Coord(0, 1, 0));
    w.writeInt16(76, 0);
    w.writeHandle(330, blockRecord);
}

}  // namespace
bool dxfRW::runPass(DRW_Interface* iface, int pass) {
    DxfWriteState& st = *ws_;
    dxfWriter& w = *writer_;
    st.pass = pass;
    st.counter = fixed::CounterStart;
    st.dimCursor = 0;
    st.lastDrawing.reset();
    st.lastDrawingFrom = nullptr;
    st.lastDrawingRecords = 0;
    st.imageDefs.clear();
    st.dimstyles.clear();
    st.textStyles.clear();
    if (pass == 2)
        st.tableCounts = st.passCounts;
    st.passCounts.clear();
    st.blockOpen = false;
    st.blockSuppressed = false;
    st.owner = fixed::ModelSpaceRecord;
    st.replay = false;
    st.sawLayer0 = false;
    st.sawActiveVport = false;
    st.head = {};
    st.replayingRecords = false;
    st.replayedRecordCalls = 0;
    st.forgetKeptLookups();
    if (pass == 1) {
        st.blockRecords.clear();
        st.recordCalls.clear();
        st.recordCallsMade.clear();
        st.lateBlocks.clear();
        st.blockBase.clear();
        st.dimBlocks.clear();
        st.sawImages = false;
    } else {
        // The numbering pass's records are only looked up from here on: handed over whole, not
        // copied node by node and freed again.
        st.priorBlockRecords = std::move(st.blockRecords);
        for (const auto& [name, h] : st.lateBlocks)
            st.priorBlockRecords[name] = h;
        // The dimensions' geometry blocks are looked for in their own list (a drawing of many
        // dimensions draws a great many, which only a dimension style's arrow block could name).
        if (!dimBlocksListed_)
            for (const auto& d : st.dimBlocks)
                st.priorBlockRecords[d.name] = d.handles;
        st.blockRecords.clear();
        // The table of records made again from the numbering pass's calls when they come again
        // (their records are those above, but for the blocks given records after the table).
        st.replayingRecords = recordsReplayed_ && dimBlocksListed_ && st.lateBlocks.empty() &&
                              st.recordCalls.size() == st.recordCallsMade.size();
    }
    const duint32 seed = pass == 2 ? st.passEnd + 1 : 0;

    // ---------------------------------------------------------------- header
    DRW_Header header;
    iface->writeHeader(header);
    std::string codePage = "ANSI_936";
    header.getStr("$DWGCODEPAGE", &codePage);
    st.encoder.setUtf8(st.version >= DRW::AC1021);
    st.encoder.setCodePage(codePageOf(codePage));

    if (!header.comments.empty()) {
        size_t pos = 0;
        while (pos <= header.comments.size()) {
            size_t nl = header.comments.find('\n', pos);
            if (nl == std::string::npos)
                nl = header.comments.size();
            w.writeString(999, header.comments.substr(pos, nl - pos));
            pos = nl + 1;
        }
    }
    sectionBegin(w, "HEADER");
    w.writeString(9, "$ACADVER");
    w.writeString(1, versionName(st.version));
    w.writeString(9, "$DWGCODEPAGE");
    w.writeString(3, codePage);
    w.writeString(9, "$HANDSEED");
    w.writeHandle(5, seed);
    for (const auto& [name, var] : header.vars) {
        if (name == "$ACADVER" || name == "$DWGCODEPAGE" || name == "$HANDSEED" || name.empty() || name[0] != '$')
            continue;
        switch (var.type) {
        case DRW_Variant::STRING:
            w.writeString(9, name);
            w.writeString(var.code, var.sdata);
            break;
        case DRW_Variant::INTEGER:
            w.writeString(9, name);
            if ((var.code >= 90 && var.code <= 99) || var.code == 1071)
                w.writeInt32(var.code, var.idata);
            else
                w.writeInt16(var.code, var.idata);
            break;
        case DRW_Variant::DOUBLE:
            w.writeString(9, name);
            w.writeDouble(var.code, var.ddata);
            break;
        case DRW_Variant::COORD:
            w.writeString(9, name);
            writeCoord(w, var.code, var.vdata);
            break;
        case DRW_Variant::INVALID: break;
        }
    }
    sectionEnd(w);

    // ---------------------------------------------------------------- classes
    sectionBegin(w, "CLASSES");
    if (pass == 2 && st.sawImages) {
        w.writeString(0, "CLASS");
        w.writeString(1, "IMAGE");
        w.writeString(2, "AcDbRasterImage");
        w.writeString(3, "ISM");
        w.writeInt32(90, 2175);
        w.writeInt32(91, 0);
        w.writeInt16(280, 0);
        w.writeInt16(281, 1);
        w.writeString(0, "CLASS");
        w.writeString(1, "IMAGEDEF");
        w.writeString(2, "AcDbRasterImageDef");
        w.writeString(3, "ISM");
        w.writeInt32(90, 0);
        w.writeInt32(91, 0);
        w.writeInt16(280, 0);
        w.writeInt16(281, 0);
    }
    sectionEnd(w);

    // ---------------------------------------------------------------- tables
    st.section = DxfWriteState::Section::Tables;
    st.forgetKeptLookups();
    sectionBegin(w, "TABLES");
    auto count = [&](const char* t) { return pass == 2 ? st.tableCounts[t] : 0; };

    tableBegin(w, "VPORT", fixed::VportTable, count("VPORT"));
    iface->writeVports();
    if (!st.sawActiveVport) {
        DRW_Vport active;
        active.name = "*ACTIVE";
        active.grid = 1;
        writeVportEntry(w, fixed::ActiveVport, active);
    }
    w.writeString(0, "ENDTAB");

    tableBegin(w, "LTYPE", fixed::LtypeTable, count("LTYPE") + 3);
    writeLtypeEntry(w, fixed::LtypeByBlock, "ByBlock", "", {});
    writeLtypeEntry(w, fixed::LtypeByLayer, "ByLayer", "", {});
    writeLtypeEntry(w, fixed::LtypeContinuous, "Continuous", "Solid line", {});
    iface->writeLTypes();
    w.writeString(0, "ENDTAB");

    tableBegin(w, "LAYER", fixed::LayerTable, count("LAYER"));
    iface->writeLayers();
    if (!st.sawLayer0) {
        DRW_Layer zero;
        zero.name = "0";
        writeLayerEntry(w, fixed::Layer0, zero);
    }
    w.writeString(0, "ENDTAB");

    tableBegin(w, "STYLE", fixed::StyleTable, count("STYLE"));
    iface->writeTextstyles();
    if (st.textStyles.empty()) {
        // A drawing without text styles still needs the one texts use by default.
        DRW_Textstyle standard;
        standard.name = "Standard";
        const duint32 h = st.next();
        st.textStyles["STANDARD"] = h;
        writeStyleEntry(w, h, standard);
    } else if (!st.textStyles.count("STANDARD")) {
        DRW_Textstyle standard;
        standard.name = "Standard";
        st.textStyles["STANDARD"] = fixed::StandardStyle;
        writeStyleEntry(w, fixed::StandardStyle, standard);
    }
    w.writeString(0, "ENDTAB");

    tableBegin(w, "VIEW", fixed::ViewTable, 0);
    w.writeString(0, "ENDTAB");
    tableBegin(w, "UCS", fixed::UcsTable, 0);
    w.writeString(0, "ENDTAB");

    tableBegin(w, "APPID", fixed::AppidTable, count("APPID") + 1);
    entryBegin(w, "APPID", fixed::AcadAppid, fixed::AppidTable, "AcDbRegAppTableRecord");
    w.writeString(2, "ACAD");
    w.writeInt16(70, 0);
    iface->writeAppId();
    w.writeString(0, "ENDTAB");

    tableBegin(w, "DIMSTYLE", fixed::DimstyleTable, count("DIMSTYLE"));
    iface->writeDimstyles();
    if (!st.dimstyles.count("STANDARD")) {
        DRW_Dimstyle standard;
        standard.name = "Standard";
        writeDimstyleEntry(&standard, fixed::StandardDimstyle);
    }
    w.writeString(0, "ENDTAB");

    tableBegin(w, "BLOCK_RECORD", fixed::BlockRecordTable, count("BLOCK_RECORD") + 2);
    writeBlockRecordEntry(w, fixed::ModelSpaceRecord, "*Model_Space", fixed::ModelSpaceLayout);
    writeBlockRecordEntry(w, fixed::PaperSpaceRecord, "*Paper_Space", fixed::PaperSpaceLayout);
    // The place of the record made last is offered to the next only within this run of calls.
    st.recordHintValid = false;
    st.recordCount = &st.passCounts["BLOCK_RECORD"];
    if (pass == 2)
        startReplayedRecordsApart();
    iface->writeBlockRecords();
    st.recordCount = nullptr;
    st.recordHintValid = false;
    if (st.replayingRecords) {
        if (st.replayedRecordCalls == st.recordCalls.size()) {
            // Every call as in the numbering pass: its records, whole.
            finishReplayedRecordsApart(st.replayedRecordCalls);
            st.blockRecords = std::move(st.priorBlockRecords);
            st.priorBlockRecords.clear();
            st.replayingRecords = false;
        } else {
            stopRecordReplay();
        }
    }
    if (pass == 2) {
        for (const auto& [name, h] : st.lateBlocks)
            writeBlockRecordEntry(w, h.record, name, 0);
        if (!writeDimensionRecordsApart())
            for (const auto& d : st.dimBlocks)
                writeBlockRecordEntry(w, d.handles.record, d.name, 0);
    }
    w.writeString(0, "ENDTAB");
    sectionEnd(w);

    // ---------------------------------------------------------------- blocks
    st.section = DxfWriteState::Section::Blocks;
    st.forgetKeptLookups();
    sectionBegin(w, "BLOCKS");
    writeBlockBegin(w, {fixed::ModelSpaceRecord, fixed::ModelSpaceBlock, fixed::ModelSpaceEnd}, "*Model_Space", 0,
                    DRW_Coord(), "0", false, "", openingInOneCall_);
    writeBlockEnd(w, {fixed::ModelSpaceRecord, fixed::ModelSpaceBlock, fixed::ModelSpaceEnd}, "0", false,
                  openingInOneCall_);
    writeBlockBegin(w, {fixed::PaperSpaceRecord, fixed::PaperSpaceBlock, fixed::PaperSpaceEnd}, "*Paper_Space", 0,
                    DRW_Coord(), "0", true, "", openingInOneCall_);
    writeBlockEnd(w, {fixed::PaperSpaceRecord, fixed::PaperSpaceBlock, fixed::PaperSpaceEnd}, "0", true,
                  openingInOneCall_);
    if (pass == 1) {
        st.blockStarts.clear();
        st.blockDimStarts.clear();
        st.blockShares.clear();
    }
    const int apart = pass == 2 ? writeBlocksApart(iface) : numberBlocksApart(iface);
    if (apart == 0)
        return false;
    // The blocks written apart take the dimensions' geometry blocks along when dimensions are.
    const bool dimensionBlocksWritten = apart == 1 && dimensionsApart_;
    if (apart < 0) {
        iface->writeBlocks();
        closeBlock();
    }
    if (pass == 1) {
        st.blocksEnd = st.counter;
        st.blocksDimEnd = st.dimBlocks.size();
    }
    if (pass == 2 && !dimensionBlocksWritten) {
        for (size_t i = 0; i < st.dimBlocks.size(); ++i) {
            if (const char* ahead = dimensionAhead(st.dimBlocks, i))
                for (size_t offset = 0; offset < sizeof(DRW_Dimension); offset += 64)
                    __builtin_prefetch(ahead + offset);
            if (!writeDimensionBlock(st.dimBlocks[i]))
                return false;
        }
    }
    sectionEnd(w);

    // ---------------------------------------------------------------- entities
    st.section = DxfWriteState::Section::Entities;
    st.forgetKeptLookups();
    st.owner = fixed::ModelSpaceRecord;
    sectionBegin(w, "ENTITIES");
    if (!writeModelEntities(iface))
        return false;
    sectionEnd(w);

    // ---------------------------------------------------------------- objects
    st.section = DxfWriteState::Section::None;
    st.forgetKeptLookups();
    sectionBegin(w, "OBJECTS");
    std::vector<std::pair<std::string, duint32>> root = {{"ACAD_GROUP", fixed::GroupDictionary},
                                                         {"ACAD_LAYOUT", fixed::LayoutDictionary},
                                                         {"ACAD_MLINESTYLE", fixed::MlineStyleDictionary}};
    if (!st.imageDefs.empty())
        root.insert(root.begin() + 1, {"ACAD_IMAGE_DICT", fixed::ImageDictionary});
    writeDictionary(w, fixed::RootDictionary, 0, root);
    writeDictionary(w, fixed::GroupDictionary, fixed::RootDictionary, {});
    writeDictionary(w, fixed::LayoutDictionary, fixed::RootDictionary,
                    {{"Layout1", fixed::PaperSpaceLayout}, {"Model", fixed::ModelSpaceLayout}});
    writeDictionary(w, fixed::MlineStyleDictionary, fixed::RootDictionary, {{"Standard", fixed::StandardMlineStyle}});
    writeLayout(w, fixed::ModelSpaceLayout, "Model", 0, fixed::ModelSpaceRecord);
    writeLayout(w, fixed::PaperSpaceLayout, "Layout1", 1, fixed::PaperSpaceRecord);
    w.writeString(0, "MLINESTYLE");
    w.writeHandle(5, fixed::StandardMlineStyle);
    w.writeHandle(330, fixed::MlineStyleDictionary);
    w.writePlain(100, "AcDbMlineStyle");
    w.writeString(2, "Standard");
    w.writeInt16(70, 0);
    w.writeString(3, "");
    w.writeInt16(62, 256);
    w.writeDouble(51, 90.0);
    w.writeDouble(52, 90.0);
    w.writeInt16(71, 2);
    w.writeDouble(49, 0.5);
    w.writeInt16(62, 256);
    w.writeString(6, "BYLAYER");
    w.writeDouble(49, -0.5);
    w.writeInt16(62, 256);
    w.writeString(6, "BYLAYER");
    if (!st.imageDefs.empty()) {
        std::vector<std::pair<std::string, duint32>> images;
        for (size_t i = 0; i < st.imageDefs.size(); ++i) {
            // Entry names: the picture's file name without folder and extension, made unique.
            std::string n = st.imageDefs[i].def.name;
            const size_t slash = n.find_last_of("/\\");
            if (slash != std::string::npos)
                n = n.substr(slash + 1);
            const size_t dot = n.rfind('.');
            if (dot != std::string::npos && dot > 0)
                n = n.substr(0, dot);
            if (n.empty())
                n = "image";
            std::string unique = n;
            for (int k = 2; std::any_of(images.begin(), images.end(), [&](const auto& e) { return e.first == unique; });
                 ++k)
                unique = n + "_" + std::to_string(k);
            images.emplace_back(unique, st.imageDefs[i].def.handle);
        }
        writeDictionary(w, fixed::ImageDictionary, fixed::RootDictionary, images);
        for (const auto& d : st.imageDefs) {
            w.writeString(0, "IMAGEDEF");
            w.writeHandle(5, d.def.handle);
            w.writeString(102, "{ACAD_REACTORS");
            w.writeHandle(330, fixed::ImageDictionary);
            w.writeString(102, "}");
            w.writeHandle(330, fixed::ImageDictionary);
            w.writePlain(100, "AcDbRasterImageDef");
            w.writeInt32(90, d.def.imgVersion);
            w.writeString(1, d.def.name);
            w.writeDouble(10, d.def.u);
            w.writeDouble(20, d.def.v);
            w.writeDouble(11, d.def.up);
            w.writeDouble(21, d.def.vp);
            w.writeInt16(280, d.def.loaded);
            w.writeInt16(281, d.def.resolution);
        }
    }
    sectionEnd(w);
    w.writeString(0, "EOF");

    if (pass == 1) {
        st.passEnd = st.counter;
        st.sawImages = !st.imageDefs.empty();
    }
    return true;
}

// ============================================================================== tables

bool dxfRW::writeVport(DRW_Vport* ent) {
    if (!ws_ || !ent)
        return false;
    DxfWriteState& st = *ws_;
    ent->handle = st.next();
    st.passCounts["VPORT"]++;
    if (ent->name == "*ACTIVE" || dxfrw::upperName(ent->name) == "*ACTIVE") {
        if (st.sawActiveVport)
            return true;  // one active view only
        st.sawActiveVport = true;
    }
    writeVportEntry(*writer_, ent->handle, *ent);
    return true;
}

bool dxfRW::writeLineType(DRW_LType* ent) {
    if (!ws_ || !ent)
        return false;
    DxfWriteState& st = *ws_;
    const std::string up = dxfrw::upperName(ent->name);
    if (isFixedLtype(up)) {
        ent->handle = up == "BYLAYER" ? fixed::LtypeByLayer : up == "BYBLOCK" ? fixed::LtypeByBlock
                                                                               : fixed::LtypeContinuous;
        return true;
    }
    ent->handle = st.next();
    st.passCounts["LTYPE"]++;
    ent->update();
    writeLtypeEntry(*writer_, ent->handle, ent->name, ent->desc, ent->path);
    return true;
}

bool dxfRW::writeLayer(DRW_Layer* ent) {
    if (!ws_ || !ent)
        return false;
    DxfWriteState& st = *ws_;
    st.passCounts["LAYER"]++;
    if (ent->name == "0") {
        ent->handle = fixed::Layer0;
        if (st.sawLayer0)
            return true;
        st.sawLayer0 = true;
    } else {
        ent->handle = st.next();
    }
    writeLayerEntry(*writer_, ent->handle, *ent);
    return true;
}

bool dxfRW::writeTextstyle(DRW_Textstyle* ent) {
    if (!ws_ || !ent)
        return false;
    DxfWriteState& st = *ws_;
    ent->handle = st.next();
    st.passCounts["STYLE"]++;
    const std::string up = dxfrw::upperName(ent->name);
    if (st.textStyles.count(up))
        return true;  // a second style of the same name would shadow the first
    st.textStyles[up] = ent->handle;
    writeStyleEntry(*writer_, ent->handle, *ent);
    return true;
}

bool dxfRW::writeAppId(DRW_AppId* ent) {
    if (!ws_ || !ent)
        return false;
    DxfWriteState& st = *ws_;
    if (dxfrw::upperName(ent->name) == "ACAD") {
        ent->handle = fixed::AcadAppid;
        return true;
    }
    ent->handle = st.next();
    st.passCounts["APPID"]++;
    dxfWriter& w = *writer_;
    entryBegin(w, "APPID", ent->handle, fixed::AppidTable, "AcDbRegAppTableRecord");
    w.writeString(2, ent->name);
    w.writeInt16(70, ent->flags);
    return true;
}

bool dxfRW::writeDimstyle(DRW_Dimstyle* ent) {
    if (!ws_ || !ent)
        return false;
    DxfWriteState& st = *ws_;
    ent->handle = st.next();
    st.passCounts["DIMSTYLE"]++;
    const std::string up = dxfrw::upperName(ent->name);
    if (st.dimstyles.count(up))
        return true;
    st.dimstyles[up] = *ent;
    writeDimstyleEntry(ent, ent->handle);
    return true;
}

void dxfRW::writeDimstyleEntry(DRW_Dimstyle* ent, duint32 handle) {
    DxfWriteState& st = *ws_;
    dxfWriter& w = *writer_;
    st.dimstyles[dxfrw::upperName(ent->name)] = *ent;
    entryBegin(w, "DIMSTYLE", handle, fixed::DimstyleTable, "AcDbDimStyleTableRecord");
    w.writeString(2, ent->name);
    w.writeInt16(70, ent->flags);
    if (!ent->dimpost.empty())
        w.writeString(3, ent->dimpost);
    if (!ent->dimapost.empty())
        w.writeString(4, ent->dimapost);
    w.writeDouble(40, ent->dimscale);
    w.writeDouble(41, ent->dimasz);
    w.writeDouble(42, ent->dimexo);
    w.writeDouble(43, ent->dimdli);
    w.writeDouble(44, ent->dimexe);
    // No rounding is the default; some readers take a written 0 as rounding to whole units.
    if (ent->dimrnd != 0.0)
        w.writeDouble(45, ent->dimrnd);
    w.writeDouble(46, ent->dimdle);
    w.writeDouble(47, ent->dimtp);
    w.writeDouble(48, ent->dimtm);
    w.writeDouble(49, ent->dimfxl);
    w.writeDouble(140, ent->dimtxt);
    w.writeDouble(141, ent->dimcen);
    w.writeDouble(142, ent->dimtsz);
    w.writeDouble(143, ent->dimaltf);
    w.writeDouble(144, ent->dimlfac);
    w.writeDouble(145, ent->dimtvp);
    w.writeDouble(146, ent->dimtfac);
    w.writeDouble(147, ent->dimgap);
    w.writeDouble(148, ent->dimaltrnd);
    w.writeInt16(71, ent->dimtol);
    w.writeInt16(72, ent->dimlim);
    w.writeInt16(73, ent->dimtih);
    w.writeInt16(74, ent->dimtoh);
    w.writeInt16(75, ent->dimse1);
    w.writeInt16(76, ent->dimse2);
    w.writeInt16(77, ent->dimtad);
    w.writeInt16(78, ent->dimzin);
    w.writeInt16(79, ent->dimazin);
    w.writeInt16(170, ent->dimalt);
    w.writeInt16(171, ent->dimaltd);
    w.writeInt16(172, ent->dimtofl);
    w.writeInt16(173, ent->dimsah);
    w.writeInt16(174, ent->dimtix);
    w.writeInt16(175, ent->dimsoxd);
    w.writeInt16(176, ent->dimclrd);
    w.writeInt16(177, ent->dimclre);
    w.writeInt16(178, ent->dimclrt);
    w.writeInt16(179, ent->dimadec);
    w.writeInt16(271, ent->dimdec);
    w.writeInt16(272, ent->dimtdec);
    w.writeInt16(273, ent->dimaltu);
    w.writeInt16(274, ent->dimalttd);
    w.writeInt16(275, ent->dimaunit);
    w.writeInt16(276, ent->dimfrac);
    w.writeInt16(277, ent->dimlunit);
    w.writeInt16(278, ent->dimdsep);
    w.writeInt16(279, ent->dimtmove);
    w.writeInt16(280, ent->dimjust);
    w.writeInt16(281, ent->dimsd1);
    w.writeInt16(282, ent->dimsd2);
    w.writeInt16(283, ent->dimtolj);
    w.writeInt16(284, ent->dimtzin);
    w.writeInt16(285, ent->dimaltz);
    w.writeInt16(286, ent->dimaltttz);
    w.writeInt16(288, ent->dimupt);
    w.writeInt16(289, ent->dimatfit);
    if (st.version >= DRW::AC1021)
        w.writeInt16(290, ent->dimfxlon);
    // Handles of the text style and the arrow blocks: names resolved, handles kept when they
    // name such a record; anything else is left out rather than written dangling.
    auto styleHandle = [&](const std::string& v) -> duint32 {
        auto it = st.textStyles.find(dxfrw::upperName(v));
        if (it != st.textStyles.end())
            return it->second;
        const duint32 h = parseHandle(v);
        for (const auto& [n, sh] : st.textStyles)
            if (sh == h)
                return h;
        return 0;
    };
    // The geometry blocks the numbering pass drew, when they are not among its records: a name
    // of theirs stands for the last of that name (as if entered after the records), a handle for
    // itself.
    const bool geometryApart = st.pass == 2 && dimBlocksListed_;
    auto blockHandle = [&](const std::string& v) -> duint32 {
        if (v.empty())
            return 0;
        if (geometryApart && v.compare(0, 2, "*D") == 0)
            for (auto d = st.dimBlocks.rbegin(); d != st.dimBlocks.rend(); ++d)
                if (d->name == v)
                    return d->handles.record;
        // Block records come later in the file: the numbering pass knows them.
        const auto& known = st.pass == 2 ? st.priorBlockRecords : st.blockRecords;
        auto it = known.find(v);
        if (it != known.end())
            return it->second.record;
        const duint32 h = parseHandle(v);
        if (h == 0)
            return 0;  // no record has handle 0
        for (const auto& [n, bh] : known)
            if (bh.record == h)
                return h;
        if (geometryApart)
            for (const auto& d : st.dimBlocks)
                if (d.handles.record == h)
                    return h;
        return 0;
    };
    if (const duint32 h = styleHandle(ent->dimtxsty))
        w.writeHandle(340, h);
    if (const duint32 h = blockHandle(ent->dimldrblk))
        w.writeHandle(341, h);
    if (const duint32 h = blockHandle(ent->dimblk))
        w.writeHandle(342, h);
    if (const duint32 h = blockHandle(ent->dimblk1))
        w.writeHandle(343, h);
    if (const duint32 h = blockHandle(ent->dimblk2))
        w.writeHandle(344, h);
    w.writeInt16(371, ent->dimlwd);
    w.writeInt16(372, ent->dimlwe);
}

void dxfRW::startReplayedRecordsApart() {
    const DxfWriteState& st = *ws_;
    if (!replayedRecordsApart_ || !st.replayingRecords || blockWorkers_ <= 1 || binFile_ || !output_ ||
        st.recordCalls.size() < 2 * dxfrw::ReplayedRecords::kRun)
        return;
    // Only calls whose records follow each other from the counter as the replay gives them: any
    // other stops the replay there, and its records are formatted as their calls come.
    duint32 counter = st.counter;
    for (const dxfrw::BlockHandles& made : st.recordCallsMade) {
        if (made.record == 0)
            continue;
        if (made.record != counter + 1 || made.block != made.record + 1 || made.end != made.record + 2)
            return;
        counter += 3;
    }
    replayedRecords_ = std::make_unique<dxfrw::ReplayedRecords>(st, size_t(blockWorkers_));
}

void dxfRW::finishReplayedRecordsApart(size_t calls) {
    if (!replayedRecords_)
        return;
    const DxfWriteState& st = *ws_;
    constexpr size_t kRun = dxfrw::ReplayedRecords::kRun;
    size_t from = 0;
    if (replayedRecords_->join())
        for (; from + kRun <= calls || (from < calls && calls == st.recordCalls.size()); from += kRun)
            output_->put(replayedRecords_->run(from / kRun));
    for (size_t i = from; i < calls; ++i)
        if (const dxfrw::BlockHandles& made = st.recordCallsMade[i]; made.record != 0)
            writeBlockRecordEntry(*writer_, made.record, st.recordCalls[i], 0);
    replayedRecords_.reset();
}

void dxfRW::stopRecordReplay() {
    // The records the calls replayed so far made, as looking each name up would have.
    DxfWriteState& st = *ws_;
    finishReplayedRecordsApart(st.replayedRecordCalls);
    st.replayingRecords = false;
    st.blockRecords.clear();
    st.recordHintValid = false;
    for (size_t i = 0; i < st.replayedRecordCalls; ++i)
        if (st.recordCallsMade[i].record != 0)
            st.blockRecords.emplace(st.recordCalls[i], st.recordCallsMade[i]);
}

bool dxfRW::writeBlockRecord(std::string name) {
    if (!ws_)
        return false;
    DxfWriteState& st = *ws_;
    if (isLayoutBlock(name))
        return true;
    // The output pass takes the numbering pass's calls again in turn: a name as it came then
    // makes the record it made then (or none, a name met before), without a look-up.
    if (st.replayingRecords) {
        const size_t i = st.replayedRecordCalls;
        if (i < st.recordCalls.size() && st.recordCalls[i] == name) {
            const dxfrw::BlockHandles& made = st.recordCallsMade[i];
            if (made.record == 0) {
                ++st.replayedRecordCalls;
                return true;
            }
            if (st.counter + 1 == made.record && made.block == made.record + 1 && made.end == made.record + 2) {
                ++st.replayedRecordCalls;
                st.counter += 3;
                ++(st.recordCount ? *st.recordCount : st.passCounts["BLOCK_RECORD"]);
                // Formatted apart, the record is written with the others once the calls are done.
                if (!replayedRecords_)
                    writeBlockRecordEntry(*writer_, made.record, name, 0);
                return true;
            }
        }
        stopRecordReplay();
    }
    if (st.pass == 1)
        st.recordCalls.push_back(name);
    // One look-up: the record is made in place when the name is new. The drawing's own names
    // mostly come in ascending order (made from a counter), so the place after the record made
    // last in this table's run of calls (the table's end at first) is offered first: a name
    // between the two is put there after two comparisons instead of a walk down the tree, whose
    // nodes lie all over memory (a few names, such as the drawing's symbols, sort after all the
    // counted ones, so the end alone was seldom the place); any other name goes where the walk
    // puts it, the same table either way.
    bool fresh;
    std::map<std::string, dxfrw::BlockHandles>::iterator it;
    if (recordsAtEndFirst_) {
        const size_t before = st.blockRecords.size();
        const auto hint = st.recordHintValid ? std::next(st.recordHint) : st.blockRecords.end();
        it = st.blockRecords.try_emplace(hint, std::move(name));
        fresh = st.blockRecords.size() != before;
        st.recordHint = it;
        st.recordHintValid = true;
    } else {
        std::tie(it, fresh) = st.blockRecords.try_emplace(std::move(name));
    }
    if (!fresh) {
        if (st.pass == 1)
            st.recordCallsMade.emplace_back();
        return true;
    }
    dxfrw::BlockHandles& h = it->second;
    h.record = st.next();
    h.block = st.next();
    h.end = st.next();
    if (st.pass == 1)
        st.recordCallsMade.push_back(h);
    ++(st.recordCount ? *st.recordCount : st.passCounts["BLOCK_RECORD"]);
    writeBlockRecordEntry(*writer_, h.record, it->first, 0);
    return true;
}

// ============================================================================== blocks

namespace {

// Consecutive blocks [first, last) of writeBlocks; a plain run is formatted by a worker into
// bytes, any other block by the writer itself when its turn comes.
struct BlockPiece {
    size_t first = 0;
    size_t last = 0;
    bool apart = false;
    std::string bytes;
    duint32 endCounter = 0;
    size_t endDimCursor = 0;
    int nonFinite = 0;
    std::string error;
    bool done = false;
    // Copied into the file's mapping: where the bytes go, once every piece before has its size.
    uint64_t offset = 0;
    bool placed = false;
    // The bytes a worker formatted, counted ahead of the file until they are written.
    size_t ahead = 0;
};

// The formatted pieces' memory once their bytes are in the file, for the next pieces to reuse:
// given back by whichever thread wrote them (the output's writing thread among them, which may
// do so after the blocks are done: it holds the shelf as long as it holds a piece).
class PieceShelf {
public:
    void give(std::string&& bytes) {
        bytes.clear();
        std::lock_guard<std::mutex> lock(mutex_);
        spare_.push_back(std::move(bytes));
    }
    // Moves a spare string into into (left as it is when there is none).
    void take(std::string& into) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            into = std::move(spare_.back());
            spare_.pop_back();
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::string> spare_;
};

// The name-keyed tables a thread lends the writer of each piece it formats or numbers: moved in
// for the piece and back whatever happens, instead of copied for every piece. The numbering
// lends no base points (it finds them).
class LentTables {
public:
    LentTables(DxfWriteState& owner, DxfWriteState& borrower, bool withBases)
        : owner_(owner), borrower_(borrower), withBases_(withBases) { swap(); }
    ~LentTables() { swap(); }
    LentTables(const LentTables&) = delete;
    LentTables& operator=(const LentTables&) = delete;

private:
    void swap() {
        owner_.blockRecords.swap(borrower_.blockRecords);
        if (withBases_)
            owner_.blockBase.swap(borrower_.blockBase);
        owner_.dimstyles.swap(borrower_.dimstyles);
        owner_.textStyles.swap(borrower_.textStyles);
    }

    DxfWriteState& owner_;
    DxfWriteState& borrower_;
    const bool withBases_;
};

}  // namespace

void dxfRW::setUpPart(dxfRW& part, int pass, const DxfWriteState& from) const {
    part.elParts_ = elParts_;
    part.numberDirectly_ = numberDirectly_;
    part.headReuse_ = headReuse_;
    part.recordsAtEndFirst_ = recordsAtEndFirst_;
    part.dimensionsInPlace_ = dimensionsInPlace_;
    part.dimensionsInOutput_ = dimensionsInOutput_;
    part.ws_ = std::make_unique<DxfWriteState>();
    DxfWriteState& ps = *part.ws_;
    ps.pass = pass;
    ps.version = from.version;
    ps.encoder = from.encoder;
    ps.section = DxfWriteState::Section::Blocks;
}

int dxfRW::writeBlocksApart(DRW_Interface* iface) {
    DxfWriteState& st = *ws_;
    const size_t count = iface->blockCount();
    // Blocks without a record get theirs in the output pass in turn, so their names are only
    // known in order: such a file is written in order.
    if (blockWorkers_ <= 1 || binFile_ || !output_ || count < 2 || st.blockStarts.size() != count ||
        st.blockDimStarts.size() != count || !st.lateBlocks.empty())
        return -1;
    const auto apartOf = [&](size_t n) {
        const DRW_Interface::BlockShare share =
            st.blockShares.size() == count ? st.blockShares[n] : iface->blockShare(n);
        return share == DRW_Interface::BlockShare::Plain ||
               (dimensionsApart_ && share == DRW_Interface::BlockShare::Dimensions);
    };
    // The units written here: the receiver's blocks 0 .. count - 1, then (with dimensions apart)
    // the dimensions' geometry blocks, which follow them in the file and take no new handles.
    const size_t units = count + (dimensionsApart_ ? st.dimBlocks.size() : 0);
    const auto startOf = [&](size_t n) { return n < count ? st.blockStarts[n] : st.blocksEnd; };
    const auto dimStartOf = [&](size_t n) { return n < count ? st.blockDimStarts[n] : st.blocksDimEnd; };
    // Pieces of at most 64 blocks, at least four a thread when there are enough blocks; the
    // geometry blocks, a few entities each, go 64 to a piece. The writer takes the pieces in
    // turn, each handed over under the lock: a drawing of many small blocks (sheets and their
    // views) in pieces of at most 16 kept the writer waking for every few blocks.
    const size_t span = std::clamp<size_t>(count / (size_t(blockWorkers_) * 4), 1, 64);
    std::vector<BlockPiece> pieces;
    std::vector<size_t> queue;  // the plain pieces, in file order
    for (size_t n = 0; n < units;) {
        BlockPiece p;
        p.first = n;
        p.last = n + 1;
        if (n >= count) {
            p.apart = true;
            p.last = std::min(units, n + 64);
            queue.push_back(pieces.size());
        } else {
            p.apart = apartOf(n);
            if (p.apart) {
                while (p.last < count && p.last - n < span && apartOf(p.last))
                    ++p.last;
                queue.push_back(pieces.size());
            }
        }
        n = p.last;
        pieces.push_back(std::move(p));
    }
    if (queue.empty())
        return -1;
    const auto endOf = [&](size_t i) { return i + 1 < pieces.size() ? startOf(pieces[i + 1].first) : st.blocksEnd; };
    const auto dimEndOf = [&](size_t i) {
        return i + 1 < pieces.size() ? dimStartOf(pieces[i + 1].first) : st.blocksDimEnd;
    };

    // The blocks go into the file through a shared mapping when the file allows it: the workers
    // copy their pieces in at the places the pieces before them leave, so that the page cache is
    // filled on every thread, not by one stream of writes. The stream is flushed first; it goes
    // on after the last block.
    std::unique_ptr<os::SpreadFileWriter> spread;
    uint64_t spreadStart = 0;
    if (blockMapping_ && outFile_) {
        if (!output_->flush() || std::fflush(outFile_) != 0) {
            error_ = "cannot write " + fileName_ + ": " + std::strerror(errno);
            return 0;
        }
        const off_t at = ::ftello(outFile_);
        if (at >= 0) {
            spreadStart = uint64_t(at);
            spread = std::make_unique<os::SpreadFileWriter>(::fileno(outFile_), spreadStart);
        }
    }

    // What a piece reads of the pass so far, copied once before the workers start (the writer's
    // own state changes under them while it writes the other blocks in turn). With the tables
    // shared, the block records and base points are copied once for all the workers, and only
    // when the writer writes blocks in turn meanwhile: else the pieces read the writer's own,
    // which nothing changes until the workers are done.
    const auto copyReadState = [](const DxfWriteState& from, DxfWriteState& to, bool withRecords) {
        to.pass = 2;
        to.version = from.version;
        to.encoder = from.encoder;
        to.section = DxfWriteState::Section::Blocks;
        if (withRecords) {
            to.blockRecords = from.blockRecords;
            to.blockBase = from.blockBase;
        }
        to.dimstyles = from.dimstyles;
        to.textStyles = from.textStyles;
        to.passEnd = from.passEnd;
    };
    const bool inTurnBlocks = queue.size() != pieces.size();
    DxfWriteState proto;
    copyReadState(st, proto, !tablesShared_ || inTurnBlocks);
    const DxfWriteState& recordsOf = inTurnBlocks ? proto : st;

    // A formatting thread copies the read state once and lends its tables to each piece it
    // formats.
    const auto formatPiece = [&](BlockPiece& piece, dxfrw::DxfOutput& out, DxfWriteState& tables) {
        dxfRW part(fileName_.c_str());
        setUpPart(part, 2, proto);
        DxfWriteState& ps = *part.ws_;
        ps.passEnd = proto.passEnd;
        const LentTables lent(tables, ps, true);
        if (tablesShared_) {
            ps.sharedBlockRecords = &recordsOf.blockRecords;
            ps.sharedBlockBase = &recordsOf.blockBase;
        }
        ps.counter = startOf(piece.first);
        // The geometry blocks of the piece's dimensions: the writer's list, read only (but for
        // the owners its own geometry blocks' entities take).
        ps.sharedDimBlocks = &st.dimBlocks;
        ps.dimCursor = dimStartOf(piece.first);
        out.setSink(&piece.bytes);
        dxfrw::DxfTextWriter w(out, ps.encoder);
        part.writer_ = &w;
        for (size_t n = piece.first; n < piece.last; ++n) {
            if (n < count) {
                iface->writeBlockAt(part, n);
            } else {
                part.closeBlock();
                if (const char* ahead = dimensionAhead(st.dimBlocks, n - count))
                    for (size_t offset = 0; offset < sizeof(DRW_Dimension); offset += 64)
                        __builtin_prefetch(ahead + offset);
                if (!part.writeDimensionBlock(st.dimBlocks[n - count]))
                    break;
            }
        }
        part.closeBlock();
        part.writer_ = nullptr;
        out.flush();
        piece.nonFinite = w.nonFiniteCount();
        piece.endCounter = ps.counter;
        piece.endDimCursor = ps.dimCursor;
        if (!part.error_.empty())
            piece.error = part.error_;
    };

    // The workers run at most `window` pieces and kMostAhead bytes ahead of the file (the piece
    // the file waits for always taken), and reuse the pieces' memory. Eight pieces a worker: with
    // fewer, one slow piece soon stops every worker while the writing thread waits for it.
    // A worker that has formatted a piece hands it over and goes on: the writer places the
    // pieces in file order, and whichever worker is free copies a placed piece in. Each side
    // wakes only whom the change concerns: the writer when the piece it waits for is done, one
    // worker for each piece placed or each window step.
    std::mutex mutex;
    std::condition_variable workersWake;
    std::condition_variable writerWake;
    size_t taken = 0;     // queue entries handed to a worker
    size_t consumed = 0;  // queue entries written to the file
    size_t ahead = 0;     // bytes formatted by the workers and not yet written to the file
    size_t awaited = pieces.size();  // the piece the writer waits for
    size_t copying = 0;   // pieces placed and not yet copied in (mapped file only)
    std::deque<size_t> toCopy;  // placed pieces waiting for a thread to copy them in, in file order
    bool stop = false;
    int copyError = 0;    // the first failed copy's error number
    const auto shelf = std::make_shared<PieceShelf>();
    const size_t window = size_t(blockWorkers_) * 8;
    constexpr size_t kMostAhead = size_t(64) << 20;
    // Copies a placed piece into the file and gives its memory back; a plain piece counts as
    // written.
    const auto copyOut = [&](BlockPiece& piece) {
        int error = 0;
        const bool copied = spread->write(piece.offset, piece.bytes.data(), piece.bytes.size(), &error);
        std::lock_guard<std::mutex> lock(mutex);
        if (!copied && copyError == 0)
            copyError = error ? error : EIO;
        shelf->give(std::move(piece.bytes));
        ahead -= piece.ahead;
        if (piece.apart)
            ++consumed;
        --copying;
        if (piece.apart)
            workersWake.notify_one();  // the window moved on
        if (copying == 0)
            writerWake.notify_one();
    };
    const auto work = [&] {
        dxfrw::DxfOutput out;
        DxfWriteState tables;
        copyReadState(proto, tables, !tablesShared_);
        for (;;) {
            BlockPiece* piece = nullptr;
            BlockPiece* placed = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                workersWake.wait(lock, [&] {
                    return stop || !toCopy.empty() ||
                           (taken < queue.size() && taken < consumed + window && (ahead < kMostAhead || taken == consumed));
                });
                if (stop)
                    return;
                if (!toCopy.empty()) {
                    placed = &pieces[toCopy.front()];
                    toCopy.pop_front();
                } else {
                    piece = &pieces[queue[taken++]];
                    shelf->take(piece->bytes);
                }
            }
            if (placed) {
                copyOut(*placed);
                continue;
            }
            try {
                formatPiece(*piece, out, tables);
            } catch (const std::exception& e) {
                piece->error = e.what();
                if (piece->error.empty())
                    piece->error = "out of memory";
            }
            std::lock_guard<std::mutex> lock(mutex);
            piece->ahead = piece->bytes.size();
            ahead += piece->ahead;
            piece->done = true;
            if (size_t(piece - pieces.data()) == awaited)
                writerWake.notify_one();
        }
    };
    std::vector<std::thread> threads;
    const size_t threadCount = std::min(size_t(blockWorkers_), queue.size());
    try {
        for (size_t t = 0; t < threadCount; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones that started share the pieces.
    }
    std::unique_ptr<dxfrw::DxfOutput> own;  // when no thread could start, or for the blocks in turn
    std::unique_ptr<DxfWriteState> ownTables;  // the read state of the pieces formatted here
    uint64_t cursor = spreadStart;
    // Gives a formatted piece its place in the file and the space there, and hands it to a
    // worker to copy in (or copies it here when no worker runs). Once placed, the piece belongs
    // to the thread that copies it in (which clears its bytes).
    const auto place = [&](BlockPiece& piece) {
        const uint64_t size = piece.bytes.size();
        int error = 0;
        if (!spread->reserve(cursor + size, &error)) {
            error_ = "cannot write " + fileName_ + ": " + std::strerror(error);
            return false;
        }
        piece.offset = cursor;
        cursor += size;
        {
            std::lock_guard<std::mutex> lock(mutex);
            piece.placed = true;
            ++copying;
            if (!threads.empty()) {
                toCopy.push_back(size_t(&piece - pieces.data()));
                workersWake.notify_one();
                return true;
            }
        }
        copyOut(piece);
        return true;
    };
    bool ok = true;
    for (size_t i = 0; i < pieces.size() && ok; ++i) {
        BlockPiece& piece = pieces[i];
        if (!piece.apart) {
            st.counter = st.blockStarts[piece.first];
            st.dimCursor = st.blockDimStarts[piece.first];
            if (!spread) {
                iface->writeBlockAt(*this, piece.first);
                closeBlock();
            } else {
                // Written by this writer in its turn, into memory, and copied in like the others.
                if (!own)
                    own = std::make_unique<dxfrw::DxfOutput>();
                shelf->take(piece.bytes);
                own->setSink(&piece.bytes);
                dxfrw::DxfTextWriter w(*own, st.encoder);
                dxfWriter* const file = writer_;
                writer_ = &w;
                iface->writeBlockAt(*this, piece.first);
                closeBlock();
                writer_ = file;
                own->flush();
                pieceNonFinite_ += w.nonFiniteCount();
                ok = place(piece);
            }
        } else {
            if (threads.empty()) {
                if (!own)
                    own = std::make_unique<dxfrw::DxfOutput>();
                if (!ownTables) {
                    ownTables = std::make_unique<DxfWriteState>();
                    copyReadState(proto, *ownTables, !tablesShared_);
                }
                formatPiece(piece, *own, *ownTables);
            } else {
                std::unique_lock<std::mutex> lock(mutex);
                awaited = i;
                writerWake.wait(lock, [&piece] { return piece.done; });
            }
            if (!piece.error.empty()) {
                error_ = piece.error;
                ok = false;
            } else {
                pieceNonFinite_ += piece.nonFinite;
                st.counter = piece.endCounter;
                st.dimCursor = piece.endDimCursor;
                if (spread) {
                    ok = place(piece);
                } else {
                    if (piecesHandedWhole_) {
                        // The writing thread writes the bytes as they are and shelves them.
                        output_->putHanded(std::move(piece.bytes),
                                           [shelf](std::string&& bytes) { shelf->give(std::move(bytes)); });
                    } else {
                        output_->put(piece.bytes);
                        shelf->give(std::move(piece.bytes));
                    }
                    std::lock_guard<std::mutex> lock(mutex);
                    ahead -= piece.ahead;
                    ++consumed;
                    workersWake.notify_one();
                }
            }
        }
        if (ok && (st.counter != endOf(i) || st.dimCursor != dimEndOf(i))) {
            error_ = "the drawing changed while it was written";
            ok = false;
        }
    }
    {
        // Every placed piece is being copied in (also after a failure: their bytes are in use):
        // wait for the last copy.
        std::unique_lock<std::mutex> lock(mutex);
        awaited = pieces.size();
        writerWake.wait(lock, [&] { return copying == 0; });
        stop = true;
    }
    workersWake.notify_all();
    for (auto& t : threads)
        t.join();
    if (spread) {
        spread->close();
        spreadWritten_ = true;
        if (ok && copyError != 0) {
            error_ = "cannot write " + fileName_ + ": " + std::strerror(copyError);
            ok = false;
        }
        // The stream goes on after the last block.
        if (ok && ::fseeko(outFile_, off_t(cursor), SEEK_SET) != 0) {
            error_ = "cannot write " + fileName_ + ": " + std::strerror(errno);
            ok = false;
        }
    }
    st.blockOpen = false;
    st.blockSuppressed = false;
    st.owner = fixed::ModelSpaceRecord;
    return ok ? 1 : 0;
}

int dxfRW::numberBlocksApart(DRW_Interface* iface) {
    DxfWriteState& st = *ws_;
    if (blockWorkers_ <= 1 || st.pass != 1 || st.section != DxfWriteState::Section::Blocks)
        return -1;
    const size_t count = iface->blockCount();
    if (count < 2)
        return -1;
    // What each block hands over, looked at on the threads (it reads every entity of the drawing's
    // blocks) and kept for the output pass. Images and the hooks' own kinds share what the writer
    // holds: such a drawing is numbered in turn.
    st.blockShares.assign(count, DRW_Interface::BlockShare::InTurn);
    // Looked at by each piece's count just before it counts (the entities are read once, while
    // at hand), or first, on the threads, for every block.
    const bool sharesInCount = sharesInCount_;
    if (!sharesInCount) {
        const size_t chunk = std::max<size_t>(1, count / (size_t(blockWorkers_) * 8));
        std::atomic<size_t> next{0};
        const auto look = [&] {
            for (size_t first = next.fetch_add(chunk); first < count; first = next.fetch_add(chunk))
                for (size_t n = first, end = std::min(count, first + chunk); n < end; ++n)
                    st.blockShares[n] = iface->blockShare(n);
        };
        std::vector<std::thread> threads;
        try {
            for (size_t t = 1; t < size_t(blockWorkers_) && t * chunk < count; ++t)
                threads.emplace_back(look);
        } catch (const std::system_error&) {
            // Fewer threads: the ones that started, and this one, share the blocks.
        }
        look();
        for (auto& t : threads)
            t.join();
    }
    if (!sharesInCount)
        for (const DRW_Interface::BlockShare share : st.blockShares)
            if (share == DRW_Interface::BlockShare::InTurn)
                return -1;
    const size_t span = std::clamp<size_t>(count / (size_t(blockWorkers_) * 4), 1, 16);
    struct Piece {
        size_t first = 0;
        size_t last = 0;
        duint32 handles = 0;  // handles the piece takes
        size_t dims = 0;      // geometry blocks it draws
        std::vector<duint32> starts;
        std::vector<size_t> dimStarts;
        std::vector<dxfrw::DimBlock> dimBlocks;
        // The geometry blocks the count drew, taken again by the numbering for good.
        std::vector<dxfrw::DimBlock> drawn;
        std::map<std::string, DRW_Coord> bases;
        bool late = false;  // a block without a record: numbered in turn
        bool inTurn = false;  // a block the writer writes in its turn: every block numbered in turn
        std::string error;
    };
    std::vector<Piece> pieces;
    // A block written in turn was found: the pieces after it are not counted (only looked at).
    std::atomic<bool> inTurnFound{false};
    for (size_t n = 0; n < count; n += span) {
        Piece p;
        p.first = n;
        p.last = std::min(count, n + span);
        pieces.push_back(std::move(p));
    }
    // Geometry only counted in the numbering leaves none to keep: each dimension is drawn again
    // where it is written.
    const bool geometryKept = geometryKept_ && !(dimensionsInPlace_ && dimensionsInOutput_);
    // Numbers one piece from the counter and geometry block given, with the tables a thread
    // lends it (moved in and back); with keep, it keeps what the numbering found (the blocks'
    // starts, their geometry blocks and base points).
    const auto numberPiece = [&](Piece& piece, DxfWriteState& tables, duint32 counter, size_t dimBase, bool keep) {
        if (sharesInCount && !keep) {
            for (size_t n = piece.first; n < piece.last; ++n)
                if ((st.blockShares[n] = iface->blockShare(n)) == DRW_Interface::BlockShare::InTurn)
                    piece.inTurn = true;
            if (piece.inTurn)
                inTurnFound = true;
            if (inTurnFound)
                return;
        }
        dxfRW part(fileName_.c_str());
        setUpPart(part, 1, st);
        DxfWriteState& ps = *part.ws_;
        const LentTables lent(tables, ps, false);
        // The writer's records, unchanged while the pieces are numbered.
        if (tablesShared_)
            ps.sharedBlockRecords = &st.blockRecords;
        ps.counter = counter;
        ps.dimBase = dimBase;
        ps.countOnly = !keep && countsOnly_;
        if (keep && geometryKept)
            ps.drawnBefore = &piece.drawn;
        dxfrw::DxfNullWriter counting;
        part.writer_ = &counting;
        for (size_t n = piece.first; n < piece.last; ++n)
            iface->writeBlockAt(part, n);
        part.closeBlock();
        part.writer_ = nullptr;
        ps.drawnBefore = nullptr;
        if (!part.error_.empty())
            piece.error = part.error_;
        piece.late = !ps.lateBlocks.empty();
        piece.handles = ps.counter - counter;
        piece.dims = ps.dimBlocks.size();
        if (keep) {
            piece.starts = std::move(ps.blockStarts);
            piece.dimStarts = std::move(ps.blockDimStarts);
            piece.dimBlocks = std::move(ps.dimBlocks);
            piece.bases = std::move(ps.blockBase);
            std::vector<dxfrw::DimBlock>().swap(piece.drawn);
        } else if (geometryKept) {
            piece.drawn = std::move(ps.dimBlocks);
        }
    };
    // The tables each thread lends its pieces, copied once on that thread.
    const size_t threadCount = std::min(size_t(blockWorkers_), pieces.size());
    std::vector<std::unique_ptr<DxfWriteState>> tables(threadCount);
    // Runs step(piece, tables) over every piece on the threads (the calling one too). With last,
    // each thread frees its tables when it runs out of pieces, beside the others, instead of the
    // caller freeing every copy after the join.
    const auto onThreads = [&](const auto& step, bool last) {
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        std::mutex errorMutex;
        std::string error;
        const auto take = [&](size_t slot) {
            for (size_t i = next++; i < pieces.size() && !failed; i = next++) {
                try {
                    if (!tables[slot]) {
                        tables[slot] = std::make_unique<DxfWriteState>();
                        if (!tablesShared_)
                            tables[slot]->blockRecords = st.blockRecords;
                        tables[slot]->dimstyles = st.dimstyles;
                        tables[slot]->textStyles = st.textStyles;
                    }
                    step(pieces[i], *tables[slot]);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(errorMutex);
                    if (error.empty())
                        error = *e.what() ? e.what() : "out of memory";
                    failed = true;
                }
            }
            if (last)
                tables[slot].reset();
        };
        std::vector<std::thread> threads;
        try {
            for (size_t t = 1; t < threadCount; ++t)
                threads.emplace_back(take, t);
        } catch (const std::system_error&) {
            // Fewer threads: the ones that started, and this one, share the pieces.
        }
        take(0);
        for (auto& t : threads)
            t.join();
        return error;
    };
    // Counted first, each piece from nothing.
    if (std::string error = onThreads([&](Piece& p, DxfWriteState& t) { numberPiece(p, t, 0, 0, false); }, false);
        !error.empty()) {
        error_ = error;
        return 0;
    }
    duint32 counter = st.counter;
    size_t dims = st.dimBase + st.dimBlocks.size();
    std::vector<std::pair<duint32, size_t>> starts;
    starts.reserve(pieces.size());
    if (inTurnFound)
        return -1;
    for (const Piece& p : pieces) {
        if (p.late || !p.error.empty())
            return -1;  // numbered in turn, with the message of its own
        starts.emplace_back(counter, dims);
        counter += p.handles;
        dims += p.dims;
    }
    // Then numbered for good from where the pieces before end.
    if (std::string error = onThreads([&](Piece& p, DxfWriteState& t) {
            const size_t i = size_t(&p - pieces.data());
            const duint32 handles = p.handles;
            const size_t drawn = p.dims;
            numberPiece(p, t, starts[i].first, starts[i].second, true);
            if (p.handles != handles || p.dims != drawn)
                p.error = "the drawing changed while it was written";
        }, true);
        !error.empty()) {
        error_ = error;
        return 0;
    }
    size_t drawnDims = st.dimBlocks.size();
    for (const Piece& p : pieces)
        drawnDims += p.dimBlocks.size();
    st.dimBlocks.reserve(drawnDims);
    std::vector<std::map<std::string, DRW_Coord>> bases;
    bases.reserve(pieces.size());
    for (Piece& p : pieces) {
        if (!p.error.empty()) {
            error_ = p.error;
            return 0;
        }
        st.blockStarts.insert(st.blockStarts.end(), p.starts.begin(), p.starts.end());
        st.blockDimStarts.insert(st.blockDimStarts.end(), p.dimStarts.begin(), p.dimStarts.end());
        for (auto& d : p.dimBlocks)
            st.dimBlocks.push_back(std::move(d));
        bases.push_back(std::move(p.bases));
    }
    // The base points' entries handed over as they are; a name met before takes the later
    // block's point, as numbering the blocks in turn gives it. The drawing's own names mostly
    // ascend from one block to the next (though not above every name, a few of which sort after
    // them): each entry is offered the place after the last one as its place first.
    auto merge = [&st, bases = std::move(bases), atEndFirst = basesAtEndFirst_]() mutable {
        // Where the next base point is offered its place: after the last one placed.
        auto baseHint = st.blockBase.end();
        for (auto& piece : bases) {
            if (atEndFirst) {
                while (!piece.empty()) {
                    auto entry = piece.extract(piece.begin());
                    const auto placed = st.blockBase.insert(baseHint, std::move(entry));
                    if (entry)
                        placed->second = entry.mapped();
                    baseHint = std::next(placed);
                }
            } else {
                st.blockBase.merge(piece);
                for (auto& [name, base] : piece)
                    st.blockBase[name] = base;
            }
        }
    };
    // Beside the model space's entities when they are numbered apart, which read none of them.
    if (basesBeside_)
        st.baseMerge.start(std::move(merge));
    else
        merge();
    st.counter = counter;
    st.blockOpen = false;
    st.blockSuppressed = false;
    st.owner = fixed::ModelSpaceRecord;
    return 1;
}

bool dxfRW::writeDimensionRecordsApart() {
    const DxfWriteState& st = *ws_;
    constexpr size_t kRun = 256;
    const size_t count = st.dimBlocks.size();
    if (!dimRecordsApart_ || blockWorkers_ <= 1 || binFile_ || !output_ || count < 2 * kRun)
        return false;
    // Runs of records formatted into memory on the threads (this one too), written out in order;
    // nothing is written when a run fails (the records are then written in turn).
    const size_t runs = (count + kRun - 1) / kRun;
    std::vector<std::string> bytes(runs);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto take = [&] {
        try {
            dxfrw::DxfOutput out;
            for (size_t r = next++; r < runs && !failed; r = next++) {
                out.setSink(&bytes[r]);
                dxfrw::DxfTextWriter w(out, st.encoder);
                for (size_t n = r * kRun, end = std::min(count, n + kRun); n < end; ++n)
                    writeBlockRecordEntry(w, st.dimBlocks[n].handles.record, st.dimBlocks[n].name, 0);
                out.flush();
            }
        } catch (const std::exception&) {
            failed = true;
        }
    };
    std::vector<std::thread> threads;
    try {
        for (size_t t = 1, n = std::min(size_t(blockWorkers_), runs); t < n; ++t)
            threads.emplace_back(take);
    } catch (const std::system_error&) {
        // Fewer threads: the ones that started, and this one, share the runs.
    }
    take();
    for (std::thread& t : threads)
        t.join();
    if (failed)
        return false;
    for (const std::string& b : bytes)
        output_->put(b);
    return true;
}

int dxfRW::numberEntitiesApart(DRW_Interface* iface, size_t count) {
    DxfWriteState& st = *ws_;
    constexpr size_t kPiece = DxfWriteState::kEntityPiece;
    const size_t pieceCount = (count + kPiece - 1) / kPiece;
    if (!entitiesNumberedApart_ || blockWorkers_ <= 1 || !tablesShared_ || pieceCount < 2 || st.pass != 1 ||
        st.section != DxfWriteState::Section::Entities)
        return -1;
    struct Piece {
        duint32 handles = 0;  // handles the piece takes
        size_t dims = 0;      // geometry blocks it draws
        std::vector<dxfrw::DimBlock> dimBlocks;
        // The geometry blocks the count drew, taken again by the numbering for good.
        std::vector<dxfrw::DimBlock> drawn;
        bool inTurn = false;  // holds kinds the writer shares: every piece numbered in turn
        std::string error;
    };
    std::vector<Piece> pieces(pieceCount);
    const bool geometryKept = geometryKept_ && !(dimensionsInPlace_ && dimensionsInOutput_);
    // Numbers piece i from the counter and geometry block given, with the styles a thread lends
    // it; the writer's block records are read where they are (nothing changes them while the
    // entities are numbered), its base points not at all (they only place the attributes the
    // numbering writes nowhere, and may still be merged meanwhile). With keep, it keeps the
    // geometry blocks it drew.
    const auto numberPiece = [&](size_t i, DxfWriteState& tables, duint32 counter, size_t dimBase, bool keep) {
        Piece& piece = pieces[i];
        const size_t first = i * kPiece, last = std::min(count, first + kPiece);
        if (!keep)
            for (size_t n = first; n < last; ++n)
                if (iface->entityShare(n) == DRW_Interface::BlockShare::InTurn) {
                    piece.inTurn = true;
                    return;
                }
        dxfRW part(fileName_.c_str());
        setUpPart(part, 1, st);
        DxfWriteState& ps = *part.ws_;
        ps.section = DxfWriteState::Section::Entities;
        const LentTables lent(tables, ps, false);
        ps.sharedBlockRecords = &st.blockRecords;
        ps.counter = counter;
        ps.dimBase = dimBase;
        ps.countOnly = !keep && countsOnly_;
        if (keep && geometryKept)
            ps.drawnBefore = &piece.drawn;
        dxfrw::DxfNullWriter counting;
        part.writer_ = &counting;
        for (size_t n = first; n < last; ++n)
            iface->writeEntityAt(part, n);
        part.writer_ = nullptr;
        ps.drawnBefore = nullptr;
        if (!part.error_.empty())
            piece.error = part.error_;
        if (!ps.lateBlocks.empty() || !ps.imageDefs.empty() || !ps.blockRecords.empty())
            piece.inTurn = true;
        piece.handles = ps.counter - counter;
        piece.dims = ps.dimBlocks.size();
        if (keep) {
            piece.dimBlocks = std::move(ps.dimBlocks);
            std::vector<dxfrw::DimBlock>().swap(piece.drawn);
        } else if (geometryKept) {
            piece.drawn = std::move(ps.dimBlocks);
        }
    };
    // Runs step(i, tables) over every piece on the threads (the calling one too), each thread
    // with the styles copied once.
    const auto onThreads = [&](const auto& step) {
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        std::mutex errorMutex;
        std::string error;
        const auto take = [&] {
            DxfWriteState tables;
            tables.dimstyles = st.dimstyles;
            tables.textStyles = st.textStyles;
            for (size_t i = next++; i < pieces.size() && !failed; i = next++) {
                try {
                    step(i, tables);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(errorMutex);
                    if (error.empty())
                        error = *e.what() ? e.what() : "out of memory";
                    failed = true;
                }
            }
        };
        std::vector<std::thread> threads;
        try {
            for (size_t t = 1, n = std::min(size_t(blockWorkers_), pieces.size()); t < n; ++t)
                threads.emplace_back(take);
        } catch (const std::system_error&) {
            // Fewer threads: the ones that started, and this one, share the pieces.
        }
        take();
        for (auto& t : threads)
            t.join();
        return error;
    };
    // Counted first, each piece from nothing.
    if (std::string error = onThreads([&](size_t i, DxfWriteState& t) { numberPiece(i, t, 0, 0, false); });
        !error.empty()) {
        error_ = error;
        return 0;
    }
    std::vector<std::pair<duint32, size_t>> starts;
    starts.reserve(pieces.size());
    duint32 counter = st.counter;
    size_t dims = st.dimBase + st.dimBlocks.size();
    for (const Piece& p : pieces) {
        if (p.inTurn || !p.error.empty())
            return -1;  // numbered in turn, with the message of its own
        starts.emplace_back(counter, dims);
        counter += p.handles;
        dims += p.dims;
    }
    // Then numbered for good from where the pieces before end.
    if (std::string error = onThreads([&](size_t i, DxfWriteState& t) {
            Piece& p = pieces[i];
            const duint32 handles = p.handles;
            const size_t drawn = p.dims;
            numberPiece(i, t, starts[i].first, starts[i].second, true);
            if (p.handles != handles || p.dims != drawn || p.inTurn)
                p.error = "the drawing changed while it was written";
        });
        !error.empty()) {
        error_ = error;
        return 0;
    }
    size_t drawnDims = st.dimBlocks.size();
    for (const Piece& p : pieces)
        drawnDims += p.dimBlocks.size();
    st.dimBlocks.reserve(drawnDims);
    for (size_t i = 0; i < pieces.size(); ++i) {
        Piece& p = pieces[i];
        if (!p.error.empty()) {
            error_ = p.error;
            return 0;
        }
        st.entityStarts.push_back(starts[i].first);
        st.entityDimStarts.push_back(starts[i].second);
        for (auto& d : p.dimBlocks)
            st.dimBlocks.push_back(std::move(d));
    }
    st.counter = counter;
    st.entitiesEnd = st.counter;
    st.entitiesDimEnd = st.dimBase + st.dimBlocks.size();
    return 1;
}

bool dxfRW::writeModelEntities(DRW_Interface* iface) {
    DxfWriteState& st = *ws_;
    constexpr size_t kPiece = DxfWriteState::kEntityPiece;
    if (st.pass == 1) {
        st.entityStarts.clear();
        st.entityDimStarts.clear();
        const size_t count = entitiesApart_ && blockWorkers_ > 1 && !binFile_ ? iface->entityCount() : 0;
        if (count <= kPiece) {
            st.baseMerge.join();
            iface->writeEntities();
            return true;
        }
        const int apart = numberEntitiesApart(iface, count);
        // The base points complete from here on (the entities numbered in turn read them).
        st.baseMerge.join();
        if (apart >= 0)
            return apart == 1;
        for (size_t n = 0; n < count; ++n) {
            if (n % kPiece == 0) {
                st.entityStarts.push_back(st.counter);
                st.entityDimStarts.push_back(st.dimBase + st.dimBlocks.size());
            }
            iface->writeEntityAt(*this, n);
        }
        st.entitiesEnd = st.counter;
        st.entitiesDimEnd = st.dimBase + st.dimBlocks.size();
        return true;
    }
    const size_t count = iface->entityCount();
    const size_t pieces = st.entityStarts.size();
    if (!entitiesApart_ || blockWorkers_ <= 1 || binFile_ || !output_ || !tablesShared_ || pieces < 2 ||
        pieces != (count + kPiece - 1) / kPiece || st.entityDimStarts.size() != pieces ||
        st.counter != st.entityStarts[0] || st.dimCursor != st.entityDimStarts[0]) {
        iface->writeEntities();
        return true;
    }
    const auto startOf = [&](size_t i) { return i < pieces ? st.entityStarts[i] : st.entitiesEnd; };
    const auto dimStartOf = [&](size_t i) { return i < pieces ? st.entityDimStarts[i] : st.entitiesDimEnd; };
    struct Piece {
        std::string bytes;
        duint32 endCounter = 0;
        size_t endDimCursor = 0;
        int nonFinite = 0;
        std::string error;
        bool inTurn = false;  // holds kinds the writer shares: written by this writer in its turn
        bool done = false;
    };
    std::vector<Piece> parts(pieces);
    // The styles the pieces read, copied once for all the threads (each copies them again once);
    // the block records, base points and geometry blocks are the writer's own, which nothing
    // changes while the entities are written.
    DxfWriteState proto;
    proto.dimstyles = st.dimstyles;
    proto.textStyles = st.textStyles;
    const auto format = [&](size_t i, dxfrw::DxfOutput& out, DxfWriteState& tables) {
        Piece& piece = parts[i];
        const size_t first = i * kPiece, last = std::min(count, first + kPiece);
        for (size_t n = first; n < last; ++n)
            if (iface->entityShare(n) == DRW_Interface::BlockShare::InTurn) {
                piece.inTurn = true;
                return;
            }
        dxfRW part(fileName_.c_str());
        setUpPart(part, 2, st);
        DxfWriteState& ps = *part.ws_;
        ps.section = DxfWriteState::Section::Entities;
        ps.passEnd = st.passEnd;
        const LentTables lent(tables, ps, false);
        ps.sharedBlockRecords = &st.blockRecords;
        ps.sharedBlockBase = &st.blockBase;
        ps.sharedDimBlocks = &st.dimBlocks;
        ps.counter = startOf(i);
        ps.dimCursor = dimStartOf(i);
        out.setSink(&piece.bytes);
        dxfrw::DxfTextWriter w(out, ps.encoder);
        part.writer_ = &w;
        for (size_t n = first; n < last; ++n)
            iface->writeEntityAt(part, n);
        part.writer_ = nullptr;
        out.flush();
        piece.nonFinite = w.nonFiniteCount();
        piece.endCounter = ps.counter;
        piece.endDimCursor = ps.dimCursor;
        if (!part.error_.empty())
            piece.error = part.error_;
    };

    // The workers run at most `window` pieces ahead of the file; this writer takes the pieces in
    // order, writing out each as it is done.
    std::mutex mutex;
    std::condition_variable workersWake;
    std::condition_variable writerWake;
    size_t taken = 0;
    size_t consumed = 0;
    size_t awaited = pieces;
    bool stop = false;
    const size_t window = size_t(blockWorkers_) * 4;
    const auto work = [&] {
        dxfrw::DxfOutput out;
        DxfWriteState tables;
        tables.dimstyles = proto.dimstyles;
        tables.textStyles = proto.textStyles;
        for (;;) {
            size_t i;
            {
                std::unique_lock<std::mutex> lock(mutex);
                workersWake.wait(lock, [&] { return stop || (taken < pieces && taken < consumed + window); });
                if (stop)
                    return;
                i = taken++;
            }
            try {
                format(i, out, tables);
            } catch (const std::exception& e) {
                parts[i].error = *e.what() ? e.what() : "out of memory";
            }
            std::lock_guard<std::mutex> lock(mutex);
            parts[i].done = true;
            if (i == awaited)
                writerWake.notify_one();
        }
    };
    // Stops and joins the workers however this writer leaves.
    struct Workers {
        std::mutex& mutex;
        std::condition_variable& wake;
        bool& stop;
        std::vector<std::thread> threads;
        ~Workers() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                stop = true;
            }
            wake.notify_all();
            for (auto& t : threads)
                t.join();
        }
    } workers{mutex, workersWake, stop, {}};
    try {
        for (size_t t = 0, n = std::min(size_t(blockWorkers_), pieces); t < n; ++t)
            workers.threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones that started share the pieces.
    }
    std::unique_ptr<dxfrw::DxfOutput> own;  // when no thread could start
    std::unique_ptr<DxfWriteState> ownTables;
    for (size_t i = 0; i < pieces; ++i) {
        Piece& piece = parts[i];
        if (workers.threads.empty()) {
            if (!own) {
                own = std::make_unique<dxfrw::DxfOutput>();
                ownTables = std::make_unique<DxfWriteState>();
                ownTables->dimstyles = proto.dimstyles;
                ownTables->textStyles = proto.textStyles;
            }
            format(i, *own, *ownTables);
        } else {
            std::unique_lock<std::mutex> lock(mutex);
            awaited = i;
            writerWake.wait(lock, [&piece] { return piece.done; });
        }
        if (!piece.error.empty()) {
            error_ = piece.error;
            return false;
        }
        if (piece.inTurn) {
            st.counter = startOf(i);
            st.dimCursor = dimStartOf(i);
            for (size_t n = i * kPiece, last = std::min(count, n + kPiece); n < last; ++n)
                iface->writeEntityAt(*this, n);
        } else {
            pieceNonFinite_ += piece.nonFinite;
            st.counter = piece.endCounter;
            st.dimCursor = piece.endDimCursor;
            output_->put(piece.bytes);
            std::string().swap(piece.bytes);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++consumed;
        }
        workersWake.notify_one();
        if (st.counter != startOf(i + 1) || st.dimCursor != dimStartOf(i + 1)) {
            error_ = "the drawing changed while it was written";
            return false;
        }
    }
    return true;
}

bool dxfRW::writeDimensionBlock(const dxfrw::DimBlock& d) {
    // The dimension's geometry with the handles the numbering pass gave it: the records it drew,
    // or drawn again here, their handles following the end marker's.
    DxfWriteState& st = *ws_;
    if (d.dimension) {
        dxfrw::drawDimensionGeometryInto(*d.dimension, d.type, d.drawing->style, d.drawing->arrow, st.drawn);
        if (st.drawn.size() != d.records) {
            error_ = "the drawing changed while it was written";
            return false;
        }
        duint32 handle = d.handles.end;
        for (auto& e : st.drawn)
            e->handle = ++handle;
    }
    writeBlockBegin(*writer_, d.handles, d.name, 1, DRW_Coord(), "0", false, "", openingInOneCall_);
    st.owner = d.handles.record;
    st.replay = true;
    for (const auto& e : d.dimension ? st.drawn : d.entities)
        writeGeneratedEntity(e.get());
    st.replay = false;
    writeBlockEnd(*writer_, d.handles, "0", false, openingInOneCall_);
    st.owner = fixed::ModelSpaceRecord;
    return true;
}

void dxfRW::closeBlock() {
    DxfWriteState& st = *ws_;
    st.forgetInsertRecord();
    if (st.blockOpen && !st.blockSuppressed)
        writeBlockEnd(*writer_, st.openBlock, "0", false, openingInOneCall_);
    st.blockOpen = false;
    st.blockSuppressed = false;
    st.owner = fixed::ModelSpaceRecord;
}

bool dxfRW::writeBlock(DRW_Block* ent) {
    if (!ws_ || !ent)
        return false;
    DxfWriteState& st = *ws_;
    closeBlock();
    if (st.pass == 1 && st.section == DxfWriteState::Section::Blocks) {
        st.blockStarts.push_back(st.counter);
        st.blockDimStarts.push_back(st.dimBase + st.dimBlocks.size());
    }
    st.blockOpen = true;
    if (isLayoutBlock(ent->name)) {
        // The layouts' own blocks are written by the writer; what is handed over for them is
        // numbered but not written.
        st.blockSuppressed = true;
        if (const duint32 handle = st.next(); !st.countOnly)
            ent->handle = handle;
        return true;
    }
    dxfrw::BlockHandles h;
    if (const dxfrw::BlockHandles* known = st.findBlockRecord(ent->name)) {
        h = *known;
    } else {
        // A block without a record: give it one now; the output pass lists it in the table.
        h.record = st.next();
        h.block = st.next();
        h.end = st.next();
        st.blockRecords[ent->name] = h;
        if (st.pass == 1)
            st.lateBlocks.emplace_back(ent->name, h);
    }
    if (st.pass == 1 && !st.countOnly)
        st.blockBase[ent->name] = ent->basePoint;
    if (!st.countOnly) {
        ent->handle = h.block;
        ent->endHandle = h.end;
        ent->recordHandle = h.record;
    }
    st.openBlock = h;
    st.owner = h.record;
    int flags = ent->flags;
    if (!ent->name.empty() && ent->name[0] == '*')
        flags |= 1;
    if (!ent->attdefs.empty())
        flags |= 2;
    writeBlockBegin(*writer_, h, ent->name, flags, ent->basePoint, ent->layer, false, ent->xrefPath,
                    openingInOneCall_);
    return true;
}

// ============================================================================== entities

duint32 dxfRW::entityHandle(DRW_Entity* ent) {
    DxfWriteState& st = *ws_;
    // Stored only when it changes: the output pass gives each record the handle the numbering
    // pass gave it, and the pieces written apart only read the records of other pieces (a
    // hatch's boundary).
    // A count keeps nothing in the record.
    if (!st.replay) {
        const duint32 h = st.next();
        if (st.countOnly)
            return h;
        if (ent->handle != h)
            ent->handle = h;
    }
    return ent->handle;
}

bool dxfRW::numberedDirectly(DRW_Entity* ent) {
    DxfWriteState& st = *ws_;
    if (st.pass != 1 || !numberDirectly_)
        return false;
    entityHandle(ent);
    if (st.countOnly)
        return true;
    if (st.section == DxfWriteState::Section::Entities)
        ent->parentHandle = ent->space == DRW::PaperSpace ? fixed::PaperSpaceRecord : fixed::ModelSpaceRecord;
    else
        ent->parentHandle = st.owner;
    return true;
}

void dxfRW::writeEntityCommon(std::string_view name, DRW_Entity* ent) {
    DxfWriteState& st = *ws_;
    dxfWriter& w = *writer_;
    const duint32 handle = entityHandle(ent);
    duint32 owner = st.owner;
    const bool paper = st.section == DxfWriteState::Section::Entities && ent->space == DRW::PaperSpace;
    if (st.section == DxfWriteState::Section::Entities)
        owner = paper ? fixed::PaperSpaceRecord : fixed::ModelSpaceRecord;
    if (!st.countOnly)
        ent->parentHandle = owner;
    if (openingInOneCall_) {
        w.writeEntityOpening(name, handle, owner);
    } else {
        w.writePlain(0, name);
        w.writeHandle(5, handle);
        w.writeHandle(330, owner);
    }
    if (!headReuse_ || st.pass != 2) {
        writeEntityHead(ent, paper);
        return;
    }
    // Entities drawn together mostly share all of what follows: formatted for the first of them,
    // copied for the others. A line-type scale that is not finite is counted each time it is met.
    const double scale = ent->ltypeScale();
    dxfrw::EntityHeadKey key;
    key.layer = ent->layer;
    key.lineType = ent->lineType;
    key.colorName = ent->colorName();
    std::memcpy(&key.ltypeScaleBits, &scale, sizeof scale);
    key.color = ent->color;
    key.color24 = ent->color24();
    key.transparency = ent->transparency();
    key.lWeight = static_cast<int>(ent->lWeight);
    key.paper = paper;
    key.visible = ent->visible;
    for (const dxfrw::EntityHeadCache& known : st.head.entries)
        if (known.valid && known.writer == &w && known.key == key) {
            w.writeRecorded(known.bytes);
            return;
        }
    dxfrw::EntityHeadCache& cache = st.head.entries[st.head.next];
    st.head.next = (st.head.next + 1) % dxfrw::EntityHeadCaches::kCount;
    const bool recording = std::isfinite(scale) && w.startRecording();
    writeEntityHead(ent, paper);
    cache.valid = recording && w.stopRecording(cache.bytes);
    cache.writer = &w;
    cache.key = key;
}

void dxfRW::writeEntityHead(DRW_Entity* ent, bool paper) {
    DxfWriteState& st = *ws_;
    dxfWriter& w = *writer_;
    w.writePlain(100, "AcDbEntity");
    if (paper)
        w.writeInt16(67, 1);
    w.writeString(8, ent->layer.empty() ? std::string_view("0") : std::string_view(ent->layer));
    if (!ent->lineType.empty())
        w.writeString(6, ent->lineType);
    if (ent->ltypeScale() != 1.0)
        w.writeDouble(48, ent->ltypeScale());
    if (!ent->visible)
        w.writeInt16(60, 1);
    if (ent->color >= 0 && ent->color <= 256)
        w.writeInt16(62, ent->color);
    if (ent->color24() >= 0)
        w.writeInt32(420, ent->color24() & 0xFFFFFF);
    if (!ent->colorName().empty())
        w.writeString(430, ent->colorName());
    if (ent->transparency() >= 0 && st.version >= DRW::AC1018)
        w.writeInt32(440, ent->transparency());
    w.writeInt16(370, DRW_LW_Conv::lineWidth2dxfInt(ent->lWeight));
}

// Entities that end with their extended data.
#define DXF_END_ENTITY(ent) writeExtData(*writer_, std::as_const(*(ent)).extData().items())

bool dxfRW::writePoint(DRW_Point* ent) {
    if (!ws_ || !ent)
        return false;
    if (numberedDirectly(ent))
        return true;
    dxfWriter& w = *writer_;
    writeEntityCommon("POINT", ent);
    w.writePlain(100, "AcDbPoint");
    if (ent->thickness() != 0.0)
        w.writeDouble(39, ent->thickness());
    writeCoord(w, 10, ent->basePoint);
    writeExtrusion(w, ent->extPoint());
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writeLine(DRW_Line* ent) {
    if (!ws_ || !ent)
        return false;
    if (numberedDirectly(ent))
        return true;
    dxfWriter& w = *writer_;
    writeEntityCommon("LINE", ent);
    w.writePlain(100, "AcDbLine");
    if (ent->thickness() != 0.0)
        w.writeDouble(39, ent->thickness());
    const bool z = ent->basePoint.z != 0.0 || ent->secPoint.z != 0.0;
    writeCoord(w, 10, ent->basePoint, z);
    writeCoord(w, 11, ent->secPoint, z);
    writeExtrusion(w, ent->extPoint());
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writeRay(DRW_Ray* ent) {
    if (!ws_ || !ent)
        return false;
    if (numberedDirectly(ent))
        return true;
    dxfWriter& w = *writer_;
    writeEntityCommon("RAY", ent);
    w.writePlain(100, "AcDbRay");
    DRW_Coord dir = ent->secPoint;
    dir.unitize();
    if (dir == DRW_Coord())
        dir = DRW_Coord(1, 0, 0);
    writeCoord(w, 10, ent->basePoint);
    writeCoord(w, 11, dir);
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writeXline(DRW_Xline* ent) {
    if (!ws_ || !ent)
        return false;
    if (numberedDirectly(ent))
        return true;
    dxfWriter& w = *writer_;
    writeEntityCommon("XLINE", ent);
    w.writePlain(100, "AcDbXline");
    DRW_Coord dir = ent->secPoint;
    dir.unitize();
    if (dir == DRW_Coord())
        dir = DRW_Coord(1, 0, 0);
    writeCoord(w, 10, ent->basePoint);
    writeCoord(w, 11, dir);
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writeCircle(DRW_Circle* ent) {
    if (!ws_ || !ent)
        return false;
    if (numberedDirectly(ent))
        return true;
    dxfWriter& w = *writer_;
    writeEntityCommon("CIRCLE", ent);
    w.writePlain(100, "AcDbCircle");
    if (ent->thickness() != 0.0)
        w.writeDouble(39, ent->thickness());
    writeCoord(w, 10, ent->basePoint, ent->basePoint.z != 0.0);
    w.writeDouble(40, ent->radious);
    writeExtrusion(w, ent->extPoint());
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writeArc(DRW_Arc* ent) {
    if (!ws_ || !ent)
        return false;
    if (numberedDirectly(ent))
        return true;
    dxfWriter& w = *writer_;
    writeEntityCommon("ARC", ent);
    w.writePlain(100, "AcDbCircle");
    if (ent->thickness() != 0.0)
        w.writeDouble(39, ent->thickness());
    writeCoord(w, 10, ent->basePoint, ent->basePoint.z != 0.0);
    w.writeDouble(40, ent->radious);
    writeExtrusion(w, ent->extPoint());
    w.writePlain(100, "AcDbArc");
    // Files hold counter-clockwise arcs only: a clockwise one is the same arc reversed.
    double a0 = ent->staangle;
    double a1 = ent->endangle;
    if (!ent->isccw)
        std::swap(a0, a1);
    w.writeDouble(50, a0 * kRadToDeg);
    w.writeDouble(51, a1 * kRadToDeg);
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writeEllipse(DRW_Ellipse* ent) {
    if (!ws_ || !ent)
        return false;
    if (numberedDirectly(ent))
        return true;
    dxfWriter& w = *writer_;
    DRW_Coord major = ent->secPoint;
    double ratio = ent->ratio;
    double p0 = ent->staparam;
    double p1 = ent->endparam;
    if (!ent->isccw)
        std::swap(p0, p1);
    if (std::fabs(ratio) > 1.0 && std::isfinite(ratio)) {
        // The major axis must be the longer one: turn the ellipse's frame by a quarter.
        const DRW_Coord& n = ent->extPoint();
        DRW_Coord minor(n.y * major.z - n.z * major.y, n.z * major.x - n.x * major.z, n.x * major.y - n.y * major.x);
        minor.unitize();
        const double len = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z) * std::fabs(ratio);
        major = DRW_Coord(minor.x * len, minor.y * len, minor.z * len);
        ratio = 1.0 / std::fabs(ratio);
        p0 -= M_PI / 2;
        p1 -= M_PI / 2;
    }
    if (ratio <= 0.0 || !std::isfinite(ratio))
        ratio = 1.0;
    if (p0 == p1) {
        p0 = 0.0;
        p1 = 2 * M_PI;
    }
    writeEntityCommon("ELLIPSE", ent);
    w.writePlain(100, "AcDbEllipse");
    writeCoord(w, 10, ent->basePoint);
    writeCoord(w, 11, major);
    writeExtrusion(w, ent->extPoint());
    w.writeDouble(40, ratio);
    w.writeDouble(41, p0);
    w.writeDouble(42, p1);
    DXF_END_ENTITY(ent);
    return true;
}

namespace {
void writeCorners(dxfWriter& w, const DRW_Trace& t) {
    writeCoord(w, 10, t.basePoint);
    writeCoord(w, 11, t.secPoint);
    writeCoord(w, 12, t.thirdPoint);
    writeCoord(w, 13, t.fourPoint);
}
}  // namespace

// TRACE and SOLID share the AcDbTrace layout; only the entity name differs.
bool dxfRW::writeTraceLike(const char* name, DRW_Trace* ent) {
    if (!ws_ || !ent)
        return false;
    if (numberedDirectly(ent))
        return true;
    dxfWriter& w = *writer_;
    writeEntityCommon(name, ent);
    w.writePlain(100, "AcDbTrace");
    writeCorners(w, *ent);
    if (ent->thickness() != 0.0)
        w.writeDouble(39, ent->thickness());
    writeExtrusion(w, ent->extPoint());
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writeTrace(DRW_Trace* ent) {
    return writeTraceLike("TRACE", ent);
}

bool dxfRW::writeSolid(DRW_Solid* ent) {
    return writeTraceLike("SOLID", ent);
}

bool dxfRW::write3dface(DRW_3Dface* ent) {
    if (!ws_ || !ent)
        return false;
    if (numberedDirectly(ent))
        return true;
    dxfWriter& w = *writer_;
    writeEntityCommon("3DFACE", ent);
    w.writePlain(100, "AcDbFace");
    writeCorners(w, *ent);
    w.writeInt16(70, ent->invisibleflag);
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writeLWPolyline(DRW_LWPolyline* ent) {
    if (!ws_ || !ent)
        return false;
    ent->vertexnum = static_cast<int>(ent->vertlist.size());
    if (numberedDirectly(ent))
        return true;
    dxfWriter& w = *writer_;
    writeEntityCommon("LWPOLYLINE", ent);
    w.writePlain(100, "AcDbPolyline");
    w.writeInt32(90, ent->vertexnum);
    w.writeInt16(70, ent->flags);
    bool widths = false;
    for (const auto& v : ent->vertlist)
        if (v.stawidth != 0.0 || v.endwidth != 0.0)
            widths = true;
    if (!widths)
        w.writeDouble(43, ent->width);
    if (ent->elevation != 0.0)
        w.writeDouble(38, ent->elevation);
    if (ent->thickness != 0.0)
        w.writeDouble(39, ent->thickness);
    for (const auto& v : ent->vertlist) {
        const double xy[2] = {v.x, v.y};
        w.writeDoubles(10, xy, 2);
        if (widths) {
            w.writeDouble(40, v.stawidth);
            w.writeDouble(41, v.endwidth);
        }
        if (v.bulge != 0.0)
            w.writeDouble(42, v.bulge);
    }
    writeExtrusion(w, ent->extPoint);
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writePolyline(DRW_Polyline* ent) {
    if (!ws_ || !ent)
        return false;
    DxfWriteState& st = *ws_;
    dxfWriter& w = *writer_;
    const bool is3d = (ent->flags & 8) != 0;
    const bool mesh = (ent->flags & 16) != 0;
    const bool faces = (ent->flags & 64) != 0;
    writeEntityCommon("POLYLINE", ent);
    const duint32 self = ent->handle;
    w.writeString(100, is3d ? "AcDb3dPolyline" : mesh ? "AcDbPolygonMesh" : faces ? "AcDbPolyFaceMesh" : "AcDb2dPolyline");
    w.writeInt16(66, 1);
    writeCoord(w, 10, DRW_Coord(0, 0, ent->basePoint.z));
    if (ent->thickness() != 0.0)
        w.writeDouble(39, ent->thickness());
    w.writeInt16(70, ent->flags);
    if (ent->defstawidth != 0.0)
        w.writeDouble(40, ent->defstawidth);
    if (ent->defendwidth != 0.0)
        w.writeDouble(41, ent->defendwidth);
    if (mesh || faces) {
        w.writeInt16(71, ent->vertexcount);
        w.writeInt16(72, ent->facecount);
    }
    if (ent->smoothM)
        w.writeInt16(73, ent->smoothM);
    if (ent->smoothN)
        w.writeInt16(74, ent->smoothN);
    if (ent->curvetype)
        w.writeInt16(75, ent->curvetype);
    writeExtrusion(w, ent->extPoint());
    DXF_END_ENTITY(ent);
    const duint32 savedOwner = st.owner;
    const auto savedSection = st.section;
    for (auto& v : ent->vertlist) {
        // Vertices and the SEQEND belong to the polyline.
        st.owner = self;
        st.section = DxfWriteState::Section::Blocks;
        v.layer = ent->layer;
        writeEntityCommon("VERTEX", &v);
        w.writePlain(100, "AcDbVertex");
        int flags = v.flags;
        const bool faceRecord = faces && (flags & 128) && !(flags & 64);
        if (is3d) {
            flags |= 32;
            w.writePlain(100, "AcDb3dPolylineVertex");
        } else if (mesh) {
            flags |= 64;
            w.writePlain(100, "AcDbPolygonMeshVertex");
        } else if (faces) {
            w.writeString(100, faceRecord ? "AcDbFaceRecord" : "AcDbPolyFaceMeshVertex");
            if (!faceRecord)
                flags |= 64 | 128;
        } else {
            w.writePlain(100, "AcDb2dVertex");
        }
        writeCoord(w, 10, faceRecord ? DRW_Coord() : v.basePoint);
        if (!is3d && !mesh && !faces) {
            if (v.stawidth != 0.0)
                w.writeDouble(40, v.stawidth);
            if (v.endwidth != 0.0)
                w.writeDouble(41, v.endwidth);
            if (v.bulge != 0.0)
                w.writeDouble(42, v.bulge);
        }
        w.writeInt16(70, flags);
        if (!is3d && !mesh && !faces && v.tgdir != 0.0)
            w.writeDouble(50, v.tgdir);
        if (faceRecord) {
            w.writeInt16(71, v.vindex1);
            w.writeInt16(72, v.vindex2);
            w.writeInt16(73, v.vindex3);
            if (v.vindex4)
                w.writeInt16(74, v.vindex4);
        }
    }
    st.owner = self;
    st.section = DxfWriteState::Section::Blocks;
    DRW_Entity seqend;
    seqend.layer = ent->layer;
    seqend.lineType.clear();
    seqend.color = -1;
    writeEntityCommon("SEQEND", &seqend);
    if (!st.countOnly)
        ent->seqendH = seqend.handle;
    st.owner = savedOwner;
    st.section = savedSection;
    return true;
}

bool dxfRW::writeSpline(DRW_Spline* ent) {
    if (!ws_ || !ent)
        return false;
    dxfWriter& w = *writer_;
    writeEntityCommon("SPLINE", ent);
    w.writePlain(100, "AcDbSpline");
    writeCoord(w, 210, ent->normalVec);
    w.writeInt16(70, ent->flags);
    w.writeInt16(71, ent->degree);
    ent->nknots = static_cast<int>(ent->knotslist.size());
    ent->ncontrol = static_cast<int>(ent->controllist.size());
    ent->nfit = static_cast<int>(ent->fitlist.size());
    w.writeInt16(72, ent->nknots);
    w.writeInt16(73, ent->ncontrol);
    w.writeInt16(74, ent->nfit);
    w.writeDouble(42, ent->tolknot);
    w.writeDouble(43, ent->tolcontrol);
    if (ent->nfit > 0)
        w.writeDouble(44, ent->tolfit);
    if (ent->tgStart != DRW_Coord())
        writeCoord(w, 12, ent->tgStart);
    if (ent->tgEnd != DRW_Coord())
        writeCoord(w, 13, ent->tgEnd);
    for (double k : ent->knotslist)
        w.writeDouble(40, k);
    if (ent->weightlist.size() == ent->controllist.size())
        for (double k : ent->weightlist)
            w.writeDouble(41, k);
    for (const auto& c : ent->controllist)
        writeCoord(w, 10, c);
    for (const auto& c : ent->fitlist)
        writeCoord(w, 11, c);
    DXF_END_ENTITY(ent);
    return true;
}

// ============================================================================== texts

bool dxfRW::writeTextBody(DRW_Text* ent, bool attrib) {
    dxfWriter& w = *writer_;
    w.writePlain(100, "AcDbText");
    if (ent->thickness() != 0.0)
        w.writeDouble(39, ent->thickness());
    writeCoord(w, 10, ent->basePoint);
    w.writeDouble(40, ent->height);
    w.writeString(1, ent->text);
    if (ent->angle != 0.0)
        w.writeDouble(50, ent->angle);
    if (ent->widthscale != 1.0)
        w.writeDouble(41, ent->widthscale);
    if (ent->oblique != 0.0)
        w.writeDouble(51, ent->oblique);
    w.writeString(7, ent->style);
    if (ent->textgen != 0)
        w.writeInt16(71, ent->textgen);
    if (ent->alignH != DRW_Text::HLeft)
        w.writeInt16(72, ent->alignH);
    if (ent->alignH != DRW_Text::HLeft || ent->alignV != DRW_Text::VBaseLine)
        writeCoord(w, 11, ent->secPoint);
    writeExtrusion(w, ent->extPoint());
    if (!attrib) {
        w.writePlain(100, "AcDbText");
        if (ent->alignV != DRW_Text::VBaseLine)
            w.writeInt16(73, ent->alignV);
    }
    return true;
}

bool dxfRW::writeText(DRW_Text* ent) {
    if (!ws_ || !ent)
        return false;
    if (numberedDirectly(ent))
        return true;
    writeEntityCommon("TEXT", ent);
    writeTextBody(ent, false);
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writeMText(DRW_MText* ent) {
    if (!ws_ || !ent)
        return false;
    if (numberedDirectly(ent))
        return true;
    dxfWriter& w = *writer_;
    writeEntityCommon("MTEXT", ent);
    w.writePlain(100, "AcDbMText");
    writeCoord(w, 10, ent->basePoint);
    w.writeDouble(40, ent->height);
    w.writeDouble(41, ent->widthscale);
    if (ent->defHeight != 0.0 && ws_->version >= DRW::AC1021)
        w.writeDouble(46, ent->defHeight);
    int attach = ent->textgen;
    if (attach < 1 || attach > 9)
        attach = 1;
    w.writeInt16(71, attach);
    w.writeInt16(72, ent->alignH == DRW_Text::HLeft ? 1 : static_cast<int>(ent->alignH));
    // Line breaks become paragraph codes; the text goes out in pieces of 250 bytes. The numbering
    // pass writes nothing: the body is made for the output pass only.
    if (ws_->pass == 2 && mtextBodyDirect_ && ent->text.size() <= 250 &&
        dxfrw::DxfStringEncoder::isClean(ent->text)) {
        // Without line breaks the body is the text, and a clean text is its own sanitized form.
        w.writeString(1, ent->text);
    } else if (ws_->pass == 2) {
        const std::string body = dxfrw::DxfStringEncoder::sanitize(mtextBody(ent->text));
        if (body.size() <= 250) {
            w.writeString(1, body);
        } else {
            const std::vector<std::string> parts = splitText(body, 250);
            for (size_t i = 0; i + 1 < parts.size(); ++i)
                w.writeString(3, parts[i]);
            w.writeString(1, parts.back());
        }
    }
    w.writeString(7, ent->style);
    writeExtrusion(w, ent->extPoint());
    if (ent->haveXAxis)
        writeCoord(w, 11, ent->secPoint);
    else if (ent->angle != 0.0)
        w.writeDouble(50, ent->angle);
    w.writeInt16(73, ent->alignV == DRW_Text::VBaseLine ? 1 : static_cast<int>(ent->alignV));
    w.writeDouble(44, ent->interlin);
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writeAttdef(DRW_Attrib* ent) {
    if (!ws_ || !ent)
        return false;
    dxfWriter& w = *writer_;
    writeEntityCommon("ATTDEF", ent);
    writeTextBody(ent, true);
    w.writePlain(100, "AcDbAttributeDefinition");
    w.writeString(3, ent->prompt);
    w.writeString(2, ent->tag.empty() ? std::string("TAG") : ent->tag);
    w.writeInt16(70, ent->attflags);
    if (ent->fieldLength)
        w.writeInt16(73, ent->fieldLength);
    if (ent->alignV != DRW_Text::VBaseLine)
        w.writeInt16(74, ent->alignV);
    DXF_END_ENTITY(ent);
    return true;
}

bool dxfRW::writeAttrib(DRW_Attrib* src, DRW_Insert* owner) {
    DxfWriteState& st = *ws_;
    dxfWriter& w = *writer_;
    DRW_Attrib a = *src;
    if (!src->positionFinal || !src->heightFinal) {
        // Block units to the insert's frame: minus the base point, scaled, turned, moved.
        DRW_Coord base;
        if (const DRW_Coord* known = st.findBlockBase(owner->name))
            base = *known;
        const double c = std::cos(owner->angle);
        const double s = std::sin(owner->angle);
        auto place = [&](const DRW_Coord& p) {
            const double x = (p.x - base.x) * owner->xscale;
            const double y = (p.y - base.y) * owner->yscale;
            return DRW_Coord(owner->basePoint.x + x * c - y * s, owner->basePoint.y + x * s + y * c,
                             owner->basePoint.z + (p.z - base.z) * owner->zscale);
        };
        if (!src->positionFinal) {
            a.basePoint = place(src->basePoint);
            a.secPoint = place(src->secPoint);
            a.angle = src->angle + owner->angle * kRadToDeg;
        }
        if (!src->heightFinal)
            a.height = src->height * std::fabs(owner->yscale);
    }
    writeEntityCommon("ATTRIB", &a);
    if (!st.countOnly) {
        src->handle = a.handle;
        src->parentHandle = a.parentHandle;
    }
    writeTextBody(&a, true);
    w.writePlain(100, "AcDbAttribute");
    w.writeString(2, a.tag.empty() ? std::string("TAG") : a.tag);
    w.writeInt16(70, a.attflags & ~2);
    if (a.fieldLength)
        w.writeInt16(73, a.fieldLength);
    if (a.alignV != DRW_Text::VBaseLine)
        w.writeInt16(74, a.alignV);
    writeExtData(w, std::as_const(a).extData().items());
    return true;
}

duint32 dxfRW::insertRecordOf(const std::string& name) {
    DxfWriteState& st = *ws_;
    if (insertRecordsKept_)
        return st.insertRecord(name);
    const dxfrw::BlockHandles* rec = st.findBlockRecord(name);
    return rec ? rec->record : 0;
}

bool dxfRW::writeInsert(DRW_Insert* ent) {
    if (!ws_ || !ent)
        return false;
    DxfWriteState& st = *ws_;
    // Without attributes an insert is one record: numbered, and its block's record noted, as
    // writing it would.
    if (ent->attlist.empty() && numberedDirectly(ent)) {
        if (!st.countOnly)
            ent->blockRecH = insertRecordOf(ent->name);
        return true;
    }
    dxfWriter& w = *writer_;
    writeEntityCommon("INSERT", ent);
    const duint32 self = ent->handle;
    const bool array = ent->colcount > 1 || ent->rowcount > 1;
    w.writePlain(100, array ? "AcDbMInsertBlock" : "AcDbBlockReference");
    if (!ent->attlist.empty())
        w.writeInt16(66, 1);
    w.writeString(2, ent->name);
    writeCoord(w, 10, ent->basePoint);
    if (ent->xscale != 1.0)
        w.writeDouble(41, ent->xscale);
    if (ent->yscale != 1.0)
        w.writeDouble(42, ent->yscale);
    if (ent->zscale != 1.0)
        w.writeDouble(43, ent->zscale);
    if (ent->angle != 0.0)
        w.writeDouble(50, ent->angle * kRadToDeg);
    if (array) {
        w.writeInt16(70, std::max(1, ent->colcount));
        w.writeInt16(71, std::max(1, ent->rowcount));
        w.writeDouble(44, ent->colspace);
        w.writeDouble(45, ent->rowspace);
    }
    writeExtrusion(w, ent->extPoint());
    DXF_END_ENTITY(ent);
    // A dimension's arrow (written from its geometry block, never read again) notes no record.
    if (!st.replay)
        ent->blockRecH = insertRecordOf(ent->name);
    if (ent->attlist.empty())
        return true;
    const duint32 savedOwner = st.owner;
    const auto savedSection = st.section;
    st.owner = self;
    st.section = DxfWriteState::Section::Blocks;
    for (auto& a : ent->attlist)
        if (a)
            writeAttrib(a.get(), ent);
    DRW_Entity seqend;
    seqend.layer = ent->layer;
    seqend.lineType.clear();
    seqend.color = -1;
    writeEntityCommon("SEQEND", &seqend);
    if (!st.countOnly)
        ent->seqendH = seqend.handle;
    st.owner = savedOwner;
    st.section = savedSection;
    return true;
}

// ============================================================================== hatch

void dxfRW::writeHatchLoop(DRW_HatchLoop* loop) {
    dxfWriter& w = *writer_;
    // The boundary objects: the ones the loop names, else those it holds that have a handle.
    std::vector<duint32> sources = loop->handlelist;
    const DRW_Entity* boundary = loop->objlist.size() == 1 ? loop->objlist.front().get() : nullptr;
    const bool polyline = (loop->type & 2) != 0;
    if (polyline && boundary && (boundary->eType == DRW::LWPOLYLINE || boundary->eType == DRW::CIRCLE)) {
        // The numbering pass writes nothing: the boundary, which a piece numbered apart beside
        // this one may be numbering, is not read.
        const bool numbering = ws_->pass == 1;
        if (!numbering && sources.empty() && (loop->type & 4) == 0 && boundary->handle != 0)
            sources.push_back(boundary->handle);
        if (!numbering && sources.empty() && (loop->type & 4) != 0 && boundary->handle != 0)
            sources.push_back(boundary->handle);
        w.writeInt32(92, loop->type);
        if (boundary->eType == DRW::LWPOLYLINE) {
            const auto* pl = static_cast<const DRW_LWPolyline*>(boundary);
            bool bulges = false;
            for (const auto& v : pl->vertlist)
                if (v.bulge != 0.0)
                    bulges = true;
            w.writeInt16(72, bulges ? 1 : 0);
            w.writeInt16(73, 1);
            w.writeInt32(93, static_cast<dint32>(pl->vertlist.size()));
            for (const auto& v : pl->vertlist) {
                w.writeDouble(10, v.x);
                w.writeDouble(20, v.y);
                if (bulges)
                    w.writeDouble(42, v.bulge);
            }
        } else {
            const auto* c = static_cast<const DRW_Circle*>(boundary);
            w.writeInt16(72, 1);
            w.writeInt16(73, 1);
            w.writeInt32(93, 2);
            w.writeDouble(10, c->basePoint.x - c->radious);
            w.writeDouble(20, c->basePoint.y);
            w.writeDouble(42, 1.0);
            w.writeDouble(10, c->basePoint.x + c->radious);
            w.writeDouble(20, c->basePoint.y);
            w.writeDouble(42, 1.0);
        }
    } else {
        w.writeInt32(92, loop->type & ~2);
        // Edge path: only the edge kinds a boundary can hold.
        std::vector<const DRW_Entity*> edges;
        for (const auto& e : loop->objlist)
            if (e && (e->eType == DRW::LINE || e->eType == DRW::ARC || e->eType == DRW::ELLIPSE ||
                      e->eType == DRW::SPLINE))
                edges.push_back(e.get());
        w.writeInt32(93, static_cast<dint32>(edges.size()));
        for (const DRW_Entity* e : edges) {
            switch (e->eType) {
            case DRW::LINE: {
                const auto* l = static_cast<const DRW_Line*>(e);
                w.writeInt16(72, 1);
                writeCoord(w, 10, l->basePoint, false);
                writeCoord(w, 11, l->secPoint, false);
                break;
            }
            case DRW::ARC: {
                const auto* a = static_cast<const DRW_Arc*>(e);
                w.writeInt16(72, 2);
                writeCoord(w, 10, a->basePoint, false);
                w.writeDouble(40, a->radious);
                w.writeDouble(50, a->staangle * kRadToDeg);
                w.writeDouble(51, a->endangle * kRadToDeg);
                w.writeInt16(73, a->isccw ? 1 : 0);
                break;
            }
            case DRW::ELLIPSE: {
                const auto* el = static_cast<const DRW_Ellipse*>(e);
                w.writeInt16(72, 3);
                writeCoord(w, 10, el->basePoint, false);
                writeCoord(w, 11, el->secPoint, false);
                w.writeDouble(40, el->ratio);
                w.writeDouble(50, el->staparam * kRadToDeg);
                w.writeDouble(51, el->endparam * kRadToDeg);
                w.writeInt16(73, el->isccw ? 1 : 0);
                break;
            }
            default: {
                const auto* sp = static_cast<const DRW_Spline*>(e);
                w.writeInt16(72, 4);
                w.writeInt32(94, sp->degree);
                w.writeInt32(73, (sp->flags & 4) ? 1 : 0);
                w.writeInt32(74, (sp->flags & 2) ? 1 : 0);
                w.writeInt32(95, static_cast<dint32>(sp->knotslist.size()));
                w.writeInt32(96, static_cast<dint32>(sp->controllist.size()));
                for (double k : sp->knotslist)
                    w.writeDouble(40, k);
                const bool weights = sp->weightlist.size() == sp->controllist.size() && (sp->flags & 4);
                for (size_t i = 0; i < sp->controllist.size(); ++i) {
                    writeCoord(w, 10, sp->controllist[i], false);
                    if (weights)
                        w.writeDouble(42, sp->weightlist[i]);
                }
                if (ws_->version >= DRW::AC1021) {
                    w.writeInt32(97, static_cast<dint32>(sp->fitlist.size()));
                    for (const auto& f : sp->fitlist)
                        writeCoord(w, 11, f, false);
                    if (!sp->fitlist.empty()) {
                        writeCoord(w, 12, sp->tgStart, false);
                        writeCoord(w, 13, sp->tgEnd, false);
                    }
                }
                break;
            }
            }
        }
    }
    w.writeInt32(97, static_cast<dint32>(sources.size()));
    for (duint32 h : sources)
        w.writeHandle(330, h);
}

bool dxfRW::writeHatch(DRW_Hatch* ent) {
    if (!ws_ || !ent)
        return false;
    dxfWriter& w = *writer_;
    writeEntityCommon("HATCH", ent);
    w.writePlain(100, "AcDbHatch");
    writeCoord(w, 10, DRW_Coord(0, 0, ent->basePoint.z));
    writeCoord(w, 210, ent->extPoint());
    w.writeString(2, ent->name.empty() ? std::string("SOLID") : ent->name);
    w.writeInt16(70, ent->solid ? 1 : 0);
    w.writeInt16(71, ent->associative ? 1 : 0);
    std::vector<DRW_HatchLoop*> loops;
    for (auto& l : ent->looplist)
        if (l)
            loops.push_back(l.get());
    ent->loopsnum = static_cast<int>(loops.size());
    w.writeInt32(91, ent->loopsnum);
    for (DRW_HatchLoop* l : loops)
        writeHatchLoop(l);
    w.writeInt16(75, ent->hstyle);
    w.writeInt16(76, ent->hpattern);
    if (!ent->solid) {
        w.writeDouble(52, ent->angle);
        w.writeDouble(41, ent->scale);
        w.writeInt16(77, ent->doubleflag);
        w.writeInt16(78, static_cast<int>(ent->patternLines.size()));
        for (const DRW_Hatch::PatternLine& line : ent->patternLines) {
            w.writeDouble(53, line.angle);
            w.writeDouble(43, line.baseX);
            w.writeDouble(44, line.baseY);
            w.writeDouble(45, line.offsetX);
            w.writeDouble(46, line.offsetY);
            w.writeInt16(79, static_cast<int>(line.dashes.size()));
            for (double dash : line.dashes)
                w.writeDouble(49, dash);
        }
    }
    if (ent->pixelSize > 0.0)
        w.writeDouble(47, ent->pixelSize);
    ent->seednum = static_cast<int>(ent->seedlist.size());
    w.writeInt32(98, ent->seednum);
    for (const auto& p : ent->seedlist) {
        w.writeDouble(10, p.x);
        w.writeDouble(20, p.y);
    }
    DXF_END_ENTITY(ent);
    return true;
}

// ============================================================================== others

bool dxfRW::writeViewport(DRW_Viewport* ent) {
    if (!ws_ || !ent)
        return false;
    dxfWriter& w = *writer_;
    writeEntityCommon("VIEWPORT", ent);
    w.writePlain(100, "AcDbViewport");
    writeCoord(w, 10, ent->basePoint);
    w.writeDouble(40, ent->pswidth);
    w.writeDouble(41, ent->psheight);
    w.writeInt16(68, ent->vpstatus);
    w.writeInt16(69, ent->vpID);
    w.writeDouble(12, ent->centerPX);
    w.writeDouble(22, ent->centerPY);
    w.writeDouble(13, ent->snapPX);
    w.writeDouble(23, ent->snapPY);
    w.writeDouble(14, ent->snapSpPX);
    w.writeDouble(24, ent->snapSpPY);
    writeCoord(w, 16, ent->viewDir);
    writeCoord(w, 17, ent->viewTarget);
    w.writeDouble(42, ent->viewLength);
    w.writeDouble(43, ent->frontClip);
    w.writeDouble(44, ent->backClip);
    w.writeDouble(45, ent->viewHeight);
    w.writeDouble(50, ent->snapAngle);
    w.writeDouble(51, ent->twistAngle);
    w.writeInt16(72, 100);
    w.writeInt32(90, 0);
    w.writeString(1, "");
    w.writeInt16(281, 0);
    w.writeInt16(71, 1);
    w.writeInt16(74, 0);
    DXF_END_ENTITY(ent);
    return true;
}

DRW_ImageDef* dxfRW::writeImage(DRW_Image* ent, std::string name) {
    if (!ws_ || !ent)
        return nullptr;
    DxfWriteState& st = *ws_;
    dxfWriter& w = *writer_;
    writeEntityCommon("IMAGE", ent);
    // One definition per picture file.
    dxfrw::ImageDefOut* def = nullptr;
    for (auto& d : st.imageDefs)
        if (d.def.name == name)
            def = &d;
    if (!def) {
        st.imageDefs.emplace_back();
        def = &st.imageDefs.back();
        def->def.name = name;
        def->def.handle = st.next();
        def->def.u = ent->sizeu;
        def->def.v = ent->sizev;
        def->imageHandle = ent->handle;
    }
    ent->ref = def->def.handle;
    w.writePlain(100, "AcDbRasterImage");
    w.writeInt32(90, 0);
    writeCoord(w, 10, ent->basePoint);
    writeCoord(w, 11, ent->secPoint);
    writeCoord(w, 12, ent->vVector);
    w.writeDouble(13, ent->sizeu);
    w.writeDouble(23, ent->sizev);
    w.writeHandle(340, def->def.handle);
    w.writeInt16(70, 1 | 2 | (ent->clip ? 4 : 0));
    w.writeInt16(280, ent->clip);
    w.writeInt16(281, ent->brightness);
    w.writeInt16(282, ent->contrast);
    w.writeInt16(283, ent->fade);
    w.writeInt16(71, 1);
    w.writeInt32(91, 2);
    w.writeDouble(14, -0.5);
    w.writeDouble(24, -0.5);
    w.writeDouble(14, ent->sizeu - 0.5);
    w.writeDouble(24, ent->sizev - 0.5);
    DXF_END_ENTITY(ent);
    return &def->def;
}

bool dxfRW::writeLeader(DRW_Leader* ent) {
    if (!ws_ || !ent)
        return false;
    dxfWriter& w = *writer_;
    writeEntityCommon("LEADER", ent);
    w.writePlain(100, "AcDbLeader");
    w.writeString(3, ent->style);
    w.writeInt16(71, ent->arrow);
    w.writeInt16(72, ent->leadertype);
    w.writeInt16(73, ent->flag);
    w.writeInt16(74, ent->hookline);
    w.writeInt16(75, ent->hookflag);
    w.writeDouble(40, ent->textheight);
    w.writeDouble(41, ent->textwidth);
    ent->vertnum = static_cast<int>(ent->vertexlist.size());
    w.writeInt16(76, ent->vertnum);
    for (const auto& v : ent->vertexlist)
        writeCoord(w, 10, v);
    w.writeInt16(77, ent->coloruse);
    if (ent->annotHandle)
        w.writeHandle(340, ent->annotHandle);
    writeCoord(w, 210, ent->extrusionPoint);
    writeCoord(w, 211, ent->horizdir);
    writeCoord(w, 212, ent->offsetblock);
    writeCoord(w, 213, ent->offsettext);
    DXF_END_ENTITY(ent);
    return true;
}

// ============================================================================== dimensions

void dxfRW::writeGeneratedEntity(DRW_Entity* ent) {
    switch (ent->eType) {
    case DRW::LINE: writeLine(static_cast<DRW_Line*>(ent)); break;
    case DRW::ARC: writeArc(static_cast<DRW_Arc*>(ent)); break;
    case DRW::CIRCLE: writeCircle(static_cast<DRW_Circle*>(ent)); break;
    case DRW::SOLID: writeSolid(static_cast<DRW_Solid*>(ent)); break;
    case DRW::INSERT: writeInsert(static_cast<DRW_Insert*>(ent)); break;
    case DRW::MTEXT: writeMText(static_cast<DRW_MText*>(ent)); break;
    case DRW::TEXT: writeText(static_cast<DRW_Text*>(ent)); break;
    case DRW::POINT: writePoint(static_cast<DRW_Point*>(ent)); break;
    default: break;
    }
}

namespace {

// The numbers n of the block records named "*D<n>" (no leading zero, at most 20 digits), sorted.
std::vector<size_t> dimensionNumbersInUse(const dxfrw::DxfWriteState& records) {
    std::vector<size_t> used;
    records.visitBlockRecords("*D", [&used](const std::string& name, const dxfrw::BlockHandles&) {
        if (name.compare(0, 2, "*D") != 0)
            return false;
        if (name.size() < 3 || name[2] == '0' || name.size() > 22)
            return true;
        size_t n = 0;
        const auto [end, ec] = std::from_chars(name.data() + 2, name.data() + name.size(), n);
        if (ec == std::errc() && end == name.data() + name.size())
            used.push_back(n);
        return true;
    });
    std::sort(used.begin(), used.end());
    return used;
}

// The name of the index-th (from 1) geometry block the writer draws: "*D<n>" with n the
// index-th number not in `used` (the sorted numbers of the drawing's own "*D<n>" blocks), so
// names drawn one after another never meet each other or a block of the drawing.
std::string dimensionBlockNameAmong(size_t index, const std::vector<size_t>& used) {
    size_t n = index;
    for (size_t u : used)
        if (u <= n)
            ++n;
        else
            break;
    return "*D" + std::to_string(n);
}

// The style a dimension whose style the table lacks draws with: the default one named Standard.
DRW_Dimstyle standardDimstyle() {
    DRW_Dimstyle style;
    style.name = "Standard";
    return style;
}

}  // namespace

std::string dxfRW::dimensionBlockName(size_t index) {
    DxfWriteState& st = *ws_;
    if (!dimNumbersKept_)
        return dimensionBlockNameAmong(index, dimensionNumbersInUse(st));
    const size_t records = st.blockRecordCount();
    if (!st.dimNumbersKept || st.keptDimNumbersAt != records) {
        st.keptDimNumbers = dimensionNumbersInUse(st);
        st.keptDimNumbersAt = records;
        st.dimNumbersKept = true;
    }
    return dimensionBlockNameAmong(index, st.keptDimNumbers);
}

bool dxfRW::writeDimension(DRW_Dimension* ent) {
    if (!ws_ || !ent)
        return false;
    DxfWriteState& st = *ws_;
    dxfWriter& w = *writer_;
    // Numbered directly, the numbering pass only gives the dimension and its geometry block
    // their handles: nothing after them takes one.
    const bool direct = numberedDirectly(ent);
    if (!direct)
        writeEntityCommon("DIMENSION", ent);

    // The style: the named one, else Standard (the table always has it).
    auto sit = st.dimstyles.find(dxfrw::upperName(ent->style));
    if (sit == st.dimstyles.end())
        sit = st.dimstyles.find("STANDARD");
    const std::string styleName = sit != st.dimstyles.end() ? sit->second.name : std::string("Standard");

    int kind;
    switch (ent->eType) {
    case DRW::DIMLINEAR: kind = 0; break;
    case DRW::DIMALIGNED: kind = 1; break;
    case DRW::DIMANGULAR: kind = 2; break;
    case DRW::DIMDIAMETRIC: kind = 3; break;
    case DRW::DIMRADIAL: kind = 4; break;
    case DRW::DIMANGULAR3P: kind = 5; break;
    case DRW::DIMORDINATE: kind = 6; break;
    default: kind = ent->type & 7; break;
    }

    // The geometry block: the named one when it exists, else drawn from the style.
    std::string blockName = ent->name;
    if (blockName.empty() || !st.findBlockRecord(blockName)) {
        if (st.pass == 1 && !(dimensionsInPlace_ && dimensionsInOutput_) && st.drawnBefore && st.drawnBeforeCursor < st.drawnBefore->size()) {
            // Drawn for this dimension before, from the same style, overrides and arrow block:
            // the geometry taken as it is, its name and handles given anew.
            dxfrw::DimBlock d;
            d.entities = std::move((*st.drawnBefore)[st.drawnBeforeCursor++].entities);
            d.name = dimensionBlockName(st.dimBase + st.dimBlocks.size() + 1);
            d.handles.record = st.next();
            d.handles.block = st.next();
            d.handles.end = st.next();
            for (auto& e : d.entities)
                e->handle = st.next();
            blockName = d.name;
            st.dimBlocks.push_back(std::move(d));
        } else if (st.pass == 1) {
            const int drawnType = kind | (ent->type & (64 | 128));
            // Drawn where the output pass writes it, the geometry is only counted here.
            const bool inOutput = dimensionsInPlace_ && dimensionsInOutput_;
            // A dimension without extended data draws with its style as the table holds it.
            const bool plain = std::as_const(*ent).extData().items().empty();
            const DRW_Dimstyle* from = sit != st.dimstyles.end() ? &sit->second : nullptr;
            dxfrw::DimBlock d;
            if (!st.countOnly)
                d.name = dimensionBlockName(st.dimBase + st.dimBlocks.size() + 1);
            d.handles.record = st.next();
            d.handles.block = st.next();
            d.handles.end = st.next();
            // Arrow block by name; the style may already hold a record's handle.
            const auto arrowOf = [&st](const std::string& dimblk) {
                std::string arrow;
                if (!dimblk.empty()) {
                    if (st.findBlockRecord(dimblk)) {
                        arrow = dimblk;
                    } else if (const duint32 h = parseHandle(dimblk)) {
                        // The last name in order that holds the handle.
                        st.visitBlockRecords("", [&arrow, h](const std::string& n, const dxfrw::BlockHandles& bh) {
                            if (bh.record == h)
                                arrow = n;
                            return true;
                        });
                    }
                }
                return arrow;
            };
            // The drawing of the last dimension of the same style serves this one when its arrow
            // block is still the one found now (no record added since, or found again).
            std::shared_ptr<const dxfrw::DimDrawing> drawing;
            const size_t records = st.blockRecordCount();
            if (inOutput && plain && st.lastDrawing && st.lastDrawingFrom == from &&
                (records == st.lastDrawingRecords ||
                 arrowOf(st.lastDrawing->style.dimblk) == st.lastDrawing->arrow))
                drawing = st.lastDrawing;
            if (!drawing) {
                // The style with the dimension's overrides draws the geometry (only it uses
                // them). Drawn in place, the style is copied once from the one found (or is
                // Standard's).
                const auto styleOf = [from, this] {
                    if (dimensionsInPlace_)
                        return from ? DRW_Dimstyle(*from) : standardDimstyle();
                    DRW_Dimstyle style;
                    style.name = "Standard";
                    if (from)
                        style = *from;
                    return style;
                };
                DRW_Dimstyle style = styleOf();
                dxfrw::applyDimstyleOverrides(std::as_const(*ent).extData().items(), style);
                std::string arrow = arrowOf(style.dimblk);
                // Text style by name, whatever form the style holds it in.
                for (const auto& [n, h] : st.textStyles)
                    if (h == parseHandle(style.dimtxsty) && dxfrw::upperName(style.dimtxsty) != n)
                        style.dimtxsty = n;
                if (inOutput) {
                    auto made = std::make_shared<dxfrw::DimDrawing>(dxfrw::DimDrawing{std::move(style), std::move(arrow)});
                    if (plain) {
                        st.lastDrawing = made;
                        st.lastDrawingFrom = from;
                        st.lastDrawingRecords = records;
                    }
                    drawing = std::move(made);
                } else if (dimensionsInPlace_) {
                    dxfrw::drawDimensionGeometryInto(*ent, drawnType, style, arrow, d.entities);
                } else {
                    DRW_Dimension copy = *ent;
                    copy.type = drawnType;
                    d.entities = dxfrw::drawDimensionGeometry(copy, style, arrow);
                }
            }
            if (inOutput) {
                d.records = dxfrw::countDimensionGeometry(*ent, drawnType, drawing->style, drawing->arrow);
                st.counter += static_cast<duint32>(d.records);
                d.dimension = ent;
                d.type = drawnType;
                d.drawing = std::move(drawing);
            } else {
                for (auto& e : d.entities)
                    e->handle = st.next();
            }
            blockName = d.name;
            st.dimBlocks.push_back(std::move(d));
        } else {
            const std::vector<dxfrw::DimBlock>& dims = st.sharedDimBlocks ? *st.sharedDimBlocks : st.dimBlocks;
            if (st.dimCursor >= dims.size()) {
                error_ = "the drawing changed while it was written";
                return false;
            }
            const dxfrw::DimBlock& d = dims[st.dimCursor++];
            st.counter += 3 + static_cast<duint32>(d.recordCount());
            blockName = d.name;
        }
    }
    if (direct)
        return true;

    w.writePlain(100, "AcDbDimension");
    if (st.version >= DRW::AC1024)
        w.writeInt16(280, 0);
    w.writeString(2, blockName);
    writeCoord(w, 10, ent->defPoint);
    writeCoord(w, 11, ent->textPoint);
    w.writeInt16(70, kind | 32 | (ent->type & (64 | 128)));
    w.writeInt16(71, ent->align >= 1 && ent->align <= 9 ? ent->align : 5);
    w.writeInt16(72, ent->linesty == 2 ? 2 : 1);
    w.writeDouble(41, ent->linefactor);
    // The text of a dimension is multi-line text: line breaks become paragraph codes.
    if (!ent->text.empty())
        w.writeString(1, mtextBody(ent->text));
    if (ent->rot != 0.0)
        w.writeDouble(53, ent->rot);
    if (ent->hdir != 0.0)
        w.writeDouble(51, ent->hdir);
    writeExtrusion(w, ent->extPoint);
    w.writeString(3, styleName);
    switch (kind) {
    case 0:
    case 1:
        w.writePlain(100, "AcDbAlignedDimension");
        writeCoord(w, 13, ent->def1);
        writeCoord(w, 14, ent->def2);
        if (kind == 1) {
            // The direction of the measured points: readers that draw the dimension again take
            // it from here, and draw it horizontal without it.
            const double dx = ent->def2.x - ent->def1.x;
            const double dy = ent->def2.y - ent->def1.y;
            if (dx != 0.0 || dy != 0.0) {
                const double a = std::atan2(dy, dx) * kRadToDeg;
                if (a != 0.0)
                    w.writeDouble(50, a);
            }
        }
        if (kind == 0) {
            if (ent->angle != 0.0)
                w.writeDouble(50, ent->angle);
            if (ent->oblique != 0.0)
                w.writeDouble(52, ent->oblique);
            w.writePlain(100, "AcDbRotatedDimension");
        }
        break;
    case 2:
        w.writePlain(100, "AcDb2LineAngularDimension");
        writeCoord(w, 13, ent->def1);
        writeCoord(w, 14, ent->def2);
        writeCoord(w, 15, ent->circlePoint);
        writeCoord(w, 16, ent->arcPoint);
        break;
    case 3:
        w.writePlain(100, "AcDbDiametricDimension");
        writeCoord(w, 15, ent->circlePoint);
        w.writeDouble(40, ent->length);
        break;
    case 4:
        w.writePlain(100, "AcDbRadialDimension");
        writeCoord(w, 15, ent->circlePoint);
        w.writeDouble(40, ent->length);
        break;
    case 5:
        w.writePlain(100, "AcDb3PointAngularDimension");
        writeCoord(w, 13, ent->def1);
        writeCoord(w, 14, ent->def2);
        writeCoord(w, 15, ent->circlePoint);
        break;
    default:
        w.writePlain(100, "AcDbOrdinateDimension");
        writeCoord(w, 13, ent->def1);
        writeCoord(w, 14, ent->def2);
        break;
    }
    DXF_END_ENTITY(ent);
    return true;
}
