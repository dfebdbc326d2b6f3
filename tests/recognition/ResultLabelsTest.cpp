// Labels of recognised beams and columns in the scene: texts, colours, visibility by notation
// direction, the batches of a floor's search object and picking another setting on a label.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactories.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "render/TextElement.h"
#include "render/overlay/DropList.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

using VORN::Vector3;

// The corners run round the rectangle in the plane y = 0, so neighbouring points form its edges.
VORN::FastArray<Vector3> labelRect(float x0, float z0, float x1, float z1)
{
    return {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)};
}

// A floor whose search object holds the results, with the hooks a program installs.
struct LabelledFloor {
    // The floor comes first because both search objects are built on its raw pointer. The hooks
    // are static, so two of these floors alive at once would share them, and the first one
    // destroyed would clear them for the other.
    LabelledFloor()
    {
        floor = makeObject<FloorLayer>();
        floor->search = std::make_shared<BPCSearch>(floor.get());
        floor->beamNotation = std::make_shared<BeamNotationSearch>(floor.get());
        SearchResult::notationOfFloor = [](const FloorLayer* f) -> const BeamNotationSearch* {
            return f ? f->beamNotation.get() : nullptr;
        };
        BeamNotationSearch::resultsOfFloor = [](FloorLayer* f) -> BPCSearch* { return f ? f->search.get() : nullptr; };
    }
    // The hooks are cleared in the destructor body, which runs before the floor member is
    // released, so they are already null while the floor goes away.
    ~LabelledFloor()
    {
        SearchResult::notationOfFloor = nullptr;
        BeamNotationSearch::resultsOfFloor = nullptr;
    }
    // A beam of width 0.3 along x (or z) from the origin, length 6.
    std::shared_ptr<SearchResult> beam(bool alongX = true, float width = 0.3f)
    {
        auto r = floor->search->createResult(kResultBeam);
        r->recognisedOutline = alongX ? labelRect(0, 0, 6, width) : labelRect(0, 0, width, 6);
        return r;
    }
    std::shared_ptr<SearchResult> column(float x)
    {
        auto r = floor->search->createResult(kResultColumn);
        r->recognisedOutline = labelRect(x, 0, x + 0.5f, 0.5f);
        return r;
    }
    BPCSearch& search() { return *floor->search; }
    std::shared_ptr<FloorLayer> floor;
};

// Callers may drop the returned pointer, since the setting is found again by name through
// getBeam2DData. Calling this for an existing name overwrites its width, so the tests use name
// prefixes of their own.
std::shared_ptr<Beam2D_Data> beamSetting(const std::string& name, float width)
{
    auto s = getOrCreateBeam2DData(name);
    s->width = width;
    return s;
}

std::string labelTextOf(const std::shared_ptr<TextElement>& e) { return e ? e->text.asUTF8() : std::string("<none>"); }

TEST(ResultLabels, BeamLabelsShowTheSettingAndHowItFits)
{
    beamSetting("RL-W30", 0.3f);
    beamSetting("RL-W40", 0.4f);
    beamSetting("RL-W0", 0.0f);
    beamSetting("UNDefindKL_7", 0.3f);
    struct Case {
        const char* setting;
        bool consistent;
        const char* name;
        int nameBackground, textBackground;
    };
    // The beam is 0.3 wide. The name background is 0 for a usable setting and 2 otherwise. The
    // text background is 1 for a match, 2 for another width (0.4 against 0.3), 3 for inconsistent
    // notation and 4 for width 0, which wins over the plain mismatch. UNDefindKL_7 exists with the
    // right width, yet expects the name colour of a missing setting.
    const Case cases[] = {
        {"", true, "无设置", 2, 1},
        {"RL-MISSING", true, "RL-MISSING", 2, 1},
        {"RL-W30", true, "RL-W30", 0, 1},
        {"RL-W30", false, "RL-W30", 0, 3},
        {"RL-W40", true, "RL-W40", 0, 2},
        {"RL-W0", true, "RL-W0", 0, 4},
        {"UNDefindKL_7", true, "UNDefindKL_7", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        LabelledFloor f;
        auto beam = f.beam();
        beam->setBeamSettingName(c.setting);
        beam->notationConsistent = c.consistent;
        f.search().refreshBeamLabels();
        ASSERT_TRUE(beam->beamNameLabel && beam->beamTextLabel);
        // The placeholder shows whether refresh writes the text: it has to vanish when the setting
        // exists and survive when it does not.
        beam->beamTextLabel->setTextUtf8("earlier");
        beam->refresh();
        EXPECT_EQ(labelTextOf(beam->beamNameLabel), c.name);
        EXPECT_TRUE(beam->beamNameLabel->backgroundColour == SearchResult::beamLabelBackground(c.nameBackground));
        EXPECT_TRUE(beam->beamTextLabel->backgroundColour == SearchResult::beamLabelBackground(c.textBackground));
        if (getBeam2DData(c.setting))
            EXPECT_NE(labelTextOf(beam->beamTextLabel), "earlier");
        else
            EXPECT_EQ(labelTextOf(beam->beamTextLabel), "earlier");  // a missing setting keeps the text
    }
}

TEST(ResultLabels, BeamLabelsLieAlongTheBeamAtTheEndOfItsBox)
{
    LabelledFloor f;
    auto alongX = f.beam(true);
    auto alongZ = f.beam(false);
    f.search().refreshBeamLabels();
    // Only the axis matters here, not which way the text reads, hence the absolute values.
    const Vector3 xAxis = alongX->beamNameLabel->orientation * Vector3::UNIT_X;
    EXPECT_NEAR(std::fabs(xAxis.x), 1.0f, 1e-5f);
    // The box spans x 0 to 6 and z 0 to 0.3, so the name sits 0.05 inside the far end (5.95), in
    // the middle of the width (0.15) and 0.001 above the plane. The text label lies 0.024 away
    // from it.
    EXPECT_NEAR(alongX->beamNameLabel->position.x, 5.95f, 1e-4f);
    EXPECT_NEAR(alongX->beamNameLabel->position.z, 0.15f, 1e-4f);
    EXPECT_NEAR(alongX->beamNameLabel->position.y, 0.001f, 1e-5f);
    EXPECT_NEAR(alongX->beamTextLabel->position.distance(alongX->beamNameLabel->position), 0.024f, 1e-4f);
    const Vector3 zAxis = alongZ->beamNameLabel->orientation * Vector3::UNIT_X;
    EXPECT_NEAR(std::fabs(zAxis.z), 1.0f, 1e-5f);
    EXPECT_NEAR(alongZ->beamNameLabel->position.x, 0.15f, 1e-4f);
    // Lying flat: the label's normal points up.
    const Vector3 up = alongX->beamNameLabel->orientation * Vector3::UNIT_Z;
    EXPECT_NEAR(std::fabs(up.y), 1.0f, 1e-5f);
}

TEST(ResultLabels, BeamLabelsFollowTheNotationDisplayOfTheirDirection)
{
    LabelledFloor f;
    auto alongX = f.beam(true);
    auto alongZ = f.beam(false);
    BeamNotationSearch& notation = *f.floor->beamNotation;
    notation.savedDirectionsX = {VORN::Vector2(1, 0)};
    notation.savedDirectionsY = {VORN::Vector2(0.6f, 0.8f)};  // the Z beam matches neither direction
    struct Case {
        uint32_t flags;
        bool xShown, zShown;
    };
    // Bit 0 of flags is the X switch and bit 1 the Y switch. The X beam follows the X switch
    // alone. The Z beam matches no saved direction, so it shows when either switch is on and hides
    // only when both are off.
    for (const Case& c : {Case{1, true, true}, Case{2, false, true}, Case{3, true, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.flags);
        notation.setShowX(c.flags & 1);
        notation.setShowY(c.flags & 2);
        // The switches have to raise this flag, because refreshBeamLabels does nothing while it is
        // clear.
        EXPECT_TRUE(f.search().beamLabelsDirty);
        f.search().refreshBeamLabels();
        alongX->refresh();
        alongZ->refresh();
        EXPECT_EQ(alongX->beamNameLabel->visible, c.xShown);
        EXPECT_EQ(alongX->beamTextLabel->visible, c.xShown);
        EXPECT_EQ(alongZ->beamNameLabel->visible, c.zShown);
    }
    // A beam along a saved Y direction follows the Y switch only.
    notation.savedDirectionsY = {VORN::Vector2(0, 1)};
    // Now the Z beam's direction (0, 1) is a saved Y direction. With X off and Y on it stays
    // visible, while the X beam disappears.
    notation.setShowX(false);
    notation.setShowY(true);
    f.search().refreshBeamLabels();
    alongX->refresh();
    alongZ->refresh();
    EXPECT_FALSE(alongX->beamNameLabel->visible);
    EXPECT_TRUE(alongZ->beamNameLabel->visible);
}

TEST(ResultLabels, BeamBatchHoldsTwoElementsPerBeamAndRefreshesOncePerFlag)
{
    LabelledFloor f;
    // No beams: every element of the batch ends hidden.
    f.search().refreshBeamLabels();
    // A new search object starts with the flag raised, so the first refresh makes the batch even
    // without beams and then clears the flag.
    ASSERT_TRUE(f.search().beamLabels);
    EXPECT_EQ(f.search().beamLabels->elementCount(), 0u);
    EXPECT_FALSE(f.search().beamLabelsDirty);

    auto first = f.beam();
    auto hidden = f.beam();
    auto third = f.beam(false);
    hidden->hidden = true;
    // Creating results does not raise the flag, so code that adds beams has to set it before their
    // labels can appear.
    f.search().refreshBeamLabels();  // flag clear: nothing happens
    EXPECT_FALSE(first->beamNameLabel);
    f.search().beamLabelsDirty = true;
    f.search().refreshBeamLabels();
    const auto elements = f.search().beamLabels->snapshot();
    // Beam i owns elements 2i and 2i + 1, the name first and the text second. The hidden beam
    // still takes 2 and 3, which is why the third beam starts at 4.
    ASSERT_EQ(elements.size(), 6u);
    EXPECT_EQ(first->beamNameLabel, elements[0]);
    EXPECT_EQ(first->beamTextLabel, elements[1]);
    EXPECT_EQ(hidden->beamNameLabel, elements[2]);
    EXPECT_FALSE(elements[2]->visible || elements[3]->visible);
    EXPECT_EQ(third->beamNameLabel, elements[4]);  // not shifted by the hidden beam
    EXPECT_TRUE(elements[4]->visible);

    // Fewer beams later: the elements beyond are hidden, the batch is kept.
    const auto batch = f.search().beamLabels;
    // One beam needs elements 0 and 1 only. The other four stay in the batch and must be hidden,
    // or they would go on showing labels of beams that are gone.
    f.search().list(4).resize(1);
    f.search().beamLabelsDirty = true;
    f.search().refreshBeamLabels();
    EXPECT_EQ(f.search().beamLabels, batch);
    const auto again = batch->snapshot();
    EXPECT_TRUE(again[0]->visible && again[1]->visible);
    for (size_t i = 2; i < again.size(); ++i)
        EXPECT_FALSE(again[i]->visible) << i;

    // This drops the beam batch and raises both flags, so the next refresh has to build the labels
    // anew.
    f.search().keepLockedResults();
    EXPECT_FALSE(f.search().beamLabels);
    EXPECT_TRUE(f.search().beamLabelsDirty && f.search().columnLabelsDirty);
}

TEST(ResultLabels, ColumnLabelsNameThePrefabricatedColumns)
{
    // Only RL-KZ2 is put into the library. RL-KZ1 is used below as a name without an entry, which
    // gives the extra line (无详图) and background 2.
    auto& columns = getPropertyLibrary(kPropertyColumnSection);
    columns.getOrCreate("RL-KZ2");
    LabelledFloor f;
    auto unnamed = f.column(0);
    auto cast = f.column(1);
    auto noDetail = f.column(2);
    auto named = f.column(3);
    cast->setPrefab(false);
    cast->setColumnSettingName("RL-KZ2");
    noDetail->setColumnSettingName("RL-KZ1");
    named->setColumnSettingName("RL-KZ2");
    f.search().refreshColumnLabels();
    const auto elements = f.search().columnLabels->snapshot();
    // A column counts as prefabricated unless setPrefab(false) was called. Unlike a hidden beam,
    // the skipped column leaves no gap: the others take elements 0, 1 and 2 in order.
    ASSERT_EQ(elements.size(), 3u);  // the cast-in-place column gets none
    EXPECT_EQ(unnamed->columnLabel, elements[0]);
    EXPECT_EQ(noDetail->columnLabel, elements[1]);
    EXPECT_EQ(named->columnLabel, elements[2]);
    EXPECT_FALSE(cast->columnLabel);
    // The box is x 0 to 0.5 and z 0 to 0.5, so the label sits 0.05 inside the corner of largest x
    // and smallest z.
    EXPECT_NEAR(unnamed->columnLabel->position.x, 0.45f, 1e-5f);
    EXPECT_NEAR(unnamed->columnLabel->position.z, 0.05f, 1e-5f);
    for (const auto& c : {unnamed, noDetail, named})
        c->refresh();
    EXPECT_EQ(labelTextOf(unnamed->columnLabel), "未命名");
    EXPECT_TRUE(unnamed->columnLabel->backgroundColour == SearchResult::columnLabelBackground(0));
    EXPECT_EQ(labelTextOf(noDetail->columnLabel), "RL-KZ1\n(无详图)");
    EXPECT_TRUE(noDetail->columnLabel->backgroundColour == SearchResult::columnLabelBackground(2));
    EXPECT_EQ(labelTextOf(named->columnLabel), "RL-KZ2");
    EXPECT_TRUE(named->columnLabel->backgroundColour == SearchResult::columnLabelBackground(0));

    // A column that was labelled and is no longer prefabricated says so on its old element.
    named->setPrefab(false);
    named->labelsDirty = true;
    named->refresh();
    EXPECT_EQ(labelTextOf(named->columnLabel), "非预制");
    EXPECT_TRUE(named->columnLabel->backgroundColour == SearchResult::columnLabelBackground(1));

    // After a rebuild its element belongs to the next labelled column, which it leaves alone.
    noDetail->setPrefab(false);
    named->setPrefab(true);
    f.search().columnLabelsDirty = true;
    f.search().refreshColumnLabels();
    f.search().refreshDirtyResults();
    // The rebuild gives element 0 to unnamed and element 1, formerly noDetail's, to named. If
    // noDetail kept its old pointer, the refresh below would write 非预制 over the name of another
    // column.
    EXPECT_FALSE(noDetail->columnLabel);
    EXPECT_EQ(named->columnLabel, elements[1]);
    noDetail->labelsDirty = true;
    noDetail->refresh();
    EXPECT_EQ(labelTextOf(named->columnLabel), "RL-KZ2");
}

// Sets up the drop list and an undo stack for the editing tests. The stack is never handed to the
// beams or columns, yet their picks are recorded on it, so it has to exist while a name is picked.
class ResultLabelEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui = std::make_unique<GUIManager>();
        gui->init(nullptr);
        ASSERT_NE(gui->dropList, nullptr);
        // The names are created out of order, so the sorted list expected later cannot come from
        // the order of insertion.
        for (const char* name : {"RLE-KL10", "RLE-KL2", "RLE-KL1", "RLE-L3"})
            beamSetting(name, 0.3f);
    }
    // By now the floors, which are locals of the test body, are gone, so the GUI outlives their
    // labels.
    void TearDown() override { gui.reset(); }

    // Options left in a hidden list do not count as offered, so the result is empty unless the
    // list is visible.
    std::vector<std::string> offered() const
    {
        std::vector<std::string> out;
        if (gui->dropList->visible)
            for (const auto& o : gui->dropList->options)
                out.push_back(o.asUTF8());
        return out;
    }
    // The caret goes to the end because the filter reads only the text before it. The event is
    // fired by hand, as a keystroke would do.
    void type(TextElement& label, const char* text)
    {
        label.setTextUtf8(text);
        label.setSelection(int32_t(label.text.size()), int32_t(label.text.size()));
        label.fireEvent(kEventTextChanged);
    }

    // Typed in one go and committed, as Return ends the editing.
    void commit(TextElement& label, const char* text)
    {
        label.setEditing(true, false);
        label.setTextUtf8(text);
        // The label is marked as changed before editing ends, so that ending it counts as a commit
        // of the new text.
        label.textChanged = true;
        label.setEditing(false, false);
    }

    std::unique_ptr<GUIManager> gui;
    UndoStack stack;
};

TEST_F(ResultLabelEditing, TypingOffersBeamSettingsInNaturalOrder)
{
    LabelledFloor f;
    auto beam = f.beam();
    f.search().refreshBeamLabels();
    TextElement& label = *beam->beamNameLabel;
    label.setEditing(true, false);
    // The settings are shared with other tests, so only a lower bound holds: at least the four
    // names from SetUp.
    EXPECT_GE(offered().size(), 4u);  // every name when editing starts
    // Matching ignores case. Numbers compare by value, so KL2 comes before KL10, and RLE-L3 is
    // filtered out.
    type(label, "rle-kl");
    EXPECT_EQ(offered(), (std::vector<std::string>{"RLE-KL1", "RLE-KL2", "RLE-KL10"}));
    type(label, "RLE-KL10");
    EXPECT_FALSE(label.optionList);  // the only match, typed in full
    // Only the text before the caret filters.
    label.setTextUtf8("RLE-Lxx");
    // A caret at 5 leaves "RLE-L" as the filter; the whole text, "RLE-Lxx", would match nothing.
    label.setSelection(5, 5);
    label.fireEvent(kEventTextChanged);
    EXPECT_EQ(offered(), (std::vector<std::string>{"RLE-L3"}));
    // A label not being edited offers nothing.
    label.setEditing(false, true);
    gui->dropList->options.clear();
    label.fireEvent(kEventTextChanged);
    EXPECT_FALSE(label.optionList);
}

TEST_F(ResultLabelEditing, PickingASettingIsOneUndoStep)
{
    LabelledFloor f;
    auto beam = f.beam();
    beam->setBeamSettingName("RLE-KL1");
    f.search().refreshBeamLabels();
    beam->refresh();
    TextElement& label = *beam->beamNameLabel;
    // Later counts are compared with this one, so records made during the setup do not matter.
    const size_t before = stack.activeRecords().size();

    beam->onBeamSettingPicked("RLE-KL1");  // the current name: nothing recorded
    EXPECT_EQ(stack.activeRecords().size(), before);
    // An unknown name is refused without a record, so the beam never refers to a setting picked
    // from nowhere.
    beam->onBeamSettingPicked("NO-SUCH-SETTING");
    EXPECT_EQ(stack.activeRecords().size(), before);
    EXPECT_EQ(beam->getBeamSettingName(), "RLE-KL1");

    // Typed, then committed on the label.
    commit(label, "RLE-KL2");
    EXPECT_EQ(beam->getBeamSettingName(), "RLE-KL2");
    EXPECT_EQ(stack.activeRecords().size(), before + 1);
    beam->refresh();
    EXPECT_EQ(labelTextOf(beam->beamNameLabel), "RLE-KL2");
    // Undo restores the name in the beam; the label is checked after the refresh that follows.
    stack.undo();
    EXPECT_EQ(beam->getBeamSettingName(), "RLE-KL1");
    beam->refresh();
    EXPECT_EQ(labelTextOf(beam->beamNameLabel), "RLE-KL1");

    // A committed name without a setting goes back to the beam's setting.
    commit(label, "RLE-NONE");
    beam->refresh();
    EXPECT_EQ(labelTextOf(beam->beamNameLabel), "RLE-KL1");
}

// Names with markup characters show as they are, filter by what was typed before the caret and
// are picked by what the label shows.
TEST_F(ResultLabelEditing, NamesWithBracketsAndBackslashesShowAndPickAsTheyAre)
{
    beamSetting("RLB-KL[2]", 0.3f);
    beamSetting("RLB-KL\\3", 0.3f);
    LabelledFloor f;
    auto beam = f.beam();
    beam->setBeamSettingName("RLB-KL[2]");
    f.search().refreshBeamLabels();
    beam->refresh();
    TextElement& label = *beam->beamNameLabel;
    EXPECT_EQ(labelTextOf(beam->beamNameLabel), "RLB-KL\\[2]");  // the bracket opens no tag

    label.setEditing(true, false);
    label.setTextUtf8("rlb-kl\\[");  // "rlb-kl[" as typed
    // The caret counts shown characters: "rlb-kl[" has 7, although the stored text has 8 with its
    // backslash.
    label.setSelection(7, 7);
    label.fireEvent(kEventTextChanged);
    EXPECT_EQ(offered(), (std::vector<std::string>{"RLB-KL[2]"}));

    // The label text holds two backslashes, which show as one, so the setting picked is the one
    // named with a single backslash.
    commit(label, "RLB-KL\\\\3");
    EXPECT_EQ(beam->getBeamSettingName(), "RLB-KL\\3");
    stack.undo();
    EXPECT_EQ(beam->getBeamSettingName(), "RLB-KL[2]");
}

TEST_F(ResultLabelEditing, ColumnNamesArePickedFromTheColumnSettings)
{
    getPropertyLibrary(kPropertyColumnSection).getOrCreate("RLE-KZ1");
    LabelledFloor f;
    auto column = f.column(0);
    f.search().refreshColumnLabels();
    column->refresh();
    TextElement& label = *column->columnLabel;
    label.setEditing(true, false);
    type(label, "rle-kz");
    // A single match is still offered while the typed text is shorter than the name, unlike the
    // fully typed RLE-KL10 above.
    EXPECT_EQ(offered(), (std::vector<std::string>{"RLE-KZ1"}));  // one match, not yet typed in full
    commit(label, "RLE-KZ1");
    EXPECT_EQ(column->getColumnSettingName(), "RLE-KZ1");
    stack.undo();
    // The column had no setting before the pick, so undo has to bring back the empty name.
    EXPECT_EQ(column->getColumnSettingName(), "");
}

}  // namespace
}  // namespace zel
