// The GFC building model read from the fixtures of tests/data/gfc: each fixture's objects are
// compared with the values its description gives (NAME.expect.json), before and after the
// conversion to model space; plus the model's own rules.
#include "gfc/Building.h"
#include "gfc/GfcClasses.h"
#include "gfc/GfcLookup.h"
#include "gfc/GfcModel.h"
#include "gfc/GfcReading.h"

#include "foundation/Utf8Text.h"

#include "GfcRandomBuilding.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <filesystem>

namespace {

using namespace zel;
using namespace zel::GFCIO;

std::filesystem::path fixture(const std::string& name)
{
    return std::filesystem::path(KVTA_TEST_DATA_DIR) / "gfc" / name;
}

// EXPECT only records a parse failure, because a function that returns a value cannot use ASSERT.
// The caller then goes on with whatever the parser left in root, so a broken description shows up
// first as this failure and perhaps as others after it.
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

// The UTF-16 path is a temporary that lives until the full call has returned, so its c_str() holds
// for the whole read. With error left null no text is asked for.
bool read(GfcModel& model, const std::string& name, std::string* error = nullptr)
{
    return readGfcModel(model, fixture(name + ".gfc").u16string().c_str(), error);
}

// --- the objects' fields in the fixtures' JSON form ----------------------------------------------

template <class T>
Json::Value numbers(const std::vector<T*>& list)
{
    // Created as an array, so an empty list comes out as [] and not as null; checkObjects takes
    // null to mean that the object has no such field. Linked objects are stood for by their entity
    // numbers, so each entry must be non-null and have an entity.
    Json::Value out(Json::arrayValue);
    for (const T* o : list)
        out.append(o->entity->getEntityNumber());
    return out;
}

Json::Value vec(const Vec3& v)
{
    Json::Value out(Json::arrayValue);
    for (double c : v)
        out.append(c);
    return out;
}

Json::Value vec2(const std::array<double, 2>& v)
{
    Json::Value out(Json::arrayValue);
    out.append(v[0]);
    out.append(v[1]);
    return out;
}

Json::Value points(const std::vector<Vec3>& list)
{
    Json::Value out(Json::arrayValue);
    for (const Vec3& p : list)
        out.append(vec(p));
    return out;
}

Json::Value text(const std::u16string& s) { return toUtf8(s); }

// The field of the object, or null when the object has no such field.
Json::Value field(GFCIO::BaseObject& o, const std::string& name)
{
    // The name is tried against ever more special types: first what any object has, then what any
    // Element has, then its shape, then the concrete class. A name that fits nothing falls through
    // to the null at the end. A new field needs a branch here before a description can name it.
    if (name == "kind")
        return o.kind;
    if (name == "level")
        return o.level;
    if (name == "children")
        return numbers(o.children);
    if (name == "openings")
        return numbers(o.openings);
    // Everything below belongs to Element, so a plain object answers null to any further name.
    auto* e = dynamic_cast<Element*>(&o);
    if (!e)
        return {};
    if (name == "id")
        return text(e->id);
    if (name == "name")
        return text(e->name);
    if (name == "protectiveThickness")
        return e->protectiveThickness;
    if (name == "thickness")
        return e->thickness;
    if (name == "concGradeId")
        return e->concGradeId;
    if (name == "aseismaticLevel")
        return e->aseismaticLevel;
    if (name == "precastSlabPostCasting")
        return e->precastSlabPostCasting;
    if (name == "origin")
        return vec(e->origin);
    if (name == "xAxis")
        return vec(e->xAxis);
    if (name == "yAxis")
        return vec(e->yAxis);
    if (name == "zAxis")
        return vec(e->zAxis);
    // The box is worked out when it is asked for and written as [min, max], each corner with three
    // numbers.
    if (name == "box") {
        const GfcBox box = e->getBoundingBox();
        Json::Value out(Json::arrayValue);
        out.append(vec(box.min));
        out.append(vec(box.max));
        return out;
    }
    // The cast is made on the shape, not on the element. An element without a shape gives a null
    // cast result, so both shape blocks are skipped and names such as "profile" or "faces" end as
    // null.
    if (auto* x = dynamic_cast<Element::shapmesh_extrud*>(e->shape.get())) {
        if (name == "profile") {
            Json::Value out(Json::arrayValue);
            for (const auto& loop : x->profile) {
                Json::Value l(Json::arrayValue);
                // Three levels of nesting: loops, the vertices of a loop, and four numbers for
                // each vertex in the order x, y, radius, arcType. The descriptions must use the
                // same order, since arrays are compared by position.
                for (const ProfileVertex& v : loop) {
                    Json::Value p(Json::arrayValue);
                    p.append(v.x);
                    p.append(v.y);
                    p.append(v.radius);
                    p.append(v.arcType);
                    l.append(p);
                }
                out.append(l);
            }
            return out;
        }
        if (name == "path") {
            Json::Value out(Json::arrayValue);
            for (const auto& curve : x->path)
                out.append(points(curve));
            return out;
        }
    }
    if (auto* b = dynamic_cast<Element::shapmesh_BrepBody*>(e->shape.get())) {
        if (name == "faces") {
            Json::Value out(Json::arrayValue);
            for (const auto& face : b->faces)
                out.append(points(face));
            return out;
        }
        if (name == "edges")
            return points(b->edges);
        // Two integer lists share one branch; the name picks the list inside the loop header.
        if (name == "faceStarts" || name == "edgeStarts") {
            Json::Value out(Json::arrayValue);
            for (int v : name == "faceStarts" ? b->faceStarts : b->edgeStarts)
                out.append(v);
            return out;
        }
    }
    if (auto* r = dynamic_cast<PlateRbSetting*>(e)) {
        if (name == "relatedSlabIds") {
            Json::Value out(Json::arrayValue);
            for (const auto& s : r->relatedSlabIds)
                out.append(text(s));
            return out;
        }
        if (name == "barSpec")
            return text(r->barSpec);
        if (name == "barSpacing")
            return r->barSpacing;
        if (name == "lineStart")
            return vec2(r->lineStart);
        if (name == "lineEnd")
            return vec2(r->lineEnd);
    }
    // Type and name are tested together for classes with a single field of their own. Any other
    // name asked of such an object simply goes on to the later branches.
    if (auto* v = dynamic_cast<Elevation*>(e); v && name == "absoluteLevel")
        return v->absoluteLevel;
    if (auto* g = dynamic_cast<GridDot*>(e)) {
        if (name == "points")
            return points(g->points);
        if (name == "orientation")
            return g->orientation;
    }
    if (auto* j = dynamic_cast<SlabJoint*>(e); j && name == "relationSlabId")
        return text(j->relationSlabId);
    if (auto* h = dynamic_cast<SlabHole*>(e); h && name == "parentObjectId")
        return text(h->parentObjectId);
    if (auto* c = dynamic_cast<CableBox*>(e)) {
        if (name == "devElev")
            return c->devElev;
        if (name == "elementName")
            return text(c->elementName);
    }
    if (auto* w = dynamic_cast<WaterStop*>(e)) {
        if (name == "devElev")
            return w->devElev;
        if (name == "nominalDiameter")
            return w->nominalDiameter;
        if (name == "casingOuterDiameter")
            return w->casingOuterDiameter;
    }
    if (auto* b = dynamic_cast<GFCIO::Beam*>(e)) {
        if (name == "topBar")
            return text(b->topBar);
        if (name == "bottomBar")
            return text(b->bottomBar);
        if (name == "sideBar")
            return text(b->sideBar);
        if (name == "hoopBar")
            return text(b->hoopBar);
        if (name == "limb")
            return b->limb;
        if (name == "startPtTopElev")
            return b->startPtTopElev;
    }
    if (auto* c = dynamic_cast<GFCIO::Column*>(e)) {
        if (name == "pointBars") {
            Json::Value out(Json::arrayValue);
            // Each bar becomes [x, y, barInfo, id].
            for (const PointBar& p : c->pointBars) {
                Json::Value v(Json::arrayValue);
                v.append(p.x);
                v.append(p.y);
                v.append(p.barInfo);
                v.append(p.id);
                out.append(v);
            }
            return out;
        }
        if (name == "lineBars") {
            Json::Value out(Json::arrayValue);
            for (const LineBar& l : c->lineBars) {
                // Each line bar becomes [[ids], barInfo], with the ids in their own inner array so
                // that their number may vary.
                Json::Value v(Json::arrayValue), ids(Json::arrayValue);
                for (int id : l.relativeIds)
                    ids.append(id);
                v.append(ids);
                v.append(l.barInfo);
                out.append(v);
            }
            return out;
        }
    }
    if (auto* p = dynamic_cast<GFCIO::Plate*>(e)) {
        if (name == "rebarSettings")
            return numbers(p->rebarSettings);
        if (name == "joints")
            return numbers(p->joints);
        if (name == "holes")
            return numbers(p->holes);
    }
    if (auto* f = dynamic_cast<GFCIO::Floor*>(e)) {
        if (name == "startFloorNo")
            return f->startFloorNo;
        if (name == "height")
            return f->height;
        // A floor without an elevation gives null here. checkObjects accepts that only where the
        // description says null as well.
        if (name == "elevation")
            return f->elevation ? Json::Value(f->elevation->entity->getEntityNumber()) : Json::Value();
        if (name == "rebarSettings")
            return numbers(f->rebarSettings);
        if (name == "plates")
            return numbers(f->plates);
        if (name == "columns")
            return numbers(f->columns);
        if (name == "beams")
            return numbers(f->beams);
        if (name == "walls")
            return numbers(f->walls);
        if (name == "stairs")
            return numbers(f->stairs);
        if (name == "gridDots")
            return numbers(f->gridDots);
        if (name == "slabJoints")
            return numbers(f->slabJoints);
        if (name == "slabHoles")
            return numbers(f->slabHoles);
        if (name == "cableBoxes")
            return numbers(f->cableBoxes);
        if (name == "waterStops")
            return numbers(f->waterStops);
    }
    if (auto* b = dynamic_cast<GFCIO::Building*>(e); b && name == "floors")
        return numbers(b->floors);
    return {};
}

// Equal, numbers within 1e-3 (the B-rep faces pass through a single-precision rotation).
::testing::AssertionResult same(const Json::Value& actual, const Json::Value& expected)
{
    // Json's own == also compares the stored type, so 3000 and 3000.0 would differ. Numbers are
    // therefore compared as doubles: 2.8004 passes for 2.8, 2.802 does not. When the other side is
    // no number at all, control drops to the failure at the end.
    if (expected.isDouble() || (expected.isNumeric() && actual.isDouble())) {
        if (actual.isNumeric() && std::abs(actual.asDouble() - expected.asDouble()) <= 1e-3)
            return ::testing::AssertionSuccess();
    } else if (expected.isArray() && actual.isArray() && expected.size() == actual.size()) {
        // The recursion carries the tolerance down to numbers at any depth. On a mismatch the
        // outer call builds its own message, so the report shows the whole arrays and not just the
        // one differing entry. Arrays of unequal size never get here; the plain == below refuses
        // them.
        for (Json::ArrayIndex i = 0; i < expected.size(); ++i)
            if (!same(actual[i], expected[i]))
                return ::testing::AssertionFailure() << actual.toStyledString() << " is not " << expected.toStyledString();
        return ::testing::AssertionSuccess();
    } else if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual.toStyledString() << " is not " << expected.toStyledString();
}

// Compares only the objects and fields that the description names; anything else in the model goes
// unchecked. The keys are entity numbers written as strings. An ASSERT leaves this function but
// not the calling test, so a later checkObjects call still runs.
void checkObjects(GfcModel& model, const Json::Value& objects)
{
    for (const std::string& key : objects.getMemberNames()) {
        const auto it = model.objects.find(std::stoi(key));
        // Must come before the dereference of the iterator below.
        ASSERT_NE(it, model.objects.end()) << "#" << key;
        for (const std::string& name : objects[key].getMemberNames()) {
            const Json::Value actual = field(*it->second, name);
            // Separates a field that field() does not know from one with a wrong value. An
            // expected null is let through to the comparison, as for a floor without elevation.
            ASSERT_FALSE(actual.isNull() && !objects[key][name].isNull()) << "#" << key << " has no " << name;
            EXPECT_TRUE(same(actual, objects[key][name])) << "#" << key << " " << name;
        }
    }
}

// The parameter is the base name shared by NAME.gfc and NAME.expect.json.
class Fixture : public testing::TestWithParam<const char*> {};

// Runs once for each fixture name listed below. Apart from the objects, the sections of a
// description are optional, so each fixture states only what it is meant to show.
TEST_P(Fixture, ReadsIntoTheModelItsDescriptionGives)
{
    const std::string name = GetParam();
    const Json::Value expect = expectations(name);
    GfcModel model;
    std::string error;
    ASSERT_TRUE(read(model, name, &error)) << error;
    // After a successful read the global lookup table is this model's own map, not a copy, which
    // is what lets findGfcObject work from a number alone.
    EXPECT_EQ(currentGfcObjects, &model.objects);
    if (expect.isMember("buildings")) {
        EXPECT_TRUE(same(numbers(model.buildings), expect["buildings"]));
    }
    if (expect.isMember("nonEmptyFloors")) {
        // The at() call throws if the file gave fewer buildings than described, and the test
        // framework reports that as a failure of this test.
        for (Json::ArrayIndex i = 0; i < expect["nonEmptyFloors"].size(); ++i)
            EXPECT_TRUE(same(numbers(nonEmptyFloors(*model.buildings.at(i))), expect["nonEmptyFloors"][i]));
    }
    {
        SCOPED_TRACE(name + " as read");
        checkObjects(model, expect["objects"]);
    }
    // Conversion changes the objects in place, so the check of the values as read has to be
    // finished before this block. Only the first building is converted.
    if (expect.isMember("converted")) {
        SCOPED_TRACE(name + " converted");
        ASSERT_FALSE(model.buildings.empty());
        model.buildings[0]->convertToModelSpace();
        checkObjects(model, expect["converted"]);
    }
}

INSTANTIATE_TEST_SUITE_P(Gfc, Fixture,
                         testing::Values("model_etype", "model_linking", "model_cycle", "model_properties",
                                         "model_geometry", "model_floors", "model_conversion"));

// --- the model's own rules ---------------------------------------------------------------------

TEST(GfcModel, ALookupAfterTheModelIsDestroyedFindsNothing)
{
    {
        // The inner scope ends the model's life before the lookups below, while the global pointer
        // outlives it.
        GfcModel model;
        ASSERT_TRUE(read(model, "model_geometry"));
        EXPECT_NE(findGfcObject(1), nullptr);
        // The number is searched for by type name, so the test does not depend on how the fixture
        // numbers its entities. With several matches the last one visited is used.
        int coordinates = 0;
        for (const auto& [number, object] : model.objects)
            if (object->entity->typeName() == "GfcCoordinates3d")
                coordinates = number;
        EXPECT_NE(getCoordinates3d(coordinates), nullptr);
        // A number that exists but belongs to another entity type gives null, not a wrongly typed
        // object.
        EXPECT_EQ(getVector3d(coordinates), nullptr);
    }
    // If the destructor left the pointer set, the lookups below would walk a destroyed map.
    EXPECT_EQ(currentGfcObjects, nullptr);
    EXPECT_EQ(findGfcObject(1), nullptr);
    EXPECT_EQ(getVector3d(5), nullptr);
}

TEST(GfcModel, AFileThatCannotBeReadLeavesTheModelEmpty)
{
    // The same model goes through two failed reads, one of a path that does not exist and one of a
    // file with a bad escape, and must be empty after both.
    GfcModel model;
    std::string error;
    EXPECT_FALSE(readGfcModel(model, u"/nonexistent/file.gfc", &error));
    EXPECT_TRUE(model.objects.empty());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(read(model, "refused_bad_escape", &error));
    // rfind with position 0 tests for a prefix: the place and kind of the error are fixed, the
    // words after them are free.
    EXPECT_EQ(error.rfind("line 8, column 36: bad escape", 0), 0u) << error;
    EXPECT_TRUE(model.objects.empty());
    EXPECT_EQ(currentGfcObjects, nullptr);
}

TEST(GfcModel, ReferenceCyclesEndInSetLevelAndDump)
{
    GfcModel model;
    ASSERT_TRUE(read(model, "model_cycle"));
    GFCIO::Building& building = *model.buildings.at(0);
    // A child's level is its parent's plus one, so 1 on the building gives 2 on its floor. In a
    // cycle that rule alone would never come to an end.
    building.setLevel(1);
    EXPECT_EQ(building.level, 1);
    EXPECT_EQ(building.floors.at(0)->level, 2);
    std::u16string out;
    building.dump(out, 0, 3);
    EXPECT_NE(out.find(u"{GFCIO::Building #1 GfcBuilding  ID:b  Name:B  "), std::u16string::npos);
    EXPECT_NE(out.find(u"{GFCIO::Wall"), std::u16string::npos);
    // Starts from every object in turn, since a cycle may behave differently depending on where it
    // is entered and need not be reachable from the building. A walk that failed to stop would
    // hang or crash here instead of failing an expectation.
    for (auto& [number, object] : model.objects) {
        std::u16string text;
        object->dump(text, 0, 3);
        object->setLevel(0);
        EXPECT_FALSE(text.empty());
    }
}

TEST(GfcModel, DumpWritesTheEntityLine)
{
    GfcModel model;
    ASSERT_TRUE(read(model, "model_linking"));
    std::u16string out;
    // The indent argument 2 comes out as eight spaces after a line break, and the text is checked
    // as a prefix. The flags are 1 here, against 3 in the cycle test.
    model.objects.at(1)->dump(out, 2, 1);
    EXPECT_EQ(out.rfind(u"\n        {GFCIO::Building #1 GfcBuilding  ID:b1  Name:B1  ", 0), 0u);
    // Flags without 2: every sub-object closes its brace, the object itself does not.
    EXPECT_EQ(std::count(out.begin(), out.end(), u'{'), std::count(out.begin(), out.end(), u'}') + 1);
}

TEST(GfcModel, AddingAChildTwiceKeepsOneEntryAndTheFirstLevel)
{
    GfcModel model;
    ASSERT_TRUE(read(model, "model_etype"));
    GFCIO::BaseObject& a = *model.objects.at(1);
    GFCIO::BaseObject& b = *model.objects.at(2);
    GFCIO::BaseObject& c = *model.objects.at(3);
    // The first add gives c level 4 + 1 = 5. When a is raised to 7 and c is added again, 8 would
    // show that the repeated add had set the level anew.
    a.level = 4;
    a.addChild(&c);
    EXPECT_EQ(c.level, 5);
    b.level = 9;
    a.level = 7;
    a.addChild(&c);
    EXPECT_EQ(a.children.size(), 1u);
    EXPECT_EQ(c.level, 5);
    // Duplicates are judged by list, not by object: c is already a child of a, but new among the
    // openings of b, so it takes level 9 + 1 = 10. The second call changes nothing.
    b.addOpening(&c);
    b.addOpening(&c);
    EXPECT_EQ(b.openings.size(), 1u);
    EXPECT_EQ(c.level, 10);
}

TEST(GfcModel, ClassificationCodes)
{
    struct Case {
        const char16_t* code;
        int kind;
    };
    // Codes are not all matched in the same way. The beam code with a trailing space falls back to
    // kElement, while the elevation code with "-a" after it is still an elevation. An empty code
    // is a plain element.
    const Case cases[] = {
        {u"14-07.40.00", kBeam},        {u"14-07.40.00 ", kElement}, {u"14-07.35.30", kColumn},
        {u"14-07.84.00", kColumn},      {u"14-07.45.22", kPlateRbSetting}, {u"14-14.05.10", kSlabJoint},
        {u"14-06.81.04", kElevation},   {u"14-06.81.04-a", kElevation},  {u"14-06.81.02", kGridDot},
        {u"14-06.81.03", kElement},     {u"", kElement},                 {u"14-07.50.15", kStair},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gfcKindOfEType(c.code), c.kind) << toUtf8(c.code);
    // A kind outside the known range yields a null pointer, so a caller with a computed kind has
    // to test the result.
    EXPECT_EQ(makeGfcObject(16, nullptr), nullptr);
    EXPECT_EQ(makeGfcObject(-1, nullptr), nullptr);
    EXPECT_EQ(makeGfcObject(kWaterStop, nullptr)->kind, kWaterStop);
}

TEST(GfcModel, ElementsKeepTheirDefaults)
{
    // Made without an entity, so what is read below comes from the constructors alone and not from
    // a file.
    const auto beam = makeGfcObject(kBeam, nullptr);
    const auto* e = dynamic_cast<Element*>(beam.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->protectiveThickness, 25);
    EXPECT_EQ(e->concGradeId, 3);
    EXPECT_EQ(e->aseismaticLevel, 2);
    EXPECT_TRUE(e->convertible);
    // The object is a temporary that lives to the end of the full expression, long enough for its
    // field to be read and compared.
    EXPECT_EQ(dynamic_cast<Elevation*>(makeGfcObject(kElevation, nullptr).get())->absoluteLevel, -1000);
    // Without a shape the box is zero. The extra parentheses keep the commas inside the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(e->getBoundingBox().max, (Vec3{0, 0, 0}));
}

// The status is 1 where the segments cross inside both, 0 where an end of one lies on the other,
// and -1 where they do not meet. For example, the diagonals of the square from (0, 0) to (10, 10)
// give 1 at (5, 5).
TEST(GfcModel, SegmentCrossings)
{
    struct Case {
        std::array<double, 2> p1, p2, q1, q2;
        int status;
        double x, y;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {4, -5}, {4, 5}, 1, 4, 0},
        {{0, 1000}, {8000, 1000}, {3000, -2000}, {3000, 6000}, 1, 3000, 1000},
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, 5, 5},
        {{0, 0}, {5000, 0}, {5000, 0}, {5000, 4000}, 0, 5000, 0},  // touch at P2
        {{0, 0}, {10, 0}, {5, 0}, {5, 8}, 0, 5, 0},                // Q1 on P
        {{0, 0}, {10, 0}, {20, -5}, {20, 5}, -1, 0, 0},            // apart in x
        {{0, 0}, {10, 0}, {5, 1}, {6, 8}, -1, 0, 0},               // same side
        {{0, 0}, {10, 0}, {0, 2}, {10, 2}, -1, 0, 0},              // parallel
    };
    for (const Case& c : cases) {
        const GfcCrossing r = segmentIntersection2d(c.p1, c.p2, c.q1, c.q2);
        EXPECT_EQ(r.status, c.status) << c.q1[0] << "," << c.q1[1];
        // The point counts only when the segments meet; the zeros in the rows with -1 are fillers
        // and are not compared.
        if (r.status >= 0) {
            EXPECT_NEAR(r.x, c.x, 1e-6);
            EXPECT_NEAR(r.y, c.y, 1e-6);
        }
    }
}

TEST(GfcModel, ABuildingWithoutGridCrossingsOnlyChangesUnits)
{
    GfcModel model;
    ASSERT_TRUE(read(model, "model_floors"));
    GFCIO::Building& building = *model.buildings.at(0);
    GFCIO::Floor& floor1 = *building.floors.at(1);
    ASSERT_EQ(floor1.plates.size(), 1u);
    // Set by hand before the conversion, in the file's millimetres, so that both plan coordinates
    // differ and a swap or a wrong sign would show.
    floor1.plates[0]->origin = {500, 700, 0};
    building.convertToModelSpace();
    // The floor's plan offset (100, 200) went into its members; its height stays in millimetres.
    EXPECT_TRUE(same(vec(floor1.origin), vec({0, 2.8, 0})));
    // Traced: 500 + 100 = 600 and 700 + 200 = 900, then millimetres become metres and (x, y, z)
    // becomes (x, z, -y), giving (0.6, 0, -0.9). The floor's height of 2.8 is in its own origin
    // and is not added to the member.
    EXPECT_TRUE(same(vec(floor1.plates[0]->origin), vec({0.6, 0, -0.9})));
    EXPECT_EQ(floor1.height, 2800);
    EXPECT_EQ(floor1.elevation->absoluteLevel, 2800);
}

TEST(GfcModel, FloorAndBuildingBoxesUniteTheMembers)
{
    GfcModel model;
    ASSERT_TRUE(read(model, "model_geometry"));
    const GFCIO::Building& building = *model.buildings.at(0);
    // Taken before any conversion, so the limits are in millimetres. Half of the slab's 1000 and
    // 800 accounts for the -500 and -400 of the lower corner.
    const GfcBox box = building.getBoundingBox();
    // Boxes are local (placements are not applied): the slab's 1000 x 800 profile widens its
    // path by half its ranges, the beam's flat path is widened in z, the stair's edges (no width
    // in x) and the wall without a path do not count.
    EXPECT_TRUE(same(vec(box.min), vec({-500, -400, -250})));
    EXPECT_TRUE(same(vec(box.max), vec({4100, 3000, 3000})));
    GfcModel empty;
    ASSERT_TRUE(read(empty, "model_floors"));
    EXPECT_EQ(empty.buildings.at(0)->getBoundingBox().max, (Vec3{0, 0, 0}));
}

}  // namespace

namespace {

// A grid line object made by hand (no entity), already read.
std::unique_ptr<GFCIO::BaseObject> gridLine(Vec3 a, Vec3 b, int orientation)
{
    // The kind passed in decides the class that is made, which is why the static_cast below holds;
    // the two must be changed together. As the object has no entity, numbers() must not be called
    // on a list that contains it.
    auto object = makeGfcObject(kGridDot, nullptr);
    auto* dot = static_cast<GridDot*>(object.get());
    dot->points = {a, b};
    dot->orientation = orientation;
    return object;
}

TEST(GfcModel, TheGridOriginComesFromTheFirstFloorWithAProperCrossing)
{
    // Floors and buildings refer to their members by raw pointer, so this list keeps the objects
    // alive for the whole test. It is declared before the building and is therefore destroyed
    // after it.
    std::vector<std::unique_ptr<GFCIO::BaseObject>> owned;
    // Growth of the owning list moves the unique_ptrs but not the objects, so the floor pointer
    // stays valid while dots are added.
    const auto floorWith = [&](std::vector<std::unique_ptr<GFCIO::BaseObject>> dots) {
        owned.push_back(makeGfcObject(kFloor, nullptr));
        auto* floor = static_cast<GFCIO::Floor*>(owned.back().get());
        for (auto& d : dots) {
            // The raw pointer has to be taken before the move on the next line, which leaves d
            // null.
            floor->gridDots.push_back(static_cast<GridDot*>(d.get()));
            owned.push_back(std::move(d));
        }
        return floor;
    };
    const auto lines = [](std::initializer_list<std::tuple<Vec3, Vec3, int>> list) {
        std::vector<std::unique_ptr<GFCIO::BaseObject>> out;
        for (const auto& [a, b, o] : list)
            out.push_back(gridLine(a, b, o));
        return out;
    };
    auto buildingObject = makeGfcObject(kBuilding, nullptr);
    auto& building = static_cast<GFCIO::Building&>(*buildingObject);
    // Orientation 1 only; two dots only; then a crossing at (2000, 1000).
    building.floors.push_back(floorWith(lines({{{0, 0, 0}, {0, 9, 0}, 1}, {{5, 0, 0}, {5, 9, 0}, 1}, {{7, 0, 0}, {7, 9, 0}, 1}})));
    // These two lines do cross, at (0, 0), but a floor with only two dots is passed over. Were it
    // used, nothing would be shifted and the dot checked first below would end at (2, 0, -1)
    // instead of the origin.
    building.floors.push_back(floorWith(lines({{{-9, 0, 0}, {9, 0, 0}, 0}, {{0, -9, 0}, {0, 9, 0}, 1}})));
    building.floors.push_back(floorWith(lines({{{0, 1000, 0}, {5000, 1000, 0}, 0},
                                               {{0, 3000, 0}, {5000, 3000, 0}, 0},
                                               {{2000, 0, 0}, {2000, 4000, 0}, 1}})));
    // Puts a member of the first floor exactly on the crossing found on the third, which shows
    // that one origin serves the whole building.
    building.floors[0]->gridDots[0]->origin = {2000, 1000, 0};
    building.convertToModelSpace();
    // Every floor moved by (2000, 1000): the member at the crossing is at the origin.
    EXPECT_TRUE(same(vec(building.floors[0]->gridDots[0]->origin), vec({0, 0, 0})));
    // This dot kept its default origin: (0, 0) less (2000, 1000) is (-2000, -1000), which in
    // metres with y turned into -z is (-2, 0, 1).
    EXPECT_TRUE(same(vec(building.floors[2]->gridDots[0]->origin), vec({-2, 0, 1})));
    // The line went in with orientation 1; the conversion changes the code as well as the
    // coordinates.
    EXPECT_EQ(building.floors[0]->gridDots[0]->orientation, 2);
}

}  // namespace

namespace {

TEST(GfcModel, LongReferenceAndOpeningChainsDoNotExhaustTheStack)
{
    // A building whose floor holds a wall voided by a chain of 100,000 openings, and a chain of
    // 100,000 entities each referring to the next.
    constexpr int n = 100000;
    std::string text = "HEADER;FILE_SCHEMA(('GFC3X2'));ENDSEC;DATA;\n#1=GFCBUILDING('b','B');\n"
                       "#2=GFCFLOOR('f','F',3000.,1,0.,1,'');\n#3=GFCELEMENT('w','W','14-07.20.00',(),());\n"
                       "#4=GFCRELAGGREGATES('',#1,(#2));\n#5=GFCRELAGGREGATES('',#2,(#3,#10));\n";
    // The three number ranges do not overlap: chain links run from #10 to #100009, openings start
    // at #1000000 and their relations at #2000000. The last link refers to #100010, which no line
    // defines, so the chain ends in an unresolved reference.
    for (int i = 0; i < n; ++i) {
        const int opening = 1000000 + i;
        text += "#" + std::to_string(opening) + "=GFCELEMENT('h','H','14-07.82.07',(),());\n";
        // The first opening voids wall #3 and each later one voids the opening before it; with i =
        // 1, #1000001 voids #1000000. This makes a nest 100,000 deep and not a wall with 100,000
        // openings.
        text += "#" + std::to_string(2000000 + i) + "=GFCRELVOIDSELEMENT('',#" + std::to_string(opening) + ",(#" +
                std::to_string(i == 0 ? 3 : opening - 1) + "));\n";
        text += "#" + std::to_string(10 + i) + "=GFCCHAIN(#" + std::to_string(11 + i) + ");\n";
    }
    text += "ENDSEC;\n";
    gfc::classes::x3::CReader reader;
    ASSERT_TRUE(reader.openMemory(text)) << reader.errorText();
    GfcModel model;
    buildGfcModel(model, reader);
    ASSERT_EQ(model.buildings.size(), 1u);
    GFCIO::Building& building = *model.buildings[0];
    ASSERT_EQ(building.floors.at(0)->walls.size(), 1u);
    // Only the first opening hangs on the wall itself; the others are reached through it.
    EXPECT_EQ(building.floors[0]->walls[0]->openings.size(), 1u);
    std::u16string out;
    // Building, dumping, converting and finally destroying the model each have to cope with the
    // long chains. One stack frame per link would end the process, so reaching the end of the test
    // is the real result and the last expectation is only a formality.
    building.dump(out, 0, 3);
    building.convertToModelSpace();
    EXPECT_FALSE(out.empty());
}

}  // namespace

namespace {

// Unlike numbers(), this takes any list of pointers, gives a plain vector that == can compare, and
// puts -1 for a null entry instead of dereferencing it.
std::vector<int> numbersOf(const auto& list)
{
    std::vector<int> out;
    for (const auto* object : list)
        out.push_back(object ? object->entity->getEntityNumber() : -1);
    return out;
}

}  // namespace

// Builds each random file twice, once with the default floor walks and once with
// GfcFloorWalks::Always, and requires the same levels, children and floor lists. The second model
// serves as the reference, so a change to when walks are left out must keep this test passing.
TEST(GfcModel, FloorWalksLeftOutWhereNeededGiveTheLevelsOfTheLiteralWalks)
{
    // The fixed seed gives the same generator sequence on every run, and the messages name the
    // round, so a failure can be reproduced.
    std::mt19937 rng(20270102);
    for (int round = 0; round < 300; ++round) {
        const std::string text = randomBuildingFile(rng);
        gfc::classes::x3::CReader fastReader, literalReader;
        ASSERT_TRUE(fastReader.openMemory(text)) << fastReader.errorText();
        ASSERT_TRUE(literalReader.openMemory(text));
        // Both models are alive together while there is one current lookup table, so the
        // comparison goes through each model's own map and not through findGfcObject.
        GfcModel fast, literal;
        buildGfcModel(fast, fastReader);
        buildGfcModel(literal, literalReader, GfcFloorWalks::Always);
        // Equal sizes, together with the at() lookup of every reference number below, prove that
        // both maps hold the same numbers. Without the size check, extra objects in the fast model
        // would go unnoticed.
        ASSERT_EQ(fast.objects.size(), literal.objects.size());
        for (const auto& [number, object] : literal.objects) {
            const auto& other = fast.objects.at(number);
            // Levels depend on which walks were made and in what order, so this is the line most
            // likely to catch a walk wrongly left out.
            ASSERT_EQ(other->level, object->level) << "round " << round << ", #" << number;
            ASSERT_EQ(numbersOf(other->children), numbersOf(object->children)) << "round " << round << ", #" << number;
        }
        ASSERT_EQ(fast.buildings.size(), literal.buildings.size());
        for (size_t b = 0; b < literal.buildings.size(); ++b) {
            const auto& a = *fast.buildings[b];
            const auto& l = *literal.buildings[b];
            // Stops the test on a difference, because the loop below indexes both floor lists with
            // the same f.
            ASSERT_EQ(numbersOf(a.floors), numbersOf(l.floors)) << "round " << round;
            for (size_t f = 0; f < l.floors.size(); ++f) {
                EXPECT_EQ(numbersOf(a.floors[f]->walls), numbersOf(l.floors[f]->walls));
                EXPECT_EQ(numbersOf(a.floors[f]->beams), numbersOf(l.floors[f]->beams));
                EXPECT_EQ(numbersOf(a.floors[f]->plates), numbersOf(l.floors[f]->plates));
                EXPECT_EQ(numbersOf(a.floors[f]->gridDots), numbersOf(l.floors[f]->gridDots));
                // Only the presence of an elevation is compared here, not which one it is.
                EXPECT_EQ(a.floors[f]->elevation == nullptr, l.floors[f]->elevation == nullptr);
            }
        }
    }
}
