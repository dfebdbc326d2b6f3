/*
 * Builds a drawing in memory: a writer fills a record, and store() drops it if a checked number is
 * not finite or files it in the calling thread's innermost open block, else in model space.
 * Threads share the document under its mutex, but each caches the top of its own block stack and
 * adds to that block without locking. Opened blocks are also published in a hash table that is
 * read without the mutex. Threads drawing sheets tag what they add with sheet and sequence, and
 * putSheetsInOrder() finally sorts by these tags, so that thread timing does not show in the
 * result.
 */
#include "dxf/DXF_IO.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <ctime>
#include <iterator>
#include <new>
#include <type_traits>

#include "catalogue/PropertyLibrary.h"
#include "dxf/DocumentLock.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"
#include "foundation/DrawingLayerTable.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "render/LoadableIDObject.h"

namespace zel {

namespace {

constexpr std::string_view kByLayerName = "BYLAYER";

// A token per thread, never reused: the key of the thread's block stack.
uint64_t threadToken()
{
    // Starts at 1, which leaves 0 free as the maker of a published block that every thread may
    // use.
    static std::atomic<uint64_t> next{1};
    thread_local const uint64_t token = next.fetch_add(1, std::memory_order_relaxed);
    return token;
}

// The innermost open block of the calling thread in one drawing: an entity goes there without the
// document lock, since only the thread that opened a block adds to it while it is open.
struct ThreadTop {
    // The drawing this copy was taken in. The copy counts only while this equals the document's
    // epoch_; the numbers handed out start at 1, so the 0 of a new thread matches no drawing.
    uint64_t epoch = 0;
    // Null means the thread is writing to model space.
    dx_ifaceBlock* top = nullptr;
    // The thread's own stack in blockStacks (null while it has none): only this thread changes it,
    // and map nodes stay where they are while others come and go, so it is read without the lock.
    const std::vector<dx_ifaceBlock*>* stack = nullptr;
};
thread_local ThreadTop threadTop;

// The hash a name is published under in the name index.
size_t nameHash(std::string_view name) { return std::hash<std::string_view>()(name); }

// The sheet the calling thread draws into one drawing of one document (none: document null).
struct ThreadSheet {
    const void* document = nullptr;
    uint64_t epoch = 0;
    uint64_t sheet = 0;
};
thread_local ThreadSheet threadSheet;

DRW_Coord toCoord(const VORN::Vector3& v) { return DRW_Coord(double(v.x), double(v.y), double(v.z)); }

// Sets layer, line type and colour. "BYLAYER" and ColorByLayer leave the record's own values
// untouched.
void setCommon(DRW_Entity& e, std::string_view layer, std::string_view lineType, int colour)
{
    e.layer = layer;
    if (lineType != kByLayerName)
        e.lineType = lineType;
    if (colour != DRW::ColorByLayer)
        e.color = colour;
}

bool finite(double v) { return std::isfinite(v); }
bool finite(const DRW_Coord& c) { return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z); }

}  // namespace

// Tells whether the numbers of an entity may go to the file; store() drops the whole entity when
// one of them is NaN or infinite. Null counts as not finite, and a kind without a case below
// passes once its line type scale is finite. The lambdas follow the inheritance of the records:
// text checks line, and line checks point.
bool entityIsFinite(const DRW_Entity* e)
{
    if (!e)
        return false;
    if (!finite(e->ltypeScale()))
        return false;
    // By kind (static casts: the kinds are the records' own), the fields the writer writes.
    auto point = [](const DRW_Point* p) { return finite(p->basePoint) && finite(p->extPoint()) && finite(p->thickness()); };
    auto line = [&point](const DRW_Line* l) { return point(l) && finite(l->secPoint); };
    auto text = [&line](const DRW_Text* t) {
        return line(t) && finite(t->height) && finite(t->angle) && finite(t->widthscale) && finite(t->oblique);
    };
    // The dimension kinds share one base record, so they are taken together before the switch.
    if (e->eType == DRW::DIMENSION || DRW::isDimensionKind(e->eType)) {
        auto* d = static_cast<const DRW_Dimension*>(e);
        return finite(d->defPoint) && finite(d->textPoint) && finite(d->clonePoint) && finite(d->def1) &&
               finite(d->def2) && finite(d->circlePoint) && finite(d->arcPoint) && finite(d->angle) &&
               finite(d->oblique) && finite(d->rot) && finite(d->length) && finite(d->extPoint) &&
               finite(d->linefactor);
    }
    switch (e->eType) {
    case DRW::LWPOLYLINE: {
        auto* p = static_cast<const DRW_LWPolyline*>(e);
        if (!finite(p->width) || !finite(p->elevation) || !finite(p->extPoint))
            return false;
        // One bad vertex rejects the whole polyline: leaving out just that vertex would change its
        // shape.
        for (const DRW_Vertex2D& v : p->vertlist)
            if (!finite(v.x) || !finite(v.y) || !finite(v.bulge) || !finite(v.stawidth) || !finite(v.endwidth))
                return false;
        return true;
    }
    case DRW::LINE:
    case DRW::RAY:
    case DRW::XLINE:
    case DRW::IMAGE:
        return line(static_cast<const DRW_Line*>(e));
    case DRW::CIRCLE:
        return point(static_cast<const DRW_Point*>(e)) && finite(static_cast<const DRW_Circle*>(e)->radious);
    case DRW::ARC: {
        auto* a = static_cast<const DRW_Arc*>(e);
        return point(a) && finite(a->radious) && finite(a->staangle) && finite(a->endangle);
    }
    case DRW::ELLIPSE: {
        auto* el = static_cast<const DRW_Ellipse*>(e);
        return line(el) && finite(el->ratio) && finite(el->staparam) && finite(el->endparam);
    }
    case DRW::TRACE:
    case DRW::SOLID:
    case DRW::E3DFACE: {
        auto* t = static_cast<const DRW_Trace*>(e);
        return line(t) && finite(t->thirdPoint) && finite(t->fourPoint);
    }
    case DRW::TEXT:
    case DRW::ATTRIB:
        return text(static_cast<const DRW_Text*>(e));
    case DRW::MTEXT: {
        auto* m = static_cast<const DRW_MText*>(e);
        return text(m) && finite(m->interlin) && finite(m->defHeight);
    }
    case DRW::INSERT: {
        auto* i = static_cast<const DRW_Insert*>(e);
        return point(i) && finite(i->xscale) && finite(i->yscale) && finite(i->zscale) && finite(i->angle);
    }
    case DRW::POINT:
    case DRW::HATCH:
    case DRW::POLYLINE:
    case DRW::VIEWPORT:
    case DRW::MLINE:
        return point(static_cast<const DRW_Point*>(e));
    default:
        return true;
    }
}

// ------------------------------------------------------------------------------ construction

DXF_IO::DXF_IO()
{
    // The epoch, not the address, tells this document from an earlier one at the same place in
    // memory, so a thread's cached block of the old document does not match here.
    epoch_ = nextEpoch();
    // Called for its side effect: the shared rotation is built now. The result is not needed.
    zUpToYUpRotation();
}

// The counter is shared by all documents of the process, so two of them do not get the same
// number. Relaxed order is enough, since only uniqueness counts.
uint64_t DXF_IO::nextEpoch()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Renews the calling thread's cached view of its own stack. It has to follow each change of that
// stack, because store() and newRecord() go by the cached top alone. A null or empty stack gives a
// null top.
void DXF_IO::rememberStack(const std::vector<dx_ifaceBlock*>* stack)
{
    threadTop.epoch = epoch_.load(std::memory_order_relaxed);
    threadTop.top = stack && !stack->empty() ? stack->back() : nullptr;
    threadTop.stack = stack;
}

DXF_IO::~DXF_IO() = default;

// Makes a record in the memory of the thread's open block, or on the heap when it has none. The
// two are freed differently: a record from entityRoom() must not be given to delete, so store()
// discards it through the block. The block open here must therefore still be the innermost one
// when the record reaches store().
template <class Record>
Record* DXF_IO::newRecord()
{
    static_assert(alignof(Record) <= dx_ifaceBlock::kEntityAlignment);
    if (!entitiesAllocatedEach && threadTop.epoch == epoch_.load(std::memory_order_relaxed) && threadTop.top)
        return new (threadTop.top->entityRoom(sizeof(Record))) Record;
    return new Record;
}

namespace {

std::atomic<bool> documentLockSleepsAtOnce{false};

// How often a thread finding the document mutex taken tries again before it sleeps, and how long
// it waits between tries (pause instructions): a few microseconds in all, longer than the mutex is
// mostly held, far shorter than a sleep and a wake-up.
constexpr int kDocumentLockTries = 40;
constexpr int kDocumentLockPauses = 8;

}  // namespace

void setDocumentLockSleepsAtOnce(bool on) { documentLockSleepsAtOnce.store(on, std::memory_order_relaxed); }

// Returns with m held by the caller. It first tries up to 40 times with 8 pauses after each
// failure, 320 pauses at most, and then blocks in lock(). When sleeping at once is set, the tries
// are skipped.
void lockDocument(std::mutex& m)
{
    if (!documentLockSleepsAtOnce.load(std::memory_order_relaxed))
        for (int i = 0; i < kDocumentLockTries; ++i) {
            if (m.try_lock())
                return;
            for (int p = 0; p < kDocumentLockPauses; ++p) {
#if defined(__x86_64__) || defined(__i386__)
                // Tells the processor that this is a spin loop, which saves power and leaves room
                // for the core's other thread.
                __builtin_ia32_pause();
#elif defined(__aarch64__)
                asm volatile("yield");
#endif
            }
        }
    m.lock();
}

std::mutex& DXF_IO::processLock()
{
    static std::mutex lock;
    return lock;
}

// A quarter turn about the x axis, made on the first call and shared from then on. The pointer
// refers to a static object, so the caller must not free it.
const VORN::Quaternion* DXF_IO::zUpToYUpRotation()
{
    static const VORN::Quaternion rotation(VORN::Radian(VORN::Math::HALF_PI), VORN::Vector3::UNIT_X);
    return &rotation;
}

bool DXF_IO::hasDrawing() const { return data != nullptr; }

void DXF_IO::addLayer(const DRW_Layer& layer)
{
    if (!data)
        return;
    DocumentLock lock(mutex);
    data->layers.push_back(layer);
}

// ------------------------------------------------------------------------------ blocks

DXF_IO::BlockScope& DXF_IO::BlockScope::operator=(BlockScope&& other) noexcept
{
    if (this != &other) {
        // The block held so far is ended before the other one is taken over. The source is left
        // with null pointers, so its own end() does nothing.
        end();
        document_ = std::exchange(other.document_, nullptr);
        block_ = std::exchange(other.block_, nullptr);
        insert_ = std::exchange(other.insert_, nullptr);
    }
    return *this;
}

void DXF_IO::BlockScope::end()
{
    if (document_ && block_)
        document_->endScopedBlock(block_);
    // Makes a second end() harmless.
    document_ = nullptr;
}

// Writes both numbers in hexadecimal with no separator or padding: time 0x65000000 and id 0x1F
// give "650000001f". Each has at most 8 digits, so the two fit the 16 bytes; no terminator is
// written, as the string is made from the two pointers.
std::string DXF_IO::generatedBlockName(uint32_t time, uint32_t id)
{
    char text[16];
    char* end = std::to_chars(text, text + 8, time, 16).ptr;
    end = std::to_chars(end, text + sizeof text, id, 16).ptr;
    return std::string(text, end);
}

// Opens a block as the thread's new innermost one and, if asked, puts its insert where the thread
// was writing before: in the enclosing block or in model space. The block joins the document's
// list here already, so ending it later only changes the stack. Returns the insert, null when not
// wanted or dropped, and the block; both are null without a drawing.
std::pair<DRW_Insert*, dx_ifaceBlock*> DXF_IO::openBlock(std::string_view name, const DRW_Coord& position,
                                                         std::string_view layer, bool insertIt)
{
    if (!data)
        return {nullptr, nullptr};
    auto* block = new dx_ifaceBlock;
    if (!name.empty()) {
        block->name = std::string(name);
    } else {
        uint32_t n = 0, t = 0;
        if (generatedNamesLocked) {
            DocumentLock lock(mutex);
            n = nextRuntimeId();
            t = static_cast<uint32_t>(std::time(nullptr));
        } else {
            n = nextRuntimeId();  // taken atomically; no document state goes into the name
            t = static_cast<uint32_t>(std::time(nullptr));
        }
        block->name = generatedBlockName(t, n);
    }
    DRW_Insert* insert = nullptr;
    // Read before the new block goes onto the stack: the insert belongs to the enclosing block,
    // and inside its own block it would have no end.
    const bool inOpenBlock = threadTop.epoch == epoch_.load(std::memory_order_relaxed) && threadTop.top;
    if (insertIt) {
        insert = newRecord<DRW_Insert>();
        insert->name = block->name;
        insert->layer = layer;
        insert->basePoint = position;
        // Within an open block store() files the insert without the mutex. A top-level insert is
        // only checked here and filed further down, so that insert and block need the mutex once.
        if (blockOpensLockedApart || inOpenBlock) {
            if (!store(insert))
                insert = nullptr;  // dropped (a position not finite): there is no insert to hand back
        } else if (!entityIsFinite(insert)) {
            ++dropped_;
            delete insert;  // made on its own: the thread has no open block
            insert = nullptr;
        }
    }
    // In this mode store() has already filed the insert under a lock of its own, and the mutex is
    // taken a second time for the block.
    if (blockOpensLockedApart) {
        DocumentLock lock(mutex);
        data->blocks.push_back(block);
        fileUnderSheetLocked(block);
        if (!blockLookupsLocked)
            updateBlockNameIndexLocked(block);
        auto& stack = blockStacks[threadToken()];
        stack.push_back(block);
        rememberStack(&stack);
        return {insert, block};
    }
    // The list's node, and the thread's stack where it has none, made before the mutex is taken;
    // a top-level block's insert goes to model space in the same hold.
    const uint64_t token = threadToken();
    std::list<dx_ifaceBlock*> listed{block};
    decltype(blockStacks)::node_type freshStack;
    if (!inOpenBlock) {
        // A map node cannot be made on its own, so a throwaway map builds it and extract() takes
        // it out. Inserting it below then links memory that is already allocated, which keeps the
        // time under the mutex short.
        decltype(blockStacks) one;
        one.try_emplace(token).first->second.reserve(8);
        freshStack = one.extract(one.begin());
    }
    DocumentLock lock(mutex);
    auto it = blockStacks.find(token);
    // The cached top may belong to another drawing the thread has written to since. The map, read
    // under the mutex, decides whether a block is open in this one; if so, the insert goes there
    // and not to model space.
    const bool enclosed = it != blockStacks.end() && !it->second.empty();
    if (insert && !inOpenBlock) {
        if (enclosed) {
            it->second.back()->entities.push_back(insert);
        } else {
            data->modelSpace->entities.push_back(insert);
            fileUnderSheetLocked(insert);
        }
    }
    data->blocks.splice(data->blocks.end(), listed);
    fileUnderSheetLocked(block);
    // Passing the block marks its entry with this thread as maker, so other threads do not get it
    // from the unlocked look-up while it is being filled.
    if (!blockLookupsLocked)
        updateBlockNameIndexLocked(block);  // look-ups of the block then need no mutex
    if (it == blockStacks.end())
        it = freshStack ? blockStacks.insert(std::move(freshStack)).position : blockStacks.try_emplace(token).first;
    it->second.push_back(block);
    rememberStack(&it->second);
    return {insert, block};
}

void DXF_IO::beginBlock(std::string_view name, const DRW_Coord& insertPoint, std::string_view layer, bool insert)
{
    openBlock(name, insertPoint, layer, insert);
}

// The scope remembers its block by address, so that its end() closes that block even when others
// were left open inside it.
DXF_IO::BlockScope DXF_IO::beginBlock(std::string_view name, const VORN::Vector3& position, std::string_view layer,
                                      bool insertIt)
{
    auto [insert, block] = openBlock(name, toCoord(position), layer, insertIt);
    return BlockScope(this, block, insert);
}

// Gives the thread's own stack for changes without the mutex, or null when the locked way has to
// be taken. The caller must leave at least one block on it: emptying it means removing the map
// node and releasing the published names, and both need the mutex.
std::vector<dx_ifaceBlock*>* DXF_IO::threadStackUnlocked()
{
    if (blockEndsLocked || threadTop.epoch != epoch_.load(std::memory_order_relaxed) || !threadTop.stack)
        return nullptr;
    // The thread's own node of blockStacks, which no other thread changes.
    return const_cast<std::vector<dx_ifaceBlock*>*>(threadTop.stack);
}

void DXF_IO::endBlock()
{
    // An inner block ends here. The outermost takes the locked way below, which removes the
    // stack's node and makes the thread's blocks visible to unlocked look-ups by the others.
    if (auto* stack = threadStackUnlocked(); stack && stack->size() > 1) {
        stack->pop_back();
        rememberStack(stack);
        return;
    }
    DocumentLock lock(mutex);
    auto it = blockStacks.find(threadToken());
    if (it == blockStacks.end())
        return;
    if (!it->second.empty())
        it->second.pop_back();
    if (it->second.empty()) {
        blockStacks.erase(it);
        // The cache still points into the node just erased, so it has to be cleared at once.
        rememberStack(nullptr);
        closePublishedLocked();
    } else {
        rememberStack(&it->second);
    }
}

// Ends the given block wherever it stands in the stack, together with the blocks above it: with A,
// B and C open, ending B leaves A. A block that is no longer on the stack, because an outer one
// was ended first, changes nothing.
void DXF_IO::endScopedBlock(dx_ifaceBlock* block)
{
    if (auto* stack = threadStackUnlocked()) {
        auto pos = std::find(stack->begin(), stack->end(), block);
        if (pos != stack->end() && pos != stack->begin()) {
            stack->erase(pos, stack->end());  // the stack keeps its outer blocks: its node stays
            rememberStack(stack);
            return;
        }
    }
    // Locals are destroyed in reverse order, so this has to stand before the lock.
    decltype(blockStacks)::node_type emptied;  // freed after the mutex is let go
    DocumentLock lock(mutex);
    auto it = blockStacks.find(threadToken());
    if (it == blockStacks.end())
        return;
    auto& stack = it->second;
    auto pos = std::find(stack.begin(), stack.end(), block);
    if (pos != stack.end())
        stack.erase(pos, stack.end());  // the block and any its owner left open inside it
    if (stack.empty()) {
        if (blockOpensLockedApart)
            blockStacks.erase(it);
        else
            emptied = blockStacks.extract(it);
        rememberStack(nullptr);
        closePublishedLocked();
    } else {
        rememberStack(&stack);
    }
}

size_t DXF_IO::openBlockCount()
{
    DocumentLock lock(mutex);
    auto it = blockStacks.find(threadToken());
    return it == blockStacks.end() ? 0 : it->second.size();
}

// Closes whatever the calling thread still has open in this document and returns how many blocks
// that was. A scope ended afterwards finds no stack and does nothing.
size_t DXF_IO::closeThreadBlocks()
{
    DocumentLock lock(mutex);
    auto it = blockStacks.find(threadToken());
    if (it == blockStacks.end())
        return 0;
    const size_t n = it->second.size();
    blockStacks.erase(it);
    rememberStack(nullptr);
    closePublishedLocked();
    return n;
}

void DXF_IO::addEntity(DRW_Entity* entity)
{
    store(entity);
}

// Takes over the entity whatever the outcome: it is filed, or dropped and freed. After false the
// caller must not touch the pointer any more, which is why the writers then return null.
bool DXF_IO::store(DRW_Entity* entity)
{
    if (!entity)
        return false;
    if (!data) {
        delete entity;
        return false;
    }
    const bool inOpenBlock = threadTop.epoch == epoch_.load(std::memory_order_relaxed) && threadTop.top;
    if (!entityIsFinite(entity)) {
        ++dropped_;
        if (inOpenBlock)
            threadTop.top->discardEntity(entity);  // newRecord may have made it in the block
        else
            delete entity;
        return false;
    }
    if (inOpenBlock) {
        threadTop.top->entities.push_back(entity);  // the thread's own open block
        return true;
    }
    DocumentLock lock(mutex);
    auto it = blockStacks.find(threadToken());
    // Reached without a cached top, or with one from another drawing. Renewing the cache spares
    // the next call the mutex if a block is open, and addHatch() relies on the cache being current
    // after store().
    rememberStack(it != blockStacks.end() ? &it->second : nullptr);
    if (threadTop.top) {
        threadTop.top->entities.push_back(entity);
    } else {
        data->modelSpace->entities.push_back(entity);
        // Only items of model space get a sheet place of their own. An entity in a block moves
        // with its block.
        fileUnderSheetLocked(entity);
    }
    return true;
}

// ------------------------------------------------------------------------------ sheets

DXF_IO::SheetScope DXF_IO::beginSheet(uint64_t index)
{
    // The sheet is kept per thread: what this thread adds to the block list and to model space is
    // filed under index from now on. A second call replaces the first, so sheets do not nest.
    threadSheet = {this, epoch_.load(std::memory_order_relaxed), index};
    return SheetScope(this);
}

void DXF_IO::SheetScope::end()
{
    // A thread that has gone on to a sheet of another document keeps that one. As the sheet is
    // thread-local, the scope has to end on the thread that began it.
    if (document_ && threadSheet.document == document_)
        threadSheet = {};
    document_ = nullptr;
}

bool DXF_IO::inThreadSheet() const
{
    return threadSheet.document == this && threadSheet.epoch == epoch_.load(std::memory_order_relaxed);
}

// Needs the mutex held. The sequence runs through all sheets, yet the items one thread files get
// rising numbers in the order it drew them, whatever others file in between. Outside a sheet
// nothing is recorded, and the item later counts as unfiled.
void DXF_IO::fileUnderSheetLocked(const void* item)
{
    if (inThreadSheet())
        sheetPlaces_[item] = {threadSheet.sheet, sheetSequence_++};
}

// Makes the place of a common block independent of which thread defined it first. If sheet 5
// defined it and sheet 3 shares it, it moves to sheet 3; a later call from sheet 4 changes
// nothing.
void DXF_IO::shareBlockWithSheet(std::string_view name)
{
    if (!data || !inThreadSheet())
        return;
    DocumentLock lock(mutex);
    const dx_ifaceBlock* block = indexedBlockLocked(name);
    const auto it = block ? sheetPlaces_.find(block) : sheetPlaces_.end();
    // A block defined before the sheets stays where it is; one a later sheet defined first moves
    // to this sheet, at this point of its drawing.
    if (it != sheetPlaces_.end() && threadSheet.sheet < it->second.sheet)
        it->second = {threadSheet.sheet, sheetSequence_++};
}

// Tells the caller whether to write the first contents row. Outside sheets the first call alone
// gets true. Within sheets each one earlier than all that claimed before gets it: sheets asking in
// the order 4, 2, 3 get true, true, false. The template of sheet 4 is then one too many, and
// putSheetsInOrder() takes it out if it was noted.
bool DXF_IO::claimFirstContentsRow()
{
    DocumentLock lock(mutex);
    if (!inThreadSheet()) {
        const bool started = contentsPageStarted;
        contentsPageStarted = true;
        return !started;
    }
    contentsPageStarted = true;
    if (threadSheet.sheet >= firstRowSheet_)
        return false;
    firstRowSheet_ = threadSheet.sheet;
    return true;
}

// Keeps the row's template with its sheet until putSheetsInOrder() knows the earliest one. The
// insert must stay alive until then.
void DXF_IO::noteFirstContentsRowInsert(DRW_Entity* insert)
{
    DocumentLock lock(mutex);
    // Only a template in model space is taken out again (it is there on its own).
    if (insert && inThreadSheet() && sheetPlaces_.count(insert))
        firstRowInserts_.emplace_back(threadSheet.sheet, insert);
}

// Hands out places from right to left along a row: after a change of row the calls return -1000,
// then -1000 less one step, then less two. Between threads the order of the calls decides, so
// tables noted with noteNamesTableInsert() get their x anew at the end.
int DXF_IO::nextNamesTableX(int row)
{
    DocumentLock lock(mutex);
    int x = namesTableX;
    if (namesTableY != row) {
        namesTableY = row;
        x = -1000;
    }
    namesTableX = x - kNamesTableStep;
    return x;
}

void DXF_IO::noteNamesTableInsert(int row, DRW_Insert* insert)
{
    DocumentLock lock(mutex);
    if (insert && inThreadSheet())
        namesTables_.push_back({{threadSheet.sheet, sheetSequence_++}, row, insert});
}

// To be called when the sheets are finished, as their places are forgotten at the end. It deletes
// superseded templates, so pointers to those become invalid; other entities and blocks only change
// their position in the lists. The templates go first, while sheetPlaces_ still holds them, so
// that the sorting below does not meet them.
void DXF_IO::putSheetsInOrder()
{
    DocumentLock lock(mutex);
    // The first contents row is the earliest sheet's: the templates later sheets inserted as the
    // first, before it came, go.
    for (const auto& [sheet, insert] : firstRowInserts_) {
        if (sheet == firstRowSheet_ || !data)
            continue;
        auto& entities = data->modelSpace->entities;
        const auto at = std::find(entities.begin(), entities.end(), insert);
        if (at != entities.end()) {
            entities.erase(at);
            sheetPlaces_.erase(insert);
            delete insert;
        }
    }
    firstRowInserts_.clear();
    // Back to the highest number, so that the next sheet to ask gets the row.
    firstRowSheet_ = UINT64_MAX;
    // The names tables stand side by side along their row of sheets in the sheets' order.
    std::sort(namesTables_.begin(), namesTables_.end(),
              [](const NamesTable& a, const NamesTable& b) { return a.place < b.place; });
    bool anyRow = false;
    int row = 0, x = -1000;
    for (const NamesTable& table : namesTables_) {
        if (!anyRow || table.row != row) {
            anyRow = true;
            row = table.row;
            x = -1000;
        }
        // The first table of a row stands at -1000 less one step, and each further one a step more
        // to the left.
        table.insert->basePoint.x = double(x - kNamesTableStep);
        x -= kNamesTableStep;
    }
    namesTables_.clear();
    if (data && !sheetPlaces_.empty()) {
        // Puts the unfiled items first in their old order, then the filed ones by place: u1, b of
        // sheet 2, a of sheet 1, u2 becomes u1, u2, a, b. Only pointers are moved. The list is
        // left as it is when none of its items was filed.
        const auto order = [this](auto& list) {
            using Item = typename std::decay_t<decltype(list)>::value_type;
            std::vector<Item> unfiled;
            std::vector<std::pair<SheetPlace, Item>> filed;
            for (Item item : list) {
                const auto it = sheetPlaces_.find(item);
                if (it == sheetPlaces_.end())
                    unfiled.push_back(item);
                else
                    filed.emplace_back(it->second, item);
            }
            if (filed.empty())
                return;
            std::sort(filed.begin(), filed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            list.clear();
            list.insert(list.end(), unfiled.begin(), unfiled.end());
            for (const auto& entry : filed)
                list.push_back(entry.second);
        };
        order(data->blocks);
        order(data->modelSpace->entities);
        // The name index follows the list's order (the first block of a name): made anew.
        resetBlockNameIndexLocked();
    }
    sheetPlaces_.clear();
}

// Tells whether the calling thread has a block of this name open at any depth: with A open and B
// inside it, inserting A into B would close a circle just as inserting B would. Names are compared
// because an insert refers to its block by name.
bool DXF_IO::insertsOpenBlock(std::string_view name)
{
    auto isNamed = [name](const dx_ifaceBlock* b) { return b->name == name; };
    if (!openBlocksCheckedLocked && threadTop.epoch == epoch_.load(std::memory_order_relaxed))
        return threadTop.stack && std::any_of(threadTop.stack->begin(), threadTop.stack->end(), isNamed);
    if (threadTop.epoch == epoch_.load(std::memory_order_relaxed) && !threadTop.top)
        return false;  // model space: no block of this thread is open
    DocumentLock lock(mutex);
    auto it = blockStacks.find(threadToken());
    if (it == blockStacks.end())
        return false;
    return std::any_of(it->second.begin(), it->second.end(), isNamed);
}

// A miss in the published table is not final, since the block may be open in another thread or not
// yet indexed, so the look-up under the mutex decides. Scanning the list gives the first block of
// a name too. The result is null when no block has the name.
dx_ifaceBlock* DXF_IO::findBlock(std::string_view name)
{
    if (!data)
        return nullptr;
    if (!findBlockScans && !blockLookupsLocked)
        if (dx_ifaceBlock* published = publishedBlock(name))
            return published;
    DocumentLock lock(mutex);
    if (!findBlockScans)
        return indexedBlockLocked(name);
    for (dx_ifaceBlock* b : data->blocks)
        if (b->name == name)
            return b;
    return nullptr;
}

// ------------------------------------------------------------------------------ block names

// A sheet measures every view it draws, and the document may hold some ten thousand blocks by
// then: the blocks are only ever appended, so the index takes in the blocks appended since the
// last look-up, from the last one it took in, and keeps the first block of each name, as a stable
// sort of the whole list finds it. A list that got shorter or whose front changed is indexed anew.
void DXF_IO::updateBlockNameIndexLocked(const dx_ifaceBlock* opening)
{
    BlockNameIndex& index = blockNameIndex_;
    const auto& blocks = data->blocks;
    const uint64_t epoch = epoch_.load(std::memory_order_relaxed);
    // Another drawing, a shorter list or a new first block means that the remembered position and
    // count no longer fit this list.
    if (index.data != data.get() || index.epoch != epoch || blocks.size() < index.count ||
        (index.count > 0 && blocks.front() != index.front)) {
        resetBlockNameIndexLocked();
        index.data = data.get();
        index.epoch = epoch;
    }
    if (blocks.size() > index.count) {
        // Iterators of a std::list stay valid when blocks are appended, so the node after the last
        // one taken in is the first new one. A rebuilt list breaks this, which is why
        // putSheetsInOrder() resets the index.
        auto it = index.count == 0 ? blocks.begin() : std::next(index.last);
        for (; it != blocks.end(); ++it) {
            const size_t hash = nameHash((*it)->name);
            // A later block of a name already published is counted but not entered, so the first
            // one keeps the name.
            if (!publishedEntry(publishedBlocks_.load(std::memory_order_relaxed), (*it)->name, hash))
                publishBlockLocked(*it, *it == opening ? threadToken() : 0, hash);
            index.last = it;
            ++index.count;
        }
        index.front = blocks.front();
    }
}

// Needs the mutex held. The index is brought up to date first, so blocks put into the list without
// being indexed are found as well. The maker is not looked at: a block still open in another
// thread is returned too.
dx_ifaceBlock* DXF_IO::indexedBlockLocked(std::string_view name)
{
    updateBlockNameIndexLocked();
    const PublishedBlock* e = publishedEntry(name);
    return e ? e->block : nullptr;
}

// A reader without the mutex may still be walking the old table, so the table is only unpublished,
// not freed. Until the next update, unlocked look-ups find nothing and turn to the mutex.
void DXF_IO::resetBlockNameIndexLocked()
{
    blockNameIndex_ = BlockNameIndex{};
    publishedBlocks_.store(nullptr, std::memory_order_release);  // the table stays in publishedTables_
}

// The capacity has to be a power of two, since mask picks the slot from a hash: 4096 slots give
// the mask 0xFFF. Relaxed stores are enough while no other thread knows the table.
DXF_IO::PublishedBlocks::PublishedBlocks(size_t capacity)
    : mask(capacity - 1), slots(std::make_unique<std::atomic<PublishedBlock*>[]>(capacity))
{
    for (size_t i = 0; i < capacity; ++i)
        slots[i].store(nullptr, std::memory_order_relaxed);
}

namespace {

// The entries the calling thread published while its blocks were open, in the drawing `epoch`
// (of another drawing: dropped, their entries left to the locked look-ups).
struct ThreadPublished {
    uint64_t epoch = 0;
    std::vector<void*> entries;
};
thread_local ThreadPublished threadPublished;

}  // namespace

// Enters a block under its name; the caller holds the mutex and has made sure that the name is not
// there yet. The table and the thread's list keep pointers to the entry, so publishedEntries_ must
// not move its elements.
void DXF_IO::publishBlockLocked(dx_ifaceBlock* block, uint64_t maker, size_t hash)
{
    PublishedBlock& entry = publishedEntries_.emplace_back();
    entry.block = block;
    entry.hash = hash;
    entry.maker.store(maker, std::memory_order_relaxed);
    // An open block's entry is remembered by its thread, so that closePublishedLocked() can
    // release it without searching.
    if (maker) {
        const uint64_t epoch = epoch_.load(std::memory_order_relaxed);
        if (threadPublished.epoch != epoch)
            threadPublished = {epoch, {}};
        threadPublished.entries.push_back(&entry);
    }
    // Linear probing: from the hash's slot on to the first free one, round the end of the table.
    // With the mask 4095 a hash of 8191 starts at slot 4095 and, if that is taken, goes on at slot
    // 0. The entry is complete before the release store, so a reader that sees the pointer sees
    // its fields too.
    const auto place = [](PublishedBlocks& into, PublishedBlock* e) {
        size_t i = e->hash & into.mask;
        while (into.slots[i].load(std::memory_order_relaxed))
            i = (i + 1) & into.mask;
        into.slots[i].store(e, std::memory_order_release);
        ++into.used;
    };
    PublishedBlocks* table = publishedBlocks_.load(std::memory_order_relaxed);
    // At most half of the slots are filled, so a search meets a free one and ends. With 4096 slots
    // the 2048th entry still fits (2 x 2048 is not above 4096); the 2049th makes a table of 8192.
    if (!table || 2 * (table->used + 1) > table->mask + 1) {
        // A new table, twice as big, filled before it is published: readers see it whole.
        auto grown = std::make_unique<PublishedBlocks>(table ? 2 * (table->mask + 1) : 4096);
        grown->front = data->blocks.front();
        if (table)
            for (size_t i = 0; i <= table->mask; ++i)
                if (PublishedBlock* e = table->slots[i].load(std::memory_order_relaxed))
                    place(*grown, e);
        table = grown.get();
        publishedTables_.push_back(std::move(grown));
        publishedBlocks_.store(table, std::memory_order_release);
    }
    place(*table, &entry);
}

DXF_IO::PublishedBlock* DXF_IO::publishedEntry(std::string_view name) const
{
    return publishedEntry(publishedBlocks_.load(std::memory_order_acquire), name, nameHash(name));
}

DXF_IO::PublishedBlock* DXF_IO::publishedEntry(const PublishedBlocks* table, std::string_view name, size_t hash)
{
    if (!table)
        return nullptr;
    for (size_t i = hash & table->mask;; i = (i + 1) & table->mask) {
        PublishedBlock* e = table->slots[i].load(std::memory_order_acquire);
        // A free slot ends the search with null. This holds because entries are not taken out of a
        // table: a gap would hide the names behind it. The hash is compared first, which spares
        // most string comparisons.
        if (!e || (e->hash == hash && e->block->name == name))
            return e;
    }
}

// Looks the name up without the mutex. Null does not mean that there is no such block, only that
// the caller has to ask under the mutex.
dx_ifaceBlock* DXF_IO::publishedBlock(std::string_view name) const
{
    const PublishedBlocks* table = publishedBlocks_.load(std::memory_order_acquire);
    // A list whose front changed (blocks put before the others by hand) is indexed anew under the
    // mutex. The list held blocks when the table was made: its front is read without a writer.
    if (!table || data->blocks.front() != table->front)
        return nullptr;
    const PublishedBlock* e = publishedEntry(table, name, nameHash(name));
    if (!e)
        return nullptr;
    // A block is handed out to its maker or, once the maker is 0, to everyone. The acquire pairs
    // with the release in closePublishedLocked(): a reader that sees 0 also sees what the maker
    // put into the block.
    const uint64_t maker = e->maker.load(std::memory_order_acquire);
    return maker == 0 || maker == threadToken() ? e->block : nullptr;
}

// Needs the mutex held. Gives a published block to the calling thread again, so that unlocked
// look-ups by others are turned away until this thread's stack is closed. A block that is not the
// published one of its name is left alone.
void DXF_IO::reopenPublishedLocked(const dx_ifaceBlock* block)
{
    PublishedBlock* e = publishedEntry(block->name);
    if (!e || e->block != block)
        return;
    e->maker.store(threadToken(), std::memory_order_relaxed);
    const uint64_t epoch = epoch_.load(std::memory_order_relaxed);
    if (threadPublished.epoch != epoch)
        threadPublished = {epoch, {}};
    threadPublished.entries.push_back(e);
}

// Needs the mutex held. It runs when the thread's stack is gone, not at each block's end: an inner
// block stays with its maker until the outermost one is ended.
void DXF_IO::closePublishedLocked()
{
    if (threadPublished.epoch == epoch_.load(std::memory_order_relaxed))
        for (void* e : threadPublished.entries)
            static_cast<PublishedBlock*>(e)->maker.store(0, std::memory_order_release);
    threadPublished.entries.clear();
}

// ------------------------------------------------------------------------------ writers

DRW_Line* DXF_IO::lineRecord(const DRW_Coord& start, const DRW_Coord& end, std::string_view layer,
                             std::string_view lineType, int colour)
{
    if (!data)
        return nullptr;
    // The limits are tested in the positive and then negated, so NaN, for which each comparison is
    // false, is refused as well. Such a line is not counted in dropped_.
    for (double v : {start.x, start.y, start.z, end.x, end.y, end.z})
        if (!(v <= 1e11 && v >= -1e11))
            return nullptr;
    auto* line = newRecord<DRW_Line>();
    line->basePoint = start;
    line->secPoint = end;
    setCommon(*line, layer, lineType, colour);
    line->lWeight = DRW_LW_Conv::widthByLayer;
    return store(line) ? line : nullptr;
}

void DXF_IO::addLine(const DRW_Coord& start, const DRW_Coord& end, std::string_view layer, std::string_view lineType,
                     int colour)
{
    lineRecord(start, end, layer, lineType, colour);
}

DRW_Line* DXF_IO::addLine(const VORN::Vector3& start, const VORN::Vector3& end, std::string_view layer,
                          std::string_view lineType, int colour)
{
    return lineRecord(toCoord(start), toCoord(end), layer, lineType, colour);
}

DRW_Circle* DXF_IO::circleRecord(const DRW_Coord& centre, double radius, std::string_view layer,
                                 std::string_view lineType, int colour)
{
    // Tested before the record is made, so there is nothing to discard from the open block's
    // memory. As in store(), a refused circle is counted when there is a drawing.
    if (!data || !finite(centre) || !finite(radius)) {
        if (data)
            ++dropped_;
        return nullptr;
    }
    auto* circle = newRecord<DRW_Circle>();
    circle->basePoint = centre;
    circle->radious = radius;
    setCommon(*circle, layer, lineType, colour);
    circle->lWeight = DRW_LW_Conv::widthByLayer;
    return store(circle) ? circle : nullptr;
}

void DXF_IO::addCircle(const DRW_Coord& centre, double radius, std::string_view layer, std::string_view lineType,
                       int colour)
{
    circleRecord(centre, radius, layer, lineType, colour);
}

DRW_Circle* DXF_IO::addCircle(const VORN::Vector3& centre, float radius, std::string_view layer,
                              std::string_view lineType, int colour)
{
    return circleRecord(toCoord(centre), radius, layer, lineType, colour);
}

DRW_Arc* DXF_IO::arcRecord(const DRW_Coord& centre, double radius, double startAngle, double endAngle,
                           std::string_view layer, std::string_view lineType, int colour)
{
    if (!data || !finite(centre) || !finite(radius) || !finite(startAngle) || !finite(endAngle)) {
        if (data)
            ++dropped_;
        return nullptr;
    }
    auto* arc = newRecord<DRW_Arc>();
    arc->basePoint = centre;
    arc->radious = radius;
    arc->staangle = startAngle;
    arc->endangle = endAngle;
    arc->isccw = 1;
    setCommon(*arc, layer, lineType, colour);
    arc->lWeight = DRW_LW_Conv::widthByLayer;
    return store(arc) ? arc : nullptr;
}

void DXF_IO::addArc(const DRW_Coord& centre, double radius, double startAngle, double endAngle,
                    std::string_view layer, std::string_view lineType, int colour)
{
    arcRecord(centre, radius, startAngle, endAngle, layer, lineType, colour);
}

DRW_Arc* DXF_IO::addArc(const VORN::Vector3& centre, float radius, float startAngle, float endAngle,
                        std::string_view layer, std::string_view lineType, int colour)
{
    return arcRecord(toCoord(centre), radius, startAngle, endAngle, layer, lineType, colour);
}

DRW_Ellipse* DXF_IO::addEllipse(const DRW_Coord& centre, const DRW_Coord& majorAxis, double ratio,
                                std::string_view layer, std::string_view lineType)
{
    if (!data)
        return nullptr;
    auto* ellipse = newRecord<DRW_Ellipse>();
    ellipse->basePoint = centre;
    // DXF takes the end of the major axis relative to the centre, not as a point of the drawing.
    // The ratio is minor to major axis, and the parameters from 0 to 2 pi make the ellipse whole.
    ellipse->secPoint = majorAxis;
    ellipse->ratio = ratio;
    ellipse->staparam = 0.0;
    ellipse->endparam = 6.283185307179586;
    ellipse->isccw = 1;
    setCommon(*ellipse, layer, lineType, DRW::ColorByLayer);
    ellipse->lWeight = DRW_LW_Conv::widthByLayer;
    if (!store(ellipse))
        return nullptr;
    return ellipse;
}

DRW_Text* DXF_IO::addText(std::string_view text, const VORN::Vector3& position, float height, std::string_view layer,
                          int colour, float widthFactor)
{
    if (!data)
        return nullptr;
    auto* t = newRecord<DRW_Text>();
    t->text = std::string(text);
    t->basePoint = toCoord(position);
    // DXF places a text by its second point once it has an alignment other than the default, so
    // both points are given the same position.
    t->secPoint = t->basePoint;
    t->height = height;
    if (widthFactor != 1.0f)
        t->widthscale = widthFactor;
    setCommon(*t, layer, kByLayerName, colour);
    if (!store(t))
        return nullptr;
    return t;
}

// Writes the text as one MTEXT, or as several when it has more than 50 lines; each part is shifted
// along y to its place within blockHeight. Returns the records stored, so the list is empty
// without a drawing and shorter when one was dropped.
std::vector<DRW_MText*> DXF_IO::addMText(std::string_view text, const VORN::Vector3& position, float boxWidth,
                                         float blockHeight, float charHeight, std::string_view layer, float rotation,
                                         int colour, int attachment)
{
    std::vector<DRW_MText*> out;
    if (!data)
        return out;
    // One MTEXT of the body, shifted by v and defHeight high.
    auto write = [&](std::string body, double v, double defHeight) {
        auto* m = newRecord<DRW_MText>();
        m->text = std::move(body);
        m->basePoint = DRW_Coord(position.x, double(position.y) + v, position.z);
        // An MTEXT uses fields of the TEXT record with another meaning: widthscale is the width of
        // the box, and textgen the attachment point.
        m->widthscale = boxWidth;
        m->defHeight = defHeight;
        m->height = charHeight;
        m->angle = rotation;
        m->textgen = attachment;
        m->alignV = DRW_Text::VBottom;  // line spacing "at least"
        m->interlin = 1.0;
        setCommon(*m, layer, kByLayerName, colour);
        if (store(m))
            out.push_back(m);
    };
    if (!textSplitIntoLines) {
        // Line breaks found as the split below finds them. Up to 50 lines make one MTEXT whose body
        // is the split joined by paragraph codes again: the text with each line feed written as one
        // (a paragraph code gives itself back).
        size_t breaks = 0, feeds = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++breaks;
                ++feeds;
            } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'P') {
                ++breaks;
                // Steps over the P, so that the two characters count as one break.
                ++i;
            }
        }
        // 49 breaks make 50 lines, the most this short way takes.
        if (breaks < 50) {
            std::string body;
            if (feeds == 0) {
                body.assign(text);
            } else {
                // Each line feed of one byte becomes a code of two, so this is the exact length.
                body.reserve(text.size() + feeds);
                for (char c : text) {
                    if (c == '\n')
                        body += "\\P";
                    else
                        body += c;
                }
            }
            write(std::move(body), 0.0, double(blockHeight));
            return out;
        }
    }
    // Lines, split at line feeds and at paragraph codes alike.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.emplace_back();
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'P') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += text[i];
        }
    }
    const int n = static_cast<int>(lines.size());
    std::vector<std::pair<int, int>> groups;  // first line, line count
    if (n <= 50) {
        groups.emplace_back(0, n);
    } else {
        // The number of parts is n / 50 rounded up: 120 lines make 3 parts with g = 41, so the
        // groups have 41, 41 and 38 lines. The added 1 makes up for the integer division, so that
        // no more groups arise than parts.
        const int parts = (n + 49) / 50;
        const int g = n / parts + 1;
        for (int first = 0; first < n; first += g)
            groups.emplace_back(first, std::min(g, n - first));
    }
    for (const auto& [first, a] : groups) {
        std::string body;
        for (int i = first; i < first + a; ++i) {
            if (i > first)
                body += "\\P";
            body += lines[size_t(i)];
        }
        double v = 0.0;
        // The distance of the group's middle from the middle of the whole text, counted in lines.
        // For 120 lines in groups of 41, 41 and 38 it is 60 - 20 - 0 = 40, then -1, then -41, each
        // times blockHeight / 120. The first group goes up, as y points upwards.
        if (groups.size() > 1)
            v = double(n / 2 - a / 2 - first) * double(blockHeight) / double(n);
        write(std::move(body), v, groups.size() > 1 ? double(blockHeight) * a / n : double(blockHeight));
    }
    return out;
}

DRW_LWPolyline* DXF_IO::addPolyline(const std::vector<VORN::Vector3>& points, std::string_view layer, float width,
                                    std::string_view lineType, int colour)
{
    if (!data)
        return nullptr;
    auto* p = newRecord<DRW_LWPolyline>();
    p->vertlist.reserve(points.size());
    // A lightweight polyline is flat, so z is dropped. The bulge of 0 makes straight segments.
    for (const VORN::Vector3& v : points)
        p->addVertex(DRW_Vertex2D(v.x, v.y, 0.0));
    p->width = width;
    setCommon(*p, layer, lineType, colour);
    p->lWeight = DRW_LW_Conv::widthByLayer;
    if (!store(p))
        return nullptr;
    return p;
}

// The hatch has no boundary yet: the caller adds that with addHatchBoundary(). Besides its place
// among the entities it is listed in the hatches of its block, or in the document's for model
// space.
DRW_Hatch* DXF_IO::addHatch(const VORN::Vector3& basePoint, std::string_view layer, std::string_view pattern)
{
    if (!data)
        return nullptr;
    auto* h = newRecord<DRW_Hatch>();
    h->basePoint = toCoord(basePoint);
    h->name = std::string(pattern);
    h->solid = 1;
    h->associative = 1;
    h->layer = layer;
    if (!store(h))
        return nullptr;
    // store left the thread's cached block current: the block the hatch went to, or null for
    // model space.
    if (!hatchesRegisteredLocked && threadTop.top) {
        threadTop.top->hatches.push_back(h);
        return h;
    }
    DocumentLock lock(mutex);
    hatches.push_back(h);
    return h;
}

// A null hatch or boundary, as a writer returns for a dropped record, changes nothing. The loop
// does not keep the boundary alive, so the boundary must live as long as the loop is used.
void DXF_IO::addHatchBoundary(DRW_Hatch* hatch, DRW_Entity* boundary)
{
    if (!hatch || !boundary)
        return;
    auto loop = std::make_shared<DRW_HatchLoop>(7);
    // The boundary belongs to its block; the loop only refers to it.
    loop->objlist.push_back(std::shared_ptr<DRW_Entity>(boundary, [](DRW_Entity*) {}));
    hatch->appendLoop(std::move(loop));
}

DRW_Insert* DXF_IO::addInsert(const VORN::Vector3& position, std::string_view layer, std::string_view blockName,
                              float scale, float rotation, const VORN::Vector3& normal)
{
    if (!data)
        return nullptr;
    if (insertsOpenBlock(blockName)) {
        // A block inside itself has no end: CAD programs refuse such a file or crash on it.
        consolePrint("块“" + escapeConsoleMarkup(blockName) + "”不能插入到自身或包含它的块中，已忽略该插入",
                     kConsoleError, kConsoleBlack);
        return nullptr;
    }
    auto* insert = newRecord<DRW_Insert>();
    insert->basePoint = toCoord(position);
    insert->layer = layer;
    insert->name = std::string(blockName);
    insert->xscale = scale;
    insert->yscale = scale;
    insert->zscale = 1.0;
    // A rotation this close to 0 counts as none. The normal is then left out too, and the insert
    // keeps the angle and direction it was made with.
    if (std::fabs(rotation) > 1.1920929e-7f) {
        insert->angle = rotation;
        DRW_Coord n = toCoord(normal);
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // The negated comparison also catches a NaN length. A normal without a usable direction is
        // replaced by the z axis, which avoids a division by zero.
        if (!(len >= 1e-9) || !std::isfinite(len))
            n = DRW_Coord(0, 0, 1);
        else
            n = DRW_Coord(n.x / len, n.y / len, n.z / len);
        insert->setExtPoint(n);
    }
    if (!store(insert))
        return nullptr;
    return insert;
}

// Kinds 0 and 1 make a linear dimension, other kinds an aligned one. The angle is used by the
// linear ones only, and only above 0. A dimension with a point that is not finite is dropped, and
// the result is null.
DRW_DimAligned* DXF_IO::addLinearDimension(const VORN::Vector3& dimensionLinePoint, const VORN::Vector3& textPoint,
                                           const VORN::Vector3& firstOrigin, const VORN::Vector3& secondOrigin,
                                           std::string_view layer, unsigned kind, double angle)
{
    if (!data)
        return nullptr;
    DRW_DimAligned* dim;
    if (kind <= 1) {
        auto* linear = newRecord<DRW_DimLinear>();
        linear->type = kind == 0 ? 32 : 160;
        if (angle > 0)
            linear->angle = angle;
        dim = linear;
    } else {
        dim = newRecord<DRW_DimAligned>();
        dim->type = 33;
    }
    dim->defPoint = toCoord(dimensionLinePoint);
    dim->textPoint = toCoord(textPoint);
    dim->def1 = toCoord(firstOrigin);
    dim->def2 = toCoord(secondOrigin);
    dim->layer = layer;
    // The style is named, not copied. setDimScaleOverride() and setDimLinearFactorOverride()
    // change single values of it for one dimension.
    dim->style = "JZ_25";
    dim->align = 5;
    dim->linesty = 1;
    if (!store(dim))
        return nullptr;
    return dim;
}

namespace {

// Sets one pair of the ACAD DSTYLE override list (1070 the style group code, then its value),
// creating the list or replacing the pair's value.
void setDimstyleOverride(DRW_Dimension* dimension, int groupCode, double value)
{
    if (!dimension)
        return;
    std::vector<DRW_Variant>& ext = dimension->extData();
    size_t app = ext.size();
    for (size_t i = 0; i < ext.size(); ++i)
        if (ext[i].code == 1001 && ext[i].type == DRW_Variant::STRING && ext[i].sdata == "ACAD") {
            app = i;
            break;
        }
    if (app == ext.size()) {
        ext.emplace_back(1001, std::string("ACAD"));
        ext.emplace_back(1000, std::string("DSTYLE"));
        ext.emplace_back(1002, std::string("{"));
        ext.emplace_back(1070, dint32(groupCode));
        ext.emplace_back(1040, value);
        ext.emplace_back(1002, std::string("}"));
        return;
    }
    // Inside the application's items: find "DSTYLE" and its braces.
    size_t end = app + 1;
    // The items of an application run up to the next 1001 or to the end of the data.
    while (end < ext.size() && ext[end].code != 1001)
        ++end;
    size_t open = end;
    for (size_t i = app + 1; i + 1 < end; ++i)
        if (ext[i].code == 1000 && ext[i].type == DRW_Variant::STRING && ext[i].sdata == "DSTYLE" &&
            ext[i + 1].code == 1002 && ext[i + 1].sdata == "{") {
            open = i + 1;
            break;
        }
    // There is ACAD data but no override list in it: a complete list goes behind the ACAD items,
    // ahead of the next application's.
    if (open == end) {
        const DRW_Variant list[] = {DRW_Variant(1000, std::string("DSTYLE")), DRW_Variant(1002, std::string("{")),
                                    DRW_Variant(1070, dint32(groupCode)), DRW_Variant(1040, value),
                                    DRW_Variant(1002, std::string("}"))};
        ext.insert(ext.begin() + std::ptrdiff_t(end), std::begin(list), std::end(list));
        return;
    }
    size_t close = open + 1;
    for (; close < end; ++close) {
        const DRW_Variant& v = ext[close];
        if (v.code == 1002 && v.sdata == "}")
            break;
        if (v.code == 1070 && v.type == DRW_Variant::INTEGER && close + 1 < end) {
            // Replacing the value keeps one pair for each group code, so a repeated call does not
            // pile up entries.
            if (v.idata == groupCode) {
                ext[close + 1] = DRW_Variant(1040, value);
                return;
            }
            // A value may be a 1070 item itself. Were it not skipped, a value of 40 would be taken
            // for group code 40.
            ++close;  // skip the value
        }
    }
    // The new pair goes in front of the closing brace: a scale followed by a linear factor gives {
    // 40 scale 144 factor }.
    const DRW_Variant pair[] = {DRW_Variant(1070, dint32(groupCode)), DRW_Variant(1040, value)};
    ext.insert(ext.begin() + std::ptrdiff_t(close), std::begin(pair), std::end(pair));
}

}  // namespace

void DXF_IO::setDimScaleOverride(DRW_Dimension* dimension, double scale)
{
    setDimstyleOverride(dimension, 40, scale);
}

void DXF_IO::setDimLinearFactorOverride(DRW_Dimension* dimension, double factor)
{
    setDimstyleOverride(dimension, 144, factor);
}

// ------------------------------------------------------------------------------ model geometry

std::pair<VORN::Vector2, VORN::Vector2> DXF_IO::addSegments(
    const std::shared_ptr<std::vector<VORN::Vector2>>& points, std::string_view layer, std::string_view lineType)
{
    // The points are taken in pairs, 0-1, 2-3 and so on, and a last single point is left out. The
    // lines are written in millimetres, but the extent returned stays in the units of the points.
    // With fewer than two points it is zero at the origin.
    if (!points || points->size() < 2)
        return {VORN::Vector2(0, 0), VORN::Vector2(0, 0)};
    VORN::Vector2 lo(3.4028235e38f, 3.4028235e38f), hi(-3.4028235e38f, -3.4028235e38f);
    const auto& list = *points;
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        const VORN::Vector2& p = list[i];
        const VORN::Vector2& q = list[i + 1];
        for (const VORN::Vector2* v : {&p, &q}) {
            lo.x = std::min(lo.x, v->x);
            lo.y = std::min(lo.y, v->y);
            hi.x = std::max(hi.x, v->x);
            hi.y = std::max(hi.y, v->y);
        }
        lineRecord(DRW_Coord(double(p.x) * 1000.0, double(p.y) * 1000.0, 0),
                   DRW_Coord(double(q.x) * 1000.0, double(q.y) * 1000.0, 0), layer, lineType, DRW::ColorByLayer);
    }
    return {lo, hi};
}

DRW_Entity* DXF_IO::addSingleLine(const SingleLine& line, const VORN::Vector3& offset, std::string_view layer,
                                  int planeSelector, float scale, bool suppressCircles)
{
    const auto& vs = line.vertices;
    return singleLineRecord(
        line, vs.size(), [&vs](size_t i) -> const SingleLine::Vertex& { return vs[i]; }, offset, layer,
        planeSelector, scale, suppressCircles);
}

// The vertices are moved as they are read, so the line itself is not copied or changed. The move
// comes before the scale and the offset after it: x = 0 with move 2, scale 0.5 and offset 1 gives
// (2 x 0.5 + 1) x 1000 = 2000.
DRW_Entity* DXF_IO::addSingleLineMoved(const SingleLine& line, const VORN::Vector3& move, const VORN::Vector3& offset,
                                       std::string_view layer, int planeSelector, float scale, bool suppressCircles)
{
    const auto& vs = line.vertices;
    return singleLineRecord(
        line, vs.size(),
        [&vs, &move](size_t i) {
            SingleLine::Vertex v = vs[i];
            v.x += move.x;
            v.y += move.y;
            v.z += move.z;
            return v;
        },
        offset, layer, planeSelector, scale, suppressCircles);
}

// Writes the line as one polyline with bulges, or as a circle in the case below. The x axis and
// either y or, with planeSelector 1, z become the axes of the drawing. vertexAt may return a
// reference or a value, which lets the plain and the moved line share this code. The result is
// null for fewer than two vertices or when nothing is stored.
template <class VertexAt>
DRW_Entity* DXF_IO::singleLineRecord(const SingleLine& line, size_t count, const VertexAt& vertexAt,
                                     const VORN::Vector3& offset, std::string_view layer, int planeSelector,
                                     float scale, bool suppressCircles)
{
    if (count < 2 || !data)
        return nullptr;
    auto second = [planeSelector](const SingleLine::Vertex& v) { return planeSelector == 1 ? v.z : v.y; };
    auto X = [&](const SingleLine::Vertex& v) { return (double(v.x) * scale + offset.x) * 1000.0; };
    auto Y = [&](const SingleLine::Vertex& v) { return (double(second(v)) * scale + offset.y) * 1000.0; };

    // Two equal arcs there and back between two points are taken as a circle with these points at
    // the ends of a diameter. For (0, 0) and (2, 0) at scale 1 the centre is (1, 0) and the radius
    // 1000 mm.
    if (count == 2 && line.closed && vertexAt(0).arcValue == vertexAt(1).arcValue && vertexAt(0).arcValue != 0.0f) {
        if (suppressCircles)
            return nullptr;
        const SingleLine::Vertex a = vertexAt(0), b = vertexAt(1);
        SingleLine::Vertex mid;
        mid.x = (a.x + b.x) * 0.5f;
        mid.y = (a.y + b.y) * 0.5f;
        mid.z = (a.z + b.z) * 0.5f;
        const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5 * scale * 1000.0;
        return circleRecord(DRW_Coord(X(mid), Y(mid), 0), r, layer, kByLayerName, DRW::ColorByLayer);
    }

    auto* p = newRecord<DRW_LWPolyline>();
    p->layer = layer;
    p->lWeight = DRW_LW_Conv::widthByLayer;
    // Positions 0 to 4 in the library give the colours 1 to 5; other positions, and a name not
    // found, give 6.
    if (line.kind == 4) {
        const int pos = getPropertyLibrary(3).indexOf(line.refName2);
        p->color = pos >= 0 && pos <= 4 ? pos + 1 : 6;
    }
    p->vertlist.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const SingleLine::Vertex P = vertexAt(i);
        // An arc is stored at the end of its segment, while DXF wants the bulge at the start, so P
        // takes it from the next vertex. The last vertex looks at the first, which matters for a
        // closed line.
        const SingleLine::Vertex N = vertexAt(i + 1 == count ? 0 : i + 1);
        double bulge = 0.0;
        // With an arc mode the value is a bulge already, only with the opposite sign. Otherwise it
        // is a radius, and the bulge is worked out below.
        if (line.arcMode != 0) {
            bulge = -double(N.arcValue);
        } else if (N.arcValue != 0.0f) {
            const double r = N.arcValue;
            const double px = P.x, pc = second(P), nx = N.x, nc = second(N);
            const double d = std::hypot(nx - px, nc - pc);
            // Points that coincide give no direction, so the bulge stays 0.
            if (d >= 1e-9) {
                const double ux = (nx - px) / d, uc = (nc - pc) / d;
                const double normX = r < 0 ? -uc : uc, normC = r < 0 ? ux : -ux;
                // The distance of the centre from the chord. The absolute value keeps the root
                // real when rounding makes the radius slightly less than half the chord.
                const double h = std::sqrt(std::fabs(r * r - d * d / 4));
                const double cx = (px + nx) / 2 + normX * h, cc = (pc + nc) / 2 + normC * h;
                // The middle of the arc, on the far side of the chord from the centre. The point
                // halfway from it to P then gives the bulge as the tangent of a quarter of the
                // arc's angle. For P (0, 0), N (2, 0) and r = 1 the centre is (1, 0), the arc's
                // middle (1, 1) and the halfway point (0.5, 0.5), so the bulge is 1, a half
                // circle.
                const double ax = cx - normX * std::fabs(r), ac = cc - normC * std::fabs(r);
                const double qx = (ax + px) / 2, qc = (ac + pc) / 2;
                const double qc2 = std::hypot(qx - cx, qc - cc);
                bulge = qc2 > 1e-12 ? std::hypot(qx - px, qc - pc) / qc2 : 0.0;
                // The size is known, and the sign comes from the turn at P, so the vertex before P
                // is needed; for the first vertex that is the last one.
                const SingleLine::Vertex S = vertexAt(i == 0 ? count - 1 : i - 1);
                double t1x = px - S.x, t1c = pc - second(S);
                const double l1 = std::hypot(t1x, t1c);
                if (l1 > 0) {
                    t1x /= l1;
                    t1c /= l1;
                }
                // Positive for a left turn from the previous segment to this chord. A left turn
                // with a positive radius or a right turn with a negative one makes the bulge
                // negative, which is a clockwise arc in DXF. Coming down from (0, 1) to (0, 0) and
                // on to (2, 0), k is 1. A k of 0, straight on or without a previous direction,
                // leaves it positive.
                const double k = t1x * uc - t1c * ux;
                if ((k > 0 && r > 0) || (k < 0 && r < 0))
                    bulge = -bulge;
            }
        }
        p->addVertex(DRW_Vertex2D(X(P), Y(P), bulge));
    }
    // The flag closes the polyline from the last vertex to the first, so the first one is not
    // repeated.
    if (line.closed)
        p->flags |= 1;
    if (!store(p))
        return nullptr;
    return p;
}

// Lines that give no entity are left out of the result, so its positions need not match those of
// the input.
std::vector<DRW_Entity*> DXF_IO::addMultiLine(const MultiLine& lines, const VORN::Vector3& offset,
                                              std::string_view layer, float scale, bool suppressCircles)
{
    std::vector<DRW_Entity*> out;
    const SingleLineList copy = lines.lines;
    for (const SingleLine& line : copy)
        if (DRW_Entity* e = addSingleLine(line, offset, layer, 0, scale, suppressCircles))
            out.push_back(e);
    return out;
}

// ------------------------------------------------------------------------------ layers

void DXF_IO::createLayers()
{
    if (!hasDrawing())
        return;
    // Appends a record without looking for one of the same name, so createLayers() is meant to run
    // once for a drawing.
    auto declare = [this](std::string_view name, int colour) {
        DRW_Layer layer;  // the library's defaults: "CONTINUOUS", default weight, plotted
        layer.name = std::string(name);
        layer.color = colour;
        // No true colour, so the colour number above applies.
        layer.color24 = -1;
        if (name == kLayerAxis)
            layer.lineType = std::string(kLayerAxisLineType);
        addLayer(layer);
    };
    // Names and colours stand in two tables under the same index: a layer put into one needs its
    // colour at the same place in the other.
    for (int i = 0; i < kDeclaredDrawingLayerCount; ++i)
        declare(drawingLayerTable[size_t(i)], drawingLayerColours[size_t(i)]);
    // Entities are drawn on these too; without a record a CAD program would invent one.
    for (int i = kDeclaredDrawingLayerCount; i < kDrawingLayerCount; ++i)
        declare(drawingLayerTable[size_t(i)], 7);
    declare(kLayerNonBearingWall, 7);
    declare(kLayerAxisNumber, 7);
}

}  // namespace zel
