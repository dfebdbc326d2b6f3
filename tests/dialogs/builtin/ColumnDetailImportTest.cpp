// Column details read from a drawing written by python3-ezdxf: a named section with its bar notes
// becomes a record, a section with four bar circles is ignored, an unnamed one skipped; a record
// that existed before a failing section is kept.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>

#include "../beam/BeamPanelsFixture.h"
#include "TestSupport.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "model/Mark_Area.h"
#include "recognition/StrReferenceGraph.h"

namespace zel::beampaneltest {

class ColumnDetailImportTest : public BeamPanelsFixture {
protected:
    void SetUp() override
    {
        BeamPanelsFixture::SetUp();
        getPropertyLibrary(kPropertyColumnSection).clear();
        manager = main->customBuildInManager.get();
        ASSERT_NE(manager, nullptr);
        path = scratch.file("column_details.dxf");
        ASSERT_EQ(::testsupport::runProgram({"/usr/bin/python3",
                                             std::string(KVTA_TEST_DATA_DIR) + "/column_details/write_details.py", path}),
                  0);
    }
    void TearDown() override
    {
        getPropertyLibrary(kPropertyColumnSection).clear();
        BeamPanelsFixture::TearDown();
    }
    // The drawing read as the import button reads it, its layers put into the three categories
    // and the range around all three sections.
    void importDetails()
    {
        manager->openKind(kPropertyColumnSection);
        manager->setVisible(true);
        manager->detailDrawing = std::make_unique<StrReferenceGraph>();
        ASSERT_TRUE(graphics.importReferenceDrawing(false, *manager->detailDrawing, &path)) << consoleText();
        StrReferenceGraph& d = *manager->detailDrawing;
        const std::pair<const char*, int32_t> layers[] = {{"COLU", 10}, {"BAR", 11}, {"HOOP", 12}};
        for (const auto& [layer, category] : layers)
            for (const auto& entity : d.entityLayerMap[layer])
                d.entityCategory(category).push_back(entity);
        // The importer moves the drawing near the origin: the range is its box, with a margin.
        const VORN::Aabb box = d.boundingBox();
        manager->setDetailRange(box.getMinimum().x - 0.5f, box.getMinimum().z - 0.5f, box.getMaximum().x + 0.5f,
                                box.getMaximum().z + 0.5f);
    }
    std::string consoleText() const
    {
        std::string out;
        for (const auto& e : console.entries())
            out += e.text + "\n";
        return out;
    }

    GUI_CustomBuildInManager* manager = nullptr;
    const ::testsupport::TempDir scratch{"column-details"};
    std::string path;
};

TEST_F(ColumnDetailImportTest, NamedSectionBecomesARecordWithItsBarNotes)
{
    importDetails();
    // The dragged range shows as a marked area on the drawing plane until the reading ends.
    ASSERT_TRUE(manager->rangeMark);
    EXPECT_TRUE((manager->rangeMark->displayFlags & BaseObject::kVisible) != 0);
    EXPECT_FLOAT_EQ(manager->rangeMark->cornerA.x, manager->rangeMin[0]);
    EXPECT_FLOAT_EQ(manager->rangeMark->cornerA.z, manager->rangeMin[1]);
    EXPECT_FLOAT_EQ(manager->rangeMark->cornerB.x, manager->rangeMax[0]);
    EXPECT_FLOAT_EQ(manager->rangeMark->cornerB.z, manager->rangeMax[1]);
    const std::weak_ptr<Mark_Area> mark = manager->rangeMark;
    const ColumnDetailSummary summary = manager->processColumnDetails();
    EXPECT_EQ(summary.added, 1) << consoleText();
    EXPECT_EQ(summary.updated, 0);
    EXPECT_EQ(summary.ignored, 1);
    const auto kz1 = getColumn2DData("KZ1");
    ASSERT_TRUE(kz1) << consoleText();
    EXPECT_FLOAT_EQ(kz1->rbRadius_Conner, 0.0125f);
    EXPECT_FLOAT_EQ(kz1->rbRadius_BSide, 0.011f);
    EXPECT_FLOAT_EQ(kz1->rbRadius_HSide, 0.011f);
    EXPECT_FLOAT_EQ(kz1->hoopRadius, 0.004f);
    EXPECT_FLOAT_EQ(kz1->hoopSpace1, 0.1f);
    EXPECT_FLOAT_EQ(kz1->hoopSpace2, 0.2f);
    EXPECT_EQ(kz1->rebarIntensity_vertical, 2);
    EXPECT_NEAR(kz1->size_x, 0.6f, 1e-4f);
    // The four-bar section made no record; nothing of the unnamed one either.
    EXPECT_FALSE(getColumn2DData("KZ2"));
    EXPECT_EQ(getPropertyLibrary(kPropertyColumnSection).size(), 1u);
    EXPECT_EQ(printed("共处理 2 个详图，其中 : 新增 ( 1 ) 更新 ( 0 ) 忽略 ( 1 )"), 1) << consoleText();
    EXPECT_TRUE(manager->pendingChanges[kPropertyColumnSection].count("KZ1"));
    // The detail mode ended, and the range mark went with it.
    EXPECT_FALSE(manager->detailDrawing);
    EXPECT_FALSE(manager->rangeMark);
    if (const auto left = mark.lock())
        EXPECT_EQ(left->displayFlags & BaseObject::kVisible, 0u);
}

TEST_F(ColumnDetailImportTest, ARecordThatExistedBeforeAFailingSectionIsKept)
{
    getPropertyLibrary(kPropertyColumnSection).getOrCreate("KZ2");
    importDetails();
    const ColumnDetailSummary summary = manager->processColumnDetails();
    EXPECT_EQ(summary.ignored, 1);
    EXPECT_TRUE(getColumn2DData("KZ2"));
    EXPECT_TRUE(getColumn2DData("KZ1"));
    // Read again: KZ1 is updated now.
    importDetails();
    EXPECT_EQ(manager->processColumnDetails().updated, 1);
}

TEST_F(ColumnDetailImportTest, TheRangeMarkFollowsTheDragAndTheRangeIsTakenWhenItEnds)
{
    manager->openKind(kPropertyColumnSection);
    manager->setVisible(true);
    manager->pickMode = 2;
    // The drag's side planes as the main window moves them onto the rectangle of a view straight
    // down: x from x0 to x1, z from z0 to z1 on the drawing plane; near and far planes level.
    auto dragTo = [&](float x0, float z0, float x1, float z1) {
        main->boxFrustum[VORN::FRUSTUM_PLANE_NEAR] = VORN::Plane(VORN::Vector3::NEGATIVE_UNIT_Y, 100);
        main->boxFrustum[VORN::FRUSTUM_PLANE_FAR] = VORN::Plane(VORN::Vector3::UNIT_Y, 100);
        main->boxFrustum[VORN::FRUSTUM_PLANE_LEFT] = VORN::Plane(VORN::Vector3::UNIT_X, -x0);
        main->boxFrustum[VORN::FRUSTUM_PLANE_RIGHT] = VORN::Plane(VORN::Vector3::NEGATIVE_UNIT_X, x1);
        main->boxFrustum[VORN::FRUSTUM_PLANE_TOP] = VORN::Plane(VORN::Vector3::UNIT_Z, -z0);
        main->boxFrustum[VORN::FRUSTUM_PLANE_BOTTOM] = VORN::Plane(VORN::Vector3::NEGATIVE_UNIT_Z, z1);
        main->boxSelectionStep();
    };
    struct Step {
        float x0, z0, x1, z1;
    };
    const Step steps[] = {{1, 2, 3, 5}, {1, 2, 4, 7}, {1, 2, -2, 0}};
    main->mode = GUI_Main::kModePanelRect3;
    for (const Step& s : steps) {
        dragTo(s.x0, s.z0, s.x1, s.z1);
        ASSERT_TRUE(manager->rangeMark);
        EXPECT_TRUE((manager->rangeMark->displayFlags & BaseObject::kVisible) != 0);
        EXPECT_FLOAT_EQ(manager->rangeMark->cornerA.x, std::min(s.x0, s.x1));
        EXPECT_FLOAT_EQ(manager->rangeMark->cornerA.z, std::min(s.z0, s.z1));
        EXPECT_FLOAT_EQ(manager->rangeMark->cornerB.x, std::max(s.x0, s.x1));
        EXPECT_FLOAT_EQ(manager->rangeMark->cornerB.z, std::max(s.z0, s.z1));
        // While the drag runs there is no range yet.
        EXPECT_FALSE(manager->hasRange);
    }
    const std::shared_ptr<Mark_Area> shown = manager->rangeMark;
    // Releasing the button takes the last rectangle as the range, on the same mark.
    SDL_Event release{};
    release.type = SDL_MOUSEBUTTONUP;
    release.button.button = SDL_BUTTON_LEFT;
    main->mouseReleased(release);
    EXPECT_TRUE(manager->hasRange);
    EXPECT_FLOAT_EQ(manager->rangeMin[0], -2.0f);
    EXPECT_FLOAT_EQ(manager->rangeMin[1], 0.0f);
    EXPECT_FLOAT_EQ(manager->rangeMax[0], 1.0f);
    EXPECT_FLOAT_EQ(manager->rangeMax[1], 2.0f);
    EXPECT_EQ(manager->rangeMark, shown);
    // Another page's drag leaves the mark alone.
    manager->pickMode = 0;
    main->mode = GUI_Main::kModePanelRect3;
    dragTo(10, 10, 20, 20);
    EXPECT_FLOAT_EQ(manager->rangeMark->cornerB.x, 1.0f);
    main->mode = 0;
}

TEST_F(ColumnDetailImportTest, WithoutLayersOrRangeNothingIsRead)
{
    manager->openKind(kPropertyColumnSection);
    manager->setVisible(true);
    manager->processColumnDetails();
    EXPECT_EQ(printed("请指定图层和图纸范围后再重试......"), 1);
    EXPECT_EQ(getPropertyLibrary(kPropertyColumnSection).size(), 0u);
}

}  // namespace zel::beampaneltest
