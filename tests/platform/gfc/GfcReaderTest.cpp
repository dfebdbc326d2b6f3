// The GFC text reader on the fixtures of tests/data/gfc (written by make_fixtures.py, with the
// values each description gives beside it): value forms, refused inputs, typed classes.
#include "gfc/GfcClasses.h"
#include "gfc/GfcEngine.h"

#include "TestPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <map>

namespace {

using namespace gfc::classes::x3;
using gfc::engine::CBooleanValue;
using gfc::engine::CCompositePropValue;
using gfc::engine::CDoubleValue;
using gfc::engine::CEntityRefValue;
using gfc::engine::CEnumValue;
using gfc::engine::CIntegerValue;
using gfc::engine::CPropValue;
using gfc::engine::CStringValue;

std::filesystem::path fixture(const std::string& name)
{
    return std::filesystem::path(KVTA_TEST_DATA_DIR) / "gfc" / name;
}

// A description that fails to parse is reported with EXPECT, since ASSERT cannot be used in a
// function that returns a value. The test then goes on with whatever root holds.
Json::Value expectations(const std::string& name)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::string text = testsupport::readFileBytes(fixture(name + ".expect.json"));
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
    return root;
}

// Keyed by entity number, so of two entities with the same number the later one replaces the
// earlier and the map comes out smaller than the file's list. The shared pointers keep the
// entities alive after the iterator, and the reader, are gone.
std::map<int, std::shared_ptr<CEntity>> entitiesOf(const CReader& reader)
{
    std::map<int, std::shared_ptr<CEntity>> out;
    auto it = reader.getIterator();
    for (it->first(); !it->isDone(); it->next())
        out[it->current()->getEntityNumber()] = it->current();
    return out;
}

std::string utf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Joins a surrogate pair into one code point, and the ++i consumes its second half. D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which then takes the four-byte
        // branch.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The value in the fixtures' JSON encoding: {"i": 1}, {"d": 1.5}, {"s": ""}, {"b": true},
// {"e": "AT_LINE"}, {"r": 12}, {"l": [...]} or null.
Json::Value encode(const CPropValue& v)
{
    // Stays null when the value has none of the forms below, which is how the descriptions write
    // an attribute without a value.
    Json::Value out;
    if (auto i = v.as<CIntegerValue>())
        out["i"] = i->getValue();
    else if (auto d = v.as<CDoubleValue>())
        out["d"] = d->getValue();
    else if (auto s = v.as<CStringValue>())
        out["s"] = utf8(s->getValue());
    else if (auto b = v.as<CBooleanValue>())
        out["b"] = b->getValue();
    else if (auto e = v.as<CEnumValue>())
        out["e"] = std::string(e->getValue());
    else if (auto r = v.as<CEntityRefValue>())
        out["r"] = r->getValue();
    else if (auto l = v.as<CCompositePropValue>()) {
        // The array is set before the loop so that an empty list encodes as {"l": []}; with
        // appends alone it would come out as null and look like a missing value. Items go through
        // encode again, so nested lists keep their structure.
        out["l"] = Json::Value(Json::arrayValue);
        for (int k = 0; k < l->getCount(); ++k)
            out["l"].append(encode(l->getItem(k)));
    }
    return out;
}

// The parameter is a file stem: <name>.gfc is the input and <name>.expect.json describes what must
// be read from it.
class ValueForms : public testing::TestWithParam<const char*> {};

TEST_P(ValueForms, EveryEntityReadsAsDescribed)
{
    const std::string name = GetParam();
    const Json::Value expect = expectations(name);
    CReader reader;
    const std::string bytes = testsupport::readFileBytes(fixture(name + ".gfc"));
    ASSERT_TRUE(reader.openMemory(bytes)) << reader.errorText();
    EXPECT_EQ(reader.schemaName(), expect["schema"].asString());
    const auto entities = entitiesOf(reader);
    // The loop below visits only the described entities, so this count is what catches extra ones
    // that the reader might produce.
    EXPECT_EQ(entities.size(), expect["entities"].size());
    for (const std::string& key : expect["entities"].getMemberNames()) {
        SCOPED_TRACE(name + " #" + key);
        const Json::Value& e = expect["entities"][key];
        const auto found = entities.find(std::stoi(key));
        ASSERT_NE(found, entities.end());
        const CEntity& entity = *found->second;
        EXPECT_EQ(std::string(entity.typeName()), e["type"].asString());
        // Stops the test on a differing count, because the loop runs over the entity's attributes
        // and uses the same index into the described ones.
        ASSERT_EQ(entity.getPropCount(), static_cast<int>(e["attrs"].size()));
        for (int i = 0; i < entity.getPropCount(); ++i) {
            EXPECT_EQ(encode(entity.getProps(i).value()), e["attrs"][i]) << "attribute " << i;
            // Attribute names are compared only for entities whose description lists them.
            if (e.isMember("names")) {
                EXPECT_EQ(utf8(entity.getProps(i).name()), e["names"][i].asString());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ValueForms,
                         testing::Values("values_forms", "values_gfc2_crlf_bom", "values_cp936"));

class RefusedInputs : public testing::TestWithParam<const char*> {};

// Goes through open() with a path, where the value tests hand the bytes to openMemory(). Besides
// the reason, a refused file must leave nothing behind: no entities counted, and an iterator that
// is done right after first().
TEST_P(RefusedInputs, OpenFailsWithTheReason)
{
    const std::string name = std::string("refused_") + GetParam();
    const Json::Value expect = expectations(name);
    CReader reader;
    EXPECT_FALSE(reader.open(fixture(name + ".gfc").u16string()));
    EXPECT_NE(reader.errorText().find(expect["error"].asString()), std::string::npos) << reader.errorText();
    if (expect.isMember("where")) {
        // rfind with position 0 matches only at the start of the text, so the message has to begin
        // with the described place followed by ": ".
        EXPECT_EQ(reader.errorText().rfind(expect["where"].asString() + ": ", 0), 0u) << reader.errorText();
    }
    EXPECT_EQ(reader.entityCount(), 0u);
    auto it = reader.getIterator();
    it->first();
    EXPECT_TRUE(it->isDone());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RefusedInputs,
                         testing::Values("binary", "json", "first_line", "old_schema", "older_schema", "cut_entity",
                                         "cut_list", "unbalanced", "bad_escape", "big_number", "big_integer",
                                         "deep_nesting", "no_endsec", "bad_utf8"));

// One reader is used for all the attempts, and its first opening succeeds. Each refusal after that
// must therefore come from the new input and not be masked by the model already loaded.
TEST(GfcReader, EveryCutOffPrefixOfAValidFileIsRefused)
{
    const std::string bytes = testsupport::readFileBytes(fixture("model_properties.gfc"));
    // The offset just past the last "ENDSEC;", which is 7 characters long. Whatever follows it,
    // such as a final line break, is not needed for a valid file, so only shorter prefixes have to
    // fail.
    const std::size_t complete = bytes.rfind("ENDSEC;") + 7;
    CReader reader;
    ASSERT_TRUE(reader.openMemory(bytes));
    for (std::size_t n = 0; n < complete; ++n) {
        ASSERT_FALSE(reader.openMemory(std::string_view(bytes).substr(0, n))) << n;
        ASSERT_FALSE(reader.errorText().empty()) << n;
    }
}

TEST(GfcReader, AMissingFileFailsToOpen)
{
    CReader reader;
    EXPECT_FALSE(reader.open(u"/nonexistent/folder/file.gfc"));
    EXPECT_NE(reader.errorText().find("cannot open"), std::string::npos);
}

// The reader is destroyed at the end of the inner block while the entity is still held. Its
// attribute values must therefore not depend on the reader or on the text it loaded.
TEST(GfcReader, EntitiesOutliveTheReader)
{
    std::shared_ptr<CEntity> entity;
    {
        CReader reader;
        ASSERT_TRUE(reader.open(fixture("values_forms.gfc").u16string()));
        entity = entitiesOf(reader).at(1);
    }
    // The cast yields a plain pointer that owns nothing, so the shared pointer above has to stay
    // in scope while prop is used.
    const auto* prop = entity_cast<GfcStringProperty>(entity.get());
    ASSERT_NE(prop, nullptr);
    // The expected text holds a real line feed, carriage return and single backslash: escapes are
    // already decoded when the accessor returns.
    EXPECT_EQ(prop->getCode(), u"a\nb\rc\\d");
    EXPECT_EQ(prop->getVal(), u"\u6881 \u4e57");
}

TEST(GfcReader, TypedAccessorsReadTheLayouts)
{
    CReader reader;
    ASSERT_TRUE(reader.open(fixture("values_forms.gfc").u16string()));
    const auto entities = entitiesOf(reader);
    const auto* vertex = entity_cast<GfcSimpleVertex>(entities.at(6).get());
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->getPoint(), 99);
    EXPECT_TRUE(vertex->hasRadius());
    EXPECT_EQ(vertex->getArcType(), 3);  // AT_ACL
    const auto* integer = entity_cast<GfcIntegerProperty>(entities.at(2).get());
    ASSERT_NE(integer, nullptr);
    EXPECT_FALSE(integer->hasExtension());
    // The smallest 32-bit integer, an edge where reading the digits first and negating afterwards
    // would overflow an int.
    EXPECT_EQ(integer->getVal(), -2147483648);
    const auto* real = entity_cast<GfcDoubleProperty>(entities.at(3).get());
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->getVal(), 3000.0);
    // The two arities of a B-rep body.
    const auto* twoAttrs = entity_cast<GfcBrepBody>(entities.at(10).get());
    // The same class name occurs with two and with three attributes. The typed accessors must find
    // faces and edges in either layout, and hasCustomPropSet() tells the shorter one apart.
    const auto* threeAttrs = entity_cast<GfcBrepBody>(entities.at(11).get());
    ASSERT_NE(twoAttrs, nullptr);
    ASSERT_NE(threeAttrs, nullptr);
    EXPECT_FALSE(twoAttrs->hasCustomPropSet());
    EXPECT_EQ(twoAttrs->getFacesCount(), 1);
    EXPECT_EQ(twoAttrs->getFaces(0), 20);
    EXPECT_EQ(twoAttrs->getEdges(0), 21);
    EXPECT_EQ(threeAttrs->getCustomPropSet(), 30);
    EXPECT_EQ(threeAttrs->getFaces(1), 22);
    EXPECT_EQ(threeAttrs->getEdgesCount(), 0);
    // An index without a reference reads as 0 instead of throwing, so callers can't take 0 for an
    // entity number.
    EXPECT_EQ(threeAttrs->getFaces(5), 0);
    // A known name with a count no layout has is no typed class.
    EXPECT_EQ(entity_cast<GfcVector2d>(entities.at(9).get()), nullptr);
    // The entity is still kept and its attributes can be reached by index; they just have no
    // names, since no layout supplies them.
    EXPECT_TRUE(entities.at(9)->getProps(0).name().empty());
}

// Checks isKindOf against direct and more distant supertypes. The false rows matter as much as the
// true ones: they show that siblings stay apart, for example that a floor is an object but not an
// element, and that a face is a polygon but not a simple polygon.
TEST(GfcReader, TypeTestsFollowTheSupertypes)
{
    struct Case {
        const char* text;
        ClassId cls;
        bool matches;
    };
    // Each entity must be written with an attribute count that one of its class's layouts has,
    // because a known name with another count gets no typed class. The values themselves are
    // mostly $ or empty, as only the type is tested.
    const Case cases[] = {
        {"GFCEXTRUDEDAREASOLIDSHAPE($,$,$,$,$)", ClassId::GfcSweptAreaSolidShape, true},
        {"GFCEXTRUDEDAREASOLIDTAPEREDSHAPE($,$,$,$,$,$)", ClassId::GfcSweptAreaSolidShape, true},
        {"GFCEXTRUDEDAREASOLIDTAPEREDSHAPE($,$,$,$,$,$)", ClassId::GfcExtrudedAreaSolidShape, true},
        {"GFCREVOLVEDAREASOLIDSHAPE($,$,$,$,$)", ClassId::GfcSweptAreaSolidShape, true},
        {"GFCCOMPOSITECURVE2DSWEPTSOLIDSHAPE($,$,$,())", ClassId::GfcSweptAreaSolidShape, true},
        {"GFCCOMPOSITECURVE2DSWEPTSOLIDSHAPE($,$,$,())", ClassId::GfcExtrudedAreaSolidShape, false},
        {"GFCGEOMETRYSHAPE($,$,())", ClassId::GfcSweptAreaSolidShape, false},
        {"GFCGEOMETRYSHAPE($,$,())", ClassId::GfcShape, true},
        {"GFCRELVOIDSELEMENT('',$,())", ClassId::GfcRelationShip, true},
        {"GFCRELCONNECTSELEMENTS('',$,$,$)", ClassId::GfcRelationShip, true},
        {"GFCELEMENT('','','',(),())", ClassId::GfcObject, true},
        {"GFCELEMENTTYPE('','','')", ClassId::GfcObject, true},
        {"GFCPROJECT('','')", ClassId::GfcObject, true},
        {"GFCSITE('','')", ClassId::GfcObject, true},
        {"GFCBUILDING('','')", ClassId::GfcObject, true},
        {"GFCFLOOR('','',$,$,$,$,$)", ClassId::GfcObject, true},
        {"GFCFLOOR('','',$,$,$,$,$)", ClassId::GfcElement, false},
        {"GFCFACE((),$,$,$,$)", ClassId::GfcCommonPolygonEx, true},
        {"GFCFACE((),$,$,$,$)", ClassId::GfcPolygon, true},
        {"GFCFACE((),$,$,$,$)", ClassId::GfcSimplePolygon, false},
        {"GFCCOMMONPOLYGON(())", ClassId::GfcSimplePolygon, true},
        {"GFCRECTANGLEHOLLOWSECTION($,1,2,3)", ClassId::GfcRectangleSection, true},
        {"GFCCIRCLEHOLLOWSECTION($,1,2)", ClassId::GfcCircleSection, true},
        {"GFCCIRCLEHOLLOWSECTION($,1,2)", ClassId::GfcParameterizedSection, true},
        {"GFCLSHAPESECTION($,1,2,3)", ClassId::GfcRectangleSection, false},
        {"GFCPROPERTYSET('',())", ClassId::GfcRelationShip, false},
    };
    for (const Case& c : cases) {
        // The smallest complete file around one entity, numbered 1 so that the lookup below finds
        // it.
        const std::string text = std::string("HEADER;FILE_DESCRIPTION(('GFC3X3'),'65001');FILE_SCHEMA(('GFC3X3'));"
                                             "ENDSEC;DATA;#1=") + c.text + ";ENDSEC;";
        CReader reader;
        ASSERT_TRUE(reader.openMemory(text)) << reader.errorText();
        const auto entity = entitiesOf(reader).at(1);
        // isKindOf takes the bare 16-bit class number, hence the cast from the enum.
        EXPECT_EQ(entity->isKindOf(static_cast<std::uint16_t>(c.cls)), c.matches) << c.text;
    }
}

}  // namespace
