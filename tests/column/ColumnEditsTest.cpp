// Settings operations of columns (settings and details with undo, the stack, grout faces, names)
// and the undo records of column edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>

#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/WallBuildIn_base.h"

using namespace zel;

namespace {

// Builds small stacks of square columns on the floors of one building and checks what column edits
// change, record and restore. Each test works inside a Stack, which owns the object manager and
// the undo stack and hands out linked columns whose flags are cleared. Edits take a group pointer
// that starts null and is set once something is recorded; the tests then read settings, names and
// dirty flags, and several go on through undo and redo. The neighbour search is compared over
// random layouts with a plain reference search kept here.
MultiLine square(float half)
{
    MultiLine m;
    SingleLine line;
    for (auto [x, z] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}})
        line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(x, 0, z)));
    line.closed = true;
    m.lines.push_back(line);
    return m;
}

// Edits are never handed this undo stack, yet their records arrive in it, so a Stack has to exist
// before the first edit of a test. The manager is declared first and therefore outlives the undo
// stack on destruction.
struct Stack {
    ObjectManager manager;
    UndoStack undo;

    explicit Stack(int floors = 3)
    {
        for (int i = 0; i < floors; ++i)
            manager.currentBuilding().addFloor(1);
        // Z1 and Z2 must exist as library entries because assigning a detail name that the library
        // lacks is ignored, as the assign test checks with "missing".
        auto& library = getPropertyLibrary(kPropertyColumnSection);
        for (const char* name : {"Z1", "Z2"})
            library.getOrCreate(name);
    }
    // The section library is reached without going through this object, so entries left in it
    // would still be there for the next test.
    ~Stack() { getPropertyLibrary(kPropertyColumnSection).clear(); }

    // The cast is unchecked and so is the index: i must be below the number of floors made by the
    // constructor.
    FloorLayer& floor(int i) { return static_cast<FloorLayer&>(*manager.currentBuilding().floors[size_t(i)]); }
    // Made on first use and then kept by the floor, so the group records of one floor come from
    // the same search.
    BPCSearch& search(int i)
    {
        if (!floor(i).search)
            floor(i).search = std::make_shared<BPCSearch>();
        return *floor(i).search;
    }

    // A column with a group record of its own on the floor, at plan (x, z), 600 x 600.
    std::shared_ptr<Column2> column(int floorIndex, float x, float z, const std::string& detail = "Z1",
                                    bool outline = true)
    {
        auto c = makeObject<Column2>();
        // The column joins its floor before it is positioned and linked; the neighbour search
        // starts from the floor a column belongs to.
        floor(floorIndex).addChild(c);
        c->setPosition(VORN::Vector3(x, 0, z), false, false);
        if (outline)
            c->setOutline(square(0.3f));
        auto result = search(floorIndex).createResult(1);
        result->columnSettingName = detail;
        c->linkReference(result);
        // Comes last, because the steps above may raise flags themselves. A test that later finds
        // a flag at 1 can then put it down to its own edit.
        c->setSixFlags(0);
        return c;
    }
};

}  // namespace

// A change of 0.0004 in one length counts as equal, so the call must leave the group null, the
// undo stack empty and the bars clean.
TEST(ColumnSettings, NearlyEqualSettingsChangeNothing)
{
    Stack s;
    auto c = s.column(0, 0, 0);
    ColumnSetting2 value = *c->setting;
    value.mHoopMargn_Top += 0.0004f;
    UndoBase* group = nullptr;
    c->applySettingWithUndo(value, group);
    EXPECT_EQ(group, nullptr);
    EXPECT_TRUE(s.undo.activeRecords().empty());
    EXPECT_EQ(c->verticalBarsDirty, 0);
}

TEST(ColumnSettings, DependentChangesRecordTheColumnAbove)
{
    Stack s;
    auto lower = s.column(0, 0, 0);
    // The offset of 0.05 lies well within the lower column's half width of 0.3, so this column
    // counts as the one above it. The third floor stays empty, which gives the last case a column
    // with nothing above.
    auto upper = s.column(1, 0.05f, 0);
    struct Case {
        const char* what;
        std::function<void(ColumnSetting2&)> change;
        Column2* target;
        size_t children;
    } cases[] = {
        {"top column", [](ColumnSetting2& v) { v.mIsTopColumn = true; }, lower.get(), 1},
        {"link type", [](ColumnSetting2& v) { v.mLinkTopAndBottomType = 2; }, lower.get(), 1},
        {"bend distance", [](ColumnSetting2& v) { v.mMaxBendDistanceWhenLinkTopAndBottomTp2 = 0.2f; }, lower.get(), 1},
        {"cover only", [](ColumnSetting2& v) { v.mProtection_layer_thickness = 0.03f; }, lower.get(), 0},
        {"nothing above", [](ColumnSetting2& v) { v.mIsTopColumn = true; }, upper.get(), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Starts from the present setting, not from defaults: each case ends redone, so the lower
        // column still carries the earlier changes and the new value differs only in the field
        // under test.
        ColumnSetting2 value = *k.target->setting;
        k.change(value);
        const ColumnSetting2 before = *k.target->setting;
        UndoBase* group = nullptr;
        k.target->applySettingWithUndo(value, group);
        ASSERT_NE(group, nullptr);
        // The column's own record is the group itself and is not counted here. One child therefore
        // means that the column above was recorded too, and none that the change stays within this
        // column.
        EXPECT_EQ(group->children.size(), k.children);
        EXPECT_TRUE(*k.target->setting == value);
        EXPECT_EQ(k.target->verticalBarsDirty, 1);
        EXPECT_EQ(k.target->embeddedPartsDirty, 1);
        EXPECT_EQ(k.target->dirtyFlags[2], 1);
        s.undo.undo();
        EXPECT_TRUE(*k.target->setting == before);
        s.undo.redo();
        EXPECT_TRUE(*k.target->setting == value);
        // Cleared for the next case, which would otherwise find the flags already at 1 and prove
        // nothing.
        k.target->setSixFlags(0);
    }
}

TEST(ColumnSettings, GroutFacesFromRecognisedWalls)
{
    Stack s(1);
    auto c = s.column(0, 0, 0);
    // A wall along the -x side, 0.2 m off the face.
    auto wall = s.search(0).createResult(4);
    // The wall fills x from -0.7 to -0.5, while the column's face is at -0.3. It spans z from -1
    // to 1, so it covers the full width of that face.
    for (auto [x, z] : {std::pair{-0.7f, -1.0f}, {-0.5f, -1.0f}, {-0.5f, 1.0f}, {-0.7f, 1.0f}})
        wall->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
    c->getSearchResult()->addLink(wall);
    ColumnSetting2 value = *c->setting;
    // Switched off first so that the second call sees a real change from off to on, which is what
    // starts the derivation.
    value.mAutoCheckGrountOut = false;
    UndoBase* group = nullptr;
    c->applySettingWithUndo(value, group);
    EXPECT_EQ(c->setting->mGrountHoleDirMsk, -1);  // turning it off derives nothing

    value.mAutoCheckGrountOut = true;
    // Back to null, so that the second edit opens a group of its own and does not join the first.
    group = nullptr;
    c->applySettingWithUndo(value, group);
    EXPECT_EQ(c->setting->mGrountHoleDirMsk, 1);
    // The insert faces are derived once: MJ2 on the first found face, MJ1 not on a face pair.
    EXPECT_EQ(c->setting->mMJ_MJ2Msk, 1);
    EXPECT_EQ(c->setting->mMJ_HoldingMsk, 0);

    // The air outlet follows when asked: the first face in the order -z, +z, -x, +x.
    c->autoDetectGroutFaces(true);
    EXPECT_EQ(c->setting->mAirOutletDir, 1);

    // Without a group record nothing is found.
    auto alone = makeObject<Column2>();
    s.floor(0).addChild(alone);
    EXPECT_FALSE(alone->probeFace(0, -0.3f, 0, 0.3f, -1, 0));
}

TEST(ColumnSettings, AssignDetailWithUndo)
{
    Stack s;
    auto a = s.column(0, 0, 0);
    auto b = s.column(1, 0, 0);
    auto c = s.column(2, 0, 0);
    UndoBase* group = nullptr;
    b->assignDetailWithUndo("Z1", group);  // the name it has
    b->assignDetailWithUndo("missing", group);
    EXPECT_EQ(group, nullptr);

    // Set to 0 beforehand so that the 1 expected after the edit, and the 0 after undo, can only
    // come from those steps.
    b->layerColours = 0;
    b->assignDetailWithUndo("Z2", group);
    ASSERT_NE(group, nullptr);
    // The column, then the one above and the one below, then the group record's name.
    EXPECT_EQ(group->children.size(), 3u);
    EXPECT_EQ(b->getSearchResult()->columnSettingName, "Z2");
    EXPECT_TRUE(b->getSearchResult()->labelsDirty);
    EXPECT_EQ(b->layerColours, 1);
    // The neighbours keep their own detail name, but their hoops must be made again as well when
    // the column between them changes.
    for (Column2* col : {a.get(), b.get(), c.get()})
        EXPECT_EQ(col->hoopsDirty, 1);
    EXPECT_EQ(b->findDrawingSetting(), getColumn2DData("Z2"));
    s.undo.undo();
    EXPECT_EQ(b->layerColours, 0);
    EXPECT_EQ(b->getSearchResult()->columnSettingName, "Z1");
}

TEST(ColumnSettings, AdjacentColumns)
{
    Stack s;
    auto low = s.column(0, 0, 0);
    EXPECT_EQ(low->findAdjacentColumn(true), nullptr);  // lowest floor
    EXPECT_EQ(low->findAdjacentColumn(false), nullptr);  // no columns above
    auto first = s.column(1, 0.1f, 0);
    auto second = s.column(1, -0.1f, 0);  // same distance: the first of the child list
    // Both candidates are 0.1 away, and a tie does not replace the one already found.
    EXPECT_EQ(low->findAdjacentColumn(false), first.get());
    EXPECT_EQ(first->findAdjacentColumn(true), low.get());
    // The column asked is not part of its own stack, and second is left out because only the
    // adjacent column of the floor is followed.
    EXPECT_EQ(low->collectStack(), (std::vector<Column2*>{first.get()}));

    // Far away: outside the outline, unless the column has no outline line.
    auto far = s.column(2, 5, 5);
    // The only candidate is 4.9 and 5 away in plan, against an outline that reaches 0.3 from the
    // centre.
    EXPECT_EQ(first->findAdjacentColumn(false), nullptr);
    auto bare = s.column(1, 0, 0, "Z1", false);
    EXPECT_EQ(bare->findAdjacentColumn(false), far.get());
}

// The search for the adjacent column as first written, every candidate's owner chain looked at:
// the oracle of the search.
Column2* firstFormAdjacentColumn(Column2& column, bool below)
{
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    BaseObject* floor = column.findFloorLayer();
    if (!manager || !floor || manager->buildings.empty())
        return nullptr;
    // Gives the floor's place in the building, or -1 if the building does not hold it.
    auto indexIn = [](const BaseObject* f, const BuildingRecord& building) {
        for (size_t i = 0; i < building.floors.size(); ++i)
            if (building.floors[i].get() == f)
                return int(i);
        return -1;
    };
    // The first building is only a fallback. If it does not hold the floor and no other does, own
    // becomes -1 below and the search ends with null.
    const BuildingRecord* current = manager->buildings.front().get();
    for (const auto& b : manager->buildings)
        if (indexIn(floor, *b) >= 0)
            current = b.get();
    const int own = indexIn(floor, *current);
    if (own < 0)
        return nullptr;
    const int index = own + (below ? -1 : 1);
    if (index < 0 || index >= int(current->floors.size()))
        return nullptr;
    const VORN::Vector3 p = column.getPosition();
    Column2* found = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Column2* other : current->floors[size_t(index)]->childrenOfType<Column2>()) {
        if (other->isRemoved())
            continue;
        const VORN::Vector3 q = other->getPosition();
        // Squared plan distance; the height is left out, and no root is needed just to compare.
        const float d = (q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z);
        // Strictly less, so at equal distance the earlier child stays. The search under test has
        // to break ties the same way.
        if (d < best)
            best = d, found = other;
    }
    if (!found)
        return nullptr;
    SingleLine first;
    {
        // The line is copied under the lock, and the block ends before the geometry test so that
        // the lock is not held during it.
        std::lock_guard guard(column.lock);
        if (!column.outline || column.outline->lines.empty())
            return found;
        first = column.outline->lines.front();
    }
    // The outline is stored in the column's own frame, so the offset is turned back by the
    // column's orientation before the two are compared.
    const VORN::Vector3 local = column.getOrientation().Inverse() * (found->getPosition() - p);
    // Only the nearest column is tested. If it lies outside, the answer is null even when a
    // farther one would be inside a long, narrow outline.
    return pointInSingleLine2D(local, first) == -1 ? nullptr : found;
}

TEST(ColumnSettings, AdjacentColumnsAreThoseOfTheFirstForm)
{
    // The fixed seed gives the same layouts on each run of a build, so a failing round can be
    // repeated by its number.
    std::mt19937 random(31);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        Stack s(int(random() % 4) + 1);
        const int floors = int(s.manager.currentBuilding().floors.size());
        std::vector<std::shared_ptr<Column2>> columns;
        // Owners other than the floor: a live object and a removed one.
        auto elsewhere = makeObject<Column2>();
        auto removedOwner = makeObject<Column2>();
        removedOwner->setRemoved(true, false, false);
        for (int f = 0; f < floors; ++f) {
            if (random() % 9 == 0)
                s.floor(f).setRemoved(true, false, false);
            // Between 0 and 6 columns, so empty floors occur too. Grid places run from -0.4 to
            // 0.4, which puts neighbours both inside and outside the 0.3 outline.
            for (int i = int(random() % 7); i-- > 0;) {
                // A coarse grid: columns on one spot and ties of distance.
                auto c = s.column(f, 0.1f * float(int(random() % 9) - 4), 0.1f * float(int(random() % 9) - 4), "Z1",
                                  random() % 6 != 0);
                // Three of ten outcomes disturb the column. In the two owner cases the floor's
                // child list still holds it, so list and owner disagree.
                switch (random() % 10) {
                case 0: c->setRemoved(true, false, false); break;
                case 1: c->owner = elsewhere; break;
                case 2: c->owner = removedOwner; break;
                default: break;
                }
                columns.push_back(c);
            }
        }
        for (const auto& c : columns)
            for (bool below : {true, false})
                EXPECT_EQ(c->findAdjacentColumn(below), firstFormAdjacentColumn(*c, below));
        // The same answers from the per-floor lists of a batch of edits, asked in any order.
        const ColumnNeighbourScope batch;
        // The scope opens after the first pass, which therefore ran without it, and lasts to the
        // end of the round. No column is moved or removed while it is open.
        std::shuffle(columns.begin(), columns.end(), random);
        for (const auto& c : columns)
            for (bool below : {true, false})
                EXPECT_EQ(c->findAdjacentColumn(below), firstFormAdjacentColumn(*c, below)) << "in a batch";
    }
}

TEST(ColumnSettings, DisplayName)
{
    Stack s(1);
    auto c = s.column(0, 0, 0, "KZ1");
    c->number = 12;
    EXPECT_EQ(c->getName(), "12");
    // This switch is not tied to the column or the Stack, so it is put back at the end; EXPECT
    // failures do not skip that line, as an ASSERT would.
    setIncludeColumnDetailName(true);
    EXPECT_EQ(c->getName(), "KZ1-12");
    c->name = "C7";
    EXPECT_EQ(c->getName(), "C7");
    auto alone = makeObject<Column2>();
    alone->number = -3;
    // With no group record there is no detail name to put in front, so the number stands alone
    // although the switch is on.
    EXPECT_EQ(alone->getName(), "-3");
    setIncludeColumnDetailName(false);
}

TEST(ColumnUndo, RecordsOfAnEdit)
{
    Stack s(1);
    auto c = s.column(0, 0, 0);
    UndoBase* group = nullptr;
    c->recordUndo(group, ColumnEditKinds{});
    ASSERT_NE(group, nullptr);
    // The settings record is the group; the two section records and four whole records follow.
    EXPECT_EQ(group->children.size(), 6u);
    // The children hang below the group, so the whole edit is one step on the stack.
    EXPECT_EQ(s.undo.activeRecords().size(), 1u);

    auto alone = makeObject<Column2>();
    UndoBase* other = nullptr;
    alone->recordUndo(other, ColumnEditKinds{});
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->children.size(), 4u);  // no section records without a group record

    // Only some kinds: the built-in items, the render refresh and the bar groups that exist.
    ColumnEditKinds some{};
    some.whole = 0;
    some.settings = 0;
    some.section = 0;
    // One bar in each of two slots makes these groups exist; they account for two of the four
    // children expected below.
    alone->ensureBarCount(ColumnBarSlot::Mj2Parts, 1, 0x200000);
    alone->ensureBarCount(ColumnBarSlot::Hoops, 1, 0x200000);
    UndoBase* third = nullptr;
    alone->recordUndo(third, some);
    ASSERT_NE(third, nullptr);
    // Regeneration call (the group), MJ2 state, built-in text, render call, hoop state.
    EXPECT_EQ(third->children.size(), 4u);
}

TEST(ColumnUndo, DeletedCableBoxComesBack)
{
    Stack s(1);
    auto c = s.column(0, 0, 0);
    auto box = makeCableBox(0.1f, 0.5f, 0);
    box->name = "CB";
    box->columnFace = 4;
    c->builtIns = {box};
    UndoBase* group = nullptr;
    // Recorded while the box is still there: the record has to hold the state from before the
    // edit.
    c->recordUndo(group, ColumnEditKinds{});
    c->builtIns.clear();
    c->embeddedPartsDirty = 1;
    // Set to 0 so that the 1 checked after undo shows that undo itself asks for the regeneration.
    c->regenerationRequested = 0;
    s.undo.undo();
    ASSERT_EQ(c->builtIns.size(), 1u);
    EXPECT_EQ(c->builtIns[0]->name, "CB");
    EXPECT_EQ(static_cast<WallBuildIn_CableBox&>(*c->builtIns[0]).columnFace, 4);
    EXPECT_EQ(c->regenerationRequested, 1);
    EXPECT_EQ(c->labelDirty, 1);
    // Usable again: a second edit records and undoes as well.
    UndoBase* again = nullptr;
    c->recordUndo(again, ColumnEditKinds{});
    c->builtIns.clear();
    s.undo.undo();
    EXPECT_EQ(c->builtIns.size(), 1u);
}

TEST(ColumnStack, MarkStackDirty)
{
    Stack s;
    auto a = s.column(0, 0, 0);
    auto b = s.column(1, 0, 0);
    auto c = s.column(2, 0, 0);
    b->markForRegeneration(false);
    EXPECT_EQ(b->barLinkDirty, 1);
    EXPECT_EQ(a->barLinkDirty, 0);
    // Clears what the single mark left on this column, so that the stack mark alone can set the
    // flags checked next.
    b->setSixFlags(0);
    a->markStackDirty(true);
    for (Column2* col : {a.get(), b.get(), c.get()})
        EXPECT_EQ(col->ringsDirty, 1);
}

TEST(ColumnUndo, StateRecordBringsTheWholeColumnBack)
{
    Stack s(1);
    auto c = s.column(0, 0, 0);
    c->setting->mHoopMargn_Top = 0.07f;
    c->hoopShapeCount = 4;
    // Taken between the two sets of values. Undo must bring back 0.07 and 4, and redo 0.09 and 1,
    // values set only after the record was made, so they have to be picked up when undo runs.
    ASSERT_NE(createColumnStateRecord(*c, true), nullptr);
    c->setting->mHoopMargn_Top = 0.09f;
    c->hoopShapeCount = 1;
    s.undo.undo();
    EXPECT_FLOAT_EQ(c->setting->mHoopMargn_Top, 0.07f);
    EXPECT_EQ(c->hoopShapeCount, 4);
    s.undo.redo();
    EXPECT_FLOAT_EQ(c->setting->mHoopMargn_Top, 0.09f);
    EXPECT_EQ(c->hoopShapeCount, 1);
}
