// The per-object record: save, load (by archive version), copy by record and the unique id.
#include <cxxabi.h>

#include <atomic>
#include <ctime>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/BaseObject.h"
#include "model/BaseObjectServices.h"
#include "model/ObjectRecordText.h"

namespace zel {

namespace {

// Bumped for every object made, by every thread that makes objects: on a cache line of its own,
// so that the read-mostly data next to it (factory table, shader switch) is not dragged along.
struct alignas(64) {
    std::atomic<uint32_t> value{0};
} uniqueIdCounterLine;
std::atomic<uint32_t>& uniqueIdCounter = uniqueIdCounterLine.value;

void readByte(Loader& l, uint8_t& out)
{
    // The flag fields are uint8_t, which cannot bind to the reader's bool, so the value goes
    // through a local and is stored as exactly 0 or 1.
    bool b = false;
    l.readBoolOrThrow(b);
    out = b ? 1 : 0;
}

// Removes every "[]" (repeating until none is left), then leading and trailing blanks and tabs.
std::string cleanName(std::string text)
{
    // The search restarts from the beginning because a removal can form a new pair: "a[[]]b"
    // becomes "a[]b", then "ab".
    for (size_t at = text.find("[]"); at != std::string::npos; at = text.find("[]"))
        text.erase(at, 2);
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

int64_t newUniqueId()
{
    // Relaxed order is enough: the ids need distinct counter values, and no other data is
    // published through the counter.
    const uint32_t counter = uniqueIdCounter.fetch_add(1, std::memory_order_relaxed);
    const uint64_t seconds = static_cast<uint32_t>(std::time(nullptr));
    // The low 24 counter bits land in bits 8 to 31 and the lowest byte stays zero: counter 5 gives
    // the low word 0x500. After 0xFFFFFF the counter part starts again at 0, and the seconds tell
    // the ids apart.
    return static_cast<int64_t>((seconds << 32) | (static_cast<uint64_t>(counter & 0xFFFFFF) << 8));
}

int64_t BaseObject::getUniqueId()
{
    // Zero stands for "no id yet", so the first request changes the object.
    if (uniqueId == 0)
        uniqueId = newUniqueId();
    return uniqueId;
}

std::string BaseObject::className() const
{
    // The most derived class, as the text after the first "::" of its qualified name.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Falls back to the mangled name when demangling fails. The text is copied here because the
    // buffer is freed on the next line; freeing null is harmless.
    std::string qualified = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    const size_t sep = qualified.find("::");
    // "zel::BaseObject" gives "BaseObject"; only the first qualifier goes, so "a::b::C" would give
    // "b::C".
    return sep == std::string::npos ? qualified : qualified.substr(sep + 2);
}

// The order and types of these writes are the record format. load reads them back in the same
// sequence, so a new field goes at the end here, with a raised archive version and a matching
// version test there.
void BaseObject::save(ArchiveWriter& w) const
{
    w.writeString("[BO]" + className());
    LoadableIDObject::save(w);
    w.writeWord32(stateFlags);
    BaseObjectServices& services = baseObjectServices();
    const std::shared_ptr<SearchResult> result = searchResult.lock();
    // Zero is written when there is no linked result or it has already gone.
    w.writeWord32(result ? services.resultId(*result) : 0);
    saveTransform(w);
    w.writeBool(layerColours);
    w.writeBool(fromDrawing);
    w.writeBool(spareFlag);
    w.writeInt(orientationMarkAngle);
    w.writeVarint(number);
    w.writeBool(verbatimName);
    w.writeString(name);
    w.writeBool(autoNumbered);
    w.writeVarint(auxNumber);
    // The 1 or 0 tells load whether a nested record follows; the reference graph below works the
    // same way.
    w.writeInt(drawingResult ? 1 : 0);
    if (drawingResult)
        services.saveSheetResult(*drawingResult, w);
    w.writeInt(referenceGraph ? 1 : 0);
    if (referenceGraph)
        services.saveReferenceGraph(*referenceGraph, w);
    // Copied under the lock and written after it, so the child lock is not held while the archive
    // is written. Only the marks under key 64 are kept in the record.
    std::vector<VORN::Aabb> marks;
    {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        auto it = checkMarks.find(64);
        if (it != checkMarks.end())
            marks = it->second;
    }
    w.writeInt(static_cast<int64_t>(marks.size()));
    for (const VORN::Aabb& b : marks)
        for (float f : {b.m_center.x, b.m_center.y, b.m_center.z, b.m_halfSize.x, b.m_halfSize.y, b.m_halfSize.z})
            w.writeFloat(f);
    w.writeString(mouldName);
    w.writeWord32(auxCode);
    w.writeBool(crossFloorNumbering);
}

// Fields newer than the record's version are not read and keep the value the object already has.
// Failed reads throw, which can leave the object partly loaded.
bool BaseObject::load(Loader& l, int32_t version)
{
    bool result = true;
    if (version >= 252) {
        std::string tag;
        l.readStringOrThrow(tag);
        // A record tagged as the plain base class makes the answer false, but reading goes on so
        // that the loader still ends up past the whole record.
        if (tag == "[BO]BaseObject")
            result = false;
    }
    LoadableIDObject::load(l, version);
    uint32_t state = 0;
    l.readWord32OrThrow(state);
    // Drops passing state such as ghosted and highlighted: 0x107 loads as 0x3. The removed and
    // locked bits survive.
    stateFlags = state & ~kStateClearedOnLoad;
    // Only the id is kept here; searchResult itself is not set by this method.
    l.readWord32OrThrow(storedSearchResultId);
    loadTransform(l);
    if (version >= 134)
        readByte(l, layerColours);
    if (version >= 352)
        readByte(l, fromDrawing);
    if (version >= 369)
        readByte(l, spareFlag);
    if (version >= 201)
        l.readIntOrThrow(orientationMarkAngle);
    if (version >= 276) {
        l.readInt64OrThrow(number);
        readByte(l, verbatimName);
        std::string text;
        l.readStringOrThrow(text);
        name = cleanName(std::move(text));
        readByte(l, autoNumbered);
        l.readInt64OrThrow(auxNumber);
    }
    if (version >= 384) {
        int32_t flag = 0;
        l.readIntOrThrow(flag);
        BaseObjectServices& services = baseObjectServices();
        if (flag == 1) {
            auto record = services.makeSheetResult();
            // Without an object to read into, the nested record could not be consumed and the
            // fields after it would be misread.
            if (!record)
                throw LoaderError();
            drawingResult = record;
            services.loadSheetResult(*record, l, version);
        }
        l.readIntOrThrow(flag);
        if (flag == 1) {
            std::shared_ptr<StrReferenceGraph> graph = services.loadReferenceGraph(l, version);
            // A reload into a live object replaces its drawing: the objects of the former
            // drawing leave, so that repeated reloads (undo, redo) do not pile them up.
            if (std::shared_ptr<StrReferenceGraph> former = referenceGraph)
                services.forEachReferenceObject(*former, [this](const std::shared_ptr<BaseObject>& o) {
                    removeChild(o.get(), false);
                });
            referenceGraph = graph;
            // addChild needs this object to be shared-owned, so loading a record with a graph into
            // one that is not raises std::bad_weak_ptr.
            services.forEachReferenceObject(*graph, [this](const std::shared_ptr<BaseObject>& o) { addChild(o); });
        }
    }
    if (version >= 407) {
        int32_t n = 0;
        l.readCountOrThrow(n, 6);
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        // An empty list removes the key, so marks from before a reload do not linger.
        if (n == 0) {
            checkMarks.erase(64);
        } else {
            std::vector<VORN::Aabb>& marks = checkMarks[64];
            marks.resize(static_cast<size_t>(n), VORN::Aabb::BOX_ZERO);
            for (VORN::Aabb& b : marks) {
                float v[6];
                for (float& f : v)
                    l.readFloatOrThrow(f);
                b = VORN::Aabb(VORN::Vector3(v[0], v[1], v[2]), VORN::Vector3(v[3], v[4], v[5]));
            }
        }
    }
    if (version >= 431)
        l.readStringOrThrow(mouldName);
    if (version >= 435)
        l.readWord32OrThrow(auxCode);
    if (version >= 463)
        readByte(l, crossFloorNumbering);
    return result;
}

// Copies through the text of a record, so only what save writes and load restores is carried over.
void BaseObject::copyByRecord(BaseObject& source)
{
    Loader reader(saveObjectToString(source));
    load(reader, kArchiveVersion);
    // Must come after load, so that whatever id the record brought is replaced by one of the
    // copy's own.
    uniqueId = newUniqueId();
    std::shared_ptr<SearchResult> result = source.searchResult.lock();
    auto sourceOwner = source.owner.lock();
    auto ownOwner = owner.lock();
    // The linked result is duplicated only when both objects sit directly under an owner of type
    // 0x10; otherwise the link is left as it was.
    if (result && sourceOwner && sourceOwner->getTypeFlag() == 0x10 && ownOwner && ownOwner->getTypeFlag() == 0x10) {
        if (std::shared_ptr<SearchResult> copy = baseObjectServices().copyResultOnto(*ownOwner, *result))
            linkReference(copy);
    }
}

}  // namespace zel
