#include "ModelDump.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "beam/Beam2.h"
#include "building/ModelArchive.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "foundation/ArchiveWriter.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "rebar/AnchorPlate.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "wall/Wall_prefab3D.h"
#include "wall/WallBuildIn_base.h"
#include "wallpart/SubWallSettingManager.h"
#include "wallpart/subwall_mainSetting.h"

namespace testsupport {

using namespace zel;

namespace {

// What a save routine writes, behind the writer's leading stream flag.
template <class Saved>
std::string savedBytes(const Saved& object)
{
    ArchiveWriter writer;
    object.save(writer);
    const std::string& bytes = writer.bytes();
    return bytes.size() > 1 ? bytes.substr(1) : std::string();
}

std::string vectorText(const VORN::Vector3& v)
{
    std::ostringstream out;
    out << v.x << " " << v.y << " " << v.z;
    return out.str();
}

void dumpDrawing(std::ostream& out, const StrReferenceGraph& drawing, const std::string& path);

// One number of a record as the archive writes it: the first byte holds the sign (0x40) and the
// low six bits of the magnitude, and while a byte's high bit (0x80) is set the next adds seven
// more (bits past 64 are dropped).
struct ArchiveNumber {
    bool negative = false;
    uint64_t magnitude = 0;
    bool complete = true;  // false: the bytes end inside the number, the magnitude holds what was read
};

// The number at `at` (which must be before the end), `at` moved past it.
ArchiveNumber readNumber(std::string_view bytes, size_t& at)
{
    ArchiveNumber number;
    uint8_t c = uint8_t(bytes[at++]);
    number.negative = (c & 0x40) != 0;
    number.magnitude = c & 0x3F;
    int shift = 6;
    while ((c & 0x80) != 0) {
        if (at >= bytes.size()) {
            number.complete = false;
            break;
        }
        c = uint8_t(bytes[at++]);
        if (shift < 64)
            number.magnitude |= uint64_t(c & 0x7F) << shift;
        shift += 7;
    }
    return number;
}

// The bytes after the first `count` fields (as recordFields reads them).
std::string_view afterFields(std::string_view bytes, int count)
{
    size_t at = 0;
    for (int field = 0; field < count && at < bytes.size(); ++field) {
        const ArchiveNumber number = readNumber(bytes, at);
        if (field == 0 && !number.negative && at + number.magnitude <= bytes.size())
            at += number.magnitude;  // the class name
    }
    return bytes.substr(std::min(at, bytes.size()));
}

// A reopen lays the bar groups of its members anew, with identity ids of their own and in an
// order of its own: in walk order they are taken by what they hold, without their identity id.
bool laidAnewOnOpen(const BaseObject& object) { return dynamic_cast<const RebarBatch*>(&object) != nullptr; }

// The bytes of a transform as a save writes it: present or not, and then the identity.
std::string transformBytes(bool present)
{
    ArchiveWriter writer;
    writer.writeVarint(present ? 1 : 0);
    if (present)
        for (float f : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 1.f})
            writer.writeFloat(f);
    return writer.bytes().substr(1);
}

// A bar group's saved bytes with an identity transform shown as none: a group made in the
// running program may hold no transform yet, while a reopened one has its node.
std::string withIdentityAsNone(std::string bytes)
{
    const size_t at = bytes.size() - afterFields(bytes, 5).size();
    static const std::string identity = transformBytes(true), none = transformBytes(false);
    if (bytes.compare(at, identity.size(), identity) == 0)
        bytes.replace(at, identity.size(), none);
    return bytes;
}

// A varint from `at` as the writer stores it (sign and magnitude); `at` moves behind it.
bool varintAt(std::string_view bytes, size_t& at, int64_t& value)
{
    if (at >= bytes.size())
        return false;
    const ArchiveNumber number = readNumber(bytes, at);
    if (!number.complete)
        return false;
    value = number.negative ? -int64_t(number.magnitude) : int64_t(number.magnitude);
    return true;
}

float roundedTo(float value, double step)
{
    const float r = float(std::round(double(value) / step) * step);
    return r == 0.0f ? 0.0f : r;  // no negative zero
}

// A beam places itself anew on every open from its drawing result (its orientation from the
// result's axis, its section outline from that orientation's inverse), which may come out a few
// units in the last place away from what it held before the save. Its saved bytes are printed
// with the orientation to 6 decimals and the outline's points to 0.01 mm: the fields stay, so a
// beam that came back turned or of another section still shows.
std::string withPlacementRounded(const Beam2& beam, std::string bytes)
{
    // The transform (behind the class name, the ids, the state word and the result id): whether
    // present, position, scale, orientation.
    size_t at = bytes.size() - afterFields(bytes, 5).size();
    int64_t present = 0;
    if (varintAt(bytes, at, present) && present == 1) {
        std::vector<int64_t> values;
        size_t end = at;
        for (int k = 0; k < 10; ++k) {
            int64_t v = 0;
            if (!varintAt(bytes, end, v))
                return bytes;
            values.push_back(v);
        }
        ArchiveWriter transform;
        for (int k = 0; k < 10; ++k) {
            const float f = std::bit_cast<float>(int32_t(values[size_t(k)]));
            transform.writeFloat(k >= 6 ? roundedTo(f, 1e-6) : f);
        }
        bytes.replace(at, end - at, transform.bytes().substr(1));
    }
    if (beam.outline) {
        ArchiveWriter held, rounded;
        beam.outline->save(held);
        MultiLine copy(*beam.outline);
        for (SingleLine& line : copy.lines)
            for (SingleLine::Vertex& v : line.vertices)
                for (float* c : {&v.x, &v.y, &v.z})
                    *c = roundedTo(*c, 1e-5);
        copy.save(rounded);
        const std::string from = held.bytes().substr(1), to = rounded.bytes().substr(1);
        const size_t found = from.empty() ? std::string::npos : bytes.find(from, at);
        if (found != std::string::npos)
            bytes.replace(found, from.size(), to);
    }
    return bytes;
}

// An object's children in the order the dump walks them: by their running ids, or, when those are
// to be taken in walk order, by their identity ids (which a save keeps) and then in the order the
// object holds them, so that members a reopen holds by kind come in the order they had.
std::vector<std::shared_ptr<BaseObject>> childrenInOrder(const BaseObject& object, DumpIds ids)
{
    std::vector<std::shared_ptr<BaseObject>> children = object.getChildren();
    std::stable_sort(children.begin(), children.end(),
                     [ids](const std::shared_ptr<BaseObject>& a, const std::shared_ptr<BaseObject>& b) {
                         if (!a || !b)
                             return bool(b) && !a;
                         if (ids == DumpIds::AsHeld)
                             return a->runtimeId < b->runtimeId;
                         return a->uniqueId < b->uniqueId;
                     });
    if (ids == DumpIds::IdsInWalkOrder) {
        // Parts without an identity id of their own (the bar groups of a wall part, which a
        // reopen builds in an order of its own) by what they hold: their saved fields after the
        // class name, the running id and the identity id.
        std::vector<std::pair<std::string, std::shared_ptr<BaseObject>>> keyed;
        for (const auto& child : children)
            keyed.emplace_back(child ? std::string(afterFields(withIdentityAsNone(savedBytes(*child)), 3))
                                     : std::string(),
                               child);
        const auto identity = [](const std::shared_ptr<BaseObject>& o) {
            return o && !laidAnewOnOpen(*o) ? o->uniqueId : 0;
        };
        std::stable_sort(keyed.begin(), keyed.end(), [&identity](const auto& a, const auto& b) {
            const int64_t x = identity(a.second), y = identity(b.second);
            return x != y ? x < y : (x == 0 && a.first < b.first);
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            children[i] = keyed[i].second;
    }
    return children;
}

// The children an object's save writes (markers, removed members and the like are not part of
// the saved model), in the walk's order (or of those given); `own` is left with the object's saved bytes less those of
// these children, each of which has its own entry.
std::vector<std::shared_ptr<BaseObject>> savedChildren(const BaseObject& object, DumpIds ids, std::string& own,
                                                       const std::vector<std::shared_ptr<BaseObject>>* inOrder = nullptr)
{
    own = savedBytes(object);
    if (const auto* floor = dynamic_cast<const FloorLayer*>(&object)) {
        // A floor's members and drawings follow its settings in a block of their own, written
        // as the project's save writes it (with the members regenerated first).
        ArchiveWriter contents;
        const_cast<FloorLayer*>(floor)->saveContents(contents);
        own += contents.bytes().substr(1);
    }
    const std::vector<std::shared_ptr<BaseObject>> children = inOrder ? *inOrder : childrenInOrder(object, ids);
    std::vector<std::shared_ptr<BaseObject>> saved;
    for (const auto& child : children) {
        if (!child)
            continue;
        const std::string bytes = savedBytes(*child);
        const size_t at = bytes.empty() ? std::string::npos : own.find(bytes);
        if (at == std::string::npos)
            continue;
        own.erase(at, bytes.size());
        saved.push_back(child);
    }
    return saved;
}

// Gives every object that holds a running id its place in the walk (far above any id a process
// hands out), and the floors the numbering prefixes a read derives; gives both back when it goes. The save routines write a reference as the
// running id of the object referred to, so the references follow.
class WalkOrderIds {
public:
    WalkOrderIds()
    {
        ObjectManager& m = ObjectManager::getSingleton();
        for (const auto& building : m.buildings)
            if (building)
                for (const auto& f : building->floors)
                    if (f)
                        floor(*f);
        for (const auto& drawing : m.referenceGraphs)
            if (drawing)
                take(*drawing);
        if (SubWallSettingManager* walls = SubWallSettingManager::getSingletonPtr()) {
            for (const auto& s : walls->settings)
                if (s)
                    number(*s);
            for (const auto& d : walls->referenceDrawings)
                if (d)
                    take(*d);
        }
    }
    ~WalkOrderIds()
    {
        for (const auto& [object, id] : held)
            object->runtimeId = id;
        for (const auto& [sheet, id] : sheets)
            sheet->runningId = id;
        for (const auto& [floor, texts] : prefixes)
            std::copy(texts.begin(), texts.end(), floor->nameTexts);
        // Backwards, so that an object met twice gets what it held before the first.
        for (auto it = identities.rbegin(); it != identities.rend(); ++it)
            it->first->uniqueId = it->second;
        for (auto it = states.rbegin(); it != states.rend(); ++it)
            it->first->stateFlags = it->second;
    }
    WalkOrderIds(const WalkOrderIds&) = delete;
    WalkOrderIds& operator=(const WalkOrderIds&) = delete;

private:
    static constexpr uint32_t kFirst = 0x40000000;

    void number(LoadableIDObject& object)
    {
        if (!seen.insert(&object).second)
            return;
        held.emplace_back(&object, object.runtimeId);
        object.runtimeId = kFirst + uint32_t(held.size());
    }
    void take(TextBatch& texts)
    {
        number(texts);
        for (const auto& text : texts.snapshot())
            if (text)
                number(*text);
    }
    void take(StrReferenceGraph& drawing)
    {
        number(drawing);
        for (const auto& [name, items] : drawing.entityLayerMap)
            for (const auto& item : items)
                if (item)
                    take(*item);
        for (const auto& [name, groups] : drawing.textLayerMap)
            for (const auto& group : groups)
                if (group)
                    take(*group);
    }
    void take(BaseObject& object)
    {
        number(object);
        // The state bits a read clears (highlight and the like, which last only while the
        // program runs) are shown as a read gives them.
        if (laidAnewOnOpen(object)) {
            identities.emplace_back(&object, object.uniqueId);
            object.uniqueId = 0;
        }
        states.emplace_back(&object, object.stateFlags);
        object.stateFlags &= ~BaseObject::kStateClearedOnLoad;
        if (object.referenceGraph)
            take(*object.referenceGraph);
        if (auto* wall = dynamic_cast<Wall_prefab3D*>(&object)) {
            if (wall->referenceDrawing)
                take(*wall->referenceDrawing);
            if (wall->mainSetting)
                number(*wall->mainSetting);
            for (const auto* list : {&wall->buildIns, &wall->tubes})
                for (const auto& item : *list)
                    if (item)
                        number(*item);
        }
        if (auto* bars = dynamic_cast<RebarBatch*>(&object))
            for (const auto& bar : bars->copyRebarList(true))
                if (bar)
                    for (const auto* plate : {&bar->startPlate, &bar->endPlate})
                        if (*plate)
                            number(**plate);
        if (auto* plates = dynamic_cast<AnchorPlateBatch*>(&object))
            for (const auto& plate : plates->copyPlateList())
                if (plate)
                    number(*plate);
        std::string own;
        std::vector<std::shared_ptr<BaseObject>>& saved = order[&object];
        saved = savedChildren(object, DumpIds::IdsInWalkOrder, own);
        for (const auto& child : saved)
            take(*child);
    }
    void floor(BaseObject& object)
    {
        take(object);
        auto* floor = dynamic_cast<FloorLayer*>(&object);
        if (!floor)
            return;
        // A read rebuilds the numbering prefixes from the floor's number (prefix edits last
        // until then): the floor shows them as a read gives them.
        prefixes.emplace_back(floor, std::vector<FloorLayer::NameTexts>(std::begin(floor->nameTexts),
                                                                        std::end(floor->nameTexts)));
        floor->rebuildNamePrefixes();
        if (floor->mainReferenceDrawing)
            take(*floor->mainReferenceDrawing);
        for (const auto& d : floor->furtherReferenceDrawings)
            if (d)
                take(*d);
        for (const auto& list : floor->numberingAreas)
            for (const auto& a : list)
                if (a)
                    take(*a);
        // The recognised results its search saves (the hidden ones are not written).
        if (floor->search)
            for (const auto& [kind, list] : floor->search->results)
                for (const auto& result : list)
                    if (result && !result->hidden)
                        number(*result);
        if (floor->slabDrawingProcessor)
            for (DwgDraw_SingleSubPlate* sheet : floor->slabDrawingProcessor->sheets)
                if (sheet) {
                    sheets.emplace_back(sheet, sheet->runningId);
                    sheet->runningId = int32_t(kFirst) + int32_t(sheets.size());
                    if (sheet->sheetGraph)
                        take(*sheet->sheetGraph);
                }
    }

    std::unordered_set<const LoadableIDObject*> seen;
    std::vector<std::pair<LoadableIDObject*, uint32_t>> held;
    std::vector<std::pair<DwgDraw_SingleSubPlate*, int32_t>> sheets;
    std::vector<std::pair<FloorLayer*, std::vector<FloorLayer::NameTexts>>> prefixes;
    std::vector<std::pair<BaseObject*, uint32_t>> states;
    std::vector<std::pair<BaseObject*, int64_t>> identities;

public:
    // The saved children of each object in the order they were numbered.
    std::unordered_map<const BaseObject*, std::vector<std::shared_ptr<BaseObject>>> order;
};


// The object's own fields: its saved bytes less those of its children, each of which its own
// entry shows.
void dumpObject(std::ostream& out, const BaseObject& object, const std::string& path, DumpIds ids,
                const WalkOrderIds* walk)
{
    out << path << " " << object.className() << " type " << object.getTypeFlag() << " name \"" << object.getName()
        << "\" removed " << object.isRemoved() << " layer " << object.layerIndex << "\n";
    if (const auto* wall = dynamic_cast<const Wall_prefab3D*>(&object)) {
        out << path << " wall drawing " << (wall->referenceDrawing ? wall->referenceDrawing->sourcePath : "-")
            << " face " << wall->autoHoleFlag << " base " << vectorText(wall->auxVector) << " property "
            << (wall->mainSetting ? wall->mainSetting->settingLabel : "-") << "\n";
    }
    if (const auto* floor = dynamic_cast<const FloorLayer*>(&object)) {
        out << path << " floor base " << vectorText(floor->basePoint) << " range " << vectorText(floor->drawingRangeMin)
            << " to " << vectorText(floor->drawingRangeMax) << "\n";
        if (floor->mainReferenceDrawing)
            dumpDrawing(out, *floor->mainReferenceDrawing, path + "/main drawing");
        for (size_t i = 0; i < floor->furtherReferenceDrawings.size(); ++i)
            if (floor->furtherReferenceDrawings[i])
                dumpDrawing(out, *floor->furtherReferenceDrawings[i], path + "/drawing " + std::to_string(i));
    }
    std::string own;
    const auto numbered = walk ? walk->order.find(&object) : decltype(walk->order)::const_iterator();
    const std::vector<std::shared_ptr<BaseObject>> saved =
        savedChildren(object, ids, own, walk && numbered != walk->order.end() ? &numbered->second : nullptr);
    if (walk && laidAnewOnOpen(object))
        own = withIdentityAsNone(std::move(own));
    if (const auto* beam = dynamic_cast<const Beam2*>(&object); beam && walk)
        own = withPlacementRounded(*beam, std::move(own));
    out << recordFields(own, "  ");
    for (size_t i = 0; i < saved.size(); ++i)
        dumpObject(out, *saved[i], path + "/" + std::to_string(i), ids, walk);
}

// A reference drawing: its name, file, shown flag and box, and per layer its items' and text
// groups' fields.
void dumpDrawing(std::ostream& out, const StrReferenceGraph& drawing, const std::string& path)
{
    out << path << " name \"" << drawing.name << "\" file \"" << drawing.sourcePath << "\" shown " << drawing.shown
        << " fade " << drawing.fadeFactor;
    const VORN::Aabb box = drawing.boundingBox();
    if (!box.isNull())
        out << " box " << vectorText(box.getMinimum()) << " to " << vectorText(box.getMaximum());
    out << "\n";
    for (const auto& [layer, items] : drawing.entityLayerMap) {
        out << path << " layer \"" << layer << "\" " << items.size() << " items\n";
        for (const auto& item : items)
            if (item)
                out << "  item " << item->className() << " shown on " << item->layerIndex << "\n"
                    << recordFields(savedBytes(*item), "    ");
    }
    for (const auto& [layer, groups] : drawing.textLayerMap) {
        out << path << " texts \"" << layer << "\" " << groups.size() << " groups\n";
        for (const auto& group : groups)
            if (group)
                out << "  group shown on " << group->layerIndex << "\n" << recordFields(savedBytes(*group), "    ");
    }
}

// The archive's sections outside the members: everything but the floors of the objects' section.
void dumpSections(std::ostream& out)
{
    ArchiveWriter writer;
    writeModelArchive(writer, 0, 0);
    const std::string& archive = writer.bytes();
    const std::string start = "[ObjectManager::start]", end = "[ObjectManager::end]";
    const size_t objects = archive.find(start), floors = archive.find("[BO]FloorLayer", objects),
                 after = archive.rfind(end);
    if (objects == std::string::npos || after == std::string::npos) {
        out << "sections\n" << recordFields(archive, "  ");
        return;
    }
    out << "sections before the objects\n" << recordFields(archive.substr(1, objects - 1), "  ");
    // Up to the first floor: behind the floor tag stand the floors' count and the byte count of the
    // first floor's block, which follows from what the block holds, shown field by field by the
    // floor's entries (where a reopen's new bar group ids and the beams' placement anew may take
    // other byte counts): it is left out.
    std::string values = archive.substr(objects, (floors < after ? floors : after) - objects);
    const std::string floorTag = "[FloorLayer]";
    if (const size_t tag = values.find(floorTag); tag != std::string::npos) {
        size_t at = tag + floorTag.size();
        int64_t count = 0, length = 0;
        const size_t start = varintAt(values, at, count) ? at : std::string::npos;
        if (start != std::string::npos && count > 0 && varintAt(values, at, length))
            values.erase(start, at - start);
    }
    out << "the manager's values\n" << recordFields(values, "  ");
    out << "sections after the objects\n" << recordFields(archive.substr(after), "  ");
}

}  // namespace

std::string recordFields(std::string_view bytes, const std::string& indent)
{
    std::ostringstream out;
    size_t at = 0, field = 0;
    while (at < bytes.size()) {
        const ArchiveNumber number = readNumber(bytes, at);
        const bool negative = number.negative;
        const uint64_t magnitude = number.magnitude;
        out << indent << field++ << " ";
        // A length followed by as many bytes of text, none of them a control character.
        bool text = !negative && magnitude > 0 && magnitude <= 512 && at + magnitude <= bytes.size();
        for (size_t k = 0; text && k < magnitude; ++k)
            text = uint8_t(bytes[at + k]) >= 0x20 && bytes[at + k] != 0x7F;
        if (text) {
            out << "\"" << bytes.substr(at, magnitude) << "\"\n";
            at += magnitude;
            continue;
        }
        if (negative)
            out << "-";
        out << magnitude << "\n";
    }
    return out.str();
}

std::string modelDump(DumpIds ids)
{
    std::ostringstream out;
    ObjectManager& objects = ObjectManager::getSingleton();
    // The identity ids a save gives the members that have none yet, as the save does first.
    objects.assignUniqueIds();
    std::optional<WalkOrderIds> walkOrder;
    if (ids == DumpIds::IdsInWalkOrder)
        walkOrder.emplace();
    for (size_t b = 0; b < objects.buildings.size(); ++b)
        if (objects.buildings[b])
            for (size_t f = 0; f < objects.buildings[b]->floors.size(); ++f)
                if (const auto& floor = objects.buildings[b]->floors[f])
                    dumpObject(out, *floor, "building " + std::to_string(b) + " floor " + std::to_string(f), ids,
                               walkOrder ? &*walkOrder : nullptr);
    for (size_t i = 0; i < objects.referenceGraphs.size(); ++i)
        if (objects.referenceGraphs[i])
            dumpDrawing(out, *objects.referenceGraphs[i], "project drawing " + std::to_string(i));
    if (const SubWallSettingManager* walls = SubWallSettingManager::getSingletonPtr()) {
        for (size_t i = 0; i < walls->settings.size(); ++i)
            if (walls->settings[i])
                out << "wall property " << i << " \"" << walls->settings[i]->settingLabel << "\"\n"
                    << recordFields(savedBytes(*walls->settings[i]), "  ");
        for (size_t i = 0; i < walls->referenceDrawings.size(); ++i)
            if (walls->referenceDrawings[i])
                dumpDrawing(out, *walls->referenceDrawings[i], "wall drawing " + std::to_string(i));
    }
    for (int kind = 0; kind < kPropertyKindCount; ++kind) {
        const RecordList records = getPropertyLibrary(kind).snapshot();
        out << "library " << kind << " " << records.size() << " records\n";
        for (const auto& record : records)
            if (record)
                out << " record \"" << record->name << "\"\n" << recordFields(savedBytes(*record), "  ");
    }
    dumpSections(out);
    return out.str();
}

std::string firstDifferingLines(const std::string& a, const std::string& b, size_t count)
{
    std::istringstream left(a), right(b);
    std::ostringstream out;
    std::string x, y;
    size_t line = 0, shown = 0, differing = 0;
    for (;;) {
        const bool more = bool(std::getline(left, x)), moreRight = bool(std::getline(right, y));
        if (!more && !moreRight)
            break;
        ++line;
        if (more && moreRight && x == y)
            continue;
        ++differing;
        if (shown++ < count)
            out << "line " << line << "\n  before: " << (more ? x : "(none)") << "\n  after:  "
                << (moreRight ? y : "(none)") << "\n";
    }
    if (differing > count)
        out << "and " << differing - count << " lines more\n";
    return out.str();
}

}  // namespace testsupport
