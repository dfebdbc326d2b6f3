// Reads a DXF file into a DRW_Interface, and writes one from it.
//
// Writing numbers every record in one pass (numberHandles) that the write itself runs first:
// the records receive their handles, so a caller can predict the handles of the file, fill in
// references between records, then write. Files are written to a temporary file beside the
// target and renamed over it only when every write succeeded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DRW_Base.h"

class DRW_Interface;
class DRW_Header;
class DRW_Entity;
class DRW_Point;
class DRW_Line;
class DRW_Ray;
class DRW_Xline;
class DRW_Circle;
class DRW_Arc;
class DRW_Ellipse;
class DRW_Trace;
class DRW_Solid;
class DRW_3Dface;
class DRW_LWPolyline;
class DRW_Polyline;
class DRW_Spline;
class DRW_Block;
class DRW_Insert;
class DRW_Attrib;
class DRW_MText;
class DRW_Text;
class DRW_Hatch;
class DRW_HatchLoop;
class DRW_Viewport;
class DRW_Image;
class DRW_ImageDef;
class DRW_Leader;
class DRW_Dimension;
class DRW_LType;
class DRW_Layer;
class DRW_Dimstyle;
class DRW_Textstyle;
class DRW_Vport;
class DRW_AppId;
class dxfWriter;

namespace dxfrw {
class DxfGroupReader;
class DxfReadContext;
class DxfWriteState;
class DxfOutput;
class ReplayedRecords;
struct DimBlock;
}

class dxfRW {
public:
    // name: UTF-8 path of the file to read or write.
    explicit dxfRW(const char* name);
    ~dxfRW();
    dxfRW(const dxfRW&) = delete;
    dxfRW& operator=(const dxfRW&) = delete;

    void setDebug(DRW::DebugLevel lvl) { debug_ = lvl; }
    const std::string& fileName() const { return fileName_; }
    // Why the last read or write failed, in words; empty after success.
    const std::string& lastError() const { return error_; }
    // How many NaN or infinite numbers the last write met; each went out as 0, so the file stays
    // readable, and the caller can tell its drawing held broken geometry.
    int nonFiniteValues() const { return nonFinite_; }

    // ------------------------------------------------------------------ reading
    // Reads the file (text or binary DXF) into the receiver. ext: deliver extrusions as stored.
    // False on a broken file; lastError says where.
    bool read(DRW_Interface* interface_, bool ext);
    // Entity and object readers of the multi-line records (called while reading).
    bool processMLine();
    bool processMLineStyle();

    // Consulted by the reader for an entity name it does not know: true when the hook consumed
    // the entity, false to skip it.
    std::function<bool(dxfrw::DxfGroupReader&, const std::string&)> unknownEntityReader;

    // ------------------------------------------------------------------ writing
    void setBinary(bool b) { binFile_ = b; }
    // Threads that format the blocks of a text file apart (each run of plain blocks into memory,
    // written out in order: the same bytes). 1, the default, writes every block on the calling
    // thread.
    void setBlockWorkers(int n) { blockWorkers_ = n < 1 ? 1 : n; }
    // With more than one block worker: true lets each worker copy its formatted blocks into a
    // shared mapping of the file at their place; false (the default, the faster: the workers
    // filling one mapping wait on each other for the file's pages) appends them in order through
    // the file's stream. The same bytes either way.
    void setBlockMapping(bool on) { blockMapping_ = on; }
    // true (the default): the numbering pass gives the entities of one record (lines, arcs,
    // texts, ...) their handle directly; false runs them through their writers with nothing
    // written, the same handles.
    void setNumberSimpleEntitiesDirectly(bool on) { numberDirectly_ = on; }
    // With more than one block worker: true (the default) lets the workers format blocks that
    // hold dimensions too (their geometry blocks' names and handles known from the numbering
    // pass); false writes such blocks on the calling thread in their turn. The same bytes.
    void setDimensionBlocksApart(bool on) { dimensionsApart_ = on; }
    // true (the default): the file's bytes are written by a thread of their own while the next
    // are formatted; false writes them on the calling thread. The same bytes.
    void setWriteBehind(bool on) { writeBehind_ = on; }
    // With the blocks formatted on workers and written behind: true (the default) hands each
    // formatted piece to the writing thread as it is; false copies it into the output's buffers
    // first. The same bytes.
    void setBlockPiecesHandedWhole(bool on) { piecesHandedWhole_ = on; }
    // true (the default): the groups of an entity after its owner (layer, line type, colour,
    // visibility, weight, space) are formatted once and written again as those bytes for the
    // entities after it that have the same; false formats them for every entity. The same bytes.
    void setEntityHeadReuse(bool on) { headReuse_ = on; }
    // true (the default): an MTEXT whose text has no line break, NUL byte or invalid UTF-8 and
    // fits one group writes its text as it is; false makes the body of every MTEXT (line breaks
    // as paragraph codes, then sanitized) and writes that. The same bytes.
    void setMTextPlainBodyDirect(bool on) { mtextBodyDirect_ = on; }
    // true (the default): an entity's or block's kind, handle and owner go to the group writer in
    // one call; false in one call each. The same bytes.
    void setEntityOpeningInOneCall(bool on) { openingInOneCall_ = on; }
    // With more than one block worker: true (the default) lets the pieces of blocks numbered or
    // formatted apart read the writer's table of block records and base points; false gives
    // every worker a copy of its own. The same bytes.
    void setBlockTablesShared(bool on) { tablesShared_ = on; }
    // true (the default): a dimension style's arrow block is looked for among the dimensions'
    // geometry blocks in their own list; false enters every geometry block in the table of the
    // numbering pass's records before the output pass. The same bytes.
    void setDimensionBlocksListed(bool on) { dimBlocksListed_ = on; }
    // true (the default): the output pass makes the table of block records again from the
    // numbering pass's calls where they come again in turn, without looking each name up;
    // false looks every name up. The same bytes.
    void setBlockRecordsReplayed(bool on) { recordsReplayed_ = on; }
    // true (the default): a block record new to the table is offered the place after the record
    // made or found before it as its place first (the table's end for the first; the drawing's
    // names mostly ascend from one to the next); false looks its place up from the root. The
    // same table and bytes.
    void setBlockRecordsAtEndFirst(bool on) { recordsAtEndFirst_ = on; }
    // true (the default): once the output pass is done, the write's state (tables, records and
    // the dimensions' geometry blocks) is freed on a thread of its own while the file is synced
    // and renamed; false frees it on the calling thread after the rename. The same bytes.
    void setStateFreedBeside(bool on) { stateFreedBeside_ = on; }
    // With more than one block worker: true (the default) lets the workers format the model
    // space's entities too, in pieces written out in order (the numbering pass notes where each
    // piece starts); false writes them on the calling thread. The same bytes.
    void setEntitiesApart(bool on) { entitiesApart_ = on; }
    // With more than one block worker: true (the default) hands the base points the pieces of
    // the numbering pass found to the writer's table one by one, each offered the place after the
    // one before as its place first (the drawing's names mostly ascend from block to block);
    // false merges each piece's table in. The same table and bytes.
    void setBlockBasesAtEndFirst(bool on) { basesAtEndFirst_ = on; }
    // With more than one block worker: true (the default) lets each piece of the numbering pass
    // keep the dimensions' geometry blocks its count drew and take them again when it is numbered
    // for good (their names and handles given anew); false draws them again. The same bytes. With
    // dimensions drawn in the output pass the count keeps nothing, and this has no effect.
    void setDimensionGeometryKept(bool on) { geometryKept_ = on; }
    // With more than one block worker: true (the default) formats the table's records of the
    // dimensions' geometry blocks on the workers in runs written out in order; false formats them
    // on the calling thread. The same bytes.
    void setDimensionRecordsApart(bool on) { dimRecordsApart_ = on; }
    // true (the default): the numbering pass draws a dimension's geometry from the dimension and
    // a copy of its style made once, into room made once, the records' shared names made once;
    // false draws it from a copy of the dimension and a style assigned over the default one. The
    // same records and bytes.
    void setDimensionsDrawnInPlace(bool on) { dimensionsInPlace_ = on; }
    // With dimensions drawn in place: true (the default) only counts a dimension's geometry in
    // the numbering pass and draws it again where the output pass writes it (the dimensions that
    // draw with the same style and arrow block share one copy of them), keeping no records
    // between the passes; false keeps the records the numbering pass drew. The same bytes.
    void setDimensionsDrawnInOutput(bool on) { dimensionsInOutput_ = on; }
    // With more than one block worker: true (the default) formats the block records the output
    // pass replays from the numbering pass's calls on the workers, in runs written out in order
    // once every call came again, while the calling thread checks the calls; false formats each
    // record as its call comes. The same bytes.
    void setReplayedRecordsApart(bool on) { replayedRecordsApart_ = on; }
    // With more than one block worker and the model space's entities formatted apart: true (the
    // default) numbers them on the workers too, each piece counted first, then numbered from where
    // the pieces before it end; false numbers them on the calling thread. The same handles and
    // bytes.
    void setEntitiesNumberedApart(bool on) { entitiesNumberedApart_ = on; }
    // With more than one block worker: true (the default) counts each piece of blocks or entities
    // numbered apart without giving the dimensions' geometry blocks their names or the inserts
    // their block's record (the numbering for good gives them); false gives them in the count
    // too. The same handles and bytes.
    void setCountsOnly(bool on) { countsOnly_ = on; }
    // With more than one block worker: true (the default) merges the base points the pieces of
    // the numbering pass found on a thread of its own beside the numbering of the model space's
    // entities; false merges them on the calling thread first. The same table and bytes.
    void setBlockBasesMergedBeside(bool on) { basesBeside_ = on; }
    // With more than one block worker: true (the default) has each piece of blocks numbered
    // apart look at what its blocks hand over just before its count; false looks at every block
    // first, on the workers. The same bytes.
    void setBlockSharesInCount(bool on) { sharesInCount_ = on; }
    // true (the default): an insert takes the block record the insert before it in the same
    // block (or the model space) found when it names the same block; false looks every insert's
    // block up in the table of records. The same records and bytes.
    void setInsertRecordsKept(bool on) { insertRecordsKept_ = on; }
    // true (the default): the numbers of the drawing's own "*D<n>" blocks, which the dimensions'
    // geometry blocks are named past, are found once and kept while no block record is added;
    // false finds them again for every dimension. The same names and bytes.
    void setDimensionNumbersKept(bool on) { dimNumbersKept_ = on; }

    // Writes the drawing. Versions before AC1015 are written as AC1015 (the oldest this writer
    // knows); texts are UTF-8 from AC1021 on and in the code page of $DWGCODEPAGE before.
    // False, leaving any existing file unchanged, when the file cannot be written or the
    // receiver hands over different records in the two passes.
    bool write(DRW_Interface* interface_, DRW::Version ver, bool bin);

    // The numbering pass alone: every record the receiver hands over gets the handle the write
    // will give it (stored in the record). Fills the block-record handle of every block by name
    // when blockRecords is given; returns the next free handle ($HANDSEED).
    duint32 numberHandles(DRW_Interface* interface_, DRW::Version ver,
                          std::map<std::string, duint32>* blockRecords = nullptr);

    // Called once by write, after the numbering pass and before the output pass writes anything
    // (not by numberHandles, nor when the numbering fails): the caller may still set values
    // that are written but not numbered, such as a viewport's centre and height.
    std::function<void()> beforeOutput;

    // Hook for entity kinds the receiver's dispatch has no writer for (its own records).
    std::function<bool(dxfWriter&, DRW_Entity*)> extraEntityWriter;
    // The group writer of the running write (a counting one during the numbering pass); null
    // outside write and numberHandles.
    dxfWriter* groupWriter() const { return writer_; }
    // Takes the next handle of the running pass.
    duint32 nextHandle();
    // The groups that start every entity: 0 name, 5 handle (taken with nextHandle and stored in
    // the record), 330 owner, 100 AcDbEntity, 67, 8, 6, 48, 62, 420, 370, 440.
    void writeEntityCommon(std::string_view name, DRW_Entity* ent);

    // Table entries, in the receiver's write operations.
    bool writeLineType(DRW_LType* ent);
    bool writeLayer(DRW_Layer* ent);
    bool writeDimstyle(DRW_Dimstyle* ent);
    bool writeTextstyle(DRW_Textstyle* ent);
    bool writeVport(DRW_Vport* ent);
    bool writeAppId(DRW_AppId* ent);
    bool writeBlockRecord(std::string name);

    // A block definition starts; the entities and attribute definitions handed over next are
    // its own, until the next block or the end of writeBlocks.
    bool writeBlock(DRW_Block* ent);
    // An attribute definition of the open block.
    bool writeAttdef(DRW_Attrib* ent);

    // Entities.
    bool writePoint(DRW_Point* ent);
    bool writeLine(DRW_Line* ent);
    bool writeRay(DRW_Ray* ent);
    bool writeXline(DRW_Xline* ent);
    bool writeCircle(DRW_Circle* ent);
    bool writeArc(DRW_Arc* ent);
    bool writeEllipse(DRW_Ellipse* ent);
    bool writeTrace(DRW_Trace* ent);
    bool writeSolid(DRW_Solid* ent);
    bool write3dface(DRW_3Dface* ent);
    bool writeLWPolyline(DRW_LWPolyline* ent);
    bool writePolyline(DRW_Polyline* ent);
    bool writeSpline(DRW_Spline* ent);
    // Writes the attributes and their SEQEND after an insert that has attributes.
    bool writeInsert(DRW_Insert* ent);
    bool writeMText(DRW_MText* ent);
    bool writeText(DRW_Text* ent);
    bool writeHatch(DRW_Hatch* ent);
    bool writeViewport(DRW_Viewport* ent);
    // Writes the image and, once per file path, its definition object; returns the definition.
    DRW_ImageDef* writeImage(DRW_Image* ent, std::string name);
    bool writeLeader(DRW_Leader* ent);
    // Writes the dimension and, unless it names an existing block, its geometry block drawn from
    // its dimension style.
    bool writeDimension(DRW_Dimension* ent);

    void setEllipseParts(int parts) { elParts_ = parts; }

private:
    bool runPass(DRW_Interface* iface, int pass);
    // The output pass's blocks on blockWorkers_ threads: -1 when it does not apply (nothing
    // written; the caller writes them in turn), 0 when it failed (error_ says why), 1 done.
    int writeBlocksApart(DRW_Interface* iface);
    // The numbering pass's blocks on blockWorkers_ threads (each piece counted first, then
    // numbered from where the pieces before it end): -1 when it does not apply (nothing
    // numbered; the caller numbers them in turn), 0 when it failed (error_ says why), 1 done.
    int numberBlocksApart(DRW_Interface* iface);
    // The model space's entities: in the numbering pass, one by one, noting where each piece
    // starts when the output pass may format them apart; in the output pass, the pieces formatted
    // on blockWorkers_ threads and written in order (a piece holding kinds the writer shares is
    // written in its turn). False when it failed (error_ says why).
    bool writeModelEntities(DRW_Interface* iface);
    // The numbering pass's model-space entities (count of them) on blockWorkers_ threads in the
    // pieces the output pass formats: -1 when it does not apply (nothing numbered; the caller
    // numbers them in turn), 0 when it failed (error_ says why), 1 done (the pieces' starts noted).
    int numberEntitiesApart(DRW_Interface* iface, size_t count);
    // The output pass's table records of the dimensions' geometry blocks formatted on
    // blockWorkers_ threads and written in order; false when it does not apply or a run failed
    // (nothing written: the caller writes them in turn).
    bool writeDimensionRecordsApart();
    // Makes `part` the writer of one piece of blocks formatted or numbered apart: this writer's
    // options, and a state of its own in the blocks section of `pass` with the version and
    // encoder of `from` (the tables it reads are lent to it).
    void setUpPart(dxfRW& part, int pass, const dxfrw::DxfWriteState& from) const;
    bool writeTraceLike(const char* name, DRW_Trace* ent);
    // Ends the output pass's replay of the numbering pass's block-record calls: the records of
    // the calls replayed so far made as looked up, the calls after them looked up.
    void stopRecordReplay();
    // Starts formatting the records the output pass replays on blockWorkers_ threads (none when
    // it does not apply; each call then writes its own).
    void startReplayedRecordsApart();
    // Joins those threads and writes the records of the first `calls` calls replayed: the runs
    // formatted apart, the rest (or all, when a run failed) formatted here. Nothing when none
    // were started.
    void finishReplayedRecordsApart(size_t calls);
    void closeBlock();
    // The record of the block an insert names (0: none), kept from the insert before or looked up.
    duint32 insertRecordOf(const std::string& name);
    // The name of the index-th (from 1) geometry block drawn for the dimensions.
    std::string dimensionBlockName(size_t index);
    // Writes a dimension's geometry block with the handles the numbering pass gave it; false
    // (error_ set) when the records drawn now are not as many as the numbering pass counted.
    bool writeDimensionBlock(const dxfrw::DimBlock& d);
    duint32 entityHandle(DRW_Entity* ent);
    // The groups of writeEntityCommon after the owner, group by group.
    void writeEntityHead(DRW_Entity* ent, bool paper);
    // In the numbering pass: what writeEntityCommon records of an entity (its handle and owner),
    // for an entity whose writer takes no other handle; true when the writer has nothing more to do.
    bool numberedDirectly(DRW_Entity* ent);
    void writeDimstyleEntry(DRW_Dimstyle* ent, duint32 handle);
    void writeGeneratedEntity(DRW_Entity* ent);
    void writeHatchLoop(DRW_HatchLoop* loop);
    bool writeAttrib(DRW_Attrib* ent, DRW_Insert* owner);
    bool writeTextBody(DRW_Text* ent, bool attrib);

    std::string fileName_;
    std::string error_;
    DRW::DebugLevel debug_ = DRW::DebugNone;
    bool binFile_ = false;
    int elParts_ = 128;
    int nonFinite_ = 0;
    int blockWorkers_ = 1;
    bool blockMapping_ = false;
    bool numberDirectly_ = true;
    bool dimensionsApart_ = true;
    bool writeBehind_ = true;
    bool piecesHandedWhole_ = true;
    bool headReuse_ = true;
    bool mtextBodyDirect_ = true;
    bool openingInOneCall_ = true;
    bool tablesShared_ = true;
    bool dimBlocksListed_ = true;
    bool recordsReplayed_ = true;
    bool recordsAtEndFirst_ = true;
    bool stateFreedBeside_ = true;
    bool entitiesApart_ = true;
    bool basesAtEndFirst_ = true;
    bool geometryKept_ = true;
    bool dimRecordsApart_ = true;
    bool dimensionsInPlace_ = true;
    bool dimensionsInOutput_ = true;
    bool replayedRecordsApart_ = true;
    bool entitiesNumberedApart_ = true;
    bool countsOnly_ = true;
    bool basesBeside_ = true;
    bool sharesInCount_ = true;
    bool insertRecordsKept_ = true;
    bool dimNumbersKept_ = true;
    // The output pass's file, and whether blocks were copied into it apart (space reserved past
    // them is cut off once the file is complete).
    std::FILE* outFile_ = nullptr;
    bool spreadWritten_ = false;
    // The pieces' non-finite values of the running output pass (their writers are their own).
    int pieceNonFinite_ = 0;
    // The file's bytes during the output pass (pieces formatted apart are appended to it).
    dxfrw::DxfOutput* output_ = nullptr;

    dxfWriter* writer_ = nullptr;
    std::unique_ptr<dxfrw::DxfWriteState> ws_;
    // The replayed block records being formatted apart (null when each call writes its own);
    // after ws_, whose calls its threads read: destroyed, and so joined, first.
    std::unique_ptr<dxfrw::ReplayedRecords> replayedRecords_;
    // Set by the reader while it runs.
    dxfrw::DxfReadContext* readContext_ = nullptr;

    friend class dxfrw::DxfWriteState;
};
