// Member records read back by flatc (the FlatBuffers compiler, an independent reader of the
// buffers) against the schema, and the wire-format rules: no identifier, no size prefix, absent
// defaults, shared vtables.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include <flatbuffers/flatbuffers.h>

#include "../../support/TestPaths.h"
#include "../../support/TestSupport.h"
#include "export/BuildingRecords.h"
#include "export/building_generated.h"

using namespace zel;

namespace {

std::string schemaPath() { return std::string(testsupport::sourceDir()) + "/src/export/building.fbs"; }

// flatc's JSON of the record, parsed.
Json::Value readWithFlatc(const uint8_t* data, size_t size, const char* rootType)
{
    testsupport::TempDir dir;
    const auto bin = dir.path() / "record.bin";
    testsupport::writeFileBytes(bin, std::string(reinterpret_cast<const char*>(data), size));
    std::string out;
    const int status = testsupport::runProgram({"flatc", "--json", "--raw-binary", "--strict-json", "--root-type",
                                                rootType, "-o", dir.str(), schemaPath(), "--", bin.string()},
                                               &out);
    EXPECT_EQ(status, 0) << out;
    const std::string text = testsupport::readFileBytes(dir.path() / "record.json");
    Json::Value value;
    Json::CharReaderBuilder rb;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors << text;
    return value;
}

Json::Value parse(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder rb;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

MemberInfoValues fixtureInfo()
{
    MemberInfoValues info;
    info.floorText = "2-3";
    info.startFloor = 2;
    info.thickness = 0.06f;
    info.volumeNet = 0.5f;
    info.volumeGross = 0.75f;
    info.volumeNetLarge = 0.625f;
    info.volumeGross2 = 0.75f;
    info.outerArea = 12.5f;
    info.netArea = 8.25f;
    info.idText = idText(0x5f3a00000100ull);
    info.box = {{1.5f, 0.25f, 2.0f, 0}, {1.5f, 0.25f, 2.0f, 0}};
    info.concreteGrade = recordConcreteGradeText(2);
    info.identity = {7, 0, 4294967295u};
    info.concreteVolume = 0.5f;
    return info;
}

SlabPanelValues fixturePanel()
{
    SlabPanelValues v;
    v.info = fixtureInfo();
    OutlineLineValues outer;
    outer.points = {{0, 0, 0, 0}, {3, 0, 0, 0}, {3, 0, 4, 0.5f}, {0, 0, 4, 0}};
    outer.length = 14;
    OutlineLineValues opening;
    opening.points = {{1, 0, 1, 0}, {2, 0, 1, 0}, {2, 0, 2, 0}};
    opening.length = 3;
    OutlineLineValues box;  // a type missing from the catalogue: its defaults
    box.kind = 1;
    box.points = {{0.5f, 0, 0.5f, 0}};
    box.itemName = "未知线盒";
    box.material = "PVC";
    box.cableBoxHeight = 100;
    box.cableBoxSizeA = 86;
    box.cableBoxSizeB = 86;
    box.cableBoxValue5 = 20;
    box.cableBoxValue4 = 4;
    OutlineLineValues stop;
    stop.kind = 2;
    stop.itemName = "";
    stop.material = "";
    stop.waterStopSize = 50;
    v.outline = {outer, opening, box, stop};
    v.name = "1YB-1";
    v.trussSpec = recordTrussTypeText(9);
    v.steelGrade = recordSteelGradeText(2);
    v.trussChordGradeA = "HRB400";
    v.trussWebGrade = "HPB300";
    v.trussChordGradeB = "HRB400";
    v.width = 3;
    v.length = 4;
    v.cableBoxCount = 1;
    v.waterStopCount = 1;
    v.trussCount = 2;
    v.trusses = {{2.5f, "B_80", 1}, {2.5f, "", 1}};
    RebarItemValues row9;
    row9.kind = 9;
    row9.lineIndex = -1;
    row9.weight = 0.25f;
    row9.name = "吊点加强筋";
    row9.grade = "HRB400";
    row9.count = 4;
    row9.label = -1;
    row9.length = 1;
    row9.diameter = 0.008f;
    row9.specText = "吊点加强筋";
    v.rebars = {row9};
    v.outlineLabel = -1;
    v.stiffenerLength = 280;
    v.cableBoxTypes = countByName({{"未知线盒", 1}});
    return v;
}

template <class Write, class Values>
std::unique_ptr<flatbuffers::FlatBufferBuilder> build(Write write, const Values& values)
{
    auto b = makeRecordBuilder();
    write(*b, values);
    return b;
}

}  // namespace

TEST(BuildingRecordsFlatcTest, TablesGiveTheirTexts)
{
    EXPECT_EQ(recordConcreteGradeText(8), ">=60");
    EXPECT_EQ(recordConcreteGradeText(9), "未设置");
    EXPECT_EQ(recordConcreteGradeText(10), "");
    EXPECT_EQ(recordConcreteGradeText(-1), "");
    EXPECT_EQ(recordSteelGradeText(3), "HRB500");
    EXPECT_EQ(recordSteelGradeText(4), "");
    EXPECT_EQ(recordTrussTypeText(15), "B_140");
    EXPECT_EQ(idText(0x5f3a00000100ull), "5f3a00000100");
    EXPECT_EQ(idText(0), "0");
    EXPECT_EQ(idText(~0ull), "ffffffffffffffff");
}

TEST(BuildingRecordsFlatcTest, SlabPanelReadsBackThroughFlatc)
{
    const auto b = build(writeSlabPanelRecord, fixturePanel());
    const Json::Value got = readWithFlatc(b->GetBufferPointer(), b->GetSize(), "SlabPanel");
    const Json::Value expected = parse(R"({
      "version": 1,
      "info": {"version": 1, "floor_text": "2-3", "start_floor": 2, "thickness": 0.06, "volume_net": 0.5,
               "volume_gross": 0.75, "volume_net_large": 0.625, "volume_gross2": 0.75, "outer_area": 12.5,
               "net_area": 8.25, "id_text": "5f3a00000100", "marker": true,
               "box": {"version": 1, "centre": {"version": 1, "x": 1.5, "y": 0.25, "z": 2.0},
                       "half_size": {"version": 1, "x": 1.5, "y": 0.25, "z": 2.0}},
               "concrete_grade": "C30", "identity": [7, 0, 4294967295], "concrete_volume": 0.5},
      "outline": [
        {"version": 1, "points": [{"version": 1}, {"version": 1, "x": 3.0}, {"version": 1, "x": 3.0, "z": 4.0, "w": 0.5},
                                  {"version": 1, "z": 4.0}], "length": 14.0},
        {"version": 1, "points": [{"version": 1, "x": 1.0, "z": 1.0}, {"version": 1, "x": 2.0, "z": 1.0},
                                  {"version": 1, "x": 2.0, "z": 2.0}], "length": 3.0},
        {"version": 1, "kind": 1, "points": [{"version": 1, "x": 0.5, "z": 0.5}], "item_name": "未知线盒",
         "material": "PVC", "cable_box_height": 100, "cable_box_size_a": 86, "cable_box_size_b": 86,
         "cable_box_value5": 20, "cable_box_value4": 4},
        {"version": 1, "kind": 2, "points": [], "item_name": "", "material": "", "water_stop_size": 50}],
      "name": "1YB-1", "truss_spec": "B_80", "steel_grade": "HRB400", "truss_chord_grade_a": "HRB400",
      "truss_web_grade": "HPB300", "truss_chord_grade_b": "HRB400", "width": 3.0, "length": 4.0,
      "cable_box_count": 1, "water_stop_count": 1, "truss_count": 2,
      "trusses": [{"version": 1, "length": 2.5, "spec_name": "B_80"}, {"version": 1, "length": 2.5, "spec_name": ""}],
      "rebars": [{"version": 1, "kind": 9, "line_index": -1, "weight": 0.25, "name": "吊点加强筋", "grade": "HRB400",
                  "count": 4, "label": -1, "length": 1.0, "diameter": 0.008, "spec_text": "吊点加强筋"}],
      "outline_label": -1, "stiffener_length": 280,
      "cable_box_types": [{"version": 1, "name": "未知线盒", "count": 1}],
      "water_stop_types": []
    })");
    // flatc prints floats with their shortest text; compare numbers as floats.
    std::function<void(const Json::Value&, const Json::Value&, const std::string&)> same =
        [&](const Json::Value& e, const Json::Value& g, const std::string& path) {
            if (e.isObject()) {
                ASSERT_TRUE(g.isObject()) << path;
                EXPECT_EQ(e.getMemberNames(), g.getMemberNames()) << path;
                for (const auto& k : e.getMemberNames())
                    if (g.isMember(k))
                        same(e[k], g[k], path + "." + k);
            } else if (e.isArray()) {
                ASSERT_TRUE(g.isArray()) << path;
                ASSERT_EQ(e.size(), g.size()) << path;
                for (Json::ArrayIndex i = 0; i < e.size(); ++i)
                    same(e[i], g[i], path + "[" + std::to_string(i) + "]");
            } else if (e.isDouble()) {
                EXPECT_FLOAT_EQ(float(e.asDouble()), float(g.asDouble())) << path;
            } else {
                EXPECT_EQ(e, g) << path;
            }
        };
    same(expected, got, "");
}

TEST(BuildingRecordsFlatcTest, ComponentsAndTheWireFormat)
{
    ComponentValues wall;
    wall.info = fixtureInfo();
    wall.info.thickness = 0;  // absent for walls
    wall.info.outerArea = wall.info.netArea = 0;
    wall.name = "1PCQ-3";
    wall.steelGrade = "HRB400";
    wall.itemTypes = countByName({{"线盒B", 1}, {"线盒A", 2}, {"线盒B", 3}});
    wall.hasItemTypes2 = false;
    wall.parts = {{12, "吊钉", 4, "2.5t"}};
    RebarItemValues a{1, 1, 1.5f, "条筋", "HRB400", 6, 3, 2.0f, 0.01f, "条筋"};
    RebarItemValues c = a;
    c.lineIndex = 2;
    c.count = 8;
    wall.rebars = {a, c};
    const auto b = build(writeComponentRecord, wall);
    const Json::Value got = readWithFlatc(b->GetBufferPointer(), b->GetSize(), "Component");
    EXPECT_FALSE(got["info"].isMember("thickness"));
    EXPECT_FALSE(got["info"].isMember("reserved12"));
    EXPECT_FALSE(got.isMember("item_types2"));
    ASSERT_EQ(got["item_types"].size(), 2u);
    EXPECT_EQ(got["item_types"][0]["name"].asString(), "线盒A");
    EXPECT_EQ(got["item_types"][1]["count"].asInt(), 4);
    EXPECT_EQ(got["parts"][0]["description"].asString(), "2.5t");
    EXPECT_EQ(got["rebars"][1]["line_index"].asInt(), 2);

    ComponentValues beam = wall;
    beam.steelGrade = "";
    beam.itemTypes.clear();
    beam.hasItemTypes2 = true;
    const auto bb = build(writeComponentRecord, beam);
    const Json::Value beamJson = readWithFlatc(bb->GetBufferPointer(), bb->GetSize(), "Component");
    EXPECT_TRUE(beamJson["item_types2"].isArray());
    EXPECT_EQ(beamJson["item_types2"].size(), 0u);
    EXPECT_EQ(beamJson["steel_grade"].asString(), "");  // written, not absent

    // Root offset first, no identifier, no size prefix: the root lies inside the buffer and the
    // bytes 4..7 are not a file identifier flatc would need.
    const uint8_t* data = b->GetBufferPointer();
    const uint32_t root = flatbuffers::ReadScalar<uint32_t>(data);
    EXPECT_LT(root, b->GetSize());
    EXPECT_FALSE(flatbuffers::BufferHasIdentifier(data, "SLAB"));
    flatbuffers::Verifier verifier(data, b->GetSize());
    EXPECT_TRUE(verifier.VerifyBuffer<web::Component>(nullptr));
    // The two bar rows have the same fields: one vtable serves both.
    const auto* record = flatbuffers::GetRoot<web::Component>(data);
    ASSERT_EQ(record->rebars()->size(), 2u);
    auto vtableOf = [](const void* table) { return reinterpret_cast<const flatbuffers::Table*>(table)->GetVTable(); };
    EXPECT_EQ(vtableOf(record->rebars()->Get(0)), vtableOf(record->rebars()->Get(1)));

    // flatc's annotation of the binary names the vtables it finds; the shared one is listed once.
    testsupport::TempDir dir;
    // flatc annotates by the schema's own root type: a copy rooted at Component.
    std::string schema = testsupport::readFileBytes(schemaPath());
    const std::string rootLine = "root_type SlabPanel;";
    ASSERT_NE(schema.find(rootLine), std::string::npos);
    schema.replace(schema.find(rootLine), rootLine.size(), "root_type Component;");
    const auto componentSchema = dir.path() / "component.fbs";
    testsupport::writeFileBytes(componentSchema, schema);
    const auto bin = dir.path() / "wall.bin";
    testsupport::writeFileBytes(bin, std::string(reinterpret_cast<const char*>(data), b->GetSize()));
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"flatc", "--annotate", componentSchema.string(), "-o",
                                       dir.str(), "--", bin.string()},
                                      &out),
              0)
        << out;
    const std::string annotated = testsupport::readFileBytes(dir.path() / "wall.afb");
    EXPECT_EQ(annotated.find("file_identifier"), std::string::npos);
    size_t rebarVtables = 0;
    for (size_t at = annotated.find("vtable (zel.web.RebarItem)"); at != std::string::npos;
         at = annotated.find("vtable (zel.web.RebarItem)", at + 1))
        ++rebarVtables;
    EXPECT_EQ(rebarVtables, 1u) << annotated;
}

TEST(BuildingRecords, IdTextsMatchPrintfHexadecimal)
{
    // The ends of the range, digit-count steps, and random ids of every length.
    std::vector<uint64_t> ids = {0, 1, 9, 10, 0xf, 0x10, 0xff, 0x100, 0xabcdef, 0x5f3a00000100ull,
                                 0x7fffffffffffffffull, 0x8000000000000000ull, ~0ull};
    std::mt19937_64 rng(30);
    for (int bits = 1; bits <= 64; ++bits)
        for (int k = 0; k < 8; ++k)
            ids.push_back(bits == 64 ? rng() : rng() & ((1ull << bits) - 1));
    // Written into one text too, kept from id to id (longer and shorter texts before).
    std::string kept;
    for (uint64_t id : ids) {
        EXPECT_EQ(idText(id), idTextByFormat(id)) << id;
        idTextInto(id, kept);
        EXPECT_EQ(kept, idTextByFormat(id)) << id;
    }
}

// Counting by name against the first form (a map of the names): random lists drawn from names
// that order by their bytes (multi-byte texts, prefixes of one another, the empty name, a zero
// byte), with repeats and counts of either sign; the same names, counts and order. Counted into
// one list kept from trial to trial too, which holds more, fewer or other names before.
TEST(BuildingRecords, CountsByNameAreThoseOfTheMap)
{
    const std::string names[] = {"", "A", "AB", "B", "a", std::string("A\0B", 3), "线盒", "线盒A", "止水节", "\xff",
                                 "一个比短文本缓冲更长的线盒类型名称"};
    std::mt19937 rng(20270104);
    std::vector<NameCountValues> kept;
    for (int trial = 0; trial < 500; ++trial) {
        std::vector<std::pair<std::string, int32_t>> items;
        // Lists of a few items and longer ones.
        for (int i = int(rng() % (trial % 5 == 4 ? 60 : 17)); i > 0; --i)
            items.emplace_back(names[rng() % std::size(names)], int32_t(rng() % 7) - 2);
        countByNameInto(items, kept);
        const std::vector<NameCountValues> now = countByName(items), first = countByNameByMap(items);
        const std::vector<NameCountValues>& keptCounts = kept;
        for (const std::vector<NameCountValues>* counted : {&now, &keptCounts}) {
            ASSERT_EQ(counted->size(), first.size()) << trial;
            for (size_t i = 0; i < first.size(); ++i) {
                EXPECT_EQ((*counted)[i].name, first[i].name) << trial;
                EXPECT_EQ((*counted)[i].count, first[i].count) << trial;
            }
        }
    }
}

namespace {

// A slab panel's values of random sizes: from a few bytes of record to many times a builder's
// first room (long texts, many lines and corners, bar rows, repeated truss items).
SlabPanelValues randomPanelValues(std::mt19937& rng)
{
    auto pick = [&rng](uint32_t n) { return rng() % n; };
    auto number = [&rng]() { return float(int32_t(rng() % 20001) - 10000) / 64.0f; };
    auto text = [&](uint32_t longest) {
        static const char* const pieces[] = {"A", "线盒", "-", "HRB400", "止水节", "7", ""};
        std::string s;
        for (uint32_t n = pick(longest + 1); n > 0; --n)
            s += pieces[pick(std::size(pieces))];
        return s;
    };
    const bool large = pick(4) == 0;
    SlabPanelValues v;
    v.info = fixtureInfo();
    v.info.floorText = text(3);
    v.info.idText = idText(uint64_t(rng()) << 20 | rng());
    v.info.thickness = number();
    v.info.volumeNet = number();
    v.info.box.centre = {number(), number(), number(), 0};
    v.info.concreteGrade = recordConcreteGradeText(int(pick(12)) - 1);
    v.info.identity.resize(pick(large ? 400 : 12));
    for (uint32_t& word : v.info.identity)
        word = rng();
    v.hasOutline = pick(8) != 0;
    v.outline.resize(pick(large ? 40 : 5));
    for (OutlineLineValues& l : v.outline) {
        l.kind = uint8_t(pick(3));
        l.points.resize(pick(large ? 60 : 6));
        for (RecordVec4& p : l.points)
            p = {number(), 0, number(), pick(3) == 0 ? number() : 0};
        l.length = number();
        l.itemName = text(4);
        l.material = text(2);
        l.cableBoxHeight = int32_t(pick(200));
        l.waterStopSize = int32_t(pick(200));
    }
    v.name = text(large ? 60 : 4);
    v.trussSpec = text(2);
    v.steelGrade = recordSteelGradeText(int(pick(5)) - 1);
    v.width = number();
    v.cableBoxCount = int32_t(pick(4));
    v.trussCount = int32_t(pick(4));
    v.trusses.resize(pick(4));
    for (TrussItemValues& t : v.trusses)
        t = {number(), text(2), int32_t(pick(large ? 300 : 3))};
    v.rebars.resize(pick(large ? 30 : 4));
    for (RebarItemValues& r : v.rebars) {
        r.kind = int32_t(pick(10));
        r.name = text(3);
        r.grade = recordSteelGradeText(int(pick(4)));
        r.specText = text(3);
        r.count = int32_t(pick(9));
        r.length = number();
    }
    v.outlineLabel = -1;
    v.stiffenerLength = int32_t(pick(400));
    for (uint32_t n = pick(4); n > 0; --n)
        v.cableBoxTypes.push_back({text(3), int32_t(pick(5))});
    return v;
}

}  // namespace

// Records built one after another in one builder (cleared in between, started with little room
// so that it grows, then kept large for small records) and copied out, each into a block of its
// own or side by side into the shared blocks of one copier (over many blocks, records too large
// for them among them): the bytes and root of each record built in a fresh builder of its own.
// The copies sit in a set between records added with their builders, each read back at its place
// once the set holds the copier's blocks and the copier has moved on to blocks of its own.
TEST(BuildingRecords, RecordsBuiltInOneBuilderAndCopiedAreThoseOfFreshBuilders)
{
    const auto kind = BuildingRecordSet::kSlabPanels;
    std::mt19937 rng(20270104);
    FinishedRecordCopier copier;
    for (int trial = 0; trial < 40; ++trial) {
        auto kept = makeRecordBuilder(size_t(16) << (trial % 9));
        BuildingRecordSet set;
        std::vector<std::string> fresh;
        std::vector<uint32_t> roots;
        for (int i = 0; i < 30; ++i) {
            const SlabPanelValues v = randomPanelValues(rng);
            auto own = makeRecordBuilder();
            roots.push_back(writeSlabPanelRecord(*own, v));
            fresh.emplace_back(reinterpret_cast<const char*>(own->GetBufferPointer()), own->GetSize());
            if (rng() % 3 == 0) {
                set.add(kind, v.info.idText, [&v](flatbuffers::FlatBufferBuilder& b) { return writeSlabPanelRecord(b, v); });
                continue;
            }
            kept->Clear();
            const uint32_t root = writeSlabPanelRecord(*kept, v);
            EXPECT_EQ(root, roots.back()) << trial << ' ' << i;
            set.addCopied(kind, v.info.idText, trial % 4 == 0 ? copyFinishedRecord(*kept) : copier.copy(*kept), root);
        }
        set.keepCopyBlocks(copier);
        ASSERT_EQ(set.kinds[kind].offsets, roots) << trial;
        for (size_t i = 0; i < fresh.size(); ++i) {
            const std::string bytes(reinterpret_cast<const char*>(set.data(kind, i)), set.size(kind, i));
            EXPECT_EQ(bytes, fresh[i]) << trial << ' ' << i;
            // A reader takes them where they lie (offsets and alignment checked).
            flatbuffers::Verifier verifier(set.data(kind, i), set.size(kind, i));
            EXPECT_TRUE(web::VerifySlabPanelBuffer(verifier)) << trial << ' ' << i;
        }
    }
}
