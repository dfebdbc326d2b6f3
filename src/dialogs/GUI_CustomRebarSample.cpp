// The sample view of the custom bar dialog: the selected shape's schematic drawn in "mArea" by a
// viewport of its own (layer 29 only, orthographic, looking down on the XZ plane with x to the
// right and z downwards), its ends dragged in steps of 5 degrees, segments added and removed at
// both ends, angle arcs and texts at the bends, and a length box beside every segment.
#include <CEGUI/CEGUI.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "dialogs/GUI_CustomRebar.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Vector3;

// The camera stands 10 units above the batch at the same x and z, so the batch's origin lies in
// the middle of the picture. samplePixel and update() both count on that.
const Vector3 GUI_CustomRebar::kSampleBatchPosition(-100.0f, -2000.0f, -100.0f);
const Vector3 GUI_CustomRebar::kSampleCameraPosition(-100.0f, -1990.0f, -100.0f);

// The view inside is also entered in the package's listeners by address, so it has to stay in one
// place until releaseSampleScene takes it out.
struct GUI_CustomRebar::SampleViewport {
    GUI_Main::ViewPortStruct view;
};

namespace {

constexpr double kSampleDegrees = 57.29577951308232;

std::shared_ptr<Shape3D> makeSampleMarker(const std::vector<std::vector<Vector3>>& lines, bool closed, bool colourClass5)
{
    auto marker = makeShape3D();
    marker->outline = std::make_shared<MultiLine>();
    for (const auto& points : lines) {
        SingleLine line;
        for (const Vector3& p : points)
            line.vertices.push_back(SingleLine::Vertex(p));
        line.closed = closed;
        marker->outline->addLine(line);
    }
    marker->setLayerIndex(GUI_CustomRebar::kSampleLayer);
    if (colourClass5) {
        // Replaces the low four bits of the line style with 5 and keeps the rest.
        marker->lineStyle = int32_t((uint32_t(marker->lineStyle) & ~0xFu) | 5u);
        marker->applyColourClassRenderQueue();
    }
    marker->setCustomColour({1.0f, 0.0f, 0.0f});
    marker->setColourFlags(1);
    marker->setVisible(true);
    return marker;
}

// Plus sign, minus sign and square of the sample's ends.
std::shared_ptr<Shape3D> makeCrossMarker()
{
    return makeSampleMarker({{Vector3(0.1f, 0, 0), Vector3(-0.1f, 0, 0)}, {Vector3(0, 0, 0.1f), Vector3(0, 0, -0.1f)}},
                            false, true);
}

std::shared_ptr<Shape3D> makeBarMarker()
{
    return makeSampleMarker({{Vector3(0.1f, 0, 0), Vector3(-0.1f, 0, 0)}}, false, true);
}

std::shared_ptr<Shape3D> makeSquareMarker()
{
    return makeSampleMarker({{Vector3(0.05f, 0, 0.05f), Vector3(0.05f, 0, -0.05f), Vector3(-0.05f, 0, -0.05f),
                              Vector3(-0.05f, 0, 0.05f)}},
                            true, false);
}

bool sampleMarkerHighlighted(const Shape3D& marker)
{
    return (marker.stateFlags & BaseObject::kHighlighted) != 0;
}

void refreshSampleObject(BaseObject& object)
{
    object.markRenderDataDirty();
    queueObjectRefresh(&object);
}

}  // namespace

// The view works with the first bar of the batch. The pointer is borrowed, and null is a normal
// answer that callers test for.
RebarData* GUI_CustomRebar::sampleBar() const
{
    if (!sampleBatch || sampleBatch->rebars.empty())
        return nullptr;
    return sampleBatch->rebars.front().get();
}

std::array<float, 2> GUI_CustomRebar::sampleAreaSize() const
{
    return {sampleRect[2] - sampleRect[0], sampleRect[3] - sampleRect[1]};
}

// Takes a point relative to the batch; the origin falls on the centre of the area. With a camera
// width of 4 and an area 400 pixels wide, x = 1 gives (0.25 + 0.5) * 400 = 300. update() does the
// reverse.
std::array<float, 2> GUI_CustomRebar::samplePixel(const Vector3& local) const
{
    const auto [w, h] = sampleAreaSize();
    return {(local.x / cameraWidth + 0.5f) * w, (local.z / cameraHeight + 0.5f) * h};
}

// ---- the scene ---------------------------------------------------------------------------------------

void GUI_CustomRebar::buildSampleScene()
{
    sampleBatch = std::make_shared<RebarBatch>();
    sampleBatch->setLayerIndex(kSampleLayer);
    sampleBatch->setPosition(kSampleBatchPosition, false, false);
    sampleBatch->setCustomColour({0.0f, 0.0f, 0.0f});
    sampleBatch->setColourFlags(1);
    sampleBatch->setVisible(false);
    annotationShape = makeShape3D();
    annotationShape->outline = std::make_shared<MultiLine>();
    annotationShape->setLayerIndex(kSampleLayer);
    annotationShape->setCustomColour({1.0f, 0.0f, 0.0f});
    annotationShape->setColourFlags(1);
    annotationShape->setVisible(false);
    annotationText = TextBatch::create();
    annotationText->setLayerIndex(kSampleLayer);
    if (GUIManager* overlay = GUIManager::getSingletonPtr())
        overlay->registerBatch(annotationText);

    CEGUI::Window* area = window("mArea");
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // Without the area or the main window the shapes and texts exist but there is no viewport; the
    // methods that need one test sampleView_ or samplePackage().
    if (!area || !main)
        return;
    sampleView_ = std::make_unique<SampleViewport>();
    GUI_Main::ViewPortStruct& view = main->makeViewport(sampleView_->view, area);
    if (view.imageWindow) {
        // Behind the length boxes, which are children of the same area.
        view.imageWindow->moveToBack();
        // Without this a click on the picture would lift it over the length boxes.
        view.imageWindow->setRiseOnClickEnabled(false);
        view.imageWindow->setUserString(GUI_Main::kDialogViewMark, "1");
        using CEGUI::Event;
        view.imageWindow->subscribeEvent(CEGUI::Window::EventMouseButtonDown,
                                         Event::Subscriber(&GUI_CustomRebar::onSamplePressEvent, this));
        view.imageWindow->subscribeEvent(VORN::GuiEvents::CursorActivate,
                                         Event::Subscriber(&GUI_CustomRebar::onSampleActivateEvent, this));
        view.imageWindow->subscribeEvent(CEGUI::Window::EventMouseMove,
                                         Event::Subscriber(&GUI_CustomRebar::onSampleMoveEvent, this));
        view.imageWindow->subscribeEvent(CEGUI::Window::EventMouseLeavesSurface,
                                         Event::Subscriber(&GUI_CustomRebar::onSampleLeftEvent, this));
    }
    // The package starts disabled and draws nothing until showSampleScene(true) enables it.
    if (RenderPackage* package = samplePackage()) {
        package->visibilityMask = kSampleMask;
        package->backgroundColour = {0.667f, 0.667f, 0.667f, 1.0f};
        package->enabled = false;
        if (VORN::Camera* camera = package->camera) {
            camera->setProjectionType(VORN::PT_ORTHOGRAPHIC);
            // Looking down -y: x to the right, z downwards on the screen.
            camera->setOrientation(VORN::Quaternion(Vector3::UNIT_X, Vector3::NEGATIVE_UNIT_Z, Vector3::UNIT_Y));
            camera->setPosition(kSampleCameraPosition);
            camera->setNearClipDistance(0.1f);
            camera->setFarClipDistance(100.0f);
        }
    }
    pushCameraWindow();
}

// The stored pointer may outlive the package, so it is only compared with the render manager's
// present list and handed out if found there. Other methods go through this one before they touch
// the package.
RenderPackage* GUI_CustomRebar::samplePackage() const
{
    RenderManager* render = RenderManager::getSingletonPtr();
    if (!sampleView_ || !sampleView_->view.package || !render)
        return nullptr;
    const auto& all = render->packages;
    return std::find(all.begin(), all.end(), sampleView_->view.package) != all.end() ? sampleView_->view.package
                                                                                    : nullptr;
}

void GUI_CustomRebar::releaseSampleScene()
{
    if (annotationText)
        if (GUIManager* overlay = GUIManager::getSingletonPtr())
            overlay->unregisterBatch(annotationText.get());
    // The view leaves the listeners before the package is deleted and before sampleView_ is freed,
    // so no list keeps a dead pointer. A package already gone gives null here and is not deleted a
    // second time.
    if (RenderPackage* package = samplePackage()) {
        std::erase(package->listeners, static_cast<RenderListenre*>(&sampleView_->view));
        delete package;
    }
    if (sampleView_ && sampleView_->view.imageWindow)
        CEGUI::WindowManager::getSingleton().destroyWindow(sampleView_->view.imageWindow);
    sampleView_.reset();
}

void GUI_CustomRebar::resizeSampleView()
{
    if (!sampleView_)
        return;
    // A pointer to a package that no longer exists is cleared first, so that resize() does not
    // work with it.
    if (!samplePackage())
        sampleView_->view.package = nullptr;
    sampleView_->view.resize();
    pushCameraWindow();
}

void GUI_CustomRebar::pushCameraWindow()
{
    RenderPackage* package = samplePackage();
    if (!package || !package->camera)
        return;
    VORN::Camera* camera = package->camera;
    camera->setAspectRatio(cameraWidth / cameraHeight);
    camera->setOrthoWindow(cameraWidth, cameraHeight);
    package->referenceWidth = cameraWidth;
    package->referenceHeight = cameraHeight;
}

// Index 0 belongs to the first vertex and 1 to the last, in all three arrays. Other methods test
// markersMade_ and then use the markers without a null check.
void GUI_CustomRebar::makeMarkers()
{
    if (markersMade_)
        return;
    for (size_t k = 0; k < 2; ++k) {
        addMarkers[k] = makeCrossMarker();
        endMarkers[k] = makeSquareMarker();
        removeMarkers[k] = makeBarMarker();
    }
    markersMade_ = true;
}

// Hiding resets everything, including a drag in progress. Showing only turns on the picture and
// its package; the markers, texts and bar appear with the next refreshSampleView().
void GUI_CustomRebar::showSampleScene(bool show)
{
    if (!show) {
        if (annotationShape)
            annotationShape->setVisible(false);
        if (annotationText)
            annotationText->setVisible(false);
        // No highlight outlives the showing: the pointer is elsewhere when the dialog returns.
        for (auto* markers : {&addMarkers, &endMarkers, &removeMarkers})
            for (auto& marker : *markers)
                if (marker) {
                    marker->setHighlighted(false);
                    marker->setVisible(false);
                }
        draggedEnd = -1;
        if (sampleBatch)
            sampleBatch->setVisible(false);
    }
    if (sampleView_ && sampleView_->view.imageWindow)
        sampleView_->view.imageWindow->setVisible(show);
    if (RenderPackage* package = samplePackage())
        package->enabled = show;
}

// ---- pointer -------------------------------------------------------------------------------------------

void GUI_CustomRebar::mouseMoved(const SDL_Event& event)
{
    if (event.type == SDL_MOUSEMOTION)
        mouseMoved(event.motion.x, event.motion.y);
}

// Only records the pointer; update() acts on it. The offset is counted from the middle of the
// area: with edges at 100 and 500 a pointer at 400 gives 400 - 100 - 200 = 100. Leaving the area
// ends the drag and keeps the last offset.
bool GUI_CustomRebar::mouseMoved(int x, int y)
{
    float px = float(x), py = float(y);
    if (CEGUI::Window* root = rootWindow()) {
        const CEGUI::Rectf r = root->getUnclippedOuterRect().get();
        px -= r.left();
        py -= r.top();
    }
    if (px > sampleRect[0] && px < sampleRect[2] && py > sampleRect[1] && py < sampleRect[3]) {
        cursorOffset = {int(px - sampleRect[0] - (sampleRect[2] - sampleRect[0]) * 0.5f),
                        int(py - sampleRect[1] - (sampleRect[3] - sampleRect[1]) * 0.5f)};
    } else {
        draggedEnd = -1;
        // update() would not clear this highlight, because the recorded offset does not change
        // outside the area.
        for (auto& marker : endMarkers)
            if (marker && sampleMarkerHighlighted(*marker)) {
                marker->setHighlighted(false);
                refreshSampleObject(*marker);
            }
    }
    return true;
}

bool GUI_CustomRebar::onSampleMoveEvent(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const CEGUI::MouseEventArgs&>(args);
    mouseMoved(int(e.position.d_x), int(e.position.d_y));
    return true;
}

bool GUI_CustomRebar::onSampleLeftEvent(const CEGUI::EventArgs& args)
{
    // The cursor left the sample image: onto a length box it is still inside "mArea" and the
    // drag goes on; anywhere else the drag ends.
    const auto& e = static_cast<const CEGUI::MouseEventArgs&>(args);
    mouseMoved(int(e.position.d_x), int(e.position.d_y));
    return true;
}

void GUI_CustomRebar::update(double seconds)
{
    GUI_Base::update(seconds);
    if (!visible || !markersMade_)
        return;
    if (RenderPackage* package = samplePackage(); package && !package->targets[0])
        return;
    // Work is done only when the pointer has moved. A marker that comes to lie under a resting
    // pointer is therefore lit at the next movement, not before.
    if (cursorOffset == lastCursorOffset)
        return;
    const auto [aw, ah] = sampleAreaSize();
    if (aw <= 0 || ah <= 0)
        return;
    // The reverse of samplePixel, in world coordinates: an offset of 100 in an area 400 wide with
    // a camera width of 4 is 1 unit right of the centre, x = -99. y is the batch's, so the
    // distances below are measured in the drawing plane.
    const Vector3 p(float(cursorOffset[0]) / aw * cameraWidth + kSampleCameraPosition.x, kSampleBatchPosition.y,
                    float(cursorOffset[1]) / ah * cameraHeight + kSampleCameraPosition.z);
    for (auto* markers : {&addMarkers, &endMarkers, &removeMarkers})
        for (size_t k = 0; k < 2; ++k) {
            Shape3D* marker = (*markers)[k].get();
            if (!marker)
                continue;
            const float d = marker->getPosition().distance(p);
            const bool dragged = markers == &endMarkers && draggedEnd == int(k);
            // A highlight is what a press acts on later. The dragged end keeps its highlight even
            // beyond the pick radius, since the steps of the angle and the smallest length can
            // hold it away from the pointer.
            if (d < pickRadius && !sampleMarkerHighlighted(*marker)) {
                marker->setHighlighted(true);
                refreshSampleObject(*marker);
            } else if (d > pickRadius && sampleMarkerHighlighted(*marker) && !dragged) {
                marker->setHighlighted(false);
                refreshSampleObject(*marker);
            }
        }
    lastCursorOffset = cursorOffset;

    RebarData* bar = sampleBar();
    if (draggedEnd != -1 && bar && !bar->getShape().lines.empty() && bar->getShape().lines.front().vertices.size() >= 2) {
        auto& vertices = bar->getShape().lines.front().vertices;
        const size_t moved = draggedEnd == 0 ? 0 : vertices.size() - 1;
        const size_t neighbour = draggedEnd == 0 ? 1 : vertices.size() - 2;
        const SingleLine::Vertex& n = vertices[neighbour];
        const Vector3 q = kSampleBatchPosition + bar->offset + Vector3(n.x, n.y, n.z);
        const Vector3 v = p - q;
        const float length = v.length();
        // acos covers 0 to 180 degrees; a pointer not below the neighbour on the screen is
        // mirrored to 360 - alpha. Rounding goes down to a multiple of 5: 47.3 becomes 45, and the
        // same angle above the neighbour, 312.7, becomes 310.
        double alpha = length > 0 ? std::acos(std::clamp(double(v.x) / double(length), -1.0, 1.0)) * kSampleDegrees : 0;
        if (!(v.z > 0))
            alpha = 360.0 - alpha;
        alpha = std::floor(alpha / 5.0) * 5.0;
        // Keeps the end off its neighbour. With the pointer exactly on the neighbour, alpha is 360
        // and the end goes to the right at the smallest length.
        const float l = std::max(length, minSegmentLength);
        const double a = alpha / kSampleDegrees;
        vertices[moved].x = n.x + float(std::cos(a)) * l;
        vertices[moved].y = n.y;
        vertices[moved].z = n.z + float(std::sin(a)) * l;
        bar->getShape().lines.front().cacheStale = true;
        bar->markOwnerDirty();
        bar->rebuildPending = true;
        if (sampleBatch)
            refreshSampleObject(*sampleBatch);
        refreshSampleView();
        // The drag is copied into the library's template at once. The typed lengths are not
        // touched: dragging changes the direction of the end segment, not its number.
        if (currentIndex >= 0 && size_t(currentIndex) < shapes.size()) {
            CustomRebarShape& s = shapes[size_t(currentIndex)];
            if (s.stirrupKind == 0 && s.templateBar)
                s.templateBar->copyFrom(*bar);
        }
    }
}

bool GUI_CustomRebar::onSamplePressEvent(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const CEGUI::MouseEventArgs&>(args);
    if (e.button == CEGUI::LeftButton)
        onSamplePressHold();
    return true;
}

bool GUI_CustomRebar::onSampleActivateEvent(const CEGUI::EventArgs&)
{
    onSampleActivate();
    return true;
}

// Decides by the highlights that update() has set, without measuring the pointer's distance again.
// An end marker starts a drag; after that at most one of the add and remove markers is obeyed, in
// the order tested.
void GUI_CustomRebar::onSamplePressHold()
{
    for (size_t k = 0; k < 2; ++k)
        if (endMarkers[k] && sampleMarkerHighlighted(*endMarkers[k]))
            draggedEnd = int(k);
    RebarData* bar = sampleBar();
    if (!bar || bar->getShape().lines.empty())
        return;
    auto& vertices = bar->getShape().lines.front().vertices;
    if (vertices.empty())
        return;
    CustomRebarShape& s = currentShape();
    auto lit = [](const std::shared_ptr<Shape3D>& m) { return m && sampleMarkerHighlighted(*m); };
    if (lit(addMarkers[0])) {
        // The new vertex lies 0.5 to the left of the first and brings a length of 100. Vertices
        // and lengths must grow and shrink together at the same end, since length k belongs to the
        // edge from vertex k to k + 1.
        SingleLine::Vertex first = vertices.front();
        first.x -= 0.5f;
        first.arcValue = 0;
        vertices.insert(vertices.begin(), first);
        s.segmentLengths.insert(s.segmentLengths.begin(), 100);
    } else if (lit(addMarkers[1])) {
        SingleLine::Vertex last = vertices.back();
        last.x += 0.5f;
        last.arcValue = 0;
        vertices.push_back(last);
        s.segmentLengths.push_back(100);
    } else if (vertices.size() >= 3 && lit(removeMarkers[0])) {
        // At least three vertices are required for a removal, so one segment remains.
        vertices.erase(vertices.begin());
        if (!s.segmentLengths.empty())
            s.segmentLengths.erase(s.segmentLengths.begin());
    } else if (vertices.size() >= 3 && lit(removeMarkers[1])) {
        vertices.pop_back();
        if (!s.segmentLengths.empty())
            s.segmentLengths.pop_back();
    } else {
        return;
    }
    bar->getShape().lines.front().cacheStale = true;
    if (s.stirrupKind == 0 && s.templateBar)
        s.templateBar->copyFrom(*bar);
    if (CEGUI::Window* area = window("mArea"))
        area->invalidate();
    bar->markOwnerDirty();
    bar->rebuildPending = true;
    if (sampleBatch)
        refreshSampleObject(*sampleBatch);
    // zoomToFit returns without a refresh when the shape already fits, so the markers, angles and
    // boxes are brought up to date by the calls after it.
    zoomToFit();
    refreshSampleView();
    updateLengthEditors();
}

// The scale changes when the drag is over; update() leaves the camera alone, so the picture does
// not rescale under the pointer during a drag.
void GUI_CustomRebar::onSampleActivate()
{
    draggedEnd = -1;
    zoomToFit();
}

// ---- camera ---------------------------------------------------------------------------------------------

void GUI_CustomRebar::zoomToFit()
{
    RebarData* bar = sampleBar();
    if (!bar || bar->getShape().lines.empty() || bar->getShape().lines.front().vertices.empty())
        return;
    Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (const auto& v : bar->getShape().lines.front().vertices) {
        lo.makeFloor(Vector3(v.x, v.y, v.z));
        hi.makeCeil(Vector3(v.x, v.y, v.z));
    }
    const Vector3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
    const float w = cameraWidth, ht = cameraHeight;
    // The camera stays centred on the batch, so what counts is the farthest reach from the origin,
    // plus a margin of 0.5. A line from x = -0.5 to 0.5 has centre 0 and half width 0.5, which
    // gives cx = 1.
    const float cx = std::fabs(c.x) + 0.5f + h.x;
    const float cz = std::fabs(c.z) + 0.5f + h.z;
    if (w / 2 < cx) {
        // For cx = 1 the width becomes 2.5, so half of it, 1.25, covers the shape. A quarter of it
        // is less than cx, so the next call does not shrink the window again. Both branches keep
        // the ratio of width to height.
        cameraWidth = 2.5f * cx;
        cameraHeight = 2.5f * cx / (w / ht);
    } else if (ht / 2 < cz) {
        cameraWidth = (w / ht) * 2.5f * cz;
        cameraHeight = 2.5f * cz;
    } else if (w / 4 > cx && ht / 4 > cz) {
        // Shrinks by one step per call, and only if the shape takes up less than half the window
        // both ways. A width above 4 * cx is still above 3 * cx afterwards, so the shape keeps
        // fitting.
        cameraWidth = 0.75f * w;
        cameraHeight = 0.75f * ht;
    } else {
        return;
    }
    pushCameraWindow();
    placeMarkers();
    updateLengthEditors();
}

// ---- markers, annotations and length boxes ----------------------------------------------------------------

void GUI_CustomRebar::placeMarkers()
{
    RebarData* bar = sampleBar();
    if (!bar || bar->getShape().lines.empty() || bar->getShape().lines.front().vertices.empty() || !markersMade_)
        return;
    const auto& vertices = bar->getShape().lines.front().vertices;
    // The add markers stand above the ends and the remove markers below them, since z runs
    // downwards on the screen. They share the level of the bar's vertices, which lets update()
    // compare plain distances.
    const Vector3 s = kSampleBatchPosition + Vector3(vertices.front().x, vertices.front().y, vertices.front().z);
    const Vector3 e = kSampleBatchPosition + Vector3(vertices.back().x, vertices.back().y, vertices.back().z);
    addMarkers[0]->setPosition(s + Vector3(-0.2f, 0, -0.2f), false, false);
    addMarkers[1]->setPosition(e + Vector3(0.2f, 0, -0.2f), false, false);
    removeMarkers[0]->setPosition(s + Vector3(-0.2f, 0, 0.2f), false, false);
    removeMarkers[1]->setPosition(e + Vector3(0.2f, 0, 0.2f), false, false);
    endMarkers[0]->setPosition(s, false, false);
    endMarkers[1]->setPosition(e, false, false);
}

// Appends to annotationShape and annotationText without clearing them, so the caller empties both
// first.
void GUI_CustomRebar::addAngleAnnotations(const SingleLine& line)
{
    const auto& vs = line.vertices;
    for (size_t i = 1; i + 1 < vs.size(); ++i) {
        const Vector3 v(vs[i].x, vs[i].y, vs[i].z);
        Vector3 a = v - Vector3(vs[i - 1].x, vs[i - 1].y, vs[i - 1].z);
        Vector3 b = Vector3(vs[i + 1].x, vs[i + 1].y, vs[i + 1].z) - v;
        if (a.length() <= 0 || b.length() <= 0)
            continue;
        a.normalise();
        b.normalise();
        const double theta = std::acos(std::clamp(double(a.dotProduct(b)), -1.0, 1.0)) * kSampleDegrees;
        // Straight corners have no angle to show, and their chord would run through the vertex,
        // leaving no direction to normalise. At 180 degrees the segment folds back and both ends
        // of the arc coincide.
        if (std::fabs(theta) < 1 || std::fabs(theta - 180) < 1)
            continue;
        const Vector3 p0 = v - a * 0.2f, p1 = v + b * 0.2f;
        SingleLine arc;
        arc.vertices.push_back(SingleLine::Vertex(p0));
        // Points on the chord from p0 to p1 are pushed out to a distance of 0.2 from the vertex.
        // With the two ends this makes 97 points, in order from the incoming edge to the outgoing
        // one.
        for (int l = 95; l >= 1; --l) {
            Vector3 d = p1 + (p0 - p1) * (float(l) / 96.0f) - v;
            d.normalise();
            arc.vertices.push_back(SingleLine::Vertex(v + d * 0.2f));
        }
        arc.vertices.push_back(SingleLine::Vertex(p1));
        annotationShape->outline->addLine(arc);

        Vector3 towards = (p0 + p1) * 0.5f - v;
        towards.normalise();
        std::shared_ptr<TextElement> text = annotationText->addText();
        if (!text)
            continue;
        // The label is the interior angle: a turn of 135 degrees reads 45°. It stands at 0.3 from
        // the vertex on the inside of the bend, just beyond the arc.
        const std::string label = std::to_string(180 - int(std::lround(theta))) + "°";
        text->setTextUtf8(label.c_str());
        text->setSpaceMode(1);
        text->setFontSize(0.1f);
        text->setTextColour(VORN::ColourValue(1, 0, 0, 1));
        text->setAlignment(1, 1);
        // Turned by -90 degrees about x, the text lies in the drawing plane and faces the camera
        // above.
        text->setOrientation(VORN::Quaternion(VORN::Radian(float(-90.0 / kSampleDegrees)), Vector3::UNIT_X));
        text->setPosition(annotationShape->getPosition() + v + towards * 0.3f);
        text->setVisibilityFlags(kSampleMask);
        text->setVisible(true);
    }
}

void GUI_CustomRebar::refreshSampleView()
{
    if (sampleBatch)
        sampleBatch->setVisible(true);
    const int i = selectedShapeIndex();
    if (i < 0 || size_t(i) >= shapes.size() || !markersMade_)
        return;
    std::array<std::shared_ptr<Shape3D>, 6> all{addMarkers[0],    addMarkers[1],    endMarkers[0],
                                                endMarkers[1],    removeMarkers[0], removeMarkers[1]};
    // The ends of a stirrup cannot be edited, so its markers and angles are hidden and just the
    // length boxes are brought up to date.
    if (shapes[size_t(i)].stirrupKind != 0) {
        for (auto& marker : all)
            marker->setVisible(false);
        annotationShape->setVisible(false);
        annotationText->setVisible(false);
        updateLengthEditors();
        return;
    }
    for (auto& marker : all) {
        marker->setVisible(true);
        refreshSampleObject(*marker);
    }
    annotationShape->setVisible(true);
    annotationText->setVisible(true);
    RebarData* bar = sampleBar();
    const SingleLine* line = bar && !bar->getShape().lines.empty() ? &bar->getShape().lines.front() : nullptr;
    // Matches the rule in onSamplePressHold: a line of one segment has nothing to remove.
    if (line && line->vertices.size() == 2)
        for (auto& marker : removeMarkers)
            marker->setVisible(false);
    placeMarkers();
    annotationShape->outline->clear();
    annotationText->clear();
    // The result is not used; the call sees to it that selectionHistory has an entry.
    currentShape();
    // Has to be set before the annotations are added, because each text adds the position of
    // annotationShape to its own.
    const Vector3 at = kSampleBatchPosition + (bar ? bar->offset : Vector3::ZERO);
    annotationShape->setPosition(at, false, false);
    if (line)
        addAngleAnnotations(*line);
    annotationShape->setLayerIndex(kSampleLayer);
    annotationShape->setCustomColour({1.0f, 0.0f, 0.0f});
    refreshSampleObject(*annotationShape);
    annotationText->markDirty();
    annotationShape->setVisible(true);
    annotationText->setVisible(true);
    updateLengthEditors();
}

void GUI_CustomRebar::updateLengthEditors()
{
    const int i = selectedShapeIndex();
    if (i < 0 || size_t(i) >= shapes.size())
        return;
    const CustomRebarShape& s = shapes[size_t(i)];
    const size_t n = s.segmentLengths.size();
    const bool ordinary = s.stirrupKind == 0;
    for (const char* name : {"mCustomReabarFlatDiameter", "Label2", "Label22"})
        if (CEGUI::Window* w = window(name))
            w->setVisible(ordinary);
    CEGUI::Window* area = window("mArea");
    CEGUI::Window* sample = window("EditboxSample");
    if (!area || !sample)
        return;
    restoreUpdatingFlag scope(updating);
    // Boxes are cloned when a shape needs more than there are, then kept; surplus ones are hidden
    // below. The name's number is the box's index in lengthEditors.
    while (lengthEditors.size() < n) {
        CEGUI::Window* box = sample->clone(false);
        box->setName("EditboxSample_" + std::to_string(lengthEditors.size()));
        // Enter and leaving the box both end in onEditEvent, so a typed length is handed over
        // either way.
        box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                            CEGUI::Event::Subscriber(&GUI_CustomRebar::onEditEvent, this));
        box->subscribeEvent(CEGUI::Window::EventDeactivated,
                            CEGUI::Event::Subscriber(&GUI_CustomRebar::onEditEvent, this));
        area->addChild(box);
        lengthEditors.push_back(box);
    }
    for (size_t k = 0; k < lengthEditors.size(); ++k)
        lengthEditors[k]->setVisible(k < n);

    const CEGUI::Sizef box = sample->getPixelSize();
    auto place = [&](size_t k, const Vector3& p) {
        const auto [x, y] = samplePixel(p);
        lengthEditors[k]->setPosition(
            CEGUI::UVector2(CEGUI::UDim(0, x - box.d_width / 2), CEGUI::UDim(0, y - box.d_height / 2)));
    };
    if (ordinary) {
        RebarData* bar = sampleBar();
        if (bar && !bar->getShape().lines.empty()) {
            const auto& vs = bar->getShape().lines.front().vertices;
            // Bounded by the lengths and by the vertices, so a shape with more lengths than edges
            // leaves the extra boxes where they were.
            for (size_t k = 0; k < n && k + 1 < vs.size(); ++k) {
                const Vector3 a(vs[k].x, 0, vs[k].z), b(vs[k + 1].x, 0, vs[k + 1].z);
                Vector3 t = b - a;
                t.normalise();
                // The box stands beside the middle of its segment, shifted at right angles to it.
                // For a segment going right, t = (1, 0, 0), the shift is towards +z, which is
                // below the line on the screen; drawn in the opposite direction it would be above.
                place(k, (a + b) * 0.5f + Vector3(-t.z, 0, t.x) * minSegmentLength);
            }
        }
    } else if (s.hoopBar) {
        // The hoop's own size; a hoop that never had one set gives its drawn extent.
        float width = 0, height = 0;
        if (auto* hoop = dynamic_cast<RebarData_Hooping*>(s.hoopBar.get()); hoop && hoop->hoopWidth > 0) {
            width = hoop->hoopWidth;
            height = hoop->hoopHeight;
        } else if (!s.hoopBar->getShape().lines.empty()) {
            Vector3 hi, lo;
            s.hoopBar->getShape().getBounds(hi, lo);
            if (hi.x >= lo.x) {
                width = hi.x - lo.x;
                height = hi.z - lo.z;
            }
        }
        // buildRebar reads the first length as the height, so its box sits at the middle of the
        // right side; the second, the width, sits on the centre line a quarter of the height down.
        if (n > 0)
            place(0, Vector3(width * 0.5f, 0, 0));
        if (n > 1)
            place(1, Vector3(0, 0, height * 0.25f));
    }
    // At least n boxes exist after the loop above. Text that was typed but not yet accepted is
    // overwritten with the stored length.
    for (size_t k = 0; k < n; ++k)
        lengthEditors[k]->setText(std::to_string(s.segmentLengths[k]));
    area->invalidate();
}

}  // namespace zel
