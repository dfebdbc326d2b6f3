// What dxfRW keeps while it writes: the handle counter of the running pass and what the
// numbering pass learnt for the output pass. Private to the library.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "DRW_Entities.h"
#include "DRW_Interface.h"
#include "DRW_Objects.h"
#include "DxfGroupWriters.h"

namespace dxfrw {

// Fixed handles of the records every file has; the counter starts above them.
namespace fixed {
constexpr duint32 BlockRecordTable = 0x1;
constexpr duint32 LayerTable = 0x2;
constexpr duint32 StyleTable = 0x3;
constexpr duint32 LtypeTable = 0x5;
constexpr duint32 ViewTable = 0x6;
constexpr duint32 UcsTable = 0x7;
constexpr duint32 VportTable = 0x8;
constexpr duint32 AppidTable = 0x9;
constexpr duint32 DimstyleTable = 0xA;
constexpr duint32 RootDictionary = 0xC;
constexpr duint32 GroupDictionary = 0xD;
constexpr duint32 LayoutDictionary = 0xE;
constexpr duint32 MlineStyleDictionary = 0xF;
constexpr duint32 Layer0 = 0x10;
constexpr duint32 StandardStyle = 0x11;
constexpr duint32 AcadAppid = 0x12;
constexpr duint32 StandardDimstyle = 0x13;
constexpr duint32 LtypeByBlock = 0x14;
constexpr duint32 LtypeByLayer = 0x15;
constexpr duint32 LtypeContinuous = 0x16;
constexpr duint32 StandardMlineStyle = 0x17;
constexpr duint32 ImageDictionary = 0x18;
constexpr duint32 PaperSpaceRecord = 0x1B;
constexpr duint32 PaperSpaceBlock = 0x1C;
constexpr duint32 PaperSpaceEnd = 0x1D;
constexpr duint32 PaperSpaceLayout = 0x1E;
constexpr duint32 ModelSpaceRecord = 0x1F;
constexpr duint32 ModelSpaceBlock = 0x20;
constexpr duint32 ModelSpaceEnd = 0x21;
constexpr duint32 ModelSpaceLayout = 0x22;
constexpr duint32 ActiveVport = 0x23;
constexpr duint32 ImageVariables = 0x24;
constexpr duint32 CounterStart = 0x30;
}  // namespace fixed

struct BlockHandles {
    duint32 record = 0;
    duint32 block = 0;
    duint32 end = 0;
};

// The style and arrow block a dimension's geometry is drawn with (shared by the dimensions that
// draw with the same).
struct DimDrawing {
    DRW_Dimstyle style;
    std::string arrow;
};

// A geometry block the writer draws for a dimension: its records drawn in the numbering pass and
// kept (entities), or only counted there and drawn again where the output pass writes them
// (dimension set, entities empty).
struct DimBlock {
    std::string name;
    BlockHandles handles;
    std::vector<std::unique_ptr<DRW_Entity>> entities;
    const DRW_Dimension* dimension = nullptr;
    int type = 0;  // the kind and flags the geometry is drawn with
    std::shared_ptr<const DimDrawing> drawing;
    size_t records = 0;

    // The records of the block (their handles follow the block's end marker's).
    size_t recordCount() const { return dimension ? records : entities.size(); }
};

struct ImageDefOut {
    DRW_ImageDef def;
    duint32 imageHandle = 0;
};

// What the groups of an entity after its owner (100 AcDbEntity to 370) are made of.
struct EntityHeadKey {
    DRW_Name layer;
    DRW_Name lineType;
    DRW_Name colorName;
    duint64 ltypeScaleBits = 0;
    int color = 0;
    int color24 = 0;
    int transparency = 0;
    int lWeight = 0;
    bool paper = false;
    bool visible = true;

    bool operator==(const EntityHeadKey&) const = default;
};

// Those groups as a writer wrote them for an entity, to write again for an entity with the same.
struct EntityHeadCache {
    const dxfWriter* writer = nullptr;
    bool valid = false;
    EntityHeadKey key;
    std::string bytes;
};

// The last few such heads (drawings mix a few layers and kinds), the oldest replaced first.
struct EntityHeadCaches {
    static constexpr size_t kCount = 8;
    EntityHeadCache entries[kCount];
    size_t next = 0;
};

// A task run on a thread of its own beside the writer; joined by join, or when destroyed.
class BesideTask {
public:
    BesideTask() = default;
    ~BesideTask() { join(); }
    BesideTask(const BesideTask&) = delete;
    BesideTask& operator=(const BesideTask&) = delete;
    // Runs task on a thread of its own, or here when no thread can start.
    void start(std::function<void()> task) {
        join();
        task_ = std::move(task);
        try {
            thread_ = std::thread([this] { task_(); });
        } catch (const std::system_error&) {
            task_();
        }
    }
    // Waits for the task, and frees it.
    void join() {
        if (thread_.joinable())
            thread_.join();
        task_ = nullptr;
    }

private:
    std::function<void()> task_;
    std::thread thread_;
};

class DxfWriteState {
public:
    enum class Section { None, Tables, Blocks, Entities };

    int pass = 1;
    DRW::Version version = DRW::AC1021;
    duint32 counter = fixed::CounterStart;
    DxfStringEncoder encoder;
    Section section = Section::None;

    // Block records by exact name.
    std::map<std::string, BlockHandles> blockRecords;
    // The record writeBlockRecord made or found last, while the table's calls run (valid only
    // then: the table is not cleared or handed on meanwhile but by stopRecordReplay, which
    // drops it).
    std::map<std::string, BlockHandles>::iterator recordHint;
    bool recordHintValid = false;
    // The numbering pass's calls for block records in turn: each call's name, and the record it
    // made (record 0: none, a name met before). The output pass takes them again while
    // replayingRecords, replayedRecordCalls of them so far.
    std::vector<std::string> recordCalls;
    std::vector<BlockHandles> recordCallsMade;
    size_t replayedRecordCalls = 0;
    bool replayingRecords = false;
    // Every block record of the numbering pass (for references written before the records); the
    // dimensions' geometry blocks are in dimBlocks.
    std::map<std::string, BlockHandles> priorBlockRecords;
    // Blocks handed over without a record (kept from the numbering pass for the table).
    std::vector<std::pair<std::string, BlockHandles>> lateBlocks;
    // Base points of the blocks (from the numbering pass, for attribute placement).
    std::map<std::string, DRW_Coord> blockBase;
    // Dimension geometry blocks (drawn in the numbering pass, written in the output pass).
    std::vector<DimBlock> dimBlocks;
    size_t dimCursor = 0;
    // The dimension geometry blocks a piece of blocks formatted apart reads (the writer's own,
    // unchanged while the pieces run); null: dimBlocks.
    const std::vector<DimBlock>* sharedDimBlocks = nullptr;
    std::vector<ImageDefOut> imageDefs;
    // Dimensions drawn where the output pass writes them: the records of the last one drawn (their
    // room reused), and the drawing of the last dimension without overrides, with the style it
    // was copied from (null: Standard's default), for the next one of that style to share.
    std::vector<std::unique_ptr<DRW_Entity>> drawn;
    std::shared_ptr<const DimDrawing> lastDrawing;
    const DRW_Dimstyle* lastDrawingFrom = nullptr;
    // The block records there were when that drawing's arrow block was looked for (records are
    // only added while a pass runs: as many, the same).
    size_t lastDrawingRecords = 0;

    // Styles of the running pass by upper-case name.
    std::map<std::string, DRW_Dimstyle> dimstyles;
    std::map<std::string, duint32> textStyles;
    // Table sizes of the numbering pass (written as the tables' counts).
    std::map<std::string, int> tableCounts;
    std::map<std::string, int> passCounts;
    // passCounts["BLOCK_RECORD"] while the table's block-record calls run (null otherwise).
    int* recordCount = nullptr;
    bool sawLayer0 = false;
    bool sawActiveVport = false;
    bool sawImages = false;

    // The block being written.
    bool blockOpen = false;
    bool blockSuppressed = false;
    BlockHandles openBlock;
    duint32 owner = fixed::ModelSpaceRecord;
    // Entities written with the handles they already hold (the dimension blocks).
    bool replay = false;
    // Last handle of the numbering pass.
    duint32 passEnd = 0;
    // The counter as each block of writeBlocks started, and after the last one (numbering pass).
    std::vector<duint32> blockStarts;
    duint32 blocksEnd = 0;
    // The dimension geometry blocks drawn before each block of writeBlocks, and after the last
    // one (numbering pass): where a block's dimensions take their names and handles from.
    std::vector<size_t> blockDimStarts;
    size_t blocksDimEnd = 0;
    // The model space's entities in pieces of kEntityPiece (numbering pass, when the output pass
    // may format them apart): the counter and the dimension geometry block each piece starts
    // from, and both after the last entity; empty when the numbering did not take them one by one.
    static constexpr size_t kEntityPiece = 256;
    std::vector<duint32> entityStarts;
    std::vector<size_t> entityDimStarts;
    duint32 entitiesEnd = 0;
    size_t entitiesDimEnd = 0;
    // What each block of writeBlocks hands over, as the numbering pass found it on its threads
    // (empty when it did not look): the output pass reads it instead of looking again.
    std::vector<DRW_Interface::BlockShare> blockShares;
    // Geometry blocks drawn for the same dimensions before (the count of a piece of the numbering
    // pass), taken in turn instead of drawing them again (names and handles given anew); null:
    // every geometry block is drawn.
    std::vector<DimBlock>* drawnBefore = nullptr;
    size_t drawnBeforeCursor = 0;
    // Numbering only to count the handles and geometry blocks of a piece of the numbering pass
    // (counted first, numbered for good after): nothing is stored in the records (their handles,
    // owners and block records, which the numbering for good gives them), and the geometry
    // blocks' names and the blocks' base points, which it makes and finds, are left out.
    bool countOnly = false;
    // The geometry blocks drawn before the blocks this state numbers (a piece of the numbering
    // pass numbered apart): their names and places count from there.
    size_t dimBase = 0;

    // The last entities' groups after their owner (formatting writers only).
    EntityHeadCaches head;

    // The block records and base points of another state, read where this state has none of a
    // name (a piece of blocks numbered or formatted apart reads the writer's, unchanged while the
    // pieces run, instead of a copy of its own); null: this state's only. A record this state
    // makes goes into its own table, so the two never hold the same name.
    const std::map<std::string, BlockHandles>* sharedBlockRecords = nullptr;
    const std::map<std::string, DRW_Coord>* sharedBlockBase = nullptr;

    // insertRecord's kept record.
    std::string keptInsertName;
    duint32 keptInsertRecord = 0;
    bool insertRecordKept = false;
    // The numbers n of the block records named "*D<n>" (those the dimensions' geometry blocks
    // are named past), sorted, as found when the tables held keptDimNumbersAt records: between
    // two of the points forgetKeptLookups marks (where a pass or section begins), records are
    // only added, so as many records hold the same names.
    std::vector<size_t> keptDimNumbers;
    size_t keptDimNumbersAt = 0;
    bool dimNumbersKept = false;

    // The base points found by the numbering pass's pieces of blocks, being merged into blockBase
    // beside the numbering of the model space's entities (which reads none); joined before
    // blockBase is read. Declared last: joined before anything of the state is freed.
    BesideTask baseMerge;

    duint32 next() { return ++counter; }

    // The block records this state finds, its own and the shared ones.
    size_t blockRecordCount() const {
        return blockRecords.size() + (sharedBlockRecords ? sharedBlockRecords->size() : 0);
    }

    // The record of a block by exact name, this state's own or the shared one; null if none.
    const BlockHandles* findBlockRecord(const std::string& name) const {
        if (const auto it = blockRecords.find(name); it != blockRecords.end())
            return &it->second;
        if (sharedBlockRecords)
            if (const auto it = sharedBlockRecords->find(name); it != sharedBlockRecords->end())
                return &it->second;
        return nullptr;
    }
    // The record of the block an insert names (0 if none), as findBlockRecord finds it. The one
    // found last is kept, a copy of its name and record, for the inserts after it that name the
    // same block (a block's inserts mostly name one block again and again); forgetInsertRecord
    // drops it wherever the tables of records may be made again, handed on or lent (a block or
    // section beginning or ending): in between, records are only added, never changed.
    duint32 insertRecord(const std::string& name) {
        if (insertRecordKept && name == keptInsertName)
            return keptInsertRecord;
        const BlockHandles* found = findBlockRecord(name);
        if (!found)
            return 0;
        keptInsertName = name;
        keptInsertRecord = found->record;
        insertRecordKept = true;
        return keptInsertRecord;
    }
    void forgetInsertRecord() { insertRecordKept = false; }
    // Drops insertRecord's record and the numbers of the "*D<n>" records kept.
    void forgetKeptLookups() {
        insertRecordKept = false;
        dimNumbersKept = false;
    }
    // The base point of a block by exact name, likewise.
    const DRW_Coord* findBlockBase(const std::string& name) const {
        if (const auto it = blockBase.find(name); it != blockBase.end())
            return &it->second;
        if (sharedBlockBase)
            if (const auto it = sharedBlockBase->find(name); it != sharedBlockBase->end())
                return &it->second;
        return nullptr;
    }
    // Calls visit(name, handles) for every block record from the first name not below `from`
    // on, this state's own and the shared ones in one ascending run of names, while visit
    // returns true.
    template <class Visit>
    void visitBlockRecords(const std::string& from, const Visit& visit) const {
        auto own = blockRecords.lower_bound(from);
        const auto ownEnd = blockRecords.end();
        std::map<std::string, BlockHandles>::const_iterator shared, sharedEnd;
        if (sharedBlockRecords) {
            shared = sharedBlockRecords->lower_bound(from);
            sharedEnd = sharedBlockRecords->end();
        } else {
            shared = sharedEnd = ownEnd;
        }
        while (own != ownEnd || shared != sharedEnd) {
            const bool takeOwn = shared == sharedEnd || (own != ownEnd && own->first < shared->first);
            const auto& entry = takeOwn ? *own++ : *shared++;
            if (!visit(entry.first, entry.second))
                return;
        }
    }
};

// Upper-case ASCII copy (table names compare without case).
std::string upperName(const std::string& s);

// Draws the geometry block of a dimension: lines, arrows and the measurement text, in the
// dimension's own coordinates. arrowBlock: block for both arrows, empty for filled arrows.
std::vector<std::unique_ptr<DRW_Entity>> drawDimensionGeometry(const DRW_Dimension& dim, const DRW_Dimstyle& style,
                                                               const std::string& arrowBlock);
// The same records drawn into `out` (given room for the most a dimension draws; the records it
// held reused where they are of the kind drawn at their place, made as new, those past the last
// drawn removed), with `type` taken for the dimension's kind and flags in place of dim.type:
// nothing of the dimension is copied, and the records' shared names are made once.
void drawDimensionGeometryInto(const DRW_Dimension& dim, int type, const DRW_Dimstyle& style,
                               const std::string& arrowBlock, std::vector<std::unique_ptr<DRW_Entity>>& out);
// How many records drawDimensionGeometryInto draws, counted without making them (nor the text's
// measurement). The first form formats the text as drawing it does; the same count.
size_t countDimensionGeometry(const DRW_Dimension& dim, int type, const DRW_Dimstyle& style,
                              const std::string& arrowBlock);
size_t countDimensionGeometryFirstForm(const DRW_Dimension& dim, int type, const DRW_Dimstyle& style,
                                       const std::string& arrowBlock);
// The most records a dimension's geometry holds (a linear one with its arrows outside: two
// extension lines, the dimension line, two arrows, their two stubs and the text).
constexpr size_t kMostDimensionRecords = 8;

// Applies the style overrides of a dimension's extended data ("ACAD", "DSTYLE" list).
void applyDimstyleOverrides(const std::vector<DRW_Variant>& extData, DRW_Dimstyle& style);

}  // namespace dxfrw
