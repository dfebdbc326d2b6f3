// The flight's in-scene label: name and second text placed by the label placement, and a
// description of thickness, weight and bars below them.
#include <cmath>
#include <cstdio>
#include <mutex>

#include "floor/NameLabels.h"
#include "floor/ObjectNames.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/LabelColours.h"
#include "render/overlay/TextBatch.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

using VORN::Vector3;

namespace {

// Callers pass factor 1000 for a length and 2000 to turn a radius into a diameter: a radius of
// 0.006 gives "12". Rounding matters because 0.12f is stored slightly below 0.12, and truncation
// would print 119.
std::string millimetres(float metres, float factor)
{
    return std::to_string(std::lround(double(metres) * factor));
}

// A quarter turn back about X lays the text level, facing up, with its upward direction along -z.
// Rows further down the label therefore have a larger z.
const VORN::Quaternion kFlat(VORN::Radian(float(-M_PI / 2)), Vector3::UNIT_X);

}  // namespace

std::string subStairStair::labelDescription()
{
    const stairSetting* st = getStairSetting();
    const std::shared_ptr<subStairSetting> s = getActiveSetting();
    if (!st || !s)
        return {};
    // The scene font draws the grade symbols from its private-use characters.
    const std::string g = rebarGradeSymbolScene(st->rebarIntensity);
    char weight[32];
    // A weight of 2350 prints as "2.350"; snprintf cuts an overlong number to the buffer.
    std::snprintf(weight, sizeof weight, "%.3f", double(getWeight()) * 0.001);
    std::string out = "h=" + millimetres(s->mEditBoxStairThickness, 1000) + "\n";
    out += "W=" + std::string(weight) + "t\n";
    // Top bars come before the semicolon, bottom bars after it: radii 0.006 and 0.007 at 0.15
    // spacing read 12@150;14@150, with the grade symbol before each diameter.
    out += g + millimetres(s->mFlightLongitudinal_TopRadius, 2000) + "@" +
           millimetres(s->mFlightLongitudinal_TopSpace, 1000) + ";" + g +
           millimetres(s->mFlightLongitudinal_BottomRadius, 2000) + "@" +
           millimetres(s->mFlightLongitudinal_BottomSpace, 1000) + "\n";
    out += "F" + g + millimetres(s->mFlightHooping_Radius, 2000) + "@" + millimetres(s->mFlightHooping_Space, 1000) +
           "\n";
    return out;
}

// Tops the label up to six texts and keeps those already there, so repeated calls add nothing and
// handlers are bound once per text. The lock ends on return, before updateLabel takes the same
// mutex.
void subStairStair::ensureLabelTexts()
{
    if (!labels)
        return;
    std::lock_guard<VORN::LightweightMutex> guard(mutex);
    while (labels->elementCount() < 6) {
        const size_t index = labels->elementCount();
        std::shared_ptr<TextElement> e = labels->addText();
        if (!e)
            break;
        if (!(e->orientation == kFlat))
            e->setOrientation(kFlat);
        e->setVisible(false);
        // The name field renames the flight, the second line sets its mould name.
        if (index == 0)
            bindNameLabelHandlers(*this, *labels, *e);
        else if (index == 1)
            bindSecondLineHandler(*this, *labels, *e);
    }
}

void subStairStair::updateLabel()
{
    // Scene texts belong to the application thread; a task that wants a label posts it there.
    if (!labelDirty || !onApplicationThread())
        return;
    const std::shared_ptr<Stair> stair = getStair();
    // Leaving here keeps labelDirty set, so a later call tries again once everything is in place.
    if ((number == -1 && name.empty()) || !stair || !stair->getOwner().lock() || !sceneNode() || !labels ||
        !labels->sceneNode() || !profile || profile->lines.empty() || profile->lines[0].vertices.size() < 6)
        return;
    const stairSetting& st = stair->setting;
    labelDirty = 0;
    ensureLabelTexts();
    const auto& v = profile->lines[0].vertices;
    // The stored profile already holds the edge-side offsets, so the difference gives the
    // shaft-side end. The outline takes whichever reaches further out: offsets of 0.1 at the shaft
    // and 0 at the edge move x0 out by 0.1.
    const float x0 = std::min(v[0].x, v[0].x - (bottomOffsetShaft - bottomOffsetEdge));
    const float x1 = std::max(v[4].x, v[4].x + (topOffsetShaft - topOffsetEdge));
    // A flipped flight is mirrored in z, so its outline extends towards negative z.
    const float w = st.flipStartFlight ? -flightWidth() : flightWidth();
    SingleLine outline;
    for (const Vector3& p : {Vector3(x0, 0, 0), Vector3(x1, 0, 0), Vector3(x1, 0, w), Vector3(x0, 0, w)}) {
        SingleLine::Vertex vx;
        vx.x = p.x;
        vx.z = p.z;
        outline.vertices.push_back(vx);
    }
    outline.closed = true;
    const LabelPlacement place = placeTextLabel(outline, getWorldXAxis(), 0.15f, true);
    const VORN::Quaternion turn(VORN::Radian(place.frameAngle), Vector3::UNIT_Y);
    labels->setOrientation(turn);
    Vector3 p = place.anchor, q(p.x, 0, p.z);
    const std::vector<std::shared_ptr<TextElement>> elements = labels->snapshot();
    if (elements.size() < 3)
        return;
    // With a second text present, the name moves up one row and leaves the anchor to that text.
    if (!elements[1]->text.empty())
        p.z -= 0.15f;
    double height = 0;
    if (const StepCompList* groups = st.flightSteps(flightIndex)) {
        // The anchor is in the label's turned frame; turning it back gives the x to compare with
        // the flight's length.
        const Vector3 turned = turn * p;
        if (turned.x > (x1 - x0) / 2) {
            for (const StepComp& c : *groups)
                height += double(c.count) * c.height;
        } else if (!groups->empty()) {
            // Four risers of the first group: at 0.17 each the label sits at 0.68 + 0.05 = 0.73.
            // The other branch uses the whole rise.
            height = 4.0 * groups->front().height;
        }
    }
    p.y = q.y = float(height) + 0.05f;
    const Vector3 axis = getWorldXAxis();
    if (std::abs(axis.x) > std::abs(axis.z)) {
        p.x += 0.2f;
        q.x += 0.2f;
    } else {
        p.z += 0.2f;
        q.z += 0.2f;
    }
    std::lock_guard<VORN::LightweightMutex> guard(mutex);
    // Moves of up to 1 mm are ignored, leaving the text untouched.
    if (elements[0]->position.distance(p) > 0.001f)
        elements[0]->setPosition(p);
    if (elements[1]->position.distance(q) > 0.001f)
        elements[1]->setPosition(q);
    TextElement& d = *elements[2];
    d.setPosition(q + Vector3(0, 0, 0.18f));
    d.setFontSize(0.15f);
    d.setSize(5 * 0.15f, 0.15f);
    const std::array<float, 3> text = sharedLabelColour(0);
    d.setTextColour(VORN::ColourValue(text[0], text[1], text[2], 1));
    d.setBackgroundColour(VORN::ColourValue(137 / 255.0f, 190 / 255.0f, 178 / 255.0f, 0.5f));
    d.setFrameColour(VORN::ColourValue(2 / 255.0f, 38 / 255.0f, 237 / 255.0f, 1));
    d.setFrameWidth(0.002f);
    d.setContentMargin(0.01f);
    d.setFramed(true);
    d.setShowBackground(true);
    const std::string description = labelDescription();
    d.setTextUtf8(description.c_str());
    d.setVisible(true);
}

}  // namespace zel
