/*
 * Moves a drawing between the DXF library's reader or writer and a dx_data document, acting as the
 * callback object in both directions. For reading, fileImport points data and currentBlock at the
 * document; the add callbacks then copy records into its tables or into the current block, which
 * addBlock and endBlock switch. For writing, the writer pulls header, tables, blocks and entities
 * back out, and writeEntityTo picks the writer call by entity kind. Blocks and model space
 * entities can also be fetched by number into a writer the caller passes in. Block numbers refer
 * to an index that blockCount builds, so it has to run before blockShare or writeBlockAt.
 */
#include "dxf/dx_iface.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "dxf/ChineseTextStyle.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"
#include "dxfrw/dwgR.h"
#include "dxfrw/dxfRW.h"

namespace zel {

// Stores a clone, so the document does not depend on how long the reader keeps its record. The
// block owns the clone and destroys it with itself; without a current block the record is dropped.
void dx_iface::keep(const DRW_Entity& record)
{
    if (currentBlock)
        currentBlock->entities.push_back(record.clone());
}

void dx_iface::addHeader(const DRW_Header* header)
{
    if (data && header)
        data->header = *header;
}

void dx_iface::addLType(const DRW_LType& record) { data->lineTypes.push_back(record); }
void dx_iface::addLayer(const DRW_Layer& record) { data->layers.push_back(record); }
void dx_iface::addDimStyle(const DRW_Dimstyle& record) { data->dimStyles.push_back(record); }
void dx_iface::addVport(const DRW_Vport& record) { data->viewports.push_back(record); }
void dx_iface::addTextStyle(const DRW_Textstyle& record) { data->textStyles.push_back(record); }
void dx_iface::addAppId(const DRW_AppId& record) { data->appIds.push_back(record); }

// Searches the listed blocks in order, then the current block. The first insert with the handle
// wins; the pointer stays the document's and is null when nothing matches.
DRW_Insert* dx_iface::findInsertByHandle(duint32 handle)
{
    auto scan = [handle](const dx_ifaceBlock* block) -> DRW_Insert* {
        for (DRW_Entity* e : block->entities)
            if (e->eType == DRW::INSERT && e->handle == handle)
                return static_cast<DRW_Insert*>(e);
        return nullptr;
    };
    // Model space is not in data->blocks, so while it is current it needs a scan of its own. The
    // flag keeps a current block that is listed from being scanned a second time.
    bool currentListed = false;
    for (const dx_ifaceBlock* block : data->blocks) {
        currentListed = currentListed || block == currentBlock;
        if (DRW_Insert* found = scan(block))
            return found;
    }
    if (currentListed || !currentBlock)
        return nullptr;
    return scan(currentBlock);
}

void dx_iface::addBlock(const DRW_Block& record)
{
    auto* block = new dx_ifaceBlock(record);
    // From here the document owns the block and deletes it in its destructor; currentBlock only
    // refers to it. Entities that arrive before endBlock go into this block.
    data->blocks.push_back(block);
    currentBlock = block;
}

// Entities outside a block definition belong to model space, so that is the target between and
// after definitions.
void dx_iface::endBlock() { currentBlock = data->modelSpace; }

void dx_iface::addPoint(const DRW_Point& record) { keep(record); }
void dx_iface::addLine(const DRW_Line& record) { keep(record); }
void dx_iface::addMLineStyle(const DRW_MLineStyle& record)
{
    // The clone comes back as a base pointer, hence the cast. The document deletes the styles
    // itself, as they belong to no block.
    data->mlineStyles.push_back(static_cast<DRW_MLineStyle*>(record.clone()));
}
void dx_iface::addMLine(const DRW_MLine& record) { keep(record); }
void dx_iface::addRay(const DRW_Ray& record) { keep(record); }
void dx_iface::addXline(const DRW_Xline& record) { keep(record); }
void dx_iface::addArc(const DRW_Arc& record) { keep(record); }
void dx_iface::addCircle(const DRW_Circle& record) { keep(record); }
void dx_iface::addEllipse(const DRW_Ellipse& record) { keep(record); }
void dx_iface::addLWPolyline(const DRW_LWPolyline& record) { keep(record); }
void dx_iface::addPolyline(const DRW_Polyline& record) { keep(record); }
void dx_iface::addSpline(const DRW_Spline* record)
{
    if (record)
        keep(*record);
}
void dx_iface::addInsert(const DRW_Insert& record) { keep(record); }
void dx_iface::addTrace(const DRW_Trace& record) { keep(record); }
void dx_iface::add3dFace(const DRW_3Dface& record) { keep(record); }
void dx_iface::addSolid(const DRW_Solid& record) { keep(record); }
void dx_iface::addMText(const DRW_MText& record) { keep(record); }
void dx_iface::addText(const DRW_Text& record) { keep(record); }
void dx_iface::addAttrib(const DRW_Attrib& record) { keep(record); }
void dx_iface::addDimAlign(const DRW_DimAligned* record) { if (record) keep(*record); }
void dx_iface::addDimLinear(const DRW_DimLinear* record) { if (record) keep(*record); }
void dx_iface::addDimRadial(const DRW_DimRadial* record) { if (record) keep(*record); }
void dx_iface::addDimDiametric(const DRW_DimDiametric* record) { if (record) keep(*record); }
void dx_iface::addDimAngular(const DRW_DimAngular* record) { if (record) keep(*record); }
void dx_iface::addDimAngular3P(const DRW_DimAngular3p* record) { if (record) keep(*record); }
void dx_iface::addDimOrdinate(const DRW_DimOrdinate* record) { if (record) keep(*record); }
void dx_iface::addLeader(const DRW_Leader* record) { if (record) keep(*record); }
void dx_iface::addViewport(const DRW_Viewport& record) { keep(record); }

void dx_iface::addHatch(const DRW_Hatch* record)
{
    if (!record || !currentBlock)
        return;
    // The loops and their edges are the hatch's own: copy them, so the document shares nothing
    // with the reader.
    auto* hatch = static_cast<DRW_Hatch*>(record->clone());
    for (auto& loop : hatch->looplist) {
        if (!loop)
            continue;
        // Copying the loop copies only its pointers to the edges, which still lead to the reader's
        // objects; the loop below replaces each one by a clone.
        auto copy = std::make_shared<DRW_HatchLoop>(*loop);
        for (auto& edge : copy->objlist)
            if (edge)
                edge.reset(edge->clone());
        // loop is a reference into the clone's own list, so this swaps the shared loop for the
        // private copy.
        loop = std::move(copy);
    }
    currentBlock->entities.push_back(hatch);
}

void dx_iface::addImage(const DRW_Image* record)
{
    if (!record || !currentBlock)
        return;
    auto* image = new dx_ifaceImg(*record);
    // One object goes into two lists. The block owns it; data->images is only a lookup list for
    // linkImage, and the document's destructor clears it without deleting.
    currentBlock->entities.push_back(image);
    data->images.push_back(image);
}

void dx_iface::linkImage(const DRW_ImageDef* record)
{
    if (!record)
        return;
    // Several images may refer to one definition, so the search goes on after a match. Only images
    // already added receive the path, so a definition has to arrive after the images that use it.
    for (dx_ifaceImg* image : data->images)
        if (image->ref == record->handle)
            image->path = record->name;
}

// ------------------------------------------------------------------------------------ writing

void dx_iface::writeHeader(DRW_Header& header) { header = data->header; }

void dx_iface::writeBlocks()
{
    for (dx_ifaceBlock* block : data->blocks)
        writeBlockTo(*writer, block);
}

size_t dx_iface::blockCount() const
{
    // The writer asks for the count before it hands out blocks by number.
    blockIndex_.clear();
    // An explicit list takes precedence over the document's blocks and fixes the numbering. With
    // neither, the index stays empty and the count is 0.
    if (listedBlocks)
        blockIndex_ = *listedBlocks;
    else if (data)
        blockIndex_.assign(data->blocks.begin(), data->blocks.end());
    // -1 marks a share not yet worked out. Sizing the vector here means blockShare never has to
    // grow it, which is what lets threads fill separate entries.
    blockShares_.assign(blockIndex_.size(), -1);
    return blockIndex_.size();
}

DRW_Interface::BlockShare dx_iface::blockShare(size_t n) const
{
    // Each block is looked at once for each count (the writer, on its own thread, asks again at
    // the edges of its pieces). Threads asking for different blocks at once write different
    // entries.
    if (n < blockShares_.size() && blockShares_[n] >= 0)
        return BlockShare(blockShares_[n]);
    // The lookup indexes blockIndex_ unchecked, so n must be below the last blockCount.
    const BlockShare share = findBlockShare(n);
    if (n < blockShares_.size())
        blockShares_[n] = static_cast<signed char>(share);
    return share;
}

namespace {

// What one entity hands over: images take the definitions the writer shares between blocks, and
// the extra kinds go to a hook of the writer; dimensions take geometry blocks numbered in the
// first pass. Nothing (a null entry) is plain.
DRW_Interface::BlockShare shareOf(const DRW_Entity* e)
{
    using Share = DRW_Interface::BlockShare;
    if (!e)
        return Share::Plain;
    // Tested ahead of the switch because dimension kinds have no case there and would otherwise
    // end up as InTurn.
    if (DRW::isDimensionKind(e->eType))
        return Share::Dimensions;
    switch (e->eType) {
    case DRW::ARC:
    case DRW::CIRCLE:
    case DRW::ELLIPSE:
    case DRW::HATCH:
    case DRW::INSERT:
    case DRW::LINE:
    case DRW::LWPOLYLINE:
    case DRW::MTEXT:
    case DRW::POINT:
    case DRW::POLYLINE:
    case DRW::SOLID:
    case DRW::SPLINE:
    case DRW::TEXT: return Share::Plain;
    // Any kind not listed above lands here, leaders and images included, so a newly supported kind
    // is InTurn until it is added to the list.
    default: return Share::InTurn;
    }
}

}  // namespace

// The most demanding entity decides for the whole block: InTurn outranks Dimensions, which
// outranks Plain. A line, a dimension and another line give Dimensions; an image anywhere ends the
// search with InTurn. An empty block is Plain.
DRW_Interface::BlockShare dx_iface::findBlockShare(size_t n) const
{
    BlockShare share = BlockShare::Plain;
    for (const DRW_Entity* e : blockIndex_[n]->entities) {
        const BlockShare one = shareOf(e);
        if (one == BlockShare::InTurn)
            return one;
        if (one == BlockShare::Dimensions)
            share = one;
    }
    return share;
}

void dx_iface::writeBlockAt(dxfRW& to, size_t n) { writeBlockTo(to, blockIndex_[n]); }

void dx_iface::writeBlockTo(dxfRW& to, dx_ifaceBlock* block)
{
    to.writeBlock(block);
    // The records lie apart in memory: the ones a few places on are asked for while this one is
    // written.
    const std::vector<DRW_Entity*>& entities = block->entities;
    constexpr size_t kAhead = 4;
    for (size_t i = 0; i < entities.size(); ++i) {
        // With 10 entities, turns 0 to 5 ask for entities 4 to 9 and the last four turns ask for
        // nothing. A null entry does no harm, as a prefetch of an invalid address does not fault.
        if (i + kAhead < entities.size()) {
            __builtin_prefetch(entities[i + kAhead]);
            // Asks for the bytes from 64 on as well, since a record can extend past its first
            // cache line.
            __builtin_prefetch(reinterpret_cast<const char*>(entities[i + kAhead]) + 64);
        }
        writeEntityTo(to, entities[i]);
    }
    for (auto& attdef : block->attdefs)
        if (attdef)
            to.writeAttdef(attdef.get());
}

void dx_iface::writeBlockRecords()
{
    if (!listedBlocks) {
        for (dx_ifaceBlock* block : data->blocks)
            writer->writeBlockRecord(block->name);
        return;
    }
    // The blocks lie apart in memory, their long names apart again: each block is asked for
    // several turns ahead, its name's bytes a few turns after that, once the block is at hand.
    constexpr size_t kBlockAhead = 8, kNameAhead = 4;
    const std::vector<dx_ifaceBlock*>& blocks = *listedBlocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Only computes the address of the name, so the block itself is not read yet.
        if (i + kBlockAhead < blocks.size())
            __builtin_prefetch(&blocks[i + kBlockAhead]->name);
        // data() does read the block, which was asked for four turns earlier. Block 8, for
        // example, is requested at turn 0, its name's bytes at turn 4, and it is written at turn
        // 8.
        if (i + kNameAhead < blocks.size())
            __builtin_prefetch(blocks[i + kNameAhead]->name.data());
        writer->writeBlockRecord(blocks[i]->name);
    }
}

void dx_iface::writeEntities()
{
    for (DRW_Entity* e : data->modelSpace->entities)
        writeEntity(e);
}

// Gives the upper bound for the numbers entityShare and writeEntityAt take; neither checks its
// index.
size_t dx_iface::entityCount() const { return data && data->modelSpace ? data->modelSpace->entities.size() : 0; }

DRW_Interface::BlockShare dx_iface::entityShare(size_t n) const { return shareOf(data->modelSpace->entities[n]); }

void dx_iface::writeEntityAt(dxfRW& to, size_t n) { writeEntityTo(to, data->modelSpace->entities[n]); }

void dx_iface::writeLTypes()
{
    for (DRW_LType& t : data->lineTypes)
        writer->writeLineType(&t);
}

void dx_iface::writeLayers()
{
    for (DRW_Layer& l : data->layers)
        writer->writeLayer(&l);
}

void dx_iface::writeTextstyles()
{
    for (DRW_Textstyle& s : data->textStyles)
        writer->writeTextstyle(&s);
}

void dx_iface::writeVports()
{
    for (DRW_Vport& v : data->viewports)
        writer->writeVport(&v);
}

void dx_iface::writeDimstyles()
{
    for (DRW_Dimstyle& d : data->dimStyles)
        writer->writeDimstyle(&d);
}

void dx_iface::writeAppId()
{
    for (DRW_AppId& a : data->appIds)
        writer->writeAppId(&a);
}

bool dx_iface::needsChineseStyle(const DRW_Text& text)
{
    // Only a document that declares the style (every new drawing does) gets its texts moved to it.
    if (text.style == kChineseTextStyle || !data || !hasChineseCharacters(text.text))
        return false;
    // Without this check a text could name a style that the written file does not define.
    for (const DRW_Textstyle& s : data->textStyles)
        if (s.name == kChineseTextStyle)
            return true;
    return false;
}

// The writer numbers the entity it writes and a second pass replays those numbers from the
// document's own record, so a copy written in its place hands them back.
static void keepWrittenHandles(const DRW_Entity& written, DRW_Entity& record)
{
    record.handle = written.handle;
    record.parentHandle = written.parentHandle;
}

void dx_iface::writeEntity(DRW_Entity* e)
{
    if (e && writer)
        writeEntityTo(*writer, e);
}

void dx_iface::writeEntityTo(dxfRW& to, DRW_Entity* e)
{
    if (!e)
        return;
    if (DRW::isDimensionKind(e->eType)) {
        to.writeDimension(static_cast<DRW_Dimension*>(e));
        return;
    }
    switch (e->eType) {
    case DRW::ARC: to.writeArc(static_cast<DRW_Arc*>(e)); break;
    case DRW::CIRCLE: to.writeCircle(static_cast<DRW_Circle*>(e)); break;
    case DRW::ELLIPSE: to.writeEllipse(static_cast<DRW_Ellipse*>(e)); break;
    case DRW::HATCH: to.writeHatch(static_cast<DRW_Hatch*>(e)); break;
    case DRW::IMAGE: {
        // An image entity need not be a dx_ifaceImg, the type that carries the file path; a plain
        // one is written with an empty path.
        auto* image = dynamic_cast<dx_ifaceImg*>(e);
        to.writeImage(static_cast<DRW_Image*>(e), image ? image->path : std::string());
        break;
    }
    case DRW::INSERT: to.writeInsert(static_cast<DRW_Insert*>(e)); break;
    case DRW::LEADER: to.writeLeader(static_cast<DRW_Leader*>(e)); break;
    case DRW::LINE: to.writeLine(static_cast<DRW_Line*>(e)); break;
    case DRW::LWPOLYLINE: to.writeLWPolyline(static_cast<DRW_LWPolyline*>(e)); break;
    case DRW::MTEXT: {
        auto* text = static_cast<DRW_MText*>(e);
        if (!needsChineseStyle(*text)) {
            to.writeMText(text);
            break;
        }
        // The style is changed on a copy, so writing leaves the document's own style as it was;
        // only the handles come back to the record.
        DRW_MText copy(*text);
        copy.style = kChineseTextStyle;
        to.writeMText(&copy);
        keepWrittenHandles(copy, *text);
        break;
    }
    case DRW::POINT: to.writePoint(static_cast<DRW_Point*>(e)); break;
    case DRW::POLYLINE: to.writePolyline(static_cast<DRW_Polyline*>(e)); break;
    case DRW::SOLID: to.writeSolid(static_cast<DRW_Solid*>(e)); break;
    case DRW::SPLINE: to.writeSpline(static_cast<DRW_Spline*>(e)); break;
    case DRW::TEXT: {
        auto* text = static_cast<DRW_Text*>(e);
        if (!needsChineseStyle(*text)) {
            to.writeText(text);
            break;
        }
        DRW_Text copy(*text);
        copy.style = kChineseTextStyle;
        to.writeText(&copy);
        keepWrittenHandles(copy, *text);
        break;
    }
    default:
        // Remaining kinds are written only if the writer has both a hook and an open group writer;
        // otherwise they produce no output.
        if (to.extraEntityWriter && to.groupWriter())
            to.extraEntityWriter(*to.groupWriter(), e);
        break;
    }
}

// ------------------------------------------------------------------------------------ reading

bool dx_iface::fileImport(const std::string& path, dx_data* document)
{
    error_.clear();
    if (!document) {
        error_ = "no document to read into";
        return false;
    }
    // The extension of the file name only: a dot in a folder name chooses nothing.
    std::string ext = std::filesystem::path(path).extension().string();
    // toupper is undefined for negative values other than EOF, hence the unsigned char. A name
    // such as "plan.v2.Dxf" gives ".DXF".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    data = document;
    // Set before reading, because entities outside any block definition go to the current block.
    currentBlock = document->modelSpace;
    if (ext == ".DXF") {
        dxfRW reader(path.c_str());
        reader.unknownEntityReader = [document](dxfrw::DxfGroupReader&, const std::string& name) {
            // A kind seen for the first time starts at 0, so the map ends up with the number of
            // skipped entities per kind.
            ++document->unreadKinds[name];
            return false;  // skipped
        };
        const bool ok = reader.read(this, false);
        if (!ok)
            error_ = reader.lastError();
        // A read that fails may stop inside a block definition, so the target is put back whatever
        // the result. What was read until then stays in the document.
        currentBlock = document->modelSpace;
        return ok;
    }
    if (ext == ".DWG") {
        // The reader looks at the content: DXF inside a ".dwg" is read, a real DWG refused.
        dwgR reader(path.c_str());
        const bool ok = reader.read(this, false);
        if (!ok)
            error_ = reader.lastError();
        currentBlock = document->modelSpace;
        return ok;
    }
    std::puts("file extension can be dxf or dwg");
    error_ = "file extension can be dxf or dwg";
    return false;
}

}  // namespace zel
