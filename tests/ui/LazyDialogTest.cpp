// Dialogs built on first use: the holder builds once, on the first question that needs the dialog,
// and never when only asked whether it is built; the dialog's place in a panel list passes every
// notification on, with its arguments and answers, once the dialog is built and nothing before;
// the main window builds such dialogs when they are asked for, not when it is made, and a project
// saved before and after the rate tables are built holds the same bytes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "dialogs/GUI_AnimationController.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_CustomRebar.h"
#include "dialogs/GUI_GfcImport.h"
#include "dialogs/GUI_LiftVerify.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "dialogs/GUI_PlaneDesignTables.h"
#include "ui/GUI_AutoCalWKType.h"
#include "ui/GUI_WinBreakPop.h"
#include "ui/GUI_WinLayersPop.h"
#include "ui/GUI_keyTips_rules.h"
#include "ui/LazyDialog.h"
#include "ui/LazyDialogPlace.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Vector3.h"

namespace zel {
namespace {

struct Counted {
    explicit Counted(int* made) { ++*made; }
    int value = 7;
};

TEST(LazyDialog, BuildsOnceOnTheFirstQuestionThatNeedsTheDialog)
{
    int made = 0;
    LazyDialog<Counted> dialog;
    dialog.setFactory([&] { return std::make_unique<Counted>(&made); });
    // built() just looks, so the count is still 0 after it.
    EXPECT_EQ(dialog.built(), nullptr);
    EXPECT_EQ(made, 0);
    // The arrow is the first question that needs the object, and it runs the factory.
    EXPECT_EQ(dialog->value, 7);
    EXPECT_EQ(made, 1);
    Counted* first = dialog.get();
    EXPECT_EQ(dialog.built(), first);
    EXPECT_EQ(&*dialog, first);
    // Once the dialog exists, the test for truth and the comparison with null answer from it and
    // build nothing more.
    EXPECT_TRUE(dialog);
    EXPECT_FALSE(dialog == nullptr);
    EXPECT_EQ(made, 1);
}

TEST(LazyDialog, EachWayOfAskingBuildsIt)
{
    int made = 0;
    // One holder for each way of asking, because a holder that is already built could not show
    // that a question builds. The counter is shared, so three holders must add up to 3.
    LazyDialog<Counted> byTest, byStar, byEquality;
    for (LazyDialog<Counted>* d : {&byTest, &byStar, &byEquality})
        d->setFactory([&] { return std::make_unique<Counted>(&made); });
    EXPECT_TRUE(static_cast<bool>(byTest));
    EXPECT_EQ((*byStar).value, 7);
    EXPECT_FALSE(byEquality == nullptr);
    EXPECT_EQ(made, 3);
}

TEST(LazyDialog, WithoutAFactoryOrAfterResetItStaysEmpty)
{
    // Without a factory the questions answer "empty", and asking is allowed.
    LazyDialog<Counted> none;
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == nullptr);

    int made = 0;
    LazyDialog<Counted> unused;
    unused.setFactory([&] { return std::make_unique<Counted>(&made); });
    // reset() drops the factory along with any dialog, so a later get() finds nothing to build
    // with and the count stays 0.
    unused.reset();
    EXPECT_EQ(unused.get(), nullptr);
    EXPECT_EQ(made, 0);

    LazyDialog<Counted> used;
    used.setFactory([&] { return std::make_unique<Counted>(&made); });
    ASSERT_NE(used.get(), nullptr);
    // After a build, reset() destroys the dialog for good: the next get() gives null, and the
    // count remains 1.
    used.reset();
    EXPECT_EQ(used.built(), nullptr);
    EXPECT_EQ(used.get(), nullptr);
    EXPECT_EQ(made, 1);
}

TEST(LazyDialog, ABuildThatAsksForItsOwnDialogSeesNone)
{
    LazyDialog<Counted> dialog;
    int made = 0;
    // A marker that is not null and is never dereferenced. Finding null in it later proves that
    // the inner get() ran and returned null.
    Counted* seenInside = reinterpret_cast<Counted*>(1);
    // The factory asks its own holder while the build is still under way. That inner question must
    // not start the factory again, or the two would call each other without end.
    dialog.setFactory([&] {
        seenInside = dialog.get();
        return std::make_unique<Counted>(&made);
    });
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_EQ(seenInside, nullptr);
    EXPECT_EQ(made, 1);
}

// Records every notification it hears, and answers true to the questions when told to.
class Recorder : public GUI_Base {
public:
    // The overrides log their name and arguments as one line and do none of the base class's work.
    // A lost, repeated, reordered or wrongly filled call thus shows up as a difference between two
    // lists of strings.
    void windowResized(int w, int h) override { heard("windowResized " + std::to_string(w) + " " + std::to_string(h)); }
    void windowMoved() override { heard("windowMoved"); }
    void windowVisibilityChanged(bool v) override { heard("windowVisibilityChanged " + std::to_string(v)); }
    bool keyPressed(const SDL_KeyboardEvent& e) override { return asked("keyPressed " + std::to_string(e.keysym.scancode)); }
    bool keyReleased(const SDL_KeyboardEvent& e) override { return asked("keyReleased " + std::to_string(e.keysym.scancode)); }
    void refresh() override { heard("refresh"); }
    void leaveMode() override { heard("leaveMode"); }
    // A pointer cannot be written as stable text, so it is compared with the expected one and
    // logged by a word, or by "?" when it differs.
    void onUndoChanged(UndoBase* r) override { heard(r == record ? "onUndoChanged record" : "onUndoChanged ?"); }
    void notify() override { heard("notify"); }
    void enable() override { heard("enable"); }
    void disable() override { heard("disable"); }
    void handleId(uint32_t id) override { heard("handleId " + std::to_string(id)); }
    // Logs how many ids arrived, not their values.
    void handleIds(std::vector<uint32_t> ids) override { heard("handleIds " + std::to_string(ids.size())); }
    void onModelChanging(void* a) override { heard(a == argument ? "onModelChanging argument" : "onModelChanging ?"); }
    void onModelChanged(void* a) override { heard(a == argument ? "onModelChanged argument" : "onModelChanged ?"); }
    void reset() override { heard("reset"); }
    void releaseModelReferences() override { heard("releaseModelReferences"); }
    void onResized(uint32_t w, uint32_t h) override { heard("onResized " + std::to_string(w) + " " + std::to_string(h)); }
    void update(double s) override { heard("update " + std::to_string(s)); }
    void setVisible(bool show) override { heard("setVisible " + std::to_string(show)); }
    void rememberVisibility() override { heard("rememberVisibility"); }
    void restoreVisibility() override { heard("restoreVisibility"); }
    bool onSelectionChanged(void* s) override { return asked(s == argument ? "onSelectionChanged slot" : "onSelectionChanged ?"); }
    bool onDisplayStateChanged() override { return asked("onDisplayStateChanged"); }
    // Reads the distance of plane 2, while the dragging version reads plane 3, so swapping the two
    // calls or passing another volume changes the log.
    bool pickRay(const std::array<VORN::Plane, 6>& v) override { return asked("pickRay " + std::to_string(v[2].d)); }
    bool pickRayDragging(const std::array<VORN::Plane, 6>& v) override
    {
        return asked("pickRayDragging " + std::to_string(v[3].d));
    }
    // The point calls log different components: x here, y for a captured point and z for a surface
    // point. With the point (1, 2, 3) each gives its own number.
    bool pickPoint(const VORN::Vector3& p) override { return asked("pickPoint " + std::to_string(p.x)); }
    bool pickCapturedPoint(const VORN::Vector3& p) override { return asked("pickCapturedPoint " + std::to_string(p.y)); }
    bool pickSurfacePoint(const VORN::Vector3& p, const VORN::Vector3& n, float value) override
    {
        return asked("pickSurfacePoint " + std::to_string(p.z) + " " + std::to_string(n.y) + " " + std::to_string(value));
    }
    bool pickSegment(const VORN::Vector3& a, const VORN::Vector3& b, uint32_t type) override
    {
        return asked("pickSegment " + std::to_string(a.x) + " " + std::to_string(b.x) + " " + std::to_string(type));
    }

    std::vector<std::string> log;
    // The answer that every question returns, set by the test before sending.
    bool answer = false;
    // The pointers that the test is about to send. They serve for comparison and are not
    // dereferenced.
    UndoBase* record = nullptr;
    void* argument = nullptr;

private:
    // heard() serves notifications without a result, and asked() those that return a bool; both
    // add to the same log, so the order across the two kinds is kept.
    void heard(const std::string& what) { log.push_back(what); }
    bool asked(const std::string& what)
    {
        log.push_back(what);
        return answer;
    }
};

// Every notification once; the answers of the questions in order.
std::vector<bool> sendEverything(GUI_Base& place, UndoBase* record, void* argument)
{
    SDL_KeyboardEvent key{};
    key.keysym.scancode = SDL_Scancode(41);
    std::array<VORN::Plane, 6> volume{};
    // Different distances in planes 2 and 3 let the log tell which plane was read.
    volume[2].d = 2.5f;
    volume[3].d = 3.5f;
    // Collects ten answers: two from keys, two from state changes and six from picks.
    std::vector<bool> answers;
    place.windowResized(640, 480);
    place.windowMoved();
    place.windowVisibilityChanged(true);
    answers.push_back(place.keyPressed(key));
    answers.push_back(place.keyReleased(key));
    place.refresh();
    place.leaveMode();
    place.onUndoChanged(record);
    place.notify();
    place.enable();
    place.disable();
    place.handleId(9);
    place.handleIds({1, 2, 3});
    place.onModelChanging(argument);
    place.onModelChanged(argument);
    place.reset();
    place.releaseModelReferences();
    place.onResized(800, 600);
    place.update(0.5);
    place.setVisible(true);
    place.rememberVisibility();
    place.restoreVisibility();
    answers.push_back(place.onSelectionChanged(argument));
    answers.push_back(place.onDisplayStateChanged());
    answers.push_back(place.pickRay(volume));
    answers.push_back(place.pickRayDragging(volume));
    // Three different components, so a mixed-up coordinate is visible in the log.
    answers.push_back(place.pickPoint(VORN::Vector3(1, 2, 3)));
    answers.push_back(place.pickCapturedPoint(VORN::Vector3(1, 2, 3)));
    answers.push_back(place.pickSurfacePoint(VORN::Vector3(1, 2, 3), VORN::Vector3(0, 1, 0), 4.0f));
    answers.push_back(place.pickSegment(VORN::Vector3(1, 0, 0), VORN::Vector3(5, 0, 0), 0x200));
    return answers;
}

TEST(LazyDialogPlace, PassesNothingOnBeforeTheDialogIsBuiltAndAnswersFalse)
{
    Recorder* dialog = nullptr;
    // The place is given a function that returns the dialog as it is now, not the dialog itself.
    // Here it returns null, as it would before a build.
    LazyDialogPlace place([&]() -> GUI_Base* { return dialog; });
    int token = 0;
    const std::vector<bool> answers = sendEverything(place, nullptr, &token);
    // With no dialog to ask, each of the ten questions must answer false, and the calls without a
    // result must pass without touching the null pointer.
    EXPECT_EQ(answers, std::vector<bool>(10, false));
    EXPECT_EQ(place.dialog(), nullptr);
}

TEST(LazyDialogPlace, PassesEveryNotificationOnWithItsArgumentsAndAnswers)
{
    // Both answers are tried: with false alone, a place that threw the dialog's answers away would
    // pass as well.
    for (bool answer : {false, true}) {
        Recorder recorder;
        recorder.answer = answer;
        int token = 0;
        recorder.argument = &token;
        // The address of an int serves as the record. This works because the recorder compares the
        // pointer and does not look behind it.
        recorder.record = reinterpret_cast<UndoBase*>(&token);
        Recorder* dialog = &recorder;
        LazyDialogPlace place([&]() -> GUI_Base* { return dialog; });
        const std::vector<bool> answers = sendEverything(place, recorder.record, &token);
        EXPECT_EQ(answers, std::vector<bool>(10, answer));
        // Lists the lines in the order in which sendEverything makes the calls. The numbers go
        // through std::to_string here too, since it writes a float with six decimals: 2.5 becomes
        // "2.500000".
        const std::vector<std::string> expected{"windowResized 640 480",
                                                "windowMoved",
                                                "windowVisibilityChanged 1",
                                                "keyPressed 41",
                                                "keyReleased 41",
                                                "refresh",
                                                "leaveMode",
                                                "onUndoChanged record",
                                                "notify",
                                                "enable",
                                                "disable",
                                                "handleId 9",
                                                "handleIds 3",
                                                "onModelChanging argument",
                                                "onModelChanged argument",
                                                "reset",
                                                "releaseModelReferences",
                                                "onResized 800 600",
                                                "update " + std::to_string(0.5),
                                                "setVisible 1",
                                                "rememberVisibility",
                                                "restoreVisibility",
                                                "onSelectionChanged slot",
                                                "onDisplayStateChanged",
                                                "pickRay " + std::to_string(2.5f),
                                                "pickRayDragging " + std::to_string(3.5f),
                                                "pickPoint " + std::to_string(1.0f),
                                                "pickCapturedPoint " + std::to_string(2.0f),
                                                "pickSurfacePoint " + std::to_string(3.0f) + " " +
                                                    std::to_string(1.0f) + " " + std::to_string(4.0f),
                                                "pickSegment " + std::to_string(1.0f) + " " + std::to_string(5.0f) +
                                                    " " + std::to_string(0x200)};
        // Comparing whole logs also catches a call that was passed on twice or out of turn.
        EXPECT_EQ(recorder.log, expected);
        // The place itself never shows.
        EXPECT_FALSE(place.visible);
        // The place has no window of its own, even though setVisible(true) went through it.
        EXPECT_EQ(place.rootWindow(), nullptr);
    }
}

// Adds nothing to the main window fixture; it gives these tests a suite name of their own.
class MainWindowLazyDialogs : public mainwindowtest::MainWindowFixture {};

TEST_F(MainWindowLazyDialogs, AreBuiltWhenAskedForNotWithTheWindow)
{
    // built() is used for these checks because get(), the arrow or a comparison with null would
    // build the dialog and spoil the answer.
    EXPECT_EQ(main->customBuildInManager.built(), nullptr);
    EXPECT_EQ(main->keyTipsRules.built(), nullptr);
    EXPECT_EQ(main->liftVerify.built(), nullptr);
    EXPECT_EQ(main->parmtabPhase.built(), nullptr);
    EXPECT_EQ(main->gfcImport.built(), nullptr);
    EXPECT_EQ(main->winLayersPop.built(), nullptr);
    EXPECT_EQ(main->winBreakPop.built(), nullptr);
    EXPECT_EQ(main->customRebar.built(), nullptr);
    EXPECT_EQ(main->autoCalWKType.built(), nullptr);
    EXPECT_EQ(main->animationController.built(), nullptr);
    EXPECT_EQ(main->planeDesignTables.built(), nullptr);
    EXPECT_EQ(main->exportNubra.built(), nullptr);
    EXPECT_EQ(main->structReinforcement.built(), nullptr);
    EXPECT_EQ(main->liftPos.built(), nullptr);
    EXPECT_EQ(main->createNameID.built(), nullptr);

    // Asking for one dialog builds that one alone; the library dialog is still unbuilt at the end
    // of this test.
    GUI_CustomRebar* rebar = main->customRebar.get();
    ASSERT_NE(rebar, nullptr);
    EXPECT_NE(rebar->rootWindow(), nullptr);
    EXPECT_FALSE(rebar->visible);
    // A second request returns the same object.
    EXPECT_EQ(main->customRebar.get(), rebar);
    EXPECT_EQ(main->customRebar.built(), rebar);
    EXPECT_EQ(main->customBuildInManager.built(), nullptr);
}

TEST_F(MainWindowLazyDialogs, AFrameAPhaseSwitchAResetAndAReleaseLeaveThemUnbuilt)
{
    // These calls go out from the main window to its panels. None of them may count as a need for
    // a dialog, or ordinary use would build them all.
    main->setVisible(true);
    main->update(0.016);
    main->switchPhase(2);
    main->reset();
    main->releaseModelReferences();
    main->leaveMode();
    EXPECT_EQ(main->customBuildInManager.built(), nullptr);
    EXPECT_EQ(main->customRebar.built(), nullptr);
    EXPECT_EQ(main->animationController.built(), nullptr);
    EXPECT_EQ(main->parmtabPhase.built(), nullptr);
}

TEST_F(MainWindowLazyDialogs, TheBuiltLibraryDialogHearsTheMainWindowThroughItsPlace)
{
    GUI_CustomBuildInManager* library = main->customBuildInManager.get();
    ASSERT_NE(library, nullptr);
    // Sets the flag directly, without the work setVisible does. The flag is what the checks below
    // look at.
    library->visible = true;
    // A phase switch hides the library dialog once it is built.
    main->switchPhase(2);
    EXPECT_FALSE(library->visible);
    // Hiding the dialogs remembers the visibility of each child and hides it; showing gives it back.
    library->visible = true;
    // Starts as false, so finding it true afterwards shows that hiding the dialogs recorded the
    // state.
    library->rememberedVisible = false;
    main->setDialogsHidden(true);
    EXPECT_TRUE(library->rememberedVisible);
    EXPECT_FALSE(library->visible);
    main->setDialogsHidden(false);
    EXPECT_TRUE(library->visible);
    // Closes the dialog through its own call after the test has set its flag by hand.
    library->setVisible(false);
}

// A save with the rate tables not yet built writes what a save with them built at once writes,
// and builds them; an open hands the read choices to them the same way.
TEST_F(MainWindowLazyDialogs, TheRateTablesAreBuiltBySavingAndOpeningAndSaveTheSameBytes)
{
    // The tables must be unbuilt here, or the first save would not exercise the lazy path.
    ASSERT_EQ(main->planeDesignTables.built(), nullptr);
    // While the tables are unbuilt, the main window itself has this hook installed, so that a save
    // has something to call.
    ASSERT_TRUE(objects.collectRateCalculatorRecords);
    ArchiveWriter lazy;
    // Saving asks for the rate records through the hook, and that request builds the tables on the
    // way.
    objects.save(lazy, 0);
    // built() and not get(), so the check proves that the save did the building.
    GUI_PlaneDesignTables* tables = main->planeDesignTables.built();
    ASSERT_NE(tables, nullptr);
    // The built dialog's own hooks serve from now on.
    ArchiveWriter again;
    // Saves the unchanged model once more, now with the tables in place. The bytes must match
    // those of the save that built them.
    objects.save(again, 0);
    EXPECT_EQ(again.bytes(), lazy.bytes());

    // The same model under a main window whose rate tables are built at once.
    main.reset();
    // The hooks live in the object manager, which outlives the window, so the window has to clear
    // them as it goes; otherwise a later save would call into a destroyed window.
    EXPECT_FALSE(objects.collectRateCalculatorRecords);
    main = std::make_unique<GUI_Main>(root, &console);
    // get() builds the tables before any save, which gives the second half of the comparison.
    ASSERT_NE(main->planeDesignTables.get(), nullptr);
    ArchiveWriter built;
    objects.save(built, 0);
    EXPECT_EQ(built.bytes(), lazy.bytes());

    // The old window is destroyed before the new one is made. A plain assignment would construct
    // the new window first and destroy the old one after it, and the old one could then clear the
    // hooks that the new one had just installed.
    main.reset();
    main = std::make_unique<GUI_Main>(root, &console);
    ASSERT_EQ(main->planeDesignTables.built(), nullptr);
    ASSERT_TRUE(objects.applyRateCalculatorRecords);
    // Runs the hook directly, as an open would, without reading a project file. The tables were
    // unbuilt just before, so finding them built afterwards is the work of this call.
    objects.applyRateCalculatorRecords();
    EXPECT_NE(main->planeDesignTables.built(), nullptr);
}

TEST_F(MainWindowLazyDialogs, TheRateTablesHooksLeaveWithTheWindowWhenNeverBuilt)
{
    // This covers the other way out: the hooks are in place, but no save or open ever builds the
    // tables.
    ASSERT_EQ(main->planeDesignTables.built(), nullptr);
    EXPECT_TRUE(objects.collectRateCalculatorRecords);
    EXPECT_TRUE(objects.applyRateCalculatorRecords);
    // The clearing must not depend on the tables existing, so both hooks have to be empty once the
    // window is gone.
    main.reset();
    EXPECT_FALSE(objects.collectRateCalculatorRecords);
    EXPECT_FALSE(objects.applyRateCalculatorRecords);
}

}  // namespace
}  // namespace zel
