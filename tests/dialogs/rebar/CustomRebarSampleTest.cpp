// The sample view of the custom bar dialog on the null renderer: the pixel mapping, hover and
// end drags in steps of 5 degrees, adding and removing end segments (and that the shape's own bar
// and lengths follow), the zoom rule, the angle labels, the length boxes and stirrups.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "CustomRebarFixture.h"
#include "dialogs/GUI_CustomRebar.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "rebar/RebarData.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "ui/TreeView_Container.h"

namespace zel {
namespace {

using VORN::Vector3;

class CustomRebarSample : public customrebartest::CustomRebarFixture {
protected:
    // A new straight shape (-0.5, 0, 0) to (0.5, 0, 0), selected and shown.
    void selectNewShape()
    {
        dialog->clickButton("mButtonNew");
        ASSERT_EQ(dialog->selectedShapeIndex(), int(dialog->shapes.size()) - 1);
    }
    // Moves the cursor onto a local point of the sample bar and runs a frame.
    void pointAt(float x, float z)
    {
        const CEGUI::Rectf r = dialog->rootWindow()->getUnclippedOuterRect().get();
        const auto [w, h] = dialog->sampleAreaSize();
        const float px = r.left() + dialog->sampleRect[0] + w * 0.5f + x / dialog->cameraWidth * w;
        const float py = r.top() + dialog->sampleRect[1] + h * 0.5f + z / dialog->cameraHeight * h;
        dialog->mouseMoved(int(std::lround(px)), int(std::lround(py)));
        dialog->update(0.016);
    }
    SingleLine::VertexList& vertices() { return dialog->sampleBar()->getShape().lines.front().vertices; }
    SingleLine::VertexList& templateVertices(int i)
    {
        return dialog->shapes[size_t(i)].templateBar->getShape().lines.front().vertices;
    }
    std::multiset<std::string> angleTexts()
    {
        std::multiset<std::string> out;
        for (const auto& e : dialog->annotationText->snapshot())
            out.insert(e->text.asUTF8());
        return out;
    }
    static bool shown(const std::shared_ptr<Shape3D>& s) { return s && (s->displayFlags & BaseObject::kVisible); }
};

TEST_F(CustomRebarSample, AreaMapsTheCameraWindowOntoItsPixels)
{
    const auto [w, h] = dialog->sampleAreaSize();
    EXPECT_FLOAT_EQ(w, 470.0f);
    EXPECT_FLOAT_EQ(h, 364.0f);
    EXPECT_FLOAT_EQ(dialog->cameraHeight, 2.0f);
    EXPECT_NEAR(dialog->cameraWidth, 2.0f * 470.0f / 364.0f, 1e-5);
    const auto centre = dialog->samplePixel(Vector3::ZERO);
    EXPECT_FLOAT_EQ(centre[0], 235.0f);
    EXPECT_FLOAT_EQ(centre[1], 182.0f);
    // z runs downwards.
    EXPECT_GT(dialog->samplePixel(Vector3(0, 0, 0.5f))[1], centre[1]);
}

TEST_F(CustomRebarSample, DraggingTheEndTurnsTheLastSegmentInStepsOfFiveDegrees)
{
    selectNewShape();
    const int index = dialog->selectedShapeIndex();
    struct Case {
        float dx, dz;  // cursor from the neighbour (the first vertex)
        float degrees, length;
    };
    // Whole pixels (182 to the unit) for the short drag, whose angle a pixel would change.
    for (const Case& c : {Case{6 / 182.0f, 3 / 182.0f, 25.0f, 0.1f}, Case{0.3f, 0.1f, 15.0f, 0.316f},
                          Case{0.0f, -0.5f, 270.0f, 0.5f}, Case{-0.4f, 0.0f, 180.0f, 0.4f}}) {
        // Onto the end square, press, move, release.
        const auto& end = vertices().back();
        pointAt(end.x, end.z);
        ASSERT_TRUE(dialog->endMarkers[1]->stateFlags & BaseObject::kHighlighted);
        dialog->onSamplePressHold();
        ASSERT_EQ(dialog->draggedEnd, 1);
        pointAt(-0.5f + c.dx, c.dz);
        const auto& moved = vertices().back();
        const double a = c.degrees * 3.14159265358979 / 180.0;
        EXPECT_NEAR(moved.x, -0.5 + std::cos(a) * c.length, 0.01) << c.degrees;
        EXPECT_NEAR(moved.z, std::sin(a) * c.length, 0.01) << c.degrees;
        // The shape's own bar follows the sample.
        EXPECT_FLOAT_EQ(templateVertices(index).back().x, moved.x);
        EXPECT_FLOAT_EQ(templateVertices(index).back().z, moved.z);
        dialog->onSampleActivate();
        EXPECT_EQ(dialog->draggedEnd, -1);
    }
}

TEST_F(CustomRebarSample, LeavingTheAreaEndsTheDrag)
{
    selectNewShape();
    pointAt(0.5f, 0);
    dialog->onSamplePressHold();
    ASSERT_EQ(dialog->draggedEnd, 1);
    dialog->mouseMoved(-5000, -5000);
    EXPECT_EQ(dialog->draggedEnd, -1);
    EXPECT_FALSE(dialog->endMarkers[1]->stateFlags & BaseObject::kHighlighted);
}

TEST_F(CustomRebarSample, PlusAndMinusSignsAddAndRemoveEndSegments)
{
    selectNewShape();
    const int index = dialog->selectedShapeIndex();
    auto& lengths = dialog->shapes[size_t(index)].segmentLengths;
    ASSERT_EQ(vertices().size(), 2u);
    EXPECT_FALSE(shown(dialog->removeMarkers[0]));
    EXPECT_FALSE(shown(dialog->removeMarkers[1]));

    // A press where the start's minus sign would be does nothing on a two-vertex line.
    pointAt(-0.7f, 0.2f);
    dialog->onSamplePressHold();
    EXPECT_EQ(vertices().size(), 2u);

    // Start plus: a first segment 0.5 towards -x with the typed length 100.
    lengths = {250};
    pointAt(-0.7f, -0.2f);
    dialog->onSamplePressHold();
    ASSERT_EQ(vertices().size(), 3u);
    EXPECT_FLOAT_EQ(vertices()[0].x, -1.0f);
    EXPECT_FLOAT_EQ(vertices()[1].x, -0.5f);
    EXPECT_EQ(lengths, (std::vector<int32_t>{100, 250}));
    EXPECT_TRUE(shown(dialog->removeMarkers[0]));

    // End plus: one more 0.5 towards +x.
    pointAt(0.7f, -0.2f);
    dialog->onSamplePressHold();
    ASSERT_EQ(vertices().size(), 4u);
    EXPECT_FLOAT_EQ(vertices().back().x, 1.0f);
    EXPECT_EQ(lengths, (std::vector<int32_t>{100, 250, 100}));
    EXPECT_EQ(templateVertices(index).size(), 4u);

    // End minus, then start minus.
    pointAt(1.2f, 0.2f);
    dialog->onSamplePressHold();
    EXPECT_EQ(vertices().size(), 3u);
    EXPECT_EQ(lengths, (std::vector<int32_t>{100, 250}));
    pointAt(-1.2f, 0.2f);
    dialog->onSamplePressHold();
    ASSERT_EQ(vertices().size(), 2u);
    EXPECT_FLOAT_EQ(vertices()[0].x, -0.5f);
    EXPECT_EQ(lengths, (std::vector<int32_t>{250}));
    // The shape's bar and lengths agree, so what is written reads back whole.
    EXPECT_EQ(templateVertices(index).size(), lengths.size() + 1);
}

TEST_F(CustomRebarSample, ZoomWidensForALongBarAndNarrowsForASmallOne)
{
    selectNewShape();
    const float w0 = dialog->cameraWidth, h0 = dialog->cameraHeight;
    // Three segments reach from -0.5 to 1.0: cx = |0.25| + 0.5 + 0.75.
    pointAt(0.7f, -0.2f);
    dialog->onSamplePressHold();
    EXPECT_NEAR(dialog->cameraWidth, 2.5f * 1.5f, 1e-5);
    EXPECT_NEAR(dialog->cameraHeight, 2.5f * 1.5f / (w0 / h0), 1e-5);

    // A tiny bar shrinks the window by a quarter per call until it no longer fits four times.
    vertices() = {SingleLine::Vertex(Vector3(-0.01f, 0, 0)), SingleLine::Vertex(Vector3(0.01f, 0, 0))};
    dialog->cameraWidth = 8;
    dialog->cameraHeight = 6;
    dialog->zoomToFit();
    EXPECT_FLOAT_EQ(dialog->cameraWidth, 6.0f);
    EXPECT_FLOAT_EQ(dialog->cameraHeight, 4.5f);
    dialog->zoomToFit();
    EXPECT_FLOAT_EQ(dialog->cameraWidth, 4.5f);
    dialog->cameraWidth = 2.0f;
    dialog->cameraHeight = 2.0f;
    dialog->zoomToFit();
    EXPECT_FLOAT_EQ(dialog->cameraWidth, 2.0f);
}

TEST_F(CustomRebarSample, BendsGetArcsAndTheirAngleTexts)
{
    struct Case {
        int shape;
        std::multiset<std::string> texts;
    };
    for (const Case& c : {Case{0, {"45°", "45°"}}, Case{3, {"90°", "90°"}}, Case{2, {"45°"}}}) {
        select(c.shape);
        EXPECT_EQ(angleTexts(), c.texts) << c.shape;
        ASSERT_EQ(dialog->annotationShape->outline->lines.size(), c.texts.size());
        // Every arc point lies 0.2 from its bend; 97 points from leg to leg.
        const auto& arc = dialog->annotationShape->outline->lines.front().vertices;
        ASSERT_EQ(arc.size(), 97u);
        const auto& bend = vertices()[1];
        for (const auto& p : arc)
            EXPECT_NEAR(std::hypot(p.x - bend.x, p.z - bend.z), 0.2, 1e-4);
    }
    // Collinear segments: neither arc nor text.
    selectNewShape();
    pointAt(0.7f, -0.2f);
    dialog->onSamplePressHold();
    EXPECT_TRUE(angleTexts().empty());
    EXPECT_TRUE(dialog->annotationShape->outline->lines.empty());
}

TEST_F(CustomRebarSample, LengthBoxesSitBesideTheirSegments)
{
    select(0);
    const auto& lengths = dialog->shapes[0].segmentLengths;
    ASSERT_GE(dialog->lengthEditors.size(), lengths.size());
    const CEGUI::Sizef box = dialog->window("EditboxSample")->getPixelSize();
    const auto& vs = vertices();
    for (size_t k = 0; k < lengths.size(); ++k) {
        CEGUI::Window* editor = dialog->lengthEditors[k];
        EXPECT_TRUE(editor->isVisible()) << k;
        EXPECT_EQ(std::string(editor->getText().c_str()), std::to_string(lengths[k])) << k;
        Vector3 t(vs[k + 1].x - vs[k].x, 0, vs[k + 1].z - vs[k].z);
        t.normalise();
        const Vector3 mid((vs[k].x + vs[k + 1].x) / 2 - t.z * 0.1f, 0, (vs[k].z + vs[k + 1].z) / 2 + t.x * 0.1f);
        const auto p = dialog->samplePixel(mid);
        EXPECT_NEAR(editor->getPosition().d_x.d_offset, p[0] - box.d_width / 2, 0.01) << k;
        EXPECT_NEAR(editor->getPosition().d_y.d_offset, p[1] - box.d_height / 2, 0.01) << k;
    }
    // The middle segment runs towards +x: its box is below it.
    EXPECT_GT(dialog->lengthEditors[1]->getPosition().d_y.d_offset + box.d_height / 2,
              dialog->samplePixel(Vector3::ZERO)[1]);
    // A shape with fewer segments hides the boxes it does not use (they stay for later).
    select(1);
    EXPECT_TRUE(dialog->lengthEditors[1]->isVisible());
    EXPECT_FALSE(dialog->lengthEditors[2]->isVisible());
}

TEST_F(CustomRebarSample, StirrupsShowNoMarkersAndTwoBoxesAtTheHoop)
{
    select(6);
    for (const auto* markers : {&dialog->addMarkers, &dialog->endMarkers, &dialog->removeMarkers})
        for (const auto& m : *markers)
            EXPECT_FALSE(shown(m));
    EXPECT_FALSE(shown(dialog->annotationShape));
    EXPECT_TRUE(dialog->lengthEditors[0]->isVisible());
    EXPECT_TRUE(dialog->lengthEditors[1]->isVisible());
    const CEGUI::Sizef box = dialog->window("EditboxSample")->getPixelSize();
    const auto centre = dialog->samplePixel(Vector3::ZERO);
    // Box 0 at the hoop's side (right of the centre), box 1 inside it (below the centre).
    EXPECT_GT(dialog->lengthEditors[0]->getPosition().d_x.d_offset + box.d_width / 2, centre[0] + 1);
    EXPECT_NEAR(dialog->lengthEditors[0]->getPosition().d_y.d_offset + box.d_height / 2, centre[1], 0.01);
    EXPECT_NEAR(dialog->lengthEditors[1]->getPosition().d_x.d_offset + box.d_width / 2, centre[0], 0.01);
    EXPECT_GT(dialog->lengthEditors[1]->getPosition().d_y.d_offset + box.d_height / 2, centre[1] + 1);
    // Back to an ordinary shape: the markers return.
    select(0);
    EXPECT_TRUE(shown(dialog->endMarkers[0]));
    EXPECT_TRUE(shown(dialog->annotationShape));
}

// A hoop's sample as made (the defaults) and as read back from its file, where the hoop holds
// only its sizes until it is rebuilt: its outline lies inside the area, the height's box sits
// beside a drawn stretch (within 14 pixels of it, as a dimension of the bar would) and the
// width's box inside the hoop.
TEST_F(CustomRebarSample, HoopSamplesAreDrawnInsideTheAreaWithTheirBoxesBesideThem)
{
    struct Case {
        bool reopened;
        int shape;
    };
    for (const Case& c : {Case{false, 6}, Case{false, 7}, Case{true, 0}, Case{true, 1}}) {
        if (c.reopened && dialog->shapes[0].stirrupKind == 0) {
            // Written on closing, read on opening in the byte order of the names: hoops first.
            dialog->setVisible(false);
            dialog->setVisible(true);
        }
        select(c.shape);
        const std::string name = dialog->shapes[size_t(c.shape)].name;
        ASSERT_NE(dialog->shapes[size_t(c.shape)].stirrupKind, 0) << name;
        RebarData* bar = dialog->sampleBar();
        ASSERT_NE(bar, nullptr);
        std::vector<std::array<float, 2>> points;  // pixels of "mArea"
        for (const auto& line : bar->getShape().lines)
            for (const auto& v : line.vertices)
                points.push_back(dialog->samplePixel(Vector3(v.x, 0, v.z)));
        ASSERT_GE(points.size(), 4u) << name << ": the sample bar has no outline";
        const auto [w, h] = dialog->sampleAreaSize();
        float left = w, right = 0, top = h, bottom = 0;
        for (const auto& p : points) {
            left = std::min(left, p[0]);
            right = std::max(right, p[0]);
            top = std::min(top, p[1]);
            bottom = std::max(bottom, p[1]);
        }
        EXPECT_GT(left, 0) << name;
        EXPECT_LT(right, w) << name;
        EXPECT_GT(top, 0) << name;
        EXPECT_LT(bottom, h) << name;
        // An outline of some size, not a dot.
        EXPECT_GT(right - left, w / 4) << name;
        EXPECT_GT(bottom - top, h / 4) << name;

        const CEGUI::Sizef box = dialog->window("EditboxSample")->getPixelSize();
        for (size_t k = 0; k < 2; ++k) {
            CEGUI::Window* editor = dialog->lengthEditors[k];
            ASSERT_TRUE(editor->isVisible()) << name << " " << k;
            const float x0 = editor->getPosition().d_x.d_offset, y0 = editor->getPosition().d_y.d_offset;
            const float x1 = x0 + box.d_width, y1 = y0 + box.d_height;
            // The distance from the box to the nearest point of the drawn line, walked pixel by pixel.
            float nearest = 1e9f;
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                const auto& a = points[i];
                const auto& b = points[i + 1];
                const int steps = std::max(1, int(std::hypot(b[0] - a[0], b[1] - a[1])));
                for (int t = 0; t <= steps; ++t) {
                    const float x = a[0] + (b[0] - a[0]) * float(t) / float(steps);
                    const float y = a[1] + (b[1] - a[1]) * float(t) / float(steps);
                    const float dx = std::max({x0 - x, 0.0f, x - x1}), dy = std::max({y0 - y, 0.0f, y - y1});
                    nearest = std::min(nearest, std::hypot(dx, dy));
                }
            }
            if (k == 0)
                EXPECT_LE(nearest, 14.0f) << name << ": the height's box beside no drawn stretch";
            else
                EXPECT_TRUE(left < x0 && x1 < right && top < y0 && y1 < bottom) << name << ": the width's box outside the hoop";
            EXPECT_GE(x0, 0) << name << " " << k;
            EXPECT_LE(x1, w) << name << " " << k;
            EXPECT_GE(y0, 0) << name << " " << k;
            EXPECT_LE(y1, h) << name << " " << k;
        }
    }
}

TEST_F(CustomRebarSample, HidingHidesTheSceneAndShowingBringsItBack)
{
    select(0);
    pointAt(vertices().back().x, vertices().back().z);
    dialog->onSamplePressHold();
    ASSERT_EQ(dialog->draggedEnd, 1);
    dialog->setVisible(false);
    EXPECT_EQ(dialog->draggedEnd, -1);
    EXPECT_FALSE(dialog->endMarkers[1]->stateFlags & BaseObject::kHighlighted);
    EXPECT_FALSE(shown(dialog->endMarkers[0]));
    EXPECT_FALSE(shown(dialog->annotationShape));
    dialog->setVisible(true);
    // Read back from the files, in the byte order of their names: the stirrups come first.
    ASSERT_EQ(dialog->shapes.size(), 8u);
    EXPECT_EQ(dialog->shapes[0].name, "默认箍筋1");
    EXPECT_FALSE(shown(dialog->endMarkers[0]));
    select(2);
    EXPECT_TRUE(shown(dialog->endMarkers[0]));
    EXPECT_TRUE(shown(dialog->annotationShape));
    EXPECT_EQ(vertices().size(), dialog->shapes[2].segmentLengths.size() + 1);
}

}  // namespace
}  // namespace zel
