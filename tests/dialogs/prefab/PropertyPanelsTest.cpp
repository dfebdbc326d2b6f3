// The three property panels of the floors phase without a display: what a selection shows,
// what a click or a typed thickness changes, and the inputs that change nothing.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "../rates/RateFixture.h"
#include "dialogs/GUI_PrefebProperty.h"
#include "dialogs/GUI_Retaining_OrnamentType.h"
#include "dialogs/GUI_RoomType.h"
#include "recognition/RecognitionNameLists.h"
#include "ui/DialogScopes.h"

namespace zel {
namespace {

using ratetest::selection;

// Drives the panels without real input: a test assigns selection(), calls a panel's
// onSelectionChanged, then sets toggles or fires the box's events by hand and checks both the
// windows and the model objects.
class PropertyPanels : public ratetest::RateFixture {
protected:
    void SetUp() override
    {
        RateFixture::SetUp();
        prefeb = std::make_unique<GUI_PrefebProperty>();
        finish = std::make_unique<GUI_Retaining_OrnamentType>();
        room = std::make_unique<GUI_RoomType>();
        for (GUI_Base* p : {static_cast<GUI_Base*>(prefeb.get()), static_cast<GUI_Base*>(finish.get()),
                            static_cast<GUI_Base*>(room.get())}) {
            // The assertion leaves SetUp before a null root could be attached to mRoot.
            ASSERT_NE(p->rootWindow(), nullptr);
            mRoot->addChild(p->rootWindow());
            p->setVisible(true);
        }
        floor = &addFloor(3.0f);
    }
    // The panels are destroyed while the base fixture is still up, because their root windows hang
    // under its mRoot. floor is a plain pointer that owns nothing.
    void TearDown() override
    {
        prefeb.reset();
        finish.reset();
        room.reset();
        RateFixture::TearDown();
    }
    std::shared_ptr<Wall2D> addWall2D(int kind, float thickness, bool prefab = true)
    {
        // The fourth argument is the current selection size, so walls made before selection() is
        // assigned share the same value.
        auto w = wall(*floor, kind, 1, float(selection().size()), prefab);
        w->thickness = thickness;
        return w;
    }
    // Assigning selection() is followed by this call, which makes the panel read the new
    // selection; until then it shows the previous one.
    void select() { prefeb->onSelectionChanged(nullptr); }
    std::string thicknessShown() const { return prefeb->thicknessBox()->getText().c_str(); }
    // Replaces the whole text and fires the event an Editbox raises on Return. Since setText
    // stands in for keystrokes, this also works while the mixed text is shown.
    void type(const std::string& text)
    {
        prefeb->thicknessBox()->setText(text);
        CEGUI::WindowEventArgs args(prefeb->thicknessBox());
        prefeb->thicknessBox()->fireEvent(CEGUI::Editbox::EventTextAccepted, args);
    }
    // Fires only the deactivation event; no focus moves, so the box need not be active first.
    void leaveBox()
    {
        CEGUI::ActivationEventArgs args(prefeb->thicknessBox());
        prefeb->thicknessBox()->fireEvent(CEGUI::Window::EventDeactivated, args);
    }

    std::unique_ptr<GUI_PrefebProperty> prefeb;
    std::unique_ptr<GUI_Retaining_OrnamentType> finish;
    std::unique_ptr<GUI_RoomType> room;
    FloorLayer* floor = nullptr;
};

TEST_F(PropertyPanels, WindowsOfTheLayout)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(prefeb->wallTypeButton(i), nullptr) << i;
        EXPECT_NE(finish->typeButton(i), nullptr) << i;
    }
    // The room buttons say what the room labels say.
    for (int i = 0; i < GUI_RoomType::kTypeCount; ++i) {
        ASSERT_NE(room->typeButton(i), nullptr) << i;
        EXPECT_EQ(std::string(room->typeButton(i)->getText().c_str()), slabRoomKindNames[size_t(i)].asUTF8()) << i;
    }
    for (CEGUI::Window* w : {prefeb->prefabBox(), prefeb->prefabMultiple(), prefeb->wallTypeMultiple(),
                             prefeb->thicknessBox(), finish->multipleButton(), room->multipleButton()})
        EXPECT_NE(w, nullptr);
    // The pattern admits digits only, so no sign or decimal point, but it also matches an empty
    // text, which the panel therefore has to handle.
    EXPECT_EQ(std::string(prefeb->thicknessBox()->getProperty("ValidationString").c_str()), "[0-9]*");
    EXPECT_FALSE(prefeb->prefabFrame()->isVisible());
    EXPECT_FALSE(prefeb->wallFrame()->isVisible());
}

TEST_F(PropertyPanels, ThicknessTextRoundsToTheMillimetre)
{
    struct Case {
        float metres;
        const char* text;
    };
    // 0.0995 m is 99.5 mm and must round up to "100", while 0.24f, slightly below 0.24, must not
    // drop to "239".
    for (const Case& c : {Case{0.24f, "240"}, Case{0.2f, "200"}, Case{0.239f, "239"}, Case{0.0995f, "100"},
                          Case{0.f, "0"}})
        EXPECT_EQ(GUI_PrefebProperty::thicknessText(c.metres), c.text) << c.metres;
    // Starts at a value no case yields, so the accepted "240" has to overwrite it with 0.24.
    float m = 1.0f;
    using In = GUI_PrefebProperty::ThicknessInput;
    EXPECT_EQ(GUI_PrefebProperty::parseThickness("240", m), In::Accepted);
    EXPECT_FLOAT_EQ(m, 0.24f);
    // Empty text has its own result, apart from Refused, because the panel answers them
    // differently: empty stores 200 mm, refused input brings back the old value. Twenty digits are
    // refused as well.
    EXPECT_EQ(GUI_PrefebProperty::parseThickness("", m), In::NotANumber);
    EXPECT_EQ(GUI_PrefebProperty::parseThickness("0", m), In::Refused);
    EXPECT_EQ(GUI_PrefebProperty::parseThickness("000", m), In::Refused);
    EXPECT_EQ(GUI_PrefebProperty::parseThickness("99999999999999999999", m), In::Refused);
}

TEST_F(PropertyPanels, MixedThicknessesThenTypedValueGoesToEveryWall)
{
    auto a = addWall2D(0, 0.2f), b = addWall2D(0, 0.25f);
    selection() = {a, b};
    select();
    EXPECT_TRUE(prefeb->wallFrame()->isVisible());
    // 200 and 250 mm differ, so the box shows the mixed text instead of either number.
    EXPECT_EQ(thicknessShown(), "*多种*");
    type("240");
    EXPECT_FLOAT_EQ(a->thickness, 0.24f);
    EXPECT_FLOAT_EQ(b->thickness, 0.24f);
    EXPECT_EQ(thicknessShown(), "240");
}

// "*多种*" fails the digits-only validation, so keys could not edit it: a click selects it whole,
// and leaving the box then stores nothing. A box showing a number keeps its caret.
TEST_F(PropertyPanels, AClickSelectsTheMixedThicknessWhole)
{
    auto a = addWall2D(0, 0.2f), b = addWall2D(0, 0.25f);
    selection() = {a, b};
    select();
    auto* box = static_cast<CEGUI::Editbox*>(prefeb->thicknessBox());
    CEGUI::MouseEventArgs click(box);
    box->fireEvent(CEGUI::Window::EventMouseClick, click);
    EXPECT_EQ(box->getSelectionStartIndex(), 0u);
    EXPECT_EQ(box->getSelectionLength(), box->getText().length());
    leaveBox();
    EXPECT_FLOAT_EQ(a->thickness, 0.2f);
    EXPECT_FLOAT_EQ(b->thickness, 0.25f);

    selection() = {a};
    select();
    // Drops any selection left from the first click, so a length of 0 afterwards shows that this
    // click selected nothing.
    box->setSelection(0, 0);
    box->fireEvent(CEGUI::Window::EventMouseClick, click);
    EXPECT_EQ(box->getSelectionLength(), 0u);
}

TEST_F(PropertyPanels, FocusInAndOutKeepsTheExactThickness)
{
    auto a = addWall2D(0, 0.24f);
    selection() = {a};
    select();
    EXPECT_EQ(thicknessShown(), "240");  // not 239 from a truncated 239.99998
    leaveBox();
    type("240");
    // Compared exactly, not with a tolerance: 0.24f shown as "240" and parsed again must give the
    // same float, or each visit to the box would shift the thickness.
    EXPECT_EQ(a->thickness, 0.24f);
}

TEST_F(PropertyPanels, ZeroThicknessIsRefusedAndAnEmptyBoxMeansTwoHundred)
{
    auto a = addWall2D(0, 0.3f);
    selection() = {a};
    select();
    type("0");
    EXPECT_FLOAT_EQ(a->thickness, 0.3f);
    EXPECT_EQ(thicknessShown(), "300");
    type("");
    EXPECT_FLOAT_EQ(a->thickness, 0.2f);
    EXPECT_EQ(thicknessShown(), "200");
}

TEST_F(PropertyPanels, WallAndBeamShowThePrefabStateOnly)
{
    auto w = addWall2D(0, 0.2f, true);
    // The group is created prefabricated and its model's layerColours is then cleared, so the wall
    // (1) and the beam (0) disagree and the "multiple" toggle must be on.
    auto beam = rect(*floor, kResultBeam, 0, 0, 1, 1, true)->getModel();
    ASSERT_NE(beam, nullptr);
    beam->layerColours = 0;
    selection() = {w, beam};
    select();
    EXPECT_TRUE(prefeb->prefabFrame()->isVisible());
    // One beam in the selection is enough to hide the wall frame, even though a wall is selected
    // too.
    EXPECT_FALSE(prefeb->wallFrame()->isVisible());
    EXPECT_TRUE(isToggleSelected(prefeb->prefabMultiple()));
    EXPECT_FALSE(isToggleSelected(prefeb->prefabBox()));
    // Ticking "Isprefeb" makes both prefabricated.
    setToggleSelected(prefeb->prefabBox(), true);
    EXPECT_EQ(w->layerColours, 1);
    EXPECT_EQ(beam->layerColours, 1);
    selection().clear();
    select();
    EXPECT_FALSE(prefeb->prefabFrame()->isVisible());
}

TEST_F(PropertyPanels, WallTypeTwoMovesTheWallToColourClassEight)
{
    auto w = addWall2D(0, 0.2f);
    w->setWallKind(0);
    // The low four bits of lineStyle hold the colour class. Kind 0 gives 10, so the 8 expected
    // below can only come from the type change.
    ASSERT_EQ(w->lineStyle & 0xF, 10);
    selection() = {w};
    select();
    EXPECT_TRUE(isToggleSelected(prefeb->wallTypeButton(0)));
    setToggleSelected(prefeb->wallTypeButton(2), true);
    EXPECT_EQ(w->wallKind, 2);
    EXPECT_EQ(w->lineStyle & 0xF, 8);
    EXPECT_EQ(objects->recognitionRefreshPending, 1);
    // Mixed types show "RBMultiple".
    auto v = addWall2D(1, 0.2f);
    // w is now of kind 2 and v of kind 1, so no single type button fits.
    selection() = {w, v};
    select();
    EXPECT_TRUE(isToggleSelected(prefeb->wallTypeMultiple()));
}

TEST_F(PropertyPanels, FinishTypeChangesOnlyOuterWalls)
{
    auto outer = addWall2D(0, 0.2f), other = addWall2D(1, 0.2f);
    // Kind 1 is not an outer wall. Its finish starts at 1, not 0, so a wrong write of 3 or a reset
    // would both show.
    other->enclosureFinishType() = 1;
    selection() = {outer, other};
    finish->onSelectionChanged(nullptr);
    setToggleSelected(finish->typeButton(3), true);
    EXPECT_EQ(outer->enclosureFinishType(), 3);
    EXPECT_EQ(other->enclosureFinishType(), 1);
}

TEST_F(PropertyPanels, RoomTypeChangesOnlyTheSlabGroup)
{
    auto slab = rect(*floor, kResultSlab, 0, 0, 2, 2, true, 1);
    auto beam = rect(*floor, kResultBeam, 0, 0, 1, 1, true, 1);
    // Both groups start with subKind 1, and the beam comes first, so the panel cannot simply act
    // on the first selected object.
    selection() = {beam->getModel(), slab->getModel()};
    room->onSelectionChanged(nullptr);
    EXPECT_TRUE(isToggleSelected(room->typeButton(1)));
    setToggleSelected(room->typeButton(5), true);
    EXPECT_EQ(slab->subKind, 5);
    EXPECT_EQ(beam->subKind, 1);
    EXPECT_EQ(objects->recognitionRefreshPending, 1);
    // The slab now has 5 and the beam still 1. The display compares both, although the click wrote
    // only to the slab, so the "multiple" button is selected.
    room->onSelectionChanged(nullptr);
    EXPECT_TRUE(isToggleSelected(room->multipleButton()));
}

TEST_F(PropertyPanels, OutsideThePhaseNothingChanges)
{
    auto a = addWall2D(0, 0.3f);
    selection() = {a};
    select();
    // The phase changes after the panel has taken the selection, so the edit handlers themselves
    // must check it when the text or toggle arrives.
    services->phase = 2;
    type("500");
    setToggleSelected(prefeb->wallTypeButton(3), true);
    EXPECT_FLOAT_EQ(a->thickness, 0.3f);
    EXPECT_EQ(a->wallKind, 0);
}

}  // namespace
}  // namespace zel
