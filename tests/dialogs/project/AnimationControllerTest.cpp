// The assembly animation player without a display: its layout, the defaults of the first
// animation shown in its boxes, the ranges of the durations and counts, a kind switched off
// rebuilding the animation, the video formats of the chosen toggles, the export through the
// program's hooks, and the progress bar's seek requests.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GuiTestFixture.h"
#include "TestSupport.h"
#include "building/AnimationManager.h"
#include "building/AssemblingAnimation.h"
#include "dialogs/GUI_AnimationController.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "render/RenderPackage.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/DialogScopes.h"

namespace zel {
namespace {

class QuietView : public AnimationView {
public:
    RenderPackage* package() override { return nullptr; }
    int shownFloorIndex() override { return 0; }
    void showFloor(int) override {}
    void setSectionBox(bool, const VORN::Vector3&, const VORN::Vector3&) override {}
};

class AnimationPlayer : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        objects = std::make_unique<ObjectManager>();
        objects->reset();
        auto floor = objects->currentBuilding().addFloor(1);
        auto plate = makeObject<Plate>();
        floor->addChild(plate);
        for (float x : {0.0f, 2.0f}) {
            auto panel = makeObject<subPlate>();
            plate->addChild(panel);
            panel->setPosition(VORN::Vector3(x, 0, 0), false, false);
            panel->localBounds = VORN::Aabb::newFromExtents(VORN::Vector3(-1, 0, -1), VORN::Vector3(1, 0.2f, 1));
        }
        animations = std::make_unique<AnimationManager>();
        dialog = std::make_unique<GUI_AnimationController>();
        ASSERT_NE(dialog->rootWindow(), nullptr);
        dialog->manager = [this] { return animations.get(); };
        dialog->player = &player;
        mRoot->addChild(dialog->rootWindow());
        // The first animation, with a view that draws nothing.
        AssemblingAnimation* animation = dialog->currentAnimation();
        ASSERT_NE(animation, nullptr);
        animation->setView(std::make_shared<QuietView>());
    }
    void TearDown() override
    {
        dialog.reset();
        animations.reset();
        objects.reset();
        GuiTestFixture::TearDown();
    }
    std::string text(const char* name) const
    {
        return dialog->rootWindow()->getChild(name)->getText().c_str();
    }
    CEGUI::Window* child(const char* name) const { return dialog->rootWindow()->getChild(name); }

    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<AnimationManager> animations;
    std::unique_ptr<GUI_AnimationController> dialog;
    AnimationPlayerRequests player;
};

TEST_F(AnimationPlayer, FirstShowGivesTheDefaults)
{
    dialog->setVisible(true);
    EXPECT_EQ(dialog->caption, "吊装动画");
    const char* durations[] = {"15", "15", "20", "10", "10"};
    const char* counts[] = {"3", "3", "1", "10", "4"};
    for (int i = 0; i < 5; ++i) {
        const std::string kind = GUI_AnimationController::kKindNames[i];
        EXPECT_TRUE(isToggleSelected(child(("mAnimation_" + kind).c_str()))) << kind;
        EXPECT_EQ(text(("mDuration_" + kind).c_str()), durations[i]) << kind;
        EXPECT_EQ(text(("mMeanWileCount_" + kind).c_str()), counts[i]) << kind;
    }
    EXPECT_EQ(text("mDuration_unPrefabEachFloor"), "2");
    EXPECT_EQ(text("mDuration_DuplicateFloor"), "2");
    EXPECT_TRUE(isToggleSelected(child("mReselutation_2")));
    EXPECT_TRUE(isToggleSelected(child("mFrameRate_2")));
    EXPECT_NE(text("mTotalDuration").find("总时长"), std::string::npos);
    // The dialog opens on a stopped animation, the current one of the manager.
    ASSERT_NE(animations->current, nullptr);
    EXPECT_FALSE(animations->current->isPlaying());
    dialog->setVisible(false);
}

TEST_F(AnimationPlayer, ValueRangesAndKinds)
{
    dialog->setVisible(true);
    AssemblingAnimation* animation = dialog->currentAnimation();
    struct Case {
        const char* box;
        const char* typed;
        bool accepted;
        int32_t stored;
    };
    const Case cases[] = {
        {"mDuration_beam", "0", false, 20},      {"mDuration_beam", "181", false, 20},
        {"mDuration_beam", "180", true, 180},    {"mMeanWileCount_plate", "101", false, 10},
        {"mMeanWileCount_plate", "100", true, 100}, {"mDuration_DuplicateFloor", "99999999999999999999", false, 2},
        {"mDuration_unPrefabEachFloor", "", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        EXPECT_EQ(dialog->acceptValue(c.box, c.typed), c.accepted);
        const std::string box = c.box;
        const int32_t value = box == "mDuration_beam"             ? animation->timeScale[2]
                              : box == "mMeanWileCount_plate"      ? animation->dropSteps[3]
                              : box == "mDuration_DuplicateFloor"  ? animation->storeyRiseSeconds
                                                                   : animation->castInPlaceRiseSeconds;
        EXPECT_EQ(value, c.stored);
        // The box shows the stored value again.
        EXPECT_EQ(text(c.box), std::to_string(c.stored));
    }

    // Switching the beams off rebuilds the animation without them.
    setToggleSelected(child("mAnimation_beam"), false);
    EXPECT_EQ(animation->kindSwitches[2], 0);
    dialog->setVisible(false);
}

TEST_F(AnimationPlayer, VideoFormatsExportAndSeeks)
{
    struct Case {
        int resolution, rate, width, height;
        float fps;
    };
    for (const Case c : {Case{-1, -1, 860, 480, 10}, Case{0, 3, 860, 480, 60}, Case{2, 2, 1920, 1080, 30},
                         Case{3, 1, 3840, 2160, 20}}) {
        const auto f = GUI_AnimationController::videoFormat(c.resolution, c.rate);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.framesPerSecond, c.fps);
    }

    // The export button: the chosen file at the chosen format; a cancelled choice exports nothing.
    int exports = 0;
    std::string written;
    int w = 0, h = 0;
    float fps = 0;
    dialog->exportVideo = [&](const std::string& path, int width, int height, float rate) {
        ++exports;
        written = path, w = width, h = height, fps = rate;
        return 0;
    };
    bool choose = false;
    dialog->chooseVideoFile = [&](std::string& path) {
        path = "/tmp/anim.mp4";
        return choose;
    };
    CEGUI::WindowEventArgs click(child("mExport"));
    dialog->onButton(click);
    EXPECT_EQ(exports, 0);
    choose = true;
    setToggleSelected(child("mReselutation_1"), true);
    dialog->onButton(click);
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(written, "/tmp/anim.mp4");
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(fps, 30.0f);

    // Seeks: the bar's own fraction, beyond its end the end, left of it nothing.
    dialog->setVisible(true);
    CEGUI::Window* bar = child("mProgressBar");
    const CEGUI::Rectf area = bar->getUnclippedOuterRect().get();
    player.jumpFraction = -1;
    dialog->requestSeekAt(area.left() + area.getWidth() / 2);
    EXPECT_NEAR(player.jumpFraction, 0.5f, 1e-4);
    dialog->requestSeekAt(area.right() + 100);
    EXPECT_FLOAT_EQ(player.jumpFraction, 1.0f);
    player.jumpFraction = -1;
    dialog->requestSeekAt(area.left() - 10);
    EXPECT_FLOAT_EQ(player.jumpFraction, -1.0f);
    dialog->setVisible(false);
}

}  // namespace
}  // namespace zel
