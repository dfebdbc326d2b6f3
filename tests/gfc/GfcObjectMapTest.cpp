// The model's object map against the tree it replaced (GfcObjectTreeFill.h): the same entries in
// the same order, the same object kept for a number given twice, the same lookups, every object
// destroyed; and a whole model read from a file whose objects come in another order, twice, or
// under sparse numbers is the model of the plain file.
#include "foundation/Utf8Text.h"
#include "gfc/Building.h"
#include "gfc/GfcClasses.h"
#include "gfc/GfcLookup.h"
#include "gfc/GfcModel.h"
#include "gfc/GfcReading.h"

#include "GfcObjectTreeFill.h"
#include "GfcRandomBuilding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace zel;

// How the entity numbers of a random file run.
enum class Numbering { Dense, Sparse, Shuffled, Repeated, ShuffledRepeated };

// A file of objects (and a few relations, which are no objects) numbered as `numbering` says.
std::string numberedObjectFile(std::mt19937& rng, Numbering numbering)
{
    // The argument must be positive, since the remainder by zero is undefined; the result runs
    // from 0 to n - 1.
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    // At least one number, so the picks over numbers.size() and the use of numbers[0] below are
    // valid.
    const int count = 1 + pick(300);
    std::vector<int> numbers;
    int next = 0;
    // Numbers rise strictly here, so none occurs twice yet. Dense gives 1, 2, 3 and so on; Sparse
    // steps by 1 to 20 in about three cases of four and by up to 100000 in the rest, which stays
    // below 300 * 100000 = 30 million and fits an int.
    for (int k = 0; k < count; ++k)
        numbers.push_back(next += numbering == Numbering::Sparse ? 1 + pick(pick(4) == 0 ? 100000 : 20) : 1);
    // Between 1 and count copies go in at random places, the end included, so Repeated also breaks
    // the rising order: 1 2 3 with a copy of 3 put in front reads 3 1 2 3.
    if (numbering == Numbering::Repeated || numbering == Numbering::ShuffledRepeated)
        for (int k = 0, n = 1 + pick(count); k < n; ++k)
            numbers.insert(numbers.begin() + pick(int(numbers.size()) + 1), numbers[size_t(pick(int(numbers.size())))]);
    if (numbering == Numbering::Shuffled || numbering == Numbering::ShuffledRepeated)
        std::shuffle(numbers.begin(), numbers.end(), rng);
    // The pick(7) below must match the length of this array.
    static const char* const bodies[] = {
        "GFCVECTOR3D(1.,2.,3.)", "GFCELEMENT('e','E','14-07.40.00',(),())", "GFCELEMENT('w','W','14-07.20.00',(),())",
        "GFCFLOOR('f','F',3000.,1,0.,1,'')", "GFCBUILDING('b','B')",
        "GFCINTEGERPROPERTY('Thickness','Thickness','',200)", "GFCCHAIN($)"};
    std::string text = "HEADER;FILE_SCHEMA(('GFC3X2'));ENDSEC;DATA;\n";
    for (int number : numbers) {
        text += "#" + std::to_string(number) + "=";
        // The body is drawn per line and not per number, so two lines with one number can be of
        // different classes, or one an object and the other a relation. A relation must then
        // neither replace the object nor count as an entry.
        if (pick(10) == 0)
            text += "GFCRELAGGREGATES(''," + std::string("#") + std::to_string(numbers[0]) + ",(#" + std::to_string(number) + "))";
        else
            text += bodies[pick(7)];
        text += ";\n";
    }
    return text + "ENDSEC;\n";
}

// Both containers are filled from one reader, so an entry of the map and one of the tree can be
// compared by the address of the entity they hold, although each side made its own objects.
TEST(GfcObjectMap, HoldsTheEntriesTheTreeHeld)
{
    std::mt19937 rng(20270117);
    for (int round = 0; round < 400; ++round) {
        // The cast relies on Numbering having exactly five values; 400 rounds give each of them 80
        // files.
        const auto numbering = static_cast<Numbering>(round % 5);
        const std::string text = numberedObjectFile(rng, numbering);
        gfc::classes::x3::CReader reader;
        ASSERT_TRUE(reader.openMemory(text)) << reader.errorText();
        // The count is taken before any object exists. The check at the end of the round expects
        // it to grow by one per object in the tree, whichever entity the object holds, so it
        // relies on the entities of a reader sharing one reference count.
        const std::shared_ptr<gfc::engine::CEntity> probe = reader.getIterator()->current();
        const long unheld = probe.use_count();

        const gfctreefill::ObjectTree tree = gfctreefill::fillObjectTree(reader);
        GfcObjectMap map;
        std::vector<GfcObjectPtr> objects;
        std::vector<std::shared_ptr<gfc::engine::CEntity>> relationships;
        // Objects and relations are gathered first; the map gets its entries only from the assign
        // that follows, which takes over the objects, repeated numbers included.
        collectGfcEntities(*reader.getIterator(), 0, 1, map, objects, relationships);
        map.assign(std::move(objects));

        SCOPED_TRACE("round " + std::to_string(round));
        // Stops the test on a difference, because the loop below steps through the map once per
        // tree entry and would otherwise run past its end.
        ASSERT_EQ(map.size(), tree.size());
        EXPECT_EQ(map.empty(), tree.empty());
        auto it = map.begin();
        for (const auto& [number, object] : tree) {
            ASSERT_EQ(it->first, number);
            // The address tells which of several lines with one number was kept. If #5 is first a
            // vector and later a wall, the tree holds the wall's entity and the map must too.
            EXPECT_EQ(it->second->entity.get(), object->entity.get()) << "#" << number;
            EXPECT_EQ(it->second->kind, object->kind) << "#" << number;
            ++it;
        }
        // The numbers in the file start at 1, so -1 and 0 lie below all of them and INT_MAX above.
        // The neighbours of each number probe both hits and gaps, and number + 1 can't overflow at
        // these sizes.
        std::vector<int> asked = {-1, 0, INT_MAX};
        for (const auto& [number, object] : tree)
            asked.insert(asked.end(), {number - 1, number, number + 1});
        for (int number : asked) {
            const auto inTree = tree.find(number);
            const auto inMap = map.find(number);
            // Must stop on a difference, since both iterators are dereferenced below once the
            // number is known to be in the tree.
            ASSERT_EQ(inMap == map.end(), inTree == tree.end()) << "#" << number;
            if (inTree == tree.end()) {
                EXPECT_THROW(map.at(number), std::out_of_range);
                continue;
            }
            EXPECT_EQ(inMap->first, number);
            EXPECT_EQ(inMap->second->entity.get(), inTree->second->entity.get()) << "#" << number;
            EXPECT_EQ(map.at(number).get(), inMap->second.get());
        }
        // Every object made, kept or replaced, lets go of its entity.
        relationships.clear();
        map.clear();
        EXPECT_TRUE(map.empty());
        // Only the tree still holds entities here. With ten object lines of which two repeat a
        // number, it keeps eight, so the count must be unheld + 8; an object dropped as a
        // duplicate but not destroyed would leave it higher.
        EXPECT_EQ(probe.use_count(), unheld + long(tree.size()));
    }
}

// --- whole models -------------------------------------------------------------------------------

// The file with its object lines in random order, some numbers first given to a stand-in object
// that a later line replaces, and with sparse numbers (n -> 1000 n + 7) when `sparse`.
std::string reorderedFile(const std::string& text, std::mt19937& rng, bool sparse)
{
    std::vector<std::string> head, objects, relations, tail;
    std::size_t at = 0;
    while (at < text.size()) {
        // On a last line without a newline, end is npos and end - at is larger than the rest,
        // which substr cuts to what remains.
        const std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        // Lines that are no entities go before the entities or after them, depending on whether
        // one has been seen yet.
        if (line.empty() || line[0] != '#') {
            (objects.empty() && relations.empty() ? head : tail).push_back(line);
            continue;
        }
        // References are renumbered along with the number at the start: #12=X(#3) becomes
        // #12007=X(#3007). Each # in an entity line must be followed by a digit, even in quoted
        // text, because stol throws on an empty string.
        if (sparse) {
            std::string renumbered;
            for (std::size_t i = 0; i < line.size(); ++i) {
                renumbered += line[i];
                if (line[i] != '#')
                    continue;
                std::size_t j = i + 1;
                while (j < line.size() && line[j] >= '0' && line[j] <= '9')
                    ++j;
                renumbered += std::to_string(std::stol(line.substr(i + 1, j - i - 1)) * 1000 + 7);
                // The loop's own increment then lands on the first character after the digits.
                i = j - 1;
            }
            line = std::move(renumbered);
        }
        (line.find("=GFCREL") != std::string::npos ? relations : objects).push_back(line);
    }
    // Only the objects are shuffled; relations keep their order and follow all objects.
    std::shuffle(objects.begin(), objects.end(), rng);
    for (int k = 0, n = int(rng() % 6); k < n && !objects.empty(); ++k) {
        const std::size_t real = rng() % objects.size();
        const std::string number = objects[real].substr(0, objects[real].find('='));
        // The position is at most real, so the new line lands before the one it copies the number
        // from. With real = 4 it goes to 0 to 4 and the old line moves to 5, so the original
        // object still comes last and wins.
        objects.insert(objects.begin() + long(rng() % (real + 1)), number + "=GFCCHAIN($);");
    }
    std::string out;
    for (const auto* part : {&head, &objects, &relations, &tail})
        for (const std::string& line : *part)
            out += line + "\n";
    return out;
}

// The model in text, with every entity number n written as plain(n).
template <class Plain>
std::string describeModel(const GfcModel& model, Plain plain)
{
    std::string out;
    // Numbers are written in the stored order, so a list with the right members in another order
    // also counts as a difference.
    const auto list = [&](const char* label, const auto& objects) {
        out += label;
        for (const auto* object : objects)
            out += " " + std::to_string(plain(object->entity->getEntityNumber()));
        out += "\n";
    };
    for (const auto& [number, object] : model.objects) {
        out += "#" + std::to_string(plain(number)) + " kind " + std::to_string(object->kind) + " level " +
               std::to_string(object->level) + "\n";
        list(" children", object->children);
        list(" openings", object->openings);
        if (const auto* e = dynamic_cast<const GFCIO::Element*>(object.get()))
            out += " values " + toUtf8(e->id) + "|" + toUtf8(e->name) + "|" + std::to_string(e->thickness) + "|" +
                   std::to_string(e->protectiveThickness) + "|" + std::to_string(e->concGradeId) + "|" +
                   std::to_string(e->aseismaticLevel) + "\n";
    }
    list("buildings", model.buildings);
    for (const GFCIO::Building* building : model.buildings) {
        list(" floors", building->floors);
        for (const GFCIO::Floor* floor : building->floors) {
            // A floor without an elevation gets -1 outside plain(), which would turn it into 0
            // under sparse numbering.
            out += " floor " + std::to_string(floor->startFloorNo) + " " + std::to_string(floor->height) + " elevation " +
                   std::to_string(floor->elevation ? plain(floor->elevation->entity->getEntityNumber()) : -1) + "\n";
            list("  plates", floor->plates);
            list("  columns", floor->columns);
            list("  beams", floor->beams);
            list("  walls", floor->walls);
            list("  stairs", floor->stairs);
            list("  grid", floor->gridDots);
            list("  joints", floor->slabJoints);
            list("  holes", floor->slabHoles);
            list("  boxes", floor->cableBoxes);
            list("  stops", floor->waterStops);
            list("  settings", floor->rebarSettings);
        }
    }
    return out;
}

TEST(GfcObjectMap, ObjectsInAnyOrderTwiceOrSparselyNumberedGiveTheModelOfThePlainFile)
{
    std::mt19937 rng(20270118);
    for (int round = 0; round < 200; ++round) {
        const std::string plainText = randomBuildingFile(rng);
        const bool sparse = round % 2 == 1;
        const std::string text = reorderedFile(plainText, rng, sparse);
        gfc::classes::x3::CReader plainReader, reader;
        ASSERT_TRUE(plainReader.openMemory(plainText)) << plainReader.errorText();
        ASSERT_TRUE(reader.openMemory(text)) << reader.errorText();
        std::string expected, actual;
        {
            // The inner scope destroys this model before the second is built; only its text is
            // kept.
            GfcModel model;
            buildGfcModel(model, plainReader);
            expected = describeModel(model, [](int n) { return n; });
        }
        {
            GfcModel model;
            buildGfcModel(model, reader);
            // The index must be left empty for sparse numbers and be filled for the plain ones,
            // even when these come shuffled and repeated.
            EXPECT_EQ(model.index.empty(), sparse);
            // Undoes the renumbering: 12007 gives (12007 - 7) / 1000 = 12. As the renumbering
            // keeps the order of the numbers, the objects are listed in the same sequence as in
            // the plain model.
            actual = describeModel(model, [sparse](int n) { return sparse ? (n - 7) / 1000 : n; });
        }
        ASSERT_EQ(actual, expected) << "round " << round << (sparse ? ", sparse" : "");
    }
}

}  // namespace
