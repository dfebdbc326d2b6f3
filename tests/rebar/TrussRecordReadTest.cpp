// The truss bar record decoded in place (walkingReinforcement::load) against its first form
// through the loader calls (loadTrussRecordFirstForm), and boundTrussPath against the form that
// built a new list: the same values, lifting points, errors and reader positions over random
// records, records read as older versions, cut short or with a byte changed, and paths with runs
// of every kind.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ObjectMakers.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/BaseObject.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/TrussRecordFirstForm.h"
#include "rebar/walkingReinforcement.h"
#include "render/SceneNodePool.h"
#include "slab/subPlate.h"
#include "stair/LiftPoint.h"

using namespace zel;
using VORN::Vector3;

namespace {

// The versions at which the record gained fields, either side of each, and the current one.
constexpr int32_t kTrussRecordVersions[] = {90,  101, 102, 111, 112, 117, 118, 153, 154, 173, 174, 241, 242,
                                            281, 282, 422, 423, 435, 436, 470, 471, kArchiveVersion};

// Six draws in ten give an edge value and the other four an ordinary length. NaN and infinity are
// there because comparisons with them take unusual branches, which both forms under test have to
// take alike.
float randomLength(std::mt19937& random)
{
    switch (random() % 10) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return 0.01f;                                       // shorter than a run may be
    case 2: return kMinTrussRunLength;                          // just kept
    case 3: return 30.0f + float(random() % 40);                // passes the bound
    case 4: return -1.0f;
    case 5: return std::numeric_limits<float>::infinity();
    // Steps of 0.001 from 0.05 up to 4.049.
    default: return 0.05f + float(random() % 4000) / 1000.0f;
    }
}

TrussPath randomPath(std::mt19937& random)
{
    TrussPath path;
    // Four paths in five have 0 to 3 entries, so empty and single-run paths are frequent; the
    // fifth may have up to 39, enough for the summed length to matter as well as each run's own.
    const int n = random() % 5 == 0 ? int(random() % 40) : int(random() % 4);
    std::uniform_real_distribution<float> unit(-3.0f, 3.0f);
    for (int i = 0; i < n; ++i) {
        // Repeated entries now and then.
        if (!path.empty() && random() % 6 == 0)
            path.push_back(path.back());
        else
            path.push_back({Vector3(unit(random), 0, unit(random)), randomLength(random)});
    }
    return path;
}

// Floats are written as their bit patterns, so a NaN matches an identical NaN and -0 differs from
// 0, neither of which float comparison would give. One entry at (1, 0, 0) with length 1 becomes
// "1,1065353216,0,0,1065353216", the leading 1 being the entry count.
std::string pathBits(const TrussPath& path)
{
    std::string out = std::to_string(path.size());
    for (const auto& [p, length] : path)
        for (float f : {p.x, p.y, p.z, length})
            out += ',' + std::to_string(std::bit_cast<uint32_t>(f));
    return out;
}

// A truss bar with random fields, written as its record; lifting points from the given list.
std::string randomRecord(std::mt19937& random, const std::vector<std::shared_ptr<BaseObject>>& lifts)
{
    std::uniform_real_distribution<float> unit(-2.0f, 2.0f);
    walkingReinforcement t;
    t.typeIndex = int32_t(random() % 7) - 1;
    t.reservedValue = int32_t(random() % 3);
    t.runLength = unit(random);
    t.position = Vector3(unit(random), unit(random), unit(random));
    t.positionZ = Vector3(unit(random), 0, unit(random));
    t.pathX = randomPath(random);
    t.pathZ = randomPath(random);
    t.startX = Vector3(unit(random), 0, 0);
    t.endZ = Vector3(0, 0, unit(random));
    t.specName = random() % 3 == 0 ? "" : (random() % 2 ? "A80" : "桁架");
    t.steelPipe = random() % 2 == 0;
    t.pipePitch = random() % 4 == 0 ? 0.001f : 0.2f;
    t.pipeHeight = unit(random);
    t.customSize = random() % 2 == 0;
    t.mirrorFlags = uint32_t(random() % 4);
    t.customWidth = unit(random);
    t.topChordExtension = unit(random);
    t.orientation = VORN::Quaternion(unit(random), unit(random), unit(random), unit(random));
    t.alongZ = random() % 2 == 0;
    // The bar's links are weak (trussState locks them), so the caller's list has to keep the
    // lifting points alive until the record is saved.
    for (const auto& lift : lifts)
        if (random() % 2 == 0)
            t.addLink(lift);
    ArchiveWriter w;
    t.save(w);
    // Some records are followed by the next field of the group.
    if (random() % 2 == 0)
        w.writeInt(int32_t(random() % 5));
    // With an extra int behind the record, a reader that takes too many bytes need not hit the end
    // of the stream; the mistake then shows in the reader position instead.
    return w.bytes();
}

// The same bytes with a byte changed or cut short, now and then.
std::string damagedRecord(std::string bytes, std::mt19937& random)
{
    // The size test keeps the modulus above zero. A cut leaves between 1 and size - 1 bytes, so a
    // 100-byte record keeps 1 to 99 of them and loses at least one.
    if (bytes.size() > 2 && random() % 4 == 0)
        bytes.resize(1 + random() % (bytes.size() - 1));
    else if (bytes.size() > 2 && random() % 4 == 0)
        bytes[1 + random() % (bytes.size() - 1)] ^= char(1u << (random() % 8));
    return bytes;
}

// Flattens the bar into one string so that two bars can be compared, and a mismatch printed, in a
// single assertion. A field left out here is not compared by the tests that use it, so a new
// record field needs adding.
std::string trussState(const walkingReinforcement& t)
{
    std::string out;
    auto bits = [&out](float f) { out += std::to_string(std::bit_cast<uint32_t>(f)) + ','; };
    out += std::to_string(t.typeIndex) + ',' + std::to_string(t.reservedValue) + ',';
    for (float f : {t.runLength, t.position.x, t.position.y, t.position.z, t.positionZ.x, t.positionZ.y,
                    t.positionZ.z, t.startX.x, t.startX.y, t.startX.z, t.endX.x, t.endX.y, t.endX.z, t.startZ.x,
                    t.startZ.y, t.startZ.z, t.endZ.x, t.endZ.y, t.endZ.z, t.pipeHeight, t.pipeWidth, t.pipePitch,
                    t.tubeDiameter, t.pipeWebDiameter, t.customWidth, t.customHeight, t.customTopRadius,
                    t.customWebRadius, t.customBottomRadius, t.topChordExtension, t.orientation.x,
                    t.orientation.y, t.orientation.z, t.orientation.w})
        bits(f);
    out += pathBits(t.pathX) + '|' + pathBits(t.pathZ) + '|' + t.specName + '|';
    out += std::to_string(t.steelPipe) + std::to_string(t.customSize) + std::to_string(t.reservedFlag) +
           std::to_string(t.alongZ) + std::to_string(t.removed) + std::to_string(t.dirty) + ',' +
           std::to_string(t.mirrorFlags) + ',' + std::to_string(t.links.size());
    // Each read fills its own panel, so linked objects are compared by position and not by
    // pointer. Link order counts, and an expired link leaves "-" so that it cannot pass for a live
    // one.
    for (const auto& link : t.links) {
        const auto object = link.lock();
        out += object ? "@" : "-";
        if (object)
            for (float f : {object->getPosition().x, object->getPosition().y, object->getPosition().z})
                bits(f);
    }
    return out;
}

// A slab panel holding a group: the panel the lifting points of the group's truss bars join.
struct Panel {
    // The group has to be a child of the panel before a truss bar is loaded, since liftCount looks
    // for the lifting points among the panel's children and not in the group.
    std::shared_ptr<subPlate> panel = makeObject<subPlate>();
    std::shared_ptr<RebarBatch> group = makeObject<RebarBatch>();
    Panel() { panel->addChild(group); }
    size_t liftCount() const
    {
        size_t n = 0;
        for (const auto& c : panel->getChildren())
            n += c && c->getTypeFlag() == LiftPoint::kTypeFlag;
        return n;
    }
};

// Everything one read leaves behind. A read that throws keeps ok false and sets raised, which
// tells it apart from a load that returned false.
struct Read {
    bool ok = false, raised = false;
    uint64_t position = 0;
    std::string state;
    size_t lifts = 0;
    bool operator==(const Read&) const = default;
};

// Builds a new panel for each call, so nothing carries over from one form's read to the other's,
// and picks the decoder by firstForm.
Read readRecord(const std::string& bytes, int32_t version, bool firstForm)
{
    Panel p;
    auto truss = p.group->addWalkingReinforcement();
    Read out;
    Loader l(bytes);
    // Only LoaderError counts as an expected outcome; any other exception leaves the function and
    // fails the test. Position and state are taken after the catch, so the two forms must also
    // agree on how far a failed read got and which fields it had already set.
    try {
        out.ok = firstForm ? loadTrussRecordFirstForm(*truss, l, version) : truss->load(l, version);
    } catch (const LoaderError&) {
        out.raised = true;
    }
    out.position = l.position();
    out.state = trussState(*truss);
    out.lifts = p.liftCount();
    return out;
}

}  // namespace

TEST(TrussRecordRead, DecodedInPlaceReadsAsTheLoaderCallsDo)
{
    setModelScene(nullptr);
    registerObjectMakers();
    std::mt19937 random(8123);
    std::vector<std::shared_ptr<BaseObject>> lifts;
    for (int i = 0; i < 4; ++i) {
        auto lift = std::make_shared<LiftPoint>();
        // The four positions differ, (0.5, 0.1, -1) for the second and (1, 0.1, -2) for the third,
        // so a link to the wrong lifting point changes the state string.
        lift->setPosition(Vector3(float(i) * 0.5f, 0.1f, -float(i)), false, false);
        lifts.push_back(lift);
    }
    int raised = 0, read = 0;
    for (int round = 0; round < 6000; ++round) {
        SCOPED_TRACE(round);
        const std::string bytes = damagedRecord(randomRecord(random, lifts), random);
        const size_t pick = random() % std::size(kTrussRecordVersions);
        // A third of the rounds use the current version outright, and the rest pick from the
        // table. The record is written the same way whatever version it is read as, so an older
        // version may take bytes for the wrong fields; the two forms still have to agree on the
        // result.
        const int32_t version = random() % 3 == 0 ? kArchiveVersion : kTrussRecordVersions[pick];
        const Read expected = readRecord(bytes, version, true);
        const Read got = readRecord(bytes, version, false);
        // The members are asserted one by one, so a failure names the part that differs along with
        // the version.
        ASSERT_EQ(got.ok, expected.ok) << version;
        ASSERT_EQ(got.raised, expected.raised) << version;
        ASSERT_EQ(got.position, expected.position) << version;
        ASSERT_EQ(got.state, expected.state) << version;
        ASSERT_EQ(got.lifts, expected.lifts) << version;
        // A round whose load returns false without throwing adds to neither count.
        raised += expected.raised;
        read += expected.ok;
    }
    // Both outcomes occur often.
    EXPECT_GT(raised, 500);
    EXPECT_GT(read, 500);
}

TEST(TrussRecordRead, EmptyAndShortStreams)
{
    setModelScene(nullptr);
    registerObjectMakers();
    std::mt19937 random(77);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        // Lengths run from 0 to 23 bytes, so the empty stream is included.
        std::string bytes(size_t(random() % 24), '\0');
        // One byte in three has its top bit set (128 to 255) and the others are 0 to 7, so small
        // values are far more common than uniform bytes would make them.
        for (char& c : bytes)
            c = char(random() % 3 == 0 ? 0x80 | (random() % 128) : random() % 8);
        for (const int32_t version : {101, 282, kArchiveVersion}) {
            const Read expected = readRecord(bytes, version, true);
            ASSERT_EQ(readRecord(bytes, version, false), expected) << version;
        }
    }
}

TEST(TrussRecordRead, PathsAreBoundedAsByANewList)
{
    std::mt19937 random(4401);
    for (int round = 0; round < 20000; ++round) {
        SCOPED_TRACE(round);
        TrussPath a = randomPath(random);
        // Both calls change their path in place, so the copy is taken before either one runs.
        TrussPath b = a;
        // No room, less than a run may be, and none to twice the whole length.
        float roomA = random() % 8 == 0 ? 0.0f : kMaxTrussPathLength * float(random() % 3);
        // Overrides the draw above in a quarter of the rounds. Overall about 10 rounds in 32 have
        // no room, 8 have 0.03, and 7 each have one and two whole lengths.
        if (random() % 4 == 0)
            roomA = 0.03f;
        float roomB = roomA;
        const bool changedB = boundTrussPathFirstForm(b, roomB);
        const bool changedA = boundTrussPath(a, roomA);
        ASSERT_EQ(changedA, changedB);
        // The room is compared after the calls too, since a later path would be bounded by
        // whatever is left of it.
        ASSERT_EQ(std::bit_cast<uint32_t>(roomA), std::bit_cast<uint32_t>(roomB));
        ASSERT_EQ(pathBits(a), pathBits(b));
    }
}

// Whole groups with truss bars and their lifting points, read in blocks and in the first forms.
TEST(TrussRecordRead, GroupsWithTrussBarsReadAsInTheFirstForms)
{
    setModelScene(nullptr);
    registerObjectMakers();
    std::mt19937 random(991);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        Panel source;
        std::vector<std::shared_ptr<BaseObject>> lifts;
        for (int i = 0, n = int(random() % 4); i < n; ++i) {
            auto lift = makeObjectByType(LiftPoint::kTypeFlag);
            source.panel->addChild(lift);
            lift->setPosition(Vector3(float(i), 0, float(random() % 3)), false, false);
            lifts.push_back(lift);
        }
        for (int i = 0, n = int(random() % 4); i < n; ++i) {
            auto bar = source.group->addRebar(i % 2 ? 16 : 1);
            bar->editShape().addPoint(Vector3(float(i), 0, 0));
            bar->editShape().addPoint(Vector3(float(i), 0, 1));
        }
        for (int i = 0, n = int(random() % 5); i < n; ++i) {
            auto truss = source.group->addWalkingReinforcement();
            truss->setPathPoints(randomPath(random));
            for (const auto& lift : lifts)
                if (random() % 2 == 0)
                    truss->addLink(lift);
        }
        ArchiveWriter w;
        source.group->save(w);
        // The damage can fall anywhere in the group's bytes after the first, in the plain bars as
        // well as the truss bars.
        const std::string bytes = damagedRecord(w.bytes(), random);

        std::string states[2];
        size_t liftCounts[2] = {};
        uint64_t positions[2] = {};
        bool results[2] = {};
        for (int form = 0; form < 2; ++form) {
            Panel p;
            // Has to be set before load. Form 0 is the reference and form 1 reads in blocks.
            p.group->readBarsInBlocks = form == 1;
            Loader l(bytes);
            // Nothing is caught here, unlike in readRecord: load has to return for a damaged group
            // too, as an escaping exception fails the test.
            results[form] = p.group->load(l, kArchiveVersion);
            positions[form] = l.position();
            for (const auto& truss : p.group->copyWalkingList())
                states[form] += trussState(*truss) + '#';
            ArchiveWriter object, group;
            // Saving the loaded group again brings in the plain bars, which trussState does not
            // see. As many leading bytes as the base object's own save takes are dropped, so that
            // part of two separately made groups is not compared.
            p.group->BaseObject::save(object);
            p.group->save(group);
            states[form] += group.bytes().substr(object.size());
            liftCounts[form] = p.liftCount();
        }
        ASSERT_EQ(results[1], results[0]);
        ASSERT_EQ(positions[1], positions[0]);
        ASSERT_EQ(liftCounts[1], liftCounts[0]);
        ASSERT_EQ(states[1], states[0]);
    }
}
