// A settings change over many selected columns with undo, against the column-by-column form kept
// in FormerColumnSettingGesture.h: random floors of stacked columns, random lists (repeated
// columns, null entries, both floors of a stack in any order), random changes and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "column/ColumnSettingGesture.h"
#include "column/ColumnSettingRules.h"
#include "FormerColumnSettingGesture.h"
#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/ObjectRecordText.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace zel;

namespace {

struct GestureScene {
    ObjectManager manager;
    UndoStack undo;
    std::vector<std::shared_ptr<Column2>> columns;

    GestureScene(std::mt19937& random, int floors, int perFloor)
    {
        getPropertyLibrary(kPropertyColumnSection).getOrCreate("Z1");
        for (int f = 0; f < floors; ++f) {
            auto floor = manager.currentBuilding().addFloor(1);
            auto search = std::make_shared<BPCSearch>();
            floor->search = search;
            for (int i = 0; i < perFloor; ++i) {
                auto c = makeObject<Column2>();
                floor->addChild(c);
                // A coarse grid: columns stacked over each other, on one spot, and ties of distance.
                c->setPosition(VORN::Vector3(0.5f * float(int(random() % 9)), 0, 0.5f * float(int(random() % 9))),
                               false, false);
                MultiLine outline;
                SingleLine line;
                const float h = 0.2f + 0.1f * float(random() % 3);
                for (auto [x, z] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}})
                    line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(x, 0, z)));
                line.closed = true;
                outline.lines.push_back(line);
                c->setOutline(outline);
                auto result = search->createResult(1);
                result->columnSettingName = "Z1";
                c->linkReference(result);
                // Walls beside some columns, so that the grout check finds faces.
                if (random() % 3 == 0) {
                    auto wall = search->createResult(4);
                    const float x = c->getPosition().x, z = c->getPosition().z;
                    for (auto [dx, dz] : {std::pair{-h - 0.4f, -1.0f}, {-h - 0.2f, -1.0f}, {-h - 0.2f, 1.0f},
                                          {-h - 0.4f, 1.0f}})
                        wall->recognisedOutline.push_back(VORN::Vector3(x + dx, 0, z + dz));
                    result->addLink(wall);
                }
                c->setting->mLinkTopAndBottomType = int32_t(random() % 3);
                c->setting->mAutoCheckGrountOut = random() % 2 == 0;
                c->setSixFlags(uint8_t(random() % 2));
                if (random() % 12 == 0)
                    c->setRemoved(true, false, false);
                columns.push_back(c);
            }
        }
    }
    ~GestureScene() { getPropertyLibrary(kPropertyColumnSection).clear(); }
};

// Every column's saved bytes and the flags a settings change sets.
struct SceneState {
    std::vector<std::string> texts;
    std::vector<std::vector<uint8_t>> flags;
    bool operator==(const SceneState&) const = default;
};

SceneState stateOf(const GestureScene& s)
{
    SceneState out;
    for (const auto& c : s.columns) {
        out.texts.push_back(saveObjectToString(*c));
        std::vector<uint8_t> f = {c->verticalBarsDirty, c->barLinkDirty, c->barEndPartsDirty, c->hoopsDirty,
                                  c->ringsDirty,        c->embeddedPartsDirty, c->needsRefresh};
        for (uint8_t b : c->dirtyFlags.values())
            f.push_back(b);
        out.flags.push_back(f);
    }
    return out;
}

void restoreFlags(GestureScene& s, const SceneState& state)
{
    for (size_t k = 0; k < s.columns.size(); ++k) {
        Column2& c = *s.columns[k];
        const std::vector<uint8_t>& f = state.flags[k];
        c.verticalBarsDirty = f[0], c.barLinkDirty = f[1], c.barEndPartsDirty = f[2], c.hoopsDirty = f[3];
        c.ringsDirty = f[4], c.embeddedPartsDirty = f[5], c.needsRefresh = f[6];
        c.dirtyFlags = {f[7], f[8], f[9], f[10]};
    }
}

// What one gesture did: its answer, the settings the setter was handed, the records' texts in
// order, and the columns afterwards.
struct Transcript {
    bool refused = false;
    std::vector<std::string> handed;
    std::vector<std::string> records;
    SceneState after;
};

using Gesture = bool (*)(const std::vector<std::shared_ptr<Column2>>&, UndoBase*&,
                         const std::function<bool(ColumnSetting2&)>&);

// One change for every call of the setter, drawn before the gesture.
struct Change {
    int kind;
    float number;
    int choice;
    bool refuse;
};

Transcript runGesture(GestureScene& s, Gesture gesture, const std::vector<std::shared_ptr<Column2>>& list,
                      const std::vector<Change>& changes, bool openGroup)
{
    Transcript t;
    s.undo.clear();
    UndoBase* group = nullptr;
    if (openGroup)
        group = pushIfAsked(FillValueUndo2::create([] {}, false), true);
    size_t call = 0;
    t.refused = gesture(list, group, [&](ColumnSetting2& v) {
        ArchiveWriter w;
        v.save(w);
        t.handed.push_back(w.takeBytes());
        const Change& c = changes[call++ % changes.size()];
        if (c.refuse)
            return false;
        switch (c.kind) {
        case 0: return setColumnFloat(v, "mProtection_layer_thickness", c.number);
        case 1: return setColumnLinkTopAndBottomType(v, c.choice);
        case 2: v.mIsTopColumn = c.choice % 2 == 1; return true;
        case 3: v.mMaxBendDistanceWhenLinkTopAndBottomTp2 = c.number; return true;
        case 4: v.mAutoCheckGrountOut = c.choice % 2 == 1; return true;
        default: v.mHoopMargn_Top = c.number; return true;
        }
    });
    if (group) {
        std::vector<UndoBase*> all = {group};
        all.insert(all.end(), group->children.begin(), group->children.end());
        for (UndoBase* r : all)
            if (auto* text = dynamic_cast<ModifyUndo2<std::string>*>(r))
                t.records.push_back(text->storedValue());
            else
                t.records.push_back("(other record)");
    }
    t.after = stateOf(s);
    return t;
}

}  // namespace

TEST(ColumnSettingGesture, RecordsAndSettingsAreThoseOfTheColumnByColumnForm)
{
    std::mt19937 random(147);
    int groups = 0, runsBroken = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        const int floors = int(random() % 3) + 1;
        const int perFloor = round % 6 == 5 ? 90 : int(random() % 14) + 1;
        GestureScene s(random, floors, perFloor);
        for (int gesture = 0; gesture < 8; ++gesture) {
            SCOPED_TRACE(gesture);
            // The list: a shuffled subset, some columns twice, a null entry now and then.
            std::vector<std::shared_ptr<Column2>> list;
            for (const auto& c : s.columns)
                if (random() % 4 != 0)
                    list.push_back(c);
            for (int extra = int(random() % 4); extra-- > 0;)
                list.push_back(s.columns[random() % s.columns.size()]);
            if (random() % 5 == 0)
                list.push_back(nullptr);
            std::shuffle(list.begin(), list.end(), random);
            // Mostly one kind of change per gesture (as the panel makes them), sometimes mixed.
            const int mainKind = int(random() % 6);
            const bool mixed = random() % 4 == 0;
            std::vector<Change> changes;
            for (size_t k = 0; k < list.size() + 1; ++k) {
                const float numbers[] = {0.02f, 0.025f, 0.03f, 0.0201f};
                changes.push_back({mixed ? int(random() % 6) : mainKind, numbers[random() % 4], int(random() % 4),
                                   random() % 10 == 0});
            }
            const bool openGroup = random() % 4 == 0;

            const SceneState before = stateOf(s);
            const Transcript former = runGesture(s, &former::applySettingToColumns, list, changes, openGroup);
            // Back to the state before: the former gesture's own undo, then the flags.
            if (!former.records.empty()) {
                s.undo.undo();
                ASSERT_TRUE(stateOf(s).texts == before.texts);
            }
            restoreFlags(s, before);
            ASSERT_EQ(stateOf(s), before);

            const Transcript batched = runGesture(s, &applySettingToColumnsWithUndo, list, changes, openGroup);
            EXPECT_EQ(batched.refused, former.refused);
            EXPECT_EQ(batched.handed, former.handed);
            ASSERT_EQ(batched.records.size(), former.records.size());
            EXPECT_TRUE(batched.records == former.records);
            EXPECT_TRUE(batched.after == former.after);
            groups += former.records.size() > 1 ? 1 : 0;
            runsBroken += former.records.size() > 64 ? 1 : 0;
            // The batched gesture's undo and redo give the states before and after.
            if (!batched.records.empty()) {
                s.undo.undo();
                EXPECT_TRUE(stateOf(s).texts == before.texts);
                s.undo.redo();
                EXPECT_TRUE(stateOf(s).texts == former.after.texts);
            }
        }
    }
    // The rounds made real groups, some longer than one run.
    EXPECT_GT(groups, 50);
    EXPECT_GT(runsBroken, 3);
}
