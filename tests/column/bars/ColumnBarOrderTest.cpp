// A stack of columns has the bars a new stack of its final settings lays, byte for byte, after any
// order of settings and detail edits with undo and redo between them, the columns rebuilt in a
// random order between the steps; so does each column after a save and a reopen.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ColumnStackFixture.h"
#include "building/ColumnLinkPass.h"
#include "foundation/ArchiveWriter.h"
#include "model/ObjectRecordText.h"
#include "rebar/AnchorPlate.h"

namespace zel {
namespace {

using testing::ColumnStack;

// The record the project file keeps of one bar. The identity numbers of the bar-end devices name
// objects, not bars, and are left out.
std::string barBytes(const RebarData& bar)
{
    std::vector<std::pair<AnchorPlate*, std::pair<uint32_t, int64_t>>> ids;
    for (const auto* plate : {&bar.startPlate, &bar.endPlate})
        if (*plate) {
            ids.push_back({plate->get(), {(*plate)->runtimeId, (*plate)->uniqueId}});
            (*plate)->runtimeId = 0;
            (*plate)->uniqueId = 0;
        }
    ArchiveWriter w;
    bar.save(w);
    for (auto& [plate, id] : ids) {
        plate->runtimeId = id.first;
        plate->uniqueId = id.second;
    }
    return std::string(w.bytes());
}

// Every bar group of the column in slot order, each group's saved bars in list order.
std::vector<std::string> columnBars(const Column2& column)
{
    std::vector<std::string> out;
    for (RebarBatch* group : column.barSlots) {
        std::string bytes;
        if (group)
            for (const auto& bar : group->copyRebarList(false))
                bytes += barBytes(*bar);
        out.push_back(bytes);
    }
    return out;
}

void expectSameBars(const std::vector<std::string>& want, const std::vector<std::string>& got, const std::string& what)
{
    ASSERT_EQ(want.size(), got.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(want[i] == got[i]) << what << ": bar group " << i << " differs (" << want[i].size()
                                       << " bytes new, " << got[i].size() << " bytes edited)";
}

struct Stack : ColumnStack {
    std::vector<std::shared_ptr<Column2>> columns;
    Stack()
    {
        detail("Z400", 0.4f, 0.4f, 0.009f, 0.008f);
        for (int i = 0; i < 3; ++i) {
            columns.push_back(column(i, 0, 0));
            columns.back()->setDetailFlag(1);
            columns.back()->setSixFlags(1);
        }
    }
    // The columns rebuilt one by one in a random order, then the link pass, as the frame update
    // may meet them.
    void rebuild(std::mt19937& random)
    {
        std::vector<Column2*> order;
        for (const auto& c : columns) order.push_back(c.get());
        std::shuffle(order.begin(), order.end(), random);
        for (Column2* c : order) c->regenerate();
        runColumnLinkPass(manager.currentBuilding().floors, nullptr);
    }
};

}  // namespace

TEST(ColumnBarOrder, AnyOrderOfEditsUndoAndRedoGivesTheBarsOfANewStack)
{
    struct Field {
        float ColumnSetting2::*member;
        std::vector<float> values;
    };
    const std::vector<Field> fields{{&ColumnSetting2::mProtection_layer_thickness, {0.02f, 0.025f, 0.03f}},
                                    {&ColumnSetting2::mHoopMargn_Bottom, {0.05f, 0.08f}},
                                    {&ColumnSetting2::mVerticalRbExtendLen, {0.25f, 0.295f}},
                                    {&ColumnSetting2::mOnsiteHeight_Bottom, {0.02f, 0.03f}}};
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto pick = [&random](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
        std::vector<ColumnSetting2> settings;
        std::vector<std::string> details, saved;
        std::vector<std::vector<std::string>> edited;
        {
            Stack s;
            s.rebuild(random);
            for (int step = 0; step < 30; ++step) {
                Column2& c = *s.columns[pick(s.columns.size())];
                switch (pick(6)) {
                case 0:
                case 1: {
                    const Field& f = fields[pick(fields.size())];
                    ColumnSetting2 value = *c.setting;
                    value.*f.member = f.values[pick(f.values.size())];
                    UndoBase* group = nullptr;
                    c.applySettingWithUndo(value, group);
                    break;
                }
                case 2: {
                    // The bar-end devices size the grid the column above shares.
                    ColumnSetting2 value = *c.setting;
                    value.bottomAnchorageType = pick(2) ? 1 : 2;
                    UndoBase* group = nullptr;
                    c.applySettingWithUndo(value, group);
                    break;
                }
                case 3: {
                    UndoBase* group = nullptr;
                    c.assignDetailWithUndo(pick(2) ? "Z400" : "Z600", group);
                    break;
                }
                case 4: s.undo.undo(); break;
                default: s.undo.redo(); break;
                }
                // Edits often follow each other before the frame update rebuilds anything.
                if (pick(3) == 0) s.rebuild(random);
            }
            s.rebuild(random);
            for (const auto& c : s.columns) {
                settings.push_back(*c->setting);
                details.push_back(c->getSearchResult()->columnSettingName);
                edited.push_back(columnBars(*c));
                saved.push_back(saveObjectToString(*c));
            }
        }

        // A new stack of the final settings and details, built once.
        Stack fresh;
        for (size_t i = 0; i < fresh.columns.size(); ++i) {
            *fresh.columns[i]->setting = settings[i];
            fresh.columns[i]->getSearchResult()->columnSettingName = details[i];
        }
        fresh.rebuild(random);
        for (size_t i = 0; i < fresh.columns.size(); ++i) {
            const std::string name = "column " + std::to_string(i);
            expectSameBars(columnBars(*fresh.columns[i]), edited[i], name);

            // Saved and opened again, the edited column has the bars of the new one saved and
            // opened again.
            auto reopened = makeObject<Column2>();
            loadObjectFromString(*reopened, saved[i]);
            auto again = makeObject<Column2>();
            loadObjectFromString(*again, saveObjectToString(*fresh.columns[i]));
            expectSameBars(columnBars(*again), columnBars(*reopened), name + " reopened");
        }
        if (HasFailure()) return;
    }
}

}  // namespace zel
