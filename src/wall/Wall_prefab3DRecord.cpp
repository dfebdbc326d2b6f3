// The wall's record in the project archive: the parts, segments, size, reference drawing, main
// settings, added bar groups, built-in items, tubes, free openings, zones and the pierce data,
// read back by the file's version.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "model/RecordMergeScope.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/StrReferenceGraph.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/SubWallSettingManager.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"
#include "wallpart/subwall_windowplate_base.h"

namespace zel {

namespace {

// Smallest encodings, to bound counts by the bytes left.
constexpr size_t kMinSegmentBytes = 2 + 6;  // opening count, part count, six side-plate flags
// The key and four floats, at one byte each at the least.
constexpr size_t kMinOpeningBytes = 5;
constexpr size_t kMinPartBytes = 2;
constexpr size_t kMinItemBytes = 3;  // name and two floats
constexpr size_t kMinLineBytes = 2;

// The values are read just to move past them. Each must be consumed, or every later field would be
// read from the wrong place.
void skipFloats(Loader& l, int n)
{
    float ignored = 0;
    for (int i = 0; i < n; ++i)
        l.readFloatOrThrow(ignored);
}

void skipStrings(Loader& l, int n)
{
    std::string ignored;
    for (int i = 0; i < n; ++i)
        l.readStringOrThrow(ignored);
}

// Loading into a temporary lets the record's own code decide how many bytes it takes in this
// version.
void skipIdRecord(Loader& l, int32_t version)
{
    LoadableIDObject scratch;
    scratch.load(l, version);
}

// Throws when the count cannot fit in the bytes left: 1000 entries of at least 5 bytes need 5000.
// This stops a damaged count before a list is resized to it.
int32_t readCount(Loader& l, size_t minBytes)
{
    int32_t n = 0;
    l.readCountOrThrow(n, minBytes);
    return n;
}

void skipLines(Loader& l, int32_t version, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        SingleLine line;
        line.load(l, version, currentRecordMergeContext());
    }
}

// The optional bar-group record: a flag, then the group when it holds a live bar with a shape
// other than a hoop.
void writeOptionalGroup(ArchiveWriter& w, const RebarBatch* group)
{
    bool present = false;
    if (group)
        for (const auto& bar : group->copyRebarList(false))
            if (bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty()) {
                present = true;
                break;
            }
    // The flag is written for a null group too, because the reader expects one at this place in
    // any case.
    w.writeBool(present);
    if (present)
        group->save(w);
}

// True when the hoop record belongs to one of the wall's live body parts or end members.
bool ownsHoopSetting(const Wall_prefab3D& wall, const subwall_flatHoopSetting& setting)
{
    for (int32_t kind : {subwall_base::kFlat, subwall_base::kEndpoint})
        for (subwall_base* part : wall.subWallsOfKind(kind)) {
            // Compares addresses and not values: a different record with equal settings does not
            // belong to the wall.
            if (auto* flat = dynamic_cast<subwall_flat*>(part); flat && flat->hoopSetting.get() == &setting)
                return true;
            if (auto* member = dynamic_cast<subwall_endpoint*>(part); member && member->hoopSetting.get() == &setting)
                return true;
        }
    return false;
}

}  // namespace

// ---- Segment record -------------------------------------------------------------------------------

void WallSegment::save(ArchiveWriter& w) const
{
    // WallSegment::load reads in this same order: openings, parts, then the side plates. The
    // segment length is not written, as the reader derives it.
    w.writeInt(int32_t(openings.size()));
    for (const auto& [key, o] : openings) {
        w.writeInt(key);
        w.writeFloat(o.x0);
        w.writeFloat(o.x1);
        w.writeFloat(o.bottom);
        w.writeFloat(o.top);
    }
    w.writeInt(int32_t(parts.size()));
    for (const subwall_base* part : parts) {
        // The kind precedes the part's record because the reader must find or make the right
        // object before it can load into it.
        w.writeInt(part->kind);
        part->save(w);
    }
    // Each pair writes two flags, 0x20000 first. Plates carry no kind in the file; their position
    // alone tells which is which.
    for (const auto& [plate20000, plate10000] : sidePlates)
        for (const subwall_base* plate : {plate20000, plate10000}) {
            w.writeBool(plate != nullptr);
            if (plate)
                plate->save(w);
        }
}

// Asks reuse for an existing part by slot and kind, and makes a new one when there is none. Parts
// are appended without clearing the list, so the segment has to be fresh, as readSubWallLayout
// provides it. Files before version 224 hold no segment record.
void WallSegment::load(Loader& l, int32_t version, const std::function<subwall_base*(int, int32_t)>& reuse)
{
    if (version < 224)
        return;
    openings.clear();
    const int32_t m = readCount(l, kMinOpeningBytes);
    for (int32_t i = 0; i < m; ++i) {
        SegmentOpening o;
        l.readIntOrThrow(o.key);
        l.readFloatOrThrow(o.x0).readFloatOrThrow(o.x1).readFloatOrThrow(o.bottom).readFloatOrThrow(o.top);
        openings[o.key] = o;
    }
    const int32_t k = readCount(l, kMinPartBytes);
    for (int32_t i = 0; i < k; ++i) {
        int32_t kind = 0;
        l.readIntOrThrow(kind);
        subwall_base* part = reuse ? reuse(i, kind) : nullptr;
        if (!part)
            part = owner->wallPartFactory(kind);
        // A part the factory cannot make is damage; loading into nothing would misread the rest.
        if (!part)
            throw LoaderError();
        parts.push_back(part);
        if (!part->load(l, version))
            throw LoaderError();
    }
    int pair = 0;
    for (auto& [plate20000, plate10000] : sidePlates) {
        for (auto [slot, code] : {std::pair{&plate20000, 0x20000}, std::pair{&plate10000, 0x10000}}) {
            bool present = false;
            l.readBoolOrThrow(present);
            if (!present)
                continue;
            // Plate slots start at 100 to stay apart from the part indices. The second pair, pair
            // = 1, asks for 102 with code 0x20000 and 103 with 0x10000, the same keys under which
            // readSubWallLayout stored them.
            subwall_base* plate = reuse ? reuse(100 + 2 * pair + (code == 0x10000 ? 1 : 0), code) : nullptr;
            if (!plate)
                plate = owner->wallPartFactory(code);
            *slot = plate;
            if (!plate->load(l, version))
                throw LoaderError();
        }
        ++pair;
    }
    // The width comes from the first part or, in a segment without parts, from the opening: x0 =
    // 1.2 and x1 = 2.1 give 0.9. With neither, the length stays as it was constructed.
    if (!parts.empty())
        length = parts.front()->size.x;
    else if (const SegmentOpening* o = firstOpening())
        length = o->x1 - o->x0;
}

// ---- Wall record --------------------------------------------------------------------------------

void Wall_prefab3D::readRect4(Loader& l, Rect& out)
{
    // Order left, top, right, bottom, as save writes the entries of rectList.
    l.readFloatOrThrow(out.left).readFloatOrThrow(out.top).readFloatOrThrow(out.right).readFloatOrThrow(out.bottom);
}

void Wall_prefab3D::save(ArchiveWriter& w) const
{
    // The sequence of writes from here on is the file format. Load reads the same sequence with a
    // version check in front of each later addition, so a change here needs a matching one there
    // and a new version.
    BaseObject::save(w);
    writeSubWallLayout(w);
    w.writeInt(0);  // obsolete lists 1 and 2
    w.writeInt(0);
    w.writeInt(0);  // obsolete lists 3 and 4
    w.writeInt(0);
    w.writeFloat(size.x);
    w.writeFloat(size.y);
    w.writeFloat(size.z);
    if (referenceDrawing) {
        w.writeInt(1);
        // Just the id is stored; load looks the drawing up among the manager's reference drawings.
        w.writeWord32(referenceDrawing->runtimeId);
    } else {
        w.writeInt(0);
    }
    mainSetting->save(w);
    // The reader takes the groups by order and does not compare the tags, so this order and the
    // one in load have to agree.
    for (const auto& [tag, group] : {std::pair{"[cv]", barGroupCV}, std::pair{"[ch]", barGroupCH},
                                     std::pair{"[cs]", barGroupCS}}) {
        w.writeString(tag);
        writeOptionalGroup(w, group);
    }
    w.writeInt(0);  // obsolete list 5
    w.writeInt(int32_t(buildIns.size()));
    for (const auto& item : buildIns) {
        // The type code goes first so that the reader can create the right kind of item before
        // loading it.
        w.writeInt(item->typeCode);
        item->save(w);
    }
    w.writeInt(int32_t(tubes.size()));
    for (const auto& tube : tubes) {
        w.writeInt(tube->typeCode);
        tube->save(w);
    }
    w.writeInt(int32_t(openingOutlines.size()));
    for (const SingleLine& line : openingOutlines)
        line.save(w);
    w.writeInt(0);  // obsolete outline list
    for (const auto* list : {&spanListA, &spanListB}) {
        w.writeInt(int32_t(list->size()));
        for (const auto& [from, to] : *list) {
            w.writeFloat(from);
            w.writeFloat(to);
        }
    }
    // The placement follows when the flag is set, and the reader skips it under the same
    // condition.
    w.writeBool(hasStoredPlacement);
    if (hasStoredPlacement) {
        w.writeFloat(storedPosition.x);
        w.writeFloat(storedPosition.y);
        w.writeFloat(storedPosition.z);
        w.writeQuaternion(storedOrientation);
    }
    w.writeInt(int32_t(rectList.size()));
    for (const Rect& r : rectList) {
        w.writeFloat(r.left);
        w.writeFloat(r.top);
        w.writeFloat(r.right);
        w.writeFloat(r.bottom);
    }
    w.writeString("[pe]");
    writeOptionalGroup(w, barGroupPE);
    // The number of lists is not written; both sides loop over the same fixed member.
    for (const auto& list : peIndexLists) {
        w.writeInt(int32_t(list.size()));
        for (int32_t index : list)
            w.writeInt(index);
    }
    // The pierce data just written is current. The writer is const to its callers; the flag is
    // the wall's own regeneration state.
    const_cast<Wall_prefab3D*>(this)->regenFlags[2] = 0;
}

namespace {

// The optional bar-group record into the wall's field, the group made on first need.
void readOptionalGroup(Wall_prefab3D& wall, Loader& l, int32_t version, RebarBatch*& field)
{
    bool present = false;
    l.readBoolOrThrow(present);
    if (!present)
        return;
    // A later load reads into the same group, so it is created and styled once. The wall owns it
    // as a child, and the field is a plain pointer to it.
    if (!field) {
        auto group = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(RebarBatch::kTypeFlag));
        if (!group)
            throw LoaderError();
        wall.addChild(group);
        // Keeps the top two bits of the mask and replaces the lower thirty with the single bit
        // 0x04000000.
        group->queryMask = (group->queryMask & 0xC0000000u) | 0x04000000u;
        group->updateQueryFlags(false);
        group->setLayerIndex(19);
        const Colour3 colour{{35.0f / 255.0f, 24.0f / 255.0f, 97.0f / 255.0f}};
        group->setCustomColour(colour);
        group->setSecondCustomColour(colour);
        group->addColourFlags(0x1, true);
        field = group.get();
    }
    if (!field->load(l, version))
        throw LoaderError();
    field->buildRingsReadWithoutLines();
}

// Entry of obsolete list 4: id, a built-in mesh object record and a text, three floats, an
// optional int, an optional count and, when it is above 0, one line.
void skipObsoleteMeshEntry(Loader& l, int32_t version)
{
    skipIdRecord(l, version);
    const auto scratch = std::make_shared<WallBuildIn_Mesh>();
    // The qualified call reads the base object's record alone; the fields that follow in this old
    // entry are skipped one by one.
    if (!scratch->BaseObject::load(l, version))
        throw LoaderError();
    skipStrings(l, 1);
    skipFloats(l, 3);
    int32_t ignored = 0, c = 0;
    l.readInt(ignored);
    if (l.readInt(c) && c > 0)
        skipLines(l, version, 1);
}

}  // namespace

// The four single parts go out as flag and record, without a kind. Their order, beam, outer leaf,
// insulation and merged body, must match the kinds 1, 2, 4 and 8 in readSubWallLayout.
void Wall_prefab3D::writeSubWallLayout(ArchiveWriter& w) const
{
    for (const subwall_base* part : {static_cast<const subwall_base*>(beamPart),
                                     static_cast<const subwall_base*>(outerLeafPart),
                                     static_cast<const subwall_base*>(insulationPart),
                                     static_cast<const subwall_base*>(mergedPart)}) {
        w.writeBool(part != nullptr);
        if (part)
            part->save(w);
    }
    w.writeInt(int32_t(segments.size()));
    for (const auto& segment : segments)
        segment->save(w);
}

namespace {

// Up to n bytes of the buffer from the offset, behind the leading stream flag a reader takes first.
std::string peekBytes(const std::string& bytes, size_t at, size_t n)
{
    std::string out(1, '\0');
    // An offset behind the end yields the flag byte alone, so a peek there finds nothing to read
    // and stays inside the buffer.
    if (at < bytes.size())
        out.append(bytes, at, std::min(n, bytes.size() - at));
    return out;
}

}  // namespace

// Rebuilds the wall's parts from the record while keeping existing objects where possible, so
// pointers to them stay good. A part is sought by its running id, then by its place among the
// present parts, then among the retired ones; failing all of these, the factory makes a new one.
void Wall_prefab3D::readSubWallLayout(Loader& l, int32_t version)
{
    // The present parts by (segment, slot, kind); segment -1 holds the single parts by kind.
    std::map<std::tuple<int, int, int32_t>, subwall_base*> present;
    // A part already marked as removed does not hold its place, so it is not offered for reuse by
    // position.
    const auto keep = [&present](int segment, int slot, subwall_base* part) {
        if (part && !part->isRemoved())
            present[{segment, slot, part->kind}] = part;
    };
    keep(-1, 0, beamPart);
    keep(-1, 0, outerLeafPart);
    keep(-1, 0, insulationPart);
    keep(-1, 0, mergedPart);
    for (size_t s = 0; s < segments.size(); ++s) {
        const WallSegment& segment = *segments[s];
        for (size_t i = 0; i < segment.parts.size(); ++i)
            keep(int(s), int(i), segment.parts[i]);
        // Side plates get slots from 100 upwards, matching the numbers WallSegment::load asks for.
        for (size_t pair = 0; pair < segment.sidePlates.size(); ++pair) {
            keep(int(s), 100 + 2 * int(pair), segment.sidePlates[pair].first);
            keep(int(s), 101 + 2 * int(pair), segment.sidePlates[pair].second);
        }
    }
    // Must follow the collecting above, because this takes the parts out of the places just noted.
    // The objects survive as removed children of the wall.
    removeAllWallParts();
    // The part objects of the wall by running id (those a layout change took out included): a
    // record that names a part this wall still holds is read back into that very object.
    std::map<uint32_t, subwall_base*> byId;
    for (const auto& child : getChildren())
        if (auto* part = dynamic_cast<subwall_base*>(child.get()))
            byId[part->runtimeId] = part;
    // The ids the record names: a part one of them names is kept for that record, never taken by
    // its place for another.
    std::set<uint32_t> named;
    // The scan serves to protect existing parts, so a wall without any skips it.
    if (!byId.empty()) {
        const std::string& bytes = l.buffer();
        constexpr std::string_view kPartTag = "[BO]subwall";
        for (size_t at = bytes.find(kPartTag, l.position()); at != std::string::npos;
             at = bytes.find(kPartTag, at + 1)) {
            // The byte before the tag is taken as the string's length, and the id follows the
            // string. For a tag of 16 characters that byte is 16, and the id is read at at + 16.
            const size_t length = at > 0 ? size_t(uint8_t(bytes[at - 1])) : 0;
            // A length below the tag's own, or one running past the buffer, shows that the match
            // is not the start of such a string. A chance match that passes just adds an id to the
            // set, which at most keeps a part from being reused by its place.
            if (length < kPartTag.size() || at + length > bytes.size())
                continue;
            Loader peek(peekBytes(bytes, at + length, 8));
            int32_t id = 0;
            if (peek.readInt(id))
                named.insert(uint32_t(id));
        }
    }
    // Looks ahead in a copy of the bytes, so the position of l does not move and the part's own
    // load still reads its record from the start.
    const auto takeById = [&](int32_t kind) -> subwall_base* {
        // The part record starts with its own tag, then the object tag and the running id.
        const uint64_t at = l.position();
        Loader peek(peekBytes(l.buffer(), at, 128));
        std::string tag;
        int32_t id = 0;
        // Tries at most two strings and stops at the first that begins with "[BO]". If neither
        // does, or the 128 bytes do not reach the id, the search falls back to the part's place.
        for (int i = 0; i < 2 && tag.rfind("[BO]", 0) != 0; ++i)
            if (!peek.readString(tag))
                return nullptr;
        if (tag.rfind("[BO]", 0) != 0 || !peek.readInt(id))
            return nullptr;
        const auto found = byId.find(uint32_t(id));
        // The kind has to match as well, since the caller casts the part to the class of that kind
        // without a check.
        if (found == byId.end() || found->second->kind != kind)
            return nullptr;
        subwall_base* part = found->second;
        byId.erase(found);
        // The part may also be listed under its former place. Removing it from both maps prevents
        // a second record from taking the same object.
        for (auto* list : {&present, &retiredParts})
            for (auto it = list->begin(); it != list->end();)
                it = it->second == part ? list->erase(it) : std::next(it);
        return part;
    };
    // If part 7 stood in segment 1 and the record now has it in segment 2, it is found by id and
    // moves there; its old place is then free of it. A null result tells the caller to make a new
    // part.
    const auto take = [this, &present, &takeById, &byId, &named](int segment, int slot, int32_t kind) -> subwall_base* {
        subwall_base* part = takeById(kind);
        if (!part) {
            // A part whose id appears later in the record is held back, although its place would
            // fit now.
            const auto free = [&named](subwall_base* p) { return !named.count(p->runtimeId); };
            if (const auto found = present.find({segment, slot, kind}); found != present.end() && free(found->second)) {
                part = found->second;
                present.erase(found);
            } else if (const auto old = retiredParts.find({segment, slot, kind});
                       old != retiredParts.end() && free(old->second)) {
                part = old->second;
                retiredParts.erase(old);
            } else {
                return nullptr;
            }
            // Taken by its place: no later record may take it by its id.
            byId.erase(part->runtimeId);
        }
        // Brings the part back from the removed state that removeAllWallParts left it in.
        part->setRemoved(false, true, false);
        // Clearing bit 0x100 shows the part again. The merged body is hidden once more at a later
        // step of load.
        part->displayFlags &= ~0x100u;
        part->updateVisibility();
        return part;
    };
    // The kinds follow the order in which writeSubWallLayout writes the single parts; the file
    // holds just a flag for each.
    for (const int32_t kind : {1, 2, 4, 8}) {
        bool exists = false;
        l.readBoolOrThrow(exists);
        if (!exists)
            continue;
        subwall_base* part = take(-1, 0, kind);
        if (!part)
            part = wallPartFactory(kind);
        switch (kind) {
        case 1: beamPart = static_cast<subwall_beam*>(part); break;
        case 2: outerLeafPart = static_cast<subwall_outside*>(part); break;
        case 4: insulationPart = static_cast<subwall_warm*>(part); break;
        default: mergedPart = static_cast<subwall_allMerged*>(part); break;
        }
        if (!part->load(l, version))
            throw LoaderError();
    }
    const int32_t n = readCount(l, kMinSegmentBytes);
    for (int32_t i = 0; i < n; ++i) {
        // The segment starts with length 0 and sets its real length while loading. The callback
        // adds the segment index, so that slots are looked up within the right segment.
        segments.push_back(std::make_unique<WallSegment>(this, 0.0f));
        segments.back()->load(l, version, [&take, i](int slot, int32_t kind) { return take(int(i), slot, kind); });
    }
    // Parts no longer in the wall stay behind as removed children, as removeAllWallParts left
    // them, ready for a later reload of a layout that had them.
    for (const auto& [key, part] : present)
        retiredParts[key] = part;
    dropUnneededRetired();
}

// Reads the record in the order of save, with each block guarded by the version that introduced
// it. A failed base record returns false, while damage further on is reported by throwing, which
// can leave the wall partly read.
bool Wall_prefab3D::load(Loader& l, int32_t version)
{
    if (!BaseObject::load(l, version))
        return false;
    if (version >= 224) {
        readSubWallLayout(l, version);
        // Obsolete lists 1 and 2, then 3 and 4 from version 249: read fully and dropped.
        for (int32_t i = 0, c = readCount(l, 1); i < c; ++i) {
            // Each entry holds an id record and six floats, and two strings more from version 249.
            skipIdRecord(l, version);
            skipFloats(l, 6);
            if (version >= 249)
                skipStrings(l, 2);
        }
        for (int32_t i = 0, c = readCount(l, 1); i < c; ++i) {
            skipIdRecord(l, version);
            skipFloats(l, 3);
            int32_t ignored = 0;
            l.readInt(ignored);
        }
        if (version >= 249) {
            for (int32_t i = 0, c = readCount(l, 1); i < c; ++i) {
                skipIdRecord(l, version);
                skipFloats(l, 3);
                int32_t ignored = 0;
                l.readInt(ignored);
                skipFloats(l, 3);
                skipStrings(l, 2);
            }
            for (int32_t i = 0, c = readCount(l, 1); i < c; ++i)
                skipObsoleteMeshEntry(l, version);
        }
        l.readFloatOrThrow(size.x).readFloatOrThrow(size.y).readFloatOrThrow(size.z);
    }
    if (version >= 225) {
        int32_t flag = 0;
        // Reading without a throw lets a record that ends here count as having no drawing.
        if (l.readInt(flag) && flag != 0) {
            int32_t id = 0;
            l.readIntOrThrow(id);
            // Cleared before the search, so an id the manager does not know leaves the wall
            // without a drawing and not with its former one.
            referenceDrawing.reset();
            if (auto* manager = SubWallSettingManager::getSingletonPtr())
                for (const auto& drawing : manager->referenceDrawings)
                    if (drawing && int32_t(drawing->fileId) == id) {
                        referenceDrawing = drawing;
                        break;
                    }
        }
    }
    // Makes the wall share the store's settings object with this id. If no entry matches, the wall
    // keeps the settings it has.
    const auto sharedSetting = [&](int32_t id) {
        if (auto* manager = SubWallSettingManager::getSingletonPtr())
            for (const auto& setting : manager->settings)
                if (setting && int32_t(setting->fileId) == id) {
                    mainSetting = setting;
                    return;
                }
    };
    if (version >= 231) {
        mainSetting->load(l, version);
        // A wall property of the store was written in place under its own id: the wall shares
        // the store's record again, as it did when it was saved.
        if (auto* manager = SubWallSettingManager::getSingletonPtr())
            for (const auto& setting : manager->settings)
                if (setting && setting->fileId == mainSetting->fileId && setting->equals(*mainSetting) &&
                    setting->settingLabel == mainSetting->settingLabel) {
                    // Id, label and values are equal, so the swap changes no setting; it makes the
                    // wall follow the shared object again.
                    mainSetting = setting;
                    break;
                }
    } else if (version >= 228) {
        // Versions 228 to 230 hold at most a reference: a flag and the id of a shared setting.
        int32_t flag = 0;
        l.readIntOrThrow(flag);
        if (flag != 0) {
            int32_t id = 0;
            l.readIntOrThrow(id);
            sharedSetting(id);
        }
    } else if (version >= 226) {
        // Versions 226 and 227 use two flags: the first says that settings follow, the second
        // whether they are an id or a full record.
        int32_t flag = 0;
        if (l.readInt(flag) && flag != 0) {
            int32_t second = 0;
            if (l.readInt(second) && second != 0) {
                int32_t id = 0;
                l.readIntOrThrow(id);
                sharedSetting(id);
            } else {
                mainSetting->load(l, version);
            }
        }
    }
    if (version >= 254) {
        for (RebarBatch** field : {&barGroupCV, &barGroupCH, &barGroupCS}) {
            // The tag is read to move past it; which group is filled depends on the order alone.
            std::string tag;
            l.readStringOrThrow(tag);
            readOptionalGroup(*this, l, version, *field);
        }
    } else {
        subwall_mainSetting& m = *mainSetting;
        // Before version 230 the wall's own thickness decides. With size.z = 0.25 and a setting of
        // 0.20, the setting becomes 0.25. Thicknesses outside 0.12 to 0.5, with a slack of 0.0001,
        // are not taken over.
        if (version < 230 && size.z >= 0.1199f && size.z <= 0.5001f && std::fabs(size.z - m.mainComponentWidth) > 1e-4f)
            m.mainComponentWidth = size.z;
        if (version < 234) {
            // Before version 234 the stored length included what the outer layers add at both
            // ends. With 0.3 in total on each side, a length of 4.0 becomes 3.4.
            size.x -= m.warmComponentLength_right + m.warmComponentLength_left + m.outSideCompentHalfSpace_left +
                      m.outSideCompentHalfSpace_right + m.warmCompentHalfSpace_left + m.warmCompentHalfSpace_right;
            // The origin moves by the left share, 0.3 in that case, turned into the wall's
            // direction, so the shortened body stays where it stood. The parts are then placed
            // again to follow it.
            const VORN::Vector3 shift(m.outSideCompentHalfSpace_left + m.warmComponentLength_left +
                                          m.warmCompentHalfSpace_left,
                                      0.0f, 0.0f);
            setPosition(getPosition() + getOrientation() * shift, false, false);
            positionWallParts();
        }
    }
    // The merged body is hidden; the segment parts and the beam are shown.
    forEachSubWall(
        [](subwall_base& part) {
            // Outer leaf and insulation are left out on purpose of both branches: their bit 0x100
            // stays as it was.
            if (part.kind == subwall_base::kAllMerged)
                part.displayFlags |= 0x100;
            else if (part.kind != subwall_base::kOutside && part.kind != subwall_base::kWarm)
                part.displayFlags &= ~0x100u;
            part.updateVisibility();
        },
        0xFFFFFFFFu);
    if (version >= 261)
        for (int32_t i = 0, c = readCount(l, 1); i < c; ++i) {
            skipIdRecord(l, version);
            skipFloats(l, 3);
            skipStrings(l, 2);
        }
    if (version >= 293) {
        // All items are marked as detached first, and those that are kept are cleared again below.
        // This has to happen before the resize, which drops surplus items that others may still
        // hold.
        for (const auto& item : buildIns)
            if (item)
                item->detached = 1;
        const int32_t count = readCount(l, kMinItemBytes);
        buildIns.resize(size_t(count));
        for (auto& item : buildIns) {
            int32_t kind = 0;
            // Type codes are in the file from version 396; older items are all made as type 0.
            if (version >= 396)
                l.readIntOrThrow(kind);
            // Codes outside 1 to 4 fall back to 0 as well, so a code of 7 gives an item of type 0.
            const int32_t made = (kind >= 1 && kind <= 4) ? kind : 0;
            // An item of the same type is read into in place, which keeps pointers to it good;
            // otherwise a new one takes its slot and the old one stays detached.
            if (item && item->typeCode == made)
                item->detached = 0;
            else
                item = makeWallBuildInOfType(made);
            item->load(l, version);
        }
        // Links are resolved when the whole list is loaded, since an item can refer to one that
        // comes after it.
        for (const auto& item : buildIns)
            item->resolveLinks(buildIns);
    }
    if (version >= 404) {
        const int32_t count = readCount(l, kMinItemBytes);
        // With five tubes present and a count of 3, tubes 3 and 4 are marked before the resize
        // lets them go.
        for (size_t i = size_t(count); i < tubes.size(); ++i)
            if (tubes[i])
                tubes[i]->detached = 1;
        tubes.resize(size_t(count));
        for (auto& tube : tubes) {
            // The code is read to stay in step with the file; every entry of this list is made as
            // a free tube.
            int32_t ignored = 0;
            l.readIntOrThrow(ignored);
            if (!tube)
                tube = makeWallBuildInOfType(WallBuildIn_FreeTube::kTypeCode);
            tube->load(l, version);
        }
    } else if (version >= 293 && version <= 394) {
        // Versions 293 to 394 have built-in items but no tube list, so this step stands in for
        // reading one. Versions 395 to 403 take neither branch.
        upgradeCableBoxes();
    }
    if (version >= 360) {
        openingOutlines.clear();
        const int32_t n = readCount(l, kMinLineBytes);
        for (int32_t i = 0; i < n; ++i) {
            openingOutlines.emplace_back();
            openingOutlines.back().load(l, version, currentRecordMergeContext());
            // Before version 367 the openings were not told apart by face, so each one counts as
            // going through the wall.
            if (version < 367)
                openingOutlines.back().kind = kThroughFace;
        }
        // The obsolete outline list still stands in the file and has to be passed before the zones
        // can be read.
        skipLines(l, version, readCount(l, kMinLineBytes));
    }
    if (version >= 363)
        for (auto* list : {&spanListA, &spanListB}) {
            list->clear();
            const int32_t n = readCount(l, 2);
            for (int32_t i = 0; i < n; ++i) {
                Span span;
                l.readFloatOrThrow(span.first).readFloatOrThrow(span.second);
                list->push_back(span);
            }
        }
    if (version >= 365) {
        bool placed = false;
        l.readBoolOrThrow(placed);
        hasStoredPlacement = placed;
        // Without the flag the stored position and orientation are not in the file, and
        // hasStoredPlacement tells later users not to rely on them.
        if (placed) {
            l.readFloatOrThrow(storedPosition.x).readFloatOrThrow(storedPosition.y).readFloatOrThrow(storedPosition.z);
            l.readQuaternion(storedOrientation);
        }
    }
    if (version >= 403) {
        rectList.clear();
        // A rectangle is four floats, at least one byte each.
        const int32_t n = readCount(l, 4);
        for (int32_t i = 0; i < n; ++i) {
            Rect r;
            readRect4(l, r);
            rectList.push_back(r);
        }
        regenFlags[13] = regenFlags[14] = 1;
        if (version >= 443) {
            std::string tag;
            l.readStringOrThrow(tag);
            readOptionalGroup(*this, l, version, barGroupPE);
            for (auto& list : peIndexLists) {
                list.clear();
                const int32_t n2 = readCount(l, 1);
                for (int32_t i = 0; i < n2; ++i) {
                    int32_t index = 0;
                    l.readIntOrThrow(index);
                    list.push_back(index);
                }
            }
            // The index lists and the group just read are current. Earlier steps may have raised
            // this flag, so it is cleared after them.
            regenFlags[2] = 0;
        }
    } else {
        // Versions up to 367 get new bars and have their body parts and end members hidden; 368 to
        // 386 are just hidden; 387 to 402 keep both as they are. This must come after the pass
        // above, which showed these parts.
        if (version <= 367) {
            for (int32_t kind : {subwall_base::kFlat, subwall_base::kEndpoint})
                for (subwall_base* part : subWallsOfKind(kind)) {
                    part->markBarsDirty();
                    part->displayFlags |= 0x100;
                    part->updateVisibility();
                }
        } else if (version <= 386) {
            for (int32_t kind : {subwall_base::kFlat, subwall_base::kEndpoint})
                for (subwall_base* part : subWallsOfKind(kind)) {
                    part->displayFlags |= 0x100;
                    part->updateVisibility();
                }
        }
        // When the two bottom heights agree within 0.001, files before version 402 have their
        // parts laid out again.
        if (version < 402 &&
            std::fabs(mainSetting->onsiteHeight_bottom_main - mainSetting->onsiteHeight_bottom_outside) <= 0.001f)
            layoutWallParts();
    }
    if (version < 445 && mainSetting->wallPrefabType == 1) {
        // A wall without body parts gets the process-wide default here, which is not its own.
        subwall_flatHoopSetting& body = bodyBarSettings();
        // Changing the process-wide default here would change the hoops of other walls that use
        // it, so the counts are set just in a record the wall owns.
        if (ownsHoopSetting(*this, body)) {
            body.setCountB(0);
            body.setCountA(1);
        }
    }
    // Raised last, so that the groups behind these flags are renewed from the complete record.
    raiseFlags({11, 12, 13, 14});
    // Parts read with their bars keep them; the sizes set while reading marked them only in
    // passing. A part whose record asks for new bars still has the wall's parts laid again; window
    // plates, whose records hold no bars, lay theirs alone (no other part reads them, and theirs
    // follow only their own size and the wall's settings).
    bool partWantsBars = false;
    forEachSubWall(
        [&partWantsBars](subwall_base& part) {
            if (!dynamic_cast<const subwall_windowplate_base*>(&part))
                partWantsBars = partWantsBars || part.barsDirty;
        },
        0xFFFFFFFFu);
    // Overwrites whatever the reading steps left in the wall's mark: one part other than a window
    // plate that wants bars sets it, and otherwise it is cleared.
    partBarsDirty = partWantsBars ? 1 : 0;
    return true;
}

}  // namespace zel
