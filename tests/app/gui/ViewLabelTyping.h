// Window tests typing into a label of the 3D view as the user does: the pointer goes to the
// label's screen pixel, a double click starts editing there, the keys replace the text and
// Return ends the edit; or the left button drags the label of a dimension along it. For a window test fixture with frames, framesUntil and geometryOf; the
// test sets viewWindow to the X window of the main window. Each step waits until the program
// shows it took the input (the label under the pointer, the text typed, the edit over): the
// virtual X server hands the events over late on a loaded machine, and a fixed number of frames
// then passes before they came.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "WindowSearch.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Ray.h"
#include "vorn/core/SceneNode.h"

namespace apptest {

template <class Fixture>
class ViewLabelTyping : public Fixture {
protected:
    using Fixture::Fixture;

    // The world point at the middle of a label of a text batch.
    static VORN::Vector3 labelCentre(const zel::TextElement& e)
    {
        const VORN::Vector3 c((e.bounds[0] + e.bounds[2]) / 2, (e.bounds[1] + e.bounds[3]) / 2, 0);
        const VORN::Vector3 local = e.position + e.scale * (e.orientation * c);
        const auto batch = e.batch.lock();
        VORN::SceneNode* node = batch ? batch->sceneNode() : nullptr;
        if (!node)
            return local;
        return node->_getDerivedOrientation() * (node->_getDerivedScale() * local) + node->_getDerivedPosition();
    }
    // The screen pixel over a world point: the view maps the pixels linearly onto the plane
    // through the point square to the view direction.
    std::pair<int, int> pixelOver(const VORN::Vector3& world)
    {
        zel::GUI_Main& main = zel::GUI_Main::getSingleton();
        const auto rect = main.viewportPixelRect();
        const int x0 = int(rect[0] + rect[2] / 2), y0 = int(rect[1] + rect[3] / 2);
        VORN::Ray centre;
        main.buildPickRay(x0, y0, centre);
        const VORN::Plane plane(centre.getDirection(), world);
        const auto at = [&](int x, int y) {
            VORN::Ray ray;
            main.buildPickRay(x, y, ray);
            const auto [hit, t] = ray.intersects(plane);
            return hit ? ray.getPoint(t) : ray.getOrigin();
        };
        const VORN::Vector3 o = at(x0, y0), ex = at(x0 + 100, y0) - o, ey = at(x0, y0 + 100) - o, d = world - o;
        // d = a ex + b ey in the plane, by the normal equations.
        const float xx = ex.dotProduct(ex), xy = ex.dotProduct(ey), yy = ey.dotProduct(ey);
        const float dx = d.dotProduct(ex), dy = d.dotProduct(ey), det = xx * yy - xy * xy;
        const float a = (dx * yy - dy * xy) / det, b = (dy * xx - dx * xy) / det;
        const std::map<std::string, int> g = this->geometryOf(viewWindow);
        return {g.at("X") + x0 + int(std::lround(a * 100)), g.at("Y") + y0 + int(std::lround(b * 100))};
    }
    // A double click on the label starts editing there (the double click looks for the label
    // under the pointer itself). Both presses go in one xdotool call, which ends once the X
    // server took them: the next frame finds them queued together.
    // The program tells a double click by the time between the two presses as it handles them,
    // so one slow frame between them (a loaded machine) splits it into two single clicks: the
    // double click is given again until the label edits.
    bool startEditing(zel::TextElement& label)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto [x, y] = pixelOver(labelCentre(label));
            xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
            xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
            if (this->framesUntil([&] { return label.editing; }, kInputMs / 3))
                return true;
        }
        return false;
    }
    // Deletes the edited text by keys: the cursor to the end, then back over every character;
    // true once the label is empty.
    bool clearText(const zel::TextElement& label)
    {
        const size_t n = label.text.size();
        for (size_t i = 0; i < n; ++i)
            xdotool({"key", "Right"});
        for (size_t i = 0; i < n; ++i)
            xdotool({"key", "BackSpace"});
        return this->framesUntil([&] { return label.text.empty(); }, kInputMs);
    }
    // Types the text into the edited label; true once the label shows it.
    bool typeText(const zel::TextElement& label, const std::string& text)
    {
        const std::string before = label.text.asUTF8();
        // "--": a text with a leading minus is typed, not read as an option.
        xdotool({"type", "--delay", "40", "--", text});
        return this->framesUntil([&] { return label.text.asUTF8() == before + text; }, kInputMs);
    }
    // The edited text replaced by typing, then Return; true once the edit is over.
    bool replaceText(zel::TextElement& label, const std::string& text)
    {
        if (!clearText(label) || !typeText(label, text))
            return false;
        xdotool({"key", "Return"});
        return this->framesUntil([&] { return !label.editing; }, kInputMs);
    }

    // Drags the label by the left button over the given displacement of the world: the pointer
    // presses on the label (once the program saw it there), moves in steps to the
    // end and lets go there (once the program followed it). The change the dimension showed
    // before the release (millimetres) goes to shownMm and the label's text to heldText; done
    // tells what to wait for after the release. True once each step was taken.
    template <class Done>
    bool dragLabel(zel::TextElement& label, const VORN::Vector3& displacement, long& shownMm, std::string& heldText,
                   Done done)
    {
        zel::GUI_Main& main = zel::GUI_Main::getSingleton();
        const VORN::Vector3 from = labelCentre(label);
        const auto [x0, y0] = pixelOver(from);
        const auto [x1, y1] = pixelOver(from + displacement);
        const std::map<std::string, int> g = this->geometryOf(viewWindow);
        const auto pointerAt = [&](int x, int y) {
            return main.pointerX == x - g.at("X") && main.pointerY == y - g.at("Y");
        };
        xdotool({"mousemove", "--sync", std::to_string(x0), std::to_string(y0)});
        if (!this->framesUntil([&] { return pointerAt(x0, y0); }, kInputMs))
            return dragFailed("the pointer did not reach the label");
        // The label takes the pointer once it was laid out and its pick mesh made.
        const auto labelUnderPointer = [&] {
            VORN::Ray ray;
            return main.buildPickRay(x0 - g.at("X"), y0 - g.at("Y"), ray) && main.dimensionLabelAt(ray).get() == &label;
        };
        if (!this->framesUntil(labelUnderPointer, kInputMs))
            return dragFailed("the label does not take the pointer");
        xdotool({"mousedown", "1"});
        if (!this->framesUntil([&] { return main.dimensionDrag.holding(); }, kInputMs))
            return dragFailed("the press holds no dimension");
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i) {
            const int x = x0 + (x1 - x0) * i / kSteps, y = y0 + (y1 - y0) * i / kSteps;
            xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
            if (!this->framesUntil([&] { return pointerAt(x, y); }, kInputMs))
                return dragFailed("the pointer did not reach step " + std::to_string(i));
        }
        if (!this->framesUntil([&] { return main.dimensionDrag.dragging(); }, kInputMs))
            return dragFailed("the dimension is not dragged");
        shownMm = std::lround(double(main.dimensionDrag.change()) * 1000.0);
        heldText = label.text.asUTF8();
        xdotool({"mouseup", "1"});
        if (!this->framesUntil([&] { return !main.dimensionDrag.holding() && done(); }, kInputMs))
            return dragFailed("the release was not taken as wanted");
        return true;
    }
    // The pointer to the pixel over a world point, once the program has taken it there.
    bool pointTo(const VORN::Vector3& world)
    {
        zel::GUI_Main& main = zel::GUI_Main::getSingleton();
        const auto [x, y] = pixelOver(world);
        const std::map<std::string, int> g = this->geometryOf(viewWindow);
        xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        return this->framesUntil([&] { return main.pointerX == x - g.at("X") && main.pointerY == y - g.at("Y"); },
                                 kInputMs);
    }
    // A click on what lies at a world point once the program hovers it (hovered() over the main
    // window's hovered object): a line drawn through the point may lie a pixel or two off the
    // point's own pixel, so the pixels around it are tried. The pointer first comes from a few
    // pixels away, since a pointer resting on the spot sends no motion. False when nothing wanted
    // came under the pointer.
    template <class Hovered>
    bool clickWhenHovered(const VORN::Vector3& world, Hovered hovered)
    {
        zel::GUI_Main& main = zel::GUI_Main::getSingleton();
        const auto [x, y] = pixelOver(world);
        xdotool({"mousemove", "--sync", std::to_string(x + 12), std::to_string(y + 12)});
        this->frames(3);
        for (int r = 0; r <= 6; r += 2)
            for (int dx = -r; dx <= r; dx += std::max(r, 1))
                for (int dy = -r; dy <= r; dy += std::max(r, 1)) {
                    xdotool({"mousemove", "--sync", std::to_string(x + dx), std::to_string(y + dy)});
                    if (!this->framesUntil([&] { return hovered(main.selection.hoveredObject); }, 1500))
                        continue;
                    xdotool({"click", "1"});
                    this->frames(3);
                    return true;
                }
        return false;
    }

    // A click of the pointer on a plan point (y = 0) of the view, once the program has the
    // pointer there.
    bool clickPlan(float x, float z)
    {
        if (!pointTo(VORN::Vector3(x, 0, z)))
            return false;
        xdotool({"click", "1"});
        this->frames(3);
        return true;
    }
    // A click on a drawing entity in the view: at the middle of its outline's first segment, once
    // the program hovers it.
    bool clickEntity(const std::shared_ptr<zel::BaseObject>& entity)
    {
        const auto* shape = dynamic_cast<const zel::Shape3D*>(entity.get());
        if (!shape || !shape->outline || shape->outline->lines.empty() || shape->outline->lines[0].vertices.size() < 2)
            return false;
        const auto& v = shape->outline->lines[0].vertices;
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        entity->worldTransform(position, orientation, scale);
        const VORN::Vector3 local = (v[0].position() + v[1].position()) * 0.5f;
        return clickWhenHovered(position + orientation * (local * scale),
                                [&](const std::shared_ptr<zel::BaseObject>& o) { return o == entity; });
    }

    bool dragFailed(const std::string& why)
    {
        dragProblem = why;
        return false;
    }
    // Why the last dragLabel returned false.
    std::string dragProblem;

    // The longest wait for the program to take an input: far above what a loaded machine takes.
    static constexpr int kInputMs = 60000;

    std::string viewWindow;
};

}  // namespace apptest
