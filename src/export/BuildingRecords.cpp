/*
 * Serialises member values into FlatBuffers records and keeps the finished records by kind. A
 * FlatBuffer is built from its leaves towards its root, so the helpers create strings, vectors and
 * child tables first and hand their offsets to the table that refers to them. The two record
 * functions finish the buffer and return the root's offset, which the record set stores beside the
 * bytes and the name at one shared index. A record's bytes either stay in the builder that made
 * them or are copied out, so that one builder can serve many records; readers of the set see no
 * difference.
 */
#include "export/BuildingRecords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

#include "export/building_generated.h"

namespace zel {

namespace fb = flatbuffers;

namespace {

const char* const kSteelGrades[] = {"HPB300", "HRB335", "HRB400", "HRB500"};
// The position in the table is the stored index: 0 gives "C20", 8 gives ">=60" and 9 gives "未设置".
// Inserting an entry in the middle would change the text of the indexes after it.
const char* const kConcreteGrades[] = {"C20", "C25", "C30", "C35", "C40", "C45", "C50", "C55", ">=60", "未设置"};
// Indexes 0 to 7 are the A types and 8 to 15 the B types in the same order of heights, so 8 gives
// "B_70".
const char* const kTrussTypes[] = {"A_70",  "A_80",  "A_90",  "A_100", "A_110", "A_120", "A_130", "A_140",
                                   "B_70",  "B_80",  "B_90",  "B_100", "B_110", "B_120", "B_130", "B_140"};

// An index outside the table, negative ones included, gives an empty text. The sign is tested
// before the cast, since a negative int turned into size_t would be a huge number.
template <size_t N>
std::string tableText(const char* const (&table)[N], int index)
{
    return index >= 0 && size_t(index) < N ? table[index] : std::string();
}

fb::Offset<web::Vec4> writeVec4(fb::FlatBufferBuilder& b, const RecordVec4& v)
{
    web::Vec4Builder vb(b);
    vb.add_version(1);
    vb.add_x(v.x);
    vb.add_y(v.y);
    vb.add_z(v.z);
    vb.add_w(v.w);
    return vb.Finish();
}

// The strings, the identity vector and the box must be complete before MemberInfoBuilder starts,
// because FlatBuffers does not allow another object to be begun while a table is open. The same
// holds for the box: both of its Vec4 tables come before BoundingBoxBuilder.
fb::Offset<web::MemberInfo> writeMemberInfo(fb::FlatBufferBuilder& b, const MemberInfoValues& v)
{
    const auto floorText = b.CreateString(v.floorText);
    const auto id = b.CreateString(v.idText);
    const auto centre = writeVec4(b, v.box.centre);
    const auto half = writeVec4(b, v.box.halfSize);
    web::BoundingBoxBuilder bb(b);
    bb.add_version(1);
    bb.add_centre(centre);
    bb.add_half_size(half);
    const auto box = bb.Finish();
    const auto grade = b.CreateString(v.concreteGrade);
    const auto identity = b.CreateVector(v.identity);
    web::MemberInfoBuilder mb(b);
    mb.add_version(1);
    mb.add_floor_text(floorText);
    mb.add_start_floor(v.startFloor);
    mb.add_thickness(v.thickness);
    mb.add_volume_net(v.volumeNet);
    mb.add_volume_gross(v.volumeGross);
    mb.add_volume_net_large(v.volumeNetLarge);
    mb.add_volume_gross2(v.volumeGross2);
    mb.add_outer_area(v.outerArea);
    mb.add_net_area(v.netArea);
    mb.add_id_text(id);
    mb.add_marker(true);
    mb.add_box(box);
    mb.add_concrete_grade(grade);
    mb.add_identity(identity);
    mb.add_concrete_volume(v.concreteVolume);
    return mb.Finish();
}

// No rows still give a vector, of length 0, so a reader finds an empty list and not an absent
// field. Each row's three strings are written just before its own table opens.
fb::Offset<fb::Vector<fb::Offset<web::RebarItem>>> writeRebars(fb::FlatBufferBuilder& b,
                                                                const std::vector<RebarItemValues>& rows)
{
    std::vector<fb::Offset<web::RebarItem>> items;
    items.reserve(rows.size());
    for (const auto& r : rows) {
        const auto name = b.CreateString(r.name);
        const auto grade = b.CreateString(r.grade);
        const auto spec = b.CreateString(r.specText);
        web::RebarItemBuilder rb(b);
        rb.add_version(1);
        rb.add_kind(r.kind);
        rb.add_line_index(r.lineIndex);
        rb.add_weight(r.weight);
        rb.add_name(name);
        rb.add_grade(grade);
        rb.add_count(r.count);
        rb.add_label(r.label);
        rb.add_length(r.length);
        rb.add_diameter(r.diameter);
        rb.add_spec_text(spec);
        items.push_back(rb.Finish());
    }
    return b.CreateVector(items);
}

fb::Offset<fb::Vector<fb::Offset<web::NameCount>>> writeNameCounts(fb::FlatBufferBuilder& b,
                                                                    const std::vector<NameCountValues>& rows)
{
    std::vector<fb::Offset<web::NameCount>> items;
    items.reserve(rows.size());
    for (const auto& r : rows) {
        const auto name = b.CreateString(r.name);
        web::NameCountBuilder nb(b);
        nb.add_version(1);
        nb.add_name(name);
        nb.add_count(r.count);
        items.push_back(nb.Finish());
    }
    return b.CreateVector(items);
}

// The kind decides which fields exist: 0 has only points and length, 1 adds the names and the
// cable box values, 2 adds the names and the water stop size. Any other non-zero kind gets the
// names alone.
fb::Offset<web::OutlineLine> writeOutlineLine(fb::FlatBufferBuilder& b, const OutlineLineValues& v)
{
    std::vector<fb::Offset<web::Vec4>> points;
    points.reserve(v.points.size());
    for (const auto& p : v.points)
        points.push_back(writeVec4(b, p));
    const auto pointList = b.CreateVector(points);
    // These stay null for kind 0. The kind is tested twice because the strings have to be created
    // before the table opens, while their offsets can only be added once it is open.
    fb::Offset<fb::String> itemName, material;
    if (v.kind != 0) {
        itemName = b.CreateString(v.itemName);
        material = b.CreateString(v.material);
    }
    web::OutlineLineBuilder lb(b);
    lb.add_version(1);
    lb.add_kind(v.kind);
    lb.add_points(pointList);
    lb.add_length(v.length);
    if (v.kind != 0) {
        lb.add_item_name(itemName);
        lb.add_material(material);
    }
    if (v.kind == 1) {
        lb.add_cable_box_height(v.cableBoxHeight);
        lb.add_cable_box_size_a(v.cableBoxSizeA);
        lb.add_cable_box_size_b(v.cableBoxSizeB);
        lb.add_cable_box_value5(v.cableBoxValue5);
        lb.add_cable_box_value4(v.cableBoxValue4);
    } else if (v.kind == 2) {
        lb.add_water_stop_size(v.waterStopSize);
    }
    return lb.Finish();
}

}  // namespace

std::string recordSteelGradeText(int index) { return tableText(kSteelGrades, index); }
std::string recordConcreteGradeText(int index) { return tableText(kConcreteGrades, index); }
std::string recordTrussTypeText(int index) { return tableText(kTrussTypes, index); }

std::string idText(uint64_t id)
{
    std::string out;
    idTextInto(id, out);
    return out;
}

void idTextInto(uint64_t id, std::string& out)
{
    // Lower-case hexadecimal digits, no leading zeros (0 is "0").
    char text[16];
    // 64 bits make at most 16 hexadecimal digits, so the buffer always suffices. to_chars writes
    // no terminating zero, which is why the text is taken up to end.ptr; 255 gives "ff".
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, id, 16);
    out.assign(text, end.ptr);
}

// Gives the same text as idTextInto by way of snprintf, whose buffer also needs room for the
// terminating zero.
std::string idTextByFormat(uint64_t id)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(id));
    return text;
}

std::unique_ptr<fb::FlatBufferBuilder> makeRecordBuilder() { return makeRecordBuilder(1024); }

std::unique_ptr<fb::FlatBufferBuilder> makeRecordBuilder(size_t initialSize)
{
    auto builder = std::make_unique<fb::FlatBufferBuilder>(initialSize);
    // A scalar equal to its schema default is left out of the table, and the reader gets the
    // default back. With the next setting, tables of the same layout share one vtable. Both
    // settings affect the bytes of a record, so builders meant to give equal bytes need the same
    // ones.
    builder->ForceDefaults(false);
    builder->DedupVtables(true);
    return builder;
}

std::vector<NameCountValues> countByName(const std::vector<std::pair<std::string, int32_t>>& items)
{
    std::vector<NameCountValues> out;
    countByNameInto(items, out);
    return out;
}

// Sorts pointers to the items, not the items, so the input stays untouched and no name is copied
// until its total is written. For (b, 2), (a, 1), (b, 3) the sorted order is a, b, b and the
// result is (a, 1), (b, 5).
void countByNameInto(const std::vector<std::pair<std::string, int32_t>>& items, std::vector<NameCountValues>& out)
{
    // The items in ascending byte order of their names, runs of one name summed. A member has a
    // few: they are sorted on the stack by insertion, more of them in a list by a stable sort.
    using Item = std::pair<std::string, int32_t>;
    constexpr size_t kFew = 16;
    const size_t n = items.size();
    // Left uninitialised; only the first n entries are written and read.
    std::array<const Item*, kFew> few;
    std::vector<const Item*> many;
    const Item** sorted = few.data();
    if (n <= kFew) {
        for (size_t i = 0; i < n; ++i) {
            const Item* item = &items[i];
            size_t at = i;
            // Larger names move up one place until the item's place is free. The strict comparison
            // stops at an equal name, so equal names keep their input order, as in the stable sort
            // below.
            for (; at > 0 && item->first < sorted[at - 1]->first; --at)
                sorted[at] = sorted[at - 1];
            sorted[at] = item;
        }
    } else {
        many.reserve(n);
        for (const Item& item : items)
            many.push_back(&item);
        std::stable_sort(many.begin(), many.end(), [](const Item* a, const Item* b) { return a->first < b->first; });
        sorted = many.data();
    }
    // The entries out holds are written over, names into their texts' storage.
    size_t used = 0;
    // Each pass takes one run of equal names from a up to b, and the next pass starts at b. With
    // no items the loop is skipped and the resize below empties out.
    for (size_t a = 0, b = 0; a < n; a = b) {
        int32_t count = 0;
        for (b = a; b < n && sorted[b]->first == sorted[a]->first; ++b)
            count += sorted[b]->second;
        if (used < out.size()) {
            out[used].name = sorted[a]->first;
            out[used].count = count;
        } else {
            out.push_back({sorted[a]->first, count});
        }
        ++used;
    }
    // Drops entries left from an earlier, longer use of out; without it, old names would follow
    // the new ones.
    out.resize(used);
}

// Gives the same rows as countByNameInto: the map keeps its keys in the same ascending order and
// adds up repeated names.
std::vector<NameCountValues> countByNameByMap(const std::vector<std::pair<std::string, int32_t>>& items)
{
    std::map<std::string, int32_t> counts;
    for (const auto& [name, count] : items)
        counts[name] += count;
    std::vector<NameCountValues> out;
    out.reserve(counts.size());
    for (const auto& [name, count] : counts)
        out.push_back({name, count});
    return out;
}

// Builds one whole record in b and finishes the buffer, so b must not hold another unfinished or
// finished record when this is called. The returned offset counts from the end of the buffer, as
// FlatBuffers offsets do while building: in a record of 200 bytes, a root of 180 means the table
// starts at byte 20.
uint32_t writeSlabPanelRecord(fb::FlatBufferBuilder& b, const SlabPanelValues& v)
{
    const auto info = writeMemberInfo(b, v.info);
    // Without hasOutline the field is absent from the record; with it, an outline of no lines is
    // written as an empty list. A reader can tell the two apart.
    fb::Offset<fb::Vector<fb::Offset<web::OutlineLine>>> outline;
    if (v.hasOutline) {
        std::vector<fb::Offset<web::OutlineLine>> lines;
        lines.reserve(v.outline.size());
        for (const auto& l : v.outline)
            lines.push_back(writeOutlineLine(b, l));
        outline = b.CreateVector(lines);
    }
    const auto name = b.CreateString(v.name);
    const auto trussSpec = b.CreateString(v.trussSpec);
    const auto steelGrade = b.CreateString(v.steelGrade);
    const auto chordA = b.CreateString(v.trussChordGradeA);
    // This local does not hide the namespace of the same name: lookup of a name before :: ignores
    // variables, so web::TrussItemBuilder below still resolves.
    const auto web = b.CreateString(v.trussWebGrade);
    const auto chordB = b.CreateString(v.trussChordGradeB);
    std::vector<fb::Offset<web::TrussItem>> trusses;
    for (const auto& t : v.trusses) {
        const auto spec = b.CreateString(t.specName);
        web::TrussItemBuilder tb(b);
        tb.add_version(1);
        tb.add_length(t.length);
        tb.add_spec_name(spec);
        const auto item = tb.Finish();
        // The table is written once and its offset listed repeat times, so a repeat of 3 gives
        // three list entries that point to the same bytes. A repeat of 0 or less lists nothing.
        for (int32_t i = 0; i < t.repeat; ++i)
            trusses.push_back(item);
    }
    const auto trussList = b.CreateVector(trusses);
    const auto rebars = writeRebars(b, v.rebars);
    const auto cableBoxTypes = writeNameCounts(b, v.cableBoxTypes);
    // Always an empty list, whatever the water stop count added further down says.
    const auto waterStopTypes = writeNameCounts(b, {});

    web::SlabPanelBuilder sb(b);
    sb.add_version(1);
    sb.add_info(info);
    if (v.hasOutline)
        sb.add_outline(outline);
    sb.add_name(name);
    sb.add_truss_spec(trussSpec);
    sb.add_steel_grade(steelGrade);
    sb.add_truss_chord_grade_a(chordA);
    sb.add_truss_web_grade(web);
    sb.add_truss_chord_grade_b(chordB);
    sb.add_width(v.width);
    sb.add_length(v.length);
    sb.add_cable_box_count(v.cableBoxCount);
    sb.add_water_stop_count(v.waterStopCount);
    sb.add_rebar_is_ex_earthquake(v.rebarIsExEarthquake);
    sb.add_truss_count(v.trussCount);
    sb.add_trusses(trussList);
    sb.add_rebars(rebars);
    sb.add_outline_label(v.outlineLabel);
    sb.add_stiffener_length(v.stiffenerLength);
    sb.add_cable_box_types(cableBoxTypes);
    sb.add_water_stop_types(waterStopTypes);
    const auto root = sb.Finish();
    b.Finish(root);
    return root.o;
}

// Follows the same pattern as the slab panel record: children first, then the root table, then
// Finish, with the root's offset from the buffer's end as the result.
uint32_t writeComponentRecord(fb::FlatBufferBuilder& b, const ComponentValues& v)
{
    const auto info = writeMemberInfo(b, v.info);
    const auto name = b.CreateString(v.name);
    const auto steelGrade = b.CreateString(v.steelGrade);
    const auto rebars = writeRebars(b, v.rebars);
    const auto itemTypes = writeNameCounts(b, v.itemTypes);
    // The flag only chooses between an absent field and an empty list; no rows are ever written
    // here.
    fb::Offset<fb::Vector<fb::Offset<web::NameCount>>> itemTypes2;
    if (v.hasItemTypes2)
        itemTypes2 = writeNameCounts(b, {});
    std::vector<fb::Offset<web::PartItem>> parts;
    parts.reserve(v.parts.size());
    for (const auto& p : v.parts) {
        const auto partName = b.CreateString(p.name);
        const auto description = b.CreateString(p.description);
        web::PartItemBuilder pb(b);
        pb.add_version(1);
        pb.add_code(p.code);
        pb.add_name(partName);
        pb.add_count(p.count);
        pb.add_description(description);
        parts.push_back(pb.Finish());
    }
    const auto partList = b.CreateVector(parts);
    web::ComponentBuilder cb(b);
    cb.add_version(1);
    cb.add_info(info);
    cb.add_name(name);
    cb.add_steel_grade(steelGrade);
    cb.add_rebars(rebars);
    cb.add_item_types(itemTypes);
    if (v.hasItemTypes2)
        cb.add_item_types2(itemTypes2);
    cb.add_parts(partList);
    const auto root = cb.Finish();
    b.Finish(root);
    return root.o;
}

BuildingRecordSet::BuildingRecordSet() = default;
BuildingRecordSet::~BuildingRecordSet() = default;
BuildingRecordSet::BuildingRecordSet(BuildingRecordSet&&) noexcept = default;
BuildingRecordSet& BuildingRecordSet::operator=(BuildingRecordSet&&) noexcept = default;

void BuildingRecordSet::add(Kind kind, const std::string& name,
                            const std::function<uint32_t(fb::FlatBufferBuilder&)>& write)
{
    auto builder = makeRecordBuilder();
    auto& lists = kinds[size_t(kind)];
    // The record is written before anything is appended, so a write that throws leaves the lists
    // of this kind at equal lengths.
    const uint32_t root = write(*builder);
    lists.builders.push_back(std::move(builder));
    lists.offsets.push_back(root);
    lists.names.push_back(name);
}

// Takes over a builder whose buffer is already finished, with the root its write returned. The
// builder must not be null, because a null entry marks a copied record.
void BuildingRecordSet::addBuilt(Kind kind, std::string name, std::unique_ptr<fb::FlatBufferBuilder> builder,
                                 uint32_t root)
{
    auto& lists = kinds[size_t(kind)];
    lists.builders.push_back(std::move(builder));
    lists.offsets.push_back(root);
    lists.names.push_back(std::move(name));
}

void BuildingRecordSet::addCopied(Kind kind, std::string name, FinishedRecordCopy copy, uint32_t root)
{
    auto& lists = kinds[size_t(kind)];
    // (The copies list reaches only as far as the last copied record.)
    lists.copies.resize(lists.builders.size());
    // The null builder tells data() and size() to look in the copies list. The resize above has to
    // come first: after two built records it fills copies up to length 2, so this record's copy
    // lands at index 2, the same as its null builder.
    lists.builders.emplace_back();
    lists.copies.push_back(std::move(copy));
    lists.offsets.push_back(root);
    lists.names.push_back(std::move(name));
}

// The copy owns its bytes, so the builder can be cleared or destroyed afterwards. The buffer must
// be finished, as GetBufferPointer requires.
FinishedRecordCopy copyFinishedRecord(const fb::FlatBufferBuilder& finished)
{
    FinishedRecordCopy copy;
    copy.size = finished.GetSize();
    // (new[] gives the alignment of any scalar the record holds.)
    copy.own.reset(new uint8_t[std::max<size_t>(copy.size, 1)]);
    std::memcpy(copy.own.get(), finished.GetBufferPointer(), copy.size);
    copy.bytes = copy.own.get();
    return copy;
}

// Packs small records one after another into shared blocks, which saves an allocation for each.
// The returned copy has only a pointer and a size: its bytes live in this copier's blocks until
// keepCopyBlocks hands those to a record set, so one of the two must outlive the copy.
FinishedRecordCopy FinishedRecordCopier::copy(const fb::FlatBufferBuilder& finished)
{
    const size_t size = finished.GetSize();
    uint8_t* at = nullptr;
    // A record above a quarter of a block gets an exact block of its own. block_ and used_ stay as
    // they are, so later small records go on filling the shared block, even though it is no longer
    // the last in blocks_.
    const bool ownBlock = size > kBlockSize / 4;
    if (ownBlock) {
        blocks_.emplace_back(new uint8_t[size]);
        at = blocks_.back().get();
    } else {
        // Each record starts on 16 bytes, as a record of its own allocation does.
        const size_t room = (size + 15) & ~size_t(15);
        // room is the size rounded up to a multiple of 16, so 20 bytes take 32 and 32 take 32. If
        // the rest of the block is too short it stays unused and a new block begins. used_ never
        // exceeds kBlockSize, so the subtraction cannot wrap.
        if (kBlockSize - used_ < room) {
            blocks_.emplace_back(new uint8_t[kBlockSize]);
            block_ = blocks_.back().get();
            used_ = 0;
        }
        at = block_ + used_;
        used_ += room;
    }
    std::memcpy(at, finished.GetBufferPointer(), size);
    // The block's next lines are asked for, to be written, while the next record is built: its
    // copy then writes lines at hand, not ones the writes wait for.
    if (!ownBlock) {
        // The limit keeps the requests inside the block. A record with its own block skips this
        // step, as it has not moved used_ and there may be no shared block yet.
        const size_t end = std::min(kBlockSize, used_ + kCopyAhead);
        for (size_t line = used_; line < end; line += 64)
            __builtin_prefetch(block_ + line, 1, 3);
    }
    FinishedRecordCopy copy;
    copy.bytes = at;
    copy.size = size;
    return copy;
}

// Takes over the blocks that hold the copies' bytes; call it before the copier goes away if its
// copies were added to this set. Only ownership moves, not the memory, so the bytes pointers in
// the copies stay valid.
void BuildingRecordSet::keepCopyBlocks(FinishedRecordCopier& copier)
{
    for (auto& block : copier.blocks_)
        copyBlocks.push_back(std::move(block));
    copier.blocks_.clear();
    copier.block_ = nullptr;
    // Marks the current block as full, so the next small record opens a new one instead of writing
    // through the null block_. The copier can then be used again.
    copier.used_ = FinishedRecordCopier::kBlockSize;
}

// i must be below the number of records of that kind. A null builder means the record was added by
// addCopied, which made sure that copies reaches index i; for a built record copies may be
// shorter, so the builder is tested first.
const uint8_t* BuildingRecordSet::data(Kind kind, size_t i) const
{
    const KindLists& lists = kinds[size_t(kind)];
    return lists.builders[i] ? lists.builders[i]->GetBufferPointer() : lists.copies[i].bytes;
}

size_t BuildingRecordSet::size(Kind kind, size_t i) const
{
    const KindLists& lists = kinds[size_t(kind)];
    return lists.builders[i] ? lists.builders[i]->GetSize() : lists.copies[i].size;
}

}  // namespace zel
