// The column's in-scene label: its name texts along the outline, the size text, an information
// block with the detail's name, the weight and the reinforcement, and the markers of the H and B
// sides; all lying flat on the column in one text batch.
#include <cmath>
#include <iomanip>
#include <mutex>
#include <sstream>

#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "floor/NameLabelElements.h"
#include "floor/ObjectNames.h"
#include "geometry/MultiLine.h"
#include "layout/GeometryBounds.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/LabelColours.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/VisibilityFlags.h"

namespace zel {

namespace {

// The visibility bits that the label may replace; placeLabel keeps the renderables' other bits.
constexpr uint32_t kLabelUserBits = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;

// A quarter turn about x lays the upright text down: its face looks up along y and the top of its
// letters points to -z.
const VORN::Quaternion kFlat(VORN::Radian(float(-M_PI / 2)), VORN::Vector3::UNIT_X);

// The three channels are given from 0 to 255, but alpha already from 0 to 1.
VORN::ColourValue colour255(int r, int g, int b, float alpha)
{
    return VORN::ColourValue(r / 255.0f, g / 255.0f, b / 255.0f, alpha);
}

VORN::ColourValue labelColour()
{
    const std::array<float, 3> c = sharedLabelColour(0);
    return VORN::ColourValue(c[0], c[1], c[2], 1);
}

// A flat world-space text box: size, flags, colours, spacing and text, each written only when
// it differs.
void styleBox(TextElement& e, float fontSize, float width, bool flags, const VORN::ColourValue& background)
{
    if (e.fontSize != fontSize)
        e.setFontSize(fontSize);
    e.setSize(width, fontSize);
    e.setFramed(flags);
    e.setShowBackground(flags);
    e.setTextColour(labelColour());
    e.setBackgroundColour(background);
    e.setFrameColour(colour255(2, 38, 237, 1));
    e.setFrameWidth(0.002f);
    e.setContentMargin(0.01f);
    e.setSpaceMode(1);
    e.setOrientation(kFlat);
    if (!e.visible)
        e.setVisible(true);
}

void setText(TextElement& e, const std::string& text)
{
    if (e.text.asUTF8() != text)
        e.setTextUtf8(text.c_str());
}

// Moves of up to 0.001 are ignored, so rounding noise does not touch the element.
void moveTo(TextElement& e, const VORN::Vector3& p)
{
    if (e.position.distance(p) > 0.001f)
        e.setPosition(p);
}

// The weight in tonnes with three significant digits, as a stream writes it by default.
std::string tonnes(float kilograms)
{
    // For example, 1234 kg gives 1.23 and 1000 kg gives 1, without trailing zeros; from 1000 t on
    // the stream turns to exponent form.
    std::ostringstream out;
    out << std::setprecision(3) << double(kilograms) * 0.001;
    return out.str();
}

}  // namespace

// Creates the batch on first use and hangs it on the column's scene node. The dirty flag falls
// only once the batch's node really is a child of that node, so a failed attachment is tried again
// at the next call.
void Column2::placeLabel()
{
    if (!labelText) {
        labelText = TextBatch::create();
        labelText->setLayerIndex(21);
        for (DynamicRenderable* r :
             {labelText->textRenderable(), labelText->frameRenderable(), labelText->cursorRenderable()})
            if (r)
                r->setVisibilityFlags((r->getVisibilityFlags() & ~kLabelUserBits) | (0x100000u & kLabelUserBits));
        labelTextDirty = 1;
    }
    if (!labelTextDirty || !sceneNode())
        return;
    labelText->attachToNode(sceneNode());
    if (labelText->sceneNode() && labelText->sceneNode()->getParentSceneNode() == sceneNode()) {
        labelText->setPosition(VORN::Vector3(0, columnHeight() + 0.001f, 0));
        labelTextDirty = 0;
    }
}

void Column2::ensureLabelBatch()
{
    if (!labelText)
        return;
    // Tops the batch up to six elements: 0 and 1 for the names, 2 for the information block, 3 for
    // the size and 4 and 5 for the side markers. If an element cannot be made the loop must stop,
    // since the count would no longer grow.
    while (labelText->elementCount() < 6) {
        const size_t index = labelText->elementCount();
        std::shared_ptr<TextElement> e = labelText->addText();
        if (!e)
            break;
        e->setOrientation(kFlat);
        e->setVisible(false);
        // The handlers are bound only when an element is created, so repeated updates do not bind
        // them twice.
        if (index == 0)
            bindNameLabelHandlers(*this, *labelText, *e);
        else if (index == 1)
            bindSecondLineHandler(*this, *labelText, *e);
    }
}

// Lays out the six texts from the current outline and detail. While the column lacks a number and
// name, an owner or a scene node, labelDirty stays set and the work waits for a later call.
void Column2::updateLabel()
{
    if (!labelDirty || (number == -1 && name.empty()) || !getOwner().lock() || !sceneNode())
        return;
    labelDirty = 0;
    const std::shared_ptr<Column2D_Data> detail = findDrawingSetting();
    if (!layerColours || !detail) {
        if (labelText)
            labelText->clear();
        return;
    }
    if (!labelText)
        placeLabel();
    // Raised while the texts are changed here; both ways out from this point lower it again.
    labelGuard = 1;
    ensureLabelBatch();
    const std::vector<std::shared_ptr<TextElement>> e = labelText->snapshot();
    if (e.size() < 6) {
        labelGuard = 0;
        return;
    }
    SingleLine line;
    {
        // The outline's first line is copied under the lock, so the layout below works on its own
        // copy.
        std::lock_guard guard(lock);
        if (!outline->lines.empty())
            line = outline->lines.front();
    }
    const PlanRect bounds = boundsOfPointRangeXZ(line, 0, -1);

    VORN::Vector3 anchor = VORN::Vector3::ZERO;
    bool rotated = false;
    VORN::Quaternion frame = VORN::Quaternion::IDENTITY, turn = VORN::Quaternion::IDENTITY;
    placeTextLabel(*this, *e[0], e[1].get(), 0.07f, line, anchor, rotated, frame, turn, true);
    labelText->setOrientation(frame);
    // The glyphs must be built before contentWidth is read, because the size text is placed behind
    // the measured name.
    e[0]->buildGlyphs();
    e[1]->buildGlyphs();

    placeDimensionText(*e[3], 0.06f, bounds.maxX - bounds.minX, bounds.maxV - bounds.minV, rotated, turn);
    const float w0 = e[0]->contentWidth();
    // The step is taken in the name's own axes: a name 0.2 wide puts the size text 0.235 along its
    // direction, whichever way it is turned.
    moveTo(*e[3], e[0]->position + e[0]->orientation * VORN::Vector3(w0 + 0.035f, -0.035f, 0));

    TextElement& info = *e[2];
    styleBox(info, 0.049f, 5 * 0.049f, false, colour255(197, 225, 158, 0.5f));
    moveTo(info, anchor + VORN::Vector3(0, 0, 0.105f));
    setText(info, detail->name + "(W=" + tonnes(getWeight()) + "t)\n" + detail->reinforcementText(true) + "\n");

    const float w = detail->size_x, d = detail->isCycle ? detail->size_x : detail->size_y;
    const VORN::ColourValue markerBackground = colour255(209, 138, 211, 0.5f);
    // Marker 4 sits outside the -x side and marker 5 outside the +z side, 0.7 of the font size
    // away: a column 0.6 wide has marker 4 at x = -0.33087 before the turn.
    for (int k : {4, 5}) {
        TextElement& marker = *e[size_t(k)];
        styleBox(marker, 0.0441f, 0.1323f, true, markerBackground);
        moveTo(marker, turn * (k == 4 ? VORN::Vector3(-w / 2 - 0.03087f, 0, 0) : VORN::Vector3(0, 0, d / 2 + 0.03087f)));
        setText(marker, k == 4 ? "H左" : "B下");
    }
    labelGuard = 0;
}

}  // namespace zel
