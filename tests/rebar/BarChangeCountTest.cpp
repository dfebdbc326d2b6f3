// The change counts of bars and bar groups: a result kept from a group's bars under the counts
// read before it was computed must equal a fresh computation after any sequence of edits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "building/RebarStateUndo.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/RebarBatch.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarKinds.h"
#include "rebar/walkingReinforcement.h"

using namespace zel;
using VORN::Vector3;

namespace {

// What a pass over the group's listed bars reads: removed flag, radius and every line.
std::vector<float> freshGroupDigest(RebarBatch& group)
{
    std::vector<float> out;
    for (const auto& bar : group.copyRebarList(true)) {
        out.push_back(bar->removed ? 1.0f : 0.0f);
        out.push_back(bar->radius);
        out.push_back(float(bar->shape.lines.size()));
        for (const SingleLine& line : bar->shape.lines) {
            out.push_back(float(line.vertices.size()) + (line.closed ? 0.5f : 0.0f));
            for (const auto& v : line.vertices) out.insert(out.end(), {v.x, v.y, v.z, v.arcValue});
        }
    }
    return out;
}

// The digest kept between calls: keyed by the group's count alone, or by each listed bar and
// its count (a bar moved in from another owner raises only its own).
class KeptDigest {
public:
    explicit KeptDigest(bool perBar) : perBar_(perBar) {}

    const std::vector<float>& get(RebarBatch& group)
    {
        std::vector<uint64_t> key{group.changeCount()};
        if (perBar_)
            for (const auto& bar : group.copyRebarList(true)) {
                key.push_back(uint64_t(reinterpret_cast<uintptr_t>(bar.get())));
                key.push_back(bar->changeCount());
            }
        if (key_ && *key_ == key) return value_;
        value_ = freshGroupDigest(group);
        key_ = std::move(key);
        return value_;
    }

private:
    bool perBar_;
    std::optional<std::vector<uint64_t>> key_;
    std::vector<float> value_;
};

std::string groupRecordBytes(const RebarBatch& group)
{
    ArchiveWriter w;
    group.save(w);
    return w.bytes();
}

std::string barRecordBytes(const RebarData& bar)
{
    ArchiveWriter w;
    bar.save(w);
    return w.bytes();
}

SingleLine randomBarLine(std::mt19937& rng, int vertices)
{
    std::uniform_real_distribution<float> at(-1.0f, 1.0f);
    SingleLine line;
    for (int i = 0; i < vertices; ++i) line.addPoint(Vector3(at(rng) + float(i), at(rng), at(rng)));
    return line;
}

void giveRandomLines(RebarData& bar, std::mt19937& rng)
{
    MultiLine shape;
    shape.addLine(randomBarLine(rng, 2 + int(rng() % 3)));
    if (rng() % 2) shape.addLine(randomBarLine(rng, 2));
    bar.setShape(shape);
}

// A member holding the group (a group's record is restored only into a group with an owner).
class CountedMember : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}

private:
    uint32_t flag_ = 0x1000;
};

// The edits the program makes to bars and their groups, picked by number.
enum Edit {
    kMoveVertex,
    kAddPoint,
    kSetShape,
    kGetShapeWrite,
    kSetRadius,
    kAssignRadius,
    kSetRemoved,
    kAssignRemoved,
    kCopyBar,
    kSwapBase,
    kMirror,
    kRebuildHooked,
    kRemoveLines,
    kClearGeometry,
    kReset,
    kLoadBar,
    kAddBar,
    kRemoveBar,
    kClearGroup,
    kLoadGroup,
    kRestoreGroup,
    kCopyGroup,
    kUndoRedo,
    kEditCount
};

struct EditScene {
    std::shared_ptr<BaseObject> member = std::make_shared<CountedMember>();
    std::shared_ptr<RebarBatch> group = std::make_shared<RebarBatch>();
    RebarBatch other;
    std::unique_ptr<RebarStateUndo> undo;
    bool undone = false;

    EditScene()
    {
        member->addChild(group);
        group->readBarsInBlocks = false;
    }
};

std::shared_ptr<RebarData> pickListedBar(EditScene& s, std::mt19937& rng)
{
    std::vector<std::shared_ptr<RebarData>> bars;
    {
        std::lock_guard lock(s.group->mutex);
        bars = s.group->rebars;  // removed bars too, so that they come back
    }
    if (bars.empty()) return nullptr;
    return bars[rng() % bars.size()];
}

void applyBarEdit(EditScene& s, int edit, std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit(0.1f, 1.0f);
    RebarBatch& group = *s.group;
    if (edit == kAddBar || group.rebars.empty()) {
        auto bar = group.addRebar(RebarKind::Plain);
        giveRandomLines(*bar, rng);
        return;
    }
    auto bar = pickListedBar(s, rng);
    if (!bar) return;
    switch (edit) {
    case kMoveVertex:
        if (!bar->shape.lines.empty() && !bar->shape.lines[0].vertices.empty())
            bar->editShape().lines[0].vertices.back().x += unit(rng);
        break;
    case kAddPoint: bar->editShape().addPoint(Vector3(unit(rng), 2, 0)); break;
    case kSetShape: giveRandomLines(*bar, rng); break;
    case kGetShapeWrite: bar->getShape().addLine(randomBarLine(rng, 2)); break;
    case kSetRadius: bar->setRadius(0.002f * unit(rng)); break;
    case kAssignRadius: bar->assignRadius(0.003f * unit(rng)); break;
    case kSetRemoved: bar->setRemoved(!bar->removed, false); break;
    case kAssignRemoved: bar->assignRemoved(!bar->removed); break;
    case kCopyBar: {
        auto from = pickListedBar(s, rng);
        if (from) bar->copyFrom(*from);
        break;
    }
    case kSwapBase:
        if (bar->baseLines.empty()) bar->editBaseLines() = {randomBarLine(rng, 3)};
        bar->swapBaseShape();
        break;
    case kMirror: bar->mirrorZ(rng() % 2 == 0); break;
    case kRebuildHooked:
        bar->endPoints[rng() % 2].type = rng() % 2 ? 3 : 1;
        bar->rebuild();
        break;
    case kRemoveLines: bar->removeLines({1}); break;
    case kClearGeometry: bar->clearGeometry(); break;
    case kReset: bar->reset(rng() % 2 == 0); break;
    case kLoadBar: {
        auto from = pickListedBar(s, rng);
        if (!from || from->removed || from->shape.lines.empty()) break;  // a removed bar writes nothing
        const std::string bytes = barRecordBytes(*from);
        Loader l(bytes);
        bar->load(l, kArchiveVersion);
        break;
    }
    case kRemoveBar: group.removeRebar(bar.get()); break;
    case kClearGroup:
        if (rng() % 4 == 0) group.clear();
        break;
    case kLoadGroup:
    case kRestoreGroup: {
        // Another group's record, with bars of other lines, read into this one.
        s.other.clear();
        for (int i = 0; i < 1 + int(rng() % 3); ++i) giveRandomLines(*s.other.addRebar(RebarKind::Plain), rng);
        const std::string bytes = groupRecordBytes(s.other);
        if (edit == kRestoreGroup) {
            group.restoreFromRecord(bytes);
        } else {
            Loader l(bytes);
            group.load(l, kArchiveVersion);
        }
        break;
    }
    case kCopyGroup:
        s.other.clear();
        giveRandomLines(*s.other.addRebar(RebarKind::Plain), rng);
        group.copyFrom(s.other);
        break;
    case kUndoRedo:
        if (!s.undo) {
            s.undo.reset(RebarStateUndo::ofGroups({&group}));
            s.undone = false;
        } else {
            s.undo->apply(!s.undone);
            s.undone = !s.undone;
            if (rng() % 3 == 0) s.undo.reset();
        }
        break;
    default: break;
    }
    // An undo record holds bars that may have left the group since; it exchanges only theirs.
}

}  // namespace

// Random sequences of every kind of edit, the kept digests asked for between some of them: each
// must equal a digest computed afresh.
TEST(BarChangeCount, KeptResultsFollowEveryKindOfEdit)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        EditScene s;
        KeptDigest byGroup(false), byBar(true);
        for (int step = 0; step < 300; ++step) {
            const int edit = int(rng() % kEditCount);
            applyBarEdit(s, edit, rng);
            if (rng() % 3 == 0) continue;  // several edits between two asks
            const std::vector<float> fresh = freshGroupDigest(*s.group);
            ASSERT_EQ(byGroup.get(*s.group), fresh) << "seed " << seed << " step " << step << " edit " << edit;
            ASSERT_EQ(byBar.get(*s.group), fresh) << "seed " << seed << " step " << step << " edit " << edit;
        }
    }
}

// Each writer on its own raises the bar's count and its group's, and leaves the other bar's.
TEST(BarChangeCount, EachWriterRaisesTheBarAndItsGroup)
{
    for (int edit = 0; edit < kEditCount; ++edit) {
        if (edit >= kAddBar) continue;  // group edits: the group's count, checked below
        std::mt19937 rng(uint32_t(edit) + 7);
        EditScene s;
        auto a = s.group->addRebar(RebarKind::Plain);
        giveRandomLines(*a, rng);
        const std::string record = barRecordBytes(*a);
        // The other bar (of the same lines, so a copy or load changes nothing but the count).
        auto b = s.group->addRebar(RebarKind::Plain);
        Loader l(record);
        b->load(l, kArchiveVersion);
        a->editBaseLines() = {randomBarLine(rng, 3)};
        if (edit == kUndoRedo) continue;
        const uint64_t barBefore = a->changeCount(), otherBefore = b->changeCount();
        const uint64_t groupBefore = s.group->changeCount();
        switch (edit) {
        case kCopyBar: a->copyFrom(*b); break;
        case kLoadBar: {
            Loader again(record);
            a->load(again, kArchiveVersion);
            break;
        }
        default: {
            // The scene's random pick may take either bar: take a only.
            s.group->removeRebar(b.get());
            const uint64_t groupAfterRemoval = s.group->changeCount();
            EXPECT_GT(groupAfterRemoval, groupBefore);
            applyBarEdit(s, edit, rng);
            break;
        }
        }
        EXPECT_GT(a->changeCount(), barBefore) << "edit " << edit;
        EXPECT_EQ(b->changeCount(), otherBefore) << "edit " << edit;
        EXPECT_GT(s.group->changeCount(), groupBefore) << "edit " << edit;
    }
}

// Adding, removing, clearing, loading, restoring and copying a group raise its count; so does a
// bar of the group read from a record; reading a bar never does.
TEST(BarChangeCount, GroupListEditsRaiseTheGroup)
{
    std::mt19937 rng(3);
    EditScene s;
    for (int edit : {kAddBar, kRemoveBar, kLoadGroup, kRestoreGroup, kCopyGroup}) {
        const uint64_t before = s.group->changeCount();
        applyBarEdit(s, edit, rng);
        EXPECT_GT(s.group->changeCount(), before) << "edit " << edit;
    }
    const uint64_t before = s.group->changeCount();
    s.group->clear();
    EXPECT_GT(s.group->changeCount(), before);

    auto bar = s.group->addRebar(RebarKind::Plain);
    giveRandomLines(*bar, rng);
    const uint64_t barBefore = bar->changeCount(), groupBefore = s.group->changeCount();
    (void)freshGroupDigest(*s.group);
    (void)bar->computeLength();
    (void)bar->computeWeight(-1);
    (void)groupRecordBytes(*s.group);
    EXPECT_EQ(bar->changeCount(), barBefore);
    EXPECT_EQ(s.group->changeCount(), groupBefore);
}

// Counts come from one counter: a bar made after another (even at a freed bar's address) never
// shows a count an earlier bar showed.
TEST(BarChangeCount, CountsAreNeverReused)
{
    std::vector<uint64_t> seen;
    for (int i = 0; i < 50; ++i) {
        auto bar = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
        seen.push_back(bar->changeCount());
        bar->assignRadius(0.01f);
        seen.push_back(bar->changeCount());
    }
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}

// A bar's lines replaced by fewer lines keep the index of the line being drawn; a point added
// next starts a new line instead of writing past the list.
TEST(BarChangeCount, PointAfterFewerLinesStartsANewLine)
{
    auto bar = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
    MultiLine two;
    two.addPoint(Vector3(0, 0, 0));
    two.addPoint(Vector3(1, 0, 0));
    two.currentLine = -1;
    two.addPoint(Vector3(0, 1, 0));
    two.addPoint(Vector3(1, 1, 0));
    bar->setShape(two);
    bar->editShape().currentLine = 1;  // as drawing left it
    MultiLine one;
    one.addLine(two.lines[0]);
    bar->setShape(one);
    ASSERT_EQ(bar->shape.lines.size(), 1u);
    bar->editShape().addPoint(Vector3(5, 5, 5));
    ASSERT_EQ(bar->shape.lines.size(), 2u);
    EXPECT_EQ(bar->shape.lines[0].vertices.size(), 2u);
    ASSERT_EQ(bar->shape.lines[1].vertices.size(), 1u);
    EXPECT_EQ(bar->shape.lines[1].vertices[0].position(), Vector3(5, 5, 5));
    EXPECT_EQ(bar->shape.currentLine, 1);
}

// A group of a class derived from RebarBatch is raised by its bars' edits as a RebarBatch is.
TEST(BarChangeCount, GroupOfADerivedClassIsRaisedToo)
{
    struct DerivedGroup : RebarBatch {};
    DerivedGroup group;
    auto bar = group.addRebar(RebarKind::Plain);
    ASSERT_EQ(bar->getOwner(), &group);
    const uint64_t before = group.changeCount();
    bar->editShape().addPoint(Vector3(1, 2, 3));
    EXPECT_GT(group.changeCount(), before);
    EXPECT_EQ(group.changeCount(), bar->changeCount());
}

// The writers of the offset, base lines, class code, line group numbers, end plates and ring
// name raise the bar's count and its group's; the list views' writers raise the group's. The
// class code and line group number writers leave both counts when they write what is there.
TEST(BarChangeCount, CountedFieldWritersRaiseTheBarAndItsGroup)
{
    struct Case {
        const char* name;
        std::function<void(RebarData&)> write;
        bool raises;
    };
    const Case cases[] = {
        {"assignOffset", [](RebarData& b) { b.assignOffset(Vector3(1, 2, 3)); }, true},
        {"setOffset", [](RebarData& b) { b.setOffset(b.offset + Vector3(1, 0, 0)); }, true},
        {"setOffset within the tolerance", [](RebarData& b) { b.setOffset(b.offset); }, false},
        {"editBaseLines", [](RebarData& b) { b.editBaseLines().push_back(b.shape.lines.front()); }, true},
        {"setBarClassCode", [](RebarData& b) { b.setBarClassCode(b.barClassCode + 1); }, true},
        {"setBarClassCode the same", [](RebarData& b) { b.setBarClassCode(b.barClassCode); }, false},
        {"editLineGroupNumbers", [](RebarData& b) { b.editLineGroupNumbers().push_back(4); }, true},
        {"setLineGroupNumber resized", [](RebarData& b) { b.setLineGroupNumber(3, -1, 0); }, true},
        {"setLineGroupNumber set", [](RebarData& b) { b.setLineGroupNumber(1, 0, 7); }, true},
        {"setLineGroupNumber the same", [](RebarData& b) { b.setLineGroupNumber(1, 0, b.lineGroupNumbers[0]); }, false},
        {"editStartPlate", [](RebarData& b) { b.editStartPlate() = makeAnchorPlate(); }, true},
        {"editEndPlate", [](RebarData& b) { b.editEndPlate() = makeAnchorPlate(); }, true},
        {"editEndPlate(true)", [](RebarData& b) { b.editEndPlate(true).reset(); }, true},
        {"setRingName", [](RebarData& b) { dynamic_cast<RebarData_Ring&>(b).setRingName("R2"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto group = std::make_shared<RebarBatch>();
        auto bar = group->addRebar(RebarKind::Ring);
        ASSERT_NE(dynamic_cast<RebarData_Ring*>(bar.get()), nullptr);
        bar->editShape().addPoint(Vector3(0, 0, 0));
        bar->editShape().addPoint(Vector3(1, 0, 0));
        bar->editLineGroupNumbers() = {2};
        const uint64_t barBefore = bar->changeCount(), groupBefore = group->changeCount();
        c.write(*bar);
        EXPECT_EQ(bar->changeCount() > barBefore, c.raises);
        EXPECT_EQ(group->changeCount() > groupBefore, c.raises);
    }
    auto group = std::make_shared<RebarBatch>();
    uint64_t before = group->changeCount();
    group->editRebars().push_back(std::make_shared<RebarData>());
    EXPECT_GT(group->changeCount(), before);
    before = group->changeCount();
    group->editWalkingRebars().push_back(std::make_shared<walkingReinforcement>(group.get()));
    EXPECT_GT(group->changeCount(), before);
}


namespace {

// Whether two lines hold the same fields, the caches aside, compared here field by field (not
// through SingleLine::sameFieldsAs, which the rebuild itself uses).
bool sameLineFields(const SingleLine& a, const SingleLine& b)
{
    if (a.vertices.size() != b.vertices.size() || a.closed != b.closed || a.isCircle != b.isCircle ||
        a.kind != b.kind || a.displayFlags != b.displayFlags || a.arcMode != b.arcMode || a.sketchId != b.sketchId ||
        std::memcmp(&a.sweepRadius, &b.sweepRadius, sizeof(float)) != 0 || a.refName != b.refName ||
        a.refName2 != b.refName2 || std::memcmp(&a.centre, &b.centre, sizeof(a.centre)) != 0 ||
        std::memcmp(&a.orientation, &b.orientation, sizeof(a.orientation)) != 0)
        return false;
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const SingleLine::Vertex &u = a.vertices[i], &v = b.vertices[i];
        const float fu[] = {u.x, u.y, u.z, u.arcValue, u.edgeValue, u.edgeExtraA, u.edgeExtraB, u.edgeExtraC};
        const float fv[] = {v.x, v.y, v.z, v.arcValue, v.edgeValue, v.edgeExtraA, v.edgeExtraB, v.edgeExtraC};
        if (std::memcmp(fu, fv, sizeof(fu)) != 0 || u.segmentsPerCircle != v.segmentsPerCircle ||
            u.runtimeWord != v.runtimeWord || u.edgeFlags != v.edgeFlags)
            return false;
    }
    return true;
}

bool sameShapes(const MultiLine& a, const MultiLine& b)
{
    if (a.lines.size() != b.lines.size() || a.currentLine != b.currentLine)
        return false;
    for (size_t i = 0; i < a.lines.size(); ++i)
        if (!sameLineFields(a.lines[i], b.lines[i]))
            return false;
    return true;
}

// A bar of each rebuilt kind with random fields: a plain bar with hooked or plain ends drawn from
// its base lines, or a hoop of a random type with inner hoops.
std::shared_ptr<RebarData> randomRebuiltBar(uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.1f, 1.0f);
    const int32_t hookTypes[] = {1, 3, 4, 6, 7, 8, 9};
    if (rng() % 3 == 0) {
        auto bar = RebarBatch::createRebarData(nullptr, RebarKind::Hoop);
        auto& hoop = dynamic_cast<RebarData_Hooping&>(*bar);
        const int32_t types[] = {5, 6, 10, 11, 13, 14, 15};
        hoop.hoopType = types[rng() % std::size(types)];
        hoop.innerHoopType = types[rng() % std::size(types)];
        hoop.hoopWidth = 0.2f + 0.3f * unit(rng);
        hoop.hoopHeight = 0.3f + 0.5f * unit(rng);
        hoop.notchWidth = 0.05f * unit(rng);
        hoop.notchDepth = 0.05f * unit(rng);
        if (rng() % 2)
            hoop.innerHoops.push_back({-0.05f, 0.1f, 0.05f, -0.1f, 0});
        bar->assignRadius(0.004f + 0.002f * unit(rng));
        return bar;
    }
    auto bar = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
    MultiLine shape;
    shape.addLine(randomBarLine(rng, 2 + int(rng() % 3)));
    if (rng() % 3 == 0) shape.addLine(randomBarLine(rng, 2));
    if (rng() % 3 == 0) shape.lines[0].vertices.back().arcValue = 0.2f;
    bar->setShape(shape);
    bar->assignRadius(0.006f + 0.01f * unit(rng));
    for (auto& end : bar->endPoints) {
        end.type = hookTypes[rng() % std::size(hookTypes)];
        end.hookLength = rng() % 2 ? 0 : 0.1f * unit(rng);
    }
    return bar;
}

// One of the edits a bar meets between two rebuilds, or none (picked most often): the rebuild
// gives back the same lines after none and after an edit put back as it was.
void editBeforeRebuild(RebarData& bar, std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit(0.1f, 1.0f);
    auto* hoop = dynamic_cast<RebarData_Hooping*>(&bar);
    switch (rng() % 10) {
    case 0:
        if (hoop)
            hoop->hoopWidth += 0.01f * unit(rng);
        else if (!bar.baseLines.empty())
            bar.editBaseLines()[0].vertices[0].x += 0.01f * unit(rng);
        break;
    case 1:
        if (hoop)
            hoop->hoopType = hoop->hoopType == 15 ? 6 : 15;
        else
            bar.endPoints[rng() % 2].type = rng() % 2 ? 3 : 1;
        break;
    case 2: bar.endPoints[rng() % 2].hookLength += 0.01f * unit(rng); break;
    case 3:
        if (!bar.baseLines.empty())
            bar.editBaseLines()[0].vertices.back().arcValue = rng() % 2 ? 0.0f : 0.15f;
        break;
    case 4:
        if (!bar.baseLines.empty())
            bar.editBaseLines()[0].sweepRadius = rng() % 2 ? 0.0f : 0.003f;
        break;
    case 5:
        // The bar's own lines written over (a drawn line, marks), which the rebuild writes back.
        if (!bar.shape.lines.empty()) {
            if (rng() % 2)
                bar.editShape().lines[0].displayFlags |= 0x400;
            else
                bar.editShape().currentLine = 0;
        }
        break;
    case 6: bar.assignRadius(bar.radius); break;
    default: break;
    }
}

}  // namespace

// Random bars rebuilt again and again, between random edits or none, beside twins rebuilt by the
// first form (whose new lines always replace the old ones): the lines come out the same field for
// field with the same length, and the count stays exactly when the lines rebuilt equal those the
// bar had.
TEST(BarChangeCount, RebuildToEqualLinesKeepsTheCountAndNothingElse)
{
    int kept = 0, raised = 0;
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE(seed);
        auto bar = randomRebuiltBar(seed), twin = randomRebuiltBar(seed);
        bar->rebuild();
        twin->rebuildFirstForm();
        std::mt19937 edits(seed * 7919u), twinEdits(seed * 7919u);
        for (int step = 0; step < 12; ++step) {
            SCOPED_TRACE(step);
            editBeforeRebuild(*bar, edits);
            editBeforeRebuild(*twin, twinEdits);
            // A copy leaves the display marks out: they are put back, as the bar has them.
            MultiLine before = bar->shape;
            for (size_t i = 0; i < before.lines.size(); ++i)
                before.lines[i].displayFlags = bar->shape.lines[i].displayFlags;
            const uint64_t countBefore = bar->changeCount();
            bar->rebuild();
            twin->rebuildFirstForm();
            ASSERT_TRUE(sameShapes(bar->shape, twin->shape));
            const float length = bar->computeLength(), twinLength = twin->computeLength();
            ASSERT_EQ(std::memcmp(&length, &twinLength, sizeof(float)), 0);
            const bool unchanged = sameShapes(before, twin->shape);
            EXPECT_EQ(bar->changeCount() == countBefore, unchanged);
            (unchanged ? kept : raised) += 1;
        }
    }
    // Both outcomes met often.
    EXPECT_GT(kept, 200);
    EXPECT_GT(raised, 200);
}

// Drawing a group fills its bars' line caches (and settles pending rebuilds to the lines the bars
// hold) without raising a bar's count or the group's.
TEST(BarChangeCount, DrawingAGroupLeavesTheCounts)
{
    auto member = std::make_shared<CountedMember>();
    auto group = std::make_shared<RebarBatch>();
    member->addChild(group);
    auto bar = group->addRebar(RebarKind::Plain);
    bar->editShape().addPoints({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)});
    bar->editShape().lines[0].vertices[2].arcValue = 0.8f;
    bar->editShape().lines[0].markArcsStale();
    bar->endPoints[0].type = 3;
    auto hoop = std::dynamic_pointer_cast<RebarData_Hooping>(group->addRebar(RebarKind::Hoop));
    ASSERT_NE(hoop, nullptr);
    hoop->hoopWidth = 0.3f;
    hoop->hoopHeight = 0.5f;
    for (const auto& b : {std::shared_ptr<RebarData>(bar), std::shared_ptr<RebarData>(hoop)}) {
        b->rebuild();
        b->rebuildPending = false;
    }
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending);
        bar->rebuildPending = hoop->rebuildPending = pending;
        group->markRenderDataDirty();
        const uint64_t barBefore = bar->changeCount(), hoopBefore = hoop->changeCount();
        const uint64_t groupBefore = group->changeCount();
        group->updateRenderData();
        EXPECT_FALSE(bar->shape.lines[0].cacheStale.load());
        EXPECT_FALSE(bar->rebuildPending);
        EXPECT_EQ(bar->changeCount(), barBefore);
        EXPECT_EQ(hoop->changeCount(), hoopBefore);
        EXPECT_EQ(group->changeCount(), groupBefore);
    }
}
