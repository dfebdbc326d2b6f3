// The bar attribute manager inside the main window on the null renderer: the end kinds and the
// diameter shown for selected bar groups and picked bar lines (common or mixed), the totals, and
// the apply with its diameter rules, kept high bits of the end types and one undo step.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../ui/MainWindowFixture.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_RebarAttributeInfo.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

class RebarAttributeInfo : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        dialog = main->rebarAttributeInfo.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->rootWindow(), nullptr);
        dialog->attach(root, nullptr);
        group = makeObject<RebarBatch>();
        floor->addChild(group);
    }
    // A bar of straight lines along x, each 1 m long, with the start and end types.
    std::shared_ptr<RebarData> bar(int lines, int32_t start = 1, int32_t end = 1)
    {
        auto b = group->addRebar(1);
        for (int i = 0; i < lines; ++i) {
            SingleLine line;
            line.vertices.push_back(SingleLine::Vertex({float(i), 0, 0}));
            line.vertices.push_back(SingleLine::Vertex({float(i + 1), 0, 0}));
            b->editShape().addLine(line);
        }
        b->endPoints[0].type = start;
        b->endPoints[1].type = end;
        b->rebuildPending = false;
        return b;
    }
    void selectGroup()
    {
        SelectionSet s;
        s.objects.push_back(group);
        main->setSelection(s, nullptr, false, false);
        dialog->setVisible(true);
    }
    int selectedRow(const std::vector<CEGUI::Window*>& radios)
    {
        for (size_t i = 0; i < radios.size(); ++i)
            if (isToggleSelected(radios[i]))
                return int(i);
        return -1;
    }
    std::string text(CEGUI::Window* w) { return w->getText().c_str(); }
    void choose(std::vector<CEGUI::Window*>& radios, int row)
    {
        for (CEGUI::Window* r : radios)
            setToggleSelected(r, false);
        if (row >= 0)
            setToggleSelected(radios[size_t(row)], true);
    }
    GUI_RebarAttributeInfo* dialog = nullptr;
    std::shared_ptr<RebarBatch> group;
};

TEST_F(RebarAttributeInfo, RowsAndTheirNames)
{
    ASSERT_EQ(dialog->startRadios.size(), 5u);
    ASSERT_EQ(dialog->endRadios.size(), 5u);
    EXPECT_EQ(std::string(dialog->startRadios[3]->getName().c_str()), "3ExtendType");
    EXPECT_EQ(text(dialog->endRadios[2]), "135度钩");
    EXPECT_EQ(dialog->rootWindow()->getPixelSize().d_width, 245.0f);
}

TEST_F(RebarAttributeInfo, CommonEndKindsDiameterAndTotals)
{
    for (int i = 0; i < 3; ++i)
        bar(1, 3, 1);
    selectGroup();
    EXPECT_EQ(selectedRow(dialog->startRadios), 3);
    EXPECT_EQ(text(dialog->startRadios[3]), "90度钩（向上）");
    EXPECT_EQ(selectedRow(dialog->endRadios), 1);
    EXPECT_EQ(text(dialog->radiusBox), "8");
    EXPECT_EQ(text(dialog->sumLengthBox), "3000");
    // 3 m of 8 mm bar: 3 x 0.3946 kg.
    const float weight = 3 * RebarData::computeSteelWeight(0.004f, 1.0f);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.3f", weight);
    EXPECT_EQ(text(dialog->sumWeightBox), expected);
}

TEST_F(RebarAttributeInfo, EndTypesByTheirLowByteAndCutModes)
{
    struct Case {
        int32_t type;
        int row;
    };
    for (const Case& c : {Case{0x101, 1}, Case{0x200, 1}, Case{4, 2}, Case{6, 4}, Case{0, 0}, Case{9, 0}})
        EXPECT_EQ(dialog->rowOfEndType(c.type), c.row) << c.type;
}

TEST_F(RebarAttributeInfo, MixedKindsShowNoChoiceAndApplyLeavesThem)
{
    auto a = bar(1, 3, 1), b = bar(1, 4, 1);
    selectGroup();
    EXPECT_EQ(selectedRow(dialog->startRadios), -1);
    EXPECT_EQ(selectedRow(dialog->endRadios), 1);
    choose(dialog->endRadios, 2);
    dialog->applyChanges();
    EXPECT_EQ(a->endPoints[0].type, 3);
    EXPECT_EQ(b->endPoints[0].type, 4);
    EXPECT_EQ(a->endPoints[1].type, 4);
}

TEST_F(RebarAttributeInfo, ApplyKeepsTheHighBitsAndIsOneUndoStep)
{
    auto a = bar(1, 0x101, 0x200);
    selectGroup();
    const size_t before = UndoStack::getSingleton().cursorIndex();
    const bool unsavedBefore = UndoStack::getSingleton().hasUnsavedChanges();
    choose(dialog->startRadios, 2);
    choose(dialog->endRadios, 2);
    dialog->radiusBox->setText("12");
    dialog->applyChanges();
    EXPECT_EQ(a->endPoints[0].type, 0x104);
    EXPECT_EQ(a->endPoints[1].type, 0x204);
    EXPECT_FLOAT_EQ(a->radius, 0.006f);
    EXPECT_EQ(UndoStack::getSingleton().cursorIndex(), before + 1);
    EXPECT_TRUE(UndoStack::getSingleton().hasUnsavedChanges() || !unsavedBefore);
    UndoStack::getSingleton().undo();
    EXPECT_EQ(a->endPoints[0].type, 0x101);
    EXPECT_EQ(a->endPoints[1].type, 0x200);
    EXPECT_FLOAT_EQ(a->radius, 0.004f);
}

TEST_F(RebarAttributeInfo, DiameterOfPickedLinesAndTheBarsOwnRadius)
{
    auto a = bar(3);
    // The middle line alone: only its own radius changes.
    SelectionSet s;
    s.rebarParts[a] = {1};
    main->setSelection(s, nullptr, false, false);
    dialog->setVisible(true);
    EXPECT_EQ(text(dialog->sumLengthBox), "1000");
    dialog->radiusBox->setText("12");
    dialog->applyChanges();
    EXPECT_FLOAT_EQ(a->shape.lines[1].sweepRadius, 0.006f);
    EXPECT_FLOAT_EQ(a->shape.lines[0].sweepRadius, 0.0f);
    EXPECT_FLOAT_EQ(a->radius, 0.004f);
    // The other two at 12 as well: the own radii go back to 0 and the bar takes 0.006.
    a->editShape().lines[0].sweepRadius = 0.006f;
    a->editShape().lines[2].sweepRadius = 0.006f;
    a->editShape().lines[1].sweepRadius = 0;
    dialog->showBars({{a, {1}}});
    dialog->radiusBox->setText("12");
    dialog->applyChanges();
    for (const SingleLine& line : a->shape.lines)
        EXPECT_FLOAT_EQ(line.sweepRadius, 0.0f);
    EXPECT_FLOAT_EQ(a->radius, 0.006f);
}

TEST_F(RebarAttributeInfo, DiametersOutsideOneToThirtyTwoChangeNothing)
{
    auto a = bar(1);
    selectGroup();
    for (const char* t : {"0", "33", ""}) {
        choose(dialog->startRadios, -1);
        choose(dialog->endRadios, -1);
        dialog->radiusBox->setText(t);
        const size_t before = UndoStack::getSingleton().cursorIndex();
        dialog->applyChanges();
        EXPECT_FLOAT_EQ(a->radius, 0.004f) << t;
        EXPECT_EQ(UndoStack::getSingleton().cursorIndex(), before) << "nothing to record for " << t;
    }
}

TEST_F(RebarAttributeInfo, EmptySelectionShowsTheEmptyState)
{
    main->clearSelection(nullptr, false, false);
    dialog->setVisible(true);
    EXPECT_EQ(selectedRow(dialog->startRadios), -1);
    EXPECT_EQ(text(dialog->radiusBox), "\xE2\x80\x94");
    EXPECT_EQ(text(dialog->sumLengthBox), "0");
    dialog->applyChanges();
}

// Showing a map the caller keeps (the dialog compares it with the one shown and copies it only
// when it differs) fills the dialog exactly as showing a fresh copy of it does: over a random run
// of maps that stay, change an entry's lines, gain or lose bars, and bars whose data change under
// an unchanged map.
TEST_F(RebarAttributeInfo, ShowingAKeptMapEqualsShowingACopy)
{
    std::mt19937 random(147);
    std::vector<std::shared_ptr<RebarData>> pool;
    for (int i = 0; i < 12; ++i)
        pool.push_back(bar(1 + int(random() % 4), 1 + int(random() % 5), 1 + int(random() % 5)));
    auto shown = [&] {
        std::vector<std::string> out;
        for (CEGUI::Window* w : {dialog->radiusBox, dialog->sumLengthBox, dialog->sumWeightBox})
            out.push_back(text(w) + "|" + w->getProperty("NormalTextColour").c_str());
        out.push_back(std::to_string(selectedRow(dialog->startRadios)));
        out.push_back(std::to_string(selectedRow(dialog->endRadios)));
        return out;
    };
    GUI_RebarAttributeInfo::BarMap kept;
    for (int step = 0; step < 300; ++step) {
        switch (random() % 5) {
        case 0: break;  // the same map again
        case 1: kept[pool[random() % pool.size()]] = {int(random() % 4)}; break;
        case 2:
            if (!kept.empty())
                kept.erase(std::next(kept.begin(), long(random() % kept.size())));
            break;
        case 3:
            if (!kept.empty())
                std::next(kept.begin(), long(random() % kept.size()))->second.push_back(int(random() % 4));
            break;
        case 4: {
            // The bar changes, the map does not.
            RebarData& b = *pool[random() % pool.size()];
            b.assignRadius(0.001f * float(3 + random() % 10));
            b.endPoints[random() % 2].type = 1 + int(random() % 5);
            break;
        }
        }
        dialog->showBars(kept);
        const auto byReference = shown();
        EXPECT_EQ(dialog->shownBars, kept) << "step " << step;
        dialog->showBars(GUI_RebarAttributeInfo::BarMap(kept));
        EXPECT_EQ(shown(), byReference) << "step " << step;
        EXPECT_EQ(dialog->shownBars, kept) << "step " << step;
    }
}

}  // namespace
}  // namespace zel
